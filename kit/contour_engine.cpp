#include "kit/contour_engine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kit {

namespace {

// Edge numbering of a grid: horizontal edges h(i,j) from node (i,j) to
// (i+1,j) first, then vertical edges v(i,j) from (i,j) to (i,j+1).
struct EdgeIndex {
  int nx, ny;
  std::size_t H;
  EdgeIndex(int nx_, int ny_) : nx(nx_), ny(ny_), H(static_cast<std::size_t>(nx_ - 1) * ny_) {}
  std::size_t h(int i, int j) const { return static_cast<std::size_t>(j) * (nx - 1) + i; }
  std::size_t v(int i, int j) const { return H + static_cast<std::size_t>(j) * nx + i; }
  std::size_t count() const { return H + static_cast<std::size_t>(nx) * (ny - 1); }
};

inline bool valid(float v, float missing) { return v < missing; }

// One level traced over the grid.  Reused across levels.  Visited edges are
// one bit each (a quarter megabyte for a 1440 x 721 grid, so the walk along
// a line stays in cache).  Cell tests are made from the four corners as they
// are needed, so nothing per cell is stored.
class LineTracer {
 public:
  explicit LineTracer(const ContourGrid& g)
      : g_(g), e_(g.nx, g.ny), seen_(g.nx >= 2 && g.ny >= 2 ? (e_.count() + 63) / 64 : 0, 0) {}

  // Traces one level over the cells listed (row by row, each cell by its
  // index j*(nx-1)+i); every listed cell must be crossed by the level.
  Polylines trace_cells(double level, const std::uint32_t* cells, std::size_t n) {
    Polylines out;
    const int ncx = g_.nx - 1;
    if (ncx < 1 || g_.ny < 2) return out;
    begin(level);
    for (std::size_t q = 0; q < n; ++q) {
      const int j = static_cast<int>(cells[q] / static_cast<std::uint32_t>(ncx));
      const int i = static_cast<int>(cells[q] - static_cast<std::uint32_t>(j) * ncx);
      starts(i, j, out);
    }
    return out;
  }

  // Traces one level over the whole grid.
  Polylines trace(double level) {
    Polylines out;
    const int ncx = g_.nx - 1, ncy = g_.ny - 1;
    if (ncx < 1 || ncy < 1) return out;
    begin(level);
    for (int j = 0; j < ncy; ++j) {
      const float* r0 = g_.v + static_cast<std::size_t>(j) * g_.nx;
      const float* r1 = r0 + g_.nx;
      for (int i = 0; i < ncx; ++i) {
        float mn, mx;
        if (!corners_range(r0 + i, r1 + i, mn, mx)) continue;
        // Crossed when some corner is below the level and some at or above.
        if (!(static_cast<double>(mn) < level && static_cast<double>(mx) >= level)) continue;
        starts(i, j, out);
      }
    }
    return out;
  }

 private:
  void begin(double level) {
    std::fill(seen_.begin(), seen_.end(), 0);
    L_ = level;
  }
  bool seen(std::size_t eid) const { return (seen_[eid >> 6] >> (eid & 63)) & 1u; }
  void mark(std::size_t eid) { seen_[eid >> 6] |= std::uint64_t{1} << (eid & 63); }
  // Starts a line on every unvisited crossed edge of cell (i,j).
  void starts(int i, int j, Polylines& out) {
    for (int s = 0; s < 4; ++s) {
      std::size_t eid;
      int a, b;
      cell_edge(i, j, s, eid, a, b);
      (void)a;
      (void)b;
      if (seen(eid) || !edge_crossed(i, j, s)) continue;
      trace_from(i, j, s, out);
    }
  }
  // Lowest and highest corner of the cell whose lower-left corner is *p0
  // (*p1 the one above it); false when a corner is missing.
  bool corners_range(const float* p0, const float* p1, float& mn, float& mx) const {
    const float a = p0[0], b = p0[1], c = p1[1], d = p1[0];
    const float miss = g_.missing;
    if (!valid(a, miss) || !valid(b, miss) || !valid(c, miss) || !valid(d, miss)) return false;
    mn = std::min(std::min(a, b), std::min(c, d));
    mx = std::max(std::max(a, b), std::max(c, d));
    return true;
  }
  float at(int i, int j) const { return g_.v[static_cast<std::size_t>(j) * g_.nx + i]; }
  bool cell_ok(int i, int j) const {
    if (i < 0 || j < 0 || i >= g_.nx - 1 || j >= g_.ny - 1) return false;
    const float* p0 = g_.v + static_cast<std::size_t>(j) * g_.nx + i;
    float mn, mx;
    return corners_range(p0, p0 + g_.nx, mn, mx);
  }
  // Corner k of cell (i,j): 0 SW, 1 SE, 2 NE, 3 NW.
  void corner(int i, int j, int k, int& ci, int& cj) const {
    ci = i + (k == 1 || k == 2);
    cj = j + (k >= 2);
  }
  // Cell edge s: 0 S (SW-SE), 1 E (SE-NE), 2 N (NE-NW), 3 W (NW-SW).
  void cell_edge(int i, int j, int s, std::size_t& eid, int& a, int& b) const {
    switch (s) {
      case 0: eid = e_.h(i, j); break;
      case 1: eid = e_.v(i + 1, j); break;
      case 2: eid = e_.h(i, j + 1); break;
      default: eid = e_.v(i, j); break;
    }
    a = s;
    b = (s + 1) & 3;
  }
  bool above(double v) const { return v >= L_; }
  bool edge_crossed(int i, int j, int s) const {
    int ai, aj, bi, bj;
    corner(i, j, s, ai, aj);
    corner(i, j, (s + 1) & 3, bi, bj);
    return above(at(ai, aj)) != above(at(bi, bj));
  }
  // Crossing point on edge s of cell (i,j), always computed from the edge's
  // lower-numbered node so both cells sharing the edge agree exactly.
  void edge_point(int i, int j, int s, double& x, double& y) const {
    int pi, pj, qi, qj;
    switch (s) {
      case 0: pi = i; pj = j; qi = i + 1; qj = j; break;
      case 1: pi = i + 1; pj = j; qi = i + 1; qj = j + 1; break;
      case 2: pi = i; pj = j + 1; qi = i + 1; qj = j + 1; break;
      default: pi = i; pj = j; qi = i; qj = j + 1; break;
    }
    const double vp = at(pi, pj), vq = at(qi, qj);
    const double d = vq - vp;
    const double f = d != 0 ? (L_ - vp) / d : 0.5;
    const double gx = pi + f * (qi - pi), gy = pj + f * (qj - pj);
    x = g_.map.x0 + gx * g_.map.dx;
    y = g_.map.y0 + gy * g_.map.dy;
  }
  // Piece through cell (i,j) entering on edge s: appends the spoke points
  // and the exit point; returns the exit edge.
  int piece(int i, int j, int s, std::vector<double>& px, std::vector<double>& py) const {
    double cv[4];
    int ci, cj;
    for (int k = 0; k < 4; ++k) {
      corner(i, j, k, ci, cj);
      cv[k] = at(ci, cj);
    }
    const double m = 0.25 * (cv[0] + cv[1] + cv[2] + cv[3]);
    const bool am = above(m);
    bool ac[4];
    for (int k = 0; k < 4; ++k) ac[k] = above(cv[k]);
    // Triangle t = (centre, corner t, corner t+1) holds cell edge t and the
    // spokes t and t+1.
    int t = s;
    int via;  // spoke we leave triangle t through
    int dir;
    if (ac[(t + 1) & 3] != am) {
      via = (t + 1) & 3;
      dir = 1;
    } else {
      via = t;
      dir = -1;
    }
    for (int guard = 0; guard < 4; ++guard) {
      // Spoke point: corner `via` toward the centre.
      corner(i, j, via, ci, cj);
      const double v0 = cv[via];
      const double d = m - v0;
      const double f = d != 0 ? (L_ - v0) / d : 0.5;
      const double gx = ci + f * (i + 0.5 - ci), gy = cj + f * (j + 0.5 - cj);
      px.push_back(g_.map.x0 + gx * g_.map.dx);
      py.push_back(g_.map.y0 + gy * g_.map.dy);
      // Next triangle across the spoke.
      t = dir > 0 ? via : ((via + 3) & 3);
      const int other = dir > 0 ? ((t + 1) & 3) : t;  // the triangle's other spoke
      if (ac[t] != ac[(t + 1) & 3]) {
        double x, y;
        edge_point(i, j, t, x, y);
        px.push_back(x);
        py.push_back(y);
        return t;
      }
      via = other;
    }
    return -1;  // not reached on a consistent cell
  }
  // Neighbour across edge s of cell (i,j), and the edge number seen from it.
  static void across(int i, int j, int s, int& ni, int& nj, int& ns) {
    switch (s) {
      case 0: ni = i; nj = j - 1; ns = 2; break;
      case 1: ni = i + 1; nj = j; ns = 3; break;
      case 2: ni = i; nj = j + 1; ns = 0; break;
      default: ni = i - 1; nj = j; ns = 1; break;
    }
  }
  // Walk from edge s of cell (i,j) (already stamped) through the cells;
  // returns true when the walk came back to start_eid.
  bool walk(int i, int j, int s, std::size_t start_eid, std::vector<double>& px,
            std::vector<double>& py) {
    for (;;) {
      const int out = piece(i, j, s, px, py);
      if (out < 0) return false;
      std::size_t eid;
      int a, b;
      cell_edge(i, j, out, eid, a, b);
      if (eid == start_eid) return true;
      if (seen(eid)) return false;
      mark(eid);
      int ni, nj, ns;
      across(i, j, out, ni, nj, ns);
      if (!cell_ok(ni, nj)) return false;
      i = ni;
      j = nj;
      s = ns;
    }
  }
  void trace_from(int i, int j, int s, Polylines& out) {
    std::size_t eid;
    int a, b;
    cell_edge(i, j, s, eid, a, b);
    mark(eid);
    double x0, y0;
    edge_point(i, j, s, x0, y0);
    std::vector<double> fx{x0}, fy{y0};
    const bool closed = walk(i, j, s, eid, fx, fy);
    if (!closed) {
      int ni, nj, ns;
      across(i, j, s, ni, nj, ns);
      if (cell_ok(ni, nj)) {
        std::vector<double> bx, by;
        walk(ni, nj, ns, eid, bx, by);
        if (!bx.empty()) {
          std::reverse(bx.begin(), bx.end());
          std::reverse(by.begin(), by.end());
          bx.insert(bx.end(), fx.begin(), fx.end());
          by.insert(by.end(), fy.begin(), fy.end());
          fx.swap(bx);
          fy.swap(by);
        }
      }
    }
    if (fx.size() < 2) return;
    out.x.push_back(std::move(fx));
    out.y.push_back(std::move(fy));
    out.closed.push_back(closed);
  }

  const ContourGrid& g_;
  EdgeIndex e_;
  std::vector<std::uint64_t> seen_;
  double L_ = 0;
};

// Sutherland-Hodgman clip of a convex polygon with values: keep value >= lim
// (keep_above) or value < lim.
struct VPoly {
  double x[12], y[12], v[12];
  int n = 0;
};
void clip(const VPoly& in, double lim, bool keep_above, VPoly& out) {
  out.n = 0;
  if (in.n == 0) return;
  for (int k = 0; k < in.n; ++k) {
    const int k2 = k + 1 == in.n ? 0 : k + 1;
    const bool ina = keep_above ? in.v[k] >= lim : in.v[k] < lim;
    const bool inb = keep_above ? in.v[k2] >= lim : in.v[k2] < lim;
    if (ina) {
      out.x[out.n] = in.x[k];
      out.y[out.n] = in.y[k];
      out.v[out.n] = in.v[k];
      ++out.n;
    }
    if (ina != inb) {
      const double d = in.v[k2] - in.v[k];
      const double f = d != 0 ? (lim - in.v[k]) / d : 0.5;
      out.x[out.n] = in.x[k] + f * (in.x[k2] - in.x[k]);
      out.y[out.n] = in.y[k] + f * (in.y[k2] - in.y[k]);
      out.v[out.n] = lim;
      ++out.n;
    }
  }
}

void add_piece(BandPieces& bp, const double* x, const double* y, int n) {
  if (n < 3) return;
  for (int k = 0; k < n; ++k) {
    bp.x.push_back(x[k]);
    bp.y.push_back(y[k]);
  }
  bp.counts.push_back(n);
}

// Band of every node of row j against ascending levels (see band_of), -1
// for a missing node.  Neighbouring nodes mostly share a band, so the band
// of the node before is tried before searching.
void row_bands(const ContourGrid& g, const std::vector<double>& levels, int j, int* band) {
  const float* v = g.v + static_cast<std::size_t>(j) * g.nx;
  const int n = static_cast<int>(levels.size());
  const double* lv = levels.data();
  int b = 0;
  for (int i = 0; i < g.nx; ++i) {
    if (!valid(v[i], g.missing)) {
      band[i] = -1;
      continue;
    }
    const double d = v[i];
    if (!((b == 0 || lv[b - 1] <= d) && (b == n || d < lv[b])))
      b = static_cast<int>(std::upper_bound(lv, lv + n, d) - lv);
    band[i] = b;
  }
}

// Calls f(j, bands of row j, bands of row j+1) for every row of cells,
// keeping only two rows of bands.
template <class F>
void each_cell_row(const ContourGrid& g, const std::vector<double>& levels, F&& f) {
  std::vector<int> rows(2 * static_cast<std::size_t>(g.nx));
  int* lo = rows.data();
  int* hi = lo + g.nx;
  row_bands(g, levels, 0, lo);
  for (int j = 0; j < g.ny - 1; ++j) {
    row_bands(g, levels, j + 1, hi);
    f(j, static_cast<const int*>(lo), static_cast<const int*>(hi));
    std::swap(lo, hi);
  }
}

}  // namespace

int band_of(double value, const std::vector<double>& levels) {
  return static_cast<int>(std::upper_bound(levels.begin(), levels.end(), value) - levels.begin());
}

Polylines contour_level(const ContourGrid& g, double level) {
  if (g.nx < 2 || g.ny < 2 || g.v == nullptr) return {};
  LineTracer t(g);
  return t.trace(level);
}

template <class Add>
void band_walk(const ContourGrid& g, const std::vector<double>& levels_in, Add&& add) {
  // Levels must ascend: a list that does not is cut before its first level
  // that is not above the one before it.
  std::size_t asc = levels_in.empty() ? 0 : 1;
  while (asc < levels_in.size() && levels_in[asc] > levels_in[asc - 1]) ++asc;
  const std::vector<double> levels(levels_in.begin(), levels_in.begin() + static_cast<std::ptrdiff_t>(asc));
  const int n = static_cast<int>(levels.size());
  if (g.nx < 2 || g.ny < 2 || g.v == nullptr || n == 0) return;
  const NodeMap& mp = g.map;
  auto X = [&](double gi) { return mp.x0 + gi * mp.dx; };
  auto Y = [&](double gj) { return mp.y0 + gj * mp.dy; };
  each_cell_row(g, levels, [&](int j, const int* band0, const int* band1) {
    const std::size_t r0 = static_cast<std::size_t>(j) * g.nx, r1 = r0 + g.nx;
    int run_start = -1, run_band = -1;
    auto flush = [&](int i_end) {
      if (run_start >= 0 && run_band >= 1) {
        const double xs[4] = {X(run_start), X(i_end), X(i_end), X(run_start)};
        const double ys[4] = {Y(j), Y(j), Y(j + 1), Y(j + 1)};
        add(run_band - 1, xs, ys, 4);
      }
      run_start = -1;
      run_band = -1;
    };
    for (int i = 0; i < g.nx - 1; ++i) {
      const int b0 = band0[i], b1 = band0[i + 1], b2 = band1[i + 1], b3 = band1[i];
      if (b0 < 0 || b1 < 0 || b2 < 0 || b3 < 0) {
        flush(i);
        continue;
      }
      if (b0 == b1 && b1 == b2 && b2 == b3) {
        if (run_start >= 0 && run_band == b0) continue;
        flush(i);
        run_start = i;
        run_band = b0;
        continue;
      }
      flush(i);
      // Mixed cell: four triangles around the centre.
      const double cv[4] = {g.v[r0 + i], g.v[r0 + i + 1], g.v[r1 + i + 1], g.v[r1 + i]};
      const int cb[4] = {b0, b1, b2, b3};
      const double cx[4] = {X(i), X(i + 1), X(i + 1), X(i)};
      const double cy[4] = {Y(j), Y(j), Y(j + 1), Y(j + 1)};
      const double m = 0.25 * (cv[0] + cv[1] + cv[2] + cv[3]);
      const int mb = band_of(m, levels);
      const double mx = X(i + 0.5), my = Y(j + 0.5);
      for (int t = 0; t < 4; ++t) {
        const int t2 = (t + 1) & 3;
        VPoly tri;
        tri.n = 3;
        tri.x[0] = mx; tri.y[0] = my; tri.v[0] = m;
        tri.x[1] = cx[t]; tri.y[1] = cy[t]; tri.v[1] = cv[t];
        tri.x[2] = cx[t2]; tri.y[2] = cy[t2]; tri.v[2] = cv[t2];
        const int bmin = std::min(mb, std::min(cb[t], cb[t2]));
        const int bmax = std::max(mb, std::max(cb[t], cb[t2]));
        if (bmin == bmax) {
          if (bmin >= 1) add(bmin - 1, tri.x, tri.y, 3);
          continue;
        }
        for (int b = std::max(bmin, 1); b <= bmax; ++b) {
          VPoly lo, hi;
          clip(tri, levels[b - 1], true, lo);
          if (b < n) {
            clip(lo, levels[b], false, hi);
            add(b - 1, hi.x, hi.y, hi.n);
          } else {
            add(b - 1, lo.x, lo.y, lo.n);
          }
        }
      }
    }
    flush(g.nx - 1);
  });
}

// Only the tests call it: the contour engine's tests check the filled bands as polygons with it.
std::vector<BandPieces> band_polygons(const ContourGrid& g, const std::vector<double>& levels) {
  std::vector<BandPieces> bands(levels.size());
  band_walk(g, levels, [&](int b, const double* x, const double* y, int n) {
    add_piece(bands[static_cast<std::size_t>(b)], x, y, n);
  });
  return bands;
}

int mix_colour(int lo, int hi, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto ch = [&](int shift) {
    const int a = (lo >> shift) & 255, b = (hi >> shift) & 255;
    return static_cast<int>(std::lround(a + t * (b - a))) & 255;
  };
  return ch(0) + 256 * ch(8) + 65536 * ch(16);
}

void draw_contour_lines(ContourCanvas& c, const ContourGrid& g, const std::vector<double>& levels,
                        const std::vector<LineStyle>& styles) {
  if (g.nx < 2 || g.ny < 2 || g.v == nullptr) return;
  LineTracer t(g);
  // The cells each level crosses, found for all levels in one pass over the
  // grid: with the levels sorted, a cell whose corners lie in bands lo..hi
  // is crossed by exactly the sorted levels lo..hi-1.  The lists keep the
  // cells in row order, the order a full scan would meet them.
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < levels.size(); ++k)
    if (!std::isnan(levels[k])) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
  std::vector<double> sorted(order.size());
  std::vector<int> pos(levels.size(), -1);
  for (std::size_t s = 0; s < order.size(); ++s) {
    sorted[s] = levels[order[s]];
    pos[order[s]] = static_cast<int>(s);
  }
  const int ncx = g.nx - 1, ncy = g.ny - 1;
  const std::size_t ncells = static_cast<std::size_t>(ncx) * ncy;
  // Lists longer than the grid (a field crossing many levels in most
  // cells) are not built: each level then scans the grid.
  const std::size_t cap = std::max<std::size_t>(ncells, 1u << 16);
  std::vector<std::size_t> start(sorted.size() + 1, 0);
  std::vector<std::uint32_t> cells;
  // Crossed cells with their band ranges, in row order.
  struct Crossed {
    std::uint32_t cell;
    int lo, hi;
  };
  std::vector<Crossed> crossed;
  bool listed = ncells <= 0xFFFFFFFFu;
  if (listed) {
    crossed.reserve(ncells);  // address space only: pages are touched as used
    std::size_t total = 0;
    each_cell_row(g, sorted, [&](int j, const int* b0, const int* b1) {
      if (!listed) return;
      const std::uint32_t row = static_cast<std::uint32_t>(j) * static_cast<std::uint32_t>(ncx);
      for (int i = 0; i < ncx; ++i) {
        const int a = b0[i], b = b0[i + 1], cc = b1[i + 1], d = b1[i];
        if (a == b && b == cc && cc == d) continue;  // one band (or all missing): not crossed
        if (a < 0 || b < 0 || cc < 0 || d < 0) continue;
        const int lo = std::min(std::min(a, b), std::min(cc, d));
        const int hi = std::max(std::max(a, b), std::max(cc, d));
        crossed.push_back({row + static_cast<std::uint32_t>(i), lo, hi});
        total += static_cast<std::size_t>(hi - lo);
      }
      if (total > cap) listed = false;
    });
    if (listed) {
      for (const Crossed& x : crossed)
        for (int s = x.lo; s < x.hi; ++s) ++start[static_cast<std::size_t>(s) + 1];
      for (std::size_t s = 0; s < sorted.size(); ++s) start[s + 1] += start[s];
      cells.resize(total);
      std::vector<std::size_t> fillp(start.begin(), start.end() - 1);
      for (const Crossed& x : crossed)
        for (int s = x.lo; s < x.hi; ++s) cells[fillp[static_cast<std::size_t>(s)]++] = x.cell;
    }
    crossed = {};
  }
  for (std::size_t k = 0; k < levels.size(); ++k) {
    if (pos[k] < 0) continue;  // not a number: crosses nothing
    const LineStyle st = styles.empty() ? LineStyle{} : styles[std::min(k, styles.size() - 1)];
    const std::size_t s = static_cast<std::size_t>(pos[k]);
    const Polylines p = listed ? t.trace_cells(levels[k], cells.data() + start[s], start[s + 1] - start[s])
                               : t.trace(levels[k]);
    for (std::size_t l = 0; l < p.x.size(); ++l)
      c.line(st.colour, st.style, p.x[l].data(), p.y[l].data(), static_cast<int>(p.x[l].size()));
  }
}

void draw_filled_bands(ContourCanvas& c, const ContourGrid& g, const std::vector<double>& levels,
                       const std::vector<int>& colours) {
  // Pieces go out band by band in batches, so the buffers stay small and
  // are reused: small enough that the buffers of all bands stay in cache.
  constexpr std::size_t kBatch = 256;
  std::vector<BandPieces> bands(levels.size());
  auto colour_of = [&](std::size_t b) {
    return colours.empty() ? 0 : colours[std::min(b, colours.size() - 1)];
  };
  auto flush = [&](std::size_t b) {
    if (bands[b].counts.empty()) return;
    c.fill(colour_of(b), bands[b].x, bands[b].y, bands[b].counts);
    bands[b].x.clear();
    bands[b].y.clear();
    bands[b].counts.clear();
  };
  band_walk(g, levels, [&](int b, const double* x, const double* y, int n) {
    BandPieces& bp = bands[static_cast<std::size_t>(b)];
    if (bp.counts.capacity() == 0) {  // a batch holds pieces of 3 to 5 points
      bp.counts.reserve(kBatch);
      bp.x.reserve(kBatch * 5);
      bp.y.reserve(kBatch * 5);
    }
    add_piece(bp, x, y, n);
    if (bp.counts.size() >= kBatch) flush(static_cast<std::size_t>(b));
  });
  for (std::size_t b = 0; b < bands.size(); ++b) flush(b);
}

void draw_gradient(ContourCanvas& c, const ContourGrid& g, double vlo, double vhi, int lo_colour,
                   int hi_colour, int steps) {
  steps = std::max(steps, 1);
  std::vector<double> levels;
  std::vector<int> colours;
  if (!(vhi > vlo)) {
    levels.push_back(vlo);
    colours.push_back(lo_colour);
  } else {
    for (int k = 0; k < steps; ++k) {
      levels.push_back(vlo + (vhi - vlo) * k / steps);
      colours.push_back(mix_colour(lo_colour, hi_colour, (k + 0.5) / steps));
    }
  }
  // Values below vlo (not clamped by the caller) join the first band.
  levels[0] = -INFINITY;
  draw_filled_bands(c, g, levels, colours);
}

KeyBox draw_key(ContourCanvas& c, double /*x1*/, double y1, double x2, double y2, char position,
                const std::vector<std::string>& labels, const std::vector<int>& colours,
                int text_colour, int background) {
  // Half a text row and the strip along the bottom edge lie below the
  // first label's middle: a key starting lower would lose that label's foot.
  y1 = std::max(y1, 0.025);
  if (y2 <= y1) return {};
  double kx1 = x2 + 0.01, kx2 = x2 + 0.03, tx = x2 + 0.035;
  // Labels come right-aligned in a fixed width ("     40.0"): the blanks
  // all of them start with are dropped, so that the labels stand next to
  // their boxes and the key needs no more room than its longest number.
  std::size_t lead = std::string::npos;
  for (const std::string& s : labels) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b != std::string::npos) lead = std::min(lead, b);
  }
  std::vector<std::string> shown;
  for (const std::string& s : labels) shown.push_back(lead == std::string::npos ? s : s.substr(std::min(lead, s.size())));
  // The labels end inside the area: a key whose longest label would pass
  // the right edge moves left, boxes and labels together.
  double widest = 0;
  for (const std::string& s : shown) widest = std::max(widest, c.text_width(s));
  const double over = tx + widest - 0.995;
  if (over > 0) {
    kx1 -= over;
    kx2 -= over;
    tx -= over;
  }
  auto box = [&](double ya, double yb, int col) {
    const std::vector<double> xs{kx1, kx2, kx2, kx1}, ys{ya, ya, yb, yb};
    c.fill(col, xs, ys, {4});
  };
  // The column from the boxes' left side past the right edge (the last
  // pixel column included), half a text row beyond the key's ends, in the
  // background colour; a field drawn left of the boxes is left whole.
  auto clear = [&](double top) {
    if (background < 0) return KeyBox{kx1, y1, tx + widest, top};
    const double ya = y1 - 0.02, yb = top + 0.02;
    const std::vector<double> xs{kx1, 1.02, 1.02, kx1}, ys{ya, ya, yb, yb};
    c.fill(background, xs, ys, {4});
    return KeyBox{kx1, ya, 1.02, yb};
  };
  if (position == 'B') {
    if (colours.size() < 2) return {};
    const KeyBox taken = clear(y2);
    const int n = 32;
    const double h = (y2 - y1) / n;
    for (int k = 0; k < n; ++k)
      box(y1 + k * h, y1 + (k + 1) * h, mix_colour(colours[0], colours[1], (k + 0.5) / n));
    if (!shown.empty()) c.text(text_colour, tx, y1 + 0.5 * h, shown[0]);
    if (shown.size() > 1) c.text(text_colour, tx, y2 - 0.5 * h, shown[1]);
    return taken;
  }
  const std::size_t n = colours.size();
  if (n == 0) return {};
  const double h = std::min((y2 - y1) / static_cast<double>(n), 0.05);
  const KeyBox taken = clear(y1 + h * static_cast<double>(n));
  // Labels a quarter of a cell apart at least: every step-th box is
  // labelled, from the lowest box with a label.
  std::size_t step = 1;
  if (const double th = c.text_height(); th > 0 && h > 0)
    step = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(1.25 * th / h - 1e-9)));
  std::size_t first = 0;
  while (first < shown.size() && shown[first].find_first_not_of(' ') == std::string::npos) ++first;
  for (std::size_t k = 0; k < n; ++k) {
    const double ya = y1 + k * h;
    box(ya, ya + h, colours[k]);
    if (k < shown.size() && (step == 1 || (k >= first && (k - first) % step == 0)))
      c.text(text_colour, tx, ya + 0.5 * h, shown[k]);
  }
  return taken;
}

// ---- canvases ----

void RecordingCanvas::fill(int packed, const std::vector<double>&, const std::vector<double>&,
                           const std::vector<int>& counts) {
  ++fill_calls;
  pieces += counts.size();
  fill_colours.push_back(packed);
}
void RecordingCanvas::line(int packed, int style, const double*, const double*, int n) {
  ++lines;
  line_points += static_cast<std::size_t>(std::max(n, 0));
  line_colours.push_back(packed);
  line_styles.push_back(style);
}
void RecordingCanvas::text(int, double, double, std::string_view s) { texts.emplace_back(s); }

RasterCanvas::RasterCanvas(int width, int height, int background, double x1, double y1, double x2,
                           double y2)
    : w_(std::max(width, 1)), h_(std::max(height, 1)), x1_(x1), y1_(y1), x2_(x2), y2_(y2),
      px_(static_cast<std::size_t>(w_) * h_, background) {}

void RasterCanvas::to_pixel(double x, double y, int& col, int& row) const {
  col = static_cast<int>(std::floor((x - x1_) / (x2_ - x1_) * w_));
  row = static_cast<int>(std::floor((y2_ - y) / (y2_ - y1_) * h_));
}

// Only the tests call it: the contour tests place points at pixel centres with it.
void RasterCanvas::pixel_centre(int col, int row, double& x, double& y) const {
  x = x1_ + (col + 0.5) / w_ * (x2_ - x1_);
  y = y2_ - (row + 0.5) / h_ * (y2_ - y1_);
}

void RasterCanvas::fill(int packed, const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<int>& counts) {
  std::vector<double> fx, fy, xs;
  const double wx = x2_ - x1_, wy = y2_ - y1_;
  std::size_t off = 0;
  for (int n : counts) {
    const std::size_t at = off;
    off += static_cast<std::size_t>(n);
    fy.resize(static_cast<std::size_t>(n));
    double ymin = INFINITY, ymax = -INFINITY;
    for (int k = 0; k < n; ++k) {
      fy[k] = (y2_ - y[at + k]) / wy * h_;
      ymin = std::min(ymin, fy[k]);
      ymax = std::max(ymax, fy[k]);
    }
    const int r0 = std::max(0, static_cast<int>(std::ceil(ymin - 0.5)));
    const int r1 = std::min(h_ - 1, static_cast<int>(std::ceil(ymax - 0.5)) - 1);
    if (r0 > r1) continue;  // no pixel centre inside (most pieces of a fine grid)
    fx.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) fx[k] = (x[at + k] - x1_) / wx * w_;
    for (int r = r0; r <= r1; ++r) {
      const double cy = r + 0.5;
      xs.clear();
      for (int k = 0; k < n; ++k) {
        const int k2 = k + 1 == n ? 0 : k + 1;
        const double ya = fy[k], yb = fy[k2];
        if ((ya <= cy && cy < yb) || (yb <= cy && cy < ya))
          xs.push_back(fx[k] + (cy - ya) / (yb - ya) * (fx[k2] - fx[k]));
      }
      if (xs.size() == 2) {
        if (xs[1] < xs[0]) std::swap(xs[0], xs[1]);
      } else {
        std::sort(xs.begin(), xs.end());
      }
      int* rowp = &px_[static_cast<std::size_t>(r) * w_];
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const int c0 = std::max(0, static_cast<int>(std::ceil(xs[k] - 0.5)));
        const int c1 = std::min(w_ - 1, static_cast<int>(std::ceil(xs[k + 1] - 0.5)) - 1);
        for (int cc = c0; cc <= c1; ++cc) rowp[cc] = packed;
      }
    }
  }
}

void RasterCanvas::line(int packed, int, const double* x, const double* y, int n) {
  for (int k = 0; k + 1 < n; ++k) {
    const double ax = (x[k] - x1_) / (x2_ - x1_) * w_, ay = (y2_ - y[k]) / (y2_ - y1_) * h_;
    const double bx = (x[k + 1] - x1_) / (x2_ - x1_) * w_,
                 by = (y2_ - y[k + 1]) / (y2_ - y1_) * h_;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)))) + 1;
    for (int s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      const int cc = static_cast<int>(std::floor(ax + t * (bx - ax)));
      const int rr = static_cast<int>(std::floor(ay + t * (by - ay)));
      if (cc >= 0 && cc < w_ && rr >= 0 && rr < h_) px_[static_cast<std::size_t>(rr) * w_ + cc] = packed;
    }
  }
}

void RasterCanvas::text(int, double, double, std::string_view s) { texts.emplace_back(s); }

namespace {
ContourCanvas*& canvas_slot() {
  static ContourCanvas* c = nullptr;
  return c;
}
}  // namespace

RecordingCanvas& default_contour_canvas() {
  static RecordingCanvas c;
  return c;
}

ContourCanvas& contour_canvas() {
  ContourCanvas* c = canvas_slot();
  return c ? *c : default_contour_canvas();
}

ContourCanvas* set_contour_canvas(ContourCanvas* c) {
  ContourCanvas* old = canvas_slot();
  canvas_slot() = c;
  return old;
}

}  // namespace kit

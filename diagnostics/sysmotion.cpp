// System motion of a field between the current and the next forecast hour
// (see sysmotion.h).
#include "diagnostics/sysmotion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "common/gridhdr.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "data/getlvl.h"
#include "data/lists.h"
#include "data/selection.h"
#include "data/stogrid.h"
#include "diagnostics/diaggrid.h"
#include "diagnostics/missing_rules.h"
#include "gempak/gridgeom.h"
#include "kernels/gridops.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

constexpr int SMOOTH_PASSES = 9;
constexpr float SMOOTH_WEIGHT = 0.25f;
constexpr double LEVEL_STEP = 0.003;
constexpr double THRESHOLD = 0.001;
constexpr float RAY_LENGTH = 9.8E10f;
constexpr float NO_HIT = 9.8E30f;
constexpr int MIN_CROSSINGS = 3;
// A sample further than this many times the median distance of its
// isoline is left out.
constexpr double OUTLIER_FACTOR = 4.0;
constexpr double DEG = 57.29578;

// An angle brought into 0..360 (once, as the angles here are never further out).
double wrap(double a) {
  if (a < 0.0) a += 360.0;
  if (a > 360.0) a -= 360.0;
  return a;
}

// Sine and cosine of an angle in degrees, exact at the multiples of 90, so
// that a ray along a grid axis stays exactly on it.
void sincos_deg(double a, double& s, double& c) {
  const double q = a / 90.0;
  if (q == std::floor(q)) {
    static constexpr double S[4] = {0, 1, 0, -1}, C[4] = {1, 0, -1, 0};
    const int k = static_cast<int>(std::fmod(std::fmod(q, 4.0) + 4.0, 4.0));
    s = S[k];
    c = C[k];
    return;
  }
  s = std::sin(a / DEG);
  c = std::cos(a / DEG);
}

struct Ray {
  bool hit = false;
  double dist = 0;
};

// The crossing of the ray from (x0, y0) in direction phi (degrees clockwise
// from the rows' increasing direction) with the isoline nearest to the
// start.  A ray steeper than 45 degrees is handed over with rows and
// columns exchanged, so that the crossing is found on a line of slope at
// most one and keeps its precision.
Ray cast_one(float x0, float y0, float xe, float ye, bool steep, const Isoline& q) {
  float xc = 0, yc = 0;
  int iret = 0;
  if (steep)
    LNSGI1(y0, x0, ye, xe, q.size(), q.y, q.x, yc, xc, iret);
  else
    LNSGI1(x0, y0, xe, ye, q.size(), q.x, q.y, xc, yc, iret);
  Ray r;
  r.hit = xc < NO_HIT && yc < NO_HIT;
  r.dist = std::hypot(static_cast<double>(xc) - x0, static_cast<double>(yc) - y0);
  return r;
}

// The extent of an isoline, to pass over the isolines a ray cannot meet.
struct Box {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

Box box_of(const Isoline& q) {
  Box b{q.x[0], q.x[0], q.y[0], q.y[0]};
  for (int k = 1; k < q.size(); ++k) {
    b.x0 = std::min<double>(b.x0, q.x[static_cast<std::size_t>(k)]);
    b.x1 = std::max<double>(b.x1, q.x[static_cast<std::size_t>(k)]);
    b.y0 = std::min<double>(b.y0, q.y[static_cast<std::size_t>(k)]);
    b.y1 = std::max<double>(b.y1, q.y[static_cast<std::size_t>(k)]);
  }
  // a crossing is computed in single precision: a little room
  constexpr double pad = 1.0e-3;
  b.x0 -= pad;
  b.y0 -= pad;
  b.x1 += pad;
  b.y1 += pad;
  return b;
}

// Whether the ray from (x0, y0) along (s, c) meets the box, and the
// distance from the start to the box.
bool ray_meets(const Box& b, double x0, double y0, double s, double c) {
  double lo = 0, hi = std::numeric_limits<double>::infinity();
  auto slab = [&](double p, double d, double a0, double a1) {
    if (d == 0) return p >= a0 && p <= a1;
    double t0 = (a0 - p) / d, t1 = (a1 - p) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    return lo <= hi;
  };
  return slab(x0, s, b.x0, b.x1) && slab(y0, c, b.y0, b.y1);
}

double distance_to(const Box& b, double x, double y) {
  const double dx = std::max({b.x0 - x, 0.0, x - b.x1}), dy = std::max({b.y0 - y, 0.0, y - b.y1});
  return std::hypot(dx, dy);
}

// The nearest crossing of the ray with any of the next hour's isolines of
// the level (q with their boxes); no hit when none crosses it.
Ray cast(float x0, float y0, double phi, std::span<const Isoline> qs, std::span<const Box> boxes) {
  double s = 0, c = 0;
  sincos_deg(phi, s, c);
  const float xe = static_cast<float>(x0 + RAY_LENGTH * s);
  const float ye = static_cast<float>(y0 + RAY_LENGTH * c);
  const bool steep = std::fabs(c) > std::fabs(s);
  Ray best;
  for (std::size_t k = 0; k < qs.size(); ++k) {
    const Isoline& q = qs[k];
    if (q.size() < 2 || !ray_meets(boxes[k], x0, y0, s, c)) continue;
    if (best.hit && distance_to(boxes[k], x0, y0) > best.dist) continue;
    const Ray r = cast_one(x0, y0, xe, ye, steep, q);
    if (r.hit && (!best.hit || r.dist < best.dist)) best = r;
  }
  return best;
}

bool parse_hour(std::string_view text, int& v) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && p == text.data() + text.size();
}

// Said when the motion cannot be computed: also the reason a batch caller
// is given.
void report(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  logline(text);
  note_failure_reason(trim(text));
}

}  // namespace

// ---------------------------------------------------------------- isolines

IsolineField::IsolineField(std::span<const float> field, int nx, int ny, bool first)
    : f_(field), nx_(nx), ny_(ny), first_(first),
      flags_(static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0)), 0) {}

float IsolineField::value(int i, int j) const {
  return f_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i - 1)];
}

bool IsolineField::missing(int i, int j) const { return !(value(i, j) < DIAG_MISSING); }

bool IsolineField::flagged(int i, int j, int bit) const {
  if (i < 1 || j < 1 || i > nx_ || j > ny_) return false;
  return (flags_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i - 1)] &
          bit) != 0;
}

void IsolineField::clear(const Edge& e) {
  flags_[static_cast<std::size_t>(e.j - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(e.i - 1)] &=
      static_cast<unsigned char>(~e.bit);
}

int IsolineField::mark(float c, float e) {
  c_ = c;
  e_ = e;
  phase_ = 0;
  pos_ = 0;
  left_ = 0;
  if (f_.size() < flags_.size()) return 0;
  for (int j = 1; j <= ny_; ++j)
    for (int i = 1; i <= nx_; ++i) {
      unsigned char b = 0;
      const float a = value(i, j);
      if (a < DIAG_MISSING) {
        if (i < nx_) {
          const float r = value(i + 1, j);
          if (r < DIAG_MISSING && !(c < std::min(a, r)) && !(c > std::max(a, r))) b |= 1;
        }
        if (j > 1) {
          const float d = value(i, j - 1);
          if (d < DIAG_MISSING && !(c < std::min(a, d)) && !(c > std::max(a, d))) b |= 2;
        }
      }
      flags_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i - 1)] = b;
      left_ += (b & 1) + (b >> 1);
    }
  return left_;
}

void IsolineField::record(const Edge& e, Isoline& out) {
  const float a = value(e.i, e.j);
  const float b = e.bit == 1 ? value(e.i + 1, e.j) : value(e.i, e.j - 1);
  float f = 1.0f;
  if (std::fabs(b - a) > e_) f = (c_ - a) / (b - a);
  if (e.bit == 1) {
    out.x.push_back(static_cast<float>(e.i) + f);
    out.y.push_back(static_cast<float>(e.j));
  } else {
    out.x.push_back(static_cast<float>(e.i));
    out.y.push_back(static_cast<float>(e.j) - f);
  }
  --left_;
}

bool IsolineField::boundary(const Edge& e) const {
  return e.bit == 1 ? (e.j == 1 || e.j == ny_) : (e.i == 1 || e.i == nx_);
}

void IsolineField::trace(Edge start, Dir d, bool interior, Isoline& out) {
  out.x.clear();
  out.y.clear();
  record(start, out);
  if (!interior) clear(start);
  Edge cur = start;
  while (out.size() < ISOLINE_MAX_POINTS) {
    // The cell entered (by its upper-left corner) and its other edges, in
    // the order they are examined.
    int ci = cur.i, cj = cur.j;
    switch (d) {
      case East: break;
      case West: ci = cur.i - 1; break;
      case North: cj = cur.j + 1; break;
      case South: break;
    }
    if (ci < 1 || ci > nx_ - 1 || cj < 2 || cj > ny_) break;
    const Edge north{ci, cj, 1}, south{ci, cj - 1, 1}, west{ci, cj, 2}, east{ci + 1, cj, 2};
    struct Exit {
      Edge e;
      Dir d;
    };
    Exit order[3];
    switch (d) {
      case East: order[0] = {south, South}, order[1] = {east, East}, order[2] = {north, North}; break;
      case West: order[0] = {north, North}, order[1] = {west, West}, order[2] = {south, South}; break;
      case North: order[0] = {west, West}, order[1] = {north, North}, order[2] = {east, East}; break;
      case South: order[0] = {east, East}, order[1] = {south, South}, order[2] = {west, West}; break;
    }
    const Exit* taken = nullptr;
    for (const Exit& x : order)
      if (flagged(x.e.i, x.e.j, x.e.bit)) {
        taken = &x;
        break;
      }
    if (!taken) break;
    record(taken->e, out);
    clear(taken->e);
    cur = taken->e;
    d = taken->d;
    // Back at the first point: the isoline is closed.
    if (interior && cur.i == start.i && cur.j == start.j && cur.bit == start.bit) break;
    if (boundary(cur)) break;
  }
  if (interior) clear(start);
}

bool IsolineField::find(Edge& start, Dir& d, bool& interior) {
  interior = false;
  if (nx_ < 2 || ny_ < 2) return false;
  const long long nx = nx_, ny = ny_;
  for (;; ++phase_, pos_ = 0) {
    switch (phase_) {
      case 0:  // top row, left to right: into the grid southwards
        for (; pos_ < nx - 1; ++pos_)
          if (flagged(static_cast<int>(pos_) + 1, ny_, 1)) {
            start = {static_cast<int>(pos_) + 1, ny_, 1};
            d = South;
            return true;
          }
        break;
      case 1:  // right column, top down: westwards
        for (; pos_ < ny - 1; ++pos_)
          if (flagged(nx_, ny_ - static_cast<int>(pos_), 2)) {
            start = {nx_, ny_ - static_cast<int>(pos_), 2};
            d = West;
            return true;
          }
        break;
      case 2:  // bottom row, left to right: northwards
        for (; pos_ < nx - 1; ++pos_)
          if (flagged(static_cast<int>(pos_) + 1, 1, 1)) {
            start = {static_cast<int>(pos_) + 1, 1, 1};
            d = North;
            return true;
          }
        break;
      case 3:  // left column, top down: eastwards
        for (; pos_ < ny - 1; ++pos_)
          if (flagged(1, ny_ - static_cast<int>(pos_), 2)) {
            start = {1, ny_ - static_cast<int>(pos_), 2};
            d = East;
            return true;
          }
        break;
      case 4:
        if (!first_) continue;
        // Isolines ending at a missing area, traced from that end: the
        // flagged edge of a cell holding the missing point starts a trace
        // that leaves the cell through it.
        for (; pos_ < nx * ny; ++pos_) {
          const int i = static_cast<int>(pos_ % nx) + 1;
          const int j = ny_ - static_cast<int>(pos_ / nx);
          if (!missing(i, j)) continue;
          for (int ci = i - 1; ci <= i; ++ci)
            for (int cj = j; cj <= j + 1; ++cj) {
              if (ci < 1 || ci > nx_ - 1 || cj < 2 || cj > ny_) continue;
              const struct {
                Edge e;
                Dir d;
                bool ok;
              } out[4] = {{{ci, cj, 1}, North, cj < ny_},
                          {{ci + 1, cj, 2}, East, ci + 1 < nx_},
                          {{ci, cj - 1, 1}, South, cj - 1 > 1},
                          {{ci, cj, 2}, West, ci > 1}};
              // Only a cell the isoline ends in (one flagged edge); one
              // that passes through is met again from its end.
              int flagged_edges = 0;
              for (const auto& o : out) flagged_edges += flagged(o.e.i, o.e.j, o.e.bit) ? 1 : 0;
              if (flagged_edges != 1) continue;
              for (const auto& o : out)
                if (o.ok && flagged(o.e.i, o.e.j, o.e.bit)) {
                  start = o.e;
                  d = o.d;
                  return true;
                }
            }
        }
        break;
      case 5: {
        // The interior: the first point with a flagged edge, its edge to the
        // row below first (travelling east), else to its right (south).
        const int jtop = first_ ? ny_ - 1 : ny_;
        const long long rows = jtop - 1, cols = nx;
        for (; pos_ < rows * cols; ++pos_) {
          const int j = jtop - static_cast<int>(pos_ / cols);
          const int i = static_cast<int>(pos_ % cols) + 1;
          const int ifirst = (!first_ && j == ny_) ? 1 : 2;
          if (i < ifirst || i > nx_ - 1) continue;
          if (flagged(i, j, 2)) {
            start = {i, j, 2};
            d = East;
            interior = true;
            return true;
          }
          if (flagged(i, j, 1)) {
            start = {i, j, 1};
            d = South;
            interior = true;
            return true;
          }
        }
        break;
      }
      default: return false;
    }
  }
}

bool IsolineField::next(Isoline& out) {
  Edge start;
  Dir d = East;
  bool interior = false;
  out.x.clear();
  out.y.clear();
  if (!find(start, d, interior)) return false;
  trace(start, d, interior, out);
  return true;
}

// ---------------------------------------------------------------- sampling

void sample_isoline(const Isoline& p, std::span<const Isoline> q, const GridLengths& metres_per_unit,
                    double seconds, MotionSamples& out) {
  struct Hit {
    int i;
    double dist, phi;
  };
  std::vector<Hit> hits;
  std::vector<int> none;
  std::vector<Box> boxes;
  boxes.reserve(q.size());
  for (const Isoline& one : q) boxes.push_back(one.size() > 0 ? box_of(one) : Box{});
  for (int i = 1; i < p.size(); ++i) {
    const float x0 = p.x[static_cast<std::size_t>(i - 1)], y0 = p.y[static_cast<std::size_t>(i - 1)];
    const double theta =
        wrap(std::atan2(static_cast<double>(p.x[static_cast<std::size_t>(i)]) - x0,
                        static_cast<double>(p.y[static_cast<std::size_t>(i)]) - y0) * DEG + 180.0);
    // Both normals at every point: which side the isoline has moved to
    // changes along it (around a moving low it is outwards on the front
    // half and inwards on the back half), and a side kept from the first
    // point, where the ray towards the moved isoline often leaves the grid
    // first, locks onto a distant isoline for the whole trace.
    const double phi_a = wrap(theta + 90.0), phi_b = wrap(theta - 90.0);
    const Ray ra = cast(x0, y0, phi_a, q, boxes), rb = cast(x0, y0, phi_b, q, boxes);
    if (!ra.hit && !rb.hit) {
      none.push_back(i);
      continue;
    }
    const bool use_a = ra.hit && (!rb.hit || ra.dist <= rb.dist);
    hits.push_back({i, use_a ? ra.dist : rb.dist, use_a ? phi_a : phi_b});
  }
  // A distance far beyond the isoline's typical one is a crossing of some
  // other part of the isolines (where the edge of the grid has cut off the
  // moved one, for instance) and is left out.
  double limit = 0;
  if (!hits.empty()) {
    std::vector<double> d;
    d.reserve(hits.size());
    for (const Hit& h : hits) d.push_back(h.dist);
    const auto mid = d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2);
    std::nth_element(d.begin(), mid, d.end());
    limit = OUTLIER_FACTOR * *mid;
  }
  auto push = [&](int i, float u, float v) {
    out.pos.push_back({p.y[static_cast<std::size_t>(i)], p.x[static_cast<std::size_t>(i)]});
    out.u.push_back(u);
    out.v.push_back(v);
  };
  std::size_t h = 0, m = 0;
  // in the order of the points
  while (h < hits.size() || m < none.size()) {
    if (m < none.size() && (h == hits.size() || none[m] < hits[h].i)) {
      push(none[m++], BARNES_MISSING, BARNES_MISSING);
      continue;
    }
    const Hit& x = hits[h++];
    if (x.dist > limit) continue;
    float dir = static_cast<float>(wrap(x.phi + 180.0));
    // The displacement in grid lengths per second, then each component in
    // metres with the spacing of its own axis at the point.
    const float speed = static_cast<float>(-(x.dist / seconds));
    float dir2 = dir;
    const float gu = UCOMP(dir, speed);
    const float gv = VCOMP(dir2, speed);
    double mx = 0, my = 0;
    metres_per_unit.at(p.x[static_cast<std::size_t>(x.i)], p.y[static_cast<std::size_t>(x.i)], mx, my);
    push(x.i, static_cast<float>(gu * mx), static_cast<float>(gv * my));
  }
}

bool system_motion_samples(std::span<const float> f1, std::span<const float> f2, int nx, int ny,
                           const GridLengths& metres_per_unit, double seconds, MotionSamples& out) {
  const std::size_t n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  if (n == 0 || f1.size() < n || f2.size() < n) return false;
  const GridStats s1 = GDSTAT(f1.data(), nx, ny, DIAG_MISSING);
  const GridStats s2 = GDSTAT(f2.data(), nx, ny, DIAG_MISSING);
  if (s1.status == 999 || s2.status == 999) return false;
  const double lo = std::max(s1.vmin, s2.vmin), hi = std::min(s1.vmax, s2.vmax);
  // Ranges that do not overlap (or a constant field) give no levels.
  if (!(hi > lo)) return true;
  const double step = LEVEL_STEP * (hi - lo);
  const float e = static_cast<float>(THRESHOLD * std::fabs(step));
  const int levels = static_cast<int>(std::floor((hi - lo) / step + 1.0e-9));
  IsolineField a(f1, nx, ny, true), b(f2, nx, ny, false);
  Isoline p;
  std::vector<Isoline> qs;
  ProgressRun run("SYSTEM MOTION", levels);
  for (int k = 1; k <= levels; ++k) {
    const float c = static_cast<float>(lo + k * step);
    const int n1 = a.mark(c, e);
    const int n2 = b.mark(c, e);
    if (n1 >= MIN_CROSSINGS && n2 >= MIN_CROSSINGS) {
      // Every isoline of the next hour at this level: each point of a
      // current-hour isoline is matched with the nearest of them along its
      // normal.
      qs.clear();
      bool long_q = false;
      for (Isoline q; b.next(q);) {
        long_q = long_q || q.size() >= 6;
        qs.push_back(q);
      }
      while (a.next(p)) {
        if ((p.size() >= 6 || long_q) && p.size() >= 2) sample_isoline(p, qs, metres_per_unit, seconds, out);
        if (a.left() < MIN_CROSSINGS) break;
      }
    }
    run.step(k);
  }
  return true;
}

void smooth_motion_field(std::span<float> g, int nx, int ny) {
  const std::size_t n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  if (n == 0 || g.size() < n) return;
  bool any = false;
  for (std::size_t k = 0; k < n; ++k)
    if (is_missing(g[k]) || g[k] == BARNES_MISSING) {
      g[k] = DIAG_MISSING;
      any = true;
    }
  if (!any) {
    for (int pass = 0; pass < SMOOTH_PASSES; ++pass) SMOOTH1(g.data(), nx, ny, SMOOTH_WEIGHT);
    return;
  }
  // With missing points: each pass the weighted mean of the valid points of
  // the nine-point stencil (the smoother's weights, renormalised); a missing
  // point stays missing.  Where the whole stencil is valid this is the
  // interior formula of the smoother.
  const double o = 1.0 - SMOOTH_WEIGHT, t = SMOOTH_WEIGHT * 0.5;
  const double wt[3] = {t, o, t};
  std::vector<float> src(n);
  for (int pass = 0; pass < SMOOTH_PASSES; ++pass) {
    std::copy(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(n), src.begin());
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
        if (!(src[k] < DIAG_MISSING)) continue;
        double s = 0, sw = 0;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) {
            const int ii = i + di, jj = j + dj;
            if (ii < 0 || jj < 0 || ii >= nx || jj >= ny) continue;
            const float v = src[static_cast<std::size_t>(jj) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(ii)];
            if (!(v < DIAG_MISSING)) continue;
            const double w = wt[di + 1] * wt[dj + 1];
            s += w * v;
            sw += w;
          }
        g[k] = static_cast<float>(s / sw);
      }
  }
}

bool system_motion_grids(std::span<const float> f1, std::span<const float> f2, int nx, int ny,
                         const GridLengths& metres_per_unit, double seconds, float mesh_km, std::span<float> u,
                         std::span<float> v, int latlon_column_mdeg) {
  MotionSamples s;
  if (!system_motion_samples(f1, f2, nx, ny, metres_per_unit, seconds, s) || s.pos.empty()) return false;
  BARNES(s.pos, s.u, nx, ny, u, mesh_km, &metres_per_unit, true, latlon_column_mdeg);
  BARNES(s.pos, s.v, nx, ny, v, mesh_km, &metres_per_unit, true, latlon_column_mdeg);
  // Points the analysis reaches nothing from are missing.
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  for (std::size_t k = 0; k < n && k < u.size() && k < v.size(); ++k) {
    if (u[k] == BARNES_MISSING) u[k] = DIAG_MISSING;
    if (v[k] == BARNES_MISSING) v[k] = DIAG_MISSING;
  }
  return true;
}

// ---------------------------------------------------------------- the routine

int CALC_SYSTEM_MOTION(std::span<float> stack, int nx, int ny, int& depth, int mode,
                       std::span<const float> uwind, std::span<const float> vwind,
                       std::string_view name, const GridNav& nav) {
  if (g_trace)
    logline("CALC_SYSTEM_MOTION start " + std::to_string(depth) + " " + std::to_string(mode));
  struct End {
    ~End() {
      if (g_trace) logline("CALC_SYSTEM_MOTION end ");
    }
  } end_trace;
  const std::size_t n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  if (n == 0 || (mode != 1 && mode != 2) || depth < 0) return 5;
  if (mode == 1 && stack.size() < (static_cast<std::size_t>(depth) + 2) * n) {
    report(" CALC_SYSTEM_MOTION - GRID STACK FULL");
    return 5;
  }
  if (mode == 2 && (depth < 2 || stack.size() < static_cast<std::size_t>(depth) * n || uwind.size() < n ||
                    vwind.size() < n))
    return 5;

  // The hour list of the open file.
  std::vector<Name4> recs;
  if (!read_list_file("CURRTIM.DSP", recs, 1000) || recs.empty()) {
    report(" ****ERROR READING PARMETERS FROM LVTM");
    return 1;
  }
  std::vector<int> hours;
  for (const Name4& r : recs) {
    int h = 0;
    if (!parse_hour(r.view(), h)) {
      report(" ****ERROR READING PARMETERS FROM LVTM");
      return 1;
    }
    hours.push_back(h);
  }
  const int entry_hour = GRIDHDR.FHR;
  int k = -1;
  for (int i = 0; i < static_cast<int>(hours.size()); ++i)
    if (hours[static_cast<std::size_t>(i)] == entry_hour) k = i;
  if (k < 0) {
    report(" CALC_SYSTEM_MOTION - HOUR " + std::to_string(entry_hour) + " IS NOT IN THE HOUR LIST");
    return 1;
  }
  if (k == static_cast<int>(hours.size()) - 1) {
    // The motion is taken from this hour to the next: the last hour of the
    // file has none.
    report(" CALC_SYSTEM_MOTION - HOUR " + std::to_string(entry_hour) +
           " IS THE LAST OF THE FILE: THE MOTION NEEDS THE NEXT FORECAST HOUR");
    return 2;
  }
  const int h1 = hours[static_cast<std::size_t>(k)], h2 = hours[static_cast<std::size_t>(k + 1)];

  // Both fetches go into work grids (the fetch takes three planes); the
  // hour each sets is the entry hour again on every way out.
  const SelectionGuard entry(SelectionGuard::Hour);
  std::vector<float> work(3 * n), f1(n), f2(n);
  auto fetch = [&](int hour, std::vector<float>& out) {
    GRIDHDR.FHR = static_cast<decltype(GRIDHDR.FHR)>(hour);
    Chars<10> nm(std::string(name.substr(0, std::min<std::size_t>(name.size(), 10))).c_str());
    int fx = nx, fy = ny, st = 0;
    GRDGET(nm, work.data(), fx, fy, st);
    if (st != 0 || fx != nx || fy != ny) return false;
    std::copy(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(n), out.begin());
    return true;
  };
  if (!fetch(h1, f1)) return 3;
  if (!fetch(h2, f2)) return 4;

  smooth_motion_field(f1, nx, ny);
  smooth_motion_field(f2, nx, ny);
  const double seconds = static_cast<double>(h2 - h1) * 3600.0;
  if (!(seconds > 0.0)) {
    report(" CALC_SYSTEM_MOTION - THE NEXT HOUR IS NOT LATER");
    return 1;
  }
  // The local grid spacings (the column spacing of a latitude-longitude grid
  // shrinks with cos(latitude), a conformal grid's with the map factor);
  // without distances, the mesh length.
  std::vector<float> dmap(n);
  std::vector<double> hx, hy;
  const bool local = geometry_field("DMAP", dmap.data(), nav, nx, ny) == 0 &&
                     spacings_from_distances(dmap.data(), nav, nx, ny, hx, hy, "CALC_SYSTEM_MOTION") == 0;
  if (!local) logline("CALC_SYSTEM_MOTION: NO GRID DISTANCES, THE MESH LENGTH IS USED");
  const GridLengths metres = local ? GridLengths(hx, hy, nx, ny)
                                   : GridLengths(static_cast<double>(nav.file_mesh_km) * 1000.0);
  std::vector<float> mu(n), mv(n);
  if (!system_motion_grids(f1, f2, nx, ny, metres, seconds, nav.file_mesh_km, mu, mv, nav.latlon_column_mdeg))
    return 0;

  if (mode == 1) {
    float* p = stack.data() + static_cast<std::size_t>(depth) * n;
    std::copy(mu.begin(), mu.end(), p);
    std::copy(mv.begin(), mv.end(), p + n);
    depth += 2;
  } else {
    float* pu = stack.data() + static_cast<std::size_t>(depth - 2) * n;
    float* pv = pu + n;
    for (std::size_t i = 0; i < n; ++i) {
      const bool miss = any_missing({mu[i], mv[i], uwind[i], vwind[i]});
      pu[i] = miss ? DIAG_MISSING : uwind[i] - mu[i];
      pv[i] = miss ? DIAG_MISSING : vwind[i] - mv[i];
    }
  }
  return 0;
}

}  // namespace zv

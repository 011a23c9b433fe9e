// Lines down the layers: GLINE (latitude/longitude), DLINE (real pixels,
// smoothing, rounding), ILINE (clip walk), ICLIP (segment clipping), IDASH
// (software dashing), IDRAW (redundant points, widening) and HLINE (toolkit
// and page records).
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/devsta.h"
#include "common/endian.h"
#include "common/hooks_plot.h"
#include "common/runlog.h"
#include "plot/clipwalk.h"
#include "plot/map/ctrans.h"
#include "plot/plot.h"
#include "plot/plotdev.h"

namespace zv {

// Points on an edge count as inside, as in region() and outcode(); the three must agree, or ICLIP
// and the walks would treat an edge point differently. With ISY = -1 and ICLPB = 500, y = 500 is
// in and y = 501 is out.
bool in_clip_window(int x, int y) {
  const DevStaBlock& d = DEVSTA;
  return d.ISX * (x - d.ICLPL) >= 0 && d.ISX * (d.ICLPR - x) >= 0 &&
         d.ISY * (y - d.ICLPB) >= 0 && d.ISY * (d.ICLPT - y) >= 0;
}

PlotLayerHooks& plot_layer_hooks() {
  static PlotLayerHooks h;
  return h;
}

namespace {

constexpr int kMaxLinePts = 10000;

// One bit per edge, so that ANDing the codes of two points shows whether both lie beyond the same
// edge.
enum : int { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };

int outcode(double x, double y) {
  const DevStaBlock& d = DEVSTA;
  int c = 0;
  if (d.ISX * (x - d.ICLPL) < 0)
    c |= kLeft;
  else if (d.ISX * (d.ICLPR - x) < 0)
    c |= kRight;
  if (d.ISY * (y - d.ICLPB) < 0)
    c |= kBelow;
  else if (d.ISY * (d.ICLPT - y) < 0)
    c |= kAbove;
  return c;
}

// One kept point to the toolkit as a dot (move plus a draw to itself).
void draw_dot(int x, int y) {
  const float ux = plot::pixel_to_user_x(static_cast<float>(x));
  const float uy = plot::pixel_to_user_y(static_cast<float>(y));
  HLINE(1, std::span<const float>(&ux, 1), std::span<const float>(&uy, 1), 0);
  HLINE(1, std::span<const float>(&ux, 1), std::span<const float>(&uy, 1), 1);
}

void draw_clipped_dot(int x, int y) {
  if (in_clip_window(x, y)) draw_dot(x, y);
}

void page_record_hline(float x, float y, int pen) {
  if (PGSTA.IPGSTA != 1) return;
  PageRecord r{};
  le::put_f32(r.data(), x);
  le::put_f32(r.data() + 4, y);
  le::put_i16(r.data() + 8, PENSTAT.IPENST[0]);
  le::put_i16(r.data() + 10, pen);
  le::put_i32(r.data() + 12, 0);
  g_plot_hooks.page_write(r);
}

}  // namespace

bool table_line_to_device(std::span<float> table, int kline, int npts, std::vector<float>& px,
                          std::vector<float>& py) {
  px.clear();
  py.clear();
  if (npts < 2 || kline < 1 || kline > GLINE_NL) return false;
  if (table.size() < static_cast<std::size_t>(GLINE_NL) * GLINE_NP * 2) return false;
  npts = std::min(npts, GLINE_NP);
  px.reserve(static_cast<std::size_t>(npts));
  py.reserve(static_cast<std::size_t>(npts));
  for (int i = 1; i <= npts; ++i) {
    // lon refers into the table, so the wrapped value stays there: 190 becomes -170 for the caller
    // too. One turn is added or taken, so the input must lie within 540 degrees of zero to end up
    // in range.
    float& lon = table[gline_index(kline, i, 2)];
    if (lon > 180.0f) lon -= 360.0f;
    if (lon < -180.0f) lon += 360.0f;
    float x = 0, y = 0;
    // A point without a plot position is left out and its neighbours are joined directly; px and
    // py may even end up empty while the result is true.
    if (!earth_to_plot(table[gline_index(kline, i, 1)], lon, x, y)) continue;
    px.push_back(plot::user_to_pixel_x(x));
    py.push_back(plot::user_to_pixel_y(y));
  }
  return true;
}

void GLINE(std::span<float> table, int kline, int npts, int& iret) {
  iret = 0;
  std::vector<float> px, py;
  if (!table_line_to_device(table, kline, npts, px, py)) return;
  int ier = 0;
  DLINE(static_cast<int>(px.size()), px, py, ier);
}

void DLINE(int np, std::span<const float> x, std::span<const float> y, int& iret) {
  iret = 0;
  // IDRAW reads this width later; it is set even when no points follow, and it is not put back.
  DEVSTA.LWIDTH = 3;
  np = std::min({np, kMaxLinePts, static_cast<int>(x.size()), static_cast<int>(y.size())});
  if (np < 1) return;
  std::vector<float> wx(x.begin(), x.begin() + np), wy(y.begin(), y.begin() + np);
  const DevStaBlock& d = DEVSTA;
  // a failed spline leaves the points as they were
  if (d.SMDENS > 0) smooth_points(wx, wy, kMaxLinePts);
  std::vector<int> ix, iy;
  round_points(wx, wy, ix, iy);
  ILINE(static_cast<int>(ix.size()), ix, iy, iret);
}

void ILINE(int np, std::span<const int> ix, std::span<const int> iy, int& iret) {
  iret = 0;
  // IDASH reads the dash state from DEVSTA without writing it back, so each visible run starts the
  // pattern afresh from the same state.
  plot::clip_walk(np, ix, iy, [](int n, std::span<const int> x, std::span<const int> y) {
    int ier = 0;
    IDASH(n, x, y, ier);
  });
}

namespace plot {

// Collects consecutive inside points in rx and ry and hands them on when the line leaves the
// window or ends. A run that enters starts with its crossing point on the edge, and one that
// leaves ends with its own. A lone point inside the window gives a run of one, which the sink has
// to accept.
void clip_walk(int np, std::span<const int> ix, std::span<const int> iy, const RunSink& sink) {
  np = std::min({np, static_cast<int>(ix.size()), static_cast<int>(iy.size())});
  if (np < 1) return;
  std::vector<int> rx, ry;
  rx.reserve(static_cast<std::size_t>(np));
  ry.reserve(static_cast<std::size_t>(np));
  auto flush = [&] {
    sink(static_cast<int>(rx.size()), rx, ry);
    rx.clear();
    ry.clear();
  };
  bool prev_out = false;
  for (int i = 0; i < np; ++i) {
    const int x = ix[static_cast<std::size_t>(i)], y = iy[static_cast<std::size_t>(i)];
    const bool in = in_clip_window(x, y);
    if (in) {
      if (i == 0 || !prev_out) {
        rx.push_back(x);
        ry.push_back(y);
      } else {
        int a, b, c, e;
        bool vis = false;
        ICLIP(ix[static_cast<std::size_t>(i - 1)], iy[static_cast<std::size_t>(i - 1)], x, y, a,
              b, c, e, vis);
        rx.assign({a, x});
        ry.assign({b, y});
      }
    } else if (i > 0) {
      int a, b, c, e;
      bool vis = false;
      ICLIP(ix[static_cast<std::size_t>(i - 1)], iy[static_cast<std::size_t>(i - 1)], x, y, a, b,
            c, e, vis);
      if (!prev_out) {
        rx.push_back(c);
        ry.push_back(e);
        flush();
      } else if (vis) {
        // Both ends are outside but the segment crosses the window, which makes a run of its own.
        rx.assign({a, c});
        ry.assign({b, e});
        flush();
      }
    }
    prev_out = !in;
  }
  if (!rx.empty()) flush();
}

}  // namespace plot

void ICLIP(int x1, int y1, int x2, int y2, int& ox1, int& oy1, int& ox2, int& oy2,
           bool& visible) {
  const DevStaBlock& d = DEVSTA;
  double ax = x1, ay = y1, bx = x2, by = y2;
  // Each pass puts one end on an edge; a few passes always settle it.
  for (int pass = 0; pass < 16; ++pass) {
    const int c1 = outcode(ax, ay), c2 = outcode(bx, by);
    // With both ends beyond the same edge no part can be visible. The test also protects the
    // divisions below: an end beyond an edge then has its partner on the edge or on its other
    // side, so the two coordinates differ.
    if (c1 & c2) break;
    if (c1 == 0 && c2 == 0) {
      ox1 = static_cast<int>(ax);
      oy1 = static_cast<int>(ay);
      ox2 = static_cast<int>(bx);
      oy2 = static_cast<int>(by);
      visible = true;
      return;
    }
    const bool first = c1 != 0;
    const int c = first ? c1 : c2;
    double nx, ny;
    if (c & (kLeft | kRight)) {
      const double e = (c & kLeft) ? d.ICLPL : d.ICLPR;
      nx = e;
      // From (-10, 0) to (10, 20) with the left edge at 0 this gives y = 0 + 10 * 20 / 20 = 10.
      // Rounding here keeps the ends on whole pixels, so the casts above lose nothing.
      ny = round_half_away(ay + (e - ax) * (by - ay) / (bx - ax));
    } else {
      const double e = (c & kBelow) ? d.ICLPB : d.ICLPT;
      ny = e;
      nx = round_half_away(ax + (e - ay) * (bx - ax) / (by - ay));
    }
    if (first) {
      ax = nx;
      ay = ny;
    } else {
      bx = nx;
      by = ny;
    }
  }
  ox1 = x1;
  oy1 = y1;
  ox2 = x2;
  oy2 = y2;
  visible = false;
}

void IDASH(int np, std::span<const int> ix, std::span<const int> iy, int& iret) {
  iret = 0;
  np = std::min({np, static_cast<int>(ix.size()), static_cast<int>(iy.size())});
  if (np < 1) return;
  const DevStaBlock& d = DEVSTA;
  if (d.LTYPE == 1 || d.LTHW == 2 || d.NSEG < 1) {
    IDRAW(np, ix, iy);
    return;
  }
  const float unit = d.DSHUNT;
  int iseg = std::clamp(d.ISEG, 1, d.NSEG);
  bool pendn = d.LPENDN;
  bool dot = d.LDOT;
  // rem is the distance to the next event: the end of a dash or gap, or the place of a dot.
  double rem = static_cast<double>(d.DREM) * unit;
  auto seg = [&](int k) { return static_cast<double>(d.DSEG[static_cast<std::size_t>(k - 1)]); };

  std::vector<int> dx, dy;
  auto add = [&](double x, double y) {
    dx.push_back(round_half_away(x));
    dy.push_back(round_half_away(y));
  };
  if (pendn || dot) add(ix[0], iy[0]);
  for (int i = 1; i < np; ++i) {
    double sx = ix[static_cast<std::size_t>(i - 1)], sy = iy[static_cast<std::size_t>(i - 1)];
    const double ex = ix[static_cast<std::size_t>(i)], ey = iy[static_cast<std::size_t>(i)];
    double dist = std::hypot(ex - sx, ey - sy);
    for (;;) {
      if (rem > dist) {
        // A vertex inside a dash is kept so that the dash follows the bend.
        if (pendn) add(ex, ey);
        rem -= dist;
        break;
      }
      const double used = std::max(rem, 0.0);
      const double f = dist > 0 ? used / dist : 0.0;
      const double px = sx + (ex - sx) * f, py = sy + (ey - sy) * f;
      if (dot) {
        const int qx[2] = {round_half_away(px), round_half_away(px)};
        const int qy[2] = {round_half_away(py), round_half_away(py)};
        IDRAW(2, qx, qy);
        rem = std::fabs(seg(iseg)) * unit / 2;
        dot = false;
      } else {
        if (!pendn) {
          dx.clear();
          dy.clear();
          add(px, py);
          pendn = true;
        } else {
          add(px, py);
          IDRAW(static_cast<int>(dx.size()), dx, dy);
          dx.clear();
          dy.clear();
          pendn = false;
        }
        ++iseg;
        if (iseg > d.NSEG) {
          iseg = 1;
          pendn = true;
        }
        const double e = seg(iseg);
        // A negative length marks a dot centred in a gap: with -4 and a unit of 5, the dot comes
        // after 10 pixels, and the dot branch then sets the other 10 to the end of the gap.
        if (e < 0) {
          dot = true;
          pendn = false;
          rem = -e * unit / 2;
        } else {
          rem = e * unit;
        }
      }
      dist = std::max(0.0, dist - used);
      sx = px;
      sy = py;
    }
  }
  if (dx.size() >= 2) IDRAW(static_cast<int>(dx.size()), dx, dy);
}

void IDRAW(int np, std::span<const int> ix, std::span<const int> iy) {
  np = std::min({np, static_cast<int>(ix.size()), static_cast<int>(iy.size())});
  if (np < 1) return;
  std::vector<int> kx{ix[0]}, ky{iy[0]};
  for (int i = 1; i < np; ++i) {
    const int x = ix[static_cast<std::size_t>(i)], y = iy[static_cast<std::size_t>(i)];
    if (x == kx.back() && y == ky.back()) {
      // If all points coincide, the last one is kept as a second equal point, a form the dot test
      // below accepts.
      if (i == np - 1 && x == ix[0] && y == iy[0] && kx.size() == 1) {
        kx.push_back(x);
        ky.push_back(y);
      }
      continue;
    }
    if (i < np - 1) {
      const int nx = ix[static_cast<std::size_t>(i + 1)], ny = iy[static_cast<std::size_t>(i + 1)];
      const int lx = kx.back(), ly = ky.back();
      // A middle point of a straight vertical or horizontal stretch is dropped, but one where the
      // line turns back stays: of x = 0, 5, 9 the 5 goes, while of 0, 9, 5 the 9 is kept.
      const bool vert = x == lx && x == nx && ((y > ly && y < ny) || (y < ly && y > ny));
      const bool horz = y == ly && y == ny && ((x > lx && x < nx) || (x < lx && x > nx));
      if (vert || horz) continue;
    }
    kx.push_back(x);
    ky.push_back(y);
  }
  const std::size_t n = kx.size();
  std::vector<float> ux(n), uy(n);
  for (std::size_t i = 0; i < n; ++i) {
    ux[i] = plot::pixel_to_user_x(static_cast<float>(kx[i]));
    uy[i] = plot::pixel_to_user_y(static_cast<float>(ky[i]));
  }
  HLINE(1, ux, uy, 0);
  HLINE(static_cast<int>(n), ux, uy, 1);

  const DevStaBlock& d = DEVSTA;
  const int w = d.LWIDTH;
  if (w <= 1 || d.LWHW != 1) return;
  const int half = w / 2;
  // With an even width the line cannot sit in the middle, so one side gets a copy fewer: w = 4
  // gives 2 and 1 copies around the line itself, w = 3 gives 1 and 1.
  const int nearw = (w % 2 == 0) ? half - 1 : half;
  const double hw = w / 2.0;
  auto row_h = [&](int r) { return round_half_away(std::sqrt(std::max(0.0, hw * hw - r * r))); };
  const bool is_dot = (n == 1) || (n == 2 && kx[0] == kx[1] && ky[0] == ky[1]);
  if (is_dot) {
    // The spot is filled row by row; for w = 5, row 1 reaches sqrt(6.25 - 1) = 2.29, rounded to 2
    // pixels, to either side.
    for (int r = 1 - nearw; r <= half - 1; ++r) {
      const int h = row_h(r);
      for (int x = kx[0] - h; x <= kx[0] + h; ++x) draw_clipped_dot(x, ky[0] - r);
    }
    return;
  }
  auto copy = [&](int x1, int y1, int x2, int y2) {
    int a, b, c, e;
    bool vis = false;
    // The shifted line has not been clipped yet and may leave the window, so it goes through ICLIP
    // again.
    ICLIP(x1, y1, x2, y2, a, b, c, e, vis);
    if (!vis) return;
    const float px[2] = {plot::pixel_to_user_x(static_cast<float>(a)),
                         plot::pixel_to_user_x(static_cast<float>(c))};
    const float py[2] = {plot::pixel_to_user_y(static_cast<float>(b)),
                         plot::pixel_to_user_y(static_cast<float>(e))};
    HLINE(1, px, py, 0);
    HLINE(2, px, py, 1);
  };
  auto cap = [&](int xe, int ye) {
    for (int r = 1 - nearw; r <= half - 1; ++r) {
      const int h = row_h(r);
      for (int x = xe + 2 - h; x <= xe + h - 1; ++x) draw_clipped_dot(x, ye - r);
    }
  };
  for (std::size_t i = 1; i < n; ++i) {
    const int x1 = kx[i - 1], y1 = ky[i - 1], x2 = kx[i], y2 = ky[i];
    // Flat segments are copied up and down, steep and 45 degree ones sideways, so that the copies
    // lie beside the line and not along it.
    if (std::abs(y2 - y1) < std::abs(x2 - x1)) {
      for (int k = 1; k <= half; ++k) copy(x1, y1 - k, x2, y2 - k);
      for (int k = 1; k <= nearw; ++k) copy(x1, y1 + k, x2, y2 + k);
    } else {
      for (int k = 1; k <= half; ++k) copy(x1 + k, y1, x2 + k, y2);
      for (int k = 1; k <= nearw; ++k) copy(x1 - k, y1, x2 - k, y2);
    }
    // The caps add dots around both ends of a segment, where the shifted copies of neighbouring
    // segments would leave a notch at a bend.
    cap(x1, y1);
    cap(x2, y2);
  }
}

void HLINE(int np, std::span<const float> x, std::span<const float> y, int mode) {
  np = std::min({np, static_cast<int>(x.size()), static_cast<int>(y.size())});
  if (np < 1) return;
  auto& s = plot::surface();
  // A move uses the first point alone. Any other mode draws on from the current position, so a
  // call with mode 0 must come first.
  if (mode == 0) {
    s.move_to(x[0], y[0]);
    page_record_hline(x[0], y[0], 3);
    return;
  }
  for (int i = 0; i < np; ++i) {
    s.line_to(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]);
    page_record_hline(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], 2);
  }
}

}  // namespace zv

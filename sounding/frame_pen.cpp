// Drawing in frame pixels with the diagram's clip rectangle.
#include "sounding/frame_pen.h"

#include <algorithm>
#include <vector>

#include "kit/kit.h"

namespace zv {

namespace {

// Cuts lines to one clip rectangle in frame pixels, turns what is left into graphics units and
// passes it to the kit. Segments and polylines go through cut and then draw_run, while text is
// only tested by its anchor. The rectangle is shared by the whole file and stays in force until
// frame_clip_off.
struct Clip {
  bool on = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
Clip g_clip;

// Liang-Barsky: cuts the segment (a, b) to the clip rectangle in place;
// false when nothing of it is inside.
bool cut(double& ax, double& ay, double& bx, double& by) {
  if (!g_clip.on) return true;
  const double dx = bx - ax, dy = by - ay;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - g_clip.x1, g_clip.x2 - ax, ay - g_clip.y1, g_clip.y2 - ay};
  // Negative p means the segment enters across that edge and raises t0; positive p means it leaves
  // and lowers t1. With x edges 0 and 10, a level segment from x = -5 to 15 gets t0 = 0.25 and t1
  // = 0.75, so it is cut to 0..10.
  for (int k = 0; k < 4; ++k) {
    // Parallel to this edge: only the side matters, and dividing by p is avoided.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const double sx = ax, sy = ay;
  if (t1 < 1) {
    bx = sx + t1 * dx;
    by = sy + t1 * dy;
  }
  if (t0 > 0) {
    ax = sx + t0 * dx;
    ay = sy + t0 * dy;
  }
  return true;
}

void draw_run(const std::vector<double>& xs, const std::vector<double>& ys) {
  if (xs.empty()) return;
  std::vector<double> ux(xs.size()), uy(ys.size());
  for (std::size_t i = 0; i < xs.size(); ++i) frame_to_units(xs[i], ys[i], ux[i], uy[i]);
  if (ux.size() == 1) {
    kit::move_to(ux[0], uy[0]);
    kit::line_to(ux[0], uy[0]);
    return;
  }
  kit::polyline(std::span<const double>(ux), std::span<const double>(uy));
}

}  // namespace

void frame_clip_on(int x1, int y1, int x2, int y2) {
  g_clip.on = true;
  // The corners may come in either order; cut needs x1 <= x2 and y1 <= y2.
  g_clip.x1 = std::min(x1, x2);
  g_clip.x2 = std::max(x1, x2);
  g_clip.y1 = std::min(y1, y2);
  g_clip.y2 = std::max(y1, y2);
}

void frame_clip_off() { g_clip.on = false; }

void frame_to_units(double px, double py, double& ux, double& uy) {
  kit::pixels_to_units(px + 0.5, py + 0.5, ux, uy);
}

void frame_polyline(std::span<const int> x, std::span<const int> y) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return;
  if (n == 1) {
    frame_segment(x[0], y[0], x[0], y[0]);
    return;
  }
  std::vector<double> rx, ry;  // the run being gathered
  for (std::size_t i = 1; i < n; ++i) {
    double ax = x[i - 1], ay = y[i - 1], bx = x[i], by = y[i];
    // Must be tested before cut, which moves ax and ay.
    const bool whole_start = !g_clip.on || (ax >= g_clip.x1 && ax <= g_clip.x2 &&
                                            ay >= g_clip.y1 && ay <= g_clip.y2);
    if (!cut(ax, ay, bx, by)) {
      draw_run(rx, ry);
      rx.clear();
      ry.clear();
      continue;
    }
    // A segment starting outside re-enters at a new edge point, so the gathered run is drawn
    // first; otherwise a false line would join exit and entry.
    if (rx.empty() || !whole_start) {
      draw_run(rx, ry);
      rx.assign(1, ax);
      ry.assign(1, ay);
    }
    rx.push_back(bx);
    ry.push_back(by);
  }
  draw_run(rx, ry);
}

void frame_segment(int x1, int y1, int x2, int y2) {
  double ax = x1, ay = y1, bx = x2, by = y2;
  if (!cut(ax, ay, bx, by)) return;
  draw_run({ax, bx}, {ay, by});
}

void frame_text(int x, int y, std::string_view s) {
  if (g_clip.on && (x < g_clip.x1 || x > g_clip.x2 || y < g_clip.y1 || y > g_clip.y2)) return;
  double ux = 0, uy = 0;
  frame_to_units(x, y, ux, uy);
  kit::text(ux, uy, s);
}

}  // namespace zv

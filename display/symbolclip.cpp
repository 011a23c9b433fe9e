// Symbols cut at a box of the grid.
#include "display/symbolclip.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "common/lvltim.h"
#include "common/sectdef.h"
#include "display/contour_device.h"
#include "display/sectsetup.h"
#include "display/textline.h"

namespace zv {

bool clip_segment_to_box(float ax, float ay, float bx, float by, const GridBox& box, float& t0, float& t1) {
  t0 = 0.0f;
  t1 = 1.0f;
  const float dx = bx - ax, dy = by - ay;
  // Each side: p t <= q keeps the point inside.
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {ax - box.x0, box.x1 - ax, ay - box.y0, box.y1 - ay};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0f) {
      if (q[k] < 0.0f) return false;  // parallel to the side and outside it
      continue;
    }
    const float r = q[k] / p[k];
    if (p[k] < 0.0f) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
    if (t0 > t1) return false;
  }
  return true;
}

void plot_clipped(const float* x, const float* y, int n, const GridBox& box, int nx, int ny,
                  const std::function<void(int k)>& before) {
  plot_clipped(x, y, n, box, {}, nx, ny, before);
}

void plot_clipped(const float* x, const float* y, int n, const GridBox& box, const std::vector<GridBox>& holes,
                  int nx, int ny, const std::function<void(int k)>& before) {
  ContourDevice& dev = contour_device();
  bool pen_down = false;  // the pen stands at the end of the last piece drawn
  std::vector<std::pair<float, float>> pieces;
  for (int k = 1; k < n; ++k) {
    const float ax = x[k - 1], ay = y[k - 1], bx = x[k], by = y[k];
    float t0 = 0, t1 = 0;
    pieces.clear();
    if (clip_segment_to_box(ax, ay, bx, by, box, t0, t1)) pieces.emplace_back(t0, t1);
    // The parts inside a hole are taken out of the pieces.
    for (const GridBox& hole : holes) {
      float h0 = 0, h1 = 0;
      if (pieces.empty() || !clip_segment_to_box(ax, ay, bx, by, hole, h0, h1) || h1 <= h0) continue;
      std::vector<std::pair<float, float>> left;
      for (const auto& [p0, p1] : pieces) {
        if (h1 <= p0 || h0 >= p1) {
          left.emplace_back(p0, p1);
          continue;
        }
        if (h0 > p0) left.emplace_back(p0, h0);
        if (h1 < p1) left.emplace_back(h1, p1);
      }
      pieces.swap(left);
    }
    if (pieces.empty()) {
      pen_down = false;
      continue;
    }
    for (const auto& [p0, p1] : pieces) {
      float px[2] = {ax + p0 * (bx - ax), ax + p1 * (bx - ax)};
      float py[2] = {ay + p0 * (by - ay), ay + p1 * (by - ay)};
      int m = 2;
      dev.ctrans(px, py, m, nx, ny);
      if (m < 2) {
        pen_down = false;
        continue;
      }
      if (!pen_down || p0 > 0.0f) dev.plot(px[0], py[0], 3);
      if (before) before(k);
      dev.plot(px[1], py[1], 2);
      pen_down = p1 >= 1.0f;
    }
  }
}

namespace {
// The position labels last drawn under a section's frame.
struct SectionLabels {
  float foot = -1.0f;
  std::vector<PlotRect> rects;
};
SectionLabels& section_labels() {
  static SectionLabels l;
  return l;
}
// The numbers beside the frame, and the window they were drawn in.
struct SideLabels {
  int width = 0, height = 0;
  std::vector<PlotRect> rects;
};
SideLabels& side_labels() {
  static SideLabels l;
  return l;
}
}  // namespace

void section_side_labels_start() { side_labels() = SideLabels{}; }

void section_side_labels_add(const PlotRect& r, int width, int height) {
  SideLabels& l = side_labels();
  if (l.width != width || l.height != height) l = SideLabels{width, height, {}};
  // (values a section's displays print inside the frame come here too: a
  // bound keeps a long session's list small)
  if (l.rects.size() < 4096) l.rects.push_back(r);
}

void section_labels_start(float foot) {
  section_labels().foot = foot;
  section_labels().rects.clear();
}

void section_labels_add(const PlotRect& r) { section_labels().rects.push_back(r); }

bool section_frame(char kind, int nx, int ny, GridBox& box) {
  int m = 0;
  if (kind == 'T') {
    m = LVLTIM.NTIM;
  } else if (kind == 'X') {
    std::span<const float> lat, lon;
    if (current_cross_positions(lat, lon)) m = static_cast<int>(lat.size());
  }
  if (m < 1 || nx < 2 || ny < 3) return false;
  // Point k (1-based) stands in the 1-based column k + IOFF + 1, that is the
  // grid offset k + IOFF; row 0 is the label row under the frame.
  const int ioff = std::max((nx - m) / 2, 0);
  box.x0 = static_cast<float>(ioff + 1);
  box.x1 = static_cast<float>(std::min(ioff + m, nx - 1));
  box.y0 = 1.0f;
  box.y1 = static_cast<float>(ny - 1);
  return box.x1 > box.x0;
}

bool section_symbol_area(char kind, int nx, int ny, SymbolArea& area) {
  area.count = 0;
  GridBox box;
  if (!section_frame(kind, nx, ny, box)) return false;
  // Plot units (0 to 1 across and up the window) of one grid column and row.
  float px[3] = {box.x0, box.x0 + 1.0f, box.x0}, py[3] = {box.y1, box.y1, box.y1 + 1.0f};
  int n = 3;
  contour_device().ctrans(px, py, n, nx, ny);
  const float per_col = n == 3 ? px[1] - px[0] : 0.0f, per_row = n == 3 ? py[2] - py[0] : 0.0f;
  const RowMetrics m = row_metrics();
  const int width = m.pixwid > 0.0f ? static_cast<int>(std::lround(1.0f / m.pixwid)) : 0;
  float left = 0.5f, up = 0.5f, right_of_titles = -1.0f;
  std::vector<PlotRect> side_holes;
  if (per_col > 0.0f && per_row > 0.0f && m.height > 0 && width > 0) {
    // Left of the frame as far as a symbol reaches (a barb of the first
    // position or hour is most of a column long, its feathers at the far
    // end: cut at half a column it would read slower than the wind), up to
    // the page's edge; the numbers beside the frame (those drawn left of
    // its edge in this window) are cut out of it, each two pixels clear
    // of its box, so a symbol is cut at the number of its own row and
    // keeps its feathers where that number is narrower than the widest
    // (850 beside 1000), however tall the rows and long the barbs.
    const SideLabels& side = side_labels();
    bool known = side.width == width && side.height == m.height;
    side_holes.clear();
    for (const PlotRect& r : known ? side.rects : std::vector<PlotRect>{})
      if (r.x1 <= px[0]) side_holes.push_back(r);
    known = known && !side_holes.empty();
    const float room = known ? px[0] - 1.0f / static_cast<float>(width) : 16.0f / static_cast<float>(width);
    left = std::clamp(room / per_col, 0.0f, known ? 1.0f : left);
    // The text rows: four rows under the window's top, the title text in
    // the first 90 character cells of each.
    const float titles = 1.0f - static_cast<float>(5 * m.rowpix + 2) / static_cast<float>(m.height);
    up = std::clamp((titles - py[0]) / per_row, 0.0f, up);
    right_of_titles = box.x0 + (static_cast<float>(90 * m.txtsiz + 4) / static_cast<float>(width) - px[0]) / per_col;
  }
  const float top = box.y1;
  box.x0 -= left;
  box.x1 += 0.5f;
  box.y1 = top + up;
  // Below the frame only where its position labels are known, each of them
  // a hole (grid offsets from the plot units they were drawn at).
  area.holes.clear();
  const SectionLabels& labels = section_labels();
  float qx[2] = {box.x0, box.x0 + 1.0f}, qy[2] = {box.y0, box.y0 + 1.0f};
  int nq = 2;
  contour_device().ctrans(qx, qy, nq, nx, ny);
  if (nq == 2 && per_col > 0.0f && per_row > 0.0f && width > 0) {
    const float gx = box.x0, gy = box.y0, clear = 2.0f / static_cast<float>(width);
    const float clear_up = m.height > 0 ? 2.0f / static_cast<float>(m.height) : 0.0f;
    for (const PlotRect& r : side_holes)
      area.holes.push_back(GridBox{gx + (r.x0 - clear - qx[0]) / per_col, gy + (r.y0 - clear_up - qy[0]) / per_row,
                                   gx + (r.x1 + clear - qx[0]) / per_col, gy + (r.y1 + clear_up - qy[0]) / per_row});
  }
  if (nq == 2 && per_col > 0.0f && per_row > 0.0f && std::fabs(labels.foot - qy[0]) < 0.25f * per_row) {
    const float gx = box.x0, gy = box.y0;
    for (const PlotRect& r : labels.rects)
      area.holes.push_back(GridBox{gx + (r.x0 - qx[0]) / per_col, gy + (r.y0 - qy[0]) / per_row,
                                   gx + (r.x1 - qx[0]) / per_col, gy + (r.y1 - qy[0]) / per_row});
    box.y0 -= 0.5f;
  }
  area.box[area.count++] = box;
  // Right of the title text the room above the frame is free.
  if (up < 0.5f && right_of_titles < box.x1) {
    GridBox free = box;
    free.x0 = std::max(box.x0, right_of_titles);
    free.y0 = top + up;
    free.y1 = top + 0.5f;
    area.box[area.count++] = free;
  }
  return true;
}

}  // namespace zv

/*
 * Draws the colour bar and keeps the colour key that belongs to each window's picture. The bar
 * goes through the contour device table and borrows the shared colour state in COLTAB, which it
 * puts back afterwards. A key is drawn through the kit, then stored with its window and that
 * window's clear count. A later redraw compares both with the current window, so a key is repeated
 * only on the picture it was made for.
 */
#include "display/colorbar.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/hooks_plot.h"
#include "common/runlog.h"
#include "display/contour_device.h"
#include "display/textline.h"
#include "kit/contour_engine.h"
#include "kit/kit.h"
#include "plot/penguard.h"
#include "plot/plot.h"

namespace zv {

int clrbar_rows(int height) {
  if (height < 601) return 2;
  if (height < 1000) return 4;
  return 6;
}

void CLRBAR() {
  if (g_trace)
    logline("clrbar start " + std::to_string(COLTAB.ILINPAT) + " " + std::to_string(COLTAB.ICURCLR));
  ContourDevice& dev = contour_device();
  dev.pendraw(0, 0, 20);
  dev.plot(0, 0, 3);
  // Both values are zeroed inside the row loop, so they are saved here and restored after the last
  // stroke.
  const int savclr = COLTAB.ICURCLR, savpat = COLTAB.ILINPAT;
  const int h = dev.window_height();
  const int n = clrbar_rows(h);
  // A height of zero or less still gives two rows, but dy is then 0 and both lie at y = 0.
  const float dy = h > 0 ? 1.0f / static_cast<float>(h) : 0.0f;
  float x = 0;
  for (int r = 1; r <= n; ++r) {
    // Row r is pixel row r - 1 from the bottom: its centre, so that the
    // rounding of the pixel conversion cannot put two rows on one pixel
    // row (or the first one below the picture).
    const float y = (static_cast<float>(r) - 0.5f) * dy;
    COLTAB.ICURCLR = 0;
    COLTAB.ILINPAT = 0;
    dev.plot(0, y, 3);
    for (int k = 1; k <= 35; ++k) {
      dev.setcolr(k);
      // Colour k fills the stretch from (k - 1) to k times 0.0285714; colour 35 ends at 0.999999,
      // just short of the right edge.
      x = static_cast<float>(k) * 0.0285714f;
      dev.plot(x, y, 2);
    }
  }
  dev.plot(x, 0, 3);
  COLTAB.ICURCLR = savclr;
  COLTAB.ILINPAT = savpat;
  dev.pendraw(0, 1, 20);
  if (g_trace)
    logline("clrbar end " + std::to_string(COLTAB.ILINPAT) + " " + std::to_string(COLTAB.ICURCLR));
}

void CLRNUM(int iclr) {
  const int prev = COLTAB.ICURCLR;
  if (g_trace)
    logline("clrnum start " + std::string(LCLRMAC ? "T" : "F") + " " + std::to_string(prev) + " " +
            std::to_string(iclr));
  COLTAB.ICURCLR = iclr;
  if (g_trace)
    logline("clrnum end " + std::string(LCLRMAC ? "T" : "F") + " " + std::to_string(iclr) + " " +
            std::to_string(iclr));
}

float key_anchor(float x2, int nx, int ny) {
  float anchor = std::min(x2, 0.9f);
  if (nx < 1 || ny < 1) return anchor;
  float x[1] = {static_cast<float>(nx - 1)}, y[1] = {0.0f};
  int n = 1;
  contour_device().ctrans(x, y, n, nx, ny);
  // ctrans may drop the point by reducing n, and a column at 1.0 or beyond lies off the picture;
  // in both cases the capped edge stands. With x2 = 0.95 the cap gives 0.9, and a last column
  // placed at 0.93 raises it to 0.93.
  if (n == 1 && x[0] > anchor && x[0] < 1.0f) anchor = x[0];
  return anchor;
}

namespace {

// The key drawn last in each window, and the picture it is on (the
// window's count of clears then).
struct KeptKey {
  int window = -1;
  std::uint64_t clears = 0;
  float x1 = 0, y1 = 0, anchor = 0, y2 = 0;
  char position = 'U';
  std::vector<std::string> labels;
  std::vector<int> colours;
  // Taken from COLTAB when the key is first drawn, so a redraw uses the same background even if
  // the setting has changed since.
  int background = 0;
};
std::vector<KeptKey>& kept_keys() {
  static std::vector<KeptKey> k;
  return k;
}

kit::KeyBox draw_kept(const KeptKey& k) {
  const RowTextCell cell;
  const PenGuard pen(PenGuard::Colour | PenGuard::SurfaceColour);
  return kit::draw_key(kit::contour_canvas(), k.x1, k.y1, k.anchor, k.y2, k.position, k.labels, k.colours, 0,
                       k.background);
}

}  // namespace

void draw_picture_key(float x1, float y1, float anchor, float y2, char position,
                      const std::vector<std::string>& labels, const std::vector<int>& colours) {
  KeptKey k{kit::started() ? kit::current_window() : -1, kit::started() ? kit::window_clears() : 0,
            x1, y1, anchor, y2, position, labels, colours, COLTAB.IBKGCLR};
  const kit::KeyBox box = draw_kept(k);
  auto& keys = kept_keys();
  // The window's former key goes even when the new one came out empty; otherwise a redraw would
  // bring back a key that has been superseded.
  std::erase_if(keys, [&](const KeptKey& e) { return e.window == k.window; });
  if (box.empty()) return;
  reserve_label_box(static_cast<float>(box.x1), static_cast<float>(box.y1), static_cast<float>(box.x2),
                    static_cast<float>(box.y2));
  keys.push_back(std::move(k));
}

void redraw_picture_key() {
  if (!kit::started()) return;
  const int w = kit::current_window();
  for (const KeptKey& k : kept_keys())
    if (k.window == w && k.clears == kit::window_clears()) draw_kept(k);
}

}  // namespace zv

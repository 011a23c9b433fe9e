#include "display/colorbar.h"

#include <algorithm>
#include <string>

#include "common/coltab.h"
#include "common/hooks_plot.h"
#include "common/runlog.h"
#include "display/contour_device.h"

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
  const int savclr = COLTAB.ICURCLR, savpat = COLTAB.ILINPAT;
  const int h = dev.window_height();
  const int n = clrbar_rows(h);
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
  if (n == 1 && x[0] > anchor && x[0] < 1.0f) anchor = x[0];
  return anchor;
}

}  // namespace zv

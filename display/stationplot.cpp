#include "display/stationplot.h"

#include <algorithm>
#include <array>

#include "common/runlog.h"
#include "display/contour_device.h"

namespace zv {

namespace {

// Box strokes: sign = pen (move/draw), tens - 2 and units - 2 = steps
// across and up in half widths and half heights.
constexpr std::array<int, 12> kBoxStrokes{-13, 11, 31, 33, 13, 31, -11, 33, -23, 21, -32, 12};

}  // namespace

void PLTBOX(float x, float y, float size) {
  const TraceScope trace("pltbox");
  const float hx = 0.333f * size;
  const float hy = std::max(0.5f * size, 0.001f);
  const bool move_only = size >= 10000.0f && size <= 100000.0f;
  ContourDevice& dev = contour_device();
  for (int code : kBoxStrokes) {
    const int a = code < 0 ? -code : code;
    const int i = a / 10 - 2, j = a % 10 - 2;
    const int pen = (code < 0 || move_only) ? 3 : 2;
    dev.plot(x + static_cast<float>(i) * hx, y + static_cast<float>(j) * hy, pen);
  }
}

}  // namespace zv

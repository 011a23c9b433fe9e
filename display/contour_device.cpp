/*
 * Supplies the table of drawing services with defaults that need no window. Callers reach one
 * shared table through contour_device() and may replace single entries; a reset assigns fresh
 * defaults into the same object, so references already held stay valid.
 */
#include "display/contour_device.h"

#include "common/runlog.h"

namespace zv {

namespace {

// An axis with a single point gets scale 0, which avoids dividing by zero and puts it at 0.05.
// With nx = 11 the step is 0.09, so offset 5 lands at 0.5.
void linear_ctrans(float* x, float* y, int& n, int nx, int ny) {
  // Grid offsets 0..nx-1, 0..ny-1 onto 0.05..0.95 of the graphics area.
  const float sx = nx > 1 ? 0.9f / static_cast<float>(nx - 1) : 0.0f;
  const float sy = ny > 1 ? 0.9f / static_cast<float>(ny - 1) : 0.0f;
  for (int i = 0; i < n; ++i) {
    x[i] = 0.05f + x[i] * sx;
    y[i] = 0.05f + y[i] * sy;
  }
}

// Every member is filled because calling an empty std::function throws.
ContourDevice make_default() {
  ContourDevice d;
  d.ctrans = linear_ctrans;
  d.ctrans1 = linear_ctrans;
  d.ginit = [] {};
  d.gsline = [](int) {};
  d.plot = [](float, float, int) {};
  d.plotmp = [](float, float, int) {};
  d.to_pixel = [](float x, float y, float& px, float& py) {
    px = x * 1000.0f;
    // Pixel rows count downwards: y = 1 becomes row 0.
    py = (1.0f - y) * 1000.0f;
  };
  d.dline = [](int, const float*, const float*) {};
  d.pltdig = [](float, float, float, float) {};
  d.dtext = [](float, float, std::string_view) {};
  d.text_width = [](std::string_view t) { return 6 * static_cast<int>(t.size()); };
  d.wtqdxln = [](int, std::string_view) {};
  d.blqdxln = [](int) {};
  d.twait = [] {};
  d.setcolr = [](int) {};
  d.pendraw = [](float, float, int) {};
  d.window_height = [] { return 600; };
  d.redrawbg = [] {};
  d.current_packed_colour = [] { return 0; };
  d.set_packed_colour = [](int) {};
  d.message_box = [](std::string_view text, std::string_view title) {
    logline(std::string("MESSAGE BOX ") + std::string(title) + ": " + std::string(text));
  };
  return d;
}

ContourDevice& table() {
  static ContourDevice d = make_default();
  return d;
}

}  // namespace

ContourDevice& contour_device() { return table(); }
void reset_contour_device() { table() = make_default(); }

}  // namespace zv

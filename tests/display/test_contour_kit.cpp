// The contour modes drawing through the kit's headless graphics area.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/cfgfil.h"
#include "common/pltarea.h"
#include "common/runlog.h"
#include "display/cntengine.h"
#include "display/contour_device.h"
#include "display/contour_services.h"
#include "display/ctourlvl.h"
#include "kit/contour_engine.h"
#include "kit/kit.h"
#include "support/progdir.h"

namespace {

using namespace zv;

// Fills a ramp through CTOURFILL into the headless graphics area and reads pixels back to see each
// band in its configured colour. The window must be open and selected before it is cleared, and
// the test's own device callbacks are set after install_contour_services() so that nothing
// installed there replaces them. Mode, file name and plot area go in through global blocks, so the
// end of the test resets the canvas, the device and CFGFIL.
TEST(ContourKit, ColourFillLandsInTheGraphicsArea) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::set_headless_screen(500, 400);
  kit::RootOptions r;
  r.title = "contour";
  r.width = 500;
  r.height = 400;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  ASSERT_TRUE(kit::select_window(kit::kRootWindow));
  kit::set_colour_model(24);
  kit::clear_window(0xFFFFFF);
  install_contour_services();
  // A fixed grid-to-plot mapping for the test (the map window is not set up).
  contour_device().ctrans = [](float* x, float* y, int& n, int nx, int ny) {
    for (int k = 0; k < n; ++k) {
      // Columns 0..40 land on 0.1..0.8, so column 20 sits at 0.45; this must agree with PLTAREA
      // below.
      x[k] = 0.1f + 0.7f * x[k] / (nx - 1);
      y[k] = 0.1f + 0.8f * y[k] / (ny - 1);
    }
  };
  // Empty callbacks keep background and lines out of the picture, so the sampled pixels show the
  // fill alone.
  contour_device().redrawbg = [] {};
  contour_device().plot = [](float, float, int) {};
  contour_device().pendraw = [](float, float, int) {};
  contour_device().setcolr = [](int) {};
  CFGFIL = CfgFilBlock{};
  CFGFIL.ICNTMODE = 4;
  pd.write_text("USER/THREE.DAT", "3\n3\n3\n10\n20\n30\n!\n255 0 0\n0 255 0\n0 0 255\n*\n");
  CFGFIL.CCFGNAM = Chars<80>("THREE");
  PLTAREA = PltAreaBlock{0.1f, 0.1f, 0.8f, 0.9f};
  const int nx = 41, ny = 11;
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(i);  // 0..40
  std::vector<float> lv(MAXCLEV);
  std::vector<int> cod(MAXCLEV);
  CTOURFILL(g.data(), nx, ny, cod.data(), lv.data(), lv.data(), 0, 40, 0, 0);
  const int W = kit::area_width(), H = kit::area_height();
  ASSERT_GT(W, 100);
  auto at = [&](double value, double yfrac) {
    // A column's value is its index, so a value gives its x directly: 15 lies at 0.3625.
    const double x = 0.1 + 0.7 * value / 40.0, y = 0.1 + 0.8 * yfrac;
    double px, py;
    kit::units_to_pixels(x, y, px, py);
    // The row is flipped because the two kit calls count y from opposite edges.
    return kit::area_pixel(static_cast<int>(px), H - 1 - static_cast<int>(py));
  };
  // Each sample sits midway between levels, where a pixel of rounding cannot change the band.
  EXPECT_EQ(at(5, 0.5), 0xFFFFFF);               // below the first level
  EXPECT_EQ(at(15, 0.5), kit::rgb(255, 0, 0));   // [10, 20)
  EXPECT_EQ(at(25, 0.3), kit::rgb(0, 255, 0));   // [20, 30)
  EXPECT_EQ(at(35, 0.7), kit::rgb(0, 0, 255));   // >= 30
  kit::set_contour_canvas(nullptr);
  reset_contour_device();
  CFGFIL = CfgFilBlock{};
  runlog_close();
}

}  // namespace

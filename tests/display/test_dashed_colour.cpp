// Dashed contours ("DNEG", "DPOS") draw in the colour the display selected,
// like the solid ones, through the kit's headless graphics area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/cstmap.h"
#include "common/devsta.h"
#include "common/gridhdr.h"
#include "common/lsectmod.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "display/contour_device.h"
#include "display/contour_services.h"
#include "display/doqcon.h"
#include "kit/kit.h"
#include "support/progdir.h"

namespace {

using namespace zv;

constexpr int W = 400, H = 300;
constexpr int RED = 255;  // packed: red only

struct DashedColour : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    kit::reset();
    kit::start(kit::BackendKind::Headless);
    kit::set_headless_screen(W, H);
    kit::RootOptions r;
    r.title = "dashed";
    r.width = W;
    r.height = H;
    ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
    ASSERT_TRUE(kit::select_window(kit::kRootWindow));
    kit::set_colour_model(24);
    kit::clear_window(0xFFFFFF);
    // The graphics area as start-up leaves it: W by H pixels, clip window
    // over the whole area.
    SCRPRM.W = W;
    SCRPRM.H = H;
    SCRPRM.PXW = 1.0f / W;
    SCRPRM.PXH = 1.0f / H;
    DEVSTA = DevStaBlock{};
    DEVSTA.ICLPR = W;
    DEVSTA.ICLPT = H;
    DEVSTA.PWX2 = W;
    DEVSTA.PWY2 = H;
    install_contour_services();
    contour_device().ctrans = [](float* x, float* y, int& n, int nx, int ny) {
      for (int k = 0; k < n; ++k) {
        x[k] = 0.05f + 0.9f * x[k] / static_cast<float>(nx - 1);
        y[k] = 0.05f + 0.9f * y[k] / static_cast<float>(ny - 1);
      }
    };
    contour_device().redrawbg = [] {};
    COLTAB = ColTabBlock{};
    for (int& c : COLTAB.ICONCLR) c = 0;  // black everywhere ...
    COLTAB.ICONCLR[1] = RED;              // ... but colour 2, the overlay's
    CONINT = ConIntBlock{};
    CNTSET = CntSetBlock{};
    CFGSET.IZORVCONTFLAG = 2;  // no labels: only the lines are counted
    LSECTMOD = LSectModBlock{};
    CSTMAP = CstMapBlock{};
    MSKSTAT = MskStatBlock{};
    ICTRMODE = 0;
    GRIDHDR = GridHdrBlock{};
  }
  void TearDown() override {
    CFGSET.IZORVCONTFLAG = 0;
    reset_contour_device();
    runlog_close();
  }
  // Contours of x (negative on the left half) in overlay colour 2.
  void draw(const char* word) {
    constexpr int nx = 41, ny = 21;
    DSPSET = DspSetBlock{};
    DSPSET.IXWST = 1;
    DSPSET.IXEST = nx;
    DSPSET.IYSTH = 1;
    DSPSET.IYNTH = ny;
    DSPSET.NDSPCNT = 1;
    DSPSET.IFRAME = 1;
    std::vector<float> g(nx * ny);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(i - nx / 2) + 0.5f * j / ny;
    int x = nx, y = ny;
    DOQCON(g.data(), x, y, {}, word, "", 'M');
  }
  // Pixels in the contour colour and in black, left and right of the middle.
  struct Count {
    int red = 0, black = 0;
  };
  void count(Count& left, Count& right) {
    const std::string out = std::getenv("ZV_DASHED_PNG") ? std::getenv("ZV_DASHED_PNG") : pd.at("dashed.png");
    ASSERT_EQ(kit::save_picture(out), 0);
    kit::Image img;
    ASSERT_EQ(kit::read_image(out, img), 0);
    for (int j = 0; j < img.height; ++j)
      for (int i = 0; i < img.width; ++i) {
        const int p = img.px[static_cast<std::size_t>(j) * img.width + i];
        const int r = kit::red_of(p), gg = kit::green_of(p), b = kit::blue_of(p);
        Count& c = i < img.width / 2 - 4 ? left : i > img.width / 2 + 4 ? right : left;
        if (i >= img.width / 2 - 4 && i <= img.width / 2 + 4) continue;  // the zero line
        if (r > 200 && gg < 80 && b < 80) ++c.red;
        if (r < 80 && gg < 80 && b < 80) ++c.black;
      }
  }
};

TEST_F(DashedColour, DnegDrawsNegativeContoursDashedInTheContourColour) {
  draw("DNEG");
  Count left, right;
  count(left, right);
  EXPECT_GT(left.red, 200) << "dashed negative contours lost their colour";
  EXPECT_EQ(left.black, 0);
  EXPECT_GT(right.red, 200);
  EXPECT_EQ(right.black, 0);
  // Dashed: fewer coloured pixels than the solid half.
  EXPECT_LT(left.red, right.red);
}

TEST_F(DashedColour, DposDrawsPositiveContoursDashedInTheContourColour) {
  draw("DPOS");
  Count left, right;
  count(left, right);
  EXPECT_GT(right.red, 200) << "dashed positive contours lost their colour";
  EXPECT_EQ(right.black, 0);
  EXPECT_GT(left.red, 200);
  EXPECT_EQ(left.black, 0);
  EXPECT_LT(right.red, left.red);
}

}  // namespace

// The contour driver: overlays, dashed signs, value words, masks, the
// custom sub-area and the section gap filling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/hooks_map.h"
#include "common/hooks_product.h"
#include "common/lsectmod.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/cfgset.h"
#include "common/filinf.h"
#include "common/lblsta.h"
#include "common/panels.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "display/contour_device.h"
#include "display/contour_services.h"
#include "display/labels.h"
#include "display/lblfile.h"
#include "kit/kit.h"
#include "display/doqcon.h"
#include "support/golden.h"
#include "support/progdir.h"

namespace {

using namespace zv;

// Runs DOQCON on small synthetic grids and checks what reaches the recording callbacks and what is
// left in the global blocks. The driver takes its orders from those blocks as well as from its
// arguments, so the fixture resets them before each test and sets IFRAME, ICTRMODE or the mask
// flag just before a call. Pen draws and dash runs land in one list together with the line pattern
// in force, which lets a test judge dashing by position. VFILL and the value word table are tested
// directly, and a last test draws a whole picture through the kit and compares it with a stored
// image.
constexpr int NX = 21, NY = 11;

struct Draw {
  float x, y;
  int pat;
};

// The callbacks capture this fixture, so TearDown must take them out again before the object goes.
struct DoqconFixture : ::testing::Test {
  zvtest::ProgDir pd;
  std::vector<Draw> draws;
  std::vector<std::string> prtval;
  float last_size = 0, last_off = 0;
  std::vector<float> grid;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    COLTAB = ColTabBlock{};
    CONINT = ConIntBlock{};
    CNTSET = CntSetBlock{};
    LSECTMOD = LSectModBlock{};
    CSTMAP = CstMapBlock{};
    MSKSTAT = MskStatBlock{};
    ICTRMODE = 0;
    GRIDHDR = GridHdrBlock{};
    DSPSET = DspSetBlock{};
    DSPSET.IXWST = 1;
    DSPSET.IXEST = NX;
    DSPSET.IYSTH = 1;
    DSPSET.IYNTH = NY;
    DSPSET.NDSPCNT = 1;
    DSPSET.IFRAME = 1;
    reset_contour_device();
    contour_device().plot = [this](float x, float y, int pen) {
      // Only pen 2 draws a line; moves with the pen up are left out, so an empty list means that
      // no contour was drawn.
      if (pen == 2) draws.push_back({x, y, COLTAB.ILINPAT});
    };
    // dashed lines go as pixel runs (the default conversion: 1000 pixels a unit)
    contour_device().dline = [this](int n, const float* px, const float* py) {
      // Pixel rows count downwards, so y is turned over to match the plot units of the other
      // callback: pixel (500, 250) becomes (0.5, 0.75).
      for (int k = 0; k < n; ++k) draws.push_back({px[k] / 1000.0f, 1.0f - py[k] / 1000.0f, COLTAB.ILINPAT});
    };
    g_display_hooks.prtval = [this](const float*, int, int, float, float size, float, float off,
                                    std::string_view dw, std::string_view mw, const SectionAxis&) {
      prtval.push_back(std::string(rtrim(dw)) + "/" + std::string(rtrim(mw)));
      last_size = size;
      last_off = off;
    };
    // value = column offset from the middle: negative on the left half
    grid.resize(NX * NY);
    // With 21 columns the values run from -10 in column 0 through 0 in column 10 to 10 in column
    // 20, the same in each row, so the sign of a contour can be read from its x alone.
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) grid[j * NX + i] = static_cast<float>(i - NX / 2);
  }
  void TearDown() override {
    g_display_hooks.reset();
    reset_contour_device();
    runlog_close();
  }
  // DOQCON takes the grid size by reference and could change it; every run checks that 21 x 11
  // comes back.
  void run(const char* dw, const char* mw = "") {
    int nx = NX, ny = NY;
    DOQCON(grid.data(), nx, ny, {}, dw, mw, 'M');
    EXPECT_EQ(nx, NX);
    EXPECT_EQ(ny, NY);
  }
  // Plot x of the middle column under the default linear conversion.
  static float mid_x() { return 0.5f; }
};

TEST_F(DoqconFixture, OverlayUsesNextColourWithoutNewPicture) {
  DSPSET.IFRAME = 2;
  run("MXN");
  EXPECT_EQ(DSPSET.NDSPCNT, 2);
  EXPECT_EQ(COLTAB.ICLRSEL, 3);
  EXPECT_FALSE(draws.empty());
  EXPECT_FALSE(LSECTMOD.LCTRPLT);
  EXPECT_EQ(CNTSET.LBLOPT, 0);
}

TEST_F(DoqconFixture, NewPictureCountsOne) {
  DSPSET.IFRAME = 0;
  // Starting from 5 tells a count set back to 1 from one merely raised to 6.
  DSPSET.NDSPCNT = 5;
  run("MXN");
  EXPECT_EQ(DSPSET.NDSPCNT, 1);
  EXPECT_EQ(COLTAB.ICLRSEL, 1);
}

// A new picture is wiped (PLOTS) before the map background is laid under it
// (DUMPMP), and the contours come after both.
TEST_F(DoqconFixture, NewPictureClearsBeforeTheMapIsLaid) {
  std::vector<std::string> ev;
  g_map_hooks.clrscrn = [&] { ev.push_back("clear"); };
  g_map_hooks.clrbar = [&] { ev.push_back("map"); };
  DSPSET.IFRAME = 0;
  run("MXN");
  g_map_hooks.reset();
  ASSERT_GE(ev.size(), 2u);
  // Only the last two events are compared, so earlier clears or map calls in the same run do not
  // matter, but nothing may come between the wipe and the map.
  EXPECT_EQ(ev[ev.size() - 2], "clear");
  EXPECT_EQ(ev.back(), "map");
  EXPECT_FALSE(draws.empty());
  // an overlay neither clears nor lays the map again
  ev.clear();
  g_map_hooks.clrscrn = [&] { ev.push_back("clear"); };
  g_map_hooks.clrbar = [&] { ev.push_back("map"); };
  DSPSET.IFRAME = 1;
  run("MXN");
  g_map_hooks.reset();
  EXPECT_TRUE(ev.empty());
}

TEST_F(DoqconFixture, DnegDashesNegativeContours) {
  run("DNEG");
  ASSERT_FALSE(draws.empty());
  int neg_dashed = 0, pos_solid = 0, wrong = 0;
  // The conditional picks the counter to raise. Points within 0.01 of the middle belong to neither
  // sign and are not counted.
  for (const Draw& d : draws) {
    if (d.x < mid_x() - 0.01f) (d.pat == 2 ? neg_dashed : wrong)++;
    else if (d.x > mid_x() + 0.01f) (d.pat == 0 ? pos_solid : wrong)++;
  }
  EXPECT_GT(neg_dashed, 0);
  EXPECT_GT(pos_solid, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(COLTAB.ILINPAT, 0);  // restored
  // The value limits must be wide open again after the run, since a range left narrowed to one
  // sign would hide values in the next plot.
  EXPECT_EQ(CONINT.VMN, -9.0E31f);
  EXPECT_EQ(CONINT.VMX, 9.0E31f);
}

TEST_F(DoqconFixture, DposDashesPositiveContours) {
  run("DPOS");
  int neg_solid = 0, pos_dashed = 0, wrong = 0;
  for (const Draw& d : draws) {
    // The margin right of the middle is 0.04 here, against 0.01 on the left, so a solid line
    // slightly inside the positive half is not counted as wrong.
    if (d.x < mid_x() - 0.01f) (d.pat == 0 ? neg_solid : wrong)++;
    else if (d.x > mid_x() + 0.04f) (d.pat == 2 ? pos_dashed : wrong)++;
  }
  EXPECT_GT(neg_solid, 0);
  EXPECT_GT(pos_dashed, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(DoqconFixture, ValueWordsPlotValuesOnly) {
  // A value word in either argument gives one value call. "DAT" forms, "BOX3" and "MAXD" suppress
  // the contours, "MAXS" keeps them, and "BOX" alone yields neither. The offset and size columns
  // count only where a value call is expected.
  struct Case {
    const char* dw;
    const char* mw;
    bool contours;
    int values;
    float off, size;
  } cases[] = {
      {"DAT", "", false, 1, -0.01f, 0.01f},    {"DATT", "", false, 1, 0.2f, 0.01f},
      {"DAT-", "", false, 1, -0.15f, 0.01f},   {"BOX3", "", false, 1, -0.01f, -0.02f},
      {"BOX", "", false, 0, 0, 0},             {"MXN", "MAXD", false, 1, -0.01f, 0.01f},
      {"MXN", "MAXS", true, 1, -0.01f, 0.01f}, {"MXN", "", true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    draws.clear();
    prtval.clear();
    run(c.dw, c.mw);
    EXPECT_EQ(!draws.empty(), c.contours) << c.dw << " " << c.mw;
    // This has to stop the test on a mismatch, because the offset and size checked next would
    // otherwise be left over from an earlier case.
    ASSERT_EQ(static_cast<int>(prtval.size()), c.values) << c.dw << " " << c.mw;
    if (c.values) {
      EXPECT_FLOAT_EQ(last_off, c.off) << c.dw;
      EXPECT_FLOAT_EQ(last_size, c.size) << c.dw;
    }
  }
}

TEST_F(DoqconFixture, PendingMaskBlanksPointsOnce) {
  // A mask of 0 blanks a point and -1 keeps it; columns 0 to 9 are blanked here.
  std::vector<std::int32_t> mask(NX * NY, -1);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX / 2; ++i) mask[j * NX + i] = 0;
  MSKSTAT.I1 = 1;
  int nx = NX, ny = NY;
  DOQCON(grid.data(), nx, ny, mask, "MXN", "", 'M');
  // The request is used up by the run, and the blanking is written into the caller's grid itself:
  // the first point becomes the missing value while the last of the row keeps its 10.
  EXPECT_EQ(MSKSTAT.I1, 0);
  EXPECT_EQ(grid[0], 9.9e31f);
  EXPECT_EQ(grid[NX - 1], static_cast<float>(NX - 1 - NX / 2));
  for (const Draw& d : draws) EXPECT_GT(d.x, 0.4f);
}

TEST_F(DoqconFixture, CustomSubAreaKeepsGridSize) {
  // The sub-area is used only while ICTRMODE is 1; the second run shows the flag being taken back
  // although LCSTMAP stays set. The size check in run() also proves that 10 x 5 does not replace
  // the 21 x 11 grid.
  CSTMAP.LCSTMAP = true;
  SUBAUX.IXUR = 10;
  SUBAUX.IYUR = 5;
  ICTRMODE = 1;
  run("MXN");
  EXPECT_TRUE(SUBAUX_USE);
  ICTRMODE = 0;
  run("MXN");
  EXPECT_FALSE(SUBAUX_USE);
}

TEST(Vfill, FillsColumnGapsInLogPressure) {
  const float M = 9.9e31f;
  const LvlTimBlock keep = LVLTIM;
  const char* codes[] = {"1000", " 850", " 700", " 500", " 300"};
  LVLTIM.NLVL = 5;
  for (int k = 0; k < 5; ++k) LVLTIM.LVL[k] = Name4(codes[k]);
  // 2 columns by 5 rows, column index fastest
  std::vector<float> g = {1, M, M, 5, 3, M, M, 8, 7, M};
  VFILL(g.data(), 2, 5);
  // The expected value is linear in the logarithm of pressure. For 850 between 1 at 1000 and 3 at
  // 700 the weight is 0.1625 / 0.3567 = 0.456, giving about 1.91, where plain pressure would give
  // 2.0.
  auto on_line = [](double a, double pa, double b, double pb, double p) {
    return a + (b - a) * (std::log(pa) - std::log(p)) / (std::log(pa) - std::log(pb));
  };
  EXPECT_NEAR(g[2], on_line(1, 1000, 3, 700, 850), 1e-5);  // column 0 row 1: between 1 and 3
  EXPECT_NEAR(g[6], on_line(3, 700, 7, 300, 500), 1e-5);   // column 0 row 3: between 3 and 7
  EXPECT_EQ(g[1], M);                                       // column 1 row 0: no value below
  EXPECT_FLOAT_EQ(g[3], 5.0f);
  EXPECT_NEAR(g[5], on_line(5, 850, 8, 500, 700), 1e-5);   // between 5 (row 1) and 8 (row 3)
  EXPECT_EQ(g[9], M);                                       // nothing above
  // The level list is shared by the whole program, so it is put back, and the table kept from
  // these five levels is dropped with it.
  LVLTIM = keep;
  vfill_forget_table();
}

// The last character of the word chooses the offset, handed back by reference; false means that
// the word plots no values.
TEST(ValueForm, Table) {
  float off = 0, size = 0;
  EXPECT_TRUE(value_plot_form("DATO", off, size));
  EXPECT_FLOAT_EQ(off, 0.4f);
  EXPECT_TRUE(value_plot_form("DATU", off, size));
  EXPECT_FLOAT_EQ(off, -0.48f);
  EXPECT_TRUE(value_plot_form("DATB", off, size));
  EXPECT_FLOAT_EQ(off, -0.24f);
  EXPECT_TRUE(value_plot_form("DAT+", off, size));
  EXPECT_FLOAT_EQ(off, 0.125f);
  EXPECT_FALSE(value_plot_form("BOXA", off, size));
  EXPECT_EQ(ichsub_value('7'), 7);
  // Letters go on after the digits, so C is 12; a character that is neither gives 9999.
  EXPECT_EQ(ichsub_value('C'), 12);
  EXPECT_EQ(ichsub_value('+'), 9999);
}

// A finished picture without the map: a field, a second field overlaid in
// the next colour, the colour bar and the title labels.  Guarded by a golden image (ZV_UPDATE_GOLDEN=1 rewrites it).
TEST(ProductPicture, GoldenOverlay) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::set_headless_screen(640, 500);
  kit::RootOptions r;
  r.title = "product";
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  const int g = kit::split_command_bar(0, 0);
  ASSERT_GT(g, 0);
  PANELS.IWINCUR = g;
  kit::select_window(g);
  kit::set_colour_model(24);
  kit::set_units(0, 0, 1, 1);
  kit::clear_window(kit::rgb(255, 255, 255));
  const int W = kit::area_width(), H = kit::area_height();
  SCRPRM = ScrPrmBlock{};
  SCRPRM.W = W;
  SCRPRM.H = H;
  SCRPRM.ICH2 = 12;
  CFGSET = CfgSetBlock{};
  for (int k = 0; k < 3; ++k) CFGSET.IMAPRGB[2][k] = 255;
  COLTAB = ColTabBlock{};
  COLTAB.ICONCLR[0] = kit::rgb(0, 0, 0);
  COLTAB.ICONCLR[1] = kit::rgb(255, 0, 0);
  CONINT = ConIntBlock{};
  CNTSET = CntSetBlock{};
  LSECTMOD = LSectModBlock{};
  MSKSTAT = MskStatBlock{};
  ICTRMODE = 0;
  GRIDHDR = GridHdrBlock{};
  GRIDHDR.IMODEL = "SYNA";
  GRIDHDR.LEVEL = " 500";
  FILINF = FilInfBlock{};
  FILINF.CURFIL = "TEST.SYN";
  FILINF.NUMFIL = 1;
  FILINF.IRUNYR = 2026;
  FILINF.IRUNMO = 12;
  FILINF.IRUNDY = 12;
  // Everything the labels read, as at program start: other tests of this
  // program may have left a section mode, label values or flags behind.
  LBLSTA = LblStaBlock{};
  LBLSTAT = LblStatBlock{};
  SECTDEF = SectDefBlock{};
  GRDSUB = GrdSubBlock{};
  VERTXT = VerTxtBlock{};
  label_saved() = LabelValues{};
  label_pending() = false;
  pd.write_text("USER/ZORVLBL.USR", "T\n\n\n\n\n\n-1\n-1\n");
  LBINIT();
  // The services go in first, so that the two callbacks set below replace theirs.
  install_contour_services();
  contour_device().ctrans = [](float* x, float* y, int& n, int nx, int ny) {
    for (int k = 0; k < n; ++k) {
      // Columns 0 to 40 map to x 0.05 to 0.95 and rows 0 to 30 to y 0.05 to 0.80, which leaves a
      // margin round the field.
      x[k] = 0.05f + 0.9f * x[k] / static_cast<float>(nx - 1);
      y[k] = 0.05f + 0.75f * y[k] / static_cast<float>(ny - 1);
    }
  };
  contour_device().redrawbg = [] {};
  constexpr int nx = 41, ny = 31;
  DSPSET = DspSetBlock{};
  DSPSET.IXWST = 1;
  DSPSET.IXEST = nx;
  DSPSET.IYSTH = 1;
  DSPSET.IYNTH = ny;
  DSPSET.NDSPCNT = 1;  // the map window is set up
  std::vector<float> a(nx * ny), b(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // x runs from -2 to 2 and y from -1.5 to 1.5. The first field changes sign at column 20; the
      // second is a bowl from 5500 in the centre to 5500 + 100 * 6.25 = 6125 in the corners.
      const float x = (i - 20) / 10.0f, y = (j - 15) / 10.0f;
      a[j * nx + i] = 10.0f * std::sin(x) * std::cos(y);
      b[j * nx + i] = 5500.0f + 100.0f * (x * x + y * y);
    }
  std::vector<Item> items = {Item("TEST"), Item("500")};
  std::vector<char> dl = {' ', ' '};
  int x = nx, y = ny;
  // The bowl must come first, as IFRAME 0 begins a new picture and would wipe whatever was there;
  // the wave then goes over it with IFRAME 1, and the labels follow both.
  DSPSET.IFRAME = 0;
  DOQCON(b.data(), x, y, {}, "MXN", "", 'M');
  DSPSET.IFRAME = 1;
  DOQCON(a.data(), x, y, {}, "MXN", "", 'M');
  WRTLBL(1, items, dl);
  const std::string out = pd.at("product_overlay.png");
  ASSERT_EQ(kit::save_picture(out), 0);
  EXPECT_EQ(zvtest::match_golden(out, "tests/display/golden/product_overlay.png"), "");
  close_label_files();
  reset_contour_device();
  runlog_close();
}

}  // namespace

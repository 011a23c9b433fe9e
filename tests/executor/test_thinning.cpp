// Thinned plan displays on the sample run (93 x 65, one panel): the "THN"
// words, the grid window they lead to and the display mode/resolution line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/dsrs.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "group.h"
#include "plot/map/mapwin.h"
#include "sample_run.h"
#include "tools/qdxsample.h"
#include "support/exec_recorder.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

struct Thinning : ::testing::Test {
  QdxFixture fx;
  int nx = 0, ny = 0;
  GridStack st{std::size_t{93 * 65 * 12}};
  std::vector<std::string> lines;
  void SetUp() override {
    ASSERT_EQ(zvtest::open_sample_run(fx, nx, ny), "");
    g_exec_hooks.reset();
    g_map_hooks.reset();
    g_exec_display_log.clear();
    g_exec_hooks.wtqdxmsg = [this](std::string_view m) { lines.emplace_back(m); };
    FLGST = FlgState{};
    FLGST.LFIRST = false;
    ENSSTA = EnsStaBlock{};
    MSKSTAT = {};
    DSPSET = DspSetBlock{};
    DSPSETM = DspSetMapBlock{};
    LFULG = false;
    SCRPRM.W = 640;
    SCRPRM.H = 480;
    // The whole grid in one panel: the point budget thins it by 2.
    reset_map_window();
    int status = 0;
    SETQCN(0, 0, 0, status);
    // Saving the background may take the screen size from a graphics area
    // left behind by another test: the panel is 640 x 480 again.
    SCRPRM.W = 640;
    SCRPRM.H = 480;
    SUBSET();
    ASSERT_EQ(GRDSUB.ISBSKP, 2);
    nx = GRIDHDR.NX;
    ny = GRIDHDR.NY;
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_map_hooks.reset();
    SECTDEF = SectDefBlock{};
    DSPSETM = DspSetMapBlock{};
  }
  int run(const char* word) {
    lines.clear();
    Group g({word});
    int status = 0;
    DOIT(g.items, g.delims, static_cast<int>(g.items.size()), g.items, g.delims, st, nx, ny, {}, {},
         status);
    return status;
  }
};

TEST_F(Thinning, DigitAsksForThatFactor) {
  EXPECT_EQ(run("THN4"), 0);
  EXPECT_EQ(MAPWINX.ITHIN, 4);  // what the map window started from
  EXPECT_EQ(DSPSETM.ITHIN, 0);  // for one window set-up only
  EXPECT_EQ(GRDSUB.ISBSKP, 4);
  EXPECT_EQ(GRIDHDR.NX, 24);
  EXPECT_EQ(GRIDHDR.NY, 17);
  EXPECT_EQ(lines, std::vector<std::string>{"Display mode/resolution: P/4"});
  // A factor that is not a power of two starts from the power below it.
  EXPECT_EQ(run("THN7"), 0);
  EXPECT_EQ(GRDSUB.ISBSKP, 4);
  EXPECT_EQ(run("THN1"), 0);
  EXPECT_EQ(GRDSUB.ISBSKP, 2);  // the budget does not allow full resolution
  EXPECT_EQ(lines, std::vector<std::string>{"Display mode/resolution: P/2"});
}

TEST_F(Thinning, LettersArePowersOfTwoInSixteenBits) {
  const struct {
    const char* word;
    int stored;
    int factor;
  } cases[] = {{"THNA", 16, 16}, {"THNB", 32, 32}, {"THNC", 64, 64}, {"THND", 128, 64},
               {"THNK", 16384, 64}, {"THNL", -32768, 2}, {"THNM", 0, 2}, {"THNZ", 0, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    EXPECT_EQ(run(k.word), 0);
    EXPECT_EQ(MAPWINX.ITHIN, k.stored);
    EXPECT_EQ(GRDSUB.ISBSKP, k.factor);  // a request below 1 is automatic
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 25), "Display mode/resolution: ");
  }
  EXPECT_EQ(run("THNC"), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"Display mode/resolution: P/C"});
}

TEST_F(Thinning, ZeroOnlyShowsTheLine) {
  MAPWINX.ITHIN = 99;
  EXPECT_EQ(run("THN0"), 0);
  EXPECT_EQ(MAPWINX.ITHIN, 99);  // no window set-up
  EXPECT_EQ(GRDSUB.ISBSKP, 2);
  EXPECT_EQ(lines, std::vector<std::string>{"Display mode/resolution: P/2"});
}

TEST_F(Thinning, OtherCharactersAndSectionsChangeNothing) {
  for (const char* w : {"THN", "THN*", "THNa"}) {
    SCOPED_TRACE(w);
    MAPWINX.ITHIN = 99;
    EXPECT_EQ(run(w), 0);
    EXPECT_EQ(MAPWINX.ITHIN, 99);
    EXPECT_TRUE(lines.empty());
  }
  SECTDEF.ICRSST = 10;
  MAPWINX.ITHIN = 99;
  EXPECT_EQ(run("THN5"), 0);
  EXPECT_EQ(MAPWINX.ITHIN, 99);
  EXPECT_EQ(DSPSETM.ITHIN, 0);
  EXPECT_EQ(GRDSUB.ISBSKP, 2);
  EXPECT_TRUE(lines.empty());
}

TEST(DisplayModeResolution, Characters) {
  const GrdSubBlock keep = GRDSUB;
  const SectDefBlock keep_sect = SECTDEF;
  const struct {
    int icrsst, itimst, factor;
    int mode;
    char mode_char, res_char;
  } cases[] = {
      {1, 1, 1, 1, 'P', '1'},   {1, 1, 4, 1, 'P', '4'},   {1, 1, 9, 1, 'P', '9'},
      {1, 1, 12, 1, 'P', '*'},  {1, 1, 16, 1, 'P', 'A'},  {1, 1, 32, 1, 'P', 'B'},
      {1, 1, 64, 1, 'P', 'C'},  {1, 1, 128, 1, 'P', 'D'}, {1, 1, 256, 1, 'P', 'E'},
      {1, 1, 48, 1, 'P', '?'},  {1, 1, 512, 1, 'P', '?'}, {10, 1, 2, 2, 'X', '2'},
      {10, 12, 1, 3, 'T', '1'}, {1, 12, 8, 3, 'T', '8'},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.icrsst) + "/" + std::to_string(k.itimst) + " " + std::to_string(k.factor));
    SECTDEF.ICRSST = k.icrsst;
    SECTDEF.ITIMST = k.itimst;
    GRDSUB.ISBSKP = k.factor;
    std::int16_t mode = 0;
    char m = ' ', r = '?';  // kept for a factor without a character
    GETDSRS(mode, m, r);
    EXPECT_EQ(mode, k.mode);
    EXPECT_EQ(m, k.mode_char);
    EXPECT_EQ(r, k.res_char);
  }
  GRDSUB = keep;
  SECTDEF = keep_sect;
}

}  // namespace

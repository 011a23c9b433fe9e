// Cross-section and time-section set-up on the sample grid 211 (and its
// mirror image over Asia, for end points typed with negative longitudes):
// end points, nudges, the saved files, level lists, section points and
// counters, hours and the even hour axis, the time-section point, refusals
// and damaged files, and the step buttons the set-ups leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/cfgset.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_exec.h"
#include "common/invcnt.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "display/sectsetup.h"
#include "kit/kit.h"
#include "plot/map/mapnav.h"
#include "plot/map_fixture.h"
#include "plot/regrid/bilin.h"
#include "plot/regrid/xsect.h"
#include "support/exec_recorder.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// Four columns is the width of one level code or hour in the files written here: 500 gives " 500"
// and 1000 fills the field. A number of five or more characters would widen it and shift the
// columns that follow.
std::string pad4(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%4d", v);
  return b;
}

// INITGRID.SPC with the given level record and preset hours (step 1).
std::string initgrid(const std::vector<std::string>& levels, const std::vector<int>& hours,
                     int step = 1) {
  // The level record is a two-column count followed directly by four-column codes, with no
  // separator. It ends after the last code, unlike the hour record below, which is filled up to a
  // fixed length.
  std::string r2 = (levels.size() < 10 ? " " : "") + std::to_string(levels.size());
  for (auto& l : levels) r2 += l;
  std::string r3 = (hours.size() < 10 ? " " : "") + std::to_string(hours.size());
  // The hour record has 19 slots whatever the count, with zeros after the last hour, so the step
  // stays in the same columns. Nine hours give " 9", nine fields, ten zero fields and then " 1".
  // The count is not cut to 19, so pass at most 19 hours.
  for (int k = 0; k < 19; ++k) r3 += pad4(k < static_cast<int>(hours.size()) ? hours[k] : 0);
  r3 += (step < 10 ? " " : "") + std::to_string(step);
  return " 500 850 500   0   0  12   0   0\n" + r2 + "\n" + r3 + "\n";
}

std::vector<std::string> pressure(std::initializer_list<int> p) {
  std::vector<std::string> v;
  for (int x : p) v.push_back(pad4(x));
  return v;
}

// Fixture that replaces the program's shared blocks and operator dialogue with known values. A
// test queues typed replies in answers, runs a set-up through cross() or time(), then inspects the
// global blocks, the saved files and the texts the hooks collected.
class Sections : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  // Replies are taken from the front, one per request. An empty queue stands for automatic mode,
  // where nobody can answer.
  std::deque<std::string> answers;
  std::vector<std::string> prompts, boxes, lines;
  int setqcn_calls = 0;

  // No data file is open: the hours of the time axes are not checked
  // against an inventory left by an earlier test.
  InvCntBlock inv_before = INVCNT;

  // The set-ups work on global blocks, so what a test relies on is put back here. The order
  // matters for the hooks: they are reset first and then filled in, since a later reset would drop
  // the lambdas.
  void SetUp() override {
    INVCNT = InvCntBlock{};
    runlog_open(pd.at("ZORVANTIX.LOG"));
    zvtest::sample_grid_211();
    // The index range covers the full 93 by 65 grid, the same size that run() passes to the
    // set-ups.
    GRIDHDR.IXS = 1;
    GRIDHDR.IXE = 93;
    GRIDHDR.JYS = 1;
    GRIDHDR.JYE = 65;
    // Hour 12 and level " 500" are the marks that the first test looks for again after a set-up,
    // to show that the exit restores them.
    GRIDHDR.FHR = 12;
    GRIDHDR.LEVEL = " 500";
    MAPCTR = MapCtrBlock{};
    MAPCTR.FLON = 95.0f;
    SECTDEF = SectDefBlock{};
    DSPSTA = DspStaBlock{};
    // Empty lists and zero selectors make a set-up fill in its own levels and hours, so counts
    // left by an earlier test cannot satisfy an expectation.
    LVLTIM.NLVL = 0;
    LVLTIM.NTIM = 0;
    LVLTIM.IULVL = LVLTIM.IUTIM = 0;
    LVLTIM.TINC = 1;
    for (auto& h : SECTHDR) h.blank();
    LFEET = false;
    g_section_defaults = nullptr;
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    g_exec_hooks.setqcn = [this](float, float, float, int& s) {
      ++setqcn_calls;
      s = 0;
    };
    // A non-zero status reports that no reply came. Without it, a set-up that asks again after bad
    // input would have no way to stop once the queue is empty.
    g_exec_hooks.getcommand = [this](std::string& t, int& s) {
      if (answers.empty()) {
        t.clear();
        s = 1;
        return;
      }
      t = answers.front();
      answers.pop_front();
      s = 0;
    };
    g_exec_hooks.wtqdxmsg = [this](std::string_view m) { prompts.emplace_back(m); };
    g_exec_hooks.message_box = [this](std::string_view t, std::string_view) {
      boxes.emplace_back(t);
    };
    g_exec_hooks.wtqdxln = [this](int, std::string_view t) { lines.emplace_back(t); };
    // These 11 levels and 9 hours are the source of many expected numbers below: 11 levels give an
    // NL counter of 12, and a time section gets 9 columns.
    pd.write_text("USER/INITGRID.SPC",
                  initgrid(pressure({1000, 925, 850, 700, 500, 400, 300, 250, 200, 150, 100}),
                           {0, 6, 12, 18, 24, 30, 36, 42, 48}));
    // Fixed columns: id 1-5, latitude 6-11, longitude 12-18 (west positive).
    pd.write_text("DATA/STNID.DAT",
                  "KDEN  39.77 104.87 1234   725650 DENVER                         CO US\n"
                  "KOMA  41.30  95.90 1234   725500 OMAHA                          NE US\n"
                  "KMIA  25.79  80.32 1234   722020 MIAMI                          FL US\n");
  }
  // The hooks hold lambdas that capture this fixture, so they must be dropped before it is
  // destroyed. The inventory block gets back the contents it had before the test.
  void TearDown() override {
    INVCNT = inv_before;
    g_exec_hooks.reset();
    g_section_defaults = nullptr;
    SECTDEF = SectDefBlock{};
    DSPSTA = DspStaBlock{};
    runlog_close();
  }

  // The mirror image of grid 211 over Asia: orientation 95 E, so that the
  // typed longitudes -105 and -90 (west positive: 105 E and 90 E) lie on it.
  static void mirrored_grid() {
    // Longitudes are west positive in these blocks, so 95 E is stored as -95. The three
    // orientation fields are set together to keep the projection consistent.
    GRIDNAV.GLONVT = GRIDNAV.DLONVT = GRIDNAV.GLONVT0 = -95.0f;
    GRIDNAV.ALON11 = -56.541f;
    MAPCTR.FLON = -100.0f;
  }

  int cross(const std::vector<std::string>& words, int* counters = nullptr) {
    return run(words, true, counters);
  }
  int time(const std::vector<std::string>& words, int* counters = nullptr) {
    return run(words, false, counters);
  }
  // Common path of cross() and time(). The words become items padded with blanks to 50, while n
  // carries the true number of words. The counters are copied out even when the status is a
  // refusal, and out must have room for six integers.
  int run(const std::vector<std::string>& words, bool is_cross, int* out) {
    std::vector<Item> items;
    std::vector<char> delims;
    for (auto& w : words) {
      items.emplace_back(w);
      delims.push_back(' ');
    }
    while (items.size() < 50) {
      items.emplace_back();
      delims.push_back(' ');
    }
    int counters[6] = {0, 0, 0, 0, 0, 0};
    int n = static_cast<int>(words.size());
    const int st = (is_cross ? CRSSCTNSETUP : TIMSCTNSETUP)(items, delims, 50, items, delims, {},
                                                            93, 65, std::span<int>(counters), n);
    if (out) std::copy(counters, counters + 6, out);
    return st;
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  // Splits each record at white space, which suits numbers and filled labels such as 'KDEN'. A
  // quoted blank label would fall apart into two lone quotes, so do not count fields in a record
  // that may hold one.
  std::vector<std::vector<std::string>> saved(const char* name) const {
    std::vector<std::vector<std::string>> recs;
    std::istringstream in(pd.read_text(name));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      std::vector<std::string> f;
      std::string t;
      while (w >> t) f.push_back(t);
      recs.push_back(f);
    }
    return recs;
  }
  // Latitude and longitude (west positive) of a grid position of grid 211.
  static void at_grid(float x, float y, float& lat, float& lon) {
    // The map routine wants offsets from the pole, so the pole's grid position is taken off first.
    mapnav::from_map(x - GRIDNAV.DPOLEI, y - GRIDNAV.DPOLEJ, lat, lon);
  }
  // Writes a user level file and selects it, through selector 10 and the name in SECTHDR[3]. The
  // count is written as given but at most 19 codes follow it, so 25 codes produce a record that
  // claims 25 and holds 19.
  void level_file(const char* name, const std::vector<std::string>& codes) {
    std::string t = (codes.size() < 10 ? " " : "") + std::to_string(codes.size());
    for (std::size_t k = 0; k < codes.size() && k < 19; ++k) t += codes[k];
    pd.write_text(std::string("USER/") + name, t + "\n");
    LVLTIM.IULVL = 10;
    SECTHDR[3] = std::string("USER\\") + name;
  }
  // Hours are written as bare four-column fields with no count in front, unlike the level and hour
  // records of the user files.
  void list_file(const char* name, const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += pad4(x);
    pd.write_text(name, s);
  }
};

TEST_F(Sections, EndPointsFromTheLineAreNudgedAndSaved) {
  mirrored_grid();
  int c[6];
  ASSERT_EQ(cross({"XSCT", "40", "-105", "35", "-90"}, c), 1);
  // The two ends are moved 0.01 degree away from one another in both coordinates: latitude 40 over
  // 35 becomes 40.01 over 34.99, and longitude -105 against -90 becomes -105.01 against -89.99.
  EXPECT_NEAR(SECTDEF.XLAT1, 40.01f, 1e-4);
  EXPECT_NEAR(SECTDEF.XLON1, -105.01f, 1e-4);
  EXPECT_NEAR(SECTDEF.XLAT2, 34.99f, 1e-4);
  EXPECT_NEAR(SECTDEF.XLON2, -89.99f, 1e-4);
  const auto recs = saved("XSCT.INF");
  ASSERT_EQ(recs.size(), 3u);
  ASSERT_EQ(recs[0].size(), 4u);
  // The file keeps the ends as typed, before the nudge, so the saved 40 differs from the 40.01 in
  // SECTDEF.
  EXPECT_EQ(std::stof(recs[0][0]), 40.0f);
  EXPECT_EQ(std::stof(recs[0][1]), -105.0f);
  EXPECT_EQ(std::stof(recs[0][2]), 35.0f);
  EXPECT_EQ(std::stof(recs[0][3]), -90.0f);
  EXPECT_EQ(recs[1][0], "1");
  EXPECT_EQ(recs[1][1], "11");
  EXPECT_EQ(SECTDEF.ICRSST, 11);
  EXPECT_EQ(SECTDEF.ITIMST, 1);
  EXPECT_TRUE(DSPSTA.LXSDEF);
  EXPECT_TRUE(DSPSTA.LCROS);
  EXPECT_EQ(CDSPKND, 'X');
  EXPECT_EQ(DSPSTA.ISECPH, 2);
  EXPECT_EQ(setqcn_calls, 1);
  // NL is one more than the number of levels: 11 preset levels give 12.
  EXPECT_EQ(c[0], 12);  // NL
  EXPECT_EQ(c[4], 1);   // first point
  EXPECT_EQ(c[1], c[5]);
  EXPECT_EQ(c[3], c[5]);
  // The exit puts the hour and level back and clears the one-shot switches.
  EXPECT_EQ(GRIDHDR.FHR, 12);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
  EXPECT_EQ(DSPSTA.IDSPTYP, 1);
  EXPECT_FALSE(DSPSTA.LSECCLR);
  // Until the section display is built the frame is not drawn, and the log says so.
  EXPECT_NE(log().find("CROSS SECTION FRAME NOT DRAWN"), std::string::npos);
}

TEST_F(Sections, EndsAreMovedApartAndBroughtNearTheMapCentre) {
  mirrored_grid();
  struct Case {
    std::vector<std::string> words;
    float la1, lo1, la2, lo2;  // stored
    float saved_lo1;           // saved left longitude
  };
  // Equal latitudes are still separated, the left one going up and the right one down. Longitude
  // 250 lies 350 degrees from the map centre at -100, so 360 is taken off to give -110. The third
  // row shows that ends given in the reverse order are not swapped.
  const Case cases[] = {
      {{"XSCT", "40", "-105", "40", "-90"}, 40.01f, -105.01f, 39.99f, -89.99f, -105.0f},
      {{"XSCT", "40", "250", "35", "-90"}, 40.01f, -110.01f, 34.99f, -89.99f, -110.0f},
      {{"XSCT", "35", "-90", "40", "-105"}, 34.99f, -89.99f, 40.01f, -105.01f, -90.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.words[2]);
    ASSERT_EQ(cross(k.words), 1);
    EXPECT_NEAR(SECTDEF.XLAT1, k.la1, 1e-4);
    EXPECT_NEAR(SECTDEF.XLON1, k.lo1, 1e-4);
    EXPECT_NEAR(SECTDEF.XLAT2, k.la2, 1e-4);
    EXPECT_NEAR(SECTDEF.XLON2, k.lo2, 1e-4);
    // The saved longitude is -110 for a typed 250: the shift by 360 is done before saving, the
    // 0.01 nudge is not included.
    EXPECT_EQ(std::stof(saved("XSCT.INF")[0][1]), k.saved_lo1);
  }
}

TEST_F(Sections, RefusedEndsKeepTheEarlierDefinition) {
  mirrored_grid();
  ASSERT_EQ(cross({"XSCT", "40", "-105", "35", "-90"}), 1);
  // A copy is needed, because SECTDEF itself is the block a refused command might change.
  const SectDefBlock before = SECTDEF;
  const std::vector<std::vector<std::string>> refused = {
      {"XSCT", "10", "10", "10", "10"},   // identical ends
      {"XSCT", "95", "-105", "35", "-90"},  // latitude beyond 90
      {"XSCT", "40", "-105", "35", "-1100"},  // longitude beyond 720
      {"XSCT", "40", "ABC", "35", "-90"},   // unreadable, no answer can come
      {"XSTN", "KDEN", "ZZZZ"},             // unknown station
      {"XSTN", "KDEN"},                     // second station missing
  };
  for (const auto& w : refused) {
    SCOPED_TRACE(w[0] + " " + w[1]);
    EXPECT_EQ(cross(w), 2);
    EXPECT_EQ(SECTDEF.XLAT1, before.XLAT1);
    EXPECT_EQ(SECTDEF.XLON2, before.XLON2);
    // The first command switched cross mode on. A refusal leaves the end points alone but switches
    // the mode off.
    EXPECT_FALSE(DSPSTA.LCROS);
  }
}

TEST_F(Sections, BothEndsOffTheGridAreAskedAgain) {
  // This test keeps the unmirrored grid, so positive longitudes 100 and 90 lie over North America
  // and on the grid, while the ends on the command line do not.
  answers = {"40 100 35 90"};  // west positive: on grid 211
  ASSERT_EQ(cross({"XSCT", "10", "10", "12", "20"}), 1);
  const std::string l = log();
  EXPECT_NE(l.find("CSS: 1 POINT IS OFF THE GRID"), std::string::npos);
  EXPECT_NE(l.find("CSS: 2 POINTS ARE OFF THE GRID"), std::string::npos);
  // Both off-grid reports lead to a single prompt, and its one reply supplies both ends.
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], "Input XSCT left, right lat/lon                pairs or [CR] to quit->");
  EXPECT_NEAR(SECTDEF.XLAT1, 40.01f, 1e-4);
  EXPECT_NEAR(SECTDEF.XLON1, 100.01f, 1e-4);
  // No answer (automatic mode) after an off-grid report: the section is reset.
  answers.clear();
  EXPECT_EQ(cross({"XSCT", "10", "10", "12", "20"}), 2);
  // 99.99 marks an undefined end point. Unlike the refusals in the test above, an off-grid report
  // without a reply discards the earlier section too.
  EXPECT_EQ(SECTDEF.XLAT1, 99.99f);
  EXPECT_FALSE(DSPSTA.LXSDEF);
  EXPECT_EQ(SECTDEF.ICRSST, 1);
}

TEST_F(Sections, StationEndsAndTheCancelWord) {
  int c[6];
  ASSERT_EQ(cross({"XSTN", "KDEN", "KOMA"}, c), 1);
  // The nudge follows the relative position of the stations. KDEN is the lower one, so it goes
  // down to 39.76 while KOMA goes up to 41.31; in longitude KDEN goes to 104.88 and KOMA to 95.89.
  EXPECT_NEAR(SECTDEF.XLAT1, 39.77f - 0.01f, 1e-4);  // the right end is higher
  EXPECT_NEAR(SECTDEF.XLAT2, 41.30f + 0.01f, 1e-4);
  EXPECT_NEAR(SECTDEF.XLON1, 104.87f + 0.01f, 1e-4);
  EXPECT_NEAR(SECTDEF.XLON2, 95.90f - 0.01f, 1e-4);
  EXPECT_EQ(SECTLBL[0].str(), "KDEN");
  EXPECT_EQ(SECTLBL[1].str(), "KOMA");
  const auto recs = saved("XSCT.INF");
  // Labels are saved inside quotes, which are part of the field when the record is split at
  // blanks.
  EXPECT_EQ(recs[2][0], "'KDEN'");
  EXPECT_EQ(recs[2][1], "'KOMA'");
  // Asked for stations: "9999" resets the section.
  answers = {"9999"};
  EXPECT_EQ(cross({"XSTN"}), 2);
  EXPECT_EQ(prompts.back(),
            "Input LEFT/RIGHT 4 letter station id's                 or [CR] to quit ->");
  EXPECT_EQ(SECTDEF.XLAT1, 99.99f);
  EXPECT_EQ(DSPSTA.XSGEOM[4], -9999.0f);
  EXPECT_TRUE(DSPSTA.LPLANRQ);
  // The cancel word is also accepted on the command line, where no prompt is involved.
  EXPECT_EQ(cross({"XSCT", "9999"}), 2);
}

TEST_F(Sections, LevelListsAndSectionPoints) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::vector<std::string> file;  // user level file (empty: none)
    float x1, y1, x2, y2;           // ends in grid units
    int nlvl, npts, n;
    std::string first, last;
  };
  std::vector<std::string> nineteen, twentyfive;
  // The codes run from 1000 down to 1000 - 50 * 18 = 100, which fills the 19 places of a level
  // file exactly.
  for (int k = 0; k < 19; ++k) nineteen.push_back(pad4(1000 - 50 * k));
  // Only codes down to 550 reach the file. The expected last level is " 100", which shows that a
  // count above 19 makes the set-up use the standard 19 levels and not the codes in the file.
  for (int k = 0; k < 25; ++k) twentyfive.push_back(pad4(1000 - 25 * k));
  // In the long case 19 levels give NL = 20, so a plane of 1000 values has room for 50 columns,
  // and the section gets 49 points. The short sections stay far below that limit: ends 5 grid
  // units apart give 6 points.
  const Case cases[] = {
      {"19 levels, long", {"XSTN", "AAAA", "BBBB"}, nineteen, 10, 30, 80, 32, 19, 49, 50, "1000", " 100"},
      {"isentropic, 5 apart", {"XSTI", "AAAA", "BBBB"}, {}, 20, 30, 25, 30, 17, 6, 29, "I270", "I430"},
      {"25 levels", {"XSTN", "AAAA", "BBBB"}, twentyfive, 20, 30, 25, 30, 19, 6, 33, "1000", " 100"},
      {"height", {"XSTH", "AAAA", "BBBB"}, {}, 20, 30, 20, 32, 12, 4, 21, "H020", "H240"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // level_file() leaves the selector at 10, so without this reset the file of an earlier case
    // would stay selected in a case that has none.
    LVLTIM.IULVL = 0;
    if (!k.file.empty()) level_file("MINE.LVL", k.file);
    float la1, lo1, la2, lo2;
    // The cases give ends in grid units, but the command takes stations. The ends are converted to
    // latitude and longitude and written as two made-up stations.
    at_grid(k.x1, k.y1, la1, lo1);
    at_grid(k.x2, k.y2, la2, lo2);
    char b[200];
    // The widths must match the fixed columns of the station file: five for the id, six for
    // latitude, seven for longitude. Two decimals round the position slightly.
    std::snprintf(b, sizeof b,
                  "AAAA %6.2f%7.2f\nBBBB %6.2f%7.2f\n", la1, lo1, la2, lo2);
    pd.write_text("DATA/STNID.DAT", b);
    int c[6];
    ASSERT_EQ(cross(k.words, c), 1);
    EXPECT_EQ(LVLTIM.NLVL, k.nlvl);
    EXPECT_EQ(LVLTIM.LVL[0].str(), k.first);
    EXPECT_EQ(LVLTIM.LVL[k.nlvl - 1].str(), k.last);
    EXPECT_EQ(XSLVLLBL[0].str(), k.first);
    EXPECT_EQ(c[5], k.npts);
    EXPECT_EQ(c[1], k.npts);
    EXPECT_EQ(c[2], k.n);
    EXPECT_EQ(c[0], k.nlvl + 1);
    EXPECT_LE(c[2] * c[0], 1000);
    // The points run from the left end to the right end in equal steps.
    EXPECT_NEAR(SECTPTS.XSLAT[0], k.x1, 0.05);
    EXPECT_NEAR(SECTPTS.XSLON[0], k.y1, 0.05);
    EXPECT_NEAR(SECTPTS.XSLAT[k.npts - 1], k.x2, 0.05);
    EXPECT_NEAR(SECTPTS.XSLON[k.npts - 1], k.y2, 0.05);
  }
  EXPECT_EQ(SECTDEF.IPT50, 0);
}

TEST_F(Sections, ReShowingNeedsADefinedSection) {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  // The menu item starts out checked, so the test can see that the refusal clears it.
  kit::set_item_state(40109, kit::ItemState::Checked, true);
  EXPECT_EQ(cross({"CROS"}), 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "CAN NOT SWITCH TO CROSS MODE - CROSS SECTION NOT DEFINED");
  EXPECT_FALSE(kit::item_state(40109, kit::ItemState::Checked));
  EXPECT_EQ(time({"TIME"}), 2);
  EXPECT_EQ(boxes.back(), "CAN NOT SWITCH TO TIME MODE - TIME SECTION NOT DEFINED");
  // A saved file alone does not define a section in this run.
  pd.write_text("XSCT.INF", " 40 100 35 90\n1 11 '    '\n'    ' '    '\n");
  EXPECT_EQ(cross({"CRSI"}), 2);
  // One box came from each refused command: CROS, TIME and now CRSI.
  EXPECT_EQ(boxes.size(), 3u);
  kit::reset();
}

TEST_F(Sections, StepButtonsAfterEachWordFamily) {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  struct Case {
    std::vector<std::string> words;
    bool cross;
    bool before, after;  // 40106 and 40121 (level steps 40107, 40122 always end off)
  };
  // The rows depend on their order. CROS, CRSI and CRSH show the section defined by the XSCT rows,
  // and TIME needs the TSCT row before it. Two XSCT rows with opposite starting states prove that
  // this word leaves the hour steps as they were.
  const Case cases[] = {
      {{"XSCT", "40", "100", "35", "90"}, true, true, true},   // hour steps left alone
      {{"XSCT", "40", "100", "35", "90"}, true, false, false},
      {{"CROS"}, true, false, true},
      {{"CRSI"}, true, false, true},
      {{"CRSH"}, true, false, true},
      {{"XSTN", "KDEN", "KOMA"}, true, false, false},
      {{"TSCT", "40", "100"}, false, true, false},
      {{"TIME"}, false, true, false},
      {{"TIMI", "KDEN"}, false, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.words[0]);
    // The level steps get the same starting state as the hour steps, so rows that begin enabled
    // show them being switched off.
    for (int id : {40106, 40121, 40107, 40122})
      kit::set_item_state(id, kit::ItemState::Enabled, k.before);
    ASSERT_EQ((k.cross ? cross(k.words) : time(k.words)), 1);
    EXPECT_EQ(kit::item_state(40106, kit::ItemState::Enabled), k.after);
    EXPECT_EQ(kit::item_state(40121, kit::ItemState::Enabled), k.after);
    EXPECT_FALSE(kit::item_state(40107, kit::ItemState::Enabled));
    EXPECT_FALSE(kit::item_state(40122, kit::ItemState::Enabled));
    EXPECT_EQ(CDSPKND, k.cross ? 'X' : 'T');
  }
  kit::reset();
}

TEST_F(Sections, HourAxes) {
  struct Case {
    const char* what;
    int hour_kind;                // 1 preset, 2 all hours of the file
    std::vector<int> file_hours;  // CURRTIM.DSP
    int nlvl;                     // levels of a user level file
    int ntim, first, last, step;
  };
  std::vector<int> by3, by6;
  for (int h = 0; h <= 84; h += 3) by3.push_back(h);
  for (int h = 0; h <= 384; h += 6) by6.push_back(h);
  std::vector<int> mixed = by3;  // 0..84 every 3, then every 6 to 240
  // This adds 26 hours to the 29 of by3, hence the 55 columns expected. The interval changes from
  // 3 to 6 after hour 84, so the row has step 0, which skips the equal-spacing check.
  for (int h = 90; h <= 240; h += 6) mixed.push_back(h);
  std::vector<int> hourly;
  // 451 hours are too many columns. Taking every second one gives 0, 2, ... 450, which is 226
  // hours with both ends kept. This case has to stay last in the table, because the final message
  // is checked for THINNED after the loop.
  for (int h = 0; h <= 450; ++h) hourly.push_back(h);
  // All hours of the file are the file's hours, each a column, whatever
  // the number of levels and however far apart the hours are.
  const Case cases[] = {
      {"preset 0..48 by 6", 1, {}, 11, 9, 0, 48, 6},
      {"all 0..84 by 3, 12 levels", 2, by3, 12, 29, 0, 84, 3},
      {"all 0..84 by 3, 9 levels", 2, by3, 9, 29, 0, 84, 3},
      {"all 0..384 by 6, 19 levels", 2, by6, 19, 65, 0, 384, 6},
      {"all 0..84 by 3 then by 6 to 240", 2, mixed, 19, 55, 0, 240, 0},
      {"all 0..450 hourly, 19 levels: thinned", 2, hourly, 19, 226, 0, 450, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> lv;
    for (int i = 0; i < k.nlvl; ++i) lv.push_back(pad4(1000 - 50 * i));
    level_file("MINE.LVL", lv);
    LVLTIM.IUTIM = 0;
    // The set-up clears this switch on its way out, as checked at the end of the pass, so it has
    // to be set again for each case.
    DSPSTA.LALLTM = k.hour_kind == 2;
    list_file("CURRTIM.DSP", k.file_hours);
    int c[6];
    ASSERT_EQ(time({"TSCT", "40", "100"}, c), 1);
    EXPECT_EQ(LVLTIM.NTIM, k.ntim);
    EXPECT_EQ(SECTDEF.ITIMST, k.ntim);
    EXPECT_EQ(SECTDEF.ICRSST, k.nlvl);
    EXPECT_EQ(LVLTIM.ITIMLST[0], k.first);
    EXPECT_EQ(LVLTIM.ITIMLST[k.ntim - 1], k.last);
    if (k.step > 0) {
      for (int t = 1; t < k.ntim; ++t)
        EXPECT_EQ(LVLTIM.ITIMLST[t] - LVLTIM.ITIMLST[t - 1], k.step) << t;
    }
    EXPECT_EQ(c[1], k.ntim);
    EXPECT_EQ(c[0], k.nlvl + 1);
    EXPECT_LE(c[2] * c[0], SECT_PLANE);
    // The number of hours must stay below the size of the point arrays, with one place to spare.
    EXPECT_LE(k.ntim, SECT_MAXPTS - 1);
    // An hour-by-hour comparison makes sense only when nothing was thinned; equal counts tell the
    // two situations apart.
    if (k.hour_kind == 2 && k.ntim == static_cast<int>(k.file_hours.size())) {
      for (int t = 0; t < k.ntim; ++t) EXPECT_EQ(LVLTIM.ITIMLST[t], k.file_hours[static_cast<std::size_t>(t)]) << t;
    }
    EXPECT_FALSE(DSPSTA.LALLTM);
  }
  EXPECT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("THINNED"), std::string::npos);
}

TEST_F(Sections, TimeSectionPointSavedAndSampledAtItsTruePosition) {
  mirrored_grid();
  int c[6];
  ASSERT_EQ(time({"TSCT", "40", "-100"}, c), 1);
  const auto recs = saved("TSCT.INF");
  ASSERT_GE(recs.size(), 2u);
  EXPECT_EQ(std::stof(recs[0][0]), 40.0f);
  EXPECT_EQ(std::stof(recs[0][1]), -100.0f);
  // Exact equality is meant: the point of a time section is not nudged, unlike the ends of a cross
  // section.
  EXPECT_EQ(SECTDEF.TLAT, 40.0f);
  EXPECT_TRUE(DSPSTA.LTSDEF);
  EXPECT_TRUE(DSPSTA.LTIME);
  EXPECT_EQ(c[1], 9);
  // The true grid position of the point, all columns alike.
  float x = 0, y = 0;
  mapnav::to_grid(40.0f, -100.0f, x, y);
  EXPECT_NEAR(SECTPTS.XSLAT[0], x, 1e-4);
  EXPECT_NEAR(SECTPTS.XSLON[0], y, 1e-4);
  // The ninth column is the last of the 9 preset hours. Time changes along the axis while the
  // place stays the same.
  EXPECT_EQ(SECTPTS.XSLAT[8], SECTPTS.XSLAT[0]);
  // The value sampled there is the interpolated value of the whole grid.
  std::vector<float> g(93 * 65);
  for (int j = 0; j < 65; ++j)
    for (int i = 0; i < 93; ++i) g[j * 93 + i] = std::sin(0.2f * i) * 10.0f + 0.05f * j * j;
  // The fill value is far outside the range of the test field, so a cell that XSCOUT did not write
  // cannot pass for a sampled value.
  std::vector<float> plane(1000, 9.9e31f);
  XSCOUT(g, 93, 65, SECTPTS.XSLAT, SECTPTS.XSLON, c[2], c[1], 1, c[1], 1, plane);
  float want = 0;
  BILIN(g.data(), 93, 65, x, y, want);
  // The c[1] columns are centred in a row of c[2], so half of the difference is the left margin.
  // The index below skips one full row, then the margin and one more place, to reach a sampled
  // value of level 1.
  const int ioff = (c[2] - c[1]) / 2;
  EXPECT_EQ(plane[static_cast<std::size_t>(c[2] + ioff + 1)], want);
}

TEST_F(Sections, IsentropicTimeSectionAtAStation) {
  ASSERT_EQ(time({"TIMI", "KDEN"}), 1);
  EXPECT_EQ(LVLTIM.NLVL, 17);
  EXPECT_EQ(LVLTIM.LVL[0].str(), "I270");
  EXPECT_EQ(LVLTIM.LVL[16].str(), "I430");
  EXPECT_EQ(TSLVLLBL[16].str(), "I430");
  EXPECT_NEAR(SECTDEF.TLAT, 39.77f, 1e-4);
  EXPECT_NEAR(SECTDEF.TLON, 104.87f, 1e-4);
  // A time section has one place, so its station goes into the first label.
  EXPECT_EQ(SECTLBL[0].str(), "KDEN");
  // "TIME" shows it again from TSCT.INF, its levels included.
  ASSERT_EQ(time({"TIME"}), 1);
  // The preset list has 11 levels, so 17 shows that the isentropic levels came back with the saved
  // section.
  EXPECT_EQ(LVLTIM.NLVL, 17);
  EXPECT_NEAR(SECTDEF.TLAT, 39.77f, 1e-4);
  // "TIMH" without a station takes the saved point with height levels.
  ASSERT_EQ(time({"TIMH"}), 1);
  EXPECT_EQ(LVLTIM.LVL[0].str(), "H020");
  EXPECT_NEAR(SECTDEF.TLON, 104.87f, 1e-4);
}

TEST_F(Sections, DamagedFilesAreRefused) {
  // Saved section files.
  ASSERT_EQ(cross({"XSCT", "40", "100", "35", "90"}), 1);
  // Both sections are defined first, so that the refusals below come from the damaged files and
  // not from a missing definition.
  ASSERT_EQ(time({"TSCT", "40", "100"}), 1);
  // The samples cover an empty file, text, too few numbers, a number beyond floating-point range
  // and quoted text in place of numbers.
  for (const char* bad : {"", "garbage\n", "40 100\n", "1e400 1 2 3\n", "'a' 'b' 'c' 'd'\n"}) {
    SCOPED_TRACE(bad);
    pd.write_text("XSCT.INF", bad);
    EXPECT_EQ(cross({"CROS"}), 2);
    // A time section needs two numbers, so the sample is cut to three characters to stay bad: "40
    // 100" would be a valid point, while "40 " lacks the longitude and "1e4" is one number alone.
    pd.write_text("TSCT.INF", std::string(bad).substr(0, 3));
    EXPECT_EQ(time({"TIME"}), 2);
  }
  // A huge second record is read as far as it goes.
  pd.write_text("XSCT.INF", " 40 100 35 90\n" + std::string(100000, '9') + "\n");
  EXPECT_EQ(cross({"CROS"}), 1);
  // Level files: garbage refused, a huge count gives the standard levels.
  pd.write_text("USER/BAD.LVL", "xx1000 900\n");
  LVLTIM.IULVL = 10;
  SECTHDR[3] = "USER\\BAD.LVL";
  EXPECT_EQ(cross({"XSCT", "40", "100", "35", "90"}), 2);
  pd.write_text("USER/BAD.LVL", "99\n");
  EXPECT_EQ(cross({"XSCT", "40", "100", "35", "90"}), 1);
  // A count of 99 cannot fit the 19 places, so the standard list is used and the command succeeds.
  // This differs from an unreadable count, which is refused.
  EXPECT_EQ(LVLTIM.NLVL, 19);
  pd.write_text("USER/BAD.LVL", " 1 500\n");
  EXPECT_EQ(cross({"XSCT", "40", "100", "35", "90"}), 2);  // one level is no section
  // Hour files: garbage, too few hours, a missing CURRTIM.DSP.
  LVLTIM.IULVL = 1;
  // The level selector has just been moved off the bad level file, so the refusals that follow
  // come from the hours. Selector 10 reads the user hour file named in SECTHDR[4].
  LVLTIM.IUTIM = 10;
  SECTHDR[4] = "USER\\BAD.HRS";
  pd.write_text("USER/BAD.HRS", "zz\n");
  EXPECT_EQ(time({"TSCT", "40", "100"}), 2);
  pd.write_text("USER/BAD.HRS", " 1  12\n");
  EXPECT_EQ(time({"TSCT", "40", "100"}), 2);
  // Two hours are enough by count, but they are the same hour, so there is no time axis between
  // them.
  pd.write_text("USER/BAD.HRS", " 2  12  12\n");
  EXPECT_EQ(time({"TSCT", "40", "100"}), 2);
  // Selector 2 takes the hours from CURRTIM.DSP. If that file is missing the status is 11, while a
  // file that exists but cannot be read as hours gives the ordinary refusal, 2.
  LVLTIM.IUTIM = 2;
  std::remove(pd.at("CURRTIM.DSP").c_str());
  EXPECT_EQ(time({"TSCT", "40", "100"}), 11);
  list_file("CURRTIM.DSP", {});
  pd.write_text("CURRTIM.DSP", "????");
  EXPECT_EQ(time({"TSCT", "40", "100"}), 2);
}

}  // namespace

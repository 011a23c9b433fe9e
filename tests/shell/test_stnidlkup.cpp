// Station lookup dialogs: typed identifiers and numbers through the four
// passes, two stations in either table order, repeated stations, Cancel and
// no answer to come.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/gridstack.h"
#include "common/hooks_exec.h"
#include "common/hooks_map.h"
#include "common/hooks_product.h"
#include "common/mapctr.h"
#include "display/doqcon_install.h"
#include "executor/flgset.h"
#include "executor/recognisers.h"
#include "plot/map_fixture.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"
#include "shell/stnidlkup.h"
#include "support/progdir.h"

using namespace zv;

namespace {

std::string stn(std::string_view id5, double lat, double lonw, std::string_view num = "") {
  char b[128];
  std::snprintf(b, sizeof b, "%-5.5s%6.2f%7.2f%5d  %-6.6s %-30.30s %-2.2s %-2.2s",
                std::string(id5).c_str(), lat, lonw, 0, std::string(num).c_str(), "", "", "US");
  return b;
}

class StationLookup : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  std::array<std::string, 8> text;
  int status = -1;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    kit::reset();
    kit::start(kit::BackendKind::Headless);
    kit::RootOptions r;
    r.title = "lookup";
    kit::open_root(r);
    LAUTOMODE = false;
    std::string t;
    for (const auto& l : {stn("KOUN ", 35.25, 97.47, "723570"), stn("KBIS ", 46.77, 100.76),
                          stn("     ", 1.0, 1.0), stn("KDEN ", 39.87, 104.67, "724690"),
                          stn("ABQ  ", 35.04, 106.62)})
      t += l + "\n";
    pd.write_text("DATA/STNID.DAT", t);
  }
  void TearDown() override {
    LAUTOMODE = false;
    kit::reset();
    runlog_close();
  }
  int beeps() {
    const auto& tr = kit::transcript();
    return static_cast<int>(std::count_if(tr.begin(), tr.end(), [](const std::string& s) {
      return s.find("BEEP") != std::string::npos;
    }));
  }
  std::string line(int k) const { return std::string(trim(text[k])); }
};

TEST_F(StationLookup, OneStationByIdentifierOrNumber) {
  struct Case {
    std::string typed;
    std::string lat, latc, lon, lonc;
  };
  const Case cases[] = {
      {"den", "39.9", "N", "104.7", "W"},     // upper-cased, found as KDEN in pass 3
      {"KDEN", "39.9", "N", "104.7", "W"},    // pass 1
      {"72469", "39.9", "N", "104.7", "W"},   // number 724690 in pass 4
      {"723570", "35.2", "N", "97.5", "W"},   // number as stored
      {"KABQ", "35.0", "N", "106.6", "W"},    // "ABQ" in pass 2
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kit::script::load("field 110 1041 " + c.typed + "\nbutton 110 1042\n"));
    STNIDLKUP(1, text, status);
    EXPECT_EQ(status, 0) << c.typed;
    EXPECT_EQ(line(0), c.lat) << c.typed;
    EXPECT_EQ(line(1), c.latc) << c.typed;
    EXPECT_EQ(line(2), c.lon) << c.typed;
    EXPECT_EQ(line(3), c.lonc) << c.typed;
    EXPECT_EQ(text[0].size(), 72u);
    EXPECT_EQ(line(4), "");
    EXPECT_FALSE(kit::dialog_loaded(110));
  }
  EXPECT_EQ(beeps(), 0);
}

TEST_F(StationLookup, TwoStationsInEitherTableOrder) {
  // The second station comes first in the table.
  ASSERT_TRUE(kit::script::load("field 111 1045 DEN\nfield 111 1044 oun\nbutton 111 1046\n"));
  STNIDLKUP(2, text, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(line(0), "39.9");
  EXPECT_EQ(line(2), "104.7");
  EXPECT_EQ(line(4), "35.2");
  EXPECT_EQ(line(6), "97.5");
  EXPECT_EQ(line(7), "W");
  EXPECT_FALSE(kit::dialog_loaded(111));
}

TEST_F(StationLookup, UnknownOrRepeatedStationsBeepAndAskAgain) {
  // Unknown, then the same station twice (typed alike or as two spellings),
  // then a blank entry (asked again without a beep), then two real ones.
  ASSERT_TRUE(kit::script::load(
      "field 111 1045 KXYZ\nfield 111 1044 KDEN\nbutton 111 1046\n"
      "field 111 1045 KDEN\nfield 111 1044 KDEN\nbutton 111 1046\n"
      "field 111 1045 KDEN\nfield 111 1044 DEN\nbutton 111 1046\n"
      "field 111 1045 KDEN\nbutton 111 1046\n"
      "field 111 1045 KBIS\nfield 111 1044 KOUN\nbutton 111 1046\n"));
  STNIDLKUP(2, text, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(beeps(), 3);
  EXPECT_EQ(line(0), "46.8");
  EXPECT_EQ(line(4), "35.2");
}

TEST_F(StationLookup, BlankIdentifierOrNumberColumnsNeverMatch) {
  // An entry of digits only never meets the blank number columns, and the
  // blank identifier line is never an answer.
  ASSERT_TRUE(kit::script::load("field 110 1041 99999\nbutton 110 1042\nbutton 110 1043\n"));
  STNIDLKUP(1, text, status);
  EXPECT_EQ(status, 999);
  EXPECT_EQ(beeps(), 1);
}

TEST_F(StationLookup, CancelAndNoAnswerToCome) {
  ASSERT_TRUE(kit::script::load("button 110 1043\n"));
  STNIDLKUP(1, text, status);
  EXPECT_EQ(status, 999);
  EXPECT_FALSE(kit::dialog_loaded(110));
  // An empty script: nothing will answer.
  kit::script::clear();
  STNIDLKUP(2, text, status);
  EXPECT_EQ(status, 999);
  // Automatic mode never waits, whatever the window would do.
  LAUTOMODE = true;
  STNIDLKUP(1, text, status);
  EXPECT_EQ(status, 999);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(line(k), "");
}

TEST_F(StationLookup, MissingTableShowsTheMessageAndAnswersBlank) {
  std::filesystem::remove(pd.at("DATA/STNID.DAT"));
  pd.write_text("DATA/MESSAGES.TXT", "00001Press [Enter] to continue\n00002Unable to open or read file:\n");
  ASSERT_TRUE(kit::script::load("field 110 1041 KDEN\nbutton 110 1042\n"));
  STNIDLKUP(1, text, status);
  EXPECT_EQ(status, 0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(line(k), "");
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("Unable to open or read file: DATA\\STNID.DAT STNIDLKUP 00"), std::string::npos)
      << log;
  EXPECT_FALSE(std::filesystem::exists(pd.at("DATA/STNID.DAT")));
}

}  // namespace

// ---- "ASTN": the map area around a station of the shipped table -----------

namespace {

TEST(StationArea, AstnCentresOnTheShippedStationWithTheDefaultDistance) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  std::filesystem::copy_file(zvtest::source_dir() + "/program/DATA/STNID.DAT",
                             pd.at("DATA/STNID.DAT"));
  kit::reset();
  zvtest::sample_grid_211();
  g_exec_hooks.reset();
  g_page_hooks.reset();
  g_map_hooks.reset();
  display_install_hooks();
  FLGST = FlgState{};
  FLGST.LFIRST = false;
  MAPCTR = {};
  GridStack st{std::size_t{64}};
  auto offer = [&](std::vector<std::string> words) {
    std::vector<Item> items(words.begin(), words.end());
    std::vector<char> delims(50, ' ');
    items.resize(50);
    int sk = 0;
    std::int16_t d = 0;
    return FLGSET(st, 2, 2, d, items, delims, 1, sk);
  };
  EXPECT_EQ(offer({"ASTN", "KDEN"}), Rc::EndGroup);
  EXPECT_NEAR(MAPCTR.FLAT, 39.87f, 1e-4);
  EXPECT_NEAR(MAPCTR.FLON, 104.67f, 1e-4);  // west positive, as the map takes it
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 30.0f);
  EXPECT_EQ(offer({"NS45"}), Rc::EndGroup);
  EXPECT_EQ(offer({"ASTN", "DEN"}), Rc::EndGroup);
  EXPECT_NEAR(MAPCTR.FLAT, 39.87f, 1e-4);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 45.0f);
  g_exec_hooks.reset();
  g_page_hooks.reset();
  g_map_hooks.reset();
  FLGST = FlgState{};
  runlog_close();
}

}  // namespace

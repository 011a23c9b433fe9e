/*
 * Checks how the level list in CURRLEV.DSP is read, ordered and reduced to pressure levels, and
 * how the grid selection survives a loop over levels. The list tests write the file into a ProgDir
 * first, since read_level_list is given no path, then compare codes and values. The guard test
 * needs no file: it works on the global GRIDHDR and ITHKND.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/text.h"
#include "diagnostics/levellist.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// Records are four characters each with no separator, so a shorter code is padded to keep the
// following ones aligned.
void write_list(zvtest::ProgDir& d, std::vector<std::string> recs) {
  std::string s;
  for (auto& r : recs) s += pad(r, 4);
  d.write_text("CURRLEV.DSP", s);
}

std::vector<std::string> strs(const std::vector<Name4>& v) {
  std::vector<std::string> out;
  for (const Name4& c : v) out.push_back(c.str());
  return out;
}

// Opens a run log in the test folder and gives back what was written.
struct LogFile {
  // The log stays open until destruction, so text() reads it while it is still open. Declared
  // after the ProgDir, it is closed before that object goes.
  explicit LogFile(const zvtest::ProgDir& d) : path(d.at("TEST.LOG")) { runlog_open(path); }
  ~LogFile() { runlog_close(); }
  std::string text() const {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::string path;
};

}  // namespace

TEST(LevelList, OrdersTheCodesAndKeepsThePressureLevels) {
  zvtest::ProgDir d;
  write_list(d, {" 500", " SFC", "1000", " 850", " 925", "  2M", "I300"});
  LevelList l;
  ASSERT_EQ(read_level_list(LevelOrder::Surface, l, false), 0);
  ASSERT_GE(l.codes.size(), 5u);
  EXPECT_EQ(l.codes[0].str(), " SFC");
  EXPECT_EQ(l.codes.size(), l.values.size());
  EXPECT_EQ(strs(pressure_codes(l)), (std::vector<std::string>{"1000", " 925", " 850", " 500"}));

  LevelList raw;
  ASSERT_EQ(read_level_list(LevelOrder::Raw, raw, false), 0);
  EXPECT_EQ(raw.codes.size(), 7u);
  EXPECT_EQ(raw.values[0], 500);
  EXPECT_EQ(raw.values[1], 0);
  // The limit 600 drops 500, and the file's order remains: 850 stays ahead of 925.
  EXPECT_EQ(strs(pressure_codes(raw, 600)), (std::vector<std::string>{"1000", " 850", " 925"}));

  // At most max records are read.
  LevelList cut;
  ASSERT_EQ(read_level_list(LevelOrder::Raw, cut, false, false, 2), 0);
  EXPECT_EQ(cut.codes.size(), 2u);
}

TEST(LevelList, MissingOrEmptyFileIsStatusOneWithItsMessage) {
  struct Case {
    bool create;
    const char* message;
  } cases[] = {{false, "****ERROR OPENING CURRLEV.DSP"}, {true, "****ERROR READING PARMETERS FROM CURRLEV.DSP"}};
  for (const Case& c : cases) {
    zvtest::ProgDir d;
    if (c.create) d.write_text("CURRLEV.DSP", "");
    LogFile log(d);
    LevelList l;
    // A leftover entry, to show that a failed read empties the list and does not keep old codes.
    l.codes.emplace_back(" 500");
    EXPECT_EQ(read_level_list(LevelOrder::NonBoundary, l, false), 1) << c.message;
    EXPECT_TRUE(l.codes.empty());
    EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
  }
}

// Only digits after leading blanks count as a number; a blank inside, as in "1 00", gives -1.
TEST(LevelList, CodeNumbers) {
  struct Case {
    const char* code;
    int want;
  } cases[] = {{"1000", 1000}, {" 850", 850}, {"  50", 50}, {" SFC", -1}, {"I300", -1},
               {"  2M", -1},   {"1 00", -1},  {"    ", -1}};
  for (const Case& c : cases) EXPECT_EQ(level_code_number(Name4(c.code)), c.want) << c.code;
}

TEST(LevelList, GuardGivesTheSelectionBack) {
  GRIDHDR.LEVEL = Name4(" 700");
  GRIDHDR.FHR = 12;
  GRIDHDR.LYROPT = 0;
  GRIDHDR.LAYER[0] = Name4(" 850");
  GRIDHDR.LAYER[1] = Name4(" 500");
  ITHKND = 3;
  auto loop = [](bool fail_early) {
    SelectionGuard keep;
    for (const char* lv : {"1000", " 925"}) {
      GRIDHDR.LEVEL = Name4(lv);
      GRIDHDR.FHR = 0;
      GRIDHDR.LYROPT = 1;
      GRIDHDR.LAYER[0] = Name4(lv);
      ITHKND = 0;
      if (fail_early) return 1;
    }
    return 0;
  };
  // The selection is set once, so the second pass also relies on the first having restored it.
  // Both the early and the normal return must do so.
  for (bool early : {false, true}) {
    loop(early);
    EXPECT_EQ(GRIDHDR.LEVEL.str(), " 700");
    EXPECT_EQ(GRIDHDR.FHR, 12);
    EXPECT_EQ(GRIDHDR.LYROPT, 0);
    EXPECT_EQ(GRIDHDR.LAYER[0].str(), " 850");
    EXPECT_EQ(GRIDHDR.LAYER[1].str(), " 500");
    EXPECT_EQ(ITHKND, 3);
  }
}

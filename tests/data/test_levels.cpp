/*
 * Steps through forecast hours and levels, orders level lists and converts hour and level codes.
 * The stepping tests write CURRTIM.DSP or CURRLEV.DSP into a temporary program directory; SETFHR
 * and SETLVL read them and leave the lists in LVLTIM, where the tests look at them. RDPLTM fills
 * the same block from an open text file. LLVLFL, DSPSTA and FILINF are globals that change the
 * results, so each test sets those it depends on.
 */
#include <gtest/gtest.h>

#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/filinf.h"
#include "common/lvltim.h"
#include "common/missing.h"
#include "data/levels.h"
#include "data/lists.h"
#include "support/progdir.h"

using namespace zv;

namespace {

void write_list(zvtest::ProgDir& d, const char* name, std::vector<std::string> recs) {
  // The records are 4 characters wide and follow each other without separators.
  std::string s;
  for (auto& r : recs) s += pad(r, 4);
  d.write_text(name, s);
}

std::vector<Name4> codes(std::initializer_list<const char*> l) {
  std::vector<Name4> v;
  for (const char* c : l) v.emplace_back(c);
  return v;
}

}  // namespace

TEST(Setfhr, StepTable) {
  zvtest::ProgDir d;
  write_list(d, "CURRTIM.DSP", {"   0", "   6", "  12", "  18", "  24", "  30", "  36", "  42", "  48"});
  // A step past either end stops at the end with status 2: three back from 6 gives 0. From the
  // unlisted 13, one back also gives 0 with status 2, not the 12 just before it.
  struct Case {
    char dir;
    int n, hour, want, status;
  } cases[] = {
      {'+', 1, 12, 18, 0}, {'+', 1, 48, 48, 2}, {'-', 3, 6, 0, 2},
      {'+', 1, 13, 18, 0},  // from an unlisted hour "+1" goes to the first later hour
      {'-', 1, 13, 0, 2},  {'-', 1, 12, 6, 0},  {'+', 2, 0, 12, 0},
  };
  for (const auto& c : cases) {
    std::int16_t h = static_cast<std::int16_t>(c.hour);
    int st = -5;
    SETFHR(c.dir, c.n, h, st);
    EXPECT_EQ(h, c.want) << c.dir << c.n << " from " << c.hour;
    EXPECT_EQ(st, c.status) << c.dir << c.n << " from " << c.hour;
  }
  EXPECT_EQ(LVLTIM.NTIM, 9);
}

TEST(Setfhr, EmptyListKeepsHour) {
  zvtest::ProgDir d;
  // The file exists but holds no readable hour, which leaves the list empty.
  write_list(d, "CURRTIM.DSP", {"????"});
  std::int16_t h = 12;
  int st = 0;
  SETFHR('+', 1, h, st);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(st, 2);
}

TEST(Setlvl, StepTable) {
  zvtest::ProgDir d;
  // Written out of order on purpose: SETLVL sorts from the ground up (SFC, 1000, 925, 850, 500),
  // so '+' from 850 gives 500 and '-' from 1000 gives SFC.
  write_list(d, "CURRLEV.DSP", {" 500", " SFC", "1000", " 850", " 925"});
  LLVLFL = false;
  struct Case {
    const char* from;
    char dir;
    int n;
    const char* want;
    int status;
  } cases[] = {
      {" 850", '+', 1, " 500", 0}, {"1000", '-', 1, " SFC", 0}, {" 500", '+', 2, " 500", 2},
      {"H005", '+', 3, "H010", 0}, {"I270", '-', 1, "I265", 0}, {"P050", '-', 1, "P045", 0},
  };
  for (const auto& c : cases) {
    Name4 l(c.from);
    int st = -5;
    SETLVL(c.dir, c.n, l, st);
    EXPECT_EQ(l.str(), c.want) << c.from;
    if (c.from[0] == ' ' || c.from[0] == '1') {
      EXPECT_EQ(st, c.status) << c.from;
    }
  }
  EXPECT_EQ(LVLTIM.LVL[0].str(), " SFC");
  EXPECT_EQ(LVLTIM.LVL[4].str(), " 500");
  // With this flag on, the steps are 25 hPa whatever the list holds: 850 goes to 825, which is not
  // in the file. 1050 is the lower end.
  LLVLFL = true;
  Name4 l(" 850");
  int st = 0;
  SETLVL('+', 1, l, st);
  EXPECT_EQ(l.str(), " 825");
  l = "1050";
  SETLVL('-', 1, l, st);
  EXPECT_EQ(l.str(), "1050");
  EXPECT_EQ(st, 2);
  LLVLFL = false;
}

TEST(OrderLevels, Tables) {
  std::vector<Name4> out;
  int n = 0, front = 0, second = 0;
  ORDERLEVEL(codes({" 500", "B060", " SFC", "1000", "B030", " 850"}), 6, out, n, front);
  ASSERT_EQ(n, 6);
  // Counts the entries placed ahead of the pressure levels: SFC, B030 and B060.
  EXPECT_EQ(front, 3);
  const char* want[] = {" SFC", "B030", "B060", "1000", " 850", " 500"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i].str(), want[i]);
  std::vector<int> vals;
  auto in = codes({"1000", " 975", " 950", " 925", " 900", " 850", "   5"});
  DSPSTA.ISCTKND = 1;
  ORDERLEVELNONBL(in, 7, out, vals, n, second);
  EXPECT_EQ(n, 6);
  // Kind 1 drops only the 5 hPa level; kind 2 leaves four, which fits 1000, 950, 900 and 850.
  DSPSTA.ISCTKND = 2;
  ORDERLEVELNONBL(in, 7, out, vals, n, second);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(out[1].str(), " 950");
  EXPECT_EQ(out[3].str(), " 850");
  DSPSTA.ISCTKND = 1;
  // 1050 is dropped, 0850 comes back with a blank for its leading zero, and the surface moves to
  // the front.
  ORDERLEVELSFC(codes({"1050", "0850", " SFC"}), 3, out, n, second);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].str(), " SFC");
  EXPECT_EQ(out[1].str(), " 850");
}

TEST(Flplvl, Table) {
  float v = 0;
  FLPLVL(Name4("1000"), v);
  EXPECT_EQ(v, 1000.0f);
  FLPLVL(Name4(" 850"), v);
  EXPECT_EQ(v, 850.0f);
  FLPLVL(Name4(" SFC"), v);
  EXPECT_EQ(v, 3073.0f);
  FLPLVL(Name4("H005"), v);
  // The variable held 3073 before, so a code that is no pressure is actively set to missing.
  EXPECT_EQ(v, RMISSD);
}

TEST(Intfhr, Table) {
  // Callers must test the status and not the hour: 12AB stores 12 and still reports 999, while X12
  // leaves the old 77. A bare number gives 1, an F prefix 0.
  struct Case {
    const char* item;
    int want, status;
  } cases[] = {{"F012", 12, 0}, {"24  ", 24, 1}, {"-12 ", -12, 1}, {"F-06", -6, 0},
               {"ANAL", -1, 0}, {"12AB", 12, 999}, {"X12 ", 77, 999}, {"    ", 77, 999}};
  for (const auto& c : cases) {
    std::int16_t h = 77;
    int st = 0;
    INTFHR(c.item, h, st);
    EXPECT_EQ(h, c.want) << c.item;
    EXPECT_EQ(st, c.status) << c.item;
  }
}

TEST(Gtplttim, CalendarCarry) {
  FILINF.IRUNYR = 2023;
  FILINF.IRUNMO = 1;
  FILINF.IRUNDY = 31;
  FILINF.IRUNHR = 18;
  int y, m, d, h;
  GTPLTTIM(12, y, m, d, h);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(h, 6);
  FILINF.IRUNMO = 12;
  GTPLTTIM(12, y, m, d, h);
  EXPECT_EQ(y, 2024);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
  FILINF.IRUNMO = 1;
  FILINF.IRUNDY = 1;
  FILINF.IRUNHR = 0;
  // 1440 hours are 60 days; January and February 2023 take 59, so the date is 2 March.
  GTPLTTIM(24 * 60, y, m, d, h);  // two months on
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 2);
}

TEST(Rdpltm, LevelAndHourLines) {
  zvtest::ProgDir d;
  // A count of 2 characters, then codes of 4: both the blank third code and 0000 become SFC.
  std::string l1 = " 5 500 850    0000SFC ";
  // Two characters of count and 19 hours of 4 fill 78 columns, so the increment stands in columns
  // 79 and 80.
  std::string l2 = pad(" 3   0   6  12", 78) + " 6";
  d.write_text("LIST.TXT", l1 + "\n" + l2 + "\n");
  TextFile f;
  ASSERT_EQ(f.open(d.at("LIST.TXT"), OpenStatus::Old), 0);
  EXPECT_EQ(RDPLTM(0, f), 0);
  EXPECT_EQ(LVLTIM.NLVL, 5);
  EXPECT_EQ(LVLTIM.LVL[0].str(), " 500");
  EXPECT_EQ(LVLTIM.LVL[2].str(), " SFC");
  EXPECT_EQ(LVLTIM.LVL[3].str(), " SFC");
  EXPECT_TRUE(LVLTIM.LVL[5].is_blank());
  EXPECT_EQ(LVLTIM.NTIM, 3);
  EXPECT_EQ(LVLTIM.ITIMLST[2], 12);
  EXPECT_EQ(LVLTIM.TINC, 6);
}

// An hour record holds at most 19 hours: a larger or negative count is
// refused as the level record's is, and the hours in force stay.
TEST(Rdpltm, HourCountsTheRecordCannotHoldAreRefused) {
  zvtest::ProgDir d;
  const struct {
    const char* line;
    int status;
  } cases[] = {{"19   0   3   6   9  12  15  18  21  24  27  30  33  36  39  42  45  48  51  54", 0},
               {"20   0   6", 1},
               {"99", 1},
               {"-1   0", 1},
               {"19   0", 1}};  // 18 hours counted and not written: read as hour 0
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    // Seeded on every pass, because the accepted first case replaces the list with 19 hours.
    LVLTIM.NTIM = 2;
    LVLTIM.ITIMLST[1] = 12;
    d.write_text("LIST.TXT", std::string(k.line) + "\n");
    TextFile f;
    ASSERT_EQ(f.open(d.at("LIST.TXT"), OpenStatus::Old), 0);
    // With 2 the hour record is read without a level record before it; 0 above read both.
    EXPECT_EQ(RDPLTM(2, f), k.status);
    if (k.status != 0) {
      EXPECT_EQ(LVLTIM.NTIM, 2);
      EXPECT_EQ(LVLTIM.ITIMLST[1], 12);
    } else {
      EXPECT_EQ(LVLTIM.NTIM, 19);
    }
  }
}

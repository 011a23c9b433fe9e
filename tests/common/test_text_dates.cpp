// The common text routines (comma lists, character splits, byte copies) and
// the date texts of the open file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/datetext.h"
#include "common/filinf.h"
#include "common/hooks_data.h"
#include "common/textutil.h"

using namespace zv;

// Three items of at most two characters are asked for, and blanks around an item are dropped. The
// flag tells the outcome: '1' goes with CCC cut to CC, '2' with too few items, '3' with too many,
// '0' with exactly three that fit.
TEST(TextUtil, Parse1) {
  std::vector<std::string> it;
  char f = ' ';
  PARSE1("A, BB ,CCC", 10, 3, 2, it, f);
  EXPECT_EQ(f, '1');
  EXPECT_EQ(it[0], "A ");
  EXPECT_EQ(it[1], "BB");
  EXPECT_EQ(it[2], "CC");
  PARSE1("A,B", 3, 3, 2, it, f);
  EXPECT_EQ(f, '2');
  PARSE1("A,B,C,D", 7, 3, 2, it, f);
  EXPECT_EQ(f, '3');
  PARSE1("A,B,C", 5, 3, 2, it, f);
  EXPECT_EQ(f, '0');
  std::string m = PARSERR('4', "X,Y", 3);
  EXPECT_EQ(m.size(), 80u);
  EXPECT_NE(m.find("Error in PARSE1:"), std::string::npos);
  EXPECT_LT(m.find("Item too long"), m.find("MSG=X,Y"));
}

TEST(TextUtil, SplitsAndSubstr) {
  char ch[10];
  std::int16_t val[10];
  CCHSUB10("RPT3", ch, val);
  EXPECT_EQ(val[0], 28);
  EXPECT_EQ(val[1], 26);
  EXPECT_EQ(val[2], 30);
  EXPECT_EQ(val[3], 3);
  for (int k = 4; k < 10; ++k) EXPECT_EQ(val[k], 9999);
  char c8[8];
  std::int16_t v8[8];
  // CCHSUB8 skips the leading blanks and counts letters from A = 10, so F is 15, while CCHSUB10
  // above counts from A = 11, so R is 28.
  CCHSUB8("  FIL12", c8, v8);
  EXPECT_EQ(v8[0], 15);
  EXPECT_EQ(v8[1], 18);
  EXPECT_EQ(v8[2], 21);
  EXPECT_EQ(v8[3], 1);
  EXPECT_EQ(v8[4], 2);
  std::string t = "  TEMP 850";
  // Positions count from 1. The start s goes in as the place to search from and comes back as the
  // start of the word found. The status is 0 when text remains after the word, 1 when the word
  // runs to the end, and 2 when no word is left.
  int s = 1, e = 0, st = 0;
  SUBSTR(t, s, e, st);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 6);
  EXPECT_EQ(st, 0);
  s = 7;
  SUBSTR(t, s, e, st);
  EXPECT_EQ(s, 8);
  EXPECT_EQ(e, 10);
  EXPECT_EQ(st, 1);
  s = 11;
  SUBSTR(t, s, e, st);
  EXPECT_EQ(st, 2);
  // The first character sits in the lowest byte, and the fourth byte stays zero, so the checks
  // below look at three characters.
  std::int32_t ced = 'C' | ('E' << 8) | ('D' << 16);
  EXPECT_EQ(STRNCMP(ced, "CED", 3), 0);
  EXPECT_EQ(STRNCMP(ced, "CEE", 3), -1);
  EXPECT_EQ(INT2CHAR4(ced).substr(0, 3), "CED");
  unsigned char b[8] = {'A', 'B', 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(INT2CHAR8(b), "AB      ");
}

TEST(TextUtil, CharacterValues) {
  struct Case {
    char c;
    int cch, ich;
  };
  // The two scales agree on digits but not on letters: cchsub_value goes from 9 to 11 for A,
  // ichsub_value from 9 to 10. Lower case, signs and blanks give 9999.
  const Case cases[] = {{'0', 0, 0}, {'9', 9, 9}, {'A', 11, 10}, {'C', 13, 12},
                        {'Z', 36, 35}, {'a', 9999, 9999}, {'+', 9999, 9999}, {' ', 9999, 9999}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(1, k.c));
    EXPECT_EQ(cchsub_value(k.c), k.cch);
    EXPECT_EQ(ichsub_value(k.c), k.ich);
  }
  char ch[4];
  std::int16_t val[4];
  std::int32_t word = 'F' | ('1' << 8) | (' ' << 16) | ('Z' << 24);
  ICHSUB(word, ch, val);
  EXPECT_EQ(val[0], 15);
  EXPECT_EQ(val[1], 1);
  EXPECT_EQ(val[2], 9999);
  EXPECT_EQ(val[3], 35);
  CCHSUB("B2", ch, val);
  EXPECT_EQ(val[0], 12);
  EXPECT_EQ(val[1], 2);
  EXPECT_EQ(ch[2], ' ');
  EXPECT_EQ(val[3], 9999);
}

TEST(DateText, DayNames) {
  struct Case {
    int y, m, d, day;
  };
  // Days run from 1 for Sunday to 7 for Saturday. 1 March 2100 checks a century year without a
  // leap day, 29 February 2000 one that has it.
  const Case cases[] = {
      {1901, 1, 1, 3},    {2000, 2, 29, 3},  {2026, 12, 10, 5}, {2026, 12, 11, 6},
      {2026, 12, 12, 7},  {2026, 12, 13, 1}, {2100, 3, 1, 2},   {1970, 1, 1, 5},
      {2400, 12, 31, 1},  {9999, 12, 31, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.y) + "-" + std::to_string(k.m) + "-" + std::to_string(k.d));
    int d = -1;
    DAYNAMID(k.y, k.m, k.d, d);
    EXPECT_EQ(d, k.day);
  }
  int n = 0;
  IDAYMON(2100, 2, n);
  EXPECT_EQ(n, 28);
  IDAYMON(2000, 2, n);
  EXPECT_EQ(n, 29);
  IDAYMON(2026, 13, n);
  EXPECT_EQ(n, 0);
}

TEST(DateText, YearBefore1901IsReportedWithAPause) {
  std::vector<std::string> lines;
  std::vector<int> waits;
  g_data_hooks.wtqdxln = [&](int, std::string_view t) { lines.emplace_back(t); };
  g_data_hooks.twait = [&](int n) { waits.push_back(n); };
  int d = -1;
  DAYNAMID(1900, 5, 1, d);
  // Reset before the assertions, because ASSERT_EQ can return early and the hooks refer to lines
  // and waits, which end with this test.
  g_data_hooks.reset();
  EXPECT_EQ(d, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " CANNOT FIND DAY NAME.  EARLIEST,CURRENT YEAR=  1901 1900");
  EXPECT_EQ(waits, std::vector<int>{-3});
}

struct DateCase {
  int yr, mo, dy, hr;  // run time of the open file
  int style, fhr;
  const char* text;
};

// FMTDAT works from the run time in the global FILINF, so the block is saved before each case and
// restored after it.
class DateTexts : public ::testing::TestWithParam<DateCase> {
 protected:
  void SetUp() override { saved_ = FILINF; }
  void TearDown() override { FILINF = saved_; }
  FilInfBlock saved_;
};

TEST_P(DateTexts, Text) {
  const DateCase& c = GetParam();
  FILINF.IRUNYR = c.yr;
  FILINF.IRUNMO = c.mo;
  FILINF.IRUNDY = c.dy;
  FILINF.IRUNHR = c.hr;
  std::string t(40, ' ');
  FMTDAT(c.style, c.fhr, t);
  EXPECT_EQ(t.size(), 40u);
  EXPECT_EQ(std::string(rtrim(t)), c.text);
}

// For hours from 0 up, style 0 gives hour, weekday and date, 2 leaves out the weekday, and 3 the
// hour as well. Negative hours keep the run time, and a guess of ten hours no longer fits its
// single digit. 540 hours are 22 days and 12 hours, which takes 12 UTC on 10 December to 00 UTC on
// 2 January.
INSTANTIATE_TEST_SUITE_P(
    RunOf12UtcThursday10December2026, DateTexts,
    ::testing::Values(DateCase{2026, 12, 10, 12, 0, 24, "12 UTC FRI 11 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 3, 24, "11 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 0, -1, "ANALYSIS 12 UTC 10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 0, -6, "6H GUESS 12 UTC 10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 0, -9, "9H GUESS 12 UTC 10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 0, -10, "*H GUESS 12 UTC 10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 0, 0, "12 UTC THU 10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 2, 0, "12 UTC 10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 2, -1, "12 UTC 10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 3, -6, "10 DEC 2026"},
                      DateCase{2026, 12, 10, 12, 0, 540, "00 UTC SAT  2 JAN 2027"}));

// Six hours after 18 UTC on 28 February is the 29th in 2024 but 1 March in 2100.
INSTANTIATE_TEST_SUITE_P(
    OtherRuns, DateTexts,
    ::testing::Values(DateCase{2027, 1, 5, 0, 3, 0, " 5 JAN 2027"},
                      DateCase{2024, 2, 28, 18, 0, 6, "00 UTC THU 29 FEB 2024"},
                      DateCase{2100, 2, 28, 18, 0, 6, "00 UTC MON  1 MAR 2100"},
                      DateCase{0, 0, 0, 0, 0, 12, ""},                         // no run date
                      DateCase{1900, 6, 1, 0, 0, 0, "DATE FORMAT ERROR"},      // no weekday
                      DateCase{1900, 6, 1, 0, 3, 0, " 1 JUN 1900"},            // none needed
                      DateCase{2026, 13, 1, 0, 3, 0, "DATE FORMAT ERROR"},
                      DateCase{2026, 2, 0, 0, 3, 0, "DATE FORMAT ERROR"}));

TEST(DateText, ValidTimeCarriesOverMonthsAndYears) {
  const FilInfBlock saved = FILINF;
  FILINF.IRUNYR = 2026;
  FILINF.IRUNMO = 12;
  FILINF.IRUNDY = 31;
  FILINF.IRUNHR = 18;
  int y = 0, m = 0, d = 0, h = 0;
  GTPLTTIM(6, y, m, d, h);
  EXPECT_EQ(y * 1000000 + m * 10000 + d * 100 + h, 2027010100);
  GTPLTTIM(-6, y, m, d, h);  // a negative hour gives the run time itself
  EXPECT_EQ(y * 1000000 + m * 10000 + d * 100 + h, 2026123118);
  GTPLTTIM(32767, y, m, d, h);  // the largest 16-bit hour: 1365 days and 7 hours later
  // 18 + 7 = 25 hours carries one more day, 1366 in all: 1096 reach 31 December 2029, counting the
  // leap day of 2028, and 270 more reach 27 September.
  EXPECT_EQ(y * 1000000 + m * 10000 + d * 100 + h, 2030092701);
  FILINF = saved;
}

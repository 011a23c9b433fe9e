/*
 * Checks the calendar and grid time routines, which move a time between text such as
 * "050101/1200F006", five-integer dates, three-integer grid times and the two words stored in a
 * grid file. Fixed tables pin the status codes and odd inputs, after which date arithmetic is
 * compared with std::chrono for each day of a century and the stored form is sent through a round
 * trip with random times. The random generators have fixed seeds, so a failure repeats on the same
 * build. The last test searches real grid files for the stored words and is skipped when the
 * external data directory is absent.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <random>
#include <string>

#include "common/st_util.h"
#include "gempak/tiutil.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;
namespace chr = std::chrono;

TEST(TiDates, CenturyAndDaysOfMonth) {
  struct Y {
    // Two-digit years up to 20 belong to 2000 and those from 21 on to 1900, so 20 gives 2020 but
    // 21 gives 1921. Refused years come back unchanged with status -7, so the output by itself
    // does not show the error.
    int in, out, iret;
  } yy[] = {{20, 2020, 0}, {21, 1921, 0}, {99, 1999, 0}, {0, 2000, 0},
            {100, 100, -7}, {999, 999, -7}, {-1, -1, -7}, {2005, 2005, 0}};
  for (const auto& c : yy) {
    int y = 0, ier = 0;
    TI_YY24(c.in, y, ier);
    EXPECT_EQ(y, c.out) << c.in;
    EXPECT_EQ(ier, c.iret) << c.in;
  }
  // 2000 is a leap year because 400 divides it, 1900 is not. A month outside 1 to 12 gives 0 days
  // and status -8.
  struct D {
    int year, month, days, iret;
  } dm[] = {{2000, 2, 29, 0}, {1900, 2, 28, 0}, {2024, 2, 29, 0}, {2023, 2, 28, 0},
            {2023, 4, 30, 0}, {2023, 12, 31, 0}, {2023, 0, 0, -8}, {2023, 13, 0, -8}};
  for (const auto& c : dm) {
    int d = -1, ier = 0;
    TI_DAYM(c.year, c.month, d, ier);
    EXPECT_EQ(d, c.days) << c.year << "/" << c.month;
    EXPECT_EQ(ier, c.iret);
  }
}

TEST(TiDates, TextToIntegersTable) {
  struct Case {
    // The date needs six or eight digits before the slash and the time four after it; otherwise
    // the status is -1. Each field has its own code: -7 year, -8 month, -9 day, -10 hour, -11
    // minute. Hour 24 and minute 60 are accepted and returned as they are, without carrying into
    // the next day or hour.
    const char* text;
    DateTime5 out;
    int iret;
  } cases[] = {{"050101/2400", {2005, 1, 1, 24, 0}, 0},
               {"050132/1200", {0, 0, 0, 0, 0}, -9},
               {"051301/1200", {0, 0, 0, 0, 0}, -8},
               {"050101/1261", {0, 0, 0, 0, 0}, -11},
               {"051332/1261", {0, 0, 0, 0, 0}, -11},  // the later field wins
               {"050101/2500", {0, 0, 0, 0, 0}, -10},
               {"19990228/0630", {1999, 2, 28, 6, 30}, 0},
               {"20240229/0000", {2024, 2, 29, 0, 0}, 0},
               {"990101/0060", {1999, 1, 1, 0, 60}, 0},
               {"0501/1200", {0, 0, 0, 0, 0}, -1},
               {"0501011/200", {0, 0, 0, 0, 0}, -1},
               {"05a101/1200", {0, 0, 0, 0, 0}, -1},
               {"01000101/0000", {0, 0, 0, 0, 0}, -7}};
  for (const auto& c : cases) {
    // The nines show that a failed conversion clears all five integers rather than leaving the old
    // ones.
    DateTime5 d{9, 9, 9, 9, 9};
    int ier = 0;
    TI_CTOI(c.text, d, ier);
    EXPECT_EQ(ier, c.iret) << c.text;
    EXPECT_EQ(d, c.out) << c.text;
  }
}

TEST(TiDates, IntegersToTextKeepLeadingZeros) {
  struct Case {
    // The year is written with two digits, and a date that fails its check gives a blank text, not
    // a partial one.
    DateTime5 in;
    const char* text;
    int iret;
  } cases[] = {{{2000, 3, 1, 0, 5}, "000301/0005", 0},
               {{1999, 12, 31, 23, 59}, "991231/2359", 0},
               {{2005, 2, 29, 0, 0}, "", -9},
               {{2005, 1, 1, 0, 61}, "", -11}};
  for (const auto& c : cases) {
    std::string t;
    int ier = 0;
    TI_ITOC(c.in, t, ier);
    EXPECT_EQ(ier, c.iret);
    EXPECT_EQ(t, st_detail::field(c.text, 11));
  }
  std::string t;
  int ier = 0, d = 0, h = 0;
  // As integers the date and time lose their leading zeros: 50101 stands for 050101 and 600 for
  // 06:00.
  TI_CDTM(50101, 600, t, ier);
  EXPECT_EQ(t, "050101/0600");
  TI_IDTM("20050101/0630", d, h, ier);
  EXPECT_EQ(d, 50101);
  EXPECT_EQ(h, 630);
  TI_IDTM("bad", d, h, ier);
  EXPECT_EQ(ier, -1);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(h, 0);
  // The century is added by the same split as for two-digit years: 05 becomes 2005 and 99 becomes
  // 1999.
  EXPECT_EQ(TG_YYMD(50101), 20050101);
  EXPECT_EQ(TG_YYMD(990101), 19990101);
}

TEST(TiDates, SubtractDays) {
  DateTime5 o{};
  int ier = 0;
  // 2005 is no leap year, so the day before 1 March is the 28th; hour and minute are carried over
  // untouched.
  TI_SUBD({2005, 3, 1, 12, 0}, o, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(o, (DateTime5{2005, 2, 28, 12, 0}));
  TI_SUBD({5, 1, 1, 0, 0}, o, ier);
  EXPECT_EQ(o, (DateTime5{4, 12, 31, 0, 0}));  // two-digit year kept
  // A negative number of minutes is refused with -16 instead of moving the time forward, and an
  // impossible start date such as 30 February gives -9.
  TI_SUBM({2005, 1, 1, 0, 0}, -1, o, ier);
  EXPECT_EQ(ier, -16);
  TI_SUBM({2005, 2, 30, 0, 0}, 10, o, ier);
  EXPECT_EQ(ier, -9);
}

namespace {
// The array order is year, month, day, hour, minute. The date has to be a valid one, as chrono
// does not check it here.
chr::sys_seconds as_time(const DateTime5& d) {
  return chr::sys_days{chr::year{d[0]} / d[1] / d[2]} + chr::hours{d[3]} + chr::minutes{d[4]};
}
// floor, not a truncating cast, finds the day: before 1970 the count is negative, and truncation
// would pick the following day and leave a negative time of day.
DateTime5 from_time(chr::sys_seconds t) {
  const auto day = chr::floor<chr::days>(t);
  const chr::year_month_day ymd{day};
  const auto hm = chr::duration_cast<chr::minutes>(t - day).count();
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hm / 60),
          static_cast<int>(hm % 60)};
}
}  // namespace

TEST(TiDates, AgreeWithChronoFrom1950To2049) {
  std::mt19937 rng(1234);
  // Up to 20000 minutes is 13 days, 21 hours and 20 minutes, enough to cross month and year ends.
  std::uniform_int_distribution<int> minutes(0, 20000), hour(0, 23), minute(0, 59), fhr(0, 240);
  for (auto d = chr::sys_days{chr::year{1950} / 1 / 1}; d < chr::sys_days{chr::year{2050} / 1 / 1};
       d += chr::days{1}) {
    const chr::year_month_day ymd{d};
    const int y = static_cast<int>(ymd.year()), m = static_cast<int>(static_cast<unsigned>(ymd.month())),
              dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
    int days = 0, ier = 0;
    TI_DAYM(y, m, days, ier);
    ASSERT_EQ(days, static_cast<int>(static_cast<unsigned>(
                        chr::year_month_day_last{ymd.year() / ymd.month() / chr::last}.day())));
    const DateTime5 in{y, m, dd, hour(rng), minute(rng)};
    DateTime5 out{};
    TI_SUBD(in, out, ier);
    ASSERT_EQ(ier, 0);
    ASSERT_EQ(out, from_time(as_time(in) - chr::days{1})) << y << "-" << m << "-" << dd;
    const int n = minutes(rng);
    TI_SUBM(in, n, out, ier);
    ASSERT_EQ(out, from_time(as_time(in) - chr::minutes{n})) << y << "-" << m << "-" << dd << " " << n;
    // valid time to run time: two-digit years compare modulo the century
    const int h = fhr(rng), mi = minute(rng) % 2 == 0 ? 0 : minute(rng);
    // The third integer is the type digit times 100000, plus hours times 100, plus minutes: a 6
    // hour forecast of type F is 100600.
    const GridTime3 v{(y % 100) * 10000 + m * 100 + dd, in[3] * 100 + in[4], 100000 + h * 100 + mi};
    GridTime3 r{};
    TG_VTOF(v, r, ier);
    const DateTime5 want = from_time(as_time(in) - chr::hours{h} - chr::minutes{mi});
    // Only the last two digits of the year are compared, since the input carried no century. Early
    // January 1950 can step back into 1949, which is expected as 49.
    ASSERT_EQ(r[0], (want[0] % 100) * 10000 + want[1] * 100 + want[2]) << y << "-" << m << "-" << dd;
    ASSERT_EQ(r[1], want[3] * 100 + want[4]);
    ASSERT_EQ(r[2], 100000 + h * 100 + mi);
  }
}

TEST(TgGridTimes, TextToIntegers) {
  struct Case {
    const char* text;
    // V gives a valid time, so the forecast is subtracted and the result stored as type F: 03:00
    // on 1 January less 6 hours is 21:00 on 31 December. Up to three digits are hours; with more,
    // the last two are minutes, so "F0063" means 0 hours and 63 minutes.
    GridTime3 out;
    int iret;
  } cases[] = {{"050101/1200F006", {50101, 1200, 100600}, 0},
               {"050101/1200f006", {50101, 1200, 100600}, 0},
               {"050101/0300V006", {41231, 2100, 100600}, 0},
               {"050101/1200", {50101, 1200, 0}, 0},
               {"050101/1200X006", {0, 0, 0}, -2},
               {"050101/1200F00630", {50101, 1200, 100630}, 0},
               {"050101/1200F0063", {50101, 1200, 100063}, 0},
               {"050101/1200F006300", {0, 0, 0}, -2},
               {"050101/1200F0a6", {0, 0, 0}, -3},
               {"050101/1200G012", {50101, 1200, 201200}, 0},
               {"0501011/200F006", {0, 0, 0}, -1},
               {"", {0, 0, 0}, 0}};
  for (int pass = 0; pass < 2; ++pass)  // the second pass answers from the memory
    for (const auto& c : cases) {
      // The odd starting values make sure that results and status are written on both passes, for
      // refused texts too.
      GridTime3 g{7, 7, 7};
      int ier = 9;
      TG_CTOI(c.text, g, ier);
      EXPECT_EQ(ier, c.iret) << c.text;
      EXPECT_EQ(g, c.out) << c.text;
    }
}

TEST(TgGridTimes, IntegersToText) {
  struct Case {
    // Minutes are appended only when they are not zero, and a third integer of 0 leaves the type
    // out. With an unknown type or a negative forecast the date part is still written beside the
    // error status; with a bad date the text is blank.
    GridTime3 in;
    const char* text;
    int iret;
  } cases[] = {{{0, 0, 0}, "", 0},
               {{50101, 1200, 100600}, "050101/1200F006", 0},
               {{50101, 1200, 100630}, "050101/1200F00630", 0},
               {{50101, 1200, 0}, "050101/1200", 0},
               {{50101, 1200, 312000}, "050101/1200I120", 0},
               {{50101, 1200, 400600}, "050101/1200", -2},
               {{50101, 1200, -5}, "050101/1200", -3},
               {{51301, 1200, 100600}, "", -1}};
  for (const auto& c : cases) {
    std::string t(20, '#');
    int ier = 9;
    TG_ITOC(c.in, t, ier);
    EXPECT_EQ(ier, c.iret);
    EXPECT_EQ(t, st_detail::field(c.text, 20)) << c.text;
  }
}

TEST(TgGridTimes, StandardizeAndComplete) {
  // This default supplies what the input leaves out. A number without a slash is an hour, so "6"
  // becomes 06:00 on the default day; "07/18" gives day and hour, and "0108/" month and day with
  // the default time.
  const char* def = "060106/1200";
  struct S {
    const char* in;
    const char* out;
    int iret;
  } stan[] = {{"12", "060106/1200", 0},   {"6", "060106/0600", 0},     {"07/18", "060107/1800", 0},
              {"0108/", "060108/1200", 0}, {"LAST", "060106/1200", 0}, {"1x", "", -1},
              {"", "", -1},                {"1234567/", "", -1},       {"20060109/0630", "060109/0630", 0}};
  for (const auto& c : stan) {
    std::string o(11, ' ');
    int ier = 9;
    TI_STAN(c.in, def, o, ier);
    EXPECT_EQ(ier, c.iret) << c.in;
    EXPECT_EQ(o, st_detail::field(c.out, 11)) << c.in;
  }
  // Missing parts come from the last time: "F24" takes its date and "07/00F" its 48 forecast
  // hours. "V12" is valid at 12:00 on the 6th and therefore starts 12 hours earlier, at 00:00.
  const char* first = "060101/0000F000";
  const char* last = "060106/1200F048";
  struct F {
    const char* in;
    const char* out;
    int iret;
  } full[] = {{"F24", "060106/1200F024", 0},     {"07/00F12", "060107/0000F012", 0},
              {"12", "060106/1200", 0},          {"V12", "060106/0000F012", 0},
              {"LAST", last, 0},                 {"first", first, 0},
              {"FIRSTF06", "060101/0000F006", 0}, {"LASTF06", "060106/1200F006", 0},
              {"07/00F", "060107/0000F048", 0},  {"", "", -1},
              {"07/00X12", "", -1}};
  for (const auto& c : full) {
    std::string o(20, '#');
    int ier = 9;
    TG_FULL(c.in, first, last, o, ier);
    EXPECT_EQ(ier, c.iret) << c.in;
    EXPECT_EQ(o, st_detail::field(c.out, 20)) << c.in;
  }
}

TEST(TgGridTimes, StoredWordsRoundTrip) {
  std::array<int, 2> w{};
  int ier = 0;
  TG_ITOF({50102, 1230, 100600}, w, ier);
  EXPECT_EQ(w[0], 102051230);  // MMDDYYHHMM, leading zero dropped
  EXPECT_EQ(w[1], 100600);
  // Without a forecast the two words are simply date and time. The forms do not overlap: the
  // smallest combined word, 101000000, is far above the largest date, 991231, and the largest,
  // 1231992359, still fits 32 bits.
  TG_ITOF({50102, 1230, 0}, w, ier);
  EXPECT_EQ(w, (std::array<int, 2>{50102, 1230}));
  GridTime3 g{1, 1, 1};
  // When both words are missing, the status is -9999 and the output is not touched. If just the
  // date is missing, the words pass through with a forecast of 0.
  TG_FTOI({-9999, -9999}, g, ier);
  EXPECT_EQ(ier, -9999);
  EXPECT_EQ(g, (GridTime3{1, 1, 1}));
  TG_FTOI({-9999, 600}, g, ier);
  EXPECT_EQ(g, (GridTime3{-9999, 600, 0}));
  std::mt19937 rng(77);
  // Days stop at 28 so that every month drawn gives a valid date.
  std::uniform_int_distribution<int> yy(0, 99), mo(1, 12), dd(1, 28), hh(0, 23), mi(0, 59),
      type(0, 3), fh(0, 999), coin(0, 2);
  for (int k = 0; k < 5000; ++k) {
    // About a third of the draws have no forecast, so both stored forms go through the round trip.
    const int f = coin(rng) == 0 ? 0 : type(rng) * 100000 + fh(rng) * 100 + (coin(rng) == 0 ? mi(rng) : 0);
    const GridTime3 in{yy(rng) * 10000 + mo(rng) * 100 + dd(rng), hh(rng) * 100 + mi(rng), f};
    TG_ITOF(in, w, ier);
    ASSERT_EQ(ier, 0);
    GridTime3 out{};
    TG_FTOI(w, out, ier);
    ASSERT_EQ(ier, 0);
    ASSERT_EQ(out, in) << in[0] << " " << in[1] << " " << in[2];
  }
}

// Grid files written by another program store each grid's time as two words
// in its column headers: the stored form of the grid time must be found there.
TEST(TgGridTimes, StoredFormMatchesRealGridFiles) {
  const std::string root = zvtest::extdata_dir();
  if (!std::filesystem::exists(root + "/gempak")) ZV_SKIP_MISSING() << "no external data";
  struct Case {
    const char* file;
    const char* gdattm;
  } cases[] = {{"eta_740403_1200_f006.grd", "740403/1200F006"},
               {"multi_time.grd", "910819/0000F000"},
               {"multi_time.grd", "910819/0000F024"}};
  for (const auto& c : cases) {
    std::ifstream in(root + "/gempak/" + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
    GridTime3 g{};
    int ier = 0;
    TG_CTOI(c.gdattm, g, ier);
    ASSERT_EQ(ier, 0);
    std::array<int, 2> w{};
    TG_ITOF(g, w, ier);
    int found = 0;
    // The words are searched at multiples of four bytes. Adding 8 to i, rather than subtracting it
    // from the unsigned size, keeps the test right for files shorter than eight bytes.
    for (std::size_t i = 0; i + 8 <= d.size(); i += 4) {
      // Builds the word from its lowest byte up, independent of the byte order of the machine. The
      // bytes are widened to unsigned first, as shifting a high byte by 24 would not fit an int.
      auto word = [&](std::size_t p) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(d[p]) | (static_cast<std::uint32_t>(d[p + 1]) << 8) |
                                         (static_cast<std::uint32_t>(d[p + 2]) << 16) |
                                         (static_cast<std::uint32_t>(d[p + 3]) << 24));
      };
      // Both words must match side by side. For 740403/1200F006 they are 403741200 and 100600.
      if (word(i) == w[0] && word(i + 4) == w[1]) {
        ++found;
        GridTime3 back{};
        TG_FTOI({word(i), word(i + 4)}, back, ier);
        std::string t;
        TG_ITOC(back, t, ier);
        EXPECT_EQ(t, st_detail::field(c.gdattm, 20));
      }
    }
    EXPECT_GT(found, 0) << c.file << " " << c.gdattm;
  }
}

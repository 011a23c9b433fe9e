/*
 * Checks how names and text for vertical levels become numbers: coordinate names to codes and
 * back, single levels, ranges, the mandatory list and sorting. The tests are mostly tables of
 * inputs with the expected value and status. In the first three, outputs start with values that no
 * case expects, so a routine that leaves one unwritten fails. Level 0 stands for the surface and
 * -1 for the top throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/st_util.h"
#include "gempak/lvutil.h"

using namespace zv;

TEST(LvLevels, CoordinateNamesToCodes) {
  // A name without a small code of its own is represented by its four characters packed into an
  // integer, which is the code expected below.
  const int frzh = st_detail::pack4("FRZH");
  // FRZH is accepted with status 0 but has no full name, so full must come back blank. Lower case
  // is refused, and so is TOP, which is a level and not a coordinate.
  struct Case {
    const char* name;
    int code;
    const char* full;
    int iret;
  } cases[] = {{"PRES", 1, "PRES", 0}, {"P", 1, "PRES", 0},  {"PV", 7, "PVBL", 0},
               {"H", 3, "HGHT", 0},    {"TOP", -1, "", -3},  {"FRZH", frzh, "", 0},
               {"P-1", -1, "", -3},    {"", -1, "", -3},     {"    ", -1, "", -3},
               {"PVAB", 8, "PVAB", 0}, {"NONE", 0, "NONE", 0}, {"pres", -1, "", -3}};
  for (const auto& c : cases) {
    std::string full(4, '#');
    int code = 99, ier = 9;
    LV_CORD(c.name, full, code, ier);
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(ier, c.iret) << c.name;
    EXPECT_EQ(full, st_detail::field(c.full, 4)) << c.name;
  }
  // A packed code is turned back only if its characters make an acceptable name: FRZH does, ab12
  // gives -3.
  struct Back {
    int code;
    const char* name;
    int iret;
  } back[] = {{2, "THTA", 0}, {9, "", -3}, {frzh, "FRZH", 0}, {-1, "", -3}, {100, "", -3},
              {st_detail::pack4("ab12"), "", -3}};
  for (const auto& c : back) {
    std::string n(4, '#');
    int ier = 9;
    LV_CCRD(c.code, n, ier);
    EXPECT_EQ(ier, c.iret) << c.code;
    EXPECT_EQ(n, st_detail::field(c.name, 4)) << c.code;
  }
}

TEST(LvLevels, DecodeOneLevel) {
  struct Case {
    const char* text;
    float value;
    int iret;
  } cases[] = {{"sfc", 0.0f, 0}, {"TOP", -1.0f, 0}, {"850", 850.0f, 0}, {"2.5", 2.5f, 0}, {"x", -9999.0f, -1}};
  for (const auto& c : cases) {
    float v = 1;
    int ier = 9;
    LV_DECD(c.text, v, ier);
    EXPECT_EQ(ier, c.iret) << c.text;
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
  }
}

TEST(LvLevels, RangesOfLevels) {
  // The levels expected from 1000 to 100 by -50, lowest value first: 900 / 50 + 1 = 19 of them.
  std::vector<float> want;
  for (int p = 100; p <= 1000; p += 50) want.push_back(static_cast<float>(p));
  ASSERT_EQ(want.size(), 19u);
  // The range comes out in ascending order even when it is given from 1000 down. With room for 5,
  // the levels 100 to 300 are kept and the status is 1. Equal ends give one level.
  struct Case {
    const char *first, *last, *inc;
    int max;
    int n, iret;
  } cases[] = {{"1000", "100", "-50", 30, 19, 0}, {"1000", "100", "-50", 5, 5, 1},
               {"0", "500", "50", 30, 0, -5},     {"500", "300", "0", 30, 0, -1},
               {"-1", "300", "10", 30, 0, -1},    {"x", "300", "10", 30, 0, -1},
               {"300", "300", "10", 30, 1, 0}};
  for (const auto& c : cases) {
    std::vector<float> r(30, -7.0f);
    int n = -1, ier = 9;
    LV_GRNG(c.first, c.last, c.inc, c.max, r, n, ier);
    EXPECT_EQ(n, c.n) << c.first << " " << c.last << " " << c.inc << " " << c.max;
    EXPECT_EQ(ier, c.iret) << c.first << " " << c.last << " " << c.inc;
    // Made a string so that the text is compared, not the pointers.
    if (c.first == std::string("1000")) {
      for (int k = 0; k < n; ++k) EXPECT_EQ(r[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)]);
    }
  }
}

TEST(LvLevels, MandatoryAndSort) {
  std::vector<float> r(12, -7.0f);
  int n = 0, ier = 0;
  // Status 1 means the list was cut to the room given; with room for 20 the whole list of 12 is
  // returned.
  LV_MANL(5, n, r, ier);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(std::vector<float>(r.begin(), r.begin() + 5), (std::vector<float>{0, 1000, 925, 850, 700}));
  LV_MANL(20, n, r, ier);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(r.back(), 100.0f);
  LV_MANL(0, n, r, ier);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ier, 1);

  // The order depends on the coordinate: pressure (1) runs downwards and height (3) upwards. The
  // surface comes first and the top last in either case, and repeats are dropped, so the first
  // list shrinks from six levels to five.
  struct Case {
    int vcord;
    std::vector<float> in, out;
  } cases[] = {{1, {500, 0, 850, -1, 850, 1000}, {0, 1000, 850, 500, -1}},
               {3, {3000, 0, 1000}, {0, 1000, 3000}},
               {4, {0.5f, 0.9f, -1, 0.5f, 0}, {0, 0.9f, 0.5f, -1}},
               {2, {}, {}}};
  // Taken by value because LV_SORT works in place. It also lowers cnt, so only the first cnt
  // elements are compared.
  for (auto c : cases) {
    int cnt = static_cast<int>(c.in.size());
    LV_SORT(c.vcord, cnt, c.in, ier);
    EXPECT_EQ(ier, 0);
    ASSERT_EQ(cnt, static_cast<int>(c.out.size()));
    EXPECT_EQ(std::vector<float>(c.in.begin(), c.in.begin() + cnt), c.out);
  }
}

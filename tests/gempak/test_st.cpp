#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/st_util.h"

using namespace zv;

TEST(StString, LstrIgnoresBlanksTabsNuls) {
  struct Case {
    std::string text;
    int len;
  } cases[] = {{"ABC   ", 3}, {"      ", 0}, {"", 0}, {std::string("AB\t\0 ", 5), 2}, {" A B", 4}};
  for (const auto& c : cases) {
    int n = -1, ier = -1;
    ST_LSTR(c.text, n, ier);
    EXPECT_EQ(n, c.len) << c.text;
    EXPECT_EQ(ier, 0);
  }
}

TEST(StString, NumbTable) {
  struct Case {
    const char* text;
    int value, iret;
  } cases[] = {{"12", 12, 0},     {" 1 2 ", 12, 0}, {"-45", -45, 0}, {"+7", 7, 0},
               {"5.", 5, 0},      {"", -9999, -2},  {"-", -9999, -2}, {".", -9999, -2},
               {"1x", -9999, -2}, {"1.5", -9999, -2}};
  for (const auto& c : cases) {
    int v = 0, ier = 0;
    ST_NUMB(c.text, v, ier);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(ier, c.iret) << c.text;
  }
}

TEST(StString, CrndTable) {
  struct Case {
    const char* text;
    float value;
    int ndec, iret;
  } cases[] = {{"12", 12.0f, 0, 0},        {"-0.25", -0.25f, 2, 0},  {"1.5E3", 1500.0f, 1, 0},
               {"1.5E+3", 1500.0f, 1, 0},  {"1.5+3", 1500.0f, 1, 0}, {"1.5E-3", 0.0015f, 1, 0},
               {"1.5-3", 0.0015f, 1, 0},   {"2.E", 2.0f, 0, 0},      {"1.2.3", -9999.0f, 1, -2},
               {"1x", -9999.0f, 0, -2},    {"", -9999.0f, 0, -2},    {"-", -9999.0f, 0, -2},
               {"1E25", -9999.0f, 0, 0},   {" 8 50 ", 850.0f, 0, 0}};
  for (const auto& c : cases) {
    float v = 0;
    int nd = -1, ier = 0;
    ST_CRND(c.text, v, nd, ier);
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_EQ(nd, c.ndec) << c.text;
    EXPECT_EQ(ier, c.iret) << c.text;
  }
}

TEST(StString, IlstSplitsWithDefaultsAndStatus) {
  std::vector<int> a(5, 77);
  int n = 0, ier = 0;
  ST_ILST("  10   20 x  40 ", ' ', 0, 5, a, n, ier);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(ier, -3);
  EXPECT_EQ(a, (std::vector<int>{10, 20, 0, 40, 0}));

  ST_ILST("1,,3,4", ',', -1, 3, a, n, ier);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ier, 1);  // a fourth item did not fit
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], -1);
  EXPECT_EQ(a[2], 3);

  ST_ILST("     ", ' ', 9, 3, a, n, ier);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(a[0], 9);
}

TEST(StString, ClstCutsAndPadsItems) {
  std::vector<std::string> w(3, std::string(8, ' '));
  int n = 0, ier = 0;
  ST_CLST("TYPE 1000  A_VERY_LONG_WORD extra", ' ', "DEF", 3, w, n, ier);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(w[0], "TYPE    ");
  EXPECT_EQ(w[1], "1000    ");
  EXPECT_EQ(w[2], "A_VERY_L");
  ST_CLST("X", ' ', "DEF", 3, w, n, ier);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(w[1], "DEF     ");
}

TEST(StString, InlnLeftJustifies) {
  struct Case {
    int v;
    const char* text;
    int len;
  } cases[] = {{0, "0", 1}, {850, "850", 3}, {-42, "-42", 3}, {2147483647, "2147483647", 10},
               {-2147483647 - 1, "**********", 10}};
  for (const auto& c : cases) {
    std::string t(12, ' ');
    int n = 0, ier = -1;
    ST_INLN(c.v, t, n, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(n, c.len);
    EXPECT_EQ(t.substr(0, static_cast<std::size_t>(n)), c.text);
    EXPECT_EQ(t.size(), 12u);
  }
}

TEST(StString, RxblAndRmbl) {
  std::string o(20, '#');
  int n = 0, ier = 0;
  ST_RXBL("   A   B\t\tC ", o, n, ier);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(o.substr(0, 5), "A B C");
  std::string keep(6, '#');
  ST_RXBL("     ", keep, n, ier);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(keep, "######");  // left as it was
  ST_RMBL(" a b\tc ", o, n, ier);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(o.substr(0, 4), "abc ");
}

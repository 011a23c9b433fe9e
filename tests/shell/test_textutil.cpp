#include <gtest/gtest.h>

#include "shell/interp_services.h"
#include "shell/screentext.h"
#include "shell/textutil.h"

using namespace zv;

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
  CCHSUB8("  FIL12", c8, v8);
  EXPECT_EQ(v8[0], 15);
  EXPECT_EQ(v8[1], 18);
  EXPECT_EQ(v8[2], 21);
  EXPECT_EQ(v8[3], 1);
  EXPECT_EQ(v8[4], 2);
  std::string t = "  TEMP 850";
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
  std::int32_t ced = 'C' | ('E' << 8) | ('D' << 16);
  EXPECT_EQ(STRNCMP(ced, "CED", 3), 0);
  EXPECT_EQ(STRNCMP(ced, "CEE", 3), -1);
  EXPECT_EQ(INT2CHAR4(ced).substr(0, 3), "CED");
  unsigned char b[8] = {'A', 'B', 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(INT2CHAR8(b), "AB      ");
}

TEST(ScreenText, DayNames) {
  int d = 0;
  DAYNAMID(1901, 1, 1, d);
  EXPECT_EQ(d, 3);
  DAYNAMID(2000, 2, 29, d);
  EXPECT_EQ(d, 3);
  DAYNAMID(2026, 12, 11, d);
  EXPECT_EQ(d, 6);  // Friday
  DAYNAMID(2026, 12, 12, d);
  EXPECT_EQ(d, 7);  // Saturday
  DAYNAMID(2026, 12, 13, d);
  EXPECT_EQ(d, 1);  // Sunday
  int n = 0;
  IDAYMON(2100, 2, n);
  EXPECT_EQ(n, 28);
  IDAYMON(2000, 2, n);
  EXPECT_EQ(n, 29);
  interp_services().reset();
  DAYNAMID(1900, 5, 1, d);
  EXPECT_EQ(d, 0);
}

TEST(ScreenText, DateTexts) {
  interp_services().reset();
  // run 12 UTC 10 December 2026
  interp_services().GTPLTTIM = [](int fhr, int& y, int& m, int& d, int& h) {
    y = 2026;
    m = 12;
    d = 10;
    h = 12;
    if (fhr > 0) {
      int t = 12 + fhr;
      d += t / 24;
      h = t % 24;
    }
    return true;
  };
  std::string t(40, ' ');
  FMTDAT(0, 24, t);
  EXPECT_EQ(std::string(rtrim(t)), "12 UTC FRI 11 DEC 2026");
  FMTDAT(3, 24, t);
  EXPECT_EQ(std::string(rtrim(t)), "11 DEC 2026");
  FMTDAT(0, -1, t);
  EXPECT_EQ(std::string(rtrim(t)), "ANALYSIS 12 UTC 10 DEC 2026");
  FMTDAT(0, -6, t);
  EXPECT_EQ(std::string(rtrim(t)), "6H GUESS 12 UTC 10 DEC 2026");
  FMTDAT(2, 0, t);
  EXPECT_EQ(std::string(rtrim(t)), "12 UTC 10 DEC 2026");
  interp_services().GTPLTTIM = [](int, int& y, int& m, int& d, int& h) {
    y = 2027, m = 1, d = 5, h = 0;
    return true;
  };
  FMTDAT(3, 0, t);
  EXPECT_EQ(std::string(rtrim(t)), " 5 JAN 2027");
  interp_services().reset();
}

TEST(ScreenText, RawTextRows) {
  interp_services().reset();
  std::vector<int> rows;
  interp_services().GRFTXT = [&](int row, std::string_view) { rows.push_back(row); };
  Item it[2];
  char dl[2] = {' ', ' '};
  SCRNTXT("TXT", 0, it, dl, 1);
  SCRNTXT("TXT", 40, it, dl, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], 2);
  EXPECT_EQ(rows[1], 30);
  interp_services().reset();
}

TEST(ScreenText, Keys) {
  interp_services().reset();
  std::vector<std::pair<int, int>> keys = {{0, 30}, {'q', 0}, {13, 0}, {224, 72}, {0, 69}, {'x', 0}};
  std::size_t k = 0;
  interp_services().read_key = [&](int& a, int& b) {
    a = keys[k].first;
    b = keys[k].second;
    ++k;
  };
  std::string c;
  GETCHAR(0, c);
  EXPECT_EQ(c, "AA");
  GETCHAR(1, c);
  EXPECT_EQ(c, "q ");
  GETCHAR(0, c);
  EXPECT_EQ(c, "RE");
  GETCHAR(0, c);
  EXPECT_EQ(c, "UA");
  GETCHAR(0, c);  // code 69 is not a key: the next key is read
  EXPECT_EQ(c, "X ");
  interp_services().reset();
}

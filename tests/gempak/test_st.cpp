/*
 * Runs tables of texts and numbers through the string routines that turn blank-padded fields into
 * integers, reals, lists, ranges and packed words, and back again. The routines return results and
 * a status through reference arguments, so a case calls one of them on preset variables and then
 * compares value, count and status separately. Several output strings start filled with '#', which
 * makes a position the routine should have blanked show up in the comparison. The width of an
 * output string is part of the input, since results are cut or padded to it; expected texts are
 * padded the same way with st_detail::field. The tests share no variables and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/st_util.h"

using namespace zv;

TEST(StString, LstrIgnoresBlanksTabsNuls) {
  struct Case {
    // A std::string built with an explicit length is needed for the fourth case: a plain literal
    // would end at the NUL. Its five characters are A, B, tab, NUL and blank, and the length is 2
    // because only trailing fillers are dropped. Leading and inner blanks count, so " A B" has
    // length 4.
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
    // Blanks are dropped wherever they stand, so " 1 2 " reads as 12. One closing point is
    // accepted, but a digit after it is not, and a sign or point without digits fails. Failures
    // return -9999 with status -2.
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
    // The decimals are those of the mantissa alone: "1.5E-3" gives 1, not 4. A sign after the
    // digits starts an exponent even without an E, so "1.5-3" is 0.0015. "1E25" returns -9999 with
    // status 0, so the status alone does not tell a caller that a value was obtained.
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
  // The vector starts at 77 so that a slot the routine skips cannot pass for one filled with the
  // default.
  std::vector<int> a(5, 77);
  int n = 0, ier = 0;
  // With a blank as separator a run of blanks separates only once. The item "x" cannot be
  // converted: it still counts towards n, its slot takes the default 0, and the status becomes -3.
  ST_ILST("  10   20 x  40 ", ' ', 0, 5, a, n, ier);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(ier, -3);
  EXPECT_EQ(a, (std::vector<int>{10, 20, 0, 40, 0}));

  // With any other separator two neighbours enclose an empty item, which takes the default -1 and
  // counts.
  ST_ILST("1,,3,4", ',', -1, 3, a, n, ier);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ier, 1);  // a fourth item did not fit
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], -1);
  EXPECT_EQ(a[2], 3);

  // A blank text has no items and is no error, yet the slots are still filled with the default.
  ST_ILST("     ", ' ', 9, 3, a, n, ier);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(a[0], 9);
}

TEST(StString, ClstCutsAndPadsItems) {
  // The eight-character width of these strings decides where an item is cut: "A_VERY_LONG_WORD"
  // keeps "A_VERY_L".
  std::vector<std::string> w(3, std::string(8, ' '));
  int n = 0, ier = 0;
  ST_CLST("TYPE 1000  A_VERY_LONG_WORD extra", ' ', "DEF", 3, w, n, ier);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(w[0], "TYPE    ");
  EXPECT_EQ(w[1], "1000    ");
  EXPECT_EQ(w[2], "A_VERY_L");
  // Slots beyond the last item do not keep the words of the previous call; they receive the
  // default, padded to the width.
  ST_CLST("X", ' ', "DEF", 3, w, n, ier);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(w[1], "DEF     ");
}

TEST(StString, InlnLeftJustifies) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  // Its text needs eleven characters, one more than the ten available, so ten asterisks come back,
  // with status 0 all the same.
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
  // Leading blanks go and each inner run of blanks and tabs shrinks to one blank, which leaves "A
  // B C" with length 5; the trailing blank is not counted.
  ST_RXBL("   A   B\t\tC ", o, n, ier);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(o.substr(0, 5), "A B C");
  std::string keep(6, '#');
  ST_RXBL("     ", keep, n, ier);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(keep, "######");  // left as it was
  // Here every blank and tab is removed instead of being shortened to one.
  ST_RMBL(" a b\tc ", o, n, ier);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(o.substr(0, 4), "abc ");
}

TEST(StString, EdgeCaseTables) {
  struct N {
    const char* text;
    int value, iret;
  } numb[] = {{" 1 2 ", 12, 0},        {"7.", 7, 0},         {".", -9999, -2},
              {"+", -9999, -2},        {"3a", -9999, -2},    {"123456789012", -1097262572, 0},  // 32-bit wrap
              {"1234567890123", -9999, -2}};  // longer than the 12-character field
  // 123456789012 minus 29 times 4294967296 is -1097262572, the value expected for the twelve-digit
  // text. The wrap is not reported: the status stays 0.
  for (const auto& c : numb) {
    int v = 0, ier = 0;
    ST_NUMB(c.text, v, ier);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(ier, c.iret) << c.text;
  }
  // ST_INTG is stricter than ST_NUMB on the same kind of input: a blank anywhere, even a trailing
  // one, or a closing point makes it fail.
  N intg[] = {{"12 ", -9999, -2}, {"-12", -12, 0}, {"12", 12, 0}, {"1 2", -9999, -2},
              {"", -9999, -2},    {"-", -9999, -2}, {"5.", -9999, -2}};
  for (const auto& c : intg) {
    int v = 0, ier = 0;
    ST_INTG(c.text, v, ier);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(ier, c.iret) << c.text;
  }
  struct R {
    const char* text;
    float value;
    int ndec, iret;
  } crnd[] = {{"1.5E-3", 0.0015f, 1, 0}, {"-0.25", -0.25f, 2, 0},   {"1E21", -9999.0f, 0, 0},
              {"5-", 5.0f, 0, 0},        {"E", -9999.0f, 0, -2},    {"1.2X", -9999.0f, 1, -2},
              {"123456789012.123456789012", -9999.0f, 0, -2}};  // longer than 24 characters
  // In "5-" the sign opens an exponent that has no digits, and the value stays 5. The last text
  // has 12 + 1 + 12 = 25 characters and is refused as a whole, so its decimals are reported as 0.
  for (const auto& c : crnd) {
    float v = 0;
    int nd = -1, ier = 0;
    ST_CRND(c.text, v, nd, ier);
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_EQ(nd, c.ndec) << c.text;
    EXPECT_EQ(ier, c.iret) << c.text;
  }
}

TEST(StString, ListsOfTheEdgeCases) {
  std::vector<int> a(3, 0);
  int n = 0, ier = 0;
  ST_ILST("1;;3", ';', 9, 3, a, n, ier);
  EXPECT_EQ(a, (std::vector<int>{1, 9, 3}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ier, 0);
  std::vector<int> b(2, 0);
  // The third item finds no slot: the first two are stored as usual and status 1 tells that the
  // list was longer.
  ST_ILST("1;;3", ';', 9, 2, b, n, ier);
  EXPECT_EQ(b, (std::vector<int>{1, 9}));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ier, 1);
  std::vector<std::string> w(3, std::string(4, ' '));
  ST_CLST("  A   B ", ' ', "", 3, w, n, ier);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(w[0], "A   ");
  EXPECT_EQ(w[1], "B   ");
}

TEST(StString, RangeTable) {
  struct Case {
    const char* text;
    const char *first, *last, *inc;
    // Type 0 means no range, 1 a first and last value, 2 an increment as well. A minus that opens
    // a number is its sign and the next one separates, so "-10--20-5" splits into -10, -20 and 5.
    // In "100-" the missing last value repeats the first.
    int type;
  } cases[] = {{"850-300", "850", "300", "", 1},      {"850-300-50", "850", "300", "50", 2},
               {"-10--20-5", "-10", "-20", "5", 2},   {"-5", "", "", "", 0},
               {"100-", "100", "100", "", 1},         {"   ", "", "", "", 0},
               {"500", "", "", "", 0},                {"850-300-", "850", "300", "", 1}};
  for (const auto& c : cases) {
    std::string f(8, '#'), l(8, '#'), i(8, '#');
    int t = -1, ier = -1;
    ST_RANG(c.text, f, l, i, t, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(t, c.type) << c.text;
    EXPECT_EQ(f, st_detail::field(c.first, 8)) << c.text;
    EXPECT_EQ(l, st_detail::field(c.last, 8)) << c.text;
    EXPECT_EQ(i, st_detail::field(c.inc, 8)) << c.text;
  }
}

TEST(StString, RlchTable) {
  struct Case {
    float v;
    // With -1 the routine picks the form itself: 5640 is written with two decimals, while 0.05,
    // 123456 and -10000 go to exponent form. Counts of 12 and -2 are refused by writing "-9999.0",
    // with status 0.
    int ndec;
    std::size_t width;
    const char* text;
  } cases[] = {{850.0f, 0, 4, " 850"},       {1000.0f, 0, 4, "1000"},     {0.05f, -1, 10, "5.00E-02"},
               {5640.0f, -1, 10, "5640.00"}, {2.5f, 12, 10, "-9999.0"},   {2.5f, -2, 10, "-9999.0"},
               {-0.25f, 2, 10, "-0.25"},     {0.0f, -1, 10, "0.00"},      {123456.0f, -1, 10, "1.23E+05"},
               {-10000.0f, -1, 10, "-1.00E+04"}, {12.345f, 1, 6, "12.3"}, {7.0f, 0, 4, "7   "}};
  for (const auto& c : cases) {
    std::string t(c.width, '#');
    int ier = -1;
    ST_RLCH(c.v, c.ndec, t, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(t, st_detail::field(c.text, c.width)) << c.v << " " << c.ndec;
  }
  std::string small(2, '#');  // the field is at least four characters
  int ier = 0;
  ST_RLCH(850.0f, 0, small, ier);
  EXPECT_EQ(small, " 850");
}

TEST(StString, PackingOfNames) {
  std::int32_t grid[2] = {0, 0};
  int nv = 0, ier = -1;
  ST_STOI("GRID", 4, nv, grid, ier);
  EXPECT_EQ(nv, 1);
  EXPECT_EQ(ier, 0);
  // Four characters fill one integer, so both packing routines must agree on "GRID". The letters
  // are below 128, which keeps 'S' << 24 a positive 32-bit value.
  const std::string names[2] = {"GRID", "PRES"};
  std::int32_t packed[2] = {};
  ST_CTOI(names, 2, packed, ier);
  EXPECT_EQ(grid[0], packed[0]);
  // first character in the lowest byte
  EXPECT_EQ(packed[1], 'P' | ('R' << 8) | ('E' << 16) | ('S' << 24));
  int nc = 0;
  std::string t(4, '#');
  ST_ITOS(std::span<const std::int32_t>(&packed[1], 1), 1, nc, t, ier);
  EXPECT_EQ(nc, 4);
  EXPECT_EQ(t, "PRES");
  // The six-character string is blank-filled behind the name, while the empty one grows to the
  // four characters of its integer.
  std::string back[2] = {std::string(6, '#'), ""};
  ST_ITOC(packed, 2, back, ier);
  EXPECT_EQ(back[0], "GRID  ");
  EXPECT_EQ(back[1], "PRES");
  // a text of six characters: two integers, the second blank-filled
  std::int32_t two[2] = {};
  ST_STOI("ABCDEF  ", 6, nv, two, ier);
  EXPECT_EQ(nv, 2);
  std::string six(10, '#');
  // The count returned is 2 * 4 = 8, not 6, because the blanks that fill the second integer are
  // included.
  ST_ITOS(two, 2, nc, six, ier);
  EXPECT_EQ(nc, 8);
  EXPECT_EQ(six, "ABCDEF    ");
}

TEST(StString, CaseSubstringAbbreviationAndInch) {
  std::string u(6, '#');
  int ier = -1;
  ST_LCUC("ab1-Zz", u, ier);
  EXPECT_EQ(u, "AB1-ZZ");
  struct Rm {
    const char *text, *sub;
    // Positions count from 1, and 0 means not found, in which case the text is copied unchanged.
    // The two-blank substring matches the single blank in "AB CD".
    int pos;
    const char* out;
  } rm[] = {{"ABCDEF", "CD", 3, "ABEF"}, {"ABCDEF", "AB", 1, "CDEF"}, {"ABCDEF", "XY", 0, "ABCDEF"},
            {"AB CD", "  ", 3, "ABCD"},  {"ABCD", "ABCD", 1, ""}};
  for (const auto& c : rm) {
    std::string o(8, '#');
    int pos = -1;
    ST_RMST(c.text, c.sub, pos, o, ier);
    EXPECT_EQ(pos, c.pos) << c.text << "/" << c.sub;
    EXPECT_EQ(o, st_detail::field(c.out, 8)) << c.text << "/" << c.sub;
  }
  struct Ab {
    const char *full, *abbr;
    bool flag;
  } ab[] = {{"PRES", "PR", true}, {"PRES", "PRESX", false}, {"PRES", " PR", false},
            {"PRES", "", false},  {"PRES", "PRES", true}};
  for (const auto& c : ab) {
    // Starting from the opposite answer makes a routine that never sets the flag fail.
    bool f = !c.flag;
    ST_ABBR(c.full, c.abbr, f, ier);
    EXPECT_EQ(f, c.flag) << c.full << "/" << c.abbr;
  }
  struct In {
    // The number gets six characters, sign included: -12345 just fits, 1234567 turns into six
    // asterisks.
    int v;
    const char* text;
  } inch[] = {{850, "850"}, {-12345, "-12345"}, {1234567, "******"}, {0, "0"}};
  for (const auto& c : inch) {
    std::string t(10, '#');
    ST_INCH(c.v, t, ier);
    EXPECT_EQ(t, st_detail::field(c.text, 10)) << c.v;
  }
}

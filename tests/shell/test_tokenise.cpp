#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/hooks_data.h"
#include "shell/tokenise.h"
#include "support/hook_tables.h"

using namespace zv;

namespace {

struct Slot {
  std::string item;
  char dlm;
};

struct CutCase {
  std::string line;
  std::vector<Slot> slots;  // the leading slots expected
  int count;
};

class CutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTable, Cuts) {
  const CutCase& c = GetParam();
  ItemArr it;
  DlmArr dl;
  int n = CONVSTRG2CMD(c.line, it, dl);
  EXPECT_EQ(n, c.count) << c.line;
  for (std::size_t k = 0; k < c.slots.size(); ++k) {
    EXPECT_EQ(std::string(it[k].trimmed()), c.slots[k].item) << c.line << " slot " << k + 1;
    EXPECT_EQ(dl[k], c.slots[k].dlm) << c.line << " slot " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tokeniser, CutTable,
    ::testing::Values(
        CutCase{"", {{"", ' '}}, 1}, CutCase{"TEMP", {{"TEMP", ' '}, {"", ' '}}, 2},
        CutCase{"TEMP & HGHT", {{"TEMP", '&'}, {"HGHT", ' '}, {"", ' '}}, 4},
        CutCase{"TEMP&HGHT", {{"TEMP", '&'}, {"HGHT", ' '}}, 3},
        CutCase{"TEMP& HGHT", {{"TEMP", '&'}, {"HGHT", ' '}}, 3},
        CutCase{"TEMP &HGHT", {{"TEMP", '&'}, {"HGHT", ' '}, {"", ' '}}, 4},
        CutCase{"TEMP/SM", {{"TEMP", '/'}, {"", ' '}}, 2},
        CutCase{"TEMP/SMT", {{"TEMP", '/'}, {"SMT", ' '}}, 3},
        CutCase{"TEMP,HGHT", {{"TEMP", ','}, {"", ' '}}, 2},
        CutCase{"TEMP , HGHT", {{"TEMP", ','}, {"HGHT", ' '}}, 4},
        CutCase{"TEMP && HGHT", {{"TEMP", '&'}, {"", '&'}, {"HGHT", ' '}}, 4},
        CutCase{"&TEMP", {{"", '&'}, {"TEMP", ' '}}, 3},
        // both group marks in one word: one item per name
        CutCase{"WIND&THTA/XSCT", {{"WIND", '&'}, {"THTA", '/'}, {"XSCT", ' '}}, 4},
        CutCase{"WIND/THTA&XSCT", {{"WIND", '/'}, {"THTA", '&'}, {"XSCT", ' '}}, 4},
        CutCase{"MYMAC.", {{"MYMAC", '.'}}, 2},
        CutCase{"MYMAC: 500", {{"MYMAC", ':'}, {"500", ' '}}, 3},
        CutCase{"AB. TEMPERATURE", {{"AB", '.'}, {"TEMPERATUR", ' '}}, 3},
        CutCase{"CI.5 TEMP", {{"CI.5", ' '}, {"TEMP", ' '}}, 3},
        CutCase{"LAT 35.5", {{"LAT", ' '}, {"35.5", ' '}}, 3},
        CutCase{"TEMP(SM)", {{"TEMP(SM", ')'}}, 2},
        CutCase{"Txt HELLO", {{"Txt", ' '}, {"HELLO", ' '}}, 3},
        // SAVS after other words: its name, up to the next group mark, is
        // text as typed in fixed slots (blanks and more than ten characters
        // kept), the mark ending the group
        CutCase{"HGHT 500/SAVS X", {{"HGHT", ' '}, {"500", '/'}, {"SAVS", ' '}, {"X", ' '}}, 5},
        CutCase{"HGHT 500 & SAVS my long picture & TEMP 850",
                {{"HGHT", ' '}, {"500", '&'}, {"SAVS", ' '}, {"my long pi", 'c'}, {"ture", '&'}, {"TEMP", ' '},
                 {"850", ' '}},
                8},
        // a name whose last character stands where a delimiter goes
        CutCase{"TEMP/SAVS ABCDEFGHIJK/HGHT 500",
                {{"TEMP", '/'}, {"SAVS", ' '}, {"ABCDEFGHIJ", 'K'}, {"", '/'}, {"HGHT", ' '}, {"500", ' '}}, 7},
        // one word after a "/" to the line's end: part of the name
        CutCase{"HGHT 500/SAVS maps/z500", {{"HGHT", ' '}, {"500", '/'}, {"SAVS", ' '}, {"maps/z500", ' '}}, 5},
        CutCase{"HGHT 500/SAVS maps/z500 & TEMP 850",
                {{"HGHT", ' '}, {"500", '/'}, {"SAVS", ' '}, {"maps/z500", '&'}, {"TEMP", ' '}, {"850", ' '}}, 7},
        // a "/" that begins the name or ends it stays in it, to be refused
        CutCase{"HGHT 500/SAVS /tmp/z500", {{"HGHT", ' '}, {"500", '/'}, {"SAVS", ' '}, {"/tmp/z500", ' '}}, 5},
        CutCase{"HGHT 500/SAVS PRTFIL/", {{"HGHT", ' '}, {"500", '/'}, {"SAVS", ' '}, {"PRTFIL/", ' '}}, 5},
        CutCase{"HGHT 500 SAVS X", {{"HGHT", ' '}, {"500", ' '}, {"SAVS", ' '}, {"X", ' '}}, 5},
        // SAVS first with a drawing after its name: the drawing, then SAVS
        CutCase{"SAVS X/HGHT 500", {{"HGHT", ' '}, {"500", '&'}, {"SAVS", ' '}, {"X", ' '}}, 5},
        // a name with a "/" stays the name
        CutCase{"SAVS data/t850", {{"SAVS", ' '}, {"data/t850", ' '}}, 2},
        CutCase{"SAVS X/TXT1 A B", {{"SAVS", ' '}, {"X/TXT1 A B", ' '}}, 2}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return "case" + std::to_string(info.index); });

TEST(Tokeniser, RawTextKeepsText) {
  ItemArr it;
  DlmArr dl;
  int n = CONVSTRG2CMD("TXT HELLO WORLD HOW ARE YOU", it, dl);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(it[0].view(), Item("TXT").view());
  EXPECT_EQ(it[1].view(), "HELLO WORL");
  EXPECT_EQ(dl[1], 'D');
  EXPECT_EQ(it[2].view(), " HOW ARE Y");
  EXPECT_EQ(dl[2], 'O');
  EXPECT_EQ(it[3].trimmed(), "U");
  EXPECT_EQ(dl[3], ' ');
  EXPECT_EQ(RAWTXT.trimmed(), "HELLO WORLD HOW ARE YOU");
}

TEST(Tokeniser, MoreThanFiftyItemsDropped) {
  zvtest::HookTablesGuard hooks;
  const bool was_auto = LAUTOMODE;
  LAUTOMODE = false;  // a line typed in the window
  std::vector<std::string> said;
  g_data_hooks.msgbox = [&](std::string_view, std::string_view t, int, int) {
    said.emplace_back(t);
    return 1;
  };
  std::string line;
  for (int k = 1; k <= 60; ++k) line += "W" + std::to_string(k) + " ";
  ItemArr it;
  DlmArr dl;
  int n = CONVSTRG2CMD(line, it, dl);
  EXPECT_LE(n, 51);
  EXPECT_EQ(it[49].trimmed(), "W50");
  // the user is told (a line of some 300 characters no longer ends silently)
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "LINE TOO LONG: ONLY ITS FIRST 50 ITEMS ARE USED");
  // in automatic mode no box waits for an answer (the run log has it)
  LAUTOMODE = true;
  CONVSTRG2CMD(line, it, dl);
  EXPECT_EQ(said.size(), 1u);
  LAUTOMODE = was_auto;
  // raw text over the slots
  std::string raw = "TXT " + std::string(600, 'A');
  n = CONVSTRG2CMD(raw, it, dl);
  EXPECT_EQ(n, 50);
}

TEST(Tokeniser, CompressRoundTrip) {
  ItemArr it;
  DlmArr dl;
  CONVSTRG2CMD("TEMP&HGHT", it, dl);
  int len = 0;
  std::string s = COMPRESSSTRING(it, dl, len);
  EXPECT_EQ(std::string(rtrim(s)), "TEMP & HGHT");
  EXPECT_EQ(len, 13);
  CONVSTRG2CMD("MYMAC.", it, dl);
  s = COMPRESSSTRING(it, dl, len);
  EXPECT_EQ(std::string(rtrim(s)), "MYMAC.");
  CONVSTRG2CMD("", it, dl);
  s = COMPRESSSTRING(it, dl, len);
  EXPECT_EQ(len, 0);
}

// A line with SAVS after other words comes back from its slots (the
// history's form) as a line that is cut into the same slots again: the
// words as words, the picture's name whole up to its group mark.
TEST(Tokeniser, SavsAfterWordsComesBackWhole) {
  struct Case {
    const char* line;
    const char* back;
  };
  for (const Case& c : {Case{"HGHT 500/SAVS X", "HGHT 500 / SAVS X"},
                        Case{"HGHT 500 & SAVS my long picture & TEMP 850", "HGHT 500 & SAVS my long picture&TEMP 850"},
                        Case{"TEMP/SAVS ABCDEFGHIJK/HGHT 500", "TEMP / SAVS ABCDEFGHIJK/HGHT 500"},
                        Case{"HGHT 500 SAVS X", "HGHT 500 SAVS X"}, Case{"SAVS data/t850", "SAVS data/t850"},
                        Case{"HGHT 500/SAVS /tmp/z500", "HGHT 500 / SAVS /tmp/z500"}}) {
    SCOPED_TRACE(c.line);
    ItemArr it, again;
    DlmArr dl, dl_again;
    CONVSTRG2CMD(c.line, it, dl);
    int len = 0;
    const std::string s = COMPRESSSTRING(it, dl, len);
    EXPECT_EQ(std::string(rtrim(s)), c.back);
    CONVSTRG2CMD(s, again, dl_again);
    for (std::size_t k = 0; k < MAX_ITEMS; ++k) {
      EXPECT_EQ(again[k].view(), it[k].view()) << "slot " << k + 1;
      EXPECT_EQ(dl_again[k], dl[k]) << "slot " << k + 1;
    }
  }
}

// The picture names of a line's SAVS words, as typed: whole, with the "/"
// in them, before "/" becomes "&".
TEST(Tokeniser, PictureNamesAsTyped) {
  struct Case {
    const char* line;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"SAVS /tmp/zz/Z3", {"/tmp/zz/Z3"}}, Case{"savs PRTFIL/", {"PRTFIL/"}},
                        Case{"HGHT 500/SAVS /tmp/zz/Z3", {"/tmp/zz/Z3"}},
                        Case{"HGHT 500 & SAVS my pic & TEMP 850/SAVS b/c", {"my pic", "b/c"}},
                        Case{"HGHT 500/SAVS T500/TEMP 850 CLR2", {"T500"}}, Case{"SAVS X/HGHT 500", {"X"}},
                        Case{"HGHT 500", {}}, Case{"TXT SAVS /x", {}}}) {
    SCOPED_TRACE(c.line);
    ItemArr it;
    DlmArr dl;
    CONVSTRG2CMD(c.line, it, dl);
    EXPECT_EQ(last_picture_names(), c.names);
  }
}

TEST(Tokeniser, ChstrpNormalises) {
  ItemArr it;
  DlmArr dl;
  CONVSTRG2CMD("TEMP/HGHT", it, dl);
  CHSTRP(it.data(), dl.data(), it.data(), dl.data(), 50);
  EXPECT_EQ(it[0].trimmed(), "TEMP");
  EXPECT_EQ(dl[0], '&');
  EXPECT_EQ(it[1].trimmed(), "HGHT");
  CONVSTRG2CMD("(TEMP) HGHT", it, dl);
  // "(TEMP" with ")": the brackets go and the stream moves one character
  // left, so the slot boundaries move too
  CHSTRP(it.data(), dl.data(), it.data(), dl.data(), 50);
  EXPECT_EQ(it[0].trimmed(), "TEMP");
  EXPECT_EQ(dl[0], 'H');
  EXPECT_EQ(it[1].trimmed(), "GHT");
}

TEST(Tokeniser, UpperCasing) {
  ItemArr it;
  DlmArr dl;
  CONVSTRG2CMD("temp & hght", it, dl);
  UPRCAS(it.data(), 50);
  EXPECT_EQ(it[0].trimmed(), "TEMP");
  EXPECT_EQ(it[1].trimmed(), "HGHT");
  char t[] = "abc1";
  UPRCS1(t, 2);
  EXPECT_STREQ(t, "ABc1");
}

}  // namespace

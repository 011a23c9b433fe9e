// The patterns of the executor's word tables: a trailing "*" takes any
// ending, a "#" one digit, a "?" one character, a plain word only itself
// (blank-padded items).
#include <gtest/gtest.h>

#include "common/words.h"

using namespace zv;

TEST(WordTables, PatternsMatchAsWritten) {
  const struct {
    const char* item;
    const char* pattern;
    bool match;
  } cases[] = {
      {"DATA", "DAT*", true},     {"DATB", "DAT*", true},   {"DAT", "DAT*", true},   {"DA", "DAT*", false},
      {"LV+1", "LV+*", true},     {"LV+", "LV+*", true},    {"LV-1", "LV+*", false}, {"NS30", "NS##", true},
      {"NS3", "NS##", false},     {"NS3X", "NS##", false},  {"NS301", "NS##", false}, {"LST4", "LST#", true},
      {"LST", "LST#", false},     {"LST45", "LST#", false}, {"03KM", "##KM", true},  {"0XKM", "##KM", false},
      {"MAP", "MAP ", true},      {"MAPS", "MAP ", false},  {"HGHT", "HGHT", true},  {"HGHTX", "HGHT", false},
      {"CALCSYSMO1", "CALCSYSMO*", true}, {"MAPX", "MAP?", true},   {"MAP", "MAP?", false},
      {"MAPXY", "MAP?", false},   {"I300", "I?##*", true},  {"I300K", "I?##*", true}, {"I3A0", "I?##*", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " ~ " + c.pattern);
    EXPECT_EQ(word_matches(Item(c.item), c.pattern), c.match);
  }
}

// The recognisers and the tables agree: every word of the tables of the
// display options is a display option, a neighbour of one is not.
TEST(WordTables, MembershipIsTheTable) {
  EXPECT_TRUE(word_in(Item("HILO"), EXTREMUM_WORDS));
  EXPECT_FALSE(word_in(Item("HILOS"), EXTREMUM_WORDS));
  EXPECT_TRUE(word_in(Item("XSCT"), CROSS_SECTION_WORDS));
  EXPECT_FALSE(word_in(Item("XSCT"), TIME_SECTION_WORDS));
  EXPECT_TRUE(word_in(Item("FIXX"), FIRST_FILE_STEP_WORDS));
  EXPECT_FALSE(word_in(Item("FIXX"), FILE_STEP_WORDS));
}

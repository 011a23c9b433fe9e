// Every block of GRIDS.OUT says which word computed its grid: a script that
// reads the file tells the blocks apart by the name on their third line
// (" NX,NY,PARAM,LV1,LV2,HR1,HR2=" and, in the fixed columns of the Fortran
// format (2I5, 1X, 3(1X, A4), 2I5), the grid size, the name, the two levels
// and the hours).  The name is the first four characters of the word that
// computed the grid: an operator names its result ("MAGN", "VCMP", "SADC",
// "GWFS"), a layer word its own ("LAPS", "MWND"), and a section or a surface
// diagnostic is named after its field, not after the word "DUMP" in front
// of it, wherever "DUMP" stands on the line.  A name longer than four
// characters ("PWATER", "SHRVCT03U") keeps the levels and hours in their
// columns.  The lines run in one macro, each after a different picture,
// plan view and section alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"

namespace {

struct Row {
  const char* line;   // the macro line
  const char* param;  // the name the third line must carry
  const char* items;  // the start of the item list of the second line
  const char* lv1;    // the first level, when the line states it
};

const Row kRows[] = {
    {"PWATER DUMP", "PWAT", "PWATER DUMP", "SFC"},
    {"PWATT DUMP", "PWAT", "PWATT DUMP", ""},
    {"LAPSP 850-500 DUMP", "LAPS", "LAPSP 850-500 DUMP", "850"},
    {"DUMP VCMP WIND 500", "VCMP", "DUMP VCMP WIND 500", "500"},
    {"DUMP MAGN WIND 500", "MAGN", "DUMP MAGN WIND 500", "500"},
    {"DUMP UCMP WIND 500", "UCMP", "DUMP UCMP WIND 500", "500"},
    {"SHRVCT03U DUMP", "SHRV", "SHRVCT03U DUMP", ""},
    {"SHRVCT03V DUMP", "SHRV", "SHRVCT03V DUMP", ""},
    {"SHRVCT36U DUMP", "SHRV", "SHRVCT36U DUMP", ""},
    {"SHRVCT612V DUMP", "SHRV", "SHRVCT612V DUMP", ""},
    {"DUMP PMSL", "PMSL", "DUMP PMSL", "MSL"},
    {"DUMP HGHT 500", "HGHT", "DUMP HGHT 500", "500"},
    {"DUMP THTE 850", "THTE", "DUMP THTE 850", "850"},
    {"DUMP SQRT MAGN WIND 500", "SQRT", "DUMP SQRT MAGN WIND 500", "500"},
};

// Lines of a cross section: the section grids named after their field.
const Row kSectionRows[] = {
    {"DUMP PMSL", "PMSL", "DUMP PMSL", ""},
    {"DUMP PWAT", "PWAT", "DUMP PWAT", ""},
    {"DUMP THTE", "THTE", "DUMP THTE", ""},
};

// The third line of a block read as a fixed-format reader reads it: after
// the "=", I5 I5, one blank, then three times a blank and four characters,
// then I5 and (when present) I5.
struct Heading {
  int nx = 0, ny = 0;
  std::string param, lv1, lv2;
  int hr1 = -999, hr2 = -999;
  bool ok = false;
};

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// An I5 field: blanks, then an optionally signed integer, nothing else.
bool i5(const std::string& f, int& v) {
  const std::string t = trimmed(f);
  if (f.size() != 5 || t.empty()) return false;
  char* end = nullptr;
  v = static_cast<int>(std::strtol(t.c_str(), &end, 10));
  return *end == '\0';
}

Heading fixed_heading(const std::string& line) {
  Heading h;
  const std::string key = " NX,NY,PARAM,LV1,LV2,HR1,HR2=";
  if (line.rfind(key, 0) != 0) return h;
  const std::string r = line.substr(key.size());
  if (r.size() != 31 && r.size() != 36) return h;
  if (!i5(r.substr(0, 5), h.nx) || !i5(r.substr(5, 5), h.ny)) return h;
  if (r[10] != ' ' || r[11] != ' ' || r[16] != ' ' || r[21] != ' ') return h;
  h.param = r.substr(12, 4);
  h.lv1 = r.substr(17, 4);
  h.lv2 = r.substr(22, 4);
  if (!i5(r.substr(26, 5), h.hr1)) return h;
  if (r.size() == 36 && !i5(r.substr(31, 5), h.hr2)) return h;
  h.ok = true;
  return h;
}

// The third lines of the blocks, in order.
std::vector<std::string> heading_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(" NX,NY,PARAM,", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

TEST(DumpHeaders, EachBlockNamesTheWordThatComputedIt) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  // A contour picture between the lines, so that every dump is the second
  // line after another picture.
  std::string macro = "EMAC\n";
  for (const Row& r : kRows) macro += std::string("TEMP 850\n") + r.line + "\n";
  macro += "XSCT 30 100 50 100\n";
  for (const Row& r : kSectionRows) macro += std::string("TEMP\n") + r.line + "\n";
  macro += "PLAN\n";
  pd.write_text("MACROS/HEADS.CMD", macro);
  const int st = f.run_args({"26121200.SYN", "HEADS."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const std::string text = pd.read_text("GRIDS.OUT");
  const std::vector<zvtest::DumpedGrid> blocks = zvtest::read_grid_dump(text);
  const std::size_t n = std::size(kRows), ns = std::size(kSectionRows);
  ASSERT_EQ(blocks.size(), n + ns) << text.substr(0, 2000);
  const std::vector<std::string> heads = heading_lines(text);
  ASSERT_EQ(heads.size(), n + ns);
  for (std::size_t k = 0; k < n + ns; ++k) {
    const Row& r = k < n ? kRows[k] : kSectionRows[k - n];
    SCOPED_TRACE(r.line);
    const Heading h = fixed_heading(heads[k]);
    ASSERT_TRUE(h.ok) << heads[k];
    EXPECT_EQ(h.param, r.param);
    EXPECT_EQ(h.nx, blocks[k].nx);
    EXPECT_EQ(h.ny, blocks[k].ny);
    if (*r.lv1 != 0) {
      EXPECT_EQ(trimmed(h.lv1), r.lv1);
    }
    EXPECT_EQ(h.hr1, 0);
    const std::size_t dash = blocks[k].items.find("--");
    ASSERT_NE(dash, std::string::npos) << blocks[k].items;
    EXPECT_EQ(blocks[k].items.substr(dash + 2, std::string(r.items).size()), r.items);
    EXPECT_EQ(blocks[k].v.size(), static_cast<std::size_t>(blocks[k].nx) * static_cast<std::size_t>(blocks[k].ny));
  }
  // The plan-view grids are the file's 47 by 33; the sections 31 columns.
  EXPECT_EQ(blocks[0].nx, 47);
  EXPECT_EQ(blocks[n].nx, 31);
  // The magnitude is the speed of the two components dumped before it (a
  // check that the block named MAGN holds what its name says).
  const auto& v = blocks[3].v;
  const auto& s = blocks[4].v;
  const auto& u = blocks[5].v;
  ASSERT_EQ(u.size(), s.size());
  ASSERT_EQ(v.size(), s.size());
  for (std::size_t k = 0; k < s.size(); k += 97)
    EXPECT_NEAR(s[k], std::hypot(u[k], v[k]), 2e-4 * std::max(1.0, s[k])) << k;
  // "PWATER" and "PWATT" are two fields: their blocks differ.
  EXPECT_NE(blocks[0].v, blocks[1].v);
}

// The same words with "DUMP" first and last give the same third line: the
// heading names the word that computed the grid (the layer word, the
// operator, the field at its own level), the levels and the hours stand in
// their columns, and a fixed-format reader reads them back.
TEST(DumpHeaders, DumpFirstOrLastGivesTheSameFixedHeading) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  struct Case {
    const char* words;  // the line without "DUMP"
    const char* param;
    const char* lv1;  // "" where the line states no level of its own
    const char* lv2 = "";
  } cases[] = {
      {"LAPSP 850-500", "LAPS", "850", "500"}, {"MWNDHU 0-6", "MWND", ""},  {"SADC 10 TEMP 850", "SADC", "850"},
      {"GWFS 3 TEMP 850", "GWFS", "850"}, {"PRES S950", "PRES", "S950"}, {"TEMP S950", "TEMP", "S950"}, {"PWATER", "PWAT", "SFC"},
      {"SHRVCT03U", "SHRV", ""},       {"VCMP WIND 500", "VCMP", "500"}, {"TEMP 850", "TEMP", "850"},
      // Fields with a level of their own are headed with it, not with the
      // current level (500): sea level, the surface, the water of the
      // column, the current layer of the thickness.
      {"PMSL", "PMSL", "MSL"}, {"PSFC", "PSFC", "SFC"}, {"PWAT", "PWAT", "SFC"}, {"THCK", "THCK", "850", "500"},
      {"LAPSP 700-300", "LAPS", "700", "300"}, {"PWAI", "PWAI", "SFC"}, {"PWAC", "PWAC", "SFC"},
  };
  std::string macro = "EMAC\n";
  for (const Case& c : cases)
    macro += std::string("HGHT 500\nDUMP ") + c.words + "\nHGHT 500\n" + c.words + " DUMP\n";
  pd.write_text("MACROS/ORDER.CMD", macro);
  const int st = f.run_args({"26121200.SYN", "ORDER."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0) << pd.read_text("ZORVANTIX.LOG");
  const std::string text = pd.read_text("GRIDS.OUT");
  const std::vector<zvtest::DumpedGrid> blocks = zvtest::read_grid_dump(text);
  const std::vector<std::string> heads = heading_lines(text);
  ASSERT_EQ(heads.size(), 2 * std::size(cases)) << text.substr(0, 3000);
  ASSERT_EQ(blocks.size(), heads.size());
  std::size_t k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const Heading first = fixed_heading(heads[k]), last = fixed_heading(heads[k + 1]);
    ASSERT_TRUE(first.ok) << heads[k];
    ASSERT_TRUE(last.ok) << heads[k + 1];
    EXPECT_EQ(first.param, c.param);
    EXPECT_EQ(last.param, c.param);
    if (*c.lv1 != 0) {
      EXPECT_EQ(trimmed(first.lv1), c.lv1);
    }
    if (*c.lv2 != 0) {
      EXPECT_EQ(trimmed(first.lv2), c.lv2);
    }
    EXPECT_EQ(first.lv1, last.lv1);
    EXPECT_EQ(first.lv2, last.lv2);
    EXPECT_EQ(first.nx, 47);
    EXPECT_EQ(first.ny, 33);
    EXPECT_EQ(last.nx, 47);
    EXPECT_EQ(first.hr1, 0);
    EXPECT_EQ(last.hr1, 0);
    EXPECT_EQ(blocks[k].v, blocks[k + 1].v);
    k += 2;
  }
}

// A dumped wind's two blocks are headed with its components' names, the v
// block as the u block is, in plan view and in both kinds of section; each
// block holds the values of the component dumped alone.
TEST(DumpHeaders, WindBlocksAreHeadedWithTheirComponents) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  struct Mode {
    const char* setup;  // "" for plan view
    const char* wind;   // the wind's line
    const char* u;      // the u component alone
    const char* v;
  } modes[] = {
      {"", "DUMP WIND 500", "DUMP UGRD 500", "DUMP VGRD 500"},
      {"XSCT 30 100 50 100\nTEMP\n", "DUMP WIND", "DUMP UGRD", "DUMP VGRD"},
      {"TSCT 40 100\nTEMP\n", "DUMP WIND", "DUMP UGRD", "DUMP VGRD"},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.wind);
    pd.write_text("MACROS/WINDS.CMD",
                  std::string("EMAC\n") + m.setup + m.wind + "\n" + m.u + "\n" + m.v + "\n");
    pd.write_text("GRIDS.OUT", "");
    ASSERT_EQ(f.run_args({"26121200.SYN", "WINDS."}, 300), 0) << f.err;
    const std::string text = pd.read_text("GRIDS.OUT");
    const std::vector<std::string> heads = heading_lines(text);
    const std::vector<zvtest::DumpedGrid> blocks = zvtest::read_grid_dump(text);
    ASSERT_EQ(heads.size(), 4u) << text.substr(0, 2000);
    ASSERT_EQ(blocks.size(), 4u);
    const char* names[] = {"UGRD", "VGRD", "UGRD", "VGRD"};
    for (std::size_t k = 0; k < 4; ++k) {
      const Heading h = fixed_heading(heads[k]);
      ASSERT_TRUE(h.ok) << heads[k];
      EXPECT_EQ(h.param, names[k]) << k;
    }
    EXPECT_EQ(blocks[0].v, blocks[2].v);
    EXPECT_EQ(blocks[1].v, blocks[3].v);
    EXPECT_NE(blocks[0].v, blocks[1].v);
  }
}

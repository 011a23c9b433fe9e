// Every block of GRIDS.OUT says which word computed its grid: a script that
// reads the file tells the blocks apart by the name on their third line
// (" NX,NY,PARAM,...") and the whole items on their second.  Words longer
// than four characters keep their whole name ("PWATER" and "PWATT" are two
// different fields), an operator names its result ("MAGN", "VCMP"), and a
// section or a surface diagnostic is named after its field, not after the
// word "DUMP" in front of it.  The lines run in one macro, each after a
// different picture, plan view and section alike.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

struct Row {
  const char* line;   // the macro line
  const char* param;  // the name the third line must carry
  const char* items;  // the start of the item list of the second line
};

const Row kRows[] = {
    {"PWATER DUMP", "PWATER", "PWATER DUMP"},
    {"PWATT DUMP", "PWATT", "PWATT DUMP"},
    {"LAPSP 850-500 DUMP", "LAPSP", "LAPSP 850-500 DUMP"},
    {"DUMP VCMP WIND 500", "VCMP", "DUMP VCMP WIND 500"},
    {"DUMP MAGN WIND 500", "MAGN", "DUMP MAGN WIND 500"},
    {"DUMP UCMP WIND 500", "UCMP", "DUMP UCMP WIND 500"},
    {"SHRVCT03U DUMP", "SHRVCT03U", "SHRVCT03U DUMP"},
    {"SHRVCT03V DUMP", "SHRVCT03V", "SHRVCT03V DUMP"},
    {"SHRVCT36U DUMP", "SHRVCT36U", "SHRVCT36U DUMP"},
    {"SHRVCT612V DUMP", "SHRVCT612V", "SHRVCT612V DUMP"},
    {"DUMP PMSL", "PMSL", "DUMP PMSL"},
    {"DUMP HGHT 500", "HGHT", "DUMP HGHT 500"},
    {"DUMP THTE 850", "THTE", "DUMP THTE 850"},
    {"DUMP SQRT MAGN WIND 500", "SQRT", "DUMP SQRT MAGN WIND 500"},
};

// Lines of a cross section: the section grids named after their field.
const Row kSectionRows[] = {
    {"DUMP PMSL", "PMSL", "DUMP PMSL"},
    {"DUMP PWAT", "PWAT", "DUMP PWAT"},
    {"DUMP THTE", "THTE", "DUMP THTE"},
};

std::string param_of(const std::string& text, std::size_t block) {
  std::istringstream in(text);
  const std::string key = " NX,NY,PARAM,LV1,LV2,HR1,HR2=";
  std::size_t k = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(key, 0) != 0) continue;
    if (k++ != block) continue;
    std::istringstream v(l.substr(key.size()));
    int nx = 0, ny = 0;
    std::string p;
    v >> nx >> ny >> p;
    return p;
  }
  return {};
}

}  // namespace

TEST(DumpHeaders, EachBlockNamesTheWordThatComputedIt) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  // A contour picture between the lines, so that every dump is the second
  // line after another picture.
  std::string macro = "EMAC\n";
  for (const Row& r : kRows) macro += std::string("TEMP 850\n") + r.line + "\n";
  macro += "XSCT 30 100 50 100\n";
  for (const Row& r : kSectionRows) macro += std::string("TEMP\n") + r.line + "\n";
  macro += "PLAN\n";
  pd.write_text("MACROS/HEADS.CMD", macro);
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "HEADS."}, 300, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  const std::string text = pd.read_text("GRIDS.OUT");
  const std::vector<zvtest::DumpedGrid> blocks = zvtest::read_grid_dump(text);
  const std::size_t n = std::size(kRows), ns = std::size(kSectionRows);
  ASSERT_EQ(blocks.size(), n + ns) << text.substr(0, 2000);
  for (std::size_t k = 0; k < n + ns; ++k) {
    const Row& r = k < n ? kRows[k] : kSectionRows[k - n];
    SCOPED_TRACE(r.line);
    EXPECT_EQ(param_of(text, k), r.param);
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

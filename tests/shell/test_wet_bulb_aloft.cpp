// The wet-bulb potential temperature of the sample run's cold, dry upper air
// (temperatures and dewpoints below 200 K at 100 hPa), asked for by both its
// names in plan view, in a cross section and in a time section: every value
// is one real air can have, and at the plan view's points it is the
// reference of the dumped temperature and dewpoint (the air lifted to
// saturation and brought down the pseudo-adiabat).  Also the refusal of a
// field typed on one line with a time-section set-up names the field as
// typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/griddump.h"
#include "support/moist_reference.h"

namespace {

using Block = zvtest::DumpedGrid;

// Values of a block that are not a missing-data flag (-9999 on the map,
// 9.9E31 in a section, below the ground).
std::vector<double> present(const Block& b) {
  std::vector<double> v;
  for (double x : b.v)
    if (x > -9000.0 && x < 1.0e30) v.push_back(x);
  return v;
}

void expect_possible(const Block& b, const std::string& what) {
  const std::vector<double> v = present(b);
  ASSERT_FALSE(v.empty()) << what;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  EXPECT_GT(*lo, -40.0) << what << " " << b.items;
  EXPECT_LT(*hi, 40.0) << what << " " << b.items;
}

TEST(WetBulbAloft, PlanViewAt100hPaIsTheReferenceOfTheDumpedTemperatureAndDewpoint) {
  zvtest::BatchFolder bf(false);
  ASSERT_EQ(bf.run("WBPT100", "TEMP 100 DUMP\nDWPT 100 DUMP\nWBPT 100 DUMP\nTHTAWB 100 DUMP\n"), 0) << bf.err;
  const std::vector<Block> b = zvtest::read_grid_dump(bf.dump());
  ASSERT_EQ(b.size(), 4u);
  for (const Block& x : b) ASSERT_EQ(x.v.size(), b[0].v.size()) << x.items;
  const Block &t = b[0], &td = b[1];
  for (std::size_t k = 2; k < 4; ++k) {
    expect_possible(b[k], "plan view");
    ASSERT_EQ(present(b[k]).size(), b[k].v.size()) << b[k].items;
  }
  // The air is as cold and dry as the case needs: dewpoints below 200 K.
  EXPECT_LT(*std::min_element(td.v.begin(), td.v.end()), -73.2);
  // The reference at the driest, the coldest and a few spread points.
  std::vector<std::size_t> at = {
      static_cast<std::size_t>(std::min_element(td.v.begin(), td.v.end()) - td.v.begin()),
      static_cast<std::size_t>(std::min_element(t.v.begin(), t.v.end()) - t.v.begin()),
      static_cast<std::size_t>(std::max_element(td.v.begin(), td.v.end()) - td.v.begin())};
  for (std::size_t k = 0; k < 4; ++k) at.push_back(t.v.size() * (2 * k + 1) / 8);
  for (std::size_t k : at) {
    const double want = zvtest::wet_bulb_potential(t.v[k], td.v[k], 100.0);
    EXPECT_NEAR(b[2].v[k], want, 0.6) << "point " << k << ": " << t.v[k] << " " << td.v[k];
    EXPECT_NEAR(b[3].v[k], b[2].v[k], 1e-3) << "point " << k;
  }
}

TEST(WetBulbAloft, SectionsUpToTheTopArePossibleValues) {
  zvtest::BatchFolder bf(false);
  ASSERT_EQ(bf.run("WBPTSECT", "XSCT 30 100 50 100\nWBPT DUMP\nTHTAWB DUMP\nTSCT 40 100\nWBPT DUMP\n"), 0) << bf.err;
  const std::vector<Block> b = zvtest::read_grid_dump(bf.dump());
  ASSERT_EQ(b.size(), 3u);
  for (const Block& x : b) expect_possible(x, "section");
  // Typed on one line with its set-up, after a plan view of another field.
  ASSERT_EQ(bf.run("WBPTLINE", "HGHT 500\nWBPT DUMP/XSCT 30 100 50 100\n"), 0) << bf.err;
  const std::vector<Block> c = zvtest::read_grid_dump(bf.dump());
  ASSERT_EQ(c.size(), 1u);
  expect_possible(c.back(), "one-line section");
}

// The "/" between the field and the set-up ends the field's group; the
// refusal names the field as the user typed it, typed on the command line
// and as a macro line.
TEST(WetBulbAloft, RefusalOfAFieldBesideATimeSectionNamesTheFieldAsTyped) {
  zvtest::BatchFolder bf(false);
  const int st = bf.run_args({bf.data, "DCAPE/TSCT 38 97"});
  EXPECT_NE(st, 0) << bf.err;
  EXPECT_NE(bf.err.find("command \"DCAPE\" failed: "), std::string::npos) << bf.err;
  EXPECT_EQ(bf.err.find("DCAPE&"), std::string::npos) << bf.err;
  EXPECT_NE(bf.run("DCAPELINE", "TEMP 500\nDCAPE/TSCT 38 97\n"), 0) << bf.err;
  EXPECT_NE(bf.err.find("command \"DCAPE\" (line 3 of "), std::string::npos) << bf.err;
  EXPECT_EQ(bf.err.find("DCAPE&"), std::string::npos) << bf.err;
}

}  // namespace

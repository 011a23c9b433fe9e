// Words whose conventions macros and scripts rely on, run as a user runs
// them (macros in automatic mode, the grids read back from GRIDS.OUT):
//  - CFA takes the level of the largest positive frontal advection
//    parameter P = -(u dT/dx + v dT/dy) |grad T| 1.0E9 (warm advection
//    across a strong gradient), WFA the level of the most negative one: on a
//    file of uniform warm advection of 1.0E-4 K/s across 1.0E-5 K/m (P = 1
//    exactly) CFA gives the lowest level everywhere and WFA nothing; across
//    half that gradient (P = 0.5) neither gives a level; the same wind
//    reversed (cold advection) turns the two round.
//  - SYSRWIND takes the item after it as the field whose motion it
//    subtracts from the wind, and passes over the item left of it together
//    with itself: "UCMP SYSRWIND HGHT 500 WIND 500" leaves the relative wind
//    as a vector (UCMP is not run), "UCMP X SYSRWIND HGHT 500 WIND 500"
//    takes its u.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

using Block = zvtest::DumpedGrid;

constexpr double MISSING = 9.9e31;  // as GRIDS.OUT writes it

// A Lambert QDX file of nx by ny points 100 km apart (its stored grid
// distance) whose temperature falls eastward by `step` kelvin per point at
// every level (a gradient of step / 100 km) under a uniform west wind u.
// Whole-kelvin and half-kelvin steps keep the differences exact.
std::string write_advection_run(const zvtest::ProgDir& pd, const std::string& ext, double step, double u) {
  const int nx = 21, ny = 15;
  const double d = 100000.0;
  fs::create_directories(pd.at("MODEL"));
  zv::qdxw::FileLayout layout;
  layout.model = "ADVA";
  layout.version = 3;
  layout.ixe = nx;
  layout.jye = ny;
  layout.gds = zv::qdxw::gds_211(3);
  layout.gds[1] = nx;
  layout.gds[2] = ny;
  layout.data_path = pd.at("MODEL") + "/26121200." + ext;
  layout.inv_dir = pd.at("MODEL") + "/MODEL/2026-12-12-00";
  layout.inv_name = ext + ".INV";
  layout.grid_prefix = ext;
  std::vector<zv::qdxw::Field> fields;
  auto add = [&](const char* name, const char* level, const std::function<double(int, int)>& f) {
    zv::qdxw::Field fd{name, level, 0, {}};
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) fd.values.push_back(static_cast<float>(f(i, j)));
    fields.push_back(std::move(fd));
  };
  add("ALAT", " SFC", [](int, int j) { return 30.0 + 0.9 * j; });
  add("ALON", " SFC", [](int i, int) { return -115.0 + 1.1 * i; });
  add("DMAP", " SFC", [&](int, int) { return d; });
  add("FFFF", " SFC", [](int, int) { return 1.0e-4; });
  add("GRDX", " SFC", [](int i, int) { return i; });
  add("GRDY", " SFC", [](int, int j) { return j; });
  for (const char* level : {"1000", " 850", " 700", " 500"}) {
    add("TEMP", level, [&](int i, int) { return 280.0 - step * (i - 11); });
    add("UGRD", level, [&](int, int) { return u; });
    add("VGRD", level, [](int, int) { return 0.0; });
    add("HGHT", level, [](int, int) { return 1000.0; });
  }
  return zv::qdxw::write(layout, fields);
}

// The blocks of "DUMP CFA 700" and "DUMP WFA 700" on the run.
std::vector<Block> fronts_aloft(const zvtest::ProgDir& pd, const std::string& ext) {
  pd.write_text("MACROS/FRONTS.CMD", "EMAC\nDUMP CFA 700\nTEMP 850\nWFA 700 DUMP\n");
  std::remove(pd.at("GRIDS.OUT").c_str());
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200." + ext, "FRONTS."}, 300, why);
  EXPECT_GE(st, 0) << why;
  return zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
}

// Every point away from the edges holds `want`.
void expect_inside(const Block& b, double want) {
  ASSERT_EQ(b.nx, 21);
  ASSERT_EQ(b.ny, 15);
  ASSERT_EQ(b.v.size(), 21u * 15u);
  for (int j = 2; j < b.ny; ++j)
    for (int i = 2; i < b.nx; ++i) {
      const double v = b.v[static_cast<std::size_t>(j - 1) * 21 + static_cast<std::size_t>(i - 1)];
      ASSERT_EQ(v, want) << "point " << i << "," << j << " of " << b.items;
    }
}

}  // namespace

TEST(WordConventions, CfaTakesTheLargestPositiveAdvectionAndWfaTheMostNegative) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  struct Case {
    const char* ext;
    double step, u;      // kelvin per point eastward, west wind (m/s)
    double cfa, wfa;     // the levels expected
  } cases[] = {
      // Warm advection 10 m/s x 1.0E-5 K/m = 1.0E-4 K/s across 1.0E-5 K/m:
      // P = 1 at every level, the lowest level taken.
      {"UWA", 1.0, 10.0, 1000.0, MISSING},
      // Half that gradient with the same advection: P = 0.5, no level.
      {"HWA", 0.5, 20.0, MISSING, MISSING},
      // The wind reversed: cold advection, P = -1.
      {"UCA", 1.0, -10.0, MISSING, 1000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    ASSERT_EQ(write_advection_run(pd, c.ext, c.step, c.u), "");
    const std::vector<Block> b = fronts_aloft(pd, c.ext);
    ASSERT_EQ(b.size(), 2u) << pd.read_text("ZORVANTIX.LOG");
    expect_inside(b[0], c.cfa);
    expect_inside(b[1], c.wfa);
  }
}

// SYSRWIND on the sample run (its next hour gives the motion).  The motion
// of the 500 hPa height ("CALCSYSMO HGHT 500", a vector) subtracted from
// the 500 hPa wind is what "SYSRWIND HGHT 500 WIND 500" leaves; the motion
// of the temperature field is another; the item left of SYSRWIND is not run.
TEST(WordConventions, SysrwindTakesItsFieldAfterItAndPassesOverTheItemLeftOfIt) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  pd.write_text("MACROS/SRW.CMD",
                "EMAC\n"
                "DUMP WIND 500\n"                              // 0, 1
                "DUMP CALCSYSMO HGHT 500\n"                    // 2, 3
                "TEMP 850\n"
                "SYSRWIND HGHT 500 WIND 500 DUMP\n"            // 4, 5
                "DUMP SYSRWIND TEMP 500 WIND 500\n"            // DUMP passed over: nothing
                "SYSRWIND TEMP 500 WIND 500 DUMP\n"            // 6, 7
                "UCMP SYSRWIND HGHT 500 WIND 500 DUMP\n"       // 8, 9: UCMP passed over
                "UCMP X SYSRWIND HGHT 500 WIND 500 DUMP\n"     // 10: u
                "VCMP X SYSRWIND HGHT 500 WIND 500 DUMP\n");   // 11: v
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "SRW."}, 300, why);
  ASSERT_GE(st, 0) << why;
  const std::vector<Block> b = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(b.size(), 12u) << pd.read_text("ZORVANTIX.LOG");
  const std::size_t n = b[0].v.size();
  ASSERT_GT(n, 0u);
  for (const Block& x : b) ASSERT_EQ(x.v.size(), n) << x.items;
  int moved = 0;
  for (std::size_t k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    const double mu = b[2].v[k], mv = b[3].v[k];
    if (mu == MISSING || mv == MISSING) {
      EXPECT_EQ(b[4].v[k], MISSING);
      continue;
    }
    if (mu != 0.0 || mv != 0.0) ++moved;
    // The dump's five decimals.
    EXPECT_NEAR(b[4].v[k], b[0].v[k] - mu, 2e-5);
    EXPECT_NEAR(b[5].v[k], b[1].v[k] - mv, 2e-5);
  }
  EXPECT_GT(moved, 0) << "the height pattern does not move between the hours";
  // The temperature pattern moves otherwise than the height pattern.
  EXPECT_NE(b[6].v, b[4].v);
  // UCMP left of SYSRWIND is passed over: the vector stays.
  EXPECT_EQ(b[8].v, b[4].v);
  EXPECT_EQ(b[9].v, b[5].v);
  // With a spare item between, the component words take the relative wind.
  EXPECT_EQ(b[10].v, b[4].v);
  EXPECT_EQ(b[11].v, b[5].v);
}

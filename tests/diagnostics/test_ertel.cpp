// Ertel potential vorticity ("ERPV") on closed-form flat-grid columns: an
// f-plane at rest with uniform stratification (-g f dth/dp), a baroclinic
// atmosphere in thermal-wind balance against the textbook form
// -g [(zeta + f) dth/dp - dv/dp dth/dx + du/dp dth/dy] (Bluestein 1993;
// Hoskins, McIntyre and Robertson 1985) at every level, the level-list
// lines and statuses, the rising of a potential temperature that does not
// rise, and the lower bounds of vorticity and q.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/progress.h"
#include "diagnostics/ertel.h"
#include "diagnostics/flat_grid.h"
#include "diagnostics/pv_atmos.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;
constexpr double G = 9.81;
using zvtest::pvatmos::Baroclinic;
using zvtest::pvatmos::KAPPA;
using zvtest::pvatmos::pressure;
using zvtest::pvatmos::theta0;

// -g f dth/dp of the uniform stratification, in PVU.
double resting(double f, double p_hpa) { return G * f * KAPPA * theta0(p_hpa) / (100.0 * p_hpa) * 1.0E6; }

const std::vector<int> TEN = {1000, 925, 850, 700, 600, 500, 400, 300, 250, 200};

struct Ertel : zvtest::FlatGrid {
  std::vector<float> grids;
  std::vector<std::string> progress;
  void SetUp() override {
    FlatGrid::SetUp();
    g_progress_hooks.begin = [this](std::string_view what) { progress.emplace_back(what); };
    levels(TEN);
    fields["THTA"] = [](float, float, const std::string& l, int) { return static_cast<float>(theta0(pressure(l))); };
    fields["HGHT"] = [](float, float, const std::string& l, int) {
      return static_cast<float>(44330.77 * (1.0 - std::pow(pressure(l) / 1013.25, 0.190263)));
    };
    set("UGRD", [](float, float) { return 0.0f; });
    set("VGRD", [](float, float) { return 0.0f; });
  }
  void TearDown() override {
    g_progress_hooks.reset();
    FlatGrid::TearDown();
  }
  // The level list, in file order (top first, as files often hold it).
  void levels(const std::vector<int>& ps) {
    std::string s;
    for (auto it = ps.rbegin(); it != ps.rend(); ++it) {
      char b[8];
      std::snprintf(b, sizeof b, "%4d", *it);
      s += b;
    }
    fx.dir.write_text("CURRLEV.DSP", s);
  }
  int run(const char* level) {
    grids.assign(3 * n(), 7.0f);
    GRIDHDR.LEVEL = level;
    GRIDHDR.FHR = 0;
    int iret = -1;
    CALCERPV(grids, current_grid_nav(), nx, ny, 2, iret);
    for (std::size_t k = 0; k < n(); ++k) {
      EXPECT_EQ(grids[k], 7.0f);
      EXPECT_EQ(grids[2 * n() + k], 7.0f);
    }
    EXPECT_EQ(GRIDHDR.LEVEL.str(), level);
    return iret;
  }
  float r(int i, int j) const { return grids[n() + at(i, j)]; }
};

TEST_F(Ertel, RestingUniformStratificationAtEveryLevel) {
  // The potential vorticity of this atmosphere varies as p^-1.29; it is
  // found on the half levels between neighbouring levels and taken linearly
  // in the Exner function to the level, where the chord lies up to 2 % above
  // the curve (levels up to 200 hPa apart here); the bottom and top levels
  // are extrapolated from the two nearest half levels (up to 3 %).
  for (int p : TEN) {
    SCOPED_TRACE(p);
    char code[8];
    std::snprintf(code, sizeof code, "%4d", p);
    ASSERT_EQ(run(code), 0) << fx.log();
    const double expect = resting(f0, p);
    const double tol = p == 1000 || p == 200 ? 0.04 : 0.025;
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) ASSERT_NEAR(r(i, j), expect, tol * expect) << i << "," << j;
  }
  EXPECT_TRUE(logged("CALCERPV: LEVEL COUNT = 10"));
  for (const char* l : {"CALCERPV: LEVEL = 1000", "CALCERPV: LEVEL =  925", "CALCERPV: LEVEL =  200"})
    EXPECT_TRUE(logged(l)) << l;
  // The stream functions of the lowest and highest half levels are solved
  // for the levels next to them, with the progress service running.
  EXPECT_FALSE(progress.empty());
}

// The baroclinic atmosphere of pv_atmos.h against the textbook value at
// every level, with the tolerances of the resting atmosphere (2.5 % inside
// the column, 4 % at the bottom and top levels, where the shear takes the
// non-divergent wind of the outer half level, which this flow equals): a
// shear term of the wrong sign, missing or halved shows.
TEST_F(Ertel, BaroclinicColumnAgreesWithTheTextbookForm) {
  const Baroclinic a;
  f0 = static_cast<float>(a.f);
  fields["THTA"] = [a](float, float y, const std::string& l, int) { return static_cast<float>(a.theta(pressure(l), y)); };
  fields["UGRD"] = [a](float, float y, const std::string& l, int) { return static_cast<float>(a.u(pressure(l), y)); };
  auto exact = [&](double p) { return a.pv(p, G); };
  for (int p : TEN) {
    SCOPED_TRACE(p);
    char code[8];
    std::snprintf(code, sizeof code, "%4d", p);
    ASSERT_EQ(run(code), 0) << fx.log();
    const double q = exact(p);
    const double tol = p == 1000 || p == 200 ? 0.04 : 0.025;
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) ASSERT_NEAR(r(i, j), q, tol * q) << i << "," << j;
  }
}

TEST_F(Ertel, LevelListStatuses) {
  struct Case {
    std::vector<int> list;
    const char* level;
    int iret;
    const char* line;
  } cases[] = {
      {{1000, 850, 700, 500, 300}, " 700", 0, "CALCERPV: LEVEL COUNT = 5"},
      {{1000, 850, 700, 500}, " 700", 2, "CALCERPV: LEVEL COUNT = 4"},
      {{1000, 850, 700, 500, 300}, " 600", 2, "CALCERPV: LEVEL  600 IS NOT ONE OF THE PRESSURE LEVELS"},
      {{1000, 850, 700, 500, 300}, "H100", 2, "CALCERPV: LEVEL H100 IS NOT ONE OF THE PRESSURE LEVELS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    levels(c.list);
    EXPECT_EQ(run(c.level), c.iret);
    EXPECT_TRUE(logged(c.line)) << fx.log();
    if (c.iret == 0) {
      for (int p : c.list) {
        char line[40];
        std::snprintf(line, sizeof line, "CALCERPV: LEVEL = %4d", p);
        EXPECT_TRUE(logged(line)) << line;
      }
      EXPECT_GT(r(5, 5), 0.0f);
      EXPECT_LT(r(5, 5), 100.0f);
    } else {
      for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(grids[n() + k], MISS);
    }
  }
  std::remove(fx.dir.at("CURRLEV.DSP").c_str());
  EXPECT_EQ(run(" 700"), 1);
  EXPECT_TRUE(logged("****ERROR OPENING CURRLEV.DSP"));
  EXPECT_EQ(r(3, 3), MISS);
  // A field that cannot be had.
  levels(TEN);
  fields.erase("HGHT");
  EXPECT_EQ(run(" 500"), 3);
  EXPECT_TRUE(logged("CALCERPV: NO HGHT AT 1000, ERPV NOT COMPUTED")) << fx.log();
  EXPECT_EQ(r(3, 3), MISS);
}

TEST_F(Ertel, PotentialTemperatureThatDoesNotRiseIsRaisedByAHundredthPerLevel) {
  // Constant, then falling with height: both become 0.01 K per level.
  for (const auto& th : {std::function<float(double)>([](double) { return 300.0f; }),
                         std::function<float(double)>([](double p) { return static_cast<float>(200.0 + 0.1 * p); })}) {
    fields["THTA"] = [th](float, float, const std::string& l, int) { return th(pressure(l)); };
    ASSERT_EQ(run(" 500"), 0);
    // dth/dp about 0.01 K over the 100 hPa around 500 hPa: -g f dth/dp.
    const double expect = G * f0 * 0.01 / 10000.0 * 1.0E6;
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) ASSERT_NEAR(r(i, j), expect, 0.1 * expect) << i << "," << j;
  }
}

TEST_F(Ertel, AnticyclonicFlowMeetsTheLowerBounds) {
  // Vorticity -3f: the absolute vorticity is held at 1.0E-8, so the result
  // is that of a resting atmosphere with f = 1.0E-8 where that stays above
  // the bound of q, 1.0E-8 (1.0E-4 PVU): at 500 hPa; at 1000 hPa q is held.
  // With a potential temperature raised by only 0.01 K per level q is held
  // at every level.
  set("UGRD", [this](float, float y) { return static_cast<float>(3.0 * f0 * y); });
  ASSERT_GT(resting(1.0E-8, 500.0), 1.5E-4);
  ASSERT_LT(resting(1.0E-8, 1000.0), 0.8E-4);
  for (const auto& [level, expect] : {std::pair{" 500", resting(1.0E-8, 500.0)}, std::pair{"1000", 1.0E-4}}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(run(level), 0);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) ASSERT_NEAR(r(i, j), expect, 0.04 * expect) << i << "," << j;
  }
  set("THTA", [](float, float) { return 300.0f; });
  for (const char* level : {"1000", " 500", " 200"}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(run(level), 0);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) ASSERT_NEAR(r(i, j), 1.0E-4f, 1.0E-9f) << i << "," << j;
  }
}

}  // namespace

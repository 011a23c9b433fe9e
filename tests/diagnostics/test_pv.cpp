// Isobaric potential vorticity and its advection on closed-form flat-grid
// atmospheres: an f-plane with uniform stratification (exact layer values),
// a layer of uniform potential temperature (0, not a division by zero), a
// baroclinic atmosphere in thermal-wind balance against the textbook form
// -g [(zeta + f) dth/dp - dv/dp dth/dx + du/dp dth/dy] (Bluestein 1993;
// Hoskins, McIntyre and Robertson 1985), the advection words, and the
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "diagnostics/flat_grid.h"
#include "diagnostics/pv.h"

using namespace zv;

namespace {

constexpr float MISS = 9.9E31f;
constexpr double G = 9.80616, KAPPA = 0.2857143, CP = 1004.5;

// Potential temperature of uniform stratification: an isothermal 250 K
// atmosphere, th = 250 (1000 / p)^kappa.
double theta0(double p) { return 250.0 * std::pow(1000.0 / p, KAPPA); }

// The pressure of a level code; NaN (not stored) for any other code.
double pressure(const std::string& level) {
  return level.find_first_not_of(' ') == std::string::npos ? std::nan("") : std::stod(level);
}

struct Pv : zvtest::FlatGrid {
  std::vector<float> grids;
  void layer(const char* l1, const char* l2) {
    GRIDHDR.LAYER[0] = l1;
    GRIDHDR.LAYER[1] = l2;
  }
  // Runs the word into plane 2 of a three-plane stack; plane 1 and 3 must
  // stay as they were.
  int run(const char* word) {
    grids.assign(3 * n(), 7.0f);
    const int st = CALCPV(grids, 2, nx, ny, word);
    for (std::size_t k = 0; k < n(); ++k) {
      EXPECT_EQ(grids[k], 7.0f);
      EXPECT_EQ(grids[2 * n() + k], 7.0f);
    }
    return st;
  }
  float r(int i, int j) const { return grids[n() + at(i, j)]; }
  // A wind with relative vorticity c, the same at every level.
  void solid_vorticity(double c) {
    set("UGRD", [c](float, float y) { return static_cast<float>(-c * y); });
    set("VGRD", [](float, float) { return 0.0f; });
  }
  void stratified(double offset = 0.0) {
    fields["THTA"] = [offset](float, float, const std::string& l, int) {
      return static_cast<float>(theta0(pressure(l)) + offset);
    };
  }
};

TEST_F(Pv, UniformStratificationOnAnFPlaneIsExactAndSymmetricInTheLayer) {
  struct Case {
    double vorticity;
    const char* l1;
    const char* l2;
  } cases[] = {{0.0, " 500", " 400"}, {0.0, " 850", " 700"}, {5.0E-5, " 500", " 400"},
               {-3.0E-5, " 300", " 250"}, {5.0E-5, " 400", " 500"}};
  stratified();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.l1) + c.l2);
    solid_vorticity(c.vorticity);
    layer(c.l1, c.l2);
    GRIDHDR.LEVEL = " 700";
    ASSERT_EQ(run("PVTA"), 0) << fx.log();
    const double p1 = std::stod(c.l1), p2 = std::stod(c.l2);
    const double expect = G * 1.0E6 * (f0 + c.vorticity) * (theta0(p2) - theta0(p1)) / (100.0 * (p1 - p2));
    EXPECT_GT(expect, 0.0);  // a stable layer in the northern hemisphere
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) ASSERT_NEAR(r(i, j), expect, 2.0E-5 * expect) << i << "," << j;
    // The selection is the caller's again.
    EXPECT_EQ(GRIDHDR.LEVEL.str(), " 700");
    EXPECT_EQ(GRIDHDR.LAYER[0].str(), c.l1);
    EXPECT_EQ(GRIDHDR.LAYER[1].str(), c.l2);
    EXPECT_EQ(IPRGMSG, 1);
  }
}

TEST_F(Pv, LayerOfUniformPotentialTemperatureGivesZero) {
  set("THTA", [](float, float) { return 310.0f; });
  solid_vorticity(4.0E-5);
  layer(" 500", " 400");
  ASSERT_EQ(run("PVTA"), 0);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) ASSERT_EQ(r(i, j), 0.0f);
}

// Sloping isentropes: th = th0(p) - B y, and the westerly wind of thermal-
// wind balance on the f-plane, u = U0 - (cp B / f) (p / 1000)^kappa, plus a
// barotropic shear of vorticity c.  The exact potential vorticity at p:
// -g [(f + c) dth0/dp + du/dp (-B)].
TEST_F(Pv, BaroclinicLayerAgreesWithTheTextbookFormAtMidLayer) {
  const double B = 3.0E-5, U0 = 300.0, c = 2.0E-5;
  const double f = f0;
  fields["THTA"] = [B](float, float y, const std::string& l, int) {
    return static_cast<float>(theta0(pressure(l)) - B * y);
  };
  fields["UGRD"] = [=](float, float y, const std::string& l, int) {
    return static_cast<float>(U0 - CP * B / f * std::pow(pressure(l) / 1000.0, KAPPA) - c * y);
  };
  set("VGRD", [](float, float) { return 0.0f; });
  auto exact = [&](double p_hpa) {
    const double p = 100.0 * p_hpa;
    const double dth_dp = -KAPPA * theta0(p_hpa) / p;
    const double du_dp = -CP * B / f * KAPPA / p * std::pow(p_hpa / 1000.0, KAPPA);
    return -G * ((f + c) * dth_dp + du_dp * -B) * 1.0E6;
  };
  // The baroclinic term is a tenth of the whole here, so a wrong sign or
  // a missing term shows.
  const double q = exact(450.0);
  EXPECT_GT(std::fabs(-G * (-B) * (-CP * B / f * KAPPA / 45000.0 * std::pow(0.45, KAPPA)) * 1.0E6), 0.05 * q);
  for (const auto& [l1, l2] : {std::pair{" 500", " 400"}, std::pair{" 400", " 500"}}) {
    layer(l1, l2);
    ASSERT_EQ(run("PVTA"), 0);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) ASSERT_NEAR(r(i, j), q, 0.02 * q) << i << "," << j;
  }
}

TEST_F(Pv, EquivalentPotentialTemperatureWordsUseTheirOwnTemperature) {
  // THTE and THTS stored as the potential temperature plus a constant: the
  // same differences, so the same values as PVTA; without them the words
  // fail with a missing plane.
  stratified();
  solid_vorticity(1.0E-5);
  layer(" 700", " 500");
  ASSERT_EQ(run("PVTA"), 0);
  const float pvta = r(4, 5);
  fields["THTE"] = [](float, float, const std::string& l, int) { return static_cast<float>(theta0(pressure(l)) + 25.0); };
  fields["THTS"] = [](float, float, const std::string& l, int) { return static_cast<float>(theta0(pressure(l)) + 40.0); };
  for (const char* w : {"PVTE", "PVTS"}) {
    ASSERT_EQ(run(w), 0) << w;
    EXPECT_NEAR(r(4, 5), pvta, 1.0E-4 * pvta) << w;
  }
  fields.erase("THTS");
  EXPECT_NE(run("PVTS"), 0);
  EXPECT_EQ(r(4, 5), MISS);
}

TEST_F(Pv, AdvectionOfUniformPvIsZeroAndTheFrameKeepsThePv) {
  stratified();
  set("UGRD", [](float, float) { return 12.0f; });
  set("VGRD", [](float, float) { return -7.0f; });
  layer(" 500", " 400");
  ASSERT_EQ(run("PVTA"), 0);
  const float pv = r(1, 1);
  ASSERT_EQ(run("PVAA"), 0);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const bool frame = i == 1 || j == 1 || i == nx || j == ny;
      ASSERT_NEAR(r(i, j), frame ? pv : 0.0f, frame ? 1.0E-5f * pv : 1.0E-12f) << i << "," << j;
    }
}

TEST_F(Pv, AdvectionOfAPvGradient) {
  // u = -b (y + y0)^2 / 2 and v = a (x + x0)^2 / 2, the same at both levels,
  // have vorticity a (x + x0) + b (y + y0): PV rises linearly eastwards and
  // northwards, and its advection is -(u dq/dx + v dq/dy) exactly for
  // centred differences.  (Offsets keep every wind difference non-zero.)
  stratified();
  const double a = 1.0E-11, b = 2.0E-11, x0 = 1.0E6, y0 = 2.0E6;
  fields["UGRD"] = [=](float, float y, const std::string&, int) { return static_cast<float>(-0.5 * b * (y + y0) * (y + y0)); };
  fields["VGRD"] = [=](float x, float, const std::string&, int) { return static_cast<float>(0.5 * a * (x + x0) * (x + x0)); };
  layer(" 500", " 400");
  ASSERT_EQ(run("PVAA"), 0);
  const double s = G * 1.0E6 * (theta0(400.0) - theta0(500.0)) / (100.0 * 100.0);
  // Points whose neighbours are interior too (the frame's vorticity is
  // one-sided).
  for (int j = 3; j <= ny - 2; ++j)
    for (int i = 3; i <= nx - 2; ++i) {
      const double xm = x(i) + x0, ym = y(j) + y0;
      const double u = -0.5 * b * ym * ym, v = 0.5 * a * xm * xm;
      const double expect = -(u * s * a + v * s * b);
      ASSERT_NEAR(r(i, j), expect, 2.0E-3 * std::fabs(expect)) << i << "," << j;
    }
}

TEST_F(Pv, GridsOfTwoRowsOrColumnsKeepThePv) {
  stratified();
  solid_vorticity(0.0);
  set("VGRD", [](float, float) { return 3.0f; });
  layer(" 500", " 400");
  for (const auto& [cols, rows] : {std::pair{2, 9}, std::pair{9, 2}}) {
    nx = cols;
    ny = rows;
    ASSERT_EQ(run("PVTA"), 0);
    const std::vector<float> pv(grids.begin() + static_cast<std::ptrdiff_t>(n()),
                                grids.begin() + static_cast<std::ptrdiff_t>(2 * n()));
    ASSERT_EQ(run("PVAA"), 0);
    for (std::size_t k = 0; k < n(); ++k) EXPECT_EQ(grids[n() + k], pv[k]);
  }
}

TEST_F(Pv, FailuresLeaveAMissingPlaneAndSayWhy) {
  stratified();
  solid_vorticity(0.0);
  struct Case {
    const char* l1;
    const char* l2;
    const char* word;
    const char* missing_field;
    const char* line;
  } cases[] = {
      {" 500", " 500", "PVTA", nullptr, "CALCPV: LAYER  500  500 HAS NO DEPTH, PVTA NOT COMPUTED"},
      {"    ", "    ", "PVAA", nullptr, "HAS NO DEPTH, PVAA NOT COMPUTED"},
      {" 500", "    ", "PVTA", nullptr, "CALCPV: NO TEMPERATURE AT     , PVTA NOT COMPUTED"},
      {" 500", " 400", "PVTA", "VGRD", "CALCPV: NO VGRD AT  400, PVTA NOT COMPUTED"},
      {" 500", " 400", "PVTA", "DMAP", "CALCPV: NO DMAP GRID, PVTA NOT COMPUTED"},
      {" 500", " 400", "PVXX", nullptr, "CALCPV: UNKNOWN KEYWORD, PVXX NOT COMPUTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    install();
    stratified();
    solid_vorticity(0.0);
    if (c.missing_field) fields.erase(c.missing_field);
    layer(c.l1, c.l2);
    EXPECT_NE(run(c.word), 0);
    for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(grids[n() + k], MISS);
    EXPECT_TRUE(logged(c.line)) << fx.log();
    EXPECT_EQ(GRIDHDR.LAYER[0].str(), c.l1);
  }
}

TEST_F(Pv, AMissingInputReachesOnlyItsNeighbours) {
  fields["THTA"] = [this](float xx, float yy, const std::string& l, int) {
    return xx == x(6) && yy == y(5) ? MISS : static_cast<float>(theta0(pressure(l)));
  };
  solid_vorticity(0.0);
  layer(" 500", " 400");
  ASSERT_EQ(run("PVTA"), 0);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const bool near = std::abs(i - 6) <= 1 && std::abs(j - 5) <= 1;
      if (near) EXPECT_EQ(r(i, j), MISS) << i << "," << j;
      else EXPECT_LT(r(i, j), 1.0E3f) << i << "," << j;
    }
}

}  // namespace

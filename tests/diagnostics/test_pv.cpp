// Potential vorticity of pressure and isentropic layers and its advection.
// Pressure layers on closed-form flat-grid atmospheres: an f-plane with uniform stratification (exact layer values),
// a layer of uniform potential temperature (0, not a division by zero), a
// baroclinic atmosphere in thermal-wind balance against the textbook form
// -g [(zeta + f) dth/dp - dv/dp dth/dx + du/dp dth/dy] (Bluestein 1993;
// Hoskins, McIntyre and Robertson 1985), the advection words, and the
// failures.  Isentropic layers on written files of closed-form fields: the
// layer of 10 K over 75 hPa, the baroclinic atmosphere again, the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "diagnostics/flat_grid.h"
#include "diagnostics/function_file.h"
#include "diagnostics/pv.h"
#include "diagnostics/pv_atmos.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;
constexpr double G = 9.80616;
using zvtest::pvatmos::Baroclinic;
using zvtest::pvatmos::KAPPA;
using zvtest::pvatmos::pressure;
using zvtest::pvatmos::theta0;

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
    const int st = CALCPV(grids, 2, current_grid_nav(), nx, ny, word);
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

// The baroclinic atmosphere of pv_atmos.h: "PVTA" of the 500-400 hPa layer
// against the textbook value at 450 hPa within 2 % (the layer differences
// stand for the mid-layer derivatives to under 1 %).
TEST_F(Pv, BaroclinicLayerAgreesWithTheTextbookFormAtMidLayer) {
  const Baroclinic a;
  f0 = static_cast<float>(a.f);
  fields["THTA"] = [a](float, float y, const std::string& l, int) { return static_cast<float>(a.theta(pressure(l), y)); };
  fields["UGRD"] = [a](float, float y, const std::string& l, int) { return static_cast<float>(a.u(pressure(l), y)); };
  set("VGRD", [](float, float) { return 0.0f; });
  const double q = a.pv(450.0, G);
  EXPECT_GT(std::fabs(a.shear_term(450.0, G)), 0.1 * q);  // a wrong sign or a missing term shows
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

TEST_F(Pv, AdvectionOfUniformPvIsZeroAndTheFrameIsMissing) {
  stratified();
  set("UGRD", [](float, float) { return 12.0f; });
  set("VGRD", [](float, float) { return -7.0f; });
  layer(" 500", " 400");
  ASSERT_EQ(run("PVAA"), 0);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const bool frame = i == 1 || j == 1 || i == nx || j == ny;
      if (frame) ASSERT_EQ(r(i, j), MISS) << i << "," << j;
      else ASSERT_NEAR(r(i, j), 0.0f, 1.0E-12f) << i << "," << j;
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

// --- Isentropic layers ---------------------------------------------------

constexpr int INX = 21, INY = 17;
constexpr double IDX = 20000.0;
double iym(int j) { return (j - INY / 2) * IDX; }

struct Ipv {
  std::vector<float> grids;
  int run(const char* l1, const char* l2, const char* word) {
    const std::size_t n = static_cast<std::size_t>(INX * INY);
    grids.assign(3 * n, 7.0f);
    GRIDHDR.LEVEL = l1;
    const int st = CALCIPV(grids, current_grid_nav(), INX, INY, 2, Name4(l1), Name4(l2), word);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(grids[k], 7.0f);
      EXPECT_EQ(grids[2 * n + k], 7.0f);
    }
    return st;
  }
  float r(int i, int j) const { return grids[static_cast<std::size_t>(INX * INY + j * INX + i)]; }
};

// Potential temperature rising 10 K from 700 to 625 hPa, at rest, f = 1.0E-4:
// the surfaces I300 and I310 lie on those levels.
double example(const std::string& n, int p, int, int) {
  if (n == "DMAP") return IDX;
  if (n == "FFFF") return 1.0E-4;
  if (n == "THTA") return 300.0 + 10.0 * (700.0 - p) / 75.0;
  if (n == "UGRD") return 10.0;
  if (n == "VGRD") return -5.0;
  if (n == "PRES") return 1010.0;
  return std::nan("");
}

TEST(Ipv, ExampleLayerGivesItsValueInBothUnitsAndBothOrders) {
  zvtest::FunctionFile file(INX, INY, IDX, {0}, {1000, 900, 800, 700, 625, 550, 500, 400, 300, 200},
                            {"THTA", "UGRD", "VGRD"}, example);
  const double ipvo = 0.0980616 * 1.0E-4 * 10.0 / 75.0;
  struct Case {
    const char* l1;
    const char* l2;
    const char* word;
    double expect;
  } cases[] = {{"I300", "I310", "IPVO", ipvo}, {"I310", "I300", "IPVO", ipvo}, {"I300", "I310", "IPVU", ipvo * 1.0E6}};
  Ipv t;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.l1) + c.l2 + c.word);
    ASSERT_EQ(t.run(c.l1, c.l2, c.word), 0) << file.fx.log();
    for (int j = 0; j < INY; ++j)
      for (int i = 0; i < INX; ++i) ASSERT_NEAR(t.r(i, j), c.expect, 1.0E-4 * c.expect) << i << "," << j;
    EXPECT_EQ(GRIDHDR.LEVEL.str(), c.l1);
  }
  EXPECT_NEAR(ipvo * 1.0E6, 1.31, 0.005);
  // Uniform potential vorticity: no advection inside, the frame missing.
  ASSERT_EQ(t.run("I300", "I310", "IPVA"), 0);
  for (int j = 0; j < INY; ++j)
    for (int i = 0; i < INX; ++i) {
      const bool frame = i == 0 || j == 0 || i == INX - 1 || j == INY - 1;
      if (frame) ASSERT_EQ(t.r(i, j), MISS) << i << "," << j;
      else ASSERT_NEAR(t.r(i, j), 0.0, 1.0E-20) << i << "," << j;
    }
}

TEST(Ipv, FailuresLeaveAMissingPlane) {
  zvtest::FunctionFile file(INX, INY, IDX, {0}, {1000, 900, 800, 700, 625, 550, 500, 400, 300, 200},
                            {"THTA", "UGRD"}, example);  // no VGRD
  Ipv t;
  struct Case {
    const char* l1;
    const char* l2;
    const char* word;
    const char* line;
  } cases[] = {{"I300", "I310", "IPVO", "CALCIPV: NO VGRD ON I310, IPVO NOT COMPUTED"},
               {"I300", " 500", "IPVU", "CALCIPV: LAYER I300  500 IS NOT ISENTROPIC, IPVU NOT COMPUTED"},
               {"I300", "I310", "IPVX", "CALCIPV: UNKNOWN KEYWORD, IPVX NOT COMPUTED"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NE(t.run(c.l1, c.l2, c.word), 0);
    for (int j = 0; j < INY; ++j)
      for (int i = 0; i < INX; ++i) ASSERT_EQ(t.r(i, j), MISS);
    EXPECT_NE(file.fx.log().find(c.line), std::string::npos) << file.fx.log();
  }
}

// The baroclinic atmosphere of pv_atmos.h on 50-hPa levels: "IPVU" of the
// layer between I310 and I320 (about 470 to 420 hPa) against the textbook
// value at the mid-layer pressure of each point.
TEST(Ipv, BaroclinicLayerAgreesWithTheTextbookForm) {
  const Baroclinic a;
  std::vector<int> levels;
  for (int p = 1000; p >= 200; p -= 50) levels.push_back(p);
  zvtest::FunctionFile file(INX, INY, IDX, {0}, levels, {"THTA", "UGRD", "VGRD"},
                            [&](const std::string& n, int p, int, int j) {
                              if (n == "DMAP") return IDX;
                              if (n == "FFFF") return a.f;
                              if (n == "THTA") return a.theta(p, iym(j));
                              if (n == "UGRD") return a.u(p, iym(j));
                              if (n == "VGRD") return 0.0;
                              if (n == "PRES") return 1010.0;
                              return std::nan("");
                            });
  Ipv t;
  ASSERT_EQ(t.run("I310", "I320", "IPVU"), 0) << file.fx.log();
  // The pressure of a surface at a row.
  auto surface = [&](double th, int j) { return 1000.0 * std::pow(250.0 / (th + a.B * iym(j)), 1.0 / KAPPA); };
  // Tolerance 2 %: the surfaces are placed by linear interpolation in
  // p^kappa between levels 50 hPa apart (under 0.5 hPa off), and the layer
  // difference stands for the mid-layer derivative (under 0.5 %).
  for (int j = 1; j < INY - 1; ++j)
    for (int i = 1; i < INX - 1; ++i) {
      const double pm = 0.5 * (surface(310.0, j) + surface(320.0, j));
      const double q = a.pv(pm, G);
      ASSERT_NEAR(t.r(i, j), q, 0.02 * q) << i << "," << j << " at " << pm << " hPa";
    }
}

}  // namespace

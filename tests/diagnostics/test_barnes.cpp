// Barnes objective analysis: the fill, observations outside the grid, the
// empty grid, the logged parameters, and the published response to a
// sinusoid (Barnes 1964; Koch, desJardins and Kocin 1983, J. Climate Appl.
// Meteor. 22: D = exp(-4 pi^2 gamma kappa / lambda^2) for the weight
// exp(-r^2 / (4 gamma kappa))) and the reproduction of a linear field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridnavvalue.h"
#include "common/runlog.h"
#include "diagnostics/barnes.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr double PI = 3.14159265358979323846;

class Barnes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GDSBLK.IGDS;
    GDSBLK.IGDS = {};
    GDSBLK.IGDS[0] = 3;  // a projection: the mesh length handed in is used
    runlog_open(dir_.at("ZORVANTIX.LOG"));
  }
  void TearDown() override {
    runlog_close();
    GDSBLK.IGDS = saved_;
  }
  std::string log() const {
    std::ifstream f(dir_.at("ZORVANTIX.LOG"));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  zvtest::ProgDir dir_;
  Gds saved_{};
};

TEST_F(Barnes, ParametersForFiftyKilometres) {
  const BarnesParams p = barnes_params(50.0f);
  EXPECT_FLOAT_EQ(p.dxkm, 50.0f);
  EXPECT_FLOAT_EQ(p.kmap, 6.0f);
  EXPECT_NEAR(p.rsq, std::sqrt(120.0), 1e-5);
  EXPECT_NEAR(p.radinf, 547.7226, 1e-3);
  std::vector<BarnesPoint> pos = {{5.0f, 5.0f}};
  std::vector<float> val = {1.0f};
  std::vector<float> g(20 * 20);
  ASSERT_EQ(BARNES(pos, val, 20, 20, g, 50.0f), 0);
  const std::string l = log();
  EXPECT_NE(l.find("**** DXKM,DX,K,KMAP = "), std::string::npos) << l;
  const std::size_t at = l.find("/CALL BARNES: LAM,K,KMAP,DXKM,RADINF ");
  ASSERT_NE(at, std::string::npos) << l;
  const std::string line = l.substr(at, l.find('\n', at) - at);
  for (const char* part : {" 0.3500 ", " 15000.0000 ", " 6.0000 ", " 50.0000 ", " 547.722"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
  EXPECT_NE(l.find("CALCULATING BARNES DATA       2"), std::string::npos);
}

TEST_F(Barnes, LatitudeLongitudeGridTakesItsIncrement) {
  // The increment reaches the analysis through the grid's navigation value.
  GDSBLK.IGDS[0] = 0;
  GDSBLK.IGDS[8] = 1000;  // one degree: trunc(111.31667) km
  EXPECT_FLOAT_EQ(barnes_params(40.0f, current_grid_nav().latlon_column_mdeg).dxkm, 111.0f);
  GDSBLK.IGDS[0] = 1;      // Mercator: element 9 is its reference latitude
  GDSBLK.IGDS[8] = 22500;
  EXPECT_FLOAT_EQ(barnes_params(40.0f, current_grid_nav().latlon_column_mdeg).dxkm, 40.0f);
  EXPECT_FLOAT_EQ(barnes_params(40.0f).dxkm, 40.0f);  // no increment handed: the mesh length
}

TEST_F(Barnes, SingleObservationFillsTheGrid) {
  const int nx = 60, ny = 45;
  std::vector<BarnesPoint> pos = {{7.3f, 12.6f}};
  std::vector<float> val = {4.25f};
  std::vector<float> g(nx * ny, 0.0f);
  ASSERT_EQ(BARNES(pos, val, nx, ny, g, 50.0f), 0);
  for (float v : g) ASSERT_NEAR(v, 4.25f, 1e-5f);
  EXPECT_NE(log().find(" GRID POINTS NOT AFFECTED BY OBS IN BARNES ####################"),
            std::string::npos);
}

TEST_F(Barnes, ObservationOutsideTheGridContributesNothing) {
  const int nx = 30, ny = 30;
  std::vector<BarnesPoint> pos = {{10.0f, 10.0f}, {-40.0f, 15.0f}, {15.0f, 80.0f}};
  std::vector<float> val = {2.0f, 100.0f, -50.0f};
  std::vector<float> g(nx * ny);
  ASSERT_EQ(BARNES(pos, val, nx, ny, g, 50.0f), 0);
  for (float v : g) ASSERT_NEAR(v, 2.0f, 1e-5f);
}

TEST_F(Barnes, AllValuesMissingGiveAnEmptyGrid) {
  const int nx = 12, ny = 9;
  std::vector<BarnesPoint> pos = {{3.0f, 3.0f}, {5.0f, 8.0f}};
  std::vector<float> val = {BARNES_MISSING, BARNES_MISSING};
  std::vector<float> g(nx * ny, 1.0f);
  ASSERT_EQ(BARNES(pos, val, nx, ny, g, 50.0f), 0);
  for (float v : g) ASSERT_EQ(v, BARNES_MISSING);
  const std::string l = log();
  EXPECT_NE(l.find("********** EMPTY GRID - NO DATA!!!!! **********"), std::string::npos);
  EXPECT_NE(l.find("NOT PROCESSING       2 OBSERVATIONS FROM A TOTAL OF       2 OBSERVATIONS IN BARNES"),
            std::string::npos)
      << l;
}

// Observations every half grid length over the grid: a dense, even network.
void network(int nx, int ny, double (*f)(double, double, double), double lambda,
             std::vector<BarnesPoint>& pos, std::vector<float>& val) {
  for (int b = 0; b <= 2 * (ny - 1); ++b)
    for (int a = 0; a <= 2 * (nx - 1); ++a) {
      const double x = 1.0 + 0.5 * a, y = 1.0 + 0.5 * b;
      pos.push_back({static_cast<float>(y), static_cast<float>(x)});
      val.push_back(static_cast<float>(f(x, y, lambda)));
    }
}

double wave(double x, double, double lambda) { return std::sin(2.0 * PI * (x - 1.0) / lambda); }
double plane(double x, double y, double) { return 3.0 + 0.7 * x - 1.3 * y; }

TEST_F(Barnes, ResponseToASinusoidFollowsTheGaussian) {
  // DXKM 50: KMAP 6, gamma 0.35; wavelengths in grid lengths.
  const int nx = 121, ny = 31;
  for (double lambda : {12.0, 20.0, 40.0}) {
    SCOPED_TRACE(lambda);
    std::vector<BarnesPoint> pos;
    std::vector<float> val;
    network(nx, ny, wave, lambda, pos, val);
    std::vector<float> g(nx * ny);
    ASSERT_EQ(BARNES(pos, val, nx, ny, g, 50.0f), 0);
    // Least-squares amplitude over the points farther than the window from
    // every edge.
    double num = 0, den = 0;
    for (int j = 13; j <= ny - 12; ++j)
      for (int i = 13; i <= nx - 12; ++i) {
        const double s = wave(i, j, lambda);
        num += g[(j - 1) * nx + (i - 1)] * s;
        den += s * s;
      }
    const double ratio = num / den;
    const double expected = std::exp(-4.0 * PI * PI * 0.35 * 6.0 / (lambda * lambda));
    EXPECT_NEAR(ratio / expected, 1.0, 0.02) << ratio << " " << expected;
  }
}

TEST_F(Barnes, LinearFieldIsReproducedInTheInterior) {
  const int nx = 50, ny = 40;
  std::vector<BarnesPoint> pos;
  std::vector<float> val;
  network(nx, ny, plane, 0.0, pos, val);
  std::vector<float> g(nx * ny);
  ASSERT_EQ(BARNES(pos, val, nx, ny, g, 50.0f), 0);
  for (int j = 13; j <= ny - 12; ++j)
    for (int i = 13; i <= nx - 12; ++i) ASSERT_NEAR(g[(j - 1) * nx + (i - 1)], plane(i, j, 0), 2e-3) << i << " " << j;
}

// On a latitude-longitude grid of one-degree steps whose columns shrink
// with the cosine of latitude, the analysis with the grid's local spacings
// is the Gaussian mean of the observations over their great-circle
// distances (Earth radius 6371.2 km), whatever the direction: observations
// 6 degrees east and 3 degrees north of one at 60 N lie at the same
// distance and weigh the same.  The constant spacing of the description
// (111 km in both directions) doubles the east-west distances there.
// Compared where an observation lies within 250 km (the weights of far
// points are ratios of very small numbers).
TEST_F(Barnes, LocalSpacingsMeasureDistancesOnTheSphere) {
  GDSBLK.IGDS[0] = 0;
  GDSBLK.IGDS[8] = 1000;
  const int nx = 41, ny = 31;
  constexpr double rad = PI / 180.0, earth_km = 6371.2;
  auto lat_of = [](double row) { return 39.0 + row; };  // row 1 at 40 N
  auto lon_of = [](double col) { return -121.0 + col; };
  std::vector<double> hx(nx * ny), hy(nx * ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      hx[(j - 1) * nx + (i - 1)] = earth_km * 1000.0 * rad * std::cos(lat_of(j) * rad);
      hy[(j - 1) * nx + (i - 1)] = earth_km * 1000.0 * rad;
    }
  const GridLengths local(hx, hy, nx, ny);
  // (row, column) and value.
  const std::vector<BarnesPoint> pos = {{21.0f, 21.0f}, {21.0f, 27.0f}, {24.0f, 21.0f}, {18.0f, 15.0f}};
  const std::vector<float> val = {0.0f, 1.0f, 2.0f, 3.0f};
  auto distance_km = [&](double la1, double lo1, double la2, double lo2) {
    const double a = std::sin((la2 - la1) * rad / 2), b = std::sin((lo2 - lo1) * rad / 2);
    const double h = a * a + std::cos(la1 * rad) * std::cos(la2 * rad) * b * b;
    return 2.0 * earth_km * std::asin(std::sqrt(h));
  };
  auto worst_error = [&](const GridLengths* lengths) {
    std::vector<float> g(nx * ny);
    EXPECT_EQ(BARNES(pos, val, nx, ny, g, 111.0f, lengths), 0);
    double worst = 0;
    int compared = 0;
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        double sw = 0, swv = 0, nearest = 1e9;
        for (std::size_t n = 0; n < pos.size(); ++n) {
          const double d = distance_km(lat_of(j), lon_of(i), lat_of(pos[n].row), lon_of(pos[n].col));
          nearest = std::min(nearest, d);
          const double w = std::exp(-d * d / (4.0 * 0.35 * 15000.0));
          sw += w;
          swv += w * val[n];
        }
        if (nearest > 250.0) continue;  // well inside some observation's reach
        ++compared;
        worst = std::max(worst, std::fabs(g[(j - 1) * nx + (i - 1)] - swv / sw));
      }
    EXPECT_GT(compared, 60);
    return worst;
  };
  EXPECT_LT(worst_error(&local), 0.005);
  EXPECT_GT(worst_error(nullptr), 0.3);
}

TEST_F(Barnes, InputsThatDoNotFitAreRefused) {
  std::vector<BarnesPoint> pos = {{2.0f, 2.0f}, {3.0f, 3.0f}};
  std::vector<float> val = {1.0f};
  std::vector<float> g(25, 0.0f);
  EXPECT_EQ(BARNES(pos, val, 5, 5, g, 50.0f), 1);
  for (float v : g) EXPECT_EQ(v, BARNES_MISSING);
  std::vector<float> small(10);
  EXPECT_EQ(BARNES(pos, std::vector<float>{1.0f, 2.0f}, 5, 5, small, 50.0f), 1);
  EXPECT_EQ(BARNES(pos, std::vector<float>{1.0f, 2.0f}, 5, 5, g, 0.0f), 1);
}

}  // namespace

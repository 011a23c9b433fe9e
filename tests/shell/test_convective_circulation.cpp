// The convective sample run 26121200.CNV read back with DUMP in automatic
// mode, every level at every hour, and held against the physics a
// forecaster expects of a model run: omega is the vertical motion the
// run's own winds give by continuity (dw/dp = -div V, 0 at the top and at
// the ground), the air sinking where the winds converge aloft and diverge
// below and rising under divergence aloft; the winds above the boundary
// layer are near the geostrophic wind of the heights; the ground cools at
// night, when the low-level jet blows, and warms by day; the heights are
// hydrostatic and no dew point reaches its temperature.
//
// Everything is computed here from the dumped values: the divergence on
// the sphere by centred differences with the map factors of the
// latitude-longitude grid (radius 6371 km), the vertical integral by the
// trapezoidal rule, the geostrophic wind with f at each latitude, the
// virtual temperature from Bolton's (1980) vapour pressure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/correlation.h"
#include "support/griddump.h"

namespace convective_circulation {

constexpr double PI = 3.14159265358979323846, RAD = PI / 180.0;
constexpr double A = 6371000.0, G = 9.80665, RD = 287.05, OMEGA = 7.292e-5;
// The grid of the run: 61 x 41 points, 0.5 degrees, from 30N 105W.
constexpr int NX = 61, NY = 41;
constexpr double LAT1 = 30.0, LON1 = -105.0, STEP = 0.5;
const int HOURS[] = {0, 6, 12, 18, 24};

double lat_of(int j) { return LAT1 + STEP * j; }
int column(double lon) { return static_cast<int>(std::lround((lon - LON1) / STEP)); }
int row(double lat) { return static_cast<int>(std::lround((lat - LAT1) / STEP)); }

std::vector<int> levels() {
  std::vector<int> v;
  for (int p = 1000; p >= 100; p -= 50) v.push_back(p);
  return v;
}

using Grid = std::vector<double>;

// One hour of the run: per level (from 1000 hPa up) heights, temperatures
// and dew points (K), winds and omega; the ground's pressure (Pa), the 2 m
// temperature and dew point (K).
struct Hour {
  std::vector<Grid> z, t, td, u, v, w;
  Grid ps, t2, td2;
};

// The run read once: one macro over every hour.
struct Everything {
  zvtest::BatchFolder f{true, "26121200.CNV"};
  int status = -1;
  std::vector<Hour> hours;
  Everything() {
    std::string macro;
    for (int h : HOURS) {
      macro += "SFHR " + std::to_string(h) + "\n";
      for (int p : levels())
        for (const char* n : {"HGHT", "TEMP", "DWPT", "UGRD", "VGRD", "OMEG"})
          macro += std::string("DUMP ") + n + " " + std::to_string(p) + "\n";
      macro += "DUMP PRES SFC\nDUMP TEMP 2M\nDUMP DWPT 2M\n";
    }
    f.pd.write_text("GRIDS.OUT", "");
    status = f.run("CIRC", macro);
    const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(f.dump());
    const std::size_t per = levels().size() * 6 + 3;
    if (g.size() != per * std::size(HOURS)) return;
    std::size_t n = 0;
    auto next = [&](double add) {
      Grid out = g[n++].v;
      for (double& x : out) x += add;
      return out;
    };
    for (std::size_t h = 0; h < std::size(HOURS); ++h) {
      Hour hr;
      for (std::size_t m = 0; m < levels().size(); ++m) {
        hr.z.push_back(next(0));
        hr.t.push_back(next(273.15));
        hr.td.push_back(next(273.15));
        hr.u.push_back(next(0));
        hr.v.push_back(next(0));
        hr.w.push_back(next(0));
      }
      hr.ps = next(0);
      for (double& p : hr.ps) p *= 100.0;  // DUMP writes pressures in hPa
      hr.t2 = next(273.15);
      hr.td2 = next(273.15);
      hours.push_back(std::move(hr));
    }
  }
};

const Everything& run() {
  static const Everything r;
  return r;
}

std::size_t at(int i, int j) { return static_cast<std::size_t>(j * NX + i); }

// Divergence (1/s) at an inner point: (1 / (a cos phi)) (du/dlambda +
// d(v cos phi)/dphi).
double divergence(const Grid& u, const Grid& v, int i, int j) {
  const double h = STEP * RAD;
  const double du = (u[at(i + 1, j)] - u[at(i - 1, j)]) / (2 * h);
  const double dv = (v[at(i, j + 1)] * std::cos(lat_of(j + 1) * RAD) - v[at(i, j - 1)] * std::cos(lat_of(j - 1) * RAD)) /
                    (2 * h);
  return (du + dv) / (A * std::cos(lat_of(j) * RAD));
}

// Omega (Pa/s) by continuity in the column of an inner point, at each
// level above the ground (NAN under it): dw/dp = -div integrated from 0 at
// 100 hPa downwards, trapezoidal between levels, the lowest level's
// divergence down to the ground; corrected linearly in pressure to 0 at
// the ground when corrected, and what the integral reaches there in
// at_ground.
std::vector<double> continuity(const Hour& hr, int i, int j, bool corrected, double* at_ground = nullptr) {
  const std::vector<int> lv = levels();
  const double ps = hr.ps[at(i, j)];
  std::vector<double> w(lv.size(), NAN);
  std::size_t lowest = lv.size();
  for (std::size_t m = lv.size(); m-- > 0 && 100.0 * lv[m] < ps;) {
    const double d = divergence(hr.u[m], hr.v[m], i, j);
    w[m] = m + 1 == lv.size() ? 0.0 : w[m + 1] - 0.5 * (d + divergence(hr.u[m + 1], hr.v[m + 1], i, j)) * 5000.0;
    lowest = m;
  }
  const double ground = w[lowest] - divergence(hr.u[lowest], hr.v[lowest], i, j) * (ps - 100.0 * lv[lowest]);
  if (at_ground) *at_ground = ground;
  if (corrected)
    for (std::size_t m = lowest; m < lv.size(); ++m) w[m] -= ground * (100.0 * lv[m] - 10000.0) / (ps - 10000.0);
  return w;
}


std::size_t level_index(int p) { return static_cast<std::size_t>((1000 - p) / 50); }

TEST(ConvectiveCirculation, EveryLevelOfEveryHourIsRead) {
  const Everything& r = run();
  ASSERT_EQ(r.status, 0) << r.f.err;
  ASSERT_EQ(r.hours.size(), std::size(HOURS));
  for (const Hour& hr : r.hours)
    for (const Grid& g : hr.w) ASSERT_EQ(g.size(), static_cast<std::size_t>(NX * NY));
}

// The run's omega at every level above the ground of every inner column
// against continuity of its winds: correlated above 0.95 at every hour;
// the winds themselves carry the balance (the downward integral reaches
// the ground within a tenth of omega's range in 95 % of the columns), and
// omega is 0 at the top and under the ground.
TEST(ConvectiveCirculation, OmegaIsContinuityOfTheWinds) {
  const Everything& r = run();
  ASSERT_EQ(r.hours.size(), std::size(HOURS));
  const std::vector<int> lv = levels();
  for (std::size_t h = 0; h < r.hours.size(); ++h) {
    SCOPED_TRACE("hour " + std::to_string(HOURS[h]));
    const Hour& hr = r.hours[h];
    std::vector<double> stored, from_winds, reached;
    double lowest = 0, highest = 0;
    for (int j = 1; j < NY - 1; ++j)
      for (int i = 1; i < NX - 1; ++i) {
        double ground = 0;
        const std::vector<double> w = continuity(hr, i, j, true, &ground);
        reached.push_back(std::fabs(ground));
        for (std::size_t m = 0; m < lv.size(); ++m) {
          const double o = hr.w[m][at(i, j)];
          if (std::isnan(w[m])) {
            EXPECT_EQ(o, 0.0) << "under the ground at " << lv[m] << " hPa, " << i << "," << j;
            continue;
          }
          stored.push_back(o);
          from_winds.push_back(w[m]);
          lowest = std::min(lowest, o);
          highest = std::max(highest, o);
        }
        EXPECT_EQ(hr.w[lv.size() - 1][at(i, j)], 0.0);
      }
    const double c = zvtest::correlation(stored, from_winds);
    EXPECT_GT(c, 0.95);
    std::sort(reached.begin(), reached.end());
    EXPECT_LT(reached[reached.size() * 95 / 100], 0.1 * (highest - lowest));
    // rising and sinking both, not one block
    EXPECT_LT(lowest, -0.5);
    EXPECT_GT(highest, 0.05);
  }
}

// Where the winds converge aloft (400 to 150 hPa) and diverge in the
// boundary layer the air sinks at 500 hPa; where they diverge aloft over
// convergence below it rises.  Across the dryline at 35N at hour 0
// (100.5W) the air rises most within a degree of it and sinks beside it,
// between one and three degrees from it.
TEST(ConvectiveCirculation, SinkingUnderConvergenceAloftAndRisingUnderDivergence) {
  const Everything& r = run();
  ASSERT_EQ(r.hours.size(), std::size(HOURS));
  const std::size_t p500 = level_index(500);
  for (std::size_t h = 0; h < r.hours.size(); ++h) {
    SCOPED_TRACE("hour " + std::to_string(HOURS[h]));
    const Hour& hr = r.hours[h];
    int sinking = 0, rising = 0, agree = 0, cases = 0;
    for (int j = 1; j < NY - 1; ++j)
      for (int i = 1; i < NX - 1; ++i) {
        double aloft = 0, below = 0;
        for (int p = 400; p >= 150; p -= 50) aloft += divergence(hr.u[level_index(p)], hr.v[level_index(p)], i, j);
        for (int p = 1000; p >= 800; p -= 50)
          if (100.0 * p < hr.ps[at(i, j)]) below += divergence(hr.u[level_index(p)], hr.v[level_index(p)], i, j);
        const double w = hr.w[p500][at(i, j)];
        sinking += w > 0.05;
        rising += w < -0.05;
        if (aloft < -5e-6 && below > 0.0) {
          ++cases;
          agree += w > 0.0;
        } else if (aloft > 5e-6 && below < 0.0) {
          ++cases;
          agree += w < 0.0;
        }
      }
    EXPECT_GT(cases, 100);
    EXPECT_GE(agree, cases * 95 / 100) << agree << " of " << cases;
    EXPECT_GT(sinking, 50) << "points sinking faster than 0.05 Pa/s at 500 hPa";
    EXPECT_GT(rising, 50);
  }
  const Hour& h0 = r.hours[0];
  const int j = row(35.0);
  const std::size_t p700 = level_index(700);
  int most = 0;
  for (int i = 1; i < NX - 1; ++i)
    if (h0.w[p700][at(i, j)] < h0.w[p700][at(most, j)]) most = i;
  EXPECT_NEAR(LON1 + STEP * most, -100.5, 1.0);
  EXPECT_LT(h0.w[p700][at(most, j)], -0.3);
  double beside = 0;
  for (int i = column(-103.5); i <= column(-97.5); ++i)
    if (std::fabs(LON1 + STEP * i + 100.5) > 1.0) beside = std::max(beside, h0.w[level_index(500)][at(i, j)]);
  EXPECT_GT(beside, 0.03) << "sinking beside the dryline at 500 hPa";
}

// At 500 hPa, above the boundary layer everywhere (the ground rises to
// 1600 m), the wind is within 10 % of the geostrophic wind of the heights
// (centred differences, f at each latitude) at every inner point, the
// High Plains along 104W to 100W among them, at every hour.
TEST(ConvectiveCirculation, WindsAt500HpaAreNearGeostrophic) {
  const Everything& r = run();
  ASSERT_EQ(r.hours.size(), std::size(HOURS));
  const std::size_t m = level_index(500);
  for (std::size_t h = 0; h < r.hours.size(); ++h) {
    SCOPED_TRACE("hour " + std::to_string(HOURS[h]));
    const Hour& hr = r.hours[h];
    double worst = 0, worst_plains = 0;
    for (int j = 1; j < NY - 1; ++j)
      for (int i = 1; i < NX - 1; ++i) {
        const double phi = lat_of(j) * RAD, f = 2 * OMEGA * std::sin(phi);
        const double dx = 2 * STEP * RAD * A * std::cos(phi), dy = 2 * STEP * RAD * A;
        const double ug = -G / f * (hr.z[m][at(i, j + 1)] - hr.z[m][at(i, j - 1)]) / dy;
        const double vg = G / f * (hr.z[m][at(i + 1, j)] - hr.z[m][at(i - 1, j)]) / dx;
        const double off = std::hypot(hr.u[m][at(i, j)] - ug, hr.v[m][at(i, j)] - vg) /
                           std::hypot(hr.u[m][at(i, j)], hr.v[m][at(i, j)]);
        worst = std::max(worst, off);
        if (i >= column(-104.0) && i <= column(-100.0)) worst_plains = std::max(worst_plains, off);
      }
    EXPECT_LT(worst, 0.10);
    EXPECT_LT(worst_plains, 0.10);
  }
}

// The day at the ground at Oklahoma City (35.5N 97.5W, moist air) and on
// the High Plains (35N 104W, dry air): warmest in the late afternoon
// (hours 0 and 24, 00 UTC), cooling through the night to dawn (hour 12),
// warming from the morning (hour 18); the dry air's range is the larger.
// The low-level jet at 850 hPa over central Oklahoma blows strongest in
// the night (hour 6) while the ground cools and weakest at midday (hour
// 18), when it has warmed again.
TEST(ConvectiveCirculation, TheGroundCoolsAtNightWhenTheJetBlows) {
  const Everything& r = run();
  ASSERT_EQ(r.hours.size(), std::size(HOURS));
  struct Place {
    const char* name;
    int i, j;
    double least_range;
  };
  const Place places[] = {{"Oklahoma City", column(-97.5), row(35.5), 4.0}, {"High Plains", column(-104.0), row(35.0), 8.0}};
  double ranges[2] = {0, 0};
  for (int n = 0; n < 2; ++n) {
    const Place& p = places[n];
    SCOPED_TRACE(p.name);
    std::vector<double> t;
    for (const Hour& hr : r.hours) t.push_back(hr.t2[at(p.i, p.j)]);
    EXPECT_LT(t[1], t[0]);
    EXPECT_LT(t[2], t[1]);
    EXPECT_GT(t[3], t[2]);
    EXPECT_GT(t[4], t[3]);
    EXPECT_NEAR(t[4], t[0], 0.5);
    ranges[n] = *std::max_element(t.begin(), t.end()) - *std::min_element(t.begin(), t.end());
    EXPECT_GT(ranges[n], p.least_range);
    EXPECT_EQ(std::min_element(t.begin(), t.end()) - t.begin(), 2) << "coldest at dawn";
  }
  EXPECT_GT(ranges[1], ranges[0]);
  std::vector<double> jet;
  const std::size_t m = level_index(850);
  for (const Hour& hr : r.hours) jet.push_back(std::hypot(hr.u[m][at(column(-97.0), row(35.0))], hr.v[m][at(column(-97.0), row(35.0))]));
  EXPECT_EQ(std::max_element(jet.begin(), jet.end()) - jet.begin(), 1) << "strongest at hour 6";
  EXPECT_EQ(std::min_element(jet.begin(), jet.end()) - jet.begin(), 3) << "weakest at hour 18";
}

// Hydrostatic: between neighbouring levels above the ground the heights
// differ by the hypsometric thickness of the layer's mean virtual
// temperature within 4 m; no dew point reaches its temperature, at any
// level or at 2 m, at any hour.
TEST(ConvectiveCirculation, HeightsAreHydrostaticAndTheAirUnsaturated) {
  const Everything& r = run();
  ASSERT_EQ(r.hours.size(), std::size(HOURS));
  const std::vector<int> lv = levels();
  auto tv = [](double p, double t, double td) {
    const double e = 6.112 * std::exp(17.67 * (td - 273.15) / (td - 29.65));
    return t * (1.0 + 0.61 * 0.622 * e / (p - e));
  };
  for (std::size_t h = 0; h < r.hours.size(); ++h) {
    SCOPED_TRACE("hour " + std::to_string(HOURS[h]));
    const Hour& hr = r.hours[h];
    double worst = 0;
    int saturated = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(NX * NY); ++k) {
      for (std::size_t m = 0; m + 1 < lv.size(); ++m) {
        if (100.0 * lv[m] >= hr.ps[k]) continue;
        const double mean = 0.5 * (tv(lv[m], hr.t[m][k], hr.td[m][k]) + tv(lv[m + 1], hr.t[m + 1][k], hr.td[m + 1][k]));
        const double want = RD / G * mean * std::log(static_cast<double>(lv[m]) / lv[m + 1]);
        worst = std::max(worst, std::fabs(hr.z[m + 1][k] - hr.z[m][k] - want));
      }
      for (std::size_t m = 0; m < lv.size(); ++m) saturated += hr.td[m][k] >= hr.t[m][k];
      saturated += hr.td2[k] >= hr.t2[k];
    }
    EXPECT_LT(worst, 4.0);
    EXPECT_EQ(saturated, 0);
  }
}

}  // namespace convective_circulation

// Moisture, potential-temperature, virtual-temperature and density grids:
// independent reference values of the point loops, and the fields fetched by
// name from the analytic atmosphere (values at grid points against the point
// formulas on the stored fields, the edge cases of the fetch).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "diagnostics/moisture.h"
#include "diagnostics/potential.h"
#include "diagnostics/rowblocks.h"
#include "thermo/qdxfunctions.h"
#include "tools/qdxatmos.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

using zvtest::MISS;

// --- Reference values of the point loops -----------------------------------

TEST(ThermoGridValues, PublishedReferences) {
  // Dew point at 20 C and 50 %: 9.27 C (Bolton's vapour pressure inverted).
  EXPECT_NEAR(dewpoint_from_rh(293.15f, 50.0f) - 273.15f, 9.27f, 0.1f);
  // Wet bulb there at 1000 hPa: 13.7 C (Stull 2011).
  {
    const float p = 1000, t = 20, rh = 50;
    float tw = 0;
    CWBT(&p, &t, &rh, 1, 1, 2, &tw);
    EXPECT_NEAR(tw, 13.7f, 0.3f);
    float twf = 0, twk = 0;
    CWBT(&p, &t, &rh, 1, 1, 3, &twf);
    CWBT(&p, &t, &rh, 1, 1, 1, &twk);
    EXPECT_NEAR(twf, tw * 1.8f + 32.0f, 0.01f);  // WBTF in Fahrenheit
    EXPECT_NEAR(twk, tw + 273.15f, 0.01f);       // WBTK in kelvin
  }
  // Potential temperature at 850 hPa, 10 C: 296.6 K.
  {
    const float t = 283.15f, p = 850;
    float th = 0;
    THTMPP(&t, &p, 1, 1, &th);
    EXPECT_NEAR(th, 296.6f, 0.05f);
  }
  // Equivalent potential temperature at 1000 hPa, 30 / 20 C: 347.5 K
  // (Bolton's equation 43).
  {
    const float t = 303.15f, td = 20.0f, p = 1000.0f;
    float the = 0;
    thetae_grid(1, &t, &td, &p, 1, &the);
    EXPECT_NEAR(the, 347.5f, 0.4f);
  }
  // Condensation pressure: p (TL / T)^3.5 with Bolton's TL from T and RH
  // (his equation 22).
  for (float rh : {30.0f, 50.0f, 80.0f}) {
    const float p = 900, t = 20;
    float cnpr = 0, cnpd = 0;
    condensation_grid(1, &p, &t, &rh, 1, &cnpr);
    condensation_grid(2, &p, &t, &rh, 1, &cnpd);
    const double tk = 293.15;
    const double tl = 1.0 / (1.0 / (tk - 55.0) - std::log(rh / 100.0) / 2840.0) + 55.0;
    EXPECT_NEAR(cnpr, p * std::pow(tl / tk, 3.5), 2.0) << rh;
    EXPECT_NEAR(cnpd, p - cnpr, 0.01f);
  }
  // Dry density at 1013.25 hPa, 15 C: 1.225 kg/m3 (standard atmosphere).
  {
    const float t = 288.15f, q = 0.0f, p = 1013.25f;
    float rho = 0;
    density_grid(&t, &q, &p, 1, &rho);
    EXPECT_NEAR(rho, 1.225f, 1.225f * 0.001f);
  }
  // Specific humidity at 1000 hPa with a dew point of 10 C: 7.67 g/kg.
  {
    const float t = 293.15f, p = 1000, rh = 0, td = 283.15f;
    float q = 0;
    ASSERT_TRUE(moisture_grid("SPFH", &t, &p, &rh, &td, 1, &q));
    EXPECT_NEAR(q * 1000.0f, 7.67f, 0.0767f);
    float qs = 0;
    ASSERT_TRUE(moisture_grid("SSFH", &t, &p, &rh, &td, 1, &qs));
    EXPECT_GT(qs, q);
  }
}

TEST(ThermoGridValues, EdgeCasesOfThePointLoops) {
  // Relative humidity is clamped to 1..100 for the dew point.
  EXPECT_FLOAT_EQ(dewpoint_from_rh(290.0f, 130.0f), dewpoint_from_rh(290.0f, 100.0f));
  EXPECT_FLOAT_EQ(dewpoint_from_rh(290.0f, 0.2f), dewpoint_from_rh(290.0f, 1.0f));
  EXPECT_NEAR(dewpoint_from_rh(290.0f, 100.0f), 290.0f, 0.01f);
  // Humidity from a dew point above the temperature stays at 100.
  EXPECT_EQ(rh_from_dewpoint(280.0f, 285.0f), 100.0f);
  // Virtual temperature: 20 given in Celsius or as 293.16 K is the same.
  {
    const float t[2] = {20.0f, 293.16f}, p[2] = {900.0f, 900.0f};
    float vt[2] = {};
    CALCVTEMP(vt, t, p, 2, 1);
    EXPECT_EQ(vt[0], vt[1]);
    EXPECT_GT(vt[0], 293.16f);
  }
  // Missing only where missing.
  {
    const float w[3] = {0.008f, MISS, 0.004f}, p[3] = {1000, 1000, 850};
    float td[3] = {};
    DPTEMP(w, p, 3, 1, td);
    EXPECT_EQ(td[1], MISS);
    EXPECT_LT(td[0], 1.0E25f);
    EXPECT_LT(td[2], 1.0E25f);
  }
  {
    const float t[2] = {290.0f, 2.0E30f}, p[2] = {900, 900};
    float th[2] = {};
    THTMPP(t, p, 2, 1, th);
    EXPECT_NEAR(th[0], THETAK(290.0f, 900.0f), 1e-4f);
    EXPECT_EQ(th[1], MISS);
  }
  {
    const float t[2] = {20.0f, 20.0f}, td[2] = {10.0f, 2.0E30f}, p[2] = {1000, 1000};
    float tl[2] = {}, pl[2] = {};
    TPLCL(t, td, p, 2, 1, tl, pl);
    EXPECT_EQ(tl[1], MISS);
    EXPECT_EQ(pl[1], MISS);
    EXPECT_GT(pl[0], 800.0f);
    EXPECT_LT(pl[0], 1000.0f);
  }
  // The fetch marks a missing temperature or dew point with 1.0E30: the
  // point transforms take it (and anything from 1.0E25 up) as missing.
  {
    const float t[3] = {20.0f, 1.0E30f, 20.0f}, td[3] = {10.0f, 10.0f, 1.0E25f}, p[3] = {1000, 1000, 1000};
    float th[3] = {}, back[3] = {}, tl[3] = {}, pl[3] = {};
    THTMPP(t, p, 3, 1, th);
    TMPTHP(th, p, 3, 1, back);
    TPLCL(t, td, p, 3, 1, tl, pl);
    EXPECT_EQ(th[1], MISS);
    EXPECT_EQ(back[1], MISS);
    EXPECT_NEAR(back[0], 293.16f, 1e-3f);
    for (int k = 1; k < 3; ++k) {
      EXPECT_EQ(tl[k], MISS) << k;
      EXPECT_EQ(pl[k], MISS) << k;
    }
  }
  // Any missing input makes the point missing.
  {
    const float t[2] = {303.15f, 1.0E25f}, td[2] = {20, 20}, p[2] = {1000, 1000};
    for (int mode = 1; mode <= 5; ++mode) {
      float out[2] = {};
      thetae_grid(mode, t, td, p, 2, out);
      EXPECT_LT(out[0], 1.0E25f) << mode;
      EXPECT_EQ(out[1], MISS) << mode;
    }
  }
  // Temperature on the saturated adiabat returns near the start (the library
  // inverts its own theta-e form, which differs from Bolton's by a few
  // tenths).
  {
    const float t = 293.15f, td = 20.0f, p = 1000.0f;
    float ths = 0;
    thetae_grid(2, &t, &td, &p, 1, &ths);  // saturated: dew point = temperature
    float back = 0;
    TMPTHE(&ths, &p, 1, 1, &back);
    EXPECT_NEAR(back, 293.15f, 1.0f);
  }
}

// --- Fields fetched by name --------------------------------------------------

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

double grid_x(const qdxatmos::Setup& s, int i) { return qdxatmos::fx(s, i); }
double grid_y(const qdxatmos::Setup& s, int j) { return qdxatmos::fy(s, j); }

// The analytic atmosphere with the moisture fields a case asks for.
struct Atmos {
  QdxFixture fx;
  qdxatmos::Setup setup;
  explicit Atmos(std::vector<std::string> names, bool saturated = false,
                 std::vector<qdxw::Field> extra = {}) {
    setup.names = std::move(names);
    setup.hours = {0};
    fx.fields.clear();
    qdxatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    if (saturated)
      for (int p : setup.levels)
        fx.fields.push_back({"RELH", qdxatmos::level_code(p), 0,
                             std::vector<float>(static_cast<std::size_t>(setup.nx * setup.ny), 100.0f)});
    for (auto& f : extra) fx.fields.push_back(std::move(f));
    EXPECT_EQ(fx.write(), "");
    EXPECT_EQ(open_name("26121200.ATM"), 0) << fx.log();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
  }
  ~Atmos() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  std::size_t np() const { return static_cast<std::size_t>(setup.nx * setup.ny); }
  // The field fetch of name at level, hour 0; the status.
  int get(const char* name, const char* level, std::vector<float>& out) {
    out.assign(np() * 4, -1.0f);
    GRIDHDR.LEVEL = Name4(level);
    GRIDHDR.FHR = 0;
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
    Chars<10> n(name);
    int x = setup.nx, y = setup.ny, st = 0;
    GRDGET(n, out.data(), x, y, st);
    return st;
  }
  double value(const char* name, int i, int j, double p) const {
    return qdxatmos::value(name, grid_x(setup, i), grid_y(setup, j), p, 0.0);
  }
};

struct Pt {
  int i, j;
};
const Pt kPoints[] = {{0, 0}, {5, 3}, {17, 10}, {30, 20}, {11, 19}};

TEST(ThermoGridFields, ValuesAtGridPointsEqualThePointFormulas) {
  Atmos a({"TEMP", "HGHT", "RELH"});
  std::vector<float> g;
  const int nx = a.setup.nx;
  auto at = [&](const Pt& q) { return static_cast<std::size_t>(q.j * nx + q.i); };
  struct Case {
    const char* name;
    const char* level;
    double p;
  };
  const Case cases[] = {{"DWPT", " 850", 850}, {"RELH", " 700", 700}, {"MIXR", " 700", 700},
                        {"THTA", " 500", 500}, {"WBTC", " 850", 850}, {"CNPR", " 700", 700},
                        {"DENS", " 500", 500}, {"VTMK", " 850", 850}, {"DPDP", " 850", 850},
                        {"WBTF", " 850", 850}, {"SPFH", "1000", 1000}};
  for (const Case& c : cases) {
    ASSERT_EQ(a.get(c.name, c.level, g), 0) << c.name << a.fx.log();
    for (const Pt& q : kPoints) {
      const float t = static_cast<float>(a.value("TEMP", q.i, q.j, c.p));
      const float rh = static_cast<float>(a.value("RELH", q.i, q.j, c.p));
      const float p = static_cast<float>(c.p);
      const float td = dewpoint_from_rh(t, rh);
      const std::string n = c.name;
      float want = 0, tol = 1e-3f;
      if (n == "DWPT") want = td - 273.15f;  // the fetch delivers Celsius
      else if (n == "RELH") want = rh;
      else if (n == "MIXR") want = AMIXR(t, p) * 0.001f * rh * 0.01f, tol = 1e-7f;
      else if (n == "THTA") want = THETAK(t, p);
      else if (n == "DPDP") want = t - td;
      else if (n == "SPFH") {
        const float e = sat_vapour_pressure(td);
        want = 0.622f * e / (p - 0.378f * e), tol = 1e-7f;
      } else if (n == "WBTC" || n == "WBTF") {
        const float tc = t - 273.15f;  // as the fetch delivers TEMP
        const float tw = MYTW(tc + 273.15f, dewpoint_from_rh(tc + 273.15f, rh), p);
        want = n == "WBTC" ? tw - 273.15f : (tw - 273.15f) * 1.8f + 32.0f, tol = 1e-2f;
      } else if (n == "CNPR") {
        const float tk = t - 273.15f + 273.15f, d = dewpoint_from_rh(tk, rh);
        const float tl = d - (41.178204f / tk - 0.37329638f + 0.0015945203f * d) * (tk - d);
        want = p * std::pow(tl / tk, 3.498257f), tol = 1e-2f;
      } else if (n == "DENS") {
        const float e = sat_vapour_pressure(td), q2 = 0.622f * e / (p - 0.378f * e);
        want = 100.0f * p / (287.05f * t * (1.0f + 0.61f * q2)), tol = 1e-5f;
      } else if (n == "VTMK") {
        const float tk = t - 273.15f + 273.16f, w = 0.001f * APXMIXR(p, tk);
        want = tk * (1.0f + w / 0.62197f) / (1.0f + w), tol = 1e-2f;
      }
      EXPECT_NEAR(g[at(q)], want, tol) << n << " at " << q.i << "," << q.j;
    }
  }
}

TEST(ThermoGridFields, EdgeCasesOfTheFetch) {
  const std::size_t np = 31 * 21;
  std::vector<qdxw::Field> extra;
  extra.push_back({"RELH", "  2M", 0, std::vector<float>(np, 40.0f)});  // moisture only at 2 m
  extra.push_back({"THTA", " 850", 0, std::vector<float>(np, 12.5f)});  // a stored THTA
  Atmos a({"TEMP", "HGHT"}, false, extra);
  std::vector<float> g;
  // MIXR at the surface takes the 2 m humidity.
  ASSERT_EQ(a.get("RELH", " SFC", g), 0) << a.fx.log();
  EXPECT_FLOAT_EQ(g[7], 40.0f);
  ASSERT_EQ(a.get("MIXR", " SFC", g), 0);
  EXPECT_GT(g[7], 0.0f);
  EXPECT_LT(g[7], 0.03f);
  // No moisture at 500 hPa: 9.9E31, status 999 and the log line.
  std::vector<float> plane(np * 6, 0.0f);
  EXPECT_EQ(MIXR(plane.data(), 31, 21, Name4(" 500"), 0, "MIXR"), 999);
  EXPECT_EQ(plane[0], MISS);
  EXPECT_EQ(plane[np - 1], MISS);
  EXPECT_EQ(plane[np], 0.0f);  // nothing written past the target plane
  EXPECT_NE(a.fx.log().find("MIXR: UNABLE TO CALCULATE MIXING RATIO"), std::string::npos);
  EXPECT_NE(a.get("DWPT", " 500", g), 0);
  // THTA: an isentropic level is its own value; a bad code is 99; a stored
  // field comes back unchanged.
  EXPECT_EQ(THETA(plane.data(), 31, 21, Name4("I300"), 0, 1), 0);
  EXPECT_EQ(plane[0], 300.0f);
  EXPECT_EQ(plane[np - 1], 300.0f);
  EXPECT_EQ(THETA(plane.data(), 31, 21, Name4("I3X0"), 0, 1), 99);
  ASSERT_EQ(a.get("THTA", " 850", g), 0);
  EXPECT_EQ(g[0], 12.5f);
  EXPECT_EQ(g[np - 1], 12.5f);
  // THTA where it is not stored comes from the temperature.
  ASSERT_EQ(a.get("THTA", " 700", g), 0);
  EXPECT_NEAR(g[40], THETAK(static_cast<float>(a.value("TEMP", 40 % 31, 40 / 31, 700)), 700.0f), 1e-3f);
  // Density without humidity fails with 3, without temperature with 2.
  EXPECT_EQ(CALCDENSITY(plane.data(), 31, 21, Name4(" 500"), 0), 3);
  EXPECT_EQ(CALCDENSITY(plane.data(), 31, 21, Name4(" 123"), 0), 2);
}

TEST(ThermoGridFields, ConditionPressureStopsOnAFailedFetch) {
  Atmos a({"TEMP", "HGHT"});
  std::vector<float> plane(31 * 21, -7.0f);
  EXPECT_NE(CONDPR(plane.data(), 31, 21, Name4(" 500"), 0, 1), 0);
  EXPECT_EQ(plane[0], -7.0f);  // nothing made from what the failed fetch left
  EXPECT_NE(CALCWBT(plane.data(), 31, 21, Name4(" 500"), 0, 2), 0);
}

TEST(ThermoGridFields, EquivalentPotentialTemperatureKeywords) {
  Atmos a({"TEMP", "HGHT", "RELH"});
  const std::size_t np = a.np();
  std::vector<float> stack(np * 12, 0.0f);
  GRIDHDR.LEVEL = Name4(" 850");
  GRIDHDR.FHR = 0;
  auto run = [&](int mode, int plane) {
    DiagCall c;
    c.stack = {stack.data(), stack.size()};
    c.nx = a.setup.nx;
    c.ny = a.setup.ny;
    c.depth = plane;
    c.kind = mode;
    g_diag_hooks.THETAE(c);
    return c.status;
  };
  ASSERT_EQ(run(1, 2), 0) << a.fx.log();
  EXPECT_EQ(stack[0], 0.0f);       // the plane below is untouched
  EXPECT_EQ(stack[2 * np], 0.0f);  // and so are those above
  for (const Pt& q : kPoints) {
    const std::size_t k = static_cast<std::size_t>(q.j * a.setup.nx + q.i);
    const float t = static_cast<float>(a.value("TEMP", q.i, q.j, 850));
    const float rh = static_cast<float>(a.value("RELH", q.i, q.j, 850));
    const float td = dewpoint_from_rh(t, rh) - 273.15f, p = 850;
    float want = 0;
    thetae_grid(1, &t, &td, &p, 1, &want);
    EXPECT_NEAR(stack[np + k], want, 1e-3f);
    EXPECT_GT(stack[np + k], THETAK(t, p));
  }
  // THTW and THEWB give the same field.
  ASSERT_EQ(run(4, 3), 0);
  ASSERT_EQ(run(5, 4), 0);
  for (std::size_t k = 0; k < np; ++k) ASSERT_EQ(stack[2 * np + k], stack[3 * np + k]);
  // No temperature at that level: non-zero, the plane left as it was.
  GRIDHDR.LEVEL = Name4(" 123");
  std::fill(stack.begin(), stack.end(), -3.0f);
  EXPECT_NE(run(1, 1), 0);
  EXPECT_EQ(stack[0], -3.0f);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 123");
}

// A saturated column whose temperature falls linearly with height: the wet
// bulb crosses 0 C where the temperature does.
TEST(ThermoGridFields, WetBulbZeroOfASaturatedColumn) {
  Atmos a({"TEMP", "HGHT"}, true);
  std::vector<float> h, p, t;
  ASSERT_EQ(a.get("HWBZ", " 850", h), 0) << a.fx.log();
  ASSERT_EQ(a.get("PWBZ", " 850", p), 0);
  ASSERT_EQ(a.get("TWBZ", " 850", t), 0);
  for (const Pt& q : kPoints) {
    const std::size_t k = static_cast<std::size_t>(q.j * a.setup.nx + q.i);
    // The pressure where the analytic temperature is 0 C, by bisection.
    double lo = 200, hi = 1000;
    for (int it = 0; it < 60; ++it) {
      const double mid = 0.5 * (lo + hi);
      (a.value("TEMP", q.i, q.j, mid) > 273.15 ? hi : lo) = mid;
    }
    const double pz = 0.5 * (lo + hi);
    const double zs = qdxatmos::surface_height(grid_x(a.setup, q.i), grid_y(a.setup, q.j));
    const double want = a.value("HGHT", q.i, q.j, pz) - zs;
    EXPECT_NEAR(h[k], want, 20.0) << q.i << "," << q.j;
    EXPECT_NEAR(p[k], pz, 5.0);  // linear in height between the levels
    EXPECT_NEAR(t[k], 0.0, 0.2);  // Celsius
  }
  EXPECT_NE(a.fx.log().find("CALCWBZ: LEVEL = "), std::string::npos);
  // The column walk on one thread and on several: the same grids, bit for bit.
  for (const char* name : {"HWBZ", "TWBZ"}) {
    std::vector<float> one, many;
    set_column_thread_count(1);
    ASSERT_EQ(a.get(name, " 850", one), 0);
    set_column_thread_count(4);
    ASSERT_EQ(a.get(name, " 850", many), 0);
    set_column_thread_count(0);
    ASSERT_EQ(one.size(), many.size());
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0) << name;
  }
}

}  // namespace

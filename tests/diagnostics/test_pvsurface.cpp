// Potential vorticity and fields on potential-vorticity surfaces: the
// bracketing search, the surface search on hand-made columns, and the whole
// fetch on a stratified atmosphere at rest whose potential vorticity
// -g f dtheta/dp crosses 2 PV units at a pressure known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "diagnostics/install.h"
#include "diagnostics/pvsurface.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "tools/qdxpvatmos.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

using zvtest::MISS;

TEST(PvSearch, BracketsInBothDirections) {
  struct Case {
    std::vector<float> z, q;
    std::vector<int> want;
  } cases[] = {
      {{1, 2, 3}, {0.5f, 1, 2.5f, 9}, {0, 1, 2, 3}},
      {{3, 2, 1}, {4, 3, 1.5f, 0}, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    std::vector<int> l(c.q.size(), -7);
    RSEARCH1(static_cast<int>(c.z.size()), c.z.data(), static_cast<int>(c.q.size()), c.q.data(), l.data());
    EXPECT_EQ(l, c.want);
  }
  int l = -7;
  const float q = 1.0f;
  RSEARCH1(0, nullptr, 1, &q, &l);
  EXPECT_EQ(l, 0);
}

// One column of levels (bottom up) with its potential vorticity and fields.
struct Column {
  std::vector<float> p, pv, f;
  float psfc = 1000.0f;
  explicit Column(std::vector<float> pres, std::vector<float> q) : p(std::move(pres)), pv(std::move(q)) {
    f.assign(3 * p.size(), 0.0f);
  }
  float& field(int n, int k) { return f[static_cast<std::size_t>(n) * p.size() + static_cast<std::size_t>(k)]; }
  float run(float target, PvOutput kind) {
    const float targets[3] = {-target, target, target + 1.0f};
    const float ptop[3] = {50.0f, 50.0f, 50.0f}, pbotf[3] = {0.8f, 0.8f, 0.8f};
    float out = -1.0f;
    P2PV(static_cast<int>(p.size()), p.data(), pv.data(), f.data(), 3, targets, target, ptop, pbotf, &psfc, kind,
         1, 1, &out);
    return out;
  }
};

std::vector<float> levels_10hpa(float bottom, int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(bottom - 10.0f * static_cast<float>(k));
  return v;
}

TEST(PvSearch, HigherCrossingUnlessTheLevelsBeneathRiseAgain) {
  // Levels 700, 600, ..., 100 hPa; field 1 = the pressure.
  const std::vector<float> p = {700, 600, 500, 400, 300, 200, 100};
  {
    // Two crossings of 2 PVU: 550 hPa (1 -> 3) and 250 hPa (1 -> 3, after
    // dipping back to 1).
    Column c(p, {0.5f, 1.0f, 3.0f, 1.0f, 1.0f, 3.0f, 5.0f});
    for (int k = 0; k < 7; ++k) c.field(0, k) = p[static_cast<std::size_t>(k)];
    // The 500 hPa level (3 PVU) lies 200 hPa beneath the upper crossing,
    // beyond the depth examined: the upper crossing is taken.
    EXPECT_NEAR(c.run(2.0f, PvOutput::Field), 250.0f, 1e-3f);
  }
  {
    // The level just beneath the upper crossing is above the target: it is
    // skipped for the lower one.
    const std::vector<float> q = levels_10hpa(400, 8);  // 400 .. 330 hPa
    Column c(q, {0.5f, 3.0f, 3.0f, 3.0f, 1.0f, 1.0f, 3.0f, 4.0f});
    for (int k = 0; k < 8; ++k) c.field(0, k) = q[static_cast<std::size_t>(k)];
    c.psfc = 600.0f;
    EXPECT_NEAR(c.run(2.0f, PvOutput::Field), 394.0f, 1e-3f);  // 400 (0.5) -> 390 (3)
  }
}

TEST(PvSearch, DepthOfTheTestBelowTheCrossing) {
  // 10-hPa levels from 500 hPa; the crossing between 310 and 300 hPa; one
  // level of 3 PVU 20, 30 or 40 hPa below 310 hPa.
  struct Case {
    float bump_p;
    bool taken;
  } cases[] = {{330, false}, {340, false}, {350, true}};
  const std::vector<float> p = levels_10hpa(500, 25);
  auto column = [&](float bump) {
    std::vector<float> q;
    for (float pk : p) q.push_back(pk > 300.0f ? 1.0f : 3.0f);
    for (std::size_t k = 0; k < p.size(); ++k)
      if (p[k] == bump) q[k] = 3.0f;
    Column c(p, q);
    for (std::size_t k = 0; k < p.size(); ++k) c.field(0, static_cast<int>(k)) = p[k];
    c.psfc = 700.0f;
    return c;
  };
  for (const auto& cs : cases) {
    Column c = column(cs.bump_p);
    const float out = c.run(2.0f, PvOutput::Field);
    if (cs.taken)
      EXPECT_NEAR(out, 305.0f, 1e-3f) << cs.bump_p;  // 310 (1 PVU) -> 300 (3 PVU)
    else
      EXPECT_NE(out, 305.0f) << cs.bump_p;
  }
  // Levels close to the ground: the search reaches level 1, which holds no
  // potential vorticity and never rejects a crossing.
  const std::vector<float> low = levels_10hpa(330, 6);  // 330 .. 280
  Column c(low, {MISS, 1.0f, 1.0f, 3.0f, 3.0f, 3.0f});
  for (int k = 0; k < 6; ++k) c.field(0, k) = low[static_cast<std::size_t>(k)];
  c.psfc = 400.0f;
  EXPECT_NEAR(c.run(2.0f, PvOutput::Field), 305.0f, 1e-3f);
}

TEST(PvSearch, MirroredTargetsAndNoCrossing) {
  const std::vector<float> p = {700, 500, 300, 200};
  Column south(p, {-0.5f, -1.0f, -3.0f, -5.0f});
  for (int k = 0; k < 4; ++k) south.field(0, k) = static_cast<float>(k);
  EXPECT_NEAR(south.run(-2.0f, PvOutput::Field), 1.5f, 1e-5f);
  Column weak(p, {0.5f, 1.0f, 1.5f, 1.9f});
  EXPECT_EQ(weak.run(2.0f, PvOutput::Field), MISS);
  // A selected value among none of the targets gives nothing either.
  Column c(p, {0.5f, 1.0f, 3.0f, 5.0f});
  const float targets[1] = {1.5f}, ptop[1] = {50}, pbotf[1] = {0.8f};
  float out = 0;
  P2PV(4, c.p.data(), c.pv.data(), c.f.data(), 1, targets, 2.0f, ptop, pbotf, &c.psfc, PvOutput::Field, 1, 1, &out);
  EXPECT_EQ(out, MISS);
}

TEST(PvSearch, PressureIsHypsometricFromTheLevelBelow) {
  // 300 and 250 hPa in an isothermal 220 K layer; the crossing halfway up
  // in height: 300 exp(-dz / (2 R/g T)) = 273.9 hPa.
  const float t = 220.0f;
  const float dz = 29.290815f * t * std::log(300.0f / 250.0f);
  Column c({400, 300, 250, 200}, {0.5f, 1.0f, 3.0f, 5.0f});
  const float z[4] = {0, 2000, 2000 + dz, 5000};
  for (int k = 0; k < 4; ++k) {
    c.field(0, k) = c.p[static_cast<std::size_t>(k)];
    c.field(1, k) = z[k];
    c.field(2, k) = t;
  }
  EXPECT_NEAR(c.run(2.0f, PvOutput::Pressure), 273.9f, 0.5f);
  // The speed shear of the layer: (|V(250)| - |V(300)|) / dz.
  for (int k = 0; k < 4; ++k) {
    c.field(0, k) = z[k];
    c.field(1, k) = 3.0f * static_cast<float>(k);
    c.field(2, k) = 4.0f * static_cast<float>(k);
  }
  EXPECT_NEAR(c.run(2.0f, PvOutput::SpeedShear), 5.0f / dz, 1e-7f);
}

// --- The whole fetch on the stratified atmosphere ----------------------------

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

struct PvAtmos {
  QdxFixture fx;
  qdxatmos::Setup setup;
  explicit PvAtmos(bool with_vgrd = true) {
    setup.nx = 11;
    setup.ny = 21;
    setup.levels = qdxpvatmos::fine_levels();
    fx.fields.clear();
    qdxpvatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields, with_vgrd);
    EXPECT_EQ(fx.write(), "");
    EXPECT_EQ(open_name("26121200.ATM"), 0) << fx.log();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
  }
  ~PvAtmos() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  std::size_t np() const { return static_cast<std::size_t>(setup.nx * setup.ny); }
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
  // The routine itself at a level, with the current level set to level.
  int make(const char* name, const char* level, int surf, int kind, std::vector<float>& out) {
    out.assign(np(), -1.0f);
    GRIDHDR.LEVEL = Name4(level);
    GRIDHDR.FHR = 0;
    return MAKEPV(name, out.data(), current_grid_nav(), setup.nx, setup.ny, Name4(level), 0, surf, kind);
  }
  double lat(int j) const { return 20.0 + j; }
};

TEST(PvSurfaceFields, TropopausePressureFollowsTheClosedForm) {
  PvAtmos a;
  std::vector<float> g;
  ASSERT_EQ(a.make("PRES", "PV20", 1, -1, g), 0) << a.fx.log();
  EXPECT_EQ(GRIDHDR.LEVEL.view(), "PV20");
  for (int j : {0, 5, 10, 20})
    for (int i : {0, 5, 10}) {
      const double want = qdxpvatmos::surface_pressure_of(2.0, a.lat(j));
      EXPECT_NEAR(g[static_cast<std::size_t>(j * a.setup.nx + i)], want, 10.0) << i << " " << j;
    }
  // P-05 is the 1.5-PVU surface.
  std::vector<float> pm, pv15;
  ASSERT_EQ(a.make("TEMP", "P-05", 2, -1, pm), 0);
  ASSERT_EQ(a.make("TEMP", "PV15", 1, -1, pv15), 0);
  EXPECT_EQ(pm, pv15);
  for (float v : pv15) EXPECT_GT(v, 150.0f);  // a temperature in kelvin, found everywhere
  // P+05 is the 2.5-PVU surface, higher up.
  std::vector<float> pp;
  ASSERT_EQ(a.make("PRES", "P+05", 2, -1, pp), 0);
  for (std::size_t n = 0; n < pp.size(); ++n) EXPECT_LT(pp[n], g[n]);
}

TEST(PvSurfaceFields, PotentialVorticityOfALevelMatchesTheIsobaricForm) {
  PvAtmos a;
  std::vector<float> pvu, pvn, spent;
  ASSERT_EQ(a.make("PVU", " 300", 0, 3, pvu), 0) << a.fx.log();
  ASSERT_EQ(a.make("PVN", " 300", 0, 2, pvn), 0);
  ASSERT_EQ(a.make("SPENT", " 300", 0, 1, spent), 0);
  const double th = qdxpvatmos::theta(300.0);
  for (int j : {0, 10, 20}) {
    const std::size_t n = static_cast<std::size_t>(j * a.setup.nx + 5);
    const double q = qdxpvatmos::pv(300.0, a.lat(j));  // PV units
    // Without RELH the virtual temperature is the temperature.
    EXPECT_NEAR(pvu[n], q / 10.0, 0.05 * q / 10.0) << j;
    EXPECT_NEAR(pvn[n], q * 1.0E-6 / th, 0.05 * q * 1.0E-6 / th) << j;
    EXPECT_NEAR(spent[n], 1004.6 * std::log(th / 200.0), 0.05) << j;
  }
  // Level 1 holds no potential vorticity; a level not in the list is refused.
  std::vector<float> bottom;
  ASSERT_EQ(a.make("PVU", "1000", 0, 3, bottom), 0);
  EXPECT_EQ(bottom[0], MISS);
  std::vector<float> none;
  EXPECT_EQ(a.make("PVU", " 310", 0, 3, none), 1);
  EXPECT_EQ(none[0], -1.0f);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 310");
}

TEST(PvSurfaceFields, ThroughTheFieldFetch) {
  PvAtmos a;
  std::vector<float> g, direct;
  ASSERT_EQ(a.get("PRES", "PV20", g), 0) << a.fx.log();
  EXPECT_EQ(GRIDHDR.LEVEL.view(), "PV20");
  ASSERT_EQ(a.make("PRES", "PV20", 1, -1, direct), 0);
  for (std::size_t n = 0; n < a.np(); ++n) EXPECT_FLOAT_EQ(g[n], direct[n]) << n;
  std::vector<float> pvu;
  ASSERT_EQ(a.get("PVU", " 300", pvu), 0) << a.fx.log();
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 300");
  EXPECT_NEAR(pvu[5], qdxpvatmos::pv(300.0, a.lat(0)) / 10.0, 0.01);
}

// The program in automatic mode: "PVU" and "PVN" are field names, not
// potential-vorticity surfaces, so DUMP writes the potential vorticity of
// the 300 hPa level, also as the line after a different picture.
TEST(PvSurfaceFields, DumpedByTheProgram) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  qdxatmos::Setup setup;
  setup.nx = 11;
  setup.ny = 21;
  setup.levels = qdxpvatmos::fine_levels();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  qdxpvatmos::make(setup, pd.at("MODEL"), "26121200.ATM", layout, fields, true);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  pd.write_text("MACROS/PVJOB.CMD", "EMAC\nDUMP PVU 300\nHGHT 500\nDUMP PVN 300\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.ATM", "PVJOB."}, 300, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0) << pd.read_text("ZORVANTIX.LOG");
  const auto grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(grids.size(), 2u) << pd.read_text("ZORVANTIX.LOG");
  const double th = qdxpvatmos::theta(300.0);
  for (int k = 0; k < 2; ++k) {
    const auto& g = grids[static_cast<std::size_t>(k)];
    EXPECT_NE(g.items.find(k == 0 ? "PVU" : "PVN"), std::string::npos) << g.items;
    ASSERT_EQ(g.nx, setup.nx);
    ASSERT_EQ(g.v.size(), static_cast<std::size_t>(setup.nx * setup.ny));
    for (int j : {0, 10, 20}) {
      const double q = qdxpvatmos::pv(300.0, 20.0 + j);  // PV units at latitude 20 + j
      const double want = k == 0 ? q / 10.0 : q * 1.0E-6 / th;
      EXPECT_NEAR(g.v[static_cast<std::size_t>(j * setup.nx + 5)], want, 0.05 * want) << k << " " << j;
    }
  }
}

TEST(PvSurfaceFields, MissingInputsGiveAStatusAndKeepTheLevel) {
  PvAtmos a(false);  // no VGRD
  std::vector<float> g;
  EXPECT_NE(a.make("PRES", "PV20", 1, -1, g), 0);
  EXPECT_EQ(g[0], -1.0f);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), "PV20");
  EXPECT_NE(a.fx.log().find("MAKEPV: NO VGRD AT LEVEL"), std::string::npos);
  EXPECT_NE(a.get("PRES", "PV20", g), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), "PV20");
}

// The sample run: the 2-PVU surface is found over most of the grid, at
// pressures of a tropopause, and the level is kept.
TEST(PvSurfaceFields, SampleRunTropopause) {
  QdxFixture fx;
  ASSERT_EQ(zvtest::write_sample_run(fx.dir), "");
  DATDIR = "MODEL";
  ASSERT_EQ(open_name("26121200.SYN"), 0) << fx.log();
  g_data_hooks.reset();
  g_diag_hooks.reset();
  diagnostics_install_hooks();
  const int nx = GRIDHDR.NX, ny = GRIDHDR.NY;
  std::vector<float> g(static_cast<std::size_t>(nx * ny) * 4, -1.0f);
  GRIDHDR.LEVEL = Name4("PV20");
  GRIDHDR.FHR = 0;
  Chars<10> name("PRES");
  int x = nx, y = ny, st = 0;
  GRDGET(name, g.data(), x, y, st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_EQ(GRIDHDR.LEVEL.view(), "PV20");
  std::size_t found = 0;
  for (std::size_t n = 0; n < static_cast<std::size_t>(nx * ny); ++n) {
    if (g[n] == MISS) continue;
    ++found;
    EXPECT_GT(g[n], 50.0f) << n;
    EXPECT_LT(g[n], 800.0f) << n;
  }
  EXPECT_GT(found, static_cast<std::size_t>(nx * ny) / 2);
  g_data_hooks.reset();
  g_diag_hooks.reset();
}

}  // namespace

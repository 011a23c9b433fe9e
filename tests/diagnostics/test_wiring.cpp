// How the field fetch reaches the diagnostics: the derivation table by
// routine name, each level code's routine, and "not available" for a
// routine nobody installed.  Also the progress service's default.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/progress.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "tools/qdxatmos.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

TEST(DeriveTable, ByRoutineNameInAnyOrder) {
  g_data_hooks.reset();
  std::vector<std::string> calls;
  auto make = [&](const char* tag, float v) {
    return [&calls, tag, v](DeriveRequest& r) {
      calls.push_back(tag);
      for (int k = 0; k < r.nx * r.ny; ++k) r.plane[k] = v;
      return 0;
    };
  };
  install_derive("MAKTHT", make("maktht", 1.0f));
  install_derive("GETCONSTHGHT", make("hght", 2.0f));
  install_derive("MAKTHT", make("maktht2", 3.0f));  // a later layer replaces its stand-in
  std::vector<float> plane(4, 0.0f);
  DeriveRequest r;
  r.plane = plane.data();
  r.nx = 2;
  r.ny = 2;
  r.routine = "GETCONSTHGHT";
  EXPECT_EQ(g_data_hooks.derive(r), 0);
  EXPECT_EQ(plane[3], 2.0f);
  r.routine = "MAKTHT";
  EXPECT_EQ(g_data_hooks.derive(r), 0);
  EXPECT_EQ(plane[0], 3.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"hght", "maktht2"}));
  r.routine = "MAKEPV";
  plane.assign(4, -5.0f);
  EXPECT_EQ(g_data_hooks.derive(r), 301);
  EXPECT_EQ(plane, std::vector<float>(4, -5.0f));  // nothing made up
  g_data_hooks.reset();
  EXPECT_TRUE(g_data_hooks.derive_routines.empty());
}

struct AtmosFile {
  QdxFixture fx;
  qdxatmos::Setup setup;
  AtmosFile() {
    setup.names = {"TEMP", "HGHT", "UGRD", "VGRD", "RELH"};  // no vertical motion stored
    fx.fields.clear();
    qdxatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    EXPECT_EQ(fx.write(), "");
    EXPECT_EQ(open_name("26121200.ATM"), 0) << fx.log();
  }
  ~AtmosFile() { g_data_hooks.reset(); }
};

// Each level code (or field) reaches its derivation routine by name, with
// the level and name of the request; without the routine the fetch fails
// and says so.
TEST(DeriveTable, LevelCodesReachTheirRoutines) {
  AtmosFile a;
  struct Case {
    const char* name;
    const char* level;
    const char* routine;
  };
  const Case cases[] = {
      {"TEMP", "H050", "GETCONSTHGHT"}, {"RELH", "S950", "GETCONSTSIGMA"},
      {"TEMP", "I300", "MAKTHT"},        {"PRES", "I310", "MAKTHT"},
      {"HGHT", "PV20", "MAKEPV"},        {"OMGA", " 500", "GETOMEGAVVEL"},
  };
  const int nx = a.setup.nx, ny = a.setup.ny;
  std::vector<float> stack(static_cast<std::size_t>(nx * ny * 6));
  for (const auto& c : cases) {
    // Not installed: a failure, nothing made up, the reason in the log.
    g_data_hooks.reset();
    GRIDHDR.LEVEL = Name4(c.level);
    GRIDHDR.FHR = 6;
    Chars<10> name(c.name);
    int gx = nx, gy = ny, st = 0;
    GRDGET(name, stack.data(), gx, gy, st);
    EXPECT_NE(st, 0) << c.level << " " << c.name;
    EXPECT_NE(a.fx.log().find(std::string(c.routine) + ": "), std::string::npos) << c.routine;
    // Installed: reached with the request's level, hour and name.
    std::map<std::string, DeriveRequest> seen;
    install_derive(c.routine, [&seen](DeriveRequest& r) {
      seen[r.routine] = r;
      for (int k = 0; k < r.nx * r.ny; ++k) r.plane[k] = 42.0f;
      return 0;
    });
    GRIDHDR.LEVEL = Name4(c.level);
    GRIDHDR.FHR = 6;
    name = c.name;
    gx = nx;
    gy = ny;
    st = 0;
    GRDGET(name, stack.data(), gx, gy, st);
    ASSERT_EQ(seen.count(c.routine), 1u) << c.routine;
    const DeriveRequest& r = seen[c.routine];
    EXPECT_EQ(std::string(r.level.view()), c.level);
    EXPECT_EQ(r.hour, 6);
    EXPECT_EQ(st, 0) << c.routine;
  }
}

TEST(Progress, DefaultLogsTheComputationAndNeverWaits) {
  QdxFixture fx;
  g_progress_hooks.reset();
  {
    ProgressRun run("POTENTIAL VORTICITY", 4);
    for (int k = 1; k <= 4; ++k) run.step(k);
  }
  EXPECT_NE(fx.log().find("CALCULATING POTENTIAL VORTICITY - PLEASE WAIT..."), std::string::npos);
  // Steps reach the service as whole percentages, each once.
  std::vector<int> seen;
  int ended = 0;
  g_progress_hooks.advance = [&](int p) { seen.push_back(p); };
  g_progress_hooks.end = [&] { ++ended; };
  {
    ProgressRun run("X", 3);
    run.step(1);
    run.step(1);
    run.step(3);
  }
  EXPECT_EQ(seen, (std::vector<int>{33, 100}));
  EXPECT_EQ(ended, 1);
  g_progress_hooks.reset();
}

TEST(DiagnosticsInstall, SmootherReplacesItsStandIn) {
  g_diag_hooks.reset();
  std::vector<float> g(16, 3.0f);
  EXPECT_NE(g_diag_hooks.gwfs(g, 2, 4, 4), 0);  // the stand-in
  diagnostics_install_hooks();
  EXPECT_EQ(g_diag_hooks.gwfs(g, 2, 4, 4), 0);
  for (float v : g) EXPECT_NEAR(v, 3.0f, 1e-6f);
  g_diag_hooks.reset();
}

}  // namespace

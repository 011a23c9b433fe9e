// The diagnostics as the program installs them: "GWFS" and "GWFV" through
// the executor reach the Gaussian smoother, the fetch's derivation table
// holds the stand-ins of the data layer, and the progress service shows its
// text without waiting and without a dialog when headless.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/sectdef.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "diagnostics/gwfs.h"
#include "diagnostics/install.h"
#include "executor/group.h"
#include "kit/kit.h"
#include "shell/progress.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr int NX = 7, NY = 6;

class DiagWords : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  GridStack st{NX * NY * 8};
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    g_exec_hooks.reset();
    g_test_fields = {};
    g_diag_hooks.reset();
    g_exec_display_log.clear();
    diagnostics_install_hooks();
    reset_group_state();
    g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
      const std::string n(name.trimmed());
      for (int k = 0; k < NX * NY; ++k) {
        const int i = k % NX, j = k / NX;
        g[k] = n == "A" ? static_cast<float>(i * i + 3 * j) : n == "B" ? static_cast<float>(10 - j) : 0.0f;
      }
      if (n == "A" || n == "B") return 0;
      return 1;
    };
  }
  void TearDown() override {
    SECTDEF = {};
    DSPSTA = {};
    LSECTMOD = {};
    g_exec_hooks.reset();
    g_test_fields = {};
    g_diag_hooks.reset();
    runlog_close();
  }
  static std::vector<float> field(const char* n) {
    std::vector<float> g(NX * NY);
    for (int k = 0; k < NX * NY; ++k) {
      const int i = k % NX, j = k / NX;
      g[k] = n[0] == 'A' ? static_cast<float>(i * i + 3 * j) : static_cast<float>(10 - j);
    }
    return g;
  }
};

TEST_F(DiagWords, GwfsSmoothsTheTopGrid) {
  Group g({"GWFS", "3", "A"});
  ASSERT_EQ(run_group(g, st, NX, NY), 0);
  ASSERT_FALSE(g_exec_display_log.empty());
  ASSERT_EQ(g_exec_display_log[0].what, "DOQCON");
  auto want = field("A");
  ASSERT_EQ(GWFS(want, 3, NX, NY), 0);
  EXPECT_EQ(g_exec_display_log[0].grid, want);
  EXPECT_NE(want, field("A"));
}

TEST_F(DiagWords, GwfvSmoothsBothGridsOfAVector) {
  Group g({"GWFV", "2", "A", "B"});  // two grids: a vector display
  ASSERT_EQ(run_group(g, st, NX, NY), 0);
  ASSERT_FALSE(g_exec_display_log.empty());
  const auto& r = g_exec_display_log[0];
  ASSERT_EQ(r.what, "VECTOR");
  auto a = field("A"), b = field("B");
  GWFS(a, 2, NX, NY);
  GWFS(b, 2, NX, NY);
  // The items run from the right: B is fetched first and is the u grid.
  ASSERT_EQ(r.grid.size(), b.size());
  ASSERT_EQ(r.grid2.size(), a.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    // (the vector display marks the hemisphere in the lowest bit)
    EXPECT_NEAR(r.grid[k], b[k], 1e-5f * std::fabs(b[k])) << k;
    EXPECT_NEAR(r.grid2[k], a[k], 1e-5f * std::fabs(a[k])) << k;
  }
}

TEST(DiagProgress, HeadlessShowsOneTextLineAndNoDialog) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  install_progress_service();
  {
    ProgressRun run("RELAXATION", 10);
    for (int k = 1; k <= 10; ++k) run.step(k);
    EXPECT_FALSE(kit::dialog_loaded(118));
  }
  EXPECT_EQ(kit::script::pending_events(), 0u);
  runlog_close();
  std::ifstream f(pd.at("ZORVANTIX.LOG"));
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_NE(ss.str().find("CALCULATING RELAXATION - PLEASE WAIT..."), std::string::npos);
  // The window's dialog: a text and a bar of 1 to 100.
  ASSERT_TRUE(kit::dialog_load(118));
  EXPECT_EQ(kit::field_kind(1091), kit::FieldKind::Progress);
  EXPECT_TRUE(kit::put_progress(1091, 50));
  EXPECT_EQ(kit::get_progress(1091), 50);
  kit::dialog_unload(118);
  kit::reset();
  g_progress_hooks.reset();
}

TEST(DiagDerive, ProgramTableAfterStartUpHooks) {
  // The fetch's table answers by name; a routine it does not hold answers
  // "not available" and writes nothing.
  g_data_hooks.reset();
  diagnostics_install_hooks();
  std::vector<float> plane(4, 1.5f);
  DeriveRequest r;
  r.plane = plane.data();
  r.nx = r.ny = 2;
  r.name = "TEMP";
  r.routine = "NOSUCHROUTINE";
  EXPECT_EQ(g_data_hooks.derive(r), 301);
  EXPECT_EQ(plane, std::vector<float>(4, 1.5f));
  // The routines built answer a failure of their own for a level that is
  // not theirs, and write nothing either.
  for (const char* routine : {"GETCONSTHGHT", "GETCONSTSIGMA", "MAKTHT", "MAKEPV"}) {
    r.routine = routine;
    EXPECT_NE(g_data_hooks.derive(r), 0) << routine;
    EXPECT_EQ(plane, std::vector<float>(4, 1.5f)) << routine;
  }
  g_data_hooks.reset();
}

}  // namespace

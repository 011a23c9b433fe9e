// Diagnostic words on the sample model run: the grid each group hands to its
// display equals the kinematic routine called directly on the same fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_exec.h"
#include "common/lsectmod.h"
#include "common/sectdef.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "data/mpfltn.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"
#include "kernels/windfields.h"
#include "plot/projections/wind_rot.h"
#include "sample_run.h"
#include "support/exec_recorder.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

using V = std::vector<float>;
// Narrows a grid dimension for the kernel calls that are given their window ends as 16-bit
// integers; a size above 32767 would not survive the cast.
std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// The vector display carries the hemisphere in the lowest bit of v: compare
// the v components without it.
std::vector<std::uint32_t> flagged(const V& g) {
  // Comparing bit patterns keeps the check exact apart from the one masked bit: 4.0f is 0x40800000
  // and its marked form 0x40800001, and both come out as 0x40800000.
  std::vector<std::uint32_t> b(g.size());
  for (std::size_t k = 0; k < g.size(); ++k) b[k] = std::bit_cast<std::uint32_t>(g[k]) & ~1u;
  return b;
}

// Each test works out its expected grid on ref by calling the kernel directly, then runs the
// command words on st and compares what the display hook logged. With two stacks, the executor's
// pushes cannot overwrite the expected planes.
struct DiagSample : ::testing::Test {
  QdxFixture fx;
  int nx = 0, ny = 0;
  // Sized by literals because nx and ny are still 0 when the members are built: 93 * 65 is 6045
  // values a plane, so there is room for fourteen planes here and eight in ref.
  GridStack st{std::size_t{93 * 65 * 14}};
  GridStack ref{std::size_t{93 * 65 * 8}};
  void SetUp() override {
    // An empty string means the run opened. A failure here is fatal, so the test body is skipped
    // rather than run on a 0 by 0 grid.
    ASSERT_EQ(zvtest::open_sample_run(fx, nx, ny), "");
    // The hooks, the log and the command state are globals shared by the whole test program, so
    // whatever an earlier test left in them has to go first.
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    FLGST = FlgState{};
    FLGST.LFIRST = false;
    SECTDEF = SectDefBlock{};
    LSECTMOD = LSectModBlock{};
    GRIDHDR.FHR = 0;
  }
  void TearDown() override { g_exec_hooks.reset(); }
  std::size_t n() const { return static_cast<std::size_t>(nx * ny); }
  int run(const std::vector<std::string>& words) { return zvtest::run_words(st, nx, ny, words); }
  // The level goes into the global header before the fetch and stays there afterwards. It is
  // written with a leading blank, " 500", while the command word is plain "500".
  V fetch(const char* name, const char* level) {
    GRIDHDR.LEVEL = level;
    V g = zvtest::fetch_field(name, nx, ny);
    EXPECT_EQ(g.size(), n()) << name;
    return g;
  }
  V geometry(const char* name) {
    V g = zvtest::geometry_field(name, nx, ny);
    EXPECT_EQ(g.size(), n()) << name;
    return g;
  }
  // Planes are counted from 1 in these tests, in the order the grids would be pushed.
  float* plane(int k) { return stack_plane(ref, k, nx, ny); }
  void put(int k, const V& g) { std::copy(g.begin(), g.end(), plane(k)); }
  V got(int k) { return V(plane(k), plane(k) + n()); }
  // The grid (or vector components) the group handed to its display.
  const ExecDisplayRecord* shown(const char* what) {
    // Gives the first match, as a pointer into the log, so it must not be used after the log is
    // cleared. ADD_FAILURE does not stop the test, hence the null checks in the callers.
    for (const auto& r : g_exec_display_log)
      if (r.what == what) return &r;
    ADD_FAILURE() << "no " << what << " display";
    return nullptr;
  }
};

TEST_F(DiagSample, KinematicWordsOnTheWind) {
  for (const char* w : {"DVRG", "RVRT"}) {
    SCOPED_TRACE(w);
    const V u = fetch("UGRD", " 500"), v = fetch("VGRD", " 500");
    const V dmap = geometry("DMAP    ");
    // Loaded again on each pass, because the kernel leaves its result in plane 1, over u.
    put(1, u);
    put(2, v);
    std::int16_t depth = 2;
    // Starting from -1 means a kernel that never sets the status cannot pass for a success.
    int status = -1;
    KNMTCS(ref, nx, ny, dmap.data(), current_grid_nav(), depth, 1, nx, 1, ny, w, status);
    ASSERT_EQ(status, 0);
    g_exec_display_log.clear();
    ASSERT_EQ(run({w, "WIND", "500"}), 0);
    const auto* r = shown("DOQCON");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->grid, got(1));
  }
}

TEST_F(DiagSample, AdvectionOfTemperature) {
  const V u = fetch("UGRD", " 850"), v = fetch("VGRD", " 850"), t = fetch("TEMP", " 850");
  const V dmap = geometry("DMAP    ");
  put(1, u);
  put(2, v);
  // Items are taken right to left, so in "ADVT TEMP WIND 850" the wind is pushed before the
  // temperature; the planes are filled in that same order.
  put(3, t);
  std::int16_t depth = 3;
  int status = -1;
  ADVECT(ref, nx, ny, dmap.data(), current_grid_nav(), depth, 1, s16(nx), 1, s16(ny), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(run({"ADVT", "TEMP", "WIND", "850"}), 0);
  const auto* r = shown("DOQCON");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->grid, got(1));
}

TEST_F(DiagSample, GeostrophicWindAndGradient) {
  {
    const V z = fetch("HGHT", " 500");
    const V dmap = geometry("DMAP    "), f = geometry("FFFF    ");
    // One height grid goes in and two components come out, u in plane 1 and v in plane 2.
    put(1, z);
    std::int16_t depth = 1;
    int status = -1;
    WGEOSX(ref, nx, ny, depth, dmap.data(), current_grid_nav(), f.data(), 1, s16(nx), 1, s16(ny), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(run({"GEOS", "500"}), 0);
    const auto* r = shown("VECTOR");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->grid, got(1));
    EXPECT_EQ(flagged(r->grid2), flagged(got(2)));
  }
  {
    // Without this, shown would find the geostrophic VECTOR record of the block above.
    g_exec_display_log.clear();
    const V t = fetch("TEMP", " 850");
    const V dmap = geometry("DMAP    ");
    put(1, t);
    std::int16_t depth = 1;
    int status = -1;
    GRAD(plane(1), nx, ny, depth, dmap.data(), current_grid_nav(), 1, s16(nx), 1, s16(ny), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(run({"GRAD", "TEMP", "850"}), 0);
    const auto* r = shown("VECTOR");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->grid, got(1));
    EXPECT_EQ(flagged(r->grid2), flagged(got(2)));
  }
}

TEST_F(DiagSample, WindDirection) {
  const V u = fetch("UGRD", " 500"), v = fetch("VGRD", " 500");
  const V edir = geometry("EDIR    ");
  V dir(n());
  // This kernel writes to a separate array, so the expected grid needs no plane of ref.
  GDRCTN(u.data(), v.data(), edir.data(), dir.data(), nx, ny, 1, s16(nx), 1, s16(ny));
  ASSERT_EQ(run({"DRCT", "WIND", "500"}), 0);
  const auto* r = shown("DOQCON");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->grid, dir);
  // The result on the executor's stack is named after the operator, not after the wind it came
  // from.
  EXPECT_EQ(st.STKNAM[0], "DRCT");
}

}  // namespace

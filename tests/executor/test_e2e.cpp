// Command groups run end to end on a small QDX file: fetch, operators, display.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/mapwin.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "support/exec_recorder.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

struct E2E : ::testing::Test {
  QdxFixture fx;
  int nx = 0, ny = 0;
  GridStack st{std::size_t{10 * 8 * 20}};
  void SetUp() override {
    fx.standard();
    zv::qdxw::Field u{"UREL", " 850", 0, {}}, v{"VREL", " 850", 0, {}};
    for (int k = 0; k < fx.nx * fx.ny; ++k) {
      u.values.push_back(3.0f * static_cast<float>(k % 3));
      v.values.push_back(4.0f * static_cast<float>(k % 3));
    }
    fx.fields.push_back(u);
    fx.fields.push_back(v);
    add_fields();
    ASSERT_EQ(fx.write(), "");
    CFILESTRING = "OPEN MODEL\\23010100.GFS";
    int status = 0;
    GRDOPN(true, nx, ny, nullptr, status);
    ASSERT_EQ(status, 0);
    nx = GRIDHDR.NX;
    ny = GRIDHDR.NY;
    ASSERT_EQ(nx * ny, 80);
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    FLGST = FlgState{};  // the first call reads CURRLEV.DSP of the open file
    IDUMP = 0;           // a "DUMP" of another test would turn the display into a dump
    GRIDHDR.LEVEL = " 850";
    GRIDHDR.FHR = 0;
  }
  // More fields before the file is written.
  virtual void add_fields() {}
  int run(std::vector<std::string> words) {
    std::vector<Item> items(words.begin(), words.end());
    items.resize(50);
    std::vector<char> delims(50, ' ');
    int status = 0;
    DOIT(items, delims, 50, items, delims, st, nx, ny, {}, {}, status);
    return status;
  }
  std::vector<float> fetch(const char* name) {
    std::vector<float> g(static_cast<std::size_t>(3 * nx * ny));
    Chars<10> nm(name);
    int x = nx, y = ny, s = 0;
    GRDGET(nm, g.data(), x, y, s);
    EXPECT_EQ(s, 0) << name;
    g.resize(static_cast<std::size_t>(nx * ny));
    return g;
  }
};

double mean(const std::vector<float>& g) {
  return std::accumulate(g.begin(), g.end(), 0.0) / static_cast<double>(g.size());
}

TEST_F(E2E, SmthTemp) {
  const auto raw = fetch("TEMP");
  ASSERT_EQ(run({"SMTH", "TEMP"}), 0);
  ASSERT_GE(g_exec_display_log.size(), 1u);
  const auto& d = g_exec_display_log[0];
  ASSERT_EQ(d.what, "DOQCON");
  ASSERT_EQ(d.grid.size(), raw.size());
  // The stored field rises linearly along rows and columns, which the
  // nine-point smoother keeps: same values, same statistics.
  for (std::size_t k = 0; k < raw.size(); ++k) EXPECT_NEAR(d.grid[k], raw[k], 1e-3f) << k;
  EXPECT_NEAR(mean(d.grid), mean(raw), 1e-3);
  EXPECT_EQ(st.STKNAM[0], "TEMP");
}

TEST_F(E2E, LevelAndHourWordsChooseTheField) {
  GRIDHDR.LEVEL = " 500";
  ASSERT_EQ(run({"TEMP", "850", "F012"}), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 850");
  EXPECT_EQ(GRIDHDR.FHR, 12);
  const auto want = fetch("TEMP");
  ASSERT_GE(g_exec_display_log.size(), 1u);
  EXPECT_EQ(g_exec_display_log[0].grid, want);
  GRIDHDR.FHR = 0;
  EXPECT_NE(fetch("TEMP"), want);
}

TEST_F(E2E, MagnOfAVector) {
  ASSERT_EQ(run({"MAGN", "UREL", "VREL"}), 0);
  ASSERT_GE(g_exec_display_log.size(), 1u);
  const auto& d = g_exec_display_log[0];
  ASSERT_EQ(d.what, "DOQCON");
  for (int k = 0; k < nx * ny; ++k) EXPECT_NEAR(d.grid[static_cast<std::size_t>(k)], 5.0f * static_cast<float>(k % 3), 1e-4f);
  // Mean speed over the grid: 5 * mean of (k mod 3).
  double m = 0;
  for (int k = 0; k < nx * ny; ++k) m += 5.0 * (k % 3);
  EXPECT_NEAR(mean(d.grid), m / (nx * ny), 1e-4);
}

TEST_F(E2E, MissingFieldFails) {
  EXPECT_EQ(run({"NOPE"}), 11);
}

TEST_F(E2E, VectorDisplayWithLatitudes) {
  ASSERT_EQ(run({"UREL", "VREL"}), 0);
  ASSERT_GE(g_exec_display_log.size(), 1u);
  const auto& d = g_exec_display_log[0];
  ASSERT_EQ(d.what, "VECTOR");
  // u is the right-hand field (pushed first), v the left-hand one.
  EXPECT_EQ(d.grid[1], 4.0f);
  EXPECT_EQ(d.grid2[1], 3.0f);
}

// The geometry fields are stored at hour 0 only: a vector of a later hour
// still gets its latitudes, so southern-hemisphere points keep their mark.
struct E2ELaterHour : E2E {
  void add_fields() override {
    auto& alat = fx.fields[static_cast<std::size_t>(fx.index_of("ALAT", " SFC", 0) - 1)];
    for (int k = 0; k < fx.nx * fx.ny; ++k)  // the lower half of the rows lies south
      alat.values[static_cast<std::size_t>(k)] = (k / fx.nx < fx.ny / 2) ? -20.0f - k % 7 : 20.0f + k % 7;
    zv::qdxw::Field u{"UREL", " 850", 12, {}}, v{"VREL", " 850", 12, {}};
    for (int k = 0; k < fx.nx * fx.ny; ++k) {
      u.values.push_back(6.0f);
      v.values.push_back(6.0f);
    }
    fx.fields.push_back(u);
    fx.fields.push_back(v);
  }
};

TEST_F(E2ELaterHour, VectorAtHour12KeepsItsHemisphere) {
  ASSERT_EQ(run({"UREL", "VREL", "F012"}), 0);
  EXPECT_EQ(GRIDHDR.FHR, 12);
  ASSERT_GE(g_exec_display_log.size(), 1u);
  const auto& d = g_exec_display_log[0];
  ASSERT_EQ(d.what, "VECTOR");
  ASSERT_EQ(d.grid2.size(), static_cast<std::size_t>(nx * ny));
  int south = 0;
  for (int k = 0; k < nx * ny; ++k) {
    const float vk = d.grid2[static_cast<std::size_t>(k)];
    EXPECT_NEAR(vk, 6.0f, 1e-5f) << k;  // the mark is the lowest bit only
    const bool marked = (std::bit_cast<std::uint32_t>(vk) & 1u) != 0;
    EXPECT_EQ(marked, k / nx < ny / 2) << "point " << k;
    south += marked;
  }
  EXPECT_EQ(south, nx * (ny / 2));
}

}  // namespace

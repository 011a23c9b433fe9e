// The grid stability values of two builds side by side: with
// ZV_GRIDCAPE_RECORD=FILE this writes every column's value of the codes of
// the column analysis on the convective sample run and on a grid of
// perturbed Weisman-Klemp columns; with ZV_GRIDCAPE_COMPARE=FILE it computes
// them again and checks each against the recorded one: within 0.1 % or
// 1 J/kg (energies), 0.5 hPa (pressures), 5 m (heights), 0.05 K
// (temperatures), whichever is larger, and the same missing values.  A
// speed-up of the column analysis is measured against the build before it
// this way.  Without either variable the test is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/convective_columns.h"
#include "common/cdspknd.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/prclset.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/install.h"
#include "tools/qdxconvect.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;

// Groups codes by the unit of their value, since the floor of the tolerance depends on the unit.
enum class Kind { energy, pressure, height, temperature, other };

// Codes not listed here, such as 12, 110 or 208, come out as other and so get the tightest
// absolute floor in allowed().
Kind kind_of(int code) {
  switch (code) {
    case 1: case -1: case 32: case 33: case 34: case 102:
      return Kind::energy;
    case 2: case 8: case 15: case 20: case 26: case 35: case 36: case 37: case 38: case 200: case 202: case 211:
      return Kind::pressure;
    case 5: case 9: case 17: case 23: case 29: case 30: case 39: case 40: case 41: case 42: case 201: case 203:
    case 205: case 206: case 212: case 219:
      return Kind::height;
    case 3: case 4: case 6: case 7: case 10: case 11: case 13: case 14: case 16: case 18: case 19: case 21:
    case 22: case 24: case 25: case 27: case 28: case 31: case 76: case 77: case 213: case 214: case 217:
    case 218: case 220:
      return Kind::temperature;
    default:
      return Kind::other;
  }
}

// The larger of a relative and an absolute bound, so that values near zero are not held to a
// vanishing tolerance. For an energy the two meet at 1000: a recorded 2500 may differ by 2.5, a
// recorded 300 by 1. Codes of kind other have a floor of 0.0001.
float allowed(int code, float v) {
  const float rel = 0.001f * std::fabs(v);
  switch (kind_of(code)) {
    case Kind::energy: return std::max(rel, 1.0f);
    case Kind::pressure: return std::max(rel, 0.5f);
    case Kind::height: return std::max(rel, 5.0f);
    case Kind::temperature: return std::max(rel, 0.05f);
    default: return std::max(rel, 1.0e-4f);
  }
}

// Every code of the column analysis.
std::vector<int> all_codes() {
  std::vector<int> v = {1, -1, 76, 77};
  for (int c = 2; c <= 42; ++c) v.push_back(c);
  for (int c = 100; c <= 126; ++c) v.push_back(c);
  for (int c = 200; c <= 221; ++c) v.push_back(c);
  return v;
}

// One code at one option over all points of a store. The record file holds code, option, number of
// values and the values; what is used only in failure messages.
struct Case {
  std::string what;
  int code, option;
  std::vector<float> values;
};

// Appends one Case per option and code, options in the outer loop. This order is also the order of
// the record file. OPTION is a global that stays at the last option used; compute() puts it back.
void run_store(const ColumnStore& s, const std::string& what, const std::vector<int>& codes,
               const std::vector<int>& options, std::vector<Case>& out) {
  for (int option : options)
    for (int code : codes) {
      OPTION = option;
      // The prefill makes a point that CALCCAPE does not write show up as -12345 in the values.
      Case c{what, code, option, std::vector<float>(s.points(), -12345.0f)};
      CALCCAPE(c.values.data(), s, static_cast<std::int16_t>(code));
      out.push_back(std::move(c));
    }
}

// Gives 138 cases in a fixed order: 94 codes at option 1 and 8 codes at two more options on the
// convective run, then 14 codes at two options on the Weisman-Klemp grid. Changing a list or its
// order makes earlier record files fail the header checks.
std::vector<Case> compute() {
  const int keep_option = OPTION;
  const bool keep_feet = LFEET, keep_vtmp = VTMP;
  const char keep_kind = CDSPKND;
  // Fixed settings, so that the values do not depend on what an earlier test left in these
  // globals.
  LFEET = false;
  VTMP = false;
  CDSPKND = 'M';
  std::vector<Case> out;
  {
    zvtest::QdxFixture fx;
    fx.fields.clear();
    qdxconvect::make(fx.dir.path(), fx.layout, fx.fields);
    // The run has to be on disk before GRDOPN opens it by the name set below.
    EXPECT_EQ(fx.write(), "");
    DATDIR = "MODEL";
    CFILESTRING = "OPEN 26121200.CNV";
    int x = 0, y = 0, st = 0;
    GRDOPN(true, x, y, nullptr, st);
    EXPECT_EQ(st, 0);
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
    GRIDHDR.LEVEL = Name4(" 500");
    GRIDHDR.FHR = 0;
    ColumnStore s;
    EXPECT_EQ(GETPARCEL(s, qdxconvect::NX, qdxconvect::NY, 0), 0);
    run_store(s, "convective run", all_codes(), {1}, out);
    run_store(s, "convective run", {1, -1, 8, 20, 26, 29, 33, 110}, {0, 2}, out);
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  SFCHFLG = 1;
  const ColumnStore wk = zvbench::columns(40, 40);
  run_store(wk, "Weisman-Klemp grid", {1, -1, 8, 20, 23, 26, 29, 30, 32, 33, 102, 110, 119, 208}, {1, 0}, out);
  OPTION = keep_option;
  LFEET = keep_feet;
  VTMP = keep_vtmp;
  CDSPKND = keep_kind;
  return out;
}

// If both variables are set, only the recording is done.
TEST(GridCapeValues, TwoBuildsAgree) {
  const char* record = std::getenv("ZV_GRIDCAPE_RECORD");
  const char* compare = std::getenv("ZV_GRIDCAPE_COMPARE");
  // plain skip: run only when asked for, nothing missing
  if (record == nullptr && compare == nullptr) GTEST_SKIP() << "set ZV_GRIDCAPE_RECORD or ZV_GRIDCAPE_COMPARE";
  const std::vector<Case> now = compute();
  if (record != nullptr) {
    std::FILE* f = std::fopen(record, "wb");
    ASSERT_NE(f, nullptr);
    for (const Case& c : now) {
      // Raw ints and floats in the machine's own layout, so a record is meant to be read back on
      // the same kind of platform.
      const int head[3] = {c.code, c.option, static_cast<int>(c.values.size())};
      std::fwrite(head, sizeof head, 1, f);
      std::fwrite(c.values.data(), sizeof(float), c.values.size(), f);
    }
    std::fclose(f);
    return;
  }
  std::FILE* f = std::fopen(compare, "rb");
  ASSERT_NE(f, nullptr) << compare;
  std::size_t columns = 0, identical = 0, failed = 0;
  for (const Case& c : now) {
    int head[3] = {0, 0, 0};
    // Cases are matched by position; the header only confirms that code, option and number of
    // points are the same as when recorded.
    ASSERT_EQ(std::fread(head, sizeof head, 1, f), 1u);
    ASSERT_EQ(head[0], c.code);
    ASSERT_EQ(head[1], c.option);
    ASSERT_EQ(head[2], static_cast<int>(c.values.size()));
    std::vector<float> was(c.values.size());
    ASSERT_EQ(std::fread(was.data(), sizeof(float), was.size(), f), was.size());
    for (std::size_t q = 0; q < was.size(); ++q) {
      // Counts a point once for every case, not distinct grid columns.
      ++columns;
      const float a = was[q], b = c.values[q];
      // Also settles points that are missing in both builds, as MISS equals MISS, while NaN needs
      // its own test.
      if (a == b || (std::isnan(a) && std::isnan(b))) {
        ++identical;
        continue;
      }
      // A value missing on one side fails whatever the tolerance. NaN on one side fails too,
      // because a comparison with NaN is false. The tolerance is taken from the recorded value.
      const bool ok = a != MISS && b != MISS && std::fabs(a - b) <= allowed(c.code, a);
      // Every failure is counted, but only the first 20 are printed.
      if (!ok && ++failed <= 20)
        ADD_FAILURE() << c.what << " code " << c.code << " option " << c.option << " point " << q << ": " << b
                      << " was " << a;
    }
  }
  std::fclose(f);
  EXPECT_EQ(failed, 0u);
  std::printf("GridCapeValues: %zu column values, %zu identical, %zu outside the tolerance\n", columns, identical,
              failed);
}

}  // namespace

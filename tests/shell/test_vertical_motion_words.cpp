// The vertical-motion words of a run that stores only "VVEL": "OMGA" and
// "OMEG" are the stored record turned over (the writer's own values), and a
// "VRTV" the file does not store is derived the same way whatever an
// earlier line of the macro left on the grid stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"
#include "tools/qdxwriter.h"

namespace {

using Block = zvtest::DumpedGrid;

struct SampleFolder {
  zvtest::ProgDir pd;
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
};

void make_run(SampleFolder& r) {
  r.pd.copy_default_tree();
  zv::qdxsample::make(r.pd.path(), r.layout, r.fields);
  ASSERT_EQ(zv::qdxw::write(r.layout, r.fields), "");
}

std::vector<Block> run_macro(const SampleFolder& r, const std::string& lines) {
  r.pd.write_text("MACROS/VMW.CMD", "EMAC\n" + lines);
  std::remove(r.pd.at("GRIDS.OUT").c_str());
  std::string why;
  const int st = zvtest::run_program_headless(r.pd.path(), {"26121200.SYN", "VMW."}, 300, why);
  EXPECT_EQ(st, 0) << why << r.pd.read_text("ZORVANTIX.LOG").substr(0, 2000);
  return zvtest::read_grid_dump(r.pd.read_text("GRIDS.OUT"));
}

const zv::qdxw::Field* stored(const SampleFolder& r, const char* name, const char* level) {
  for (const auto& f : r.fields)
    if (f.name == name && f.level == level && f.hour == 0) return &f;
  return nullptr;
}

}  // namespace

TEST(VerticalMotionWords, OmgaAndOmegAreTheStoredVvelTurnedOver) {
  SampleFolder r;
  ASSERT_NO_FATAL_FAILURE(make_run(r));
  ASSERT_EQ(stored(r, "OMEG", " 500"), nullptr) << "the sample stores OMEG";
  const zv::qdxw::Field* w = stored(r, "VVEL", " 500");
  ASSERT_NE(w, nullptr);
  const int snx = r.layout.ixe - r.layout.ixs + 1;
  // Typed first, after other lines, and as two words of one line each.
  const std::vector<Block> b = run_macro(r, "OMGA 500 DUMP\nHGHT 500\nDUMP OMEG 500\nTEMP 850\nDUMP OMGA 500\n");
  ASSERT_EQ(b.size(), 3u);
  for (const Block& g : b) {
    SCOPED_TRACE(g.items);
    ASSERT_GT(g.nx, 1);
    const int step = (snx - 1) / (g.nx - 1);
    int bad = 0;
    for (int j = 0; j < g.ny && bad < 3; ++j)
      for (int i = 0; i < g.nx && bad < 3; ++i) {
        const double want = -w->values[static_cast<std::size_t>(j * step * snx + i * step)];
        const double got = g.v[static_cast<std::size_t>(j * g.nx + i)];
        if (std::fabs(got - want) > 2e-5 + 2e-6 * std::fabs(want)) {
          ++bad;
          ADD_FAILURE() << "point " << i << "," << j << ": " << got << ", stored VVEL turned over " << want;
        }
      }
  }
}

TEST(VerticalMotionWords, VrtvIsDerivedWhateverTheStackHeld) {
  SampleFolder r;
  ASSERT_NO_FATAL_FAILURE(make_run(r));
  ASSERT_EQ(stored(r, "VRTV", " 500"), nullptr) << "the sample stores VRTV";
  const std::vector<Block> b = run_macro(r, "DUMP VRTV 500\nHGHT 500\nDUMP VRTV 500\nVRTV 500 DUMP\n");
  ASSERT_EQ(b.size(), 3u);
  const auto [lo, hi] = std::minmax_element(b[0].v.begin(), b[0].v.end());
  // A vertical-motion grid: not all zero, and nothing of the height field
  // (5000 m and more, even scaled by 0.01) left in it.
  EXPECT_LT(*lo, 0.0);
  EXPECT_GT(*hi, 0.0);
  EXPECT_LT(std::max(std::fabs(*lo), std::fabs(*hi)), 1.0);
  for (std::size_t k = 1; k < b.size(); ++k) EXPECT_EQ(b[k].v, b[0].v) << b[k].items;
}

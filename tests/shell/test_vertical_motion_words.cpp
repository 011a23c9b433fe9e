// The vertical-motion words read through DUMP in automatic mode from a run
// that stores "VVEL" (the sample run) and one that stores "OMEG" (the
// convective run), both omega in Pa/s: "VVEL", "OMEG" and "OMGA" give the
// stored omega itself, "VRTV" the vertical velocity w = -omega Rd T / (p g)
// in m/s, whatever the file calls its omega and whatever an earlier line of
// the macro drew.  The sample run's omega is negative (ascent) where its
// air is moist.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/child.h"
#include "support/correlation.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "tools/qdxconvect.h"
#include "tools/qdxsample.h"

namespace {

using Block = zvtest::DumpedGrid;

struct SampleRun {
  std::string file;  // the name given to the program
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
};

struct Folder {
  zvtest::ProgDir pd;
  SampleRun sample{"26121200.SYN", {}, {}}, convective{"26121200.CNV", {}, {}};
};

void make_folder(Folder& f) {
  f.pd.copy_default_tree();
  zv::qdxsample::make(f.pd.path(), f.sample.layout, f.sample.fields);
  ASSERT_EQ(zv::qdxw::write(f.sample.layout, f.sample.fields), "");
  zv::qdxconvect::make(f.pd.path(), f.convective.layout, f.convective.fields);
  ASSERT_EQ(zv::qdxw::write(f.convective.layout, f.convective.fields), "");
}

std::vector<Block> run_macro(const Folder& f, const SampleRun& r, const std::string& lines) {
  f.pd.write_text("MACROS/VMW.CMD", "EMAC\n" + lines);
  std::remove(f.pd.at("GRIDS.OUT").c_str());
  std::string why;
  const int st = zvtest::run_program_headless(f.pd.path(), {r.file, "VMW."}, 300, why);
  EXPECT_EQ(st, 0) << why << f.pd.read_text("ZORVANTIX.LOG").substr(0, 2000);
  return zvtest::read_grid_dump(f.pd.read_text("GRIDS.OUT"));
}

const zv::qdxw::Field* stored(const SampleRun& r, const char* name, const std::string& level) {
  for (const auto& f : r.fields)
    if (f.name == name && f.level == level && f.hour == 0) return &f;
  return nullptr;
}

std::string code(int p) {
  char b[8];
  std::snprintf(b, sizeof b, "%4d", p);
  return b;
}

// The hydrostatic vertical velocity (m/s, upward positive) of omega (Pa/s)
// at pressure p (Pa) and temperature t (K): w = -omega / (rho g) with the
// density of the gas law, rho = p / (Rd T).
double w_of_omega(double omega, double p, double t) {
  const double rd = 287.05, g = 9.80665;
  return -omega * rd * t / (p * g);
}

// Checks a dumped grid against want(stored index) at every displayed point.
template <class Want>
void expect_grid(const Block& g, const SampleRun& r, Want want, double rel, double abs) {
  SCOPED_TRACE(g.items);
  const int snx = r.layout.ixe - r.layout.ixs + 1;
  ASSERT_GT(g.nx, 1);
  const int step = (snx - 1) / (g.nx - 1);
  ASSERT_GE(step, 1);
  int bad = 0;
  for (int j = 0; j < g.ny && bad < 3; ++j)
    for (int i = 0; i < g.nx && bad < 3; ++i) {
      const double w = want(static_cast<std::size_t>(j * step * snx + i * step));
      const double got = g.v[static_cast<std::size_t>(j * g.nx + i)];
      if (std::fabs(got - w) > abs + rel * std::fabs(w)) {
        ++bad;
        ADD_FAILURE() << "point " << i << "," << j << ": " << got << ", wanted " << w;
      }
    }
}


}  // namespace

// Every word on both runs: the three omega words equal the stored omega,
// VRTV its hydrostatic vertical velocity; typed as one line, with DUMP
// before or after, and as the second line after a different picture.
TEST(VerticalMotionWords, EveryWordFromStoredVvelAndStoredOmeg) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(make_folder(f));
  struct Case {
    const SampleRun* run;
    const char* stored_name;
    const char* absent;
  };
  const Case cases[] = {{&f.sample, "VVEL", "OMEG"}, {&f.convective, "OMEG", "VVEL"}};
  const char* macro =
      "DUMP VVEL 500\nDUMP OMEG 500\nDUMP OMGA 500\nDUMP VRTV 500\n"
      "HGHT 500\nOMEG 700 DUMP\nTEMP 850 CTFC\nDUMP VRTV 700\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run->file);
    ASSERT_EQ(stored(*c.run, c.absent, code(500)), nullptr);
    ASSERT_EQ(stored(*c.run, "OMGA", code(500)), nullptr);
    ASSERT_EQ(stored(*c.run, "VRTV", code(500)), nullptr);
    const std::vector<Block> b = run_macro(f, *c.run, macro);
    ASSERT_EQ(b.size(), 6u);
    // Blocks: VVEL, OMEG, OMGA, VRTV at 500 hPa, OMEG and VRTV at 700 hPa.
    for (int k = 0; k < 6; ++k) {
      const int p = k < 4 ? 500 : 700;
      const zv::qdxw::Field* om = stored(*c.run, c.stored_name, code(p));
      const zv::qdxw::Field* t = stored(*c.run, "TEMP", code(p));
      ASSERT_NE(om, nullptr);
      ASSERT_NE(t, nullptr);
      const bool vrtv = k == 3 || k == 5;
      expect_grid(
          b[static_cast<std::size_t>(k)], *c.run,
          [&](std::size_t q) {
            const double w = om->values[q];
            return vrtv ? w_of_omega(w, p * 100.0, t->values[q]) : w;
          },
          // DUMP writes five decimals.
          vrtv ? 1e-4 : 2e-6, 6e-6);
    }
  }
}

// The sample run's vertical motion goes with its humidity: omega is
// negative (rising air) where the relative humidity is high.
TEST(VerticalMotionWords, SampleRisesWhereItIsMoist) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(make_folder(f));
  const std::vector<Block> b =
      run_macro(f, f.sample, "DUMP OMEG 700\nDUMP RELH 700\nDUMP OMEG 500\nDUMP RELH 500\n");
  ASSERT_EQ(b.size(), 4u);
  for (std::size_t k = 0; k < 4; k += 2) {
    SCOPED_TRACE(b[k].items);
    ASSERT_EQ(b[k].v.size(), b[k + 1].v.size());
    EXPECT_LT(zvtest::correlation(b[k].v, b[k + 1].v), -0.6);
  }
}

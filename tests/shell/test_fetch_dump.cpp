// Every field the sample runs store, asked for by its name and level on a
// command line with "DUMP", comes back as the stored record: the program run
// in automatic mode writes GRIDS.OUT with the grid it displays, and each
// block is compared with the stored values after the unit conversions of
// the field fetch (Celsius, Pa to hPa, the humidity floor, the
// vertical-motion scaling; the map-geometry names as the map geometry gives
// them), applied here to the values the sample writer stored.  Also the value style of GRIDS.OUT for small magnitudes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "data/stogrid.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "tools/qdxconvect.h"
#include "tools/qdxsample.h"

namespace {

using Block = zvtest::DumpedGrid;

// The stored value as the fetch hands it on.
// The map-geometry names come from the map geometry of the displayed grid:
// longitudes west positive, the point distance of the displayed (thinned)
// grid.
float converted(const std::string& name, const std::string& level, float v, float pmin, int step) {
  if (name == "ALON") return -v;
  if (name == "DMAP") return v * static_cast<float>(step);
  if (name == "TEMP" || name == "DWPT") return v - 273.15f;
  if ((name == "PRES" || name == "PMSL") && v > 2000.0f) v /= 100.0f;
  if (name == "PRES" && level == " SFC" && pmin > 2000.0f) return v;  // already in hPa above
  if ((name == "RELH" || name == "MIXR" || name == "SPFH") && v <= 1.0e-5f) return 1.0e-5f;
  return v;
}

std::string level_word(const std::string& level) {
  std::string t = level;
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

struct SampleRun {
  std::string file;
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
};

void check_run(const zvtest::ProgDir& pd, const SampleRun& r) {
  SCOPED_TRACE(r.file);
  const int snx = r.layout.ixe - r.layout.ixs + 1, sny = r.layout.jye - r.layout.jys + 1;
  std::vector<int> hours;
  for (const auto& f : r.fields)
    if (std::find(hours.begin(), hours.end(), f.hour) == hours.end()) hours.push_back(f.hour);
  std::sort(hours.begin(), hours.end());
  // One line a field, hour by hour (FH+1 steps to the next hour of the file).
  std::string macro = "EMAC\n";
  std::vector<const zv::qdxw::Field*> order;
  for (std::size_t h = 0; h < hours.size(); ++h) {
    if (h > 0) macro += "FH+1\n";
    for (const auto& f : r.fields) {
      if (f.hour != hours[h]) continue;
      macro += f.name + " " + level_word(f.level) + " DUMP\n";
      order.push_back(&f);
    }
  }
  pd.write_text("MACROS/LISTED.CMD", macro);
  std::remove(pd.at("GRIDS.OUT").c_str());
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {r.file, "LISTED."}, 600, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0) << pd.read_text("ZORVANTIX.LOG").substr(0, 2000);
  const std::vector<Block> blocks = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(blocks.size(), order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const zv::qdxw::Field& f = *order[k];
    const Block& b = blocks[k];
    SCOPED_TRACE(f.name + " at '" + f.level + "' hour " + std::to_string(f.hour));
    EXPECT_NE(b.items.find(f.name.substr(0, 4)), std::string::npos) << b.items;
    ASSERT_GT(b.nx, 1);
    ASSERT_GT(b.ny, 1);
    ASSERT_EQ(b.v.size(), static_cast<std::size_t>(b.nx) * b.ny);
    // The displayed grid is the stored one, or every n-th point of it.
    const int step = (snx - 1) / (b.nx - 1);
    ASSERT_GE(step, 1);
    ASSERT_EQ((b.nx - 1) * step + 1, snx) << b.nx;
    ASSERT_EQ((b.ny - 1) * step + 1, sny) << b.ny;
    const float pmin = *std::min_element(f.values.begin(), f.values.end());
    int bad = 0;
    for (int j = 0; j < b.ny && bad < 3; ++j)
      for (int i = 0; i < b.nx && bad < 3; ++i) {
        const float stored = f.values[static_cast<std::size_t>(j * step * snx + i * step)];
        const double want = converted(f.name, f.level, stored, pmin, step);
        const double got = b.v[static_cast<std::size_t>(j * b.nx + i)];
        // The distance of the thinned grid is computed from the positions,
        // not read: within a thousandth.
        const double rel = f.name == "DMAP" ? 1e-3 : 2e-6;
        if (std::fabs(got - want) > 2e-5 + rel * std::fabs(want)) {
          ++bad;
          ADD_FAILURE() << "point " << i << "," << j << ": dumped " << got << ", stored " << stored << " -> " << want;
        }
      }
  }
}

// A program folder with the sample run written into it.
void sample_run(const zvtest::ProgDir& pd, SampleRun& r) {
  pd.copy_default_tree();
  zv::qdxsample::make(pd.path(), r.layout, r.fields);
  ASSERT_EQ(zv::qdxw::write(r.layout, r.fields), "");
}

}  // namespace

TEST(FetchDump, EveryStoredFieldComesBackByItsNameAndLevel) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  std::vector<SampleRun> runs(2);
  zv::qdxsample::make(pd.path(), runs[0].layout, runs[0].fields);
  runs[0].file = "26121200.SYN";
  zv::qdxconvect::make(pd.path(), runs[1].layout, runs[1].fields);
  runs[1].file = "26121200.CNV";
  for (const SampleRun& r : runs) ASSERT_EQ(zv::qdxw::write(r.layout, r.fields), "");
  for (const SampleRun& r : runs) check_run(pd, r);
}

// Sea-level pressure typed as the shipped DEMO macro types it is the stored
// mean-sea-level record in hPa, never the surface pressure under its name.
TEST(FetchDump, SeaLevelPressureIsTheStoredRecord) {
  zvtest::ProgDir pd;
  SampleRun r;
  ASSERT_NO_FATAL_FAILURE(sample_run(pd, r));
  pd.write_text("MACROS/SLP.CMD", "EMAC\nPMSL MSL DUMP\nPMSL DUMP\nPRES MMSL DUMP\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "SLP."}, 300, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  const std::vector<Block> blocks = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(blocks.size(), 3u);
  for (const Block& b : blocks) {
    const auto [lo, hi] = std::minmax_element(b.v.begin(), b.v.end());
    EXPECT_GT(*lo, 980.0) << b.items;
    EXPECT_LT(*hi, 1040.0) << b.items;
  }
}

// DUMP of a vector writes both of its components, u then v: the values of
// "UCMP" and "VCMP" of the same wind, written before the dump or after it on
// the line; the wind relative to the system motion is written as a vector
// too, and a component word written before "SYSRWIND" and the spare item
// left of it (which "SYSRWIND" passes over) takes that relative wind.
// A point a grid kernel marks missing (1.0E30 from "MGTN") is written with
// the marker of every other missing point, 9.9E31.
TEST(FetchDump, VectorWritesBothComponents) {
  zvtest::ProgDir pd;
  SampleRun r;
  ASSERT_NO_FATAL_FAILURE(sample_run(pd, r));
  pd.write_text("MACROS/VEC.CMD",
                "EMAC\nDUMP UCMP WIND 500\nDUMP VCMP WIND 500\nDUMP WIND 500\nTEMP 850\nWIND 500 DUMP\n"
                "SYSRWIND HGHT 500 WIND 500 DUMP\nUCMP X SYSRWIND HGHT 500 WIND 500 DUMP\n"
                "VCMP X SYSRWIND HGHT 500 WIND 500 DUMP\nDUMP MGTN 0 TEMP 850\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "VEC."}, 300, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  const std::vector<Block> blocks = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(blocks.size(), 11u) << pd.read_text("ZORVANTIX.LOG");
  for (const Block& b : blocks) ASSERT_EQ(b.v.size(), blocks[0].v.size()) << b.items;
  ASSERT_FALSE(blocks[0].v.empty());
  EXPECT_NE(blocks[0].v, blocks[1].v);
  EXPECT_EQ(blocks[2].v, blocks[0].v);
  EXPECT_EQ(blocks[3].v, blocks[1].v);
  EXPECT_EQ(blocks[4].v, blocks[0].v);
  EXPECT_EQ(blocks[5].v, blocks[1].v);
  EXPECT_NE(blocks[6].items.find("SYSRWIND"), std::string::npos) << blocks[6].items;
  EXPECT_EQ(blocks[8].v, blocks[6].v);
  EXPECT_EQ(blocks[9].v, blocks[7].v);
  // Temperatures above 0 C masked: each point is a value at or below 0 or
  // the one marker.
  int masked = 0, kept = 0;
  for (double v : blocks[10].v) {
    if (v > 0.0) {
      EXPECT_EQ(v, 9.9e31) << "missing point written as " << v;
      ++masked;
    } else {
      ++kept;
    }
  }
  EXPECT_GT(masked, 0);
  EXPECT_GT(kept, 0);
}

// In a cross and a time section a vector's DUMP writes its components too,
// u then v, each the section's columns by its levels: the values the
// component words give in the same section.
TEST(FetchDump, SectionVectorWritesBothComponents) {
  zvtest::ProgDir pd;
  SampleRun r;
  ASSERT_NO_FATAL_FAILURE(sample_run(pd, r));
  pd.write_text("MACROS/XVEC.CMD",
                "EMAC\nXSCT 30 100 50 100\nWIND DUMP\nUCMP WIND DUMP\nVCMP WIND DUMP\n"
                "TSCT 40 100\nWIND DUMP\nUCMP WIND DUMP\nVCMP WIND DUMP\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "XVEC."}, 300, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  const std::vector<Block> blocks = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(blocks.size(), 8u) << pd.read_text("ZORVANTIX.LOG");
  for (int s = 0; s < 8; s += 4) {
    ASSERT_FALSE(blocks[s].v.empty());
    for (int k = 1; k < 4; ++k) EXPECT_EQ(blocks[s + k].v.size(), blocks[s].v.size()) << blocks[s + k].items;
    EXPECT_EQ(blocks[s].v, blocks[s + 2].v) << "u of " << blocks[s].items;
    EXPECT_EQ(blocks[s + 1].v, blocks[s + 3].v) << "v of " << blocks[s].items;
    EXPECT_NE(blocks[s].v, blocks[s + 1].v);
  }
  EXPECT_NE(blocks[0].v.size(), blocks[4].v.size());  // the cross section's columns, the time section's hours
}

// Where the fixed form would show fewer than four significant digits, the
// value is written in exponent form in the same 11 characters.
TEST(FetchDump, SmallMagnitudesKeepTheirDigits) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {1.0f, "    1.00000"},      {-0.5f, "   -0.50000"},     {273.16f, "  273.16000"},
      {0.0f, "    0.00000"},      {1.234567e-9f, "0.12346E-08"}, {-1.234567e-9f, "-.12346E-08"},
      {0.005f, "0.50000E-02"},    {0.0123f, "    0.01230"},   {9.9e31f, "0.99000E+32"},
      {-123456.7f, "-.12346E+06"}, {99999.5f, "99999.50000"}, {9.999996e-5f, "0.10000E-03"},
  };
  for (const Case& c : cases) {
    const std::string t = zv::dump_value(c.v);
    EXPECT_EQ(t, c.text) << c.v;
    EXPECT_EQ(t.size(), 11u) << c.v;
    EXPECT_NEAR(std::strtod(t.c_str(), nullptr), c.v, 5e-6 + 5e-5 * std::fabs(c.v)) << c.v;
  }
}

// The masks of a file that stores none are still pushed, with every point
// counting for MSG0 and none for MSG1; FILS as the only word lists the
// files; a geometry grid the file lacks (GRDX) fails the line and says why.
TEST(FetchDump, MaskGridsWithoutStoredOnesAndTheFileListing) {
  zvtest::ProgDir pd;
  SampleRun r;
  ASSERT_NO_FATAL_FAILURE(sample_run(pd, r));
  for (const auto& f : r.fields) ASSERT_NE(f.name.substr(0, 3), "MSG") << "the sample stores a mask";
  pd.write_text("MACROS/MASKS.CMD", "EMAC\nMSG0 DUMP\nMSG1 DUMP\nFILS\nGRDX\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "MASKS."}, 300, why);
  ASSERT_GE(st, 0) << why;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(st, 3);
  // The first failure of the job is the last line's.
  EXPECT_NE(log.find("FAILED: command \"GRDX\" (line 5 of MACROS/MASKS.CMD) failed: NO GRDX GRID (MAP GEOMETRY) IN THE DATA FILE FOR GRDX"),
            std::string::npos)
      << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  const std::vector<Block> blocks = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(blocks.size(), 2u);
  const double want[] = {1.0, 0.0};
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(blocks[k].items);
    ASSERT_EQ(blocks[k].v.size(), static_cast<std::size_t>(blocks[k].nx) * blocks[k].ny);
    ASSERT_FALSE(blocks[k].v.empty());
    for (double v : blocks[k].v) ASSERT_EQ(v, want[k]);
  }
}

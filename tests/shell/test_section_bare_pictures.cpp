// Sections and time sections with nothing to draw, run as batch jobs on the
// sample run: a picture that draws no contour line ends 3 with its reason
// (as in plan view), its DUMP still writes the values and ends 0, and the
// column fields (one value a column, or a parcel lifted from each level)
// draw the same values whichever word ran before them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

struct Job {
  int status = -1;
  std::vector<std::string> lines;  // what the program wrote on stderr
  std::string log;
  std::vector<zvtest::DumpedGrid> grids;  // GRIDS.OUT of the job
};

const zvtest::ProgDir& folder() {
  static const zvtest::ProgDir pd;
  static const bool ready = [] {
    pd.copy_default_tree();
    const bool ok = zvtest::write_sample_run(pd).empty();
    fs::create_directories(pd.at("PRTFIL"));
    return ok;
  }();
  EXPECT_TRUE(ready);
  return pd;
}

// A command line run on the sample run.
Job run_line(const std::string& line) {
  const zvtest::ProgDir& pd = folder();
  fs::remove(pd.at("GRIDS.OUT"));
  fs::remove(pd.at("PRTFIL/PRODUCT.PNG"));
  const zvtest::Beside errfile(pd, ".stderr");
  Job r;
  std::string why;
  r.status = zvtest::run_program_headless(pd.path(), {"26121200.SYN", line}, 300, why, errfile.path());
  EXPECT_GE(r.status, 0) << why;
  std::stringstream err;
  err << std::ifstream(errfile.path(), std::ios::binary).rdbuf();
  r.lines = zvtest::program_lines(err.str());
  r.log = pd.read_text("ZORVANTIX.LOG");
  if (fs::exists(pd.at("GRIDS.OUT"))) r.grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  return r;
}

// The macro text (lines after EMAC) run on the sample run.
Job run_macro(const std::string& lines) {
  folder().write_text("MACROS/BARE.CMD", "EMAC\n" + lines);
  return run_line("BARE.");
}

bool missing(double v) { return !(std::fabs(v) < 1.0e30); }

struct Mode {
  const char* name;
  const char* setup;
};

const Mode MODES[] = {
    {"north-south section", "XSCT 30 100 50 100"},
    {"east-west section", "XSCT 40 120 40 75"},
    {"time section", "TSCT 40 100"},
};

struct After {
  const char* before;  // a word run before the column field (its line may fail)
  const char* word;    // the column field
};

// The words before them are those the word list puts there (a sweep's
// macro runs each word after the one before it).
const After COLUMN_WORDS[] = {
    {"TEMPFCNV", "DCAPE"},
    {"TDIFCCLF", "PWATER"},
    {"RHDIFINV", "LFTDX500"},
};

// A column field's section is the same after a fill and another stability
// word as right after the set-up: the values DUMP writes, point by point.
TEST(SectionBarePictures, ColumnFieldsDrawTheSameAfterAnyWord) {
  for (const Mode& m : MODES)
    for (const After& a : COLUMN_WORDS) {
      SCOPED_TRACE(std::string(m.name) + ": " + a.before + " then " + a.word);
      const std::string setup = std::string(m.setup) + "\n";
      const Job alone = run_macro(setup + "DUMP " + a.word + "\n");
      ASSERT_EQ(alone.status, 0);
      EXPECT_TRUE(alone.lines.empty());
      ASSERT_EQ(alone.grids.size(), 1u);
      const Job after = run_macro(setup + "RELH 700 CTFC LTM\n" + a.before + "\nDUMP " + a.word + "\n");
      ASSERT_FALSE(after.grids.empty());
      const zvtest::DumpedGrid& g = after.grids.back();
      const zvtest::DumpedGrid& ref = alone.grids[0];
      ASSERT_EQ(g.nx, ref.nx);
      ASSERT_EQ(g.ny, ref.ny);
      ASSERT_EQ(g.v.size(), ref.v.size());
      int valid = 0;
      for (std::size_t k = 0; k < g.v.size(); ++k) {
        ASSERT_EQ(missing(g.v[k]), missing(ref.v[k])) << "point " << k;
        if (missing(ref.v[k])) continue;
        EXPECT_DOUBLE_EQ(g.v[k], ref.v[k]) << "point " << k;
        ++valid;
      }
      EXPECT_GT(valid, 0);
    }
}

// Precipitable water is one value a column: in a section every level of a
// column holds it, positive, and the section draws it (status 0, a
// picture), after any word.
TEST(SectionBarePictures, PrecipitableWaterIsOneValueAColumn) {
  for (const Mode& m : MODES) {
    SCOPED_TRACE(m.name);
    const Job j = run_macro(std::string(m.setup) + "\nTDIFCCLF\nDUMP PWATER\nPWATER\nSAVS PRODUCT\n");
    ASSERT_FALSE(j.grids.empty());
    const zvtest::DumpedGrid& g = j.grids.back();
    ASSERT_EQ(g.v.size(), static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny));
    int columns = 0;
    for (int i = 0; i < g.nx; ++i) {
      std::vector<double> col;
      for (int r = 0; r < g.ny; ++r) {
        const double v = g.v[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(i)];
        if (!missing(v)) col.push_back(v);
      }
      if (col.size() < 2) continue;
      ++columns;
      EXPECT_GT(col.front(), 0.0) << "column " << i;
      for (double v : col) EXPECT_NEAR(v, col.front(), 1e-4 * std::max(1.0, std::fabs(col.front()))) << "column " << i;
    }
    EXPECT_GE(columns, 5);
    EXPECT_TRUE(fs::exists(folder().at("PRTFIL/PRODUCT.PNG")));
    for (const std::string& l : j.lines) EXPECT_EQ(l.find("PWATER"), std::string::npos) << l;
  }
}

struct NoLine {
  const char* setup;
  const char* word;
  const char* typed;  // the field and its set-up typed as one line
};

// Values that give no contour line on the section (a field that varies at
// a few points only): the line ends 3 with the reason, right after the
// set-up, after another picture and typed as one line with its set-up, and
// saves no picture; its DUMP writes
// the values the reason names and ends 0.
TEST(SectionBarePictures, NoContourLineEndsThreeWithItsReason) {
  const NoLine rows[] = {
      {"TSCT 38 97", "DCAPE", "DCAPE/TSCT 38 97"},
      {"XSCT 40 120 40 75", "CAPE3KM", "CAPE3KM/XSCT 40 120 40 75"},
  };
  const std::string says = "NO CONTOUR LINE OF THE FIELD CAN BE DRAWN (VALUES FROM ";
  for (const NoLine& row : rows) {
    SCOPED_TRACE(std::string(row.setup) + " then " + row.word);
    for (const char* before : {"", "HGHT 500\n", "typed"}) {
      SCOPED_TRACE(before);
      const bool typed = std::string(before) == "typed";
      const Job j = typed ? run_line(row.typed)
                          : run_macro(std::string(row.setup) + "\n" + before + row.word + "\nSAVS PRODUCT\n");
      EXPECT_EQ(j.status, 3);
      ASSERT_EQ(j.lines.size(), 1u);
      EXPECT_NE(j.lines[0].find(says), std::string::npos) << j.lines[0];
      EXPECT_NE(j.lines[0].find(" ON TOO FEW POINTS OF THE SECTION)"), std::string::npos) << j.lines[0];
      EXPECT_NE(j.log.find(says), std::string::npos);
      EXPECT_FALSE(fs::exists(folder().at("PRTFIL/PRODUCT.PNG")));
    }
    const Job d = run_macro(std::string(row.setup) + "\nDUMP " + row.word + "\n");
    EXPECT_EQ(d.status, 0);
    EXPECT_TRUE(d.lines.empty());
    ASSERT_EQ(d.grids.size(), 1u);
    double lo = 1e30, hi = -1e30;
    for (double v : d.grids[0].v)
      if (!missing(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    ASSERT_LT(lo, hi);
    char range[96];
    std::snprintf(range, sizeof range, "VALUES FROM %.4G TO %.4G ON TOO FEW POINTS", lo, hi);
    EXPECT_NE(d.log.find(range), std::string::npos) << range;
  }
}

// Downdraft energy where no parcel has a level of free convection: the
// analysis gives its "none" presets, CAPE -1 and DCAPE 1, at the same
// points of the time section.
TEST(SectionBarePictures, DowndraftEnergyWithoutFreeConvectionIsItsPreset) {
  const Job j = run_macro("TSCT 38 97\nDUMP CPOS\nDUMP DCAPE\n");
  EXPECT_EQ(j.status, 0);
  ASSERT_EQ(j.grids.size(), 2u);
  const zvtest::DumpedGrid& cape = j.grids[0];
  const zvtest::DumpedGrid& dcape = j.grids[1];
  ASSERT_EQ(cape.v.size(), dcape.v.size());
  int none = 0;
  for (std::size_t k = 0; k < cape.v.size(); ++k) {
    if (missing(cape.v[k]) || cape.v[k] != -1.0) continue;
    ++none;
    EXPECT_DOUBLE_EQ(dcape.v[k], 1.0) << "point " << k;
  }
  EXPECT_GT(none, 10);
}

}  // namespace

namespace {

// Bounds outside every value of the field: in a section and a time section,
// right after the set-up and typed as one line with it, the line ends 3
// saying no contour line can be drawn for the bounds asked (as in plan
// view), not that a level or an hour is missing.
TEST(SectionBarePictures, BoundsOutsideEveryValueSayWhyNothingIsDrawn) {
  const char* jobs[][2] = {
      {"macro", "XSCT 30 100 50 100\nGTLT 1000 2000 TEMP\n"},
      {"macro", "TSCT 40 100\nGTLT 1000 2000 TEMP\n"},
      {"line", "GTLT 1000 2000 TEMP/TSCT 40 100"},
      {"line", "GTLT 1000 2000 TEMP/XSCT 30 100 50 100"},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job[1]);
    const Job j = std::string(job[0]) == "macro" ? run_macro(job[1]) : run_line(job[1]);
    EXPECT_EQ(j.status, 3);
    ASSERT_EQ(j.lines.size(), 1u);
    EXPECT_NE(j.lines[0].find("NO CONTOUR LINE OF THE FIELD CAN BE DRAWN (VALUES FROM "), std::string::npos)
        << j.lines[0];
    EXPECT_NE(j.lines[0].find(", NO LEVEL WITHIN THE BOUNDS ASKED)"), std::string::npos) << j.lines[0];
    EXPECT_EQ(j.lines[0].find("NOT IN THE FILE"), std::string::npos) << j.lines[0];
  }
}

}  // namespace

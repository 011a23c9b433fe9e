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
// (DCAPE is not among them: a section refuses it by name.)
const After COLUMN_WORDS[] = {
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
// a few points only): the line ends 3 with the reason and the display that
// prints the values, right after the set-up, after another picture and
// typed as one line with its set-up, and saves no picture; its DUMP writes
// the values the reason names and ends 0.
TEST(SectionBarePictures, NoContourLineEndsThreeWithItsReason) {
  const NoLine rows[] = {
      {"XSCT 40 110 40 75", "CAPE3KM", "CAPE3KM/XSCT 40 110 40 75"},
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
      // and the display that shows it
      EXPECT_NE(j.lines[0].find(std::string(" - ") + row.word + " DATA PRINTS ITS VALUES THERE"), std::string::npos)
          << j.lines[0];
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

// The downdraft energy is the column's, worked out where the parcel has a
// level of free convection: a section, which lifts the parcel of each
// level, has none of it and refuses it by name, in a cross and a time
// section, dumped or drawn, saying it is drawn in plan view, where it is.
TEST(SectionBarePictures, DowndraftEnergyIsRefusedInSectionsAndDrawnInPlanView) {
  for (const char* section : {"TSCT 38 97\nDUMP DCAPE\n", "XSCT 35 104 35 94\nDCAPE\n"}) {
    SCOPED_TRACE(section);
    const Job j = run_macro(section);
    EXPECT_EQ(j.status, 3);
    ASSERT_EQ(j.lines.size(), 1u);
    const bool time = std::string(section).starts_with("TSCT");
    EXPECT_NE(j.lines[0].find(std::string("DCAPE IN A ") + (time ? "TIME" : "CROSS") +
                              " SECTION: DCAPE IS ONE VALUE A COLUMN, WORKED OUT WHERE THE PARCEL REACHES FREE CONVECTION"),
              std::string::npos)
        << j.lines[0];
    EXPECT_NE(j.lines[0].find("DRAW DCAPE IN PLAN VIEW (PLAN, THEN DCAPE)"), std::string::npos) << j.lines[0];
    EXPECT_TRUE(j.grids.empty());
  }
  const Job plan = run_macro("TSCT 38 97\nPLAN\nDUMP DCAPE\n");
  EXPECT_EQ(plan.status, 0);
  ASSERT_EQ(plan.grids.size(), 1u);
  int valued = 0;
  for (double v : plan.grids[0].v) valued += !missing(v) && v > 1.0;
  EXPECT_GT(valued, 10);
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

namespace {

// The range a reason names ("... FROM a TO b ..."); false when it names none.
bool named_range(const std::string& line, double& a, double& b) {
  const std::size_t at = line.find(" FROM ");
  return at != std::string::npos && std::sscanf(line.c_str() + at, " FROM %lf TO %lf", &a, &b) == 2;
}

// The range of the values of dumped grids (u and v of a vector: the speeds).
bool dumped_range(const std::vector<zvtest::DumpedGrid>& grids, double& lo, double& hi) {
  lo = 1e30;
  hi = -1e30;
  if (grids.size() == 2 && grids[0].v.size() == grids[1].v.size()) {
    for (std::size_t k = 0; k < grids[0].v.size(); ++k)
      if (!missing(grids[0].v[k]) && !missing(grids[1].v[k])) {
        const double s = std::hypot(grids[0].v[k], grids[1].v[k]);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
  } else if (grids.size() == 1) {
    for (double v : grids[0].v)
      if (!missing(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  }
  return lo <= hi;
}

struct EmptyPicture {
  const char* mode;
  const char* form;     // "line": one line typed; "macro": lines of a macro
  const char* text;     // the line, or the macro's lines (the picture last)
  const char* dumped;   // the same picture's values, dumped (one line, or a macro's lines)
  const char* says;     // the reason's first words
  const char* because;  // the reason's end
};

// A fill that fills no class of the field, lines of the line modes that
// draw no level and barbs or arrows that draw no symbol leave the bare map
// or frame: the line ends 3 with one line of
// reason, whose values lie in those DUMP writes of the same picture, and
// the picture is not saved.  Its DUMP writes the values and ends 0.
TEST(SectionBarePictures, EmptyFillsAndSymbolsEndThreeWithTheirReason) {
  const std::string fill = "NO FILL CLASS OF THE FIELD CAN BE DRAWN (VALUES FROM ";
  const std::string barb = "NO WIND SYMBOL CAN BE DRAWN (SPEEDS FROM ";
  const std::string arrow = "NO VECTOR ARROW CAN BE DRAWN (SPEEDS FROM ";
  const std::string line_ = "NO CONTOUR LINE OF THE FIELD CAN BE DRAWN (VALUES FROM ";
  // The relative humidity colour file's first class is 10 %: every
  // temperature at 500 hPa (below 0 C) is below it.
  const EmptyPicture rows[] = {
      {"plan", "line", "TEMP 500 CTFC CFCRELH", "DUMP TEMP 500 CTFC CFCRELH", fill.c_str(),
       ", ALL BELOW THE FIRST CLASS AT 10)"},
      {"plan", "macro", "HGHT 500\nTEMP 500 CTFC CFCRELH\n", "DUMP TEMP 500\n", fill.c_str(),
       ", ALL BELOW THE FIRST CLASS AT 10)"},
      {"plan", "line", "GTLT 1000 2000 TEMP 500 CTFC", "DUMP TEMP 500", fill.c_str(),
       ", NO CLASS WITHIN THE BOUNDS ASKED)"},
      {"section", "line", "CAPE3KM CTFC CFCTEMPC/XSCT 40 110 40 75", "DUMP CAPE3KM/XSCT 40 110 40 75",
       fill.c_str(), " ON TOO FEW POINTS OF THE SECTION)"},
      {"section", "macro", "XSCT 30 100 50 100\nHGHT 500\nGTLT 1000 2000 TEMP CTFC\n",
       "XSCT 30 100 50 100\nDUMP TEMP\n", fill.c_str(), ", NO CLASS WITHIN THE BOUNDS ASKED)"},
      {"time section", "macro", "TSCT 40 100\nGTLT 1000 2000 TEMP CTFC\n", "TSCT 40 100\nDUMP TEMP\n",
       fill.c_str(), ", NO CLASS WITHIN THE BOUNDS ASKED)"},
      {"plan", "line", "GTLT 1000 2000 TEMP 850 CTFP", "DUMP TEMP 850", fill.c_str(),
       ", NO CLASS WITHIN THE BOUNDS ASKED)"},
      {"plan", "line", "GTLT 1000 2000 TEMP 500 CTLN", "DUMP TEMP 500", line_.c_str(),
       ", NO LEVEL WITHIN THE BOUNDS ASKED)"},
      {"section", "line", "CAPE3KM CTLN/XSCT 40 110 40 75", "DUMP CAPE3KM/XSCT 40 110 40 75", line_.c_str(),
       " ON TOO FEW POINTS OF THE SECTION)"},
      {"plan", "line", "GTLT 1000 2000 WIND 500 BARB", "DUMP WIND 500", barb.c_str(),
       ", NONE WITHIN THE BOUNDS ASKED)"},
      {"plan", "macro", "TEMP 850\nGTLT 1000 2000 WIND 500\n", "DUMP WIND 500\n", arrow.c_str(),
       ", NONE WITHIN THE BOUNDS ASKED)"},
      {"section", "line", "GTLT 1000 2000 WIND BARB/XSCT 40 120 40 75", "DUMP WIND/XSCT 40 120 40 75",
       barb.c_str(), ", NONE WITHIN THE BOUNDS ASKED)"},
      {"time section", "macro", "TSCT 38 97\nGTLT 1000 2000 WIND BARB\n", "TSCT 38 97\nDUMP WIND\n",
       barb.c_str(), ", NONE WITHIN THE BOUNDS ASKED)"},
  };
  for (const EmptyPicture& row : rows) {
    SCOPED_TRACE(std::string(row.mode) + ": " + row.text);
    const bool line = std::string(row.form) == "line";
    const Job j = line ? run_line(row.text) : run_macro(std::string(row.text) + "SAVS PRODUCT\n");
    EXPECT_EQ(j.status, 3);
    ASSERT_EQ(j.lines.size(), 1u);
    EXPECT_NE(j.lines[0].find(row.says), std::string::npos) << j.lines[0];
    EXPECT_NE(j.lines[0].find(row.because), std::string::npos) << j.lines[0];
    EXPECT_EQ(j.lines[0].find("NOT IN THE FILE"), std::string::npos) << j.lines[0];
    EXPECT_FALSE(fs::exists(folder().at("PRTFIL/PRODUCT.PNG")));
    // the values named are the field's: within the range its DUMP writes
    const Job d = line ? run_line(row.dumped) : run_macro(row.dumped);
    EXPECT_EQ(d.status, 0);
    EXPECT_TRUE(d.lines.empty());
    double a = 0, b = 0, lo = 0, hi = 0;
    ASSERT_TRUE(named_range(j.lines[0], a, b)) << j.lines[0];
    ASSERT_TRUE(dumped_range(d.grids, lo, hi));
    EXPECT_LT(a, b);
    const double slack = 1e-3 * std::max(1.0, std::max(std::fabs(lo), std::fabs(hi)));
    EXPECT_GE(a, lo - slack);
    EXPECT_LE(b, hi + slack);
    if (std::string(row.because).find("BELOW THE FIRST CLASS AT 10") != std::string::npos) {
      EXPECT_LT(b, 10.0);
    }
  }
}

// Lines that draw something: a fill whose every value lies in its top class
// (a colour file's last class holds every value above its last value), a
// line overlaid on a picture another group or line drew (the empty part is
// said on the text line and in the run log, the picture stands), and the
// DUMP of an empty fill or barbs (its values are the answer).
TEST(SectionBarePictures, PicturesWithSomethingDrawnEndZero) {
  struct Row {
    const char* form;
    const char* text;
    const char* logged;  // what the run log says of the empty part ("" none)
  };
  const Row rows[] = {
      {"line", "HGHT 500 CTFC CFCTEMPC", ""},
      {"line", "TEMP 500 CTFC CFCRELH&HGHT 500", "NO FILL CLASS OF THE FIELD CAN BE DRAWN (VALUES FROM "},
      {"line", "HGHT 500&GTLT 1000 2000 WIND 500 BARB", "NO WIND SYMBOL CAN BE DRAWN (SPEEDS FROM "},
      {"macro", "HGHT 500\nOLAY GTLT 1000 2000 WIND 500 BARB\n", "NO WIND SYMBOL CAN BE DRAWN (SPEEDS FROM "},
      {"macro", "XSCT 40 110 40 75\nTEMP\nOLAY CAPE3KM CTFC CFCTEMPC\n",
       "NO FILL CLASS OF THE FIELD CAN BE DRAWN (VALUES FROM "},
      {"line", "DUMP GTLT 1000 2000 WIND 500 BARB", "NO WIND SYMBOL CAN BE DRAWN (SPEEDS FROM "},
      {"line", "DUMP TEMP 500 CTFC CFCRELH", "NO FILL CLASS OF THE FIELD CAN BE DRAWN (VALUES FROM "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const bool macro = std::string(row.form) == "macro";
    const Job j = macro ? run_macro(std::string(row.text) + "SAVS PRODUCT\n") : run_line(row.text);
    EXPECT_EQ(j.status, 0);
    EXPECT_TRUE(j.lines.empty()) << j.lines.front();
    if (*row.logged != '\0') EXPECT_NE(j.log.find(row.logged), std::string::npos);
    else EXPECT_EQ(j.log.find("CAN BE DRAWN"), std::string::npos);
    if (macro) {
      EXPECT_TRUE(fs::exists(folder().at("PRTFIL/PRODUCT.PNG")));
    }
  }
}

// A section field missing at every point of its time section: the picture
// fails with the reason, its DUMP writes the missing values, says the same
// reason in the run log and ends 0.
TEST(SectionBarePictures, DumpOfASectionWithoutValuesWritesThemAndEndsZero) {
  for (const char* word : {"CAPE3KM", "HLFC"}) {
    SCOPED_TRACE(word);
    const std::string reason = std::string("NO DATA FOR CNTR/VCTR: ") + word + " HAS NO VALUE IN THE TIME SECTION";
    const Job shown = run_line(std::string(word) + "/TSCT 38 97");
    EXPECT_EQ(shown.status, 3);
    ASSERT_EQ(shown.lines.size(), 1u);
    EXPECT_NE(shown.lines[0].find(reason), std::string::npos) << shown.lines[0];
    for (const bool typed : {true, false}) {
      const Job d = typed ? run_line(std::string("DUMP ") + word + "/TSCT 38 97")
                          : run_macro(std::string("TSCT 38 97\nDUMP ") + word + "\n");
      EXPECT_EQ(d.status, 0);
      EXPECT_TRUE(d.lines.empty());
      EXPECT_NE(d.log.find(reason), std::string::npos);
      ASSERT_EQ(d.grids.size(), 1u);
      EXPECT_NE(d.grids[0].items.find(word), std::string::npos) << d.grids[0].items;
      ASSERT_EQ(d.grids[0].v.size(), static_cast<std::size_t>(d.grids[0].nx) * static_cast<std::size_t>(d.grids[0].ny));
      ASSERT_FALSE(d.grids[0].v.empty());
      for (double v : d.grids[0].v) EXPECT_TRUE(missing(v)) << v;
    }
  }
}

// A field made constant by arithmetic, whose values differ only in the
// last bit of their floating-point form (100 plus a ten-millionth of the
// temperature: the sum rounds to 100 or to the number just below it), is
// said as the constant field it is, in plan view and in a section (on
// standard error too), and ends 0 (a constant is an answer), as a field of
// one value exactly does.
TEST(SectionBarePictures, FieldConstantWithinRoundingIsSaidConstant) {
  const char* lines[] = {
      "SADC 100 SMLC 1E-7 TEMP 500",
      "SADC 100 SMLC 1E-7 TEMP 500 CTFC",
      "SADC 100 SMLC 1E-7 TEMP/XSCT 40 120 40 75",
      "SADC 100 SMLC 0 TEMP 500",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const Job j = run_line(line);
    EXPECT_EQ(j.status, 0);
    // said on standard error too, with its value
    ASSERT_EQ(j.lines.size(), 1u);
    EXPECT_EQ(j.lines[0], "zorvantix: THE FIELD IS 100 AT EVERY POINT SHOWN (A CONSTANT FIELD): NO CONTOURS");
    EXPECT_NE(j.log.find("THE FIELD IS 100 AT EVERY POINT SHOWN (A CONSTANT FIELD): NO CONTOURS"), std::string::npos);
    EXPECT_EQ(j.log.find("CAN BE DRAWN"), std::string::npos);
  }
}

}  // namespace

// Lines a forecaster writes, run as a batch job on the sample run: value
// bounds written with a minus sign or one digit are the number written; a
// dump of several fields heads each grid with its own field and level; a
// contour interval too small for the display is refused with the interval
// that draws; a step or PLAN written before the field, and a line leaving
// more grids than a picture shows, fail with one line saying why and the
// form that works, nothing stepped; a section's first title line shows the
// whole file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "data/qdxwriter.h"
#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/griddump.h"
#include "tools/qdxsample.h"

namespace {

// The bounds of the last contouring, from the run log's line
// " CTOUR-NC,NR,CI,SZ,VMN,VMX=>NX NY CI 0 VMN VMX".
bool last_bounds(const std::string& log, double& vmn, double& vmx) {
  const std::string key = "CTOUR-NC,NR,CI,SZ,VMN,VMX=>";
  const std::size_t at = log.rfind(key);
  if (at == std::string::npos) return false;
  const std::string line = log.substr(at + key.size(), log.find('\n', at) - at - key.size());
  std::vector<double> v;
  const char* p = line.c_str();
  for (char* end = nullptr;; p = end) {
    const double x = std::strtod(p, &end);
    if (end == p) break;
    v.push_back(x);
  }
  if (v.size() != 6) return false;
  vmn = v[4];
  vmx = v[5];
  return true;
}

// The line typed and as line 2 of a macro: both end with the status, the
// reason said on one line.
void both_forms(zvtest::BatchFolder& f, const std::string& line, int status, const std::string& said) {
  SCOPED_TRACE(line);
  EXPECT_EQ(f.run_args({"26121200.SYN", line}), status) << f.err;
  if (!said.empty()) {
    EXPECT_NE(f.err.find(said), std::string::npos) << f.err;
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "one line: " << f.err;
  }
  EXPECT_EQ(f.run("WRITTEN", line + "\n"), status) << f.err;
  if (!said.empty()) {
    EXPECT_NE(f.err.find(said), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("(line 2 of MACROS/WRITTEN.CMD)"), std::string::npos) << f.err;
  }
}

// The third heading line of each block of a dump (" NX,NY,PARAM,LV1,..."),
// in order.
std::vector<std::string> third_heading_lines(const std::string& text) {
  std::vector<std::string> third;
  for (std::size_t at = text.find(" NX,NY,PARAM"); at != std::string::npos; at = text.find(" NX,NY,PARAM", at + 1))
    third.push_back(text.substr(at, text.find('\n', at) - at));
  return third;
}

constexpr double OPEN_BELOW = -9.0E31, OPEN_ABOVE = 9.0E31;

}  // namespace

TEST(LinesReadAsWritten, BoundsAreTheNumbersWritten) {
  zvtest::BatchFolder f(false);
  struct Case {
    const char* line;
    double vmn, vmx;
  } const cases[] = {
      {"TEMP 850 L-5", OPEN_BELOW, -5},
      {"TEMP 850 G-10 L-5", -10, -5},
      {"TEMP 850 G-5", -5, OPEN_ABOVE},
      {"TEMP 850 G5", 5, OPEN_ABOVE},
      {"TEMP 850 GT7", 7, OPEN_ABOVE},
      {"TEMP 850 L-05", OPEN_BELOW, -5},
      {"TEMP 850 G-100", -100, OPEN_ABOVE},
      {"TEMP 850 GTLT -10 -5", -10, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const bool macro : {false, true}) {
      const int st = macro ? f.run("BOUNDS", std::string(c.line) + "\n") : f.run_args({"26121200.SYN", c.line});
      EXPECT_EQ(st, 0) << f.err;
      double vmn = 0, vmx = 0;
      ASSERT_TRUE(last_bounds(f.log(), vmn, vmx));
      EXPECT_NEAR(vmn, c.vmn, std::fabs(c.vmn) * 1e-6) << (macro ? "in a macro" : "typed");
      EXPECT_NEAR(vmx, c.vmx, std::fabs(c.vmx) * 1e-6) << (macro ? "in a macro" : "typed");
    }
  }
}

// Items run from the last to the first: DUMP HGHT 500 TEMP 850 fetches
// TEMP 850 first.  Each block is headed with its own field and level and
// holds the values that field dumps alone.
TEST(LinesReadAsWritten, EachDumpedGridNamesItsOwnFieldAndLevel) {
  zvtest::BatchFolder f(false);
  f.dump_per_run = true;
  ASSERT_EQ(f.run_args({"26121200.SYN", "DUMP TEMP 850"}), 0) << f.err;
  const auto temp = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(f.run_args({"26121200.SYN", "DUMP HGHT 500"}), 0) << f.err;
  const auto hght = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(temp.size(), 1u);
  ASSERT_EQ(hght.size(), 1u);
  f.run_args({"26121200.SYN", "DUMP HGHT 500 TEMP 850"});
  const std::string text = f.dump();
  const auto both = zvtest::read_grid_dump(text);
  ASSERT_EQ(both.size(), 2u) << text.substr(0, 400);
  EXPECT_EQ(both[0].v, temp[0].v);
  EXPECT_EQ(both[1].v, hght[0].v);
  EXPECT_NE(both[0].head.find(":LVL= 850:"), std::string::npos) << both[0].head;
  EXPECT_NE(both[1].head.find(":LVL= 500:"), std::string::npos) << both[1].head;
  // The third heading line of each block: PARAM and LV1.
  const std::vector<std::string> third = third_heading_lines(text);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_NE(third[0].find("TEMP  850"), std::string::npos) << third[0];
  EXPECT_NE(third[1].find("HGHT  500"), std::string::npos) << third[1];
}

// At most 1000 levels are drawn: an interval of 0.0001 on the 500 hPa
// heights is refused, naming the interval that draws: the smallest of 1, 2
// or 5 times a power of ten that gives at most 300 levels over the range,
// worked here from the dumped field.
TEST(LinesReadAsWritten, AnIntervalTooSmallIsRefusedWithOneThatDraws) {
  zvtest::BatchFolder f(false);
  f.dump_per_run = true;
  ASSERT_EQ(f.run_args({"26121200.SYN", "DUMP HGHT 500"}), 0) << f.err;
  const auto d = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(d.size(), 1u);
  double lo = 1e30, hi = -1e30;
  for (double x : d[0].v) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  const double least = (hi - lo) / 300;
  double want = std::pow(10.0, std::floor(std::log10(least)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * want >= least) {
      want *= m;
      break;
    }
  ASSERT_EQ(want, 5.0) << "the heights' range " << hi - lo;
  both_forms(f, "HGHT 500 CI.0001", 3, "CONTOUR INTERVAL 0.0001 GIVES");
  EXPECT_NE(f.err.find("WRITE CI05 OR WIDER"), std::string::npos) << f.err;
  both_forms(f, "HGHT 500 CI05", 0, "");
  both_forms(f, "TEMP 850 CI.01", 3, "WRITE CI0.2 OR WIDER");
}

TEST(LinesReadAsWritten, AStepOrPlanBeforeTheFieldIsRefusedWithTheFormThatWorks) {
  zvtest::BatchFolder f(false);
  struct Case {
    const char* line;
    const char* said;
  } const cases[] = {
      {"FH+2 HGHT 500", "FH+2 FIRST ON ITS LINE IS A COMMAND OF ITS OWN AND HGHT 500 WOULD NOT BE READ: WRITE THE "
                        "STEP AFTER THE FIELD (HGHT 500 FH+2)"},
      {"FH+1 TEMP 850", "WRITE THE STEP AFTER THE FIELD (TEMP 850 FH+1)"},
      {"LV+1 HGHT", "WRITE THE STEP AFTER THE FIELD (HGHT LV+1)"},
      {"PLAN HGHT 500", "WRITE PLAN ON A LINE OF ITS OWN AND HGHT 500 ON THE NEXT"},
      {"WIND 250 WIND 500", "WIND 250 WIND 500 LEAVES 4 GRIDS AND A PICTURE SHOWS ONE GRID OR ONE VECTOR"},
      {"HGHT 500 TEMP 850 RELH 700", "LEAVES 3 GRIDS"},
  };
  for (const Case& c : cases) both_forms(f, c.line, 3, c.said);
  for (const char* line : {"HGHT 500 FH+2", "TEMP 850 FH+1", "HGHT LV+1", "FH+2", "PLAN", "WIND 250&WIND 500"})
    both_forms(f, line, 0, "");
  // A refused step steps nothing: the hour after it is the file's first.
  f.dump_per_run = true;
  EXPECT_EQ(f.run("STEPPED", "FH+2 HGHT 500\nDUMP TEMP 850\n"), 3) << f.err;
  const auto d = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].head.find(":FHR=  0 "), std::string::npos) << d[0].head;
}

// The first title line of a section whose ends are written to the tenth of
// a degree runs past 80 characters; it is drawn whole, to the file's name
// (ink in the title row right of the 80th character).
TEST(LinesReadAsWritten, SectionTitleShowsTheWholeFileName) {
  zvtest::BatchFolder f(false);
  ASSERT_EQ(f.run("SECT", "XSCT 35 100.5 36 99.5\nTEMP\nSAVS SECT\n"), 0) << f.err;
  const kit::Image im = f.picture("SECT");
  ASSERT_GT(im.width, 720);
  const std::string labels = f.pd.read_text("ZORVLBL.DAT");
  const std::size_t at = labels.find("FIL1=26121200.SYN");
  ASSERT_NE(at, std::string::npos);
  // The title row band; the line begins with a blank at the left edge in
  // cells of 8 pixels: the 81st character stands from pixel 642 on.
  long ink = 0;
  for (int y = 20; y < 42; ++y)
    for (int x = 644; x < 700; ++x) ink += im.at(x, y) != im.at(im.width - 1, y);
  EXPECT_GT(ink, 4) << "the end of the file name is drawn";
}

namespace {

// The least and the greatest value of a dump block's points that are not
// missing; (1, 0) when none is.
std::pair<double, double> present_range(const zvtest::DumpedGrid& d) {
  double lo = 1, hi = 0;
  bool any = false;
  for (const double x : d.v)
    if (x < 1e25) {
      lo = any ? std::min(lo, x) : x;
      hi = any ? std::max(hi, x) : x;
      any = true;
    }
  return {lo, hi};
}

}  // namespace

// DUMP with several fields writes each, one block each, in the order the
// group fetches them (read from the right), the same values as each field
// dumped alone, and ends 0 saying that no picture shows three grids.
TEST(LinesReadAsWritten, ADumpOfSeveralFieldsWritesEachBlock) {
  zvtest::BatchFolder f(false);
  f.dump_per_run = true;
  const char* alone[] = {"DUMP RELH 700", "DUMP TEMP 850", "DUMP HGHT 500"};
  std::vector<zvtest::DumpedGrid> want;
  for (const char* line : alone) {
    ASSERT_EQ(f.run_args({"26121200.SYN", line}), 0) << f.err;
    const auto d = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(d.size(), 1u) << line;
    want.push_back(d[0]);
  }
  for (const bool in_macro : {false, true}) {
    SCOPED_TRACE(in_macro ? "in a macro" : "typed");
    const std::string line = "DUMP HGHT 500 TEMP 850 RELH 700";
    EXPECT_EQ(in_macro ? f.run("DUMPS", line + "\n") : f.run_args({"26121200.SYN", line}), 0) << f.err;
    EXPECT_NE(f.err.find("DUMP WROTE 3 GRIDS TO GRIDS.OUT"), std::string::npos) << f.err;
    const std::string text = f.dump();
    const auto got = zvtest::read_grid_dump(text);
    ASSERT_EQ(got.size(), 3u) << text.substr(0, 400);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(got[k].v, want[k].v) << alone[k];
    const std::vector<std::string> third = third_heading_lines(text);
    ASSERT_EQ(third.size(), 3u);
    EXPECT_NE(third[0].find("RELH  700"), std::string::npos) << third[0];
    EXPECT_NE(third[1].find("TEMP  850"), std::string::npos) << third[1];
    EXPECT_NE(third[2].find("HGHT  500"), std::string::npos) << third[2];
  }
  // Without DUMP the line still draws nothing and says why.
  EXPECT_EQ(f.run_args({"26121200.SYN", "HGHT 500 TEMP 850 RELH 700"}), 3);
  EXPECT_NE(f.err.find("LEAVES 3 GRIDS"), std::string::npos) << f.err;
}

// A command line given as the program's last argument is one line: a line
// break in it is refused on one line that names it and the forms that run
// both commands, and nothing of it runs.
TEST(LinesReadAsWritten, ALineBreakInTheCommandArgumentIsRefusedByName) {
  zvtest::BatchFolder f(false);
  for (const char* line : {"HGHT 500\nSAVS M18", "HGHT 500\r\nSAVS M18"}) {
    std::remove(f.pd.at("PRTFIL/M18.PNG").c_str());
    EXPECT_EQ(f.run_args({"26121200.SYN", line}), 3);
    EXPECT_NE(f.err.find("command line refused: it holds a line break after \"HGHT 500\""), std::string::npos)
        << f.err;
    EXPECT_NE(f.err.find("(HGHT 500/SAVS M18)"), std::string::npos) << f.err;
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "one line: " << f.err;
    EXPECT_EQ(f.err.find("FIELD"), std::string::npos) << f.err;
    EXPECT_FALSE(std::filesystem::exists(f.pd.at("PRTFIL/M18.PNG")));
  }
  // A line break only at the end (a here-document's, a file's last) ends
  // the one line: the line runs.
  for (const char* line : {"HGHT 500/SAVS M18\n", "HGHT 500/SAVS M18\r\n"}) {
    std::remove(f.pd.at("PRTFIL/M18.PNG").c_str());
    EXPECT_EQ(f.run_args({"26121200.SYN", line}), 0) << f.err;
    EXPECT_TRUE(std::filesystem::exists(f.pd.at("PRTFIL/M18.PNG"))) << f.err;
  }
}

// A picture's name written after a drawing with a "/" in it (a folder, as
// a user writes one) is saved as the guide says of SAVS data/t850: the "/"
// becomes "&" in the one name (MAPS&Z500.PNG), the picture the line draws;
// no MAPS.PNG, and z500 is not run as a command.
TEST(LinesReadAsWritten, APictureNameWithAFolderAfterADrawingIsOneName) {
  zvtest::BatchFolder f(false);
  EXPECT_EQ(f.run_args({"26121200.SYN", "HGHT 500/SAVS maps/z500"}), 0) << f.err;
  EXPECT_TRUE(std::filesystem::exists(f.pd.at("PRTFIL/MAPS&Z500.PNG")));
  EXPECT_FALSE(std::filesystem::exists(f.pd.at("PRTFIL/MAPS.PNG")));
  EXPECT_EQ(f.run_args({"26121200.SYN", "HGHT 500/SAVS Z500"}), 0) << f.err;
  EXPECT_EQ(zvtest::pixels_differing_below_labels(f.picture("MAPS&Z500"), f.picture("Z500")), 0);
  // A drawing after the mark is still a group of its own.
  EXPECT_EQ(f.run_args({"26121200.SYN", "HGHT 500/SAVS TWO/TEMP 850 CLR2"}), 0) << f.err;
  EXPECT_TRUE(std::filesystem::exists(f.pd.at("PRTFIL/TWO.PNG")));
}

// A run whose surface pressure varies by 9 Pa over the grid (a flat
// field): DUMP writes its values, in hPa as the file's pascals divided by
// 100, and the picture says the field is flat with the constant-field note.
TEST(LinesReadAsWritten, AFlatSurfacePressureIsDumpedAndSaidFlat) {
  zvtest::BatchFolder f(false);
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(f.pd.path(), layout, fields);
  for (zv::qdxw::Field& fl : fields)
    if (fl.name == "PRES" && fl.level == " SFC")
      for (std::size_t k = 0; k < fl.values.size(); ++k)
        fl.values[k] = (k % 93) % 4 == 0 ? 100009.0f : 100000.0f;  // 9 Pa apart, column by column
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  f.dump_per_run = true;
  for (const bool in_macro : {false, true}) {
    SCOPED_TRACE(in_macro ? "in a macro" : "typed");
    EXPECT_EQ(in_macro ? f.run("FLATP", "DUMP PRES SFC\n") : f.run_args({"26121200.SYN", "DUMP PRES SFC"}), 0)
        << f.err;
    EXPECT_EQ(f.err.find("NOT DELIVERED"), std::string::npos) << f.err;
    const auto d = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(d.size(), 1u);
    const auto [lo, hi] = present_range(d[0]);
    EXPECT_NEAR(lo, 1000.00, 0.0002);
    EXPECT_NEAR(hi, 1000.09, 0.0002);
  }
  EXPECT_EQ(f.run_args({"26121200.SYN", "PRES SFC"}), 0) << f.err;
  EXPECT_EQ(f.err.find("NOT DELIVERED"), std::string::npos) << f.err;
  EXPECT_NE(f.err.find("THE FIELD VARIES ONLY FROM 1000 TO 1000.09, LESS THAN A TEN-THOUSANDTH OF ITS VALUE (A FLAT "
                       "FIELD): NO CONTOURS - WRITE SSBC 1000 BEFORE THE FIELD TO CONTOUR ITS DEPARTURE FROM 1000"),
            std::string::npos)
      << f.err;
  // The line the note gives contours the departure, 0 to 0.09 hPa.
  EXPECT_EQ(f.run_args({"26121200.SYN", "DUMP SSBC 1000 PRES SFC"}), 0) << f.err;
  EXPECT_EQ(f.err, "") << f.err;
  const auto d = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(d.size(), 1u);
  const auto [lo, hi] = present_range(d[0]);
  EXPECT_NEAR(lo, 0.0, 0.0002);
  EXPECT_NEAR(hi, 0.09, 0.0002);
}

// What a picture of the convective run shows is what the values mean: CAPE's
// "no positive area" (-1) is drawn and counted as 0 J/kg, CIN's and the
// downdraft CAPE's "no free convection level" (+1) and the effective inflow
// layer's top of a column without one (0) as no value, in plan view and in
// sections, while DUMP writes the values as the
// parcel analysis gives them; and the progress lines of a computation
// ("CALCULATING CPOS - PLEASE WAIT...", "PROCESSING LEVEL ...") stand on
// the window's text rows only while it runs, never in a saved picture.
// Through the program in automatic mode: the contour levels and statistics
// the run log lists against the dumped values, the pixels of saved pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/ctourlog.h"
#include "support/griddump.h"

namespace marks_progress_test {

struct Stats {
  long n = 0;
  double lo = 0, hi = 0, mean = 0, sd = 0;
};

// Statistics of the values with a value (each mark taken as `meant`, or left
// out when meant is NaN).
Stats stats_of(const std::vector<double>& v, double mark, double meant) {
  std::vector<double> kept;
  for (double x : v) {
    if (std::fabs(x) > 1.0e25) continue;  // no value (a section's foot under the ground)
    if (x == mark) {
      if (std::isnan(meant)) continue;
      x = meant;
    }
    kept.push_back(x);
  }
  Stats s;
  s.n = static_cast<long>(kept.size());
  if (kept.empty()) return s;
  s.lo = s.hi = kept[0];
  double sum = 0;
  for (double x : kept) {
    s.lo = std::min(s.lo, x);
    s.hi = std::max(s.hi, x);
    sum += x;
  }
  s.mean = sum / static_cast<double>(kept.size());
  double q = 0;
  for (double x : kept) q += (x - s.mean) * (x - s.mean);
  s.sd = std::sqrt(q / static_cast<double>(kept.size()));
  return s;
}

TEST(PictureMarks, ParcelMarksAreDrawnAsWhatTheyMeanAndDumpedAsWritten) {
  zvtest::BatchFolder f(true, "26121200.CNV");
  struct Case {
    const char* field;
    const char* section;  // "" plan view
    double mark, meant;   // meant NaN: no value
    int sign;             // sign of the values where they have one
  };
  const double none = std::nan("");
  const Case rows[] = {
      {"CPOS", "", -1.0, 0.0, 1},
      {"CNEG", "", 1.0, none, -1},
      {"DCAPE", "", 1.0, none, 1},
      // across the dryline: the dry columns have no free convection level
      {"CNEG", "XSCT 35 104 35 94\n", 1.0, none, -1},
      // the top of the effective inflow layer where a column has none
      {"EILTH", "", 0.0, none, 1},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(std::string(c.section) + c.field);
    f.pd.write_text("GRIDS.OUT", "");
    ASSERT_EQ(f.run("MARKS", std::string(c.section) + "DUMP " + c.field + "\n"), 0) << f.err;
    const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(d.size(), 1u);
    long marks = 0, missing = 0;
    for (double x : d[0].v) {
      marks += x == c.mark;
      missing += std::fabs(x) > 1.0e25;
    }
    if (*c.section == '\0') {
      // the dump keeps the marks the parcel analysis writes
      EXPECT_GT(marks, 100) << "the convective run has points without a parcel";
      EXPECT_LT(marks, static_cast<long>(d[0].v.size()));
    } else {
      // a section interpolates between the grid's points: the marks are
      // taken for what they mean first, never mixed with values
      EXPECT_EQ(marks, 0);
      EXPECT_GT(missing, 10) << "the dry columns have no value";
      for (double x : d[0].v)
        if (std::fabs(x) < 1.0e25) EXPECT_FALSE(x > c.mark && x < c.mark + 1.0) << x;
    }
    const Stats want = stats_of(d[0].v, c.mark, c.meant);

    // the field's display is the run's last (a section's set-up may draw first)
    const std::vector<zvtest::Shown> shown = zvtest::contour_displays(f.log());
    ASSERT_FALSE(shown.empty());
    const zvtest::Shown& s = shown.back();
    // the statistics line counts the meaning of each mark
    EXPECT_NEAR(s.lo, want.lo, 0.01);
    EXPECT_NEAR(s.hi, want.hi, 0.01);
    // (a section's statistics are those of the grid it contours, made
    // finer than its points: its extremes are the points')
    if (*c.section == '\0') {
      EXPECT_NEAR(s.mean, want.mean, 0.01 + 1e-4 * std::fabs(want.mean));
      EXPECT_NEAR(s.sd, want.sd, 0.01 + 1e-4 * want.sd);
    }
    // no ring at the mark: every level drawn lies between values the field has
    ASSERT_FALSE(s.levels.empty());
    for (double lv : s.levels) {
      EXPECT_GT(lv, want.lo) << "level " << lv;
      EXPECT_LT(lv, want.hi) << "level " << lv;
      EXPECT_NE(lv, c.mark);
    }
    if (std::isnan(c.meant)) {
      if (c.sign < 0) EXPECT_LT(s.hi, 0.0) << "CIN where it has a value is negative";
      else if (*c.section == '\0') EXPECT_GT(s.lo, c.mark) << "where it has a value it lies above its mark";
    } else {
      EXPECT_EQ(s.lo, 0.0) << "CAPE starts at no energy";
      EXPECT_GT(s.levels.front(), 0.0) << "no ring round the CAPE area";
    }
  }
}

// Pixels two pictures differ by in the rows y0 to y1.
long differing_in_rows(const kit::Image& a, const kit::Image& b, int y0, int y1) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (int y = y0; y <= y1 && y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

TEST(PictureMarks, ProgressLinesAreNoPartOfASavedPicture) {
  zvtest::BatchFolder f(true, "26121200.CNV");
  // An overlay whose second group computes CAPE over the drawn heights
  // ("CALCULATING CPOS" on the row under the title lines), and a section
  // overlay whose second group runs through the levels ("PROCESSING LEVEL"
  // on the row above the title), each against the picture of its first
  // group alone: above the map and the frame they differ only in the title
  // lines.
  ASSERT_EQ(f.run("PROGRESS",
                  "HGHT 500\nSAVS PLAIN\nCPOS&HGHT 500\nSAVS OVERCAPE\n"
                  "XSCT 35 95 35 105\nTEMP\nSAVS XPLAIN\nRELH&TEMP\nSAVS XOVER\n"),
            0)
      << f.err;
  EXPECT_NE(f.log().find("CALCULATING CPOS - PLEASE WAIT..."), std::string::npos);
  const kit::Image plain = f.picture("PLAIN"), over = f.picture("OVERCAPE");
  const kit::Image xplain = f.picture("XPLAIN"), xover = f.picture("XOVER");
  // the band of the text row under the three title lines (rows 68 to 82
  // of a 716-row picture) and the rows above the first title line
  EXPECT_EQ(differing_in_rows(plain, over, 67, 84), 0);
  EXPECT_EQ(differing_in_rows(plain, over, 0, 24), 0);
  EXPECT_EQ(differing_in_rows(xplain, xover, 0, 24), 0);
  // the title lines themselves were written (the pictures differ there)
  EXPECT_GT(differing_in_rows(plain, over, 25, 66), 0);
}

// The label rows under a section's frame (latitudes, then longitudes) as the
// run log lists them: the texts of the last two rows.
std::vector<std::vector<std::string>> last_label_rows(const std::string& log) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("SECTION AXIS LABELS:");
    if (at == std::string::npos) continue;
    std::istringstream w(line.substr(at + 20));
    std::vector<std::string> texts;
    for (std::string t; w >> t;) texts.push_back(t.substr(0, t.find('@')));
    rows.push_back(texts);
  }
  if (rows.size() > 2) rows.erase(rows.begin(), rows.end() - 2);
  return rows;
}

TEST(PictureMarks, SectionEndLabelsNameTheEndsAsAsked) {
  zvtest::BatchFolder f(true, "26121200.CNV");
  struct Case {
    const char* line;
    std::vector<std::string> lat, lon;  // the first and last labels of each row
  };
  const Case rows[] = {
      {"XSCT 38.5 95 38.5 105", {"38.5N", "38.5N"}, {"95W", "105W"}},
      {"XSCT 36.5 90 44.25 100", {"36.5N", "44.3N"}, {"90W", "100W"}},
      {"XSCT 44.25 100 36.5 90", {"44.3N", "36.5N"}, {"100W", "90W"}},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(f.run("ENDS", std::string(c.line) + "\nTEMP\n"), 0) << f.err;
    const auto labels = last_label_rows(f.log());
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_FALSE(labels[0].empty());
    ASSERT_FALSE(labels[1].empty());
    EXPECT_EQ(labels[0].front(), c.lat[0]);
    // a row of one position says it once
    if (c.lat[0] != c.lat[1]) {
      EXPECT_EQ(labels[0].back(), c.lat[1]);
    }
    for (const std::string& t : labels[0]) EXPECT_TRUE(t != "39N" || c.lat[0] != "38.5N") << t;
    EXPECT_EQ(labels[1].front(), c.lon[0]);
    EXPECT_EQ(labels[1].back(), c.lon[1]);
  }
}

// An isentropic section's frame draws and labels its levels with their
// potential temperatures, 270 to 430 K every 10 K (the set-up's level
// display, as the run log lists it); the field drawn in it keeps its own
// values (the pressures of the isentropic levels).
TEST(PictureMarks, IsentropicSectionLevelsArePotentialTemperatures) {
  zvtest::BatchFolder f(false);
  for (const char* setup : {"XSTI KOKC KSTL", "XSCI 35 95 35 105"}) {
    SCOPED_TRACE(setup);
    f.pd.write_text("GRIDS.OUT", "");
    ASSERT_EQ(f.run("ISEN", std::string(setup) + "\nDUMP PRES\n"), 0) << f.err;
    const std::vector<zvtest::Shown> shown = zvtest::contour_displays(f.log());
    ASSERT_GE(shown.size(), 2u);
    bool frame = false;
    for (std::size_t k = 0; k + 1 < shown.size(); ++k) {
      const zvtest::Shown& s = shown[k];
      if (s.lo != 270.0 || s.hi != 430.0) continue;
      frame = true;
      for (double lv : s.levels) {
        EXPECT_GE(lv, 270.0);
        EXPECT_LE(lv, 430.0);
        EXPECT_EQ(std::fmod(lv, 10.0), 0.0) << lv;
      }
    }
    EXPECT_TRUE(frame) << "no level display of 270 to 430 K in the set-up";
    // no display of the set-up shows pressures as its levels
    for (std::size_t k = 0; k + 1 < shown.size(); ++k) EXPECT_FALSE(shown[k].lo < 200 && shown[k].hi > 800);
    // the user's PRES: the pressures of the levels, dumped as computed
    const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(d.size(), 1u);
    double lo = 1e30, hi = -1e30;
    for (double x : d[0].v)
      if (x < 1e30) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    EXPECT_LT(lo, 150.0);
    EXPECT_GT(hi, 800.0);
    EXPECT_NEAR(shown.back().lo, lo, 0.5);
    EXPECT_NEAR(shown.back().hi, hi, 0.5);
  }
}

// Share of the pixels of row y, columns x0 to x1, in the colour bg.
double background_share(const kit::Image& im, int y, int x0, int x1, int bg) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) n += im.at(x, y) == bg;
  return static_cast<double>(n) / (x1 - x0 + 1);
}

// A wind fill in a cross section covers every row of the section the fill
// of the wind speed covers: the speed under the barbs is filled between the
// section's levels as the scalar speed is.
TEST(PictureMarks, SectionWindFillCoversTheSectionAsTheSpeedFillDoes) {
  zvtest::BatchFolder f(false);
  ASSERT_EQ(f.run("XFILL", "XSCT 30 100 50 100\nWIND 250 BARB CTFC CFCWSPD\nSAVS XBARB\n"
                           "MAGN WIND CTFC CFCWSPD\nSAVS XMAGN\n"),
            0)
      << f.err;
  const kit::Image barb = f.picture("XBARB"), magn = f.picture("XMAGN");
  ASSERT_EQ(barb.width, magn.width);
  ASSERT_EQ(barb.height, magn.height);
  const int bg = magn.at(2, magn.height / 2);  // the margin left of the level labels
  const int x0 = magn.width / 6, x1 = magn.width * 5 / 6;
  int filled_rows = 0, holes = 0;
  for (int y = 80; y < magn.height - 40; ++y) {
    if (background_share(magn, y, x0, x1, bg) > 0.02) continue;
    ++filled_rows;
    if (background_share(barb, y, x0, x1, bg) > 0.05) ++holes;
  }
  EXPECT_GT(filled_rows, 200) << "the speed fill covers the lower section";
  EXPECT_EQ(holes, 0) << "rows the speed fills and the wind fill leaves blank";
}

}  // namespace marks_progress_test

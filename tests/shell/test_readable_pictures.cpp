// What a batch job draws can be read: extremum marks only at closed
// centres, the whole-window picture of four panels without a strip of the
// command bar above them, the text words writing their text, the position
// labels of a section apart.  Each through the program in automatic mode,
// as the second line after another picture, checked in what was drawn: the
// marks the run log lists against the closed centres of the dumped grid,
// pixel rows of the saved pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kit/kit.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

using Mark = std::tuple<char, int, int>;  // letter, column, row (1-based)

// The marks of the last "PRTVAL MARKS:" line of the run log.
std::set<Mark> logged_marks(const std::string& log) {
  std::set<Mark> out;
  const std::size_t at = log.rfind("PRTVAL MARKS:");
  if (at == std::string::npos) return out;
  std::istringstream in(log.substr(at + 13, log.find('\n', at) - at - 13));
  for (std::string w; in >> w;) {
    char letter = 0;
    int i = 0, j = 0;
    if (std::sscanf(w.c_str(), "%c(%d,%d)", &letter, &i, &j) == 3) out.insert({letter, i, j});
  }
  return out;
}

// Closed centres of a grid: points off the outermost rows and columns whose
// eight neighbours are all at most (H) or at least (L) the point's value,
// the first point of a flat top (not equal to its left neighbour or to the
// one a row higher); a point equal to all its neighbours counts as a low.
std::set<Mark> closed_centres(const zvtest::DumpedGrid& g) {
  std::set<Mark> out;
  auto at = [&](int i, int j) { return g.v[static_cast<std::size_t>(j) * g.nx + i]; };
  for (int j = 1; j < g.ny - 1; ++j)
    for (int i = 1; i < g.nx - 1; ++i) {
      const double z = at(i, j);
      bool hi = true, lo = true;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          if (di == 0 && dj == 0) continue;
          hi = hi && at(i + di, j + dj) <= z;
          lo = lo && at(i + di, j + dj) >= z;
        }
      if (!hi && !lo) continue;
      if (at(i - 1, j) == z || at(i, j + 1) == z) continue;
      out.insert({lo ? 'L' : 'H', i + 1, j + 1});
    }
  return out;
}

kit::Image picture(const zvtest::ProgDir& pd, const std::string& name) {
  kit::Image img;
  EXPECT_EQ(kit::read_image(pd.at("PRTFIL/" + name + ".PNG"), img), 0) << name;
  return img;
}

// Pixels of a rectangle that differ between two pictures.
int differing(const kit::Image& a, const kit::Image& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

int black_in_row(const kit::Image& a, int y) {
  int n = 0;
  for (int x = 0; x < a.width; ++x) n += a.at(x, y) == kit::rgb(0, 0, 0);
  return n;
}

int run(const zvtest::ProgDir& pd, const std::string& file, const std::string& name, const std::string& macro) {
  pd.write_text("MACROS/" + name + ".CMD", macro);
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {file, name + "."}, 300, why);
  EXPECT_GE(st, 0) << why;
  return st;
}

}  // namespace

// The sea-level pressure of the sample run: its highs and lows as marked
// are exactly the closed centres of the grid, and none stands on the
// grid's outermost row or column.  The line follows another picture.
TEST(ReadablePictures, HighsAndLowsOnlyAtClosedCentres) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  ASSERT_EQ(run(pd, "26121200.SYN", "HILO", "EMAC\nHGHT 500\nHILO PMSL MSL DUMP\n"), 0);
  const std::vector<zvtest::DumpedGrid> blocks = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(blocks.size(), 1u);
  const zvtest::DumpedGrid& g = blocks[0];
  ASSERT_EQ(g.v.size(), static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny));
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::set<Mark> marks = logged_marks(log);
  ASSERT_NE(log.find("PRTVAL MARKS:"), std::string::npos);
  for (const Mark& m : marks) {
    const auto [letter, i, j] = m;
    EXPECT_TRUE(i > 1 && j > 1 && i < g.nx && j < g.ny) << letter << " at " << i << "," << j;
  }
  const std::set<Mark> want = closed_centres(g);
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(marks, want);
}

// The four panels saved together ("ALWN") are the panes and nothing above
// them: the top-left panel saved alone is found at the picture's top-left
// corner, below at most the panel's banner strip, and no row above it is
// the black of an undrawn command bar.
TEST(ReadablePictures, FourPanelPictureHasNoStripAboveThePanels) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  ASSERT_EQ(run(pd, "26121200.SYN", "PANELS",
                "EMAC\nTEMP 700\n4PNL\nWIN1\nHGHT 500\nSAVS ONE\nWIN2\nTEMP 850\nWIN3\nRELH 700\nWIN4\n"
                "WIND 250 BARB\nALWN\nSAVS PANELS\n"),
            0);
  const kit::Image one = picture(pd, "ONE"), all = picture(pd, "PANELS");
  ASSERT_GT(one.width, 100);
  ASSERT_GE(all.width, 2 * one.width - 2);
  ASSERT_GE(all.height, 2 * one.height);
  // The first panel's rows in the whole picture, from the top.
  int found = -1;
  for (int dy = 0; dy + one.height <= all.height && dy <= 64 && found < 0; ++dy) {
    int n = 0;
    for (int y = 0; y < one.height && n == 0; ++y)
      for (int x = 0; x < one.width; ++x) n += all.at(x, y + dy) != one.at(x, y);
    if (n == 0) found = dy;
  }
  ASSERT_GE(found, 0) << "the first panel is not in the picture";
  EXPECT_LE(found, 16) << "rows above the first panel";
  for (int y = 0; y < found; ++y) EXPECT_LT(black_in_row(all, y), all.width / 2) << "row " << y;
  EXPECT_LE(all.height, 2 * (one.height + 16));
}

// "TEXT" writes its own text, as "TXT1" does (not the words of the line
// cut before it), and "TXT2" writes on the next text row: in a batch job,
// over a picture, each changing the title rows and nothing below them.
TEST(ReadablePictures, TextWordsWriteTheirTextInABatchJob) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  ASSERT_EQ(run(pd, "26121200.SYN", "TEXTS",
                "EMAC\nHGHT 500\nSAVS T0\nHGHT 500\nTXT1 HELLO FORECASTER\nSAVS T1\nHGHT 500\n"
                "TEXT HELLO FORECASTER\nSAVS T2\nHGHT 500\nTXT2 HELLO FORECASTER\nSAVS T3\n"),
            0);
  const kit::Image t0 = picture(pd, "T0"), t1 = picture(pd, "T1"), t2 = picture(pd, "T2"), t3 = picture(pd, "T3");
  ASSERT_GT(t0.height, 200);
  for (const kit::Image* p : {&t1, &t2, &t3}) ASSERT_EQ(p->px.size(), t0.px.size());
  const int rows = 80;  // the text rows above the map
  EXPECT_EQ(differing(t2, t1, 0, 0, t1.width, t1.height), 0) << "TEXT draws otherwise than TXT1";
  EXPECT_GT(differing(t1, t0, 0, 0, t0.width, rows), 100) << "no text drawn";
  EXPECT_EQ(differing(t1, t0, 0, rows, t0.width, t0.height), 0);
  EXPECT_GT(differing(t3, t1, 0, 0, t0.width, rows), 100) << "TXT2 on the row of TXT1";
  EXPECT_EQ(differing(t3, t0, 0, rows, t0.width, t0.height), 0);
}

// The position labels under a cross section whose columns are less than a
// degree apart: each label apart from the next, no latitude repeated by its
// neighbour ("31 31"), both ends of the axis labelled.  The section is
// drawn with an overlay (rotated wind and potential temperature), after a
// plan view; the labels drawn are the ones the run log lists.
TEST(ReadablePictures, SectionAxisLabelsApartAndNotRepeated) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  ASSERT_EQ(run(pd, "26121200.SYN", "XAXES", "EMAC\nHGHT 500\nXSCT 30 100 50 100\nXREL WIND/THTA\nPLAN\n"), 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  std::vector<std::vector<std::tuple<int, int, int>>> rows;  // value, left, width
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("SECTION AXIS LABELS:");
    if (at == std::string::npos) continue;
    std::istringstream w(line.substr(at + 20));
    rows.emplace_back();
    for (std::string t; w >> t;) {
      int v = 0, left = 0, width = 0;
      ASSERT_EQ(std::sscanf(t.c_str(), "%d@%d+%d", &v, &left, &width), 3) << t;
      rows.back().push_back({v, left, width});
    }
  }
  ASSERT_GE(rows.size(), 2u);
  for (const auto& r : rows) {
    ASSERT_GE(r.size(), 5u);
    for (std::size_t k = 1; k < r.size(); ++k) {
      const auto [v0, l0, w0] = r[k - 1];
      const auto [v1, l1, w1] = r[k];
      EXPECT_GT(l1, l0 + w0 + 2) << "labels " << v0 << " and " << v1 << " touch";
    }
  }
  // The latitude row runs from 30 to 50 without a repeat; the longitude row
  // is 100 throughout.
  const auto& lat = rows[0];
  EXPECT_EQ(std::get<0>(lat.front()), 30);
  EXPECT_EQ(std::get<0>(lat.back()), 50);
  for (std::size_t k = 1; k < lat.size(); ++k) EXPECT_GT(std::get<0>(lat[k]), std::get<0>(lat[k - 1]));
  for (const auto& l : rows[1]) EXPECT_EQ(std::get<0>(l), 100);
}

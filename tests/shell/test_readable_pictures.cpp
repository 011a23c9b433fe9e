// What a batch job draws can be read: extremum marks only at closed
// centres, the whole-window picture of four panels without a strip of the
// command bar above them, the text words writing their text, the position
// labels of a section apart.  Each through the program in automatic mode,
// as the second line after another picture, checked in what was drawn: the
// marks the run log lists against the closed centres of the dumped grid,
// pixel rows of the saved pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "support/observations.h"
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
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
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
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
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
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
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
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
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
      // A longitude carries the map's hemisphere letter ("100W@50+32").
      int v = 0, left = 0, width = 0;
      char hemisphere = ' ';
      const bool lettered = std::sscanf(t.c_str(), "%d%c@%d+%d", &v, &hemisphere, &left, &width) == 4 &&
                            (hemisphere == 'W' || hemisphere == 'E' || hemisphere == 'N' || hemisphere == 'S');
      if (!lettered) {
        ASSERT_EQ(std::sscanf(t.c_str(), "%d@%d+%d", &v, &left, &width), 3) << t;
      }
      rows.back().push_back({v, left, width});
    }
  }
  ASSERT_GE(rows.size(), 2u);
  // The latitude rows (the first of each pair) label the changing
  // coordinate; a longitude row along one meridian says 100W once.
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const auto& r = rows[n];
    ASSERT_GE(r.size(), n % 2 == 0 ? 5u : 1u);
    for (std::size_t k = 1; k < r.size(); ++k) {
      const auto [v0, l0, w0] = r[k - 1];
      const auto [v1, l1, w1] = r[k];
      EXPECT_GT(l1, l0 + w0 + 2) << "labels " << v0 << " and " << v1 << " touch";
    }
  }
  // The latitude row runs from 30 to 50 without a repeat; the longitude row
  // is 100 (100W), said once.
  const auto& lat = rows[0];
  EXPECT_EQ(std::get<0>(lat.front()), 30);
  EXPECT_EQ(std::get<0>(lat.back()), 50);
  for (std::size_t k = 1; k < lat.size(); ++k) EXPECT_GT(std::get<0>(lat[k]), std::get<0>(lat[k - 1]));
  ASSERT_EQ(rows[1].size(), 1u);
  EXPECT_EQ(std::get<0>(rows[1].front()), 100);
}

namespace {

// The words after a tag on the last run-log line that holds it.
std::vector<std::string> logged_words(const std::string& log, const std::string& tag) {
  std::vector<std::string> out;
  const std::size_t at = log.rfind(tag);
  if (at == std::string::npos) return out;
  std::istringstream in(log.substr(at + tag.size(), log.find('\n', at) - at - tag.size()));
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

// A fronts picture has title lines of its own: the open file's name and run
// time, and the time the fronts are valid, read from the bulletin (its
// VALID word 062818Z, the bulletin of 28 June 2021 18 UTC); none of the
// level, hours or statistics of a grid.  "FRNT" follows a station-weather
// picture, whose title it does not keep; with "NLBL" it writes none, and
// the two pictures differ in the title rows only.
TEST(ReadablePictures, FrontsPictureHasItsOwnTitleLines) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  if (!zvtest::write_observations(pd)) ZV_SKIP_MISSING() << "shared observation samples not found";
  ASSERT_EQ(run(pd, "21062818.OBS", "FRONTS", "EMAC\nNLBL FRNT\nSAVS PLAIN\nSTWX SFC\nFRNT\nSAVS FR\n"), 0);
  const std::string labels = pd.read_text("ZORVLBL.DAT");
  EXPECT_NE(labels.find("=21062818.OBS::RUN=2021/ 6/28/18--FRNT"), std::string::npos) << labels.substr(0, 400);
  EXPECT_NE(labels.find("SURFACE FRONTS VALID 18 UTC 28 JUN 2021"), std::string::npos) << labels.substr(0, 400);
  EXPECT_EQ(labels.find(":LVL="), std::string::npos) << "the level of a grid in a fronts title";
  EXPECT_EQ(labels.find("STWX"), std::string::npos) << "the title of the picture before";
  EXPECT_EQ(labels.find("N/X/MN/SD="), std::string::npos) << "a statistics line of no grid of the picture";
  const kit::Image plain = picture(pd, "PLAIN"), titled = picture(pd, "FR");
  ASSERT_EQ(plain.px.size(), titled.px.size());
  ASSERT_GT(plain.height, 200);
  const int rows = 80;  // the text rows above the map
  EXPECT_GT(differing(titled, plain, 0, 0, plain.width, rows), 300) << "no title drawn";
  EXPECT_EQ(differing(titled, plain, 0, rows, plain.width, plain.height), 0);
}

// The fill key writes the round levels and the bands are bounded by them:
// the lowest band from the grid's minimum, then every multiple of the
// interval strictly between the minimum and the maximum, zero among them
// (vertical motion at 700 hPa of the sample run, about -0.53 to 0.53 at an
// interval of 0.1, where the key read 0.50014 and the zero level was lost;
// and of the convective run, whose rising and sinking air at 700 hPa follow
// its winds, at an interval of 0.1).  The
// fill follows another picture; the grid's range and interval are the ones
// the run log states for it.
TEST(ReadablePictures, FillKeyWritesRoundLevels) {
  struct Case {
    const char* file;
    const char* before;
    double interval;
  };
  for (const Case& c : {Case{"26121200.SYN", "AREA 40 100 45\nHGHT 500\n", 0.1},
                        Case{"26121200.CNV", "HGHT 500\n", 0.1}}) {
    SCOPED_TRACE(c.file);
    zvtest::ProgDir pd;
    ASSERT_EQ(zvtest::write_sample_folder(pd, true), "");
    ASSERT_EQ(run(pd, c.file, "OMEGFILL", std::string("EMAC\n") + c.before + "OMEG 700 CTFC\n"), 0);
    const std::string log = pd.read_text("ZORVANTIX.LOG");
    const std::vector<std::string> plot = logged_words(log, "MN/MX/CINT=");
    ASSERT_EQ(plot.size(), 3u);
    const double lo = std::strtod(plot[0].c_str(), nullptr), hi = std::strtod(plot[1].c_str(), nullptr);
    ASSERT_NEAR(std::strtod(plot[2].c_str(), nullptr), c.interval, c.interval * 1e-6);
    ASSERT_LT(lo, -4 * c.interval);
    std::vector<long> want;
    for (long k = std::lround(lo / c.interval) - 1; k <= std::lround(hi / c.interval) + 1; ++k)
      if (k * c.interval > lo && k * c.interval < hi) want.push_back(k);
    const std::vector<std::string> labels = logged_words(log, "CTOURFILL: KEY LABELS:");
    const std::vector<std::string> bounds = logged_words(log, "CTOURFILL: BAND BOUNDS:");
    ASSERT_EQ(labels.size(), want.size() + 1) << log.substr(log.rfind("CTOURFILL"));
    ASSERT_EQ(bounds.size(), want.size() + 1);
    EXPECT_EQ(labels[0], "-") << "the band from the minimum has no level";
    EXPECT_NEAR(std::strtod(bounds[0].c_str(), nullptr), lo, c.interval * 1e-3);
    const int decimals = c.interval < 0.01 ? 4 : c.interval < 0.1 ? 2 : 1;
    for (std::size_t k = 0; k < want.size(); ++k) {
      const double level = want[k] * c.interval;
      char text[16];
      std::snprintf(text, sizeof text, "%.*f", decimals, level);
      EXPECT_EQ(labels[k + 1], text);
      EXPECT_NEAR(std::strtod(bounds[k + 1].c_str(), nullptr), level, c.interval * 1e-5) << text;
    }
  }
}

// Station models do not run into each other at any zoom: a station whose
// model would touch one drawn before is left out.  The boxes of the models
// drawn (the run log lists them, in pixels) are apart by at least two
// pixels, on the wide map, zoomed in and zoomed in further; the zoomed maps
// still show dozens of models.  Each plot follows another picture.
TEST(ReadablePictures, StationModelsApartAtEveryZoom) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  if (!zvtest::write_observations(pd)) ZV_SKIP_MISSING() << "shared observation samples not found";
  ASSERT_EQ(run(pd, "21062818.OBS", "MODELS",
                "EMAC\nFRNT\nAREA 40 95 45\nSTWX SFC\nAREA 40 95 15\nSTWX SFC\nSAVS WXZOOM\nAREA 36 97 5\n"
                "STWX SFC\n"),
            0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  std::vector<std::vector<std::array<int, 4>>> plots;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("STATIONWX: MODEL BOXES:");
    if (at == std::string::npos) continue;
    plots.emplace_back();
    std::istringstream w(line.substr(at + 23));
    for (std::string t; w >> t;) {
      std::array<int, 4> b{};
      ASSERT_EQ(std::sscanf(t.c_str(), "%d,%d,%d,%d", &b[0], &b[1], &b[2], &b[3]), 4) << t;
      EXPECT_LT(b[0], b[2]);
      EXPECT_LT(b[1], b[3]);
      plots.back().push_back(b);
    }
  }
  ASSERT_EQ(plots.size(), 3u);
  for (std::size_t p = 0; p < plots.size(); ++p) {
    const auto& boxes = plots[p];
    EXPECT_GE(boxes.size(), 30u) << "plot " << p;
    int touching = 0;
    for (std::size_t a = 0; a < boxes.size(); ++a)
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        const auto& u = boxes[a];
        const auto& v = boxes[b];
        const bool apart = u[2] + 2 <= v[0] || v[2] + 2 <= u[0] || u[3] + 2 <= v[1] || v[3] + 2 <= u[1];
        touching += !apart;
      }
    EXPECT_EQ(touching, 0) << "plot " << p;
  }
}

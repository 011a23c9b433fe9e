// Section pictures that use the page, as a batch job saves them from runs
// cut as the centres publish them (230E to 300E, 0 to 384 hours 3-hourly
// then 12-hourly, 11 levels; 41 levels of which ALVL takes 37): the frame
// takes the page's height under the title whatever the number of its points
// or hours, every level number at its left edge reads whole (1000, not
// 000) and stands left of the frame, the labels under it lie on the page,
// and no contour label crosses the frame's sides.  Cross sections of every
// direction and time sections, each as a run's first picture and as the
// picture after one of the other kind; one program run a model run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/axislabels.h"
#include "support/child.h"
#include "support/progdir.h"


namespace section_page {

// A level number at a section's left edge as the run log lists it:
// "SECTION LEVEL LABELS: 100@7+13:76-82 ... 1000@4+18:629-635" (text, left
// edge and width, top and bottom rows from the picture's top, pixels).
struct LevelLabel {
  std::string text;
  int left = 0, width = 0, top = 0, bottom = 0;
};

std::vector<LevelLabel> level_labels(const std::string& log) {
  std::vector<LevelLabel> out;
  const std::string key = "SECTION LEVEL LABELS:";
  const std::size_t k = log.rfind(key);
  if (k == std::string::npos) return out;
  const std::size_t end = log.find('\n', k);
  std::istringstream words(log.substr(k + key.size(), end == std::string::npos ? std::string::npos : end - k - key.size()));
  std::string w;
  while (words >> w) {
    LevelLabel l;
    const std::size_t at = w.find('@'), plus = w.find('+'), colon = w.find(':'), dash = w.rfind('-');
    if (at == std::string::npos || plus == std::string::npos || colon == std::string::npos || dash == std::string::npos)
      continue;
    l.text = w.substr(0, at);
    l.left = std::atoi(w.substr(at + 1, plus - at - 1).c_str());
    l.width = std::atoi(w.substr(plus + 1, colon - plus - 1).c_str());
    l.top = std::atoi(w.substr(colon + 1, dash - colon - 1).c_str());
    l.bottom = std::atoi(w.substr(dash + 1).c_str());
    out.push_back(l);
  }
  return out;
}

// A contour label's text from left to right across, pixels ("CTOUR: LABEL
// -50 FROM 830.0 TO 866.0 AT COLUMN ...").
struct Across {
  double left = 0, right = 0;
  std::string line;
};

std::vector<Across> contour_labels(const std::string& log) {
  std::vector<Across> out;
  std::istringstream in(log);
  std::string line;
  const std::string key = "CTOUR: LABEL";
  while (std::getline(in, line)) {
    const std::size_t k = line.find(key);
    if (k == std::string::npos) continue;
    const std::size_t from = line.find(" FROM ", k), to = line.find(" TO ", k);
    if (from == std::string::npos || to == std::string::npos) continue;
    out.push_back({std::atof(line.c_str() + from + 6), std::atof(line.c_str() + to + 4), line});
  }
  return out;
}

// The tallest line of one colour up a column of the picture below its
// title rows (the position or hour lines span the frame from its lowest
// level to its top one; the level lines and contours crossing them break
// them for a pixel or two): the most rows from the first to the last pixel
// of a colour in a column that colour fills nine tenths of, pixels.
int tallest_line(const kit::Image& im) {
  const int white = kit::rgb(255, 255, 255);
  int best = 0;
  for (int x = 0; x < im.width; ++x) {
    std::map<int, std::array<int, 3>> seen;  // colour -> first row, last row, count
    for (int y = 60; y < im.height; ++y) {
      const int c = im.at(x, y);
      if (c == white) continue;
      auto [it, fresh] = seen.try_emplace(c, std::array<int, 3>{y, y, 0});
      it->second[1] = y;
      ++it->second[2];
    }
    for (const auto& [c, s] : seen) {
      const int extent = s[1] - s[0] + 1;
      if (s[2] * 10 >= extent * 9) best = std::max(best, extent);
    }
  }
  return best;
}

struct Picture {
  const char* name;                 // saved as PRTFIL/<name>.PNG
  std::vector<std::string> levels;  // the level numbers, top row first
  bool contours = true;             // contour labels are drawn over it
  int points = 0;                   // a cross section's points (0: not looked at)
};

// One saved picture and the run log's lines up to its SAVS.
void check_picture(const zvtest::ProgDir& pd, const std::string& log_all, const Picture& p) {
  SCOPED_TRACE(p.name);
  const std::size_t saved = log_all.find(std::string(" SAVS ") + p.name);
  ASSERT_NE(saved, std::string::npos) << "no SAVS " << p.name << " in the run log";
  const std::string log = log_all.substr(0, saved);
  kit::Image im;
  ASSERT_EQ(kit::read_image(pd.at(std::string("PRTFIL/") + p.name + ".PNG"), im), 0);
  ASSERT_GT(im.height, 400);

  if (p.points > 0) {
    const std::size_t k = log.rfind("CSS: NPTS,N,NL =");
    ASSERT_NE(k, std::string::npos);
    EXPECT_EQ(std::atoi(log.c_str() + k + 16), p.points) << "the section's points";
  }

  // The frame's sides: the labels under it stand centred on its ends (the
  // row of the picture with the most labels; a row along one meridian says
  // its longitude once).
  const auto rows = zvtest::section_axis_label_rows(log);
  ASSERT_FALSE(rows.empty());
  std::vector<zvtest::SectionAxisLabel> row = rows.back();
  if (rows.size() >= 2 && rows[rows.size() - 2].size() > row.size()) row = rows[rows.size() - 2];
  ASSERT_GE(row.size(), 2u);
  const double frame_left = row.front().centre(), frame_right = row.back().centre();
  ASSERT_LT(frame_left + 20, frame_right);
  for (const auto& r : {rows.back(), row})
    for (const auto& l : r) {
      EXPECT_GE(l.left, 0) << "label " << l.text << " cut at the left edge";
      EXPECT_LT(l.right(), im.width) << "label " << l.text << " cut at the right edge";
    }

  // The level numbers: every level's, whole, left of the frame, on the page.
  const std::vector<LevelLabel> levels = level_labels(log);
  std::vector<std::string> texts;
  for (const LevelLabel& l : levels) texts.push_back(l.text);
  EXPECT_EQ(texts, p.levels) << "the numbers at the frame's left edge";
  const int white = kit::rgb(255, 255, 255);
  for (const LevelLabel& l : levels) {
    EXPECT_GE(l.left, 1) << l.text << " cut at the page's left edge";
    EXPECT_LT(l.left + l.width, frame_left) << l.text << " reaches into the frame";
    EXPECT_GE(l.top, 55) << l.text << " in the title rows";
    EXPECT_LT(l.bottom, im.height - 8) << l.text << " on the colour key's strip";
    // drawn where listed: ink in its box, none in the column left of it
    int ink = 0;
    for (int y = std::max(l.top - 1, 0); y <= std::min(l.bottom + 1, im.height - 1); ++y)
      for (int x = std::max(l.left - 1, 0); x <= std::min(l.left + l.width, im.width - 1); ++x) ink += im.at(x, y) != white;
    EXPECT_GE(ink, 3) << l.text << " not drawn where the run log says";
  }

  // The frame uses the page: its levels span most of the page's height
  // (a strip along the bottom spanned a fifth of it), and so do the lines
  // drawn up it.
  ASSERT_GE(levels.size(), 2u);
  const int span = levels.back().bottom - levels.front().bottom;
  EXPECT_GE(span * 10, im.height * 7) << "the levels span " << span << " of " << im.height << " pixels";
  EXPECT_GE(tallest_line(im) * 10, im.height * 7) << "the lines up the frame";

  // No contour label crosses the frame's sides.
  const std::size_t frame_drawn = log.rfind("SECTION LEVEL LABELS:");
  ASSERT_NE(frame_drawn, std::string::npos);
  const std::vector<Across> labels = contour_labels(log.substr(frame_drawn));
  if (p.contours) EXPECT_GE(labels.size(), 2u) << "contour labels";
  for (const Across& a : labels) {
    EXPECT_GE(a.left, frame_left) << "across the frame's left side: " << a.line;
    EXPECT_LE(a.right, frame_right) << "across the frame's right side: " << a.line;
  }
}

const std::vector<std::string> kEleven{"100", "150", "200", "250", "300", "400", "500", "700", "850", "925", "1000"};

// The levels every 25 hPa from 100 to 1000 hPa, top row first.
std::vector<std::string> every_25() {
  std::vector<std::string> l;
  for (int p = 100; p <= 1000; p += 25) l.push_back(std::to_string(p));
  return l;
}

std::vector<std::string> every_50() {
  std::vector<std::string> l;
  for (int p = 100; p <= 1000; p += 50) l.push_back(std::to_string(p));
  return l;
}

std::vector<std::string> isentropic() {
  std::vector<std::string> l;
  for (int t = 430; t >= 270; t -= 10) l.push_back(std::to_string(t));
  return l;
}

// The run 20N to 60N, 230E to 300E every 2.5 degrees, written by the
// optimised build's qdxwrite (the hours and levels as it takes them), with
// its levels as the sections' preset list.
void write_run(const zvtest::ProgDir& pd, const std::vector<std::string>& hours_and_levels) {
  const std::string tool = zvtest::optimised_tool("qdxwrite");
  ASSERT_FALSE(tool.empty());
  std::vector<std::string> argv{tool, "global", pd.path(), "20", "230", "29", "17", "2.5"};
  argv.insert(argv.end(), hours_and_levels.begin(), hours_and_levels.end());
  std::string why;
  ASSERT_EQ(zvtest::run_tool(argv, zvtest::ToolRun{}, why), 0) << why;
}

void run_macro(const zvtest::ProgDir& pd, const std::string& file, const std::string& lines) {
  pd.write_text("MACROS/PAGE.CMD", lines);
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {file, "PAGE."}, 180, why), 0) << why;
}

// 0 to 120 hours every 3, then to 384 every 12 (63 hours), 11 levels: a time
// section over all of them first, then cross sections of 50 points (XWID)
// west to east, south to north and north-west to south-east, a time section
// after them, and an isentropic cross section.
TEST(SectionPage, ManyHoursAndPointsTakeThePageWithWholeLabels) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  write_run(pd, {"P11", "120", "3", "384", "12"});
  if (HasFatalFailure()) return;
  run_macro(pd, "26121200.P11",
            "ATIM\nTSCT 40 100\nTEMP\nSAVS T1\n"
            "XWID\nXSCT 40 120 40 70\nTEMP\nSAVS X1\n"
            "XWID\nXSCT 25 100 55 100\nTEMP\nSAVS X2\n"
            "XWID\nXSCT 55 125 25 75\nTEMP\nSAVS X3\n"
            "ATIM\nTSCT 35 90\nTEMP\nSAVS T2\n"
            "XWID\nXSCI 40 120 40 70\nTEMP\nSAVS I1\n");
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const Picture& p : {Picture{"T1", kEleven}, Picture{"X1", kEleven, true, 50}, Picture{"X2", kEleven, true, 50},
                           Picture{"X3", kEleven, true, 50}, Picture{"T2", kEleven},
                           Picture{"I1", isentropic(), true, 50}})
    check_picture(pd, log, p);
}

// 41 levels (1000 to 100 every 25 hPa and four above): ALVL's 37 rows as
// the run's first picture, then the preset 19 levels every 50 hPa over the
// 49 points XWID gives 19 levels (the section arrays' bound), and a time
// section of 37 levels after it.
TEST(SectionPage, ManyLevelsKeepTheirLabelsOffTheKeysStrip) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  std::string levels = "LEVELS=";
  for (int p = 1000; p >= 100; p -= 25) levels += std::to_string(p) + ",";
  levels += "70,50,30,20";
  write_run(pd, {"P41", "12", "6", levels});
  if (HasFatalFailure()) return;
  run_macro(pd, "26121200.P41",
            "ALVL\nXSCT 30 100 50 100\nTEMP\nSAVS A1\n"
            "XWID\nXSCT 40 120 40 70\nTEMP\nSAVS A2\n"
            "ALVL\nATIM\nTSCT 40 100\nTEMP\nSAVS A3\n");
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const Picture& p :
       {Picture{"A1", every_25()}, Picture{"A2", every_50(), true, 49}, Picture{"A3", every_25(), false}})
    check_picture(pd, log, p);
}

}  // namespace section_page

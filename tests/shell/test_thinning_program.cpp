// Thinning in the whole program: "THN4" before the first display of the run
// and again later, each followed by the 500 hPa heights of the sample run.
// Every display contours the grid at the size it was fetched, every fourth
// point of the file grid (24 x 17), with the statistics of the stored
// heights at those points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/automatic.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/ctourlog.h"
#include "support/fresh.h"
#include "support/marks.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "support/session.h"
#include "tools/qdxsample.h"

using namespace zv;

using zvtest::contour_displays;
using zvtest::Shown;

TEST(ThinningProgram, ThinnedGridIsContouredAtItsFetchedSize) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  ASSERT_EQ(zvtest::run_sample_macro(pd, "THINNED", "EMAC\nTHN4\nHGHT 500\nTEMP 850\nTHN4\nHGHT 500\n"), 0);

  // The stored 500 hPa heights of hour 0 at every fourth point.
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  qdxsample::make(pd.path(), layout, fields);
  const std::vector<float>* z = nullptr;
  for (const qdxw::Field& f : fields)
    if (f.name == "HGHT" && f.level == " 500" && f.hour == 0) z = &f.values;
  ASSERT_NE(z, nullptr);
  // The statistics of a display are those of every point it shows.
  std::vector<double> v;
  for (int j = 0; j < 65; j += 4)
    for (int i = 0; i < 93; i += 4) v.push_back((*z)[static_cast<std::size_t>(j * 93 + i)]);
  ASSERT_EQ(v.size(), 24u * 17u);
  double sum = 0, sq = 0;
  for (double x : v) sum += x;
  const double mean = sum / static_cast<double>(v.size());
  for (double x : v) sq += (x - mean) * (x - mean);
  const double sd = std::sqrt(sq / static_cast<double>(v.size()));
  const double lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());

  const std::vector<Shown> shown = contour_displays(pd.read_text("ZORVANTIX.LOG"));
  ASSERT_EQ(shown.size(), 3u);
  for (std::size_t k : {std::size_t{0}, std::size_t{2}}) {
    SCOPED_TRACE(k == 0 ? "first display of the run" : "later display");
    EXPECT_EQ(shown[k].nx, 24);
    EXPECT_EQ(shown[k].ny, 17);
    EXPECT_NEAR(shown[k].lo, lo, 0.05);
    EXPECT_NEAR(shown[k].hi, hi, 0.05);
    EXPECT_NEAR(shown[k].mean, mean, 0.05);
    EXPECT_NEAR(shown[k].sd, sd, 0.05);
  }
  // The temperature between them is at the same size.
  EXPECT_EQ(shown[1].nx, 24);
  EXPECT_EQ(shown[1].ny, 17);
}

// Wind symbols in a panel of four: a panel, half the window's width and
// height over the same map, shows the barbs or arrows as the single picture
// does, each as long in pixels and as far apart (a quarter as many), not
// every point of the single picture at half the length in a quarter of
// its room (a mat no barb can be read in).  The symbols are counted as the
// marks of their colour below the title rows (the map's lines and labels
// have colours of their own).
struct PanelCase {
  const char* what;
  const char* macro;  // saves ONE (the single picture) and FOUR (the panels)
  int panel;          // the panel of the symbols: 2 top right, 3 bottom left
  int colour;         // the symbols' colour in the panel
};

const PanelCase PANEL_CASES[] = {
    {"barbs, a line each",
     "EMAC\nWIND 250 BARB\nSAVS ONE\n4PNL\nWIN1\nHGHT 500\nWIN2\nWIND 250 BARB\nALWN\nSAVS FOUR\n", 2,
     kit::rgb(0, 0, 0)},
    // an overlay of the line: its own colour
    {"barbs, one line", "EMAC\nWIND 250 BARB\nSAVS ONE\nWIND 250 BARB/WIN2/HGHT 500/WIN1/4PNL/ALWN\nSAVS FOUR\n", 2,
     kit::rgb(0, 0, 255)},
    {"arrows after a fill, a line each",
     "EMAC\nAROW WIND 850\nSAVS ONE\n4PNL\nWIN2\nTEMP 850 CTFC CFCTEMPC\nWIN3\nAROW WIND 850\nALWN\nSAVS FOUR\n", 3,
     kit::rgb(0, 0, 0)},
};

class PanelSymbols : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelSymbols, APanelDrawsItsSymbolsAsTheSinglePictureDoes) {
  const PanelCase& c = GetParam();
  zvtest::BatchFolder f(false);
  ASSERT_EQ(f.run_text("PANELS", c.macro), 0) << f.err;
  const kit::Image one = f.picture("ONE"), four = f.picture("FOUR");
  ASSERT_EQ(one.width, four.width);
  ASSERT_EQ(one.height, four.height);
  const int black = kit::rgb(0, 0, 0);
  // Below the title rows (70 of the window, 70 of a panel) and above the
  // colour swatches along the foot (10 rows).
  const int w = one.width, h = one.height;
  const std::vector<zvtest::Mark> single = zvtest::marks_of(one, black, 0, 80, w - 1, h - 12);
  const int px = c.panel == 2 ? w / 2 : 0, py = c.panel == 2 ? 0 : h / 2;
  const std::vector<zvtest::Mark> panel = zvtest::marks_of(four, c.colour, px + 2, py + 80, px + w / 2 - 3, py + h / 2 - 12);
  auto median_length = [](const std::vector<zvtest::Mark>& m) {
    std::vector<int> l;
    for (const zvtest::Mark& k : m) l.push_back(std::max(k.width, k.height));
    std::sort(l.begin(), l.end());
    return l.empty() ? 0 : l[l.size() / 2];
  };
  const double n1 = static_cast<double>(single.size()), n4 = static_cast<double>(panel.size());
  const int l1 = median_length(single), l4 = median_length(panel);
  std::printf("%s: single picture %zu symbols (median %d pixels), panel %zu (median %d pixels)\n", c.what,
              single.size(), l1, panel.size(), l4);
  ASSERT_GT(n1, 300) << c.what;
  // A quarter as many, over a panel a quarter of the picture's room
  // (its title rows take a larger share of it).
  EXPECT_GT(n4, 0.15 * n1) << c.what;
  EXPECT_LT(n4, 0.35 * n1) << c.what;
  // As long as the single picture's.
  EXPECT_GE(l4, l1 - 3) << c.what;
  EXPECT_LE(l4, l1 + 3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(SampleRun, PanelSymbols, ::testing::ValuesIn(PANEL_CASES),
                         [](const ::testing::TestParamInfo<PanelCase>& i) { return "case" + std::to_string(i.index); });

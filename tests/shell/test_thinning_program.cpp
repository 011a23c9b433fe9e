// Thinning in the whole program: "THN4" before the first display of the run
// and again later, each followed by the 500 hPa heights of the sample run.
// Every display contours the grid at the size it was fetched, every fourth
// point of the file grid (24 x 17), with the statistics of the stored
// heights at those points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/automatic.h"
#include "support/ctourlog.h"
#include "support/fresh.h"
#include "support/progdir.h"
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
  // The statistics of a display leave out its first point.
  std::vector<double> v;
  for (int j = 0; j < 65; j += 4)
    for (int i = 0; i < 93; i += 4)
      if (i + j > 0) v.push_back((*z)[static_cast<std::size_t>(j * 93 + i)]);
  ASSERT_EQ(v.size(), 24u * 17u - 1u);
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

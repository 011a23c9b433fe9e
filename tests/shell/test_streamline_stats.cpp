// The statistics in the title of a streamline display are those of its own
// vector: "STRM WIND 500" after barbs of the 250 hPa wind shows the largest,
// smallest and root-mean-square speed of the stored 500 hPa wind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/cntset.h"
#include "support/automatic.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/session.h"
#include "tools/qdxsample.h"

using namespace zv;

TEST(StreamlineStats, StreamlinesShowTheSpeedsOfTheirOwnVector) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  ASSERT_EQ(zvtest::run_sample_macro(pd, "STRMSTAT", "EMAC\nTHN2\nBARB WIND 250\nSTRM WIND 500\n"), 0);
  const CntSetBlock shown = CNTSET;

  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  qdxsample::make(pd.path(), layout, fields);
  const std::vector<float>*u = nullptr, *v = nullptr;
  for (const qdxw::Field& f : fields) {
    if (f.level != " 500" || f.hour != 0) continue;
    if (f.name == "UGRD") u = &f.values;
    if (f.name == "VGRD") v = &f.values;
  }
  ASSERT_TRUE(u && v);
  // Every second point of the grid (47 x 33); speeds in m/s.
  double big = 0, small = 1e30, sq = 0;
  int n = 0;
  for (int j = 0; j < 65; j += 2)
    for (int i = 0; i < 93; i += 2) {
      const std::size_t k = static_cast<std::size_t>(j * 93 + i);
      const double s2 = (*u)[k] * (*u)[k] + (*v)[k] * (*v)[k];
      big = std::max(big, s2);
      small = std::min(small, s2);
      sq += s2;
      ++n;
    }
  EXPECT_NEAR(shown.AX, std::sqrt(big), 1e-3 * std::sqrt(big));
  EXPECT_NEAR(shown.AM, std::sqrt(small), 1e-3 * std::sqrt(big));
  EXPECT_NEAR(shown.SDEV, std::sqrt(sq / n), 1e-3 * std::sqrt(big));
  // The speed of the mean vector is at most the root-mean-square speed.
  EXPECT_GT(shown.AMEN, 0.0f);
  EXPECT_LE(shown.AMEN, shown.SDEV);
}

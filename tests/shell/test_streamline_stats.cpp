// The statistics in the title of a streamline display are those of its own
// vector: "STRM WIND 500" after barbs of the 250 hPa wind shows the largest
// and smallest speed of the stored 500 hPa wind, the speed of its mean
// vector and its root-mean-square speed, as the barbs' title does.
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
  std::vector<double> speeds;
  double su = 0, sv = 0, sq = 0;
  for (int j = 0; j < 65; j += 2)
    for (int i = 0; i < 93; i += 2) {
      const std::size_t k = static_cast<std::size_t>(j * 93 + i);
      const double a = (*u)[k], b = (*v)[k];
      speeds.push_back(std::sqrt(a * a + b * b));
      su += a;
      sv += b;
      sq += a * a + b * b;
    }
  const double n = static_cast<double>(speeds.size());
  const double big = *std::max_element(speeds.begin(), speeds.end());
  const double small = *std::min_element(speeds.begin(), speeds.end());
  EXPECT_NEAR(shown.AX, big, 1e-3 * big);
  EXPECT_NEAR(shown.AM, small, 1e-3 * big);
  EXPECT_NEAR(shown.AMEN, std::hypot(su, sv) / n, 1e-3 * big);
  EXPECT_NEAR(shown.SDEV, std::sqrt(sq / n), 1e-3 * big);
}

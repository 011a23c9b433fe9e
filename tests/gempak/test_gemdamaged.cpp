// Damaged grid files through the listing and the fetch: mutated copies of
// the sample files and of a writer-made file (bytes overwritten, the file
// cut short) each end with a status, never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "common/runlog.h"
#include "gempak/gemwriter.h"
#include "gempak/tiutil.h"
#include "support/progdir.h"
#include "tests/gempak/gemlistwalk.h"

using namespace zv;
namespace fs = std::filesystem;
namespace gw = zv::gemw;

namespace {

// A file that does not open gives an empty vector.
std::vector<unsigned char> bytes_of(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A small writer-made file: two packed grids on a latitude-longitude grid.
std::vector<unsigned char> writer_seed() {
  std::vector<float> navb(256, 0.0f);
  navb[0] = 1.0f;
  // 9 columns by 6 rows from 10 N 120 W to 15 N 112 W, which is one degree per step both ways: 8 /
  // 8 and 5 / 5.
  navb[4] = 9.0f;
  navb[5] = 6.0f;
  navb[6] = 10.0f;
  navb[7] = -120.0f;
  navb[8] = 15.0f;
  navb[9] = -112.0f;
  std::vector<float> v(54);
  // The 54 values run from 250.0 to 276.5; point 7 is then replaced by -9999 so that the packers
  // meet a missing point.
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = 250.0f + 0.5f * static_cast<float>(k);
  v[7] = -9999.0f;
  std::vector<gw::Grid> grids;
  for (int lev : {850, 500}) {
    gw::Grid g;
    GridTime3 t{};
    int ier = 0;
    TG_CTOI("260312/0000F006", t, ier);
    std::array<int, 2> w{};
    TG_ITOF(t, w, ier);
    g.time1 = {w[0], w[1]};
    g.time2 = {0, 0};
    g.lev1 = lev;
    g.vcord = gw::I(1);
    g.parm = "TMPK";
    g.nx = 9;
    g.ny = 6;
    // One grid in each of two packings, so that the mutations reach both decoders.
    g.data = lev == 850 ? gw::pack_grib(v, 12, 200.0f, 0.5f, true) : gw::pack_dif(v, 9, 12, 0.5f, true);
    grids.push_back(g);
  }
  return gw::build(gw::grid_file(grids, navb, {}));
}

}  // namespace

TEST(GemDamaged, MutatedFilesEndWithAStatus) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  std::vector<std::vector<unsigned char>> seeds{writer_seed()};
  const std::string ext = zvtest::extdata_dir();
  for (const char* f : {"eta_740403_1200_f006.grd", "grib.grd", "diff.grd", "big_endian.grd", "mercator.grd"})
    if (!ext.empty() && fs::exists(ext + "/gempak/" + f)) seeds.push_back(bytes_of(ext + "/gempak/" + f));
  // The seeds themselves list and fetch.
  const std::string path = pd.at("m.grd");
  for (const auto& s : seeds) {
    ASSERT_TRUE(gw::write_file(path, s));
    EXPECT_EQ(zvtest::gem_list_walk(path), 0);
  }
  // A fixed seed repeats the same mutations on each run with the same library and seed files, so a
  // failure can be reproduced.
  std::mt19937 rng(4343);
  int listed = 0, refused = 0, runs = 0;
  for (const auto& s : seeds) {
    // Of the 60 copies of a seed, the 6 with m ending in 9 are cut short and the other 54 get 1 to
    // 8 bytes overwritten.
    for (int m = 0; m < 60; ++m) {
      std::vector<unsigned char> b = s;
      if (m % 10 == 9) {
        // The new length is 0 to size - 1, so the copy is shorter and may be empty. A seed must
        // not be empty, as size - 1 would wrap around.
        b.resize(std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(rng));
      } else {
        const int n = 1 + m % 8;
        for (int k = 0; k < n; ++k) {
          const std::size_t at = std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(rng);
          b[at] = static_cast<unsigned char>(rng());
        }
      }
      ASSERT_TRUE(gw::write_file(path, b));
      const int st = zvtest::gem_list_walk(path);
      ++runs;
      // A status of -1000 or below is counted in neither group.
      if (st == 0) ++listed;
      else if (st > -1000) ++refused;
    }
  }
  EXPECT_EQ(runs, 60 * static_cast<int>(seeds.size()));
  // Both outcomes have to occur, which shows that the damage is neither too slight nor too coarse
  // to exercise the code.
  EXPECT_GT(listed, 0);
  EXPECT_GT(refused, 0);
  runlog_close();
}

// The packings of the GEMPAK copy of a QDX run (tools/gemcopy.h) on their
// own: its GRIB2 fields (Lambert conformal template 3.30, latitude-longitude
// template 3.0, simple packing, a bit map where points are missing) read by
// eccodes' grib_get_data as whole messages and by the program's unpacker as
// record sections, and its GRIB-style records through DP_UGRB.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gempak/gdread.h"
#include "gempak/grib2.h"
#include "support/progdir.h"
#include "tests/gempak/grib2fixture.h"
#include "tools/gemcopy.h"
#include "tools/qdxsample.h"
#include "support/missing.h"

namespace gw = zv::gemw;
using Bytes = std::vector<unsigned char>;

namespace {

// A smooth field with every 17th point (from the fourth) missing.
std::vector<float> field_with_holes(std::size_t np) {
  std::vector<float> v(np);
  for (std::size_t k = 0; k < np; ++k)
    v[k] = k % 17 == 3 ? 9.9e31f : 250.0f + 30.0f * std::sin(0.013f * static_cast<float>(k));
  return v;
}

Bytes message(const gw::Grib2Field& f) {
  Bytes body;
  for (int k = 1; k <= 7; ++k) body.insert(body.end(), f.sec[static_cast<std::size_t>(k)].begin(), f.sec[static_cast<std::size_t>(k)].end());
  Bytes m{'G', 'R', 'I', 'B', 0, 0, 0, 2};
  gw::put_octets(m, body.size() + 16 + 4, 8);
  m.insert(m.end(), body.begin(), body.end());
  for (char c : {'7', '7', '7', '7'}) m.push_back(static_cast<unsigned char>(c));
  return m;
}

// Sections 1 to 7 as record blocks (4-byte length, then the bytes).
Bytes record(const gw::Grib2Field& f) {
  Bytes r;
  for (int k = 1; k <= 7; ++k) {
    gw::put_octets(r, f.sec[static_cast<std::size_t>(k)].size(), 4);
    r.insert(r.end(), f.sec[static_cast<std::size_t>(k)].begin(), f.sec[static_cast<std::size_t>(k)].end());
  }
  return r;
}

double lon_diff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

}  // namespace

TEST(GempakCopyPacking, Grib2FieldsReadAlikeByEccodesAndTheUnpacker) {
  if (!zvtest::have_program("grib_get_data")) ZV_SKIP_MISSING() << "eccodes tools not installed";
  zvtest::ProgDir pd;
  std::vector<double> lat211, lon211;
  zv::qdxsample::lambert_211(lat211, lon211);
  gw::g2::GridDef lcc;
  lcc.lambert = true;
  lcc.nx = 93;
  lcc.ny = 65;
  lcc.lat1 = 12.19;
  lcc.lon1 = -133.459;
  lcc.dx_m = 81270.5;
  lcc.lov = -95.0;
  lcc.latin = 25.0;
  gw::g2::GridDef ll;
  ll.lambert = false;
  ll.nx = 25;
  ll.ny = 18;
  ll.lat1 = 20.0;
  ll.lon1 = -120.0;
  ll.lat2 = 37.0;
  ll.lon2 = -96.0;
  ll.dlat = 1.0;
  for (const gw::g2::GridDef& g : {lcc, ll}) {
    SCOPED_TRACE(g.lambert ? "Lambert" : "latitude-longitude");
    const std::size_t np = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
    const std::vector<float> v = field_with_holes(np);
    const gw::Grib2Field f = gw::g2::field(g, v, 2026, 12, 12, 0, 12);
    pd.write_bytes("copy.grib2", message(f));
    const auto ref = zvtest::grib_get_data_fields(pd.at("copy.grib2"), pd.path());
    ASSERT_EQ(ref.size(), 1u);
    ASSERT_EQ(ref[0].val.size(), np);
    const double half = zvtest::half_step(f.sec[5]);
    EXPECT_GT(half, 0.0);
    EXPECT_LT(half, 60.0 / 65535.0);
    int nval = 0, iret = 0;
    std::vector<float> grid;
    zv::gb2_ugem(record(f), 0, -9999.0f, g.nx, g.ny, f.scan, nval, grid, iret);
    ASSERT_EQ(iret, 0);
    ASSERT_EQ(grid.size(), np);
    for (std::size_t k = 0; k < np; ++k) {
      if (v[k] >= 1.0e25f) {
        EXPECT_EQ(ref[0].val[k], zvtest::kRefMissing) << k;
        EXPECT_EQ(grid[k], -9999.0f) << k;
      } else {
        EXPECT_NEAR(ref[0].val[k], v[k], half + 1e-4) << k;
        EXPECT_NEAR(grid[k], ref[0].val[k], 1e-4) << k;
      }
    }
    // Where eccodes puts the points: the first at the grid's first point,
    // the last at the far corner (for the Lambert grid the sample run's own
    // formulas; eccodes' earth is 29 m larger in radius).
    EXPECT_NEAR(ref[0].lat.front(), g.lat1, 1e-3);
    EXPECT_LT(lon_diff(ref[0].lon.front(), g.lon1), 1e-3);
    const double lat_end = g.lambert ? lat211.back() : g.lat2, lon_end = g.lambert ? lon211.back() : g.lon2;
    EXPECT_NEAR(ref[0].lat.back(), lat_end, 0.01);
    EXPECT_LT(lon_diff(ref[0].lon.back(), lon_end), 0.01);
  }
}

// GRIB-style records of 16 bits: the smallest value as reference, missing
// points all bits set and read back as -9999.0; a constant field packs with
// a unit scale.
TEST(GempakCopyPacking, GribStyleRecordsKeepValuesAndMissingPoints) {
  for (const bool constant : {false, true}) {
    SCOPED_TRACE(constant ? "constant" : "varying");
    std::vector<float> v = field_with_holes(500);
    if (constant)
      for (float& x : v)
        if (x < 1.0e25f) x = 287.5f;
    const std::vector<gw::Word> w = gw::pack_grib16(v);
    ASSERT_GT(w.size(), 6u);
    EXPECT_EQ(static_cast<std::int32_t>(w[0].bits), 1);
    EXPECT_EQ(static_cast<std::int32_t>(w[1].bits), 16);
    EXPECT_EQ(static_cast<std::int32_t>(w[2].bits), 1);
    float qmin = 0, scale = 0;
    std::memcpy(&qmin, &w[4].bits, 4);
    std::memcpy(&scale, &w[5].bits, 4);
    std::vector<std::uint32_t> packed;
    for (std::size_t k = 6; k < w.size(); ++k) packed.push_back(w[k].bits);
    std::vector<float> grid(v.size());
    int iret = 0;
    zv::DP_UGRB(packed, static_cast<int>(v.size()), 16, qmin, scale, true, grid, iret);
    ASSERT_EQ(iret, 0);
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (v[k] >= 1.0e25f) EXPECT_EQ(grid[k], -9999.0f) << k;
      else EXPECT_NEAR(grid[k], v[k], scale) << k;
    }
  }
}

// Real GRIB2 messages (read in place, decompressed into the test's folder),
// cut into fields, written as grid records and decoded through DM_RPKG2,
// against decoded values made by other programs.
#include <algorithm>
#include <map>
#include <set>

#include "tests/gempak/grib2fixture.h"
#include "support/missing.h"

using namespace zvtest;

namespace {

// A gtest ASSERT can't be used in a function that returns a value, so a failed cut is recorded and
// the list is returned anyway. Callers check its size before they index it.
std::vector<gw::Grib2Field> cut(const std::vector<unsigned char>& m) {
  std::vector<gw::Grib2Field> f;
  EXPECT_TRUE(gw::cut_grib2(m, f));
  return f;
}

// One sample, one field (1-based) against a decoded-value file.
void against_wgrib2(const char* sample, int field, const char* ref) {
  const std::string dir = grib2_dir();
  const std::string p = dir + "/" + sample;
  // With an empty folder name the path would point at the file system root, so the name is tested
  // before the file is looked for. The test is then skipped, not failed.
  if (dir.empty() || !std::filesystem::exists(p)) ZV_SKIP_MISSING() << "no GRIB2 samples";
  ProgDir pd;
  const auto fields = cut(sample_bytes(p, pd.path()));
  // Has to stop the test here, since the index field - 1 below would otherwise run past the end.
  // It relies on field being at least 1.
  ASSERT_GE(fields.size(), static_cast<std::size_t>(field));
  // The reference is a bare run of little-endian floats in grid order, with no header to check, so
  // an empty result is caught separately.
  const auto refv = floats_le(sample_bytes(dir + "/ref_wgrib2/" + ref, pd.path()));
  ASSERT_FALSE(refv.empty());
  // Only the wanted field is written and decoded, so its result is dec[0] whatever its number in
  // the sample.
  const std::vector<gw::Grib2Field> one{fields[static_cast<std::size_t>(field - 1)]};
  const auto dec = decode_through_file(one, pd);
  const std::vector<double> r(refv.begin(), refv.end());
  EXPECT_GT(compare_field(dec[0], one[0], r), 0u);
}

// Every field of a sample (or those chosen) against grib_get_data.
void against_eccodes(const char* sample, const std::vector<int>& only = {}) {
  // The numbers in only count messages from 1; an empty list takes the whole sample.
  const std::string dir = grib2_dir();
  const std::string p = dir + "/" + sample;
  if (dir.empty() || !std::filesystem::exists(p)) ZV_SKIP_MISSING() << "no GRIB2 samples";
  if (!have_program("grib_get_data")) ZV_SKIP_MISSING() << "eccodes tools not installed";
  ProgDir pd;
  // This call comes before grib_get_data because it also leaves the decompressed copy in the
  // test's folder, which plain names below.
  auto bytes = sample_bytes(p, pd.path());
  const auto fields = cut(bytes);
  ASSERT_FALSE(fields.empty());
  // The outside program needs an uncompressed file. Dropping the last suffix gives its name:
  // ds.critfireo.bin.xz becomes ds.critfireo.bin in the test's folder, while an uncompressed
  // sample is read where it lies.
  std::string plain = p;
  if (plain.size() > 3 && (plain.ends_with(".xz") || plain.ends_with(".gz")))
    plain = pd.path() + "/" + std::filesystem::path(p).stem().string();
  // The two lists run in parallel: entry k of refs holds the expected values for entry k of
  // chosen.
  std::vector<gw::Grib2Field> chosen;
  std::vector<RefField> refs;
  if (only.empty()) {
    refs = grib_get_data_fields(plain, pd.path());
    chosen = fields;
  } else {
    // Fields of separate messages, chosen by message count.
    for (int k : only) {
      // The filter picks message k, while fields[k - 1] is the k-th field. The two agree only
      // while the messages up to k hold one field each; the size check below covers message k
      // itself.
      auto r = grib_get_data_fields(plain, pd.path(), "count=" + std::to_string(k));
      ASSERT_EQ(r.size(), 1u) << k;
      refs.push_back(std::move(r[0]));
      chosen.push_back(fields[static_cast<std::size_t>(k - 1)]);
    }
  }
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(refs.size(), chosen.size());
  const auto dec = decode_through_file(chosen, pd);
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    // The number counts within the chosen fields: for {3, 4}, "field 1" is message 3.
    SCOPED_TRACE("field " + std::to_string(k + 1));
    EXPECT_GT(compare_field(dec[k], chosen[k], refs[k].val, true), 0u);
  }
}

}  // namespace

// Decoded-value files of the sample collection.
TEST(Grib2Real, CmcJpeg2000) { against_wgrib2("CMC_glb_TMP_ISBL_1_latlon.24x.24_2021051800_P000.grib2", 1, "cmc-glb-wgrib2-le.bin.xz"); }
// The reference files are numbered from 0 and the fields from 1, so field 1 goes with bin.0 and
// field 2 with bin.1.
TEST(Grib2Real, CritfireComplexWithMissingManagement1) { against_wgrib2("ds.critfireo.bin.xz", 1, "ds.critfireo.bin.0.xz"); }
TEST(Grib2Real, CritfireComplexWithMissingManagement2) { against_wgrib2("ds.critfireo.bin.xz", 2, "ds.critfireo.bin.1.xz"); }
TEST(Grib2Real, GdasSpatialDifferencingOrder2) { against_wgrib2("gdas.t12z.pgrb2.0p25.f000.12.xz", 1, "gdas-12-wgrib2-le.bin.xz"); }
TEST(Grib2Real, GdasZeroBits) { against_wgrib2("gdas.t12z.pgrb2.0p25.f000.46.xz", 1, "gdas-46-wgrib2-le.bin.xz"); }
// The reference holds the fourth field alone; JmaAllSixteenFields goes through the whole sample.
TEST(Grib2Real, JmaSimpleField4) {
  against_wgrib2("Z__C_RJTD_20170221120000_MSG_GPV_Gll0p5deg_Pys_B20170221120000_F2017022115-2017022212_grib2.bin.xz", 4,
                 "kousa-wgrib2-le.bin.xz");
}
TEST(Grib2Real, MrmsPng24Bits) { against_wgrib2("MRMS_MergedRhoHV_19.00_20260219-042039.grib2.gz", 1, "mrms-merged-rho-hv-wgrib2-le.bin.xz"); }
TEST(Grib2Real, MrmsPng8Bits) { against_wgrib2("MRMS_PrecipFlag_00.00_20260219-042400.grib2.gz", 1, "mrms-precip-flag-wgrib2-le.bin.xz"); }
TEST(Grib2Real, WindSolarOrder1WithMissing) {
  against_wgrib2("wind_solar_ind_0.125_20240521_12Z.grib2.0.xz", 1, "wind_solar_ind_0.125_20240521_12Z.wgrib2-le.bin.xz");
}

// eccodes' grib_get_data for the others.
TEST(Grib2Real, CritfireFields3And4) { against_eccodes("ds.critfireo.bin.xz", {3, 4}); }
TEST(Grib2Real, NdfdMaxtComplex) { against_eccodes("ds.maxt.bin"); }
TEST(Grib2Real, NdfdTempSpatialDifferencing) { against_eccodes("dspr.temp.bin"); }
TEST(Grib2Real, JmaAllSixteenFields) {
  against_eccodes("Z__C_RJTD_20170221120000_MSG_GPV_Gll0p5deg_Pys_B20170221120000_F2017022115-2017022212_grib2.bin.xz");
}
TEST(Grib2Real, NoRadiusZeroBits) { against_eccodes("no-radius-shapeOfEarth-7.grb2"); }
TEST(Grib2Real, RegularLatlonWithLocalSection) { against_eccodes("regular_latlon_surface.grib2"); }
TEST(Grib2Real, SafricaJpeg2000SeventyFiveMessages) { against_eccodes("safrica.grib2"); }
TEST(Grib2Real, ScanningMode) { against_eccodes("scanning_mode.grib2"); }
TEST(Grib2Real, ScanningModeWithBitmap) { against_eccodes("scanning_mode_with_bitmap.grib2"); }

// The scanning-mode samples once more, placed by their own latitudes and
// longitudes: output row j holds the j-th latitude from the south, column i
// the i-th longitude from the west.
TEST(Grib2Real, ScanningSamplesPlacedByLatitudeAndLongitude) {
  const std::string dir = grib2_dir();
  if (dir.empty() || !std::filesystem::exists(dir + "/scanning_mode.grib2")) ZV_SKIP_MISSING() << "no GRIB2 samples";
  if (!have_program("grib_get_data")) ZV_SKIP_MISSING() << "eccodes tools not installed";
  for (const char* s : {"scanning_mode.grib2", "scanning_mode_with_bitmap.grib2"}) {
    SCOPED_TRACE(s);
    ProgDir pd;
    // Both samples are uncompressed, so the same path serves here and for grib_get_data.
    const auto fields = cut(slurp_file(dir + "/" + s));
    ASSERT_EQ(fields.size(), 1u);
    const auto ref = grib_get_data_fields(dir + "/" + s, pd.path());
    ASSERT_EQ(ref.size(), 1u);
    const auto dec = decode_through_file(fields, pd);
    ASSERT_EQ(dec[0].iret, 0);
    // A set sorts its values and drops repeats, so the place of a latitude in it is the row from
    // the south, and that of a longitude the column from the west. With latitudes 10, 20 and 30, a
    // point at 20 is in row 1.
    std::set<double> lats(ref[0].lat.begin(), ref[0].lat.end()), lons(ref[0].lon.begin(), ref[0].lon.end());
    const int nx = fields[0].nx, ny = fields[0].ny;
    // Also shows that a coordinate reads exactly the same at each point of its row or column; the
    // slightest difference would add an entry and shift the rows after it.
    ASSERT_EQ(static_cast<int>(lats.size()), ny);
    ASSERT_EQ(static_cast<int>(lons.size()), nx);
    for (std::size_t k = 0; k < ref[0].val.size(); ++k) {
      // The search can't fail, as the sets were filled from these same arrays.
      const int j = static_cast<int>(std::distance(lats.begin(), lats.find(ref[0].lat[k])));
      const int i = static_cast<int>(std::distance(lons.begin(), lons.find(ref[0].lon[k])));
      // Rows follow one another from the south: with nx = 4, row 1 and column 2 give index 6.
      const float v = dec[0].grid[static_cast<std::size_t>(j * nx + i)];
      // Reference values above 9.0e20 mark missing points, which must come out as exactly -9999;
      // the others may differ by 1e-4.
      if (ref[0].val[k] > 9.0e20) EXPECT_EQ(v, -9999.0f) << i << "," << j;
      else EXPECT_NEAR(v, ref[0].val[k], 1e-4) << i << "," << j;
    }
  }
}

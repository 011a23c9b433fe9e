// Precipitation amounts packed by eccodes' tools the ways the world's
// centres pack them (simple packing with a decimal scale and a binary scale,
// with a reference value of 0 or above it; complex packing, with spatial
// differencing of first and second order; JPEG 2000, PNG and CCSDS), converted
// by NGRB2QDX32 and read back with DUMP in automatic mode: every point is
// eccodes' decode (grib_get_data) to the digits DUMP writes; a dry point and
// a trace not above 0.000999 mm read back as the dry mark -1.0E-6 (the mark
// the contours at 0 leave outside every area of rain), every amount from
// 0.001 mm up as eccodes decodes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/ecgrid.h"
#include "support/griddump.h"
#include "support/progdir.h"

namespace packed_amounts_test {

namespace fs = std::filesystem;
using zvtest::ec::EcGrid;

// 20 x 15 points every half degree, 30N to 37N, 100W to 90.5W.
constexpr int NX = 20, NY = 15;
const std::string GRID_KEYS =
    "shapeOfTheEarth=6,Ni=20,Nj=15,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
    "latitudeOfLastGridPointInDegrees=37,longitudeOfLastGridPointInDegrees=269.5,"
    "iDirectionIncrementInDegrees=0.5,jDirectionIncrementInDegrees=0.5";

// A precipitation field (mm) as a model's 24-hour total is: dry a third of
// the points, traces of 0.0001 to 0.0009 mm, amounts from 0.0014 mm to
// 80 mm; `floor` lifts every amount (the reference value then lies above 0).
std::vector<double> amounts(double floor) {
  static const double traces[] = {0.0, 0.0001, 0.0002, 0.0005, 0.0009, 0.0014, 0.002, 0.01, 0.07, 0.25};
  std::vector<double> v(static_cast<std::size_t>(NX * NY));
  for (std::size_t k = 0; k < v.size(); ++k) {
    const double i = static_cast<double>(k % NX), j = static_cast<double>(k / NX);
    const double rain = 80.0 * std::exp(-((i - 12) * (i - 12) + (j - 7) * (j - 7)) / 8.0) - 0.5;
    v[k] = floor + (k % 3 == 0 ? traces[k / 3 % std::size(traces)] : std::max(0.0, rain));
  }
  return v;
}

struct Packing {
  const char* what;
  int decimal;  // decimal scale factor D
  int bits;     // bits per value (0: as eccodes chooses for D)
  const char* repack;  // grib_filter lines after the values (the values are then set again; "": none)
  double floor;
  bool traces;  // the packing holds amounts of 0.0001 mm
};

const Packing PACKINGS[] = {
    {"simple, decimal scale 4", 4, 0, "", 0.0, true},
    {"simple, decimal scale 1", 1, 0, "", 0.0, false},
    {"simple, binary scale, 16 bits", 0, 16, "", 0.0, false},
    {"simple, decimal scale 4, reference value above 0", 4, 0, "", 0.0003, false},
    {"complex", 4, 0, "set packingType=\"grid_complex\";\n", 0.0, true},
    {"complex, spatial differencing of first order", 4, 0,
     "set packingType=\"grid_complex_spatial_differencing\";\nset orderOfSpatialDifferencing=1;\n", 0.0, true},
    {"complex, spatial differencing of second order", 4, 0,
     "set packingType=\"grid_complex_spatial_differencing\";\nset orderOfSpatialDifferencing=2;\n", 0.0, true},
    {"JPEG 2000", 4, 0, "set packingType=\"grid_jpeg\";\n", 0.0, true},
    {"PNG", 4, 0, "set packingType=\"grid_png\";\n", 0.0, true},
    {"CCSDS", 4, 0, "set packingType=\"grid_ccsds\";\n", 0.0, true},
};

// The half unit of the last digit DUMP writes of a value: five decimals
// from 0.01 up, five digits below (0.14000E-02).
double dump_half_unit(double v) {
  const double a = std::fabs(v);
  if (a >= 0.01) return 5e-6;
  return 0.5 * std::pow(10.0, std::floor(std::log10(a)) + 1 - 5);
}

TEST(PackedAmounts, DumpGivesEccodesDecodeInEveryPacking) {
  zvtest::ec::need_converter_and_eccodes();
  if (::testing::Test::IsSkipped() || HasFatalFailure()) return;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  EcGrid g;
  ASSERT_TRUE(g.make(tmp.path(), 0, GRID_KEYS, NX, NY, false)) << g.why;
  // each packing its own total, accumulated from hour 0 to hour 3 (k + 1)
  const std::string grib = tmp.path() + "/precip.grib2";
  std::string rules;
  for (std::size_t k = 0; k < std::size(PACKINGS); ++k) {
    const Packing& p = PACKINGS[k];
    std::string values = "set values = {";
    const std::vector<double> v = amounts(p.floor);
    for (std::size_t n = 0; n < v.size(); ++n) {
      char b[32];
      std::snprintf(b, sizeof b, "%s%.4f", n ? "," : "", v[n]);
      values += b;
    }
    values += "};\n";
    rules += "set productDefinitionTemplateNumber=8;\nset discipline=0;\nset parameterCategory=1;\nset parameterNumber=8;\n"
             "set typeOfFirstFixedSurface=1;\nset typeOfStatisticalProcessing=1;\nset indicatorOfUnitForTimeRange=1;\n"
             "set forecastTime=0;\nset lengthOfTimeRange=" +
             std::to_string(3 * (k + 1)) + ";\nset packingType=\"grid_simple\";\nset bitsPerValue=" + std::to_string(p.bits) +
             ";\nset decimalScaleFactor=" + std::to_string(p.decimal) + ";\n" + values;
    if (*p.repack) rules += p.repack + values;
    rules += "write \"" + grib + "\";\n";
  }
  {
    std::ofstream r(tmp.path() + "/precip.rules");
    r << rules;
  }
  ASSERT_EQ(zvtest::ec::run_tool({"grib_filter", tmp.path() + "/precip.rules", g.base}, "", tmp.path() + "/filter.out"), 0)
      << zvtest::ec::slurp(tmp.path() + "/filter.out");
  // the messages carry the scales they are meant to
  {
    const std::string out = tmp.path() + "/scales.txt";
    ASSERT_EQ(zvtest::ec::ask_tool({"grib_get", "-p", "decimalScaleFactor,binaryScaleFactor,referenceValue", grib}, "", out),
              0);
    std::istringstream in(zvtest::ec::slurp(out));
    for (const Packing& p : PACKINGS) {
      int d = -1, e = 0;
      double r = 0;
      ASSERT_TRUE(in >> d >> e >> r) << p.what;
      EXPECT_EQ(d, p.decimal) << p.what;
      if (p.bits > 0) {
        EXPECT_NE(e, 0) << p.what;
      }
      EXPECT_EQ(r > 0, p.floor > 0) << p.what;
    }
  }
  const std::string log = zvtest::ec::convert_in(pd, grib, tmp.path());
  std::string data;
  for (const auto& e : fs::directory_iterator(pd.at("MODEL")))
    if (e.is_regular_file() && e.path().filename().string().starts_with("26121512.")) data = e.path().filename().string();
  ASSERT_FALSE(data.empty()) << log;
  std::string lines = "EMAC\n";
  for (std::size_t k = 0; k < std::size(PACKINGS); ++k)
    lines += "FULG\nDUMP TPCP SFC/SFHR " + std::to_string(3 * (k + 1)) + "\n";
  pd.write_text("MACROS/AMT.CMD", lines);
  std::string why;
  const std::string err = tmp.path() + "/run.err";
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {data, "AMT."}, 300, why, err), 0)
      << why << zvtest::ec::slurp(err);
  const auto dumped = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(dumped.size(), std::size(PACKINGS));
  for (std::size_t k = 0; k < std::size(PACKINGS); ++k) {
    const Packing& p = PACKINGS[k];
    SCOPED_TRACE(p.what);
    std::vector<double> ec;
    ASSERT_TRUE(g.decode(grib, static_cast<int>(k + 1), ec));
    const zvtest::DumpedGrid& d = dumped[k];
    ASSERT_EQ(d.nx, NX);
    ASSERT_EQ(d.ny, NY);
    // (the message's rows run south to north, as the dump's)
    int dry = 0, traces = 0;
    double worst = 0;
    for (std::size_t n = 0; n < ec.size(); ++n) {
      const double want = ec[n], got = d.v[n];
      // the reader's test is on the float the value is held in
      if (static_cast<float>(want) <= 0.000999f) {
        if (want == 0) ++dry;
        else ++traces;
        EXPECT_NEAR(got, -1.0e-6, 1e-12) << "point " << n << ": eccodes gives " << want << ", the dry mark expected";
        continue;
      }
      // DUMP's digits, and the float the value is held in
      const double tol = dump_half_unit(want) + 1.2e-7 * std::fabs(want);
      worst = std::max(worst, std::fabs(got - want) / tol);
      EXPECT_NEAR(got, want, tol) << "point " << n;
    }
    std::printf("%s: %d dry points, %d traces not above 0.000999 mm (both the dry mark), the rest within %.2f of DUMP's last half digit of eccodes\n", p.what,
                dry, traces, worst);
    if (p.traces) {
      EXPECT_GT(dry, 50);
      EXPECT_GT(traces, 30);
    }
  }
}

}  // namespace packed_amounts_test

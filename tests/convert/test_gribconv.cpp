// The GRIB converters NGRB2QDX32 and NMOSGRB2QDX32 on the real GRIB2 files
// of the shared data: every file holding a field the program knows is
// converted, opened by the program in automatic mode, and DUMP of the
// converted field equals an independent decode of the same message (the
// wgrib2 reference floats, or the eccodes tool grib_get_data) within the
// packing's precision; fields the program does not know are named in the
// converter's log; damaged and truncated messages are reported and skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/gribconv.h"
#include "support/answers.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

// The exit status of program run without a shell in folder.
int run_in(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
           const std::string& out_file, const std::string& err_file = {}) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return zvtest::run_tool(argv, {folder, out_file, err_file});
}

std::string converter(const std::string& name) { return zvtest::built_tool(name); }

using zvtest::on_path;

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output of a command without a shell (an eccodes tool or xz).
bool capture(const std::vector<std::string>& argv, const std::string& out_file) {
  return zvtest::run_tool(argv, {"", out_file, "", 120}) == 0;
}

// The same for an eccodes tool whose answer the build's store keeps
// (support/answers.h); outputs: the places in argv of the files it writes.
bool asked(const std::vector<std::string>& argv, const std::string& out_file, const std::vector<std::size_t>& outputs = {}) {
  return zvtest::answered_tool(argv, {"", out_file, "", 120}, outputs) == 0;
}

// The GRIB file of the shared data as a plain file in dir (the .xz and .gz
// files decompressed there); empty when it cannot be had.
std::string plain_file(const std::string& name, const std::string& dir) {
  const std::string src = zvtest::extdata_dir() + "/grib2/" + name;
  const std::string dst = dir + "/" + fs::path(name).stem().string();
  if (name.ends_with(".xz")) return capture({"xz", "-dc", src}, dst) ? dst : std::string();
  std::error_code ec;
  fs::copy_file(src, dir + "/" + name, fs::copy_options::overwrite_existing, ec);
  return ec ? std::string() : dir + "/" + name;
}

// Values of a message in the QDX order (south-west first, rows west to east,
// rows south to north), taken from a decode in the message's scanning order.
std::vector<double> to_qdx_order(const std::vector<double>& scan_order, int nx, int ny, bool i_neg, bool j_pos,
                                 bool j_consecutive) {
  std::vector<double> out(scan_order.size());
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int si = i_neg ? nx - 1 - i : i;
      const int sj = j_pos ? j : ny - 1 - j;
      const std::size_t k = j_consecutive ? static_cast<std::size_t>(si) * ny + sj : static_cast<std::size_t>(sj) * nx + si;
      out[static_cast<std::size_t>(j) * nx + i] = scan_order[k];
    }
  return out;
}

// The eccodes decode of message n of a file (missing values as 9.999e20).
bool eccodes_values(const std::string& file, int n, const std::string& tmp, std::vector<double>& v,
                    std::vector<double>& lats, std::vector<double>& lons, int& nx, int& ny, bool& i_neg, bool& j_pos,
                    bool& j_cons) {
  const std::string keys = tmp + "/keys.txt", data = tmp + "/data.txt";
  if (!asked({"grib_get", "-w", "count=" + std::to_string(n), "-p",
                "Ni,Nj,iScansNegatively,jScansPositively,jPointsAreConsecutive", file},
               keys))
    return false;
  std::istringstream k(slurp(keys));
  int a = 0, b = 0, c = 0;
  if (!(k >> nx >> ny >> a >> b >> c)) return false;
  i_neg = a == 1;
  j_pos = b == 1;
  j_cons = c == 1;
  if (!asked({"grib_get_data", "-m", "9.999e20", "-F", "%.9g", "-w", "count=" + std::to_string(n), file}, data))
    return false;
  // lines of latitude, longitude and value after a heading line
  const std::string text = slurp(data);
  const char* p = text.c_str();
  p = std::strchr(p, '\n');
  v.clear();
  lats.clear();
  lons.clear();
  if (p == nullptr) return false;
  for (;;) {
    char* e = nullptr;
    const double la = std::strtod(p, &e);
    if (e == p) break;
    p = e;
    const double lo = std::strtod(p, &e);
    if (e == p) break;
    p = e;
    const double x = std::strtod(p, &e);
    if (e == p) break;
    p = e;
    v.push_back(x);
    lats.push_back(la);
    lons.push_back(lo > 180.0 ? lo - 360.0 : lo);
  }
  return static_cast<int>(v.size()) == nx * ny;
}

// The wgrib2 reference floats (little-endian, scanning order).
bool wgrib2_values(const std::string& ref_xz, const std::string& tmp, std::size_t n, std::vector<double>& v) {
  const std::string out = tmp + "/ref.bin";
  if (!capture({"xz", "-dc", zvtest::extdata_dir() + "/grib2/ref_wgrib2/" + ref_xz}, out)) return false;
  const std::string b = slurp(out);
  if (b.size() != n * 4) return false;
  v.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    float f = 0;
    std::memcpy(&f, b.data() + 4 * k, 4);
    v[k] = f;
  }
  return true;
}

struct Case {
  const char* file;     // in ../shared/extdata/grib2
  const char* program;  // the converter
  const char* folder;   // its download folder in the program folder
  const char* data;     // the processed data file written
  const char* field;    // what DUMP is given (after FULG)
  int message;          // the message of the file that field comes from
  double offset;        // DUMP's unit: value = reference + offset (TEMP in
                        // Celsius: 0 C is 273.15 K)
  double tolerance;     // the packing's precision
  const char* ref;      // wgrib2 reference floats, or "" for eccodes
  const char* what;     // grid and packing
  // what eccodes sets in every message first (grib_set -r -s ..., a packing
  // or the product), nullptr for the file as it is
  const char* packing = nullptr;
};

// Every message of a file repacked by eccodes, one message at a time (a
// whole file repacked at once comes out unreadable for some packings);
// empty when the tools fail.
std::string repacked(const std::string& plain, const std::string& packing, const std::string& dir) {
  const std::string out = dir + "/" + fs::path(plain).filename().string() + ".set";
  std::ofstream all(out, std::ios::binary);
  int n = 0;
  for (int k = 1;; ++k) {
    const std::string one = dir + "/one.grib2", packed = dir + "/packed.grib2";
    std::error_code ec;
    fs::remove(one, ec);
    if (!asked({"grib_copy", "-w", "count=" + std::to_string(k), plain, one}, dir + "/copy.out", {4}) || !fs::exists(one) ||
        fs::file_size(one) == 0)
      break;
    if (!asked({"grib_set", "-r", "-s", packing, one, packed}, dir + "/set.out", {5})) return {};
    all << slurp(packed);
    ++n;
  }
  all.close();
  return n > 0 && all ? out : std::string();
}

const Case CASES[] = {
    {"regular_latlon_surface.grib2", "NGRB2QDX32", "GRIB", "08020612.L16", "DUMP TEMP 2M", 1, -273.15, 2e-3, "",
     "lat-lon north first, simple"},
    {"scanning_mode.grib2", "NGRB2QDX32", "GRIB", "22100100.L2", "DUMP TEMP MSL", 1, -273.15, 2e-3, "",
     "lat-lon, columns consecutive, simple"},
    {"scanning_mode_with_bitmap.grib2", "NGRB2QDX32", "GRIB", "22100100.L2", "DUMP TEMP MSL", 1, -273.15, 2e-3, "",
     "lat-lon, bit map, simple"},
    {"wind_solar_ind_0.125_20240521_12Z.grib2.0.xz", "NGRB2QDX32", "GRIB", "24052112.L249",
     "DUMP HGHT 925 FHR2/SFHS 0 1", 1, 0.0, 2e-2, "wind_solar_ind_0.125_20240521_12Z.wgrib2-le.bin.xz",
     "lat-lon, complex with spatial differencing"},
    {"ds.maxt.bin", "NMOSGRB2QDX32", "GRIB/MOS", "11092922.C1073", "DUMP TMAX SFC FHR1/SFHS 14 38", 1, 0.0, 2e-3, "",
     "Lambert conformal, complex (NDFD)"},
    {"dspr.temp.bin", "NMOSGRB2QDX32", "GRIB/MOS", "11092922.M339", "DUMP TMAX SFC FHR2/SFHS 14 38", 2, 0.0, 2e-3, "",
     "Mercator, complex with spatial differencing (NDFD)"},
    {"CMC_glb_TMP_ISBL_1_latlon.24x.24_2021051800_P000.grib2", "NGRB2QDX32", "GRIB", "21051800.L1500",
     "DUMP TEMP 1", 1, -273.15, 2e-3, "cmc-glb-wgrib2-le.bin.xz", "global lat-lon, JPEG 2000"},
    // the packings eccodes writes: CCSDS, IEEE and complex packing with
    // spatial differencing of order 0 (as eccodes repacks), on each kind of
    // grid the files give
    {"regular_latlon_surface.grib2", "NGRB2QDX32", "GRIB", "08020612.L16", "DUMP TEMP 2M", 1, -273.15, 2e-3, "",
     "lat-lon, CCSDS",
     "packingType=grid_ccsds"},
    {"regular_latlon_surface.grib2", "NGRB2QDX32", "GRIB", "08020612.L16", "DUMP TEMP 2M", 1, -273.15, 2e-3, "",
     "lat-lon, IEEE",
     "packingType=grid_ieee"},
    {"regular_latlon_surface.grib2", "NGRB2QDX32", "GRIB", "08020612.L16", "DUMP TEMP 2M", 1, -273.15, 2e-3, "",
     "lat-lon, complex with spatial differencing of order 0",
     "packingType=grid_complex_spatial_differencing"},
    {"regular_latlon_surface.grib2", "NGRB2QDX32", "GRIB", "08020612.L16", "DUMP TEMP 2M", 1, -273.15, 2e-3, "",
     "lat-lon, IEEE 64-bit",
     "packingType=grid_ieee,precision=2"},
    {"scanning_mode_with_bitmap.grib2", "NGRB2QDX32", "GRIB", "22100100.L2", "DUMP TEMP MSL", 1, -273.15, 2e-3, "",
     "lat-lon, bit map, CCSDS",
     "packingType=grid_ccsds"},
    {"scanning_mode_with_bitmap.grib2", "NGRB2QDX32", "GRIB", "22100100.L2", "DUMP TEMP MSL", 1, -273.15, 2e-3, "",
     "lat-lon, bit map, IEEE",
     "packingType=grid_ieee"},
    {"ds.maxt.bin", "NMOSGRB2QDX32", "GRIB/MOS", "11092922.C1073", "DUMP TMAX SFC FHR1/SFHS 14 38", 1, 0.0, 2e-3, "",
     "Lambert conformal, CCSDS",
     "packingType=grid_ccsds"},
    {"ds.maxt.bin", "NMOSGRB2QDX32", "GRIB/MOS", "11092922.C1073", "DUMP TMAX SFC FHR1/SFHS 14 38", 1, 0.0, 2e-3, "",
     "Lambert conformal, IEEE",
     "packingType=grid_ieee"},
    {"dspr.temp.bin", "NMOSGRB2QDX32", "GRIB/MOS", "11092922.M339", "DUMP TMAX SFC FHR2/SFHS 14 38", 2, 0.0, 2e-3, "",
     "Mercator, CCSDS",
     "packingType=grid_ccsds"},
    {"dspr.temp.bin", "NMOSGRB2QDX32", "GRIB/MOS", "11092922.M339", "DUMP TMAX SFC FHR2/SFHS 14 38", 2, 0.0, 2e-3, "",
     "Mercator, IEEE",
     "packingType=grid_ieee"},
    // absolute vorticity, fetched by its name; precipitation accumulated
    // over the run's first 384 hours, TPCP at hour 384
    {"regular_latlon_surface.grib2", "NGRB2QDX32", "GRIB", "08020612.L16", "DUMP AVOR 500", 1, 0.0, 2e-3, "",
     "lat-lon, absolute vorticity",
     "parameterCategory=2,parameterNumber=10,typeOfFirstFixedSurface=100,scaleFactorOfFirstFixedSurface=0,"
     "scaledValueOfFirstFixedSurface=50000"},
    {"regular_latlon_surface.grib2", "NGRB2QDX32", "GRIB", "08020612.L16", "DUMP TPCP SFC FHR2/SFHS 0 384", 1, 0.0, 2e-3, "",
     "lat-lon, precipitation of hours 0 to 384",
     "productDefinitionTemplateNumber=8,parameterCategory=1,parameterNumber=8,typeOfFirstFixedSurface=1,"
     "typeOfStatisticalProcessing=1,indicatorOfUnitForTimeRange=1,lengthOfTimeRange=384,forecastTime=0"},
};

class GribConvert : public ::testing::TestWithParam<Case> {};

// A converted field, as DUMP writes it, equals the reference decode.  DUMP
// thins a grid too large for the full display to every second point; the
// dumped points are then compared with those of the reference.
TEST_P(GribConvert, DumpOfTheConvertedFieldEqualsTheReferenceDecode) {
  const Case& c = GetParam();
  const std::string conv = converter(c.program);
  if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2/" + c.file))
    ZV_SKIP_MISSING() << "the shared GRIB2 files";
  if (!on_path("xz") || !on_path("grib_get_data")) ZV_SKIP_MISSING() << "xz and the eccodes tools";
  ASSERT_FALSE(conv.empty()) << c.program << " is not built";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at(c.folder));
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  std::string plain = plain_file(c.file, tmp.path());
  ASSERT_FALSE(plain.empty());
  if (c.packing != nullptr) {
    if (!on_path("grib_set") || !on_path("grib_copy")) ZV_SKIP_MISSING() << "the eccodes tools";
    plain = repacked(plain, c.packing, tmp.path());
    ASSERT_FALSE(plain.empty()) << "eccodes could not set " << c.packing << " in " << c.file;
  }
  fs::copy_file(plain, pd.at(std::string(c.folder) + "/" + fs::path(plain).filename().string()));
  ASSERT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 0) << slurp(tmp.path() + "/conv.out");
  // every line on standard output is the converter's, with its name
  {
    std::istringstream out(slurp(tmp.path() + "/conv.out"));
    for (std::string l; std::getline(out, l);) EXPECT_EQ(l.rfind(std::string(c.program) + ": ", 0), 0u) << l;
  }
  ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + c.data))) << slurp(tmp.path() + "/conv.out");
  // nothing left under a temporary name
  for (const auto& e : fs::recursive_directory_iterator(pd.at("MODEL")))
    EXPECT_NE(e.path().extension(), ".part") << e.path();

  // the field, then the latitudes and longitudes the converter computed
  pd.write_text("MACROS/CHK.CMD", std::string("FULG\n") + c.field + "\nDUMP ALAT SFC\nDUMP ALON SFC\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {c.data, "CHK."}, 300, why), 0) << why;
  const auto dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(dumps.size(), 3u) << pd.read_text("ZORVANTIX.LOG");
  const auto& d = dumps[0];

  std::vector<double> ref;
  int nx = 0, ny = 0;
  bool i_neg = false, j_pos = false, j_cons = false;
  std::vector<double> ecc, lats, lons;
  ASSERT_TRUE(eccodes_values(plain, c.message, tmp.path(), ecc, lats, lons, nx, ny, i_neg, j_pos, j_cons));
  if (std::strlen(c.ref) > 0) {
    ASSERT_TRUE(wgrib2_values(c.ref, tmp.path(), ecc.size(), ecc));
  }
  ref = to_qdx_order(ecc, nx, ny, i_neg, j_pos, j_cons);
  ASSERT_EQ(d.v.size(), static_cast<std::size_t>(d.nx) * d.ny);
  const std::vector<double> rlat = to_qdx_order(lats, nx, ny, i_neg, j_pos, j_cons);
  const std::vector<double> rlon = to_qdx_order(lons, nx, ny, i_neg, j_pos, j_cons);
  // A grid whose columns go round the earth (as eccodes places them: nx
  // equal steps make a turn) may be dumped across its seam: the window
  // runs on past the last column into the first ones, column c standing for
  // column c modulo nx.  The geometry check below holds each such point to
  // eccodes' latitude and longitude of the column it is taken from.
  const bool round = nx >= 2 && std::fabs(std::fabs(std::remainder(rlon[1] - rlon[0], 360.0)) * nx - 360.0) < 1e-3;
  const int wrap = round ? nx : 1 << 30;
  auto at = [&](int j, int i) { return static_cast<std::size_t>(j) * nx + static_cast<std::size_t>(i % wrap); };
  // The dumped window: the whole grid, or for a grid larger than the
  // display's point budget every step-th point of the part the map shows;
  // the step is the one at which the dumped row spans the grid's columns,
  // and the first point the one at which the dump agrees with the reference
  // (all of it is compared below).
  auto agrees = [&](double v, double r) {
    if (r > 1e20) return v >= 1e30;
    const double want = r + c.offset;
    return std::fabs(v - want) <= c.tolerance + 2e-6 * std::fabs(want);
  };
  int step = 0, i0 = 0, j0 = 0;
  for (int s = 1; s <= 8 && step == 0; ++s)
    for (int j = 0; (d.nx == (nx + s - 1) / s || d.nx == nx / s || (round && d.nx == nx / s + 1)) &&
                    j + (d.ny - 1) * s < ny && step == 0;
         ++j)
      for (int i = 0; (round ? i < nx && (d.nx - 1) * s <= nx : i + (d.nx - 1) * s < nx) && step == 0; ++i) {
        bool all = true;
        for (int jj = 0; jj < d.ny && all; jj += std::max(1, d.ny / 16))
          for (int ii = 0; ii < d.nx && all; ++ii)
            all = agrees(d.v[static_cast<std::size_t>(jj) * d.nx + ii], ref[at(j + jj * s, i + ii * s)]);
        if (all) {
          step = s;
          i0 = i;
          j0 = j;
        }
      }
  ASSERT_GT(step, 0) << c.file << ": the dump of " << d.nx << " x " << d.ny
                     << " points agrees with no window of the reference";
  if (d.nx * d.ny < 5000) {
    EXPECT_EQ(step, 1) << "a small grid is dumped whole";
  }
  double maxdiff = 0;
  int missing = 0;
  for (int j = 0; j < d.ny; ++j)
    for (int i = 0; i < d.nx; ++i) {
      const double r = ref[at(j0 + j * step, i0 + i * step)];
      const double v = d.v[static_cast<std::size_t>(j) * d.nx + i];
      if (r > 1e20) {
        EXPECT_GE(v, 1e30) << c.file << " point " << i << "," << j << " is missing in the reference";
        ++missing;
        continue;
      }
      const double want = r + c.offset;
      const double diff = std::fabs(v - want);
      maxdiff = std::max(maxdiff, diff);
      ASSERT_LE(diff, c.tolerance + 2e-6 * std::fabs(want)) << c.file << " point " << i << "," << j;
    }
  // The geometry grids: the points' latitudes and longitudes as eccodes
  // computes them for the grid (within a hundredth of a degree).
  double maxgeo = 0;
  for (int g = 1; g <= 2; ++g) {
    const auto& dg = dumps[static_cast<std::size_t>(g)];
    ASSERT_EQ(dg.nx, d.nx);
    ASSERT_EQ(dg.ny, d.ny);
    for (int j = 0; j < d.ny; ++j)
      for (int i = 0; i < d.nx; ++i) {
        const std::size_t k = at(j0 + j * step, i0 + i * step);
        const double want = g == 1 ? rlat[k] : -rlon[k];  // the program's longitudes are west-positive
        double diff = std::fabs(dg.v[static_cast<std::size_t>(j) * d.nx + i] - want);
        if (g == 2) diff = std::fabs(std::remainder(diff, 360.0));
        maxgeo = std::max(maxgeo, diff);
        ASSERT_LE(diff, 0.01) << c.file << (g == 1 ? " ALAT" : " ALON") << " point " << i << "," << j;
      }
  }
  std::printf("%s | %s | %s | %dx%d of %dx%d dumped (step %d%s), %d missing, max difference %.3g, of the geometry %.3g degrees\n",
              c.file, c.what, c.field, d.nx, d.ny, nx, ny, step, i0 + (d.nx - 1) * step >= nx ? ", across the seam" : "",
              missing, maxdiff, maxgeo);
}

INSTANTIATE_TEST_SUITE_P(RealFiles, GribConvert, ::testing::ValuesIn(CASES));

// Section 3 of a latitude-longitude grid (template 3.0) or a Mercator grid
// (template 3.10), octets numbered from 1 as the GRIB2 tables number them.
struct Section3 {
  std::vector<unsigned char> b;
  explicit Section3(int tpl) : b(72, 0) {
    put32(1, 72);
    b[4] = 3;
    b[13] = static_cast<unsigned char>(tpl);  // octets 13-14: the template number
    b[14] = 6;  // the sphere of radius 6371229 m
  }
  void put32(std::size_t o, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[o - 1 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(v >> (24 - 8 * k));
  }
  // sign and magnitude in millionths of a degree
  void angle(std::size_t o, double deg) {
    const std::uint32_t m = static_cast<std::uint32_t>(std::lround(std::fabs(deg) * 1e6));
    put32(o, deg < 0 ? (m | 0x80000000u) : m);
  }
};

// The corners read where each template keeps them; a longitude increment
// given as missing is the eastward extent of a row over its intervals,
// whichever way the row runs and across the Greenwich and date lines.
TEST(GribConvertGrid, CornersAndTheIncrementFromThem) {
  struct Case {
    double lo1, lo2;
    int scan, nx;
    double di;
  } cases[] = {
      {350.0, 10.0, 0x40, 21, 1.0},    // across Greenwich, eastward
      {10.0, 350.0, 0xC0, 21, 1.0},    // the same row running west
      {-170.0, 170.0, 0xC0, 21, 1.0},  // across the date line, westward
      {0.0, 359.0, 0x40, 360, 1.0},    // a global row
  };
  for (const Case& c : cases) {
    Section3 s(0);
    s.put32(31, static_cast<std::uint32_t>(c.nx));
    s.put32(35, 11);
    s.angle(47, 30.0);
    s.angle(51, c.lo1);
    s.b[54] = 0x08;
    s.angle(56, 40.0);
    s.angle(60, c.lo2);
    s.put32(64, 0xffffffffu);
    s.put32(68, 1000000);
    s.b[71] = static_cast<unsigned char>(c.scan);
    zv::gribconv::GridDef g;
    ASSERT_EQ(zv::gribconv::read_grid(s.b, g), "") << c.lo1 << " " << c.lo2;
    EXPECT_DOUBLE_EQ(g.la1, 30.0);
    EXPECT_DOUBLE_EQ(g.lo1, c.lo1);
    EXPECT_DOUBLE_EQ(g.la2, 40.0);
    EXPECT_DOUBLE_EQ(g.lo2, c.lo2);
    EXPECT_EQ(g.res, 0x08);
    EXPECT_NEAR(g.di, c.di, 1e-9) << c.lo1 << " " << c.lo2;
    EXPECT_DOUBLE_EQ(g.dj, 1.0);
  }
  Section3 m(10);
  m.put32(31, 50);
  m.put32(35, 40);
  m.angle(39, 20.0);
  m.angle(43, -100.0);
  m.b[46] = 0x08;
  m.angle(48, 22.5);
  m.angle(52, 50.0);
  m.angle(56, -60.0);
  m.b[59] = 0x40;
  m.put32(65, 12000000);
  m.put32(69, 12000000);
  zv::gribconv::GridDef g;
  ASSERT_EQ(zv::gribconv::read_grid(m.b, g), "");
  EXPECT_DOUBLE_EQ(g.la1, 20.0);
  EXPECT_DOUBLE_EQ(g.lo1, -100.0);
  EXPECT_DOUBLE_EQ(g.lad, 22.5);
  EXPECT_DOUBLE_EQ(g.la2, 50.0);
  EXPECT_DOUBLE_EQ(g.lo2, -60.0);
  EXPECT_EQ(g.res, 0x08);
  EXPECT_EQ(g.scan, 0x40);
  EXPECT_DOUBLE_EQ(g.dx, 12000.0);
}

// A program folder with its default tree for NGRB2QDX32 and a work folder
// beside it, the shared GRIB2 files needed (a skip by the missing-thing rule
// without them).
class GribConvertSkips : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
    ASSERT_FALSE(conv.empty());
    pd.copy_default_tree();
    fs::create_directories(tmp.path());
  }

  // The shared file of one whole message (2 m temperature) put in the GRIB
  // folder as A-GOOD.GRB; its bytes.
  std::string put_good_file() {
    const std::string good = slurp(zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2");
    pd.write_bytes("GRIB/A-GOOD.GRB", std::vector<unsigned char>(good.begin(), good.end()));
    return good;
  }

  const std::string conv = converter("NGRB2QDX32");
  zvtest::ProgDir pd;
  const zvtest::Beside tmp{pd, "-tmp"};
};

// Files whose fields the program does not know: each message named in the
// log with its parameter or level, nothing written, a non-zero status.
TEST_F(GribConvertSkips, UnknownFieldsAreNamedInTheLog) {
  if (!on_path("xz")) ZV_SKIP_MISSING() << "xz";
  if (!on_path("grib_set")) ZV_SKIP_MISSING() << "the eccodes tools";
  for (const char* f : {"gdas.t12z.pgrb2.0p25.f000.12.xz", "gdas.t12z.pgrb2.0p25.f000.46.xz", "ds.critfireo.bin.xz",
                        "no-radius-shapeOfEarth-7.grb2", "safrica.grib2",
                        "Z__C_RJTD_20170221120000_MSG_GPV_Gll0p5deg_Pys_B20170221120000_F2017022115-2017022212_grib2.bin.xz"}) {
    const std::string p = plain_file(f, tmp.path());
    ASSERT_FALSE(p.empty()) << f;
    fs::copy_file(p, pd.at("GRIB/" + fs::path(p).filename().string()));
  }
  // the file on an ellipsoid again on a sphere: its forecast time is what
  // is refused then
  ASSERT_TRUE(capture({"grib_set", "-s", "shapeOfTheEarth=6", pd.at("GRIB/no-radius-shapeOfEarth-7.grb2"),
                       pd.at("GRIB/sphere-shapeOfEarth-6.grb2")},
                      tmp.path() + "/set.out"));
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 1);
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  for (const char* want :
       {"gdas.t12z.pgrb2.0p25.f000.12 message 1: SKIPPED, discipline 0 category 2 number 224, template 4.0: parameter not known",
        "gdas.t12z.pgrb2.0p25.f000.46 message 1: SKIPPED, discipline 0 category 1 number 1, template 4.0: isobaric level 7",
        "ds.critfireo.bin message 4: SKIPPED, discipline 0 category 192 number 192, template 4.9",
        "no-radius-shapeOfEarth-7.grb2 message 1: SKIPPED, earth shape 7 (an ellipsoid of the axes given) not placed",
        "sphere-shapeOfEarth-6.grb2 message 1: SKIPPED, discipline 0 category 1 number 8, template 4.8: forecast time "
        "not in whole hours",
        "grib2.bin message 1 field 16: SKIPPED, discipline 0 category 13 number 193",
        "safrica.grib2 message 1: SKIPPED, southern polar stereographic grid not converted", "NOTHING WRITTEN"})
    EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
  EXPECT_FALSE(fs::exists(pd.at("MODEL/MODEL")));
}

// A truncated message and one without its end mark are reported and
// skipped, in the log and on standard error (where the run's last lines
// say they are named); the whole messages of the folder are still
// converted, and the run ends non-zero.
TEST_F(GribConvertSkips, DamagedAndTruncatedMessagesAreReportedAndSkipped) {
  const std::string good = put_good_file();
  ASSERT_GT(good.size(), 100u);
  std::string damaged = good;
  damaged[damaged.size() - 1] = 'X';  // no end mark
  pd.write_bytes("GRIB/B-DAMAGED.GRB", std::vector<unsigned char>(damaged.begin(), damaged.end()));
  pd.write_bytes("GRIB/C-TRUNCATED.GRB", std::vector<unsigned char>(good.begin(), good.begin() + 600));
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out", tmp.path() + "/conv.err"), 1);
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  const std::string err = slurp(tmp.path() + "/conv.err");
  for (const char* said : {"B-DAMAGED.GRB message 1: DAMAGED, no end mark 7777",
                           "C-TRUNCATED.GRB message 1: TRUNCATED, the message claims"})
    EXPECT_NE(err.find(said), std::string::npos) << said << "\n" << err;
  EXPECT_NE(log.find("A-GOOD.GRB message 1: TEMP   2M hour 0 written to 08020612.L16"), std::string::npos) << log;
  EXPECT_NE(log.find("B-DAMAGED.GRB message 1: DAMAGED, no end mark 7777"), std::string::npos) << log;
  EXPECT_NE(log.find("C-TRUNCATED.GRB message 1: TRUNCATED, the message claims"), std::string::npos) << log;
  EXPECT_NE(log.find("END WITH ERRORS"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(pd.at("MODEL/08020612.L16")));
}

// An empty download (a file without a GRIB message) ends the run 1 with its
// name on standard error; a FIFO, a link to a device and a link leading
// nowhere in the GRIB folder are named and not read (no hang), and the
// whole files are converted.
TEST_F(GribConvertSkips, EmptyFilesAndFilesNotRegularAreNamed) {
  ASSERT_GT(put_good_file().size(), 100u);
  pd.write_bytes("GRIB/B-EMPTY.GRB", std::vector<unsigned char>());
  ASSERT_EQ(::mkfifo(pd.at("GRIB/C-FIFO.GRB").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", pd.at("GRIB/D-ZERO.GRB"));
  fs::create_symlink(pd.at("GRIB/NOWHERE"), pd.at("GRIB/E-DANGLING.GRB"));
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out", tmp.path() + "/conv.err"), 1);
  const std::string err = slurp(tmp.path() + "/conv.err");
  EXPECT_NE(err.find("B-EMPTY.GRB: SKIPPED, no GRIB message in the file"), std::string::npos) << err;
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  for (const char* name : {"C-FIFO.GRB", "D-ZERO.GRB", "E-DANGLING.GRB"})
    EXPECT_NE(log.find(std::string(name) + ": SKIPPED, not a regular file"), std::string::npos) << name << "\n" << log;
  EXPECT_NE(log.find("A-GOOD.GRB message 1: TEMP   2M hour 0 written to 08020612.L16"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(pd.at("MODEL/08020612.L16")));
}

// Grids of too few or too many points are named with the sizes the file
// gives, as unsigned counts (a count of 2^32 - 1 is not -1), and skipped.
TEST_F(GribConvertSkips, GridSizesNotConvertibleAreNamedAsWritten) {
  const std::string good = slurp(zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2");
  ASSERT_GT(good.size(), 100u);
  // section 3: its length and number follow the 16 octets of section 0 and
  // section 1; Ni and Nj are its octets 31 to 38
  std::size_t s3 = 16;
  while (s3 + 5 < good.size() && static_cast<unsigned char>(good[s3 + 4]) != 3)
    s3 += (static_cast<std::size_t>(static_cast<unsigned char>(good[s3])) << 24) |
          (static_cast<std::size_t>(static_cast<unsigned char>(good[s3 + 1])) << 16) |
          (static_cast<std::size_t>(static_cast<unsigned char>(good[s3 + 2])) << 8) |
          static_cast<unsigned char>(good[s3 + 3]);
  ASSERT_LT(s3 + 38, good.size());
  const struct {
    std::uint32_t ni, nj;
    const char* said;
  } cases[] = {
      {1, 1, "grid of 1 x 1 points not convertible: a grid needs at least 2 x 2 points"},
      {1, 31, "grid of 1 x 31 points not convertible: a grid needs at least 2 x 2 points"},
      {0, 5, "grid of 0 x 5 points not convertible: a grid needs at least 2 x 2 points"},
      {100000, 100000, "grid of 100000 x 100000 points not convertible: a grid has at most 32767 points on a side"},
      {4294967295u, 4294967295u, "grid of 4294967295 x 4294967295 points not convertible: a grid has at most 32767 points on a side"},
      {2147483648u, 2, "grid of 2147483648 x 2 points not convertible: a grid has at most 32767 points on a side"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::vector<unsigned char> b(good.begin(), good.end());
    for (int k = 0; k < 4; ++k) {
      b[s3 + 30 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(c.ni >> (24 - 8 * k));
      b[s3 + 34 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(c.nj >> (24 - 8 * k));
    }
    pd.write_bytes("GRIB/SIZE" + std::to_string(++n) + ".GRB", b);
  }
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out", tmp.path() + "/conv.err"), 1);
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  n = 0;
  for (const auto& c : cases) {
    const std::string want = "SIZE" + std::to_string(++n) + ".GRB message 1: SKIPPED, " + c.said;
    EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
  }
}

}  // namespace

namespace {

// The float records of a grid-record file.
std::vector<float> grid_record(const std::string& path, std::size_t n, int record) {
  const std::string b = slurp(path);
  std::vector<float> v;
  if (b.size() < n * 4 * static_cast<std::size_t>(record)) return v;
  v.resize(n);
  std::memcpy(v.data(), b.data() + n * 4 * static_cast<std::size_t>(record - 1), n * 4);
  return v;
}

struct WafsCase {
  const char* code;
  double west, span, south, north;  // the octants' frame
};

// WAFS areas assembled by GRIB2QDX32 from a global file (the CMC 0.24-degree
// grid, its columns from 180E) equal the global field cut to the octants:
// the grid-record file holds the eccodes decode at the area's points (the
// columns across the 0/360 seam for the globe starting at 150E), and the
// program opens the area and DUMP gives those values.
TEST(GribConvertWafs, AreasAssembledFromAGlobalFileEqualTheFileCutToTheOctants) {
  const std::string conv = converter("GRIB2QDX32");
  const std::string file = "CMC_glb_TMP_ISBL_1_latlon.24x.24_2021051800_P000.grib2";
  if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2/" + file))
    ZV_SKIP_MISSING() << "the shared GRIB2 files";
  if (!on_path("grib_get_data")) ZV_SKIP_MISSING() << "the eccodes tools";
  ASSERT_FALSE(conv.empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("GRIB/WAFS"));
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  const std::string plain = plain_file(file, tmp.path());
  fs::copy_file(plain, pd.at("GRIB/WAFS/" + file));
  std::vector<double> v, lats, lons;
  int nx = 0, ny = 0;
  bool i_neg = false, j_pos = false, j_cons = false;
  ASSERT_TRUE(eccodes_values(plain, 1, tmp.path(), v, lats, lons, nx, ny, i_neg, j_pos, j_cons));
  // the decode's point of a latitude and longitude: rows from the first
  // point's latitude northwards, columns from its longitude eastwards
  ASSERT_FALSE(i_neg || !j_pos || j_cons);
  const double lat0 = lats[0], lon0 = lons[0] < 0 ? lons[0] + 360 : lons[0];
  auto index = [&](double la, double lo) -> std::size_t {
    const long j = std::lround((la - lat0) / 0.24);
    const long i = std::lround(std::fmod(lo - lon0 + 720.0, 360.0) / 0.24) % nx;
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
  };
  const WafsCase cases[] = {{"WI2", 330, 180, 0, 90}, {"WFG", 150, 360, -90, 90}, {"WP1", 240, 90, -90, 0}};
  for (const WafsCase& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(run_in(pd.path(), conv, {std::string("OCTETS.") + c.code}, tmp.path() + "/conv.out"), 0)
        << slurp(tmp.path() + "/conv.out");
    const int cols = c.span >= 360 ? nx : static_cast<int>(std::lround(c.span / 0.24)) + 1;
    const int rows = static_cast<int>(std::lround((c.north - c.south) / 0.24)) + 1;
    // records: ALAT, ALON, DMAP, FFFF, EDIR, then TEMP
    const std::vector<float> g = grid_record(pd.at(std::string("MODEL/MODEL/2021-05-18-00/") + c.code + "F000.GRD"),
                                             static_cast<std::size_t>(cols) * rows, 6);
    ASSERT_EQ(g.size(), static_cast<std::size_t>(cols) * rows);
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i) {
        const double la = c.south + j * 0.24, lo = std::fmod(c.west + i * 0.24, 360.0);
        const std::size_t k = index(la, lo);
        ASSERT_LT(k, v.size());
        if (i % 97 == 0 && j % 89 == 0) {  // the decode's own coordinates of the point
          ASSERT_NEAR(lats[k], la, 1e-3);
          ASSERT_NEAR(std::fmod(lons[k] + 360.0, 360.0), lo, 1e-3);
        }
        const float got = g[static_cast<std::size_t>(j) * cols + i];
        if (std::fabs(got - v[k]) > 1e-4 + 1e-6 * std::fabs(v[k]))
          FAIL() << "point " << i << "," << j << ": " << got << " against " << v[k];
      }
  }
  // opened by the program: the area's west edge and first row in its dump
  pd.write_text("MACROS/CHK.CMD", "FULG\nDUMP ALAT SFC\nDUMP ALON SFC\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"21051800.WI2", "CHK."}, 300, why), 0) << why;
  const auto dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(dumps.size(), 2u);
  double la_min = 1e9, la_max = -1e9, lo_west = -1e9, lo_east = 1e9;
  for (double x : dumps[0].v) la_min = std::min(la_min, x), la_max = std::max(la_max, x);
  for (double x : dumps[1].v) lo_west = std::max(lo_west, x), lo_east = std::min(lo_east, x);
  EXPECT_GE(la_min, -0.001);
  EXPECT_LE(la_max, 90.001);
  EXPECT_LE(lo_west, 30.001);    // nothing west of 30W (longitudes west-positive)
  EXPECT_GE(lo_east, -150.001);  // nothing east of 150E
  // an unknown code: named, non-zero, nothing written
  EXPECT_EQ(run_in(pd.path(), conv, {"OCTETS.ZZZ"}, tmp.path() + "/conv.out"), 2);
  EXPECT_NE(pd.read_text("GRIB2QDX32.LOG").find("AREA CODE OCTETS.ZZZ IS NOT A WAFS AREA"), std::string::npos);
}

// An area the folder's files cannot serve (no global grid): the reason in
// the log and a non-zero status.
TEST(GribConvertWafs, AnAreaNoFileServesIsNamedAndEndsNonZero) {
  const std::string conv = converter("GRIB2QDX32");
  if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  ASSERT_FALSE(conv.empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string regional = slurp(zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2");
  pd.write_bytes("GRIB/WAFS/REGIONAL.GRB", std::vector<unsigned char>(regional.begin(), regional.end()));
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  EXPECT_EQ(run_in(pd.path(), conv, {"OCTETS.WI1"}, tmp.path() + "/conv.out"), 1);
  const std::string log = pd.read_text("GRIB2QDX32.LOG");
  EXPECT_NE(log.find("REGIONAL.GRB message 1: SKIPPED, WAFS area WI1: not a global grid"), std::string::npos) << log;
  EXPECT_NE(log.find("WAFS AREA WI1 CANNOT BE SERVED"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(pd.at("MODEL/08020612.WI1")));
}

}  // namespace

namespace {

using Msg = std::vector<unsigned char>;

// Byte offset of section n of a one-field message (0 when absent).
std::size_t section_at(const Msg& m, int n) {
  std::size_t p = 16;
  while (p + 5 <= m.size() && std::memcmp(&m[p], "7777", 4) != 0) {
    const std::uint32_t len = (std::uint32_t{m[p]} << 24) | (std::uint32_t{m[p + 1]} << 16) |
                              (std::uint32_t{m[p + 2]} << 8) | m[p + 3];
    if (len < 5) break;
    if (m[p + 4] == n) return p;
    p += len;
  }
  return 0;
}

void put32(Msg& m, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) m[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(v >> (24 - 8 * k));
}

std::uint32_t get32(const Msg& m, std::size_t at) {
  return (std::uint32_t{m[at]} << 24) | (std::uint32_t{m[at + 1]} << 16) | (std::uint32_t{m[at + 2]} << 8) | m[at + 3];
}

// The message's total length (octets 9-16) set to its size.
void fix_total(Msg& m) {
  for (int k = 0; k < 8; ++k) m[8 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(std::uint64_t{m.size()} >> (56 - 8 * k));
}

struct Mutant {
  const char* name;
  const char* logged;  // what the log says of it
  bool first_field_whole = false;  // its first field is still converted
};

// Damaged variants of the 16 x 31 ECMWF message (sections 1, 3, 4, 5, 6, 7).
Msg mutant(const Msg& good, const std::string& name) {
  Msg m = good;
  const std::size_t s3 = section_at(m, 3), s5 = section_at(m, 5), s6 = section_at(m, 6), s7 = section_at(m, 7);
  const std::uint32_t big = 8000;
  if (name == "rows and columns") {  // 8000 x 8000 points, 496 data points
    put32(m, s3 + 30, big);
    put32(m, s3 + 34, big);
  } else if (name == "rows, columns and grid count") {
    put32(m, s3 + 30, big);
    put32(m, s3 + 34, big);
    put32(m, s3 + 6, big * big);
  } else if (name == "every count") {  // the counts agree, the data are 1 KB
    put32(m, s3 + 30, big);
    put32(m, s3 + 34, big);
    put32(m, s3 + 6, big * big);
    put32(m, s5 + 5, big * big);
  } else if (name == "every count of a constant field") {  // 0 bits a value: no data
    put32(m, s3 + 30, big);
    put32(m, s3 + 34, big);
    put32(m, s3 + 6, big * big);
    put32(m, s5 + 5, big * big);
    m[s5 + 19] = 0;
  } else if (name == "no data section") {
    m.erase(m.begin() + static_cast<std::ptrdiff_t>(s7), m.end() - 4);
    fix_total(m);
  } else if (name == "a second field without data") {
    const Msg tail(m.begin() + static_cast<std::ptrdiff_t>(section_at(m, 4)), m.begin() + static_cast<std::ptrdiff_t>(s7));
    m.insert(m.end() - 4, tail.begin(), tail.end());
    fix_total(m);
  } else if (name == "no bit-map section") {
    m.erase(m.begin() + static_cast<std::ptrdiff_t>(s6), m.begin() + static_cast<std::ptrdiff_t>(s7));
    fix_total(m);
  } else if (name == "data section cut short") {  // the section's length says so
    const std::uint32_t len = get32(m, s7);
    put32(m, s7, 5 + (len - 5) / 4);
    m.erase(m.begin() + static_cast<std::ptrdiff_t>(s7 + 5 + (len - 5) / 4), m.end() - 4);
    fix_total(m);
  }
  return m;
}

const Mutant MUTANTS[] = {
    {"rows and columns", "DAMAGED, TEMP   2M hour 0: the grid definition gives 496 data points, its 8000 x 8000 points make 64000000"},
    {"rows, columns and grid count", "DAMAGED, TEMP   2M hour 0: the data representation gives 496 values for the grid's 64000000 points"},
    {"every count", "DAMAGED, TEMP   2M hour 0: the data section of 997 bytes cannot hold 64000000 values of 16 bits"},
    {"every count of a constant field",
     "DAMAGED, TEMP   2M hour 0: the corners and increments make 16 x 31 points, the grid definition 8000 x 8000"},
    {"no data section", "DAMAGED, no data section; skipped"},
    {"a second field without data", "DAMAGED, field 2 has no data section; skipped", true},
    {"no bit-map section", "DAMAGED, no section 6 before the data section; skipped"},
    {"data section cut short", "DAMAGED, TEMP   2M hour 0: the data section of 253 bytes cannot hold 496 values of 16 bits"},
};

// A converter run on damaged messages alone writes no data file and lists
// none: each message is named as damaged in the log, and the run ends 1 with
// nothing written; beside a good message, that message is converted and the
// damaged ones are counted.
TEST_F(GribConvertSkips, DamagedMessagesMakeNoDataFileAndAreCounted) {
  const std::string g = slurp(zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2");
  const Msg good(g.begin(), g.end());
  ASSERT_NE(section_at(good, 7), 0u);
  for (const Mutant& mu : MUTANTS) {
    SCOPED_TRACE(mu.name);
    zvtest::ProgDir one;
    one.copy_default_tree();
    const zvtest::Beside one_tmp(one, "-tmp");
    fs::create_directories(one_tmp.path());
    one.write_bytes("GRIB/BAD.GRB", mutant(good, mu.name));
    EXPECT_EQ(run_in(one.path(), conv, {}, one_tmp.path() + "/conv.out"), 1);
    const std::string log = one.read_text("NGRB2QDX32.LOG");
    EXPECT_NE(log.find(std::string("BAD.GRB message 1: ") + mu.logged), std::string::npos) << log;
    if (mu.first_field_whole) {
      EXPECT_NE(log.find("6 fields written, 0 named and skipped, 1 damaged"), std::string::npos) << log;
      EXPECT_TRUE(fs::exists(one.at("MODEL/08020612.L16"))) << log;
      continue;
    }
    EXPECT_NE(log.find("0 fields written, 0 named and skipped, 1 damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("NOTHING WRITTEN"), std::string::npos) << log;
    EXPECT_EQ(log.find("WROTE"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(one.at("MODEL/MODEL"))) << log;
    EXPECT_FALSE(fs::exists(one.at("MODEL/08020612.L16"))) << log;
  }
  // all of them beside the good message, in the fixture's folder
  put_good_file();
  int n = 0;
  for (const Mutant& mu : MUTANTS) pd.write_bytes("GRIB/B-BAD" + std::to_string(++n) + ".GRB", mutant(good, mu.name));
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 1);
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  EXPECT_NE(log.find("A-GOOD.GRB message 1: TEMP   2M hour 0 written to 08020612.L16"), std::string::npos) << log;
  // (the whole first field of one damaged message is the good one again:
  // the same values given twice are kept once, said in the log, not counted
  // as a field left out)
  EXPECT_NE(log.find("6 fields written, 0 named and skipped, " + std::to_string(n) + " damaged"), std::string::npos) << log;
  EXPECT_NE(log.find("given again with the same values as A-GOOD.GRB message 1; kept once"), std::string::npos) << log;
  EXPECT_NE(log.find("END WITH ERRORS"), std::string::npos) << log;
  // the data file of the good message: its field and the geometry grids
  EXPECT_TRUE(fs::exists(pd.at("MODEL/08020612.L16")));
  EXPECT_EQ(fs::file_size(pd.at("MODEL/MODEL/2008-02-06-12/L16F000.GRD")), 6u * 16 * 31 * 4) << log;
}

}  // namespace

namespace {

// Packings the converters do not read, as eccodes writes them: each message
// named with its packing and counted as skipped (not damaged), nothing on
// standard output without the converter's name.
TEST_F(GribConvertSkips, PackingsNotReadAreNamedAndSkipped) {
  if (!on_path("grib_set")) ZV_SKIP_MISSING() << "the eccodes tools";
  const std::string src = zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2";
  const struct {
    const char* file;
    const char* set;
    const char* logged;
  } cases[] = {
      {"A-LOG.GRB", "packingType=grid_simple_log_preprocessing",
       "SKIPPED, packing 5.61 (simple packing with logarithm pre-processing) not converted"},
      {"B-MATRIX.GRB", "packingType=grid_simple_matrix", "SKIPPED, packing 5.1 (matrix packing) not converted"},
      {"C-SECOND.GRB", "packingType=grid_second_order", "SKIPPED, packing 5.50002 (second-order packing) not converted"},
  };
  for (const auto& c : cases)
    ASSERT_TRUE(capture({"grib_set", "-r", "-s", c.set, src, pd.at(std::string("GRIB/") + c.file)}, tmp.path() + "/set.out"))
        << c.set;
  // IEEE 128-bit: the precision octet of an IEEE message set to 3
  ASSERT_TRUE(capture({"grib_set", "-r", "-s", "packingType=grid_ieee", src, tmp.path() + "/ieee.grib2"}, tmp.path() + "/set.out"));
  const std::string ieee = slurp(tmp.path() + "/ieee.grib2");
  Msg m(ieee.begin(), ieee.end());
  const std::size_t s5 = section_at(m, 5);
  ASSERT_NE(s5, 0u);
  m[s5 + 11] = 3;
  pd.write_bytes("GRIB/D-IEEE128.GRB", m);
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 1);
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  for (const auto& c : cases) EXPECT_NE(log.find(std::string(c.file) + " message 1: " + c.logged), std::string::npos) << log;
  EXPECT_NE(log.find("D-IEEE128.GRB message 1: SKIPPED, packing 5.4 (IEEE floating point) of 128-bit values not converted"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("0 fields written, 4 named and skipped, 0 damaged"), std::string::npos) << log;
  EXPECT_EQ(log.find("DAMAGED"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(pd.at("MODEL/MODEL")));
  std::istringstream out(slurp(tmp.path() + "/conv.out"));
  for (std::string l; std::getline(out, l);) EXPECT_EQ(l.rfind("NGRB2QDX32: ", 0), 0u) << l;
}

}  // namespace

namespace {

// Section 4 of template 4.0 (the forecast hour) or 4.8 (a period: its start
// and length in hours, its statistical process of code table 4.10, 1 an
// accumulation), octets numbered from 1.
Msg section4(int tpl, int category, int number, int level_type, std::uint32_t level, std::uint32_t start,
             std::uint32_t length, int process = 1) {
  Msg s(tpl == 8 ? 58 : 34, 0);
  put32(s, 0, static_cast<std::uint32_t>(s.size()));
  s[4] = 4;
  s[8] = static_cast<unsigned char>(tpl);
  s[9] = static_cast<unsigned char>(category);
  s[10] = static_cast<unsigned char>(number);
  s[17] = 1;  // hours
  put32(s, 18, start);
  s[22] = static_cast<unsigned char>(level_type);
  put32(s, 24, level);
  s[28] = 255;
  if (tpl == 8) {
    s[41] = 1;   // one time range
    s[46] = static_cast<unsigned char>(process);
    s[48] = 1;   // hours
    put32(s, 49, length);
  }
  return s;
}

// Absolute vorticity has a name the program fetches (ABSV is its absolute
// value operator); precipitation accumulated from the run's start is TPCP
// whatever the period's length, a later period PnnM.  A maximum or minimum
// of the temperature over a period near the ground is TMAX or TMIN (of
// NCEP's own parameters or of the temperature's, as ECMWF codes them), a
// convective accumulation from the run CPCP; ECMWF's total precipitation
// (its centre's number 193, in metres) TPCP in millimetres; the pressure
// at mean sea level PMSL.  Other statistics are refused by name.
TEST(GribConvertNames, AbsoluteVorticityAndAccumulationsFromTheRun) {
  constexpr unsigned ecmwf = 98, ncep = 7;
  const struct {
    Msg s4;
    const char* name;
    const char* level;
    int hour;
    const char* refused;
    unsigned centre = ncep;
    double factor = 1.0;
  } cases[] = {
      {section4(8, 0, 0, 103, 2, 0, 6, 2), "TMAX", "  2M", 6, ""},
      {section4(8, 0, 0, 103, 2, 12, 6, 3), "TMIN", "  2M", 18, ""},
      {section4(8, 0, 4, 103, 2, 6, 6, 2), "TMAX", "  2M", 12, ""},
      {section4(8, 0, 5, 103, 2, 6, 6, 3), "TMIN", "  2M", 12, ""},
      {section4(8, 0, 4, 1, 0, 0, 12, 2), "TMAX", " SFC", 12, ""},
      {section4(8, 0, 0, 100, 85000, 0, 6, 0), "", "", 0,
       "template 4.8: 6-hour average of TEMP from hour 0: no field holds this statistic"},
      {section4(8, 0, 0, 100, 85000, 0, 6, 2), "", "", 0,
       "6-hour maximum of TEMP at level type 100 value 85000: no field holds this statistic"},
      {section4(8, 0, 4, 103, 2, 0, 6, 3), "", "", 0, "6-hour minimum of TMAX from hour 0: no field holds"},
      {section4(8, 2, 2, 103, 10, 0, 6, 2), "", "", 0, "6-hour maximum of UGRD from hour 0: no field holds"},
      {section4(8, 1, 8, 1, 0, 0, 6, 2), "", "", 0, "6-hour maximum of TPCP from hour 0: no field holds"},
      {section4(8, 0, 0, 103, 2, 0, 6, 255), "", "", 0, "6-hour statistic not given of TEMP from hour 0"},
      {section4(8, 1, 10, 1, 0, 0, 6), "CPCP", " SFC", 6, ""},
      {section4(8, 1, 10, 1, 0, 6, 6), "", "", 0,
       "accumulation of CPCP over hours 6 to 12: CPCP is the accumulation from the run's start"},
      {section4(8, 1, 193, 1, 0, 0, 6), "TPCP", " SFC", 6, "", ecmwf, 1000.0},
      {section4(8, 1, 193, 1, 0, 6, 6), "P06M", " SFC", 12, "", ecmwf, 1000.0},
      {section4(8, 1, 193, 1, 0, 0, 6), "", "", 0, "parameter not known"},
      {section4(0, 3, 0, 101, 0, 6, 0), "PMSL", " MSL", 6, "", ecmwf},
      {section4(0, 3, 0, 1, 0, 6, 0), "PRES", " SFC", 6, ""},
      {section4(0, 2, 10, 100, 50000, 6, 0), "AVOR", " 500", 6, ""},
      {section4(8, 1, 8, 1, 0, 0, 384), "TPCP", " SFC", 384, ""},
      {section4(8, 1, 8, 1, 0, 0, 12), "TPCP", " SFC", 12, ""},
      {section4(8, 1, 8, 1, 0, 0, 240), "TPCP", " SFC", 240, ""},
      {section4(8, 1, 8, 1, 0, 378, 6), "P06M", " SFC", 384, ""},
      {section4(8, 1, 8, 1, 0, 264, 120), "", "", 0, "accumulation of 120 hours from hour 264 not converted"},
  };
  for (const auto& c : cases) {
    zv::gribconv::Place p;
    const std::string why = zv::gribconv::place_field(0, c.s4, false, p, c.centre);
    if (*c.refused) {
      EXPECT_NE(why.find(c.refused), std::string::npos) << why;
      continue;
    }
    EXPECT_EQ(why, "");
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.level, c.level);
    EXPECT_EQ(p.hour, c.hour);
    EXPECT_EQ(p.factor, c.factor) << c.name;
  }
}

}  // namespace

namespace {

// A northern polar stereographic grid (eccodes' sample with its grid
// lengths, first point and orientation set and values that vary) in every
// packing eccodes writes: the grid-record file holds the eccodes decode at
// the latitudes and longitudes eccodes gives the points.
TEST(GribConvertPackings, PolarStereographicInEveryPackingEqualsTheEccodesDecode) {
  const std::string conv = converter("NGRB2QDX32");
  const std::string sample = "/usr/share/eccodes/samples/polar_stereographic_sfc_grib2.tmpl";
  if (!fs::exists(sample) || !on_path("grib_filter") || !on_path("grib_set") || !on_path("grib_get_data"))
    ZV_SKIP_MISSING() << "the eccodes tools and samples";
  ASSERT_FALSE(conv.empty());
  for (const char* packing :
       {"grid_simple", "grid_complex", "grid_complex_spatial_differencing", "grid_jpeg", "grid_ccsds", "grid_ieee"}) {
    SCOPED_TRACE(packing);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    std::string rules = "set values = {";
    for (int k = 0; k < 16 * 31; ++k) {
      char b[32];
      std::snprintf(b, sizeof b, "%s%.3f", k ? "," : "", 250.0 + (k % 16) * 1.7 + (k / 16) * 0.9 + (k * k % 7) * 0.11);
      rules += b;
    }
    rules += "};\nwrite \"" + tmp.path() + "/v.grib2\";\n";
    {
      std::ofstream r(tmp.path() + "/rules");
      r << rules;
    }
    ASSERT_TRUE(capture({"grib_filter", tmp.path() + "/rules", sample}, tmp.path() + "/filter.out"));
    ASSERT_TRUE(capture({"grib_set", "-s",
                         "parameterNumber=0,typeOfFirstFixedSurface=1,Dx=100000000,Dy=100000000,"
                         "latitudeOfFirstGridPoint=30000000,longitudeOfFirstGridPoint=250000000,"
                         "orientationOfTheGrid=255000000,jScansPositively=1",
                         tmp.path() + "/v.grib2", tmp.path() + "/g.grib2"},
                        tmp.path() + "/set.out"));
    const std::string file = pd.at("GRIB/POLAR.GRB");
    ASSERT_TRUE(capture({"grib_set", "-r", "-s", std::string("packingType=") + packing, tmp.path() + "/g.grib2", file},
                        tmp.path() + "/set.out"));
    ASSERT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 0) << pd.read_text("NGRB2QDX32.LOG");
    std::vector<double> v, lats, lons;
    int nx = 0, ny = 0;
    bool i_neg = false, j_pos = false, j_cons = false;
    ASSERT_TRUE(eccodes_values(file, 1, tmp.path(), v, lats, lons, nx, ny, i_neg, j_pos, j_cons));
    const auto ref = to_qdx_order(v, nx, ny, i_neg, j_pos, j_cons);
    const auto rlat = to_qdx_order(lats, nx, ny, i_neg, j_pos, j_cons);
    const auto rlon = to_qdx_order(lons, nx, ny, i_neg, j_pos, j_cons);
    const std::size_t n = ref.size();
    const std::string grd = pd.at("MODEL/MODEL/2007-03-23-12/P16F000.GRD");
    const auto alat = grid_record(grd, n, 1), alon = grid_record(grd, n, 2), fld = grid_record(grd, n, 6);
    ASSERT_EQ(fld.size(), n) << grd;
    double dv = 0, km = 0;
    for (std::size_t k = 0; k < n; ++k) {
      dv = std::max(dv, std::fabs(fld[k] - ref[k]));
      const double dlon = std::remainder(rlon[k] - alon[k], 360.0);
      km = std::max(km, 6371.229 * 3.14159265358979 / 180.0 *
                            std::hypot(alat[k] - rlat[k], dlon * std::cos(rlat[k] * 3.14159265358979 / 180.0)));
    }
    EXPECT_LE(dv, 1e-4);
    EXPECT_LE(km, 1.0);
    std::printf("polar stereographic | %s | max difference %.3g | placement %.3f km\n", packing, dv, km);
  }
}

}  // namespace

namespace {

// A CCSDS message whose coder parameters lie outside the standard's ranges
// (or lie about the stream) beside a good one, converted as a user runs the
// converter: the bad message is named in the log and on standard error and
// the run ends 1; the good file's fields are all written and DUMP reads
// them back equal to the eccodes decode.
TEST(GribConvertDamaged, CcsdsParametersOutsideTheirRangesAreRefusedAndTheGoodFileKept) {
  const std::string conv = converter("NGRB2QDX32");
  if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  if (!on_path("grib_set") || !on_path("grib_get_data")) ZV_SKIP_MISSING() << "the eccodes tools";
  ASSERT_FALSE(conv.empty());
  const struct {
    const char* what;
    std::size_t octet;  // of section 5, numbered from 1
    std::uint32_t value;
    int width;  // octets
    const char* logged;
  } cases[] = {
      {"block size 0", 23, 0, 1, "DAMAGED, CCSDS block size 0 is not valid (TEMP   2M hour 0); skipped"},
      {"block size 12", 23, 12, 1, "DAMAGED, CCSDS block size 12 is not valid (TEMP   2M hour 0); skipped"},
      {"block size 24 without its flag", 23, 24, 1, "DAMAGED, CCSDS block size 24 is not valid"},
      {"block size 255", 23, 255, 1, "DAMAGED, CCSDS block size 255 is not valid"},
      {"reference sample interval 0", 24, 0, 2, "DAMAGED, CCSDS reference sample interval 0 is not valid"},
      {"reference sample interval 4097", 24, 4097, 2, "DAMAGED, CCSDS reference sample interval 4097 is not valid"},
      {"samples of 33 bits", 20, 33, 1, "DAMAGED, CCSDS sample size of 33 bits is not valid"},
      {"signed samples", 22, 15, 1, "DAMAGED, CCSDS signed samples are not valid in GRIB"},
      {"a flag the coder does not define", 22, 142, 1, "DAMAGED, CCSDS flags 142 are not valid"},
      {"restricted options with 16-bit samples", 22, 30, 1,
       "DAMAGED, CCSDS restricted options with samples of 16 bits are not valid"},
      // valid parameters that are not the stream's: the stream is not used up
      {"block size 16 for a stream of blocks of 32", 23, 16, 1, "does not decode (CCSDS stream of"},
      {"block size 64 for a stream of blocks of 32", 23, 64, 1, "does not decode (CCSDS stream of"},
  };
  zvtest::ProgDir base;
  const zvtest::Beside work(base, "-ccsds");
  fs::create_directories(work.path());
  const std::string good = work.path() + "/good.grib2";
  ASSERT_TRUE(capture({"grib_set", "-r", "-s", "packingType=grid_ccsds,ccsdsBlockSize=32,ccsdsRsi=128",
                       zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2", good},
                      work.path() + "/set.out"));
  std::vector<double> ecc, lats, lons;
  int nx = 0, ny = 0;
  bool i_neg = false, j_pos = false, j_cons = false;
  ASSERT_TRUE(eccodes_values(good, 1, work.path(), ecc, lats, lons, nx, ny, i_neg, j_pos, j_cons));
  const std::vector<double> ref = to_qdx_order(ecc, nx, ny, i_neg, j_pos, j_cons);
  const std::string g = slurp(good);
  const Msg gm(g.begin(), g.end());
  const std::size_t s5 = section_at(gm, 5);
  ASSERT_NE(s5, 0u);
  ASSERT_EQ(gm[s5 + 9], 0);
  ASSERT_EQ(gm[s5 + 10], 42);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    Msg bad = gm;
    for (int k = 0; k < c.width; ++k)
      bad[s5 + c.octet - 1 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(c.value >> (8 * (c.width - 1 - k)));
    // the damaged message first: the same field follows in the good file
    pd.write_bytes("GRIB/A-BAD.GRB", bad);
    pd.write_bytes("GRIB/B-GOOD.GRB", gm);
    const std::string out = tmp.path() + "/conv.out", err = tmp.path() + "/conv.err";
    std::string why;
    const int st = zvtest::run_tool({conv}, {pd.path(), out, err, 120}, why);
    EXPECT_EQ(st, 1) << why;
    const std::string log = pd.read_text("NGRB2QDX32.LOG");
    const std::string named = std::string("A-BAD.GRB message 1: ");
    EXPECT_NE(log.find(named + (c.logged[0] == 'D' ? "" : "DAMAGED, TEMP   2M hour 0 ") + c.logged), std::string::npos)
        << log;
    EXPECT_NE(slurp(err).find("NGRB2QDX32: " + named), std::string::npos) << slurp(err);
    EXPECT_NE(slurp(err).find(c.logged), std::string::npos) << slurp(err);
    EXPECT_NE(log.find("B-GOOD.GRB message 1: TEMP   2M hour 0 written to 08020612.L16"), std::string::npos) << log;
    EXPECT_NE(log.find("6 fields written, 0 named and skipped, 1 damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("NGRB2QDX32 END WITH ERRORS"), std::string::npos) << log;
    // the good field read back by the program
    pd.write_text("MACROS/CHK.CMD", "FULG\nDUMP TEMP 2M\n");
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"08020612.L16", "CHK."}, 300, why), 0) << why;
    const auto dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(dumps.size(), 1u) << pd.read_text("ZORVANTIX.LOG");
    ASSERT_EQ(dumps[0].v.size(), ref.size());
    for (std::size_t k = 0; k < ref.size(); ++k)
      ASSERT_NEAR(dumps[0].v[k], ref[k] - 273.15, 2e-3) << "point " << k;
  }
}

}  // namespace

namespace {

// Values no field holds, as a damaged IEEE message or a "missing" value
// written as data gives them: the message is named as damaged with the
// value, nothing of it is written, the run ends 1.
TEST(GribConvertDamaged, ValuesNoFieldHoldsAreRefusedByName) {
  const std::string conv = converter("NGRB2QDX32");
  if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  if (!on_path("grib_set")) ZV_SKIP_MISSING() << "the eccodes tools";
  ASSERT_FALSE(conv.empty());
  const std::string src = zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2";
  const struct {
    const char* what;
    const char* packing;
    std::size_t data_octet;  // of section 7 (0: section 5's reference value)
    std::uint32_t word;
    const char* logged;
  } cases[] = {
      {"IEEE not a number", "packingType=grid_ieee", 6, 0x7fc00000u, "does not decode (IEEE value 1 is not a number"},
      {"IEEE infinity", "packingType=grid_ieee", 10, 0x7f800000u, "does not decode (IEEE value 2 is infinite"},
      {"IEEE 1e20", "packingType=grid_ieee", 6, 0x60ad78ecu, "does not decode (IEEE value 1 is 1e+20"},
      // simple packing whose reference value is the missing value 9.999e20
      {"simple packing of 9.999e20", "packingType=grid_simple", 0, 0x6258d19au, "DAMAGED, value 1 is 9.999e+20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    ASSERT_TRUE(capture({"grib_set", "-r", "-s", c.packing, src, tmp.path() + "/m.grib2"}, tmp.path() + "/set.out"));
    const std::string t = slurp(tmp.path() + "/m.grib2");
    Msg m(t.begin(), t.end());
    const std::size_t at = c.data_octet ? section_at(m, 7) + c.data_octet - 1 : section_at(m, 5) + 11;
    put32(m, at, c.word);
    pd.write_bytes("GRIB/BAD.GRB", m);
    EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 1);
    const std::string log = pd.read_text("NGRB2QDX32.LOG");
    EXPECT_NE(log.find(std::string("BAD.GRB message 1: ") + (c.logged[0] == 'D' ? "" : "DAMAGED, TEMP   2M hour 0 ") +
                       c.logged),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("0 fields written, 0 named and skipped, 1 damaged"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(pd.at("MODEL/08020612.L16"))) << log;
  }
}

}  // namespace

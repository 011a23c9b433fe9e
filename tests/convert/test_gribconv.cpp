// The GRIB converters NGRB2QDX32 and NMOSGRB2QDX32 on the real GRIB2 files
// of the shared data: every file holding a field the program knows is
// converted, opened by the program in automatic mode, and DUMP of the
// converted field equals an independent decode of the same message (the
// wgrib2 reference floats, or the eccodes tool grib_get_data) within the
// packing's precision; fields the program does not know are named in the
// converter's log; damaged and truncated messages are reported and skipped.
#include <gtest/gtest.h>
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
#include "support/child.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

// The program named by the exit status of a shell-free child.
int run_in(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
           const std::string& out_file) {
  std::string why;
  return zvtest::run_child(
      [&]() -> int {
        if (::chdir(folder.c_str()) != 0) return 103;
        if (!out_file.empty() && !std::freopen(out_file.c_str(), "w", stdout)) return 105;
        std::vector<char*> av;
        av.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) av.push_back(const_cast<char*>(a.c_str()));
        av.push_back(nullptr);
        ::execv(program.c_str(), av.data());
        return 104;
      },
      300, why);
}

std::string converter(const std::string& name) {
  const std::string prog = zvtest::built_program();
  if (prog.empty()) return {};
  const std::string p = (fs::path(prog).parent_path() / "tools" / name).string();
  return fs::exists(p) ? p : std::string();
}

bool on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "");
  std::string d;
  while (std::getline(ss, d, ':'))
    if (!d.empty() && ::access((d + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output of a command without a shell (an eccodes tool or xz).
bool capture(const std::vector<std::string>& argv, const std::string& out_file) {
  std::string why;
  const int st = zvtest::run_child(
      [&]() -> int {
        if (!std::freopen(out_file.c_str(), "w", stdout)) return 105;
        std::vector<char*> av;
        for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
        av.push_back(nullptr);
        ::execvp(av[0], av.data());
        return 104;
      },
      120, why);
  return st == 0;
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
  if (!capture({"grib_get", "-w", "count=" + std::to_string(n), "-p",
                "Ni,Nj,iScansNegatively,jScansPositively,jPointsAreConsecutive", file},
               keys))
    return false;
  std::istringstream k(slurp(keys));
  int a = 0, b = 0, c = 0;
  if (!(k >> nx >> ny >> a >> b >> c)) return false;
  i_neg = a == 1;
  j_pos = b == 1;
  j_cons = c == 1;
  if (!capture({"grib_get_data", "-m", "9.999e20", "-F", "%.9g", "-w", "count=" + std::to_string(n), file}, data))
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
};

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
  const std::string plain = plain_file(c.file, tmp.path());
  ASSERT_FALSE(plain.empty());
  fs::copy_file(plain, pd.at(std::string(c.folder) + "/" + fs::path(plain).filename().string()));
  ASSERT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 0) << slurp(tmp.path() + "/conv.out");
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
    for (int j = 0; (d.nx == (nx + s - 1) / s || d.nx == nx / s) && j + (d.ny - 1) * s < ny && step == 0; ++j)
      for (int i = 0; i + (d.nx - 1) * s < nx && step == 0; ++i) {
        bool all = true;
        for (int jj = 0; jj < d.ny && all; jj += std::max(1, d.ny / 16))
          for (int ii = 0; ii < d.nx && all; ++ii)
            all = agrees(d.v[static_cast<std::size_t>(jj) * d.nx + ii],
                         ref[static_cast<std::size_t>(j + jj * s) * nx + static_cast<std::size_t>(i + ii * s)]);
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
      const double r = ref[static_cast<std::size_t>(j0 + j * step) * nx + static_cast<std::size_t>(i0 + i * step)];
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
  const std::vector<double> rlat = to_qdx_order(lats, nx, ny, i_neg, j_pos, j_cons);
  const std::vector<double> rlon = to_qdx_order(lons, nx, ny, i_neg, j_pos, j_cons);
  double maxgeo = 0;
  for (int g = 1; g <= 2; ++g) {
    const auto& dg = dumps[static_cast<std::size_t>(g)];
    ASSERT_EQ(dg.nx, d.nx);
    ASSERT_EQ(dg.ny, d.ny);
    for (int j = 0; j < d.ny; ++j)
      for (int i = 0; i < d.nx; ++i) {
        const std::size_t k = static_cast<std::size_t>(j0 + j * step) * nx + static_cast<std::size_t>(i0 + i * step);
        const double want = g == 1 ? rlat[k] : -rlon[k];  // the program's longitudes are west-positive
        double diff = std::fabs(dg.v[static_cast<std::size_t>(j) * d.nx + i] - want);
        if (g == 2) diff = std::min(diff, std::fabs(diff - 360.0));
        maxgeo = std::max(maxgeo, diff);
        ASSERT_LE(diff, 0.01) << c.file << (g == 1 ? " ALAT" : " ALON") << " point " << i << "," << j;
      }
  }
  std::printf("%s | %s | %s | %dx%d of %dx%d dumped (step %d), %d missing, max difference %.3g, of the geometry %.3g degrees\n",
              c.file, c.what, c.field, d.nx, d.ny, nx, ny, step, missing, maxdiff, maxgeo);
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

// Files whose fields the program does not know: each message named in the
// log with its parameter or level, nothing written, a non-zero status.
TEST(GribConvertSkips, UnknownFieldsAreNamedInTheLog) {
  const std::string conv = converter("NGRB2QDX32");
  if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  if (!on_path("xz")) ZV_SKIP_MISSING() << "xz";
  ASSERT_FALSE(conv.empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  for (const char* f : {"gdas.t12z.pgrb2.0p25.f000.12.xz", "gdas.t12z.pgrb2.0p25.f000.46.xz", "ds.critfireo.bin.xz",
                        "no-radius-shapeOfEarth-7.grb2", "safrica.grib2",
                        "Z__C_RJTD_20170221120000_MSG_GPV_Gll0p5deg_Pys_B20170221120000_F2017022115-2017022212_grib2.bin.xz"}) {
    const std::string p = plain_file(f, tmp.path());
    ASSERT_FALSE(p.empty()) << f;
    fs::copy_file(p, pd.at("GRIB/" + fs::path(p).filename().string()));
  }
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 1);
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  for (const char* want :
       {"gdas.t12z.pgrb2.0p25.f000.12 message 1: SKIPPED, discipline 0 category 2 number 224, template 4.0: parameter not known",
        "gdas.t12z.pgrb2.0p25.f000.46 message 1: SKIPPED, discipline 0 category 1 number 1, template 4.0: isobaric level 7",
        "ds.critfireo.bin message 4: SKIPPED, discipline 0 category 192 number 192, template 4.9",
        "no-radius-shapeOfEarth-7.grb2 message 1: SKIPPED, discipline 0 category 1 number 8, template 4.8: forecast time "
        "not in whole hours",
        "grib2.bin message 1 field 16: SKIPPED, discipline 0 category 13 number 193",
        "safrica.grib2 message 1: SKIPPED, southern polar stereographic grid not converted", "NOTHING WRITTEN"})
    EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
  EXPECT_FALSE(fs::exists(pd.at("MODEL/MODEL")));
}

// A truncated message and one without its end mark are reported and
// skipped; the whole messages of the folder are still converted, and the
// run ends non-zero.
TEST(GribConvertSkips, DamagedAndTruncatedMessagesAreReportedAndSkipped) {
  const std::string conv = converter("NGRB2QDX32");
  if (zvtest::extdata_dir().empty() || !fs::exists(zvtest::extdata_dir() + "/grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  ASSERT_FALSE(conv.empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string good = slurp(zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2");
  ASSERT_GT(good.size(), 100u);
  std::string damaged = good;
  damaged[damaged.size() - 1] = 'X';  // no end mark
  pd.write_bytes("GRIB/A-GOOD.GRB", std::vector<unsigned char>(good.begin(), good.end()));
  pd.write_bytes("GRIB/B-DAMAGED.GRB", std::vector<unsigned char>(damaged.begin(), damaged.end()));
  pd.write_bytes("GRIB/C-TRUNCATED.GRB", std::vector<unsigned char>(good.begin(), good.begin() + 600));
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  EXPECT_EQ(run_in(pd.path(), conv, {}, tmp.path() + "/conv.out"), 1);
  const std::string log = pd.read_text("NGRB2QDX32.LOG");
  EXPECT_NE(log.find("A-GOOD.GRB message 1: TEMP   2M hour 0 written to 08020612.L16"), std::string::npos) << log;
  EXPECT_NE(log.find("B-DAMAGED.GRB message 1: DAMAGED, no end mark 7777"), std::string::npos) << log;
  EXPECT_NE(log.find("C-TRUNCATED.GRB message 1: TRUNCATED, the message claims"), std::string::npos) << log;
  EXPECT_NE(log.find("END WITH ERRORS"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(pd.at("MODEL/08020612.L16")));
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

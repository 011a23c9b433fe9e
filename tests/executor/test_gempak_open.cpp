// GEMPAK grid files through the program's open: the directory-cache slot and
// lists of every sample file, each listed field fetched by GETIT1 equal to
// the grid the GEMPAK layer reads (missing points 9.9E31), the navigation
// against the file's corners, refusals without a slot, the navigation-change
// status, the GEMPAK precipitation names of GETLVL, and writer fixtures with
// missing points (GRIB-style and GRIB2-packed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/getlvl.h"
#include "data/grddrxgem.h"
#include "data/grdopn.h"
#include "data/lists.h"
#include "data/qdxwriter.h"
#include "gempak/dgget.h"
#include "gempak/gdfile.h"
#include "gempak/gdinfo.h"
#include "gempak/gemwriter.h"
#include "plot/map/mapnav.h"
#include "plot/projections/w3fb.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "tests/gempak/grib2build.h"
#include "tools/gemcopy.h"
#include "tools/qdxatmos.h"
#include "tools/qdxsample.h"

using namespace zv;
namespace fs = std::filesystem;
namespace gw = zv::gemw;

namespace {

std::string gempak_dir() {
  const std::string d = zvtest::extdata_dir();
  return d.empty() || !fs::exists(d + "/gempak/lcc.grd") ? std::string() : d + "/gempak";
}

// A fresh data layer in a program folder, the GEMPAK layer behind its hooks.
struct GemOpen {
  zvtest::ProgDir pd;
  GemOpen() {
    pd.copy_default_tree();
    data_reset_run();
    gd_reset();
    dg_reset();
    FILINF = {};
    GRIDHDR = {};
    GRIDNAV = {};
    INVCNT = {};
    FILVER = {};
    GRDFIL = {};
    GRDSUB = {};
    SECTDEF = {};  // plan view: no cross or time section set up
    LMENUMODE = LAUTOMODE = false;
    ENSPRBLTY = false;
    OBSFLG = 0;
    IFLDCHK = 0;
    g_data_hooks.reset();
    gempak_install_hooks();
    runlog_open(pd.at("ZORVANTIX.LOG"));
  }
  ~GemOpen() {
    runlog_close();
    g_data_hooks.reset();
    DATDIR.clear();
  }
  int open(const std::string& folder, const std::string& name) {
    DATDIR = folder + "/";
    CFILESTRING = "OPEN " + name;
    int nx = 0, ny = 0, st = 0;
    GRDOPN(true, nx, ny, nullptr, st);
    // -1: opened, on another grid than the file before.
    return st == -1 ? 0 : st;
  }
  std::string log() const {
    std::ifstream f(pd.at("ZORVANTIX.LOG"));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

// The field of the open file through the program's fetch, whole grid.
std::vector<float> fetch(const Chars<8>& name, const Name4& level, int hour, int& st) {
  const int nx = GDSBLK.IGDS[1], ny = GDSBLK.IGDS[2];
  std::vector<float> g(static_cast<std::size_t>(nx) * ny, -1.0f);
  GETIT1(name, g.data(), nx, ny, level, static_cast<std::int16_t>(hour), st);
  return g;
}

std::array<std::int32_t, 2> time_words(const std::string& text) {
  GridTime3 t{};
  int ier = 0;
  TG_CTOI(text, t, ier);
  std::array<int, 2> w{};
  TG_ITOF(t, w, ier);
  return {w[0], w[1]};
}

constexpr int NX = 7, NY = 5;

std::vector<float> navb_ced() {
  std::vector<float> n(256, 0.0f);
  n[0] = 1.0f;
  n[4] = NX;
  n[5] = NY;
  n[6] = 10.0f;
  n[7] = -120.0f;
  n[8] = 14.0f;
  n[9] = -114.0f;
  return n;
}

gw::Grid grid_of(const char* parm, std::vector<gw::Word> data, int lev, int vc, const char* time) {
  gw::Grid g;
  g.time1 = time_words(time);
  g.time2 = {0, 0};
  g.lev1 = lev;
  g.lev2 = -1;
  g.vcord = gw::I(vc);
  g.parm = parm;
  g.nx = NX;
  g.ny = NY;
  g.data = std::move(data);
  return g;
}

std::vector<float> ramp(float base) {
  std::vector<float> v(NX * NY);
  for (int k = 0; k < NX * NY; ++k) v[static_cast<std::size_t>(k)] = base + 0.25f * static_cast<float>(k);
  return v;
}

}  // namespace

// Every sample grid file opens in turn through the program's open: its slot
// holds the listing, and every field of the lists reads through GETIT1 as
// the GEMPAK layer reads it.
TEST(GempakOpen, EverySampleOpensListsAndFetches) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  GemOpen o;
  int opened = 0;
  for (const char* f : {"big_endian.grd", "ced.grd", "dec.grd", "diff.grd", "eta_740403_1200_f006.grd", "grib.grd",
                        "lcc.grd", "little_endian.grd", "mercator.grd", "multi_date.grd", "none.grd",
                        "stereographic.grd"}) {
    SCOPED_TRACE(f);
    const int st = o.open(d, f);
    ASSERT_EQ(st, 0);
    ++opened;
    EXPECT_TRUE(FILVER.LGEMFIL);
    EXPECT_NE(FILVER.IGEMST[0], 0);
    GemInventory inv;
    ASSERT_EQ(GDINFO(d + "/" + f, inv), 0);
    std::vector<std::int16_t> hours;
    std::vector<Name4> levels;
    std::vector<Chars<8>> names;
    GDFHRS(hours, 2000);
    GDLVLS(levels, 2000);
    GDPRMS(names, 2000);
    EXPECT_EQ(static_cast<int>(names.size()), INVCNT.NBRPRM);
    int fetched = 0;
    for (std::size_t k = 1; k < inv.fields.size(); ++k) {
      const GemField& e = inv.fields[k];
      const Name4 lv = e.level == "0000" ? Name4(" SFC") : e.level;
      int st1 = 0, st2 = 0;
      const auto got = fetch(e.name, lv, e.hour, st1);
      ASSERT_EQ(st1, 0) << e.name.str() << lv.str();
      std::vector<float> want(got.size());
      GETITGEMPK(e.name.view(), want.data(), GDSBLK.IGDS[1], GDSBLK.IGDS[2], lv, e.hour, st2);
      ASSERT_EQ(st2, 0);
      EXPECT_EQ(got, want) << e.name.str();
      ++fetched;
    }
    EXPECT_EQ(fetched + 1, static_cast<int>(inv.fields.size()));
    // TMPK is listed as TEMP; NONE as " SFC".
    if (std::string(f) == "eta_740403_1200_f006.grd") {
      ASSERT_EQ(levels.size(), 2u);
      EXPECT_EQ(levels[0].str(), " 10M");
      EXPECT_EQ(levels[1].str(), " SFC");
    }
    if (std::string(f) == "lcc.grd") {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0].str(), "TEMP    ");
    }
  }
  EXPECT_EQ(opened, 12);
  EXPECT_NE(o.log().find("GRDDRXGEMPAK: NPM,NLV,NFH = 6 2 1"), std::string::npos);
  EXPECT_NE(o.log().find("GRDDRXGEMPAK: NPM,NLV,NFH = 1 1 1"), std::string::npos);
}

// The window corners after the open, converted with the new navigation,
// are the corners the file's navigation block holds.
TEST(GempakOpen, NavigationCornersMatchTheFile) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  GemOpen o;
  struct Case {
    const char* file;
    const char* proj;
    double lat_tol, lon_tol;
  } cases[] = {
      {"lcc.grd", "NLCC", 0.01, 0.01},
      {"mercator.grd", "MERC", 0.01, 0.01},
      {"stereographic.grd", "NPST", 0.01, 0.01},
      {"ced.grd", "LTLN", 0.31, 0.06},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(o.open(d, c.file), 0);
    EXPECT_EQ(GRIDNAV.IPJTYP.str(), c.proj);
    int iacss = 0, maxgrd = 0, ier = 0;
    std::array<float, GD_MXNAV> nav{};
    GD_OPEN(d + "/" + c.file, false, 0, GD_MXNAV, iacss, {}, nav, maxgrd, ier);
    ASSERT_EQ(ier, 0);
    const float xs[2] = {1.0f, static_cast<float>(GRIDHDR.IXE)};
    const float ys[2] = {1.0f, static_cast<float>(GRIDHDR.JYE)};
    for (int k = 0; k < 2; ++k) {
      float lat = 0, lon = 0;
      // Map coordinates are grid columns and rows less the pole position
      // (1 on a latitude-longitude and a Mercator grid, 0 on a Lambert grid).
      const float x0 = GRIDNAV.GPOLEI, y0 = GRIDNAV.GPOLEJ;
      W3FB05(xs[k] - x0, ys[k] - y0, GRIDNAV.GMESHL, GRIDNAV.GLONVT, GRIDNAV.ALAT11, GRIDNAV.ALON11, GRIDNAV.TRULAT,
             GRIDNAV.IPJTYP.view(), lat, lon);
      const double want_lat = nav[static_cast<std::size_t>(6 + 2 * k)];
      const double want_lon_east = nav[static_cast<std::size_t>(7 + 2 * k)];
      double dlon = std::fmod(-lon - want_lon_east + 540.0, 360.0) - 180.0;
      EXPECT_NEAR(lat, want_lat, c.lat_tol) << "corner " << k;
      EXPECT_NEAR(dlon, 0.0, c.lon_tol) << "corner " << k << " lon " << -lon << " want " << want_lon_east;
    }
  }
}

// A Lambert conformal file whose rows lie further apart than its columns
// (the corners fix both spacings): both corners of the navigation block and
// the centre of the grid (the tangent-cone formulas of Snyder, Map
// Projections: A Working Manual, 15-1 to 15-5, applied to the corners) come
// back from the map's grid-to-earth conversion, and the earth-to-grid one
// gives their grid positions.
TEST(GempakOpen, LambertRowsApartFromColumnsLandOnTheCorners) {
  GemOpen o;
  const double lat1 = 22.0, lon1 = -125.0, lat2 = 52.0, lon2 = -62.0, n = std::sin(25.0 * 0.017453292519943295);
  std::vector<float> nav(256, 0.0f);
  nav[0] = 2.0f;
  nav[4] = NX;
  nav[5] = NY;
  nav[6] = static_cast<float>(lat1);
  nav[7] = static_cast<float>(lon1);
  nav[8] = static_cast<float>(lat2);
  nav[9] = static_cast<float>(lon2);
  nav[10] = 25.0f;
  nav[11] = -95.0f;
  nav[12] = 25.0f;
  const std::string dir = o.pd.at("MODEL");
  fs::create_directories(dir);
  ASSERT_TRUE(gw::write_file(dir + "/lccrows.grd",
                             gw::build(gw::grid_file({grid_of("TMPK", gw::pack_none(ramp(250.0f)), 500, 1,
                                                              "261212/0000F000")},
                                                     nav, {}, "LCC"))));
  ASSERT_EQ(o.open(dir, "lccrows.grd"), 0);
  ASSERT_EQ(GRIDNAV.IPJTYP.str(), "NLCC");
  ASSERT_GT(std::abs(GDSBLK.IGDS[8] - GDSBLK.IGDS[7]), GDSBLK.IGDS[7] / 20);  // 8 % apart
  // Plane coordinates (unit sphere) of the tangent cone and back.
  constexpr double rad = 0.017453292519943295, pi = 3.14159265358979323846;
  auto fwd = [&](double la, double lo, double& x, double& y) {
    const double rho = std::pow(std::tan(pi / 4 - la * rad / 2), n), th = n * (lo + 95.0) * rad;
    x = rho * std::sin(th);
    y = -rho * std::cos(th);
  };
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  fwd(lat1, lon1, x1, y1);
  fwd(lat2, lon2, x2, y2);
  const double xc = 0.5 * (x1 + x2), yc = 0.5 * (y1 + y2);
  const double latc = (pi / 2 - 2 * std::atan(std::pow(std::hypot(xc, yc), 1 / n))) / rad;
  const double lonc = -95.0 + std::atan2(xc, -yc) / n / rad;
  struct P {
    float i, j;
    double lat, lon_east;
  } pts[] = {{1.0f, 1.0f, lat1, lon1}, {0.5f * (NX + 1), 0.5f * (NY + 1), latc, lonc}, {NX, NY, lat2, lon2}};
  for (const P& p : pts) {
    SCOPED_TRACE(std::to_string(p.i) + "," + std::to_string(p.j));
    float lat = 0, lon = 0;
    W3FB05(p.i - GRIDNAV.GPOLEI, p.j - GRIDNAV.GPOLEJ, GRIDNAV.GMESHL, GRIDNAV.GLONVT, GRIDNAV.ALAT11,
           GRIDNAV.ALON11, GRIDNAV.TRULAT, GRIDNAV.IPJTYP.view(), lat, lon);
    EXPECT_NEAR(lat, p.lat, 0.01);
    EXPECT_NEAR(std::fmod(-lon - p.lon_east + 540.0, 360.0) - 180.0, 0.0, 0.01);
    float gx = 0, gy = 0;
    mapnav::to_grid(static_cast<float>(p.lat), static_cast<float>(-p.lon_east), gx, gy);
    EXPECT_NEAR(gx, p.i, 0.01);
    EXPECT_NEAR(gy, p.j, 0.01);
  }
}

// Interior points against PROJ: cs2cs/proj on the navigation block's
// projection (sphere), the grid spaced evenly between the block's corners
// in projected coordinates; generated once with
//   proj +proj=lcc +lat_1=25 +lat_2=25 +lon_0=-95, +proj=merc,
//   +proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105.
TEST(GempakOpen, InteriorPointsAgreeWithProj) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  GemOpen o;
  struct Ref {
    const char* file;
    int i, j;
    double lat, lon_east;
  } refs[] = {
      {"lcc.grd", 153, 142, 30.9937, -119.8965},
      {"lcc.grd", 307, 214, 40.5685, -100.6439},
      {"lcc.grd", 460, 285, 47.2708, -78.2570},
      {"mercator.grd", 37, 37, 33.3391, -111.6000},
      {"mercator.grd", 75, 56, 37.9111, -96.4000},
      {"mercator.grd", 113, 75, 42.2157, -81.2000},
      {"stereographic.grd", 13, 15, 28.9890, -127.3802},
      {"stereographic.grd", 26, 22, 43.1817, -107.1211},
      {"stereographic.grd", 39, 30, 50.3940, -72.7242},
  };
  std::string open_file;
  for (const auto& r : refs) {
    SCOPED_TRACE(std::string(r.file) + " " + std::to_string(r.i) + "," + std::to_string(r.j));
    if (open_file != r.file) {
      ASSERT_EQ(o.open(d, r.file), 0);
      open_file = r.file;
    }
    const float x0 = GRIDNAV.GPOLEI, y0 = GRIDNAV.GPOLEJ;
    float lat = 0, lon = 0;
    W3FB05(static_cast<float>(r.i) - x0, static_cast<float>(r.j) - y0, GRIDNAV.GMESHL, GRIDNAV.GLONVT,
           GRIDNAV.ALAT11, GRIDNAV.ALON11, GRIDNAV.TRULAT, GRIDNAV.IPJTYP.view(), lat, lon);
    EXPECT_NEAR(lat, r.lat, 0.01);
    EXPECT_NEAR(std::fmod(-lon - r.lon_east + 540.0, 360.0) - 180.0, 0.0, 0.01);
    // and the map window's earth-to-grid conversion lands on the same
    // grid point (a Mercator grid once came out a column and a row off)
    float gx = 0, gy = 0;
    mapnav::to_grid(static_cast<float>(r.lat), static_cast<float>(-r.lon_east), gx, gy);
    EXPECT_NEAR(gx, r.i, 0.01);
    EXPECT_NEAR(gy, r.j, 0.01);
  }
}

// Files the GEMPAK layer cannot list are refused with their reason, and no
// slot is written for them; reopening a file keeps the navigation (0), a
// file of another mesh changes it (-1).
TEST(GempakOpen, RefusalsWriteNoSlotAndNavigationChangeIsReported) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  GemOpen o;
  for (const char* f : {"oun_sfc.gem", "msn_hrrr_mrg.snd", "multi_time.grd", "multilevel_multidate.grd"}) {
    SCOPED_TRACE(f);
    EXPECT_NE(o.open(d, f), 0);
    RctySlot s;
    if (cache_read_slot(1, s)) {
      EXPECT_TRUE(s.name.is_blank());
    }
  }
  const std::string log = o.log();
  EXPECT_NE(log.find("NOT A GEMPAK GRID FILE: oun_sfc.gem"), std::string::npos);
  EXPECT_NE(log.find("NO GRIDS THE PROGRAM CAN READ: multi_time.grd"), std::string::npos);

  int istart = 0, nextrec = 100, st = 0;
  DATDIR = d + "/";
  GRDDRXGEMPAK("lcc.grd", istart, nextrec, st);
  EXPECT_TRUE(st == 0 || st == -1);
  GRDDRXGEMPAK("lcc.grd", istart, nextrec, st);
  EXPECT_EQ(st, 0);
  GRDDRXGEMPAK("dec.grd", istart, nextrec, st);
  EXPECT_EQ(st, -1);
}

TEST(GempakOpen, RunYearOfTwoDigits) {
  EXPECT_EQ(gem_run_year(99), 1999);
  EXPECT_EQ(gem_run_year(7), 2007);
  EXPECT_EQ(gem_run_year(50), 2050);
  EXPECT_EQ(gem_run_year(74), 1974);
  EXPECT_EQ(gem_run_year(2024), 2024);
}

// Writer fixtures: GRIB-style and GRIB2-packed grids with missing points
// reach GETIT1 with 9.9E31 there; the GEMPAK precipitation names are found
// by GETLVL.
TEST(GempakOpen, MissingPointsAndPrecipitationNames) {
  GemOpen o;
  namespace b = zvtest::g2b;
  auto holes = ramp(250.0f);
  holes[3] = -9999.0f;
  holes[2 * NX] = -9999.0f;
  // GRIB2 field with a bit map: points 5 and 11 missing.
  std::vector<int> bits(NX * NY, 1);
  bits[5] = bits[11] = 0;
  std::vector<std::uint32_t> ints;
  for (int k = 0; k < NX * NY; ++k)
    if (bits[static_cast<std::size_t>(k)]) ints.push_back(static_cast<std::uint32_t>(k % 50));
  gw::Grib2Field f;
  f.sec[1] = b::sec1();
  f.sec[3] = b::sec3_latlon(NX, NY, 64);
  f.sec[4] = b::sec4_0();
  f.sec[5] = b::sec5(static_cast<std::int64_t>(ints.size()), 0, 270.0f, 0, 0, 8, {{0, 1}});
  f.sec[6] = b::sec6(0, bits);
  f.sec[7] = b::sec7(b::pack_ints(ints, 8));
  f.nx = NX;
  f.ny = NY;
  f.scan = 64;
  const char* t6 = "260312/0000F006";
  std::vector<gw::Grid> grids;
  grids.push_back(grid_of("TMPK", gw::pack_grib(holes, 16, 200.0f, 0.25f, true), 850, 1, t6));
  grids.push_back(grid_of("HGHT", gw::pack_grib2(f, 0, -9999.0f), 500, 1, t6));
  grids.push_back(grid_of("P06M", gw::pack_none(ramp(1.0f)), 0, 0, t6));
  grids.push_back(grid_of("C06M", gw::pack_none(ramp(2.0f)), 0, 0, t6));
  fs::create_directories(o.pd.at("MODEL"));
  const std::string file = o.pd.at("MODEL") + "/2026031200_FIX.gem";
  ASSERT_TRUE(gw::write_file(file, gw::build(gw::grid_file(grids, navb_ced(), {}))));
  ASSERT_EQ(o.open(o.pd.at("MODEL"), "2026031200_FIX.gem"), 0) << o.log();
  EXPECT_EQ(FILINF.IRUNYR, 2026);
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "LTLN");

  int st = 0;
  auto t = fetch(Chars<8>("TEMP"), Name4(" 850"), 6, st);
  ASSERT_EQ(st, 0);
  for (int k = 0; k < NX * NY; ++k) {
    if (holes[static_cast<std::size_t>(k)] == -9999.0f)
      EXPECT_EQ(t[static_cast<std::size_t>(k)], RMISSD) << k;
    else
      EXPECT_NEAR(t[static_cast<std::size_t>(k)], holes[static_cast<std::size_t>(k)], 0.125f) << k;
  }
  auto h = fetch(Chars<8>("HGHT"), Name4(" 500"), 6, st);
  ASSERT_EQ(st, 0);
  int missing = 0;
  for (float v : h) missing += v == RMISSD ? 1 : 0;
  EXPECT_EQ(missing, 2);
  for (float v : h) EXPECT_TRUE(v == RMISSD || (v >= 270.0f && v < 320.0f)) << v;

  // GETLVL: TPCP finds P06M, CPCP finds C06M.
  std::vector<float> g(static_cast<std::size_t>(2 * NX * NY));
  Chars<8> name("TPCP");
  Name4 lv(" SFC");
  GETLVL(name, g.data(), NX, NY, lv, 6, st);
  EXPECT_EQ(st, 0);
  Chars<8> cname("CPCP");
  Name4 lv2(" SFC");
  GETLVL(cname, g.data(), NX, NY, lv2, 6, st);
  EXPECT_EQ(st, 0);
  const std::string log = o.log();
  EXPECT_NE(log.find("getlvl: DO THIS TRY FOR GEMPAK SHORT  PARAMETER PRECIP NAME"), std::string::npos);
}

// The sample model run written again as a GEMPAK grid file (GRIB-style
// packing of 16 bits, the run's names and levels as GEMPAK stores them):
// the program reads the same fields from both within the packing step.
TEST(GempakOpen, SampleRunAsGempakFileReadsAsTheQdxFile) {
  GemOpen o;
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(o.pd.path(), layout, fields);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  std::vector<double> lat, lon;
  zv::qdxsample::lambert_211(lat, lon);
  std::vector<float> navb(256, 0.0f);
  navb[0] = 2.0f;
  navb[4] = 93.0f;
  navb[5] = 65.0f;
  navb[6] = static_cast<float>(lat.front());
  navb[7] = static_cast<float>(lon.front());
  navb[8] = static_cast<float>(lat.back());
  navb[9] = static_cast<float>(lon.back());
  navb[10] = 25.0f;
  navb[11] = -95.0f;
  navb[12] = 25.0f;
  std::vector<gw::Grid> grids;
  std::vector<const zv::qdxw::Field*> kept;
  for (const auto& f : fields) {
    if (f.name != "TEMP" && f.name != "HGHT") continue;
    gw::Grid g;
    char t[32];
    std::snprintf(t, sizeof t, "261212/0000F%03d", f.hour);
    g.time1 = time_words(t);
    g.time2 = {0, 0};
    const bool sfc = f.level == " SFC";
    g.lev1 = sfc ? 0 : std::atoi(f.level.c_str());
    g.vcord = gw::I(sfc ? 0 : 1);
    g.parm = f.name == "TEMP" ? "TMPK" : f.name;
    g.nx = 93;
    g.ny = 65;
    const auto [mn, mx] = std::minmax_element(f.values.begin(), f.values.end());
    g.data = gw::pack_grib(f.values, 16, *mn, (*mx - *mn) / 65000.0f + 1e-6f, false);
    grids.push_back(g);
    kept.push_back(&f);
  }
  ASSERT_FALSE(grids.empty());
  const std::string gem = o.pd.at("MODEL") + "/2026121200_SYN211.gem";
  ASSERT_TRUE(gw::write_file(gem, gw::build(gw::grid_file(grids, navb, {}, "LCC"))));

  // The QDX run first, then the GEMPAK file, each as a new run.
  std::vector<std::vector<float>> qdx, gempak;
  for (int pass = 0; pass < 2; ++pass) {
    data_reset_run();
    FILINF = {};
    ASSERT_EQ(o.open(o.pd.at("MODEL"), pass == 0 ? "26121200.SYN" : "2026121200_SYN211.gem"), 0) << pass;
    for (const auto* f : kept) {
      int st = 0;
      auto g = fetch(Chars<8>(f->name), Name4(f->level), f->hour, st);
      ASSERT_EQ(st, 0) << pass << " " << f->name << f->level << f->hour;
      (pass == 0 ? qdx : gempak).push_back(std::move(g));
    }
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const auto [mn, mx] = std::minmax_element(kept[k]->values.begin(), kept[k]->values.end());
    const float step = (*mx - *mn) / 65000.0f + 1e-6f;
    ASSERT_EQ(qdx[k].size(), gempak[k].size());
    float worst = 0;
    for (std::size_t p = 0; p < qdx[k].size(); ++p) worst = std::max(worst, std::fabs(qdx[k][p] - gempak[k][p]));
    EXPECT_LE(worst, step) << kept[k]->name << kept[k]->level << kept[k]->hour;
  }
  // The navigation of the GEMPAK file is the run's own grid.
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "NLCC");
  EXPECT_NEAR(GRIDNAV.GMESHL, 81.271f, 0.05f);
}

// The sample run copied by the writer tool's copy routine into GEMPAK grid
// files, once GRIB-style packed and once as GRIB2 fields: every field of
// the run reads back through the GEMPAK fetch as the QDX read within the
// packing step (TEMP at 500 hPa hour 12 among them), the lists hold the
// same names, levels and hours, and the navigation is the run's grid.
TEST(GempakOpen, SampleRunCopiedInBothPackingsReadsAsTheQdxRun) {
  GemOpen o;
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(o.pd.path(), layout, fields);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  ASSERT_EQ(o.open(o.pd.at("MODEL"), "26121200.SYN"), 0);
  const GridNavBlock qnav = GRIDNAV;
  // The lists of the open file: hours in order, names and levels as sets.
  auto lists = [] {
    std::vector<std::int16_t> hours;
    std::vector<Name4> levels;
    std::vector<Chars<8>> names;
    GDFHRS(hours, 2000);
    GDLVLS(levels, 2000);
    GDPRMS(names, 2000);
    std::set<std::string> n, l;
    for (const auto& x : names) n.insert(std::string(x.trimmed()));
    for (const auto& x : levels) l.insert(x.str());
    return std::make_tuple(hours, n, l);
  };
  auto [qhours, qnames, qlevels] = lists();
  ASSERT_TRUE(qlevels.count(" MSL"));
  qlevels.erase(" MSL");
  std::vector<std::vector<float>> qdx;
  for (const auto& f : fields) {
    int st = 0;
    qdx.push_back(fetch(Chars<8>(f.name), Name4(f.level), f.hour, st));
    ASSERT_EQ(st, 0) << f.name << f.level << f.hour;
  }
  const std::string dirs[2] = {o.pd.at("MODEL/GRIB"), o.pd.at("MODEL/GRIB2")};
  const gw::CopyPacking packings[2] = {gw::CopyPacking::grib, gw::CopyPacking::grib2};
  for (int k = 0; k < 2; ++k) {
    fs::create_directories(dirs[k]);
    const gw::CopyResult r = gw::copy_open_run(dirs[k] + "/2026121200_SYN211.gem", packings[k]);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.written, static_cast<int>(fields.size()));
    EXPECT_EQ(r.left_out, 0);
  }
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "GRIB-style" : "GRIB2");
    data_reset_run();
    FILINF = {};
    ASSERT_EQ(o.open(dirs[k], "2026121200_SYN211.gem"), 0);
    EXPECT_EQ(GRIDNAV.IPJTYP.str(), "NLCC");
    EXPECT_NEAR(GRIDNAV.GMESHL, qnav.GMESHL, 0.01f);
    EXPECT_NEAR(GRIDNAV.ALAT11, qnav.ALAT11, 0.01f);
    EXPECT_NEAR(GRIDNAV.ALON11, qnav.ALON11, 0.01f);
    EXPECT_NEAR(GRIDNAV.GLONVT, qnav.GLONVT, 0.01f);
    EXPECT_NEAR(GRIDNAV.TRULAT, qnav.TRULAT, 0.01f);
    const auto [hours, names, levels] = lists();
    EXPECT_EQ(hours, qhours);
    EXPECT_EQ(names, qnames);
    EXPECT_EQ(levels, qlevels);
    bool temp500_12 = false;
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const auto& fd = fields[f];
      // The mean-sea-level pressure is stored at the surface.
      const std::string level = fd.level == " MSL" ? " SFC" : fd.level;
      int st = 0;
      const auto g = fetch(Chars<8>(fd.name), Name4(level), fd.hour, st);
      ASSERT_EQ(st, 0) << fd.name << fd.level << fd.hour;
      const auto [mn, mx] = std::minmax_element(qdx[f].begin(), qdx[f].end());
      const double range = static_cast<double>(*mx) - *mn;
      // GRIB-style: one step of range / 65534; GRIB2: half a step of a power
      // of two at most twice range / 65535; a float's rounding on top.
      const double step = k == 0 ? range / 65534.0 : range / 65535.0;
      const double tol = step + 1e-6 * std::max(std::fabs(*mn), std::fabs(*mx)) + 1e-30;
      double worst = 0;
      for (std::size_t p = 0; p < g.size(); ++p)
        worst = std::max(worst, std::fabs(static_cast<double>(g[p]) - qdx[f][p]));
      EXPECT_LE(worst, tol) << fd.name << fd.level << fd.hour;
      if (fd.name == "TEMP" && fd.level == " 500" && fd.hour == 12) {
        temp500_12 = true;
        EXPECT_GT(range, 10.0);
        EXPECT_LE(worst, range / 65534.0 + 1e-3);
      }
    }
    EXPECT_TRUE(temp500_12);
  }
}

// A latitude-longitude run (the analytic atmosphere, 1 degree) copied with
// GRIB2 packing: the copy opens as a CED grid on the same corners and its
// temperature at 500 hPa hour 6 is the run's within the packing step.
TEST(GempakOpen, LatitudeLongitudeRunCopiedAsGrib2KeepsItsGrid) {
  GemOpen o;
  zv::qdxatmos::Setup setup;
  setup.nx = 25;
  setup.ny = 18;
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxatmos::make(setup, o.pd.at("MODEL"), "26121200.ATM", layout, fields);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  ASSERT_EQ(o.open(o.pd.at("MODEL"), "26121200.ATM"), 0);
  ASSERT_EQ(GRIDNAV.IPJTYP.str(), "LTLN");
  const GridNavBlock qnav = GRIDNAV;
  int st = 0;
  const auto want = fetch(Chars<8>("TEMP"), Name4(" 500"), 6, st);
  ASSERT_EQ(st, 0);
  const gw::CopyResult r = gw::copy_open_run(o.pd.at("MODEL") + "/2026121200_ATM001.gem", gw::CopyPacking::grib2);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.written, static_cast<int>(fields.size()));
  data_reset_run();
  FILINF = {};
  ASSERT_EQ(o.open(o.pd.at("MODEL"), "2026121200_ATM001.gem"), 0);
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "LTLN");
  EXPECT_NEAR(GRIDNAV.GMESHL, qnav.GMESHL, 0.01f);
  EXPECT_NEAR(GRIDNAV.ALAT11, qnav.ALAT11, 0.01f);
  EXPECT_NEAR(GRIDNAV.ALON11, qnav.ALON11, 0.01f);
  const auto got = fetch(Chars<8>("TEMP"), Name4(" 500"), 6, st);
  ASSERT_EQ(st, 0);
  const auto [mn, mx] = std::minmax_element(want.begin(), want.end());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t p = 0; p < got.size(); ++p) EXPECT_NEAR(got[p], want[p], (*mx - *mn) / 65535.0f + 1e-4f) << p;
}

// A file whose availability table would pass 100,000 entries (317 names by
// 317 levels) is refused with the message; no slot is written.
TEST(GempakOpen, TableAboveItsLimitIsRefused) {
  GemOpen o;
  std::vector<gw::Grid> grids;
  for (int k = 1; k <= 317; ++k) {
    char nm[16];
    std::snprintf(nm, sizeof nm, "P%03d", k);
    grids.push_back(grid_of(nm, gw::pack_none(ramp(1.0f)), k, 1, "260312/0000F000"));
  }
  fs::create_directories(o.pd.at("MODEL"));
  ASSERT_TRUE(gw::write_file(o.pd.at("MODEL") + "/2026031200_TBL.gem",
                             gw::build(gw::grid_file(grids, navb_ced(), {}))));
  EXPECT_NE(o.open(o.pd.at("MODEL"), "2026031200_TBL.gem"), 0);
  const std::string log = o.log();
  EXPECT_NE(log.find("MAX DIRECTORY SIZE EXCEEDED >>100000"), std::string::npos);
  RctySlot s;
  if (cache_read_slot(1, s)) {
    EXPECT_TRUE(s.name.is_blank());
  }
}

// The grid size a file's navigation claims is checked before any grid is
// allocated: beyond the stated limit the file is refused as not supported
// (no offer to delete it); beyond what the file's length can hold it is
// refused as damaged.  Either way the file open before stays open and reads
// as before.
TEST(GempakOpen, ClaimedGridSizesAreCheckedAndARefusalKeepsThePreviousFile) {
  GemOpen o;
  std::vector<std::string> boxes;
  g_data_hooks.msgbox = [&](std::string_view title, std::string_view text, int, int) {
    boxes.push_back(std::string(title) + ": " + std::string(text));
    return 2;  // No
  };
  const char* t6 = "260312/0000F006";
  fs::create_directories(o.pd.at("MODEL"));
  const std::vector<gw::Grid> grids = {grid_of("TMPK", gw::pack_grib(ramp(250.0f), 16, 200.0f, 0.25f, false), 850,
                                               1, t6)};
  ASSERT_TRUE(gw::write_file(o.pd.at("MODEL") + "/2026031200_GOOD.gem",
                             gw::build(gw::grid_file(grids, navb_ced(), {}))));
  struct Case {
    const char* file;
    float nx, ny;
    const char* says;
    bool offered;  // deletion offered (a damaged file)
  } cases[] = {
      {"2026031200_HUGE.gem", 100000.0f, 100000.0f,
       "FILE NOT SUPPORTED - GRID OF 100000 X 100000 POINTS EXCEEDS THE LIMIT OF 134217728 POINTS", false},
      {"2026031200_LONG.gem", 5000.0f, 600.0f, "GRID OF 5000 X 600 POINTS DOES NOT FIT A FILE OF", true},
  };
  for (const Case& c : cases) {
    auto nav = navb_ced();
    nav[4] = c.nx;
    nav[5] = c.ny;
    ASSERT_TRUE(gw::write_file(o.pd.at("MODEL") + "/" + c.file, gw::build(gw::grid_file(grids, nav, {}))));
  }
  ASSERT_EQ(o.open(o.pd.at("MODEL"), "2026031200_GOOD.gem"), 0) << o.log();
  int st = 0;
  const auto before = fetch(Chars<8>("TEMP"), Name4(" 850"), 6, st);
  ASSERT_EQ(st, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    boxes.clear();
    EXPECT_GT(o.open(o.pd.at("MODEL"), c.file), 0);
    EXPECT_NE(o.log().find(c.says), std::string::npos) << o.log();
    const bool asked = std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
      return b.find("WOULD YOU LIKE TO DELETE?") != std::string::npos;
    });
    EXPECT_EQ(asked, c.offered);
    EXPECT_TRUE(fs::exists(o.pd.at("MODEL") + "/" + c.file));
    // The file open before is still the open file and reads the same.
    EXPECT_EQ(std::string(FILINF.CURFIL.trimmed()), "2026031200_GOOD.gem");
    EXPECT_EQ(FILINF.NFILOPN, 1);
    EXPECT_EQ(GDSBLK.IGDS[1], NX);
    EXPECT_EQ(fetch(Chars<8>("TEMP"), Name4(" 850"), 6, st), before);
    EXPECT_EQ(st, 0);
  }
  // A file with two grid times: not read by the program, not damaged.
  const std::string d = gempak_dir();
  if (d.empty()) return;
  fs::copy_file(d + "/multi_time.grd", o.pd.at("MODEL") + "/multi_time.grd");
  boxes.clear();
  EXPECT_GT(o.open(o.pd.at("MODEL"), "multi_time.grd"), 0);
  EXPECT_NE(o.log().find("FILE NOT SUPPORTED - NO GRIDS THE PROGRAM CAN READ: multi_time.grd"), std::string::npos);
  for (const std::string& b : boxes) EXPECT_EQ(b.find("WOULD YOU LIKE TO DELETE?"), std::string::npos) << b;
  EXPECT_EQ(fetch(Chars<8>("TEMP"), Name4(" 850"), 6, st), before);
  EXPECT_EQ(st, 0);
}

// A south-polar stereographic GEMPAK file (41 x 41 points 200 km apart,
// centred on the South Pole, the block's orientation 0 E up from the pole)
// is placed about the South Pole: the pole the reader stores, the map's
// grid positions of the pole and of two coastline points (McMurdo Station,
// the tip of the Antarctic Peninsula) and the points of the grid are those
// PROJ gives, generated once with
//   cs2cs +proj=stere +lat_0=-90 +lat_ts=-60 +lon_0=0 +R=6371200
// (grid point (i, j) at x, y = -4000 km + 200 km (i - 1, j - 1)).  It once
// took its pole from a formula of the readers' own that ran the southern
// map half a turn round, so the outlines fell far from the fields.
TEST(GempakOpen, SouthPolarFileIsPlacedAboutTheSouthPole) {
  GemOpen o;
  constexpr int N = 41;
  std::vector<float> nav(256, 0.0f);
  nav[0] = 2.0f;
  nav[4] = N;
  nav[5] = N;
  nav[6] = -39.108586f;  // first point: x, y = -4000 km
  nav[7] = -135.0f;
  nav[8] = -39.108586f;  // last point: x, y = 4000 km
  nav[9] = 45.0f;
  nav[10] = -90.0f;
  nav[11] = 0.0f;
  nav[12] = 0.0f;
  const std::string dir = o.pd.at("MODEL");
  fs::create_directories(dir);
  std::vector<float> t(N * N);
  for (int k = 0; k < N * N; ++k) t[static_cast<std::size_t>(k)] = 250.0f + 0.01f * static_cast<float>(k);
  gw::Grid g = grid_of("TMPK", gw::pack_none(t), 500, 1, "261212/0000F000");
  g.nx = N;
  g.ny = N;
  ASSERT_TRUE(gw::write_file(dir + "/southpole.grd", gw::build(gw::grid_file({g}, nav, {}, "STR"))));
  ASSERT_EQ(o.open(dir, "southpole.grd"), 0);
  ASSERT_EQ(GRIDNAV.IPJTYP.str(), "NPST");
  EXPECT_EQ(GRIDNAV.TRULAT, -60.0f);  // the map of the South Pole
  EXPECT_EQ(GDSBLK.IGDS[9], 128);
  EXPECT_NEAR(GRIDNAV.GPOLEI, 21.0f, 0.001);
  EXPECT_NEAR(GRIDNAV.GPOLEJ, 21.0f, 0.001);
  struct P {
    double i, j, lat, lon_east;
  } pts[] = {{1, 1, -39.108586, -135.0},          {N, N, -39.108586, 45.0},
             {11, 26, -68.696318, -63.434949},    {28, 18, -75.398468, 113.198591},
             {21, 6, -61.675509, 180.0},          {40, 22, -54.503341, 86.987212},
             {22.458635, 14.843937, -77.85, 166.67},  // McMurdo Station
             {8.897279, 28.562619, -63.0, -58.0}};    // the Antarctic Peninsula's tip
  for (const P& p : pts) {
    SCOPED_TRACE(std::to_string(p.i) + "," + std::to_string(p.j));
    float lat = 0, lon = 0;
    W3FB05(static_cast<float>(p.i) - GRIDNAV.GPOLEI, static_cast<float>(p.j) - GRIDNAV.GPOLEJ, GRIDNAV.GMESHL,
           GRIDNAV.GLONVT, GRIDNAV.ALAT11, GRIDNAV.ALON11, GRIDNAV.TRULAT, GRIDNAV.IPJTYP.view(), lat, lon);
    EXPECT_NEAR(lat, p.lat, 0.001);
    EXPECT_NEAR(std::remainder(-lon - p.lon_east, 360.0) * std::cos(p.lat * 0.017453292519943295), 0.0, 0.001);
    // the map window's earth-to-grid conversion: where the outlines go
    float gx = 0, gy = 0;
    mapnav::to_grid(static_cast<float>(p.lat), static_cast<float>(-p.lon_east), gx, gy);
    EXPECT_NEAR(gx, p.i, 0.001);
    EXPECT_NEAR(gy, p.j, 0.001);
  }
  float px = 0, py = 0;
  mapnav::to_grid(-90.0f, 0.0f, px, py);
  EXPECT_NEAR(px, 21.0f, 0.001);
  EXPECT_NEAR(py, 21.0f, 0.001);
}

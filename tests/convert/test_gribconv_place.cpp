// Converted grids are drawn where their data are.  GRIB2 files are made in
// the test by the eccodes tools (grib_set on the GRIB2 sample, grib_filter
// for the values) for each projection: a warm bump centred on a city, whose
// position eccodes gives (grib_get_data), is converted by NGRB2QDX32 and
// looked for through the program: a cross-section across the city finds
// the bump's top within a grid length of the city and reads eccodes' decode
// at each of its points, and DUMP of the field,
// ALAT and ALON equal eccodes' values and coordinates.  The direction words
// on converted winds, and the longitudes of the global grids, likewise.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/ecgrid.h"
#include "support/griddump.h"
#include "support/mapframe.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

using namespace zvtest::ec;

// The tests of one kind of converted file, each against eccodes.
class AgainstEccodes : public ::testing::Test {
 protected:
  void SetUp() override { need_converter_and_eccodes(); }
};
using ConvertedLongitudes = AgainstEccodes;
using ConvertedWinds = AgainstEccodes;
using OneRunOneFile = AgainstEccodes;
using OneHourFiles = AgainstEccodes;
using PeriodStatistics = AgainstEccodes;
using ConvertedEarthShapes = AgainstEccodes;
using ConvertedGlobalGrids = AgainstEccodes;

struct Projections {
  const char* what;
  int tpl;
  const char* keys;
  const char* data;           // the converted file
  double city_lat, city_lon;  // the bump's centre (degrees east)
  const char* city;
  double mesh_km;
};

// The grids of the issue, 70 x 70 points with the city in the middle: the
// secant cone of much regional output, a tangent cone, a polar grid true at
// 70N and one true at 60N, a Mercator grid.
const Projections GRIDS[] = {
    {"secant Lambert 30/60, LoV 10E, 10 km", 30,
     "latitudeOfFirstGridPointInDegrees=45.2197,longitudeOfFirstGridPointInDegrees=358.1834,"
     "LaDInDegrees=30,LoVInDegrees=10,Latin1InDegrees=30,Latin2InDegrees=60,DxInMetres=10000,DyInMetres=10000",
     "26121512.C70", 48.85, 2.35, "Paris", 10},
    {"tangent Lambert 25, LoV 95W, 12 km", 30,
     "latitudeOfFirstGridPointInDegrees=35.7466,longitudeOfFirstGridPointInDegrees=250.7886,"
     "LaDInDegrees=25,LoVInDegrees=265,Latin1InDegrees=25,Latin2InDegrees=25,DxInMetres=12000,DyInMetres=12000",
     "26121512.C70", 39.74, -104.99, "Denver", 12},
    {"polar stereographic true at 70N, LoV 45W, 10 km", 20,
     "latitudeOfFirstGridPointInDegrees=78.5688,longitudeOfFirstGridPointInDegrees=352.9855,"
     "LaDInDegrees=70,orientationOfTheGridInDegrees=315,DxInMetres=10000,DyInMetres=10000",
     "26121512.P70", 78.22, 15.65, "Longyearbyen", 10},
    {"polar stereographic true at 60N, LoV 105W, 20 km", 20,
     "latitudeOfFirstGridPointInDegrees=46.4685,longitudeOfFirstGridPointInDegrees=239.3826,"
     "LaDInDegrees=60,orientationOfTheGridInDegrees=255,DxInMetres=20000,DyInMetres=20000",
     "26121512.P70", 53.55, -113.49, "Edmonton", 20},
    {"Mercator true at 20N, 10 km", 10,
     "latitudeOfFirstGridPointInDegrees=14.7872,longitudeOfFirstGridPointInDegrees=279.8505,"
     "LaDInDegrees=20,latitudeOfLastGridPointInDegrees=21.066094,longitudeOfLastGridPointInDegrees=286.453812,"
     "orientationOfTheGridInDegrees=0,DiInMetres=10000,DjInMetres=10000",
     "26121512.M70", 18.0, -76.8, "Kingston", 10},
};

// The packings, one level each: eccodes' packingType, the order of spatial
// differencing (0: as eccodes writes it), the level (hPa).
struct Packing {
  const char* name;
  const char* type;
  int order, hpa;
};
const Packing PACKINGS[] = {
    {"simple (5.0)", "grid_simple", 0, 1000},
    {"complex (5.2)", "grid_complex", 0, 925},
    // (eccodes writes its spatial differencing with order 0, whatever
    // order is asked)
    {"spatial differencing as eccodes writes it (5.3, order 0)", "grid_complex_spatial_differencing", 0, 850},
    {"JPEG 2000 (5.40)", "grid_jpeg", 0, 500},
    {"PNG (5.41)", "grid_png", 0, 400},
    {"CCSDS (5.42)", "grid_ccsds", 0, 300},
    {"IEEE (5.4)", "grid_ieee", 0, 250},
};

class Placement : public ::testing::TestWithParam<Projections> {
 protected:
  void SetUp() override { need_converter_and_eccodes(); }
};

// The bump is found at its city by sections north-south and west-east
// across it (within a grid length), and DUMP of the field, ALAT and ALON
// give eccodes' values and coordinates at every point, DMAP and FFFF the
// map factor's grid length and the Coriolis parameter at its latitude.
TEST_P(Placement, AMarkedFieldIsFoundAtItsCity) {
  const Projections& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  EcGrid g;
  ASSERT_TRUE(g.make(tmp.path(), c.tpl, std::string("shapeOfTheEarth=6,Nx=70,Ny=70,resolutionAndComponentFlags=8,") + c.keys, 70, 70)) << g.why;
  std::vector<double> bump(g.lat.size());
  for (std::size_t k = 0; k < bump.size(); ++k) {
    const double d = km(g.lat[k], g.lon[k], c.city_lat, c.city_lon);
    bump[k] = 273.15 + 20 * std::exp(-(d / 150) * (d / 150));
  }
  const std::string grib = tmp.path() + "/bump.grib2";
  std::vector<EcGrid::Msg> msgs;
  for (const Packing& pk : PACKINGS) msgs.push_back({0, 0, pk.hpa, bump, pk.type, pk.order});
  ASSERT_TRUE(g.write(grib, msgs)) << g.why;
  const std::string log = convert_in(pd, grib, tmp.path());
  ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + c.data))) << log;
  // the messages converted, and the converter's words for the others
  std::vector<const Packing*> done;
  std::vector<std::string> refused;
  for (const Packing& pk : PACKINGS) {
    char label[32];
    std::snprintf(label, sizeof label, "TEMP %4d hour 0", pk.hpa);
    std::istringstream lines(log);
    std::string l, said;
    bool written = false;
    while (std::getline(lines, l))
      if (l.find(label) != std::string::npos) {
        if (l.find("written to") != std::string::npos) written = true;
        else said = l;
      }
    if (written) done.push_back(&pk);
    else refused.push_back(std::string(pk.name) + ": " + (said.empty() ? "not named in the log" : said));
  }
  ASSERT_FALSE(done.empty()) << log;
  for (const std::string& r : refused) EXPECT_EQ(r.find("not named in the log"), std::string::npos) << r;

  // Sections: along the city's meridian 2.5 degrees each way, and along its
  // parallel about 250 km each way (longitudes are west-positive in the
  // program's commands).
  const double dlon = 250.0 / (111.2 * std::cos(c.city_lat * kRad));
  std::string macro = "FULG\n";
  for (const Packing* pk : done) macro += "DUMP TEMP " + std::to_string(pk->hpa) + "\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "DUMP ALAT SFC\nDUMP ALON SFC\nXSCT %.3f %.3f %.3f %.3f\nDUMP TEMP\nDUMP ALAT\nDUMP ALON\n"
                "XSCT %.3f %.3f %.3f %.3f\nDUMP TEMP\nDUMP ALAT\nDUMP ALON\nPLAN\nDUMP DMAP SFC\nDUMP FFFF SFC\n",
                c.city_lat - 2.5, -c.city_lon, c.city_lat + 2.5, -c.city_lon, c.city_lat, -(c.city_lon - dlon), c.city_lat,
                -(c.city_lon + dlon));
  pd.write_text("MACROS/CHK.CMD", macro + line);
  std::string why;
  // (XSCT alone draws a default picture first: it draws on every grid)
  const int rc = zvtest::run_program_headless(pd.path(), {c.data, "CHK."}, 300, why);
  ASSERT_EQ(rc, 0) << why;
  const auto dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  const std::size_t nd = done.size();
  ASSERT_EQ(dumps.size(), nd + 10) << pd.read_text("ZORVANTIX.LOG");

  // the plan view: each packing's values as eccodes decodes them, the
  // coordinates as eccodes gives them
  std::vector<double> maxv(nd, 0.0);
  std::vector<std::vector<double>> decoded(nd);
  double maxgeo = 0;
  for (std::size_t m = 0; m < nd; ++m) {
    ASSERT_EQ(dumps[m].nx, 70);
    ASSERT_EQ(dumps[m].ny, 70);
    std::vector<double> ec;
    const int msg = static_cast<int>(done[m] - PACKINGS) + 1;
    ASSERT_TRUE(g.decode(grib, msg, ec));
    for (std::size_t k = 0; k < ec.size(); ++k)
      maxv[m] = std::max(maxv[m], std::fabs(dumps[m].v[k] - (ec[k] - 273.15)));
    EXPECT_LE(maxv[m], 2e-3) << c.what << ", " << done[m]->name;
    decoded[m] = std::move(ec);
  }
  for (std::size_t k = 0; k < g.lat.size(); ++k) {
    maxgeo = std::max(maxgeo, std::fabs(dumps[nd].v[k] - g.lat[k]));
    double dl = std::fabs(dumps[nd + 1].v[k] - (-g.lon[k]));  // west-positive
    dl = std::min(dl, std::fabs(dl - 360.0));
    maxgeo = std::max(maxgeo, dl);
  }
  EXPECT_LE(maxgeo, 1e-3) << c.what;
  // DMAP, the grid length over the map factor at eccodes' latitude of each
  // point (Snyder (15-4), (21-4), (7-2)), and FFFF, the Coriolis parameter
  // there
  {
    const auto key = [&](const char* name) {
      const char* at = std::strstr(c.keys, name);
      return at ? std::atof(at + std::strlen(name)) : 0.0;
    };
    const auto tq = [](double phi) { return std::tan(kPi / 4 + phi * kRad / 2); };
    const double p1 = key("Latin1InDegrees="), p2 = key("Latin2InDegrees="), lad = key("LaDInDegrees=");
    const double n = std::fabs(p1 - p2) < 1e-9
                         ? std::sin(p1 * kRad)
                         : std::log(std::cos(p1 * kRad) / std::cos(p2 * kRad)) / std::log(tq(p2) / tq(p1));
    double worst_map = 0, worst_f = 0;
    for (std::size_t k = 0; k < g.lat.size(); ++k) {
      const double phi = g.lat[k] * kRad;
      const double factor = c.tpl == 30   ? std::cos(p1 * kRad) * std::pow(tq(p1), n) / (std::cos(phi) * std::pow(tq(g.lat[k]), n))
                            : c.tpl == 20 ? (1 + std::sin(lad * kRad)) / (1 + std::sin(phi))
                                          : std::cos(lad * kRad) / std::cos(phi);
      worst_map = std::max(worst_map, std::fabs(dumps[nd + 8].v[k] / (c.mesh_km * 1000 / factor) - 1));
      worst_f = std::max(worst_f, std::fabs(dumps[nd + 9].v[k] - 2 * 7.292e-5 * std::sin(phi)));
    }
    EXPECT_LE(worst_map, 2e-5) << c.what << ": DMAP against the map factor";
    // (DUMP writes FFFF's five digits: 0.ddddd E-03, half a unit of the last 5e-9)
    EXPECT_LE(worst_f, 5.1e-9) << c.what << ": FFFF against 2 omega sin(latitude)";
  }

  // The sections: the section's columns where they are meant to be (the
  // stored latitudes, or longitudes, the section reads at its first and
  // last columns are its ends), and the bump's top in the middle of each, on
  // every level.  The columns the section has outside the data are missing.
  double err_km = 0, end_km = 0, sect_dv = 0;
  // the window of the grid each section read, thinned (the run log's lines
  // of the window after the section's ends)
  EcGrid::Window window[2];
  int seen[2] = {0, 0};
  {
    std::istringstream log_lines(pd.read_text("ZORVANTIX.LOG"));
    std::string l;
    int sect = -1;
    while (std::getline(log_lines, l)) {
      if (l.find("XSCT LT/LN=") != std::string::npos) ++sect;
      if (sect < 0 || sect > 1) continue;
      std::size_t at = l.find("SUBSET: IXS,IXE,JYS,JYE =");
      if (at != std::string::npos && !(seen[sect] & 1)) {
        std::istringstream w(l.substr(at + 25));
        w >> window[sect].c0 >> window[sect].c1 >> window[sect].r0 >> window[sect].r1;
        --window[sect].c0, --window[sect].c1, --window[sect].r0, --window[sect].r1;
        seen[sect] |= 1;
      }
      at = l.find("ISBSKP,RSCRN=");
      if (at != std::string::npos && !(seen[sect] & 2)) {
        std::istringstream w(l.substr(at + 13));
        int v[5] = {};
        for (int& x : v) w >> x;
        window[sect].step = v[4];
        seen[sect] |= 2;
      }
    }
  }
  const double ends[2][2] = {{c.city_lat - 2.5, c.city_lat + 2.5}, {-(c.city_lon - dlon), -(c.city_lon + dlon)}};
  const double km_per_degree[2] = {111.2, 111.2 * std::cos(c.city_lat * kRad)};
  const double length_km[2] = {km(c.city_lat - 2.5, c.city_lon, c.city_lat + 2.5, c.city_lon),
                               km(c.city_lat, c.city_lon - dlon, c.city_lat, c.city_lon + dlon)};
  for (int s = 0; s < 2; ++s) {
    const auto& d = dumps[nd + 2 + 3 * static_cast<std::size_t>(s)];
    const auto& slat = dumps[nd + 3 + 3 * static_cast<std::size_t>(s)];
    const auto& slon = dumps[nd + 4 + 3 * static_cast<std::size_t>(s)];
    const auto& where = s == 0 ? slat : slon;
    ASSERT_GT(d.nx, 10);
    ASSERT_GE(d.ny, static_cast<int>(nd));
    ASSERT_EQ(slat.nx, d.nx);
    ASSERT_EQ(slon.nx, d.nx);
    int checked = 0;
    for (int r = 0; r < d.ny; ++r) {
      auto valid = [](double v) { return v < 1e30; };
      const auto first = d.v.begin() + r * d.nx, last = first + d.nx;
      const auto a = std::find_if(first, last, valid);
      if (a == last) continue;  // a level above or below the data
      const auto b = std::find_if(std::make_reverse_iterator(last), std::make_reverse_iterator(a), valid).base();
      const std::vector<double> row(a, b);
      ++checked;
      ASSERT_TRUE(std::all_of(row.begin(), row.end(), valid)) << c.what << " row " << r;
      const double e = std::fabs(peak_at(row) - 0.5) * length_km[s];
      err_km = std::max(err_km, e);
      EXPECT_LE(e, c.mesh_km) << c.what << (s == 0 ? ": north-south" : ": west-east") << " section, row " << r;
      // the section reads the bump's top at the city
      EXPECT_GE(*std::max_element(row.begin(), row.end()), 19.0) << c.what << " row " << r;
      // the same columns of the stored coordinates
      const std::size_t i0 = static_cast<std::size_t>(a - first), i1 = static_cast<std::size_t>(b - first) - 1;
      const double w0 = where.v[static_cast<std::size_t>(r * d.nx) + i0], w1 = where.v[static_cast<std::size_t>(r * d.nx) + i1];
      const double e0 = std::fabs(w0 - ends[s][0]) * km_per_degree[s], e1 = std::fabs(w1 - ends[s][1]) * km_per_degree[s];
      end_km = std::max({end_km, e0, e1});
      // each column's value is eccodes' decode at the column's point (the
      // stored latitude and longitude the section reads there), taken
      // between the sixteen points around it of the window of the grid the
      // section read, thinned as it was, of the message of the row's level
      // (eccodes' packings give the bump each their own way: the closest
      // of the messages)
      ASSERT_EQ(seen[s], 3) << c.what << ": no window lines for the section in the run log";
      double row_dv = 1e300;
      for (std::size_t m = 0; m < nd; ++m) {
        double worst = 0;
        for (std::size_t i = i0; i <= i1; ++i) {
          const std::size_t at = static_cast<std::size_t>(r * d.nx) + i;
          double want = 0;
          if (!g.interpolate(decoded[m], window[s], slat.v[at], -slon.v[at], want)) continue;
          worst = std::max(worst, std::fabs(d.v[at] - (want - 273.15)));
        }
        row_dv = std::min(row_dv, worst);
      }
      sect_dv = std::max(sect_dv, row_dv);
      EXPECT_LE(row_dv, 2e-3) << c.what << (s == 0 ? ": north-south" : ": west-east") << " section, row " << r
                              << ": the values are not eccodes' decode at the section's points";
      EXPECT_LE(std::max(e0, e1), c.mesh_km) << c.what << (s == 0 ? ": north-south" : ": west-east")
                                               << " section reads " << w0 << " to " << w1 << ", row " << r;
    }
    EXPECT_GE(checked, static_cast<int>(nd)) << c.what << ": a level of each packing in the section";
  }
  for (std::size_t m = 0; m < nd; ++m)
    std::printf("| %s | %s | converted | %.3g | %.1f km |\n", c.what, done[m]->name, maxv[m], std::max(err_km, end_km));
  for (const std::string& r : refused) std::printf("| %s | %s | refused |  |  |\n", c.what, r.c_str());
  std::printf("%s: coordinates within %.3g degrees of eccodes', the bump found %.1f km from %s, the sections' ends %.1f km "
              "from where they are meant to be, their values within %.3g of eccodes' decode there\n",
              c.what, maxgeo, err_km, c.city, end_km, sect_dv);
}

INSTANTIATE_TEST_SUITE_P(Grids, Placement, ::testing::ValuesIn(GRIDS));

// A latitude-longitude grid that goes round the earth from 0 E, rows from
// the south (south to north, step degrees apart), made by eccodes.
bool make_round_grid(EcGrid& g, const std::string& dir, int nx, int ny, double south, double north, double step) {
  char keys[400];
  std::snprintf(keys, sizeof keys,
                "Ni=%d,Nj=%d,latitudeOfFirstGridPointInDegrees=%.3f,longitudeOfFirstGridPointInDegrees=0,"
                "latitudeOfLastGridPointInDegrees=%.3f,longitudeOfLastGridPointInDegrees=%.2f,"
                "iDirectionIncrementInDegrees=%.2f,jDirectionIncrementInDegrees=%.2f",
                nx, ny, south, north, 360.0 - step, step, step);
  return g.make(dir, 0, std::string("shapeOfTheEarth=6,") + keys, nx, ny);
}

// DUMP ALON gives each point's own longitude on converted global grids of
// 1, 0.5 and 0.25 degrees (the sizes older files stored with offsets): each
// dumped point's value names its column and row, whose longitude eccodes
// gives.
TEST_F(ConvertedLongitudes, DumpAlonIsEachPointsLongitudeOnGlobalGrids) {
  const struct {
    int nx, ny;
    double step;
    const char* data;
  } grids[] = {{360, 181, 1.0, "26121512.L360"}, {720, 361, 0.5, "26121512.L720"}, {1440, 721, 0.25, "26121512.L1440"}};
  for (const auto& gr : grids) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    EcGrid g;
    ASSERT_TRUE(make_round_grid(g, tmp.path(), gr.nx, gr.ny, -90, 90, gr.step)) << g.why;
    // height = the point's column (DUMP writes five digits); its row is
    // the one of its latitude
    std::vector<double> v(g.lat.size());
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>(k % static_cast<std::size_t>(gr.nx));
    const std::string grib = tmp.path() + "/index.grib2";
    ASSERT_TRUE(g.write(grib, {{3, 5, 500, v}})) << g.why;
    const std::string log = convert_in(pd, grib, tmp.path());
    ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + gr.data))) << log;
    pd.write_text("MACROS/CHK.CMD", "FULG\nDUMP HGHT 500\nDUMP ALON SFC\nDUMP ALAT SFC\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {gr.data, "CHK."}, 300, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 3u) << pd.read_text("ZORVANTIX.LOG");
    ASSERT_EQ(d[0].v.size(), d[1].v.size());
    double worst = 0;
    for (std::size_t k = 0; k < d[0].v.size(); ++k) {
      const long i = std::lround(d[0].v[k]), j = std::lround((d[2].v[k] + 90.0) / gr.step);
      ASSERT_TRUE(i >= 0 && i < gr.nx && j >= 0 && j < gr.ny) << k;
      const std::size_t idx = static_cast<std::size_t>(j * gr.nx + i);
      EXPECT_NEAR(d[2].v[k], g.lat[idx], 1e-3);
      double diff = std::fabs(d[1].v[k] - (-g.lon[idx]));  // west-positive
      diff = std::min(diff, std::fabs(diff - 360.0));
      worst = std::max(worst, diff);
    }
    EXPECT_LE(worst, 1e-3) << gr.data << ": DUMP ALON against eccodes' longitudes";
    std::printf("%s: DUMP ALON of %zu points, largest difference from eccodes %.3g degrees\n", gr.data, d[0].v.size(),
                worst);
  }
}

// DRCT, DDFF and DDDD on converted winds: along the grid's axes on the
// secant Lambert grid (the turn the direction needs from the grid's own
// north, the bearing eccodes' neighbouring points give), and east and north
// on a latitude-longitude grid; the direction the winds were made with
// comes back.
TEST_F(ConvertedWinds, DirectionWordsGiveTheTrueDirection) {
  const struct {
    int tpl;
    std::string keys;
    const char* data;
    bool grid_axes;
  } grids[] = {
      {30, std::string("resolutionAndComponentFlags=8,") + GRIDS[0].keys, "26121512.C70", true},
      {20, std::string("resolutionAndComponentFlags=8,") + GRIDS[2].keys, "26121512.P70", true},
      {30, std::string("resolutionAndComponentFlags=0,") + GRIDS[0].keys, "26121512.C70", false},
      {0, "resolutionAndComponentFlags=0,Ni=70,Nj=70,latitudeOfFirstGridPointInDegrees=20,"
          "longitudeOfFirstGridPointInDegrees=0,latitudeOfLastGridPointInDegrees=89,longitudeOfLastGridPointInDegrees=69,"
          "iDirectionIncrementInDegrees=1,jDirectionIncrementInDegrees=1",
       "26121512.L70", false},
  };
  for (const auto& gr : grids) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    EcGrid g;
    ASSERT_TRUE(g.make(tmp.path(), gr.tpl, "shapeOfTheEarth=6,Nx=70,Ny=70," + gr.keys, 70, 70)) << g.why;
    const int n = 70;
    std::vector<double> u(g.lat.size()), v(g.lat.size()), want(g.lat.size());
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(j * n + i);
        // the bearing of the grid's y axis at the point
        double beta = 0;
        if (gr.grid_axes) {
          // toward the next row, or away from the row below on the last
          beta = j + 1 < n ? bearing(g.lat[k], g.lon[k], g.lat[k + n], g.lon[k + n])
                           : bearing(g.lat[k], g.lon[k], g.lat[k - n], g.lon[k - n]) + 180.0;
        }
        const double dir = 200.0 + 2.0 * i - 0.5 * j, spd = 5.0 + 0.1 * j;  // from
        want[k] = dir;
        u[k] = -spd * std::sin((dir - beta) * kRad);
        v[k] = -spd * std::cos((dir - beta) * kRad);
      }
    const std::string grib = tmp.path() + "/wind.grib2";
    ASSERT_TRUE(g.write(grib, {{2, 2, 850, u}, {2, 3, 850, v}})) << g.why;
    const std::string log = convert_in(pd, grib, tmp.path());
    ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + gr.data))) << log;
    pd.write_text("MACROS/CHK.CMD", "FULG\nDUMP DRCT WIND 850\nDUMP DDFF WIND 850\nDUMP DDDD WIND 850\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {gr.data, "CHK."}, 300, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 3u) << pd.read_text("ZORVANTIX.LOG");
    double worst = 0;
    ASSERT_EQ(d[0].v.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      double diff = std::fabs(d[0].v[k] - want[k]);
      diff = std::min(diff, std::fabs(diff - 360.0));
      worst = std::max(worst, diff);
      // DDDD is the direction too
      double dd = std::fabs(d[2].v[k] - want[k]);
      dd = std::min(dd, std::fabs(dd - 360.0));
      EXPECT_LE(dd, 0.5) << gr.data << " DDDD point " << k;
    }
    EXPECT_LE(worst, 0.5) << gr.data << (gr.grid_axes ? " (winds along the grid's axes)" : " (winds east and north)");
    std::printf("%s, winds %s: DRCT largest difference %.3g degrees\n", gr.data,
                gr.grid_axes ? "along the grid's axes" : "east and north", worst);
  }
}

// One run, one file: messages of one run and grid whose resolution and
// component flags differ (winds relative to the grid's axes, the scalars
// not) go into one data file, made by grib_set from the shared 2 m
// temperature message of 6 February 2008 12 UTC (16 x 31 points, 2
// degrees): the temperature at hours 0 and 6 as it is, u and v at 850 hPa
// flagged relative to the grid at hours 0 and 6.  WIND 850 BARB finds both
// components, and DUMP gives eccodes' values (on a latitude-longitude grid
// the grid's axes are east and north).
TEST_F(OneRunOneFile, FieldsWhoseWindFlagDiffersGoIntoOneFile) {
  const std::string src = zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2";
  if (!fs::exists(src)) ZV_SKIP_MISSING() << "the shared GRIB2 files";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const zvtest::Beside tmp(pd, "-tmp");
  fs::create_directories(tmp.path());
  const std::string wind = "typeOfFirstFixedSurface=100,scaleFactorOfFirstFixedSurface=0,"
                           "scaledValueOfFirstFixedSurface=85000,resolutionAndComponentFlags=56,parameterCategory=2,";
  const struct {
    const char* name;
    std::string keys;
  } msgs[] = {
      {"t0", "forecastTime=0"},
      {"u0", wind + "parameterNumber=2,offsetValuesBy=-270"},
      {"v0", wind + "parameterNumber=3,offsetValuesBy=-275"},
      {"t6", "forecastTime=6"},
      {"u6", wind + "parameterNumber=2,forecastTime=6,offsetValuesBy=-272"},
      {"v6", wind + "parameterNumber=3,forecastTime=6,offsetValuesBy=-277"},
  };
  std::string run;
  for (const auto& m : msgs) {
    const std::string f = tmp.path() + "/" + m.name + ".grib2";
    ASSERT_EQ(ask_tool({"grib_set", "-s", m.keys, src, f}, "", tmp.path() + "/set.out", {4}), 0)
        << slurp(tmp.path() + "/set.out");
    run += slurp(f);
  }
  const std::string grib = tmp.path() + "/run.grib2";
  std::ofstream(grib, std::ios::binary) << run;
  const std::string log = convert_in(pd, grib, tmp.path());
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(pd.at("MODEL")))
    if (e.is_regular_file() && e.path().filename().string().rfind("08020612.", 0) == 0)
      made.push_back(e.path().filename().string());
  ASSERT_EQ(made, std::vector<std::string>{"08020612.L16"}) << log;
  // eccodes' decode of u and v at hour 0
  std::vector<double> lat, lon, want[2];
  for (int c = 0; c < 2; ++c) {
    const std::string data = tmp.path() + "/data.txt";
    ASSERT_EQ(ask_tool({"grib_get_data", "-F", "%.9g", tmp.path() + (c ? "/v0.grib2" : "/u0.grib2")}, "", data), 0);
    std::istringstream in(slurp(data));
    std::string head;
    std::getline(in, head);
    lat.clear();
    lon.clear();
    for (double la = 0, lo = 0, x = 0; in >> la >> lo >> x;) {
      lat.push_back(la);
      lon.push_back(lo);
      want[c].push_back(x);
    }
    ASSERT_EQ(want[c].size(), 16u * 31u);
  }
  pd.write_text("MACROS/CHK.CMD", "FULG\nDUMP UGRD 850\nDUMP VGRD 850\nWIND 850 BARB\nDUMP TEMP 2M\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"08020612.L16", "CHK."}, 300, why), 0) << why;
  const std::string zlog = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(zlog.find("IS NOT IN THE FILE"), std::string::npos) << zlog;
  const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 3u) << zlog;
  const double south = *std::min_element(lat.begin(), lat.end()), west = *std::min_element(lon.begin(), lon.end());
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(d[c].nx, 16);
    ASSERT_EQ(d[c].ny, 31);
    for (std::size_t k = 0; k < lat.size(); ++k) {
      // DUMP's rows from the south
      const long j = std::lround((lat[k] - south) / 2.0), i = std::lround((lon[k] - west) / 2.0);
      EXPECT_NEAR(d[c].v[static_cast<std::size_t>(j * 16 + i)], want[c][k], 1e-3) << (c ? "VGRD" : "UGRD") << " " << k;
    }
  }
}

// Winds flagged relative to the grid in a file whose first message says
// east and north (and the other way round) on the secant Lambert grid: the
// two components are turned into the file's sense, so that DUMP UGRD and
// VGRD give the east and north components the winds were made with (or the
// grid's own, when the file's winds are along the grid's axes) and DRCT the
// direction, the grid's north taken from the bearing of eccodes'
// neighbouring points.
TEST_F(OneRunOneFile, GridRelativeWindsAreTurnedIntoTheFilesSense) {
  for (const bool scalar_first : {true, false}) {
    SCOPED_TRACE(scalar_first ? "earth-relative temperature first" : "grid-relative winds first");
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    EcGrid g;
    ASSERT_TRUE(g.make(tmp.path(), 30, "shapeOfTheEarth=6,Nx=70,Ny=70,resolutionAndComponentFlags=0," +
                                           std::string(GRIDS[0].keys), 70, 70)) << g.why;
    const int n = 70;
    std::vector<double> u(g.lat.size()), v(g.lat.size()), ue(g.lat.size()), ve(g.lat.size()), dir(g.lat.size()),
        t(g.lat.size(), 250.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(j * n + i);
        const double beta = j + 1 < n ? bearing(g.lat[k], g.lon[k], g.lat[k + n], g.lon[k + n])
                                      : bearing(g.lat[k], g.lon[k], g.lat[k - n], g.lon[k - n]) + 180.0;
        dir[k] = 200.0 + 2.0 * i - 0.5 * j;
        const double spd = 5.0 + 0.1 * j;
        u[k] = -spd * std::sin((dir[k] - beta) * kRad);
        v[k] = -spd * std::cos((dir[k] - beta) * kRad);
        ue[k] = -spd * std::sin(dir[k] * kRad);
        ve[k] = -spd * std::cos(dir[k] * kRad);
      }
    const std::string temp = tmp.path() + "/t.grib2", w0 = tmp.path() + "/w0.grib2", w8 = tmp.path() + "/w8.grib2";
    ASSERT_TRUE(g.write(temp, {{0, 0, 850, t}})) << g.why;
    ASSERT_TRUE(g.write(w0, {{2, 2, 850, u}, {2, 3, 850, v}})) << g.why;
    ASSERT_EQ(ask_tool({"grib_set", "-s", "resolutionAndComponentFlags=8", w0, w8}, "", tmp.path() + "/set.out", {4}), 0);
    const std::string grib = tmp.path() + "/run.grib2";
    std::ofstream(grib, std::ios::binary) << (scalar_first ? slurp(temp) + slurp(w8) : slurp(w8) + slurp(temp));
    const std::string log = convert_in(pd, grib, tmp.path());
    ASSERT_TRUE(fs::exists(pd.at("MODEL/26121512.C70"))) << log;
    EXPECT_FALSE(fs::exists(pd.at("MODEL/26121512.C70A"))) << log;
    pd.write_text("MACROS/CHK.CMD", "FULG\nDUMP UGRD 850\nDUMP VGRD 850\nDUMP DRCT WIND 850\nDUMP TEMP 850\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121512.C70", "CHK."}, 300, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 4u) << pd.read_text("ZORVANTIX.LOG");
    ASSERT_EQ(d[0].v.size(), u.size());
    double worst_uv = 0, worst_dir = 0;
    for (std::size_t k = 0; k < u.size(); ++k) {
      const double wu = scalar_first ? ue[k] : u[k], wv = scalar_first ? ve[k] : v[k];
      worst_uv = std::max({worst_uv, std::fabs(d[0].v[k] - wu), std::fabs(d[1].v[k] - wv)});
      double dd = std::fabs(d[2].v[k] - dir[k]);
      worst_dir = std::max(worst_dir, std::min(dd, std::fabs(dd - 360.0)));
    }
    EXPECT_LE(worst_uv, 0.1);
    EXPECT_LE(worst_dir, 0.5);
    std::printf("%s: u, v largest difference %.3g m/s, DRCT %.3g degrees\n",
                scalar_first ? "grid-relative winds turned to east and north" : "winds kept along the grid's axes",
                worst_uv, worst_dir);
  }
}

// Files whose hours, statistics and scanning orders vary.

// A program folder with the shipped tree, and a work folder beside it.
struct Workspace {
  zvtest::ProgDir pd;
  zvtest::Beside tmp{pd, "-tmp"};
  Workspace() {
    pd.copy_default_tree();
    fs::create_directories(tmp.path());
  }
};

// eccodes' points and values with their coordinates (grib_get_data),
// message n of a file.
struct EcPoint {
  double lat, lon, v;
};
std::vector<EcPoint> ec_points(const std::string& file, int n, const std::string& dir) {
  const std::string data = dir + "/points.txt";
  std::vector<EcPoint> pts;
  if (ask_tool({"grib_get_data", "-F", "%.9g", "-L", "%.7f %.7f", "-w", "count=" + std::to_string(n), file}, "", data) != 0)
    return pts;
  std::istringstream in(slurp(data));
  std::string head;
  std::getline(in, head);
  for (EcPoint p{}; in >> p.lat >> p.lon >> p.v;) {
    if (p.lon > 180) p.lon -= 360;
    pts.push_back(p);
  }
  return pts;
}

// The largest difference between a dumped grid and eccodes' values turned
// into the dump's units (unit), each point found at its coordinates among
// the grid's points in the QDX order (lat, lon: eccodes' coordinates of
// the points of a message scanned from the south-west, rows west to east).
double worst_difference(const zvtest::DumpedGrid& d, const std::vector<EcPoint>& ec, const std::vector<double>& lat,
                        const std::vector<double>& lon, const std::function<double(double)>& unit) {
  if (d.v.size() != lat.size() || ec.size() != lat.size()) return 1e30;
  double worst = 0;
  for (const EcPoint& p : ec) {
    std::size_t at = lat.size();
    for (std::size_t k = 0; k < lat.size(); ++k)
      if (std::fabs(lat[k] - p.lat) < 1e-4 && std::fabs(std::remainder(lon[k] - p.lon, 360.0)) < 1e-4) at = k;
    if (at == lat.size()) return 1e30;
    worst = std::max(worst, std::fabs(d.v[at] - unit(p.v)));
  }
  return worst;
}

const std::string LATLON_12X10 =
    "Ni=12,Nj=10,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=250,"
    "latitudeOfLastGridPointInDegrees=48,longitudeOfLastGridPointInDegrees=272,"
    "iDirectionIncrementInDegrees=2,jDirectionIncrementInDegrees=2";

// grib_filter lines of a level: type of the first fixed surface, its value.
std::string level_keys(int type, int value) {
  return "set typeOfFirstFixedSurface=" + std::to_string(type) + ";\nset scaleFactorOfFirstFixedSurface=0;\n" +
         "set scaledValueOfFirstFixedSurface=" + std::to_string(value) + ";\n";
}

// grib_filter lines of a statistic over hours start to start + length
// (code table 4.10: 0 average, 1 accumulation, 2 maximum, 3 minimum).
std::string period_keys(int process, int start, int length) {
  return "set productDefinitionTemplateNumber=8;\nset typeOfStatisticalProcessing=" + std::to_string(process) +
         ";\nset forecastTime=" + std::to_string(start) + ";\nset indicatorOfUnitForTimeRange=1;\n" +
         "set lengthOfTimeRange=" + std::to_string(length) + ";\n";
}

double celsius(double k) { return k - 273.15; }
double hpa(double pa) { return pa / 100.0; }
double as_is(double v) { return v; }

// Files of one forecast hour, as a forecaster downloads them, and of two,
// whose first hour is 0, 6 or 120 (the converter writes the map's
// geometry at hour 0 and the surface): at every hour the file holds, a
// field at 850 hPa, 2 m, 10 m, mean sea level and the surface DUMPs as
// eccodes decodes it, with the hour set on a line of its own or after the
// field on its line, and draws.
TEST_F(OneHourFiles, EveryKindOfLevelDumpsAtEveryHourTheFileHolds) {
  const struct {
    const char *field, *level;
    int cat, num, type, value;
    double base;
    double (*unit)(double);
  } levels[] = {
      {"TEMP", "850", 0, 0, 100, 85000, 285.0, celsius}, {"TEMP", "2M", 0, 0, 103, 2, 290.0, celsius},
      {"UGRD", "10M", 2, 2, 103, 10, 5.0, as_is},       {"PMSL", "MSL", 3, 1, 101, 0, 101300.0, hpa},
      {"PRES", "SFC", 3, 0, 1, 0, 95000.0, hpa},
  };
  const std::vector<std::vector<int>> files = {{0, 3}, {6}, {120, 126}};
  for (const std::vector<int>& hours : files) {
    SCOPED_TRACE("a file of hours " + std::to_string(hours.front()) + (hours.size() > 1 ? " and " + std::to_string(hours.back()) : std::string()));
    const Workspace w;
    const zvtest::ProgDir& pd = w.pd;
    const zvtest::Beside& tmp = w.tmp;
    EcGrid g;
    ASSERT_TRUE(g.make(tmp.path(), 0, "shapeOfTheEarth=6," + LATLON_12X10, 12, 10)) << g.why;
    std::string all, macro = "FULG\n";
    int n = 0;
    for (const int h : hours) {
      macro += "SFHR " + std::to_string(h) + "\n";
      for (const auto& l : levels) {
        std::vector<double> v(g.lat.size());
        for (std::size_t k = 0; k < v.size(); ++k)
          v[k] = l.base + (l.base > 1000 ? 40.0 : 0.5) * (std::sin(g.lat[k] / 7.0 + h) + 0.3 * std::cos(g.lon[k] / 5.0 + n));
        const std::string one = tmp.path() + "/m" + std::to_string(++n) + ".grib2";
        ASSERT_TRUE(g.write(one, {{l.cat, l.num, 0, v, "grid_simple", 0,
                                   level_keys(l.type, l.value) + "set forecastTime=" + std::to_string(h) + ";\n"}}))
            << g.why;
        all += slurp(one);
        macro += std::string("DUMP ") + l.field + " " + l.level + "\n";
      }
    }
    // the one-line forms, at the last hour after the first
    for (const auto& l : levels)
      macro += std::string("SFHR ") + std::to_string(hours.front()) + "\nDUMP " + l.field + " " + l.level + "/SFHR " +
               std::to_string(hours.back()) + "\n";
    macro += std::string("SFHR ") + std::to_string(hours.back()) + "\nTEMP 2M\nPMSL MSL\nUGRD 10M\n";
    const std::string grib = tmp.path() + "/run.grib2";
    std::ofstream(grib, std::ios::binary) << all;
    const std::string log = convert_in(pd, grib, tmp.path());
    ASSERT_TRUE(fs::exists(pd.at("MODEL/26121512.L12"))) << log;
    pd.write_text("MACROS/CHK.CMD", macro);
    std::string why;
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121512.L12", "CHK."}, 300, why), 0) << why;
    const std::string zlog = pd.read_text("ZORVANTIX.LOG");
    EXPECT_EQ(zlog.find("IS NOT IN THE FILE"), std::string::npos) << zlog;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    const std::size_t nl = std::size(levels);
    ASSERT_EQ(d.size(), hours.size() * nl + nl) << zlog;
    for (std::size_t k = 0; k < d.size(); ++k) {
      // the dumps by hour, then the one-line forms at the last hour
      const std::size_t lv = k % nl, msg = k < hours.size() * nl ? k : (hours.size() - 1) * nl + lv;
      const auto ec = ec_points(grib, static_cast<int>(msg) + 1, tmp.path());
      const double worst = worst_difference(d[k], ec, g.lat, g.lon, levels[lv].unit);
      EXPECT_LE(worst, 2e-3) << "dump " << k + 1 << ": " << levels[lv].field << " " << levels[lv].level;
    }
  }
}

// A file of one forecast hour (6), whose hour 0 holds only the map's
// geometry, opens at hour 6; asked at hour 0 the refusal names the hours at
// which the field is there, as a line of a macro and with the hour set on
// the line before, and the field is had at hour 6.
TEST_F(OneHourFiles, AFieldAskedAtAnHourItLacksIsRefusedWithItsHours) {
  const Workspace w;
  const zvtest::ProgDir& pd = w.pd;
  const zvtest::Beside& tmp = w.tmp;
  EcGrid g;
  ASSERT_TRUE(g.make(tmp.path(), 0, "shapeOfTheEarth=6," + LATLON_12X10, 12, 10)) << g.why;
  std::vector<double> v(g.lat.size());
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = 290.0 + 0.01 * static_cast<double>(k);
  const std::string grib = tmp.path() + "/run.grib2";
  ASSERT_TRUE(g.write(grib, {{0, 0, 0, v, "grid_simple", 0, level_keys(103, 2) + "set forecastTime=6;\n"}})) << g.why;
  const std::string log = convert_in(pd, grib, tmp.path());
  ASSERT_TRUE(fs::exists(pd.at("MODEL/26121512.L12"))) << log;
  const std::string said = "TEMP IS NOT IN THE FILE AT HOUR 0 (HOURS OF TEMP IN THE FILE: 6)";
  for (const char* field : {"DUMP TEMP 2M", "TEMP 850"}) {
    SCOPED_TRACE(field);
    std::string why;
    const std::string errfile = tmp.path() + "/err.txt";
    pd.write_text("MACROS/ATZERO.CMD", std::string("EMAC\nSFHR 0\n") + field + "\n");
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121512.L12", "ATZERO."}, 300, why, errfile), 3) << why;
    EXPECT_NE(slurp(errfile).find(said), std::string::npos) << slurp(errfile);
    EXPECT_NE(slurp(errfile).find("(line 3 of MACROS/ATZERO.CMD)"), std::string::npos) << slurp(errfile);
  }
  // Opened as it is, the file shows hour 6, where the field is.
  {
    std::string why;
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121512.L12", "DUMP TEMP 2M"}, 300, why), 0) << why;
    EXPECT_EQ(zvtest::read_grid_dump(pd.read_text("GRIDS.OUT")).size(), 1u);
  }
  // At hour 6 the field is there, as eccodes decodes it (kelvin to Celsius).
  pd.write_text("MACROS/ATSIX.CMD", "EMAC\nSFHR 6\nDUMP TEMP 2M\n");
  std::string why;
  EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121512.L12", "ATSIX."}, 300, why), 0) << why;
  const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 1u);
  const auto ec = ec_points(grib, 1, tmp.path());
  EXPECT_LE(worst_difference(d[0], ec, g.lat, g.lon, celsius), 2e-3);
}

// Statistics over a period (template 4.8) beside the fields of the hour:
// a maximum and a minimum 2 m temperature as ECMWF codes them (the
// temperature's own parameter) are TMAX and TMIN, NCEP's own maximum
// temperature parameter TMAX; ECMWF's total precipitation (metres, from
// the run) TPCP in millimetres, a later accumulation PnnM; its mean
// sea-level pressure PMSL.  An average or a maximum no field holds, and a
// convective accumulation that does not start at the run (CPCP does), are
// named and skipped; the 2 m temperature, 850 hPa temperature and 10 m
// wind of the hour that come after the statistics are written as they are.
// (DUMP gives TEMP in degrees Celsius, TMAX and TMIN in kelvin as stored,
// pressures in hPa.)
TEST_F(PeriodStatistics, MaximaMinimaAndAccumulationsGoToTheirOwnFields) {
  const Workspace w;
  const zvtest::ProgDir& pd = w.pd;
  const zvtest::Beside& tmp = w.tmp;
  EcGrid g;
  ASSERT_TRUE(g.make(tmp.path(), 0, "shapeOfTheEarth=6," + LATLON_12X10, 12, 10)) << g.why;
  const std::string t2 = level_keys(103, 2), sfc = level_keys(1, 0), ecmwf = "set centre=98;\n",
                    ncep = "set centre=7;\n", hour6 = "set forecastTime=6;\n";
  const struct {
    int cat, num;
    std::string keys;
    double base, spread;
    const char* dump;     // the DUMP line, at the hour before it; null: skipped
    double (*unit)(double);
    const char* skipped;  // the log's words
  } msgs[] = {
      {0, 0, ecmwf + t2 + period_keys(2, 0, 6), 300.0, 3.0, "DUMP TMAX 2M", as_is, nullptr},
      {0, 0, ecmwf + t2 + period_keys(3, 0, 6), 280.0, 3.0, "DUMP TMIN 2M", as_is, nullptr},
      {0, 0, ecmwf + level_keys(100, 85000) + period_keys(0, 0, 6), 305.0, 1.0, nullptr, nullptr,
       "SKIPPED, discipline 0 category 0 number 0, template 4.8: 6-hour average of TEMP from hour 0: no field holds"},
      {2, 2, ecmwf + level_keys(103, 10) + period_keys(2, 0, 6), 30.0, 1.0, nullptr, nullptr,
       "SKIPPED, discipline 0 category 2 number 2, template 4.8: 6-hour maximum of UGRD from hour 0: no field holds"},
      {0, 0, ecmwf + t2 + period_keys(0, 0, 6), 291.0, 1.0, nullptr, nullptr,
       "6-hour average of TEMP from hour 0: no field holds"},
      {0, 0, hour6 + t2, 290.0, 2.0, "DUMP TEMP 2M", celsius, nullptr},
      {0, 0, hour6 + level_keys(100, 85000), 285.0, 1.0, "DUMP TEMP 850", celsius, nullptr},
      {2, 2, hour6 + level_keys(103, 10), 5.0, 1.0, "DUMP UGRD 10M", as_is, nullptr},
      {3, 0, ecmwf + hour6 + level_keys(101, 0), 101300.0, 500.0, "DUMP PMSL MSL", hpa, nullptr},
      {1, 193, sfc + period_keys(1, 0, 6), 0.004, 0.003, "DUMP TPCP SFC", [](double m) { return m * 1000.0; },
       nullptr},
      {1, 10, sfc + period_keys(1, 0, 6), 3.0, 2.0, "DUMP CPCP SFC", as_is, nullptr},
      {1, 8, ncep + sfc + period_keys(1, 6, 6), 7.0, 5.0, "SFHR 12\nDUMP P06M SFC", as_is, nullptr},
      {1, 10, sfc + period_keys(1, 6, 6), 3.0, 2.0, nullptr, nullptr,
       "accumulation of CPCP over hours 6 to 12: CPCP is the accumulation from the run's start, not converted"},
      {0, 4, t2 + period_keys(2, 6, 6), 302.0, 3.0, "DUMP TMAX 2M", as_is, nullptr},
  };
  std::string all, macro = "FULG\nSFHR 6\n";
  std::vector<int> dumped;
  for (std::size_t m = 0; m < std::size(msgs); ++m) {
    std::vector<double> v(g.lat.size());
    for (std::size_t k = 0; k < v.size(); ++k)
      v[k] = msgs[m].base + msgs[m].spread * std::sin(g.lat[k] / 5.0 + g.lon[k] / 9.0 + static_cast<double>(m));
    const std::string one = tmp.path() + "/m" + std::to_string(m + 1) + ".grib2";
    ASSERT_TRUE(g.write(one, {{msgs[m].cat, msgs[m].num, 0, v, "grid_simple", 0, msgs[m].keys}})) << g.why;
    all += slurp(one);
    if (msgs[m].dump) {
      macro += std::string(msgs[m].dump) + "\n";
      dumped.push_back(static_cast<int>(m));
    }
  }
  const std::string grib = tmp.path() + "/run.grib2";
  std::ofstream(grib, std::ios::binary) << all;
  const std::string log = convert_in(pd, grib, tmp.path());
  ASSERT_TRUE(fs::exists(pd.at("MODEL/26121512.L12"))) << log;
  EXPECT_NE(log.find(" 4 named and skipped, 0 damaged"), std::string::npos) << log;
  for (std::size_t m = 0; m < std::size(msgs); ++m)
    if (msgs[m].skipped) {
      EXPECT_NE(log.find("run.grib2 message " + std::to_string(m + 1) + ": "), std::string::npos) << log;
    }
  for (const auto& msg : msgs)
    if (msg.skipped) {
      EXPECT_NE(log.find(msg.skipped), std::string::npos) << log;
    }
  EXPECT_EQ(log.find("already written"), std::string::npos) << log;
  pd.write_text("MACROS/CHK.CMD", macro);
  std::string why;
  EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121512.L12", "CHK."}, 300, why), 0) << why;
  const std::string zlog = pd.read_text("ZORVANTIX.LOG");
  const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), dumped.size()) << zlog;
  for (std::size_t k = 0; k < d.size(); ++k) {
    const auto& msg = msgs[static_cast<std::size_t>(dumped[k])];
    const double worst =
        worst_difference(d[k], ec_points(grib, dumped[k] + 1, tmp.path()), g.lat, g.lon, msg.unit);
    EXPECT_LE(worst, 2e-3 * std::max(1.0, std::fabs(msg.unit(msg.base)) / 100.0)) << msg.dump;
  }
}

// One run on one grid is one file, whatever order its messages scan the
// points in: a latitude-longitude grid and a Lambert grid, one message
// scanned from the south-west, the others from the north-west, from the
// south-east and column by column, each made of the values of a message
// scanned from the south-west with the scanning mode and first point
// changed.  Each level DUMPs as the scanning mode places those values
// (eccodes' decode of the message scanned from the south-west, read in
// the mode's order), and on the latitude-longitude grid as eccodes decodes
// the message itself, point by point at eccodes' coordinates (eccodes
// 2.28's Lambert points run north and east of the first whatever the mode).
TEST_F(OneRunOneFile, MessagesInAnotherScanningOrderGoIntoTheRunsFile) {
  const struct {
    int tpl;
    std::string keys;
    int nx, ny;
    const char* data;
  } grids[] = {
      {0, LATLON_12X10, 12, 10, "26121512.L12"},
      {30, "Nx=20,Ny=20," + std::string(GRIDS[0].keys), 20, 20, "26121512.C20"},
  };
  // the scanning modes and the first point's index among the points
  // scanned from the south-west (column, row)
  const struct {
    int mode, i, j, hpa;
  } scans[] = {{64, 0, 0, 850}, {0, 0, -1, 700}, {192, -1, 0, 500}, {96, 0, 0, 300}};
  // the message's k-th value's column and row (from the south-west)
  auto place = [](int mode, int k, int nx, int ny, int& i, int& j) {
    const int a = mode & 32 ? k / ny : k % nx, b = mode & 32 ? k % ny : k / nx;
    i = mode & 128 ? nx - 1 - a : a;
    j = mode & 64 ? b : ny - 1 - b;
  };
  auto east = [](double lon) { return lon < 0 ? lon + 360.0 : lon; };
  for (const auto& gr : grids) {
    SCOPED_TRACE(gr.data);
    const Workspace w;
    const zvtest::ProgDir& pd = w.pd;
    const zvtest::Beside& tmp = w.tmp;
    EcGrid g;
    ASSERT_TRUE(g.make(tmp.path(), gr.tpl, "shapeOfTheEarth=6,resolutionAndComponentFlags=8," + gr.keys, gr.nx, gr.ny))
        << g.why;
    std::string all, macro = "FULG\n";
    for (const auto& s : scans) {
      std::vector<double> v(g.lat.size());
      for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = 270.0 + 0.3 * static_cast<double>(k % static_cast<std::size_t>(gr.nx)) +
               0.7 * static_cast<double>(k / static_cast<std::size_t>(gr.nx)) + s.hpa / 100.0;
      const std::string south = tmp.path() + "/s" + std::to_string(s.hpa) + ".grib2",
                        one = tmp.path() + "/m" + std::to_string(s.hpa) + ".grib2";
      ASSERT_TRUE(g.write(south, {{0, 0, s.hpa, v}})) << g.why;
      // the same values read in the other order: eccodes' decode is what
      // the file holds
      const int i = s.i < 0 ? gr.nx - 1 : s.i, j = s.j < 0 ? gr.ny - 1 : s.j;
      const std::size_t first = static_cast<std::size_t>(j * gr.nx + i), last = g.lat.size() - 1 - first;
      char keys[512];
      if (gr.tpl == 0)
        std::snprintf(keys, sizeof keys,
                      "scanningMode=%d,latitudeOfFirstGridPointInDegrees=%.6f,longitudeOfFirstGridPointInDegrees=%.6f,"
                      "latitudeOfLastGridPointInDegrees=%.6f,longitudeOfLastGridPointInDegrees=%.6f",
                      s.mode, g.lat[first], east(g.lon[first]), g.lat[last], east(g.lon[last]));
      else
        std::snprintf(keys, sizeof keys,
                      "scanningMode=%d,latitudeOfFirstGridPointInDegrees=%.6f,longitudeOfFirstGridPointInDegrees=%.6f",
                      s.mode, g.lat[first], east(g.lon[first]));
      ASSERT_EQ(ask_tool({"grib_set", "-s", keys, south, one}, "", tmp.path() + "/set.out", {4}), 0)
          << slurp(tmp.path() + "/set.out");
      all += slurp(one);
      macro += "DUMP TEMP " + std::to_string(s.hpa) + "\n";
    }
    const std::string grib = tmp.path() + "/run.grib2";
    std::ofstream(grib, std::ios::binary) << all;
    const std::string log = convert_in(pd, grib, tmp.path());
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(pd.at("MODEL")))
      if (e.is_regular_file() && e.path().filename().string().rfind("26121512.", 0) == 0)
        made.push_back(e.path().filename().string());
    ASSERT_EQ(made, std::vector<std::string>{gr.data}) << log;
    pd.write_text("MACROS/CHK.CMD", macro);
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {gr.data, "CHK."}, 300, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), std::size(scans)) << pd.read_text("ZORVANTIX.LOG");
    for (std::size_t k = 0; k < d.size(); ++k) {
      const auto& s = scans[k];
      const auto raw = ec_points(tmp.path() + "/s" + std::to_string(s.hpa) + ".grib2", 1, tmp.path());
      ASSERT_EQ(raw.size(), g.lat.size());
      ASSERT_EQ(d[k].v.size(), g.lat.size());
      double worst = 0;
      for (int m = 0; m < gr.nx * gr.ny; ++m) {
        int i = 0, j = 0;
        place(s.mode, m, gr.nx, gr.ny, i, j);
        worst = std::max(worst, std::fabs(d[k].v[static_cast<std::size_t>(j * gr.nx + i)] -
                                          celsius(raw[static_cast<std::size_t>(m)].v)));
      }
      EXPECT_LE(worst, 2e-3) << "scanning mode " << s.mode;
      if (gr.tpl == 0) {
        EXPECT_LE(worst_difference(d[k], ec_points(grib, static_cast<int>(k) + 1, tmp.path()), g.lat, g.lon, celsius),
                  2e-3)
            << "scanning mode " << s.mode;
      }
    }
  }
}

// Shapes of the Earth: a projected grid on a sphere (of any radius, given
// as a radius or as equal axes) converts where eccodes places its points;
// one on an ellipsoid is named with its shape and skipped, since the maps
// would draw it away from where its coordinates say; a latitude-longitude
// grid converts on any shape (its points' coordinates are given).
TEST_F(ConvertedEarthShapes, SpheresArePlacedEllipsoidsNamedAndSkipped) {
  const std::string latlon =
      "Ni=70,Nj=70,latitudeOfFirstGridPointInDegrees=20,longitudeOfFirstGridPointInDegrees=0,"
      "latitudeOfLastGridPointInDegrees=89,longitudeOfLastGridPointInDegrees=69,"
      "iDirectionIncrementInDegrees=1,jDirectionIncrementInDegrees=1";
  const struct {
    int tpl;
    std::string keys;  // the grid's keys
    std::string shape;
    const char* data;     // the converted file; null: skipped
    const char* skipped;  // the log's words for a skipped message
  } cases[] = {
      {20, GRIDS[2].keys, "shapeOfTheEarth=5", nullptr, "SKIPPED, earth shape 5 (the WGS 84 ellipsoid) not placed"},
      {30, GRIDS[0].keys, "shapeOfTheEarth=4", nullptr, "SKIPPED, earth shape 4 (the IAG-GRS80 ellipsoid) not placed"},
      {10, GRIDS[4].keys, "shapeOfTheEarth=2", nullptr, "SKIPPED, earth shape 2 (the IAU 1965 ellipsoid) not placed"},
      {30, GRIDS[1].keys, "shapeOfTheEarth=9", nullptr,
       "SKIPPED, earth shape 9 (the Airy 1830 ellipsoid of OSGB 1936) not placed"},
      {20, GRIDS[3].keys,
       "shapeOfTheEarth=7,scaleFactorOfEarthMajorAxis=0,scaledValueOfEarthMajorAxis=6378137,"
       "scaleFactorOfEarthMinorAxis=0,scaledValueOfEarthMinorAxis=6356752",
       nullptr, "SKIPPED, earth shape 7 (an ellipsoid of the axes given) not placed"},
      {30, GRIDS[0].keys,
       "shapeOfTheEarth=7,scaleFactorOfEarthMajorAxis=0,scaledValueOfEarthMajorAxis=6371229,"
       "scaleFactorOfEarthMinorAxis=0,scaledValueOfEarthMinorAxis=6371229",
       "26121512.C70", nullptr},
      {20, GRIDS[2].keys, "shapeOfTheEarth=8", "26121512.P70", nullptr},
      {10, GRIDS[4].keys, "shapeOfTheEarth=1,scaleFactorOfRadiusOfSphericalEarth=0,scaledValueOfRadiusOfSphericalEarth=6367470",
       "26121512.M70", nullptr},
      {0, latlon, "shapeOfTheEarth=5", "26121512.L70", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape + " on grid template 3." + std::to_string(c.tpl));
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    EcGrid g;
    ASSERT_TRUE(g.make(tmp.path(), c.tpl, c.shape + ",Nx=70,Ny=70,resolutionAndComponentFlags=8," + c.keys, 70, 70,
                       c.data != nullptr))
        << g.why;
    const std::string log = convert_in(pd, g.base, tmp.path());
    if (!c.data) {
      EXPECT_NE(log.find(std::string("base.grib2 message 1: ") + c.skipped), std::string::npos) << log;
      EXPECT_NE(log.find("0 fields written, 1 named and skipped, 0 damaged"), std::string::npos) << log;
      EXPECT_FALSE(fs::exists(pd.at("MODEL/MODEL")));
      continue;
    }
    ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + c.data))) << log;
    pd.write_text("MACROS/CHK.CMD", "FULG\nDUMP ALAT SFC\nDUMP ALON SFC\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {c.data, "CHK."}, 300, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 2u) << pd.read_text("ZORVANTIX.LOG");
    ASSERT_EQ(d[0].v.size(), g.lat.size());
    double worst = 0;
    for (std::size_t k = 0; k < g.lat.size(); ++k) {
      double dl = std::fabs(d[1].v[k] - (-g.lon[k]));  // west-positive
      dl = std::min(dl, std::fabs(dl - 360.0));
      worst = std::max({worst, std::fabs(d[0].v[k] - g.lat[k]), dl});
    }
    EXPECT_LE(worst, 1e-3) << c.shape;
    std::printf("%s on grid template 3.%d: coordinates within %.3g degrees of eccodes'\n", c.shape.c_str(), c.tpl, worst);
  }
}

// The map of a latitude-longitude grid that goes round the earth (global,
// and caps about either pole) shows the grid: the whole-grid frame the
// program draws runs from the grid's first to its last row (half a row
// beyond each, cut at the poles), never past a pole, and is as wide as the
// grid; the filled field covers the picture's height.  The grids are made
// by eccodes; the rows' latitudes are eccodes' own.
TEST_F(ConvertedGlobalGrids, TheMapFrameHoldsTheGridWithinThePoles) {
  const struct {
    const char* what;
    int nx, ny;
    double south, north, step;
    const char* data;
  } grids[] = {
      {"global, 1 degree", 360, 181, -90, 90, 1.0, "26121512.L360"},
      {"cap from 90 S to 60 S, 1 degree", 360, 31, -90, -60, 1.0, "26121512.L360"},
      {"cap from 60 N to 90 N, 2 degrees", 180, 16, 60, 90, 2.0, "26121512.L180"},
  };
  for (const auto& gr : grids) {
    SCOPED_TRACE(gr.what);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    EcGrid g;
    ASSERT_TRUE(make_round_grid(g, tmp.path(), gr.nx, gr.ny, gr.south, gr.north, gr.step)) << g.why;
    std::vector<double> v(g.lat.size());
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = 273.15 + 10 * std::sin(0.05 * static_cast<double>(k));
    const std::string grib = tmp.path() + "/cap.grib2";
    ASSERT_TRUE(g.write(grib, {{0, 0, 500, v}})) << g.why;
    const std::string log = convert_in(pd, grib, tmp.path());
    ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + gr.data))) << log;
    pd.write_text("MACROS/CHK.CMD", "EMAC\nTEMP 500 CTFC\nSAVS FRAME\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {gr.data, "CHK."}, 300, why), 0) << why;
    const zvtest::MapFrame f = zvtest::last_map_frame(pd.read_text("ZORVANTIX.LOG"));
    ASSERT_TRUE(f.found) << pd.read_text("ZORVANTIX.LOG");
    // rows from the south (eccodes' first point is the grid's south-west corner)
    const double first = g.lat.front(), last = g.lat.back();
    ASSERT_NEAR(first, gr.south, 1e-6);
    ASSERT_NEAR(last, gr.north, 1e-6);
    auto lat_of = [&](double row) { return first + (row - 1) * gr.step; };
    EXPECT_NEAR(lat_of(f.bottom), std::max(-90.0, first - gr.step / 2), 1e-3);
    EXPECT_NEAR(lat_of(f.top), std::min(90.0, last + gr.step / 2), 1e-3);
    EXPECT_LT(f.left, 1.5);
    EXPECT_GT(f.right, gr.nx - 0.5);
    const double filled = zvtest::filled_height(pd.at("PRTFIL/FRAME.PNG"));
    EXPECT_GT(filled, 0.8) << "the filled field covers " << filled << " of the picture's height";
    std::printf("%s: frame rows %.3f to %.3f (latitudes %.2f to %.2f), columns %.3f to %.3f, the field over %.0f%% of "
                "the picture's height\n",
                gr.what, f.bottom, f.top, lat_of(f.bottom), lat_of(f.top), f.left, f.right, 100 * filled);
  }
}

// A global 0.5-degree grid made by eccodes, rows from the south pole to the
// north pole, columns from first_lon (0 E, as the big global models, or
// 180 W, the open-data layout) round the earth: warm bumps on it at
// London, at 0 N 10 E and at 20 N 170 W; temperatures, heights and
// humidities at five levels; converted.
struct SeamBump {
  double lat, lon;
};
constexpr SeamBump kSeamBumps[] = {{51.5, -0.1}, {0.0, 10.0}, {20.0, -170.0}};
constexpr double kSeamStep = 0.5;

// The bumps' warmth (K) at a place.
double seam_bumps(double lat, double lon) {
  double v = 0;
  for (const SeamBump& b : kSeamBumps) {
    const double d = km(lat, lon, b.lat, b.lon);
    v += 20 * std::exp(-(d / 300) * (d / 300));
  }
  return v;
}

struct SeamLevel {
  int hpa;
  double temp_k, height_m;
};
constexpr SeamLevel kSeamLevels[] = {
    {1000, 288, 110}, {850, 278, 1500}, {700, 270, 3000}, {500, 253, 5600}, {300, 229, 9200}};

class SeamFile {
 public:
  explicit SeamFile(double first_lon) : tmp_(pd_, "-tmp") {
    pd_.copy_default_tree();
    fs::create_directories(tmp_.path());
    char keys[400];
    std::snprintf(keys, sizeof keys,
                  "shapeOfTheEarth=6,Ni=720,Nj=361,latitudeOfFirstGridPointInDegrees=-90,"
                  "longitudeOfFirstGridPointInDegrees=%g,latitudeOfLastGridPointInDegrees=90,"
                  "longitudeOfLastGridPointInDegrees=%g,iDirectionIncrementInDegrees=0.5,jDirectionIncrementInDegrees=0.5",
                  first_lon < 0 ? first_lon + 360 : first_lon, first_lon + 360 - kSeamStep);
    if (!g_.make(tmp_.path(), 0, keys, 720, 361)) {
      why_ = g_.why;
      return;
    }
    std::vector<EcGrid::Msg> msgs;
    for (const SeamLevel& l : kSeamLevels) {
      std::vector<double> t(g_.lat.size()), z(g_.lat.size(), l.height_m), rh(g_.lat.size(), 50.0);
      for (std::size_t k = 0; k < t.size(); ++k) t[k] = l.temp_k + seam_bumps(g_.lat[k], g_.lon[k]);
      msgs.push_back({0, 0, l.hpa, t});
      msgs.push_back({3, 5, l.hpa, z});
      msgs.push_back({1, 1, l.hpa, rh});
    }
    const std::string grib = tmp_.path() + "/seam.grib2";
    if (!g_.write(grib, msgs)) {
      why_ = g_.why;
      return;
    }
    const std::string log = convert_in(pd_, grib, tmp_.path());
    if (!fs::exists(pd_.at("MODEL/26121512.L720"))) why_ = "not converted: " + log;
  }
  const std::string& why() const { return why_; }
  const EcGrid& grid() const { return g_; }
  // The macro's lines run on the converted file: the program's exit status.
  int run(const std::string& lines) {
    pd_.write_text("MACROS/CHK.CMD", "EMAC\n" + lines);
    pd_.write_text("GRIDS.OUT", "");
    std::error_code ec;
    fs::remove_all(pd_.at("PRTFIL"), ec);
    fs::create_directories(pd_.at("PRTFIL"));
    return zvtest::run_program_headless(pd_.path(), {"26121512.L720", "CHK."}, 300, why_);
  }
  std::vector<zvtest::DumpedGrid> dumps() const { return zvtest::read_grid_dump(pd_.read_text("GRIDS.OUT")); }
  std::string log() const { return pd_.read_text("ZORVANTIX.LOG"); }
  kit::Image picture(const std::string& name) const {
    kit::Image im;
    EXPECT_EQ(kit::read_image(pd_.at("PRTFIL/" + name + ".PNG"), im), 0) << name;
    return im;
  }

 private:
  zvtest::ProgDir pd_;
  zvtest::Beside tmp_;
  EcGrid g_;
  std::string why_;
};

// The two layouts: the grid's seam at Greenwich, and at the date line.
struct SeamFiles {
  SeamFile east{0.0}, west{-180.0};
  bool ready() const { return east.why().empty() && west.why().empty(); }
  std::string why() const { return east.why() + " " + west.why(); }
};

// The map areas of the issue: centred on Greenwich, at 0 N 0 E, over the
// Pacific across the date line; the bump each is about.
struct SeamArea {
  const char* area;  // AREA's operands (longitude west-positive)
  SeamBump bump;
};
constexpr SeamArea kSeamAreas[] = {
    {"51.5 0 15", kSeamBumps[0]}, {"0 0 40", kSeamBumps[1]}, {"20 170 30", kSeamBumps[2]}, {"51.5 -0.1 8", kSeamBumps[0]}};

// The two converted layouts, made once for the tests of the seam (each run
// leaves nothing the next one reads: its dump and pictures are cleared
// first).
class GlobalSeam : public AgainstEccodes {
 protected:
  static void TearDownTestSuite() { files_.reset(); }
  static SeamFiles& files() {
    if (!files_) files_ = std::make_unique<SeamFiles>();
    return *files_;
  }

 private:
  static inline std::unique_ptr<SeamFiles> files_;
};

// A map anywhere on a grid whose columns go round the earth holds the
// columns each side of the seam: DUMP of the field at every point of the
// area equals the bumps' values at the point's own ALAT and ALON, the
// area's columns run on across the seam one grid length apart with the
// centre inside, and the warmest point is the grid point eccodes puts
// nearest the bump.  Both layouts, every area.
TEST_F(GlobalSeam, DumpAcrossTheSeamGivesTheFieldAtEveryPoint) {
  SeamFiles& files = this->files();
  ASSERT_TRUE(files.ready()) << files.why();
  for (SeamFile* f : {&files.east, &files.west}) {
    std::string macro;
    for (const SeamArea& a : kSeamAreas)
      macro += std::string("AREA ") + a.area + "\nFULG\nDUMP TEMP 500\nDUMP ALAT SFC\nDUMP ALON SFC\n";
    ASSERT_EQ(f->run(macro), 0) << f->why();
    const auto d = f->dumps();
    ASSERT_EQ(d.size(), 3 * std::size(kSeamAreas)) << f->log();
    const EcGrid& g = f->grid();
    for (std::size_t a = 0; a < std::size(kSeamAreas); ++a) {
      const SeamArea& area = kSeamAreas[a];
      SCOPED_TRACE(std::string("AREA ") + area.area + (f == &files.east ? ", grid from 0 E" : ", grid from 180 W"));
      const auto &t = d[3 * a], &la = d[3 * a + 1], &lo = d[3 * a + 2];
      ASSERT_EQ(t.v.size(), la.v.size());
      ASSERT_EQ(t.v.size(), lo.v.size());
      ASSERT_GT(t.nx, 20);
      // values: the bumps at each point's own place (DUMP ALON is west-positive)
      double worst = 0;
      std::size_t warmest = 0;
      for (std::size_t k = 0; k < t.v.size(); ++k) {
        const double want = 253 - 273.15 + seam_bumps(la.v[k], -lo.v[k]);
        worst = std::max(worst, std::fabs(t.v[k] - want));
        if (t.v[k] > t.v[warmest]) warmest = k;
      }
      EXPECT_LE(worst, 2e-3);
      // the columns: each row one stretch across the seam, the centre within
      const double centre_east = -std::atof(std::strchr(area.area, ' ') + 1);
      for (int r = 0; r < t.ny; ++r) {
        const std::size_t row = static_cast<std::size_t>(r) * t.nx;
        double east_of_first = 0;
        for (int i = 1; i < t.nx; ++i) {
          const double step = std::remainder(lo.v[row + i - 1] - lo.v[row + i], 360.0);  // eastward
          ASSERT_GT(step, 0.25) << "row " << r << ", column " << i;
          ASSERT_LT(step, 2.25) << "row " << r << ", column " << i;
          if (i == 1) east_of_first = std::remainder(centre_east + lo.v[row], 360.0);
        }
        const double span = std::remainder(lo.v[row] - lo.v[row + t.nx - 1], 360.0);
        EXPECT_GT(east_of_first, 2.0) << "the centre is not inside row " << r;
        EXPECT_LT(east_of_first, span - 2.0) << "the centre is not inside row " << r;
      }
      // the warmest point: eccodes' grid point nearest the bump
      std::size_t near = 0;
      for (std::size_t k = 0; k < g.lat.size(); ++k)
        if (km(g.lat[k], g.lon[k], area.bump.lat, area.bump.lon) < km(g.lat[near], g.lon[near], area.bump.lat, area.bump.lon))
          near = k;
      const double off = km(la.v[warmest], -lo.v[warmest], g.lat[near], g.lon[near]);
      EXPECT_LE(off, 0.25 * kSeamStep * 111.2);
      std::printf("AREA %s on the grid from %s: %d x %d points, values within %.2g of the bumps', the warmest point %.1f km "
                  "from eccodes' point nearest the bump\n",
                  area.area, f == &files.east ? "0 E" : "180 W", t.nx, t.ny, worst, off);
    }
  }
}

// The pictures of a map across a grid's seam are those of the same field
// on the grid whose seam lies elsewhere: the map about Greenwich, about
// 0 N 0 E and over the Pacific, the field filled and the outlines over it,
// and a point's diagram on the Greenwich meridian.
TEST_F(GlobalSeam, PicturesAcrossTheSeamAreThoseOfTheGridWithoutIt) {
  SeamFiles& files = this->files();
  ASSERT_TRUE(files.ready()) << files.why();
  std::string macro;
  for (std::size_t a = 0; a < std::size(kSeamAreas); ++a)
    macro += std::string("AREA ") + kSeamAreas[a].area + "\nTEMP 500 CTFC\nSAVS MAP" + std::to_string(a) + "\n";
  macro += "SKEW LAT51.50N LON0.10W\nSAVS POINT\n";
  ASSERT_EQ(files.east.run(macro), 0) << files.east.why() << files.east.log();
  ASSERT_EQ(files.west.run(macro), 0) << files.west.why() << files.west.log();
  std::vector<std::string> names;
  for (std::size_t a = 0; a < std::size(kSeamAreas); ++a) names.push_back("MAP" + std::to_string(a));
  names.push_back("POINT");
  for (const std::string& n : names) {
    const kit::Image e = files.east.picture(n), w = files.west.picture(n);
    ASSERT_GT(e.width, 0);
    const long differ = zvtest::pixels_differing_below_labels(e, w);
    const double share = static_cast<double>(differ) / (static_cast<double>(e.width) * e.height);
    EXPECT_GE(differ, 0) << n;
    EXPECT_LE(share, 0.001) << n << ": " << differ << " pixels differ";
    std::printf("%s: %ld pixels (%.3f%%) differ between the grid from 0 E and the grid from 180 W\n", n.c_str(), differ,
                100 * share);
  }
}

// A section from 10 W to 10 E across the seam at Greenwich runs on through
// it: its columns go east one after the other from 10 W to 10 E, the
// bump's top is at London's meridian on every level, and the section is
// the one the grid from 180 W, whose seam is elsewhere, gives.
TEST_F(GlobalSeam, ASectionAcrossTheSeamIsContinuous) {
  SeamFiles& files = this->files();
  ASSERT_TRUE(files.ready()) << files.why();
  const std::string macro = "XSCT 51.5 10 51.5 -10\nDUMP TEMP\nDUMP ALON\n";
  ASSERT_EQ(files.east.run(macro), 0) << files.east.why();
  ASSERT_EQ(files.west.run(macro), 0) << files.west.why();
  const auto e = files.east.dumps(), w = files.west.dumps();
  ASSERT_EQ(e.size(), 2u) << files.east.log();
  ASSERT_EQ(w.size(), 2u) << files.west.log();
  const auto &t = e[0], &lo = e[1];
  ASSERT_GT(t.nx, 10);
  ASSERT_EQ(t.v.size(), w[0].v.size());
  double worst_layout = 0, worst_peak_km = 0;
  int levels = 0;
  for (std::size_t k = 0; k < t.v.size(); ++k) worst_layout = std::max(worst_layout, std::fabs(t.v[k] - w[0].v[k]));
  EXPECT_LE(worst_layout, 1e-3);
  auto valid = [](double v) { return v < 1e30; };
  for (int r = 0; r < t.ny; ++r) {
    // the columns with data (a level above or below the data has none)
    const auto first = t.v.begin() + r * t.nx, last = first + t.nx;
    const auto a = std::find_if(first, last, valid);
    if (a == last) continue;
    const auto b = std::find_if(std::make_reverse_iterator(last), std::make_reverse_iterator(a), valid).base();
    const std::vector<double> row(a, b);
    ++levels;
    ASSERT_TRUE(std::all_of(row.begin(), row.end(), valid)) << "row " << r << " has a gap";
    ASSERT_GT(row.size(), 10u);
    // the columns' longitudes (west-positive): 10 W to 10 E, eastward one
    // after the other
    const std::size_t i0 = static_cast<std::size_t>(a - t.v.begin()), n = row.size();
    EXPECT_NEAR(lo.v[i0], 10.0, kSeamStep) << "row " << r;
    EXPECT_NEAR(lo.v[i0 + n - 1], -10.0, kSeamStep) << "row " << r;
    for (std::size_t i = 1; i < n; ++i) {
      const double step = lo.v[i0 + i - 1] - lo.v[i0 + i];
      EXPECT_GT(step, 0.0) << "row " << r << ", column " << i;
      EXPECT_LT(step, 2 * 20.0 / static_cast<double>(n - 1)) << "row " << r << ", column " << i;
    }
    // the bump's top at 0.1 W
    const double peak_km = std::fabs(peak_at(row) * 20.0 - 9.9) * 111.2 * std::cos(51.5 * kRad);
    worst_peak_km = std::max(worst_peak_km, peak_km);
    EXPECT_LE(peak_km, kSeamStep * 111.2 * std::cos(51.5 * kRad)) << "row " << r;
    EXPECT_GE(*std::max_element(row.begin(), row.end()) - *std::min_element(row.begin(), row.end()), 15.0) << "row " << r;
  }
  EXPECT_GE(levels, 3);
  std::printf("section 10 W to 10 E at 51.5 N: %d levels, the bump's top %.1f km from 0.1 W, the grid from 0 E and the "
              "grid from 180 W within %.2g\n",
              levels, worst_peak_km, worst_layout);
}

}  // namespace

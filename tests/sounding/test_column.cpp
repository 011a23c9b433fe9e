// The model column at a point: analytic values of a linear fixture, the
// range rules, earth-relative winds, the level list, the whole-hPa ordering,
// and the point window that puts every global back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/longitude.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/prclset.h"
#include "common/sectdef.h"
#include "plot/map/mapnav.h"
#include "plot/projections/geomgrid.h"
#include "sounding/column.h"
#include "sounding/pointwindow.h"
#include "sndfixture.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"
#include "support/exec_recorder.h"

using namespace zv;
using sndtest::Grid;
using sndtest::Options;
using sndtest::shown;
using sndtest::slots;
using sndtest::SoundingFile;

namespace {

const PointVariant& skew() { return point_variant(PointCommand::Skew); }

// Runs the front end and the column for a typed line.
bool column_for(const std::string& line, SoundingColumn& col, std::string& msg, int& status) {
  PointSource src;
  return point_sounding(skew(), slots(line), col, msg, status, src);
}

// The point's 0-based grid column and row on the open grid.
void point_ij(float lat, float lon_west, double& i, double& j) {
  float x = 0, y = 0;
  mapnav::to_grid(lat, lon_west, x, y);
  i = x - 1.0;
  j = y - 1.0;
}

void expect_rel(double got, double want, const char* what, int k) {
  EXPECT_NEAR(got, want, std::fabs(want) * 1e-4 + 1e-4) << what << " level " << k;
}

TEST(ModelColumn, EqualsTheAnalyticValuesAtThePoint) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  SoundingColumn col;
  std::string msg;
  int st = 0;
  ASSERT_TRUE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st)) << msg;
  double i = 0, j = 0;
  point_ij(40.3f, 104.6f, i, j);
  EXPECT_NEAR(i, 5.4, 1e-4);
  EXPECT_NEAR(j, 10.3, 1e-4);
  const std::vector<int> levels = {1000, 925, 850, 700, 500, 400, 300, 250};
  ASSERT_EQ(col.n, 8);
  for (int k = 0; k < col.n; ++k) {
    const int p = levels[static_cast<std::size_t>(k)];
    EXPECT_EQ(std::stoi(col.code[k].str()), p);
    expect_rel(col.pres[k], p, "pressure", k);
    expect_rel(col.hght[k], sndtest::value("HGHT", i, j, p), "height", k);
    const double t = sndtest::value("TEMP", i, j, p), td = sndtest::value("DWPT", i, j, p);
    expect_rel(col.temp[k], t, "temperature", k);
    expect_rel(col.dwpt[k], td, "dew point", k);
    EXPECT_EQ(col.dwp2[k], col.dwpt[k]);
    const double u = sndtest::value("UGRD", i, j, p), v = sndtest::value("VGRD", i, j, p);
    expect_rel(col.sped[k], std::hypot(u, v) * 1.9425, "speed", k);
    float dir = 0, spd = 0;
    DDFF(static_cast<float>(u), static_cast<float>(v), dir, spd);
    expect_rel(col.drct[k], dir, "direction", k);
    expect_rel(col.vtmp[k], TMKC(TVRK(static_cast<float>(t), static_cast<float>(td), static_cast<float>(p))),
               "virtual temperature", k);
    EXPECT_GT(col.vtmp[k], col.temp[k]);
  }
  EXPECT_EQ(SFCHFLG, 1);
  EXPECT_EQ(SECTDEF.ICRSST, 1);
  EXPECT_EQ(SECTDEF.ITIMST, 1);
  const std::string log = f.log();
  EXPECT_NE(log.find("1000    1000.00"), std::string::npos) << log;
  EXPECT_NE(log.find("SKEWT: VALID DATA POINTS..."), std::string::npos);
  EXPECT_NE(log.find(" IXWST,IXEST,IYSTH,IYNTH,ISBSKP,RSCRN=    3   10    8   15    1   64.0"), std::string::npos)
      << log;
  EXPECT_NE(log.find("SUBSET: IXWST,IXEST,IYSTH,IYNTH 3 10 8 15"), std::string::npos);
  // One progress line per level.
  int progress = 0;
  for (const std::string& s : shown())
    if (s.rfind("COLLECTING DATA FOR PRESSURE LEVEL ", 0) == 0) ++progress;
  EXPECT_EQ(progress, 8);
}

TEST(ModelColumn, RangeRules) {
  Options o;
  o.kelvin = true;
  o.tall_level = 500;
  o.strong_level = 700;
  o.surface_height = false;
  SoundingFile f(o);
  ASSERT_EQ(f.open(), 0) << f.log();
  SoundingColumn col;
  std::string msg;
  int st = 0;
  ASSERT_TRUE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st)) << msg;
  ASSERT_EQ(col.n, 8);
  for (int k = 0; k < col.n; ++k) {
    EXPECT_EQ(col.temp[k], SND_MISSING) << "a kelvin grid leaves every temperature missing";
    EXPECT_EQ(col.vtmp[k], SND_MISSING);
    const int p = std::stoi(col.code[k].str());
    if (p == 500) {
      EXPECT_EQ(col.hght[k], 0.0f);
    }
    if (p == 700) {
      EXPECT_EQ(col.sped[k], SND_MISSING);
      EXPECT_NE(col.drct[k], SND_MISSING);
    } else {
      EXPECT_NE(col.sped[k], SND_MISSING);
    }
  }
  EXPECT_EQ(SFCHFLG, 0);
  EXPECT_EQ(ESTFLG, 1);
}

TEST(ModelColumn, FailedFetchesGiveTheirRunLogLines) {
  SoundingFile f;
  // No dew point and no winds in the file.
  std::erase_if(f.fx.fields, [](const zv::qdxw::Field& x) {
    return x.name == "UGRD" || x.name == "VGRD" || (x.name == "DWPT" && x.level == " 250");
  });
  ASSERT_EQ(f.open(), 0) << f.log();
  SoundingColumn col;
  std::string msg;
  int st = 0;
  ASSERT_TRUE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st)) << msg;
  ASSERT_EQ(col.n, 8);
  EXPECT_EQ(col.sped[7], SND_MISSING);
  EXPECT_EQ(col.dwpt[7], SND_MISSING);
  // Without a dew point the virtual temperature is the temperature.
  EXPECT_EQ(col.vtmp[7], col.temp[7]);
  const std::string log = f.log();
  EXPECT_NE(log.find("SKEWT: ******ERROR GETTING DWPT  0"), std::string::npos);
  EXPECT_NE(log.find("GETPARCEL: ******ERROR GETTING UGRD  0"), std::string::npos);
  EXPECT_NE(log.find("GETPARCEL: ******ERROR GETTING VGRD  0"), std::string::npos);
}

// Wind turned to earth-relative: polar stereographic by the longitude from
// the orientation, Lambert by the cone constant times it; the turn agrees
// with the map's own rotation of grid-relative directions.
struct TurnCase {
  Grid grid;
  float lat, lon_west;
};

class EarthRelative : public ::testing::TestWithParam<TurnCase> {};

TEST_P(EarthRelative, WindTurnedAtThePoint) {
  const TurnCase c = GetParam();
  Options o;
  o.grid = c.grid;
  SoundingFile f(o);
  ASSERT_EQ(f.open(), 0) << f.log();
  char line[80];
  std::snprintf(line, sizeof line, "SKEW LAT%.2fN LON%.2fW", c.lat, c.lon_west);
  SoundingColumn col;
  std::string msg;
  int st = 0;
  ASSERT_TRUE(column_for(line, col, msg, st)) << line << " " << msg << f.log();
  double i = 0, j = 0;
  point_ij(c.lat, c.lon_west, i, j);
  const double u = sndtest::value("UGRD", i, j, 850), v = sndtest::value("VGRD", i, j, 850);
  float grid_dir = 0, spd = 0;
  DDFF(static_cast<float>(u), static_cast<float>(v), grid_dir, spd);
  const double cone = c.grid == Grid::Polar    ? 1.0
                      : c.grid == Grid::Lambert ? std::sin(25.0 * 3.14159265358979 / 180.0)
                                                : 0.0;
  // Degrees east of the orientation times the cone constant.
  const double turn = cone * (GRIDNAV.GLONVT - c.lon_west);
  const float map_turn = grid_rotation(GDSBLK.IGDS.data(), -c.lon_west);
  EXPECT_NEAR(map_turn, turn, 1e-3);
  int k850 = -1;
  for (int k = 0; k < col.n; ++k)
    if (col.code[k] == Name4(" 850")) k850 = k;
  ASSERT_GE(k850, 0);
  const double diff = zv::lon_wrap180(col.drct[k850] - (grid_dir + map_turn));
  EXPECT_NEAR(diff, 0.0, 1e-2) << "turn " << turn;
  EXPECT_NEAR(col.sped[k850], std::hypot(u, v) * 1.9425, 1e-3 * spd);
}

INSTANTIATE_TEST_SUITE_P(Grids, EarthRelative,
                         ::testing::Values(TurnCase{Grid::Polar, 45.0f, 95.0f},    // 10 degrees east
                                           TurnCase{Grid::Polar, 45.0f, 105.0f},   // at the orientation
                                           TurnCase{Grid::Lambert, 40.0f, 115.0f},  // 20 degrees west
                                           TurnCase{Grid::LatLon, 40.3f, 104.6f}));

TEST(ModelColumn, LevelListOfFiveEndsSixPass) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  SoundingColumn col;
  std::string msg;
  int st = 0;
  f.level_list({"1000", " 925", " 850", " 700", " 500"});
  g_exec_display_log.clear();
  EXPECT_FALSE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st));
  EXPECT_EQ(std::string(rtrim(msg)), "NOT ENOUGH LEVELS TO PLOT DISPLAY");
  const auto s = shown();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1], "TWAIT -1");
  f.level_list({"1000", " 925", " 850", " 700", " 500", " SFC"});
  EXPECT_TRUE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st));
  EXPECT_EQ(col.n, 5);
  std::remove(resolve("CURRLEV.DSP").c_str());
  EXPECT_FALSE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st));
  EXPECT_EQ(std::string(rtrim(msg)), "****ERROR OPENING CURRLEV.DSP");
  EXPECT_NE(f.log().find(" ****ERROR OPENING CURRLEV.DSP\n"), std::string::npos);
}

TEST(ModelColumn, MoreThanTwoHundredLevelsUseTheFirstTwoHundred) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  std::vector<std::string> codes;
  for (int p = 1000; p > 1000 - 250; --p) codes.push_back(std::to_string(p).size() < 4 ? " " + std::to_string(p) : std::to_string(p));
  f.level_list(codes);
  SoundingColumn col;
  std::string msg;
  int st = 0;
  ASSERT_TRUE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st)) << msg;
  EXPECT_NE(f.log().find("SKEWT: 250 PRESSURE LEVELS, THE FIRST 200 USED"), std::string::npos);
  // The pressure of a level the file does not store is the level's own.
  ASSERT_EQ(col.n, 200);
  EXPECT_FLOAT_EQ(col.pres[199], 801.0f);
}

TEST(ColumnOrder, WholeHectopascals) {
  SoundingColumn c;
  const float p[] = {850.9f, 850.4f, 1000.0f, 700.0f, 700.2f, 500.0f};
  c.n = 6;
  for (int k = 0; k < c.n; ++k) {
    c.pres[k] = p[k];
    c.hght[k] = static_cast<float>(k);
    c.code[k] = std::to_string(k);
  }
  order_by_whole_pressure(c);
  // From the first level's whole hPa down: 850.4 lies above 850.9 in the
  // same whole hPa and follows it (a pressure level just above a surface).
  ASSERT_EQ(c.n, 4);
  EXPECT_FLOAT_EQ(c.pres[0], 850.9f);
  EXPECT_FLOAT_EQ(c.pres[1], 850.4f);
  EXPECT_FLOAT_EQ(c.pres[2], 700.0f);
  EXPECT_FLOAT_EQ(c.pres[3], 500.0f);
  EXPECT_EQ(c.hght[2], 3.0f);
  EXPECT_EQ(c.code[3].str(), "5   ");
  // A first level without a pressure does not empty the column.
  SoundingColumn m;
  m.n = 3;
  m.pres[0] = SND_MISSING;
  m.pres[1] = 900.0f;
  m.pres[2] = 800.0f;
  order_by_whole_pressure(m);
  EXPECT_EQ(m.n, 2);
  EXPECT_FLOAT_EQ(m.pres[0], 900.0f);
}

// ------------------------------------------------------------ point window

struct Saved {
  SubWinBlock subwin;
  DspSetBlock dspset;
  int ixs, ixe, jys, jye, nx, ny;
  std::string level;
  GrdSubBlock grdsub;
  float gmeshl, gpolei, gpolej, dmeshl;
  int imax, jmax;
  static Saved take() {
    return {SUBWIN,         DSPSET,         GRIDHDR.IXS,     GRIDHDR.IXE,     GRIDHDR.JYS,   GRIDHDR.JYE,
            GRIDHDR.NX,     GRIDHDR.NY,     GRIDHDR.LEVEL.str(), GRDSUB,      GRIDNAV.GMESHL, GRIDNAV.GPOLEI,
            GRIDNAV.GPOLEJ, GRIDNAV.DMESHL, GRIDNAV.IMAX,    GRIDNAV.JMAX};
  }
  void expect_same(const Saved& o, const std::string& what) const {
    EXPECT_EQ(std::memcmp(&subwin, &o.subwin, sizeof subwin), 0) << what;
    EXPECT_EQ(dspset.IXWST, o.dspset.IXWST) << what;
    EXPECT_EQ(dspset.IXEST, o.dspset.IXEST) << what;
    EXPECT_EQ(dspset.IYSTH, o.dspset.IYSTH) << what;
    EXPECT_EQ(dspset.IYNTH, o.dspset.IYNTH) << what;
    EXPECT_EQ(dspset.NDSPCNT, o.dspset.NDSPCNT) << what;
    EXPECT_EQ(std::memcmp(&dspset.CINTRQ, &o.dspset.CINTRQ, sizeof(float)), 0) << what;
    EXPECT_EQ(dspset.IVSTYL, o.dspset.IVSTYL) << what;
    EXPECT_EQ(dspset.IFRAME, o.dspset.IFRAME) << what;
    EXPECT_EQ(std::tie(ixs, ixe, jys, jye, nx, ny, level), std::tie(o.ixs, o.ixe, o.jys, o.jye, o.nx, o.ny, o.level))
        << what;
    EXPECT_EQ(std::memcmp(&grdsub, &o.grdsub, sizeof grdsub), 0) << what;
    for (auto [a, b] : {std::pair{gmeshl, o.gmeshl}, {gpolei, o.gpolei}, {gpolej, o.gpolej}, {dmeshl, o.dmeshl}})
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what;
    EXPECT_EQ(imax, o.imax) << what;
    EXPECT_EQ(jmax, o.jmax) << what;
  }
};

TEST(PointWindow, CutAtTheDisplayWindow) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  const Saved before = Saved::take();
  {
    PointWindow w;
    // Column 3 of the grid, two columns after the first: 108W.
    ASSERT_EQ(w.form(skew(), 40.0f, 108.0f), 0);
    EXPECT_EQ(GRIDHDR.IXS, 1);
    EXPECT_EQ(GRIDHDR.IXE, 7);
    EXPECT_EQ(GRIDHDR.NX, 7);
    EXPECT_EQ(GRIDHDR.NY, 8);
    EXPECT_EQ(GRDSUB.IXSQ, 1);
    EXPECT_EQ(GRDSUB.ISBSKP, 1);
    EXPECT_EQ(SUBWIN.XLLFT, 9.9e31f);
    EXPECT_NEAR(w.x(), 3.0f, 1e-4);
    EXPECT_NEAR(w.y(), 4.0f, 1e-4);
  }
  Saved::take().expect_same(before, "after the window");
}

TEST(PointWindow, EveryGlobalPutBackOnEveryPath) {
  struct Case {
    const char* what;
    const char* line;
    bool ok;
    std::vector<std::string> levels;  // empty: as opened
  };
  const Case cases[] = {
      {"success", "SKEW LAT40.30N LON104.60W", true, {}},
      {"success at the corner", "SKEW LAT30.00N LON110.00W", true, {}},
      {"off the display", "SKEW LAT60.00N LON104.60W", false, {}},
      {"five levels", "SKEW LAT40.30N LON104.60W", false, {"1000", " 925", " 850", " 700", " 500"}},
      {"no station", "SKEW STIDKXYZ", false, {}},
      {"operand message", "SKEW LAT40.30N", false, {}},
  };
  for (const Case& c : cases) {
    SoundingFile f;
    ASSERT_EQ(f.open(), 0);
    if (!c.levels.empty()) f.level_list(c.levels);
    // Unusual values everywhere, to see each one come back.
    SUBWIN = {1.5f, 2.5f, 17.5f, 12.5f};
    DSPSET = {2, 19, 3, 15, 4, 2.5f, 1, 7};
    GRDSUB.ISBSKP = 1;
    GRIDHDR.LEVEL = " 700";
    const Saved before = Saved::take();
    SoundingColumn col;
    std::string msg;
    int st = 0;
    EXPECT_EQ(column_for(c.line, col, msg, st), c.ok) << c.what << ": " << msg;
    Saved::take().expect_same(before, c.what);
    EXPECT_EQ(SECTDEF.ICRSST, 1) << c.what;
  }
}

TEST(PointWindow, WindowThatCannotBeFormed) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  const Saved before = Saved::take();
  {
    PointWindow w;
    // Ten columns east of the grid: the block cut to the display is empty.
    EXPECT_EQ(w.form(skew(), 40.0f, 80.0f), POINT_NO_WINDOW);
  }
  Saved::take().expect_same(before, "no window");
  EXPECT_NE(f.log().find("SKEWT: (SUBSET) .. POINT IS OFF THE GRID"), std::string::npos);
  {
    PointWindow w;
    // Inside the block but not inside the window's rows: off the grid.
    GRIDNAV.IDY2 = 12;
    EXPECT_EQ(w.form(skew(), 42.5f, 104.6f), POINT_OFF_GRID);
    GRIDNAV.IDY2 = 16;
  }
  EXPECT_NE(f.log().find("SKEWT: .. POINT IS OFF THE GRID"), std::string::npos);
  Saved::take().expect_same(before, "off the window");
}

}  // namespace

namespace {

// With a custom map the grid is not narrowed: the point is placed on the
// grid as it stands and interpolated there like on any map.
TEST(PointWindow, CustomMapKeepsTheGridAndPlacesThePoint) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  const Saved before = Saved::take();
  // A custom grid that is the file's own grid.
  GDSBLK.IGDSUS = GDSBLK.IGDS;
  CSTMAP.LCSTMAP = true;
  {
    PointWindow w;
    ASSERT_EQ(w.form(skew(), 40.3f, 104.6f), 0) << f.log();
    EXPECT_EQ(GRIDHDR.NX, before.nx);
    EXPECT_EQ(GRIDHDR.IXS, before.ixs);
    EXPECT_NEAR(w.x(), 6.4f, 1e-4);
    EXPECT_NEAR(w.y(), 11.3f, 1e-4);
  }
  SoundingColumn col;
  std::string msg;
  int st = 0;
  ASSERT_TRUE(column_for("SKEW LAT40.30N LON104.60W", col, msg, st)) << msg;
  ASSERT_EQ(col.n, 8);
  EXPECT_NEAR(col.hght[2], sndtest::value("HGHT", 5.4, 10.3, 850), 1e-2);
  CSTMAP.LCSTMAP = false;
  GDSBLK.IGDSUS = {};
  Saved::take().expect_same(before, "custom map");
}

}  // namespace

// Grid-relative winds of a south-polar grid (orientation 180 E: PROJ's map
// with lon_0 = 0 up, Snyder (21-30), (21-31)): the grid axes at longitude
// lon are east = (cos lon, -sin lon) and north = (sin lon, cos lon), so a
// westerly of 10 is (10 cos lon, -10 sin lon) on the grid and comes back
// as u = 10, v = 0 on the earth.
TEST(ModelColumn, SouthPolarGridWindsTurnToEarthWinds) {
  const zv::GridNavBlock keep = zv::GRIDNAV;
  zv::GRIDNAV.IPJTYP = "NPST";
  zv::GRIDNAV.TRULAT = zv::GRIDNAV.DTRULAT = -60;
  zv::GRIDNAV.GLONVT = zv::GRIDNAV.DLONVT = -180;
  for (double lon : {0.0, 30.0, 90.0, 160.0, -100.0}) {
    const double r = lon * 3.14159265358979323846 / 180.0;
    float u = static_cast<float>(10 * std::cos(r)), v = static_cast<float>(-10 * std::sin(r));
    zv::wind_to_earth(static_cast<float>(-lon), u, v);
    EXPECT_NEAR(u, 10, 1e-3) << lon;
    EXPECT_NEAR(v, 0, 1e-3) << lon;
  }
  zv::GRIDNAV = keep;
}

/*
 * Runs the grid check of a newly read file against the map on display, together with the tables it
 * draws on: the numbered grids, MAPTYPE.DAT and GRID.DAT. The tests put the display's projection
 * and longitude into the GRIDNAV globals, write a small file through the fixture and compare the
 * status of GRIDMATCH. Status 10 keeps the map, 100 asks for a recalculation and 0 means that no
 * grid was found. These globals and the hooks outlive a test, so their values have to be set
 * before each check that depends on them.
 */
#include <gtest/gtest.h>

#include "common/cstmap.h"
#include "common/endian.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/navflags.h"
#include "common/hooks_data.h"
#include "data/dircache.h"
#include "data/gridmatch.h"
#include "data/w3fi71.h"
#include "fixture.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

// Record 1 of a version 3 file carrying a description.
std::string write_probe(QdxFixture& fx, const Gds& g, const char* model = "SYNA") {
  // The record starts as zeros; the 100 description words of 4 bytes fill bytes 32 to 431, and the
  // model code bytes 0 to 3.
  std::vector<unsigned char> r(500, 0);
  le::put_text(r.data(), model, 4);
  for (int i = 0; i < 100; ++i) le::put_i32(r.data() + 32 + 4 * i, g[static_cast<std::size_t>(i)]);
  fx.dir.write_bytes("MODEL/PROBE.QDX", r);
  return fx.dir.at("MODEL/PROBE.QDX");
}

int match(const std::string& path) {
  // Starts at a value that is none of the expected statuses, so a call that leaves the status
  // alone cannot pass.
  int st = -5;
  GRIDMATCH(true, "PROBE.QDX", 0, path, st);
  return st;
}

Gds latlon(int lon1) {
  Gds g{};
  g[0] = 0;
  g[1] = 10;
  g[2] = 8;
  // Thousandths of a degree, east positive: -96000 is 96 west, which GRIDNAV.DLONVT holds as 96.0.
  g[4] = lon1;
  g[8] = 1000;
  g[98] = 3;
  g[99] = 3;
  return g;
}

Gds lambert(int lov) {
  Gds g{};
  g[0] = 3;
  g[1] = 93;
  g[2] = 65;
  // The orientation may be given as 0 to 360 east: 265000 is 360 - 265 = 95 west.
  g[6] = lov;
  g[98] = 3;
  g[99] = 3;
  return g;
}

}  // namespace

TEST(W3fi71, Grid211AndUnknownGrid) {
  Gds g{};
  int ierr = -1;
  W3FI71(211, g, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(g[0], 3);
  EXPECT_EQ(g[1], 93);
  EXPECT_EQ(g[2], 65);
  EXPECT_EQ(g[3], 12190);
  EXPECT_EQ(g[6], -95000);
  EXPECT_EQ(g[7], 81271);
  EXPECT_EQ(g[11], 25000);
  EXPECT_EQ(GDSBLK.IGDS, g);
  // The array still holds grid 211 here, so the zeros below show that an unknown number clears
  // both the caller's copy and the common block.
  W3FI71(7, g, ierr);
  EXPECT_EQ(ierr, 1);
  for (int v : g) EXPECT_EQ(v, 0);
  for (int v : GDSBLK.IGDS) EXPECT_EQ(v, 0);
  // Global 2.5 degree grid and a polar stereographic grid with its pole.
  W3FI71(2, g, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(g[1], 144);
  EXPECT_EQ(g[2], 73);
  // Poles of the polar stereographic grids against their published positions.
  struct Pole {
    int grid;
    float i, j;
  } poles[] = {{5, 27.0f, 49.0f},    {6, 27.0f, 49.0f},   {27, 33.0f, 33.0f},  {28, 33.0f, 33.0f},
               {55, 44.0f, 38.0f},   {56, 40.0f, 73.0f},  {87, 31.91f, 112.53f}, {100, 40.5f, 88.5f},
               {101, 58.5f, 92.5f},  {104, 75.5f, 109.5f}, {105, 40.5f, 88.5f}, {201, 33.0f, 33.0f},
               {202, 33.0f, 45.0f},  {203, 27.0f, 37.0f}, {205, 27.0f, 57.0f}, {207, 25.0f, 51.0f},
               {213, 65.0f, 89.0f},  {214, 49.0f, 101.0f}, {216, 94.909f, 121.198f},
               {217, 188.818f, 241.397f}};
  for (const Pole& p : poles) {
    // Zeroed for each grid, so that a number the function does not handle cannot pass with the
    // pole of the grid before it.
    float x = 0, y = 0;
    w3fi71_pole(p.grid, x, y);
    EXPECT_NEAR(x, p.i, 0.05f) << p.grid;
    EXPECT_NEAR(y, p.j, 0.05f) << p.grid;
  }
}

TEST(GridTables, MaptypeColumnsAndImpliedDecimals) {
  // Fixed columns: 5 characters for the model, five numbers of 10, then three items of 5. The
  // first number has no decimal point and takes four implied decimals, so 1234567 reads as
  // 123.4567; a written point wins, as in -2.5.
  const MapTypeLine m = parse_maptype_line(std::string("ABCD ") + "   1234567" + "    1.0000" + "      -2.5" + "       0.5" +
                                                "   60.0000" + "  288" + "  145" + " LTLN");
  EXPECT_EQ(m.model.str(), "ABCD");
  EXPECT_NEAR(m.glonvt, 123.4567f, 1e-4);
  EXPECT_FLOAT_EQ(m.gpolei, 1.0f);
  EXPECT_FLOAT_EQ(m.gpolej, -2.5f);
  EXPECT_FLOAT_EQ(m.gmeshl, 0.5f);
  EXPECT_FLOAT_EQ(m.trulat, 60.0f);
  EXPECT_EQ(m.imax, 288);
  EXPECT_EQ(m.jmax, 145);
  EXPECT_EQ(m.proj.str(), "LTLN");
  QdxFixture fx;
  MapTypeLine w;
  EXPECT_TRUE(maptype_lookup(Name4("WAFC"), w));
  EXPECT_FLOAT_EQ(w.gmeshl, 0.5f);
  EXPECT_FALSE(maptype_lookup(Name4("NONE"), w));
  EXPECT_EQ(griddat_lookup('A'), 211);
  EXPECT_EQ(griddat_lookup('G'), 3);
  // An unlisted letter gives 0, which is no grid number.
  EXPECT_EQ(griddat_lookup('?'), 0);
}

TEST(GridMatch, LongitudeTolerancesByProjection) {
  QdxFixture fx;
  gridmatch_reset();
  GRIDNAV.IPJTYP = "LTLN";
  GRIDNAV.DLONVT = 100.0f;
  // 100 - 96 = 4 degrees is still within the tolerance of this projection; the next probe, 5
  // degrees off, is not.
  EXPECT_EQ(match(write_probe(fx, latlon(-96000))), 10);  // 4 degrees
  EXPECT_EQ(match(write_probe(fx, latlon(-95000))), 100);  // 5 degrees
  EXPECT_NE(fx.log().find("GRIDMATCH: LATLON/MERCATOR LONGITUDE DIFFERENT "), std::string::npos);

  GRIDNAV.IPJTYP = "NLCC";
  GRIDNAV.DLONVT = 96.0f;
  // The Lambert tolerance is tighter: 96 - 95 = 1 degree keeps the map, 97 - 95 = 2 does not.
  EXPECT_EQ(match(write_probe(fx, lambert(265000))), 10);  // orientation 95
  GRIDNAV.DLONVT = 97.0f;
  EXPECT_EQ(match(write_probe(fx, lambert(265000))), 100);
  EXPECT_NE(fx.log().find("GRIDMATCH: NLCC LONGITUDE DIFFERENT "), std::string::npos);

  // A different projection, whatever the longitudes.
  GRIDNAV.IPJTYP = "NPST";
  // Equal to the probe's orientation, so only the projection can cause the 100.
  GRIDNAV.DLONVT = 95.0f;
  std::vector<std::string> shown;
  g_data_hooks.wtqdxln = [&](int, std::string_view t) { shown.emplace_back(t); };
  EXPECT_EQ(match(write_probe(fx, lambert(265000))), 100);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "GRID PROJECTION DIFFERENT - RECALCULATING GRID ");
  g_data_hooks.reset();

  // A custom map keeps the map for any file.
  CSTMAP.LCSTMAP = true;
  // Projection and longitude both disagree here (10 west against 95), and the map is still kept.
  EXPECT_EQ(match(write_probe(fx, latlon(-10000))), 10);
  CSTMAP.LCSTMAP = false;
  // A file that cannot be read leaves 0.
  EXPECT_EQ(match(fx.dir.at("MODEL/NOFILE")), 0);
}

TEST(GridMatch, ProjectionAndLongitudeOfDescriptions) {
  Name4 p;
  float lon = 0;
  ASSERT_TRUE(gds_projection(lambert(265000), p, lon));
  EXPECT_EQ(p.str(), "NLCC");
  EXPECT_FLOAT_EQ(lon, 95.0f);
  Gds ps{};
  ps[0] = 5;
  ps[6] = 255000;
  ASSERT_TRUE(gds_projection(ps, p, lon));
  EXPECT_EQ(p.str(), "NPST");
  EXPECT_FLOAT_EQ(lon, 105.0f);
  Gds other{};
  // A projection code without a display projection is refused by the return value.
  other[0] = 4;
  EXPECT_FALSE(gds_projection(other, p, lon));
}

TEST(GridMatch, Version1TablesAndChangeOfFile) {
  QdxFixture fx;
  gridmatch_reset();
  // Version 1 header: model code, then "ALAT" at bytes 40-43.
  auto v1 = [&](const char* model) {
    // Only 100 bytes of blanks, too short for the description words of write_probe, so the grid
    // must come from the tables by model code.
    std::vector<unsigned char> r(100, ' ');
    le::put_text(r.data(), model, 4);
    le::put_text(r.data() + 40, "ALAT", 4);
    fx.dir.write_bytes("MODEL/V1.QDX", r);
    return fx.dir.at("MODEL/V1.QDX");
  };
  // MAPTYPE.DAT latitude-longitude grid: the display's own longitude.
  GRIDNAV.IPJTYP = "LTLN";
  GRIDNAV.DLONVT = 123.0f;
  EXPECT_EQ(match(v1("WAFC")), 10);
  EXPECT_EQ(WAFSFLG, 1);
  EXPECT_NE(fx.log().find("GRIDMATCH - WAFS GRID"), std::string::npos);
  // Not in MAPTYPE.DAT: grid letter A -> 211 (orientation 95).
  std::vector<std::string> boxes;
  g_data_hooks.msgbox = [&](std::string_view, std::string_view t, int, int) {
    boxes.emplace_back(t);
    return 1;
  };
  GRIDNAV.IPJTYP = "NLCC";
  GRIDNAV.DLONVT = 95.0f;
  // SYNA and SYNZ differ only in the last letter, which decides between grid 211 and no grid.
  EXPECT_EQ(match(v1("SYNA")), 10);
  // 93 columns is grid 211, so the description taken from the table is the one held.
  EXPECT_EQ(gridmatch_held()[1], 93);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "GRID TYPE IS NOT LISTED IN MAPTYPE.DAT,\rLOOKING IN GRID.DAT");
  // In neither table: the second box and status 0.
  EXPECT_EQ(match(v1("SYNZ")), 0);
  // SYNZ adds two boxes to the one of SYNA: the first table's notice, then the one naming both.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], "GRID TYPE IS NOT LISTED IN \rGRID.DAT OR MAPTYPE.DAT");
  g_data_hooks.reset();
  // Change of file: the slot's projection and longitude.
  RctySlot s;
  s.name = "OTHER.QDX";
  s.nav.ipjtyp = "NLCC";
  s.nav.glonvt = 98.0f;
  ASSERT_TRUE(cache_write_slot(2, s));
  // Selects the slot written above; the path is empty, so the slot is the only source. Its 98
  // against the display's 95 is 3 degrees off, hence 100, while 97.4 leaves 0.6 and gives 10.
  FILINF.NUMFIL = 2;
  int st = 0;
  GRIDMATCH(false, "OTHER.QDX", 0, "", st);
  EXPECT_EQ(st, 100);
  GRIDNAV.DLONVT = 97.4f;
  GRIDMATCH(false, "OTHER.QDX", 0, "", st);
  EXPECT_EQ(st, 10);
}

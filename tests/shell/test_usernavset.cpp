// The user-grid description file and USERNAVSET: start-up load, build from
// the custom-map values, and the checks made before a file is used.
#include "shell2_fixture.h"

#include <filesystem>
#include <string>

#include "common/cfgset.h"
#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "plot/projections/usergrid.h"
#include "shell/usernavset.h"
#include "support/interp_trace.h"

using namespace zv;
using shell2test::InterpFixture;

namespace {

// Lays the description out as the grid file holds it: each integer right-justified in 10 columns
// plus a newline, 11 bytes, so record n (from 1) starts at byte 11 * (n - 1). The tests cut and
// patch records by that arithmetic. The 100 grid elements come first, then the centre latitude,
// centre longitude and extent, 103 records in all.
std::string records(const Gds& g, int lat, int lon, int dst) {
  std::string s;
  char b[16];
  for (int v : g) {
    std::snprintf(b, sizeof b, "%10d\n", v);
    s += b;
  }
  for (int v : {lat, lon, dst}) {
    std::snprintf(b, sizeof b, "%10d\n", v);
    s += b;
  }
  return s;
}

// Angles are in thousandths of a degree, so 20123 is 20.123. Elements not set here stay zero, and
// the comparisons of whole descriptions count on that.
Gds sample(int type) {
  Gds g{};
  g[0] = type;
  g[1] = g[2] = 50;
  g[3] = 20123;
  g[4] = -130456;
  g[5] = type == 0 ? 128 : 8;
  g[6] = 262500;
  g[7] = g[8] = 95000;
  g[10] = 64;
  if (type == 3) g[11] = g[12] = 35000;
  g[19] = 255;
  return g;
}

// The grid blocks are globals that outlive a test, so they are cleared both before and after each
// one. The log lies in the fixture's folder: it is opened after the base set-up and closed before
// the base tear-down.
class UserNav : public InterpFixture {
 protected:
  void SetUp() override {
    InterpFixture::SetUp();
    runlog_open(dir.at("ZORVANTIX.LOG"));
    CSTMAP = CstMapBlock{};
    CSTGRD = {};
    GDSBLK = {};
    LCSTLTLN = false;
    for (int& c : CSTCTR) c = 0;
  }
  void TearDown() override {
    runlog_close();
    CSTGRD = {};
    CSTMAP = CstMapBlock{};
    LCSTLTLN = false;
    InterpFixture::TearDown();
  }
  // Leaves a named start-up file waiting to be loaded. LCSTPND is the one-time part: USERNAVSET
  // clears it, while LCSTGRD stays set.
  void startup(const std::string& name) {
    CSTGRD.LCSTGRD = true;
    CSTGRD.LCSTPND = true;
    CSTGRD.CSTGRDFIL = name;
  }
  std::string log() { return dir.read_text("ZORVANTIX.LOG"); }
};

TEST(GrdFile, MilliTruncatesTowardZero) {
  EXPECT_EQ(grd_milli(40.0999f), 40099);
  EXPECT_EQ(grd_milli(-97.5f), -97500);
  EXPECT_EQ(grd_milli(-35.0009f), -35000);
  EXPECT_EQ(grd_milli(263.0f), 263000);
}

TEST_F(UserNav, WriteThenReadGivesTheSameDescription) {
  const Gds g = sample(3);
  const int ctr[3] = {35000, 263000, 20000};
  const std::string path = dir.at("USER/SAVED.GRD");
  ASSERT_EQ(write_grd(path, g, ctr), "");
  const std::string text = dir.read_text("USER/SAVED.GRD");
  EXPECT_EQ(text.size(), 103u * 11u);  // 103 lines of 10 columns
  EXPECT_EQ(text.substr(0, 11), "         3\n");
  // no temporary file is left beside it
  for (const auto& e : std::filesystem::directory_iterator(dir.at("USER")))
    EXPECT_EQ(e.path().filename().string().find("SAVED.GRD."), std::string::npos) << e.path();
  Gds back{};
  int c[3] = {0, 0, 0};
  // Written under the full path but read by its bare name, so grd_path must lead to the USER
  // folder.
  ASSERT_EQ(read_grd(grd_path("SAVED.GRD"), back, c), "");
  EXPECT_EQ(back, g);
  EXPECT_EQ(c[0], 35000);
  EXPECT_EQ(c[1], 263000);
  EXPECT_EQ(c[2], 20000);
}

TEST_F(UserNav, UnsoundFilesAreRefusedWhole) {
  std::string good = records(sample(0), 1, 2, 3);
  // Keeps the first 102 records whole (1122 bytes) and drops the last, the extent.
  std::string shortf = good.substr(0, 102 * 11);
  std::string alpha = good;
  // Byte 77 starts record 8. The replacement is also 10 columns wide, so the records after it stay
  // in place.
  alpha.replace(11 * 7, 10, "      12x ");
  std::string type4 = records(sample(4), 1, 2, 3);
  std::string huge = good;
  // Ten digits fit the columns, but 9999999999 is beyond a 32-bit integer (2147483647), so the
  // record must be refused and not wrapped.
  huge.replace(11 * 3, 10, "9999999999");
  struct Case {
    const char* name;
    std::string text;
    const char* fault;
  } cases[] = {{"SHORT.GRD", shortf, "HAS 102 OF 103 RECORDS"},
               {"ALPHA.GRD", alpha, "RECORD 8 IS NOT AN INTEGER"},
               {"TYPE4.GRD", type4, "GRID TYPE 4"},
               {"HUGE.GRD", huge, "RECORD 4 IS NOT AN INTEGER"},
               {"EMPTY.GRD", "", "HAS 0 OF 103"}};
  for (const auto& c : cases) {
    dir.write_text(std::string("USER/") + c.name, c.text);
    Gds g{};
    // Marker values: a refused file must leave the caller's description and centre as they were,
    // with nothing half filled.
    g[0] = 77;
    int ctr[3] = {9, 9, 9};
    std::string err = read_grd(grd_path(c.name), g, ctr);
    EXPECT_NE(err.find(c.fault), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find(c.name), std::string::npos) << err;
    EXPECT_EQ(g[0], 77) << c.name;
    EXPECT_EQ(ctr[0], 9) << c.name;
  }
  Gds g{};
  int ctr[3] = {0, 0, 0};
  EXPECT_NE(read_grd(grd_path("NONE.GRD"), g, ctr).find("NOT FOUND"), std::string::npos);
  // Carriage returns and a leading plus are still one integer per record.
  std::string crlf;
  for (std::size_t k = 0; k < good.size(); ++k) crlf += good[k] == '\n' ? std::string("\r\n") : std::string(1, good[k]);
  dir.write_text("USER/CRLF.GRD", crlf);
  EXPECT_EQ(read_grd(grd_path("CRLF.GRD"), g, ctr), "");
  // The extent is the last record, so a 3 here shows the reader kept its place through all 103.
  EXPECT_EQ(ctr[2], 3);
}

TEST_F(UserNav, StartupLoadByKind) {
  struct Case {
    int type;
    int lon;
    const char* code;
    bool ltln;
  } cases[] = {{5, -97500, "NPST", false}, {0, 250000, "LTLN", true}, {3, 263000, "NLCC", false}};
  for (const auto& c : cases) {
    Gds g = sample(c.type);
    dir.write_text("USER/START.GRD", records(g, 40099, c.lon, 20000));
    startup("START.GRD");
    // Values no case expects, so the 50s and the grid type checked below can only come from the
    // load.
    CSTMAP.NXCST = CSTMAP.NYCST = 100;
    CSTMAP.IGRIDSEL = 9;
    USERNAVSET();
    EXPECT_EQ(GDSBLK.IGDSUS, g) << c.type;
    EXPECT_EQ(GDSBLK.IGDS, g) << c.type;
    EXPECT_EQ(std::string(CSTMAP.CPRJTYP, 4), c.code);
    EXPECT_EQ(LCSTLTLN, c.ltln) << c.type;
    // The longitude is scaled but not wrapped: 250000 gives 250.0, not -110, and -97500 stays
    // -97.5.
    EXPECT_FLOAT_EQ(CSTMAP.FLONCNT, c.lon * 0.001f);
    EXPECT_FLOAT_EQ(CSTMAP.FLATCNT, 40.099f);
    EXPECT_FLOAT_EQ(CSTMAP.FLATDST, 20.0f);
    EXPECT_EQ(CSTCTR[1], c.lon);
    EXPECT_EQ(CSTMAP.NXCST, 50);
    EXPECT_EQ(CSTMAP.NYCST, 50);
    EXPECT_EQ(CSTMAP.IGRIDSEL, c.type);
    EXPECT_TRUE(CSTMAP.LCSTMAP);
    EXPECT_FALSE(CSTGRD.LCSTPND);
  }
  EXPECT_NE(log().find(" START-UP NEW GRID DESCRIPTION SECTION =      3 50 50 20123"),
            std::string::npos);
}

TEST_F(UserNav, SecondCallBuildsFromTheCustomMapValues) {
  dir.write_text("USER/START.GRD", records(sample(3), 40000, 263000, 20000));
  startup("START.GRD");
  USERNAVSET();
  EXPECT_EQ(GDSBLK.IGDSUS[0], 3);
  CSTMAP.IGRIDSEL = 0;
  CSTMAP.FLATCNT = 40;
  CSTMAP.FLONCNT = -100;
  CSTMAP.FLATDST = 25;
  USERNAVSET();  // LCSTGRD still set, the load is no longer pending
  // The centre is 40 N, 260 E (-100) and the extent 25. The north and east edges lie 37.5 degrees
  // out (77500, 297500), the south and west edges 18.75 (21250, 241250).
  const int want[11] = {0, 50, 50, 77500, 241250, 128, 21250, 297500, 750, 750, 0};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(GDSBLK.IGDSUS[k], want[k]) << k;
  EXPECT_EQ(GDSBLK.IGDSUS[19], 255);
  EXPECT_TRUE(LCSTLTLN);
  EXPECT_EQ(std::string(CSTMAP.CPRJTYP, 4), "LTLN");
  EXPECT_EQ(CSTCTR[0], 40000);
  EXPECT_EQ(CSTCTR[2], 25000);
}

// The expected corners and mesh come from the same calculation routines, so this checks which
// element each value lands in, not the projection arithmetic.
TEST_F(UserNav, BuildForEachKind) {
  CSTMAP.FLATCNT = 35;
  CSTMAP.FLONCNT = -97;
  CSTMAP.FLATDST = 20;
  CSTMAP.FLATTANCONE = 35;
  CSTMAP.IGRIDSEL = 3;
  USERNAVSET();
  const Gds& us = GDSBLK.IGDSUS;
  float lon = -97, tan = 35;
  int lat1 = 0, lon1 = 0, dx = 0, iproj = 0;
  USERGRIDNLCCCALC(35, lon, 20, tan, lat1, lon1, dx, iproj);
  // The Lambert description holds the centre longitude as degrees east: -97 becomes 263000. The
  // polar stereographic one below keeps -97000.
  const int lam[14] = {3, 50, 50, lat1, lon1, 8, 263000, dx, dx, iproj, 64, 35000, 35000, 0};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(us[k], lam[k]) << k;
  EXPECT_EQ(us[19], 255);
  EXPECT_FALSE(LCSTLTLN);
  // Set again so that the second build starts from -97 whatever the first left there.
  CSTMAP.FLONCNT = -97;
  CSTMAP.IGRIDSEL = 5;
  USERNAVSET();
  lon = -97;
  int nx = 0, ny = 0;
  USERGRIDNPSTCALC(35, lon, 20, nx, ny, lat1, lon1, dx, iproj);
  // Here the grid size comes from the calculation, where the Lambert grid has a fixed 50 by 50.
  const int ps[14] = {5, nx, ny, lat1, lon1, 8, -97000, dx, dx, iproj, 64, 0, 0, 0};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(us[k], ps[k]) << k;
  EXPECT_EQ(std::string(CSTMAP.CPRJTYP, 4), "NPST");
  EXPECT_EQ(CSTCTR[1], -97000);
}

TEST_F(UserNav, OtherKindSetsOnlyTheCommonElements) {
  std::copy_n("ABCD", 4, CSTMAP.CPRJTYP);
  // Filling with 7 shows that all 100 elements are rewritten: those without a value for this kind
  // must come out 0, including element 0, which does not take the 4.
  GDSBLK.IGDSUS.fill(7);
  CSTMAP.IGRIDSEL = 4;
  CSTMAP.FLATCNT = 10;
  CSTMAP.FLONCNT = 20;
  CSTMAP.FLATDST = 30;
  USERNAVSET();
  for (int k = 0; k < 100; ++k) {
    int want = k == 1 || k == 2 ? 50 : k == 5 ? 8 : k == 10 ? 64 : k == 19 ? 255 : 0;
    EXPECT_EQ(GDSBLK.IGDSUS[k], want) << k;
  }
  EXPECT_EQ(std::string(CSTMAP.CPRJTYP, 4), "ABCD");
  EXPECT_TRUE(CSTMAP.LCSTMAP);
  EXPECT_EQ(CSTCTR[0], 10000);
  EXPECT_EQ(CSTCTR[1], 20000);
  EXPECT_EQ(CSTCTR[2], 30000);
}

// A failed load still uses up the pending flag, and the same CSTMGRID line goes on to build its
// grid from the typed values.
TEST_F(UserNav, MissingStartupFileThenCustomGridLine) {
  startup("GONE.GRD");
  run("CSTMGRID 40 -100 20 LTLN");
  EXPECT_FALSE(CSTGRD.LCSTPND);
  EXPECT_TRUE(CSTMAP.LCSTMAP);
  float lon = -100;
  int nlat = 0, wlon = 0, slat = 0, elon = 0, dlat = 0, dlon = 0;
  USERGRIDLTLNCALC(40, lon, 20, nlat, wlon, slat, elon, dlat, dlon);
  const int want[11] = {0, 50, 50, nlat, wlon, 128, slat, elon, dlat, dlon, 0};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(GDSBLK.IGDS[k], want[k]) << k;
  const std::string l = log();
  EXPECT_NE(l.find("USERNAVSET: START-UP GRID FILE NOT USED: GRID FILE NOT FOUND:"),
            std::string::npos);
  EXPECT_NE(l.find("GONE.GRD"), std::string::npos);
  EXPECT_NE(l.find(" NEW GRID DESCRIPTION SECTION =      0 50 50"), std::string::npos);
}

TEST_F(UserNav, CustomGridLineRefusesAnUnsoundFile) {
  // All 103 records are present and readable; only the grid type, 1, makes the file unacceptable.
  dir.write_text("USER/BAD.GRD", records(sample(1), 0, 0, 0));
  CSTMAP.LCSTMAP = false;
  run("CSTMGRID BAD.GRD");
  EXPECT_FALSE(CSTMAP.LCSTMAP);
  // The file is there: it is damaged, not missing.
  EXPECT_EQ(interp_trace().textline.back(), "ERROR - CUSTOM GRID FILE BAD.GRD DAMAGED");
  // The message line names only the file; the reason for the refusal goes to the log.
  EXPECT_NE(log().find("GRID TYPE 1"), std::string::npos);
}

}  // namespace

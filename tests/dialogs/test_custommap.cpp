// The custom map dialog driven headless: entry values and trackbars, OK,
// Clear, Cancel, a refused Lambert move, Save As then Open, Open cancelled
// and an unsound file, the navigation at close for each kind, and the
// previews written for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "data/grdopn.h"
#include "dialogs/custommap.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "plot/projections/w3fb.h"
#include "shell/usernavset.h"
#include "support/progdir.h"
#include "support/session.h"
#include "support/missing.h"

using namespace zv;

namespace {

// Runs the custom map dialog without a screen. A test queues button, trackbar and file answers
// through kit::script, then calls MAPSELECTCUSTOM through Args, which works through the queue
// until an answer closes the dialog. Each time the dialog waits, the hook set in SetUp counts the
// wait and lets at_wait look at the open page. Results are then read from the returned arguments
// and from the program-wide blocks CSTMAP, GDSBLK and GRIDNAV. Because those blocks outlive a
// test, TearDown resets them. The last tests compare the resulting navigation with PROJ.
struct CustomMapDialog : ::testing::Test {
  zvtest::ProgDir pd;
  std::function<void(int page)> at_wait;
  // Counted before at_wait runs, and a wait comes before its queued answer is taken: at wait N the
  // first N-1 answers have taken effect.
  int waits = 0;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(zvtest::open_sample_session(pd));
    install_dialogs();
    CSTMAP = CstMapBlock{};
    g_custommap_waiting = [this](int page) {
      ++waits;
      // Guards against a queue that never closes the dialog; the assertion leaves only this
      // lambda, so at_wait is skipped from wait 100 on.
      ASSERT_LT(waits, 100) << "the dialog keeps waiting";
      if (at_wait) at_wait(page);
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    g_custommap_waiting = nullptr;
    runlog_close();
    data_reset_run();
    GRIDNAV = {};
    GDSBLK = {};
    CSTMAP = CstMapBlock{};
    MAPSEL = {};
    MAPWIN = {};
    kit::reset();
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
};

// The dialog's in-and-out arguments, 35 N 97 W at distance 20 unless a test changes them. The
// status starts at -1, which is neither 0 (accepted) nor 1 (cancelled), so a status left unset
// shows up.
struct Args {
  float lat = 35;
  char ns = 'N';
  float lon = 97;
  char ew = 'W';
  float dist = 20;
  int st = -1;
  void run() { MAPSELECTCUSTOM(lat, ns, lon, ew, dist, st); }
};

int trackbar(int page, int field) {
  // get_trackbar takes only a field number, so the page that owns the field has to be made current
  // first.
  kit::dialog_select(page);
  return kit::get_trackbar(field);
}

TEST_F(CustomMapDialog, EntryTrackbarsThenClear) {
  const Gds file_grid = GDSBLK.IGDSSV;
  int lon = -1, lat = -1, dist = -1;
  float floncnt = 0;
  at_wait = [&](int page) {
    EXPECT_EQ(page, 141);
    lon = trackbar(141, 1597);
    lat = trackbar(141, 1598);
    dist = trackbar(141, 1599);
    floncnt = CSTMAP.FLONCNT;
  };
  kit::script::push_button(140, 1605);
  Args a;
  a.run();
  // The longitude trackbar counts degrees east, so 97 W is 360 - 97 = 263.
  EXPECT_EQ(lon, 263);
  // The latitude trackbar has north negative: 35 N stands at -35.
  EXPECT_EQ(lat, -35);
  EXPECT_EQ(dist, 20);
  EXPECT_FLOAT_EQ(floncnt, 263.0f);
  EXPECT_EQ(a.st, 0);
  EXPECT_FLOAT_EQ(a.lat, 35.0f);
  EXPECT_EQ(a.ns, 'N');
  EXPECT_FLOAT_EQ(a.lon, 97.0f);
  EXPECT_EQ(a.ew, 'W');
  EXPECT_FLOAT_EQ(a.dist, 20.0f);
  EXPECT_FALSE(CSTMAP.LCSTMAP);
  // Clear returns status 0 like OK, but puts the data file's own grid back and leaves the custom
  // map off.
  EXPECT_EQ(GDSBLK.IGDS, file_grid);
  EXPECT_EQ(GDSBLK.IGDSUS[0], 0);  // the last edited grid stays
  EXPECT_NE(log().find("MAPSELECTCUSTOM: SELECTING LAT/LON"), std::string::npos);
  EXPECT_NE(log().find(" NEW GRID DESCRIPTION SECTION =      3"), std::string::npos);
}

TEST_F(CustomMapDialog, OkWithLongitude250) {
  kit::script::push_choose(141, 1597, 250);
  kit::script::push_button(140, 1615);
  Args a;
  a.run();
  EXPECT_EQ(a.st, 0);
  // Trackbar 250 east comes back as 360 - 250 = 110 W.
  EXPECT_FLOAT_EQ(a.lon, 110.0f);
  EXPECT_EQ(a.ew, 'W');
  EXPECT_FLOAT_EQ(a.lat, 35.0f);
  EXPECT_EQ(a.ns, 'N');
  // While the dialog is open this holds degrees east (263 in the entry test); after OK it holds
  // the returned 110 with the hemisphere kept apart.
  EXPECT_FLOAT_EQ(CSTMAP.FLONCNT, 110.0f);
  // The centre is in thousandths of a degree, latitude first, and west is negative here, unlike in
  // FLONCNT.
  EXPECT_EQ(CSTCTR[1], -110000);
  EXPECT_EQ(CSTCTR[0], 35000);
  EXPECT_TRUE(CSTMAP.LCSTMAP);
  EXPECT_EQ(CSTMAP.IGRIDSEL, 0);
  EXPECT_EQ(GDSBLK.IGDS, GDSBLK.IGDSUS);
  EXPECT_EQ(GRIDNAV.IPJTYP.view(), "LTLN");
  EXPECT_EQ(GRIDNAV.IMAX, 50);
  EXPECT_EQ(GRIDNAV.IDX2, 50);
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, GDSBLK.IGDS[4] / 1000.0f);
}

TEST_F(CustomMapDialog, CancelRestoresTheEntryGrid) {
  const Gds before = GDSBLK.IGDS;
  // Field 1617 on the frame dialog 140 picks the projection page: 141 latitude-longitude, 142
  // polar stereographic, 143 Lambert.
  kit::script::push_choose(140, 1617, 142);
  kit::script::push_choose(142, 1603, 40);
  kit::script::push_button(140, 1616);
  Args a;
  a.run();
  EXPECT_EQ(a.st, 1);
  EXPECT_FLOAT_EQ(a.dist, 20.0f);
  EXPECT_FALSE(CSTMAP.LCSTMAP);
  EXPECT_EQ(GDSBLK.IGDS, before);
  // Only the grid in use goes back; the edited polar stereographic description (type 5) stays in
  // IGDSUS after Cancel.
  EXPECT_EQ(GDSBLK.IGDSUS[0], 5);
  EXPECT_EQ(GRIDNAV.IPJTYP.view(), "NLCC");  // the sample run's grid again
}

TEST_F(CustomMapDialog, LambertPoleCrossingRefused) {
  int dist_after = -1;
  float flatdst_after = 0;
  kit::script::push_choose(140, 1617, 143);
  kit::script::push_choose(143, 1607, -50);   // 50 N
  kit::script::push_choose(143, 1609, 120);   // would reach over the pole
  kit::script::push_button(140, 1615);
  at_wait = [&](int page) {
    // The fourth wait follows the three queued choices and precedes OK, so it shows the page just
    // after the refused move.
    if (page == 143 && waits == 4) {
      dist_after = trackbar(143, 1609);
      flatdst_after = CSTMAP.FLATDST;
    }
  };
  Args a;
  a.run();
  EXPECT_EQ(dist_after, 20);
  EXPECT_FLOAT_EQ(flatdst_after, 20.0f);
  EXPECT_FLOAT_EQ(a.dist, 20.0f);
  // Only the refused distance is undone; the earlier move to 50 N is kept and returned.
  EXPECT_FLOAT_EQ(a.lat, 50.0f);
  EXPECT_NE(log().find("MOVE REFUSED"), std::string::npos);
}

TEST_F(CustomMapDialog, SaveAsThenOpenGivesTheSameGrid) {
  const std::string path = pd.at("USER/MINE.grd");
  kit::script::push_choose(140, 1617, 143);
  kit::script::push_choose(143, 1610, 30);
  kit::script::push_button(140, 1634);
  // The file answer is queued directly after the button that asks for it, since answers are taken
  // in order.
  kit::script::push_file(path);
  kit::script::push_button(140, 1615);
  Args a;
  a.run();
  ASSERT_EQ(a.st, 0);
  const Gds saved = GDSBLK.IGDSUS;
  EXPECT_EQ(saved[0], 3);
  // Element 11 is the true latitude in thousandths of a degree, so trackbar value 30 is stored as
  // 30000.
  EXPECT_EQ(saved[11], 30000);
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, 30.0f);
  EXPECT_EQ(GRIDNAV.IPJTYP.view(), "NLCC");
  const float lat = a.lat, lon = a.lon, dist = a.dist;
  const char ns = a.ns, ew = a.ew;

  // another grid, then the saved one opened
  CSTMAP = CstMapBlock{};
  // The second run starts from a different centre, page and distance, so a match with the first
  // run can come only from the opened file.
  kit::script::push_choose(141, 1599, 60);
  // No OK is queued after Open: reading a sound file closes the dialog by itself with status 0.
  kit::script::push_button(140, 1622);
  kit::script::push_file(path);
  Args b;
  b.lat = 10;
  b.lon = 10;
  b.ew = 'E';
  b.run();
  EXPECT_EQ(b.st, 0);
  EXPECT_EQ(GDSBLK.IGDSUS, saved);
  EXPECT_EQ(GDSBLK.IGDS, saved);
  EXPECT_FLOAT_EQ(b.lat, lat);
  EXPECT_FLOAT_EQ(b.lon, lon);
  EXPECT_FLOAT_EQ(b.dist, dist);
  EXPECT_EQ(b.ns, ns);
  EXPECT_EQ(b.ew, ew);
  // The selection now names the file's Lambert grid type, although the dialog was on the
  // latitude-longitude page.
  EXPECT_EQ(CSTMAP.IGRIDSEL, 3);
  // the true latitude comes from the file's description, not the dialog
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, 30.0f);
}

TEST_F(CustomMapDialog, OpenCancelledEndsAsOk) {
  // A cancelled Open also closes the dialog, so no further button is queued; the entry values come
  // back with the custom map switched on.
  kit::script::push_button(140, 1622);
  kit::script::push_file("");
  Args a;
  a.run();
  EXPECT_EQ(a.st, 0);
  EXPECT_TRUE(CSTMAP.LCSTMAP);
  EXPECT_EQ(CSTMAP.IGRIDSEL, 0);
  EXPECT_FLOAT_EQ(a.lon, 97.0f);
  EXPECT_EQ(a.ew, 'W');
}

TEST_F(CustomMapDialog, OpenOfAnUnsoundFileKeepsTheDialog) {
  pd.write_text("USER/BAD.GRD", "         7\n");
  const Gds before = GDSBLK.IGDS;
  kit::script::push_button(140, 1622);
  kit::script::push_file(pd.at("USER/BAD.GRD"));
  // A file that fails to read leaves the dialog open, so Cancel is needed to end the run; status 1
  // shows that Cancel ended it.
  kit::script::push_button(140, 1616);
  Args a;
  a.run();
  EXPECT_EQ(a.st, 1);
  EXPECT_EQ(GDSBLK.IGDS, before);
  EXPECT_NE(log().find("HAS 1 OF 103 RECORDS"), std::string::npos);
}

TEST_F(CustomMapDialog, PolarStereographicNavigationAtClose) {
  kit::script::push_choose(140, 1617, 142);
  kit::script::push_button(140, 1615);
  Args a;
  a.run();
  EXPECT_EQ(a.st, 0);
  EXPECT_EQ(GDSBLK.IGDS[0], 5);
  EXPECT_EQ(GRIDNAV.IPJTYP.view(), "NPST");
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, 60.0f);
  // West longitude is positive in the navigation, so 97 W is 97 and not -97 or 263.
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, 97.0f);
  EXPECT_EQ(GRIDNAV.IMAX, GDSBLK.IGDS[1]);
  EXPECT_FLOAT_EQ(GRIDNAV.ALAT11, 0.0f);
  // the pole lies north of a grid centred at 35 N
  EXPECT_GT(GRIDNAV.GPOLEJ, static_cast<float>(GDSBLK.IGDS[2]));
  EXPECT_FLOAT_EQ(GRIDNAV.DPOLEJ, GRIDNAV.GPOLEJ);
}

// The preview of each page after trackbar moves, written into the build
// tree for a person to look at.
TEST_F(CustomMapDialog, PreviewPictures) {
  std::vector<std::pair<std::string, kit::Image>> shots;
  auto grab = [&](const char* name, int page, int field) {
    kit::dialog_select(page);
    shots.emplace_back(name, kit::get_picture(field));
  };
  kit::script::push_choose(141, 1599, 40);
  kit::script::push_choose(140, 1617, 143);
  kit::script::push_choose(143, 1608, 260);
  kit::script::push_choose(140, 1617, 142);
  kit::script::push_choose(142, 1603, 60);
  kit::script::push_button(140, 1616);
  at_wait = [&](int page) {
    // Waits 2, 4 and 6 each follow a trackbar move; the odd waits between them precede the next
    // move, so they are passed over.
    if (waits == 2) grab("custommap_ltln.png", 141, 1596);
    if (waits == 4) grab("custommap_nlcc.png", 143, 1600);
    if (waits == 6) grab("custommap_npst.png", 142, 1604);
    (void)page;
  };
  Args a;
  a.run();
  ASSERT_EQ(shots.size(), 3u);
  for (const auto& [name, img] : shots) {
    ASSERT_EQ(img.width, CUSTOM_PREVIEW_W) << name;
    ASSERT_EQ(img.height, CUSTOM_PREVIEW_H) << name;
    int white = 0;
    for (int p : img.px) white += p == kit::rgb(255, 255, 255);
    EXPECT_GT(white, 500) << name;  // coastlines and graticule drawn
    EXPECT_EQ(kit::write_image(name, img), 0);
  }
}

// One point through cs2cs (PROJ, Debian proj-bin) as a reference; false
// when it did not answer.
bool cs2cs(const std::string& args, double a, double b, double& x, double& y) {
  char cmd[512];
  // The doubled percent sign leaves a plain %.6f for cs2cs. Input order is longitude then latitude
  // when the source is longlat.
  std::snprintf(cmd, sizeof cmd, "echo %.8f %.8f | cs2cs %s -f %%.6f", a, b, args.c_str());
  FILE* f = popen(cmd, "r");
  if (!f) return false;
  double z = 0;
  // Two numbers are enough, as the height is not used; with no output fscanf gives EOF, which also
  // counts as no answer.
  const bool ok = std::fscanf(f, "%lf %lf %lf", &x, &y, &z) >= 2;
  pclose(f);
  return ok;
}

bool have_cs2cs() { return std::system("command -v cs2cs >/dev/null 2>&1") == 0; }

// The navigation set at close for a Lambert grid: W3FB05 at grid points
// (1,1) and (50,50) against PROJ with the navigation's own sphere.
TEST_F(CustomMapDialog, LambertNavigationAgreesWithProj) {
  if (!have_cs2cs()) ZV_SKIP_MISSING() << "cs2cs (proj-bin) not installed";
  kit::script::push_choose(140, 1617, 143);
  kit::script::push_choose(143, 1610, 30);
  kit::script::push_button(140, 1615);
  Args a;
  a.run();
  ASSERT_EQ(a.st, 0);
  const auto& n = GRIDNAV;
  ASSERT_EQ(n.IPJTYP.view(), "NLCC");
  // PROJ wants east-positive degrees and metres, so the west-positive longitude changes sign and
  // the mesh in kilometres is multiplied by 1000.
  const double lon0 = -n.GLONVT, tan = n.TRULAT, mesh = n.GMESHL * 1000.0;
  // Equal lat_1 and lat_2 give a cone tangent at the true latitude. lat_0 only shifts the origin,
  // which cancels because the same string is used forward for point (1,1) and inverse for the
  // others.
  const std::string lcc = "+proj=longlat +R=6371200 +to +proj=lcc +R=6371200 +lat_1=" + std::to_string(tan) +
                          " +lat_2=" + std::to_string(tan) + " +lat_0=" + std::to_string(tan) +
                          " +lon_0=" + std::to_string(lon0);
  double x1 = 0, y1 = 0;
  ASSERT_TRUE(cs2cs(lcc, -n.ALON11, n.ALAT11, x1, y1));
  // Point 1 checks the anchor itself; point 50 lies 49 meshes away on both axes, so an error in
  // mesh or orientation would show there.
  for (int p : {1, 50}) {
    float lat = 0, lonw = 0;
    W3FB05(static_cast<float>(p), static_cast<float>(p), n.GMESHL, n.GLONVT, n.ALAT11, n.ALON11, n.TRULAT,
           "NLCC", lat, lonw);
    double rlon = 0, rlat = 0;
    const std::string inv = "-I " + lcc;
    ASSERT_TRUE(cs2cs(inv, x1 + (p - 1) * mesh, y1 + (p - 1) * mesh, rlon, rlat));
    EXPECT_NEAR(lat, rlat, 0.01) << p;
    // Folds the difference into -180 to 180 so that 97 E written as 263 W still matches: -263 - 97
    // + 540 = 180, less 180 is 0.
    double dl = std::fmod(-lonw - rlon + 540.0, 360.0) - 180.0;
    EXPECT_NEAR(dl, 0.0, 0.01) << p;
  }
}

// The pole position of a polar stereographic grid set at close against
// PROJ (true latitude 60) with the navigation's own sphere.
TEST_F(CustomMapDialog, PolarStereographicPoleAgreesWithProj) {
  if (!have_cs2cs()) ZV_SKIP_MISSING() << "cs2cs (proj-bin) not installed";
  kit::script::push_choose(140, 1617, 142);
  kit::script::push_button(140, 1615);
  Args a;
  a.run();
  ASSERT_EQ(a.st, 0);
  const Gds& g = GDSBLK.IGDS;
  ASSERT_EQ(g[0], 5);
  // Here the orientation is in thousandths of a degree east and the mesh already in metres, so
  // neither needs the conversions of the Lambert test.
  const double orient = g[6] / 1000.0, mesh = g[7];
  const std::string ps = "+proj=longlat +R=6371200 +to +proj=stere +R=6371200 +lat_0=90 +lat_ts=60 +lon_0=" +
                         std::to_string(orient);
  double x1 = 0, y1 = 0;
  ASSERT_TRUE(cs2cs(ps, g[4] / 1000.0, g[3] / 1000.0, x1, y1));
  const double tol = 1111.95 / mesh;  // 0.01 degree of arc in grid units
  // PROJ puts the pole at (0,0) and the grid's first point is index 1, so the pole's index is 1 -
  // x1 / mesh: a first point 10 meshes left of the pole gives 11.
  EXPECT_NEAR(GRIDNAV.GPOLEI, 1.0 - x1 / mesh, tol);
  EXPECT_NEAR(GRIDNAV.GPOLEJ, 1.0 - y1 / mesh, tol);
}

}  // namespace

// The three selection map windows over the sample run's grid 211, driven
// headless by scripted presses, drags, releases and buttons: the results,
// the letters, the zoom centre, the map file missing, no data file, and a
// picture of the plan window with a rubber box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridnav.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "data/grdopn.h"
#include "dialogs/install_dialogs.h"
#include "dialogs/selmap.h"
#include "kit/kit.h"
#include "plot/projections/w3fb.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

struct SelMapWindows : ::testing::Test {
  zvtest::ProgDir pd;
  int pane = -1;
  int waits = 0;
  // What the person does whenever the window waits: called with the view
  // and whether the map was just drawn; answers false when nothing was added.
  std::function<void(const SelView&, bool)> act;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(zvtest::open_sample_session(pd));
    ASSERT_EQ(GRIDNAV.IPJTYP.view(), "NLCC");
    install_dialogs();
    g_selmap_waiting = [this](int p, const SelView& v, bool drawn) {
      pane = p;
      ++waits;
      ASSERT_LT(waits, 200) << "the window keeps waiting";
      if (act) act(v, drawn);
    };
  }
  void TearDown() override {
    g_selmap_waiting = nullptr;
    runlog_close();
    data_reset_run();
    GRIDNAV = {};
    MAPSEL = {};
    MAPWIN = {};
    kit::reset();
  }

  // Pixel of the map pane under a position (east-positive longitude).
  void pixel(float lat, float lone, int& px, int& py) const {
    kit::select_window(pane);
    float wx = 0, wy = 0;
    ASSERT_TRUE(selection_to_window(lat, -lone, wx, wy));
    ASSERT_TRUE(kit::units_to_event(wx, wy, px, py));
    const kit::WindowInfo wi = kit::window_info(pane);
    ASSERT_TRUE(px >= 0 && py >= 0 && px < wi.width && py < wi.height) << lat << " " << lone << " -> " << px << " " << py;
  }
  void mouse(int type, float lat, float lone) const {
    int px = 0, py = 0;
    pixel(lat, lone, px, py);
    kit::script::push_mouse(type, pane, px, py);
  }
  // The position under a pixel as the projection gives it, from the window's
  // own edges in grid units: latitude and east-positive longitude.
  void under(int px, int py, float& lat, float& lone) const {
    kit::select_window(pane);
    // pixel centres, rows counted down from the pane's top edge
    const kit::WindowInfo wi = kit::window_info(pane);
    const double wx = (px + 0.5) / wi.width, wy = 1.0 - (py + 0.5) / wi.height;
    const float gx = MAPSEL.RWIN[0] + static_cast<float>(wx) * (MAPSEL.RWIN[2] - MAPSEL.RWIN[0]);
    const float gy = MAPSEL.RWIN[1] + static_cast<float>(wy) * (MAPSEL.RWIN[3] - MAPSEL.RWIN[1]);
    const auto& n = GRIDNAV;
    float lonw = 0;
    W3FB05(gx - n.DPOLEI, gy - n.DPOLEJ, n.DMESHL, n.DLONVT, n.ALAT11, n.ALON11, n.DTRULAT, n.IPJTYP.view(), lat,
           lonw);
    lone = -lonw;
    if (lone > 180) lone -= 360;
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  static bool transcript_has(const std::string& s) {
    for (const std::string& l : kit::transcript())
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  // Pans left until the centre is at least `lonw` west.
  bool pan_west_to(const SelView& v, float lonw, int button) const {
    if (v.clonw >= lonw) return false;
    kit::script::push_button(button / 10000, button % 10000);
    return true;
  }
};

TEST_F(SelMapWindows, PlanAreaFromAnUpwardDragReturnsCentreAndPositiveDistance) {
  act = [&](const SelView&, bool drawn) {
    if (!drawn) return;
    mouse(kit::kEvMouseMove, 33, -97);  // no button: the position is only shown
    mouse(kit::kEvMouseDown, 30, -100);
    mouse(kit::kEvMouseMove, 35, -95);
    mouse(kit::kEvMouseMove, 40, -90);
    mouse(kit::kEvMouseUp, 40, -90);
    kit::script::push_button(134, 1530);
  };
  float flat = -1, flon = -1, fdist = -1;
  char ns = 'S', ew = 'E';
  int st = -1;
  MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(flat, 35.0f, 0.2f);
  EXPECT_NEAR(flon, 95.0f, 0.2f);
  EXPECT_NEAR(fdist, 10.0f, 0.2f);  // the drag went north: -10, returned without its sign
  EXPECT_EQ(ns, 'N');
  EXPECT_EQ(ew, 'W');
  EXPECT_FALSE(kit::window_exists(pane));
  EXPECT_NE(log().find("FLAT,FLON,BLOWUP,YJ,XI"), std::string::npos);
}

TEST_F(SelMapWindows, PlanAreaOkWithoutADragAndCancel) {
  struct Case {
    int button, status;
  } cases[] = {{1530, 0}, {1531, 1}};
  for (const Case& c : cases) {
    act = [&](const SelView&, bool drawn) {
      if (drawn) kit::script::push_button(134, c.button);
    };
    float flat = 7, flon = 8, fdist = 9;
    char ns = 'S', ew = 'E';
    int st = -1;
    MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
    EXPECT_EQ(st, c.status);
    if (c.status == 0) {
      EXPECT_EQ(flat, 0.0f);
      EXPECT_EQ(flon, 0.0f);
      EXPECT_EQ(fdist, 0.0f);
    } else {
      EXPECT_EQ(flat, 7.0f);
      EXPECT_EQ(flon, 8.0f);
      EXPECT_EQ(fdist, 9.0f);
    }
    EXPECT_EQ(ns, 'S');  // the caller's letters
    EXPECT_EQ(ew, 'E');
  }
}

TEST_F(SelMapWindows, PlanAreaAcrossTheDateLineAndZoomCentreAtThePress) {
  // a box with corners at 170 E and 170 W
  act = [&](const SelView& v, bool drawn) {
    if (!drawn || pan_west_to(v, 175, 1341526)) return;
    mouse(kit::kEvMouseDown, 45, 170);
    mouse(kit::kEvMouseMove, 50, -170);
    mouse(kit::kEvMouseUp, 50, -170);
    kit::script::push_button(134, 1530);
  };
  float flat = 0, flon = 0, fdist = 0;
  char ns = ' ', ew = ' ';
  int st = -1;
  MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(flon, 180.0f, 0.2f);
  EXPECT_NEAR(flat, 47.5f, 0.2f);
  EXPECT_NEAR(fdist, 5.0f, 0.2f);

  // after a press at 100 W, Zoom In centres the map there (not on 100 E)
  std::vector<SelView> views;
  act = [&](const SelView& v, bool drawn) {
    if (!drawn) return;
    views.push_back(v);
    if (views.size() == 1) {
      mouse(kit::kEvMouseDown, 45, -100);
      mouse(kit::kEvMouseUp, 45, -100);
      kit::script::push_button(134, 1461);
    } else {
      kit::script::push_button(134, 1531);
    }
  };
  MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
  EXPECT_EQ(st, 1);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_NEAR(views[1].clonw, 100.0f, 0.2f);
  EXPECT_NEAR(views[1].clat, 45.0f, 0.2f);
  EXPECT_LT(views[1].dist, views[0].dist);
}

TEST_F(SelMapWindows, CrossSectionStartFollowsThePointerAndALineCrossesTheDateLine) {
  // moving before any press sets the start; the end stays 0 with the caller's letters
  act = [&](const SelView&, bool drawn) {
    if (!drawn) return;
    mouse(kit::kEvMouseMove, 30, -100);
    mouse(kit::kEvMouseMove, 35, -90);
    kit::script::push_button(135, 1546);
  };
  float sl = -1, so = -1, el = -1, eo = -1;
  char sn = ' ', se = ' ', en = 'S', ee = 'E';
  int st = -1;
  MAPSELECTCROS(sl, sn, so, se, el, en, eo, ee, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(sl, 35.0f, 0.2f);
  EXPECT_NEAR(so, 90.0f, 0.2f);
  EXPECT_EQ(sn, 'N');
  EXPECT_EQ(se, 'W');
  EXPECT_EQ(el, 0.0f);
  EXPECT_EQ(eo, 0.0f);
  EXPECT_EQ(en, 'S');
  EXPECT_EQ(ee, 'E');

  // a line from 175 E to 170 W
  act = [&](const SelView& v, bool drawn) {
    if (!drawn || pan_west_to(v, 175, 1351534)) return;
    mouse(kit::kEvMouseDown, 50, 175);
    mouse(kit::kEvMouseMove, 48, -175);
    mouse(kit::kEvMouseMove, 45, -170);
    mouse(kit::kEvMouseUp, 45, -170);
    mouse(kit::kEvMouseMove, 47, -178);  // after the release the points stay
    kit::script::push_button(135, 1546);
  };
  MAPSELECTCROS(sl, sn, so, se, el, en, eo, ee, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(sl, 50.0f, 0.2f);
  EXPECT_NEAR(so, 175.0f, 0.2f);
  EXPECT_EQ(sn, 'N');
  EXPECT_EQ(se, 'E');
  EXPECT_NEAR(el, 45.0f, 0.2f);
  EXPECT_NEAR(eo, 170.0f, 0.2f);
  EXPECT_EQ(en, 'N');
  EXPECT_EQ(ee, 'W');
}

TEST_F(SelMapWindows, DataPointAgreesWithTheProjectionUnderThePointer) {
  struct Case {
    bool click;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    int px = 0, py = 0;
    float lat = 0, lone = 0;
    act = [&](const SelView&, bool drawn) {
      if (!drawn) return;
      mouse(kit::kEvMouseMove, 30, -110);
      pixel(37.3f, -98.7f, px, py);
      under(px, py, lat, lone);
      kit::script::push_mouse(kit::kEvMouseMove, pane, px, py);
      if (c.click) {
        kit::script::push_mouse(kit::kEvMouseDown, pane, px, py);
        kit::script::push_mouse(kit::kEvMouseUp, pane, px, py);
        mouse(kit::kEvMouseMove, 25, -80);  // moves after the click change nothing
      }
      kit::script::push_button(136, 1558);
    };
    float flat = 0, flon = 0;
    char ns = 'S', ew = 'E';
    int st = -1;
    MAPSELECTTSHBT(flat, ns, flon, ew, st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(flat, std::fabs(lat), 0.01f) << c.click;
    EXPECT_NEAR(flon, std::fabs(lone), 0.01f) << c.click;
    EXPECT_NEAR(flat, 37.3f, 0.2f);
    EXPECT_NEAR(flon, 98.7f, 0.2f);
    EXPECT_EQ(ns, 'N');
    EXPECT_EQ(ew, 'W');
  }
  // never over the map: 0, 0 and the caller's letters
  act = [&](const SelView&, bool drawn) {
    if (drawn) kit::script::push_button(136, 1558);
  };
  float flat = 5, flon = 5;
  char ns = 'S', ew = 'E';
  int st = -1;
  MAPSELECTTSHBT(flat, ns, flon, ew, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(flat, 0.0f);
  EXPECT_EQ(flon, 0.0f);
  EXPECT_EQ(ns, 'S');
  EXPECT_EQ(ew, 'E');
  const std::string l = log();
  EXPECT_NE(l.find("MAPSELECTTSHBT: MAPFIL = MAPFIL\\WORLD.MAP"), std::string::npos);
  EXPECT_NE(l.find("MAPSELECTTSHBT: IXWST,IXEST,IYSTH,IYNTH 1 = "), std::string::npos);
}

TEST_F(SelMapWindows, MissingWorldMapIsReportedAndPointsCanStillBePicked) {
  std::remove(pd.at("MAPFIL/WORLD.MAP").c_str());
  act = [&](const SelView&, bool drawn) {
    if (!drawn) return;
    mouse(kit::kEvMouseDown, 40, -105);
    mouse(kit::kEvMouseUp, 40, -105);
    kit::script::push_button(136, 1558);
  };
  float flat = 0, flon = 0;
  char ns = ' ', ew = ' ';
  int st = -1;
  MAPSELECTTSHBT(flat, ns, flon, ew, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(flat, 40.0f, 0.2f);
  EXPECT_NEAR(flon, 105.0f, 0.2f);
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Error] ERROR - MAPFILE NOT FOUND"));
  const std::string l = log();
  const std::string line = "ERROR - MAPFILE MAPFIL\\WORLD.MAP NOT FOUND";
  const std::size_t first = l.find(line);
  ASSERT_NE(first, std::string::npos) << l;
  EXPECT_NE(l.find(line, first + 1), std::string::npos);
}

TEST_F(SelMapWindows, NoDataFileMeansNoWindow) {
  GRIDNAV = {};
  float flat = 1, flon = 2, fdist = 3;
  char ns = 'N', ew = 'W';
  int st = -1;
  MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(flat, 1.0f);
  EXPECT_EQ(pane, -1);
  EXPECT_TRUE(transcript_has("Data File Must be Opened First"));
}

TEST_F(SelMapWindows, PlanWindowPictureWithCoastlinesGraticuleAndARubberBox) {
  const std::string made = pd.at("selmap_plan.png");
  act = [&](const SelView&, bool drawn) {
    if (drawn) {
      mouse(kit::kEvMouseDown, 32, -105);
      mouse(kit::kEvMouseMove, 42, -85);
      mouse(kit::kEvMouseUp, 42, -85);
      return;
    }
    if (kit::script::pending_events() == 0) {
      kit::select_window(pane);
      ASSERT_EQ(kit::save_picture(made), 0);
      kit::script::push_button(134, 1531);
    }
  };
  float flat = 0, flon = 0, fdist = 0;
  char ns = ' ', ew = ' ';
  int st = -1;
  MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(zvtest::match_golden(made, "tests/dialogs/golden/selmap_plan.png"), "");
}

// "Clear" takes the shapes away and draws the map as it was: a press near
// the pole (the centre of a later zoom or pan only) does not move it there.
TEST_F(SelMapWindows, PlanClearKeepsTheMapWhereItWas) {
  std::vector<SelView> views;
  act = [&](const SelView& v, bool drawn) {
    if (!drawn) return;
    views.push_back(v);
    if (views.size() == 1) {
      mouse(kit::kEvMouseDown, 70, -100);
      mouse(kit::kEvMouseMove, 60, -90);
      mouse(kit::kEvMouseUp, 60, -90);
      kit::script::push_button(134, 1460);  // Clear
    } else {
      kit::script::push_button(134, 1531);
    }
  };
  float flat = 0, flon = 0, fdist = 0;
  char ns = ' ', ew = ' ';
  int st = -1;
  MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
  EXPECT_EQ(st, 1);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[1].clat, views[0].clat);
  EXPECT_EQ(views[1].clonw, views[0].clonw);
  EXPECT_EQ(views[1].dist, views[0].dist);
}

}  // namespace

// The selection map windows as the window backend shows them under a
// private Xvfb display over the sample run: the pointer presses, drags and
// releases as the window system delivers them, and the results agree with
// the projection under the pointer as in the headless runs.  Screenshots
// stay in the build tree (selmap_window_134.png, _135, _136) for a person
// to look at.  Skipped without the window backend or Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridnav.h"
#include "common/mapwin.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "data/grdopn.h"
#include "dialogs/install_dialogs.h"
#include "dialogs/selmap.h"
#include "dialogs/selmap_draw.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "plot/projections/w3fb.h"
#include "support/progdir.h"
#include "support/session.h"
#include "support/window_steps.h"
#include "support/window_test.h"

using namespace zv;

namespace {

// The pointer's steps in a selection window, each taken once the program
// has taken the one before: a press is pressed, then the program's loop
// handles it (and asks for the moves and the release that follow) before
// the pointer moves on.  Each wait is bounded: a step not taken within its
// limit fails the test and ends the window with its Cancel button.
class PointerSteps {
 public:
  struct Step {
    std::function<void()> act;
    // taken: by default, the program went round its loop once more
    std::function<bool()> done;
    // A pointer move that may be made again while it is not taken: on a
    // loaded machine the first move can reach the server before the window
    // is there to get it, and nothing else wakes the window's loop.
    bool again = false;
  };
  // Called by the selection window each time it waits for an event.
  void program_waits() { ++rounds_; }
  void start(std::vector<Step> steps, int dialog, int cancel) {
    steps_ = std::move(steps);
    dialog_ = dialog;
    cancel_ = cancel;
    at_ = 0;
    begin();
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool taken() const {
    const Step& s = steps_[at_];
    return s.done ? s.done() : rounds_ > mark_;
  }
  void begin() {
    for (; at_ < steps_.size(); ++at_) {
      mark_ = rounds_;
      limit_ = Clock::now() + std::chrono::seconds(20);
      acted_ = Clock::now();
      steps_[at_].act();
      if (!taken()) return poll();
    }
  }
  // The check comes back until the step is taken; it does nothing once the
  // steps (and the test that made them) are gone.
  void poll() {
    kit::window_test::after(20, [this, alive = std::weak_ptr<int>(alive_)] {
      if (alive.expired() || at_ >= steps_.size()) return;
      if (taken()) {
        ++at_;
        return begin();
      }
      if (Clock::now() > limit_) {
        ADD_FAILURE() << "step " << at_ << " of the pointer was not taken within 20 s";
        at_ = steps_.size();
        kit::window_test::press_dialog_button(dialog_, cancel_);
        return;
      }
      if (steps_[at_].again && Clock::now() > acted_ + std::chrono::seconds(1)) {
        acted_ = Clock::now();
        steps_[at_].act();
      }
      poll();
    });
  }
  std::vector<Step> steps_;
  std::size_t at_ = 0;
  unsigned long rounds_ = 0, mark_ = 0;
  Clock::time_point limit_{}, acted_{};
  int dialog_ = 0, cancel_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class SelMapXWindow : public zvtest::MainWindowTest {
 protected:
  // the main window without a menu
  SelMapXWindow() : MainWindowTest(0) {}
  void SetUp() override {
    zvtest::sample_folder(pd);
    zvtest::fresh_kit();
    MainWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
    ASSERT_NO_FATAL_FAILURE(zvtest::open_sample_run());
    install_dialogs();
  }
  void TearDown() override {
    g_selmap_waiting = nullptr;
    runlog_close();
    data_reset_run();
    GRIDNAV = {};
    MAPSEL = {};
    MAPWIN = {};
    MainWindowTest::TearDown();
  }
  static void pixel(int pane, float lat, float lone, int& px, int& py) {
    kit::select_window(pane);
    float wx = 0, wy = 0;
    ASSERT_TRUE(selection_to_window(lat, -lone, wx, wy));
    ASSERT_TRUE(kit::units_to_event(wx, wy, px, py));
  }
  // Latitude and east-positive longitude under a pixel, from the window's
  // edges in grid units and the projection.
  static void under(int pane, int px, int py, float& lat, float& lone) {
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
  }
  // When the window first waits, drawn: the pointer goes down at a, is
  // dragged to b and released there (a click at a in the data-point
  // window); then the screenshot is taken and OK pressed.
  void drive(int dialog, int ok, int cancel, float alat, float alon, float blat, float blon) {
    g_selmap_waiting = [=, this](int pane, const SelView&, bool drawn) {
      steps_.program_waits();
      if (!drawn || started_) return;
      started_ = true;
      int ax = 0, ay = 0, bx = 0, by = 0;
      pixel(pane, alat, alon, ax, ay);
      pixel(pane, blat, blon, bx, by);
      under(pane, ax, ay, a_lat, a_lon);
      under(pane, bx, by, b_lat, b_lon);
      const int child = kit::window_info(pane).parent;
      auto mouse = [pane](int type, int x, int y) {
        return PointerSteps::Step{[=] { EXPECT_TRUE(kit::window_test::mouse_in(pane, type, x, y)); }, {}};
      };
      std::vector<PointerSteps::Step> s;
      s.push_back(mouse(kit::kEvMouseDown, ax, ay));
      if (dialog != 136) {
        s.push_back(mouse(kit::kEvMouseMove, (ax + bx) / 2, (ay + by) / 2));
        s.push_back(mouse(kit::kEvMouseMove, bx, by));
        s.push_back(mouse(kit::kEvMouseUp, bx, by));
      } else {
        s.push_back(mouse(kit::kEvMouseUp, ax, ay));
      }
      s.push_back({[=] {
                     kit::Image shot;
                     EXPECT_TRUE(kit::window_test::child_screenshot(child, shot));
                     kit::write_image("selmap_window_" + std::to_string(dialog) + ".png", shot);
                     EXPECT_EQ(shot.width, 711);
                     EXPECT_EQ(shot.height, 551);
                     // the map pane shows white coastlines and graticule and the yellow shape
                     int white = 0, yellow = 0;
                     for (int p : shot.px) {
                       white += p == kit::rgb(255, 255, 255);
                       yellow += p == kit::rgb(255, 255, 0);
                     }
                     EXPECT_GT(white, 2000);
                     EXPECT_GT(yellow, dialog == 136 ? 10 : 100);
                     EXPECT_TRUE(kit::window_test::press_dialog_button(dialog, ok));
                   },
                   [] { return true; }});
      steps_.start(std::move(s), dialog, cancel);
    };
  }

  zvtest::ProgDir pd;
  PointerSteps steps_;
  bool started_ = false;
  float a_lat = 0, a_lon = 0, b_lat = 0, b_lon = 0;
};

TEST_F(SelMapXWindow, PlanAreaDraggedWithThePointer) {
  drive(134, 1530, 1531, 30, -105, 42, -88);
  float flat = 0, flon = 0, fdist = 0;
  char ns = ' ', ew = ' ';
  int st = -1;
  MAPSELECTPLAN(flat, ns, flon, ew, fdist, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(flat, 0.5f * (a_lat + b_lat), 0.01f);
  EXPECT_NEAR(flon, -0.5f * (a_lon + b_lon), 0.01f);
  EXPECT_NEAR(fdist, b_lat - a_lat, 0.01f);
  EXPECT_EQ(ns, 'N');
  EXPECT_EQ(ew, 'W');
}

TEST_F(SelMapXWindow, CrossSectionDraggedWithThePointer) {
  drive(135, 1546, 1547, 45, -120, 35, -80);
  float sl = 0, so = 0, el = 0, eo = 0;
  char sn = ' ', se = ' ', en = ' ', ee = ' ';
  int st = -1;
  MAPSELECTCROS(sl, sn, so, se, el, en, eo, ee, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(sl, a_lat, 0.01f);
  EXPECT_NEAR(so, -a_lon, 0.01f);
  EXPECT_NEAR(el, b_lat, 0.01f);
  EXPECT_NEAR(eo, -b_lon, 0.01f);
  EXPECT_EQ(se, 'W');
  EXPECT_EQ(ee, 'W');
}

TEST_F(SelMapXWindow, DataPointClickedWithThePointer) {
  drive(136, 1558, 1559, 39.1f, -94.6f, 0, 0);
  float flat = 0, flon = 0;
  char ns = ' ', ew = ' ';
  int st = -1;
  MAPSELECTTSHBT(flat, ns, flon, ew, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(flat, a_lat, 0.01f);
  EXPECT_NEAR(flon, -a_lon, 0.01f);
  EXPECT_EQ(ns, 'N');
  EXPECT_EQ(ew, 'W');
}

// A coastline point of the data-point window's map: a vertex of the outline
// file over North America whose pixel the drawn map paints white (found on
// the kit's drawing of the pane, rows counted from the top as on the screen).
// The pointer pressed on that pixel of the screen gives back the vertex's
// latitude and longitude, within the pixel's size.
TEST_F(SelMapXWindow, CoastlinePixelPressedComesBackAsItsPlace) {
  std::vector<std::vector<OutlinePoint>> recs;
  ASSERT_TRUE(read_selection_map(resolve("MAPFIL\\WORLD.MAP"), recs));
  float vlat = 0, vlonw = 0;
  int col = -1, row = -1;
  g_selmap_waiting = [&](int pane, const SelView&, bool drawn) {
    steps_.program_waits();
    if (!drawn || started_) return;
    started_ = true;
    kit::select_window(pane);
    const kit::WindowInfo wi = kit::window_info(pane);
    for (const auto& r : recs) {
      for (const auto& p : r) {
        if (p.lat < 28 || p.lat > 48 || p.lon < 70 || p.lon > 120) continue;
        float wx = 0, wy = 0;
        int c = 0, w = 0;
        if (!selection_to_window(p.lat, p.lon, wx, wy) || !kit::units_to_event(wx, wy, c, w)) continue;
        if (c < 20 || w < 20 || c >= wi.width - 20 || w >= wi.height - 20) continue;
        if (kit::area_pixel(c, w) != kit::rgb(255, 255, 255)) continue;
        // a coast, not a label or the graticule: black on both sides somewhere around
        int black = 0;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) black += kit::area_pixel(c + dx, w + dy) == kit::rgb(0, 0, 0);
        if (black < 30) continue;
        vlat = p.lat;
        vlonw = p.lon;
        col = c;
        row = w;
        break;
      }
      if (col >= 0) break;
    }
    if (col < 0) {
      ADD_FAILURE() << "no coastline vertex drawn over North America";
      kit::window_test::after(0, [] { kit::window_test::press_dialog_button(136, 1559); });
      return;
    }
    std::vector<PointerSteps::Step> s;
    for (int type : {kit::kEvMouseDown, kit::kEvMouseUp})
      s.push_back({[=] { EXPECT_TRUE(kit::window_test::mouse_in(pane, type, col, row)); }, {}});
    s.push_back({[=] {
      // the marker sits where the pointer was pressed on the screen
      kit::Image shot;
      const int child = kit::window_info(pane).parent;
      EXPECT_TRUE(kit::window_test::child_screenshot(child, shot));
      kit::write_image("selmap_window_coast.png", shot);
      kit::select_window(pane);
      int yellow = 0;
      // the hollow square marker around the pressed pixel
      for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) yellow += kit::area_pixel(col + dx, row + dy) == kit::rgb(255, 255, 0);
      EXPECT_GT(yellow, 8);
      EXPECT_TRUE(kit::window_test::press_dialog_button(136, 1558));
    }, [] { return true; }});
    steps_.start(std::move(s), 136, 1559);
  };
  float flat = 0, flon = 0;
  char ns = ' ', ew = ' ';
  int st = -1;
  MAPSELECTTSHBT(flat, ns, flon, ew, st);
  ASSERT_GE(col, 0);
  EXPECT_EQ(st, 0);
  // one pixel of this window is well under half a degree
  EXPECT_NEAR(flat, vlat, 0.5f) << "pressed at column " << col << " row " << row;
  EXPECT_NEAR(flon, vlonw, 0.5f) << "pressed at column " << col << " row " << row;
  EXPECT_EQ(ns, 'N');
  EXPECT_EQ(ew, 'W');
}

// The pointer moved over the map with no button held (hovering): the read-out
// fields show the latitude and longitude under it, with their letters, in
// each of the three windows, before anything is pressed.
TEST_F(SelMapXWindow, HoverShowsThePositionUnderThePointer) {
  struct Row {
    int dialog, cancel, lat, ns, lon, ew;
  };
  const Row rows[] = {{134, 1531, 1454, 1456, 1457, 1458},
                      {135, 1547, 1538, 1545, 1539, 1540},
                      {136, 1559, 1453, 1557, 1548, 1549}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dialog);
    started_ = false;
    std::string lat_shown, ns_shown, lon_shown, ew_shown;
    g_selmap_waiting = [&, r](int pane, const SelView&, bool drawn) {
      steps_.program_waits();
      if (!drawn || started_) return;
      started_ = true;
      int px = 0, py = 0;
      pixel(pane, 41.0f, -97.0f, px, py);
      under(pane, px, py, a_lat, a_lon);
      std::vector<PointerSteps::Step> s;
      s.push_back({[=] { EXPECT_TRUE(kit::window_test::mouse_in(pane, kit::kEvMouseMove, px, py)); }, {}, true});
      s.push_back({[=, &lat_shown, &ns_shown, &lon_shown, &ew_shown] {
                     lat_shown = kit::window_test::text_shown(r.dialog, r.lat);
                     ns_shown = kit::window_test::text_shown(r.dialog, r.ns);
                     lon_shown = kit::window_test::text_shown(r.dialog, r.lon);
                     ew_shown = kit::window_test::text_shown(r.dialog, r.ew);
                     if (r.dialog == 134) {
                       kit::Image shot;
                       const int child = kit::window_info(pane).parent;
                       if (kit::window_test::child_screenshot(child, shot))
                         kit::write_image("selmap_window_hover.png", shot);
                     }
                     EXPECT_TRUE(kit::window_test::press_dialog_button(r.dialog, r.cancel));
                   },
                   [] { return true; }});
      steps_.start(std::move(s), r.dialog, r.cancel);
    };
    float f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
    char c1 = ' ', c2 = ' ', c3 = ' ', c4 = ' ';
    int st = -1;
    if (r.dialog == 134) MAPSELECTPLAN(f1, c1, f2, c2, f3, st);
    if (r.dialog == 135) MAPSELECTCROS(f1, c1, f2, c2, f3, c3, f4, c4, st);
    if (r.dialog == 136) MAPSELECTTSHBT(f1, c1, f2, c2, st);
    (void)f5;
    EXPECT_EQ(st, 1);  // cancelled
    ASSERT_FALSE(lat_shown.empty());
    EXPECT_NEAR(std::stof(lat_shown), std::fabs(a_lat), 0.01f);
    EXPECT_NEAR(std::stof(lon_shown), std::fabs(a_lon), 0.01f);
    EXPECT_EQ(ns_shown, "N");
    EXPECT_EQ(ew_shown, "W");
  }
}

// Each selection window opens above the main window and stays there: the
// stacking order of the screen's top-level windows puts it above the main
// window when it is first drawn, and again after a press of the server's
// pointer on the main window.  Keys typed meanwhile with the pointer on the
// main window never reach the main window (no key event of the main window
// is left for the program afterwards).  Without a window manager; the rows
// with twm are in the shell's window tests.
TEST_F(SelMapXWindow, OpensAboveTheMainWindowAndKeepsTheKeys) {
  struct Row {
    int dialog, cancel;
  };
  const Row rows[] = {{134, 1531}, {135, 1547}, {136, 1559}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dialog);
    started_ = false;
    bool above = false, above_after_press = false, holds = false;
    g_selmap_waiting = [&, r](int pane, const SelView&, bool drawn) {
      steps_.program_waits();
      if (!drawn || started_) return;
      started_ = true;
      const int child = kit::window_info(pane).parent;
      std::vector<PointerSteps::Step> s;
      s.push_back({[&, child] {
                     above = kit::window_test::child_above_main(child);
                     bool held_above = false;
                     holds = kit::window_test::holding_window(held_above) == kit::window_info(child).title && held_above;
                     // the pointer on the main window, below the selection window
                     int mx = 0, my = 0, mw = 0, mh = 0;
                     ASSERT_TRUE(kit::window_test::window_place(0, mx, my, mw, mh));
                     EXPECT_TRUE(kit::window_test::move_pointer(mx + mw - 30, my + mh - 20));
                     EXPECT_TRUE(kit::window_test::type_keys("ABC"));
                     EXPECT_TRUE(kit::window_test::click_at(mx + 40, my + mh - 20));
                     kit::window_test::pump(100);
                     above_after_press = kit::window_test::child_above_main(child);
                     if (r.dialog == 134) {
                       kit::Image shot;
                       if (kit::window_test::screen_screenshot(shot)) kit::write_image("selmap_window_stacking.png", shot);
                     }
                     EXPECT_TRUE(kit::window_test::press_dialog_button(r.dialog, r.cancel));
                   },
                   [] { return true; }});
      steps_.start(std::move(s), r.dialog, r.cancel);
    };
    float f1 = 0, f2 = 0, f3 = 0, f4 = 0;
    char c1 = ' ', c2 = ' ', c3 = ' ', c4 = ' ';
    int st = -1;
    if (r.dialog == 134) MAPSELECTPLAN(f1, c1, f2, c2, f3, st);
    if (r.dialog == 135) MAPSELECTCROS(f1, c1, f2, c2, f3, c3, f4, c4, st);
    if (r.dialog == 136) MAPSELECTTSHBT(f1, c1, f2, c2, st);
    EXPECT_EQ(st, 1);  // cancelled
    EXPECT_TRUE(above);
    EXPECT_TRUE(holds);
    EXPECT_TRUE(above_after_press);
    // nothing typed or pressed on the main window is left for the program
    kit::window_test::pump(100);
    kit::Event e;
    while (kit::take_event(e)) {
      EXPECT_NE(e.type, kit::kEvKey) << "a key of window " << e.v[0] << " reached the program";
      EXPECT_NE(e.type, kit::kEvMouseDown) << "a press on window " << e.v[0] << " reached the program";
    }
  }
}

}  // namespace

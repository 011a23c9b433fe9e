// The window backend under a private Xvfb display: the command bar, the
// graphics panel, the status bar, menus, toolbars and resizing, driven with
// synthesised user input; the dialogs' tab pages, lists, trackbars and
// spins, and a child window split into a dialog and a graphics pane.
// Skipped when the backend is not built, when Xvfb is missing or when its
// display does not come up.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/window.h"
#include "support/xserver.h"
#include "tests/kit/dialog_test_resources.h"
#include "support/missing.h"
#include "support/resource_dialogs.h"
#include "support/window_test.h"

namespace {

using zvtest::XServer;

// Takes the next kit event, letting the window system run for at most
// `ms` milliseconds; nullopt when none came.
std::optional<kit::Event> next_event(int ms = 3000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  kit::Event ev;
  while (std::chrono::steady_clock::now() < until) {
    if (kit::take_event(ev)) return ev;
    kit::window_test::pump(20);
  }
  return std::nullopt;
}

// Draws a small contour-like picture into the current window, as a plot of
// "HGHT 500" would.
void draw_plot() {
  kit::set_units(0, 0, 100, 100);
  kit::set_colour_rgb(0, 0, 180);
  kit::set_line_width(2);
  kit::set_fill_style(0);
  for (int r = 10; r <= 45; r += 7) kit::circle(50, 50, r);
  kit::set_colour_rgb(200, 0, 0);
  kit::move_to(5, 5);
  kit::line_to(95, 95);
  kit::set_colour_rgb(0, 0, 0);
  kit::set_text_cell_pixels(8, 13);
  kit::text(5, 95, "500 MB HGHT (DM)");
}

int count_not(const kit::Image& img, int x0, int y0, int w, int h, int background) {
  int n = 0;
  for (int y = y0; y < y0 + h && y < img.height; ++y)
    for (int x = x0; x < x0 + w && x < img.width; ++x)
      if (img.at(x, y) != background) ++n;
  return n;
}

class KitWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new XServer;
    skip_ = server_->start();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!skip_.empty()) ZV_SKIP_MISSING() << skip_;
    kit::reset();
    kit::register_window_backend();
    if (kit::start(kit::BackendKind::Window) != kit::BackendKind::Window)
      ZV_SKIP_MISSING() << "the window backend did not open the display";
  }
  void TearDown() override {
    // back to the headless kit that the other tests expect
    kit::unregister_window_backend();
    kit::start(kit::BackendKind::Headless);
    kit::reset();
  }

  // The main window as the program builds it: menu, toolbar, command bar,
  // one graphics panel, status bar and the Animation Control window.
  int build_main(int* child = nullptr) {
    kit::RootOptions r;
    r.menu_id = 30001;
    r.toolbar_id = 30101;
    r.title = " ZORVANTIX  V6.29-T5 08/01/2026";
    r.flags = kit::kWinCaption | kit::kWinSizable | kit::kWinSysmenu | kit::kWinStatusbar;
    r.width = 900;
    r.height = 620;
    EXPECT_EQ(kit::open_root(r), kit::kRootWindow);
    int bar = -1;
    int panel = kit::split_command_bar(101, 32, &bar);
    EXPECT_GT(panel, 0);
    kit::ChildOptions c;
    c.title = "Animation Control";
    c.x = 750;
    c.y = 0;
    c.width = 160;
    c.height = 30;
    c.flags = kit::kWinOwned;
    int anm = kit::open_child(c);
    EXPECT_GT(anm, 0);
    kit::attach_toolbar(anm, 30102);
    for (int id = 40114; id <= 40120; ++id) kit::set_item_state(id, kit::ItemState::Enabled, false);
    kit::set_item_state(40102, kit::ItemState::Enabled, false);
    kit::set_tooltip(40101, "Open QDX File");
    kit::select_window(panel);
    kit::clear_window(kit::rgb(255, 255, 255));
    kit::set_status_text(1, "ZORVANTIX READY");
    if (child) *child = anm;
    kit::window_test::pump(200);
    return panel;
  }

  static XServer* server_;
  static std::string skip_;
};
XServer* KitWindow::server_ = nullptr;
std::string KitWindow::skip_;

TEST_F(KitWindow, TypedCommandIsSentByEnterAndThePlotIsShown) {
  int panel = build_main();
  ASSERT_TRUE(kit::window_test::type_text("HGHT 500"));
  ASSERT_TRUE(kit::window_test::press_enter());
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvButton);
  EXPECT_EQ(ev->v[0], 101);
  EXPECT_EQ(ev->v[1], 1);  // GO
  // the line comes with the event, taken at the Enter, and the field is
  // empty for the next one
  std::string line;
  EXPECT_TRUE(kit::taken_line(line));
  EXPECT_EQ(line, "HGHT 500");
  kit::dialog_select(101);
  EXPECT_EQ(kit::get_string(1001), "");
  // the program's answer: the plot, the status line
  kit::select_window(panel);
  draw_plot();
  kit::set_status_text(1, "HGHT 500 MB  F000  GFS");
  kit::window_test::pump(300);

  kit::Image shot;
  int cx = 0, cy = 0;
  ASSERT_TRUE(kit::window_test::screenshot(shot, cx, cy));
  EXPECT_EQ(kit::write_image("window_hght500.png", shot), 0);  // kept as the test's artefact
  kit::WindowInfo pi = kit::window_info(panel);
  int px = cx + pi.x, py = cy + pi.y;
  EXPECT_GT(count_not(shot, px, py, pi.width, pi.height, kit::rgb(255, 255, 255)), 1000);
  // the blue contours and the red line are on the screen
  int blue = 0, red = 0;
  for (int y = py; y < py + pi.height && y < shot.height; ++y)
    for (int x = px; x < px + pi.width && x < shot.width; ++x) {
      int c = shot.at(x, y);
      if (kit::blue_of(c) > 150 && kit::red_of(c) < 80) ++blue;
      if (kit::red_of(c) > 150 && kit::blue_of(c) < 80 && kit::green_of(c) < 80) ++red;
    }
  EXPECT_GT(blue, 200);
  EXPECT_GT(red, 50);
  EXPECT_NE(kit::window_test::status_shown().find("HGHT 500 MB  F000"), std::string::npos);
  // the status bar shows dark text pixels
  kit::WindowInfo ri = kit::window_info(kit::kRootWindow);
  int dark = 0;
  for (int y = cy + ri.height - 18; y < cy + ri.height - 2; ++y)
    for (int x = 4; x < 200; ++x) {
      int c = shot.at(x, y);
      if (kit::red_of(c) + kit::green_of(c) + kit::blue_of(c) < 200) ++dark;
    }
  EXPECT_GT(dark, 20);
  // the next line typed is that line alone
  ASSERT_TRUE(kit::window_test::type_text("X"));
  ASSERT_TRUE(kit::window_test::press_enter());
  ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_TRUE(kit::taken_line(line));
  EXPECT_EQ(line, "X");
  // another event carries no line
  kit::Event other;
  other.type = kit::kEvMenu;
  kit::post_event(other);
  ASSERT_TRUE(kit::take_event(other));
  EXPECT_FALSE(kit::taken_line(line));
}

TEST_F(KitWindow, MenuAndToolbarGiveTheSameEventsAsHeadlessAndGreyedOnesAreInert) {
  int anm = -1;
  build_main(&anm);
  ASSERT_TRUE(kit::window_test::pick_menu(40006));
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvMenu);
  EXPECT_EQ(ev->v[0], kit::kRootWindow);
  EXPECT_EQ(ev->v[1], 40006);

  ASSERT_TRUE(kit::window_test::click_button(40101));
  ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvMenu);
  EXPECT_EQ(ev->v[1], 40101);
  EXPECT_EQ(kit::window_test::tooltip_shown(40101), "Open QDX File");

  // greyed: shown inactive, and nothing happens when used
  EXPECT_TRUE(kit::window_test::button_greyed(40102));
  EXPECT_FALSE(kit::window_test::button_greyed(40101));
  ASSERT_TRUE(kit::window_test::click_button(40102));
  kit::set_item_state(40008, kit::ItemState::Enabled, false);
  EXPECT_TRUE(kit::window_test::menu_greyed(40008));
  ASSERT_TRUE(kit::window_test::pick_menu(40008));
  EXPECT_TRUE(kit::window_test::button_greyed(40115));  // Animation Control
  ASSERT_TRUE(kit::window_test::click_button(40115));
  EXPECT_FALSE(next_event(500));

  // enabled again: it works
  kit::set_item_state(40115, kit::ItemState::Enabled, true);
  EXPECT_FALSE(kit::window_test::button_greyed(40115));
  ASSERT_TRUE(kit::window_test::click_button(40115));
  ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvMenu);
  EXPECT_EQ(ev->v[1], 40115);
}

TEST_F(KitWindow, ResizeLaysOutAgainAndThePanelIsRedrawnFromTheSavedImage) {
  int panel = build_main();
  draw_plot();
  ASSERT_EQ(kit::save_picture("window_da1.png"), 0);  // the program's saved window image
  int old_w = kit::window_info(panel).width;
  ASSERT_TRUE(kit::window_test::resize_main(1100, 760));
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvResize);
  EXPECT_EQ(ev->v[0], kit::kRootWindow);
  EXPECT_EQ(ev->v[2], 1100);
  kit::WindowInfo pi = kit::window_info(panel);
  EXPECT_EQ(pi.width, 1100);
  EXPECT_NE(pi.width, old_w);
  // the program's answer to the resize: the saved picture back in the panel
  kit::select_window(panel);
  ASSERT_EQ(kit::load_picture("window_da1.png"), 0);
  kit::window_test::pump(300);
  kit::Image shot;
  int cx = 0, cy = 0;
  ASSERT_TRUE(kit::window_test::screenshot(shot, cx, cy));
  EXPECT_EQ(shot.width, 1100);
  kit::write_image("window_resized.png", shot);
  EXPECT_GT(count_not(shot, cx + pi.x, cy + pi.y, pi.width, pi.height, kit::rgb(255, 255, 255)), 1000);
}

// The main toolbar's buttons in their order, a 0 where a gap parts two
// groups (as the resources lay them out).
const std::vector<int> kMainToolbar = {40101, 40102, 40103, 40104, 0,     40105, 40113, 40123, 0,
                                       40106, 40121, 40107, 40122, 40111, 40112, 40143, 40124, 0,
                                       40137, 40138, 40139, 40140, 40141, 40142, 0,     40108, 40109,
                                       40110, 0,     40144, 40145, 40146, 40147, 40148};

// A window narrower than the toolbar keeps every button in reach (the
// panel buttons at the end were cut off at 700 pixels); at its first size
// and back there, the buttons stand 24 pixels wide, 25 apart and 8 more
// across a gap, as before.
TEST_F(KitWindow, EveryToolbarButtonStaysInTheNarrowedWindow) {
  build_main();
  struct Place {
    int x, y, w, h;
  };
  auto places = [] {
    std::vector<Place> v;
    for (int id : kMainToolbar) {
      if (id == 0) continue;
      Place p{};
      EXPECT_TRUE(kit::window_test::toolbar_button_place(id, p.x, p.y, p.w, p.h)) << id;
      v.push_back(p);
    }
    return v;
  };
  auto natural = [&](const std::vector<Place>& v) {
    std::size_t k = 0;
    int x = v.empty() ? 0 : v[0].x;
    for (int id : kMainToolbar) {
      if (id == 0) {
        x += 8;
        continue;
      }
      EXPECT_EQ(v[k].x, x) << id;
      EXPECT_EQ(v[k].w, 24) << id;
      EXPECT_EQ(v[k].h, 24) << id;
      ++k;
      x += 25;
    }
  };
  const std::vector<Place> wide = places();
  natural(wide);
  int mx = 0, my = 0, mw = 0, mh = 0;
  ASSERT_TRUE(kit::window_test::window_place(0, mx, my, mw, mh));
  EXPECT_EQ(wide.front().x - mx, 2);

  for (int width : {700, 580}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(kit::window_test::resize_main(width, 560));
    auto ev = next_event();
    ASSERT_TRUE(ev);
    ASSERT_EQ(ev->type, kit::kEvResize);
    ASSERT_TRUE(kit::window_test::window_place(0, mx, my, mw, mh));
    ASSERT_EQ(mw, width);
    const std::vector<Place> narrow = places();
    for (std::size_t k = 0; k < narrow.size(); ++k) {
      EXPECT_GE(narrow[k].x, mx) << k;
      EXPECT_LE(narrow[k].x + narrow[k].w, mx + mw) << k;
      EXPECT_GE(narrow[k].w, 16) << k;  // still wider than its icon
      if (k > 0) {
        EXPECT_GE(narrow[k].x, narrow[k - 1].x + narrow[k - 1].w) << k;  // none overlaps
      }
    }
  }
  // the button at the end answers a click there (the server's own pointer
  // when it has the test extension)
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_TRUE(kit::window_test::toolbar_button_place(40148, bx, by, bw, bh));
  if (!kit::window_test::click_at(bx + bw / 2, by + bh / 2)) {
    ASSERT_TRUE(kit::window_test::click_button(40148));
  }
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvMenu);
  EXPECT_EQ(ev->v[1], 40148);

  ASSERT_TRUE(kit::window_test::resize_main(900, 620 + 25 + 28));
  ASSERT_TRUE(next_event());
  natural(places());
}

// Narrower still (down to the window's least width) the toolbar runs on
// in a second row: every button whole inside the window, none over
// another, all of them above the picture, which moves down; back at the
// first width there is one row again.
TEST_F(KitWindow, ToolbarWrapsToMoreRowsInAVeryNarrowWindow) {
  build_main();
  int mx = 0, my = 0, mw = 0, mh = 0;
  auto shown_client_y = [] {
    kit::Image img;
    int cx = 0, cy = 0;
    return kit::window_test::screenshot(img, cx, cy) ? cy : -1;
  };
  const int first_client = shown_client_y();
  ASSERT_GT(first_client, 0);
  for (int width : {400, 320}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(kit::window_test::resize_main(width, 560));
    auto ev = next_event();
    ASSERT_TRUE(ev);
    ASSERT_EQ(ev->type, kit::kEvResize);
    ASSERT_TRUE(kit::window_test::window_place(0, mx, my, mw, mh));
    ASSERT_EQ(mw, width);
    EXPECT_EQ(mh, 560);  // the window keeps the height it was given
    struct Box {
      int id, x, y, w, h;
    };
    std::vector<Box> boxes;
    int lowest = 0;
    for (int id : kMainToolbar) {
      if (id == 0) continue;
      Box b{id, 0, 0, 0, 0};
      ASSERT_TRUE(kit::window_test::toolbar_button_place(id, b.x, b.y, b.w, b.h)) << id;
      EXPECT_GE(b.x, mx) << id;
      EXPECT_LE(b.x + b.w, mx + mw) << id;
      EXPECT_GE(b.y, my) << id;
      EXPECT_GE(b.w, 16) << id;
      EXPECT_EQ(b.h, 24) << id;
      lowest = std::max(lowest, b.y + b.h - my);
      for (const Box& o : boxes) {
        const bool apart = b.x >= o.x + o.w || o.x >= b.x + b.w || b.y >= o.y + o.h || o.y >= b.y + b.h;
        EXPECT_TRUE(apart) << id << " over " << o.id;
      }
      boxes.push_back(b);
    }
    // more than one row, and the picture starts below the last of them
    EXPECT_GT(boxes.back().y, boxes.front().y);
    // the command bar's GO, STOP and history arrows stay in view too
    for (int b : {1, 2, 1102, 1636}) {
      int x = 0, y = 0, w = 0, h = 0;
      ASSERT_TRUE(kit::window_test::control_box(101, b, x, y, w, h)) << b;
      EXPECT_GE(x, 0) << b;
      EXPECT_LE(x + w, width) << b;
    }
    const int client = shown_client_y();
    EXPECT_GE(client, lowest);
    EXPECT_GT(client, first_client);
    kit::Image shot;
    int sx = 0, sy = 0;
    if (kit::window_test::screenshot(shot, sx, sy))  // kept as the test's artefact
      kit::write_image("window_toolbar_" + std::to_string(width) + ".png", shot);
  }
  // the last button, now in a lower row, answers a click there
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_TRUE(kit::window_test::toolbar_button_place(40148, bx, by, bw, bh));
  if (!kit::window_test::click_at(bx + bw / 2, by + bh / 2)) {
    ASSERT_TRUE(kit::window_test::click_button(40148));
  }
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvMenu);
  EXPECT_EQ(ev->v[1], 40148);

  ASSERT_TRUE(kit::window_test::resize_main(900, 620 + 25 + 28));
  ASSERT_TRUE(next_event());
  EXPECT_EQ(shown_client_y(), first_client);
  int fx = 0, fy = 0, fw = 0, fh = 0, lx = 0, ly = 0, lw = 0, lh = 0;
  ASSERT_TRUE(kit::window_test::toolbar_button_place(40101, fx, fy, fw, fh));
  ASSERT_TRUE(kit::window_test::toolbar_button_place(40148, lx, ly, lw, lh));
  EXPECT_EQ(ly, fy);
}

TEST_F(KitWindow, FourTitledPanelsEachShowTheirPicture) {
  int g = build_main();
  auto lr = kit::split_pane(g, kit::SplitMode::SideBySide, 1088, 1024);
  auto p13 = kit::split_pane(lr.first, kit::SplitMode::TopBottom, 64, 64, "Window 1", "Window 3");
  auto p24 = kit::split_pane(lr.second, kit::SplitMode::TopBottom, 64, 64, "Window 2", "Window 4");
  int pnl[4] = {p13.first, p24.first, p13.second, p24.second};
  for (int h : pnl) ASSERT_GT(h, 0);
  // a different colour in each panel
  const int colours[4] = {kit::rgb(200, 0, 0), kit::rgb(0, 160, 0), kit::rgb(0, 0, 200),
                          kit::rgb(200, 160, 0)};
  for (int k = 0; k < 4; ++k) {
    kit::select_window(pnl[k]);
    kit::clear_window(kit::rgb(255, 255, 255));
    kit::set_colour(colours[k]);
    kit::set_fill_style(4);
    kit::rectangle(0.25, 0.25, 0.75, 0.75);
  }
  kit::window_test::pump(300);
  kit::Image shot;
  int cx = 0, cy = 0;
  ASSERT_TRUE(kit::window_test::screenshot(shot, cx, cy));
  kit::write_image("window_four_panels.png", shot);
  for (int k = 0; k < 4; ++k) {
    kit::WindowInfo pi = kit::window_info(pnl[k]);
    // the centre of the panel's drawing surface (below its title strip)
    int x = cx + pi.x + pi.width / 2;
    int y = cy + pi.y + 16 + pi.height / 2;
    ASSERT_LT(x, shot.width);
    ASSERT_LT(y, shot.height);
    EXPECT_EQ(shot.at(x, y), colours[k]) << "panel " << k + 1;
  }
}

TEST_F(KitWindow, ModelessDialogButtonsAndFieldsReachTheProgram) {
  build_main();
  ASSERT_TRUE(kit::dialog_load(119));
  kit::dialog_show_beside();
  kit::put_string(1095, "line one\r\nline two\r\n");
  kit::window_test::pump(200);
  // the window shows the dialog; pressing Enter in the command bar still works
  ASSERT_TRUE(kit::window_test::type_text("HGHT 850"));
  ASSERT_TRUE(kit::window_test::press_enter());
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->v[0], 101);
  kit::dialog_unload(119);
  kit::window_test::pump(100);
  EXPECT_FALSE(kit::dialog_loaded(119));
}

TEST_F(KitWindow, ModalDialogEndsWithThePressedButtonAndQuestionsTakeQueuedAnswers) {
  build_main();
  ASSERT_TRUE(kit::dialog_load(120));
  kit::window_test::after(300, [] { kit::window_test::press_dialog_button(120, 1); });
  EXPECT_EQ(kit::dialog_show(kit::ShowMode::Modal), 1);
  EXPECT_EQ(kit::dialog_exit_button(), 1);
  kit::dialog_unload(120);
  // a dialog with a multi-line text field ends with its OK button
  ASSERT_TRUE(kit::dialog_load(102));
  kit::put_string(1122, "GRID FILE CONTENTS\r\nLINE 2");
  kit::window_test::after(300, [] { kit::window_test::press_dialog_button(102, 1003); });
  EXPECT_EQ(kit::dialog_show(kit::ShowMode::Modal), 1003);
  kit::dialog_unload(102);

  ASSERT_TRUE(kit::window_test::queue_answer(kit::kAnsYes));
  EXPECT_EQ(kit::message_box("Question", "Delete the file?", kit::MsgButtons::YesNo,
                             kit::MsgIcon::Question),
            kit::kAnsYes);
  ASSERT_TRUE(kit::window_test::queue_file("/tmp/some file.QDX"));
  EXPECT_EQ(kit::select_file_open("Select QDX Data File to Open", "QDX files|*.QDX;*.qdx|All|*.*"),
            "/tmp/some file.QDX");
  EXPECT_TRUE(kit::last_dialog_ok());
  ASSERT_TRUE(kit::window_test::queue_file(""));
  EXPECT_EQ(kit::select_folder("Folder"), "");
  EXPECT_FALSE(kit::last_dialog_ok());
}

// A batch job on a window: its message boxes are logged and answered by
// themselves (OK, No to a question), none waits on the screen for a person;
// the queued answer of the window stays for the box shown afterwards.
TEST_F(KitWindow, UnattendedMessageBoxesAreAnsweredWithoutShowingThem) {
  build_main();
  ASSERT_TRUE(kit::window_test::queue_answer(kit::kAnsYes));
  kit::set_unattended(true);
  EXPECT_EQ(kit::message_box("Error", "CONTOUR CONFIGURATION FILE NOT FOUND"), kit::kAnsOk);
  EXPECT_EQ(kit::message_box("Question", "Delete the file?", kit::MsgButtons::YesNo, kit::MsgIcon::Question),
            kit::kAnsNo);
  EXPECT_EQ(kit::transcript().back(), "MESSAGE BOX [Question] Delete the file? -> 7 (unattended)");
  kit::set_unattended(false);
  EXPECT_EQ(kit::message_box("Question", "Delete the file?", kit::MsgButtons::YesNo, kit::MsgIcon::Question),
            kit::kAnsYes);
}

// The test dialog (tab pages, fixed-pitch list, trackbars, spins, swatch)
// and a selection-style child window (dialog pane over a graphics pane);
// their screenshots stay in the build tree (window_test_dialog_*.png,
// window_test_child.png) for a person to look at.
void open_plain_root() {
  ASSERT_TRUE(kit::load_resources_text(kTestDialogs));
  kit::RootOptions r;
  r.title = "ZORVANTIX";
  r.width = 900;
  r.height = 600;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  kit::window_test::pump(100);
}

int count_colour(const kit::Image& img, int colour) {
  int n = 0;
  for (int c : img.px) n += c == colour;
  return n;
}

TEST_F(KitWindow, TabPagesListTrackbarsAndSpinsAreShownAndReport) {
  open_plain_root();
  ASSERT_TRUE(kit::dialog_load(990));
  kit::dialog_select(991);
  kit::put_options(9101, {"AREA1  CONUS           35.0N  97.0W", "AREA2  GREAT PLAINS    40.0N 100.0W",
                          "AREA3  NORTHEAST       42.0N  74.0W"});
  kit::put_option(9101, 2);
  kit::put_trackbar(9102, -35);
  kit::put_trackbar(9103, 263);
  kit::dialog_select(993);
  kit::set_field_colours(9301, -1, kit::rgb(255, 0, 0));
  kit::dialog_select(990);
  kit::dialog_show(kit::ShowMode::Modeless);
  kit::window_test::pump(300);

  kit::Image shot;
  ASSERT_TRUE(kit::window_test::dialog_screenshot(990, shot));
  kit::write_image("window_test_dialog_page1.png", shot);
  EXPECT_GT(shot.width, 400);
  // the chosen list row is highlighted (the selection colour fills a row)
  EXPECT_GT(count_colour(shot, kit::rgb(255, 255, 255)), 5000);

  // a tab change by the user reports the page id now shown
  ASSERT_TRUE(kit::window_test::choose_in_dialog(990, 9001, 3));
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvTabChanged);
  EXPECT_EQ(ev->v[2], 993);
  kit::window_test::pump(200);
  ASSERT_TRUE(kit::window_test::dialog_screenshot(990, shot));
  kit::write_image("window_test_dialog_page3.png", shot);
  EXPECT_GT(count_colour(shot, kit::rgb(255, 0, 0)), 150);  // the 20 x 13 swatch

  // page 2: a spin step and a typed digit each send type 10; a value out of
  // range is refused
  ASSERT_TRUE(kit::window_test::choose_in_dialog(990, 9001, 2));
  ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->v[2], 992);
  ASSERT_TRUE(kit::window_test::step_in_dialog(992, 9202, 1, false));
  ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvFieldChanged);
  EXPECT_EQ(ev->v[1], 9202);
  ASSERT_TRUE(kit::window_test::type_in_dialog(992, 9202, "7"));
  ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvFieldChanged);
  ASSERT_TRUE(kit::window_test::type_in_dialog(992, 9202, "95"));
  EXPECT_FALSE(next_event(300));
  kit::dialog_select(992);
  double v = 0;
  ASSERT_TRUE(kit::get_real(9202, v));
  EXPECT_EQ(v, 7.0);
  kit::window_test::pump(200);
  ASSERT_TRUE(kit::window_test::dialog_screenshot(990, shot));
  kit::write_image("window_test_dialog_page2.png", shot);
  kit::dialog_unload(990);
  kit::window_test::pump(100);
}

TEST_F(KitWindow, SelectionChildWindowShowsItsDialogPaneAndReportsTheMouse) {
  open_plain_root();
  int child = kit::open_child({"Map Plan Area Select", 150, 0, 711, 551, kit::kWinOwned | kit::kWinCaption});
  ASSERT_GT(child, 0);
  int pane = kit::split_child_dialog(child, 995, 40);
  ASSERT_GT(pane, 0);
  kit::select_window(pane);
  kit::clear_window(kit::rgb(255, 255, 255));
  kit::set_colour_rgb(0, 0, 0);
  for (int i = 1; i < 12; ++i) {
    kit::move_to(i / 12.0, 0);
    kit::line_to(i / 12.0, 1);
    kit::move_to(0, i / 12.0);
    kit::line_to(1, i / 12.0);
  }
  kit::set_colour_rgb(0, 120, 0);
  kit::set_line_width(2);
  kit::move_to(0.1, 0.3);
  kit::line_to(0.3, 0.6);
  kit::line_to(0.6, 0.5);
  kit::line_to(0.9, 0.8);
  kit::set_line_width(1);
  kit::set_draw_mode(3);
  kit::set_colour_rgb(255, 255, 0);
  kit::set_fill_style(0);
  kit::rectangle(0.25, 0.25, 0.7, 0.65);  // the rubber band
  kit::set_draw_mode(0);
  kit::set_mouse_reporting(pane, true, true);
  kit::window_test::pump(300);

  ASSERT_TRUE(kit::window_test::mouse_in(pane, kit::kEvMouseDown, 100, 120));
  ASSERT_TRUE(kit::window_test::mouse_in(pane, kit::kEvMouseMove, 180, 200));
  ASSERT_TRUE(kit::window_test::mouse_in(pane, kit::kEvMouseUp, 180, 200));
  const int want[3][3] = {{kit::kEvMouseDown, 100, 120}, {kit::kEvMouseMove, 180, 200}, {kit::kEvMouseUp, 180, 200}};
  for (auto& w : want) {
    auto ev = next_event();
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->type, w[0]);
    EXPECT_EQ(ev->v[0], pane);
    EXPECT_EQ(ev->v[2], w[1]);
    EXPECT_EQ(ev->v[3], w[2]);
  }
  kit::set_mouse_reporting(pane, false, false);
  ASSERT_TRUE(kit::window_test::mouse_in(pane, kit::kEvMouseMove, 20, 20));
  EXPECT_FALSE(next_event(300));

  ASSERT_TRUE(kit::window_test::press_dialog_button(995, 9506));
  auto ev = next_event();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, kit::kEvButton);
  EXPECT_EQ(ev->v[0], 995);
  EXPECT_EQ(ev->v[1], 9506);

  kit::Image shot;
  ASSERT_TRUE(kit::window_test::child_screenshot(child, shot));
  kit::write_image("window_test_child.png", shot);
  EXPECT_EQ(shot.width, 711);
  EXPECT_EQ(shot.height, 551);
  // the graphics pane below the 40-pixel dialog pane shows the drawing
  int drawn = 0;
  for (int y = 45; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) drawn += shot.at(x, y) != kit::rgb(255, 255, 255);
  EXPECT_GT(drawn, 5000);
  kit::close_window(child);
  kit::dialog_unload(995);
  kit::window_test::pump(100);
}

// The pointer rests on toolbar buttons as a person's would: each button's
// tip comes up after the toolkit's delay; so it does after the windows were
// shut down and built again (as a switch to one panel does).
TEST_F(KitWindow, ToolTipsComeUpOverTheToolbarAlsoAfterARebuild) {
  build_main();
  kit::set_tooltip(40123, "Erase Map");
  kit::window_test::pump(100);
  // the rest longer than the toolkit's delay before a tip
  auto tip_over = [](int id) {
    if (!kit::window_test::hover_button(id)) return std::string("(no button)");
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    std::string t;
    while (t.empty() && std::chrono::steady_clock::now() < until) {
      kit::window_test::pump(50);
      t = kit::window_test::tooltip_visible();
    }
    return t;
  };
  EXPECT_EQ(tip_over(40101), "Open QDX File");
  EXPECT_EQ(tip_over(40123), "Erase Map");
  EXPECT_EQ(tip_over(40117), "Step Backward Animation Frames");  // the Animation Control window's toolbar
  kit::shutdown_windows();
  kit::window_test::pump(100);
  build_main();
  EXPECT_EQ(tip_over(40123), "Erase Map");
  EXPECT_EQ(tip_over(40101), "Open QDX File");
}

// Every dialog of the program's resource files, shown once in the window:
// each label, button, check box, radio button, group frame and tab shows
// the text the resource file gives it (read here from the files
// themselves).  A label whose text lives in memory the widget does not own
// shows other bytes, or (in the sanitizer build, where the text is read
// back) stops the test with the address checker's report.
TEST_F(KitWindow, EveryResourceDialogShowsTheResourceTextOfEachLabel) {
  const std::vector<zvtest::ResourceDialog> dialogs = zvtest::resource_dialogs();
  ASSERT_GE(dialogs.size(), 40u);
  build_main();
  int labels = 0;
  for (const zvtest::ResourceDialog& d : dialogs) {
    SCOPED_TRACE("dialog " + std::to_string(d.id) + " of " + d.file);
    ASSERT_TRUE(kit::dialog_load(d.id));
    kit::dialog_select(d.id);
    kit::dialog_show(kit::ShowMode::Modeless);
    kit::window_test::pump(20);
    for (const auto& [field, text] : d.labels) {
      EXPECT_EQ(kit::window_test::text_shown(d.id, field), text) << "field " << field;
      ++labels;
    }
    for (const auto& [field, names] : d.tabs)
      EXPECT_EQ(kit::window_test::list_shown(d.id, field), names) << "tab " << field;
    if (d.id == 140) {  // the custom map dialog, for a person to look at
      kit::window_test::pump(200);
      kit::Image shot;
      if (kit::window_test::dialog_screenshot(d.id, shot)) kit::write_image("window_test_dialog_140.png", shot);
    }
    kit::dialog_unload(d.id);
  }
  kit::window_test::pump(50);
  EXPECT_GE(labels, 400);
}

TEST(KitWindowChoice, WithoutADisplayAutomaticRunsGoHeadless) {
  std::optional<std::string> old;
  if (const char* d = std::getenv("DISPLAY")) old = d;
  ::unsetenv("DISPLAY");
  kit::reset();
  EXPECT_FALSE(kit::display_available());
  EXPECT_EQ(kit::start_for_program(false), kit::BackendKind::Headless);
  kit::unregister_window_backend();
  if (old) ::setenv("DISPLAY", old->c_str(), 1);
}

TEST(KitWindowChoiceDeathTest, InteractiveWithoutADisplayEndsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // ZV_KIT_HEADLESS would make the start headless: the child tries the
        // interactive start whatever the run it belongs to was given.
        ::unsetenv("ZV_KIT_HEADLESS");
        ::unsetenv("DISPLAY");
        kit::start_for_program(true);
      },
      ::testing::ExitedWithCode(2), "cannot open a window|no window support");
}

}  // namespace

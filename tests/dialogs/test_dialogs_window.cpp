// The forecast-hour and vertical-level dialogs as the window backend shows
// them under a private Xvfb display, with their reference lists filled from
// the list files; the person's OK is given while the dialog waits.  The
// screenshots stay in the build tree (dialogs_window_105.png,
// dialogs_window_106.png) for a person to look at.  Skipped without the
// window backend or Xvfb.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "dialogs/display_dialogs.h"
#include "dialogs/products_menu.h"
#include "dialogs/menu_dialogs.h"
#include "dialogs/properties.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "support/progdir.h"
#include "support/missing.h"
#include "support/window_steps.h"
#include "support/window_test.h"

using namespace zv;

namespace {

class DialogsWindow : public zvtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GRIDHDR = {};
  }
  void TearDown() override {
    GRIDHDR = {};
    MainWindowTest::TearDown();
  }
  void list_file(const char* name, const std::vector<std::string>& recs) const {
    std::vector<unsigned char> b;
    for (const std::string& r : recs)
      for (char c : pad(r, 4)) b.push_back(static_cast<unsigned char>(c));
    pd.write_bytes(name, b);
  }
  // Shows a dialog through its routine; while it waits, takes its picture
  // and presses OK.
  kit::Image shown(int dialog, int ok, void (*routine)(int&)) {
    kit::Image shot;
    bool took = false;
    kit::window_test::when_drawn(dialog, [&] {
      took = kit::window_test::dialog_screenshot(dialog, shot);
      kit::window_test::press_dialog_button(dialog, ok);
    });
    int st = 0;
    routine(st);
    EXPECT_TRUE(took) << dialog;
    return shot;
  }
  zvtest::ProgDir pd;
};

int count_not(const kit::Image& img, int background) {
  int n = 0;
  for (int c : img.px) n += c != background;
  return n;
}

TEST_F(DialogsWindow, ForecastHourDialogShowsItsHoursAndTakesOk) {
  list_file("CURRTIM.DSP", {"   0", "   6", "  12", "  18", "  24", "  36", "  48"});
  GRIDHDR.FHR = 24;
  const kit::Image shot = shown(105, 1016, MENUSPECSFORECASTENTRY);
  ASSERT_GT(shot.width, 300);
  kit::write_image("dialogs_window_105.png", shot);
  EXPECT_GT(count_not(shot, shot.at(shot.width / 2, 2)), 1000);
  EXPECT_EQ(GRIDHDR.FHR, 24);
}

TEST_F(DialogsWindow, VerticalLevelDialogShowsItsLevelsAndTakesOk) {
  list_file("CURRLEV.DSP", {"1000", " 925", " 850", " 700", " 500", " 300", " 250", " SFC"});
  GRIDHDR.LEVEL = "500";
  const kit::Image shot = shown(106, 1027, MENUSPECSVERTICALENTRY);
  ASSERT_GT(shot.width, 300);
  kit::write_image("dialogs_window_106.png", shot);
  EXPECT_GT(count_not(shot, shot.at(shot.width / 2, 2)), 1000);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
}

}  // namespace

namespace {

// The Products menu of the shipped list, opened: its two items are in the
// picture below the menu bar.
TEST_F(DialogsWindow, ProductsMenuOpensWithTheShippedItems) {
  pd.copy_default_tree();
  CREATEPRODMENU(50000);
  ASSERT_EQ(kit::menu_children(50000).size(), 2u);
  kit::window_test::pump(200);
  kit::Image closed, open;
  int cx = 0, cy = 0;
  ASSERT_TRUE(kit::window_test::screenshot(closed, cx, cy));
  ASSERT_TRUE(kit::window_test::menu_screenshot("&Products", open));
  kit::write_image("dialogs_window_products.png", open);
  ASSERT_EQ(open.width, closed.width);
  int changed = 0;
  for (std::size_t i = 0; i < open.px.size() && i < closed.px.size(); ++i) changed += open.px[i] != closed.px[i];
  EXPECT_GT(changed, 2000);
}

}  // namespace

namespace {

// The folder of the test program (the build tree).
std::string build_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

int count_colour(const kit::Image& img, int colour) {
  int n = 0;
  for (int c : img.px) n += c == colour;
  return n;
}

// The properties dialog over the shipped settings file: each of the nine
// pages is brought up by a click on its tab and captured, then Cancel is
// pressed.  The pictures stay in the build tree beside the test program
// (properties_page_<page>.png) for a person to look at.
TEST_F(DialogsWindow, PropertiesDialogShowsEveryPageWithItsColours) {
  pd.copy_default_tree();
  constexpr std::array<int, 9> pages = {103, 131, 132, 130, 137, 126, 127, 128, 129};
  std::array<kit::Image, 9> shots;
  std::array<bool, 9> took{};
  std::size_t k = 0;
  std::function<void()> step = [&] {
    took[k] = kit::window_test::dialog_screenshot(125, shots[k]);
    if (++k < pages.size()) {
      kit::window_test::choose_in_dialog(125, 1149, static_cast<int>(k) + 1);
      // the next page is up once the window shows another picture, the
      // same at two looks in a row
      kit::window_test::when(
          [&, last = std::make_shared<kit::Image>()] {
            kit::Image now;
            if (!kit::window_test::dialog_screenshot(125, now) || now.px == shots[k - 1].px) return false;
            const bool settled = now.px == last->px;
            *last = std::move(now);
            return settled;
          },
          step);
    } else {
      kit::window_test::press_dialog_button(125, 1467);
    }
  };
  kit::window_test::when_drawn(125, step);
  PROPERTIESCONFIG();
  ASSERT_EQ(k, pages.size());
  const std::string dir = build_folder();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ASSERT_TRUE(took[i]) << pages[i];
    EXPECT_GT(shots[i].width, 900) << pages[i];
    kit::write_image(dir + "/properties_page_" + std::to_string(pages[i]) + ".png", shots[i]);
  }
  // the swatches show the shipped colours: contour colour 1 on the first
  // page, the first station colour on the second
  const std::string cfg = pd.read_text("USER/ZORVCFG.DAT");
  EXPECT_GT(count_colour(shots[0], kit::rgb(CFGSET.ICONRGB[0][0], CFGSET.ICONRGB[1][0], CFGSET.ICONRGB[2][0])), 300);
  EXPECT_GT(count_colour(shots[1], kit::rgb(CFGSET.ISTNRGB[0][0], CFGSET.ISTNRGB[0][1], CFGSET.ISTNRGB[0][2])), 300);
  // Cancel: the file is as shipped
  EXPECT_EQ(cfg, pd.read_text("USER/ZORVCFG.DAT"));
  CFGSET = {};  // the dialog read the file into the settings blocks
}

}  // namespace

namespace {

// The Cross Section set-up's "Station ID" window takes the person's keys:
// typed with the server's own keyboard (no window manager runs on the test
// display) while the pointer rests on the main window away from the new
// window, Tab to the second field and Enter for OK.  The set-up is shown
// again with the two stations' places and writes them into its macro.
TEST_F(DialogsWindow, StationIdWindowTakesTypedKeys) {
  pd.copy_default_tree();
  std::string first, second;
  bool typed = false;
  kit::window_test::when_drawn(112, [&] {
    // the pointer on the main window's lower right, as after using its menu
    int x = 0, y = 0, w = 0, h = 0;
    if (kit::window_test::window_place(0, x, y, w, h)) kit::window_test::move_pointer(x + w - 40, y + h - 40);
    kit::window_test::press_dialog_button(112, 1064);
    // keys once the station window is on the screen and holds the keys
    kit::window_test::when(
        [] { return kit::window_test::window_viewable(111) && kit::window_test::dialog_has_focus(111); },
        [&] {
          typed = kit::window_test::type_keys("den\toun");
          first = kit::window_test::text_shown(111, 1045);
          second = kit::window_test::text_shown(111, 1044);
          kit::window_test::type_keys("\n");
          // Enter closes it and the set-up comes back
          kit::window_test::when(
              [] { return !kit::dialog_visible(111) && kit::window_test::window_viewable(112); },
              [&] {
                // a window that took no keys is cancelled so that the test ends
                if (kit::dialog_visible(111)) kit::window_test::press_dialog_button(111, 1047);
                kit::window_test::when_drawn(112, [&] { kit::window_test::press_dialog_button(112, 1065); });
              },
              5000);
        });
  });
  std::string cmd;
  int st = -1;
  MENUDISPLAYCROSSENTRY(cmd, st);
  if (!typed) ZV_SKIP_MISSING() << "the display has no test extension for real keys";
  EXPECT_EQ(first, "den");
  EXPECT_EQ(second, "oun");
  EXPECT_EQ(st, 0);
  const std::string m = pd.read_text("MACROS/0000.CMD");
  EXPECT_NE(m.find("XSCT  39.90  104.70  35.20   97.40"), std::string::npos) << m;
}

}  // namespace

namespace {

// The modeless Properties dialog stays above the main window while the
// person works in the main window (a press in its picture, as when picking
// a colour from it) and when the program opens another window of its own.
TEST_F(DialogsWindow, PropertiesDialogStaysAboveTheMainWindow) {
  pd.copy_default_tree();
  std::vector<bool> above;
  kit::window_test::when_drawn(125, [&] {
    above.push_back(kit::window_test::dialog_above_main(125));
    kit::window_test::mouse_in(kit::kRootWindow, kit::kEvMouseDown, 200, 300);
    kit::window_test::mouse_in(kit::kRootWindow, kit::kEvMouseUp, 200, 300);
    kit::window_test::after(300, [&] {
      above.push_back(kit::window_test::dialog_above_main(125));
      kit::window_test::resize_main(920, 620);
      kit::window_test::when(
          [] {
            int x = 0, y = 0, w = 0, h = 0;
            return kit::window_test::window_place(0, x, y, w, h) && w == 920;
          },
          [&] {
            above.push_back(kit::window_test::dialog_above_main(125));
            kit::window_test::press_dialog_button(125, 1467);
          });
    });
  });
  PROPERTIESCONFIG();
  CFGSET = {};
  EXPECT_EQ(above, (std::vector<bool>{true, true, true}));
}

}  // namespace

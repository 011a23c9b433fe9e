// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven by the server's own pointer and keyboard
// as a forecaster who works from the menus does:
// - Display > Plan View, OK: Up in the command bar shows the lines the
//   dialog ran ("EMAP", then the "AREA" line), never "0000."; after a map
//   of another area typed, those lines recalled with Up and run with Enter
//   draw the dialog's picture again, pixel for pixel;
// - Products > Overlays, its macro chosen with the keys: one picture of
//   both fields, the same pixels as "TEMP 500&HGHT 500" typed.
// Pictures are compared on the graphics panel of the window's screenshot.
// Screenshots are kept in the test's working folder
// (window_dialog_history_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "support/pixels.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace dialog_history {

using kit::window_test::type_keys;
using zvtest::nothing_holds;
using zvtest::waits_for_command;

constexpr int kBar = 101, kField = 1001;
constexpr int kPlanDialog = 109, kPlanOk = 1039;
constexpr int kProductsOverlays = 50200, kProductList = 114, kList = 1081;

// The graphics panel as the screen shows it.
bool panel_image(kit::Image& out) {
  kit::Image img;
  int cx = 0, cy = 0;
  if (!kit::window_test::screenshot(img, cx, cy)) return false;
  const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
  // the part of the panel the window shows (its drawing surface may reach
  // past a window the screen cuts)
  const int x0 = cx + pi.x, y0 = cy + pi.y;
  const int w = std::min(pi.width, img.width - x0), h = std::min(pi.height, img.height - y0);
  if (w < 100 || h < 100 || x0 < 0 || y0 < 0) return false;
  out.width = w;
  out.height = h;
  out.px.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.px[static_cast<std::size_t>(y) * w + x] = img.at(x0 + x, y0 + y);
  return true;
}

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  static std::string bar_text() { return kit::window_test::text_shown(kBar, kField); }

  // The panel kept under `slot` once the program waits again; noted as
  // <tag>_panel (1 when taken) and shot as <tag>.
  void keep_panel(const std::string& tag, kit::Image& slot) {
    wait_idle(tag);
    steps_.push_back({tag + " panel", [] {},
                      [this, tag, &slot] {
                        kit::window_test::pump(200);
                        const bool ok = panel_image(slot);
                        note(tag + "_panel", ok ? "1" : "0");
                        if (!ok) {
                          kit::Image img;
                          int cx = 0, cy = 0;
                          const bool got = kit::window_test::screenshot(img, cx, cy);
                          const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
                          note(tag + "_why", std::to_string(got) + " " + std::to_string(img.width) + "x" +
                                                 std::to_string(img.height) + " root " + std::to_string(cx) + "," +
                                                 std::to_string(cy) + " panel " + std::to_string(pi.x) + "," +
                                                 std::to_string(pi.y) + " " + std::to_string(pi.width) + "x" +
                                                 std::to_string(pi.height));
                        }
                        shot(tag);
                        return true;
                      },
                      10000});
  }

  // Up pressed in the command bar n times, each once the bar has shown the
  // line before; then the line shown is noted as <tag> (and run with Enter
  // when run is set, until the program waits again).
  void recall(const std::string& tag, int n, bool run) {
    wait_idle(tag);
    steps_.push_back({tag + " bar", [] { click_command_bar(); },
                      [] { return kit::window_test::command_has_focus(); }, 20000});
    for (int k = 0; k < n; ++k)
      steps_.push_back({tag + " up " + std::to_string(k),
                        [this] {
                          before_ = bar_text();
                          type_keys(std::string(1, kit::window_test::kUp));
                        },
                        [this, tag, k, n, run] {
                          if (bar_text() == before_) return false;
                          if (k + 1 < n) return true;
                          note(tag, bar_text());
                          shot(tag);
                          if (run) {
                            from_ = log().size();
                            type_keys("\n");
                          }
                          return true;
                        },
                        10000});
    if (run) wait_idle(tag + " ran");
  }

  void build() override {
    auto& s = steps_;
    window_up_and_recording();
    open_model("syn", "26121200.SYN");

    // 1. Plan View through its dialog, OK with what it offers
    wait_idle("plan");
    s.push_back({"plan up", [] { kit::window_test::pick_menu(kit::kMenuPlan); },
                 [] { return dialog_up(kPlanDialog) && kit::window_test::window_viewable(kPlanDialog); }, 20000});
    s.push_back({"plan ok", [] {}, [] { return click_control(kPlanDialog, kPlanOk); }, 10000});
    keep_panel("plan_drawn", plan_);
    // the history buttons' lines: the dialog's own, newest first
    recall("recall_1", 1, false);
    recall("recall_2", 1, false);
    s.push_back({"bar cleared", [] { kit::window_test::type_in_dialog(kBar, kField, ""); }, [] { return true; }, 1000});
    // elsewhere: a map of another area typed
    type_line("other_area", "AREA 30 80 12", Until::Waiting);
    type_line("other_map", "EMAP", Until::Waiting);
    keep_panel("other_drawn", other_);
    // the dialog's lines again, recalled with Up and run with Enter: the
    // area (fourth line back), then the map (second line back, after it)
    recall("redo_area", 4, true);
    recall("redo_map", 2, true);
    keep_panel("redone", redone_);
    s.push_back({"compare plan", [] {},
                 [this] {
                   note("plan_vs_redone", std::to_string(zvtest::pixels_differing(plan_, redone_)));
                   note("plan_vs_other", std::to_string(zvtest::pixels_differing(plan_, other_)));
                   return true;
                 },
                 1000});

    // 2. Products > Overlays, its macro OVERLAY chosen with the keys
    type_line("temp", "TEMP 500", Until::Waiting);
    keep_panel("temp_drawn", temp_);
    wait_idle("products");
    s.push_back({"products up",
                 [this] {
                   from_ = log().size();
                   kit::window_test::pick_menu(kProductsOverlays);
                 },
                 [] { return dialog_up(kProductList) && kit::window_test::window_viewable(kProductList); }, 20000});
    // a click on the list's first line (its heading), Down to the macro,
    // Enter for OK
    s.push_back({"products choose", [] {},
                 [this] {
                   int wx = 0, wy = 0, ww = 0, wh = 0, x = 0, y = 0, w = 0, h = 0;
                   if (!kit::window_test::window_place(kProductList, wx, wy, ww, wh) ||
                       !kit::window_test::control_box(kProductList, kList, x, y, w, h) ||
                       !kit::window_test::move_pointer(wx + x + 40, wy + y + 8) ||
                       !kit::window_test::pointer_in(kProductList))
                     return false;
                   if (!kit::window_test::click_at(wx + x + 40, wy + y + 8)) return false;
                   kit::window_test::pump(200);
                   type_keys(std::string(1, kit::window_test::kDown));
                   kit::window_test::pump(200);
                   shot("products_list");
                   type_keys("\n");
                   return true;
                 },
                 20000});
    keep_panel("overlays_drawn", product_);
    s.push_back({"overlays ran", [] {},
                 [this] {
                   const std::string l = log().substr(std::min(from_, log().size()));
                   note("overlays_macro", l.find("OVERLAY.CMD") != std::string::npos ? "1" : "0");
                   return true;
                 },
                 1000});
    type_line("erase", "EMAP", Until::Waiting);
    type_line("typed", "TEMP 500&HGHT 500", Until::Waiting);
    keep_panel("typed_drawn", typed_);
    s.push_back({"compare overlays", [] {},
                 [this] {
                   note("overlays_vs_typed", std::to_string(zvtest::pixels_differing(product_, typed_)));
                   note("overlays_vs_temp", std::to_string(zvtest::pixels_differing(product_, temp_)));
                   return true;
                 },
                 1000});
  }

  std::string before_;
  kit::Image plan_, other_, redone_, temp_, product_, typed_;
};

class WindowDialogHistory : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace dialog_history

using dialog_history::WindowDialogHistory;

TEST_P(WindowDialogHistory, DialogLinesAreRecalledAndProductsOverlaysIsTheTypedOverlay) {
  zvtest::ProgramWindow<dialog_history::Driver> program("dialog_history_", GetParam(), zvtest::Holds::SampleRun,
                                                        zv::install_dialogs);
  if (!program.run(400)) return;
  program.kept_log();
  zvtest::Facts& f = program.facts();
  // the history holds the dialog's lines, not the scratch macro's call
  EXPECT_EQ(f["recall_1"], "EMAP");
  EXPECT_EQ(f["recall_2"].rfind("AREA ", 0), 0u) << f["recall_2"];
  EXPECT_EQ(f["redo_area"], f["recall_2"]);
  EXPECT_EQ(f["redo_map"], "EMAP");
  for (const char* k : {"recall_1", "recall_2", "redo_area", "redo_map"})
    EXPECT_EQ(f[k].find("0000"), std::string::npos) << k << " " << f[k];
  // recalled and run, they draw the dialog's picture again
  for (const char* k : {"plan_drawn_panel", "other_drawn_panel", "redone_panel", "temp_drawn_panel",
                        "overlays_drawn_panel", "typed_drawn_panel"})
    EXPECT_EQ(f[k], "1") << k;
  EXPECT_EQ(f["plan_vs_redone"], "0");
  EXPECT_GT(std::stol(f["plan_vs_other"]), 1000);
  // Products > Overlays: the typed overlay, pixel for pixel, and not the
  // temperature alone
  EXPECT_EQ(f["overlays_macro"], "1");
  EXPECT_EQ(f["overlays_vs_typed"], "0");
  EXPECT_GT(std::stol(f["overlays_vs_temp"]), 1000);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowDialogHistory, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

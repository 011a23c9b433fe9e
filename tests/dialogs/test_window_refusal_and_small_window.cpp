// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven with real keys as a forecaster would:
// - a time section asked for on a run of one forecast hour:
//   refused, its reason on the message line of the window, and no plan view
//   drawn in its place;
// - the window made 700x450, a hodograph drawn: its index box and the
//   prompt line stay inside the graphics panel, neither crosses the
//   hodograph's frame.
// Screenshots are kept in the test's working folder
// (window_refusal_small_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_lines.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace refusal_small {

using zvtest::count_of;
using zvtest::nothing_holds;
using zvtest::waits_for_command;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // A line typed once the program waits; done when it waits again, what
  // was drawn since recorded from the line's start.
  void line_done(const std::string& tag, const std::string& line) {
    type_line(tag, line, Until::Waiting, [] { kit::clear_recording(); }, [this, tag](const std::string& l) {
      kit::window_test::pump(100);
      note(tag + "_plots", std::to_string(count_of(l, " CTOUR PLOT ") - plots_));
    });
  }

  // The texts and lines drawn into the graphics panel since the recording
  // was cleared; the lowest row (pixels from the panel's top, the centres
  // of the texts) the index box's lines reach (from its first, "MODEL
  // DATA"), the prompt's row; the first square frame drawn: its top and
  // bottom rows.
  void note_drawn(const std::string& tag) {
    const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
    std::string texts;
    int lines = 0, clears = 0;
    double text_low = -1, frame_top = -1, frame_bottom = -1, prompt_y = -1;
    bool frame_next = true, in_box = false;
    for (const auto& op : kit::recorded()) {
      if (op.window != zv::PANELS.IWINCUR) continue;
      if (op.kind == kit::DrawOp::Clear) ++clears;
      if (op.kind == kit::DrawOp::Text && !op.pts.empty()) {
        texts += op.text + "|";
        if (op.text.find("MODEL DATA") != std::string::npos) in_box = true;
        if (op.text.find("INPUT 4 CHARACTER") != std::string::npos) prompt_y = op.pts[0][1];
        else if (in_box) text_low = std::max(text_low, op.pts[0][1]);
      }
      if (op.kind == kit::DrawOp::Line) {
        ++lines;
        // the frame: a closed square of five corners
        const auto& p = op.pts;
        if (frame_next && p.size() == 5 && p[0] == p[4] && p[0][1] == p[1][1] && p[2][1] == p[3][1] &&
            std::abs(p[2][1] - p[1][1]) > 100) {
          frame_next = false;
          frame_top = std::min(p[1][1], p[2][1]);
          frame_bottom = std::max(p[1][1], p[2][1]);
        }
      }
    }
    note(tag + "_texts", texts);
    note(tag + "_lines", std::to_string(lines));
    note(tag + "_clears", std::to_string(clears));
    note(tag + "_panel_w", std::to_string(pi.width));
    note(tag + "_panel_h", std::to_string(pi.height));
    note(tag + "_text_low", std::to_string(static_cast<int>(text_low)));
    note(tag + "_prompt_y", std::to_string(static_cast<int>(prompt_y)));
    note(tag + "_frame_top", std::to_string(static_cast<int>(frame_top)));
    note(tag + "_frame_bottom", std::to_string(static_cast<int>(frame_bottom)));
  }

  void build() override {
    auto& s = steps_;
    window_up_and_recording();
    // a time section on a run of one hour (the convective run's first
    // hour), typed as one line and as a set-up then its field
    open_model("cnv", zvtest::PLAIN_CONVECTIVE);
    line_done("plan", "HGHT 500");
    line_done("tsct_one", "TEMP/TSCT 40 100");
    s.push_back({"tsct_one said", [] {},
                 [this] {
                   note_drawn("tsct_one");
                   note("tsct_one_status", kit::window_test::status_shown());
                   shot("tsct_one");
                   return true;
                 },
                 1000});
    line_done("tsct_set", "TSCT 40 100");
    s.push_back({"tsct_set said", [] {},
                 [this] {
                   note_drawn("tsct_set");
                   shot("tsct_set");
                   return true;
                 },
                 1000});
    // the time section asked for from Display > Time Section, its OK clicked
    line_done("plan_again", "HGHT 500");
    s.push_back({"time menu",
                 [] { kit::window_test::pick_menu(kit::kMenuTime); },
                 [this] {
                   if (!dialog_up(113) || !kit::window_test::window_viewable(113)) return false;
                   kit::window_test::pump(200);
                   from_ = log().size();
                   plots_ = count_of(log(), " CTOUR PLOT ");
                   kit::clear_recording();
                   return click_control(113, 1079);
                 },
                 20000});
    s.push_back({"time menu done", [] {},
                 [this] {
                   const std::string l = log();
                   if (!nothing_holds() || !waits_for_command(l) || l.find("TSCT", from_) == std::string::npos) return false;
                   kit::window_test::pump(400);
                   note_drawn("menu");
                   note("menu_plots", std::to_string(count_of(l, " CTOUR PLOT ") - plots_));
                   note("menu_ended", l.find("MACRO ENDED", from_) != std::string::npos ? "1" : "0");
                   shot("menu");
                   return true;
                 },
                 60000});
    // the hodograph in a window of 700x450
    open_model("syn", "26121200.SYN");
    s.push_back({"small",
                 [] {
                   kit::window_test::resize_main(700, 450);
                 },
                 [] {
                   int x = 0, y = 0, w = 0, h = 0;
                   if (!kit::window_test::window_place(0, x, y, w, h) || w != 700 || h != 450) return false;
                   kit::window_test::pump(500);
                   return true;
                 },
                 30000});
    line_done("hodo", "HODO LAT35.25N LON97.50W");
    s.push_back({"hodo drawn", [] {},
                 [this] {
                   kit::window_test::pump(500);
                   note_drawn("hodo");
                   shot("hodo");
                   return true;
                 },
                 1000});
  }

};

class WindowRefusalAndSmallWindow : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace refusal_small

using refusal_small::WindowRefusalAndSmallWindow;

TEST_P(WindowRefusalAndSmallWindow, TimeSectionRefusalIsSaidAndHodographBoxFits) {
  zvtest::ProgramWindow<refusal_small::Driver> program("refusal_small_", GetParam(),
                                                       zvtest::Holds::BothRuns, zv::install_dialogs);
  ASSERT_EQ(zvtest::write_plain_convective_run(program.pd()), "");
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  // The time section refused on a run of hour 0 only: typed as
  // one line, typed as a set-up alone, and from the menu's dialog.  No
  // picture drawn in any; the whole reason said on the message line.
  const std::string reason = "ONE HOUR IS NOT A TIME SECTION: HOURS 6 12 18 24 ARE NOT IN THE FILE";
  EXPECT_EQ(f["plan_plots"], "1");
  for (const char* k : {"tsct_one", "tsct_set", "menu"}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f[std::string(k) + "_plots"], "0");
    EXPECT_NE(f[std::string(k) + "_texts"].find(reason), std::string::npos) << f[std::string(k) + "_texts"];
    // no map drawn over the reason: no line drawn
    EXPECT_EQ(f[std::string(k) + "_lines"], "0");
  }
  EXPECT_EQ(f["menu_ended"], "1");
  EXPECT_NE(log.find(reason), std::string::npos);
  // The hodograph in the window of 700x450: the index box's last line a
  // row above the panel's bottom, the frame below the prompt line's row.
  const int panel_h = std::stoi(f["hodo_panel_h"]);
  EXPECT_GT(panel_h, 200);
  EXPECT_LT(panel_h, 450);
  EXPECT_NE(f["hodo_texts"].find("STP:"), std::string::npos);
  EXPECT_GT(std::stoi(f["hodo_text_low"]), panel_h / 2);
  EXPECT_LE(std::stoi(f["hodo_text_low"]) + 6, panel_h) << f["hodo_text_low"];
  EXPECT_GE(std::stoi(f["hodo_prompt_y"]), 0);
  EXPECT_GE(std::stoi(f["hodo_frame_top"]), std::stoi(f["hodo_prompt_y"]) + 8)
      << f["hodo_frame_top"] << " " << f["hodo_prompt_y"];
  EXPECT_LT(std::stoi(f["hodo_frame_bottom"]), panel_h);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowRefusalAndSmallWindow, ::testing::ValuesIn(zvtest::kDesktops),
                         zvtest::desktop_name);

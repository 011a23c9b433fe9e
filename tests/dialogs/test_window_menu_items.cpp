// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven through the server's own pointer and
// keyboard (XTest) as a forecaster would:
// - no Animation Control window at start (an empty window over the desktop);
// - File, Convert Regular GRIB Data started while a conversion runs is
//   refused on the message line; when the conversion ends, the message
//   line says how ("NGRB2QDX32 ENDED (STATUS 1): NOTHING WRITTEN - SEE
//   NGRB2QDX32.LOG"), whole, and the command bar still draws;
// - a typo after a picture leaves the status line describing the picture;
// - Help, Macro Help finds the help of a macro typed as it is called
//   ("demo."); File, List File Contents opens below the toolbar and the
//   command bar.
// The converter is a stand-in in the program folder that runs until the
// driver lets it end.  Screenshots are kept in the test's working folder
// (window_menu_items_*.png).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_test.h"
#include "support/window_program.h"
#include "support/window_steps.h"

namespace fs = std::filesystem;

namespace {

using zvtest::count_of;

constexpr const char* kEnded = "NGRB2QDX32 ENDED (STATUS 1): NOTHING WRITTEN - SEE NGRB2QDX32.LOG";

// The text drawn whole in one piece into the graphics panel since the
// recording began.
bool drawn_whole(const std::string& text) {
  for (const auto& op : kit::recorded())
    if (op.kind == kit::DrawOp::Text && op.window == zv::PANELS.IWINCUR && op.text.find(text) != std::string::npos)
      return true;
  return false;
}

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  void draw(const std::string& tag, const std::string& line) {
    steps_.push_back({tag,
                      [this, line] {
                        runs_ = count_of(log(), " CTOUR PLOT ");
                        kit::window_test::type_keys(line + "\n");
                      },
                      [this, tag] {
                        if (count_of(log(), " CTOUR PLOT ") <= runs_) return false;
                        kit::window_test::pump(300);
                        note(tag + "_drawn", "1");
                        note(tag + "_status", kit::window_test::status_shown());
                        shot(tag);
                        return true;
                      },
                      60000});
  }

  void build() override {
    auto& s = steps_;
    s.push_back({"main window", [] {},
                 [this] {
                   if (kit::window_test::status_shown().empty() || kit::window_test::button_greyed(kit::kBtnOpen) ||
                       !kit::window_test::window_viewable(0))
                     return false;
                   kit::window_test::pump(500);
                   note("anim_mapped_at_start", kit::window_test::child_mapped(zv::PANELS.IWINANM) ? "1" : "0");
                   shot("start");
                   return true;
                 },
                 30000});
    s.push_back({"open",
                 [this] {
                   kit::window_test::queue_file(folder() + "/MODEL/26121200.SYN");
                   kit::window_test::click_button(40101);
                 },
                 [] { return kit::window_test::status_shown().find("26121200.SYN") != std::string::npos; }, 60000});
    draw("temp", "TEMP 850");
    // a typo: the picture stays, and so does what the status line says
    s.push_back({"typo",
                 [this] {
                   fails_ = count_of(log(), "NOT FOUND");
                   kit::window_test::type_keys("HGTH 500\n");
                 },
                 [this] {
                   if (count_of(log(), "NOT FOUND") <= fails_) return false;
                   kit::window_test::pump(300);
                   note("typo_status", kit::window_test::status_shown());
                   shot("typo");
                   return true;
                 },
                 30000});
    // the converter started from the File menu; started again while it runs
    s.push_back({"convert", [] { kit::window_test::pick_menu(kit::kMenuConvertRegular); },
                 [this] { return count_of(log(), "STARTED 'NGRB2QDX32'") == 1; }, 20000});
    s.push_back({"convert again",
                 [] {
                   kit::record_drawing(true);
                   kit::window_test::pick_menu(kit::kMenuConvertRegular);
                 },
                 [this] {
                   if (count_of(log(), "NGRB2QDX32 IS STILL RUNNING (PID ") == 0) return false;
                   kit::window_test::pump(200);
                   note("again_refused", "1");
                   note("again_shown", drawn_whole("NGRB2QDX32 IS STILL RUNNING (PID ") ? "1" : "0");
                   note("again_started", std::to_string(count_of(log(), "STARTED 'NGRB2QDX32'")));
                   // the converter may end now
                   std::ofstream(folder() + "/go") << "";
                   return true;
                 },
                 20000});
    // its end reported while the window waits for the user
    s.push_back({"ended", [] {},
                 [this] {
                   if (count_of(log(), kEnded) == 0) return false;
                   kit::window_test::pump(300);
                   note("ended_logged", "1");
                   note("ended_shown", drawn_whole(kEnded) ? "1" : "0");
                   kit::record_drawing(false);
                   kit::clear_recording();
                   shot("ended");
                   return true;
                 },
                 40000});
    draw("after", "HGHT 500");
    // Macro Help: the name typed as the macro is called, then Show
    s.push_back({"macro help", [] { kit::window_test::pick_menu(kit::kMenuMacroHelp); },
                 [this] {
                   if (!dialog_up(119) || !kit::window_test::window_viewable(119)) return false;
                   if (!typed_) {
                     if (!click_control(119, 1092)) return false;
                     kit::window_test::pump(100);
                     kit::window_test::type_keys("demo.");
                     typed_ = true;
                     return false;
                   }
                   // the field takes capitals
                   const std::string typed = kit::window_test::text_shown(119, 1092);
                   if (typed != "demo." && typed != "DEMO.") return false;
                   return click_control(119, 1094);
                 },
                 20000});
    s.push_back({"macro help shown", [] {},
                 [this] {
                   const std::string text = kit::window_test::text_shown(119, 1095);
                   if (text.find("Call:") == std::string::npos) return false;
                   note("help_first_line", text.substr(0, text.find('\n')));
                   shot("macro_help");
                   kit::window_test::press_dialog_button(119, 1093);
                   return true;
                 },
                 20000});
    s.push_back({"macro help closed", [] {}, [] { return !dialog_up(119); }, 10000});
    // the file contents: where the listing opens
    s.push_back({"listing", [] { kit::window_test::click_button(kit::kBtnList); },
                 [this] {
                   int x = 0, y = 0, w = 0, h = 0;
                   if (!kit::window_test::window_place(102, x, y, w, h) || !kit::window_test::window_viewable(102))
                     return false;
                   kit::window_test::pump(300);
                   int bx = 0, by = 0, bw = 0, bh = 0, mx = 0, my = 0, mw = 0, mh = 0, cx = 0, cy = 0, cw = 0, ch = 0;
                   kit::window_test::window_place(102, x, y, w, h);
                   note("listing_top", std::to_string(y));
                   if (kit::window_test::toolbar_button_place(kit::kBtnOpen, bx, by, bw, bh))
                     note("toolbar_bottom", std::to_string(by + bh));
                   if (kit::window_test::window_place(0, mx, my, mw, mh) &&
                       kit::window_test::control_box(101, 1001, cx, cy, cw, ch))
                     note("command_bar_middle", std::to_string(my + cy + ch / 2));
                   shot("listing");
                   kit::window_test::type_keys("\x1b");
                   return true;
                 },
                 20000});
    s.push_back({"listing closed", [] {}, [] { return !dialog_up(102); }, 10000});
  }

  int runs_ = 0, fails_ = 0;
  bool typed_ = false;
};

class WindowMenuItems : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowMenuItems, ConverterEndHelpAndListingAsAForecasterMeetsThem) {
  zvtest::ProgramWindow<Driver> program("menu_items_", GetParam(), zvtest::Holds::SampleRun, zv::install_dialogs);
  zvtest::ProgDir& pd = program.pd();
  // the converter: waits for "go" (30 s at most), writes the log a cut
  // GRIB2 file gives, ends 1
  pd.write_text("NGRB2QDX32",
                "#!/bin/sh\nn=0\nwhile [ ! -f go ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                "printf 'NGRB2QDX32: cut.grib2: message 1 cut short, skipped\\n"
                "NGRB2QDX32: 0 fields written, 0 named and skipped, 1 damaged\\nNGRB2QDX32: NOTHING WRITTEN\\n'"
                " > NGRB2QDX32.LOG\nexit 1\n");
  ASSERT_EQ(::chmod(pd.at("NGRB2QDX32").c_str(), 0755), 0);
  if (!program.run(240)) return;
  zvtest::Facts& f = program.facts();
  EXPECT_EQ(f["anim_mapped_at_start"], "0");
  // the typo: the status line still names the 850 hPa picture
  EXPECT_NE(f["temp_status"].find("LEVEL= 850 "), std::string::npos) << f["temp_status"];
  EXPECT_EQ(f["typo_status"], f["temp_status"]);
  // refused while running, said on the message line; one run started
  EXPECT_EQ(f["again_refused"], "1");
  EXPECT_EQ(f["again_shown"], "1");
  EXPECT_EQ(f["again_started"], "1");
  // the end said whole on the message line, the window goes on
  EXPECT_EQ(f["ended_logged"], "1");
  EXPECT_EQ(f["ended_shown"], "1");
  EXPECT_EQ(f["after_drawn"], "1");
  EXPECT_NE(f["after_status"].find("LEVEL= 500 "), std::string::npos) << f["after_status"];
  // the help of DEMO found from "demo."
  EXPECT_NE(f["help_first_line"].find("DEMO"), std::string::npos) << f["help_first_line"];
  // the listing below the toolbar and the command bar
  const auto n = [&f](const char* k) { return f[k].empty() ? -1 : std::stoi(f[k]); };
  EXPECT_GT(n("toolbar_bottom"), 0);
  EXPECT_GT(n("listing_top"), n("toolbar_bottom"));
  EXPECT_GT(n("listing_top"), n("command_bar_middle"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowMenuItems, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace

// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven through the server's own pointer and
// keyboard (XTest) as a forecaster would:
// - a box up (the About box, a message box, the toolbar's file list): a
//   click on the command bar gives it no keys, and "HGHT 500" typed then is
//   never cut: its blank presses no button and no tail of it runs as a
//   command; over the About box, the message box and the file list
//   (nothing to type into) the line is kept in the command bar and runs
//   whole once the box is closed; the next line typed runs whole;
// - the "Station ID" windows of the plan-view, cross-section and sounding
//   set-ups: a click into a field, then an ID typed, puts the ID into the
//   field clicked, each field of each window;
// - dialogs refuse at OK what cannot be right, the reason beside the field,
//   the dialog kept up: Vertical Level "HGHT", a colour value of 500 in
//   Properties, Convert Observation Files with neither surface nor upper air,
//   a Cross Section level kind "Z", a Time Section point off the grid;
// - File > Change Processed Data File to a file of another grid clears the
//   old picture and says "NAME OPENED".
// Screenshots are kept in the test's working folder
// (window_boxes_fields_*.png).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>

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

namespace boxes_fields {

using zvtest::drawn_whole;
using zvtest::line_run_after;
using zvtest::nothing_holds;
using zvtest::waits_for_command;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // Typed once the program waits for the next command; done when its
  // picture is drawn.
  void draw(const std::string& tag, const std::string& line) {
    type_line(tag, line, Until::Picture, {}, [this, tag](const std::string&) { shot(tag); });
  }
  // A box brought up by `bring`, held by the window titled `title` (or the
  // dialog `dialog` when title is empty): the command bar clicked, then
  // "HGHT 500" Enter typed; done when the box has gone (a box that keeps
  // the line, `kept`, stays up until an Enter of its own, and the line
  // kept has run then).
  void box_then_line(const std::string& tag, std::function<void()> bring, const std::string& title, int dialog,
                     bool kept) {
    steps_.push_back({tag + " up", std::move(bring),
                      [this, tag, title, dialog] {
                        bool above = false;
                        const std::string held = kit::window_test::holding_window(above);
                        if (title.empty() ? !(dialog_up(dialog) && kit::window_test::window_viewable(dialog))
                                          : held != title)
                          return false;
                        kit::window_test::pump(300);
                        box_from_ = log().size();
                        box_plots_ = zvtest::count_of(log(), " CTOUR PLOT ");
                        click_command_bar();
                        return true;
                      },
                      20000});
    steps_.push_back({tag + " clicked", [] {},
                      [this, tag] {
                        kit::window_test::pump(400);
                        note(tag + "_bar_keys", kit::window_test::command_has_focus() ? "1" : "0");
                        shot(tag + "_clicked");
                        kit::window_test::type_keys("HGHT 500\n");
                        return true;
                      },
                      10000});
    if (kept)
      steps_.push_back({tag + " kept", [] {},
                        [this, tag] {
                          if (log().find("KIT: LINE TYPED WHILE A BOX IS UP KEPT", box_from_) == std::string::npos)
                            return false;
                          note(tag + "_kept_bar", kit::window_test::text_shown(101, 1001));
                          note(tag + "_kept_up", nothing_holds() ? "0" : "1");
                          shot(tag + "_kept");
                          kit::window_test::type_keys("\n");
                          return true;
                        },
                        10000});
    steps_.push_back({tag + " gone", [] {},
                      [this, tag, kept] {
                        if (!nothing_holds()) return false;
                        const std::string l = log();
                        if (kept && (zvtest::count_of(l, " CTOUR PLOT ") <= box_plots_ || !waits_for_command(l)))
                          return false;
                        note(tag + "_gone", "1");
                        return true;
                      },
                      60000});
    // the first line run since the box came up
    type_line(tag + "_next", "TEMP 850", Until::Picture, {}, [this, tag](const std::string& l) {
      note(tag + "_first_ran", line_run_after(l, box_from_));
      shot(tag + "_next");
    });
  }
  // Nearly black pixels in the graphics panel below its text lines (the
  // contour lines and their labels of a picture).
  static long dark_pixels() {
    kit::Image img;
    int cx = 0, cy = 0;
    if (!kit::window_test::screenshot(img, cx, cy)) return -1;
    long n = 0;
    for (int y = cy + 70; y < img.height - 30; ++y)
      for (int x = cx; x < img.width; ++x) {
        const int c = img.at(x, y);
        if (kit::red_of(c) < 30 && kit::green_of(c) < 30 && kit::blue_of(c) < 30) ++n;
      }
    return n;
  }
  // A click into a station field, then the ID typed with real keys.
  void station_field(const std::string& tag, int dialog, int field, const std::string& id) {
    steps_.push_back({tag + " click", [] {}, [dialog, field] { return click_control(dialog, field); }, 20000});
    steps_.push_back({tag + " type", [id] {
                        kit::window_test::pump(200);
                        kit::window_test::type_keys(id);
                      },
                      [this, tag, dialog, field, id] {
                        const std::string t = kit::window_test::text_shown(dialog, field);
                        if (t.find(id) == std::string::npos) return false;
                        kit::window_test::pump(200);
                        note(tag, t);
                        shot(tag);
                        return true;
                      },
                      5000});
  }
  // A set-up dialog, its "Station ID" window, each of its fields clicked
  // and typed into, then both cancelled.
  void station_window(const std::string& tag, int menu, int setup, int station_button, int setup_cancel, int win,
                      std::vector<std::pair<int, std::string>> fields, int win_cancel) {
    steps_.push_back({tag + " setup", [menu] { kit::window_test::pick_menu(menu); },
                      [setup, station_button] {
                        return dialog_up(setup) && kit::window_test::window_viewable(setup) &&
                               click_control(setup, station_button);
                      },
                      20000});
    steps_.push_back({tag + " window", [] {},
                      [this, tag, win, fields] {
                        if (!dialog_up(win) || !kit::window_test::window_viewable(win)) return false;
                        kit::window_test::pump(300);
                        for (const auto& [f, id] : fields) note(tag + "_open_" + std::to_string(f), kit::window_test::text_shown(win, f));
                        return true;
                      },
                      20000});
    for (const auto& [f, id] : fields) station_field(tag + "_" + std::to_string(f), win, f, id);
    steps_.push_back({tag + " cancel", [] {}, [win, win_cancel] { return kit::window_test::press_dialog_button(win, win_cancel); },
                      10000});
    steps_.push_back({tag + " setup cancel", [] {},
                      [setup, win, setup_cancel] {
                        if (dialog_up(win) || !dialog_up(setup) || !kit::window_test::window_viewable(setup)) return false;
                        return kit::window_test::press_dialog_button(setup, setup_cancel);
                      },
                      20000});
    steps_.push_back({tag + " closed", [] {}, [] { return nothing_holds(); }, 20000});
  }
  // A dialog given a value it must refuse, OK clicked: the dialog stays up,
  // the reason beside the field; then cancelled.
  void refused(const std::string& tag, std::function<void()> bring, int dialog, std::function<void()> fill, int ok,
               int cancel, std::function<void()> look = {}) {
    steps_.push_back({tag + " up", std::move(bring),
                      [dialog, fill] {
                        if (!dialog_up(dialog) || !kit::window_test::window_viewable(dialog)) return false;
                        kit::window_test::pump(300);
                        if (fill) fill();
                        return true;
                      },
                      20000});
    steps_.push_back({tag + " ok", [] {}, [dialog, ok] { return click_control(dialog, ok); }, 10000});
    steps_.push_back({tag + " said", [] {},
                      [this, tag, dialog, look] {
                        const std::string tip = kit::window_test::tooltip_visible();
                        if (tip.empty()) return false;
                        note(tag + "_tip", tip);
                        note(tag + "_kept", dialog_up(dialog) ? "1" : "0");
                        // the tip is seen on the screen: its light yellow at its left end
                        int x = 0, y = 0, w = 0, h = 0;
                        kit::Image screen;
                        bool seen = false;
                        if (kit::window_test::refusal_tip_place(x, y, w, h) && kit::window_test::screen_screenshot(screen) &&
                            x + 2 < screen.width && y + h / 2 < screen.height && x >= 0 && y >= 0) {
                          const int c = screen.at(x + 2, y + h / 2);
                          seen = kit::red_of(c) > 230 && kit::green_of(c) > 230 && kit::blue_of(c) < 215;
                        }
                        if (!seen) return false;
                        note(tag + "_tip_placed", "1");
                        note(tag + "_status", kit::window_test::status_shown());
                        if (look) look();
                        shot(tag);
                        return true;
                      },
                      10000});
    steps_.push_back({tag + " cancel", [] {}, [dialog, cancel] { return kit::window_test::press_dialog_button(dialog, cancel); },
                      10000});
    steps_.push_back({tag + " closed", [] {}, [] { return nothing_holds(); }, 20000});
  }

  void build() override {
    auto& s = steps_;
    window_up_and_recording();
    open_model("syn", "26121200.SYN");
    draw("base", "HGHT 500");
    // 1. a line typed while a box is up
    box_then_line("about", [] { kit::window_test::pick_menu(kit::kMenuAbout); }, "", 120, true);
    box_then_line("obsbox",
                  [] {
                    kit::window_test::queue_answer(kit::kAnsYes);
                    kit::window_test::pick_menu(kit::kMenuDeleteObs);
                  },
                  "Observation Files Deleted", 0, true);
    box_then_line("cflist", [] { kit::window_test::click_button(kit::kBtnChangeFile); }, "", 104, true);
    // 2. the Station ID windows
    station_window("plan", kit::kMenuPlan, 109, 1038, 1040, 110, {{1041, "KDEN"}}, 1043);
    station_window("cross", kit::kMenuCros, 112, 1064, 1066, 111, {{1044, "KSTL"}, {1045, "KDEN"}}, 1047);
    station_window("sounding", kit::kMenuPointDisplays, 133, 1449, 1452, 110, {{1041, "KOUN"}}, 1043);
    // 3. values refused at OK
    refused("level", [] { kit::window_test::pick_menu(kit::kMenuSpecsLevel); }, 106,
            [] { kit::window_test::type_in_dialog(106, 1018, "HGHT"); }, 1027, 1028);
    refused("colour", [] { kit::window_test::pick_menu(kit::kMenuProperties); }, 125,
            [] { kit::window_test::type_in_dialog(103, 1153, "500"); }, 1466, 1467);
    refused("obsconvert", [] { kit::window_test::pick_menu(kit::kMenuConvertObs); }, 121, {}, 1111, 1112);
    refused("crosskind", [] { kit::window_test::pick_menu(kit::kMenuCros); }, 112,
            [] { kit::window_test::type_in_dialog(112, 1060, "Z"); }, 1065, 1066);
    // a time section point off the grid (20S 20E): said in the dialog, its
    // values kept, no prompt on the text line
    refused(
        "timepoint", [] { kit::window_test::pick_menu(kit::kMenuTime); }, 113,
        [] {
          for (const auto& [field, text] : {std::pair{1067, "20"}, {1068, "S"}, {1069, "20"}, {1070, "E"}})
            kit::window_test::type_in_dialog(113, field, text);
        },
        1079, 1080,
        [this] {
          std::string kept;
          for (int field : {1067, 1068, 1069, 1070}) kept += kit::window_test::text_shown(113, field) + "|";
          note("timepoint_fields", kept);
        });
    // 4. the file changed from the menu to a file of another grid
    open_model("cnv", "26121200.CNV");
    draw("cnv_drawn", "HGHT 500");
    s.push_back({"dark before", [] {}, [this] {
                   note("dark_before", std::to_string(dark_pixels()));
                   return true;
                 },
                 1000});
    s.push_back({"change", [] { kit::window_test::pick_menu(kit::kMenuFileChange); },
                 [] {
                   if (!dialog_up(104) || !kit::window_test::window_viewable(104)) return false;
                   kit::window_test::pump(200);
                   kit::clear_recording();
                   kit::window_test::choose_in_dialog(104, 1004, 1);
                   kit::window_test::pump(100);
                   return click_control(104, 1006);
                 },
                 20000});
    s.push_back({"changed", [] {},
                 [this] {
                   if (!nothing_holds() || kit::window_test::status_shown().find("26121200.SYN") == std::string::npos ||
                       !waits_for_command(log()))
                     return false;
                   kit::window_test::pump(500);
                   // the picture cleared, then the message line said the file opened
                   int clears = 0, said_after = 0;
                   for (const auto& op : kit::recorded()) {
                     if (op.kind == kit::DrawOp::Clear && op.window == zv::PANELS.IWINCUR) ++clears, said_after = 0;
                     if (op.kind == kit::DrawOp::Text && op.text.find("26121200.SYN OPENED") != std::string::npos)
                       said_after = 1;
                   }
                   note("change_cleared", clears > 0 ? "1" : "0");
                   note("change_said", said_after ? "1" : "0");
                   shot("changed");
                   return true;
                 },
                 60000});
    // the listing of the file opened put away: the picture is the new file's
    s.push_back({"listing closed", [] {},
                 [] { return !dialog_up(102) || kit::window_test::press_dialog_button(102, 1003); }, 10000});
    s.push_back({"dark after", [] {},
                 [this] {
                   if (dialog_up(102)) return false;
                   kit::window_test::pump(500);
                   note("dark_after", std::to_string(dark_pixels()));
                   shot("changed_listing_closed");
                   return true;
                 },
                 10000});
    // 4. FIL2 in a time section: another grid, refused with its reason
    type_line("tsct", "TEMP/TSCT 40 100", Until::Waiting);
    type_line("fil2", "FIL2", Until::Waiting);
    s.push_back({"fil2 said", [] {},
                 [this] {
                   note("fil2_said", drawn_whole("26121200.CNV IS ON ANOTHER GRID: NOT OPENED IN A SECTION") ? "1" : "0");
                   note("fil2_status", kit::window_test::status_shown());
                   shot("fil2");
                   return true;
                 },
                 1000});
  }

  std::size_t box_from_ = 0;
  int box_plots_ = 0;
};

class WindowBoxesAndFields : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace boxes_fields

using boxes_fields::WindowBoxesAndFields;

TEST_P(WindowBoxesAndFields, KeysGoWhereTheCaretIsAndDialogsRefuseWhatCannotBeRight) {
  zvtest::ProgramWindow<boxes_fields::Driver> program("boxes_fields_", GetParam(),
                                                      zvtest::Holds::BothRuns, zv::install_dialogs);
  zvtest::ProgDir& pd = program.pd();
  pd.write_text("OBS/metar_20190701_1200.txt", "METAR KDEN 011153Z 20005KT 10SM CLR 30/05 A3012=\n");
  const std::string settings = pd.read_text("USER/ZORVCFG.DAT");
  if (!program.run(400)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  // 1. with each box up the command bar took no keys; the line typed was
  // not cut: over the About box, the message box and the file list (a list
  // takes no letters) it was kept in the command bar, the box up, and ran
  // whole first once the box was closed; the next line typed runs whole
  for (const char* box : {"about", "obsbox", "cflist"}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(f[std::string(box) + "_bar_keys"], "0");
    EXPECT_EQ(f[std::string(box) + "_gone"], "1");
    EXPECT_EQ(f[std::string(box) + "_next_ran"], "TEMP 850");
    EXPECT_EQ(f[std::string(box) + "_first_ran"], "HGHT 500");
    EXPECT_EQ(f[std::string(box) + "_kept_bar"], "HGHT 500");
    EXPECT_EQ(f[std::string(box) + "_kept_up"], "1");
  }
  EXPECT_EQ(log.substr(0, log.find("TEMP/TSCT")).find("NOT FOUND"), std::string::npos);
  // 2. each station field opened empty and took the ID typed after a click
  for (const char* k : {"plan_open_1041", "cross_open_1044", "cross_open_1045", "sounding_open_1041"})
    EXPECT_EQ(f[k], "") << k;
  EXPECT_EQ(f["plan_1041"], "KDEN");
  EXPECT_EQ(f["cross_1044"], "KSTL");
  EXPECT_EQ(f["cross_1045"], "KDEN");
  EXPECT_EQ(f["sounding_1041"], "KOUN");
  // 3. each refusal said beside its field, the dialog kept up
  EXPECT_NE(f["level_tip"].find("HGHT is no level"), std::string::npos) << f["level_tip"];
  EXPECT_EQ(f["level_status"].find("LEVEL=HGHT"), std::string::npos) << f["level_status"];
  EXPECT_NE(f["colour_tip"].find("500"), std::string::npos) << f["colour_tip"];
  EXPECT_NE(f["obsconvert_tip"].find("Surface or Upper Air"), std::string::npos) << f["obsconvert_tip"];
  EXPECT_NE(f["crosskind_tip"].find("LEVEL KIND \"Z\" IS NOT A LEVEL KIND"), std::string::npos) << f["crosskind_tip"];
  EXPECT_NE(f["timepoint_tip"].find("TIME SECTION POINT IS OFF THE GRID"), std::string::npos) << f["timepoint_tip"];
  EXPECT_EQ(f["timepoint_fields"], "20|S|20|E|");
  EXPECT_EQ(log.find("Input TIME SECTION"), std::string::npos);
  for (const char* k : {"level", "colour", "obsconvert", "crosskind", "timepoint"}) {
    EXPECT_EQ(f[std::string(k) + "_kept"], "1") << k;
    EXPECT_EQ(f[std::string(k) + "_tip_placed"], "1") << k;
  }
  EXPECT_EQ(pd.read_text("USER/ZORVCFG.DAT"), settings);
  EXPECT_EQ(log.find("STARTED 'OBS2QDX'"), std::string::npos);
  // 4. the change to a file of another grid cleared the picture and said so
  EXPECT_EQ(f["change_said"], "1");
  EXPECT_EQ(f["change_cleared"], "1");
  // and the old picture did not come back: its contour lines are gone
  EXPECT_GT(std::stol(f["dark_before"]), 3 * std::stol(f["dark_after"])) << f["dark_before"] << " " << f["dark_after"];
  // FIL2 in the time section: refused, said, the file kept
  EXPECT_EQ(f["tsct_ran"], "TEMP/TSCT 40 100");
  EXPECT_EQ(f["fil2_ran"], "FIL2");
  EXPECT_EQ(f["fil2_said"], "1");
  EXPECT_NE(f["fil2_status"].find("26121200.SYN"), std::string::npos) << f["fil2_status"];
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowBoxesAndFields, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven through the server's own pointer and
// keyboard (XTest) as a forecaster would:
// - Display > Plan View, "95" typed as the centre's latitude: the field
//   keeps "95" and says why beside it, also once the field is left; OK
//   then takes nothing: the field is named beside it and the dialog stays
//   up;
// - the latitude mended to "9" and OK clicked: the centre lies off the
//   grid, the refusal stands on the message line and no map is drawn over
//   it (the dialog's lines after the area do not run);
// - a line typed while a box is up (the About box, the Change File list, a
//   message box) is kept in the command bar, the box staying up for its own
//   Enter and saying so; once the box is closed the line runs; keys typed at a question are not
//   taken, the question says so, and its Enter answers it.
// Screenshots are kept in the test's working folder
// (window_messages_<desktop>_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/panels.h"
#include "common/text.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/window_lines.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace window_messages {

using zvtest::line_run_after;
using zvtest::nothing_holds;
using zvtest::waits_for_command;

std::string shown(int dialog, int field) { return std::string(zv::trim(kit::window_test::text_shown(dialog, field))); }

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // The Plan View dialog, "95" typed as its latitude, left, OK clicked;
  // then "9" typed and OK clicked.
  void plan_view() {
    auto& s = steps_;
    s.push_back({"plan up", [] { kit::window_test::pick_menu(kit::kMenuPlan); },
                 [this] {
                   if (!dialog_up(109) || !kit::window_test::window_viewable(109)) return false;
                   kit::window_test::pump(300);
                   shot("item8a_opened");
                   return click_control(109, 1031);
                 },
                 20000});
    // Tab away and back selects the whole latitude: "95" replaces it
    s.push_back({"plan typed",
                 [] {
                   kit::window_test::pump(200);
                   kit::window_test::type_keys(std::string("\t") + kit::window_test::kBackTab + "95");
                 },
                 [this] {
                   const std::string tip = kit::window_test::tooltip_visible();
                   if (tip.empty() || shown(109, 1031) != "95") return false;
                   kit::window_test::pump(200);
                   note("typed_tip", tip);
                   note("typed_shown", shown(109, 1031));
                   shot("item8a_typed");
                   return true;
                 },
                 10000});
    s.push_back({"plan left", [] { kit::window_test::type_keys("\t"); },
                 [this] {
                   if (!kit::window_test::tooltip_visible().empty()) return false;
                   kit::window_test::pump(200);
                   note("left_shown", shown(109, 1031));
                   from_ = log().size();
                   return true;
                 },
                 10000});
    s.push_back({"plan ok", [] {}, [] { return click_control(109, 1039); }, 10000});
    s.push_back({"plan ok refused", [] {},
                 [this] {
                   const std::string tip = kit::window_test::tooltip_visible();
                   if (tip.find("Center Latitude") == std::string::npos) return false;
                   kit::window_test::pump(300);
                   note("ok_tip", tip);
                   note("ok_kept", dialog_up(109) && kit::window_test::window_viewable(109) ? "1" : "0");
                   note("ok_shown", shown(109, 1031));
                   const std::string l = log();
                   note("ok_ran", line_run_after(l, from_));
                   shot("item8a_ok_refused");
                   return true;
                 },
                 10000});
    // the refused field has the keys, its text selected: "9" replaces it
    s.push_back({"plan mended", [] { kit::window_test::type_keys("9"); },
                 [this] {
                   if (shown(109, 1031) != "9" || !kit::window_test::tooltip_visible().empty()) return false;
                   note("mended_shown", shown(109, 1031));
                   shot("item8a_mended");
                   shot("item8b_before_ok");
                   from_ = log().size();
                   recorded_from_ = kit::recorded().size();
                   return true;
                 },
                 10000});
    s.push_back({"plan ok again", [] {}, [] { return click_control(109, 1039); }, 10000});
    s.push_back({"area refused", [] {},
                 [this] {
                   const std::string l = log();
                   if (!nothing_holds() || !waits_for_command(l)) return false;
                   const std::string since = l.substr(std::min(from_, l.size()));
                   if (since.find("MAP AREA REFUSED") == std::string::npos) return false;
                   kit::window_test::pump(500);
                   note("area_ran", line_run_after(l, from_));
                   note("area_said_in_log", "1");
                   note("area_macro_ended", since.find("MACRO ENDED") == std::string::npos ? "0" : "1");
                   // what was drawn into the panel from the refusal on
                   const auto& ops = kit::recorded();
                   std::size_t said = ops.size();
                   for (std::size_t i = std::min(recorded_from_, ops.size()); i < ops.size(); ++i)
                     if (ops[i].kind == kit::DrawOp::Text && ops[i].window == zv::PANELS.IWINCUR &&
                         ops[i].text.find("MAP AREA REFUSED") != std::string::npos)
                       said = i;
                   note("area_said_drawn", said < ops.size() ? "1" : "0");
                   // (a text row cleared for the next prompt is no picture cleared)
                   int clears = 0, lines = 0;
                   for (std::size_t i = said + 1; i < ops.size(); ++i) {
                     if (ops[i].window != zv::PANELS.IWINCUR) continue;
                     if (ops[i].kind == kit::DrawOp::Clear && ops[i].pts.size() == 2 &&
                         ops[i].pts[1][1] - ops[i].pts[0][1] > 100)
                       ++clears;
                     if (ops[i].kind == kit::DrawOp::Line) ++lines;
                   }
                   note("area_clears_after", std::to_string(clears));
                   note("area_lines_after", std::to_string(lines));
                   shot("item8b_refused");
                   return true;
                 },
                 60000});
  }

  // A box brought up by `bring` (held by `held_by`: the title of the
  // window that holds the program), the command bar clicked and `line`
  // typed with its Enter: the box stays up, the line stands in the command
  // bar; Enter then closes the box and the line runs.
  void line_over_box(const std::string& tag, std::function<void()> bring, const std::string& held_by,
                     const std::string& line) {
    auto& s = steps_;
    wait_idle(tag);
    s.push_back({tag + " up", std::move(bring),
                 [this, tag, held_by] {
                   bool above = false;
                   if (kit::window_test::holding_window(above) != held_by) return false;
                   kit::window_test::pump(300);
                   click_command_bar();
                   const std::string l = log();
                   from_ = l.size();
                   plots_ = zvtest::count_of(l, " CTOUR PLOT ");
                   shot("item8c_" + tag + "_up");
                   return true;
                 },
                 20000});
    s.push_back({tag + " typed", [line] { kit::window_test::type_keys(line + "\n"); },
                 [this, tag, held_by, line] {
                   if (log().find("KIT: LINE TYPED WHILE A BOX IS UP KEPT", from_) == std::string::npos) return false;
                   kit::window_test::pump(400);
                   bool above = false;
                   note(tag + "_held_after_enter", kit::window_test::holding_window(above) == held_by ? "1" : "0");
                   note(tag + "_bar", shown(101, 1001));
                   note(tag + "_note", kit::window_test::box_note());
                   note(tag + "_ran_while_up", line_run_after(log(), from_));
                   shot("item8c_" + tag + "_kept");
                   return true;
                 },
                 10000});
    s.push_back({tag + " closed", [] { kit::window_test::type_keys("\n"); },
                 [this, tag] {
                   const std::string l = log();
                   if (!nothing_holds() || zvtest::count_of(l, " CTOUR PLOT ") <= plots_ || !waits_for_command(l))
                     return false;
                   kit::window_test::pump(300);
                   note(tag + "_ran", line_run_after(l, from_));
                   note(tag + "_bar_after", shown(101, 1001));
                   shot("item8c_" + tag + "_ran");
                   return true;
                 },
                 60000});
  }

  // A question up (Delete Observation Files, No its default): "xyz" typed
  // is not taken, the box says so; Enter answers No.
  void keys_at_question() {
    auto& s = steps_;
    wait_idle("question");
    s.push_back({"question up", [] { kit::window_test::pick_menu(kit::kMenuDeleteObs); },
                 [] {
                   bool above = false;
                   if (kit::window_test::holding_window(above) != "Delete Observation Files") return false;
                   kit::window_test::pump(300);
                   click_command_bar();
                   kit::window_test::type_keys("xyz");
                   return true;
                 },
                 20000});
    s.push_back({"question typed", [] {},
                 [this] {
                   const std::string n = kit::window_test::box_note();
                   if (n.find("xyz") == std::string::npos) return false;
                   note("question_note", n);
                   note("question_bar", shown(101, 1001));
                   shot("item8c_question_typed");
                   kit::window_test::type_keys("\n");
                   return true;
                 },
                 10000});
    s.push_back({"question answered", [] {},
                 [this] {
                   if (!nothing_holds()) return false;
                   note("question_bar_after", shown(101, 1001));
                   // the question's line of the run log ends with its answer
                   const std::string l = log();
                   const std::size_t at = l.find("MESSAGE BOX [Delete Observation Files]");
                   const std::string line =
                       at == std::string::npos ? std::string() : l.substr(at, l.find('\n', at) - at);
                   note("question_answer", line.substr(line.rfind("-> ") == std::string::npos ? 0 : line.rfind("-> ")));
                   return true;
                 },
                 10000});
  }

  void build() override {
    window_up_and_recording();
    open_model("syn", "26121200.SYN");
    type_line("base", "HGHT 500", Until::Picture);
    plan_view();
    line_over_box("about", [] { kit::window_test::pick_menu(kit::kMenuAbout); }, "About ZORVANTIX", "TEMP 850");
    keys_at_question();
    // the Change File list (a list and its buttons: nothing to type into)
    line_over_box("changefile", [] { kit::window_test::pick_menu(kit::kMenuFileChange); }, "Grid File Change",
                  "HGHT 700");
    line_over_box("obsbox",
                  [] {
                    kit::window_test::queue_answer(kit::kAnsYes);
                    kit::window_test::pick_menu(kit::kMenuDeleteObs);
                  },
                  "Observation Files Deleted", "HGHT 500");
  }

  std::size_t recorded_from_ = 0;
};

class WindowMessages : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace window_messages

using window_messages::WindowMessages;

TEST_P(WindowMessages, RefusalsStandWhereTheyAreSeenAndATypedLineIsKept) {
  zvtest::ProgramWindow<window_messages::Driver> program("messages_", GetParam(), zvtest::Holds::BothRuns,
                                                         zv::install_dialogs);
  program.pd().write_text("OBS/metar_20190701_1200.txt", "METAR KDEN 011153Z 20005KT 10SM CLR 30/05 A3012=\n");
  if (!program.run(400)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  // the latitude typed stays as typed, the reason beside it
  EXPECT_EQ(f["typed_shown"], "95");
  EXPECT_EQ(f["typed_tip"], "95 refused: the field takes numbers from 0 to 90");
  EXPECT_EQ(f["left_shown"], "95");
  // OK takes nothing: the field named, the dialog up, no line run
  EXPECT_EQ(f["ok_tip"], "Center Latitude 95 refused: the field takes numbers from 0 to 90");
  EXPECT_EQ(f["ok_kept"], "1");
  EXPECT_EQ(f["ok_shown"], "95");
  EXPECT_EQ(f["ok_ran"], "");
  EXPECT_NE(log.find("FIELD 1031 OF DIALOG 109 REFUSED: Center Latitude 95 refused"), std::string::npos);
  EXPECT_EQ(f["mended_shown"], "9");
  // the area off the grid: said on the message line, nothing drawn over it
  EXPECT_EQ(f["area_said_in_log"], "1");
  EXPECT_EQ(f["area_said_drawn"], "1");
  EXPECT_EQ(f["area_macro_ended"], "1");
  EXPECT_EQ(f["area_clears_after"], "0");
  EXPECT_EQ(f["area_lines_after"], "0");
  EXPECT_EQ(log.find("EMAP"), std::string::npos);
  // a line typed while a box was up: kept in the command bar, the box up
  // until its own Enter, then run
  for (const auto& [box, line] : {std::pair<std::string, std::string>{"about", "TEMP 850"},
                                  {"changefile", "HGHT 700"},
                                  {"obsbox", "HGHT 500"}}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(f[box + "_held_after_enter"], "1");
    EXPECT_EQ(f[box + "_bar"], line);
    EXPECT_EQ(f[box + "_ran_while_up"], "");
    EXPECT_EQ(f[box + "_ran"], line);
    EXPECT_EQ(f[box + "_bar_after"], "");
  }
  // the message box says it above its button, the About box below its text
  EXPECT_EQ(f["obsbox_note"], "Runs after this box: HGHT 500");
  EXPECT_EQ(f["about_note"], "Runs after this box: TEMP 850");
  EXPECT_EQ(f["changefile_note"], "Runs after this box: HGHT 700");
  // the Change File list's Enter was its OK on the file it was opened at:
  // the file stays, and the line kept ran on it
  EXPECT_EQ(log.find("CHANGEFORECASTFILE: REOPEN"), std::string::npos);
  // a question keeps its Enter for its answer: the keys typed at it are
  // said not taken, and nothing reaches the command bar
  EXPECT_EQ(f["question_note"], "Not taken, answer first: xyz");
  EXPECT_EQ(f["question_bar"], "");
  EXPECT_EQ(f["question_bar_after"], "");
  EXPECT_EQ(f["question_answer"], "-> " + std::to_string(kit::kAnsNo));
  EXPECT_NE(log.find("MESSAGE BOX [Delete Observation Files]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowMessages, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

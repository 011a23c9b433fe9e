// The toolbar's hour arrows in the program's window under a private Xvfb
// display, with a window manager (twm) and without, as a forecaster uses
// them: a map of the 500 hPa height at hour 0 of the sample run, then the
// forward arrow.  The arrow steps the hour (the status bar says FHR=6) and
// draws nothing of its own: the picture of hour 0 stays, its title rows
// untouched, and the status bar says how to have it drawn at the new hour;
// GO with the command bar empty then draws the last line again at hour 6
// (its title names hour 6), and so does the toolbar's RE after the back
// arrow (hour 0 again).  Arrows past the last hour stop there: the message
// is written at the foot of the picture, never over its title rows.  After
// a typed "FH-1" (a line that draws nothing) an arrow and GO draw HGHT 500
// at the hour shown, not the step again.  In a time section, whose columns
// are the hours, the hour arrow says it steps nothing there.  A refusal too
// long for the message line (STWX in the section) shows its start there,
// cut after a word with "...", and stands whole at the foot.  Screenshots are
// kept in the test's working folder (window_hour_arrows_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "display/textline.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace hour_arrows {

using zvtest::count_of;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  bool idle() const { return zvtest::nothing_holds() && zvtest::waits_for_command(log()); }
  void mark() {
    const std::string l = log();
    from_ = l.size();
    plots_ = count_of(l, " CTOUR PLOT ");
    kit::clear_recording();
  }
  // The texts drawn into the graphics panel since the mark, each with a
  // number for its height that falls from the panel's top downwards (one
  // number a text row): "row:text|".
  static std::string texts() {
    const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
    std::string t;
    for (const auto& op : kit::recorded())
      if (op.window == zv::PANELS.IWINCUR && op.kind == kit::DrawOp::Text && !op.pts.empty())
        t += std::to_string(static_cast<int>((1.0 - op.pts[0][1]) * pi.height + 0.5)) + ":" + op.text + "|";
    return t;
  }
  void seen(const std::string& tag) {
    kit::window_test::pump(300);
    note(tag + "_status", kit::window_test::status_shown());
    note(tag + "_texts", texts());
    note(tag + "_plots", std::to_string(count_of(log().substr(std::min(from_, log().size())), " CTOUR PLOT ")));
    shot(tag);
  }
  // A toolbar button clicked; done once the program waits again and the
  // status bar holds `status` (a step that draws nothing leaves no mark in
  // the run log but its command's lines).
  void arrow(const std::string& tag, int button, const std::string& status) {
    wait_idle(tag);
    steps_.push_back({tag,
                      [this, button] {
                        mark();
                        kit::window_test::click_button(button);
                      },
                      [this, tag, status] {
                        const std::string l = log();
                        if (l.size() <= from_ || l.find("FH", from_) == std::string::npos || !idle()) return false;
                        if (kit::window_test::status_shown().find(status) == std::string::npos) return false;
                        seen(tag);
                        return true;
                      },
                      30000});
  }
  // A click that draws the last line again: done at its picture.
  void redraw(const std::string& tag, std::function<void()> click) {
    wait_idle(tag);
    steps_.push_back({tag,
                      [this, click] {
                        mark();
                        click();
                      },
                      [this, tag] {
                        const std::string l = log();
                        if (l.size() <= from_ || !idle()) return false;
                        seen(tag);
                        return true;
                      },
                      60000});
  }

  void build() override {
    window_up_and_recording();
    open_model("syn", "26121200.SYN");
    type_line("h0", "HGHT 500", Until::Picture, [] { kit::clear_recording(); },
              [this](const std::string&) { seen("h0"); });
    arrow("up", kit::kBtnFhrUp, "FHR=   6");
    redraw("go", [] { kit::window_test::press_dialog_button(101, 1); });
    arrow("down", kit::kBtnFhrDown, "FHR=   0");
    redraw("re", [] { kit::window_test::click_button(kit::kBtnRedisplay); });
    // to the last hour and one step past it
    for (const char* h : {"6", "12", "18", "24"})
      arrow(std::string("to") + h, kit::kBtnFhrUp, std::string("FHR=") + std::string(4 - std::string(h).size(), ' ') + h);
    arrow("past", kit::kBtnFhrUp, "FHR=  24");
    // a typed step, then an arrow: GO draws the picture's line at the hour
    // shown, not the typed step again
    redraw("at24", [] { kit::window_test::press_dialog_button(101, 1); });
    type_line("typed", "FH-1", Until::Waiting, [this] { mark(); }, [this](const std::string&) { seen("typed"); });
    arrow("typed_arrow", kit::kBtnFhrDown, "FHR=  12");
    redraw("typed_go", [] { kit::window_test::press_dialog_button(101, 1); });
    // in a time section the hours are its columns: the arrow says it steps
    // nothing there, and the hour stays
    type_line("tsct", "TEMP/TSCT 40 100", Until::Waiting, {}, [this](const std::string&) { seen("tsct"); });
    wait_idle("tsct_arrow");
    steps_.push_back({"tsct_arrow",
                      [this] {
                        mark();
                        kit::window_test::click_button(kit::kBtnFhrUp);
                      },
                      [this] {
                        const std::string l = log();
                        if (l.find("THE HOUR ARROWS STEP NOTHING", from_) == std::string::npos || !idle()) return false;
                        seen("tsct_arrow");
                        return true;
                      },
                      30000});
    // a refusal longer than the message line: its start there, cut after a
    // word with "...", the whole of it (its remedy last) at the foot
    type_line("stwx", "STWX SFC", Until::Waiting, [this] { mark(); }, [this](const std::string&) { seen("stwx"); });
  }
};

class WindowHourArrows : public ::testing::TestWithParam<zvtest::Desktop> {};

// The rows of the text of a picture's title among "row:text|" entries.
std::vector<int> rows_of(const std::string& texts, const std::string& what) {
  std::vector<int> rows;
  std::size_t p = 0;
  while (p < texts.size()) {
    const std::size_t e = texts.find('|', p);
    const std::string entry = texts.substr(p, e - p);
    const std::size_t c = entry.find(':');
    if (c != std::string::npos && entry.find(what, c) != std::string::npos) rows.push_back(std::stoi(entry.substr(0, c)));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return rows;
}

}  // namespace hour_arrows

using hour_arrows::WindowHourArrows;

TEST_P(WindowHourArrows, TheArrowsStepTheHourAndGoDrawsThePictureAtIt) {
  zvtest::ProgramWindow<hour_arrows::Driver> program("hour_arrows_", GetParam(), zvtest::Holds::SampleRun,
                                                     zv::install_dialogs);
  if (!program.run(400)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  const std::string note = "HOUR STEPPED - PICTURE OF THE HOUR BEFORE - PRESS GO TO REDRAW";
  // hour 0 drawn, its title naming the hour
  EXPECT_NE(f["h0_texts"].find(":FHR=   0:"), std::string::npos) << f["h0_texts"];
  // the arrow: hour 6 on the status bar with the note; nothing drawn
  EXPECT_NE(f["up_status"].find("FHR=   6"), std::string::npos) << f["up_status"];
  EXPECT_NE(f["up_status"].find(note), std::string::npos) << f["up_status"];
  EXPECT_EQ(f["up_plots"], "0");
  EXPECT_EQ(f["up_texts"].find(":FHR="), std::string::npos) << f["up_texts"];
  // GO with the command bar empty: the last line drawn at hour 6, the note gone
  EXPECT_EQ(f["go_plots"], "1");
  EXPECT_NE(f["go_texts"].find(":FHR=   6:"), std::string::npos) << f["go_texts"];
  EXPECT_NE(f["go_texts"].find("HGHT 500"), std::string::npos) << f["go_texts"];
  EXPECT_EQ(f["go_status"].find(note), std::string::npos) << f["go_status"];
  EXPECT_NE(log.find("GO AFTER AN HOUR STEP - PREVIOUS COMMAND DRAWN AT THE NEW HOUR"), std::string::npos);
  // back to hour 0 and RE: drawn at hour 0
  EXPECT_NE(f["down_status"].find(note), std::string::npos) << f["down_status"];
  EXPECT_EQ(f["re_plots"], "1");
  EXPECT_NE(f["re_texts"].find(":FHR=   0:"), std::string::npos) << f["re_texts"];
  EXPECT_EQ(f["re_status"].find(note), std::string::npos) << f["re_status"];
  // a step past the last hour: said below the picture's title rows, which
  // stay as drawn (none of them written over)
  EXPECT_NE(f["past_status"].find("FHR=  24"), std::string::npos) << f["past_status"];
  EXPECT_NE(f["past_status"].find(note), std::string::npos) << f["past_status"];
  const std::vector<int> said = hour_arrows::rows_of(f["past_texts"], "STEP FH+1 GOES PAST THE LAST HOUR: STOPPED AT HOUR 24");
  const std::vector<int> list = hour_arrows::rows_of(f["past_texts"], "(HOURS IN THE LIST: 0 6 12 18 24)");
  std::vector<int> titles = hour_arrows::rows_of(f["re_texts"], ":FHR=");
  for (const char* t : {"HGHT 500", "V:ZRV"})
    for (int r : hour_arrows::rows_of(f["re_texts"], t)) titles.push_back(r);
  ASSERT_EQ(said.size(), 1u) << f["past_texts"];
  ASSERT_EQ(list.size(), 1u) << f["past_texts"];
  ASSERT_GE(titles.size(), 3u) << f["re_texts"];
  // (rows counted downwards as smaller numbers)
  for (int t : titles) {
    EXPECT_LT(said[0], t) << f["past_texts"] << " / " << f["re_texts"];
    EXPECT_LT(list[0], t) << f["past_texts"] << " / " << f["re_texts"];
  }
  EXPECT_EQ(f["past_texts"].find(":FHR="), std::string::npos) << f["past_texts"];
  // a typed "FH-1" steps to hour 18 and draws nothing; the arrow after it
  // steps to 12, and GO draws HGHT 500 at hour 12 (not another step)
  EXPECT_EQ(f["typed_ran"], "FH-1");
  EXPECT_EQ(f["typed_plots"], "0");
  EXPECT_NE(f["typed_arrow_status"].find(note), std::string::npos) << f["typed_arrow_status"];
  EXPECT_EQ(f["typed_go_plots"], "1");
  EXPECT_NE(f["typed_go_texts"].find(":FHR=  12:"), std::string::npos) << f["typed_go_texts"];
  EXPECT_NE(f["typed_go_texts"].find("HGHT 500"), std::string::npos) << f["typed_go_texts"];
  EXPECT_NE(f["typed_go_status"].find("FHR=  12"), std::string::npos) << f["typed_go_status"];
  // the hour arrow in a time section: said at the foot, nothing stepped or
  // drawn, no GO asked for
  EXPECT_EQ(f["tsct_arrow_plots"], "0");
  EXPECT_NE(f["tsct_arrow_texts"].find("THE HOUR ARROWS STEP NOTHING IN A TIME SECTION: ITS COLUMNS ARE THE HOURS"),
            std::string::npos)
      << f["tsct_arrow_texts"];
  EXPECT_EQ(f["tsct_arrow_status"].find(note), std::string::npos) << f["tsct_arrow_status"];
  EXPECT_EQ(f["tsct_arrow_status"].substr(f["tsct_arrow_status"].find("FHR=")),
            f["tsct_status"].substr(f["tsct_status"].find("FHR=")));
  // the long refusal: the message line holds its start and "...", the foot
  // its whole text in rows broken after words, below the title rows
  const std::string& stwx = f["stwx_texts"];
  EXPECT_NE(stwx.find("STWX PLOTS STATION WEATHER ON A MAP, NOT IN A CROSS OR TIME SECTION: ...|"), std::string::npos)
      << stwx;
  const std::vector<int> head = hour_arrows::rows_of(stwx, "TIME SECTION: ...");
  const std::vector<int> foot1 =
      hour_arrows::rows_of(stwx, ":STWX PLOTS STATION WEATHER ON A MAP, NOT IN A CROSS OR TIME SECTION: WRITE");
  const std::vector<int> foot2 = hour_arrows::rows_of(stwx, ":PLAN ON A LINE OF ITS OWN, THEN STWX");
  ASSERT_FALSE(head.empty()) << stwx;
  ASSERT_EQ(foot1.size(), 1u) << stwx;
  ASSERT_EQ(foot2.size(), 1u) << stwx;
  EXPECT_LT(foot1[0], head[0]) << stwx;  // (rows counted downwards as smaller numbers)
  EXPECT_LT(foot2[0], foot1[0]) << stwx;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowHourArrows, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven with real keys as a forecaster would:
// the sample run at hour 18, then FIL2 typed, a run whose only hour is 0
// (the convective run's first hour).  The window follows the file to its
// hour: the status bar says FHR=0, the message line says why the hour
// changed, the file's listing lists the fields of hour 0 (as the toolbar's
// LS does a moment later), and a field asked for without an hour is found
// at 0.
// Screenshots are kept in the test's working folder
// (window_hour_change_*.png).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace hour_change {

// The sample run and the convective run opened, back to the first, hour 18,
// then FIL2 and a temperature at 850.  For each line the status bar and the
// texts drawn into the graphics panel from the line's start are noted.
class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  void line_done(const std::string& tag, const std::string& line) {
    type_line(
        tag, line, Until::Waiting, [] { kit::clear_recording(); },
        [this, tag](const std::string& log) {
          kit::window_test::pump(100);
          std::string texts;
          for (const auto& op : kit::recorded())
            if (op.window == zv::PANELS.IWINCUR && op.kind == kit::DrawOp::Text) texts += op.text + "|";
          note(tag + "_texts", texts);
          note(tag + "_status", kit::window_test::status_shown());
          note(tag + "_log", log.substr(std::min(from_, log.size())));
          note(tag + "_listing", listing());
          shot(tag);
        });
  }
  // The file listing's box as it shows it, its lines joined by "|" ("" when
  // it is not up).
  static std::string listing() {
    if (!dialog_up(kListing)) return "";
    std::string t = kit::window_test::text_shown(kListing, kListingText);
    for (char& c : t)
      if (c == '\r') c = ' ';
      else if (c == '\n') c = '|';
    return t;
  }
  // The listing box closed, then the toolbar's LS: done once its listing
  // is up and the program waits again.
  void toolbar_listing(const std::string& tag) {
    wait_idle(tag);
    steps_.push_back({tag + " closed", [] { kit::window_test::press_dialog_button(kListing, kListingOk); },
                      [] { return !dialog_up(kListing); }, 20000});
    steps_.push_back({tag,
                      [] { kit::window_test::click_button(kit::kBtnList); },
                      [this, tag] {
                        if (!dialog_up(kListing) || !zvtest::nothing_holds() || !zvtest::waits_for_command(log()))
                          return false;
                        kit::window_test::pump(300);
                        note(tag + "_listing", listing());
                        shot(tag);
                        return true;
                      },
                      30000});
  }
  static constexpr int kListing = 102, kListingText = 1122, kListingOk = 1003;

  void build() override {
    window_up_and_recording();
    open_model("syn", "26121200.SYN");
    // a run of hour 0 only (the convective run's first hour)
    open_model("cnv", zvtest::PLAIN_CONVECTIVE);
    line_done("back", "FIL1");
    line_done("hour", "SFHR 18");
    line_done("fil2", "FIL2");
    toolbar_listing("ls");
    line_done("temp", "TEMP 850");
    line_done("again", "FIL1");
    line_done("past", "FH+9");
  }
};

class WindowHourChange : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace hour_change

using hour_change::WindowHourChange;

TEST_P(WindowHourChange, TheWindowFollowsTheFileToItsHourAndSaysWhy) {
  zvtest::ProgramWindow<hour_change::Driver> program("hour_change_", GetParam(), zvtest::Holds::BothRuns,
                                                     zv::install_dialogs);
  ASSERT_EQ(zvtest::write_plain_convective_run(program.pd()), "");
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  // At hour 18 on the sample run.
  EXPECT_NE(f["hour_status"].find("FHR=  18"), std::string::npos) << f["hour_status"];
  // FIL2: the status bar says the hour the file is at, the message line why.
  EXPECT_NE(f["fil2_status"].find("FHR=   0"), std::string::npos) << f["fil2_status"];
  EXPECT_NE(f["fil2_status"].find(zvtest::PLAIN_CONVECTIVE), std::string::npos) << f["fil2_status"];
  EXPECT_NE(f["fil2_texts"].find("FORECAST HOUR 18 NOT IN FILE - OPENED AT ITS FIRST HOUR 0"), std::string::npos)
      << f["fil2_texts"];
  EXPECT_NE(log.find("FORECAST HOUR 18 NOT IN FILE - OPENED AT ITS FIRST HOUR 0"), std::string::npos) << log;
  // The listing FIL2 opens is that of the hour the file opened at, its
  // fields listed: the same as the toolbar's LS shows a moment later.
  const std::string& listed = f["fil2_listing"];
  EXPECT_NE(listed.find("GRID FILE 2 (FIL2) --> " + std::string(zvtest::PLAIN_CONVECTIVE)), std::string::npos)
      << listed;
  EXPECT_NE(listed.find("LISTING FOR FHR=   0"), std::string::npos) << listed;
  for (const char* field : {" TEMP      850", " HGHT      500", " UGRD      10M", " TEMP       2M"})
    EXPECT_NE(listed.find(field), std::string::npos) << field << " in " << listed;
  EXPECT_EQ(listed.find("NO FIELD"), std::string::npos) << listed;
  EXPECT_EQ(f["ls_listing"], listed);
  // The field is found at the file's hour.
  EXPECT_EQ(f["temp_texts"].find("NOT FOUND"), std::string::npos) << f["temp_texts"];
  EXPECT_EQ(f["temp_log"].find("NOT FOUND"), std::string::npos) << f["temp_log"];
  EXPECT_NE(f["temp_status"].find("FHR=   0"), std::string::npos) << f["temp_status"];
  // A step past the last hour: the message says where it stopped and every
  // hour of the list, on the rows below it when the line cannot hold them.
  const std::string head = "STEP FH+9 GOES PAST THE LAST HOUR: STOPPED AT HOUR ";
  const std::size_t at = log.find(head);
  ASSERT_NE(at, std::string::npos);
  const std::size_t open = log.find("(HOURS IN THE LIST:", at), close = log.find(')', open);
  ASSERT_NE(close, std::string::npos);
  std::istringstream hours(log.substr(open + 19, close - open - 19));
  const std::string& texts = f["past_texts"];
  EXPECT_NE(texts.find(head), std::string::npos) << texts;
  const std::size_t list = texts.find("(HOURS IN THE LIST:");
  ASSERT_NE(list, std::string::npos) << texts;
  // The drawn list, its rows joined.
  std::string drawn;
  for (std::size_t p = list; p < texts.size() && texts.compare(p, 5, "INPUT") != 0; ++p)
    drawn += texts[p] == '|' || texts[p] == ')' || texts[p] == ':' ? ' ' : texts[p];
  std::string hour;
  int n = 0;
  while (hours >> hour) {
    ++n;
    EXPECT_NE((drawn + " ").find(" " + hour + " "), std::string::npos) << hour << " in " << drawn;
  }
  EXPECT_GE(n, 3);
  EXPECT_NE(texts.find(')', list), std::string::npos) << texts;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowHourChange, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

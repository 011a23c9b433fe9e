// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven with real keys as a forecaster would: a
// time section drawn on the sample run, then FIL2 typed, the convective run
// of another grid.  The change is refused with its reason on the message
// line alone: no "Change forecast data file" line is written over the time
// section's title lines, which stay as they were drawn.  File > Open
// refused the same way (a copy of the convective run in a time section, a
// file already open in plan view) leaves the picture shown: nothing is
// cleared.  Screenshots are kept in the test's working folder
// (window_file_change_section_*.png, window_file_open_refused_*.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

namespace file_change_section {

// The program's own steps: the sample run and the convective run opened,
// back to the first, a time section, a field in it, then FIL2.  For each
// line the texts drawn into the graphics panel from the line's start are
// noted: each text, and the rows (pixels from the panel's top) they stand
// at.
class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  void line_done(const std::string& tag, const std::string& line) {
    type_line(
        tag, line, Until::Waiting, [] { kit::clear_recording(); },
        [this, tag](const std::string&) {
          kit::window_test::pump(100);
          std::string texts, rows;
          for (const auto& op : kit::recorded()) {
            if (op.window != zv::PANELS.IWINCUR || op.kind != kit::DrawOp::Text || op.pts.empty()) continue;
            texts += op.text + "|";
            rows += std::to_string(static_cast<int>(op.pts[0][1])) + "|";
          }
          note(tag + "_texts", texts);
          note(tag + "_rows", rows);
          shot(tag);
        });
  }

  void build() override {
    window_up_and_recording();
    open_model("syn", "26121200.SYN");
    open_model("cnv", "26121200.CNV");
    line_done("back", "FIL1");
    line_done("tsct", "TSCT 40 100");
    line_done("temp", "TEMP");
    line_done("fil2", "FIL2");
  }
};

// The program's own steps for File > Open refused: the sample run and the
// convective run opened, back to the first, a plan view of a field, File >
// Open of the sample run (already open), then a time section of the field
// and File > Open of a copy of the convective run (another grid).  For each
// refused open the clears of the whole graphics panel and the texts drawn
// there are noted.
class OpenDriver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  void line_done(const std::string& tag, const std::string& line) {
    type_line(tag, line, Until::Waiting, {}, [this, tag](const std::string&) { shot(tag); });
  }

  // File > Open, its chooser answered with MODEL/<name>: done once the
  // run log gives `reason` and the program waits for the next command
  // again with nothing holding it.
  void menu_open(const std::string& tag, const std::string& name, const std::string& reason) {
    wait_idle(tag);
    steps_.push_back({tag,
                      [this, name] {
                        kit::clear_recording();
                        from_ = log().size();
                        kit::window_test::queue_file(folder() + "/MODEL/" + name);
                        kit::window_test::pick_menu(kit::kMenuFileOpen);
                      },
                      [this, tag, reason] {
                        static constexpr std::string_view kLoop = "ZORVANTIX - BEGIN LOOP TO PROCESS COMMANDS";
                        const std::string l = log();
                        const std::size_t why = l.find(reason, from_);
                        if (why == std::string::npos || l.find(kLoop, why) == std::string::npos ||
                            !zvtest::nothing_holds() || !zvtest::waits_for_command(l))
                          return false;
                        kit::window_test::pump(300);
                        int clears = 0;
                        std::string texts;
                        for (const auto& op : kit::recorded()) {
                          if (op.window != zv::PANELS.IWINCUR) continue;
                          // a clear of the picture, not of a text row or two (the
                          // corners of the cleared area are its points)
                          if (op.kind == kit::DrawOp::Clear && op.pts.size() == 2 && op.pts[1][1] - op.pts[0][1] > 100)
                            ++clears;
                          if (op.kind == kit::DrawOp::Text) texts += op.text + "|";
                        }
                        note(tag + "_clears", std::to_string(clears));
                        note(tag + "_texts", texts);
                        shot(tag);
                        return true;
                      },
                      60000});
  }

  void build() override {
    window_up_and_recording();
    open_model("syn", "26121200.SYN");
    open_model("cnv", "26121200.CNV");
    line_done("back", "FIL1");
    line_done("plan", "TEMP");
    menu_open("plan_open", "26121200.SYN", "FILE ALREADY OPENED");
    line_done("tsct", "TSCT 40 100");
    line_done("temp", "TEMP");
    menu_open("tsct_open", "26121212.CNV", "26121212.CNV IS ON ANOTHER GRID: NOT OPENED IN A SECTION");
  }
};

class WindowFileChangeInSection : public ::testing::TestWithParam<zvtest::Desktop> {};

// The pieces between the bars of a noted list.
std::vector<std::string> pieces(const std::string& list) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < list.size()) {
    const std::size_t bar = list.find('|', p);
    if (bar == std::string::npos) break;
    out.push_back(list.substr(p, bar - p));
    p = bar + 1;
  }
  return out;
}

// The rows of the noted texts that hold `what`.
std::set<std::string> rows_of(zvtest::Facts& f, const std::string& tag, const std::string& what) {
  const std::vector<std::string> texts = pieces(f[tag + "_texts"]), rows = pieces(f[tag + "_rows"]);
  std::set<std::string> out;
  for (std::size_t k = 0; k < texts.size() && k < rows.size(); ++k)
    if (what.empty() || texts[k].find(what) != std::string::npos) out.insert(rows[k]);
  return out;
}

}  // namespace file_change_section

using file_change_section::WindowFileChangeInSection;

TEST_P(WindowFileChangeInSection, ARefusedFileChangeLeavesTheTitleLines) {
  zvtest::ProgramWindow<file_change_section::Driver> program("file_change_section_", GetParam(),
                                                             zvtest::Holds::BothRuns, zv::install_dialogs);
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  // The time section drew its two title lines: the file's line and the
  // field's.
  const std::set<std::string> file_row = file_change_section::rows_of(f, "temp", "FIL1=26121200.SYN");
  const std::set<std::string> field_row = file_change_section::rows_of(f, "temp", "--TEMP");
  ASSERT_EQ(file_row.size(), 1u) << f["temp_texts"];
  ASSERT_EQ(field_row.size(), 1u) << f["temp_texts"];
  // FIL2: refused with its reason; no "Change forecast data file" line,
  // nothing drawn on the rows of the titles.
  const std::string reason = "26121200.CNV IS ON ANOTHER GRID: NOT OPENED IN A SECTION (PLAN VIEW FIRST)";
  EXPECT_NE(f["fil2_texts"].find(reason), std::string::npos) << f["fil2_texts"];
  EXPECT_EQ(f["fil2_texts"].find("Change forecast data file"), std::string::npos) << f["fil2_texts"];
  const std::set<std::string> drawn = file_change_section::rows_of(f, "fil2", "");
  EXPECT_EQ(drawn.count(*file_row.begin()), 0u) << f["fil2_texts"] << "\n" << f["fil2_rows"];
  EXPECT_EQ(drawn.count(*field_row.begin()), 0u) << f["fil2_texts"] << "\n" << f["fil2_rows"];
  EXPECT_NE(log.find(reason), std::string::npos);
}

TEST_P(WindowFileChangeInSection, ARefusedFileOpenLeavesThePicture) {
  zvtest::ProgramWindow<file_change_section::OpenDriver> program("file_open_refused_", GetParam(),
                                                                 zvtest::Holds::BothRuns, zv::install_dialogs);
  // a copy of the convective run under another name: not open yet, and on
  // another grid than the sample run
  std::filesystem::copy_file(program.pd().at("MODEL/26121200.CNV"), program.pd().at("MODEL/26121212.CNV"));
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  // Refused with the reason on the message line, the picture left as it
  // was: no clear of the graphics panel, in plan view and in the section.
  for (const char* tag : {"plan_open", "tsct_open"}) {
    const std::string t = tag;
    EXPECT_EQ(f[t + "_clears"], "0") << t << ": " << f[t + "_texts"];
  }
  EXPECT_NE(f["tsct_open_texts"].find("26121212.CNV IS ON ANOTHER GRID: NOT OPENED IN A SECTION (PLAN VIEW FIRST)"),
            std::string::npos)
      << f["tsct_open_texts"];
  EXPECT_NE(log.find("26121212.CNV IS ON ANOTHER GRID"), std::string::npos);
  EXPECT_NE(f["plan_open_texts"].find("FILE ALREADY OPENED"), std::string::npos) << f["plan_open_texts"];
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowFileChangeInSection, ::testing::ValuesIn(zvtest::kDesktops),
                         zvtest::desktop_name);

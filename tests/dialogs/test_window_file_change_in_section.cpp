// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven with real keys as a forecaster would: a
// time section drawn on the sample run, then FIL2 typed, the convective run
// of another grid.  The change is refused with its reason on the message
// line alone: no "Change forecast data file" line is written over the time
// section's title lines, which stay as they were drawn.  Screenshots are
// kept in the test's working folder (window_file_change_section_*.png).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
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

INSTANTIATE_TEST_SUITE_P(Desktops, WindowFileChangeInSection, ::testing::ValuesIn(zvtest::kDesktops),
                         zvtest::desktop_name);

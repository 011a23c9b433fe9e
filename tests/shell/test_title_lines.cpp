// The title lines of a plan view as the guide gives them: a label request
// with a digit adds that line under the three of the title, one without a
// digit writes line 1 in place of the file, level and hours line; coming
// back from a section to the map turns the statistics line off until STON.
// Read from the label pages the run stored (ZORVLBL.DAT), the last page
// being the last picture's.
#include <gtest/gtest.h>

#include <string>

#include "support/batch_folder.h"

namespace {

// The label text of the run's last plan view: from the last line 1 of a
// plan view ("SYNA:LVL=") or, when the request took line 1, from the last
// valid-time line.
std::string last_page(const std::string& labels, const std::string& from) {
  const std::size_t at = labels.rfind(from);
  return at == std::string::npos ? std::string() : labels.substr(at);
}

TEST(PlanTitleLines, RequestsAndTheStatisticsLineAsTheGuideSays) {
  zvtest::BatchFolder f(false);
  struct Case {
    const char* lines;
    const char* page_from;  // where the last page's text starts
    bool file_line, stats, valid_time;
  };
  const Case rows[] = {
      {"HGHT 500", "SYNA:LVL=", true, true, false},
      {"HGHT 500 LTM4", "SYNA:LVL=", true, true, true},
      {"HGHT 500 LTM", "VT 00 UTC SAT 12 DEC 2026", false, true, true},
      {"XSCT 30 100 50 100\nTEMP\nPLAN\nHGHT 500", "SYNA:LVL=", true, false, false},
      {"XSCT 30 100 50 100\nTEMP\nPLAN\nSTON HGHT 500", "SYNA:LVL=", true, true, false},
      {"TSCT 40 100\nRELH\nPLAN\nSTON HGHT 500 LTM4", "SYNA:LVL=", true, true, true},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(c.lines);
    ASSERT_EQ(f.run("TITLES", c.lines), 0) << f.err;
    const std::string labels = f.pd.read_text("ZORVLBL.DAT");
    const std::string page = last_page(labels, c.page_from);
    ASSERT_FALSE(page.empty()) << labels.substr(0, 400);
    EXPECT_EQ(page.find("HGHT 500") != std::string::npos, true);
    EXPECT_EQ(page.find("SYNA:LVL= 500") != std::string::npos, c.file_line);
    EXPECT_EQ(page.find("N/X/MN/SD=") != std::string::npos, c.stats);
    EXPECT_EQ(page.find("VT 00 UTC SAT 12 DEC 2026") != std::string::npos, c.valid_time);
  }
}

}  // namespace

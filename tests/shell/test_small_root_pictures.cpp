// Four panels in a window too small for them: the panes cover less than the
// main window's area, and the picture of the whole window kept in memory
// (the map kept between the panels' pictures) is the panes' picture, never
// read beyond it.  Run with the sanitizer build's program: a read past the
// picture stops it there, where the optimised build would go on with
// whatever lay beyond.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

// The number in the first six columns of line `number` (from 1) of a text
// file of the folder replaced by `value`.
void set_number(const zvtest::ProgDir& pd, const std::string& rel, int number, int value) {
  std::string all = pd.read_text(rel);
  std::size_t at = 0;
  for (int k = 1; k < number; ++k) {
    at = all.find('\n', at);
    ASSERT_NE(at, std::string::npos) << rel << " has fewer than " << number << " lines";
    ++at;
  }
  std::string text = std::to_string(value);
  text.insert(0, text.size() < 6 ? 6 - text.size() : 0, ' ');
  all.replace(at, 6, text);
  pd.write_text(rel, all);
}

TEST(SmallRootPictures, FourPanelsInASmallWindowKeepThePanesPicture) {
  const std::string program = zvtest::built_program();
  ASSERT_FALSE(program.empty());
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{100, 60}, Size{401, 97}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    ASSERT_EQ(zvtest::write_sample_run(pd), "");
    // the window's size: lines 101 and 102 of the settings
    ASSERT_NO_FATAL_FAILURE(set_number(pd, "USER/ZORVCFG.DAT", 101, size.width));
    ASSERT_NO_FATAL_FAILURE(set_number(pd, "USER/ZORVCFG.DAT", 102, size.height));
    pd.write_text("MACROS/PANELS.CMD", "EMAC\n4PNL\nHGHT 500\nTEMP 850\nSAVS PANELS\n");
    zvtest::ToolRun how(pd.path(), "", "err.txt", 300);
    how.env = {"ZV_KIT_HEADLESS=1"};
    how.program = program;
    std::string why;
    const int st = zvtest::run_tool({"zorvantix", "26121200.SYN", "PANELS."}, how, why);
    EXPECT_EQ(st, 0) << why << "\n" << pd.read_text("err.txt");
    EXPECT_TRUE(std::filesystem::exists(pd.at("PRTFIL/PANELS.PNG")) || std::filesystem::exists(pd.at("PRTFIL/PANELS.BMP")))
        << pd.read_text("err.txt");
  }
}

}  // namespace

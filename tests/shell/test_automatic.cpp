// Automatic mode as a batch renderer: no pause waits for a reader, and no
// pause prompt ends up in a saved picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/filinf.h"
#include "data/dircache.h"
#include "kit/kit.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "tools/qdxlatlon.h"

using namespace zv;

namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A program folder with a small latitude-longitude file in the
// processed-data folder of the default settings (MODEL\).
struct AutoRun {
  zvtest::ProgDir pd;
  qdxlatlon::Grid g = qdxlatlon::grid(61, 41, 1.0);
  AutoRun() {
    pd.copy_default_tree();
    qdxw::FileLayout layout;
    std::vector<qdxw::Field> fields;
    qdxlatlon::make(g, pd.at("MODEL"), layout, fields);
    EXPECT_EQ(qdxw::write(layout, fields), "");
  }
  // The program started with the file and a macro call, headless.
  int run(const std::string& macro_call) {
    // Each run starts as a new process would: no file open yet.
    data_reset_run();
    FILINF = {};
    kit::reset();
    kit::start(kit::BackendKind::Headless);
    kit::script::clear();
    const std::string file = qdxlatlon::file_name(g);
    const char* argv[] = {"zorvantix", file.c_str(), macro_call.c_str()};
    return MAIN__(3, argv);
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
};

}  // namespace

// Ten unknown words, each followed by the macro's pause step: every pause
// that exists for a reader is skipped, none sleeps, and the run log says so
// once.
TEST(AutomaticMode, UnknownWordsInAMacroNeverWait) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  AutoRun r;
  std::string m;
  for (int k = 1; k <= 10; ++k) m += "NOSUCH" + std::to_string(k) + "\n";
  r.pd.write_text("MACROS/NW.CMD", m);
  r.run("NW.");
  const std::string log = r.log();
  EXPECT_EQ(count_of(log, "NOT FOUND IN \"GETIT\""), 10) << log;
  EXPECT_EQ(pause_counts().waited, 0);
  // Each word: the fetch failure, the failed line and the pause step.
  EXPECT_GE(pause_counts().skipped, 10);
  EXPECT_EQ(count_of(log, "AUTOMATIC MODE: PAUSES FOR READING MESSAGES ARE SKIPPED"), 1);
}

// A display followed by the macro's pause step, then SAVS: the picture's
// text-line band is exactly that of the same display in a macro without
// pauses (EMAC), so no prompt was drawn into it.
TEST(AutomaticMode, SavedPictureCarriesNoPausePrompt) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  AutoRun r;
  r.pd.write_text("MACROS/PS.CMD", "HGHT 500\nSAVS WITHPS\n");
  r.pd.write_text("MACROS/NP.CMD", "EMAC\nHGHT 500\nSAVS NOPS\n");
  r.run("PS.");
  EXPECT_NE(r.log().find("MACRO PAUSE: AUTOMATIC MODE - CONTINUING"), std::string::npos);
  r.run("NP.");
  kit::Image with, without;
  ASSERT_EQ(kit::read_image(r.pd.at("PRTFIL/WITHPS.PNG"), with), 0);
  ASSERT_EQ(kit::read_image(r.pd.at("PRTFIL/NOPS.PNG"), without), 0);
  ASSERT_EQ(with.width, without.width);
  ASSERT_EQ(with.height, without.height);
  ASSERT_GT(with.height, 40);
  // The text line lies in the top two rows of text (13 pixels or less each).
  const int band = 26;
  int differ = 0, inked = 0;
  for (int y = 0; y < band; ++y)
    for (int x = 0; x < with.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * with.width + x;
      if (with.px[i] != without.px[i]) ++differ;
      if (with.px[i] != with.px[0]) ++inked;
    }
  EXPECT_EQ(differ, 0);
  // The band shows the map (drawn over the whole area), not a cleared line.
  EXPECT_GT(inked, 0);
}

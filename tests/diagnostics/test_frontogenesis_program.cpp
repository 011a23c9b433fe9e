// Frontogenesis and vertical motion end to end: the program in automatic
// mode on the sample run draws the frontogenesis of the 850 hPa wind and the
// 700 hPa vertical motion, once through the file's "VVEL" and once, with
// "VVEL" left out of the file, from the kinematic grid; the pictures are
// kept as golden pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"
#include "tools/qdxwriter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMacro =
    "# Frontogenesis and vertical motion of the sample run.\n"
    "EMAC\n"
    "AREA 40 100 45\n"
    "FRTG WIND 850\n"
    "SAVS FRONTFRTG\n"
    "OMEG 700 CTFC\n"
    "SAVS FRONTOMEG\n";

// Runs the macro on the sample run (without "VVEL" when asked); the
// program's exit status, -1 when it could not be run.
int run_sample(zvtest::ProgDir& pd, bool with_vvel, std::string& why) {
  pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  if (!with_vvel)
    fields.erase(std::remove_if(fields.begin(), fields.end(), [](const zv::qdxw::Field& f) { return f.name == "VVEL"; }),
                 fields.end());
  const std::string written = zv::qdxw::write(layout, fields);
  if (!written.empty()) {
    why = written;
    return -1;
  }
  pd.write_text("MACROS/FRONTS.CMD", kMacro);
  return zvtest::run_program_headless(pd.path(), {"26121200.SYN", "FRONTS."}, 300, why);
}

TEST(FrontogenesisProgram, SampleRunPictures) {
  struct Case {
    bool with_vvel;
    const char* omeg_golden;
  };
  for (const Case c : {Case{true, "front_omeg_stored"}, Case{false, "front_omeg_kinematic"}}) {
    zvtest::ProgDir pd;
    std::string why;
    const int st = run_sample(pd, c.with_vvel, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_EQ(st, 0);
    const std::string log = pd.read_text("ZORVANTIX.LOG");
    EXPECT_EQ(log.find("NOT FOUND - TRY AGAIN"), std::string::npos) << log;
    EXPECT_EQ(log.find("NOT AVAILABLE"), std::string::npos);
    const std::string frtg = pd.at("PRTFIL/FRONTFRTG.PNG"), omeg = pd.at("PRTFIL/FRONTOMEG.PNG");
    ASSERT_TRUE(fs::exists(frtg)) << log;
    ASSERT_TRUE(fs::exists(omeg)) << log;
    EXPECT_EQ(zvtest::match_golden(omeg, std::string("tests/diagnostics/golden/") + c.omeg_golden + ".png"), "");
    if (c.with_vvel) {
      EXPECT_EQ(zvtest::match_golden(frtg, "tests/diagnostics/golden/front_frtg.png"), "");
    } else {
      // The frontogenesis does not use vertical motion.
      EXPECT_EQ(zvtest::match_golden(frtg, "tests/diagnostics/golden/front_frtg.png"), "");
    }
  }
}

}  // namespace

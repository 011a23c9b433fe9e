// A whole product made in automatic mode, as a batch user runs it: the
// program started with the sample run and a macro, which sets the map area,
// fills the 850 hPa temperature with its colour bar, overlays the 500 hPa
// heights, asks for two title labels (valid time, run time) and saves the
// picture.  The picture is compared with a golden one
// (tests/shell/golden/auto_product.png).  The built program (ZV_PROGRAM, set
// by the build for the test runs; else the one beside the tests folder)
// runs in a fresh child process: nothing other tests left behind reaches
// it, and a run that hangs is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

const char* const MACRO =
    "# automatic-mode product: filled 850 hPa temperature under the 500 hPa heights\n"
    "EMAC\n"
    "AREA 40 100 45\n"
    "CTLN HGHT 500&LTM4 LFD5 TEMP 850 CTFC CFCT850\n"
    "SAVS AUTOPRODUCT\n";

// Fill levels of the 850 hPa temperature (Celsius), cold blue to warm red;
// the first level lies below the coldest value, so the whole grid is filled.
const char* const FILLS =
    "! 850 hPa temperature (C)\n3\n12\n12\n! fill values\n"
    "-30\n-25\n-20\n-15\n-10\n-5\n0\n5\n10\n15\n20\n25\n"
    "! colours: red green blue\n"
    "40 0 160\n0 40 230\n0 110 255\n0 180 255\n0 230 230\n120 240 160\n"
    "200 250 100\n255 230 0\n255 170 0\n255 110 0\n235 40 0\n180 0 40\n*\n";

std::vector<std::string> log_lines(const zvtest::ProgDir& pd) {
  std::vector<std::string> out;
  std::ifstream in(pd.at("ZORVANTIX.LOG"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

}  // namespace

TEST(AutomaticMode, ProductOverTheMapWithLabelsOverlayAndColourBar) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  pd.write_text("MACROS/AUTOPROD.CMD", MACRO);
  pd.write_text("USER/CFCT850.DAT", FILLS);

  // The program itself, started fresh in the program folder: nothing that
  // other tests of this process left behind reaches it.
  const int st = f.run_args({"26121200.SYN", "AUTOPROD."}, 240);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const auto log = log_lines(pd);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), " ZORVANTIX ENDING - GOODBYE");

  const std::string made = pd.at("PRTFIL/AUTOPRODUCT.PNG");
  ASSERT_TRUE(fs::exists(made)) << "no picture saved";
  // Kept beside the test program for a look when it does not match.
  std::error_code ec;
  fs::copy_file(made, fs::current_path() / "auto_product.png", fs::copy_options::overwrite_existing, ec);
  EXPECT_EQ(zvtest::match_golden(made, "tests/shell/golden/auto_product.png"), "");
  // The window pictures the displays save and load back (the map under the
  // display, the panel's picture) stay in memory: a batch run that asks for
  // one picture writes no other picture file.
  for (const char* name : {"DA.BMP", "DA1.BMP", "DA2.BMP", "DA3.BMP", "DA4.BMP", "PLAN.BMP", "CROS.BMP", "TIME.BMP"})
    EXPECT_FALSE(fs::exists(pd.at(name))) << name;
  std::size_t pictures = 0;
  for (const fs::path& dir : {fs::path(pd.path()), fs::path(pd.at("PRTFIL"))})
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string ext = e.path().extension().string();
      pictures += ext == ".BMP" || ext == ".bmp" || ext == ".PNG" || ext == ".png";
    }
  EXPECT_EQ(pictures, 1u) << "only the picture asked for";
}

// Batch runs started at once in one program folder: each either makes its
// picture whole (the same as a lone run's) or is refused with status 3
// because the folder is in use; none spoils another's picture.
TEST(AutomaticMode, RunsStartedTogetherInOneFolderNeverMeet) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  pd.write_text("USER/CFCT850.DAT", FILLS);
  constexpr int kRuns = 4;
  for (int k = 0; k <= kRuns; ++k)
    pd.write_text("MACROS/JOB" + std::to_string(k) + ".CMD",
                  "EMAC\nCTLN HGHT 500&LTM4 LFD5 TEMP 850 CTFC CFCT850\nSAVS JOB" + std::to_string(k) + "\n");
  // Started one after the other without waiting (from this one thread:
  // nothing runs beside the forks), then all waited for.
  const std::string program = zvtest::built_program();
  ASSERT_FALSE(program.empty());
  std::vector<pid_t> pids;
  for (int k = 0; k < kRuns; ++k) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(pd.path().c_str()) != 0) ::_exit(103);
      ::setenv("ZV_KIT_HEADLESS", "1", 1);
      std::string name = "zorvantix", file = "26121200.SYN", macro = "JOB" + std::to_string(k) + ".";
      char* argv[] = {name.data(), file.data(), macro.data(), nullptr};
      ::execv(program.c_str(), argv);
      ::_exit(104);
    }
    pids.push_back(pid);
  }
  std::vector<int> status(kRuns, -1);
  std::vector<std::string> why(kRuns);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  for (int k = 0; k < kRuns; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    int ws = 0;
    while (::waitpid(pids[i], &ws, WNOHANG) != pids[i]) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pids[i], SIGKILL);
        ::waitpid(pids[i], &ws, 0);
        why[i] = "killed after 240 s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (why[i].empty()) status[i] = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  // The lone run afterwards draws the reference.
  std::string w;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "JOB" + std::to_string(kRuns) + "."}, 240, w),
            0)
      << w;
  const auto reference = pd.read_bytes("PRTFIL/JOB" + std::to_string(kRuns) + ".PNG");
  ASSERT_FALSE(reference.empty());
  int made = 0;
  for (int k = 0; k < kRuns; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    ASSERT_TRUE(status[i] == 0 || status[i] == 3) << k << ": " << status[i] << " " << why[i];
    const std::string pic = pd.at("PRTFIL/JOB" + std::to_string(k) + ".PNG");
    if (status[i] == 3) {
      EXPECT_FALSE(fs::exists(pic)) << k;
      continue;
    }
    ++made;
    EXPECT_EQ(pd.read_bytes("PRTFIL/JOB" + std::to_string(k) + ".PNG"), reference) << k;
  }
  EXPECT_GE(made, 1);
}

// A batch animation of many frames in the built program, run as a user
// starts it: its peak memory (the child's own peak resident size, as the
// system counts it) stays flat past a few frames - 200 frames take about
// what 20 take - and what the frame passes say on standard error is said
// once for the animation, not once per pass.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

struct Ran {
  int status = -1;
  long peak_kb = 0;  // the child's peak resident size
  std::string err;
};

// The program in automatic mode on the sample run with the ANFA macro of n
// frame passes (each a step of one hour, the heights at 500 hPa; past the
// last hour every step stops there and says so).
Ran animate(int n) {
  zvtest::ProgDir pd;
  EXPECT_EQ(zvtest::write_sample_folder(pd, false), "");
  std::string macro = "ANFA\n";
  for (int k = 0; k < n; ++k) macro += "LOOP\nFH+1\nHGHT 500\nENDL\n";
  pd.write_text("MACROS/MANY.CMD", macro);
  zvtest::ToolRun how(pd.path(), "", pd.at("many.err"), 600);
  how.env = {"ZV_KIT_HEADLESS=1"};
  // freed memory goes back at once in a sanitizer build (its quarantine
  // would hold hundreds of megabytes of freed blocks)
  const char* asan = std::getenv("ASAN_OPTIONS");
  how.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) +
                    "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  how.program = zvtest::built_program();
  Ran r;
  if (how.program.empty()) {
    ADD_FAILURE() << "the built program is not there";
    return r;
  }
  const pid_t pid = zvtest::start_tool({"zorvantix", "26121200.SYN", "MANY."}, how);
  EXPECT_GT(pid, 0);
  if (pid <= 0) return r;
  int st = 0;
  struct rusage ru {};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(how.limit_s);
  pid_t got = 0;
  while ((got = ::wait4(pid, &st, WNOHANG, &ru)) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (got == 0) {
    ::kill(pid, SIGKILL);
    ::wait4(pid, &st, 0, &ru);
    ADD_FAILURE() << "the animation of " << n << " frames did not end within " << how.limit_s << " s";
    return r;
  }
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.peak_kb = ru.ru_maxrss;
  r.err = pd.read_text("many.err");
  // every frame stored
  int frames = 0;
  for (const auto& e : std::filesystem::directory_iterator(pd.at("ANIMATE")))
    if (e.path().extension() == ".BMP") ++frames;
  EXPECT_EQ(frames, n);
  return r;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(AnimationMemory, TwoHundredFramesTakeAboutWhatTwentyTakeAndEachLineIsSaidOnce) {
  const Ran few = animate(20), many = animate(200);
  ASSERT_EQ(few.status, 0) << few.err;
  ASSERT_EQ(many.status, 0) << many.err;
  // a frame of the window kept in memory is some 3 MB: 180 frames more
  // would be more than 500 MB
  EXPECT_LT(many.peak_kb - few.peak_kb, 48 * 1024) << "20 frames: " << few.peak_kb << " kB, 200 frames: "
                                                   << many.peak_kb << " kB";
  // the steps past the last hour (hour 24: 15 and 195 passes) said once
  for (const Ran* r : {&few, &many}) {
    EXPECT_EQ(count(r->err, "zorvantix: STEP FH+1 GOES PAST THE LAST HOUR: STOPPED AT HOUR 24"), 1) << r->err;
  }
}

}  // namespace

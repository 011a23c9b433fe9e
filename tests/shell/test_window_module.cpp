// The window library is loaded only by a run that opens a window: a batch
// run without a display never loads it (nor the program's window module),
// while the same run on a display opens its window through the module.
// What the process loads is read from the dynamic loader's own report of
// the files it maps (LD_DEBUG=files), for the built program run as a user
// runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/window.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "support/xserver.h"
#include "support/missing.h"

namespace fs = std::filesystem;

namespace {

struct BatchRun {
  int status = -1;
  std::string why;
  std::string loaded;  // the loader's report (every file it mapped)
};

// Runs the built program in automatic mode in the folder with DISPLAY as
// given ("" = unset) and without ZV_KIT_HEADLESS, so that the program makes
// its own choice of backend.
BatchRun run_batch(const zvtest::ProgDir& pd, const std::string& display) {
  BatchRun r;
  const std::string program = zvtest::built_program();
  if (program.empty()) {
    r.why = "the built program is not there";
    return r;
  }
  const std::string report = pd.at("loader");
  r.status = zvtest::run_child(
      [&] {
        if (::chdir(pd.path().c_str()) != 0) return 103;
        ::unsetenv("ZV_KIT_HEADLESS");
        if (display.empty()) ::unsetenv("DISPLAY");
        else ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("LD_DEBUG", "files", 1);
        ::setenv("LD_DEBUG_OUTPUT", report.c_str(), 1);
        std::string a0 = "zorvantix", a1 = "26121200.SYN", a2 = "LFIL";
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        ::execv(program.c_str(), argv);
        return 104;
      },
      120, r.why);
  // the loader writes its report to LD_DEBUG_OUTPUT.<pid>
  for (const auto& e : fs::directory_iterator(pd.path())) {
    if (e.path().filename().string().rfind("loader.", 0) != 0) continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    r.loaded += ss.str();
  }
  return r;
}

bool mentions(const std::string& text, const char* name) { return text.find(name) != std::string::npos; }

TEST(WindowModule, BatchRunWithoutADisplayLoadsNoWindowLibrary) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  const BatchRun r = run_batch(pd, "");
  ASSERT_EQ(r.status, 0) << r.why;
  ASSERT_TRUE(mentions(r.loaded, "libc.so")) << "no loader report read";
  EXPECT_FALSE(mentions(r.loaded, "zorvantix-window.so")) << r.loaded;
  EXPECT_FALSE(mentions(r.loaded, "libfltk")) << r.loaded;
  if (kit::graphics_linked_in()) {
    // Cairo and the picture libraries are part of the program: a batch run
    // maps neither them nor the X libraries Cairo's shared library needs
    for (const char* lib : {"libcairo", "libpixman", "libpng", "libjpeg", "libopenjp2", "libfontconfig",
                            "libfreetype", "libX11", "libxcb"})
      EXPECT_FALSE(mentions(r.loaded, lib)) << lib << "\n" << r.loaded;
  }
}

TEST(WindowModule, BatchRunOnADisplayOpensItsWindowThroughTheModule) {
  if (!kit::window_backend_built()) ZV_SKIP_MISSING() << "this build has no window backend";
  zvtest::XServer server;
  const std::string skip = server.start();
  if (!skip.empty()) ZV_SKIP_MISSING() << skip;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  const BatchRun r = run_batch(pd, server.display());
  ASSERT_EQ(r.status, 0) << r.why;
  EXPECT_TRUE(mentions(r.loaded, "zorvantix-window.so"));
  EXPECT_TRUE(mentions(r.loaded, "libfltk"));
}

}  // namespace

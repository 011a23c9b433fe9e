// The program a test's headless runs start: the sanitizer build's for a
// rotating part of the tests, the optimised build's for the others when it
// is current, the sanitizer build's always when no part is asked for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/child.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

// One environment variable set for a scope, its old value back after.
class EnvFor {
 public:
  EnvFor(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = std::string(v);
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvFor() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvFor(const EnvFor&) = delete;
  EnvFor& operator=(const EnvFor&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HeadlessProgram, ARotatingPartRunsTheSanitizerBuild) {
  const std::string own = zvtest::built_program();
  ASSERT_FALSE(own.empty());
  zvtest::ProgDir pd;
  const std::string fast = pd.at("zorvantix");
  std::ofstream(fast) << "#!/bin/sh\n";
  ::chmod(fast.c_str(), 0755);
  fs::last_write_time(fast, fs::last_write_time(own) + std::chrono::hours(1));
  const EnvFor build("ZV_OPTIMISED_BUILD", pd.path());
  {
    const EnvFor parts("ZV_PROGRAM_SANITIZED_PARTS", "1");
    EXPECT_EQ(zvtest::headless_program(), own);
  }
  const EnvFor parts("ZV_PROGRAM_SANITIZED_PARTS", "4");
  // over four successive rotations this test runs the sanitizer build's
  // program once and the optimised one three times
  int sanitized = 0, optimised = 0;
  for (int r = 0; r < 4; ++r) {
    const EnvFor rot("ZV_ROTATION", std::to_string(1000 + r));
    const std::string p = zvtest::headless_program();
    sanitized += p == own;
    optimised += p == fast;
  }
  EXPECT_EQ(sanitized, 1);
  EXPECT_EQ(optimised, 3);
  // an optimised build older than this one, or none there: this build's
  fs::last_write_time(fast, fs::last_write_time(own) - std::chrono::hours(1));
  for (int r = 0; r < 4; ++r) {
    const EnvFor rot("ZV_ROTATION", std::to_string(r));
    EXPECT_EQ(zvtest::headless_program(), own);
  }
  fs::remove(fast);
  EXPECT_EQ(zvtest::headless_program(), own);
}

}  // namespace

#include "support/fresh.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/child.h"

namespace fs = std::filesystem;

namespace zvtest {

bool ran_in_fresh_process(int limit_s) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return false;
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  if (const char* e = std::getenv("ZV_FRESH_TEST"); e && name == e) return false;

  std::error_code ec;
  const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) return false;  // no way to start a copy: run here
  char tmpl[] = "/tmp/zvfresh-XXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) return false;
  const std::string out = tmpl;
  const std::string filter = "--gtest_filter=" + name;
  std::string why;
  const int st = run_child(
      [&] {
        ::setenv("ZV_FRESH_TEST", name.c_str(), 1);
        // The copy runs this one test: a shard of the parent's run would
        // filter it out and run nothing.
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        return 104;  // not started
      },
      limit_s, why);
  ::close(fd);
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  fs::remove(out, ec);
  EXPECT_EQ(st, 0) << name << " in a fresh process: " << why << "\n" << ss.str();
  return true;
}

}  // namespace zvtest

// The lock of a program folder: one holder at a time, the holder named to
// the next, and no lock file left behind once the holder lets go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/folderlock.h"

namespace fs = std::filesystem;

namespace {

struct TempFolder {
  TempFolder() {
    char tmpl[] = "/tmp/zvtest-lock-XXXXXX";
    path = ::mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

TEST(FolderLockFile, TakenByOneHolderAndGoneWhenLetGo) {
  TempFolder t;
  ASSERT_FALSE(t.path.empty());
  const std::string file = t.path + "/ZORVANTIX.LCK";
  long holder = 0;
  std::string why;
  {
    zv::FolderLock first;
    ASSERT_TRUE(first.take(file, holder, why)) << why;
    EXPECT_TRUE(fs::exists(file));
    zv::FolderLock second;
    EXPECT_FALSE(second.take(file, holder, why));
    EXPECT_EQ(why, "");
    EXPECT_EQ(holder, static_cast<long>(::getpid()));
    first.release();
    EXPECT_FALSE(fs::exists(file));
    // the next run takes it at once
    ASSERT_TRUE(second.take(file, holder, why)) << why;
    EXPECT_TRUE(fs::exists(file));
  }
  EXPECT_FALSE(fs::exists(file));
}

TEST(FolderLockFile, ALinkAtTheLocksNameIsNotRemoved) {
  TempFolder t;
  ASSERT_FALSE(t.path.empty());
  std::ofstream(t.path + "/target.txt") << "kept\n";
  const std::string file = t.path + "/ZORVANTIX.LCK";
  fs::create_symlink(t.path + "/target.txt", file);
  long holder = 0;
  std::string why;
  {
    zv::FolderLock lock;
    ASSERT_TRUE(lock.take(file, holder, why)) << why;
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
  EXPECT_TRUE(fs::exists(t.path + "/target.txt"));
}

}  // namespace

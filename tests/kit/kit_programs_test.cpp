// Programs started without waiting (argument vectors passed unchanged, the
// program folder searched before PATH, missing programs reported at once,
// finished children reaped with their exit status) and the text editor's
// atomic saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"

namespace {
namespace fs = std::filesystem;

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class KitPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset();
    dir_ = fs::path(::testing::TempDir()) / ("kitprog_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    kit::os::set_program_folder(dir_.string());
    exits_.clear();
    kit::os::set_child_exit_callback(
        [this](int pid, const std::string& prog, int status) { exits_[pid] = {prog, status}; });
  }
  void TearDown() override {
    // nothing of ours may be left running or unreaped
    wait_for_children();
    kit::os::set_child_exit_callback(nullptr);
    kit::os::set_program_folder({});
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
    kit::reset();
  }
  // A stand-in converter: writes each argument on its own line, then ends
  // with the status given in its environment.
  std::string stand_in(const std::string& name) {
    std::string p = (dir_ / name).string();
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                            (dir_ / "args.out").string() + "\"\nexit ${KIT_STANDIN_STATUS:-0}\n";
    ::chmod(p.c_str(), 0755);
    return p;
  }
  void wait_for_children() {
    for (int i = 0; i < 1000 && kit::os::running_children() > 0; ++i) {
      kit::os::reap_children();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  fs::path dir_;
  std::map<int, std::pair<std::string, int>> exits_;
};

TEST_F(KitPrograms, ArgumentVectorArrivesUnchangedAndTheExitStatusReachesTheCallback) {
  stand_in("OBS2QDX");
  const std::vector<std::string> argv = {"obs2qdx",        "D31 U00", "$HOME;rm -rf *", "it's \"quoted\"",
                                         "a|b>c&&d`e`",     "",        "  two  blanks  "};
  kit::os::set_env("KIT_STANDIN_STATUS", "7");
  int pid = kit::os::start_program(argv);  // found in the program folder, case ignored
  kit::os::set_env("KIT_STANDIN_STATUS", "0");
  ASSERT_GT(pid, 0);
  wait_for_children();
  ASSERT_EQ(exits_.count(pid), 1u);
  EXPECT_EQ(exits_[pid].first, "obs2qdx");
  EXPECT_EQ(exits_[pid].second, 7);
  std::string want;
  for (size_t i = 1; i < argv.size(); ++i) want += argv[i] + "\n";
  EXPECT_EQ(slurp((dir_ / "args.out").string()), want);
  // reaped: the process is gone, not a zombie
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(KitPrograms, MissingProgramIsReportedAtOnceAndPathIsSearchedAfterTheFolder) {
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(kit::os::start_program({"NGRB2QDX32", "x"}), -1);
  EXPECT_EQ(kit::last_error(), kit::kErrNotFound);
  EXPECT_EQ(kit::error_text(kit::kErrNotFound), "Program not found");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  EXPECT_EQ(kit::os::running_children(), 0);
  EXPECT_EQ(kit::os::start_program({}), -1);
  EXPECT_EQ(kit::os::start_program({(dir_ / "nothing").string()}), -1);
  EXPECT_EQ(kit::last_error(), kit::kErrNotFound);
  // a program of the system is found on PATH
  EXPECT_FALSE(kit::os::find_program("true").empty());
  int pid = kit::os::start_program({"true"});
  ASSERT_GT(pid, 0);
  wait_for_children();
  ASSERT_EQ(exits_.count(pid), 1u);
  EXPECT_EQ(exits_[pid].second, 0);
  // the program folder comes first
  std::string own = stand_in("true");
  EXPECT_EQ(kit::os::find_program("true"), own);
}

TEST_F(KitPrograms, ChildrenAreReapedByTheEventCalls) {
  stand_in("FETCHWX");
  int pid = kit::os::start_program({"FETCHWX", "MODELS.DAT"});
  ASSERT_GT(pid, 0);
  kit::Event e;
  for (int i = 0; i < 1000 && exits_.empty(); ++i) {
    kit::take_event(e);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(exits_.count(pid), 1u);
  EXPECT_EQ(kit::os::running_children(), 0);
}

TEST_F(KitPrograms, EditorSavesScriptedContentsAtomically) {
  const std::string f = (dir_ / "SFC.OBS").string();
  std::ofstream(f) << "KOKC 1200 OLD\n";
  ::chmod(f.c_str(), 0640);
  ASSERT_TRUE(kit::script::load("edit KOKC 1200 NEW\\nKDFW 1200 ADDED\n"));
  EXPECT_TRUE(kit::edit_file("ZORVANTIX Observation Data Editor", f));
  EXPECT_EQ(slurp(f), "KOKC 1200 NEW\nKDFW 1200 ADDED");
  struct stat sb {};
  ASSERT_EQ(::stat(f.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0640u);  // the old permissions stay
  // no temporary file is left beside it
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // without an edit line the file is left unchanged
  EXPECT_FALSE(kit::edit_file("Editor", f));
  EXPECT_EQ(slurp(f), "KOKC 1200 NEW\nKDFW 1200 ADDED");
  // a missing file is reported, nothing is created
  EXPECT_FALSE(kit::edit_file("Editor", (dir_ / "none.obs").string()));
  EXPECT_EQ(kit::last_error(), kit::kErrFileOpen);
  EXPECT_FALSE(fs::exists(dir_ / "none.obs"));
}

TEST_F(KitPrograms, SaveIntoAReadOnlyFolderReportsTheErrorAndKeepsTheOldFile) {
  // a folder of ours made read-only (not for root, who writes anyway), and
  // a folder of the system nobody can create files in
  std::vector<std::string> files;
  const std::string ours = (dir_ / "SFC.OBS").string();
  std::ofstream(ours) << "OLD CONTENTS\n";
  if (::geteuid() != 0) files.push_back(ours);
  if (fs::exists("/proc/version")) files.push_back("/proc/version");
  // Root writes our read-only folder anyway, and this system has no
  // /proc/version to refuse the save.
  // plain skip: a property of the account and the kernel, nothing missing
  if (files.empty()) GTEST_SKIP() << "no read-only folder to try";
  ::chmod(dir_.c_str(), 0555);
  for (const std::string& f : files) {
    const std::string old = slurp(f);
    kit::reset();
    ASSERT_TRUE(kit::script::load("edit NEW CONTENTS\n"));
    EXPECT_FALSE(kit::edit_file("Editor", f)) << f;
    EXPECT_EQ(kit::last_error(), kit::kErrFileWrite) << f;
    EXPECT_EQ(slurp(f), old) << f;
    bool told = false;
    for (const std::string& l : kit::transcript())
      if (l.find("MESSAGE BOX [File Error] Cannot save the file") != std::string::npos) told = true;
    EXPECT_TRUE(told) << f;
    EXPECT_FALSE(kit::os::replace_file(f, "X")) << f;
    EXPECT_EQ(kit::last_error(), kit::kErrFileWrite) << f;
    EXPECT_EQ(slurp(f), old) << f;
  }
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(slurp(ours), "OLD CONTENTS\n");
}

// Contents a file holds already leave it as it is (the same file, not
// written again); other contents, another size, or a link of that name
// are written as replace_file writes them.
TEST_F(KitPrograms, ReplaceIfChangedLeavesTheSameContentsAlone) {
  const std::string f = (dir_ / "QCONLTLN.OUT").string();
  ASSERT_TRUE(kit::os::replace_file_if_changed(f, "STROKES 1"));
  EXPECT_EQ(slurp(f), "STROKES 1");
  struct stat before {};
  ASSERT_EQ(::stat(f.c_str(), &before), 0);
  ASSERT_TRUE(kit::os::replace_file_if_changed(f, "STROKES 1"));
  struct stat after {};
  ASSERT_EQ(::stat(f.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not made again
  struct Case {
    const char* contents;
  };
  for (const Case& c : {Case{"STROKES 2"}, Case{"STROKES 22"}, Case{""}, Case{"STROKES 1"}}) {
    ASSERT_TRUE(kit::os::replace_file_if_changed(f, c.contents)) << c.contents;
    EXPECT_EQ(slurp(f), c.contents);
  }
  // a link holding the same contents is replaced by a file, its target kept
  const std::string target = (dir_ / "target").string(), link = (dir_ / "INITMAP.CRD").string();
  std::ofstream(target) << " 40 100 45\n";
  fs::create_symlink(target, link);
  ASSERT_TRUE(kit::os::replace_file_if_changed(link, " 40 100 45\n"));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(slurp(link), " 40 100 45\n");
  EXPECT_EQ(slurp(target), " 40 100 45\n");
}

// A replaced plain file keeps its permissions; a file that replaces a link
// (to a device open to everyone, to another file) gets those of a new file.
TEST_F(KitPrograms, ReplacedFileTakesNoPermissionsThroughALink) {
  const mode_t um = ::umask(0);
  ::umask(um);
  const mode_t fresh = 0666 & ~um;
  const std::string plain = (dir_ / "PLAIN.BMP").string();
  std::ofstream(plain) << "old";
  ::chmod(plain.c_str(), 0640);
  ASSERT_TRUE(kit::os::replace_file(plain, "new", false));
  struct stat sb {};
  ASSERT_EQ(::stat(plain.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 07777, 0640u);
  const std::string open_target = (dir_ / "open").string();
  std::ofstream(open_target) << "x";
  ::chmod(open_target.c_str(), 0666);
  for (const std::string& target : {std::string("/dev/null"), open_target}) {
    const std::string link = (dir_ / "MAPPIXEL.CCH").string();
    fs::remove(link);
    fs::create_symlink(target, link);
    ASSERT_TRUE(kit::os::replace_file(link, "kept", false)) << target;
    ASSERT_EQ(::lstat(link.c_str(), &sb), 0);
    EXPECT_TRUE(S_ISREG(sb.st_mode)) << target;
    EXPECT_EQ(sb.st_mode & 07777, fresh) << target;
  }
  EXPECT_EQ(slurp(open_target), "x");
}

}  // namespace

// Setting up a program folder, and where the File and Help menus look.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "kit/kit.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "support/hook_tables.h"
#include "support/progdir.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

// Runs scripts/prepare-folder.sh into dir (with a build folder holding only
// a stand-in program: nothing else to link, no sample to write); returns
// what it printed.
std::string prepare(const zvtest::ProgDir& pd, const std::string& dir) {
  const std::string build = pd.at("build");
  fs::create_directories(build);
  if (!fs::exists(build + "/zorvantix")) {
    pd.write_text("build/zorvantix", "#!/bin/sh\nexit 0\n");
    fs::permissions(build + "/zorvantix", fs::perms::owner_all, fs::perm_options::add);
  }
  const std::string out = pd.at("prepare.out");
  const std::string cmd = "sh '" + zvtest::source_dir() + "/scripts/prepare-folder.sh' '" + build + "' '" + dir +
                          "' > '" + out + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return pd.read_text("prepare.out");
}

bool transcript_has(std::string_view text) {
  for (const auto& l : kit::transcript())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// Running the set-up again keeps what the user changed, brings back what is
// missing and names the shipped files that are newer than the folder's copy.
TEST(ProgramFolder, SetupAgainKeepsUserFiles) {
  zvtest::ProgDir pd;
  const std::string dir = pd.at("run");
  const std::string first = prepare(pd, dir);
  EXPECT_EQ(first.find("kept"), std::string::npos) << first;  // a new folder: everything copied
  for (const char* f : {"USER/ZORVCFG.DAT", "USER/ALIAS.USR", "MACROS/DEMO.CMD", "HELP/DEMO.HLP", "DATA/MESSAGES.TXT"})
    EXPECT_TRUE(fs::exists(dir + "/" + f)) << f;
  EXPECT_TRUE(fs::is_directory(dir + "/PRTFIL"));

  // The user's own edits: an alias, a changed setting saved long ago (so the
  // shipped file is the newer one), a macro deleted, a macro of their own.
  pd.write_text("run/USER/ALIAS.USR", "MINE = HGHT 500\n");
  std::string cfg = pd.read_text("run/USER/ZORVCFG.DAT");
  cfg.replace(0, 6, "\"MYGR\"");
  pd.write_text("run/USER/ZORVCFG.DAT", cfg);
  fs::last_write_time(dir + "/USER/ZORVCFG.DAT", fs::file_time_type::clock::now() - std::chrono::hours(24 * 3650));
  fs::remove(dir + "/MACROS/UA500.CMD");
  pd.write_text("run/MACROS/MYMAC.CMD", "HGHT 500\n");
  // the map caches an earlier build left, a killed writer's temporary, and
  // a link of a cache's name to a file of the user's
  pd.write_text("run/MAPOUTLN.CCH", "ZVOUTLN2 of another build");
  pd.write_text("run/.MAPPIXEL.CCH.k1Ll3d", "half");
  pd.write_text("MINE.TXT", "mine");
  fs::create_symlink(pd.at("MINE.TXT"), dir + "/MAPPIXEL.CCH");

  const std::string again = prepare(pd, dir);
  // a folder linked to a build starts without another build's caches
  EXPECT_FALSE(fs::exists(dir + "/MAPOUTLN.CCH"));
  EXPECT_FALSE(fs::exists(dir + "/.MAPPIXEL.CCH.k1Ll3d"));
  EXPECT_TRUE(fs::is_symlink(dir + "/MAPPIXEL.CCH"));
  EXPECT_EQ(pd.read_text("MINE.TXT"), "mine");
  EXPECT_EQ(pd.read_text("run/USER/ALIAS.USR"), "MINE = HGHT 500\n");
  EXPECT_EQ(pd.read_text("run/USER/ZORVCFG.DAT"), cfg);
  EXPECT_EQ(pd.read_text("run/MACROS/MYMAC.CMD"), "HGHT 500\n");
  EXPECT_TRUE(fs::exists(dir + "/MACROS/UA500.CMD"));  // missing: copied again
  EXPECT_NE(again.find("1 shipped file(s) copied"), std::string::npos) << again;
  EXPECT_NE(again.find("  USER/ZORVCFG.DAT"), std::string::npos) << again;  // named as newer
  EXPECT_EQ(again.find("USER/ALIAS.USR"), std::string::npos) << again;       // the user's copy is newer
  EXPECT_EQ(again.find("MACROS/DEMO.CMD"), std::string::npos) << again;      // unchanged
}

// The folders the settings name (the WAFS, GRIB and MOS GRIB folders, the
// observation, processed-data and picture folders: the first six lines of
// USER/ZORVCFG.DAT) are there in a new program folder, so that a GRIB file
// copied into its MOS folder by hand is converted at once.
TEST(ProgramFolder, EveryFolderOfTheSettingsIsThere) {
  zvtest::ProgDir pd;
  const std::string dir = pd.at("run");
  prepare(pd, dir);
  const std::string cfg = pd.read_text("run/USER/ZORVCFG.DAT");
  std::size_t at = 0;
  for (const char* expected : {"GRIB/WAFS", "GRIB", "GRIB/MOS", "OBS", "MODEL", "PRTFIL"}) {
    const std::size_t end = cfg.find('\n', at);
    ASSERT_NE(end, std::string::npos) << expected;
    std::string folder = cfg.substr(at, end - at);
    at = end + 1;
    const std::size_t q1 = folder.find('"');
    const std::size_t q2 = folder.find('"', q1 + 1);
    ASSERT_NE(q2, std::string::npos) << folder;
    folder = folder.substr(q1 + 1, q2 - q1 - 1);
    for (char& c : folder)
      if (c == '\\') c = '/';
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    EXPECT_EQ(folder, expected);
    EXPECT_TRUE(fs::is_directory(dir + "/" + folder)) << folder;
  }
}

// File > Open starts in the processed-data folder, given as a full path.
TEST(ProgramFolder, OpenDialogStartsInTheDataFolder) {
  zvtest::HookTablesGuard hooks;  // START_UP installs the shell's services
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("file-cancel\n"));
  auto ms = std::make_unique<MainState>();
  const char* argv[] = {"zorvantix"};
  ASSERT_EQ(START_UP(*ms, 1, argv), -1);
  install_shell_services(*ms);
  int st = 0;
  EXPECT_FALSE(dispatch_event(*ms, kit::kEvMenu, 40006, st));
  const std::string want =
      "OPEN FILE [Select QDX Data File to Open] in " + fs::canonical(pd.at("MODEL")).string() + " -> cancel";
  EXPECT_TRUE(transcript_has(want)) << want;
  SHUTDOWN(0);
}

// Help > Documentation without the document says where it would be.
TEST(ProgramFolder, MissingDocumentSaysWhereItWouldBe) {
  zvtest::HookTablesGuard hooks;  // START_UP installs the shell's services
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  auto ms = std::make_unique<MainState>();
  const char* argv[] = {"zorvantix"};
  ASSERT_EQ(START_UP(*ms, 1, argv), -1);
  install_shell_services(*ms);
  struct Case {
    int id;
    const char* file;
  } cases[] = {{40027, "ZORVANTIX Users Guide.pdf"}, {40028, "grib1_doc.html"}, {40029, "grib2_doc.html"}};
  for (const Case& c : cases) {
    int st = 0;
    EXPECT_FALSE(dispatch_event(*ms, kit::kEvMenu, c.id, st));
    EXPECT_TRUE(transcript_has("MESSAGE BOX [Documentation] The document is not installed. It would be at " +
                               pd.path()))
        << c.id;
    EXPECT_TRUE(transcript_has(std::string(c.file) + " -> ")) << c.id;
  }
  // A document that is there goes to the viewer: tests/shell/test_user_guide.cpp.
  SHUTDOWN(0);
}

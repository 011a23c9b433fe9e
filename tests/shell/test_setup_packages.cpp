// The set-up script's package installation, run against stand-in dpkg and
// apt-get commands (first on the search path): it installs only what is
// missing, takes either flavour of the curl development files, never lets
// apt-get remove a package, and says so plainly when an install would need
// to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

struct SetupRun {
  int rc = -1;
  std::string apt;     // the stand-in apt-get's calls, one a line
  std::string output;  // what the script printed
};

// Runs scripts/setup.sh with the packages in `missing` (blank-separated)
// not installed; the stand-in apt-get ends with apt_rc.
SetupRun run_setup(const zvtest::ProgDir& pd, const std::string& missing, int apt_rc) {
  pd.write_text("bin/dpkg",
                "#!/bin/sh\n# dpkg -s NAME: installed unless named in MISSING\n"
                "for m in $FAKE_MISSING; do [ \"$m\" = \"$2\" ] && exit 1; done\nexit 0\n");
  // A failing install answers as apt-get does when it would have to remove
  // a package it was told not to.
  pd.write_text("bin/apt-get",
                "#!/bin/sh\necho \"$*\" >> \"$FAKE_LOG\"\n[ \"$1\" = update ] && exit 0\n"
                "[ \"$FAKE_RC\" -ne 0 ] && echo 'E: Packages need to be removed but remove is disabled.'\n"
                "exit $FAKE_RC\n");
  // Run as another user than root the script installs through sudo: the
  // stand-in runs the command as it is, so that the stand-in apt-get takes
  // the same calls for any user the tests run as.
  pd.write_text("bin/sudo", "#!/bin/sh\nexec \"$@\"\n");
  for (const char* tool : {"bin/dpkg", "bin/apt-get", "bin/sudo"}) ::chmod(pd.at(tool).c_str(), 0755);
  fs::remove(pd.at("apt.log"));
  const std::string cmd = "FAKE_MISSING='" + missing + "' FAKE_LOG='" + pd.at("apt.log") + "' FAKE_RC=" +
                          std::to_string(apt_rc) + " PATH='" + pd.at("bin") + "':\"$PATH\" sh '" +
                          zvtest::source_dir() + "/scripts/setup.sh' > '" + pd.at("out.txt") + "' 2>&1";
  SetupRun r;
  const int st = std::system(cmd.c_str());
  r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.apt = fs::exists(pd.at("apt.log")) ? pd.read_text("apt.log") : "";
  r.output = pd.read_text("out.txt");
  return r;
}

std::string slurp(const std::string& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(SetupPackages, EitherCurlFlavourAndNeverARemoval) {
  if (std::system("command -v sh > /dev/null 2>&1") != 0) ZV_SKIP_MISSING() << "no sh";
  zvtest::ProgDir pd;
  // The GnuTLS flavour there (as the eccodes packages bring it): nothing to install.
  SetupRun r = run_setup(pd, "libcurl4-openssl-dev", 0);
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_EQ(r.apt, "") << r.output;
  // The OpenSSL flavour there: nothing either.
  r = run_setup(pd, "libcurl4-gnutls-dev", 0);
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_EQ(r.apt, "");
  // Neither, and another package missing: both installed in one call that
  // removes nothing, the curl files in the GnuTLS flavour (the one the
  // eccodes development and Python packages bring, so they stay
  // installable beside it).
  r = run_setup(pd, "libcurl4-openssl-dev libcurl4-gnutls-dev proj-bin", 0);
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_NE(r.apt.find("install -y -q --no-remove proj-bin libcurl4-gnutls-dev"), std::string::npos) << r.apt;
  EXPECT_EQ(r.apt.find("openssl"), std::string::npos) << r.apt;
  // An install apt-get could make only by removing a package: refused by
  // apt-get, and the script ends 1 with a line saying so.
  r = run_setup(pd, "proj-bin", 100);
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.output.find("without removing another package; nothing was removed"), std::string::npos) << r.output;
}

// Every apt-get install of the set-up and test scripts forbids removals:
// the scripts install through scripts/apt-install.sh, whose one install
// says --no-remove, and no other line of theirs calls apt-get install.
TEST(SetupPackages, EveryInstallOfTheScriptsForbidsRemovals) {
  int installs = 0;
  for (const char* f : {"scripts/setup.sh", "test.sh", "run.sh", "scripts/apt-install.sh"}) {
    std::istringstream in(slurp(zvtest::source_dir() + "/" + f));
    for (std::string line; std::getline(in, line);) {
      if (line.find("apt-get install") == std::string::npos && line.find("apt-get -y") == std::string::npos &&
          line.find("apt_get install") == std::string::npos)
        continue;
      if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '#') continue;
      // a message naming the command (echo, or apt-install.sh's say) runs nothing
      if (line.find("echo") != std::string::npos || line.find("say \"") != std::string::npos) continue;
      ++installs;
      EXPECT_NE(line.find("--no-remove"), std::string::npos) << f << ": " << line;
    }
  }
  EXPECT_GE(installs, 1);
  // and the two that install, through it
  for (const char* f : {"scripts/setup.sh", "test.sh"})
    EXPECT_NE(slurp(zvtest::source_dir() + "/" + f).find("scripts/apt-install.sh\" "), std::string::npos) << f;
}

// prepare-folder.sh given relative paths: the folder's links lead to the
// build from anywhere; a build folder that does not exist is refused
// before anything is made.
TEST(SetupPackages, PreparedFolderLinksLeadToTheBuildFromRelativePaths) {
  zvtest::ProgDir pd;
  pd.write_text("build/zorvantix", "#!/bin/sh\nexit 0\n");
  ::chmod(pd.at("build/zorvantix").c_str(), 0755);
  const std::string script = zvtest::source_dir() + "/scripts/prepare-folder.sh";
  const std::string cmd = "cd '" + pd.path() + "' && sh '" + script + "' build run > prepare.out 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << pd.read_text("prepare.out");
  const fs::path link = pd.at("run/zorvantix");
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::read_symlink(link).is_absolute()) << fs::read_symlink(link);
  EXPECT_TRUE(fs::exists(link)) << fs::read_symlink(link);  // the link leads somewhere
  const std::string bad = "cd '" + pd.path() + "' && sh '" + script + "' nobuild run2 > bad.out 2>&1";
  const int st = std::system(bad.c_str());
  EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
  EXPECT_NE(pd.read_text("bad.out").find("does not exist"), std::string::npos);
  EXPECT_FALSE(fs::exists(pd.at("run2")));
  // The two folders given the wrong way round: the prepared folder holds no
  // built program, so nothing is done, and the build's program stays a file
  // (it was replaced by a link into the folder and the window module
  // removed).
  pd.write_text("build/zorvantix-window.so", "module");
  const std::string swapped = "cd '" + pd.path() + "' && sh '" + script + "' run build > swapped.out 2>&1";
  const int st2 = std::system(swapped.c_str());
  EXPECT_EQ(WIFEXITED(st2) ? WEXITSTATUS(st2) : -1, 2);
  EXPECT_NE(pd.read_text("swapped.out").find("is a file, not a link"), std::string::npos);
  EXPECT_FALSE(fs::is_symlink(pd.at("build/zorvantix")));
  EXPECT_TRUE(fs::exists(pd.at("build/zorvantix-window.so")));
  EXPECT_FALSE(fs::exists(pd.at("build/MACROS")));
  // link-program.sh alone given the wrong way round refuses as well.
  const std::string relink = "cd '" + pd.path() + "' && sh '" + zvtest::source_dir() +
                             "/scripts/link-program.sh' run build > relink.out 2>&1";
  const int st3 = std::system(relink.c_str());
  EXPECT_EQ(WIFEXITED(st3) ? WEXITSTATUS(st3) : -1, 2);
  EXPECT_FALSE(fs::is_symlink(pd.at("build/zorvantix")));
  EXPECT_TRUE(fs::exists(pd.at("build/zorvantix-window.so")));
}

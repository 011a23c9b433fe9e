// Lines a newcomer writes, as a batch job runs them on the sample runs: each
// works as written, or is refused with its reason on standard error (a tab
// between words is a blank; an hour the file lacks is named with the file's
// hours; with two files open the refusal names the file looked in; a macro
// whose name begins with SAVS runs; a macro line calling a macro, and a
// macro name longer than an item, are refused by name; an alias standing
// for a macro call runs the macro).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

struct NewcomerFolder {
  zvtest::ProgDir pd;
  std::string err;
  NewcomerFolder() {
    pd.copy_default_tree();
    EXPECT_EQ(zvtest::write_sample_run(pd), "");
    EXPECT_EQ(zvtest::write_convective_run(pd), "");
  }
  // Runs the program with the arguments; the exit status, standard error in err.
  int run(const std::vector<std::string>& args) {
    std::string why;
    const std::string errfile = pd.path() + ".err";
    const int st = zvtest::run_program_headless(pd.path(), args, 180, why, errfile);
    std::ifstream in(errfile);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    std::remove(errfile.c_str());
    EXPECT_GE(st, 0) << why;
    return st;
  }
  bool picture(const std::string& name, kit::Image& im) const {
    return kit::read_image(pd.at("PRTFIL/" + name + ".PNG"), im) == 0;
  }
};

}  // namespace

TEST(NewcomerWords, ATabIsABlank) {
  NewcomerFolder f;
  f.pd.write_text("MACROS/SPACE.CMD", "EMAC\nHGHT 500\nSAVS SPACE\n");
  f.pd.write_text("MACROS/TAB.CMD", "EMAC\nHGHT\t500\nSAVS TAB\n");
  ASSERT_EQ(f.run({"26121200.SYN", "SPACE."}), 0) << f.err;
  ASSERT_EQ(f.run({"26121200.SYN", "TAB."}), 0) << f.err;
  kit::Image a, b;
  ASSERT_TRUE(f.picture("SPACE", a));
  ASSERT_TRUE(f.picture("TAB", b));
  EXPECT_EQ(a.px, b.px) << "a tab in a macro line reads as a blank";
  EXPECT_EQ(f.run({"26121200.SYN", "HGHT\t500"}), 0) << f.err;
}

TEST(NewcomerWords, RefusalsSayWhatIsMissingAndWhere) {
  NewcomerFolder f;
  struct NewcomerCase {
    std::vector<std::string> args;
    const char* said;
  } const cases[] = {
      // An hour the file lacks: the file's hours.
      {{"26121200.SYN", "HGHT 500/SFHR 48"},
       "HOUR 48 IS NOT IN THE FILE (HOURS IN THE FILE: 0 6 12 18 24)"},
      // One file: "THE FILE"; two: the file looked in.
      {{"26121200.SYN", "NOSUCH 500"}, "FIELD NOSUCH IS NOT IN THE FILE\n"},
      {{"26121200.SYN", "26121200.CNV", "NOSUCH 500"}, "FIELD NOSUCH IS NOT IN THE FILE 26121200.CNV"},
      // A macro name longer than an item would run another macro.
      {{"26121200.SYN", "LONGMACRONAME."}, "a macro name has at most 10 characters"},
  };
  for (const NewcomerCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(f.run(c.args), 3) << f.err;
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
  }
}

TEST(NewcomerWords, MacroNamesAndAliasesOfMacros) {
  NewcomerFolder f;
  // A macro whose name begins with SAVS runs (it was read as SAVS).
  f.pd.write_text("MACROS/SAVSMAPS.CMD", "EMAC\nHGHT 500\nSAVS BYSAVS\n");
  EXPECT_EQ(f.run({"26121200.SYN", "SAVSMAPS."}), 0) << f.err;
  kit::Image im;
  EXPECT_TRUE(f.picture("BYSAVS", im));
  // An alias standing for a macro call runs the macro.
  f.pd.write_text("MACROS/MYJET.CMD", "EMAC\nMAGN WIND 250\nSAVS MYJET\n");
  f.pd.write_text("USER/ALIAS.USR", "JET = MYJET.\n");
  EXPECT_EQ(f.run({"26121200.SYN", "JET"}), 0) << f.err;
  EXPECT_TRUE(f.picture("MYJET", im));
  // A macro line calling a macro is refused with the way that works; an
  // alias written with a full stop is its items.
  f.pd.write_text("MACROS/CALLS.CMD", "EMAC\nDEMO.\n");
  EXPECT_EQ(f.run({"26121200.SYN", "CALLS."}), 3);
  EXPECT_NE(f.err.find("macro call DEMO. (line 2 of MACROS\\CALLS.CMD) refused: a macro cannot call a macro; run "
                       "DEMO. on a line of its own"),
            std::string::npos)
      << f.err;
  f.pd.write_text("MACROS/ALIASED.CMD", "EMAC\nUA500.\nSAVS UA\n");
  EXPECT_EQ(f.run({"26121200.SYN", "ALIASED."}), 0) << f.err;
  EXPECT_TRUE(f.picture("UA", im));
}

// Lines a newcomer writes, as a batch job runs them on the sample runs: each
// works as written, or is refused with its reason on standard error (a tab
// between words is a blank; an hour the file lacks is named with the file's
// hours; with two files open the refusal names the file looked in; a macro
// whose name begins with SAVS runs; a macro line calling a macro, and a
// macro name longer than an item, are refused by name; an alias standing
// for a macro call runs the macro).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"

TEST(NewcomerWords, ATabIsABlank) {
  zvtest::BatchFolder f;
  ASSERT_EQ(f.run("SPACE", "HGHT 500\nSAVS SPACE\n"), 0) << f.err;
  ASSERT_EQ(f.run("TAB", "HGHT\t500\nSAVS TAB\n"), 0) << f.err;
  const kit::Image a = f.picture("SPACE"), b = f.picture("TAB");
  ASSERT_FALSE(a.px.empty());
  EXPECT_EQ(a.px, b.px) << "a tab in a macro line reads as a blank";
  EXPECT_EQ(f.run_args({"26121200.SYN", "HGHT\t500"}), 0) << f.err;
}

TEST(NewcomerWords, RefusalsSayWhatIsMissingAndWhere) {
  zvtest::BatchFolder f;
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
    EXPECT_EQ(f.run_args(c.args), 3) << f.err;
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
  }
}

TEST(NewcomerWords, MacroNamesAndAliasesOfMacros) {
  zvtest::BatchFolder f;
  // A macro whose name begins with SAVS runs (it was read as SAVS).
  EXPECT_EQ(f.run("SAVSMAPS", "HGHT 500\nSAVS BYSAVS\n"), 0) << f.err;
  f.picture("BYSAVS");
  // An alias standing for a macro call runs the macro.
  f.pd.write_text("MACROS/MYJET.CMD", "EMAC\nMAGN WIND 250\nSAVS MYJET\n");
  f.pd.write_text("USER/ALIAS.USR", "JET = MYJET.\n");
  EXPECT_EQ(f.run_args({"26121200.SYN", "JET"}), 0) << f.err;
  f.picture("MYJET");
  // A macro line calling a macro is refused with the way that works; an
  // alias written with a full stop is its items.
  EXPECT_EQ(f.run("CALLS", "DEMO.\n"), 3);
  EXPECT_NE(f.err.find("macro call DEMO. (line 2 of MACROS\\CALLS.CMD) refused: a macro cannot call a macro; run "
                       "DEMO. on a line of its own"),
            std::string::npos)
      << f.err;
  EXPECT_EQ(f.run("ALIASED", "UA500.\nSAVS UA\n"), 0) << f.err;
  f.picture("UA");
}

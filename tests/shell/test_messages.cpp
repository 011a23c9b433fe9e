/*
 * Checks the shell's numbered messages, its error report and pause line, the start of child
 * programs, macro help lookup and the choice of text cell size. The calls that read files take no
 * folder as an argument, so those tests first set up a ProgDir, keep it alive to the end and write
 * the message or help files into it. Each test builds its own folder, so they do not rely on one
 * another's files.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>

#include "common/runlog.h"
#include "common/text.h"
#include "shell/messages.h"
#include "shell/winsvc.h"
#include "support/progdir.h"

using namespace zv;

TEST(Messages, GetmsgColumnsAndMissingLines) {
  zvtest::ProgDir pd;
  pd.write_text("DATA/MESSAGES.TXT", "00001First message\n00002Second\n00003Third message text\n");
  std::string t;
  GETMSG(3, t);
  EXPECT_EQ(rtrim(t), "Third message text");
  EXPECT_EQ(t.size(), 85u);
  GETMSG(9, t);
  EXPECT_TRUE(trim(t).empty());
  // Two kinds of absent message differ: 9, past the three lines of the file, blanks the string,
  // while 999 must leave it as it was, which only a known value beforehand can show.
  t = "keep";
  GETMSG(999, t);
  EXPECT_EQ(t, "keep");
}

TEST(Messages, WrtmsgInsert) {
  zvtest::ProgDir pd;
  std::string m76(76, 'M');
  pd.write_text("DATA/MESSAGES.TXT", "00001Unable to open file:\n00002" + m76 + "\n");
  std::string b = WRTMSG(3, 1, 0, 0, 0, "TEMP.DAT", 8);
  EXPECT_EQ(rtrim(b), "Unable to open file: TEMP.DAT");
  // The last argument is how many characters of the insert are used, so 0 gives the bare message
  // although a name is passed.
  b = WRTMSG(3, 1, 0, 0, 0, "TEMP.DAT", 0);
  EXPECT_EQ(rtrim(b), "Unable to open file:");
  b = WRTMSG(3, 2, 0, 0, 0, "ABCDE", 5);
  EXPECT_EQ(b.size(), 78u);
  EXPECT_EQ(b.substr(76), "A ");  // one character fits at column 77, nothing beyond
}

TEST(Messages, RderrReport) {
  int code = 0;
  std::string r = RDERR("ZORVANTIX", "INITGRID.SPC", -1, &code);
  EXPECT_EQ(code, 245);
  // The second argument is printed before the first, and the first is cut to eight characters, so
  // ZORVANTIX loses its X. For -1 the rest stays blank; for 5 below, the number is printed.
  EXPECT_EQ(r, pad("INITGRID.SPC ZORVANTI", 34));
  r = RDERR("POSFIL", "ZORVCFG.DAT", 5, &code);
  EXPECT_EQ(code, 98);
  EXPECT_EQ(r, "ZORVCFG.DAT POSFIL      5");
}

TEST(Messages, TwaitLineAndZero) {
  EXPECT_EQ(rtrim(twait_line(3, 14, 5, 9)), " PAUSING  3 SECONDS ----- THE CURRENT TIME IS  14: 5: 9");
  auto t0 = std::chrono::steady_clock::now();
  TWAIT(0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
}

TEST(Messages, CrSystmRunsWithoutShell) {
  // An exit status cannot be -5, so reading 3 afterwards proves that the call stored it.
  int st = -5;
  CR_SYSTM({"/bin/sh", "-c", "exit 3"}, st);
  EXPECT_EQ(st, 3);
  CR_SYSTM({"true; touch /tmp/zv-should-not-exist"}, st);  // one program name, no shell
  EXPECT_NE(st, 0);
}

TEST(Messages, MacroHelpText) {
  zvtest::ProgDir pd;
  EXPECT_TRUE(macro_help_text("ab").empty());  // no help files at all
  // Names shorter than four characters are filled with blanks in the file name, hence the two
  // blanks after ab.
  pd.write_text("HELP/ab  .HLP", "first line\nsecond line\n");
  bool found = false;
  std::string t = macro_help_text("ab", &found);
  EXPECT_TRUE(found);
  // Each line is filled to 72 columns and ended with CR LF, 74 characters in all, so two lines
  // make 148 and the second starts at 74.
  ASSERT_EQ(t.size(), 148u);
  EXPECT_EQ(t.substr(0, 10), "first line");
  EXPECT_EQ(t.substr(72, 2), "\r\n");
  EXPECT_EQ(t.substr(74, 11), "second line");
  EXPECT_EQ(macro_help_text("abc"), "No Macro Help file found");
  // A long help file is cut at the buffer's capacity.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "line\n";
  pd.write_text("HELP/long.HLP", many);
  EXPECT_EQ(macro_help_text("long").size(), 65534u);
  // Longer macro names are looked up as written.
  pd.write_text("HELP/LOOPDEMO.HLP", "loop help\n");
  EXPECT_EQ(macro_help_text("LOOPDEMO", &found).substr(0, 9), "loop help");
  EXPECT_TRUE(found);
  EXPECT_EQ(macro_help_text("LOOPDEMO  "), macro_help_text("LOOPDEMO"));
  EXPECT_EQ(macro_help_text("LOOP"), "No Macro Help file found");
  // Names match in any case: file names keep their case on this system.
  EXPECT_EQ(macro_help_text("loopdemo").substr(0, 9), "loop help");
  EXPECT_EQ(macro_help_text("AB").substr(0, 10), "first line");
  // A name typed as the help text shows the call ("Call: DEMO.") finds it
  for (const char* typed : {"loopdemo.", "LOOPDEMO:", " loopdemo. ", "ab.", "AB:"})
    EXPECT_NE(macro_help_text(typed), "No Macro Help file found") << typed;
  EXPECT_EQ(macro_help_text("loopdemo.").substr(0, 9), "loop help");
  EXPECT_EQ(macro_help_text("ab.").substr(0, 10), "first line");
}

// Every shipped macro has its help text, and every line of it fits the
// viewer's 72 columns.
TEST(Messages, ShippedMacrosHaveHelp) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  int macros = 0;
  for (const auto& e : std::filesystem::directory_iterator(pd.at("MACROS"))) {
    if (e.path().extension() != ".CMD") continue;
    ++macros;
    const std::string name = e.path().stem().string();
    bool found = false;
    const std::string text = macro_help_text(name, &found);
    EXPECT_TRUE(found) << name;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(macro_help_text(lower), text) << lower;
    EXPECT_NE(text.find(name + " - "), std::string::npos) << name;  // the title line names it
    // The file itself is measured, because the returned text is already laid out in 72-column
    // rows.
    const std::string raw = pd.read_text("HELP/" + name + ".HLP");
    std::size_t p = 0;
    for (std::size_t e2; (e2 = raw.find('\n', p)) != std::string::npos; p = e2 + 1)
      EXPECT_LE(e2 - p, 72u) << name << ": " << raw.substr(p, e2 - p);
  }
  // Without this count an empty MACROS folder would pass, as the loop would check nothing.
  EXPECT_GE(macros, 4);
}

// Some cases straddle a limit: at width 1366, height 700 gives 8 by 13 but 699 gives 6 by 12; at
// height 800, width 1360 gives 8 by 14 but 1361 gives 8 by 13.
TEST(WindowServices, TextMetricTable) {
  struct Case {
    int w, h, cw, ch;
  } cases[] = {
      {1366, 700, 8, 13}, {1366, 699, 6, 12}, {800, 600, 6, 12},  {1000, 800, 8, 14},
      {1360, 800, 8, 14}, {1361, 800, 8, 13}, {1279, 647, 6, 12}, {1200, 800, 8, 14},
  };
  for (const Case& c : cases) {
    int cw = 0, ch = 0;
    text_cell_for(c.w, c.h, cw, ch);
    EXPECT_EQ(cw, c.cw) << c.w << "x" << c.h;
    EXPECT_EQ(ch, c.ch) << c.w << "x" << c.h;
  }
}

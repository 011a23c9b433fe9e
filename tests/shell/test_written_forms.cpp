// What a user writes, as a batch job runs it on the sample run: each line
// works as written, or the job ends with status 3 and one line on standard
// error naming what is wrong and the form that works.  Aliases whose text
// holds "/" draw their groups; alias loops name every alias of the loop; a
// line of more than 50 items fails the job; colour files that cannot give
// their classes draw no fill; picture and page names are plain file names;
// point operands; numbers no word takes; section ends, map extents and
// lines that begin with a group mark.  Each refusal is checked typed on one
// line and as the second line of a macro after a picture.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"

namespace {

struct Refusal {
  std::string line;
  std::string said;
};

// The line typed, then written after "HGHT 500" in a macro: both runs end
// with status 3 and say the reason once; the macro's run names its line.
void expect_refused(zvtest::BatchFolder& f, const Refusal& r) {
  SCOPED_TRACE(r.line);
  EXPECT_EQ(f.run_args({f.data, r.line}), 3) << f.err;
  EXPECT_NE(f.err.find(r.said), std::string::npos) << f.err;
  EXPECT_EQ(f.err.find(r.said), f.err.rfind(r.said)) << "said once: " << f.err;
  EXPECT_EQ(f.run("AFTER", "HGHT 500\n" + r.line + "\n"), 3) << f.err;
  EXPECT_NE(f.err.find(r.said), std::string::npos) << f.err;
}

bool has_picture(const zvtest::BatchFolder& f, const std::string& name) {
  kit::Image im;
  return kit::read_image(f.pd.at("PRTFIL/" + name + ".PNG"), im) == 0;
}

}  // namespace

// "/" in an alias separates its groups as on a typed line: the alias draws
// what its text typed draws, "&" and "/" alike, seven groups as well as two.
TEST(WrittenForms, AliasGroupsAreDrawnAsTyped) {
  zvtest::BatchFolder f(false);
  const std::string seven = "HGHT 500/TEMP 850/RELH 700/HGHT 700/TEMP 500/HGHT 850/TEMP 700";
  f.pd.write_text("USER/ALIAS.USR", "ZA = HGHT 500/TEMP 850\nZB = HGHT 500 & TEMP 850\nZC = " + seven + "\n");
  const struct {
    const char* alias;
    std::string typed;
  } cases[] = {{"ZA", "HGHT 500/TEMP 850"}, {"ZB", "HGHT 500/TEMP 850"}, {"ZC", seven}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    ASSERT_EQ(f.run("TYPED", c.typed + "\nSAVS TYPED\n"), 0) << f.err;
    ASSERT_EQ(f.run("ALIASED", std::string(c.alias) + "\nSAVS ALIASED\n"), 0) << f.err;
    EXPECT_EQ(zvtest::pixels_differing_below_labels(f.picture("TYPED"), f.picture("ALIASED")), 0);
  }
  // The second group is drawn: the alias is not its first group alone.
  ASSERT_EQ(f.run("FIRST", "HGHT 500\nSAVS FIRST\n"), 0) << f.err;
  ASSERT_EQ(f.run("ALIASED", "ZA\nSAVS ALIASED\n"), 0) << f.err;
  EXPECT_GT(zvtest::pixels_differing_below_labels(f.picture("FIRST"), f.picture("ALIASED")), 1000);
}

TEST(WrittenForms, AliasLoopNamesEveryAliasOfIt) {
  zvtest::BatchFolder f(false);
  f.pd.write_text("USER/ALIAS.USR", "AA = BB\nBB = AA\nX1 = TEMP X2\nX2 = X3 850\nX3 = X1\nSELF = HGHT SELF\n");
  const Refusal cases[] = {
      {"AA", "ALIASES AA AND BB REFER TO EACH OTHER (A LOOP: AA -> BB -> AA) - GROUP NOT RUN"},
      {"BB", "ALIASES BB AND AA REFER TO EACH OTHER (A LOOP: BB -> AA -> BB) - GROUP NOT RUN"},
      {"HGHT 500 & X2", "ALIASES X2, X3 AND X1 REFER TO EACH OTHER (A LOOP: X2 -> X3 -> X1 -> X2)"},
      {"SELF", "ALIAS SELF REFERS TO ITSELF - GROUP NOT RUN"},
  };
  for (const Refusal& c : cases) expect_refused(f, c);
}

// The items past the 50th are dropped, as the window says; a batch job that
// loses them fails, typed or on a macro's line, and says so.
TEST(WrittenForms, LineOfMoreThanFiftyItemsFailsTheJob) {
  zvtest::BatchFolder f(false);
  std::string line = "HGHT 500";
  for (int k = 0; k < 58; ++k) line += " NCLB";
  expect_refused(f, {line, "LINE TOO LONG: MORE THAN 50 ITEMS - THE ITEMS PAST THE 50TH ARE NOT RUN AND THE JOB FAILS: "
                           "SPLIT IT INTO LINES OF AT MOST 50 ITEMS"});
  EXPECT_EQ(f.err.find("ONLY ITS FIRST 50 ITEMS ARE USED"), std::string::npos) << f.err;
  EXPECT_NE(f.err.find("(line 3 of MACROS/AFTER.CMD)"), std::string::npos) << f.err;
  // Fifty items are taken as written.
  std::string fifty = "HGHT 500";
  for (int k = 0; k < 48; ++k) fifty += " NCLB";
  EXPECT_EQ(f.run_args({f.data, fifty}), 0) << f.err;
}

// A line of more than 555 characters loses its tail; a batch job that would
// run without it fails, typed or on a macro's line, and so does an alias
// whose definition held more than 50 items.  555 characters are taken.
TEST(WrittenForms, LineOfMoreThan555CharactersOrALongAliasFailsTheJob) {
  zvtest::BatchFolder f(false);
  const std::string blanks(600, ' ');
  expect_refused(f, {"HGHT 500" + blanks + "/SAVS LATE", "LINE TOO LONG: MORE THAN 555 CHARACTERS - THE CHARACTERS "
                                                           "PAST THE 555TH ARE NOT RUN AND THE JOB FAILS"});
  EXPECT_NE(f.err.find("(line 3 of MACROS/AFTER.CMD)"), std::string::npos) << f.err;
  EXPECT_FALSE(has_picture(f, "LATE"));
  // Blanks past the 555th character are no loss.
  EXPECT_EQ(f.run_args({f.data, "HGHT 500/SAVS LATE" + blanks}), 0) << f.err;
  EXPECT_TRUE(has_picture(f, "LATE"));
  const std::string at555 = "HGHT 500" + std::string(555 - 8 - 10, ' ') + "/SAVS FITS";
  ASSERT_EQ(at555.size(), 555u);
  EXPECT_EQ(f.run_args({f.data, at555}), 0) << f.err;
  EXPECT_TRUE(has_picture(f, "FITS"));

  std::string groups;
  for (int k = 0; k < 25; ++k) groups += "HGHT 500/";
  f.pd.write_text("USER/ALIAS.USR", "LONGB = " + groups + "SAVS LB\n");
  expect_refused(f, {"LONGB", "LINE TOO LONG: MORE THAN 50 ITEMS - THE ITEMS PAST THE 50TH ARE NOT RUN AND THE JOB "
                              "FAILS: SPLIT IT INTO LINES OF AT MOST 50 ITEMS (THE DEFINITION OF ALIAS LONGB)"});
  EXPECT_FALSE(has_picture(f, "LB"));
}

// A fill colour file: KIND, the count of values, the count of colours, the
// values rising, "!", one red-green-blue line a value.  What cannot give
// the classes is refused with the file, the fault and its line; no fill is
// drawn against classes the file did not mean.
TEST(WrittenForms, ColourFilesThatCannotGiveTheirClassesAreRefused) {
  zvtest::BatchFolder f(false);
  const std::string colours = "!\n10 20 30\n40 50 60\n70 80 90\n";
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"CFCZERO", "3\n0\n0\n*\n", "THE COUNT OF FILL VALUES IS 0 - IT MUST BE 1 TO 500 (LINE 2)"},
      {"CFCNEG", "3\n-3\n3\n10\n20\n30\n" + colours, "THE COUNT OF FILL VALUES IS -3 - IT MUST BE 1 TO 500 (LINE 2)"},
      {"CFCKIND", "! a comment\n7\n3\n3\n10\n20\n30\n" + colours, "KIND \"7\" IS NOT 1, 2 OR 3 (LINE 2)"},
      {"CFCEMPTY", "", "THE FILE HOLDS NO KIND, COUNTS, VALUES OR COLOURS - IT IS EMPTY (LINE 1)"},
      {"CFCWORD", "3\n3\n3\n10\nTWENTY\n30\n" + colours, "FILL VALUE \"TWENTY\" IS NOT A NUMBER (LINE 5)"},
      {"CFCDOWN", "3\n3\n3\n10\n30\n20\n" + colours, "FILL VALUE 20 DOES NOT RISE ABOVE THE ONE BEFORE IT"},
      {"CFCFEW", "3\n3\n3\n10\n20\n30\n!\n10 20 30\n40 50 60\n*\n",
       "2 COLOUR LINES FOR 3 FILL VALUES - WRITE ONE COLOUR (RED GREEN BLUE) A VALUE (LINE 10)"},
      {"CFCRGB", "3\n3\n3\n10\n20\n30\n!\n10 20 30\n40 X 60\n70 80 90\n",
       "COLOUR \"40 X 60\" IS NOT THREE WHOLE NUMBERS 0 TO 255 (RED GREEN BLUE) (LINE 9)"},
  };
  for (const auto& c : cases) {
    f.pd.write_text(std::string("USER/") + c.name + ".DAT", c.text);
    expect_refused(f, {std::string("RELH 700 CTFC ") + c.name,
                       std::string("COLOUR FILE ") + c.name + " (USER\\" + c.name + ".DAT) REFUSED: " + c.said});
  }
  // The same file rising, with its colours, fills; so does the shipped one.
  f.pd.write_text("USER/CFCGOOD.DAT", "3\n3\n3\n10\n20\n30\n" + colours);
  EXPECT_EQ(f.run_args({f.data, "RELH 700 CTFC CFCGOOD"}), 0) << f.err;
  EXPECT_EQ(f.run_args({f.data, "RELH 700 CTFC CFCRELH"}), 0) << f.err;
  // In a section as on the map.
  EXPECT_EQ(f.run("SECT", "XSCT 30 100 50 100\nRELH CTFC CFCDOWN\n"), 3) << f.err;
  EXPECT_NE(f.err.find("COLOUR FILE CFCDOWN"), std::string::npos) << f.err;
}

// A macro line with control bytes in it (a file damaged, or saved by a
// binary editor) fails with the whole line quoted on standard error, each
// control byte shown as "?": a NUL does not end the message there.
TEST(WrittenForms, AFailedLineWithControlBytesIsQuotedWhole) {
  zvtest::BatchFolder f(false);
  EXPECT_EQ(f.run_text("CTRL", std::string("EMAC\n") + std::string("\0\x01HGHT 500\n", 11)), 3);
  EXPECT_NE(f.err.find("command \"??HGHT 500\" (line 2 of MACROS/CTRL.CMD) failed: "), std::string::npos) << f.err;
  EXPECT_EQ(f.err.find('\0'), std::string::npos);
  EXPECT_EQ(f.err.find('\x01'), std::string::npos);
}

// Picture and page names are plain file names: letters, digits, "_" and
// "-" (blanks, "&" and an inner "." are kept); no wildcard, hidden file,
// folder or device.
TEST(WrittenForms, PictureAndPageNamesArePlainFileNames) {
  zvtest::BatchFolder f(false);
  const Refusal cases[] = {
      {"SAVS A*B", "SAVS: picture name \"A*B\" refused: \"*\" cannot stand in a file name; write a name of letters, "
                   "digits, \"_\" and \"-\" (SAVS T850_12Z)"},
      {"SAVS A?B", "SAVS: picture name \"A?B\" refused: \"?\" cannot stand in a file name"},
      {"SAVS .X", "SAVS: picture name \".X\" refused: a name beginning with \".\" is a hidden file"},
      {"SAVS CON:X", "SAVS: picture name \"CON:X\" refused: \":\" would lead into another folder or device"},
      {"SAVE A*B", "INVALID PAGE NAME: A*B - \"*\" CANNOT STAND IN A FILE NAME (WRITE A NAME OF LETTERS, DIGITS"},
  };
  for (const Refusal& c : cases) expect_refused(f, c);
  for (const char* never : {"A*B", "A?B", ".X"}) EXPECT_FALSE(has_picture(f, never)) << never;
  for (const char* name : {"T850_12Z", "T850-TODAY", "RUN2 T850"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(f.run("PLAIN", std::string("HGHT 500\nSAVS ") + name + "\n"), 0) << f.err;
    EXPECT_TRUE(has_picture(f, name));
  }
}

// Every point command: the point is written LATddN LONdddW (or a station
// with STID, or a grid point X Y); what is not is refused naming those forms.
TEST(WrittenForms, PointOperandsAreRefusedWithTheFormsThatWork) {
  zvtest::BatchFolder f(false);
  const std::string forms = "WRITE LAT40.00N LON105.00W, STIDKDEN, STID72469 OR X10 Y20";
  for (const char* word : {"SKEW", "STUV", "TEPH", "HODO", "BUFK", "TRAJ"}) {
    const std::string w(word);
    const Refusal cases[] = {
        {w + " LAT40NLON100W", "LAT AND LON RUN TOGETHER IN \"LAT40NLON1\" - WRITE THEM AS TWO WORDS: LAT40.00N"},
        {w + " 40 100", "MISSING PROPER STATION COMMAND - \"40 100\" IS NOT A POINT: " + forms},
        {w + " 40.5 100.5 200", "MISSING PROPER STATION COMMAND - \"40.5 100.5 200\" IS NOT A POINT: " + forms},
        {w + " KDEN", "MISSING PROPER STATION COMMAND - \"KDEN\" IS NOT A POINT: " + forms},
        {w + " LAT40N", "MISSING PROPER LONGITUDE - \"LAT40N\" IS NOT A POINT: " + forms},
        {w + " LAT40N LON100W1", "LONGITUDE NOT READ FROM \"LON100W1\" - WRITE IT AS LON105.00W"},
        {w + " LAT40N LON100WX", "LONGITUDE NOT READ FROM \"LON100WX\" - WRITE IT AS LON105.00W"},
        {w + " LAT40NX LON100W", "LATITUDE NOT READ FROM \"LAT40NX\" - WRITE IT AS LAT40.00N"},
    };
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.line);
      EXPECT_EQ(f.run_args({f.data, c.line}), 3) << f.err;
      EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
    }
  }
  // The longitude written first reads the same point.
  for (const char* word : {"SKEW", "HODO"}) {
    SCOPED_TRACE(word);
    ASSERT_EQ(f.run("LATFIRST", std::string(word) + " LAT40N LON100W\nSAVS LATFIRST\n"), 0) << f.err;
    ASSERT_EQ(f.run("LONFIRST", std::string(word) + " LON100W LAT40N\nSAVS LONFIRST\n"), 0) << f.err;
    EXPECT_EQ(zvtest::pixels_differing_below_labels(f.picture("LATFIRST"), f.picture("LONFIRST")), 0);
  }
  expect_refused(f, {"SKEW 40 100", "MISSING PROPER STATION COMMAND"});
}

// Numbers and number words that no word takes are said as what they are,
// with the word they follow and the form that works, not as a field the
// file lacks.
TEST(WrittenForms, MistypedNumbersAreNotBlamedOnAField) {
  zvtest::BatchFolder f(false);
  const Refusal cases[] = {
      {"HGHT 500.", "\"500.\" AFTER HGHT IS NOT READ: A LEVEL OR NUMBER IS WRITTEN WITHOUT A FULL STOP (HGHT 500)"},
      {"SFHR 24 12", "\"12\" IS ONE NUMBER MORE THAN SFHR 24 TAKES - WRITE SFHR 24 (ONE HOUR; SFHS 0 12 SETS TWO)"},
      {"HGHT 500 G+5400", "\"G+5400\" IS NOT A FIELD OR A WORD: \"+\" CANNOT STAND IN IT"},
      {"TEMP 850 CINT 0", "\"0\" AFTER CINT IS NOT TAKEN BY IT - WRITE CI60 OR CI.5"},
      // a word where the hour goes: no form that echoes it
      {"SFHR nan", "\"NAN\" AFTER SFHR IS NOT AN HOUR - WRITE THE HOUR IN DIGITS: SFHR 12 (ONE HOUR; SFHS 0 12 SETS TWO)"},
      {"SFHR inf", "\"INF\" AFTER SFHR IS NOT AN HOUR - WRITE THE HOUR IN DIGITS: SFHR 12"},
      {"TEMP 850 CINT 0.000001",
       "\"0.000001\" AFTER CINT IS NOT TAKEN BY IT: CINT TAKES NO NUMBER - WRITE THE INTERVAL IN THE WORD, CI0.000001"},
      // the interval written in the word: too fine for the field's range
      {"TEMP 850 CI0.000001", "CONTOUR INTERVAL 1E-06 GIVES"},
      {"TEMP 850 CI0.000001", "LEVELS OVER THE FIELD'S RANGE OF"},
      {"TEMP 850 CI0.000001", "MORE THAN THE 1000 DRAWN: WRITE CI0."},
      {"HGHT 500 N3.", "\"N3.\" IS NOT A FIELD OR A WORD: \".\" CANNOT STAND IN IT"},
      {"/HGHT 500", "THE LINE BEGINS WITH \"/\", WHICH JOINS TWO GROUPS: WRITE HGHT 500 ALONE, OR OLAY HGHT 500"},
      {"&", "A LINE OF ONLY \"&\" HOLDS NO COMMAND"},
  };
  for (const Refusal& c : cases) {
    expect_refused(f, c);
    EXPECT_EQ(f.err.find("IS NOT IN THE FILE"), std::string::npos) << f.err;
  }
  // HOUR (the grid of the hour shown) takes no hour after it: the hour is
  // said with the file's hours.
  const Refusal hours[] = {
      {"DUMP HGHT 500 HOUR 9999",
       "HOUR 9999 IS NOT IN THE FILE (HOURS IN THE FILE: 0 6 12 18 24): HOUR TAKES NO NUMBER (IT IS A GRID OF THE "
       "HOUR SHOWN); AN HOUR IS CHOSEN WITH SFHR OR F AND THE HOUR (SFHR 12, F012)"},
      {"DUMP HGHT 500 HOUR 12", "\"12\" AFTER HOUR IS NOT TAKEN BY IT: HOUR TAKES NO NUMBER (IT IS A GRID OF THE "
                                "HOUR SHOWN); AN HOUR IS CHOSEN WITH SFHR 12 OR F012"},
  };
  for (const Refusal& c : hours) expect_refused(f, c);
  // The forms that work.
  for (const char* line : {"HGHT 500", "HGHT 500/SFHR 24", "TEMP 850 CI5", "THCK SLYR 1000 500 G5400",
                           "DUMP HGHT 500 HOUR", "DUMP HGHT 500 F012"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(f.run_args({f.data, line}), 0) << f.err;
  }
}

// Section ends and map extents that cannot give the picture asked for.
TEST(WrittenForms, SectionEndsAndMapExtentsSayWhatIsWrong) {
  zvtest::BatchFolder f(false);
  const Refusal cases[] = {
      {"XSCT 30 100 50 100 60", "XSCT: 5 NUMBERS WRITTEN, 4 TAKEN - WRITE THE LEFT AND RIGHT LAT/LON AS XSCT 30 100 50 100"},
      {"XSCT 30 100 50 1O0", "XSCT: \"1O0\" IS NOT A NUMBER"},
      {"XSCT 300 100 50 100", "CROSS SECTION END POINTS REFUSED: LATITUDE 300 IS BEYOND 90 DEGREES"},
      {"XSCT 40 100 40 100", "CROSS SECTION END POINTS REFUSED: THE TWO ENDS ARE THE SAME POINT"},
      // A number written with an exponent is a number, said out of range
      // (its E is no hemisphere letter), never a count of numbers missing.
      {"XSCT 1e9 0 60 -30", "CROSS SECTION END POINTS REFUSED: LATITUDE 1E+09 IS BEYOND 90 DEGREES (LATITUDES RUN "
                            "FROM -90 TO 90)"},
      {"XSCT 40 100 -1e40 90", "CROSS SECTION END POINTS REFUSED: LATITUDE -3E+38 IS BEYOND 90 DEGREES"},
      {"TSCT 1e9 100", "TIME SECTION POINT REFUSED: LATITUDE 1E+09 IS BEYOND 90 DEGREES"},
      {"TSCT 95 100", "TIME SECTION POINT REFUSED: LATITUDE 95 IS BEYOND 90 DEGREES"},
      {"AREA 40 100 1000", "AREA REFUSED - EXTENT 1000 IS BEYOND 180 DEGREES OF LATITUDE - WRITE AREA 40 100 20"},
      {"AREA 40 100 -5", "AREA REFUSED - EXTENT -5 IS BELOW 0"},
      {"AREA 40 100 0.01", "AREA REFUSED - EXTENT 0.01 IS TOO SMALL FOR A MAP"},
      // a time section's point: two numbers that are no point on the earth
      {"TSCT 100 100", "TIME SECTION POINT REFUSED: LATITUDE 100 IS BEYOND 90 DEGREES"},
      // "/" does not end a set-up line's operands: the two lines that work
      {"TSCT 40 100/DUMP TEMP", "TSCT: \"/\" DOES NOT START ANOTHER COMMAND ON A TSCT LINE (ALL ITS WORDS ARE THE "
                                "SET-UP'S OPERANDS) - WRITE TSCT 40 100 ON ITS OWN LINE AND DUMP TEMP ON THE NEXT"},
  };
  for (const Refusal& c : cases) expect_refused(f, c);
  // 0 is the whole grid; an extent in range is the map asked for.
  for (const char* line : {"AREA 40 100 0", "AREA 40 100 20", "XSCT 30 100 50 100", "XSCT 3E1 1E2 5E1 1E2",
                           "XSCT 30N 100W 50N 100W", "TSCT 4E1 100"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(f.run_args({f.data, line}), 0) << f.err;
  }
}

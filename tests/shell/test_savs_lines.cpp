// SAVS written on the line of a drawing saves the picture that line draws:
// the drawing first, then the save, whatever the place of SAVS on the line
// (after a "/" or "&", first with the drawing after its name, after the
// drawing's words, between two groups), typed or in a macro, in plan view,
// in cross sections of each direction and in a time section.  The picture
// saved is the one the drawing's line followed by "SAVS NAME" on a line of
// its own saves, pixel for pixel, its title lines included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_folder.h"

namespace fs = std::filesystem;

namespace {

struct SameLine {
  const char* what;
  const char* setup;    // macro lines before the drawing ("" for none)
  const char* line;     // the line with SAVS ONE on it
  const char* drawing;  // the same drawing, SAVS TWO on the line after it
  bool typed;           // the line is the job's command line, not a macro's
  const char* saved;    // the picture the line writes (ONE unless its name is another)
};

zvtest::BatchFolder& savs_folder() {
  static zvtest::BatchFolder f(false);
  return f;
}

}  // namespace

TEST(SavsLines, SavsOnTheDrawingsLineSavesThePictureThatLineDraws) {
  const SameLine cases[] = {
      {"typed, after a slash", "", "HGHT 500/SAVS ONE", "HGHT 500", true, "ONE"},
      {"typed, after an ampersand", "", "HGHT 500 & SAVS ONE", "HGHT 500", true, "ONE"},
      {"typed, SAVS first with the drawing after its name", "", "SAVS ONE/HGHT 500", "HGHT 500", true, "ONE"},
      {"typed, after the drawing's words", "", "HGHT 500 SAVS ONE", "HGHT 500", true, "ONE"},
      {"typed, a name with blanks and more than ten characters", "", "HGHT 500/SAVS one long name",
       "HGHT 500", true, "ONE LONG NAME"},
      {"macro, an overlay", "", "HGHT 500/TEMP 850/SAVS ONE", "HGHT 500/TEMP 850", false, "ONE"},
      {"macro, between the groups of an overlay", "", "HGHT 500 & SAVS ONE & TEMP 850", "HGHT 500 & TEMP 850",
       false, "ONE"},
      {"macro, a fill with its key", "", "TEMP 850 CTFC CFCTEMPC/SAVS ONE", "TEMP 850 CTFC CFCTEMPC", false,
       "ONE"},
      {"cross section south to north", "XSCT 30 100 50 100\n", "TEMP/SAVS ONE", "TEMP", false, "ONE"},
      {"cross section west to east", "XSCT 40 80 40 120\n", "THTA/SAVS ONE", "THTA", false, "ONE"},
      {"cross section set up on the drawing's line", "", "TEMP/XSCT 30 80 50 120/SAVS ONE",
       "TEMP/XSCT 30 80 50 120", false, "ONE"},
      {"time section", "TSCT 40 100\n", "TEMP/SAVS ONE", "TEMP", false, "ONE"},
  };
  zvtest::BatchFolder& f = savs_folder();
  for (const SameLine& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string one = f.pd.at(std::string("PRTFIL/") + c.saved + ".PNG");
    fs::remove(one);
    fs::remove(f.pd.at("PRTFIL/TWO.PNG"));
    const int st = c.typed ? f.run_args({f.data, c.line}) : f.run("ONE", std::string(c.setup) + c.line + "\n");
    EXPECT_EQ(st, 0) << f.err;
    EXPECT_TRUE(zvtest::program_lines(f.err).empty()) << f.err;
    ASSERT_EQ(f.run("TWO", std::string(c.setup) + c.drawing + "\nSAVS TWO\n"), 0) << f.err;
    ASSERT_TRUE(fs::exists(one)) << one;
    const kit::Image saved = f.picture(c.saved), reference = f.picture("TWO");
    // The drawing is on the picture: beyond what the set-up alone saves (a
    // section's frame, or the empty page).
    ASSERT_EQ(f.run("BARE", std::string(c.setup) + "SAVS BARE\n"), 0) << f.err;
    ASSERT_GT(zvtest::pixels_differing_below_labels(reference, f.picture("BARE")), 2000)
        << "the two-line form drew nothing";
    ASSERT_EQ(saved.width, reference.width);
    ASSERT_EQ(saved.height, reference.height);
    long differ = 0;
    for (std::size_t i = 0; i < saved.px.size(); ++i) differ += saved.px[i] != reference.px[i];
    EXPECT_EQ(differ, 0) << "pixels differing from the picture of the drawing's line and SAVS on its own line";
  }
}

// A line whose drawing fails saves nothing under the name (never an older
// picture, nor a blank page); a name with a "/" and SAVS alone on its line
// are pictures' names as before.
TEST(SavsLines, FailedDrawingSavesNothingAndNamesStayNames) {
  zvtest::BatchFolder& f = savs_folder();
  fs::remove(f.pd.at("PRTFIL/ONE.PNG"));
  EXPECT_EQ(f.run("ONE", "HGHT 500\nNOSUCH 500/SAVS ONE\n"), 3);
  const std::vector<std::string> lines = zvtest::program_lines(f.err);
  ASSERT_EQ(lines.size(), 1u) << f.err;
  EXPECT_NE(lines[0].find("NOSUCH"), std::string::npos) << lines[0];
  EXPECT_FALSE(fs::exists(f.pd.at("PRTFIL/ONE.PNG")));

  struct Named {
    const char* macro;
    const char* file;
  };
  for (const Named& n : {Named{"HGHT 500\nSAVS data/t850\n", "DATA&T850.PNG"},
                         Named{"HGHT 500\nSAVS abcdefghij/t850\n", "ABCDEFGHIJ&T850.PNG"},
                         Named{"HGHT 500\nSAVS X\n", "X.PNG"}}) {
    SCOPED_TRACE(n.macro);
    fs::remove(f.pd.at(std::string("PRTFIL/") + n.file));
    EXPECT_EQ(f.run("NAMED", n.macro), 0) << f.err;
    EXPECT_TRUE(zvtest::program_lines(f.err).empty()) << f.err;
    EXPECT_TRUE(fs::exists(f.pd.at(std::string("PRTFIL/") + n.file)));
  }
}

// A section set up on the drawing's line saves the section alone, as the
// set-up on a line of its own and the drawing after it do: never drawn over
// the map a job's typed line starts on, nor over the picture a macro drew
// before it (a plan map, a filled map), for a time section and cross
// sections of both directions.  The two pictures are equal below their
// title lines (which repeat the lines as written).
TEST(SavsLines, ASectionSetUpOnTheDrawingsLineSavesTheSectionAlone) {
  zvtest::BatchFolder& f = savs_folder();
  const char* sections[] = {"TSCT 40 100", "XSCT 30 100 50 100", "XSCT 40 80 40 120"};
  const char* befores[] = {"", "HGHT 500\n", "TEMP 850 CTFC\n"};
  for (const char* sect : sections)
    for (const char* before : befores) {
      const bool typed = std::string(before).empty();
      SCOPED_TRACE(std::string(sect) + (typed ? ", typed" : ", after " + std::string(before)));
      fs::remove(f.pd.at("PRTFIL/ONE.PNG"));
      fs::remove(f.pd.at("PRTFIL/TWO.PNG"));
      const std::string line = std::string("TEMP/") + sect + "/SAVS ONE";
      const int st = typed ? f.run_args({f.data, line}) : f.run("ONE", before + line + "\n");
      ASSERT_EQ(st, 0) << f.err;
      ASSERT_EQ(f.run("TWO", std::string(before) + sect + "\nTEMP/SAVS TWO\n"), 0) << f.err;
      const kit::Image one = f.picture("ONE"), two = f.picture("TWO");
      EXPECT_EQ(zvtest::pixels_differing_below_labels(one, two), 0) << "the one-line form drew over another picture";
      // The section is drawn: beyond its empty frame.
      ASSERT_EQ(f.run("BARE", std::string(sect) + "\nSAVS BARE\n"), 0) << f.err;
      EXPECT_GT(zvtest::pixels_differing_below_labels(two, f.picture("BARE")), 2000);
    }
}

// A picture name that begins or ends with "/" is refused by the name as
// typed, with the names a picture may have: a path from the disk's top
// (which would be saved as PRTFIL/&TMP&Z3.PNG, or its words run as
// commands) and a folder (PRTFIL/ would be saved as PRTFIL&.PNG or
// PRTFIL.PNG).  Nothing is saved, neither in the picture folder nor at the
// path; a typed line ends 3, and a macro's lines after it still run.
// The picture's path (the picture folder, the name and the type) is kept
// in 80 characters: with the settings' PRTFIL/ and .PNG a name of 69 is
// saved whole, one of 70 is refused with the room there is, never cut into
// a file without its type.
TEST(SavsLines, ANameTooLongForThePathIsRefusedWithItsRoom) {
  zvtest::BatchFolder& f = savs_folder();
  const auto pictures = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.pd.at("PRTFIL"))) names.push_back(e.path().filename().string());
    return names;
  };
  for (const auto& e : fs::directory_iterator(f.pd.at("PRTFIL"))) fs::remove_all(e.path());
  const std::string fits(69, 'N');
  EXPECT_EQ(f.run_args({f.data, "HGHT 500/SAVS " + fits}), 0) << f.err;
  EXPECT_EQ(pictures(), std::vector<std::string>{fits + ".PNG"});
  for (const auto& e : fs::directory_iterator(f.pd.at("PRTFIL"))) fs::remove_all(e.path());
  const std::string over(70, 'N');
  EXPECT_EQ(f.run_args({f.data, "HGHT 500/SAVS " + over}), 3);
  EXPECT_NE(f.err.find("picture " + over + " not saved: the picture folder, the name and the type make 81 "
                       "characters, and a picture's path holds 80: name it in at most 69 characters"),
            std::string::npos)
      << f.err;
  EXPECT_TRUE(pictures().empty()) << pictures().front();
}

TEST(SavsLines, NameBeginningOrEndingWithASlashIsRefusedByName) {
  zvtest::BatchFolder& f = savs_folder();
  const std::string outside = f.pd.at("OUTSIDE");
  fs::create_directories(outside);
  struct Refused {
    std::string line;
    std::string name;  // as the refusal names it
    const char* why;
    bool typed;  // run typed as well as in the macro
  };
  const char* kBegins = "A NAME BEGINNING WITH \"/\" IS A PATH FROM THE TOP OF THE DISK";
  const char* kEnds = "A NAME ENDING WITH \"/\" NAMES A FOLDER, NOT A PICTURE";
  const std::string abs_name = outside + "/zz/Z3";
  const Refused cases[] = {
      {"SAVS " + abs_name, abs_name, kBegins, true},
      {"HGHT 500/SAVS " + abs_name, abs_name, kBegins, true},
      {"HGHT 500 SAVS " + abs_name + " & TEMP 850", abs_name, kBegins, true},
      {"SAVS PRTFIL/", "PRTFIL/", kEnds, true},
      {"SAVS abcdefghij/", "abcdefghij/", kEnds, false},
      {"HGHT 500/SAVS PRTFIL/", "PRTFIL/", kEnds, true},
      {"HGHT 500/SAVS maps/ & TEMP 850", "maps/", kEnds, false},
  };
  const auto saved = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(f.pd.at("PRTFIL"))) names.push_back(e.path().string());
    for (const auto& e : fs::recursive_directory_iterator(outside)) names.push_back(e.path().string());
    return names;
  };
  const auto clear = [&] {
    for (const std::string& p : saved()) fs::remove_all(p);
  };
  const auto said = [](const std::string& line, const Refused& c) {
    EXPECT_NE(line.find("PICTURE NAME REFUSED: " + c.name + " - " + c.why), std::string::npos) << line;
    // What a picture name may be, and what a "/" inside one becomes.
    EXPECT_NE(line.find("WRITE A NAME OF LETTERS, DIGITS, \"_\" AND \"-\" (A \"/\" INSIDE IT IS SAVED AS \"&\": "
                        "SAVS MAPS/Z500 WRITES PRTFIL/MAPS&Z500.PNG)"),
              std::string::npos)
        << line;
  };
  std::string macro = "HGHT 500\n";
  for (const Refused& c : cases) {
    macro += c.line + "\n";
    if (!c.typed) continue;
    SCOPED_TRACE(c.line + ", typed");
    clear();
    EXPECT_EQ(f.run_args({f.data, c.line}), 3);
    const std::vector<std::string> lines = zvtest::program_lines(f.err);
    ASSERT_EQ(lines.size(), 1u) << f.err;
    said(lines[0], c);
    EXPECT_TRUE(saved().empty()) << saved().front();
  }
  {
    // Each line of a macro refused by its own name (the first on standard
    // error, each in the run log); the line after them runs.
    SCOPED_TRACE("in a macro");
    clear();
    EXPECT_EQ(f.run("REFUSED", macro + "SAVS AFTER\n"), 3);
    const std::vector<std::string> lines = zvtest::program_lines(f.err);
    ASSERT_EQ(lines.size(), 1u) << f.err;
    EXPECT_NE(lines[0].find("(line 3 of MACROS/REFUSED.CMD)"), std::string::npos) << lines[0];
    said(lines[0], cases[0]);
    const std::string log = f.log();
    for (const Refused& c : cases) {
      SCOPED_TRACE(c.line);
      const std::size_t at = log.find("PICTURE NAME REFUSED: " + c.name + " - ");
      ASSERT_NE(at, std::string::npos) << log;
      said(log.substr(at, log.find('\n', at) - at), c);
    }
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(fs::path(saved()[0]).filename(), "AFTER.PNG");
  }
  // The guide's names with a "/" inside them are saved in the picture
  // folder as before, typed and in a macro.
  const struct {
    const char* line;
    const char* file;
    bool typed;
  } kept[] = {{"SAVS data/t850", "DATA&T850.PNG", false},
              {"HGHT 500/SAVS data/t850", "DATA&T850.PNG", true},
              {"HGHT 500 SAVS a/b/t850 & TEMP 850", "A&B&T850.PNG", true}};
  for (const auto& k : kept)
    for (const bool typed : {true, false}) {
      if (typed && !k.typed) continue;
      SCOPED_TRACE(std::string(k.line) + (typed ? ", typed" : ", in a macro"));
      clear();
      const int st = typed ? f.run_args({f.data, k.line}) : f.run("NAMED", std::string("HGHT 500\n") + k.line + "\n");
      EXPECT_EQ(st, 0) << f.err;
      ASSERT_EQ(saved().size(), 1u);
      EXPECT_EQ(fs::path(saved()[0]).filename(), k.file);
    }
}

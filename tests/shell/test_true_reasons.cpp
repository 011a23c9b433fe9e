// Failures whose reason once pointed at the wrong thing: each ends 3 with
// one line on standard error that names what is really wrong and the form
// that works, typed as one line and as a macro line after another picture.
// A run whose run folder is gone names the inventory it looked for, and a
// data file named from the program folder (MODEL/26121200.CNV) opens as its
// full path does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/section_grids.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;
namespace sg = zvtest::sections;

namespace {

using zvtest::JobRun;
using zvtest::run_job;

// One program folder with the sample runs, the run without map geometry and
// a global run whose columns start at 0E (without vertical motion).
const zvtest::ProgDir& folder() {
  static const zvtest::ProgDir pd;
  static const bool ready = [] {
    pd.copy_default_tree();
    const bool ok = zvtest::write_sample_run(pd).empty() && zvtest::write_convective_run(pd).empty() &&
                    zvtest::write_plain_convective_run(pd).empty() && sg::write_run(pd, sg::Grid{}).empty();
    sg::write_levels(pd);
    fs::create_directories(pd.at("PRTFIL"));
    return ok;
  }();
  EXPECT_TRUE(ready);
  return pd;
}

struct Failure {
  const char* file;    // the run opened
  const char* line;    // the command line (macro lines joined by "\n")
  const char* says;    // the reason, on stderr and in the run log
  bool typed = true;   // also typed as one line (a macro's own refusals are not)
  bool first = false;  // in the macro as its first line (a custom grid), else after another picture
  bool macro = true;   // also as a macro line (after every failure, a refused macro call too, the SAVS right
                       // after it saves nothing)
};

TEST(TrueReasons, EachFailureNamesWhatIsWrongAndTheFormThatWorks) {
  const zvtest::ProgDir& pd = folder();
  pd.write_text("MACROS/S.CMD", "HGHT 500\n");
  pd.write_text("MACROS/SUBA.CMD", "HGHT 500\n");
  // the list an eight-letter name would once have read in its place
  pd.write_text("USER/ABCD.HRS", " 3   0  12  24\n");
  // an hour list naming hours the sample run lacks, written late first
  pd.write_text("USER/LATE.HRS", " 3  42   0  30\n");
  const Failure rows[] = {
      // the geostrophic wind on a run without the map geometry
      {"26121200.CNO", "GEOS 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR GEOS"},
      // the omega-potential words in a section along a row across the 0E
      // seam of a global grid (a window two rows high), and in plan view on
      // a run without vertical motion
      {"26121200.GLB", "XSCT 51.5 10 51.5 -10\nPSIU",
       "THE GRID OF 23 BY 2 POINTS IS TOO SMALL FOR THE OMEGA POTENTIAL, WHICH IS SOLVED OVER AN AREA"},
      {"26121200.GLB", "XSCT 51.5 -5 51.5 -20\nVCHI", "IS TOO SMALL FOR THE OMEGA POTENTIAL"},
      {"26121200.GLB", "PSIXD 500", "UNABLE TO CALCULATE OMEGA/VVEL ON REQUESTED LEVEL"},
      // a custom grid over none of the file, and the line after it
      {"26121200.CNV", "CSTMGRID 40 100 20 LTLN",
       "CUSTOM GRID COVERS NONE OF THE DATA FILE - LONGITUDES ARE EAST POSITIVE (100W IS -100): WRITE CSTMGRID 40 "
       "-100 20 LTLN", true, false, false},
      {"26121200.CNV", "CSTMGRID 40 100 20 LTLN\nHGHT 500", "CUSTOM GRID COVERS NONE OF THE DATA FILE", true, true},
      // a macro whose name is a quit word
      {"26121200.SYN", "S.", "S is a quit word (QUIT, STOP, EXIT, END, Q, S, E and X end the program)", true, false,
       true},
      // station weather in a section
      {"26121200.SYN", "XSCT 30 100 50 100\nSTWX SFC",
       "STWX PLOTS STATION WEATHER ON A MAP, NOT IN A CROSS OR TIME SECTION: WRITE PLAN ON A LINE OF ITS OWN, THEN "
       "STWX"},
      // a macro called by its name and CMD in a macro (typed, the form runs it)
      {"26121200.SYN", "SUBA CMD", "it names the macro MACROS/SUBA.CMD", false, false, true},
      // a time section's point after a field's name
      {"26121200.SYN", "TSCT TEMP 40 -100", "TSCT: \"TEMP\" IS NOT A NUMBER - WRITE THE POINT'S LAT/LON AS TSCT 40 100"},
      // a dump of no field
      {"26121200.SYN", "DUMP", "DUMP WRITES THE GRID OF THE FIELD ON ITS LINE: NAME ONE (DUMP HGHT 500)"},
      // a section's label line or first-level values with no field after
      // them, across the 0E seam of the global grid and on the sample run
      {"26121200.GLB", "XSCT 51.5 10 51.5 -10\nXLBL",
       "XLBL DRAWS A LABEL LINE OF THE FIRST LEVEL OF THE FIELD WRITTEN AFTER IT, AND NONE IS: WRITE XLBL TEMP"},
      {"26121200.GLB", "XSCT 30 0 60 0\nXLBB 500",
       "XLBB PLOTS THE VALUES OF THE FIRST LEVEL OF THE FIELD WRITTEN AFTER IT, AND NONE IS: WRITE XLBB TEMP"},
      {"26121200.SYN", "XLBB",
       "XLBB PLOTS THE VALUES OF THE FIRST LEVEL OF THE FIELD WRITTEN AFTER IT, AND NONE IS: WRITE XLBB TEMP"},
      // a macro calling itself, and one calling a macro that does not exist
      {"26121200.SYN", "JOBR.", "macro call JOBR. (line 3 of MACROS/JOBR.CMD) refused: a macro cannot call a macro",
       false, false, true},
      {"26121200.SYN", "NOSUCH.", "there is no macro NOSUCH. (no file MACROS/NOSUCH.CMD)", false, false, true},
      // user hour and level lists that are not there, and a list name cut
      // to four letters (it would read USER/ABCD.HRS)
      {"26121200.SYN", "THRS NOPE",
       "HOUR LIST FILE USER/NOPE.HRS DOES NOT EXIST (IN THE PROGRAM FOLDER): THE HOUR LIST IN FORCE IS KEPT - WRITE "
       "THE LIST IN USER/NOPE.HRS, OR NAME A LIST THAT IS THERE (THRS ABCD READS USER/ABCD.HRS)"},
      {"26121200.SYN", "XLVL NOPE", "LEVEL LIST FILE USER/NOPE.LVL DOES NOT EXIST (IN THE PROGRAM FOLDER)"},
      {"26121200.SYN", "THRS ABCDEFGH",
       "HOUR LIST NAME ABCDEFGH IS LONGER THAN FOUR CHARACTERS: A LIST NAME IS AT MOST FOUR LETTERS OR DIGITS (THRS "
       "ABCD READS USER/ABCD.HRS)"},
      // a time section of a list whose hours the file lacks: they are
      // named in the order of time
      {"26121200.SYN", "THRS LATE\nTSCT 40 100\nTEMP",
       "ONE HOUR IS NOT A TIME SECTION: HOURS 30 42 ARE NOT IN THE FILE (HOURS IN THE FILE: 0 6 12 18 24)"},
      // a line of full stops alone, typed and in a macro (the picture
      // after it is not saved, as after any refused macro call)
      {"26121200.SYN", "..",
       "refused: a line beginning \".\" runs the macro MACROS/!!!!.CMD, which is not there", true, false, true},
      // an interval after CINT, written as a number with an exponent, or in
      // the word with one
      {"26121200.SYN", "HGHT 500/CINT 1e30",
       "\"1E30\" AFTER CINT IS NOT TAKEN BY IT: CINT TAKES NO NUMBER - WRITE THE INTERVAL IN THE WORD IN PLAIN "
       "DIGITS, ABOVE 0 (CI60, CI.5)"},
      {"26121200.SYN", "HGHT 500 CINT 5", "\"5\" AFTER CINT IS NOT TAKEN BY IT"},
      {"26121200.SYN", "HGHT 500 CI1e30",
       "WORD CI1E30 IS NO CONTOUR INTERVAL: THE NUMBER IS WRITTEN IN PLAIN DIGITS, WITHOUT AN EXPONENT - WRITE CI AND "
       "THE INTERVAL (CI2.5, CI60)"},
  };
  for (const Failure& row : rows) {
    SCOPED_TRACE(std::string(row.file) + ": " + row.line);
    const std::string text(row.line);
    const bool several = text.find('\n') != std::string::npos;
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(form == 0 ? "typed" : "macro");
      if (form == 0 && (several || !row.typed)) continue;  // a set-up and its display: a macro only
      if (form == 1 && !row.macro) continue;
      fs::remove(pd.at("PRTFIL/PRODUCT.PNG"));
      std::vector<std::string> args{row.file};
      if (form == 0) {
        args.push_back(text);
      } else {
        pd.write_text("MACROS/JOBR.CMD",
                      std::string("EMAC\n") + (row.first ? "" : "HGHT 500\n") + text + "\nSAVS PRODUCT\n");
        args.push_back("JOBR.");
      }
      const JobRun r = run_job(pd, args);
      EXPECT_EQ(r.status, 3);
      ASSERT_EQ(r.lines.size(), 1u);
      EXPECT_NE(r.lines[0].find(row.says), std::string::npos) << r.lines[0];
      EXPECT_EQ(r.lines[0].find("nothing was done (status"), std::string::npos) << r.lines[0];
      EXPECT_EQ(r.lines[0].find("!!!!.CMD not found"), std::string::npos) << r.lines[0];
      EXPECT_NE(r.log.find(row.says), std::string::npos);
      EXPECT_FALSE(fs::exists(pd.at("PRTFIL/PRODUCT.PNG")));
    }
  }
}

// A run whose run folder (its inventory and grid-record files) is gone: the
// open names the inventory by its path in the program folder and says the
// folder is missing.
TEST(TrueReasons, ARunWithoutItsRunFolderNamesTheInventory) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  fs::remove_all(pd.at("MODEL/MODEL/2026-12-12-00"));
  const JobRun r = run_job(pd, {"26121200.SYN", "HGHT 500"});
  EXPECT_EQ(r.status, 3);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("data file 26121200.SYN not opened: THE RUN'S INVENTORY MODEL/MODEL/2026-12-12-00/SYN.INV "
                            "CANNOT BE OPENED - ITS RUN'S FOLDER MODEL/MODEL/2026-12-12-00 IS MISSING"),
            std::string::npos)
      << r.lines[0];
}

// The data file named by its path from the program folder opens and gives
// the values its bare name and its full path give.
TEST(TrueReasons, ADataFileNamedFromTheProgramFolderOpens) {
  const zvtest::ProgDir& pd = folder();
  std::vector<std::vector<double>> got;
  for (const std::string& name :
       {std::string("26121200.CNV"), std::string("MODEL/26121200.CNV"), pd.at("MODEL/26121200.CNV")}) {
    SCOPED_TRACE(name);
    fs::remove(pd.at("GRIDS.OUT"));
    const JobRun r = run_job(pd, {name, "DUMP TEMP 500"});
    ASSERT_EQ(r.status, 0) << (r.lines.empty() ? std::string() : r.lines[0]);
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 1u);
    got.emplace_back(d[0].v.begin(), d[0].v.end());
  }
  EXPECT_GT(got[0].size(), 100u);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[0], got[2]);
}

}  // namespace

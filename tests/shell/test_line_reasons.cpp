// Lines that once did something other than what was written, or failed
// with a reason that pointed elsewhere, run in automatic mode on the sample
// runs: each refusal ends 3 with one line on standard error naming what is
// really wrong (typed and as a macro line after another picture); a list
// word on the line of the section it is for is in force for that section;
// two hours where one is taken are refused; settings words that are no
// numbers are said with their file, line and columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace line_reasons {

using zvtest::JobRun;
using zvtest::run_job;

// One program folder with both sample runs and two hour lists.
const zvtest::ProgDir& folder() {
  static const zvtest::ProgDir pd;
  static const bool ready = [] {
    pd.copy_default_tree();
    const bool ok = zvtest::write_sample_run(pd).empty() && zvtest::write_convective_run(pd).empty();
    pd.write_text("USER/ABC.HRS", " 3   0  12  24\n");
    pd.write_text("USER/SHRT.HRS", " 3   6  12  18\n");
    fs::create_directories(pd.at("PRTFIL"));
    return ok;
  }();
  EXPECT_TRUE(ready);
  return pd;
}

struct Refusal {
  const char* line;          // the command line (macro lines joined by "\n")
  const char* says;          // in the one stderr line and the run log
  const char* not_says = "";  // a misleading hint the line must not hold
};

TEST(LineReasons, EachRefusalNamesWhatIsReallyWrong) {
  const zvtest::ProgDir& pd = folder();
  const Refusal rows[] = {
      // isentropic surfaces below the data, beyond the range the surfaces
      // are made for, or not written as a number of kelvin: plan view
      {"DUMP PRES I250", "THE 250 K SURFACE LIES BELOW THE DATA EVERYWHERE", "IS NOT IN THE FILE"},
      {"PRES I250", "THE 250 K SURFACE LIES BELOW THE DATA EVERYWHERE", "IS NOT IN THE FILE"},
      {"DUMP IPVU I260 SLYR I250 I270", "IPVU NOT COMPUTED: THE 270 K SURFACE LIES BELOW THE DATA EVERYWHERE"},
      {"DUMP IPVU I810 SLYR I800 I820", "IPVU NOT COMPUTED: THE 820 K SURFACE IS OUTSIDE 220 TO 500 K"},
      {"PRES I800", "THE 800 K SURFACE IS OUTSIDE 220 TO 500 K, THE SURFACES MADE FROM THE PRESSURE LEVELS"},
      {"DUMP PRES I800", "THE 800 K SURFACE IS OUTSIDE 220 TO 500 K"},
      {"DUMP PRES I-10", "I-10 IS NO ISENTROPIC LEVEL: WRITE I AND THE POTENTIAL TEMPERATURE IN KELVIN (I300)"},
      // an isentropic layer with a level that is not isentropic
      {"DUMP IPVU SLYR I300 I310",
       "IPVU NEEDS AN ISENTROPIC LEVEL AS WELL AS ITS LAYER I300 I310: LEVEL 500 IS NOT ONE (WRITE IPVU I300 SLYR I300 "
       "I310)",
       "NON-ISENTROPIC LAYERS"},
      // an isentropic level written in a cross and a time section
      {"XSCT 30 100 50 100\nDUMP PRES I250", "LEVEL I250 IS AN ISENTROPIC SURFACE, NO LEVEL OF THE SECTION",
       "IS NOT IN THE FILE"},
      {"TSCT 40 100\nDUMP PRES I250", "LEVEL I250 IS AN ISENTROPIC SURFACE, NO LEVEL OF THE SECTION",
       "IS NOT IN THE FILE"},
      // the pressure-level potential vorticity in sections on isentropic
      // levels
      {"XSCI 30 100 50 100\nDUMP PVU", "PVU NEEDS A LISTED PRESSURE LEVEL, NOT I"},
      {"TSCI 40 100\nDUMP PVU", "PVU NEEDS A LISTED PRESSURE LEVEL, NOT I"},
      // a set-up line with "/": its numbers out of range, or a command after it
      {"TSCT 40 1e9/TEMP", "TIME SECTION POINT REFUSED: LONGITUDE 1E9 IS BEYOND 720 DEGREES", "WRITE TSCT 40 1E9"},
      {"XSCT 30 1e9 50 100/TEMP", "CROSS SECTION REFUSED: LONGITUDE 1E9 IS BEYOND 720 DEGREES", "WRITE XSCT"},
      {"XSCT 30 100 50 100/TEMP",
       "XSCT: \"/\" DOES NOT START ANOTHER COMMAND ON A XSCT LINE (ALL ITS WORDS ARE THE SET-UP'S OPERANDS) - WRITE XSCT "
       "30 100 50 100 ON ITS OWN LINE AND TEMP ON THE NEXT",
       "IS NOT A NUMBER"},
      // ends written with their hemisphere letters off the grid: no hint on
      // the sign of bare numbers
      {"DUMP TEMP/XSCT 30N 100E 50N 100E", "CROSS SECTION IS OFF THE GRID", "WEST POSITIVE"},
      {"TSCT 40N 100E", "TIME SECTION POINT IS OFF THE GRID", "WEST POSITIVE"},
      // two hours where one is taken
      {"DUMP HGHT 500 F012 F024", "TWO HOURS WRITTEN WHERE ONE IS TAKEN: F012 WOULD BE USED AND F024 NOT"},
      {"DUMP HGHT F006 500 F018", "TWO HOURS WRITTEN WHERE ONE IS TAKEN: F006 WOULD BE USED AND F018 NOT"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.line);
    const std::string text(row.line);
    const bool several = text.find('\n') != std::string::npos;
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(form == 0 ? "typed" : "macro");
      if (form == 0 && several) continue;  // a set-up and its display: a macro only
      fs::remove(pd.at("PRTFIL/PRODUCT.PNG"));
      std::vector<std::string> args{"26121200.CNV"};
      if (form == 0) {
        args.push_back(text);
      } else {
        pd.write_text("MACROS/JOBL.CMD", "EMAC\nHGHT 500\n" + text + "\nSAVS PRODUCT\n");
        args.push_back("JOBL.");
      }
      const JobRun r = run_job(pd, args);
      EXPECT_EQ(r.status, 3);
      ASSERT_EQ(r.lines.size(), 1u);
      EXPECT_NE(r.lines[0].find(row.says), std::string::npos) << r.lines[0];
      if (*row.not_says) {
        EXPECT_EQ(r.lines[0].find(row.not_says), std::string::npos) << r.lines[0];
      }
      EXPECT_EQ(r.lines[0].find("nothing was done (status"), std::string::npos) << r.lines[0];
      EXPECT_NE(r.log.find(row.says), std::string::npos);
      EXPECT_FALSE(fs::exists(pd.at("PRTFIL/PRODUCT.PNG")));
    }
  }
}

std::vector<zvtest::DumpedGrid> dumped(const zvtest::ProgDir& pd, const std::vector<std::string>& args, int& status) {
  fs::remove(pd.at("GRIDS.OUT"));
  const JobRun r = run_job(pd, args);
  status = r.status;
  return zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
}

// What still works beside the refusals: a surface inside the data, one
// hour written, the isentropic potential vorticity with its level.
TEST(LineReasons, TheFormsThatWorkGiveTheirValues) {
  const zvtest::ProgDir& pd = folder();
  int st = -1;
  // The hour written in the group is the hour SFHR sets.
  const auto f012 = dumped(pd, {"26121200.CNV", "DUMP HGHT 500 F012"}, st);
  ASSERT_EQ(st, 0);
  pd.write_text("MACROS/JOBH.CMD", "SFHR 12\nDUMP HGHT 500\n");
  const auto sfhr = dumped(pd, {"26121200.CNV", "JOBH."}, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(f012.size(), 1u);
  ASSERT_EQ(sfhr.size(), 1u);
  EXPECT_EQ(f012[0].v, sfhr[0].v);
  // The 300 K and 310 K surfaces lie within the convective run's columns
  // (about 292 to 297 K at 1000 hPa): pressures between the top and the
  // bottom of the data at most points.
  const auto p300 = dumped(pd, {"26121200.CNV", "DUMP PRES I310"}, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(p300.size(), 1u);
  int inside = 0;
  for (double v : p300[0].v)
    if (v < 1e30) {
      EXPECT_GE(v, 100.0);
      EXPECT_LE(v, 1050.0);
      ++inside;
    }
  EXPECT_GT(inside, static_cast<int>(p300[0].v.size()) / 2);
  const auto ipv = dumped(pd, {"26121200.CNV", "DUMP IPVU I305 SLYR I300 I310"}, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(ipv.size(), 1u);
}

// A list word on the line of the time section it chooses the hours of
// (the groups of a line run from the last to the first): the list is in
// force for that section, as when it is written on a line before it.
TEST(LineReasons, AListWordOnTheLineOfItsSectionIsInForceForIt) {
  const zvtest::ProgDir& pd = folder();
  int st = -1;
  const auto one_line = dumped(pd, {"26121200.CNV", "THRS SHRT/DUMP TEMP/TSCT 40 100"}, st);
  ASSERT_EQ(st, 0);
  pd.write_text("MACROS/JOBS.CMD", "THRS SHRT\nTSCT 40 100\nDUMP TEMP\n");
  const auto lines = dumped(pd, {"26121200.CNV", "JOBS."}, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(one_line.size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  // Three columns: the hours 6, 12 and 18 of the list.
  EXPECT_EQ(zvtest::section_data_columns(lines[0]).size(), 3u);
  EXPECT_EQ(zvtest::section_data_columns(one_line[0]).size(), 3u);
  EXPECT_EQ(one_line[0].v, lines[0].v);
  // Drawn and saved on one line: the picture of the three lines, not an
  // empty frame.
  for (const char* name : {"ONE", "TWO", "BARE"}) fs::remove(pd.at(std::string("PRTFIL/") + name + ".PNG"));
  ASSERT_EQ(run_job(pd, {"26121200.CNV", "THRS ABC/TEMP/TSCT 40 100/SAVS ONE"}).status, 0);
  pd.write_text("MACROS/JOBT.CMD", "THRS ABC\nTSCT 40 100\nTEMP\nSAVS TWO\n");
  ASSERT_EQ(run_job(pd, {"26121200.CNV", "JOBT."}).status, 0);
  pd.write_text("MACROS/JOBB.CMD", "THRS ABC\nTSCT 40 100\nSAVS BARE\n");
  ASSERT_EQ(run_job(pd, {"26121200.CNV", "JOBB."}).status, 0);
  kit::Image one, two, bare;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/ONE.PNG"), one), 0);
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/TWO.PNG"), two), 0);
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/BARE.PNG"), bare), 0);
  EXPECT_EQ(zvtest::pixels_differing_below_labels(one, two), 0);
  EXPECT_GT(zvtest::pixels_differing_below_labels(one, bare), 2000);
}

// Settings words that are no numbers: the colour line of USER/ZORVCFG.DAT
// is said word by word with its columns (the job goes on, the colour taken
// as 0); a level of USER/INITGRID.SPC with characters no level holds stops
// the job at its start, named with its columns.
TEST(LineReasons, SettingsWordsThatAreNoNumbersAreSaidWithTheirColumns) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  const std::string cfg = pd.read_text("USER/ZORVCFG.DAT");
  std::string bad_cfg;
  std::size_t at = 0;
  for (int line = 1; at < cfg.size(); ++line) {
    std::size_t end = cfg.find('\n', at);
    if (end == std::string::npos) end = cfg.size();
    bad_cfg += line == 21 ? std::string("abc def ghi") : cfg.substr(at, end - at);
    if (end < cfg.size()) bad_cfg += '\n';
    at = end + 1;
  }
  pd.write_text("USER/ZORVCFG.DAT", bad_cfg);
  JobRun r = run_job(pd, {"26121200.SYN", "HGHT 500"});
  EXPECT_EQ(r.status, 0);
  const char* said[] = {"USER/ZORVCFG.DAT LINE 21, COLUMNS 1-3: \"abc\" IS NO COLOUR VALUE",
                        "USER/ZORVCFG.DAT LINE 21, COLUMNS 5-7: \"def\" IS NO COLOUR VALUE",
                        "USER/ZORVCFG.DAT LINE 21, COLUMNS 9-11: \"ghi\" IS NO COLOUR VALUE"};
  ASSERT_EQ(r.lines.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NE(r.lines[k].find(said[k]), std::string::npos) << r.lines[k];
  pd.write_text("USER/ZORVCFG.DAT", cfg);
  const std::string spc = pd.read_text("USER/INITGRID.SPC");
  pd.write_text("USER/INITGRID.SPC", " abc" + spc.substr(spc.find('\n')));
  r = run_job(pd, {"26121200.SYN", "HGHT 500"});
  EXPECT_EQ(r.status, 3);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("initial display file USER/INITGRID.SPC, line 1, columns 1-4: \" abc\" is no level"),
            std::string::npos)
      << r.lines[0];
}

}  // namespace line_reasons

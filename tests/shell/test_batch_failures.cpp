// Every batch job that fails says so: the program run as a user runs it
// (headless, a data file and a command line, or a macro) ends with status 3
// and one line on standard error naming the reason, writes no picture for
// the failed display and deletes no file of the folder; the same jobs done
// right end 0.  A line of a macro that asks for an animation builds the
// frames the same line typed builds, and an animation that builds nothing
// leaves the older one in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "data/obsencoder.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/observations.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

struct BatchResult {
  int status = -1;
  std::string err;  // standard error
  std::string why;  // why the run could not be judged
};

// Runs the built program headless in the folder with the arguments,
// standard error into a file outside the folder.
BatchResult run_batch(const zvtest::ProgDir& pd, const std::string& errfile, const std::vector<std::string>& args,
                      int limit_s = 300) {
  BatchResult r;
  r.status = zvtest::run_program_headless(pd.path(), args, limit_s, r.why, errfile);
  std::error_code ec;
  const auto size = fs::file_size(errfile, ec);
  if (!ec && size > 0) {
    std::string text(static_cast<std::size_t>(size), '\0');
    if (FILE* f = std::fopen(errfile.c_str(), "rb")) {
      text.resize(std::fread(text.data(), 1, text.size(), f));
      std::fclose(f);
    }
    r.err = text;
  }
  return r;
}

// Every file of the folder (relative names) with its size.
std::map<std::string, std::uintmax_t> files_of(const std::string& root) {
  std::map<std::string, std::uintmax_t> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) out[fs::relative(it->path(), root).string()] = it->file_size(ec);
  }
  return out;
}

std::vector<std::string> frames_of(const zvtest::ProgDir& pd) {
  std::vector<std::string> out;
  for (const auto& [name, size] : files_of(pd.at("ANIMATE")))
    if (name.size() == 8 && name.substr(4) == ".BMP") out.push_back(pd.read_text("ANIMATE/" + name));
  return out;
}

// What the folder needs before a row's run.
enum class Setup {
  None,
  NoSettings,       // USER/ZORVCFG.DAT taken away
  DamagedSettings,  // USER/ZORVCFG.DAT holds binary bytes
  ShortSettings,    // USER/ZORVCFG.DAT cut after its line 50
  InitLevelCount,   // USER/INITGRID.SPC's level count (line 2) no number
  InitHour,         // USER/INITGRID.SPC's second hour (line 3) no number
  NoGridType,       // GRIB/GRID.DAT without the sample's grid letter A
};

// What the row checks about the animation frames in ANIMATE.
enum class Frames {
  Ignore,
  Reference,  // the frames written are the reference (the typed form)
  Same,       // the frames are the reference, byte for byte
};

struct Row {
  const char* what;
  std::vector<std::string> args;  // the program's arguments
  const char* macro;              // MACROS/JOBA.CMD ("" leaves it as it is)
  Setup setup;
  int status;              // expected exit status
  const char* names;       // a text the one stderr line holds ("" for none with status 0)
  const char* picture;     // the one picture the run writes ("" for none)
  const char* log;         // a line of the run log ("" for none)
  Frames frames;
};

// Runs each row in the folder: its status, its one stderr line, the
// picture it writes (none for a failure), nothing of the folder lost.
void run_rows(const zvtest::ProgDir& pd, const std::string& settings, std::span<const Row> rows,
              std::vector<std::string>& reference) {
  // Standard error goes beside the folder, not into it (the folder's files
  // are compared before and after).
  const zvtest::Beside errfile_beside(pd, ".stderr");
  const std::string& errfile = errfile_beside.path();
  const std::string griddat = pd.read_text("GRIB/GRID.DAT");
  const std::string initgrid = pd.read_text("USER/INITGRID.SPC");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.macro[0]) pd.write_text("MACROS/JOBA.CMD", row.macro);
    pd.write_text("USER/ZORVCFG.DAT", settings);
    pd.write_text("GRIB/GRID.DAT", griddat);
    pd.write_text("USER/INITGRID.SPC", initgrid);
    std::error_code ec;
    if (row.setup == Setup::NoSettings) fs::remove(pd.at("USER/ZORVCFG.DAT"), ec);
    if (row.setup == Setup::DamagedSettings) pd.write_bytes("USER/ZORVCFG.DAT", {0x00, 0x01, 0x02, 0xff});
    if (row.setup == Setup::ShortSettings) {
      std::size_t at = 0;
      for (int k = 0; k < 50; ++k) at = settings.find('\n', at) + 1;
      pd.write_text("USER/ZORVCFG.DAT", settings.substr(0, at));
    }
    if (row.setup == Setup::InitLevelCount || row.setup == Setup::InitHour) {
      std::string init = initgrid;
      const std::size_t line2 = init.find('\n') + 1, line3 = init.find('\n', line2) + 1;
      if (row.setup == Setup::InitLevelCount) init.replace(line2, 2, "1x");
      else init.replace(line3 + 6, 4, "  x6");
      pd.write_text("USER/INITGRID.SPC", init);
    }
    if (row.setup == Setup::NoGridType) pd.write_text("GRIB/GRID.DAT", griddat.substr(griddat.find('\n') + 1));
    for (const auto& [name, size] : files_of(pd.at("PRTFIL"))) fs::remove(pd.at("PRTFIL/" + name), ec);
    const std::map<std::string, std::uintmax_t> before = files_of(pd.path());

    const BatchResult r = run_batch(pd, errfile, row.args);
    ASSERT_GE(r.status, 0) << r.why;
    const std::string log = pd.read_text("ZORVANTIX.LOG");
    EXPECT_EQ(r.status, row.status) << r.err << log;
    const std::vector<std::string> lines = zvtest::program_lines(r.err);
    if (row.status == 0 && !row.names[0]) {
      EXPECT_TRUE(lines.empty()) << r.err;
    } else {
      ASSERT_EQ(lines.size(), 1u) << r.err;
      EXPECT_NE(lines[0].find(row.names), std::string::npos) << lines[0];
    }
    if (row.log[0]) {
      EXPECT_NE(log.find(row.log), std::string::npos) << log;
    }
    // Nobody is asked anything in a batch job.
    EXPECT_EQ(log.find("Input XSCT"), std::string::npos);
    EXPECT_EQ(log.find("GETCOMMAND: AUTOMATIC MODE"), std::string::npos);

    // The pictures written: the one asked for, none for a failure.
    const std::map<std::string, std::uintmax_t> pictures = files_of(pd.at("PRTFIL"));
    if (row.picture[0]) {
      ASSERT_EQ(pictures.size(), 1u);
      EXPECT_EQ(pictures.begin()->first, std::string(row.picture) + ".PNG");
      EXPECT_GT(pictures.begin()->second, 1000u);
    } else {
      EXPECT_TRUE(pictures.empty()) << pictures.begin()->first;
    }

    // Nothing of the folder deleted (the run log is written anew).
    const std::map<std::string, std::uintmax_t> after = files_of(pd.path());
    for (const auto& [name, size] : before) EXPECT_TRUE(after.count(name)) << name << " deleted";

    const std::vector<std::string> frames = frames_of(pd);
    if (row.frames == Frames::Reference) {
      // One frame per hour of the list, each the field of its own hour.
      ASSERT_EQ(frames.size(), 5u);
      for (std::size_t k = 1; k < frames.size(); ++k) EXPECT_NE(frames[k], frames[k - 1]) << k;
      reference = frames;
    } else if (row.frames == Frames::Same) {
      ASSERT_EQ(frames.size(), reference.size());
      for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_TRUE(frames[k] == reference[k]) << "frame " << k + 1;
    }
  }
}

}  // namespace

TEST(BatchFailures, EachFailureEndsThreeWithOneLineAndLosesNothing) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  // An observation file of surface reports only (kind 1) and its data file,
  // no front bulletin.
  {
    const zv::obsenc::StationTable stations = zv::obsenc::load_stations(pd.at("DATA/STNID.DAT"));
    zv::obsenc::Encoded e;
    ASSERT_EQ(zv::obsenc::add_metars(e, stations,
                                     "KOKC 281753Z 18010KT 10SM CLR 30/18 A2992 RMK SLP125=\n"
                                     "KDFW 281753Z 17012KT 10SM FEW040 33/20 A2990 RMK SLP118=\n"
                                     "KICT 281753Z 19015KT 10SM SCT050 29/17 A2991 RMK SLP121=\n"),
              3);
    fs::create_directories(pd.at("MODEL/OBS"));
    pd.write_text("MODEL/OBS/21062818.DAT", zv::obsenc::file_text(e));
    ASSERT_EQ(zv::obsenc::write_data_file(pd.at("MODEL/21062818.OBS"), e.obsflg(), 2021, 6, 28, 18), "");
  }
  // A custom grid file that is there but whose third record is no number.
  pd.write_text("USER/BADREC.GRD", "5\n93\nabc\n");
  pd.write_text("MACROS/EMPTYJOB.CMD", "");
  pd.write_text("USER/BADL.LVL", "xx 500 850\n");
  pd.write_text("USER/BADH.HRS", " 3   0   x  12\n");
  pd.write_text("USER/GOOD.LVL", " 3 850 700 500\n");
  pd.write_text("MACROS/COMMENTS.CMD", "# nothing to do\n\n# at all\n");
  fs::create_directories(pd.at("PRTFIL"));
  const std::string settings = pd.read_text("USER/ZORVCFG.DAT");
  ASSERT_FALSE(settings.empty());

  const std::string syn = "26121200.SYN", obs = "21062818.OBS";
  const Row rows[] = {
      // 1. No data file.
      {"a command line and no data file", {"HGHT 500"}, "", Setup::None, 3, "no data file open", "", "",
       Frames::Ignore},
      // 2. A picture without a name, typed and on a macro line.
      {"SAVS without a name", {syn, "SAVS"}, "", Setup::None, 3, "command \"SAVS\" failed: SAVS: NO PICTURE NAME", "",
       "SAVS: NO PICTURE NAME", Frames::Ignore},
      {"SAVS without a name on a macro line", {syn, "JOBA."}, "EMAC\nHGHT 500\nSAVS\n", Setup::None, 3,
       "command \"SAVS\" (line 3 of MACROS/JOBA.CMD) failed: SAVS: NO PICTURE NAME", "", "", Frames::Ignore},
      // 3. A section set-up without its operands: nothing asked, no picture.
      {"an incomplete cross-section set-up", {syn, "JOBA."}, "EMAC\nXSCT 30 100\nTEMP\nSAVS XSECT\n",
       Setup::None, 3, "XSCT: INCOMPLETE SET-UP", "",
       "XSCT: INCOMPLETE SET-UP - LEFT AND RIGHT LAT/LON (4 NUMBERS) NEEDED", Frames::Ignore},
      {"an incomplete time-section set-up", {syn, "TSCT 30"}, "", Setup::None, 3, "TSCT: INCOMPLETE SET-UP", "",
       "", Frames::Ignore},
      {"a complete cross-section set-up", {syn, "JOBA."}, "EMAC\nXSCT 30 100 50 100\nTEMP\nSAVS XSECT\n",
       Setup::None, 0, "", "XSECT", "", Frames::Ignore},
      // 4. A fill colour file that is not there.
      {"a missing fill colour file", {syn, "JOBA."}, "EMAC\nTEMP 850 CTFC CFCNOSUCH\nSAVS FILL\n", Setup::None, 3,
       "USER\\CFCNOSUCH.DAT NOT FOUND", "", "ERROR - CONTOUR CONFIGURATION FILE USER\\CFCNOSUCH.DAT NOT FOUND",
       Frames::Ignore},
      {"a fill colour file that is there", {syn, "JOBA."}, "EMAC\nTEMP 850 CTFC CFCTEMPC\nSAVS FILL\n",
       Setup::None, 0, "", "FILL", "", Frames::Ignore},
      // 5. Animations: typed, then on a macro line (both animation words),
      // then one that builds nothing and so replaces nothing.
      {"an animation typed", {syn, "ANIM HGHT 500"}, "", Setup::None, 0, "", "", "", Frames::Reference},
      {"an animation on a macro line", {syn, "JOBA."}, "EMAC\nANIM HGHT 500\n", Setup::None, 0, "", "", "",
       Frames::Same},
      // The macro goes on after the animated line.
      {"an ANMA animation on a macro line", {syn, "JOBA."}, "EMAC\nANMA HGHT 500\nHGHT 500\nSAVS AFTER\n",
       Setup::None, 0, "", "AFTER", "", Frames::Same},
      // An animation word alone animates the rest of the macro; the lines
      // before it are not run again in every frame.
      {"an animation word alone on a macro line", {syn, "JOBA."}, "EMAC\nANIM\nLOOP\nHGHT 500\nENDL\n",
       Setup::None, 0, "", "", "", Frames::Same},
      {"an animation on a macro line that builds nothing", {syn, "JOBA."}, "EMAC\nANIM NOSUCH 500\n",
       Setup::None, 3, "NOSUCH", "", "NO ANIMATION BUILT", Frames::Same},
      // 9. A station plot that draws nothing, and one that draws.
      {"station weather at 500 of surface reports", {obs, "JOBA."}, "EMAC\nSTWX\nSAVS WX\n", Setup::None, 3,
       "NOTHING TO PLOT AT LEVEL 500", "", "STATIONWX: NOTHING TO PLOT AT LEVEL 500", Frames::Ignore},
      {"station weather at the surface", {obs, "JOBA."}, "EMAC\nSTWX SFC\nSAVS WX\n", Setup::None, 0, "", "WX",
       "", Frames::Ignore},
      // 10. More mistakes.
      {"a custom grid file that is not there", {syn, "JOBA."}, "CSTMGRID NOPE.GRD\nHGHT 500\nSAVS GRID\n",
       Setup::None, 3, "custom grid file NOPE.GRD not found", "", "ERROR - UNABLE TO FIND NOPE.GRD",
       Frames::Ignore},
      {"a custom grid file with a bad record", {syn, "CSTMGRID BADREC.GRD"}, "", Setup::None, 3,
       "custom grid file BADREC.GRD damaged", "", "ERROR - CUSTOM GRID FILE BADREC.GRD DAMAGED", Frames::Ignore},
      {"station weather on a model file", {syn, "STWX SFC"}, "", Setup::None, 3, "NO OBSERVATION FILE", "", "",
       Frames::Ignore},
      {"fronts without a bulletin", {syn, "FRNT"}, "", Setup::None, 3, "NO FRONTS DRAWN", "", "", Frames::Ignore},
      {"an area whose operands are not numbers", {syn, "HGHT 500/AREA 40 abc 45"}, "", Setup::None, 3,
       "AREA REFUSED - NOT LATITUDE, LONGITUDE AND EXTENT: 40 ABC 45", "", "", Frames::Ignore},
      {"an area around a station not in the table", {syn, "HGHT 500/ASTN QQQ"}, "", Setup::None, 3,
       "ASTN REFUSED - STATION QQQ NOT FOUND", "", "", Frames::Ignore},
      {"an area around a station at a distance that is no number", {syn, "HGHT 500/ASTN OUN 5X"}, "", Setup::None,
       3, "ASTN REFUSED - DISTANCE NOT A NUMBER: 5X", "", "", Frames::Ignore},
      {"an area around a station", {syn, "HGHT 500/ASTN OUN"}, "", Setup::None, 0, "", "",
       "SETQCN - FLAT,FLON,BLOWUP 35.22 97.45", Frames::Ignore},
      // The "&" that ends the area's group is no operand.
      {"an area before another group", {syn, "AREA 30 90 20 & HGHT 500"}, "", Setup::None, 0, "", "",
       "SETQCN - FLAT,FLON,BLOWUP 30 90 20", Frames::Ignore},
      {"an empty macro file", {syn, "EMPTYJOB."}, "", Setup::None, 3, "MACROS/EMPTYJOB.CMD holds no command line",
       "", "ERROR - NO COMMAND LINE IN MACROS/EMPTYJOB.CMD", Frames::Ignore},
      {"a macro of comments and blank lines", {syn, "COMMENTS."}, "", Setup::None, 3,
       "MACROS/COMMENTS.CMD holds no command line", "", "", Frames::Ignore},
      {"a macro line naming a macro outside the folder", {syn, "JOBA."}, "EMAC\n../OTHER.\nHGHT 500\n",
       Setup::None, 3, "macro name ../OTHER. (line 2 of MACROS/JOBA.CMD) refused", "", "", Frames::Ignore},
      {"no settings file", {syn, "HGHT 500"}, "", Setup::NoSettings, 3, "settings file USER/ZORVCFG.DAT not opened",
       "", "", Frames::Ignore},
      {"a damaged settings file", {syn, "HGHT 500"}, "", Setup::DamagedSettings, 3,
       "settings file USER/ZORVCFG.DAT is empty or is not a settings file", "", "", Frames::Ignore},
      // A settings file cut short is said, and the job goes on with the
      // defaults of the lines missing (the data folder is on line 5).
      {"a settings file cut short", {syn, "JOBA."}, "EMAC\nHGHT 500\nSAVS CUT\n", Setup::ShortSettings, 0,
       "settings file USER/ZORVCFG.DAT is cut short: lines 51 to 104 are missing (50 of 104 lines read); the "
       "settings of lines 51 to 104 keep their defaults",
       "CUT", "", Frames::Ignore},
      // Damaged set-up files are named with the line and what is wrong.
      {"an initial display file whose level count is no number", {syn, "HGHT 500"}, "", Setup::InitLevelCount, 3,
       "initial display file USER/INITGRID.SPC, line 2: the count of levels (columns 1-2) \"1x\" is no number", "",
       "", Frames::Ignore},
      {"an initial display file with an hour that is no number", {syn, "HGHT 500"}, "", Setup::InitHour, 3,
       "initial display file USER/INITGRID.SPC, line 3: hour 2 (columns 7-10) is no whole number", "", "",
       Frames::Ignore},
      // (the macro ends there: its section would be of the list in force)
      {"a damaged level list file", {syn, "JOBA."}, "EMAC\nXLVL BADL\nXSCT 30 100 50 100\nTEMP\nSAVS XSECT\n",
       Setup::None, 3, "LEVEL LIST FILE USER/BADL.LVL, LINE 1: THE COUNT OF LEVELS (COLUMNS 1-2) \"XX\" IS NO NUMBER",
       "", "MACRO ENDED", Frames::Ignore},
      {"a damaged hour list file", {syn, "THRS BADH"}, "", Setup::None, 3,
       "HOUR LIST FILE USER/BADH.HRS, LINE 1: HOUR 2 (COLUMNS 7-10) IS NO WHOLE NUMBER", "", "", Frames::Ignore},
      // A failed line, a refused macro call among them, does not end the
      // macro: the lines after it run, and the job ends 3 with the first
      // failure.
      {"lines after a refused macro call", {syn, "JOBA."}, "EMAC\nNOPE.\nHGHT 500\nSAVS AFTER\n", Setup::None, 3,
       "macro call NOPE. (line 2 of MACROS/JOBA.CMD) refused: there is no macro NOPE.", "AFTER", "", Frames::Ignore},
      {"lines after a failed line", {syn, "JOBA."}, "EMAC\nTEMP 850hPa\nHGHT 500\nSAVS AFTER\n", Setup::None, 3,
       "(line 2 of MACROS/JOBA.CMD) failed: \"850HPA\" IS NO LEVEL", "AFTER", "", Frames::Ignore},
      {"a level list file", {syn, "JOBA."}, "EMAC\nXLVL GOOD\nXSCT 30 100 50 100\nTEMP\nSAVS XSECT\n", Setup::None,
       0, "", "XSECT", "", Frames::Ignore},
  };

  std::vector<std::string> reference;  // the typed animation's frames
  run_rows(pd, settings, rows, reference);
}

// Jobs that once ended 0 with nothing done, and failures that said only a
// status: each ends 3 with its reason on the one stderr line and saves no
// picture under the product's name; beside each, the same job done right
// ends 0.
TEST(BatchFailures, NothingDoneEndsThreeWithTheReason) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, true), "");
  ASSERT_EQ(zvtest::write_plain_convective_run(pd), "");
  fs::create_directories(pd.at("PRTFIL"));
  // A custom station file saved by an editor as UTF-8 with its byte-order
  // mark.
  {
    const std::string table = pd.read_text("DATA/STNID.DAT");
    std::string head;
    std::size_t at = 0;
    for (int k = 0; k < 20 && at < table.size(); ++k) {
      const std::size_t e = table.find('\n', at);
      head += table.substr(at, e == std::string::npos ? std::string::npos : e - at + 1);
      at = e == std::string::npos ? table.size() : e + 1;
    }
    ASSERT_FALSE(head.empty());
    pd.write_text("USER/BOMSTN.DAT", "\xEF\xBB\xBF" + head);
  }
  const std::string settings = pd.read_text("USER/ZORVCFG.DAT");
  ASSERT_FALSE(settings.empty());
  ASSERT_EQ(pd.read_text("GRIB/GRID.DAT").rfind("211 A\n", 0), 0u);
  const std::string syn = "26121200.SYN", one_hour = zvtest::PLAIN_CONVECTIVE;
  const Row rows[] = {
      // A trajectory without location, and one on a run of one hour.
      {"TRAJ without location", {syn, "TRAJ"}, "", Setup::None, 3, "NO LOCATION INFORMATION ENTERED", "", "",
       Frames::Ignore},
      {"TRAJ on a run of one hour, then SAVS", {one_hour, "JOBA."}, "EMAC\nTRAJ LAT35.00N LON97.00W\nSAVS TJ\n", Setup::None,
       3, "NOT ENOUGH TIMES TO PLOT TRAJECTORY", "", "", Frames::Ignore},
      {"TRAJ on the sample run, then SAVS", {syn, "JOBA."}, "EMAC\nTRAJ LAT35.00N LON97.00W\nSAVS TJ\n", Setup::None,
       0, "", "TJ", "", Frames::Ignore},
      // Levels the data do not hold.
      {"a height level the data do not hold", {syn, "JOBA."}, "EMAC\nTEMP H999\nSAVS LVL\n", Setup::None, 3,
       "NOTHING TO CONTOUR - LEVEL H999 IS NOT IN THE FILE", "", "", Frames::Ignore},
      {"a sigma level the data do not hold", {syn, "TEMP S000"}, "", Setup::None, 3, "LEVEL S000 IS NOT IN THE FILE", "", "",
       Frames::Ignore},
      {"a PV surface the data do not hold", {syn, "PRES PV99"}, "", Setup::None, 3, "LEVEL PV99 IS NOT IN THE FILE", "", "",
       Frames::Ignore},
      {"a level the data hold", {syn, "JOBA."}, "EMAC\nTEMP 500\nSAVS LVL\n", Setup::None, 0, "", "LVL", "",
       Frames::Ignore},
      // A copy or swap of the stack alone leaves two grids and no word for them;
      // within a line that uses both it draws.
      {"SCPY alone, then SAVS", {syn, "JOBA."}, "EMAC\nSCPY TEMP 850\nSAVS CP\n", Setup::None, 3,
       "SCPY LEFT AN UNUSED GRID", "", "", Frames::Ignore},
      {"VSWP alone", {syn, "VSWP WIND 500 WIND 850"}, "", Setup::None, 3, "VSWP LEFT AN UNUSED GRID", "", "",
       Frames::Ignore},
      {"SCPY within a sum, then SAVS", {syn, "JOBA."}, "EMAC\nSSUM SCPY TEMP 850\nSAVS CP\n", Setup::None, 0, "", "CP",
       "", Frames::Ignore},
      // An item no recogniser takes.
      {"an item after the field that is no word", {syn, "HGHT 500 CLRR1"}, "", Setup::None, 3, "CLRR1", "", "",
       Frames::Ignore},
      {"a colour word after the field", {syn, "HGHT 500 CLRR"}, "", Setup::None, 0, "", "", "", Frames::Ignore},
      // Station files.
      {"STIDU without its file", {syn, "STIDU NOPE"}, "", Setup::None, 3, "CUSTOM STATION FILE USER\\NOPE.DAT NOT FOUND",
       "", "", Frames::Ignore},
      {"STIDU with a byte-order mark", {syn, "JOBA."}, "EMAC\nSTIDU BOMSTN\nSAVS STN\n", Setup::None, 0, "", "STN", "",
       Frames::Ignore},
      // Base maps.
      {"BSMP without its map", {syn, "BSMP NOSUCH"}, "", Setup::None, 3, "BASE MAP FILE MAPFIL\\NOSUCH.MAP NOT FOUND",
       "", "", Frames::Ignore},
      {"BSMP with its map", {syn, "BSMP USA"}, "", Setup::None, 0, "", "", "", Frames::Ignore},
      // A mask without its parentheses is not dumped unmasked.
      {"a mask without parentheses", {syn, "DUMP HGHT 500 POSMASK TEMP 850"}, "", Setup::None, 3,
       "MASK TEXT: MISSING )", "", "", Frames::Ignore},
      {"a mask with parentheses", {syn, "DUMP HGHT 500 POSMASK (TEMP 850 GRTN 0)"}, "", Setup::None, 0, "", "", "",
       Frames::Ignore},
      // Nothing to run.
      {"a macro of EMAC only", {syn, "JOBA."}, "EMAC\n", Setup::None, 3, "MACROS/JOBA.CMD holds no command line", "",
       "", Frames::Ignore},
      {"a macro of EMAC and a line", {syn, "JOBA."}, "EMAC\nHGHT 500\n", Setup::None, 0, "", "", "", Frames::Ignore},
      {"an empty command line", {syn, ""}, "", Setup::None, 3, "empty command line", "", "", Frames::Ignore},
      // The great-circle line.
      {"PLOTGC with a longitude that is no number", {syn, "JOBA."}, "EMAC\nHGHT 500\nPLOTGC 40 abc 90 500\nSAVS GC\n",
       Setup::None, 3, "PLOTGC REFUSED - NOT LATITUDE, LONGITUDE, DIRECTION AND DISTANCE (KM): 40 ABC 90 500", "", "",
       Frames::Ignore},
      {"PLOTGC", {syn, "JOBA."}, "EMAC\nHGHT 500\nPLOTGC 40 100 90 500\nSAVS GC\n", Setup::None, 0, "", "GC", "",
       Frames::Ignore},
      // A custom grid after the first command line of a macro.
      {"CSTMGRID after a command line", {syn, "JOBA."}, "EMAC\nTEMP 500\nCSTMGRID 40 -100 20 LTLN\nTEMP 500\n",
       Setup::None, 3, "custom grid line (line 3 of MACROS/JOBA.CMD) refused", "", "", Frames::Ignore},
      {"CSTMGRID after EMAC", {syn, "JOBA."}, "EMAC\nCSTMGRID 40 -100 20 LTLN\nTEMP 500\nSAVS GRID\n", Setup::None, 0,
       "", "GRID", "", Frames::Ignore},
      // Reasons the run log had and the stderr line did not.
      {"IPVU on an isentropic layer at a pressure level", {syn, "IPVU LAYR I300 I310"}, "", Setup::None, 3,
       "IPVU NEEDS AN ISENTROPIC LEVEL AS WELL AS ITS LAYER I300 I310: LEVEL 500 IS NOT ONE", "", "", Frames::Ignore},
      {"IPVU on pressure levels", {syn, "IPVU LAYR 500 300"}, "", Setup::None, 3,
       "UNABLE TO CALCULATE ISENTROPIC POTENTIAL VORTICITY ON NON-ISENTROPIC LAYERS", "", "", Frames::Ignore},
      {"TURBT at the top level", {syn, "TURBT WIND 100 HGHT 100"}, "", Setup::None, 3,
       "LEVEL 100 IS NOT A PRESSURE LEVEL BELOW THE TOP ONE", "", "", Frames::Ignore},
      {"TURBT below the top level", {syn, "TURBT WIND 300 HGHT 300"}, "", Setup::None, 0, "", "", "", Frames::Ignore},
      {"TURBH without a wind", {syn, "TURBH HGHT 500"}, "", Setup::None, 3, "TURBH NEEDS A WIND AND A GRID AFTER IT",
       "", "", Frames::Ignore},
      {"TURBH with a wind", {syn, "TURBH WIND 300"}, "", Setup::None, 0, "", "", "", Frames::Ignore},
      {"RGTN with a constant that is no number", {syn, "RGTN ABC TEMP 850"}, "", Setup::None, 3,
       "RGTN - CONSTANT ABC IS NOT A NUMBER", "", "", Frames::Ignore},
      {"RGTN with a number", {syn, "RGTN 0 TEMP 850"}, "", Setup::None, 0, "", "", "", Frames::Ignore},
      // The sample run holds TEMP and the wind components at its pressure
      // levels and the ground, nothing but PMSL at sea level: the line
      // lists the levels of the field asked for, in the file's level order.
      {"a field the file does not hold", {syn, "NOSUCH 500"}, "", Setup::None, 3,
       "NOT FOUND - TRY AGAIN: FIELD NOSUCH IS NOT IN THE FILE", "", "", Frames::Ignore},
      {"a level the file does not hold", {syn, "TEMP 925"}, "", Setup::None, 3,
       "NOT FOUND - TRY AGAIN: LEVEL 925 IS NOT IN THE FILE (LEVELS OF TEMP IN THE FILE AT HOUR 0: 100 200 250 300 "
       "500 700 850 SFC 1000)",
       "", "", Frames::Ignore},
      {"a field at a level of the file that does not hold it", {syn, "UGRD MSL"}, "", Setup::None, 3,
       "NOT FOUND - TRY AGAIN: UGRD IS NOT IN THE FILE AT LEVEL MSL, HOUR 0 (LEVELS OF UGRD IN THE FILE AT HOUR 0: "
       "100 200 250 300 500 700 850 SFC 1000)",
       "", "", Frames::Ignore},
      {"a field at a level of the file that does not hold it, as a second line", {syn, "JOBA."},
       "EMAC\nHGHT 500\nVGRD MSL\n", Setup::None, 3,
       "NOT FOUND - TRY AGAIN: VGRD IS NOT IN THE FILE AT LEVEL MSL, HOUR 0 (LEVELS OF VGRD IN THE FILE AT HOUR 0: "
       "100 200 250 300 500 700 850 SFC 1000)",
       "", "", Frames::Ignore},
      {"a field at a level the file holds", {syn, "TEMP 850"}, "", Setup::None, 0, "", "", "", Frames::Ignore},
      {"a data file whose grid letter is not in GRID.DAT", {syn, "HGHT 500"}, "", Setup::NoGridType, 3,
       "GRID TYPE A IS NOT LISTED IN GRIB\\GRID.DAT", "", "", Frames::Ignore},
      {"OPEN with a file name on the command line", {syn, "OPEN MODEL/26121200.SYN"}, "", Setup::None, 3,
       "OPEN TAKES NO FILE NAME ON A COMMAND LINE", "", "", Frames::Ignore},
      {"a data file that is not there", {"26121299.SYN", "HGHT 500"}, "", Setup::None, 3,
       "not opened: ERROR OPENING FORECAST FILE - NO FILE", "", "", Frames::Ignore},
      {"a data file that is not there, named with its folder", {"MODEL/26121299.SYN", "HGHT 500"}, "", Setup::None,
       3, "not opened: ERROR OPENING FORECAST FILE - NO FILE", "", "", Frames::Ignore},
      {"the data file named with its folder", {"MODEL/" + syn, "HGHT 500"}, "", Setup::None, 0, "", "", "",
       Frames::Ignore},
      // A name ending with "/" is said for what it names, never blamed on
      // the run's inventory that the file would be taken for.
      {"the data file named with a slash after it", {syn + "/", "HGHT 500"}, "", Setup::None, 3,
       "data file 26121200.SYN/ not opened: DATA FILE NAME ENDS WITH \"/\", WHICH NAMES A FOLDER - NAME THE FILE "
       "WITHOUT IT (26121200.SYN)",
       "", "", Frames::Ignore},
      {"a folder named with a slash after it", {"MODEL/", "HGHT 500"}, "", Setup::None, 3,
       "data file MODEL/ not opened: DATA FILE NAME ENDS WITH \"/\", WHICH NAMES A FOLDER", "", "", Frames::Ignore},
      {"a folder named", {"MODEL", "HGHT 500"}, "", Setup::None, 3,
       "data file MODEL not opened: ERROR OPENING DATA FILE - A FOLDER, NOT A REGULAR FILE", "", "", Frames::Ignore},
      {"the data file named before the command line", {syn, "HGHT 500"}, "", Setup::None, 0, "", "", "",
       Frames::Ignore},
  };
  std::vector<std::string> reference;
  run_rows(pd, settings, rows, reference);
}

// A sounding of a station asked of an observation file that holds no
// upper-air report of it (the station is in the table) says so, on a file
// with another station's report and on one of surface reports only; the
// station whose report the file holds is drawn.
TEST(BatchFailures, SoundingOfAStationWithoutItsUpperAirReport) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  // The METARs of the shared samples and the upper-air report of Salem
  // (KSLE, 72694) as 21062818.OBS.
  if (!zvtest::write_observations(pd)) ZV_SKIP_MISSING() << "no shared observations";
  // The same METARs alone as 21062900.OBS.
  {
    const zv::obsenc::StationTable stations = zv::obsenc::load_stations(pd.at("DATA/STNID.DAT"));
    zv::obsenc::Encoded e;
    ASSERT_GT(zv::obsenc::add_metars(e, stations,
                                     zvtest::slurp_file(zvtest::extdata_dir() + "/obs/metar_20190701_1200.txt")),
              0);
    ASSERT_EQ(e.obsflg(), 1);
    pd.write_text("MODEL/OBS/21062900.DAT", zv::obsenc::file_text(e));
    ASSERT_EQ(zv::obsenc::write_data_file(pd.at("MODEL/21062900.OBS"), e.obsflg(), 2021, 6, 29, 0), "");
  }
  fs::create_directories(pd.at("PRTFIL"));
  const std::string settings = pd.read_text("USER/ZORVCFG.DAT");
  ASSERT_FALSE(settings.empty());
  const std::string both = "21062818.OBS", surface = "21062900.OBS";
  const Row rows[] = {
      {"SKEW of a station without its upper-air report", {both, "JOBA."}, "EMAC\nSKEW STIDKDEN\nSAVS SK\n",
       Setup::None, 3, "NO UPPER-AIR REPORT OF STATION KDEN IN THE OBSERVATION FILE", "", "", Frames::Ignore},
      {"SKEW of the station whose report the file holds", {both, "JOBA."}, "EMAC\nSKEW STIDKSLE\nSAVS SK\n",
       Setup::None, 0, "", "SK", "", Frames::Ignore},
      {"SKEW on a file of surface reports only", {surface, "JOBA."}, "EMAC\nSKEW STIDKDEN\nSAVS SK\n", Setup::None,
       3, "NO UPPER-AIR REPORT OF STATION KDEN IN THE OBSERVATION FILE (IT HOLDS SURFACE REPORTS ONLY)", "", "",
       Frames::Ignore},
      {"station weather on the file of surface reports", {surface, "JOBA."}, "EMAC\nSTWX SFC\nSAVS WX\n",
       Setup::None, 0, "", "WX", "", Frames::Ignore},
  };
  std::vector<std::string> reference;
  run_rows(pd, settings, rows, reference);
}

// A line of a macro animated on its own whose frame line ends a loop: the
// macro goes on after it instead of starting again from its top for ever.
TEST(BatchFailures, AnimatedMacroLineEndingALoopDoesNotRestartTheMacro) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  fs::create_directories(pd.at("PRTFIL"));
  pd.write_text("MACROS/JOBA.CMD", "EMAC\nHGHT 500\nANIM ENDL\nTEMP 850\nSAVS AFTER\n");
  const zvtest::Beside errfile(pd, ".stderr");
  const BatchResult r = run_batch(pd, errfile.path(), {"26121200.SYN", "JOBA."}, 30);
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/AFTER.PNG")));
  // One frame pass per hour of the list, once.
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::string pass = "ANIMATION: DO THE ANIM LOOP";
  std::size_t passes = 0;
  for (std::size_t p = log.find(pass); p != std::string::npos; p = log.find(pass, p + 1)) ++passes;
  EXPECT_EQ(passes, 5u);
}


// The whole program in automatic mode over inputs that once hung it, read
// past a record or wrote where it should not: aliases that expand into
// themselves, an ensemble flag word that is not 1, scratch files that are
// links out of the folder, the folder's map files replaced rather than
// rewritten, a macro longer than the line limit, a grid wider than the
// earth, a file-size limit, a picture name of dots alone and a cut
// settings file.  Each run is a child process with a time limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/endian.h"
#include "kit/kit.h"
#include "shell/startup.h"
#include "support/child.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

const char* const kSample = "26121200.SYN";

// Runs "zorvantix <files...> <line>" in a child (time limit seconds);
// answers the exit status (-1 killed or died, why says which).
int run_job(const std::vector<std::string>& files, const std::string& line, int limit, std::string& why) {
  return zvtest::run_child(
      [&] {
        zvtest::fresh_kit();
        std::vector<const char*> argv = {"zorvantix"};
        for (const std::string& f : files) argv.push_back(f.c_str());
        argv.push_back(line.c_str());
        return zv::MAIN__(static_cast<int>(argv.size()), argv.data());
      },
      limit, why);
}

std::string log_text(const zvtest::ProgDir& pd) { return pd.read_text("ZORVANTIX.LOG"); }

bool contains(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

std::uintmax_t size_of(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

// Inode of a file (0 when absent): a file replaced by a rename gets a new one.
ino_t inode_of(const std::string& path) {
  struct stat sb {};
  return ::lstat(path.c_str(), &sb) == 0 ? sb.st_ino : 0;
}

// The folder's temporaries of a file (".NAME.XXXXXX") left beside it.
int temporaries_of(const std::string& folder, const std::string& name) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string f = e.path().filename().string();
    if (f.rfind("." + name + ".", 0) == 0) ++n;
  }
  return n;
}

void remove_log(const zvtest::ProgDir& pd) {
  std::error_code ec;
  fs::remove(pd.at("ZORVANTIX.LOG"), ec);
}

}  // namespace

// An alias naming itself, two naming each other (in the installation file,
// the user's file, typed, on a macro line, in a group after "&" and in a
// mask term): the
// job fails at once with the alias named, and the run log stays small.
TEST(NothingHangs, AliasCyclesFailNamingTheAlias) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  std::string dat = pd.read_text("DATA/ALIAS.DAT");
  if (!dat.empty() && dat.back() != '\n') dat += '\n';
  pd.write_text("DATA/ALIAS.DAT", dat + "SLF4 = SLF4\nAAA1 = BBB1\nBBB1 = AAA1\n");
  pd.write_text("USER/ALIAS.USR", "USR1 = TEMP USR1\n");
  pd.write_text("MACROS/CYC1.CMD", "HGHT 500\nAAA1\nTEMP 850\n");
  pd.write_text("MACROS/CYC2.CMD", "HGHT 500 & USR1\n");
  const struct {
    const char* line;
    const char* said;
  } cases[] = {
      {"SLF4", "ALIAS SLF4 REFERS TO ITSELF"},
      {"CYC1.", "ALIASES AAA1 AND BBB1 REFER TO EACH OTHER (A LOOP: AAA1 -> BBB1 -> AAA1)"},
      {"CYC2.", "ALIAS USR1 REFERS TO ITSELF"},
      {"HGHT 500 & SLF4", "ALIAS SLF4 REFERS TO ITSELF"},
      {"HGHT 500 POSMASK (SLF4 850 GTNE 70)", "ALIAS SLF4 REFERS TO ITSELF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    remove_log(pd);
    std::string why;
    const int st = run_job({kSample}, c.line, 60, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_EQ(st, 3);
    const std::string log = log_text(pd);
    EXPECT_TRUE(contains(log, std::string(c.said) + " - GROUP NOT RUN"));
    EXPECT_LT(size_of(pd.at("ZORVANTIX.LOG")), 2u << 20) << "the run log grew";
  }
}

// The ensemble flag is the 32-bit word at byte 436: "01 00 01 00" there is
// no ensemble file, for the open and for the directory alike.  The file
// opens and draws as the sample does, with no listing of ensemble entries
// (which read 24-byte entries from a record of 14-byte ones).
TEST(NothingHangs, EnsembleFlagIsOneWordReadOnce) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  std::vector<unsigned char> b = pd.read_bytes("MODEL/26121200.SYN");
  ASSERT_GT(b.size(), 440u);
  ASSERT_EQ(zv::le::get_i32(b.data() + 436), 0);
  const unsigned char word[4] = {1, 0, 1, 0};
  std::copy(word, word + 4, b.begin() + 436);
  pd.write_bytes("MODEL/26121201.SYN", b);
  std::string why;
  const int st = run_job({"26121201.SYN"}, "HGHT 500 & SAVS ENS436", 120, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(pd.at("ENSPROB.DSP")));
  EXPECT_GT(size_of(pd.at("PRTFIL/ENS436.PNG")), 0u);
}

// ZORVLBL.TMP and ZORVLBL1.TMP as links to files outside the folder: a
// plain display replaces the links by files of the folder and leaves the
// outside files as they were.  The saved map area and the map caches are
// replaced by a rename (a new file), never rewritten in place, and no
// temporary is left.
TEST(NothingHangs, ScratchAndMapFilesAreReplacedNotFollowed) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  zvtest::Beside outside(pd, "-outside");
  fs::create_directories(outside.path());
  const std::string keep = "NOT TO BE WRITTEN\n";
  for (const char* n : {"ZORVLBL.TMP", "ZORVLBL1.TMP"}) {
    { std::ofstream(outside.path() + "/" + n) << keep; }
    fs::create_symlink(outside.path() + "/" + n, pd.at(n));
  }
  pd.write_text("INITMAP.CRD", " 40.0 -100.0 0.0\n");
  const ino_t before = inode_of(pd.at("INITMAP.CRD"));
  std::string why;
  const int st = run_job({kSample}, "HGHT 500", 120, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  for (const char* n : {"ZORVLBL.TMP", "ZORVLBL1.TMP"}) {
    SCOPED_TRACE(n);
    std::ifstream in(outside.path() + "/" + n);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, keep);
    EXPECT_FALSE(fs::is_symlink(pd.at(n)));
  }
  EXPECT_TRUE(contains(log_text(pd), "ZORVLBL.TMP WAS A LINK OUT OF THE PROGRAM FOLDER"));
  // The map area saved by the display: a new file in place of the old.
  EXPECT_NE(inode_of(pd.at("INITMAP.CRD")), before);
  EXPECT_GT(size_of(pd.at("INITMAP.CRD")), 0u);
  EXPECT_GT(size_of(pd.at("QCONTEMP.OUT")), 0u);
  for (const char* n : {"INITMAP.CRD", "QCONTEMP.OUT", "QCONLTLN.OUT"})
    EXPECT_EQ(temporaries_of(pd.path(), n), 0) << n;
}

// The line limit of a macro run: 9999 lines run, a command on line 10001
// fails the job with "MACRO LONGER THAN 9999 LINES" instead of being
// dropped; blank and comment lines after the limit do not.
TEST(NothingHangs, MacroPastTheLineLimitFails) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  std::string filler;
  for (int k = 2; k <= 9998; ++k) filler += "# filler\n";
  // 9999 lines, the last a command, then a blank and a comment line; and
  // a command on line 10001.
  pd.write_text("MACROS/FULL.CMD", "HGHT 500\n" + filler + "SAVS LAST\n\n# only a comment\n");
  pd.write_text("MACROS/LONG.CMD", "HGHT 500\n" + filler + "# line 9999\n\nSAVS LATE\n");
  const struct {
    const char* macro;
    int status;
    const char* picture;
    bool saved;
  } cases[] = {{"FULL.", 0, "LAST", true}, {"LONG.", 3, "LATE", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    remove_log(pd);
    std::string why;
    const int st = run_job({kSample}, c.macro, 240, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(fs::exists(pd.at(std::string("PRTFIL/") + c.picture + ".PNG")), c.saved);
    EXPECT_EQ(contains(log_text(pd), "MACRO LONGER THAN 9999 LINES: MACROS/LONG.CMD"), c.status == 3);
  }
}

// A grid whose steps pass alone (20,000 km) but whose rows span many times
// the earth is refused with the reason, in automatic mode.
TEST(NothingHangs, GridWiderThanTheEarthIsRefused) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  std::vector<unsigned char> b = pd.read_bytes("MODEL/26121200.SYN");
  ASSERT_EQ(zv::le::get_i32(b.data() + 32), 3);  // Lambert conformal: steps in words 8 and 9
  zv::le::put_i32(b.data() + 32 + 4 * 7, 20000000);
  zv::le::put_i32(b.data() + 32 + 4 * 8, 20000000);
  pd.write_bytes("MODEL/26121202.SYN", b);
  std::string why;
  const int st = run_job({"26121202.SYN"}, "HGHT 500", 120, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 3);
  EXPECT_TRUE(contains(log_text(pd), "GRID NAVIGATION CANNOT BE READ - GRID EXTENT LARGER THAN THE EARTH"));
}

// A grid description whose column or row count contradicts the file's
// stored window (the fields would be drawn shifted over the map) is refused
// by name, with the file and the two counts, in automatic mode.
TEST(NothingHangs, ColumnCountAgainstTheStoredWindowIsRefused) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  const std::vector<unsigned char> b0 = pd.read_bytes("MODEL/26121200.SYN");
  const int ixs = zv::le::get_i16(b0.data() + 8), ixe = zv::le::get_i16(b0.data() + 10);
  const int jys = zv::le::get_i16(b0.data() + 12), jye = zv::le::get_i16(b0.data() + 14);
  const int nx = zv::le::get_i32(b0.data() + 32 + 4), ny = zv::le::get_i32(b0.data() + 32 + 8);
  ASSERT_LE(ixe, nx);
  ASSERT_LE(jye, ny);
  const struct {
    const char* file;
    int word;  // element of the description changed (from 0)
    int value;
    std::string says;
  } cases[] = {
      {"26121203.SYN", 1, ixe - 5,
       "STORED WINDOW COLUMNS " + std::to_string(ixs) + " TO " + std::to_string(ixe) +
           " BUT THE GRID DESCRIPTION GIVES " + std::to_string(ixe - 5) + " COLUMNS: 26121203.SYN"},
      {"26121204.SYN", 2, jye - 3,
       "STORED WINDOW ROWS " + std::to_string(jys) + " TO " + std::to_string(jye) + " BUT THE GRID DESCRIPTION GIVES " +
           std::to_string(jye - 3) + " ROWS: 26121204.SYN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<unsigned char> b = b0;
    zv::le::put_i32(b.data() + 32 + 4 * c.word, c.value);
    pd.write_bytes(std::string("MODEL/") + c.file, b);
    remove_log(pd);
    std::string why;
    const int st = run_job({c.file}, "HGHT 500", 120, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_EQ(st, 3);
    EXPECT_TRUE(contains(log_text(pd), "GRID NAVIGATION CANNOT BE READ - " + c.says)) << log_text(pd);
  }
}

// Under a file-size limit the program is not ended by SIGXFSZ: the picture
// that does not fit fails the job, the old picture stays and no temporary
// is left.  A name of dots alone is refused.
TEST(NothingHangs, FileSizeLimitAndDotNamesFailTheJob) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  // Pictures as BMP (1.6 MB for the plan view), beyond the limit below;
  // the run log, the directory cache and the map caches stay within it.
  std::string cfg = pd.read_text("USER/ZORVCFG.DAT");
  const std::size_t at = cfg.find("\n.PNG");
  ASSERT_NE(at, std::string::npos);
  cfg.replace(at + 1, 4, ".BMP");
  pd.write_text("USER/ZORVCFG.DAT", cfg);
  pd.write_text("PRTFIL/BIG.BMP", "old picture");
  std::string why;
  const int st = zvtest::run_child(
      [&] {
        zvtest::fresh_kit();
        rlimit r{};
        r.rlim_cur = r.rlim_max = 400000;
        ::setrlimit(RLIMIT_FSIZE, &r);
        const char* argv[] = {"zorvantix", kSample, "HGHT 500 & SAVS BIG"};
        return zv::MAIN__(3, argv);
      },
      120, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 3);
  EXPECT_EQ(pd.read_text("PRTFIL/BIG.BMP"), "old picture");
  EXPECT_EQ(temporaries_of(pd.at("PRTFIL"), "BIG.BMP"), 0);
  EXPECT_TRUE(contains(log_text(pd), "SAVEBMP: PICTURE NOT SAVED: " + pd.at("PRTFIL/BIG.BMP")));

  for (const char* dots : {"SAVS .", "SAVS ..."}) {
    SCOPED_TRACE(dots);
    const int s2 = run_job({kSample}, std::string("HGHT 500 & ") + dots, 120, why);
    ASSERT_GE(s2, 0) << why;
    EXPECT_EQ(s2, 3);
    for (const char* hidden : {"PRTFIL/..BMP", "PRTFIL/....BMP", "PRTFIL/.BMP"}) EXPECT_FALSE(fs::exists(pd.at(hidden)));
  }
}

// A settings file cut short is named when the data file it should have
// led to is not found; a damaged grid table is named, not the data file.
TEST(NothingHangs, CutSettingsFileAndDamagedGridTableAreNamed) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  const std::string cfg = pd.read_text("USER/ZORVCFG.DAT");
  std::size_t p = 0;
  for (int k = 0; k < 3; ++k) p = cfg.find('\n', p) + 1;
  pd.write_text("USER/ZORVCFG.DAT", cfg.substr(0, p));  // three lines: no data folder
  std::string why;
  const int st = run_job({kSample}, "HGHT 500", 120, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 3);
  EXPECT_TRUE(contains(log_text(pd), "settings file USER/ZORVCFG.DAT is damaged: 3 of 104 lines read (the data folder "
                                     "of line 5 is not read): "));

  pd.write_text("USER/ZORVCFG.DAT", cfg);
  pd.write_text("GRIB/GRID.DAT", std::string(300, 'x') + "\n");
  remove_log(pd);
  const int s2 = run_job({kSample}, "HGHT 500", 120, why);
  ASSERT_GE(s2, 0) << why;
  EXPECT_EQ(s2, 3);
  const std::string log = log_text(pd);
  EXPECT_TRUE(contains(log, "data file 26121200.SYN not opened: GRID TYPE A IS NOT LISTED IN GRIB\\GRID.DAT "
                            "(A DAMAGED OR INCOMPLETE TABLE)"))
      << log;
  EXPECT_FALSE(contains(log, "WOULD YOU LIKE TO DELETE"));
  EXPECT_TRUE(fs::exists(pd.at("MODEL/26121200.SYN")));
}

// A failed OPEN offers deletion only of what DELETE itself would remove,
// and names it: the run's inventory and grid file, opened by a path, are
// never offered (every box answered Yes leaves them, and the sample opens
// and draws after); a processed data file of the data folder whose grid is
// refused is offered by its path and, its inventory shared with the sample,
// deleted alone.
TEST(NothingHangs, OpenDeletesOnlyWhatDeleteWould) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  std::vector<unsigned char> b = pd.read_bytes("MODEL/26121200.SYN");
  zv::le::put_i32(b.data() + 32 + 4 * 7, 20000000);
  zv::le::put_i32(b.data() + 32 + 4 * 8, 20000000);
  pd.write_bytes("MODEL/26121202.SYN", b);
  const std::string inv = "MODEL/MODEL/2026-12-12-00/SYN.INV", grd = "MODEL/MODEL/2026-12-12-00/SYNF000.GRD";
  ASSERT_TRUE(fs::exists(pd.at(inv)));
  ASSERT_TRUE(fs::exists(pd.at(grd)));
  std::string script;
  for (int k = 0; k < 12; ++k) script += "answer yes\n";
  script +=
      "command OPEN MODEL\\2026-12-12-00\\SYN.INV\n"
      "command OPEN MODEL\\2026-12-12-00\\SYNF000.GRD\n"
      "command OPEN 26121202.SYN\n"
      "command OPEN 26121200.SYN\n"
      "command HGHT 500\n"
      "command SAVS AFTER\n"
      "command EXIT\n";
  std::string why;
  const int st = zvtest::run_child(
      [&] {
        zvtest::fresh_kit(script);
        const char* argv[] = {"zorvantix"};
        return zv::MAIN__(1, argv);
      },
      180, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_TRUE(fs::exists(pd.at(inv)));
  EXPECT_TRUE(fs::exists(pd.at(grd)));
  EXPECT_FALSE(fs::exists(pd.at("MODEL/26121202.SYN")));
  EXPECT_TRUE(fs::exists(pd.at("MODEL/26121200.SYN")));
  EXPECT_GT(size_of(pd.at("PRTFIL/AFTER.PNG")), 0u);
  const std::string log = log_text(pd);
  int offers = 0;
  for (std::size_t p = log.find("WOULD YOU LIKE TO DELETE?"); p != std::string::npos;
       p = log.find("WOULD YOU LIKE TO DELETE?", p + 1))
    ++offers;
  EXPECT_EQ(offers, 1);
  EXPECT_TRUE(contains(log, "WOULD YOU LIKE TO DELETE?||FILES TO BE DELETED:|" + pd.at("MODEL/26121202.SYN") + " ->"))
      << log;
  EXPECT_TRUE(contains(log, "grdopn: NO DELETION OFFERED: NAME WITH A FOLDER PART: "));
}

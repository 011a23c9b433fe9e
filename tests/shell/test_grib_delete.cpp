// File, "Delete Regular GRIB Files" and "Delete MOS GRIB Files": only the
// GRIB files the downloader left inside the folder setting go, after a Yes,
// and the box says how many; an installation table (GRIB\GRID.DAT lies in
// the shipped GRIB folder) and every file the sample run needs stay.  A data
// file that cannot be opened because an installation table is missing is
// never offered for deletion, and the message names the table.  Driven as
// the menu items headless (scripted answers) and in automatic mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/gribdelete.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

bool has(const std::string& hay, std::string_view needle) { return hay.find(needle) != std::string::npos; }

bool transcript_has(std::string_view needle) {
  for (const auto& l : kit::transcript())
    if (has(l, needle)) return true;
  return false;
}

// Every file below a folder, relative path -> size.
std::map<std::string, std::uintmax_t> files_below(const std::string& root) {
  std::map<std::string, std::uintmax_t> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = e.file_size();
  return out;
}

// Line n (1-based) of USER/ZORVCFG.DAT replaced: 2 is the GRIB folder, 3 the
// MOS folder.
void set_setting(const zvtest::ProgDir& pd, int n, const std::string& value) {
  std::istringstream in(pd.read_text("USER/ZORVCFG.DAT"));
  std::string line, text;
  for (int i = 1; std::getline(in, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += (i == n ? value : line) + "\r\n";
  }
  pd.write_text("USER/ZORVCFG.DAT", text);
}

// The program started interactively on a script; answers its exit status.
int run_menu_script(const std::string& script) {
  zvtest::fresh_kit(script);
  const char* argv[] = {"zorvantix"};
  return zv::MAIN__(1, argv);
}

// Downloaded GRIB files, a look-alike table and files that only look close.
struct Planted {
  std::vector<std::string> go;    // removed after Yes
  std::vector<std::string> stay;  // never removed
};

Planted plant(const zvtest::ProgDir& pd) {
  Planted p;
  pd.write_text("GRIB/gfs.t00z.pgrb2.0p25.f012", "GRIB\x00\x00\x02");
  pd.write_text("GRIB/nam.t12z.awip3d00.tm00.grib2", "GRIB....");
  pd.write_text("GRIB/eta212.grb", "GRIB....");
  p.go = {"GRIB/gfs.t00z.pgrb2.0p25.f012", "GRIB/nam.t12z.awip3d00.tm00.grib2", "GRIB/eta212.grb"};
  // a table name with GRIB contents, a file that is not GRIB, files of the
  // parent folder whose names start with the folder's name, the MOS
  // sub-folder's download, a link to a GRIB file outside
  pd.write_text("GRIB/OWNGRID.DAT", "GRIB not really");
  pd.write_text("GRIB/readme.grb", "downloaded page, not GRIB");
  pd.write_text("GRIBfile.grb", "GRIB....");
  pd.write_text("GRIB2.bin", "GRIB....");
  pd.write_text("GRIB/MOS/mav.t00z.grb", "GRIB....");
  pd.write_text("OUTSIDE/keep.grb", "GRIB....");
  fs::create_symlink(pd.at("OUTSIDE/keep.grb"), pd.at("GRIB/link.grb"));
  p.stay = {"GRIB/GRID.DAT",    "GRIB/OWNGRID.DAT",      "GRIB/readme.grb",  "GRIBfile.grb",
            "GRIB2.bin",        "GRIB/MOS/mav.t00z.grb", "OUTSIDE/keep.grb", "DATA/MAPTYPE.DAT"};
  return p;
}

}  // namespace

// The folder setting with and without its final separator, answered Yes, No
// or not at all (Enter on the default No): only the downloaded GRIB files of
// that folder go, and only after Yes; the boxes ask first and count.
TEST(GribDelete, MenuItemRemovesOnlyDownloadedGribFilesAfterYes) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  struct Case {
    const char* setting;
    const char* answer;  // script line, "" for none
    bool removed;
  };
  const Case cases[] = {
      {"\"GRIB\\\"", "answer yes\n", true},  {"\"GRIB\"", "answer yes\n", true},
      {"\"GRIB/\"", "answer yes\n", true},   {"\"GRIB\\\"", "answer no\n", false},
      {"\"grib\"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.answer);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    set_setting(pd, 2, c.setting);
    const Planted p = plant(pd);
    EXPECT_EQ(run_menu_script(std::string("menu 40032\n") + c.answer + "close\n"), 0);
    EXPECT_TRUE(transcript_has("MESSAGE BOX [Delete Regular GRIB Files] Delete 3 downloaded NWS GRIB files in"));
    for (const auto& f : p.go) EXPECT_EQ(fs::exists(pd.at(f)), !c.removed) << f;
    for (const auto& f : p.stay) EXPECT_TRUE(fs::exists(pd.at(f))) << f;
    EXPECT_TRUE(fs::is_symlink(pd.at("GRIB/link.grb")));
    EXPECT_EQ(transcript_has("MESSAGE BOX [NWS GRIB Files Deleted] 3 NWS GRIB files deleted from"), c.removed);
  }
}

// The MOS item works on the MOS folder only; an empty folder says so and
// asks nothing.
TEST(GribDelete, MosItemAndEmptyFolder) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const Planted p = plant(pd);
  EXPECT_EQ(run_menu_script("menu 40033\nanswer yes\nmenu 40033\nclose\n"), 0);
  EXPECT_FALSE(fs::exists(pd.at("GRIB/MOS/mav.t00z.grb")));
  for (const auto& f : p.go) EXPECT_TRUE(fs::exists(pd.at(f))) << f;
  EXPECT_TRUE(transcript_has("MESSAGE BOX [MOS GRIB Files Deleted] 1 MOS GRIB file deleted from"));
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Delete MOS GRIB Files] No downloaded MOS GRIB files in"));
}

// Every file the program folder ships, copied into the GRIB folder as it is
// and again with GRIB contents, stays: names decide before contents.
TEST(GribDelete, ShippedFilesAreNeverCandidates) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string shipped = zvtest::source_dir() + "/program";
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(shipped)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name.rfind('.', 0) == 0) continue;  // .keep markers
    ++n;
    EXPECT_TRUE(zv::is_installation_table(name)) << name;
    fs::copy_file(e.path(), pd.at("GRIB/" + name), fs::copy_options::overwrite_existing);
    std::ofstream(pd.at("GRIB/G_" + name), std::ios::binary) << "GRIB";
  }
  EXPECT_GT(n, 30);
  const zv::GribFolderScan scan = zv::downloaded_grib_files("GRIB\\");
  EXPECT_EQ(scan.refusal, "");
  EXPECT_TRUE(scan.files.empty()) << scan.files.front();
}

// Inside means below the resolved folder, component by component.
TEST(GribDelete, InsideComparesResolvedPaths) {
  zvtest::ProgDir pd;
  pd.write_text("GRIB/a.grb", "GRIB");
  pd.write_text("GRIBX/b.grb", "GRIB");
  pd.write_text("c.grb", "GRIB");
  fs::create_symlink(pd.at("GRIBX"), pd.at("GRIB/sub"));
  const std::string g = pd.at("GRIB");
  EXPECT_TRUE(zv::path_inside_folder(pd.at("GRIB/a.grb"), g));
  EXPECT_TRUE(zv::path_inside_folder(pd.at("GRIB/../GRIB/a.grb"), g));
  EXPECT_FALSE(zv::path_inside_folder(pd.at("GRIBX/b.grb"), g));
  EXPECT_FALSE(zv::path_inside_folder(pd.at("GRIB/../c.grb"), g));
  EXPECT_FALSE(zv::path_inside_folder(pd.at("GRIB/sub/b.grb"), g));
  EXPECT_FALSE(zv::path_inside_folder(pd.at("GRIB/missing.grb"), g));
}

// The delete items never remove a file the open of the sample run needs,
// even pointed at its folders: the run opens and draws afterwards.
TEST(GribDelete, SampleRunStillOpensAfterTheDeleteItems) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  set_setting(pd, 3, "\"MODEL\\MODEL\\2026-12-12-00\"");
  set_setting(pd, 2, "\"MODEL\"");
  const auto before = files_below(pd.path());
  EXPECT_EQ(run_menu_script("menu 40032\nanswer yes\nmenu 40033\nanswer yes\nclose\n"), 0);
  const auto after = files_below(pd.path());
  for (const auto& [f, size] : before) {
    ASSERT_EQ(after.count(f), 1u) << f;
    if (f.rfind("USER/", 0) != 0) {
      EXPECT_EQ(after.at(f), size) << f;
    }
  }
  // and with the shipped settings, the GRIB folder holding GRIB\GRID.DAT
  set_setting(pd, 2, "\"GRIB\\\"");
  set_setting(pd, 3, "\"GRIB\\MOS\\\"");
  const std::string script = "menu 40032\nanswer yes\nmenu 40033\nanswer yes\nfile " +
                             pd.at("MODEL/26121200.SYN") + "\nmenu 40006\ncommand HGHT 500\nclose\n";
  EXPECT_EQ(run_menu_script(script), 0);
  EXPECT_TRUE(fs::exists(pd.at("GRIB/GRID.DAT")));
  EXPECT_EQ(files_below(pd.path()).count("GRIB/GRID.DAT"), 1u);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_FALSE(has(log, "UNABLE TO OPEN"));
  EXPECT_FALSE(transcript_has("WOULD YOU LIKE TO DELETE"));
  EXPECT_TRUE(has(log, "HGHT 500"));
}

// GRIB\GRID.DAT gone: the open of the sample run names the table, asks
// nothing about deleting, and the data file stays; in automatic mode and
// through File, Open.
TEST(GribDelete, MissingTableIsNamedAndNoDeletionOffered) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  fs::remove(pd.at("GRIB/GRID.DAT"));
  const auto before = files_below(pd.path());
  {
    zvtest::fresh_kit("answer yes\nanswer yes\n");
    const char* argv[] = {"zorvantix", "26121200.SYN", "HGHT 500"};
    EXPECT_NE(zv::MAIN__(3, argv), 0);
  }
  {
    const std::string log = pd.read_text("ZORVANTIX.LOG");
    EXPECT_TRUE(has(log, "MESSAGE BOX [Error] UNABLE TO OPEN GRIB\\GRID.DAT")) << log;
    EXPECT_TRUE(has(log, "UNABLE TO OPEN GRIB\\GRID.DAT - INSTALLATION TABLE MISSING"));
    EXPECT_FALSE(has(log, "WOULD YOU LIKE TO DELETE"));
  }
  EXPECT_EQ(run_menu_script("answer yes\nanswer yes\nfile " + pd.at("MODEL/26121200.SYN") +
                            "\nmenu 40006\nclose\n"),
            0);
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Error] UNABLE TO OPEN GRIB\\GRID.DAT"));
  EXPECT_FALSE(transcript_has("WOULD YOU LIKE TO DELETE"));
  auto after = files_below(pd.path());
  for (const auto& [f, size] : before)
    if (f.rfind("MODEL/", 0) == 0) {
      EXPECT_EQ(after.count(f), 1u) << f;
    }
}

// File, "Delete Observation Files" and "Delete Frontal Position Files": each
// asks first, naming the count and the folders, No the default; after Yes
// only the plain files directly inside the kinds' folders below the
// observation folder go (not a sub-folder's, not a link's target, not a
// hidden marker, not the other item's kind), and the box says how many.
TEST(ObservationDelete, ItemsAskCountAndRemoveOnlyTheirKind) {
  if (zvtest::ran_in_fresh_process()) return;
  struct Case {
    const char* item;
    const char* answer;  // script line, "" for none (Enter on the default No)
    int count;           // files of the kind planted
    bool removed;
  };
  const Case cases[] = {
      {"40036", "answer yes\n", 4, true},
      {"40036", "answer no\n", 4, false},
      {"40036", "", 4, false},
      {"40040", "answer yes\n", 2, true},
      {"40040", "", 2, false},
  };
  for (const Case& c : cases) {
    const bool fronts = std::string(c.item) == "40040";
    SCOPED_TRACE(std::string(c.item) + " " + c.answer);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const std::vector<std::string> obs = {"OBS/SURFACE/Buoy/b1.txt", "OBS/SURFACE/METAR/sao.12z",
                                          "OBS/SURFACE/METAR/sao.18z", "OBS/UpperAir/raob.00z"};
    const std::vector<std::string> front = {"OBS/SURFACE/Front/fronts.12z", "OBS/SURFACE/Front/fronts.18z"};
    for (const auto& f : obs) pd.write_text(f, "data");
    for (const auto& f : front) pd.write_text(f, "data");
    // never the items': a sub-folder's file, a link to a file outside, a
    // hidden marker, the folder itself's own files, a file outside
    pd.write_text("OBS/SURFACE/METAR/old/sao.06z", "data");
    pd.write_text("OBS/readme.txt", "notes");
    pd.write_text("OBS/SURFACE/Syn/.keep", "");
    pd.write_text("OUTSIDE/keep.txt", "mine");
    fs::create_directories(pd.at("OBS/SURFACE/Ship"));
    fs::create_symlink(pd.at("OUTSIDE/keep.txt"), pd.at("OBS/SURFACE/Ship/link.txt"));
    fs::create_symlink(pd.at("OUTSIDE/keep.txt"), pd.at("OBS/SURFACE/Front/link.txt"));
    EXPECT_EQ(run_menu_script(std::string("menu ") + c.item + "\n" + c.answer + "close\n"), 0);
    const std::string title = fronts ? "Delete Frontal Position Files" : "Delete Observation Files";
    const std::string kind = fronts ? "frontal position" : "observation";
    EXPECT_TRUE(transcript_has("MESSAGE BOX [" + title + "] Delete " + std::to_string(c.count) + " " + kind +
                               " files in"));
    const std::string folder = fs::canonical(pd.at(fronts ? "OBS/SURFACE/Front" : "OBS/SURFACE/METAR")).string();
    EXPECT_TRUE(transcript_has(folder + (fronts ? "?" : " (2)")));
    for (const auto& f : fronts ? front : obs) EXPECT_EQ(fs::exists(pd.at(f)), !c.removed) << f;
    for (const auto& f : fronts ? obs : front) EXPECT_TRUE(fs::exists(pd.at(f))) << f;
    for (const char* f : {"OBS/SURFACE/METAR/old/sao.06z", "OBS/readme.txt", "OBS/SURFACE/Syn/.keep",
                          "OUTSIDE/keep.txt"})
      EXPECT_TRUE(fs::exists(pd.at(f))) << f;
    EXPECT_TRUE(fs::is_symlink(pd.at("OBS/SURFACE/Ship/link.txt")));
    EXPECT_TRUE(fs::is_symlink(pd.at("OBS/SURFACE/Front/link.txt")));
    const std::string done = fronts ? "MESSAGE BOX [Frontal Position Files Deleted] 2 frontal position files deleted from"
                                    : "MESSAGE BOX [Observation Files Deleted] All Observation files delete|4 "
                                      "observation files deleted from";
    EXPECT_EQ(transcript_has(done), c.removed);
  }
}

// Nothing of the kind: the items say so and ask nothing; a blank setting is
// refused with a box and nothing goes.
TEST(ObservationDelete, EmptyFoldersAndBlankSettingAskNothing) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  pd.write_text("OBS/readme.txt", "notes");
  EXPECT_EQ(run_menu_script("menu 40036\nmenu 40040\nclose\n"), 0);
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Delete Observation Files] No observation files in"));
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Delete Frontal Position Files] No frontal position files in"));
  EXPECT_FALSE(transcript_has("All Observation files delete"));
  set_setting(pd, 4, "\"\"");
  EXPECT_EQ(run_menu_script("menu 40036\nclose\n"), 0);
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Error] The folder setting is blank"));
  EXPECT_TRUE(fs::exists(pd.at("OBS/readme.txt")));
}

// A GRIB file is told as the converters tell it: a file starting "GRIB", or
// a message ("GRIB", edition 1 or 2) after a bulletin's header lines.
TEST(GribDelete, GribIsFoundAfterABulletinHeader) {
  zvtest::ProgDir pd;
  const std::string grib2 = std::string("GRIB\0\0\0\x02", 8) + std::string(8, '\0') + "7777";
  struct Case {
    const char* name;
    std::string bytes;
    bool grib;
  };
  const Case cases[] = {
      {"plain.grb", grib2, true},
      {"ds.maxt.bin", "\x01\r\r\n123\r\r\nLEUA98 KWBN 121200\r\r\n" + grib2, true},
      {"grib1.bin", "\x01\r\r\n456\r\r\nHTQA98 KWBC 121200\r\r\n" + std::string("GRIB\0\0\0\x01", 8) + "7777", true},
      {"page.html", "<html>about GRIB files: GRIB2 and more</html>", false},
      {"empty.bin", "", false},
      {"late.bin", std::string(70000, 'x') + grib2, false},  // beyond any bulletin header
  };
  for (const Case& c : cases) {
    pd.write_text(std::string("MOS/") + c.name, c.bytes);
    EXPECT_EQ(zv::holds_grib(pd.at(std::string("MOS/") + c.name)), c.grib) << c.name;
  }
}

// The MOS item offers the NDFD files the downloader saves (a bulletin header
// before "GRIB") and keeps a text beside them.
TEST(GribDelete, MosItemOffersNdfdFilesWithTheirBulletinHeader) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string grib2 = std::string("GRIB\0\0\0\x02", 8) + std::string(8, '\0') + "7777";
  pd.write_text("GRIB/MOS/ds.maxt.bin", "\x01\r\r\n123\r\r\nLEUA98 KWBN 121200\r\r\n" + grib2);
  pd.write_text("GRIB/MOS/ds.pop12.bin", "\x01\r\r\n124\r\r\nLPUA98 KWBN 121200\r\r\n" + grib2);
  pd.write_text("GRIB/MOS/notes.bin", "no message here");
  EXPECT_EQ(run_menu_script("menu 40033\nanswer yes\nclose\n"), 0);
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Delete MOS GRIB Files] Delete 2 downloaded MOS GRIB files in"));
  EXPECT_FALSE(fs::exists(pd.at("GRIB/MOS/ds.maxt.bin")));
  EXPECT_FALSE(fs::exists(pd.at("GRIB/MOS/ds.pop12.bin")));
  EXPECT_TRUE(fs::exists(pd.at("GRIB/MOS/notes.bin")));
}

// The WAFS item asks first as the other delete items do (No the default,
// Enter or No keeps the files), names how many files lie in which octant
// folders, and removes only the GRIB files of the octant folders after Yes.
TEST(GribDelete, WafsItemAsksCountsAndRemovesAfterYes) {
  if (zvtest::ran_in_fresh_process()) return;
  struct Case {
    const char* answer;  // script line, "" for none (Enter on the default No)
    bool removed;
  };
  for (const Case& c : {Case{"answer yes\n", true}, Case{"answer no\n", false}, Case{"", false}}) {
    SCOPED_TRACE(c.answer);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const std::string grib1 = std::string("GRIB\0\0\0\x01", 8) + "7777";
    const std::vector<std::string> go = {"GRIB/WAFS/OctantI/fh.0012_tl.press_gr.octI",
                                         "GRIB/WAFS/OctantI/fh.0024_tl.press_gr.octI",
                                         "GRIB/WAFS/OctantP/fh.0012_tl.press_gr.octP"};
    for (const auto& f : go) pd.write_text(f, grib1);
    // never the item's: a text in an octant folder, a file of the WAFS
    // folder itself, a sub-folder's file, a table
    const std::vector<std::string> stay = {"GRIB/WAFS/OctantI/readme.txt", "GRIB/WAFS/fh.0012.all",
                                           "GRIB/WAFS/OctantJ/old/fh.0006.octJ", "GRIB/WAFS/OctantK/GRID.DAT"};
    pd.write_text(stay[0], "notes");
    for (std::size_t k = 1; k < stay.size(); ++k) pd.write_text(stay[k], grib1);
    EXPECT_EQ(run_menu_script(std::string("menu 40031\n") + c.answer + "close\n"), 0);
    EXPECT_TRUE(transcript_has("MESSAGE BOX [Delete WAFS GRIB Files] Delete 3 WAFS GRIB files in"));
    EXPECT_TRUE(transcript_has(fs::canonical(pd.at("GRIB/WAFS/OctantI")).string() + " (2)"));
    EXPECT_TRUE(transcript_has(fs::canonical(pd.at("GRIB/WAFS/OctantP")).string() + " (1)?"));
    for (const auto& f : go) EXPECT_EQ(fs::exists(pd.at(f)), !c.removed) << f;
    for (const auto& f : stay) EXPECT_TRUE(fs::exists(pd.at(f))) << f;
    EXPECT_EQ(transcript_has("MESSAGE BOX [WAFS GRIB Files Deleted] All WAFS GRIB files delete|3 WAFS GRIB files "
                             "deleted from"),
              c.removed);
  }
}

// The observations the downloader and the observation converter keep in the
// observation folder itself are offered with those of its kinds' folders;
// its tables and texts stay.
TEST(ObservationDelete, FilesOfTheObservationFolderItselfAreOffered) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  pd.write_text("OBS/sao.12z", "METAR KDEN 011153Z 20005KT 10SM CLR 30/05 A3012=\n");
  pd.write_text("OBS/raob.00z", "TTAA 51001 72469 99838\n");
  pd.write_text("OBS/SURFACE/METAR/sao.18z", "data");
  pd.write_text("OBS/readme.txt", "notes");
  pd.write_text("OBS/STNID.DAT", "table");
  pd.write_text("OBS/.keep", "");
  EXPECT_EQ(run_menu_script("menu 40036\nanswer yes\nclose\n"), 0);
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Delete Observation Files] Delete 3 observation files in"));
  EXPECT_TRUE(transcript_has(fs::canonical(pd.at("OBS")).string() + " (2)"));
  for (const char* f : {"OBS/sao.12z", "OBS/raob.00z", "OBS/SURFACE/METAR/sao.18z"})
    EXPECT_FALSE(fs::exists(pd.at(f))) << f;
  for (const char* f : {"OBS/readme.txt", "OBS/STNID.DAT", "OBS/.keep"}) EXPECT_TRUE(fs::exists(pd.at(f))) << f;
}

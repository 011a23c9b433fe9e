#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/endian.h"
#include "common/folderlock.h"
#include "common/hooks_data.h"
#include "common/hooks_files.h"
#include "common/jobnotes.h"
#include "common/runsta.h"
#include "data/filestep.h"
#include "data/qdxinv.h"
#include "support/child.h"
#include "support/progdir.h"
#include "test_v12_fixture.h"

using namespace zv;
using zvtest::V12Fixture;

namespace {

// Five version 2 files on the same grid, all opened; file 5 is current.
void open_five(V12Fixture& fx) {
  fx.add12("ALAT", " SFC", 0);
  fx.add12("TEMP", " 850", 0);
  for (int k = 1; k <= 5; ++k) {
    const std::string n = "2301010" + std::to_string(k) + ".V2G";
    ASSERT_EQ(fx.write_v2(n), "");
    ASSERT_EQ(V12Fixture::open12(n), 0) << fx.log();
  }
  ASSERT_EQ(FILINF.NFILOPN, 5);
  ASSERT_EQ(FILINF.NUMFIL, 5);
}

int step(const char* item, int status_in = 0) {
  int nx = 0, ny = 0, st = status_in;
  REOPEN(pad(item, 10), nx, ny, nullptr, st);
  return st;
}

}  // namespace

TEST(FileStep, CountCharacters) {
  EXPECT_EQ(ichsub_value('0'), 0);
  EXPECT_EQ(ichsub_value('9'), 9);
  EXPECT_EQ(ichsub_value('A'), 10);
  EXPECT_EQ(ichsub_value('Z'), 35);
  EXPECT_EQ(ichsub_value('*'), 9999);
  EXPECT_EQ(file_count_char(7), '7');
  EXPECT_EQ(file_count_char(10), 'A');
  EXPECT_EQ(file_count_char(12), 'C');
}

TEST(FileStep, StepsClampAndPrompt) {
  V12Fixture fx;
  open_five(fx);
  EXPECT_EQ(step("FIL3"), 0);
  EXPECT_EQ(FILINF.NUMFIL, 3);
  EXPECT_EQ(std::string(FILINF.CURFIL.trimmed()), "23010103.V2G");
  EXPECT_EQ(step("FI+1"), 0);
  EXPECT_EQ(FILINF.NUMFIL, 4);
  EXPECT_EQ(step("FIL3"), 0);
  EXPECT_EQ(step("FI-5"), 0);  // clamped to 1
  EXPECT_EQ(FILINF.NUMFIL, 1);
  EXPECT_EQ(step("FI 2"), 0);
  EXPECT_EQ(FILINF.NUMFIL, 2);
  // The current file again: nothing opened, status as it was.
  EXPECT_EQ(step("FIL2", 4321), 4321);
  // SFIL takes the answer typed in the command bar.
  std::vector<std::string> rows;
  g_data_hooks.wtqdxln = [&](int, std::string_view t) { rows.emplace_back(t); };
  g_file_hooks.getcommand = [] { return std::string("fil5"); };
  EXPECT_EQ(step("SFIL"), 0);
  EXPECT_EQ(FILINF.NUMFIL, 5);
  EXPECT_NE(std::find(rows.begin(), rows.end(), " INPUT DESIRED FILE NUMBER (e.g.,FIL1,FIL2,...):"), rows.end());
  // Not a file item.
  rows.clear();
  EXPECT_EQ(step("XYZ"), 999);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), " ILLEGAL COMMAND TO CHANGE FORECAST FILE:  XYZ     ");
  // A number beyond the run's files: refused, nothing offered for deletion.
  int asked = 0;
  g_data_hooks.msgbox = [&](std::string_view, std::string_view, int, int) {
    ++asked;
    return 1;
  };
  EXPECT_EQ(step("FIL9"), 999);
  EXPECT_EQ(step("FILA"), 999);
  EXPECT_EQ(FILINF.NUMFIL, 5);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL")));
  g_data_hooks.reset();
  g_file_hooks.reset();
}

TEST(FileStep, ListOfOpenedFiles) {
  V12Fixture fx;
  open_five(fx);
  ASSERT_EQ(step("FIL2"), 0);
  std::vector<std::pair<int, std::string>> rows;
  g_data_hooks.wtqdxln = [&](int r, std::string_view t) { rows.emplace_back(r, std::string(t)); };
  LSTFIL();
  g_data_hooks.reset();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].second, "      -->> LISTING OF OPENED GRID DATA FILES <<--");
  EXPECT_EQ(rows[2].first, 3);
  EXPECT_EQ(rows[2].second.substr(0, 48), " ACTIVE => FILE #  2 (FIL2) IS ---> 23010102.V2G");
  EXPECT_EQ(rows[1].second.substr(0, 48), "           FILE #  1 (FIL1) IS ---> 23010101.V2G");
  EXPECT_EQ(rows[1].second.size(), 80u);
}

TEST(FileDelete, Version3RemovesFileInventoryAndRunFolderOnly) {
  V12Fixture fx;  // the processed-data folder is MODEL
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  fx.dir.write_text("MODEL/KEEP.TXT", "keep\n");
  fx.dir.write_text("MODEL/MODEL/OTHER.TXT", "keep\n");
  CFILESTRING = "DELETE 23010100.GFS";
  int st = -1;
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/23010100.GFS")));
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00")));
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/KEEP.TXT")));
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/OTHER.TXT")));
  EXPECT_NE(fx.log().find(" DELETING: "), std::string::npos);
}

// DELETE takes the lock every writer of the processed data folder takes:
// while a converter holds it (putting its files in place) nothing is
// deleted and the refusal is said; once it is free the files go.
TEST(FileDelete, WaitsForTheLockOfTheDataFolder) {
  V12Fixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  DataFolderLock converter;
  std::string why;
  ASSERT_TRUE(converter.open(fx.dir.at("MODEL"), why)) << why;
  ASSERT_TRUE(converter.lock(0));
  CFILESTRING = "DELETE 23010100.GFS";
  int st = -1;
  GRDDELETE(st);
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/23010100.GFS")));
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00")));
  converter.unlock();
  CFILESTRING = "DELETE 23010100.GFS";
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/23010100.GFS")));
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00")));
}

// DELETE, a writer of the processed data folder, removes under the folder's
// lock the temporary files writers that are no longer running left there
// (a converter killed before it renamed them), and names each in the run
// log; the temporary files of a running writer are kept.
TEST(FileDelete, RemovesTheTemporaryFilesOfWritersNoLongerRunning) {
  V12Fixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  // a process that has ended: its number is free
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), live = std::to_string(::getpid());
  const std::vector<std::pair<std::string, std::string>> left = {
      {"MODEL/26120112.L16." + dead + "-3-123456.part", dead},
      {"MODEL/MODEL/2026-12-01-12/L16F000.GRD." + dead + "-0-42.part", dead},
      {"MODEL/OBS/26120112.DAT." + dead + "-1-7.tmp", dead},
      {"MODEL/26120112.C40." + live + "-0-99.part", live}};
  const std::vector<std::string> kept = {"MODEL/26120112.C40." + dead + "-5-99.part",
                                         "MODEL/NOT.A.TEMPORARY.part", "MODEL/26120112.L16." + dead + "-x-1.part"};
  for (const auto& f : left) fx.dir.write_text(f.first, "half\n");
  for (const auto& f : kept) fx.dir.write_text(f, "keep\n");
  // the writer of the first kept file is alive (its lock held here)
  const int held = ::open(fx.dir.at(kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // a temporary of this process's own writer
  std::string own;
  const int own_fd = zv::create_temporary(fx.dir.at("MODEL/26120112.D40"), ".part", own);
  ASSERT_GE(own_fd, 0);
  ::close(own_fd);
  // a writer stopped while it writes its temporary
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string target = fx.dir.at("MODEL/26120112.E40");
  const pid_t stopped = ::fork();
  if (stopped == 0) {
    std::string t;
    const int fd = zv::create_temporary(target, ".part", t);
    const char c = fd >= 0 ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(stopped, 0);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ::kill(stopped, SIGSTOP);
  CFILESTRING = "DELETE 23010100.GFS";
  int st = -1;
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/23010100.GFS")));
  for (const auto& [f, pid] : left) {
    EXPECT_FALSE(std::filesystem::exists(fx.dir.at(f))) << f;
    EXPECT_NE(fx.log().find(std::filesystem::path(f).filename().string() + " (process " + pid +
                            "): A TEMPORARY FILE OF A WRITER NO LONGER RUNNING"),
              std::string::npos)
        << f << "\n" << fx.log();
  }
  for (const auto& f : kept) EXPECT_TRUE(std::filesystem::exists(fx.dir.at(f))) << f;
  EXPECT_TRUE(std::filesystem::exists(own)) << own;
  int stopped_parts = 0;
  for (const auto& e : std::filesystem::directory_iterator(fx.dir.at("MODEL")))
    if (e.path().filename().string().starts_with("26120112.E40.")) ++stopped_parts;
  EXPECT_EQ(stopped_parts, 1) << "the stopped writer's temporary";
  ::kill(stopped, SIGKILL);
  ::waitpid(stopped, nullptr, 0);
  ::close(held);
  ::close(ready[0]);
  ::close(ready[1]);
  std::filesystem::remove(own);
}

// A FIFO at the processed data folder's lock (whose open would wait for a
// writer for ever) stops DELETE at once: the failure names the lock file and
// what stands there, and nothing is deleted.
TEST(FileDelete, AFifoAtTheFoldersLockIsRefusedByName) {
  V12Fixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  const std::string lock = fx.dir.at("MODEL/.WRITE.LCK");
  std::filesystem::remove(lock);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
  CFILESTRING = "DELETE 23010100.GFS";
  AUTORUN = {};
  // in a child process: a wait for the FIFO ends the test within its bound
  std::string why;
  const int st = zvtest::run_child(
      [&] {
        int s = -1;
        GRDDELETE(s);
        const std::string& reason = AUTORUN.FAILURE;
        return reason.find(".WRITE.LCK IS A FIFO (NAMED PIPE), NOT A REGULAR FILE") != std::string::npos &&
                       std::filesystem::exists(fx.dir.at("MODEL/23010100.GFS")) &&
                       std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00"))
                   ? 0
                   : 1;
      },
      30, why);
  EXPECT_EQ(st, 0) << why << fx.log();
}

// A version 3 run 23010100.GFS in the data folder's MODEL/ and a version
// 2 file 23010101.V2G beside it (another file a DELETE may take).
namespace {
void run_and_a_file_beside(V12Fixture& fx) {
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  fx.add12("ALAT", " SFC", 0);
  ASSERT_EQ(fx.write_v2("23010101.V2G"), "");
}
}  // namespace

// A DELETE killed half-way (its data file gone, grid files and inventory
// left in the run folder, listed by no data file): the next writer of the
// folder finishes it and says so; files of the run folder the delete did
// not name stay.
TEST(FileDelete, ADeleteKilledHalfWayIsFinishedByTheNextWriter) {
  V12Fixture fx;
  ASSERT_NO_FATAL_FAILURE(run_and_a_file_beside(fx));
  fx.dir.write_text("MODEL/MODEL/2023-01-01-00/NOTES.TXT", "the user's\n");
  std::vector<std::string> grids;
  for (const auto& e : std::filesystem::directory_iterator(fx.dir.at("MODEL/MODEL/2023-01-01-00")))
    if (e.path().extension() == ".GRD") grids.push_back(e.path().string());
  std::sort(grids.begin(), grids.end());
  ASSERT_GE(grids.size(), 2u);
  // the last grid file cannot be removed (a folder in its place): the
  // delete's message box, reached there, kills the deleting process
  const std::string last = grids.back();
  std::filesystem::remove(last);
  std::filesystem::create_directories(last + "/x");
  std::string why;
  const int st = zvtest::run_child(
      [] {
        g_data_hooks.msgbox = [](std::string_view, std::string_view, int, int) {
          ::raise(SIGKILL);
          return 0;
        };
        CFILESTRING = "DELETE 23010100.GFS";
        int s = -1;
        GRDDELETE(s);
        return 0;
      },
      30, why);
  ASSERT_EQ(st, -1) << why;
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/23010100.GFS")));
  ASSERT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/GFS.INV")));
  // the grid file as the killed delete left it
  std::filesystem::remove_all(last);
  fx.dir.write_text(std::filesystem::relative(last, fx.dir.path()).string(), "grid\n");
  // the next writer: a DELETE of another data file
  CFILESTRING = "DELETE 23010101.V2G";
  int s2 = -1;
  GRDDELETE(s2);
  EXPECT_EQ(s2, 0) << fx.log();
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/23010101.V2G")));
  EXPECT_FALSE(std::filesystem::exists(last));
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/GFS.INV")));
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/.DELETE.PENDING")));
  EXPECT_EQ(fx.dir.read_text("MODEL/MODEL/2023-01-01-00/NOTES.TXT"), "the user's\n");
  EXPECT_NE(fx.log().find("GRDDELETE: " + fx.dir.at("MODEL/MODEL/2023-01-01-00") + ": a DELETE of " +
                          fx.dir.at("MODEL/23010100.GFS") + " that ended before it was whole finished (2 file(s)"),
            std::string::npos)
      << fx.log();
}

// The note of a DELETE killed half-way in a program folder that was moved
// since (its data file named by a whole path that now leads elsewhere):
// the next writer names the note, says what to do and leaves the run
// whole, so the run still opens; the same note naming this folder's data
// file is honoured.
TEST(FileDelete, ANoteOfAMovedFolderLeavesTheRunWhole) {
  V12Fixture fx;
  ASSERT_NO_FATAL_FAILURE(run_and_a_file_beside(fx));
  ASSERT_EQ(fx.write_v2("23010102.V2G"), "");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fx.dir.at("MODEL/MODEL/2023-01-01-00")))
    names.push_back(e.path().filename().string());
  ASSERT_GE(names.size(), 2u);
  // as the DELETE wrote it in the folder's old place
  std::string note = "/moved/from/MODEL/23010100.GFS\n";
  for (const std::string& n : names) note += n + "\n";
  fx.dir.write_text("MODEL/MODEL/2023-01-01-00/.DELETE.PENDING", note);
  job_notes().clear();
  CFILESTRING = "DELETE 23010101.V2G";
  int st = -1;
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  for (const std::string& n : names) EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/" + n))) << n;
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/.DELETE.PENDING")));
  ASSERT_EQ(job_notes().size(), 1u);
  EXPECT_EQ(job_notes()[0], fx.dir.at("MODEL/MODEL/2023-01-01-00/.DELETE.PENDING") +
                                " names /moved/from/MODEL/23010100.GFS, not a data file of this run's folder " +
                                fx.dir.at("MODEL") +
                                " (the folder was moved or copied since the DELETE began): left alone, the run's files "
                                "are kept - when the run reads whole remove the note, else DELETE the run again");
  // the run reads whole
  EXPECT_EQ(V12Fixture::open12("23010100.GFS"), 0) << fx.log();
  // the note as the DELETE writes it now (relative to its run folder) is
  // honoured: the data file is there, so the delete removed nothing
  note = "../../23010100.GFS\n";
  for (const std::string& n : names) note += n + "\n";
  fx.dir.write_text("MODEL/MODEL/2023-01-01-00/.DELETE.PENDING", note);
  job_notes().clear();
  CFILESTRING = "DELETE 23010102.V2G";
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_TRUE(job_notes().empty());
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/.DELETE.PENDING")));
  for (const std::string& n : names) EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/" + n))) << n;
  EXPECT_NE(fx.log().find("a DELETE of " + fx.dir.at("MODEL/23010100.GFS") + " ended before it removed anything"), std::string::npos) << fx.log();
}

TEST(FileDelete, InventoryNamesOutsideTheRunFolderAreSkipped) {
  V12Fixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  fx.dir.write_text("MODEL/KEEP.TXT", "keep\n");
  // Record 2 of the inventory names a file outside the run folder.
  auto inv = fx.dir.read_bytes("MODEL/MODEL/2023-01-01-00/GFS.INV");
  unsigned char* rec2 = inv.data() + zv::qdx::INV_RECLEN;
  zv::qdx::InvHour named = zv::qdx::decode_inv_hour(rec2);
  named.grid_file = "..\\..\\KEEP.TXT";
  zv::qdx::encode_inv_hour(named, rec2);
  fx.dir.write_bytes("MODEL/MODEL/2023-01-01-00/GFS.INV", inv);
  CFILESTRING = "DELETE 23010100.GFS";
  int st = -1;
  GRDDELETE(st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/KEEP.TXT")));
  EXPECT_NE(fx.log().find("GRDDELETE: NAME SKIPPED: ..\\..\\KEEP.TXT"), std::string::npos);
  // The skipped grid file keeps the run folder.
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00")));
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/GFS.INV")));
}

// A run folder that is a link to a folder outside the program folder: the
// delete is refused before anything is removed, and every file outside
// stays.  The same through a data file that is itself a link.
TEST(FileDelete, NothingIsDeletedThroughALinkLeadingOut) {
  namespace fs = std::filesystem;
  V12Fixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  const zvtest::Beside beside(fx.dir, "-outside");
  const std::string& outside = beside.path();
  fs::create_directories(outside);
  fs::copy(fx.dir.at("MODEL/MODEL/2023-01-01-00"), outside + "/run", fs::copy_options::recursive);
  fs::remove_all(fx.dir.at("MODEL/MODEL/2023-01-01-00"));
  fs::create_directory_symlink(outside + "/run", fx.dir.at("MODEL/MODEL/2023-01-01-00"));
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(outside + "/run")) files += e.is_regular_file();
  ASSERT_GT(files, 1u);
  CFILESTRING = "DELETE 23010100.GFS";
  int st = -1;
  GRDDELETE(st);
  EXPECT_NE(st, 0);
  EXPECT_NE(fx.log().find("GRDDELETE: NOT DELETED: RUN FOLDER OR ITS FILES LEAD OUT OF THE DATA FOLDER THROUGH A LINK"),
            std::string::npos)
      << fx.log();
  EXPECT_TRUE(fs::exists(fx.dir.at("MODEL/23010100.GFS")));
  std::size_t after = 0;
  for (const auto& e : fs::directory_iterator(outside + "/run")) after += e.is_regular_file();
  EXPECT_EQ(after, files);
  // A data file that is a link to one outside is no file of the folder.
  fs::rename(fx.dir.at("MODEL/23010100.GFS"), outside + "/23010100.GFS");
  fs::create_symlink(outside + "/23010100.GFS", fx.dir.at("MODEL/23010100.GFS"));
  GRDDELETE(st);
  EXPECT_NE(st, 0);
  EXPECT_TRUE(fs::exists(outside + "/23010100.GFS"));
}

// A data folder that is itself a link to another disk is where the data
// are: a file of it, with its run folder, is deleted as from a data folder
// of the program folder.
TEST(FileDelete, DataFolderThatIsALinkDeletesItsOwnFiles) {
  namespace fs = std::filesystem;
  V12Fixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  const zvtest::Beside beside(fx.dir, "-disk");
  const std::string& disk = beside.path();
  fs::rename(fx.dir.at("MODEL"), disk);
  fs::create_directory_symlink(disk, fx.dir.at("MODEL"));
  fx.dir.write_text("MODEL/KEEP.TXT", "keep\n");
  CFILESTRING = "DELETE 23010100.GFS";
  int st = -1;
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_FALSE(fs::exists(disk + "/23010100.GFS"));
  EXPECT_FALSE(fs::exists(disk + "/MODEL/2023-01-01-00"));
  EXPECT_TRUE(fs::exists(disk + "/KEEP.TXT"));
  EXPECT_TRUE(fs::is_symlink(fx.dir.at("MODEL")));
}

TEST(FileDelete, RefusalsAndObservationFile) {
  V12Fixture fx;
  open_five(fx);
  CFILESTRING = "DELETE 23010103.V2G";
  int st = -1;
  GRDDELETE(st);
  EXPECT_EQ(st, 999);
  EXPECT_EQ(grddelete_message(), "FILE ALREADY OPENED");
  EXPECT_EQ(FILINF.NFILOPN, 5);
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/23010103.V2G")));
  CFILESTRING = "DELETE x";
  GRDDELETE(st);
  EXPECT_EQ(st, 9999);
  // A version 2 observation file (marks 1 and 0) takes its OBS file along.
  fx.s12.version = 2;
  fx.s12.gds = {};
  fx.s12.gds[98] = 1;
  fx.s12.data_path = fx.dir.at("MODEL/23010112.SFC");
  ASSERT_EQ(zv::qdxw12::write(fx.s12, fx.f12), "");
  fx.dir.write_text("MODEL/OBS/23010112.DAT", "obs\n");
  CFILESTRING = "DELETE 23010112.SFC";
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/23010112.SFC")));
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/OBS/23010112.DAT")));
  EXPECT_NE(fx.log().find("FILE IS VERSION 2 - OBS"), std::string::npos);
}

TEST(FileStep, ChangeToADifferentGridAnswers99) {
  V12Fixture fx;
  fx.add12("ALAT", " SFC", 0);
  ASSERT_EQ(fx.write_v2("23010101.V2G"), "");
  ASSERT_EQ(V12Fixture::open12("23010101.V2G"), 0);
  // The second file on a Lambert conformal grid.
  fx.s12.gds = zv::qdxw::gds_211(0);
  fx.s12.gds[98] = fx.s12.gds[99] = 0;
  fx.s12.data_path = fx.dir.at("MODEL/23010102.V2L");
  ASSERT_EQ(zv::qdxw12::write(fx.s12, fx.f12), "");
  ASSERT_EQ(V12Fixture::open12("23010102.V2L"), -1) << fx.log();
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "NLCC");
  EXPECT_EQ(step("FIL1"), 99);
  EXPECT_EQ(FILINF.NUMFIL, 1);
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "LTLN");
}

// DELETE removes only a processed data file of the data folder named without
// a folder part, and only after its header (and inventory) read as written;
// every refusal says why and removes nothing.
TEST(FileDelete, RefusesAnythingButACheckedDataFileOfTheDataFolder) {
  struct Case {
    const char* name;
    const char* typed;  // the name after DELETE
    const char* says;   // the start of the refusal message
  } cases[] = {
      {"parent folder", "..\\OUTSIDE\\victim.SYN", "NOT DELETED - GIVE A FILE NAME OF THE DATA FOLDER"},
      {"parent folder, slashes", "../OUTSIDE/victim.SYN", "NOT DELETED - GIVE A FILE NAME OF THE DATA FOLDER"},
      {"sub-folder", "SUB/23010101.V2G", "NOT DELETED - GIVE A FILE NAME OF THE DATA FOLDER"},
      {"absolute path", "@ABS", "NOT DELETED - GIVE A FILE NAME OF THE DATA FOLDER"},
      {"drive form", "C:\\OUTSIDE\\victim.SYN", "NOT DELETED - GIVE A FILE NAME OF THE DATA FOLDER"},
      {"text file", "notes.txt", "NOT DELETED - NOT A PROCESSED DATA FILE"},
      {"zero bytes of 600", "zeros.SYN", "NOT DELETED - GRID SIZE OR WINDOW OUT OF RANGE"},
      {"picture", "photo.png", "NOT DELETED - NOT A PROCESSED DATA FILE"},
      {"folder", "SUB", "NOT DELETED - NOT A FILE"},
      {"cut version 2 file", "23010109.V2G", "NOT DELETED - FILE SHORTER THAN ITS DIRECTORY"},
      {"version 3 without inventory", "23010100.NOI", "NOT DELETED - UNABLE TO OPEN DATA INVENTORY FILE"},
  };
  V12Fixture fx;
  fx.add12("ALAT", " SFC", 0);
  fx.add12("TEMP", " 850", 0);
  ASSERT_EQ(fx.write_v2("23010101.V2G"), "");
  ASSERT_EQ(fx.write_v2("23010109.V2G"), "");
  auto cut = fx.dir.read_bytes("MODEL/23010109.V2G");
  cut.resize(cut.size() / 2);
  fx.dir.write_bytes("MODEL/23010109.V2G", cut);
  std::filesystem::create_directories(fx.dir.at("MODEL/SUB"));
  ASSERT_EQ(fx.write_v2("SUB/23010101.V2G"), "");
  fx.dir.write_text("OUTSIDE/victim.SYN", std::string(600, '\0'));
  fx.dir.write_text("MODEL/notes.txt", "a note of 500 characters\n" + std::string(600, 'n'));
  fx.dir.write_text("MODEL/zeros.SYN", std::string(600, '\0'));
  fx.dir.write_bytes("MODEL/photo.png", std::vector<unsigned char>(900, 0x89));
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");  // MODEL/23010100.GFS with its run folder
  std::filesystem::copy_file(fx.dir.at("MODEL/23010100.GFS"), fx.dir.at("MODEL/23010100.NOI"));
  const std::vector<std::string> kept = {"OUTSIDE/victim.SYN", "MODEL/notes.txt",    "MODEL/zeros.SYN",
                                         "MODEL/photo.png",    "MODEL/SUB/23010101.V2G", "MODEL/23010109.V2G",
                                         "MODEL/23010100.NOI", "MODEL/23010101.V2G", "MODEL/23010100.GFS"};
  for (const Case& c : cases) {
    std::string typed = c.typed;
    if (typed == "@ABS") typed = fx.dir.at("OUTSIDE/victim.SYN");
    CFILESTRING = "DELETE " + typed;
    int st = -1;
    GRDDELETE(st);
    EXPECT_EQ(st, 999) << c.name;
    EXPECT_EQ(grddelete_message().rfind(c.says, 0), 0u) << c.name << ": " << grddelete_message();
    for (const std::string& k : kept) EXPECT_TRUE(std::filesystem::exists(fx.dir.at(k))) << c.name << ": " << k;
  }
  EXPECT_EQ(fx.log().find(" DELETING: "), std::string::npos);
  // The checked files themselves go.
  for (const char* n : {"23010101.V2G", "23010100.GFS"}) {
    CFILESTRING = std::string("DELETE ") + n;
    int st = -1;
    GRDDELETE(st);
    EXPECT_EQ(st, 0) << n << fx.log();
    EXPECT_FALSE(std::filesystem::exists(fx.dir.at(std::string("MODEL/") + n))) << n;
  }
}

// Two data files of the folder with one suffix and one run time read the same
// inventory: deleting one keeps the inventory and grids of the other.
TEST(FileDelete, SharedInventoryIsKept) {
  V12Fixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");
  ASSERT_EQ(fx.write(), "");
  std::filesystem::copy_file(fx.dir.at("MODEL/23010100.GFS"), fx.dir.at("MODEL/copy.GFS"));
  CFILESTRING = "DELETE copy.GFS";
  int st = -1;
  GRDDELETE(st);
  EXPECT_EQ(st, 0) << fx.log();
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("MODEL/copy.GFS")));
  EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/GFS.INV")));
  EXPECT_NE(fx.log().find("GRDDELETE: INVENTORY KEPT, ALSO USED BY: 23010100.GFS"), std::string::npos);
  EXPECT_EQ(V12Fixture::open12("23010100.GFS"), 0) << fx.log();
}

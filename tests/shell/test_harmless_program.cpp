// Nothing harmed, nothing hangs: the program run as a batch user runs it,
// over damaged station tables, damaged grid navigation, a program folder
// holding links that lead out of it, and a job killed while it saves
// pictures.
//  - A station table line with a longitude of 1E20 or a latitude beyond 90
//    is refused (the run log names the line): the station commands end by
//    themselves, the other stations are still found.
//  - A grid description or GEMPAK navigation block whose corners,
//    orientation, standard latitudes or steps are not on the earth is
//    refused with "GRID NAVIGATION CANNOT BE READ" and status 3.
//  - Links out of the program folder (the picture folder, the run log, the
//    lock file, the command echo, a run folder) are never written or
//    deleted through: every file outside stays as it was.
//  - A picture saved over an old one is always the old or the new one,
//    whole, wherever the job is killed.
//  - The line on standard error names the reason the run log has.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

struct BatchResult {
  int status = -1;
  std::string err;  // standard error
  std::string why;  // why the run could not be judged
};

// Runs the built program headless in the folder with the arguments (none:
// an interactive run driven by the ZV_SCRIPT file script), standard error
// into a file, killed after limit_s seconds.
BatchResult run_batch(const zvtest::ProgDir& pd, const std::vector<std::string>& args, int limit_s = 60,
                      const std::string& script = "") {
  BatchResult r;
  r.status = zvtest::run_program_headless(pd.path(), args, limit_s, r.why, pd.at("stderr.txt"), script);
  r.err = pd.read_text("stderr.txt");
  return r;
}

bool log_has(const zvtest::ProgDir& pd, const std::string& part) {
  return pd.read_text("ZORVANTIX.LOG").find(part) != std::string::npos;
}

// The station table with line `line` (1-based) replaced.
void replace_table_line(const zvtest::ProgDir& pd, long line, const std::string& text) {
  const std::string all = pd.read_text("DATA/STNID.DAT");
  std::string out;
  long k = 0;
  std::size_t p = 0;
  while (p < all.size()) {
    std::size_t e = all.find('\n', p);
    if (e == std::string::npos) e = all.size();
    ++k;
    out += k == line ? text : all.substr(p, e - p);
    out += '\n';
    p = e + 1;
  }
  pd.write_text("DATA/STNID.DAT", out);
}

long table_line_of(const zvtest::ProgDir& pd, const std::string& id) {
  std::ifstream in(pd.at("DATA/STNID.DAT"));
  std::string l;
  long k = 0;
  while (std::getline(in, l)) {
    ++k;
    if (l.rfind(id, 0) == 0) return k;
  }
  return 0;
}

// Every file and link below dir (relative path -> contents, or "-> target").
std::map<std::string, std::string> tree(const std::string& dir) {
  std::map<std::string, std::string> m;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_symlink()) {
      m[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      m[rel] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      m[rel] = "(folder)";
    }
  }
  return m;
}

void put_i32(Bytes& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

}  // namespace

// A longitude of 1E20 once made every station command spin for ever: the
// line is refused, named in the run log, and the command ends by itself.
TEST(HarmlessProgram, StationLineBeyondTheEarthIsRefusedAndNothingHangs) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  const long den = table_line_of(pd, "KDEN ");
  ASSERT_GT(den, 0);
  const struct {
    const char* what;
    const char* line;
    const char* refused;  // the run log's reason
  } tables[] = {
      {"longitude 1E20", "KDEN  39.87 1E20      0  724690 Denver International Airport   CO US", "LONGITUDE"},
      {"latitude 95", "KDEN  95.00 104.67    0  724690 Denver International Airport   CO US", "LATITUDE"},
  };
  const struct {
    const char* command;
    int status;
  } commands[] = {
      {"SKEW STIDKDEN", 3}, {"BUFK STIDKDEN", 3}, {"STID", 0}, {"ASTN DEN", 3}, {"JOB.", 3},
  };
  pd.write_text("MACROS/JOB.CMD", "EMAC\nHGHT 500\nSKEW STIDKDEN\n");
  for (const auto& t : tables) {
    replace_table_line(pd, den, t.line);
    for (const auto& c : commands) {
      SCOPED_TRACE(std::string(t.what) + ": " + c.command);
      const BatchResult r = run_batch(pd, {"26121200.SYN", c.command}, 30);
      ASSERT_GE(r.status, 0) << r.why;
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_TRUE(log_has(pd, "STATION TABLE")) << pd.read_text("ZORVANTIX.LOG");
      EXPECT_TRUE(log_has(pd, "LINE " + std::to_string(den) + " REFUSED: " + t.refused));
    }
  }
  // The other stations are found: a sounding at Norman is drawn.
  const BatchResult r = run_batch(pd, {"26121200.SYN", "SKEW STIDKOUN"}, 30);
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_EQ(r.status, 0) << r.err;
}

// Damaged navigation words of a processed data file: refused with the
// reason, status 3; the good file draws.
TEST(HarmlessProgram, DamagedQdxNavigationIsRefused) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  const Bytes good = pd.read_bytes("MODEL/26121200.SYN");
  ASSERT_GT(good.size(), 32u + 400u);
  // The sample run is NCEP grid 211 (Lambert conformal): words of its grid
  // description from byte 32 on, 4 bytes each.
  const struct {
    const char* what;
    int word;
    std::int32_t value;
  } cases[] = {
      {"first latitude past the pole", 3, 91000},        {"first latitude at the integer's end", 3, 2147483647},
      {"first longitude beyond a turn", 4, -2147483647 - 1}, {"orientation beyond a turn", 6, 999999},
      {"grid step 0", 7, 0},                              {"grid step negative", 7, -81271},
      {"row step negative", 8, -5},                       {"standard latitude 0", 11, 0},
      {"standard latitude past the pole", 11, 95000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    put_i32(b, 32 + 4 * static_cast<std::size_t>(c.word), c.value);
    pd.write_bytes("MODEL/26121200.SYN", b);
    std::error_code ec;
    fs::remove(pd.at("GRIDRCTY.DAT"), ec);
    fs::remove(pd.at("GRIDGDS.DAT"), ec);
    pd.write_text("MACROS/NAV.CMD", "EMAC\nHGHT 500\nSAVS NAV\n");
  const BatchResult r = run_batch(pd, {"26121200.SYN", "NAV."});
    ASSERT_GE(r.status, 0) << r.why;
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("GRID NAVIGATION CANNOT BE READ"), std::string::npos) << r.err;
    // The reason ends the line, without the separator the message line
    // puts before the file name.
    EXPECT_EQ(r.err.find(":\n"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(pd.at("PRTFIL/NAV.PNG")));
    EXPECT_TRUE(fs::exists(pd.at("MODEL/26121200.SYN")));  // a batch job deletes nothing
  }
  pd.write_bytes("MODEL/26121200.SYN", good);
  pd.write_text("MACROS/NAV.CMD", "EMAC\nHGHT 500\nSAVS NAV\n");
  const BatchResult r = run_batch(pd, {"26121200.SYN", "NAV."});
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/NAV.PNG")));
}

// GEMPAK navigation blocks with NaN, infinite or absurd values: refused
// with the reason and status 3.  The real samples are read from the shared
// sample folder (skipped when absent); the navigation block is found by its
// grid size and first corner.
TEST(HarmlessProgram, DamagedGempakNavigationIsRefused) {
  const std::string ext = zvtest::extdata_dir();
  if (ext.empty() || !fs::exists(ext + "/gempak/lcc.grd")) ZV_SKIP_MISSING() << "no GEMPAK samples";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const struct {
    const char* file;
    int kx, ky;  // grid size, as the block holds it
  } files[] = {{"lcc.grd", 0, 0}, {"ced.grd", 0, 0}, {"mercator.grd", 0, 0}};
  const float nan = std::nanf(""), inf = INFINITY;
  const struct {
    int word;  // 1-based word of the navigation block
    float value;
  } damage[] = {{7, nan}, {8, inf}, {10, -1e20f}, {9, 91.0f}, {12, 1e30f}};
  int files_seen = 0;
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string src = ext + "/gempak/" + f.file;
    if (!fs::exists(src)) continue;
    std::ifstream in(src, std::ios::binary);
    const Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The good file opens; the run log names its grid size.
    pd.write_bytes("MODEL/NAV.GRD", good);
    BatchResult r = run_batch(pd, {"NAV.GRD", "CTLN PMSL SFC"});
    ASSERT_GE(r.status, 0) << r.why;
    const std::string log = pd.read_text("ZORVANTIX.LOG");
    const std::size_t at = log.find("GRDDRXGEMPAK: IMAX,JMAX = ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const int kx = std::atoi(log.c_str() + at + 26);
    const int ky = std::atoi(log.c_str() + log.find(' ', at + 27));
    ASSERT_GT(kx, 2);
    // Words 5 and 6 of the block hold the grid size as reals; the block is
    // written little- or big-endian as the file is.
    std::size_t base = 0;
    bool big = false;
    for (std::size_t p = 0; p + 8 <= good.size() && base == 0; p += 4)
      for (bool be : {false, true}) {
        auto word = [&](std::size_t q) {
          std::uint32_t u = 0;
          for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(good[q + static_cast<std::size_t>(i)]) << (8 * (be ? 3 - i : i));
          float v;
          std::memcpy(&v, &u, 4);
          return v;
        };
        if (word(p) == static_cast<float>(kx) && word(p + 4) == static_cast<float>(ky) && p >= 16) {
          base = p - 16;  // word 1
          big = be;
          break;
        }
      }
    ASSERT_NE(base, 0u) << "navigation block not found";
    ++files_seen;
    for (const auto& d : damage) {
      SCOPED_TRACE("word " + std::to_string(d.word) + " = " + std::to_string(d.value));
      Bytes b = good;
      std::uint32_t u;
      std::memcpy(&u, &d.value, 4);
      const std::size_t q = base + 4 * static_cast<std::size_t>(d.word - 1);
      for (std::size_t i = 0; i < 4; ++i) b[q + i] = static_cast<unsigned char>(u >> (8 * (big ? 3 - i : i)));
      pd.write_bytes("MODEL/NAV.GRD", b);
      std::error_code ec;
      fs::remove(pd.at("GRIDRCTY.DAT"), ec);
      fs::remove(pd.at("GRIDGDS.DAT"), ec);
      r = run_batch(pd, {"NAV.GRD", "CTLN PMSL SFC"});
      ASSERT_GE(r.status, 0) << r.why;
      EXPECT_EQ(r.status, 3) << r.err;
      EXPECT_NE(r.err.find("GRID NAVIGATION CANNOT BE READ"), std::string::npos) << r.err;
    }
  }
  EXPECT_GT(files_seen, 0);
}

// A program folder whose picture folder, run log, lock file, command echo
// and run folder are links to a folder outside it: the job runs, DELETE and
// the damaged-file offer are refused, and nothing outside changes.
TEST(HarmlessProgram, LinksLeadingOutOfTheFolderAreNeverWrittenOrDeletedThrough) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  // "Outside": a folder beside the program folder's files, not below it.
  const zvtest::Beside beside(pd, "-outside");
  const std::string& outside = beside.path();
  fs::create_directories(outside + "/pics");
  for (const char* n : {"log.txt", "cmds.txt", "lock.txt", "notes.txt", "pics/OLD.PNG"}) {
    std::ofstream(outside + "/" + n) << "keep " << n << "\n";
  }
  ASSERT_EQ(zvtest::write_convective_run(pd), "");
  const std::string run = "MODEL/MODEL/2026-12-12-00";
  fs::copy(pd.at(run), outside + "/run", fs::copy_options::recursive);
  fs::remove_all(pd.at(run));
  fs::create_directory_symlink(outside + "/run", pd.at(run));
  fs::remove_all(pd.at("PRTFIL"));
  fs::create_directory_symlink(outside + "/pics", pd.at("PRTFIL"));
  fs::create_symlink(outside + "/log.txt", pd.at("ZORVANTIX.LOG"));
  fs::create_symlink(outside + "/cmds.txt", pd.at("CMDS.OUT"));
  fs::create_symlink(outside + "/lock.txt", pd.at("ZORVANTIX.LCK"));
  const auto before = tree(outside);

  // A job that draws and saves: the picture is refused, named.
  BatchResult r = run_batch(pd, {"26121200.CNV", "HGHT 500 & SAVS LINKED"});
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("leads out of the program folder through a link"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pd.at("ZORVANTIX.LOG"))));
  EXPECT_TRUE(log_has(pd, "ZORVANTIX.LOG WAS A LINK OUT OF THE PROGRAM FOLDER"));

  // DELETE typed in the command bar for the run whose run folder is the
  // link (an interactive run: DELETE takes no file while one is open; its
  // refusal pauses 3 s for the user to read it, the test's longest part).
  pd.write_text("script.txt", "command DELETE 26121200.SYN\nanswer yes\ncommand EXIT\n");
  r = run_batch(pd, {}, 60, pd.at("script.txt"));
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_TRUE(log_has(pd, "GRDDELETE: NOT DELETED: RUN FOLDER OR ITS FILES LEAD OUT OF THE DATA FOLDER THROUGH A LINK"))
      << pd.read_text("ZORVANTIX.LOG");
  EXPECT_TRUE(fs::exists(pd.at("MODEL/26121200.SYN")));
  pd.write_text("script.txt", "answer yes\nanswer yes\n");
  // The damaged-file offer for a file named outside, answered Yes: not made.
  r = run_batch(pd, {"..\\..\\" + fs::path(outside).filename().string() + "\\notes.txt", "HGHT 500"}, 60,
                pd.at("script.txt"));
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(log_has(pd, "grdopn: NO DELETION OFFERED: NOT A FILE OF THE DATA FOLDER"));

  EXPECT_TRUE(tree(outside) == before) << "a file outside the program folder changed";
}

// SIGKILL at random moments while a job saves the same picture 20 times
// over an older one: the picture is always the old or the new one, whole.
TEST(HarmlessProgram, KilledWhileSavingLeavesTheOldOrTheNewPicture) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  const std::string program = zvtest::built_program();
  ASSERT_FALSE(program.empty());
  // The old and the new picture, each made whole once.
  BatchResult r = run_batch(pd, {"26121200.SYN", "HGHT 500 & SAVS PIC"});
  ASSERT_EQ(r.status, 0) << r.err << r.why;
  const Bytes old_pic = pd.read_bytes("PRTFIL/PIC.PNG");
  std::string job = "EMAC\nTEMP 850\n";
  for (int k = 0; k < 20; ++k) job += "SAVS PIC\n";
  pd.write_text("MACROS/JOB.CMD", job);
  const auto start = std::chrono::steady_clock::now();
  r = run_batch(pd, {"26121200.SYN", "JOB."});
  ASSERT_EQ(r.status, 0) << r.err << r.why;
  const auto whole_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const Bytes new_pic = pd.read_bytes("PRTFIL/PIC.PNG");
  ASSERT_NE(old_pic, new_pic);

  std::minstd_rand rng(108);
  int old_seen = 0, new_seen = 0;
  const int kills = 12;
  for (int k = 0; k < kills; ++k) {
    pd.write_bytes("PRTFIL/PIC.PNG", old_pic);
    std::error_code ec;
    fs::remove(pd.at("ZORVANTIX.LCK"), ec);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(pd.path().c_str()) != 0) ::_exit(103);
      const int fd = ::open("/dev/null", O_WRONLY);
      if (fd >= 0) ::dup2(fd, 2);
      ::setenv("ZV_KIT_HEADLESS", "1", 1);
      char a0[] = "zorvantix", a1[] = "26121200.SYN", a2[] = "JOB.";
      char* argv[] = {a0, a1, a2, nullptr};
      ::execv(program.c_str(), argv);
      ::_exit(104);
    }
    // Somewhere in the job, mostly within its saves.
    const long at = static_cast<long>(rng() % static_cast<unsigned long>(std::max<long long>(whole_ms, 50)));
    std::this_thread::sleep_for(std::chrono::milliseconds(at));
    ::kill(pid, SIGKILL);
    int st = 0;
    ::waitpid(pid, &st, 0);
    const Bytes now = pd.read_bytes("PRTFIL/PIC.PNG");
    const bool is_old = now == old_pic, is_new = now == new_pic;
    EXPECT_TRUE(is_old || is_new) << "kill " << k << " after " << at << " ms left a picture of " << now.size()
                                  << " bytes";
    old_seen += is_old;
    new_seen += is_new;
  }
  std::printf("[ kill test ] %d kills: %d old, %d new picture (job %lld ms)\n", kills, old_seen, new_seen,
              static_cast<long long>(whole_ms));
  // A whole run after the kills leaves no temporary file beside the picture.
  r = run_batch(pd, {"26121200.SYN", "JOB."});
  ASSERT_EQ(r.status, 0) << r.err << r.why;
  EXPECT_EQ(pd.read_bytes("PRTFIL/PIC.PNG"), new_pic);
  for (const auto& e : fs::directory_iterator(pd.at("PRTFIL")))
    EXPECT_EQ(e.path().filename().string().rfind(".PIC.PNG.", 0), std::string::npos) << e.path();
}

// The line on standard error names the reason the run log has.
TEST(HarmlessProgram, FailureLinesNameTheReason) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("MODEL/EMPTY.SYN", "");
  const struct {
    const char* file;
    const char* line;
    const char* names;
  } cases[] = {
      {"EMPTY.SYN", "HGHT 500", "FILE SIZE 0 BYTES"},
      {"26121200.SYN", "SKEW STIDQQQQ", "STATION QQQQ NOT FOUND"},
      {"26121200.SYN", "SKEW LAT 10.0 LON 10.0", "THE POINT LIES OFF THE GRID"},
      {"26121200.SYN", "CSTMGRID 35.0 -1E39 20.0 30.0 NLCC", "CENTRE WORDS NOT ON THE EARTH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const BatchResult r = run_batch(pd, {c.file, c.line});
    ASSERT_GE(r.status, 0) << r.why;
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Select new forecast data file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nothing was done"), std::string::npos) << r.err;
  }
}

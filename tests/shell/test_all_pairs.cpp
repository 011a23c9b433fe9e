// One command leaves no trace in the next: a line of a table of
// representative command lines, run as an automatic-mode job on the sample
// run, draws the same picture and shows the same title statistics whether
// it runs alone or right after another line of the table; a line that
// draws no picture of its own (BUFK) leaves the picture of the line before
// it as that line drew it alone.
//
// The program is started once (start-up, shell services, the sample run
// opened as automatic mode opens its argument) in a fresh copy of the test
// program; each job then runs in a forked copy of that started program,
// through the interpreter's entry for a command line, as automatic mode
// runs its last argument: a macro of the job's lines.  A pair is one macro
// of the two rows' lines, so nothing is reset between them but what the
// interpreter resets from one macro line to the next (the rows on an
// observation file open it between command lines, as a macro cannot).
//
// To stay fast under the sanitizers the picture is the whole graphics pane
// of a smaller window than the shipped one (700 by 480), and the default
// run holds the short table (kShortTable: every row first and second at
// least once, 37 pairs).  ZV_ALL_PAIRS=1 runs every row after every other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cntset.h"
#include "common/datafile.h"
#include "common/mapwin.h"
#include "common/text.h"
#include "common/panels.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "kit/kit.h"
#include "display/textline.h"
#include "shell/interp.h"
#include "shell/macro.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/hook_tables.h"
#include "support/progdir.h"
#include "support/observations.h"
#include "support/sample.h"

using namespace zv;

namespace {

// What a row leaves behind on purpose, so that a row after it may differ.
enum Keeps : unsigned {
  kNothing = 0,
  kPanels = 1,  // four-panel mode lasts until "1PNL"
  kArea = 2,    // the map area of "AREA" lasts
  kSection = 4, // "PLAN" after a section turns the title statistics off and
                // clears the hour pair of the title
  kHour = 8,    // "SFHR" sets the forecast hour of the lines after it
};

struct Row {
  const char* name;
  const char* lines;  // the job's macro lines
  bool statistics;    // a plan-view grid display: its title statistics are compared
  unsigned keeps;
  // The data file the row opens before its lines (a macro ends at an
  // "OPEN" line, so the file is opened between command lines, as automatic
  // mode opens its argument); "FIL1" goes back to the sample run before a
  // row on the grids that follows it.
  const char* open = "";
  bool observations = false;  // needs the observation file and bulletin
  // The row draws no picture of its own (only progress lines it takes away
  // again): after another row it leaves that row's picture as it was.
  bool shows_before = false;
};

// Points inside the sample run's warm sector; the section and time-section
// rows go back to plan view at their end ("PLAN" draws nothing).  The level
// a line names stays the current level on purpose (the first title line
// shows it): the grid analyses, which need none, name the start-up level.
// So does the vector style ("AROW", "BARB", "STRM"): every vector row names
// its own.
const Row kRows[] = {
    {"contour", "HGHT 500\n", true, kNothing},
    {"fill", "TEMP 850 CTFC\n", true, kNothing},
    {"barbs", "BARB WIND 250\n", false, kNothing},
    {"streamlines", "STRM WIND 500\n", false, kNothing},
    {"arrows", "AROW WIND 850\n", false, kNothing},
    {"grid values", "TEMP 850 DATA\n", true, kNothing},
    {"diagnostic", "THTE 850\n", true, kNothing},
    {"masked", "TEMP 850 CTFC POSMASK (TEMP 500 LTNE -20)\n", false, kNothing},
    {"grid CAPE", "CPOS 500\n", true, kNothing},
    {"grid LCL", "PLCL 500\n", true, kNothing},
    {"skew-T", "SKEW LAT35.00N LON97.00W\n", false, kNothing},
    {"Stuve", "STUV LAT35.00N LON97.00W\n", false, kNothing},
    {"tephigram", "TEPH LAT35.00N LON97.00W\n", false, kNothing},
    {"hodograph", "HODO LAT35.00N LON97.00W\n", false, kNothing},
    {"trajectory", "HGHT 500\nTRAJ LAT35.00N LON97.00W\n", false, kNothing},
    {"bufkit", "BUFK LAT35.00N LON97.00W\n", false, kNothing, "", false, true},
    {"cross section", "XSCT 50 120 30 80\nTEMP\nPLAN\n", false, kSection},
    {"time section", "TSCT 40 100\nTEMP\nPLAN\n", false, kSection},
    {"map area", "AREA 40 100 45\nPMSL MSL\n", true, kArea},
    {"four panels", "4PNL\nHGHT 500\n", true, kPanels},
    {"station weather", "STWX SFC\n", false, kNothing, "21062818.OBS", true},
    {"fronts", "FRNT\n", false, kNothing, "21062818.OBS", true},
    {"map", "MAP\n", false, kNothing},
    {"dashed contour", "HGHT 500 DASH\n", true, kNothing},
    {"fill with file", "TEMP 850 CTFC CFCTEMPC\n", true, kNothing},
    {"label requests", "HGHT 500 LTM1 LFO2\n", true, kNothing},
    // A line whose last group is a setting starts a picture of its own; a
    // thinning word holds for its group only; label words of any group of
    // a line are written on the line's picture; a page recorded in a macro
    // is restored on a later line.
    {"setting last", "HGHT 500/SFHR 12\n", true, kHour},
    {"thinning", "THN4 WIND 300 BARB&HGHT 300\n", false, kNothing},
    {"overlay labels", "HGHT 300 LTM&TEMP 300\n", false, kNothing},
    {"page in macro", "SAVM PG1\nHGHT 500\nENDM\nTEMP 850\nREST PG1\n", false, kNothing},
};
constexpr int kN = static_cast<int>(std::size(kRows));

// The short table, the test's default run: a ring in which every row that
// leaves nothing on purpose runs once first and every row once second, the
// rows that keep state on purpose as second only, and the pairs in which a
// trace was once found (the map window of the map-centre file, the text
// cell of the colour keys, the boxed text style of the trajectory's hour
// labels, the fronts' pen widths, the tephigram's screen scale, the parcel
// of a point display, the colour file of a fill, the label requests of a
// later picture, the line style under the fronts).
const std::pair<const char*, const char*> kShortTable[] = {
    {"contour", "fill"}, {"fill", "barbs"}, {"barbs", "streamlines"}, {"streamlines", "arrows"},
    {"arrows", "grid values"}, {"grid values", "diagnostic"}, {"diagnostic", "masked"},
    {"masked", "grid CAPE"}, {"grid CAPE", "grid LCL"}, {"grid LCL", "skew-T"}, {"skew-T", "Stuve"},
    {"Stuve", "tephigram"}, {"tephigram", "hodograph"}, {"hodograph", "trajectory"},
    {"trajectory", "bufkit"}, {"bufkit", "station weather"}, {"station weather", "fronts"},
    {"fronts", "contour"},
    {"tephigram", "cross section"}, {"hodograph", "time section"}, {"trajectory", "map area"},
    {"skew-T", "four panels"},
    {"trajectory", "barbs"}, {"fill", "grid CAPE"}, {"trajectory", "fill"},
    {"trajectory", "station weather"}, {"fronts", "station weather"}, {"skew-T", "grid CAPE"},
    {"tephigram", "trajectory"},
    // Fills after fills (the colour file of the first), label requests after
    // a picture, fronts after a map and after a dashed contour.
    {"fill with file", "fill"}, {"contour", "label requests"}, {"map", "fronts"},
    {"dashed contour", "fronts"}, {"label requests", "map"}, {"fill with file", "dashed contour"},
    {"grid CAPE", "fill with file"}, {"fill", "fill with file"},
    // Lines of several groups after another picture, and a picture after
    // a thinned group.
    {"contour", "setting last"}, {"fill", "thinning"}, {"thinning", "contour"},
    {"contour", "overlay labels"}, {"overlay labels", "fill"}, {"fill", "page in macro"},
    {"page in macro", "contour"},
};

int row_named(const char* name) {
  for (int r = 0; r < kN; ++r)
    if (std::string(kRows[r].name) == name) return r;
  return -1;
}

bool in_short_table(int a, int b) {
  for (const auto& [x, y] : kShortTable)
    if (row_named(x) == a && row_named(y) == b) return true;
  return false;
}

// The whole table, every row after every other, when ZV_ALL_PAIRS is set
// (about 450 jobs, ten minutes and more under the sanitizers); else the
// short table (about 60 jobs).  ZV_PAIRS_ONLY=",AxB,CxD," runs only the
// pairs of those row numbers, ZV_PAIRS_KEEP=folder keeps each job's picture
// and run log there (for finding what leaked).
bool whole_table() {
  const char* e = std::getenv("ZV_ALL_PAIRS");
  return e && *e && *e != '0';
}

// Whether the observation file and the front bulletin could be made (the
// real reports in the shared sample folder); without them the rows that
// need them are left out.
bool g_observations = false;
bool usable(int r) { return !kRows[r].observations || g_observations; }

// Whether row b is run and held to its picture alone.
bool shown(int b) {
  if (!usable(b)) return false;
  if (const char* only = std::getenv("ZV_PAIRS_ONLY"))
    return std::string(only).find("x" + std::to_string(b) + ",") != std::string::npos;
  if (whole_table()) return true;
  for (int a = 0; a < kN; ++a)
    if (in_short_table(a, b)) return true;
  return false;
}

// Whether the picture of row b after row a is held to b's picture alone:
// a row that leaves state on purpose is not followed.
bool compared(int a, int b) {
  if (!usable(a) || !usable(b)) return false;
  if (const char* only = std::getenv("ZV_PAIRS_ONLY"))
    return std::string(only).find("," + std::to_string(a) + "x" + std::to_string(b) + ",") != std::string::npos;
  if (kRows[a].keeps != kNothing) return false;
  return whole_table() || in_short_table(a, b);
}

struct Outcome {
  int status = -1;
  std::string stats;  // the title statistics (rows with statistics)
  int width = 0, height = 0;
  std::vector<int> px;
};

bool write_all(int fd, const void* p, std::size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t w = ::write(fd, c, n);
    if (w <= 0) return false;
    c += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_all(int fd, void* p, std::size_t n) {
  char* c = static_cast<char*>(p);
  while (n > 0) {
    const ssize_t r = ::read(fd, c, n);
    if (r <= 0) return false;
    c += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// The files directly in the program folder as start-up left them: every
// job starts from them, as a new run of the program does (start-up deletes
// the window images and section files an earlier run left).  The files the
// started program holds open are left alone.
struct FolderFiles {
  std::string dir;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents

  static bool held_open(const std::string& name) {
    for (const char* n : {"ZORVANTIX.LOG", "MPFLTN.DAT", "CMDS.OUT", "GRIDRCTY.DAT", "GRIDGDS.DAT"})
      if (name == n) return true;
    return false;
  }
  void take(const std::string& folder) {
    dir = folder;
    files.clear();
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      if (held_open(name)) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      files.emplace_back(name, ss.str());
    }
  }
  void put_back() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      if (held_open(name)) continue;
      bool kept = false;
      for (const auto& f : files) kept = kept || f.first == name;
      if (!kept) std::filesystem::remove(e.path(), ec);
    }
    for (const auto& [name, text] : files) {
      std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
      out << text;
    }
  }
};

FolderFiles& start_files() {
  static FolderFiles f;
  return f;
}

// Runs the macro `call` in a forked copy of the started program, through
// the interpreter's entry for a command line as automatic mode runs its
// last argument; the copy sends back the status, the statistics and the
// whole pane.  A copy that does not end within a minute is killed.
Outcome run_job(MainState& ms, const std::vector<std::string>& calls, bool statistics, std::string& why) {
  std::string call;  // the job's name in the kept files
  for (const std::string& c : calls) call += (c.rfind("OPEN ", 0) == 0 ? std::string("O") : c);
  int fds[2];
  Outcome out;
  if (::pipe(fds) != 0) {
    why = "no pipe";
    return out;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    why = "fork failed";
    return out;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(60);
    start_files().put_back();
    // A job that saves no picture of its own must not show the last one.
    std::error_code gone;
    std::filesystem::remove(start_files().dir + "/PRTFIL/JOBPIC.PNG", gone);
    AUTORUN.FAILURE.clear();
    const int missing = macro_missing_count();
    bool opened = true;
    for (const std::string& c : calls) {
      ms.status = 0;
      text_rows_new_command();
      if (c.rfind("OPEN ", 0) == 0) {
        // A data file opened as automatic mode opens its arguments (a
        // macro ends at an "OPEN" line, so the file changes between lines).
        kit::select_window(PANELS.IWINCUR);
        CAUTOARG = c.substr(5);
        CFGSET.PRCDIR = CAUTOARG;
        ms.cmdbuf = pad("OPEN", LEN_CMDLINE);
        KELDMARA32(ms.stack, ms.nx, ms.ny, ms.cmdbuf, ms.status);
        opened = opened && ms.status == 0;
        continue;
      }
      AUTORUN.AUTOMACRO = c;
      ms.cmdbuf = pad(c, LEN_CMDLINE);
      DSPSET.IFRAME = -1;
      KELDMARA32(ms.stack, ms.nx, ms.ny, ms.cmdbuf, ms.status);
    }
    // A job fails as automatic mode says: its macro not found, or a
    // failure noted on the way.
    const int st = !opened                                                               ? 4
                   : macro_missing_count() != missing                                    ? 2
                   : !std::filesystem::exists(start_files().dir + "/PRTFIL/JOBPIC.PNG") ? 3
                   : AUTORUN.FAILURE.empty()                                            ? 0
                                                                                        : 1;
    std::string stats;
    if (st != 0) {
      stats = AUTORUN.FAILURE.substr(0, 900);  // the failure, told to the parent
    } else if (statistics) {
      char b[160];
      std::snprintf(b, sizeof b, "%.6g %.6g %.6g %.6g", CNTSET.AM, CNTSET.AX, CNTSET.AMEN, CNTSET.SDEV);
      stats = b;
    }
    // The saved picture, loaded into a clean pane of its own size.
    kit::select_window(PANELS.IWINPNL[0]);
    kit::set_area(0.0, 0.0, 1.0, 1.0);
    kit::clear_window(0);
    kit::load_picture(start_files().dir + "/PRTFIL/JOBPIC.PNG");
    const kit::Image im = kit::grab_area();
    if (const char* keep = std::getenv("ZV_PAIRS_KEEP")) {
      std::error_code ec;
      std::filesystem::copy_file(start_files().dir + "/ZORVANTIX.LOG", std::string(keep) + "/" + call + "log",
                                 std::filesystem::copy_options::overwrite_existing, ec);
      std::filesystem::copy_file(start_files().dir + "/PRTFIL/JOBPIC.PNG", std::string(keep) + "/" + call + "png",
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
    const std::int32_t head[4] = {st, static_cast<std::int32_t>(stats.size()), im.width, im.height};
    bool ok = write_all(fds[1], head, sizeof head) && write_all(fds[1], stats.data(), stats.size()) &&
              write_all(fds[1], im.px.data(), im.px.size() * sizeof(int));
    ::close(fds[1]);
    std::fflush(nullptr);
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  std::int32_t head[4] = {0, 0, 0, 0};
  bool ok = read_all(fds[0], head, sizeof head) && head[1] >= 0 && head[1] < 1000 && head[2] >= 0 &&
            head[3] >= 0 && head[2] <= 4000 && head[3] <= 4000;
  if (ok) {
    out.stats.resize(static_cast<std::size_t>(head[1]));
    out.width = head[2];
    out.height = head[3];
    out.px.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    ok = read_all(fds[0], out.stats.data(), out.stats.size()) &&
         read_all(fds[0], out.px.data(), out.px.size() * sizeof(int));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) {
    why = "the job died from signal " + std::to_string(WTERMSIG(status));
    return Outcome{};
  }
  if (!ok) {
    why = "the job sent no picture";
    return Outcome{};
  }
  out.status = head[0];
  return out;
}

// The pixels in which two pictures differ, and the box around them.
std::string difference(const Outcome& a, const Outcome& b) {
  if (a.width != b.width || a.height != b.height) return "picture size differs";
  int n = 0, x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + x;
      if (a.px[i] == b.px[i]) continue;
      ++n;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  if (n == 0) return "";
  std::ostringstream s;
  s << n << " pixels differ in (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
  return s.str();
}

// The job's picture is saved by its last line, before the interpreter's
// prompt at the end of the macro writes on the text row.
std::string macro_text(const std::string& lines) { return "EMAC\n" + lines + "SAVS JOBPIC\n"; }

// The command lines of row b alone, and of row b after row a: one macro of
// both rows' lines, the observation file opened before it when row a needs
// it, or, when only row b needs it, row a's macro (without a picture), the
// file opened and row b's macro.
std::vector<std::string> alone_job(int b) {
  std::vector<std::string> j;
  if (*kRows[b].open) j.push_back(std::string("OPEN ") + kRows[b].open);
  j.push_back("R" + std::to_string(b) + ".");
  return j;
}
std::vector<std::string> pair_job(int a, int b) {
  const std::string pair = "P" + std::to_string(a) + "X" + std::to_string(b) + ".";
  if (!*kRows[a].open && !*kRows[b].open) return {pair};
  if (*kRows[a].open) return {std::string("OPEN ") + kRows[a].open, pair};
  return {"Q" + std::to_string(a) + ".", std::string("OPEN ") + kRows[b].open, "R" + std::to_string(b) + "."};
}

// The macro lines of row b after row a: a row on the observation file
// goes back to the sample run (the first file opened) before a grid row.
std::string pair_lines(int a, int b) {
  std::string l = kRows[a].lines;
  if (*kRows[a].open && !*kRows[b].open) l += "FIL1\n";
  return l + kRows[b].lines;
}

}  // namespace

// The short table names every row as second and every row that keeps
// nothing on purpose as first.
TEST(AllPairs, ShortTableCoversEveryRow) {
  for (const auto& [x, y] : kShortTable) {
    EXPECT_GE(row_named(x), 0) << x;
    EXPECT_GE(row_named(y), 0) << y;
  }
  for (int r = 0; r < kN; ++r) {
    bool first = false, second = false;
    for (int o = 0; o < kN; ++o) {
      first = first || in_short_table(r, o);
      second = second || in_short_table(o, r);
    }
    EXPECT_EQ(first, kRows[r].keeps == kNothing) << kRows[r].name;
    EXPECT_TRUE(second) << kRows[r].name;
  }
}

TEST(AllPairs, EveryLineDrawsTheSameAloneAndAfterEveryOther) {
  if (zvtest::ran_in_fresh_process(900)) return;
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  // A smaller window than the shipped settings' 1366 by 768.
  {
    std::istringstream in(pd.read_text("USER/ZORVCFG.DAT"));
    std::string text, line;
    for (int n = 1; std::getline(in, line); ++n) text += (n == 101 ? "700" : n == 102 ? "480" : line) + "\n";
    pd.write_text("USER/ZORVCFG.DAT", text);
  }
  // (a macro of EMAC alone is a job with nothing to run: it fails)
  pd.write_text("MACROS/NOTHING.CMD", "# the program started, the file open\nEMAC\nWAIT\n");
  g_observations = zvtest::write_observations(pd);
  for (int a = 0; a < kN; ++a) {
    pd.write_text("MACROS/R" + std::to_string(a) + ".CMD", macro_text(kRows[a].lines));
    pd.write_text("MACROS/Q" + std::to_string(a) + ".CMD", std::string("EMAC\n") + kRows[a].lines);
    for (int b = 0; b < kN; ++b)
      if (compared(a, b))
        pd.write_text("MACROS/P" + std::to_string(a) + "X" + std::to_string(b) + ".CMD",
                      macro_text(pair_lines(a, b)));
  }
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  auto ms = std::make_unique<MainState>();
  // The program as automatic mode starts it: the sample run opened by its
  // argument, then a macro that does nothing.
  const char* argv[] = {"zorvantix", "26121200.SYN", "NOTHING."};
  ASSERT_EQ(START_UP(*ms, 3, argv), -1);
  install_shell_services(*ms);
  {
    int st = -1;
    run_automatic_mode(*ms, st);
    ASSERT_EQ(st, 0) << pd.read_text("ZORVANTIX.LOG");
  }
  start_files().take(pd.path());

  const auto start = std::chrono::steady_clock::now();
  std::vector<Outcome> alone(kN);
  for (int b = 0; b < kN; ++b) {
    if (!shown(b)) continue;
    std::string why;
    alone[static_cast<std::size_t>(b)] = run_job(*ms, alone_job(b), kRows[b].statistics, why);
    const Outcome& o = alone[static_cast<std::size_t>(b)];
    ASSERT_EQ(o.status, 0) << kRows[b].name << " alone: " << why << o.stats;
    EXPECT_FALSE(o.px.empty()) << kRows[b].name;
  }
  int pairs = 0;
  for (int a = 0; a < kN; ++a)
    for (int b = 0; b < kN; ++b) {
      if (!compared(a, b)) continue;
      std::string why;
      const bool before = kRows[b].shows_before;
      if (before && alone[static_cast<std::size_t>(a)].px.empty()) {
        alone[static_cast<std::size_t>(a)] = run_job(*ms, alone_job(a), kRows[a].statistics, why);
        ASSERT_EQ(alone[static_cast<std::size_t>(a)].status, 0) << kRows[a].name << " alone: " << why;
      }
      const Outcome o =
          run_job(*ms, pair_job(a, b), kRows[b].statistics, why);
      const Outcome& ref = alone[static_cast<std::size_t>(before ? a : b)];
      const std::string pair = std::string(kRows[b].name) + " after " + kRows[a].name;
      ++pairs;
      EXPECT_EQ(o.status, 0) << pair << ": " << why << o.stats;
      if (o.status != 0) continue;
      EXPECT_EQ(difference(o, ref), "") << pair;
      if (!before) {
        EXPECT_EQ(o.stats, ref.stats) << pair << ": title statistics";
      }
    }
  if (!std::getenv("ZV_PAIRS_ONLY")) {
    EXPECT_GE(pairs, 20);
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d pairs in %.1f s\n", pairs, took);
  SHUTDOWN(0);
  UnitTable::instance().close_all();
  runlog_close();
}

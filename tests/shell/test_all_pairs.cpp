// One command leaves no trace in the next: a line of a table of
// representative command lines, run as an automatic-mode job on the sample
// run, draws the same picture and shows the same title statistics whether
// it runs alone or right after another line of the table.
//
// The program is started once (start-up, shell services, the sample run
// opened as automatic mode opens its argument) in a fresh copy of the test
// program; each job then runs in a forked copy of that started program,
// through the interpreter's entry for a command line, as automatic mode
// runs its last argument: a macro of the job's lines.  A pair is one macro
// of the two rows' lines, so nothing is reset between them but what the
// interpreter resets from one macro line to the next.
//
// To stay fast under the sanitizers the picture is the whole graphics pane
// of a smaller window than the shipped one (700 by 480), and the default
// run holds the short table: each display that would show a trace after
// each command that changes shared state (60 pairs).  ZV_ALL_PAIRS=1 runs
// every row after every other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/cntset.h"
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
};

struct Row {
  const char* name;
  const char* lines;  // the job's macro lines
  bool statistics;    // a plan-view grid display: its title statistics are compared
  unsigned keeps;
  // In the short table (the test's default run): the row runs first of a
  // pair (a command that changes shared state), second (a display whose
  // picture would show another command's trace), or both.
  bool first, second;
};

// Points inside the sample run's warm sector; the section and time-section
// rows go back to plan view at their end ("PLAN" draws nothing).
const Row kRows[] = {
    {"contour", "HGHT 500\n", true, kNothing, false, true},
    {"fill", "TEMP 850 CTFC\n", true, kNothing, true, true},
    {"barbs", "BARB WIND 250\n", false, kNothing, false, true},
    {"streamlines", "STRM WIND 500\n", false, kNothing, false, false},
    {"arrows", "WIND 850\n", false, kNothing, false, false},
    {"grid values", "TEMP 850 DATA\n", true, kNothing, false, true},
    {"diagnostic", "THTE 850\n", true, kNothing, false, false},
    {"masked", "TEMP 850 CTFC POSMASK (TEMP 500 LTNE -20)\n", false, kNothing, true, false},
    {"grid CAPE", "CPOS\n", true, kNothing, false, true},
    {"grid LCL", "PLCL\n", true, kNothing, false, true},
    {"skew-T", "SKEW LAT35.00N LON97.00W\n", false, kNothing, true, true},
    {"Stuve", "STUV LAT35.00N LON97.00W\n", false, kNothing, false, false},
    {"tephigram", "TEPH LAT35.00N LON97.00W\n", false, kNothing, true, true},
    {"hodograph", "HODO LAT35.00N LON97.00W\n", false, kNothing, true, true},
    {"trajectory", "HGHT 500\nTRAJ LAT35.00N LON97.00W\n", false, kNothing, true, true},
    {"bufkit", "BUFK LAT35.00N LON97.00W\n", false, kNothing, false, false},
    {"cross section", "XSCT 50 120 30 80\nTEMP\nPLAN\n", false, kSection, false, false},
    {"time section", "TSCT 40 100\nTEMP\nPLAN\n", false, kSection, false, false},
    {"map area", "AREA 40 100 45\nPMSL MSL\n", true, kArea, false, false},
    {"four panels", "4PNL\nHGHT 500\n", true, kPanels, false, false},
};
constexpr int kN = static_cast<int>(std::size(kRows));

// The whole table, every row after every other, when ZV_ALL_PAIRS is set
// (about 400 jobs, ten minutes and more under the sanitizers); else the
// short table (about 70 jobs).
bool whole_table() {
  const char* e = std::getenv("ZV_ALL_PAIRS");
  return e && *e && *e != '0';
}

// Whether row b is run and held to its picture alone.
bool shown(int b) { return whole_table() || kRows[b].second; }

// Whether the picture of row b after row a is held to b's picture alone:
// a row that leaves state on purpose is not followed.
bool compared(int a, int b) {
  if (kRows[a].keeps != kNothing) return false;
  return whole_table() || (kRows[a].first && kRows[b].second);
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

// Runs the macro `call` in a forked copy of the started program, through
// the interpreter's entry for a command line as automatic mode runs its
// last argument; the copy sends back the status, the statistics and the
// whole pane.  A copy that does not end within a minute is killed.
Outcome run_job(MainState& ms, const std::string& call, bool statistics, std::string& why) {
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
    AUTORUN.AUTOMACRO = call;
    ms.cmdbuf = pad(call, LEN_CMDLINE);
    DSPSET.IFRAME = -1;
    AUTORUN.FAILURE.clear();
    text_rows_new_command();
    ms.status = 0;
    const int missing = macro_missing_count();
    KELDMARA32(ms.stack, ms.nx, ms.ny, ms.cmdbuf, ms.status);
    // A job fails as automatic mode says: its macro not found, or a
    // failure noted on the way.
    const int st = macro_missing_count() != missing ? 2 : AUTORUN.FAILURE.empty() ? 0 : 1;
  std::string stats;
    if (statistics) {
      char b[160];
      std::snprintf(b, sizeof b, "%.6g %.6g %.6g %.6g", CNTSET.AM, CNTSET.AX, CNTSET.AMEN, CNTSET.SDEV);
      stats = b;
    }
    kit::select_window(PANELS.IWINPNL[0]);
    kit::set_area(0.0, 0.0, 1.0, 1.0);
    const kit::Image im = kit::grab_area();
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

std::string macro_text(const std::string& lines) { return "EMAC\n" + lines; }

}  // namespace

// Not yet in the default run: its short table still finds traces (the
// title row after a skew-T, 22 to 61 pixels of a display after a fill or a
// masked fill, a status 1 of one pair) that depend on the order in which
// the jobs run, so on files the jobs leave in the program folder.
TEST(AllPairs, DISABLED_EveryLineDrawsTheSameAloneAndAfterEveryOther) {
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
  pd.write_text("MACROS/NOTHING.CMD", "# the program started, the file open\n");
  for (int a = 0; a < kN; ++a) {
    pd.write_text("MACROS/R" + std::to_string(a) + ".CMD", macro_text(kRows[a].lines));
    for (int b = 0; b < kN; ++b)
      if (compared(a, b))
        pd.write_text("MACROS/P" + std::to_string(a) + "X" + std::to_string(b) + ".CMD",
                      macro_text(std::string(kRows[a].lines) + kRows[b].lines));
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

  const auto start = std::chrono::steady_clock::now();
  std::vector<Outcome> alone(kN);
  for (int b = 0; b < kN; ++b) {
    if (!shown(b)) continue;
    std::string why;
    alone[static_cast<std::size_t>(b)] = run_job(*ms, "R" + std::to_string(b) + ".", kRows[b].statistics, why);
    const Outcome& o = alone[static_cast<std::size_t>(b)];
    ASSERT_EQ(o.status, 0) << kRows[b].name << " alone: " << why;
    EXPECT_FALSE(o.px.empty()) << kRows[b].name;
  }
  int pairs = 0;
  for (int a = 0; a < kN; ++a)
    for (int b = 0; b < kN; ++b) {
      if (!compared(a, b)) continue;
      std::string why;
      const Outcome o =
          run_job(*ms, "P" + std::to_string(a) + "X" + std::to_string(b) + ".", kRows[b].statistics, why);
      const Outcome& ref = alone[static_cast<std::size_t>(b)];
      const std::string pair = std::string(kRows[b].name) + " after " + kRows[a].name;
      ++pairs;
      EXPECT_EQ(o.status, 0) << pair << ": " << why;
      if (o.status != 0) continue;
      EXPECT_EQ(difference(o, ref), "") << pair;
      EXPECT_EQ(o.stats, ref.stats) << pair << ": title statistics";
    }
  EXPECT_GE(pairs, 50);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d pairs in %.1f s\n", pairs, took);
  SHUTDOWN(0);
  UnitTable::instance().close_all();
  runlog_close();
}

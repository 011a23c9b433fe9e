/*
 * Runs one test of the whole program twice over: the test process starts itself again as a child,
 * and there a timer-driven list of steps acts on the program while the program's own event loop
 * runs. Each step acts once, is polled until its condition holds, and hands over to the next; the
 * last one, or a timeout, leads to QUIT being typed. The two processes share no memory: the child
 * appends facts to a file in the program folder, and the parent reads them with the run log once
 * the child has ended. The main-window fixture at the end works in the test's own process instead.
 */
#include "support/window_steps.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/window_lines.h"
#include "support/window_test.h"
#include "support/xserver.h"

namespace fs = std::filesystem;

namespace zvtest {

// Splits at the first '=', so a value may itself contain one: "a=b=c" gives key "a" and value
// "b=c". Lines without '=' are dropped, a repeated key keeps its last value, and a file that
// cannot be opened gives an empty map.
Facts read_facts(const std::string& path) {
  Facts f;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) f[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return f;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
// "aaa".
int count_of(const std::string& hay, std::string_view needle) {
  int n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// Must come before the program's entry is called: it merely arms a timer, and the steps run once
// the event loop turns.
void WindowDriver::start() {
  build();
  at_ = 0;
  begin_step();
}

// The file is opened and closed for each fact, so what was noted survives a child that is killed
// or leaves through _exit.
void WindowDriver::note(const std::string& key, const std::string& value) const {
  std::ofstream out(folder_ + "/items_facts.txt", std::ios::app);
  out << key << '=' << value << '\n';
}

std::string WindowDriver::log() const { return read_all(folder_ + "/ZORVANTIX.LOG"); }

void WindowDriver::shot(const std::string& name) const {
  kit::Image img;
  if (kit::window_test::screen_screenshot(img))
    kit::write_image((fs::current_path() / ("window_" + tag_ + "_" + name + ".png")).string(), img);
}

bool WindowDriver::dialog_up(int dialog) {
  int x = 0, y = 0, w = 0, h = 0;
  return kit::window_test::window_place(dialog, x, y, w, h);
}

// Adds the window's place on the screen to the control's place in the window. A window at x 100
// with a control at 20, 51 wide, gives 100 + 20 + 25 = 145.
bool WindowDriver::control_centre(int dialog, int field, int& x, int& y) {
  int dx = 0, dy = 0, dw = 0, dh = 0, cx = 0, cy = 0, cw = 0, ch = 0;
  if (!kit::window_test::window_place(dialog, dx, dy, dw, dh)) return false;
  if (!kit::window_test::control_box(dialog, field, cx, cy, cw, ch)) return false;
  x = dx + cx + cw / 2;
  y = dy + cy + ch / 2;
  return true;
}

// Fits a step's done(): each false answer leaves the click unmade, so polling again cannot click
// twice. The centre is worked out again after the pointer has moved, because a window that shifted
// in between would take the click at the wrong spot.
bool WindowDriver::click_control(int dialog, int field) {
  int x = 0, y = 0, x2 = 0, y2 = 0;
  if (!kit::window_test::window_viewable(dialog) || !control_centre(dialog, field, x, y)) return false;
  if (!kit::window_test::move_pointer(x, y) || !kit::window_test::pointer_in(dialog)) return false;
  // still there (a window manager may have moved it meanwhile)
  if (!control_centre(dialog, field, x2, y2) || x2 != x || y2 != y) return false;
  return kit::window_test::click_at(x, y);
}

// Tries points 40 pixels apart, from the bottom row upwards and from left to right. For a 900 by
// 600 window at 0,0 the first try is (20, 560). When the rectangle covers every point tried, px
// and py stay as they were.
bool WindowDriver::main_point_outside(int x, int y, int w, int h, int& px, int& py) {
  int mx = 0, my = 0, mw = 0, mh = 0;
  if (!kit::window_test::window_place(0, mx, my, mw, mh)) return false;
  for (int ty = my + mh - 40; ty > my + 60; ty -= 40)
    for (int tx = mx + 20; tx < mx + mw - 20; tx += 40)
      if (tx < x || tx >= x + w || ty < y || ty >= y + h) {
        px = tx;
        py = ty;
        return true;
      }
  return false;
}

void WindowDriver::type_beside(int x, int y, int w, int h, const std::string& keys) {
  int px = 0, py = 0;
  if (main_point_outside(x, y, w, h, px, py)) kit::window_test::move_pointer(px, py);
  kit::window_test::type_keys(keys);
}

void WindowDriver::click_command_bar() {
  int mx = 0, my = 0, mw = 0, mh = 0, cx = 0, cy = 0, cw = 0, ch = 0;
  if (kit::window_test::window_place(0, mx, my, mw, mh) && kit::window_test::control_box(101, 1001, cx, cy, cw, ch))
    kit::window_test::click_at(mx + cx + cw / 2, my + cy + ch / 2);
}

void WindowDriver::window_up_and_recording() {
  steps_.push_back(main_window_up());
  // done() is true at the first look, since act() has already switched the recording on.
  steps_.push_back({"record", [] { kit::record_drawing(true); }, [] { return true; }, 1000});
}

void WindowDriver::wait_idle(const std::string& tag) {
  steps_.push_back({tag + " idle", [] {},
                    [this] {
                      if (!nothing_holds() || !waits_for_command(log())) return false;
                      // Gives pending drawing time to settle. The next poll is not scheduled until
                      // done() returns, so this nested pump cannot start the same step's check
                      // again.
                      kit::window_test::pump(300);
                      return true;
                    },
                    60000});
}

void WindowDriver::open_model(const std::string& tag, const std::string& name, std::function<void()> then) {
  steps_.push_back({tag,
                    [this, name] {
                      // The answer has to be queued before the click, or the chooser would be
                      // shown and wait for a person.
                      kit::window_test::queue_file(folder() + "/MODEL/" + name);
                      kit::window_test::click_button(kit::kBtnOpen);
                    },
                    [this, name, then] {
                      // An idle log is not enough, as it may still be idle from before the click;
                      // the file's name in the status bar ties the state to this open.
                      if (!nothing_holds() || !waits_for_command(log()) ||
                          kit::window_test::status_shown().find(name) == std::string::npos)
                        return false;
                      kit::window_test::pump(300);
                      if (then) then();
                      return true;
                    },
                    60000});
}

void WindowDriver::type_line(const std::string& tag, const std::string& line, Until until,
                             std::function<void()> before, std::function<void(const std::string&)> then) {
  static constexpr std::string_view kLoop = "BEGIN LOOP TO PROCESS COMMANDS";
  static constexpr std::string_view kPlot = " CTOUR PLOT ";
  wait_idle(tag);
  steps_.push_back({tag,
                    [this, line, before] {
                      // Runs before the log is measured, so anything it causes to be logged by
                      // then is not taken for output of the typed line.
                      if (before) before();
                      const std::string l = log();
                      from_ = l.size();
                      plots_ = count_of(l, kPlot);
                      kit::window_test::type_keys(line + "\n");
                    },
                    [this, tag, until, then] {
                      // For Waiting, one loop line past from_ does not suffice: the last loop line
                      // must begin at least 40 characters after the first one there. With the
                      // first at 1000, a last one at 1000 or 1039 keeps the step polling, and one
                      // at 1040 passes.
                      const std::string l = log();
                      if (until == Until::Picture) {
                        // Compares with the count taken just before typing, so plots from earlier
                        // lines do not end the step.
                        if (count_of(l, kPlot) <= plots_) return false;
                      } else if (l.size() <= from_ || line_run_after(l, from_).empty() || !waits_for_command(l) ||
                                 l.rfind(kLoop) < l.find(kLoop, from_) + 40) {
                        // the loop's line must be a new one, after the line run
                        return false;
                      }
                      kit::window_test::pump(300);
                      note(tag + "_ran", line_run_after(l, from_));
                      if (then) then(l);
                      return true;
                    },
                    60000});
}

void WindowDriver::begin_step() {
  if (at_ >= steps_.size()) {
    note("finished", "1");
    return quit();
  }
  // The limit starts before act() runs, so the 100 ms delay and the time act() takes both count
  // against it.
  deadline_ = Clock::now() + std::chrono::milliseconds(steps_[at_].limit_ms);
  kit::window_test::after(100, [this] {
    steps_[at_].act();
    schedule(200);
  });
}

void WindowDriver::schedule(int ms) {
  kit::window_test::after(ms, [this] { poll(); });
}

void WindowDriver::poll() {
  // Looked at before the deadline, so a step whose state arrives late but is there at this look
  // still counts as taken.
  if (steps_[at_].done()) {
    ++at_;
    return begin_step();
  }
  if (Clock::now() > deadline_) {
    // expect_finished looks for this key. This path reaches quit() without passing through
    // begin_step(), so "finished" is not noted after a timeout.
    note("timeout", steps_[at_].name);
    note("timeout_focus", kit::window_test::command_has_focus() ? "command bar" : "elsewhere");
    note("timeout_field", kit::window_test::text_shown(101, 1001));
    note("timeout_modal", kit::window_test::modal_title());
    shot("timeout");
    // the run log beside the screenshot, for the failure's trace
    {
      // With an error code the copy does not throw when the log is absent, and the winding down
      // goes on.
      std::error_code ec;
      fs::copy_file(folder_ + "/ZORVANTIX.LOG", fs::current_path() / ("window_" + tag_ + "_timeout.log"),
                    fs::copy_options::overwrite_existing, ec);
    }
    // the rest is skipped: the program is asked to end once nothing holds
    // it (keys typed meanwhile go to the holding window, not the command
    // bar); a program that has not ended 20 s on is ended by the alarm
    // signal, so that a failing run does not wait for the test's limit
    ::alarm(20);
    // The deadline now bounds the closing of windows; its 10 s end before the 20 s alarm, which
    // leaves time for QUIT to work.
    deadline_ = Clock::now() + std::chrono::seconds(10);
    return wind_down();
  }
  schedule(200);
}

void WindowDriver::wind_down() {
  if (!nothing_holds() && Clock::now() < deadline_) {
    unwind();
    kit::window_test::after(200, [this] { wind_down(); });
    return;
  }
  // Empties the command field first, so that QUIT is not appended to a half-typed line.
  kit::window_test::type_in_dialog(101, 1001, "");
  quit();
}

void WindowDriver::quit() {
  kit::window_test::type_text("QUIT");
  kit::window_test::press_enter();
}

void drive_program(const std::string& folder, WindowDriver& driver, const std::function<int()>& main_fn) {
  zv::set_program_folder(folder);
  kit::reset();
  // Stays 101 when no window backend starts; run_window_child turns that status into a skip.
  int st = 101;
  if (kit::display_available() && kit::start_for_program(true) == kit::BackendKind::Window) {
    driver.start();
    st = main_fn();
  }
  // _exit runs no destructors or exit handlers and does not flush stdio, so buffered output would
  // be lost without this.
  std::fflush(nullptr);
  ::_exit(st & 0xff);
}

// Null when the variable is unset, which is how run_program_if_child recognises the test's own
// process.
const char* window_child_folder() { return std::getenv("ZV_WINDOW_CHILD"); }

WindowRun run_window_child(const std::string& folder, bool wm, int limit_s) {
  WindowRun r;
  XServer server;
  r.skip = server.start();
  if (r.skip.empty() && wm) r.skip = server.start_window_manager();
  if (!r.skip.empty()) return r;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // Null outside a running test, so this must be called from within one.
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + t->test_suite_name() + "." + t->name();
  r.status = run_child(
      [&] {
        ::setenv("ZV_WINDOW_CHILD", folder.c_str(), 1);
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        ::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails, since a successful call does not return.
        return 104;
      },
      limit_s, r.why);
  server.stop();
  if (r.status == 101) r.skip = "the window backend did not open the private display";
  r.facts = read_facts(folder + "/items_facts.txt");
  r.log = read_all(folder + "/ZORVANTIX.LOG");
  std::ostringstream seen;
  for (const auto& [k, v] : r.facts) seen << "  " << k << " = " << v << '\n';
  r.seen = seen.str();
  return r;
}

namespace {

// The child ended by itself with status 0 after every step was taken.
void expect_finished(const WindowRun& run) {
  // A fatal assertion leaves just this function, so run() has to ask for the failure itself.
  ASSERT_GE(run.status, 0) << run.why;
  EXPECT_EQ(run.status, 0);
  const auto timeout = run.facts.find("timeout");
  EXPECT_TRUE(timeout == run.facts.end()) << "step not taken in time: " << (timeout == run.facts.end() ? "" : timeout->second);
  const auto finished = run.facts.find("finished");
  EXPECT_TRUE(finished != run.facts.end() && finished->second == "1");
}

}  // namespace

void WindowTestRun::skip(const std::string& why) { ZV_SKIP_MISSING() << why; }

bool WindowTestRun::run(const std::string& folder, bool wm, int limit_s) {
  result_ = run_window_child(folder, wm, limit_s);
  // A return inside skip() cannot end the caller, hence the explicit false here and the test's own
  // check of the result.
  if (!result_.skip.empty()) {
    skip(result_.skip);
    return false;
  }
  // Set before the checks so that their failures carry it, and kept in a member so that it
  // outlasts this call and covers the test's later checks.
  trace_.emplace(__FILE__, __LINE__, "what the driver saw:\n" + result_.seen);
  expect_finished(result_);
  // Fatal failures alone give false, such as a negative status; a timeout or a non-zero status is
  // recorded and the test goes on.
  return !::testing::Test::HasFatalFailure();
}

void MainWindowTest::SetUpTestSuite() { skip_ = shared_xserver(); }

void MainWindowTest::SetUp() {
  if (!skip_.empty()) ZV_SKIP_MISSING() << skip_;
  kit::reset();
  kit::register_window_backend();
  if (kit::start(kit::BackendKind::Window) != kit::BackendKind::Window)
    ZV_SKIP_MISSING() << "the window backend did not open the display";
  kit::RootOptions r;
  r.title = "ZORVANTIX";
  r.menu_id = menu_;
  r.width = 900;
  r.height = 600;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  kit::window_test::pump(100);
}

// GoogleTest calls this after a skipped or failed SetUp too, so it may run with no main window
// open.
void MainWindowTest::TearDown() {
  kit::unregister_window_backend();
  kit::start(kit::BackendKind::Headless);
  kit::reset();
}

// Trailing blanks and line ends are trimmed first, otherwise a log ending in a newline would have
// an empty last line. An empty log answers false.
bool waits_for_command(const std::string& log) {
  std::string_view l = log;
  while (!l.empty() && (l.back() == '\n' || l.back() == '\r' || l.back() == ' ')) l.remove_suffix(1);
  const std::size_t nl = l.find_last_of('\n');
  return l.substr(nl == std::string_view::npos ? 0 : nl + 1).find("BEGIN LOOP TO PROCESS COMMANDS") !=
         std::string_view::npos;
}

bool nothing_holds() {
  bool above = false;
  return kit::window_test::holding_window(above).empty();
}

Step main_window_up() {
  return {"main window", [] {},
          [] {
            return !kit::window_test::status_shown().empty() && !kit::window_test::button_greyed(kit::kBtnOpen) &&
                   kit::window_test::window_viewable(0);
          },
          30000};
}

}  // namespace zvtest

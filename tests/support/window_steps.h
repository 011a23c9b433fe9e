#pragma once
// The whole program in a window under a private Xvfb display (with a window
// manager, twm, or without), driven as a person would from inside its own
// event loop: a list of steps, each acted once and then polled until the
// state it waits for is there (each wait bounded).  What the driver sees is
// written as key=value lines into a facts file of the program folder, which
// the test reads once the program has ended.
//
// The program runs in a fresh child process: the test program started again
// with ZV_WINDOW_CHILD naming the program folder and a filter naming the
// test, so its global state never reaches the other tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvtest {

using Facts = std::map<std::string, std::string>;

Facts read_facts(const std::string& path);
std::string read_all(const std::string& path);
int count_of(const std::string& hay, std::string_view needle);

// One step of the user: act once, then poll until done() answers true (or
// the time limit passes, which is noted and ends the run).
struct Step {
  std::string name;
  std::function<void()> act;
  std::function<bool()> done;
  int limit_ms = 20000;
};

// The first step of a window test: the main window is up, its status bar
// written and the Open button ready (the program has started).
Step main_window_up();

// True when the run log's last line is the main loop's: the program waits
// for the next command.
bool waits_for_command(const std::string& log);
// True when no window holds the program (a message box, a dialog it waits
// on, a selection window).
bool nothing_holds();

class WindowDriver {
 public:
  WindowDriver(std::string folder, std::string tag) : folder_(std::move(folder)), tag_(std::move(tag)) {}
  virtual ~WindowDriver() = default;
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  // Builds the steps and takes the first once the window system runs.
  void start();

  void note(const std::string& key, const std::string& value) const;
  std::string log() const;
  const std::string& folder() const { return folder_; }
  // The whole screen into window_<tag>_<name>.png of the working folder.
  void shot(const std::string& name) const;
  // True when a dialog's window (0: the main window) is shown.
  static bool dialog_up(int dialog);
  // Where the centre of a control of a shown dialog lies on the screen.
  static bool control_centre(int dialog, int field, int& x, int& y);
  // A click of the server's pointer on a control of a shown dialog, made
  // only once the dialog is on the screen (a window manager maps a new
  // window after framing it; until then a click at its place reaches the
  // window below) and the pointer, moved to the control, lies on the dialog
  // there.  False, with nothing clicked, while that is not so: the step
  // asks again at its next look.
  static bool click_control(int dialog, int field);
  // A place of the main window on the screen outside the given rectangle
  // (the window that holds the program), where a person's pointer may rest.
  static bool main_point_outside(int x, int y, int w, int h, int& px, int& py);
  // Keys typed with the pointer on the main window, outside the rectangle.
  static void type_beside(int x, int y, int w, int h, const std::string& keys);
  // A click of the server's pointer at the centre of the command bar's
  // field.
  static void click_command_bar();

 protected:
  virtual void build() = 0;
  // The first steps of a test that looks at what is drawn: the main window
  // up, then the drawing recorded from there on.
  void window_up_and_recording();
  // A step "<tag> idle": done once nothing holds the program and it waits
  // for the next command.
  void wait_idle(const std::string& tag);
  // The toolbar's Open button, its file chooser answered with
  // MODEL/<name>: done once nothing holds the program, it waits for the
  // next command and the status bar names the file; then `then` runs.
  void open_model(const std::string& tag, const std::string& name, std::function<void()> then = {});
  // What a typed line waits for: a contour plot more in the run log, or
  // the program waiting for the next command again after running a line.
  enum class Until { Picture, Waiting };
  // A line typed with the server's keyboard, then Enter, once the program
  // waits for the next command (a step "<tag> idle" first): `before` runs
  // just before the keys, then from_ and plots_ take the run log's size
  // and its count of contour plots.  Once the line is done (until), the
  // line the log shows run since from_ is noted as <tag>_ran and `then`
  // runs with the log.
  void type_line(const std::string& tag, const std::string& line, Until until, std::function<void()> before = {},
                 std::function<void(const std::string&)> then = {});
  std::vector<Step> steps_;
  // The run log's size and its count of contour plots when the last line
  // was typed (or a step that starts a picture began).
  std::size_t from_ = 0;
  int plots_ = 0;
  // Called when a step was not taken in time, before the program is asked
  // to end (and again while a window still holds it): closes what holds
  // the program.
  virtual void unwind() {}

 private:
  using Clock = std::chrono::steady_clock;
  void begin_step();
  void schedule(int ms);
  void poll();
  void quit();
  void wind_down();

  std::string folder_, tag_;
  std::size_t at_ = 0;
  Clock::time_point deadline_{};
};

// The child's side: the program folder set, the window backend started on
// the private display, the driver started and the program's entry run
// (main_fn); the child process ends with its status (101 when the backend
// cannot open the display).
[[noreturn]] void drive_program(const std::string& folder, WindowDriver& driver, const std::function<int()>& main_fn);

// The folder the child process is to run the program in ("" in the test's
// own process).
const char* window_child_folder();

struct WindowRun {
  std::string skip;  // why the test is skipped (no Xvfb, no twm, no backend)
  int status = -1;   // the child's exit status, -1 when killed (why says so)
  std::string why;
  Facts facts;       // what the driver saw
  std::string seen;  // the same, one per line, for a failure's trace
  std::string log;   // the program's run log (ZORVANTIX.LOG) as it ended
};
// The test's side: a private display (and twm when wm), the current test
// run again in a child process on the program folder, within limit_s
// seconds; then the facts.
WindowRun run_window_child(const std::string& folder, bool wm, int limit_s);

// The test's side of a window test of the whole program once its program
// folder is ready (ProgramWindow of window_program.h prepares it).
class WindowTestRun {
 public:
  // The test's run again in a child process on the folder, on the desktop
  // (wm: with twm), within limit_s seconds.  True when the test goes on to
  // its checks; false when it ends here: skipped by the missing-thing rule
  // (no Xvfb, no twm, no backend) or the program did not finish every step
  // (the failures recorded).  From then on a failure shows what the driver
  // saw.
  bool run(const std::string& folder, bool wm, int limit_s);
  // What the driver saw.
  Facts& facts() { return result_.facts; }
  // The program's run log as it ended.
  const std::string& log() const { return result_.log; }

 private:
  void skip(const std::string& why);
  WindowRun result_;
  std::optional<::testing::ScopedTrace> trace_;
};

// The fixture of tests that show the program's windows themselves, in the
// window backend on the private display the test program shares: before
// each test the main window (900 by 600, with the program's menu unless
// the fixture asks for none); after it, the headless backend again.  A
// fixture of its own calls SetUp first and goes on only when the test is
// neither skipped nor failed, and calls TearDown last.
class MainWindowTest : public ::testing::Test {
 protected:
  // menu: the main window's menu (0: none)
  explicit MainWindowTest(int menu = 30001) : menu_(menu) {}
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

 private:
  int menu_;
  static inline std::string skip_;
};

// The desktops a window test runs on: the private display without a
// window manager, and with twm.
struct Desktop {
  const char* tag;
  bool wm;
};
inline constexpr Desktop kDesktops[] = {{"nowm", false}, {"twm", true}};
// The test name of a desktop (its tag).
inline std::string desktop_name(const ::testing::TestParamInfo<Desktop>& i) { return i.param.tag; }

}  // namespace zvtest

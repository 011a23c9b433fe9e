// The whole program in a window under a private Xvfb display, driven as a
// user would: open the sample run with the toolbar's Open button, type
// "HGHT 500" into the command bar, press Enter, look at the picture, resize
// the window (the picture is drawn again at the new size), rest the pointer
// on a toolbar button for its tip (at start and after switching to four
// panels and back), and end with an exit word.  The program runs in a fresh child process (this test program
// started again for it, entering MAIN__ with no arguments, interactive), so
// a stuck run is killed after a time limit and nothing other tests left
// behind reaches it.  Skipped when the
// window backend is not built or Xvfb is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "common/coltab.h"
#include "common/paths.h"
#include "common/panels.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "shell/startup.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "support/window_steps.h"
#include "support/xserver.h"
#include "support/missing.h"
#include "support/window_test.h"

namespace fs = std::filesystem;

namespace {

// Pixels of the screenshot inside the rectangle that differ from background.
int count_not(const kit::Image& img, int x0, int y0, int w, int h, int background) {
  int n = 0;
  for (int y = std::max(y0, 0); y < y0 + h && y < img.height; ++y)
    for (int x = std::max(x0, 0); x < x0 + w && x < img.width; ++x)
      if (img.at(x, y) != background) ++n;
  return n;
}

// What the child saw, handed to the test as "key=value" lines.
using zvtest::Facts;
using zvtest::read_all;
using zvtest::read_facts;

std::string last_log_line(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) last = line;
  }
  return last;
}

// The user of the child process.  Every step polls the screen every 100 ms
// from the window system's loop (window_test::after) and gives up after its
// time limit; a given-up step records why and asks the program to end.
class Driver {
 public:
  Driver(std::string data_file, std::string facts_path, std::string shot1, std::string shot2)
      : data_file_(std::move(data_file)), facts_(std::move(facts_path)), shot1_(std::move(shot1)),
        shot2_(std::move(shot2)) {}

  void start() { next(0, 20000); }

 private:
  using Clock = std::chrono::steady_clock;

  void note(const std::string& key, const std::string& value) {
    std::ofstream out(facts_, std::ios::app);
    out << key << '=' << value << '\n';
  }
  void next(int step, int limit_ms) {
    step_ = step;
    deadline_ = Clock::now() + std::chrono::milliseconds(limit_ms);
    schedule(100);
  }
  void schedule(int ms) {
    kit::window_test::after(ms, [this] { poll(); });
  }
  // Non-background pixels of graphics panel 1 on the screen; -1 without a
  // screenshot.
  int panel_pixels(kit::Image* keep = nullptr) {
    kit::Image shot;
    int cx = 0, cy = 0;
    if (!kit::window_test::screenshot(shot, cx, cy)) return -1;
    kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINPNL[0]);
    if (pi.width <= 0 || pi.height <= 0) return -1;
    int n = count_not(shot, cx + pi.x, cy + pi.y, pi.width, pi.height, zv::COLTAB.IBKGCLR);
    if (keep) *keep = std::move(shot);
    return n;
  }
  void give_up(const std::string& why) {
    note("timeout", std::to_string(step_) + " " + why);
    step_ = 99;
    quit();
  }
  void quit() {
    kit::window_test::type_text("QUIT");
    kit::window_test::press_enter();
  }
  void poll() {
    const bool late = Clock::now() > deadline_;
    const std::string status = kit::window_test::status_shown();
    switch (step_) {
      case 0:  // the main window is up: the pointer rests on a toolbar button
        if (!status.empty() && !kit::window_test::button_greyed(40101)) {
          kit::window_test::hover_button(40123);
          return next(10, 4000);
        }
        if (late) return give_up("main window");
        break;
      case 10:  // its tip comes up; then open the sample run with the toolbar
        if (const std::string tip = kit::window_test::tooltip_visible(); !tip.empty() || late) {
          note("tip_start", tip);
          note("start_status", status);
          {
            const kit::WindowInfo a = kit::window_info(zv::PANELS.IWINANM);
            note("anim_xy", std::to_string(a.x) + " " + std::to_string(a.y));
          }
          kit::window_test::queue_file(data_file_);
          kit::window_test::click_button(40101);
          return next(1, 60000);
        }
        break;
      case 1:  // the run is open (its name in the status bar): type the command
        if (status.find("26121200.SYN") != std::string::npos) {
          note("opened_status", status);
          baseline_ = panel_pixels();
          note("opened_pixels", std::to_string(baseline_));
          kit::window_test::type_text("HGHT 500");
          kit::window_test::press_enter();
          return next(2, 120000);
        }
        if (late) return give_up("file open");
        break;
      case 2: {  // the picture: many more coloured pixels, steady over 3 looks
        kit::Image shot;
        int n = panel_pixels(&shot);
        if (n > baseline_ + 5000 && n == last_count_) {
          if (++steady_ >= 2) {
            note("plot_pixels", std::to_string(n));
            note("plot_status", status);
            note("plot_shot", std::to_string(kit::write_image(shot1_, shot)));
            kit::window_test::resize_main(1100, 760);
            last_count_ = -1;
            steady_ = 0;
            return next(3, 60000);
          }
        } else {
          steady_ = 0;
        }
        last_count_ = n;
        if (late) {
          note("last_pixels", std::to_string(n));
          note("last_status", status);
          kit::write_image(shot1_, shot);
          return give_up("picture");
        }
        schedule(300);
        return;
      }
      case 3: {  // the resize: the panel shown again from the saved picture
        kit::Image shot;
        int n = panel_pixels(&shot);
        if (shot.width == 1100 && n > baseline_ + 5000 && n == last_count_) {
          if (++steady_ >= 2) {
            note("resized_width", std::to_string(shot.width));
            note("resized_pixels", std::to_string(n));
            note("resized_status", status);
            note("resized_shot", std::to_string(kit::write_image(shot2_, shot)));
            // four panels and back to one: the windows are built again
            kit::window_test::type_text("4PNL");
            kit::window_test::press_enter();
            polls_ = 0;
            return next(4, 60000);
          }
        } else {
          steady_ = 0;
        }
        last_count_ = n;
        if (late) {
          note("resized_width", std::to_string(shot.width));
          note("last_pixels", std::to_string(n));
          kit::write_image(shot2_, shot);
          return give_up("resize redraw");
        }
        schedule(300);
        return;
      }
      case 4:  // four panels up for a while, then one panel again
      case 5:
        if (++polls_ >= 15) {
          polls_ = 0;
          if (step_ == 4) {
            kit::window_test::type_text("1PNL");
            kit::window_test::press_enter();
            return next(5, 60000);
          }
          kit::window_test::hover_button(40123);
          return next(6, 4000);
        }
        if (late) return give_up("panel switch");
        break;
      case 6:  // the rebuilt toolbar's tip
        if (const std::string tip = kit::window_test::tooltip_visible(); !tip.empty() || late) {
          note("tip_rebuilt", tip);
          step_ = 7;
          return quit();
        }
        break;
      default:
        return;
    }
    schedule(100);
  }

  std::string data_file_, facts_, shot1_, shot2_;
  int step_ = 0;
  Clock::time_point deadline_{};
  int baseline_ = 0;
  int last_count_ = -1;
  int steady_ = 0;
  int polls_ = 0;
};

// The program side of the test, in a fresh copy of this test program
// started for it (ZV_WINDOW_CHILD names the program folder): the program
// starts from a clean process, whatever the other tests of the parent left
// behind in its global state.
int program_side(const std::string& folder) {
  zv::set_program_folder(folder);
  const std::string shot1 = (fs::current_path() / "program_window_hght500.png").string();
  const std::string shot2 = (fs::current_path() / "program_window_resized.png").string();
  // the program's own choice of backend, as at an interactive start
  kit::reset();
  if (!kit::display_available() || kit::start_for_program(true) != kit::BackendKind::Window) return 101;
  auto driver = std::make_unique<Driver>(folder + "/MODEL/26121200.SYN", folder + "/window_facts.txt", shot1, shot2);
  driver->start();
  const char* argv[] = {"zorvantix"};
  return zv::MAIN__(1, argv);
}

}  // namespace

TEST(ProgramWindow, SampleRunPlotsHght500InTheWindowKeepsItOnResizeAndEndsWithGoodbye) {
  if (const char* folder = std::getenv("ZV_WINDOW_CHILD")) {
    const int st = program_side(folder);
    std::fflush(nullptr);
    ::_exit(st & 0xff);
  }
  zvtest::XServer server;
  std::string skip = server.start();
  if (!skip.empty()) ZV_SKIP_MISSING() << skip;

  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  const std::string data_file = pd.at("MODEL/26121200.SYN");
  ASSERT_TRUE(fs::exists(data_file));
  const std::string facts = pd.at("window_facts.txt");
  // The screenshots stay in the test's working folder (the build tree).
  const std::string shot1 = (fs::current_path() / "program_window_hght500.png").string();
  const std::string shot2 = (fs::current_path() / "program_window_resized.png").string();
  fs::remove(shot1);
  fs::remove(shot2);

  std::string why;
  const std::string folder = pd.path();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  int st = zvtest::run_child(
      [&] {
        ::setenv("ZV_WINDOW_CHILD", folder.c_str(), 1);
        // The copy runs this one test, not a shard of the parent's run.
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        ::execl(self.c_str(), self.c_str(),
                "--gtest_filter=ProgramWindow.SampleRunPlotsHght500InTheWindowKeepsItOnResizeAndEndsWithGoodbye",
                static_cast<char*>(nullptr));
        return 104;  // not started
      },
      240, why);
  server.stop();

  Facts f = read_facts(facts);
  std::ostringstream seen;
  for (const auto& [k, v] : f) seen << "  " << k << " = " << v << '\n';
  SCOPED_TRACE("what the driver saw:\n" + seen.str());
  ASSERT_GE(st, 0) << why;
  if (st == 101) ZV_SKIP_MISSING() << "the window backend did not open the private display";
  EXPECT_EQ(st, 0);
  EXPECT_EQ(f.count("timeout"), 0u) << f["timeout"];

  // the Animation Control window is clear of the menu, the toolbar and the
  // command bar (beside or below the main window, or low in its corner)
  ASSERT_TRUE(f.count("anim_xy"));
  {
    std::istringstream xy(f["anim_xy"]);
    int ax = -1, ay = -1;
    xy >> ax >> ay;
    EXPECT_GE(ay, 100) << f["anim_xy"];
    EXPECT_GE(ax, 0) << f["anim_xy"];
  }
  // the tool tip of a toolbar button under the resting pointer, at start
  // and after the windows were built again by the panel switches
  EXPECT_EQ(f["tip_start"], "Erase Map");
  EXPECT_EQ(f["tip_rebuilt"], "Erase Map");
  // the run opened: its model and file name in the status bar
  EXPECT_NE(f["opened_status"].find("MODEL=SYNA"), std::string::npos);
  // the picture: many non-background pixels in the panel, the status bar
  // with the level and the model, the screenshot kept
  ASSERT_TRUE(f.count("plot_pixels"));
  EXPECT_GT(std::stoi(f["plot_pixels"]), std::stoi(f["opened_pixels"]) + 5000);
  EXPECT_NE(f["plot_status"].find("LEVEL= 500"), std::string::npos) << f["plot_status"];
  EXPECT_NE(f["plot_status"].find("MODEL=SYNA"), std::string::npos) << f["plot_status"];
  EXPECT_EQ(f["plot_shot"], "0");
  EXPECT_TRUE(fs::exists(shot1));
  // after the resize the panel shows the saved picture again
  ASSERT_TRUE(f.count("resized_pixels"));
  EXPECT_EQ(f["resized_width"], "1100");
  EXPECT_GT(std::stoi(f["resized_pixels"]), std::stoi(f["opened_pixels"]) + 5000);
  EXPECT_EQ(f["resized_shot"], "0");
  EXPECT_TRUE(fs::exists(shot2));
  // the picture came from the contouring of the 500 hPa heights
  const std::string log = read_all(pd.at("ZORVANTIX.LOG"));
  EXPECT_NE(log.find(" CTOUR PLOT 1 MN/MX/CINT="), std::string::npos);
  // the exit word took the one shutdown path
  EXPECT_EQ(last_log_line(pd.at("ZORVANTIX.LOG")), " ZORVANTIX ENDING - GOODBYE");
}

// Animation on the sample run: frames built per forecast hour or per macro
// block, the frame decision, playback under the buttons of the animation
// toolbar, and the ways out (Stop while building, automatic mode).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/invcnt.h"
#include "common/mapctr.h"
#include "common/navflags.h"
#include "common/runsta.h"
#include "common/panels.h"
#include "common/sectdef.h"
#include "data/dircache.h"
#include "data/qdxwriter.h"
#include "kit/kit.h"
#include "shell/animation.h"
#include "shell/macro.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "shell/winsvc.h"
#include "support/hook_tables.h"
#include "support/progdir.h"
#include "support/session.h"
#include "tools/qdxsample.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

using zvtest::fresh_kit;
using zvtest::sample_folder;

// Scripted buttons: what each look at the event queue finds.
struct Buttons {
  std::vector<int> peeks;  // in order; 0 when used up
  std::vector<int> waits;  // in order; -1 (none to come) when used up
  std::size_t np = 0, nw = 0;
  std::vector<int> sleeps;
  std::vector<kit::Image> at_peek;  // the panel when the queue was looked at
  bool grab = false;
  void install() {
    AnimationIo& io = animation_io();
    io.peek = [this] {
      if (grab) at_peek.push_back(kit::grab_area());
      return np < peeks.size() ? peeks[np++] : 0;
    };
    io.wait = [this] { return nw < waits.size() ? waits[nw++] : -1; };
    io.sleep = [this](int ms) { sleeps.push_back(ms); };
    io.more_to_come = [] { return true; };
  }
};

struct Session {
  zvtest::HookTablesGuard hooks;  // the shell's services leave with the session
  zvtest::ProgDir pd;
  std::unique_ptr<MainState> ms = std::make_unique<MainState>();
  Buttons buttons;
  // before_open (when set) runs before the sample run is opened.
  void start(const std::function<void()>& before_open = {}) {
    sample_folder(pd);
    if (before_open) before_open();
    fresh_kit();
    const char* argv[] = {"zorvantix"};
    ASSERT_EQ(START_UP(*ms, 1, argv), -1);
    install_shell_services(*ms);
    kit::script::push_file(pd.at("MODEL/26121200.SYN"));
    int st = 0;
    dispatch_event(*ms, kit::kEvMenu, 40006, st);
    WINSAVELOAD(2);
    buttons.install();
  }
  void command(const std::string& line) {
    kit::dialog_select(101);
    kit::put_string(1001, line);
    int st = 0;
    dispatch_event(*ms, kit::kEvButton, 1, st);
  }
  ~Session() {
    animation_io().reset();
    SHUTDOWN(0);
  }
};

bool same(const kit::Image& a, const kit::Image& b) {
  return a.width == b.width && a.height == b.height && a.px == b.px;
}

kit::Image read(const Session& s, const std::string& f) {
  kit::Image img;
  EXPECT_EQ(kit::read_image(s.pd.at(f), img), 0) << f;
  return img;
}

}  // namespace

TEST(Animation, FramesPerHourEqualThePanelAndPlayUnderTheButtons) {
  Session s;
  s.start();
  GRIDHDR.FHR = 12;
  Buttons& b = s.buttons;
  b.grab = true;
  // building: five looks; playback: frame 1 goes on, frame 2 pauses; while
  // paused: back, forward, run on; the end of the cycle stops
  b.peeks = {0, 0, 0, 0, 0, 0, ANIM_PAUSE, 0, 0, 0, 0, ANIM_STOP};
  b.waits = {ANIM_BACK, ANIM_FORWARD, ANIM_RUN};
  s.command("HGHT 500&ANIM");
  const AnimationReport& r = animation_report();
  EXPECT_EQ(r.frames, 5);
  EXPECT_EQ(r.frame_hours, (std::vector<int>{0, 6, 12, 18, 24}));
  ASSERT_EQ(r.files.size(), 5u);
  ASSERT_GE(b.at_peek.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(r.files[static_cast<std::size_t>(k)], frame_file(k + 1, ' '));
    // the building message is written again on the top text row after the
    // frame was stored: the rows below it are the panel as stored
    const kit::Image f = read(s, r.files[static_cast<std::size_t>(k)]);
    const kit::Image& p = b.at_peek[static_cast<std::size_t>(k)];
    ASSERT_EQ(f.width, p.width);
    ASSERT_EQ(f.height, p.height);
    int diff = 0, lowest = -1;
    for (std::size_t i = 0; i < f.px.size(); ++i)
      if (f.px[i] != p.px[i]) {
        ++diff;
        lowest = std::max(lowest, static_cast<int>(i) / f.width);
      }
    EXPECT_GT(diff, 0);       // the message is not in the stored frame
    EXPECT_LT(lowest, 24) << "frame " << k + 1 << " differs from the panel below the top text row";
  }
  EXPECT_FALSE(same(read(s, r.files[0]), read(s, r.files[4])));  // the heights move with the hours
  EXPECT_EQ(r.shown, (std::vector<int>{1, 2, 2, 1, 2, 2, 3, 4, 5}));
  EXPECT_TRUE(r.played);
  EXPECT_EQ(GRIDHDR.FHR, 12);  // the hour at the start comes back
  for (int id = ANIM_STOP; id <= ANIM_SLOWER; ++id)
    EXPECT_FALSE(kit::item_state(id, kit::ItemState::Enabled)) << id;
  EXPECT_EQ(b.sleeps, (std::vector<int>{250, 250, 250, 250, 250, 250, 1000}));
}

TEST(Animation, SpeedButtonsStopAtNoDelay) {
  Session s;
  s.start();
  Buttons& b = s.buttons;
  b.peeks.assign(5, 0);                       // building
  b.peeks.insert(b.peeks.end(), 30, ANIM_FASTER);  // 30 presses
  b.peeks.push_back(ANIM_SLOWER);
  b.peeks.push_back(ANIM_STOP);
  s.command("HGHT 500&ANIM");
  const AnimationReport& r = animation_report();
  // 30 presses took the delay to 0 and no further: one slower press gives 10
  EXPECT_EQ(r.delay, 10);
  // each wait follows the presses before it: 250 down by 10 a press
  std::vector<int> want;
  int delay = 250;
  for (std::size_t k = 0; k < b.sleeps.size(); ++k) {
    const bool cycle_end = (k + 1) % 6 == 0;  // five frames, then the end-of-cycle wait
    want.push_back(cycle_end ? 1000 : delay);
    const int id = b.peeks[k + 5];
    if (id == ANIM_FASTER) delay = std::max(0, delay - 10);
    if (id == ANIM_SLOWER) delay += 10;
  }
  EXPECT_EQ(b.sleeps, want);
  EXPECT_NE(std::find(b.sleeps.begin(), b.sleeps.end(), 0), b.sleeps.end());
}

TEST(Animation, MacroBlocksMakeFramesAndOneFrameStepsToItself) {
  Session s;
  s.start();
  s.pd.write_text("MACROS/BLOCKS.CMD", "ANFA\nLOOP\nHGHT 500\nENDL\nLOOP\nTEMP 850\nENDL\n");
  s.pd.write_text("MACROS/ONE.CMD", "ANFA\nLOOP\nHGHT 500\nENDL\n");
  Buttons& b = s.buttons;
  b.peeks = {0, 0, 0, 0, ANIM_STOP};
  s.command("BLOCKS.");
  EXPECT_EQ(animation_report().frames, 2);
  EXPECT_FALSE(same(read(s, frame_file(1, ' ')), read(s, frame_file(2, ' '))));
  EXPECT_EQ(macro_state().flag, 0);

  b = Buttons{};
  b.install();
  b.peeks = {0, ANIM_PAUSE};
  b.waits = {ANIM_BACK, ANIM_FORWARD, ANIM_BACK, ANIM_STOP};
  s.command("ONE.");
  EXPECT_EQ(animation_report().frames, 1);
  EXPECT_EQ(animation_report().shown, (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_FALSE(fs::exists(s.pd.at(frame_file(2, ' '))));  // the earlier frames are gone
}

TEST(Animation, FailedGroupsDecideWhetherAFrameIsStored) {
  Session s;
  s.start();
  // the frames run the line without its ANIM: one failed group only
  s.command("NONE 500&ANIM");
  EXPECT_EQ(animation_report().frames, 0);
  EXPECT_FALSE(animation_report().played);
  // two good groups and one failed: stored
  s.buttons = Buttons{};
  s.buttons.install();
  s.buttons.peeks = {0, 0, 0, 0, 0, ANIM_STOP};
  s.command("NONE 500&HGHT 500&TEMP 850&ANIM");
  EXPECT_EQ(animation_report().frames, 5);
}

// The run converted again while an animation is built: the frames read
// before the conversion are kept, none is built from the changed run, and
// the job fails naming the frames not saved and why (it once ended well
// with one frame of five).  The conversion is written whole at a known
// point, after the first frame (at the animation's look at the Stop
// button), typed and from a macro; and between two typed lines, where no
// frame can be built.
TEST(Animation, ARunConvertedAgainWhileBuildingFailsNamingTheFramesNotSaved) {
  const struct {
    const char* how;
    const char* macro;  // the animation's lines in MACROS/CONV.CMD ("" typed)
  } forms[] = {{"typed", ""}, {"macro", "ANIM\nLOOP\nHGHT 500\nENDL\n"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.how);
    Session s;
    qdxw::FileLayout layout;
    std::vector<qdxw::Field> fields;
    s.start([&] {
      qdxsample::make(s.pd.path(), layout, fields);
      layout.generation = 1;  // a converter's run: each conversion numbered
      ASSERT_EQ(qdxw::write(layout, fields), "");
    });
    if (std::string(form.macro).size()) s.pd.write_text("MACROS/CONV.CMD", form.macro);
    int peeks = 0;
    animation_io().peek = [&] {
      if (++peeks == 1) {
        layout.generation = 2;
        EXPECT_EQ(qdxw::write(layout, fields), "");
      }
      return peeks > 5 ? static_cast<int>(ANIM_STOP) : 0;  // one look per frame, then Stop in playback
    };
    clear_failures();
    s.command(std::string(form.macro).empty() ? "HGHT 500&ANIM" : "CONV.");
    const AnimationReport& r = animation_report();
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(r.frame_hours, (std::vector<int>{0}));
    EXPECT_FALSE(fs::exists(s.pd.at("ANIMATE/0002.BMP")));
    EXPECT_NE(AUTORUN.FAILURE.find(": 4 of 5 frames not saved (hours 6 12 18 24; 1 saved): "), std::string::npos)
        << AUTORUN.FAILURE;
    EXPECT_NE(AUTORUN.FAILURE.find("26121200.SYN WAS CONVERTED AGAIN (CONVERSION 2) SINCE IT WAS OPENED (CONVERSION 1)"),
              std::string::npos)
        << AUTORUN.FAILURE;
    EXPECT_NE(s.pd.read_text("ZORVANTIX.LOG").find("ANIMATION: 4 OF 5 FRAMES NOT SAVED (HOURS 6 12 18 24)"),
              std::string::npos);
  }
  // Converted between two typed lines: the animation after it builds no
  // frame and says why.
  Session s;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  s.start([&] {
    qdxsample::make(s.pd.path(), layout, fields);
    layout.generation = 1;
    ASSERT_EQ(qdxw::write(layout, fields), "");
  });
  s.command("HGHT 500");
  layout.generation = 2;
  ASSERT_EQ(qdxw::write(layout, fields), "");
  clear_failures();
  s.command("HGHT 500&ANIM");
  EXPECT_EQ(animation_report().frames, 0);
  EXPECT_NE(AUTORUN.FAILURE.find("not built: no frame was stored"), std::string::npos) << AUTORUN.FAILURE;
  EXPECT_NE(AUTORUN.FAILURE.find("WAS CONVERTED AGAIN (CONVERSION 2)"), std::string::npos) << AUTORUN.FAILURE;
}

// Stop, or the close button (X), pressed while the frames are built: the
// building ends, nothing plays, the macro is closed; X also puts the
// window away.
TEST(Animation, StopOrCloseWhileBuildingEndsWithoutPlaybackAndClosesTheMacro) {
  for (const int button : {static_cast<int>(ANIM_STOP), kit::kBtnAnimClose}) {
    SCOPED_TRACE(button);
    Session s;
    s.start();
    s.pd.write_text("MACROS/HOURS.CMD", "ANIM\nLOOP\nHGHT 500\nENDL\n");
    s.buttons.peeks = {0, button};
    s.command("HOURS.");
    const AnimationReport& r = animation_report();
    EXPECT_TRUE(r.abandoned);
    EXPECT_FALSE(r.played);
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(r.files.size(), 2u);
    EXPECT_EQ(macro_state().flag, 0);
    EXPECT_FALSE(macro_state().file);
    const std::string log = s.pd.read_text("ZORVANTIX.LOG");
    EXPECT_NE(log.find("ANIMATION: STOPPED WHILE BUILDING"), std::string::npos);
    EXPECT_EQ(log.find("ANIMATION CONTROL CLOSED") != std::string::npos, button == kit::kBtnAnimClose);
  }
}

// A line entered on the command bar while the frames are built ends the
// building as Stop does, and its event stays queued for the main loop.
TEST(Animation, LineEnteredWhileBuildingEndsItAndStaysQueued) {
  Session s;
  s.start();
  animation_io().reset();  // the program's own look at the event queue
  kit::script::push_command("TEMP 850");
  s.command("HGHT 500 ANIM");
  const AnimationReport& r = animation_report();
  EXPECT_TRUE(r.abandoned);
  EXPECT_FALSE(r.played);
  EXPECT_NE(s.pd.read_text("ZORVANTIX.LOG").find("ANIMATION: STOPPED WHILE BUILDING"), std::string::npos);
  kit::Event ev;
  ASSERT_TRUE(kit::take_event(ev));
  EXPECT_EQ(ev.type, kit::kEvButton);
  EXPECT_EQ(ev.v[0], 101);
  EXPECT_EQ(ev.v[1], 1);
  ASSERT_TRUE(kit::dialog_select(101));
  EXPECT_EQ(kit::get_string(1001), "TEMP 850");
}

TEST(Animation, FourPanelsWriteFourFilesPerFrame) {
  Session s;
  s.start();
  s.command("4PNL");
  ASSERT_TRUE(PANELS.L4PNL);
  s.buttons.peeks = {0, 0, 0, 0, 0, ANIM_STOP};
  s.command("HGHT 500&ALWN&ANIM");
  const AnimationReport& r = animation_report();
  EXPECT_EQ(r.frames, 5);
  ASSERT_EQ(r.files.size(), 20u);
  EXPECT_EQ(r.files[0], "ANIMATE/0001a.BMP");
  EXPECT_EQ(r.files[3], "ANIMATE/0001d.BMP");
  EXPECT_EQ(r.files[19], "ANIMATE/0005d.BMP");
  for (const auto& f : r.files) EXPECT_TRUE(fs::exists(s.pd.at(f))) << f;
}

TEST(Animation, HeadlessWithoutScriptBuildsAndPlaysOnce) {
  Session s;
  s.start();
  animation_io().reset();  // the kit's own events: none are scripted
  s.command("HGHT 500&ANIM");
  const AnimationReport& r = animation_report();
  EXPECT_EQ(r.frames, 5);
  EXPECT_EQ(r.shown, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Animation, FrameFileNames) {
  EXPECT_EQ(frame_file(1, ' '), "ANIMATE/0001.BMP");
  EXPECT_EQ(frame_file(12, 'c'), "ANIMATE/0012c.BMP");
  EXPECT_TRUE(is_frame_file("0001.BMP"));
  EXPECT_TRUE(is_frame_file("0012d.bmp"));
  EXPECT_FALSE(is_frame_file("0012e.BMP"));
  EXPECT_FALSE(is_frame_file("MYMAP.BMP"));
  EXPECT_FALSE(is_frame_file("001.BMP"));
}

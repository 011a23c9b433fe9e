#pragma once
// ANIMATION: a command line, or the lines of a macro, run once per frame
// (per forecast hour of the hour list, or per macro block), each finished
// picture stored as a frame file in ANIMATE/, then the frames played back
// under the seven buttons of the "Animation Control" toolbar (30102).
#include <functional>
#include <string>
#include <vector>

#include "common/gridstack.h"
#include "kit/menuids.h"
#include "shell/tokenise.h"

namespace zv {

// The buttons of the "Animation Control" toolbar.
enum AnimButton : int {
  ANIM_STOP = kit::kBtnAnimStop,
  ANIM_RUN = kit::kBtnAnimRun,
  ANIM_PAUSE = kit::kBtnAnimPause,
  ANIM_BACK = kit::kBtnAnimBack,
  ANIM_FORWARD = kit::kBtnAnimForward,
  ANIM_FASTER = kit::kBtnAnimFaster,  // delay between frames - 10 ms
  ANIM_SLOWER = kit::kBtnAnimSlower,  // delay between frames + 10 ms
  // Not a button: a line entered on the command bar (Enter or GO) while the
  // animation runs.  It ends the animation as Stop does, and its event stays
  // queued, so the line runs next.
  ANIM_LINE_ENTERED = -2,
};

// ANIMFRM words: (1) unused, (2) 1 while frames are built, (3) unused; the
// displays read word 2 (display/doqcon.h holds the block).

// mode: 1 "ANIM", 2 "ANMA", 3 "ANFA"; nrep: lines per frame pass (1 for a
// single line, 9999 for a macro); macflag: 1 when the lines come from the
// macro file that is open.  Every way out closes that macro file.
// Hides the Animation Control window (its Close button; the window comes
// back when an animation wants its buttons).
void close_control();

void ANIMATION(GridStack& stack, ItemArr& items, DlmArr& dlm, int nx, int ny, int macflag, int mode,
               int nrep);

// Where the animation takes its events and how it waits; the defaults use
// the kit.  Tests replace them.
struct AnimationIo {
  // One pending event without waiting: the id of a pressed toolbar button,
  // 0 for any other event or none.
  std::function<int()> peek;
  // The next event (waits): a button id, 0 for any other event, -1 when no
  // event is to come (a headless script used up).
  std::function<int()> wait;
  // Sleeps ms milliseconds.
  std::function<void(int ms)> sleep;
  // Whether playback may cycle again: false in automatic mode and when a
  // headless run has no scripted event left (nobody can stop it).
  std::function<bool()> more_to_come;
  AnimationIo() { reset(); }
  void reset();
};
AnimationIo& animation_io();

// What the last animation did (the run log says the same).
struct AnimationReport {
  int frames = 0;                    // frames stored (IANMLOOP)
  std::vector<int> frame_hours;      // FHR of each stored frame
  std::vector<std::string> files;    // frame files written, in order
  std::vector<int> shown;            // frame numbers shown during playback
  int delay = 0;                     // playback delay at the end (ms)
  bool played = false;               // playback started
  bool abandoned = false;            // ended without playback (Stop, exit word, ...)
};
AnimationReport& animation_report();

// Frame file of frame n (1-based), window letter 'a'..'d' in four-window
// mode, ' ' otherwise: "ANIMATE/0001.BMP", "ANIMATE/0001a.BMP".
std::string frame_file(int n, char window);
// True for the names the animation writes ("0001.BMP", "0012c.BMP").
bool is_frame_file(const std::string& name);

}  // namespace zv

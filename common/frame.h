#pragma once
// New picture or overlay, decided in one place.
//
// The frame counter DSPSET.IFRAME says on which frame of the picture the
// next display is drawn: 0 starts a new picture (the screen and its label
// page cleared), 1 and more are overlays on the picture on the screen, -1 is
// the empty frame a section set-up drew (its next display is an overlay on
// that frame).  DSPSET.NDSPCNT counts the displays of the picture; its first
// display has the map background drawn under it.
namespace zv {

struct DspSetBlock;

struct FrameDecision {
  bool new_picture = false;    // the screen and the label page start afresh
  bool first_display = false;  // the picture's first display: the map background goes under it
};

enum class FrameAsk {
  // A group that ends its line without asking to overlay ("OLAY", an "&"
  // at its end), or a group ending in "&" on a line whose groups before it
  // drew nothing: its display starts a new picture.  Nothing is counted.
  Group,
  // A group ending in "&" drawn over what the line's groups before it drew:
  // one frame on.  Nothing is counted.
  GroupOverlay,
  // A display, on the frame the counter says; counted in its picture.
  Display,
  // A display asked to go over the picture on the screen whatever the
  // counter says (a trajectory with the overlay flag): one frame on, then
  // as a display.
  Overlay,
};

// Sets the frame counter and the display count for `ask` and answers what
// the caller draws: a new picture, the map background.
FrameDecision decide_frame(FrameAsk ask);

// The frame counter's other moves, each named for what it means; nothing
// else writes DSPSET.IFRAME.
// The next display starts a new picture (the screen is cleared for it);
// nothing of a line that failed before is on the screen any more.
void frame_new_picture();
// A display that clears the screen for a picture of its own without the
// frame counter (a sounding diagram, a hodograph): the picture a line
// failed on is gone from the screen, the counter stays where it is.
void frame_screen_cleared();
// The screen holds an empty frame the next display is an overlay on (a
// section set-up drew it, or automatic mode starts its first line on it).
void frame_empty_drawn();
// One frame back: a group that drew nothing gives its frame back, and a
// word that redraws the frame it is on (an animation, a colour word after
// an overlay) draws on the frame before.
void frame_back();
// One frame on without a display: the next display is an overlay.
void frame_on();
// The counter as it was kept before (a command that must not move it, a
// plan view returned to, the overlay a window asked for).
void frame_return_to(int frame);
// How many displays were drawn since the program started: each display or
// overlay a frame was decided for, each screen a diagram cleared for
// itself, each empty frame a section set-up drew.  A line that leaves it
// unchanged drew nothing (an hour or level step, a setting).
unsigned long displays_drawn();
// The display settings DSPSET put back whole as a point display found them,
// the frame counter with them: a point display (each step of a trajectory)
// leaves the picture's frame where it was.
void frame_settings_put_back(const DspSetBlock& saved);

}  // namespace zv

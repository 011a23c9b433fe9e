/*
 * Decides from the shared counter DSPSET.IFRAME whether a display starts a new picture, which it
 * does at 0. Group requests set or step that counter and return before any display is counted;
 * Display and Overlay requests go on to the count. Helpers below move or restore the counter for
 * later decisions.
 */
#include "common/frame.h"

#include <cstdint>

#include "common/mapwin.h"
#include "common/runsta.h"

namespace zv {

namespace {
unsigned long g_displays_drawn = 0;
}  // namespace

unsigned long displays_drawn() { return g_displays_drawn; }

FrameDecision decide_frame(FrameAsk ask) {
  DspSetBlock& d = DSPSET;
  FrameDecision f;
  switch (ask) {
    case FrameAsk::Group:
      d.IFRAME = 0;
      f.new_picture = true;
      return f;
    case FrameAsk::GroupOverlay:
      d.IFRAME = static_cast<std::int16_t>(d.IFRAME + 1);
      return f;
    case FrameAsk::Overlay:
      // Stepped before the test for 0, so an overlay after an empty frame (-1) starts a new
      // picture.
      d.IFRAME = static_cast<std::int16_t>(d.IFRAME + 1);
      break;
    case FrameAsk::Display:
      break;
  }
  ++g_displays_drawn;
  f.new_picture = d.IFRAME == 0;
  // A display that starts a new picture: nothing of a line that failed is
  // on the screen any more.
  if (f.new_picture) AUTORUN.LPICFAIL = false;
  d.NDSPCNT = f.new_picture ? 1 : d.NDSPCNT + 1;
  f.first_display = d.NDSPCNT == 1;
  return f;
}

void frame_new_picture() {
  DSPSET.IFRAME = 0;
  AUTORUN.LPICFAIL = false;
}

void frame_screen_cleared() {
  AUTORUN.LPICFAIL = false;
  ++g_displays_drawn;
}

void frame_empty_drawn() {
  DSPSET.IFRAME = -1;
  ++g_displays_drawn;
}

void frame_back() { DSPSET.IFRAME = static_cast<std::int16_t>(DSPSET.IFRAME - 1); }

void frame_on() { DSPSET.IFRAME = static_cast<std::int16_t>(DSPSET.IFRAME + 1); }

void frame_return_to(int frame) { DSPSET.IFRAME = static_cast<std::int16_t>(frame); }

// Puts NDSPCNT back along with IFRAME; g_displays_drawn and LPICFAIL stay as they are.
void frame_settings_put_back(const DspSetBlock& saved) { DSPSET = saved; }

}  // namespace zv

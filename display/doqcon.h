#pragma once
// DOQCON: the display step of a scalar grid (plan view and sections).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/frame.h"
#include "common/hooks_exec.h"
#include "common/sectaxis.h"
#include "common/textutil.h"
#include "common/vfill.h"

namespace zv {

// Overlay words of the recorded-page replay (first word 1: IFRAME takes the
// second) and the animation frame words (second word 1: draw the map again).
inline std::int16_t LOVRLYW[2] = {0, 0};
inline std::int16_t ANIMFRM[3] = {0, 0, 0};
// First SUBAUX word: the custom sub-area is in use for this display.
inline bool SUBAUX_USE = false;
// Cross sections draw in the fixed colour ISECCLR while LSECCLR is set.
inline bool LSECCLR = false;
inline int ISECCLR = 0;

// grid: nx by ny, column index fastest (values >= 9.9E31 missing); mask: one
// logical per point (bit 0 set = keep), used while a mask is pending.
// dspword: display word ("MXN", "DAT", "DAT+", ..., "BOX", "BOX3", "DPOS",
// "DNEG"); mrkword: marker word ("HILO", "MAXS", "MAXD", ...); dspkind 'M'
// plan view, 'X' section; axis: what a section array holds (its position or
// hour lines, the labels under the frame), empty for any other grid.
// Answers what the title lines are to say of the display (a field of one
// value).
DisplayOutcome DOQCON(float* grid, int& nx, int& ny, std::span<const std::int32_t> mask,
                      std::string_view dspword, std::string_view mrkword, char dspkind,
                      const SectionAxis& axis = {});

// The frame of a contour or vector display: the replayed overlay word's
// frame when one is set, then the frame decision (common/frame.h); a new
// picture clears the screen and its label page, a section's also its colour
// bar (kind 'M' plan view, 'X' cross section, 'T' time section).
FrameDecision display_frame(char kind);

// Why a display drew nothing of its field: "<what> CAN BE DRAWN (<values>
// FROM lo TO hi" and the cause: the bounds asked (`bounded`) when there are
// any, else `other` (its own leading ", "), else in a section its too few
// points.
std::string nothing_drawn_reason(std::string_view what, std::string_view values, float lo, float hi,
                                 std::string_view bounded, std::string_view other, char kind);

// A display that drew nothing of its field (kind as DOQCON's): the reason
// goes on the text line and in the run log, and the command line fails
// with it, unless its values were dumped (the dump is the line's answer)
// or, when `overlay_spared`, the line overlays a picture that another of
// its groups or the line before drew (that picture stands).  Nothing is
// said for the frame lines of a new section's set-up, nor after the
// command already failed with its own reason.  Returns whether it was said.
bool display_left_empty(char kind, std::string_view why, bool overlay_spared);

// Section grids are gap-filled by VFILL (common/vfill.h) before contouring.

// Vertical offset (grid steps) and size of the value plot for a display word;
// false when the word plots nothing ("BOX" without a digit).
bool value_plot_form(std::string_view dspword, float& offset, float& size);

}  // namespace zv

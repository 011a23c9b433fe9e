#pragma once
// The text cell of the window's text lines (SCRPRM), for displays that draw
// their labels at the screen's size whatever the display before them left.
#include "common/scrprm.h"
#include "kit/kit.h"

namespace zv {

inline void use_screen_text_cell() {
  if (SCRPRM.TCW > 0.0f && SCRPRM.TLH > 0.0f) kit::set_text_font(103, SCRPRM.TCW, SCRPRM.TLH);
}

}  // namespace zv

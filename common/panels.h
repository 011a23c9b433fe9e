#pragma once
// PANELS: graphics windows and panel settings.
#include "common/text.h"

namespace zv {

struct PanelsBlock {
  int IWINCUR = 0;          // window being drawn into
  int IWINPNL[4] = {0, 0, 0, 0};
  int IWINANM = 0;          // "Animation Control" window
  bool L4PNL = false;
  bool LPRTWIN = false;
  Chars<4> CWINDSPLPNLTYPE{"1PNL"};
  Chars<8> CWINDSPBANNER{"BANNER"};
};

inline PanelsBlock PANELS;

}  // namespace zv

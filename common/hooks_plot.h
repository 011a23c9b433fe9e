#pragma once
// Page recording as the plotting library sees it.  While a display page is
// recorded (IPGSTA = 1) PLOT, PENDRAW, SETCOLR and HLINE append 16-byte
// records to the page file through page_write; the shell installs the real
// writer with the recorded pages.  Until then the hook does nothing.
// The page counter is IPAGCNT of PRTSET (runsta.h).
#include <array>
#include <cstdint>
#include <functional>

#include "common/runsta.h"

namespace zv {

// IPGSTA: 1 while a display page is recorded.
struct PgStaBlock {
  std::int16_t IPGSTA = 0;
};
inline PgStaBlock PGSTA;

// PENSTAT: (1) current pen colour index of the page records, (2) contour line
// pattern minus one.
struct PenStatBlock {
  std::int16_t IPENST[2] = {1, -1};
};
inline PenStatBlock PENSTAT;

// LCLRMAC: a macro whose first line starts with "CLR" runs (SETCOLR then keeps
// the pending colour); LCLRBAR: the colour bar is drawn (SETCOLR logs styles).
inline bool LCLRMAC = false;
inline bool LCLRBAR = false;

// HODTXT: hodograph text flag and colour (selector 9 of DTEXT).
struct HodTxtBlock {
  int IHODFLG = 0, IHODCLR = 0;
};
inline HodTxtBlock HODTXT;

using PageRecord = std::array<std::uint8_t, 16>;

struct PlotHooks {
  // Append one record to the page file (unit 85).
  std::function<void(const PageRecord&)> page_write = [](const PageRecord&) {};
  // DRWREW: restart the page recording (page counter 0, file rewound).
  std::function<void()> page_rewind = [] {
    if (PGSTA.IPGSTA == 1) PRTSET.IPAGCNT = 0;
  };
};
inline PlotHooks g_plot_hooks;

}  // namespace zv

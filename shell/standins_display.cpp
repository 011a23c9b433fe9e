// Stand-ins for the text line, status line and label services of the
// plan-view displays (see standins_display.h).
#include "shell/standins_display.h"

#include <algorithm>

#include "common/coltab.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "kit/kit.h"
#include "shell/winsvc.h"

namespace zv {

namespace {
int g_cursor_row = 0, g_cursor_col = 0;  // the invisible text cursor
}

// Returns without drawing when the kit has not started, no window is selected, the window has no
// metrics yet, or the row lies above the top edge.
void GRFTXT(int row, int col, int /*k*/, std::string_view text) {
  if (row < 1) row = 1;
  if (!kit::started() || kit::current_window() < 0) return;
  const ScrPrmBlock& p = SCRPRM;
  if (p.H <= 0 || p.ICH2 <= 0) return;
  int ch = p.ICH2;
  // Text rows count upward from the bottom of the window; clear the row first.
  int top = p.H - row * ch;
  int bottom = top + ch - 1;
  // With H 600 and ch 16, row 1 clears pixels 584 to 599; row 38 gives top -8 and is skipped.
  if (top < 0) return;
  kit::clear_pixels(0, top, p.W - 1, bottom, COLTAB.IBKGCLR);
  kit::set_units(0.0, 0.0, 1.0, 1.0);
  // White on a black background, otherwise black; the mask ignores bits above the 24 colour bits.
  int fg = (COLTAB.IBKGCLR & 0xFFFFFF) == 0 ? kit::rgb(255, 255, 255) : 0;
  kit::set_colour_model(24);
  kit::set_colour(fg);
  kit::set_text_align(0);
  // Middle of the row as a fraction of the height, counted upward: row 1 above gives 8/600, the
  // centre of the cleared strip.
  double y = (row - 0.5) * static_cast<double>(ch) / p.H;
  double x = (col + 0.5) * p.CWW;
  kit::text(x, y, rtrim(text));
}

void WTQDXLN(int row, std::string_view text) {
  std::string_view t = rtrim(text);
  if (t.size() > 78) t = t.substr(0, 78);
  GRFTXT(row, 0, 0, t);
}

void BLQDXLN(int row) { SCRPRM.ICH = row + 1; }

void CLRMSG(int row) {
  // Turns a row counted from the bottom into one counted from the top: row 1 becomes 24.
  g_cursor_row = 25 - row;
  g_cursor_col = 0;
}

void WTSPECLN() {
  const GridHdrBlock& g = GRIDHDR;
  std::string s = " LEVEL=" + pad(g.LEVEL.view(), 4) + "  LAYER=" + pad(g.LAYER[0].view(), 4) + "/" +
                  pad(g.LAYER[1].view(), 4) + "  FHR=" + ffmt::I(g.FHR, 3) + "  FHRS=" + ffmt::I(g.FHRS[0], 3) +
                  "/" + ffmt::I(g.FHRS[1], 3) + "  MODEL=" + pad(g.IMODEL.view(), 4) + "   ";
  if (FILINF.IFOPEN != 0) s += std::string(rtrim(FILINF.CURFIL.view()));
  CSPECLN = s;
  // Measured on the stored field, not on s, so the length fits what CSPECLN holds and leaves out
  // trailing blanks.
  NSPECLN = static_cast<int>(rtrim(CSPECLN.view()).size());
  if (kit::started()) WRITESTATUSBAR();
}

void LBINIT() {
  if (g_trace) logline("LBINIT start");
  if (g_trace) logline("LBINIT end");
}

}  // namespace zv

// The status line and the status bar.
#include "display/status.h"

#include <cstdio>
#include <vector>

#include "common/datetext.h"
#include "common/dsrs.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_product.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "common/textutil.h"
#include "data/lists.h"
#include "kit/kit.h"

namespace zv {

namespace {

// Formatted integer of width w; asterisks when it does not fit.
std::string iw(long v, int w) { return ffmt::I(v, w); }

// Writes s after the last non-blank character of line plus gap blanks.
void append_after(std::string& line, std::size_t gap, std::string_view s) {
  line = std::string(rtrim(line));
  line += std::string(gap, ' ');
  line += s;
}

// The order of the items is fixed: WTSPECLN takes the parsed names by index, 0 for the level
// through 5 for the model, so a moved item would label the wrong value.
const char* const TEMPLATE = "LEVEL=, LAYER=, FHR=, FHRS=, FIL=, MODEL=";

}  // namespace

void WTSPECLN() {
  if (g_trace) logline("wtspecln start");
  CSPECLN = TEMPLATE;
  std::vector<std::string> names;
  char res = '0';
  PARSE1(TEMPLATE, static_cast<int>(std::string_view(TEMPLATE).size()), 6, 8, names, res);
  // On a failed parse the bare template stays as the status line, its length is still set, and the
  // bar is not redrawn.
  if (res != '0') {
    logline(std::string("MESSAGE 16: ") + res);
    NSPECLN = static_cast<int>(rtrim(CSPECLN.view()).size());
    if (g_trace) logline("wtspecln end");
    return;
  }
  // An item name without its trailing blanks; a blank name gives one blank.
  auto nm = [&](int k) {
    std::string_view t = rtrim(names[k]);
    return std::string(t.empty() ? std::string_view(" ") : t);
  };
  const GridHdrBlock& g = GRIDHDR;
  std::int16_t mode = 1;
  char kind = 'P', code = ' ';
  GETDSRS(mode, kind, code);
  std::string s = nm(0) + std::string(g.LEVEL.view()) + " " + nm(1) + std::string(g.LAYER[0].view()) +
                  "/" + std::string(g.LAYER[1].view()) + " " + nm(2) + iw(g.FHR, 4) + " " + nm(3) +
                  iw(g.FHRS[0], 4) + "/" + iw(g.FHRS[1], 4) + "  " + nm(4) + iw(FILINF.NUMFIL, 2) +
                  " " + nm(5) + std::string(g.IMODEL.view());
  std::string date(11, ' ');
  FMTDAT(3, 0, date);
  // Trailing blanks of the model name are dropped first, so the date starts two blanks after its
  // last visible character.
  append_after(s, 2, date);
  append_after(s, 1, std::string{kind, '/', code});
  append_after(s, 1, FILINF.CURFIL.view().substr(0, 44));
  CSPECLN = s;  // cut at 200
  // Measured on the stored text, after the cut, so the length cannot exceed 200.
  NSPECLN = static_cast<int>(rtrim(CSPECLN.view()).size());
  WRITESTATUSBAR();
  if (g_trace) logline("wtspecln end");
}

void WRITESTATUSBAR() {
  if (g_trace) logline("WriteStatusBar start");
  if (!kit::started()) return;
  kit::select_window(kit::kRootWindow);
  // A zero length means no line has been composed yet, or only blanks; placeholder text is shown
  // instead.
  if (NSPECLN != 0) kit::set_status_text(1, rtrim(CSPECLN.view()));
  else
    kit::set_status_text(1, pad(" LEVEL=****  LAYER=****/****  FHR=***  FHRS=***/***  MODEL=****   ", 92));
  // Back to the current panel's window, since the root window was selected just for the status
  // text.
  kit::select_window(PANELS.IWINCUR);
  if (g_trace) logline("WriteStatusBar end");
}

}  // namespace zv

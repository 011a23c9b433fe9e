#pragma once
// Stand-ins for the text-line, status-line and label services of the
// plan-view displays, doing only what the shell needs of them.  They go when
// the display layer brings its own (this header and standins_display.cpp are
// replaced then, not duplicated).
#include <string>
#include <string_view>

#include "common/text.h"
#include "display/colorbar.h"

namespace zv {

// Status-line text and its length (WTSPECLN writes, WRITESTATUSBAR reads).
inline Chars<200> CSPECLN;
inline int NSPECLN = 0;

// Writes the text, cut after its last non-blank character (at most 78), on
// text row row (0 taken as 1) of the selected graphics window.
void WTQDXLN(int row, std::string_view text);
// Draws nothing; records row+1 as the current text row (SCRPRM field 16).
void BLQDXLN(int row);
// Draws text at a text row of the graphics window (row 0 taken as 1).
void GRFTXT(int row, int col, int k, std::string_view text);
// Draws nothing; moves the (invisible) text cursor.
void CLRMSG(int row);
// Rewrites the status line and the status bar from the current selection.
void WTSPECLN();
// Initialises the label state.
void LBINIT();

}  // namespace zv

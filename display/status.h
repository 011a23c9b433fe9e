#pragma once
// The status line (WTSPECLN) and the status bar of the main window
// (WRITESTATUSBAR).
#include <string>

#include "common/text.h"

namespace zv {

// SPECLN: the status-line text and its length without trailing blanks.
inline Chars<200> CSPECLN;
inline int NSPECLN = 0;

// Rewrites the status line and shows it on the status bar at once: a file
// opened or changed within a line (a file word among the line's items, a
// climatology read beside the file) is named there as soon as it is open.
void WTSPECLN();
void WRITESTATUSBAR();

}  // namespace zv

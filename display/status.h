#pragma once
// The status line (WTSPECLN) and the status bar of the main window
// (WRITESTATUSBAR).
#include <string>

#include "common/text.h"

namespace zv {

// SPECLN: the status-line text and its length without trailing blanks.
inline Chars<200> CSPECLN;
inline int NSPECLN = 0;
// Non-zero while a climatology display is shown: the status bar keeps its text.
inline std::int16_t ICLIMO = 0;

void WTSPECLN();
void WRITESTATUSBAR();

}  // namespace zv

#pragma once
// Title-label requests of a command line ("LTM1", "LPL2", ...): checked
// against the display kind and kept in LBLSTA for the labels of the next
// display.
#include <span>
#include <string_view>

#include "common/text.h"

namespace zv {

// LBLCMD: adds the request prefix (3 characters) with its number to the
// request table; a thirteenth request, "LPL"/"LFL" in a section and
// "LLL"/"LSN" in plan view are refused as graphics text (with a pause) and
// leave the table as it was.
void LBLCMD(std::string_view prefix, int number);

}  // namespace zv

#pragma once
// The status line (WTSPECLN) and the status bar of the main window
// (WRITESTATUSBAR), with the date texts they and the title labels use.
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

// Date texts of the open file's run time plus fhr hours: style 0 the valid
// time with the weekday ("12 UTC TUE 14 MAR 2023"), 2 the hour and date
// ("00 UTC 14 MAR 2023"), 3 the date ("14 MAR 2023"); blank without a run
// date.
std::string date_text(int style, int fhr);

// GETDSRS: display kind ('P' plan, 'X' cross, 'T' time section) and the
// thinning code character.
void GETDSRS(char& kind, char& code);

// Free-format item splitter (PARSE1): count items of ilen characters split
// at commas, leading blanks dropped; result '0' on success, '1' when an item
// was cut, '2' when the count does not match.
char parse_items(std::string_view text, int count, std::size_t ilen, std::string* out);

}  // namespace zv

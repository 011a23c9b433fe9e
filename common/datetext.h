#pragma once
// Date and time texts of the open file: valid times, the calendar routines
// behind them and the date labels of titles, status line and soundings.
#include <string>

namespace zv {

// Valid date of forecast hour fhr from the open file's run time (FILINF):
// a full calendar carry over any number of days, months and years; a
// negative hour gives the run time itself.
void GTPLTTIM(int fhr, int& yr, int& mo, int& da, int& hr);

// Days in the month (0 for a month outside 1-12).
void IDAYMON(int year, int month, int& days);
// 1 Sunday .. 7 Saturday; 0 (with a message and a pause) for a year before 1901.
void DAYNAMID(int year, int month, int day, int& dayno);

// Date text of forecast hour fhr, blank-padded or cut to the text's length
// (80 when it comes in empty):
//   style 0: "12 UTC FRI 11 DEC 2026"; hour -1 "ANALYSIS 12 UTC 10 DEC 2026";
//            hour -n below -1 "nH GUESS 12 UTC 10 DEC 2026" (n of 10 or more
//            prints as "*");
//   style 2: "12 UTC 10 DEC 2026";
//   other:   "10 DEC 2026".
// Blank without a run date; "DATE FORMAT ERROR" when the date cannot be formed.
void FMTDAT(int style, int fhr, std::string& text);

}  // namespace zv

#pragma once
// GEMPAK-style date and time routines (TI_) and grid-time routines (TG_).
//
// Date and time text: "YYMMDD/HHMM" (on input also YYYYMMDD/HHMM).  Grid
// time text: the date and time, a forecast type letter (A, F, G, I; on input
// also V for a valid time) and the forecast hours (hhh, or hhhmm when the
// minutes are not 0).  Inside the program a grid time is three integers:
// date YYMMDD, time HHMM and the forecast integer type x 100000 + hours x 100
// + minutes.  Five-integer dates are year, month, day, hour, minute.
//
// Statuses: 0 success, -1 bad time text, -2 bad forecast type or field, -3
// bad forecast time, -7 year, -8 month, -9 day, -10 hour, -11 minute, -16
// negative minutes to subtract.
#include <array>
#include <string>
#include <string_view>

namespace zv {

using DateTime5 = std::array<int, 5>;
using GridTime3 = std::array<int, 3>;

// Century rule: 0-20 -> 20xx, 21-99 -> 19xx, above 999 unchanged; a negative
// year or one from 100 to 999 is -7 (returned unchanged).
void TI_YY24(int iyy, int& iyyy, int& iret);
// Days of the month; 0 (status -8) for a month outside 1 to 12.
void TI_DAYM(int iyear, int imon, int& iday, int& iret);
void TI_CTOI(std::string_view dattim, DateTime5& idtarr, int& iret);
void TI_ITOC(const DateTime5& idtarr, std::string& dattim, int& iret);
void TI_CDTM(int idate, int itime, std::string& dattim, int& iret);
void TI_IDTM(std::string_view dattim, int& idate, int& itime, int& iret);
void TI_YYMD(int idate, int& iyyyymmdd, int& iret);
int TG_YYMD(int idate);
void TI_SUBM(const DateTime5& idtarr, int nmin, DateTime5& outdt, int& iret);
void TI_SUBD(const DateTime5& idtarr, DateTime5& outdt, int& iret);
// A partial date and time in the layout "YYMMDD/HHMMhhmm" with blanks for the
// missing parts, or "LAST".
void TI_FORM(std::string_view dattim, std::string& newdt, int& iret);
// TI_FORM, then the blanks filled from the default date and time.
void TI_STAN(std::string_view dattim, std::string_view defdt, std::string& newdt, int& iret);

void TG_IFTM(char ftype, std::string_view ftime, int& iftime, int& iret);
void TG_CFTM(int ifcast, char& ftype, std::string& ftime, int& iret);
// Decode a grid time; remembers the last text it decoded.
void TG_CTOI(std::string_view gdattm, GridTime3& intdtf, int& iret);
void TG_ITOC(const GridTime3& intdtf, std::string& gdattm, int& iret);
void TG_VTOF(const GridTime3& intdtf, GridTime3& outdtf, int& iret);
void TG_FULL(std::string_view gdattm, std::string_view firstm, std::string_view lasttm,
             std::string& fulltm, int& iret);
// To and from the two words a grid file stores.
void TG_ITOF(const GridTime3& intdtf, std::array<int, 2>& iftime, int& iret);
void TG_FTOI(const std::array<int, 2>& iftime, GridTime3& intdtf, int& iret);

}  // namespace zv

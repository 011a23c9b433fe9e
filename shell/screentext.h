#pragma once
// Screen text rows, label lines, date texts and the keyboard routines.
#include <string>
#include <string_view>

#include "common/lblsta.h"
#include "common/text.h"

namespace zv {

// kind "TXT": the raw text on a text line; "LTX": a label line into the
// temporary label file; "WRX": the label lines on the text lines; any other
// kind: the temporary label lines copied into the label file.
void SCRNTXT(std::string_view kind, int line, const Item* items, const char* dlm, int count);

// Date text of a forecast hour of the open file (style 0, 2 or other).
void FMTDAT(int style, int fhr, std::string& text);
// 1 Sunday .. 7 Saturday; 0 for a year before 1901.
void DAYNAMID(int year, int month, int day, int& dayno);
void IDAYMON(int year, int month, int& days);

// Keyboard: one key as a 2-character code.
void GETCHAR(int keep_case, std::string& code);
void INKEY32(char& key, char& key2);
void DIRIKEYS(int& code, int& extended);
void WRTSTR(std::string_view text, int count, int row, int col);
// Starts a new message line; the extremes it finds are not returned.
void PRTMXN(const float* grid, int nx, int i1, int i2, int j1, int j2);
void BLKWHT();

}  // namespace zv

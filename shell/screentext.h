#pragma once
// Screen text rows, label lines and the keyboard routines (the date texts
// are in common/datetext.h).
#include <string>
#include <string_view>

#include "common/datetext.h"
#include "common/lblsta.h"
#include "common/text.h"

namespace zv {

// kind "TXT": the raw text on a text line; "LTX": a label line into the
// temporary label file; "WRX": the label lines on the text lines; any other
// kind: the temporary label lines copied into the label file.
void SCRNTXT(std::string_view kind, int line, const Item* items, const char* dlm, int count);

// Keyboard: one key as a 2-character code.
void GETCHAR(int keep_case, std::string& code);
void INKEY32(char& key, char& key2);
void DIRIKEYS(int& code, int& extended);
void WRTSTR(std::string_view text, int count, int row, int col);
// Starts a new message line; the extremes it finds are not returned.
void PRTMXN(const float* grid, int nx, int i1, int i2, int j1, int j2);
void BLKWHT();

}  // namespace zv

#pragma once
// Opening a processed data file (new open or change of file) and the check
// that a named field exists.
#include <cstdint>
#include <string>

#include "common/text.h"

namespace zv {

// GRDOPN(new-open flag, NX, NY, grid stack (may be null), status).
// Statuses: 0, -1 (grid differs), -99 (no ALAT), 100, 999, 9999, other
// positive from the directory builder.
void GRDOPN(bool newopen, int& nx, int& ny, float* stack, int& status);
// The message text of the last GRDOPN call (MSGSTRNG).
const std::string& grdopn_message();

// The data-file name a file command (open, delete) works on, trimmed, its
// case kept: the menu's choice (CDATDIR) in menu mode, the automatic-mode
// argument (CAUTOARG) in automatic mode, else the word after the command
// word of CFILESTRING, asked for once (message 61) when the line has none.
// Empty when there is none.
std::string file_command_name();

// CHEKIT(name, grid, NX, NY, level, hour, status).
void CHEKIT(const Chars<8>& name, float* grid, int nx, int ny, const Name4& level, std::int16_t hour,
            int& status);

}  // namespace zv

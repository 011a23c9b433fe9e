#pragma once
// Forecast-hour and level stepping through CURRTIM.DSP / CURRLEV.DSP, the
// level ordering routines, level code to pressure and the hour word reader.
#include <cstdint>
#include <vector>

#include "common/flplvl.h"
#include "common/text.h"

namespace zv {

// SETFHR(direction, n, hour, status): steps the hour n entries of the hour list.
void SETFHR(char dir, int n, std::int16_t& hour, int& status);
// SETLVL(direction, n, level, status): steps the level code.
void SETLVL(char dir, int n, Name4& level, int& status);

// Level ordering; codes hold up to 1000 entries, count is how many to take.
void ORDERLEVELSFC(const std::vector<Name4>& codes, int count, std::vector<Name4>& out,
                   int& nout, int& second);
void ORDERLEVELNONBL(const std::vector<Name4>& codes, int count, std::vector<Name4>& out,
                     std::vector<int>& values, int& nout, int& second);
void ORDERLEVEL(const std::vector<Name4>& codes, int count, std::vector<Name4>& out, int& nout,
                int& front);

// Forecast hour from an item ("F012", "24", "ANAL", ...).
void INTFHR(std::string_view item, std::int16_t& hour, int& status);

// The default pressure list (1050 .. 75 hPa every 25).
const std::vector<Name4>& default_pressure_list();

}  // namespace zv

#pragma once
// Stored-field lookup with substitutes and unit conversions (GETLVL), the
// pressure / altimeter-setting computation (PRES), and the field fetch by
// name (GRDGET).
#include <cstdint>

#include "common/text.h"

namespace zv {

// GETLVL(name, grid, NX, NY, level, hour, status).  The grid must hold two
// planes of NX*NY (the second is work space of PRES).
void GETLVL(Chars<8>& name, float* grid, int nx, int ny, Name4& level, std::int16_t hour, int& status);
// PRES(grid, NX, NY, level, hour, IPFLG, status).
void PRES(float* grid, int nx, int ny, Name4& level, std::int16_t hour, int ipflg, int& status);
// GRDGET(name, output grid (first of at least three planes), NX, NY, status):
// status -999 on entry asks for no messages.
void GRDGET(Chars<10>& name, float* grid, int& nx, int& ny, int& status);

}  // namespace zv

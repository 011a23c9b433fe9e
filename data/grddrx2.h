#pragma once
// Directory reader of QDX version 2 files (grids and observations) and the
// dispatch to the version 1 and 2 readers.
#include <cstdint>
#include <string_view>

namespace zv {

// GRDDRX2(name, NX, NY, capacity, ISTART, NEXTREC, status): status 0, -1 (the
// navigation differs from the previous file's) or 999 (failure, logged).
void GRDDRX2(std::string_view name, int nx, int ny, int capacity, int& istart, int& nextrec, int& status);

// Readers of versions 1 and 2 behind GRDDIR: FILEVERSION 1 -> GRDDRX1,
// 2 -> GRDDRX2; false for other versions (status untouched).
bool grddir_v12(std::string_view name, int nx, int ny, std::int16_t fileversion, int capacity, int& istart,
                int& nextrec, int& status);

}  // namespace zv

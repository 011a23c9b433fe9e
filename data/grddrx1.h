#pragma once
// Directory reader of QDX version 1 files.
#include <string_view>

namespace zv {

// GRDDRX1(name, NX, NY, capacity, ISTART, NEXTREC, status): status 0, -1 (the
// navigation differs from the previous file's) or 999 (failure, logged).
void GRDDRX1(std::string_view name, int nx, int ny, int capacity, int& istart, int& nextrec, int& status);

// Year of a version 1 entry completed to four digits (51..199 -> +1900,
// below 50 -> +2000).
int complete_year(int yr);

}  // namespace zv

#pragma once
// Directory of a GEMPAK grid file (GRDDRXGEMPAK): the GEMPAK layer's
// listing, reached through g_data_hooks.gdinfo, written into the file's
// directory-cache slot, lists and availability tables as for a QDX file.
#include <string_view>

namespace zv {

// GRDDRXGEMPAK(name, ISTART, NEXTREC, status): status 0, -1 (the navigation
// differs from the previous file's) or 999 (refused, the reason shown).
void GRDDRXGEMPAK(std::string_view name, int& istart, int& nextrec, int& status);

// Four-digit year of a two-digit grid-time year: 51 to 199 are 1951 to
// 2099, 0 to 50 are 2000 to 2050; other values stay.
int gem_run_year(int yy);

}  // namespace zv

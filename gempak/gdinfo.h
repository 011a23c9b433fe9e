#pragma once
// The listing of a GEMPAK grid file for the program's directory: GDINFO
// opens the file, turns its navigation into a grid description and lists
// its grids (GR_LIST) by the program's parameter names, level codes and
// forecast hours; GDIGEN writes a summary of the file to the run log.
//
// Only grids the fetch (GETITGEMPK) can request are listed: the listing
// turns each listed grid back into the request the fetch would make and
// leaves out, with a run-log line, every grid whose identity that request
// does not name (a second grid time, a run time other than the file's, a
// level matching no code, a parameter longer than eight characters).
//
// GDINFO statuses: 0, -2 not a readable grid file, -6 unreadable
// navigation (also a grid larger than the file can hold), -35 a projection
// other than CED, MER, STR, LCC, -12 no grid the fetch can request, -36 a
// grid of more than GEM_MAX_POINTS points.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/hooks_data.h"
#include "common/text.h"
#include "gempak/grib2.h"

namespace zv {

// The most points of a GEMPAK grid the program takes: the limit of every
// grid record (G2_MAXPTS).
inline constexpr std::int64_t GEM_MAX_POINTS = G2_MAXPTS;

// The program's name of a GEMPAK parameter (12 characters): UREL UGRD, VREL
// VGRD, TMPK TEMP, DWPK DWPT, DPDK DPDP; ACPC... TPCP.
std::string gem_list_name(std::string_view parm);
// The level code of a grid's coordinate and levels; false when the grid's
// coordinate is not listed or its levels match no code of it.
bool gem_level_code(std::string_view vcoord, int level1, int level2, Name4& code);

// GDU_GLEV: level and coordinate selections.  "ALL" for both gives level
// type 3, one level, coordinate code -2.
void GDU_GLEV(std::string_view glevel, int nexp, std::string_view gvcord, int& nlev,
              std::vector<std::array<int, 2>>& rlevel, int& levtyp, std::string& vcord, int& ivcord, int& iret);
// GR_LIST: the grids of the open file iacss from grid number ignum on;
// ignum returns the last grid number examined.  fields[0] is left for the
// header entry.
void GR_LIST(int iacss, int& ignum, std::vector<GemField>& fields, int& iyr, int& imo, int& ida, int& ihr,
             int& iret);
void GDIGEN(std::string_view filnam, std::span<const float> anlblk, std::span<const float> rnvblk, int numgrd,
            int maxgrd, int& iret);
// GDINFO: the file's grid description and listing; 0 or a status above with
// inv.reason naming it.
int GDINFO(std::string_view path, GemInventory& inv);

// Puts GDINFO and GETITGEMPK behind the data layer's hooks.
void gempak_install_hooks();

}  // namespace zv

#pragma once
// Fields on the user grid (interpolation from the file grid, the grid
// distance "DMAP" of the user grid) and pressure levels from hybrid levels.
#include <cstdint>
#include <vector>

#include "common/gdsblk.h"
#include "common/text.h"

namespace zv {

// INTGRIB: interpolates one scalar field (iv 0) or a vector pair (iv 1)
// from the grid gdsi (mi points) to the grid gdso (mo points).  Status -1:
// the descriptions are equal and the input was copied; 101: a description
// has fewer than 1 point; otherwise the regridding status (0 success).  When
// a point count disagrees with its description nothing is computed and the
// status and outputs are left as they were.
void INTGRIB(int iv, int ip, const int* ipopt, const Gds& gdsi, int mi, int ib1, const bool* li,
             const float* gi, const float* vi, const Gds& gdso, int mo, int& ibo, bool* lo, float* go,
             float* vo, int& status);

// Grid distance in metres of every point of the user grid gdso from the
// latitudes and longitudes (degrees) of its points; false for a kind of
// grid that has no distance rule (the output is then untouched).
bool dmap_from_latlon(const Gds& gdso, const float* rlat, const float* rlon, float* dist);

// GETDMAPINTGRIB: "DMAP" on the user grid from the file's "ALAT" and "ALON"
// fields (whole file grid, nxf x nyf).  Status 0, the status of a failed
// latitude or longitude read, or 1 for a user grid without a distance rule.
void GETDMAPINTGRIB(float* out, int nxf, int nyf, const Name4& level, std::int16_t hour, int& status);

// HYBRIDB2PRES: the field at a pressure level (level text in hPa) from the
// hybrid "Y" levels of CURRLEV.DSP.  Status 0, the number of points left
// at 9.9E31, or 301 when CURRLEV.DSP cannot be read.  Levels that are not
// pressures ("B", "M", "Z", "U", "H", "I", "S", "Y", "E", "W") leave the
// output and status untouched.
void HYBRIDB2PRES(const Chars<8>& name, float* out, int nx, int ny, Name4& level, std::int16_t hour,
                  int& status);

// The hybrid level list: the "Y" codes of the level list ordered by their
// level number (1 to 1000); codes with another number are left out.
std::vector<Name4> hybrid_level_list(const std::vector<Name4>& codes);

// Linear interpolation in pressure at target t (hPa) through the columns
// p (hPa, first level lowest) and v of n levels at one point; 9.9E31 when
// the target lies below the first level or no level lies above it.
float hybrid_interp(const float* p, const float* v, int n, float t);

}  // namespace zv

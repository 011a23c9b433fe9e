#pragma once
// Fields on an isentropic surface (constant potential temperature) from the
// pressure levels of the open file: the level codes "Innn", "Ennn" and
// "Wnnn" of the field fetch all name the surface of plain potential
// temperature nnn K.
#include <cstdint>
#include <string_view>

namespace zv {

// 1 while MAKTHT gathers its fields; THETAE then computes nothing.
inline std::int16_t IMKTHT = 0;

// MAKTHT(name, grid, n, theta, hour, nx, ny): the field name on the surface
// of potential temperature theta (three digits, kelvin): "PRES" (hPa),
// "TEMP" (K), "UGRD", "VGRD", "MIXR" (kg/kg), "PSYM" (the Montgomery stream
// function (cp T + g z) / g in decametres) or "HGHT" (m).  grid holds planes
// of nx*ny values, x fastest; the result goes to plane max(n - 1, 1)
// (1-based) and, for "TEMP" with n > 1, plane n receives the pressure of the
// surface.  No other plane is touched (the work space is the routine's own).
// Each point searches its column of pressure levels (CURRLEV.DSP, rewritten
// for the current hour first) from the bottom up for the layer holding
// theta and interpolates linearly in theta of p^kappa; a surface below the
// lowest level is extrapolated at most 10 hPa per kelvin and clipped to the
// lowest level's pressure.  9.9E31 where the surface was not found or lies
// below the ground.  Status 0; 1 nothing calculated (the level list cannot
// be read, theta outside 220..500 or not digits, "PSYM" without heights, or
// a name it does not know); 2 fewer than three usable levels; 3 no pressure
// at the bottom of the column.  The current level, hour and selection are
// restored on every return.
int MAKTHT(std::string_view name, float* grid, int n, std::string_view theta, std::int16_t hour, int nx, int ny);

// COPY1(src, dst, count): copies count words; nothing when count < 1.
void COPY1(const float* src, float* dst, int count);

}  // namespace zv

#pragma once
// Potential temperatures, virtual temperature and density on whole grids,
// and the point transforms of the section displays.  Grids are nx by ny, x
// fastest; 9.9E31 marks a missing point, and an input of 1.0E25 or more
// makes that point 9.9E31.  Work space is each routine's own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/text.h"

namespace zv {

// THETA: kind 1 the potential temperature "THTA", 2 the virtual potential
// temperature "THTV" (kelvin) at level and hour.  At an isentropic level
// "Iddd" the plane is ddd everywhere (status 99 when ddd are not digits).
// The stored field is returned as it is; at height and sigma levels nothing
// else is tried.  Status 0, 99 or the fetch's status.
int THETA(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int kind);

// THETAE(stack, nx, ny, iplane, mode): into plane iplane (1-based) of the
// stack, at the current selection: mode 1 "THTE" and 2 "THTS" the
// equivalent potential temperature (K; "THTS" of saturated air), 3 "THTM"
// the moist potential temperature (K), 4 "THTW" and 5 "THEWB" the wet-bulb
// potential temperature (Celsius).  Status 0, else non-zero with the plane
// unchanged.
int THETAE(std::span<float> stack, int nx, int ny, int iplane, int mode);

// The point loop of THETAE: t kelvin, td Celsius, p hPa.
void thetae_grid(int mode, const float* t, const float* td, const float* p, std::size_t n, float* out);

// CALCVTEMP(vt, t, p, nx, ny): virtual temperature (K) of saturated air at
// t (below 120 Celsius, else kelvin) and p hPa.
void CALCVTEMP(float* vt, const float* t, const float* p, int nx, int ny);
// The field "VTMK" at level and hour: temperature and pressure fetched.
int vtemp_field(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);

// CALCDENSITY: air density (kg/m3) from temperature, specific humidity and
// pressure at level and hour.  Status 0, 2 without temperature, 3 without
// specific humidity, 4 without pressure.
int CALCDENSITY(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);
// Its point loop: t kelvin, q kg/kg, p hPa.
void density_grid(const float* t, const float* q, const float* p, std::size_t n, float* out);

// THTAHGHT(hgt, levels, theta, nx, ny, nout): height (m above sea level) of
// the isentropic surface theta K over the levels given (the surface first,
// then pressure levels upwards); 9.9E31 where no level is warmer than theta.
// The current level and hour are restored.  nout = nx * ny.
void THTAHGHT(float* hgt, const std::vector<Name4>& levels, int theta, int nx, int ny, int& nout);

// Point transforms: 9.9E31 where an input is 1.0E25 or more (the field
// fetch marks a missing temperature or dew point with 1.0E30).
void THTMPP(const float* t, const float* p, int nx, int ny, float* th);
void TMPTHP(const float* th, const float* p, int nx, int ny, float* t);
void TMPTHE(const float* the, const float* p, int nx, int ny, float* t);
void TPLCL(const float* t, const float* td, const float* p, int nx, int ny, float* tl, float* pl);

}  // namespace zv

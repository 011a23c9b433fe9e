#pragma once
// Potential vorticity of the pressure levels and fields on surfaces of
// constant potential vorticity: the bracketing search RSEARCH1, the surface
// search P2PV, the column kernel PVETC and the field-fetch routine MAKEPV.
//
// Three-dimensional arrays are nx*ny*km values, x fastest, then y, then the
// level; level 1 (index 0) is the lowest (greatest pressure).  Pressures are
// in hPa, heights in metres, temperatures in kelvin, winds in m/s.
#include <cstdint>
#include <string_view>

#include "common/gridnavvalue.h"
#include "common/text.h"

namespace zv {

// For each of the m queries q, l = the number of leading column values not
// beyond it: in an increasing column (z[n-1] >= z[0]) the values <= q, in a
// decreasing one the values >= q.  0 means the query lies before the first
// value; n < 1 gives n for every query.
void RSEARCH1(int n, const float* z, int m, const float* q, int* l);

// What P2PV puts on the surface.
enum class PvOutput {
  Field = 1,     // f[0] interpolated linearly in potential vorticity
  Pressure = 2,  // f = pressure, height, temperature: hypsometric pressure
  SpeedShear = 3 // f = height, u, v: vertical shear of the wind speed (1/s)
};

// Finds in every column the highest layer in which pv crosses the target
// pvsel (searched between ptop and pbotf*psfc, from the top down) whose
// levels down to 25 hPa below it stay on the low side of the target, and
// puts the requested quantity there into out (nx*ny); 9.9E31 where no layer
// qualifies.  Only the one of the kpv targets equal to pvsel (within 1E-4)
// is searched; none gives 9.9E31 everywhere.  Negative targets are searched
// mirrored.  f holds three nx*ny*km fields one after another.  Levels whose
// pv is missing are never part of a crossing and never reject one.
void P2PV(int km, const float* p, const float* pv, const float* f, int kpv, const float* pvt,
          float pvsel, const float* ptop, const float* pbotf, const float* psfc, PvOutput kind,
          int nx, int ny, float* out);
// The same for the rows j0 <= j < j1 (0-based) only.
void P2PV_rows(int km, const float* p, const float* pv, const float* f, int kpv, const float* pvt,
               float pvsel, const float* ptop, const float* pbotf, const float* psfc, PvOutput kind,
               int nx, int ny, int j0, int j1, float* out);

// Column kernel: for every level the entropy s = cp ln(Tv/200 K) - R ln(p/1000 hPa)
// (J/kg/K), and for levels 2..km the potential vorticity over theta
// q = (1/rho theta) [eta dtheta/dz + du/dz dtheta/dy - dv/dz dtheta/dx]
// (SI units; theta the virtual potential temperature, horizontal derivatives
// on the pressure level, vertical ones over the levels within 5 m above and
// below the neighbours, one-sided at the top) and the Ertel potential
// vorticity qu = theta q in PV units (1E-6 K m2/kg/s).  Level 1 gets
// 9.9E31 in q and qu; so does every point with a missing input.
void PVETC(int km, const float* p, const float* px, const float* py, const float* tv, const float* tvx,
           const float* tvy, const float* z, const float* u, const float* v, const float* eta, float* s,
           float* q, float* qu, int nx, int ny);

// The field-fetch routine for potential-vorticity surfaces ("PV", "P+",
// "P-" level codes; surf 1 or 2) and the potential-vorticity quantities of
// a pressure level (kind 1 "SPENT", 2 "PVN", 3 "PVU"; kind -1 a field on
// the surface).  Writes grid (nx*ny).  Status 0; 1 when the level list or a
// level's "PRES", "HGHT", "TEMP", "UGRD", "VGRD" (or the field asked for)
// cannot be read, or the level is not a listed pressure level; 2 with fewer
// than two pressure levels or no map geometry; 3 without the surface
// pressure.  The current level, hour and selection are left as they were.
// nav is the open grid's navigation.
int MAKEPV(std::string_view name, float* grid, const GridNav& nav, int nx, int ny, const Name4& level,
           std::int16_t hour, int surf, int kind);

}  // namespace zv

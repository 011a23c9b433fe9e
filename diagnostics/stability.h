#pragma once
// The classic stability indices on whole grids, from a few fixed levels
// (no column collection): lifted index, Showalter, SWEAT, K and the three
// totals.  Each routine fetches its inputs into its own buffers, writes the
// index into grid (nx by ny, x fastest) and leaves the current level, layer
// and hour as it found them.  A point with a missing input is 9.9E31.  The
// level and hour arguments are the fetch's and are not used: the fixed-level
// fetches take the current forecast hour.  Status: the status of the last
// fetch (0 when every input came), except CALCLIFT (below).
#include <cstdint>

#include "common/text.h"

namespace zv {

// Lifted index: the parcel of the first level of the current layer (plan
// view) or of the current level (sections) lifted to the second level of
// the layer; with the virtual-temperature switch on, saturated virtual
// temperatures.  Status 1 (grid 9.9E31) when the parcel dew point cannot be
// fetched; else 0.
int CALCLIFT(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);
// Showalter index: the 850 hPa parcel lifted to 500 hPa.
int CALCSHOW(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);
// SWEAT index without the directional shear term.
int CALCSWET(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);
// K index, total totals, cross totals and vertical totals.
int CALCKINDX(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);
int CALCTOTL(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);
int CALCCTOTAL(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);
int CALCVTOTL(float* grid, int nx, int ny, const Name4& level, std::int16_t hour);

// The point formulas (Celsius; winds in knots).
float k_index(float t850, float td850, float t700, float td700, float t500);
float total_totals(float t850, float td850, float t500);
// 12 max(td850, 0) + 20 max(tt - 49, 0) + 2 f850 + f500.
float sweat_no_shear(float td850, float tt, float f850, float f500);
// The lifted index of a parcel (p, t, td) lifted to (ptop, ttop), all
// Celsius and hPa: ttop - TSA(EPT(t, td, p), ptop).
float lifted_index(float p, float t, float td, float ptop, float ttop);
// Showalter: t500 kelvin minus the 500 hPa temperature of the moist adiabat
// through the 850 hPa parcel (Celsius in).
float showalter_index(float t850, float td850, float t500);

}  // namespace zv

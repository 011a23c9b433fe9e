#pragma once
// Dew point from mixing ratio and relative humidity from dew point on whole
// grids: pure routines shared by the field fetch and the thermodynamic grids.
// Missing values are 9.9E31; anything above 1.0E30 is taken as missing.
#include <cstddef>

namespace zv {

// DEWPNT(W, P): dew point (degrees Celsius) of mixing ratio W (kg/kg, raised
// to at least 0.00001) at pressure P (hPa), by the vapour pressure
// e = 1000 P W / (1000 W + 621.97) and the Magnus form over water.
float DEWPNT(float w, float p);

// DPTEMP(W, P, NX, NY, TD): TD = DEWPNT(W, P) at each point; 9.9E31 where W
// or P exceeds 1.0E30 (or P is not positive).  TD may be the same array as W.
void DPTEMP(const float* w, const float* p, int nx, int ny, float* td);

// Relative humidity (percent) from the dew point td (degrees Celsius) and
// the temperature t (kelvin): 100 es(Td + 273.16) / es(T) with
// es(x) = exp(26.66082 - 0.009137902 x - 6106.396 / x); a value above 100 is
// stored as 100.1.  Missing dew point or temperature gives 9.9E31.
float relh_from_dewpoint(float td, float t);

}  // namespace zv

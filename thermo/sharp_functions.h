#pragma once
// The sounding-analysis module's own thermodynamic functions.  All take and
// answer degrees Celsius, hPa, g/kg, knots or m/s as stated, and answer
// -9999.0 when an input fails QC (thermo/sharp_access.h).  Pure: no state,
// no trace lines, no allocation (TEMP_LVL reads the sounding table).

namespace zv {

// Saturation vapour pressure over water (hPa), Wobus' polynomial.
float VAPPRES(float t);
// Saturation mixing ratio (g/kg) at (p, t); with the dew point, the actual
// mixing ratio.
float MIXRATIO(float p, float t);
// Virtual temperature (Celsius); t unchanged when td is missing.
float VIRTEMP(float p, float t, float td);
// VIRTEMP(p, t1, td) and VIRTEMP(p, t2, td) with the mixing ratio worked
// out once (the same values).
void virtemp_pair(float p, float t1, float t2, float td, float& v1, float& v2);
// Temperature reached by carrying t from p to p0 dry-adiabatically (the
// potential temperature for p0 = 1000).
float FTHETA(float p, float t, float p0);
// Lifting condensation level of (p, t, td): pressure and temperature.
void FDRYLIFT(float p, float t, float td, float& p_lcl, float& t_lcl);
// Temperature of the saturation mixing-ratio line w (g/kg) at p.
float TEMP_AT_MIXRAT(float w, float p);
// Wet-bulb temperature: the moist adiabat through the condensation level
// brought back to p.
float WETBULB(float p, float t, float td);
// Equivalent potential temperature (Celsius): the moist adiabat followed to
// 100 hPa and brought dry-adiabatically to 1000 hPa.
float FTHETAE(float p, float t, float td);
// Pressure at which the sounding's temperature first equals t going upward,
// log-linear between levels; also stored in p.
float TEMP_LVL(float t, float& p);
// Wind speed of components (u, v).
float SPEED(float u, float v);
// Knots to m/s: x * 0.51479.
float KT_TO_MPS(float x);

}  // namespace zv

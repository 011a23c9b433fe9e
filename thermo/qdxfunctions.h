#pragma once
// The thermodynamic function library: small single-precision functions that
// every thermodynamic computation goes through.  Pressures are in hPa and
// mixing ratios in g/kg.  Each function has its own rule for telling Celsius
// from kelvin; the rule is part of its contract and given with it.  None keeps
// state and none allocates.
namespace zv {

// Kelvin to degrees Celsius: K - 273.15 (always kelvin).
float TMKC(float k);

// Degrees Celsius to kelvin: C + 273.15 (always Celsius).
float TMCK(float c);

// Degrees Celsius to Fahrenheit: C * 1.8 + 32 (always Celsius).
float TMCF(float c);

// Saturation vapour pressure (hPa) by Sonntag's formulas, computed in double
// precision: over ice when isw < 0, over water otherwise.  t below 120 is
// Celsius (kelvin = t + 273.16), otherwise kelvin.
float VP(float t, int isw);

// Mixing ratio (g/kg) at dew point td and pressure p: 621.97 e / (p - e) with
// e = VP(td) (1 + 5E-7 p), over ice when td is below 0 degrees Celsius.  td
// above 120 is kelvin (Celsius = td - 273.16), otherwise Celsius.
float AMIXR(float td, float p);

// Virtual temperature in kelvin of air at temperature t (always Celsius) with
// dew point td (Celsius or kelvin, as AMIXR takes it) at pressure p:
// (t + 273.15) (1 + 0.001 w / 0.62197) / (1 + 0.001 w), w = AMIXR(td, p).
float TVRK(float t, float td, float p);

// Scale factor of vertical motion at entry k (1-based) of the current level
// list LVL of LVLTIM, for the vertical-motion section words: with p1, pN and
// pk the first, last and k-th levels as numbers (FLPLVL),
// 900 + 5200 (ln(p1/pk) / ln(p1/pN))^2, rising from 900 at the first level to
// 6100 at the last.  1000 when a level is not a number (or k is outside the
// list, or the first and last levels coincide).
float VV2CMS(int k);

}  // namespace zv

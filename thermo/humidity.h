#pragma once
// Humidity conversions at one point, shared by the grid moisture fields
// and the point soundings: the saturation vapour pressure over water, dew
// point from relative humidity and back, and the wet-bulb temperature of a
// temperature, a relative humidity and a pressure.
namespace zv {

// Saturation vapour pressure over water (hPa) at t kelvin:
// exp(26.66082 - 0.009137902 t - 6106.396 / t).
float sat_vapour_pressure(float tk);
// Dew point (kelvin) of t kelvin at rh percent (rh clamped to 1..100): the
// root of es(Td) = es(T) rh / 100.
float dewpoint_from_rh(float tk, float rh);
// Relative humidity (percent, at most 100) of t and td, both kelvin.
float rh_from_dewpoint(float tk, float tdk);
// Wet-bulb temperature (kelvin) of t (Celsius) at rh percent and p hPa:
// the dew point of rh, then the psychrometric solution (MYTW).  The inputs
// are taken as present; the callers test them for missing values.
float wet_bulb_k(float p, float tc, float rh);

}  // namespace zv

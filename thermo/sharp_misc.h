#pragma once
// Small routines of the sounding-analysis module that the analysis itself
// does not use: unit conversions, classic indices read from the sounding
// table of SHARP95_STRUCT at the mandatory levels, lapse rate, condensation
// temperature, lifted parcels, the downdraft entrainment setting and the
// display text of a value.  Missing values are -9999.0 (QC of
// thermo/sharp_access.h); temperatures Celsius, pressures hPa, winds knots.
#include <string>

namespace zv {

// Celsius to Fahrenheit (x 1.8 + 32) and back.
float CTOF(float c);
float FTOC(float f);
// Feet to metres (x 0.3048) and back.
float FTOM(float ft);
float MTOF(float m);
// Temperature at 700 hPa minus that at 500 hPa.
float DELTA_T();
// Energy-helicity index: CAPE (J/kg) x helicity (m2/s2) / 160000.
float EHI(float cape, float helicity);
// K index from the 850, 700 and 500 hPa temperatures and dew points.
float K_INDEX();
// Total totals; ct receives the cross totals (850 hPa dew point minus 500
// hPa temperature), vt the vertical totals (850 minus 500 hPa temperature).
float T_TOTALS(float& ct, float& vt);
// Virtual temperature at 850 hPa minus that at 500 hPa.
float VERT_TOT();
// SWEAT index from the 850 and 500 hPa dew point, winds and total totals.
float SWEAT_INDEX();
// Virtual-temperature lapse rate (K/km, positive when cooling upward)
// between two pressures.
float LAPSE_RATE(float lower, float upper);
// Condensation temperature of t and td by the polynomial t - d (1.2185 +
// 0.001278 t + d (-0.00219 + 1.173E-5 d - 5.2E-6 t)), d = t - td.
float FLCLTEMP(float t, float td);
// Temperature at p2 of the parcel (p, t, td) lifted dry to its condensation
// level and moist above.
float LIFTED(float p, float t, float td, float p2);
// Wet-bulb potential temperature: the parcel lifted to its condensation
// level and brought down the moist adiabat to 1000 hPa.
float THETAW(float p, float t, float td);
// Pressure at which temperature t lies on the dry adiabat theta (both
// Celsius): 1000 / ((theta + 273.15) / (t + 273.15))^3.5.
float THALVL(float theta, float t);
// Relative humidity (%) at pressure p from the table: 100 x w(td) / w(t).
float RELH(float p);
// Pressure of the highest row with a valid pressure.
float TOP_PRES();
// a to the power b.
float POWR(float a, float b);
// The downdraft entrainment setting of the module.
float GETDCAPE_ENTRAIN();
void SETDCAPE_ENTRAIN(float value);
// Display text of a value: "M" when it fails QC, else the number with
// `decimals` decimals.
std::string QC2(float value, int decimals);
// Text of an integer.
std::string ITOA(int value);

}  // namespace zv

#pragma once
// Independent moist-air references for the thermodynamic tests: Bolton's
// (1980) saturation vapour pressure and mixing ratio, and the pseudo-adiabat
// integrated by fourth-order Runge-Kutta steps with a latent heat that
// falls with temperature.

namespace zvtest {

// Bolton's eq. 10 (Pa), T in kelvin.
double bolton_es(double tk);

// dT/dp of the pseudo-adiabat (p in Pa, T in kelvin):
// (Rd T + L rs) / (p (cp + L^2 rs eps / (Rd T^2))), L = 2.501E6 - 2370 (T - 273.15).
double pseudo_dtdp(double p, double tk);

// Temperature (Celsius) at p hPa of the pseudo-adiabat through t0 Celsius at
// 1000 hPa, in 10-Pa RK4 steps (downward too, for p above 1000 hPa).
double pseudo_adiabat(double t0, double p_hpa);

// Temperature (kelvin) at p_to_hpa of the pseudo-adiabat through tk kelvin
// at p_from_hpa, in RK4 steps of about 10 Pa (up or down).
double pseudo_adiabat_between(double tk, double p_from_hpa, double p_to_hpa);

// Temperature (Celsius) where Bolton's saturation mixing ratio is w g/kg at
// p hPa (bisection).
double bolton_mixing_temperature(double w, double p_hpa);

// Wet-bulb potential temperature (Celsius) of air at tc Celsius with dewpoint
// tdc Celsius at p hPa: the air lifted dry (its mixing ratio kept) to where
// it saturates, then brought down the pseudo-adiabat through that point to
// 1000 hPa (both found by bisection).
double wet_bulb_potential(double tc, double tdc, double p_hpa);

}  // namespace zvtest

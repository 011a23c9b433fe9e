#pragma once
// The thermodynamic function library: small single-precision functions that
// every thermodynamic computation goes through.  Pressures are in hPa and
// mixing ratios in g/kg unless a function says otherwise.  Each function has
// its own rule for telling Celsius from kelvin; the rule is part of its
// contract and given with it.  A function whose temperature argument is a
// non-const reference converts it in place (write-back): callers rely on the
// converted value.  None allocates; only THETAK and LCLTP (a pressure factor)
// and EMPL (its work profiles) keep state between calls.
//
// Missing values: ZTOPSA, PSATOZ, TMST answer -9999; the SA_ functions and
// EMPL answer 9.9E31 and take an input equal to 9.9E31 as missing; HCOUNT
// answers -999.9.
#include "common/dewpoint.h"  // DEWPNT(w kg/kg, p): dew point in Celsius

namespace zv {

// ---------------------------------------------------------------------------
// Temperature conversion (no write-back).

// Kelvin to degrees Celsius: K - 273.15 (always kelvin).
float TMKC(float k);
// Degrees Celsius to kelvin: C + 273.15 (always Celsius).
float TMCK(float c);
// Degrees Celsius to Fahrenheit: C * 1.8 + 32 (always Celsius).
float TMCF(float c);
// Fahrenheit to Celsius: (F - 32) * 0.5555556.
float TMFC(float f);
// Fahrenheit to kelvin: (F - 32) * 0.5555556 + 273.15.
float TMFK(float f);
// Kelvin to Fahrenheit: (K - 273.15) * 1.8 + 32.
float TMKF(float k);

// ---------------------------------------------------------------------------
// Saturation vapour pressure (hPa).

// Sonntag's formulas, computed in double precision: over ice when isw < 0,
// over water otherwise.  t below 120 is Celsius (kelvin = t + 273.16),
// otherwise kelvin.
float VP(float t, int isw);
// Bolton: 6.112 exp(17.67 t / (t + 243.5)).  t above 100 is kelvin and is
// turned into Celsius (t - 273.15) in the caller's variable.
float VAPRP(float& t);
// Goff-Gratch in Nordquist's form.  t below 120 is Celsius (+273.16).
float ESAT(float t);
// Tetens, t always kelvin (Celsius = t - 273.16).
float ESAT1(float t);
// Tetens.  t above 120 is kelvin (Celsius = t - 273.16).
float ESUBS(float t);
// Bolton with t in Celsius; 9.9E31 when t is 9.9E31 or below -240.
float SA_VAPR(float t);
// Wobus' polynomial over water.  t above 120 is kelvin (Celsius = t - 273.16).
float ESW(float t);

// ---------------------------------------------------------------------------
// Mixing ratio.

// g/kg at dew point td and pressure p: 621.97 e / (p - e) with
// e = VP(td) (1 + 5E-7 p), over ice when td is below 0 degrees Celsius.  td
// above 120 is kelvin (Celsius = td - 273.16), otherwise Celsius.
float AMIXR(float td, float p);
// g/kg: 622 e / (p - e), e = ESAT(t).  t above 200 is kelvin and is turned
// into Celsius (t - 273.16) in the caller's variable.
float W(float& t, float p);
// g/kg from Tetens (ESAT1), t always kelvin; 0 when t >= 999.
float W1(float t, float p);
// g/kg with the empirical enhancement factor 1 + 4.5E-6 p + 0.0014 x^2,
// x = 0.02 (7500 / p + t - 12.5), e = ESUBS(t).  t above 120 is kelvin.
float APXMIXR(float p, float t);
// As APXMIXR with e = ESAT(t), x formed from t as passed.
float WMR(float p, float t);
// The mixing ratio (g/kg) of APXMIXR and WMR for a saturation vapour
// pressure es (hPa) at t Celsius: 621.97 e / (p - e), e = es (1 + 4.5E-6 p +
// 0.0014 x^2), x = 0.02 (7500 / p + t - 12.5).
float ENHMIXR(float p, float t, float es);
// kg/kg from Bolton's e with the factor 1.001 + 0.0034 (p - 100) / 900.  t
// above 120 is kelvin and is turned into Celsius (t - 273.16) in place.
float DPMIXR(float& t, float p);
// g/kg at dew point td (Celsius) from SA_VAPR with the factor of DPMIXR;
// 9.9E31 when an input is 9.9E31 or e > p / 2.
float SA_MIXR(float td, float p);
// g/kg from Sonntag's e = VP(td, isw) (Pa) at p hPa: 621.9784 e / (100 p - e).
float DMIXR(float td, float p, int isw);
// Precipitable water (cm) of dew points td (Celsius) at pressures p (hPa,
// falling), n levels; levels whose dew point is -9999 are skipped.
float PRECPW(const float* td, const float* p, int n);

// ---------------------------------------------------------------------------
// Humidity, dew point and wet bulb.

// Relative humidity (%): 100 ESAT(td) / ESAT(t), at most 100.  Both above 200
// are kelvin and turned into Celsius (- 273.16) in place.
float HUM(float& t, float& td);
// Dew point in KELVIN of t at rh %: t + 273.16 - DWPTD(t, rh).  t above 200
// is kelvin and turned into Celsius (- 273.16) in place.
float DWPT(float& t, float rh);
// The dew-point depression of DWPT, t in Celsius.
float DWPTD(float t, float rh);
// Dew point in kelvin of specific humidity q (kg/kg) at p hPa and t Celsius:
// over water when t >= 0 and the answer is at least 273.15 K, else the frost
// point.
float F_TDEW(float p, float t, float q);
// Dew point over water (K) of q at p Pa.
float F_TDEWL(float p, float q);
// Frost point (K) of q at p Pa.
float F_TDEWI(float p, float q);
// Relative humidity (%) of specific humidity q at t K and p Pa from the
// 204-entry saturation table (Goff-Gratch, ice below 253.16 K, water above
// 273.16 K, blended between); t is clamped to 173.16..375.16 K.
float RH_CCM(float t, float q, float p);
// Entry i (0..203) of that table, in units of 0.1 Pa (0 outside it).
float rh_ccm_table(int i);
// Wet-bulb temperature (K) of t and td (K) at p hPa, by Newton steps on the
// psychrometric equation.
float MYTW(float t, float td, float p);
// The equivalent temperature t exp(2740 w / t) of saturated air at t K and
// 1000 hPa.
float ADIABATIC_TE(float t);

// ---------------------------------------------------------------------------
// Virtual temperature.

// Celsius: t and td below 120 Celsius (+273.16); w = APXMIXR(p, td).
float TV(float t, float td, float p);
// Kelvin: t always Celsius (+273.15); td as AMIXR takes it; w = AMIXR(td, p).
float TVRK(float t, float td, float p);

// ---------------------------------------------------------------------------
// Wind (directions the vector points to, no sign change).

// spd sin(dir); a direction above 360 has 360 taken off, in place.
float UCOMP(float& dir, float spd);
// spd cos(dir); a direction above 360 has 360 taken off, in place.
float VCOMP(float& dir, float spd);
// Direction (degrees) the vector (u, v) points to; 0 for (0, 0).
float ANGLE(float u, float v);
// Length of the difference of two vectors.
float BULKSHEAR(float u1, float u2, float v1, float v2);

// ---------------------------------------------------------------------------
// Standard atmosphere.

// Pressure (hPa) at height z (m); -9999 above 99998 m.
float ZTOPSA(float z);
// Height (m) at pressure p (hPa), inverting ZTOPSA; -9999 when p is -9999,
// not positive, or the iteration does not settle in 20 evaluations.
float PSATOZ(float p);

// ---------------------------------------------------------------------------
// Interpolation, search and utilities.

// y1 + (x - x1) / (x2 - x1) (y2 - y1).
float INTERP(float y1, float y2, float x1, float x, float x2);
float INTERP1(float y1, float y2, float x1, float x, float x2);
// Value at px by linear interpolation in ln p over n pressures p (falling)
// and values v: the first pair with p[i] >= px > p[i+1]; -999.9 when px <= 0
// or no pair brackets it.
float HCOUNT(const float* p, const float* v, int n, float px);
// 1-based: 1 when p[0] < px; else the first i with px > p(i+1); n when none.
int PFIND(float px, const float* p, int n);
// x^y.
float POW(float x, float y);
// Scale factor of vertical motion at entry k (1-based) of the current level
// list LVL of LVLTIM: 900 + 5200 (ln(p1/pk) / ln(p1/pN))^2, 900 at the first
// level and 6100 at the last; 1000 when a level is not a number (or k is
// outside the list, or the first and last levels coincide).
float VV2CMS(int k);
// Pixel row of pressure p in the sounding frame.
float VERT_COORDS(float p);
// Degrees to packed DDDMMMSS.s; the seconds are left in x.
double FDEG2DDD(double& x);
// Packed DDDMMMSS.s to degrees.
float FDDD2DEG(double x);

// ---------------------------------------------------------------------------
// Dry adiabats and potential temperature.

// Celsius: TK (1000 / p)^0.286 - 273.16; t below 120 Celsius (+273.16).
float O(float t, float p);
// Celsius temperature at p on the dry adiabat o: OK (0.001 p)^0.286 - 273.16.
// o below 140 is Celsius; the kelvin value is left in the caller's variable.
float TDA(float& o, float p);
// Kelvin: (t + 273.15) (1000 / p)^0.2857143, t always Celsius.
float THTA(float t, float p);
// Kelvin: TK (1000 / p)^0.2857143, t below 120 Celsius (+273.16).  The
// pressure factor is kept for a repeated p.
float THETAK(float t, float p);
// Kelvin: THK (p / 1000)^0.2857143 (th below 120 Celsius, +273.16); 0 at p 0.
float TEMPK(float th, float p);
// Pressure at which t lies on the dry adiabat th: 1000 (TK / THK)^3.5, both
// below 120 Celsius (+273.16).
float TH2PRS(float th, float t);
// t (1000 / p)^((1 - 0.00028 w) 0.2854), w = DMIXR(td, p, isw), t as passed.
float POTTEMP(float t, float td, float p, int isw);
// Temperature carried from p to p0 along a dry adiabat, Celsius; t below 120
// Celsius (+273.15).
float THETAFNC(float p, float t, float p0);
// THETAFNC in two parts, for callers carrying several temperatures at one
// pressure: the factor (p0 / p)^0.2857143, and the temperature of t from it
// (THETAFNC(p, t, p0) is theta_with_factor(t, theta_factor(p, p0)), bit for
// bit).
float theta_factor(float p, float p0);
float theta_with_factor(float t, float factor);
// p (THK / TK)^3.5037 with th = THETAFNC(p, t, 1000).
float PCON(float p, float t);

// ---------------------------------------------------------------------------
// Condensation level.

// Bolton's condensation temperature (Celsius) of t and td (Celsius).
float TLCL(float t, float td);
// The same with t and td below 180 Celsius (+273.15).
float TCON(float t, float td);
// The same in kelvin, t and td Celsius; 9.9E31 when an input is 9.9E31.
float SA_TLCL(float t, float td);
// Condensation pressure p (tl / (t + 273.15))^3.4999998, tl kelvin.
float PRLCL(float t, float p, float tl);
// Whole-degree condensation temperature (Celsius) of t and td (Celsius).
int LCLTEMP(float t, float td);

// ---------------------------------------------------------------------------
// Equivalent potential temperature.

// Bolton's theta-e (Celsius) with w = AMIXR(td, p), t and td Celsius.
float THTAE(float p, float t, float td);
// Bolton's theta-e (Celsius) with w = APXMIXR(p, td); t and td by the 120
// rule (+273.16).
float EPT(float t, float td, float p);
// Bolton's theta-e (kelvin) with w = SA_MIXR(td, p); 9.9E31 when missing.
float SA_THTE(float p, float t, float td);
// Potential temperature (K) of the saturated parcel of theta-e thte (K) at
// p, first guess th when above 0.1; at most thte; 0 when it does not settle.
float THOTHE(float p, float thte, float th, float tol);
// Celsius temperature at p on the saturated adiabat of EPT value thte
// (Celsius); -9999 when the search does not settle in 100 steps.
float TMLAPS(float thte, float p);

// ---------------------------------------------------------------------------
// Saturated adiabats.

// Saturated potential temperature (Celsius) of t (below 120 Celsius,
// +273.16) at p.
float OS(float t, float p);
// Celsius temperature at p on the saturated adiabat os (os below 220 is
// Celsius, +273.16), by twelve halvings.
float TSA(float os, float p);
// OS in kelvin with Tetens' mixing ratio, t kelvin.
float OS1(float t, float p);
// TSA in kelvin with Tetens' mixing ratio, os kelvin.
float TSA1(float os, float p);
// Celsius temperature at p on the mixing-ratio line w (g/kg).
float TMR(float w, float p);
// TMR in kelvin.
float TMR1(float w, float p);
// Always 0.
float TMR2();
// Wet-bulb temperature (Celsius); t and td above 200 are kelvin and turned
// into Celsius (- 273.16) in the caller's variables.
float TW(float& t, float& td, float p);
// Wet-bulb potential temperature (Celsius); t and td as TW takes them, the
// caller's values untouched.
float OW(float t, float td, float p);
// Convective temperature (Celsius) at ps of mixing ratio w condensing at pc.
float CT(float w, float pc, float ps);
// Celsius temperature of a saturated parcel at t (Celsius) moved from p to p2.
float WETLIFT(float p, float t, float p2);
// The saturated adiabat WETLIFT follows from (p, t), as TSA takes it:
// WETLIFT(p, t, p2) is TSA(wetlift_adiabat(p, t), p2).
float wetlift_adiabat(float p, float t);

// ---------------------------------------------------------------------------
// Wobus family.

// The Wobus function of t (Celsius, never converted).
float WOBUS(float t);
// WOBUS of t; t above 120 is kelvin and turned into Celsius (- 273.15) in place.
float WOBF(float& t);
// Celsius temperature at p on the moist adiabat of wet-bulb potential
// temperature thw (Celsius); -9999 when it does not settle in 100 steps.
float SATLFT(float p, float thw);
// Wet-bulb potential temperature (Celsius) of t and td (below 200 Celsius,
// +273.16) at p.
float THW(float t, float p, float td);
// The same of tk and tdk always in kelvin: the grids' temperatures and
// dewpoints, which fall below 200 K in the cold upper air (a -80 C dewpoint
// is 193 K) where THW would take them for Celsius.
float thw_kelvin(float tk, float p, float tdk);

// ---------------------------------------------------------------------------
// Saturated-parcel temperature by Newton steps.

// Kelvin temperature at p of the saturated parcel whose OS + 273.15 is thte;
// first guess tguess (K) or 0; -9999 after 100 steps.
float TMST(float thte, float p, float tguess);
// TMST(OS(t, p) + 273.15, 1000, 0).
float THWC(float p, float t);
// As TMST on the SA_THTE scale; 0 for a missing or non-positive input, 9.9E31
// when theta-e is missing or 100 steps do not settle.
float SA_TMST(float thte, float p, float tguess);

// ---------------------------------------------------------------------------
// Other.

// dT/dp (K/Pa) of the pseudo-adiabat at p (Pa) and t (K), with the latent
// heat L = (2.501 - 0.00237 (t - 273.15)) 1E6 J/kg and es over water in Pa.
float PMALRRHS(float p, float t);
// Convective condensation pressure of the sounding p, t, td (n levels, level
// 1 at the surface) for the mean mixing ratio w (g/kg, out) of the layer from
// the surface to px; 0 when there is none (or px lies outside the sounding).
float PRESCCL(float px, const float* p, const float* t, const float* td, float& w, int n);
// Height of the maximum parcel level of a saturated parcel (saturated
// potential temperature ths) starting at p0, t0, z0 with energy e0 (J/kg) in
// the sounding p, z (m), t (Celsius) of n levels; 9.9E31 when none.
float EMPL(const float* p, const float* z, const float* t, int n, float ths, float p0, float t0, float z0,
           float e0);

}  // namespace zv

#pragma once
// Routines on a whole sounding or one lifted parcel, and the small wind
// conversions they share.  A sounding is given as
// parallel arrays, level 1 (index 0) at the bottom: pressures p (hPa, falling
// with the index), heights z (m above sea level), temperatures t and dew
// points td (Celsius unless a routine says otherwise), with a level count n.
// Results are out-arguments, preset to -9999 before anything is computed.
// The routines marked "traced" write "<NAME> start" and "<NAME> end" to the
// run log when the trace flag is set.  None allocates.
#include <cstdint>

namespace zv {

// Capacity of the work profiles INTPOS refines (levels).
inline constexpr int kIntposMax = 500;

// Condensation level of a parcel at p with t and td (Celsius); x is not read.
// plcl (hPa), tlcl (Celsius), dz the height rise to it (m).  Traced
// ("drylift STARTING " / "drylift ENDING ").
void DRYLIFT(float p, float t, float td, float x, float& plcl, float& tlcl, float& dz);
// Its condensation pressure and temperature alone, without trace lines.
void DRYLCL(float p, float t, float td, float& plcl, float& tlcl);

// Temperature (Celsius) at plev of the parcel (pp hPa, tp, tdp Celsius)
// lifted from pp: on its dry adiabat up to its condensation level (DRYLCL),
// on the saturated adiabat of its EPT above; SND_MISSING when it cannot be
// lifted.  The lifted and Showalter indices read it.
float lifted_parcel_temp(float pp, float tp, float tdp, float plev);

// Lifted index at plev (K): the environment's temperature te there minus
// the temperature of the parcel (pp hPa, tp, tdp Celsius) lifted to it
// (lifted_parcel_temp).  With virtual_t both are virtual temperatures: the
// parcel's with its own vapour (its start mixing ratio while still
// unsaturated, saturated above its condensation level), the environment's
// with its dew point tde at plev.  SND_MISSING when the parcel cannot be
// lifted or, with virtual_t, tde is missing.
float parcel_lifted_index(float pp, float tp, float tdp, float plev, float te, float tde, bool virtual_t);

// The parcel (tp, tdp, pp) lifted to its condensation level inside the
// sounding: isw (-1 when tde is below 0 C, else 1), plcl, dz, tlcl, the
// sounding's dew point tde at plcl and its mixing ratio we (g/kg).  Traced.
void TPZLCL(const float* p, const float* t, const float* td, int n, float tp, float tdp, float pp, int& isw,
            float& plcl, float& dz, float& tlcl, float& tde, float& we);

// Condensation temperature (Celsius) and pressure of t, td (above 100
// kelvin, turned into Celsius with 273.16) at p, by one secant step.
void LCLTP(float t, float td, float p, float& tlcl, float& plcl);

// Wet-bulb potential temperature (Celsius) and condensation pressure of t,
// td (Celsius) at p; x is not read.
void SNDTWB(float p, float t, float td, float x, float& twb, float& plcl);

// Heights z[1..n-1] from z[0] by the hypsometric equation with virtual
// temperatures; a level whose height is 9.9E31 is left alone.  Traced.
void HTCALC(const float* p, float* z, const float* t, const float* td, int n);

// Temperature (K), specific humidity and relative humidity (%) from virtual
// temperature tv (K), specific humidity q and pressure p (hPa).
void TV2TQ(float tv, float q, float p, float& t, float& qout, float& rh);

// The mixed-layer parcel of the lowest 100 hPa: pressure, temperature, dew
// point (Celsius) and potential temperature (Celsius, as O gives it).  Kelvin
// values in t and td are turned into Celsius in place.  Traced.
void MEAN(const float* p, float* t, float* td, int n, float& pm, float& tm, float& tdm, float& thm);

// The most unstable parcel of the lowest 300 hPa: pressure, temperature, dew
// point and its wet-bulb potential temperature (owmax, -100 when every layer
// holds a -9999).  Traced.
void PMAX(const float* p, const float* t, const float* td, std::int16_t n, float& pm, float& tm, float& tdm,
          float& owmax);

// Refines the profiles z, p, t (capacity kIntposMax) so that no height gap
// exceeds dz, inserting mid-height levels; n grows.  iret 0, or 99 when more
// than kIntposMax levels would be needed (n then holds kIntposMax + 1).
// Traced ("INTPOS start " / "INTPOS end " with the count and the step).
void INTPOS(float dz, float* z, float* p, float* t, int& n, int& iret);

// Values a (linear in height) and b (linear in ln b) of nin levels at
// heights z (above sea level) interpolated to nout heights zout above the
// ground zsfc (negative zsfc is set to 0 in place); levels below ground and
// heights equal to miss are skipped; targets below the lowest level take the
// surface values asfc, bsfc; unreachable targets get miss.
void ZINTERP1(float miss, int nin, float& zsfc, float bsfc, float asfc, const float* a, const float* b,
              const float* z, int nout, const float* zout, float* aout, float* bout);

// Wind direction (degrees, the direction the wind blows from) and speed from
// the components u (towards the east) and v (towards the north):
// dir = atan2(u, v) * 57.295776 + 180, spd = sqrt(u^2 + v^2).  A northerly
// wind (0, -10) gives 360 and 10; a calm gives 180 and 0.  Single precision,
// as the display and sounding routines use it.
void DDFF(float u, float v, float& dir, float& spd);

// y = y1 + (y2 - y1) / (x2 - x1) (x - x1).
void LINTERP(float x1, float y1, float x2, float y2, float x, float& y);

// Temperature (K) whose saturation pressure exp(26.66082 - 0.009137902 T -
// 6106.396 / T) is the vapour pressure of mixing ratio w (kg/kg) at p (hPa).
float MIXRATIO_TEMP(float p, float w);

// One column parcel analysis of the parcel (tp, tdp, pp) in the sounding t,
// td (Celsius), p (hPa): cape, cin (J/kg; -9999 on a bad level), pel, plcl,
// plfc (hPa), tpx (parcel Celsius at the top of the last positive layer),
// cape20 and cape40 (the positive area where the parcel is between -20 and
// 0 C, and -40 and -20 C), themax (in/out: the best theta-e of earlier
// columns; a colder parcel returns only plcl) and zx (m above the start).
void THERMODYNAMICS(const float* t, const float* td, const float* p, int n, float tp, float tdp, float pp,
                    float& cape, float& cin, float& pel, float& plcl, float& plfc, float& tpx, float& cape20,
                    float& themax, float& cape40, float& zx);

// Equilibrium level above p0 of the saturated parcel os (as TSA takes it)
// against the environment te in the sounding p, z: pressure, height and
// temperature; the top level's values when none is found.
void EQLEV(const float* p, const float* z, const float* te, const float* tp, float p0, float os, int n,
           float& pel, float& zel, float& tel);

// Values vin of npts columns of nin (at most 50) levels at pressures pin
// interpolated linearly in pressure to nout pressures pout; column c of the
// arrays starts at c * nin (vout at c * nout).  Traced.
void LININT(int npts, int nin, const float* pin, const float* vin, int nout, const float* pout, float* vout);

// Pseudo-adiabat from p1 to p2 (hPa) in n equal steps: t[0] (K) given,
// t[1..n] filled (Runge-Kutta start, Adams-Bashforth-Moulton steps).  Traced.
void PSEUDOLIFT(int n, float p1, float p2, float* t);

// Value at px in ln p over the n levels p, v; 9.9E31 outside p[n-1]..p[0].
// Traced.
void PVALUE(float px, const float* p, int n, const float* v, float& vout);

// Level of free convection of the parcel (tp, tdp, pp) in the sounding:
// pressure, height and the sounding's mixing ratio (g/kg) there; -9999 when
// none is found.  Traced.
void CALCLFC(const float* p, const float* z, const float* t, const float* td, int n, float tp, float tdp,
             float pp, float& plfc, float& zlfc, float& wlfc);

// Profile of the parcel (tp, tdp, pp) lifted through the sounding: levels at
// pp, at the sounding levels above it and at the condensation pressure, with
// the parcel's temperature and dew point (Celsius) and the virtual
// temperatures (Celsius) of parcel and environment.  At most maxout levels;
// returns their number.
int PARCEL1(const float* p, const float* t, const float* td, int n, float tp, float tdp, float pp, float* po,
            float* tpo, float* tdpo, float* tvp, float* tve, int maxout);

}  // namespace zv

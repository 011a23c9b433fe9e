#pragma once
// The lid over the moist boundary layer of one sounding column: the sharp
// humidity break, the temperature inversion there, an elevated mixed layer
// above it (Carlson, Benjamin and Forbes 1983; Lanicci and Warner 1991) and
// the lid strength index (Graziano and Carlson 1987).
//
// A column is given as parallel arrays, level 1 (index 0) at the bottom:
// pressure p (hPa, falling), temperature t and dew point td (Celsius),
// height z (m), n levels.  Missing results are 9.9E31.
namespace zv {

// Results of CALCLIDEML, numbered 6 to 28 as the grid parameters use them
// (value(k) answers result k as a real number).
struct LidResults {
  float prhb = 9.9e31f;   // 6  pressure of the humidity break (lower, moist level)
  float zrhb = 9.9e31f;   // 7  its height
  float pbinv = 9.9e31f;  // 8  pressure of the inversion base
  float zbinv = 9.9e31f;  // 9  its height
  float ptinv = 9.9e31f;  // 10 pressure of the inversion top
  float ztinv = 9.9e31f;  // 11 its height
  float tbinv = 9.9e31f;  // 12 temperature at the base (Celsius)
  float ttinv = 9.9e31f;  // 13 temperature at the top
  float rhbinv = 9.9e31f; // 14 relative humidity at the base (%)
  float rhtinv = 9.9e31f; // 15 relative humidity at the top
  float thbinv = 9.9e31f; // 16 potential temperature at the base (K)
  float thtinv = 9.9e31f; // 17 potential temperature at the top
  float thick = 9.9e31f;  // 18 top height - base height
  float dtinv = 9.9e31f;  // 19 base temperature - top temperature
  float drhinv = 9.9e31f; // 20 base humidity - top humidity
  int eml_flag = 4;       // 21 0/1 mixed layer (0: moist beneath), 2 none, 3 too moist, 4 not examined
  float eml_ptop = 9.9e31f;  // 22 mixed-layer top pressure
  float eml_thk = 9.9e31f;   // 23 its thickness (hPa)
  float eml_thavg = 9.9e31f; // 24 its mean potential temperature (Celsius)
  float lsi = 9.9e31f;    // 25 lid strength index
  float lt = 9.9e31f;     // 26 its lid term
  float bt = 9.9e31f;     // 27 its buoyancy term
  int last_flag = 2;      // 28 flag of the last mixed-layer search

  // Result k (6..28); 9.9E31 outside.
  float value(int k) const;
};

// The whole description of one column: SNDRHB, SNDLSI, then SNDEML from the
// inversion base.  r carries the caller's presets in; SNDLSI may change the
// lowest levels of t and td (a surface inversion becomes a dry adiabat).
// Traced ("CALCLIDEML start" / "CALCLIDEML end").
void CALCLIDEML(const float* p, float* t, float* td, const float* z, int n, LidResults& r);

// Humidity break and inversion (results 6 to 20) and the mixed-layer flag,
// for a column from below 500 hPa to 300 hPa or above; other columns keep
// the caller's values except that results 10 to 20 (and 6, 7) become
// 9.9E31.  Traced ("SNDRHB start " / "SNDRHB end").
void SNDRHB(int n, const float* p, const float* t, const float* td, const float* z, LidResults& r);

// Elevated mixed layer starting at the level of pressure pb: flag (0, 1,
// 2), top pressure, thickness px - ptop and mean potential temperature
// (Celsius).  pb must match a level exactly; with none the search starts at
// the first level at or above pb, and with none of those either the answer
// is flag 2 and 9.9E31 results.  Traced ("SNDEML start " with pb /
// "SNDEML end").
void SNDEML(const float* p, const float* t, const float* td, float pb, float px, float rhx, int n, int& flag,
            float& ptop, float& thk, float& thavg);

// Lid strength index and its lid and buoyancy terms for the humidity-break
// pressure prhb (9.9E31: none) and inversion-base pressure pbinv.  Columns
// not reaching from 500 hPa or below to 300 hPa or above keep the caller's
// values.  A surface inversion in t (and td) is replaced in place by the dry
// adiabat through its top.  Traced ("SNDLSI start" / "SNDLSI end " with the
// flag and the three values).
void SNDLSI(int n, const float* p, float* t, float* td, int flag, float prhb, float pbinv, float& lsi, float& lt,
            float& bt);

}  // namespace zv

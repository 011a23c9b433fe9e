#pragma once
// Stability, moisture, wind and composite indices of one sounding, computed
// after the parcel analysis (thermo/convect.h) of the same sounding:
// precipitable water, convective temperature and deficit, updraft speed and
// hail size, Showalter, totals, SWEAT, K and lifted indices, mean winds,
// shear vectors, supercell motions, storm-relative helicity, the Corfidi
// vector, the freezing level, the energy-helicity index and the other
// composites, and the effective inflow layer.
//
// The sounding is given as parallel arrays, level 1 (index 0) at the
// bottom: pressure p (hPa, falling), temperature t and dew point td
// (Celsius), wind direction dir (degrees) and speed spd (knots; -19423.06,
// that is -9999 knots-as-m/s, or a direction of -9999 marks a missing
// wind), height z (m above sea level), n levels.  The module routines that
// the storm motions, composites and effective layer use read the sounding
// table of SHARP95_STRUCT, which the caller has filled with the same column.
// Missing results are -9999.
#include <array>
#include <cstdint>

#include "common/text.h"
#include "thermo/convect.h"

namespace zv {

// Helicity layer depth (m): set by the point displays (1000) and cleared by
// the grid stability request; the helicity routine only traces it.
inline int IHLCYDEP = 0;
// The pressure (hPa, three characters) of the level the point lifted index
// is taken to, copied from an "LFTDX" parameter name; 500 when it holds no
// number.
inline Chars<3> LFTDXP;

// Inputs and results of SOUNDINGPARMS numbered by argument position: 9-40
// the parcel values of CALCCONVECT at the same positions, 41 its maximum
// parcel level (CALCCONVECT position 42), 42-101 the results.  The grid loop
// and the point displays read them by position.
struct SoundingParms {
  enum Pos : int {
    MPL = 41,
    PWAT = 42, CONVT, DEFICIT, HAIL, DENBUOY, VVMAX,      // 42-47
    SHOW, TOTALS, CROSSTOT, VERTTOT, SWEAT, KINDEX, LIFT,  // 48-54
    MEANDIR, MEANSPD,                                      // 55-56
    SHR03DIR, SHR03SPD, SHR36DIR, SHR36SPD, SHR612DIR, SHR612SPD,  // 57-62
    SHR12KM, BULKSHR,                                      // 63-64
    RMDIR, RMSPD, LMDIR, LMSPD,                            // 65-68
    BRN, UNUSED70, EHI, VGP, SCP, FSCP, STP,               // 69-75
    STP1, STP2, STP3, STP4, STP5, STP6,                    // 76-81 (module composites)
    DVALUE,                                                // 82
    BULKDIR, BULKSPD,                                      // 83-84
    SRH_RM, SRH_LM, HOL_RM, HOL_LM,                        // 85-88 helicity 0-3 km, 0-1 km (m2/s2)
    CORFDIR, CORFSPD,                                      // 89-90
    PFRZ, HFRZ,                                            // 91-92
    CONVT_LFC,                                             // 93
    EIL_HBOT, EIL_HTOP, EIL_HTHK, EIL_PBOT, EIL_PTOP, EIL_PTHK, EIL_PTOP2, EIL_PBOT2,  // 94-101
  };
  static constexpr int FIRST = 9, LAST = 101;
  static constexpr int FIRST_RESULT = 42;
  // The layer-boundary heights of output 82: at most 20, ended by -9999.
  static constexpr int MAX_DVALUE = 20;

  std::array<float, LAST - FIRST + 1> v{};
  std::array<float, MAX_DVALUE + 1> dvalue{};
  // The CAPE of the surface and of the most unstable parcel (the
  // significant-tornado and supercell composites) and the surface parcel's
  // LCL height above the ground, measured as the parcel analysis measures
  // CAPE (thermo/convect.h parcel_energy); SOUNDINGPARMS works them out
  // from its column.  Unset, SOUNDINGHLCYBRS lifts those parcels in the
  // sounding table itself.
  struct CompositeParcels {
    bool set = false;
    float sb_cape = -9999.0f, sb_hlcl = -9999.0f, mu_cape = -9999.0f;
  };
  CompositeParcels composite;

  SoundingParms() { v.fill(-9999.0f); dvalue.fill(-9999.0f); }
  // The parcel values of a finished parcel analysis.
  explicit SoundingParms(const ConvectResults& c);
  float& operator[](int pos) { return v[static_cast<std::size_t>(pos - FIRST)]; }
  float operator[](int pos) const { return v[static_cast<std::size_t>(pos - FIRST)]; }
};

// Mode code of a call that wants every output (the point displays and the
// Bufkit writer): the composites 69, 71, 73, 75 are computed whatever the
// code, as for codes 107-118.
inline constexpr int SOUNDINGPARMS_FULL = 31;

// Argument position of the output a parameter code (100-126) selects; 0 for
// a code without one.
int soundingparms_position(int code);

// The indices of one sounding.  r holds the parcel values (positions 9-41)
// on entry; positions 42-101 are preset to -9999 and filled.  Fewer than 5
// levels: "Not enough pressure levels for analysis." to the run log, the
// presets stay.  The composites need code 107-118 or the full-analysis
// code: 69 the bulk Richardson number (CAPE over the shear term of
// brn_shear_term, at most 200, 200.1 above), 71 EHI (CAPE x 0-3 km
// helicity / 160000), 73 the supercell composite (most-unstable CAPE /
// 1000 x 0-3 km helicity / 100 x the bulk Richardson shear / 40, each term
// at least 0), 75 the fixed-layer significant-tornado parameter
// (surface-based CAPE / 1500 x LCL term x 0-1 km helicity / 150 x 0-6 km
// shear term, Thompson et al. 2003); 74 and 76-81 only the code that asks
// for one; the effective inflow layer (94-101) only the code that asks for
// it.  The helicity (85-88) is taken relative to the module's supercell
// motions, which run for the full analysis (its left mover is 67, 68;
// other codes keep our own left mover there) and codes 107-118.
void SOUNDINGPARMS(std::int16_t code, const float* p, const float* t, const float* td, const float* dir,
                   const float* spd, const float* z, int n, SoundingParms& r);

// The codes of the indices of the parcel and the moisture, which read no
// wind: 100-106 and 111.
bool parcel_parms_code(int code);
// Where only the selected result is read (module_results_unread): whether
// SOUNDINGPARMS of the code reads the parcel values of CALCCONVECT it is
// given (the supercell, tornado and inflow-layer codes 112-126 lift parcels
// of their own and read none), and whether it reads the sounding's winds
// (the inflow layer, 119-126, reads none).  True for every code otherwise.
bool soundingparms_reads_parcel_values(int code);
bool soundingparms_reads_winds(int code);
// The one result such a code selects, as SOUNDINGPARMS gives it at
// soundingparms_position(code), from the parcel values c of the same
// sounding (CAPE, the LFC and the parcel's start as CALCCONVECT gives
// them), without the wind analysis or the trace lines: the grid column
// loop.  -9999 when missing (fewer than 5 levels with the same run-log
// line); -9999 for other codes.
float parcel_parms_value(std::int16_t code, const float* p, const float* t, const float* td, const float* z, int n,
                         const ConvectResults& c);

// The wind table: the levels with a valid wind, speed in m/s and its
// components (towards the east and north); up to the size of the sounding
// table.
struct WindTable {
  static constexpr int MAX = 500;
  std::array<float, MAX> p{}, z{}, dir{}, spd{}, u{}, v{};
  int n = 0;
};
// Builds the table from the sounding (levels with direction -9999, speed
// -19423.06 or either outside its range are left out).
void build_wind_table(const float* p, const float* dir, const float* spd, const float* z, int n, WindTable& w);

// Layer members; zs is the surface height (m), ztop and zbot the layer in km
// above it.  Each leaves its outputs as they were when it cannot compute.
// Height-weighted mean wind of the layer (trapezoid rule).
void SOUNDINGAVWIND(float zs, float ztop, float zbot, const WindTable& w, float& dir, float& spd);
// Wind at the top minus the wind at the bottom; 99999 when the layer leaves
// the table.
void SOUNDINGTHWIND(float zs, float ztop, float zbot, const WindTable& w, float& dir, float& spd);
// Sum of the wind differences between consecutive table levels inside the
// layer over its depth (1/s).
void SOUNDINGSHEAR(float zs, float ztop, float zbot, const WindTable& w, float& shr);
// Mean of the 850, 700, 500 and 300 hPa winds minus the 850 hPa wind;
// unchanged when one of them is not in the table.
void SOUNDINGCORFIDI(const WindTable& w, float& dir, float& spd);

// The shear term of the bulk Richardson number (m2/s2): half the square of
// the difference between the pressure-weighted (mass-weighted) mean winds
// of the layers from the surface zs to top and to 500 m above it, the wind
// and the pressure interpolated at both heights; the levels (pressure hPa,
// height m above sea level, wind components) from the lowest up, the lowest
// wind standing for the layer below it.  -9999 when they do not reach top.
float brn_shear_term(const float* p, const float* z, const float* u, const float* v, int n, float zs, float top);

// Outputs of the helicity routine (positions of SoundingParms).
void SOUNDINGHLCYBRS(std::int16_t code, float zs, const WindTable& w, SoundingParms& r);

// Convective deficit (J/kg) of the sounding against the dry adiabat of the
// convective temperature tc (Celsius): 1 when none.
float SOUNDINGDEFICIT(const float* p, const float* z, const float* t, float tc, int n);
// Undiluted updraft speed profile wout (m/s, n values) of a parcel of
// mixing ratio wp (g/kg), and its largest value at or below peql (-9999
// when none).
void SOUNDINGVVEL(float peql, const float* p, const float* z, const float* t, float wp, int n, float* wout,
                  float& wmax);
// Hail size of an updraft speed.
float SOUNDINGHAILSIZ(float w);
// Heights above zs where -8 (T - Td) - T changes sign (at most 20, ended by
// -9999).
void SOUNDINGDVALUE(float zs, const float* z, const float* t, const float* td, int n,
                    std::array<float, SoundingParms::MAX_DVALUE + 1>& out);
// Freezing level: pressure and height above zs; unchanged when the sounding
// never reaches 0 C.
void SOUNDINGFRZLEV(float zs, const float* p, const float* z, const float* t, int n, float& pfrz, float& hfrz);
// Classic indices from the lower level (850 hPa, 800 hPa when the surface is
// below 900 hPa) and 500 hPa (700 hPa for K); -9999 when the surface is
// below 800 hPa or the sounding does not reach 500 hPa.
void SOUNDINGTOTALS(const float* p, const float* t, const float* td, int n, float& tt, float& ct, float& vt);
void SOUNDINGSWEAT(const float* p, const float* t, const float* td, int n, const WindTable& w, float& sweat);
void SOUNDINGSHOWAL(const float* p, const float* t, const float* td, int n, float& show);
void SOUNDINGK(const float* p, const float* t, const float* td, int n, float& k);

// SWEAT from its ingredients (Celsius, degrees, knots): 12 max(td, 0) +
// 20 (tt - 49 when tt >= 49) + 2 f850 + f500 + the directional shear term.
float sweat_formula(float td_low, float tt, float d_low, float f_low, float d500, float f500);

// The value at pressure px interpolated linearly in ln p between the levels
// that bracket it; -9999 when none does (or a bracketing value is -9999).
float value_at_pressure(const float* p, const float* v, int n, float px);

// The height (m) of the lowest level: z[0] when it is given, else taken
// down from the lowest level above with a height and a temperature by the
// hypsometric equation (virtual temperatures; a missing dew point counts as
// dry air); -9999 when no level above has both.  An observed sounding's
// surface line carries no height.
float surface_height(const float* p, const float* t, const float* td, const float* z, int n);

// Heights (m) of the levels whose z is -9999, from the hypsometric equation
// with the layer-mean virtual temperature: each run of such levels is
// integrated up from the level with a height below it and, when a level with
// a reported height stands above the run, the small difference to that
// height is spread over the run in proportion to ln p, so the heights meet
// every reported one.  A level whose temperature is missing takes it
// interpolated in ln p from its neighbours.  Levels below the lowest given
// height or with no usable pressure keep -9999.  Pressures fall with k.
void hypsometric_heights(const float* p, const float* t, const float* td, float* z, int n);

// The pressure (hPa) at height zq (m) on a column of heights and pressures
// (both given, pressures falling with k): ln p linear in height between the
// bracketing levels, which is the hypsometric equation for the layer's mean
// temperature.  Outside the column the standard atmosphere's lapse carries
// on from the nearest level with a height.  -9999 when no level has both.
float pressure_at_height(const float* p, const float* z, int n, float zq);

}  // namespace zv

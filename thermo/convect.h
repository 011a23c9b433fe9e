#pragma once
#include <cmath>
// Parcel analysis of one sounding column: the parcel to lift (by the parcel
// option), its lifting and convective condensation levels, level of free
// convection and equilibrium level, positive and negative buoyant energy,
// maximum parcel level, convective temperature, the energy of the lowest 3
// and 6 km, the levels of 0 to -30 C and the downdraft CAPE; and the
// wet-bulb-zero level.
//
// A column is given as parallel arrays, level 1 (index 0) at the bottom:
// pressure p (hPa, falling), temperature t and dew point td (Celsius),
// height z (m above sea level), n levels.  The analysis also fills the
// sounding-analysis module's parcel (SHARP95_STRUCT, whose table the caller
// has filled with the same column).  Missing results are 9.9E31.
#include <array>
#include <cstdint>

namespace zv {

// The results of CALCCONVECT, numbered by their argument positions 9 to 55
// (the sounding displays and the grid loop read them by position).
struct ConvectResults {
  enum Pos : int {
    PLPL = 9, TLPL, DLPL, MLPL, HLPL, OWLP, THLP, TELP,     // 9-16  parcel start
    PLCL, HLCL, TLCL, MLCL, DLCL, THLC, TELC,               // 17-23 lifting condensation level
    PCCL, TCCL, HCCL, THCC, TECC,                           // 24-28 convective condensation level
    PLFC, TLFC, DLFC, HLFC, THLF, TELF,                     // 29-34 level of free convection
    PEQL, TEQL, DEQL, HEQL,                                 // 35-38 equilibrium level
    CAPE, CIN, DCAPE, MPL, TCNV, TDIFLCLF, TDIFCCLF,        // 39-45
    CAPE3, CAPE6,                                           // 46-47
    P0C, PM10C, PM20C, PM30C, H0C, HM10C, HM20C, HM30C,     // 48-55
  };
  static constexpr int FIRST = 9, LAST = 55;

  std::array<float, LAST - FIRST + 1> v{};
  int ierr = 0;  // 1 when the column has no LCL or no LFC

  ConvectResults() { v.fill(9.9e31f); }
  // Result at argument position pos (9..55).
  float& operator[](int pos) { return v[static_cast<std::size_t>(pos - FIRST)]; }
  float operator[](int pos) const { return v[static_cast<std::size_t>(pos - FIRST)]; }
};

// Argument position of the output a parameter code selects (1 CAPE, -1
// CIN, 2-42, 76, 77); 0 for a code without one.
int convect_position(int code);

// How much of the analysis runs.
enum class ConvectRun {
  // Stops after the stage holding the requested code's output and skips
  // stages whose outputs that code does not read (the convective
  // temperature unless code 31, the CCL unless 15-19 or 77, the negative
  // area and the maximum parcel level unless asked): the selected output is
  // the same as with every_stage.
  lean,
  // lean, and the module's lift of the parcel (the layer energies and the
  // module's parcel results) left out where the code reads none of it: the
  // grid column loop, whose module state is not read between columns.
  grid,
  // Every stage up to the requested code's stop.
  every_stage,
  // Every output, whatever the code: CAPE and CIN of the module's lift as
  // for code 31, and the downdraft CAPE even without an LFC (the point
  // displays and the Bufkit writer).
  full,
};

// The analysis for the parameter code (the codes of the stability table:
// 2-7 the parcel, 8-14 LCL, 15-19 CCL, 20-25 LFC, 26-29 EL, 1 CAPE, -1 CIN,
// 30 maximum parcel level, 31 convective temperature, 32 downdraft CAPE,
// 33-42 layer energies and temperature levels, 76, 77 temperature
// differences).  sfchflg is not read; idx is the 1-based level of parcel
// option 3.  The parcel option is OPTION (common/cmdstate.h), the virtual
// temperature switch VTMP.  Without an LCL or LFC: CAPE -1, CIN 1, DCAPE 1,
// ierr 1.  The caller's column is not changed.  Stores (CAPE, CIN) in
// convect_pair.  Traced ("CALCCONVECT start " / "CALCCONVECT end ").
void CALCCONVECT(std::int16_t code, int sfchflg, const float* p, const float* t, const float* td, const float* z,
                 int n, int idx, ConvectResults& r, ConvectRun run = ConvectRun::lean);

// Kind and request of the module's parcel for a parcel option (OPTION 0
// most unstable, 2 mixed layer, any other the surface), as the analysis
// defines it before its module lift.
void define_for_option(int option);
// CAPE (J/kg; -1 without positive area) and the LCL's height above the
// parcel's start (m) of the parcel `option` chooses (as OPTION does), by
// the same integration as CALCCONVECT's CAPE, so that a composite built on
// the CAPE of another parcel than the chosen one measures it as the CAPE
// field does.  Missing (9.9E31) without a parcel.  The parcel option, the
// stored (CAPE, CIN) pair and the module's parcel start are left as they
// were.
struct ParcelEnergy {
  float cape = 9.9e31f, hlcl = 9.9e31f;
};
ParcelEnergy parcel_energy(int option, const float* p, const float* t, const float* td, const float* z, int n);
// Every output of CALCCONVECT (ConvectRun::full).
void CALCCONVECT_ALL(int sfchflg, const float* p, const float* t, const float* td, const float* z, int n, int idx,
                     ConvectResults& r);

// The two layer parcels every road defines alike, from a column bottom up
// (level 1 the ground): the mixed layer of the lowest `depth` hPa (the
// pressure-weighted mean potential temperature and mixing ratio brought to
// the pressure of level 1; false when the column does not reach its top or
// a level in it lacks a value) and the most unstable level of the lowest
// `depth` hPa (the highest wet-bulb, so equivalent, potential temperature;
// false without a complete level).
bool mixed_layer_start(const float* p, const float* t, const float* td, int n, float depth, float& pp, float& tp,
                       float& tdp);
bool most_unstable_start(const float* p, const float* t, const float* td, int n, float depth, float& pp, float& tp,
                         float& tdp);

// The parcel chosen by OPTION: 0 most unstable of the lowest 300 hPa (the
// level of the highest wet-bulb, so equivalent, potential temperature; owp
// that wet-bulb potential temperature), 1 level 1 (owp = OW there), 2 the mixed layer of
// the lowest 100 hPa: the pressure-weighted mean potential temperature and
// mixing ratio brought to the pressure of level 1 (owp the mean potential
// temperature, Celsius), 3
// level idx (1-based; owp = OW there); any other option takes level 1.
// Copies pp, tp, tdp into parcel_start.  Traced.
void LIFTST(const float* p, const float* t, const float* td, int n, int idx, float& pp, float& tp, float& tdp,
            float& owp);

// Level of free convection above the LCL (plcl, tlcl): the first whole-hPa
// step below the LCL where the pseudo-adiabat is at least as warm as the
// sounding (with VTMP set both virtual temperatures); the sounding's
// temperature and dew point there.  9.9E31 when none (the search stops 5
// hPa below the top and never enters the top layer).  x is only traced.
// lifted: the saturated adiabat through the LCL as WETLIFT takes it, when
// the caller has it already (NaN: found here).
void FREECL(const float* p, const float* t, const float* td, int n, float plcl, float tlcl, float x, float& plfc,
            float& tlfc, float& tdlfc, float lifted = NAN);

// Convective condensation level: where the mixing-ratio line of the mean
// mixing ratio from level 1 to plpl meets the sounding below 300 hPa
// (bisection to 0.05 C); pressure, temperature (Celsius) and height there.
// The surface when level 1 is saturated and the parcel starts there;
// -9.9E31 when the line meets no layer.  Traced.
void CCLPAR(float plpl, const float* p, const float* z, const float* t, const float* td, int n, float& pccl,
            float& tccl, float& hccl);

// Positive area above the LFC (J/kg): the profile (plfc, hlfc, tlfc) and the
// levels above it, refined every (top - hlfc) / 25 m, the parcel on the
// saturated adiabat osp (its virtual temperature with VTMP set, t then the
// environment's virtual temperature); only buoyant layers count; -1 below 1 J/kg or when
// the refinement would pass 500 levels.  Traced.
float POSAREA(float plfc, float hlfc, float tlfc, float osp, const float* p, const float* z, const float* t, int n);

// Negative area between the start and the LFC (J/kg, <= -1): the profile
// (pp, zp, tp of np levels, the LFC appended by the caller) refined every
// (hlfc - z bottom) / 25 m; the parcel dry with potential temperature th
// (Celsius, as O gives it) below the refined level at plcl, on the
// saturated adiabat osp above; -1 above -1 J/kg or when the refinement
// would pass 500 levels.  Traced.
float NEGAREA(float plcl, float th, float osp, const float* pp, const float* zp, const float* tp, int np);

// CAPE and CIN of the parcel from its start (plpl, tlpl, dlpl) through the
// LCL (plcl, tlcl) to the LFC and EL, and the maximum parcel level height
// (9.9E31 when none).  Above the LCL the parcel follows the pseudo-adiabat
// through its own LCL; t is the environment as the areas compare it (its
// virtual temperature with VTMP set, when the parcel's is taken too).
// plfc <= 0: CAPE -1, CIN 1.  osl: OS(tlcl, plcl) when the caller has it
// already (NaN: found here).  Traced.
void ENERGY(float plpl, float tlpl, float dlpl, float hlpl, float plcl, float tlcl, float plfc, float peql,
            float tlfc, float teql, float hlfc, float heql, const float* p, const float* t, const float* z, int n,
            float& cape, float& cin, float& mpl, bool want_cin = true, bool want_mpl = true, float osl = NAN);

// Where the wet-bulb temperature falls through 0 C going up: pressure,
// height (m) and temperature, interpolated linearly in height between the
// two levels.  The surface values (p[0], zs, t[0]) when the wet bulb at
// level 1 is 0 C or below, or never falls through it.  Values above 220
// are taken as kelvin.  Traced.
void WBZERO(float zs, const float* p, const float* z, const float* t, const float* td, int n, float& pwbz,
            float& hwbz, float& twbz);

}  // namespace zv

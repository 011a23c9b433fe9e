#pragma once
// Column diagnostics of the keyword dispatch: lids and their strength
// ("LIDS" family), the Brunt-Vaisala frequency of a layer ("BVFS", "BVFQ",
// "BVFP"), layer lapse rates ("a-b LAPSP", "a-b LAPSH"), symmetric
// instability ("CSI", "PSI"), the MCS maintenance probability of Coniglio et
// al. (2007) ("MCSPROB", "MAXSHR") and moist absolutely unstable layers of
// Bryan and Fritsch (2000) ("MAUL", "WKMAUL").
//
// Each keyword routine fills one result plane (nx by ny, column index
// fastest).  The level-looping ones read the ordered pressure levels of the
// level list; every failure leaves the plane at 9.9E31, never a stale grid,
// and the current level, layer and hour are the caller's again on return.
// Work space is the routine's own.  The column kernels below are pure and
// work on one point.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/gridnavvalue.h"
#include "common/text.h"

namespace zv {

// Missing value of the kernels' inner results (lids, layers).
inline constexpr float COLUMN_NONE = -9999.0f;
// Missing value of the MCS predictors.
inline constexpr float MCS_NONE = -9999.9f;

// --- Lids ---------------------------------------------------------------------

// The pressure band a lid is searched in.
enum class LidLayer { Whole, Low /* p > 649 */, High /* 399 < p <= 649 */ };

struct LidResult {
  float pressure = COLUMN_NONE;  // hPa
  float strength = COLUMN_NONE;  // theta-w minus the mean over 3 or 5 levels (K)
  float theta_w = COLUMN_NONE;   // wet-bulb potential temperature of the lid (Celsius)
  float value = COLUMN_NONE;     // theta-w minus the surface theta-w (K)
};

// The lid of one column: p and w (hPa, wet-bulb potential temperature) of n
// levels from the lowest upwards.  The lid is the level with the highest w
// among the levels inside `layer` where w rises with height across the
// level (the first of equal ones); the lowest and the highest level never
// qualify.  A level whose neighbours or itself are missing is passed over.
// w_sfc missing gives no lid value.
LidResult lid_column(const float* p, const float* w, int n, float w_sfc, LidLayer layer);

// The lid keyword of `mode` over n points: pres (hPa) of the nl levels of
// 400 hPa or more from the highest pressure upwards, table their wet-bulb
// potential temperatures (level f of point i at f * n + i), psfc and wsfc
// the surface pressure and wet-bulb potential temperature.  A point uses
// the levels above its ground (all of them where the surface pressure
// exceeds 1000 hPa); 9.9E31 where it has fewer than three, no lid, or a
// strength, temperature or value above 100.
void lids_grid(const float* pres, const float* table, int nl, const float* psfc, const float* wsfc, std::size_t n,
               int mode, float* result);

// Mode 1..12 of a lid keyword ("LIDS" ... "LIDVALUEHI"); 0 for another word.
int lids_mode(std::string_view keyword);

// --- Brunt-Vaisala frequency -------------------------------------------------

// N^2 (mode 1, 1/s^2), N (mode 2, 1/s) or the period 2 pi / N (mode 3, s)
// of a layer dz metres deep with mean potential temperature theta_mean and
// potential-temperature difference dtheta (taken as its absolute value).
// 9.9E31 for a missing input, dz or theta_mean of 0, or a period of N = 0.
float bvf_value(int mode, float dz, float theta_mean, float dtheta);

// --- Lapse rates, MCS maintenance --------------------------------------------

// The lapse rate (K/km, positive when the temperature falls with height)
// between two values t1, t2 at heights h1, h2 (m); 9.9E31 when either value
// is missing or the heights are equal.
float layer_lapse(float t1, float h1, float t2, float h2);

// The first index (0-based) of the n even heights h that reaches `at`; n
// when none does.
int first_reaching(const float* h, int n, float at);

// The predictors of one column, its profiles at the n even heights h (m
// above the ground) with MCS_NONE for a missing value.
struct ConiglioPoint {
  float max_shear = MCS_NONE;    // largest 0-1 to 6-10 km bulk shear (m/s)
  float lapse = MCS_NONE;        // 3-8 km lapse rate (K/km)
  float mean_u = MCS_NONE, mean_v = MCS_NONE;
  float mean_speed = MCS_NONE;   // 3-12 km mean wind speed (m/s)
  float probability = MCS_NONE;  // per cent
};
ConiglioPoint coniglio_point(const float* h, int n, const float* t, const float* u, const float* v, float cape);

// The regression: 100 / (exp(f) + 1), f = 13.0 - 0.0459 shear - 1.16 lapse
// - 0.000617 cape - 0.17 speed; MCS_NONE when a predictor is MCS_NONE.
float coniglio_probability(float max_shear, float lapse, float cape, float mean_speed);

// CONIGLIO over a grid of np points: surface grids, level grids (level k of
// point i at [k * np + i], k from the lowest of the nlev levels upwards,
// 9.9E31 or MCS_NONE missing), the even-height spacing dz.  Fills the five
// predictor grids and the probability (MCS_NONE where missing).
struct ConiglioGrids {
  float *max_shear, *lapse, *mean_u, *mean_v, *mean_speed, *probability;
};
void CONIGLIO(const float* zsfc, const float* psfc, const float* cape, const float* tsfc, const float* usfc,
              const float* vsfc, const float* z, const float* t, const float* u, const float* v, std::size_t np,
              int nlev, float dp, float dz, const ConiglioGrids& out);

// --- Moist absolutely unstable layers ------------------------------------------

// Bases (hPa) of the lowest strong (theta-e falling at least 3 K/km) and weak
// (at least 0.001 K/km) moist layer of one column of n levels (p, z, theta-e,
// rh from the lowest upwards) above the surface pressure psfc; COLUMN_NONE
// when none.  A level with a missing input breaks the layer.
void maul_column(const float* p, const float* z, const float* the, const float* rh, int n, float psfc,
                 float& strong, float& weak);

// The strong (mode 1) or weak (mode 2) layer base over n points: p (hPa)
// of the nl levels from the highest pressure upwards, z, the (theta-e) and
// rh per level (level k of point i at k * n + i), psfc the surface pressure.
// 9.9E31 where there is no layer.
void maul_grid(const float* p, const float* z, const float* the, const float* rh, int nl, const float* psfc,
               std::size_t n, int mode, float* result);

// --- Symmetric instability -------------------------------------------------------

// The mid-layer pressure of the layer with the smallest potential vorticity
// below 0.05 PVU whose relative humidity is at least 85 %; layers k = 1 ..
// n - 2 (0-based: from level k to k + 1, the lowest layer left out), pv and
// rh per layer, p per level.  9.9E31 when no layer qualifies.
float csi_point(const float* p, const float* pv, const float* rh, int n);

// --- The keyword routines ----------------------------------------------------------

// "LIDS" ... "LIDVALUEHI" into result.  Status 0, or the status of the last
// failed wet-bulb potential temperature of a level.
int CALCLIDS(float* result, int nx, int ny, std::string_view keyword);

// "BVFS" (mode 1), "BVFQ" (2), "BVFP" (3) of the current layer (in a
// section, of the section level and the one after it) into plane `depth`
// (1-based) of the stack.  Status 0 or that of the last failed fetch.
int CALCBVF(std::span<float> stack, int nx, int ny, int mode, int depth);

// The lapse rate of the layer "a-b" (bounds) with the "LAPSP" (hPa) or
// "LAPSH" (km above the ground) item into result.  Status 0 (a bad item
// gives a missing plane).
int CALCLAPSE(float* result, int nx, int ny, std::string_view laps_item, std::string_view bounds);

// "CSI" or "PSI" into result, the potential vorticity of each layer (PVU)
// from CALCPV ("PVTE" or "PVTS"), nav the open grid's navigation.  Status 0.
int CALCCSI(float* result, const GridNav& nav, int nx, int ny, std::string_view keyword);

// "MCSPROB" (per cent) or "MAXSHR" (m/s) into result.  Status 0.
int CALCMCSMATPROB(float* result, int nx, int ny, std::string_view keyword);

// "MAUL" (strong) or "WKMAUL" (weak) into result.  Status 0.
int CALCMAUL(float* result, int nx, int ny, std::string_view keyword);

}  // namespace zv

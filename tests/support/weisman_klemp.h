#pragma once
// The Weisman and Klemp (1982) analytic convective sounding, and an
// independent pseudo-adiabatic parcel analysis of its surface parcel, for
// tests of parcel and index routines.
//
// Profile: theta = theta0 + (theta_tr - theta0) (z / z_tr)^1.25 below the
// tropopause z_tr, theta_tr exp(g (z - z_tr) / (cp T_tr)) above; relative
// humidity 1 - 0.75 (z / z_tr)^1.25 (0.25 above), the mixing ratio capped at
// qv_max.  1000 hPa at z = 0, pressures integrated hydrostatically with the
// virtual temperature, one row every dz metres.  Winds (optional): a
// straight hodograph, u growing linearly from 0 at the ground to u_top (m/s)
// at z_shear and constant above, v = 0.
//
// The reference works in double precision on the analytic profile itself
// (not on the rows): Bolton's saturation pressure and condensation
// temperature, a fourth-order integration of the pseudo-adiabat with a
// temperature-dependent latent heat, buoyancy from virtual temperatures.
#include <vector>

#include "support/sounding_table.h"

namespace zvtest {

struct WkParams {
  double theta0 = 300.0, theta_tr = 343.0, z_tr = 12000.0, t_tr = 213.0;
  double qv_max = 14.0;  // g/kg
  double dz = 250.0, z_top = 16000.0;
  double u_top = 0.0, z_shear = 6000.0;  // m/s, m
  bool operator==(const WkParams&) const = default;
};

// Rows of the sounding (pressure hPa, height m, T and Td Celsius, wind
// direction degrees and speed knots).
SoundingColumns weisman_klemp(const WkParams& w = {});
// Builds it and fills the sounding table with it.
void fill_weisman_klemp(const WkParams& w = {});

// The analytic profile at height z: pressure (hPa), temperature (K), mixing
// ratio (kg/kg).
struct WkState {
  double p, t, w;
};
WkState wk_state(const WkParams& w, double z);

// Parcel analysis of the surface parcel (z = 0).
struct WkParcel {
  double p_lcl, t_lcl;  // hPa, K
  double p_lfc, p_el;   // hPa
  double cape, cin;     // J/kg, virtual-temperature buoyancy
  double cape_3km, cape_6km;
};
// Parcel analysis of the parcel starting at z_start (m; the surface parcel
// by default); with virtual_buoyancy false the buoyancy compares plain
// temperatures.
WkParcel wk_reference_parcel(const WkParams& w = {}, bool virtual_buoyancy = true, double z_start = 0.0);
// Height (m) of the highest equivalent potential temperature (Bolton 1980)
// in the lowest 300 hPa, on 10 m steps: the most-unstable parcel's start.
double wk_most_unstable_height(const WkParams& w = {});

// dT/dp (K/hPa) of the pseudo-adiabat at p (hPa) and tk (K), the same
// constants as the reference parcel.
double pseudo_adiabat_dtdp(double p, double tk);

}  // namespace zvtest

#pragma once
// An independent parcel analysis of a sounding, written from the textbook
// formulas for the tests of the parcel roads: Bolton's (1980) saturation
// vapour pressure (eq. 10), condensation temperature (eq. 15) and
// equivalent potential temperature (eq. 43); the dry adiabat with Poisson's
// exponent; the pseudo-adiabat integrated by fourth-order Runge-Kutta steps
// (support/moist_reference.h); the environment linear in ln p between the
// rows; CAPE = Rd x the integral of the positive buoyancy over ln p above
// the level of free convection, CIN the same of the negative buoyancy from
// the start to it.  Double precision throughout, on a 0.1-hPa ladder
// unless a caller widens it.
// (Compiled once in the support library, optimised: the tests analyse
// thousands of columns.)
#include <vector>

#include "support/moist_reference.h"

namespace zvtest {

// A sounding: rows bottom up, pressure (hPa), height (m), temperature and
// dew point (Celsius).
struct RefColumn {
  std::vector<double> p, z, t, td;
  std::size_t n() const { return p.size(); }
};

struct RefParcelStart {
  double p = 0, t = 0, td = 0;  // hPa, Celsius
};

struct RefResult {
  bool free = false;          // the parcel has a level of free convection
  double plcl = 0, plfc = 0, pel = 0;
  double cape = 0, cin = 0;   // J/kg
  double li = 0;              // K, environment minus parcel at 500 hPa (virtual temperatures when asked)
  double pw = 0;              // mm
};

namespace parcelref {

constexpr double kRd = 287.04, kKappa = 0.2857, kEps = 0.622;

double es_hpa(double tc);
// Mixing ratio (kg/kg) of dew point td (Celsius) at p hPa.
double mixing(double td, double p);
double virt(double tk, double w);

// Value of v at pressure px, linear in ln p between the rows.
double at(const RefColumn& c, const std::vector<double>& v, double px);

// Bolton's condensation temperature (K) and Poisson's pressure there.
void lcl(double p0, double t0, double td0, double& pl, double& tl);

// The condensation pressure where the parcel's dry adiabat meets its
// mixing-ratio line (Bolton's saturation vapour pressure), by halving.
double exact_lcl(double p0, double t0, double td0);

double theta_e(double p, double t, double td);

}  // namespace parcelref

// The parcel of the lowest row.
RefParcelStart ref_surface_parcel(const RefColumn& c);

// The mixed layer of the lowest 100 hPa: pressure-weighted means of the
// potential temperature and the mixing ratio (trapezoids over the rows, the
// top interpolated), brought to the surface pressure.
RefParcelStart ref_mixed_layer_parcel(const RefColumn& c);

// The row of the highest equivalent potential temperature within 300 hPa of
// the surface.
RefParcelStart ref_most_unstable_parcel(const RefColumn& c);

// The parcel analysis of start s on column c; with virtual_buoyancy the
// parcel's and the environment's virtual temperatures are compared.  The
// ladder's step dp (hPa) may be widened where many columns are analysed.
RefResult ref_parcel(const RefColumn& c, const RefParcelStart& s, bool virtual_buoyancy, double dp = 0.1);

// The convective temperature of the surface parcel, found continuously: the
// lowest bottom temperature (from the column's own upward) at which the
// parcel (that temperature, the ground's dew point) is at least as warm as
// the column, whose bottom row takes the same temperature, at its
// condensation level, so that its level of free convection is its
// condensation level.  Steps of 0.25 K, the crossing then halved to 0.001
// K.  NAN when 30 K does not reach it.
double ref_convective_temperature(const RefColumn& col);

}  // namespace zvtest

#pragma once
// Composite severe-weather parameters of the sounding in the sounding table
// of SHARP95_STRUCT (Thompson et al. 2003, 2004, 2012): parcel energy, bulk
// wind difference, storm-relative helicity and cloud-base height combined
// into one number.  Storm motion direction (degrees, from) and speed
// (knots) come from the caller (normally the right mover of Bunkers et al.
// 2000 from the sounding's winds, thermo/storm_motion.h).  Shears are
// in knots except in CB_SIGTOR (m/s); helicity m2/s2; CAPE J/kg.  SIGTORN
// and SIGTORN_CIN take CAPE, CIN and LCL from the current parcel (lplvals,
// as the caller defined it) and leave its lift in parcel_results; FSCP does
// the same with the most-unstable parcel and then defines the caller's kind
// again; the others leave the last parcel they lifted there.
namespace zv {

// Terms of the significant-tornado family.
// Bulk shear (knots): 0 below 25, 1.5 from 60, else shear / 40.
float stp_shear_term(float shear);
// LCL height above ground (m): 1 up to 1000, 0 above 2000, linear between.
float stp_lcl_term(float lcl_agl);
// CIN (J/kg): 1 from -50, 0 below -200, (cin + 200) / 150 between.
float stp_cin_term(float cin);
// Supercell-composite shear term (knots): 0 below 20, 1 above 40, else / 40.
float scp_shear_term(float shear);

// Mixed-layer CAPE x 0-6 km shear x 0-1 km shear (m/s) over downdraft CAPE
// x LCL height; 9.9E31 above 5, and when the CAPE, a shear, the downdraft
// CAPE or the LCL height is missing or the divisor is 0.  Stores the
// downdraft CAPE in parcel_results.dcape; lplvals is left as it was.
float CB_SIGTOR();
// Supercell composite (esrh / 50) x shear term x (CAPE / 1000) from the
// most-unstable parcel's CAPE and effective bulk shear and the
// effective-layer helicity; esrh receives the
// helicity used (0 when there is no effective layer).  Not clamped.
float FSCP(float sdir, float sspd, float& esrh);
// Effective-layer significant-tornado parameter, >= 0; -9999.0 when the
// CAPE is missing.
float SIGTORN(float sdir, float sspd);
// The same times the CIN term.
float SIGTORN_CIN(float sdir, float sspd);
// Fixed-layer version: surface parcel, 0-6 km shear, 0-1 km helicity.
float SIGTORN_FIXED(float sdir, float sspd);
// Mixed-layer CAPE > 0: (srh 0-1 km / 40) (shear 0-3 km / 23)
// ((2000 - LCL height) / 1400), >= 0.
float SIGTORN_TC(float sdir, float sspd);
// On the layer from 500 m below the most-unstable parcel's start: 0 when
// that base lies above the surface; -9999.0 without a most-unstable parcel.
float SIGTORN_TEST(float sdir, float sspd);

}  // namespace zv

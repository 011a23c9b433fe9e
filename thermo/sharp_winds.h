#pragma once
// The wind part of the sounding-analysis module: layer-mean winds, bulk wind
// difference, storm-relative helicity with its effective surface, the
// effective inflow layer and the right- and left-moving supercell motions.
// Winds are components in knots built by I_WNDU and I_WNDV (pointing to
// where the wind comes from); helicity is in m2/s2; pressures in hPa;
// heights in m above the surface unless stated.  Every output is preset to
// -9999.0.  Nothing allocates.

namespace zv {

// Pressure-weighted mean wind of the layer bottom..top (-1.0: the current
// parcel's level of free convection or 850, its equilibrium level or 200,
// written back).  All missing while no parcel is defined.
void MEAN_WIND(float& bottom, float& top, float& u, float& v, float& dir, float& spd);
// The same unweighted.
void MEAN_WIND_NPW(float& bottom, float& top, float& u, float& v, float& dir, float& spd);
// Wind at top minus wind at bottom (pressures).
void WIND_SHEAR(float bottom, float top, float& du, float& dv, float& dir, float& mag);
// Storm-relative helicity between two heights above the surface (-1.0: the
// effective surface and 3 km above it, written back) for a storm moving
// from sdir at sspd knots; returns positive + negative.
float HELICITY(float& bottom, float& top, float sdir, float sspd, float& pos, float& neg);
// Pressure of the lowest level (below 500 hPa) whose own parcel has at least
// cape_min J/kg; -9999.0 when none.
float ESFC(float cape_min);
// The layer of levels whose own parcels have CAPE >= cape_min and CIN >=
// cin_min, searched only when the most-unstable parcel has 100 J/kg and more
// than -250 J/kg.  Pressures, heights above the surface and depths.
void EFFECTIVE_INFLOW_LAYER(float cape_min, float cin_min, float& p_bottom, float& p_top, float& h_bottom,
                            float& h_top, float& depth_p, float& depth_h);
// EFFECTIVE_INFLOW_LAYER's base only, for a caller that reads nothing else:
// where the module's results are unread (module_results_unread) the search
// stops at the base; the other outputs are then missing.
void effective_inflow_base(float cape_min, float cin_min, float& p_bottom, float& p_top, float& h_bottom,
                           float& h_top, float& depth_p, float& depth_h);
// Right- and left-moving supercell motion (Bunkers et al. 2000): 7.5 m/s to
// the right (left) of the shear from the 0-500 m to the 5500-6000 m mean
// wind, off the 0-6 km mean wind, all over height above the surface
// (storm_motion.h).
void BUNKERS_STORM_MOTION(float& u, float& v, float& dir, float& spd);
void BUNKERS_LEFT_MOTION(float& u, float& v, float& dir, float& spd);

}  // namespace zv

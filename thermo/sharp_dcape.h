#pragma once
// Downdraft CAPE of the sounding in the sounding table of SHARP95_STRUCT:
// the air of the 100 hPa layer with the lowest mean equivalent potential
// temperature among those starting in the lowest 400 hPa is brought down
// from the layer's middle, saturated at its wet-bulb temperature, along the
// pseudo-adiabat to the surface, and the negative buoyancy of the descent
// is integrated (plain temperatures).  The layer means are MEAN_THETAE
// (thermo/sharp_parcel.h).
namespace zv {

// Downdraft CAPE (J/kg, >= 0); source_pres receives the middle of the source
// layer, t_down the parcel's temperature at the surface (Celsius).  -9999.0
// in all three when the table lacks a column or no layer qualifies; t_down
// is -9999.0 as well when the descent meets no row (dcape 0).  Resets
// dcape_entrain to 0.
float DCAPE(float& source_pres, float& t_down);

}  // namespace zv

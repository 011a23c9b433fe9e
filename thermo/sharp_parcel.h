#pragma once
// Parcel definition and lifting of the sounding-analysis module, on the
// sounding table of SHARP95_STRUCT.  DEFINE_PARCEL chooses the parcel
// (lplvals); PARCEL lifts it dry-adiabatically to its condensation level and
// pseudo-adiabatically above, comparing virtual temperatures with the
// sounding's, into a results record.  Energies are physical J/kg.  Nothing
// allocates.
#include <cstdint>

#include "common/sharp95.h"

namespace zv {

// Parcel kinds of DEFINE_PARCEL.
inline constexpr std::int16_t PARCEL_MOST_UNSTABLE = 0;  // highest theta-w of the lowest 300 hPa
inline constexpr std::int16_t PARCEL_SURFACE = 1;        // level SFC
inline constexpr std::int16_t PARCEL_MIXED_LAYER = 2;    // mean of the lowest `request` hPa
inline constexpr std::int16_t PARCEL_950 = 3;            // the 950 hPa level (request set to 950)
inline constexpr std::int16_t PARCEL_EFFECTIVE = 4;      // runs the effective inflow layer; left undefined

// Fills lplvals for the kind (any other kind leaves the parcel undefined)
// and sets the parcel_start pressure to 950.  An empty table leaves it
// undefined with flag -9999.
void DEFINE_PARCEL(std::int16_t kind, float& request);

// How PARCEL measures buoyancy: virtual temperatures of parcel and sounding
// (the module's own way), or their plain temperatures (the parcel analysis
// of a column without the virtual-temperature switch).
enum class ParcelBuoyancy { Virtual, Plain };

// Sets the buoyancy measure of PARCEL for its lifetime and gives the
// previous one back at its end.
class ParcelBuoyancyScope {
 public:
  explicit ParcelBuoyancyScope(ParcelBuoyancy b);
  ~ParcelBuoyancyScope();
  ParcelBuoyancyScope(const ParcelBuoyancyScope&) = delete;
  ParcelBuoyancyScope& operator=(const ParcelBuoyancyScope&) = delete;

 private:
  ParcelBuoyancy saved_;
};

// The buoyancy measure PARCEL uses now.
ParcelBuoyancy parcel_buoyancy();

// Lifts the parcel (p0, t0, td0) from the surface level to the top of the
// table (bottom and top are not used) into r; returns CAPE (J/kg), -9999.0
// when the parcel or the table cannot be lifted.
float PARCEL(float bottom, float top, float p0, float t0, float td0, ParcelResults& r);

// The results a lift works out: its energies (cape, cin), the condensation
// level and the layer bounds; those and the equilibrium level; or all.
enum class LiftParts { Energies, Equilibrium, All };
// PARCEL with only the parts asked for; the other results stay at their
// presets, or hold a kept lift's (on an indexed table a lift asked again
// takes the results of an earlier lift of the same parcel that worked out at
// least those parts).  For callers that read those parts only.
float PARCEL_PARTS(float p0, float t0, float td0, ParcelResults& r, LiftParts parts);

// Whether the parcel's CAPE and CIN, as PARCEL gives them, reach the
// bounds: `at_least` both cape >= cape_min and cin >= cin_min, `above`
// both strictly above (each false when the CAPE is missing).  The lift stops
// as soon as both answers are certain: an inhibition below cin_min cannot
// rise again, and above 500 hPa the inhibition is complete while the
// positive area can only grow (the lift then stops once it is above
// cape_min and the rest of the column provably cannot take it out of
// range).  cape_min must be positive.  Nothing of the module's block is
// written.
struct EnergyAnswer {
  bool at_least = false, above = false;
  bool mixed = false;  // cape >= cape_min and cin > cin_min
};
EnergyAnswer parcel_energy_reaches(float p0, float t0, float td0, float cape_min, float cin_min);

// Pressure of the highest wet-bulb potential temperature in the lowest
// 300 hPa (bottom -1.0 = the surface; top is always set to bottom - 300);
// -9999.0 without a dew point at the top.
float UNSTBL_LVL(float& result, float& bottom, float& top);
// Mean potential temperature (Celsius) of a layer (bottom -1.0 = the
// surface, top -1.0 = 100 hPa above it; both written back).
float MEAN_THETA(float& result, float& bottom, float& top);
// Mean equivalent potential temperature (Celsius) of the layer bottom..top
// (pressures), trapezoids over the rows with a dew point; -9999.0 when the
// table is empty or temperature or dew point cannot be interpolated at
// either bound.
float MEAN_THETAE(float bottom, float top);
// Mixing ratio (g/kg) of the layer-mean pressure and dew point.
float MEAN_MIXRATIO(float& result, float& bottom, float& top);

// Defines the kind a routine remembered before it used a parcel of its own:
// a mixed-layer parcel with the remembered request, kinds 3 to 6 with their
// depths (depths[0] for kind 5, [1] for kind 4, [2] for kinds 3 and 6), the
// surface parcel and any other kind with 0.0.
void restore_parcel(std::int16_t kind, float request, const float depths[3]);

}  // namespace zv

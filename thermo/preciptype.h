#pragma once
// Precipitation type of one sounding from its wet-bulb temperature profile
// (Baldwin, Treadon and Contorno 1994): whether ice forms in the coldest
// nearly saturated layer, how much melting energy the falling ice meets and
// how much refreezing energy lies near the ground.
namespace zv {

// Type codes of PRECIPTYPE.
inline constexpr int kPrecipSnow = 1;
inline constexpr int kPrecipSleet = 2;
inline constexpr int kPrecipFreezingRain = 3;
inline constexpr int kPrecipRain = 4;

// The areas behind a decision (K m) and the values it compared, for tests
// and diagnostics.
struct PrecipAreas {
  float a269 = 0.0f;  // warm area above 269 K from the ground to the source layer's top
  float a1 = 0.0f;    // net area against 273.15 K of the lowest 150 hPa
  float a2 = 0.0f;    // warm area of a warm layer at the ground
  float a3 = 0.0f;    // cold area of a cold layer at the ground, lowest 150 hPa
  float tsat = 0.0f;  // mean temperature (K) of the source layer
  float ts = 0.0f;    // near-surface temperature (K): mean of levels 1 and 2
  int k = 1;          // source layer (k, k+1), 1-based
};

// Precipitation type of n levels of pressure p (hPa, falling), height z (m),
// temperature t and dew point td (Celsius), level 1 (index 0) at the bottom.
// type: 1 snow, 2 sleet, 3 freezing rain, 4 rain.  Always answers one of the
// four; a sounding of fewer than two levels answers rain or freezing rain by
// its lowest temperature.  Traced ("PRECIPTYPE start " / "PRECIPTYPE end").
void PRECIPTYPE(int n, const float* p, const float* z, const float* t, const float* td, int& type,
                PrecipAreas* areas = nullptr);

// The same with the wet bulb of each level given in tw (K); PRECIPTYPE
// forms it with TW.  The top of the near-surface layer still takes its wet
// bulb from TW of the interpolated temperature and dew point.
void precip_type_of_wet_bulb(int n, const float* p, const float* z, const float* t, const float* td,
                             const float* tw, int& type, PrecipAreas* areas = nullptr);

// The text the sounding displays print for a type code ("SNOW", "SLEET",
// "FRZNG RAIN", "RAIN"); empty for any other code.
const char* precip_type_name(int type);

}  // namespace zv

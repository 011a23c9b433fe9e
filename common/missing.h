#pragma once
// Missing-value conventions shared by every subsystem.  Values are compared
// exactly, so the build never relaxes IEEE arithmetic.

#include <cmath>
#include <cstddef>
#include <limits>

namespace zv {

// Value stored at a missing grid point by most routines.
inline constexpr float RMISSD = 9.9E31f;
// Value some grid-arithmetic kernels store instead.
inline constexpr float RMISS30 = 1.0E30f;
// Thresholds above which routines treat a grid value as missing.
inline constexpr float MISS_T25 = 1.0E25f;
inline constexpr float MISS_T29 = 1.0E29f;
inline constexpr float MISS_T30 = 1.0E30f;

// Sounding values.
inline constexpr float SND_MISSING = -9999.0f;
inline constexpr float SND_VALID_MIN = -998.0f;
inline constexpr float SND_VALID_MAX = 200000.0f;

// A value read from a file that is not a finite number (NaN, infinity) is a
// missing value: grids take it as RMISSD where they enter the program.
// (|v| <= the largest float is false for NaN and infinity alike; written so,
// the array form below runs on vector registers.)
inline float finite_or_missing(float v) { return std::fabs(v) <= std::numeric_limits<float>::max() ? v : RMISSD; }
inline void finite_or_missing(float* p, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) p[k] = finite_or_missing(p[k]);
}

inline bool is_missing_eq(float v) { return v == RMISSD; }
inline bool above(float v, float threshold) { return v > threshold; }
// A sounding value is usable when it lies strictly inside the valid range.
inline bool snd_valid(float v) { return v > SND_VALID_MIN && v < SND_VALID_MAX; }

// Temperatures handed to the thermodynamic functions may be Celsius or kelvin:
// anything below 120 is Celsius.
inline constexpr float CELSIUS_LIMIT = 120.0f;
inline bool is_celsius(float t) { return t < CELSIUS_LIMIT; }
inline float to_kelvin(float t) { return is_celsius(t) ? t + 273.15f : t; }

}  // namespace zv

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

// A value read from a file that is not a finite number (NaN, infinity) is a
// missing value: grids take it as RMISSD where they enter the program.
// (|v| <= the largest float is false for NaN and infinity alike; written so,
// the array form below runs on vector registers.)
inline float finite_or_missing(float v) { return std::fabs(v) <= std::numeric_limits<float>::max() ? v : RMISSD; }
inline void finite_or_missing(float* p, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) p[k] = finite_or_missing(p[k]);
}

}  // namespace zv

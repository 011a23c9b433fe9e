#pragma once
// The Earth's constants the converters, the map, the diagnostics and the
// tools share: one value each.
namespace zv {

// The Earth's rotation (1/s): the Coriolis parameter is
// 2 kEarthRotation sin(latitude).
inline constexpr double kEarthRotation = 7.292e-5;

// Metres of one degree of latitude (and of longitude on the equator), as
// the grid distances of the converters and of the map count them.
inline constexpr double kMetresPerDegree = 111111.11;

}  // namespace zv

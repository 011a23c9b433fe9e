#pragma once
// The missing value of a grid (9.9E31), written out here for the tests
// rather than taken from the program's own constant, under the one name the
// grid tests use, so that test files compiled in one batch share it.
namespace zvtest {

inline constexpr float MISS = 9.9E31f;

}  // namespace zvtest

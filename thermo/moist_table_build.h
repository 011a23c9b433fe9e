#pragma once
// The saturated-adiabat table's roots as shipped with the program and as
// worked out from the equation (moist_table.h): tools/moisttable writes the
// second into thermo/moist_roots.cpp, and a test checks that the two agree
// bit for bit.
#include <cstdint>
#include <vector>

namespace zv {

// The shipped roots: na adiabats of nl pressure rows each (root of adiabat
// i at row j at i * nl + j, NaN where none lies in the range) and the pole
// temperature of each row, as the bits of single-precision values.  na and
// nl are 0 when none is shipped.
struct ShippedRoots {
  int na = 0, nl = 0;
  const std::uint32_t* roots = nullptr;
  const std::uint32_t* poles = nullptr;
};
ShippedRoots shipped_moist_roots();

// The table worked out from the equation, every adiabat, as a run without
// the shipped table makes it.
void build_moist_roots(std::vector<float>& roots, std::vector<float>& poles, int& na, int& nl);

}  // namespace zv

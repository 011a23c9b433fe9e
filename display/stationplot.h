#pragma once
// The station model: one observation drawn around its place on the map
// (STATIONPLOT, SFMPLT), the size of its box (SFMCOF) and the boxed cross
// marker of the grid-value display (PLTBOX).
namespace zv {

// Boxed cross at (x, y) in plot units: outline, both diagonals and the
// centre lines, 2/3 of size wide and size high (at least 0.002 high).  A
// size from 10000 up to 100000 only moves the pen.
void PLTBOX(float x, float y, float size);

}  // namespace zv

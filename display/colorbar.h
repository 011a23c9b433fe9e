#pragma once
// The colour bar along the bottom edge of the graphics area (plotting
// colours 1 to 35 side by side) and the colour-number override.
namespace zv {

// Rows of the bar for a window height in pixels: 2 below 601, 4 up to 999,
// 6 from 1000.
int clrbar_rows(int height);
void CLRBAR();
// Sets the pending colour ICURCLR used once by the next colour selection.
void CLRNUM(int iclr);

}  // namespace zv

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

// The right edge the colour key of a fill is placed from (its boxes start
// 0.01 to the right of it): the plot area's right edge x2 lowered to at most
// 0.9, or the right edge of the data when they reach further (the last column
// of the grid of nx by ny, as CTRANS places it), so that the key stands
// beside the field it explains instead of over its east edge.  The key moves
// back over the data only when its labels would pass the window's edge.
float key_anchor(float x2, int nx, int ny);

}  // namespace zv

#pragma once
// The colour bar along the bottom edge of the graphics area (plotting
// colours 1 to 35 side by side) and the colour-number override.
#include <string>
#include <vector>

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

// Draws the colour key of a fill or of coloured vectors beside the plot
// area from (x1, y1)-(anchor, y2) on its cleared column (the kit's key,
// labelled in the text rows' cell) and keeps it as the key of the picture in
// the current window: the labels of contours drawn on the picture later
// leave its column free, and redraw_picture_key draws it again.
void draw_picture_key(float x1, float y1, float anchor, float y2, char position,
                      const std::vector<std::string>& labels, const std::vector<int>& colours);
// The key of the picture in the current window drawn again over what later
// displays on the same picture drew across its column (contours, their
// labels, barbs, streamlines, station marks): the key is read whole.  No key
// kept, or the window's picture replaced since: nothing is drawn.
void redraw_picture_key();

}  // namespace zv

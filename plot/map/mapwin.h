#pragma once
// The map window: centre and extent to a window of the current grid, the map
// background drawn once per window, the grid sub-area and thinning factor of
// the displays, and the contour-interval prompt.
namespace zv {

// Centre latitude, longitude (west positive) and north-south extent in
// degrees; 990 three times keeps the window, a latitude of 999 reads
// INITMAP.CRD, a latitude beyond 90 with an extent prompts.  The status is
// passed through unchanged.
void SETQCN(float flat, float flon, float blowup, int& status);
void STQCN1(float flat, float flon, float blowup);
// Sub-area and thinning for the current display mode.
void SUBSET();
// Prompt for the contour interval (status 0).
void SETQCV(int& status);

// The accepted centre of STQCN1 (latitude, longitude, extent) and its reset.
const float* accepted_centre();
void reset_map_window();

// Point budget of SUBSET for a graphics area of w x h pixels.
int point_budget(int w, int h, bool full_grid);

}  // namespace zv

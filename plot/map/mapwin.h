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

// Whether a map centre (latitude, longitude west positive, as an "AREA"
// line gives it) lies strictly inside the usable window of the grid: the
// test the window set-up and the INITMAP.CRD reader both make, so a centre
// one accepts the other reads back.  Always true with a custom map.
bool centre_on_grid(float lat, float lon);

// The accepted centre of STQCN1 (latitude, longitude, extent) and its reset.
const float* accepted_centre();
void reset_map_window();

// Point budget of SUBSET for a graphics area of w x h pixels.
int point_budget(int w, int h, bool full_grid);

}  // namespace zv

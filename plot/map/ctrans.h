#pragma once
// Window grid coordinates <-> plot coordinates (the map window is the unit
// square).  Arrays are converted in place.
namespace zv {

// Grid to plot with the display window (SUBWIN, DSPSET); nc, nr are used
// when no window is defined.
void CTRANS(float* x, float* y, int n, int nc, int nr);
// The same with the map-selection window (MAPSEL).
void CTRANS1(float* x, float* y, int n, int nc, int nr);
// mode 1: grid to plot with the unthinned display window (MAPWIN);
// other modes: plot to grid with the MAPWIN selection window.
void CTRANSO(float* x, float* y, int n, int nc, int nr, int mode);

// A point of the earth (latitude, west-positive longitude) in plot units of
// the drawn map: the unthinned navigation gives its grid position, the map's
// first column and row (IPLTWIN) make it a window position, CTRANSO mode 1
// turns that into plot units.  false when the result is not finite.
bool earth_to_plot(float lat, float lonw, float& x, float& y);

}  // namespace zv

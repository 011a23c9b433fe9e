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

}  // namespace zv

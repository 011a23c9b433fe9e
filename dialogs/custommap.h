#pragma once
// Custom map dialog: the user grid (centre, latitude distance, projection
// and, for Lambert maps, the tangent latitude) chosen with trackbars over a
// preview map drawn in the grid's own projection.  "OK" makes it the grid
// of the next plan view; "Save As" and "Open" write and read .grd files in
// USER.  Modal: runs its own event loop.
#include <functional>

namespace zv {

// FLAT, FLON, FDIST: magnitudes in degrees with hemisphere letters CNS
// ("N"/"S") and CEW ("E"/"W").  ISTAT 0: accepted ("OK", "Open") or cleared
// ("Clear"); 1: cancelled.  On "OK" and "Open" the values become those of
// the accepted grid, otherwise they stay as they came.
void MAPSELECTCUSTOM(float& FLAT, char& CNS, float& FLON, char& CEW, float& FDIST, int& ISTAT);

// Size of the preview pictures in pixels.
inline constexpr int CUSTOM_PREVIEW_W = 314, CUSTOM_PREVIEW_H = 187;

// Called whenever the dialog is about to wait for the next event, with the
// page shown: tests and window drivers read the trackbars and the preview.
inline std::function<void(int page)> g_custommap_waiting;

}  // namespace zv

#pragma once
// Map-geometry grids of the display grid by name: latitude "ALAT",
// longitude "ALON", Coriolis parameter "FFFF", grid distance "DMAP",
// north-direction offset "EDIR", masks "MSG0" and "MSG1", column and row
// numbers "GRDX" and "GRDY" and the cosine of latitude "CSLT".
#include <span>
#include <string_view>

namespace zv {

// The grid has the working size NX by NY of GRIDHDR.  The geometry fields are
// stored once per file, at hour 0 and level " SFC": they are fetched there
// whatever hour is displayed, and the whole grid is adjusted.  A GEMPAK file
// stores none: they are computed from its grid description (the map layer's
// MKLTLNGMPK through g_data_hooks.geometry_grid).  Sets GDYMAP of GRIDNAV.
// status: 0, else the fetch's status; a name that is not a geometry name
// leaves the grid alone with status 0.  A window larger than the buffer is
// refused (status 1, a run-log line) before anything is written.
void MPFLTN(std::span<float> grid, std::string_view name, int& status);
// The same into a buffer the caller sized for the window (or custom grid).
void MPFLTN(float* grid, std::string_view name, int& status);

}  // namespace zv

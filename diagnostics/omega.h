#pragma once
// Vertical motion for files that store none: the kinematic omega grid of one
// level (OMEGAZORV) and the fetch that gathers its inputs from the open file
// (GETOMEGAVVEL), which the field fetch calls for "OMEG", "OMGA", "VVEL" and
// "VRTV" when the file has none and other diagnostics call directly.
//
// The kinematic grid is not an integral of the continuity equation: at a
// pressure level it is a weighted sum of four terms, each signed so that a
// negative value means rising air (the divergence of the level, turned over
// above 500 hPa; the divergence of the geostrophic Q-vector; a quarter of the
// divergence of the Q-vector of the actual wind; a frontogenesis term); at
// the surface it is the advection of surface pressure by the surface wind.
// The sum is multiplied by 100.
#include <cstdint>
#include <vector>

#include "common/gridnavvalue.h"
#include "common/text.h"

namespace zv {

// The inputs of the kinematic omega grid, all nx*ny, column index fastest.
struct OmegaInputs {
  int nx = 0, ny = 0;
  const float* coriolis = nullptr;  // f (1/s)
  const float* dmap = nullptr;      // grid distance (m)
  GridNav nav;                      // the grid's navigation (its row spacing)
  const float* psfc = nullptr;      // surface pressure (hPa)
  const float* usfc = nullptr;      // surface wind (m/s)
  const float* vsfc = nullptr;
  const float* u = nullptr;         // wind of the requested level (m/s)
  const float* v = nullptr;
  float mesh_km = 0;                // grid mesh length (km)
};

// Kinematic omega at the list position kreq (1-based; position 1 is the
// surface, " SFC") of the ordered level list `codes`; k500 is the first
// position from 2 on whose pressure is at most 500 hPa (0 when none), and
// sets the sign of the divergence term.  Potential temperature and height of
// the requested level are fetched at `hour`.  Status 0 with the grid in
// `out`; 1 when "THTA" or "HGHT" cannot be fetched at a pressure level
// (out untouched).  Points whose inputs are missing are 9.9E31.
int OMEGAZORV(const OmegaInputs& in, int k500, int kreq, const std::vector<Name4>& codes,
              std::int16_t hour, float* out);

// Vertical motion at `level` and `hour` into `plane` (nx*ny).  Modes 1
// (the field fetch, for every vertical-motion word) and 2 deliver the same
// kinematic grid, signed as omega (negative where air rises);
// mode 3 only multiplies the field already in `plane` by the forecast
// interval in seconds.  Afterwards a value of exactly 0 takes the value of
// the point stored before it.  Status 0; 1 when the level or hour list
// cannot be read, the level is not listed, or the surface pressure or the
// surface wind is missing (a run-log line says which; plane untouched).
// nav is the open grid's navigation.
int GETOMEGAVVEL(float* plane, const GridNav& nav, int nx, int ny, const Name4& level, std::int16_t hour, int mode);

}  // namespace zv

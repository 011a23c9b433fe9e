#pragma once
// Wind-related grids built on the grid stack: the wind vector of the current
// level, the geostrophic (or thermal) wind of a height (or thickness) grid,
// the geostrophic stream function and a Montgomery-type stream function.
// Plane k of the stack is stack_plane(stack, k, nx, ny); a vector is u below
// and v on top.  Fields are fetched at the current LEVEL and FHR of GRIDHDR,
// which are always as they were on return.
#include <cstdint>

#include "common/gridnavvalue.h"
#include "common/gridstack.h"

namespace zv {

// Pushes the wind ("UGRD", "VGRD") of the current level; at " SFC" without
// one, the winds of "  2M", " 10M" and "B015" in that order (LEVEL stays
// " SFC").  Status 0 and depth + 2 on success; otherwise the depth is
// unchanged and the status non-zero (1 when no near-surface level has winds,
// else the fetch's).  The window bounds are ignored.
void WIND(GridStack& stack, int nx, int ny, std::int16_t& depth, int i1, int i2, int j1, int j2,
          int& status);

// Replaces the height (or thickness) Z on top by the geostrophic (or thermal)
// wind (-g dZ/dy / f, g dZ/dx / f), g = 9.80616, inside the window (the
// derivatives over the grid of distances dmap and the navigation nav); the depth
// rises by 1 and the planes are named "UGEO", "VGEO".  Both components are
// 9.9E31 where |f| < 1.0E-12 or f is missing.  Status 0, or 99 with an empty
// stack.
void WGEOSX(GridStack& stack, int nx, int ny, std::int16_t& depth, const float* dmap,
            const GridNav& nav, const float* coriolis, std::int16_t i1, std::int16_t i2, std::int16_t j1,
            std::int16_t j2, int& status);

// Geostrophic stream function (10^5 m^2/s) of the height "HGHT" into plane
// depth (the caller has raised the depth by 1): height x 104931.4 x 1.0E-5.
// Status 0, or the fetch's (and the plane untouched).
void CALSTRM(GridStack& stack, std::int16_t& depth, int nx, int ny, int& status);

// Montgomery-type stream function into plane depth (the caller has raised the
// depth by 1): (1004.6 TMKC(Tv) + 9.80665 z) / 10 from "TEMP", "HGHT",
// "DWPT" and "PRES", Tv = TVRK(t, td, p).  9.9E31 where an input is missing.
// Status 0, or non-zero when any of the four fetches fails (no stream
// function is computed then).
void CALCPSYM(GridStack& stack, int nx, int ny, std::int16_t& depth, int& status);

// The point formula of CALCPSYM: temperature t (Celsius, as the fetch
// delivers it; a value of 120 or more is taken as kelvin), height z (m), dew
// point td, pressure p (hPa).
float psym_point(float t, float z, float td, float p);

}  // namespace zv

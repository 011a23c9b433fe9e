#pragma once
// Frontogenesis of potential temperature and the vertical-motion forcing of
// a horizontal wind at the current level (LEVEL) and hour (FHR) of GRIDHDR.
// Grids are nx*ny, column index fastest; the result may be the u grid.  The
// routines fetch what else they need (potential temperature, grid distances,
// vertical motion, temperature) themselves and put the selection back on
// every return path.
#include <cstdint>

#include "common/gridnavvalue.h"

namespace zv {

// G (E cos 2b - div) at every point: twice Petterssen's kinematic
// frontogenesis |grad theta| (E cos 2b - div) / 2, where E is the total
// deformation, b the angle between the isentropes and the axis of
// dilatation and div the divergence.  Where the gradient of theta is zero
// the value is 0 (the bracket is bounded); where an input is missing,
// 9.9E31.  Derivatives with DDX and DDY over the whole grid of navigation nav.
void frontogenesis_bracket(const float* u, const float* v, const float* theta, const float* dmap,
                           const GridNav& nav, int nx, int ny, float* out);

// "FRTG": 1.08E10 times the bracket above (K per 100 km per 3 h, twice
// Petterssen's value) of the potential temperature at the current level, or
// of the grid `scalar` when one is handed (the frontogenesis of any scalar
// by the wind, in its unit per 100 km per 3 h; it may be the plane of the
// result).  Status 0, 1 for a grid smaller than 3 by 3, else the status of
// the failed fetch ("THTA", "DMAP"); the result is written only on success.
// nav, here and below, is the open grid's navigation.
int CALCFRTG(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny,
             const float* scalar = nullptr);

// Terms of the vector frontogenesis function of Keyser, Reeder and Reed
// (1988) in pressure coordinates, in K/m/s, from centred differences at the
// interior points; the edges are linear extrapolations of the interior.
//   scalar part Fn = d|grad theta|/dt (CALCESCALARFRNTG):
//     term 1 "EFGN": 1.0E9 times the sum of terms 2 to 4
//     term 2 "EFGD": deformation, -[(tx^2 - ty^2) D1 + 2 tx ty D2] / (2 G)
//     term 3 "EFGT": tilting, -(tx wx + ty wy) theta_p / G
//     term 4 "EFGG": divergence, -G div / 2
//   rotational part Fs = G db/dt (CALCROTFRNTG):
//     term 1 "RFGN": 1.0E9 times the sum of terms 2 to 4
//     term 2 "RFGD": deformation, [2 tx ty D1 - (tx^2 - ty^2) D2] / (2 G)
//     term 3 "RFGT": tilting, (ty wx - tx wy) theta_p / G
//     term 4 "RFGV": vorticity, G zeta / 2
// with G = |grad theta|, D1 = u_x - v_y, D2 = v_x + u_y, theta_p the
// vertical difference of theta over the neighbouring levels (one-sided at
// the ends of the column) and w the omega of the level in hPa/s (the field
// fetch's "OMEG", Pa/s, times 0.01: the file's omega, else the kinematic
// grid).  Where G is zero a term with G in its
// denominator is 9.9E31.  The current level must be one of the ordered
// pressure levels of CURRLEV.DSP, of which there must be at least 5.
// Status 0; 1 when CURRLEV.DSP cannot be read, a grid is smaller than 3 by 3
// or the term is not 1 to 4; 2 for fewer than 5 pressure levels, a current
// level not among them, or a potential temperature missing on a level used;
// else the status of the failed fetch.  The result is written only on
// success.  With a grid `scalar` handed (it may be the plane of the result),
// its horizontal gradient takes the place of that of theta at the level in
// every term; theta_p stays the potential temperature's.
int CALCESCALARFRNTG(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny, int term,
                     const float* scalar = nullptr);
int CALCROTFRNTG(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny, int term,
                 const float* scalar = nullptr);

// "VFORCE": the divergence scaled by -1.0E6 * 2 R / (101250 exp(-p / 72)),
// p the pressure (hPa) of the current level.  Status 0; 1 when CURRLEV.DSP
// cannot be read, the grid distances cannot be fetched or the grid is
// smaller than 3 by 3; 2 for fewer than 5 pressure levels or a current level
// not among them.  The result is written only on success.
int CALCVFORCE(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny);

}  // namespace zv

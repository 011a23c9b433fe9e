#pragma once
// Vorticity parts and axis diagnostics of a wind or height field.
//
// CALCVTCYTROUGH splits the relative vorticity of a wind into its shear part
// (the change of the along-flow speed across the flow, -dV/dn in natural
// coordinates) and its curvature part (the rest), and derives the trough-axis
// and jet-axis fields and the angle between the wind and the shear-vorticity
// isolines.  TROFRIDGEVECTOR turns a height field into vectors along its
// local axes of curvature (trough and ridge lines).
//
// Grids are nx by ny, column index fastest (point (i, j), 1-based, is value
// (j-1)*nx + i-1).  9.9E31 marks a missing result.
#include <cstdint>

namespace zv {

// Keyword codes of CALCVTCYTROUGH.
enum VortCode : int {
  VORT_SHEAR = 1,          // "SHRRVRT" shear vorticity, 1/s
  VORT_SHEAR_ABS = 2,      // "SHRAVRT" shear vorticity + Coriolis parameter
  VORT_CURVATURE = 3,      // "CRVRVRT" curvature vorticity
  VORT_CURVATURE_ABS = 4,  // "CRVAVRT" curvature vorticity + Coriolis parameter
  VORT_TROUGH_AXIS = 5,    // "TROFAXIS"
  VORT_JET_AXIS = 6,       // "JETAXIS"
  VORT_JET_ANGLE = 7,      // "JETANGLE" degrees
};

// The computation on given geometry: dx2 and dy2 are the distances across two
// grid lengths (m), f the Coriolis parameter (1/s; read by codes 2 and 4
// only, may be null otherwise).  u and v are read as they are on entry; uout
// and vout may be the same planes as u and v.  Codes 1 to 4, 6 and 7 write
// uout at every point (the outer frame a linear extrapolation of the two
// rows or columns inside it); code 5 writes uout and vout at every point,
// code 6 also vout.  A wind component whose magnitude exceeds 1.0E20 is
// missing: every result that depends on it is 9.9E31, in every code; a calm
// point gives a missing angle.  A grid narrower than 3 points in either
// direction gives 9.9E31 everywhere.
void vorticity_parts(const float* u, const float* v, float* uout, float* vout, int nx, int ny, int code,
                     const float* dx2, const float* dy2, const float* f);

// The keyword routine: the geometry grids "DMAP" and "FFFF" of the open
// file, then vorticity_parts.  Status 0, or the geometry fetch's status with
// uout all 9.9E31.
int CALCVTCYTROUGH(const float* u, const float* v, float* uout, float* vout, int nx, int ny, std::int16_t iflag);

// Trough and ridge axis vectors of the height field h: (U, V) has the length
// r * 1.0E10 of the curvature difference r and lies at half the angle of the
// vector (a, b) of the second-difference combinations, turned by the sense of
// the curvature.  The outer frame, and points with a missing value (1.0E25
// or more) among the nine around them or a spacing of 0, are 1.0E37.
void TROFRIDGEVECTOR(float* u, float* v, const float* dx2, const float* dy2, int nx, int ny, const float* h);

}  // namespace zv

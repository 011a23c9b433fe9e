#pragma once
// Deformation operators on the interior points of a wind (columns 2..NX-1,
// rows 2..NY-1), with centred differences over the spacing grids DXG and DYG
// (metres; the executor passes 2 x DMAP for both).  An input above 1.0E36 is
// missing; the missing marker written is 1.0E37.  With E the stretching term
// and H the shearing term of the stencil, M = sqrt(E^2 + H^2): with spacing
// grids of 2 x DMAP, E, H and M are half the textbook stretching, shearing
// and total deformation.
//
// H takes the y difference of U over DYG and the x difference of V over DXG.
// Where the spacing grids vary, E and H take half the metric terms of the
// stretching and shearing deformation (see grid_metric in kinematics.h): on
// a latitude-longitude grid -v tan(lat) / 2a and +u tan(lat) / 2a.
namespace zv {

// Total deformation M into `result`; the scratch grid gets 1.0E37 at missing
// points.  Missing interior points and the border rows and columns end as
// 1.0E32.  Reads U and V as they were on entry, so result may be U.
void G2G9(const float* u, const float* v, float* scratch, const float* dxg, const float* dyg,
          int nx, int ny, float* result);

// Deformation vector of length M along the axis of dilatation: first output
// L = sqrt((M^2 + E M) / 2), second H M / (2 L) (M when L is 0); 1.0E37 in
// both at missing points; border points are not written.
void G2G10(const float* u, const float* v, float* second, const float* dxg, const float* dyg,
           int nx, int ny, float* first);

// result = 0.5 ((A(i,j-1) - A(i,j+1)) / E + (B(i+1,j) - B(i-1,j)) / D) + C on
// interior points; 1.0E37 on the border and where a neighbour is missing.
void G2G1(const float* a, const float* b, const float* c, const float* d, const float* e, int nx,
          int ny, float* result);

// Largest |U.U(neighbour) + V.V(neighbour)| over the eight neighbours, as its
// square root, starting from the result's own value; interior points.
void G2G17(const float* u, const float* v, int nx, int ny, float* result);

}  // namespace zv

#pragma once
// Grid navigation: grid coordinates <-> earth coordinates for a grid given by
// its 100-integer grid description (NCEP layout, element n at index n-1).
//
// Common argument list of GDSWIZ and GDSWIZ00..05:
//   kgds    grid description (GDSWIZ00 writes element 11)
//   iopt    0 = earth coordinates of every grid point, 1 = grid to earth,
//           -1 = earth to grid
//   npts    number of points; fill: value written where a point fails
//   xpts, ypts  grid coordinates (in/out), rlon, rlat  degrees (in/out)
//   nret    number of points converted (out)
//   lrot    1 asks for the vector-rotation cosines/sines crot, srot
// Longitudes are east-positive here unless a routine says otherwise.
#include "common/gdsblk.h"

namespace zv {

inline constexpr float NAV_FILL = 9.9e31f;

void GDSWIZ(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts,
            float* rlon, float* rlat, int& nret, int lrot, float* crot, float* srot);
void GDSWIZ00(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts,
              float* rlon, float* rlat, int& nret, int lrot, float* crot, float* srot);
void GDSWIZ01(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts,
              float* rlon, float* rlat, int& nret, int lrot, float* crot, float* srot);
void GDSWIZ03(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts,
              float* rlon, float* rlat, int& nret, int lrot, float* crot, float* srot);
void GDSWIZ04(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts,
              float* rlon, float* rlat, int& nret, int lrot, float* crot, float* srot);
void GDSWIZ05(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts,
              float* rlon, float* rlat, int& nret, int lrot, float* crot, float* srot);

// One-point Mercator for the map entries; longitudes west-positive.  The two
// directions are exact inverses, so outlines, stations and fronts land on
// the fields, which are placed by grid position.
void GDSWIZ01QDX(const Gds& kgds, int iopt, float& x, float& y, float& rlat, float& rlon);

// Pole position of a polar stereographic description (spherical earth).
void GDSWIZ05QDX(const Gds& kgds, int iopt, int npts, float& xpole, float& ypole, int& nret,
                 float* rlon, float* rlat);

// Latitudes of a global grid: kind 4 Gaussian, 0 equally spaced with poles,
// 256 equally spaced without poles.  slat/wlat hold jmax values, north to south.
void SPLAT(int idrt, int jmax, double* slat, double* wlat);
void GAUSSLAT(int jmax, double* slat, double* wlat);

// Linear algebra for SPLAT.  Matrices are column-major with leading
// dimension lda: a[i + j*lda].  MINV solves in place: the nrhs right-hand
// sides stored as columns n..n+nrhs-1 are replaced by the solutions.
void MINV(double* a, int n, int lda, int* indx, double& d, double tol, int nrhs);
void LUDCMP(double* a, int n, int lda, int* indx, double& d);
void LUBKSB(const double* a, int n, int lda, const int* indx, double* b);

}  // namespace zv

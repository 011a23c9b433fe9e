#pragma once
// Interpolation of scalar and vector fields from one grid to another (or to
// a list of points), both grids given by 100-integer grid descriptions.
// Only the bilinear method (0) exists.
//
// Common arguments of the entries and kernels:
//   ip      method (0 bilinear; anything else: return code 1)
//   ipopt   20 option integers; ipopt[0] is the minimum percentage of valid
//           weight an output point needs (-1 or 0: 50)
//   kgdsi, kgdso  input and output descriptions; a negative output type
//           means the caller gives the output points in rlat/rlon (and, for
//           vectors, their rotations in crot/srot) with their count in no
//   mi, mo  input and output size (values per field); km field count
//   ibi, li input bitmap flag per field and bitmaps (mi per field)
//   gi      input values (mi per field); ui, vi for vectors
//   no      output count; rlat, rlon output positions (mo each)
//   crot, srot  output rotation, earth-relative to output-grid components
//   ibo, lo, go  output bitmap flags, bitmaps and values (mo per field)
//   iret    0 success, 1 unknown method or staggered grid, 2 no output
//           point inside the input grid, 3 no output points, 32 bad option
// Points that cannot be interpolated get 9.9E31 and a false bitmap entry.
#include <array>
#include <cstdint>
#include <vector>

#include "common/gdsblk.h"

namespace zv {

inline constexpr float REGRID_FILL = 9.9e31f;

void IPOLATES(int ip, const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km,
              const int* ibi, const bool* li, const float* gi, int& no, float* rlat, float* rlon,
              int* ibo, bool* lo, float* go, int& iret);
void IPOLATEV(int ip, const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km,
              const int* ibi, const bool* li, const float* ui, const float* vi, int& no,
              float* rlat, float* rlon, float* crot, float* srot, int* ibo, bool* lo, float* uo,
              float* vo, int& iret);

void POLATES0(const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km, const int* ibi,
              const bool* li, const float* gi, int& no, float* rlat, float* rlon, int* ibo,
              bool* lo, float* go, int& iret);
void POLATEV0(const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km, const int* ibi,
              const bool* li, const float* ui, const float* vi, int& no, float* rlat, float* rlon,
              float* crot, float* srot, int* ibo, bool* lo, float* uo, float* vo, int& iret);

// One request of the field reader's interpolation hook (bilinear, all
// options 0, one field): iv 0 a scalar field gi, 1 a vector pair gi, vi
// turned to the output grid; answers the status and the count produced.
int regrid_request(int iv, const int* gdsi, const int* gdso, int mi, int mo, const bool* li, const float* gi,
                   const float* vi, bool* lo, float* go, float* vo, int& no);

// Pole fixes of a latitude-longitude output grid: every output point at a
// pole gets the mean of the valid values there.
void POLFIXS(int no, int mo, int km, const float* rlat, const float* rlon, const int* ibo,
             bool* lo, float* go);
void POLFIXV(int no, int mo, int km, const float* rlat, const float* rlon, const int* ibo,
             bool* lo, float* uo, float* vo);

// Index parameters of an input grid.
struct IjkParams {
  int im = 0, jm = 0;  // columns and rows
  int nwrap = 0;       // columns around the circle (0: the rows do not wrap)
  int r1 = 0, r2 = 0;  // pole reflection of rows below 1 and above jm (0: none)
  int nscan = 0;       // 0 row-wise (x fastest), 1 column-wise
};
void IJKGDS0(const Gds& kgds, IjkParams& ijkgds);
// 1-based index of point (i, j), 0 outside the grid.
int IJKGDS1(int i, int j, const IjkParams& ijkgds);

// Rotation (cosine, sine) that carries a vector along the great circle
// from one position to another (degrees, east-positive longitudes).
void MOVECT(float flat, float flon, float tlat, float tlon, float& crot, float& srot);

// The vector kernel's input-grid geometry, kept between calls.
struct RegridCache {
  Gds kgds{};
  bool valid = false;
  int npts = 0;
  std::vector<float> rlat, rlon, crot, srot;
  std::vector<double> clat, slat, clon, slon;  // trigonometry of rlat/rlon
  long fills = 0;                              // times the geometry was computed
};
const RegridCache& polatev_cache();

}  // namespace zv

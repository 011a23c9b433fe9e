#pragma once
// CNTSET: contour interval and statistics of the grid being contoured.
namespace zv {

struct CntSetBlock {
  float CINT = 0;
  float AX = 0, AM = 0, AMEN = 0, SDEV = 0;
};

inline CntSetBlock CNTSET;

}  // namespace zv

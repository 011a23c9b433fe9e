#pragma once
// PLTAREA: plot rectangle of the current grid in the graphics area's 0-1
// units (X1, Y1, X2, Y2), set by the contour level step.
namespace zv {

struct PltAreaBlock {
  float X1 = 0, Y1 = 0, X2 = 1, Y2 = 1;
};

inline PltAreaBlock PLTAREA;

}  // namespace zv

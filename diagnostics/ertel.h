#pragma once
// Ertel potential vorticity at a pressure level from the whole column of
// pressure-level data, with the Exner function as vertical coordinate:
//   q = -g kappa (pi / p) [za dth/dpi + du/dpi dth/dy - dv/dpi dth/dx]
// (the isobaric form -g [za dth/dp - dv/dp dth/dx + du/dp dth/dy] by the
// chain rule, dpi/dp = kappa pi / p), evaluated on the half levels between
// pressure levels and interpolated linearly in pi to the level.
//
// Grids are nx by ny, column index fastest; 9.9E31 marks a missing point.
// The result is in potential-vorticity units (PVU).
#include <span>
#include <vector>

#include "common/gridnavvalue.h"
#include "diagnostics/relax.h"

namespace zv {

// The column: n levels from the bottom up, each a pressure (hPa) and planes
// of nx*ny values (level k in elements k*nx*ny .. (k+1)*nx*ny-1) of the
// wind u, v (m/s), the height z (m) and the potential temperature th (K);
// the Coriolis parameter f and the spacings hx, hy (m) of the grid.
struct ErtelColumn {
  int nx = 0, ny = 0;
  std::vector<double> p;
  std::vector<float> u, v, z, th;
  std::vector<float> f;
  std::vector<double> hx, hy;
};

// Ertel potential vorticity (PVU) at level index `level` (0-based) of c
// into out.  The potential temperature is first made to rise by at least
// 0.01 K per level upwards; absolute vorticity and q are bounded below by
// 1.0E-8 (q before the conversion to PV units).  The vertical wind shear of
// the lowest and the highest half level takes the non-divergent wind of that
// half level (a stream function solved from the vorticity, its frame from
// the wind across the frame) as its outer value.  Edges are extrapolated
// linearly from the interior.  Status 0; 2 with fewer than five levels or a
// level index outside them; 3 with a grid smaller than 4 by 4 or inputs of
// the wrong size.
int ertel_pv(const ErtelColumn& c, int level, float* out, const SolveProgress& progress = {});

// The keyword routine of "ERPV": the levels of CURRLEV.DSP in order, the
// fields of each level fetched, the result at GRIDHDR's LEVEL into plane
// npl (1-based) of grids.  iret 0; 1 the level list cannot be read; 2 four
// levels or fewer, or LEVEL not one of them; 3 a field that cannot be
// fetched or a grid too small.  On failure the plane is 9.9E31 everywhere
// and the reason is in the run log.  The selection is the caller's again
// on return.  nav is the open grid's navigation.
void CALCERPV(std::span<float> grids, const GridNav& nav, int nx, int ny, int npl, int& iret);

}  // namespace zv

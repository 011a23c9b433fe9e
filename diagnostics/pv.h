#pragma once
// Potential vorticity of a pressure layer or of an isentropic layer, and its
// advection by the layer-mean wind.  (Ertel potential vorticity at a level
// from the whole column: ertel.h.)
//
// Grids are nx by ny, column index fastest; 9.9E31 marks a missing point.
// Results are in potential-vorticity units (PVU, 1.0E-6 K m2 kg-1 s-1);
// advections in PVU per second.
#include <cstdint>
#include <span>
#include <string_view>

#include "common/gridnavvalue.h"
#include "common/text.h"

namespace zv {

// Isobaric potential vorticity (PVU) of the layer between pressure p1 and
// p2 (hPa) from the conserved temperature th, the wind (u, v) at each level,
// the Coriolis parameter f and the grid distances dmap (m):
//   PV = g 1.0E6 (za dth + du dthm/dy - dv dthm/dx) / (100 dp)
// with dth = th2 - th1, du = u2 - u1, dv = v2 - v1, dp = p1 - p2, thm the
// layer mean of th and za the absolute vorticity of the layer-mean wind
// (the kernels' relative vorticity plus f).  This is the layer form of
// -g [(zeta + f) dth/dp - dv/dp dth/dx + du/dp dth/dy]; a layer of uniform
// th gives a finite value.  9.9E31 where dp is 0 or a difference reaches a
// missing input.
void isobaric_pv(const float* th1, const float* th2, const float* u1, const float* v1, const float* u2,
                 const float* v2, const float* f, const float* dmap, const GridNav& nav, int nx, int ny, double p1,
                 double p2, float* out);

// Advection -(um dq/dx + vm dq/dy) of q by the wind (um, vm) with centred
// differences at the interior points; the frame is 9.9E31 (a grid of fewer
// than three rows or columns keeps q).  The x spacing is dmap, the y spacing the
// constant row spacing of the grid's navigation nav when it has one, else dmap.  9.9E31 where a
// neighbour of q or the wind is missing or a spacing is not positive.
// out must not be q.
void pv_advection(const float* q, const float* um, const float* vm, const float* dmap, const GridNav& nav, int nx,
                  int ny, float* out);

// The keyword routine of "PVTA", "PVTE", "PVTS" (potential vorticity built
// on the potential temperature, THETAE kind 1 or kind 2) and "PVAA",
// "PVEA", "PVSA" (its advection by the layer-mean wind) for the layer
// LAYER(1), LAYER(2) of GRIDHDR, into plane npl (1-based) of grids.
// Status 0; otherwise the plane is 9.9E31 everywhere and a line goes to the
// run log: 1 an unknown keyword or no such plane, 2 a layer without depth
// (blank or equal level codes), else the status of a failed fetch.  The
// selection (level, layer, hour) is the caller's again on return.  nav is
// the open grid's navigation (here and for CALCIPV).
int CALCPV(std::span<float> grids, int npl, const GridNav& nav, int nx, int ny, std::string_view keyword);

// The keyword routine of "IPVO" (potential vorticity of the isentropic
// layer between the surfaces layer1 and layer2, "Innn", in K m2 kg-1 s-1),
// "IPVU" (the same in PVU) and "IPVA" (the advection of the "IPVO" field by
// the layer-mean wind, per second), into plane npl (1-based) of grids:
//   PV = (g / 100) za (th2 - th1) / (p1 - p2)
// with the pressures p (hPa), winds and the absolute vorticity za of the
// layer-mean wind on the surfaces from the isentropic builder (MAKTHT).
// 9.9E31 where the surfaces have the same pressure or are not found.
// Status 0; otherwise the plane is 9.9E31 everywhere and a line goes to the
// run log: 1 an unknown keyword or no such plane, 2 a layer code that is not
// isentropic, 4 a surface found nowhere, else the builder's or the
// geometry fetch's status.
int CALCIPV(std::span<float> grids, const GridNav& nav, int nx, int ny, int npl, const Name4& layer1,
            const Name4& layer2, std::string_view keyword);

}  // namespace zv

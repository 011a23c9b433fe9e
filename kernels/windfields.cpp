// Wind, geostrophic wind and stream-function grids.
#include "kernels/windfields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "data/selection.h"
#include "kernels/fetch.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"
#include "thermo/qdxfunctions.h"

namespace zv {
namespace {

// Builds wind and stream-function grids in the planes at and above the top of the grid stack. Each
// routine first makes sure that its planes fit, counting those a fetch may write beyond its
// target, and then fetches or derives its inputs and computes point by point. The fetches depend
// on shared selection state, GRIDHDR and ICLMSEL, which is why the wind code restores parts of it.
// WIND and WGEOSX raise the depth themselves, while the stream functions fill a plane the caller
// has already counted.
constexpr float MISS = RMISSD;
// Planes a fetch may write from the plane it is given.
constexpr int FETCH_PLANES = 3;

std::size_t npts(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}
void trace(const std::string& text) {
  if (g_trace) logline(text);
}
int fetch(const char* name, GridStack& st, int k, int nx, int ny) {
  return fetch_grid(Item(name), stack_plane(st, k, nx, ny), nx, ny);
}
// u into plane k, then v into plane k + 1; the climatology selection is put
// back between them when `climo` is given.  The status of the first failure.
int fetch_uv(GridStack& st, int k, int nx, int ny, const int* climo) {
  // The v fetch runs even when u has failed, and u's status then wins. ICLMSEL is put back in
  // between so that v is looked up under the same selection as u.
  int s = fetch("UGRD", st, k, nx, ny);
  if (climo) ICLMSEL = *climo;
  const int sv = fetch("VGRD", st, k + 1, nx, ny);
  return s != 0 ? s : sv;
}

}  // namespace

void WIND(GridStack& stack, int nx, int ny, std::int16_t& depth, int, int, int, int,
          int& status) {
  trace("wind start ");
  status = 0;
  // The v component goes to plane depth + 2 and its fetch may write three planes from there. With
  // depth 0 that is planes 2 to 4, so planes 1 to 4 must fit.
  if (depth < 0 || !stack_fits(stack, depth + 1 + FETCH_PLANES, nx, ny) || npts(nx, ny) == 0) {
    logline("WIND: NO ROOM ON THE GRID STACK");
    status = 1;
    trace("wind end");
    return;
  }
  {
    // The surface's fallback levels; the level asked for is back after them.
    const SelectionGuard level(SelectionGuard::Level);
    // This must be read before the loop below changes LEVEL.
    const bool surface = GRIDHDR.LEVEL.view() == " SFC";
    const int climo = ICLMSEL;
    status = fetch_uv(stack, depth + 1, nx, ny, &climo);
    if (status != 0 && surface) {
      // The first level that delivers both components ends the search; u of one level is not
      // paired with v of another.
      for (const char* lv : {"  2M", " 10M", "B015"}) {
        GRIDHDR.LEVEL = lv;
        status = fetch_uv(stack, depth + 1, nx, ny, nullptr);
        if (status == 0) break;
      }
      if (status != 0) {
        logline("NO WINDS FOUND...");
        status = 1;
      }
    }
  }
  if (status == 0) {
    set_stknam(stack, depth + 1, "UGRD");
    set_stknam(stack, depth + 2, "VGRD");
    // The depth rises only after both fetches worked. After a failure the planes above it may hold
    // partial data, but they are not part of the stack.
    depth = static_cast<std::int16_t>(depth + 2);
  }
  trace("wind end");
}

void WGEOSX(GridStack& stack, int nx, int ny, std::int16_t& depth, const float* dmap,
            const GridNav& nav, const float* coriolis, std::int16_t i1, std::int16_t i2, std::int16_t j1,
            std::int16_t j2, int& status) {
  trace("wgeosx start");
  // The status stays 99 until the work is complete, so the early return needs no assignment.
  status = 99;
  if (depth < 1 || !stack_fits(stack, depth + 2, nx, ny) || npts(nx, ny) == 0) {
    trace("wgeosx end");
    return;
  }
  constexpr float G = 9.80616f;
  // Two planes above the height hold the derivatives. Both are computed for the whole window
  // before the loop overwrites z, since a derivative needs neighbouring heights.
  float* z = stack_plane(stack, depth, nx, ny);
  float* dzdy = stack_plane(stack, depth + 1, nx, ny);
  float* dzdx = stack_plane(stack, depth + 2, nx, ny);
  DDY(z, dzdy, dmap, nav, nx, ny, i1, i2, j1, j2);
  set_stknam(stack, depth + 1, "DDY ");
  DDX(z, dzdx, dmap, nx, ny, i1, i2, j1, j2);
  set_stknam(stack, depth + 2, "DDX ");
  const int ii1 = std::max<int>(i1, 1), ii2 = std::min(static_cast<int>(i2), nx);
  const int jj1 = std::max<int>(j1, 1), jj2 = std::min(static_cast<int>(j2), ny);
  for (int j = jj1; j <= jj2; ++j) {
    const std::size_t row = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx);
    for (int i = ii1; i <= ii2; ++i) {
      const std::size_t k = row + static_cast<std::size_t>(i - 1);
      const float f = coriolis[k];
      // The geostrophic balance has no meaning at the equator.
      if (std::fabs(f) < 1.0E-12f || f > 1.0E29f) {
        z[k] = MISS;
        dzdy[k] = MISS;
        continue;
      }
      // The order of these two lines matters: u needs dz/dy, and the next line puts v in its
      // place. With dz/dy = -0.0001 and f = 0.0001, u is 9.80616.
      z[k] = -G * dzdy[k] / f;
      dzdy[k] = G * dzdx[k] / f;
    }
  }
  const int old = depth;
  // u now lies in the former height plane and v in the one above; the dz/dx plane was only work
  // space and stays above the new top.
  depth = static_cast<std::int16_t>(depth + 1);
  set_stknam(stack, old, "UGEO");
  set_stknam(stack, old + 1, "VGEO");
  status = 0;
  trace("wgeosx end");
}

void CALSTRM(GridStack& stack, std::int16_t& depth, int nx, int ny, int& status) {
  trace("CALSTRM START " + std::to_string(depth));
  status = 0;
  if (depth < 1 || !stack_fits(stack, depth + 1 + FETCH_PLANES, nx, ny) || npts(nx, ny) == 0) {
    status = 1;
    trace("CALSTRM END ");
    return;
  }
  // The height goes above the caller's plane, so a failed fetch leaves that plane as it was.
  status = fetch("HGHT", stack, depth + 2, nx, ny);
  if (status == 0) {
    const float* h = stack_plane(stack, depth + 2, nx, ny);
    float* out = stack_plane(stack, depth, nx, ny);
    const std::size_t n = npts(nx, ny);
    // A height of 5500 gives 5500 x 104931.4 x 0.00001, about 5771.2.
    for (std::size_t k = 0; k < n; ++k)
      out[k] = h[k] > 1.0E29f ? MISS : (h[k] * 104931.4f) * 0.00001f;
  }
  trace("CALSTRM END ");
}

float psym_point(float t, float z, float td, float p) {
  // A pressure of zero or less counts as missing too.
  if (t > 1.0E29f || z > 1.0E29f || td > 1.0E29f || p > 1.0E29f || p <= 0.0f) return MISS;
  // The virtual temperature takes its temperature in Celsius.
  const float tc = t < 120.0f ? t : TMKC(t);
  const float tv = TVRK(tc, td, p);
  // If TMKC(tv) gives 280 and z is 1500, the result is (281288 + 14709.975) / 10, about 29599.8.
  return (1004.6f * TMKC(tv) + 9.80665f * z) / 10.0f;
}

void CALCPSYM(GridStack& stack, int nx, int ny, std::int16_t& depth, int& status) {
  trace("CALCPSYM START " + std::to_string(GRIDHDR.FHR));
  status = 0;
  // The fourth fetch targets plane depth + 3 and may write two more, so with depth 1 planes 1 to 6
  // must fit.
  if (depth < 1 || !stack_fits(stack, depth + 3 + FETCH_PLANES - 1, nx, ny) ||
      npts(nx, ny) == 0) {
    status = 1;
    trace("CALCPSYM END");
    return;
  }
  const char* names[] = {"TEMP", "HGHT", "DWPT", "PRES"};
  // The fetches must go upwards: each may spill into the two planes after its own, and the later
  // ones then overwrite that. The loop ends at the first failure.
  for (int q = 0; q < 4 && status == 0; ++q) {
    status = fetch(names[q], stack, depth + q, nx, ny);
    if (status != 0) logline(std::string("CALCPSYM: NO ") + names[q] + " AT THIS LEVEL");
  }
  if (status == 0) {
    float* t = stack_plane(stack, depth, nx, ny);
    const float* z = stack_plane(stack, depth + 1, nx, ny);
    const float* td = stack_plane(stack, depth + 2, nx, ny);
    const float* p = stack_plane(stack, depth + 3, nx, ny);
    const std::size_t n = npts(nx, ny);
    // The result replaces the temperature in place. Each point reads only its own index, so no
    // later point is affected.
    for (std::size_t k = 0; k < n; ++k) t[k] = psym_point(t[k], z[k], td[k], p[k]);
  }
  trace("CALCPSYM END");
}

}  // namespace zv

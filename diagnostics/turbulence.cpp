/*
 * Computes turbulence indices on a grid from forward differences of wind, horizontally at one
 * level and vertically between that level and the next one above. CALCTURB gathers the spacings
 * and the upper-level fields, lets the two index routines fill its own buffers, and writes the
 * result last. Both routines hand a per-point formula to a shared walker that handles the missing
 * marker and the edges. The level and hour come from the global GRIDHDR, which must therefore
 * describe the wind passed in.
 */
#include "diagnostics/turbulence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "data/mpfltn.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

// Each factor is widened before multiplying, so a large grid cannot overflow int; an empty or
// negative dimension counts as no points.
std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

// The last column and the last row take the value of their inward neighbour.
void copy_inward(float* r, int nx, int ny) {
  auto at = [&](int i, int j) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
  };
  // Columns go first because the row copy then fills the corner: on a 3 by 3 grid (3,3) takes
  // (3,2), which already holds (2,2). Missing markers are copied like values.
  for (int j = 1; j <= ny - 1; ++j) r[at(nx, j)] = r[at(nx - 1, j)];
  for (int i = 1; i <= nx; ++i) r[at(i, ny)] = r[at(i, ny - 1)];
}

// Fills out with 9.9E31, calls point(k, east, north) at every point that
// has an east and a north neighbour (it writes out[k] or leaves the
// marker), then copies the last column and row inwards.
template <class Point>
void forward_points(int nx, int ny, float* out, Point point) {
  const std::size_t n = points(nx, ny);
  if (n == 0) return;
  std::fill(out, out + n, DIAG_MISSING);
  // A single row or column has no forward neighbours, so it stays wholly missing; copy_inward
  // would also index outside it.
  if (nx < 2 || ny < 2) return;
  for (int j = 0; j < ny - 1; ++j)
    for (int i = 0; i < nx - 1; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
      point(k, k + 1, k + static_cast<std::size_t>(nx));
    }
  copy_inward(out, nx, ny);
}

}  // namespace

void turbulence_horizontal(const float* u, const float* v, const float* d2x, const float* d2y, int nx, int ny,
                           float* out) {
  forward_points(nx, ny, out, [&](std::size_t k, std::size_t e, std::size_t no) {
    // Tested before any arithmetic, since a marker such as 9.9E31 would otherwise enter the
    // differences as a huge wind.
    if (any_missing({u[k], u[e], u[no], v[k], v[e], v[no]}) || d2x[k] == 0.0f || d2y[k] == 0.0f) return;
    const double ux = (static_cast<double>(u[e]) - u[k]) * 0.5 / d2x[k];
    const double vy = (static_cast<double>(v[no]) - v[k]) * 0.5 / d2y[k];
    const double uy = (static_cast<double>(u[no]) - u[k]) * 0.5 / d2y[k];
    const double vx = (static_cast<double>(v[e]) - v[k]) * 0.5 / d2x[k];
    const double def = std::sqrt((uy + vx) * (uy + vx) + (ux - vy) * (ux - vy));
    const double div = ux + vy;
    // With u rising by 4 m/s to the east, d2x 20000 m and no other change, ux is 1.0E-4, so
    // divergence and deformation are 1.0E-4 each and the index is 20.
    out[k] = static_cast<float>((std::fabs(div) + def) * 100000.0);
  });
}

void turbulence_vertical(const float* u, const float* v, const float* z, const float* ua, const float* va,
                         const float* za, int nx, int ny, float* out) {
  forward_points(nx, ny, out, [&](std::size_t k, std::size_t e, std::size_t no) {
    if (any_missing({u[k], u[e], v[k], v[no], ua[k], ua[e], va[k], va[no], z[k], za[k]})) return;
    const double dz = static_cast<double>(za[k]) - z[k];
    if (dz == 0.0) return;  // equal heights: no shear
    // The u shear averages the point and its east neighbour, the v shear the point and its north
    // one. For u of 10 below and 16 above at both points, dz 1000 m and no v shear, su is 0.006
    // and the index 0.6.
    const double su = ((static_cast<double>(ua[k]) + ua[e]) - u[k] - u[e]) * 0.5 / dz;
    const double sv = ((static_cast<double>(va[k]) + va[no]) - v[k] - v[no]) * 0.5 / dz;
    out[k] = static_cast<float>(std::sqrt(sv * sv + su * su) * 100.0);
  });
}

int CALCTURB(const float* u, const float* v, float* result, int nx, int ny, int selector, const float* height) {
  if (g_trace) logline("CALCTURB START");
  // Every return passes through here, directly or by way of refused, so a traced START is matched
  // by an END.
  auto done = [](int st) {
    if (g_trace) logline("CALCTURB END");
    return st;
  };
  // Why no turbulence grid: the run log, and the batch caller's line.
  auto refused = [&](int st, const std::string& why) {
    logline("CALCTURB: " + why);
    note_failure_reason("TURBULENCE NOT COMPUTED: " + why);
    return done(st);
  };
  const std::size_t n = points(nx, ny);
  if (n == 0 || selector < 1 || selector > 3) return done(1);
  std::vector<float> dmap(n), d2x(n), d2y(n);
  int st = 0;
  MPFLTN(dmap.data(), "DMAP", st);
  if (st != 0) {
    // The fetch said which grid is missing; the executor names the word.
    logline("CALCTURB: NO DMAP GRID");
    return done(st);
  }
  CALGRIDINT(dmap.data(), d2x.data(), d2y.data(), nx, ny);
  std::vector<float> horizontal(n), vertical(n);
  if (selector != 2) turbulence_horizontal(u, v, d2x.data(), d2y.data(), nx, ny, horizontal.data());
  if (selector != 1) {
    LevelList list;
    if (int rc = read_level_list(LevelOrder::NonBoundary, list, false); rc != 0) return done(rc);
    const auto count = list.codes.size();
    if (count < 5) return refused(2, "FEWER THAN 5 PRESSURE LEVELS IN THE FILE");
    const int current = level_code_number(GRIDHDR.LEVEL);
    std::size_t k = 0;
    while (k < count && !(current > 0 && level_code_number(list.codes[k]) == current)) ++k;
    // One test covers both cases: an unmatched level leaves k at count, and the top level leaves
    // it at count - 1.
    if (k + 1 >= count)
      return refused(2, "LEVEL " + std::string(trim(GRIDHDR.LEVEL.view())) +
                            " IS NOT A PRESSURE LEVEL BELOW THE TOP ONE (NO LEVEL ABOVE IT)");
    const Name4 above = list.codes[k + 1];
    FetchBuffers b(nx, ny);
    std::vector<float> ua(n), va(n), za(n), z(n);
    const std::int16_t hour = GRIDHDR.FHR;
    struct Want {
      const char* name;
      const Name4& level;
      float* out;
    };
    if (height != nullptr) std::copy(height, height + n, z.begin());
    for (const Want& w : {Want{"UGRD", above, ua.data()}, Want{"VGRD", above, va.data()},
                          Want{"HGHT", above, za.data()}, Want{"HGHT", list.codes[k], z.data()}}) {
      // A height handed in was already copied to z, so only the three upper-level fields are
      // fetched.
      if (height != nullptr && w.out == z.data()) continue;
      if (int fs = level_fetch(b, w.name, w.level, hour, w.out); fs != 0)
        return refused(fs, "CANNOT GET " + std::string(w.name) + " AT " + std::string(trim(w.level.view())));
    }
    turbulence_vertical(u, v, z.data(), ua.data(), va.data(), za.data(), nx, ny, vertical.data());
  }
  // The first write to result comes after the last failure return and after u, v and height have
  // been read, which is what lets result share their storage.
  for (std::size_t k = 0; k < n; ++k) {
    if (selector == 1) result[k] = horizontal[k];
    else if (selector == 2) result[k] = vertical[k];
    else result[k] = is_missing(horizontal[k]) || is_missing(vertical[k]) ? DIAG_MISSING : horizontal[k] + vertical[k];
  }
  return done(0);
}

}  // namespace zv

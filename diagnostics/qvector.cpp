// Q- and F-vectors and their split along and across the isentropes.
#include "diagnostics/qvector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/gridstack.h"
#include "common/runlog.h"
#include "data/selection.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/missing_rules.h"
#include "kernels/fetch.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"
#include "kernels/windfields.h"

namespace zv {

// Works with directions rather than a dot product: the angles of the vector and the gradient come
// from atan2, the nearer of the two isentrope directions is chosen, and the length is split by
// cosine and sine. Only the direction of (tx, ty) * s matters, so a positive s changes nothing
// beyond the zero test.
void QPART(float tx, float ty, float& qx, float& qy, float& qsx, float& qsy, float& qnx, float& qny, float s) {
  constexpr float HALF_PI = 1.5707964f, PI = 3.1415927f, TWO_PI = 6.2831855f;
  float a = tx * s, b = ty * s;
  if (qx == 0.0f && qy == 0.0f) qx = qy = 1.0E-13f;
  const float tq = std::atan2(qy, qx);
  if (a == 0.0f && b == 0.0f) a = b = 1.0E-7f;
  const float tg = std::atan2(b, a);
  // Distances of the vector's direction from the two isentrope directions,
  // folded into 0..pi.
  float dp = std::fabs(tq - (tg + HALF_PI));
  float dm = std::fabs(tq - (tg - HALF_PI));
  if (dp > PI) dp = TWO_PI - dp;
  if (dm > PI) dm = TWO_PI - dm;
  // Exactly along an isentrope the input is copied, which avoids rounding through the sines.
  // Gradient (1, 0) with vector (0, 1) gives tq = pi/2 and dp = 0, so the whole vector is the
  // along part.
  if (dp == 0.0f || dm == 0.0f) {
    qsx = qx;
    qsy = qy;
    qnx = qny = 0.0f;
    return;
  }
  if (dp == dm) {  // along the gradient: all of it across the isentropes
    qsx = qsy = 0.0f;
    qnx = qx;
    qny = qy;
    return;
  }
  // The nearer side keeps the along part pointing with the vector. Gradient (1, 0) and vector (1,
  // 1) give dp = pi/4 and dm = 3pi/4, so ts = pi/2 and the parts are (0, 1) along and (1, 0)
  // across.
  const float ts = dp < dm ? tg + HALF_PI : tg - HALF_PI;
  const float m = std::sqrt(qx * qx + qy * qy);
  // The unfolded difference: its cosine and the sign of its sine (with the
  // side chosen for the normal below) are what the split needs.
  const float d = std::fabs(tq - ts);
  const float ms = m * std::cos(d), mn = m * std::sin(d);
  qsx = std::cos(ts) * ms;
  qsy = std::sin(ts) * ms;
  // When d exceeds pi its sine is negative and turns this normal round. Gradient (0, 1) and vector
  // (-1, -1) give ts = pi, d = 7pi/4 and mn = -1; tn = pi/2 then yields the across part (0, -1).
  const float tn = tq <= ts ? ts - HALF_PI : ts + HALF_PI;
  qnx = std::cos(tn) * mn;
  qny = std::sin(tn) * mn;
}

namespace {

using i16 = std::int16_t;

// Widening before the product keeps it out of int range limits; an empty grid counts as 0 points.
std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

}  // namespace

void geostrophic_wind(const float* z, const float* dmap, const GridNav& nav, const float* f, int nx, int ny,
                      float* u, float* v) {
  const std::size_t n = points(nx, ny);
  GridStack s(3 * n);
  // The kernel works in place on the stack: height goes in as plane 1, and u and v come back in
  // planes 1 and 2. The copy leaves the caller's z untouched.
  std::copy(z, z + n, stack_plane(s, 1, nx, ny));
  i16 depth = 1;
  int st = 0;
  WGEOSX(s, nx, ny, depth, dmap, nav, f, 1, static_cast<i16>(nx), 1, static_cast<i16>(ny), st);
  const float* pu = stack_plane(s, 1, nx, ny);
  const float* pv = stack_plane(s, 2, nx, ny);
  std::copy(pu, pu + n, u);
  std::copy(pv, pv + n, v);
}

namespace {

int both_winds(FetchBuffers& b, float* u, float* v) {
  int st = keyword_fetch(b, "UGRD", u, true);
  // v is fetched only once u has succeeded, so u may already be overwritten when this fails.
  if (st == 0) st = keyword_fetch(b, "VGRD", v, true);
  return st;
}

// The actual wind at the current level; at " SFC" without one, the winds of
// "  2M", " 10M" and "B015" in turn.  The selection is left as found.
int actual_wind(FetchBuffers& b, float* u, float* v) {
  const int st = both_winds(b, u, v);
  if (st == 0) return 0;
  if (!(GRIDHDR.LEVEL == " SFC")) {
    logline("QFVECTOR: NO WIND AT LEVEL " + GRIDHDR.LEVEL.str());
    return st;
  }
  struct Try {
    const char* level;
    const char* line;
  };
  // Each line reports the failure that led to this try, not the try itself: the SFC message is
  // logged before "  2M" is read.
  const Try tries[] = {{"  2M", "QFVECTOR: SFC WIND ERROR!!!!!!!!!!!!!!!!!"},
                       {" 10M", "QFVECTOR: 2M WIND ERROR!!!!!!!!!!!!!!!!!!!"},
                       {"B015", "QFVECTOR: 10M WIND ERROR!!!!!!!!!!!!!!!!!!"}};
  const std::int16_t hour = GRIDHDR.FHR;
  for (const Try& t : tries) {
    logline(t.line);
    const Name4 level(t.level);
    // Both components must come from the same level; if only u is found, the next level overwrites
    // it.
    if (fetch_at(b, "UGRD", level, hour, u) == 0 && fetch_at(b, "VGRD", level, hour, v) == 0) return 0;
  }
  logline("NO SURFACE WINDS FOUND...UNABLE TO CALCULATE ");
  return 1;
}

// The thermal wind of the layer: the height (or "PSYM") difference across
// the two levels of LAYER, turned into its geostrophic wind.
int thermal_wind(FetchBuffers& b, const float* dmap, const GridNav& nav, const float* f, int nx, int ny, float* u,
                 float* v) {
  std::vector<float> dz(points(nx, ny));
  int st = 0;
  {
    // The layer difference for these fetches only.
    const SelectionGuard keep(SelectionGuard::LayerOption);
    GRIDHDR.LYROPT = 4;
    st = keyword_fetch(b, "HGHT", dz.data(), true);
    // "PSYM" is tried only after "HGHT" fails, and still under the layer option set above.
    if (st != 0) st = keyword_fetch(b, "PSYM", dz.data(), true);
  }
  if (st != 0) {
    logline("QFVECTOR: NO HGHT OR PSYM DIFFERENCE FOR THE LAYER");
    return st;
  }
  // The geostrophic wind is linear in height, so the wind of the difference equals the difference
  // of the two levels' winds.
  geostrophic_wind(dz.data(), dmap, nav, f, nx, ny, u, v);
  return 0;
}

}  // namespace

int QFVECTOR(float* result, const GridNav& nav, int nx, int ny, int mode, int& depth) {
  if (g_trace) logline("QFVECTOR START " + std::to_string(mode) + " " + std::to_string(depth));
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return 1;
  if (mode < 1 || mode > 19) return 2;
  float* second = result + n;
  // Both planes are filled even for a one-component mode, and depth stays as it was. The argument
  // checks above return earlier and leave result untouched.
  auto fail = [&](int st) {
    std::fill(result, result + 2 * n, DIAG_MISSING);
    if (g_trace) logline("QFVECTOR END " + std::to_string(depth));
    return st;
  };
  const bool actual = mode == 1 || mode == 3 || mode == 5 || mode == 7 || mode == 8 || mode == 11 ||
                      mode == 12 || mode == 15 || mode == 16;
  // 0 whole, 1 along the isentropes, 2 across them.
  const int part = (mode == 3 || mode == 4 || (mode >= 11 && mode <= 14))   ? 1
                   : (mode == 5 || mode == 6 || (mode >= 15 && mode <= 18)) ? 2
                                                                            : 0;
  const bool pair = mode <= 6 || mode == 19;
  FetchBuffers b(nx, ny);
  // One block holds the eleven work planes laid out below; another plane needs a larger factor
  // here.
  std::vector<float> w(n * 11);
  float* theta = w.data();
  float* dmap = theta + n;
  float* f = dmap + n;
  float* u = f + n;
  float* v = u + n;
  float* tx = v + n;
  float* ty = tx + n;
  float* ux = ty + n;
  float* uy = ux + n;
  float* vx = uy + n;
  float* vy = vx + n;
  int st = geometry_grid("DMAP", dmap, nx, ny);
  // f is needed only for a geostrophic wind; in the actual-wind modes it stays zero and is not
  // read.
  if (st == 0 && !actual) st = geometry_grid("FFFF", f, nx, ny);
  if (st != 0) {
    logline("QFVECTOR: NO MAP GEOMETRY (DMAP, FFFF)");
    return fail(st);
  }
  st = keyword_fetch(b, "THTA", theta, true);
  if (st != 0) {
    logline("QFVECTOR: NO THTA AT LEVEL " + GRIDHDR.LEVEL.str());
    return fail(st);
  }
  if (actual) {
    st = actual_wind(b, u, v);
  } else if (mode == 19) {
    st = thermal_wind(b, dmap, nav, f, nx, ny, u, v);
  } else {
    std::vector<float> z(n);
    st = keyword_fetch(b, "HGHT", z.data(), true);
    if (st == 0) {
      geostrophic_wind(z.data(), dmap, nav, f, nx, ny, u, v);
    } else {
      logline("QFVECTOR: NO HGHT AT LEVEL " + GRIDHDR.LEVEL.str());
    }
  }
  if (st != 0) return fail(st);
  // The kernels take 1-based inclusive limits in 16 bits, so nx and ny must fit that range.
  const i16 i2 = static_cast<i16>(nx), j2 = static_cast<i16>(ny);
  DDX(theta, tx, dmap, nx, ny, 1, i2, 1, j2);
  DDY(theta, ty, dmap, nav, nx, ny, 1, i2, 1, j2);
  DDX(u, ux, dmap, nx, ny, 1, i2, 1, j2);
  DDY(u, uy, dmap, nav, nx, ny, 1, i2, 1, j2);
  DDX(v, vx, dmap, nx, ny, 1, i2, 1, j2);
  DDY(v, vy, dmap, nav, nx, ny, 1, i2, 1, j2);
  for (std::size_t k = 0; k < n; ++k) {
    if (any_missing({theta[k], u[k], v[k]})) {
      result[k] = second[k] = DIAG_MISSING;
      continue;
    }
    // The first component pairs the x derivatives of the wind with the gradient, the second the y
    // derivatives. With tx = 0, ty = -1E-5 and vy = -1E-5 (colder northward, confluent), c2 is
    // -1E-10, pointing to the warm side.
    float c1 = -(tx[k] * ux[k] + ty[k] * vx[k]);
    float c2 = -(tx[k] * uy[k] + ty[k] * vy[k]);
    if (part != 0) {
      float sx = 0, sy = 0, qnx = 0, qny = 0;
      // QPART may alter c1 and c2, which are overwritten next anyway. A zero vector therefore
      // leaves tiny parts of order 1E-13 in the split modes, but stays zero in the whole ones.
      QPART(tx[k], ty[k], c1, c2, sx, sy, qnx, qny, dmap[k]);
      c1 = part == 1 ? sx : qnx;
      c2 = part == 1 ? sy : qny;
    }
    result[k] = c1;
    second[k] = c2;
  }
  if (pair) {
    // The second plane becomes part of the caller's stack only here, after every fetch has
    // succeeded.
    ++depth;
  } else if (mode % 2 == 0) {  // the second component alone
    // Odd component modes already have their answer in result. Mode 14, for example, is
    // geostrophic, along the isentropes, second component, so that plane is moved down and depth
    // is unchanged.
    std::copy(second, second + n, result);
  }
  if (g_trace) logline("QFVECTOR END " + std::to_string(depth));
  return 0;
}

}  // namespace zv

// Inertial-advective and isallobaric winds.
#include "diagnostics/agewinds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "data/lists.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/qvector.h"
#include "kernels/fetch.h"
#include "kernels/kinematics.h"

namespace zv {

namespace {

using i16 = std::int16_t;

// Answers 0 for an empty grid, which the callers refuse, and widens before multiplying so that the
// product is not formed in int.
std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

// One refusal: the screen text on line 2, the log text in the run log.
int refuse(const std::string& screen, const std::string& log) {
  g_data_hooks.wtqdxln(2, screen);
  logline(log);
  return 1;
}

// Tells where f cannot be divided by: missing, or practically zero as at the equator.
bool small_f(float f) { return std::fabs(f) < 1.0E-12f || is_missing(f); }

// DMAP and FFFF; false (logged) when either is missing.
bool geometry(const char* who, float* dmap, float* f, int nx, int ny) {
  if (geometry_grid("DMAP", dmap, nx, ny) == 0 && geometry_grid("FFFF", f, nx, ny) == 0) return true;
  logline(std::string(who) + ": NO MAP GEOMETRY (DMAP, FFFF)");
  return false;
}

}  // namespace

// Finds the shown hour in the file's list and pairs it with the next entry; h1 and h2 are
// meaningful only when the answer is 0. With hours 0, 6, 12 and 6 shown, the pair is 6 and 12;
// with 12 shown it is refused.
int wind_hour_pair(bool inad, i16& h1, i16& h2) {
  const std::string what = inad ? " UNABLE TO CALCULATE INERTIAL ADVECTIVE -" : " UNABLE TO CALCULATE ISALLOBARIC WIND -";
  const std::string word = inad ? "INAD" : "ISAL";
  const std::string change = inad ? "THE CHANGE OF THE WIND" : "THE CHANGE OF THE HEIGHT";
  if (INVCNT.NBRFHR == 1) {
    const std::string second = " MISSING SECOND FORECAST HOUR  ";
    note_failure_reason(word + " NEEDS TWO FORECAST HOURS (" + change + " FROM ONE TO THE NEXT): THE FILE HOLDS ONE "
                        "HOUR (" + std::to_string(GRIDHDR.FHR) + "); OPEN A RUN OF SEVERAL HOURS");
    if (inad) return refuse(" UNABLE TO CALCULATE INERTIAL ADVECTIVE WIND -" + second, what + second);
    return refuse(what + second, what + second);
  }
  std::vector<i16> hours;
  GDFHRS(hours, 2000);
  const i16 now = GRIDHDR.FHR;
  for (std::size_t k = 0; k < hours.size(); ++k) {
    if (hours[k] != now) continue;
    if (k + 1 >= hours.size()) break;
    h1 = now;
    h2 = hours[k + 1];
    // Two equal hours are refused because CALCISAL divides by the time between them.
    if (h2 != h1) return 0;
    break;
  }
  // The current hour is the last one, or not in the list at all.
  std::string before;
  // Ends with the last hour but one, the latest that has a successor: 6 for the list 0, 6, 12.
  // With fewer than two hours it stays empty and no hint is added.
  for (std::size_t k = 0; k + 1 < hours.size(); ++k) before = std::to_string(hours[k]);
  std::string why = word + " NEEDS THE FORECAST HOUR AFTER THE ONE SHOWN (" + change + "): HOUR " +
                    std::to_string(now) + " IS THE LAST OF THE FILE OR NOT IN IT";
  if (!before.empty()) why += " - WRITE " + word + "/SFHR " + before;
  note_failure_reason(why);
  const std::string line = what + " MISSING FHRS #2  ";
  return refuse(line, line);
}

// Carries the second hour's wind along the first hour's wind. `result` must hold two grids, the u
// component and then the v component. An early refusal leaves it untouched, a failed geometry or
// wind fetch fills both grids with DIAG_MISSING, and only success raises depth.
int CALCINAD(float* result, const GridNav& nav, int nx, int ny, int& depth) {
  TraceScope trace("CALCINAD");
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return 1;
  i16 h1 = 0, h2 = 0;
  if (wind_hour_pair(true, h1, h2) != 0) return 1;
  float* second = result + n;
  // One allocation holds all ten work grids, each n values long, so a new pointer below needs the
  // factor raised as well.
  std::vector<float> w(n * 10);
  float *dmap = w.data(), *f = dmap + n, *u1 = f + n, *v1 = u1 + n, *u2 = v1 + n, *v2 = u2 + n;
  float *u2x = v2 + n, *u2y = u2x + n, *v2x = u2y + n, *v2y = v2x + n;
  FetchBuffers b(nx, ny);
  const Name4 level = GRIDHDR.LEVEL;
  int st = geometry("CALCINAD", dmap, f, nx, ny) ? 0 : 1;
  // Each step runs only while st is 0, so the first failure skips the remaining fetches and its
  // code is what the caller gets.
  if (st == 0) st = fetch_at(b, "UGRD", level, h1, u1);
  if (st == 0) st = fetch_at(b, "VGRD", level, h1, v1);
  if (st == 0) st = fetch_at(b, "UGRD", level, h2, u2);
  if (st == 0) st = fetch_at(b, "VGRD", level, h2, v2);
  if (st != 0) {
    logline("CALCINAD: NO WIND AT LEVEL " + level.str() + " FOR HOURS " + std::to_string(h1) + " AND " +
            std::to_string(h2));
    std::fill(result, result + 2 * n, DIAG_MISSING);
    return st;
  }
  const i16 i2 = static_cast<i16>(nx), j2 = static_cast<i16>(ny);
  // Only the later wind is differentiated; the earlier one merely multiplies the gradients in the
  // loop below.
  DDX(u2, u2x, dmap, nx, ny, 1, i2, 1, j2);
  DDY(u2, u2y, dmap, nav, nx, ny, 1, i2, 1, j2);
  DDX(v2, v2x, dmap, nx, ny, 1, i2, 1, j2);
  DDY(v2, v2y, dmap, nav, nx, ny, 1, i2, 1, j2);
  for (std::size_t k = 0; k < n; ++k) {
    if (any_missing({u1[k], v1[k], u2[k], v2[k]}) || small_f(f[k])) {
      result[k] = second[k] = DIAG_MISSING;
      continue;
    }
    // (V1 . grad) V2, turned a quarter to the left and divided by f.
    const float au = u1[k] * u2x[k] + v1[k] * u2y[k];
    const float av = u1[k] * v2x[k] + v1[k] * v2y[k];
    // A quarter turn to the left maps (au, av) to (-av, au). With au 0, av 0.001 and f 0.0001 the
    // wind is -10 in u and 0 in v.
    result[k] = -av / f[k];
    second[k] = au / f[k];
  }
  ++depth;
  return 0;
}

// Derives a geostrophic wind for each of the two hours and uses its change over time. The layout
// of `result`, the filling on failure and the rise of depth match CALCINAD.
int CALCISAL(float* result, const GridNav& nav, int nx, int ny, int& depth) {
  if (g_trace) logline("CALCISAL START " + std::to_string(GRIDHDR.FHR));
  auto done = [](int st) {
    if (g_trace) logline("CALCISAL END");
    return st;
  };
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return done(1);
  i16 h1 = 0, h2 = 0;
  if (wind_hour_pair(false, h1, h2) != 0) return done(1);
  float* second = result + n;
  std::vector<float> w(n * 7);
  float *dmap = w.data(), *f = dmap + n, *z = f + n, *ug1 = z + n, *vg1 = ug1 + n, *ug2 = vg1 + n, *vg2 = ug2 + n;
  FetchBuffers b(nx, ny);
  const Name4 level = GRIDHDR.LEVEL;
  int st = geometry("CALCISAL", dmap, f, nx, ny) ? 0 : 1;
  // Both hours share the one buffer z, so the wind of the first must be computed before the second
  // fetch overwrites it.
  for (i16 h : {h1, h2}) {
    if (st != 0) break;
    st = fetch_at(b, "HGHT", level, h, z);
    // PSYM is tried only when HGHT fails, and its answer then replaces the first error.
    if (st != 0) st = fetch_at(b, "PSYM", level, h, z);
    if (st != 0) {
      logline("CALCISAL: NO HGHT OR PSYM AT LEVEL " + level.str() + " HOUR " + std::to_string(h));
      break;
    }
    // The hour selects the output pair, which works because wind_hour_pair never accepts two equal
    // hours.
    geostrophic_wind(z, dmap, nav, f, nx, ny, h == h1 ? ug1 : ug2, h == h1 ? vg1 : vg2);
  }
  if (st != 0) {
    std::fill(result, result + 2 * n, DIAG_MISSING);
    return done(st);
  }
  // Hours become seconds, so 6 hours give 21600.
  const float dt = static_cast<float>(h2 - h1) * 3600.0f;
  for (std::size_t k = 0; k < n; ++k) {
    if (any_missing({ug1[k], vg1[k], ug2[k], vg2[k]}) || small_f(f[k])) {
      result[k] = second[k] = DIAG_MISSING;
      continue;
    }
    // The geostrophic tendency turned a quarter to the left and divided by f.
    const float fdt = f[k] * dt;
    // With f 0.0001 and 21600 seconds fdt is 2.16, so a rise of 2.16 in the v component gives a u
    // component of -1.
    result[k] = -(vg2[k] - vg1[k]) / fdt;
    second[k] = (ug2[k] - ug1[k]) / fdt;
  }
  ++depth;
  return done(0);
}

}  // namespace zv

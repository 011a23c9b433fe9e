/*
 * Computes potential temperatures, virtual temperature, air density and the height of an
 * isentropic surface on whole grids, mostly from fields it fetches itself. THETA and THETAE first
 * look for the wanted field as stored and compute it only when that fetch fails; the other
 * fetching routines go straight to their inputs. The arithmetic runs point by point, and a missing
 * input makes only its own point missing. THETAE and THTAHGHT work through the shared selection in
 * GRIDHDR, so the level they set while fetching has to be put back afterwards. Fetches must
 * succeed before the point loops run, except in THTAHGHT, which fills gaps between levels instead.
 */
#include "diagnostics/potential.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/dewpoint.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "data/selection.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/isentropic.h"
#include "diagnostics/missing_rules.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

// Zero or negative dimensions give 0, which callers test as an unusable grid and which makes the
// plain loops do nothing. The casts come before the product so that it is not formed in int.
std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// A level written as a number alone ("  50", " 400", "1000"): a pressure.
bool isobaric_level(const Name4& level) {
  bool any = false;
  for (std::size_t k = 0; k < 4; ++k) {
    if (level[k] == ' ' && !any) continue;
    if (!digit(level[k])) return false;
    any = true;
  }
  return any;
}

}  // namespace

int THETA(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int kind) {
  if (g_trace) logline("****** theta start " + std::to_string(kind));
  auto done = [](int st) {
    if (g_trace) logline("theta end " + std::to_string(st));
    return st;
  };
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return done(1);
  // An isentropic level needs no data: "I315" gives 300 + 10 + 5 = 315 at every point, for kind 1
  // and kind 2 alike.
  if (level[0] == 'I') {
    if (!digit(level[1]) || !digit(level[2]) || !digit(level[3])) return done(99);
    const float v = static_cast<float>(100 * (level[1] - '0') + 10 * (level[2] - '0') + (level[3] - '0'));
    std::fill(grid, grid + n, v);
    return done(0);
  }
  FetchBuffers b(nx, ny);
  int st = level_fetch(b, kind == 2 ? "THTV" : "THTA", level, hour, grid);
  // The surface level " SFC" starts with a blank, so it is not caught by the 'S' test and goes on
  // to be computed from temperature and pressure.
  if (st == 0 || level[0] == 'S' || level[0] == 'H') return done(st);
  std::vector<float> buf(n * 3);
  float* t = buf.data();
  float* p = t + n;
  float* td = p + n;
  // The 2 m (or 10 m) temperature stands in only at the surface: at a
  // pressure level the file does not hold it would be brought to a
  // pressure it never had, so the level's own temperature is needed.
  const bool isobaric = isobaric_level(level);
  st = isobaric ? level_fetch(b, "TEMP", level, hour, t) : level_fetch_near_ground(b, "TEMP", level, hour, t);
  if (st != 0) return done(st);
  if ((st = level_fetch(b, "PRES", level, hour, p)) != 0) return done(st);
  if (kind == 2 && (st = grid_fetch(b, "DWPT", level, hour, td)) != 0) return done(st);
  for (std::size_t k = 0; k < n; ++k) {
    // The dew point counts only for kind 2; for kind 1 it was never fetched and td holds just the
    // buffer's initial zeros.
    if (is_missing(t[k]) || is_missing(p[k]) || (kind == 2 && is_missing(td[k]))) {
      grid[k] = DIAG_MISSING;
      continue;
    }
    float tt = t[k];
    // The temperature may come in either unit, and 120 divides them: 25 is taken as Celsius,
    // 298.15 is brought to 25 first. The virtual temperature then replaces the temperature in the
    // same THETAK call that serves kind 1.
    if (kind == 2) tt = TMKC(TVRK(tt < 120.0f ? tt : tt - 273.15f, td[k], p[k]));
    grid[k] = THETAK(tt, p[k]);
  }
  return done(0);
}

void thetae_grid(int mode, const float* t, const float* td, const float* p, std::size_t n, float* out) {
  for (std::size_t k = 0; k < n; ++k) {
    const float tk = t[k], d = td[k], pk = p[k];
    if (is_missing(tk) || is_missing(d) || is_missing(pk)) {
      out[k] = DIAG_MISSING;
      continue;
    }
    // Modes 4 and 5 share one computation, and this routine wants the dew point in kelvin, hence
    // the added 273.15.
    if (mode >= 4) {
      out[k] = thw_kelvin(tk, pk, d + 273.15f);
      continue;
    }
    // Vapour pressure in hPa from the dew point, with a small pressure correction running from
    // 1.001 at 100 hPa to 1.0044 at 1000 hPa. A dew point of 20 at 1000 hPa gives about 23.5 hPa.
    const float e = 6.112f * std::exp(17.67f * d / (d + 243.5f)) * (1.001f + 0.0034f * (pk - 100.0f) / 900.0f);
    // Mixing ratio in g/kg, the unit the coefficients below expect; 23.5 hPa at 1000 hPa gives
    // about 15. The floor keeps it positive in very dry air and also where the vapour pressure
    // exceeds the pressure and the quotient turns negative.
    const float w = std::max(1000.0f * 0.62197f * e / (pk - e), 1.0E-5f);
    // Moisture lowers the exponent slightly, from 0.2857 to about 0.2845 at 15 g/kg. At 1000 hPa
    // the pressure ratio is 1 and the result is the temperature itself.
    const float thl = tk * std::pow(1000.0f / pk, 0.2857143f * (1.0f - 0.00028f * w));
    if (mode == 3) {
      out[k] = thl;
      continue;
    }
    const float tl = TCON(tk, d);
    // The latent heat factor: with tl at 15 and w at 15 g/kg the exponent is about 0.139, which
    // raises thl by some 15 percent.
    out[k] = thl * std::exp((3.376f / (tl + 273.16f) - 0.00254f) * w * (1.0f + 0.00081f * w));
  }
}

int THETAE(std::span<float> stack, int nx, int ny, int iplane, int mode) {
  if (g_trace)
    logline("thetae start " + std::to_string(mode) + " " + std::to_string(nx) + " " + std::to_string(ny) + " " +
            std::to_string(iplane));
  auto done = [&](int st) {
    if (g_trace)
      logline("thetae end " + std::to_string(nx) + " " + std::to_string(ny) + " " + std::to_string(iplane));
    return st;
  };
  static const char* const names[] = {"THTE", "THTS", "THTM", "THTW", "THEWB"};
  const std::size_t n = points(nx, ny);
  // The order of the tests matters: n must be known to be non-zero before the division, and iplane
  // at least 1 before its cast to an unsigned type. Passing them also keeps the index into names
  // within its five entries.
  if (n == 0 || iplane < 1 || mode < 1 || mode > 5 || stack.size() / n < static_cast<std::size_t>(iplane))
    return done(-999);
  float* out = stack.data() + static_cast<std::size_t>(iplane - 1) * n;
  FetchBuffers b(nx, ny);
  std::vector<float> buf(n * 4);
  float* td = buf.data();
  float* t = td + n;
  float* p = t + n;
  float* w = p + n;
  // 1. The stored field.
  if (keyword_fetch(b, names[mode - 1], t, true) == 0) {
    std::copy(t, t + n, out);
    return done(0);
  }
  // While the isentropic builder gathers its levels nothing is computed
  // here (and that is said, rather than a plane left as it was).
  if (IMKTHT == 1) {
    logline("THETAE: NOT COMPUTED WHILE ISENTROPIC DATA ARE GATHERED");
    return done(1);
  }
  // The field at the level, else at "  2M" then " 10M"; the level asked
  // for is back after a fallback.
  auto near_ground = [&](const char* what, float* into) {
    SelectionGuard level(SelectionGuard::Level);
    int st = keyword_fetch(b, what, into, true);
    if (st == 0) level.leave_as_is();
    for (const char* lv : {"  2M", " 10M"}) {
      if (st == 0) break;
      GRIDHDR.LEVEL = Name4(lv);
      st = keyword_fetch(b, what, into, true);
    }
    return st;
  };
  // 2. The dew point (Celsius); the temperature for saturated air.
  if (mode == 2) {
    // Using the temperature as the dew point is what makes the air saturated; from here mode 2
    // runs through the same formula as mode 1.
    if (near_ground("TEMP", td) != 0) return done(1);
  } else if (keyword_fetch(b, "DWPT", td, true) != 0) {
    GRIDHDR.LYROPT = 0;
    GRIDHDR.TIMOPT = 0;
    if (keyword_fetch(b, "MIXR", w, true) != 0 || keyword_fetch(b, "PRES", p, true) != 0) return done(1);
    DPTEMP(w, p, nx, ny, td);
  }
  // 3. Temperature (kelvin) and pressure.
  if (near_ground("TMPK", t) != 0 || keyword_fetch(b, "PRES", p, true) != 0) return done(1);
  thetae_grid(mode, t, td, p, n, out);
  return done(0);
}

// The mixing ratio is taken at the temperature itself, hence saturated air, and scaled by 0.001 to
// kg/kg. With 0.015 kg/kg at 300 K the factor is 1.0241 / 1.015, giving about 302.7 K.
void CALCVTEMP(float* vt, const float* t, const float* p, int nx, int ny) {
  if (g_trace) logline("CALCVTEMP start");
  const std::size_t n = points(nx, ny);
  for (std::size_t k = 0; k < n; ++k) {
    if (is_missing(t[k]) || is_missing(p[k])) {
      vt[k] = DIAG_MISSING;
      continue;
    }
    const float tk = t[k] < 120.0f ? t[k] + 273.16f : t[k];
    const float w = 0.001f * APXMIXR(p[k], tk);
    vt[k] = tk * (1.0f + w / 0.62197f) / (1.0f + w);
  }
  if (g_trace) logline("CALCVTEMP end");
}

// Both inputs go to work space, so when either fetch fails its status is returned and grid is not
// written.
int vtemp_field(float* grid, int nx, int ny, const Name4& level, std::int16_t hour) {
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  FetchBuffers b(nx, ny);
  std::vector<float> buf(n * 2);
  int st = grid_fetch(b, "TEMP", level, hour, buf.data());
  if (st == 0) st = grid_fetch(b, "PRES", level, hour, buf.data() + n);
  if (st == 0) CALCVTEMP(grid, buf.data(), buf.data() + n, nx, ny);
  return st;
}

// The factor 100 turns hPa into Pa. At 1000 hPa, 300 K and 0.01 kg/kg this is 100000 / (287.05 *
// 300 * 1.0061), about 1.154 kg/m3.
void density_grid(const float* t, const float* q, const float* p, std::size_t n, float* out) {
  for (std::size_t k = 0; k < n; ++k) {
    if (is_missing(t[k]) || is_missing(q[k]) || is_missing(p[k])) {
      out[k] = DIAG_MISSING;
      continue;
    }
    // The gas law with the virtual temperature T (1 + 0.61 q).
    out[k] = 100.0f * p[k] / (287.05f * t[k] * (1.0f + 0.61f * q[k]));
  }
}

int CALCDENSITY(float* grid, int nx, int ny, const Name4& level, std::int16_t hour) {
  if (g_trace) logline("CALCDENSITY start");
  auto done = [](int st) {
    if (g_trace) logline("CALCDENSITY end");
    return st;
  };
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return done(1);
  FetchBuffers b(nx, ny);
  std::vector<float> buf(n * 3);
  float* t = buf.data();
  float* q = t + n;
  float* p = q + n;
  if (grid_fetch(b, "TMPK", level, hour, t) != 0) return done(2);
  if (grid_fetch(b, "SPFH", level, hour, q) != 0) return done(3);
  // The pressure field rather than the level's number, so that levels that
  // are not isobaric get their own pressure.
  if (grid_fetch(b, "PRES", level, hour, p) != 0) return done(4);
  density_grid(t, q, p, n, grid);
  return done(0);
}

// Works in four passes whose order matters: fetch all levels, fill missing temperatures, build
// missing heights from those temperatures, then search each column upwards. Levels must be ordered
// from the ground up, because each pass treats level k - 1 as the one below. Values are stored
// level after level, point i of level k at k * n + i. nout is set even when there is nothing to
// compute.
void THTAHGHT(float* hgt, const std::vector<Name4>& levels, int theta, int nx, int ny, int& nout) {
  if (g_trace) logline("THTAHGHT start " + std::to_string(theta));
  const std::size_t n = points(nx, ny);
  nout = static_cast<int>(n);
  const std::size_t nlev = levels.size();
  if (n == 0 || hgt == nullptr) return;
  const std::int16_t hour = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  std::vector<float> zsfc(n, DIAG_MISSING);
  std::vector<float> P(nlev * n), Z(nlev * n), T(nlev * n);
  std::vector<char> tmiss(nlev, 0), zmiss(nlev, 0);
  {
    // Each level's fetches set the level; the caller's level and hour are
    // back after them.
    const SelectionGuard selection(SelectionGuard::Level | SelectionGuard::Hour);
    const bool have_zsfc = level_fetch(b, "HGHT", Name4(" SFC"), hour, zsfc.data()) == 0;
    for (std::size_t k = 0; k < nlev; ++k) {
      const Name4& lv = levels[k];
      float* pk = P.data() + k * n;
      float* zk = Z.data() + k * n;
      float* tk = T.data() + k * n;
      GRIDHDR.LEVEL = lv;
      if (level_fetch(b, "PRES", lv, hour, pk) != 0) std::fill(pk, pk + n, DIAG_MISSING);
      if (level_fetch(b, "HGHT", lv, hour, zk) != 0) {
        // A "Bddd" level without heights is placed 10 m above the surface per unit of ddd: "B015"
        // lies 150 m up. It does not count as a missing level, so the hypsometric pass leaves it
        // alone.
        if (lv[0] == 'B' && have_zsfc && digit(lv[1]) && digit(lv[2]) && digit(lv[3])) {
          const float d = static_cast<float>(100 * (lv[1] - '0') + 10 * (lv[2] - '0') + (lv[3] - '0'));
          for (std::size_t i = 0; i < n; ++i) zk[i] = is_missing(zsfc[i]) ? DIAG_MISSING : zsfc[i] + 10.0f * d;
        } else {
          std::fill(zk, zk + n, DIAG_MISSING);
          zmiss[k] = 1;
        }
      }
      int st = level_fetch(b, "TEMP", lv, hour, tk);
      if (st != 0 && lv.view() == " SFC") st = level_fetch(b, "TEMP", Name4("B015"), hour, tk);
      if (st != 0) {
        std::fill(tk, tk + n, DIAG_MISSING);
        tmiss[k] = 1;
      }
    }
  }
  // Temperatures of missing levels between their neighbours, linear in level
  // number; then heights of missing levels by the hypsometric equation with
  // the temperature as the virtual temperature.
  for (std::size_t k = 1; k + 1 < nlev; ++k) {
    if (!tmiss[k]) continue;
    std::size_t up = 0;
    for (std::size_t j = k + 1; j <= k + 2 && j < nlev; ++j)
      if (!tmiss[j]) {
        up = j;
        break;
      }
    // Zero can stand for "none found" because a real upper neighbour has index 2 or more.
    if (up == 0) continue;
    const float f = 1.0f / static_cast<float>(up - (k - 1));
    for (std::size_t i = 0; i < n; ++i) {
      const float a = T[(k - 1) * n + i], c = T[up * n + i];
      T[k * n + i] = is_missing(a) || is_missing(c) ? DIAG_MISSING : a + (c - a) * f;
    }
  }
  // Also upwards, so a height just computed carries the next one. A layer from 1000 to 900 hPa
  // with a mean of 280 K adds 29.27 * 280 * ln(1000/900), about 864 m.
  for (std::size_t k = 1; k + 1 < nlev; ++k) {
    if (!zmiss[k]) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const float z0 = Z[(k - 1) * n + i], t0 = T[(k - 1) * n + i], t1 = T[k * n + i];
      const float p0 = P[(k - 1) * n + i], p1 = P[k * n + i];
      if (any_missing({z0, t0, t1, p0, p1}) || !(p0 > 0) || !(p1 > 0)) {
        Z[k * n + i] = DIAG_MISSING;
        continue;
      }
      const float tv = 0.5f * (TMKC(t0) + TMKC(t1)) + 273.15f;
      Z[k * n + i] = z0 + 29.27f * tv * std::log(p0 / p1);
    }
  }
  const float th = static_cast<float>(theta);
  for (std::size_t i = 0; i < n; ++i) {
    float out = DIAG_MISSING;
    float prev = DIAG_MISSING;
    for (std::size_t k = 0; k + 1 < nlev; ++k) {
      const float t = T[k * n + i], p = P[k * n + i];
      const float cur = is_missing(t) || is_missing(p) || !(p > 0) ? DIAG_MISSING : THETAK(t, p);
      // The first level warmer than theta ends the search, with or without a result, so a crossing
      // higher up is not used. If the level just below is missing or already warmer, the point
      // stays missing. For theta 300 between 298 K at 1500 m and 303 K at 3000 m the height is
      // 1500 + 1500 * 2/5 = 2100 m. The divisor is positive because prev <= th < cur.
      if (k >= 1 && !is_missing(cur) && cur > th) {
        const float z0 = Z[(k - 1) * n + i], z1 = Z[k * n + i];
        if (!is_missing(prev) && !is_missing(z0) && !is_missing(z1) && prev <= th)
          out = z0 + (z1 - z0) * (th - prev) / (cur - prev);
        break;
      }
      prev = cur;
    }
    hgt[i] = out;
  }
  if (g_trace) logline("THTAHGHT end " + std::to_string(theta));
}

void THTMPP(const float* t, const float* p, int nx, int ny, float* th) {
  if (g_trace) logline("thtmpp start");
  const std::size_t n = points(nx, ny);
  for (std::size_t k = 0; k < n; ++k) th[k] = is_missing(t[k]) || is_missing(p[k]) ? DIAG_MISSING : THETAK(t[k], p[k]);
  if (g_trace) logline("thtmpp end");
}

void TMPTHP(const float* th, const float* p, int nx, int ny, float* t) {
  if (g_trace) logline("tmpthp start");
  const std::size_t n = points(nx, ny);
  for (std::size_t k = 0; k < n; ++k) t[k] = is_missing(th[k]) || is_missing(p[k]) ? DIAG_MISSING : TEMPK(th[k], p[k]);
  if (g_trace) logline("tmpthp end");
}

// Goes in two steps: THOTHE turns the equivalent potential temperature into a potential
// temperature at that pressure, and TEMPK turns this into a temperature as in TMPTHP.
void TMPTHE(const float* the, const float* p, int nx, int ny, float* t) {
  if (g_trace) logline("tmpthe start");
  const std::size_t n = points(nx, ny);
  for (std::size_t k = 0; k < n; ++k)
    t[k] = is_missing(the[k]) || is_missing(p[k]) ? DIAG_MISSING : TEMPK(THOTHE(p[k], the[k], 0.0f, 0.0f), p[k]);
  if (g_trace) logline("tmpthe end");
}

// One LCLTP call fills both outputs of a point, and a single missing input marks both missing, so
// tl and pl are masked together.
void TPLCL(const float* t, const float* td, const float* p, int nx, int ny, float* tl, float* pl) {
  if (g_trace) logline("tplcl start");
  const std::size_t n = points(nx, ny);
  for (std::size_t k = 0; k < n; ++k) {
    if (is_missing(t[k]) || is_missing(td[k]) || is_missing(p[k])) {
      tl[k] = pl[k] = DIAG_MISSING;
      continue;
    }
    LCLTP(t[k], td[k], p[k], tl[k], pl[k]);
  }
  if (g_trace) logline("tplcl end");
}

}  // namespace zv

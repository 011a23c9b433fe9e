// Potential vorticity of the pressure levels and fields on surfaces of
// constant potential vorticity.
#include "diagnostics/pvsurface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_data.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/words.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "kernels/fetch.h"
#include "kernels/kinematics.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

constexpr float kCp = 1004.6f;
constexpr float kRd = 287.05f;
// Equals kRd / kCp; the three have to change together, or the entropy and the potential vorticity
// built from it disagree.
constexpr float kKappa = 0.2857356f;
// Any reference serves as long as PVETC uses the same one to go from entropy back to temperature:
// 300 K at 1000 hPa gives s = cp ln 1.5, and exp(s / cp) * 200 is 300 again.
constexpr float kTref = 200.0f;      // K, reference of the entropy
constexpr float kPref = 1000.0f;     // hPa, reference of the entropy
constexpr float kWindow = 5.0f;      // m, vertical window of the level search
constexpr float kDepth = 25.0f;      // hPa below a crossing that must stay under the target
// kRd divided by 9.8, in metres per kelvin.
constexpr float kRdOverG = 29.290815f;
// Float steps of 0.1 are not exact, so targets are matched within this distance; it is far below
// the step, so neighbouring targets are not confused.
constexpr float kTargetTolerance = 1.0E-4f;
constexpr int kTargets = 40;

// Offset of 0-based level k in a field stored level after level, with plane points in each.
std::size_t at(std::size_t plane, int k) { return static_cast<std::size_t>(k) * plane; }

}  // namespace

// For each q[i] this gives the 0-based index of the first level strictly past it in the column's
// own direction, or n when there is none; the same number counts the levels not past it. In 1000,
// 850, 700, 500 the value 850 gives 2, 400 gives 4 and 1100 gives 0. The scan needs a monotonic
// column without missing values.
void RSEARCH1(int n, const float* z, int m, const float* q, int* l) {
  for (int i = 0; i < m; ++i) {
    if (n < 1) {
      l[i] = n;
      continue;
    }
    // The direction is read from the two end values alone; equal ends count as increasing.
    const bool increasing = z[n - 1] >= z[0];
    int found = n;
    for (int k = 0; k < n; ++k) {
      if (increasing ? z[k] > q[i] : z[k] < q[i]) {
        found = k;
        break;
      }
    }
    l[i] = found;
  }
}

// Goes down each column from the top, takes the highest layer where pv rises upward through the
// target and stays low enough beneath, and evaluates the wanted quantity there. Only rows j0 to j1
// - 1 of out are written, so a caller can split the grid into bands. Field n of f starts at n * nx
// * ny * km, and its meaning depends on kind.
void P2PV_rows(int km, const float* p, const float* pv, const float* f, int kpv, const float* pvt,
               float pvsel, const float* ptop, const float* pbotf, const float* psfc, PvOutput kind,
               int nx, int ny, int j0, int j1, float* out) {
  const std::size_t np = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  const std::size_t nf = np * static_cast<std::size_t>(km);
  // Stays -1 when pvsel matches no entry of pvt; the rows are then missing throughout.
  int t = -1;
  for (int i = 0; i < kpv; ++i)
    if (std::fabs(pvt[i] - pvsel) <= kTargetTolerance) {
      t = i;
      break;
    }
  j0 = std::max(j0, 0);
  j1 = std::min(j1, ny);
  std::vector<float> col(static_cast<std::size_t>(std::max(km, 1)));
  std::vector<float> pvc(col.size());
  for (int j = j0; j < j1; ++j) {
    for (int i = 0; i < nx; ++i) {
      const std::size_t ij = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
      // Set first, so that each way out of the search below leaves a missing point.
      out[ij] = DIAG_MISSING;
      if (t < 0 || km < 2) continue;
      // Negative targets are searched as positive ones in the mirrored column.
      const float sign = pvt[t] < 0.0f ? -1.0f : 1.0f;
      const float target = sign * pvt[t];
      for (int k = 0; k < km; ++k) {
        col[static_cast<std::size_t>(k)] = p[ij + at(np, k)];
        const float v = pv[ij + at(np, k)];
        // The marker is kept apart from the sign change, as a mirrored one would be -9.9E31.
        pvc[static_cast<std::size_t>(k)] = is_missing(v) ? DIAG_MISSING : sign * v;
      }
      if (is_missing(psfc[ij])) continue;
      // The search runs from a fraction of the surface pressure up to a fixed top. With levels
      // 1000, 850, 700, 500, 300, 200, 100, a surface of 1000 hPa and limits 0.8 and 50, the
      // bounds 800 and 50 give lb = 2 and 7, so layers 5 down to 2 are tried, from 200-100 to
      // 700-500.
      const float bounds[2] = {pbotf[t] * psfc[ij], ptop[t]};
      int lb[2] = {0, 0};
      RSEARCH1(km, col.data(), 2, bounds, lb);
      // Layer k (0-based) lies between levels k and k+1; layers lb[0]..lb[1]-2,
      // the highest first.
      int taken = -1;
      for (int k = lb[1] - 2; k >= lb[0] && k >= 0; --k) {
        const float a = pvc[static_cast<std::size_t>(k)];
        const float b = pvc[static_cast<std::size_t>(k) + 1];
        if (is_missing(a) || is_missing(b)) continue;
        // The half-open test gives a crossing exactly on a level to one layer only, and it ensures
        // b > a, so the later division by b - a is never by zero.
        if (!(a <= target && target < b)) continue;
        // A thin layer of high values can cross the target too. The crossing counts only if the
        // levels down to the first one at least kDepth below it do not exceed the target: for
        // level k at 300 hPa with 500 hPa beneath, below is 325 and the 500 hPa level is tested.
        const float below = col[static_cast<std::size_t>(k)] + kDepth;
        int l3 = 0;
        RSEARCH1(km, col.data(), 1, &below, &l3);
        // Without this the loop would start at -1 when no level lies as deep as the wanted
        // pressure.
        l3 = std::max(l3, 1);
        bool stays = true;
        for (int m = l3 - 1; m < k; ++m) {
          const float w = pvc[static_cast<std::size_t>(m)];
          // Missing levels are passed over and do not reject the crossing; a value equal to the
          // target does not either.
          if (!is_missing(w) && w > target) {
            stays = false;
            break;
          }
        }
        if (stays) {
          taken = k;
          break;
        }
      }
      if (taken < 0) continue;
      const float a = pvc[static_cast<std::size_t>(taken)];
      const float b = pvc[static_cast<std::size_t>(taken) + 1];
      // Fraction of the way from level taken to the one above, from 0 up to 1: a target of 2
      // between 1.5 and 3.5 gives 0.25.
      const float w = (target - a) / (b - a);
      // fk reads field n of this column at level k, fi interpolates it linearly to the surface,
      // and bad tells whether either end is missing. Test bad before fi, or a marker is blended
      // into the result.
      auto fk = [&](int n, int k) { return f[static_cast<std::size_t>(n) * nf + ij + at(np, k)]; };
      auto fi = [&](int n) { return fk(n, taken) + w * (fk(n, taken + 1) - fk(n, taken)); };
      auto bad = [&](int n) { return is_missing(fk(n, taken)) || is_missing(fk(n, taken + 1)); };
      switch (kind) {
        case PvOutput::Field:
          if (!bad(0)) out[ij] = fi(0);
          break;
        case PvOutput::Pressure: {
          // Hypsometric step from level k's pressure to the surface's height,
          // over the mean of level k's and the surface's temperature.
          if (bad(0) || bad(1) || bad(2)) break;
          // The fields here are pressure, height and temperature, in the order MAKEPV puts them.
          const float tk = fk(2, taken);
          if (!(tk > 0.0f)) break;
          const float ratio = fi(2) / tk;
          // 1 - 0.5 * (ratio - 1) is the first-order form of dividing by the mean temperature
          // relative to tk. From 300 hPa at 250 K to a surface 1000 m higher at 245 K the exponent
          // is about -0.138 and the pressure about 261 hPa.
          out[ij] = fk(0, taken) * std::exp((fk(1, taken) - fi(1)) * (1.0f - 0.5f * (ratio - 1.0f)) / (kRdOverG * tk));
          break;
        }
        case PvOutput::SpeedShear: {
          if (bad(0) || bad(1) || bad(2)) break;
          // The fields here are height and the two wind components. The shear is that of the whole
          // layer and does not use w; it is the change of speed, not of the wind vector: 30 to 40
          // m/s over 2000 m gives 0.005 per second.
          const float dz = fk(0, taken + 1) - fk(0, taken);
          if (dz == 0.0f) break;
          out[ij] = (std::hypot(fk(1, taken + 1), fk(2, taken + 1)) - std::hypot(fk(1, taken), fk(2, taken))) / dz;
          break;
        }
      }
    }
  }
}

// A named routine of the program; only tests/diagnostics/test_pvsurface.cpp calls it.
void P2PV(int km, const float* p, const float* pv, const float* f, int kpv, const float* pvt,
          float pvsel, const float* ptop, const float* pbotf, const float* psfc, PvOutput kind,
          int nx, int ny, float* out) {
  if (g_trace)
    logline("P2pv start " + std::to_string(km) + " " + std::to_string(kpv) + " " +
            std::to_string(static_cast<int>(kind)));
  // The whole grid as a single band of rows.
  P2PV_rows(km, p, pv, f, kpv, pvt, pvsel, ptop, pbotf, psfc, kind, nx, ny, 0, ny, out);
  if (g_trace) logline("P2pv end ");
}

// Works in two passes: the entropy s at each point of each level, then q and qu column by column
// from vertical differences of s, u and v. The second pass looks at levels above and below, so the
// first has to be complete. The levels have to run upward from the ground.
void PVETC(int km, const float* p, const float* px, const float* py, const float* tv, const float* tvx,
           const float* tvy, const float* z, const float* u, const float* v, const float* eta, float* s,
           float* q, float* qu, int nx, int ny) {
  if (g_trace) logline("PVetc start " + std::to_string(km));
  const std::size_t np = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  const std::size_t all = np * static_cast<std::size_t>(std::max(km, 0));
  for (std::size_t n = 0; n < all; ++n) {
    // The logarithms need positive arguments; the negated tests also turn a NaN into a missing
    // value.
    s[n] = (any_missing({tv[n], p[n]}) || !(tv[n] > 0.0f) || !(p[n] > 0.0f))
               ? DIAG_MISSING
               : kCp * std::log(tv[n] / kTref) - kRd * std::log(p[n] / kPref);
    q[n] = DIAG_MISSING;
    qu[n] = DIAG_MISSING;
  }
  std::vector<float> zc(static_cast<std::size_t>(std::max(km, 1)));
  for (std::size_t ij = 0; ij < np && km >= 2; ++ij) {
    // One missing height drops q and qu for the whole column, because RSEARCH1 would compare the
    // marker as if it were a height. The entropy stays.
    bool zok = true;
    for (int k = 0; k < km; ++k) {
      zc[static_cast<std::size_t>(k)] = z[ij + at(np, k)];
      if (is_missing(zc[static_cast<std::size_t>(k)])) zok = false;
    }
    if (!zok) continue;
    // Starts at 1, so the lowest level keeps missing q and qu and only serves as a neighbour.
    for (int k = 1; k < km; ++k) {
      const float zk = zc[static_cast<std::size_t>(k)];
      const float win[2] = {zk - kWindow, zk + kWindow};
      int cnt[2] = {0, 0};
      RSEARCH1(km, zc.data(), 2, win, cnt);
      // cnt[0] counts the levels at least kWindow below level k, so b is the nearest of them. With
      // heights 0, 1500, 3000 and 5500 and k = 2 the window is 2995 to 3005, cnt is 2 and 3, b is
      // 1 and t is 3, a difference centred on level k.
      const int b = std::max(cnt[0], 1) - 1;      // 0-based bottom
      // At the top of the column no level lies above the window, and the limit km makes t the top
      // level itself, which leaves a one-sided difference.
      const int t = std::min(cnt[1] + 1, km) - 1; // 0-based top
      const std::size_t nb = ij + at(np, b), nt = ij + at(np, t), nk = ij + at(np, k);
      // tv[nk] and p[nk] need no test of their own: s[nk] is already missing where either is
      // missing or not positive, which also covers the divisions below.
      if (any_missing({s[nb], s[nt], u[nb], u[nt], v[nb], v[nt], s[nk], eta[nk], px[nk], py[nk], tvx[nk],
                       tvy[nk]}))
        continue;
      const float dz = zc[static_cast<std::size_t>(t)] - zc[static_cast<std::size_t>(b)];
      if (dz == 0.0f) continue;
      const float dsdz = (s[nt] - s[nb]) / dz;
      const float dudz = (u[nt] - u[nb]) / dz;
      const float dvdz = (v[nt] - v[nb]) / dz;
      // The horizontal gradient of s from those of tv and p by the chain rule on the entropy
      // formula, which saves differencing s itself.
      const float dsdx = kCp * tvx[nk] / tv[nk] - kRd * px[nk] / p[nk];
      const float dsdy = kCp * tvy[nk] / tv[nk] - kRd * py[nk] / p[nk];
      // kappa Tv / p = 1 / (rho cp) with p in Pa; s / cp = ln(theta / Tref).
      const float qk = kKappa * tv[nk] / (100.0f * p[nk]) * (eta[nk] * dsdz + dsdy * dudz - dsdx * dvdz);
      q[nk] = qk;
      // exp(s / cp) * kTref is the potential temperature of tv. For the same point it is about 353
      // K, and qu comes to about 4.2.
      qu[nk] = std::exp(s[nk] / kCp) * kTref * 1.0E6f * qk;
    }
  }
  if (g_trace) logline("PVetc end ");
}

namespace {

// The surface value of a "PVnn", "P+nn" or "P-nn" level code; false when
// characters 3 and 4 are not a number.
bool surface_value(const Name4& code, float& value) {
  // The two characters are tenths: "PV15" is 1.5, "P-05" is 2.0 - 0.5 = 1.5 and "P+05" is 2.5.
  // Blanks are skipped, but one digit at least is needed; on a refusal value is left as it was.
  const std::string_view d = code.sub(3, 4);
  int num = 0, digits = 0;
  for (char c : d) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    num = num * 10 + (c - '0');
    ++digits;
  }
  if (digits == 0) return false;
  value = static_cast<float>(num) / 10.0f;
  if (code.sub(1, 2) == WordStart("P-")) value = 2.0f - value;
  if (code.sub(1, 2) == WordStart("P+")) value = 2.0f + value;
  return true;
}

// All levels of the pressure-level fields one routine call needs.
struct PvColumns {
  std::size_t np = 0;
  int km = 0;
  std::vector<float> p, px, py, z, t, relh, tv, tvx, tvy, u, v, eta, s, q, qu;
  // Holds for the whole column: one level without humidity turns it off for all of them.
  bool have_relh = true;
  PvColumns(std::size_t np_, int km_) : np(np_), km(km_) {
    const std::size_t all = np * static_cast<std::size_t>(km);
    for (auto* a : {&p, &px, &py, &z, &t, &relh, &tv, &tvx, &tvy, &u, &v, &eta, &s, &q, &qu}) a->assign(all, 0.0f);
  }
  float* level(std::vector<float>& a, int k) { return a.data() + at(np, k); }
};

// Gets the dew point from temperature and relative humidity, then leaves the virtual temperature
// to TVRK. Without humidity the plain temperature stands in, with its missing points.
void virtual_temperature(const float* p, const float* t, const float* relh, bool have_relh, float* tv,
                         std::size_t np) {
  for (std::size_t n = 0; n < np; ++n) {
    if (!have_relh) {
      tv[n] = t[n];
      continue;
    }
    if (any_missing({p[n], t[n], relh[n]}) || !(t[n] > 0.0f)) {
      tv[n] = DIAG_MISSING;
      continue;
    }
    // The lower limit keeps the logarithm finite in dry air, and the upper one keeps the dew point
    // from exceeding the temperature.
    const float r = std::clamp(relh[n], 1.0f, 100.0f);
    const float a = 6106.396f / t[n] + 9.137902E-3f * t[n] - std::log(r / 100.0f);
    // The smaller root of 9.137902E-3 td * td - a td + 6106.396 = 0, where 223.1986 is four times
    // the product of the outer coefficients. At 100 percent the logarithm is 0 and td comes out as
    // t[n]. The max guards the square root against a negative argument.
    const float td = (a - std::sqrt(std::max(a * a - 223.1986f, 0.0f))) / (2.0f * 9.137902E-3f);
    // TVRK takes the temperature in Celsius and answers kelvin.
    tv[n] = TVRK(TMKC(t[n]), td, p[n]);
  }
}

}  // namespace

// Reads the fields of all listed pressure levels, derives gradients and absolute vorticity, and
// lets PVETC build s, q and qu. A level request then copies one plane, while a surface request
// interpolates through P2PV_rows. Status 1 is a refused request or a field that cannot be had, 2
// too few levels or no geometry, 3 no surface pressure; in these cases grid is not written.
int MAKEPV(std::string_view name, float* grid, const GridNav& nav, int nx, int ny, const Name4& level,
           std::int16_t hour, int surf, int kind) {
  const std::size_t np = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  if (g_trace)
    logline("makepv start " + std::to_string(surf) + " " + std::to_string(kind) + " " + level.str());
  auto done = [](int st) {
    if (g_trace) logline("makepv end " + std::to_string(st));
    return st;
  };
  if (np == 0 || grid == nullptr) return done(1);
  const std::string fname(rtrim(name));
  // Either a field on a surface (surface kind 1 or 2, output kind -1) or a
  // quantity of a pressure level (surface kind 0, output kind 1 to 3).
  if (kind < 0 ? (surf != 1 && surf != 2) : (surf != 0 || kind < 1 || kind > 3)) {
    logline("MAKEPV: NO SUCH REQUEST: " + fname + " " + level.str());
    return done(1);
  }
  float pvsel = 0.0f;
  if (kind < 0 && !surface_value(level, pvsel)) {
    logline("MAKEPV: NOT A POTENTIAL-VORTICITY SURFACE: " + level.str());
    return done(1);
  }
  SelectionGuard keep;
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, true, true) != 0) return done(1);
  std::vector<Name4> levels = pressure_codes(list);
  // Highest pressure first, that is from the ground upward, which PVETC and P2PV_rows rely on when
  // they take k + 1 as the level above.
  std::stable_sort(levels.begin(), levels.end(),
                   [](const Name4& a, const Name4& b) { return level_code_number(a) > level_code_number(b); });
  const int km = static_cast<int>(levels.size());
  for (int k = 0; k < km; ++k)
    logline("MAKEPV: LEVEL = " + std::to_string(k + 1) + " " + levels[static_cast<std::size_t>(k)].str());
  if (km < 2) {
    logline("MAKEPV: FEWER THAN TWO PRESSURE LEVELS");
    return done(2);
  }
  int kcur = -1;
  if (kind > 0) {
    for (int k = 0; k < km; ++k)
      if (levels[static_cast<std::size_t>(k)] == level) kcur = k;
    if (kcur < 0) {
      logline("MAKEPV: " + fname + " NEEDS A LISTED PRESSURE LEVEL, NOT " + level.str());
      // An isentropic level is said as the reason too: an isentropic
      // section's levels are never pressure levels, and the fetch's own
      // status says nothing of it.  A pressure level the file lacks keeps
      // the fetch's reason, which lists the file's levels.
      const std::string lv(trim(level.view()));
      if (lv.starts_with("I") || lv.starts_with("H"))
        note_failure_reason(fname + " NEEDS A LISTED PRESSURE LEVEL, NOT " + lv + " (A SECTION ON " +
                            (lv.starts_with("I") ? "ISENTROPIC LEVELS" : "HEIGHTS") + " HAS NONE: DRAW " + fname +
                            " IN A SECTION ON PRESSURE LEVELS, XSCT OR TSCT)");
      return done(1);
    }
  }
  hour = GRIDHDR.FHR;
  std::vector<float> f(np), dmap(np);
  if (geometry_grid("DMAP", dmap.data(), nx, ny) != 0 || geometry_grid("FFFF", f.data(), nx, ny) != 0) {
    logline("MAKEPV: NO MAP GEOMETRY (DMAP, FFFF)");
    return done(2);
  }
  const bool on_surface = kind < 0;
  // The 20 further steps are those of the band loop at the end; the two numbers have to agree.
  ProgressRun progress("POTENTIAL VORTICITY", km + (on_surface ? 20 : 0));
  FetchBuffers b(nx, ny);
  PvColumns c(np, km);
  std::vector<float> rv(np);
  const auto i2 = static_cast<std::int16_t>(nx), j2 = static_cast<std::int16_t>(ny);
  for (int k = 0; k < km; ++k) {
    const Name4& code = levels[static_cast<std::size_t>(k)];
    auto fetch = [&](const char* what, std::vector<float>& into) {
      if (level_fetch(b, what, code, hour, c.level(into, k)) == 0) return true;
      logline(std::string("MAKEPV: NO ") + what + " AT LEVEL " + code.str());
      return false;
    };
    if (!fetch("PRES", c.p) || !fetch("HGHT", c.z) || !fetch("TEMP", c.t)) return done(1);
    // Humidity is optional: a failed fetch ends nothing and only clears have_relh.
    if (level_fetch(b, "RELH", code, hour, c.level(c.relh, k)) != 0) c.have_relh = false;
    if (!fetch("UGRD", c.u) || !fetch("VGRD", c.v)) return done(1);
    progress.step(k + 1);
  }
  // A loop of its own, because have_relh is settled only after the last level has been read;
  // deriving inside the fetch loop could mix virtual and plain temperatures in one column.
  for (int k = 0; k < km; ++k) {
    DDX(c.level(c.p, k), c.level(c.px, k), dmap.data(), nx, ny, 1, i2, 1, j2);
    DDY(c.level(c.p, k), c.level(c.py, k), dmap.data(), nav, nx, ny, 1, i2, 1, j2);
    virtual_temperature(c.level(c.p, k), c.level(c.t, k), c.level(c.relh, k), c.have_relh, c.level(c.tv, k), np);
    DDX(c.level(c.tv, k), c.level(c.tvx, k), dmap.data(), nx, ny, 1, i2, 1, j2);
    DDY(c.level(c.tv, k), c.level(c.tvy, k), dmap.data(), nav, nx, ny, 1, i2, 1, j2);
    // rv is one scratch plane used again for each level, so eta has to be formed before the next
    // pass.
    KNMTC(f.data(), c.level(c.u, k), c.level(c.v, k), rv.data(), dmap.data(), nav, nx, ny, 1, i2, 1, j2, 0,
          "RVRT");
    float* eta = c.level(c.eta, k);
    for (std::size_t n = 0; n < np; ++n) eta[n] = any_missing({rv[n], f[n]}) ? DIAG_MISSING : rv[n] + f[n];
  }
  PVETC(km, c.p.data(), c.px.data(), c.py.data(), c.tv.data(), c.tvx.data(), c.tvy.data(), c.z.data(), c.u.data(),
        c.v.data(), c.eta.data(), c.s.data(), c.q.data(), c.qu.data(), nx, ny);
  if (!on_surface) {
    // For the lowest listed level kinds 2 and 3 are missing everywhere, since PVETC gives no q or
    // qu there.
    const float* src = kind == 1 ? c.level(c.s, kcur) : kind == 2 ? c.level(c.q, kcur) : c.level(c.qu, kcur);
    for (std::size_t n = 0; n < np; ++n)
      grid[n] = kind == 3 && !is_missing(src[n]) ? src[n] / 10.0f : src[n];
    return done(0);
  }
  std::vector<float> psfc(np);
  if (level_fetch(b, "PRES", Name4(" SFC"), hour, psfc.data()) != 0) {
    logline("MAKEPV: NO SURFACE PRESSURE");
    return done(3);
  }
  const std::size_t all = np * static_cast<std::size_t>(km);
  // Room for three fields of km levels each; an output of kind Field uses the first alone.
  std::vector<float> fields(3 * all);
  PvOutput out_kind = PvOutput::Field;
  auto put = [&](int slot, const std::vector<float>& from) {
    std::copy(from.begin(), from.end(), fields.begin() + static_cast<std::ptrdiff_t>(slot * all));
  };
  // The slot order is a contract with P2PV_rows, which reads the slots by number for each output
  // kind.
  if (fname == Word("PRES")) {
    out_kind = PvOutput::Pressure;
    put(0, c.p);
    put(1, c.z);
    put(2, c.t);
  } else if (fname == Word("SPDSHR")) {
    out_kind = PvOutput::SpeedShear;
    put(0, c.z);
    put(1, c.u);
    put(2, c.v);
  } else if (fname == Word("HGHT")) {
    put(0, c.z);
  } else if (fname == Word("TEMP")) {
    put(0, c.t);
  } else if (fname == Word("UGRD")) {
    put(0, c.u);
  } else if (fname == Word("VGRD")) {
    put(0, c.v);
  } else if (fname == Word("RELH") && c.have_relh) {
    put(0, c.relh);
  } else {
    // Any other name, and RELH when a level lacked it, is fetched here for each level straight
    // into slot 0.
    for (int k = 0; k < km; ++k) {
      const Name4& code = levels[static_cast<std::size_t>(k)];
      if (level_fetch(b, fname, code, hour, fields.data() + at(np, k)) != 0) {
        logline("MAKEPV: NO " + fname + " AT LEVEL " + code.str());
        return done(1);
      }
    }
  }
  // The targets run from 0.5 to 4.4 in steps of 0.1, each searched between 0.8 of the surface
  // pressure and 50 hPa. A code such as "PV50", 5.0, matches none and gives a plane that is
  // missing throughout with status 0.
  float targets[kTargets], ptop[kTargets], pbotf[kTargets];
  for (int i = 0; i < kTargets; ++i) {
    targets[i] = 0.5f + 0.1f * static_cast<float>(i);
    ptop[i] = 50.0f;
    pbotf[i] = 0.8f;
  }
  if (g_trace)
    logline("P2pv start " + std::to_string(km) + " " + std::to_string(kTargets) + " " +
            std::to_string(static_cast<int>(out_kind)));
  // The column pass in twenty bands of rows, so the progress line moves.
  for (int band = 0; band < 20; ++band) {
    // The integer bounds join without gap or overlap and end at ny: with ny = 50 the first bands
    // are rows 0 to 1 and 2 to 4. On fewer than 20 rows some bands are empty.
    const int j0 = ny * band / 20, j1 = ny * (band + 1) / 20;
    P2PV_rows(km, c.p.data(), c.qu.data(), fields.data(), kTargets, targets, pvsel, ptop, pbotf, psfc.data(),
              out_kind, nx, ny, j0, j1, grid);
    progress.step(km + band + 1);
  }
  if (g_trace) logline("P2pv end ");
  return done(0);
}

}  // namespace zv

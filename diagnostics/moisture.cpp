/*
 * Derives moisture fields on whole grids for one hour. MIXR prefers the stored field; failing that
 * it gathers temperature, pressure and whatever moisture is stored, completes humidity and dew
 * point, and lets moisture_grid compute the answer. CONDPR and CALCWBT share one fetch of
 * pressure, temperature and humidity and then run a point loop. CALCWBZ stacks four planes per
 * level first, after which worker threads walk the columns in blocks of rows. The MIXR loops take
 * temperature in kelvin, those of CONDPR and CWBT in Celsius, so grids cannot be passed between
 * them unconverted.
 */
#include "diagnostics/moisture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "data/levels.h"
#include "data/lists.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/rowblocks.h"
#include "thermo/convect.h"
#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

// The product is formed in size_t, so a large grid does not overflow int. Empty or negative sizes
// give 0, which the public routines taking a target grid refuse.
std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

void fill(float* g, std::size_t n, float v) { std::fill(g, g + n, v); }

enum class Moist { RELH, DWPT, VAPR, SVPR, MIXR, SMIX, SDEF, SWPT, SPFH, SSFH, LVAP, DPDP, WBPT, None };

// Matches the exact upper-case name, already free of blanks. Several names can share a kind: DEPR
// and DPTD are computed as DPDP, THTAWB as WBPT.
Moist moist_of(std::string_view n) {
  struct E {
    const char* name;
    Moist kind;
  };
  static const E table[] = {{"RELH", Moist::RELH}, {"DWPT", Moist::DWPT},   {"VAPR", Moist::VAPR},
                            {"SVPR", Moist::SVPR}, {"MIXR", Moist::MIXR},   {"SMIX", Moist::SMIX},
                            {"SDEF", Moist::SDEF}, {"SWPT", Moist::SWPT},   {"SPFH", Moist::SPFH},
                            {"SSFH", Moist::SSFH}, {"LVAP", Moist::LVAP},   {"DPDP", Moist::DPDP},
                            {"DEPR", Moist::DPDP}, {"DPTD", Moist::DPDP},   {"WBPT", Moist::WBPT},
                            {"THTAWB", Moist::WBPT}};
  for (const E& e : table)
    if (n == e.name) return e.kind;
  return Moist::None;
}

// Specific humidity (kg/kg) of vapour pressure e at p hPa.
inline float specific(float e, float p) { return 0.622f * e / (p - 0.378f * e); }

// Removes blanks only, at both ends; a text of nothing but blanks comes back empty.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

}  // namespace

void dewpoint_grid(const float* t, const float* rh, std::size_t n, float* td) {
  for (std::size_t k = 0; k < n; ++k)
    td[k] = is_missing(t[k]) || is_missing(rh[k]) ? DIAG_MISSING : dewpoint_from_rh(t[k], rh[k]);
}

void humidity_grid(const float* t, const float* td, std::size_t n, float* rh) {
  for (std::size_t k = 0; k < n; ++k)
    rh[k] = is_missing(t[k]) || is_missing(td[k]) ? DIAG_MISSING : rh_from_dewpoint(t[k], td[k]);
}

bool moisture_grid(std::string_view name, const float* t, const float* p, const float* rh, const float* td,
                   std::size_t n, float* out) {
  const Moist m = moist_of(trimmed(name));
  if (m == Moist::None) return false;
  for (std::size_t k = 0; k < n; ++k) {
    const float tk = t[k], pk = p[k], r = rh[k], d = td[k];
    // All four ingredients must be present even for a field that uses one of them: RELH comes out
    // missing where only the pressure is missing.
    if (is_missing(tk) || is_missing(pk) || is_missing(r) || is_missing(d)) {
      out[k] = DIAG_MISSING;
      continue;
    }
    float v = 0.0f;
    switch (m) {
      case Moist::RELH: v = r; break;
      case Moist::DWPT: v = d; break;
      case Moist::VAPR: {
        float dd = d;
        v = VAPRP(dd);
        break;
      }
      case Moist::SVPR: v = sat_vapour_pressure(tk); break;
      // The factor 0.01 turns percent into a fraction: AMIXR 10 with 50 percent gives 10 * 0.001 *
      // 0.5 = 0.005.
      case Moist::MIXR: v = AMIXR(tk, pk) * 0.001f * r * 0.01f; break;
      // Mixing ratio at saturation: es = 20 and pk = 1000 give 12.44 / 980, about 0.0127.
      case Moist::SMIX: {
        const float es = sat_vapour_pressure(tk);
        v = 0.622f * es / (pk - es);
        break;
      }
      case Moist::SDEF: v = OW(tk, tk, pk) - OS(tk, pk); break;
      case Moist::SWPT: v = OW(tk, tk, pk); break;
      // SPFH and SSFH use one formula, with the vapour pressure taken at the dew point here and at
      // the temperature there. A vapour pressure of 10 at 1000 hPa gives 6.22 / 996.22, about
      // 0.00624.
      case Moist::SPFH: v = specific(sat_vapour_pressure(d), pk); break;
      case Moist::SSFH: v = specific(sat_vapour_pressure(tk), pk); break;
      // Latent heat of vaporisation in J/kg, falling with temperature: 2500000 at 0 Celsius,
      // 2452600 at 20.
      case Moist::LVAP: v = (2.5f - 0.00237f * TMKC(tk)) * 1000000.0f; break;
      case Moist::DPDP: v = tk - d; break;
      case Moist::WBPT: v = thw_kelvin(tk, pk, d); break;
      // Not reached, since None returned before the loop; it keeps the switch complete.
      case Moist::None: break;
    }
    out[k] = v;
  }
  return true;
}

int MIXR(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, std::string_view name) {
  if (g_trace) logline("mixr start " + std::to_string(nx) + " " + std::to_string(ny));
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  auto done = [](int st) {
    if (g_trace) logline("mixr end " + std::to_string(st));
    return st;
  };
  const std::string nm = trimmed(name);
  FetchBuffers b(nx, ny);
  // 1. The field itself when the file stores it.
  if (level_fetch(b, nm, level, hour, grid) == 0) return done(0);
  // At constant-height and sigma levels the field itself is interpolated
  // from the pressure levels (where its ingredients are fetched).
  const char c = level[0];
  // Comes after the direct fetch, so a stored field at such a level wins. The status of the hook
  // is returned as it is and the steps below are skipped.
  if (c == 'H' || c == 'S') {
    DeriveRequest r;
    r.routine = c == 'H' ? "GETCONSTHGHT" : "GETCONSTSIGMA";
    r.name = nm;
    r.plane = grid;
    r.planeno = 1;
    r.nx = nx;
    r.ny = ny;
    r.level = level;
    r.hour = hour;
    return done(g_data_hooks.derive(r));
  }
  // 2. The ingredients.
  std::vector<float> buf(n * 6);
  // Six planes lie end to end in buf; another ingredient needs both a pointer here and a larger
  // size above.
  float* t = buf.data();
  float* p = t + n;
  float* rh = p + n;
  float* td = rh + n;
  float* q = td + n;
  float* w = q + n;
  const bool surface = level.view() == " SFC";
  // Temperature uses the near-ground fetch at every level, the moisture fields (3 and up) only at
  // the surface, and pressure never does.
  auto ingredient = [&](int no, const char* what, float* out) {
    if (no == 1 || (surface && no >= 3)) return level_fetch_near_ground(b, what, level, hour, out);
    return level_fetch(b, what, level, hour, out);
  };
  // Temperature and pressure are indispensable and end the routine when absent. The moisture
  // fetches after them may fail one by one; their flags decide what has to be derived.
  if (const int st = ingredient(1, "TEMP", t); st != 0) return done(st);
  if (const int st = ingredient(2, "PRES", p); st != 0) return done(st);
  const bool have_rh = ingredient(3, "RELH", rh) == 0;
  const bool have_td = ingredient(4, "DWPT", td) == 0;
  bool have_q = ingredient(5, "SPFH", q) == 0;
  const bool have_w = ingredient(6, "MIXR", w) == 0;
  // 3. Complete the moisture.
  if (have_w && !have_q) {
    // Mixing ratio to specific humidity: w = 0.010 becomes 0.010 / 1.010, about 0.0099. A stored
    // specific humidity is preferred to this conversion.
    for (std::size_t k = 0; k < n; ++k) q[k] = is_missing(w[k]) ? DIAG_MISSING : w[k] / (1.0f + w[k]);
    have_q = true;
  }
  // Humidity and dew point are both kept as fetched when both exist. With one, the other is
  // derived from it; with neither, the dew point has to come from q first, because the humidity is
  // then computed from that dew point.
  if (have_rh && !have_td) {
    dewpoint_grid(t, rh, n, td);
  } else if (have_td && !have_rh) {
    humidity_grid(t, td, n, rh);
  } else if (!have_rh && !have_td) {
    if (!have_q) {
      fill(grid, n, DIAG_MISSING);
      logline("MIXR: UNABLE TO CALCULATE MIXING RATIO");
      return done(999);
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (any_missing({t[k], p[k], q[k]})) {
        td[k] = DIAG_MISSING;
        continue;
      }
      td[k] = F_TDEW(p[k], TMKC(t[k]), q[k]);
    }
    humidity_grid(t, td, n, rh);
  }
  // 4. The field asked for.
  if (!moisture_grid(nm, t, p, rh, td, n, grid)) {
    // A name outside the family is noticed only here, after the fetches.
    logline("MIXR: " + nm + " not available");
    return done(301);
  }
  return done(0);
}

namespace {

// PRES, TEMP and RELH of the level and hour, one grid after the other in
// buf; the status of the first fetch that failed, else 0.
int fetch_pres_temp_relh(int nx, int ny, const Name4& level, std::int16_t hour, std::vector<float>& buf) {
  const std::size_t n = points(nx, ny);
  FetchBuffers b(nx, ny);
  // Sized before the first fetch, so the plane pointers that callers form before looking at the
  // status lie inside buf. After a failure the later planes still hold zeros, which is why the
  // status must be tested before use.
  buf.assign(n * 3, 0.0f);
  int st = grid_fetch(b, "PRES", level, hour, buf.data());
  if (st == 0) st = grid_fetch(b, "TEMP", level, hour, buf.data() + n);
  if (st == 0) st = grid_fetch(b, "RELH", level, hour, buf.data() + 2 * n);
  return st;
}

}  // namespace

void condensation_grid(int kind, const float* p, const float* t, const float* rh, std::size_t n, float* out) {
  for (std::size_t k = 0; k < n; ++k) {
    if (any_missing({p[k], t[k], rh[k]})) {
      out[k] = DIAG_MISSING;
      continue;
    }
    const float tk = TMCK(t[k]);
    const float td = dewpoint_from_rh(tk, rh[k]);
    // Temperature at which the lifted air condenses: the dew point less a part of the dew point
    // depression. For tk = 293.15 and td = 283.15 the bracket is about 0.2187, so tl is about
    // 280.96.
    const float tl = td - (41.178204f / tk - 0.37329638f + 0.0015945203f * td) * (tk - td);
    // Continuing that example, r is about 0.862: at 1000 hPa the condensation pressure is near 862
    // hPa and the deficit near 138. With tk equal to td, r is 1 and the deficit 0.
    const float r = std::pow(tl / tk, 3.498257f);
    out[k] = kind == 2 ? p[k] - r * p[k] : r * p[k];
  }
}

// The grid is written only after all three fetches have worked; otherwise it keeps what it held.
int CONDPR(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int kind) {
  if (g_trace) logline("CONDPR start");
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  std::vector<float> buf;
  int st = fetch_pres_temp_relh(nx, ny, level, hour, buf);
  const float* p = buf.data();
  const float* t = p + n;
  const float* rh = t + n;
  if (st != 0) {
    // Nothing is computed from what a failed fetch left.
    if (g_trace) logline("CONDPR end");
    return st;
  }
  condensation_grid(kind, p, t, rh, n, grid);
  if (g_trace) logline("CONDPR end");
  return 0;
}

void CWBT(const float* pres, const float* temp, const float* relh, int nx, int ny, int unit, float* tw) {
  if (g_trace) logline("CWBT start");
  const std::size_t n = points(nx, ny);
  for (std::size_t k = 0; k < n; ++k) {
    if (any_missing({pres[k], temp[k], relh[k]})) {
      tw[k] = DIAG_MISSING;
      continue;
    }
    const float w = wet_bulb_k(pres[k], temp[k], relh[k]);
    // Any unit other than 2 or 3 leaves the result in kelvin.
    tw[k] = unit == 2 ? TMKC(w) : unit == 3 ? TMKF(w) : w;
  }
  if (g_trace) logline("CWBT end");
}

int CALCWBT(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int kind) {
  if (g_trace) logline("CALCWBT start");
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  std::vector<float> buf;
  int st = fetch_pres_temp_relh(nx, ny, level, hour, buf);
  const float* p = buf.data();
  const float* t = p + n;
  const float* rh = t + n;
  if (st == 0) CWBT(p, t, rh, nx, ny, kind, grid);
  if (g_trace) logline("CALCWBT end");
  return st;
}

// Keeps the pointers without copying, so slots and zsfc must outlive the object. The work arrays
// belong to the object, so two threads must not share one.
WbzColumns::WbzColumns(const float* slots, int nslot, std::size_t n, const float* zsfc)
    : slots_(slots), nslot_(nslot), n_(n), zsfc_(zsfc) {
  // Room for at most 500 levels plus one spare entry: nslot = 600 gives 501. The spare keeps the
  // arrays non-empty even without levels, and run subtracts it again to get its limit.
  const std::size_t m = static_cast<std::size_t>(std::clamp(nslot, 0, 500)) + 1;
  p_.resize(m);
  z_.resize(m);
  t_.resize(m);
  td_.resize(m);
}

void WbzColumns::run(int kind, std::size_t k0, std::size_t k1, float* out) {
  const int maxcol = static_cast<int>(p_.size()) - 1;
  for (std::size_t k = k0; k < k1 && k < n_; ++k) {
    const bool zs_known = zsfc_ != nullptr && !is_missing(zsfc_[k]);
    // With the ground unknown, zs is 0, no level is dropped for being below it, and kind 3 returns
    // the height without subtracting anything.
    const float zs = zs_known ? zsfc_[k] : 0.0f;
    int m = 0;
    for (int s = 0; s < nslot_ && m < maxcol; ++s) {
      const float* sl = slots_ + static_cast<std::size_t>(s) * 4 * n_;
      const float pv = sl[k], tv = sl[n_ + k], dv = sl[2 * n_ + k], zv = sl[3 * n_ + k];
      if (any_missing({pv, tv, dv, zv})) continue;
      // A ground at 300 drops a level at 250 and keeps one at exactly 300.
      if (zs_known && zs > zv) continue;
      // m advances only for levels that are kept, so the column handed to WBZERO has no gaps and
      // keeps the order from the bottom up.
      const auto i = static_cast<std::size_t>(m++);
      p_[i] = pv;
      t_[i] = tv;
      td_[i] = dv;
      z_[i] = zv;
    }
    if (m == 0) {
      out[k] = DIAG_MISSING;
      continue;
    }
    float pw = 0, hw = 0, tw = 0;
    WBZERO(zs, p_.data(), z_.data(), t_.data(), td_.data(), m, pw, hw, tw);
    float v = kind == 1 ? pw : kind == 2 ? tw : (zs_known ? hw - zs : hw);
    // One missing answer voids the point for every kind, including a kind whose own value is
    // present.
    if (is_missing(pw) || is_missing(hw) || is_missing(tw)) v = DIAG_MISSING;
    out[k] = v;
  }
}

int CALCWBZ(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t hour, int kind) {
  if (g_trace) logline("CALCWBZ start");
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  auto done = [](int st) {
    if (g_trace) logline("CALCWBZ end");
    return st;
  };
  const char* head = " CALCULATING WBZ PARAMETERS - PLEASE WAIT --";
  // The progress lines leave the picture when the computation ends.
  const ProgressRows progress_lines;
  progress_lines.hold(0);
  g_data_hooks.wtqdxln(0, head);
  LevelList list;
  if (read_level_list(LevelOrder::Surface, list, true, true) != 0) return done(1);
  const std::vector<Name4>& ordered = list.codes;
  const int nout = static_cast<int>(ordered.size());
  for (int i = 0; i < nout; ++i) logline("CALCWBZ: LEVEL = " + ordered[static_cast<std::size_t>(i)].str());
  FetchBuffers b(nx, ny);
  std::vector<float> zsfc(n);
  // A missing surface height is no failure: the columns are then given a null pointer and use all
  // their levels.
  const bool have_zsfc = level_fetch(b, "HGHT", Name4(" SFC"), hour, zsfc.data()) == 0;
  // Four planes per level: pressure, temperature and dew point (kelvin),
  // height.
  std::vector<float> slots;
  int nslot = 0;
  for (int i = 0; i < nout; ++i) {
    const Name4& code = ordered[static_cast<std::size_t>(i)];
    // Leaves out pressures below 100 hPa and codes whose number is not above 99.
    if (level_code_number(code) <= 99) continue;
    // Growing the vector can move its memory, so s is taken after the resize and not kept from one
    // level to the next.
    slots.resize((static_cast<std::size_t>(nslot) + 1) * 4 * n);
    float* s = slots.data() + static_cast<std::size_t>(nslot) * 4 * n;
    if (grid_fetch(b, "PRES", code, hour, s) != 0 || grid_fetch(b, "TEMP", code, hour, s + n) != 0 ||
        grid_fetch(b, "DWPT", code, hour, s + 2 * n) != 0 || grid_fetch(b, "HGHT", code, hour, s + 3 * n) != 0) {
      // One failed plane drops the whole level: the space is given back and nslot stays, so the
      // next level takes the same slot.
      slots.resize(static_cast<std::size_t>(nslot) * 4 * n);
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) {
      // The columns expect kelvin. Missing entries are passed over so that the marker stays as it
      // is.
      if (!is_missing(s[n + k])) s[n + k] = TMCK(s[n + k]);
      if (!is_missing(s[2 * n + k])) s[2 * n + k] = TMCK(s[2 * n + k]);
    }
    ++nslot;
  }
  ProgressRun progress("WBZ PARAMETERS", 100);
  // Every processor: blocks of rows, each thread with its own columns' work
  // arrays and the moist-adiabat table (TSA's own answers).  The calling
  // thread rewrites the percentage line and moves the bar as blocks finish,
  // through each whole percentage passed in turn.
  struct Worker {
    MoistTableScope table;
    WbzColumns cols;
    Worker(const float* slots, int nslot, std::size_t n, const float* zsfc) : cols(slots, nslot, n, zsfc) {}
  };
  const float* zs = have_zsfc ? zsfc.data() : nullptr;
  const auto width = static_cast<std::size_t>(nx);
  const MakeRowWorker make = [&]() -> RowWorker {
    // The slot pointer is taken only now, when the vector has its final size; resizing it while
    // workers run would leave them with a dead address. Shared ownership lets copies of the
    // returned callable use one Worker until the last is gone.
    auto w = std::make_shared<Worker>(slots.data(), nslot, n, zs);
    // Rows j0 to j1 - 1 become points: with nx = 100, rows 2 and 3 (j1 = 4) are points 200 to 399.
    return [w, width, kind, grid](int j0, int j1) {
      w->cols.run(kind, static_cast<std::size_t>(j0) * width, static_cast<std::size_t>(j1) * width, grid);
    };
  };
  std::size_t k = 0;
  int pct = 0;
  run_row_blocks(ny, nx, make, [&](std::size_t finished) {
    while (pct < 100) {
      // The number of points at which the next percentage is reached: 1000 points give 10 for the
      // first percent.
      const std::size_t next =
          std::min(n, static_cast<std::size_t>(static_cast<double>(n) * (pct + 1) / 100.0 + 0.5));
      if (next > finished) break;
      ++pct;
      // On a small grid several percentages round to the same point count; these are passed
      // without a line, except 100, which is always shown.
      if (next <= k && pct < 100) continue;
      k = next;
      char line[96];
      std::snprintf(line, sizeof line, "%s%4d%% COMPLETED", head, pct);
      g_data_hooks.wtqdxln(0, line);
      progress.step(pct);
    }
  });
  return done(0);
}

}  // namespace zv

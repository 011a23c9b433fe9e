#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/dewpoint.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/fieldwords.h"
#include "common/words.h"
#include "data/getit.h"
#include "data/getlvl.h"
#include "data/notfound.h"
#include "data/reader_state.h"
#include "data/selection.h"
#include "data/stogrid.h"

namespace zv {

namespace {

using Name8 = Chars<8>;

constexpr double kRd = 287.05;       // gas constant of dry air, J/(kg K)
constexpr double kGravity = 9.80665;  // standard gravity, m/s2

bool is_omega_word(std::string_view n) { return n == Word("VVEL") || n == Word("OMEG") || n == Word("OMGA"); }

bool in_list(std::string_view n, std::initializer_list<Word> l) {
  for (Word s : l)
    if (n == s) return true;
  return false;
}

bool in_table(std::string_view n, std::span<const std::string_view> l) {
  for (std::string_view s : l)
    if (n == s) return true;
  return false;
}

struct Fetch {
  Chars<10>& name;
  float* out;  // plane 1
  int nx, ny, np;
  bool msgs;
  Name4 wlevel;
  std::int16_t whour = 0;
  Chars<10> saved;
  int unitcode = 0;
  bool stop_pass = false;  // end of pass without the layer step
  bool ret_now = false;    // return at once with the status

  int derive(const char* routine, float* plane, int planeno, int kind = 0, int kind2 = 0) {
    return derive_named(routine, std::string(trim(name.view())), plane, planeno, kind, kind2);
  }
  int derive_named(const char* routine, const std::string& nm, float* plane, int planeno, int kind = 0,
                   int kind2 = 0) {
    DeriveRequest r;
    r.routine = routine;
    r.name = nm;
    r.plane = plane;
    r.planeno = planeno;
    r.nx = nx;
    r.ny = ny;
    r.level = wlevel;
    r.hour = whour;
    r.kind = kind;
    r.kind2 = kind2;
    r.nav = current_grid_nav();
    return g_data_hooks.derive(r);
  }
  int lookup(const char* nm, float* plane, Name4 lv) {
    Name8 n(nm);
    g_data_run.fetch_name = n;
    int st = 0;
    GETLVL(n, plane, nx, ny, lv, whour, st);
    return st;
  }
  static void scale(float* p, int np, float c) {
    for (int k = 0; k < np; ++k)
      if (p[k] != RMISSD) p[k] *= c;
  }

  // Resolution chain for one level into plane t (1-based plane number).
  int chain(float* plane, int planeno) {
    ITHKND = 0;
    stop_pass = false;
    const std::string n(trim(name.view()));
    int st = 0;
    if (n == Word("THTA") || n == Word("THTV")) {
      ITHKND = n == Word("THTA") ? 1 : 2;
      st = derive("THETA", plane, planeno, ITHKND);
      ITHKND = 1;
      return st;
    }
    if (in_table(n, MOISTURE_FIELD_WORDS)) {
      st = derive("MIXR", plane, planeno);
      if (st == 0) return common_exit(plane, st);
      return by_level_letter(plane, planeno, st, false);
    }
    saved = name;
    const std::string look = n == Word("TMPK") ? "TEMP" : n.substr(0, 8);
    st = lookup(look.c_str(), plane, wlevel);
    bool found = st == 0;
    bool sfc_fallback = false;
    if (found) {
      if (is_omega_word(n)) return stored_omega(plane, planeno);
      return common_exit(plane, st);
    }
    if (n == Word("LIFT") || n == Word("LFTX")) {
      struct T {
        const char* nm;
        const char* lv;
      };
      const T lift[] = {{"LIFT", " SFC"}, {"LFT4", " SFC"}, {"LFTS", " SFC"}, {"LFTX", " SFC"}, {"LIFT", "B015"}};
      const T lftx[] = {{"LIFT", " SFC"}, {"LFT4", " SFC"}, {"LFTS", " SFC"}, {"LIFT", "B015"}};
      const T* tries = n == Word("LIFT") ? lift : lftx;
      const int nt = n == Word("LIFT") ? 5 : 4;
      {
        const SelectionGuard level(SelectionGuard::Level);
        for (int i = 0; i < nt && st != 0; ++i) st = lookup(tries[i].nm, plane, Name4(tries[i].lv));
      }
      if (st == 0) return common_exit(plane, st);
    } else if (wlevel.view() == " SFC") {
      {
        const SelectionGuard level(SelectionGuard::Level);
        st = lookup(look.c_str(), plane, Name4("  2M"));
        if (st != 0) st = lookup(look.c_str(), plane, Name4(" 10M"));
      }
      if (st == 0) sfc_fallback = true;
    }
    if (!sfc_fallback) {
      if (n == Word("CAPE") || n == Word("CINH")) {
        st = lookup(n.c_str(), plane, Name4(" SFC"));
        return st == 0 ? common_exit(plane, st) : st;
      }
      if (n == Word("THTE") || n == Word("EPOT")) {
        ret_now = true;
        return st;
      }
      if (n == Word("SPENT") || n == Word("PVN") || n == Word("PVU")) return pv(plane, planeno, 0, st);
      if (n == Word("VTMK")) st = derive("CALCVTEMP", plane, planeno);
      if (n == Word("VTMK") && st == 0) return common_exit(plane, st);
      // Names beginning "PWA" are computed as PWATER in the unit of their 4th letter.
      if (WordStart("PWA").begins(n) && n.substr(3, 3) != WordEnd("TER")) {
        unitcode = n.size() > 3 && n[3] == 'T' ? 3 : n.size() > 3 && n[3] == 'I' ? 2 : 0;
        name = "PWATER";
      }
      const std::string n2(trim(name.view()));
      bool stab = stability_row(n2) != nullptr;
      if (stab) {
        st = derive("GETSTAB", plane, planeno, ITHKND);
        if (st == 0 && n2 == Word("PWATER") && (unitcode == 2 || unitcode == 3)) {
          logline("***** GRDGET: CALC/CONVERT PWAT 2 - " + std::to_string(unitcode));
          scale(plane, np, unitcode == 2 ? 0.3937f : 10.0f);
        }
        return st;
      }
    }
    // The fields derived by their own routines (wet-bulb zero, wet-bulb
    // temperature, condensation pressure, density, vertical motion), then
    // the field by its level letter.
    if (n == Word("PWBZ") || n == Word("TWBZ") || (n == Word("HWBZ") && !sfc_fallback)) {
      ITHKND = n == Word("PWBZ") ? 1 : n == Word("TWBZ") ? 2 : 3;
      return derive("CALCWBZ", plane, planeno, ITHKND);
    }
    if (n == Word("WBTK") || n == Word("WBTC") || (n == Word("WBTF") && !sfc_fallback)) {
      ITHKND = n == Word("WBTK") ? 1 : n == Word("WBTC") ? 2 : 3;
      return derive("CALCWBT", plane, planeno, ITHKND);
    }
    if (n == Word("CNPR") || (n == Word("CNPD") && !sfc_fallback)) {
      ITHKND = n == Word("CNPR") ? 1 : 2;
      return derive("CONDPR", plane, planeno, ITHKND);
    }
    if (n == Word("DENS") && !sfc_fallback) return derive("CALCDENSITY", plane, planeno);
    if (n == Word("OMGA") || n == Word("OMEG") || n == Word("VRTV") || (n == Word("VVEL") && !sfc_fallback)) {
      st = omega_substitute(plane, planeno);
      if (st != 0 || n != Word("VRTV")) return st;
      return vertical_velocity(plane);
    }
    if (sfc_fallback) return common_exit(plane, 0);
    return by_level_letter(plane, planeno, st, true);
  }

  // Vertical motion.  A stored "VVEL" (the GRIB name of the pressure
  // vertical velocity), "OMEG" or "OMGA" is omega, dp/dt in Pa/s, positive
  // for sinking air; the three words all deliver it unchanged.  An all-zero
  // stored grid (no statistics) is a placeholder and is derived instead.
  int stored_omega(float* plane, int planeno) {
    const GridStats s = GDSTAT(plane, nx, ny, RMISSD);
    if (s.status == 0) return 0;
    return derive("GETOMEGAVVEL", plane, planeno, 1);
  }

  // Omega when the word asked for is not stored: the file's omega under
  // another of its names, else the kinematic estimate.
  int omega_substitute(float* plane, int planeno) {
    for (const char* other : {"OMEG", "VVEL", "OMGA"}) {
      if (trim(name.view()) == other) continue;
      if (lookup(other, plane, wlevel) == 0) return stored_omega(plane, planeno);
    }
    return derive("GETOMEGAVVEL", plane, planeno, 1);
  }

  // "VRTV": the vertical velocity w (m/s, positive upward) from omega by the
  // hydrostatic relation w = -omega / (rho g), rho = p / (Rd T), with the
  // level's pressure and stored temperature.
  int vertical_velocity(float* plane) {
    // The reader fills its whole window, which may exceed the plane.
    int wx = 0, wy = 0;
    getit_window(wx, wy);
    const std::size_t n = static_cast<std::size_t>(std::max(np, wx * wy));
    std::vector<float> tk(n), pr;
    long long code = 0;
    const bool isobaric = ffmt::read_int(wlevel.view(), code) && code > 0 && code <= 1100;
    int st = 0;
    {
      const SelectionGuard level(SelectionGuard::Level);
      st = lookup("TEMP", tk.data(), wlevel);
      if (st != 0 && wlevel.view() == " SFC") st = lookup("TEMP", tk.data(), Name4("  2M"));
      if (st == 0 && !isobaric) {
        pr.resize(n);
        st = lookup("PRES", pr.data(), wlevel);  // in hPa
      }
    }
    if (st != 0) return st;
    for (int k = 0; k < np; ++k) {
      const std::size_t q = static_cast<std::size_t>(k);
      const float ph = isobaric ? static_cast<float>(code) : pr[q];
      float t = tk[q];
      if (plane[k] > MISS_T25 || t > MISS_T25 || ph > MISS_T25 || !(ph > 0.0f)) {
        plane[k] = RMISSD;
        continue;
      }
      if (t < 150.0f) t += 273.15f;  // a temperature stored in Celsius
      if (!(t > 0.0f)) {
        plane[k] = RMISSD;
        continue;
      }
      const double rho = ph * 100.0 / (kRd * t);
      plane[k] = static_cast<float>(-static_cast<double>(plane[k]) / (rho * kGravity));
    }
    return 0;
  }

  int pv(float* plane, int planeno, int surf, int) {
    const std::string n(trim(name.view()));
    int fk = n == Word("SPENT") ? 1 : n == Word("PVN") ? 2 : n == Word("PVU") ? 3 : 0;
    if (in_list(n, {"HGHT", "TEMP", "PRES", "UGRD", "VGRD", "DWPT", "RELH", "MIXR", "SPDSHR"})) fk = -1;
    const int st = derive("MAKEPV", plane, planeno, surf, fk);
    if (st != 0) return isentropic_failure(st);
    return common_exit(plane, 0);
  }

  int isentropic_failure(int st) {
    if (msgs) {
      const char* m = st == 1   ? " NO ISENTROPIC DATA CALCULATED "
                      : st == 2 ? " NO ISENTROPIC DATA CALCULATED - NOT ENOUGH DATA "
                                : " NO ISENTROPIC DATA CALCULATED -                    BOTTOM PRESSURE MISSING ";
      g_data_hooks.wtqdxln(1, std::string(" ") + m);
      if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) g_data_hooks.twait(-1);
    }
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
    ret_now = true;
    return 301;
  }

  int by_level_letter(float* plane, int planeno, int st, bool notfound) {
    const char c = wlevel[0];
    if (c == 'H' || c == 'S') {
      const int s2 = derive(c == 'H' ? "GETCONSTHGHT" : "GETCONSTSIGMA", plane, planeno);
      if (s2 == 0) return common_exit(plane, 0);
      stop_pass = true;
      return s2;
    }
    if (c == 'I' || c == 'E' || c == 'W') {
      const std::string n(trim(name.view()));
      if (in_list(n, {"TEMP", "PRES", "MIXR", "UGRD", "VGRD", "PSYM", "HGHT"})) {
        const std::string reason_before = AUTORUN.REASON;
        const int s2 = derive("MAKTHT", plane, planeno);
        // The surface builder notes why it made nothing (a level out of its
        // range, a surface outside the data everywhere): in plan view the
        // fetch fails with that reason, where a grid of no value would pass
        // for an answer.
        const bool said = !AUTORUN.REASON.empty() && AUTORUN.REASON != reason_before;
        const bool plan = SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1;
        const bool none = std::all_of(plane, plane + np, [](float v) { return v > MISS_T25; });
        if (msgs && said && (s2 != 0 || (plan && none))) {
          logline(" " + AUTORUN.REASON);
          fail_command(AUTORUN.REASON);
          return isentropic_failure(s2 != 0 ? s2 : 1);
        }
        if (s2 != 0) return isentropic_failure(s2);
        return common_exit(plane, 0);
      }
      if (n == Word("DWPT") || n == Word("RELH")) return isentropic_moisture(plane, planeno, st, n == Word("RELH"));
    }
    if (notfound && (wlevel.sub(1, 2) == WordStart("PV") || wlevel.sub(1, 2) == WordStart("P+") ||
                     wlevel.sub(1, 2) == WordStart("P-")))
      return pv(plane, planeno, wlevel.sub(1, 2) == WordStart("PV") ? 1 : 2, st);
    return common_exit(plane, st);
  }

  // Dew point (Celsius) or relative humidity on an isentropic surface from
  // the interpolated mixing ratio, pressure and temperature.  A failed
  // interpolation ends with the status of the lookup that brought the fetch
  // here; success goes straight to the layer step.
  int isentropic_moisture(float* plane, int planeno, int st, bool relh) {
    float* next = plane + np;
    if (derive_named("MAKTHT", "MIXR", plane, planeno) != 0) return st;
    if (derive_named("MAKTHT", "PRES", next, planeno + 1) != 0) return st;
    DPTEMP(plane, next, nx, ny, plane);
    if (relh) {
      if (derive_named("MAKTHT", "TEMP", next, planeno + 1) != 0) return st;
      for (int k = 0; k < np; ++k) plane[k] = relh_from_dewpoint(plane[k], next[k]);
    }
    stop_pass = false;
    return 0;
  }

  int common_exit(float* plane, int st) {
    name = saved.is_blank() ? name : saved;
    const std::string n(trim(name.view()));
    // Stored kelvin to Celsius: 0 C is 273.15 K.
    if (st == 0 && (n == Word("TEMP") || n == Word("DWPT")))
      for (int k = 0; k < np; ++k) plane[k] = plane[k] > MISS_T25 ? RMISS30 : plane[k] - 273.15f;
    if (st == 0 && n == Word("PRES") && wlevel.view() == " SFC") {
      GridStats s = GDSTAT(plane, nx, ny, RMISSD);
      // Nearly the same value everywhere (status 998: a surface pressure
      // varying by a few pascals over a flat grid) is still the field; only
      // a grid without two values fails.
      st = s.status == 998 ? 0 : s.status;
      if (s.vmin > 2000.0f) scale(plane, np, 0.01f);
    }
    return st;
  }
};

}  // namespace

void GRDGET(Chars<10>& name, float* grid, int& nx, int& ny, int& status) {
  const int nx0 = nx, ny0 = ny;
  name = ljust(trim(name.view()), 10);
  if (g_trace)
    logline("%%%%%%%% grdget start " + std::to_string(nx) + " " + std::to_string(ny) + " " + name.str() + " " +
            std::to_string(GRIDHDR.LYROPT));
  const Chars<8> prev_name = g_data_run.fetch_name;
  LBLSTAT.IHR1 = LBLSTAT.IHR2 = -999;
  LBLSTAT.LVL1 = "-999";
  LBLSTAT.LVL2 = "-999";
  LBLSTAT.NUMFIL = FILINF.NUMFIL;
  Fetch f{name, grid, nx, ny, nx * ny, status != -999, GRIDHDR.LEVEL, GRIDHDR.FHR, name};
  status = 0;
  GridHdrBlock& h = GRIDHDR;
  if (h.TIMOPT == 1 || (h.TIMOPT >= 3 && h.TIMOPT <= 6)) f.whour = h.FHRS[0];
  else if (h.TIMOPT == 2) f.whour = h.FHRS[1];
  const int passes = h.TIMOPT > 2 ? 2 : 1;
  const int np = nx * ny;
  // A routine the fetch called that noted why it delivered nothing (the
  // vertical motion without the fields of its estimate) keeps its reason.
  const std::string reason_at_entry = AUTORUN.REASON;
  auto failure = [&](int st) {
    if (f.msgs && st == 301) {
      char b[120];
      std::snprintf(b, sizeof b, " ---- %-10.10s %10.4s %4d NOT FOUND - TRY AGAIN  ----  ", name.data(), f.wlevel.data(),
                    f.whour);
      g_data_hooks.wtqdxln(1, b);
      // A reader that said why it delivered nothing (a GEMPAK grid of
      // another size) keeps its reason.
      logline(rtrim(b));
      if (!AUTORUN.LCMDFAIL) note_failure_reason(not_found_reason(name.view(), f.wlevel, f.whour));
    } else if (f.msgs) {
      char b[120];
      std::snprintf(b, sizeof b, "%s %s %d NOT DELIVERED (STATUS %d)", std::string(trim(name.view())).c_str(),
                    std::string(trim(f.wlevel.view())).c_str(), f.whour, st);
      // a reader that said why (a grid file not of its data file) keeps its
      // reason; a computed field at a level the file lacks names the level
      const std::string level_why = computed_level_reason(name.view(), f.wlevel);
      const bool noted = !AUTORUN.REASON.empty() && AUTORUN.REASON != reason_at_entry;
      if (!AUTORUN.LCMDFAIL && !noted) note_failure_reason(level_why.empty() ? std::string(b) : level_why);
    }
    // Whatever the failure, the progress and failure lines stay readable.
    if (f.msgs && SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1 && IPRGMSG == 1) g_data_hooks.twait(-1);
    h.LYROPT = h.TIMOPT = 0;
    nx = nx0;
    ny = ny0;
    status = st;
    if (g_trace) logline("grdget end " + std::to_string(status));
  };
  const Name4 level0 = h.LEVEL;
  for (int t = 1; t <= passes; ++t) {
    if (t == 2) f.whour = h.FHRS[1];
    (t == 1 ? LBLSTAT.IHR1 : LBLSTAT.IHR2) = f.whour;
    f.wlevel = level0;
    if (h.LYROPT == 2) f.wlevel = h.LAYER[1];
    else if (h.LYROPT == 1 || (h.LYROPT >= 3 && h.LYROPT <= 5)) f.wlevel = h.LAYER[0];
    LBLSTAT.LVL1 = f.wlevel;
    float* plane = grid + static_cast<std::size_t>(t - 1) * np;
    f.saved = name;
    int st = f.chain(plane, t);
    if (f.ret_now) {
      status = st;
      nx = nx0;
      ny = ny0;
      return;
    }
    if (st != 0) return failure(st);
    if (!f.stop_pass && h.LYROPT >= 3 && h.LYROPT <= 5) {
      f.wlevel = h.LAYER[1];
      LBLSTAT.LVL2 = f.wlevel;
      float* p2 = grid + static_cast<std::size_t>(t) * np;
      f.saved = name;
      st = f.chain(p2, t + 1);
      if (f.ret_now) {
        status = st;
        return;
      }
      if (st != 0) return failure(st);
      if (name.view().substr(0, 3) == WordStart("FRT")) std::memcpy(p2, p2 + np, sizeof(float) * np);
      for (int k = 0; k < np; ++k) {
        if (plane[k] > MISS_T25 || p2[k] > MISS_T25) plane[k] = RMISS30;
        else plane[k] = h.LYROPT == 4 ? p2[k] - plane[k] : p2[k] + plane[k];
        if (h.LYROPT == 3 && plane[k] != RMISS30) plane[k] *= 0.5f;
      }
    }
  }
  if (h.TIMOPT >= 3 && h.TIMOPT <= 6) {
    float* p2 = grid + np;
    double scale = 1.0;
    if (h.TIMOPT == 3) scale = 0.5;
    if (h.TIMOPT == 5) {
      const int a = h.FHRS[0] == -1 ? 0 : h.FHRS[0], b = h.FHRS[1] == -1 ? 0 : h.FHRS[1];
      const double dt = (b - a) * 3600.0;
      scale = std::fabs(dt) <= 0.001 ? 1.0 : 1.0 / dt;
    }
    for (int k = 0; k < np; ++k) {
      if (grid[k] > MISS_T25 || p2[k] > MISS_T25) {
        grid[k] = RMISS30;
        continue;
      }
      const double v = (h.TIMOPT == 4 || h.TIMOPT == 5) ? static_cast<double>(p2[k]) - grid[k]
                                                         : static_cast<double>(p2[k]) + grid[k];
      grid[k] = static_cast<float>(v * scale);
    }
  }
  // Label line.
  const bool pres_in_section =
      prev_name.view().substr(0, 4) == WordStart("PRES") && (SECTDEF.ICRSST > 1 || SECTDEF.ITIMST > 1);
  if ((!LBLSTAT.LWRITTEN || (LBLSTAT.ILOOP1 == 0 && LBLSTAT.ILOOP2 == 0)) && !pres_in_section) {
    LBLSTAT.LWRITTEN = true;
    char b[40];
    std::snprintf(b, sizeof b, "%4d %4d %-4.4s %-4.4s %4d", LBLSTAT.IHR1, LBLSTAT.IHR2, LBLSTAT.LVL1.data(),
                  LBLSTAT.LVL2.data(), LBLSTAT.NUMFIL);
    g_data_hooks.lblline(b);
  }
  nx = nx0;
  ny = ny0;
  if (g_trace) logline("grdget end " + std::to_string(status) + " " + GRIDHDR.LEVEL.str());
}

}  // namespace zv

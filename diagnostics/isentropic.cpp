#include "diagnostics/isentropic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/words.h"
#include "diagnostics/columns.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/moisture.h"
#include "diagnostics/potential.h"

namespace zv {

namespace {

constexpr float KAPPA = 0.2857143f;
constexpr float CP = 1004.0f;
constexpr float GRAV = 9.80016f;
constexpr float BOTTOM_SUBSTITUTE = 1050.0f;
constexpr float PI_BOTTOM = 7.297884f;  // 1050 hPa to the power kappa
constexpr float PI_MIN = 3.0f, PI_MAX = 8.0f;
constexpr float STABILITY_STEP = 0.1f;
constexpr float EXTRAPOLATION_LIMIT = 10.0f;  // hPa per kelvin below the lowest level
constexpr float FOUND = 0.001f;
constexpr float LOOK_AHEAD = 0.01f;
constexpr float NOT_HERE = -99.0f;

std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// Sets a switch for the scope and puts the old value back.
class SwitchGuard {
 public:
  SwitchGuard(std::int16_t& sw, std::int16_t value) : sw_(sw), keep_(sw) { sw_ = value; }
  ~SwitchGuard() { sw_ = keep_; }
  SwitchGuard(const SwitchGuard&) = delete;
  SwitchGuard& operator=(const SwitchGuard&) = delete;

 private:
  std::int16_t& sw_;
  std::int16_t keep_;
};

// One level's fields: potential temperature, pressure, wind, mixing ratio,
// Montgomery stream function (m), and the level's p^kappa.
struct Slot {
  std::vector<float> th, p, u, v, q, m;
  float pi = 0.0f;
  Name4 code;
  explicit Slot(std::size_t n) : th(n), p(n), u(n), v(n), q(n), m(n) {}
};

// Whether the potential temperature of a level can be had, looked up
// without reading data: the stored field, or a temperature and a pressure.
bool theta_available(FetchBuffers& b, const Name4& code, std::int16_t hour, float* scratch) {
  SwitchGuard check(IFLDCHK, 1);
  if (level_fetch(b, "THTA", code, hour, scratch) == 0) return true;
  return level_fetch_near_ground(b, "TEMP", code, hour, scratch) == 0 &&
         level_fetch(b, "PRES", code, hour, scratch) == 0;
}

// The field of a level or 9.9E31 everywhere.
void fetch_or_missing(FetchBuffers& b, const char* name, const Name4& code, std::int16_t hour, float* out) {
  if (level_fetch(b, name, code, hour, out) != 0) std::fill(out, out + b.points(), DIAG_MISSING);
}

// The Montgomery stream function (m) of a level of pressure p hPa from its
// potential temperature and height.
void montgomery(const float* th, const float* z, float p, std::size_t n, float* m) {
  const float f = std::pow(p / 1000.0f, KAPPA) * CP / GRAV;
  for (std::size_t k = 0; k < n; ++k) m[k] = is_missing(th[k]) || is_missing(z[k]) ? DIAG_MISSING : th[k] * f + z[k];
}

void progress_line(float theta, const Name4& code, std::int16_t hour, int pct) {
  char line[120];
  std::snprintf(line, sizeof line, " INTERPOLATING TO THETA=%5.1f - %-4.4s DATA READ AT%4d HOURS - %4d%% COMPLETED",
                theta, code.data(), hour, pct);
  logline(line);
}

int run(const std::string& name, float* grid, int nplane, int theta, std::int16_t hour, int nx, int ny) {
  const std::size_t n = points(nx, ny);
  float* result = grid + static_cast<std::size_t>(std::max(nplane - 1, 1) - 1) * n;
  // The level list of the hour asked for.
  GRIDHDR.FHR = hour;
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, true, true) != 0) {
    g_data_hooks.twait(-2);
    return 1;
  }
  // The progress line leaves the picture when the level is made.
  const ProgressRows progress_lines;
  {
    const std::string msg = " PROCESSING ISENTROPIC DATA -- " + std::to_string(theta);
    progress_lines.hold(0);
    g_data_hooks.wtqdxln(0, msg);
    logline(" CREATING ISENTROPIC DATA FOR LEVEL " + std::to_string(theta));
  }
  // The height of the surface over the surface and the pressure levels.
  if (name == Word("HGHT")) {
    std::vector<Name4> levels;
    levels.reserve(list.codes.size() + 1);
    levels.emplace_back(" SFC");
    levels.insert(levels.end(), list.codes.begin(), list.codes.end());
    int nout = 0;
    THTAHGHT(result, levels, theta, nx, ny, nout);
    return 0;
  }
  if (theta < 220 || theta > 500) return 1;
  static constexpr Word known[] = {"PRES", "TEMP", "UGRD", "VGRD", "MIXR", "PSYM"};
  if (std::none_of(std::begin(known), std::end(known), [&](Word k) { return name == k; })) return 1;
  const float th = static_cast<float>(theta);
  FetchBuffers b(nx, ny);
  std::vector<float> scratch(n), scratch2(n);
  // The working list: the lowest level, then every level whose potential
  // temperature can be had.
  if (list.codes.empty()) {
    logline(" NOT ENOUGH DATA AVAILABLE FOR CONVERSION");
    return 2;
  }
  std::vector<Name4> D{list.codes[0]};
  std::vector<int> Dv{list.values.empty() ? 0 : list.values[0]};
  for (std::size_t i = 1; i < list.codes.size(); ++i)
    if (theta_available(b, list.codes[i], hour, scratch.data())) {
      D.push_back(list.codes[i]);
      Dv.push_back(i < list.values.size() ? list.values[i] : 0);
    }
  const int m = static_cast<int>(D.size());
  if (m < 3) {
    logline(" NOT ENOUGH DATA AVAILABLE FOR CONVERSION");
    return 2;
  }
  logline("LEVELS USED= " + std::to_string(m) + " FIRST MANDATORY= 1");
  for (int i = 0; i < m; i += 15) {
    std::string line;
    for (int j = i; j < std::min(m, i + 15); ++j) line += " " + D[static_cast<std::size_t>(j)].str();
    logline(line);
  }
  // Results: 0 until set.
  std::vector<float> rp(n, 0.0f), ru(n, 0.0f), rv(n, 0.0f), rq(n, 0.0f), rm(n, 0.0f);
  std::vector<float> bottom(n), pil(n), piu(n), pit(n);
  bool bottom_substitute = false;
  if (level_fetch(b, "PRES", D[0], hour, bottom.data()) != 0) {
    bottom_substitute = true;
    if (level_fetch(b, "PRES", D[1], hour, bottom.data()) != 0) {
      logline(" PROCESSING TERMINATED - BOTTOM PRESSURE MISSING");
      return 3;
    }
  }
  // The starting level: the second of the list, else the first.
  Slot sa(n), sb(n);
  Slot* lower = &sa;
  Slot* upper = &sb;
  int start = 1;
  if (THETA(lower->th.data(), nx, ny, D[1], hour, 1) != 0) {
    start = 0;
    if (THETA(lower->th.data(), nx, ny, D[0], hour, 1) != 0) {
      logline(" NOT ENOUGH DATA AVAILABLE FOR CONVERSION");
      return 2;
    }
  }
  // Only the fields the result needs are read; the heights decide whether
  // the Montgomery stream function is carried (and with it how points are
  // passed over), so without "PSYM" they are only looked up.
  const bool need_wind = name == Word("UGRD") || name == Word("VGRD");
  const bool need_q = name == Word("MIXR");
  const bool need_m = name == Word("PSYM");
  auto read_rest = [&](Slot& s, std::size_t d, const Slot* below) {
    auto or_below = [&](int st, std::vector<float>& into, const std::vector<float>* from) {
      if (st == 0) return;
      if (from != nullptr) into = *from;
      else std::fill(into.begin(), into.end(), DIAG_MISSING);
    };
    if (need_wind) {
      or_below(level_fetch(b, "UGRD", D[d], hour, s.u.data()), s.u, below ? &below->u : nullptr);
      or_below(level_fetch(b, "VGRD", D[d], hour, s.v.data()), s.v, below ? &below->v : nullptr);
    }
    if (need_q) or_below(MIXR(s.q.data(), nx, ny, D[d], hour, "MIXR"), s.q, below ? &below->q : nullptr);
    s.pi = std::pow(static_cast<float>(Dv[d]), KAPPA);
    s.code = D[d];
  };
  bool lpsym = true;
  auto read_montgomery = [&](Slot& s, std::size_t d) {
    if (!lpsym) return;
    if (!need_m) {
      SwitchGuard check(IFLDCHK, 1);
      lpsym = level_fetch(b, "HGHT", D[d], hour, scratch.data()) == 0;
      return;
    }
    if (level_fetch(b, "HGHT", D[d], hour, scratch.data()) != 0) {
      lpsym = false;
      return;
    }
    montgomery(s.th.data(), scratch.data(), static_cast<float>(Dv[d]), n, s.m.data());
  };
  fetch_or_missing(b, "PRES", D[static_cast<std::size_t>(start)], hour, lower->p.data());
  read_rest(*lower, static_cast<std::size_t>(start), nullptr);
  progress_line(th, D[static_cast<std::size_t>(start)], hour, 0);
  read_montgomery(*lower, static_cast<std::size_t>(start));
  // The potential temperature of the lowest level: a surface colder than it
  // lies below the data and is not made up from the layers above.
  std::vector<float> th_bottom(n, DIAG_MISSING);
  if (start == 0) th_bottom = lower->th;
  else if (THETA(th_bottom.data(), nx, ny, D[0], hour, 1) != 0) th_bottom = lower->th;
  // Points whose surface lies above the highest level read.
  std::vector<unsigned char> above_top(n, 0);
  const int first_k = start + 1;  // 0-based index of the first level read above the start
  const bool kept_for_m = start == 0;
  bool have_older = false;  // the upper slot holds the level below the lower one
  bool first_layer = true;
  ProgressRun progress("ISENTROPIC DATA", m);
  // The potential temperature the look-ahead fetched, kept for the read of
  // that level.
  std::vector<float> ahead(n);
  int ahead_level = -1;
  for (int k = first_k; k < m; ++k) {
    const auto kd = static_cast<std::size_t>(k);
    const bool last = k == m - 1;
    // Look ahead: when no point still searching is colder than theta at the
    // level above this one, the layer up to this level is not needed.  The
    // last layer is always read, so the remaining points are extrapolated
    // from two neighbouring levels.
    if (k < m - 2 && THETA(ahead.data(), nx, ny, D[kd + 1], hour, 1) == 0) {
      ahead_level = k + 1;
      bool needed = false;
      for (std::size_t i = 0; i < n && !needed; ++i)
        needed = !is_missing(ahead[i]) && ahead[i] > th && rp[i] < LOOK_AHEAD;
      if (!needed) {
        char line[120];
        std::snprintf(line, sizeof line, " LAYER BETWEEN %-4.4s AND %-4.4s NOT USED---LOCATED BELOW LEVEL%4d",
                      lower->code.data(), D[kd + 1].data(), theta);
        logline(line);
        continue;
      }
    }
    // Read the level into the other slot.
    if (ahead_level == k) scratch.swap(ahead);
    bool failed = (ahead_level != k && THETA(scratch.data(), nx, ny, D[kd], hour, 1) != 0) ||
                  level_fetch(b, "PRES", D[kd], hour, scratch2.data()) != 0;
    ahead_level = -1;
    if (!failed) {
      upper->th = scratch;
      upper->p = scratch2;
      read_rest(*upper, kd, lower);
      read_montgomery(*upper, kd);
      have_older = true;
    } else {
      // Extrapolate the remaining points from the last layer read; without
      // one nothing can be said.
      if (!have_older) {
        logline(" NOT ENOUGH DATA AVAILABLE FOR CONVERSION");
        return 2;
      }
      std::swap(lower, upper);
    }
    // The points this layer decides.
    const bool pass_allowed = !last && !failed;
    for (std::size_t i = 0; i < n; ++i) {
      float& thl = lower->th[i];
      const float thu = upper->th[i];
      pit[i] = 0.0f;
      pil[i] = NOT_HERE;
      piu[i] = upper->pi;
      const float bot = bottom_substitute ? BOTTOM_SUBSTITUTE : bottom[i];
      if (is_missing(thl) || is_missing(thu) || is_missing(lower->p[i])) continue;
      thl = std::min(thl, thu - STABILITY_STEP);
      if (rp[i] > FOUND) {
        if (lpsym && kept_for_m) {
          pil[i] = lower->pi;
          pit[i] = bot < rp[i] ? PI_BOTTOM : std::pow(rp[i], KAPPA);
        }
        continue;
      }
      if (pass_allowed && th > thu) continue;
      if (pass_allowed && lpsym && !first_layer && thl >= th) continue;
      // Only the last layer read decides a point warmer than its top: the
      // surface lies above the data there.
      if (th > thu) above_top[i] = 1;
      float pi = lower->pi + (th - thl) / (thu - thl) * (upper->pi - lower->pi);
      pi = std::clamp(pi, PI_MIN, PI_MAX);
      float p = std::pow(pi, 3.5f);
      if (thl > th) p = std::min(p, lower->p[i] + EXTRAPOLATION_LIMIT * (thl - th));
      rp[i] = p;
      pil[i] = lower->pi;
      pit[i] = bot < p ? PI_BOTTOM : std::pow(p, KAPPA);
    }
    const int ni = static_cast<int>(n);
    if (need_wind) {
      VINTRP(lower->u.data(), upper->u.data(), pil.data(), piu.data(), pit.data(), ru.data(), ni);
      VINTRP(lower->v.data(), upper->v.data(), pil.data(), piu.data(), pit.data(), rv.data(), ni);
    }
    if (need_q) VINTRP(lower->q.data(), upper->q.data(), pil.data(), piu.data(), pit.data(), rq.data(), ni);
    if (lpsym && need_m)
      VINTSY(lower->m.data(), upper->m.data(), lower->p.data(), upper->p.data(), rp.data(), lower->th.data(),
             upper->th.data(), th, rm.data(), ni);
    progress.step(k);
    first_layer = false;
    const auto left = static_cast<std::size_t>(std::count_if(rp.begin(), rp.end(), [](float v) { return !(v > FOUND); }));
    if (left == 0 || failed || last) {
      const double pct = static_cast<double>(n - left) * 100.0001 / static_cast<double>(n);
      progress_line(th, D[kd], hour, static_cast<int>(pct));
      for (std::size_t i = 0; i < n; ++i) rp[i] = std::min(rp[i], bottom[i]);
      break;
    }
    std::swap(lower, upper);
  }
  if (name == Word("PSYM") && !lpsym) {
    logline(" NO HEIGHTS FOR THE MONTGOMERY STREAM FUNCTION");
    return 1;
  }
  logline(" - - - - WRITING ISENTROPIC DATA TO OUTPUT - - - - ");
  // A surface outside the data at every point gives no value anywhere: why
  // is noted for the fetch that asked for it.
  std::size_t below = 0, above = 0, inside = 0;
  float* pres_plane = name == Word("TEMP") && nplane > 1 ? grid + static_cast<std::size_t>(nplane - 1) * n : nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const float p = rp[i];
    const float t = th * std::pow(p / 1000.0f, KAPPA);
    // Not found, clipped to a bottom of exactly 1000 hPa (below ground), or
    // outside the potential temperatures of the data (below its lowest level
    // or above its highest): no value is made up there.
    const bool outside = above_top[i] != 0 || (!is_missing(th_bottom[i]) && th < th_bottom[i]);
    if (above_top[i] != 0) ++above;
    else if (outside || (p > FOUND && !is_missing(p) && t == th)) ++below;
    else if (p > FOUND && !is_missing(p)) ++inside;
    if (!(p > FOUND) || is_missing(p) || t == th || outside) {
      result[i] = DIAG_MISSING;
      if (pres_plane != nullptr) pres_plane[i] = DIAG_MISSING;
      continue;
    }
    float v = DIAG_MISSING;
    if (name == Word("PRES")) v = p;
    else if (name == Word("TEMP")) v = t;
    else if (name == Word("UGRD")) v = ru[i];
    else if (name == Word("VGRD")) v = rv[i];
    else if (name == Word("MIXR")) v = rq[i] > 1.0E20f ? DIAG_MISSING : rq[i];
    else if (name == Word("PSYM")) v = is_missing(rm[i]) ? DIAG_MISSING : rm[i] / 10.0f;
    result[i] = is_missing(v) ? DIAG_MISSING : v;
    if (pres_plane != nullptr) pres_plane[i] = p;
  }
  if (inside == 0 && below + above > 0)
    note_failure_reason("THE " + std::to_string(theta) + " K SURFACE LIES " +
                        (above == 0 ? "BELOW" : below == 0 ? "ABOVE" : "OUTSIDE") + " THE DATA EVERYWHERE");
  return 0;
}

}  // namespace

void COPY1(const float* src, float* dst, int count) {
  if (g_trace) logline("COPY1 START");
  if (count >= 1) std::copy(src, src + count, dst);
  if (g_trace) logline("COPY1 END");
}

int MAKTHT(std::string_view name_in, float* grid, int n, std::string_view theta_text, std::int16_t hour, int nx,
           int ny) {
  if (g_trace) logline("maktht start " + std::to_string(n));
  int status = 1;
  const std::string name = trimmed(name_in);
  const std::string digits = trimmed(theta_text.substr(0, std::min<std::size_t>(theta_text.size(), 3)));
  const bool numeric = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (numeric && grid != nullptr && points(nx, ny) > 0 && n >= 1) {
    SelectionGuard keep;
    SwitchGuard gathering(IMKTHT, 1);
    ITHKND = 1;
    status = run(name, grid, n, std::stoi(digits), hour, nx, ny);
    if (status == 1 && name != Word("HGHT") && (std::stoi(digits) < 220 || std::stoi(digits) > 500))
      note_failure_reason("THE " + digits + " K SURFACE IS OUTSIDE 220 TO 500 K, THE SURFACES MADE FROM THE PRESSURE "
                          "LEVELS");
  } else if (!numeric) {
    note_failure_reason("I" + std::string(trimmed(theta_text)) +
                        " IS NO ISENTROPIC LEVEL: WRITE I AND THE POTENTIAL TEMPERATURE IN KELVIN (I300)");
  }
  if (status != 0) logline(" NO ISENTROPIC DATA CALCULATED ");
  if (g_trace) logline("maktht end");
  return status;
}

}  // namespace zv

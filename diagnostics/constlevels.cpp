#include "diagnostics/constlevels.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/words.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/moisture.h"
#include "diagnostics/potential.h"

namespace zv {

namespace {

std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// The three digits after the letter of an "H" or "S" code; -1 when they are
// not digits.
int code_digits(const Name4& level) {
  int v = 0;
  for (int i = 1; i < 4; ++i) {
    const char c = level[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool starts(const std::string& s, WordStart p) { return p.begins(s); }

constexpr WordStart kMoistureNames[] = {"RELH", "DWPT", "VAPR", "SVPR", "MIXR", "SMIX",
                                      "SDEF", "SPFH", "LVAP", "DPDP", "WBPT"};

// THETAE of `mode` at the level, with the selection set to it and put back.
int thetae_at(const Name4& code, std::int16_t hour, int mode, float* out, int nx, int ny) {
  SelectionGuard keep;
  GRIDHDR.LEVEL = code;
  GRIDHDR.FHR = hour;
  GRIDHDR.LYROPT = 0;
  GRIDHDR.TIMOPT = 0;
  return THETAE(std::span<float>(out, points(nx, ny)), nx, ny, 1, mode);
}

// The value of `name` at one pressure level (code, pressure `pres`) into out.
// With `thetae` the equivalent-potential-temperature names are known too.
int value_at(FetchBuffers& b, const std::string& name, const Name4& code, int pres, std::int16_t hour,
             bool thetae, float* out) {
  const int nx = b.nx, ny = b.ny;
  const std::size_t n = b.points();
  if (thetae && name == Word("THTEWB")) return thetae_at(code, hour, 4, out, nx, ny);
  if (name == Word("THTAWB")) return MIXR(out, nx, ny, code, hour, name);
  if (starts(name, "PRES")) {
    std::fill(out, out + n, static_cast<float>(pres));
    return 0;
  }
  if (starts(name, "THTA")) return THETA(out, nx, ny, code, hour, 1);
  if (thetae) {
    if (starts(name, "THTE") || starts(name, "EPOT")) return thetae_at(code, hour, 1, out, nx, ny);
    if (starts(name, "THTS")) return thetae_at(code, hour, 2, out, nx, ny);
    if (starts(name, "THTM")) return thetae_at(code, hour, 3, out, nx, ny);
  }
  for (WordStart m : kMoistureNames)
    if (starts(name, m)) return MIXR(out, nx, ny, code, hour, name);
  return level_fetch(b, name == Word("TMPK") ? "TEMP" : name, code, hour, out);
}

// Linear interpolation between two values, missing when either is.
float between(float lo, float hi, double f) {
  if (is_missing(lo) || is_missing(hi)) return DIAG_MISSING;
  return static_cast<float>(lo + f * (static_cast<double>(hi) - lo));
}

}  // namespace

int GETCONSTHGHT(std::string_view name_in, float* out, int nx, int ny, const Name4& level, std::int16_t hour) {
  if (g_trace) logline("getconsthght start");
  auto done = [](int st) {
    if (g_trace) logline("getconsthght end");
    return st;
  };
  const std::size_t n = points(nx, ny);
  if (n == 0 || out == nullptr) return done(1);
  const int digits = code_digits(level);
  if (level[0] != 'H' || digits < 0) {
    logline("GETCONSTHGHT: BAD HEIGHT LEVEL " + level.str());
    return done(1);
  }
  const double ht = 100.0 * digits;
  const std::string name = trimmed(name_in);
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, false) != 0) return done(1);
  const std::vector<Name4>& lv = list.codes;
  const std::size_t nl = lv.size();
  if (nl < 2) {
    logline("GETCONSTHGHT: FEWER THAN TWO PRESSURE LEVELS");
    return done(1);
  }
  FetchBuffers b(nx, ny);
  const float unit = LFEET ? 3.28f : 1.0f;
  auto height = [&](const Name4& code, float* z) {
    const int st = level_fetch(b, "HGHT", code, hour, z);
    if (st == 0 && unit != 1.0f)
      for (std::size_t k = 0; k < n; ++k)
        if (!is_missing(z[k])) z[k] *= unit;
    return st;
  };
  // Per point: 0 not placed, 1 below the ground, 2 above the top, 3 placed
  // with its upper level and the heights of its pair.
  std::vector<char> state(n, 0);
  std::vector<int> upper(n, 0);
  std::vector<float> zlo(n), zhi(n), za(n), zb(n);
  int st = height(Name4(" SFC"), za.data());
  if (st != 0) st = height(lv[1], za.data());
  if (st != 0) return done(st);
  for (std::size_t k = 0; k < n; ++k)
    if (!is_missing(za[k]) && ht < za[k]) state[k] = 1;
  if ((st = height(lv[nl - 1], za.data())) != 0) return done(st);
  for (std::size_t k = 0; k < n; ++k)
    if (state[k] == 0 && !is_missing(za[k]) && ht > za[k]) state[k] = 2;
  std::size_t left = static_cast<std::size_t>(std::count(state.begin(), state.end(), 0));
  // Pairs from the bottom up; each point takes the first pair that brackets
  // it strictly.
  float* lower = za.data();
  float* up = zb.data();
  if (left > 0 && (st = height(lv[0], lower)) != 0) return done(st);
  for (std::size_t kk = 1; kk < nl && left > 0; ++kk) {
    if ((st = height(lv[kk], up)) != 0) return done(st);
    for (std::size_t k = 0; k < n; ++k) {
      if (state[k] != 0 || is_missing(lower[k]) || is_missing(up[k])) continue;
      if (lower[k] < ht && ht < up[k]) {
        state[k] = 3;
        upper[k] = static_cast<int>(kk);
        zlo[k] = lower[k];
        zhi[k] = up[k];
        --left;
      }
    }
    std::swap(lower, up);
  }
  for (std::size_t k = 0; k < n; ++k)
    if (state[k] != 3) out[k] = DIAG_MISSING;
  // The field at each pair that placed a point, from the bottom up; a level
  // shared by two pairs is fetched once.
  std::vector<int> pairs;
  for (std::size_t k = 0; k < n; ++k)
    if (state[k] == 3) pairs.push_back(upper[k]);
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<float> va(n), vb(n);
  float* vlo = va.data();
  float* vhi = vb.data();
  int have = -1;  // the level whose values vhi holds
  for (int kk : pairs) {
    const auto lo = static_cast<std::size_t>(kk - 1), hi = static_cast<std::size_t>(kk);
    if (have == kk - 1) {
      std::swap(vlo, vhi);
    } else if ((st = value_at(b, name, lv[lo], list.values[lo], hour, true, vlo)) != 0) {
      return done(st);
    }
    if ((st = value_at(b, name, lv[hi], list.values[hi], hour, true, vhi)) != 0) return done(st);
    have = kk;
    for (std::size_t k = 0; k < n; ++k)
      if (state[k] == 3 && upper[k] == kk) out[k] = between(vlo[k], vhi[k], (ht - zlo[k]) / (zhi[k] - zlo[k]));
  }
  return done(0);
}

int GETCONSTSIGMA(std::string_view name_in, float* out, int nx, int ny, const Name4& level, std::int16_t hour) {
  if (g_trace) logline("getconstsigma start");
  // The grid's level stays the sigma level asked for (a dump of it is headed
  // S950, not the level of the surface pressure fetched on the way).
  const SelectionGuard keep_level(SelectionGuard::Level);
  auto done = [](int st) {
    if (g_trace) logline("getconstsigma end");
    return st;
  };
  const std::size_t n = points(nx, ny);
  if (n == 0 || out == nullptr) return done(1);
  const int digits = code_digits(level);
  if (level[0] != 'S' || digits < 0) {
    logline("GETCONSTSIGMA: BAD SIGMA LEVEL " + level.str());
    return done(1);
  }
  const double s = digits;
  const std::string name = trimmed(name_in);
  LevelList list;
  if (read_level_list(LevelOrder::Surface, list, false) != 0) return done(1);
  for (const Name4& c : list.codes) logline("LEVELS = " + c.str());
  // The pressure levels, bottom up.
  std::vector<Name4> lv;
  std::vector<int> pv;
  for (std::size_t i = 0; i < list.codes.size(); ++i)
    if (i < list.values.size() && list.values[i] > 0) {
      lv.push_back(list.codes[i]);
      pv.push_back(list.values[i]);
    }
  if (lv.empty()) {
    logline("GETCONSTSIGMA: NO PRESSURE LEVELS");
    return done(1);
  }
  FetchBuffers b(nx, ny);
  std::vector<float> ps(n);
  if (level_fetch(b, "PRES", Name4(" SFC"), hour, ps.data()) != 0) {
    logline("NO SURFACE PRESSURE FOUND...UNABLE TO CALCULATE SIGMA LEVEL");
    return done(1);
  }
  for (float& v : ps)
    if (!is_missing(v) && v > 2000.0f) v *= 0.01f;
  const double ptop = pv.back();
  // Sigma (thousandths) of pressure p at point k; missing where the surface
  // pressure is missing or not above the top.
  auto sigma = [&](double p, std::size_t k) {
    if (is_missing(ps[k]) || !(ps[k] > ptop)) return -1.0;
    return (p - ptop) / (ps[k] - ptop) * 1000.0;
  };
  // Per point: the pair index (0 the surface and the lowest level, j the
  // levels j-1 and j), its lower sigma and the sigma span; -1 not placed.
  std::vector<int> pair(n, -1);
  std::vector<double> slo(n, 0.0), span(n, 1.0);
  std::size_t left = n;
  for (std::size_t k = 0; k < n; ++k) {
    const double sb = sigma(pv[0], k);
    if (sb < 0.0) {
      --left;  // no surface pressure here: stays missing
      pair[k] = -2;
      continue;
    }
    if (sb < s) {
      pair[k] = 0;
      slo[k] = 1000.0;
      span[k] = 1000.0 - sb;
      --left;
    }
  }
  for (std::size_t j = 1; j < lv.size() && left > 0; ++j)
    for (std::size_t k = 0; k < n; ++k) {
      if (pair[k] != -1) continue;
      const double lo = sigma(pv[j - 1], k), hi = sigma(pv[j], k);
      if (hi < s && s < lo) {
        pair[k] = static_cast<int>(j);
        slo[k] = lo;
        span[k] = lo - hi;
        --left;
      }
    }
  for (std::size_t k = 0; k < n; ++k)
    if (pair[k] < 0) out[k] = DIAG_MISSING;
  std::vector<int> used;
  for (int p : pair)
    if (p >= 0) used.push_back(p);
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  std::vector<float> va(n), vb(n);
  float* vlo = va.data();
  float* vhi = vb.data();
  int have = -1;
  int st = 0;
  for (int j : used) {
    const auto hi = static_cast<std::size_t>(j);
    if (j == 0) {
      // The field at the surface: the surface pressure itself for "PRES".
      if (starts(name, "PRES")) {
        std::copy(ps.begin(), ps.end(), vlo);
      } else if (value_at(b, name, Name4(" SFC"), 0, hour, false, vlo) != 0 &&
                 level_fetch_near_ground(b, name == Word("TMPK") ? "TEMP" : name, Name4(" SFC"), hour, vlo) != 0) {
        logline("GETCONSTSIGMA: " + name + " NOT FOUND AT THE SURFACE");
        std::fill(vlo, vlo + n, DIAG_MISSING);
      }
    } else if (have == j - 1) {
      std::swap(vlo, vhi);
    } else if ((st = value_at(b, name, lv[hi - 1], pv[hi - 1], hour, false, vlo)) != 0) {
      return done(st);
    }
    if ((st = value_at(b, name, lv[hi], pv[hi], hour, false, vhi)) != 0) return done(st);
    have = j;
    for (std::size_t k = 0; k < n; ++k)
      if (pair[k] == j) out[k] = between(vlo[k], vhi[k], (slo[k] - s) / span[k]);
  }
  return done(0);
}

}  // namespace zv

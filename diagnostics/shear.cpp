#include "diagnostics/shear.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <limits>
#include <utility>
#include <cstddef>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/gridhdr.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/hooks_data.h"
#include "common/runlog.h"
#include "common/text.h"
#include "common/words.h"
#include "diagnostics/isentropic.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/rowblocks.h"
#include "plot/projections/wind_rot.h"
#include "thermo/soundingparms.h"
#include "thermo/storm_motion.h"

namespace zv {

namespace {

constexpr float MISS = DIAG_MISSING;
constexpr float KNOT_MS = 0.5148f;      // m/s per knot
constexpr float DEVIATION = 7.5f;       // storm motion off the mean wind (m/s)

bool starts(std::string_view s, WordStart p) { return p.begins(s); }

// The vector names and their one-component forms.
bool shrvct(std::string_view nm) { return starts(nm, "SHRVCT"); }

struct Column {
  std::vector<float> p, z, u, v;
  void clear() { p.clear(); z.clear(); u.clear(); v.clear(); }
  std::size_t size() const { return z.size(); }
};

// The levels of point k inside the layer, lowest first; levels with a
// missing pressure, height (except on isentropic surfaces) or wind stay out.
void select(const ColumnStore& s, std::size_t k, const ShearLayer& L, Column& c) {
  c.clear();
  bool started = false;
  const float zs = L.agl && !s.zsfc.empty() ? s.zsfc[k] : 0.0f;
  for (int l = 0; l < s.nlev; ++l) {
    const float p = s.at(l, ColumnStore::P, k), z = s.at(l, ColumnStore::Z, k);
    const float u = s.at(l, ColumnStore::U, k), v = s.at(l, ColumnStore::V, k);
    // An isentropic surface needs no height: its top layer may have none.
    if (any_missing({p, u, v}) || (L.kind != ShearLayer::Isentropic && is_missing(z))) continue;
    bool take = false;
    switch (L.kind) {
      case ShearLayer::Pressure:
        if (!started) started = L.bot_is_first || p == L.bot;
        take = started && p >= L.top;
        if (started && p < L.top) l = s.nlev;
        break;
      case ShearLayer::Height:
        if (!started) started = z - zs >= L.bot;
        take = started && z - zs <= L.top;
        if (started && z - zs > L.top) l = s.nlev;
        break;
      case ShearLayer::Isentropic:
        take = true;
        break;
    }
    if (!take) continue;
    // The ground's level comes first, the pressure levels after it: one
    // under the ground lies below the level taken before it and stays out.
    if (!c.z.empty() && L.kind == ShearLayer::Height && !(z > c.z.back())) continue;
    if (!c.p.empty() && L.kind == ShearLayer::Pressure && !(p < c.p.back())) continue;
    c.p.push_back(p);
    c.z.push_back(z);
    c.u.push_back(u);
    c.v.push_back(v);
  }
}

// Pressure-weighted mean wind of levels 0 .. last; missing with fewer than
// two levels or no pressure depth.
void pmean(const Column& c, std::size_t last, float& um, float& vm) {
  um = vm = MISS;
  if (c.size() < 2 || last < 1) return;
  double su = 0.0, sv = 0.0, sp = 0.0;
  for (std::size_t k = 1; k <= last && k < c.size(); ++k) {
    const double dp = static_cast<double>(c.p[k - 1]) - c.p[k];
    su += 0.5 * (static_cast<double>(c.u[k - 1]) + c.u[k]) * dp;
    sv += 0.5 * (static_cast<double>(c.v[k - 1]) + c.v[k]) * dp;
    sp += dp;
  }
  if (sp == 0.0) return;
  um = static_cast<float>(su / sp);
  vm = static_cast<float>(sv / sp);
}

// The levels of point k at or above its ground, heights above the ground.
void above_ground(const ColumnStore& s, std::size_t k, Column& c) {
  c.clear();
  const float zs = s.zsfc.empty() ? 0.0f : s.zsfc[k];
  for (int l = 0; l < s.nlev; ++l) {
    const float p = s.at(l, ColumnStore::P, k), z = s.at(l, ColumnStore::Z, k);
    const float u = s.at(l, ColumnStore::U, k), v = s.at(l, ColumnStore::V, k);
    if (any_missing({p, z, u, v}) || z < zs) continue;
    if (c.size() > 0 && !(z - zs > c.z.back())) continue;
    c.p.push_back(p);
    c.z.push_back(z - zs);
    c.u.push_back(u);
    c.v.push_back(v);
  }
}

auto profile(const Column& c) {
  return [&c](int i, float& h, float& u, float& v) {
    const auto j = static_cast<std::size_t>(i);
    h = c.z[j];
    u = c.u[j];
    v = c.v[j];
    return true;
  };
}

// Right (sign +1) or left (-1) storm motion of the column above the ground
// (Bunkers et al. 2000, see thermo/storm_motion.h).
void storm(const Column& agl, int sign, float& cx, float& cy) {
  cx = cy = MISS;
  StormMotion m;
  if (!bunkers_motion(static_cast<int>(agl.size()), profile(agl), DEVIATION, m)) return;
  cx = sign > 0 ? m.right_u : m.left_u;
  cy = sign > 0 ? m.right_v : m.left_v;
}

// The winds of the layer [bot, top] m above the ground of the column
// (heights above the ground): interpolated at both ends, the levels
// strictly inside between, the lowest wind standing for the layer below
// it.  False when the column does not reach top.
bool layer_points(const Column& c, float bot, float top, Column& pts) {
  pts.clear();
  const std::size_t n = c.size();
  if (n == 0 || !(top >= bot) || c.z[n - 1] < top) return false;
  auto at = [&](float h) {
    float u = c.u[0], v = c.v[0];
    for (std::size_t k = 1; k < n && h > c.z[k - 1]; ++k) {
      if (h > c.z[k]) continue;
      const float f = (h - c.z[k - 1]) / (c.z[k] - c.z[k - 1]);
      u = c.u[k - 1] + f * (c.u[k] - c.u[k - 1]);
      v = c.v[k - 1] + f * (c.v[k] - c.v[k - 1]);
      break;
    }
    pts.z.push_back(h);
    pts.u.push_back(u);
    pts.v.push_back(v);
  };
  at(bot);
  for (std::size_t k = 0; k < n; ++k)
    if (c.z[k] > bot && c.z[k] < top) {
      pts.z.push_back(c.z[k]);
      pts.u.push_back(c.u[k]);
      pts.v.push_back(c.v[k]);
    }
  at(top);
  return true;
}

// Storm-relative sums over the segments between consecutive points of the
// layer.  shor: the second sum.
float helicity(const Column& pts, float cx, float cy, bool shor) {
  if (pts.size() == 0 || any_missing({cx, cy})) return MISS;
  double sum = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const float u = pts.u[i], v = pts.v[i], pu = pts.u[i - 1], pv = pts.v[i - 1];
    if (shor)
      sum += static_cast<double>(u - cx) * (pu - cx) + cy - static_cast<double>(v - cy) * pv;
    else
      sum += static_cast<double>(u - cx) * (pv - cy) - static_cast<double>(pu - cx) * (v - cy);
  }
  return static_cast<float>(sum);
}

float speed_knots(float u, float v) {
  if (any_missing({u, v})) return MISS;
  return std::sqrt(u * u + v * v) / KNOT_MS;
}

float direction(float u, float v) {
  if (any_missing({u, v})) return MISS;
  const float ang = 0.0f;  // no grid rotation: the barbs use none either
  float dir = MISS;
  GDRCTN(&u, &v, &ang, &dir, 1, 1, 1, 1, 1, 1);
  return dir >= DRCT_MISSING ? MISS : dir;
}

float diff(float a, float b) { return any_missing({a, b}) ? MISS : a - b; }

}  // namespace

int shear_planes(std::string_view nm) {
  static constexpr Word one[] = {"UAVG", "VAVG", "USHR", "VSHR", "BLKS", "TCSH", "RMSU", "RMSV",
                                             "LMSU", "LMSV", "RMSP", "LMSP", "RMDR", "LMDR", "SHER", "SHEL",
                                             "SHOR", "SHOL", "BRSH", "DBRSH"};
  static constexpr Word two[] = {"WAVG", "TSHR", "RMSS", "LMSS", "SRWR", "SRWL"};
  for (auto n : one)
    if (nm == n) return 1;
  for (auto n : two)
    if (nm == n) return 2;
  static constexpr Word vct[] = {"SHRVCT03", "SHRVCT36", "SHRVCT612"};
  for (Word n : vct) {
    const std::string_view b(n.w);
    if (nm == b) return 2;
    if (nm.size() == b.size() + 1 && nm.starts_with(b) && (nm.back() == 'U' || nm.back() == 'V')) return 1;
  }
  return 0;
}

ShearLayer shear_layer(std::string_view nm, const Name4& bot, const Name4& top) {
  ShearLayer L;
  const auto mode_layer = [&] {
    L.kind = ShearLayer::Height;
    L.agl = true;
    L.bot = static_cast<float>(SHRLYR.IBOT);
    L.top = static_cast<float>(SHRLYR.ITOP);
  };
  if (starts(nm, "RM") || starts(nm, "LM") || starts(nm, "SR") || starts(nm, "BL")) {
    if (SHRLYR.MODE != 0) {
      mode_layer();
    } else {
      L.kind = ShearLayer::Height;
      L.agl = true;
      L.bot = 0.0f;
      L.top = 6000.0f;
    }
    return L;
  }
  if (shrvct(nm)) {
    const std::string_view b = nm.substr(6);
    SHRLYR.IBOT = b[0] == '3' ? 3000 : b[0] == '6' ? 6000 : 0;
    SHRLYR.ITOP = b.substr(1).starts_with("12") ? 12000 : b.size() > 1 && b[1] == '6' ? 6000 : 3000;
    SHRLYR.MODE = 3;
    mode_layer();
    return L;
  }
  if (SHRLYR.MODE != 0) {
    mode_layer();
    return L;
  }
  float hb = 0, ht = 0;
  if (bot[0] == 'I' && top[0] == 'I') {
    L.kind = ShearLayer::Isentropic;
    int b = 0, t = 0;
    whole_number(bot.view().substr(1, 3), b);
    whole_number(top.view().substr(1, 3), t);
    L.bot = static_cast<float>(b);
    L.top = static_cast<float>(t);
  } else if (height_code_metres(bot, hb) && height_code_metres(top, ht)) {
    L.kind = ShearLayer::Height;
    L.bot = hb;
    L.top = ht;
  } else {
    L.kind = ShearLayer::Pressure;
    int b = 0, t = 0;
    L.bot_is_first = !whole_number(bot.view(), b);
    whole_number(top.view(), t);
    L.bot = static_cast<float>(b);
    L.top = static_cast<float>(t);
  }
  SHRLYR.IBOT = static_cast<int>(L.bot);
  SHRLYR.ITOP = static_cast<int>(L.top);
  return L;
}

namespace {

// Runs each(k) for every column k of the store on every processor; make
// gives each thread its function (with its own work arrays).
void for_each_column(const ColumnStore& s, const std::function<std::function<void(std::size_t)>()>& make) {
  const std::size_t nx = static_cast<std::size_t>(s.nx);
  run_row_blocks(
      s.ny, s.nx,
      [&]() -> RowWorker {
        auto each = make();
        return [each, nx](int j0, int j1) {
          for (std::size_t k = static_cast<std::size_t>(j0) * nx; k < static_cast<std::size_t>(j1) * nx; ++k) each(k);
        };
      },
      [](std::size_t) {});
}

// The work columns of one thread.
struct Work {
  Column selected, agl, pts;
};

}  // namespace

int shear_from_store(std::string_view nm, const ShearLayer& L, const ColumnStore& s, float* out) {
  const int planes = shear_planes(nm);
  const std::size_t np = s.points();
  if (planes == 0 || nm == Word("BRSH") || nm == Word("DBRSH")) {
    std::fill(out, out + np * static_cast<std::size_t>(std::max(planes, 1)), MISS);
    return 1;
  }
  const bool right = nm[0] == 'R' || nm == Word("SHER") || nm == Word("SHOR") || nm == Word("SRWR");
  float* o1 = out;
  float* o2 = out + np;
  // One column k with the work arrays of the thread.
  auto one = [&](std::size_t k, Work& w) {
    Column& c = w.selected;
    select(s, k, L, c);
    const std::size_t n = c.size();
    float su = n ? c.u[n - 1] - c.u[0] : MISS, sv = n ? c.v[n - 1] - c.v[0] : MISS;
    const bool shear_word =
        nm == Word("USHR") || nm == Word("VSHR") || nm == Word("TSHR") || nm == Word("BLKS") || shrvct(nm);
    if (shear_word && L.kind == ShearLayer::Height) {
      // The wind at the layer's ends, interpolated in height above the
      // ground between the levels around them: a file's levels seldom lie
      // at 3 or 6 km, and the levels nearest inside the layer gave the
      // shear of a thinner layer (at sea level one level fewer than on
      // raised ground).  Missing where the column does not reach the top.
      above_ground(s, k, w.agl);
      const float zs = s.zsfc.empty() || is_missing(s.zsfc[k]) ? 0.0f : s.zsfc[k];
      const float off = L.agl ? 0.0f : zs;
      su = sv = MISS;
      if (layer_points(w.agl, std::max(L.bot - off, 0.0f), L.top - off, w.pts) && w.pts.size() >= 2) {
        const std::size_t m = w.pts.size();
        su = w.pts.u[m - 1] - w.pts.u[0];
        sv = w.pts.v[m - 1] - w.pts.v[0];
      }
    }
    float r1 = MISS, r2 = MISS;
    if (nm == Word("UAVG") || nm == Word("VAVG") || nm == Word("WAVG")) {
      float um = MISS, vm = MISS;
      pmean(c, n ? n - 1 : 0, um, vm);
      r1 = nm == Word("VAVG") ? vm : um;
      r2 = vm;
    } else if (nm == Word("USHR") || nm == Word("VSHR") || nm == Word("TSHR")) {
      r1 = nm == Word("VSHR") ? sv : su;
      r2 = sv;
    } else if (nm == Word("BLKS")) {
      r1 = any_missing({su, sv}) ? MISS : std::sqrt(su * su + sv * sv);
    } else if (nm == Word("TCSH")) {
      if (n) {
        double sum = 0.0;
        const float zs = s.zsfc.empty() ? 0.0f : s.zsfc[k];
        for (std::size_t l = 1; l < n; ++l) {
          sum += std::hypot(c.u[l] - c.u[l - 1], c.v[l] - c.v[l - 1]);
          // The layer top caps the sum by height above the ground; a
          // pressure or isentropic top is no height, and its layer is
          // already cut by the selection.
          if (L.kind == ShearLayer::Height && c.z[l] - zs >= static_cast<float>(SHRLYR.ITOP)) break;
        }
        r1 = static_cast<float>(sum);
      }
    } else if (shrvct(nm)) {
      // The shear vector itself, wind at the top minus wind at the bottom,
      // with its signs: a vector of absolute values points the wrong way.
      r1 = nm.back() == 'V' ? sv : su;
      r2 = sv;
    } else {
      // The storm motions of the whole column above the ground, whatever
      // the layer.
      above_ground(s, k, w.agl);
      float cx = MISS, cy = MISS;
      storm(w.agl, right ? 1 : -1, cx, cy);
      const std::string_view tail = nm.substr(2);
      // The layer above the ground of the helicity and the storm-relative
      // wind: a height layer's bounds, else the selected levels.
      bool have = false;
      const float zs = s.zsfc.empty() ? 0.0f : s.zsfc[k];
      if (L.kind == ShearLayer::Height) {
        const float off = L.agl ? 0.0f : zs;
        have = layer_points(w.agl, std::max(L.bot - off, 0.0f), L.top - off, w.pts);
      } else if (n > 0 && !is_missing(zs)) {
        w.pts.clear();
        for (std::size_t l = 0; l < n; ++l)
          if (c.z[l] >= zs) {
            w.pts.p.push_back(c.p[l]);
            w.pts.z.push_back(c.z[l] - zs);
            w.pts.u.push_back(c.u[l]);
            w.pts.v.push_back(c.v[l]);
          }
        have = w.pts.size() > 0;
      }
      if (tail == WordEnd("SU") || tail == WordEnd("SS")) {
        r1 = cx;
        r2 = cy;
      } else if (tail == WordEnd("SV")) {
        r1 = cy;
      } else if (tail == WordEnd("SP")) {
        r1 = speed_knots(cx, cy);
      } else if (tail == WordEnd("DR")) {
        r1 = direction(cx, cy);
      } else if (nm == Word("SHER") || nm == Word("SHEL") || nm == Word("SHOR") || nm == Word("SHOL")) {
        if (have) r1 = helicity(w.pts, cx, cy, nm[2] == 'O');
      } else if (starts(nm, "SRW") && have) {
        // Mean wind over the height of the layer.
        const std::size_t m = w.pts.size();
        float mu = MISS, mv = MISS;
        if (m == 1) {
          mu = w.pts.u[0];
          mv = w.pts.v[0];
        } else if (w.pts.z[m - 1] > w.pts.z[0]) {
          double su = 0, sv = 0;
          for (std::size_t l = 1; l < m; ++l) {
            const double dz = static_cast<double>(w.pts.z[l]) - w.pts.z[l - 1];
            su += 0.5 * (static_cast<double>(w.pts.u[l]) + w.pts.u[l - 1]) * dz;
            sv += 0.5 * (static_cast<double>(w.pts.v[l]) + w.pts.v[l - 1]) * dz;
          }
          const double depth = static_cast<double>(w.pts.z[m - 1]) - w.pts.z[0];
          mu = static_cast<float>(su / depth);
          mv = static_cast<float>(sv / depth);
        }
        r1 = diff(mu, cx);
        r2 = diff(mv, cy);
      }
    }
    o1[k] = is_missing(r1) ? MISS : r1;
    if (planes == 2) o2[k] = is_missing(r2) ? MISS : r2;
  };
  for_each_column(s, [&]() -> std::function<void(std::size_t)> {
    auto w = std::make_shared<Work>();
    return [&one, w](std::size_t k) { one(k, *w); };
  });
  return 0;
}

void CALCBRSH(float* out, const ColumnStore& s, int mode) {
  if (g_trace) logline("CALCBRSH start ");
  if (mode != 1 && mode != 2) return;
  // Every level from the bottom up: the layer means interpolate the wind at
  // 500 m and at the layer top above the ground of the point.
  ShearLayer L;
  L.kind = ShearLayer::Height;
  L.bot = static_cast<float>(SHRLYR.IBOT);
  L.top = std::numeric_limits<float>::max();
  const float top = static_cast<float>(SHRLYR.ITOP);
  auto one = [&](std::size_t k, Column& c, Column& above) {
    select(s, k, L, c);
    out[k] = MISS;
    const float zs = s.zsfc.empty() ? 0.0f : s.zsfc[k];
    above.clear();
    for (std::size_t l = 0; l < c.size(); ++l) {
      if (c.z[l] < zs) continue;  // below the ground of the point
      above.p.push_back(c.p[l]);
      above.z.push_back(c.z[l]);
      above.u.push_back(c.u[l]);
      above.v.push_back(c.v[l]);
    }
    const float term = brn_shear_term(above.p.data(), above.z.data(), above.u.data(), above.v.data(),
                                      static_cast<int>(above.size()), zs, top);
    if (term != -9999.0f) out[k] = term;
  };
  for_each_column(s, [&]() -> std::function<void(std::size_t)> {
    auto w = std::make_shared<std::pair<Column, Column>>();
    return [&one, w](std::size_t k) { one(k, w->first, w->second); };
  });
  if (g_trace) logline("CALCBRSH end");
}

float brn_ratio(float cape, float shear) {
  if (any_missing({cape, shear})) return MISS;
  if (cape <= 0.0f) return 0.0f;
  if (!(shear > 0.0f)) return 200.1f;
  const float r = cape / shear;
  return r > 200.0f ? 200.1f : r;
}

int CALCBRCH(float* out, const ColumnStore& store, int nx, int ny, int mode) {
  if (g_trace) logline("CALCBRCH start");
  const std::size_t np = store.points();
  CALCCAPE(out, store, 1, nullptr, mode == 2 ? "DBRCH" : "BRCH");
  // The shear term through the wind-profile request, which collects the
  // columns again over its own layer, into a buffer of this routine.
  std::vector<float> term(np, MISS);
  Chars<10> name(mode == 2 ? "DBRSH" : "BRSH");
  const int st = GETSHEAR(name, term.data(), 1, Name4("0000"), Name4("0000"), nx, ny);
  if (st != 0) {
    std::fill(out, out + np, MISS);
    if (g_trace) logline("CALCBRCH end");
    return st;
  }
  for (std::size_t k = 0; k < np; ++k) out[k] = brn_ratio(out[k], term[k]);
  if (g_trace) logline("CALCBRCH end");
  return 0;
}

std::vector<int> isentropic_surfaces(const ShearLayer& L) {
  // The bottom goes to a multiple of 10 K: down from a last digit of 0 to
  // 5, up otherwise.
  const int given = static_cast<int>(std::min(L.bot, L.top));
  const int top = static_cast<int>(std::max(L.bot, L.top));
  const int bot = given % 10 <= 5 ? given - given % 10 : given - given % 10 + 10;
  std::vector<int> v;
  for (int th = bot; th <= top; th += 5) v.push_back(th);
  return v;
}

int isentropic_store(ColumnStore& s, const ShearLayer& L, int nx, int ny) {
  const std::vector<int> surfaces = isentropic_surfaces(L);
  s.nx = nx;
  s.ny = ny;
  s.nlev = 0;
  s.codes.clear();
  s.origin.clear();
  s.zsfc.clear();
  const std::size_t np = s.points();
  s.values.assign(surfaces.size() * ColumnStore::NSLOT * np, MISS);
  static constexpr std::pair<const char*, ColumnStore::Slot> fields[] = {
      {"PRES", ColumnStore::P}, {"HGHT", ColumnStore::Z}, {"UGRD", ColumnStore::U}, {"VGRD", ColumnStore::V}};
  for (const int th : surfaces) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", th);
    for (const auto& [field, slot] : fields) {
      const int st = MAKTHT(field, s.plane(s.nlev, slot), 1, digits, GRIDHDR.FHR, nx, ny);
      if (st != 0) {
        logline(std::string("UNABLE TO CALCULATE PARAMETER - NO ") + field + " ON THE " + digits +
                " K SURFACE");
        return st == 2 ? 2 : 1;
      }
    }
    char code[8];
    std::snprintf(code, sizeof code, "I%03d", th % 1000);
    s.codes.emplace_back(code);
    s.origin.push_back(0.0f);
    ++s.nlev;
  }
  return 0;
}

int GETSHEAR(Chars<10>& name, float* grid, std::int16_t idepth, const Name4& bot, const Name4& top, int nx,
             int ny) {
  IPRGMSG = 0;
  const Chars<10> saved = name;
  const std::string nm(trim(name.view()));
  if (g_trace) logline("GETSHEAR start " + std::to_string(SHRLYR.MODE) + " " + std::to_string(idepth));
  // The 30R75 and 15R85 storm motions are not built here: refused.
  const bool smv = nm == Word("SMV3075") || nm == Word("SMV1585") || nm == Word("SMV3075U") || nm == Word("SMV3075V") ||
                   nm == Word("SMV1585U") || nm == Word("SMV1585V");
  const int planes = smv ? (nm.size() == 7 ? 2 : 1) : std::max(shear_planes(nm), 1);
  const std::size_t np = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  float* out = idepth >= 1 ? grid + static_cast<std::size_t>(idepth - 1) * np : nullptr;
  const auto finish = [&](int st) {
    if (st != 0 && out != nullptr) std::fill(out, out + np * static_cast<std::size_t>(planes), MISS);
    name = saved;
    if (g_trace) logline("GETSHEAR end");
    return st;
  };
  if (out == nullptr || np == 0) {
    logline("GETSHEAR: NO PLANE TO WRITE - NOTHING CALCULATED");
    return finish(1);
  }
  if (smv) {
    logline("GETSHEAR: " + nm + " IS NOT AVAILABLE - NOTHING CALCULATED");
    return finish(1);
  }
  if (shear_planes(nm) == 0) {
    logline("GETSHEAR: " + nm + " IS NOT A WIND PROFILE PARAMETER - NOTHING CALCULATED");
    return finish(1);
  }
  const ShearLayer L = shear_layer(nm, bot, top);
  // Storm motions and what is built on them need heights: refused once on
  // an isentropic layer, and the request ends.
  if (L.kind == ShearLayer::Isentropic && starts(nm, "SH")) {
    const std::string text = "UNABLE TO CALCULATE SHEAR PARAMETER ON ISENTROPIC LEVELS";
    if (g_data_hooks.msgbox) g_data_hooks.msgbox("Error", text, 0, 0);
    logline(text);
    return finish(1);
  }
  if (nm == Word("BRSH") || nm == Word("DBRSH")) {
    SHRLYR.IBOT = 0;
    SHRLYR.ITOP = nm == Word("DBRSH") ? 9000 : 6000;
    SHRLYR.MODE = 1;
  }
  ColumnStore store;
  if (L.kind == ShearLayer::Isentropic) {
    const int st = isentropic_store(store, L, nx, ny);
    if (st != 0) return finish(st);
    return finish(shear_from_store(nm, L, store, out));
  }
  // The ground's level with the pressure levels: the layers above the
  // ground start from the ground's wind.
  const int st = GETPARCEL(store, nx, ny, 0);
  if (st == 1) logline("UNABLE TO CALCULATE PARAMETER - UNABLE TO OPEN FILE");
  if (st == 2) logline("UNABLE TO CALCULATE PARAMETER - NOT ENOUGH LEVELS");
  if (st != 0) return finish(st);
  if (nm == Word("BRSH") || nm == Word("DBRSH")) {
    CALCBRSH(out, store, nm == Word("DBRSH") ? 2 : 1);
    return finish(0);
  }
  return finish(shear_from_store(nm, L, store, out));
}

}  // namespace zv

// Sounding table access of the sounding-analysis module.
#include "thermo/sharp_access.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "common/sharp95.h"
#include "common/text.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_table.h"

namespace zv {

namespace {

constexpr std::int16_t P_PRES = 0, P_HGHT = 1, P_TEMP = 2, P_DWPT = 3, P_DRCT = 4, P_SPED = 5;

// Detailed lines of the access routines: only with the trace flag and the
// module's debug switch.
bool detailed() { return g_trace && LNSDBG; }
void dbg(const char* text, float a, float b = SND_MISSING) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s%g %g", text, static_cast<double>(a), static_cast<double>(b));
  logline(buf);
}

// Coordinate column of a code; -1 for an unknown code.
std::int16_t coord_column(std::int16_t code) {
  if (code == COORD_PRES) return P_PRES;
  if (code == COORD_HGHT) return P_HGHT;
  return -1;
}

// On an indexed table whose coordinate column and column parm are valid in
// every row and the coordinate ordered: the rows GETLEVELINDEX finds at or
// above (direction 1) and at or below the coordinate, from one halving (the
// row below is the row above itself when it lies on the coordinate, else
// the row before it); false (nothing written) on any other table.
bool indexed_pair(std::int16_t parm, float coord, std::int16_t code, int& above, int& below);
// On an indexed table with ordered pressures: std::log(p[r - 1] / p[r]) of
// row r >= 1, the divisor of the ln p weight between the row and the one
// before it (worked out once per column); `up` the ratio the other way,
// std::log(p[r] / p[r - 1]).
float row_log_ratio(int r, bool up);

// The scalar of column parm at the coordinate (0.0 outside its valid range).
float scalar_at(std::int16_t parm, float coord, std::int16_t code) {
  const std::int16_t cc = coord_column(code);
  if (cc < 0 || parm < 0) return SND_MISSING;
  int above = 0, below = 0;
  if (!indexed_pair(parm, coord, code, above, below)) {
    above = GETLEVELINDEX(parm, coord, 1, code);
    below = GETLEVELINDEX(parm, coord, -1, code);
  } else if (above >= 0 && below >= 0 && above != below && code == COORD_PRES) {
    // INTERP_GEN of every row's valid values, its ln p divisor kept per row.
    const float vb = snd_value(below, parm), cb = snd_value(below, cc);
    return vb + std::log(cb / coord) / row_log_ratio(above, false) * (snd_value(above, parm) - vb);
  }
  if (above < 0 || below < 0) return 0.0f;
  if (above == below) return snd_value(above, parm);
  return INTERP_GEN(snd_value(above, parm), snd_value(below, parm), coord, snd_value(above, cc),
                    snd_value(below, cc), code);
}

// The wind components (knots) of row r (kept per row on an indexed table).
void row_components(int r, float& u, float& v);

// Interpolated wind components (knots) at the coordinate; false when the
// wind cannot be bracketed.
bool wind_at(float coord, std::int16_t code, float& u, float& v) {
  const std::int16_t cc = coord_column(code);
  if (cc < 0) return false;
  int above = 0, below = 0;
  const bool indexed = indexed_pair(P_DRCT, coord, code, above, below);
  if (!indexed) {
    above = GETLEVELINDEX(P_DRCT, coord, 1, code);
    below = GETLEVELINDEX(P_DRCT, coord, -1, code);
  }
  if (above < 0 || below < 0) return false;
  float ua = 0, va = 0;
  row_components(above, ua, va);
  if (above == below) {
    u = ua;
    v = va;
    return true;
  }
  float ub = 0, vb = 0;
  row_components(below, ub, vb);
  const float ca = snd_value(above, cc), cb = snd_value(below, cc);
  if (code == COORD_PRES && QC(ua) && QC(ub) && QC(va) && QC(vb) && QC(ca) && QC(cb)) {
    // INTERP_GEN's ln p weight, worked out once for both components (its
    // divisor kept per row on an indexed table).
    const float f = std::log(cb / coord) / (indexed ? row_log_ratio(above, false) : std::log(cb / ca));
    u = ub + f * (ua - ub);
    v = vb + f * (va - vb);
    return true;
  }
  u = INTERP_GEN(ua, ub, coord, ca, cb, code);
  v = INTERP_GEN(va, vb, coord, ca, cb, code);
  return true;
}

float var_at(std::int16_t parm, float coord, std::int16_t code) {
  if ((parm == P_PRES && code == COORD_PRES) || (parm == P_HGHT && code == COORD_HGHT)) return coord;
  if (coord_column(code) < 0 || snd_count() == 0) return SND_MISSING;
  if (parm == P_DRCT || parm == P_SPED) {
    float u = 0, v = 0;
    if (!wind_at(coord, code, u, v)) return SND_MISSING;
    return parm == P_DRCT ? ANGLE(u, v) : std::sqrt(u * u + v * v);
  }
  if (parm == P_PRES) return I_PRES(coord);
  return scalar_at(parm, coord, code);
}

float traced_var(const char* start, const char* end, std::int16_t parm, float coord, std::int16_t code) {
  if (!detailed()) return var_at(parm, coord, code);
  dbg(start, coord, code);
  const float r = var_at(parm, coord, code);
  dbg(end, r);
  return r;
}

}  // namespace

std::int16_t GETPARMINDEX(std::string_view name) {
  static constexpr std::string_view names[] = {"PRES", "HGHT", "TEMP", "DWPT", "DRCT", "SPED"};
  for (std::int16_t k = 0; k < 6; ++k)
    if (kw_equal(name, names[k])) return k;
  return -1;
}

std::int16_t SFC() {
  const int n = snd_count();
  for (int r = 0; r < n; ++r)
    if (QC(snd_value(r, P_TEMP))) return static_cast<std::int16_t>(r);
  return 0;
}

namespace {

// The description of the table index_sounding_rows made.
struct RowIndex {
  bool on = false;
  bool valid[6] = {};      // every row of the column valid
  bool ordered[2] = {};    // pressure strictly falling, height strictly rising
  // The virtual temperature at each row's own pressure, NaN until asked
  // (the lifts ask it at every row, for every parcel of a column).
  std::vector<float> vtmp;
  bool all_vtmp = false;  // every row's worked out
  // The lowest sounding value at the rows, virtual [0] and plain [1]; NaN
  // until asked.
  float lowest[2] = {NAN, NAN};
  // Each row's wind components, NaN until asked.
  std::vector<float> wu, wv;
  // Each row's std::log(p[r] / p[r - 1]) (the reverse of pair_log's),
  // NaN until asked.
  std::vector<float> ln_up;
  // The last winds I_WNDUV gave (the composites ask the same pressures
  // again: a layer's base for its mean, its shear and its helicity).
  struct KeptWind {
    bool used = false;
    float p = 0.0f, u = 0.0f, v = 0.0f;
  };
  static constexpr int kWindSlots = 4;
  KeptWind winds[kWindSlots];
  int next_wind = 0;
  // The dry ascent's values by pressure (indexed_dry_env): entries of
  // another column (generation) count as empty.
  struct DryEnv {
    std::uint32_t generation = 0;
    float p = 0.0f, h = 0.0f, th = 0.0f, vth = 0.0f;
    bool has_vth = false;
  };
  static constexpr int kDrySlots = 256;
  std::vector<DryEnv> dry = std::vector<DryEnv>(kDrySlots);
  // Per pair of neighbouring rows, a bound of the dry ascent's sounding
  // values between them (indexed_dry_env_max); NaN until asked.
  std::vector<float> dry_max;
  std::vector<float> dry_row_theta;  // FTHETA(p, T, 1000) of each row, NaN until asked
  std::vector<float> pair_log;       // log(p[r] / p[r + 1]) of each pair of rows, NaN until asked
  std::uint32_t generation = 0;
  IndexedStart most_unstable;
  IndexedLifts lifts;
  IndexedAnswers answers;
};
thread_local RowIndex t_index;

}  // namespace

namespace {
float vtmp_at(float coord, std::int16_t code);
}  // namespace

void index_sounding_rows() {
  RowIndex& x = t_index;
  const int n = snd_count();
  // The table's rows as snd_value reads them (the block looked up once).
  const auto& rows = SHARP95_STRUCT.sounding_table;
  auto value = [&rows](int r, int c) { return rows[r][c + 1]; };
  for (int c = 0; c < 6; ++c) {
    bool ok = true;
    for (int r = 0; r < n && ok; ++r) ok = QC(value(r, c));
    x.valid[c] = ok;
  }
  bool falling = x.valid[P_PRES], rising = x.valid[P_HGHT];
  for (int r = 1; r < n; ++r) {
    falling = falling && value(r, P_PRES) < value(r - 1, P_PRES);
    rising = rising && value(r, P_HGHT) > value(r - 1, P_HGHT);
  }
  x.ordered[0] = falling;
  x.ordered[1] = rising;
  // What the column's lifts keep: nothing yet.
  x.lowest[0] = x.lowest[1] = NAN;
  ++x.generation;
  x.wu.assign(static_cast<std::size_t>(std::max(n, 0)), NAN);
  x.wv.assign(static_cast<std::size_t>(std::max(n, 0)), NAN);
  x.ln_up.assign(static_cast<std::size_t>(std::max(n, 0)), NAN);
  for (RowIndex::KeptWind& w : x.winds) w.used = false;
  x.answers.set = false;
  for (auto& a : x.answers.row) a.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
  x.vtmp.assign(static_cast<std::size_t>(std::max(n, 0)), NAN);
  x.dry_max.assign(static_cast<std::size_t>(std::max(n - 1, 0)), NAN);
  x.dry_row_theta.assign(static_cast<std::size_t>(std::max(n, 0)), NAN);
  x.pair_log.assign(static_cast<std::size_t>(std::max(n - 1, 0)), NAN);
  x.all_vtmp = false;
  x.most_unstable = IndexedStart{};
  // The kept lifts are read only where marked used.
  for (IndexedLift& l : x.lifts.slot) l.used = false;
  x.lifts.next = 0;
  x.on = true;
}

IndexedLifts* indexed_lifts() { return t_index.on ? &t_index.lifts : nullptr; }

namespace {

void row_components(int r, float& u, float& v) {
  RowIndex& x = t_index;
  const auto k = static_cast<std::size_t>(r);
  const bool kept = x.on && r >= 0 && k < x.wu.size();
  if (kept && !std::isnan(x.wu[k]) && !std::isnan(x.wv[k])) {
    u = x.wu[k];
    v = x.wv[k];
    return;
  }
  float d = snd_value(r, P_DRCT);
  const float s = snd_value(r, P_SPED);
  u = UCOMP(d, s);
  v = VCOMP(d, s);
  if (kept) {
    x.wu[k] = u;
    x.wv[k] = v;
  }
}

}  // namespace

namespace {

bool indexed_pair(std::int16_t parm, float coord, std::int16_t code, int& above, int& below) {
  const std::int16_t cc = coord_column(code);
  const RowIndex& x = t_index;
  if (cc < 0 || parm < 0 || parm > 5 || !x.on || !x.ordered[cc] || !x.valid[parm]) return false;
  above = GETLEVELINDEX(parm, coord, 1, code);
  if (above < 0) below = -1;  // not read: nothing lies at or above
  else below = snd_value(above, cc) == coord ? above : above - 1;
  return true;
}

float row_log_ratio(int r, bool up) {
  RowIndex& x = t_index;
  if (r < 1) return NAN;
  // Downwards the pair's entry of pair_log (row r - 1 and row r).
  const auto k = static_cast<std::size_t>(up ? r : r - 1);
  std::vector<float>& kept = up ? x.ln_up : x.pair_log;
  const float lower = snd_value(r - 1, P_PRES), upper = snd_value(r, P_PRES);
  if (!x.on || k >= kept.size()) return up ? std::log(upper / lower) : std::log(lower / upper);
  float& v = kept[k];
  if (std::isnan(v)) v = up ? std::log(upper / lower) : std::log(lower / upper);
  return v;
}

}  // namespace

IndexedAnswers* indexed_energy_answers() { return t_index.on ? &t_index.answers : nullptr; }

IndexedStart* indexed_most_unstable_start() { return t_index.on ? &t_index.most_unstable : nullptr; }

void drop_sounding_index() { t_index.on = false; }

namespace {
thread_local bool t_unread = false;
}  // namespace

bool module_results_unread() { return t_unread && !g_trace; }
ModuleResultsUnreadScope::ModuleResultsUnreadScope(bool unread) : saved_(t_unread) { t_unread = unread; }
ModuleResultsUnreadScope::~ModuleResultsUnreadScope() { t_unread = saved_; }

std::int16_t GETLEVELINDEX(std::int16_t parm, float coord, std::int16_t direction, std::int16_t code) {
  const std::int16_t cc = coord_column(code);
  if (cc < 0 || parm < 0 || parm > 5) return -1;
  const int n = snd_count();
  const bool pres = code == COORD_PRES;
  const RowIndex& x = t_index;
  if (x.on && x.ordered[cc] && x.valid[parm]) {
    // Every row qualifies and the coordinate is ordered: the rows "at or
    // above" the coordinate are a tail, those "at or below" a head.
    auto above = [&](int r) {
      const float c = snd_value(r, cc);
      return pres ? c <= coord : c >= coord;
    };
    auto below = [&](int r) {
      const float c = snd_value(r, cc);
      return pres ? c >= coord : c <= coord;
    };
    int lo = 0, hi = n;
    if (direction == 1) {
      // The first row of the tail.
      while (lo < hi) {
        const int m = (lo + hi) / 2;
        if (above(m)) hi = m;
        else lo = m + 1;
      }
      return lo < n ? static_cast<std::int16_t>(lo) : static_cast<std::int16_t>(-1);
    }
    // The last row of the head.
    while (lo < hi) {
      const int m = (lo + hi) / 2;
      if (below(m)) lo = m + 1;
      else hi = m;
    }
    return static_cast<std::int16_t>(lo - 1);
  }
  if (direction == 1) {
    for (int r = 0; r < n; ++r) {
      const float c = snd_value(r, cc);
      if (!QC(c) || !QC(snd_value(r, parm))) continue;
      if (pres ? c <= coord : c >= coord) return static_cast<std::int16_t>(r);
    }
  } else {
    for (int r = n - 1; r >= 0; --r) {
      const float c = snd_value(r, cc);
      if (!QC(c) || !QC(snd_value(r, parm))) continue;
      if (pres ? c >= coord : c <= coord) return static_cast<std::int16_t>(r);
    }
  }
  return -1;
}

float INTERP_GEN(float v_above, float v_below, float target, float c_above, float c_below, std::int16_t code) {
  if (!QC(v_above) || !QC(v_below) || !QC(c_above) || !QC(c_below)) return SND_MISSING;
  if (code == COORD_HGHT) return v_below + (target - c_below) / (c_above - c_below) * (v_above - v_below);
  if (code == COORD_PRES)
    return v_below + std::log(c_below / target) / std::log(c_below / c_above) * (v_above - v_below);
  return SND_MISSING;
}

float I_VAR(std::string_view name, float coord, std::int16_t code) {
  const std::int16_t parm = GETPARMINDEX(name);
  if (!detailed()) return parm < 0 ? SND_MISSING : var_at(parm, coord, code);
  logline("NC-i_var start " + std::string(name) + " " + std::to_string(coord) + " " + std::to_string(code));
  const float r = parm < 0 ? SND_MISSING : var_at(parm, coord, code);
  dbg("NC-i_var end ", r);
  return r;
}

float I_HGHT(float coord, std::int16_t code) {
  return traced_var("NC-i_hght start ", "NC-i_hght end ", P_HGHT, coord, code);
}
float I_TEMP(float coord, std::int16_t code) { return var_at(P_TEMP, coord, code); }
float I_DWPT(float coord, std::int16_t code) { return var_at(P_DWPT, coord, code); }
float I_WSPD(float coord, std::int16_t code) {
  return traced_var("NC-i_wspd start ", "NC-i_wspd end ", P_SPED, coord, code);
}
float I_WDIR(float coord, std::int16_t code) { return var_at(P_DRCT, coord, code); }
// A named routine of the program; only tests/thermo/test_sharp_access.cpp calls it.
float I_OMEG(float coord, std::int16_t code) { return I_VAR("OMEG", coord, code); }

float I_PRES(float hght) {
  if (detailed()) dbg("NC-i_pres start ", hght);
  float result = SND_MISSING;
  const int n = snd_count();
  int above = -1, below = -1;
  const RowIndex& x = t_index;
  if (x.on && x.ordered[1] && x.valid[P_PRES]) {
    // Heights rising strictly, every row valid: the first row at or above
    // the height by halving; the last at or below it is that row (same
    // height) or the one before.
    int lo = 0, hi = n;
    while (lo < hi) {
      const int m = (lo + hi) / 2;
      if (snd_value(m, P_HGHT) >= hght) hi = m;
      else lo = m + 1;
    }
    if (lo < n) above = lo;
    below = above >= 0 && snd_value(above, P_HGHT) == hght ? above : (above >= 0 ? above - 1 : -1);
    if (above < 0 && n > 0 && snd_value(n - 1, P_HGHT) <= hght) below = n - 1;
  } else {
    for (int r = 0; r < n && above < 0; ++r) {
      const float h = snd_value(r, P_HGHT);
      if (QC(h) && h >= hght && QC(snd_value(r, P_PRES))) above = r;
    }
    for (int r = n - 1; r >= 0 && below < 0; --r) {
      const float h = snd_value(r, P_HGHT);
      if (QC(h) && h <= hght && QC(snd_value(r, P_PRES))) below = r;
    }
  }
  if (above >= 0 && below >= 0) {
    const float pa = snd_value(above, P_PRES), pb = snd_value(below, P_PRES);
    if (above == below) {
      result = pa;
    } else {
      const float ha = snd_value(above, P_HGHT), hb = snd_value(below, P_HGHT);
      const float lr = x.on && below == above - 1 ? row_log_ratio(above, true) : std::log(pa / pb);
      result = pb * std::exp(lr * (hght - hb) / (ha - hb));
    }
  }
  if (detailed()) dbg("NC-i_pres end ", result);
  return result;
}

namespace {

float vtmp_at(float coord, std::int16_t code) {
  const float t = I_TEMP(coord, code);
  const float td = I_DWPT(coord, code);
  if (QC(td)) return QC(coord) ? VIRTEMP(coord, t, td) : SND_MISSING;
  return QC(t) ? t : SND_MISSING;
}

}  // namespace

float I_VTMP(float coord, std::int16_t code) {
  // At a row's own pressure of an indexed table: the row's value, worked
  // out once.
  RowIndex& x = t_index;
  if (code == COORD_PRES && x.on && x.ordered[0] && x.valid[P_TEMP] && x.valid[P_DWPT]) {
    const int r = GETLEVELINDEX(P_TEMP, coord, 1, code);
    if (r >= 0 && static_cast<std::size_t>(r) < x.vtmp.size() && snd_value(r, P_PRES) == coord) {
      float& v = x.vtmp[static_cast<std::size_t>(r)];
      if (std::isnan(v)) v = vtmp_at(coord, code);
      return v;
    }
  }
  return vtmp_at(coord, code);
}

bool indexed_levels_at(float p, float& z, float& t, float& td) {
  RowIndex& x = t_index;
  if (!x.on || !x.ordered[0] || !x.valid[P_HGHT] || !x.valid[P_TEMP] || !x.valid[P_DWPT]) return false;
  const int n = snd_count();
  // The table's rows read in place (snd_value(r, c) is rows[r][c + 1]).
  const auto& rows = SHARP95_STRUCT.sounding_table;
  auto val = [&rows](int r, int c) { return rows[r][c + 1]; };
  // The first row at or above p; the pressures fall strictly, so the row at
  // or below it is that row itself (same pressure) or the one before.
  int lo = 0, hi = n;
  while (lo < hi) {
    const int m = (lo + hi) / 2;
    if (val(m, P_PRES) <= p) hi = m;
    else lo = m + 1;
  }
  const int above = lo < n ? lo : -1;
  if (above < 0) {
    z = t = td = 0.0f;
    return true;
  }
  const float ca = val(above, P_PRES);
  if (ca == p) {
    z = val(above, P_HGHT);
    t = val(above, P_TEMP);
    td = val(above, P_DWPT);
    return true;
  }
  const int below = above - 1;
  if (below < 0) {
    z = t = td = 0.0f;
    return true;
  }
  // INTERP_GEN's ln p weight, worked out once for the three columns (the
  // logarithm of the pair's pressure ratio kept per pair for the column).
  const float cb = val(below, P_PRES);
  float span = NAN;
  if (static_cast<std::size_t>(below) < x.pair_log.size()) span = x.pair_log[static_cast<std::size_t>(below)];
  if (std::isnan(span)) {
    span = std::log(cb / ca);
    if (static_cast<std::size_t>(below) < x.pair_log.size()) x.pair_log[static_cast<std::size_t>(below)] = span;
  }
  const float f = std::log(cb / p) / span;
  auto at = [&](std::int16_t c) {
    const float vb = val(below, c);
    return vb + f * (val(above, c) - vb);
  };
  z = at(P_HGHT);
  t = at(P_TEMP);
  td = at(P_DWPT);
  return true;
}

bool indexed_env_at(float p, bool virtual_t, float& h, float& env) {
  float t = 0, td = 0;
  if (!indexed_levels_at(p, h, t, td)) return false;
  // As vtmp_at: the virtual temperature where the dew point is valid.
  if (!virtual_t) env = t;
  else if (QC(td)) env = QC(p) ? VIRTEMP(p, t, td) : SND_MISSING;
  else env = QC(t) ? t : SND_MISSING;
  return true;
}

bool indexed_dry_env(float p, bool virtual_t, float& h, float& th) {
  RowIndex& x = t_index;
  if (!x.on || !x.ordered[0] || !x.valid[P_HGHT] || !x.valid[P_TEMP] || !x.valid[P_DWPT]) return false;
  float z = 0, t = 0, td = 0;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &p, sizeof bits);
  const std::uint32_t slot0 = (bits * 2654435761u) >> 24;
  RowIndex::DryEnv* free_slot = nullptr;
  for (std::uint32_t k = 0; k < 8; ++k) {
    RowIndex::DryEnv& e = x.dry[(slot0 + k) % RowIndex::kDrySlots];
    if (e.generation != x.generation) {
      if (free_slot == nullptr) free_slot = &e;
      continue;
    }
    if (e.p != p) continue;
    h = e.h;
    if (!virtual_t) {
      th = e.th;
      return true;
    }
    if (!e.has_vth) {
      indexed_levels_at(p, z, t, td);
      e.vth = VIRTEMP(p, e.th, td);
      e.has_vth = true;
    }
    th = e.vth;
    return true;
  }
  indexed_levels_at(p, z, t, td);
  const float plain = FTHETA(p, t, 1000.0f);
  const float vth = virtual_t ? VIRTEMP(p, plain, td) : 0.0f;
  h = z;
  th = virtual_t ? vth : plain;
  if (free_slot != nullptr) {
    free_slot->generation = x.generation;
    free_slot->p = p;
    free_slot->h = z;
    free_slot->th = plain;
    free_slot->vth = vth;
    free_slot->has_vth = virtual_t;
  }
  return true;
}

bool indexed_lcl_env(float p, bool virtual_t, float theta_f, float& h, float& dry_th, float& env) {
  float t = 0, td = 0;
  if (!indexed_levels_at(p, h, t, td)) return false;
  // FTHETA(p, t, 1000) and the two virtual temperatures of one dew point.
  const float plain = QC(p) && QC(t) ? theta_with_factor(t, theta_f) : SND_MISSING;
  if (!virtual_t) {
    dry_th = plain;
    env = t;
    return true;
  }
  float vt = 0;
  virtemp_pair(p, plain, t, td, dry_th, vt);
  // As indexed_env_at: the virtual temperature where the dew point is valid.
  env = QC(td) ? (QC(p) ? vt : SND_MISSING) : (QC(t) ? t : SND_MISSING);
  return true;
}

namespace {

// An upper bound of the virtual potential temperature indexed_dry_env gives
// at any pressure between rows i and i + 1 (above), +infinity outside the
// ranges the bound holds in.  Temperature and dew point are linear in ln p
// between the rows, so each lies between its values at the two rows.  The
// potential temperature (T + 273.15) (1000 / p)^k, k = 0.2857143, is then
// at most the larger of its values at the rows plus its bend over the pair:
// as a function of s = ln p its second derivative is above
// -(1000 / p)^k (2 k b - k^2 T) for T in kelvin and b = dT / ds, so it
// rises above the chord by at most that times (ds)^2 / 8, which is below
// 1.5 max(0, 2 k dT ds) / 8 (p >= 250 hPa; dT the temperature difference of
// the rows, ds = ln(pb / pa) at most (pb - pa) / pa).  The mixing ratio
// rises with the dew point and falls with the pressure (MIXRATIO, dew points
// -100 to 45 C above 250 hPa), so the dew point's at the upper row bounds
// it, and the virtual temperature rises with both.  Small margins cover the
// rounding of the single-precision values.
// FTHETA(p, T, 1000) of row r, kept per row for the column.
float row_theta(int r) {
  float& th = t_index.dry_row_theta[static_cast<std::size_t>(r)];
  if (std::isnan(th)) th = FTHETA(snd_value(r, P_PRES), snd_value(r, P_TEMP), 1000.0f);
  return th;
}

float dry_pair_bound(int i) {
  const auto& rows = SHARP95_STRUCT.sounding_table;
  auto val = [&rows](int r, int c) { return rows[r][c + 1]; };
  const float pb = val(i, P_PRES), pa = val(i + 1, P_PRES);
  const float tb = val(i, P_TEMP), ta = val(i + 1, P_TEMP);
  const float db = val(i, P_DWPT), da = val(i + 1, P_DWPT);
  const float dmax = std::max(da, db), dmin = std::min(da, db);
  if (!(pa >= 250.0f && pa < pb && pb <= 1100.0f && dmax <= 45.0f && dmin >= -100.0f &&
        std::min(ta, tb) > -150.0f && std::max(ta, tb) < 100.0f))
    return INFINITY;
  constexpr double k = 0.2857143;
  const double ds = (static_cast<double>(pb) - pa) / pa;
  const double bend = 1.5 * std::max(0.0, 2.0 * k * (static_cast<double>(tb) - ta) * ds) / 8.0;
  const double th = std::max<double>(row_theta(i + 1), row_theta(i)) + bend + 0.01;
  const double w = 0.001 * MIXRATIO(pa, dmax) * 1.001;
  if (!(w >= 0.0 && w < 0.1)) return INFINITY;
  const double v = (th + 273.15) * (1.0 + w / 0.62197) / (1.0 + w) - 273.15 + 0.01;
  return static_cast<float>(v) + 0.001f;
}

}  // namespace

bool indexed_dry_env_max(float p_top, float p_bottom, float& vmax) {
  RowIndex& x = t_index;
  const int n = snd_count();
  if (!x.on || !x.ordered[0] || !x.ordered[1] || !x.valid[P_HGHT] || !x.valid[P_TEMP] || !x.valid[P_DWPT] ||
      n < 2 || x.dry_max.size() + 1 != static_cast<std::size_t>(n))
    return false;
  const auto& rows = SHARP95_STRUCT.sounding_table;
  auto pres = [&rows](int r) { return rows[r][P_PRES + 1]; };
  if (!(p_top <= p_bottom && p_bottom <= pres(0) && p_top >= pres(n - 1))) return false;
  float m = -INFINITY;
  // The pairs whose pressures overlap p_top..p_bottom (a row's own pressure
  // is an end of the pairs on both sides of it).
  for (int i = 0; i + 1 < n && pres(i) > p_top; ++i) {
    if (!(pres(i + 1) < p_bottom)) continue;
    float& b = x.dry_max[static_cast<std::size_t>(i)];
    if (std::isnan(b)) b = dry_pair_bound(i);
    m = std::max(m, b);
  }
  if (!(m > -INFINITY && m < INFINITY)) return false;
  vmax = m;
  return true;
}

bool indexed_row_env(int r, bool virtual_t, float& env) {
  RowIndex& x = t_index;
  if (!x.on || !x.ordered[0] || !x.valid[P_TEMP] || !x.valid[P_DWPT] || r < 0 ||
      static_cast<std::size_t>(r) >= x.vtmp.size())
    return false;
  if (!virtual_t) {
    env = snd_value(r, P_TEMP);
    return true;
  }
  float& v = x.vtmp[static_cast<std::size_t>(r)];
  // At a row's own pressure the interpolators read that row (the pressures
  // fall strictly and every value is valid): vtmp_at's value from the row.
  if (std::isnan(v)) v = VIRTEMP(snd_value(r, P_PRES), snd_value(r, P_TEMP), snd_value(r, P_DWPT));
  env = v;
  return true;
}

const float* indexed_row_envs(bool virtual_t) {
  RowIndex& x = t_index;
  const int n = snd_count();
  if (!virtual_t || !x.on || !x.ordered[0] || !x.valid[P_TEMP] || !x.valid[P_DWPT] ||
      static_cast<std::size_t>(n) != x.vtmp.size())
    return nullptr;
  if (!x.all_vtmp) {
    float v = 0;
    for (int r = 0; r < n; ++r) indexed_row_env(r, true, v);
    x.all_vtmp = true;
  }
  return x.vtmp.data();
}

bool indexed_lowest_env(bool virtual_t, float& lowest) {
  RowIndex& x = t_index;
  if (!x.on || !x.ordered[0] || !x.ordered[1] || !x.valid[P_TEMP] || !x.valid[P_DWPT]) return false;
  float& v = x.lowest[virtual_t ? 0 : 1];
  if (std::isnan(v)) {
    const int n = snd_count();
    const float* envs = indexed_row_envs(virtual_t);
    const auto& rows = SHARP95_STRUCT.sounding_table;
    float m = INFINITY;
    for (int r = 0; r < n; ++r) {
      float e = rows[r][P_TEMP + 1];
      if (envs != nullptr) e = envs[r];
      else if (virtual_t) indexed_row_env(r, true, e);
      // A value out of range bounds nothing.
      if (!QC(e)) {
        m = -INFINITY;
        break;
      }
      m = std::min(m, e);
    }
    v = m;
  }
  lowest = v;
  return lowest > -INFINITY;
}

// A missing direction or speed gives a missing component (not a component
// made of -9999 values).
float I_WNDU(float pres, std::int16_t /*code*/) {
  float d = I_WDIR(pres, COORD_PRES);
  const float s = I_WSPD(pres, COORD_PRES);
  if (detailed()) dbg("NC-i_wndu start i_wndu: fs,d = ", s, d);
  const float u = QC(d) && QC(s) ? UCOMP(d, s) : SND_MISSING;
  if (detailed()) dbg("NC-i_wndu end ", u);
  return u;
}

void I_WNDUV(float pres, float& u, float& v) {
  if (detailed()) {
    u = I_WNDU(pres, COORD_PRES);
    v = I_WNDV(pres, COORD_PRES);
    return;
  }
  RowIndex& x = t_index;
  if (x.on)
    for (const RowIndex::KeptWind& w : x.winds)
      if (w.used && std::memcmp(&w.p, &pres, sizeof pres) == 0) {
        u = w.u;
        v = w.v;
        return;
      }
  float wu = 0, wv = 0;
  if (snd_count() == 0 || !wind_at(pres, COORD_PRES, wu, wv)) {
    u = v = SND_MISSING;
  } else {
    float du = ANGLE(wu, wv), dv = du;
    const float s = std::sqrt(wu * wu + wv * wv);
    const bool ok = QC(du) && QC(s);
    u = ok ? UCOMP(du, s) : SND_MISSING;
    v = ok ? VCOMP(dv, s) : SND_MISSING;
  }
  if (x.on) {
    x.winds[x.next_wind] = {true, pres, u, v};
    x.next_wind = (x.next_wind + 1) % RowIndex::kWindSlots;
  }
}

float I_WNDV(float pres, std::int16_t /*code*/) {
  float d = I_WDIR(pres, COORD_PRES);
  const float s = I_WSPD(pres, COORD_PRES);
  return QC(d) && QC(s) ? VCOMP(d, s) : SND_MISSING;
}

float AGL(float hght) {
  if (detailed()) dbg("NC-agl start ", hght);
  float r = 0.0f;
  if (hght > 0.0f) {
    const float hs = snd_count() > 0 ? snd_value(SFC(), P_HGHT) : SND_MISSING;
    r = QC(hs) ? hght - hs : SND_MISSING;
  }
  if (detailed()) dbg("NC-agl end ", r);
  return r;
}

float MSL(float hght) {
  if (detailed()) dbg("NC-msl start ", hght);
  float r = SND_MISSING;
  if (QC(hght)) {
    const float hs = snd_count() > 0 ? snd_value(SFC(), P_HGHT) : SND_MISSING;
    if (QC(hs)) r = hght + hs;
  }
  if (detailed()) dbg("NC-msl END ", r);
  return r;
}

}  // namespace zv

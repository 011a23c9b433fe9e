#include "diagnostics/gridcape.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/cdspknd.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/prclset.h"
#include "common/progress.h"
#include "common/logcapture.h"
#include "common/runlog.h"
#include "common/sharp95.h"
#include "common/fieldwords.h"
#include "common/words.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/rowblocks.h"
#include "diagnostics/shear.h"
#include "diagnostics/stability.h"
#include "thermo/convect.h"
#include "thermo/lids.h"
#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/soundingparms.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float MISS = DIAG_MISSING;
constexpr float KNOTS = 1.9425f;  // knots per m/s: the index driver reads speeds in knots
// The largest column store a request may make (bytes).
constexpr double MAX_STORE_BYTES = 6.0e9;

// --- Names and codes ----------------------------------------------------------

// The routine of each classic index (the rows of STABILITY_NAMES on the
// Index road name them).
using ClassicRoutine = int (*)(float*, int, int, const Name4&, std::int16_t);
ClassicRoutine classic_routine(int index) {
  switch (static_cast<StabilityIndex>(index)) {
    case StabilityIndex::Lift: return CALCLIFT;
    case StabilityIndex::Showalter: return CALCSHOW;
    case StabilityIndex::Sweat: return CALCSWET;
    case StabilityIndex::KIndex: return CALCKINDX;
    case StabilityIndex::TotalTotals: return CALCTOTL;
    case StabilityIndex::CrossTotals: return CALCCTOTAL;
    case StabilityIndex::VerticalTotals: return CALCVTOTL;
  }
  return nullptr;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The result of the lid analysis (6..28) a code 200-221 selects.  The
// inversion's potential temperatures are results 16 (base) and 17 (top):
// "THTATINV" (217) is the top and "THTABINV" (218) the base.
int lid_result(int code) {
  static constexpr std::array<int, 22> kByCode = {6,  7,  8,  9,  21, 22, 23, 24, 25, 26, 27,
                                                  10, 11, 12, 13, 14, 15, 17, 16, 18, 19, 20};
  return code >= 200 && code <= 221 ? kByCode[static_cast<std::size_t>(code - 200)] : 0;
}

// Height results given in feet when the feet setting is on.
bool height_code(int code) {
  switch (code) {
    case 5: case 9: case 17: case 23: case 29: case 39: case 40: case 41: case 42:
    case 201: case 203: case 212: case 219:
      return true;
    default:
      return false;
  }
}

// A value the analysis reports as missing becomes the grids' 9.9E31.
float shown(float v) {
  if (!std::isfinite(v) || v == -9999.0f || std::fabs(v) >= DIAG_MISSING_INPUT) return MISS;
  return v;
}

std::string int_text(long v) { return std::to_string(v); }

// --- Collection ----------------------------------------------------------------

void fill(float* p, std::size_t n, float v) { std::fill(p, p + n, v); }

// Repairs level k of a slot from the levels around it where the value at
// the first grid point is missing; answers whether it could.
bool refill(ColumnStore& s, int k, ColumnStore::Slot slot) {
  int step = 0;
  if (k + 1 < s.nlev && !is_missing(s.plane(k + 1, slot)[0])) step = 2;
  else if (k + 2 < s.nlev && !is_missing(s.plane(k + 2, slot)[0])) step = 3;
  if (step == 0) return false;
  const std::size_t n = s.points();
  const float* lo = s.plane(k - 1, slot);
  const float* hi = s.plane(k - 1 + step, slot);
  for (int m = 1; m < step; ++m) {
    float* out = s.plane(k - 1 + m, slot);
    const float f = static_cast<float>(m) / static_cast<float>(step);
    for (std::size_t q = 0; q < n; ++q)
      out[q] = any_missing({lo[q], hi[q]}) ? MISS : lo[q] + f * (hi[q] - lo[q]);
  }
  return true;
}

// Writes the store-size message and answers 1.
int too_large(double bytes) {
  char b[120];
  std::snprintf(b, sizeof b, "GETPARCEL: COLUMN STORE OF %.0f MB DOES NOT FIT IN MEMORY", bytes / 1.0e6);
  logline(b);
  g_data_hooks.wtqdxln(0, b);
  return 1;
}

}  // namespace

std::optional<int> stability_code(std::string_view name) {
  const StabilityName* r = stability_row(trimmed(name));
  if (r == nullptr || r->road != StabilityRoad::Column) return std::nullopt;
  return r->code;
}

std::vector<std::string_view> stability_names() {
  std::vector<std::string_view> names;
  for (const StabilityName& r : STABILITY_NAMES) names.push_back(r.name);
  names.emplace_back("LFTDX*");
  return names;
}

// Only the tests call it: the grid CAPE tests check which names are the classic indices with it.
bool classic_index_name(std::string_view name) {
  const StabilityName* r = stability_row(trimmed(name));
  return r != nullptr && r->road == StabilityRoad::Index;
}

int GETPARCEL(ColumnStore& s, int nx, int ny, std::int16_t iflg) {
  if (g_trace) logline("GETPARCEL start");
  auto done = [](int st) {
    if (g_trace) logline("GETPARCEL end " + int_text(st));
    return st;
  };
  s = ColumnStore{};
  if (nx < 1 || ny < 1) return done(1);
  // The collection's progress line leaves the picture when it ends.
  const ProgressRows progress_lines;
  s.nx = nx;
  s.ny = ny;
  LevelList list;
  // The stability columns begin with the surface where the file holds it
  // (" SFC" first, then the pressure levels); the wind profiles take the
  // pressure levels.
  const LevelOrder order = iflg == 1 ? LevelOrder::Full : iflg == 2 ? LevelOrder::NonBoundary : LevelOrder::Surface;
  if (read_level_list(order, list) != 0) return done(1);
  const int listed = static_cast<int>(list.codes.size());
  logline("GETPARCEL: LEVEL COUNT = " + int_text(listed));
  if (listed < 5) return done(2);
  for (const Name4& c : list.codes) logline("GETPARCEL: LEVEL = " + c.str());
  int nlev = listed;
  if (nlev > ColumnStore::MAX_LEVELS) {
    logline("GETPARCEL: " + int_text(nlev) + " LEVELS - THE FIRST " + int_text(ColumnStore::MAX_LEVELS) +
            " ARE COLLECTED");
    nlev = ColumnStore::MAX_LEVELS;
  }
  const std::size_t n = s.points();
  const double bytes = static_cast<double>(n) * (static_cast<double>(nlev) * static_cast<double>(ColumnStore::NSLOT) + 2.0) * 4.0;
  if (bytes > MAX_STORE_BYTES) return done(too_large(bytes));
  try {
    // Every plane is written below (a fetched field, a fallback or its
    // missing or zero fill), so the store is not filled first.
    s.values.resize(n * static_cast<std::size_t>(nlev) * ColumnStore::NSLOT);
    s.zsfc.assign(n, 0.0f);
  } catch (const std::bad_alloc&) {
    s = ColumnStore{};
    return done(too_large(bytes));
  }
  s.nlev = nlev;
  s.codes.assign(list.codes.begin(), list.codes.begin() + nlev);
  s.origin.assign(static_cast<std::size_t>(nlev), 0.0f);

  const SelectionGuard keep;
  const std::int16_t hour = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  ESTFLG = 0;
  if (level_fetch(b, "HGHT", Name4(" SFC"), 0, s.zsfc.data()) != 0) {
    std::fill(s.zsfc.begin(), s.zsfc.end(), 0.0f);
    ESTFLG = 1;
    SFCHFLG = 0;
  } else {
    SFCHFLG = 1;
  }
  for (int i = 0; i < PRCLLEV_MAX; ++i) PRCLLEV[i] = Chars<4>();
  for (int i = 0; i < listed && i < PRCLLEV_MAX; ++i) PRCLLEV[i] = list.codes[static_cast<std::size_t>(i)];
  progress_lines.hold(0);
  g_data_hooks.wtqdxln(0, "COLLECTING DATA - PLEASE WAIT...");

  bool values_missing = false, dew_missing = false, heights_missing = false;
  std::vector<float> near(n);
  auto get = [&](const char* name, const Name4& level, float* out) {
    return grid_fetch(b, name, level, hour, out);
  };
  auto error = [](const char* what, int k) { logline(std::string("GETPARCEL: ******ERROR GETTING ") + what + int_text(k)); };
  for (int k = 0; k < nlev; ++k) {
    const Name4& code = s.codes[static_cast<std::size_t>(k)];
    const bool sfc = code.view() == " SFC";
    const int kk = k + 1;
    GRIDHDR.LEVEL = code;
    float* P = s.plane(k, ColumnStore::P);
    float* Z = s.plane(k, ColumnStore::Z);
    float* T = s.plane(k, ColumnStore::T);
    float* TD = s.plane(k, ColumnStore::TD);
    if (get("PRES", code, P) != 0) {
      error("PRESSURE ", kk);
      fill(P, n, MISS);
    }
    if (get("HGHT", code, Z) == 0) {
      s.origin[static_cast<std::size_t>(k)] = 1.0f;
      if (sfc) std::copy(Z, Z + n, s.zsfc.begin());
    } else if (code[0] == 'B') {
      const int depth = std::atoi(std::string(code.view().substr(1, 3)).c_str());
      for (std::size_t q = 0; q < n; ++q) Z[q] = s.zsfc[q] + 10.0f * static_cast<float>(depth);
      s.origin[static_cast<std::size_t>(k)] = 10.0f;
    } else {
      fill(Z, n, 0.0f);
      heights_missing = true;
    }
    for (std::size_t q = 0; q < n; ++q)
      if (!(std::fabs(Z[q]) <= 200000.0f)) Z[q] = 0.0f;
    if (get("TEMP", code, T) != 0) {
      error("TEMP ", kk);
      if (!sfc || get("TEMP", Name4("B015"), T) != 0) {
        fill(T, n, MISS);
        values_missing = true;
      }
    }
    if (get("DWPT", code, TD) == 0) {
      if (sfc && (get("DWPT", Name4("  2M"), near.data()) == 0 || get("DWPT", Name4(" 10M"), near.data()) == 0))
        for (std::size_t q = 0; q < n; ++q)
          if (!is_missing(near[q]) && !is_missing(TD[q]) && near[q] > TD[q] + 5.0f) TD[q] = near[q];
    } else if (sfc) {
      if (get("DWPT", Name4("B015"), TD) != 0) {
        fill(TD, n, MISS);
        dew_missing = true;
      }
    } else {
      error("DWPT ", kk);
      fill(TD, n, MISS);
      dew_missing = true;
    }
    const char* wind[2] = {"UGRD", "VGRD"};
    for (int w = 0; w < 2; ++w) {
      float* out = s.plane(k, w == 0 ? ColumnStore::U : ColumnStore::V);
      if (get(wind[w], code, out) == 0) continue;
      error(w == 0 ? "UGRD " : "VGRD ", kk);
      if (!sfc || get(wind[w], Name4(" 10M"), out) != 0) {
        fill(out, n, MISS);
        values_missing = true;
      }
    }
  }
  logline("GETPARCEL: # LEVELs = " + int_text(nlev));

  if ((values_missing || dew_missing) && nlev >= 2) {
    ESTFLG = 1;
    for (int k = 1; k < nlev; ++k) {
      for (ColumnStore::Slot slot : {ColumnStore::T, ColumnStore::TD, ColumnStore::U, ColumnStore::V}) {
        if (!is_missing(s.plane(k, slot)[0])) continue;
        if (refill(s, k, slot) || slot != ColumnStore::TD) continue;
        // No dew point in the two levels above: 30 degrees below the temperature.
        const float* T = s.plane(k, ColumnStore::T);
        float* TD = s.plane(k, ColumnStore::TD);
        for (std::size_t q = 0; q < n; ++q) TD[q] = is_missing(T[q]) ? MISS : T[q] - 30.0f;
      }
    }
  }
  if (heights_missing) {
    ESTFLG = 1;
    for (int k = 1; k < nlev; ++k) {
      const float *P0 = s.plane(k - 1, ColumnStore::P), *P1 = s.plane(k, ColumnStore::P);
      const float *T0 = s.plane(k - 1, ColumnStore::T), *T1 = s.plane(k, ColumnStore::T);
      const float *D0 = s.plane(k - 1, ColumnStore::TD), *D1 = s.plane(k, ColumnStore::TD);
      const float* Z0 = s.plane(k - 1, ColumnStore::Z);
      float* Z1 = s.plane(k, ColumnStore::Z);
      for (std::size_t q = 0; q < n; ++q) {
        if (!(is_missing(Z1[q]) || Z1[q] == 0.0f)) continue;
        if (any_missing({P0[q], P1[q], T0[q], T1[q], D0[q], D1[q], Z0[q]}) || !(P0[q] > 0.0f) || !(P1[q] > 0.0f))
          continue;
        const float tv = 0.5f * (TV(T0[q], D0[q], P0[q]) + TV(T1[q], D1[q], P1[q]));
        Z1[q] = Z0[q] + 29.27f * (tv + 273.15f) * std::log(P0[q] / P1[q]);
      }
    }
  }
  return done(0);
}

// --- Grid CAPE -------------------------------------------------------------------

namespace {

// The per-column work of CALCCAPE, made once per request.
class ColumnAnalysis {
 public:
  // run: ConvectRun::grid inside the loop; the last point, whose module
  // state stays for the displays, ConvectRun::lean.
  ColumnAnalysis(const ColumnStore& s, int code, ConvectRun run)
      : s_(s), code_(code), current_(GRIDHDR.LEVEL), run_(run),
        // Inside the loop (its trace off) the indices of the parcel and
        // the moisture take the parcel analysis their result reads and
        // leave out the wind analysis.
        parcel_parms_(run == ConvectRun::grid && !g_trace && parcel_parms_code(code)),
        // Inside the loop the parcel codes leave the winds out (the
        // downdraft CAPE reads them only through the traced composite), and
        // so do the lids with the trace off.
        winds_(run != ConvectRun::grid ||
               (code >= 100 && code < 200 && !parcel_parms_ && soundingparms_reads_winds(code)) ||
               (code >= 200 && g_trace) || (code == 32 && g_trace)),
        // The lids and precipitable water read the column's arrays alone:
        // inside the loop (its trace off) they leave the sounding table be.
        table_(run != ConvectRun::grid || g_trace || (code < 200 && code != 100)),
        // Inside the loop (its trace off) the composites and the inflow
        // layer read CAPE and the LCL height of the parcel analysis only
        // (STP1 and STP2 also the module's parcel it defines).
        cape_only_(run == ConvectRun::grid && !g_trace && code >= 107 && code <= 126 && code != 111),
        // Of those, the supercell, tornado and inflow-layer codes lift
        // parcels of their own and read none of the parcel analysis.
        convect_(!cape_only_ || soundingparms_reads_parcel_values(code)) {
    const std::size_t m = static_cast<std::size_t>(std::max(s.nlev, 1));
    // The levels that are the current level, compared once per request.
    at_current_.assign(m, false);
    for (std::size_t k = 0; k < s.codes.size() && k < m; ++k) at_current_[k] = s.codes[k] == current_;
    order_.resize(m);
    whole_.resize(m);
    for (auto* a : {&p_, &z_, &t_, &td_, &dir_, &spd_}) a->resize(m);
  }

  // The selected quantity at point q (9.9E31 when missing); nullopt for a
  // code without a result.
  std::optional<float> at(std::size_t q) {
    const int n = build(q);
    if (n < 1) return MISS;
    float v = MISS;
    if (parcel_parms_) {
      // Precipitable water reads the sounding alone; the convective
      // temperature, deficit and lifted index the parcel's start; the
      // others CAPE and the LFC.
      const bool start_only = code_ == 101 || code_ == 102 || code_ == 106;
      if (code_ != 100)
        CALCCONVECT(static_cast<std::int16_t>(start_only ? 2 : 1), SFCHFLG, p_.data(), t_.data(), td_.data(),
                    z_.data(), n, idx_, conv_, run_);
      v = parcel_parms_value(static_cast<std::int16_t>(code_), p_.data(), t_.data(), td_.data(), z_.data(), n, conv_);
    } else if (code_ < 200) {
      if (convect_)
        CALCCONVECT(static_cast<std::int16_t>(cape_only_ ? 1 : code_), SFCHFLG, p_.data(), t_.data(), td_.data(),
                    z_.data(), n, idx_, conv_, run_);
      // STP1 and STP2 lift the module's parcel: the column's own, as the
      // point displays leave it defined, also where the analysis found no
      // LFC and so defined none (traced runs and the last point alike).
      if (code_ == 113 || code_ == 114) define_for_option(OPTION);
      if (code_ < 100) {
        const int pos = convect_position(code_);
        if (pos == 0) return std::nullopt;
        v = conv_[pos];
        // CAPE and CIN keep their "no positive area" presets when the
        // analysis leaves them.
        if (code_ == 1 && v == MISS) v = -1.0f;
        if (code_ == -1 && v == MISS) v = 1.0f;
      } else {
        const int pos = soundingparms_position(code_);
        if (pos == 0) return std::nullopt;
        SoundingParms sp(conv_);
        SOUNDINGPARMS(static_cast<std::int16_t>(code_), p_.data(), t_.data(), td_.data(), dir_.data(), spd_.data(),
                      z_.data(), n, sp);
        v = sp[pos];
      }
    } else {
      const int k = lid_result(code_);
      if (k == 0) return std::nullopt;
      LidResults lr;
      CALCLIDEML(p_.data(), t_.data(), td_.data(), z_.data(), n, lr);
      if (code_ == 204) v = static_cast<float>(lr.eml_flag);
      // The mixed-layer values stand where the last mixed-layer search found
      // a layer (its flag 0 or 1).
      else if (code_ >= 205 && code_ <= 207) v = lr.last_flag == 0 || lr.last_flag == 1 ? lr.value(k) : MISS;
      else v = lr.value(k);
    }
    v = shown(v);
    if (LFEET && height_code(code_) && v != MISS) v *= 3.28f;
    return v;
  }

 private:
  // Builds the sounding of point q into the arrays and the sounding table;
  // answers its level count.
  int build(std::size_t q) {
    const int nlev = s_.nlev;
    // The first level with a pressure (the surface when the file holds its
    // pressure here), then the other levels by falling whole-hPa pressure,
    // none below it and each whole hPa once (the first in collection order).
    int first = 0;
    while (first < nlev && (is_missing(s_.at(first, ColumnStore::P, q)) || !(s_.at(first, ColumnStore::P, q) >= 1.0f)))
      ++first;
    if (first >= nlev) return 0;
    const float top = std::trunc(s_.at(first, ColumnStore::P, q));
    int rows = 0;
    order_[static_cast<std::size_t>(rows++)] = first;
    for (int k = first + 1; k < nlev; ++k) {
      const float pk = s_.at(k, ColumnStore::P, q);
      if (is_missing(pk)) continue;
      const float w = std::trunc(pk);
      if (!(w >= 1.0f) || w > top || !(pk < s_.at(first, ColumnStore::P, q))) continue;
      // Insertion by falling whole pressure; an equal one already there wins.
      int at = rows;
      bool repeated = false;
      while (at > 1) {
        const float prev = whole_[static_cast<std::size_t>(at - 1)];
        if (prev == w) {
          repeated = true;
          break;
        }
        if (prev > w) break;
        --at;
      }
      if (repeated) continue;
      for (int r = rows; r > at; --r) {
        order_[static_cast<std::size_t>(r)] = order_[static_cast<std::size_t>(r - 1)];
        whole_[static_cast<std::size_t>(r)] = whole_[static_cast<std::size_t>(r - 1)];
      }
      order_[static_cast<std::size_t>(at)] = k;
      whole_[static_cast<std::size_t>(at)] = w;
      ++rows;
    }
    // The sounding: rows under the terrain left out (heights read from the
    // file, terrain known, parcel not at the current level; a row at most
    // 1 m below the terrain is at the ground and stays), and rows without a
    // temperature or dew point.
    Sharp95Block& sh = SHARP95_STRUCT;
    const float zs = s_.zsfc[q];
    const bool terrain = SFCHFLG == 1 && OPTION != 3 && !is_missing(zs);
    int n = 0;
    idx_ = 0;
    for (int r = 0; r < rows && n < Sharp95Block::MAXLEV; ++r) {
      const int k = order_[static_cast<std::size_t>(r)];
      const float z = s_.at(k, ColumnStore::Z, q);
      if (terrain && s_.origin[static_cast<std::size_t>(k)] == 1.0f && zs - z > 1.0f) continue;
      float t = s_.at(k, ColumnStore::T, q), td = s_.at(k, ColumnStore::TD, q);
      if (any_missing({t, td})) continue;
      if (t > 180.0f) t -= 273.16f;
      if (td > 180.0f) td -= 273.16f;
      const float u = s_.at(k, ColumnStore::U, q), v = s_.at(k, ColumnStore::V, q);
      float dir = -9999.0f, spd = -9999.0f;
      if (winds_ && !any_missing({u, v})) {
        DDFF(u, v, dir, spd);
        spd *= KNOTS;
      }
      const auto i = static_cast<std::size_t>(n);
      p_[i] = s_.at(k, ColumnStore::P, q);
      z_[i] = z;
      t_[i] = t;
      td_[i] = td;
      dir_[i] = dir;
      spd_[i] = spd;
      if (table_) {
        float* row = sh.sounding_table[n];
        row[Sharp95Block::PRES] = p_[i];
        row[Sharp95Block::HGHT] = z;
        row[Sharp95Block::TEMP] = t;
        row[Sharp95Block::DWPT] = td;
        row[Sharp95Block::DRCT] = dir;
        row[Sharp95Block::SPED] = spd;
      }
      ++n;
      if (at_current_[static_cast<std::size_t>(k)]) idx_ = n;
    }
    if (table_) {
      sh.sounding_level_count = n;
      index_sounding_rows();
    }
    return n;
  }

  const ColumnStore& s_;
  int code_;
  Name4 current_;
  ConvectRun run_;
  bool parcel_parms_;
  bool winds_;
  bool table_;
  bool cape_only_;
  bool convect_;
  int idx_ = 0;
  std::vector<int> order_;
  std::vector<bool> at_current_;
  std::vector<float> whole_;
  std::vector<float> p_, z_, t_, td_, dir_, spd_;
  ConvectResults conv_;
};

}  // namespace

void CALCCAPE(float* grid, const ColumnStore& store, std::int16_t iflg, ProgressRun* progress,
              std::string_view what) {
  if (g_trace) logline("CALCCAPE start");
  LNSDBG = false;
  if (CDSPKND == 'X' || CDSPKND == 'T') OPTION = 3;
  const std::size_t n = store.points();
  std::optional<ProgressRun> own;
  if (progress == nullptr) {
    own.emplace(what, 100);
    progress = &*own;
  }
  if (grid != nullptr && store.nlev > 0 && n > 0) {
    // Each thread: the table scopes and the column work of its own.
    struct Worker {
      MoistTableScope table;
      SoundingIndexScope index;
      // Inside the loop only the selected result of a column is read.
      ModuleResultsUnreadScope unread;
      ColumnAnalysis col;
      Worker(const ColumnStore& s, int code, ConvectRun run) : unread(run == ConvectRun::grid), col(s, code, run) {}
    };
    const std::size_t nx = static_cast<std::size_t>(store.nx);
    const MakeRowWorker make = [&]() -> RowWorker {
      auto w = std::make_shared<Worker>(store, iflg, ConvectRun::grid);
      return [w, grid, nx](int j0, int j1) {
        for (int j = j0; j < j1; ++j)
          for (std::size_t i = 0; i < nx; ++i) {
            const std::size_t q = static_cast<std::size_t>(j) * nx + i;
            if (const std::optional<float> v = w->col.at(q)) grid[q] = *v;
          }
      };
    };
    const double scale = 100.0 / static_cast<double>(n);
    run_row_blocks(store.ny, store.nx, make, [&](std::size_t done) {
      progress->step(static_cast<int>(static_cast<double>(done) * scale + 0.1));
    });
    // The module's block holds the last point's sounding and analysis, as
    // after a loop of one thread (its run-log lines are already written).
    std::string quiet;
    const LogCapture capture(quiet);
    Worker last(store, iflg, ConvectRun::lean);
    if (const std::optional<float> v = last.col.at(n - 1)) grid[n - 1] = *v;
  }
  if (g_trace) logline("CALCCAPE end ");
}

bool line_names_a_parcel(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && !std::isalnum(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t j = i;
    while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) ++j;
    const std::string_view w = line.substr(i, j - i);
    if (w == Word("MUSI") || w == Word("SBSI") || w == Word("MLSI") || w == Word("USSI")) return true;
    i = j;
  }
  return false;
}

int GETSTAB(Chars<10>& name, float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int& iflg) {
  const std::string nm(trimmed(name.view()));
  if (g_trace) logline("GETSTAB start " + name.str());
  IPRGMSG = 0;
  IHLCYDEP = 0;
  // The parcel is the one this line asks for: a point display earlier in a
  // macro leaves its own choice in OPTION (the soundings of later point
  // commands read it), which must not pick the parcel of a grid.  Without
  // a parcel word the line's surface-based parcel; a section makes it the
  // parcel of each level below (CALCCAPE).
  if (!line_names_a_parcel(CMDARG.view())) OPTION = 1;
  const Chars<10> saved = name;
  auto finish = [&](int st) {
    name = saved;
    IPRGMSG = 1;
    if (g_trace) logline("GETSTAB end");
    return st;
  };
  const StabilityName* row = stability_row(nm);
  if (row != nullptr && row->road == StabilityRoad::Index) {
    logline(progress_text(nm));
    return finish(classic_routine(row->code)(grid, nx, ny, level, hour));
  }
  const std::optional<int> code = stability_code(nm);
  if (row != nullptr && row->road == StabilityRoad::Richardson) {
    logline(progress_text(nm));
    ColumnStore store;
    const int st = GETPARCEL(store, nx, ny, static_cast<std::int16_t>(iflg));
    iflg = row->code;
    if (st == 1) logline("UNABLE TO CALCULATE PARAMETER - UNABLE TO OPEN FILE");
    if (st == 2) logline("UNABLE TO CALCULATE PARAMETER - NOT ENOUGH LEVELS");
    if (st != 0) {
      std::fill(grid, grid + store.points(), MISS);
      return finish(st);
    }
    return finish(CALCBRCH(grid, store, nx, ny, iflg));
  }
  if (!code) {
    logline(progress_text(nm));
    logline("GETSTAB: " + nm + " IS NOT A STABILITY PARAMETER - NOTHING CALCULATED");
    return finish(1);
  }
  if (nm.substr(0, 5) == WordStart("LFTDX")) {
    const std::string_view full = name.view();
    LFTDXP = Chars<3>(full.size() > 5 ? full.substr(5, 3) : std::string_view());
  }
  ProgressRun progress(nm, 100);
  ColumnStore store;
  const int st = GETPARCEL(store, nx, ny, static_cast<std::int16_t>(iflg));
  if (st == 1) logline("UNABLE TO CALCULATE PARAMETER - UNABLE TO OPEN FILE");
  if (st == 2) logline("UNABLE TO CALCULATE PARAMETER - NOT ENOUGH LEVELS");
  if (st != 0) return finish(st);
  name = saved;
  iflg = *code;
  if (g_trace) {
    const std::string stars(43, '*');
    logline(stars);
    logline("*******GETSTAB: CNAME,IFLG = " + name.str() + " " + int_text(iflg));
    logline(stars);
  }
  CALCCAPE(grid, store, static_cast<std::int16_t>(iflg), &progress, nm);
  return finish(0);
}

}  // namespace zv

/*
 * Turns columns of model levels into single grids: lids, Brunt-Vaisala frequency, lapse rates, MCS
 * maintenance probability, moist unstable layers and symmetric instability. Apart from the
 * two-level frequency, a keyword routine sets its result to missing, reads the level list, fetches
 * the level planes one after another and then runs a column function over the points in threads.
 * Level, layer and hour pass to some of the called routines through the shared GRIDHDR, so the
 * fetching comes first and stays outside the threaded loops. A failed level fetch leaves missing
 * values, which the column functions step over.
 */
#include "diagnostics/columndiag.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/gridhdr.h"
#include "common/lvltim.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/sharp95.h"
#include "common/words.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/isentropic.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/pv.h"
#include "diagnostics/potential.h"
#include "diagnostics/rowblocks.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float GRAVITY = 9.80616f;
// Metres of layer depth per kelvin of mean temperature for a unit ratio of dp to mean pressure:
// 270 K between 850 and 700 hPa gives 270 * 29.2714 * 150 / 775, about 1530 m.
constexpr float RD_OVER_G = 29.271399f;
constexpr float KAPPA = 0.2857143f;
constexpr float TWO_PI = 6.2831855f;

std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

void fill_missing(float* g, std::size_t n) { std::fill(g, g + n, DIAG_MISSING); }

// Digits of text (blanks around them allowed) as a whole number.
bool whole(std::string_view text, int& v) {
  const std::string t(trim(text));
  // Signs, decimal points and inner blanks fail the digit test, and six digits at most fit an int,
  // so the cast below cannot lose anything: "850" passes, "-5" and "8.5" do not, and v is then
  // left as it was.
  if (t.empty() || t.size() > 6 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  long long x = 0;
  if (!ffmt::read_int(t, x)) return false;
  v = static_cast<int>(x);
  return true;
}

// The run-log trace of a keyword routine: "<NAME> start <word>" on entry
// and "<NAME> end " on every return.
class Trace {
 public:
  Trace(const char* name, const std::string& word, const char* start = " start", const char* end = " end ")
      : name_(name), end_(end) {
    if (g_trace) logline(std::string(name) + start + (word.empty() ? "" : " " + word));
  }
  ~Trace() {
    if (g_trace) logline(std::string(name_) + end_);
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 private:
  const char* name_;
  const char* end_;
};

// The progress-line flag is cleared while a routine runs and set on every
// return.
struct ProgressLineFlag {
  ProgressLineFlag() { IPRGMSG = 0; }
  ~ProgressLineFlag() { IPRGMSG = 1; }
  ProgressLineFlag(const ProgressLineFlag&) = delete;
  ProgressLineFlag& operator=(const ProgressLineFlag&) = delete;
};

// The ordered pressure levels, each written to the run log as
// "<routine>: LEVEL = <code>".  False (message written) when the list
// cannot be read.
bool read_levels(const char* routine, LevelList& list) {
  if (read_level_list(LevelOrder::NonBoundary, list, true, true) != 0) return false;
  for (const Name4& c : list.codes) logline(std::string(routine) + ": LEVEL = " + c.str());
  return true;
}

// A fetch into out; on failure out is missing everywhere.
int fetch_or_missing(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour, float* out) {
  const int st = grid_fetch(b, name, level, hour, out);
  // Overwrites whatever a failed fetch may have left, so callers can ignore the status and rely on
  // the missing marker point by point; out needs room for b.points() values.
  if (st != 0) fill_missing(out, b.points());
  return st;
}

// A surface field: at the ground, else at 2 m, else at 10 m.
int surface_fetch(FetchBuffers& b, std::string_view name, std::int16_t hour, float* out) {
  int st = grid_fetch(b, name, Name4(" SFC"), hour, out);
  if (st != 0) st = grid_fetch(b, name, Name4("  2M"), hour, out);
  if (st != 0) st = grid_fetch(b, name, Name4(" 10M"), hour, out);
  if (st != 0) {
    fill_missing(out, b.points());
    logline(std::string("NO SURFACE ") + std::string(name));
  }
  return st;
}

// THETAE of the given mode at level into out (missing on failure).
int thetae_at(const Name4& level, int mode, std::int16_t hour, int nx, int ny, float* out) {
  const std::size_t n = points(nx, ny);
  SelectionGuard keep;
  // THETAE is passed no level or hour, so they go in through the header, and the guard stands
  // ahead of these writes. LYROPT and TIMOPT are zeroed so that values set earlier do not carry
  // into this call.
  GRIDHDR.LEVEL = level;
  GRIDHDR.FHR = hour;
  GRIDHDR.LYROPT = 0;
  GRIDHDR.TIMOPT = 0;
  const int st = THETAE(std::span<float>(out, n), nx, ny, 1, mode);
  if (st != 0) fill_missing(out, n);
  return st;
}

// The spacing of the even heights: the height difference between the
// middle level (N / 2, 1-based) and the level below it at the middle point
// of the grid; where that point is missing, below the ground or not rising,
// the mean over the points where it is valid.  9.9E31 when there is none.
float even_spacing(const std::vector<float>& z, const float* zsfc, int nlev, int nx, int ny) {
  const std::size_t n = points(nx, ny);
  // Index of the middle level from 0: 20 levels give 9, compared with 8. Fewer than four levels
  // make mid less than 1 and are refused, which CALCMCSMATPROB counts on when it indexes the same
  // pair of levels later.
  const int mid = nlev / 2 - 1;
  if (mid < 1 || n == 0) return DIAG_MISSING;
  const float* upper = z.data() + static_cast<std::size_t>(mid) * n;
  const float* lower = upper - n;
  auto valid = [&](std::size_t k) {
    return !any_missing({upper[k], lower[k]}) && upper[k] > lower[k] && (is_missing(zsfc[k]) || lower[k] >= zsfc[k]);
  };
  // Index of the middle point: on an 11 by 9 grid column 5 and row 4 counted from 1, so 3 * 11 + 4
  // = 37. The max with 0 keeps grids one point wide inside the array.
  const std::size_t c = static_cast<std::size_t>(std::max(ny / 2 - 1, 0)) * static_cast<std::size_t>(nx) +
                        static_cast<std::size_t>(std::max(nx / 2 - 1, 0));
  if (valid(c)) return upper[c] - lower[c];
  double sum = 0.0;
  std::size_t count = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (valid(k)) {
      sum += static_cast<double>(upper[k]) - lower[k];
      ++count;
    }
  if (count == 0) return DIAG_MISSING;
  logline("EVEN HEIGHT SPACING FROM THE MEAN OVER " + std::to_string(count) + " POINTS");
  return static_cast<float>(sum / static_cast<double>(count));
}

// Column k-th values of level planes (level l of point i at l * n + i),
// missing ones as `miss`.
void gather(const float* planes, std::size_t n, std::size_t i, int nlev, float miss, float* out) {
  for (int l = 0; l < nlev; ++l) {
    const float v = planes[static_cast<std::size_t>(l) * n + i];
    out[l] = is_missing(v) ? miss : v;
  }
}

}  // namespace

// --- Lids ------------------------------------------------------------------------

// The column loop over the points [0, n) on every processor: blocks of
// points through run_row_blocks, each thread with the body make gives it
// (its own work arrays); body(i0, i1) computes the points [i0, i1) from
// inputs only read.  A point's value does not depend on the thread, so the
// grid is that of one thread, bit for bit.
using PointBody = std::function<void(std::size_t i0, std::size_t i1)>;
void each_point(std::size_t n, const std::function<PointBody()>& make) {
  constexpr std::size_t kSpan = 256;  // points per block row
  if (n == 0) return;
  // Rounded up so that a partial last block is kept: 600 points make 3 rows, and the min below
  // ends the third at 600 instead of 768.
  const auto rows = static_cast<int>((n + kSpan - 1) / kSpan);
  run_row_blocks(
      rows, static_cast<int>(kSpan),
      [&]() -> RowWorker {
        // make runs once for each worker, when the lambda is built, so the vectors captured in the
        // body are private to that worker and are reused over its blocks.
        return [body = make(), n](int j0, int j1) {
          body(static_cast<std::size_t>(j0) * kSpan, std::min(n, static_cast<std::size_t>(j1) * kSpan));
        };
      },
      [](std::size_t) {});
}

// The mode is the 1-based place in the table, and lids_grid tests these numbers, so the order must
// not change: "SWBPTMAXLO" is 8, a low-layer word. Unknown words give 0.
int lids_mode(std::string_view keyword) {
  static constexpr std::array<std::string_view, 12> words = {
      "LIDS",     "LIDSDT",     "LIDSLOW",    "LIDSDTLOW", "LIDSHIGH",   "LIDSDTHIGH",
      "SWBPTMAX", "SWBPTMAXLO", "SWBPTMAXHI", "LIDVALUE",  "LIDVALUELO", "LIDVALUEHI"};
  const std::string w(trim(keyword));
  for (std::size_t i = 0; i < words.size(); ++i)
    if (w == words[i]) return static_cast<int>(i) + 1;
  return 0;
}

// Walks the levels, given from high to low pressure, and keeps the largest w among those that pass
// the tests; each new hit overwrites the whole result. The first and last levels serve only as
// neighbours, so fewer than three levels return the default result.
LidResult lid_column(const float* p, const float* w, int n, float w_sfc, LidLayer layer) {
  LidResult r;
  float ref = -999.0f;
  auto inside = [&](float pr) {
    switch (layer) {
      case LidLayer::Low:
        return pr > 649.0f;
      case LidLayer::High:
        return pr > 399.0f && pr <= 649.0f;
      case LidLayer::Whole:
        break;
    }
    return true;
  };
  // m is the 0-based level; the mean takes three levels next to the ends
  // (second and last but one level), five elsewhere.
  for (int m = 1; m <= n - 2; ++m) {
    if (any_missing({w[m - 1], w[m], w[m + 1]})) continue;
    const float dp = p[m + 1] - p[m - 1];
    if (dp == 0.0f) continue;
    // With pressure falling upwards dp is negative, so the quotient is below 0 where w is larger
    // at the level above than at the level below. ref starts at -999 and then holds the best w so
    // far, so an equal value higher up does not replace it.
    if (!(w[m] > ref && (w[m + 1] - w[m - 1]) / dp < 0.0f && inside(p[m]))) continue;
    const int half = (m < 2 || m == n - 2) ? 1 : 2;
    double sum = 0.0;
    bool whole_mean = true;
    for (int k = m - half; k <= m + half; ++k) {
      // A gap among the levels of the mean voids only the strength; pressure, theta_w and value
      // still stand. For 16, 18, 22, 20, 19 around 22 the mean is 19 and the strength 3.
      if (is_missing(w[k])) whole_mean = false;
      sum += w[k];
    }
    r.pressure = p[m];
    r.strength = whole_mean ? w[m] - static_cast<float>(sum / (2 * half + 1)) : COLUMN_NONE;
    r.theta_w = w[m];
    r.value = is_missing(w_sfc) ? COLUMN_NONE : w[m] - w_sfc;
    ref = w[m];
  }
  return r;
}

void lids_grid(const float* pres, const float* table, int nl, const float* psfc, const float* wsfc, std::size_t n,
               int mode, float* result) {
  const LidLayer layer = (mode == 3 || mode == 4 || mode == 8 || mode == 11)   ? LidLayer::Low
                         : (mode == 5 || mode == 6 || mode == 9 || mode == 12) ? LidLayer::High
                                                                               : LidLayer::Whole;
  const bool pressure_word = mode == 1 || mode == 3 || mode == 5;
  each_point(n, [&]() -> PointBody {
    const auto levels = static_cast<std::size_t>(std::max(nl, 0));
    return [&, cp = std::vector<float>(levels), cw = std::vector<float>(levels)](std::size_t i0,
                                                                                 std::size_t i1) mutable {
      for (std::size_t i = i0; i < i1; ++i) {
        // A skipped point keeps what result already holds, so the caller fills it with missing
        // values first.
        if (is_missing(psfc[i])) continue;
        int m = 0;
        for (int f = 0; f < nl; ++f) {
          // Levels at or below the ground are dropped: at 950 hPa surface pressure, 1000 and 950
          // go and 925 stays. Above 1000 hPa surface pressure every level is kept.
          if (psfc[i] > 1000.0f || pres[static_cast<std::size_t>(f)] < psfc[i]) {
            cp[static_cast<std::size_t>(m)] = pres[static_cast<std::size_t>(f)];
            cw[static_cast<std::size_t>(m)] = table[static_cast<std::size_t>(f) * n + i];
            ++m;
          }
        }
        if (m < 3) continue;
        const LidResult r = lid_column(cp.data(), cw.data(), m, wsfc[i], layer);
        float v = pressure_word                               ? r.pressure
                  : (mode == 2 || mode == 4 || mode == 6)     ? r.strength
                  : (mode == 7 || mode == 8 || mode == 9)     ? r.theta_w
                                                              : r.value;
        // Pressures are let through whatever their size, as 700 is a normal answer for them; for
        // the temperature words anything over 100 counts as missing.
        if (v == COLUMN_NONE || (!pressure_word && v > 100.0f)) v = DIAG_MISSING;
        result[i] = v;
      }
    };
  });
}

int CALCLIDS(float* result, int nx, int ny, std::string_view keyword) {
  const std::string word(trim(keyword));
  Trace trace("CALCLIDS", word);
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return 1;
  fill_missing(result, n);
  const int mode = lids_mode(word);
  LNSDBG = false;
  ProgressLineFlag flag;
  SelectionGuard keep;
  LevelList list;
  if (!read_levels("CALCLIDS", list)) return 0;
  if (mode == 0) return 0;
  const std::int16_t hour = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  std::vector<float> psfc(n), wsfc(n);
  if (fetch_or_missing(b, "PRES", Name4(" SFC"), hour, psfc.data()) != 0) logline("CALCLIDS: NO SURFACE PRESSURE");
  bool have_sfc = false;
  // The first level that yields a field is used. With none, wsfc is left missing, which affects
  // only the words that subtract the surface value; lid pressure, strength and maximum are still
  // found.
  for (const char* lv : {"  2M", " 10M", "B015", " SFC"})
    if (thetae_at(Name4(lv), 4, hour, nx, ny, wsfc.data()) == 0) {
      have_sfc = true;
      break;
    }
  if (!have_sfc) logline("CALCLIDS: NO SURFACE WET-BULB POTENTIAL TEMPERATURE");
  // The levels of 400 hPa or more, from the highest pressure upwards.
  std::vector<float> pres;
  std::vector<Name4> codes;
  for (std::size_t k = 0; k < list.codes.size(); ++k)
    if (list.values[k] >= 400) {
      codes.push_back(list.codes[k]);
      pres.push_back(static_cast<float>(list.values[k]));
    }
  const int nl = static_cast<int>(codes.size());
  std::vector<float> table(static_cast<std::size_t>(nl) * n);
  int status = 0;
  {
    ProgressRun progress("LIDS", nl);
    for (int f = 0; f < nl; ++f) {
      status = thetae_at(codes[static_cast<std::size_t>(f)], 4, hour, nx, ny, table.data() + static_cast<std::size_t>(f) * n);
      progress.step(f + 1);
    }
  }
  lids_grid(pres.data(), table.data(), nl, psfc.data(), wsfc.data(), n, mode, result);
  return status;
}

// --- Brunt-Vaisala frequency ----------------------------------------------------

float bvf_value(int mode, float dz, float theta_mean, float dtheta) {
  // Inputs count as magnitudes through fabs, so the order of the two levels does not matter. For
  // dz 1000 m, mean 300 K and difference 3 K, n2 is 9.806e-5 per s squared; mode 2 gives 0.0099
  // per s and mode 3 a period of about 634 s.
  if (any_missing({dz, theta_mean, dtheta}) || dz == 0.0f || theta_mean == 0.0f) return DIAG_MISSING;
  const float n2 = (GRAVITY / std::fabs(dz)) / std::fabs(theta_mean) * std::fabs(dtheta);
  if (mode == 1) return n2;
  if (mode == 2) return std::sqrt(n2);
  if (mode == 3) return n2 > 0.0f ? TWO_PI / std::sqrt(n2) : DIAG_MISSING;
  return DIAG_MISSING;
}

int CALCBVF(std::span<float> stack, int nx, int ny, int mode, int depth) {
  Trace trace("CALCBVF", "", " START", " END");
  const std::size_t n = points(nx, ny);
  // Writes only plane depth, counted from 1, of the caller's stack. Dividing the size by n tests
  // for room without forming a product that could overflow.
  if (n == 0 || depth < 1 || stack.size() / n < static_cast<std::size_t>(depth)) return 1;
  float* out = stack.data() + static_cast<std::size_t>(depth - 1) * n;
  fill_missing(out, n);
  if (mode < 1 || mode > 3) return 1;
  SelectionGuard keep;
  // In a section the layer is the section level and the next one.
  if (SECTDEF.ICRSST != 1 || SECTDEF.ITIMST != 1) {
    // Finds the current level in the section's list; if it is absent, the first entry is used
    // instead. The check on k + 1 keeps the second layer bound from being read at index 1000 or
    // beyond.
    const int count = std::clamp(std::max(LVLTIM.NLVL, SECTDEF.ICRSST), 1, 1000);
    int k = 0;
    while (k < count && !(LVLTIM.LVL[k] == GRIDHDR.LEVEL)) ++k;
    if (k >= count) k = 0;
    if (k + 1 >= 1000) return 0;
    GRIDHDR.LAYER[0] = LVLTIM.LVL[k];
    GRIDHDR.LAYER[1] = LVLTIM.LVL[k + 1];
  }
  const Name4 l1 = GRIDHDR.LAYER[0], l2 = GRIDHDR.LAYER[1];
  const std::int16_t hour = GRIDHDR.FHR;
  const bool iso = l1[0] == 'I' && l2[0] == 'I';
  const bool hgt = l1[0] == 'H' && l2[0] == 'H';
  const bool prs = l1[0] != 'I' && l1[0] != 'H' && l2[0] != 'I' && l2[0] != 'H';
  if (!iso && !hgt && !prs) {
    logline("CALCBVF: LAYER " + l1.str() + " " + l2.str() + " MIXES LEVEL KINDS");
    return 0;
  }
  FetchBuffers b(nx, ny);
  std::vector<float> dz(n, DIAG_MISSING), thm(n, DIAG_MISSING), dth(n, DIAG_MISSING), a(n), c(n), e(n), f(n);
  int status = 0;
  auto mean_abs = [](float x, float y) { return any_missing({x, y}) ? DIAG_MISSING : std::fabs((x + y) * 0.5f); };
  auto diff_abs = [](float x, float y) { return any_missing({x, y}) ? DIAG_MISSING : std::fabs(x - y); };
  if (iso) {
    int t1 = 0, t2 = 0;
    if (!whole(l1.view().substr(1, 3), t1) || !whole(l2.view().substr(1, 3), t2)) {
      logline("CALCBVF: LAYER " + l1.str() + " " + l2.str() + " IS NOT ISENTROPIC");
      return 1;
    }
    // Isentropic codes carry theta in characters 2 to 4, so I300 and I310 give a mean of 305 and a
    // difference of 10 at every point, and only the pressures have to be fetched.
    const float tm = std::fabs((static_cast<float>(t1) + static_cast<float>(t2)) * 0.5f);
    const float td = std::fabs(static_cast<float>(t1 - t2));
    std::fill(thm.begin(), thm.end(), tm);
    std::fill(dth.begin(), dth.end(), td);
    status = MAKTHT("PRES", a.data(), 1, l1.view().substr(1, 3), hour, nx, ny);
    if (status == 0) status = MAKTHT("PRES", c.data(), 1, l2.view().substr(1, 3), hour, nx, ny);
    if (status != 0) return status;
    for (std::size_t k = 0; k < n; ++k) {
      const float pm = mean_abs(a[k], c[k]), dp = diff_abs(a[k], c[k]);
      if (is_missing(pm) || is_missing(dp) || pm == 0.0f) continue;
      // The factor (pm / 1000) to the power KAPPA turns the mean theta into a temperature, and the
      // hypsometric relation then gives the depth: 700 and 650 hPa with 305 K give about 591 m.
      dz[k] = (dp / pm) * std::pow(pm / 1000.0f, KAPPA) * tm * RD_OVER_G;
    }
  } else {
    if (hgt) {
      float h1 = 0.0f, h2 = 0.0f;
      if (!height_code_metres(l1, h1) || !height_code_metres(l2, h2)) {
        logline("CALCBVF: LAYER " + l1.str() + " " + l2.str() + " IS NOT A HEIGHT LAYER");
        return 1;
      }
      std::fill(dz.begin(), dz.end(), std::fabs(h1 - h2));
    } else {
      // Height fields are preferred; if either fetch fails, all four pressure and temperature
      // planes must be had, and one failure among them ends the routine with the plane still
      // missing.
      status = grid_fetch(b, "HGHT", l1, hour, a.data());
      if (status == 0) status = grid_fetch(b, "HGHT", l2, hour, c.data());
      if (status == 0) {
        for (std::size_t k = 0; k < n; ++k) dz[k] = diff_abs(a[k], c[k]);
      } else {
        // Without heights: the hypsometric depth from pressure and temperature.
        for (const auto& [name, lv, g] : {std::tuple{"PRES", l1, a.data()}, std::tuple{"PRES", l2, c.data()},
                                          std::tuple{"TMPK", l1, e.data()}, std::tuple{"TMPK", l2, f.data()}}) {
          status = grid_fetch(b, name, lv, hour, g);
          if (status != 0) return status;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const float pm = mean_abs(a[k], c[k]), dp = diff_abs(a[k], c[k]), tm = mean_abs(e[k], f[k]);
          if (any_missing({pm, dp, tm}) || pm == 0.0f) continue;
          dz[k] = tm * RD_OVER_G * dp / pm;
        }
      }
    }
    status = grid_fetch(b, "THTA", l1, hour, a.data());
    if (status == 0) status = grid_fetch(b, "THTA", l2, hour, c.data());
    if (status != 0) return status;
    for (std::size_t k = 0; k < n; ++k) {
      thm[k] = mean_abs(a[k], c[k]);
      dth[k] = diff_abs(a[k], c[k]);
    }
  }
  for (std::size_t k = 0; k < n; ++k) out[k] = bvf_value(mode, dz[k], thm[k], dth[k]);
  return status;
}

// --- Lapse rates -----------------------------------------------------------------

float layer_lapse(float t1, float h1, float t2, float h2) {
  // Accepts either missing marker and refuses a layer without depth. Temperature falling upwards
  // counts as positive: 283 K at 1500 m and 263 K at 4500 m give 6.67 K per km.
  if (any_missing({t1, h1, t2, h2}) || t1 == MCS_NONE || t2 == MCS_NONE || h1 == h2) return DIAG_MISSING;
  return -1000.0f * (t2 - t1) / (h2 - h1);
}

int first_reaching(const float* h, int n, float at) {
  // Heights must rise with the index. For 0, 500, 1000, 1500 and at = 1000 the answer is 2; a
  // column that does not get there returns n, which callers must test before indexing.
  int k = 0;
  while (k < n && !(h[k] >= at)) ++k;
  return k;
}

// Puts temperature on evenly spaced heights at each point and takes the lapse rate between the two
// entries k1 and k2, which are the same over the whole grid. Status 0 with a missing grid is the
// answer to bad bounds or levels; only an empty grid or null result gives 1.
int CALCLAPSE(float* result, int nx, int ny, std::string_view laps_item, std::string_view bounds) {
  const std::string item(trim(laps_item));
  const std::string text(trim(bounds.substr(0, std::min<std::size_t>(bounds.size(), 8))));
  Trace trace("CALCLAPSE", item + " " + text);
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return 1;
  fill_missing(result, n);
  const char kind = item.size() > 4 ? item[4] : ' ';
  const std::size_t dash = text.find('-');
  int b1 = 0, b2 = 0;
  if (dash == std::string::npos || !whole(std::string_view(text).substr(0, dash), b1) ||
      !whole(std::string_view(text).substr(dash + 1), b2)) {
    logline("CALCLAPSE: BOUNDS " + text + " ARE NOT TWO WHOLE NUMBERS");
    return 0;
  }
  LNSDBG = false;
  SelectionGuard keep;
  LevelList list;
  if (!read_levels("CALCLAPSE", list)) return 0;
  if (kind != 'P' && kind != 'H') {
    logline("CALCLAPSE: " + item + " IS NEITHER LAPSP NOR LAPSH");
    return 0;
  }
  const int nl = static_cast<int>(list.codes.size());
  const std::int16_t hour = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  std::vector<float> zsfc(n), psfc(n), tsfc(n);
  // The statuses can be dropped because a failed field is missing everywhere: without ground
  // height no point is computed, while missing ground pressure or temperature is passed on to the
  // interpolation.
  surface_fetch(b, "HGHT", hour, zsfc.data());
  surface_fetch(b, "PRES", hour, psfc.data());
  surface_fetch(b, "TEMP", hour, tsfc.data());
  std::vector<float> z(static_cast<std::size_t>(nl) * n), t(static_cast<std::size_t>(nl) * n);
  for (int k = 0; k < nl; ++k) {
    const Name4& code = list.codes[static_cast<std::size_t>(k)];
    fetch_or_missing(b, "HGHT", code, hour, z.data() + static_cast<std::size_t>(k) * n);
    fetch_or_missing(b, "TEMP", code, hour, t.data() + static_cast<std::size_t>(k) * n);
  }
  const float dz = even_spacing(z, zsfc.data(), nl, nx, ny);
  if (is_missing(dz)) {
    logline("CALCLAPSE: NO HEIGHT SPACING OF THE LEVELS");
    return 0;
  }
  std::vector<float> h(static_cast<std::size_t>(nl)), pl(static_cast<std::size_t>(nl));
  for (int k = 0; k < nl; ++k) {
    // The target heights start at 0 and rise by dz, so with dz 250 entry 12 is 3000 m.
    h[static_cast<std::size_t>(k)] = static_cast<float>(k) * dz;
    pl[static_cast<std::size_t>(k)] = static_cast<float>(list.values[static_cast<std::size_t>(k)]);
  }
  int k1 = nl, k2 = nl;
  if (kind == 'P') {
    // Each bound is a pressure within the file's levels: one above the
    // highest pressure level or below the lowest would take the nearest
    // level for it and pass a lapse rate of another layer off as this one.
    const auto [lo, hi] = std::minmax_element(pl.begin(), pl.end());
    if (nl < 2 || b1 == b2 || std::min(b1, b2) < *lo || std::max(b1, b2) > *hi) {
      const std::string why = item + " " + text + ": THE LAYER'S BOUNDS ARE TWO DIFFERENT PRESSURES WITHIN THE FILE'S LEVELS, " +
                              std::to_string(std::lround(*hi)) + " TO " + std::to_string(std::lround(*lo)) + " HPA (" + item + " 850-500)";
      logline("CALCLAPSE: " + why);
      fail_command(why);
      return 0;
    }
    for (int k = nl - 1; k >= 0; --k) {
      if (pl[static_cast<std::size_t>(k)] <= static_cast<float>(b1)) k1 = k;
      if (pl[static_cast<std::size_t>(k)] <= static_cast<float>(b2)) k2 = k;
    }
  } else {
    // Bounds are in kilometres here. With dz 400 the bound 3 lands on entry 8, 3200 m, and
    // layer_lapse divides by the heights really used, so the rate belongs to the layer actually
    // sampled.
    k1 = first_reaching(h.data(), nl, 1000.0f * static_cast<float>(b1));
    k2 = first_reaching(h.data(), nl, 1000.0f * static_cast<float>(b2));
  }
  if (k1 >= nl || k2 >= nl || k1 == k2) {
    logline("CALCLAPSE: NO LAYER BETWEEN " + text);
    return 0;
  }
  each_point(n, [&]() -> PointBody {
    const auto m = static_cast<std::size_t>(nl);
    return [&, tc = std::vector<float>(m), zc = std::vector<float>(m), tout = std::vector<float>(m),
            pout = std::vector<float>(m)](std::size_t i0, std::size_t i1) mutable {
      for (std::size_t i = i0; i < i1; ++i) {
        if (is_missing(zsfc[i])) continue;
        gather(t.data(), n, i, nl, DIAG_MISSING, tc.data());
        gather(z.data(), n, i, nl, DIAG_MISSING, zc.data());
        float zs = zsfc[i];
        ZINTERP1(DIAG_MISSING, nl, zs, psfc[i], is_missing(tsfc[i]) ? DIAG_MISSING : tsfc[i], tc.data(), pl.data(),
                 zc.data(), nl, h.data(), tout.data(), pout.data());
        result[i] = layer_lapse(tout[static_cast<std::size_t>(k1)], h[static_cast<std::size_t>(k1)],
                                tout[static_cast<std::size_t>(k2)], h[static_cast<std::size_t>(k2)]);
      }
    };
  });
  return 0;
}

// --- MCS maintenance ---------------------------------------------------------------

float coniglio_probability(float max_shear, float lapse, float cape, float mean_speed) {
  for (float v : {max_shear, lapse, cape, mean_speed})
    if (v == MCS_NONE || is_missing(v)) return MCS_NONE;
  // Logistic curve in percent: the larger the four inputs, the smaller f and the higher the
  // probability. Shear 30, lapse 7, CAPE 2000 and mean speed 15 give f = -0.281 and about 57.
  const double f = 13.0 - 0.0459 * max_shear - 1.16 * lapse - 0.000617 * cape - 0.17 * mean_speed;
  return static_cast<float>(100.0 / (std::exp(f) + 1.0));
}

ConiglioPoint coniglio_point(const float* h, int n, const float* t, const float* u, const float* v, float cape) {
  ConiglioPoint r;
  auto present = [](float x) { return x != MCS_NONE && !is_missing(x); };
  const int k1 = first_reaching(h, n, 1000.0f), k6 = first_reaching(h, n, 6000.0f),
            k10 = first_reaching(h, n, 10000.0f);
  // Tries the pairs of a level from the bottom to the first at or above 1000 m with one from the
  // first at or above 6000 m to the first at or above 10000 m. first_reaching can return n, hence
  // the min with n - 1; with k6 = n the inner loop does not run and no shear is found.
  for (int k = 0; k <= std::min(k1, n - 1); ++k) {
    if (!present(u[k]) || !present(v[k])) continue;
    for (int m = k6; m <= std::min(k10, n - 1); ++m) {
      if (!present(u[m]) || !present(v[m])) continue;
      const float du = u[m] - u[k], dv = v[m] - v[k];
      const float s = std::sqrt(du * du + dv * dv);
      if (r.max_shear == MCS_NONE || s > r.max_shear) r.max_shear = s;
    }
  }
  const int k3 = first_reaching(h, n, 3000.0f), k8 = first_reaching(h, n, 8000.0f);
  if (k3 < n && k8 < n && present(t[k3]) && present(t[k8]) && h[k8] != h[k3])
    r.lapse = -1000.0f * (t[k8] - t[k3]) / (h[k8] - h[k3]);
  double su = 0.0, sv = 0.0;
  int count = 0;
  for (int k = 0; k < n; ++k) {
    // Both ends count. The components are averaged before the speed is formed, so opposite winds
    // cancel: u of 10 and -10 with v = 0 give a mean speed of 0, not 10.
    if (h[k] < 3000.0f || h[k] > 12000.0f || !present(u[k]) || !present(v[k])) continue;
    su += u[k];
    sv += v[k];
    ++count;
  }
  if (count > 0) {
    r.mean_u = static_cast<float>(su / count);
    r.mean_v = static_cast<float>(sv / count);
    r.mean_speed = std::sqrt(r.mean_u * r.mean_u + r.mean_v * r.mean_v);
  }
  r.probability = coniglio_probability(r.max_shear, r.lapse, cape, r.mean_speed);
  return r;
}

void CONIGLIO(const float* zsfc, const float* psfc, const float* cape, const float* tsfc, const float* usfc,
              const float* vsfc, const float* z, const float* t, const float* u, const float* v, std::size_t np,
              int nlev, float dp, float dz, const ConiglioGrids& out) {
  if (g_trace) logline("Coniglio start ");
  for (float* g : {out.max_shear, out.lapse, out.mean_u, out.mean_v, out.mean_speed, out.probability})
    std::fill(g, g + np, MCS_NONE);
  const auto nl = static_cast<std::size_t>(std::max(nlev, 0));
  std::vector<float> h(nl), plist(nl);
  for (std::size_t k = 0; k < nl; ++k) {
    h[k] = static_cast<float>(k) * dz;
    plist[k] = 1000.0f - static_cast<float>(k) * dp;
  }
  // Turns the missing marker into MCS_NONE, the one marker that the interpolation below is told
  // about.
  auto val = [](float x) { return is_missing(x) ? MCS_NONE : x; };
  auto column = [&](const float* planes, std::size_t i, float* col) {
    for (std::size_t k = 0; k < nl; ++k) col[k] = val(planes[k * np + i]);
  };
  // Each thread's columns: z, t, u, v and the interpolated t, u, v, p.
  each_point(np, [&]() -> PointBody {
    return [&, work = std::vector<float>(8 * nl)](std::size_t i0, std::size_t i1) mutable {
      // Cuts the block into eight columns of nl values in this order; the size 8 * nl above must
      // grow with any column added.
      float *zc = work.data(), *tc = zc + nl, *uc = tc + nl, *vc = uc + nl, *to = vc + nl, *uo = to + nl, *vo = uo + nl,
            *po = vo + nl;
      for (std::size_t i = i0; i < i1; ++i) {
        if (is_missing(zsfc[i]) || zsfc[i] == MCS_NONE || nl == 0) continue;
        column(z, i, zc);
        column(t, i, tc);
        column(u, i, uc);
        column(v, i, vc);
        const float ps = val(psfc[i]);
        // The ground height is set afresh before each of the three calls, so that a change made to
        // zs by one call cannot reach the next; po is refilled each time and not used afterwards.
        float zs = zsfc[i];
        ZINTERP1(MCS_NONE, nlev, zs, ps, val(tsfc[i]), tc, plist.data(), zc, nlev, h.data(), to, po);
        zs = zsfc[i];
        ZINTERP1(MCS_NONE, nlev, zs, ps, val(usfc[i]), uc, plist.data(), zc, nlev, h.data(), uo, po);
        zs = zsfc[i];
        ZINTERP1(MCS_NONE, nlev, zs, ps, val(vsfc[i]), vc, plist.data(), zc, nlev, h.data(), vo, po);
        const ConiglioPoint r = coniglio_point(h.data(), nlev, to, uo, vo, val(cape[i]));
        out.max_shear[i] = r.max_shear;
        out.lapse[i] = r.lapse;
        out.mean_u[i] = r.mean_u;
        out.mean_v[i] = r.mean_v;
        out.mean_speed[i] = r.mean_speed;
        out.probability[i] = r.probability;
      }
    };
  });
  if (g_trace) logline("Coniglio end ");
}

int CALCMCSMATPROB(float* result, int nx, int ny, std::string_view keyword) {
  const std::string word(trim(keyword));
  Trace trace("CALCMCSMATPROB", word);
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return 1;
  fill_missing(result, n);
  const int mode = word == Word("MCSPROB") ? 1 : word == Word("MAXSHR") ? 2 : 0;
  LNSDBG = false;
  SelectionGuard keep;
  LevelList list;
  if (!read_levels("CALCMCSMATPROB", list)) return 0;
  const int nl = static_cast<int>(list.codes.size());
  const std::int16_t hour = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  std::vector<float> zsfc(n), psfc(n), cape(n), tsfc(n), usfc(n), vsfc(n);
  surface_fetch(b, "HGHT", hour, zsfc.data());
  surface_fetch(b, "PRES", hour, psfc.data());
  // A file without surface CAPE: the grid CAPE of the chosen parcel.
  if (surface_fetch(b, "CAPE", hour, cape.data()) != 0 &&
      fetch_or_missing(b, "CPOS", Name4(" SFC"), hour, cape.data()) == 0)
    logline("CALCMCSMATPROB: CAPE OF THE PARCEL (CPOS) IN PLACE OF SURFACE CAPE");
  surface_fetch(b, "TEMP", hour, tsfc.data());
  surface_fetch(b, "UGRD", hour, usfc.data());
  surface_fetch(b, "VGRD", hour, vsfc.data());
  const std::size_t all = static_cast<std::size_t>(nl) * n;
  std::vector<float> z(all), t(all), u(all), v(all);
  {
    ProgressRun progress("MCS MAINTENANCE", nl);
    for (int k = 0; k < nl; ++k) {
      const Name4& code = list.codes[static_cast<std::size_t>(k)];
      const std::size_t at = static_cast<std::size_t>(k) * n;
      fetch_or_missing(b, "HGHT", code, hour, z.data() + at);
      fetch_or_missing(b, "TEMP", code, hour, t.data() + at);
      fetch_or_missing(b, "UGRD", code, hour, u.data() + at);
      fetch_or_missing(b, "VGRD", code, hour, v.data() + at);
      progress.step(k + 1);
    }
  }
  const float dz = even_spacing(z, zsfc.data(), nl, nx, ny);
  if (is_missing(dz)) {
    logline("CALCMCSMATPROB: NO HEIGHT SPACING OF THE LEVELS");
    return 0;
  }
  // even_spacing has already turned away fewer than four levels, so mid is at least 1 and mid - 1
  // is a valid index.
  const int mid = nl / 2 - 1;
  const float dp = static_cast<float>(list.values[static_cast<std::size_t>(mid)] -
                                      list.values[static_cast<std::size_t>(mid - 1)]);
  std::vector<float> shear(n), lapse(n), mu(n), mv(n), speed(n), prob(n);
  CONIGLIO(zsfc.data(), psfc.data(), cape.data(), tsfc.data(), usfc.data(), vsfc.data(), z.data(), t.data(),
           u.data(), v.data(), n, nl, dp, dz,
           ConiglioGrids{shear.data(), lapse.data(), mu.data(), mv.data(), speed.data(), prob.data()});
  if (mode == 0) return 0;
  const std::vector<float>& pick = mode == 1 ? prob : shear;
  // The column code marks gaps with MCS_NONE while this routine's result uses DIAG_MISSING, so the
  // marker is translated on the way out.
  for (std::size_t i = 0; i < n; ++i) result[i] = pick[i] == MCS_NONE ? DIAG_MISSING : pick[i];
  return 0;
}

// --- Moist absolutely unstable layers --------------------------------------------------

void maul_column(const float* p, const float* z, const float* the, const float* rh, int n, float psfc,
                 float& strong, float& weak) {
  // Runs both searches in one pass. Each holds a reference to its output, so the results are
  // written straight into strong and weak; weak has the looser limit, so a level that passes the
  // strong test also passes the weak one.
  strong = weak = COLUMN_NONE;
  if (is_missing(psfc)) return;
  struct Search {
    float limit;
    float& result;
    float depth = 0.0f, humidity = 0.0f;
  };
  Search searches[2] = {{-3.0f, strong}, {-0.001f, weak}};
  for (int k = 1; k <= n - 2; ++k) {
    // Needs pressures falling with the index: the loop ends at the first one under 400, and levels
    // below the ground are passed over before counting begins.
    if (p[k] < 400.0f) break;
    if (p[k] > psfc) continue;
    const bool usable = !any_missing({z[k - 1], z[k + 1], the[k - 1], the[k + 1], rh[k]}) && z[k + 1] != z[k - 1];
    // Change of the array "the" per kilometre, taken across the two neighbours: a drop from 340 to
    // 338 over 500 m is -4 and passes both limits, a drop of 1 is -2 and passes only the weak one.
    const float lapse = usable ? 1000.0f * (the[k + 1] - the[k - 1]) / (z[k + 1] - z[k - 1]) : 0.0f;
    for (Search& s : searches) {
      // One level that is unusable or above the limit breaks the run, so the levels counted are
      // consecutive.
      if (!usable || lapse > s.limit) {
        s.depth = s.humidity = 0.0f;
        continue;
      }
      // A level counts as 25 hPa, which fits a list in steps of 25; 100 is reached at the fourth
      // level in a row.
      s.depth += 25.0f;
      s.humidity += rh[k];
      // A result below 0 means nothing is found yet, so the first layer from the bottom is kept.
      // The factor 0.25 makes the mean of four humidities, and p[k - 3] is the lowest level of the
      // run: 850, 825, 800 and 775 give 850.
      if (s.depth >= 100.0f && s.result < 0.0f) {
        s.humidity *= 0.25f;
        if (s.humidity >= 50.0f) s.result = p[k - 3];
      }
    }
  }
}

void maul_grid(const float* p, const float* z, const float* the, const float* rh, int nl, const float* psfc,
               std::size_t n, int mode, float* result) {
  each_point(n, [&]() -> PointBody {
    const auto m = static_cast<std::size_t>(std::max(nl, 0));
    return [&, zc = std::vector<float>(m), tc = std::vector<float>(m), rc = std::vector<float>(m)](
               std::size_t i0, std::size_t i1) mutable {
      for (std::size_t i = i0; i < i1; ++i) {
        gather(z, n, i, nl, DIAG_MISSING, zc.data());
        gather(the, n, i, nl, DIAG_MISSING, tc.data());
        gather(rh, n, i, nl, DIAG_MISSING, rc.data());
        float strong = COLUMN_NONE, weak = COLUMN_NONE;
        maul_column(p, zc.data(), tc.data(), rc.data(), nl, psfc[i], strong, weak);
        const float v = mode == 1 ? strong : weak;
        result[i] = v == COLUMN_NONE ? DIAG_MISSING : v;
      }
    };
  });
}

int CALCMAUL(float* result, int nx, int ny, std::string_view keyword) {
  const std::string word(trim(keyword));
  Trace trace("CALCMAUL", word);
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return 1;
  fill_missing(result, n);
  const int mode = word == Word("MAUL") ? 1 : word == Word("WKMAUL") ? 2 : 0;
  LNSDBG = false;
  ProgressLineFlag flag;
  SelectionGuard keep;
  LevelList list;
  if (!read_levels("CALCMAUL", list)) return 0;
  const std::int16_t hour = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  std::vector<float> psfc(n);
  if (surface_fetch(b, "PRES", hour, psfc.data()) != 0) logline("CALCMAUL: NO SURFACE PRESSURE");
  // The search ends at the first level above 400 hPa; the level above the
  // last one searched is still read.
  int nl = 0;
  while (nl < static_cast<int>(list.codes.size()) && list.values[static_cast<std::size_t>(nl)] >= 400) ++nl;
  // With a list that goes on from 400 to 375, the count ends after 400 and this adds 375, because
  // maul_column needs the neighbour above; the min covers a list that ends there.
  nl = std::min(nl + 1, static_cast<int>(list.codes.size()));
  const std::size_t all = static_cast<std::size_t>(nl) * n;
  std::vector<float> z(all), the(all), rh(all), p(static_cast<std::size_t>(nl));
  {
    ProgressRun progress("MAUL", nl);
    for (int k = 0; k < nl; ++k) {
      const Name4& code = list.codes[static_cast<std::size_t>(k)];
      const std::size_t at = static_cast<std::size_t>(k) * n;
      p[static_cast<std::size_t>(k)] = static_cast<float>(list.values[static_cast<std::size_t>(k)]);
      fetch_or_missing(b, "HGHT", code, hour, z.data() + at);
      thetae_at(code, 1, hour, nx, ny, the.data() + at);
      fetch_or_missing(b, "RELH", code, hour, rh.data() + at);
      progress.step(k + 1);
    }
  }
  if (mode == 0) return 0;
  maul_grid(p.data(), z.data(), the.data(), rh.data(), nl, psfc.data(), n, mode, result);
  return 0;
}

// --- Symmetric instability ---------------------------------------------------------------

float csi_point(const float* p, const float* pv, const float* rh, int n) {
  // Picks the level with the smallest pv among those under 0.05 with a humidity of 85 or more. On
  // equal values the earlier level stays. The answer is the middle of its layer: 700 and 675 hPa
  // give 687.5.
  float best = 9999.0f, r = DIAG_MISSING;
  for (int k = 1; k <= n - 2; ++k) {
    if (any_missing({pv[k], rh[k]})) continue;
    if (pv[k] < 0.05f && rh[k] >= 85.0f && pv[k] < best) {
      best = pv[k];
      r = (p[k] + p[k + 1]) * 0.5f;
    }
  }
  return r;
}

// Builds, for the layer from level k to level k + 1, a plane of pv and one of mean humidity, both
// stored under k, and then lets csi_point choose a layer at each point.
int CALCCSI(float* result, const GridNav& nav, int nx, int ny, std::string_view keyword) {
  const std::string word(trim(keyword));
  Trace trace("CALCCSI", word);
  const std::size_t n = points(nx, ny);
  if (n == 0 || result == nullptr) return 1;
  fill_missing(result, n);
  const std::string head = word.substr(0, 3);
  const char* kind = head == Word("CSI") ? "PVTE" : head == Word("PSI") ? "PVTS" : nullptr;
  LNSDBG = false;
  ProgressLineFlag flag;
  LevelList list;
  if (!read_levels("CALCCSI", list)) return 0;
  if (kind == nullptr) return 0;
  SelectionGuard keep;
  const std::int16_t hour = GRIDHDR.FHR;
  const int nl = static_cast<int>(list.codes.size());
  FetchBuffers b(nx, ny);
  std::vector<float> psfc(n);
  if (surface_fetch(b, "PRES", hour, psfc.data()) != 0) logline("CALCCSI: NO SURFACE PRESSURE");
  std::vector<float> p(static_cast<std::size_t>(nl));
  for (int k = 0; k < nl; ++k) p[static_cast<std::size_t>(k)] = static_cast<float>(list.values[static_cast<std::size_t>(k)]);
  const std::size_t all = static_cast<std::size_t>(nl) * n;
  // pv and rh start as missing, so layers that are skipped or fail below are passed over by
  // csi_point without further bookkeeping.
  std::vector<float> pv(all, DIAG_MISSING), rh(all, DIAG_MISSING), r1(n), r2(n);
  std::vector<float> layer_pv(n);
  {
    ProgressRun progress(head, std::max(nl - 2, 1));
    for (int k = 1; k <= nl - 2; ++k) {
      const auto ku = static_cast<std::size_t>(k);
      if (p[ku] < 100.0f || p[ku + 1] < 100.0f) continue;
      GRIDHDR.LAYER[0] = list.codes[ku];
      GRIDHDR.LAYER[1] = list.codes[ku + 1];
      const int pst = CALCPV(std::span<float>(layer_pv), 1, nav, nx, ny, kind);
      float* pvk = pv.data() + ku * n;
      float* rhk = rh.data() + ku * n;
      // layer_pv is scratch space; only a successful result reaches the stack, so a failed layer
      // cannot leave values of the one before.
      if (pst == 0) std::copy(layer_pv.begin(), layer_pv.end(), pvk);
      if (fetch_or_missing(b, "RELH", list.codes[ku], hour, r1.data()) == 0 &&
          fetch_or_missing(b, "RELH", list.codes[ku + 1], hour, r2.data()) == 0) {
        for (std::size_t i = 0; i < n; ++i) rhk[i] = any_missing({r1[i], r2[i]}) ? DIAG_MISSING : (r1[i] + r2[i]) * 0.5f;
      }
      // Drops layers that start less than 100 hPa above the ground: at 1000 hPa surface pressure
      // 925 goes and 900 stays. A missing ground pressure drops the point altogether.
      for (std::size_t i = 0; i < n; ++i)
        if (is_missing(psfc[i]) || psfc[i] - 100.0f < p[ku]) pvk[i] = rhk[i] = DIAG_MISSING;
      progress.step(k);
    }
  }
  each_point(n, [&]() -> PointBody {
    const auto m = static_cast<std::size_t>(nl);
    return [&, pc = std::vector<float>(m), rc = std::vector<float>(m)](std::size_t i0, std::size_t i1) mutable {
      for (std::size_t i = i0; i < i1; ++i) {
        gather(pv.data(), n, i, nl, DIAG_MISSING, pc.data());
        gather(rh.data(), n, i, nl, DIAG_MISSING, rc.data());
        result[i] = csi_point(p.data(), pc.data(), rc.data(), nl);
      }
    };
  });
  return 0;
}

}  // namespace zv

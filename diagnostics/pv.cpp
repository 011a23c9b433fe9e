/*
 * Builds the potential vorticity of one layer, or its advection by the layer-mean wind, and writes
 * it to one plane of the caller's grids. CALCPV and CALCIPV check the plane and the keyword, then
 * fetch the winds, the geometry and either temperatures on two pressure levels or pressures on two
 * isentropic surfaces. These fields pass through layer_vorticity and a layer formula, and for the
 * advection words on through mean_wind and pv_advection. Both routines work while the shared
 * GRIDHDR selection is held by a SelectionGuard, and they read the forecast hour from it.
 */
#include "diagnostics/pv.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/words.h"
#include "diagnostics/diaggrid.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/isentropic.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/potential.h"
#include "kernels/kinematics.h"

namespace zv {

namespace {

constexpr double GRAV = 9.80616;

// Takes 1-based column i and row j, as the kernels count them, to a 0-based offset: with nx = 10,
// column 3 of row 2 is 10 + 2 = 12.
std::size_t at(int nx, int i, int j) {
  return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
}

// The kernels are given their index bounds as 16-bit numbers; the clamp keeps a large dimension
// from wrapping negative, 40000 becoming 32767 rather than -25536.
std::int16_t b16(int v) { return static_cast<std::int16_t>(std::clamp(v, 0, 32767)); }

// The y spacing of the grid: the constant row spacing of a latitude-
// longitude grid, else 0 (the grid distances serve).
double row_spacing(const GridNav& nav) { return nav.constant_rows() ? static_cast<double>(nav.row_dy) : 0.0; }

// The equivalent potential temperature of THETAE kind `kind` at level,
// without layer or hour-pair operations, into out; the selection is kept.
int theta_e_at(const Name4& level, int kind, int nx, int ny, float* out) {
  // THETAE has no level argument, so the level goes through GRIDHDR; the guard is declared before
  // the first write so that the caller's values are the ones it holds.
  SelectionGuard keep;
  GRIDHDR.LEVEL = level;
  GRIDHDR.LYROPT = 0;
  GRIDHDR.TIMOPT = 0;
  return THETAE(std::span<float>(out, cells(nx, ny)), nx, ny, 1, kind);
}

struct PvWord {
  const char* word;
  int theta;  // 0 potential temperature, else the THETAE kind
  bool advection;
};
// CALCPV takes both choices from the matching row, so a further word needs only a row here: PVEA
// selects THETAE kind 1 and the advection step.
constexpr PvWord PV_WORDS[] = {{"PVTA", 0, false}, {"PVTE", 1, false}, {"PVTS", 2, false},
                               {"PVAA", 0, true},  {"PVEA", 1, true},  {"PVSA", 2, true}};

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

}  // namespace

namespace {

// The absolute vorticity za of the layer-mean wind of (u1, v1) and (u2, v2):
// the kernels' relative vorticity plus f; 9.9E31 where a difference reaches
// a missing input.
void layer_vorticity(const float* u1, const float* v1, const float* u2, const float* v2, const float* f,
                     const float* dmap, const GridNav& nav, int nx, int ny, float* za) {
  // The two levels are averaged first and the vorticity taken once, from the mean wind.
  const std::size_t n = cells(nx, ny);
  if (n == 0) return;
  std::vector<float> um(n), vm(n), rv(n, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    um[k] = static_cast<float>(0.5 * (static_cast<double>(u1[k]) + u2[k]));
    vm[k] = static_cast<float>(0.5 * (static_cast<double>(v1[k]) + v2[k]));
  }
  // MAKEPV passes f as the first argument; here it is null, and f is added point by point in the
  // last loop.
  KNMTC(nullptr, um.data(), vm.data(), rv.data(), dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny), 0, "RVRT");
  // The mask is made from the raw inputs because a mean hides the marker: 0.5 * (9.9E31 + 10) is
  // 4.95E31. The reach of 1 matches the neighbours a centred difference uses.
  const std::vector<bool> bad = missing_near({u1, v1, u2, v2, f, dmap}, nx, ny, 1);
  for (std::size_t k = 0; k < n; ++k)
    za[k] = bad[k] || is_missing(rv[k]) ? DIAG_MISSING : static_cast<float>(static_cast<double>(rv[k]) + f[k]);
}

}  // namespace

// Exchanging the two levels changes the sign of dp, dth, du and dv together and leaves the means
// alone, so the result does not depend on which level comes first.
void isobaric_pv(const float* th1, const float* th2, const float* u1, const float* v1, const float* u2,
                 const float* v2, const float* f, const float* dmap, const GridNav& nav, int nx, int ny, double p1,
                 double p2, float* out) {
  const std::size_t n = cells(nx, ny);
  if (n == 0) return;
  const double dp = p1 - p2;
  if (dp == 0.0) {
    std::fill(out, out + n, DIAG_MISSING);
    return;
  }
  std::vector<float> thm(n), za(n), thx(n, 0.0f), thy(n, 0.0f);
  // As with the wind, a missing level is not recognisable in this mean; the mask from th1 and th2
  // below takes care of it.
  for (std::size_t k = 0; k < n; ++k) thm[k] = static_cast<float>(0.5 * (static_cast<double>(th1[k]) + th2[k]));
  layer_vorticity(u1, v1, u2, v2, f, dmap, nav, nx, ny, za.data());
  DDX(thm.data(), thx.data(), dmap, nx, ny, 1, b16(nx), 1, b16(ny));
  DDY(thm.data(), thy.data(), dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny));
  const std::vector<bool> bad = missing_near({th1, th2, u1, v1, u2, v2, f, dmap}, nx, ny, 1);
  // The 100 turns hPa into Pa and 1.0E6 gives PVU. For 850 to 700 hPa dp is 150 and scale about
  // 653.7; with za = 1.0E-4, dth = 10 K and no wind shear the result is about 0.65 PVU.
  const double scale = GRAV * 1.0E6 / (100.0 * dp);
  for (std::size_t k = 0; k < n; ++k) {
    // za is tested as well as the mask, since the vorticity kernel may itself have answered
    // missing.
    if (bad[k] || is_missing(za[k])) {
      out[k] = DIAG_MISSING;
      continue;
    }
    const double dth = static_cast<double>(th2[k]) - th1[k];
    const double du = static_cast<double>(u2[k]) - u1[k];
    const double dv = static_cast<double>(v2[k]) - v1[k];
    out[k] = static_cast<float>(scale * (za[k] * dth + du * thy[k] - dv * thx[k]));
  }
}

// out is filled with 9.9E31 before q is read, so sharing one array would destroy the input;
// callers keep q in a buffer of its own.
void pv_advection(const float* q, const float* um, const float* vm, const float* dmap, const GridNav& nav, int nx,
                  int ny, float* out) {
  const std::size_t n = cells(nx, ny);
  if (n == 0) return;
  if (nx < 3 || ny < 3) {
    std::copy(q, q + n, out);
    return;
  }
  // No centred difference reaches the frame: it is missing rather than the
  // potential vorticity itself, which is not an advection.
  std::fill(out, out + n, DIAG_MISSING);
  const double rows = row_spacing(nav);
  // One row in memory: k - w and k + w are the same column in rows j - 1 and j + 1.
  const std::size_t w = static_cast<std::size_t>(nx);
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const std::size_t k = at(nx, i, j);
      const double dx = dmap[k];
      const double dy = rows > 0.0 ? rows : dx;
      // Written as !(dx > 0.0) so that a NaN spacing is refused together with zero and negative
      // ones.
      if (any_missing({q[k - 1], q[k + 1], q[k - w], q[k + w], um[k], vm[k], dmap[k]}) || !(dx > 0.0) ||
          !(dy > 0.0)) {
        out[k] = DIAG_MISSING;
        continue;
      }
      // Taking the lower index minus the higher one supplies the minus sign of the advection. With
      // q = 1 and 3 on either side, um = 10 and dx = 50000 the term is 0.5 * 10 * (-2) / 50000 =
      // -2.0E-4.
      const double ax = 0.5 * um[k] * (static_cast<double>(q[k - 1]) - q[k + 1]) / dx;
      const double ay = 0.5 * vm[k] * (static_cast<double>(q[k - w]) - q[k + w]) / dy;
      out[k] = static_cast<float>(ax + ay);
    }
}

namespace {

// The layer-mean wind of the advection words.
void mean_wind(const float* u1, const float* v1, const float* u2, const float* v2, std::size_t n,
               std::vector<float>& um, std::vector<float>& vm) {
  // Unlike layer_vorticity, this keeps the marker in the mean itself, because pv_advection tests
  // um and vm directly and gets no mask.
  um.resize(n);
  vm.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    um[k] = is_missing(u1[k]) || is_missing(u2[k]) ? DIAG_MISSING : 0.5f * (u1[k] + u2[k]);
    vm[k] = is_missing(v1[k]) || is_missing(v2[k]) ? DIAG_MISSING : 0.5f * (v1[k] + v2[k]);
  }
}

}  // namespace

int CALCPV(std::span<float> grids, int npl, const GridNav& nav, int nx, int ny, std::string_view keyword) {
  const std::string word = trimmed(keyword.substr(0, std::min<std::size_t>(keyword.size(), 8)));
  if (g_trace) logline("calcpv start " + word + " " + std::to_string(npl));
  // Each return from here on goes through done, so a traced start line has its end line on
  // failures too.
  auto done = [](int st) {
    if (g_trace) logline("calcpv end");
    return st;
  };
  const std::size_t n = cells(nx, ny);
  // n is tested first because the next test divides by it. Dividing the size, rather than
  // multiplying npl by n, cannot overflow: 250 values at n = 100 hold 2 whole planes, so npl = 3
  // is refused with nothing written.
  if (n == 0 || npl < 1 || grids.size() / n < static_cast<std::size_t>(npl)) {
    logline("CALCPV: NO PLANE " + std::to_string(npl) + " FOR THE RESULT");
    return done(1);
  }
  float* out = grids.data() + static_cast<std::size_t>(npl - 1) * n;
  auto fail = [&](int st, const std::string& why) {
    std::fill(out, out + n, DIAG_MISSING);
    logline("CALCPV: " + why + ", " + word + " NOT COMPUTED");
    IPRGMSG = 1;
    return done(st);
  };
  const PvWord* pw = nullptr;
  for (const PvWord& w : PV_WORDS)
    if (word == w.word) pw = &w;
  if (pw == nullptr) return fail(1, "UNKNOWN KEYWORD");
  // The flag stays 0 while fields are fetched and computed; both fail and the normal end set it to
  // 1, and a new way out has to do the same.
  IPRGMSG = 0;
  SelectionGuard keep;
  // Layer codes and hour are copied out before the fetches, since theta_e_at writes to GRIDHDR.
  const Name4 l1 = GRIDHDR.LAYER[0], l2 = GRIDHDR.LAYER[1];
  const std::int16_t hour = GRIDHDR.FHR;
  // A blank code reads as 0 hPa; a layer without depth has no value.
  const int p1 = std::max(level_code_number(l1), 0), p2 = std::max(level_code_number(l2), 0);
  // The numbers are compared, not the texts, so two blank codes are refused here before
  // isobaric_pv would meet dp = 0.
  if (p1 == p2) return fail(2, "LAYER " + l1.str() + " " + l2.str() + " HAS NO DEPTH");
  FetchBuffers b(nx, ny);
  std::vector<float> th1(n), th2(n), u1(n), v1(n), u2(n), v2(n), f(n), dmap(n);
  for (const auto& [level, th] : {std::pair{l2, th2.data()}, std::pair{l1, th1.data()}}) {
    const int st = pw->theta == 0 ? fetch_at(b, "THTA", level, hour, th) : theta_e_at(level, pw->theta, nx, ny, th);
    if (st != 0) return fail(st, "NO TEMPERATURE AT " + level.str());
  }
  // Holds a reference to the level code, which is sound because l1 and l2 outlive the loop.
  struct Want {
    const char* name;
    const Name4& level;
    float* into;
  };
  for (const Want& w : {Want{"UGRD", l2, u2.data()}, Want{"VGRD", l2, v2.data()}, Want{"UGRD", l1, u1.data()},
                        Want{"VGRD", l1, v1.data()}}) {
    if (const int st = fetch_at(b, w.name, w.level, hour, w.into); st != 0)
      return fail(st, "NO " + std::string(w.name) + " AT " + w.level.str());
  }
  for (const auto& [name, into] : {std::pair{"FFFF", f.data()}, std::pair{"DMAP", dmap.data()}}) {
    if (const int st = geometry_field(name, into, nav, nx, ny); st != 0) return fail(st, "NO " + std::string(name) + " GRID");
  }
  if (!pw->advection) {
    isobaric_pv(th1.data(), th2.data(), u1.data(), v1.data(), u2.data(), v2.data(), f.data(), dmap.data(), nav, nx, ny,
                p1, p2, out);
  } else {
    // The layer's potential vorticity goes to a scratch field first, because pv_advection reads
    // neighbours of q while it writes out.
    std::vector<float> q(n), um, vm;
    isobaric_pv(th1.data(), th2.data(), u1.data(), v1.data(), u2.data(), v2.data(), f.data(), dmap.data(), nav, nx, ny,
                p1, p2, q.data());
    mean_wind(u1.data(), v1.data(), u2.data(), v2.data(), n, um, vm);
    pv_advection(q.data(), um.data(), vm.data(), dmap.data(), nav, nx, ny, out);
  }
  IPRGMSG = 1;
  return done(0);
}

namespace {

// The digits of an isentropic level code "Innn", or an empty text.
std::string_view isentropic_digits(const Name4& code) {
  const std::string_view v = code.view();
  if (v.size() != 4 || v[0] != 'I') return {};
  for (std::size_t k = 1; k < 4; ++k)
    if (v[k] < '0' || v[k] > '9') return {};
  return v.substr(1, 3);
}

}  // namespace

int CALCIPV(std::span<float> grids, const GridNav& nav, int nx, int ny, int npl, const Name4& layer1,
            const Name4& layer2, std::string_view keyword) {
  TraceScope trace_lines("calcipv");
  const std::string word = trimmed(keyword.substr(0, std::min<std::size_t>(keyword.size(), 8)));
  const std::size_t n = cells(nx, ny);
  if (n == 0 || npl < 1 || grids.size() / n < static_cast<std::size_t>(npl)) {
    logline("CALCIPV: NO PLANE " + std::to_string(npl) + " FOR THE RESULT");
    return 1;
  }
  float* out = grids.data() + static_cast<std::size_t>(npl - 1) * n;
  // Differs from the fail of CALCPV in that it also records the reason and leaves IPRGMSG alone.
  auto fail = [&](int st, const std::string& why) {
    std::fill(out, out + n, DIAG_MISSING);
    logline("CALCIPV: " + why + ", " + word + " NOT COMPUTED");
    note_failure_reason(word + " NOT COMPUTED: " + why);
    return st;
  };
  const int kind = word == Word("IPVO") ? 1 : word == Word("IPVU") ? 2 : word == Word("IPVA") ? 3 : 0;
  if (kind == 0) return fail(1, "UNKNOWN KEYWORD");
  const std::string_view d1 = isentropic_digits(layer1), d2 = isentropic_digits(layer2);
  if (d1.empty() || d2.empty())
    return fail(2, "LAYER " + layer1.str() + " " + layer2.str() + " IS NOT ISENTROPIC");
  // std::stoi cannot throw here, as isentropic_digits has let through three digits and nothing
  // else.
  const double th1 = std::stoi(std::string(d1)), th2 = std::stoi(std::string(d2));
  SelectionGuard keep;
  const std::int16_t hour = GRIDHDR.FHR;
  std::vector<float> p1(n), p2(n), u1(n), v1(n), u2(n), v2(n), f(n), dmap(n);
  struct Want {
    const char* name;
    std::string_view theta;
    const Name4& code;
    float* into;
  };
  for (const Want& w : {Want{"PRES", d2, layer2, p2.data()}, Want{"PRES", d1, layer1, p1.data()},
                        Want{"UGRD", d2, layer2, u2.data()}, Want{"VGRD", d2, layer2, v2.data()},
                        Want{"UGRD", d1, layer1, u1.data()}, Want{"VGRD", d1, layer1, v1.data()}}) {
    // A surface found nowhere is a field that cannot be had.
    const std::string reason_before = AUTORUN.REASON;
    int st = MAKTHT(w.name, w.into, 1, w.theta, hour, nx, ny);
    // One point with a value is enough to go on; points without one become missing in the formula
    // below.
    if (st == 0 && std::all_of(w.into, w.into + n, [](float v) { return is_missing(v); })) st = 4;
    // The surface builder's own reason (a surface below or above the data
    // everywhere) says more than the field it was asked for.
    const bool said = !AUTORUN.REASON.empty() && AUTORUN.REASON != reason_before;
    if (st != 0) return fail(st, said ? AUTORUN.REASON : "NO " + std::string(w.name) + " ON " + w.code.str());
  }
  for (const auto& [name, into] : {std::pair{"FFFF", f.data()}, std::pair{"DMAP", dmap.data()}}) {
    if (const int st = geometry_field(name, into, nav, nx, ny); st != 0) return fail(st, "NO " + std::string(name) + " GRID");
  }
  std::vector<float> za(n), q(n);
  layer_vorticity(u1.data(), v1.data(), u2.data(), v2.data(), f.data(), dmap.data(), nav, nx, ny, za.data());
  // Only IPVU is scaled to PVU; IPVA keeps the factor 1, so its advection is that of the IPVO
  // field.
  const double units = kind == 2 ? 1.0E6 : 1.0;
  for (std::size_t k = 0; k < n; ++k) {
    const double dp = static_cast<double>(p1[k]) - p2[k];
    // With za = 1.0E-4, surfaces 320 and 330 K and pressures 300 and 250 hPa this is 0.0980616 *
    // 1.0E-4 * 10 / 50, about 1.96E-6, or 1.96 for IPVU.
    q[k] = any_missing({za[k], p1[k], p2[k]}) || dp == 0.0
               ? DIAG_MISSING
               : static_cast<float>(units * GRAV / 100.0 * za[k] * (th2 - th1) / dp);
  }
  if (kind != 3) {
    std::copy(q.begin(), q.end(), out);
  } else {
    std::vector<float> um, vm;
    mean_wind(u1.data(), v1.data(), u2.data(), v2.data(), n, um, vm);
    pv_advection(q.data(), um.data(), vm.data(), dmap.data(), nav, nx, ny, out);
  }
  return 0;
}

}  // namespace zv

// Kinematic vertical motion of one level and the fetch that feeds it.
#include "diagnostics/omega.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/ffmt.h"
#include "common/gridnavvalue.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "data/getit.h"
#include "data/lists.h"
#include "data/mpfltn.h"
#include "diagnostics/columns.h"
#include "diagnostics/diaggrid.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/frontogenesis.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "kernels/kinematics.h"

namespace zv {

namespace {

constexpr float kGravity = 9.80616f;

// Grid bounds for the derivative routines, held to the 16-bit range: 40000 becomes 32767 where a
// plain cast would wrap to -25536.
std::int16_t b16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// This and ddy take the derivative over the whole grid, with 1-based bounds that include both
// ends.
void ddx(const float* a, float* b, const float* dmap, int nx, int ny) {
  DDX(a, b, dmap, nx, ny, 1, b16(nx), 1, b16(ny));
}
void ddy(const float* a, float* b, const float* dmap, const GridNav& nav, int nx, int ny) {
  DDY(a, b, dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny));
}

// Level code as a whole number (a pressure in hPa); 0 when it is not one.
int code_value(const Name4& code) { return std::max(level_code_number(code), 0); }

// The divergence of the Q-vector of the wind (a, b) with the gradient
// (tx, ty) of theta, times 1.0E9:  Q1 = -(a_x tx + b_x ty),
// Q2 = -(a_y tx + b_y ty).
void q_divergence(const float* a, const float* b, const float* tx, const float* ty,
                  const float* dmap, const GridNav& nav, int nx, int ny, float* out) {
  const std::size_t n = cells(nx, ny);
  // Nothing here tests for missing values. The input is differentiated twice, so a marker spreads
  // beyond its own point, and the caller has to mask the neighbourhood afterwards.
  std::vector<float> ax(n), ay(n), bx(n), by(n), q1(n), q2(n), q1x(n), q2y(n);
  ddx(a, ax.data(), dmap, nx, ny);
  ddy(a, ay.data(), dmap, nav, nx, ny);
  ddx(b, bx.data(), dmap, nx, ny);
  ddy(b, by.data(), dmap, nav, nx, ny);
  for (std::size_t q = 0; q < n; ++q) {
    q1[q] = -(ax[q] * tx[q] + bx[q] * ty[q]);
    q2[q] = -(ay[q] * tx[q] + by[q] * ty[q]);
  }
  // A separate pass, because the derivatives at one point need Q1 and Q2 already complete at its
  // neighbours.
  ddx(q1.data(), q1x.data(), dmap, nx, ny);
  ddy(q2.data(), q2y.data(), dmap, nav, nx, ny);
  for (std::size_t q = 0; q < n; ++q) out[q] = (q1x[q] + q2y[q]) * 1.0E9f;
}

// A stored field (no substitutes) into out (nx*ny); the reader's status.
int stored(std::string_view name, const Name4& level, std::int16_t hour, float* out, std::size_t n) {
  int wx = 0, wy = 0;
  getit_window(wx, wy);
  // Sized for the larger of the caller's grid and the reader's window, so a window bigger than nx
  // * ny still has room. out is written only when the read succeeded.
  std::vector<float> buf(std::max(n, cells(wx, wy)));
  int st = 0;
  GETIT(Chars<8>(name), buf.data(), level, hour, st);
  if (st == 0) std::copy(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n), out);
  return st;
}

// A geometry grid of the open file into out (nx*ny); the fetch's status.
int geometry(std::string_view name, float* out, const GridNav& nav, std::size_t n) {
  // Same precaution as in stored, here with the size held by the navigation record.
  std::vector<float> buf(std::max(n, cells(nav.nx, nav.ny)));
  int st = 0;
  MPFLTN(buf.data(), name, st);
  if (st == 0) std::copy(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n), out);
  return st;
}

// The forecast interval (s) after `hour` in CURRTIM.DSP; at the last listed
// hour the interval before it; 1 when there is none.  False when the list
// cannot be read.
bool forecast_interval(std::int16_t hour, float& dt) {
  std::vector<Name4> recs;
  if (!read_list_file("CURRTIM.DSP", recs, 1000) || recs.empty()) return false;
  std::vector<long long> hours;
  for (const Name4& r : recs) {
    long long h = 0;
    // One entry that is not a whole number fails the entire list.
    if (!ffmt::read_int(r.view(), h)) return false;
    hours.push_back(h);
  }
  int c = -1;
  // The search runs to the end, so the last of several equal hours counts.
  for (std::size_t m = 0; m < hours.size(); ++m)
    if (hours[m] == hour) c = static_cast<int>(m);
  dt = 1.0f;
  // An hour outside the list is noted but is no failure; the interval stays 1 s.
  if (c < 0) {
    logline(" GETOMEGAVVEL: HOUR " + std::to_string(hour) + " NOT LISTED, INTERVAL 1 S");
    return true;
  }
  long long span = 0;
  // With hours 0, 6, 12, hour 6 looks ahead and gets 6 h = 21600 s; hour 12 has no successor and
  // uses 12 - 6, also 21600 s. A span of 0, as with a single entry, leaves 1 s.
  if (c + 1 < static_cast<int>(hours.size())) span = hours[static_cast<std::size_t>(c) + 1] - hours[static_cast<std::size_t>(c)];
  else if (c > 0) span = hours[static_cast<std::size_t>(c)] - hours[static_cast<std::size_t>(c) - 1];
  if (span != 0) dt = static_cast<float>(span) * 3600.0f;
  return true;
}

// The vertical motion the file does not store and cannot be estimated
// from it: the reason noted with what is missing (status 1); the fetch
// that asked says it when the field is not delivered.
int not_estimated(const Name4& level, const std::string& lacking) {
  note_failure_reason("VERTICAL MOTION AT " + std::string(trim(level.view())) +
               " IS NOT IN THE FILE (NO OMEG, VVEL OR OMGA) AND CANNOT BE ESTIMATED: " + lacking +
               "; A FILE THAT STORES VVEL, OR HOLDS THE SURFACE WIND AND PRESSURE, GIVES IT");
  return 1;
}

}  // namespace

// Combines divergence, frontogenesis and Q-vector terms of one level into a vertical motion. The
// surface term is prepared first because the surface level needs nothing else. The caller supplies
// winds and geometry through in; potential temperature and height are fetched here. Any status
// other than 0 is returned before out is written.
int OMEGAZORV(const OmegaInputs& in, int k500, int kreq, const std::vector<Name4>& codes,
              std::int16_t hour, float* out) {
  if (g_trace) logline("omegazorv start ");
  // The destructor writes the closing trace line on every way out, early returns included.
  struct End {
    ~End() {
      if (g_trace) logline("omegazorv end");
    }
  } end;
  const int nx = in.nx, ny = in.ny;
  const std::size_t n = cells(nx, ny);
  // kreq is a 1-based position in codes, so this test must come before the lookup that subtracts
  // 1.
  if (nx < 3 || ny < 3 || kreq < 1 || kreq > static_cast<int>(codes.size())) return 1;
  const Name4 level = codes[static_cast<std::size_t>(kreq) - 1];
  const float* d = in.dmap;
  const GridNav& nav = in.nav;
  const float* ps = in.psfc;

  // Surface-pressure advection by the surface wind: the mean wind of four
  // points times the centred pressure difference at the interior points,
  // the margin copied from inside.
  std::vector<float> t(n, 0.0f);
  auto at = [nx](int i, int j) {  // 1-based
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
  };
  const float mesh = in.mesh_km;
  // Stops short of the edges because each point reads neighbours on both sides.
  for (int j = 2; j <= ny - 2; ++j)
    for (int i = 2; i <= nx - 2; ++i) {
      const float su = in.usfc[at(i, j)] + in.usfc[at(i, j + 1)] + in.usfc[at(i + 1, j)] + in.usfc[at(i + 1, j + 1)];
      const float sv = in.vsfc[at(i, j)] + in.vsfc[at(i, j + 1)] + in.vsfc[at(i + 1, j)] + in.vsfc[at(i + 1, j + 1)];
      const float dpx = ps[at(i + 1, j)] - ps[at(i - 1, j)];
      const float dpy = ps[at(i, j + 1)] - ps[at(i, j - 1)];
      // The 8 is 4 * 2: su and sv are sums of four winds, and the centred pressure difference
      // spans two mesh lengths. A mesh that is not positive gives 0 instead of a division by it.
      t[at(i, j)] = mesh > 0.0f ? 1.08E-7f * d[at(i, j)] * (su * dpx + sv * dpy) / (8.0f * mesh) : 0.0f;
    }
  FILLIT(t.data(), nx, ny, 1, nx, ny, 2, nx - 2, 2, ny - 2);
  std::vector<float> x(n);
  VDDELS(ps, in.usfc, in.vsfc, x.data(), d, nav, nx, ny, 1, b16(nx), 1, b16(ny));
  // The advection above was computed without testing its inputs, so this mask is what discards
  // numbers made from a missing surface value.
  const std::vector<bool> bad_sfc = missing_near({ps, in.usfc, in.vsfc}, nx, ny, 2);
  for (std::size_t q = 0; q < n; ++q) x[q] = bad_sfc[q] || is_missing(x[q]) ? DIAG_MISSING : t[q] + x[q];

  if (level.view() == " SFC") {
    for (std::size_t q = 0; q < n; ++q) out[q] = is_missing(x[q]) ? DIAG_MISSING : (t[q] + x[q]) * 0.5f * 100.0f;
    return 0;
  }

  FetchBuffers b(nx, ny);
  std::vector<float> th(n), z(n);
  if (grid_fetch(b, "THTA", level, hour, th.data()) != 0) {
    logline(" OMEGAZORV: NO POTENTIAL TEMPERATURE AT " + level.str());
    return 1;
  }
  if (grid_fetch(b, "HGHT", level, hour, z.data()) != 0) {
    logline(" OMEGAZORV: NO HEIGHT AT " + level.str());
    return 1;
  }
  const float* u = in.u;
  const float* v = in.v;
  // Frontogenesis term.
  std::vector<float> fr(n);
  frontogenesis_bracket(u, v, th.data(), d, nav, nx, ny, fr.data());
  // Divergence of the level, turned over above 500 hPa.
  std::vector<float> ux(n), vy(n), tx(n), ty(n), zx(n), zy(n);
  ddx(u, ux.data(), d, nx, ny);
  ddy(v, vy.data(), d, nav, nx, ny);
  ddx(th.data(), tx.data(), d, nx, ny);
  ddy(th.data(), ty.data(), d, nav, nx, ny);
  ddx(z.data(), zx.data(), d, nx, ny);
  ddy(z.data(), zy.data(), d, nav, nx, ny);
  // Positions up to and including k500 keep the sign of the divergence, later ones reverse it:
  // with k500 = 5, position 5 uses 1 and position 6 uses -1.
  const float sign = kreq <= k500 ? 1.0f : -1.0f;
  // Geostrophic wind; none where f is 0.
  std::vector<float> ug(n), vg(n);
  for (std::size_t q = 0; q < n; ++q) {
    const float f = in.coriolis[q];
    // f is the divisor, so a point where it is 0 gets the marker, as does one with a missing
    // height slope. Elsewhere zx = 1.0E-4 with f = 1.0E-4 gives vg = 9.80616.
    const bool none = f == 0.0f || any_missing({f, zx[q], zy[q]});
    ug[q] = none ? DIAG_MISSING : -kGravity * zy[q] / f;
    vg[q] = none ? DIAG_MISSING : kGravity * zx[q] / f;
  }
  std::vector<float> qg(n), qa(n);
  // The same potential temperature gradient serves both calls: first with the geostrophic wind,
  // then with the actual wind, whose result enters the sum at a quarter of its value.
  q_divergence(ug.data(), vg.data(), tx.data(), ty.data(), d, nav, nx, ny, qg.data());
  q_divergence(u, v, tx.data(), ty.data(), d, nav, nx, ny, qa.data());
  // ug and vg are in the list because they can hold markers of their own where f is 0. The reach
  // of 2 matches the two successive derivatives in q_divergence.
  const std::vector<bool> bad = missing_near({th.data(), z.data(), u, v, ug.data(), vg.data()}, nx, ny, 2);
  const float preq = static_cast<float>(code_value(level));
  for (std::size_t q = 0; q < n; ++q) {
    if (bad[q] || is_missing(fr[q])) {
      out[q] = DIAG_MISSING;
      continue;
    }
    float w = 0.25f * qa[q] + sign * (ux[q] + vy[q]) + qg[q] - 10800.0f * fr[q];
    if (ps[q] <= 0.5f * preq) w = is_missing(x[q]) ? DIAG_MISSING : (w + x[q]) * 0.5f;
    out[q] = is_missing(w) ? DIAG_MISSING : w * 100.0f;
  }
  return 0;
}

// Mode 3 scales the values already in plane; any other mode computes them from the fields of the
// file. Both work in w and copy at the end, so a failure leaves plane as it was.
int GETOMEGAVVEL(float* plane, const GridNav& nav, int nx, int ny, const Name4& level, std::int16_t hour, int mode) {
  if (g_trace) logline("getomegavvel start " + level.str());
  struct End {
    ~End() {
      if (g_trace) logline("getomegavvel end ");
    }
  } end;
  const std::size_t n = cells(nx, ny);
  if (n == 0 || plane == nullptr) return 1;
  // Declared ahead of the level list and the fetches, so its scope covers them and every later
  // return.
  SelectionGuard keep;
  LevelList list;
  if (read_level_list(LevelOrder::Surface, list, false, false) != 0) return 1;
  // Position 1 is the surface, whether the list names it or not.
  std::vector<Name4> codes = list.codes;
  // Guarantees that kreq = 1 means the surface, which both the wind choice below and OMEGAZORV's
  // use of positions build on.
  if (codes.empty() || codes.front().view() != " SFC") codes.insert(codes.begin(), Name4(" SFC"));
  if (g_trace) {
    logline(" LEVELS = ");
    for (const Name4& c : codes) logline(" " + c.str());
  }
  // Counted from 1, so 0 is free to mean that the requested level is not in the list.
  int kreq = 0;
  for (std::size_t m = 0; m < codes.size(); ++m)
    if (codes[m] == level) kreq = static_cast<int>(m) + 1;
  if (kreq == 0) {
    logline(" UNABLE TO CALCULATE OMEGA/VVEL ON REQUESTED  LEVEL");
    return 1;
  }
  float dt = 1.0f;
  // Read before the mode is looked at, so an unreadable list ends the request in either branch,
  // although only mode 3 multiplies by dt.
  if (!forecast_interval(hour, dt)) {
    logline(" ****ERROR READING PARMETERS FROM CURRTIM.DSP");
    return 1;
  }
  std::vector<float> w(n);
  if (mode == 3) {
    // With dt = 21600 a value of -0.1 becomes -2160; a missing entry is carried over without being
    // multiplied.
    for (std::size_t q = 0; q < n; ++q) w[q] = is_missing(plane[q]) ? plane[q] : plane[q] * dt;
  } else {
    FetchBuffers b(nx, ny);
    std::vector<float> ps(n), f(n), d(n), us(n), vs(n), u, v;
    if (level_fetch(b, "PRES", Name4(" SFC"), hour, ps.data()) != 0) {
      logline(" NO SURFACE PRESSURE FOUND...UNABLE TO CALCULATE  OMEGA/VVEL");
      return not_estimated(level, "NO SURFACE PRESSURE (PRES SFC)");
    }
    if (geometry("FFFF", f.data(), nav, n) != 0 || geometry("DMAP", d.data(), nav, n) != 0) {
      logline(" NO CORIOLIS OR GRID DISTANCE GRID...UNABLE TO CALCULATE  OMEGA/VVEL");
      return not_estimated(level, "NO FFFF OR DMAP GRID (MAP GEOMETRY)");
    }
    int st = 1;
    // Tries the near-surface levels in this order until one supplies both components. If only UGRD
    // is found at a level, the next level overwrites it, so the pair never mixes two levels.
    for (const char* sfc : {" SFC", "  2M", " 10M", "B015"}) {
      st = stored("UGRD", Name4(sfc), hour, us.data(), n);
      if (st == 0) st = stored("VGRD", Name4(sfc), hour, vs.data(), n);
      if (st == 0) break;
    }
    if (st != 0) {
      logline(" NO SURFACE WINDS FOUND...UNABLE TO CALCULATE  OMEGA/VVEL");
      return not_estimated(level, "NO SURFACE WIND (UGRD AND VGRD AT SFC, 2M, 10M OR 150 M)");
    }
    int k500 = 0;
    // Starts after the surface entry and stops at the first pressure of 500 hPa or less. For SFC,
    // 1000, 850, 700, 500, 300 that is m = 4, so k500 = 5. Codes that are not pressures give 0 and
    // are passed over.
    for (std::size_t m = 1; m < codes.size() && k500 == 0; ++m) {
      const int p = code_value(codes[m]);
      if (p > 0 && p <= 500) k500 = static_cast<int>(m) + 1;
    }
    // Holds bare pointers into the vectors of this block, so it must not be used after they are
    // gone or resized.
    OmegaInputs in;
    in.nx = nx;
    in.ny = ny;
    in.coriolis = f.data();
    in.dmap = d.data();
    in.nav = nav;
    in.psfc = ps.data();
    in.usfc = us.data();
    in.vsfc = vs.data();
    in.mesh_km = nav.mesh_or_file_km();
    // At the surface the near-surface wind found above also serves as the wind of the level, and
    // no further fetch is made.
    if (kreq == 1) {
      in.u = us.data();
      in.v = vs.data();
    } else {
      // u and v get their size only here, before their addresses are handed to in.
      u.resize(n);
      v.resize(n);
      if (stored("UGRD", level, hour, u.data(), n) != 0 || stored("VGRD", level, hour, v.data(), n) != 0) {
        logline(" NO WINDS AT " + level.str() + "...UNABLE TO CALCULATE  OMEGA/VVEL");
        return not_estimated(level, "NO WIND (UGRD AND VGRD) AT " + std::string(trim(level.view())));
      }
      in.u = u.data();
      in.v = v.data();
    }
    if (OMEGAZORV(in, k500, kreq, codes, hour, w.data()) != 0) return 1;
  }
  // An exact 0 is a value (no vertical motion there), kept as it is.
  std::copy(w.begin(), w.end(), plane);
  return 0;
}

}  // namespace zv

/*
 * Works out front-locating grids in two layers: kernels that compute on given planes, and keyword
 * routines that fetch those planes, stop at the first failed fetch and then call one kernel. The
 * kernels difference whole grids first and overwrite the points a missing input could have reached
 * afterwards, so the masks must come after the arithmetic. Zone, speed and wave build on the
 * gradient of a gradient magnitude; wave and advection share a geostrophic wind derived from
 * heights. While a keyword routine runs, the global IPRGMSG is 0, and it is 1 again on return.
 */
#include "diagnostics/fronts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/datafile.h"
#include "common/gridnavvalue.h"
#include "common/gridstack.h"
#include "common/runlog.h"
#include "data/mpfltn.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/potential.h"
#include "kernels/kinematics.h"
#include "kernels/windfields.h"

namespace zv {

namespace {

// An empty or negative dimension gives 0, which the kernels and keyword routines take as nothing
// to do; a negative int cast directly would become a huge size.
std::size_t points(int nx, int ny) {
  return nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
}

using Plane = std::vector<float>;

// d/dx and d/dy over the whole grid into fresh planes (the operators read
// the plane they write where a difference is exactly 0, so it starts at 0).
Plane ddx(const float* a, const float* dmap, int nx, int ny) {
  Plane b(points(nx, ny), 0.0f);
  // The operators take 1-based, inclusive 16-bit ranges, so nx and ny must not exceed 32767.
  DDX(a, b.data(), dmap, nx, ny, 1, static_cast<std::int16_t>(nx), 1, static_cast<std::int16_t>(ny));
  return b;
}
Plane ddy(const float* a, const float* dmap, const GridNav& nav, int nx, int ny) {
  Plane b(points(nx, ny), 0.0f);
  DDY(a, b.data(), dmap, nav, nx, ny, 1, static_cast<std::int16_t>(nx), 1, static_cast<std::int16_t>(ny));
  return b;
}

// Points whose result depends on a missing input: the points flagged, spread
// over `radius` grid lengths in each direction (the reach of the nested
// differences that use them).
struct MissingMask {
  int nx, ny;
  std::vector<char> flag;
  MissingMask(int nx_, int ny_) : nx(nx_), ny(ny_), flag(points(nx_, ny_), 0) {}
  // Calls accumulate: each adds its own field's reach to the flags already set. With zero_too a
  // value of 0 counts as missing as well, for a field that is used as a divisor.
  void mark(const float* g, int radius, bool zero_too = false) {
    // This call's sources are kept apart from flag; otherwise points flagged by an earlier call
    // would be spread again with this radius.
    std::vector<char> src(flag.size(), 0);
    bool any = false;
    for (std::size_t k = 0; k < flag.size(); ++k) {
      src[k] = is_missing(g[k]) || (zero_too && g[k] == 0.0f);
      any = any || src[k];
    }
    if (!any) return;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        if (!src[static_cast<std::size_t>(j) * nx + i]) continue;
        // The window is a square clipped at the grid edges: radius 1 flags 9 points in the
        // interior but 4 at a corner.
        for (int jj = std::max(0, j - radius); jj <= std::min(ny - 1, j + radius); ++jj)
          for (int ii = std::max(0, i - radius); ii <= std::min(nx - 1, i + radius); ++ii)
            flag[static_cast<std::size_t>(jj) * nx + ii] = 1;
      }
  }
  void apply(float* out) const {
    for (std::size_t k = 0; k < flag.size(); ++k)
      if (flag[k]) out[k] = DIAG_MISSING;
  }
};

// The magnitude of the gradient of w and its own gradient.
struct GradientMagnitude {
  Plane g, gx, gy;
  // Two differences are nested here, so gx and gy at a point depend on w up to two grid lengths
  // away: a bad w in column 5 can reach gx in columns 3 to 7. Nothing is masked here; the callers
  // do that.
  GradientMagnitude(const float* w, const float* dmap, const GridNav& nav, int nx, int ny) {
    const Plane wx = ddx(w, dmap, nx, ny), wy = ddy(w, dmap, nav, nx, ny);
    g.resize(wx.size());
    for (std::size_t k = 0; k < g.size(); ++k) g[k] = std::sqrt(wx[k] * wx[k] + wy[k] * wy[k]);
    gx = ddx(g.data(), dmap, nx, ny);
    gy = ddy(g.data(), dmap, nav, nx, ny);
  }
};

// The geostrophic wind of the heights z (the grid operator library's WGEOSX
// on a private three-plane stack); missing where f is 0.
void geostrophic(const float* z, const float* f, const float* dmap, const GridNav& nav, int nx, int ny, Plane& ug,
                 Plane& vg) {
  const std::size_t n = points(nx, ny);
  GridStack stack(3 * n);
  // The heights are copied because plane 0 is both input and output: after the call it holds the u
  // component, and plane 1 the v component.
  std::copy(z, z + n, stack.plane(0, n));
  std::int16_t depth = 1;
  int st = 0;
  WGEOSX(stack, nx, ny, depth, dmap, nav, f, 1, static_cast<std::int16_t>(nx), 1, static_cast<std::int16_t>(ny), st);
  ug.assign(stack.plane(0, n), stack.plane(0, n) + n);
  vg.assign(stack.plane(1, n), stack.plane(1, n) + n);
  if (st != 0) {
    std::fill(ug.begin(), ug.end(), DIAG_MISSING);
    std::fill(vg.begin(), vg.end(), DIAG_MISSING);
  }
}

// The fields of one keyword routine, fetched into its own planes.
struct Fetched {
  int nx, ny;
  FetchBuffers buffers;
  explicit Fetched(int nx_, int ny_) : nx(nx_), ny(ny_), buffers(nx_, ny_) {}
  std::size_t n() const { return points(nx, ny); }
  // THETAE of the given kind; the status.
  int moist_theta(int kind, Plane& out) {
    out.assign(n(), 0.0f);
    return THETAE(std::span<float>(out.data(), out.size()), nx, ny, 1, kind);
  }
  int field(std::string_view name, Plane& out) {
    out.assign(n(), 0.0f);
    return keyword_fetch(buffers, name, out.data(), true);
  }
  int geometry(std::string_view name, Plane& out) {
    out.assign(n(), 0.0f);
    int st = 0;
    // No size is passed, so nx and ny must be those of the open file's grid for the plane to be
    // large enough.
    MPFLTN(out.data(), name, st);
    return st;
  }
};

// Entry and exit of a keyword routine: the progress-line flag and the trace
// lines.
class Run {
 public:
  // Being tied to scope, the flag is reset on early returns too. The destructor sets 1 instead of
  // the earlier value, so a nested Run would switch the flag back while the outer one is still
  // working.
  explicit Run(std::string name, const std::string& start_suffix = {}) : name_(std::move(name)) {
    IPRGMSG = 0;
    if (g_trace) logline(name_ + " START" + start_suffix);
  }
  ~Run() {
    IPRGMSG = 1;
    if (g_trace) logline(name_ + " END");
  }
  // A copy would reset the flag and log END a second time.
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  // A failed fetch: one run-log line, the status passed on.
  int failed(std::string_view what, int st) const {
    logline(name_ + ": CANNOT GET " + std::string(what) + ", STATUS " + std::to_string(st));
    // A status of 0 becomes 1, so a failure can't be passed on as success.
    return st == 0 ? 1 : st;
  }

 private:
  std::string name_;
};

}  // namespace

void front_zone(const float* w, const float* dmap, const GridNav& nav, int nx, int ny, float* out) {
  const std::size_t n = points(nx, ny);
  if (n == 0) return;
  if (nx < 3 || ny < 3) {
    std::fill(out, out + n, DIAG_MISSING);
    return;
  }
  const GradientMagnitude gm(w, dmap, nav, nx, ny);
  const Plane& gx = gm.gx;
  const Plane& gy = gm.gy;
  // Turns 1-based column and row into an offset: with nx = 10, at(3, 2) is 1 * 10 + 2 = 12.
  auto at = [&](int i, int j) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
  };
  Plane r(n, DIAG_MISSING);
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const std::size_t c = at(i, j), we = at(i - 1, j), ea = at(i + 1, j), so = at(i, j - 1), no = at(i, j + 1);
      // Sums for the mean axis, weighted by gradient strength h. For a gradient at angle a, p
      // gathers h sin 2a / 2 and q gathers h cos 2a. Doubling the angle makes opposite gradients
      // agree, as they do on the two sides of a front: (1, 0) and (-1, 0) give p = 0, q = 2 and so
      // phi = 0, where a plain vector mean would cancel.
      double p = 0, q = 0;
      int counted = 0;
      for (std::size_t k : {c, we, ea, so, no}) {
        const double x = gx[k], y = gy[k], h = std::sqrt(x * x + y * y);
        // A zero gradient adds nothing (its terms tend to 0 with it).
        if (h == 0.0) continue;
        p += x * y / h;
        q += (x * x - y * y) / h;
        ++counted;
      }
      // With five zero gradients the differences below would be 0 as well; skipping keeps 9.9E31
      // instead of a result of 0.
      if (counted == 0) continue;  // the orientation is undefined
      const double phi = 0.5 * std::atan2(2.0 * p, q), cs = std::cos(phi), sn = std::sin(phi);
      // Cosine and sine enter in pairs, so phi and its opposite give the same value. The
      // differences span two grid lengths and are not divided by distance; the 0.5 below makes
      // them per grid length. The minus sign makes a ridge of the gradient magnitude positive:
      // with phi = 0, gx = 2.0E-9 to the west and -2.0E-9 to the east, across is -4.0E-9 and the
      // result 2.
      const double across = cs * (cs * (static_cast<double>(gx[ea]) - gx[we]) + sn * (static_cast<double>(gy[ea]) - gy[we])) +
                            sn * (cs * (static_cast<double>(gx[no]) - gx[so]) + sn * (static_cast<double>(gy[no]) - gy[so]));
      r[c] = static_cast<float>(-1.0E9 * 0.5 * across);
    }
  // Edges take the value of their inward neighbour: columns first, then rows.
  for (int j = 2; j <= ny - 1; ++j) {
    r[at(1, j)] = r[at(2, j)];
    r[at(nx, j)] = r[at(nx - 1, j)];
  }
  // Runs after the side columns because the corners copy from them: (1, 1) takes (1, 2), which
  // already holds (2, 2).
  for (int i = 1; i <= nx; ++i) {
    r[at(i, 1)] = r[at(i, 2)];
    r[at(i, ny)] = r[at(i, ny - 1)];
  }
  MissingMask mask(nx, ny);
  mask.mark(w, 3);
  mask.apply(r.data());
  // Since w is last read by the mask above, out may be the plane of w here.
  std::copy(r.begin(), r.end(), out);
}

void front_speed(const float* w, const float* u, const float* v, const float* dmap, const GridNav& nav, int nx, int ny,
                 float* out1, float* out2) {
  const std::size_t n = points(nx, ny);
  if (n == 0) return;
  const GradientMagnitude gm(w, dmap, nav, nx, ny);
  const Plane ux = ddx(u, dmap, nx, ny), uy = ddy(u, dmap, nav, nx, ny);
  const Plane vx = ddx(v, dmap, nx, ny), vy = ddy(v, dmap, nav, nx, ny);
  for (std::size_t k = 0; k < n; ++k) {
    // The outputs must not share a plane with w, u or v: the masks below still read those after
    // the results are written.
    out1[k] = gm.gx[k] * ux[k] + gm.gy[k] * vx[k];
    out2[k] = gm.gx[k] * uy[k] + gm.gy[k] * vy[k];
  }
  MissingMask mask(nx, ny);
  // The radius is the number of nested differences: two for w, through the gradient of its
  // gradient magnitude, and one for each wind component.
  mask.mark(w, 2);
  mask.mark(u, 1);
  mask.mark(v, 1);
  mask.apply(out1);
  mask.apply(out2);
}

void front_wave(const float* w, const float* z, const float* f, const float* dmap, const GridNav& nav, int nx, int ny,
                float* out) {
  const std::size_t n = points(nx, ny);
  if (n == 0) return;
  Plane ug, vg;
  geostrophic(z, f, dmap, nav, nx, ny, ug, vg);
  const GradientMagnitude gm(w, dmap, nav, nx, ny);
  Plane a(n, 0.0f);
  const auto nx16 = static_cast<std::int16_t>(nx), ny16 = static_cast<std::int16_t>(ny);
  VDDELS(w, ug.data(), vg.data(), a.data(), dmap, nav, nx, ny, 1, nx16, 1, ny16);
  for (std::size_t k = 0; k < n; ++k)
    if (is_missing(ug[k]) || is_missing(w[k])) a[k] = DIAG_MISSING;
  const Plane ax = ddx(a.data(), dmap, nx, ny), ay = ddy(a.data(), dmap, nav, nx, ny);
  for (std::size_t k = 0; k < n; ++k) out[k] = gm.gx[k] * ay[k] - gm.gy[k] * ax[k];
  MissingMask mask(nx, ny);
  mask.mark(w, 2);
  // The heights are differenced once for the wind and again within a, hence 2. The Coriolis
  // parameter enters undifferenced and is spread only by the derivative of a, hence 1; its zeros
  // count because the wind is missing there.
  mask.mark(z, 2);
  mask.mark(f, 1, true);
  mask.apply(out);
}

void front_advection(const float* t, const float* z, const float* f, const float* dmap, const GridNav& nav, int nx,
                     int ny, float* out) {
  const std::size_t n = points(nx, ny);
  if (n == 0) return;
  Plane ug, vg;
  geostrophic(z, f, dmap, nav, nx, ny, ug, vg);
  const Plane tx = ddx(t, dmap, nx, ny), ty = ddy(t, dmap, nav, nx, ny);
  for (std::size_t k = 0; k < n; ++k)
    out[k] = is_missing(ug[k]) ? DIAG_MISSING : -(ug[k] * tx[k] + vg[k] * ty[k]);
  MissingMask mask(nx, ny);
  mask.mark(t, 1);
  // One difference gives the wind, so the reach is 1, against 2 in front_wave. Both masks read
  // their inputs after out is written, so out must not be the plane of t or z.
  mask.mark(z, 1);
  mask.apply(out);
}

int FRNTZONE(float* out, const GridNav& nav, int nx, int ny) {
  Run run("FRNTZONE");
  if (points(nx, ny) == 0) return 1;
  Fetched in(nx, ny);
  Plane w, dmap;
  if (int st = in.moist_theta(4, w); st != 0) return run.failed("THTW", st);
  if (int st = in.geometry("DMAP", dmap); st != 0) return run.failed("DMAP", st);
  // Reached once both fetches have succeeded, which is what leaves out untouched on failure.
  front_zone(w.data(), dmap.data(), nav, nx, ny, out);
  return 0;
}

int FRNTSPEED(float* out, const GridNav& nav, int nx, int ny) {
  Run run("FRNTSPEED");
  const std::size_t n = points(nx, ny);
  if (n == 0) return 1;
  Fetched in(nx, ny);
  Plane w, u, v, dmap;
  if (int st = in.moist_theta(4, w); st != 0) return run.failed("THTW", st);
  if (int st = in.field("UGRD", u); st != 0) return run.failed("UGRD", st);
  if (int st = in.field("VGRD", v); st != 0) return run.failed("VGRD", st);
  if (int st = in.geometry("DMAP", dmap); st != 0) return run.failed("DMAP", st);
  front_speed(w.data(), u.data(), v.data(), dmap.data(), nav, nx, ny, out, out + n);
  return 0;
}

int FRNTWAVE(float* out, const GridNav& nav, int nx, int ny) {
  Run run("FRNTWAVE");
  if (points(nx, ny) == 0) return 1;
  Fetched in(nx, ny);
  Plane w, z, f, dmap;
  if (int st = in.moist_theta(4, w); st != 0) return run.failed("THTW", st);
  if (int st = in.field("HGHT", z); st != 0) return run.failed("HGHT", st);
  if (int st = in.geometry("FFFF", f); st != 0) return run.failed("FFFF", st);
  if (int st = in.geometry("DMAP", dmap); st != 0) return run.failed("DMAP", st);
  front_wave(w.data(), z.data(), f.data(), dmap.data(), nav, nx, ny, out);
  return 0;
}

int FRNTADVCT(float* out, const GridNav& nav, int nx, int ny, int mode) {
  Run run("FRNTADVCT", " " + std::to_string(mode));
  // A bad mode or an empty grid is refused before anything is fetched, with status 1 and no
  // run-log line of its own.
  if (points(nx, ny) == 0 || (mode != 1 && mode != 2)) return 1;
  Fetched in(nx, ny);
  Plane t, z, f, dmap;
  if (int st = in.geometry("DMAP", dmap); st != 0) return run.failed("DMAP", st);
  if (int st = in.geometry("FFFF", f); st != 0) return run.failed("FFFF", st);
  // The kind handed to THETAE and the name in the failure line must change together: 2 goes with
  // "THTS" and 4 with "THTW".
  if (int st = in.moist_theta(mode == 1 ? 2 : 4, t); st != 0) return run.failed(mode == 1 ? "THTS" : "THTW", st);
  if (int st = in.field("HGHT", z); st != 0) return run.failed("HGHT", st);
  front_advection(t.data(), z.data(), f.data(), dmap.data(), nav, nx, ny, out);
  return 0;
}

}  // namespace zv

// Finite differences and kinematic fields.
#include "kernels/kinematics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridnavvalue.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/words.h"
#include "data/mpfltn.h"
#include "kernels/gridops.h"
#include "kernels/stackwrap.h"

namespace zv {
namespace {

constexpr float MISS = RMISSD;

// A grid with a zero or negative dimension counts as empty, so a negative size never turns into a
// huge unsigned count.
std::size_t npts(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}
void trace(const std::string& text) {
  if (g_trace) logline(text);
}
// Limits a grid size to the 16-bit window arguments instead of letting it wrap: 40000 becomes
// 32767, where a plain cast would give -25536 and clip would find an empty window.
std::int16_t b16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

struct Win {
  int i1, i2, j1, j2;
};
// The window limited to the grid; false when nothing is left.
bool clip(int nx, int ny, int i1, int i2, int j1, int j2, Win& w) {
  // The bounds are cut to the grid: with nx = 10, columns 0..12 become 1..10. w is filled in
  // either way, but it describes usable points only when the result is true.
  w.i1 = std::max(i1, 1);
  w.i2 = std::min(i2, nx);
  w.j1 = std::max(j1, 1);
  w.j2 = std::min(j2, ny);
  return w.i1 <= w.i2 && w.j1 <= w.j2;
}
// Zero-based offset of a 1-based point: (3, 2) with nx = 10 gives 12. The factors are widened
// before multiplying, so a large grid does not overflow int; i and j must be at least 1.
std::size_t at(int nx, int i, int j) {
  return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
         static_cast<std::size_t>(i - 1);
}

// The constant row spacing of the grid, or 0 when the rows follow DMAP.
float row_spacing(const GridNav& nav) { return nav.constant_rows() ? nav.row_dy : 0.0f; }
// Rows that follow DMAP lie this many column spacings apart.
float row_ratio(const GridNav& nav) { return static_cast<float>(nav.row_ratio); }

// One derivative value from its two neighbours, the spacing and the divisor
// factor (1 one-sided, 2 centred).  Equal neighbours give 0: on packed
// fields a fifth of the points have them, and the field is flat there.
inline float diff(float lo, float hi, float s, float factor) {
  const float d = factor * s;
  // Written as a negated comparison so that a NaN spacing also ends here. A usable case: lo = 10,
  // hi = 14, s = 1000 and factor 2 give 4 / 2000 = 0.002.
  if (!(s >= 1.0f) || lo > 1.0E29f || hi > 1.0E29f || d <= 1.0E-10f) return 0.0f;
  return (hi - lo) / d;
}

// Code compared as four characters followed by four blanks.
std::string code8(std::string_view code) {
  // Short codes are padded and long ones cut, so "DVRG" becomes "DVRG" plus four blanks, the form
  // the comparisons use.
  std::string c(code.substr(0, std::min<std::size_t>(code.size(), 8)));
  c.resize(8, ' ');
  return c;
}

// Adds the metric terms of KNMTC's code at the window points.
void metric_terms(const std::string& code, const float* u, const float* v, float* out, const float* dmap,
                  const GridNav& nav, int nx, int ny, std::int16_t i1, std::int16_t i2, std::int16_t j1,
                  std::int16_t j2) {
  Win w;
  if (!clip(nx, ny, i1, i2, j1, j2, w)) return;
  // With a constant row spacing grid_metric gets no hy grid, so ax is 0 and only the ay terms
  // contribute.
  const float rows = row_spacing(nav);
  for (int j = w.j1; j <= w.j2; ++j)
    for (int i = w.i1; i <= w.i2; ++i) {
      const std::size_t k = at(nx, i, j);
      double ax = 0, ay = 0;
      // A centred difference does not look at the centre point, so out can be valid where u or v
      // is missing; adding a product with the missing value would ruin it. Points skipped here
      // keep their plain finite difference, as do those where the spacings are unusable.
      if (out[k] > 1.0E25f || u[k] > 1.0E29f || v[k] > 1.0E29f ||
          !grid_metric(dmap, rows > 0.0f ? nullptr : dmap, rows, 1.0, nx, ny, i, j, ax, ay, row_ratio(nav)))
        continue;
      const double uu = u[k], vv = v[k];
      double t = 0;
      if (code == Word("RVRT    ")) t = vv * ax - uu * ay;
      else if (code == Word("DVRG    ") || code == Word("CNVG    ")) t = uu * ax + vv * ay;
      else if (code == Word("STDF    ")) t = -uu * ax + vv * ay;
      else if (code == Word("SHDF    ")) t = -uu * ay - vv * ax;
      out[k] = static_cast<float>(out[k] + t);
    }
}

}  // namespace

// The two terms are relative changes of the spacings per metre. For example, hx of 1000 and 1100
// in the rows below and above with a row spacing of 500 gives ay = ln(1.1) / (2 * 500), about
// 9.5E-5. The factors per and yratio cancel inside the logarithms but still matter for the lengths
// divided by and for the 1 m test.
bool grid_metric(const float* hx, const float* hy, float hy_const, double per, int nx, int ny, int i, int j,
                 double& ax, double& ay, double yratio) {
  ax = ay = 0.0;
  if (nx < 1 || ny < 1 || i < 1 || i > nx || j < 1 || j > ny) return false;
  auto x_at = [&](int ii, int jj) { return static_cast<double>(hx[at(nx, ii, jj)]) * per; };
  auto y_at = [&](int ii, int jj) {
    return hy ? static_cast<double>(hy[at(nx, ii, jj)]) * per * yratio : static_cast<double>(hy_const);
  };
  const double sx = x_at(i, j), sy = y_at(i, j);
  if (!(sx >= 1.0) || !(sy >= 1.0) || sx > 1.0E29 || sy > 1.0E29) return false;
  // d(ln hy)/dx along the row, d(ln hx)/dy along the column: centred inside
  // the grid, one-sided on its edges.
  if (hy != nullptr && nx > 1) {
    // b - a is 2 inside the grid and 1 on an edge; the nx > 1 condition keeps it from being 0.
    const int a = i > 1 ? i - 1 : i, b = i < nx ? i + 1 : i;
    const double ya = y_at(a, j), yb = y_at(b, j);
    // The neighbours need their own test, because the logarithm must get positive, non-missing
    // spacings.
    if (!(ya >= 1.0) || !(yb >= 1.0) || ya > 1.0E29 || yb > 1.0E29) return false;
    ax = std::log(yb / ya) / ((b - a) * sx);
  }
  // This term depends on hx alone, so it is worked out for a constant row spacing too; a single
  // row leaves it 0.
  if (ny > 1) {
    const int a = j > 1 ? j - 1 : j, b = j < ny ? j + 1 : j;
    const double xa = x_at(i, a), xb = x_at(i, b);
    // ax may already be set when this returns false, so a caller must check the result before
    // using either term.
    if (!(xa >= 1.0) || !(xb >= 1.0) || xa > 1.0E29 || xb > 1.0E29) return false;
    ay = std::log(xb / xa) / ((b - a) * sy);
  }
  return true;
}

// Neighbours outside the window are not read, even where the grid has them, so a sub-window gives
// other values at its edges than the whole grid would. A window one column wide pairs each point
// with itself and gives 0.
void DDX(const float* a, float* b, const float* dmap, int nx, int ny, std::int16_t i1,
         std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("ddx start");
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    for (int j = w.j1; j <= w.j2; ++j) {
      const std::size_t row = at(nx, 1, j);
      const float* ar = a + row;
      const float* dr = dmap + row;
      float* br = b + row;
      for (int i = w.i1; i <= w.i2; ++i) {
        const int k = i - 1;
        const bool edge = i == w.i1 || i == w.i2;
        // The left neighbour is read after its own output was stored, which is why a and b must be
        // different arrays.
        const float lo = i == w.i1 ? ar[k] : ar[k - 1];
        const float hi = i == w.i2 ? ar[k] : ar[k + 1];
        br[k] = diff(lo, hi, dr[k], edge ? 1.0f : 2.0f);
      }
    }
  }
  trace("ddx end");
}

void DDY(const float* a, float* b, const float* dmap, const GridNav& nav, int nx, int ny, std::int16_t i1,
         std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("ddy start");
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    const float dy = row_spacing(nav), ratio = row_ratio(nav);
    for (int j = w.j1; j <= w.j2; ++j) {
      const std::size_t row = at(nx, 1, j);
      // On the first or last window row the point's own row stands in for the one beyond it, and
      // the factor drops to 1 to match the single spacing.
      const float* lo_r = a + (j == w.j1 ? row : row - static_cast<std::size_t>(nx));
      const float* hi_r = a + (j == w.j2 ? row : row + static_cast<std::size_t>(nx));
      const float* dr = dmap + row;
      const float factor = j == w.j1 || j == w.j2 ? 1.0f : 2.0f;
      float* br = b + row;
      for (int i = w.i1; i <= w.i2; ++i) {
        const int k = i - 1;
        const float s = dy > 0.0f ? dy : dr[k] * ratio;
        br[k] = diff(lo_r[k], hi_r[k], s, factor);
      }
    }
  }
  trace("ddy end");
}

// Works on three consecutive planes: the scalar, then dA/dy, then dA/dx as scratch. The caller
// must provide room for both planes above the top one, since only the depth is checked here.
void GRAD(float* top, int nx, int ny, std::int16_t& depth, const float* dmap, const GridNav& nav, std::int16_t i1,
          std::int16_t i2, std::int16_t j1, std::int16_t j2, int& status) {
  trace("grad start");
  if (depth < 1) {
    status = 11;
    return;
  }
  const std::size_t n = npts(nx, ny);
  float* dy = top + n;
  float* dx = top + 2 * n;
  DDY(top, dy, dmap, nav, nx, ny, i1, i2, j1, j2);
  // Both derivatives have to be finished before the copy below, because each reads the scalar in
  // the top plane.
  DDX(top, dx, dmap, nx, ny, i1, i2, j1, j2);
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w))
    for (int j = w.j1; j <= w.j2; ++j)
      std::copy(dx + at(nx, w.i1, j), dx + at(nx, w.i2, j) + 1, top + at(nx, w.i1, j));
  depth = static_cast<std::int16_t>(depth + 1);
  status = 0;
  trace("grad end");
}

// Unlike DDX and DDY, this looks past the window for neighbours and turns one-sided only at the
// grid's edges. The output must not share storage with s, whose previous row is still needed.
void VDDELS(const float* s, const float* u, const float* v, float* out, const float* dmap, const GridNav& nav, int nx,
            int ny, std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("vddels start " + std::to_string(i1) + " " + std::to_string(i2) + " " +
        std::to_string(j1) + " " + std::to_string(j2));
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    const bool const_rows = nav.constant_rows();
    const float dyc = nav.mesh_km * 1000.0f, ratio = row_ratio(nav);
    // Neighbour pair of index q on an axis of m points: one-sided at the
    // grid's edges (a single point has no difference at all).
    auto pair = [](int q, int m, int& lo, int& hi, float& f) {
      if (m == 1) {
        // Both indices name the same point, so the difference is 0, and a factor of 1 keeps the
        // divisor non-zero.
        lo = hi = 1;
        f = 1.0f;
      } else if (q == 1) {
        lo = 1, hi = 2, f = 1.0f;
      } else if (q == m) {
        lo = m - 1, hi = m, f = 1.0f;
      } else {
        // For example, q = 3 on an axis of 5 points pairs 2 with 4 over two spacings.
        lo = q - 1, hi = q + 1, f = 2.0f;
      }
    };
    for (int j = w.j1; j <= w.j2; ++j) {
      int jl, jh;
      float fy;
      pair(j, ny, jl, jh, fy);
      const float* sl = s + at(nx, 1, jl);
      const float* sh = s + at(nx, 1, jh);
      const float* sr = s + at(nx, 1, j);
      const std::size_t row = at(nx, 1, j);
      for (int i = w.i1; i <= w.i2; ++i) {
        const int k = i - 1;
        int il, ih;
        float fx;
        pair(i, nx, il, ih, fx);
        const float xl = sr[il - 1], xh = sr[ih - 1], yl = sl[k], yh = sh[k];
        const float xs = dmap[row + k];
        const float ys = const_rows ? dyc : xs * ratio;
        float r = MISS;
        if (xl != MISS && xh != MISS && yl != MISS && yh != MISS && xs >= 1.0f && ys >= 1.0f)
          r = u[row + k] * (xh - xl) / (fx * xs) + v[row + k] * (yh - yl) / (fy * ys);
        out[row + k] = r;
      }
    }
    // Rows 1 and 2 here are the grid's, whatever the window, so row 2 of out must hold something
    // meaningful beforehand; with a whole-grid window it has just been computed.
    if (ny >= 2)
      for (int i = w.i1; i <= w.i2; ++i) out[at(nx, i, 1)] = out[at(nx, i, 2)];
  }
  trace("vddels end");
}

void ADVECT(GridStack& stack, int nx, int ny, const float* dmap, const GridNav& nav, std::int16_t& depth,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2, int& status) {
  trace("advect start");
  // The result is built in the free plane above the top, so the stack needs room for one more grid
  // than it holds.
  if (depth < 3 || !stack_fits(stack, depth + 1, nx, ny)) {
    status = 11;
    return;
  }
  float* sp = stack_plane(stack, depth, nx, ny);
  float* up = stack_plane(stack, depth - 2, nx, ny);
  float* vp = stack_plane(stack, depth - 1, nx, ny);
  float* out = stack_plane(stack, depth + 1, nx, ny);
  // Computed over the whole grid; the caller's window applies only when the result is moved down.
  VDDELS(sp, up, vp, out, dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny));
  depth = static_cast<std::int16_t>(depth - 2);
  float* top = up;
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w))
    for (int j = w.j1; j <= w.j2; ++j)
      for (std::size_t k = at(nx, w.i1, j), e = at(nx, w.i2, j); k <= e; ++k)
        top[k] = out[k] == MISS ? MISS : -out[k];
  if (ny >= 2) top[0] = top[at(nx, 1, 2)];
  // Done after the depth is lowered, so that the name goes to the plane now holding the result.
  set_stknam(stack, depth, "ADVT");
  status = 0;
  trace("advect end");
}

// u is an input that can change: with a map flag it is scaled in place, and the derivatives and
// metric terms then use the scaled values. out must be separate from u and v, because metric_terms
// reads them after out has been written.
void KNMTC(const float* f, float* u, const float* v, float* out, const float* dmap, const GridNav& nav, int nx, int ny,
           std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2,
           std::int16_t mapflag, std::string_view code) {
  trace("knmtc start");
  const std::size_t n = npts(nx, ny);
  if (n == 0) return;
  // f is touched only here, so it may be null when the flag is 0, as KNMTCS passes it.
  if (mapflag != 0) GMLTDV(u, f, u, mapflag, nx, ny, i1, i2, j1, j2);
  const std::string c = code8(code);
  // sum (+1) or difference (-1) of d(first)/dx and d(second)/dy
  const float* gx = nullptr;
  const float* gy = nullptr;
  std::int16_t flag = 1;
  if (c == Word("DVRG    ") || c == Word("CNVG    ") || c == Word("STDF    ")) {
    // Divergence and convergence start as du/dx + dv/dy, stretching deformation as du/dx - dv/dy.
    gx = u, gy = v;
    flag = c == Word("STDF    ") ? -1 : 1;
  } else if (c == Word("RVRT    ") || c == Word("SHDF    ")) {
    // The components swap roles: vorticity starts as dv/dx - du/dy, shearing deformation as dv/dx
    // + du/dy.
    gx = v, gy = u;
    flag = c == Word("RVRT    ") ? -1 : 1;
  } else {
    trace("knmtc end");
    return;
  }
  std::vector<float> w1(n, 0.0f), w2(n, 0.0f);
  DDX(gx, w1.data(), dmap, nx, ny, i1, i2, j1, j2);
  DDY(gy, w2.data(), dmap, nav, nx, ny, i1, i2, j1, j2);
  GSUMDF(w1.data(), w2.data(), out, flag, nx, ny, i1, i2, j1, j2);
  // Must come before the sign change below, because convergence is the negative of the complete
  // divergence, metric terms included.
  metric_terms(c, u, v, out, dmap, nav, nx, ny, i1, i2, j1, j2);
  Win w;
  if (c == Word("CNVG    ") && clip(nx, ny, i1, i2, j1, j2, w))
    for (int j = w.j1; j <= w.j2; ++j)
      for (std::size_t k = at(nx, w.i1, j), e = at(nx, w.i2, j); k <= e; ++k)
        out[k] = out[k] > 1.0E25f ? MISS : -out[k];
  trace("knmtc end");
}

void KNMTCS(GridStack& stack, int nx, int ny, const float* dmap, const GridNav& nav, std::int16_t& depth, int, int,
            int, int, std::string_view code, int& status) {
  trace("knmtcs start");
  const std::string c = code8(code);
  const bool known = c == Word("DVRG    ") || c == Word("RVRT    ") || c == Word("SHDF    ") || c == Word("STDF    ") ||
                     c == Word("CNVG    ");
  // The code is checked here because KNMTC returns silently on an unknown one, and the copy below
  // would then put stale contents of the spare plane on the stack.
  if (depth < 2 || !known || !stack_fits(stack, depth + 1, nx, ny)) {
    status = 11;
    return;
  }
  float* u = stack_plane(stack, depth - 1, nx, ny);
  float* v = stack_plane(stack, depth, nx, ny);
  float* out = stack_plane(stack, depth + 1, nx, ny);
  KNMTC(nullptr, u, v, out, dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny), 0, c);
  depth = static_cast<std::int16_t>(depth - 1);
  // The plane of u is the new top after the depth change, so the result moves down into it.
  GCOPY(out, u, nx, ny, 0);
  status = 0;
  trace("knmtcs end");
}

void jacobian(const float* a, const float* b, float* out, const float* dmap, const GridNav& nav, int nx, int ny) {
  const std::size_t n = npts(nx, ny);
  if (n == 0) return;
  // All four derivatives are held apart from the inputs, so out may be the same array as a or b;
  // CALCJCBN relies on this. A missing neighbour makes its derivative 0, so the result carries no
  // missing marks.
  std::vector<float> ax(n, 0.0f), ay(n, 0.0f), bx(n, 0.0f), by(n, 0.0f);
  DDX(a, ax.data(), dmap, nx, ny, 1, b16(nx), 1, b16(ny));
  DDY(a, ay.data(), dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny));
  DDX(b, bx.data(), dmap, nx, ny, 1, b16(nx), 1, b16(ny));
  DDY(b, by.data(), dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny));
  for (std::size_t k = 0; k < n; ++k) out[k] = ax[k] * by[k] - ay[k] * bx[k];
}

void CALCJCBN(GridStack& stack, const GridNav& nav, int nx, int ny, std::int16_t& depth) {
  trace("CALCJCBN START");
  if (depth < 2) {
    logline("CALCJCBN: FEWER THAN TWO GRIDS ON THE STACK");
    return;
  }
  const std::size_t n = npts(nx, ny);
  // The geometry fetch fills the grid of the open file: room for that size.
  const std::size_t nfile = npts(nav.nx, nav.ny);
  std::vector<float> dmap(std::max(n, nfile), 0.0f);
  int st = 0;
  MPFLTN(dmap.data(), "DMAP    ", st);
  if (st != 0) {
    // No distances: every derivative is 0, as with a missing DMAP.
    logline("CALCJCBN: NO GRID DISTANCES (DMAP), STATUS " + std::to_string(st));
    // Zero spacing makes the x derivatives 0, and each product of the Jacobian contains one, so
    // the result is 0 even when nav supplies a constant row spacing.
    std::fill(dmap.begin(), dmap.end(), 0.0f);
  }
  const float* a = stack_plane(stack, depth - 1, nx, ny);
  const float* b = stack_plane(stack, depth, nx, ny);
  // The input addresses are taken before this step; afterwards the top plane is that of a, which
  // the result overwrites.
  depth = static_cast<std::int16_t>(depth - 1);
  jacobian(a, b, stack_plane(stack, depth, nx, ny), dmap.data(), nav, nx, ny);
  trace("CALCJCBN END");
}

void ROTATE(float* u, float* v, int nx, int ny, float x1, float y1, float x2, float y2) {
  trace("rotate start");
  const float dx = x2 - x1, dy = y2 - y1;
  // Coinciding points give no direction and would lead to a division by zero.
  if (std::fabs(dx) < 1.0E-25f && std::fabs(dy) < 1.0E-25f) {
    trace("rotate end");
    return;
  }
  const double l = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
  // Cosine and sine of the line's angle. From (0, 0) to (3, 4) they are 0.6 and 0.8, so the vector
  // (10, 5) becomes (10, -5).
  const auto c = static_cast<float>(dx / l), s = static_cast<float>(dy / l);
  const std::size_t n = npts(nx, ny);
  for (std::size_t k = 0; k < n; ++k) {
    // Both components are saved first, because the new V needs the old U.
    const float uu = u[k], vv = v[k];
    if (uu > 1.0E29f || vv > 1.0E29f) {
      u[k] = v[k] = MISS;
      continue;
    }
    u[k] = c * uu + s * vv;
    v[k] = c * vv - s * uu;
  }
  trace("rotate end");
}

}  // namespace zv

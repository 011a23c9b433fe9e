// Wind partition into stream function, velocity potential and harmonic
// remainder; the potential of omega and its derivatives.
#include "diagnostics/partition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/hooks_exec.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "data/mpfltn.h"
#include "diagnostics/bcgrid.h"
#include "diagnostics/diaggrid.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/rowblocks.h"

namespace zv {

namespace {

constexpr float MISS = DIAG_MISSING;

std::size_t sz(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
std::size_t pts(int nx, int ny) { return sz(nx) * sz(ny); }

// Element (i, j), 1-based, of an array with `w` columns.
inline std::size_t ix(int w, int i, int j) { return sz(j - 1) * sz(w) + sz(i - 1); }

// Staggered wind pair: u at the u-points, v at the v-points.
struct Stag {
  std::vector<double> u, v;
};

// The arrays of these kernels are filled in place: the partition keeps them
// from call to call.
void stagger_input(const float* u, const float* v, int nx, int ny, Stag& s) {
  s.u.assign(sz(nx - 2) * sz(ny - 1), 0.0);
  s.v.assign(sz(nx - 1) * sz(ny - 2), 0.0);
  for (int j = 1; j <= ny - 1; ++j)
    for (int i = 1; i <= nx - 2; ++i)
      s.u[ix(nx - 2, i, j)] = 0.5 * (static_cast<double>(u[ix(nx, i + 1, j)]) + u[ix(nx, i + 1, j + 1)]);
  for (int j = 1; j <= ny - 2; ++j)
    for (int i = 1; i <= nx - 1; ++i)
      s.v[ix(nx - 1, i, j)] = 0.5 * (static_cast<double>(v[ix(nx, i, j + 1)]) + v[ix(nx, i + 1, j + 1)]);
}

// The wind k x grad(psi) of a data-point field.
void rotational(const std::vector<double>& psi, const StaggeredGeometry& g, Stag& s) {
  const int nx = g.nx, ny = g.ny;
  s.u.assign(sz(nx - 2) * sz(ny - 1), 0.0);
  s.v.assign(sz(nx - 1) * sz(ny - 2), 0.0);
  for (int j = 1; j <= ny - 1; ++j)
    for (int i = 1; i <= nx - 2; ++i) {
      const std::size_t k = ix(nx - 2, i, j);
      s.u[k] = -(psi[ix(nx, i + 1, j + 1)] - psi[ix(nx, i + 1, j)]) / g.hyU[k];
    }
  for (int j = 1; j <= ny - 2; ++j)
    for (int i = 1; i <= nx - 1; ++i) {
      const std::size_t k = ix(nx - 1, i, j);
      s.v[k] = (psi[ix(nx, i + 1, j + 1)] - psi[ix(nx, i, j + 1)]) / g.hxV[k];
    }
}

// The wind grad(chi) of a cell field.
void divergent(const std::vector<double>& chi, const StaggeredGeometry& g, Stag& s) {
  const int nx = g.nx, ny = g.ny, nc = nx - 1;
  s.u.assign(sz(nx - 2) * sz(ny - 1), 0.0);
  s.v.assign(sz(nx - 1) * sz(ny - 2), 0.0);
  for (int j = 1; j <= ny - 1; ++j)
    for (int i = 1; i <= nx - 2; ++i) {
      const std::size_t k = ix(nx - 2, i, j);
      s.u[k] = (chi[ix(nc, i + 1, j)] - chi[ix(nc, i, j)]) / g.hxU[k];
    }
  for (int j = 1; j <= ny - 2; ++j)
    for (int i = 1; i <= nx - 1; ++i) {
      const std::size_t k = ix(nx - 1, i, j);
      s.v[k] = (chi[ix(nc, i, j + 1)] - chi[ix(nc, i, j)]) / g.hyV[k];
    }
}

void to_points(const Stag& s, std::vector<float>& u, std::vector<float>& v, int nx, int ny) {
  u.assign(pts(nx, ny), 0.0f);
  v.assign(pts(nx, ny), 0.0f);
  WWINT(s.u.data(), s.v.data(), u.data(), v.data(), nx, ny);
}

// The interior values of a w by h grid, given packed ((w-2) by (h-2), row
// by row) at the front of a, moved to their places; the frame zero.  Rows
// go from the top down: a row's place lies beyond the packed rows before
// it.
void spread_interior(std::vector<double>& a, int w, int h) {
  const std::size_t iw = sz(w - 2), ws = sz(w);
  for (int j = h - 2; j >= 1; --j)
    std::memmove(a.data() + sz(j) * ws + 1, a.data() + sz(j - 1) * iw, iw * sizeof(double));
  std::fill(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(ws), 0.0);
  std::fill(a.end() - static_cast<std::ptrdiff_t>(ws), a.end(), 0.0);
  for (int j = 1; j <= h - 2; ++j) {
    a[sz(j) * ws] = 0.0;
    a[sz(j) * ws + ws - 1] = 0.0;
  }
}

void trace(const std::string& text) {
  if (g_trace) logline(text);
}

}  // namespace

int grid_spacings(const GridNav& nav, int nx, int ny, std::vector<double>& hx, std::vector<double>& hy,
                  const char* who) {
  const std::size_t n = pts(nx, ny);
  // The geometry fetch fills the grid of the open file and may work in two
  // planes after it.
  std::vector<float> dmap(3 * std::max(n, pts(nav.nx, nav.ny)), 0.0f);
  int st = 0;
  MPFLTN(dmap.data(), "DMAP    ", st);
  if (st != 0) {
    logline(std::string(who) + ": NO GRID DISTANCES (DMAP), STATUS " + std::to_string(st));
    return 1;
  }
  return spacings_from_distances(dmap.data(), nav, nx, ny, hx, hy, who);
}

namespace {

void fill_point_stencil(const StaggeredGeometry& g, Stencil& s) {
  const int nx = g.nx, ny = g.ny;
  s.reset(nx, ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::size_t k = ix(nx, i, j);
      s.area[k] = g.hxP[k] * g.hyP[k];
      // x face (i, j)-(i+1, j) at v-point (i, j-1); y face (i, j)-(i, j+1)
      // at u-point (i-1, j).  Faces on the frame rows or columns are not
      // part of any interior equation.
      if (i < nx && j >= 2 && j <= ny - 1) {
        const std::size_t v = ix(nx - 1, i, j - 1);
        s.cx[k] = g.hyV[v] / g.hxV[v];
      }
      if (j < ny && i >= 2 && i <= nx - 1) {
        const std::size_t u = ix(nx - 2, i - 1, j);
        s.cy[k] = g.hxU[u] / g.hyU[u];
      }
    }
}

void fill_cell_stencil(const StaggeredGeometry& g, Stencil& s) {
  const int nc = g.nx - 1, mc = g.ny - 1;
  s.reset(nc, mc);
  for (int j = 1; j <= mc; ++j)
    for (int i = 1; i <= nc; ++i) {
      const std::size_t k = ix(nc, i, j);
      s.area[k] = g.hxC[k] * g.hyC[k];
      // x face (i, j)-(i+1, j) at u-point (i, j); y face at v-point (i, j).
      if (i < nc) {
        const std::size_t u = ix(g.nx - 2, i, j);
        s.cx[k] = g.hyU[u] / g.hxU[u];
      }
      if (j < mc) {
        const std::size_t v = ix(g.nx - 1, i, j);
        s.cy[k] = g.hxV[v] / g.hyV[v];
      }
    }
}

// The problem of the data points (cells false) or of the cells of an nx by
// ny grid, worked out from the data-point spacings hx, hy as the solve goes:
// no arrays of the grid's size.
void stencil_from_spacings(const double* hx, const double* hy, int nx, int ny, bool cells, Stencil& s) {
  s.nx = cells ? nx - 1 : nx;
  s.ny = cells ? ny - 1 : ny;
  for (auto* v : {&s.cx, &s.cy, &s.area}) v->clear();
  s.hx = hx;
  s.hy = hy;
  s.cells = cells;
}

}  // namespace

Stencil point_stencil(const StaggeredGeometry& g) {
  Stencil s(0, 0);
  fill_point_stencil(g, s);
  return s;
}

// Only the tests call it: the partition tests compare the cell stencil with the point stencil through it.
Stencil cell_stencil(const StaggeredGeometry& g) {
  Stencil s(0, 0);
  fill_cell_stencil(g, s);
  return s;
}

namespace {

bool g_partition_threads = true;

// The work arrays of the partition's solves, one set per side (the calling
// thread and the helper thread), and the arrays of its set-up (geometry,
// problems, staggered winds, forcings), kept from call to call: a partition
// solves four problems of the grid's size, and fresh arrays for each cost
// more in page faults than a good part of the solve.  The lock keeps two
// partitions from sharing them.  Arrays needed only between solves (the
// spacings at the data points and cells, read only while the set-up makes
// the forcings and problems; the rotational and divergent winds on the
// staggered points) live in the iteration arrays of a side that is not
// solving then (lent), so a first partition touches fewer fresh pages.
struct PartitionWork {
  std::mutex lock;
  SolveWork side[2];
  StaggeredGeometry g;
  Stencil ps{0, 0}, cs{0, 0};
  Stag in, nd, ir;
  std::vector<double> f, fc;
};

// Swaps the arrays of the geometry's data points and cells with four
// iteration arrays of w: once lends them, again gives them back.  A solve
// refills every array of its work, so what they held does not matter.
void trade_point_cell_spacings(StaggeredGeometry& g, SolveWork& w) {
  g.hxP.swap(w.r);
  g.hyP.swap(w.z);
  g.hxC.swap(w.p);
  g.hyC.swap(w.q);
}

// The same for the geometry's u- and v-points and the system arrays of w.
void trade_face_spacings(StaggeredGeometry& g, SolveWork& w) {
  g.hxU.swap(w.diag);
  g.hyU.swap(w.offE);
  g.hxV.swap(w.offN);
  g.hyV.swap(w.b);
}

// The same for the staggered input wind (two arrays of w).
void trade_input(Stag& in, std::vector<double>& a, std::vector<double>& b) {
  in.u.swap(a);
  in.v.swap(b);
}

// The same for the staggered winds nd and ir.
void trade_winds(Stag& nd, Stag& ir, SolveWork& w) {
  nd.u.swap(w.r);
  nd.v.swap(w.z);
  ir.u.swap(w.p);
  ir.v.swap(w.q);
}
PartitionWork& partition_work() {
  static PartitionWork w;
  return w;
}

// Runs a() here and b() on a helper thread when threads are allowed (each
// solve whole on one thread, so its results are those of one thread), else
// a() then b().
void side_by_side(const std::function<void()>& a, const std::function<void()>& b) {
  if (!g_partition_threads) {
    a();
    b();
    return;
  }
  std::thread helper(b);
  a();
  helper.join();
}

// Sizing a kept array for the grid when it is short, and its bytes.
struct Presize {
  std::function<void()> make;
  std::size_t bytes;
};
template <class T>
void presize(std::vector<T>& v, std::size_t n, std::vector<Presize>& jobs) {
  if (v.capacity() < n) jobs.push_back({[&v, n] { v.assign(n, T{}); }, n * sizeof(T)});
}

// Runs the jobs on `sides` threads (the calling thread one of them when
// `here`), the largest first to the thread with the fewest bytes; answers
// the threads started (joined by the caller).
std::vector<std::thread> run_presize(std::vector<Presize>& jobs, std::size_t sides, bool here) {
  std::sort(jobs.begin(), jobs.end(), [](const Presize& a, const Presize& b) { return a.bytes > b.bytes; });
  std::vector<std::vector<std::function<void()>>> part(sides);
  std::vector<std::size_t> load(sides, 0);
  for (Presize& j : jobs) {
    const std::size_t s = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    part[s].push_back(std::move(j.make));
    load[s] += j.bytes;
  }
  auto run = [](std::vector<std::function<void()>> mine) {
    for (const auto& m : mine) m();
  };
  std::vector<std::thread> started;
  for (std::size_t s = here ? 1 : 0; s < sides; ++s)
    if (!part[s].empty()) started.emplace_back(run, std::move(part[s]));
  if (here) run(std::move(part[0]));
  return started;
}

// The arrays of a partition of an nx by ny grid (the kept set-up and work
// arrays and the results) made their size at once, on a few threads, when
// they are short (a first partition, a larger grid): the pages of a fresh
// array cost a fault each on first touch, and the system serves faults on
// several threads side by side, while the steps of the partition would
// meet them one after the other.  The arrays of the set-up and of the
// first pair of solves are made before this returns; those read only after
// that pair on threads that run beside it, joined by the caller (`later`).
// Every step fills its arrays again, so nothing here reaches a result.
void presize_partition(PartitionWork& wk, WindParts& out, int nx, int ny, std::vector<std::thread>& later) {
  if (!g_partition_threads) return;
  const std::size_t n = pts(nx, ny);
  const std::size_t nc = pts(nx - 1, ny - 1);
  std::vector<Presize> now, after;
  // The staggered geometry, the staggered input wind and the winds nd and
  // ir live in the sides' work arrays.
  presize(wk.f, n, now);
  presize(wk.fc, nc, now);
  // Each side solves a problem of each stencil, the larger of them the data
  // points'.
  for (SolveWork& sw : wk.side) {
    presize(sw.unknown, n, now);
    for (auto* v : {&sw.diag, &sw.offE, &sw.offN, &sw.b, &sw.r, &sw.z, &sw.p, &sw.q})
      presize(*v, n, now);
    for (auto* v : {&sw.prec, &sw.le, &sw.ln}) presize(*v, n, now);
  }
  presize(out.psi, n, now);
  presize(out.chi, nc, now);
  presize(out.psih, n, after);
  presize(out.chih, nc, after);
  for (auto* v : {&out.nd_u, &out.nd_v, &out.ir_u, &out.ir_v, &out.hs_u, &out.hs_v, &out.hp_u, &out.hp_v})
    presize(*v, n, after);
  auto bytes = [](const std::vector<Presize>& jobs) {
    std::size_t total = 0;
    for (const Presize& j : jobs) total += j.bytes;
    return total;
  };
  constexpr std::size_t WORTH = 2u << 20;  // below this one thread meets the faults soon enough
  // The calling thread and up to three more; beside the first pair of
  // solves (two threads) one more.
  const std::size_t sides = static_cast<std::size_t>(std::clamp(column_thread_count(), 1, 4));
  if (bytes(now) >= WORTH)
    for (std::thread& t : run_presize(now, sides, true)) t.join();
  if (bytes(after) >= WORTH) later = run_presize(after, 1, false);
}
}  // namespace

// Only the tests call it: the partition tests compare the threaded and the single-thread results with it.
void partition_use_threads(bool on) { g_partition_threads = on; }

int partition_wind(const float* u, const float* v, const double* hx, const double* hy, int nx, int ny,
                   WindParts& out, int cap, const SolveProgress& progress) {
  if (nx < 4 || ny < 4) return 1;
  PartitionWork& work = partition_work();
  std::lock_guard<std::mutex> hold(work.lock);
  static const char* const who = "CALCSTRMFUNC_VELPOT";
  // Every part of out is set below (its arrays refilled where they are).
  out.nx = nx;
  out.ny = ny;
  out.boundary_mean = 0;
  for (SolveReport& r : out.solves) r = SolveReport{};
  std::vector<std::thread> presizing;
  presize_partition(work, out, nx, ny, presizing);
  StaggeredGeometry& g = work.g;
  // The staggered geometry lives in side 1's work arrays up to the first
  // pair of solves and is made again where it is needed after them (the
  // solves work their problems out from hx and hy).
  trade_point_cell_spacings(g, work.side[1]);
  trade_face_spacings(g, work.side[1]);
  staggered_geometry(hx, hy, nx, ny, g);
  // The staggered input wind, in side 0's iteration arrays up to the
  // forcings (made again after the first pair of solves).
  Stag& in = work.in;
  trade_input(in, work.side[0].r, work.side[0].z);
  stagger_input(u, v, nx, ny, in);
  // Progress: the calling thread's solve of each pair moves it (the helper
  // thread touches nothing outside its solve), half the way per pair.
  auto part = [&](int s) {
    return [&progress, s](double f) {
      if (progress) progress((s + f) / 2.0);
    };
  };

  // Forcing: vorticity at the interior data points, divergence at the
  // interior cells (each worked out packed in the front of its forcing
  // array, then moved to its place).
  const int nc = nx - 1, mc = ny - 1;
  std::vector<double>& f = work.f;
  std::vector<double>& fc = work.fc;
  f.assign(pts(nx, ny), 0.0);
  fc.assign(pts(nc, mc), 0.0);
  VORTI(in.u.data(), in.v.data(), f.data(), g);
  DIVERG(in.u.data(), in.v.data(), fc.data(), g);
  spread_interior(f, nx, ny);
  spread_interior(fc, nc, mc);
  trade_input(in, work.side[0].r, work.side[0].z);

  const Stencil& ps = work.ps;
  const Stencil& cs = work.cs;
  stencil_from_spacings(hx, hy, nx, ny, false, work.ps);
  stencil_from_spacings(hx, hy, nx, ny, true, work.cs);
  trade_point_cell_spacings(g, work.side[1]);
  trade_face_spacings(g, work.side[1]);
  out.psi.assign(pts(nx, ny), 0.0);
  out.chi.assign(pts(nc, mc), 0.0);
  // Stream function and velocity potential do not depend on each other.
  side_by_side(
      [&] { out.solves[0] = solve_elliptic(ps, out.psi, f, nullptr, -1, cap, who, part(0), &work.side[0]); },
      [&] { out.solves[1] = solve_elliptic(cs, out.chi, fc, nullptr, -1, cap, nullptr, {}, &work.side[1]); });
  log_capped_solve(who, out.solves[1]);
  for (std::thread& t : presizing) t.join();

  // The harmonic remainder on the staggered points.  The rotational and
  // divergent winds there live in side 0's iteration arrays till its next
  // solve.
  Stag& nd = work.nd;
  Stag& ir = work.ir;
  trade_winds(nd, ir, work.side[0]);
  // The spacings at the u- and v-points, in side 1's system arrays up to
  // the second pair.
  trade_face_spacings(g, work.side[1]);
  staggered_faces(hx, hy, nx, ny, g);
  rotational(out.psi, g, nd);
  divergent(out.chi, g, ir);
  // The remainder in the staggered input wind's arrays, made again (the
  // same values) in side 1's iteration arrays up to the second pair.
  trade_input(in, work.side[1].r, work.side[1].z);
  stagger_input(u, v, nx, ny, in);
  Stag& w = in;
  for (std::size_t k = 0; k < w.u.size(); ++k) w.u[k] -= nd.u[k] + ir.u[k];
  for (std::size_t k = 0; k < w.v.size(); ++k) w.v[k] -= nd.v[k] + ir.v[k];

  // Its tangential component (counter-clockwise) along the loop through the
  // frame cells: left v-points going down, bottom u-points, right v-points,
  // top u-points.  The mean is taken out so the loop closes.
  double circ = 0.0, length = 0.0;
  for (int j = 1; j <= ny - 2; ++j) {
    const std::size_t l = ix(nx - 1, 1, j), r = ix(nx - 1, nx - 1, j);
    circ += -w.v[l] * g.hyV[l] + w.v[r] * g.hyV[r];
    length += g.hyV[l] + g.hyV[r];
  }
  for (int i = 1; i <= nx - 2; ++i) {
    const std::size_t b = ix(nx - 2, i, 1), t = ix(nx - 2, i, ny - 1);
    circ += w.u[b] * g.hxU[b] - w.u[t] * g.hxU[t];
    length += g.hxU[b] + g.hxU[t];
  }
  const double fm = length > 0.0 ? circ / length : 0.0;
  out.boundary_mean = fm;

  // Harmonic velocity potential: its frame integrated from the tangential
  // component, starting at the top-left frame cell.
  out.chih.assign(pts(nc, mc), 0.0);
  std::vector<double>& ch = out.chih;
  for (int j = mc - 1; j >= 1; --j) {
    const std::size_t l = ix(nx - 1, 1, j);
    ch[ix(nc, 1, j)] = ch[ix(nc, 1, j + 1)] + g.hyV[l] * (-w.v[l] - fm);
  }
  for (int i = 2; i <= nc; ++i) {
    const std::size_t b = ix(nx - 2, i - 1, 1);
    ch[ix(nc, i, 1)] = ch[ix(nc, i - 1, 1)] + g.hxU[b] * (w.u[b] - fm);
  }
  for (int j = 2; j <= mc; ++j) {
    const std::size_t r = ix(nx - 1, nc, j - 1);
    ch[ix(nc, nc, j)] = ch[ix(nc, nc, j - 1)] + g.hyV[r] * (w.v[r] - fm);
  }
  for (int i = nc - 1; i >= 1; --i) {
    const std::size_t t = ix(nx - 2, i, mc);
    ch[ix(nc, i, mc)] = ch[ix(nc, i + 1, mc)] + g.hxU[t] * (-w.u[t] - fm);
  }
  std::fill(fc.begin(), fc.end(), 0.0);

  // Harmonic stream function: its outward normal derivative on the frame is
  // the same tangential component; one point held at 105.  The solve reads
  // its forcing (zero) only inside the frame and the frame's derivatives
  // only on the frame: one array holds both.
  std::fill(f.begin(), f.end(), 0.0);
  std::vector<double>& gy = f;
  for (int j = 1; j <= ny - 2; ++j) {
    const std::size_t l = ix(nx - 1, 1, j), r = ix(nx - 1, nx - 1, j);
    gy[ix(nx, 1, j + 1)] = g.hxV[l] * (-w.v[l] - fm);
    gy[ix(nx, nx, j + 1)] = g.hxV[r] * (w.v[r] - fm);
  }
  for (int i = 2; i <= nx - 1; ++i) {
    const std::size_t b = ix(nx - 2, i - 1, 1), t = ix(nx - 2, i - 1, ny - 1);
    gy[ix(nx, i, 1)] = g.hyU[b] * (w.u[b] - fm);
    gy[ix(nx, i, ny)] = g.hyU[t] * (-w.u[t] - fm);
  }
  trade_input(in, work.side[1].r, work.side[1].z);
  trade_face_spacings(g, work.side[1]);
  out.psih.assign(pts(nx, ny), 0.0);
  const std::size_t held = ix(nx, nx / 2, ny / 2);
  out.psih[held] = 105.0;
  // The two harmonic parts do not depend on each other either.  The
  // harmonic velocity potential's solve is the shorter: its thread first
  // brings the rotational and divergent winds to the data points (giving
  // side 0's arrays back to the solve) and after the solve takes the
  // harmonic potential wind (in the divergent wind's arrays, lent again).
  side_by_side(
      [&] {
        to_points(nd, out.nd_u, out.nd_v, nx, ny);
        to_points(ir, out.ir_u, out.ir_v, nx, ny);
        trade_winds(nd, ir, work.side[0]);
        out.solves[2] = solve_elliptic(cs, out.chih, fc, nullptr, -1, cap, who, part(1), &work.side[0]);
        trade_winds(nd, ir, work.side[0]);
        // The spacings at the u- and v-points again, in side 0's system
        // arrays to the end.
        trade_face_spacings(g, work.side[0]);
        staggered_faces(hx, hy, nx, ny, g);
        divergent(out.chih, g, ir);
        to_points(ir, out.hp_u, out.hp_v, nx, ny);
      },
      [&] {
        out.solves[3] = solve_elliptic(ps, out.psih, f, &gy, static_cast<std::ptrdiff_t>(held), cap, nullptr, {},
                                       &work.side[1]);
      });
  log_capped_solve(who, out.solves[3]);

  // The harmonic stream function's wind, in the rotational wind's arrays.
  rotational(out.psih, g, nd);
  to_points(nd, out.hs_u, out.hs_v, nx, ny);
  trade_winds(nd, ir, work.side[0]);
  trade_face_spacings(g, work.side[0]);
  return 0;
}

bool partition_result(const WindParts& w, const float* u, const float* v, int code, float* r1, float* r2) {
  const int nx = w.nx, ny = w.ny;
  const std::size_t n = pts(nx, ny);
  std::fill(r1, r1 + n, MISS);
  if (r2) std::fill(r2, r2 + n, MISS);
  if (code < 1 || code > 36) return false;

  // Data-point means of the four cells (or points towards the lower left)
  // around each interior point.
  auto cell_mean = [&](const std::vector<double>& c) {
    for (int j = 2; j <= ny - 1; ++j)
      for (int i = 2; i <= nx - 1; ++i)
        r1[ix(nx, i, j)] = static_cast<float>(
            0.25 * (c[ix(nx - 1, i - 1, j - 1)] + c[ix(nx - 1, i, j - 1)] + c[ix(nx - 1, i - 1, j)] + c[ix(nx - 1, i, j)]));
  };
  auto point_mean = [&](const std::vector<double>& p) {
    for (int j = 2; j <= ny - 1; ++j)
      for (int i = 2; i <= nx - 1; ++i)
        r1[ix(nx, i, j)] = static_cast<float>(
            0.25 * (p[ix(nx, i - 1, j - 1)] + p[ix(nx, i, j - 1)] + p[ix(nx, i - 1, j)] + p[ix(nx, i, j)]));
  };
  // out = sum of the listed parts (sign +1/-1), input added with sign `in`.
  using Parts = std::initializer_list<std::pair<const std::vector<float>*, float>>;
  auto combine = [&](float* out, Parts parts, const float* input, float in) {
    for (int j = 2; j <= ny - 1; ++j)
      for (int i = 2; i <= nx - 1; ++i) {
        const std::size_t k = ix(nx, i, j);
        float s = in != 0.0f ? in * input[k] : 0.0f;
        for (const auto& p : parts) s += p.second * (*p.first)[k];
        out[k] = s;
      }
  };
  // A u and a v of one combination: code pairs (odd u, even v).
  auto pair = [&](int c, float* out) {
    const bool is_u = c % 2 == 1;
    const auto& ND = is_u ? w.nd_u : w.nd_v;
    const auto& IR = is_u ? w.ir_u : w.ir_v;
    const auto& HS = is_u ? w.hs_u : w.hs_v;
    const auto& HP = is_u ? w.hp_u : w.hp_v;
    const float* IN = is_u ? u : v;
    switch ((c + 1) / 2) {
      case 3: combine(out, {{&ND, 1.0f}}, IN, 0.0f); break;                                       // 5, 6
      case 4: combine(out, {{&IR, 1.0f}}, IN, 0.0f); break;                                       // 7, 8
      case 5: combine(out, {{&HS, 1.0f}}, IN, 0.0f); break;                                       // 9, 10
      case 6: combine(out, {{&HP, 1.0f}}, IN, 0.0f); break;                                       // 11, 12
      case 7: combine(out, {{&ND, 1.0f}, {&IR, 1.0f}, {&HP, 1.0f}}, IN, 0.0f); break;             // 13, 14
      case 8: combine(out, {{&ND, 1.0f}, {&IR, 1.0f}, {&HS, 1.0f}}, IN, 0.0f); break;             // 15, 16
      case 9: combine(out, {{&ND, -1.0f}, {&IR, -1.0f}}, IN, 1.0f); break;                        // 17, 18
      case 10: combine(out, {{&ND, 1.0f}, {&IR, 1.0f}, {&HP, 1.0f}}, IN, -1.0f); break;           // 19, 20
      case 11: combine(out, {{&ND, 1.0f}, {&IR, 1.0f}, {&HS, 1.0f}}, IN, -1.0f); break;           // 21, 22
      case 12: combine(out, {{&IR, 1.0f}}, IN, -1.0f); break;                                     // 23, 24
      case 13: combine(out, {{&ND, 1.0f}, {&HP, 1.0f}}, IN, 0.0f); break;                         // 25, 26
      default: break;
    }
  };
  bool vector = false;
  switch (code) {
    case 1: cell_mean(w.chi); break;
    case 2: point_mean(w.psi); break;
    case 3: cell_mean(w.chih); break;
    case 4: point_mean(w.psih); break;
    default:
      if (code <= 26) {
        pair(code, r1);
      } else {
        // Vector codes: 27..29 the parts, 30..36 the combinations of codes
        // 13/14 .. 25/26.
        static constexpr int first[] = {5, 7, 9, 13, 15, 17, 19, 21, 23, 25};
        const int c = first[code - 27];
        pair(c, r1);
        if (r2) pair(c + 1, r2);
        vector = true;
      }
  }
  SPCVAL(r1, nx, ny);
  if (r2) SPCVAL(r2, nx, ny);
  return vector;
}

void CALCSTRMFUNC_VELPOT(DiagCall& c) {
  trace("CALCSTRMFUNC-VELPOT START - IFLAG,ISTUF =  " + std::to_string(c.kind) + " " + std::to_string(c.depth));
  const int code = c.kind, nx = c.nx, ny = c.ny;
  c.status = 0;
  if (code < 1 || code > 36) {
    c.status = 1;
    return;
  }
  if (c.depth < 2 || !c.plane[0] || !c.plane[1]) {
    logline("CALCSTRMFUNC_VELPOT: FEWER THAN TWO GRIDS ON THE STACK");
    c.status = 1;
    c.unavailable = true;  // the word fails; nothing was read or written
    return;
  }
  if (nx < 4 || ny < 4) {
    logline("CALCSTRMFUNC_VELPOT: GRID TOO SMALL");
    c.status = 1;
    c.unavailable = true;
    return;
  }
  // The spacings, the copy of the wind and the parts are kept from call to
  // call with the partition's arrays (each refilled whole): fresh arrays of
  // a large grid cost more in page faults than their filling.
  static struct {
    std::vector<double> hx, hy;
    std::vector<float> u, v;
    WindParts w;
  } kept;
  std::vector<double>& hx = kept.hx;
  std::vector<double>& hy = kept.hy;
  if (grid_spacings(c.nav, nx, ny, hx, hy, "CALCSTRMFUNC_VELPOT") != 0) {
    c.status = 1;
    c.unavailable = true;
    return;
  }
  const std::size_t n = pts(nx, ny);
  std::vector<float>& u = kept.u;
  std::vector<float>& v = kept.v;
  u.assign(c.plane[0], c.plane[0] + n);
  v.assign(c.plane[1], c.plane[1] + n);
  const bool vector = code >= 27;
  const bool missing = std::any_of(u.begin(), u.end(), is_missing) || std::any_of(v.begin(), v.end(), is_missing);
  if (missing) {
    // Every part depends on every input point.
    logline("CALCSTRMFUNC_VELPOT: MISSING WIND VALUES, RESULT MISSING");
    std::fill(c.plane[0], c.plane[0] + n, MISS);
    std::fill(c.plane[1], c.plane[1] + n, MISS);
  } else {
    WindParts& w = kept.w;
    {
      ProgressRun run("STREAM FUNCTION AND VELOCITY POTENTIAL", 100);
      partition_wind(u.data(), v.data(), hx.data(), hy.data(), nx, ny, w, SOLVE_SWEEP_CAP,
                     [&run](double f) { run.step(static_cast<int>(f * 100.0)); });
    }
    if (g_trace)
      for (const SolveReport& r : w.solves)
        logline(" SWEEPS " + std::to_string(r.sweeps) + " RESIDUAL " + std::to_string(r.residual));
    partition_result(w, u.data(), v.data(), code, c.plane[0], c.plane[1]);
  }
  if (!vector) c.depth -= 1;
  trace("CALCSTRMFUNC-VELPOT END");
}

int omega_potential(const float* omega, const double* hx, const double* hy, int nx, int ny, OmegaPotential& out,
                    int cap, const SolveProgress& progress) {
  if (nx < 3 || ny < 3) return 1;
  const std::size_t n = pts(nx, ny);
  const StaggeredGeometry g = staggered_geometry(hx, hy, nx, ny);
  std::vector<double> f(n), x(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) f[k] = -static_cast<double>(omega[k]);
  out.solve = solve_elliptic(point_stencil(g), x, f, nullptr, -1, cap, "CALCSTRMFUNCVECTOR", progress);

  constexpr double SCALE = 1.0E-6;
  std::vector<double> xs(n);
  out.x.assign(n, MISS);
  for (std::size_t k = 0; k < n; ++k) {
    xs[k] = x[k] * SCALE;
    const float r = static_cast<float>(xs[k]);
    if (r != 0.0f) out.x[k] = r;
  }
  // First derivatives on 2..NX-1 by 2..NY-1 (the frame value of the solve,
  // 0, at the edge), second derivatives on 3..NX-2 by 3..NY-2.
  // The neighbours and weights of the differences along each direction,
  // once per column and once per row.
  struct Neighbours {
    std::vector<int> p, m;
    std::vector<double> w;
    explicit Neighbours(int count) : p(sz(count) + 1), m(sz(count) + 1), w(sz(count) + 1) {
      for (int i = 1; i <= count; ++i) {
        float wi = 0.0f;
        BCGRID(i, 1, count, p[sz(i)], m[sz(i)], wi);
        w[sz(i)] = wi;
      }
    }
  };
  const Neighbours ci(nx), rj(ny);
  std::vector<double> px(n, 0.0), py(n, 0.0);
  out.px.assign(n, MISS);
  out.py.assign(n, MISS);
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const std::size_t k = ix(nx, i, j), e = ix(nx, ci.p[sz(i)], j), w = ix(nx, ci.m[sz(i)], j);
      const std::size_t no = ix(nx, i, rj.p[sz(j)]), so = ix(nx, i, rj.m[sz(j)]);
      px[k] = -ci.w[sz(i)] * (xs[e] - xs[w]) / hx[k];
      py[k] = -rj.w[sz(j)] * (xs[no] - xs[so]) / hy[k];
      out.px[k] = static_cast<float>(px[k]);
      out.py[k] = static_cast<float>(py[k]);
    }
  out.pxx.assign(n, MISS);
  out.pxy.assign(n, MISS);
  out.pyx.assign(n, MISS);
  out.pyy.assign(n, MISS);
  for (int j = 3; j <= ny - 2; ++j)
    for (int i = 3; i <= nx - 2; ++i) {
      const std::size_t k = ix(nx, i, j), e = ix(nx, ci.p[sz(i)], j), w = ix(nx, ci.m[sz(i)], j);
      const std::size_t no = ix(nx, i, rj.p[sz(j)]), so = ix(nx, i, rj.m[sz(j)]);
      const double a = hx[k] * hy[k], wx = ci.w[sz(i)], wy = rj.w[sz(j)];
      out.pxx[k] = static_cast<float>(wx * (hy[e] * px[e] - hy[w] * px[w]) / a);
      out.pxy[k] = static_cast<float>(wy * (hx[no] * px[no] - hx[so] * px[so]) / a);
      out.pyx[k] = static_cast<float>(wx * (hy[e] * py[e] - hy[w] * py[w]) / a);
      out.pyy[k] = static_cast<float>(wy * (hx[no] * py[no] - hx[so] * py[so]) / a);
    }
  return 0;
}

bool omega_result(const OmegaPotential& o, int nx, int ny, int code, float* r1, float* r2) {
  const std::size_t n = pts(nx, ny);
  std::fill(r1, r1 + n, MISS);
  if (r2) std::fill(r2, r2 + n, MISS);
  // PX and PY are given on the area of the second derivatives.
  auto inner = [&](const std::vector<float>& src, float* dst) {
    if (!dst) return;
    for (int j = 3; j <= ny - 2; ++j)
      for (int i = 3; i <= nx - 2; ++i) dst[ix(nx, i, j)] = src[ix(nx, i, j)];
  };
  switch (code) {
    case 1: std::copy(o.x.begin(), o.x.end(), r1); return false;
    case 2: inner(o.px, r1); inner(o.py, r2); return true;
    case 3: inner(o.px, r1); return false;
    case 4: inner(o.py, r1); return false;
    case 5: inner(o.pxx, r1); inner(o.pxy, r2); return true;
    case 6: inner(o.pyx, r1); inner(o.pyy, r2); return true;
    case 7: inner(o.pxx, r1); return false;
    case 8: inner(o.pxy, r1); return false;
    case 9: inner(o.pyx, r1); return false;
    case 10: inner(o.pyy, r1); return false;
    default: return false;
  }
}

void CALCSTRMFUNCVECTOR(DiagCall& c) {
  trace("CALCSTRMFUNCVECTOR START - IFLAG,ISTUF =  " + std::to_string(c.kind) + " " + std::to_string(c.depth));
  const int code = c.kind, nx = c.nx, ny = c.ny;
  c.status = 0;
  // The word fails and pushes nothing; why is noted for the line's
  // caller unless a fetch noted it already.
  auto fail = [&c](const std::string& why = {}) {
    c.status = 1;
    c.unavailable = true;
    if (!why.empty() && AUTORUN.REASON.empty()) {
      logline("CALCSTRMFUNCVECTOR: " + why);
      note_failure_reason(why);
    }
  };
  if (code < 1 || code > 10 || !c.plane[0] || !c.plane[1] || nx < 3 || ny < 3) {
    // (a section works on the window of the file's grid round its line:
    // along a row it may be two rows high)
    fail("THE GRID OF " + std::to_string(nx) + " BY " + std::to_string(ny) +
         " POINTS IS TOO SMALL FOR THE OMEGA POTENTIAL, WHICH IS SOLVED OVER AN AREA OF 3 BY 3 POINTS AT LEAST "
         "(A SECTION'S WINDOW OF THE FILE'S GRID CAN BE TWO ROWS HIGH): DRAW IT IN PLAN VIEW");
    return;
  }
  std::vector<double> hx, hy;
  if (grid_spacings(c.nav, nx, ny, hx, hy, "CALCSTRMFUNCVECTOR") != 0) {
    fail("NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE: THE OMEGA POTENTIAL NEEDS THE GRID DISTANCES");
    return;
  }
  const std::size_t n = pts(nx, ny);
  std::vector<float> omega(n);
  FetchBuffers b(nx, ny);
  if (keyword_fetch(b, "OMEG", omega.data(), true) != 0) {
    const char* msg = "UNABLE TO CALCULATE OMEGA/VVEL ON REQUESTED LEVEL";
    logline(msg);
    g_exec_hooks.message_box(msg, "Error");
    fail(std::string(msg) + " (THE OMEGA POTENTIAL NEEDS THE VERTICAL MOTION, OMEG OR VVEL, AT THE LEVEL)");
    return;
  }
  float* r1 = c.plane[0];
  float* r2 = c.plane[1];
  bool vector = code == 2 || code == 5 || code == 6;
  if (std::any_of(omega.begin(), omega.end(), is_missing)) {
    logline("CALCSTRMFUNCVECTOR: MISSING OMEGA VALUES, RESULT MISSING");
    std::fill(r1, r1 + n, MISS);
    std::fill(r2, r2 + n, MISS);
  } else {
    OmegaPotential o;
    {
      ProgressRun run("OMEGA POTENTIAL", 100);
      omega_potential(omega.data(), hx.data(), hy.data(), nx, ny, o, SOLVE_SWEEP_CAP,
                      [&run](double f) { run.step(static_cast<int>(f * 100.0)); });
    }
    vector = omega_result(o, nx, ny, code, r1, r2);
  }
  if (vector) c.depth += 1;
  trace("CALCSTRMFUNCVECTOR END  " + std::to_string(c.depth));
}

}  // namespace zv

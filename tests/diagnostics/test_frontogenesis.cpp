// Frontogenesis ("FRTG", the scalar and rotational terms) and the
// vertical-motion forcing on linear fields, where centred differences are
// exact: the expected values are Petterssen's frontogenesis and the terms of
// the vector frontogenesis function of Keyser, Reeder and Reed (1988, MWR
// 116), computed here from the analytic gradients.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "diagnostics/frontogenesis.h"
#include "diagnostics/function_file.h"

using namespace zv;

namespace {

// An odd number of points each way puts a grid point, (4, 3), in the middle. Both sizes also leave
// a wide interior inside the edge rows, which the routines fill by extrapolation.
constexpr int NX = 9, NY = 7;
constexpr double DX = 50000.0;  // grid distance (m) stored as "DMAP"

// Metres from the middle point, so the linear parts vanish at i = 4, j = 3. xm runs from -200000
// at i = 0 to 200000 at i = 8, ym from -150000 to 150000.
double xm(int i) { return (i - 4) * DX; }
double ym(int j) { return (j - 3) * DX; }

using zvtest::FieldFn;

// A small Lambert-grid file of this test's size whose fields are given by a
// function, at hours 0 and 6.
struct Frame : zvtest::FunctionFile {
  // The function is asked for every field by name, the grid distance "DMAP" included, so the
  // lambdas below end in a plain return that answers for names they do not list.
  Frame(const std::vector<int>& levels, const std::vector<std::string>& names, const FieldFn& fn,
        const std::vector<std::string>& sfc_names = {"PRES"})
      : FunctionFile(NX, NY, DX, {0, 6}, levels, names, fn, sfc_names) {}
};

// Zero-based, with i running fastest: at(4, 3) is 3 * 9 + 4 = 31. Fields filled by hand must loop
// over j outside and i inside to match.
std::size_t at(int i, int j) { return static_cast<std::size_t>(j * NX + i); }

// A linear wind u = u0 + a x + b y, v = v0 + c x + d y on the grid.
struct Wind {
  // The four derivatives in 1/s: ux is du/dx, uy is du/dy, vx is dv/dx and vy is dv/dy. The
  // expected values are computed from these and not from the float grids.
  double ux, uy, vx, vy;
  std::vector<float> u, v;
  Wind(double ux_, double uy_, double vx_, double vy_) : ux(ux_), uy(uy_), vx(vx_), vy(vy_) {
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        // The constants 5.0 and -3.0 drop out of every derivative, so a result that depends on the
        // wind itself and not on its gradient misses the expected value.
        u.push_back(static_cast<float>(5.0 + ux * xm(i) + uy * ym(j)));
        v.push_back(static_cast<float>(-3.0 + vx * xm(i) + vy * ym(j)));
      }
  }
};

// Potential temperature: a vertical profile plus a linear horizontal part.
struct Theta {
  // Horizontal gradient in K/m, the same at every pressure, so d(theta)/dp is also the same at
  // every point.
  double tx, ty;
  // Rises as pressure falls: 300 K at 1000 hPa, 307.5 K at 850 and 315 K at 700.
  double base(int p) const { return 300.0 + 0.05 * (1000 - p); }  // d(theta)/dp = -0.05 K/hPa
  double at(int p, int i, int j) const { return base(p) + tx * xm(i) + ty * ym(j); }
};

// Petterssen's frontogenesis d|grad theta|/dt of a horizontal wind.
double petterssen(const Theta& t, const Wind& w) {
  // The gradient must not be zero, as the result is divided by its length. With tx = 0, ty = -a,
  // ux = k and vy = -k the value is -(a * a * -k) / a = a * k, which is positive: the gradient
  // sharpens.
  const double g = std::hypot(t.tx, t.ty);
  return -(t.tx * t.tx * w.ux + t.tx * t.ty * (w.vx + w.uy) + t.ty * t.ty * w.vy) / g;
}

// The routine returns 2 * 1.08E10 times Petterssen's value. For a = k = 1.0E-5 the first case
// gives 2 * 1.08E10 * 1.0E-10 = 2.16. Cases with a hand-derived multiple check petterssen() as
// well as the routine.
TEST(Frontogenesis, KinematicFrontogenesisIsTwicePetterssensOnLinearFields) {
  struct Case {
    double tx, ty;
    double ux, uy, vx, vy;
    double want;  // in units of 1.08E10 * a * k, where given (else Petterssen's)
    bool analytic;
  };
  const double a = 1.0E-5, k = 1.0E-5;
  const Case cases[] = {
      {0, -a, k, 0, 0, -k, 2, true},      // pure deformation, isentropes along the axis of dilatation
      {-a, 0, k, 0, 0, -k, -2, true},     // isentropes across it: frontolysis
      {0, -a, -k, 0, 0, k, -2, true},     // the axis turned by 90 degrees (D2 = 0, D1 < 0)
      {0, -a, 0, -k, k, 0, 0, true},      // pure rotation
      {a, 0, k, 0, 0, k, -2, true},       // pure divergence: -G div whatever the angle
      {a, 0.5 * a, 0.3 * k, 0.7 * k, -0.2 * k, 0.5 * k, 0, false},
      {-0.4 * a, a, -0.6 * k, 0.1 * k, 0.9 * k, 0.2 * k, 0, false},
      {0.7 * a, -0.7 * a, 0, k, 0, 0, 0, false},  // pure shear
  };
  // Each case has its own theta gradient and so needs its own file. The lambda holds th by
  // reference, and both live until the end of the pass.
  for (const Case& c : cases) {
    const Theta th{c.tx, c.ty};
    Frame f({1000, 850, 700, 500, 300}, {"THTA"},
            [&](const std::string& n, int p, int i, int j) {
              if (n == "DMAP") return DX;
              if (n == "FFFF") return 1.0E-4;
              if (n == "THTA") return th.at(p, i, j);
              return 1000.0;
            });
    // Level names are four characters wide and right-justified, hence the leading blank. The check
    // after the loops shows that the routine leaves the current level as it found it.
    GRIDHDR.LEVEL = Name4(" 700");
    const Wind w(c.ux, c.uy, c.vx, c.vy);
    // Filled with -1 so that a point the routine does not write shows up; none of the expected
    // values is near -1.
    std::vector<float> r(static_cast<std::size_t>(NX * NY), -1.0f);
    ASSERT_EQ(CALCFRTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY), 0) << f.fx.log();
    const double want = c.analytic ? c.want * 1.08E10 * a * k : 2.0 * 1.08E10 * petterssen(th, w);
    if (c.analytic) {
      EXPECT_NEAR(2.0 * 1.08E10 * petterssen(th, w), want, 1e-9);
    }
    // The edges are included: the interior result is uniform, and linear extrapolation of a
    // uniform field returns the same value. The absolute part of the tolerance serves the pure
    // rotation case, where the expected value is 0.
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) EXPECT_NEAR(r[at(i, j)], want, 1e-3 + 1e-4 * std::fabs(want)) << i << "," << j;
    EXPECT_EQ(GRIDHDR.LEVEL.view(), " 700");
  }
}

TEST(Frontogenesis, KinematicFrontogenesisThroughTheKeywordHook) {
  const Theta th{0, -1.0E-5};
  Frame f({1000, 850, 700, 500, 300}, {"THTA"}, [&](const std::string& n, int p, int i, int j) {
    if (n == "DMAP") return DX;
    if (n == "THTA") return th.at(p, i, j);
    return 1.0E-4;
  });
  GRIDHDR.LEVEL = Name4(" 850");
  const Wind w(1.0E-5, 0, 0, -1.0E-5);
  const std::size_t np = static_cast<std::size_t>(NX * NY);
  // Four planes of NX * NY values: u in the first, v in the second, and two spare ones left at
  // zero to show writes beyond the wind.
  std::vector<float> stack(np * 4, 0.0f);
  std::copy(w.u.begin(), w.u.end(), stack.begin());
  std::copy(w.v.begin(), w.v.end(), stack.begin() + static_cast<std::ptrdiff_t>(np));
  DiagCall c;
  c.nav = current_grid_nav();
  c.stack = {stack.data(), stack.size()};
  c.nx = NX;
  c.ny = NY;
  c.depth = 2;
  c.plane[0] = stack.data();
  c.plane[1] = stack.data() + np;
  // The result plane is the one that holds u, so the routine has to finish with the wind, or keep
  // a copy, before it overwrites it.
  c.plane[2] = stack.data();
  c.plane[3] = stack.data() + np;
  g_diag_hooks.CALCFRTG(c);
  EXPECT_FALSE(c.unavailable);
  EXPECT_EQ(c.status, 0);
  EXPECT_NEAR(stack[at(4, 3)], 2.0 * 1.08E10 * 1.0E-10, 1e-3);
  EXPECT_EQ(stack[2 * np], 0.0f);  // nothing above the wind
}

// The terms of Keyser, Reeder and Reed in pressure coordinates for a linear
// theta and a linear vertical motion omega (in the units of the routine).
struct KrrTerms {
  // The fn terms are the rate of change of the length of grad(theta), the fs terms that of its
  // direction, taken positive when the gradient turns anticlockwise. Each family splits into
  // deformation, tilting and a third part: divergence for fn, vorticity for fs.
  double fn_def, fn_tilt, fn_div, fs_def, fs_tilt, fs_vort;
};
// wx and wy are the gradient of omega in hPa/s per m and thp is in K/hPa, so the terms come out in
// K/m per second. grad(theta) must not be zero.
KrrTerms krr(const Theta& t, const Wind& w, double wx, double wy, double thp) {
  const double tx = t.tx, ty = t.ty, g = std::hypot(tx, ty);
  const double d1 = w.ux - w.vy, d2 = w.vx + w.uy, div = w.ux + w.vy, zeta = w.vx - w.uy;
  // d(grad theta)/dt = -(grad V) . grad theta - grad(omega) theta_p
  const double dtx = -(w.ux * tx + w.vx * ty) - wx * thp;
  // Together with dtx this is the whole rate of change, built without splitting the wind gradient.
  // It gives the two checks below an independent sum to compare the terms with.
  const double dty = -(w.uy * tx + w.vy * ty) - wy * thp;
  KrrTerms k{};
  k.fn_def = -((tx * tx - ty * ty) * d1 + 2 * tx * ty * d2) / (2 * g);
  k.fn_tilt = -(tx * wx + ty * wy) * thp / g;
  k.fn_div = -0.5 * g * div;
  k.fs_def = (2 * tx * ty * d1 - (tx * tx - ty * ty) * d2) / (2 * g);
  k.fs_tilt = (ty * wx - tx * wy) * thp / g;
  k.fs_vort = 0.5 * g * zeta;
  // The parts add up to the projections of d(grad theta)/dt.
  EXPECT_NEAR(k.fn_def + k.fn_tilt + k.fn_div, (tx * dtx + ty * dty) / g, 1e-15);
  // The second projection is the cross product of grad(theta) with its rate of change, over the
  // length. The terms are of order 1.0E-11 to 1.0E-10, so 1e-15 allows for rounding only.
  EXPECT_NEAR(k.fs_def + k.fs_tilt + k.fs_vort, (tx * dty - ty * dtx) / g, 1e-15);
  return k;
}

struct LevelCase {
  const char* level;
  int p;
};

TEST(Frontogenesis, ScalarAndRotationalTermsAreKeyserReederReed) {
  // The length of this gradient is exactly 1.0E-5 K/m (0.8, 0.6, 1), and both components are
  // non-zero, so every product in the terms takes part.
  const Theta th{0.8E-5, -0.6E-5};
  const double t_k = 270.0;                        // uniform temperature
  // d(VVEL)/dx, d(VVEL)/dy (Pa/s per m): the stored "VVEL" is omega in Pa/s.
  const double wx0 = 2.0E-8, wy0 = -1.0E-8;
  Frame f({1000, 850, 700, 500, 300}, {"THTA", "TEMP", "VVEL"}, [&](const std::string& n, int p, int i, int j) {
    if (n == "DMAP") return DX;
    if (n == "FFFF") return 1.0E-4;
    if (n == "THTA") return th.at(p, i, j);
    if (n == "TEMP") return t_k;
    if (n == "VVEL") return 0.1 + wx0 * xm(i) + wy0 * ym(j);
    return 1000.0;
  });
  struct WindCase {
    double ux, uy, vx, vy;
  };
  const WindCase winds[] = {{1.0E-5, 0, 0, -1.0E-5},  // deformation
                            {1.0E-5, 0, 0, 1.0E-5},   // divergence
                            {0, -1.0E-5, 1.0E-5, 0},  // rotation
                            {0.3E-5, 0.7E-5, -0.2E-5, 0.5E-5}};
  // One level inside the column and the two end levels, which have a neighbour on one side only.
  // Theta is linear in pressure, so d(theta)/dp is -0.05 K/hPa from whichever levels it is taken,
  // and all three must give the same result.
  for (const LevelCase lc : {LevelCase{" 700", 700}, LevelCase{"1000", 1000}, LevelCase{" 300", 300}}) {
    for (const WindCase& wc : winds) {
      const Wind w(wc.ux, wc.uy, wc.vx, wc.vy);
      // The tilting term takes omega in hPa/s (d(theta)/dp is per hPa).
      const double s = 0.01;
      // With wx = 2.0E-10 and wy = -1.0E-10 hPa/s per m, the scalar tilting term is (1.6E-10 +
      // 0.6E-10) * 0.05 = 1.1E-11 and the rotational one 2.0E-12.
      const KrrTerms k = krr(th, w, s * wx0, s * wy0, -0.05);
      // Term 1 is the sum times 1.0E9; terms 2, 3 and 4 are deformation, tilting and divergence
      // (vorticity for the rotational family), unscaled. For the deformation wind the sum is
      // -2.8E-11 + 1.1E-11 = -1.7E-11, so term 1 is -0.017.
      const double want_e[4] = {1.0E9 * (k.fn_def + k.fn_tilt + k.fn_div), k.fn_def, k.fn_tilt, k.fn_div};
      const double want_r[4] = {1.0E9 * (k.fs_def + k.fs_tilt + k.fs_vort), k.fs_def, k.fs_tilt, k.fs_vort};
      for (int term = 1; term <= 4; ++term) {
        for (int fam = 0; fam < 2; ++fam) {
          GRIDHDR.LEVEL = Name4(lc.level);
          std::vector<float> r(static_cast<std::size_t>(NX * NY), -1.0f);
          const int st = fam == 0 ? CALCESCALARFRNTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY, term)
                                  : CALCROTFRNTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY, term);
          ASSERT_EQ(st, 0) << f.fx.log();
          EXPECT_EQ(GRIDHDR.LEVEL.view(), lc.level);
          const double want = fam == 0 ? want_e[term - 1] : want_r[term - 1];
          // The typical size of the result, 0.1 for term 1 and 1.0E-10 for the others. It keeps
          // the tolerance above zero where a term vanishes, as divergence does for the rotation
          // wind.
          const double scale = term == 1 ? 1.0E9 * 1.0E-10 : 1.0E-10;
          for (int j = 0; j < NY; ++j)
            for (int i = 0; i < NX; ++i)
              EXPECT_NEAR(r[at(i, j)], want, 2e-4 * scale + 1e-4 * std::fabs(want))
                  << lc.level << " family " << fam << " term " << term << " at " << i << "," << j;
        }
      }
    }
  }
  // One "GETPARCEL: LEVEL = " line per ordered level and call; the count line
  // for the scalar family only.
  const std::string log = f.fx.log();
  EXPECT_NE(log.find("GETPARCEL: LEVEL COUNT = 5"), std::string::npos);
  EXPECT_NE(log.find("GETPARCEL: LEVEL =  300"), std::string::npos);
}

// On linear fields each result is uniform, so extrapolating an edge and merely copying its
// neighbour look alike. Fields that vary from point to point tell them apart.
TEST(Frontogenesis, SumIsTheTermsAndEdgesAreExtrapolated) {
  // A non-linear theta, so the interior values differ from point to point.
  Frame f({1000, 850, 700, 500, 300}, {"THTA", "TEMP", "VVEL"}, [&](const std::string& n, int p, int i, int j) {
    if (n == "DMAP") return DX;
    // The last part depends on p, so d(theta)/dp differs from point to point as well.
    if (n == "THTA") return 300.0 + 0.05 * (1000 - p) + 2.0 * std::sin(0.7 * i) * std::cos(0.5 * j) + 0.01 * i * j * p / 100.0;
    if (n == "TEMP") return 260.0 + 0.02 * p + i;
    if (n == "VVEL") return 0.2 * std::cos(0.9 * i + 0.4 * j);
    return 1.0E-4;
  });
  GRIDHDR.LEVEL = Name4(" 700");
  std::vector<float> u, v;
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) {
      u.push_back(static_cast<float>(10.0 + 3.0 * std::sin(0.4 * i * j)));
      v.push_back(static_cast<float>(-2.0 + std::cos(0.3 * i + 0.8 * j)));
    }
  for (int fam = 0; fam < 2; ++fam) {
    // Five grids so that r[term] can be indexed by the term number, 1 to 4.
    std::vector<std::vector<float>> r(5, std::vector<float>(static_cast<std::size_t>(NX * NY)));
    for (int term = 1; term <= 4; ++term) {
      const int st = fam == 0 ? CALCESCALARFRNTG(u.data(), v.data(), r[term].data(), current_grid_nav(), NX, NY, term)
                              : CALCROTFRNTG(u.data(), v.data(), r[term].data(), current_grid_nav(), NX, NY, term);
      ASSERT_EQ(st, 0);
    }
    for (int j = 1; j < NY - 1; ++j)
      for (int i = 1; i < NX - 1; ++i) {
        const double sum = 1.0E9 * (static_cast<double>(r[2][at(i, j)]) + r[3][at(i, j)] + r[4][at(i, j)]);
        EXPECT_NEAR(r[1][at(i, j)], sum, 1e-4 * std::fabs(sum) + 1e-3) << fam << " " << i << "," << j;
      }
    for (int term = 1; term <= 4; ++term) {
      const auto& g = r[term];
      // Linear extrapolation from the nearest inner point a and the next one b: 4 and 3 give 5.
      // Sides step inward at right angles to the edge, corners along the diagonal.
      auto line = [&](std::size_t a, std::size_t b) { return 2.0f * g[a] - g[b]; };
      EXPECT_FLOAT_EQ(g[at(3, 0)], line(at(3, 1), at(3, 2)));
      EXPECT_FLOAT_EQ(g[at(3, NY - 1)], line(at(3, NY - 2), at(3, NY - 3)));
      EXPECT_FLOAT_EQ(g[at(0, 2)], line(at(1, 2), at(2, 2)));
      EXPECT_FLOAT_EQ(g[at(NX - 1, 2)], line(at(NX - 2, 2), at(NX - 3, 2)));
      EXPECT_FLOAT_EQ(g[at(0, 0)], line(at(1, 1), at(2, 2)));
      EXPECT_FLOAT_EQ(g[at(NX - 1, NY - 1)], line(at(NX - 2, NY - 2), at(NX - 3, NY - 3)));
      EXPECT_FLOAT_EQ(g[at(0, NY - 1)], line(at(1, NY - 2), at(2, NY - 3)));
      EXPECT_FLOAT_EQ(g[at(NX - 1, 0)], line(at(NX - 2, 1), at(NX - 3, 2)));
    }
  }
}

TEST(Frontogenesis, UniformVerticalMotionHasNoTilting) {
  Frame f({1000, 850, 700, 500, 300}, {"THTA", "TEMP", "VVEL"}, [&](const std::string& n, int p, int i, int j) {
    if (n == "DMAP") return DX;
    if (n == "THTA") return 300.0 + 0.05 * (1000 - p) + 0.3 * i * i - 0.2 * j;
    if (n == "TEMP") return 250.0;
    if (n == "VVEL") return 0.35;
    return 1.0E-4;
  });
  GRIDHDR.LEVEL = Name4(" 850");
  const Wind w(0.3E-5, 0.7E-5, -0.2E-5, 0.5E-5);
  std::vector<float> r(static_cast<std::size_t>(NX * NY), -1.0f);
  ASSERT_EQ(CALCESCALARFRNTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY, 3), 0);
  for (float x : r) EXPECT_EQ(x, 0.0f);
  // Refilled so that zeros left by the scalar call cannot pass for the result of the rotational
  // one.
  r.assign(r.size(), -1.0f);
  ASSERT_EQ(CALCROTFRNTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY, 3), 0);
  for (float x : r) EXPECT_EQ(x, 0.0f);
}

// A refused call returns a non-zero status and must not touch the output: 2 for a level or field
// that cannot be used, 1 for a grid that is too small. The -7 filling makes any write visible.
TEST(Frontogenesis, LevelChecksLeaveTheGridsAlone) {
  const auto fn = [](const std::string& n, int p, int i, int j) {
    if (n == "DMAP") return DX;
    if (n == "THTA") return 300.0 + 0.05 * (1000 - p) + i + j;
    if (n == "TEMP") return 250.0;
    if (n == "VVEL") return 0.1;
    return 1.0E-4;
  };
  const Wind w(1.0E-5, 0, 0, -1.0E-5);
  const std::vector<float> before(static_cast<std::size_t>(NX * NY), -7.0f);
  {
    // " 700" is one of the four levels, so only their number is at fault; the five-level files of
    // the other tests are accepted.
    Frame f({1000, 850, 700, 500}, {"THTA", "TEMP", "VVEL"}, fn);  // four levels
    for (auto routine : {CALCESCALARFRNTG, CALCROTFRNTG}) {
      GRIDHDR.LEVEL = Name4(" 700");
      std::vector<float> r = before;
      // The last argument is spelled out because default arguments do not apply to calls through a
      // function pointer.
      EXPECT_EQ(routine(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY, 1, nullptr), 2);
      EXPECT_EQ(r, before);
    }
    std::vector<float> r = before;
    EXPECT_EQ(CALCVFORCE(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY), 2);
    EXPECT_EQ(r, before);
    // Through the keyword hook: the stack planes stay as they were.
    const std::size_t np = before.size();
    std::vector<float> stack(np * 4, -7.0f);
    DiagCall c;
    c.nav = current_grid_nav();
    c.stack = {stack.data(), stack.size()};
    c.nx = NX;
    c.ny = NY;
    c.depth = 3;
    // kind carries the term number that the direct calls pass as their last value.
    c.kind = 1;
    c.plane[0] = stack.data() + np;
    c.plane[1] = stack.data() + 2 * np;
    c.plane[2] = stack.data();
    c.plane[3] = stack.data() + 2 * np;
    g_diag_hooks.CALCESCALARFRNTG(c);
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(stack, std::vector<float>(np * 4, -7.0f));
  }
  {
    Frame f({1000, 850, 700, 500, 300}, {"THTA", "TEMP", "VVEL"}, fn);
    // 600 lies between two levels of the file, 700 and 500, and is still refused: there is no
    // interpolation between levels.
    GRIDHDR.LEVEL = Name4(" 600");  // not a level of the file
    std::vector<float> r = before;
    EXPECT_EQ(CALCESCALARFRNTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY, 2), 2);
    EXPECT_EQ(CALCVFORCE(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY), 2);
    EXPECT_EQ(r, before);
    EXPECT_EQ(GRIDHDR.LEVEL.view(), " 600");
    // Grids smaller than 3 by 3 are refused.
    GRIDHDR.LEVEL = Name4(" 700");
    // The arrays hold 63 values, more than the 18 these sizes describe, and the level is a valid
    // one, so the size alone causes the refusal.
    EXPECT_EQ(CALCFRTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), 2, 9), 1);
    EXPECT_EQ(CALCROTFRNTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), 9, 2, 1), 1);
    EXPECT_EQ(r, before);
  }
  {
    // Theta missing above the current level (no temperature to make it from).
    Frame f({1000, 850, 700, 500, 300}, {"TEMP", "VVEL"}, [&](const std::string& n, int p, int i, int j) {
      // Temperature exists at 700 only. Term 4, the vorticity part, has no vertical derivative in
      // it, yet the call still fails when theta is missing at the other levels.
      return n == "TEMP" && p != 700 ? std::nan("") : fn(n, p, i, j);
    });
    GRIDHDR.LEVEL = Name4(" 700");
    std::vector<float> r = before;
    EXPECT_EQ(CALCROTFRNTG(w.u.data(), w.v.data(), r.data(), current_grid_nav(), NX, NY, 4), 2) << f.fx.log();
    EXPECT_EQ(r, before);
  }
}

TEST(Frontogenesis, TheWindOfTheLevelBasedWordsIsSecondFromTopAndTop) {
  const Theta th{0.8E-5, -0.6E-5};
  Frame f({1000, 850, 700, 500, 300}, {"THTA", "TEMP", "VVEL"}, [&](const std::string& n, int p, int i, int j) {
    if (n == "DMAP") return DX;
    if (n == "THTA") return th.at(p, i, j);
    if (n == "TEMP") return 270.0;
    if (n == "VVEL") return 0.1;
    return 1.0E-4;
  });
  GRIDHDR.LEVEL = Name4(" 700");
  const Wind w(0.3E-5, 0.7E-5, -0.2E-5, 0.5E-5);
  const std::size_t np = w.u.size();
  std::vector<float> stack(np * 4, 0.0f);
  // The wind lies in the first two planes and the third stays zero, as the stack stands once the
  // depth has been raised from 2 to 3.
  std::copy(w.u.begin(), w.u.end(), stack.begin());
  std::copy(w.v.begin(), w.v.end(), stack.begin() + static_cast<std::ptrdiff_t>(np));
  // The executor raises the depth to 3 and hands planes 2, 3, 1 and 3.
  DiagCall c;
  c.nav = current_grid_nav();
  c.stack = {stack.data(), stack.size()};
  c.nx = NX;
  c.ny = NY;
  c.depth = 3;
  c.kind = 4;
  c.plane[0] = stack.data() + np;
  c.plane[1] = stack.data() + 2 * np;
  c.plane[2] = stack.data();
  c.plane[3] = stack.data() + 2 * np;
  // plane[0] and plane[1] point at v and at the zero plane, not at u and v. Taken as the wind they
  // would give -2.5E-11; the expected value is 0.5 * 1.0E-5 * -0.9E-5 = -4.5E-11, so the routine
  // has to find the wind below them. The result goes to the first plane.
  g_diag_hooks.CALCROTFRNTG(c);
  ASSERT_EQ(c.status, 0);
  EXPECT_NEAR(stack[at(4, 3)], 0.5 * std::hypot(th.tx, th.ty) * (w.vx - w.uy), 1e-14);
}

TEST(VerticalMotionForcing, ScaleByPressureOfTheLevel) {
  Frame f({1000, 850, 700, 500, 300}, {"THTA"}, [&](const std::string& n, int p, int i, int j) {
    if (n == "DMAP") return DX;
    if (n == "THTA") return 300.0 + p * 0 + i + j;
    return 1.0E-4;
  });
  const Wind div(0.5E-5, 0, 0, 0.5E-5);  // divergence 1.0E-5 per second
  const Wind uniform(0, 0, 0, 0);
  struct Case {
    const char* level;
    double f;
  };
  for (const Case c : {Case{" 500", 5.88}, Case{" 850", 759.7}}) {
    GRIDHDR.LEVEL = Name4(c.level);
    // For " 500" this is 574.08 / 97.6 = 5.88; stod skips the leading blank of the level name.
    const double f = 2.0 * 287.04 / (101250.0 * std::exp(-std::stod(c.level) / 72.0));
    EXPECT_NEAR(f, c.f, c.f * 1e-3);
    std::vector<float> r(static_cast<std::size_t>(NX * NY), -1.0f);
    ASSERT_EQ(CALCVFORCE(div.u.data(), div.v.data(), r.data(), current_grid_nav(), NX, NY), 0) << f;
    // The result has the opposite sign to the divergence: 1.0E-5 per second gives -10 times the
    // factor, which is -58.8 at 500 and -7597 at 850. The tolerance is a thousandth of that.
    for (float x : r) EXPECT_NEAR(x, -10.0 * c.f, c.f * 1e-2);
    ASSERT_EQ(CALCVFORCE(uniform.u.data(), uniform.v.data(), r.data(), current_grid_nav(), NX, NY), 0);
    // Exactly zero, since all the wind values are equal and their differences leave no rounding
    // error.
    for (float x : r) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(GRIDHDR.LEVEL.view(), c.level);
  }
}

}  // namespace

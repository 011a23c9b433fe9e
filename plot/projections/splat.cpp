// Latitudes and quadrature weights of global grids, with the small LU
// solver used for the equally spaced kinds.
#include <cmath>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "plot/projections/gdswiz.h"

namespace zv {

namespace {

// Fills slat with sines of latitude from north to south and wlat with weights that add up to 2,
// the length of the range -1 to 1. SPLAT picks the method: idrt 4 refines Bessel-zero guesses into
// Legendre roots, while 0 and 256 solve a linear system for the weights through MINV. Both work
// out the northern half and mirror it, with the equator row set apart for odd jmax. Matrices are
// stored by columns, and LUBKSB needs the factors and indx left by LUDCMP.
constexpr double kPi = 3.14159265358979323846;

// The s-th positive zero of the Bessel function J0 (s from 1): McMahon's
// expansion refined by Newton steps on J0 (J0' = -J1).
double bessel_j0_zero(int s) {
  const double b = (s - 0.25) * kPi;
  // For s = 1, b is 2.356 and the series gives about 2.406, already close to the zero at 2.4048.
  double z = b + 1 / (8 * b) - 31 / (384 * b * b * b) + 3779 / (15360 * std::pow(b, 5));
  for (int it = 0; it < 8; ++it) {
    const double j1 = std::cyl_bessel_j(1.0, z);
    if (j1 == 0) break;
    const double dz = std::cyl_bessel_j(0.0, z) / j1;
    z += dz;
    if (std::fabs(dz) < 1e-14) break;
  }
  return z;
}

// First guesses: the first 50 zeros, further ones spaced by pi.
void bessel_guesses(int n, std::vector<double>& z) {
  static std::vector<double> table;
  if (table.empty()) {
    for (int s = 1; s <= 50; ++s) table.push_back(bessel_j0_zero(s));
  }
  z.resize(n);
  for (int i = 0; i < n; ++i) {
    // The table is zero-based, so i = 50 gives the 50th zero plus one pi.
    z[i] = i < 50 ? table[i] : table[49] + (i - 49) * kPi;
  }
}

// Legendre polynomials P_j(x) and P_{j-1}(x).
void legendre(int j, double x, double& pj, double& pjm1) {
  double p0 = 1, p1 = x;
  if (j == 0) {
    pj = 1;
    pjm1 = 0;
    return;
  }
  for (int k = 2; k <= j; ++k) {
    const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  pj = p1;
  pjm1 = p0;
}

void gaussian(int jmax, double* slat, double* wlat) {
  const int jh = jmax / 2;
  std::vector<double> z;
  bessel_guesses(jh, z);
  // Scales a Bessel zero to a colatitude: for jmax = 2, c is about 2.530 and cos(2.4048 / 2.530)
  // is 0.581, near the root 0.5774.
  const double c = std::sqrt((jmax + 0.5) * (jmax + 0.5) + 0.14867882);
  std::vector<double> x(jh);
  for (int i = 0; i < jh; ++i) x[i] = std::cos(z[i] / c);
  // Newton passes over all roots until the largest correction is small.
  for (int pass = 0; pass < 200; ++pass) {
    double big = 0;
    for (int i = 0; i < jh; ++i) {
      double pj, pjm1;
      legendre(jmax, x[i], pj, pjm1);
      const double dp = jmax * (pjm1 - x[i] * pj) / (1 - x[i] * x[i]);
      const double dx = pj / dp;
      x[i] -= dx;
      big = std::fmax(big, std::fabs(dx));
    }
    // The correction is already applied when tested, and Newton's error shrinks quadratically, so
    // the roots end up much closer than 1e-6.
    if (big <= 1e-6) break;
  }
  for (int i = 0; i < jh; ++i) {
    double pj, pjm1;
    legendre(jmax, x[i], pj, pjm1);
    const double w = 2 * (1 - x[i] * x[i]) / ((jmax * pjm1) * (jmax * pjm1));
    slat[i] = x[i];
    wlat[i] = w;
    slat[jmax - 1 - i] = -x[i];
    wlat[jmax - 1 - i] = w;
  }
  if (jmax % 2 == 1) {
    // The equator root is exactly 0, so its weight has a closed product: jmax = 3 gives 2/9 * 4 =
    // 8/9.
    double w = 2.0 / (static_cast<double>(jmax) * jmax);
    for (int k = 2; k <= jmax - 1; k += 2) w *= static_cast<double>(k) * k / ((k - 1.0) * (k - 1.0));
    slat[jh] = 0;
    wlat[jh] = w;
  }
}

void equal_spaced(int idrt, int jmax, double* slat, double* wlat) {
  if (jmax == 1) {
    slat[0] = 0;
    wlat[0] = 2;
    return;
  }
  // Kind 0 puts rows on both poles; 256 keeps them half a step away. One row is handled above, as
  // kind 0 would divide by zero.
  const double dlt = idrt == 0 ? kPi / (jmax - 1) : kPi / jmax;
  auto colat = [&](int j) { return idrt == 0 ? j * dlt : (j + 0.5) * dlt; };  // j from 0
  const int jh = jmax / 2, nh = (jmax + 1) / 2;
  // cosine-series system on the northern half (with the equator for odd counts)
  std::vector<double> a(static_cast<std::size_t>(nh) * (nh + 1));
  for (int j = 0; j < nh; ++j) {
    for (int m = 0; m < nh; ++m) a[m + j * nh] = std::cos(2.0 * m * colat(j));
  }
  for (int m = 0; m < nh; ++m) {
    const double k2 = 2.0 * m;
    // Integral of cos(2m * colatitude) times its sine from pole to equator; equation m makes the
    // weights reproduce it exactly.
    a[m + nh * nh] = -1.0 / (k2 * k2 - 1);
  }
  std::vector<int> indx(nh);
  double d = 0;
  MINV(a.data(), nh, nh, indx.data(), d, 1e-12, 1);
  for (int j = 0; j < jh; ++j) {
    slat[j] = std::cos(colat(j));
    wlat[j] = a[j + nh * nh];
    slat[jmax - 1 - j] = -slat[j];
    wlat[jmax - 1 - j] = wlat[j];
  }
  if (jmax % 2 == 1) {
    slat[jh] = 0;
    // The half-range system gives the equator only its northern share, hence the doubling. Kind 0
    // with jmax = 3 solves to 1/3 and 2/3, giving weights 1/3, 4/3, 1/3.
    wlat[jh] = 2 * a[jh + nh * nh];
  }
}

}  // namespace

// Any other idrt, or jmax below 1, leaves both arrays untouched.
void SPLAT(int idrt, int jmax, double* slat, double* wlat) {
  if (jmax <= 0) return;
  if (idrt == 4) {
    gaussian(jmax, slat, wlat);
  } else if (idrt == 0 || idrt == 256) {
    equal_spaced(idrt, jmax, slat, wlat);
  }
}

void GAUSSLAT(int jmax, double* slat, double* wlat) {
  if (g_trace) logline("GAUSSLAT start " + std::to_string(jmax));
  if (jmax > 0) gaussian(jmax, slat, wlat);
  if (g_trace) logline("GAUSSLAT end");
}

// Forms no inverse: a's first n columns become the LU factors, and each right-hand side stored
// from column n on is overwritten by its solution.
void MINV(double* a, int n, int lda, int* indx, double& d, double /*tol*/, int nrhs) {
  LUDCMP(a, n, lda, indx, d);
  for (int r = 0; r < nrhs; ++r) LUBKSB(a, n, lda, indx, a + static_cast<std::size_t>(n + r) * lda);
}

void LUDCMP(double* a, int n, int lda, int* indx, double& d) {
  auto A = [&](int i, int j) -> double& { return a[i + static_cast<std::size_t>(j) * lda]; };
  std::vector<double> vv(n);
  d = 1;
  for (int i = 0; i < n; ++i) {
    double big = 0;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(A(i, j)));
    if (big == 0) logline("Singular matrix.");
    vv[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = A(i, j);
      for (int k = 0; k < i; ++k) sum -= A(i, k) * A(k, j);
      A(i, j) = sum;
    }
    double big = 0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      double sum = A(i, j);
      for (int k = 0; k < j; ++k) sum -= A(i, k) * A(k, j);
      A(i, j) = sum;
      const double dum = vv[i] * std::fabs(sum);
      // Pivots are compared relative to their row's largest original element, so a row's overall
      // scale does not sway the choice; ties take the lower row.
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 0; k < n; ++k) std::swap(A(imax, k), A(j, k));
      d = -d;
      // Row j's scale follows it to its new place; the pivot row's own is no longer needed.
      vv[imax] = vv[j];
    }
    indx[j] = imax;
    if (A(j, j) == 0) A(j, j) = 1e-20;
    if (j != n - 1) {
      const double dum = 1.0 / A(j, j);
      for (int i = j + 1; i < n; ++i) A(i, j) *= dum;
    }
  }
}

void LUBKSB(const double* a, int n, int lda, const int* indx, double* b) {
  auto A = [&](int i, int j) { return a[i + static_cast<std::size_t>(j) * lda]; };
  // ii marks the first nonzero right-hand value, so leading zeros skip the elimination sums.
  int ii = -1;
  for (int i = 0; i < n; ++i) {
    const int ip = indx[i];
    double sum = b[ip];
    // Replays the row swaps in factoring order while substituting. L has a unit diagonal, so this
    // pass needs no division.
    b[ip] = b[i];
    if (ii >= 0) {
      for (int j = ii; j < i; ++j) sum -= A(i, j) * b[j];
    } else if (sum != 0) {
      ii = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= A(i, j) * b[j];
    b[i] = sum / A(i, i);
  }
}

}  // namespace zv

// Deformation and other grid-to-grid operators.
#include "kernels/deform.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "common/runlog.h"
#include "kernels/kinematics.h"

namespace zv {
namespace {

// MARK lies above BIG, so a point written as MARK reads as missing wherever it is tested against
// BIG.
constexpr float BIG = 1.0E36f;
constexpr float MARK = 1.0E37f;

void trace(const char* text) {
  if (g_trace) logline(text);
}

// Stretching and shearing terms at interior point k; false when the point is
// missing (a neighbour above 1.0E36 or a spacing that is not positive).
bool terms(const float* u, const float* v, const float* dxg, const float* dyg, std::size_t k, std::size_t nx,
           int ny, float& e, float& h) {
  const float ul = u[k - 1], ur = u[k + 1], ud = u[k - nx], uu = u[k + nx];
  const float vl = v[k - 1], vr = v[k + 1], vd = v[k - nx], vu = v[k + nx];
  if (ul > BIG || ur > BIG || ud > BIG || uu > BIG || vl > BIG || vr > BIG || vd > BIG ||
      vu > BIG)
    return false;
  // Written as a negated comparison so that a NaN spacing is refused as well.
  if (!(dxg[k] > 0.0f) || !(dyg[k] > 0.0f)) return false;
  // Each difference over the spacing of its own direction: a y difference
  // over DYG, an x difference over DXG.
  const float jx = 0.5f / dxg[k], ky = 0.5f / dyg[k];
  // The y difference is lower row minus upper row, which gives the minus sign of dv/dy. With a
  // grid distance of 1000 m, dxg is 2000, and a difference in u of 4 adds 0.001, half of du/dx.
  e = (ur - ul) * jx + (vd - vu) * ky;
  h = (uu - ud) * ky + (vr - vl) * jx;
  // The spacing grids are twice the grid distances.
  double ax = 0, ay = 0;
  // The centre value is used by the metric terms alone, so a missing centre drops those terms and
  // keeps the differences.
  if (u[k] <= BIG && v[k] <= BIG && grid_metric(dxg, dyg, 0.0f, 0.5, static_cast<int>(nx), ny,
                                                  static_cast<int>(k % nx) + 1, static_cast<int>(k / nx) + 1, ax, ay)) {
    // The factor 0.5 keeps the metric terms on the same half scale as the differences.
    e = static_cast<float>(e + 0.5 * (-u[k] * ax + v[k] * ay));
    h = static_cast<float>(h + 0.5 * (-u[k] * ay - v[k] * ax));
  }
  return true;
}

// Columns and rows count from 1 but k from 0: with nx 5, the first point (2,2) is k = 6. A grid
// under three points either way never calls f.
template <class F>
void interior(int nx, int ny, F f) {
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i)
      f(static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
        static_cast<std::size_t>(i - 1));
}

std::size_t npts(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}

}  // namespace

void G2G9(const float* u, const float* v, float* scratch, const float* dxg, const float* dyg,
          int nx, int ny, float* result) {
  trace("G2G9 start");
  const std::size_t n = npts(nx, ny);
  // Border points carry no deformation: they end as missing (1.0E37 x 1.0E-5).
  std::vector<float> r(n, MARK);
  const auto snx = static_cast<std::size_t>(nx > 0 ? nx : 0);
  interior(nx, ny, [&](std::size_t k) {
    float e, h;
    if (terms(u, v, dxg, dyg, k, snx, ny, e, h)) {
      r[k] = 100000.0f * std::sqrt(e * e + h * h);
    } else {
      // Only missing interior points are marked in scratch; its other points keep what they held.
      scratch[k] = MARK;
    }
  });
  // The two factors cancel at valid points and leave M. Writing after the whole pass lets result
  // share storage with u.
  for (std::size_t k = 0; k < n; ++k) result[k] = r[k] * 0.00001f;
  trace("G2G9 END");
}

void G2G10(const float* u, const float* v, float* second, const float* dxg, const float* dyg,
           int nx, int ny, float* first) {
  // Both outputs are written during the pass, so neither may share storage with u or v, whose
  // neighbours are still to be read.
  trace("G2G10 start");
  const auto snx = static_cast<std::size_t>(nx > 0 ? nx : 0);
  interior(nx, ny, [&](std::size_t k) {
    float e, h;
    if (!terms(u, v, dxg, dyg, k, snx, ny, e, h)) {
      first[k] = second[k] = MARK;
      return;
    }
    const float m = std::sqrt(e * e + h * h);
    // (m^2 + e m) >= 0 in exact arithmetic; rounding must not make it NaN.
    const float l = std::sqrt(std::fmax((m * m + e * m) * 0.5f, 0.0f));
    // With e = 3 and h = 4, m is 5, l is sqrt(20) = 4.47 and the second output is 2.24; their
    // squares add up to 25.
    first[k] = l;
    // l is 0 when h is 0 and e is not positive; the whole length then goes into the second output
    // and the division by 0 is avoided.
    second[k] = l == 0.0f ? m : h * m / (2.0f * l);
  });
  trace("G2G10 END");
}

void G2G1(const float* a, const float* b, const float* c, const float* d, const float* e, int nx,
          int ny, float* result) {
  trace("G2G1 start");
  const auto snx = static_cast<std::size_t>(nx > 0 ? nx : 0);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      if (j == 1 || j == ny || i == 1 || i == nx)
        result[static_cast<std::size_t>(j - 1) * snx + static_cast<std::size_t>(i - 1)] = MARK;
  interior(nx, ny, [&](std::size_t k) {
    const float ad = a[k - snx], au = a[k + snx], bl = b[k - 1], br = b[k + 1];
    // A zero spacing counts as missing, which keeps infinity and NaN out of the result.
    if (ad > BIG || au > BIG || bl > BIG || br > BIG || e[k] == 0.0f || d[k] == 0.0f) {
      result[k] = MARK;
      return;
    }
    result[k] = 0.5f * ((ad - au) / e[k] + (br - bl) / d[k]) + c[k];
  });
  trace("G2G1 END");
}

void G2G17(const float* u, const float* v, int nx, int ny, float* result) {
  trace("G2G17 start");
  const auto snx = static_cast<std::size_t>(nx > 0 ? nx : 0);
  interior(nx, ny, [&](std::size_t k) {
    // A missing centre leaves result as the caller set it.
    if (u[k] > BIG || v[k] > BIG) return;
    float w = result[k];
    const std::size_t nb[8] = {k - snx - 1, k - snx, k - snx + 1, k - 1,
                               k + 1,       k + snx - 1, k + snx, k + snx + 1};
    for (std::size_t q : nb) {
      if (u[q] > BIG || v[q] > BIG) continue;
      const float f = std::fabs(u[k] * u[q] + v[k] * v[q]);
      // A missing starting value gives way to the first valid neighbour; after that only a larger
      // product replaces it.
      if (w > BIG || w < f) {
        result[k] = f;
        w = f;
      }
    }
    // The root is taken once, after all neighbours, because w holds products until then. If all
    // neighbours are missing, a valid starting value is still rooted.
    if (w < BIG && w >= 0.0f) result[k] = std::sqrt(w);
  });
  trace("G2G17 END");
}

}  // namespace zv

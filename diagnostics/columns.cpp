// Column kernels of the vertical-coordinate builders.
#include "diagnostics/columns.h"

#include <cmath>
#include <cstring>

#include "common/runlog.h"
#include "diagnostics/missing_rules.h"

namespace zv {

namespace {

// A zeroed entry counts as unset, and so does a computed result within 1.0E-20 of zero, which a
// later call may therefore replace. NaN fails the comparison and counts as set.
bool unset(float v) { return std::fabs(v) <= 1.0E-20f; }

}  // namespace

void VINTRP(const float* y1, const float* y2, const float* x1, const float* x2, const float* xt,
            float* out, int n) {
  TraceScope t("vintrp");
  for (int i = 0; i < n; ++i) {
    // Negating the comparison makes a NaN x1 skip the point as well; a skipped entry stays open
    // for a later pair.
    if (!(x1[i] > 0.0f) || !unset(out[i])) continue;
    if (any_missing({y1[i], y2[i], x1[i], x2[i], xt[i]}) || x1[i] == x2[i]) {
      out[i] = DIAG_MISSING;
      continue;
    }
    // With y 10 and 20 at x 1000 and 900, a target of 950 gives 10 + 10 * 50 / 100 = 15, and a
    // target of 850 extrapolates to 25.
    out[i] = y1[i] + (y2[i] - y1[i]) * (x1[i] - xt[i]) / (x1[i] - x2[i]);
  }
}

void VINTSY(const float* z1, const float* z2, const float* p1, const float* p2, const float* pt,
            const float* th1, const float* th2, float tht, float* out, int n) {
  TraceScope t("vintsy");
  // cp / (g 1000^kappa) with cp 1004 and g 9.80016; powers in single
  // precision.
  constexpr float c = 14.235005f;
  constexpr float kappa = 0.2857143f;
  // Moves a level's value z to the target surface, using the pressure midway between level and
  // target; a level already at tht returns its own z.
  const auto estimate = [&](float z, float p, float ptv, float th) {
    return z + c * std::pow((p + ptv) / 2.0f, kappa) * (tht - th);
  };
  for (int i = 0; i < n; ++i) {
    if (!(pt[i] > 0.001f) || !unset(out[i])) continue;
    const float a = p1[i], b = p2[i], p = pt[i];
    if (any_missing({a, b, p, tht})) {
      out[i] = DIAG_MISSING;
      continue;
    }
    // The nearer level decides outside the pair; between them both count.
    const float lo = std::fmax(a, b), hi = std::fmin(a, b);
    const bool level1_lower = a >= b;
    if (p >= lo || p <= hi) {
      // With a = 900 and b = 800, p = 950 picks level 1 and p = 750 picks level 2. Equal pressures
      // always end in this branch, so d1 + d2 below cannot be zero.
      const bool use1 = (p >= lo) == level1_lower;
      const float z = use1 ? z1[i] : z2[i], th = use1 ? th1[i] : th2[i];
      out[i] = any_missing({z, th}) ? DIAG_MISSING : estimate(z, use1 ? a : b, p, th);
      continue;
    }
    if (any_missing({z1[i], z2[i], th1[i], th2[i]})) {
      out[i] = DIAG_MISSING;
      continue;
    }
    const float m1 = estimate(z1[i], a, p, th1[i]);
    const float m2 = estimate(z2[i], b, p, th2[i]);
    const float d1 = std::fabs(a - p), d2 = std::fabs(b - p);
    // For a = 900, b = 800 and p = 875 the distances are 25 and 75, so m1 weighs 75 and m2 25.
    out[i] = (m2 * d1 + m1 * d2) / (d1 + d2);
  }
}

void COPY(const float* src, float* dst, int n1, int n2) {
  TraceScope t("COPY");
  if (n1 < 1 || n2 < 1 || src == dst) return;
  const std::size_t n = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2);
  std::memmove(dst, src, n * sizeof(float));
}

void FILLIT(float* a, int nx, int ny, int nz, int ie, int je, int i1, int i2, int j1, int j2) {
  if (nz <= 0 || nx < 1 || ny < 1) return;
  if (ie > nx) ie = nx;
  if (je > ny) je = ny;
  // The window is tested against the clamped ie and je, so one reaching past nx or ny is rejected.
  if (i1 < 1 || i1 > i2 || i2 > ie || j1 < 1 || j1 > j2 || j2 > je) return;
  const std::size_t plane = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  for (int k = 0; k < nz; ++k) {
    float* p = a + plane * static_cast<std::size_t>(k);
    const auto at = [&](int i, int j) -> float& {
      return p[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
               static_cast<std::size_t>(i - 1)];
    };
    for (int j = j1; j <= j2; ++j) {
      for (int i = 1; i < i1; ++i) at(i, j) = at(i1, j);
      for (int i = i2 + 1; i <= ie; ++i) at(i, j) = at(i2, j);
    }
    // Must follow the column fill: rows j1 and j2 already hold their side margins, which is how
    // the corners get their values.
    for (int i = 1; i <= ie; ++i) {
      for (int j = 1; j < j1; ++j) at(i, j) = at(i, j1);
      for (int j = j2 + 1; j <= je; ++j) at(i, j) = at(i, j2);
    }
  }
}

}  // namespace zv

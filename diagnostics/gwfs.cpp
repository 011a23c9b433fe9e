// Gaussian weighted smoother.
//
// The weights are the product of one factor per axis except at the centre,
// so the window sums are formed axis by axis (cost per point 2 (2 KH + 1)
// instead of (2 KH + 1)^2) and the centre's own share is added afterwards.
// The window cut by the grid edge stays a rectangle, so without missing
// points the sum of the weights used is the product of the two axis sums.
#include "diagnostics/gwfs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/runlog.h"
#include "diagnostics/missing_rules.h"

namespace zv {

double GwfsWeights::weight(int a, int b) const {
  a = std::abs(a);
  b = std::abs(b);
  if (a > kh || b > kh) return 0.0;
  if (a == 0 && b == 0) return centre;
  return h[static_cast<std::size_t>(a)] * h[static_cast<std::size_t>(b)];
}

GwfsWeights gwfs_weights(int n) {
  GwfsWeights w;
  const int length = std::max(n, 2);
  w.sigma = length / 4.442883;
  w.kh = std::clamp(static_cast<int>(2.0 * w.sigma + 0.5), 1, 29);
  const double s2 = w.sigma * w.sigma;
  const double norm = std::sqrt(3.1415927 * s2);
  w.h.resize(static_cast<std::size_t>(w.kh) + 1);
  for (int d = 0; d <= w.kh; ++d) w.h[static_cast<std::size_t>(d)] = std::exp(-(d * d) / s2) / norm;
  // Off-centre weights of one quarter (a >= 0, b >= 1); four quarters and
  // the centre make 1.
  double quarter = 0.0;
  for (int b = 1; b <= w.kh; ++b) quarter += w.weight(0, b);
  for (int a = 1; a <= w.kh; ++a) {
    quarter += w.weight(a, a);
    for (int b = a + 1; b <= w.kh; ++b) quarter += 2.0 * w.weight(a, b);
  }
  w.centre = 1.0 - 4.0 * quarter;
  return w;
}

namespace {

// One axis pass: out(i) = sum over d of h(|d|) in(i + d) along rows (step 1,
// count nx, lines ny) or columns (step nx, count ny, lines nx).
void axis_pass(const std::vector<double>& in, std::vector<double>& out, const GwfsWeights& w,
               std::size_t count, std::size_t lines, std::size_t step, std::size_t line_step) {
  const std::ptrdiff_t kh = w.kh, cnt = static_cast<std::ptrdiff_t>(count);
  for (std::size_t l = 0; l < lines; ++l) {
    const double* src = in.data() + l * line_step;
    double* dst = out.data() + l * line_step;
    for (std::ptrdiff_t i = 0; i < cnt; ++i) {
      const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(-kh, -i);
      const std::ptrdiff_t hi = std::min<std::ptrdiff_t>(kh, cnt - 1 - i);
      double s = 0.0;
      for (std::ptrdiff_t d = lo; d <= hi; ++d)
        s += w.h[static_cast<std::size_t>(d < 0 ? -d : d)] *
             src[static_cast<std::size_t>(i + d) * step];
      dst[static_cast<std::size_t>(i) * step] = s;
    }
  }
}

// Sum of the axis factors of the window at index i of a line of count points.
double axis_sum(const GwfsWeights& w, int i, int count) {
  double s = 0.0;
  for (int d = std::max(-w.kh, -i); d <= std::min(w.kh, count - 1 - i); ++d)
    s += w.h[static_cast<std::size_t>(std::abs(d))];
  return s;
}

}  // namespace

int GWFS(std::span<float> g, int n, int nx, int ny) {
  if (g_trace) logline("gwfs start " + std::to_string(n));
  if (nx < 1 || ny < 1 ||
      g.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
    logline("GWFS: grid of " + std::to_string(g.size()) + " values is smaller than " +
            std::to_string(nx) + " x " + std::to_string(ny));
    return 1;
  }
  const GwfsWeights w = gwfs_weights(n);
  const std::size_t cols = static_cast<std::size_t>(nx), rows = static_cast<std::size_t>(ny);
  const std::size_t np = cols * rows;
  // Centre correction: the full centre weight less its separable part.
  const double corr = w.centre - w.h[0] * w.h[0];

  std::vector<double> v(np), a(np);
  bool gaps = false;
  for (std::size_t k = 0; k < np; ++k) {
    const bool miss = is_missing(g[k]);
    gaps = gaps || miss;
    v[k] = miss ? 0.0 : static_cast<double>(g[k]);
  }
  axis_pass(v, a, w, cols, rows, 1, cols);   // along x
  std::vector<double> num(np);
  axis_pass(a, num, w, rows, cols, cols, 1);  // then along y

  std::vector<double> den;
  if (gaps) {
    std::vector<double> m(np), b(np);
    for (std::size_t k = 0; k < np; ++k) m[k] = is_missing(g[k]) ? 0.0 : 1.0;
    axis_pass(m, b, w, cols, rows, 1, cols);
    den.resize(np);
    axis_pass(b, den, w, rows, cols, cols, 1);
  }
  std::vector<double> sx(cols), sy(rows);
  for (int i = 0; i < nx; ++i) sx[static_cast<std::size_t>(i)] = axis_sum(w, i, nx);
  for (int j = 0; j < ny; ++j) sy[static_cast<std::size_t>(j)] = axis_sum(w, j, ny);

  for (std::size_t j = 0; j < rows; ++j) {
    for (std::size_t i = 0; i < cols; ++i) {
      const std::size_t k = j * cols + i;
      if (is_missing(g[k])) continue;  // a missing centre stays missing
      const double sum_w = (gaps ? den[k] : sx[i] * sy[j]) + corr;
      if (sum_w == 0.0) continue;
      g[k] = static_cast<float>((num[k] + corr * v[k]) / sum_w);
    }
  }
  if (g_trace) logline("gwfs END ");
  return 0;
}

}  // namespace zv

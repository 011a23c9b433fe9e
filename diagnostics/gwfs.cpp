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

// Along x: out(i, j) = sum over d of h(|d|) in(i + d, j), the window cut
// at the ends of the row.
void pass_x(const std::vector<double>& in, std::vector<double>& out, const GwfsWeights& w, int nx,
            int ny) {
  const int kh = w.kh;
  const double* h = w.h.data();
  for (int j = 0; j < ny; ++j) {
    const double* src = in.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nx);
    double* dst = out.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nx);
    // Ends of the row, where the window is cut.
    auto cut = [&](int i) {
      const int lo = std::max(-kh, -i), hi = std::min(kh, nx - 1 - i);
      double sum = 0.0;
      for (int d = lo; d <= hi; ++d) sum += h[std::abs(d)] * src[i + d];
      dst[i] = sum;
    };
    const int first = std::min(kh, nx), last = std::max(first, nx - kh);  // whole windows: first..last-1
    for (int i = 0; i < first; ++i) cut(i);
    for (int i = last; i < nx; ++i) cut(i);
    for (int i = first; i < last; ++i) dst[i] = h[0] * src[i];
    for (int d = 1; d <= kh; ++d) {
      const double f = h[d];
      for (int i = first; i < last; ++i) dst[i] += f * (src[i + d] + src[i - d]);
    }
  }
}

// Along y, a whole row at a time: out(., j) = sum over d of h(|d|) in(., j + d).
void pass_y(const std::vector<double>& in, std::vector<double>& out, const GwfsWeights& w, int nx,
            int ny) {
  const std::size_t cols = static_cast<std::size_t>(nx);
  for (int j = 0; j < ny; ++j) {
    double* dst = out.data() + static_cast<std::size_t>(j) * cols;
    const double* row = in.data() + static_cast<std::size_t>(j) * cols;
    for (std::size_t i = 0; i < cols; ++i) dst[i] = w.h[0] * row[i];
    const int lo = std::max(-w.kh, -j), hi = std::min(w.kh, ny - 1 - j);
    for (int d = lo; d <= hi; ++d) {
      if (d == 0) continue;
      const double f = w.h[static_cast<std::size_t>(std::abs(d))];
      const double* src = in.data() + static_cast<std::size_t>(j + d) * cols;
      for (std::size_t i = 0; i < cols; ++i) dst[i] += f * src[i];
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

  // Work planes kept between calls: a large grid smoothed level after level
  // does not allocate and clear them each time.  Every value is written
  // before it is read.
  thread_local std::vector<double> v, a, num, den, m, b;
  for (auto* p : {&v, &a, &num}) p->resize(np);
  bool gaps = false;
  for (std::size_t k = 0; k < np; ++k) {
    const bool miss = is_missing(g[k]);
    gaps = gaps || miss;
    v[k] = miss ? 0.0 : static_cast<double>(g[k]);
  }
  pass_x(v, a, w, nx, ny);
  pass_y(a, num, w, nx, ny);

  if (gaps) {
    m.resize(np);
    b.resize(np);
    for (std::size_t k = 0; k < np; ++k) m[k] = is_missing(g[k]) ? 0.0 : 1.0;
    pass_x(m, b, w, nx, ny);
    den.resize(np);
    pass_y(b, den, w, nx, ny);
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

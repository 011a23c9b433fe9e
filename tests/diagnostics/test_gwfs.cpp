// Gaussian weighted smoother: the window and weights, a reference mean
// taken point by point, the response to waves, missing points and edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/runlog.h"
#include "diagnostics/gwfs.h"

using namespace zv;

namespace {

constexpr double PI = 3.14159265358979323846;

// The weighted mean over the window points inside the grid, point by point,
// missing points (1.0E25 or more) left out, straight from the weights.
std::vector<float> reference(const std::vector<float>& g, int n, int nx, int ny) {
  const GwfsWeights w = gwfs_weights(n);
  std::vector<float> out = g;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (!(g[j * nx + i] < 1.0E25f)) continue;
      double s = 0, sw = 0;
      for (int dj = -w.kh; dj <= w.kh; ++dj)
        for (int di = -w.kh; di <= w.kh; ++di) {
          const int ii = i + di, jj = j + dj;
          if (ii < 0 || jj < 0 || ii >= nx || jj >= ny) continue;
          const float v = g[jj * nx + ii];
          if (!(v < 1.0E25f)) continue;
          s += w.weight(di, dj) * v;
          sw += w.weight(di, dj);
        }
      if (sw != 0.0) out[j * nx + i] = static_cast<float>(s / sw);
    }
  return out;
}

TEST(Gwfs, WindowOfTheFilterLength) {
  // N = 1 is the filter length 2: sigma 0.45, a 3 x 3 window, centre 0.954.
  const GwfsWeights w1 = gwfs_weights(1);
  EXPECT_NEAR(w1.sigma, 0.45016, 1e-4);
  EXPECT_EQ(w1.kh, 1);
  EXPECT_NEAR(w1.centre, 0.954, 5e-4);
  // N below 1 is the same filter; N = 2 as well.
  EXPECT_EQ(gwfs_weights(0).kh, 1);
  EXPECT_EQ(gwfs_weights(-3).centre, w1.centre);
  EXPECT_EQ(gwfs_weights(2).centre, w1.centre);
  // The length is N itself: 2 GWFS and 20 GWFS are different filters.
  EXPECT_EQ(gwfs_weights(10).kh, 5);   // sigma 2.25
  EXPECT_EQ(gwfs_weights(20).kh, 9);   // sigma 4.50
  EXPECT_EQ(gwfs_weights(200).kh, 29);  // limited
  for (int n : {1, 4, 10, 50}) {
    const GwfsWeights w = gwfs_weights(n);
    double total = 0;
    for (int b = -w.kh; b <= w.kh; ++b)
      for (int a = -w.kh; a <= w.kh; ++a) total += w.weight(a, b);
    EXPECT_NEAR(total, 1.0, 1e-12) << n;
  }
}

TEST(Gwfs, ConstantGridUnchangedEdgesIncluded) {
  for (int n : {1, 3, 10, 60}) {
    std::vector<float> g(23 * 17, 287.5f);
    ASSERT_EQ(GWFS(g, n, 23, 17), 0);
    for (float v : g) ASSERT_NEAR(v, 287.5f, 287.5f * 2e-7f) << n;
  }
}

TEST(Gwfs, SameAsThePointByPointMean) {
  const int nx = 37, ny = 29;
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      g[j * nx + i] = static_cast<float>(5400 + 80 * std::sin(0.4 * i) * std::cos(0.3 * j) + 3 * i);
  for (int n : {1, 4, 9, 30}) {
    const auto want = reference(g, n, nx, ny);
    auto got = g;
    ASSERT_EQ(GWFS(got, n, nx, ny), 0);
    for (int k = 0; k < nx * ny; ++k) ASSERT_NEAR(got[k], want[k], 1e-3f) << n << " at " << k;
  }
}

TEST(Gwfs, MissingPointsTakeNoPart) {
  const int nx = 20, ny = 15;
  std::vector<float> g(nx * ny);
  for (int k = 0; k < nx * ny; ++k) g[k] = static_cast<float>(k % 7) + 0.5f * static_cast<float>(k % 5);
  g[3 * nx + 4] = 9.9E31f;
  g[3 * nx + 5] = 1.0E25f;
  g[10 * nx + 12] = 1.0E30f;
  for (int j = 0; j < ny; ++j) g[j * nx + 17] = 9.9E31f;
  const auto want = reference(g, 6, nx, ny);
  auto got = g;
  ASSERT_EQ(GWFS(got, 6, nx, ny), 0);
  for (int k = 0; k < nx * ny; ++k) {
    if (!(g[k] < 1.0E25f)) {
      EXPECT_EQ(got[k], g[k]) << "a missing centre stays missing at " << k;
      continue;
    }
    ASSERT_NEAR(got[k], want[k], 1e-4f) << k;
    ASSERT_LT(std::fabs(got[k]), 20.0f) << k;  // nothing made from the marker
  }
}

TEST(Gwfs, RefusesAGridSmallerThanItsSize) {
  std::vector<float> g(10, 1.0f);
  EXPECT_NE(GWFS(g, 3, 4, 4), 0);
  EXPECT_NE(GWFS(g, 3, 0, 4), 0);
}

// The discrete kernel's response to sin(2 pi x / L) sin(2 pi y / L): the
// weights are even in both offsets, so the product of cosines.
double kernel_response(int n, double wavelength) {
  const GwfsWeights w = gwfs_weights(n);
  const double k = 2.0 * PI / wavelength;
  double r = 0;
  for (int b = -w.kh; b <= w.kh; ++b)
    for (int a = -w.kh; a <= w.kh; ++a) r += w.weight(a, b) * std::cos(k * a) * std::cos(k * b);
  return r;
}

TEST(Gwfs, DampsTheWaveOfItsLengthAsTheKernelSays) {
  const int nx = 200, ny = 200;
  for (int n : {4, 8, 16}) {
    std::vector<float> g(nx * ny);
    // Phase so that the wave is 1 at the measured points.
    auto wave = [&](int i, int j) {
      return std::sin(2 * PI * (i + n / 4.0) / n) * std::sin(2 * PI * (j + n / 4.0) / n);
    };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(wave(i, j));
    ASSERT_EQ(GWFS(g, n, nx, ny), 0);
    // Amplitude ratio over the interior points away from the edges by more
    // than the window, where the wave is at a crest.
    double sum = 0;
    int count = 0;
    for (int j = 40; j < 160; ++j)
      for (int i = 40; i < 160; ++i) {
        const double a = wave(i, j);
        if (std::fabs(a) < 0.999) continue;
        sum += g[j * nx + i] / a;
        ++count;
      }
    ASSERT_GT(count, 0);
    const double measured = sum / count;
    const double expected = kernel_response(n, n);
    EXPECT_NEAR(measured, expected, 1e-4) << n;
    std::printf("GWFS N=%d: measured ratio %.5f, kernel response %.5f, 1/e = %.5f\n", n, measured,
                expected, std::exp(-1.0));
  }
}

TEST(Gwfs, TraceLines) {
  const std::string path = ::testing::TempDir() + "gwfs_trace.log";
  ASSERT_TRUE(runlog_open(path));
  g_trace = true;
  std::vector<float> g(9, 1.0f);
  GWFS(g, 5, 3, 3);
  g_trace = false;
  runlog_close();
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[256];
  std::string all;
  while (std::fgets(buf, sizeof buf, f)) all += buf;
  std::fclose(f);
  EXPECT_NE(all.find("gwfs start 5"), std::string::npos);
  EXPECT_NE(all.find("gwfs END"), std::string::npos);
}

}  // namespace

// The vector display: streamlines of an analytic 500 x 500 wind (goal under
// 0.5 s on one core) and wind barbs on the sample run's window, 93 x 65
// (goal under 20 ms).  The drawing calls go to a device that only counts the
// points, so the figures are the display's own work (statistics, the five
// passes, symbol shapes, tracing) without rasterisation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/mapwin.h"
#include "display/contour_device.h"
#include "display/strmln.h"
#include "display/vector.h"

namespace {

struct Wind {
  std::vector<float> u, v;
};

// Westerlies with waves and two vortices, speeds up to about 80.
Wind analytic(int nx, int ny) {
  Wind w;
  w.u.resize(static_cast<std::size_t>(nx) * ny);
  w.v.resize(w.u.size());
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x = static_cast<double>(i) / (nx - 1), y = static_cast<double>(j) / (ny - 1);
      double u = 30 + 25 * std::sin(M_PI * y) + 10 * std::cos(6 * M_PI * x) * std::sin(2 * M_PI * y);
      double v = 15 * std::sin(6 * M_PI * x) * std::sin(M_PI * y);
      for (const auto& [cx, cy, s] : {std::tuple{0.3, 0.4, 1.0}, std::tuple{0.7, 0.6, -1.0}}) {
        const double dx = x - cx, dy = y - cy, r2 = dx * dx + dy * dy;
        const double f = s * 40 * std::exp(-r2 / 0.01);
        u += -dy * f / std::sqrt(r2 + 1e-4);
        v += dx * f / std::sqrt(r2 + 1e-4);
      }
      const std::size_t k = static_cast<std::size_t>(j) * nx + i;
      w.u[k] = static_cast<float>(u);
      w.v[k] = static_cast<float>(v);
    }
  return w;
}

long g_points = 0;

void counting_device() {
  zv::reset_contour_device();
  zv::contour_device().plot = [](float, float, int) { ++g_points; };
}

void BM_Streamlines500(benchmark::State& st) {
  const int n = 500;
  const Wind w = analytic(n, n);
  counting_device();
  const float settings[6] = {2.0f, 3.0f, 0.5f, 1.0f, 1.0f, 1.0f};  // the shipped settings
  std::copy(settings, settings + 6, zv::CFGSET.STRMSET);
  zv::ICTRMODE = 0;
  for (auto _ : st) {
    Wind c = w;
    zv::strmln_reset_own();
    zv::STRMLN(c.u.data(), c.v.data(), n, n);
    benchmark::DoNotOptimize(c.u.data());
  }
  st.counters["points"] = static_cast<double>(g_points) / static_cast<double>(st.iterations());
  g_points = 0;
}
BENCHMARK(BM_Streamlines500)->Unit(benchmark::kMillisecond);

void BM_BarbsSampleWindow(benchmark::State& st) {
  const int nx = 93, ny = 65;
  const Wind w = analytic(nx, ny);
  counting_device();
  zv::ICTRMODE = 0;
  for (auto _ : st) {
    Wind c = w;
    zv::DSPSET = zv::DspSetBlock{};
    zv::DSPSET.IFRAME = 1;  // an overlay: no new picture
    zv::DSPSET.NDSPCNT = 1;
    zv::DSPSET.IXWST = 1;
    zv::DSPSET.IXEST = nx;
    zv::DSPSET.IYSTH = 1;
    zv::DSPSET.IYNTH = ny;
    zv::DSPSET.IVSTYL = 1;
    zv::VECTOR(c.u.data(), c.v.data(), {}, nx, ny, 'M');
    benchmark::DoNotOptimize(c.u.data());
  }
  st.counters["points"] = static_cast<double>(g_points) / static_cast<double>(st.iterations());
  g_points = 0;
}
BENCHMARK(BM_BarbsSampleWindow)->Unit(benchmark::kMillisecond);

}  // namespace

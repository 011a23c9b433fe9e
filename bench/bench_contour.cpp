// Contouring and filling a 1440 x 721 analytic field (a global 0.25 degree
// grid) with 50 levels through the kit's contour engine, and the program's
// own tracer over the same field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "display/tracer.h"
#include "kit/contour_engine.h"

namespace {

// Four cases work on one shared field and on 50 levels taken from that field's own range, so their
// times can be compared. field() computes the data on first use, grid() points at it and
// levels50() scans it, all ahead of the timed loops. The engine cases build a new canvas in each
// pass, so its set-up is timed too and no drawing piles up from pass to pass.
constexpr int NX = 1440, NY = 721;

const std::vector<float>& field() {
  static const std::vector<float> f = [] {
    std::vector<float> v(static_cast<size_t>(NX) * NY);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        // Row 0 lies at 90 south and row 720 at 90 north; the last column is 359.75 degrees, so no
        // meridian is stored twice.
        const double lon = i * 0.25 * M_PI / 180, lat = (j * 0.25 - 90) * M_PI / 180;
        v[static_cast<size_t>(j) * NX + i] =
            static_cast<float>(250 + 40 * std::cos(lat) + 12 * std::sin(3 * lon) * std::cos(2 * lat) +
                               6 * std::sin(7 * lon + 5 * lat) * std::cos(lat));
      }
    return v;
  }();
  return f;
}

kit::ContourGrid grid() {
  kit::ContourGrid g;
  // The grid borrows the data; the static vector behind field() outlives each use.
  g.v = field().data();
  g.nx = NX;
  g.ny = NY;
  // Points are one fewer in steps: 1439 steps of 0.85 / 1439 span exactly 0.85.
  g.map = {0.05, 0.05, 0.85 / (NX - 1), 0.85 / (NY - 1)};
  return g;
}

std::vector<double> levels50() {
  float mn = 1e30f, mx = -1e30f;
  for (float v : field()) {
    mn = std::min(mn, v);
    mx = std::max(mx, v);
  }
  std::vector<double> lv;
  // Dividing by 51 keeps the levels off both extremes: a range of 0 to 102 would give 2, 4, up to
  // 100.
  for (int k = 1; k <= 50; ++k) lv.push_back(mn + (mx - mn) * k / 51.0);
  return lv;
}

void BM_EngineLines50(benchmark::State& st) {
  const kit::ContourGrid g = grid();
  const std::vector<double> lv = levels50();
  for (auto _ : st) {
    kit::RecordingCanvas c;
    kit::draw_contour_lines(c, g, lv, {{0, 0}});
    benchmark::DoNotOptimize(c.line_points);
  }
}
BENCHMARK(BM_EngineLines50)->Unit(benchmark::kMillisecond);

void BM_EngineFill50(benchmark::State& st) {
  const kit::ContourGrid g = grid();
  const std::vector<double> lv = levels50();
  std::vector<int> colours;
  // k / 49 runs from 0 to exactly 1, so both end colours are used.
  for (int k = 0; k < 50; ++k) colours.push_back(kit::mix_colour(0xFF0000, 0x0000FF, k / 49.0));
  for (auto _ : st) {
    kit::RecordingCanvas c;
    kit::draw_filled_bands(c, g, lv, colours);
    benchmark::DoNotOptimize(c.pieces);
  }
}
BENCHMARK(BM_EngineFill50)->Unit(benchmark::kMillisecond);

// Lines and fills together, rasterised into a 1200 x 800 picture.
void BM_EngineContourAndFillRaster(benchmark::State& st) {
  const kit::ContourGrid g = grid();
  const std::vector<double> lv = levels50();
  std::vector<int> colours;
  for (int k = 0; k < 50; ++k) colours.push_back(kit::mix_colour(0xFF0000, 0x0000FF, k / 49.0));
  for (auto _ : st) {
    kit::RasterCanvas c(1200, 800);
    // Bands go first, as filling afterwards would paint over the lines.
    kit::draw_filled_bands(c, g, lv, colours);
    kit::draw_contour_lines(c, g, lv, {{0, 0}});
    benchmark::DoNotOptimize(c.pixel(600, 400));
  }
}
BENCHMARK(BM_EngineContourAndFillRaster)->Unit(benchmark::kMillisecond);

void BM_Tracer50(benchmark::State& st) {
  const std::vector<double> lv = levels50();
  for (auto _ : st) {
    // Summing the points gives the traced lines a use, so the work cannot be optimised away.
    size_t pts = 0;
    for (double L : lv) {
      const zv::TraceResult r = zv::trace_level(field().data(), NX, NY, L, 1e-6, 9.9E31f, 500);
      for (const auto& ln : r.lines) pts += ln.x.size();
    }
    benchmark::DoNotOptimize(pts);
  }
}
BENCHMARK(BM_Tracer50)->Unit(benchmark::kMillisecond);

}  // namespace

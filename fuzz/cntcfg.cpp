// Fuzz target: a contour configuration file (USER/<name>.DAT) read by the
// three readers (fill values and colours, fill pattern, colour gradient) and
// then used as the colour fill, the pattern fill and the gradient fill use
// it over a small analytic field, drawn on a recording canvas.
// Seeds: the shipped configuration files program/USER/CFC*.DAT.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/cfgfil.h"
#include "display/cntcfg.h"
#include "display/cntengine.h"
#include "fuzz/fuzzdir.h"
#include "kit/contour_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("cfg", {"USER"});
  zvfuzz::put(root, "USER/FZ.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  auto reset = [] {
    zv::CFGFIL = zv::CfgFilBlock{};
    zv::CFGFIL.CCFGNAM = zv::Chars<80>("FZ");
  };
  reset();
  {
    int kind = 0, count = 0, ndata = 0, endind = 0, status = 0;
    std::vector<float> values(zv::MAXFILVAL);
    zv::GETFILLDATCFG(kind, count, ndata, values.data(), endind, status);
  }
  reset();
  {
    float lo = -1.0e30f, hi = 1.0e30f;
    int status = 0;
    zv::GETPATDATCFG(lo, hi, status);
  }
  reset();
  {
    float lo = -1.0e30f, hi = 1.0e30f;
    int lr = 0, lg = 0, lb = 0, hr = 0, hg = 0, hb = 0, status = 0;
    zv::GETGRADDATCFG(lo, hi, lr, lg, lb, hr, hg, hb, status);
  }

  kit::RecordingCanvas canvas;
  kit::ContourCanvas* before = kit::set_contour_canvas(&canvas);
  constexpr int nx = 9, ny = 7;
  std::vector<float> field(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) field[static_cast<std::size_t>(j * nx + i)] = -20.0f + 5.0f * i + 2.0f * j;
  for (bool pattern : {false, true}) {
    reset();
    std::vector<float> work = field;
    std::vector<float> levels(zv::MAXFILVAL);
    for (int k = 0; k < 10; ++k) levels[static_cast<std::size_t>(k)] = -20.0f + 6.0f * k;
    std::vector<float> out;
    zv::fill_bands(work.data(), nx, ny, levels.data(), 10, -20.0f, 52.0f, pattern, out);
  }
  reset();
  {
    std::vector<float> work = field;
    int lo = 0, hi = 0;
    zv::fill_gradient(work.data(), nx, ny, -20.0f, 52.0f, lo, hi);
  }
  kit::set_contour_canvas(before);
  return 0;
}

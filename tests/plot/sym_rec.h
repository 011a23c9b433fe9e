#pragma once
// A recording surface for the symbol tests: each polyline and fill with the
// colour and line width in force when it was drawn, points in device units
// (consecutive repeats folded, so a dot is a one-point polyline).
#include <cmath>
#include <vector>

#include "common/devsta.h"
#include "common/scrprm.h"
#include "plot/plotdev.h"

namespace zvtest {

struct SymPoly {
  std::vector<std::pair<int, int>> pts;
  int colour = 0;
  int width = 0;
};

struct SymRec {
  std::vector<SymPoly> lines, fills;
  int colour = 0;
  std::vector<int> colours;  // every selection in order

  static int px(float u, int n) { return static_cast<int>(std::lround(u * n)); }
  void install() {
    zv::plot::PlotSurface s;
    s.move_to = [this](float x, float y) {
      lines.push_back({{{px(x, zv::SCRPRM.W), px(y, zv::SCRPRM.H)}}, colour, zv::DEVSTA.LWIDTH});
    };
    s.line_to = [this](float x, float y) {
      if (lines.empty()) lines.push_back({{}, colour, zv::DEVSTA.LWIDTH});
      const std::pair<int, int> p{px(x, zv::SCRPRM.W), px(y, zv::SCRPRM.H)};
      if (lines.back().pts.empty() || lines.back().pts.back() != p) lines.back().pts.push_back(p);
    };
    s.colour_rgb = [this](int c) {
      colour = c;
      colours.push_back(c);
    };
    s.drawing_style = [](int) {};
    s.fill_style = [](int) {};
    s.polygon = [this](std::span<const float> x, std::span<const float> y) {
      SymPoly p{{}, colour, zv::DEVSTA.LWIDTH};
      for (std::size_t i = 0; i < x.size(); ++i)
        p.pts.push_back({px(x[i], zv::SCRPRM.W), px(y[i], zv::SCRPRM.H)});
      fills.push_back(p);
    };
    zv::plot::set_surface(s);
  }
  void clear() {
    lines.clear();
    fills.clear();
    colours.clear();
  }
  bool empty() const { return lines.empty() && fills.empty(); }
};

inline double dist(std::pair<int, int> a, std::pair<int, int> b) {
  return std::hypot(a.first - b.first, a.second - b.second);
}

}  // namespace zvtest

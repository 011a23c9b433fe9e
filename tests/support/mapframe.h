#pragma once
// The map frame of the plan views a run drew, read back from its run log
// (the lines "STQCN1 - XLLFT,YLLFT,XURHT,YURHT": the frame's columns and
// rows on the grid), and how much of a saved picture's height a
// colour-filled field covers.
#include <sstream>
#include <string>

#include "kit/kit.h"

namespace zvtest {

struct MapFrame {
  bool found = false;
  double left = 0, bottom = 0, right = 0, top = 0;  // grid columns and rows
};

// The last frame the run log names.
inline MapFrame last_map_frame(const std::string& log) {
  MapFrame f;
  const std::string key = "STQCN1 - XLLFT,YLLFT,XURHT,YURHT";
  std::size_t at = log.rfind(key);
  if (at == std::string::npos) return f;
  std::istringstream in(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
  f.found = static_cast<bool>(in >> f.left >> f.bottom >> f.right >> f.top);
  return f;
}

// The share of the picture's rows whose pixel in the column at three
// quarters of its width is a warm fill colour (red, orange or yellow: the
// temperature fills), not the white, grey and black of the paper, the map
// lines and the labels; -1 when the picture cannot be read.
inline double filled_height(const std::string& png) {
  kit::Image img;
  if (kit::read_image(png, img) != 0 || img.width <= 0 || img.height <= 0) return -1;
  const int x = img.width * 3 / 4;
  int filled = 0;
  for (int y = 0; y < img.height; ++y) {
    const int c = img.at(x, y);
    if (kit::red_of(c) > 200 && kit::blue_of(c) < 120) ++filled;
  }
  return static_cast<double>(filled) / img.height;
}

}  // namespace zvtest

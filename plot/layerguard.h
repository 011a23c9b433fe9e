#pragma once
// The guard object of the plotting layers' attributes.
#include "common/devsta.h"
#include "kit/kit.h"

namespace zv {

// While alive, a display may set up the layered plotting library for its
// own drawing (DINIT, GINIT, HINIT, line widths, symbol sizes, smoothing):
// the device and application attributes and the toolkit's pen width and
// line style go back exactly as they were on every way out, so a later
// command draws its station models, symbols and texts as it would first.
class PlotLayerGuard {
 public:
  PlotLayerGuard()
      : devsta_(DEVSTA),
        gattr_(GATTR),
        started_(kit::started()),
        width_(started_ ? kit::line_width() : 1),
        style_(started_ ? kit::line_style() : 0) {}
  ~PlotLayerGuard() {
    DEVSTA = devsta_;
    GATTR = gattr_;
    if (!started_) return;
    kit::set_line_width(width_);
    kit::set_line_style(style_);
  }
  PlotLayerGuard(const PlotLayerGuard&) = delete;
  PlotLayerGuard& operator=(const PlotLayerGuard&) = delete;

 private:
  DevStaBlock devsta_;
  GAttrBlock gattr_;
  bool started_;
  int width_, style_;
};

}  // namespace zv

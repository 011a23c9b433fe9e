#pragma once
// The guard object of the plotting layers' attributes.
#include "common/devsta.h"
#include "kit/kit.h"
#include "plot/penguard.h"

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
        pen_(kit::started() ? PenGuard::Width | PenGuard::Style : 0u) {}
  // The blocks go back first, then the pen (a member, so after this body).
  ~PlotLayerGuard() {
    DEVSTA = devsta_;
    GATTR = gattr_;
  }
  PlotLayerGuard(const PlotLayerGuard&) = delete;
  PlotLayerGuard& operator=(const PlotLayerGuard&) = delete;

 private:
  DevStaBlock devsta_;
  GAttrBlock gattr_;
  PenGuard pen_;  // the toolkit's width and pattern, when it has started
};

}  // namespace zv

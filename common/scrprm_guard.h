#pragma once
// The guard object of the screen and text metrics.
#include "common/scrprm.h"

namespace zv {

// Saves the screen and text metrics when made and puts them back when it
// goes out of scope, whatever path the command leaves by: a display that
// borrows SCRPRM for its own pixel frame (the tephigram stores its frame's
// corner as the screen size) leaves no foreign scale to the next drawing,
// whose user-to-pixel conversions read it.
class ScreenScaleGuard {
 public:
  ScreenScaleGuard() : scrprm_(SCRPRM), txtsiz_(TXTSIZ) {}
  ~ScreenScaleGuard() {
    SCRPRM = scrprm_;
    TXTSIZ = txtsiz_;
  }
  ScreenScaleGuard(const ScreenScaleGuard&) = delete;
  ScreenScaleGuard& operator=(const ScreenScaleGuard&) = delete;

 private:
  ScrPrmBlock scrprm_;
  TxtSizBlock txtsiz_;
};

}  // namespace zv

#pragma once
// SoundingFrame: eight integers placing a thermodynamic diagram in pixels.
namespace zv {

struct SoundingFrameBlock {
  int left = 0, bottom = 0, side = 0, top = 0;
  int tspan = 0, skew = 0, tref = 0, kind = 0;
};

inline SoundingFrameBlock SoundingFrame;

}  // namespace zv

#pragma once
// SoundingFrame: eight integers placing a thermodynamic diagram in pixels of
// the graphics area (x to the right, y upward, pixel (0, 0) at the lower
// left).  IXRIGHT is a column, not a width.  The skew-T, Stuve and
// tephigram displays reset the first four and IDGKIND before they draw
// (sounding/diagram.h); DRAW_SKEWT sets ITSPAN, ITSKEW and ITREF, which keep
// their values between displays (the tephigram never writes them).
namespace zv {

struct SoundingFrameBlock {
  int IXLEFT = 0, IYBOT = 0, IXRIGHT = 0, IYTOP = 0;
  int ITSPAN = 0;   // temperature span (C) of the width IXRIGHT - IXLEFT
  int ITSKEW = 0;   // skew (C): how much colder the reference is at the top
  int ITREF = 0;    // reference temperature (C) at the bottom
  int IDGKIND = 0;  // 1 skew-T, 2 Stuve, 0 tephigram
};

inline SoundingFrameBlock SoundingFrame;

}  // namespace zv

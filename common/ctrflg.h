#pragma once
// CTRFLGA / CTRFLGB: contour tracer switches.  CTRFLGA set: one debug line per
// plot; CTRFLGB bit 0: use the alternative grid-to-plot conversion CTRANS1.
namespace zv {

inline int CTRFLGA = 0;
inline int CTRFLGB = 0;

}  // namespace zv

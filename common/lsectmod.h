#pragma once
// LSECTMOD: section contouring mode (one level only) and the contour-driver
// busy switch.
namespace zv {

struct LSectModBlock {
  bool LSECTON = false;  // section mode: contour only ISECLVL, then clear
  float ISECLVL = 0;     // the single level to contour in section mode
  bool LCTRPLT = false;  // set while the contour driver runs
};

inline LSectModBlock LSECTMOD;

}  // namespace zv

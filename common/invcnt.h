#pragma once
// INVCNT: counts of parameters, levels and forecast hours of the open file.
namespace zv {

struct InvCntBlock {
  int NBRPRM = 0, NBRLVL = 0, NBRFHR = 0;
};

inline InvCntBlock INVCNT;

}  // namespace zv

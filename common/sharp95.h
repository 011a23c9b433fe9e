#pragma once
// SHARP95_STRUCT: the sounding-analysis state.
#include "common/missing.h"

namespace zv {

struct LiftedParcel {
  int flag = 0;
  float pres = SND_MISSING, temp = SND_MISSING, dwpt = SND_MISSING;
};

struct Sharp95Block {
  static constexpr int MAXLEV = 500;
  static constexpr int NCOL = 8;
  // columns 1..6: PRES HGHT TEMP DWPT DRCT SPED
  float sounding_table[MAXLEV][NCOL] = {};
  int sounding_level_count = 0;
  LiftedParcel lplvals;
};

inline Sharp95Block SHARP95_STRUCT;

}  // namespace zv

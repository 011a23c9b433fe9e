#pragma once
// Settings the flag words of a command group write for the displays and the
// sounding computations: statistics text switch (VERTXT), one-shot map list
// (MAPRDST), shear layer (SHRLYR), section list headers (SECTHDR) and the
// forecast hour of the saved display settings (SAVSPEC).
#include <cstdint>

#include "common/text.h"

namespace zv {

struct VerTxtBlock {
  int ISTATX = 1;  // 0 suppresses the statistics text of the display ("STOF")
};
inline VerTxtBlock VERTXT;

struct MapRdStBlock {
  int IMAPRD = 0;  // -1: read the next map list from USER\<CMAPRD>.DAT
  Chars<4> CMAPRD;
};
inline MapRdStBlock MAPRDST;

struct ShrLyrBlock {
  int MODE = 0;             // 1: a layer was chosen by a "##KM" word
  int IBOT = 0, ITOP = 0;   // bounds in metres
};
inline ShrLyrBlock SHRLYR;

inline Chars<13> SECTHDR[5];  // (4) user level list file, (5) user hour list file

struct SavSpecBlock {
  std::int16_t IFHR = 0;  // forecast hour of the saved display settings
};
inline SavSpecBlock SAVSPEC;

}  // namespace zv

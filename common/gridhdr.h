#pragma once
// GRIDHDR: header of the open data file and the current selection.
#include <cstdint>

#include "common/text.h"

namespace zv {

struct GridHdrBlock {
  int IGDSIZ = 0;     // grid size (points) of the file
  Name4 IMODEL;       // model code (4 characters; the 4th is the grid letter)
  int NX = 0, NY = 0; // grid dimensions being worked on
  int IXS = 1, IXE = 0, JYS = 1, JYE = 0;  // display window
  int NRECFL = 0;     // records in the file directory
  int LSTREC = 0;     // last record of the file
  std::int16_t FHRS[2] = {0, 0};  // the hour pair
  std::int16_t FHR = 0;           // current forecast hour
  Name4 LEVEL;                    // current level code
  Name4 LAYER[2];                 // the two levels of the current layer
  int LYROPT = 0;                 // layer operation code
  int TIMOPT = 0;                 // time operation code
  Chars<8> PRMNAM;                // parameter being read
};

inline GridHdrBlock GRIDHDR;

}  // namespace zv

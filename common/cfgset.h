#pragma once
// CFGSET: the settings block rebuilt from USER/ZORVCFG.DAT at every load,
// with the neighbouring settings fields the same load fills (PRTCFG, STNCFG,
// CSTGRD, MAPDEF, MAPFLG, IOBSGRD, LFEET, LWPOS).
//
// Colour matrices keep the colour component fastest: IGRDRGB[col][rgb] is
// column col (0-based) component rgb (0 red, 1 green, 2 blue).  ICONRGB holds
// all 16 reds, then all greens, then all blues: ICONRGB[rgb][k].
#include "common/text.h"

namespace zv {

struct CfgSetBlock {
  Chars<LEN_PATH> WAFSDIR;    // line 1
  Chars<LEN_PATH> GRIBDIR;    // line 2
  Chars<LEN_PATH> MOSDIR;     // line 3
  Chars<LEN_PATH> OBSDIR;     // line 4
  Chars<LEN_PATH> PRCDIR;     // line 5 (completed with a trailing backslash)
  Chars<LEN_PATH> BUFDIRCFG;  // line 7 (the whole line)
  Chars<8> CHGTUNIT;          // line 8 "METER" / "FEET"
  Chars<8> CMAPBASE;          // line 9 "WORLD" / "USA" / "ALASKA" / "OTHER"
  int IGRDRGB[4][3] = {};     // lines 20,19,22,21 (columns 1..4)
  int ICONRGB[3][16] = {};    // lines 23-38
  int IMAPRGB[4][3] = {};     // lines 39-42
  int IMAPPAT[3] = {};        // lines 43-45
  int ISTNRGB[8][3] = {};     // lines 46-53
  int ISNDRGB[14][3] = {};    // lines 54-67
  int IHODRGB[5][3] = {};     // lines 68-72
  int IWLYRGB[5][3] = {};     // lines 73-77
  int ISNDSW[10] = {};        // lines 78-87
  float STRMSET[6] = {};      // lines 88-93
  int ISTSRGB[3] = {};        // line 94
  int ILONPOL = 0;            // line 95: 2 "W-/E+", 1 "W+/E-"
  int IHODSCL[2] = {};        // lines 96-97
  int IWINSIZ[3] = {};        // lines 100-102
  int IOLDFMT = 0;            // line 103
  int IZORVCONTFLAG = 0;      // line 104
};
inline CfgSetBlock CFGSET;

// PRTCFG: picture folder and type, Bufkit folder.
struct PrtCfgBlock {
  Chars<60> PRTDIR;  // line 6
  Chars<4> PRTTYP;   // line 10 ".PNG" / ".BMP"
  Chars<LEN_PATH> BUFDIR;  // copy of BUFDIRCFG
};
inline PrtCfgBlock PRTCFG;

// STNCFG: station-model settings (lines 11-14).
struct StnCfgBlock {
  Chars<4> CSTNIDTYP;
  Chars<1> CTMPUNIT;
  Chars<3> CWSPDUNIT;
  Chars<4> CWNDDSP;
};
inline StnCfgBlock STNCFG;

// A custom station-file name is a plain name: 1 to 10 characters, no folder
// separator, drive, "..", blank or control character.
inline bool plain_station_name(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == ' ' || static_cast<unsigned char>(c) < 32)
      return false;
  return true;
}

// CSTGRD: custom grid at start-up (lines 98, 99).
struct CstGrdBlock {
  bool LCSTGRD = false;  // line 98 == 1
  bool LCSTPND = false;  // start-up custom grid still to be applied
  Chars<80> CSTGRDFIL;   // line 99
};
inline CstGrdBlock CSTGRD;

// MAPDEF: map outline file and map name; NDELMRK is the trimmed length of the
// deleted-entry marker "***DELETED*** " (13).
struct MapDefBlock {
  short NDELMRK = 13;
  Chars<80> CMAPFIL{"MAPFIL\\WORLD.MAP"};
  Chars<8> CMAPNAM{"WORLD"};
};
inline MapDefBlock MAPDEF;

// MAPFLG: high-resolution map / standard map.
struct MapFlgBlock {
  bool LHIRES = false;
  bool LSTDMAP = false;
};
inline MapFlgBlock MAPFLG;

inline int IOBSGRD = 0;   // line 18
inline bool LFEET = false;  // heights in feet (line 8 "FEET")
inline bool LWPOS = false;  // longitudes west positive (line 95 == 2)

}  // namespace zv

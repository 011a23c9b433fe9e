#pragma once
// Shared state of the processed-data files: the file kind (FILVER), the open
// data file (GRDFIL), the inventory index (INVIDX), the front match, the label
// record of the field fetch (LBLSTAT) and the small switches that the field
// readers and the derivations share.  The open request fields (menu mode,
// automatic-mode argument, command string, processed-data folder) are written
// by the shell before it calls the open.
#include <array>
#include <cstdint>
#include <string>

#include "common/text.h"

namespace zv {

// FILVER: kind of the open data file.
struct FilVerBlock {
  std::int16_t FILEVERSION = 0;  // 1..4 for QDX files
  bool LQDXFIL = false;          // the open file is a QDX file
  bool LGEMFIL = false;          // the open file is a GEMPAK grid file
  // The GEMPAK grid's description is cylindrical equidistant: its navigation
  // counts rows and columns from 0, the geometry grids correct by one step.
  bool LGEMLL = false;
  int IGEMST[3] = {0, 0, 0};     // GEMPAK reader state; [0] non-zero: its directory is ready
};
inline FilVerBlock FILVER;

// GRDFIL: full path of the open data file and whether it is open on its unit.
struct GrdFilBlock {
  std::string NFILE;  // full path (no length limit inside)
  bool LGRDOPN = false;
};
inline GrdFilBlock GRDFIL;

// INVIDX: inventory index of a version 3/4 file.
struct InvIdxBlock {
  int INVCOUNT = 0;
  std::array<int, 2001> INVHOUR{};  // [r] hour of header record r (2..2000)
  Chars<13> INVDATE;
  Chars<25> INVNAM;
  // the conversion number the inventory gave when the file was opened (0:
  // none kept): every field read is of that conversion
  int INVGEN = 0;
};
inline InvIdxBlock INVIDX;

// FRNTMTCH: surface-front bulletin matching an observation file's run time.
struct FrntMtchBlock {
  bool LFOUND = false;
  int IFILE = 0;  // number of the bulletin in the folder listing
  int IYR = 0, IMO = 0, IDA = 0, IHR = 0;
  int NRETRY = 0;
  std::string CFILE;  // path of the matching bulletin
};
inline FrntMtchBlock FRNTMTCH;

// LBLSTAT: what the field fetch fetched, for the title label.
struct LblStatBlock {
  int IHR1 = -999, IHR2 = -999;
  Name4 LVL1{"-999"}, LVL2{"-999"};
  int NUMFIL = 0;
  bool LWRITTEN = false;
  std::int16_t ILOOP1 = 0, ILOOP2 = 0;
  Chars<10> LBLPRM;  // label parameter name
  int IITEM = 1, NITEM = 1;  // item being evaluated and item count of the group
};
inline LblStatBlock LBLSTAT;

inline int OBSFLG = 0;              // observation kind of the open file (0 none)
inline bool ENSPRBLTY = false;      // the open file holds ensemble probabilities
inline int IFILSLT = 0;             // slot of the file opened last by a new open
inline bool LFILOPN = false;        // set after every successful open
inline bool LNEWFIL = false;        // a new file passed the file-list checks
inline bool LGRDDIF = false;        // the new file's grid differs from the previous one
inline std::int16_t IFLDCHK = 0;    // 1: the field reader only looks the field up
inline int ITHKND = 0;              // derivation kind selector set by the field fetch
inline std::int16_t IPRCSUB = 0;    // 1: precipitation found under a substitute name
inline int ICLMSEL = 0;             // climatology selector (0 the data file)
inline bool LLVLFL = false;         // the level list is mostly "Y" (hybrid) levels
inline int IPRGMSG = 0;             // 1 once a progress line has been shown

// Open request (written by the shell / file commands).
inline bool LMENUMODE = false;   // the name comes from the open-file dialog
inline bool LAUTOMODE = false;   // automatic mode
inline std::string CDATDIR;      // name left by the open-file dialog (whole, case kept)
inline std::string CAUTOARG;     // data-file argument of automatic mode (whole, case kept)
inline std::string CFILESTRING;  // command line handed to the interpreter (words taken out)
inline Chars<4> CMODE;           // "CMND" in automatic mode
inline std::string DATDIR;       // processed-data folder (program's own path text, whole)

}  // namespace zv

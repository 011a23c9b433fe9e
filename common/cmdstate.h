#pragma once
// Words the command interpreter sets for each command line and the executor,
// the animation and the displays read: mask state, wind filter and kind,
// ensemble statistic state, the echo copies of the line (LCLRMAC is in
// common/hooks_plot.h).
#include <cstdint>
#include <string>

#include "common/text.h"

namespace zv {

// MSKSTAT: two integers cleared for every line; FLAG: the mask text holds
// "/" or "&".
struct MskStatBlock {
  int I1 = 0, I2 = 0;
  bool FLAG = false;
};
inline MskStatBlock MSKSTAT;

// WNDFLT: shown wind directions (min, max degrees) and speeds (min, max).
inline float WNDFLT[4] = {0.0f, 360.0f, 0.0f, 99999.0f};

// ENSSTA: ensemble statistic over the open files.
struct EnsStaBlock {
  int IENSOP = 0;  // 0 none, 1 "EAVG", 2 "EVAR", 3 "ESTD"
  int NENS = 1;
  bool LENSM = false;     // a statistic is in progress
  bool LENSLAST = true;   // the member being run is the last
  bool LENS5 = false;     // fifth field, the skip flag: "CONT" keeps this member out of the
                          // sums; cleared before each repeat pass and after every group
  int ISTUFC = 0;        // sixth field: stack depth carried to the next group ("CONT")
  // Members added to the sums so far, the grid size of the first one and
  // its kind (1 one grid, 2 a vector; 0 before any); the interpreter clears
  // them for every ensemble command and the executor once the statistic is
  // finished.
  int NENSOK = 0;
  int NENSNX = 0, NENSNY = 0;
  int NENSKD = 0;
};
inline EnsStaBlock ENSSTA;

inline bool VTMP = false;        // virtual temperature switch
inline int OPTION = 1;           // display option of the line
inline int ICTRMODE = 0;         // contour mode of the group
inline int IDUMP = 0;            // grid dump switch
inline bool LDUMPSHOWN = false;  // the grid being displayed was dumped by its line (DUMP)

// A dumped grid's values are the line's answer: its picture may rightly
// show no line (the display says so but does not fail the line).  Set for
// one display, plan view or section, and cleared on every way out of it.
class DumpShownScope {
 public:
  explicit DumpShownScope(bool on) { LDUMPSHOWN = on; }
  ~DumpShownScope() { LDUMPSHOWN = false; }
  DumpShownScope(const DumpShownScope&) = delete;
  DumpShownScope& operator=(const DumpShownScope&) = delete;
};
inline int IOPTDQ = 1;           // contour display option (toolkit style value)
inline int IWNDKND = 0;          // 0, 1 "WIND", 2 "GEOS", 3 "AGEO"
inline int IANMODE = 0;          // mode of the last animation
inline std::int16_t IFHRCUR = 0; // forecast hour when the macro started
inline Chars<LEN_CMDLINE> CMDARG;  // the line (or its slot form) being run
inline Chars<LEN_CMDLINE> CMDSAV;  // the line as typed / rebuilt
inline Chars<4> CMAPTYPE;          // projection word of the last custom-grid line

inline bool LFULG = false;         // full-grid display ("FULG"), cleared by "NRMG" and "CSTMGRID 9999"

}  // namespace zv

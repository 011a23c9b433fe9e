#pragma once
// LBLSTA: label state.  The hemisphere letters and their index pairs are
// read by the degree <-> text conversions; the label set-up fills the letters.
#include <cstdint>

#include "common/text.h"

namespace zv {

struct LblStaBlock {
  bool LLABEL = false;                 // label flag ("LND" sets, "LDE" clears)
  char CHEMI[4] = {'N', 'S', 'E', 'W'};  // hemisphere letters
  // per sign convention (1, 2): latitude positive, negative; longitude
  // positive, negative (1-based indexes into CHEMI)
  std::int16_t IHEMI[2][4] = {{1, 2, 4, 3}, {1, 2, 3, 4}};
  Chars<132> CLABEL;            // current label text (SCRNTXT)
  std::int16_t LBLLEN = 0;      // its length without trailing blanks
  bool LLTXWAIT = false;        // "LTX" label lines are waiting to be written
  // Label requests of the command line (LLABEL above is the "LND" switch,
  // LLTXWAIT the pending screen texts).
  std::int16_t NLBLRQ = 0;      // stored label requests (0..12)
  std::int16_t LBLNUM[12] = {}; // number after each request word
  Chars<3> LBLCOD[12];          // request words ("LTM", "LPL", ... "LWT", "LND", "LDE")
  bool LBLNXT = false;          // the group being labelled is followed by "&"
  bool LBLVEW = false;          // the page viewer: the next WRTLBL ignores LBLNXT once
  bool LBLGRD = false;          // the field fetch appended a record to ZORVLBL1.TMP
  bool LBLMIX = false;          // part of the group completed without label values
  // USER\ZORVLBL.USR: title and pressure-to-flight-level table.
  Chars<80> CTITLE;
  std::int16_t NLBTTL = 0;
  std::int16_t NFLLST = 0;
  Chars<4> FLPRES[15];          // pressures as I4 (" 850")
  Chars<4> FLLEVL[15];          // flight levels as I4.3, leading blanks removed ("050")
};

inline LblStaBlock LBLSTA;

}  // namespace zv

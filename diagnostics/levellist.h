#pragma once
// The level list of the grid diagnostics that loop over levels: the level
// codes of CURRLEV.DSP (the open file's levels at the current hour), read
// once per call and put in order.  The per-level fetches keep the current
// selection with SelectionGuard (data/selection.h).
#include <vector>

#include "common/gridhdr.h"
#include "common/datafile.h"
#include "common/text.h"
#include "data/selection.h"

namespace zv {

// How the codes are put in order: ORDERLEVELSFC, ORDERLEVELNONBL (boundary-
// layer codes left out), ORDERLEVEL, or as the file holds them.
enum class LevelOrder { Surface, NonBoundary, Full, Raw };

struct LevelList {
  std::vector<Name4> codes;  // the ordered codes
  std::vector<int> values;   // each code as a whole number, 0 when it is none
  int second = 0;            // the ordering's second-level / front count
};

// Reads CURRLEV.DSP (at most max records) into list, ordered.  With rewrite
// the list files are rewritten first for the current hour.  Status 0, or 1
// when the file cannot be opened (" ****ERROR OPENING CURRLEV.DSP") or holds
// no readable record (" ****ERROR READING PARMETERS FROM CURRLEV.DSP"); the
// message goes to the run log, and with to_text also to text row 0 of the
// graphics window.  On failure the list is empty.
int read_level_list(LevelOrder order, LevelList& list, bool rewrite = true, bool to_text = false,
                    int max = 1000);

// The codes of list whose whole-number value is at least min_value (the
// pressure levels), in list order.
std::vector<Name4> pressure_codes(const LevelList& list, int min_value = 100);

// A level code as a whole number ("1000", " 850", "  50"); -1 when it is not
// one (" SFC", "I300", "  2M", a blank inside the digits).
int level_code_number(const Name4& code);

// Metres of a height code "Hnnn": 100 nnn in the display height unit (feet
// when heights are shown in feet, turned into metres with 3.28 feet to the
// metre).  False for another code.
bool height_code_metres(const Name4& code, float& metres);

}  // namespace zv

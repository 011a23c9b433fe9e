// Display mode and resolution characters.
#include "common/dsrs.h"

#include <string>
#include <vector>

#include "common/navflags.h"
#include "common/sectdef.h"
#include "common/textutil.h"

namespace zv {

namespace {

// Splits the letter list once. ok turns true only after all three pieces are in place, so a failed
// split leaves it false.
struct ModeLetters {
  bool ok = false;
  char letter[3] = {' ', ' ', ' '};
  ModeLetters() {
    static constexpr std::string_view text = "P,X,T";
    std::vector<std::string> v;
    char flag = '0';
    PARSE1(text, static_cast<int>(text.size()), 3, 1, v, flag);
    if (flag != '0' || v.size() < 3) return;
    for (int k = 0; k < 3; ++k) letter[k] = v[static_cast<std::size_t>(k)].empty() ? ' ' : v[static_cast<std::size_t>(k)][0];
    ok = true;
  }
};

}  // namespace

void GETDSRS(std::int16_t& mode, char& mode_char, char& res_char) {
  // A failed split is not tried again: later calls then return early and leave all three arguments
  // as they were.
  static const ModeLetters letters;  // split once, at the first call
  if (!letters.ok) return;
  // Mode 3 is what remains whenever ITIMST is not 1, whatever ICRSST holds.
  if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) mode = 1;
  else if (SECTDEF.ITIMST == 1) mode = 2;
  else mode = 3;
  mode_char = letters.letter[mode - 1];
  // For example 4 gives "4", 12 gives "*", 32 gives "B", and 24 leaves res_char unchanged.
  const int s = GRDSUB.ISBSKP;
  // A factor that does not fit one digit shows as "*".
  if (s >= 0 && s < 10) res_char = static_cast<char>('0' + s);
  else if (s < 16) res_char = '*';
  else if (s == 16) res_char = 'A';
  else if (s == 32) res_char = 'B';
  else if (s == 64) res_char = 'C';
  else if (s == 128) res_char = 'D';
  else if (s == 256) res_char = 'E';
}

}  // namespace zv

// "THN" words and the resolution line.
#include "executor/thinning.h"

#include <cstdint>
#include <string>

#include "common/dsrs.h"
#include "common/hooks_exec.h"
#include "common/mapctr.h"
#include "common/sectdef.h"
#include "plot/map/mapwin.h"

namespace zv {

void LSTDSRS() {
  std::int16_t mode = 1;
  char mode_char = ' ', res_char = ' ';
  // Hands back both characters through its arguments; one it leaves unset prints as a blank.
  GETDSRS(mode, mode_char, res_char);
  const std::string dsrs{mode_char, '/', res_char};
  g_exec_hooks.wtqdxmsg("Display mode/resolution: " + dsrs);
}

Rc thinning_word(const Item& item1) {
  // Both flags must be 1, otherwise even "THN0" prints nothing.
  if (SECTDEF.ICRSST != 1 || SECTDEF.ITIMST != 1) return Rc::EndGroup;
  const char c4 = item1[3];
  if (c4 == '0') {
    LSTDSRS();
    return Rc::EndGroup;
  }
  if (c4 >= '1' && c4 <= '9') {
    DSPSETM.ITHIN = static_cast<std::int16_t>(c4 - '0');
  } else if (c4 >= 'A' && c4 <= 'Z') {
    // 2 to the power (code - 61) as the 16 bits of the field hold it.
    const std::uint32_t p = std::uint32_t{1} << (c4 - 61);
    // 'A' (65) gives 1 << 4 = 16; 'Z' (90) shifts by 29, still inside 32 bits.
    DSPSETM.ITHIN = static_cast<std::int16_t>(static_cast<std::uint16_t>(p & 0xFFFFu));
  } else {
    return Rc::EndGroup;
  }
  // SUBSET takes no argument, so ITHIN must be stored before this call.
  SUBSET();
  LSTDSRS();
  return Rc::EndGroup;
}

}  // namespace zv

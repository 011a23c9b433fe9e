// Display requests: station identification, station weather, fronts and the
// trajectory placeholder.
#include "common/cfgset.h"
#include "executor/recognisers.h"
#include "common/words.h"

namespace zv {

Rc rec_display_requests(ExecCtx& c) {
  // A mask term draws nothing: its requests are field names.
  if (c.masked) return Rc::NotMine;
  Item& it = c.item(c.i);
  if (!word_in(it, DISPLAY_REQUEST_WORDS)) return Rc::NotMine;
  if (it == Word("STID") || it == Word("STIDU")) {
    c.req_stid = it == Word("STID") ? 1 : 2;
    // Without an operand "STIDU" names no custom station file.
    if (c.req_stid == 2 && !c.stidu_named) c.station_file.blank();
    c.depth = static_cast<std::int16_t>(c.depth + 1);  // placeholder
    c.activity = 205;
    return Rc::Display;
  }
  if (it == Word("STWX") || it == Word("FRNT")) {
    c.depth = static_cast<std::int16_t>(c.depth + 1);  // placeholder
    (it == Word("STWX") ? c.req_stwx : c.req_frnt) = true;
    c.activity = 205;
    return Rc::Next;
  }
  if (it == Word("TRAJ") && c.i != 1) {
    c.depth = static_cast<std::int16_t>(c.depth + 1);
    c.activity = 205;
    return Rc::Next;
  }
  return Rc::NotMine;
}

}  // namespace zv

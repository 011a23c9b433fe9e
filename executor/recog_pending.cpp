// Row 11 of the dispatch: only "WAIT" is built so far; the section rotation,
// map-geometry and storage words answer "not mine".
#include "executor/recognisers.h"

namespace zv {

Rc rec_geometry_words(ExecCtx& c) {
  // "WAIT": the call ends at once, nothing displayed and nothing reset.
  if (c.item(c.i) == "WAIT") return Rc::EndCleanup;
  return Rc::NotMine;
}

}  // namespace zv

// Row 4 of the dispatch: display-option and stack-control words.  Built so
// far: the display option word ("DAT...", "BOX...", "DPOS", "DNEG") and the
// extremum word ("HILO", "MXMN", "MAXS", ...), both handed to the contour
// display at the end of the group, and the map words "MAP " and "EMAP".  The
// other words of the row answer "not mine" for now.
#include <string_view>

#include "common/hooks_exec.h"
#include "executor/execstate.h"
#include "executor/recognisers.h"
#include "plot/plot.h"

namespace zv {

namespace {

bool is_extremum_word(const Item& it) {
  static constexpr std::string_view words[] = {"HILO", "MXMN", "MAXS", "MAXD", "MINS",
                                               "MIND", "HIIS", "HIID", "LOWS", "LOWD"};
  for (std::string_view w : words)
    if (it == w) return true;
  return false;
}

}  // namespace

Rc rec_display_words(ExecCtx& c) {
  const Item& it = c.item(c.i);
  const std::string_view first3 = it.sub(1, 3);
  if (first3 == "DAT" || first3 == "BOX" || it == "DPOS" || it == "DNEG") {
    // Holds for the display that ends this (sub-)group only.
    EXECST.COPTDQ = it.sub(1, 8);
    return Rc::Next;
  }
  if (is_extremum_word(it)) {
    c.extremum = it.sub(1, 4);
    return Rc::Next;
  }
  if (it == "MAP " || it == "EMAP") {
    if (it == "EMAP") PLOTS();
    g_exec_hooks.dumpmp();
    // Alone the word ends the group; after other items the group goes on.
    return c.i == 1 ? Rc::EndReset : Rc::Next;
  }
  return Rc::NotMine;
}

}  // namespace zv

// Row 4 of the dispatch: display-option and stack-control words.  They set
// options for the display that ends the group ("DAT...", "HILO", "DUMP",
// "NLBL", ...), save and restore the frame counter, and carry grids from one
// group to the next ("CONT", "LAST", "LST1" to "LST9").  None of them counts
// as processed data: a group of such words alone ends without the no-data
// text.
#include <algorithm>
#include <string_view>

#include "common/frame.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/hooks_exec.h"
#include "common/lblsta.h"
#include "common/mapwin.h"
#include "common/sectdef.h"
#include "executor/execstate.h"
#include "executor/recognisers.h"
#include "common/words.h"
#include "plot/plot.h"

namespace zv {

namespace {

bool is_extremum_word(const Item& it) { return word_in(it, EXTREMUM_WORDS); }

bool plan_view() { return SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1; }

// A depth taken up from earlier groups never names planes the stack does
// not have (the grid may have changed size since they were filled).
std::int16_t fitting_depth(const ExecCtx& c, int d) {
  const std::size_t have = c.stack.planes(static_cast<std::size_t>(std::max(c.nx, 0)),
                                          static_cast<std::size_t>(std::max(c.ny, 0)));
  const int cap = static_cast<int>(std::min<std::size_t>(have, 32767));
  return static_cast<std::int16_t>(std::clamp(d, 0, cap));
}

// The grids are taken up again: the labels of the display are not those of
// a fresh fetch.
void mark_label_mix() {
  if (!LBLSTA.LBLGRD) LBLSTA.LBLMIX = true;
}

// "CONT" as item 1: the grids evaluated so far go to the next group.
Rc continuation(ExecCtx& c) {
  ENSSTA.ISTUFC = c.depth;
  // This member's result stays out of the ensemble sums.
  if (ENSSTA.LENSM) ENSSTA.LENS5 = true;
  if (plan_view()) return Rc::EndAbandon;
  // In a section the level ends unsampled; with every level ending here the
  // group is abandoned after the loops.
  c.cont = true;
  return Rc::DropLevel;
}

// "LAST": the grids of the previous display are taken up again.
Rc last_grids(ExecCtx& c) {
  mark_label_mix();
  const int d = c.depth;
  const int k = EXECST.ISTUFK;
  c.last_depth = d;
  if (d == 0 || !plan_view()) {
    c.depth = fitting_depth(c, k);
    c.last_depth = c.depth;
    if (k < 1) return Rc::DropLevel;
  }
  return Rc::Next;
}

// "LST" and a digit d: in a macro the first d planes left by its earlier
// lines become the stack.
Rc last_planes(ExecCtx& c, int d) {
  if (c.macro == 1) {
    c.depth = fitting_depth(c, d);
    c.last_depth = c.depth;
  } else {
    c.last_depth = c.depth;
  }
  mark_label_mix();
  return Rc::Next;
}

// The words of a mask term that set up a display: "RCLR" is not one of
// them, the frame, sign and high/low words are passed over, "CINX" only
// clears the call's flag.
Rc masked_display_words(const Item& it) {
  if (it == Word("RCLR")) return Rc::NotMine;
  if (it == Word("SCLR") || it == Word("DPOS") || it == Word("DNEG") || is_extremum_word(it)) return Rc::Next;
  if (it == Word("CINX")) {
    EXECST.ICISV = 0;
    return Rc::Next;
  }
  return Rc::NotMine;
}

}  // namespace

bool is_last_word(const Item& it) {
  return it == Word("LAST") || (it.sub(1, 3) == WordStart("LST") && it[3] >= '1' && it[3] <= '9');
}

namespace {

Rc display_words(ExecCtx& c);

}  // namespace

Rc rec_display_words(ExecCtx& c) {
  const Item& it = c.item(c.i);
  if (!word_in(it, DISPLAY_OPTION_WORDS) && !is_last_word(it)) return Rc::NotMine;
  return display_words(c);
}

namespace {

Rc display_words(ExecCtx& c) {
  const Item& it = c.item(c.i);
  if (c.masked) {
    const Rc r = masked_display_words(it);
    if (r != Rc::NotMine || it == Word("RCLR")) return r;
  }
  if (it == Word("CISV")) {
    EXECST.ICISV = 1;
    return Rc::Next;
  }
  if (it == Word("CINX")) {
    EXECST.ICISV = 0;
    DSPSET.CINTRQ = 0.0f;
    return Rc::Next;
  }
  if (it == Word("RCLR")) {
    frame_return_to(EXECST.IFRSAV);
    return Rc::Next;
  }
  if (it == Word("XWID") || it == Word("XNRO")) {
    // The switch is for the next cross section set up; with a section
    // shown it is kept for that one too (XWID then XSCT after a time
    // section samples 50 points, as it does from plan view), and the line
    // ends there without a display.
    SECTDEF.IPT50 = it == Word("XWID") ? 1 : 0;
    if (!plan_view()) return Rc::EndPen;
    // Alone on its line the switch is all the line asks (it holds for the
    // next section): the line ends there, drawing nothing and failing nothing.
    return c.i == 1 && c.n <= 1 && c.depth == 0 ? Rc::EndPen : Rc::Next;
  }
  if (it == Word("SCLR")) {
    EXECST.IFRSAV = c.frame_entry;
    return Rc::Next;
  }
  if (word_in(it, DATA_OPTION_WORDS)) {
    // Holds for the display that ends this (sub-)group only.
    EXECST.COPTDQ = it.sub(1, 8);
    return Rc::Next;
  }
  if (it == Word("DUMP")) {
    IDUMP = 1;
    return Rc::Next;
  }
  if (is_extremum_word(it)) {
    c.extremum = it.sub(1, 4);
    return Rc::Next;
  }
  if (it == Word("NCLB")) {
    CNTSET.CINT = 9.9E31f;
    return Rc::Next;
  }
  if (it == Word("NLBL")) {
    c.label_flag = 0;
    return Rc::Next;
  }
  if (it == Word("CONT") && c.i == 1) return continuation(c);
  if (it == Word("LAST")) return last_grids(c);
  // One digit: a longer word (LST12) would keep its first digit's grids.
  if (is_last_word(it) && it.trimmed().size() > 4)
    return refuse_word("WORD " + std::string(it.trimmed()) + " IS NO COUNT OF KEPT GRIDS: WRITE LST1 TO LST9");
  if (is_last_word(it)) return last_planes(c, it[3] - '0');
  if (it == Word("MAP ") || it == Word("EMAP")) {
    if (it == Word("EMAP")) PLOTS();
    g_exec_hooks.dumpmp();
    // Alone the word ends the group; after other items the group goes on.
    return c.i == 1 ? Rc::EndReset : Rc::Next;
  }
  return Rc::NotMine;
}

}  // namespace

}  // namespace zv

// Words that act on the command group as a whole: first-item words, the
// pressure rewrite, the mode words with their menu and toolbar states, the
// point displays, the first-item stepping words and the text words.
#include <algorithm>
#include <cctype>
#include <span>
#include <string>

#include "common/cdspknd.h"
#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/dspopts.h"
#include "common/frame.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/hooks_product.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/runsta.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "executor/execstate.h"
#include "executor/labelreq.h"
#include "executor/recognisers.h"
#include "common/words.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "plot/map/mapsave.h"
#include "plot/map/mapwin.h"
#include "plot/map/planreturn.h"

namespace zv {

namespace {

// Menu items and toolbar buttons the mode words keep in step.
using kit::kBtnCros;
using kit::kBtnPlan;
using kit::kBtnTime;
using kit::kMenuCros;
using kit::kMenuPlan;
using kit::kMenuTime;

void enable(int id, bool on) { set_view_item(id, kit::ItemState::Enabled, on); }
void check(int id, bool on) { set_view_item(id, kit::ItemState::Checked, on); }
bool checked(int id) { return view_item_on(id, kit::ItemState::Checked); }
bool enabled(int id) { return view_item_on(id, kit::ItemState::Enabled); }

int count_digit(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; }

// Menus once a section is set up: the chosen section's button and menu
// item checked, zoom and pan off, the other views unchecked.
void section_menus(int btn, int menu, int other_btn, int other_menu) {
  enable(btn, true);
  check(btn, true);
  check(menu, true);
  zoom_pan_buttons(false);
  if (checked(kBtnPlan)) {
    check(kBtnPlan, false);
    check(kMenuPlan, false);
  }
  enable(kBtnPlan, true);
  uncheck_view(other_btn, other_menu);
}

// After a refused section set-up: its button unchecked and disabled, then
// the short switch back to plan view (the section state is left alone).
void refused_section(ExecCtx& c, int btn, int menu) {
  if (checked(btn)) {
    check(btn, false);
    check(menu, false);
  }
  if (enabled(btn)) enable(btn, false);
  plan_view_menus();
  c.status = 0;
}

void drop_placeholder(ExecCtx& c) {
  if (c.depth > 0) c.depth = static_cast<std::int16_t>(c.depth - 1);
}

Rc section_words(ExecCtx& c, bool cross) {
  ExecState& S = EXECST;
  int n = c.n;
  const int saved_n = c.n;
  auto& setup = cross ? g_exec_hooks.crssctnsetup : g_exec_hooks.timsctnsetup;
  const std::span<int> counters(S.ISECT, 6);
  const int st = setup(c.items.first(static_cast<std::size_t>(c.slots)),
                       c.delims.first(static_cast<std::size_t>(c.slots)), c.slots, c.line_items,
                       c.line_delims, c.stack.data, c.nx, c.ny, counters, n);
  c.n = saved_n;
  const int btn = cross ? kBtnCros : kBtnTime, menu = cross ? kMenuCros : kMenuTime;
  if (st == 0 || st == 1) {
    section_menus(btn, menu, cross ? kBtnTime : kBtnCros, cross ? kMenuTime : kMenuCros);
    DSPSTA.LCROS = cross;
    DSPSTA.LTIME = !cross;
    DSPSTA.LPLAN = false;
    c.status = 0;
    // The set-up drew the empty frame of a new picture: the next display is
    // its first one, also when it is a group of the same line (ended by
    // "&", which counts one frame on).
    frame_empty_drawn();
    return Rc::EndPen;
  }
  if (st == 2) {
    refused_section(c, btn, menu);
    if (DSPSTA.LPLANRQ) {
      // The section reset (9999): plan view again, so that the next display
      // is a map on the plan view's background, not on the section's frame.
      DSPSTA.LPLANRQ = false;
      PlanReturn how;
      how.frame_in_plan = c.frame_entry;
      return_to_plan_view(how);
    }
    return Rc::EndPen;
  }
  if (c.item(1) == (cross ? "CROS" : "TIME")) {
    drop_placeholder(c);
    return Rc::EndPen;
  }
  return Rc::Next;  // evaluate the group in the new mode
}

// "AREA" and "PLAN": back to plan view; in plan view already the word
// starts no new picture.
Rc plan_words(ExecCtx& c, bool area) {
  PlanReturn how;
  how.area = area;
  how.frame_in_plan = c.frame_entry;
  return_to_plan_view(how);
  if (area) return Rc::Next;  // "AREA" and its corners go on to FLGSET
  drop_placeholder(c);
  return Rc::EndPen;
}

// Leaves the statistics switch as it was on every way out.
class StatisticsOff {
 public:
  StatisticsOff() : saved_(VERTXT.ISTATX) { VERTXT.ISTATX = 0; }
  ~StatisticsOff() { VERTXT.ISTATX = saved_; }
  StatisticsOff(const StatisticsOff&) = delete;
  StatisticsOff& operator=(const StatisticsOff&) = delete;

 private:
  int saved_;
};

Rc point_displays(ExecCtx& c) {
  ExecState& S = EXECST;
  const Item& it = c.item(1);
  if (!word_in(it, POINT_DISPLAY_WORDS)) return Rc::NotMine;
  std::string arg = CMDARG.str();
  for (char& ch : arg) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  CMDARG = arg;
  const std::span<float> stack(c.stack.data);
  std::string answer(S.CANSWR.trimmed());
  int st = 0;
  if (word_in(it, SOUNDING_WORDS)) {
    g_exec_hooks.clrscrn();
    frame_screen_cleared();  // the diagram is a picture of its own
    if (it == Word("SKEW") || it == Word("STUV")) {
      st = g_exec_hooks.skewt(stack, c.nx, c.ny, arg, it == Word("SKEW") ? 1 : 2);
    } else if (it == Word("TEPH")) {
      st = g_exec_hooks.tephigram(stack, c.nx, c.ny, arg);
    } else {
      st = g_exec_hooks.hodograph(stack, c.nx, c.ny, arg);
    }
  } else if (it == Word("BUFK")) {
    st = g_exec_hooks.bufkit(stack, c.nx, c.ny, answer);
  } else {
    drop_placeholder(c);
    const bool overlay = LOVRLY.LOVRLY;
    const FrameDecision frame = decide_frame(overlay ? FrameAsk::Overlay : FrameAsk::Display);
    if (!overlay) g_exec_hooks.dumpmp();
    if (frame.new_picture) g_exec_hooks.rewlbl();  // the title of a new picture starts afresh
    LOVRLY.LOVRLY = false;
    st = g_exec_hooks.plottrajectory(stack, c.nx, c.ny, answer);
    if (st == 0) write_title_lines(c);
  }
  S.CANSWR = answer;
  c.status = st;
  return Rc::EndReset;
}

}  // namespace

void write_title_lines(ExecCtx& c) {
  const StatisticsOff no_statistics;
  g_exec_hooks.wrtlbl(c.label_flag, c.line_items, c.line_delims, {}, {});
}

Rc rec_first_item(ExecCtx& c) {
  const Item& it = c.item(1);
  if (!word_in(it, FIRST_ITEM_WORDS)) return Rc::NotMine;
  if (word_in(it, ANIMATION_WORDS)) {
    frame_back();
    return Rc::EndCleanup;
  }
  if (it == Word("FULG") || it == Word("NRMG")) {
    LFULG = it == Word("FULG");
    SUBSET();
    return Rc::EndCleanup;
  }
  if (it == Word("POPT")) {
    g_page_hooks.setpopt(c.n >= 2 ? c.item(2).view() : std::string_view(), 1);
    return Rc::EndPen;
  }
  if (it == Word("LSVG")) {
    g_page_hooks.lstsvg();
    return Rc::EndPen;
  }
  if (it == Word("SVMP")) {
    LSDMAP(0);
    return Rc::EndPen;
  }
  return Rc::NotMine;
}

void rec_rewrite_pres(ExecCtx& c) {
  if (c.n < 1) return;
  Item& i1 = c.item(1);
  if (i1 == Word("PRES") && c.n >= 2 && word_in(c.item(2), SEA_LEVEL_WORDS)) {
    i1 = "PMSL";
    for (int k = 3; k <= c.n; ++k) {
      c.item(k - 1) = c.item(k);
      c.delim(k - 1) = c.delim(k);
    }
    // The freed last slot is blanked so the group keeps no stale copy.
    c.item(c.n).blank();
    c.delim(c.n) = ' ';
    c.n -= 1;
  } else if (word_in(i1, SEA_LEVEL_WORDS)) {
    i1 = "PMSL";
  }
}

namespace {
// A step ("FH+2", "LV+1") or "PLAN" first in its group is a command of its
// own that ends the group there: the words after it would never be read
// (the items run from the last to the first, and the first ends the line
// before them).  Such a line is refused whole, nothing stepped, with the
// form that does what it says.
Rc words_after_first_command(ExecCtx& c) {
  const Item& it = c.item(1);
  const bool step =
      word_in(it, LEVEL_STEP_WORDS) || word_in(it, LAYER_STEP_WORDS) || word_in(it, HOUR_STEP_WORDS);
  if (!step && !(it == Word("PLAN"))) return Rc::NotMine;
  std::string rest;
  for (int k = 2; k <= c.n; ++k) {
    if (c.item(k).is_blank()) continue;
    if (!rest.empty()) rest += ' ';
    rest += c.item(k).trimmed();
  }
  if (rest.empty()) return Rc::NotMine;
  const std::string w(it.trimmed());
  std::string why = w + " " + rest + ": " + w + " FIRST ON ITS LINE IS A COMMAND OF ITS OWN AND " + rest +
                    " WOULD NOT BE READ: ";
  why += step ? "WRITE THE STEP AFTER THE FIELD (" + rest + " " + w + ") OR ON A LINE OF ITS OWN"
              : "WRITE PLAN ON A LINE OF ITS OWN AND " + rest + " ON THE NEXT";
  return refuse_word(why);
}
}  // namespace

Rc rec_mode_words(ExecCtx& c) {
  const Item& it = c.item(1);
  if (const Rc w = words_after_first_command(c); w != Rc::NotMine) return w;
  Rc r = Rc::NotMine;
  if (word_in(it, CROSS_SECTION_WORDS)) {
    r = section_words(c, true);
  } else if (word_in(it, TIME_SECTION_WORDS)) {
    r = section_words(c, false);
  } else if (word_in(it, PLAN_WORDS)) {
    r = plan_words(c, it == Word("AREA"));
  }
  if (r != Rc::NotMine && r != Rc::Next) return r;
  const Rc p = point_displays(c);
  if (p != Rc::NotMine) return p;
  const Rc s = rec_first_item_stepping(c);
  if (s != Rc::NotMine) return s;
  return r;
}

Rc rerun_section_words(ExecCtx& c) {
  if (SECTDEF.ITIMST >= 2) {
    c.item(1) = "TIME";
  } else if (SECTDEF.ICRSST >= 2) {
    c.item(1) = "CROS";
  } else {
    return Rc::EndReset;
  }
  const Rc r = rec_mode_words(c);
  // "TIME" and "CROS" always end the call; keep that even for a set-up that
  // answers otherwise.
  return r == Rc::NotMine || r == Rc::Next ? Rc::EndPen : r;
}

Rc rec_text_words(ExecCtx& c) {
  Item& it = c.item(1);
  int page = 0;
  if (!word_in(it, TEXT_WORDS)) return Rc::NotMine;
  if (it == Word("TEXT")) {
    EXECST.CITEM = "TXT";
    page = 1;
  } else if (it.sub(1, 3) == WordStart("TXT") || it.sub(1, 3) == WordStart("LTX")) {
    EXECST.CITEM = it.view();
    page = count_digit(it[3]);
  } else {
    return Rc::NotMine;
  }
  const std::size_t n = static_cast<std::size_t>(std::max(c.n, 0));
  g_exec_hooks.scrntxt(EXECST.CITEM.sub(1, 3), page, {c.items.data(), n}, {c.delims.data(), n},
                       c.n);
  return Rc::EndPen;
}

}  // namespace zv

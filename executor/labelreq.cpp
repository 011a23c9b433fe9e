// Label request words and the request table.
#include "executor/labelreq.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/dspopts.h"
#include "common/hooks_exec.h"
#include "common/lblsta.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "executor/recognisers.h"
#include "common/words.h"

namespace zv {

namespace {

constexpr int MAX_REQUESTS = 12;

bool is_label_word(const Item& it) {
  return word_in(it, LABEL_WORDS);
}


}  // namespace

void LBLCMD(std::string_view prefix, int number) {
  const std::string code = pad(prefix.substr(0, std::min<std::size_t>(prefix.size(), 3)), 3);
  if (g_trace) logline("lblcmd start " + code + " " + std::to_string(number));
  LblStaBlock& L = LBLSTA;
  std::string refusal;
  const bool section = SECTDEF.ICRSST > 1 || SECTDEF.ITIMST > 1;
  if (L.NLBLRQ >= MAX_REQUESTS) {
    char n[8];
    std::snprintf(n, sizeof n, "%2d", MAX_REQUESTS);
    refusal = "TOO MANY LABEL REQUESTS. CMD,MAX=  " + code + n;
  } else if (section && (code == Word("LPL") || code == Word("LFL"))) {
    refusal = "LPL#/LFL# NOT ALLOWED WITH TIME/CROSS SECTION";
  } else if (!section && (code == Word("LLL") || code == Word("LSN"))) {
    refusal = "LLL#/LSN# NOT ALLOWED WITH PLAN VIEW";
  }
  if (!refusal.empty()) {
    // The message text (90 characters, blank after the text) is drawn at the
    // top of the graphics area, its first 80 characters, and left there for
    // a moment to be read.
    const std::string ctxt90 = pad(refusal, 90);
    g_exec_hooks.grftxt(0, 0, 1, std::string_view(ctxt90).substr(0, 80));
    g_exec_hooks.twait(-3);
  } else {
    L.LBLCOD[L.NLBLRQ] = code;
    L.LBLNUM[L.NLBLRQ] = static_cast<std::int16_t>(number);
    ++L.NLBLRQ;
  }
  if (g_trace) logline("lblcmd end");
}

// Row 2 of the recogniser table: label words.  The request is stored on the
// first pass only (plan view, or the first hour and level of a section);
// the number is the fourth character, 1 to 29.
Rc rec_label_words(ExecCtx& c) {
  const Item& it = c.item(c.i);
  if (!is_label_word(it)) return Rc::NotMine;
  if (c.t == 1 && c.l == 1) {
    const char d = it[3];
    const int n = d >= '0' && d <= '9' ? d - '0' : 0;
    LBLCMD(it.sub(1, 3), std::clamp(n, 1, 29));
  }
  if (c.i == 1 && c.depth == 0) return Rc::EndPen;
  return Rc::Next;
}

}  // namespace zv

// Word families whose handlers are not built yet: they take no item.  The
// file-changing stepping words are the exception: they go to REOPEN.
#include <algorithm>

#include "data/filestep.h"
#include "executor/recognisers.h"

namespace zv {

Rc rec_first_item(ExecCtx&) { return Rc::NotMine; }
void rec_rewrite_pres(ExecCtx&) {}
Rc rec_mode_words(ExecCtx&) { return Rc::NotMine; }
Rc rec_text_words(ExecCtx&) { return Rc::NotMine; }
void rec_rewrite_levels(ExecCtx&) {}
Rc rec_replace_words(ExecCtx&) { return Rc::NotMine; }
Rc rec_constant_operands(ExecCtx&) { return Rc::NotMine; }
Rc rec_diagnostics(ExecCtx&) { return Rc::NotMine; }
Rc rec_geometry_words(ExecCtx&) { return Rc::NotMine; }

// Row 8, file words: "SFIL" and the items beginning "FIL", "FI+" or "FI-"
// change the open data file.  The other stepping words come later.
Rc rec_stepping_words(ExecCtx& c) {
  const Item& it = c.item(c.i);
  const std::string_view v = it.view();
  const bool file_word = it == "SFIL" || v.substr(0, 3) == "FIL" || v.substr(0, 3) == "FI+" || v.substr(0, 3) == "FI-";
  if (!file_word) return Rc::NotMine;
  const std::size_t nxny = static_cast<std::size_t>(std::max(c.nx, 1)) * static_cast<std::size_t>(std::max(c.ny, 1));
  float* plane = nullptr;
  if (static_cast<std::size_t>(c.depth + 1) * nxny <= c.stack.data.size()) plane = c.stack.plane(c.depth, nxny);
  int st = 0;
  REOPEN(v, c.nx, c.ny, plane, st);
  c.status = st;
  if (st == 0) return c.n < 2 ? Rc::EndCleanup : Rc::Next;
  // 99: the file changed to another grid; sections are set up again by the
  // section words, which plan view does not have.
  return Rc::EndReset;
}

}  // namespace zv

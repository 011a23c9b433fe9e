// Word families whose handlers are not built yet: they take no item.
#include "executor/recognisers.h"

namespace zv {

Rc rec_first_item(ExecCtx&) { return Rc::NotMine; }
void rec_rewrite_pres(ExecCtx&) {}
Rc rec_mode_words(ExecCtx&) { return Rc::NotMine; }
Rc rec_text_words(ExecCtx&) { return Rc::NotMine; }
void rec_rewrite_levels(ExecCtx&) {}
Rc rec_label_words(ExecCtx&) { return Rc::NotMine; }
Rc rec_replace_words(ExecCtx&) { return Rc::NotMine; }
Rc rec_display_words(ExecCtx&) { return Rc::NotMine; }
Rc rec_constant_operands(ExecCtx&) { return Rc::NotMine; }
Rc rec_stepping_words(ExecCtx&) { return Rc::NotMine; }
Rc rec_diagnostics(ExecCtx&) { return Rc::NotMine; }
Rc rec_geometry_words(ExecCtx&) { return Rc::NotMine; }

}  // namespace zv

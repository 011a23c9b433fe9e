#pragma once
// The word families DOIT offers each item to, in its dispatch order.  Each
// answers Rc::NotMine for an item that is not one of its words.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/gridstack.h"
#include "common/runsta.h"
#include "common/text.h"
#include "executor/execstate.h"
#include "kernels/fetch.h"

namespace zv {

// Item 1 words that end the call at once ("ANIM", "FULG", "POPT", ...).
Rc rec_first_item(ExecCtx& c);
// "PRES MMSL" rewrites of the group (before the loops).
void rec_rewrite_pres(ExecCtx& c);
// Mode words, point displays and first-item stepping words (item 1).
Rc rec_mode_words(ExecCtx& c);
// Stepping words as item 1 (part of the mode words).
Rc rec_first_item_stepping(ExecCtx& c);
// Text and help-screen words (item 1).
Rc rec_text_words(ExecCtx& c);
// Level/time operator and anomaly rewrites; may change c.n.  expand: false
// after the first section level and time, when only the climatology flag is
// set again.  Answers Rc::EndAbandon when the list would not fit its slots.
Rc rec_rewrite_levels(ExecCtx& c, bool expand);
// Row 2: label words.
Rc rec_label_words(ExecCtx& c);
// Row 3: words replaced by a two-grid operator (processing continues).
Rc rec_replace_words(ExecCtx& c);
// Row 4: display and stack-control words.
Rc rec_display_words(ExecCtx& c);
// "LAST" or "LST" followed by a digit 1 to 9.  A section group whose last
// item is "LAST" (or "LSTn" outside a macro) keeps the section values of
// the previous group instead of clearing them at its first level.
bool is_last_word(const Item& it);
// Row 5: constant operands.
Rc rec_constant_operands(ExecCtx& c);
// A word refused by name: the reason goes to the run log, the message line
// and the batch job's record; answers Rc::EndAbandon (the group is given up).
Rc refuse_word(const std::string& why);
// Row 8: stepping words.
Rc rec_stepping_words(ExecCtx& c);
// Row 9: display requests ("STID", "STIDU", "STWX", "FRNT", "TRAJ").
Rc rec_display_requests(ExecCtx& c);
// Row 10: diagnostic keywords.
Rc rec_diagnostics(ExecCtx& c);
// The words of row 10 that prompt for their constant ("SADC" ... "VPOW").
Rc rec_prompted_constants(ExecCtx& c);
// "VDIF", "VTND", "SDIF", "STND" of row 10.
Rc rec_difference_words(ExecCtx& c);
// Distances (m) of every grid point from (plat, plon) pushed as "DIST";
// operands: the items to the left the word consumed.
Rc distance_grid(ExecCtx& c, float plat, float plon, int operands);
// Mode words again after a file change that answered 99 in a section: item 1
// becomes "TIME" or "CROS"; with no section set up the call ends.
Rc rerun_section_words(ExecCtx& c);
// Row 11: section rotation, map-geometry, storage words, "VECR", "WAIT".
Rc rec_geometry_words(ExecCtx& c);
// The rows that stand on the evaluation's own steps:
// "XLBL" or "XLBB" as item 1 (label lines: nothing to evaluate).
Rc rec_label_line(ExecCtx& c);
// Row 5 as the table runs it: a constant operand taken counts as activity.
Rc rec_constant_words(ExecCtx& c);
// The flag words of FLGSET; a level word in a section must be one the file
// holds for the field before it, and a flag word alone ends the group.
Rc rec_flag_words(ExecCtx& c);
// An operator with fewer grids beneath it than it takes fails, saying what
// it needs.
Rc rec_operands_missing(ExecCtx& c);
// An operator whose operands are on the stack in the wrong kinds (a grid
// where it takes a vector, a vector where it takes a grid) fails naming the
// order that works.
Rc rec_operand_kinds(ExecCtx& c);
// The stack operators of GCMDS; a copy or swap first in its group that
// leaves two grids or vectors to no word fails.
Rc rec_stack_operators(ExecCtx& c);
// Row 10 as the table runs it: a word that made one grid of the whole
// group's grids must leave nothing beneath its result.
Rc rec_diagnostic_words(ExecCtx& c);
// Whatever no other row took, fetched as a field onto the stack.
Rc rec_field_fetch(ExecCtx& c);

using Recogniser = Rc (*)(ExecCtx&);
// After item c.i was taken by `taker` (the depth was d0 before it): what the
// planes it made hold, for rec_operand_kinds.
void note_operands(ExecCtx& c, Recogniser taker, int d0);
// Two fields fetched by name of different kinds (a height and a
// temperature) left as the group's two grids, which the display would take
// for a vector: the group fails naming them and the forms that draw both
// (a DUMP of the two is left as written).
bool unlike_fields_as_vector(ExecCtx& c);

// The recognisers DOIT offers each item to, in this order, until one
// answers other than Rc::NotMine (the field fetch, last, always answers).
inline constexpr Recogniser RECOGNISERS[] = {
    rec_label_line,       rec_label_words,      rec_replace_words,   rec_display_words,
    rec_constant_words,   rec_flag_words,       rec_operands_missing, rec_operand_kinds,
    rec_stack_operators,  rec_stepping_words,   rec_display_requests, rec_diagnostic_words,
    rec_geometry_words,   rec_field_fetch};

// The title lines of a display drawn from no grid of the stack (trajectory,
// station weather): the plan view's default lines and the line's label
// requests, without the grid statistics line (no grid of this line has
// statistics to show).
void write_title_lines(ExecCtx& c);

// Endings of a word of rows 10 and 11: taken (go on with the next item) or
// failed; both count as activity.
inline Rc word_taken(ExecCtx& c) {
  c.activity = 205;
  return Rc::Next;
}
// A computed field (THTE, ...) that failed unexplained at a pressure level
// the file lacks: the level is said, with the file's levels.
void name_missing_level(std::string_view word);
inline Rc word_failed(ExecCtx& c) {
  c.activity = 205;
  // A geometry grid the routine found missing is said with the word.
  name_geometry_word(c.item(c.i).trimmed());
  name_missing_level(c.item(c.i).trimmed());
  return Rc::Fail;
}

// Plane k (1-based) of the grid stack, or null when it does not fit.
float* stack_plane_or_null(ExecCtx& c, int k);

// FLGSET answers Rc::NotMine (not a flag word), Rc::Applied (taken),
// Rc::EndGroup (taken, the end of the group) or Rc::EndAbandon (abandon the
// group).
Rc FLGSET(GridStack& stack, int nx, int ny, std::int16_t& depth, std::span<Item> items,
           std::span<char> delims, int i, int& skip);

}  // namespace zv

#pragma once
// DOIT: evaluate one command group on the grid stack and hand the result to a
// display.  MASKDOIT: fold the mask terms of a masked line into the mask grid.
#include <cstdint>
#include <span>
#include <string>

#include "common/gridstack.h"
#include "common/text.h"
#include "executor/makemask.h"

namespace zv {

// The four caller-owned ensemble accumulators (NX*NY each, kept between calls).
struct EnsAccum {
  std::span<float> a1, a2, a3, a4;
};

// A mask term evaluated by the item loop (MASKDOIT): where a group would be
// displayed, its grid is folded into the mask grid instead.
struct MaskFold {
  std::span<std::int32_t> mask;  // the line's mask grid
  std::string op = "AND ";       // the term's operator, four characters
  bool positive = false;         // the two mask flags of the line
  bool negative = false;
  std::span<float> scratch;      // room for the plane MAKEMASK clips
  MaskBounds bounds;             // the term's bounds, set by its bound words
  bool go_on = false;            // out: folded in plan view, the next term follows
  bool collected = false;        // out: an ensemble member before the last was added
};

// How one evaluation runs.  The executor's own command lines use the
// defaults; the section set-ups run the lines of a section's default command
// set through the same loop with command_set on.
struct DoitOptions {
  // A line of a section's default command set: no mode words (a set-up
  // never sets up a section again), and a failed line is written to the run
  // log ("CROSS SECTION ERROR - NO DATA FOR CNTR/VCTR" in a cross section).
  bool command_set = false;
  // Out: the set ends after this line (a flag word or a label word alone,
  // or a flag word that ends the evaluation).
  bool end_set = false;
  // A mask term: no first-item, mode or display-request words, no frame
  // changes, and the result folded into the mask grid (see MaskFold).
  MaskFold* fold = nullptr;
};

// items/delims: the group, item 1 first (DOIT rewrites entries).
// item_count: item slots filled by the interpreter.
// line_items/line_delims: the whole line (handed to the labels and sections).
// stack: the grid stack (planes of nx*ny values; STKNAM).
// mask: one 4-byte logical per point (TRUE = -1, bit 0 tested); may be empty.
// status: in = macro flag (1 from a macro file, else 0); out = 0, 11, or the
//         status of a display/file routine that ended the group (e.g. 998).
void DOIT(std::span<Item> items, std::span<char> delims, int item_count,
          std::span<const Item> line_items, std::span<const char> line_delims,
          GridStack& stack, int nx, int ny, const EnsAccum& acc,
          std::span<std::int32_t> mask, int& status);
void DOIT(std::span<Item> items, std::span<char> delims, int item_count,
          std::span<const Item> line_items, std::span<const char> line_delims,
          GridStack& stack, int nx, int ny, const EnsAccum& acc,
          std::span<std::int32_t> mask, int& status, DoitOptions& options);

// mask_text: the text from "POSMASK"/"NEGMASK" to the end of the line.
// mask: nx*ny logicals, set up here.  nx, ny: restored on return.
// status: in = macro flag; out = status of the last term.
void MASKDOIT(std::string& mask_text, std::span<std::int32_t> mask, int& nx,
              int& ny, int& status);

}  // namespace zv

#pragma once
// The state one command line shares between its groups.  The groups of a
// line ("HGHT 500&TEMP 850", "HGHT 500/SFHR 12") run last first, each
// through DOIT; whether the line starts a new picture or overlays the one
// before it is the line's decision, not a group's: a group that ends in
// "&" is drawn over what the groups before it drew, and on a new picture
// when none of them drew anything (a setting, an area).
#include <span>

#include "common/text.h"

namespace zv {

struct LineState {
  bool open = false;     // a line is being run (the interpreter's group loop)
  bool overlay = false;  // the line asks to overlay the picture before it
  bool drawn = false;    // a group of the line has drawn on its picture
  int groups_left = 0;   // groups of the line still to run after this one
  bool titled = false;   // a group of the line has written its title lines
};

// The line being run (open false outside the interpreter's group loop:
// a section's default set, an animation frame).
const LineState& current_line();

// A group of the current line has drawn.
void line_drew();

// A group of the current line has written the picture's title lines.
void line_titled();

// The groups of the current line still to run after the one starting now.
void line_groups_left(int n);

// Whether a line asks to overlay the picture before it: its first word is
// "OLAY" or it ends in "&".
bool line_asks_overlay(std::span<const Item> items, std::span<const char> delims);

// The guard of one line: the line state lives from its construction to
// its end, on every way out of the group loop; a nested line (a macro run
// from a line) gets its own and gives the outer one back.  At its end the
// label requests of the line that no title lines of its groups took (the
// groups run after the last one that drew drew nothing) are written on the
// line's picture (`ExecHooks::line_labels`).
class LineScope {
 public:
  LineScope(std::span<const Item> items, std::span<const char> delims);
  ~LineScope();
  LineScope(const LineScope&) = delete;
  LineScope& operator=(const LineScope&) = delete;

 private:
  LineState outer_;
};

// The guard of lines run inside a group but no part of its line (the
// default command set a section set-up draws its frame with): no line is
// open while it lives, and the outer line is back at its end.
class OutsideLine {
 public:
  OutsideLine();
  ~OutsideLine();
  OutsideLine(const OutsideLine&) = delete;
  OutsideLine& operator=(const OutsideLine&) = delete;

 private:
  LineState outer_;
};

}  // namespace zv

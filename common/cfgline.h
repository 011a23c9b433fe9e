#pragma once
// The settings-line reader: every reader of USER/ZORVCFG.DAT and of the other
// line-addressed settings files takes a text item through it, so a quoted
// item ("OBS\") reads the same everywhere.
#include <string>
#include <string_view>

#include "common/recfile.h"

namespace zv {

// Parse one line for its first free-text item.  Returns 1 with a value, 0 for
// a null item (leading comma or slash: field unchanged), -1 when the line
// holds no item at all.  A quoted item keeps its blanks; a doubled quote
// inside it stands for one quote.
int parse_free_item(std::string_view line, std::string& value);
// Free text (T): the first list item from the current line on.  Returns IO_OK
// when a value was found (*got true) or the item was null/ended by a slash
// (*got false); IO_EOF when the file ended while looking for an item.  A line
// without any item makes the reader go on to the following lines.
int read_free_text(TextFile& f, std::string& value, bool* got);

// The text item of line n of USER/ZORVCFG.DAT, read with read_free_text.
// False (value cleared) when the file cannot be opened, ends before line n or
// the item is null.
bool settings_text(int n, std::string& value);

}  // namespace zv

#pragma once
// Title-label requests of a command line ("LTM1", "LPL2", ...): checked
// against the display kind and kept in LBLSTA for the labels of the next
// display.
#include <span>
#include <string_view>

#include "common/text.h"

namespace zv {

// The title lines of a display that draws no grid (station weather, a
// trajectory): the lines the plan view writes (the label requests of the
// line among them), on a page of their own when the display began a new
// picture, and without the statistics line, which would describe a grid
// drawn before.
void write_gridless_labels(int label_flag, std::span<const Item> items, std::span<const char> delims,
                           bool new_picture);

// LBLCMD: adds the request prefix (3 characters) with its number to the
// request table; a thirteenth request, "LPL"/"LFL" in a section and
// "LLL"/"LSN" in plan view are refused as graphics text (with a pause) and
// leave the table as it was.
void LBLCMD(std::string_view prefix, int number);

}  // namespace zv

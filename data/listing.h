#pragma once
// The contents listing of the current data file at the current forecast hour
// (dialog 102 "Grid File Contents" or pages on the graphics window).
#include <string>
#include <vector>

namespace zv {

// MGRDLST(status): 0 done and the current lists written, 1 done but SAVLVTM
// failed, 999 TEMP.DAT could not be opened.  list_word: the listing runs for
// the "LIST" word, which shows no listing window for a file already open.
void MGRDLST(int& status, bool list_word = false);

// The lines of the last listing (as written to TEMP.DAT) and the dialog text
// built from them (for the toolbar button and for tests).
const std::vector<std::string>& listing_lines();
const std::string& listing_dialog_text();

// Lines per page of the graphics display for R text rows: R - 17, at least 1.
int listing_page_lines(int rows);

}  // namespace zv

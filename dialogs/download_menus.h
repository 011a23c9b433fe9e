#pragma once
// The download items of the File menu: a category list, then the selection
// list of the chosen category, both read from GRIB/USER; the chosen
// selection is handed to the downloader FETCHWX as "<selection>.DAT".
#include <string>
#include <vector>

namespace zv {

// Shows the category list of a download menu item (40017, 40021, 40022,
// 40023, 40025, 40039, 40041, 40043) and goes on to the selection list of
// the chosen category.  A missing category list is reported with its name.
void CREATEDLMENU1(int id);
// The selection list of category line `line` (from 1) of menu item `id`;
// a chosen selection starts the downloader.  status 0, or 999 when the
// list was cancelled or the choice refused.
void CREATEDLMENU2(int line, int id, int& status);

// GRIB/USER/<prefix>nnn: the selection list of category line `line` of
// menu item `id` ("" for an unknown item).
std::string selection_list_name(int id, int line);
// GRIB/USER/<NAME>.LST of menu item `id` ("" for an unknown item).
std::string category_list_name(int id);
// The downloader's argument vector for a chosen selection line: the text
// from its first to its last non-blank character, with ".DAT" added, as
// one argument.  Empty when the name cannot be a file name (a folder
// separator or a control character).
std::vector<std::string> fetch_arguments(const std::string& line);

}  // namespace zv

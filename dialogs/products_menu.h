#pragma once
// The Products menu: its items from MACROS/CMDMENU.LST, and for a chosen
// item the list of its macros from MACROS/Cmdmenu.nnn.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr int PRODUCTS_MENU = 50000;
inline constexpr int LAST_PRODUCTS_ID = 59998;
inline constexpr std::size_t PRODUCTS_LINE_CHARS = 75;

// Fills the Products menu (the submenu with the id base) from
// MACROS/CMDMENU.LST: the item of line i gets the id base + 100*i, a
// "----" line is a separator, the last line of the file is no item.
// Earlier run-time items are removed first, so a rebuild starts afresh.
void CREATEPRODMENU(int base);
// Shows the macros of the Products item with menu id `id` (dialog 114) and
// returns the chosen entry's number in choice and its macro name in name;
// choice -999 when the list was cancelled.
void CREATECOMMANDMENU(int id, int& choice, std::string& name);

// The lines of a list file, each cut to 75 characters (CR and a leading
// byte-order mark removed); false when the file cannot be opened.
bool read_menu_lines(const std::string& path, std::vector<std::string>& lines);
// Lines padded to the length of the longest one (without trailing blanks),
// so the columns line up in a fixed-pitch list.
std::vector<std::string> pad_to_longest(const std::vector<std::string>& lines);
// The macro name of a chosen line: 20 characters from its first non-blank,
// trailing blanks removed.
std::string macro_name(std::string_view line);
// MACROS/Cmdmenu.nnn for a Products menu id.
std::string command_list_name(int id);

}  // namespace zv

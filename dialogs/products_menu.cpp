// The Products menu and the macro list of its items.
#include "dialogs/products_menu.h"

#include <cstdio>
#include <fstream>

#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"

namespace zv {

namespace {
constexpr int DLG_COMMANDS = 114, F_COMMANDS = 1081, B_COMMANDS_OK = 1082;
constexpr int CHOICE_CANCELLED = -999;
constexpr std::size_t MACRO_NAME_CHARS = 20;
// Items from line 100 on would get ids beyond the range the main window
// hands to the Products menu.
constexpr int MAX_PRODUCT_ITEMS = (LAST_PRODUCTS_ID - PRODUCTS_MENU) / 100;
// A list file is a few lines; the cap only bounds a file that is no list.
constexpr std::size_t MAX_LIST_LINES = 10000;
}  // namespace

bool read_menu_lines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  kit::str::skip_bom(in);
  std::string line;
  while (lines.size() < MAX_LIST_LINES && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > PRODUCTS_LINE_CHARS) line.resize(PRODUCTS_LINE_CHARS);
    for (char& c : line)
      if (c == '\t') c = ' ';
    lines.push_back(line);
  }
  return true;
}

std::vector<std::string> pad_to_longest(const std::vector<std::string>& lines) {
  std::size_t width = 0;
  for (const std::string& l : lines) width = std::max(width, rtrim(l).size());
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& l : lines) out.push_back(pad(rtrim(l), width));
  return out;
}

std::string macro_name(std::string_view line) {
  std::string_view t = ltrim(line);
  if (t.size() > MACRO_NAME_CHARS) t = t.substr(0, MACRO_NAME_CHARS);
  return std::string(rtrim(t));
}

std::string command_list_name(int id) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "MACROS/Cmdmenu.%03d", (id - PRODUCTS_MENU) / 100);
  return buf;
}

void CREATEPRODMENU(int base) {
  if (g_trace) logline("CreateProdMenu START " + std::to_string(base));
  kit::clear_menu_items(base);
  std::vector<std::string> lines;
  if (!read_menu_lines(resolve("MACROS/CMDMENU.LST"), lines)) {
    logline("CREATEPRODMENU: MACROS/CMDMENU.LST COULD NOT BE OPENED - NO PRODUCTS");
  } else {
    // The last line of the file is no item.
    if (!lines.empty()) lines.pop_back();
    if (static_cast<int>(lines.size()) > MAX_PRODUCT_ITEMS) {
      logline("CREATEPRODMENU: " + std::to_string(lines.size() - MAX_PRODUCT_ITEMS) +
              " LINES OF MACROS/CMDMENU.LST AFTER LINE " + std::to_string(MAX_PRODUCT_ITEMS) + " IGNORED");
      lines.resize(MAX_PRODUCT_ITEMS);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (rtrim(lines[i]) == "----")
        kit::insert_menu_separator(base);
      else
        kit::insert_menu_item(base, base + 100 * static_cast<int>(i + 1), rtrim(lines[i]));
    }
  }
  if (g_trace) logline("CreateProdMenu END");
}

void CREATECOMMANDMENU(int id, int& choice, std::string& name) {
  if (g_trace) logline("CreateCommandMenu START");
  choice = CHOICE_CANCELLED;
  const std::string file = command_list_name(id);
  std::vector<std::string> lines;
  if (!read_menu_lines(resolve(file), lines)) logline("CREATECOMMANDMENU: " + file + " COULD NOT BE OPENED");
  std::vector<std::string> entries = pad_to_longest(lines);
  entries.push_back(entries.empty() ? std::string() : std::string(entries.front().size(), ' '));
  for (;;) {
    if (!kit::dialog_load(DLG_COMMANDS)) break;
    kit::put_options(F_COMMANDS, entries);
    kit::put_option(F_COMMANDS, 0);
    const int button = kit::dialog_show(kit::ShowMode::Modal);
    const int k = kit::get_option(F_COMMANDS);
    kit::dialog_unload(DLG_COMMANDS);
    if (button != B_COMMANDS_OK) break;
    const std::string text = k >= 1 && k <= static_cast<int>(entries.size()) ? entries[k - 1] : std::string();
    // An entry beginning with blanks (a heading, the empty last entry, or
    // nothing chosen) is no macro: the list is shown again.
    if (rtrim(pad(text, 4)).empty()) continue;
    name = macro_name(text);
    choice = k;
    break;
  }
  if (g_trace) logline("CreateCommandMenu END");
}

}  // namespace zv

// Download categories and selections, and the start of the downloader.
#include "dialogs/download_menus.h"

#include <cstdio>
#include <string_view>

#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "dialogs/outside_programs.h"
#include "dialogs/products_menu.h"
#include "kit/kit.h"
#include "kit/menuids.h"

namespace zv {

namespace {

// Runs a two-step choice for a download menu item: the category list, then the selection list of
// the chosen category, whose chosen name goes to the downloader. A table row gives each menu item
// the base name of its list files and the dialog, list and OK button ids of both steps.
// CREATEDLMENU1 passes the 1-based entry number to CREATEDLMENU2, which makes it the extension of
// the next file, so the order of the category entries decides which selection list opens.
struct DownloadItem {
  int id;
  const char* name;  // list files GRIB/USER/<name>.LST and <name>.nnn
  int cat_dialog, cat_list, cat_ok;
  int sel_dialog, sel_list, sel_ok;
};

// A menu id without a row here gets no lists: item_of returns null and CREATEDLMENU1 only logs it.
// The five GRIB rows share dialogs 115 and 116 and differ just in the file name.
constexpr DownloadItem GRIB_LISTS[] = {
    {kit::kMenuDownloadWafs, "WAFSGDL", 115, 1084, 1086, 116, 1085, 1088},
    {kit::kMenuDownloadRegular, "REGGDL", 115, 1084, 1086, 116, 1085, 1088},
    {kit::kMenuDownloadMos, "MOSGDL", 115, 1084, 1086, 116, 1085, 1088},
    {kit::kMenuDownloadEnsemble, "EREGGDL", 115, 1084, 1086, 116, 1085, 1088},
    {kit::kMenuDownloadEnsembleWafs, "EWAFSGDL", 115, 1084, 1086, 116, 1085, 1088},
    {kit::kMenuDownloadTextObs, "OBSDL", 122, 1113, 1114, 123, 1116, 1117},
    {kit::kMenuDownloadBufrObs, "BUFROBSDL", 145, 1624, 1625, 146, 1627, 1628},
    {kit::kMenuDownloadFronts, "FRNTDL", 138, 1575, 1576, 139, 1578, 1579},
};

constexpr int MAX_LIST_LINES = 1000;
constexpr int CANCELLED = 999;

const DownloadItem* item_of(int id) {
  for (const DownloadItem& d : GRIB_LISTS)
    if (d.id == id) return &d;
  return nullptr;
}

// The lines of a list, at most 1000 (the rest logged and left out), padded
// and followed by one blank entry.
std::vector<std::string> list_entries(const std::string& file, std::vector<std::string>& lines,
                                      const char* routine) {
  if (lines.size() > static_cast<std::size_t>(MAX_LIST_LINES)) {
    // The surplus is counted before the resize below: 1203 lines log 203 as ignored.
    logline(std::string(routine) + ": " + std::to_string(lines.size() - MAX_LIST_LINES) + " LINES OF " + file +
            " AFTER LINE " + std::to_string(MAX_LIST_LINES) + " IGNORED");
    lines.resize(MAX_LIST_LINES);
  }
  std::vector<std::string> entries = pad_to_longest(lines);
  // The blank entry takes the width of the padded ones; a list without lines still gets one entry,
  // four blanks wide.
  entries.push_back(entries.empty() ? std::string(4, ' ') : std::string(entries.front().size(), ' '));
  return entries;
}

// Shows a list until an entry is chosen whose first four characters are not
// all blank; its 1-based number, or 0 when the list was cancelled.
int choose_entry(int dialog, int list, int ok, const std::vector<std::string>& entries) {
  // The dialog is unloaded after each showing, so each pass loads and fills it afresh. OK on
  // nothing or on a blank entry shows the list again; another button ends the loop with 0.
  for (;;) {
    if (!kit::dialog_load(dialog)) {
      logline("DOWNLOAD: DIALOG " + std::to_string(dialog) + " NOT AVAILABLE");
      return 0;
    }
    kit::put_options(list, entries);
    kit::put_option(list, 0);
    const int button = kit::dialog_show(kit::ShowMode::Modal);
    // Read before the unload, while the list field still exists.
    const int k = kit::get_option(list);
    kit::dialog_unload(dialog);
    if (button != ok) return 0;
    if (k < 1 || k > static_cast<int>(entries.size())) continue;
    // Padding first lets an entry shorter than four characters pass through substr: "AB" is
    // accepted, while an entry that starts with four blanks is refused even when text follows
    // them.
    if (rtrim(pad(entries[k - 1], 4).substr(0, 4)).empty()) continue;
    return k;
  }
}

}  // namespace

std::string category_list_name(int id) {
  const DownloadItem* d = item_of(id);
  return d ? std::string("GRIB/USER/") + d->name + ".LST" : std::string();
}

std::string selection_list_name(int id, int line) {
  const DownloadItem* d = item_of(id);
  if (!d || line < 1) return {};
  char nnn[16];
  std::snprintf(nnn, sizeof nnn, "%03d", line);
  return std::string("GRIB/USER/") + d->name + "." + nnn;
}

std::vector<std::string> fetch_arguments(const std::string& line) {
  const std::string name(trim(line));
  // The name is tested after trimming and before the extension is added, so " GFS05 " becomes the
  // two arguments FETCHWX and GFS05.DAT, and a blank inside a name stays within one argument.
  if (!plain_file_name(name)) return {};
  return {"FETCHWX", name + ".DAT"};
}

void CREATEDLMENU1(int id) {
  if (g_trace) logline("CreateDLMenu1 START " + std::to_string(id));
  const DownloadItem* d = item_of(id);
  std::vector<std::string> lines;
  if (!d) {
    logline("CREATEDLMENU1: NO DOWNLOAD LIST FOR MENU ITEM " + std::to_string(id));
  } else if (const std::string file = category_list_name(id); !read_menu_lines(resolve(file), lines)) {
    logline("CREATEDLMENU1: " + file + " COULD NOT BE OPENED");
    // Lists ship for some items only: the box says what to write for the others.
    const std::string stem = file.substr(0, file.size() - 4);
    kit::message_box("File Error",
                     "The download list " + file + " could not be opened.\n\nWrite it to use this item: one "
                     "category a line; for category N a list " + stem + ".00N (001, 002, ...) of selections, one "
                     "a line, each the name of a selection file GRIB/USER/NAME.DAT without its .DAT (see the "
                     "user guide, FETCHWX).",
                     kit::MsgButtons::Ok, kit::MsgIcon::Exclamation);
  } else {
    const std::vector<std::string> entries = list_entries(file, lines, "CREATEDLMENU1");
    if (const int k = choose_entry(d->cat_dialog, d->cat_list, d->cat_ok, entries); k > 0) {
      int status = 0;
      // The status is not looked at: cancelling the second list ends the menu item and does not
      // bring the category list back.
      CREATEDLMENU2(k, id, status);
    }
  }
  if (g_trace) logline("CreateDLMenu1 END");
}

void CREATEDLMENU2(int line, int id, int& status) {
  if (g_trace) logline("CreateDLMenu2 START");
  // Set first, so that an unknown item, a cancelled list and a refused name all leave 999; only
  // the branch that starts the downloader changes it.
  status = CANCELLED;
  const DownloadItem* d = item_of(id);
  const std::string file = selection_list_name(id, line);
  if (d && !file.empty()) {
    std::vector<std::string> lines;
    // A list that cannot be opened is logged and the dialog still comes up. With no lines it holds
    // just the blank entry, which choose_entry does not accept, so only cancelling leaves it.
    if (!read_menu_lines(resolve(file), lines)) logline("CREATEDLMENU2: " + file + " COULD NOT BE OPENED");
    const std::vector<std::string> entries = list_entries(file, lines, "CREATEDLMENU2");
    if (const int k = choose_entry(d->sel_dialog, d->sel_list, d->sel_ok, entries); k > 0) {
      const std::vector<std::string> argv = fetch_arguments(entries[k - 1]);
      if (argv.empty()) {
        refuse_input("CREATEDLMENU2", "The selection \"" + std::string(trim(entries[k - 1])) +
                                          "\" cannot be handed to the downloader: a selection name holds no "
                                          "folder separator and no control character.");
      } else {
        start_outside_program(argv);
        status = 0;
      }
    }
  }
  if (g_trace) logline("CreateDLMenu2 END");
}

}  // namespace zv

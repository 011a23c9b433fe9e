// The dialogs layer's entries in the shell's dialog hooks.
#include "dialogs/install_dialogs.h"

#include "dialogs/display_dialogs.h"
#include "dialogs/download_menus.h"
#include "dialogs/ingest.h"
#include "dialogs/products_menu.h"
#include "dialogs/menu_dialogs.h"
#include "dialogs/outside_programs.h"
#include "dialogs/properties.h"
#include "dialogs/selmap_draw.h"
#include "plot/map/mapdraw.h"
#include "shell/dialog_hooks.h"

namespace zv {

// Connects the shell to the dialogs by filling its hook table, so that the shell can call them
// without including their headers. The entries are small forwarding lambdas without state, and
// references such as status, command text and grid sizes pass straight through to the caller's
// variables. One pointer outside the table, the label drawing of the selection windows, is set
// here as well.
void install_dialogs() {
  DialogHooks& h = dialog_hooks();
  h.MENUSPECSFORECASTENTRY = [](int& st) { MENUSPECSFORECASTENTRY(st); };
  h.MENUSPECSVERTICALENTRY = [](int& st) { MENUSPECSVERTICALENTRY(st); };
  h.CHANGEFORECASTFILE = [](GridStack& stack, int& nx, int& ny) { CHANGEFORECASTFILE(stack, nx, ny); };
  h.CREATEPRODMENU = [](int base) { CREATEPRODMENU(base); };
  // the selection windows draw degree labels through the device-2 pen
  g_plotmapselect = [](float x, float y, int pen) { PLOTMAPSELECT(x, y, pen); };
  h.CREATECOMMANDMENU = [](int id, int& choice, std::string& name) { CREATECOMMANDMENU(id, choice, name); };
  h.PROPERTIESCONFIG = [] { PROPERTIESCONFIG(); };
  h.CREATEDLMENU1 = [](int id) { CREATEDLMENU1(id); };
  // Unlike its neighbours this entry opens no menu or dialog by its name; it forwards to the
  // outside-programs code that the download and ingest dialogs use for their launches.
  h.programs_at_end = [] { outside_programs_at_end(); };
  h.INGESTGRIB = [](int kind) { INGESTGRIB(kind); };
  h.INGESTOBS = [] { INGESTOBS(); };
  h.MENUDISPLAYPLANENTRY = [](std::string& cmd, int& st) { MENUDISPLAYPLANENTRY(cmd, st); };
  h.MENUDISPLAYCROSSENTRY = [](std::string& cmd, int& st) { MENUDISPLAYCROSSENTRY(cmd, st); };
  h.MENUDISPLAYTIMEENTRY = [](std::string& cmd, int& st) { MENUDISPLAYTIMEENTRY(cmd, st); };
  h.MENUDISPLAYSNDHDOBUFTRJENTRY = [](std::string& cmd, int& st) { MENUDISPLAYSNDHDOBUFTRJENTRY(cmd, st); };
}

}  // namespace zv

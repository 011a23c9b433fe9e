#pragma once
// The dialogs and selection windows the main loop opens live in a higher
// layer (dialogs/); they reach the shell through these replaceable
// functions, which the dialogs layer installs at start-up.  Until then each
// default writes nothing and answers "cancel" (or does nothing), with one
// run-log line saying what was not available.
#include <functional>
#include <string>

#include "common/gridstack.h"

namespace zv {

struct DialogHooks {
  // Display dialogs: on confirmation they write MACROS/0000.CMD, put "0000."
  // into cmdbuf and set status 0; any other status: nothing to run.
  std::function<void(std::string& cmdbuf, int& status)> MENUDISPLAYPLANENTRY;
  std::function<void(std::string& cmdbuf, int& status)> MENUDISPLAYCROSSENTRY;
  std::function<void(std::string& cmdbuf, int& status)> MENUDISPLAYTIMEENTRY;
  std::function<void(std::string& cmdbuf, int& status)> MENUDISPLAYSNDHDOBUFTRJENTRY;
  std::function<void(int& status)> MENUSPECSFORECASTENTRY;
  std::function<void(int& status)> MENUSPECSVERTICALENTRY;
  std::function<void(GridStack& stack, int& nx, int& ny)> CHANGEFORECASTFILE;
  std::function<void()> PROPERTIESCONFIG;
  std::function<void(int kind)> INGESTGRIB;
  std::function<void()> INGESTOBS;
  std::function<void(int menu_id)> CREATEDLMENU1;
  // The macro name of a Products entry; status -999: nothing chosen.
  std::function<void(int menu_id, int& status, std::string& name)> CREATECOMMANDMENU;
  // Fill the Products menu (id 50000) from MACROS/CMDMENU.LST.
  std::function<void(int menu_id)> CREATEPRODMENU;
  // At the program's end: the programs the menus started that still run
  // are named (they go on after the program ends).
  std::function<void()> programs_at_end;

  DialogHooks() { reset(); }
  void reset();
};

DialogHooks& dialog_hooks();

}  // namespace zv

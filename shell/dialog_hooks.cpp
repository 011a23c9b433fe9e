// Defaults of the dialog hooks: write nothing, answer cancel.
#include "shell/dialog_hooks.h"

#include "common/runlog.h"
#include "shell/ui.h"

namespace zv {

DialogHooks& dialog_hooks() {
  static DialogHooks h;
  return h;
}

namespace {
// A menu item or button whose dialog is not built yet: the run log names the
// routine, the person sees a box saying what is missing.
void na(const char* name, const char* what) {
  logline(std::string(name) + " NOT AVAILABLE");
  ui_message(std::string(what) + " is not available in this version of ZORVANTIX.", "Not available", 1);
}
// A dialog the program has (dialogs/install_dialogs.h) but that was not
// installed in this process (a test of the shell alone): one run-log line,
// then cancel.
void uninstalled(const char* name) { logline(std::string(name) + " NOT INSTALLED"); }
}  // namespace

void DialogHooks::reset() {
  MENUDISPLAYPLANENTRY = [](std::string&, int& st) { na("MENUDISPLAYPLANENTRY", "The plan-view display dialog"), st = -999; };
  MENUDISPLAYCROSSENTRY = [](std::string&, int& st) { na("MENUDISPLAYCROSSENTRY", "The cross-section display dialog"), st = -999; };
  MENUDISPLAYTIMEENTRY = [](std::string&, int& st) { na("MENUDISPLAYTIMEENTRY", "The time-section display dialog"), st = -999; };
  MENUDISPLAYSNDHDOBUFTRJENTRY = [](std::string&, int& st) { na("MENUDISPLAYSNDHDOBUFTRJENTRY", "The sounding, hodograph, Bufkit and trajectory dialog"), st = -999; };
  MENUSPECSFORECASTENTRY = [](int& st) { uninstalled("MENUSPECSFORECASTENTRY"), st = -999; };
  MENUSPECSVERTICALENTRY = [](int& st) { uninstalled("MENUSPECSVERTICALENTRY"), st = -999; };
  CHANGEFORECASTFILE = [](GridStack&, int&, int&) { uninstalled("CHANGEFORECASTFILE"); };
  PROPERTIESCONFIG = [] { uninstalled("PROPERTIESCONFIG"); };
  INGESTGRIB = [](int) { na("INGESTGRIB", "GRIB data conversion"); };
  INGESTOBS = [] { na("INGESTOBS", "Observation data conversion"); };
  CREATEDLMENU1 = [](int) { na("CREATEDLMENU1", "Data download"); };
  CREATECOMMANDMENU = [](int, int& st, std::string& name) {
    uninstalled("CREATECOMMANDMENU");
    name.clear();
    st = -999;
  };
  CREATEPRODMENU = [](int) { uninstalled("CREATEPRODMENU"); };
  programs_at_end = [] {};
}

}  // namespace zv

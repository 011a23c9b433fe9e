// Defaults of the dialog hooks: write nothing, answer cancel.
#include "shell/dialog_hooks.h"

#include "common/runlog.h"

namespace zv {

DialogHooks& dialog_hooks() {
  static DialogHooks h;
  return h;
}

namespace {
void na(const char* name) { logline(std::string(name) + " NOT AVAILABLE"); }
}  // namespace

void DialogHooks::reset() {
  MENUDISPLAYPLANENTRY = [](std::string&, int& st) { na("MENUDISPLAYPLANENTRY"), st = -999; };
  MENUDISPLAYCROSSENTRY = [](std::string&, int& st) { na("MENUDISPLAYCROSSENTRY"), st = -999; };
  MENUDISPLAYTIMEENTRY = [](std::string&, int& st) { na("MENUDISPLAYTIMEENTRY"), st = -999; };
  MENUDISPLAYSNDHDOBUFTRJENTRY = [](std::string&, int& st) { na("MENUDISPLAYSNDHDOBUFTRJENTRY"), st = -999; };
  MENUSPECSFORECASTENTRY = [](int& st) { na("MENUSPECSFORECASTENTRY"), st = -999; };
  MENUSPECSVERTICALENTRY = [](int& st) { na("MENUSPECSVERTICALENTRY"), st = -999; };
  CHANGEFORECASTFILE = [](GridStack&, int&, int&) { na("CHANGEFORECASTFILE"); };
  PROPERTIESCONFIG = [] { na("PROPERTIESCONFIG"); };
  INGESTGRIB = [](int) { na("INGESTGRIB"); };
  INGESTOBS = [] { na("INGESTOBS"); };
  CREATEDLMENU1 = [](int) { na("CREATEDLMENU1"); };
  CREATECOMMANDMENU = [](int, int& st, std::string& name) {
    na("CREATECOMMANDMENU");
    name.clear();
    st = -999;
  };
  CREATEPRODMENU = [](int) {
    if (g_trace) logline("CREATEPRODMENU NOT AVAILABLE");
  };
}

}  // namespace zv

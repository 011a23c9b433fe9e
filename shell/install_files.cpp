// The data layer's file stepping, deletion and contents listing, wired to the
// shell: the interpreter's DELETE and listing services and the hooks the data
// layer reaches the command bar and text window through.
#include <string>

#include "common/hooks_exec.h"
#include "common/hooks_files.h"
#include "data/filestep.h"
#include "data/listing.h"
#include "kit/kit.h"
#include "shell/history.h"
#include "shell/interp_services.h"
#include "shell/winsvc.h"

namespace zv {

void install_file_services() {
  InterpServices& s = interp_services();
  s.GRDDELETE = [](GridStack&, int, int, int& status) { zv::GRDDELETE(status); };
  s.MGRDLST = [](int& status) { zv::MGRDLST(status); };

  ExecHooks& e = g_exec_hooks;
  e.lstfil = [] { zv::LSTFIL(); };
  e.mgrdlst = [](int& status) { zv::MGRDLST(status, true); };

  FileHooks& f = g_file_hooks;
  f.getcommand = [] {
    std::string text;
    int st = 0;
    GETCOMMAND(text, st);
    return text;
  };
  f.blqdxln = [](int row) {
    if (interp_services().BLQDXLN) interp_services().BLQDXLN(row);
  };
  f.clrscrn = [] { CLRSCRN(); };
  f.wtspecln = [] {
    if (interp_services().WTSPECLN) interp_services().WTSPECLN();
  };
  f.listing_dialog = [](std::string_view text) {
    if (!kit::dialog_load(102)) return;
    kit::put_string(1122, text);
    kit::dialog_show_beside();
  };
}

}  // namespace zv

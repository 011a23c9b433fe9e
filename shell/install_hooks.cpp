// The shell's services behind the lower layers' hooks.
#include "shell/install_hooks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "shell/cstmgrid.h"
#include "common/hooks_map.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/hooks_product.h"
#include "data/derive_standin.h"
#include "data/stogrid.h"
#include "diagnostics/install.h"
#include "display/doqcon_install.h"
#include "gempak/gdinfo.h"
#include "shell/interp_services.h"
#include "kit/kit.h"
#include "shell/alias.h"
#include "shell/history.h"
#include "shell/tokenise.h"
#include "shell/messages.h"
#include "shell/screentext.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"
#include "display/colorbar.h"
#include "plot/map/mapwin.h"
#include "display/doqcon.h"
#include "plot/projections/geomgrid.h"
#include "plot/regrid/ipolates.h"
#include "shell/winsvc.h"
#include "shell/startup.h"
#include "shell/dialog_hooks.h"
#include "shell/pages.h"
#include "shell/sectcmds.h"
#include "shell/progress.h"
#include "sounding/bufkit.h"
#include "sounding/hodocmd.h"
#include "sounding/skewt.h"
#include "sounding/tephigram_cmd.h"
#include "sounding/trajectory.h"
#include "common/panels.h"

namespace zv {

namespace {

kit::MsgIcon icon_of(int icon) {
  return icon == 1 ? kit::MsgIcon::Stop : icon == 2 ? kit::MsgIcon::Exclamation : kit::MsgIcon::None;
}

void message_line(std::string_view text, int row, int mode) {
  std::string line;
  WTQDXMSG(line, text, row, mode);
}

}  // namespace

int skewt_keeping_image(std::span<float> grid, int nx, int ny, std::string_view cmdarg, int kind) {
  const int st = SKEWT(grid, nx, ny, cmdarg, kind);
  if (st == 0) WINSAVELOAD(1);
  return st;
}

int bufkit_restoring_image(std::span<float> grid, int nx, int ny, std::string& answer) {
  // The picture shown now, not the one kept at the last prompt: a macro's
  // lines pass no prompt, and BUFK after a map of the same macro would put
  // back the picture shown before the macro began.
  WINSAVELOAD(1);
  const int st = BUFKIT(grid, nx, ny, answer);
  WINSAVELOAD(2);
  return st;
}

void install_lower_hooks() {
  MapHooks& m = g_map_hooks;
  m.clrscrn = [] { CLRSCRN(); };
  m.blqdxln = [](int row) { BLQDXLN(row); };
  m.wtqdxln = [](int row, std::string_view t) { WTQDXLN(row, t); };
  m.wtqdxmsg = message_line;
  m.getcommand = [](std::string& text, int& status) { GETCOMMAND(text, status); };
  m.msgbox = [](std::string_view title, std::string_view text) {
    kit::message_box(title, text, kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  };
  m.twait = [](int n) { TWAIT(n); };
  m.clrbar = [] { CLRBAR(); };

  DataHooks& d = g_data_hooks;
  d.wtqdxln = [](int row, std::string_view t) { WTQDXLN(row, t); };
  d.wtqdxmsg = message_line;
  d.msgbox = [](std::string_view title, std::string_view text, int buttons, int icon) {
    if (LAUTOMODE) {
      // Automatic mode never waits for a person: the box is logged and gets
      // its default answer (OK, or No to a question).
      logline("MESSAGE BOX [" + std::string(title) + "] " + std::string(text));
      return buttons == 0 ? 1 : 2;
    }
    const kit::MsgButtons b = buttons == 1   ? kit::MsgButtons::YesNo
                              : buttons == 2 ? kit::MsgButtons::YesNoDefaultNo
                                             : kit::MsgButtons::Ok;
    int a = kit::message_box(title, text, b, icon_of(icon));
    return a == kit::kAnsOk || a == kit::kAnsYes ? 1 : 2;
  };
  d.getmsg = [](int n) {
    std::string t;
    GETMSG(n, t);
    return t;
  };
  d.twait = [](int n) { TWAIT(n); };
  d.setqcn = [](float lat, float lon, float mag) {
    int st = 0;
    SETQCN(lat, lon, mag, st);
  };
  d.subset = [] { SUBSET(); };
  d.geometry_grid = [](std::string_view name, float* grid, int nx, int ny, int npts) {
    int st = 0;
    MKLTLNGMPK(name, grid, nx, ny, npts, st);
    return st;
  };
  // The field fetch's derivations, one table by routine name: each layer
  // installs its own routines; a name not installed answers "not available".
  d.derive = derive_by_routine;
  install_derive("MIXR", derive_standin);
  diagnostics_install_hooks();
  install_progress_service();
  gempak_install_hooks();
  d.regrid = regrid_request;

  ExecHooks& e = g_exec_hooks;
  e.wtqdxmsg = [](std::string_view t) { message_line(t, 1, 0); };
  e.twait = [](int n) { TWAIT(n); };
  e.getcommand = [](std::string& text, int& status) { GETCOMMAND(text, status); };
  e.wtqdxln = [](int row, std::string_view t) { WTQDXLN(row, t); };
  e.message_box = [](std::string_view text, std::string_view title) {
    // The error a box shows is the reason a batch caller is given.
    note_failure_reason(one_line(text));
    kit::message_box(title, text, kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  };
  e.clrscrn = [] { CLRSCRN(); };
  e.prtmxn = [](const float* grid, int nx, int ny) { PRTMXN(grid, nx, 1, nx, 1, ny); };
  e.scrntxt = [](std::string_view kind, int page, std::span<const Item> items,
                 std::span<const char> delims, int n) {
    const int have = static_cast<int>(std::min(items.size(), delims.size()));
    if (have < 1) return;
    SCRNTXT(kind, page, items.data(), delims.data(), std::min(n, have));
  };
  e.custom_grid_aside = set_custom_grid_aside;
  e.custom_grid_back = take_custom_grid_back;
  e.skewt = skewt_keeping_image;
  // The tephigram is not saved as the window image.
  e.tephigram = [](std::span<float> g, int nx, int ny, std::string_view cmdarg) {
    return TEPHIGRAM(g, nx, ny, cmdarg);
  };
  e.hodograph = [](std::span<float> g, int nx, int ny, std::string_view cmdarg) {
    return HODOGRAPH(g, nx, ny, cmdarg);
  };
  e.plottrajectory = [](std::span<float> g, int nx, int ny, std::string& answer) {
    return PLOTTRAJECTORY(g, nx, ny, answer);
  };
  e.bufkit = bufkit_restoring_image;
  // "DUMP": the grid about to be displayed is appended to GRIDS.OUT.
  e.fildmp = [](std::span<const float> grid, int nx, int ny, int, std::span<const Item> items,
                std::span<const char> delims, std::string_view field) {
    if (nx < 1 || ny < 1 || grid.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny))
      return std::string();
    const std::vector<Item> it(items.begin(), items.end());
    const std::string dl(delims.begin(), delims.end());
    return FILDMP(grid.data(), nx, ny, it, dl, static_cast<int>(it.size()), field);
  };
  // A mask term becomes items as a typed line does, aliases expanded.
  e.split_term = [](std::string_view text, std::span<Item> items, std::span<char> delims) {
    ItemArr itm;
    DlmArr dlm;
    CONVSTRG2CMD(text, itm, dlm);
    int used = 0;
    for (int k = 0; k < static_cast<int>(MAX_ITEMS); ++k)
      if (!itm[static_cast<std::size_t>(k)].is_blank() || dlm[static_cast<std::size_t>(k)] != ' ')
        used = k + 1;
    int out = used;
    // An alias expanding into itself fails the term and the job (the
    // mask's own status does not end the line).
    if (ALIAS(itm.data(), dlm.data(), static_cast<int>(MAX_ITEMS), used, out) != 0) {
      record_failure("mask term \"" + std::string(trim(text)) + "\" failed: " + AUTORUN.REASON);
      fail_command(AUTORUN.REASON);
      return 0;
    }
    const std::size_t m = std::min({items.size(), delims.size(), static_cast<std::size_t>(std::max(out, 0)),
                                    static_cast<std::size_t>(MAX_ITEMS)});
    for (std::size_t k = 0; k < m; ++k) {
      items[k] = itm[k].view();
      delims[k] = dlm[k];
    }
    return static_cast<int>(m);
  };

  install_file_services();

  // The picture words of the executor and the plan-view product.
  PageHooks& p = g_page_hooks;
  p.savebmp = [](std::string_view n) { SAVEBMP(n); };
  p.setgraphicsparms = [] { SETGRAPHICSPARMS(); };
  // "1PNL" from a command line or a macro: the windows are built again as at
  // start-up (headless too), one graphics pane.
  p.rebuild_one_panel = [] {
    kit::shutdown_windows();
    if (!build_main_window()) return -1;
    return PANELS.IWINPNL[0];
  };
  p.createprodmenu = [](int menu) { dialog_hooks().CREATEPRODMENU(menu); };
  display_install_hooks();
  // The section set-ups' default command sets, evaluated by the executor.
  install_section_command_sets();
  // The recorded pages: the page writer of the plotting library, the label
  // blocks and the page words.
  install_page_services();
}

}  // namespace zv

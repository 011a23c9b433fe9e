// Progress of long grid computations: a modeless dialog in the window (the
// pending events are served at each step so the window repaints), the text
// line otherwise.  Nothing here waits for a person.
#include "shell/progress.h"

#include <string>

#include "common/datafile.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "display/textline.h"
#include "kit/kit.h"
#include "shell/ui.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

constexpr int DLG_PROGRESS = 118, FLD_TEXT = 1090, FLD_BAR = 1091;
constexpr int TEXT_ROW = 5;

bool g_dialog_up = false;

bool window_shown() {
  return !LAUTOMODE && kit::started() && kit::backend_kind() == kit::BackendKind::Window;
}

}  // namespace

void install_progress_service() {
  ProgressHooks& p = g_progress_hooks;
  p.begin = [](std::string_view what) {
    const std::string text = progress_text(what);
    logline(text);
    g_dialog_up = false;
    // The line stands on its row while the computation runs; what the row
    // showed of the picture comes back when it ends.
    hold_text_row(TEXT_ROW);
    if (!window_shown()) {
      WTQDXLN(TEXT_ROW, text);
      return;
    }
    // The panel images are kept while the dialog covers them and put back
    // when it goes (kept before the line is written: it is no part of them).
    WINSAVELOAD(1);
    WTQDXLN(TEXT_ROW, text);
    const int keep = kit::current_dialog();
    if (kit::dialog_load(DLG_PROGRESS)) {
      kit::put_string(FLD_TEXT, text);
      kit::set_range(FLD_BAR, 1, 100);
      kit::put_progress(FLD_BAR, 1);
      kit::dialog_show(kit::ShowMode::Modeless);
      g_dialog_up = true;
    } else {
      logline("PROGRESS DIALOG NOT AVAILABLE: " + kit::error_text(kit::last_error()));
      WINSAVELOAD(2);
    }
    if (keep >= 0 && keep != DLG_PROGRESS) kit::dialog_select(keep);
    ui_poll_events();
  };
  p.advance = [](int percent) {
    if (!g_dialog_up) return;
    const int keep = kit::current_dialog();
    if (kit::dialog_select(DLG_PROGRESS)) kit::put_progress(FLD_BAR, percent < 1 ? 1 : percent);
    if (keep >= 0 && keep != DLG_PROGRESS) kit::dialog_select(keep);
    ui_poll_events();
  };
  p.end = [] {
    if (!g_dialog_up) {
      text_rows_back();
      return;
    }
    g_dialog_up = false;
    const int keep = kit::current_dialog();
    kit::dialog_unload(DLG_PROGRESS);
    if (keep >= 0 && keep != DLG_PROGRESS && kit::dialog_loaded(keep)) kit::dialog_select(keep);
    WINSAVELOAD(2);
    text_rows_back();
    ui_poll_events();
  };
  p.hold_row = [](int row) { hold_text_row(row); };
  p.rows_back = [] { text_rows_back(); };
}

}  // namespace zv

#pragma once
// Services of the shell that the plan-view product reaches through hooks:
// the display layer (labels, status line, grid values) and the picture, page
// and panel words of the executor.  Every default does the least the caller
// expects: it logs and answers "not available"; the shell installs the real
// services at start-up.
#include <functional>
#include <string>
#include <string_view>

#include "common/runlog.h"
#include "common/sectaxis.h"

namespace zv {

struct DisplayHooks {
  // Screen-text service: "TRX" moves the queued screen texts into the label
  // store, "WRX" draws the label pages.  Empty: the display layer does both
  // itself.
  std::function<void(std::string_view kind, int k)> scrntxt;
  // Read-error reporter (RDERR): routine, file name, I/O status.
  std::function<void(std::string_view routine, std::string_view file, int status)> rderr;
  // Label block of the recorded page file: the pen record with code 10 and
  // then the lines (SVGLBL), and the next label line read back (RSTLBL);
  // read answers false when no line can be read.
  std::function<void(int nlines, int row)> page_label_start;
  std::function<void(int len, std::string_view text)> page_label_line;
  std::function<bool(int& len, std::string& text)> page_label_read;
  // Grid values and extremum marks (PRTVAL); not built yet.
  std::function<void(const float* work, int nx, int ny, float cintrq, float size, float xoff,
                     float yoff, std::string_view dspword, std::string_view mrkword,
                     const SectionAxis& axis)>
      prtval;
  DisplayHooks() { reset(); }
  void reset() {
    scrntxt = nullptr;
    rderr = [](std::string_view routine, std::string_view file, int status) {
      logline(std::string(routine) + ": I/O ERROR " + std::to_string(status) + " " +
              std::string(file));
    };
    page_label_start = [](int, int) {};
    page_label_line = [](int, std::string_view) {};
    page_label_read = [](int&, std::string&) { return false; };
    prtval = [](const float*, int, int, float, float, float, float, std::string_view,
                std::string_view, const SectionAxis&) { logline("PRTVAL: grid values not available"); };
  }
};
inline DisplayHooks g_display_hooks;

// Services of the picture, page and panel words.
struct PageHooks {
  std::function<void(std::string_view name)> savebmp;           // picture file (SAVEBMP)
  std::function<void(std::string& name, int& status)> autonam;  // next automatic page name
  std::function<void(std::string_view name)> drwpag;            // start page recording
  std::function<void()> drwstp;                                 // stop page recording
  std::function<void(std::string_view name)> seepag;            // show a recorded page
  std::function<void()> setgraphicsparms;
  std::function<void()> writestatusbar;
  std::function<void(int menu)> createprodmenu;
  std::function<void()> clrbar;
  // Station lookup (STLTLN) for a map area: status 0 when found; the
  // longitude west positive, as the map window takes it.
  std::function<int(std::string_view id, float& lat, float& lon)> stltln;
  // "1PNL": shut the toolkit's windows down and build them again as the
  // start-up does, one graphics pane; answers the new pane (or -1).
  std::function<int()> rebuild_one_panel;
  // "POPT": the display option page of the word after it (mode 1); "LSVG":
  // the list of saved pages.
  std::function<void(std::string_view word, int mode)> setpopt;
  std::function<void()> lstsvg;

  PageHooks() { reset(); }
  void reset() {
    savebmp = [](std::string_view n) {
      logline("SAVEBMP not available: " + std::string(n));
    };
    autonam = [](std::string& name, int& status) {
      name.clear();
      status = 1;
    };
    drwpag = [](std::string_view n) { logline("DRWPAG not available: " + std::string(n)); };
    drwstp = [] {};
    seepag = [](std::string_view n) { logline("SEEPAG not available: " + std::string(n)); };
    setgraphicsparms = [] {};
    writestatusbar = [] {};
    createprodmenu = [](int) {};
    clrbar = [] {};
    stltln = [](std::string_view, float&, float&) { return 1; };
    rebuild_one_panel = [] { return -1; };
    setpopt = [](std::string_view w, int) {
      logline("SETPOPT NOT AVAILABLE: " + std::string(w));
    };
    lstsvg = [] { logline("LSTSVG NOT AVAILABLE"); };
  }
};
inline PageHooks g_page_hooks;

}  // namespace zv

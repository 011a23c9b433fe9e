// Automatic mode, the main loop and the dispatch of menus, buttons and the
// command bar.
#include "shell/mainloop.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/frame.h"
#include "common/cfgset.h"
#include "common/words.h"
#include "shell/animation.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/dsrs.h"
#include "common/dspsta.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/mapwin.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/jobnotes.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "data/grdopn.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "shell/dialog_hooks.h"
#include "shell/gribdelete.h"
#include "shell/interp.h"
#include "shell/interp_services.h"
#include "shell/macro.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"
#include "display/colorbar.h"
#include "plot/map/mapsave.h"
#include "plot/map/mapwin.h"
#include "shell/tokenise.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

void set_enabled(int id, bool on) { kit::set_item_state(id, kit::ItemState::Enabled, on); }
void set_checked(int id, bool on) { kit::set_item_state(id, kit::ItemState::Checked, on); }

void run_line(MainState& ms) {
  // (a line longer than the interpreter holds is cut there and said so)
  ms.cmdbuf = line_of_length(ms.cmdbuf);
  text_rows_new_command();
  KELDMARA32(ms.stack, ms.nx, ms.ny, ms.cmdbuf, ms.status);
}

// "Command": one blank and the text, then the interpreter.
void run_command(MainState& ms, std::string_view text, bool keep_iframe) {
  ms.cmdbuf = pad(" " + std::string(text), LEN_CMDLINE);
  auto saved = DSPSET.IFRAME;
  run_line(ms);
  if (keep_iframe) frame_return_to(saved);
}

void append_overlay_slash(std::string& s) {
  std::size_t n = rtrim(s).size();
  s = pad(s, LEN_CMDLINE);
  if (n < s.size()) s[n] = '/';
}

void status_boxes(int st) {
  if (st == -99)
    kit::message_box("Error", "USER ATTEMPTED TO OPEN A FILE THAT\rWAS MISSING INTERNAL LAT/LON VALUES ",
                     kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  else if (st == 9999)
    kit::message_box("Error", "ERROR OPENING GRID DATA FILE", kit::MsgButtons::Ok, kit::MsgIcon::Stop);
}

void obs_buttons() {
  if (OBSFLG > 0) {
    set_enabled(kit::kBtnStations, true);
    set_enabled(kit::kBtnFronts, FRNTMTCH.LFOUND);
  } else {
    set_enabled(kit::kBtnStations, false);
    set_enabled(kit::kBtnFronts, false);
  }
}

void after_command(bool display_mode) {
  for (int id : {kit::kBtnChangeFile, kit::kBtnList, kit::kBtnPrint, kit::kBtnFhrDown, kit::kBtnFhrUp,
                 kit::kBtnLvlDown, kit::kBtnLvlUp, kit::kBtnRedisplay, kit::kBtnFileDown, kit::kBtnFileUp})
    set_enabled(id, true);
  for (int id = kit::kBtnZoomOut; id <= kit::kBtnPanSouth; ++id) set_enabled(id, true);
  if (display_mode) {
    int id = DSPSTA.LPLAN ? kit::kBtnPlan : DSPSTA.LCROS ? kit::kBtnCros : DSPSTA.LTIME ? kit::kBtnTime : 0;
    if (id) {
      set_enabled(id, true);
      set_checked(id, true);
    }
  }
  obs_buttons();
  set_checked(kit::kMenuPlan, true);
  kit::select_window(PANELS.IWINCUR);
  kit::clear_window(COLTAB.IBKGCLR);
  BLQDXLN(0);
  WTPROMPT("INPUT 4 CHARACTER COMMANDS AND DELIMITERS OR EXIT ");
}

void save_panel_images_numbered() {
  int n = PANELS.L4PNL ? 4 : 1;
  for (int k = 1; k <= n; ++k)
    if (kit::select_window(PANELS.IWINPNL[k - 1])) kit::save_picture(resolve("DA" + std::to_string(k) + ".BMP"));
  kit::select_window(PANELS.IWINCUR);
}

void switch_to_four(MainState&) {
  split_four_panels();
  PANELS.IWINCUR = PANELS.IWINPNL[0];
  kit::select_window(PANELS.IWINCUR);
  SETGRAPHICSPARMS();
  int st = 0;
  const float* c = accepted_centre();
  SETQCN(c[0], c[1], c[2], st);
  CLRBAR();
  save_panel_images_numbered();
  set_checked(kit::kBtnPanels, PANELS.L4PNL);
  set_checked(kit::kBtnWindow1, true);
  for (int id : {kit::kBtnWindow2, kit::kBtnWindow3, kit::kBtnWindow4}) set_enabled(id, PANELS.L4PNL);
  obs_buttons();
}

void switch_to_one(MainState&) {
  kit::shutdown_windows();
  build_main_window();
  kit::select_window(PANELS.IWINPNL[0]);
  PANELS.IWINCUR = PANELS.IWINPNL[0];
  PANELS.L4PNL = false;
  SETGRAPHICSPARMS();
  kit::set_colour_model(24);
  kit::clear_window(COLTAB.IBKGCLR);
  WRITESTATUSBAR();
  int st = 0;
  const float* c = accepted_centre();
  SETQCN(c[0], c[1], c[2], st);
  CLRBAR();
  kit::save_picture(resolve("DA.BMP"));
  dialog_hooks().CREATEPRODMENU(kit::kMenuProducts);
  set_enabled(kit::kBtnPanels, true);
  set_checked(kit::kBtnWindow1, true);
  for (int id : {kit::kBtnWindow2, kit::kBtnWindow3, kit::kBtnWindow4}) set_enabled(id, false);
  if (SECTDEF.ICRSST != 1) {
    set_enabled(kit::kBtnCros, true);
    set_checked(kit::kBtnCros, true);
    set_checked(kit::kMenuCros, true);
    set_enabled(kit::kBtnTime, DSPSTA.LTIME);
  } else if (SECTDEF.ITIMST != 1) {
    set_enabled(kit::kBtnTime, true);
    set_checked(kit::kBtnTime, true);
    set_checked(kit::kMenuTime, true);
    set_enabled(kit::kBtnCros, DSPSTA.LCROS);
  } else {
    logline("ZORVANTIX: CHOOSE PLAN DISPLAY - Enabled 5");
    set_checked(kit::kBtnPlan, true);
    set_checked(kit::kMenuPlan, true);
    set_enabled(kit::kBtnCros, DSPSTA.LCROS);
    set_enabled(kit::kBtnTime, DSPSTA.LTIME);
  }
  obs_buttons();
}

// Recall buttons: show record ICMDPOS of CMDS.LST (or its last record).
void recall(MainState& ms) {
  TextFile f;
  std::string line = std::string(LEN_CMDLINE, ' ');
  if (f.open(resolve("CMDS.LST"), OpenStatus::Unknown) == IO_OK) {
    std::string rec;
    for (int k = 1; k <= ICMDPOS && f.read_line(rec); ++k) {
      std::string r = pad(rec, 549);
      ItemArr items{};
      DlmArr dlm{};
      for (int i = 0; i < 50; ++i) {
        items[i] = std::string_view(r).substr(static_cast<std::size_t>(11 * i), 10);
        dlm[i] = i < 49 ? r[static_cast<std::size_t>(11 * i + 10)] : ' ';
      }
      int len = 0;
      line = COMPRESSSTRING(items, dlm, len);
    }
    f.close();
  }
  ms.cmdbuf = pad(line, LEN_CMDLINE);
  kit::dialog_select(101);
  kit::put_string(1001, rtrim(line));
}

// The path chosen in the file dialog as its folder (up to and including the
// last separator) and its file name, both whole.  false when the folder is not
// the processed-data folder (DATDIR) or the name is empty.
bool split_chosen_path(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t cut = path.find_last_of("\\/");
  folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (trim(name).empty()) return false;
  const std::string data = resolve(DATDIR);
  const std::string chosen = resolve(folder.empty() ? std::string(".") : folder);
  if (data.empty() || chosen.empty()) return false;
  std::error_code ec;
  return std::filesystem::equivalent(chosen, data, ec) && !ec;
}

// The program that opens a document with the desktop's viewer.
constexpr const char* DOCUMENT_VIEWER = "xdg-open";

// Help > Documentation: the document opens in its viewer.  A document that is
// not installed, a viewer that is missing or cannot be started, each gets a
// box that says so and where the document is (or would be), instead of
// nothing on the screen.
void open_help_document(const char* rel) {
  const std::string path = resolve(rel);
  if (!file_exists(path)) {
    logline("DOCUMENT NOT INSTALLED: " + path);
    kit::message_box("Documentation", "The document is not installed.\rIt would be at " + path,
                     kit::MsgButtons::Ok, kit::MsgIcon::Info);
    return;
  }
  // The desktop's viewer, looked up in the program folder and then on the
  // search path, gets the path as its one argument: no shell sees it.
  kit::os::set_program_folder(program_folder());
  const std::string viewer = kit::os::find_program(DOCUMENT_VIEWER);
  if (viewer.empty()) {
    logline("NO DOCUMENT VIEWER (" + std::string(DOCUMENT_VIEWER) + ") FOR: " + path);
    kit::message_box("Documentation",
                     "No document viewer is installed (" + std::string(DOCUMENT_VIEWER) +
                         " was not found).\rThe document is at " + path,
                     kit::MsgButtons::Ok, kit::MsgIcon::Info);
    return;
  }
  const int pid = kit::os::start_program({viewer, path}, program_folder());
  if (pid < 0) {
    logline("DOCUMENT VIEWER NOT STARTED: " + viewer + " " + path);
    kit::message_box("Documentation", "The document viewer " + viewer + " could not be started.\rThe document is at " + path,
                     kit::MsgButtons::Ok, kit::MsgIcon::Info);
    return;
  }
  logline("DOCUMENT VIEWER STARTED: " + viewer + " " + path + " (PID " + std::to_string(pid) + ")");
}

// The folder the file dialog starts in: the processed-data folder of the
// settings as a full path without a trailing separator ("MODEL\" becomes
// <program folder>/MODEL), or the program folder when that folder is missing.
std::string data_folder_for_dialog() {
  std::string dir = resolve(rtrim(CFGSET.PRCDIR.view()));
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty() || !dir_exists(dir)) dir = program_folder();
  return dir;
}

// Open (or Delete) a data file through the file dialog.
// Returns true when the program is to end.
bool open_file(MainState& ms, const char* title, bool button, bool del) {
  int st = PROPERTIESLOAD();
  if (button && st != 0) return true;
  std::string start = data_folder_for_dialog();
  kit::last_error();
  std::string path = kit::select_file_open(title, "All files|*.*|", start);
  int ierr6 = kit::last_error();
  if (ierr6 == kit::kErrCancelled) ierr6 = 0;  // a plain cancel is no error of the dialog
  const char* boxtitle = del ? "MENU - File Delete Error" : button ? "BUTTON - File Open Error" : "MENU - File Open Error";
  if (ierr6 != 0) {
    std::string txt = pad(kit::error_text(ierr6), 62);
    logline(std::string(button ? "IERROR6 MSG1 = " : "IERROR6 MSG = ") + txt);
    kit::message_box(boxtitle, rtrim(txt), kit::MsgButtons::Ok, kit::MsgIcon::Stop);
    return false;
  }
  if (!kit::last_dialog_ok() || path.empty()) {
    // Cancelled (or nothing chosen): no error, and no box to put away; the
    // run log says so.
    logline(std::string(button ? "IERROR6 MSG2 = " : "IERROR6 MSG = ") + "No file chosen");
    return false;
  }
  if (!button) logline(del ? "DELETE A DATA FILE" : "OPEN A DATA FILE");
  logline(" FILE = " + path);
  // The open and the delete name the file by the data folder and its name,
  // and so does every later read of it: a file chosen in another folder is
  // refused rather than having the same name acted on in the data folder.
  std::string folder, name;
  if (!split_chosen_path(path, folder, name)) {
    const std::string txt = "THE FILE IS NOT IN THE PROCESSED DATA FOLDER " + DATDIR +
                            "\rCHOOSE A FILE THERE, OR SET THAT FOLDER IN FILE > PROPERTIES:\r" + path;
    logline("FILE OUTSIDE THE PROCESSED DATA FOLDER " + DATDIR + ": " + path);
    kit::message_box(boxtitle, txt, kit::MsgButtons::Ok, kit::MsgIcon::Stop);
    return false;
  }
  ms.cmdbuf = del ? "DELETE" : "OPEN";
  // The chosen name is the one the interpreter's OPEN or DELETE takes;
  // the lines typed after it name their files themselves.
  struct MenuNameScope {
    const bool before = LMENUMODE;
    MenuNameScope() { LMENUMODE = true; }
    ~MenuNameScope() { LMENUMODE = before; }
  } const menu_name;
  CFGSET.PRCDIR = folder;
  CDATDIR = name;
  run_line(ms);
  if (!del) {
    if (ms.status == 0) after_command(false);
    else status_boxes(ms.status);
  } else {
    set_checked(kit::kMenuPlan, true);
    kit::select_window(PANELS.IWINCUR);
    kit::clear_window(COLTAB.IBKGCLR);
  }
  return false;
}

void redisplay(MainState& ms) {
  logline("ZORVANTIX: ***STRINGTMP = " + std::string(rtrim(ms.STRINGTMP)));
  std::string s = pad(ms.STRINGTMP, LEN_CMDLINE);
  std::size_t n = rtrim(s).size();
  if (LOVRLY.LOVRLY) {
    LOVRLY.LOVRLY = false;
    if (n > 0 && s[n - 1] != '&') append_overlay_slash(s);
  } else {
    if (n > 0 && s[n - 1] == '&') s[n - 1] = ' ';
    frame_new_picture();
  }
  // The whole stored line runs again (not only its first 80 characters).
  ms.cmdbuf = s;
  run_line(ms);
}

void display_dialog(MainState& ms, const std::function<void(std::string&, int&)>& dlg) {
  WINSAVELOAD(1);
  int st = -1;
  dlg(ms.cmdbuf, st);
  if (st == 0) {
    WINSAVELOAD(2);
    run_line(ms);
    WINSAVELOAD(2);
  }
}

void zoom_pan(MainState& ms, int mode) {
  PANFLG = false;
  ADJMAP(ms.cmdbuf, mode);
  run_line(ms);
  PANFLG = true;
}

}  // namespace

std::string fixed_command(int id) {
  switch (id) {
    case kit::kBtnPrint: return "PRNT";
    case kit::kBtnFhrDown: return "FH-1";
    case kit::kBtnLvlDown: return "LV-1";
    case kit::kBtnPlan: return "PLAN";
    case kit::kBtnCros: return GRIDHDR.LEVEL[0] == 'I' ? "CRSI" : GRIDHDR.LEVEL[0] == 'H' ? "CRSH" : "CROS";
    case kit::kBtnTime: return GRIDHDR.LEVEL[0] == 'I' ? "TIMI" : GRIDHDR.LEVEL[0] == 'H' ? "TIMH" : "TIME";
    case kit::kBtnFileDown: return "FI-1";
    case kit::kBtnFileUp: return "FI+1";
    case kit::kBtnFhrUp: return "FH+1";
    case kit::kBtnLvlUp: return "LV+1";
    case kit::kBtnEraseMap: return "EMAP";
    case kit::kBtnFronts: return "FRNT";
    case kit::kBtnStations: return "STWX";
    case kit::kBtnWindow1: return "WIN1";
    case kit::kBtnWindow2: return "WIN2";
    case kit::kBtnWindow3: return "WIN3";
    case kit::kBtnWindow4: return "WIN4";
    default: return {};
  }
}

void install_shell_services(MainState& ms) {
  InterpServices& s = interp_services();
  s.WTQDXLN = [](int row, std::string_view t) { WTQDXLN(row, t); };
  s.BLQDXLN = [](int row) { BLQDXLN(row); };
  s.WTPROMPT = [](std::string_view t) { WTPROMPT(t); };
  s.GRFTXT = [](int row, std::string_view t) { GRFTXT(row, 0, 0, t); };
  s.STMPLBL = [](int line, std::string_view t) { STMPLBL(line, t); };
  s.WTQDXMSG = [](std::string_view t, int mode) {
    std::string line;
    WTQDXMSG(line, t, 1, mode);
    logline(rtrim(line));
  };
  s.TWAIT = [](int n) { TWAIT(n); };
  s.wait_event = [](ShellEvent& e) {
    if (kit::backend_kind() == kit::BackendKind::Headless && kit::script::pending_events() == 0) return false;
    kit::Event ev = kit::wait_event();
    e.type = ev.type;
    e.dialog = ev.v[0];
    e.control = ev.v[1];
    e.text.clear();
    if (ev.type == kit::kEvButton && ev.v[0] == 101 && !kit::taken_line(e.text) && kit::dialog_select(101))
      e.text = kit::get_string(1001);
    return true;
  };
  s.clear_command_field = [] {
    // a line taken at its Enter left the field empty already, and what is
    // there now was typed after it
    std::string taken;
    if (kit::taken_line(taken)) return;
    if (kit::dialog_select(101)) kit::put_string(1001, "");
  };
  s.message_box = [](std::string_view msg, std::string_view title) {
    return kit::message_box(title, msg, kit::MsgButtons::Ok, kit::MsgIcon::Stop) == kit::kAnsOk;
  };
  s.SETQCN = [](float a, float b, float c, int& st) { SETQCN(a, b, c, st); };
  s.SETGRAPHICSPARMS = [] { SETGRAPHICSPARMS(); };
  s.WINSAVELOAD = [](int m) { WINSAVELOAD(m); };
  s.WTSPECLN = [] { WTSPECLN(); };
  s.toolbar = [](int id, bool on, std::string_view tip) {
    set_enabled(id, on);
    if (!tip.empty()) kit::set_tooltip(id, tip);
  };
  s.PRINTSCREEN = [] { PRINTSCREEN(); };
  // The great-circle line over the map: a line that draws nothing is a
  // failed command, with its reason.
  s.PLOTGREATCIRCLE = [](std::span<Item> items, int& status) {
    const std::string why = PLOTGREATCIRCLE(items);
    status = 0;
    if (why.empty()) return;
    logline(why);
    fail_command(why);
  };
  s.ANIMATION = [](GridStack& stack, ItemArr& items, DlmArr& dlm, int nx, int ny, int macflag, int mode,
                   int nrep) { ANIMATION(stack, items, dlm, nx, ny, macflag, mode, nrep); };
  s.GRDOPN = [&ms](bool newopen, GridStack& stack, int& nx, int& ny, int& status) {
    (void)ms;
    // The open checks the latitude field in a buffer of its own: the window
    // of the new file may be larger than the stack.
    GRDOPN(newopen, nx, ny, nullptr, status);
    if (nx > 0 && ny > 0 && (status == 0 || status == -1 || status == -99))
      stack.fit(static_cast<std::size_t>(nx), static_cast<std::size_t>(ny));
  };
}

int automatic_mode_failed(const std::string& why_given) {
  // The reason may quote a line of a damaged macro: its control bytes (a
  // NUL would end the line on standard error there) are shown as '?'.
  const std::string why = kit::str::printable(why_given);
  logline("ZORVANTIX AUTOMATIC MODE FAILED: " + why);
  std::fprintf(stderr, "zorvantix: %s\n", why.c_str());
  std::fflush(stderr);
  return 3;
}

bool run_automatic_mode(MainState& ms, int& st) {
  // A failed job ends the program with status 3 and says why in one line on
  // standard error: nobody is there to read a message on the window.
  auto fail = [&](const std::string& why) {
    st = automatic_mode_failed(why);
    return true;
  };
  int n = ms.argc;
  // What start-up found wrong (a damaged settings file, say).
  const std::string startup_failure = AUTORUN.FAILURE;
  for (int i = 1; i <= n - 1; ++i) {
    kit::select_window(PANELS.IWINCUR);
    CAUTOARG = kit::os::arg(i);  // whole and as typed
    ms.cmdbuf = "OPEN";
    CFGSET.PRCDIR = CAUTOARG;
    run_line(ms);
    if (ms.status != 0) {
      std::string why = std::string(trim(grdopn_message()));
      // The message line puts the file name after a reason that ends "...: ".
      while (!why.empty() && (why.back() == ':' || why.back() == ' ')) why.pop_back();
      // Status 9999 leaves the prompt on the message line, unless the open
      // said which file it did not find.
      if (why.empty() || (ms.status == 9999 && why.rfind("ERROR OPENING FORECAST FILE", 0) != 0))
        why = "ERROR OPENING FORECAST FILE";
      // A settings file found damaged at start-up is named: the data
      // folder it should have given may be why the file was not found.
      if (!startup_failure.empty()) why = startup_failure + ": " + why;
      return fail("data file " + CAUTOARG + " not opened: " + why);
    }
  }
  AUTORUN.AUTOMACRO = kit::os::arg(n);
  // A line break at the argument's end (a here-document, a file read whole
  // into it) only ends the one line, as a shell's does: dropped.
  while (!AUTORUN.AUTOMACRO.empty() && (AUTORUN.AUTOMACRO.back() == '\n' || AUTORUN.AUTOMACRO.back() == '\r'))
    AUTORUN.AUTOMACRO.pop_back();
  logline("ZORVANTIX AUTOMACRO = " + AUTORUN.AUTOMACRO);
  if (trim(AUTORUN.AUTOMACRO).empty()) return fail("empty command line: nothing to do");
  // A command line is one line: a line break in it ($'HGHT 500\nSAVS M18')
  // would be read as part of a word.  Refused, with the forms that run the
  // lines.
  if (const std::size_t br = AUTORUN.AUTOMACRO.find_first_of("\r\n"); br != std::string::npos) {
    const std::string before(trim(std::string_view(AUTORUN.AUTOMACRO).substr(0, br)));
    std::string joined;
    for (std::size_t at = 0; at <= AUTORUN.AUTOMACRO.size();) {
      const std::size_t end = std::min(AUTORUN.AUTOMACRO.find_first_of("\r\n", at), AUTORUN.AUTOMACRO.size());
      const std::string part(trim(std::string_view(AUTORUN.AUTOMACRO).substr(at, end - at)));
      if (!part.empty()) joined += (joined.empty() ? "" : "/") + part;
      at = end + 1;
    }
    return fail("command line refused: it holds a line break after \"" + before +
                "\", and a command line is one line: join its commands with / (" + joined +
                "), or write them into a macro, one a line, and run the macro by its name and a full stop");
  }
  ms.cmdbuf = AUTORUN.AUTOMACRO;
  frame_empty_drawn();
  const int missing = macro_missing_count();
  clear_failures();
  job_notes().clear();
  run_line(ms);
  logline("ZORVANTIX AUTOFILE = GOING TO 10...");
  if (macro_missing_count() != missing)
    return fail("macro " + std::string(trim(macro_missing_name())) + " not found (command line \"" +
                AUTORUN.AUTOMACRO + "\")");
  if (!AUTORUN.FAILURE.empty()) return fail(AUTORUN.FAILURE);
  for (const std::string& note : job_notes()) std::fprintf(stderr, "zorvantix: %s\n", note.c_str());
  std::fflush(stderr);
  st = 0;
  return true;
}

namespace {

// The status bar's note after a resize: GO with the command bar empty draws
// the picture anew at the window's size (the previous command again).
constexpr std::string_view kResized = " WINDOW RESIZED - PRESS GO TO REDRAW - ";
// The note after a step of the hour arrows: the step draws nothing of its
// own, the picture shown is still that of the hour before; GO with the
// command bar empty draws the previous command at the new hour.
constexpr std::string_view kHourStepped = " HOUR STEPPED - PICTURE OF THE HOUR BEFORE - PRESS GO TO REDRAW - ";

// Puts a note at the start of the status bar (a narrow window cuts its end).
void put_status_note(std::string_view note) {
  const std::string shown(rtrim(kit::status_text(1)));
  if (shown.find(note) == std::string::npos) kit::set_status_text(1, std::string(note) + shown);
}

// The run log's line for GO when the status bar holds a note asking for it
// to redraw (after a resize or an hour step), else empty; the notes are
// taken away.
std::string take_redraw_note() {
  std::string shown = kit::status_text(1);
  std::string why;
  for (std::string_view note : {kHourStepped, kResized}) {
    const std::size_t at = shown.find(note);
    if (at == std::string::npos) continue;
    shown.erase(at, note.size());
    why = note == kResized ? "ZORVANTIX: GO AFTER A RESIZE - PREVIOUS COMMAND DRAWN AGAIN"
                           : "ZORVANTIX: GO AFTER AN HOUR STEP - PREVIOUS COMMAND DRAWN AT THE NEW HOUR";
  }
  if (!why.empty()) kit::set_status_text(1, shown);
  return why;
}

// A resize or an expose: every panel is cleared and set up for the window's
// new size; after a resize the status bar says how to have the picture drawn
// anew.
void redraw_panels(int type) {
  int n = PANELS.L4PNL ? 4 : 1;
  for (int k = 0; k < n; ++k) {
    if (!kit::select_window(PANELS.IWINPNL[k])) continue;
    kit::clear_window(COLTAB.IBKGCLR);
    SETGRAPHICSPARMS_RESIZE();
  }
  kit::select_window(PANELS.IWINCUR);
  if (type == kit::kEvResize && FILINF.IFOPEN != 0) {
    // The picture is shown again from its drawing, scaled to the new size;
    // the user is told how to have it drawn anew at that size.
    // The note goes first: a narrow window cuts the end of the bar.
    put_status_note(kResized);
  }
}

// GO on the command bar: the typed line runs ("4PNL" and "1PNL" switch the
// panels).  true when the line ends the program.
bool command_bar_go(MainState& ms) {
  kit::dialog_select(101);
  kit::last_error();
  // The line as it stood at its Enter (the window took it then and emptied
  // the field: what the field holds now was typed after it); otherwise
  // the field's text, and the field is emptied for the next line.
  std::string typed;
  if (kit::taken_line(typed)) {
    ms.cmdbuf = pad(typed, LEN_CMDLINE);
  } else {
    ms.cmdbuf = pad(kit::get_string(1001), LEN_CMDLINE);
    kit::put_string(1001, "");
  }
  ms.cmdbuf = upper(ms.cmdbuf);
  if (is_exit_line(ms.cmdbuf)) return true;
  std::string_view first10 = std::string_view(ms.cmdbuf).substr(0, 10);
  if (kw_equal(first10, Word("4PNL").w)) {
    logline("ZORVANTIX: SELECT 4PNL");
    if (!PANELS.L4PNL) switch_to_four(ms);
    return false;
  }
  if (kw_equal(first10, Word("1PNL").w)) {
    logline("ZORVANTIX: SELECT 1PNL");
    if (PANELS.L4PNL) switch_to_one(ms);
    return false;
  }
  if (trim(ms.cmdbuf).empty()) {
    // GO with nothing typed: after a resize or an hour step the picture is
    // drawn anew (the previous command runs again, as the status bar says);
    // an empty line never becomes the previous command (RE would then
    // redraw nothing).
    if (const std::string why = take_redraw_note(); !why.empty() && !trim(ms.STRINGTMP).empty()) {
      logline(why);
      redisplay(ms);
      if (ms.status == 0) after_command(true);
      else status_boxes(ms.status);
      kit::set_area(0.0, 0.0, 1.0, 1.0);
      return false;
    }
  }
  if (LOVRLY.LOVRLY) {
    LOVRLY.LOVRLY = false;
    append_overlay_slash(ms.cmdbuf);
  }
  const std::string drawn_line = ms.STRINGTMP;
  if (!trim(ms.cmdbuf).empty()) ms.STRINGTMP = pad(" " + ms.cmdbuf, LEN_CMDLINE);
  const std::string typed_line = ms.STRINGTMP;
  const unsigned long displays = displays_drawn();
  run_line(ms);
  // A line that ran and drew nothing (an hour or level step, a setting) is
  // not the command of the picture shown: GO after an hour arrow and RE
  // draw the line that drew it, not the step again.
  if (ms.status == 0 && displays_drawn() == displays && ms.STRINGTMP == typed_line && !trim(drawn_line).empty())
    ms.STRINGTMP = drawn_line;
  if (ms.status == 0) after_command(true);
  else status_boxes(ms.status);
  kit::set_area(0.0, 0.0, 1.0, 1.0);
  set_enabled(kit::kBtnOverlay, true);
  set_enabled(kit::kBtnEraseMap, true);
  return false;
}

// A button of the command bar: GO, the recall arrows and the close.  true when
// the program is to end.
bool command_bar_button(MainState& ms, int value) {
  if (value == 1) return command_bar_go(ms);  // GO on the command bar
  if (value == 1102 || value == 1636) {
    if (value == 1102) ++ICMDPOS;
    else if (ICMDPOS > 1) --ICMDPOS;
    recall(ms);
  }
  set_enabled(kit::kBtnOverlay, true);
  set_enabled(kit::kBtnEraseMap, true);
  return false;
}

// The OK button (1003) of a listing shown beside the command bar: that
// dialog goes, and only it (unloading whichever dialog was selected last
// took the command bar away, after which no typed line ran).
void close_shown_dialog(int dialog) {
  set_enabled(kit::kBtnOverlay, true);
  set_enabled(kit::kBtnEraseMap, true);
  if (kit::dialog_select(dialog)) {
    kit::dialog_hide();
    kit::dialog_unload(dialog);
  }
  kit::dialog_select(101);
}

// An entry of the Products menu: its product's command runs (over the picture
// when Overlay was pressed).
void product_entry(MainState& ms, int id) {
  DialogHooks& dh = dialog_hooks();
  WINSAVELOAD(2);
  int cst = 0;
  std::string name;
  dh.CREATECOMMANDMENU(id, cst, name);
  if (cst == -999) return;
  ms.cmdbuf = " " + std::string(trim(name)) + (LOVRLY.LOVRLY ? ":" : ".");
  LOVRLY.LOVRLY = false;
  ms.STRINGTMP = pad(pad(ms.cmdbuf, LEN_CMDLINE).substr(0, 80), LEN_CMDLINE);
  run_line(ms);
  set_enabled(kit::kBtnOverlay, true);
  set_enabled(kit::kBtnEraseMap, true);
}

// The File, Specs and Display menus (and the List button, which does what
// File > List does).  true when the program is to end; nothing when the id is
// none of theirs.
std::optional<bool> file_menu(MainState& ms, int id) {
  DialogHooks& dh = dialog_hooks();
  switch (id) {
    case kit::kMenuFileOpen:
      logline("MENU - Open data file");
      return open_file(ms, "Select QDX Data File to Open", false, false);
    case kit::kMenuFileChange:
      logline("MENU - CHANGE FORECAST FILE");
      dh.CHANGEFORECASTFILE(ms.stack, ms.nx, ms.ny);
      return false;
    case kit::kMenuFileList:
    case kit::kBtnList:
      logline(id == kit::kMenuFileList ? "MENU - LIST FILE CONTENTS" : "BUTTON - LIST FILE CONTENTS");
      if (id == kit::kBtnList) LSTFLG = true;
      run_command(ms, "LIST", false);
      // Shown beside the command bar: a line typed while the listing is
      // up runs (held modal, the listing took the keys, its Enter closed
      // it and the line was lost).
      if (kit::dialog_select(102) && !kit::dialog_visible(102)) kit::dialog_show_beside();
      kit::dialog_select(101);
      if (id == kit::kBtnList) LSTFLG = false;
      return false;
    case kit::kMenuSpecsHour: {
      logline("MENU - SPECS-FORECAST HOUR");
      int s2 = 0;
      dh.MENUSPECSFORECASTENTRY(s2);
      return false;
    }
    case kit::kMenuSpecsLevel: {
      logline("MENU - SPECS-VERTICAL LEVEL");
      int s2 = 0;
      dh.MENUSPECSVERTICALENTRY(s2);
      return false;
    }
    case kit::kMenuPlan: logline("MENU - DISPLAY PLAN"); display_dialog(ms, dh.MENUDISPLAYPLANENTRY); return false;
    case kit::kMenuCros: logline("MENU - DISPLAY CROSS"); display_dialog(ms, dh.MENUDISPLAYCROSSENTRY); return false;
    case kit::kMenuTime: logline("MENU - DISPLAY TIME"); display_dialog(ms, dh.MENUDISPLAYTIMEENTRY); return false;
    case kit::kMenuPointDisplays:
      logline("MENU - SND/HODO/BUFKIT/TRAJ");
      display_dialog(ms, dh.MENUDISPLAYSNDHDOBUFTRJENTRY);
      return false;
    case kit::kMenuExit: logline("MENU - Exit"); return true;
    case kit::kMenuProperties:
      logline("MENU - PROPERTIES");
      dh.PROPERTIESCONFIG();
      kit::dialog_select(101);
      return false;
    case kit::kMenuDeleteDataFile:
      logline("MENU - Delete ZORVANTIX data file");
      return open_file(ms, "Select QDX Data File to Delete", false, true);
    default: return std::nullopt;
  }
}

// The menus that convert, download and delete GRIB and observation files.
// Nothing when the id is none of theirs.
std::optional<bool> data_menu(int id) {
  DialogHooks& dh = dialog_hooks();
  switch (id) {
    case kit::kMenuConvertWafs: logline("MENU - Convert WAFS GRIB Data"); dh.INGESTGRIB(1); return false;
    case kit::kMenuConvertRegular: logline("MENU - Convert Regular GRIB Data"); dh.INGESTGRIB(2); return false;
    case kit::kMenuConvertMos: logline("MENU - Convert MOS GRIB Data"); dh.INGESTGRIB(3); return false;
    case kit::kMenuDownloadWafs: logline("MENU - Download WAFS GRIB Data"); dh.CREATEDLMENU1(id); return false;
    case kit::kMenuDownloadMos: logline("MENU - Download MOS GRIB Data"); dh.CREATEDLMENU1(id); return false;
    case kit::kMenuDownloadRegular: logline("MENU - Download Regular GRIB Data"); dh.CREATEDLMENU1(id); return false;
    case kit::kMenuDownloadEnsemble: logline("MENU - Download Ensemble GRIB Data"); dh.CREATEDLMENU1(id); return false;
    case kit::kMenuDownloadEnsembleWafs:
      logline("MENU - Download Ensemble WAFS GRIB Data");
      dh.CREATEDLMENU1(id);
      return false;
    case kit::kMenuDownloadFronts:
      logline("MENU - Download Frontal Position Files");
      dh.CREATEDLMENU1(id);
      return false;
    case kit::kMenuDownloadTextObs:
      logline("MENU - Download Text-OBSERVATION Data");
      dh.CREATEDLMENU1(id);
      return false;
    case kit::kMenuDownloadBufrObs:
      logline("MENU - Download BUFR-OBSERVATION Data");
      dh.CREATEDLMENU1(id);
      return false;
    case kit::kMenuDeleteWafs:
      logline("MENU - Delete WAFS GRIB Files");
      delete_wafs_files(CFGSET.WAFSDIR.view());
      return false;
    case kit::kMenuDeleteRegular:
      logline("MENU: - Delete Regular GRIB Files = " + std::string(trim(CFGSET.GRIBDIR.view())) + "*.*");
      delete_downloaded_grib(CFGSET.GRIBDIR.view(), "NWS");
      return false;
    case kit::kMenuDeleteMos:
      logline("MENU - Delete MOS GRIB Files");
      delete_downloaded_grib(CFGSET.MOSDIR.view(), "MOS");
      return false;
    case kit::kMenuConvertObs:
      logline("MENU - Convert OBSERVATION Data");
      WINSAVELOAD(1);
      dh.INGESTOBS();
      return false;
    case kit::kMenuDeleteObs:
      logline("MENU - Delete OBS DATA Files");
      delete_observation_files(CFGSET.OBSDIR.view(), false);
      return false;
    case kit::kMenuDeleteFronts:
      logline("MENU - Delete Frontal Position Files");
      delete_observation_files(CFGSET.OBSDIR.view(), true);
      return false;
    default: return std::nullopt;
  }
}

// The Help menu.  Nothing when the id is none of its.
std::optional<bool> help_menu(int id) {
  switch (id) {
    case kit::kMenuMacroHelp: logline("MENU - Macro Help Display"); MacroHelp(); return false;
    case kit::kMenuGuide:
      logline("MENU - ZORVANTIX Doc PDF");
      open_help_document("DOC\\ZORVANTIX Users Guide.pdf");
      return false;
    case kit::kMenuGrib1Doc:
      logline("MENU - GRIB1 Doc HTML");
      open_help_document("DOC\\GRIB1\\grib1_doc.html");
      return false;
    case kit::kMenuGrib2Doc:
      logline("MENU - GRIB2 Doc HTML");
      open_help_document("DOC\\GRIB2\\grib2_doc.html");
      return false;
    case kit::kMenuAbout:
      logline("MENU - ZORVANTIX \"About\" ");
      if (kit::dialog_load(120)) {
        kit::dialog_show(kit::ShowMode::Modal);
        kit::dialog_unload(120);
      }
      return false;
    default: return std::nullopt;
  }
}

// The buttons that act by themselves: open, change file, overlay, redisplay,
// zoom and pan, one or four panels.  true when the program is to end (st
// then says how); nothing when the id is none of theirs.
std::optional<bool> action_button(MainState& ms, int id, int& st) {
  DialogHooks& dh = dialog_hooks();
  switch (id) {
    case kit::kBtnOpen:
      logline("BUTTON - Open data file");
      if (open_file(ms, "Select QDX Data File", true, false)) {
        st = 1;
        return true;
      }
      return false;
    case kit::kBtnChangeFile:
      logline("BUTTON - CHANGE FORECAST FILE");
      dh.CHANGEFORECASTFILE(ms.stack, ms.nx, ms.ny);
      return false;
    case kit::kBtnOverlay: logline("BUTTON - OVERLAY"); LOVRLY.LOVRLY = true; return false;
    case kit::kBtnRedisplay:
      logline("BUTTON - REDISPLAY PREVIOUS COMMAND");
      (void)take_redraw_note();  // the picture is drawn anew: the note has done its work
      redisplay(ms);
      return false;
    case kit::kBtnZoomOut: logline("BUTTON - MAP ZOOM OUT"); zoom_pan(ms, 1); return false;
    case kit::kBtnZoomIn: logline("BUTTON - MAP ZOOM IN"); zoom_pan(ms, 2); return false;
    case kit::kBtnPanWest: logline("BUTTON - MAP PAN WEST"); zoom_pan(ms, 3); return false;
    case kit::kBtnPanEast: logline("BUTTON - MAP PAN EAST"); zoom_pan(ms, 4); return false;
    case kit::kBtnPanNorth: logline("BUTTON - MAP PAN NORTH"); zoom_pan(ms, 5); return false;
    case kit::kBtnPanSouth: logline("BUTTON - MAP PAN SOUTH"); zoom_pan(ms, 6); return false;
    case kit::kBtnPanels:
      logline("BUTTON - 1/4 PANNEL ENABLE");
      if (PANELS.L4PNL) {
        switch_to_one(ms);
      } else {
        logline("BUTTON - SWITCH TO 4PNL");
        switch_to_four(ms);
      }
      return false;
    default: return std::nullopt;
  }
}

// What an hour or level arrow does in a section: the hour arrows step the
// hour of a cross section (GO draws it at the new hour), but the hours are
// a time section's columns; the levels are every section's rows.  Empty
// when the arrow steps as in a plan view, else why it steps nothing.
std::string arrow_in_section(int id) {
  const bool hour = id == kit::kBtnFhrUp || id == kit::kBtnFhrDown;
  const bool level = id == kit::kBtnLvlUp || id == kit::kBtnLvlDown;
  std::int16_t mode = 1;  // the mode the status bar shows: 1 plan, 2 cross, 3 time
  char letter = 'P', thin = ' ';
  GETDSRS(mode, letter, thin);
  if (hour && mode == 3) return "THE HOUR ARROWS STEP NOTHING IN A TIME SECTION: ITS COLUMNS ARE THE HOURS";
  if (level && mode != 1) return "THE LEVEL ARROWS STEP NOTHING IN A SECTION: ITS ROWS ARE THE LEVELS";
  return {};
}

// The buttons that stand for a command: the command runs (the stations and
// fronts over the picture when Overlay was pressed).
void command_button(MainState& ms, int id) {
  static const struct {
    int id;
    const char* log;
    bool keep;
  } kCommands[] = {
      {kit::kBtnPrint, "BUTTON - PRINT SCREEN", true},
      {kit::kBtnFhrDown, "BUTTON - DECRIMENT F/H", true},
      {kit::kBtnLvlDown, "BUTTON - DECRIMENT LEVEL", true},
      {kit::kBtnPlan, "BUTTON - CHOOSE PLAN DISPLAY", false},
      {kit::kBtnCros, "BUTTON - CHOOSE CROSS-SECTION", false},
      {kit::kBtnTime, "BUTTON - CHOOSE TIME-SECTION", false},
      {kit::kBtnFileDown, "BUTTON - DECRIMENT FORECAST FILE", true},
      {kit::kBtnFileUp, "BUTTON - INCRIMENT FORECAST FILE", true},
      {kit::kBtnFhrUp, "BUTTON - INCRIMENT F/H", true},
      {kit::kBtnLvlUp, "BUTTON - INCRIMENT LEVEL", true},
      {kit::kBtnEraseMap, "BUTTON - ERASE MAP", false},
      {kit::kBtnFronts, "BUTTON - PLOT FRONTAL DATA", false},
      {kit::kBtnStations, "BUTTON - PLOT STATION DATA", false},
      {kit::kBtnWindow1, "BUTTON - SELECT WINDOW 1", true},
      {kit::kBtnWindow2, "BUTTON - SELECT WINDOW 2", true},
      {kit::kBtnWindow3, "BUTTON - SELECT WINDOW 3", true},
      {kit::kBtnWindow4, "BUTTON - SELECT WINDOW 4", true},
  };
  for (const auto& c : kCommands) {
    if (c.id != id) continue;
    logline(c.log);
    if (const std::string why = arrow_in_section(id); !why.empty()) {
      // said at the foot of the picture, which stays as drawn (kept in its
      // saved image, which the next pass of the loop shows again)
      logline(why);
      WTFOOTLN({why});
      WINSAVELOAD(1);
      return;
    }
    std::string cmd = fixed_command(id);
    if ((id == kit::kBtnFronts || id == kit::kBtnStations) && LOVRLY.LOVRLY) {
      LOVRLY.LOVRLY = false;
      cmd += "/";
    }
    const std::int16_t hour = GRIDHDR.FHR;
    const bool noted = kit::status_text(1).find(kHourStepped) != std::string::npos;
    run_command(ms, cmd, c.keep);
    // An hour arrow steps the hour and draws nothing: while a picture of
    // an earlier line is shown, the status bar says it is of the hour
    // before and how to have it drawn at the new one (also after a step
    // that stopped at the last hour, the picture not yet drawn anew).
    if ((id == kit::kBtnFhrUp || id == kit::kBtnFhrDown) && ms.status == 0 && (GRIDHDR.FHR != hour || noted) &&
        !trim(ms.STRINGTMP).empty())
      put_status_note(kHourStepped);
    return;
  }
}

}  // namespace

bool dispatch_event(MainState& ms, int type, int value, int& st) {
  st = 0;
  if (type == kit::kEvClose) return true;
  if (type == kit::kEvResize || type == kit::kEvExpose) {
    redraw_panels(type);
    return false;
  }
  if (type == kit::kEvButton) return command_bar_button(ms, value);
  if (type != kit::kEvMenu) return false;
  int id = value;
  if (id >= kit::kProductFirst && id <= kit::kProductLast) {
    product_entry(ms, id);
    return false;
  }
  if (auto end = file_menu(ms, id)) return *end;
  if (auto end = data_menu(id)) return *end;
  if (auto end = help_menu(id)) return *end;
  if (auto end = action_button(ms, id, st)) return *end;
  command_button(ms, id);
  return false;
}

int main_loop(MainState& ms) {
  kit::select_window(PANELS.IWINCUR);
  ICMDPOS = 0;
  for (;;) {
    ms.status = 0;
    CNTSET.LBLOPT = 0;
    VTMP = false;
    logline("** ZORVANTIX - BEGIN LOOP TO PROCESS COMMANDS  ");
    WINSAVELOAD(2);
    ms.cmdbuf.assign(LEN_CMDLINE, ' ');
    if (PROPERTIESLOAD() != 0) return 1;
    LOADCOLOR();
    DATDIR = std::string(rtrim(CFGSET.PRCDIR.view()));
    CLRCMD(ms.items.data(), ms.dlm.data(), 50);
    kit::select_window(PANELS.IWINCUR);
    if (FILINF.IFOPEN == 0) {
      ms.cmdbuf = pad(" PLEASE OPEN GRIDDATA FILE BEFORE ISSUING COMMANDS ", LEN_CMDLINE);
      WTQDXLN(2, ms.cmdbuf);
    }
    kit::Event ev = kit::wait_event();
    int st = 0;
    if (ev.type == kit::kEvClose && ev.window() != kit::kRootWindow) {
      // Closing another window (Animation Control) hides it; only the
      // main window's close ends the program.
      logline("ZORVANTIX: WINDOW " + std::to_string(ev.window()) + " CLOSED BY THE USER, HIDDEN");
      kit::show_child(ev.window(), false);
      continue;
    }
    if (ev.type == kit::kEvMenu && ev.value() == kit::kBtnAnimClose) {
      close_control();
      continue;
    }
    if (ev.type == kit::kEvButton && ev.value() == 1003 && ev.window() != 101) {
      close_shown_dialog(ev.window());
      continue;
    }
    if (dispatch_event(ms, ev.type, ev.value(), st)) return st;
  }
}

}  // namespace zv

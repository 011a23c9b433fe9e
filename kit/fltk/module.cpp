// The window module: the kit's windows, menus, toolbars and dialogs shown
// with FLTK 1.3 on X11, built as a shared module (zorvantix-window.so) that
// the kit loads when a window is wanted (kit/window.cpp), so that a run
// without a window never loads the window library.  The kit keeps every
// picture and value; the backend only presents them, turns the user's
// actions into kit events and asks the user questions.  The program's one
// thread runs FLTK from the kit's event calls (wait_event / take_event), so
// the window stays alive whenever the program looks at its event queue.
//
// This file opens the display and hands the kit the module's table.  The
// backend itself: backend.h (widgets and the backend object), layout.cpp
// (main window, panes, menus, toolbars), dialogs.cpp (dialogs and their
// controls), drawing.cpp (icons, window surfaces), events.cpp (pointer,
// keys, callbacks, the event wait), questions.cpp (message boxes, choosers,
// text viewer).  The tests build the module again with their automation
// added (tests/support/window_module/).
#include "kit/fltk/backend.h"
#include "kit/window_module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kit {

namespace fltk {

FltkBackend* g_be = nullptr;

// ---------------------------------------------------------------- opening the display

Display*& x_display() {
  static Display* d = nullptr;
  return d;
}

namespace {

// An error the server answers a request with (a window that has gone, a
// focus given to a window not yet mapped) ends nothing: the request is
// simply not done.  Xlib's own handler would end the process with it, and
// a window manager destroys its frames when it likes (a frame the program
// asked about a moment before is gone when the request arrives).  The
// error is written to the run log and the program goes on.  No request is
// made here (Xlib forbids it in an error handler): the names come from
// Xlib's local tables.
int x_error_handler(Display* d, XErrorEvent* e) {
  char what[128] = {};
  XGetErrorText(d, e->error_code, what, sizeof what);
  std::string name(what);
  if (const auto sp = name.find(' '); sp != std::string::npos) name.resize(sp);
  char request[128] = {};
  const std::string code = std::to_string(e->request_code);
  XGetErrorDatabaseText(d, "XRequest", code.c_str(), ("request " + code).c_str(), request, sizeof request);
  char id[32] = {};
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(e->resourceid));
  kit_log("KIT: X ERROR " + (name.empty() ? std::to_string(e->error_code) : name) + " IN " + request +
          " ON WINDOW " + id + " IGNORED");
  return 0;
}

}  // namespace

bool open_x() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  if (x_display()) return true;  // FLTK keeps its one connection for the process
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  x_display() = d;
  fl_open_display(d);  // FLTK uses this connection (it would end the process on failure)
  // after FLTK's start, which leaves Xlib's handler (or sets its own)
  XSetErrorHandler(x_error_handler);
  return true;
}

// The faces the window draws its texts with, named rather than left to
// whatever the machine's font configuration finds first for "sans", "mono"
// and "serif": the same window on every desktop that has the DejaVu family
// (installed by scripts/setup.sh).  The first letter is the style: blank
// regular, B bold, I italic, P bold italic.
void name_fonts() {
  static const struct {
    Fl_Font font;
    const char* name;
  } faces[] = {
      {FL_HELVETICA, " DejaVu Sans"},        {FL_HELVETICA_BOLD, "BDejaVu Sans"},
      {FL_HELVETICA_ITALIC, "IDejaVu Sans"}, {FL_HELVETICA_BOLD_ITALIC, "PDejaVu Sans"},
      {FL_COURIER, " DejaVu Sans Mono"},     {FL_COURIER_BOLD, "BDejaVu Sans Mono"},
      {FL_COURIER_ITALIC, "IDejaVu Sans Mono"}, {FL_COURIER_BOLD_ITALIC, "PDejaVu Sans Mono"},
      {FL_TIMES, " DejaVu Serif"},           {FL_TIMES_BOLD, "BDejaVu Serif"},
      {FL_TIMES_ITALIC, "IDejaVu Serif"},    {FL_TIMES_BOLD_ITALIC, "PDejaVu Serif"},
      {FL_SCREEN, " DejaVu Sans Mono"},      {FL_SCREEN_BOLD, "BDejaVu Sans Mono"},
  };
  for (const auto& f : faces) Fl::set_font(f.font, f.name);
}

std::unique_ptr<Backend> make_window_backend() {
  if (!open_x()) return nullptr;
  name_fonts();
  Fl::scheme("gtk+");
  Fl::visual(FL_RGB | FL_DOUBLE);
  // the kit's screen size is the real one now: what a maximised root can
  // use below the menu and toolbar, with room for the window frame
  set_headless_screen(Fl::w(), std::max(200, Fl::h() - 40 - kMenuH - kToolH));
  return std::make_unique<FltkBackend>();
}

bool display_available() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  if (x_display()) return true;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

const detail::WindowModule& module_table() {
  static const detail::WindowModule table = [] {
    detail::WindowModule t;
    t.version = detail::kWindowModuleVersion;
    t.make_backend = make_window_backend;
    t.display_available = display_available;
    return t;
  }();
  return table;
}

}  // namespace fltk
}  // namespace kit

// The module's one entry point (everything else in it is hidden).
extern "C" __attribute__((visibility("default"))) const kit::detail::WindowModule* zv_window_module_v1() {
  return &kit::fltk::module_table();
}

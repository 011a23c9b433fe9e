// The window backend: the kit's windows, menus, toolbars and dialogs shown
// with FLTK 1.3 on X11.  The kit keeps every picture and value; the backend
// only presents them, turns the user's actions into kit events and asks the
// user questions.  The program's one thread runs FLTK from the kit's event
// calls (wait_event / take_event), so the window stays alive whenever the
// program looks at its event queue.
//
// This file opens the display and registers the backend (and stands in for
// it in a build without FLTK).  The backend itself is in kit/fltk/:
// backend.h (widgets and the backend object), layout.cpp (main window,
// panes, menus, toolbars), dialogs.cpp (dialogs and their controls),
// drawing.cpp (icons, window surfaces), events.cpp (pointer, keys,
// callbacks, the event wait), questions.cpp (message boxes, choosers, text
// viewer) and test_hooks.cpp (automation for the tests).
#include "kit/window.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <string>

#ifdef ZV_HAVE_FLTK
#include "kit/fltk/backend.h"
#endif

namespace kit {

#ifndef ZV_HAVE_FLTK

bool window_backend_built() { return false; }
void register_window_backend() {}
void unregister_window_backend() {}
bool display_available() { return false; }
BackendKind start_for_program(bool interactive) {
  if (!std::getenv("ZV_KIT_HEADLESS") && interactive) {
    std::fprintf(stderr,
                 "ZORVANTIX: this build has no window support; run it with arguments (automatic "
                 "mode) or set ZV_KIT_HEADLESS=1.\n");
    std::exit(2);
  }
  return start(BackendKind::Headless);
}
namespace window_test {
bool running() { return false; }
void pump(int) {}
bool type_text(std::string_view) { return false; }
bool press_enter() { return false; }
bool click_button(int) { return false; }
bool pick_menu(int) { return false; }
bool button_greyed(int) { return false; }
bool menu_greyed(int) { return false; }
std::string tooltip_shown(int) { return {}; }
bool hover_button(int) { return false; }
bool dialog_above_main(int) { return false; }
bool move_pointer(int, int) { return false; }
bool window_place(int, int&, int&, int&, int&) { return false; }
std::string tooltip_visible() { return {}; }
bool resize_main(int, int) { return false; }
bool screenshot(Image&, int&, int&) { return false; }
std::string status_shown() { return {}; }
bool after(int, std::function<void()>) { return false; }
bool queue_file(std::string_view) { return false; }
bool queue_answer(int) { return false; }
bool press_dialog_button(int, int) { return false; }
bool dialog_screenshot(int, Image&) { return false; }
bool child_screenshot(int, Image&) { return false; }
bool menu_screenshot(std::string_view, Image&) { return false; }
bool mouse_in(int, int, int, int, int) { return false; }
bool type_keys(std::string_view) { return false; }
std::vector<std::string> list_shown(int, int) { return {}; }
std::string text_shown(int, int) { return {}; }
bool control_box(int, int, int&, int&, int&, int&) { return false; }
bool choose_in_dialog(int, int, int) { return false; }
bool step_in_dialog(int, int, int, bool) { return false; }
bool type_in_dialog(int, int, std::string_view) { return false; }
}  // namespace window_test

#else  // ZV_HAVE_FLTK

namespace fltk {

FltkBackend* g_be = nullptr;

// ---------------------------------------------------------------- opening the display

Display*& x_display() {
  static Display* d = nullptr;
  return d;
}

bool open_x() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  if (x_display()) return true;  // FLTK keeps its one connection for the process
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  x_display() = d;
  fl_open_display(d);  // FLTK uses this connection (it would end the process on failure)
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

}  // namespace fltk

bool window_backend_built() { return true; }

void register_window_backend() { set_window_backend_factory(fltk::make_window_backend); }
void unregister_window_backend() { set_window_backend_factory(nullptr); }

bool display_available() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  if (fltk::x_display()) return true;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

BackendKind start_for_program(bool interactive) {
  if (std::getenv("ZV_KIT_HEADLESS")) return start(BackendKind::Headless);
  register_window_backend();
  BackendKind k = start(BackendKind::Window);
  if (k != BackendKind::Window && interactive) {
    const char* d = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "ZORVANTIX: cannot open a window: %s.\n"
                 "Start it on a desktop (or under Xvfb), or give a data file and a macro as "
                 "arguments, or set ZV_KIT_HEADLESS=1 for a run without windows.\n",
                 d && *d ? ("the display " + std::string(d) + " cannot be opened").c_str()
                         : "no display (DISPLAY is not set)");
    std::exit(2);
  }
  return k;
}

#endif  // ZV_HAVE_FLTK

}  // namespace kit

#ifdef ZV_HAVE_FLTK
// Font look-ups of the window system keep caches for the whole process; the
// leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

#pragma once
// The window backend of the kit (FLTK on X11).  No window-library header is
// needed to use it: the program registers it and starts the kit through
// start_for_program().
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace kit {

// True when this build carries the window backend (FLTK was found).
bool window_backend_built();
// True when Cairo and the picture libraries are linked into the program
// (their static archives were found), so no run loads them, nor the X
// libraries Cairo's shared library brings.
bool graphics_linked_in();
// The window backend is a module beside the program, loaded when a window
// is first wanted.  A program that does not lie beside it (a test program)
// names the module's folder here before that.
void set_window_module_folder(std::string_view folder);
// Registers the window backend as the kit's window backend (no effect when
// it is not built).  start(BackendKind::Window) then opens it when a display
// can be opened and falls back to headless otherwise.
void register_window_backend();
// Takes the registration back (start(Window) then runs headless).
void unregister_window_backend();
// True when an X display can be opened now (DISPLAY set and reachable).
bool display_available();

// The program's start-up choice of backend:
// - ZV_KIT_HEADLESS set (any value): headless;
// - otherwise the window when a display can be opened;
// - otherwise headless for automatic runs (interactive = false), while an
//   interactive run prints a clear message to standard error and ends the
//   process with exit status 2.
BackendKind start_for_program(bool interactive);


}  // namespace kit

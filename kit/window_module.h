#pragma once
// The window backend lives in a module of its own (zorvantix-window.so,
// built beside the program) that the kit loads only when a window is
// wanted: a batch run that opens no window then never loads the window
// library and the X libraries it pulls in.  The module reaches the kit
// through the kit's exported names; the kit reaches the module through the
// one table below, which the module's entry point (kWindowModuleEntry)
// returns.  Seen only inside kit/.
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <functional>
#include <utility>

#include "kit/backend.h"
#include "kit/window.h"

namespace kit::detail {

// The module's file name, looked for beside the running program first and
// then along the program's library path.
inline constexpr const char* kWindowModuleFile = "zorvantix-window.so";
inline constexpr const char* kWindowModuleEntry = "zv_window_module_v1";
inline constexpr int kWindowModuleVersion = 5;

struct WindowModule {
  int version = 0;
  // The backend on a newly opened display (nullptr when none opens).
  std::unique_ptr<Backend> (*make_backend)() = nullptr;
  // True when an X display can be opened now.
  bool (*display_available)() = nullptr;
};

}  // namespace kit::detail

// The window backend as the program sees it: the kit loads the window
// module (kit/fltk/, built as zorvantix-window.so beside the program) the
// first time a window is wanted and reaches it through the module's table.
// A run that opens no window (automatic mode without a display, or with
// ZV_KIT_HEADLESS) never loads it, nor the window and X libraries it needs.
#include "kit/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef ZV_HAVE_WINDOW_MODULE
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

#include "kit/window_module.h"

namespace kit {
namespace {

using detail::WindowModule;

// Why the module could not be loaded ("" when it was, or was not tried).
std::string& module_failure() {
  static std::string why;
  return why;
}

#ifdef ZV_HAVE_WINDOW_MODULE
// The folder of the running program (links resolved): the module is built
// and installed beside it.
std::string program_folder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string p(buf, static_cast<std::size_t>(n));
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string& extra_folder() {
  static std::string folder;
  return folder;
}

const WindowModule* load_module() {
  // Beside the program, else in the folder named for programs that do not
  // lie beside it (the test programs); never along a search path.
  void* h = nullptr;
  std::string errors;
  for (const std::string& folder : {program_folder(), extra_folder()}) {
    if (folder.empty()) continue;
    h = dlopen((folder + "/" + detail::kWindowModuleFile).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h) break;
    const char* e = dlerror();
    errors += (errors.empty() ? "" : "; ") + std::string(e ? e : folder);
  }
  if (!h) {
    module_failure() = errors;
    return nullptr;
  }
  using Entry = const WindowModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(h, detail::kWindowModuleEntry));
  const WindowModule* m = entry ? entry() : nullptr;
  if (!m || m->version != detail::kWindowModuleVersion) {
    module_failure() = std::string(detail::kWindowModuleFile) + " is of another build of the program";
    return nullptr;
  }
  return m;
}
#endif

// The module, loaded on the first call (nullptr when this build has none or
// it cannot be loaded; the reason is in module_failure()).
const WindowModule* window_module() {
#ifdef ZV_HAVE_WINDOW_MODULE
  static const WindowModule* const m = load_module();
  return m;
#else
  return nullptr;
#endif
}

std::unique_ptr<Backend> make_backend_from_module() {
  const WindowModule* m = window_module();
  return m ? m->make_backend() : nullptr;
}

}  // namespace

bool window_backend_built() {
#ifdef ZV_HAVE_WINDOW_MODULE
  return true;
#else
  return false;
#endif
}

// Only the tests call it: the window module test checks that the program does not link the window library
// with it.
bool graphics_linked_in() {
#ifdef ZV_GRAPHICS_LINKED_IN
  return true;
#else
  return false;
#endif
}

// Only the tests call it: the test programs name the folder of the tests' window module with it.
void set_window_module_folder(std::string_view folder) {
#ifdef ZV_HAVE_WINDOW_MODULE
  extra_folder() = std::string(folder);
#else
  (void)folder;
#endif
}

void register_window_backend() {
  if (window_module()) set_window_backend_factory(make_backend_from_module);
}
// Only the tests call it: test reset: the window tests go back to the headless backend with it.
void unregister_window_backend() { set_window_backend_factory(nullptr); }

bool display_available() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  const WindowModule* m = window_module();
  return m && m->display_available();
}

BackendKind start_for_program(bool interactive) {
  if (std::getenv("ZV_KIT_HEADLESS")) return start(BackendKind::Headless);
  const char* d = std::getenv("DISPLAY");
  const bool have_display = d && *d;
  // Without a display no window can open: the module is not loaded.
  if (have_display) register_window_backend();
  BackendKind k = start(have_display && window_module() ? BackendKind::Window : BackendKind::Headless);
  if (k != BackendKind::Window && interactive) {
    std::string why;
    if (!window_backend_built()) why = "this build has no window support";
    else if (!have_display) why = "no display (DISPLAY is not set)";
    else if (!window_module()) why = "the window module " + std::string(detail::kWindowModuleFile) +
                                     " cannot be loaded (" + module_failure() + ")";
    else why = "the display " + std::string(d) + " cannot be opened";
    std::fprintf(stderr,
                 "ZORVANTIX: cannot open a window: %s.\n"
                 "Start it on a desktop (or under Xvfb), or give a data file and a macro as "
                 "arguments, or set ZV_KIT_HEADLESS=1 for a run without windows.\n",
                 why.c_str());
    std::exit(2);
  }
  return k;
}

}  // namespace kit

#ifdef ZV_HAVE_WINDOW_MODULE
// Font look-ups keep caches for the whole process; the leak checker of
// sanitizer builds is told so.  Linked from its static archive, fontconfig
// is code of the program itself and its stacks end inside its pattern
// routines (it keeps no frame pointers), so those are named too.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:FcPatternObjectInsertElt\n"
         "leak:FcPatternObjectAddWithBinding\n"
         "leak:FcValueSave\n";
}
#endif

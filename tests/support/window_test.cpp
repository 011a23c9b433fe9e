// The test programs' side of the window automation (window_test.h): each
// call goes to the tests' build of the window module, the one the kit loads
// from beside the test program, through the table of its second entry point.
#include "support/window_test.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>

namespace kit {
namespace {

// The automation table of the window module beside this program (the same
// loaded module as the kit's: the same file is opened once per process);
// null without a test module there.
const detail::WindowTestCalls* test_calls() {
  static const detail::WindowTestCalls* const calls = []() -> const detail::WindowTestCalls* {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return nullptr;
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return nullptr;
    path = path.substr(0, slash + 1) + "zorvantix-window.so";
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    using Entry = const detail::WindowTestCalls* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(h, detail::kWindowTestEntry));
    const detail::WindowTestCalls* t = entry ? entry() : nullptr;
    return t && t->version == detail::kWindowTestVersion ? t : nullptr;
  }();
  return calls;
}

}  // namespace

namespace window_test {
#define ZV_WINDOW_TEST_FORWARD(ret, name, params, args) \
  ret name params {                                     \
    const detail::WindowTestCalls* t = test_calls();    \
    if (!t) return ret();                               \
    return t->name args;                                \
  }
ZV_WINDOW_TEST_CALLS(ZV_WINDOW_TEST_FORWARD)
#undef ZV_WINDOW_TEST_FORWARD

namespace {
bool drawn(int dialog) {
  Image img;
  if (!window_viewable(dialog) || !dialog_screenshot(dialog, img) || img.px.empty()) return false;
  for (int c : img.px)
    if (c != img.px.front()) return true;
  return false;
}
}  // namespace

bool when_drawn(int dialog, std::function<void()> fn, int timeout_ms) {
  return after(50, [dialog, fn = std::move(fn), timeout_ms]() mutable {
    if (timeout_ms <= 50 || drawn(dialog)) fn();
    else when_drawn(dialog, std::move(fn), timeout_ms - 50);
  });
}

bool when(std::function<bool()> ready, std::function<void()> fn, int timeout_ms) {
  return after(50, [ready = std::move(ready), fn = std::move(fn), timeout_ms]() mutable {
    if (timeout_ms <= 50 || ready()) fn();
    else when(std::move(ready), std::move(fn), timeout_ms - 50);
  });
}
}  // namespace window_test

}  // namespace kit

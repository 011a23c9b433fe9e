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
inline constexpr int kWindowModuleVersion = 4;

// The test automation calls the module carries (window.h, window_test):
// return type, name, parameters, the call's arguments.
#define ZV_WINDOW_TEST_CALLS(X)                                                               \
  X(bool, running, (), ())                                                                    \
  X(void, pump, (int ms), (ms))                                                               \
  X(bool, type_text, (std::string_view text), (text))                                         \
  X(bool, press_enter, (), ())                                                                \
  X(bool, click_button, (int id), (id))                                                       \
  X(bool, pick_menu, (int id), (id))                                                          \
  X(bool, button_greyed, (int id), (id))                                                      \
  X(bool, menu_greyed, (int id), (id))                                                        \
  X(std::string, tooltip_shown, (int id), (id))                                               \
  X(bool, hover_button, (int id), (id))                                                       \
  X(bool, move_pointer, (int screen_x, int screen_y), (screen_x, screen_y))                   \
  X(bool, window_place, (int dialog, int& x, int& y, int& w, int& h), (dialog, x, y, w, h))   \
  X(bool, dialog_above_main, (int dialog), (dialog))                                          \
  X(std::string, tooltip_visible, (), ())                                                     \
  X(bool, resize_main, (int width, int height), (width, height))                              \
  X(bool, screenshot, (Image& img, int& client_x, int& client_y), (img, client_x, client_y))  \
  X(std::string, status_shown, (), ())                                                        \
  X(bool, after, (int ms, std::function<void()> fn), (ms, std::move(fn)))                     \
  X(bool, queue_file, (std::string_view path), (path))                                        \
  X(bool, queue_answer, (int answer), (answer))                                               \
  X(bool, press_dialog_button, (int dialog, int button), (dialog, button))                    \
  X(bool, dialog_screenshot, (int dialog, Image& img), (dialog, img))                         \
  X(bool, child_screenshot, (int child, Image& img), (child, img))                            \
  X(bool, menu_screenshot, (std::string_view title, Image& img), (title, img))                \
  X(bool, mouse_in, (int window, int type, int x, int y, int button), (window, type, x, y, button)) \
  X(bool, type_keys, (std::string_view text), (text))                                         \
  X(std::vector<std::string>, list_shown, (int dialog, int field), (dialog, field))           \
  X(std::string, text_shown, (int dialog, int field), (dialog, field))                        \
  X(bool, control_box, (int dialog, int field, int& x, int& y, int& w, int& h),               \
    (dialog, field, x, y, w, h))                                                              \
  X(bool, choose_in_dialog, (int dialog, int field, int value), (dialog, field, value))       \
  X(bool, step_in_dialog, (int dialog, int field, int direction, bool large),                 \
    (dialog, field, direction, large))                                                        \
  X(bool, type_in_dialog, (int dialog, int field, std::string_view text), (dialog, field, text)) \
  X(bool, click_at, (int screen_x, int screen_y), (screen_x, screen_y))                      \
  X(bool, close_child, (int child), (child))                                                  \
  X(bool, child_mapped, (int child), (child))                                                 \
  X(bool, command_has_focus, (), ())                                                          \
  X(bool, screen_screenshot, (Image& img), (img))                                             \
  X(std::string, modal_title, (), ())                                                         \
  X(bool, child_above_main, (int child), (child))                                             \
  X(std::string, holding_window, (bool& above), (above))                                      \
  X(bool, toolbar_button_place, (int id, int& x, int& y, int& w, int& h), (id, x, y, w, h))  \
  X(bool, window_viewable, (int dialog), (dialog))                                            \
  X(bool, pointer_in, (int dialog), (dialog))                                                 \
  X(bool, chooser_field, (int& x, int& y, int& w, int& h, std::string& text, bool& ok), (x, y, w, h, text, ok)) \
  X(bool, window_manager_running, (), ())

struct WindowModule {
  int version = 0;
  // The backend on a newly opened display (nullptr when none opens).
  std::unique_ptr<Backend> (*make_backend)() = nullptr;
  // True when an X display can be opened now.
  bool (*display_available)() = nullptr;
#define ZV_WINDOW_TEST_SLOT(ret, name, params, args) ret(*name) params = nullptr;
  ZV_WINDOW_TEST_CALLS(ZV_WINDOW_TEST_SLOT)
#undef ZV_WINDOW_TEST_SLOT
};

}  // namespace kit::detail

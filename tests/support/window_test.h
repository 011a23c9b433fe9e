#pragma once
// Automation of the program's window for the tests.  The calls live in the
// tests' own build of the window module (support/window_module/test_hooks.cpp,
// built as zorvantix-window.so beside the test programs, where the kit looks
// for the module first); the shipped module carries none of them.  The test
// programs reach them through the table the test module's second entry point
// returns (window_test.cpp); without a window module every call answers
// false, empty or nothing.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/kit.h"

namespace kit {

// Automation of the window backend for tests: each call acts like the user
// (synthesised window-system events through the toolkit's own dispatch) and
// returns false when the window backend is not running or the target is
// missing.
namespace window_test {
bool running();
// Lets the window system work for about ms milliseconds (draws, events),
// without taking kit events.
void pump(int ms);
// Types text into the command bar's edit field (dialog 101, field 1001) key
// by key, then (press_enter) presses Enter there.
bool type_text(std::string_view text);
bool press_enter();
// Clicks a toolbar button with the mouse (press and release at its centre).
bool click_button(int id);
// Picks a menu item as the menu would (nothing happens when it is greyed).
bool pick_menu(int id);
// True when the toolbar button / menu item is shown greyed (inactive).
bool button_greyed(int id);
bool menu_greyed(int id);
std::string tooltip_shown(int id);
// Moves the pointer over a toolbar button's centre and leaves it there (the
// server's own pointer when the server has the test extension).
bool hover_button(int id);
// Moves the server's pointer to a place of the screen (false without the
// server's test extension).
bool move_pointer(int screen_x, int screen_y);
// Where a shown dialog's window (0: the main window; for a dialog drawn
// inside a child window, that window) lies on the screen.
bool window_place(int dialog, int& x, int& y, int& w, int& h);
// True when a shown dialog's window lies above the main window on the
// screen (stacking order).
bool dialog_above_main(int dialog);
// The text of the tool tip the window shows now ("" when none is up).
std::string tooltip_visible();
// Where a number field's refusal tip lies on the screen (false when none
// is up).
bool refusal_tip_place(int& x, int& y, int& w, int& h);
// Resizes the main window as a window manager would.
bool resize_main(int width, int height);
// The main window's contents as shown on the screen, and where the kit's
// root window (panes, status bar) starts in it.
bool screenshot(Image& img, int& client_x, int& client_y);
std::string status_shown();
// Runs fn once from the window system's loop after about ms milliseconds
// (drivers that act as the user while the program waits for events).
bool after(int ms, std::function<void()> fn);
// Runs fn once from the window system's loop as soon as the dialog's
// window is on the screen and drawn (its picture holds more than one
// colour), looking every 50 ms; after timeout_ms without that, fn runs all
// the same and finds the dialog as it is.  For drivers that act on a dialog
// the program has just put up: a loaded machine may take longer than any
// fixed delay to map and draw it.
bool when_drawn(int dialog, std::function<void()> fn, int timeout_ms = 15000);
// Runs fn once from the window system's loop as soon as ready() holds,
// asking every 50 ms; after timeout_ms without that, fn runs all the same
// (and the test's own checks find the state as it is).
bool when(std::function<bool()> ready, std::function<void()> fn, int timeout_ms = 15000);
// The next file, folder or colour chooser (queue_file; empty = cancel) and
// the next message box (queue_answer, a MsgAnswer) are answered with these
// instead of being shown.
bool queue_file(std::string_view path);
bool queue_answer(int answer);
// Clicks a button of a shown dialog (nothing happens when it is greyed).
bool press_dialog_button(int dialog, int button);
// A shown dialog window / child window as it is on the screen.
bool dialog_screenshot(int dialog, Image& img);
bool child_screenshot(int child, Image& img);
// The main window with one of its menus opened (the title as in the
// resources, "&Products"), as it is on the screen; the menu is closed again.
bool menu_screenshot(std::string_view title, Image& img);
// A mouse press, move or release (kEvMouseDown / MOVE / UP) at a pixel of
// a graphics pane or child window (column, row from the top-left corner of
// its drawing surface, as events give them).  With the server's test
// extension the server's own pointer is moved and pressed there, so the
// event comes from the X server as a desktop delivers it (a move with the
// button held is a drag); without it the event is handed to the toolkit.
bool mouse_in(int window, int type, int x, int y, int button = 1);
// Types text with the server's own keyboard ("\n" is Enter, "\t" Tab,
// "\x1b" Escape, and the keys of kUp, kDown, kBackTab: Up, Down, Shift+Tab):
// whatever window has the input focus receives it, as when a person types.
// False without the server's test extension.
bool type_keys(std::string_view text);
inline constexpr char kUp = '\x11', kDown = '\x12', kBackTab = '\x13';
// Asks the server, on the window backend's own connection, about a window
// another client has just destroyed (a window manager's frame gone), as the
// program may find one gone; answers the window's id ("0x..." as the run
// log writes it), "" when it could not be done.  The program goes on.
std::string ask_about_gone_window();
// The control that has the toolkit's keyboard focus: "<dialog>:<field>"
// for a dialog's control (the command bar's field "101:1001"),
// "tool:<id>" for a toolbar button of the main window, "other" for any
// other widget, "" when none has it.
std::string focus_shown();
// What a control of a shown dialog holds as the window shows it: the
// entries of a list or option box, the names of a tab's pages; the text of
// an edit field or text box, the label of a label, button or check box.
std::vector<std::string> list_shown(int dialog, int field);
std::string text_shown(int dialog, int field);
// Where a control of a shown dialog lies in its window (pixels, from the
// window's top-left corner).
bool control_box(int dialog, int field, int& x, int& y, int& w, int& h);
// The user's hand in a dialog field: a tab (position), list entry, trackbar
// position or check box; a spin step; typed text (the whole contents).
bool choose_in_dialog(int dialog, int field, int value);
bool step_in_dialog(int dialog, int field, int direction, bool large);
bool type_in_dialog(int dialog, int field, std::string_view text);
// A click of the server's own pointer (button 1) at a place of the screen
// (false without the server's test extension).
bool click_at(int screen_x, int screen_y);
// Asks a child window to close as a window manager does (its close button,
// Alt+F4: the WM_DELETE_WINDOW message).
bool close_child(int child);
// True when the child window is mapped on the screen.
bool child_mapped(int child);
// True when typed keys reach the command bar now: the server's input focus
// is on the main window (or follows the pointer there) and the toolkit's
// focus is the command field.
bool command_has_focus();
// True when typed keys reach a shown dialog's window now: the server's
// input focus is on it (or follows the pointer there) and the toolkit's
// focus is one of its controls.
bool dialog_has_focus(int dialog);
// The whole screen as it is shown (every window, boxes included).
bool screen_screenshot(Image& img);
// The title of the modal window (message box, modal dialog) that is up and
// mapped, "" when none is.
std::string modal_title();
// True when a shown child window lies above the main window on the screen
// (stacking order of the screen's top-level windows).
bool child_above_main(int child);
// The title of the window that holds the program now (a message box, a
// dialog the program waits on, a selection window), "" when none does;
// above is set when it lies above the main window on the screen.
std::string holding_window(bool& above);
// Where a toolbar button of the main window lies on the screen.
bool toolbar_button_place(int id, int& x, int& y, int& w, int& h);
// True when a shown dialog's window (0: the main window; for a dialog drawn
// inside a child window, that window) is mapped and viewable on the screen.  A window manager maps a new window itself, after
// framing and placing it: until then the window is shown for the toolkit
// but not on the screen, and a click at its place reaches what lies below.
bool window_viewable(int dialog);
// True when the server's pointer lies on a shown dialog's window (0: the
// main window) with no other window over it there: a click now reaches it.
bool pointer_in(int dialog);
// The file chooser that is up: where its file-name field lies on the
// screen, what the field holds and whether its OK button can be pressed
// (false when no chooser is up).
bool chooser_field(int& x, int& y, int& w, int& h, std::string& text, bool& ok);
// What the file chooser that is up says beside its fields (why a name typed
// was not taken): the labels of its text boxes, one per line ("" when no
// chooser is up).
std::string chooser_note();
// What the message box or the dialog without a field (the About box) that
// holds the program says of a line typed while it is up, or of keys it did
// not take; "" when none is up or it says nothing.
std::string box_note();
// True when a window manager runs on the display named by DISPLAY: a
// client holds the redirection of the root window's children (read on a
// connection of its own, so the window backend need not run).
bool window_manager_running();
}  // namespace window_test

namespace detail {

// The test module's entry point and the table it returns: return type, name,
// parameters, the call's arguments.
inline constexpr const char* kWindowTestEntry = "zv_window_test_calls_v1";

#define ZV_WINDOW_TEST_CALLS(X) \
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
  X(bool, window_manager_running, (), ())                                                     \
  X(bool, dialog_has_focus, (int dialog), (dialog))                                           \
  X(bool, refusal_tip_place, (int& x, int& y, int& w, int& h), (x, y, w, h))                \
  X(std::string, chooser_note, (), ())                                                       \
  X(std::string, box_note, (), ())                                                           \
  X(std::string, ask_about_gone_window, (), ())                                               \
  X(std::string, focus_shown, (), ())

// Of the test module: its version, and one pointer per call.
inline constexpr int kWindowTestVersion = 1;
struct WindowTestCalls {
  int version = 0;
#define ZV_WINDOW_TEST_SLOT(ret, name, params, args) ret(*name) params = nullptr;
  ZV_WINDOW_TEST_CALLS(ZV_WINDOW_TEST_SLOT)
#undef ZV_WINDOW_TEST_SLOT
};

}  // namespace detail
}  // namespace kit

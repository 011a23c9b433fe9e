#pragma once
// The window backend of the kit (FLTK on X11).  No window-library header is
// needed to use it: the program registers it and starts the kit through
// start_for_program(); tests drive it through window_test.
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
// Where a shown dialog's window (0: the main window) lies on the screen.
bool window_place(int dialog, int& x, int& y, int& w, int& h);
// True when a shown dialog's window lies above the main window on the
// screen (stacking order).
bool dialog_above_main(int dialog);
// The text of the tool tip the window shows now ("" when none is up).
std::string tooltip_visible();
// Resizes the main window as a window manager would.
bool resize_main(int width, int height);
// The main window's contents as shown on the screen, and where the kit's
// root window (panes, status bar) starts in it.
bool screenshot(Image& img, int& client_x, int& client_y);
std::string status_shown();
// Runs fn once from the window system's loop after about ms milliseconds
// (drivers that act as the user while the program waits for events).
bool after(int ms, std::function<void()> fn);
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
// A mouse press, move or release (EV_MOUSE_DOWN / MOVE / UP) at a pixel of
// a graphics pane or child window (column, row from the top-left corner of
// its drawing surface, as events give them).  With the server's test
// extension the server's own pointer is moved and pressed there, so the
// event comes from the X server as a desktop delivers it (a move with the
// button held is a drag); without it the event is handed to the toolkit.
bool mouse_in(int window, int type, int x, int y, int button = 1);
// Types text with the server's own keyboard ("\n" is Enter, "\t" Tab,
// "\x1b" Escape):
// whatever window has the input focus receives it, as when a person types.
// False without the server's test extension.
bool type_keys(std::string_view text);
// What a control of a shown dialog holds as the window shows it: the
// entries of a list or option box; the text of an edit field or text box,
// the label of a label, button or check box.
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
// True when a window manager runs on the display named by DISPLAY: a
// client holds the redirection of the root window's children (read on a
// connection of its own, so the window backend need not run).
bool window_manager_running();
}  // namespace window_test

}  // namespace kit

#pragma once
// The toolkit layer: windows, menus, toolbars, dialogs, events, message
// boxes, common dialogs, graphics in user units, pictures, operating-system
// services and string utilities, behind one interface.
//
// Everything the program shows or asks goes through here.  The window tree,
// the drawing surfaces (one image per window) and the dialog field values live
// in the kit itself; a backend (kit/backend.h) only presents them and
// delivers events and answers.  Two backends exist: the headless one (tests,
// automatic mode without a display; events and answers come from a script,
// drawing calls can be recorded) and the window one.
//
// Conventions
// - Window handles: the root window is 0; panes and child windows get
//   positive handles; -1 means "no window / failed".
// - Colours are packed numbers red + 256*green + 65536*blue (0..255 each).
// - User units: the graphics area of the selected window runs from (x1,y1)
//   at its bottom-left corner to (x2,y2) at its top-right (default 0..1 in
//   both, y upward).  "Pixels" in the unit conversions are measured the same
//   way (from the bottom-left corner of the area, y upward); the point (1,1)
//   of the default units converts to (W,H), the area size in pixels.
// - Pixel rectangles for clearing are given in columns and rows counted from
//   the TOP-left corner of the graphics area (screen rows).
// - Ids of menu items, toolbar buttons, dialogs and dialog fields are the
//   resource ids of resources/*.zrc.
// - No routine throws; failures are return values and last_error().
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct Image;

// ---------------------------------------------------------------- colours
constexpr int rgb(int r, int g, int b) { return (r & 255) + 256 * (g & 255) + 65536 * (b & 255); }
constexpr int red_of(int c) { return c & 255; }
constexpr int green_of(int c) { return (c >> 8) & 255; }
constexpr int blue_of(int c) { return (c >> 16) & 255; }

// ---------------------------------------------------------------- start-up
enum class BackendKind { Headless, Window };

// Starts the kit with the chosen backend (idempotent; a second call with a
// different kind replaces the backend and discards all windows).  The window
// backend falls back to the headless one when no display is available; the
// result says which one runs.  Resources (menus, toolbars, dialogs, tips) are
// loaded from the built-in copy of resources/*.zrc unless already loaded.
BackendKind start(BackendKind kind = BackendKind::Headless);
BackendKind backend_kind();
bool started();
// Tears down every window, dialog and toolbar so that the root window can be
// built again; the kit stays started.
void shutdown_windows();
// Full reset (tests): windows, dialogs, script, recording, error state,
// resources reloaded from the built-in copy.
// start() also honours two environment variables: ZV_KIT_HEADLESS (any
// value: always the headless backend) and ZV_KIT_SCRIPT (a headless script
// file loaded at the first start).
void reset();

// Screen size in pixels and number of colours (headless: configurable,
// default 1366 x 768, 16777216 colours).
int screen_width();
int screen_height();
// Largest width or height of a window the kit shows, in pixels.  Every window
// is backed by an image of its full size (4 bytes a pixel), so a side beyond
// this is refused: open_root() clamps to it and callers that take a size from
// the user (settings, properties dialog) check against it first.
inline constexpr int kMaxWindowSide = 8192;
constexpr int max_window_side() { return kMaxWindowSide; }
int screen_colours();
void set_headless_screen(int width, int height);

// Operating-system information items: 3 version number, 18 processor kind,
// 25 a further platform value (logged only).  Unknown items give 0.
int os_info(int item);

// Where kit messages go (message boxes shown headless, print reports, ...).
// Default: kept only in the transcript below.
void set_log_sink(std::function<void(std::string_view)> sink);
// The lines the kit has logged since reset() (tests; the most recent 10000
// at least).
const std::vector<std::string>& transcript();

// ---------------------------------------------------------------- windows
constexpr int kRootWindow = 0;

// Window flags (our own values; combine with |).
enum WindowFlags : int {
  kWinCaption = 1,
  kWinSizable = 2,
  kWinSysmenu = 4,
  kWinMinmax = 8,
  kWinStatusbar = 16,
  kWinMaximised = 32,
  kWinOwned = 256,  // child window owned by the root: stays above it
  // Child window placed by the kit beside the root window (right of it), or
  // when the screen has no room there over the lower right corner of the
  // root's picture: never over the root's menu, toolbar or command bar.  The
  // x and y of the options are then ignored.
  kWinBesideRoot = 512,
  // Child window whose close button (or Alt+F4) only hides it: no close
  // event reaches the program; show_child() shows it again.
  kWinHideOnClose = 1024,
  // Child window that holds the program until it closes (a selection window
  // the program waits on): it opens and stays above the root, and the root
  // and the other windows take no pointer or keys while it is up.
  kWinModal = 2048,
};

// Where a kWinBesideRoot child of the given outer size goes, for a root
// whose outer frame (menu and toolbar included) is at (rx, ry) with size
// rw x rh on a screen of sw x sh pixels.
void place_beside(int rx, int ry, int rw, int rh, int sw, int sh, int w, int h, int& x, int& y);

struct RootOptions {
  int menu_id = 0;     // 0: no menu
  int toolbar_id = 0;  // 0: no toolbar
  std::string title;
  int flags = kWinCaption | kWinSizable | kWinSysmenu | kWinMinmax | kWinStatusbar;
  int width = 0, height = 0;  // 0: screen size (also when maximised)
  int status_panes = 1;
};
// Opens (or re-opens) the root window; returns kRootWindow or -1.
int open_root(const RootOptions& opts);

// Splits the root window into a command-bar pane holding the modeless dialog
// `dialog_id` (loaded and shown by this call, bar_height pixels high, above
// the graphics) and a graphics pane.  Returns the graphics pane's handle
// (or -1); *bar_pane receives the command-bar pane's handle.
int split_command_bar(int dialog_id, int bar_height = 32, int* bar_pane = nullptr);

enum class SplitMode { SideBySide = 2, TopBottom = 3 };
struct SplitResult {
  int first = -1;   // left or top pane (keeps the split window's handle)
  int second = -1;  // right or bottom pane (new handle)
};
// Splits a graphics pane in two.  size1 : size2 is the ratio of the two
// panes (any positive numbers; 0 or negative gives halves).  A non-empty
// title gives the pane a title strip above its graphics.  Fails (both -1)
// for an unknown window or a pane too small to split.
SplitResult split_pane(int window, SplitMode mode, int size1, int size2,
                       std::string_view title1 = {}, std::string_view title2 = {});

struct ChildOptions {
  std::string title;
  int x = 0, y = 0, width = 160, height = 30;
  int flags = kWinCaption | kWinSizable | kWinOwned;
  int toolbar_id = 0;
};
int open_child(const ChildOptions& opts);  // handle or -1
bool close_window(int handle);          // panes and children; 0 closes all
// Hides or shows a child window again (it keeps its picture and toolbar).
bool show_child(int handle, bool shown);

bool window_exists(int handle);
// Makes the window the current drawing target.  Graphics area, user units and
// the current position belong to each window; colour, drawing style, line
// width, drawing mode, fill style, marker size and text font are kit-wide
// and stay in force when another window is selected.
bool select_window(int handle);
int current_window();  // -1 when none

struct WindowInfo {
  int x = 0, y = 0;           // position on the screen
  int width = 0, height = 0;  // drawing surface in pixels
  std::string title;
  int parent = -1;
};
WindowInfo window_info(int handle);

// Resizes a window's drawing surface (the window backend calls this on a
// resize; headless tests may too).  Contents are cleared to white.  Resizing
// the root lays its panes out again: the command bar keeps its height, the
// graphics panes keep their proportions.  Headless, a scripted resize event
// of the root ("resize 0 W H") is applied this way when it is taken.
bool resize_window(int handle, int width, int height);

// Status bar of the root window; pane is 1-based.
void set_status_text(int pane, std::string_view text);
std::string status_text(int pane);

// ---------------------------------------------------------------- menus, toolbars
enum class ItemState { Enabled = 1, Checked = 2 };

// Attaches toolbar resource `toolbar_id` to a window; its buttons start
// enabled and unchecked.
bool attach_toolbar(int window, int toolbar_id);
// Menu items and toolbar buttons share ids: a state set for an id applies to
// the menu item and to the button with that id.
void set_item_state(int id, ItemState which, bool on);
bool item_state(int id, ItemState which);  // unknown id: enabled, unchecked
void set_tooltip(int id, std::string_view tip);
std::string tooltip(int id);
bool item_exists(int id);
std::string item_label(int id);
// Items added at run time (the Products menu): appended to the submenu whose
// id is parent_id (a submenu in the resources carrying that id).  Adding an
// existing id changes its label.
bool insert_menu_item(int parent_id, int id, std::string_view label);
// A separator line appended to the submenu parent_id at run time (removed
// by clear_menu_items with the other run-time items).
bool insert_menu_separator(int parent_id);
// The entries of a submenu as text, one per entry: "ID label", or "----"
// for a separator.
std::vector<std::string> menu_listing(int parent_id);
// Removes every run-time item below parent_id.
void clear_menu_items(int parent_id);
std::vector<int> menu_children(int parent_id);

// Loads extra resource text (same format as resources/*.zrc).
// Later definitions with the same id replace earlier ones.  Returns false and
// sets last_error() on a syntax error (line number in error_text).
bool load_resources_text(std::string_view text);

// ---------------------------------------------------------------- dialogs
enum class FieldKind {
  Label, String, Text /*multi-line*/, Integer, Real, Check, Radio, Option /*drop-down option list*/,
  Trackbar, Progress, Button, PictureButton, Tab, Picture, Colour /*static swatch*/, Group,
  List /*multi-line list box*/
};

enum class ShowMode { Modal, Modeless };

// The current dialog is the one loaded or selected last; field access works
// on the current dialog.
bool dialog_load(int dialog_id);    // loads (fresh values from the resource) and selects
bool dialog_select(int dialog_id);  // selects an already loaded dialog
bool dialog_loaded(int dialog_id);
int current_dialog();               // -1 when none
// Modeless: shows and returns 0.  Modal: runs until a button that ends the
// dialog is pressed and returns that button's id (headless: a "modal"
// answer, else a scripted "button" event of this dialog at the front of the
// script, else the dialog's cancel button, or 2); the dialog stays loaded
// (hidden) so its fields can be read.
int dialog_show(ShowMode mode);
// Shows the current dialog modeless beside the command bar: the program
// goes on reading commands, so the dialog does not hold the keys and the
// pointer of the main window (a dialog the program waits on does).
int dialog_show_beside();
void dialog_hide();
// A value of a field of the current dialog refused (at its OK): the reason
// is shown beside the field while the dialog is up (at once when it is up,
// else when it is shown next) and written to the kit's log.
void refuse_field(int field, std::string_view why);
bool dialog_visible(int dialog_id);
void dialog_unload();  // the current dialog
void dialog_unload(int dialog_id);
std::string dialog_title();
// The button of the last modal dialog or common dialog: 1 = OK/confirmed.
int dialog_exit_button();

bool field_exists(int field);
FieldKind field_kind(int field);

// Strings: single and multi-line.  Text longer than the field's capacity is
// cut; fields marked upper-case convert.  Multi-line fields take "\r\n" or
// "\n" line ends.
bool put_string(int field, std::string_view text);
std::string get_string(int field);
// Integers (spin or edit fields; an optional range clamps).
bool put_integer(int field, int value);
bool get_integer(int field, int& value);  // false when the text is no integer
void set_integer_range(int field, int lo, int hi);
// Reals, shown with a format ("F9.2", "(F8.3)", "E12.4", "G12.5"; empty:
// shortest).  get_real parses what the field shows.
bool put_real(int field, double value, std::string_view format = {});
bool get_real(int field, double& value);
// Check boxes.
bool put_check(int field, bool on);
bool get_check(int field);
// Radio groups, addressed by the id of any button of the group; the value is
// the 1-based position of the selected button (0: none).
bool put_radio(int field, int position);
int get_radio(int field);
// Option lists / list boxes: the entries and the selected 1-based index.
bool put_options(int field, const std::vector<std::string>& entries);
std::vector<std::string> get_options(int field);
bool put_option(int field, int index);
int get_option(int field);
// Trackbars and progress bars.
bool set_range(int field, int lo, int hi);
bool put_trackbar(int field, int value);
int get_trackbar(int field);
bool put_progress(int field, int value);
int get_progress(int field);
// Tabs: the 1-based page shown.
bool put_tab(int field, int page);
int get_tab(int field);
// Field state and colours.
bool set_field_enabled(int field, bool on);
bool field_enabled(int field);
bool set_field_colours(int field, int foreground, int background);
int field_foreground(int field);
int field_background(int field);

// ---------------------------------------------------------------- pages, lists, spins, trackbars
// Tab controls with pages.  A tab field that names page dialogs in the
// resource (pages=103|131|132) loads them with its frame dialog (and unloads
// them with it); dialog_select(page) gives field access on a page.  Tab
// labels come from the field's entries, else from the page titles.
// put_tab takes the 1-based position or a page id; get_tab gives the
// position.  A user's tab change sends kEvTabChanged with v[2] = the page
// id now shown (the position when the tab has no pages).
std::vector<int> tab_pages(int field);
int tab_page(int field);  // page id shown (0: the tab has no pages)
// The frame dialog a page belongs to (-1: not a page).
int page_frame(int page_dialog);

// List boxes (FieldKind::List, resource kind "list"; attribute "fixed" for
// the fixed-pitch font): put_options / get_options fill and read the
// entries, put_option / get_option the 1-based selection with 0 = none
// selected, get_string the chosen entry ("" when none).  A user's choice
// sends kEvFieldChanged; a double click presses the default button.
bool list_fixed_pitch(int field);

// Integer and real fields.  A range refuses a typed value outside it (and
// any text that is no number): the old value stays.  Values the program
// puts are clamped.  Spin fields (resource attribute "spin", or any field
// given steps here) step by the small step (arrows, Up/Down) and by the
// large one (Page Up/Down); defaults 1 and 10 for integers, 0.01 and 1.0
// for reals.  Every spin step sends kEvFieldChanged.
void set_real_range(int field, double lo, double hi);
bool field_range(int field, double& lo, double& hi);  // false: no range
void set_spin_steps(int field, double small_step, double large_step);
// Fields (text, integer, real) that report every typed change with
// kEvFieldChanged (resource attribute "live"); others report nothing while
// typed and are read by the program when it needs them.
void set_field_live(int field, bool on);
bool field_live(int field);

// Trackbars: horizontal, or vertical (resource attribute "vertical"; the
// low end of the range at the top); range with set_range.  Every move sends
// kEvFieldChanged.
bool trackbar_vertical(int field);

// Stand-alone option buttons: a radio button alone in its group.  The user
// sets it and cannot clear it (the program can, with put_radio(id, 0)).

// ---------------------------------------------------------------- child windows split, mouse
// Splits a child window into a dialog pane across its top (the modeless
// dialog `dialog_id`, loaded and shown by this call, `height` pixels high)
// and a graphics pane below it.  Returns the graphics pane's handle (-1 on
// failure); *dialog_pane receives the dialog pane's handle.  Closing the
// child closes its panes.
int split_child_dialog(int child, int dialog_id, int height, int* dialog_pane = nullptr);
// Mouse events of a graphics pane or window: presses (kEvMouseDown) are
// always reported; moves (kEvMouseMove) and releases (kEvMouseUp) only
// while switched on for that window (off when it opens).  v[0] window, v[1]
// button (1 left, 2 middle, 3 right), v[2], v[3] pixel column and row from
// the top-left corner of the window's drawing surface.
void set_mouse_reporting(int window, bool moves, bool releases);
bool mouse_moves_reported(int window);
bool mouse_releases_reported(int window);

// ---------------------------------------------------------------- memory bitmaps
// Off-screen drawing surfaces: select_window(handle) makes one the drawing
// target (graphics area the whole bitmap, user units 0 to 1); all drawing
// calls work on it.  It is shown nowhere; put_bitmap copies it into a
// picture field of the current dialog.
int create_bitmap(int width, int height);  // handle, or -1
bool destroy_bitmap(int handle);
bool is_bitmap(int handle);
Image bitmap_image(int handle);  // empty for an unknown handle
bool put_bitmap(int field, int handle);

// ---------------------------------------------------------------- text editor
// Shows a text file in a modal editor window titled `title` with the
// buttons Save and Close; returns true when the user saved it.  Saving
// writes a temporary file beside it and renames it over the old one, so the
// file is either the old or the new text, never a mixture; a failed save is
// reported (message box "File Error", kErrFileWrite) and the old file stays.
// A file that cannot be read is reported the same way (kErrFileOpen) and
// nothing is shown.  Headless: a script line "edit TEXT..." supplies the new
// contents (the two characters \n make a line end); without one the file is
// left unchanged.
bool edit_file(std::string_view title, const std::string& path);

// ---------------------------------------------------------------- events
enum EventType : int {
  kEvNone = 0,
  kEvKey = 1,           // v[1] key code
  kEvMenu = 2,          // v[0] window, v[1] menu item / toolbar button id
  kEvButton = 3,        // v[0] dialog id, v[1] button id
  kEvMouseDown = 4,    // v[0] window, v[1] button, v[2] x, v[3] y (pixels, top-left)
  kEvMouseUp = 5,
  kEvMouseMove = 6,
  kEvResize = 7,        // v[0] window, v[2] width, v[3] height
  kEvExpose = 8,        // v[0] window
  kEvClose = 9,         // v[0] window
  kEvFieldChanged = 10,// v[0] dialog id, v[1] field id
  kEvTabChanged = 11,  // v[0] dialog id, v[1] tab field, v[2] page now shown
};

struct Event {
  int type = kEvNone;
  std::array<int, 16> v{};
  int window() const { return v[0]; }
  int value() const { return v[1]; }
};

// Waits for the next event.  Headless: the next scripted event; with the
// script used up, a close request of the root window (so a main loop ends).
Event wait_event();
// Takes a pending event if there is one (never waits).
bool take_event(Event& ev);
// Queues an event as if the user had made it (pressing a button of a
// modeless dialog, etc.).
void post_event(const Event& ev);
// The text a window's edit field held when its Enter or default button was
// pressed, for the button event taken last (wait_event, take_event): the
// window backend takes the line and empties the field at the press, so
// keys typed while the program is still busy begin the next line.  false
// when that event carried no line (headless scripts, other events): the
// field itself holds what was typed.
bool taken_line(std::string& line);

// ---------------------------------------------------------------- message boxes
// YesNoDefaultNo: Yes and No with No the default button (Enter answers No),
// for questions whose Yes destroys something.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoDefaultNo };
enum class MsgIcon { None, Info, Question, Exclamation, Stop };
enum MsgAnswer : int { kAnsOk = 1, kAnsCancel = 2, kAnsYes = 6, kAnsNo = 7, kAnsRetry = 4 };
// Text lines are separated by "\n" (or "\r\n").  Title and text are shown
// as str::printable() makes them (bytes of a damaged file never reach the
// screen raw).  Headless: logged as
// "MESSAGE BOX [title] text" and answered from the script; without an
// answer, OK for Ok/OkCancel... boxes with an OK button and No for Yes/No.
int message_box(std::string_view title, std::string_view text, MsgButtons buttons = MsgButtons::Ok,
                MsgIcon icon = MsgIcon::None);
// Unattended (a batch job): nobody answers, on a window either.  Every box is
// then logged and answered as a headless run without a script answers it,
// and nothing waits.  reset() ends it.
void set_unattended(bool on);

// ---------------------------------------------------------------- common dialogs
// Each sets dialog_exit_button() (1 confirmed, 2 cancelled) and
// last_dialog_ok().  Cancelled: empty text / the initial colour; a cancel
// is not an error (last_error() stays 0).
// filter: "Data files|*.QDX;*.qdx|All files|*.*" (pairs separated by '|').
std::string select_file_open(std::string_view title, std::string_view filter = {},
                             std::string_view initial = {});
std::string select_file_save(std::string_view title, std::string_view filter = {},
                             std::string_view initial = {});
std::string select_folder(std::string_view title, std::string_view initial = {});
int select_colour(int initial);
// A one-line text prompt.
std::string prompt_string(std::string_view title, std::string_view text, std::string_view initial = {});
bool last_dialog_ok();
// A plain text viewer (read-only).  Headless: logged.
void view_text(std::string_view title, std::string_view text);

// ---------------------------------------------------------------- errors
// Last error number of the kit (0 = none); reading clears it.
int last_error();
// Peek without clearing.
int peek_error();
std::string error_text(int err);
enum ErrorCode : int {
  kErrNone = 0,
  kErrNoWindow = 1,
  kErrBadArgument = 2,
  kErrFileOpen = 3,
  kErrFileRead = 4,
  kErrFileWrite = 5,
  kErrFormat = 6,
  kErrNoResource = 7,
  kErrNoField = 8,
  kErrCancelled = 9,
  kErrRunFailed = 10,
  kErrNoPrinter = 11,
  kErrDirMake = 12,
  kErrDirDelete = 13,
  kErrFileDelete = 14,
  kErrColour = 15,
  kErrSyntax = 16,
  kErrNotFound = 17,  // a program to start was not found
};

// ---------------------------------------------------------------- graphics
// All drawing goes to the selected window's graphics area, clipped to it.

// Graphics area as fractions of the window (x left to right, y bottom to
// top); default (0,0)-(1,1).
void set_area(double x1, double y1, double x2, double y2);
// User units of the area: (x1,y1) bottom-left, (x2,y2) top-right.
void set_units(double x1, double y1, double x2, double y2);
// Area size in pixels.
int area_width();
int area_height();
void units_to_pixels(double x, double y, double& px, double& py);
void pixels_to_units(double px, double py, double& x, double& y);
// The pointer: a mouse event's pixel (column, row counted from the TOP-left
// corner of the window's drawing surface, as in Event v[2], v[3]) to user
// units of the selected window's graphics area, at the pixel's centre.  Every
// user of pointer positions converts with this (never with pixels_to_units,
// whose rows count upward from the area's bottom).  False when no window is
// selected or the area is empty.
bool event_to_units(int col, int row, double& x, double& y);
// The inverse: the event pixel whose centre is nearest to (x, y); the pixel
// a line drawn through (x, y) paints there.
bool units_to_event(double x, double y, int& col, int& row);

// Colour model: 24 = packed RGB numbers, 8 = palette of 256 entries.
void set_colour_model(int bits);
int colour_model();
// Colour by number: in palette mode n is a palette index 0..255 (a larger or
// negative number is refused: returns false, kErrColour, colour unchanged);
// in RGB mode n is a packed colour (0..16777215).
bool set_colour(int n);
bool set_colour_rgb(int r, int g, int b);
// Colour by name from our table (case ignored: "BLACK", "WHITE", "RED",
// "GREEN", "BLUE", "YELLOW", "CYAN", "MAGENTA", "GREY"/"GRAY", "DARKGREY",
// "LIGHTGREY", "ORANGE", "BROWN", "PINK", "PURPLE", "NAVY", "DARKGREEN",
// "DARKRED", "OLIVE", "TEAL").  Unknown names are refused.
bool set_colour_name(std::string_view name);
bool colour_by_name(std::string_view name, int& packed);
int current_colour();  // packed RGB actually drawn with
int palette(int index);

// Drawing style 0..10: 0 solid, 1..10 distinct dash/dot patterns.
void set_line_style(int style);
int line_style();
void set_line_width(int pixels);  // >= 1
int line_width();
// Drawing mode: 0 normal, 3 exclusive-or (rubber bands).
void set_draw_mode(int mode);
// Fill style for rectangles: 4 solid, 0 outline.
void set_fill_style(int style);

void move_to(double x, double y);
void line_to(double x, double y);  // a zero-length line paints one pixel
void point(double x, double y);
void polyline(std::span<const double> x, std::span<const double> y);
void polyline(std::span<const float> x, std::span<const float> y);
// Solid fill in the current colour, no outline.
void fill_polygon(std::span<const double> x, std::span<const double> y);
void fill_polygon(std::span<const float> x, std::span<const float> y);
void rectangle(double x1, double y1, double x2, double y2);  // by fill style
void circle(double x, double y, double radius);              // by fill style
// Markers: 1 dot, 2 plus, 3 star, 4 circle, 5 cross, 6 square, 7 triangle,
// 8 diamond, 14 filled square, 15 filled circle, 16 filled triangle, 27
// filled diamond, 28 filled triangle pointing down, 31 filled square, 32
// circle with a plus, 39 boxed cross, 40 filled circle; others a plus.
// Size in pixels (default 5 = half width).
void marker(double x, double y, int type);

// Clears the whole selected window (title strip excluded) to a colour.
void clear_window(int packed);
// How many times the selected window's picture has been replaced, cleared
// or loaded from a picture (0 when none is selected): what is drawn on it
// belongs to the same picture while this count stays.
std::uint64_t window_clears();
// Strokes whose pixels are kept in a file between runs.  A map's outlines
// are the same thousands of strokes each time the same map is drawn in the
// same window, and painting them is a large part of a one-picture run.
// Between begin_kept_strokes(file) and end_kept_strokes() the line strokes
// of the selected window are recorded as always but their pixels are held
// back; at the end, when the file holds the pixels of the very same strokes
// (their points, colours, widths, styles, areas and the window's size, by a
// 128-bit hash, and the drawing library's version), those pixels are laid
// into the window; otherwise the strokes are painted and the pixels they
// paint are added to the file (its last few stroke sets are kept).  The
// window's pixels are the same either way.  Anything that reads or changes
// pixels in between (another kind of drawing, a picture saved, the window
// shown) paints the held strokes first, and the file is then not used.
// A file that cannot be read, is damaged or cannot be written is no error:
// the strokes are painted.
void begin_kept_strokes(const std::string& file);
void end_kept_strokes();
// Clears a rectangle of the graphics area given in pixel columns and rows
// counted from its top-left corner (inclusive bounds).
void clear_pixels(int col1, int row1, int col2, int row2, int packed);

// Text in the built-in fixed-cell font.  family is kept for the caller
// (101, 103, ...); width and height are the cell size in user units
// (converted to whole pixels, at least 4 x 6).  Default cell 8 x 13 pixels.
void set_text_font(int family, double width, double height);
void set_text_cell_pixels(int width, int height);
int text_cell_width();   // pixels
int text_cell_height();  // pixels
// Horizontal alignment: 0 left, 1 centred, 2 right.
void set_text_align(int align);
int text_align();
// Draws text in the current colour; (x, y) in user units is the left (centre,
// right) end of the text, vertically the middle of the cell.
void text(double x, double y, std::string_view s);
// Pixel length of a text in the current cell.
int text_width_pixels(std::string_view s);

// ---------------------------------------------------------------- pictures
// A plain RGB image (rows top to bottom, pixel = packed colour).
struct Image {
  int width = 0, height = 0;
  std::vector<int> px;  // width*height packed colours
  int at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};
// Copy of the selected window's graphics area.
Image grab_area();
// Copy of the rows top to bottom (from 0 at the top, both kept) of the
// selected window's graphics area, cut to the area: as those rows of
// grab_area(), without copying the rest.
Image grab_area_rows(int top, int bottom);
// Pixel of the graphics area (column, row from top-left); -1 outside.
int area_pixel(int col, int row);

// Save the graphics area of the selected window; the format comes from the
// extension (.bmp, .png, .jpg/.jpeg, any case).  0 on success, else an error
// code (also in last_error()).
int save_picture(const std::string& path);
// Load a picture into the graphics area at its top-left corner, pixel for
// pixel (cut at the area's edges).  A missing or unreadable file changes
// nothing and returns an error code.
// Every window keeps the drawing of the picture it shows (the drawing calls
// since it was last cleared).  A file that save_picture wrote from a window,
// and that nobody changed since, brings that drawing along: loaded into an
// area of another size (the window was resized meanwhile) the picture is
// drawn again at the new size from its drawing (positions follow the size,
// pens and markers keep their pixel sizes, text cells follow the size)
// instead of being pasted, stretched or cut.
int load_picture(const std::string& path);
// Pictures kept in memory instead of files (a batch run that shows no
// window): save_picture to a path whose file name is one of `names` (any
// case) keeps the picture and its drawing in memory under that path and
// writes no file; load_picture and picture_exists find it there, before
// any file of that name.  Only the program reads these pictures back; a
// picture meant for the user goes to a file as before.  An empty list ends
// it and drops the kept pictures; reset() ends it too.
void keep_pictures_in_memory(const std::vector<std::string>& names);
// True when a picture is kept in memory under path, or a file exists there.
bool picture_exists(const std::string& path);
// Print: the picture goes to a print file (path given, or "kitprint.png" in
// the temporary folder) and to the system print command when one exists.
// Without a print command: reported (log, kErrNoPrinter), never a crash.
int print_area(const std::string& print_file = {});
// Puts an image into the graphics area with its top-left corner at the
// given pixel column and row of the area (cut at the area's edges).
void put_area_image(const Image& img, int col = 0, int row = 0);
// Image files without a window.
int write_image(const std::string& path, const Image& img, int jpeg_quality = 90);
int read_image(const std::string& path, Image& img);
// Memory bitmap in a dialog picture field (e.g. a map preview).
bool put_picture(int field, const Image& img);
Image get_picture(int field);

// ---------------------------------------------------------------- recording
// Headless recording of drawing calls for tests.  Points are in pixels of
// the graphics area (x right, y DOWN from the top-left, as on screen).
struct DrawOp {
  enum Kind { Line, Fill, Text, Marker, Clear, Picture } kind = Line;
  int window = -1;
  int colour = 0;  // packed
  int style = 0;
  int width = 1;
  std::vector<std::array<double, 2>> pts;
  std::string text;  // Text: the string; Marker: the type as text
};
void record_drawing(bool on);
bool recording();
const std::vector<DrawOp>& recorded();
void clear_recording();

// ---------------------------------------------------------------- headless script
// Events and answers that the headless backend hands out, in order per kind.
// A script has lines (blank lines and lines starting with '#' ignored):
//   menu ID                      menu item / toolbar button event
//   button DIALOG ID             dialog button event
//   command TEXT...              typed command line: dialog 101 field 1001
//                                gets TEXT, then button 1 (GO) of dialog 101
//   field DIALOG FIELD TEXT...   set a text field of a loaded dialog (applied when reached)
//   set DIALOG FIELD N           check box 0/1, radio button 1, option index,
//                                trackbar value, tab page, integer field
//   resize WINDOW W H | expose WINDOW | close [WINDOW] | key CODE
//   answer ok|cancel|yes|no|retry   next message-box answer
//   file PATH | file-cancel      next file or folder dialog answer
//   colour R G B | colour-cancel next colour dialog answer
//   prompt TEXT...               next prompt answer
//   modal ID                     next modal dialog ends with button ID
// Lines that act as the user in a dialog field and deliver the event the
// window would (applied when reached):
//   type DIALOG FIELD TEXT...    typed text replacing the field's contents;
//                                refused out of range; kEvFieldChanged when
//                                the field is live
//   spin DIALOG FIELD up|down|pageup|pagedown   one spin or trackbar step;
//                                kEvFieldChanged
//   choose DIALOG FIELD N        list / option entry, check box, radio
//                                button (1), trackbar position:
//                                kEvFieldChanged; tab (position or page
//                                id): kEvTabChanged with the page id
//   mouse down|up|move WINDOW X Y [BUTTON]   mouse event (button 1 default)
//   edit TEXT...                 next edit_file contents (\n: line end)
namespace script {
void clear();
bool load(std::string_view text);  // false on a bad line (kErrSyntax)
void push_event(const Event& ev);
void push_menu(int id);
void push_button(int dialog, int button);
void push_command(std::string_view line, int dialog = 101, int field = 1001, int go_button = 1);
void push_field(int dialog, int field, std::string_view text);
void push_field_state(int dialog, int field, int value);
void push_close(int window = kRootWindow);
void push_answer(int answer);                 // MsgAnswer
void push_file(std::string_view path);        // empty = cancel
void push_colour(int packed);                 // -1 = cancel
void push_prompt(std::string_view text);
void push_modal_exit(int button);
void push_type(int dialog, int field, std::string_view text);
void push_spin(int dialog, int field, int direction, bool large);  // direction +1 / -1
void push_choose(int dialog, int field, int value);
void push_mouse(int type, int window, int x, int y, int button = 1);  // kEvMouse*
void push_edit(std::string_view contents);
std::size_t pending_events();
}  // namespace script

// ---------------------------------------------------------------- operating system
namespace os {
// Deletes one file or every file matching a wildcard pattern (* and ?, case
// ignored) within one folder.  Missing files are no error.  Returns the
// number of files deleted, or -1 when a deletion failed (kErrFileDelete for
// one named file, kErrDirDelete = 13 for a pattern).
int delete_files(const std::string& pattern);
// Names (not paths) in a folder matching a pattern ("*.hlp", case ignored),
// sorted; dirs selects folders instead of files.
std::vector<std::string> list_dir(const std::string& folder, std::string_view pattern = "*",
                                  bool dirs = false);
// * and ? with case ignored; a trailing ".*" also matches names without an
// extension, so "*.*" is every file.
bool wild_match(std::string_view pattern, std::string_view name);
bool dir_exists(const std::string& path);
bool file_exists(const std::string& path);
bool make_dir(const std::string& path);    // with parents; true when it exists after
bool remove_dir(const std::string& path);  // empty folder only
long long file_size(const std::string& path);  // -1 when missing

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
DateTime now();  // local time
bool file_time(const std::string& path, DateTime& when);  // local modification time
std::string current_dir();  // absolute, no trailing slash; never changed by the kit
void sleep_ms(int ms);
void beep(int hz, int ms);
bool set_env(const std::string& name, const std::string& value);

// Runs a program with an argument vector (argv[0] is the program, looked up
// on PATH when it has no slash), without a shell; waits and returns its exit
// status (128+signal when killed), or -1 when it could not be started
// (kErrRunFailed).  cwd: working folder of the child (empty: ours).
int run_program(const std::vector<std::string>& argv, const std::string& cwd = {});
// Starts a program without waiting; returns its process id, or -1.  The
// argument vector reaches the program unchanged (no shell).  argv[0]
// without a slash is looked up in the program folder (case ignored), then
// on PATH; with a slash it is taken as given.  A program found nowhere
// gives -1 at once with kErrNotFound; one that cannot be started
// kErrRunFailed.  Finished programs are reaped by reap_children(), which
// the kit's event calls run, and their exit status (128+signal when killed)
// goes to the child-exit callback (default: a kit log line
// "PROGRAM name (pid N) ENDED, STATUS S").
int start_program(const std::vector<std::string>& argv, const std::string& cwd = {});
// The folder searched first for programs (default: the working folder).
void set_program_folder(const std::string& folder);
std::string program_folder();
// The full path start_program would run for a name ("" when not found).
std::string find_program(const std::string& name);
using ChildExitFn = std::function<void(int pid, const std::string& program, int status)>;
void set_child_exit_callback(ChildExitFn fn);
// Called while started programs run, each time the program waits for the
// user (about every half second while the window waits), before the ended
// ones are reaped: what a running program reports (its log) can be shown
// meanwhile.  Not called again from inside itself.
using ChildWatchFn = std::function<void()>;
void set_child_watch_callback(ChildWatchFn fn);
// Reaps the finished children started by start_program (never waits);
// returns how many were reaped.
int reap_children();
int running_children();
// Replaces a file's contents: a temporary file in the same folder, flushed
// to the disk, then a rename over the old one (and the folder flushed), so a
// power cut leaves the old or the new contents, never an empty file.  false
// (kErrFileWrite, the reason in the error detail) when any step fails; the
// old file is then unchanged.  A link of that name is replaced, not
// followed.  With sync false the flushes are left out (files that can be
// made again, such as pictures: a kill still leaves the old or the new one).
bool replace_file(const std::string& path, std::string_view contents, bool sync = true);
// replace_file without the flushes, unless the file (a plain file, not a
// link) holds these contents already: then nothing is written.  A file
// made again with the same contents run after run (a map cache) then costs
// a read instead of a new file renamed over the old one, which this kind
// of file system makes write its blocks out at once.
bool replace_file_if_changed(const std::string& path, std::string_view contents);
// Opens a document with the desktop's viewer (xdg-open) when there is one;
// false (reported) otherwise.  Headless: logged only, returns false.
bool open_document(const std::string& path);

// The program's command-line arguments (argv[1..]); set once by main.
void set_args(int argc, const char* const* argv);
int arg_count();
std::string arg(int i);  // 1-based; empty outside the range
}  // namespace os

// ---------------------------------------------------------------- strings
namespace str {
// Leading/trailing blanks ignored.  false when the text is not a number.
bool to_int(std::string_view s, int& value);
bool to_real(std::string_view s, double& value);
// Integer / real to text with an edit descriptor ("I5", "F8.2", "E12.4",
// "G12.5"; parentheses allowed; empty: shortest).  Overflow gives '*'s.
std::string from_int(int value, std::string_view format = {});
std::string from_real(double value, std::string_view format = {});
// Next number or word in s from position pos (0-based), skipping blanks and
// commas; pos moves past it.  false at the end or on a non-number.
bool next_int(std::string_view s, std::size_t& pos, int& value);
bool next_real(std::string_view s, std::size_t& pos, double& value);
bool next_word(std::string_view s, std::size_t& pos, std::string& word);
// Same length, text moved to the left / right / centre.
enum class Justify { Left, Right, Centre };
std::string justify(std::string_view s, Justify how);
std::string upper(std::string_view s);
std::size_t trimmed_length(std::string_view s);
// 1-based position of key in text, case ignored; a blank key never matches.
std::size_t find_nocase(std::string_view text, std::string_view key);
// The text as a person can read it: printable ASCII and well-formed UTF-8
// letters stay, line ends ("\n", "\r") stay, a tab becomes a blank, every
// other byte (control codes, stray or broken UTF-8) becomes '?'.
std::string printable(std::string_view text);
// Text files saved by some editors start with the UTF-8 byte-order mark
// (EF BB BF); every reader of a text file skips it so that the first line
// reads as written.  without_bom: the text without a leading mark;
// skip_bom: moves a stream just opened past a leading mark (a stream without
// one is left at its start).
std::string_view without_bom(std::string_view s);
void skip_bom(std::istream& in);
}  // namespace str

}  // namespace kit

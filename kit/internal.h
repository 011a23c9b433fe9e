#pragma once
// Kit internals shared by the kit's own sources (never included outside kit/).
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"

namespace kit::detail {

// ---------------------------------------------------------------- resources
struct FieldRes {
  int id = 0;
  FieldKind kind = FieldKind::Label;
  std::string label;
  int capacity = 255;
  bool upper = false;
  bool is_default = false;
  bool is_cancel = false;
  bool exits = false;  // modal: pressing it ends the dialog
  int group = 0;       // radio group (id of the group's first button)
  int lo = 0, hi = 0;
  bool has_range = false;
  double rlo = 0, rhi = 0;  // the range as given (real fields keep decimals)
  bool fixed = false;       // list: fixed-pitch font
  bool spin = false;        // integer / real: spin field
  bool live = false;        // text, integer, real: every typed change is reported
  bool vertical = false;    // trackbar
  bool readonly = false;    // text: shown and selectable, never edited
  double small_step = 0, large_step = 0;  // spin steps (0: the defaults)
  int tick = 0, line_step = 1, page_step = 10;  // trackbar
  std::vector<int> pages;   // tab: page dialogs
  std::string value;  // initial value text
  std::vector<std::string> entries;
  std::string format;
  int x = 0, y = 0, w = 0, h = 0;
  bool enabled = true;
  int fg = -1, bg = -1;
};

struct DialogRes {
  int id = 0;
  std::string title;
  int w = 0, h = 0;
  std::vector<FieldRes> fields;
};

struct MenuNode {
  int id = 0;  // 0 for separators and plain popups
  std::string label;
  bool popup = false;
  bool separator = false;
  bool runtime = false;
  std::vector<MenuNode> children;
};

struct ToolbarRes {
  int id = 0;
  int bw = 16, bh = 16;
  std::vector<int> buttons;  // 0 = separator
  std::map<int, std::string> labels;
};

struct Resources {
  std::map<int, MenuNode> menus;  // menu id -> root node (popup children)
  std::map<int, ToolbarRes> toolbars;
  std::map<int, DialogRes> dialogs;
  std::map<int, std::string> tips;
};
// All resources; dialogs left unparsed by parse_builtin_resources are
// parsed the first time this is asked for.
Resources& resources();
// The menus, toolbars and tips, without parsing deferred dialogs (start-up
// builds the main window from these alone).
Resources& resources_without_dialogs();
// One dialog's resource (nullptr: none of that id), parsing only that
// dialog's deferred block: a batch run loads the command bar alone.
const DialogRes* dialog_resource(int id);
bool parse_resources(std::string_view text, Resources& into, std::string& err);
// Replaces the resources by the built-in text's; its dialogs are kept as
// text until resources() is first asked for (a batch run shows none).
bool parse_builtin_resources(std::string& err);
const char* builtin_resource_text();
const MenuNode* find_menu_node(int id);
MenuNode* find_menu_node_mut(int id);

// ---------------------------------------------------------------- windows
// Pixel memory of surfaces and of pictures kept in memory.  Large buffers
// are mapped on transparent huge pages where the system offers them: a
// picture of a few megabytes is then made ready in a handful of page faults
// instead of one per 4 KB page (first touches dominate a short batch run).
// The memory starts zeroed.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  explicit PixelBuffer(std::size_t bytes);
  ~PixelBuffer();
  PixelBuffer(PixelBuffer&& o) noexcept;
  PixelBuffer& operator=(PixelBuffer&& o) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  unsigned char* data() const { return p_; }
  std::size_t size() const { return bytes_; }

 private:
  void release();
  unsigned char* p_ = nullptr;
  std::size_t bytes_ = 0;   // usable bytes
  void* map_ = nullptr;     // the mapping (nullptr: p_ is from the heap)
  std::size_t map_bytes_ = 0;
};

struct MemoryPicture;

// Strokes held back by begin_kept_strokes are painted (or laid from their
// kept pixels) before any pixel of any window is read or changed otherwise:
// called wherever pixels are reached.
void settle_held_strokes();

// A window's pixels.  Every change of them goes through draw() or row():
// pictures kept in memory that still read their pixels from here (see
// MemoryPicture) take them before the first change.
struct Surface {
  PixelBuffer buf;  // the pixels (declared first: released after the surface)
  cairo_surface_t* s = nullptr;
  int w = 0, h = 0;
  Surface() = default;
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  bool ok() const { return s != nullptr; }
  // The drawing context; the pixels may change through it.
  cairo_t* draw() {
    will_change();
    return cr_;
  }
  uint32_t* row(int y) {  // ARGB32 premultiplied (opaque here), to be written
    will_change();
    return const_cast<uint32_t*>(read_row(y));
  }
  const uint32_t* read_row(int y) const;
  // The pictures kept in memory whose pixels are still these (a picture
  // saved and not yet changed is copied only when the window changes, or
  // never).
  std::vector<MemoryPicture*> waiting;
  void will_change() {
    settle_held_strokes();
    if (!waiting.empty()) take_waiting();
  }

 private:
  void take_waiting();
  cairo_t* cr_ = nullptr;
};

// Per window: graphics area, user units and current position.
struct GState {
  double ax1 = 0, ay1 = 0, ax2 = 1, ay2 = 1;  // area, window fractions (y up)
  double ux1 = 0, uy1 = 0, ux2 = 1, uy2 = 1;  // user units
  double cx = 0, cy = 0;                      // current position, user units
};

// Drawing attributes: one set for the kit, kept when another window is
// selected (a colour chosen before a window change stays in force).
struct Attr {
  int colour = 0;
  int style = 0;
  int width = 1;
  int mode = 0;
  int fill = 4;
  int marker_size = 5;
  int font = 103;
  int cellw = 8, cellh = 13;
  int align = 0;
};

// One drawing operation of the picture a window shows, kept so that the
// picture can be drawn again at another window size.  Positions are
// fractions of the window's surface (x to the right, y down), so they follow
// the window when it grows or shrinks; pens, dashes, markers and text cells
// keep their pixel sizes (text cells follow the size change).
struct PictureOp {
  enum Kind { Clear, ClearRect, Line, Fill, Text, Marker, Picture } kind = Line;
  Attr a;                                      // attributes in force
  double ax1 = 0, ay1 = 0, ax2 = 1, ay2 = 1;  // graphics area (window fractions, y up)
  int sw = 1, sh = 1;                          // surface size when drawn
  std::vector<std::array<double, 2>> pts;      // surface fractions
  std::string text;                            // Text: the string; Marker: the type
  int colour = 0;                              // Clear, ClearRect
  std::shared_ptr<const Image> image;          // Picture
};
using Drawing = std::vector<std::shared_ptr<const PictureOp>>;

struct Window {
  int handle = -1;
  int parent = -1;  // root for panes and children
  bool child = false;
  bool pane = false;
  std::string title;
  int x = 0, y = 0;   // position: screen (root, child) or inside the root (pane)
  int title_h = 0;    // title strip above the surface (panes with titles)
  int toolbar = 0;
  int menu = 0;
  int bar_dialog = 0;
  std::unique_ptr<Surface> surf;
  GState g;
  std::vector<std::string> status;
  Drawing drawing;  // the picture since the window was last cleared
  std::uint64_t clears = 0;     // times its picture was replaced (cleared or loaded)
  bool bitmap = false;          // memory bitmap: drawn on, shown nowhere
  bool report_moves = false;    // mouse moves and releases delivered
  bool report_releases = false;
  bool hide_on_close = false;   // child: its close button hides it
  bool modal = false;           // child: holds the program until it closes
  bool hidden = false;          // child: hidden by the user or the program
  bool beside = false;          // child: placed beside the root (kWinBesideRoot)
  bool over_root = false;       // child: at (root_dx, root_dy) from the root's frame
  int root_dx = 0, root_dy = 0;
  int chrome_h = 0;             // child: title bar and toolbar above its surface
};

// The drawing behind a picture file the kit saved, while the file is as the
// kit wrote it.
struct SavedDrawing {
  Drawing drawing;
  int aw = 0, ah = 0;  // graphics area size when saved
  long long size = -1;
  long long mtime_ns = 0;
  std::size_t bytes = 0;     // memory the drawing holds (estimate)
  std::uint64_t stamp = 0;   // when it was kept or last used
};
// The drawings kept behind saved pictures hold at most this much memory: a
// batch run saves thousands of pictures, and only the recent ones (the
// window pictures, an animation's frames) are loaded again.  The oldest go
// first; a picture whose drawing is gone loads from its file.
inline constexpr std::size_t kSavedDrawingsBudget = 32u << 20;

// A picture kept in memory in place of a file: the graphics area's pixels
// (0xRRGGBB) as runs of equal pixels, row by row, and the drawing behind
// them when a window's own area was saved (not the root's composed one).
// Runs keep a map picture in a few hundred kilobytes instead of megabytes
// of fresh memory.
//
// A window's own area is not copied when it is saved: the picture waits on
// the window's surface (`from`, the area's corner x0, y0) and takes its runs
// only when the surface is about to change or go; a window saved again
// before it changes (the same picture saved under several names, or the
// last picture of a run) costs no copy.
struct MemoryPicture {
  int w = 0, h = 0;
  std::vector<uint32_t> runs;      // pairs: run length, pixel
  std::vector<uint32_t> row_first; // index of each row's first pair
  bool has_drawing = false;
  Drawing drawing;
  Surface* from = nullptr;  // the surface it still reads, or none
  int x0 = 0, y0 = 0;
  MemoryPicture() = default;
  ~MemoryPicture() { detach(); }
  MemoryPicture(const MemoryPicture&) = delete;
  MemoryPicture& operator=(const MemoryPicture&) = delete;
  void begin(int width, int height);
  void add_row(const uint32_t* px);   // pixels as the surface holds them
  // The picture waits on the area of s at (ax, ay) (w x h, set by begin).
  void wait_on(Surface& s, int ax, int ay);
  // Takes the runs from the surface it waits on (nothing when none).
  void settle();
  void detach();
  // Row y as surface pixels (opaque) into out (w pixels); settled first.
  void row(int y, uint32_t* out) const;
};

struct State {
  bool started = false;
  BackendKind kind = BackendKind::Headless;
  std::unique_ptr<Backend> be;
  std::map<int, Window> windows;
  int current = -1;
  int next_handle = 1;
  int screen_w = 1366, screen_h = 768;
  int colour_bits = 24;
  std::array<int, 256> palette{};
  int last_error = 0;
  std::string last_error_detail;
  int exit_button = 0;
  bool last_dialog_ok = false;
  std::vector<std::string> transcript;
  std::function<void(std::string_view)> sink;
  // items
  std::map<int, bool> disabled;  // id -> disabled
  std::map<int, bool> checked;
  bool resources_loaded = false;
  // recording
  bool recording = false;
  std::vector<DrawOp> ops;
  // the windows' picture drawings (off while a marker builds its strokes and
  // while a drawing is replayed)
  int picture_hold = 0;
  std::map<std::string, SavedDrawing> saved_drawings;
  std::size_t saved_drawings_bytes = 0;
  std::uint64_t saved_drawings_clock = 0;
  // pictures kept in memory: the file names (upper case) and the pictures
  // by absolute path
  std::vector<std::string> memory_picture_names;
  std::map<std::string, MemoryPicture> memory_pictures;
  // a batch job: message boxes get their default answer, on a window too
  bool unattended = false;
  Attr attr;
};
State& st();

// The answer a message box gets when nobody answers it: OK where there is
// an OK button, Cancel to Retry/Cancel, No to a question.
inline int default_answer(MsgButtons buttons) {
  return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? kAnsOk
         : buttons == MsgButtons::RetryCancel                         ? kAnsCancel
                                                                      : kAnsNo;
}
inline Attr& attr() { return st().attr; }

void set_error(int code, std::string detail = {});
// A new window (replacing one with the handle) with a surface of w x h.
Window& make_window(int handle, int w, int h);
Window* win(int handle);
Window* cur();
void notify_updated(int handle);

// The end of the run of pixels of colour v (0xRRGGBB, the alpha byte left
// out) that starts at x of a row of w pixels (px[x] of that colour): x + 1
// at least.
std::size_t colour_run_end(const uint32_t* px, std::size_t x, std::size_t w, uint32_t v);

// graphics helpers
void flush_pending();  // strokes the pending polyline of line_to calls
void area_px(const Window& w, int& x0, int& y0, int& aw, int& ah);  // area in surface pixels
void reset_palette();

// dialogs
void dialogs_reset();
// True for a dialog shown beside the command bar (dialog_show_beside).
bool dialog_beside(int dialog);
// A copy of a loaded dialog's field as it stands now (ranges, steps, ...).
bool field_res(int dialog, int field, FieldRes& out);
// The cancel button of the current dialog when it is shown (0: none).
int shown_dialog_cancel_button();

// picture drawings: add an operation to the current window's drawing; draw
// a window's drawing again on its (resized) surface
void picture_add(PictureOp op);
void replay_drawing(Window& w);

// pictures: raw pixels of a surface region as packed colours
Image surface_image(Surface& s, int x0, int y0, int w, int h);
void surface_image_into(Surface& s, int x0, int y0, int w, int h, Image& img);
void put_image(Surface& s, int x0, int y0, int maxw, int maxh, const Image& img);

// script (headless)
struct ScriptItem {
  enum Kind { Ev, Field, Command, Act } kind = Ev;
  // Act: a user's action on a dialog field, done when reached; true when
  // it gives an event (filled in)
  std::function<bool(Event&)> act;
  Event ev;
  int dialog = 0, field = 0;
  std::string text;
};
void script_reset();
bool script_file(std::string& path, bool& cancel);
bool script_colour(int& packed);
bool script_prompt(std::string& text);
bool script_modal(int& button);
void post_queue_push(const Event& ev);
bool post_queue_take(Event& ev);
void post_queue_clear();

// font
const uint8_t* glyph5x7(unsigned char c);

// windows of a child (its dialog and graphics panes)
bool root_pane(const Window& w);  // a pane of the root window
// mouse events of a window whose reporting is off are dropped
bool mouse_event_wanted(const Event& ev);
// headless edit_file answers
bool script_edit(std::string& contents);
// finished children started by start_program (kit event calls)
void reap_started_children();
// The child-watch callback (os::set_child_watch_callback) while started
// programs run: called where the program waits for the user.
void watch_started_children();
}  // namespace kit::detail

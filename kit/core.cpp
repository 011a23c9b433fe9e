// Kit start-up, the window tree, menu and toolbar states, events, message
// boxes, common dialogs and the error state.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "kit/internal.h"

namespace kit {
namespace detail {

// The one state record that the functions in this file share: windows, backend, menu states,
// transcript and error. As a function-local static it is built on the first call, so code running
// during static initialisation can use it too. Nothing here locks it.
State& st() {
  static State s;
  return s;
}

// Each call replaces the error before it, so only the latest failure can be read. The detail text
// outlives last_error(), which resets only the code.
void set_error(int code, std::string detail) {
  st().last_error = code;
  st().last_error_detail = std::move(detail);
}

// Null for an unknown handle. The pointer goes stale once that window is closed, or replaced by
// make_window under the same handle, so look it up again after either.
Window* win(int handle) {
  auto it = st().windows.find(handle);
  return it == st().windows.end() ? nullptr : &it->second;
}
Window* cur() { return win(st().current); }

void notify_updated(int handle) {
  if (st().be) st().be->window_updated(handle);
}

namespace {
// An empty factory is a valid state: start() then falls back to the headless backend.
BackendFactory& factory() {
  static BackendFactory f;
  return f;
}

void ensure_started() {
  if (!st().started) start(BackendKind::Headless);
}

// The loaded flag is set even when parsing fails: the failure is logged once and later starts do
// not try again. reset() calls this directly and so parses regardless of the flag.
void load_builtin() {
  std::string err;
  if (!parse_builtin_resources(err)) {
    kit_log("KIT: built-in resources: " + err);
  }
  st().resources_loaded = true;
}

}  // namespace

// Pending drawing is flushed first, while the window it may belong to still exists. Erasing the
// old entry then gives a reused handle default fields and a new surface, so callers must set
// parent, position and title again. Sides are raised to at least 1 pixel. References to the old
// window are invalid afterwards.
Window& make_window(int handle, int w, int h) {
  flush_pending();
  auto& ws = st().windows;
  ws.erase(handle);
  Window& nw = ws[handle];
  nw.handle = handle;
  nw.surf = std::make_unique<Surface>(std::max(1, w), std::max(1, h));
  return nw;
}

// Panes made by split_pane take over the parent of the pane they came from, so this holds for them
// however often the graphics area is divided.
bool root_pane(const Window& w) { return w.pane && w.parent == kRootWindow; }

namespace {

// Puts the toolbar's buttons back to enabled and unchecked. States are kept by item id, not by
// window, so a menu item with the same id is reset as well. Id 0 entries are skipped, and an
// unknown toolbar changes nothing.
void fresh_toolbar(int toolbar_id) {
  auto it = resources_without_dialogs().toolbars.find(toolbar_id);
  if (it == resources_without_dialogs().toolbars.end()) return;
  for (int b : it->second.buttons) {
    if (b == 0) continue;
    st().disabled.erase(b);
    st().checked.erase(b);
  }
}
}  // namespace
}  // namespace detail

using namespace detail;

// Only stores the factory; start() consults it later, so a backend that is already running stays
// in place.
void set_window_backend_factory(BackendFactory f) { factory() = std::move(f); }

Backend* backend() {
  ensure_started();
  return st().be.get();
}

// Held and pending drawing is brought onto the surface first, and cairo requires the flush before
// its memory is read directly. The pointer belongs to the window's surface and is valid only until
// that window is resized, replaced or closed. On null the three output values are left untouched.
const unsigned char* window_pixels(int handle, int& width, int& height, int& stride) {
  flush_pending();
  settle_held_strokes();
  Window* w = win(handle);
  if (!w || !w->surf->ok()) return nullptr;
  cairo_surface_flush(w->surf->s);
  width = w->surf->w;
  height = w->surf->h;
  stride = cairo_image_surface_get_stride(w->surf->s);
  return cairo_image_surface_get_data(w->surf->s);
}

// The transcript is trimmed in large steps to avoid shifting it on every call: with 20000 lines
// held, the next call drops the oldest 10000 and ends with 10001. The sink gets the line after it
// has been stored.
void kit_log(std::string_view line) {
  auto& t = st().transcript;
  if (t.size() >= 20000) t.erase(t.begin(), t.begin() + 10000);  // keep the recent part
  t.emplace_back(line);
  if (st().sink) st().sink(line);
}

void set_log_sink(std::function<void(std::string_view)> sink) { st().sink = std::move(sink); }
const std::vector<std::string>& transcript() { return st().transcript; }

// Returns the kind really started, which can differ from the one asked for: the headless
// environment variable, an empty factory or a factory that yields no backend all lead to the
// headless one. Asking again for the running kind changes nothing, but a change of kind drops all
// windows and dialogs.
BackendKind start(BackendKind kind) {
  State& s = st();
  if (std::getenv("ZV_KIT_HEADLESS") || !factory()) kind = BackendKind::Headless;
  if (s.started && s.kind == kind && s.be) return s.kind;
  if (s.started) {
    s.windows.clear();
    s.current = -1;
    dialogs_reset();
  }
  std::unique_ptr<Backend> be;
  if (kind == BackendKind::Window && factory()) be = factory()();
  if (!be) be = make_headless_backend();
  s.kind = be->kind();
  // The new backend is complete before this assignment destroys the old one, and its kind has
  // already been read because the pointer is moved from here.
  s.be = std::move(be);
  s.started = true;
  if (!s.resources_loaded) load_builtin();
  reset_palette();
  // The script is loaded at most once per process, so a later change of backend does not load it
  // again.
  static bool script_done = false;
  if (!script_done) {
    script_done = true;
    if (const char* f = std::getenv("ZV_KIT_SCRIPT"); f && *f) {
      std::ifstream in(f, std::ios::binary);
      std::ostringstream ss;
      ss << in.rdbuf();
      if (!in || !script::load(str::without_bom(ss.str()))) kit_log(std::string("KIT: cannot use the script ") + f);
    }
  }
  return s.kind;
}

BackendKind backend_kind() { return st().kind; }
bool started() { return st().started; }

// The backend hears of each window while its entry still exists, then the entries go. Handles
// start again from 1, so the event queue has to be emptied too: an event left over from an old
// window could otherwise name a new one.
void shutdown_windows() {
  flush_pending();
  State& s = st();
  for (auto& [h, w] : s.windows)
    if (s.be) s.be->window_closed(h);
  s.windows.clear();
  s.current = -1;
  s.next_handle = 1;
  dialogs_reset();
  post_queue_clear();
}

// Windows are closed first, while the backend can still be told. The backend itself and the log
// sink stay installed. The transcript is cleared before the resources are loaded again, so a
// message from that loading survives the reset.
void reset() {
  State& s = st();
  shutdown_windows();
  s.disabled.clear();
  s.checked.clear();
  s.transcript.clear();
  s.ops.clear();
  s.recording = false;
  s.picture_hold = 0;
  s.saved_drawings.clear();
  s.saved_drawings_bytes = 0;
  s.memory_picture_names.clear();
  s.memory_pictures.clear();
  s.last_error = 0;
  s.exit_button = 0;
  s.last_dialog_ok = false;
  s.unattended = false;
  s.colour_bits = 24;
  s.attr = Attr{};
  s.screen_w = 1366;
  s.screen_h = 768;
  script_reset();
  load_builtin();
  reset_palette();
  if (!s.started) start(BackendKind::Headless);
}

int screen_width() { return st().screen_w; }
int screen_height() { return st().screen_h; }
// 2 to the power 24, the number of colours of 8 bits per channel, whatever colour_bits says.
int screen_colours() { return 16777216; }
// A size of zero or less leaves that side as it was, so one side can be changed alone.
void set_headless_screen(int width, int height) {
  if (width > 0) st().screen_w = width;
  if (height > 0) st().screen_h = height;
}

int os_info(int item) {
  switch (item) {
    case 3: return 1000;  // a current version: the start-up log names it
    case 18: return 8;    // 64-bit processor
    case 25: return 0;
    default: return 0;
  }
}

// ---------------------------------------------------------------- windows

int open_root(const RootOptions& opts) {
  ensure_started();
  flush_pending();
  State& s = st();
  // re-opening the root discards every window below it
  for (auto it = s.windows.begin(); it != s.windows.end();) {
    // The backend is told before the entry is erased; erase then returns the next valid iterator
    // for the loop.
    if (s.be) s.be->window_closed(it->first);
    it = s.windows.erase(it);
  }
  // A maximised window, or one with no positive size given, takes the screen's size: width 0 on
  // the default screen gives 1366. Both sides are then capped at kMaxWindowSide.
  int w = opts.width > 0 && !(opts.flags & kWinMaximised) ? opts.width : s.screen_w;
  int h = opts.height > 0 && !(opts.flags & kWinMaximised) ? opts.height : s.screen_h;
  w = std::min(w, kMaxWindowSide);
  h = std::min(h, kMaxWindowSide);
  // a new root window has a fresh menu: run-time items and states go
  if (opts.menu_id) {
    if (MenuNode* m = find_menu_node_mut(opts.menu_id)) {
      // A std::function because the lambda calls itself to reach every submenu. Run-time items are
      // removed before the descent, so only the items that stay are visited and set back to
      // enabled and unchecked.
      std::function<void(MenuNode&)> fresh = [&](MenuNode& n) {
        std::erase_if(n.children, [](const MenuNode& c) { return c.runtime; });
        for (auto& c : n.children) {
          s.disabled.erase(c.id);
          s.checked.erase(c.id);
          fresh(c);
        }
      };
      fresh(*m);
    }
  }
  Window& r = make_window(kRootWindow, w, h);
  r.title = opts.title;
  r.menu = opts.menu_id;
  r.toolbar = opts.toolbar_id;
  // There is at least one status pane, which is why split_command_bar and resize_window find a
  // non-empty status and set room aside for the bar.
  r.status.assign(std::max(1, opts.status_panes), std::string());
  if (opts.toolbar_id) fresh_toolbar(opts.toolbar_id);
  cairo_set_source_rgb(r.surf->draw(), 1, 1, 1);
  cairo_paint(r.surf->draw());
  s.current = kRootWindow;
  // Every other window has been discarded above, so numbering can start again without two open
  // windows sharing a handle.
  s.next_handle = 1;
  if (s.be) s.be->window_opened(kRootWindow);
  return kRootWindow;
}

// Divides the root into a command bar at the top and a graphics pane below it, and returns the
// graphics pane's handle. With a 1366 by 768 root, a bar of 40 and a status bar of 20, the
// graphics pane is 1366 by 708 at y = 40. On failure the result and *bar_pane are both -1 and no
// window has been made.
int split_command_bar(int dialog_id, int bar_height, int* bar_pane) {
  State& s = st();
  Window* r = win(kRootWindow);
  if (bar_pane) *bar_pane = -1;
  if (!r) {
    set_error(kErrNoWindow, "no root window");
    return -1;
  }
  // The 20 pixels for the status bar must match the figure in resize_window, or the panes would
  // change their share of the height at the first resize.
  int status_h = r->status.empty() ? 0 : 20;
  int bar = std::max(0, bar_height);
  int gw = r->surf->w, gh = r->surf->h - bar - status_h;
  if (gh < 8) {
    set_error(kErrBadArgument, "window too small");
    return -1;
  }
  int hb = s.next_handle++;
  int hg = s.next_handle++;
  {
    // make_window raises the height to 1, so a bar of height 0 still has a valid surface.
    Window& b = make_window(hb, gw, std::max(1, bar));
    b.parent = kRootWindow;
    b.pane = true;
    b.bar_dialog = dialog_id;
    b.x = 0;
    b.y = 0;
  }
  Window& g = make_window(hg, gw, gh);
  g.parent = kRootWindow;
  g.pane = true;
  g.x = 0;
  g.y = bar;
  cairo_set_source_rgb(g.surf->draw(), 1, 1, 1);
  cairo_paint(g.surf->draw());
  if (dialog_id > 0 && dialog_load(dialog_id)) dialog_show(ShowMode::Modeless);
  if (bar_pane) *bar_pane = hb;
  if (s.be) {
    s.be->window_opened(hb);
    s.be->window_opened(hg);
  }
  return hg;
}

// The first part keeps the old handle and the second gets a new one. Both start white, so the old
// pane's picture is lost. If the window is not a pane or the parts would be too small, the default
// result is returned and nothing has changed.
SplitResult split_pane(int window, SplitMode mode, int size1, int size2, std::string_view title1,
                       std::string_view title2) {
  SplitResult res;
  State& s = st();
  Window* w = win(window);
  if (!w || !w->pane) {
    set_error(kErrNoWindow, "not a pane");
    return res;
  }
  // The sizes are only a ratio, and unless both are positive the pane is halved. For 1 and 2 on a
  // width of 101 the first part is int(33.67 + 0.5) = 34 and the second takes the remaining 67, so
  // rounding loses no pixel.
  double f = (size1 > 0 && size2 > 0) ? double(size1) / double(size1 + size2) : 0.5;
  // The old title strip is counted in, since each part sets aside its own 16 pixels if it has a
  // title.
  int total_w = w->surf->w, total_h = w->surf->h + w->title_h;
  int px = w->x, py = w->y;
  int aw, ah, bw, bh, bx, by;
  if (mode == SplitMode::SideBySide) {
    aw = int(total_w * f + 0.5);
    bw = total_w - aw;
    ah = bh = total_h;
    bx = px + aw;
    by = py;
  } else {
    ah = int(total_h * f + 0.5);
    bh = total_h - ah;
    aw = bw = total_w;
    bx = px;
    by = py + ah;
  }
  int t1 = title1.empty() ? 0 : 16, t2 = title2.empty() ? 0 : 16;
  // Checked before any window is touched, so a refused split leaves the pane and its picture
  // intact.
  if (aw < 8 || bw < 8 || ah - t1 < 8 || bh - t2 < 8) {
    set_error(kErrBadArgument, "pane too small to split");
    return res;
  }
  int hb = s.next_handle++;
  // Saved now because the next make_window destroys the window that w points to.
  int parent = w->parent;
  Window& a = make_window(window, aw, ah - t1);  // replaces w
  a.parent = parent;
  a.pane = true;
  a.x = px;
  a.y = py;
  a.title = std::string(title1);
  a.title_h = t1;
  Window& b = make_window(hb, bw, bh - t2);
  b.parent = parent;
  b.pane = true;
  b.x = bx;
  b.y = by;
  b.title = std::string(title2);
  b.title_h = t2;
  for (int h : {window, hb}) {
    Window* p = win(h);
    cairo_set_source_rgb(p->surf->draw(), 1, 1, 1);
    cairo_paint(p->surf->draw());
  }
  if (s.be) {
    s.be->window_opened(window);
    s.be->window_opened(hb);
  }
  res.first = window;
  res.second = hb;
  return res;
}

// Example on a 1366 by 768 screen with a 300 by 200 window: beside a root 1000 wide at x = 0 it
// needs 1000 + 8 + 300 = 1308, which fits, so x = 1008. Beside a root filling the screen it does
// not fit and goes to x = 1366 - 300 - 8 = 1058, y = 768 - 200 - 8 - 24 = 536. No coordinate gets
// below 0.
void place_beside(int rx, int ry, int rw, int rh, int sw, int sh, int w, int h, int& x, int& y) {
  constexpr int gap = 8;
  // the status bar along the root's foot stays in sight
  constexpr int status_h = 24;
  if (rx + rw + gap + w <= sw) {  // right of the root, level with its top
    x = rx + rw + gap;
    y = std::max(0, ry);
  } else {
    // no room beside it: over the lower right corner of its picture (below
    // the root it would lie apart from the picture its buttons animate,
    // away where the eye does not look)
    x = std::max(0, std::min(rx + rw, sw) - w - gap);
    y = std::max(0, std::min(ry + rh, sh) - h - gap - status_h);
  }
}

namespace {

// Where a child window goes on the screen now: beside the root, or at its
// place from the root's frame, kept on the screen.
void place_child(Window& c) {
  State& s = st();
  const Window* r = win(kRootWindow);
  // A child with neither placement keeps the x and y it was opened with.
  if (!r || (!c.beside && !c.over_root)) return;
  int rx = r->x, ry = r->y, rw = r->surf->w, rh = r->surf->h, sw = s.screen_w, sh = s.screen_h;
  // The values set above serve as defaults; the backend may replace them with the frame as it lies
  // on the screen now.
  if (s.be) s.be->root_frame(rx, ry, rw, rh, sw, sh);
  const int w = c.surf->w, h = c.surf->h + c.chrome_h;
  if (c.beside) {
    place_beside(rx, ry, rw, rh, sw, sh, w, h, c.x, c.y);
    return;
  }
  // The inner limit keeps the right edge on the screen and the outer one the left edge. For a
  // window wider than the screen the outer one wins, so its left edge is what stays visible.
  c.x = std::max(0, std::min(rx + c.root_dx, sw - w));
  c.y = std::max(0, std::min(ry + c.root_dy, sh - h));
}

}  // namespace

int open_child(const ChildOptions& opts) {
  ensure_started();
  State& s = st();
  if (!win(kRootWindow)) {
    set_error(kErrNoWindow, "no root window");
    return -1;
  }
  int h = s.next_handle++;
  Window& c = make_window(h, std::max(1, opts.width), std::max(1, opts.height));
  c.parent = kRootWindow;
  c.child = true;
  c.title = opts.title;
  c.x = opts.x;
  c.y = opts.y;
  // Must be known before place_child, which adds it to the height when it fits the window onto the
  // screen.
  c.chrome_h = s.be ? s.be->child_chrome_height(opts.toolbar_id) : 0;
  // An owned window's place is taken from the root's frame (it opens over
  // the main window wherever that lies), one beside the root beside it.
  c.beside = (opts.flags & kWinBesideRoot) != 0;
  // If both flags are given, the place beside the root wins.
  c.over_root = !c.beside && (opts.flags & kWinOwned) != 0;
  // The offset from the root is kept apart from x and y, which place_child overwrites, so that
  // show_child can work out the place afresh later.
  c.root_dx = opts.x;
  c.root_dy = opts.y;
  place_child(c);
  c.toolbar = opts.toolbar_id;
  c.hide_on_close = (opts.flags & kWinHideOnClose) != 0;
  c.modal = (opts.flags & kWinModal) != 0;
  if (opts.toolbar_id) fresh_toolbar(opts.toolbar_id);
  cairo_set_source_rgb(c.surf->draw(), 1, 1, 1);
  cairo_paint(c.surf->draw());
  if (s.be) s.be->window_opened(h);
  return h;
}

// Closing the root closes everything and also empties the event queue. For another window only its
// panes go with it, and false means the handle was not open.
bool close_window(int handle) {
  State& s = st();
  if (handle == kRootWindow) {
    shutdown_windows();
    return true;
  }
  if (!win(handle)) return false;
  flush_pending();
  // the panes of a child window go with it
  std::vector<int> gone;
  // Handles are collected first because erasing inside this loop would invalidate its iterator.
  // The window itself comes last, after its panes.
  for (auto& [h, w] : s.windows)
    if (h != handle && w.parent == handle && w.pane) gone.push_back(h);
  gone.push_back(handle);
  for (int h : gone) {
    if (s.be) s.be->window_closed(h);
    s.windows.erase(h);
    if (s.current == h) s.current = -1;
  }
  return true;
}

// Returns true without telling the backend when the window is already in the wanted state; false
// means the handle is not a child window.
bool show_child(int handle, bool shown) {
  Window* w = win(handle);
  if (!w || !w->child) return false;
  if (w->hidden == !shown) return true;
  w->hidden = !shown;
  // shown again where the main window lies now (it may have moved)
  if (shown) place_child(*w);
  if (st().be) st().be->child_visibility(handle);
  return true;
}

bool window_exists(int handle) { return win(handle) != nullptr; }

// An unknown handle sets the error and leaves the current window selected.
bool select_window(int handle) {
  if (!win(handle)) {
    set_error(kErrNoWindow, "window " + std::to_string(handle));
    return false;
  }
  st().current = handle;
  return true;
}
// Answers -1 also when the stored handle no longer names an open window.
int current_window() { return cur() ? st().current : -1; }
std::uint64_t window_clears() { return cur() ? cur()->clears : 0; }

// An unknown handle gives a default WindowInfo and sets no error. The height is that of the
// drawing surface, without title strip or window chrome.
WindowInfo window_info(int handle) {
  WindowInfo i;
  if (Window* w = win(handle)) {
    i.x = w->x;
    i.y = w->y;
    i.width = w->surf->w;
    i.height = w->surf->h;
    i.title = w->title;
    i.parent = w->parent;
  }
  return i;
}

namespace {
// The old picture is discarded for a white one. Unlike make_window this keeps the window's other
// fields, such as position, title and parent.
void new_surface(Window& w, int width, int height) {
  w.surf = std::make_unique<Surface>(std::max(1, width), std::max(1, height));
  cairo_set_source_rgb(w.surf->draw(), 1, 1, 1);
  cairo_paint(w.surf->draw());
}
}  // namespace

// Sizes below 1 are refused, and so is a root size that leaves under 8 pixels of graphics height,
// before anything is changed. Resized windows come back white, so their content has to be drawn
// again.
bool resize_window(int handle, int width, int height) {
  flush_pending();
  Window* w = win(handle);
  if (!w || width < 1 || height < 1) return false;
  if (handle != kRootWindow) {
    new_surface(*w, width, height);
    notify_updated(handle);
    return true;
  }
  // The root: the command bar keeps its height, the graphics panes share the
  // rest in their old proportions.
  int ow = w->surf->w, oh = w->surf->h;
  int status_h = w->status.empty() ? 0 : 20;
  int bar = 0;
  for (auto& [h, p] : st().windows)
    if (root_pane(p) && p.bar_dialog) bar = std::max(bar, p.surf->h);
  double sx = double(width) / ow;
  // Only the graphics area is scaled. With a bar of 40 and a status bar of 20, a root going from
  // 768 to 1000 high gives 940 / 708, about 1.33.
  double sy = double(height - bar - status_h) / std::max(1, oh - bar - status_h);
  if (height - bar - status_h < 8) return false;
  new_surface(*w, width, height);
  for (auto& [h, p] : st().windows) {
    if (!root_pane(p)) continue;
    if (p.bar_dialog) {
      new_surface(p, width, p.surf->h);
      continue;
    }
    // Edges are rounded, not widths, so that neighbours keep a common edge. Panes of 33 and 67
    // scaled by 1.5 meet at lround(49.5) = 50 and end at 150; rounding the widths would give 50 +
    // 101 = 151, one pixel too many.
    int x1 = int(std::lround(p.x * sx)), x2 = int(std::lround((p.x + p.surf->w) * sx));
    int top = p.y - bar, bot = p.y - bar + p.title_h + p.surf->h;
    int y1 = int(std::lround(top * sy)), y2 = int(std::lround(bot * sy));
    p.x = x1;
    p.y = bar + y1;
    // The title strip keeps its height, so the surface alone takes up the change.
    new_surface(p, x2 - x1, y2 - y1 - p.title_h);
  }
  // Sent after all panes have their new place and size, so the backend does not see a
  // half-finished layout.
  for (auto& [h, p] : st().windows) notify_updated(h);
  return true;
}

// Panes count from 1, and a number beyond the last one adds empty panes up to it. Without a root
// window the text is dropped silently.
void set_status_text(int pane, std::string_view text) {
  Window* r = win(kRootWindow);
  if (!r || pane < 1) return;
  if (static_cast<size_t>(pane) > r->status.size()) r->status.resize(pane);
  r->status[pane - 1] = std::string(text);
  if (st().be) st().be->status_changed();
}

std::string status_text(int pane) {
  Window* r = win(kRootWindow);
  if (!r || pane < 1 || static_cast<size_t>(pane) > r->status.size()) return {};
  return r->status[pane - 1];
}

// ---------------------------------------------------------------- menus, toolbars

// Only the tests call it: the window tests put a toolbar on a window with it (the program's windows get
// theirs when opened).
bool attach_toolbar(int window, int toolbar_id) {
  Window* w = win(window);
  if (!w) {
    set_error(kErrNoWindow, "window " + std::to_string(window));
    return false;
  }
  if (!resources_without_dialogs().toolbars.count(toolbar_id)) {
    set_error(kErrNoResource, "toolbar " + std::to_string(toolbar_id));
    return false;
  }
  w->toolbar = toolbar_id;
  fresh_toolbar(toolbar_id);
  if (st().be) st().be->items_changed();
  return true;
}

// Only exceptions are stored: an id missing from both maps is enabled and unchecked, which is also
// what item_state answers for an id it has never seen.
void set_item_state(int id, ItemState which, bool on) {
  if (which == ItemState::Enabled) {
    if (on) st().disabled.erase(id);
    else st().disabled[id] = true;
  } else {
    if (on) st().checked[id] = true;
    else st().checked.erase(id);
  }
  if (st().be) st().be->items_changed();
}

bool item_state(int id, ItemState which) {
  if (which == ItemState::Enabled) return !st().disabled.count(id);
  return st().checked.count(id) != 0;
}

void set_tooltip(int id, std::string_view tip) {
  resources_without_dialogs().tips[id] = std::string(tip);
  if (st().be) st().be->items_changed();
}

std::string tooltip(int id) {
  auto it = resources_without_dialogs().tips.find(id);
  return it == resources_without_dialogs().tips.end() ? std::string() : it->second;
}

// Only the tests call it: the menu tests ask whether a menu item is there with it.
bool item_exists(int id) {
  if (find_menu_node(id)) return true;
  for (auto& [tid, tb] : resources_without_dialogs().toolbars)
    if (std::find(tb.buttons.begin(), tb.buttons.end(), id) != tb.buttons.end()) return true;
  return false;
}

std::string item_label(int id) {
  if (const MenuNode* n = find_menu_node(id)) return n->label;
  for (auto& [tid, tb] : resources_without_dialogs().toolbars) {
    auto it = tb.labels.find(id);
    if (it != tb.labels.end()) return it->second;
  }
  return {};
}

// An ordinary item that already has this id is relabelled where it stands, even under another
// parent, and keeps its runtime mark. Otherwise a new item is appended, marked runtime so that
// clear_menu_items and a newly opened root remove it.
bool insert_menu_item(int parent_id, int id, std::string_view label) {
  if (MenuNode* n = find_menu_node_mut(id); n && !n->popup) {
    n->label = std::string(label);
    if (st().be) st().be->items_changed();
    return true;
  }
  MenuNode* p = find_menu_node_mut(parent_id);
  if (!p || !p->popup) {
    set_error(kErrNoResource, "menu " + std::to_string(parent_id));
    return false;
  }
  MenuNode n;
  n.id = id;
  n.label = std::string(label);
  n.runtime = true;
  p->children.push_back(std::move(n));
  if (st().be) st().be->items_changed();
  return true;
}

// Removes only the direct children added at run time; items that came with the menu resource stay.
void clear_menu_items(int parent_id) {
  MenuNode* p = find_menu_node_mut(parent_id);
  if (!p) return;
  std::erase_if(p->children, [](const MenuNode& n) { return n.runtime; });
  if (st().be) st().be->items_changed();
}

bool insert_menu_separator(int parent_id) {
  MenuNode* p = find_menu_node_mut(parent_id);
  if (!p || !p->popup) {
    set_error(kErrNoResource, "menu " + std::to_string(parent_id));
    return false;
  }
  MenuNode n;
  n.separator = true;
  n.runtime = true;
  p->children.push_back(std::move(n));
  if (st().be) st().be->items_changed();
  return true;
}

// Only the tests call it: the menu tests read a menu's labels with it.
std::vector<std::string> menu_listing(int parent_id) {
  std::vector<std::string> v;
  if (const MenuNode* p = find_menu_node(parent_id))
    for (auto& c : p->children)
      v.push_back(c.separator ? std::string("----") : std::to_string(c.id) + " " + c.label);
  return v;
}

// Only the tests call it: the menu tests read a menu's items with it.
std::vector<int> menu_children(int parent_id) {
  std::vector<int> v;
  if (const MenuNode* p = find_menu_node(parent_id))
    for (auto& c : p->children)
      if (!c.separator) v.push_back(c.id);
  return v;
}

// ---------------------------------------------------------------- events

namespace {
// The headless backend has no window system to resize the root: a scripted
// resize of the root is applied here before the event is handed out.
void apply_resize(const Event& ev) {
  if (ev.type == kEvResize && ev.v[0] == kRootWindow && st().kind == BackendKind::Headless &&
      ev.v[2] > 0 && ev.v[3] > 0 && win(kRootWindow))
    resize_window(kRootWindow, ev.v[2], ev.v[3]);
}
}  // namespace

// The lines taken from edit fields at their Enter, by number (the last few:
// an event a loop takes and drops leaves its line behind), and the line of
// the event taken last.
namespace {
struct TakenLines {
  std::map<int, std::string> lines;
  int next = 1;
  std::optional<std::string> taken;
};
TakenLines& taken_lines() {
  static TakenLines t;
  return t;
}
// The previous line is forgotten first, so taken_line cannot return text belonging to an earlier
// event. The text stays in the map after use, until attach_line pushes it out.
void note_taken(const Event& ev) {
  TakenLines& t = taken_lines();
  t.taken.reset();
  if (ev.type != kEvButton || ev.v[kLineSlot] <= 0) return;
  auto it = t.lines.find(ev.v[kLineSlot]);
  if (it != t.lines.end()) t.taken = it->second;
}
}  // namespace

// The returned number travels in the event's kLineSlot and starts from 1, since note_taken reads 0
// or less as no line. At most 64 lines are kept: storing number 65 drops number 1, the lowest key
// in the ordered map.
int attach_line(std::string text) {
  TakenLines& t = taken_lines();
  const int n = t.next++;
  if (t.next <= 0) t.next = 1;
  t.lines[n] = std::move(text);
  while (t.lines.size() > 64) t.lines.erase(t.lines.begin());
  return n;
}

// Reading does not use the line up: it gives the same text until another event is taken. On false
// the argument is left alone.
bool taken_line(std::string& line) {
  const TakenLines& t = taken_lines();
  if (!t.taken) return false;
  line = *t.taken;
  return true;
}

// Posted events come before those of the backend. Unwanted mouse events are dropped, and a root
// resize is applied before the event is returned, so the caller already finds the new sizes.
Event wait_event() {
  static long synthesized = 0;
  Event ev;
  watch_started_children();
  reap_started_children();
  while (post_queue_take(ev) || backend()->next_event(ev, true)) {
    if (!mouse_event_wanted(ev)) continue;
    synthesized = 0;
    apply_resize(ev);
    note_taken(ev);
    return ev;
  }
  taken_lines().taken.reset();
  // Nothing left to wait for (headless script used up): answer "cancel" to
  // a shown dialog that has a cancel button, otherwise ask the root window
  // to close, so that every event loop comes to an end.
  ev = Event{};
  if (int b = shown_dialog_cancel_button()) {
    ev.type = kEvButton;
    ev.v[0] = current_dialog();
    ev.v[1] = b;
  } else {
    ev.type = kEvClose;
    ev.v[0] = kRootWindow;
  }
  // Counts invented answers in a row across calls, because any real event sets it back to 0. The
  // process ends with status 3 at the 100000th.
  if (++synthesized == 100000) {
    // a loop that ignores both answers would spin for ever
    kit_log("KIT: event script used up and the program keeps waiting; ending");
    std::exit(3);
  }
  return ev;
}

// The form that does not wait: it returns false when nothing is queued and invents no closing
// event. In that case the line of the event taken last stays readable.
bool take_event(Event& ev) {
  reap_started_children();
  while (post_queue_take(ev) || backend()->next_event(ev, false)) {
    if (!mouse_event_wanted(ev)) continue;
    apply_resize(ev);
    note_taken(ev);
    return true;
  }
  return false;
}

void post_event(const Event& ev) { post_queue_push(ev); }

// ---------------------------------------------------------------- message boxes, common dialogs

void set_unattended(bool on) { st().unattended = on; }

int message_box(std::string_view title, std::string_view text, MsgButtons buttons, MsgIcon icon) {
  int a = 0;
  if (st().unattended) {
    // Nobody is there to answer: the box is logged, not shown.
    std::string flat = str::printable(text);
    // Each carriage return and line feed becomes a bar, so the box takes a single transcript line.
    for (char& c : flat)
      if (c == '\r' || c == '\n') c = '|';
    a = default_answer(buttons);
    kit_log("MESSAGE BOX [" + str::printable(title) + "] " + flat + " -> " + std::to_string(a) + " (unattended)");
  } else {
    a = backend()->message_box(str::printable(title), str::printable(text), buttons, icon);
  }
  // OK and Yes count as button 1 and every other answer as 2, whether the box was shown or
  // answered unattended.
  st().exit_button = (a == kAnsOk || a == kAnsYes) ? 1 : 2;
  return a;
}

namespace {
void common_result(bool ok) {
  st().exit_button = ok ? 1 : 2;
  st().last_dialog_ok = ok;
  // a cancelled dialog is no error: the error number stays as it was (0)
}
}  // namespace

// A cancelled dialog gives an empty path, and last_dialog_ok() tells afterwards how it ended. The
// save and folder dialogs work the same way.
std::string select_file_open(std::string_view title, std::string_view filter,
                             std::string_view initial) {
  std::string path;
  bool ok = backend()->choose_file(title, filter, initial, false, path);
  common_result(ok);
  return ok ? path : std::string();
}

std::string select_file_save(std::string_view title, std::string_view filter,
                             std::string_view initial) {
  std::string path;
  bool ok = backend()->choose_file(title, filter, initial, true, path);
  common_result(ok);
  return ok ? path : std::string();
}

std::string select_folder(std::string_view title, std::string_view initial) {
  std::string path;
  bool ok = backend()->choose_folder(title, initial, path);
  common_result(ok);
  return ok ? path : std::string();
}

int select_colour(int initial) {
  int c = initial;
  bool ok = backend()->choose_colour(initial, c);
  common_result(ok);
  // A chosen colour is cut to its low 24 bits, while after a cancel the initial value comes back
  // unchanged, so a caller can pass a value outside that range and recognise it.
  return ok ? (c & 0xFFFFFF) : initial;
}

// Only the tests call it: the kit tests check the typed-answer question with it.
std::string prompt_string(std::string_view title, std::string_view text, std::string_view initial) {
  std::string a;
  bool ok = backend()->prompt(title, text, initial, a);
  common_result(ok);
  return ok ? a : std::string();
}

bool last_dialog_ok() { return st().last_dialog_ok; }
// Only the tests call it: the kit tests read the button that ended a modal dialog with it.
int dialog_exit_button() { return st().exit_button; }

void view_text(std::string_view title, std::string_view text) { backend()->view_text(title, text); }

// ---------------------------------------------------------------- errors

int last_error() {
  // Reading resets the code, so a second call gives 0 unless something failed in between. Use
  // peek_error() to look without resetting.
  int e = st().last_error;
  st().last_error = 0;
  return e;
}
int peek_error() { return st().last_error; }

std::string error_text(int err) {
  switch (err) {
    case kErrNone: return "No error";
    case kErrNoWindow: return "Window not open";
    case kErrBadArgument: return "Invalid argument";
    case kErrFileOpen: return "Cannot open file";
    case kErrFileRead: return "Error reading file";
    case kErrFileWrite: return "Error writing file";
    case kErrFormat: return "Unsupported picture format";
    case kErrNoResource: return "Resource not found";
    case kErrNoField: return "Dialog field not found";
    case kErrCancelled: return "Cancelled by user";
    case kErrRunFailed: return "Cannot start program";
    case kErrNoPrinter: return "No print command available";
    case kErrDirMake: return "Cannot create folder";
    case kErrDirDelete: return "Cannot delete folder or its files";
    case kErrFileDelete: return "Cannot delete file";
    case kErrColour: return "Invalid colour number";
    case kErrSyntax: return "Syntax error";
    case kErrNotFound: return "Program not found";
    default: return "Unknown error " + std::to_string(err);
  }
}

}  // namespace kit

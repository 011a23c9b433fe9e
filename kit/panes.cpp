// Child windows split into a dialog pane and a graphics pane, the mouse
// reporting switches of windows, and memory bitmaps (off-screen drawing
// surfaces).
#include <algorithm>

#include "kit/internal.h"

namespace kit {
namespace detail {

// Manages windows that share the kit's one table of handles: panes laid over a child window, and
// bitmaps that exist only as a surface. Both are made with make_window under a fresh handle and
// painted white where pictures are drawn. Per-window switches decide whether mouse moves and
// releases are passed on, while other events always are. Bad handles or sizes are reported through
// set_error or a plain false or -1.
bool mouse_event_wanted(const Event& ev) {
  if (ev.type != kEvMouseMove && ev.type != kEvMouseUp) return true;
  const Window* w = win(ev.v[0]);
  if (!w) return false;
  return ev.type == kEvMouseMove ? w->report_moves : w->report_releases;
}

}  // namespace detail

using namespace detail;

// Returns the graphics pane's handle and hands the dialog pane's back through dialog_pane, which
// may be null and is -1 on failure.
int split_child_dialog(int child, int dialog_id, int height, int* dialog_pane) {
  if (dialog_pane) *dialog_pane = -1;
  Window* c = win(child);
  if (!c || !c->child) {
    set_error(kErrNoWindow, "not a child window: " + std::to_string(child));
    return -1;
  }
  const int W = c->surf->w, H = c->surf->h;
  const int bar = std::max(0, height);
  // At least 8 rows must remain for graphics: a height of 40 in a child 45 high leaves 5 and is
  // refused.
  if (H - bar < 8) {
    set_error(kErrBadArgument, "child window too small to split");
    return -1;
  }
  // a split done before goes first
  std::vector<int> old;
  // Handles are gathered first so that close_window does not run while this loop walks the table.
  for (auto& [h, w] : st().windows)
    if (w.parent == child && w.pane) old.push_back(h);
  for (int h : old) close_window(h);

  State& s = st();
  const int hb = s.next_handle++;
  const int hg = s.next_handle++;
  {
    // A height of 0 still gives the dialog pane a surface one pixel high.
    Window& b = make_window(hb, W, std::max(1, bar));
    b.parent = child;
    b.pane = true;
    b.bar_dialog = dialog_id;
  }
  Window& g = make_window(hg, W, H - bar);
  g.parent = child;
  g.pane = true;
  g.y = bar;
  cairo_set_source_rgb(g.surf->draw(), 1, 1, 1);
  cairo_paint(g.surf->draw());
  if (dialog_id > 0 && dialog_load(dialog_id)) dialog_show(ShowMode::Modeless);
  if (dialog_pane) *dialog_pane = hb;
  if (s.be) {
    s.be->window_opened(hb);
    s.be->window_opened(hg);
  }
  return hg;
}

void set_mouse_reporting(int window, bool moves, bool releases) {
  Window* w = win(window);
  if (!w) {
    set_error(kErrNoWindow, "window " + std::to_string(window));
    return;
  }
  w->report_moves = moves;
  w->report_releases = releases;
}

bool mouse_moves_reported(int window) {
  const Window* w = win(window);
  return w && w->report_moves;
}

bool mouse_releases_reported(int window) {
  const Window* w = win(window);
  return w && w->report_releases;
}

int create_bitmap(int width, int height) {
  if (!started()) start();
  if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
    set_error(kErrBadArgument, "bitmap size " + std::to_string(width) + " x " + std::to_string(height));
    return -1;
  }
  const int h = st().next_handle++;
  Window& b = make_window(h, width, height);
  if (!b.surf->ok()) {
    // make_window has already entered the handle in the table, so a failed surface must be taken
    // out again.
    st().windows.erase(h);
    set_error(kErrBadArgument, "bitmap surface");
    return -1;
  }
  b.bitmap = true;
  cairo_set_source_rgb(b.surf->draw(), 1, 1, 1);
  cairo_paint(b.surf->draw());
  return h;
}

bool is_bitmap(int handle) {
  const Window* w = win(handle);
  return w && w->bitmap;
}

bool destroy_bitmap(int handle) {
  if (!is_bitmap(handle)) return false;
  // Pending drawing is flushed while the surface still exists.
  flush_pending();
  st().windows.erase(handle);
  // The selection must not keep naming a handle that is gone.
  if (st().current == handle) st().current = -1;
  return true;
}

Image bitmap_image(int handle) {
  Window* w = win(handle);
  if (!w || !w->bitmap) return {};
  flush_pending();
  return surface_image(*w->surf, 0, 0, w->surf->w, w->surf->h);
}

}  // namespace kit

// Automation of the window backend for tests (support/window_test.h): each
// call acts as the user would, through the window system where it can.
// Built only into the tests' own window module, with the backend's files.
#include "kit/fltk/backend.h"
#include "support/window_test.h"

#include <deque>
#include <memory>
#include <string>

#ifdef ZV_HAVE_FLTK
namespace kit {

// ---------------------------------------------------------------- automation

namespace window_test {
using namespace fltk;
namespace {
// Guard used at the start of the calls below: it gives null unless the window backend is the kind
// in use, so a call made under another backend answers false or empty and touches no widget.
FltkBackend* be() { return backend_kind() == BackendKind::Window ? g_be : nullptr; }
// The order matters: sync first, so that what it changes in the widgets is drawn by Fl::flush,
// then XSync, which waits until the server has carried out the drawing. A picture read from the
// screen before that could show the old state.
void flush() {
  if (!g_be) return;
  g_be->sync();
  Fl::flush();
  if (x_display()) XSync(x_display(), False);
}
// The widget of a dialog's field once pending events are handled (dv is set
// to the dialog's view); null when the dialog or the field is not shown.
Fl_Widget* shown_field(int dialog, int field, DialogView*& dv) {
  // The result and dv must be read together: a dialog that is up but lacks the field gives null
  // with dv set. Callers therefore test the returned widget before they look at dv->kinds or
  // dv->buffers.
  if (!be()) return nullptr;
  be()->sync();
  dv = be()->dialog_view(dialog);
  if (!dv) return nullptr;
  auto it = dv->widgets.find(field);
  return it == dv->widgets.end() ? nullptr : it->second;
}

// Hands one key press to the toolkit, without the X server: the command field takes the focus, the
// toolkit's event variables are filled in, and Fl::handle routes the event from the main window to
// the focused widget. True means the event was handed over, not that a widget made use of it.
bool key(int keysym, const char* text) {
  if (!be() || !be()->main()) return false;
  DialogView* dv = nullptr;
  Fl_Widget* const field_widget = shown_field(kCommandDialog, 1001, dv);
  if (!field_widget) return false;
  field_widget->take_focus();
  // The event variables are global to the toolkit and keep their last values, so each one that a
  // key handler reads is set before the dispatch. The state of 0 means no modifier is held.
  Fl::e_keysym = keysym;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::strlen(text));
  Fl::e_state = 0;
  Fl::handle(FL_KEYBOARD, be()->main());
  return true;
}
// Screen position of a point of a shown window (its own pixel coordinates).
bool root_position(Fl_Window* w, int x, int y, int& rx, int& ry) {
  // fl_xid needs a window that exists on the server, so a window not shown is refused before its
  // id is asked for.
  if (!w->shown()) return false;
  ::Window child = 0;
  Display* d = x_display();
  // The server does the translation, so a frame added by a window manager is taken into account.
  // The call gives 0 only when the two windows are on different screens.
  return XTranslateCoordinates(d, fl_xid(w), DefaultRootWindow(d), x, y, &rx, &ry, &child) != 0;
}

#ifdef ZV_HAVE_XTEST
// True when the server offers the test extension: pointer and keys are then
// the server's own (as a desktop delivers them) rather than events handed to
// the toolkit.
bool real_input() {
  // The answer is asked for once and kept for the life of the process: -1 is not asked yet, 0 no,
  // 1 yes. A first call without an open display would fix it at 0, so callers check for a running
  // backend first.
  static int have = -1;
  if (have < 0) {
    int ev = 0, err = 0, major = 0, minor = 0;
    have = x_display() && XTestQueryExtension(x_display(), &ev, &err, &major, &minor) ? 1 : 0;
  }
  return have == 1;
}
// Lets the server deliver what the fake input made and the toolkit handle it.
void take_x_events() {
  // XSync returns once the server has processed the fake input, so its events are already on their
  // way into the queue; False keeps them there. Several rounds of Fl::check follow because
  // handling one event can bring about others, such as an expose after a window opens.
  XSync(x_display(), False);
  for (int i = 0; i < 5; ++i) Fl::check();
  if (g_be) g_be->sync();
}
#endif

}  // namespace

bool running() { return be() != nullptr; }

// Runs the event loop for about ms milliseconds. The body comes before the test, so even 0 gives
// one round, and as a wait lasts up to 20 ms the call can end somewhat late.
void pump(int ms) {
  if (!be()) return;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    be()->sync();
    // Returns early when an event arrives; the short limit makes sync run again soon even when
    // nothing happens.
    Fl::wait(0.02);
  } while (std::chrono::steady_clock::now() < until);
  flush();
}

// Sends the text byte by byte and stops at the first one that cannot be delivered, so a false
// result can leave the beginning of the text typed. An empty text gives true without looking for a
// backend.
bool type_text(std::string_view text) {
  for (char c : text) {
    char s[2] = {c, 0};
    // The cast keeps a byte above 127 positive: 0xE9 becomes keysym 233, not a negative number.
    if (!key(static_cast<unsigned char>(c), s)) return false;
  }
  return true;
}

bool press_enter() { return key(FL_Enter, "\r"); }

// Clicks the middle of a toolbar button through the toolkit's own dispatch, so a greyed button
// ignores it as it would a user's click. The result is true all the same, since the click was
// made.
bool click_button(int id) {
  if (!be()) return false;
  be()->sync();
  Fl_Button* b = be()->toolbar_button(id);
  if (!b || !b->window()) return false;
  Fl_Window* w = b->window();
  flush();
  // Widget positions count from the window's corner, and the root position adds the window's own.
  // A button at x 40 that is 24 wide, in a window at 100, is clicked at 52 in the window and 152
  // on the screen.
  Fl::e_x = b->x() + b->w() / 2;
  Fl::e_y = b->y() + b->h() / 2;
  Fl::e_x_root = w->x() + Fl::e_x;
  Fl::e_y_root = w->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + 1;
  Fl::e_state = FL_BUTTON1;
  Fl::e_is_click = 1;
  Fl::e_clicks = 0;
  // The push makes the toolkit remember the widget that took it, and the release then goes to that
  // widget. Both are needed, in this order, for an ordinary button to run its callback.
  Fl::handle(FL_PUSH, w);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, w);
  return true;
}

// Finds the command by its id and picks it without opening the menu. True means that the item
// exists, even when it is greyed and nothing was run; false means that no such item is in the bar.
bool pick_menu(int id) {
  if (!be() || !be()->menubar()) return false;
  be()->sync();
  Fl_Menu_Bar* mb = be()->menubar();
  const Fl_Menu_Item* m = mb->menu();
  for (int i = 0; m && i < mb->size(); ++i) {
    const Fl_Menu_Item& it = m[i];
    // The menu is one flat array in which submenus end with an entry without a label. Those ends,
    // the submenu titles and items with another callback are passed over, because only a menu_cb
    // item carries a command id in its user data.
    if (!it.label() || it.submenu() || it.callback() != menu_cb) continue;
    if (static_cast<int>(reinterpret_cast<intptr_t>(it.user_data())) != id) continue;
    if (!it.active()) return true;  // a greyed item cannot be picked
    // Goes through the menu's own picking, which updates the item's state as needed and runs its
    // callback.
    mb->picked(&it);
    return true;
  }
  return false;
}

// False stands both for an active button and for one that does not exist, so a test for "not
// greyed" should make sure of the button by another call.
bool button_greyed(int id) {
  if (!be()) return false;
  be()->sync();
  Fl_Button* b = be()->toolbar_button(id);
  return b && !b->active();
}

// Searches the items as pick_menu does. An id that is not in the menu gives false, just like an
// active item.
bool menu_greyed(int id) {
  if (!be() || !be()->menubar()) return false;
  be()->sync();
  Fl_Menu_Bar* mb = be()->menubar();
  const Fl_Menu_Item* m = mb->menu();
  for (int i = 0; m && i < mb->size(); ++i)
    if (m[i].label() && m[i].callback() == menu_cb &&
        static_cast<int>(reinterpret_cast<intptr_t>(m[i].user_data())) == id)
      return !m[i].active();
  return false;
}

// The text attached to the button, whether or not the tip is up at the moment; tooltip_visible
// tells what is on the screen.
std::string tooltip_shown(int id) {
  if (!be()) return {};
  be()->sync();
  Fl_Button* b = be()->toolbar_button(id);
  return b && b->tooltip() ? b->tooltip() : std::string();
}

bool hover_button(int id) {
  if (!be()) return false;
  be()->sync();
  Fl_Button* b = be()->toolbar_button(id);
  if (!b || !b->window()) return false;
#ifdef ZV_HAVE_XTEST
  if (real_input()) {
    // Sends pending moves and resizes to the server first, so that the position asked for next is
    // the current one.
    Fl::flush();
    int rx = 0, ry = 0;
    if (!root_position(b->window(), b->x() + b->w() / 2, b->y() + b->h() / 2, rx, ry)) return false;
    // Screen -1 is the screen the pointer is on. The last argument is a delay in milliseconds, and
    // CurrentTime is 0, so the pointer moves at once.
    XTestFakeMotionEvent(x_display(), -1, rx, ry, CurrentTime);
    take_x_events();
    return true;
  }
#endif
  // Without the test extension the toolkit is told of a move to the button's middle; the real
  // pointer stays where it is.
  Fl::e_x = b->x() + b->w() / 2;
  Fl::e_y = b->y() + b->h() / 2;
  Fl::e_x_root = b->window()->x() + Fl::e_x;
  Fl::e_y_root = b->window()->y() + Fl::e_y;
  Fl::e_state = 0;
  Fl::handle(FL_MOVE, b->window());
  return true;
}

// Moves the server's own pointer to a screen position. There is no toolkit substitute here, since
// a bare screen position names no window to hand an event to; without the extension the call gives
// false.
bool move_pointer(int screen_x, int screen_y) {
  if (!be()) return false;
#ifdef ZV_HAVE_XTEST
  if (!real_input()) return false;
  XTestFakeMotionEvent(x_display(), -1, screen_x, screen_y, CurrentTime);
  take_x_events();
  return true;
#else
  (void)screen_x;
  (void)screen_y;
  return false;
#endif
}

namespace {
// The shown window of a dialog (0: the main window), null when none.
Fl_Window* shown_window(int dialog) {
  if (!be()) return nullptr;
  be()->sync();
  Fl_Window* win = nullptr;
  if (dialog == 0) {
    win = be()->main();
  } else if (DialogView* dv = be()->dialog_view(dialog)) {
    win = dv->win.get();
    // a dialog drawn inside a child window (a selection window's buttons):
    // that window (not the main window, which holds the command bar)
    if (!win && dv->host && dv->host->top_window() != be()->main()) win = dv->host->top_window();
  }
  // A window that is returned is a shown one, so callers may pass it to fl_xid.
  return win && win->shown() ? win : nullptr;
}
}  // namespace

// The position comes from the server and the size from the toolkit. Both describe the window's own
// area, without the frame a window manager puts around it.
bool window_place(int dialog, int& x, int& y, int& w, int& h) {
  Fl_Window* win = shown_window(dialog);
  if (!win) return false;
  Fl::flush();
  if (!root_position(win, 0, 0, x, y)) return false;
  w = win->w();
  h = win->h();
  return true;
}

namespace {
// True when w's top-level window (its window manager's frame, when it has
// one) comes after the main window's among the root's children, which the
// server lists in stacking order, bottom first.
bool above_main(Fl_Window* w) {
  if (!be() || !be()->main() || !be()->main()->shown() || !w || !w->shown()) return false;
  Display* d = x_display();
  XSync(d, False);
  // Climbs from a window to its ancestor just below the root. With a window manager that puts
  // frames around windows this is the frame; without one it is the window itself. Only these
  // ancestors appear among the root's children, so only they can be compared.
  auto top_level = [d](::Window x) {
    for (;;) {
      ::Window root = 0, parent = 0, *kids = nullptr;
      unsigned n = 0;
      if (!XQueryTree(d, x, &root, &parent, &kids, &n)) return x;
      // Xlib allocates the child list at each step, even though only the parent is wanted here.
      if (kids) XFree(kids);
      if (parent == root || parent == 0) return x;
      x = parent;
    }
  };
  const ::Window m = top_level(fl_xid(be()->main())), t = top_level(fl_xid(w));
  ::Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n) || !kids) return false;
  int im = -1, it = -1;
  for (unsigned i = 0; i < n; ++i) {
    if (kids[i] == m) im = static_cast<int>(i);
    if (kids[i] == t) it = static_cast<int>(i);
  }
  XFree(kids);
  // With root children [other, main, dialog] the indexes are 1 and 2, so the dialog is above. A
  // window not found keeps -1 and fails the test, and a window inside the main one has the same
  // top level, so it does not count as above.
  return im >= 0 && it > im;
}
}  // namespace

// Only a dialog with a window of its own can be above; one drawn inside another window gives
// false.
bool dialog_above_main(int dialog) {
  if (!be()) return false;
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  return dv && dv->win && above_main(dv->win.get());
}

bool child_above_main(int child) {
  if (!be()) return false;
  be()->sync();
  return above_main(be()->child_window(child));
}

std::string holding_window(bool& above) {
  // Set before the early returns, so the caller reads a defined value on every path.
  above = false;
  if (!be()) return {};
  be()->sync();
  Fl_Window* w = be()->holding_window();
  if (!w) return {};
  above = above_main(w);
  return w->label() ? w->label() : "";
}

bool toolbar_button_place(int id, int& x, int& y, int& w, int& h) {
  if (!be()) return false;
  be()->sync();
  Fl_Button* b = be()->toolbar_button(id);
  // visible_r also asks the button's parents, so a button in a hidden toolbar has no place.
  if (!b || !b->window() || !b->visible_r()) return false;
  Fl::flush();
  if (!root_position(b->window(), b->x(), b->y(), x, y)) return false;
  w = b->w();
  h = b->h();
  return true;
}

std::string tooltip_visible() {
  if (!be()) return {};
  be()->sync();
  // a number field's refusal, shown beside the field
  if (std::string t = be()->refusal_tip(); !t.empty()) return t;
  // The toolkit notes the current widget before its tip appears, because a tip waits for a delay.
  // The widget alone therefore proves nothing, and the search for a visible override window
  // decides.
  Fl_Widget* w = Fl_Tooltip::current();
  if (!w || !w->tooltip()) return {};
  // the tip's own small window (override-redirect, like a menu) is up
  for (Fl_Window* t = Fl::first_window(); t; t = Fl::next_window(t))
    if (t->override() && t->visible() && t != be()->main()) return w->tooltip();
  return {};
}

bool refusal_tip_place(int& x, int& y, int& w, int& h) {
  if (!be() || be()->refusal_tip().empty()) return false;
  Fl_Window* t = be()->refusal_window();
  if (!t || !t->shown()) return false;
  Fl::flush();
  if (!root_position(t, 0, 0, x, y)) return false;
  w = t->w();
  h = t->h();
  return true;
}

bool resize_main(int width, int height) {
  if (!be() || !be()->main()) return false;
  be()->sync();
  be()->main()->size(width, height);
  // Sends the new size to the server before returning. A window manager may answer it later, so a
  // caller that needs the settled size should pump events first.
  flush();
  return true;
}

namespace {
// A shown window as it is on the screen (read from the screen, so that
// windows above it are in the picture as the user sees them).
bool grab_area(int rx, int ry, int W, int H, Image& img);
bool grab_window(Fl_Window* w, Image& img) {
  if (!w || !w->shown()) return false;
  flush();
  Display* d = fl_display;
  ::Window root = RootWindow(d, fl_screen), child = 0;
  int rx = 0, ry = 0;
  XTranslateCoordinates(d, fl_xid(w), root, 0, 0, &rx, &ry, &child);
  int sw = DisplayWidth(d, fl_screen), sh = DisplayHeight(d, fl_screen);
  // Cuts off what lies beyond the right or bottom edge of the screen: on a screen 1280 wide, a
  // window at 1000 that is 400 wide gives a picture 280 wide. A window that begins left of or
  // above the screen is refused by grab_area.
  int W = std::min(w->w(), sw - rx), H = std::min(w->h(), sh - ry);
  return grab_area(rx, ry, W, H, img);
}
// A part of the screen as it is shown.
bool grab_area(int rx, int ry, int W, int H, Image& img) {
  Display* d = fl_display;
  ::Window root = RootWindow(d, fl_screen);
  // XGetImage raises an X error for a rectangle that leaves the root window, so an empty or
  // negative one is turned away here. The callers keep the right and bottom edges within the
  // screen.
  if (W <= 0 || H <= 0 || rx < 0 || ry < 0) return false;
  XImage* xi = XGetImage(d, root, rx, ry, static_cast<unsigned>(W), static_cast<unsigned>(H),
                         AllPlanes, ZPixmap);
  if (!xi) return false;
  // Counts the zero bits below a colour's mask: 0xff0000 gives 16, 0xff00 gives 8, 0xff gives 0.
  // The test of mask itself ends the loop for an empty mask.
  auto shift = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
  };
  int rs = shift(xi->red_mask), gs = shift(xi->green_mask), bs = shift(xi->blue_mask);
  img.width = W;
  img.height = H;
  // Pixels are stored row by row from the top. In a picture 100 wide, the pixel at x 5, y 2 has
  // index 205. The cast makes the product a size_t, so that a large picture does not overflow int.
  img.px.resize(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      unsigned long p = XGetPixel(xi, x, y);
      img.px[static_cast<size_t>(y) * W + x] =
          rgb(static_cast<int>((p & xi->red_mask) >> rs), static_cast<int>((p & xi->green_mask) >> gs),
              static_cast<int>((p & xi->blue_mask) >> bs));
    }
  XDestroyImage(xi);
  return true;
}
}  // namespace

// The picture covers the whole main window. client_x and client_y tell where in it the client area
// begins, so a test can turn client positions into picture positions.
bool screenshot(Image& img, int& client_x, int& client_y) {
  if (!be() || !be()->main() || !be()->main()->shown()) return false;
  if (!grab_window(be()->main(), img)) return false;
  client_x = 0;
  client_y = be()->client_y();
  return true;
}

std::string status_shown() { return be() ? be()->status_label() : std::string(); }


// Needs a dialog with its own window; one that is drawn inside another window gives false and
// leaves img unchanged.
bool dialog_screenshot(int dialog, Image& img) {
  if (!be()) return false;
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  return dv && dv->win && grab_window(dv->win.get(), img);
}

bool child_screenshot(int child, Image& img) {
  if (!be()) return false;
  be()->sync();
  return grab_window(be()->child_window(child), img);
}

namespace {
// Carries the picture and its result between menu_screenshot and the timeout that runs while the
// menu is open.
struct MenuShot {
  Image* img = nullptr;
  bool took = false;
};
// Runs while the menu is open: its picture, then Escape closes it.
void menu_shot_cb(void* d) {
  auto* s = static_cast<MenuShot*>(d);
  // The area read is the main window's rectangle, so the open menu shows only as far as it lies
  // over that window.
  s->took = grab_window(be()->main(), *s->img);
  Fl::e_keysym = FL_Escape;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  // An open menu holds the toolkit's grab and reads keys through it. Escape must go to the
  // grabbing window, or the menu's loop would not end and menu_screenshot would not return.
  if (Fl_Window* g = Fl::grab()) Fl::handle(FL_KEYBOARD, g);
}
}  // namespace

bool screen_screenshot(Image& img) {
  if (!be()) return false;
  flush();
  Display* d = fl_display;
  return grab_area(0, 0, DisplayWidth(d, fl_screen), DisplayHeight(d, fl_screen), img);
}

bool menu_screenshot(std::string_view title, Image& img) {
  if (!be() || !be()->menubar() || !be()->main() || !be()->main()->shown()) return false;
  be()->sync();
  Fl_Menu_Bar* mb = be()->menubar();
  const Fl_Menu_Item* t = mb->find_item(std::string(title).c_str());
  if (!t || !t->submenu()) return false;
  // The timeout holds a pointer to this local, which is good only while this function runs.
  // pulldown does not return until the menu closes, and until then its own event loop lets the
  // timeout fire.
  MenuShot shot{&img, false};
  Fl::add_timeout(0.5, menu_shot_cb, &shot);
  // as the menu bar opens a title picked by its shortcut
  mb->menu()->pulldown(mb->x(), mb->y(), mb->w(), mb->h(), t, mb, nullptr, 1);
  // If the menu closed before the half second was over, the timeout is still waiting and would
  // later write into a local that is gone. Removing one that has already fired does nothing.
  Fl::remove_timeout(menu_shot_cb, &shot);
  return shot.took;
}

// The point is counted from the surface below its title strip. The result differs by path: with
// the server's pointer true means the input was sent, while with the toolkit it means the view
// made use of the event.
bool mouse_in(int window, int type, int x, int y, int button) {
  if (!be()) return false;
  be()->sync();
  SurfaceView* v = be()->surface_view(window);
  if (!v || !v->window()) return false;
  Fl_Window* w = v->window();
#ifdef ZV_HAVE_XTEST
  // The server's own pointer: moved to the pixel and pressed there, so the
  // event reaches the program from the X server as a desktop delivers it.
  if (real_input()) {
    Fl::flush();
    int rx = 0, ry = 0;
    // For a view at (10, 50) with a title strip of 18, the point (5, 7) lies at (15, 75) in the
    // window.
    if (!root_position(w, v->x() + x, v->y() + v->title_h + y, rx, ry)) return false;
    Display* d = x_display();
    // The pointer is moved for each type. A plain move is therefore just this step, and the
    // program sees it as a drag only if an earlier button press has not been released.
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    if (type == kEvMouseDown) XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    if (type == kEvMouseUp) XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    take_x_events();
    return true;
  }
#endif
  Fl::e_x = v->x() + x;
  Fl::e_y = v->y() + v->title_h + y;
  Fl::e_x_root = w->x() + Fl::e_x;
  Fl::e_y_root = w->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + button;
  Fl::e_state = type == kEvMouseUp ? 0 : (type == kEvMouseMove ? FL_BUTTON1 : FL_BUTTON1);
  // Here a move is always given as a drag with the button held. The event goes straight to the
  // view and not through Fl::handle, so the toolkit's record of the pushed widget is not involved.
  int e = type == kEvMouseDown ? FL_PUSH : type == kEvMouseUp ? FL_RELEASE : FL_DRAG;
  return v->handle(e) != 0;
}

// Gives the lines of a list, the choices of an option field or the titles of tabs. Other kinds of
// field give an empty result, as does one that is not shown.
std::vector<std::string> list_shown(int dialog, int field) {
  std::vector<std::string> out;
  DialogView* dv = nullptr;
  Fl_Widget* const field_widget = shown_field(dialog, field, dv);
  if (!field_widget) return out;
  if (dv->kinds[field] == FieldKind::List) {
    auto* b = static_cast<Fl_Browser*>(field_widget);
    // Browser lines count from 1, unlike the menu items and tabs below, and a line without text
    // still gives an entry, which keeps positions in step.
    for (int i = 1; i <= b->size(); ++i) out.emplace_back(b->text(i) ? b->text(i) : "");
  } else if (dv->kinds[field] == FieldKind::Option) {
    auto* c = static_cast<Fl_Choice*>(field_widget);
    for (int i = 0; i < c->size(); ++i) {
      const Fl_Menu_Item& m = c->menu()[i];
      // size() also counts the menu's closing entry, which has no label and is left out here.
      if (m.label()) out.emplace_back(m.label());
    }
  } else if (dv->kinds[field] == FieldKind::Tab) {
    auto* t = static_cast<Fl_Tabs*>(field_widget);
    for (int i = 0; i < t->children(); ++i) out.emplace_back(t->child(i)->label() ? t->child(i)->label() : "");
  }
  return out;
}

std::string text_shown(int dialog, int field) {
  DialogView* dv = nullptr;
  Fl_Widget* const field_widget = shown_field(dialog, field, dv);
  if (!field_widget) return {};
  switch (dv->kinds[field]) {
    case FieldKind::String:
    case FieldKind::Integer:
    // Number fields give their text just as it stands in the input, with no conversion to a
    // number.
    case FieldKind::Real: return static_cast<Fl_Input*>(field_widget)->value();
    case FieldKind::Text: {
      auto b = dv->buffers.find(field);
      if (b == dv->buffers.end()) return {};
      // text() returns a copy made with malloc that belongs to the caller; it is copied into the
      // string and then released with free.
      char* t = b->second->text();
      std::string r = t ? t : "";
      std::free(t);
      return r;
    }
    default: return field_widget->label() ? field_widget->label() : "";
  }
}

// The box is in the coordinates of the window that holds the field, not of the screen.
// window_place gives the offset to add for a click on the screen.
bool control_box(int dialog, int field, int& x, int& y, int& w, int& h) {
  DialogView* dv = nullptr;
  Fl_Widget* const field_widget = shown_field(dialog, field, dv);
  if (!field_widget) return false;
  x = field_widget->x();
  y = field_widget->y();
  w = field_widget->w();
  h = field_widget->h();
  return true;
}

bool type_keys(std::string_view text) {
  if (!be()) return false;
#ifdef ZV_HAVE_XTEST
  if (!real_input()) return false;
  Display* d = x_display();
  Fl::flush();
  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  for (char c : text) {
    // Special keys are mapped by name. For the other characters the code serves as the keysym,
    // which holds for printable Latin-1 characters.
    const KeySym sym = c == '\n'                  ? XK_Return
                       : c == '\t' || c == kBackTab ? XK_Tab
                       : c == 27                   ? XK_Escape
                       : c == kUp                  ? XK_Up
                       : c == kDown                ? XK_Down
                                                   : static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode kc = XKeysymToKeycode(d, sym);
    // The keyboard in use has no key for this character. The characters before it have already
    // been typed.
    if (kc == 0) return false;
    // a character on the key's second level needs Shift held
    const bool shifted = c == kBackTab ||
                         (XkbKeycodeToKeysym(d, kc, 0, 0) != sym && XkbKeycodeToKeysym(d, kc, 0, 1) == sym);
    // For 'A' the key's first level is 'a' and its second 'A', so Shift is held; for 'a' the first
    // level matches and it is not. Shift goes down before the key and up after it, or the server
    // would deliver the wrong character.
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    // Handled after each character, so that a Tab has moved the focus before the next key arrives.
    take_x_events();
  }
  return true;
#else
  (void)text;
  return false;
#endif
}

// The meaning of value depends on the field: a tab or list line counted from 1, a trackbar's
// position, or on for a check box when it is not 0. Other kinds are refused.
bool choose_in_dialog(int dialog, int field, int value) {
  DialogView* dv = nullptr;
  Fl_Widget* const field_widget = shown_field(dialog, field, dv);
  if (!field_widget) return false;
  Fl_Widget* w = field_widget;
  switch (dv->kinds[field]) {
    case FieldKind::Tab: {
      auto* t = static_cast<Fl_Tabs*>(w);
      if (value < 1 || value > t->children()) return false;
      t->value(t->child(value - 1));
      break;
    }
    case FieldKind::List: static_cast<Fl_Hold_Browser*>(w)->select(value); break;
    case FieldKind::Trackbar: static_cast<Fl_Valuator*>(w)->value(value); break;
    case FieldKind::Check: static_cast<Fl_Button*>(w)->value(value ? 1 : 0); break;
    default: return false;
  }
  // Setting a value from code does not run a widget's callback, so it is run here as a user's
  // choice would.
  w->do_callback();
  return true;
}

bool step_in_dialog(int dialog, int field, int direction, bool large) {
  if (!be()) return false;
  be()->sync();
  if (!be()->dialog_view(dialog)) return false;
  // The step is reported directly to the program and the widget is not touched. Only the dialog is
  // checked beforehand, so true says nothing about the field.
  user_stepped(dialog, field, direction, large);
  return true;
}

bool type_in_dialog(int dialog, int field, std::string_view text) {
  DialogView* dv = nullptr;
  Fl_Widget* const field_widget = shown_field(dialog, field, dv);
  if (!field_widget) return false;
  auto* in = dynamic_cast<Fl_Input*>(field_widget);
  if (!in) return false;
  // Replaces the whole content instead of adding to it, and runs the callback once for the
  // complete text, not for each character.
  in->value(std::string(text).c_str());
  in->do_callback();
  return true;
}

bool press_dialog_button(int dialog, int button) {
  DialogView* dv = nullptr;
  Fl_Widget* const field_widget = shown_field(dialog, button, dv);
  if (!field_widget) return false;
  // active_r is false when the button or a parent is greyed. Nothing is run then, yet the result
  // is true because the button was found.
  if (field_widget->active_r()) field_widget->do_callback();
  return true;
}

bool click_at(int screen_x, int screen_y) {
  if (!be()) return false;
#ifdef ZV_HAVE_XTEST
  if (!real_input()) return false;
  Display* d = x_display();
  Fl::flush();
  XTestFakeMotionEvent(d, -1, screen_x, screen_y, CurrentTime);
  // The events are handled between the steps, so that what the move or the press brings about,
  // such as a change of focus, is in place before the next one.
  take_x_events();
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  take_x_events();
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  take_x_events();
  return true;
#else
  (void)screen_x;
  (void)screen_y;
  return false;
#endif
}

// Asks the window to close in the way a window manager's close button does, with a
// WM_DELETE_WINDOW message. True means that the request was sent and handled; the program may
// still keep the window open.
bool close_child(int child) {
  if (!be()) return false;
  be()->sync();
  Fl_Window* w = be()->child_window(child);
  if (!w || !w->shown()) return false;
  Display* d = x_display();
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = fl_xid(w);
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With no event mask the server delivers the message to the client that created the window,
  // which is this program.
  XSendEvent(d, fl_xid(w), False, NoEventMask, &ev);
  XSync(d, False);
  for (int i = 0; i < 5; ++i) Fl::check();
  be()->sync();
  return true;
}

bool child_mapped(int child) {
  if (!be()) return false;
  be()->sync();
  Fl::flush();
  Fl_Window* w = be()->child_window(child);
  if (!w || !w->shown()) return false;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(x_display(), fl_xid(w), &a)) return false;
  // shown() is the toolkit's own view. IsViewable is the server's, and needs the window and all
  // its ancestors to be mapped.
  return a.map_state == IsViewable;
}

bool window_viewable(int dialog) {
  // shown_window turns away a dialog that is drawn inside the main window. The step after it
  // accepts any shown host, so such a dialog counts as viewable here.
  Fl_Window* w = shown_window(dialog);
  // a dialog drawn inside a child window (a selection window's buttons)
  if (!w && dialog != 0 && be())
    if (DialogView* dv = be()->dialog_view(dialog); dv && !dv->win && dv->host && dv->host->top_window())
      w = dv->host->top_window()->shown() ? dv->host->top_window() : nullptr;
  if (!w) return false;
  Fl::flush();
  XWindowAttributes a{};
  return XGetWindowAttributes(x_display(), fl_xid(w), &a) && a.map_state == IsViewable;
}

bool pointer_in(int dialog) {
  Fl_Window* w = shown_window(dialog);
  if (!w) return false;
  Display* d = x_display();
  XSync(d, False);
  // down from the root through the windows under the pointer (a window
  // manager's frame first) to the deepest one
  const ::Window target = fl_xid(w);
  ::Window at = DefaultRootWindow(d);
  // Each round goes down to the child under the pointer; the fixed limit makes sure that the walk
  // ends. A window that covers the target leads the walk into another branch, and the answer is
  // then false.
  for (int depth = 0; depth < 16; ++depth) {
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(d, at, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;  // another screen
    if (child == 0) return false;
    if (child == target) return true;
    at = child;
  }
  return false;
}

// Gives the name field's screen box and text, and whether OK can be pressed. The outputs hold good
// only when the result is true.
bool chooser_field(int& x, int& y, int& w, int& h, std::string& text, bool& ok) {
  if (!be()) return false;
  // the file chooser: the shown window that holds a file list; its name
  // field is the input that can be typed in, its OK the return button
  for (Fl_Window* win = Fl::first_window(); win; win = Fl::next_window(win)) {
    bool list = false;
    Fl_Input* name = nullptr;
    Fl_Return_Button* okb = nullptr;
    for (int i = 0; i < win->children(); ++i) {
      Fl_Widget* k = win->child(i);
      if (dynamic_cast<Fl_File_Browser*>(k)) list = true;
      else if (auto* r = dynamic_cast<Fl_Return_Button*>(k)) okb = r;
      else if (auto* in = dynamic_cast<Fl_Input*>(k); in && !(in->type() & FL_INPUT_READONLY)) name = in;
    }
    if (!list || !name || !okb || !win->shown() || !win->visible()) continue;
    w = name->w();
    h = name->h();
    Fl::flush();
    if (!root_position(win, name->x(), name->y(), x, y)) return false;
    text = name->value();
    ok = okb->active();
    return true;
  }
  return false;
}

std::string box_note() {
  if (!be() || !be()->held_note()) return {};
  const char* l = be()->held_note()->label();
  return l ? l : "";
}

// Joins the labelled boxes of the file chooser, each followed by a line break. No chooser and a
// chooser without such a box both give an empty text.
std::string chooser_note() {
  if (!be()) return {};
  for (Fl_Window* win = Fl::first_window(); win; win = Fl::next_window(win)) {
    bool list = false;
    std::string said;
    for (int i = 0; i < win->children(); ++i) {
      Fl_Widget* k = win->child(i);
      if (dynamic_cast<Fl_File_Browser*>(k)) list = true;
      else if (dynamic_cast<Fl_Box*>(k) && k->label() && *k->label()) said += std::string(k->label()) + "\n";
    }
    if (list && win->shown() && win->visible()) return said;
  }
  return {};
}

// Makes the backend's connection ask about a window that no longer exists, which raises a
// BadWindow error there. Xlib's default handler would end the process, so coming back at all shows
// that another handler took it. The id is returned in hexadecimal so that a test can look for it.
std::string ask_about_gone_window() {
  if (!be() || !x_display()) return {};
  // a window of another client, destroyed by it at once
  Display* other = XOpenDisplay(nullptr);
  if (!other) return {};
  const ::Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(other, gone);
  // The window must be gone on the server before the other connection asks about it, and XSync
  // waits for that.
  XSync(other, False);
  XCloseDisplay(other);
  Display* d = x_display();
  ::Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, gone, &root, &parent, &kids, &n) && kids) XFree(kids);
  XSync(d, False);
  char id[32] = {};
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(gone));
  return id;
}

// Names the toolkit's focus: "tool:40105" for a toolbar button, "120:1001" for field 1001 of
// dialog 120, "other" for a widget that is neither, and an empty text when nothing has the focus.
std::string focus_shown() {
  if (!be()) return {};
  be()->sync();
  Fl_Widget* f = Fl::focus();
  if (!f) return {};
  // the ids of the resources' toolbar buttons and dialogs
  for (int id = 40100; id < 40300; ++id)
    if (be()->toolbar_button(id) == f) return "tool:" + std::to_string(id);
  for (int d = 100; d < 300; ++d)
    if (DialogView* dv = be()->dialog_view(d))
      for (const auto& [field, w] : dv->widgets)
        if (w == f) return std::to_string(d) + ":" + std::to_string(field);
  return "other";
}

bool window_manager_running() {
  // The server lets one client at a time redirect the root window's
  // children, and a window manager is that client: its selection shows in
  // the root's events selected by all clients.  Read on a connection of its
  // own (the window backend need not run), without asking for anything a
  // starting window manager would then find taken.
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XWindowAttributes a{};
  const bool held = XGetWindowAttributes(d, DefaultRootWindow(d), &a) && (a.all_event_masks & SubstructureRedirectMask);
  XCloseDisplay(d);
  return held;
}

std::string modal_title() {
  if (!be()) return {};
  Fl_Window* m = Fl::modal();
  if (!m || !m->shown() || !m->visible()) return {};
  XWindowAttributes a{};
  // The toolkit may count a modal window as shown before it is on the screen, so the server is
  // asked as well. An empty result can also mean a modal window without a title.
  if (!XGetWindowAttributes(x_display(), fl_xid(m), &a) || a.map_state != IsViewable) return {};
  return m->label() ? m->label() : "";
}

// Two things must agree: the toolkit's focus is the command field, and the server sends keys to
// the main window. The first can hold while another program has the keyboard.
bool command_has_focus() {
  if (!be() || !be()->main() || !be()->main()->shown()) return false;
  be()->sync();
  DialogView* dv = nullptr;
  Fl_Widget* const field = shown_field(kCommandDialog, 1001, dv);
  if (!field || Fl::focus() != field) return false;
  Display* d = x_display();
  XSync(d, False);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus == PointerRoot) return true;  // keys go where the pointer is; the toolkit routes them
  const ::Window m = fl_xid(be()->main());
  // the focus window or one of its ancestors is the main window
  for (::Window w = focus; w && w != DefaultRootWindow(d);) {
    if (w == m) return true;
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    // The server may give the focus to a window inside the main one, so the walk climbs through
    // the parents. It ends at the root, and it does not begin when no window has the focus.
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return false;
    if (kids) XFree(kids);
    w = parent;
  }
  return false;
}

bool dialog_has_focus(int dialog) {
  if (!be()) return false;
  be()->sync();
  Fl_Window* w = shown_window(dialog);
  if (!w || !w->shown() || !Fl::focus() || Fl::focus()->top_window() != w) return false;
  Display* d = x_display();
  XSync(d, False);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // In this mode the keys go to the window under the pointer, so the dialog has them only while
  // the pointer is in it.
  if (focus == PointerRoot) return pointer_in(dialog);
  const ::Window target = fl_xid(w);
  for (::Window x = focus; x && x != DefaultRootWindow(d);) {
    if (x == target) return true;
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, x, &root, &parent, &kids, &n)) return false;
    if (kids) XFree(kids);
    x = parent;
  }
  return false;
}

namespace {
// The answers queued for the backend up now: it owns them (they go with
// it) through the two given-answer calls, which take them in order.
struct Queued {
  // Two separate queues: a file name is not used up by a question, nor an answer by a file
  // request.
  std::deque<std::string> files;
  std::deque<int> answers;
};
// Only a weak reference is kept here. The two functions stored in the backend hold the queue, so
// it ends with them and answers left over do not reach the next backend.
std::weak_ptr<Queued> g_queued;
std::shared_ptr<Queued> queued() {
  std::shared_ptr<Queued> q = g_queued.lock();
  // The queue is reused only while both functions are still set; otherwise a fresh one is
  // installed and earlier answers are not carried over. Callers must have checked be(), which is
  // used here without a test.
  if (q && be()->given_path && be()->given_answer) return q;
  q = std::make_shared<Queued>();
  g_queued = q;
  be()->given_path = [q](std::string& path) {
    // False leaves path as it was and tells the backend that no answer is waiting.
    if (q->files.empty()) return false;
    path = q->files.front();
    q->files.pop_front();
    return true;
  };
  be()->given_answer = [q](int& answer) {
    if (q->answers.empty()) return false;
    answer = q->answers.front();
    q->answers.pop_front();
    return true;
  };
  return q;
}
}  // namespace

// The name is copied, so the caller's text need not outlive the call. Names are used up in the
// order they were queued, one for each request.
bool queue_file(std::string_view path) {
  if (!be()) return false;
  queued()->files.emplace_back(path);
  return true;
}
bool queue_answer(int answer) {
  if (!be()) return false;
  queued()->answers.push_back(answer);
  return true;
}

// Runs fn once from the toolkit's event loop, so something must keep that loop going, such as
// pump. 250 becomes 0.25 seconds; dividing by 1000.0 keeps the fraction.
bool after(int ms, std::function<void()> fn) {
  if (!be() || !fn) return false;
  // The toolkit's timeout carries only a plain pointer, so the function is moved to the heap and
  // handed over with release. The callback takes it back and frees it after the run, even if the
  // function throws.
  auto held = std::make_unique<std::function<void()>>(std::move(fn));
  Fl::add_timeout(ms / 1000.0, [](void* d) {
    // the timeout owns the function from here
    std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(d));
    (*f)();
  }, held.release());
  return true;
}
}  // namespace window_test

}  // namespace kit

// The test module's second entry point: the automation calls.
extern "C" __attribute__((visibility("default"))) const kit::detail::WindowTestCalls* zv_window_test_calls_v1() {
  // Filled once, at the first call, and unchanged afterwards, so the returned pointer stays good
  // for as long as the module is loaded.
  static const kit::detail::WindowTestCalls table = [] {
    kit::detail::WindowTestCalls t;
    // The version goes with the table so that the side that loads the module can tell whether both
    // were built with the same layout.
    t.version = kit::detail::kWindowTestVersion;
// The list of calls expands this once per entry. A name in the list without a matching function in
// kit::window_test, or with another signature, stops the build here and does not fail when called.
#define ZV_WINDOW_TEST_FILL(ret, name, params, args) t.name = &kit::window_test::name;
    ZV_WINDOW_TEST_CALLS(ZV_WINDOW_TEST_FILL)
#undef ZV_WINDOW_TEST_FILL
    return t;
  }();
  return &table;
}
#endif  // ZV_HAVE_FLTK

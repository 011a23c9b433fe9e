// The window backend: the kit's windows, menus, toolbars and dialogs shown
// with FLTK 1.3 on X11.  The kit keeps every picture and value; this file
// only presents them, turns the user's actions into kit events and asks the
// user questions.  The program's one thread runs FLTK from the kit's event
// calls (wait_event / take_event), so the window stays alive whenever the
// program looks at its event queue.
#include "kit/window.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <string>

#ifdef ZV_HAVE_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#ifdef ZV_HAVE_XTEST
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef CREATE  // an input-extension name that the file chooser uses too
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "kit/internal.h"
#endif

namespace kit {

#ifndef ZV_HAVE_FLTK

// Without FLTK the same names exist with fixed answers, so callers link and run unchanged.
// display_available() says false here even on a machine whose display could be opened, because
// nothing could show a window there.
bool window_backend_built() { return false; }
void register_window_backend() {}
void unregister_window_backend() {}
bool display_available() { return false; }
// The variable is tested for presence, so an empty ZV_KIT_HEADLESS counts as set. An interactive
// run without it ends here before start() is called, so the kit is never started in that case; an
// automatic run goes on headless.
BackendKind start_for_program(bool interactive) {
  if (!std::getenv("ZV_KIT_HEADLESS") && interactive) {
    std::fprintf(stderr,
                 "ZORVANTIX: this build has no window support; run it with arguments (automatic "
                 "mode) or set ZV_KIT_HEADLESS=1.\n");
    std::exit(2);
  }
  return start(BackendKind::Headless);
}
namespace window_test {
bool running() { return false; }
void pump(int) {}
bool type_text(std::string_view) { return false; }
bool press_enter() { return false; }
bool click_button(int) { return false; }
bool pick_menu(int) { return false; }
bool button_greyed(int) { return false; }
bool menu_greyed(int) { return false; }
std::string tooltip_shown(int) { return {}; }
bool hover_button(int) { return false; }
bool move_pointer(int, int) { return false; }
bool window_place(int, int&, int&, int&, int&) { return false; }
std::string tooltip_visible() { return {}; }
bool resize_main(int, int) { return false; }
bool screenshot(Image&, int&, int&) { return false; }
std::string status_shown() { return {}; }
bool after(int, std::function<void()>) { return false; }
bool queue_file(std::string_view) { return false; }
bool queue_answer(int) { return false; }
bool press_dialog_button(int, int) { return false; }
bool dialog_screenshot(int, Image&) { return false; }
bool child_screenshot(int, Image&) { return false; }
bool menu_screenshot(std::string_view, Image&) { return false; }
bool mouse_in(int, int, int, int, int) { return false; }
bool type_keys(std::string_view) { return false; }
std::vector<std::string> list_shown(int, int) { return {}; }
std::string text_shown(int, int) { return {}; }
bool control_box(int, int, int&, int&, int&, int&) { return false; }
bool choose_in_dialog(int, int, int) { return false; }
bool step_in_dialog(int, int, int, bool) { return false; }
bool type_in_dialog(int, int, std::string_view) { return false; }
}  // namespace window_test

#else  // ZV_HAVE_FLTK

namespace {
using namespace detail;

// These heights are in pixels and add up to the top edge of the client area: with both strips
// shown it starts at 25 + 28 = 53. relayout() leaves out a strip that the root does not use.
constexpr int kMenuH = 25;
constexpr int kToolH = 28;
constexpr int kStatusH = 20;  // the kit keeps this strip at the bottom of the root
constexpr int kTitleBarH = 30;  // what a window manager adds above a window (about)
// The dialog whose field 1001 gets the keyboard when the main window first appears and after it is
// resized. The automation's key() sends its characters to the same field.
constexpr int kCommandDialog = 101;
constexpr int kTabH = 24;  // the tab strip above a tab control's pages

class FltkBackend;
Display*& x_display();  // the connection FLTK uses (opened with the backend)
// FLTK callbacks are plain functions without an object, so they reach the backend through this
// pointer. The constructor sets it and the destructor clears it as its last step; each callback
// tests it before use.
FltkBackend* g_be = nullptr;
bool field_enabled_in(int dialog, int field);
// What the user did in a field of a shown dialog (defined with the dialogs).
void user_typed(int dialog, int field, const char* text);
void user_stepped(int dialog, int field, int direction, bool large);

// ---------------------------------------------------------------- icons
// 16 x 16 pictures of our own: arrows, play/stop/pause, plus/minus, a
// folder, or two letters in the kit's 5 x 7 font.
struct Icon {
  // Fl_RGB_Image keeps a pointer to these bytes and does not copy them, so the vectors must not be
  // resized or freed while the images exist. Being declared first, they are also destroyed after
  // the images.
  std::vector<unsigned char> on, off;  // RGB, normal and greyed
  std::unique_ptr<Fl_RGB_Image> img, deimg;
};

enum Shape { TXT, LEFT, RIGHT, UP, DOWN, PLAY, STOP, PAUSE, PLUS, MINUS, FOLDER, PRINTER, BACK2, FWD2 };
// One drawn icon: the item id it belongs to, its shape, and a colour packed by rgb(). The text
// matters for TXT alone; the other shapes ignore it.
struct IconSpec {
  int id;
  Shape shape;
  const char* text;
  int colour;
};
// Searched from start to end by make_icon_pixels(), so the order has no meaning; if an id stood
// here twice, the later entry would win. An id that is not listed still gets an icon, with letters
// taken from its tooltip.
const IconSpec kIcons[] = {
    {40101, FOLDER, "", rgb(200, 160, 0)},  {40102, TXT, "CF", rgb(0, 0, 140)},
    {40103, TXT, "LS", rgb(0, 0, 140)},     {40104, PRINTER, "", rgb(60, 60, 60)},
    {40105, TXT, "OV", rgb(120, 0, 120)},   {40113, TXT, "RE", rgb(120, 0, 120)},
    {40123, TXT, "ER", rgb(160, 0, 0)},     {40106, LEFT, "", rgb(0, 0, 200)},
    {40121, RIGHT, "", rgb(0, 0, 200)},     {40107, DOWN, "", rgb(0, 120, 0)},
    {40122, UP, "", rgb(0, 120, 0)},        {40111, TXT, "F-", rgb(0, 90, 90)},
    {40112, TXT, "F+", rgb(0, 90, 90)},     {40143, TXT, "OB", rgb(140, 70, 0)},
    {40124, TXT, "..", rgb(90, 90, 90)},    {40137, MINUS, "", rgb(0, 100, 0)},
    {40138, PLUS, "", rgb(0, 100, 0)},      {40139, LEFT, "", rgb(0, 120, 120)},
    {40140, RIGHT, "", rgb(0, 120, 120)},   {40141, UP, "", rgb(0, 120, 120)},
    {40142, DOWN, "", rgb(0, 120, 120)},    {40108, TXT, "PL", rgb(0, 0, 0)},
    {40109, TXT, "XS", rgb(0, 0, 0)},       {40110, TXT, "TS", rgb(0, 0, 0)},
    {40144, TXT, "14", rgb(80, 0, 0)},      {40145, TXT, "1", rgb(0, 0, 0)},
    {40146, TXT, "2", rgb(0, 0, 0)},        {40147, TXT, "3", rgb(0, 0, 0)},
    {40148, TXT, "4", rgb(0, 0, 0)},        {40114, STOP, "", rgb(180, 0, 0)},
    {40115, PLAY, "", rgb(0, 140, 0)},      {40116, PAUSE, "", rgb(0, 0, 160)},
    {40117, BACK2, "", rgb(0, 0, 160)},     {40118, FWD2, "", rgb(0, 0, 160)},
    {40119, MINUS, "", rgb(120, 60, 0)},    {40120, PLUS, "", rgb(120, 60, 0)},
};

// Fills px with 16 * 16 * 3 = 768 bytes, row by row from the top, three bytes a pixel in the order
// red, green, blue. The background is laid first and the shape is then drawn over it through
// put().
void make_icon_pixels(int id, std::vector<unsigned char>& px) {
  px.assign(16 * 16 * 3, 0);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 236;  // light background
  const IconSpec* sp = nullptr;
  for (const auto& s : kIcons)
    if (s.id == id) sp = &s;
  std::string text;
  int colour = rgb(40, 40, 40);
  Shape shape = TXT;
  if (sp) {
    shape = sp->shape;
    text = sp->text;
    colour = sp->colour;
  } else {
    // An id without a table entry shows the first two letters or digits of its tooltip in
    // capitals: "Zoom in" gives ZO and "3D view" gives 3D. A tooltip with neither gives a question
    // mark, so the button is never blank.
    std::string t = tooltip(id);
    for (char c : t)
      if (std::isalnum(static_cast<unsigned char>(c)) && text.size() < 2)
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.empty()) text = "?";
  }
  // Points outside the 16 x 16 square are dropped, so the shapes below need no edge checks of
  // their own. The colour is captured by reference: changing the variable between calls changes
  // what is drawn next, which the printer relies on.
  auto put = [&](int x, int y) {
    if (x < 0 || y < 0 || x > 15 || y > 15) return;
    unsigned char* p = &px[(y * 16 + x) * 3];
    p[0] = static_cast<unsigned char>(red_of(colour));
    p[1] = static_cast<unsigned char>(green_of(colour));
    p[2] = static_cast<unsigned char>(blue_of(colour));
  };
  auto tri_right = [&](int x0, int x1) {  // triangle pointing right, rows 3..12
    for (int x = x0; x <= x1; ++x) {
      int half = (x1 - x) * 5 / std::max(1, x1 - x0);
      for (int y = 8 - half - 1; y <= 7 + half + 1 && y >= 0; ++y) put(x, y);
    }
  };
  // The half height grows from 0 at the tip to 5 at the base. For tri_left(1, 7), column 1 covers
  // rows 7 to 8 and column 7 covers rows 2 to 13. The max() keeps a one-column triangle from
  // dividing by zero.
  auto tri_left = [&](int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
      int half = (x - x0) * 5 / std::max(1, x1 - x0);
      for (int y = 8 - half - 1; y <= 7 + half + 1; ++y) put(x, y);
    }
  };
  switch (shape) {
    case LEFT:
    case RIGHT:
    case UP:
    case DOWN: {
      // a shaft and a head, drawn pointing right and turned
      for (int x = 2; x <= 13; ++x)
        for (int y = 0; y < 16; ++y) {
          bool in = false;
          if (x <= 8 && y >= 6 && y <= 9) in = true;          // shaft
          if (x > 8 && std::abs(y - 7.5) <= (13.5 - x)) in = true;  // head
          // The slope alone would give the head's first column rows 3 to 12; this widens its base
          // by a pixel at each end, to rows 2 to 13.
          if (x == 9 && y >= 2 && y <= 13) in = true;
          if (!in) continue;
          // One arrow serves four directions by moving each point. The tip at (13, 7) goes to (2,
          // 7) for LEFT, (7, 2) for UP and (7, 13) for DOWN; RIGHT leaves it in place.
          int ox = x, oy = y;
          if (shape == LEFT) ox = 15 - x;
          if (shape == UP) ox = y, oy = 15 - x;
          if (shape == DOWN) ox = y, oy = x;
          put(ox, oy);
        }
      break;
    }
    case PLAY: tri_right(4, 12); break;
    case FWD2: tri_right(1, 7), tri_right(8, 14); break;
    case BACK2: tri_left(1, 7), tri_left(8, 14); break;
    case STOP:
      for (int y = 4; y <= 11; ++y)
        for (int x = 4; x <= 11; ++x) put(x, y);
      break;
    case PAUSE:
      for (int y = 3; y <= 12; ++y)
        for (int x : {4, 5, 6, 9, 10, 11}) put(x, y);
      break;
    case PLUS:
    case MINUS:
      for (int i = 3; i <= 12; ++i)
        for (int t = 7; t <= 8; ++t) {
          put(i, t);
          if (shape == PLUS) put(t, i);
        }
      break;
    case FOLDER:
      for (int y = 5; y <= 13; ++y)
        for (int x = 1; x <= 14; ++x) put(x, y);
      for (int x = 1; x <= 6; ++x) put(x, 4);
      break;
    case PRINTER: {
      for (int y = 6; y <= 11; ++y)
        for (int x = 1; x <= 14; ++x) put(x, y);
      // The two sheets are drawn in white by changing the colour that put() reads, and the old one
      // is put back afterwards. They come after the body because the lower sheet has to cover its
      // rows 10 and 11.
      int keep = colour;
      colour = rgb(255, 255, 255);
      for (int y = 2; y <= 5; ++y)
        for (int x = 4; x <= 11; ++x) put(x, y);
      for (int y = 10; y <= 14; ++y)
        for (int x = 4; x <= 11; ++x) put(x, y);
      colour = keep;
      break;
    }
    case TXT: {
      // At most two characters fit. Two start at columns 2 and 9 and fill columns 2 to 6 and 9 to
      // 13; a single one starts at column 5. The glyphs take rows 4 to 10.
      int n = static_cast<int>(std::min<size_t>(text.size(), 2));
      int x0 = n == 1 ? 5 : 2;
      for (int k = 0; k < n; ++k) {
        // A glyph is five bytes, one for each column from the left, with bit 0 as the top row. A
        // character without a glyph leaves its place blank and the next one keeps its position.
        const uint8_t* g = glyph5x7(static_cast<unsigned char>(text[k]));
        if (!g) continue;
        for (int col = 0; col < 5; ++col)
          for (int row = 0; row < 7; ++row)
            if (g[col] & (1 << row)) put(x0 + k * 7 + col, 4 + row);
      }
      break;
    }
  }
}

// Makes an icon at its first use and keeps it for the life of the process. Buttons hold bare
// pointers to the two images, and these stay valid as more icons are added because std::map does
// not move its elements.
Icon& icon_for(int id) {
  static std::map<int, Icon> icons;
  auto it = icons.find(id);
  if (it != icons.end()) return it->second;
  Icon& ic = icons[id];
  make_icon_pixels(id, ic.on);
  ic.off = ic.on;
  for (size_t i = 0; i < ic.off.size(); i += 3) {
    // The average of the three colours is squeezed into the range 150 to 240, so a greyed icon
    // loses both its colour and its contrast. Black becomes 150, white 240, and the background
    // value 236 becomes 150 + 83 = 233.
    int grey = (ic.off[i] + ic.off[i + 1] + ic.off[i + 2]) / 3;
    unsigned char g = static_cast<unsigned char>(150 + grey * 90 / 255);  // pale
    ic.off[i] = ic.off[i + 1] = ic.off[i + 2] = g;
  }
  ic.img = std::make_unique<Fl_RGB_Image>(ic.on.data(), 16, 16, 3);
  ic.deimg = std::make_unique<Fl_RGB_Image>(ic.off.data(), 16, 16, 3);
  return ic;
}

// ---------------------------------------------------------------- helpers
// Runs fn with `dialog` as the kit's current dialog, then restores the
// program's current dialog.
template <class F>
void with_dialog(int dialog, F fn) {
  // The kit's field functions work on the current dialog, so each visit from the window side has
  // to put the program's choice back. If the dialog cannot be selected, fn is not run and the
  // caller's variables keep their starting values. A negative number means that none was current
  // before, and then nothing is put back.
  int keep = current_dialog();
  if (!dialog_select(dialog)) {
    last_error();
    return;
  }
  fn();
  if (keep >= 0 && keep != dialog) dialog_select(keep);
}

// Windows-style texts end lines with CR LF or with a lone CR (message boxes
// break their lines with "\r"); FLTK breaks lines at LF only.
std::string crlf_to_lf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // A CR directly before an LF is dropped and the LF is copied on the next round; any other CR,
  // also one at the very end, becomes an LF. So "a\r\nb\rc" becomes three lines: a, b and c.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') {
      out += s[i];
    } else if (i + 1 >= s.size() || s[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

// Cairo ARGB32 (native byte order, opaque) to packed RGB bytes for FLTK.
void draw_surface(int handle, int X, int Y, int maxw, int maxh) {
  // Copies the part of the kit's picture that fits into maxw by maxh. Source rows are stride bytes
  // apart and may be longer than the picture, while the rows in buf follow each other without
  // gaps, hence the two different row offsets.
  int w = 0, h = 0, stride = 0;
  const unsigned char* px = window_pixels(handle, w, h, stride);
  if (!px) return;
  w = std::min(w, maxw);
  h = std::min(h, maxh);
  if (w <= 0 || h <= 0) return;
  // Kept between calls so that drawing does not allocate each time; it grows to the largest
  // picture drawn so far. This works because one thread does the drawing and fl_draw_image() has
  // finished with the bytes when it returns.
  static std::vector<unsigned char> buf;
  buf.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(px + static_cast<size_t>(y) * stride);
    unsigned char* o = &buf[static_cast<size_t>(y) * w * 3];
    for (int x = 0; x < w; ++x) {
      // The pixel is read as one native 32-bit number, so the shifts hold for either byte order:
      // 0xFF102030 gives 16, 32 and 48. The top byte is ignored because the picture is opaque.
      uint32_t v = row[x];
      o[0] = static_cast<unsigned char>(v >> 16);
      o[1] = static_cast<unsigned char>(v >> 8);
      o[2] = static_cast<unsigned char>(v);
      o += 3;
    }
  }
  fl_draw_image(buf.data(), X, Y, w, h, 3);
}

// ---------------------------------------------------------------- widgets
// A graphics pane or child surface: the kit's picture of the window.
class SurfaceView : public Fl_Widget {
 public:
  SurfaceView(int handle, int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H), handle_(handle) {}
  int handle_;
  // Height of the title strip drawn above the picture, 0 for none. The picture starts below it, so
  // drawing and the mouse positions in handle() must both take it into account.
  int title_h = 0;
  std::string title;
  // The widget is first filled with white because the picture may be smaller than the space given
  // to it. Picture and title both stay inside the clip rectangle.
  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
    if (title_h > 0) {
      fl_color(fl_rgb_color(210, 210, 220));
      fl_rectf(x(), y(), w(), title_h);
      fl_color(FL_BLACK);
      fl_font(FL_HELVETICA, 11);
      fl_draw(title.c_str(), x() + 4, y(), w() - 8, title_h, FL_ALIGN_LEFT);
    }
    draw_surface(handle_, x(), y() + title_h, w(), h() - title_h);
    fl_pop_clip();
  }
  int handle(int e) override;
};

// Edit field: Enter presses the dialog's default button.
class FieldInput : public Fl_Input {
 public:
  FieldInput(int X, int Y, int W, int H) : Fl_Input(X, Y, W, H) {}
  // The three hooks are set by build_dialog(). While one is empty, its keys or focus changes are
  // left to Fl_Input alone.
  std::function<void()> on_enter;
  std::function<void()> on_leave;  // shows the field's value again (a refused text goes)
  std::function<void(int, bool)> on_step;  // spin fields: direction, large
  int handle(int e) override {
    if (e == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        on_enter) {
      on_enter();
      return 1;
    }
    if (e == FL_KEYBOARD && on_step) {
      int k = Fl::event_key();
      if (k == FL_Up || k == FL_Down || k == FL_Page_Up || k == FL_Page_Down) {
        // The arrow keys make small steps and the page keys large ones, upwards being +1.
        // Returning 1 here keeps Fl_Input from using the same key to move the cursor.
        on_step(k == FL_Up || k == FL_Page_Up ? 1 : -1, k == FL_Page_Up || k == FL_Page_Down);
        return 1;
      }
    }
    // This is worked out before the base class sees the event, since the handling of the focus
    // event is what changes the state being asked about.
    const bool arriving = e == FL_FOCUS && Fl::focus() != this;
    int r = Fl_Input::handle(e);
    // Coming in from the keyboard (the dialog opening, Tab) selects the
    // whole contents, so that typing replaces them: a field filled to its
    // length (an entry of blanks) would otherwise take no key.  A click
    // places the cursor where it is pressed.
    if (arriving && Fl::event() != FL_PUSH) position(size(), 0);
    // Runs after the base class has finished with the focus change. The hook refreshes the dialog
    // from the kit, so a text that the kit did not take is replaced by the value it holds.
    if (e == FL_UNFOCUS && on_leave) on_leave();
    return r;
  }
};

// A trackbar: a slider with tick marks beside it; arrow keys move it by the
// line step, Page Up/Down by the page step.
class TrackBar : public Fl_Slider {
 public:
  // The step of 1 keeps the slider on whole numbers while it is dragged; field_cb() passes the
  // value on as an int.
  TrackBar(int X, int Y, int W, int H, bool vertical) : Fl_Slider(X, Y, W, H), vertical_(vertical) {
    type(vertical ? FL_VERT_NICE_SLIDER : FL_HOR_NICE_SLIDER);
    step(1);
  }
  // Distance between two ticks, counted in slider values. With 0 or less no ticks are drawn and
  // the slider takes the whole widget.
  int tick = 0;
  std::function<void(int, bool)> on_step;
  void draw() override {
    int sx, sy, sw, sh;
    track(sx, sy, sw, sh);
    fl_push_clip(x(), y(), w(), h());
    fl_color(parent() ? parent()->color() : FL_BACKGROUND_COLOR);
    fl_rectf(x(), y(), w(), h());
    draw_box(box(), sx, sy, sw, sh, color());
    Fl_Slider::draw(sx + Fl::box_dx(box()), sy + Fl::box_dy(box()), sw - Fl::box_dw(box()),
                    sh - Fl::box_dh(box()));
    double lo = std::min(minimum(), maximum()), hi = std::max(minimum(), maximum());
    // A range from 0 to 100 with tick 10 gives eleven marks. More than 400 steps would run
    // together and cost time at each redraw, so then none are drawn. The small addition in the
    // loop keeps rounding from losing the mark at the upper end.
    if (tick > 0 && hi > lo && (hi - lo) / tick <= 400) {
      fl_color(FL_DARK3);
      const double knob = 10;  // about half the nice slider's knob
      for (double v = lo; v <= hi + 1e-9; v += tick) {
        // The place is a fraction measured from minimum(), so a slider whose minimum is the larger
        // number gets its marks in the reversed order, in line with its knob.
        double f = (v - minimum()) / (maximum() - minimum());
        if (vertical_) {
          int yy = static_cast<int>(sy + knob + f * (sh - 2 * knob));
          fl_line(sx + sw + 1, yy, sx + sw + 4, yy);
        } else {
          int xx = static_cast<int>(sx + knob + f * (sw - 2 * knob));
          fl_line(xx, sy + sh + 1, xx, sy + sh + 4);
        }
      }
    }
    fl_pop_clip();
  }
  int handle(int e) override {
    if (e == FL_KEYBOARD && on_step) {
      int k = Fl::event_key();
      // On a vertical bar the values grow downwards, as the tick positions do, so Down and Page
      // Down step by +1. On a horizontal bar Right and Page Down do.
      bool up = vertical_ ? (k == FL_Down || k == FL_Page_Down) : (k == FL_Right || k == FL_Page_Down);
      bool down = vertical_ ? (k == FL_Up || k == FL_Page_Up) : (k == FL_Left || k == FL_Page_Up);
      if (up || down) {
        on_step(up ? 1 : -1, k == FL_Page_Up || k == FL_Page_Down);
        return 1;
      }
    }
    int sx, sy, sw, sh;
    track(sx, sy, sw, sh);
    // Mouse events are given the same rectangle that draw() used for the slider. With the widget's
    // full size, the knob would be looked for a few pixels away from where it is seen once the
    // tick strip takes its share.
    if (e == FL_PUSH || e == FL_DRAG || e == FL_RELEASE)
      return Fl_Slider::handle(e, sx + Fl::box_dx(box()), sy + Fl::box_dy(box()),
                               sw - Fl::box_dw(box()), sh - Fl::box_dh(box()));
    return Fl_Slider::handle(e);
  }

 private:
  // the slider's own part of the widget (the rest holds the ticks)
  void track(int& sx, int& sy, int& sw, int& sh) const {
    // The tick strip is 6 pixels wide, taken from the right of a vertical bar and from the bottom
    // of a horizontal one: a horizontal bar 30 high leaves 24 for the slider.
    const int tw = tick > 0 ? 6 : 0;
    sx = x();
    sy = y();
    sw = vertical_ ? w() - tw : w();
    sh = vertical_ ? h() : h() - tw;
  }
  bool vertical_;
};

// A picture field: the kit's memory bitmap.
class PictureBox : public Fl_Box {
 public:
  PictureBox(int X, int Y, int W, int H) : Fl_Box(X, Y, W, H) { box(FL_DOWN_BOX); }
  Image img;
  // The picture is cut to the box less one pixel on each side, so that the frame stays visible,
  // and is never scaled. An image without width or height leaves just the empty frame.
  void draw() override {
    Fl_Box::draw();
    if (img.width <= 0 || img.height <= 0) return;
    int w = std::min(img.width, this->w() - 2), h = std::min(img.height, this->h() - 2);
    if (w <= 0 || h <= 0) return;
    std::vector<unsigned char> buf(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int c = img.at(x, y);
        unsigned char* o = &buf[(static_cast<size_t>(y) * w + x) * 3];
        o[0] = static_cast<unsigned char>(red_of(c));
        o[1] = static_cast<unsigned char>(green_of(c));
        o[2] = static_cast<unsigned char>(blue_of(c));
      }
    fl_draw_image(buf.data(), x() + 1, y() + 1, w, h, 3);
  }
};

class MainWindow : public Fl_Double_Window {
 public:
  MainWindow(int W, int H) : Fl_Double_Window(W, H) {}
  void resize(int X, int Y, int W, int H) override;
  int handle(int e) override;
};

// Gives a shown top-level window the keyboard, as a window manager does for
// a window it maps.  Without one the server's focus stays where it was (the
// window under the pointer), and a person's keys would go past a new dialog
// to the main window.  With a window manager (the window has been framed,
// so its parent is not the root) the manager decides.
void take_keyboard(Fl_Window* w) {
  Display* d = x_display();
  if (!d || !w->shown()) return;
  ::Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, fl_xid(w), &root, &parent, &kids, &n)) return;
  // The list of children is allocated by Xlib and has to be freed here although only the parent is
  // of interest.
  if (kids) XFree(kids);
  if (parent == root) XSetInputFocus(d, fl_xid(w), RevertToPointerRoot, CurrentTime);
}

class PlainWindow : public Fl_Double_Window {
 public:
  PlainWindow(int W, int H) : Fl_Double_Window(W, H) {}
  std::function<void()> on_close;
  // a dialog takes the keyboard when it is first drawn (it is mapped then)
  bool wants_keyboard = false;
  // The X server refuses the focus for a window that is not yet on the screen, so the request
  // waits for the first drawing. The flag is cleared first, which makes it happen once for each
  // time it is set.
  void draw() override {
    Fl_Double_Window::draw();
    if (wants_keyboard) {
      wants_keyboard = false;
      take_keyboard(this);
    }
  }
};

// One dialog shown: its widgets, by field id.
struct DialogView {
  int id = 0;
  bool modal = false;
  // Stays 0 while a modal dialog is open. button_pressed() or the window's close callback stores a
  // field id here, and a value other than 0 ends the loop in run_modal().
  int modal_result = 0;
  // the text buffers outlive the widgets that show them (declared first)
  std::vector<std::unique_ptr<Fl_Text_Buffer>> own_buffers;
  // Looks up a buffer by field id. The pointers do not own anything: own_buffers does, and both
  // are filled and cleared together.
  std::map<int, Fl_Text_Buffer*> buffers;
  std::unique_ptr<PlainWindow> win;  // own window (null when hosted in the command bar)
  // Either the dialog's own window, or a group inside a pane or a tab. The widgets are FLTK
  // children of this host and go with it, so the pointers in the map below are valid just as long
  // as the host keeps them.
  Fl_Group* host = nullptr;          // where the widgets live
  std::map<int, Fl_Widget*> widgets;
  std::map<int, FieldKind> kinds;
  std::vector<std::string> labels;  // kept alive for the widgets
  std::vector<int> pages;           // page dialogs shown in this dialog's tabs
  // Kept so that refresh_dialog() can tell whether a list has really changed. Filling a browser
  // again would lose the place the user has scrolled to.
  std::map<int, std::vector<std::string>> list_shown;  // list box entries shown
};

// The buttons belong to the FLTK group or window they were built into. This map only finds them by
// item id, so clearing it does not remove a button from the screen.
struct ToolbarView {
  int toolbar_id = 0;
  std::map<int, Fl_Button*> buttons;
};

class FltkBackend final : public Backend {
 public:
  FltkBackend() { g_be = this; }
  // The order matters. Windows handed to delete_widget() are really deleted by
  // do_widget_deletion(), so their text widgets are gone before dialogs_ and graveyard_ free the
  // buffers they show. g_be is cleared last because widgets that are being taken down can still
  // run code that reads it.
  ~FltkBackend() override {
    children_.clear();
    Fl::do_widget_deletion();
    dialogs_.clear();
    graveyard_.clear();
    viewers_.clear();
    if (main_) main_->hide();
    main_.reset();
    Fl::flush();
    g_be = nullptr;
  }

  BackendKind kind() const override { return BackendKind::Window; }

  // Nothing is built here. The mark is enough, as the next sync() lays everything out at once,
  // however many windows the program has opened by then.
  void window_opened(int) override { layout_dirty_ = true; }
  // The size is worked out rather than asked for, so it is known before the main window exists. A
  // root surface 600 high gives 30 + 25 + 28 + 600 = 683. Without a root window the arguments stay
  // as they were and the answer is false.
  bool root_frame(int& x, int& y, int& w, int& h, int& sw, int& sh) override {
    Window* r = win(ROOT_WINDOW);
    if (!r) return false;
    // The frame the main window will have: menu, toolbar and graphics, plus
    // the window manager's title bar above.
    x = main_ ? main_->x() : 0;
    y = main_ ? main_->y() : 0;
    w = r->surf->w;
    h = kTitleBarH + kMenuH + kToolH + r->surf->h;
    sw = Fl::w();
    sh = Fl::h();
    return true;
  }
  // Adds 30 pixels for the title bar, or 30 + 28 = 58 when the child has a toolbar.
  int child_chrome_height(int toolbar_id) override { return kTitleBarH + (toolbar_id ? kToolH : 0); }
  // The main window is hidden but kept, so a root that is opened again can use it. A child window
  // is taken down at once, and the handle is removed from both child maps so that no view or
  // button of it is found later.
  void window_closed(int h) override {
    layout_dirty_ = true;
    if (h == ROOT_WINDOW && main_) main_->hide();
    if (auto it = children_.find(h); it != children_.end()) drop_child(it);
    child_views_.erase(h);
    child_toolbars_.erase(h);
  }
  // Asks FLTK to draw the widget again; the pixels are fetched from the kit when that happens, so
  // several changes before the next drawing cost one redraw. A handle may be that of a pane, the
  // root or a child.
  void window_updated(int h) override {
    if (auto it = views_.find(h); it != views_.end()) it->second->redraw();
    if (h == ROOT_WINDOW && root_view_) root_view_->redraw();
    if (auto it = child_views_.find(h); it != child_views_.end()) it->second->redraw();
  }
  void items_changed() override { items_dirty_ = true; }
  // FLTK keeps the pointer it is given as a label, so the text lives in a member and the label is
  // set again after each change: assigning to the string may move its characters.
  void status_changed() override {
    if (status_) {
      status_text_ = " " + status_text(1);
      status_->label(status_text_.c_str());
      status_->redraw();
    }
  }
  void dialog_shown(int d, bool modal) override;
  void dialog_hidden(int d) override;
  // The whole dialog is refreshed whichever field changed, since one choice can alter others, such
  // as the remaining radio buttons of a group.
  void field_changed(int d, int) override {
    if (auto it = dialogs_.find(d); it != dialogs_.end()) refresh_dialog(*it->second);
  }

  bool next_event(Event& ev, bool wait) override;
  int message_box(std::string_view title, std::string_view text, MsgButtons buttons,
                  MsgIcon icon) override;
  int run_modal(int dialog) override;
  bool choose_file(std::string_view title, std::string_view filter, std::string_view initial,
                   bool save, std::string& path) override;
  bool choose_folder(std::string_view title, std::string_view initial, std::string& path) override;
  bool choose_colour(int initial, int& packed) override;
  bool prompt(std::string_view title, std::string_view text, std::string_view initial,
              std::string& answer) override;
  void view_text(std::string_view title, std::string_view text) override;
  bool open_document(const std::string& path) override;

  bool edit_text(std::string_view title, const std::string& text,
                 const std::function<bool(const std::string&)>& save) override;

  // -- used by the widgets
  void push(const Event& ev) { queue_.push_back(ev); }
  // an event of a field of dialog d (none while it runs modal)
  void push_field_event(int d, const Event& ev) {
    // A page inside a tab control takes its modality from the dialog that page_frame() names.
    // While either is modal the event is dropped, because the program is then waiting inside
    // run_modal() and gets its answer from there.
    DialogView* v = dialog_view(d);
    int f = page_frame(d);
    last_error();
    DialogView* fv = f > 0 ? dialog_view(f) : nullptr;
    if ((v && v->modal) || (fv && fv->modal)) return;
    push(ev);
  }
  void sync();
  void root_resized(int W, int H);
  // The user's wish to close is just put in the queue. The window stays until the program closes
  // it and window_closed() is called.
  void close_requested(int handle) {
    Event e;
    e.type = EV_CLOSE;
    e.v[0] = handle;
    push(e);
  }
  // Menu entries and toolbar buttons meet here, and both are reported for the root window, even
  // from the toolbar of a child. The state is asked of the kit again because the widget may still
  // show an older one until the next sync().
  void item_pressed(int id) {
    if (!item_state(id, ItemState::Enabled)) return;  // greyed: nothing happens
    Event e;
    e.type = EV_MENU;
    e.v[0] = ROOT_WINDOW;
    e.v[1] = id;
    push(e);
  }
  void button_pressed(DialogView& dv, int id);

  // -- automation
  MainWindow* main() { return main_.get(); }
  Fl_Menu_Bar* menubar() { return menubar_; }
  // The root toolbar is searched before those of the child windows, so an id that stands on both
  // gives the button of the main window.
  Fl_Button* toolbar_button(int id) {
    for (auto* tb : {&root_toolbar_}) {
      auto it = tb->buttons.find(id);
      if (it != tb->buttons.end()) return it->second;
    }
    for (auto& [h, tb] : child_toolbars_) {
      auto it = tb.buttons.find(id);
      if (it != tb.buttons.end()) return it->second;
    }
    return nullptr;
  }
  Fl_Window* child_window(int h) {
    auto it = children_.find(h);
    return it == children_.end() ? nullptr : it->second.get();
  }
  SurfaceView* surface_view(int h) {
    if (auto it = views_.find(h); it != views_.end()) return it->second;
    if (auto it = child_views_.find(h); it != child_views_.end()) return it->second;
    return nullptr;
  }
  DialogView* dialog_view(int d) {
    auto it = dialogs_.find(d);
    return it == dialogs_.end() ? nullptr : it->second.get();
  }
  std::string status_label() const { return status_text_; }
  int client_y() const { return client_y_; }
  // True while relayout() changes sizes. MainWindow::resize() looks at it to tell the kit's own
  // resizing from the user's; without it the layout would call root_resized() and start itself
  // again.
  bool in_layout = false;
  // Each choose_file() or choose_folder() call takes one path from the front, and an empty one
  // stands for cancelling. message_box() takes its answers from the queue below in the same way,
  // and no window opens in either case.
  std::deque<std::string> queued_files;  // automation answers
  std::deque<int> queued_answers;

 private:
  void ensure_main();
  void relayout();
  void rebuild_menu();
  void build_toolbar(Fl_Group* parent, ToolbarView& tv, int toolbar_id, int X, int Y);
  void update_toolbar(ToolbarView& tv);
  void build_dialog(DialogView& dv, const DialogRes& res, int X, int Y);
  void refresh_dialog(DialogView& dv);
  // a child window goes, with the dialogs shown in its panes
  void drop_child(std::map<int, std::unique_ptr<PlainWindow>>::iterator it) {
    // The handle is copied first because the iterator is dead after the erase. Fl::delete_widget()
    // puts the deletion off until FLTK is back in its event loop, so the window may be dropped
    // while one of its own events is being handled.
    int h = it->first;
    it->second->hide();
    Fl::delete_widget(it->second.release());
    children_.erase(it);
    // the widgets go later (delete_widget): their dialog views, which own
    // the text buffers, wait until the backend ends
    for (int d : child_dialogs_[h])
      if (auto v = dialogs_.find(d); v != dialogs_.end()) {
        graveyard_.push_back(std::move(v->second));
        dialogs_.erase(v);
      }
    child_dialogs_.erase(h);
    child_sig_.erase(h);
  }

  std::unique_ptr<MainWindow> main_;
  Fl_Menu_Bar* menubar_ = nullptr;
  Fl_Group* toolrow_ = nullptr;
  Fl_Group* client_ = nullptr;
  SurfaceView* root_view_ = nullptr;
  Fl_Box* status_ = nullptr;
  // The status line and the main window's title both point straight into these strings, which is
  // why they are members and not locals.
  std::string status_text_;
  std::string title_;
  // Top of the client area inside the main window: 0, 25, 28 or 53, depending on which of menu and
  // toolbar the root has.
  int client_y_ = 0;
  // What the menu bar and the tool row were last built from. relayout() compares them with the
  // root window and builds again on a difference; root_resized() sets the toolbar's to -1 to force
  // that.
  int root_menu_ = 0, root_toolbar_id_ = 0;
  ToolbarView root_toolbar_;
  std::map<int, SurfaceView*> views_;    // panes (inside client_)
  std::map<int, Fl_Group*> bar_hosts_;   // command-bar panes
  std::map<int, std::unique_ptr<PlainWindow>> children_;
  std::map<int, SurfaceView*> child_views_;
  std::map<int, ToolbarView> child_toolbars_;
  std::map<int, std::vector<int>> child_dialogs_;  // dialogs shown in a child's panes
  std::map<int, std::string> child_sig_;           // toolbar and panes a child was built with
  std::vector<std::unique_ptr<DialogView>> graveyard_;
  std::map<int, std::unique_ptr<DialogView>> dialogs_;
  std::vector<std::unique_ptr<PlainWindow>> viewers_;
  std::vector<std::unique_ptr<Fl_Text_Buffer>> viewer_buffers_;
  // Events wait here in the order the user caused them. next_event() hands them out one at a time
  // from the front.
  std::deque<Event> queue_;
  // Both marks start as true, so the first sync() builds the window and fills the menu. They are
  // cleared before the work starts, and a change made during it is therefore kept for the next
  // round.
  bool layout_dirty_ = true;
  bool items_dirty_ = true;
  bool focus_command_ = false;
};

int SurfaceView::handle(int e) {
  if (!g_be) return Fl_Widget::handle(e);
  switch (e) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_MOVE:
    case FL_DRAG: {
      Event ev;
      // Moves with and without a pressed button become the same event type. The button number
      // tells them apart: it is 0 for a plain move.
      ev.type = e == FL_PUSH ? EV_MOUSE_DOWN : e == FL_RELEASE ? EV_MOUSE_UP : EV_MOUSE_MOVE;
      ev.v[0] = handle_;
      ev.v[1] = e == FL_MOVE ? 0 : Fl::event_button();
      // Positions are counted from the picture's own corner. With the widget at y = 53 and a title
      // strip of 16, an event at y = 100 becomes 31. A press on the title strip itself gives a
      // negative y.
      ev.v[2] = Fl::event_x() - x();
      ev.v[3] = Fl::event_y() - y() - title_h;
      // moves and releases only while the program wants them
      if ((ev.type == EV_MOUSE_MOVE && mouse_moves_reported(handle_)) ||
          (ev.type == EV_MOUSE_UP && mouse_releases_reported(handle_)) || ev.type == EV_MOUSE_DOWN)
        g_be->push(ev);
      // After a click the keyboard goes to this view, so that later keys are reported with its
      // handle.
      if (e == FL_PUSH) take_focus();
      return 1;
    }
    // FLTK sends FL_MOVE to the widget that has accepted FL_ENTER, so refusing it here would also
    // stop the plain moves.
    case FL_ENTER:
    case FL_LEAVE: return 1;  // moves are wanted
    case FL_FOCUS:
    case FL_UNFOCUS: return 1;
    case FL_KEYBOARD: {
      // Enter is reported as 13 and Escape as 27; for other keys the first byte of the text they
      // produce is used. A key without text, such as an arrow, returns 0 so that FLTK can offer it
      // to other widgets.
      int k = Fl::event_key();
      int code = 0;
      if (k == FL_Enter || k == FL_KP_Enter) code = 13;
      else if (k == FL_Escape) code = 27;
      else if (Fl::event_length() > 0) code = static_cast<unsigned char>(Fl::event_text()[0]);
      if (!code) return 0;
      Event ev;
      ev.type = EV_KEY;
      ev.v[0] = handle_;
      ev.v[1] = code;
      g_be->push(ev);
      return 1;
    }
    default: return Fl_Widget::handle(e);
  }
}

void MainWindow::resize(int X, int Y, int W, int H) {
  // Compared before the base class stores the new size. A window that was just moved needs no new
  // layout, and a change made by relayout() itself is not reported back to it.
  bool changed = W != w() || H != h();
  Fl_Double_Window::resize(X, Y, W, H);
  if (changed && g_be && !g_be->in_layout) g_be->root_resized(W, H);
}

int MainWindow::handle(int e) {
  // Escape must not close the main window (FLTK's default)
  if (e == FL_SHORTCUT && Fl::event_key() == FL_Escape) return 1;
  return Fl_Double_Window::handle(e);
}

void main_close_cb(Fl_Widget*, void*) {
  // FLTK calls a window's close callback for Escape too. That case is ignored, so a stray key does
  // not ask the program to end.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  if (g_be) g_be->close_requested(ROOT_WINDOW);
}

void menu_cb(Fl_Widget* w, void*) {
  // The user data of an entry is the item id stored as a number in the pointer, not an address.
  // rebuild_menu() puts it there and this turns it back.
  auto* m = static_cast<Fl_Menu_*>(w);
  const Fl_Menu_Item* it = m->mvalue();
  if (!it || !g_be) return;
  g_be->item_pressed(static_cast<int>(reinterpret_cast<intptr_t>(it->user_data())));
}

void tool_cb(Fl_Widget* w, void* data) {
  if (!g_be) return;
  g_be->item_pressed(static_cast<int>(reinterpret_cast<intptr_t>(data)));
  (void)w;
}

// ---------------------------------------------------------------- main window

void FltkBackend::ensure_main() {
  // Builds the fixed frame of the main window once; later calls do nothing. Each group is opened
  // and closed in turn because FLTK adds new widgets to the group that is open at the time. If
  // there is no root window yet, 800 x 600 is used.
  if (main_) return;
  Window* r = win(ROOT_WINDOW);
  int W = r ? r->surf->w : 800, H = r ? r->surf->h : 600;
  main_ = std::make_unique<MainWindow>(W, kMenuH + kToolH + H);
  main_->callback(main_close_cb);
  main_->begin();
  menubar_ = new Fl_Menu_Bar(0, 0, W, kMenuH);
  toolrow_ = new Fl_Group(0, kMenuH, W, kToolH);
  toolrow_->box(FL_THIN_UP_BOX);
  toolrow_->end();
  client_ = new Fl_Group(0, kMenuH + kToolH, W, H);
  client_->begin();
  root_view_ = new SurfaceView(ROOT_WINDOW, 0, kMenuH + kToolH, W, H);
  // The status line lies over the lowest 20 pixels of the root picture and takes no extra height:
  // for a root 600 high it starts at 53 + 580 = 633.
  status_ = new Fl_Box(0, kMenuH + kToolH + H - kStatusH, W, kStatusH);
  status_->box(FL_THIN_DOWN_BOX);
  status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  status_->labelsize(12);
  client_->end();
  main_->end();
  // When the user drags the frame, FLTK gives the extra height to the client area rather than to
  // the menu. root_resized() then sets the exact sizes.
  main_->resizable(client_);
  main_->size_range(320, 240);
}

void FltkBackend::root_resized(int W, int H) {
  // The surface gets what the strips above it leave: a window of 800 x 653 with menu and toolbar
  // gives 800 x 600. A client area below 60 pixels in either direction is not passed on to the
  // kit.
  int ch = H - client_y_;
  if (ch < 60 || W < 60) return;
  Window* r = win(ROOT_WINDOW);
  // A size the kit already has is ignored, so a layout that ends at the same size does not cause
  // another resize event.
  if (!r || (r->surf->w == W && r->surf->h == ch)) return;
  if (!resize_window(ROOT_WINDOW, W, ch)) return;
  // FLTK has scaled the toolbar and the command bar with the window: both
  // are built again at their own sizes
  root_toolbar_id_ = -1;
  // An empty widget map is the sign for relayout() to build the command bar again. The widgets
  // themselves stay in their group until it is cleared there.
  for (auto& [d, dv] : dialogs_)
    if (!dv->win) dv->widgets.clear();
  focus_command_ = true;
  layout_dirty_ = true;
  relayout();
  // The event is queued after the new layout is complete, and it carries the size of the drawing
  // surface, not that of the whole window.
  Event e;
  e.type = EV_RESIZE;
  e.v[0] = ROOT_WINDOW;
  e.v[2] = W;
  e.v[3] = ch;
  push(e);
}

void FltkBackend::rebuild_menu() {
  if (!menubar_) return;
  // The bar is emptied first, so a root without a menu ends with no entries. Pointers to earlier
  // menu items are invalid from here on. A menu known to find_menu_node() is preferred to the one
  // in the resources.
  menubar_->clear();
  const MenuNode* root = root_menu_ ? find_menu_node(root_menu_) : nullptr;
  if (!root) {
    auto it = resources().menus.find(root_menu_);
    if (it != resources().menus.end()) root = &it->second;
  }
  if (!root) return;
  std::function<void(const MenuNode&, const std::string&)> add = [&](const MenuNode& n,
                                                                     const std::string& path) {
    // FLTK has no separator entry, only a divider flag on the entry above it. The index of that
    // entry is kept here; a separator at the very top has none and is dropped.
    int last = -1;
    for (const MenuNode& c : n.children) {
      if (c.separator) {
        if (last >= 0) menubar_->mode(last, menubar_->mode(last) | FL_MENU_DIVIDER);
        continue;
      }
      std::string lab;
      // FLTK reads a slash in the label as a step into a submenu, so slashes and backslashes get a
      // backslash in front: "1/2" is passed as "1\/2". The text after a tab is left out of the
      // label.
      for (char ch : c.label) {
        if (ch == '\t') break;
        if (ch == '/' || ch == '\\') lab += '\\';
        lab += ch;
      }
      // A leading underscore is FLTK's sign for a divider. The blank in front makes it an ordinary
      // character again.
      if (!lab.empty() && lab[0] == '_') lab = " " + lab;
      std::string full = path.empty() ? lab : path + "/" + lab;
      int flags = 0;
      if (c.popup) {
        flags |= FL_SUBMENU;
        last = menubar_->add(full.c_str(), 0, nullptr, nullptr, flags);
        add(c, full);
        continue;
      }
      if (!item_state(c.id, ItemState::Enabled)) flags |= FL_MENU_INACTIVE;
      if (item_state(c.id, ItemState::Checked)) flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
      last = menubar_->add(full.c_str(), 0, menu_cb,
                           reinterpret_cast<void*>(static_cast<intptr_t>(c.id)), flags);
    }
  };
  add(*root, "");
  menubar_->redraw();
}

// The caller removes the old buttons from the parent first, as clearing the map just forgets them.
// An unknown toolbar id leaves an empty toolbar.
void FltkBackend::build_toolbar(Fl_Group* parent, ToolbarView& tv, int toolbar_id, int X, int Y) {
  tv.buttons.clear();
  tv.toolbar_id = toolbar_id;
  auto it = resources().toolbars.find(toolbar_id);
  if (it == resources().toolbars.end()) return;
  parent->begin();
  int x = X + 2;
  for (int id : it->second.buttons) {
    // An id of 0 is a gap of 8 pixels, and buttons stand 25 apart. The list 5, 0, 6 at X = 0 puts
    // the first button at 2 and the second at 2 + 25 + 8 = 35.
    if (id == 0) {
      x += 8;
      continue;
    }
    auto* b = new Fl_Button(x, Y + 2, 24, 24);
    Icon& ic = icon_for(id);
    b->image(ic.img.get());
    b->deimage(ic.deimg.get());
    b->box(FL_THIN_UP_BOX);
    b->down_box(FL_THIN_DOWN_BOX);
    // Keeps a click on the toolbar from taking the keyboard away from the field the user is typing
    // in.
    b->clear_visible_focus();
    b->callback(tool_cb, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    tv.buttons[id] = b;
    x += 25;
  }
  parent->end();
  update_toolbar(tv);
}

// Copies the kit's item states onto the buttons. The tooltip falls back to the item's label when
// it is empty, and FLTK is told to copy it because the string is local to the loop.
void FltkBackend::update_toolbar(ToolbarView& tv) {
  for (auto& [id, b] : tv.buttons) {
    if (item_state(id, ItemState::Enabled)) b->activate();
    else b->deactivate();
    b->value(item_state(id, ItemState::Checked) ? 1 : 0);
    std::string tip = tooltip(id);
    if (tip.empty()) tip = item_label(id);
    b->copy_tooltip(tip.c_str());
    b->redraw();
  }
}

// Brings the main window, its panes and the child windows in line with the kit's windows. It can
// be run any number of times: what still fits is moved or refreshed, and what has changed is built
// again. It is normally reached through sync().
void FltkBackend::relayout() {
  layout_dirty_ = false;
  Window* r = win(ROOT_WINDOW);
  // Without a root window the main window is hidden and the layout ends, so nothing below has to
  // deal with a missing root.
  if (!r) {
    if (main_) main_->hide();
    return;
  }
  ensure_main();
  in_layout = true;
  int W = r->surf->w, H = r->surf->h;
  if (title_ != r->title) {
    title_ = r->title;
    main_->label(title_.c_str());
  }
  if (main_->w() != W || main_->h() != kMenuH + kToolH + H)
    main_->size(W, kMenuH + kToolH + H);
  int top = r->menu ? kMenuH : 0;
  bool want_tool = r->toolbar != 0;
  menubar_->resize(0, 0, W, kMenuH);
  if (r->menu) menubar_->show();
  else menubar_->hide();
  // Just noted here; sync() rebuilds the menu afterwards, when it looks at items_dirty_. That is
  // why sync() does the layout before the items.
  if (r->menu != root_menu_) {
    root_menu_ = r->menu;
    items_dirty_ = true;
  }
  toolrow_->resize(0, top, W, kToolH);
  if (r->toolbar != root_toolbar_id_) {
    toolrow_->clear();
    root_toolbar_id_ = r->toolbar;
    build_toolbar(toolrow_, root_toolbar_, r->toolbar, 0, top);
  }
  if (want_tool) toolrow_->show();
  else toolrow_->hide();
  client_y_ = top + (want_tool ? kToolH : 0);
  // The window was sized above as if both strips were there, and this corrects it. With a menu but
  // no toolbar and a root 600 high it becomes 25 + 600 = 625.
  main_->size(W, client_y_ + H);
  client_->resize(0, client_y_, W, H);
  root_view_->resize(0, client_y_, W, H);
  status_->resize(0, client_y_ + H - kStatusH, W, kStatusH);
  if (r->status.empty()) status_->hide();
  else status_->show();

  // panes: drop views of windows that went, place the others
  for (auto it = views_.begin(); it != views_.end();) {
    Window* p = win(it->first);
    if (!p || !root_pane(*p) || p->bar_dialog) {
      // Taken out of the group at once, so that it is neither drawn nor moved again, but deleted
      // by FLTK later. erase() gives the next position, which the loop needs because the old
      // iterator is no longer valid.
      client_->remove(it->second);
      Fl::delete_widget(it->second);
      it = views_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = bar_hosts_.begin(); it != bar_hosts_.end();) {
    Window* p = win(it->first);
    if (!p || !p->bar_dialog) {
      // Dialogs that lived in this group must forget it before it goes. With no host and no
      // widgets they are built afresh the next time they have a pane.
      for (auto& [d, dv] : dialogs_)
        if (dv->host == it->second) dv->host = nullptr, dv->widgets.clear();
      client_->remove(it->second);
      Fl::delete_widget(it->second);
      it = bar_hosts_.erase(it);
    } else {
      ++it;
    }
  }
  client_->begin();
  for (auto& [h, p] : st().windows) {
    if (!root_pane(p)) continue;
    int X = p.x, Y = client_y_ + p.y, PW = p.surf->w, PH = p.surf->h + p.title_h;
    if (p.bar_dialog) {
      auto it = bar_hosts_.find(h);
      if (it == bar_hosts_.end()) {
        auto* g = new Fl_Group(X, Y, PW, PH);
        g->box(FL_FLAT_BOX);
        g->end();
        it = bar_hosts_.emplace(h, g).first;
      } else {
        it->second->resize(X, Y, PW, PH);
      }
      // (re)build the command bar's widgets when its dialog is shown
      if (dialog_visible(p.bar_dialog)) {
        auto& dv = dialogs_[p.bar_dialog];
        if (!dv) dv = std::make_unique<DialogView>();
        // The widgets are built again when the dialog has moved to another group or has lost them,
        // as after a resize. Otherwise the old ones stay and the refresh below is enough.
        if (dv->host != it->second || dv->widgets.empty()) {
          // This deletes the old widgets before build_dialog() frees their text buffers, which
          // must not go first while an editor still shows them.
          it->second->clear();
          dv->id = p.bar_dialog;
          dv->host = it->second;
          dv->win.reset();
          auto res = resources().dialogs.find(p.bar_dialog);
          if (res != resources().dialogs.end()) build_dialog(*dv, res->second, X, Y);
        }
        refresh_dialog(*dv);
      }
      continue;
    }
    auto it = views_.find(h);
    if (it == views_.end()) it = views_.emplace(h, new SurfaceView(h, X, Y, PW, PH)).first;
    else it->second->resize(X, Y, PW, PH);
    it->second->title_h = p.title_h;
    it->second->title = p.title;
    it->second->redraw();
  }
  client_->end();
  // the status bar stays on top of the panes
  client_->remove(status_);
  client_->add(status_);
  status_changed();

  // child windows (Animation Control, the selection windows with a dialog
  // pane and a graphics pane)
  for (auto& [h, p] : st().windows) {
    if (!p.child) continue;
    std::vector<const Window*> panes;
    // A short text that describes how the child is made up: toolbar 7 with pane 12 showing dialog
    // 130 and a plain pane 13 gives "7 12:130:1 13:0:0". If it equals the one the window was built
    // with, the window is kept and its dialogs are just refreshed.
    std::string sig = std::to_string(p.toolbar);
    for (auto& [ph, pw] : st().windows)
      if (pw.pane && pw.parent == h) {
        panes.push_back(&pw);
        sig += " " + std::to_string(ph) + ":" + std::to_string(pw.bar_dialog) + ":" +
               std::to_string(pw.bar_dialog && dialog_visible(pw.bar_dialog));
      }
    if (auto c = children_.find(h); c != children_.end()) {
      if (child_sig_[h] == sig) {
        for (int d : child_dialogs_[h])
          if (auto* dv = dialog_view(d)) refresh_dialog(*dv);
        continue;
      }
      drop_child(c);  // its toolbar or panes changed: build it again
    }
    child_views_.erase(h);
    child_toolbars_.erase(h);
    // The window is made wide enough for its toolbar: three buttons and one gap need 3 * 25 + 8 =
    // 83 pixels, plus 4 for the edges, even if the picture is narrower.
    int tbw = 0;
    if (auto t = resources().toolbars.find(p.toolbar); t != resources().toolbars.end())
      for (int b : t->second.buttons) tbw += b ? 25 : 8;
    int th = p.toolbar ? kToolH : 0;
    int CW = std::max(p.surf->w, tbw + 4), CH = th + p.surf->h;
    auto cw = std::make_unique<PlainWindow>(CW, CH);
    cw->copy_label(p.title.c_str());
    cw->position(p.x, p.y);
    int handle = h;
    cw->callback(
        [](Fl_Widget*, void* d) {
          if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
          if (g_be) g_be->close_requested(static_cast<int>(reinterpret_cast<intptr_t>(d)));
        },
        reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
    cw->begin();
    // A child without panes shows its own picture. One with panes shows a picture or a group of
    // dialog widgets for each pane instead.
    if (panes.empty()) {
      child_views_[h] = new SurfaceView(h, 0, th, p.surf->w, p.surf->h);
    } else {
      for (const Window* pw : panes) {
        if (!pw->bar_dialog) {
          child_views_[pw->handle] = new SurfaceView(pw->handle, pw->x, th + pw->y, pw->surf->w, pw->surf->h);
          continue;
        }
        auto* g = new Fl_Group(pw->x, th + pw->y, pw->surf->w, pw->surf->h);
        g->box(FL_FLAT_BOX);
        g->end();
        const int d = pw->bar_dialog;
        auto res = resources().dialogs.find(d);
        // A pane whose dialog is not shown yet stays an empty group. Showing the dialog changes
        // the signature, so the next layout builds the child again with its widgets.
        if (!dialog_visible(d) || res == resources().dialogs.end()) continue;
        auto& dv = dialogs_[d];
        if (dv && dv->win) dv->win->hide();
        dv = std::make_unique<DialogView>();
        dv->id = d;
        dv->host = g;
        build_dialog(*dv, res->second, pw->x, th + pw->y);
        // Remembered together with the pages in its tabs, so that drop_child() can keep these
        // views alive until FLTK has deleted the widgets that use their buffers.
        child_dialogs_[h].push_back(d);
        for (int pg : dv->pages) child_dialogs_[h].push_back(pg);
        // Building the dialog has changed which group FLTK adds to, so the window is opened again
        // for the next pane.
        cw->begin();
      }
    }
    cw->end();
    if (p.toolbar) build_toolbar(cw.get(), child_toolbars_[h], p.toolbar, 0, 0);
    cw->set_non_modal();  // stays above the main window
    children_[h] = std::move(cw);
    child_sig_[h] = sig;
    for (int d : child_dialogs_[h])
      if (auto* dv = dialog_view(d)) refresh_dialog(*dv);
  }
  // the positions set here are the ones FLTK scales from on the next resize
  main_->init_sizes();
  client_->init_sizes();
  toolrow_->init_sizes();
  for (auto& [h, g] : bar_hosts_) g->init_sizes();
  in_layout = false;
  // The window is shown after everything has its place, so the user does not see it being put
  // together.
  if (!main_->shown()) {
    main_->show();
    focus_command_ = true;
  }
  if (focus_command_) {  // typing goes to the command field
    focus_command_ = false;
    if (auto* dv = dialog_view(kCommandDialog))
      if (auto w = dv->widgets.find(1001); w != dv->widgets.end()) w->second->take_focus();
  }
  for (auto& [h, cw] : children_)
    if (!cw->shown()) cw->show();
  main_->redraw();
}

// The one place where pending changes reach the screen. The layout comes first because it may
// create toolbars and mark the menu as changed. While there is no main window the item changes
// stay marked.
void FltkBackend::sync() {
  flush_pending();  // the last line_to calls of the program are shown too
  if (layout_dirty_) relayout();
  if (items_dirty_ && main_) {
    items_dirty_ = false;
    rebuild_menu();
    update_toolbar(root_toolbar_);
    for (auto& [h, tv] : child_toolbars_) update_toolbar(tv);
  }
}

// ---------------------------------------------------------------- dialogs

void FltkBackend::button_pressed(DialogView& dv, int id) {
  // Asked of the kit and not of the widget, because Enter in a field and closing the window also
  // come here without touching the button.
  if (!field_enabled_in(dv.id, id)) return;
  // A modal dialog sends no event. The id is stored, and run_modal() returns it to the program
  // that is waiting for it.
  if (dv.modal) {
    dv.modal_result = id;
    return;
  }
  Event e;
  e.type = EV_BUTTON;
  e.v[0] = dv.id;
  e.v[1] = id;
  push(e);
}

// What a widget's callback gets as its data. The records live until the process ends, so a widget
// may keep the bare pointer.
struct FieldCb {
  int dialog;
  int field;
};

void field_cb(Fl_Widget* w, void* data) {
  if (!g_be) return;
  auto* fc = static_cast<FieldCb*>(data);
  // The view is looked up by number at each call, since the dialog may have been built again or
  // closed since the widget was made.
  DialogView* dv = g_be->dialog_view(fc->dialog);
  if (!dv) return;
  auto k = dv->kinds.find(fc->field);
  if (k == dv->kinds.end()) return;
  Event e;
  int value = 0;
  switch (k->second) {
    case FieldKind::String:
    case FieldKind::Integer:
    case FieldKind::Real:
      // Typing does not go on to the refresh at the end of the function. Writing the kit's value
      // back at each key would disturb a number that is half entered; that happens when the field
      // loses the keyboard.
      user_typed(fc->dialog, fc->field, static_cast<Fl_Input*>(w)->value());
      return;
    case FieldKind::Check: value = static_cast<Fl_Check_Button*>(w)->value(); break;
    case FieldKind::Radio: value = 1; break;
    // FLTK counts the choices from 0 and the kit from 1. No choice is -1 in FLTK and so becomes 0.
    case FieldKind::Option: value = static_cast<Fl_Choice*>(w)->value() + 1; break;
    case FieldKind::List: {
      auto* b = static_cast<Fl_Hold_Browser*>(w);
      value = b->value();
      if (value > 0 && Fl::event_clicks() > 0 && Fl::event() == FL_PUSH) {
        // a double click chooses the entry and presses the default button
        Fl::event_clicks(0);
        // The event for the chosen entry goes into the queue before the one for the button, so the
        // program knows the entry when it handles the button.
        if (user_choose_field(fc->dialog, fc->field, value, e)) g_be->push_field_event(fc->dialog, e);
        auto r = resources().dialogs.find(fc->dialog);
        if (r != resources().dialogs.end())
          for (const FieldRes& f : r->second.fields)
            if (f.is_default && f.kind == FieldKind::Button) {
              g_be->button_pressed(*dv, f.id);
              break;
            }
        return;
      }
      break;
    }
    case FieldKind::Trackbar: value = static_cast<int>(static_cast<Fl_Valuator*>(w)->value()); break;
    case FieldKind::Tab: {
      auto* t = static_cast<Fl_Tabs*>(w);
      // Tabs are counted from 1 in the kit, so the second page gives 2; 0 means that no page is in
      // front.
      value = t->value() ? t->find(t->value()) + 1 : 0;
      break;
    }
    case FieldKind::Button:
    case FieldKind::PictureButton:
      g_be->button_pressed(*dv, fc->field);
      return;
    default:
      return;
  }
  // The kit decides first whether it takes the value, then the widgets are refreshed from it in
  // either case, so a refused choice jumps back. The event is sent last.
  bool send = user_choose_field(fc->dialog, fc->field, value, e);
  g_be->field_changed(fc->dialog, fc->field);  // shows what the kit took (radio groups, refusals)
  if (send) g_be->push_field_event(fc->dialog, e);
}

// The kit may take the text and still not want an event for it, so both results have to be true
// before one is queued.
void user_typed(int dialog, int field, const char* text) {
  if (!g_be) return;
  Event e;
  bool deliver = false;
  if (user_type_field(dialog, field, text, e, deliver) && deliver) g_be->push_field_event(dialog, e);
}

void user_stepped(int dialog, int field, int direction, bool large) {
  if (!g_be) return;
  Event e;
  // The field is refreshed even when the step had no effect, which keeps the shown value equal to
  // the kit's.
  bool moved = user_step_field(dialog, field, direction, large, e);
  g_be->field_changed(dialog, field);
  if (moved) g_be->push_field_event(dialog, e);
}

// FLTK calls this after each edit in a text field, and the full text goes to the kit without an
// event. text() returns an allocated copy, which is freed here.
void text_modified_cb(int, int, int, int, const char*, void* data) {
  auto* fc = static_cast<FieldCb*>(data);
  if (!g_be) return;
  DialogView* dv = g_be->dialog_view(fc->dialog);
  if (!dv) return;
  auto b = dv->buffers.find(fc->field);
  if (b == dv->buffers.end()) return;
  char* t = b->second->text();
  user_set_field(fc->dialog, fc->field, t);
  std::free(t);
}

// Holds one record for each pair of dialog and field. They are allocated one by one so that their
// addresses stay the same when the vector grows.
std::vector<std::unique_ptr<FieldCb>>& cb_store() {
  static std::vector<std::unique_ptr<FieldCb>> v;
  return v;
}
// An existing record is used again, so opening the same dialog many times does not add new ones.
FieldCb* make_cb(int d, int f) {
  for (auto& c : cb_store())
    if (c->dialog == d && c->field == f) return c.get();
  cb_store().push_back(std::make_unique<FieldCb>(FieldCb{d, f}));
  return cb_store().back().get();
}

// Builds a widget for each field into dv.host, which has to be set before. X and Y are added to
// the field positions because FLTK counts from the corner of the window, even inside a group. The
// values come later, from refresh_dialog().
void FltkBackend::build_dialog(DialogView& dv, const DialogRes& res, int X, int Y) {
  dv.widgets.clear();
  dv.kinds.clear();
  dv.buffers.clear();
  dv.own_buffers.clear();
  dv.labels.clear();
  dv.labels.reserve(res.fields.size() + 1);
  dv.host->begin();
  int auto_y = 8;
  for (const FieldRes& f : res.fields) {
    int fx = f.x, fy = f.y, fw = f.w, fh = f.h;
    // Fields without a size are stacked from y = 8, with 6 pixels between them. Three ordinary
    // ones land at 8, 38 and 68; a text field takes 120 instead of 24. dialog_shown() adds up the
    // same heights for the window, so the two must agree.
    if (fw <= 0 || fh <= 0) {  // no position in the resource: one per row
      fx = 8;
      fy = auto_y;
      fw = std::max(60, (res.w > 0 ? res.w : 360) - 16);
      fh = f.kind == FieldKind::Text ? 120 : 24;
      auto_y += fh + 6;
    }
    fx += X;
    fy += Y;
    dv.labels.push_back(f.label);
    const char* lab = dv.labels.back().c_str();
    FieldCb* cb = make_cb(dv.id, f.id);
    Fl_Widget* w = nullptr;
    switch (f.kind) {
      case FieldKind::Label: {
        auto* b = new Fl_Box(fx, fy, fw, fh, lab);
        b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        b->labelsize(12);
        if (f.fixed) b->labelfont(FL_COURIER);  // texts laid out in columns
        w = b;
        break;
      }
      case FieldKind::String:
      case FieldKind::Integer:
      case FieldKind::Real: {
        // Spin arrows are for numbers; the mark is ignored on a text field.
        const bool spin = f.spin && f.kind != FieldKind::String;
        const int aw = spin ? 16 : 0;  // the spin arrows at the right
        auto* in = new FieldInput(fx, fy, fw - aw, fh);
        in->textsize(12);
        if (f.capacity > 0) in->maximum_size(f.capacity);
        in->when(FL_WHEN_CHANGED);
        in->callback(field_cb, cb);
        // The hooks keep the two numbers and no reference to the view, which may have been
        // replaced by the time a key is pressed.
        int did = dv.id, fid = f.id;
        in->on_leave = [did, fid]() {
          if (g_be) g_be->field_changed(did, fid);
        };
        if (spin) {
          in->on_step = [did, fid](int dir, bool large) { user_stepped(did, fid, dir, large); };
          for (int k = 0; k < 2; ++k) {
            // The two arrows share the height: a field 25 high gives the upper one 12 and the
            // lower one 13, starting 12 further down. The repeat button goes on stepping while it
            // is held.
            auto* b = new Fl_Repeat_Button(fx + fw - aw, fy + k * (fh / 2), aw, k ? fh - fh / 2 : fh / 2,
                                           k ? "@-22>" : "@-28>");
            b->labelsize(8);
            b->clear_visible_focus();
            b->callback(
                [](Fl_Widget*, void* d) {
                  auto* c = static_cast<FieldCb*>(d);
                  // the field id is kept negative for the down arrow
                  user_stepped(c->dialog, std::abs(c->field), c->field > 0 ? 1 : -1, false);
                },
                k ? make_cb(dv.id, -f.id) : cb);
          }
        }
        // Enter presses the first default button in the order of the fields. Without one it does
        // nothing, but the key still counts as used.
        in->on_enter = [did]() {
          if (!g_be) return;
          DialogView* v = g_be->dialog_view(did);
          if (!v) return;
          auto r = resources().dialogs.find(did);
          if (r == resources().dialogs.end()) return;
          for (const FieldRes& b : r->second.fields)
            if (b.is_default && (b.kind == FieldKind::Button || b.kind == FieldKind::PictureButton)) {
              g_be->button_pressed(*v, b.id);
              return;
            }
        };
        w = in;
        break;
      }
      case FieldKind::Text: {
        auto buf = std::make_unique<Fl_Text_Buffer>();
        auto* td = new Fl_Text_Editor(fx, fy, fw, fh);
        td->buffer(buf.get());
        td->textfont(FL_COURIER);
        td->textsize(12);
        buf->add_modify_callback(text_modified_cb, cb);
        dv.buffers[f.id] = buf.get();
        dv.own_buffers.push_back(std::move(buf));
        w = td;
        break;
      }
      case FieldKind::Check: {
        auto* c = new Fl_Check_Button(fx, fy, fw, fh, lab);
        c->callback(field_cb, cb);
        w = c;
        break;
      }
      case FieldKind::Radio: {
        auto* c = new Fl_Round_Button(fx, fy, fw, fh, lab);
        c->callback(field_cb, cb);
        w = c;
        break;
      }
      case FieldKind::Option: {
        auto* c = new Fl_Choice(fx, fy, fw, fh);
        c->callback(field_cb, cb);
        w = c;
        break;
      }
      case FieldKind::List: {
        auto* b = new Fl_Hold_Browser(fx, fy, fw, fh);
        b->format_char(0);  // entries are shown as they are
        b->textfont(f.fixed ? FL_COURIER : FL_HELVETICA);
        b->textsize(12);
        // A click on the entry that is already chosen has to be reported as well. It is how the
        // second press of a double click gets to field_cb().
        b->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
        b->callback(field_cb, cb);
        w = b;
        break;
      }
      case FieldKind::Tab: {
        auto* t = new Fl_Tabs(fx, fy, fw, fh);
        t->callback(field_cb, cb);
        std::vector<std::string> names = f.entries;
        // Tabs without a name of their own take the title of their page dialog, or its number when
        // there is no such resource. With the one name "A" and the pages 10 and 11, the second tab
        // is named after dialog 11.
        for (size_t k = 0; k < f.pages.size(); ++k)
          if (k >= names.size()) {
            auto pr = resources().dialogs.find(f.pages[k]);
            names.push_back(pr != resources().dialogs.end() ? pr->second.title : std::to_string(f.pages[k]));
          }
        const size_t n = f.pages.empty() ? names.size() : f.pages.size();
        for (size_t k = 0; k < n; ++k) {
          dv.labels.push_back(names[k]);
          auto* g = new Fl_Group(fx, fy + kTabH, fw, fh - kTabH);
          g->copy_label(names[k].c_str());
          g->labelsize(12);
          g->box(FL_THIN_UP_BOX);
          g->end();
          // A page is built now if its dialog is loaded; otherwise its tab stays empty. The call
          // fills another entry of dialogs_, which is allowed while dv is in use because a map
          // does not move its elements.
          if (k < f.pages.size()) {
            const int page = f.pages[k];
            auto pr = resources().dialogs.find(page);
            if (pr != resources().dialogs.end() && dialog_loaded(page)) {
              auto& pv = dialogs_[page];
              if (pv && pv->win) pv->win->hide();
              pv = std::make_unique<DialogView>();
              pv->id = page;
              pv->host = g;
              build_dialog(*pv, pr->second, fx + 2, fy + kTabH + 2);
              dv.pages.push_back(page);
            }
          }
        }
        t->end();
        // The tab control and its pages have changed the open group, so the dialog is opened
        // again; otherwise its remaining fields would land in the wrong place.
        dv.host->begin();
        w = t;
        break;
      }
      case FieldKind::Trackbar: {
        auto* s = new TrackBar(fx, fy, fw, fh, f.vertical);
        s->tick = f.tick;
        int did = dv.id, fid = f.id;
        // Keys go through the kit's own steps, while dragging with the mouse reports the slider's
        // value through field_cb().
        s->on_step = [did, fid](int dir, bool large) { user_stepped(did, fid, dir, large); };
        s->callback(field_cb, cb);
        w = s;
        break;
      }
      case FieldKind::Progress: {
        auto* p = new Fl_Progress(fx, fy, fw, fh);
        p->selection_color(fl_rgb_color(40, 110, 200));
        w = p;
        break;
      }
      case FieldKind::Button:
      case FieldKind::PictureButton: {
        Fl_Button* b = f.is_default ? new Fl_Return_Button(fx, fy, fw, fh, lab)
                                    : new Fl_Button(fx, fy, fw, fh, lab);
        if (f.kind == FieldKind::PictureButton) {
          // recall buttons and other small picture buttons: a drawn symbol
          std::string up = str::upper(f.label);
          b->label(up.find("OLD") != std::string::npos || up.find("PREV") != std::string::npos
                       ? "@8->"
                   : up.find("NEW") != std::string::npos || up.find("NEXT") != std::string::npos
                       ? "@2->"
                       : "@>");
          b->labelcolor(fl_rgb_color(0, 0, 140));
          b->copy_tooltip(f.label.c_str());
        }
        b->labelsize(12);
        b->callback(field_cb, cb);
        w = b;
        break;
      }
      case FieldKind::Picture: {
        w = new PictureBox(fx, fy, fw, fh);
        break;
      }
      case FieldKind::Colour: {
        auto* b = new Fl_Box(fx, fy, fw, fh);
        b->box(FL_BORDER_BOX);
        w = b;
        break;
      }
      case FieldKind::Group: {
        auto* b = new Fl_Box(fx, fy, fw, fh, lab);
        b->box(FL_ENGRAVED_FRAME);
        b->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        b->labelsize(11);
        w = b;
        break;
      }
    }
    if (w) {
      // If two fields share an id, both are on the screen but the later one takes the entry, so it
      // is the one that gets refreshed and found.
      dv.widgets[f.id] = w;
      dv.kinds[f.id] = f.kind;
    }
  }
  dv.host->end();
}

bool field_enabled_in(int dialog, int field) {
  // The starting value is also the answer when the dialog cannot be selected, as the question is
  // then not asked.
  bool on = true;
  with_dialog(dialog, [&] { on = field_enabled(field); });
  return on;
}

// Carries the kit's state over to the widgets, never the other way. The reading functions work on
// the current dialog, so all of it runs inside with_dialog(). A dialog whose widgets are not built
// yet passes through without effect.
void FltkBackend::refresh_dialog(DialogView& dv) {
  auto res = resources().dialogs.find(dv.id);
  if (res == resources().dialogs.end()) return;
  with_dialog(dv.id, [&] {
    // The kit keeps the choice of a group as a position counted from 1 in field order. If a group
    // has the buttons 20, 21 and 22 and its value is 2, button 21 is the one set.
    std::map<int, int> radio_pos;  // position of each radio button in its group
    {
      std::map<int, int> count;
      for (const FieldRes& f : res->second.fields)
        if (f.kind == FieldKind::Radio) radio_pos[f.id] = ++count[f.group];
    }
    for (auto& [id, w] : dv.widgets) {
      FieldKind k = dv.kinds[id];
      if (field_enabled(id)) w->activate();
      else w->deactivate();
      switch (k) {
        case FieldKind::String:
        case FieldKind::Integer:
        case FieldKind::Real: {
          auto* in = static_cast<Fl_Input*>(w);
          std::string v = get_string(id);
          // Written just when it differs, because setting the value moves the cursor, and the
          // dialog is also refreshed while the user is in the field.
          if (v != in->value()) in->value(v.c_str());
          break;
        }
        case FieldKind::Text: {
          Fl_Text_Buffer* b = dv.buffers[id];
          // The text is brought to FLTK's line ends before it is compared. Without that a text
          // with CR LF would differ every time, and each refresh would throw the cursor back.
          std::string v = crlf_to_lf(get_string(id));
          char* cur = b->text();
          bool same = v == cur;
          std::free(cur);
          if (!same) {
            // The callback is taken off while the program's text is put in. Otherwise the change
            // would come back to the kit as if the user had typed it, with its line ends
            // converted.
            b->remove_modify_callback(text_modified_cb, make_cb(dv.id, id));
            b->text(v.c_str());
            b->add_modify_callback(text_modified_cb, make_cb(dv.id, id));
          }
          break;
        }
        case FieldKind::Label:
        case FieldKind::Group: {
          std::string v = get_string(id);
          // An empty text leaves the label from the resource in place. The label is copied because
          // v ends with this block.
          if (!v.empty() && (!w->label() || v != w->label())) w->copy_label(v.c_str());
          int fg = field_foreground(id);
          // A negative colour means that none was set, and FLTK's own stays.
          if (fg >= 0) w->labelcolor(fl_rgb_color(red_of(fg), green_of(fg), blue_of(fg)));
          break;
        }
        case FieldKind::Check: static_cast<Fl_Check_Button*>(w)->value(get_check(id) ? 1 : 0); break;
        case FieldKind::Radio:
          static_cast<Fl_Round_Button*>(w)->value(get_radio(id) == radio_pos[id] ? 1 : 0);
          break;
        case FieldKind::Tab: {
          auto* t = static_cast<Fl_Tabs*>(w);
          int v = get_tab(id);
          if (v >= 1 && v <= t->children() && t->value() != t->child(v - 1)) t->value(t->child(v - 1));
          break;
        }
        case FieldKind::List: {
          auto* b = static_cast<Fl_Hold_Browser*>(w);
          std::vector<std::string> entries = get_options(id);
          auto& shown = dv.list_shown[id];
          // The size is compared too because the browser may be new and empty while the remembered
          // entries are still those of the one before it.
          if (shown != entries || b->size() != static_cast<int>(entries.size())) {
            b->clear();
            for (const std::string& e : entries) b->add(e.c_str());
            shown = entries;
          }
          int v = get_option(id);
          if (b->value() != v) {
            // Deselecting first also covers the value 0, where no entry is to be marked. A valid
            // entry is then scrolled into the middle of the list.
            b->deselect();
            if (v >= 1 && v <= b->size()) {
              b->select(v);
              b->middleline(v);
            }
          }
          break;
        }
        case FieldKind::Option: {
          auto* c = static_cast<Fl_Choice*>(w);
          std::vector<std::string> entries = get_options(id);
          // The menu is filled again at each refresh. A backslash goes before the characters that
          // FLTK would read as submenu, shortcut or divider signs, so "A/B" stays one entry
          // instead of becoming B inside A.
          c->clear();
          for (const std::string& e : entries) {
            std::string esc;
            for (char ch : e) {
              if (ch == '/' || ch == '\\' || ch == '&' || ch == '_') esc += '\\';
              esc += ch;
            }
            c->add(esc.c_str());
          }
          int v = get_option(id);
          if (v >= 1 && v <= c->size()) c->value(v - 1);
          break;
        }
        case FieldKind::Trackbar: {
          auto* s = static_cast<TrackBar*>(w);
          double lo = 0, hi = 100;
          // Both ends are set again on failure, since the call might have changed one of them
          // before it gave up.
          if (!field_range(id, lo, hi)) lo = 0, hi = 100;
          s->bounds(lo, hi);
          FieldRes fr;
          if (field_res(dv.id, id, fr)) s->tick = fr.tick;
          s->value(get_trackbar(id));
          break;
        }
        case FieldKind::Progress: {
          auto* p = static_cast<Fl_Progress*>(w);
          for (const FieldRes& f : res->second.fields)
            if (f.id == id) {
              p->minimum(static_cast<float>(f.has_range ? f.lo : 0));
              // Equal ends would leave no room for the bar to grow, so the upper one is then 100,
              // as it is for a field without a range.
              p->maximum(static_cast<float>(f.has_range && f.hi != f.lo ? f.hi : 100));
            }
          p->value(static_cast<float>(get_progress(id)));
          break;
        }
        case FieldKind::Picture: static_cast<PictureBox*>(w)->img = get_picture(id); break;
        case FieldKind::Colour: {
          int c = field_background(id);
          // Without a background colour the field's number is taken as a packed colour. If that
          // cannot be read either, the box keeps the colour it has.
          if (c < 0) {
            double v = 0;
            if (get_real(id, v)) c = static_cast<int>(v);
          }
          if (c >= 0) w->color(fl_rgb_color(red_of(c), green_of(c), blue_of(c)));
          w->box(FL_BORDER_BOX);
          break;
        }
        default: break;
      }
      w->redraw();
    }
  });
  last_error();  // reading a field of another kind is no error of the program's
  // The pages in the tabs are dialogs of their own and are refreshed after this one has been left,
  // each with its own selection. The comparison keeps a dialog that names itself as a page from
  // calling itself without end.
  for (int pg : dv.pages)
    if (auto* pv = dialog_view(pg); pv && pv != &dv) refresh_dialog(*pv);
}

void FltkBackend::dialog_shown(int d, bool modal) {
  // the command bar lives in its pane
  for (auto& [h, p] : st().windows)
    if (p.pane && p.bar_dialog == d) {
      // A dialog that belongs to a pane gets no window. An empty view is noted, and the next
      // layout builds its widgets inside the pane.
      layout_dirty_ = true;
      auto& dv = dialogs_[d];
      if (!dv) dv = std::make_unique<DialogView>();
      dv->id = d;
      return;
    }
  auto res = resources().dialogs.find(d);
  if (res == resources().dialogs.end()) return;
  auto& dv = dialogs_[d];
  if (dv && dv->win) dv->win->hide();
  dv.reset();  // never called from a callback of its own widgets
  dv = std::make_unique<DialogView>();
  dv->id = d;
  dv->modal = modal;
  int W = res->second.w > 0 ? res->second.w : 360;
  int H = res->second.h > 0 ? res->second.h : 40;
  // Adds up the rows that build_dialog() will make for fields without a size: three ordinary ones
  // give 8 + 3 * 30 = 98. The window takes this height if the resource asks for less.
  int auto_h = 8;
  for (const FieldRes& f : res->second.fields)
    if (f.w <= 0 || f.h <= 0) auto_h += (f.kind == FieldKind::Text ? 120 : 24) + 6;
  H = std::max(H, auto_h);
  dv->win = std::make_unique<PlainWindow>(W, H);
  dv->win->copy_label(dialog_title().c_str());
  dv->host = dv->win.get();
  // Creating a window opens it for new widgets. It is closed here and build_dialog() opens it
  // again, so nothing else is added to it by accident.
  dv->win->end();
  build_dialog(*dv, res->second, 0, 0);
  refresh_dialog(*dv);
  dv->win->callback(
      [](Fl_Widget*, void* data) {
        // closing the dialog window = its cancel button (or a close request)
        int did = static_cast<int>(reinterpret_cast<intptr_t>(data));
        if (!g_be) return;
        DialogView* v = g_be->dialog_view(did);
        if (!v) return;
        int cancel = 0;
        auto r = resources().dialogs.find(did);
        if (r != resources().dialogs.end())
          for (const FieldRes& f : r->second.fields)
            if (f.is_cancel) cancel = f.id;
        if (v->modal) {
          // The result must not be 0, or run_modal() would go on waiting for a window the user has
          // closed.
          v->modal_result = cancel ? cancel : 2;
          return;
        }
        // Closing counts as pressing the cancel button, so a disabled one keeps the dialog open.
        // Without such a button the program gets a close request and decides for itself.
        if (cancel) {
          g_be->button_pressed(*v, cancel);
        } else {
          Event e;
          e.type = EV_CLOSE;
          e.v[0] = did;
          g_be->push(e);
        }
      },
      reinterpret_cast<void*>(static_cast<intptr_t>(d)));
  // FLTK reads this when the window is shown, so it has to be set before show().
  if (modal) dv->win->set_modal();
  else dv->win->set_non_modal();
  dv->win->wants_keyboard = true;
  dv->win->show();
}

void FltkBackend::dialog_hidden(int d) {
  auto it = dialogs_.find(d);
  if (it == dialogs_.end()) return;
  if (it->second->win) {
    it->second->win->hide();
    // Copied out because the erase on the next line destroys the view that holds the list.
    std::vector<int> pages = it->second->pages;
    dialogs_.erase(it);  // the program calls this, never a callback of the dialog
    for (int pg : pages) dialogs_.erase(pg);  // after the window that held their widgets
  } else {
    layout_dirty_ = true;  // the command bar: its pane stays
  }
}

// Waits until a button, or closing the window, has left a result, and returns that field id. The
// return value is 0 when the dialog has no window or was hidden without an answer. The window is
// not hidden here; that is up to the caller.
int FltkBackend::run_modal(int dialog) {
  sync();
  DialogView* dv = dialog_view(dialog);
  if (!dv || !dv->win) return 0;
  dv->modal = true;
  dv->modal_result = 0;
  while (dv->modal_result == 0 && dv->win && dv->win->shown()) Fl::wait(0.5);
  int b = dv->modal_result;
  return b;
}

// ---------------------------------------------------------------- events

bool FltkBackend::next_event(Event& ev, bool wait) {
  // Showing what the program has changed comes before anything else, so the user sees the present
  // state while the program waits. An event already in the queue is then returned without running
  // FLTK.
  sync();
  if (queue_.empty()) {
    if (wait) {
      while (queue_.empty()) {
        // With no window open no user action can ever arrive, and waiting would hang the program.
        // The half second below is an upper limit, after which pending changes are shown and the
        // queue is looked at again.
        if (!Fl::first_window()) return false;  // nothing shown: nothing can come
        Fl::wait(0.5);
        sync();
      }
    } else {
      // Handles what has already arrived and returns at once, so a program that just asks in a
      // loop still keeps its windows alive.
      Fl::check();
      sync();
    }
  }
  if (queue_.empty()) return false;
  ev = queue_.front();
  queue_.pop_front();
  return true;
}

// ---------------------------------------------------------------- questions

namespace {

// A Yes/No question whose default button is No: Enter, Escape and closing
// the window all answer No (fl_choice makes its second button the Return
// button and its first the Escape one, so it cannot have both on No).
int ask_default_no(const std::string& title, const std::string& text, const char* mark) {
  // fl_measure() uses the current font, so it is set first. The 360 goes in as the width at which
  // lines wrap, and the real size comes back in the same variables.
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int tw = 360, th = 0;
  fl_measure(text.c_str(), tw, th);
  tw = std::max(tw, 200);
  th = std::max(th, 40);
  // The icon column, the text and the margins make up the width, and the button row is added
  // below: a text of 300 x 48 gives a window of 390 x 123.
  const int w = 70 + tw + 20, h = 20 + th + 55;
  // The window and its widgets are locals. The widgets are declared later, so they are destroyed
  // first and take themselves out of the window before it goes.
  Fl_Double_Window win(w, h, title.c_str());
  Fl_Box icon(10, 10, 50, 50, mark);
  icon.box(FL_THIN_UP_BOX);
  icon.labelfont(FL_TIMES_BOLD);
  icon.labelsize(34);
  icon.labelcolor(FL_BLUE);
  Fl_Box msg(70, 10, tw, th, text.c_str());
  msg.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  // Set to No before anything is shown, so each way out that does not press Yes gives No.
  int answer = ANS_NO;
  Fl_Button yes(w - 200, h - 35, 90, 25, "Yes");
  Fl_Return_Button no(w - 100, h - 35, 90, 25, "No");
  yes.callback([](Fl_Widget* b, void* d) {
    *static_cast<int*>(d) = ANS_YES;
    b->window()->hide();
  }, &answer);
  no.callback([](Fl_Widget* b, void* d) {
    *static_cast<int*>(d) = ANS_NO;
    b->window()->hide();
  }, &answer);
  win.callback([](Fl_Widget* wd, void*) { wd->hide(); });  // Escape or close: No
  win.end();
  win.set_modal();
  win.show();
  // The keyboard starts on the No button, so the space bar answers No as well.
  no.take_focus();
  while (win.shown()) Fl::wait();
  return answer;
}

}  // namespace

int FltkBackend::message_box(std::string_view title, std::string_view text, MsgButtons buttons,
                             MsgIcon icon) {
  sync();
  std::string t = crlf_to_lf(text);
  std::string ti(title);
  // The log wants one line for each box, so line breaks are written there as vertical bars. The
  // box itself shows the unchanged lines.
  std::string flat = t;
  for (char& c : flat)
    if (c == '\n') c = '|';
  // A prepared answer is returned as it stands, without comparing it with the buttons this box
  // would have had.
  if (!queued_answers.empty()) {
    int a = queued_answers.front();
    queued_answers.pop_front();
    kit_log("MESSAGE BOX [" + ti + "] " + flat + " -> " + std::to_string(a));
    return a;
  }
  fl_message_title(ti.c_str());
  // FLTK uses one icon box for all its messages and it keeps its last label, so the sign is set
  // each time.
  Fl_Widget* ic = fl_message_icon();
  if (ic) {
    switch (icon) {
      case MsgIcon::Question: ic->label("?"); break;
      case MsgIcon::Exclamation: ic->label("!"); break;
      case MsgIcon::Stop: ic->label("X"); break;
      default: ic->label("i"); break;
    }
  }
  int a = ANS_OK;
  switch (buttons) {
    // The text is passed as an argument and not as the format, so a percent sign in it is shown
    // like any other character.
    case MsgButtons::Ok: fl_choice("%s", "OK", nullptr, nullptr, t.c_str()); a = ANS_OK; break;
    case MsgButtons::OkCancel:
      // fl_choice() gives the number of the pressed button counted from 0, and 0 as well for
      // Escape or a closed window. The harmless answer is therefore the first button here and in
      // the cases below.
      a = fl_choice("%s", "Cancel", "OK", nullptr, t.c_str()) == 1 ? ANS_OK : ANS_CANCEL;
      break;
    case MsgButtons::YesNo:
      a = fl_choice("%s", "No", "Yes", nullptr, t.c_str()) == 1 ? ANS_YES : ANS_NO;
      break;
    case MsgButtons::YesNoCancel: {
      int r = fl_choice("%s", "Cancel", "No", "Yes", t.c_str());
      a = r == 2 ? ANS_YES : r == 1 ? ANS_NO : ANS_CANCEL;
      break;
    }
    case MsgButtons::RetryCancel:
      a = fl_choice("%s", "Cancel", "Retry", nullptr, t.c_str()) == 1 ? ANS_RETRY : ANS_CANCEL;
      break;
    case MsgButtons::YesNoDefaultNo: a = ask_default_no(ti, t, ic ? ic->label() : "!"); break;
  }
  kit_log("MESSAGE BOX [" + ti + "] " + flat + " -> " + std::to_string(a));
  return a;
}

// "Data files|*.QDX;*.qdx|All files|*.*" -> "Data files (*.{QDX,qdx})\tAll files (*)"
std::string fltk_filter(std::string_view filter) {
  // The parts come in pairs of a description and its patterns. A last description without patterns
  // is passed over by the loop below.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string pats = parts[i + 1], fp;
    std::vector<std::string> list;
    std::string p;
    // The added semicolon ends the last pattern like the others. "*.*" becomes "*" because in FLTK
    // it would leave out names without a dot. Blanks are dropped.
    for (char c : pats + ";") {
      if (c == ';') {
        if (!p.empty()) list.push_back(p == "*.*" ? "*" : p);
        p.clear();
      } else if (c != ' ') {
        p += c;
      }
    }
    if (list.empty()) continue;
    // Several patterns go into braces, so *.a and *.b become {*.a,*.b}; a single one is used as it
    // is.
    fp = list.size() == 1 ? list[0] : "{" + [&] {
      std::string j;
      for (size_t k = 0; k < list.size(); ++k) j += (k ? "," : "") + list[k];
      return j;
    }() + "}";
    std::string desc = parts[i];
    // Brackets and tabs have a meaning in FLTK's filter text, so in the description they turn into
    // blanks.
    for (char& c : desc)
      if (c == '(' || c == ')' || c == '\t') c = ' ';
    if (!out.empty()) out += '\t';
    out += desc + " (" + fp + ")";
  }
  return out.empty() ? "*" : out;
}

bool FltkBackend::choose_file(std::string_view title, std::string_view filter,
                              std::string_view initial, bool save, std::string& path) {
  sync();
  std::string t(title), f = fltk_filter(filter), in(initial);
  // The path is written even when the prepared answer is empty and the call reports a cancel.
  if (!queued_files.empty()) {
    path = queued_files.front();
    queued_files.pop_front();
    kit_log(std::string(save ? "SAVE FILE" : "OPEN FILE") + " [" + t + "] -> " +
            (path.empty() ? "cancel" : path));
    return !path.empty();
  }
  // An empty starting place means the current folder. CREATE lets the user type a name that does
  // not exist yet, which is needed for saving; SINGLE asks for one existing file.
  Fl_File_Chooser fc(in.empty() ? "." : in.c_str(), f.c_str(),
                     save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE, t.c_str());
  fc.show();
  while (fc.shown()) Fl::wait(0.5);
  // Nothing chosen means that the user cancelled, and path then keeps its old value.
  if (fc.count() < 1 || !fc.value()) {
    kit_log(std::string(save ? "SAVE FILE" : "OPEN FILE") + " [" + t + "] -> cancel");
    return false;
  }
  path = fc.value();
  kit_log(std::string(save ? "SAVE FILE" : "OPEN FILE") + " [" + t + "] -> " + path);
  return true;
}

bool FltkBackend::choose_folder(std::string_view title, std::string_view initial, std::string& path) {
  sync();
  std::string t(title), in(initial);
  // Takes its answers from the same queue as choose_file(), so prepared paths have to be in the
  // order of the questions.
  if (!queued_files.empty()) {
    path = queued_files.front();
    queued_files.pop_front();
    return !path.empty();
  }
  const char* r = fl_dir_chooser(t.c_str(), in.empty() ? nullptr : in.c_str(), 0);
  if (!r) return false;
  // The result points into memory that FLTK will use again, so it is copied. The slashes at the
  // end are then removed: "/home/a/" becomes "/home/a", while "/" alone stays.
  path = r;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return true;
}

bool FltkBackend::choose_colour(int initial, int& packed) {
  sync();
  // The chooser starts from these three values and writes the user's choice back into them. On a
  // cancel, packed is not touched.
  uchar r = static_cast<uchar>(red_of(initial)), g = static_cast<uchar>(green_of(initial)),
        b = static_cast<uchar>(blue_of(initial));
  if (!fl_color_chooser("Colour", r, g, b)) return false;
  packed = rgb(r, g, b);
  return true;
}

bool FltkBackend::prompt(std::string_view title, std::string_view text, std::string_view initial,
                         std::string& answer) {
  sync();
  std::string ti(title), t(text), in(initial);
  fl_message_title(ti.c_str());
  const char* r = fl_input("%s", in.c_str(), t.c_str());
  // A null pointer is a cancel. An empty answer is a real one and returns true.
  if (!r) return false;
  answer = r;
  return true;
}

void FltkBackend::view_text(std::string_view title, std::string_view text) {
  sync();
  // viewers closed by the user go first
  for (auto it = viewers_.begin(); it != viewers_.end();) {
    // The Close button just hides a viewer; it is removed here when the next one opens. Any number
    // of viewers may be open, and the program does not wait for them.
    if (!(*it)->shown()) {
      Fl::delete_widget(it->release());
      it = viewers_.erase(it);
    } else {
      ++it;
    }
  }
  auto w = std::make_unique<PlainWindow>(640, 480);
  w->copy_label(std::string(title).c_str());
  auto buf = std::make_unique<Fl_Text_Buffer>();
  buf->text(crlf_to_lf(text).c_str());
  auto* td = new Fl_Text_Display(4, 4, 632, 438);
  td->buffer(buf.get());
  td->textfont(FL_COURIER);
  td->textsize(12);
  auto* close = new Fl_Return_Button(280, 448, 80, 26, "Close");
  close->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
  w->end();
  w->resizable(td);
  w->show();
  viewers_.push_back(std::move(w));
  // The buffers are kept until the backend ends, because a closed window is deleted later than it
  // is dropped from the list. The destructor clears the viewers before the members go, so each
  // display is gone before its buffer.
  viewer_buffers_.push_back(std::move(buf));
}

bool FltkBackend::edit_text(std::string_view title, const std::string& text,
                            const std::function<bool(const std::string&)>& save) {
  sync();
  // What the two buttons and the waiting loop share. FLTK passes it as a bare pointer, so it is
  // declared outside the block that holds the window and outlives it.
  struct State {
    bool saved = false;
    bool closed = false;
    const std::function<bool(const std::string&)>* save = nullptr;
    Fl_Text_Buffer* buf = nullptr;
  } state;
  state.save = &save;
  // the buffer outlives the window that shows it
  auto buf = std::make_unique<Fl_Text_Buffer>();
  buf->text(crlf_to_lf(text).c_str());
  state.buf = buf.get();
  {
    auto w = std::make_unique<PlainWindow>(700, 520);
    w->copy_label(std::string(title).c_str());
    auto* ed = new Fl_Text_Editor(4, 4, 692, 478);
    ed->buffer(buf.get());
    ed->textfont(FL_COURIER);
    ed->textsize(12);
    auto* sv = new Fl_Button(250, 488, 90, 26, "Save");
    sv->callback(
        [](Fl_Widget*, void* d) {
          auto* st = static_cast<State*>(d);
          char* t = st->buf->text();
          std::string contents(t);
          std::free(t);
          // A failed save leaves the window open with the text, so the user can try again. One
          // save that worked is enough for the final answer to be true, even if a later one fails.
          if ((*st->save)(contents)) st->saved = true;
        },
        &state);
    auto* cl = new Fl_Button(360, 488, 90, 26, "Close");
    cl->callback([](Fl_Widget*, void* d) { static_cast<State*>(d)->closed = true; }, &state);
    w->callback([](Fl_Widget*, void* d) { static_cast<State*>(d)->closed = true; }, &state);
    w->end();
    w->resizable(ed);
    w->set_modal();
    w->show();
    ed->take_focus();
    while (!state.closed && w->shown()) Fl::wait(0.5);
    w->hide();
  }
  return state.saved;
}

bool FltkBackend::open_document(const std::string& path) {
  // Looks for the desktop's opener in three fixed folders, in this order, and does not search
  // PATH. The first one that can be run decides the result. Program and path are passed as
  // separate arguments.
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    std::string prog = std::string(dir) + "xdg-open";
    if (::access(prog.c_str(), X_OK) == 0) return os::start_program({prog, path}) > 0;
  }
  kit_log("OPEN DOCUMENT " + path + " (no document viewer found)");
  return false;
}

// ---------------------------------------------------------------- opening the display

Display*& x_display() {
  // Null until open_x() has succeeded. Xlib calls elsewhere test it or come after a window has
  // been shown.
  static Display* d = nullptr;
  return d;
}

bool open_x() {
  const char* name = std::getenv("DISPLAY");
  // An empty DISPLAY is treated like one that is not set, so Xlib is not asked at all.
  if (!name || !*name) return false;
  if (x_display()) return true;  // FLTK keeps its one connection for the process
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  x_display() = d;
  fl_open_display(d);  // FLTK uses this connection (it would end the process on failure)
  return true;
}

// The faces the window draws its texts with, named rather than left to
// whatever the machine's font configuration finds first for "sans", "mono"
// and "serif": the same window on every desktop that has the DejaVu family
// (installed by scripts/setup.sh).  The first letter is the style: blank
// regular, B bold, I italic, P bold italic.
void name_fonts() {
  // Static because FLTK keeps the pointers to the names rather than copying them.
  static const struct {
    Fl_Font font;
    const char* name;
  } faces[] = {
      {FL_HELVETICA, " DejaVu Sans"},        {FL_HELVETICA_BOLD, "BDejaVu Sans"},
      {FL_HELVETICA_ITALIC, "IDejaVu Sans"}, {FL_HELVETICA_BOLD_ITALIC, "PDejaVu Sans"},
      {FL_COURIER, " DejaVu Sans Mono"},     {FL_COURIER_BOLD, "BDejaVu Sans Mono"},
      {FL_COURIER_ITALIC, "IDejaVu Sans Mono"}, {FL_COURIER_BOLD_ITALIC, "PDejaVu Sans Mono"},
      {FL_TIMES, " DejaVu Serif"},           {FL_TIMES_BOLD, "BDejaVu Serif"},
      {FL_TIMES_ITALIC, "IDejaVu Serif"},    {FL_TIMES_BOLD_ITALIC, "PDejaVu Serif"},
      {FL_SCREEN, " DejaVu Sans Mono"},      {FL_SCREEN_BOLD, "BDejaVu Sans Mono"},
  };
  for (const auto& f : faces) Fl::set_font(f.font, f.name);
}

std::unique_ptr<Backend> make_window_backend() {
  // Returning no backend is how a missing display is reported; start() then carries on headless.
  // The fonts, the scheme and the visual are set before any window exists, as FLTK applies them
  // when windows are made and shown.
  if (!open_x()) return nullptr;
  name_fonts();
  Fl::scheme("gtk+");
  Fl::visual(FL_RGB | FL_DOUBLE);
  // the kit's screen size is the real one now: what a maximised root can
  // use below the menu and toolbar, with room for the window frame
  set_headless_screen(Fl::w(), std::max(200, Fl::h() - 40 - kMenuH - kToolH));
  return std::make_unique<FltkBackend>();
}

}  // namespace

bool window_backend_built() { return true; }

// Only stores the function that makes the backend. The display is opened when start() calls it.
void register_window_backend() { set_window_backend_factory(make_window_backend); }
void unregister_window_backend() { set_window_backend_factory(nullptr); }

bool display_available() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  if (x_display()) return true;
  // Opens a connection of its own and closes it again, so asking does not set up FLTK. Once the
  // backend has its connection, that is proof enough and no second one is made.
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

// Headless is chosen before the backend is registered, so the display is not touched at all then.
// Otherwise start() may come back headless when the display cannot be opened: an automatic run
// goes on with that, an interactive one ends.
BackendKind start_for_program(bool interactive) {
  if (std::getenv("ZV_KIT_HEADLESS")) return start(BackendKind::Headless);
  register_window_backend();
  BackendKind k = start(BackendKind::Window);
  if (k != BackendKind::Window && interactive) {
    const char* d = std::getenv("DISPLAY");
    // The message names the display that failed or says that none was set, as the two need
    // different steps from the user.
    std::fprintf(stderr,
                 "ZORVANTIX: cannot open a window: %s.\n"
                 "Start it on a desktop (or under Xvfb), or give a data file and a macro as "
                 "arguments, or set ZV_KIT_HEADLESS=1 for a run without windows.\n",
                 d && *d ? ("the display " + std::string(d) + " cannot be opened").c_str()
                         : "no display (DISPLAY is not set)");
    std::exit(2);
  }
  return k;
}

// ---------------------------------------------------------------- automation

namespace window_test {
namespace {
// Null unless the kit is running with the window backend now, so the functions below can test this
// one result.
FltkBackend* be() { return backend_kind() == BackendKind::Window ? g_be : nullptr; }
// Shows pending changes, draws them, and waits until the X server has carried the drawing out.
// Without the XSync() a picture taken next could still show the old contents.
void flush() {
  if (!g_be) return;
  g_be->sync();
  Fl::flush();
  if (x_display()) XSync(x_display(), False);
}
bool key(int keysym, const char* text) {
  if (!be() || !be()->main()) return false;
  be()->sync();
  DialogView* dv = be()->dialog_view(kCommandDialog);
  if (!dv) return false;
  auto it = dv->widgets.find(1001);
  if (it == dv->widgets.end()) return false;
  // FLTK passes keyboard events on to the widget with the focus, so the command field has to have
  // it first. The event's data lie in global variables of FLTK, and the text must stay valid until
  // handle() returns.
  it->second->take_focus();
  Fl::e_keysym = keysym;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::strlen(text));
  Fl::e_state = 0;
  Fl::handle(FL_KEYBOARD, be()->main());
  return true;
}
// Screen position of a point of a shown window (its own pixel coordinates).
bool root_position(Fl_Window* w, int x, int y, int& rx, int& ry) {
  if (!w->shown()) return false;
  ::Window child = 0;
  Display* d = x_display();
  return XTranslateCoordinates(d, fl_xid(w), DefaultRootWindow(d), x, y, &rx, &ry, &child) != 0;
}

#ifdef ZV_HAVE_XTEST
// True when the server offers the test extension: pointer and keys are then
// the server's own (as a desktop delivers them) rather than events handed to
// the toolkit.
bool real_input() {
  // -1 means not asked yet. The server is asked once and the answer holds for the rest of the
  // process.
  static int have = -1;
  if (have < 0) {
    int ev = 0, err = 0, major = 0, minor = 0;
    have = x_display() && XTestQueryExtension(x_display(), &ev, &err, &major, &minor) ? 1 : 0;
  }
  return have == 1;
}
// Lets the server deliver what the fake input made and the toolkit handle it.
void take_x_events() {
  // The server first has to process the fake input, then its events have to be handled here.
  // Several rounds are run because handling one event can bring further ones.
  XSync(x_display(), False);
  for (int i = 0; i < 5; ++i) Fl::check();
  if (g_be) g_be->sync();
}
#endif

}  // namespace

bool running() { return be() != nullptr; }

void pump(int ms) {
  if (!be()) return;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The body runs before the time is looked at, so even 0 ms gives one round.
  do {
    be()->sync();
    Fl::wait(0.02);
  } while (std::chrono::steady_clock::now() < until);
  flush();
}

bool type_text(std::string_view text) {
  // Sends byte by byte and stops at the first one that cannot be sent; those before it stay in the
  // field.
  for (char c : text) {
    char s[2] = {c, 0};
    if (!key(static_cast<unsigned char>(c), s)) return false;
  }
  return true;
}

bool press_enter() { return key(FL_Enter, "\r"); }

bool click_button(int id) {
  if (!be()) return false;
  be()->sync();
  Fl_Button* b = be()->toolbar_button(id);
  if (!b || !b->window()) return false;
  Fl_Window* w = b->window();
  flush();
  // The event is aimed at the middle of the button, in window and in screen coordinates. Press and
  // release are both needed, as the button acts on the release. A greyed button still gives true
  // here, though FLTK does not run its callback.
  Fl::e_x = b->x() + b->w() / 2;
  Fl::e_y = b->y() + b->h() / 2;
  Fl::e_x_root = w->x() + Fl::e_x;
  Fl::e_y_root = w->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + 1;
  Fl::e_state = FL_BUTTON1;
  Fl::e_is_click = 1;
  Fl::e_clicks = 0;
  Fl::handle(FL_PUSH, w);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, w);
  return true;
}

bool pick_menu(int id) {
  if (!be() || !be()->menubar()) return false;
  be()->sync();
  Fl_Menu_Bar* mb = be()->menubar();
  const Fl_Menu_Item* m = mb->menu();
  for (int i = 0; m && i < mb->size(); ++i) {
    const Fl_Menu_Item& it = m[i];
    // The array also holds submenu titles and the nameless entries that end each level; these are
    // passed over. The callback is compared as well because only entries with menu_cb carry an
    // item id.
    if (!it.label() || it.submenu() || it.callback() != menu_cb) continue;
    if (static_cast<int>(reinterpret_cast<intptr_t>(it.user_data())) != id) continue;
    if (!it.active()) return true;  // a greyed item cannot be picked
    mb->picked(&it);
    return true;
  }
  return false;
}

// An id without a button gives false, the same as a button that is active.
bool button_greyed(int id) {
  if (!be()) return false;
  be()->sync();
  Fl_Button* b = be()->toolbar_button(id);
  return b && !b->active();
}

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
    Fl::flush();
    int rx = 0, ry = 0;
    if (!root_position(b->window(), b->x() + b->w() / 2, b->y() + b->h() / 2, rx, ry)) return false;
    // The real pointer is moved, so the toolkit's own tooltip timing runs as it does for a user.
    // The -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(x_display(), -1, rx, ry, CurrentTime);
    take_x_events();
    return true;
  }
#endif
  Fl::e_x = b->x() + b->w() / 2;
  Fl::e_y = b->y() + b->h() / 2;
  Fl::e_x_root = b->window()->x() + Fl::e_x;
  Fl::e_y_root = b->window()->y() + Fl::e_y;
  Fl::e_state = 0;
  Fl::handle(FL_MOVE, b->window());
  return true;
}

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

// 0 stands for the main window. The position is asked of the X server, since the window may lie
// inside a frame of the window manager. A dialog shown inside a pane has no window and gives
// false.
bool window_place(int dialog, int& x, int& y, int& w, int& h) {
  if (!be()) return false;
  be()->sync();
  Fl_Window* win = nullptr;
  if (dialog == 0) {
    win = be()->main();
  } else if (DialogView* dv = be()->dialog_view(dialog)) {
    win = dv->win.get();
  }
  if (!win || !win->shown()) return false;
  Fl::flush();
  if (!root_position(win, 0, 0, x, y)) return false;
  w = win->w();
  h = win->h();
  return true;
}

std::string tooltip_visible() {
  if (!be()) return {};
  be()->sync();
  // FLTK names the widget already while it is waiting to show the tip, so the tip's own window is
  // looked for as well.
  Fl_Widget* w = Fl_Tooltip::current();
  if (!w || !w->tooltip()) return {};
  // the tip's own small window (override-redirect, like a menu) is up
  for (Fl_Window* t = Fl::first_window(); t; t = Fl::next_window(t))
    if (t->override() && t->visible() && t != be()->main()) return w->tooltip();
  return {};
}

bool resize_main(int width, int height) {
  if (!be() || !be()->main()) return false;
  be()->sync();
  // Goes through MainWindow::resize() like a drag of the frame, so the kit's root is resized and
  // an event is queued.
  be()->main()->size(width, height);
  flush();
  return true;
}

namespace {
// A shown window as it is on the screen (read from the screen, so that
// windows above it are in the picture as the user sees them).
bool grab_window(Fl_Window* w, Image& img) {
  if (!w || !w->shown()) return false;
  flush();
  Display* d = fl_display;
  ::Window root = RootWindow(d, fl_screen), child = 0;
  int rx = 0, ry = 0;
  XTranslateCoordinates(d, fl_xid(w), root, 0, 0, &rx, &ry, &child);
  int sw = DisplayWidth(d, fl_screen), sh = DisplayHeight(d, fl_screen);
  // The picture is cut at the right and lower edge of the screen, as the server refuses an area
  // beyond it. A window that starts left of or above the screen is not taken.
  int W = std::min(w->w(), sw - rx), H = std::min(w->h(), sh - ry);
  if (W <= 0 || H <= 0 || rx < 0 || ry < 0) return false;
  XImage* xi = XGetImage(d, root, rx, ry, static_cast<unsigned>(W), static_cast<unsigned>(H),
                         AllPlanes, ZPixmap);
  if (!xi) return false;
  // Finds how far a colour has to be shifted down: the mask 0xFF0000 gives 16. The layout is taken
  // from the image because it depends on the display. An empty mask gives 0 and does not loop.
  auto shift = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
  };
  int rs = shift(xi->red_mask), gs = shift(xi->green_mask), bs = shift(xi->blue_mask);
  img.width = W;
  img.height = H;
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

bool screenshot(Image& img, int& client_x, int& client_y) {
  if (!be() || !be()->main() || !be()->main()->shown()) return false;
  if (!grab_window(be()->main(), img)) return false;
  // Tells where the root's drawing surface starts inside the picture, so a caller can turn its own
  // coordinates into pixels of the image.
  client_x = 0;
  client_y = be()->client_y();
  return true;
}

std::string status_shown() { return be() ? be()->status_label() : std::string(); }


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
// Passed to the timeout as a pointer to a local of menu_screenshot(), which stays alive while the
// menu is open.
struct MenuShot {
  Image* img = nullptr;
  bool took = false;
};
// Runs while the menu is open: its picture, then Escape closes it.
void menu_shot_cb(void* d) {
  auto* s = static_cast<MenuShot*>(d);
  s->took = grab_window(be()->main(), *s->img);
  Fl::e_keysym = FL_Escape;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  // An open menu has grabbed all input, so Escape is sent to the grabbing window. This ends
  // pulldown() and lets menu_screenshot() go on.
  if (Fl_Window* g = Fl::grab()) Fl::handle(FL_KEYBOARD, g);
}
}  // namespace

bool menu_screenshot(std::string_view title, Image& img) {
  if (!be() || !be()->menubar() || !be()->main() || !be()->main()->shown()) return false;
  be()->sync();
  Fl_Menu_Bar* mb = be()->menubar();
  const Fl_Menu_Item* t = mb->find_item(std::string(title).c_str());
  if (!t || !t->submenu()) return false;
  MenuShot shot{&img, false};
  // Set before the menu opens, because pulldown() runs its own event loop and does not return
  // until the menu is closed.
  Fl::add_timeout(0.5, menu_shot_cb, &shot);
  // as the menu bar opens a title picked by its shortcut
  mb->menu()->pulldown(mb->x(), mb->y(), mb->w(), mb->h(), t, mb, nullptr, 1);
  // If the menu closed before its time, the timeout is still pending and would write to a local
  // that no longer exists.
  Fl::remove_timeout(menu_shot_cb, &shot);
  return shot.took;
}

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
    // The reverse of what SurfaceView::handle() does: the view's corner and its title strip are
    // added, so x and y are counted in the picture as in the events.
    if (!root_position(w, v->x() + x, v->y() + v->title_h + y, rx, ry)) return false;
    Display* d = x_display();
    // The pointer is moved for each kind of event, and the button follows if one is asked for. For
    // a move this is all that happens.
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    if (type == EV_MOUSE_DOWN) XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    if (type == EV_MOUSE_UP) XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    take_x_events();
    return true;
  }
#endif
  Fl::e_x = v->x() + x;
  Fl::e_y = v->y() + v->title_h + y;
  Fl::e_x_root = w->x() + Fl::e_x;
  Fl::e_y_root = w->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + button;
  Fl::e_state = type == EV_MOUSE_UP ? 0 : (type == EV_MOUSE_MOVE ? FL_BUTTON1 : FL_BUTTON1);
  // Without the server's help a move is passed as a drag, so it reaches the program with the
  // button number. The event goes straight to the view and not through the window.
  int e = type == EV_MOUSE_DOWN ? FL_PUSH : type == EV_MOUSE_UP ? FL_RELEASE : FL_DRAG;
  return v->handle(e) != 0;
}

std::vector<std::string> list_shown(int dialog, int field) {
  std::vector<std::string> out;
  if (!be()) return out;
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  if (!dv) return out;
  auto it = dv->widgets.find(field);
  if (it == dv->widgets.end()) return out;
  if (dv->kinds[field] == FieldKind::List) {
    auto* b = static_cast<Fl_Browser*>(it->second);
    for (int i = 1; i <= b->size(); ++i) out.emplace_back(b->text(i) ? b->text(i) : "");
  } else if (dv->kinds[field] == FieldKind::Option) {
    auto* c = static_cast<Fl_Choice*>(it->second);
    // The last element of an FLTK menu is an end mark without a label, which the test leaves out.
    for (int i = 0; i < c->size(); ++i) {
      const Fl_Menu_Item& m = c->menu()[i];
      if (m.label()) out.emplace_back(m.label());
    }
  }
  return out;
}

std::string text_shown(int dialog, int field) {
  if (!be()) return {};
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  if (!dv) return {};
  auto it = dv->widgets.find(field);
  if (it == dv->widgets.end()) return {};
  switch (dv->kinds[field]) {
    case FieldKind::String:
    case FieldKind::Integer:
    case FieldKind::Real: return static_cast<Fl_Input*>(it->second)->value();
    case FieldKind::Text: {
      auto b = dv->buffers.find(field);
      if (b == dv->buffers.end()) return {};
      char* t = b->second->text();
      std::string r = t ? t : "";
      std::free(t);
      return r;
    }
    // Other kinds are shown through their label, so for a list or a slider, which have none, the
    // answer is empty.
    default: return it->second->label() ? it->second->label() : "";
  }
}

// The numbers are counted from the corner of the FLTK window that holds the field. For a dialog in
// the command bar that is the main window.
bool control_box(int dialog, int field, int& x, int& y, int& w, int& h) {
  if (!be()) return false;
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  if (!dv) return false;
  auto it = dv->widgets.find(field);
  if (it == dv->widgets.end()) return false;
  x = it->second->x();
  y = it->second->y();
  w = it->second->w();
  h = it->second->h();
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
    const KeySym sym = c == '\n' ? XK_Return : c == '\t' ? XK_Tab : static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode kc = XKeysymToKeycode(d, sym);
    // A character that no key of this keyboard gives ends the call; the keys before it have been
    // sent by then.
    if (kc == 0) return false;
    // a character on the key's second level needs Shift held
    const bool shifted = XkbKeycodeToKeysym(d, kc, 0, 0) != sym && XkbKeycodeToKeysym(d, kc, 0, 1) == sym;
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    // Done after each character so that the toolkit has dealt with it, including a change of focus
    // by Tab or Enter, before the next one comes.
    take_x_events();
  }
  return true;
#else
  (void)text;
  return false;
#endif
}

bool choose_in_dialog(int dialog, int field, int value) {
  if (!be()) return false;
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  if (!dv) return false;
  auto it = dv->widgets.find(field);
  if (it == dv->widgets.end()) return false;
  Fl_Widget* w = it->second;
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
  // Setting a value does not run the callback in FLTK, so it is called here. From there on
  // everything goes the way of a user's choice, through field_cb() and the kit.
  w->do_callback();
  return true;
}

bool step_in_dialog(int dialog, int field, int direction, bool large) {
  if (!be()) return false;
  be()->sync();
  if (!be()->dialog_view(dialog)) return false;
  user_stepped(dialog, field, direction, large);
  return true;
}

bool type_in_dialog(int dialog, int field, std::string_view text) {
  if (!be()) return false;
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  if (!dv) return false;
  auto it = dv->widgets.find(field);
  if (it == dv->widgets.end()) return false;
  // Checks that the field is a one-line input. A text editor or a label gives a null pointer and
  // the call is refused.
  auto* in = dynamic_cast<Fl_Input*>(it->second);
  if (!in) return false;
  in->value(std::string(text).c_str());
  in->do_callback();
  return true;
}

bool press_dialog_button(int dialog, int button) {
  if (!be()) return false;
  be()->sync();
  DialogView* dv = be()->dialog_view(dialog);
  if (!dv) return false;
  auto it = dv->widgets.find(button);
  if (it == dv->widgets.end()) return false;
  // active_r() also looks at the groups around the button. A greyed one counts as found and gives
  // true, but its callback is not run.
  if (it->second->active_r()) it->second->do_callback();
  return true;
}

// An empty path prepares a cancel for the next file or folder question.
bool queue_file(std::string_view path) {
  if (!be()) return false;
  be()->queued_files.emplace_back(path);
  return true;
}
bool queue_answer(int answer) {
  if (!be()) return false;
  be()->queued_answers.push_back(answer);
  return true;
}

// The function is moved to the heap because it has to outlive this call, and it runs once. As
// FLTK's timeouts also run inside modal loops, it can act on a dialog the program is waiting for.
bool after(int ms, std::function<void()> fn) {
  if (!be() || !fn) return false;
  auto held = std::make_unique<std::function<void()>>(std::move(fn));
  Fl::add_timeout(ms / 1000.0, [](void* d) {
    // the timeout owns the function from here
    std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(d));
    (*f)();
  }, held.release());
  return true;
}
}  // namespace window_test

#endif  // ZV_HAVE_FLTK

}  // namespace kit

#ifdef ZV_HAVE_FLTK
// Font look-ups of the window system keep caches for the whole process; the
// leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

#pragma once
// The window backend's own declarations, shared by its files (kit/fltk/ and
// kit/window_fltk.cpp) and seen nowhere else: the FLTK widgets that show
// the kit's windows and dialog fields, and the backend object that keeps
// them.  Included only where ZV_HAVE_FLTK is defined.
// the kit's own headers first: the X headers define names such as None
#include "kit/window.h"
#include "kit/internal.h"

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
#include <FL/Fl_Menu_Window.H>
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


namespace kit::fltk {
using namespace detail;

constexpr int kMenuH = 25;
constexpr int kToolH = 28;
constexpr int kStatusH = 20;  // the kit keeps this strip at the bottom of the root
constexpr int kTitleBarH = 30;  // what a window manager adds above a window (about)
constexpr int kCommandDialog = 101;
constexpr int kTabH = 24;  // the tab strip above a tab control's pages

class FltkBackend;
Display*& x_display();  // the connection FLTK uses (opened with the backend)
extern FltkBackend* g_be;
bool field_enabled_in(int dialog, int field);
// What the user did in a field of a shown dialog (defined with the dialogs).
void user_typed(int dialog, int field, const char* text);
void user_stepped(int dialog, int field, int direction, bool large);

struct Icon {
  std::vector<unsigned char> on, off;  // RGB, normal and greyed
  std::unique_ptr<Fl_RGB_Image> img, deimg;
};

// Defined with the drawing (fltk/drawing.cpp).
Icon& icon_for(int id);
std::string crlf_to_lf(std::string_view s);
void draw_surface(int handle, int X, int Y, int maxw, int maxh);
// Defined with the events (fltk/events.cpp).
void take_keyboard(Fl_Window* w);
int dispatch_event(int e, Fl_Window* w);
void main_close_cb(Fl_Widget*, void*);
void menu_cb(Fl_Widget* w, void*);
void tool_cb(Fl_Widget* w, void* data);
// Defined with the file chooser (fltk/chooser.cpp): the modal chooser (the
// filter in the toolkit's form) of a file, or of a folder (folders); false
// when cancelled.
bool run_file_chooser(const std::string& title, const std::string& filter, const std::string& initial, bool save,
                      std::string& path, bool folders = false);

// Runs fn with `dialog` as the kit's current dialog, then restores the
// program's current dialog.
template <class F>
void with_dialog(int dialog, F fn) {
  int keep = current_dialog();
  if (!dialog_select(dialog)) {
    last_error();
    return;
  }
  fn();
  if (keep >= 0 && keep != dialog) dialog_select(keep);
}

// ---------------------------------------------------------------- widgets
// A graphics pane or child surface: the kit's picture of the window.
class SurfaceView : public Fl_Widget {
 public:
  SurfaceView(int handle, int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H), handle_(handle) {}
  int handle_;
  int title_h = 0;
  std::string title;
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
        on_step(k == FL_Up || k == FL_Page_Up ? 1 : -1, k == FL_Page_Up || k == FL_Page_Down);
        return 1;
      }
    }
    const bool arriving = e == FL_FOCUS && Fl::focus() != this;
    int r = Fl_Input::handle(e);
    // Coming in from the keyboard (the dialog opening, Tab) selects the
    // whole contents, so that typing replaces them: a field filled to its
    // length (an entry of blanks) would otherwise take no key.  A click
    // places the cursor where it is pressed.  A field that had the keys
    // when its window lost them gets them back as it was, cursor and
    // selection kept: a window manager may hand the window the keys back
    // (its focus following the pointer) after the first keys typed there
    // already arrived, and selecting them would have the next key replace
    // them.
    if (arriving && Fl::event() != FL_PUSH && !left_with_window_) position(size(), 0);
    if (e == FL_FOCUS) left_with_window_ = false;
    if (e == FL_UNFOCUS) {
      // no widget has the keys now: the window lost them, not this field
      left_with_window_ = Fl::focus() == nullptr;
      if (on_leave) on_leave();
    }
    return r;
  }

 private:
  bool left_with_window_ = false;
};

// A trackbar: a slider with tick marks beside it; arrow keys move it by the
// line step, Page Up/Down by the page step.
class TrackBar : public Fl_Slider {
 public:
  TrackBar(int X, int Y, int W, int H, bool vertical) : Fl_Slider(X, Y, W, H), vertical_(vertical) {
    type(vertical ? FL_VERT_NICE_SLIDER : FL_HOR_NICE_SLIDER);
    step(1);
  }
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
    if (tick > 0 && hi > lo && (hi - lo) / tick <= 400) {
      fl_color(FL_DARK3);
      const double knob = 10;  // about half the nice slider's knob
      for (double v = lo; v <= hi + 1e-9; v += tick) {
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
      bool up = vertical_ ? (k == FL_Down || k == FL_Page_Down) : (k == FL_Right || k == FL_Page_Down);
      bool down = vertical_ ? (k == FL_Up || k == FL_Page_Up) : (k == FL_Left || k == FL_Page_Up);
      if (up || down) {
        on_step(up ? 1 : -1, k == FL_Page_Up || k == FL_Page_Down);
        return 1;
      }
    }
    int sx, sy, sw, sh;
    track(sx, sy, sw, sh);
    if (e == FL_PUSH || e == FL_DRAG || e == FL_RELEASE)
      return Fl_Slider::handle(e, sx + Fl::box_dx(box()), sy + Fl::box_dy(box()),
                               sw - Fl::box_dw(box()), sh - Fl::box_dh(box()));
    return Fl_Slider::handle(e);
  }

 private:
  // the slider's own part of the widget (the rest holds the ticks)
  void track(int& sx, int& sy, int& sw, int& sh) const {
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

// A toolbar button: reached with Tab it shows the focus box (and Space or
// Enter presses it); a click leaves no focus box on it.
class ToolButton : public Fl_Button {
 public:
  ToolButton(int X, int Y, int W, int H) : Fl_Button(X, Y, W, H) { clear_visible_focus(); }
  int handle(int e) override {
    if (e == FL_UNFOCUS) clear_visible_focus();
    return Fl_Button::handle(e);
  }
};

class MainWindow : public Fl_Double_Window {
 public:
  MainWindow(int W, int H) : Fl_Double_Window(W, H) {}
  void resize(int X, int Y, int W, int H) override;
  int handle(int e) override;
};


class PlainWindow : public Fl_Double_Window {
 public:
  PlainWindow(int W, int H) : Fl_Double_Window(W, H) {}
  std::function<void()> on_close;
  // a dialog takes the keyboard when it is first drawn (it is mapped then)
  bool wants_keyboard = false;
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
  unsigned long shown_seq = 0;  // when its window was shown (the newest holds the program)
  int modal_result = 0;
  // the text buffers outlive the widgets that show them (declared first)
  std::vector<std::unique_ptr<Fl_Text_Buffer>> own_buffers;
  std::map<int, Fl_Text_Buffer*> buffers;
  std::unique_ptr<PlainWindow> win;  // own window (null when hosted in the command bar)
  Fl_Group* host = nullptr;          // where the widgets live
  std::map<int, Fl_Widget*> widgets;
  std::map<int, FieldKind> kinds;
  std::vector<int> pages;           // page dialogs shown in this dialog's tabs
  int owner = 0;                    // of a page: the dialog whose tab shows it
  std::map<int, std::vector<std::string>> list_shown;  // list box entries shown
  // A line below the controls of a dialog without a field to type in (the
  // About box) that shows a line typed while it is up (null until then).
  Fl_Box* typed_note = nullptr;
};

struct ToolbarView {
  int toolbar_id = 0;
  int width = 0;  // the width its buttons were fitted into (0: none)
  std::map<int, Fl_Button*> buttons;
};

class FltkBackend final : public Backend {
 public:
  FltkBackend() {
    g_be = this;
    Fl::event_dispatch(dispatch_event);
  }
  ~FltkBackend() override {
    Fl::event_dispatch(nullptr);
    hide_refusal_tip();
    refusal_win_.reset();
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

  void window_opened(int) override { layout_dirty_ = true; }
  bool root_frame(int& x, int& y, int& w, int& h, int& sw, int& sh) override {
    Window* r = win(kRootWindow);
    if (!r) return false;
    // The frame the main window will have: menu, toolbar and graphics, plus
    // the window manager's title bar above.
    x = main_ ? main_->x() : 0;
    y = main_ ? main_->y() : 0;
    w = r->surf->w;
    h = kTitleBarH + kMenuH + (r->toolbar ? toolbar_rows(r->toolbar, w) : 1) * kToolH + r->surf->h;
    sw = Fl::w();
    sh = Fl::h();
    return true;
  }
  int child_chrome_height(int toolbar_id) override { return kTitleBarH + (toolbar_id ? kToolH : 0); }
  void window_closed(int h) override {
    layout_dirty_ = true;
    if (h == kRootWindow && main_) main_->hide();
    if (auto it = children_.find(h); it != children_.end()) {
      drop_child(it);
      focus_back_ = true;  // the command bar has the keys again once nothing holds them
    }
    child_views_.erase(h);
    child_toolbars_.erase(h);
  }
  // A child window shown or put away (the Animation Control's X, or its
  // window-manager close) leaves the keys with the command bar: without it
  // they stay with the hidden window or whatever lies under the pointer.
  void child_visibility(int) override {
    layout_dirty_ = true;
    want_command_focus();
  }
  // The command bar takes the keys again once no other window of the
  // program is up (after a dialog, a box, a chooser, its own buttons).
  void want_command_focus() { focus_back_ = true; }
  void give_command_focus();
  // A number field refused what was typed: the field shows what it holds
  // again and says why in a tip just below it, shown at once.  The tip goes
  // when a text is taken, when the field is left or after a few seconds.
  void key_refused(int dialog, int field, const std::string& why);
  // A value refused by the program (at the dialog's OK): shown as a typed
  // one is.
  // The field has the keys then, for the person to mend its value.
  void field_refused(int dialog, int field, const std::string& why) override {
    if (DialogView* dv = dialog_view(dialog))
      if (auto it = dv->widgets.find(field); it != dv->widgets.end()) it->second->take_focus();
    key_refused(dialog, field, why);
  }
  // A text taken: a refusal's tip goes.
  void key_taken(int, int) { hide_refusal_tip(); }
  // The text of the refusal tip that is up ("" when none is).
  std::string refusal_tip() const;
  // Only the tests call it: the window tests' automation reads the refusal tip's place through it.
  Fl_Window* refusal_window() const { return refusal_win_.get(); }
  // Escape typed outside the program's dialogs: the last one shown is
  // closed as its close button does.
  void escape_to_dialog() {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
      DialogView* dv = it->second.get();
      if (dv && dv->win && dv->win->shown() && dv->win->visible() && dv->id != kCommandDialog) {
        dv->win->do_callback();
        return;
      }
    }
  }
  // The close button of a child window: hidden when it asks for that, else
  // a close event for the program.
  void child_close_requested(int h) {
    Window* w = win(h);
    if (w && w->hide_on_close) {
      w->hidden = true;
      if (auto it = children_.find(h); it != children_.end()) it->second->hide();
      focus_back_ = true;
      layout_dirty_ = true;
      return;
    }
    close_requested(h);
  }
  void window_updated(int h) override {
    if (auto it = views_.find(h); it != views_.end()) it->second->redraw();
    if (h == kRootWindow && root_view_) root_view_->redraw();
    if (auto it = child_views_.find(h); it != child_views_.end()) it->second->redraw();
  }
  void items_changed() override { items_dirty_ = true; }
  void status_changed() override {
    if (status_) {
      status_text_ = " " + status_text(1);
      status_->copy_label(status_text_.c_str());
      status_->redraw();
    }
  }
  void dialog_shown(int d, bool modal) override;
  void keep_above_main(Fl_Window* w);
  void raise_dialogs();
  // The window that holds the program while it is up: a modal box or
  // chooser, a selection window, else the newest dialog of the program
  // with its own window; null when none is up.  The main window and the
  // other child windows take no pointer or keys meanwhile.
  Fl_Window* holding_window();
  // True for the window of a dialog shown beside the command bar (the
  // program goes on reading commands while it is up).
  bool beside_window(const Fl_Window* w) const;
  // Of a dialog shown beside the command bar without a field to type in
  // (a file's listing): its id, else 0.  Keys typed there belong to the
  // command bar.
  int beside_without_entry(const Fl_Window* w) const;
  // The command bar's edit field (null while the command bar is not built).
  Fl_Widget* command_field() {
    DialogView* dv = dialog_view(kCommandDialog);
    if (!dv) return nullptr;
    auto f = dv->widgets.find(1001);
    return f == dv->widgets.end() ? nullptr : f->second;
  }
  // True for a child window built around a toolbar alone (the Animation
  // Control): it has nothing to type into.
  bool toolbar_child(const Fl_Window* w) const {
    for (auto& [h, cw] : children_)
      if (cw.get() == w) return toolbar_only(h);
    return false;
  }
  bool toolbar_only(int handle) const {
    auto it = child_toolbars_.find(handle);
    return it != child_toolbars_.end() && !it->second.buttons.empty();
  }
  // Keys that reached a window with nothing to type into, handed to the
  // command bar's field; false when it cannot take them (not built, or a
  // window holds the program).
  bool keys_to_command_field(int e);
  // Of a dialog's window without a field to type in: its id, else 0.  With
  // lists_take_text false a list counts as no such field (a list takes its
  // arrows and Enter, never a letter: the Change File list).
  int dialog_without_entry(const Fl_Window* w, bool lists_take_text = true) const;
  // A line typed while a box with nothing to type into holds the program
  // (a message box, the About box, a dialog of lists only such as the
  // Change File list) is the command bar's: its characters
  // go into the command field (seen there behind the box), its Enter keeps
  // it for the box's end, and the line runs once no box holds the program.
  // Enter with nothing typed since the box came up, Escape, Tab and the
  // arrows are the box's.  A question keeps its Enter (its default answer)
  // and says the keys typed at it are not taken.  True when the key was
  // taken so.
  bool typed_ahead(int e);
  // The note line of a dialog's window that shows a typed line, made the
  // first time one is typed there (null: no dialog of the kit's).
  Fl_Box* dialog_typed_note(Fl_Window* w);
  // A message box of the kit is up in this window (null: none); `note`
  // is its line above its buttons that shows a line typed meanwhile;
  // `question`: it asks (more than one button), and keys typed at it are
  // said not taken instead (it wants its answer first, Enter its default).
  void message_box_up(Fl_Window* w, Fl_Box* note, bool question) {
    box_up_ = w;
    box_note_ = note;
    box_question_ = question;
    not_taken_.clear();
  }
  Fl_Window* message_box_window() const { return box_up_; }
  Fl_Box* message_box_note() const { return box_note_; }
  // The line of the box or dialog holding the program that shows a line
  // typed meanwhile (null: none shown).
  Fl_Box* held_note();
  bool message_box_question() const { return box_question_; }
  // The line kept while a box was up, run now that none holds the program.
  void run_kept_line();
  // Tab or Shift+Tab with the keys in the main window: the keys go to the
  // next (previous) visible control of the command bar and the toolbar,
  // round to the command field again.  False when the keys are elsewhere.
  bool tab_in_main(bool back);
  // The default button of a dialog, of the dialog whose tab shows it for a
  // page: pressed as a click does.  False when there is none.
  bool press_default(int dialog);
  // True for the main window and the child windows (not dialogs, boxes,
  // menus or tips).
  bool main_or_child(const Fl_Window* w) const {
    if (w == main_.get()) return w != nullptr;
    for (auto& [h, cw] : children_)
      if (cw.get() == w) return true;
    return false;
  }
  void dialog_hidden(int d) override;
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
    DialogView* v = dialog_view(d);
    int f = page_frame(d);
    last_error();
    DialogView* fv = f > 0 ? dialog_view(f) : nullptr;
    if ((v && v->modal) || (fv && fv->modal)) return;
    push(ev);
  }
  void sync();
  void root_resized(int W, int H);
  void close_requested(int handle) {
    Event e;
    e.type = kEvClose;
    e.v[0] = handle;
    push(e);
  }
  void item_pressed(int id) {
    if (!item_state(id, ItemState::Enabled)) return;  // greyed: nothing happens
    Event e;
    e.type = kEvMenu;
    e.v[0] = kRootWindow;
    e.v[1] = id;
    push(e);
  }
  void button_pressed(DialogView& dv, int id);

  // -- automation
  MainWindow* main() { return main_.get(); }
  // Only the tests call it: the window tests' automation reaches the menu bar through it.
  Fl_Menu_Bar* menubar() { return menubar_; }
  // Only the tests call it: the window tests' automation reaches a toolbar button through it.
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
  // Only the tests call it: the window tests' automation reaches the child window through it.
  Fl_Window* child_window(int h) {
    auto it = children_.find(h);
    return it == children_.end() ? nullptr : it->second.get();
  }
  // Only the tests call it: the window tests' automation reaches a pane's view through it.
  SurfaceView* surface_view(int h) {
    if (auto it = views_.find(h); it != views_.end()) return it->second;
    if (auto it = child_views_.find(h); it != child_views_.end()) return it->second;
    return nullptr;
  }
  DialogView* dialog_view(int d) {
    auto it = dialogs_.find(d);
    return it == dialogs_.end() ? nullptr : it->second.get();
  }
  // Only the tests call it: the window tests' automation reads the status bar with it.
  std::string status_label() const { return status_text_; }
  // Only the tests call it: the window tests' automation reads where the panes start with it.
  int client_y() const { return client_y_; }
  bool in_layout = false;
  // Answers that come from elsewhere than the user, when set (the window
  // tests give them): the button of a message box, the path of a file or
  // folder chooser (empty: cancelled); false when none is given and the
  // user is asked.
  std::function<bool(int& answer)> given_answer;
  std::function<bool(std::string& path)> given_path;

 private:
  void ensure_main();
  void relayout();
  void rebuild_menu();
  // width > 0: the buttons are fitted into that many pixels.
  void build_toolbar(Fl_Group* parent, ToolbarView& tv, int toolbar_id, int X, int Y, int width = 0);
  // the rows the toolbar takes when fitted into width pixels
  int toolbar_rows(int toolbar_id, int width) const;
  void update_toolbar(ToolbarView& tv);
  void build_dialog(DialogView& dv, const DialogRes& res, int X, int Y);
  void refresh_dialog(DialogView& dv);
  // a child window goes, with the dialogs shown in its panes
  void drop_child(std::map<int, std::unique_ptr<PlainWindow>>::iterator it) {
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
  std::string status_text_;
  std::string title_;
  int client_y_ = 0;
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
  std::deque<Event> queue_;
  bool layout_dirty_ = true;
  bool items_dirty_ = true;
  bool focus_command_ = false;
  bool focus_back_ = false;
  unsigned long shown_seq_ = 0;
  // a number field's refusal: the tip's window, its field and when it went up
  std::unique_ptr<Fl_Menu_Window> refusal_win_;
  std::unique_ptr<Fl_Widget_Tracker> refusal_field_;
  bool refusal_had_focus_ = false;
  bool refusal_below_ = true;  // the tip lies below its field (else above it)
  std::chrono::steady_clock::time_point refusal_since_;
  void hide_refusal_tip();
  static void refusal_tip_check(void* be);
  // a line typed while a box was up: the box typed at, and the line kept
  Fl_Window* box_up_ = nullptr;
  Fl_Box* box_note_ = nullptr;
  bool box_question_ = false;
  std::string not_taken_;  // keys typed at a question
  const Fl_Window* typed_at_ = nullptr;
  bool line_kept_ = false;
};


}  // namespace kit::fltk

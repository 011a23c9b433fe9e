// The window backend's events: pointer and keys in the graphics panes,
// the main window's own handling, menu and toolbar callbacks, the keyboard
// for new dialogs and the wait for the next kit event.
#include "kit/fltk/backend.h"

#ifdef ZV_HAVE_FLTK
namespace kit::fltk {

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
  if (kids) XFree(kids);
  if (parent == root) {
    XSetInputFocus(d, fl_xid(w), RevertToPointerRoot, CurrentTime);
    return;
  }
  // A manager whose keys follow the pointer (twm) gives them to nobody while
  // the pointer rests off the program's windows (as it may at the start): a
  // window the program waits on takes them then, else the first chooser or
  // box took no key until the pointer was moved onto it.
  // The same while the pointer rests on another window of the program (the
  // main window beside a dialog just opened): the manager gave the keys to
  // that window, and Enter meant for the dialog went there.  (A dialog the
  // program waits on is shown modeless, and holds the program all the same.)
  if (!w->modal() && !(g_be && g_be->holding_window() == w)) return;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  bool ours = false;
  for (Fl_Window* o = Fl::first_window(); o && !ours; o = Fl::next_window(o))
    ours = o != w && o->shown() && fl_xid(o) == focus;
  if (focus == 0 || focus == PointerRoot || focus == root || ours)
    XSetInputFocus(d, fl_xid(w), RevertToPointerRoot, CurrentTime);
}

namespace {

// The control the person gave the keys to: one pressed with the pointer, or
// reached with Tab or an arrow key.  A button that took the keys by itself
// (the default button of a box or dialog as it opened) is not pressed by a
// space: a line typed for the command bar while a box is up would press it
// at its first blank and the rest of the line would run as a command.
std::unique_ptr<Fl_Widget_Tracker>& person_focus() {
  static std::unique_ptr<Fl_Widget_Tracker> t;
  return t;
}

bool focus_moving_key(int key) {
  return key == FL_Tab || key == FL_Left || key == FL_Right || key == FL_Up || key == FL_Down;
}

// A space for a button the person did not give the keys to.
bool space_unasked(int e) {
  if ((e != FL_KEYBOARD && e != FL_KEYUP) || Fl::event_key() != ' ') return false;
  Fl_Widget* f = Fl::focus();
  if (!f || !dynamic_cast<Fl_Button*>(f)) return false;
  const auto& t = person_focus();
  return !t || t->widget() != f;
}

int dispatch_inner(int e, Fl_Window* w);

bool plain_key(int e) {
  return e == FL_KEYBOARD && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
}

// Enter on a push button the person gave the keys to (with Tab, an arrow
// key or the pointer) presses that button, as Space does: Cancel reached
// with Tab cancels.  Anywhere else Enter presses the default button.  A
// button of a window that cannot take keys now (another holds the program)
// is left alone.
bool enter_on_button(int e) {
  if (!plain_key(e) || (Fl::event_state() & FL_SHIFT)) return false;
  if (Fl::event_key() != FL_Enter && Fl::event_key() != FL_KP_Enter) return false;
  auto* b = dynamic_cast<Fl_Button*>(Fl::focus());
  if (!b || dynamic_cast<Fl_Light_Button*>(b) || b->type() != FL_NORMAL_BUTTON || !b->active_r() || !b->visible_r())
    return false;
  const auto& t = person_focus();
  if (!t || t->widget() != b) return false;
  if (g_be)
    if (Fl_Window* hold = g_be->holding_window(); hold && b->top_window() != hold) return false;
  Fl_Widget_Tracker alive(b);
  b->set_changed();
  if (b->when() & FL_WHEN_RELEASE) b->do_callback();
  if (!alive.deleted()) b->redraw();
  return true;
}

}  // namespace

int dispatch_event(int e, Fl_Window* w) {
  if (g_be && g_be->typed_ahead(e)) return 1;
  if (space_unasked(e)) return 1;
  if (enter_on_button(e)) return 1;
  const bool tab = g_be && w && w == g_be->main() && plain_key(e) && Fl::event_key() == FL_Tab &&
                   g_be->tab_in_main((Fl::event_state() & FL_SHIFT) != 0);
  const int r = tab ? 1 : dispatch_inner(e, w);
  // (a press the holding window's owner refused leaves the keys where they were)
  Fl_Widget* f = Fl::focus();
  if (f && ((e == FL_PUSH && Fl::pushed() == f) || (e == FL_KEYBOARD && focus_moving_key(Fl::event_key()))))
    person_focus() = std::make_unique<Fl_Widget_Tracker>(f);
  return r;
}

namespace {

// Every event of the toolkit passes here.  While a window holds the program
// (a dialog it waits on, a box, a selection window), the main window and
// the other child windows take nothing: keys typed there (a window manager
// whose focus follows the pointer, or none at all, sends them to the window
// under the pointer) go to the holding window instead of the command bar,
// where they would be read later as part of a command; a press there
// brings the holding window back on top instead of opening a menu the
// program is not listening to.
int dispatch_inner(int e, Fl_Window* w) {
  // A key no control took comes back as a shortcut; while a window holds
  // the program it is that window's (Enter its default button).  The
  // toolkit offers a shortcut to the widget under the pointer first: with
  // the pointer resting on the main window, the command bar's GO took the
  // Enter meant for the dialog (a dialog whose radio button had the keys).
  if (g_be && w && e == FL_SHORTCUT) {
    Fl_Window* hold = g_be->holding_window();
    if (hold && (w == hold || g_be->main_or_child(w))) {
      if (hold->handle(FL_SHORTCUT)) return 1;
      // Escape closes the holding window as the toolkit does; nothing
      // else reaches the windows below it
      return Fl::event_key() == FL_Escape ? Fl::handle_(e, hold) : 1;
    }
  }
  // Keys typed into a listing shown beside the command bar (it has nothing
  // to type into: a window manager whose focus follows the pointer, or none
  // at all, sends them to the window under the pointer) are the command
  // bar's: the program reads the command bar while the listing is up, and
  // the listing's Enter would close it and lose the typed line.  Escape
  // still closes the listing.  The same for a window of buttons alone (the
  // Animation Control, left under the pointer after a click on Stop).
  if (g_be && w && (e == FL_KEYBOARD || e == FL_KEYUP) && Fl::event_key() != FL_Escape &&
      (g_be->beside_without_entry(w) != 0 || g_be->toolbar_child(w)) && g_be->keys_to_command_field(e))
    return 1;
  if (g_be && w && e == FL_PUSH && g_be->main_or_child(w) && !g_be->holding_window()) {
    // a click on the main window leaves the dialogs above it, as a window
    // manager keeps a transient window above its owner
    const int r = Fl::handle_(e, w);
    g_be->raise_dialogs();
    return r;
  }
  if (g_be && w && g_be->main_or_child(w)) {
    Fl_Window* hold = g_be->holding_window();
    if (hold && hold != w) {
      switch (e) {
        case FL_KEYBOARD:
        case FL_KEYUP:
        case FL_SHORTCUT:
          if (!hold->contains(Fl::focus()) && !hold->take_focus()) Fl::focus(hold);
          if (space_unasked(e)) return 1;
          return Fl::handle_(e, hold);
        case FL_PUSH:
          g_be->raise_dialogs();
          return 1;
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOUSEWHEEL:
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_RELEASE:
        case FL_PASTE: return 1;
        default: break;
      }
    }
  }
  return Fl::handle_(e, w);
}

}  // namespace

bool FltkBackend::typed_ahead(int e) {
  if ((e != FL_KEYBOARD && e != FL_KEYUP) || (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) return false;
  Fl_Window* hold = holding_window();
  if (!hold || (hold != box_up_ && !dialog_without_entry(hold, false))) return false;
  auto* in = dynamic_cast<Fl_Input*>(command_field());
  if (!in || !in->active_r()) return false;
  const int k = Fl::event_key();
  const bool enter = k == FL_Enter || k == FL_KP_Enter, back = k == FL_BackSpace;
  const bool typed_here = typed_at_ == hold;
  if (e == FL_KEYUP) return (k >= ' ' && k < 127) || ((enter || back) && typed_here && !box_question_);
  const unsigned char c = Fl::event_length() > 0 ? static_cast<unsigned char>(Fl::event_text()[0]) : 0;
  const bool printable = !enter && !back && c >= ' ' && c != 127;
  if (hold == box_up_ && box_question_) {
    // a question wants its answer: the keys are not taken, and it says so
    if (!printable) return false;
    not_taken_.append(Fl::event_text(), static_cast<std::size_t>(Fl::event_length()));
    if (box_note_) {
      box_note_->copy_label(("Not taken, answer first: " + not_taken_).c_str());
      box_note_->redraw();
    }
    return true;
  }
  if (!printable && !((enter || back) && typed_here)) return false;
  if (line_kept_) {
    // one line waits for the box's end already: the key is not taken
    fl_beep(FL_BEEP_ERROR);
    return true;
  }
  if (printable) {
    in->position(in->size());
    in->insert(Fl::event_text(), Fl::event_length());
    typed_at_ = hold;
  } else if (back) {
    if (in->size() > 0) in->cut(in->size() - 1, in->size());
  } else {
    // Enter ends the line: kept until the box goes; the next Enter is the box's
    line_kept_ = true;
    typed_at_ = nullptr;
    kit_log(std::string("KIT: LINE TYPED WHILE A BOX IS UP KEPT FOR ITS END: ") + in->value());
  }
  user_set_field(kCommandDialog, 1001, in->value());
  in->redraw();
  // the box says it: the command bar may lie under it
  Fl_Box* note = hold == box_up_ ? box_note_ : dialog_typed_note(hold);
  if (note) {
    const std::string v = in->value();
    note->copy_label(v.empty() ? "" : ((line_kept_ ? "Runs after this box: " : "Command: ") + v).c_str());
    note->redraw();
  }
  return true;
}

Fl_Box* FltkBackend::dialog_typed_note(Fl_Window* w) {
  for (auto& [id, dv] : dialogs_) {
    if (!dv || !dv->win || dv->win.get() != w) continue;
    if (dv->typed_note) return dv->typed_note;
    // a line of its own below the controls: the window grows by it
    constexpr int note_h = 18;
    const int W = w->w(), H = w->h();
    Fl_Widget* keep = w->resizable();
    w->resizable(nullptr);
    w->begin();
    auto* note = new Fl_Box(10, H, std::max(10, W - 20), note_h);
    w->end();
    note->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    note->labelsize(11);
    note->labelcolor(FL_DARK_BLUE);
    w->size(W, H + note_h + 4);
    w->resizable(keep);
    w->init_sizes();
    dv->typed_note = note;
    return note;
  }
  return nullptr;
}

// Only the tests call it: the window tests' automation reads what a box or
// dialog says of a line typed while it holds the program.
Fl_Box* FltkBackend::held_note() {
  Fl_Window* hold = holding_window();
  if (!hold) return nullptr;
  if (hold == box_up_) return box_note_;
  for (auto& [id, dv] : dialogs_)
    if (dv && dv->win && dv->win.get() == hold) return dv->typed_note;
  return nullptr;
}

void FltkBackend::run_kept_line() {
  if (!line_kept_ || holding_window()) return;
  line_kept_ = false;
  if (DialogView* dv = dialog_view(kCommandDialog)) button_pressed(*dv, 1);
}

bool FltkBackend::keys_to_command_field(int e) {
  Fl_Widget* field = command_field();
  if (!field || holding_window()) return false;
  if (Fl::focus() != field) field->take_focus();
  Fl_Window* top = field->top_window();
  // (the keys go to the widget that has the focus: unless that is now the
  // field, they would come straight back here)
  if (!top || Fl::focus() != field) return false;
  Fl::handle_(e, top);
  return true;
}

int SurfaceView::handle(int e) {
  if (!g_be) return Fl_Widget::handle(e);
  // The Animation Control's strip below its buttons has nothing to type
  // into: a click there leaves the keys where they were, and keys that
  // reach it anyway are the command bar's.
  const bool bare = g_be->toolbar_only(handle_);
  switch (e) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_MOVE:
    case FL_DRAG: {
      Event ev;
      ev.type = e == FL_PUSH ? kEvMouseDown : e == FL_RELEASE ? kEvMouseUp : kEvMouseMove;
      ev.v[0] = handle_;
      ev.v[1] = e == FL_MOVE ? 0 : Fl::event_button();
      ev.v[2] = Fl::event_x() - x();
      ev.v[3] = Fl::event_y() - y() - title_h;
      // moves and releases only while the program wants them
      if ((ev.type == kEvMouseMove && mouse_moves_reported(handle_)) ||
          (ev.type == kEvMouseUp && mouse_releases_reported(handle_)) || ev.type == kEvMouseDown)
        g_be->push(ev);
      if (e == FL_PUSH && !bare) take_focus();
      return 1;
    }
    case FL_ENTER:
    case FL_LEAVE: return 1;  // moves are wanted
    case FL_FOCUS:
    case FL_UNFOCUS: return 1;
    case FL_KEYBOARD: {
      if (bare && Fl::event_key() != FL_Escape && g_be->keys_to_command_field(e)) return 1;
      int k = Fl::event_key();
      // Tab, Enter and Escape are the window's: Tab goes on to its next
      // control, Enter presses its default button and Escape closes it (a
      // click on a selection window's map gives the map the keys)
      if (k == FL_Tab || k == FL_Enter || k == FL_KP_Enter || k == FL_Escape) return 0;
      int code = 0;
      if (k == FL_Enter || k == FL_KP_Enter) code = 13;
      else if (k == FL_Escape) code = 27;
      else if (Fl::event_length() > 0) code = static_cast<unsigned char>(Fl::event_text()[0]);
      if (!code) return 0;
      Event ev;
      ev.type = kEvKey;
      ev.v[0] = handle_;
      ev.v[1] = code;
      g_be->push(ev);
      return 1;
    }
    default: return Fl_Widget::handle(e);
  }
}

void MainWindow::resize(int X, int Y, int W, int H) {
  bool changed = W != w() || H != h();
  Fl_Double_Window::resize(X, Y, W, H);
  if (changed && g_be && !g_be->in_layout) g_be->root_resized(W, H);
}

int MainWindow::handle(int e) {
  // Escape must not close the main window (FLTK's default); it closes the
  // program's dialog that is up, wherever the pointer is
  if (e == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
    if (g_be) g_be->escape_to_dialog();
    return 1;
  }
  return Fl_Double_Window::handle(e);
}

void main_close_cb(Fl_Widget*, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  if (g_be) g_be->close_requested(kRootWindow);
}

void menu_cb(Fl_Widget* w, void*) {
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

// ---------------------------------------------------------------- events

bool FltkBackend::next_event(Event& ev, bool wait) {
  sync();
  if (queue_.empty()) {
    if (wait) {
      while (queue_.empty()) {
        if (!Fl::first_window()) return false;  // nothing shown: nothing can come
        Fl::wait(0.5);
        // what a program started from the menus reports while it runs,
        // and its end, are shown now, not at the next key or click
        kit::detail::watch_started_children();
        kit::detail::reap_started_children();
        sync();
      }
    } else {
      Fl::check();
      sync();
    }
  }
  if (queue_.empty()) return false;
  ev = queue_.front();
  queue_.pop_front();
  return true;
}

}  // namespace kit::fltk
#endif  // ZV_HAVE_FLTK

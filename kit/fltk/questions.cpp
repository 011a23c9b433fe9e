// The window backend's questions: message boxes, file, folder and colour
// choosers, the text viewer and documents opened with their viewer.
#include "kit/fltk/backend.h"

#ifdef ZV_HAVE_FLTK
namespace kit::fltk {

// ---------------------------------------------------------------- questions

namespace {

// A message box of our own: its buttons left to right, the answer of each,
// the default one (a Return button: Enter answers it, also in a box with
// only OK) and the answer of Escape or the window's close.  It takes the
// keyboard when it is mapped, so Enter and Escape reach it wherever the
// pointer is.
struct BoxButton {
  // Handed straight to the button, which keeps the pointer and makes no copy, so the text must
  // outlive the box; message_box passes string literals.
  const char* label;
  int answer;
};
// Blocks until the box is hidden, running FLTK's event loop itself, and returns the answer of the
// button pressed, or escape_answer if the box went away without one. The texts are measured first
// and the window's size is derived from them.
int ask_box(const std::string& title, const std::string& text, const char* mark,
            const std::vector<BoxButton>& buttons, std::size_t default_index, int escape_answer) {
  // fl_measure works with the current drawing font, so the font is set before the text is
  // measured.
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  // as wide as the longest line (a folder path with its count stays on its
  // line), wrapped only beyond 800 pixels
  int tw = 0, th = 0;
  // A width of 0 asks for the unwrapped size; a width above 0, as in the second call below, wraps
  // the text there. The last argument 0 keeps '@' from being read as a symbol.
  fl_measure(text.c_str(), tw, th, 0);
  if (tw > 800) {
    tw = 800;
    th = 0;
    fl_measure(text.c_str(), tw, th, 0);
  }
  tw = std::max(tw + 8, 200);
  th = std::max(th, 40);
  const int bw = 90, gap = 10;
  const int row = static_cast<int>(buttons.size()) * (bw + gap);
  // (a row above the buttons for the note of keys typed while it is up)
  const int note_h = 16;
  // The wider of text and button row decides. With three buttons the row is 300, so a text at the
  // least width of 200 gives max(290, 320) = 320. With the least text height of 40 the window is
  // 131 high: text from 10 to 50, note from 78 to 94, buttons from 96.
  const int w = std::max(70 + tw + 20, row + 20), h = 20 + th + 55 + note_h;
  PlainWindow win(w, h);
  win.copy_label(title.c_str());
  win.begin();
  Fl_Box icon(10, 10, 50, 50, mark);
  icon.box(FL_THIN_UP_BOX);
  icon.labelfont(FL_TIMES_BOLD);
  icon.labelsize(34);
  icon.labelcolor(FL_BLUE);
  Fl_Box msg(70, 10, tw, th);
  msg.copy_label(text.c_str());
  msg.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  // What a button's callback needs: where to put the answer, which one, and the window whose
  // hiding ends the wait loop.
  struct Pick {
    int* answer;
    int value;
    Fl_Window* win;
  };
  int answer = escape_answer;
  std::vector<std::unique_ptr<Fl_Button>> made;
  // Sized once, before the loop: the callbacks keep pointers to the elements, which a growing
  // vector would move.
  std::vector<Pick> picks(buttons.size());
  Fl_Button* def = nullptr;
  // The row ends 10 pixels before the right edge: at width 320 three buttons stand at 20, 120 and
  // 220, the last one ending at 310.
  int x = w - row;
  for (std::size_t i = 0; i < buttons.size(); ++i, x += bw + gap) {
    std::unique_ptr<Fl_Button> b;
    if (i == default_index) b = std::make_unique<Fl_Return_Button>(x, h - 35, bw, 25, buttons[i].label);
    else b = std::make_unique<Fl_Button>(x, h - 35, bw, 25, buttons[i].label);
    picks[i] = {&answer, buttons[i].answer, &win};
    b->callback([](Fl_Widget*, void* d) {
      auto* p = static_cast<Pick*>(d);
      *p->answer = p->value;
      p->win->hide();
    }, &picks[i]);
    if (i == default_index) def = b.get();
    made.push_back(std::move(b));
  }
  win.end();
  win.callback([](Fl_Widget* wd, void*) { wd->hide(); });  // Escape or close: the escape answer
  win.set_modal();
  win.wants_keyboard = true;
  // a line typed while it is up is the command bar's (see typed_ahead),
  // said on a line of the box above its buttons
  win.begin();
  Fl_Box note(10, h - 37 - note_h, w - 20, note_h);
  note.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  note.labelsize(11);
  note.labelcolor(FL_DARK_BLUE);
  win.end();
  // Registers this box with the backend and puts the earlier one back on leaving, so a box opened
  // from within another's wait loop hands the place back to it. Declared after the window and the
  // note, it is destroyed before them, and the backend is not left holding pointers to either.
  struct BoxUp {
    Fl_Window* before;
    Fl_Box* note_before;
    bool question_before;
    BoxUp(Fl_Window* w, Fl_Box* n, bool question)
        : before(g_be ? g_be->message_box_window() : nullptr),
          note_before(g_be ? g_be->message_box_note() : nullptr),
          question_before(g_be && g_be->message_box_question()) {
      if (g_be) g_be->message_box_up(w, n, question);
    }
    ~BoxUp() {
      if (g_be) g_be->message_box_up(before, note_before, question_before);
    }
  } box_up(&win, &note, buttons.size() > 1);
  win.show();
  // the box belongs to the main window and opens above it
  if (g_be) g_be->keep_above_main(&win);
  if (x_display() && win.shown()) XRaiseWindow(x_display(), fl_xid(&win));
  if (def) def->take_focus();
  while (win.shown()) Fl::wait();
  // the buttons go before the window that holds them
  for (auto& b : made) win.remove(b.get());
  made.clear();
  // These boxes are locals, while a window deletes the children it still has when it is destroyed,
  // so they are taken out first.
  win.remove(icon);
  win.remove(msg);
  win.remove(note);
  return answer;
}

}  // namespace

// Shows the box and waits for the answer. Each question with a Cancel button gives Cancel on
// Escape, a Yes/No pair gives No, and a lone OK gives OK.
int FltkBackend::message_box(std::string_view title, std::string_view text, MsgButtons buttons,
                             MsgIcon icon) {
  sync();
  std::string t = crlf_to_lf(text);
  std::string ti(title);
  // Line breaks become '|' so that the log entry stays on one line.
  std::string flat = t;
  for (char& c : flat)
    if (c == '\n') c = '|';
  // When given_answer is set and supplies an answer, that is logged and returned without a box,
  // and the focus request below is not made.
  if (int a = 0; given_answer && given_answer(a)) {
    kit_log("MESSAGE BOX [" + ti + "] " + flat + " -> " + std::to_string(a));
    return a;
  }
  want_command_focus();  // the command bar has the keys again afterwards
  const char* mark = "i";
  switch (icon) {
    case MsgIcon::Question: mark = "?"; break;
    case MsgIcon::Exclamation: mark = "!"; break;
    case MsgIcon::Stop: mark = "X"; break;
    default: break;
  }
  int a = kAnsOk;
  switch (buttons) {
    case MsgButtons::Ok: a = ask_box(ti, t, mark, {{"OK", kAnsOk}}, 0, kAnsOk); break;
    case MsgButtons::OkCancel:
      a = ask_box(ti, t, mark, {{"OK", kAnsOk}, {"Cancel", kAnsCancel}}, 0, kAnsCancel);
      break;
    case MsgButtons::YesNo: a = ask_box(ti, t, mark, {{"Yes", kAnsYes}, {"No", kAnsNo}}, 0, kAnsNo); break;
    case MsgButtons::YesNoCancel:
      // Default index 1 makes Enter answer No here, while Escape answers Cancel.
      a = ask_box(ti, t, mark, {{"Yes", kAnsYes}, {"No", kAnsNo}, {"Cancel", kAnsCancel}}, 1, kAnsCancel);
      break;
    case MsgButtons::RetryCancel:
      a = ask_box(ti, t, mark, {{"Retry", kAnsRetry}, {"Cancel", kAnsCancel}}, 0, kAnsCancel);
      break;
    case MsgButtons::YesNoDefaultNo:
      a = ask_box(ti, t, mark, {{"Yes", kAnsYes}, {"No", kAnsNo}}, 1, kAnsNo);
      break;
  }
  kit_log("MESSAGE BOX [" + ti + "] " + flat + " -> " + std::to_string(a));
  return a;
}

// "Data files|*.QDX;*.qdx|All files|*.*" -> "Data files (*.{QDX,qdx})\tAll files (*)"
std::string fltk_filter(std::string_view filter) {
  // The parts alternate between description and patterns. A closing '|' adds no empty part, and a
  // description left without patterns is dropped by the loop below.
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
    // The added ';' flushes the last pattern. Blanks are dropped, so "*.txt; *.*" gives the list
    // "*.txt", "*".
    for (char c : pats + ";") {
      if (c == ';') {
        if (!p.empty()) list.push_back(p == "*.*" ? "*" : p);
        p.clear();
      } else if (c != ' ') {
        p += c;
      }
    }
    if (list.empty()) continue;
    // A single pattern stands alone; several are joined in braces, so "*.QDX;*.qdx" becomes
    // "{*.QDX,*.qdx}".
    fp = list.size() == 1 ? list[0] : "{" + [&] {
      std::string j;
      for (size_t k = 0; k < list.size(); ++k) j += (k ? "," : "") + list[k];
      return j;
    }() + "}";
    // Parentheses and tabs have a meaning in FLTK's filter text (around the pattern, between
    // filters), so blanks replace them in the description.
    std::string desc = parts[i];
    for (char& c : desc)
      if (c == '(' || c == ')' || c == '\t') c = ' ';
    if (!out.empty()) out += '\t';
    out += desc + " (" + fp + ")";
  }
  return out.empty() ? "*" : out;
}

// Returns true with the chosen file in path, false on cancel.
bool FltkBackend::choose_file(std::string_view title, std::string_view filter,
                              std::string_view initial, bool save, std::string& path) {
  sync();
  want_command_focus();
  std::string t(title), f = fltk_filter(filter), in(initial);
  // A given path replaces the chooser; an empty one counts as cancel.
  if (given_path && given_path(path)) {
    kit_log(std::string(save ? "SAVE FILE" : "OPEN FILE") + " [" + t + "] -> " +
            (path.empty() ? "cancel" : path));
    return !path.empty();
  }
  if (!run_file_chooser(t, f, in, save, path)) {
    kit_log(std::string(save ? "SAVE FILE" : "OPEN FILE") + " [" + t + "] -> cancel");
    return false;
  }
  kit_log(std::string(save ? "SAVE FILE" : "OPEN FILE") + " [" + t + "] -> " + path);
  return true;
}

// Uses the same chooser as choose_file, with the last argument true and a fixed filter.
bool FltkBackend::choose_folder(std::string_view title, std::string_view initial, std::string& path) {
  sync();
  want_command_focus();
  std::string t(title), in(initial);
  if (given_path && given_path(path)) return !path.empty();
  return run_file_chooser(t, "All Folders (*)", in, false, path, true);
}

bool FltkBackend::choose_colour(int initial, int& packed) {
  sync();
  want_command_focus();
  uchar r = static_cast<uchar>(red_of(initial)), g = static_cast<uchar>(green_of(initial)),
        b = static_cast<uchar>(blue_of(initial));
  // The chooser changes r, g and b only when it is confirmed; on cancel packed stays as the caller
  // had it.
  if (!fl_color_chooser("Colour", r, g, b)) return false;
  packed = rgb(r, g, b);
  return true;
}

bool FltkBackend::prompt(std::string_view title, std::string_view text, std::string_view initial,
                         std::string& answer) {
  sync();
  want_command_focus();
  std::string ti(title), t(text), in(initial);
  fl_message_title(ti.c_str());
  // The text goes in through "%s", so a percent sign in it is not taken as a format. The result
  // points to FLTK's own storage and is copied into answer; null means cancel, and answer is left
  // alone.
  const char* r = fl_input("%s", in.c_str(), t.c_str());
  if (!r) return false;
  answer = r;
  return true;
}

// Returns at once and leaves the viewer open, so several can be up together. Closing one only
// hides it; it is deleted on the next call here.
void FltkBackend::view_text(std::string_view title, std::string_view text) {
  sync();
  want_command_focus();
  // viewers closed by the user go first
  for (auto it = viewers_.begin(); it != viewers_.end();) {
    if (!(*it)->shown()) {
      // Ownership passes to FLTK, which deletes the widget later from its event loop, not in the
      // middle of a callback.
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
  // A text display does not own its buffer, so the backend keeps it for as long as the viewer may
  // draw from it.
  viewer_buffers_.push_back(std::move(buf));
}

// Blocks until the editor is closed. Save may be pressed repeatedly and leaves the window open;
// the result is true once at least one save succeeded, even if a later one failed or further edits
// were not saved.
bool FltkBackend::edit_text(std::string_view title, const std::string& text,
                            const std::function<bool(const std::string&)>& save) {
  sync();
  // Shared by the callbacks through a pointer. It can live on the stack, as can the pointer to the
  // caller's save function, because this method does not return before the window is gone.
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
          // The buffer returns a malloc'd copy that the caller must free; it is freed before save
          // runs, which gets the std::string.
          char* t = st->buf->text();
          std::string contents(t);
          std::free(t);
          if ((*st->save)(contents)) st->saved = true;
        },
        &state);
    auto* cl = new Fl_Button(360, 488, 90, 26, "Close");
    // Only sets a flag: the loop below sees it and the window is destroyed outside its own
    // callback.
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

// True means that the viewer program was started, not that it could show the document.
bool FltkBackend::open_document(const std::string& path) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    std::string prog = std::string(dir) + "xdg-open";
    // The first executable found decides: if starting it fails, the remaining directories are not
    // tried.
    if (::access(prog.c_str(), X_OK) == 0) return os::start_program({prog, path}) > 0;
  }
  kit_log("OPEN DOCUMENT " + path + " (no document viewer found)");
  return false;
}

}  // namespace kit::fltk
#endif  // ZV_HAVE_FLTK

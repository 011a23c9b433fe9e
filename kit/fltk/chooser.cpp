// The window backend's file chooser: a folder shown as a list, a filter, a
// file-name field and OK / Cancel.  What is typed into the field stays as
// typed (a name, a path relative to the folder shown, an absolute path);
// Enter or OK opens it: a folder is entered, a file is the answer.  A click
// in the list puts the file's name into the field; a double click opens it.
#include "kit/fltk/backend.h"

#ifdef ZV_HAVE_FLTK
#include <FL/Fl_Output.H>

#include <filesystem>
#include <system_error>

namespace kit::fltk {

namespace fs = std::filesystem;

namespace {

// The file-name field: Enter opens what it holds (the field is the focus
// while a person types, so the OK button's own Enter would not be reached
// before the field has taken the key).
class NameInput : public Fl_Input {
 public:
  NameInput(int X, int Y, int W, int H, const char* L) : Fl_Input(X, Y, W, H, L) {}
  std::function<void()> on_enter;
  int handle(int e) override {
    if ((e == FL_KEYBOARD || e == FL_SHORTCUT) &&
        (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) && on_enter) {
      on_enter();
      return 1;
    }
    return Fl_Input::handle(e);
  }
};

struct Chooser {
  bool save = false;
  bool folders = false;  // a folder is chosen: the list shows folders only
  std::string dir;      // the folder shown, absolute, no trailing '/'
  std::string answer;   // the chosen path (empty: cancelled)
  std::vector<std::string> patterns;  // one per filter entry ("*" for all)
  std::unique_ptr<PlainWindow> win;
  Fl_Output* where = nullptr;
  Fl_Choice* filter = nullptr;
  Fl_File_Browser* list = nullptr;
  NameInput* name = nullptr;
  Fl_Return_Button* ok = nullptr;
  Fl_Box* note = nullptr;  // why Enter or OK took nothing ("" when all is well)
  std::string note_text;

  // Says in the chooser why the name typed was not taken (a beep alone
  // left a person waiting for something to happen).
  void say(const std::string& why) {
    fl_beep();
    note_text = why;
    note->copy_label(note_text.c_str());
    note->redraw();
  }

  void load() {
    where->value(dir.c_str());
    const int f = filter->value();
    list->filter(f >= 0 && f < static_cast<int>(patterns.size()) ? patterns[static_cast<std::size_t>(f)].c_str()
                                                                 : "*");
    list->load((dir.empty() ? std::string("/") : dir + "/").c_str());
    // the list's "./" line is no choice of its own
    for (int i = list->size(); i >= 1; --i)
      if (const char* t = list->text(i); t && std::string_view(t) == "./") list->remove(i);
    update_ok();
  }
  void update_ok() {
    if (!note_text.empty()) {
      note_text.clear();
      note->copy_label("");
      note->redraw();
    }
    if (name->size() > 0 || folders) ok->activate();
    else ok->deactivate();
  }
  void enter(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    dir = (ec ? p.lexically_normal() : c).string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir == "/") dir.clear();
    name->value("");
    load();
  }
  // What the field names, resolved against the folder shown.
  fs::path typed() const {
    fs::path p(name->value());
    return p.is_absolute() ? p : fs::path(dir.empty() ? "/" : dir) / p;
  }
  // OK, Enter or a double click: a folder is entered, a file answers.
  void accept() {
    const std::string v = name->value();
    std::error_code ec;
    if (folders) {
      // the folder shown, or the one typed
      const fs::path p = v.empty() ? fs::path(dir.empty() ? "/" : dir) : typed();
      if (!fs::is_directory(p, ec)) {
        say("No such folder: " + std::string(v));
        return;
      }
      answer = p.lexically_normal().string();
      while (answer.size() > 1 && answer.back() == '/') answer.pop_back();
      win->hide();
      return;
    }
    if (v.empty()) return;
    const fs::path p = typed();
    if (fs::is_directory(p, ec)) return enter(p);
    if (!save && !fs::exists(p, ec)) {
      say("No such file: " + v);
      return;
    }
    answer = p.lexically_normal().string();
    win->hide();
  }
  void picked() {
    const char* t = list->text(list->value());
    if (!t) return;
    std::string s = t;
    const bool folder = !s.empty() && s.back() == '/';
    if (folder) s.pop_back();
    if (folder) {
      // a folder opens at a double click (or a single one on "..")
      if (Fl::event_clicks() || s == "..") enter(fs::path(dir.empty() ? "/" : dir) / s);
      return;
    }
    name->value(s.c_str());
    name->position(name->size());
    update_ok();
    if (Fl::event_clicks()) accept();
  }
};

// The filter in the toolkit's form ("Desc (pat)\tDesc2 ({a,b})") as the
// choice's labels and patterns.
void add_filters(Chooser& c, const std::string& f) {
  std::string item;
  auto add = [&](const std::string& s) {
    if (s.empty()) return;
    std::string pat = "*";
    const auto open = s.rfind('('), close = s.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
      pat = s.substr(open + 1, close - open - 1);
    std::string label = s;
    for (char& ch : label)
      if (ch == '/') ch = ' ';  // a menu path separator
    c.filter->add(label.c_str());
    c.patterns.push_back(pat);
  };
  for (char ch : f) {
    if (ch == '\t') {
      add(item);
      item.clear();
    } else {
      item += ch;
    }
  }
  add(item);
  if (c.patterns.empty()) {
    c.filter->add("All Files (*)");
    c.patterns.emplace_back("*");
  }
  c.filter->value(0);
}

}  // namespace

bool run_file_chooser(const std::string& title, const std::string& filter, const std::string& initial, bool save,
                      std::string& path, bool folders) {
  Chooser c;
  c.save = save;
  c.folders = folders;
  const int W = 520, H = 400;
  c.win = std::make_unique<PlainWindow>(W, H);
  c.win->copy_label(title.c_str());
  c.win->begin();
  const int L = 80;  // the labels' column
  c.where = new Fl_Output(L, 10, W - L - 10, 25, "In:");
  c.filter = new Fl_Choice(L, 40, W - L - 10, 25, "Show:");
  c.list = new Fl_File_Browser(10, 75, W - 20, H - 155);
  c.list->type(FL_HOLD_BROWSER);
  if (folders) c.list->filetype(Fl_File_Browser::DIRECTORIES);
  c.name = new NameInput(L, H - 70, W - L - 10, 25, folders ? "Folder:" : "Filename:");
  c.ok = new Fl_Return_Button(W - 200, H - 35, 90, 25, save ? "Save" : "OK");
  auto* cancel = new Fl_Button(W - 100, H - 35, 90, 25, "Cancel");
  c.note = new Fl_Box(10, H - 35, W - 220, 25);
  c.note->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  c.note->labelcolor(FL_RED);
  c.win->end();
  c.win->resizable(c.list);
  add_filters(c, filter);

  c.filter->callback([](Fl_Widget*, void* d) { static_cast<Chooser*>(d)->load(); }, &c);
  c.list->callback([](Fl_Widget*, void* d) { static_cast<Chooser*>(d)->picked(); }, &c);
  c.name->when(FL_WHEN_CHANGED);
  c.name->callback([](Fl_Widget*, void* d) { static_cast<Chooser*>(d)->update_ok(); }, &c);
  c.name->on_enter = [&c] { c.accept(); };
  c.ok->callback([](Fl_Widget*, void* d) { static_cast<Chooser*>(d)->accept(); }, &c);
  cancel->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
  c.win->callback([](Fl_Widget* w, void*) { w->hide(); });  // Escape or close: cancelled

  // where it starts: the folder given, or the folder of the file given
  std::error_code ec;
  fs::path start = initial.empty() ? fs::current_path(ec) : fs::absolute(fs::path(initial), ec);
  std::string first_name;
  if (!fs::is_directory(start, ec) || folders) {
    first_name = start.filename().string();
    start = start.parent_path();
    if (!fs::is_directory(start, ec)) start = fs::current_path(ec);
  }
  c.enter(start);
  if (!first_name.empty() && !folders) {
    c.name->value(first_name.c_str());
    c.update_ok();
  }

  c.win->set_modal();
  c.win->wants_keyboard = true;
  c.win->show();
  if (g_be) g_be->keep_above_main(c.win.get());
  if (x_display() && c.win->shown()) XRaiseWindow(x_display(), fl_xid(c.win.get()));
  c.name->take_focus();
  while (c.win->shown()) Fl::wait(0.5);
  if (c.answer.empty()) return false;
  path = c.answer;
  return true;
}


}  // namespace kit::fltk
#endif  // ZV_HAVE_FLTK

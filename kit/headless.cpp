// The headless backend: events and answers come from a script; nothing is
// shown, and nothing ever waits (an empty script answers cancel / empty /
// a close request).
#include <deque>
#include <sstream>
#include <string>

#include "kit/internal.h"

namespace kit {
namespace detail {
namespace {

// Keeps one set of queues for the process and replays them through the Backend interface. The
// script functions, called directly or by load() line by line, append at the back; front_event and
// the Headless methods take from the front, so input comes out in the order it went in. Events,
// field settings, user actions and command lines share one queue because their order among
// themselves matters. Answers to message boxes, file and colour choosers, prompts, modal dialogs
// and the editor have queues of their own, so an answer need only precede the call that asks for
// it, not stand at a given place among the events.
struct Script {
  std::deque<ScriptItem> events;
  std::deque<int> answers;
  std::deque<std::string> files;  // "\x01" = cancel
  std::deque<int> colours;        // -1 = cancel
  std::deque<std::string> prompts;
  std::deque<int> modals;
  std::deque<std::string> edits;
  std::deque<Event> posted;
};
// Built on the first call, so it is ready even if another source file's start-up code queues
// something early.
Script& sc() {
  static Script s;
  return s;
}

const std::string kCancel = "\x01";

// Applies field and command items in front of the next event; returns
// false when the script has no event left.
bool front_event(Event& ev, bool remove) {
  auto& q = sc().events;
  while (!q.empty()) {
    ScriptItem& it = q.front();
    if (it.kind == ScriptItem::Field) {
      if (it.ev.type == 1) user_set_field_state(it.dialog, it.field, it.ev.v[0]);
      else user_set_field(it.dialog, it.field, it.text);
      q.pop_front();
      continue;
    }
    if (it.kind == ScriptItem::Act) {
      // the user's action happens when reached; what stays is its event
      Event e;
      // An action that gives no event (nothing to report, or refused) is dropped, and the search
      // goes on with the next item.
      bool has = it.act && it.act(e);
      if (!has) {
        q.pop_front();
        continue;
      }
      // The item turns into the plain event it produced. After a peek it stays at the front, and
      // the next call must hand out that same event without performing the action a second time.
      it.kind = ScriptItem::Ev;
      it.act = nullptr;
      it.ev = e;
      ev = e;
      if (remove) q.pop_front();
      return true;
    }
    if (it.kind == ScriptItem::Command) {
      // A peek reports the button press but leaves the field alone; the text is entered when the
      // item is taken, so it is entered once however often the item is peeked at.
      if (!remove) {
        ev = Event{};
        ev.type = kEvButton;
        ev.v[0] = it.dialog;
        ev.v[1] = it.ev.v[1];
        return true;
      }
      // The field can be filled only in a loaded dialog. The dialog that was current is selected
      // again afterwards, so loading this one does not change which dialog the program is working
      // on; a negative number means there was none.
      if (!dialog_loaded(it.dialog)) {
        int keep = current_dialog();
        dialog_load(it.dialog);
        if (keep >= 0) dialog_select(keep);
      }
      user_set_field(it.dialog, it.field, it.text);
      ev = Event{};
      ev.type = kEvButton;
      ev.v[0] = it.dialog;
      ev.v[1] = it.ev.v[1];
      q.pop_front();
      return true;
    }
    ev = it.ev;
    if (remove) q.pop_front();
    return true;
  }
  return false;
}

class Headless final : public Backend {
 public:
  BackendKind kind() const override { return BackendKind::Headless; }

  bool next_event(Event& ev, bool /*wait*/) override { return front_event(ev, true); }

  int message_box(std::string_view title, std::string_view text, MsgButtons buttons,
                  MsgIcon) override {
    std::string flat(text);
    // Keeps the message on one log line: "A\r\nB" is logged as "A |B".
    for (char& c : flat)
      if (c == '\r') c = ' ';
    for (char& c : flat)
      if (c == '\n') c = '|';
    int a = 0;
    // A scripted answer is returned as it stands, without regard to which buttons the box has.
    if (!sc().answers.empty()) {
      a = sc().answers.front();
      sc().answers.pop_front();
    } else {
      a = default_answer(buttons);
    }
    kit_log("MESSAGE BOX [" + std::string(title) + "] " + flat + " -> " + std::to_string(a));
    return a;
  }

  // Applies the leading field settings and actions meant for this dialog, then picks the button
  // that ends it. The scan stops at the first item of another kind or another dialog, so later
  // input keeps its place.
  int run_modal(int dialog) override {
    // field values scripted for this dialog come first
    auto& q = sc().events;
    // (and the user's actions in its fields or pages: a modal dialog sends
    // no field events)
    auto ours = [&](const ScriptItem& it) {
      // An item also belongs here when its dialog is a page whose frame is this dialog; page_frame
      // is asked only for positive ids.
      return it.dialog == dialog || (it.dialog > 0 && page_frame(it.dialog) == dialog);
    };
    while (!q.empty() && (q.front().kind == ScriptItem::Field || q.front().kind == ScriptItem::Act) &&
           ours(q.front())) {
      // Moved out and popped before it is carried out, so the queue no longer holds the item while
      // its action runs.
      ScriptItem it = std::move(q.front());
      q.pop_front();
      if (it.kind == ScriptItem::Act) {
        Event e;
        if (it.act) it.act(e);
      } else if (it.ev.type == 1) {
        user_set_field_state(it.dialog, it.field, it.ev.v[0]);
      } else {
        user_set_field(it.dialog, it.field, it.text);
      }
    }
    int b = 0;
    // A queued modal exit wins over a scripted press. With exit 7 queued and a press of button 3
    // in dialog 12 at the front, run_modal(12) returns 7 and leaves the press; a second call finds
    // no exit, takes the press and returns 3.
    if (!sc().modals.empty()) {
      b = sc().modals.front();
      sc().modals.pop_front();
    } else if (!q.empty() && q.front().kind == ScriptItem::Ev && q.front().ev.type == kEvButton &&
               q.front().ev.v[0] == dialog) {
      // a scripted press of one of this dialog's buttons ends it
      b = q.front().ev.v[1];
      q.pop_front();
    }
    return b;  // 0: caller picks the cancel button
  }

  bool choose_file(std::string_view title, std::string_view, std::string_view initial, bool save,
                   std::string& path) override {
    return take_path(save ? "SAVE FILE" : "OPEN FILE", title, path, initial);
  }
  bool choose_folder(std::string_view title, std::string_view, std::string& path) override {
    return take_path("FOLDER", title, path);
  }
  // A negative entry is a scripted cancel and is used up like a colour. On either kind of cancel
  // packed keeps its old value.
  bool choose_colour(int, int& packed) override {
    if (sc().colours.empty()) return false;
    int c = sc().colours.front();
    sc().colours.pop_front();
    if (c < 0) return false;
    packed = c;
    return true;
  }
  bool prompt(std::string_view title, std::string_view, std::string_view,
              std::string& answer) override {
    if (sc().prompts.empty()) {
      kit_log("PROMPT [" + std::string(title) + "] -> cancel");
      return false;
    }
    answer = sc().prompts.front();
    sc().prompts.pop_front();
    kit_log("PROMPT [" + std::string(title) + "] -> " + answer);
    return true;
  }
  // The scripted contents replace the whole text, and the starting text is ignored. They are used
  // up before save runs, so a failed save does not bring them back for the next editor.
  bool edit_text(std::string_view title, const std::string&,
                 const std::function<bool(const std::string&)>& save) override {
    std::string contents;
    if (!script_edit(contents)) {
      kit_log("EDITOR [" + std::string(title) + "] closed without saving");
      return false;
    }
    bool ok = save(contents);
    kit_log("EDITOR [" + std::string(title) + "] " + (ok ? "saved " : "save failed, ") +
            std::to_string(contents.size()) + " characters");
    return ok;
  }
  void view_text(std::string_view title, std::string_view text) override {
    kit_log("TEXT VIEWER [" + std::string(title) + "] " + std::to_string(text.size()) + " characters");
  }
  bool open_document(const std::string& path) override {
    kit_log("OPEN DOCUMENT " + path + " (no viewer in headless mode)");
    return false;
  }

 private:
  // The log line names the folder the dialog would start in, when given.
  static bool take_path(const char* what, std::string_view title, std::string& path,
                        std::string_view initial = {}) {
    const std::string head = std::string(what) + " [" + std::string(title) + "]" +
                             (initial.empty() ? std::string() : " in " + std::string(initial));
    if (sc().files.empty() || sc().files.front() == kCancel) {
      // The cancel marker must be popped too, or each later file dialog would be cancelled by the
      // same entry. An empty queue cancels without anything to remove.
      if (!sc().files.empty()) sc().files.pop_front();
      kit_log(head + " -> cancel");
      return false;
    }
    path = sc().files.front();
    sc().files.pop_front();
    kit_log(head + " -> " + path);
    return true;
  }
};

}  // namespace

// Swapping in a fresh Script empties the posted events along with the scripted input.
void script_reset() { sc() = Script{}; }
bool script_edit(std::string& contents) {
  if (sc().edits.empty()) return false;
  contents = std::move(sc().edits.front());
  sc().edits.pop_front();
  return true;
}
// Posted events wait in a queue of their own, which front_event does not read; callers fetch them
// with post_queue_take.
void post_queue_push(const Event& ev) { sc().posted.push_back(ev); }
bool post_queue_take(Event& ev) {
  if (sc().posted.empty()) return false;
  ev = sc().posted.front();
  sc().posted.pop_front();
  return true;
}
void post_queue_clear() { sc().posted.clear(); }

}  // namespace detail

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<detail::Headless>(); }

namespace script {
using detail::sc;
using detail::ScriptItem;

void clear() { detail::script_reset(); }

void push_event(const Event& ev) {
  ScriptItem it;
  it.ev = ev;
  sc().events.push_back(it);
}
void push_menu(int id) {
  Event e;
  e.type = kEvMenu;
  e.v[0] = kRootWindow;
  e.v[1] = id;
  push_event(e);
}
void push_button(int dialog, int button) {
  Event e;
  e.type = kEvButton;
  e.v[0] = dialog;
  e.v[1] = button;
  push_event(e);
}
// Queues a text entry and a button press as one item. Here ev is no finished event: its v[1] just
// carries the button until front_event builds the press.
void push_command(std::string_view line, int dialog, int field, int go_button) {
  ScriptItem it;
  it.kind = ScriptItem::Command;
  it.dialog = dialog;
  it.field = field;
  it.text = std::string(line);
  it.ev.v[1] = go_button;
  sc().events.push_back(it);
}
void push_field(int dialog, int field, std::string_view text) {
  ScriptItem it;
  it.kind = ScriptItem::Field;
  it.dialog = dialog;
  it.field = field;
  it.text = std::string(text);
  sc().events.push_back(it);
}
void push_field_state(int dialog, int field, int value) {
  ScriptItem it;
  it.kind = ScriptItem::Field;
  it.dialog = dialog;
  it.field = field;
  it.ev.type = 1;  // a state, not a text
  it.ev.v[0] = value;
  sc().events.push_back(it);
}
void push_close(int window) {
  Event e;
  e.type = kEvClose;
  e.v[0] = window;
  push_event(e);
}
void push_answer(int answer) { sc().answers.push_back(answer); }
// An empty path is stored as the cancel marker, so a file dialog is never answered with an empty
// name.
void push_file(std::string_view path) {
  sc().files.push_back(path.empty() ? detail::kCancel : std::string(path));
}
void push_colour(int packed) { sc().colours.push_back(packed); }
void push_prompt(std::string_view text) { sc().prompts.emplace_back(text); }
void push_modal_exit(int button) { sc().modals.push_back(button); }

namespace {
// Nothing happens to the dialog yet: act runs when front_event or run_modal reaches the item. The
// dialog and field are stored beside it because run_modal must tell whose item it is without
// running it.
void push_act(int dialog, int field, std::function<bool(Event&)> act) {
  ScriptItem it;
  it.kind = ScriptItem::Act;
  it.dialog = dialog;
  it.field = field;
  it.act = std::move(act);
  sc().events.push_back(std::move(it));
}
}  // namespace

void push_type(int dialog, int field, std::string_view text) {
  // The text is copied into the action, since the caller's view may be gone by the time it runs.
  // Accepted typing becomes an event only if user_type_field sets deliver.
  push_act(dialog, field, [dialog, field, t = std::string(text)](Event& ev) {
    bool deliver = false;
    if (!user_type_field(dialog, field, t, ev, deliver)) {
      kit_log("KIT: typed text refused in field " + std::to_string(field) + " of dialog " +
              std::to_string(dialog) + ": " + t);
      return false;
    }
    return deliver;
  });
}
void push_spin(int dialog, int field, int direction, bool large) {
  push_act(dialog, field, [=](Event& ev) { return user_step_field(dialog, field, direction, large, ev); });
}
void push_choose(int dialog, int field, int value) {
  push_act(dialog, field, [=](Event& ev) { return user_choose_field(dialog, field, value, ev); });
}
void push_mouse(int type, int window, int x, int y, int button) {
  Event e;
  e.type = type;
  e.v[0] = window;
  e.v[1] = button;
  e.v[2] = x;
  e.v[3] = y;
  push_event(e);
}
void push_edit(std::string_view contents) { sc().edits.emplace_back(contents); }
// Field items are left out because they never give an event. Actions are counted before it is
// known whether they will give one, so fewer events than this may follow.
std::size_t pending_events() {
  std::size_t n = 0;
  for (auto& it : sc().events)
    if (it.kind != ScriptItem::Field) ++n;
  return n;
}

namespace {
// Returns what follows the first words of the line, or nothing if the line ends there. For "field
// 3 12  abc" and 3 words, p stops at 10, just after "12"; one blank is skipped and " abc" comes
// back with its second blank intact.
std::string rest_after(const std::string& line, int words) {
  std::size_t p = 0;
  for (int i = 0; i < words; ++i) {
    p = line.find_first_not_of(" \t", p);
    if (p == std::string::npos) return {};
    p = line.find_first_of(" \t", p);
    if (p == std::string::npos) return {};
  }
  if (p < line.size()) ++p;  // one separating blank; the rest is kept as typed
  return line.substr(p);
}
}  // namespace

// Adds to whatever is already queued. It stops at the first bad line, and the items of the lines
// before it stay queued; a caller that wants all or nothing must clear the script itself.
bool load(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    // Lines ending in CR LF would otherwise leave a stray CR at the end of command, field and
    // prompt texts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream w(line);
    std::string kw;
    if (!(w >> kw) || kw[0] == '#') continue;
    bool ok = true;
    if (kw == "menu") {
      int id;
      ok = bool(w >> id);
      if (ok) push_menu(id);
    } else if (kw == "button") {
      int d, b;
      ok = bool(w >> d >> b);
      if (ok) push_button(d, b);
    } else if (kw == "command") {
      push_command(rest_after(line, 1));
    } else if (kw == "field") {
      int d, f;
      ok = bool(w >> d >> f);
      if (ok) push_field(d, f, rest_after(line, 3));
    } else if (kw == "set") {
      int d, f, v;
      ok = bool(w >> d >> f >> v);
      if (ok) push_field_state(d, f, v);
    } else if (kw == "resize") {
      int h, wd, ht;
      ok = bool(w >> h >> wd >> ht);
      Event e;
      e.type = kEvResize;
      e.v[0] = h;
      e.v[2] = wd;
      e.v[3] = ht;
      if (ok) push_event(e);
    } else if (kw == "expose") {
      int h;
      ok = bool(w >> h);
      Event e;
      e.type = kEvExpose;
      e.v[0] = h;
      if (ok) push_event(e);
    } else if (kw == "close") {
      int h = kRootWindow;
      // The number may be left out: with nothing more on the line h is not written, and the close
      // goes to the root window.
      w >> h;
      push_close(h);
    } else if (kw == "key") {
      int k;
      ok = bool(w >> k);
      Event e;
      e.type = kEvKey;
      e.v[1] = k;
      if (ok) push_event(e);
    } else if (kw == "answer") {
      std::string a;
      w >> a;
      int v = a == "ok" ? kAnsOk : a == "cancel" ? kAnsCancel : a == "yes" ? kAnsYes
            : a == "no" ? kAnsNo : a == "retry" ? kAnsRetry : 0;
      // Zero stands for an unknown word, which relies on every kAns constant being nonzero.
      ok = v != 0;
      if (ok) push_answer(v);
    } else if (kw == "file") {
      std::string p = rest_after(line, 1);
      // A missing path is an error here, because push_file would turn it into a cancel; that has
      // to be asked for with file-cancel.
      ok = !p.empty();
      if (ok) push_file(p);
    } else if (kw == "file-cancel") {
      push_file({});
    } else if (kw == "colour") {
      int r, g, b;
      ok = bool(w >> r >> g >> b);
      if (ok) push_colour(rgb(r, g, b));
    } else if (kw == "colour-cancel") {
      push_colour(-1);
    } else if (kw == "prompt") {
      // A bare "prompt" queues an empty answer, which the program sees as accepted; a cancel comes
      // from having no prompt queued.
      push_prompt(rest_after(line, 1));
    } else if (kw == "type") {
      int d, f;
      ok = bool(w >> d >> f);
      if (ok) push_type(d, f, rest_after(line, 3));
    } else if (kw == "spin") {
      int d, f;
      std::string how;
      ok = bool(w >> d >> f >> how) &&
           (how == "up" || how == "down" || how == "pageup" || how == "pagedown");
      if (ok)
        push_spin(d, f, how == "up" || how == "pageup" ? 1 : -1, how == "pageup" || how == "pagedown");
    } else if (kw == "choose") {
      int d, f, v;
      ok = bool(w >> d >> f >> v);
      if (ok) push_choose(d, f, v);
    } else if (kw == "mouse") {
      std::string what;
      int h, x, y, b = 1;
      ok = bool(w >> what >> h >> x >> y) && (what == "down" || what == "up" || what == "move");
      // The button is optional. A word that is not a number makes the extraction store 0, so the
      // default is set again.
      if (ok && !(w >> b)) b = 1;
      if (ok)
        push_mouse(what == "down" ? kEvMouseDown : what == "up" ? kEvMouseUp : kEvMouseMove, h, x,
                   y, b);
    } else if (kw == "edit") {
      std::string t = rest_after(line, 1), out;
      // Lets one script line hold several lines of text: a backslash followed by n becomes a line
      // break, so a\nb gives 3 characters. Other backslashes are kept, and there is no way to
      // write a backslash and an n literally.
      for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
          out += '\n';
          ++i;
        } else {
          out += t[i];
        }
      }
      push_edit(out);
    } else if (kw == "modal") {
      int b;
      ok = bool(w >> b);
      if (ok) push_modal_exit(b);
    } else {
      ok = false;
    }
    if (!ok) {
      // The number starts at 1 and counts blank and comment lines too, so it matches the script as
      // an editor shows it.
      detail::set_error(kErrSyntax, "script line " + std::to_string(lineno));
      return false;
    }
  }
  return true;
}
}  // namespace script

namespace detail {
}  // namespace detail
}  // namespace kit

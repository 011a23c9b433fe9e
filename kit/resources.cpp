// Resource text (menus, toolbars, dialogs, tips) in our own small format:
//
//   # comment
//   menu ID
//     popup "Label" [ID]          (submenu; an id lets items be added at run time)
//       item ID "Label"
//       separator
//     end
//   end
//   toolbar ID [W H]
//     button ID "tip"
//     separator
//   end
//   tip ID "text"
//   dialog ID "Title" [W H]
//     KIND ID "label" [attributes]
//   end
//
// Field kinds: label string text integer real check radio option list
// trackbar progress button picbutton tab picture colour group.
// Attributes: len=N upper default cancel exit disabled group=ID range=LO:HI
// value=TEXT entries=A|B|C fmt=F8.2 at=X,Y,W,H (quotes allowed around values);
// fixed (list or label in the fixed-pitch font), spin and steps=SMALL:LARGE (spin
// fields), live (typed changes reported), vertical and track=TICK:LINE:PAGE
// (trackbars), pages=ID|ID|... (the page dialogs of a tab), takes=CHARS (a
// string field that takes only these characters, such as NS).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "kit/internal.h"

namespace kit {
namespace detail {

namespace {
Resources& resource_store() {
  static Resources r;
  return r;
}
// Dialog blocks of the built-in text not parsed yet, by dialog id (a block
// whose id cannot be read under the lowest int, to be refused when parsed).
using DeferredDialogs = std::map<int, std::string>;
DeferredDialogs& deferred_dialogs() {
  static DeferredDialogs t;
  return t;
}
bool parse_resources_deferring(std::string_view text, Resources& into, std::string& err, DeferredDialogs* defer);
void parse_deferred(const std::string& block) {
  std::string err;
  if (!parse_resources(block, resource_store(), err)) kit_log("KIT: built-in resources: " + err);
}
}  // namespace

Resources& resources() {
  DeferredDialogs& d = deferred_dialogs();
  if (!d.empty()) {
    const DeferredDialogs blocks = std::move(d);
    d.clear();
    for (const auto& b : blocks) parse_deferred(b.second);
  }
  return resource_store();
}

const DialogRes* dialog_resource(int id) {
  DeferredDialogs& d = deferred_dialogs();
  if (const auto it = d.find(id); it != d.end()) {
    const std::string block = std::move(it->second);
    d.erase(it);
    parse_deferred(block);
  }
  const auto& dialogs = resource_store().dialogs;
  const auto r = dialogs.find(id);
  return r == dialogs.end() ? nullptr : &r->second;
}

Resources& resources_without_dialogs() { return resource_store(); }

bool parse_builtin_resources(std::string& err) {
  resource_store() = Resources{};
  deferred_dialogs().clear();
  return parse_resources_deferring(builtin_resource_text(), resource_store(), err, &deferred_dialogs());
}

namespace {

// quoted[i]: token i began with a quote (a label, never an attribute).
std::vector<std::string> tokens(const std::string& line, bool& ok, std::vector<bool>* quoted = nullptr) {
  std::vector<std::string> t;
  ok = true;
  if (quoted) quoted->clear();
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n || line[i] == '#') break;
    std::string tok;
    if (quoted) quoted->push_back(line[i] == '"');
    while (i < n && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        ++i;
        bool closed = false;
        while (i < n) {
          if (line[i] == '"') {
            if (i + 1 < n && line[i + 1] == '"') {
              tok += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          tok += line[i++];
        }
        if (!closed) ok = false;
        // an empty quoted token is still a token
        if (tok.empty()) tok = std::string(1, '\0');
      } else {
        tok += line[i++];
      }
    }
    if (tok.size() == 1 && tok[0] == '\0') tok.clear();
    t.push_back(tok);
  }
  return t;
}

bool to_i(const std::string& s, int& v) {
  if (s.empty()) return false;
  char* e = nullptr;
  long x = std::strtol(s.c_str(), &e, 10);
  if (*e) return false;
  v = static_cast<int>(x);
  return true;
}

bool to_d(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* e = nullptr;
  double x = std::strtod(s.c_str(), &e);
  if (*e || !std::isfinite(x)) return false;
  v = x;
  return true;
}

bool field_kind_of(const std::string& k, FieldKind& kind) {
  static const std::pair<const char*, FieldKind> tab[] = {
      {"label", FieldKind::Label},       {"string", FieldKind::String},
      {"text", FieldKind::Text},         {"integer", FieldKind::Integer},
      {"real", FieldKind::Real},         {"check", FieldKind::Check},
      {"radio", FieldKind::Radio},       {"option", FieldKind::Option},
      {"list", FieldKind::List},       {"trackbar", FieldKind::Trackbar},
      {"progress", FieldKind::Progress}, {"button", FieldKind::Button},
      {"picbutton", FieldKind::PictureButton}, {"tab", FieldKind::Tab},
      {"picture", FieldKind::Picture},   {"colour", FieldKind::Colour},
      {"group", FieldKind::Group}};
  for (auto& [name, fk] : tab)
    if (k == name) {
      kind = fk;
      return true;
    }
  return false;
}

bool field_attr(FieldRes& f, const std::string& a) {
  auto eq = a.find('=');
  std::string key = a.substr(0, eq), val = eq == std::string::npos ? "" : a.substr(eq + 1);
  if (key == "upper") f.upper = true;
  else if (key == "takes") f.takes = val;
  else if (key == "default") f.is_default = f.exits = true;
  else if (key == "cancel") f.is_cancel = f.exits = true;
  else if (key == "exit") f.exits = true;
  else if (key == "disabled") f.enabled = false;
  else if (key == "fixed") f.fixed = true;
  else if (key == "spin") f.spin = true;
  else if (key == "live") f.live = true;
  else if (key == "vertical") f.vertical = true;
  else if (key == "readonly") f.readonly = true;
  else if (key == "pages") {
    f.pages.clear();
    std::string e;
    std::istringstream in(val);
    while (std::getline(in, e, '|')) {
      int id = 0;
      if (!to_i(e, id) || id <= 0) return false;
      f.pages.push_back(id);
    }
    return !f.pages.empty();
  } else if (key == "steps") {
    auto c = val.find(':');
    if (c == std::string::npos) return false;
    f.spin = true;
    return to_d(val.substr(0, c), f.small_step) && to_d(val.substr(c + 1), f.large_step) &&
           f.small_step > 0 && f.large_step > 0;
  } else if (key == "track") {
    int v[3] = {0, 1, 10};
    std::istringstream in(val);
    std::string part;
    for (int i = 0; i < 3; ++i)
      if (!std::getline(in, part, ':') || !to_i(part, v[i])) return false;
    f.tick = v[0];
    f.line_step = v[1];
    f.page_step = v[2];
  }
  else if (key == "len") return to_i(val, f.capacity);
  else if (key == "group") return to_i(val, f.group);
  else if (key == "value") f.value = val;
  else if (key == "fmt") f.format = val;
  else if (key == "range") {
    auto c = val.find(':');
    if (c == std::string::npos) return false;
    f.has_range = true;
    if (!to_d(val.substr(0, c), f.rlo) || !to_d(val.substr(c + 1), f.rhi)) return false;
    f.lo = static_cast<int>(f.rlo);
    f.hi = static_cast<int>(f.rhi);
    return true;
  } else if (key == "entries") {
    f.entries.clear();
    std::string e;
    std::istringstream in(val);
    while (std::getline(in, e, '|')) f.entries.push_back(e);
  } else if (key == "at") {
    int v[4] = {0, 0, 0, 0};
    std::istringstream in(val);
    std::string part;
    for (int i = 0; i < 4; ++i) {
      if (!std::getline(in, part, ',') || !to_i(part, v[i])) return false;
    }
    f.x = v[0];
    f.y = v[1];
    f.w = v[2];
    f.h = v[3];
  } else {
    return false;
  }
  return true;
}

const MenuNode* find_in(const MenuNode& n, int id) {
  if (n.id == id && id != 0) return &n;
  for (auto& c : n.children)
    if (const MenuNode* r = find_in(c, id)) return r;
  return nullptr;
}
}  // namespace

bool parse_resources(std::string_view text, Resources& into, std::string& err) {
  return parse_resources_deferring(text, into, err, nullptr);
}

namespace {
// parse_resources; with defer, each dialog block goes there as its lines
// of text instead (parsed alone later, it gives the same dialog).
bool parse_resources_deferring(std::string_view text, Resources& into, std::string& err, DeferredDialogs* defer) {
  std::istringstream in{std::string(str::without_bom(text))};
  std::string line;
  int lineno = 0;
  enum { Top, InMenu, InToolbar, InDialog, InDeferredDialog } where = Top;
  std::vector<MenuNode*> stack;
  int cur_id = 0;
  int radio_run = 0;  // group of the current run of radio buttons
  std::string* deferring = nullptr;  // the block of the dialog being deferred
  auto fail = [&](const std::string& why) {
    err = "line " + std::to_string(lineno) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (where == InDeferredDialog) {
      deferring->append(line).push_back('\n');
      // only a line whose first word may be "end" (plain or quoted) is
      // split into words
      const auto first = line.find_first_not_of(" \t");
      if (first == std::string::npos || (line[first] != 'e' && line[first] != '"')) continue;
      bool ok = true;
      const auto t = tokens(line, ok);
      if (ok && !t.empty() && t[0] == "end") where = Top;
      continue;
    }
    bool ok = true;
    std::vector<bool> quoted;
    auto t = tokens(line, ok, &quoted);
    if (!ok) return fail("unclosed quote");
    if (t.empty()) continue;
    const std::string& kw = t[0];
    int id = 0;
    if (where == Top) {
      if (kw == "menu") {
        if (t.size() < 2 || !to_i(t[1], id)) return fail("menu id");
        MenuNode root;
        root.id = id;
        root.popup = true;
        into.menus[id] = root;
        stack.assign(1, &into.menus[id]);
        where = InMenu;
      } else if (kw == "toolbar") {
        if (t.size() < 2 || !to_i(t[1], id)) return fail("toolbar id");
        ToolbarRes tb;
        tb.id = id;
        if (t.size() >= 4 && !(to_i(t[2], tb.bw) && to_i(t[3], tb.bh))) return fail("button size");
        into.toolbars[id] = tb;
        cur_id = id;
        where = InToolbar;
      } else if (kw == "tip") {
        if (t.size() < 3 || !to_i(t[1], id)) return fail("tip");
        into.tips[id] = t[2];
      } else if (kw == "dialog" && defer) {
        int did = 0;
        if (t.size() < 2 || !to_i(t[1], did)) did = std::numeric_limits<int>::min();
        deferring = &(*defer)[did];
        deferring->append(line).push_back('\n');
        where = InDeferredDialog;
      } else if (kw == "dialog") {
        if (t.size() < 2 || !to_i(t[1], id)) return fail("dialog id");
        DialogRes d;
        d.id = id;
        if (t.size() >= 3) d.title = t[2];
        if (t.size() >= 5 && !(to_i(t[3], d.w) && to_i(t[4], d.h))) return fail("dialog size");
        into.dialogs[id] = d;
        cur_id = id;
        radio_run = 0;
        where = InDialog;
      } else {
        return fail("unknown keyword " + kw);
      }
    } else if (where == InMenu) {
      if (kw == "end") {
        stack.pop_back();
        if (stack.empty()) where = Top;
      } else if (kw == "popup") {
        MenuNode n;
        n.popup = true;
        if (t.size() >= 2) n.label = t[1];
        if (t.size() >= 3 && !to_i(t[2], n.id)) return fail("popup id");
        stack.back()->children.push_back(n);
        stack.push_back(&stack.back()->children.back());
      } else if (kw == "item") {
        MenuNode n;
        if (t.size() < 3 || !to_i(t[1], n.id)) return fail("item");
        n.label = t[2];
        stack.back()->children.push_back(n);
      } else if (kw == "separator") {
        MenuNode n;
        n.separator = true;
        stack.back()->children.push_back(n);
      } else {
        return fail("unknown menu keyword " + kw);
      }
    } else if (where == InToolbar) {
      ToolbarRes& tb = into.toolbars[cur_id];
      if (kw == "end") {
        where = Top;
      } else if (kw == "separator") {
        tb.buttons.push_back(0);
      } else if (kw == "button") {
        if (t.size() < 2 || !to_i(t[1], id) || id == 0) return fail("button");
        tb.buttons.push_back(id);
        if (t.size() >= 3) tb.labels[id] = t[2];
      } else {
        return fail("unknown toolbar keyword " + kw);
      }
    } else {
      DialogRes& d = into.dialogs[cur_id];
      if (kw == "end") {
        where = Top;
        continue;
      }
      FieldRes f;
      if (!field_kind_of(kw, f.kind)) return fail("unknown field kind " + kw);
      if (t.size() < 2 || !to_i(t[1], f.id)) return fail("field id");
      size_t a = 2;
      if (t.size() > 2 &&
          (quoted[2] || (t[2].find('=') == std::string::npos && t[2] != "upper" && t[2] != "default" &&
                         t[2] != "cancel" && t[2] != "exit" && t[2] != "disabled" && t[2] != "fixed" &&
                         t[2] != "spin" && t[2] != "live" && t[2] != "vertical" && t[2] != "readonly"))) {
        f.label = t[2];
        a = 3;
      }
      if (f.kind == FieldKind::Button && (f.id == 1 || f.id == 2)) f.exits = true;
      for (; a < t.size(); ++a)
        if (!field_attr(f, t[a])) return fail("bad attribute " + t[a]);
      if (f.kind == FieldKind::Radio) {
        if (f.group == 0) f.group = radio_run ? radio_run : f.id;
        radio_run = f.group;
      } else if (f.kind != FieldKind::Label) {
        radio_run = 0;
      }
      d.fields.push_back(f);
    }
  }
  if (where != Top) return fail("missing end");
  return true;
}
}  // namespace

const MenuNode* find_menu_node(int id) {
  for (auto& [mid, m] : resources_without_dialogs().menus)
    if (const MenuNode* n = find_in(m, id)) return n;
  return nullptr;
}
MenuNode* find_menu_node_mut(int id) { return const_cast<MenuNode*>(find_menu_node(id)); }

}  // namespace detail

// Only the tests call it: the tests load dialog and menu resources of their own with it.
bool load_resources_text(std::string_view text) {
  std::string err;
  detail::Resources tmp = detail::resources();
  if (!detail::parse_resources(text, tmp, err)) {
    detail::set_error(kErrSyntax, err);
    kit_log("KIT: resource error " + err);
    return false;
  }
  detail::resources() = std::move(tmp);
  detail::st().resources_loaded = true;
  return true;
}

}  // namespace kit

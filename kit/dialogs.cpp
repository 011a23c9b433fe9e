// Resource dialogs: load, show, unload, and typed access to their fields.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "kit/internal.h"

namespace kit {
namespace detail {
namespace {

struct FieldInst {
  FieldRes r;        // resource, with value = current text
  int ival = 0;      // check / radio selected / option index / trackbar / progress / tab
  Image picture;
  // A text typed into a number field that it does not take (out of its
  // range, no number, unfinished): the field shows it while the value stays
  // the last one taken, and the dialog's OK is refused until it is mended.
  bool held = false;
  std::string typed;
};

struct DialogInst {
  int id = 0;
  int frame = -1;  // the frame dialog of a tab page
  std::string title;
  std::vector<FieldInst> fields;
  bool visible = false;
  bool modal = false;
  bool beside = false;  // shown beside the command bar: the program does not wait on it
  int refused = 0;      // a field whose refusal is shown when the dialog is shown next
  std::string refused_why;
};

struct Dialogs {
  std::map<int, DialogInst> loaded;
  int current = -1;
};
Dialogs& dl() {
  static Dialogs d;
  return d;
}

DialogInst* cur_dialog() {
  auto it = dl().loaded.find(dl().current);
  return it == dl().loaded.end() ? nullptr : &it->second;
}

FieldInst* field(int id) {
  DialogInst* d = cur_dialog();
  if (!d) {
    set_error(kErrNoResource, "no current dialog");
    return nullptr;
  }
  for (auto& f : d->fields)
    if (f.r.id == id) return &f;
  set_error(kErrNoField, "field " + std::to_string(id) + " of dialog " + std::to_string(d->id));
  return nullptr;
}

void changed(int fid) {
  if (st().be) st().be->field_changed(dl().current, fid);
}

std::string upper_s(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<FieldInst*> radio_group(FieldInst* f) {
  std::vector<FieldInst*> v;
  DialogInst* d = cur_dialog();
  if (!d || !f) return v;
  for (auto& g : d->fields)
    if (g.r.kind == FieldKind::Radio && g.r.group == f->r.group) v.push_back(&g);
  return v;
}

int clampi(int v, const FieldRes& r) {
  if (!r.has_range) return v;
  return std::clamp(v, std::min(r.lo, r.hi), std::max(r.lo, r.hi));
}
double clampd(double v, const FieldRes& r) {
  if (!r.has_range) return v;
  return std::clamp(v, std::min(r.rlo, r.rhi), std::max(r.rlo, r.rhi));
}
bool in_range(double v, const FieldRes& r) {
  return !r.has_range || (v >= std::min(r.rlo, r.rhi) && v <= std::max(r.rlo, r.rhi));
}
}  // namespace

FieldInst* field_of(int dialog, int id) {
  auto it = dl().loaded.find(dialog);
  if (it == dl().loaded.end()) return nullptr;
  for (auto& f : it->second.fields)
    if (f.r.id == id) return &f;
  return nullptr;
}

bool field_res(int dialog, int id, FieldRes& out) {
  FieldInst* f = field_of(dialog, id);
  if (!f) return false;
  out = f->r;
  return true;
}

int shown_dialog_cancel_button() {
  DialogInst* d = cur_dialog();
  if (!d || !d->visible) return 0;
  for (auto& f : d->fields)
    if (f.r.is_cancel) return f.r.id;
  return 0;
}

bool dialog_beside(int dialog) {
  auto it = dl().loaded.find(dialog);
  return it != dl().loaded.end() && it->second.beside;
}

void dialogs_reset() {
  dl().loaded.clear();
  dl().current = -1;
}
}  // namespace detail

using namespace detail;

namespace {
// A text put into a field: one-line fields keep the first line only, the
// field's capacity cuts it, upper-case fields upper-case it.
void set_text_value(FieldInst& f, std::string_view text) {
  std::string s(text);
  if (f.r.kind != FieldKind::Text) {
    auto p = s.find_first_of("\r\n");
    if (p != std::string::npos) s.resize(p);
  }
  if (f.r.capacity > 0 && s.size() > static_cast<size_t>(f.r.capacity)) s.resize(f.r.capacity);
  if (f.r.upper) s = upper_s(s);
  f.r.value = s;
}
}  // namespace

bool user_set_field(int dialog, int id, std::string_view text) {
  FieldInst* f = field_of(dialog, id);
  if (!f) return false;
  f->held = false;
  set_text_value(*f, text);
  return true;
}

bool user_set_field_state(int dialog, int id, int value) {
  FieldInst* f = field_of(dialog, id);
  if (!f) return false;
  f->held = false;
  if (f->r.kind == FieldKind::Radio) {
    if (value) {
      auto it = dl().loaded.find(dialog);
      for (auto& g : it->second.fields)
        if (g.r.kind == FieldKind::Radio && g.r.group == f->r.group) g.ival = 0;
    }
    f->ival = value ? 1 : 0;
  } else if (f->r.kind == FieldKind::Integer || f->r.kind == FieldKind::Real ||
             f->r.kind == FieldKind::String) {
    f->r.value = std::to_string(clampi(value, f->r));
  } else {
    f->ival = clampi(value, f->r);
  }
  return true;
}

bool dialog_load(int dialog_id) {
  const DialogRes* res = dialog_resource(dialog_id);
  if (!res) {
    set_error(kErrNoResource, "dialog " + std::to_string(dialog_id));
    return false;
  }
  DialogInst d;
  d.id = dialog_id;
  d.title = res->title;
  for (const FieldRes& r : res->fields) {
    FieldInst f;
    f.r = r;
    switch (r.kind) {
      case FieldKind::Check:
      case FieldKind::Trackbar:
      case FieldKind::Progress:
      case FieldKind::Option:
      case FieldKind::Tab:
      case FieldKind::Radio: {
        int v = 0;
        if (!r.value.empty()) str::to_int(r.value, v);
        f.ival = v;
        break;
      }
      default:
        break;
    }
    if (r.kind == FieldKind::Tab && f.ival == 0) f.ival = 1;
    d.fields.push_back(std::move(f));
  }
  std::vector<int> pages;
  for (const FieldRes& r : res->fields)
    if (r.kind == FieldKind::Tab)
      for (int p : r.pages)
        if (p != dialog_id) pages.push_back(p);
  dl().loaded[dialog_id] = std::move(d);
  // the pages of the tabs come with their frame (one level: a page's own
  // tabs are no pages of this frame)
  static int depth = 0;
  if (depth == 0) {
    ++depth;
    for (int p : pages) {
      if (!dialog_load(p)) continue;
      dl().loaded[p].frame = dialog_id;
    }
    --depth;
  }
  dl().current = dialog_id;
  return true;
}

bool dialog_select(int dialog_id) {
  if (!dl().loaded.count(dialog_id)) {
    set_error(kErrNoResource, "dialog " + std::to_string(dialog_id) + " not loaded");
    return false;
  }
  dl().current = dialog_id;
  return true;
}

bool dialog_loaded(int dialog_id) { return dl().loaded.count(dialog_id) != 0; }
int current_dialog() { return cur_dialog() ? dl().current : -1; }

int dialog_show_beside() {
  DialogInst* d = cur_dialog();
  if (!d) {
    set_error(kErrNoResource, "no current dialog");
    return -1;
  }
  d->beside = true;
  return dialog_show(ShowMode::Modeless);
}

int dialog_show(ShowMode mode) {
  DialogInst* d = cur_dialog();
  if (!d) {
    set_error(kErrNoResource, "no current dialog");
    return -1;
  }
  d->visible = true;
  d->modal = mode == ShowMode::Modal;
  if (st().be) st().be->dialog_shown(d->id, d->modal);
  if (d->refused && st().be) st().be->field_refused(d->id, d->refused, d->refused_why);
  d->refused = 0;
  if (mode == ShowMode::Modeless) return 0;
  int id = d->id;
  int b = backend()->run_modal(id);
  d = cur_dialog();
  if (b == 0) {
    b = 2;
    if (d)
      for (auto& f : d->fields)
        if (f.r.is_cancel) b = f.r.id;
  }
  if (d) {
    d->visible = false;
    if (st().be) st().be->dialog_hidden(d->id);
  }
  st().exit_button = b;
  return b;
}

void refuse_field(int field_id, std::string_view why) {
  DialogInst* d = cur_dialog();
  if (!d || !field(field_id)) return;
  kit_log("FIELD " + std::to_string(field_id) + " OF DIALOG " + std::to_string(d->id) + " REFUSED: " + std::string(why));
  bool up = d->visible;  // (a page is up with its frame)
  if (auto f = dl().loaded.find(d->frame); !up && d->frame >= 0 && f != dl().loaded.end()) up = f->second.visible;
  if (up) {
    if (st().be) st().be->field_refused(d->id, field_id, std::string(why));
    return;
  }
  d->refused = field_id;
  d->refused_why = why;
}

void dialog_hide() {
  if (DialogInst* d = cur_dialog()) {
    d->visible = false;
    if (st().be) st().be->dialog_hidden(d->id);
  }
}

bool dialog_visible(int dialog_id) {
  auto it = dl().loaded.find(dialog_id);
  return it != dl().loaded.end() && it->second.visible;
}

void dialog_unload() { dialog_unload(dl().current); }

void dialog_unload(int dialog_id) {
  auto it = dl().loaded.find(dialog_id);
  if (it == dl().loaded.end()) return;
  std::vector<int> pages;
  for (auto& [id, d] : dl().loaded)
    if (d.frame == dialog_id) pages.push_back(id);
  for (int p : pages) dl().loaded.erase(p);
  it = dl().loaded.find(dialog_id);
  if (it->second.visible && st().be) st().be->dialog_hidden(dialog_id);
  dl().loaded.erase(it);
  if (dl().current == dialog_id) dl().current = dl().loaded.empty() ? -1 : dl().loaded.begin()->first;
}

std::string dialog_title() {
  DialogInst* d = cur_dialog();
  return d ? d->title : std::string();
}

// Only the tests call it: the dialog field tests ask whether a field is there with it.
bool field_exists(int id) {
  DialogInst* d = cur_dialog();
  if (!d) return false;
  return std::any_of(d->fields.begin(), d->fields.end(), [&](auto& f) { return f.r.id == id; });
}

// Only the tests call it: the tests check a field's kind with it.
FieldKind field_kind(int id) {
  FieldInst* f = field(id);
  return f ? f->r.kind : FieldKind::Label;
}

bool put_string(int id, std::string_view text) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->held = false;
  set_text_value(*f, text);
  changed(id);
  return true;
}

std::string get_string(int id) {
  FieldInst* f = field(id);
  if (!f) return {};
  switch (f->r.kind) {
    case FieldKind::Option:
    case FieldKind::List: {
      int i = f->ival;
      if (i >= 1 && static_cast<size_t>(i) <= f->r.entries.size()) return f->r.entries[i - 1];
      return {};
    }
    default:
      return f->r.value;
  }
}

bool put_integer(int id, int value) {
  FieldInst* f = field(id);
  if (!f) return false;
  value = clampi(value, f->r);
  f->r.value = std::to_string(value);
  f->held = false;
  changed(id);
  return true;
}

bool get_integer(int id, int& value) {
  FieldInst* f = field(id);
  if (!f) return false;
  int v = 0;
  if (!str::to_int(f->r.value, v)) return false;
  value = clampi(v, f->r);
  return true;
}

void set_integer_range(int id, int lo, int hi) {
  if (FieldInst* f = field(id)) {
    f->r.lo = lo;
    f->r.hi = hi;
    f->r.rlo = lo;
    f->r.rhi = hi;
    f->r.has_range = true;
  }
}

bool put_real(int id, double value, std::string_view format) {
  FieldInst* f = field(id);
  if (!f) return false;
  value = clampd(value, f->r);
  std::string fmt(format.empty() ? std::string_view(f->r.format) : format);
  std::string s = str::from_real(value, fmt);
  // a field shows the number without the padding of the edit descriptor
  auto b = s.find_first_not_of(' ');
  f->r.value = b == std::string::npos ? std::string() : s.substr(b);
  f->held = false;
  changed(id);
  return true;
}

bool get_real(int id, double& value) {
  FieldInst* f = field(id);
  if (!f) return false;
  double v = 0;
  if (!str::to_real(f->r.value, v)) return false;
  value = v;
  return true;
}

bool put_check(int id, bool on) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->ival = on ? 1 : 0;
  changed(id);
  return true;
}
bool get_check(int id) {
  FieldInst* f = field(id);
  return f && f->ival != 0;
}

bool put_radio(int id, int position) {
  FieldInst* f = field(id);
  if (!f || f->r.kind != FieldKind::Radio) return false;
  auto g = radio_group(f);
  if (position < 0 || static_cast<size_t>(position) > g.size()) {
    set_error(kErrBadArgument, "radio position " + std::to_string(position));
    return false;
  }
  for (size_t i = 0; i < g.size(); ++i) g[i]->ival = (static_cast<int>(i) + 1 == position) ? 1 : 0;
  changed(id);
  return true;
}

int get_radio(int id) {
  FieldInst* f = field(id);
  if (!f || f->r.kind != FieldKind::Radio) return 0;
  auto g = radio_group(f);
  for (size_t i = 0; i < g.size(); ++i)
    if (g[i]->ival) return static_cast<int>(i) + 1;
  return 0;
}

bool put_options(int id, const std::vector<std::string>& entries) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->r.entries = entries;
  if (f->ival > static_cast<int>(entries.size()))
    f->ival = entries.empty() || f->r.kind == FieldKind::List ? 0 : 1;
  changed(id);
  return true;
}
std::vector<std::string> get_options(int id) {
  FieldInst* f = field(id);
  return f ? f->r.entries : std::vector<std::string>{};
}
bool put_option(int id, int index) {
  FieldInst* f = field(id);
  if (!f) return false;
  if (index < 0 || static_cast<size_t>(index) > f->r.entries.size()) {
    set_error(kErrBadArgument, "option " + std::to_string(index));
    return false;
  }
  f->ival = index;
  changed(id);
  return true;
}
int get_option(int id) {
  FieldInst* f = field(id);
  return f ? f->ival : 0;
}

bool set_range(int id, int lo, int hi) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->r.lo = lo;
  f->r.hi = hi;
  f->r.rlo = lo;
  f->r.rhi = hi;
  f->r.has_range = true;
  f->ival = clampi(f->ival, f->r);
  changed(id);
  return true;
}
bool put_trackbar(int id, int value) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->ival = clampi(value, f->r);
  changed(id);
  return true;
}
int get_trackbar(int id) {
  FieldInst* f = field(id);
  return f ? f->ival : 0;
}
bool put_progress(int id, int value) { return put_trackbar(id, value); }
int get_progress(int id) { return get_trackbar(id); }

bool put_tab(int id, int page) {
  FieldInst* f = field(id);
  if (!f) return false;
  auto p = std::find(f->r.pages.begin(), f->r.pages.end(), page);
  if (p != f->r.pages.end()) page = static_cast<int>(p - f->r.pages.begin()) + 1;
  f->ival = page;
  changed(id);
  return true;
}
int get_tab(int id) {
  FieldInst* f = field(id);
  return f ? f->ival : 0;
}

bool set_field_enabled(int id, bool on) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->r.enabled = on;
  changed(id);
  return true;
}
bool field_enabled(int id) {
  FieldInst* f = field(id);
  return f && f->r.enabled;
}
bool set_field_colours(int id, int fg, int bg) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->r.fg = fg;
  f->r.bg = bg;
  changed(id);
  return true;
}
int field_foreground(int id) {
  FieldInst* f = field(id);
  return f ? f->r.fg : -1;
}
int field_background(int id) {
  FieldInst* f = field(id);
  return f ? f->r.bg : -1;
}

bool put_picture(int id, const Image& img) {
  FieldInst* f = field(id);
  if (!f) return false;
  f->picture = img;
  changed(id);
  return true;
}
Image get_picture(int id) {
  FieldInst* f = field(id);
  return f ? f->picture : Image{};
}

// ---------------------------------------------------------------- pages, lists, spins, trackbars

// Only the tests call it: the dialog field tests read a tab control's pages with it.
std::vector<int> tab_pages(int id) {
  FieldInst* f = field(id);
  return f ? f->r.pages : std::vector<int>{};
}

// Only the tests call it: the dialog field tests read the page shown with it.
int tab_page(int id) {
  FieldInst* f = field(id);
  if (!f || f->ival < 1 || static_cast<size_t>(f->ival) > f->r.pages.size()) return 0;
  return f->r.pages[f->ival - 1];
}

int page_frame(int page) {
  auto it = dl().loaded.find(page);
  return it == dl().loaded.end() ? -1 : it->second.frame;
}

// Only the tests call it: the dialog field tests read whether a list shows a fixed-pitch font with it.
bool list_fixed_pitch(int id) {
  FieldInst* f = field(id);
  return f && f->r.fixed;
}

// Only the tests call it: the dialog field tests set a number field's range with it.
void set_real_range(int id, double lo, double hi) {
  if (FieldInst* f = field(id)) {
    f->r.rlo = lo;
    f->r.rhi = hi;
    f->r.lo = static_cast<int>(lo);
    f->r.hi = static_cast<int>(hi);
    f->r.has_range = true;
    changed(id);
  }
}

bool field_range(int id, double& lo, double& hi) {
  FieldInst* f = field(id);
  if (!f || !f->r.has_range) return false;
  lo = std::min(f->r.rlo, f->r.rhi);
  hi = std::max(f->r.rlo, f->r.rhi);
  return true;
}

void set_spin_steps(int id, double small_step, double large_step) {
  FieldInst* f = field(id);
  if (!f) return;
  if (!(small_step > 0) || !(large_step > 0)) {
    set_error(kErrBadArgument, "spin steps");
    return;
  }
  f->r.spin = true;
  f->r.small_step = small_step;
  f->r.large_step = large_step;
  changed(id);
}

// Only the tests call it: the dialog field tests make a field report each change with it.
void set_field_live(int id, bool on) {
  if (FieldInst* f = field(id)) f->r.live = on;
}
// Only the tests call it: the dialog field tests read whether a field reports each change with it.
bool field_live(int id) {
  FieldInst* f = field(id);
  return f && f->r.live;
}

// Only the tests call it: the dialog field tests read whether a trackbar stands upright with it.
bool trackbar_vertical(int id) {
  FieldInst* f = field(id);
  return f && f->r.vertical;
}

namespace {
Event field_event(int type, int dialog, int id) {
  Event e;
  e.type = type;
  e.v[0] = dialog;
  e.v[1] = id;
  return e;
}

// Decimals that show a step exactly (0.01 -> 2), at most 6.
int step_decimals(double step) {
  for (int d = 0; d < 6; ++d) {
    double s = step * std::pow(10.0, d);
    if (std::fabs(s - std::round(s)) < 1e-9 * std::max(1.0, s)) return d;
  }
  return 6;
}
}  // namespace

namespace {
// True when a string field takes the text: every character of it but blanks
// (upper-cased for an upper-case field) is one of those it takes, if it
// names them.
bool takes_text(const FieldRes& r, std::string_view text) {
  if (r.takes.empty()) return true;
  for (char c : text) {
    if (c == ' ') continue;
    const char u = r.upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (r.takes.find(u) == std::string::npos) return false;
  }
  return true;
}

// Why a field does not take a text ("" when it does): a number field a
// text that is no number in its range, a string field a character it does
// not take.  An unfinished number (empty, a sign, a point) is passed over
// while it is being typed and refused when the dialog is to take it.
std::string refusal_text(const FieldInst& f, std::string_view text, bool unfinished_too) {
  if (f.r.kind == FieldKind::String) {
    if (takes_text(f.r, text)) return {};
    std::string one_of;
    for (std::size_t k = 0; k < f.r.takes.size(); ++k)
      one_of += (k == 0 ? "" : k + 1 == f.r.takes.size() ? " or " : ", ") + std::string(1, f.r.takes[k]);
    const auto b = text.find_first_not_of(' ');
    const std::string t(b == std::string_view::npos ? std::string_view() : text.substr(b, text.find_last_not_of(' ') - b + 1));
    return "\"" + t + "\" refused: the field takes " + one_of;
  }
  if (f.r.kind != FieldKind::Integer && f.r.kind != FieldKind::Real) return {};
  std::string t(text);
  const auto b = t.find_first_not_of(' ');
  t = b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
  const bool unfinished = t.empty() || t == "-" || t == "+" || t == "." || t == "-." || t == "+.";
  if (unfinished && !unfinished_too) return {};
  auto number = [](double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  const bool whole = f.r.kind == FieldKind::Integer;
  double v = 0;
  int iv = 0;
  const bool parsed = whole ? str::to_int(t, iv) : str::to_real(t, v);
  if (whole) v = iv;
  std::string range;
  if (f.r.has_range)
    range = " from " + number(std::min(f.r.rlo, f.r.rhi)) + " to " + number(std::max(f.r.rlo, f.r.rhi));
  const std::string takes = std::string("the field takes ") + (whole ? "a whole number" : "a number") + range;
  if (t.empty()) return "empty: " + takes;
  if (!parsed) return "\"" + t + "\" refused: " + takes;
  if (!in_range(v, f.r)) return t + " refused: the field takes numbers" + range;
  return {};
}

// The text a number field does not take, held for the field to show.  A
// text that is the value itself (an empty field emptied again) is none.
bool hold_typed(FieldInst& f, std::string_view text) {
  auto trim = [](std::string_view t) {
    const auto b = t.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
  };
  f.held = trim(text) != trim(f.r.value);
  f.typed = std::string(text);
  return false;
}

// The name a field goes by: the text of the label just left of it on its
// row ("Center Latitude"), without a closing colon; "" when it has none.
std::string field_name(const DialogInst& d, const FieldInst& f) {
  const FieldInst* best = nullptr;
  for (const auto& l : d.fields) {
    if (l.r.kind != FieldKind::Label || l.r.w <= 0 || l.r.h <= 0) continue;
    const bool same_row = l.r.y < f.r.y + f.r.h && f.r.y < l.r.y + l.r.h;
    if (!same_row || l.r.x + l.r.w > f.r.x + 8) continue;
    if (!best || l.r.x > best->r.x) best = &l;
  }
  if (!best) return {};
  std::string n = best->r.value.empty() ? best->r.label : best->r.value;
  while (!n.empty() && (n.back() == ' ' || n.back() == ':')) n.pop_back();
  std::string out;
  for (char c : n)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out.push_back(c);
  return out;
}
}  // namespace

bool user_type_field(int dialog, int id, std::string_view text, Event& ev, bool& deliver) {
  deliver = false;
  FieldInst* f = field_of(dialog, id);
  if (!f || !f->r.enabled) return false;
  switch (f->r.kind) {
    case FieldKind::Integer: {
      int v = 0;
      if (!str::to_int(text, v) || !in_range(v, f->r)) return hold_typed(*f, text);
      f->r.value = std::to_string(v);
      f->held = false;
      break;
    }
    case FieldKind::Real: {
      double v = 0;
      if (!str::to_real(text, v) || !in_range(v, f->r)) return hold_typed(*f, text);
      std::string t(text);
      auto b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
      f->r.value = t.substr(b, e - b + 1);
      f->held = false;
      break;
    }
    case FieldKind::String:
      if (!takes_text(f->r, text)) return hold_typed(*f, text);
      set_text_value(*f, text);
      f->held = false;
      break;
    case FieldKind::Text:
      set_text_value(*f, text);
      break;
    default:
      return false;
  }
  if (f->r.live) {
    ev = field_event(kEvFieldChanged, dialog, id);
    deliver = true;
  }
  return true;
}

std::string field_refusal(int dialog, int id, std::string_view text) {
  const FieldInst* f = field_of(dialog, id);
  return f ? refusal_text(*f, text, false) : std::string();
}

std::string field_shown_text(int dialog, int id) {
  const FieldInst* f = field_of(dialog, id);
  if (!f) return {};
  return f->held ? f->typed : f->r.value;
}

int held_refusal(int dialog, int button, int& field_dialog, std::string& why) {
  auto it = dl().loaded.find(dialog);
  if (it == dl().loaded.end()) return 0;
  const FieldInst* b = nullptr;
  for (const auto& f : it->second.fields)
    if (f.r.id == button) b = &f;
  // only the buttons that take the dialog's values: its default one and
  // those that end it, not Cancel
  if (!b || b->r.is_cancel || !(b->r.is_default || b->r.exits)) return 0;
  std::vector<const DialogInst*> looked{&it->second};
  for (const auto& [id, d] : dl().loaded)
    if (d.frame == dialog && id != dialog) looked.push_back(&d);
  for (const DialogInst* d : looked)
    for (const auto& f : d->fields) {
      if (!f.held || !f.r.enabled) continue;
      std::string r = refusal_text(f, f.typed, true);
      if (r.empty()) continue;
      const std::string name = field_name(*d, f);
      why = name.empty() ? r : name + " " + r;
      field_dialog = d->id;
      kit_log("FIELD " + std::to_string(f.r.id) + " OF DIALOG " + std::to_string(d->id) + " REFUSED: " + why);
      return f.r.id;
    }
  return 0;
}

bool user_step_field(int dialog, int id, int direction, bool large, Event& ev) {
  FieldInst* f = field_of(dialog, id);
  if (!f || !f->r.enabled || direction == 0) return false;
  const int dir = direction > 0 ? 1 : -1;
  switch (f->r.kind) {
    case FieldKind::Integer: {
      if (!f->r.spin) return false;
      int step = static_cast<int>(std::lround(large ? (f->r.large_step > 0 ? f->r.large_step : 10)
                                                    : (f->r.small_step > 0 ? f->r.small_step : 1)));
      int v = 0;
      str::to_int(f->r.value, v);
      f->r.value = std::to_string(clampi(v + dir * std::max(1, step), f->r));
      f->held = false;
      break;
    }
    case FieldKind::Real: {
      if (!f->r.spin) return false;
      double small = f->r.small_step > 0 ? f->r.small_step : 0.01;
      double step = large ? (f->r.large_step > 0 ? f->r.large_step : 1.0) : small;
      double v = 0;
      str::to_real(f->r.value, v);
      double nv = clampd(v + dir * step, f->r);
      if (!f->r.format.empty()) {
        std::string s = str::from_real(nv, f->r.format);
        auto b = s.find_first_not_of(' ');
        f->r.value = b == std::string::npos ? std::string() : s.substr(b);
      } else {
        f->r.value = str::from_real(nv, "F20." + std::to_string(step_decimals(small)));
        auto b = f->r.value.find_first_not_of(' ');
        f->r.value = b == std::string::npos ? std::string() : f->r.value.substr(b);
      }
      f->held = false;
      break;
    }
    case FieldKind::Trackbar: {
      int lo = f->r.has_range ? std::min(f->r.lo, f->r.hi) : 0;
      int hi = f->r.has_range ? std::max(f->r.lo, f->r.hi) : 100;
      int nv = std::clamp(f->ival + dir * (large ? f->r.page_step : f->r.line_step), lo, hi);
      if (nv == f->ival) return false;
      f->ival = nv;
      break;
    }
    default:
      return false;
  }
  ev = field_event(kEvFieldChanged, dialog, id);
  return true;
}

bool user_choose_field(int dialog, int id, int value, Event& ev) {
  FieldInst* f = field_of(dialog, id);
  if (!f || !f->r.enabled) return false;
  switch (f->r.kind) {
    case FieldKind::List:
    case FieldKind::Option:
      if (value < 0 || static_cast<size_t>(value) > f->r.entries.size()) return false;
      f->ival = value;
      break;
    case FieldKind::Check:
      f->ival = value ? 1 : 0;
      break;
    case FieldKind::Radio:
      if (!value) return false;  // the user sets an option button, never clears it
      user_set_field_state(dialog, id, 1);
      break;
    case FieldKind::Trackbar: {
      int lo = f->r.has_range ? std::min(f->r.lo, f->r.hi) : 0;
      int hi = f->r.has_range ? std::max(f->r.lo, f->r.hi) : 100;
      f->ival = std::clamp(value, lo, hi);
      break;
    }
    case FieldKind::Tab: {
      int n = static_cast<int>(f->r.pages.size());
      if (n == 0) n = static_cast<int>(f->r.entries.size());
      auto p = std::find(f->r.pages.begin(), f->r.pages.end(), value);
      int pos = p != f->r.pages.end() ? static_cast<int>(p - f->r.pages.begin()) + 1 : value;
      if (pos < 1 || (n > 0 && pos > n)) return false;
      f->ival = pos;
      ev = field_event(kEvTabChanged, dialog, id);
      ev.v[2] = f->r.pages.empty() ? pos : f->r.pages[pos - 1];
      return true;
    }
    default:
      return false;
  }
  ev = field_event(kEvFieldChanged, dialog, id);
  return true;
}

bool put_bitmap(int id, int handle) {
  if (!is_bitmap(handle)) {
    set_error(kErrNoWindow, "bitmap " + std::to_string(handle));
    return false;
  }
  return put_picture(id, bitmap_image(handle));
}

}  // namespace kit

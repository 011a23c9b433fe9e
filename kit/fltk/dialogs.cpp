// The window backend's dialogs and their controls: built from the
// resources, filled from the kit's field values, and the person's hand in
// them turned into kit events.
#include "kit/fltk/backend.h"

#ifdef ZV_HAVE_FLTK
namespace kit::fltk {

// ---------------------------------------------------------------- dialogs

void FltkBackend::button_pressed(DialogView& dv, int id) {
  if (!field_enabled_in(dv.id, id)) return;
  // OK while a number field holds a text it does not take: refused, the
  // field named and given the keys; the dialog stays up
  int held_dialog = 0;
  std::string why;
  if (const int held = held_refusal(dv.id, id, held_dialog, why)) {
    field_refused(held_dialog, held, why);
    return;
  }
  // GO, STOP and the history arrows leave the keys in the command field
  if (dv.id == kCommandDialog) want_command_focus();
  if (dv.modal) {
    dv.modal_result = id;
    return;
  }
  Event e;
  e.type = kEvButton;
  e.v[0] = dv.id;
  e.v[1] = id;
  // GO (or Enter) on the command bar: the line is taken now and the field
  // emptied, so that keys typed while the program is still busy with the
  // lines before it begin the next line instead of joining this one.
  if (dv.id == kCommandDialog && id == 1) {
    auto f = dv.widgets.find(1001);
    if (auto* in = f == dv.widgets.end() ? nullptr : dynamic_cast<Fl_Input*>(f->second)) {
      e.v[kLineSlot] = attach_line(in->value());
      in->value("");
      user_set_field(kCommandDialog, 1001, "");
    }
  }
  push(e);
}

bool FltkBackend::press_default(int dialog) {
  DialogView* v = dialog_view(dialog);
  if (v && v->owner) v = dialog_view(v->owner);
  if (!v) return false;
  auto r = resources().dialogs.find(v->id);
  if (r == resources().dialogs.end()) return false;
  for (const FieldRes& b : r->second.fields)
    if (b.is_default && (b.kind == FieldKind::Button || b.kind == FieldKind::PictureButton)) {
      button_pressed(*v, b.id);
      return true;
    }
  return false;
}

struct FieldCb {
  int dialog;
  int field;
};

void field_cb(Fl_Widget* w, void* data) {
  if (!g_be) return;
  auto* fc = static_cast<FieldCb*>(data);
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
      user_typed(fc->dialog, fc->field, static_cast<Fl_Input*>(w)->value());
      return;
    case FieldKind::Check: value = static_cast<Fl_Check_Button*>(w)->value(); break;
    case FieldKind::Radio: value = 1; break;
    case FieldKind::Option: value = static_cast<Fl_Choice*>(w)->value() + 1; break;
    case FieldKind::List: {
      auto* b = static_cast<Fl_Hold_Browser*>(w);
      value = b->value();
      if (value > 0 && Fl::event_clicks() > 0 && Fl::event() == FL_PUSH) {
        // a double click chooses the entry and presses the default button
        Fl::event_clicks(0);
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
  bool send = user_choose_field(fc->dialog, fc->field, value, e);
  g_be->field_changed(fc->dialog, fc->field);  // shows what the kit took (radio groups, refusals)
  if (send) g_be->push_field_event(fc->dialog, e);
}

namespace {
// How long a refusal's tip stays up while the field keeps the keys, and how
// often the backend looks whether the field was left.
constexpr auto kRefusalTipLife = std::chrono::seconds(4);
constexpr double kRefusalTipLook = 0.1;
}  // namespace

void FltkBackend::key_refused(int dialog, int field, const std::string& why) {
  DialogView* dv = dialog_view(dialog);
  if (!dv) return;
  auto it = dv->widgets.find(field);
  if (it == dv->widgets.end()) return;
  Fl_Widget* w = it->second;
  field_changed(dialog, field);
  fl_beep(FL_BEEP_ERROR);
  hide_refusal_tip();
  Fl_Window* top = w->window();
  if (!top || !top->shown()) return;
  if (!refusal_win_) {
    refusal_win_ = std::make_unique<Fl_Menu_Window>(1, 1);
    auto* box = new Fl_Box(0, 0, 1, 1);
    box->box(FL_BORDER_BOX);
    box->color(Fl_Tooltip::color());
    box->labelcolor(Fl_Tooltip::textcolor());
    box->labelfont(Fl_Tooltip::font());
    box->labelsize(Fl_Tooltip::size());
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    refusal_win_->end();
    refusal_win_->set_override();
    refusal_win_->clear_border();
  }
  auto* box = static_cast<Fl_Box*>(refusal_win_->child(0));
  box->copy_label(why.c_str());
  fl_font(box->labelfont(), box->labelsize());
  int tw = 0, th = 0;
  fl_measure(why.c_str(), tw, th, 0);
  tw += 8;
  th += 6;
  // just below the field, its left edge under the field's, kept on the screen
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh);
  int x = top->x_root() + w->x();
  int y = top->y_root() + w->y() + w->h() + 2;
  if (y + th > sy + sh) y = top->y_root() + w->y() - th - 2;
  x = std::max(sx, std::min(x, sx + sw - tw));
  refusal_win_->resize(x, y, tw, th);
  box->resize(0, 0, tw, th);
  refusal_below_ = y > top->y_root() + w->y();
  refusal_field_ = std::make_unique<Fl_Widget_Tracker>(w);
  refusal_had_focus_ = Fl::focus() && w->contains(Fl::focus());
  refusal_since_ = std::chrono::steady_clock::now();
  refusal_win_->show();
  Fl::add_timeout(kRefusalTipLook, refusal_tip_check, this);
}

void FltkBackend::hide_refusal_tip() {
  Fl::remove_timeout(refusal_tip_check, this);
  if (refusal_win_) refusal_win_->hide();
  refusal_field_.reset();
}

// Only the tests call it: the window tests' automation reads the refusal tip shown with it.
std::string FltkBackend::refusal_tip() const {
  if (!refusal_win_ || !refusal_win_->shown() || !refusal_win_->visible()) return {};
  const char* l = refusal_win_->child(0)->label();
  return l ? l : "";
}

void FltkBackend::refusal_tip_check(void* p) {
  auto* be = static_cast<FltkBackend*>(p);
  Fl_Widget* w = be->refusal_field_ ? be->refusal_field_->widget() : nullptr;
  const bool left = !w || !w->visible_r() || !w->window() || !w->window()->shown() ||
                    (be->refusal_had_focus_ && !(Fl::focus() && w->contains(Fl::focus())));
  if (left || std::chrono::steady_clock::now() - be->refusal_since_ >= kRefusalTipLife) {
    be->hide_refusal_tip();
    return;
  }
  // The field's window may have moved since the tip went up (a window
  // manager frames a dialog just shown and moves it below its title bar):
  // the tip follows the field.
  if (Fl_Window* top = w->window(); top && be->refusal_win_) {
    const int x = top->x_root() + w->x(), h = be->refusal_win_->h();
    const int y = be->refusal_below_ ? top->y_root() + w->y() + w->h() + 2 : top->y_root() + w->y() - h - 2;
    if (x != be->refusal_win_->x() || y != be->refusal_win_->y()) be->refusal_win_->position(x, y);
    // and stays above it (a dialog shown anew is mapped, and raised, after its tip)
    if (x_display() && be->refusal_win_->shown()) XRaiseWindow(x_display(), fl_xid(be->refusal_win_.get()));
  }
  Fl::repeat_timeout(kRefusalTipLook, refusal_tip_check, p);
}

void user_typed(int dialog, int field, const char* text) {
  if (!g_be) return;
  Event e;
  bool deliver = false;
  if (user_type_field(dialog, field, text, e, deliver)) {
    if (deliver) g_be->push_field_event(dialog, e);
    g_be->key_taken(dialog, field);
    return;
  }
  const std::string why = field_refusal(dialog, field, text);
  if (!why.empty()) g_be->key_refused(dialog, field, why);
}

void user_stepped(int dialog, int field, int direction, bool large) {
  if (!g_be) return;
  Event e;
  bool moved = user_step_field(dialog, field, direction, large, e);
  g_be->field_changed(dialog, field);
  if (moved) g_be->push_field_event(dialog, e);
}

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

std::vector<std::unique_ptr<FieldCb>>& cb_store() {
  static std::vector<std::unique_ptr<FieldCb>> v;
  return v;
}
FieldCb* make_cb(int d, int f) {
  for (auto& c : cb_store())
    if (c->dialog == d && c->field == f) return c.get();
  cb_store().push_back(std::make_unique<FieldCb>(FieldCb{d, f}));
  return cb_store().back().get();
}

namespace {
// The controls that show their resource text as their label (a picture
// button shows a drawn symbol, its text in the tool tip).
bool shows_label(FieldKind k) {
  return k == FieldKind::Label || k == FieldKind::Check || k == FieldKind::Radio || k == FieldKind::Button ||
         k == FieldKind::Group;
}
}  // namespace

void FltkBackend::build_dialog(DialogView& dv, const DialogRes& res, int X, int Y) {
  dv.widgets.clear();
  dv.kinds.clear();
  dv.buffers.clear();
  dv.own_buffers.clear();
  dv.host->begin();
  int auto_y = 8;
  for (const FieldRes& f : res.fields) {
    int fx = f.x, fy = f.y, fw = f.w, fh = f.h;
    if (fw <= 0 || fh <= 0) {  // no position in the resource: one per row
      fx = 8;
      fy = auto_y;
      fw = std::max(60, (res.w > 0 ? res.w : 360) - 16);
      fh = f.kind == FieldKind::Text ? 120 : 24;
      auto_y += fh + 6;
    }
    fx += X;
    fy += Y;
    FieldCb* cb = make_cb(dv.id, f.id);
    Fl_Widget* w = nullptr;
    switch (f.kind) {
      case FieldKind::Label: {
        auto* b = new Fl_Box(fx, fy, fw, fh);
        b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        b->labelsize(12);
        if (f.fixed) b->labelfont(FL_COURIER);  // texts laid out in columns
        w = b;
        break;
      }
      case FieldKind::String:
      case FieldKind::Integer:
      case FieldKind::Real: {
        const bool spin = f.spin && f.kind != FieldKind::String;
        const int aw = spin ? 16 : 0;  // the spin arrows at the right
        auto* in = new FieldInput(fx, fy, fw - aw, fh);
        in->textsize(12);
        if (f.capacity > 0) in->maximum_size(f.capacity);
        in->when(FL_WHEN_CHANGED);
        in->callback(field_cb, cb);
        int did = dv.id, fid = f.id;
        in->on_leave = [did, fid]() {
          if (g_be) g_be->field_changed(did, fid);
        };
        if (spin) {
          in->on_step = [did, fid](int dir, bool large) { user_stepped(did, fid, dir, large); };
          for (int k = 0; k < 2; ++k) {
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
        in->on_enter = [did]() {
          if (g_be) g_be->press_default(did);
        };
        // Up and Down in the command field walk the command history, as
        // its older and newer buttons do
        if (dv.id == kCommandDialog && !spin)
          in->on_step = [did](int dir, bool) {
            DialogView* v = g_be ? g_be->dialog_view(did) : nullptr;
            auto r = resources().dialogs.find(did);
            if (!v || r == resources().dialogs.end()) return;
            for (const FieldRes& b : r->second.fields) {
              const std::string up = str::upper(b.label);
              if (b.kind == FieldKind::PictureButton &&
                  (dir > 0 ? up.find("OLD") != std::string::npos : up.find("NEW") != std::string::npos)) {
                g_be->button_pressed(*v, b.id);
                return;
              }
            }
          };
        w = in;
        break;
      }
      case FieldKind::Text: {
        auto buf = std::make_unique<Fl_Text_Buffer>();
        // a listing to read (file contents, help) takes no keys: typing there
        // must not vanish into it
        Fl_Text_Display* td = f.readonly ? new Fl_Text_Display(fx, fy, fw, fh) : new Fl_Text_Editor(fx, fy, fw, fh);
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
        auto* c = new Fl_Check_Button(fx, fy, fw, fh);
        c->callback(field_cb, cb);
        w = c;
        break;
      }
      case FieldKind::Radio: {
        auto* c = new Fl_Round_Button(fx, fy, fw, fh);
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
        b->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
        b->callback(field_cb, cb);
        w = b;
        break;
      }
      case FieldKind::Tab: {
        auto* t = new Fl_Tabs(fx, fy, fw, fh);
        t->callback(field_cb, cb);
        std::vector<std::string> names = f.entries;
        for (size_t k = 0; k < f.pages.size(); ++k)
          if (k >= names.size()) {
            auto pr = resources().dialogs.find(f.pages[k]);
            names.push_back(pr != resources().dialogs.end() ? pr->second.title : std::to_string(f.pages[k]));
          }
        const size_t n = f.pages.empty() ? names.size() : f.pages.size();
        for (size_t k = 0; k < n; ++k) {
          auto* g = new Fl_Group(fx, fy + kTabH, fw, fh - kTabH);
          g->copy_label(names[k].c_str());
          g->labelsize(12);
          g->box(FL_THIN_UP_BOX);
          g->end();
          if (k < f.pages.size()) {
            const int page = f.pages[k];
            auto pr = resources().dialogs.find(page);
            if (pr != resources().dialogs.end() && dialog_loaded(page)) {
              auto& pv = dialogs_[page];
              if (pv && pv->win) pv->win->hide();
              pv = std::make_unique<DialogView>();
              pv->id = page;
              pv->host = g;
              pv->owner = dv.owner ? dv.owner : dv.id;
              build_dialog(*pv, pr->second, fx + 2, fy + kTabH + 2);
              dv.pages.push_back(page);
            }
          }
        }
        t->end();
        dv.host->begin();
        w = t;
        break;
      }
      case FieldKind::Trackbar: {
        auto* s = new TrackBar(fx, fy, fw, fh, f.vertical);
        s->tick = f.tick;
        int did = dv.id, fid = f.id;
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
        // (the default button of a page is not the default of the dialog
        // that shows it in a tab: Enter there presses that dialog's)
        Fl_Button* b = f.is_default && !dv.owner ? new Fl_Return_Button(fx, fy, fw, fh)
                                                 : new Fl_Button(fx, fy, fw, fh);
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
        auto* b = new Fl_Box(fx, fy, fw, fh);
        b->box(FL_ENGRAVED_FRAME);
        b->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        b->labelsize(11);
        w = b;
        break;
      }
    }
    if (w) {
      // each widget keeps its own copy of its text: a pointer into storage
      // of the view or the resources would dangle once that storage moves
      if (shows_label(f.kind)) w->copy_label(f.label.c_str());
      dv.widgets[f.id] = w;
      dv.kinds[f.id] = f.kind;
    }
  }
  dv.host->end();
}

bool field_enabled_in(int dialog, int field) {
  bool on = true;
  with_dialog(dialog, [&] { on = field_enabled(field); });
  return on;
}

void FltkBackend::refresh_dialog(DialogView& dv) {
  auto res = resources().dialogs.find(dv.id);
  if (res == resources().dialogs.end()) return;
  with_dialog(dv.id, [&] {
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
          // (a number field shows a text it did not take until it is mended)
          std::string v = field_shown_text(dv.id, id);
          if (v != in->value()) in->value(v.c_str());
          break;
        }
        case FieldKind::Text: {
          Fl_Text_Buffer* b = dv.buffers[id];
          std::string v = crlf_to_lf(get_string(id));
          char* cur = b->text();
          bool same = v == cur;
          std::free(cur);
          if (!same) {
            b->remove_modify_callback(text_modified_cb, make_cb(dv.id, id));
            b->text(v.c_str());
            b->add_modify_callback(text_modified_cb, make_cb(dv.id, id));
          }
          break;
        }
        case FieldKind::Label:
        case FieldKind::Group: {
          std::string v = get_string(id);
          if (!v.empty() && (!w->label() || v != w->label())) w->copy_label(v.c_str());
          int fg = field_foreground(id);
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
          if (shown != entries || b->size() != static_cast<int>(entries.size())) {
            b->clear();
            for (const std::string& e : entries) b->add(e.c_str());
            shown = entries;
          }
          int v = get_option(id);
          if (b->value() != v) {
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
              p->maximum(static_cast<float>(f.has_range && f.hi != f.lo ? f.hi : 100));
            }
          p->value(static_cast<float>(get_progress(id)));
          break;
        }
        case FieldKind::Picture: static_cast<PictureBox*>(w)->img = get_picture(id); break;
        case FieldKind::Colour: {
          int c = field_background(id);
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
  for (int pg : dv.pages)
    if (auto* pv = dialog_view(pg); pv && pv != &dv) refresh_dialog(*pv);
}

void FltkBackend::dialog_shown(int d, bool modal) {
  // the command bar lives in its pane
  for (auto& [h, p] : st().windows)
    if (p.pane && p.bar_dialog == d) {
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
  int auto_h = 8;
  for (const FieldRes& f : res->second.fields)
    if (f.w <= 0 || f.h <= 0) auto_h += (f.kind == FieldKind::Text ? 120 : 24) + 6;
  H = std::max(H, auto_h);
  dv->win = std::make_unique<PlainWindow>(W, H);
  dv->win->copy_label(dialog_title().c_str());
  dv->host = dv->win.get();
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
          v->modal_result = cancel ? cancel : 2;
          return;
        }
        if (cancel) {
          g_be->button_pressed(*v, cancel);
        } else {
          Event e;
          e.type = kEvClose;
          e.v[0] = did;
          g_be->push(e);
        }
      },
      reinterpret_cast<void*>(static_cast<intptr_t>(d)));
  if (modal) dv->win->set_modal();
  else dv->win->set_non_modal();
  dv->win->wants_keyboard = true;
  dv->shown_seq = ++shown_seq_;
  // Over the main window's pictures, below its menu, toolbar and command
  // bar (placed by nobody, a window would open at the screen's corner, over
  // the toolbar); kept on the screen.
  if (main_ && main_->shown() && client_) {
    constexpr int kBarAndGap = 48;  // the command bar and a margin
    const int x = main_->x() + client_->x() + std::max(8, (client_->w() - W) / 2);
    const int y = main_->y() + client_->y() + kBarAndGap;
    dv->win->position(std::clamp(x, 0, std::max(0, Fl::w() - W)), std::clamp(y, 0, std::max(0, Fl::h() - H)));
  }
  dv->win->show();
  keep_above_main(dv->win.get());
  if (x_display() && dv->win->shown()) XRaiseWindow(x_display(), fl_xid(dv->win.get()));
}

// A dialog belongs to the main window: a window manager keeps it above its
// owner (the toolkit would name whichever of the program's windows came
// last).  Without a window manager nothing restacks the windows but the
// program: the dialogs are raised again whenever the main or another
// window of the program is shown anew (see relayout).
void FltkBackend::keep_above_main(Fl_Window* w) {
  if (!main_ || !main_->shown() || !w->shown() || !x_display()) return;
  XSetTransientForHint(x_display(), fl_xid(w), fl_xid(main_.get()));
}

// The program's other windows go above the main window: the child windows
// first, then the dialogs in the order they were shown, the window that
// holds the program last (on top).
void FltkBackend::raise_dialogs() {
  Display* d = x_display();
  if (!d) return;
  for (auto& [h, cw] : children_)
    if (cw->shown() && cw->visible()) XRaiseWindow(d, fl_xid(cw.get()));
  std::vector<DialogView*> up;
  for (auto& [id, dv] : dialogs_)
    if (dv && dv->win && dv->win->shown() && dv->win->visible()) up.push_back(dv.get());
  std::sort(up.begin(), up.end(), [](const DialogView* a, const DialogView* b) { return a->shown_seq < b->shown_seq; });
  for (DialogView* dv : up) XRaiseWindow(d, fl_xid(dv->win.get()));
  if (Fl_Window* h = holding_window(); h && h->shown()) XRaiseWindow(d, fl_xid(h));
}

Fl_Window* FltkBackend::holding_window() {
  // a modal box, chooser or dialog of the toolkit's own, or a selection window
  if (Fl_Window* m = Fl::modal(); m && m->shown() && m->visible()) return m;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->modal() && w->visible()) return w;
  DialogView* newest = nullptr;
  for (auto& [id, dv] : dialogs_)
    if (dv && dv->win && dv->win->shown() && dv->win->visible() && !detail::dialog_beside(dv->id) &&
        (!newest || dv->shown_seq > newest->shown_seq))
      newest = dv.get();
  return newest ? newest->win.get() : nullptr;
}

bool FltkBackend::beside_window(const Fl_Window* w) const {
  for (auto& [id, dv] : dialogs_)
    if (dv && dv->win && dv->win.get() == w) return detail::dialog_beside(dv->id);
  return false;
}

int FltkBackend::beside_without_entry(const Fl_Window* w) const {
  for (auto& [id, dv] : dialogs_)
    if (dv && dv->win && dv->win.get() == w) return detail::dialog_beside(dv->id) ? dialog_without_entry(w) : 0;
  return 0;
}

int FltkBackend::dialog_without_entry(const Fl_Window* w, bool lists_take_text) const {
  for (auto& [id, dv] : dialogs_) {
    if (!dv || !dv->win || dv->win.get() != w) continue;
    auto r = resources().dialogs.find(dv->id);
    if (r == resources().dialogs.end()) return 0;
    for (const FieldRes& f : r->second.fields) {
      const bool entry = f.kind == FieldKind::String || f.kind == FieldKind::Integer ||
                         f.kind == FieldKind::Real || (f.kind == FieldKind::Text && !f.readonly) ||
                         (f.kind == FieldKind::List && lists_take_text) || f.kind == FieldKind::Option ||
                         f.kind == FieldKind::Tab;  // (its pages hold the fields)
      if (entry) return 0;
    }
    return dv->id;
  }
  return 0;
}

void FltkBackend::dialog_hidden(int d) {
  auto it = dialogs_.find(d);
  if (it == dialogs_.end()) return;
  if (it->second->win) {
    want_command_focus();
    it->second->win->hide();
    std::vector<int> pages = it->second->pages;
    dialogs_.erase(it);  // the program calls this, never a callback of the dialog
    for (int pg : pages) dialogs_.erase(pg);  // after the window that held their widgets
  } else {
    layout_dirty_ = true;  // the command bar: its pane stays
  }
}

int FltkBackend::run_modal(int dialog) {
  sync();
  DialogView* dv = dialog_view(dialog);
  if (!dv || !dv->win) return 0;
  dv->modal = true;
  dv->modal_result = 0;
  while (dv->modal_result == 0 && dv->win && dv->win->shown()) Fl::wait(0.5);
  want_command_focus();
  int b = dv->modal_result;
  return b;
}

}  // namespace kit::fltk
#endif  // ZV_HAVE_FLTK

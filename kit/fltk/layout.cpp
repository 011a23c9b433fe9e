// The window backend's main window, panes and child windows, menus and
// toolbars, laid out from the kit's window tree.
#include "kit/fltk/backend.h"

#include <algorithm>
#include <vector>

#ifdef ZV_HAVE_FLTK
namespace kit::fltk {

// ---------------------------------------------------------------- main window

void FltkBackend::ensure_main() {
  if (main_) return;
  Window* r = win(kRootWindow);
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
  root_view_ = new SurfaceView(kRootWindow, 0, kMenuH + kToolH, W, H);
  status_ = new Fl_Box(0, kMenuH + kToolH + H - kStatusH, W, kStatusH);
  status_->box(FL_THIN_DOWN_BOX);
  status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  status_->labelsize(12);
  client_->end();
  main_->end();
  main_->resizable(client_);
  main_->size_range(320, 240);
}

void FltkBackend::root_resized(int W, int H) {
  // the toolbar may take another number of rows at the new width
  Window* rw = win(kRootWindow);
  const int top = rw && rw->menu ? kMenuH : 0;
  const int tool = rw && rw->toolbar ? toolbar_rows(rw->toolbar, W) * kToolH : 0;
  int ch = H - (rw ? top + tool : client_y_);
  if (ch < 60 || W < 60) return;
  Window* r = win(kRootWindow);
  if (!r || (r->surf->w == W && r->surf->h == ch)) return;
  if (!resize_window(kRootWindow, W, ch)) return;
  // FLTK has scaled the toolbar and the command bar with the window: both
  // are built again at their own sizes
  root_toolbar_id_ = -1;
  for (auto& [d, dv] : dialogs_)
    if (!dv->win) dv->widgets.clear();
  focus_command_ = true;
  layout_dirty_ = true;
  relayout();
  Event e;
  e.type = kEvResize;
  e.v[0] = kRootWindow;
  e.v[2] = W;
  e.v[3] = ch;
  push(e);
}

void FltkBackend::rebuild_menu() {
  if (!menubar_) return;
  menubar_->clear();
  const MenuNode* root = root_menu_ ? find_menu_node(root_menu_) : nullptr;
  if (!root) {
    auto it = resources().menus.find(root_menu_);
    if (it != resources().menus.end()) root = &it->second;
  }
  if (!root) return;
  std::function<void(const MenuNode&, const std::string&)> add = [&](const MenuNode& n,
                                                                     const std::string& path) {
    int last = -1;
    for (const MenuNode& c : n.children) {
      if (c.separator) {
        if (last >= 0) menubar_->mode(last, menubar_->mode(last) | FL_MENU_DIVIDER);
        continue;
      }
      std::string lab;
      for (char ch : c.label) {
        if (ch == '\t') break;
        if (ch == '/' || ch == '\\') lab += '\\';
        lab += ch;
      }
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

namespace {
// Where a toolbar's buttons stand: the left edge, row and width of each (in
// the resource's order, gaps left out) and the number of rows.
struct ToolPlan {
  struct Place {
    int id, x, row, w;
  };
  std::vector<Place> places;
  int rows = 1;
};

// A row narrower than the toolbar's design keeps every button in view: the
// gaps between groups close first (down to 2 pixels), then the buttons
// narrow (down to 18 pixels, still wider than their 16-pixel icons).  When
// even that is too wide, the buttons keep their own size and run on in a
// second row (and more), so that each stays whole and clickable at any
// width.  At the design width and wider nothing moves.
ToolPlan plan_toolbar(const std::vector<int>& ids, int width) {
  int pitch = 25, gap = 8;
  bool wrap = false;
  if (width > 0) {
    int buttons = 0, gaps = 0;
    for (int id : ids) (id == 0 ? gaps : buttons) += 1;
    auto need = [&] { return 2 + buttons * pitch + gaps * gap; };
    while (need() > width && gap > 2) --gap;
    while (need() > width && pitch > 19) --pitch;
    if (need() > width) {
      wrap = true;
      pitch = 25;
      gap = 8;
    }
  }
  ToolPlan plan;
  int x = 2, row = 0;
  bool gap_due = false;
  for (int id : ids) {
    if (id == 0) {
      gap_due = x > 2;
      continue;
    }
    if (gap_due) x += gap;
    gap_due = false;
    if (wrap && x > 2 && x + pitch > width) {
      ++row;
      x = 2;
    }
    plan.places.push_back({id, x, row, pitch - 1});
    x += pitch;
  }
  plan.rows = row + 1;
  return plan;
}
}  // namespace

int FltkBackend::toolbar_rows(int toolbar_id, int width) const {
  auto it = resources().toolbars.find(toolbar_id);
  if (it == resources().toolbars.end()) return 1;
  return plan_toolbar(it->second.buttons, width).rows;
}

void FltkBackend::build_toolbar(Fl_Group* parent, ToolbarView& tv, int toolbar_id, int X, int Y,
                                int width) {
  tv.buttons.clear();
  tv.toolbar_id = toolbar_id;
  tv.width = width;
  auto it = resources().toolbars.find(toolbar_id);
  if (it == resources().toolbars.end()) return;
  const ToolPlan plan = plan_toolbar(it->second.buttons, width);
  parent->begin();
  for (const ToolPlan::Place& p : plan.places) {
    auto* b = new ToolButton(X + p.x, Y + 2 + p.row * kToolH, p.w, 24);
    Icon& ic = icon_for(p.id);
    b->image(ic.img.get());
    b->deimage(ic.deimg.get());
    b->box(FL_THIN_UP_BOX);
    b->down_box(FL_THIN_DOWN_BOX);
    b->callback(tool_cb, reinterpret_cast<void*>(static_cast<intptr_t>(p.id)));
    tv.buttons[p.id] = b;
  }
  parent->end();
  update_toolbar(tv);
}

void FltkBackend::update_toolbar(ToolbarView& tv) {
  for (auto& [id, b] : tv.buttons) {
    if (item_state(id, ItemState::Enabled)) b->activate();
    else b->deactivate();
    b->value(item_state(id, ItemState::Checked) ? 1 : 0);
    std::string tip = tooltip(id);
    if (tip.empty()) tip = item_label(id);
    // Copied only when it changed: a tip shown or waiting to show (the
    // pointer resting on a button of a window that has just come up) reads
    // the button's own copy, and copying it again frees what the tip reads.
    if (!b->tooltip() || tip != b->tooltip()) b->copy_tooltip(tip.c_str());
    b->redraw();
  }
}

namespace {
// The command bar in a window narrower than its design: the edit field gives
// up width (down to 80 pixels) so that GO, STOP and the history arrows stay
// in view down to the window's least width; at the design width and wider
// everything is where the resource puts it.
void fit_command_bar(DialogView& dv, const DialogRes& res, int X, int Y, int PW) {
  const FieldRes* edit = nullptr;
  int right = 0;
  for (const FieldRes& f : res.fields) {
    right = std::max(right, f.x + f.w);
    if (f.id == 1001) edit = &f;
  }
  if (!edit) return;
  const int shift = std::clamp(right + 4 - PW, 0, std::max(0, edit->w - 80));
  for (const FieldRes& f : res.fields) {
    auto it = dv.widgets.find(f.id);
    if (it == dv.widgets.end()) continue;
    int fx = f.x, fw = f.w;
    if (&f == edit) fw -= shift;
    else if (f.x > edit->x) fx -= shift;
    it->second->resize(X + fx, Y + f.y, fw, f.h);
  }
}
}  // namespace

void FltkBackend::relayout() {
  layout_dirty_ = false;
  Window* r = win(kRootWindow);
  if (!r) {
    if (main_) main_->hide();
    return;
  }
  ensure_main();
  in_layout = true;
  int W = r->surf->w, H = r->surf->h;
  if (title_ != r->title) {
    title_ = r->title;
    main_->copy_label(title_.c_str());
  }
  int top = r->menu ? kMenuH : 0;
  bool want_tool = r->toolbar != 0;
  const int tool_h = want_tool ? toolbar_rows(r->toolbar, W) * kToolH : kToolH;
  if (main_->w() != W || main_->h() != top + (want_tool ? tool_h : 0) + H)
    main_->size(W, top + (want_tool ? tool_h : 0) + H);
  menubar_->resize(0, 0, W, kMenuH);
  if (r->menu) menubar_->show();
  else menubar_->hide();
  if (r->menu != root_menu_) {
    root_menu_ = r->menu;
    items_dirty_ = true;
  }
  toolrow_->resize(0, top, W, tool_h);
  if (r->toolbar != root_toolbar_id_ || root_toolbar_.width != W) {
    toolrow_->clear();
    root_toolbar_id_ = r->toolbar;
    build_toolbar(toolrow_, root_toolbar_, r->toolbar, 0, top, W);
  }
  if (want_tool) toolrow_->show();
  else toolrow_->hide();
  client_y_ = top + (want_tool ? tool_h : 0);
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
        g->resizable(nullptr);  // its controls are placed by fit_command_bar
        it = bar_hosts_.emplace(h, g).first;
      } else {
        it->second->resize(X, Y, PW, PH);
      }
      // (re)build the command bar's widgets when its dialog is shown
      if (dialog_visible(p.bar_dialog)) {
        auto& dv = dialogs_[p.bar_dialog];
        if (!dv) dv = std::make_unique<DialogView>();
        if (dv->host != it->second || dv->widgets.empty()) {
          it->second->clear();
          dv->id = p.bar_dialog;
          dv->host = it->second;
          dv->win.reset();
          auto res = resources().dialogs.find(p.bar_dialog);
          if (res != resources().dialogs.end()) build_dialog(*dv, res->second, X, Y);
        }
        refresh_dialog(*dv);
        if (auto res = resources().dialogs.find(p.bar_dialog); res != resources().dialogs.end())
          fit_command_bar(*dv, res->second, X, Y, PW);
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
    int tbw = 0;
    if (auto t = resources().toolbars.find(p.toolbar); t != resources().toolbars.end())
      for (int b : t->second.buttons) tbw += b ? 25 : 8;
    int th = p.toolbar ? kToolH : 0;
    int CW = std::max(p.surf->w, tbw + 4), CH = th + p.surf->h;
    auto cw = std::make_unique<PlainWindow>(CW, CH);
    cw->copy_label(p.title.c_str());
    cw->position(p.x, p.y);
    int handle = h;
    // Escape closes a window that holds the program (a selection window) as
    // its close button does, like the dialogs; the others stay.
    cw->callback(
        p.modal ? static_cast<Fl_Callback*>([](Fl_Widget*, void* d) {
          if (g_be) g_be->child_close_requested(static_cast<int>(reinterpret_cast<intptr_t>(d)));
        })
                : static_cast<Fl_Callback*>([](Fl_Widget*, void* d) {
                    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
                    if (g_be) g_be->child_close_requested(static_cast<int>(reinterpret_cast<intptr_t>(d)));
                  }),
        reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
    cw->begin();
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
        if (!dialog_visible(d) || res == resources().dialogs.end()) continue;
        auto& dv = dialogs_[d];
        if (dv && dv->win) dv->win->hide();
        dv = std::make_unique<DialogView>();
        dv->id = d;
        dv->host = g;
        build_dialog(*dv, res->second, pw->x, th + pw->y);
        child_dialogs_[h].push_back(d);
        for (int pg : dv->pages) child_dialogs_[h].push_back(pg);
        cw->begin();
      }
    }
    cw->end();
    if (p.toolbar) build_toolbar(cw.get(), child_toolbars_[h], p.toolbar, 0, 0);
    // stays above the main window; a selection window also holds the program
    if (p.modal) cw->set_modal();
    else cw->set_non_modal();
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
  if (!main_->shown()) {
    main_->show();
    focus_command_ = true;
  }
  if (focus_command_) {  // typing goes to the command field
    focus_command_ = false;
    if (auto* dv = dialog_view(kCommandDialog))
      if (auto w = dv->widgets.find(1001); w != dv->widgets.end()) w->second->take_focus();
  }
  for (auto& [h, cw] : children_) {
    const Window* w = win(h);
    if (w && w->hidden) {
      if (cw->shown()) cw->hide();
    } else if (!cw->shown()) {
      if (w) cw->position(w->x, w->y);
      cw->show();
      keep_above_main(cw.get());
    }
  }
  // the dialogs stay above the main window, also those shown before it was
  // laid out anew (a listing beside the command bar)
  raise_dialogs();
  main_->redraw();
}

void FltkBackend::give_command_focus() {
  if (!main_ || !main_->shown()) return;
  // not while another window of the program (a dialog, a box, a chooser, a
  // selection window) is up: it keeps the keys, and the main window is not
  // raised over it
  if (holding_window()) return;
  // A dialog shown beside the command bar (a file's listing) does not keep
  // the keys either: the program goes on reading the command bar while it
  // is up, and keys left to the window under the pointer would reach the
  // listing instead (its Enter closing it, the typed line lost).
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (w == main_.get() || w->override() || !w->visible()) continue;
    bool child = false;
    for (auto& [h, cw] : children_)
      if (cw.get() == w) child = true;
    if (!child && !beside_window(w)) return;
  }
  focus_back_ = false;
  DialogView* dv = dialog_view(kCommandDialog);
  if (!dv) return;
  auto f = dv->widgets.find(1001);
  if (f == dv->widgets.end()) return;
  f->second->take_focus();
  // A listing shown beside the command bar stays above the main window once
  // another dialog or box has gone (nothing else restacks them without a
  // window manager, and twm leaves a transient window where it is).
  raise_dialogs();
  // The server's focus goes back to the main window when it is nowhere
  // (a closed dialog or box leaves it so without a window manager, and a
  // pointer-focus manager leaves it on whatever lies under the pointer) or
  // on a window of ours; another program's window keeps it.
  Display* d = x_display();
  if (!d || !main_->visible()) return;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, fl_xid(main_.get()), &a) || a.map_state != IsViewable) return;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  bool ours = focus == 0 || focus == PointerRoot || focus == DefaultRootWindow(d);
  for (Fl_Window* w = Fl::first_window(); w && !ours; w = Fl::next_window(w))
    if (w->shown() && fl_xid(w) == focus) ours = true;
  // A window manager's frame around one of ours: the parent of one of our
  // own windows.  Only our own windows are asked about (a frame or another
  // program's window may be destroyed at any moment, the question then an
  // error); a focus window that is none of these is another program's, or
  // one gone, and keeps the focus it has.
  for (Fl_Window* w = Fl::first_window(); w && !ours; w = Fl::next_window(w)) {
    if (!w->shown()) continue;
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, fl_xid(w), &root, &parent, &kids, &n)) continue;
    if (kids) XFree(kids);
    if (parent == focus && parent != root) ours = true;
  }
  if (ours) XSetInputFocus(d, fl_xid(main_.get()), RevertToPointerRoot, CurrentTime);
}

bool FltkBackend::tab_in_main(bool back) {
  Fl_Widget* f = Fl::focus();
  if (!main_ || !main_->shown() || holding_window() || (f && f->top_window() != main_.get())) return false;
  // the controls in the order Tab walks them: the command bar's, then the
  // toolbar's row by row
  std::vector<Fl_Widget*> order;
  auto usable = [](Fl_Widget* w) { return w && w->visible_r() && w->active_r(); };
  if (DialogView* dv = dialog_view(kCommandDialog))
    if (auto r = resources().dialogs.find(kCommandDialog); r != resources().dialogs.end())
      for (const FieldRes& fr : r->second.fields) {
        auto it = dv->widgets.find(fr.id);
        if (it == dv->widgets.end() || !usable(it->second)) continue;
        if (dynamic_cast<Fl_Input*>(it->second) || dynamic_cast<Fl_Button*>(it->second)) order.push_back(it->second);
      }
  std::vector<Fl_Widget*> tools;
  for (auto& [id, b] : root_toolbar_.buttons)
    if (usable(b)) tools.push_back(b);
  std::sort(tools.begin(), tools.end(),
            [](Fl_Widget* a, Fl_Widget* b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
  order.insert(order.end(), tools.begin(), tools.end());
  if (order.empty()) return false;
  const auto at = std::find(order.begin(), order.end(), f);
  std::size_t next = 0;  // from elsewhere (a graphics pane): the command field
  if (at != order.end()) {
    const std::size_t i = static_cast<std::size_t>(at - order.begin());
    next = back ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
  } else if (back) {
    next = order.size() - 1;
  }
  Fl_Widget* to = order[next];
  if (auto* tb = dynamic_cast<ToolButton*>(to)) tb->set_visible_focus();
  Fl::focus(to);
  to->redraw();
  if (f) f->redraw();
  // the field's whole line selected, as Tab into any edit field does
  if (auto* in = dynamic_cast<Fl_Input*>(to)) in->position(in->size(), 0);
  return true;
}

void FltkBackend::sync() {
  flush_pending();  // the last line_to calls of the program are shown too
  if (layout_dirty_) relayout();
  if (focus_back_) give_command_focus();
  run_kept_line();
  if (items_dirty_ && main_) {
    items_dirty_ = false;
    rebuild_menu();
    update_toolbar(root_toolbar_);
    for (auto& [h, tv] : child_toolbars_) update_toolbar(tv);
  }
}

}  // namespace kit::fltk
#endif  // ZV_HAVE_FLTK

#include "shell/animation.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/frame.h"
#include "common/cfgfil.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/jobnotes.h"
#include "common/mapwin.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/words.h"
#include "data/lists.h"
#include "data/selection.h"
#include "display/doqcon.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"
#include "kit/kit.h"
#include "shell/cstmgrid.h"
#include "shell/interp.h"
#include "shell/interp_services.h"
#include "shell/macro.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

constexpr const char* BUILDING = "BUILDING ANIMATION...PLEASE WAIT.   TO STOP, PRESS (S)";
constexpr const char* SORRY = "SORRY -  NO FRAME SAVED...TOO MUCH MISSING DATA";
constexpr int FIRST_BUTTON = ANIM_STOP;
constexpr int LAST_BUTTON = ANIM_SLOWER;
constexpr int MAX_HOURS = 2000;
constexpr int MACRO_PASSES = 1000;

bool begins(const Item& it, WordStart p) { return p.begins(it.view()); }

void buttons(bool on) {
  if (!kit::started()) return;
  if (PANELS.IWINANM > 0) {
    kit::select_window(PANELS.IWINANM);
    // A window the user closed comes back while its buttons are wanted.
    if (on) kit::show_child(PANELS.IWINANM, true);
  }
  for (int id = FIRST_BUTTON; id <= LAST_BUTTON; ++id) kit::set_item_state(id, kit::ItemState::Enabled, on);
  if (PANELS.IWINPNL[0] > 0) kit::select_window(PANELS.IWINPNL[0]);
}

}  // namespace

void close_control() {
  if (!kit::started() || PANELS.IWINANM <= 0) return;
  logline("ZORVANTIX: ANIMATION CONTROL CLOSED");
  kit::show_child(PANELS.IWINANM, false);
}

namespace {

bool headless_script_empty() {
  return kit::started() && kit::backend_kind() == kit::BackendKind::Headless && kit::script::pending_events() == 0;
}

// Four-window frames: "ALWN" with the four panels up.
bool four_windows() { return PANELS.LPRTWIN && PANELS.L4PNL; }

// Deletes the frame files of an earlier animation (nothing else in the
// folder); false when one could not be deleted.
bool delete_frames(const std::string& dir) {
  if (leaves_through_link(program_folder(), dir)) {
    logline("ANIMATE: FRAMES NOT DELETED - THE FOLDER LEADS OUT OF THE PROGRAM FOLDER THROUGH A LINK: " + dir);
    return false;
  }
  bool ok = true;
  for (const std::string& n : kit::os::list_dir(dir, "*.BMP"))
    if (is_frame_file(n) && kit::os::delete_files(dir + "/" + n) < 0) ok = false;
  return ok;
}

// The whole window area of the selected window; returns why the file was
// not written (empty: written).
std::string store_window(const std::string& path) {
  kit::set_area(0.0, 0.0, 1.0, 1.0);
  const std::string file = resolve(path);
  if (leaves_through_link(program_folder(), file)) {
    logline("ANIMATE: NOT WRITTEN - LEADS OUT OF THE PROGRAM FOLDER THROUGH A LINK: " + file);
    return "the path leads out of the program folder through a link";
  }
  if (const int rc = kit::save_picture(file); rc != 0) {
    logline("ANIMATE: NOT WRITTEN: " + file + " - " + kit::error_text(rc));
    return kit::error_text(rc);
  }
  return {};
}

void load_window(const std::string& path) {
  kit::set_area(0.0, 0.0, 1.0, 1.0);
  kit::load_picture(resolve(path));
}

// The frame's files (one a window); returns "FILE not saved: why" for the first file
// not written (empty: all written).
std::string store_frame(int n, AnimationReport& rep) {
  if (!kit::started()) return {};
  std::string failed;
  const auto store = [&](const std::string& f) {
    const std::string why = store_window(f);
    if (why.empty()) rep.files.push_back(f);
    else if (failed.empty()) failed = f + " not saved: " + why;
  };
  if (four_windows()) {
    for (int k = 0; k < 4; ++k) {
      kit::select_window(PANELS.IWINPNL[k]);
      store(frame_file(n, static_cast<char>('a' + k)));
    }
    kit::select_window(PANELS.IWINCUR);
  } else {
    store(frame_file(n, ' '));
  }
  return failed;
}

void show_frame(int n) {
  if (!kit::started()) return;
  if (four_windows()) {
    for (int k = 0; k < 4; ++k) {
      kit::select_window(PANELS.IWINPNL[k]);
      load_window(frame_file(n, static_cast<char>('a' + k)));
    }
    kit::select_window(PANELS.IWINCUR);
  } else {
    load_window(frame_file(n, ' '));
  }
}

// How a macro line read for a frame came out.
enum class Read { Run, Skip, EndBuild };

// Reads the next macro line into the items (the frame's own skip rules).
Read read_macro_line(ItemArr& items, DlmArr& dlm, int& status) {
  auto& m = macro_state();
  std::string line;
  if (!m.file || !m.file->read_line(line)) return Read::EndBuild;
  ++m.line_no;
  if (line.size() > LEN_CMDLINE) line.resize(LEN_CMDLINE);
  m.MACLIN = line;
  CONVSTRG2CMD(line, items, dlm);
  if (m.MACLIN.is_blank() || items[0][0] == '#') return Read::Skip;
  const std::string head = upper(std::string_view(line).substr(0, std::min<std::size_t>(4, line.size())));
  for (Word w : std::initializer_list<Word>{"AREA", "PLAN", "XSCT", "XSTN", "XSCI", "XSTI", "XSCH", "XSTH"})
    if (head == w) return Read::Skip;
  if (upper(line).find("CSTMGRID") != std::string::npos) {
    // the interpreter's custom-grid line (a missing grid file only skips it)
    CSTMGRID(line, true, status);
    return Read::Skip;
  }
  UPRCAS(items.data(), 1);
  if (items[0] == Word("OPEN")) return Read::EndBuild;
  if (!begins(items[0], "TXT") && !begins(items[0], "LTX")) {
    UPRCAS(items.data(), static_cast<int>(MAX_ITEMS));
    UPRCS1(dlm.data(), 49);
    bool keep = false;
    for (Word w : std::initializer_list<Word>{"AREA", "BSMP", "XSCT", "TSCT", "XSCI", "TSCI"})
      if (items[0] == w) keep = true;
    if (!keep) CHSTRP(items.data(), dlm.data(), items.data(), dlm.data(), static_cast<int>(MAX_ITEMS));
  }
  CMDARG = m.MACLIN.view();
  return Read::Run;
}

// A single animated line cut again after its masked part was taken off.
void recut_line(const std::string& line, ItemArr& items, DlmArr& dlm) {
  CONVSTRG2CMD(line, items, dlm);
  UPRCAS(items.data(), static_cast<int>(MAX_ITEMS));
  UPRCS1(dlm.data(), 49);
  CHSTRP(items.data(), dlm.data(), items.data(), dlm.data(), static_cast<int>(MAX_ITEMS));
}

// Drops item 1 (an animation word that was obeyed) and moves the rest up.
void drop_first(ItemArr& items, DlmArr& dlm) {
  for (std::size_t k = 0; k + 1 < MAX_ITEMS; ++k) {
    items[k] = items[k + 1];
    dlm[k] = dlm[k + 1];
  }
  items[MAX_ITEMS - 1].blank();
  dlm[MAX_ITEMS - 1] = ' ';
}

// Takes every "ANIM" item out of the line, wherever it stands, and moves the
// items after it up; a delimiter it carried ("&", a group end) goes to the
// item before it.  Answers whether there was one.
bool drop_anim_items(ItemArr& items, DlmArr& dlm) {
  bool found = false;
  std::size_t k = 0;
  while (k < MAX_ITEMS) {
    if (!(items[k] == Word("ANIM"))) {
      ++k;
      continue;
    }
    found = true;
    if (k > 0 && dlm[k] != ' ' && dlm[k - 1] == ' ') dlm[k - 1] = dlm[k];
    for (std::size_t j = k; j + 1 < MAX_ITEMS; ++j) {
      items[j] = items[j + 1];
      dlm[j] = dlm[j + 1];
    }
    items[MAX_ITEMS - 1].blank();
    dlm[MAX_ITEMS - 1] = ' ';
  }
  return found;
}

bool all_blank(const ItemArr& items) {
  for (const Item& it : items)
    if (!it.is_blank()) return false;
  return true;
}

}  // namespace

std::string frame_file(int n, char window) {
  char b[32];
  if (window == ' ') std::snprintf(b, sizeof b, "ANIMATE/%04d.BMP", n);
  else std::snprintf(b, sizeof b, "ANIMATE/%04d%c.BMP", n, window);
  return b;
}

bool is_frame_file(const std::string& name) {
  const std::string u = upper(name);
  if (u.size() != 8 && u.size() != 9) return false;
  for (int k = 0; k < 4; ++k)
    if (u[static_cast<std::size_t>(k)] < '0' || u[static_cast<std::size_t>(k)] > '9') return false;
  if (u.size() == 9 && (u[4] < 'A' || u[4] > 'D')) return false;
  return u.substr(u.size() - 4) == ".BMP";
}

// What an event taken while the animation runs asks of it: a button's id,
// ANIM_LINE_ENTERED for a line entered on the command bar (put back on
// the queue for the main loop, which runs it once the animation ends), 0
// for anything else.
namespace {
int animation_event(const kit::Event& ev) {
  if (ev.type == kit::kEvMenu) return ev.v[1];
  if (ev.type == kit::kEvButton && ev.v[0] == 101 && ev.v[1] == 1) {
    kit::post_event(ev);
    return ANIM_LINE_ENTERED;
  }
  return 0;
}
}  // namespace

void AnimationIo::reset() {
  peek = [] {
    kit::Event ev;
    if (!kit::started() || !kit::take_event(ev)) return 0;
    return animation_event(ev);
  };
  wait = [] {
    if (!kit::started() || headless_script_empty()) return -1;
    return animation_event(kit::wait_event());
  };
  sleep = [](int ms) {
    // nobody watches a headless run: its waits would only slow it down
    if (kit::started() && kit::backend_kind() != kit::BackendKind::Headless) kit::os::sleep_ms(ms);
  };
  more_to_come = [] { return !LAUTOMODE && !headless_script_empty(); };
}

AnimationIo& animation_io() {
  static AnimationIo io;
  return io;
}

AnimationReport& animation_report() {
  static AnimationReport r;
  return r;
}

namespace {

// One animation: the frame passes (one per forecast hour, or one per pass
// through the macro) each run the line or the macro's lines and store what
// they drew as a frame; the stored frames are then played back.  The steps
// share the animation's state as members named as the one function that
// held them all named its locals.
class Animation {
 public:
  Animation(GridStack& stack, ItemArr& items, DlmArr& dlm, int nx, int ny, int macflag, int mode, int nrep)
      : stack(stack), items(items), dlm(dlm), nx(nx), ny(ny), macflag(macflag), mode(mode), nrep(nrep) {}
  void run();

 private:
  // How a line of a frame pass goes on after one ensemble member's turn.
  enum class Next { Member, Leave, Abandon };

  void finish();
  void abandon();
  void not_built(const std::string& why);
  void frames_lost();
  bool start();
  bool read_hours();
  bool build_frames();
  bool frame_pass(int p);
  Next member_line(int m, int& status);
  void decide_frame();
  void play();

  GridStack& stack;
  ItemArr& items;
  DlmArr& dlm;
  int nx;
  int ny;
  const int macflag;
  int mode;
  const int nrep;
  InterpServices& sv = interp_services();
  AnimationIo& io = animation_io();
  InterpState& st = interp_state();
  AnimationReport& rep = reset_report();
  // The hour the frame passes step through goes back when the animation
  // finishes, before the macro closes and the buttons go.
  std::optional<SelectionGuard> kept_hour{std::in_place, SelectionGuard::Hour};
  std::vector<std::int32_t> mask;
  EnsGrids ens;
  const std::string asked = group_text(items.data(), dlm.data(), static_cast<int>(MAX_ITEMS));

  // the frames' folder; the frames of an earlier animation are deleted once
  std::string dir;
  bool cleared = false;

  // the hours of the frame passes (modes 1 and 2) and the number of passes
  std::vector<int> hours;
  int loopcnt = MACRO_PASSES;

  // Where a frame pass of a macro starts again: the line after the one that
  // handed the macro over (the first line when the macro's first line asked
  // for the animation), so lines before the animation word run only once.
  std::size_t macro_start = 0;
  int macro_start_no = 0;

  // the line as given (a single line is run afresh in every frame pass)
  ItemArr given_items{};
  DlmArr given_dlm{};
  int frame = 0;
  int stored = 0;
  std::int16_t next_hour = GRIDHDR.FHR;
  bool in_loop = false;
  bool end_build = false;
  bool write_failed = false;  // a frame could not be written: no more are built

  // the frame pass under way
  GroupCounts counts;
  // The job's failure as it was before the pass: a pass that stores no
  // frame (an hour the field is missing at, such as the hour of the map
  // geometry alone) is a frame the animation leaves out, not a failed job;
  // what it said is kept for the case that no frame is stored at all.
  std::string failure_before;
  std::string skipped_why;
  // Frames left out because the run's files changed under the animation
  // (converted again) or are damaged: the animation is not what was asked
  // for, and the job fails naming them.  The run faults counted before the
  // pass under way, the hours of the frames lost and the first reason.
  int faults_before = 0;
  std::vector<int> lost_hours;
  std::string lost_why;
  int passes = 0;  // frame passes decided
  bool store = true;   // the pass ends with the frame decision
  bool decide = true;  // false: stored nothing, no message (mode 0)
  ItemArr li{};
  DlmArr ld{};
  bool pass_ended = false;
  int remembered = 0;
  MaskTexts masks;

  static AnimationReport& reset_report() {
    AnimationReport& r = animation_report();
    r = AnimationReport{};
    return r;
  }
};

// Every way out: the state the animation changed goes back, the macro file
// is closed and the buttons are disabled.
// A macro is closed only when its lines were the animation's: a line of
// a macro animated on its own leaves the macro to go on after it.
void Animation::finish() {
  ANIMFRM[1] = 0;
  kept_hour.reset();
  buttons(false);
  if (macflag == 1) macro_state().close();
  if (g_trace) logline("animation end");
}

void Animation::abandon() {
  rep.abandoned = true;
  finish();
}

// Nothing built: said on the text line, and the job has failed.
void Animation::not_built(const std::string& why) {
  WTQDXLN(0, "NO ANIMATION BUILT");
  logline("ANIMATION: NO ANIMATION BUILT - " + why);
  record_failure("animation \"" + asked + "\" not built: " + why);
}

// Frames left out because the run changed under the animation or is
// damaged: the frames stored are kept (each from one conversion of the
// run), and the job fails naming the frames not saved and why.
void Animation::frames_lost() {
  std::string hours_text;
  for (const int h : lost_hours) hours_text += " " + std::to_string(h);
  const std::string n = std::to_string(lost_hours.size()), of = std::to_string(passes);
  const std::string msg = "ANIMATION: " + n + " OF " + of + " FRAMES NOT SAVED (HOUR" +
                          (lost_hours.size() == 1 ? "" : "S") + hours_text + ")";
  logline(msg + " - " + lost_why);
  BLQDXLN(3);
  WTQDXLN(3, msg);
  record_failure("animation \"" + asked + "\": " + n + " of " + of + " frames not saved (hour" +
                 (lost_hours.size() == 1 ? "" : "s") + hours_text + "; " + std::to_string(stored) + " saved): " +
                 lost_why);
}

void Animation::run() {
  if (!start() || !read_hours() || !build_frames()) return;  // abandoned

  if (macflag == 1) macro_state().close();
  logline("ANIMATION: EXECUTE THE ANIMATION LOOP");
  logline("ANIMATION: IANMLOOP = " + std::to_string(stored));
  rep.frames = stored;
  if (stored == 0) {
    not_built(skipped_why.empty() ? std::string("no frame was stored") : "no frame was stored (" + skipped_why + ")");
    return finish();
  }
  if (!lost_hours.empty()) frames_lost();
  play();
}

// What cannot be animated is refused; the frames' folder is made and the
// buttons enabled.  false when the animation was abandoned.
bool Animation::start() {
  if (items[0] == Word("TRAJ") || items[0] == Word("BUFK")) {
    not_built("a trajectory or Bufkit line is not animated");
    abandon();
    return false;
  }
  // The frames of an earlier animation stay until this one stores its
  // first frame: an animation that builds nothing replaces nothing.
  dir = resolve("ANIMATE");
  if (!kit::os::dir_exists(dir) && !kit::os::make_dir(dir)) {
    sv.message_box("Failed to delete ANIMATION files", "Error");
    not_built("the frames' folder " + dir + " cannot be made (a file of that name, or no room)");
    abandon();
    return false;
  }
  buttons(true);
  if (SECTDEF.ITIMST > 1) {
    sv.message_box("TIME SECTION MODE...UNABLE TO ANIMATE", "Error");
    not_built("TIME SECTION MODE...UNABLE TO ANIMATE");
    abandon();
    return false;
  }
  IANMODE = mode;
  if (mode == 1 || mode == 2) ANIMFRM[1] = 1;
  return true;
}

// The forecast hours of the frames (modes 1 and 2: the hour list CURRTIM.DSP)
// and the number of frame passes.  false when the animation was abandoned.
bool Animation::read_hours() {
  if (mode == 1 || mode == 2) {
    std::vector<Name4> recs;
    if (!read_list_file("CURRTIM.DSP", recs, MAX_HOURS)) {
      not_built("the hour list CURRTIM.DSP cannot be read");
      abandon();
      return false;
    }
    logline("FORECAST HOURS TO ANIMATE = ");
    for (std::size_t k = 0; k < recs.size(); ++k) {
      int h = 0;
      if (!kit::str::to_int(recs[k].view(), h)) {
        const std::string msg = " ****ERROR READING PARMETERS FROM LVTM";
        logline(msg);
        WTQDXLN(0, msg);
        record_failure("animation \"" + asked + "\" not built: the hour list CURRTIM.DSP is damaged");
        abandon();
        return false;
      }
      hours.push_back(h);
      logline(std::to_string(k + 1) + " " + std::string(recs[k].view()));
    }
    loopcnt = static_cast<int>(hours.size());
  } else {
    logline("USING SPECIFIC FORECAST HOURS TO ANIMATE");
  }
  logline("ANIMATION: ILOOPCNT = " + std::to_string(loopcnt));
  return true;
}

// The frame passes, each followed by its frame decision; the Stop button
// (or the close button) ends the building.  false when the animation was abandoned.
bool Animation::build_frames() {
  macro_start = macflag == 1 && macro_state().file ? macro_state().file->position() : 0;
  macro_start_no = macro_state().line_no;
  given_items = items;
  given_dlm = dlm;
  for (int p = 1; p <= loopcnt && !end_build; ++p) {
    if (!frame_pass(p)) return false;
    if (end_build && !store) break;
    if (decide) decide_frame();
    if (write_failed) break;
    // Stop ends the building; the close button (X) too, as it does while
    // the frames play, and puts the window away.
    const int id = io.peek();
    if (id == kit::kBtnAnimClose) close_control();
    if (id == ANIM_STOP || id == kit::kBtnAnimClose || id == ANIM_LINE_ENTERED) {
      logline("ANIMATION: STOPPED WHILE BUILDING");
      abandon();
      return false;
    }
  }
  return true;
}

// One frame pass: the screen cleared, then the line (or the macro's lines,
// nrep of them) run with their masks, animation words and ensemble members.
// false when the animation was abandoned.
bool Animation::frame_pass(int p) {
  for (int k = 0; k < 4; ++k) logline(std::string(50, '*'));
  logline("ANIMATION: DO THE ANIM LOOP " + std::to_string(frame) + " " + std::to_string(mode) + " " +
          std::to_string(hours.size()));
  ++frame;
  GRIDHDR.FHR = (mode == 1 || mode == 2) && p <= static_cast<int>(hours.size())
                    ? static_cast<std::int16_t>(hours[static_cast<std::size_t>(p - 1)])
                    : next_hour;
  frame_new_picture();
  if (kit::started()) CLRSCRN();
  BLQDXLN(0);
  WTQDXLN(0, BUILDING);

  counts = GroupCounts{};
  failure_before = AUTORUN.FAILURE;
  faults_before = AUTORUN.NRUNFAULT;
  store = true;
  decide = true;
  std::string line = slot_form(given_items, given_dlm);
  li = given_items;
  ld = given_dlm;
  pass_ended = false;
  remembered = FILINF.NUMFIL;
  masks = MaskTexts{};
  bool keep_masks = false;
  for (int L = 1; L <= nrep && !pass_ended && !end_build; ++L) {
    ICLMSEL = 0;
    int status = 0;
    // Masks cut from a line belong to that line only.
    if (!keep_masks) masks = MaskTexts{};
    keep_masks = false;
    if (macflag == 1) {
      const Read r = read_macro_line(li, ld, status);
      if (r == Read::EndBuild) {
        end_build = true;
        store = false;
        decide = false;
        break;
      }
      if (r == Read::Skip) continue;
    }
    // masks: the masked part is cut off first and runs in the member loop
    st.LINITM = li;
    st.LINDLM = ld;
    if (mask_split(line, masks, li, ld) == 1) {
      keep_masks = true;
      recut_line(line, li, ld);
      counts = GroupCounts{};
      L = 0;
      continue;
    }
    // animation words: the frame runs the line without its "ANIM"
    if (drop_anim_items(li, ld)) {
      mode = 1;
      if (all_blank(li)) continue;
    }
    if (li[0] == Word("ANMA") || li[0] == Word("ANFA")) {
      mode = li[0] == Word("ANMA") ? 2 : 3;
      counts = GroupCounts{};
      if (macflag == 1) {
        L = 0;
        continue;
      }
      drop_first(li, ld);  // a single line goes on with the rest of its items
    }
    // ensemble members
    ensemble_begin(li, ens, nx, ny, remembered);
    for (int m = 1; m <= ENSSTA.NENS && !pass_ended && !end_build; ++m) {
      const Next n = member_line(m, status);
      if (n == Next::Abandon) return false;
      if (n == Next::Leave) break;
    }
    for (auto& g : ens.g) g.clear();
    if (!pass_ended && !end_build && L == nrep && ENSSTA.IENSOP > 0 && FILINF.NUMFIL != remembered) {
      int s2 = 0;
      open_member(stack, nx, ny, remembered, remembered, s2);
    }
  }
  return true;
}

// The line for ensemble member m (the only one when there is no ensemble):
// the control words of a frame pass, then the line's groups.
Animation::Next Animation::member_line(int m, int& status) {
  if (ENSSTA.IENSOP > 0 && FILINF.NUMFIL != m) open_member(stack, nx, ny, m, remembered, status);
  if (m == ENSSTA.NENS) ENSSTA.LENSLAST = true;
  const Item& a = li[0];
  if (a == Word("STOP") && (li[1] == Word("COMM") || li[2] == Word("MAND"))) {
    end_build = true;
    store = false;
    decide = false;
    return Next::Leave;
  }
  if (a == Word("LOOP")) {
    in_loop = true;
    return Next::Member;
  }
  if (a[0] == '#') return Next::Member;
  if ((a == Word("STOP") && li[1] == Word("LOOP")) || a == Word("ENDL")) {
    // Only the animation's own macro goes back: a line of a macro
    // animated on its own leaves the macro where it is (going back
    // would run that line again, for ever).
    if (mode != 3 && macflag == 1 && macro_state().file) {
      macro_state().file->seek(macro_start);
      macro_state().line_no = macro_start_no;
    }
    in_loop = false;
    pass_ended = true;
    return Next::Leave;
  }
  if ((a == Word("STOP") && li[1] == Word("ANIM")) || a == Word("ENDA")) mode = 0;
  if (mode == 0) {
    pass_ended = true;
    decide = false;
    return Next::Leave;
  }
  const std::string slots = " " + slot_form(li, ld);
  logline(slots);
  CMDARG = slots;
  if (!in_loop && macflag == 1) {
    pass_ended = true;
    return Next::Leave;
  }
  // each member's mask terms run on that member's file
  if (!masks.texts.empty()) run_masks(masks, mask, macflag, status);
  nx = GRIDHDR.NX;
  ny = GRIDHDR.NY;
  if (li[0] == Word("TUTR")) li[0] = "TEXT";
  if (begins(li[0], "TXT") || li[0] == Word("TEXT") || li[0] == Word("HELP") || li[0] == Word("HLPX")) {
    status = macflag;
    ItemArr gi = li;
    DlmArr gd = ld;
    sv.DOIT(std::span<Item>(gi), std::span<char>(gd), static_cast<int>(MAX_ITEMS), std::span<const Item>(li),
            std::span<const char>(ld), stack, nx, ny, ens.acc(), std::span<std::int32_t>(mask), status);
    return Next::Member;
  }
  // until a member has been added the sums take the member file's grid size
  if (ENSSTA.IENSOP > 0 && ENSSTA.NENSOK == 0)
    for (auto& g : ens.g) g.assign(static_cast<std::size_t>(std::max(nx, 1)) * std::max(ny, 1), 0.0f);
  st.LINITM = li;
  st.LINDLM = ld;
  const GroupsEnd e = run_line_groups(stack, nx, ny, macflag, ens, mask, status, &counts);
  if (e == GroupsEnd::Quit || e == GroupsEnd::NoFile ||
      (e == GroupsEnd::FileFailed && (status == -99 || status == 9999))) {
    not_built(e == GroupsEnd::Quit ? "an exit word" : "the data file");
    abandon();
    return Next::Abandon;
  }
  return Next::Member;
}

// The frame decision: a pass whose groups mostly failed stores nothing (and
// says so); otherwise its picture is stored as the next frame.
void Animation::decide_frame() {
  ++passes;
  // A pass that read from a run changed under it is not stored either: part
  // of its picture would be missing, or from another conversion.
  if (counts.failed > counts.ok / 2 || AUTORUN.NRUNFAULT != faults_before) {
    --frame;
    const bool said = AUTORUN.FAILURE != failure_before;
    if (said) {
      skipped_why = AUTORUN.FAILURE;
      logline("ANIMATION: NO FRAME AT HOUR " + std::to_string(GRIDHDR.FHR) + " - " + skipped_why);
      AUTORUN.FAILURE = failure_before;
    }
    if (AUTORUN.NRUNFAULT != faults_before) {
      lost_hours.push_back(GRIDHDR.FHR);
      // (after an earlier failure of the job, which keeps its place as the
      // job's first, the pass's own reason is the fetch's)
      if (lost_why.empty()) lost_why = said ? skipped_why : AUTORUN.REASON;
    }
    for (int k = 0; k < 4; ++k) logline(SORRY);
    BLQDXLN(3);
    WTQDXLN(3, SORRY);
  } else {
    logline("ANIMATION: STORE THE IMAGE");
    if (!cleared) {
      if (!delete_frames(dir)) sv.message_box("Failed to delete ANIMATION files", "Error");
      cleared = true;
    }
    // files numbered by stored frame: no gaps
    if (const std::string why = store_frame(stored + 1, rep); !why.empty()) {
      // A frame that cannot be written fails the job by name; the frames
      // after it would meet the same fault, so the building ends here.
      logline("ANIMATION: FRAME NOT SAVED: " + why);
      record_failure("animation \"" + asked + "\": frame " + why);
      write_failed = true;
      return;
    }
    next_hour = GRIDHDR.FHR;
    rep.frame_hours.push_back(GRIDHDR.FHR);
    WTQDXLN(0, BUILDING);
    REWLBL();
    ++stored;
  }
}

// The stored frames shown in turn until Stop (or, with nobody to press it,
// one cycle); Pause, Back, Forward, Run, Faster and Slower act on the way.
void Animation::play() {
  buttons(true);
  rep.played = true;
  int delay = 250;
  auto show = [&](int f) {
    GRIDHDR.FHR = static_cast<std::int16_t>(rep.frame_hours[static_cast<std::size_t>(f - 1)]);
    WTSPECLN();
    show_frame(f);
    rep.shown.push_back(f);
  };
  // What an event during the cycle asks for.
  enum class Ask { Go, Stop, Pause };
  auto cycle_event = [&](int id) {
    if (id == ANIM_STOP || id == ANIM_LINE_ENTERED) return Ask::Stop;
    if (id == kit::kBtnAnimClose) {
      close_control();
      return Ask::Stop;
    }
    if (id == ANIM_PAUSE || id == ANIM_BACK || id == ANIM_FORWARD) return Ask::Pause;
    if (id == ANIM_FASTER) delay = std::max(0, delay - 10);
    if (id == ANIM_SLOWER) delay += 10;
    return Ask::Go;
  };
  int f = 1;
  bool paused = false;
  for (;;) {
    if (!paused) {
      for (; f <= stored && !paused; ++f) {
        show(f);
        io.sleep(delay);
        const Ask a = cycle_event(io.peek());
        if (a == Ask::Stop) {
          rep.delay = delay;
          return finish();
        }
        if (a == Ask::Pause) paused = true;
      }
      if (paused) {
        --f;  // the loop stepped past the frame it paused on
      } else {
        io.sleep(1000);
        const Ask a = cycle_event(io.peek());
        if (a == Ask::Stop) break;
        f = 1;
        if (a == Ask::Pause) {
          f = stored;  // a pause at the end of the cycle stays on the last frame
          paused = true;
        } else if (!io.more_to_come()) {
          break;
        }
        continue;
      }
    }
    // paused on frame f
    show(f);
    const int id = io.wait();
    if (id == ANIM_RUN) {
      paused = false;
      continue;
    }
    if (id == ANIM_BACK) f = f == 1 ? stored : f - 1;
    else if (id == ANIM_FORWARD) f = f == stored ? 1 : f + 1;
    else {
      if (id == kit::kBtnAnimClose) close_control();
      break;  // Stop, Close, any other event, or none to come
    }
  }
  rep.delay = delay;
  finish();
}

}  // namespace

void ANIMATION(GridStack& stack, ItemArr& items, DlmArr& dlm, int nx, int ny, int macflag, int mode,
               int nrep) {
  if (g_trace) logline("animation start " + std::to_string(mode) + " " + std::to_string(nrep));
  // the frame passes run the same lines again and again: what they say on
  // standard error is said once for the animation
  const SayOnceEach once_each;
  Animation(stack, items, dlm, nx, ny, macflag, mode, nrep).run();
}

}  // namespace zv

// MAIN__: start-up in its fixed order, and the one shutdown path.
#include "shell/startup.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/cstmap.h"
#include "common/ctrflg.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/earth.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_plot.h"
#include "common/lsectmod.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "common/words.h"
#include "data/dircache.h"
#include "data/lists.h"
#include "executor/flgset.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "shell/dialog_hooks.h"
#include "shell/history.h"
#include "shell/install_hooks.h"
#include "shell/mainloop.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"
#include "display/colorbar.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapwin.h"
#include "shell/ui.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

constexpr const char* kTitle = " ZORVANTIX  V6.29-T5 08/01/2026";

// Names of the program's own files found as links out of the folder before
// the run log was open (logged once it is).
std::vector<std::string>& dropped_links() {
  static std::vector<std::string> names;
  return names;
}

// Crash report path, prepared before any signal can arrive.
char g_crash_path[4096] = {0};

extern "C" void crash_handler(int sig) {
  if (g_crash_path[0]) {
    int fd = ::open(g_crash_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      const char* msg = "ZORVANTIX ended on a fatal run-time error, signal ";
      ssize_t r = ::write(fd, msg, std::strlen(msg));
      char num[16];
      int n = 0, s = sig;
      char tmp[16];
      do {
        tmp[n++] = static_cast<char>('0' + s % 10);
        s /= 10;
      } while (s > 0 && n < 15);
      for (int i = 0; i < n; ++i) num[i] = tmp[n - 1 - i];
      num[n++] = '\n';
      r = ::write(fd, num, static_cast<size_t>(n));
      (void)r;
      ::close(fd);
    }
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void install_crash_log() {
  std::string p = resolve("ZORVANTIXCRASH.TXT");
  std::strncpy(g_crash_path, p.c_str(), sizeof g_crash_path - 1);
  kit::os::set_env("ZORVANTIX_CRASHLOG", p);
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(sig, crash_handler);
}

namespace {

void delete_names(std::initializer_list<const char*> names) {
  remove_program_files(std::vector<std::string>(names.begin(), names.end()));
}

// Stored grids of the run: STOS00-STOS99 and STOV00-STOV99 only.
void delete_stored_grids() {
  std::vector<std::string> names;
  for (const char* stem : {"STOS", "STOV"})
    for (int k = 0; k < 100; ++k) {
      char nm[16];
      std::snprintf(nm, sizeof nm, "%s%02d", stem, k);
      names.emplace_back(nm);
    }
  remove_program_files(names);
}

const char* windows_name(int v) {
  switch (v) {
    case 300: return "Windows 95";
    case 400: return "Windows NT";
    case 401: return "Windows 98";
    case 409: return "Windows Me";
    case 500: return "Windows 2000";
    case 501: return "Windows XP x86";
    case 502: return "Windows Server 2003 / Win XP x64";
    case 600: return "Windows 2008 / Win Vista (x86 and x64)";
    case 601: return "Windows 2008 R2 / Win7 (x86 and x64)";
    case 602: return "Windows Server 2012 / Win8";
    case 603: return "Windows 8.1 (x86 and x64)";
    case 1000: return "Windows 10 (x86 and x64)";
    default: return "";
  }
}

// The toolbar buttons' tips and start-up states, in the order they are set.
struct ButtonInit {
  int id;
  const char* tip;
};
constexpr ButtonInit kButtons[] = {
    {kit::kBtnOpen, "Open QDX File"},
    {kit::kBtnChangeFile, "Change Forecast File"},
    {kit::kBtnList, "List Forecast File Contents"},
    {kit::kBtnPrint, "Print Screen"},
    {kit::kBtnOverlay, "Overlay with Previous Display"},
    {kit::kBtnRedisplay, "Redisplay Previous Command"},
    {kit::kBtnEraseMap, "Erase Map"},
    {kit::kBtnFhrDown, "Decriment Forecast Hour"},
    {kit::kBtnFhrUp, "Incriment Forecast Hour"},
    {kit::kBtnLvlDown, "Decriment Grid Level"},
    {kit::kBtnLvlUp, "Incriment Grid Level"},
    {kit::kBtnFileDown, "Decriment Forecast File"},
    {kit::kBtnFileUp, "Incriment Forecast File"},
    {kit::kBtnPlan, "Choose Plan Display"},
    {kit::kBtnCros, "Choose Cross Section Display"},
    {kit::kBtnTime, "Choose Time Section Display"},
    {kit::kBtnAnimStop, "Stop Animation"},
    {kit::kBtnAnimRun, "Start/Restart Animation"},
    {kit::kBtnAnimPause, "Pause Animation"},
    {kit::kBtnAnimBack, "Step Backward Animation Frames"},
    {kit::kBtnAnimForward, "Step Foreward Animation Frames"},
    {kit::kBtnAnimFaster, "Decrease Animation Speed"},
    {kit::kBtnAnimSlower, "Increase Animation Speed"},
    {kit::kBtnAnimClose, "Close Animation Control"},
    {kit::kBtnZoomOut, "Map Zoom Out"},
    {kit::kBtnZoomIn, "Map Zoom In"},
    {kit::kBtnPanWest, "Map Pan West"},
    {kit::kBtnPanEast, "Map Pan East"},
    {kit::kBtnPanNorth, "Map Pan North"},
    {kit::kBtnPanSouth, "Map Pan South"},
    {kit::kBtnStations, "Station Observation Data Plot"},
    {kit::kBtnPanels, "Switch between 1 Panel/4 Panel Display"},
    {kit::kBtnWindow1, "Select Window 1"},
    {kit::kBtnWindow2, "Select Window 2"},
    {kit::kBtnWindow3, "Select Window 3"},
    {kit::kBtnWindow4, "Select Window 4"},
    {kit::kBtnFronts, ""},
};

void set_enabled(int id, bool on) { kit::set_item_state(id, kit::ItemState::Enabled, on); }
void set_checked(int id, bool on) { kit::set_item_state(id, kit::ItemState::Checked, on); }

void reset_navigation() {
  const Gds& g = GDSBLK.IGDS;
  GridNavBlock& n = GRIDNAV;
  n.IMAX = g[1];
  n.JMAX = g[2];
  GRIDHDR.IXS = 1;
  GRIDHDR.IXE = g[1];
  GRIDHDR.JYS = 1;
  GRIDHDR.JYE = g[2];
  n.GLONVT = g[4] * 0.001f;
  n.TRULAT = g[6] * 0.001f;
  n.GMESHL = g[8] * static_cast<float>(kKilometresPerDegree / 1000.0);
  n.GPOLEI = n.GPOLEJ = 0.0f;
  n.ALAT11 = n.ALON11 = 0.0f;
  set_row_spacing();
  DSPSTA.LNEWMAP = true;
  int st = 0;
  SETQCN(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, st);
}

// Record 1 of INITGRID.SPC: 3A4, 5I4.  false on a bad number.
bool parse_initgrid(const std::string& rec) {
  std::string r = pad(rec, 32);
  long long v[5];
  for (int k = 0; k < 5; ++k)
    if (!ffmt::read_int(std::string_view(r).substr(12 + 4 * k, 4), v[k])) return false;
  GRIDHDR.LEVEL = r.substr(0, 4);
  GRIDHDR.LAYER[0] = r.substr(4, 4);
  GRIDHDR.LAYER[1] = r.substr(8, 4);
  GRIDHDR.FHR = static_cast<std::int16_t>(v[0]);
  GRIDHDR.FHRS[0] = static_cast<std::int16_t>(v[1]);
  GRIDHDR.FHRS[1] = static_cast<std::int16_t>(v[2]);
  GRIDHDR.LYROPT = static_cast<int>(v[3]);
  GRIDHDR.TIMOPT = static_cast<int>(v[4]);
  return true;
}

// The initial display state.  false: take the shutdown path.
bool read_initgrid() {
  TextFile f;
  if (f.open(resolve("USER\\INITGRID.SPC"), OpenStatus::Old) != IO_OK) {
    RDERR("ZORVANTIX", "INITGRID.SPC", 1);
    record_failure("initial display file USER/INITGRID.SPC not opened");
    return false;
  }
  std::string rec;
  if (!f.read_line(rec)) {
    f.close();
    RDERR("ZORVANTIX", "INITGRID.SPC", -1);
    record_failure("initial display file USER/INITGRID.SPC is empty");
    return false;
  }
  // The level and the layer's two levels (columns 1-12, 4 each): a field
  // with a character no level code holds (" abc") would be kept as the
  // level of every display that follows.
  {
    const std::string r = pad(rec, 12);
    for (int k = 0; k < 3; ++k) {
      const std::string field = r.substr(static_cast<std::size_t>(4 * k), 4);
      const bool ok = std::all_of(field.begin(), field.end(), [](char ch) {
        return ch == ' ' || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.';
      });
      if (ok && (k > 0 || field != "    ")) continue;
      f.close();
      RDERR("ZORVANTIX", "INITGRID.SPC", 1);
      const char* what[3] = {"the level", "the layer's lower level", "the layer's upper level"};
      record_failure("initial display file USER/INITGRID.SPC, line 1, columns " + std::to_string(4 * k + 1) + "-" +
                     std::to_string(4 * k + 4) + ": \"" + field + "\" is no level for " + what[k] +
                     " (a level code of 4 characters, capitals or digits, right-aligned: \" 500\", \" SFC\", \"I300\")");
      return false;
    }
  }
  if (!parse_initgrid(rec)) {
    f.close();
    RDERR("ZORVANTIX", "INITGRID.SPC", 1);
    record_failure("initial display file USER/INITGRID.SPC, line 1: the level, layer and hours are not in their "
                   "columns (three levels of 4 characters, then five whole numbers of 4 columns each)");
    return false;
  }
  const GridHdrBlock& g = GRIDHDR;
  logline(" LVL,BTM,TOP,IFHR,HR1,HR2,LYR?,TIM?=" + g.LEVEL.str() + " " + g.LAYER[0].str() + " " +
          g.LAYER[1].str() + " " + ffmt::I(g.FHR, 3) + ffmt::I(g.FHRS[0], 3) + ffmt::I(g.FHRS[1], 3) +
          ffmt::I(g.LYROPT, 3) + ffmt::I(g.TIMOPT, 3));
  SAVSPEC.IFHR = g.FHR;
  int record = 0;
  std::string why;
  int st = RDPLTM(3, f, &record, &why);
  f.close();
  if (st != 0) {
    RDERR("ZORVANTIX", "INITGRID.SPC", st);
    // The level list is line 2, the hour list line 3.
    record_failure("initial display file USER/INITGRID.SPC, line " + std::to_string(1 + record) + ": " + why);
    return false;
  }
  return true;
}

}  // namespace

std::string release_banner() { return pad("ZORVANTIX Release - VERSION V6.29-T5 LNX 08/01/2026", 80); }

void startup_presets() {
  g_trace = false;
  // No data file has been opened in this run yet: the directory cache
  // starts empty and the open-file block is cleared (as at process start;
  // this matters when the program is started again in one process).
  data_reset_run();
  FILINF = FilInfBlock{};
  LAUTOMODE = false;
  reset_pause_counts();
  LFILOPN = false;
  LFULG = false;
  LSECTMOD = LSectModBlock{};
  LOVRLY.LOVRLY = false;
  LOVRLY.IOVRLY2 = 0;
  PANELS.LPRTWIN = false;
  PANELS.L4PNL = false;
  LWPOS = false;
  LIPOLAT = false;
  LCLRMAC = false;
  LCLRBAR = false;
  LLVLFL = false;
  LNEWFIL = false;
  CSTMAP.LCSTMAP = false;
  CSTGRD.LCSTGRD = false;
  CSTGRD.LCSTPND = false;
  LSTFLG = false;
  MAPFLG.LHIRES = false;
  MAPFLG.LSTDMAP = false;
  DSPSTA.LPLAN = DSPSTA.LCROS = DSPSTA.LTIME = false;
  VTMP = false;
  FILVER = FilVerBlock{};
  PANFLG = true;
  CTRFLGA = 1;
  CFGFIL.LCOLSCL = true;
  DSPSTA.LNEWMAP = true;
  CTRFLGB = 0;
  CFGFIL.LCNTFLT = CFGFIL.LCNTINT = false;
  OBSFLG = 0;
  FILINF.IFOPEN = 0;
  MAPRDST.IMAPRD = 0;
  SHRLYR.MODE = 0;
  IPRGMSG = 1;
  ITHKND = 1;
  OPTION = 1;
  CFGSET.IWINSIZ[0] = 1;
  // A new run starts with no data file: the run's file list and the data
  // readers' per-run counts start from nothing (they would otherwise carry
  // over when the program is started again in one process, as tests do).
  data_reset_run();
  FILINF = FilInfBlock{};
  GDSBLK.IGDSUS.fill(0);
  // The known level list is read again from the first file of this run
  // (a run started again in one process must not keep the last run's).
  FLGST.LFIRST = true;
  CSPECLN.blank();
  NSPECLN = 0;
  MAPDEF.NDELMRK = 13;
}

bool window_size_checked(int& width, int& height) {
  const int limit = kit::max_window_side();
  if (width <= limit && height <= limit) return true;
  const std::string asked = std::to_string(width) + " x " + std::to_string(height);
  width = std::min(width, limit);
  height = std::min(height, limit);
  const std::string text = "WINDOW SIZE " + asked + " (SETTINGS LINES 101 AND 102) IS LARGER THAN " +
                           std::to_string(limit) + " x " + std::to_string(limit) + " - THE WINDOW OPENS AT " +
                           std::to_string(width) + " x " + std::to_string(height);
  logline(text);
  ui_message(text, "Window Size", 3);
  return false;
}

bool build_main_window() {
  kit::RootOptions rs;
  rs.menu_id = kit::kMenuMain;
  rs.toolbar_id = kit::kToolbarMain;
  rs.title = pad(kTitle, 40);
  if (CFGSET.IWINSIZ[0] == 1) {
    rs.flags |= kit::kWinMaximised;
  } else {
    int w = CFGSET.IWINSIZ[1], h = CFGSET.IWINSIZ[2];
    window_size_checked(w, h);
    rs.width = w;
    rs.height = h;
  }
  if (kit::open_root(rs) < 0) return false;
  int bar = -1;
  int g = kit::split_command_bar(101, 32, &bar);
  PANELS.IWINPNL[0] = g;
  PANELS.IWINPNL[1] = PANELS.IWINPNL[2] = PANELS.IWINPNL[3] = -1;
  kit::ChildOptions cs;
  cs.title = "Animation Control";
  // Beside or below the main window, never over its menu and toolbar.
  cs.flags |= kit::kWinBesideRoot;
  // Its close button hides it; the main window's close stays the way out.
  cs.flags |= kit::kWinHideOnClose;
  cs.width = 204;  // its eight buttons at their full width
  cs.height = 30;
  cs.toolbar_id = kit::kToolbarAnimation;
  PANELS.IWINANM = kit::open_child(cs);
  // Out of sight until an animation wants its buttons: an empty window at
  // start only hides what lies under it.
  if (PANELS.IWINANM > 0) kit::show_child(PANELS.IWINANM, false);
  return g >= 0;
}

void split_four_panels() {
  kit::select_window(PANELS.IWINPNL[0]);
  bool banner = !(PANELS.CWINDSPBANNER == "NOBANNER");
  kit::SplitResult lr = kit::split_pane(PANELS.IWINPNL[0], kit::SplitMode::SideBySide, 1088, 1024);
  kit::SplitResult left, right;
  if (lr.first >= 0 && lr.second >= 0) {
    if (banner) {
      left = kit::split_pane(lr.first, kit::SplitMode::TopBottom, 64, 64, "Window 1", "Window 3");
      right = kit::split_pane(lr.second, kit::SplitMode::TopBottom, 64, 64, "Window 2", "Window 4");
    } else {
      left = kit::split_pane(lr.first, kit::SplitMode::TopBottom, 1088, 1024);
      right = kit::split_pane(lr.second, kit::SplitMode::TopBottom, 1088, 1024);
    }
  }
  int h[4] = {left.first, right.first, left.second, right.second};
  if (lr.first >= 0 && left.first < 0) h[0] = lr.first;
  for (int k = 0; k < 4; ++k) {
    PANELS.IWINPNL[k] = h[k];
    if (h[k] >= 0 && kit::select_window(h[k])) kit::clear_window(COLTAB.IBKGCLR);
  }
  PANELS.L4PNL = h[0] >= 0 && h[1] >= 0 && h[2] >= 0 && h[3] >= 0;
  if (!PANELS.L4PNL) {
    PANELS.IWINPNL[1] = PANELS.IWINPNL[2] = PANELS.IWINPNL[3] = -1;
    if (PANELS.IWINPNL[0] < 0) PANELS.IWINPNL[0] = lr.first;
  }
}

int SHUTDOWN(int status) {
  // A map cache still being filled keeps the strokes it has.
  reset_map_cache();
  kit::keep_pictures_in_memory({});
  delete_names({"DA.BMP", "DA1.BMP", "DA2.BMP", "DA3.BMP", "DA4.BMP", "PLAN.BMP", "CROS.BMP", "TIME.BMP", "MAP.BMP",
                "TSCTN.OUT", "XSCTN.OUT", "fort.97", "fort.69", "fort.98", "fort.946"});
  delete_stored_grids();
  logline("ZORVANTIX ENDING - GOODBYE");
  return status;
}

namespace {
// What "zorvantix --help" prints.
const char* const kUsage =
    "usage: zorvantix\n"
    "         the window: open a data file, then type command lines into the command bar\n"
    "       zorvantix FILE... LINE\n"
    "         automatic mode: opens each data file FILE of the processed-data folder\n"
    "         (26121200.SYN), runs the command line LINE (a macro's name and a full\n"
    "         stop, BATCH., or lines such as 'HGHT 500') and ends; exit status 0 when\n"
    "         the job ran, 3 when it failed (the reason on standard error)\n"
    "       zorvantix --help\n"
    "         this text\n"
    "Run it in its program folder (./run.sh DIR prepares one); ZORVANTIX.LOG there\n"
    "is the run log.\n";
}  // namespace

int MAIN__(int argc, const char* const* argv) {
  // "--help" alone: how the program is started, on standard output, and
  // nothing else done (no run log, no lock, no window).
  if (argc == 2 && argv[1] && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    std::fflush(stdout);
    return 0;
  }
  auto owner = std::make_unique<MainState>();  // lives for the whole run
  MainState& ms = *owner;
  int st = START_UP(ms, argc, argv);
  if (st < 0) {
    // 25. Automatic mode, then the main loop.
    install_shell_services(ms);
    if (LAUTOMODE && run_automatic_mode(ms, st)) {
      st = SHUTDOWN(st);
    } else {
      st = main_loop(ms);
      dialog_hooks().programs_at_end();
      st = SHUTDOWN(st);
    }
  }
  // The process ends here: the long-lived files close (the directory cache
  // stays on disk for the next run).
  UnitTable::instance().close_all();
  runlog_close();
  return st;
}

int START_UP(MainState& ms, int argc, const char* const* argv) {
  // A write past the file-size limit (ulimit -f) fails with EFBIG instead
  // of ending the program on the spot: the writer reports it and removes
  // its temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  // One run per program folder: its scratch files have fixed names.  A
  // second run ends before it writes anything there.
  {
    long holder = 0;
    std::string why;
    const std::string lock = resolve("ZORVANTIX.LCK");
    // The program's own fixed-name files are never written through a link
    // that leads out of the program folder: such a link is replaced.
    for (const char* own : {"ZORVANTIX.LCK", "ZORVANTIX.LOG", "CMDS.OUT", "MPFLTN.DAT", "CMDS.LST", "CMDS.CPY",
                            "CURRLEV.DSP", "CURRTIM.DSP", "GRIDGDS.DAT", "GRIDRCTY.DAT", "INITMAP.CRD",
                            "QCONLTLN.OUT", "QCONTEMP.OUT", "ZORVLBL.TMP", "ZORVLBL1.TMP", "ZORVANTIX-C.TXT"})
      if (drop_link_leading_out(resolve(own))) dropped_links().push_back(own);
    if (!ms.folder_lock.take(lock, holder, why)) {
      const std::string own_folder = "; run each batch job in a program folder of its own (./run.sh DIR prepares one)";
      std::string says;
      if (why.empty()) {
        says = "zorvantix: the program folder " + program_folder() + " is in use by another run";
        if (holder > 0) says += " (process " + std::to_string(holder) + ")";
        says += own_folder;
      } else if (::access(program_folder().c_str(), W_OK) != 0) {
        // a folder the program cannot write (read-only, another user's): the
        // run cannot work there at all, whatever else runs
        says = "zorvantix: the program folder " + program_folder() + " cannot be written (its lock file " + lock +
               " cannot be made: " + why + "); make it writable or run in a program folder of your own " +
               "(./run.sh DIR prepares one)";
      } else {
        says = "zorvantix: the lock file " + lock + " cannot be taken: " + why + own_folder;
      }
      std::fprintf(stderr, "%s\n", says.c_str());
      std::fflush(stderr);
      return 3;
    }
  }
  // 1. The run log and the banner.
  runlog_open(resolve("ZORVANTIX.LOG"));
  logline(release_banner());
  for (const std::string& own : dropped_links())
    logline("ZORVANTIX: " + own + " WAS A LINK OUT OF THE PROGRAM FOLDER - REPLACED BY A FILE OF ITS OWN");
  dropped_links().clear();
  g_trace = false;
  // 2. Crash report, then the leftovers of an earlier run (by exact name).
  install_crash_log();
  delete_names({"ZORVANTIXCRASH.TXT", "DA.BMP", "DA1.BMP", "DA2.BMP", "DA3.BMP", "DA4.BMP", "PLAN.BMP", "CROS.BMP",
                "TIME.BMP", "MAP.BMP", "TSCTN.OUT", "XSCTN.OUT", "fort.97", "fort.69", "fort.25", "fort.27"});
  // 3. The program folder.
  PROGDIR = program_folder();
  // Kit services used before the windows exist (OS queries, arguments).
  // The window when a display can be opened; headless when asked
  // (ZV_KIT_HEADLESS), for a scripted run (ZV_SCRIPT) and for automatic mode
  // without a display.  An interactive run without a display ends with a
  // message.
  if (!kit::started()) {
    if (std::getenv("ZV_KIT_HEADLESS") || std::getenv("ZV_SCRIPT"))
      kit::start(kit::BackendKind::Headless);
    else
      kit::start_for_program(argc <= 1);
  }
  kit::set_log_sink([](std::string_view s) { logline(s); });
  install_lower_hooks();
  if (argv) kit::os::set_args(argc, argv);
  // A batch job (a data file and a command line) waits for nobody: a message
  // box of the start-up or of a failed command is logged, not shown, also
  // when the job draws on a window.
  kit::set_unattended(kit::os::arg_count() > 0);
  if (const char* sc = std::getenv("ZV_SCRIPT")) {
    TextFile f;
    if (f.open(sc, OpenStatus::Old) == IO_OK) {
      std::string all, line;
      while (f.read_line(line)) all += line + "\n";
      if (!kit::script::load(all)) logline("ZV_SCRIPT: BAD SCRIPT LINE IN " + std::string(sc));
    }
  }
  // 4. Operating system.
  int ver = kit::os_info(3);
  logline("IWinVer = " + std::to_string(ver));
  {
    std::string name = windows_name(ver);
    struct utsname u {};
    if (::uname(&u) == 0) name = std::string(u.sysname) + " " + u.release;
    logline(pad(name, 40));
  }
  int cpu = kit::os_info(18);
  logline(cpu == 1 ? "CPUx86" : cpu == 7 ? "CPUibm" : cpu == 8 ? "CPUx64" : "");
  logline(ffmt::I(kit::os_info(25), 2));
  // 5. Presets.
  startup_presets();
  // 6. Settings and colours.
  // A batch job whose start-up fails ends like any failed job: status 3 and
  // the reason on standard error (a session has shown its message box).
  auto start_failed = [](int status) {
    return kit::os::arg_count() > 0 ? automatic_mode_failed(AUTORUN.FAILURE) : status;
  };
  if (PROPERTIESLOAD() != 0) return SHUTDOWN(start_failed(1));
  LOADCOLOR();
  DATDIR = std::string(rtrim(CFGSET.PRCDIR.view()));
  // 7-8. The main window.
  (void)kit::screen_width();
  (void)kit::screen_height();
  if (!build_main_window()) logline("ZORVANTIX: MAIN WINDOW COULD NOT BE OPENED");
  // 9. Animation control buttons off.
  for (int id = kit::kBtnAnimStop; id <= kit::kBtnAnimSlower; ++id) set_enabled(id, false);
  // 10. Panel 1, colour model, background, status bar.
  kit::select_window(PANELS.IWINPNL[0]);
  kit::set_colour_model(24);
  kit::clear_window(COLTAB.IBKGCLR);
  PANELS.IWINCUR = PANELS.IWINPNL[0];
  WRITESTATUSBAR();
  // 11. Print modes; labels.
  static const char* letters[5] = {"N", "I", "S", "D", "P"};
  static const char* names[5] = {"NO PRINT", "IMMEDIATE", "SAVE", "DELAY", "PRNT"};
  for (int k = 0; k < 5; ++k) {
    PRTSET.CPRTLTR[k] = letters[k];
    PRTSET.CPRTNAM[k] = names[k];
  }
  LBINIT();
  // 12. Tool tips and start-up states.
  // Open, and the Animation Control's close button (the only way to put
  // that window away without a window manager), stay active.
  for (const ButtonInit& b : kButtons) {
    if (b.id != kit::kBtnOpen && b.id != kit::kBtnAnimClose) set_enabled(b.id, false);
    if (b.tip[0]) kit::set_tooltip(b.id, b.tip);
  }
  // 13. Products menu.
  dialog_hooks().CREATEPRODMENU(kit::kMenuProducts);
  // 14. Automatic mode.
  ms.argc = kit::os::arg_count();
  if (ms.argc > 0) {
    logline("********ZORVANTIX IN AUTOMATIC MODE -2 " + std::to_string(ms.argc));
    LAUTOMODE = true;
    // The window pictures that redraws restore stay in memory: a batch run
    // reads them back itself and nobody else looks at them.
    kit::keep_pictures_in_memory(
        {"DA.BMP", "DA1.BMP", "DA2.BMP", "DA3.BMP", "DA4.BMP", "PLAN.BMP", "CROS.BMP", "TIME.BMP"});
  }
  // 15. Print value and the panel buttons.
  kit::select_window(PANELS.IWINPNL[0]);
  if (PRTSET.PRTVAL <= 0.0f) PRTSET.PRTVAL = 1.0f;
  set_enabled(kit::kBtnPanels, true);
  set_checked(kit::kBtnWindow1, true);
  for (int id : {kit::kBtnWindow2, kit::kBtnWindow3, kit::kBtnWindow4, kit::kBtnFronts}) set_enabled(id, false);
  // 16. Panel layout.
  logline("ZORVANTIX: CWINDSPLPNLTYPE = " + pad(PANELS.CWINDSPLPNLTYPE.view(), 4));
  logline("ZORVANTIX: CWINDSPBANNER = " + pad(PANELS.CWINDSPBANNER.view(), 9));
  if (PANELS.CWINDSPLPNLTYPE == Word("4PNL")) {
    split_four_panels();
    if (PANELS.L4PNL) {
      set_checked(kit::kBtnPanels, true);
      set_checked(kit::kBtnWindow1, true);
      for (int id : {kit::kBtnWindow2, kit::kBtnWindow3, kit::kBtnWindow4}) set_enabled(id, true);
    }
  }
  // 17. Current window and its metrics.
  PANELS.IWINCUR = PANELS.IWINPNL[0];
  kit::select_window(PANELS.IWINCUR);
  SETGRAPHICSPARMS();
  // 18. Custom grid at start.
  if (CSTGRD.LCSTGRD) {
    CSTGRD.LCSTPND = true;
    logline("ZORVANTIX STARTING WITH CUSTOM GRID FILE: " + pad(CSTGRD.CSTGRDFIL.view(), 80));
    reset_navigation();
  }
  // 19. First window images.
  int npanels = PANELS.L4PNL ? 4 : 1;
  for (int k = 1; k <= npanels; ++k) {
    if (!kit::select_window(PANELS.IWINPNL[k - 1])) continue;
    kit::save_picture(resolve("DA" + std::to_string(k) + ".BMP"));
  }
  kit::select_window(PANELS.IWINCUR);
  // 20. Command mode; history arrays.
  CMODE = "CMND";
  RUNSTA.LPMSV = true;
  CLRCMD(ms.items.data(), ms.dlm.data(), 50);
  // 21. Long-lived files.
  {
    auto mp = std::make_unique<DirectFile>();
    if (mp->open(resolve("MPFLTN.DAT"), 20000, OpenStatus::Unknown) == IO_OK)
      UnitTable::instance().attach(23, std::move(mp));
    auto out = std::make_unique<TextFile>();
    // the command echo only grows: what earlier runs wrote is not read
    if (out->open_append(resolve("CMDS.OUT")) == IO_OK) UnitTable::instance().attach(24, std::move(out));
    if (!dircache_open()) logline("ZORVANTIX: " + dircache_failure());
  }
  // 22-23. Initial display state.
  if (!read_initgrid()) return SHUTDOWN(start_failed(2));
  LVLTIM.LVLCUR = GRIDHDR.LEVEL;
  IFHRCUR = GRIDHDR.FHR;
  // 24. Command history.
  history_create();
  return -1;
}

}  // namespace zv

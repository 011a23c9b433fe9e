// The observation conversion dialog.
#include <fstream>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "dialogs/ingest.h"
#include "dialogs/outside_programs.h"
#include "dialogs/properties.h"
#include "display/stationid.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

// Runs the observation dialog from its starting values to the launch of the converter. INGESTOBS
// opens an ObsDialog and feeds it events until handle returns false. OK copies the fields into an
// ObsRequest, which obs_arguments checks and turns into an argument vector; a refusal leaves the
// dialog open with the reason at the field concerned. The starting day and hours come from the
// clock moved by the offset in FTPCMD.DAT. The NWS grid number and the custom grid name are kept
// in globals that outlive the dialog.
constexpr int DLG = 121;
constexpr int F_DAY = 1105, F_SFC = 1119, F_SFC_HOUR = 1106, F_UA = 1120, F_UA_HOUR = 1107;
// F_NWS is the first button of the grid group (WAFS 1104 and custom 1639 are
// its second and third, read as positions of the group).
constexpr int F_NWS = 1103, F_NWS_GRID = 1108, F_OCTANTS = 1110, F_CUSTOM_NAME = 1640;
constexpr int F_REANALYSE = 1109, F_OBS_FILE = 1568;
constexpr int B_LOAD = 1641, B_EDIT = 1567, B_OK = 1111, B_CLEAR = 1121, B_CANCEL = 1112;
constexpr const char* EDITOR_TITLE = "ZORVANTIX Observation Data Editor";
// Display text only: obs_file_ itself stays empty when there is no file, and edit() tests that.
constexpr const char* NO_FILE = "N/A";

// Days since 1970-01-01 of a Gregorian date, and back (valid for any year).
long long days_from_civil(long long y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February therefore belong to the year before.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Day of the March-based year, from 0: 1 March gives 0 and 29 February gives 365.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 2024-03-01 this is 5 * 146097 + 8766 - 719468 = 19783.
  return era * 146097 + doe - 719468;
}

// Works back through era, year of era and day of year, and returns only the day of the month, as
// month and year are not needed. 19783 gives 1 (1 March 2024) and 19782 gives 29.
int day_from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The leap days are taken out before dividing by 365; otherwise the last days of a long run of
  // years would count as the next year.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  return static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
}

// C++ division rounds towards zero, which would put hours before 1970 on the wrong day: -1 / 24 is
// 0, and this gives -1.
long long floor_div(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool first_int(const std::string& line, int& v) {
  std::size_t pos = 0;
  return kit::str::next_int(line, pos, v);
}

// One to eight letters, capitals only, so the caller trims and uppercases first. Repeated letters
// pass.
bool octants_ok(std::string_view s) {
  if (s.empty() || s.size() > 8) return false;
  for (char c : s)
    if (c < 'I' || c > 'P') return false;
  return true;
}

class ObsDialog {
 public:
  // false when the dialog cannot be shown.
  bool open();
  // false when the dialog has ended.
  bool handle(const kit::Event& ev);
  // May be called more than once: ok() closes before the launch and INGESTOBS closes again after
  // the loop, when the loaded test makes it do nothing.
  void close() {
    if (kit::dialog_loaded(DLG)) {
      kit::dialog_select(DLG);
      kit::dialog_hide();
      kit::dialog_unload(DLG);
    }
  }

 private:
  // True when the converter was started, false when the request was refused; handle() returns the
  // opposite, since its true means go on.
  bool ok();
  void edit();
  void load();
  std::string obs_file_;
};

bool ObsDialog::open() {
  const int offset = observation_offset(resolve("FTPCMD.DAT"));
  const ObsTime t = observation_time(g_obs_clock ? g_obs_clock() : kit::os::now(), offset);
  // Cleared because open() runs again on the same object after Clear.
  obs_file_.clear();
  if (OBSFLG > 0) {
    obs_file_ = obs_station_list_path();
    logline("STATIONWX: = " + obs_file_);
  }
  if (!kit::dialog_load(DLG)) {
    logline("INGESTOBS: DIALOG 121 NOT AVAILABLE");
    return false;
  }
  kit::put_integer(F_DAY, t.day);
  kit::put_integer(F_SFC_HOUR, t.hour);
  // Upper-air hours start at 0 or 12: a local hour of 11 gives 0, and 12 to 23 give 12.
  kit::put_integer(F_UA_HOUR, t.hour > 11 ? 12 : 0);
  kit::put_integer(F_NWS_GRID, IOBSGRD);
  kit::put_string(F_OCTANTS, "");
  kit::put_string(F_OBS_FILE, obs_file_.empty() ? std::string(NO_FILE) : obs_file_);
  for (int f : {F_SFC, F_UA, F_NWS, F_REANALYSE}) kit::put_radio(f, 0);
  kit::dialog_show(kit::ShowMode::Modeless);
  return true;
}

bool ObsDialog::handle(const kit::Event& ev) {
  // Closing the root window ends the dialog as well, so the event loop does not outlive the
  // program's window.
  if (ev.type == kit::kEvClose && (ev.v[0] == DLG || ev.v[0] == kit::kRootWindow)) return false;
  if (ev.type != kit::kEvButton || ev.v[0] != DLG) return true;
  switch (ev.v[1]) {
    case B_OK: return !ok();
    case B_CANCEL: return false;
    case B_CLEAR:
      // Clear is a full restart: the fields, the clock and the offset file are all read anew. If
      // the dialog cannot be loaded again, open() returns false and the loop ends.
      close();
      return open();
    case B_EDIT: edit(); return true;
    case B_LOAD: load(); return true;
    default: return true;
  }
}

bool ObsDialog::ok() {
  kit::dialog_select(DLG);
  ObsRequest r;
  kit::get_integer(F_DAY, r.day);
  r.surface = kit::get_radio(F_SFC) == 1;
  kit::get_integer(F_SFC_HOUR, r.surface_hour);
  r.upper_air = kit::get_radio(F_UA) == 1;
  kit::get_integer(F_UA_HOUR, r.upper_air_hour);
  // Kept for the end of the function: the grid number is remembered only if the field really held
  // one.
  const bool nws_read = kit::get_integer(F_NWS_GRID, r.nws_grid);
  switch (kit::get_radio(F_NWS)) {
    case 1: r.grid = ObsRequest::Nws; break;
    case 2: r.grid = ObsRequest::Wafs; break;
    case 3: r.grid = ObsRequest::Custom; break;
    default: r.grid = ObsRequest::None; break;
  }
  r.octants = kit::get_string(F_OCTANTS);
  r.custom_grid = kit::get_string(F_CUSTOM_NAME);
  r.reanalyse = kit::get_radio(F_REANALYSE) == 1;
  std::string why;
  ObsPart part = ObsPart::None;
  const std::vector<std::string> argv = obs_arguments(r, why, &part);
  if (argv.empty()) {
    // said beside the field that holds what is to change
    logline("INGESTOBS: " + why);
    kit::dialog_select(DLG);
    // The day field serves for ObsPart::Day, which has no case of its own below.
    int field = F_DAY;
    switch (part) {
      case ObsPart::Kinds: field = F_SFC; break;
      case ObsPart::SurfaceHour: field = F_SFC_HOUR; break;
      case ObsPart::UpperAirHour: field = F_UA_HOUR; break;
      case ObsPart::NwsGrid: field = F_NWS_GRID; break;
      case ObsPart::Octants: field = F_OCTANTS; break;
      case ObsPart::CustomGrid: field = F_CUSTOM_NAME; break;
      default: break;
    }
    kit::refuse_field(field, why);
    return false;
  }
  // The dialog can go before the launch because argv already holds copies of all it needs.
  close();
  start_outside_program(argv);
  // The number is remembered whichever grid was chosen, and open() offers it next time.
  // Out-of-range numbers get this far when the NWS grid is not selected, hence the test.
  if (nws_read && r.nws_grid >= 1 && r.nws_grid <= 255) IOBSGRD = r.nws_grid;
  return true;
}

void ObsDialog::edit() {
  if (obs_file_.empty()) {
    kit::message_box("File Error", "No Observation File to Open", kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  } else {
    kit::edit_file(EDITOR_TITLE, obs_file_);
    WINSAVELOAD(2);
  }
  kit::dialog_select(DLG);
}

void ObsDialog::load() {
  const std::string bare = choose_grid_file("USER");
  // The file choice may leave another dialog selected, so this one is selected again before its
  // field is written. An empty name changes nothing.
  kit::dialog_select(DLG);
  if (bare.empty()) return;
  CSTGRD.CSTGRDFIL = bare;
  kit::put_string(F_CUSTOM_NAME, bare);
}

}  // namespace

int observation_offset(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  kit::str::skip_bom(in);
  std::string l1, l2;
  int unused = 0, offset = 0;
  if (!std::getline(in, l1) || !first_int(l1, unused) || !std::getline(in, l2) || !first_int(l2, offset)) {
    logline("INGESTOBS: NO HOUR OFFSET ON LINE 2 OF FTPCMD.DAT - 0 USED");
    return 0;
  }
  return offset;
}

ObsTime observation_time(const kit::os::DateTime& local, int offset_hours) {
  // Everything is turned into hours since 1970, so the offset carries over days, months and years
  // by itself. 02:00 on 1 March 2024 with offset -5 becomes 21:00 on 29 February.
  const long long hours = days_from_civil(local.year, local.month, local.day) * 24LL + local.hour + offset_hours;
  ObsTime t;
  t.day = day_from_days(floor_div(hours, 24));
  // The floored remainder stays within 0 to 23 for a negative total too.
  t.hour = static_cast<int>(hours - floor_div(hours, 24) * 24);
  return t;
}

std::vector<std::string> obs_arguments(const ObsRequest& r, std::string& why, ObsPart* part) {
  auto two = [](char letter, int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%c%02d", letter, v);
    return std::string(b);
  };
  // An empty text is the sign of success further down, so anything left by the caller must go
  // first.
  why.clear();
  ObsPart bad = ObsPart::None;
  // The first failing test wins, and the values of options not chosen are not tested: a wrong
  // upper-air hour does no harm while Upper Air is off. The comma joins both assignments into one
  // statement, which the unbraced else-if chain needs.
  if (r.day < 1 || r.day > 31) why = "The day of the month must be 1 to 31.", bad = ObsPart::Day;
  else if (!r.surface && !r.upper_air)
    why = "Choose Surface or Upper Air (or both): there is nothing to convert.", bad = ObsPart::Kinds;
  else if (r.surface && (r.surface_hour < 0 || r.surface_hour > 23))
    why = "The surface hour must be 0 to 23.", bad = ObsPart::SurfaceHour;
  else if (r.upper_air && (r.upper_air_hour < 0 || r.upper_air_hour > 23))
    why = "The upper-air hour must be 0 to 23.", bad = ObsPart::UpperAirHour;
  else if (r.grid == ObsRequest::Nws && (r.nws_grid < 1 || r.nws_grid > 255))
    why = "The NWS Grid ID must be 1 to 255.", bad = ObsPart::NwsGrid;
  else if (r.grid == ObsRequest::Wafs && !octants_ok(upper(trim(r.octants))))
    why = "The WAFS Grid ID must be 1 to 8 octant letters from I to P (for example IJ), not \"" +
          std::string(trim(r.octants)) + "\".",
    bad = ObsPart::Octants;
  else if (r.grid == ObsRequest::Custom && !plain_file_name(trim(r.custom_grid)))
    why = "The Custom Grid ID must be the name of a grid description file in USER, without a folder, not \"" +
          std::string(trim(r.custom_grid)) + "\".",
    bad = ObsPart::CustomGrid;
  if (part) *part = bad;
  if (!why.empty()) return {};
  // Day 5, surface hour 6, upper-air hour 12, octants " ij " and reanalysis give OBS2QDX D05 S06
  // U12 WIJ R.
  std::vector<std::string> argv{"OBS2QDX", two('D', r.day)};
  if (r.surface) argv.push_back(two('S', r.surface_hour));
  if (r.upper_air) argv.push_back(two('U', r.upper_air_hour));
  switch (r.grid) {
    case ObsRequest::Nws: {
      char b[8];
      std::snprintf(b, sizeof b, "N%03d", r.nws_grid);
      argv.emplace_back(b);
      break;
    }
    case ObsRequest::Wafs: argv.push_back("W" + upper(trim(r.octants))); break;
    case ObsRequest::Custom: argv.push_back("C" + std::string(trim(r.custom_grid))); break;
    case ObsRequest::None: break;
  }
  if (r.reanalyse) argv.emplace_back("R");
  return argv;
}

void INGESTOBS() {
  TraceScope trace("INGESTOBS");
  // Noted before the dialog opens so that the caller's window can be made current again, provided
  // it still exists.
  const int window_before = kit::current_window();
  ObsDialog d;
  if (d.open())
    while (d.handle(kit::wait_event())) {
    }
  d.close();
  if (window_before >= 0 && kit::window_exists(window_before)) kit::select_window(window_before);
}

}  // namespace zv

// OBS2QDX: the observation converter the File menu's "Convert Observation
// Files" starts.
//
//   OBS2QDX Ddd [Shh] [Uhh] [Nnnn | Wletters | Cname] [R]
//
// Run in the program folder.  D: the day of the month of the observations
// (this month, or the last one when the day is still to come); S: the hour
// of the surface reports taken (METARs from 30 minutes before the hour to 15
// minutes after it, each station's latest); U: the hour of the upper-air
// reports (TEMP, parts TTAA/TTBB/PPBB); N: an NCEP grid number, W: WAFS
// octant letters, C: a custom grid description file of USER (see
// convert/obsgrid.h); none of them: the observation grid of the settings
// (USER/ZORVCFG.DAT line 18), else grid 211.  R: analyse again from the
// observation file as the user edited it instead of the downloaded reports.
//
// Reads every file directly in the observation download folder (settings
// line 4; a file holding TEMP parts (TTAA, TTBB, PPBB, ...) is read as
// upper-air reports, any other as METARs; the parts of one report in
// several files are joined) and the station table DATA/STNID.DAT.  Writes into the processed
// data folder (settings line 5) the observation file OBS/YYMMDDHH.DAT and
// the data file YYMMDDHH.OBS holding the analysis on the grid (a Barnes
// analysis of each quantity with enough reports): at the surface
// temperature and dew point (K), sea-level pressure (Pa) and the 10 m wind
// (m/s, along the grid's axes); at the mandatory levels heights (m),
// temperature and dew point (K) and the wind; with the grid's latitudes and
// longitudes.  Both are written under a temporary name and renamed when
// whole (while holding the lock every writer of the processed data folder
// takes).  The log OBS2QDX.LOG (program folder) and standard output say what
// was read, what was analysed and what was left out and why; a refusal is
// said on standard error.  Ends 0 when the data file was written with an
// analysis, 1 when there was nothing to analyse (no reports of the time,
// or too few for any quantity: the data file then holds the grid and the
// station reports alone) or a file could not be written, 2 for a
// command line or settings it cannot use, 3 when another OBS2QDX run is at
// work in the program folder, 4 when the program folder or the processed
// data folder cannot be written.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/folderlock.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "convert/gribconv.h"
#include "convert/main.h"
#include "convert/obsanalysis.h"
#include "convert/obsgrid.h"
#include "data/obsencoder.h"
#include "data/qdxwriter12.h"
#include "diagnostics/barnes.h"
#include "plot/projections/geomgrid.h"

namespace fs = std::filesystem;
using namespace zv;

namespace {

void say(const std::string& s) {
  std::printf("OBS2QDX: %s\n", s.c_str());
  std::fflush(stdout);
  logline("OBS2QDX: " + s);
}

// A run that ends without its data file: the reason on standard error and
// in the log.
int fail(int status, const std::string& s) {
  std::fflush(stdout);
  std::fprintf(stderr, "OBS2QDX: %s\n", s.c_str());
  logline("OBS2QDX: " + s);
  return status;
}

// The lock of the processed data folder (opened by main).
DataFolderLock& data_lock() {
  static DataFolderLock lock;
  return lock;
}

// How long a run waits for another writer of the processed data folder to
// put its files in place (a few renames) before it gives up.
constexpr int DATA_LOCK_WAIT_MS = 60000;

struct Options {
  int day = -1, sfc_hour = -1, ua_hour = -1;
  int nws = -1;
  std::string wafs, custom;
  bool reanalyse = false;
};

bool two_digits(const std::string& s, int lo, int hi, int& v) {
  if (s.size() != 2 || !std::isdigit(static_cast<unsigned char>(s[0])) ||
      !std::isdigit(static_cast<unsigned char>(s[1])))
    return false;
  v = std::stoi(s);
  return v >= lo && v <= hi;
}

// The options as the dialog writes them (each its own argument) or as one
// line typed in a shell.
std::string parse(int argc, char** argv, Options& o) {
  std::vector<std::string> words;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    // a custom grid name may hold blanks: the C option takes its argument whole
    if (!a.empty() && (a[0] == 'C' || a[0] == 'c') && a.size() > 1) {
      words.push_back(a);
      continue;
    }
    std::istringstream ws(a);
    for (std::string w; ws >> w;) words.push_back(w);
  }
  for (const std::string& w : words) {
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    const std::string v = w.substr(1);
    if (key == 'D' && two_digits(v, 1, 31, o.day)) continue;
    if (key == 'S' && two_digits(v, 0, 23, o.sfc_hour)) continue;
    if (key == 'U' && two_digits(v, 0, 23, o.ua_hour)) continue;
    if (key == 'N' && !v.empty() && v.size() <= 3 && std::all_of(v.begin(), v.end(), ::isdigit)) {
      o.nws = std::stoi(v);
      continue;
    }
    if (key == 'W' && !v.empty()) {
      o.wafs = v;
      continue;
    }
    if (key == 'C' && !v.empty()) {
      o.custom = v;
      continue;
    }
    if (key == 'R' && v.empty()) {
      o.reanalyse = true;
      continue;
    }
    return "option '" + w + "' is not understood";
  }
  if (o.day < 0) return "the day is missing (Ddd)";
  if (o.sfc_hour < 0 && o.ua_hour < 0) return "give the surface hour (Shh), the upper-air hour (Uhh) or both";
  return {};
}

int days_in(int yr, int mo) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0;
  return mo == 2 && leap ? 29 : d[mo - 1];
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes bytes to path through a new temporary file beside it (never an
// existing file, never through a link), renamed over path (which replaces
// a link there rather than writing through it) while holding the processed
// data folder's lock.  The temporary file is gone on every way out; "" or
// the reason the file could not be written (the file and the fault: a full
// disk, a folder in use), which the caller says on standard error.
std::string write_whole(const std::string& path, std::string_view bytes) {
  std::string tmp;
  const int fd = create_temporary(path, ".tmp", tmp);
  if (fd < 0) return "cannot write " + path + " (its temporary file): " + std::strerror(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  const int werr = done < bytes.size() ? (errno != 0 ? errno : ENOSPC) : 0;
  if (::close(fd) != 0 || done < bytes.size()) {
    const std::string why = std::strerror(werr != 0 ? werr : errno);
    ::unlink(tmp.c_str());
    return "cannot write " + path + ": " + why + " (its temporary file removed, nothing written)";
  }
  if (!data_lock().lock(DATA_LOCK_WAIT_MS)) {
    ::unlink(tmp.c_str());
    return "the processed data folder is in use by another program (its lock " + std::string(DATA_FOLDER_LOCK) +
           " stayed taken): " + path + " not written - convert again once it has ended";
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  data_lock().unlock();
  if (ec) {
    ::unlink(tmp.c_str());
    return "cannot rename into " + path + ": " + ec.message();
  }
  return "";
}



// The time the observations are of, and the name of the files written
// (YYMMDDHH).
struct RunTime {
  int yr = 0, mo = 0, day = 0, hour = 0;
  std::string name;
};

// The date: this month, or the last one when the day is still to come; the
// hour the surface hour, else the upper-air hour.
int run_time(const Options& o, RunTime& t) {
  const std::time_t now = std::time(nullptr);
  std::tm u{};
  gmtime_r(&now, &u);
  int yr = u.tm_year + 1900, mo = u.tm_mon + 1;
  if (o.day > u.tm_mday) {
    if (--mo == 0) {
      mo = 12;
      --yr;
    }
  }
  if (o.day > days_in(yr, mo))
    return fail(2, "day " + std::to_string(o.day) + " is not a day of " + std::to_string(yr) + "-" + std::to_string(mo));
  t.yr = yr;
  t.mo = mo;
  t.day = o.day;
  t.hour = o.sfc_hour >= 0 ? o.sfc_hour : o.ua_hour;
  char nameb[16];
  std::snprintf(nameb, sizeof nameb, "%02d%02d%02d%02d", yr % 100, mo, o.day, t.hour);
  t.name = nameb;
  return 0;
}

// The observation grid of the settings (USER/ZORVCFG.DAT line 18), else 211.
int settings_grid_number() {
  int number = 211;
  std::ifstream cfg(resolve("USER\\ZORVCFG.DAT"));
  std::string line;
  for (int n = 1; cfg && std::getline(cfg, line); ++n)
    if (n == 18) {
      try {
        const int v = std::stoi(line);
        if (v > 0 && v < 256) number = v;
      } catch (...) {
      }
      break;
    }
  return number;
}

// The grid asked for: an NCEP grid number, WAFS octants or a custom grid
// file of USER, else the settings' grid.
int choose_grid(const Options& o, obsgrid::Grid& grid) {
  std::string ge;
  if (o.nws >= 0) {
    ge = obsgrid::nws_grid(o.nws, grid);
  } else if (!o.wafs.empty()) {
    ge = obsgrid::wafs_grid(o.wafs, grid);
  } else if (!o.custom.empty()) {
    std::string file = o.custom;
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file[0] == '.')
      return fail(2, "the custom grid '" + file + "' must be the name of a file of USER");
    if (file.find('.') == std::string::npos) file += ".grd";
    ge = obsgrid::custom_grid(resolve("USER\\" + file), file, grid);
  } else {
    ge = obsgrid::nws_grid(settings_grid_number(), grid);
  }
  if (!ge.empty()) return fail(2, ge);
  return 0;
}

// The reports of the time in the files of the observation download folder
// (METARs from 30 minutes before the surface hour to 15 minutes after it,
// TEMPs of the upper-air hour), written as the observation file; its text
// in text.
int read_downloads(const Options& o, const RunTime& rt, const std::string& obs_file, std::string& text) {
  const std::string folder = resolve(gribconv::settings_folder(4, "OBS\\"));
  if (folder.empty() || !fs::is_directory(folder))
    return fail(2, "the observation download folder of USER\\ZORVCFG.DAT is not a folder: " + folder);
  const obsenc::StationTable st = obsenc::load_stations(resolve("DATA\\STNID.DAT"));
  if (st.empty()) return fail(2, "no stations in DATA\\STNID.DAT");
  const int yr = rt.yr, mo = rt.mo;
  const int mdays_prev = days_in(mo == 1 ? yr - 1 : yr, mo == 1 ? 12 : mo - 1);
  // minutes from the analysis hour, the month's turn taken into account
  const auto minutes_off = [&](int day, int h, int m, int at) {
    int dd = day - o.day;
    if (dd > 20) dd -= mdays_prev;
    if (dd < -20) dd += days_in(yr, mo);
    return (dd * 24 + h - at) * 60 + m;
  };
  const auto keep_metar = [&](const obsenc::Metar& m) {
    const int off = minutes_off(m.day, m.hour, m.minute, o.sfc_hour);
    return off >= -30 && off <= 15;
  };
  const auto keep_temp = [&](const obsenc::Temp& t) { return minutes_off(t.day, t.hour, 0, o.ua_hour) == 0; };
  obsenc::Encoded e;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& de : fs::directory_iterator(folder, ec))
    if (de.is_regular_file(ec) && !de.is_symlink(ec)) files.push_back(de.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::string fname = f.filename().string();
    if (fname.ends_with(".part") || fname.ends_with(".tmp")) continue;
    if (fs::file_size(f, ec) > 64u * 1024 * 1024) {
      say(fname + ": larger than 64 MB, not read");
      continue;
    }
    const std::string t = slurp(f);
    // upper-air reports: a file holding TEMP parts, whichever (a file of
    // TTBB or PPBB alone is the rest of reports whose TTAA came in another
    // file, joined to them)
    const bool temp = obsenc::holds_temp_parts(t);
    int n = 0;
    std::vector<std::string> temp_left_out;
    if (temp && o.ua_hour >= 0) n = obsenc::add_temps(e, st, t, keep_temp, &temp_left_out);
    obsenc::MetarCheck check;
    if (!temp && o.sfc_hour >= 0) n = obsenc::add_metars(e, st, t, keep_metar, &check);
    say(fname + ": " + std::to_string(n) + (temp ? " upper-air" : " surface") + " station(s) of the time");
    // a collection often holds a bulletin twice: each line is said once
    std::set<std::string> said;
    const auto once = [&](const std::string& line) {
      if (said.insert(line).second) say(line);
    };
    for (const std::string& why : temp_left_out) once(fname + ": TEMP " + why);
    for (const std::string& why : check.left_out) once(fname + ": report " + why + ", left out");
    for (const std::string& what : check.groups) once(fname + ": report " + what);
    obsgrid::say_names(fname + ": " + std::to_string(check.unknown.size()) +
                           " station(s) of the time not in the station table DATA\\STNID.DAT, their reports left out",
                       check.unknown, say);
  }
  if (e.surface.empty() && e.upper.empty()) return fail(1, "no reports of the time asked for in " + folder);
  text = obsenc::file_text(e);
  if (const std::string e = write_whole(obs_file, text); !e.empty()) return fail(1, e);
  say("observation file " + obs_file + ": " + std::to_string(e.surface.size()) + " surface, " +
      std::to_string(e.upper.size()) + " upper-air stations");
  return 0;
}

// The observation file's text: the file as the user edited it (R), else
// the downloaded reports.
int observation_text(const Options& o, const RunTime& rt, const std::string& obs_file, std::string& text) {
  if (!o.reanalyse) return read_downloads(o, rt, obs_file, text);
  text = slurp(obs_file);
  if (text.empty()) return fail(1, "no observation file " + obs_file + " to analyse again");
  say("analysing again from " + obs_file);
  return 0;
}

// The data file YYMMDDHH.OBS of the processed data folder, written under a
// temporary name and renamed when whole; obsflg says which reports it
// holds (1 surface, 2 upper-air, 3 both).
int write_data_file(const obsgrid::Grid& grid, const RunTime& rt, int obsflg, const std::string& prc,
                    const std::vector<qdxw12::Field>& fields) {
  qdxw12::FileLayout lay;
  lay.version = 2;
  lay.fine = true;
  lay.model = "OBSA";  // the title names the analysis of observations
  lay.ixe = grid.nx;
  lay.jye = grid.ny;
  lay.yr = rt.yr;
  lay.mo = rt.mo;
  lay.da = rt.day;
  lay.hr = rt.hour;
  lay.gds = grid.kgds;
  lay.gds[98] = obsflg;
  lay.gds[99] = 0;
  const std::string data_file = (fs::path(prc) / (rt.name + ".OBS")).string();
  std::vector<unsigned char> bytes;
  if (const std::string e = qdxw12::image(lay, fields, bytes); !e.empty())
    return fail(1, "cannot write " + data_file + ": " + e);
  if (const std::string e =
          write_whole(data_file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      !e.empty())
    return fail(1, e);
  say("data file " + data_file + ": " + std::to_string(fields.size()) + " grids");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  FolderLock lock;
  if (const int st = gribconv::start_alone("OBS2QDX", lock); st != 0) return st;
  runlog_open(program_folder() + "/OBS2QDX.LOG");
  Options o;
  if (const std::string e = parse(argc, argv, o); !e.empty())
    return fail(2, e + "; usage: OBS2QDX Ddd [Shh] [Uhh] [Nnnn | Wletters | Cname] [R]");
  RunTime rt;
  if (const int st = run_time(o, rt); st != 0) return st;
  obsgrid::Grid grid;
  if (const int st = choose_grid(o, grid); st != 0) return st;
  say("observations of " + std::to_string(rt.yr) + "-" + (rt.mo < 10 ? "0" : "") + std::to_string(rt.mo) + "-" +
      (o.day < 10 ? "0" : "") + std::to_string(o.day) +
      " (the day of this month, or of the last one when it is still to come) onto the " + grid.what + " (" +
      std::to_string(grid.nx) + " by " + std::to_string(grid.ny) + ")");

  const std::string prc = resolve(gribconv::settings_folder(5, "MODEL\\"));
  if (prc.empty()) return fail(2, "the processed data folder of USER\\ZORVCFG.DAT cannot be used");
  std::error_code ec;
  fs::create_directories(fs::path(prc) / "OBS", ec);
  // the lock every writer of the processed data folder takes; a folder
  // that cannot be written ends the run before anything is read
  if (std::string why; !data_lock().open(prc, why) || ::access(prc.c_str(), W_OK) != 0)
    return fail(STATUS_FOLDER_NOT_WRITABLE, "the processed data folder " + prc + " cannot be written: " +
                                                (why.empty() ? std::strerror(errno) : why) + " - nothing done");
  // the temporary files of writers that ended without removing them
  // (killed, or the machine stopped) go, under the folder's lock
  if (data_lock().lock(DATA_LOCK_WAIT_MS)) {
    std::vector<std::string> removed;
    remove_temporaries_of_ended_writers(prc, 3, removed);
    // and the deletes that ended before they were whole are finished
    std::vector<std::string> finished, left_alone;
    finish_interrupted_deletes(prc, 3, finished, &left_alone);
    data_lock().unlock();
    for (const std::string& r : removed) say("removed " + r + ": a temporary file of a writer no longer running");
    for (const std::string& f : finished)
      if (std::find(left_alone.begin(), left_alone.end(), f) == left_alone.end()) say(f);
    for (const std::string& f : left_alone) {
      std::fflush(stdout);
      std::fprintf(stderr, "OBS2QDX: %s\n", f.c_str());
      logline("OBS2QDX: " + f);
    }
  }
  // its folder of observation files a folder of it, not a link elsewhere
  if (fs::is_symlink(fs::path(prc) / "OBS", ec))
    return fail(1, (fs::path(prc) / "OBS").string() + " is a link, not a folder: nothing written");
  const std::string obs_file = (fs::path(prc) / "OBS" / (rt.name + ".DAT")).string();
  std::string text;
  if (const int st = observation_text(o, rt, obs_file, text); st != 0) return st;

  std::vector<obsgrid::SurfaceOb> sfc;
  std::vector<obsgrid::UpperOb> upper;
  obsgrid::read_observation_file(text, sfc, upper);
  const int obsflg = upper.empty() ? 1 : (sfc.empty() ? 2 : 3);
  const std::vector<qdxw12::Field> fields = obsgrid::analyse(grid, sfc, upper, say);
  if (const int st = write_data_file(grid, rt, obsflg, prc, fields); st != 0) return st;
  // The file is written all the same (its station plots and observed
  // soundings need no analysis), but a run that analysed nothing has not
  // done what it is for: status 1, and the reason is the log's last line.
  if (fields.size() == 3)
    return fail(1, "nothing analysed: no quantity had 3 reports on the grid (" + std::to_string(sfc.size()) +
                       " surface, " + std::to_string(upper.size()) +
                       " upper-air station(s) with a mandatory level); the data file holds only the grid and the station reports");
  return 0;
}

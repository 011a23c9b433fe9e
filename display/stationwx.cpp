// Station weather display: the reader of the observation file and the
// hand-off of each report to the station model.
#include "display/stationwx.h"

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/missing.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/st_util.h"
#include "common/text.h"
#include "data/stations.h"
#include "display/stationid.h"
#include "display/stationplot.h"

namespace zv {

namespace {

constexpr float kMissing = SND_MISSING;
// Records kept of the priority station table.
constexpr int kPrimeMax = 500;

using Store = std::array<float, 20>;

Store blank_store() {
  Store s;
  s.fill(kMissing);
  return s;
}

// Columns a..b (1-based, inclusive) of a line; shorter lines give what is
// there (a formatted read takes the rest as blanks).
std::string_view cols(std::string_view line, std::size_t a, std::size_t b) {
  if (a > line.size()) return {};
  return line.substr(a - 1, std::min(b, line.size()) - a + 1);
}

// A real of w columns from column a (explicit point, or 2 implied decimals).
bool real_at(std::string_view line, std::size_t a, std::size_t w, float& v, int decimals = 2) {
  double d = 0.0;
  if (!read_fixed_real(cols(line, a, a + w - 1), decimals, d)) return false;
  if (!(std::fabs(d) < 1.0e30)) return false;
  v = static_cast<float>(d);
  return true;
}

// Reals in consecutive fields of width w from column a, with `gap` blank
// columns before each field after the first.
bool reals_at(std::string_view line, std::size_t a, std::size_t w, std::size_t gap, float* out, int n) {
  std::size_t c = a;
  for (int k = 0; k < n; ++k) {
    if (!real_at(line, c, w, out[k])) return false;
    c += w + gap;
  }
  return true;
}

// Free-format count: the first item of the line, a whole number within
// 0..limit.
bool free_count(std::string_view line, long limit, long& n) {
  const std::string_view t = trim(line);
  std::size_t e = 0;
  while (e < t.size() && t[e] != ' ' && t[e] != ',') ++e;
  long long v = 0;
  if (e == 0 || !read_fixed_int(t.substr(0, e), v)) return false;
  if (v < 0 || v > limit) return false;
  n = static_cast<long>(v);
  return true;
}

std::string id4(std::string_view line) { return pad(cols(line, 2, 5), 4); }
std::string code5(std::string_view line) { return pad(cols(line, 7, 11), 5); }

// " ABC" is a three-letter identifier of the US network: "KABC".
std::string k_rule(std::string id) {
  if (id.size() == 4 && id[0] == ' ' && id[1] != ' ') id[0] = 'K';
  return id;
}

// A section marker as an eight-character read sees it: "****" in columns 2
// to 5 and the digits from column 7.
bool marker(std::string_view line, std::string_view digits) {
  return cols(line, 2, 5) == "****" && cols(line, 7, 6 + digits.size()) == digits;
}

bool holds(std::string_view line, std::string_view word) {
  return pad(cols(line, 2, 11), 10).find(word) != std::string::npos;
}

// The type field of an eight-character read begins with the word.
bool type_is(std::string_view line, std::string_view word) {
  return trim(cols(line, 1, 8)).substr(0, word.size()) == word;
}

// A pressure written without decimals equals the level code (" 850", "1000").
bool level_match(float p, std::string_view level) {
  std::string t;
  int ier = 0;
  ST_RLCH(p, 0, t, ier);
  return pad(t, 4) == pad(level, 4);
}

class Reader {
 public:
  Reader(std::string_view level, const StationWxSink& sink) : level_(pad(level, 4)), sink_(sink) {}

  bool open(const std::string& path) {
    if (!f_.open(path)) return false;
    lines_ = f_.count_lines();
    return true;
  }

  void surface_passes(const std::string& prime) {
    if (!prime.empty()) {
      read_prime(prime);
      if (have_prime_) {
        Store v;
        std::string id;
        while (!stop_ && next_surface(v, id) == Surface::Report) {
          for (const Prime& p : prime_)
            if (p.id == id && p.lat == v[0] && p.lon == v[1] && plotted_.count(id) == 0) {
              plot(v, id);
              plotted_.insert(id);
              break;
            }
        }
        if (stop_) return;
        f_.rewind();
        pending_.reset();
      }
    }
    Store v;
    std::string id;
    Surface s = Surface::Report;
    while (!stop_ && (s = next_surface(v, id)) == Surface::Report) {
      plot(v, id);
      plotted_.insert(id);
    }
    if (stop_ || s == Surface::Eof) return;
    scatterometer();
  }

  // Observation kind 2 at the surface: the upper-air groups' surface levels.
  void upper_air_surface() {
    skip_surface();
    upper_air_loop(true);
  }

  void pressure_level() {
    sky0_ = true;
    std::string line;
    while (!stop_ && next(line)) {
      const std::string id = id4(line), code = code5(line);
      if (id != "****") continue;
      if (code == "99999") {
        long_marker_scan();
        return;
      }
      if (code == "11111") return upper_air_loop(false);
      if (code == "22222") return second_scan();
      if (code == "33333") return aircraft();
      if (code == "44444") return satellite_winds();
      if (code == "55555") return satellite_soundings();
    }
  }

  void second_scan() {
    std::string line;
    while (!stop_ && next(line)) {
      if (marker(line, "333")) return aircraft();
      if (marker(line, "444")) return satellite_winds();
      if (marker(line, "555")) return satellite_soundings();
      if (type_is(line, "VADPR")) wind_profile();
    }
  }

  int handed() const { return handed_; }

 private:
  enum class Surface { Report, End, Header, Eof };
  struct Prime {
    std::string id;
    float lat, lon;
  };

  bool next(std::string& line) {
    if (pending_) {
      line = std::move(*pending_);
      pending_.reset();
      return true;
    }
    return f_.next(line);
  }

  void plot(Store v, std::string_view kind) {
    kind_ = pad(kind, 4).substr(0, 4);
    if (sky0_) v[12] = 0;  // the pressure-level reading draws the station circle
    ++handed_;
    sink_(v, kind_);
  }

  void read_prime(const std::string& path) {
    StationFile t;
    if (!t.open(path)) {
      logline("STATIONWX: PRIORITY STATION TABLE NOT FOUND " + path);
      return;
    }
    have_prime_ = true;
    std::string line;
    StationLine s;
    while (t.next(line)) {
      if (static_cast<int>(prime_.size()) == kPrimeMax) {
        logline("STATIONWX: PRIORITY STATION TABLE HOLDS MORE THAN 500 STATIONS, THE REST IS NOT READ");
        break;
      }
      if (const int bad = read_station_line(line, s, STN_LON); bad != 0) {
        logline("STATIONWX: UNREADABLE LINE OF THE PRIORITY STATION TABLE");
        logline("STATIONWX: " + station_line_refused(path, t.line_number(), bad));
        break;
      }
      prime_.push_back({k_rule(std::string(cols(s.id.view(), 2, 5))), s.lat, s.lon});
    }
  }

  // One surface report (two lines).
  Surface next_surface(Store& v, std::string& id) {
    std::string a, b;
    if (!next(a)) return Surface::Eof;
    id = id4(a);
    const std::string code = code5(a);
    if (id == "****" && code == "99999") return Surface::End;
    if (id == "****" && (code == "11111" || code == "22222" || code == "33333" || code == "44444" ||
                         code == "55555")) {
      pending_ = a;
      return Surface::Header;
    }
    v = blank_store();
    if (!reals_at(a, 12, 9, 0, v.data(), 7) || !next(b) || !reals_at(b, 3, 9, 0, v.data() + 7, 8)) {
      logline("STATIONWX: UNREADABLE SURFACE REPORT " + id);
      stop_ = true;
      return Surface::Eof;
    }
    id = k_rule(id);
    return Surface::Report;
  }

  void skip_surface() {
    std::string line;
    while (next(line))
      if (id4(line) == "****" && code5(line) == "99999") return;
    stop_ = true;
  }

  void scatterometer() {
    std::string line;
    bool found = false;
    while (next(line))
      if (marker(line, "11")) {
        found = true;
        break;
      }
    if (!found) return;
    logline("***** PROCESS QKSAT INFO");
    while (!stop_ && next(line)) {
      if (cols(line, 2, 5) == "****") return;
      Store v = blank_store();
      float r[4];
      if (!real_at(line, 21, 7, r[0]) || !real_at(line, 28, 8, r[1]) || !reals_at(line, 37, 8, 1, r + 2, 2)) {
        stop_ = true;
        return;
      }
      v[0] = r[0];
      v[1] = r[1];
      v[8] = r[2];
      v[9] = r[3];
      const bool qksa = type_is(line, "QKSA") || type_is(line, "WNDS");
      plot(v, qksa ? std::string("QKSA") : kind_);
    }
  }

  void long_marker_scan() {
    std::string line;
    while (!stop_ && next(line)) {
      if (marker(line, "111")) continue;
      if (marker(line, "222")) return second_scan();
      if (marker(line, "333")) return aircraft();
      if (marker(line, "444")) return satellite_winds();
      if (marker(line, "555")) return satellite_soundings();
      if (holds(line, "FOUND")) upper_air_group(false);
    }
  }

  void upper_air_loop(bool surface) {
    std::string line;
    while (!stop_ && next(line))
      if (holds(line, "FOUND")) upper_air_group(surface);
  }

  // Reads n level lines (1X,F3.0,3X, nv F9.2: type, pressure, height,
  // temperature, dew point[, direction, speed]).  The first level of the
  // wanted type (64: the surface; else also at the current level) goes
  // into hit (missing values beyond nv); the first line is skipped unless
  // test_first.  False when a line is missing or damaged: reading ends.
  bool level_lines(long n, int nv, float want, bool test_first, std::optional<std::array<float, 6>>& hit,
                   std::string_view what) {
    std::string line;
    for (long k = 0; k < n; ++k) {
      if (!next(line)) {
        end_of_file();
        return false;
      }
      float type = 0;
      std::array<float, 6> lv;
      lv.fill(kMissing);
      if (!real_at(line, 2, 3, type, 0) || !reals_at(line, 8, 9, 0, lv.data(), nv)) {
        damaged(what);
        return false;
      }
      if ((k == 0 && !test_first) || hit || type != want) continue;
      if (want == 64.0f || level_match(lv[0], level_)) hit = lv;
    }
    return true;
  }

  // A level's values in the store: temperature, dew point, height in
  // position 8 (not at the surface), wind.
  static Store level_store(const float* pos, float third, const std::array<float, 6>& lv, bool height) {
    Store v = blank_store();
    v[0] = pos[0];
    v[1] = pos[1];
    v[2] = third;
    v[3] = lv[2];
    v[4] = lv[3];
    if (height) v[7] = lv[1];
    v[8] = lv[4];
    v[9] = lv[5];
    return v;
  }

  // The group after its "FOUND" line; a "TTAA" part's level of type 64
  // (surface) or the type-32 level of the current level is handed on.
  void upper_air_group(bool surface) {
    std::string line, station, place;
    bool message = false;
    while (next(line))
      if (holds(line, "MESSAGE")) {
        message = true;
        break;
      }
    if (!message || !next(station) || !next(place)) return end_of_file();
    float pos[3];
    if (!reals_at(place, 3, 10, 0, pos, 3)) return damaged("UPPER-AIR PLACE");
    if (!next(line)) return end_of_file();
    if (!holds(line, "TTAA")) return;
    if (!next(line)) return end_of_file();
    long long c = 0;
    if (!read_fixed_int(cols(line, 2, 12), c) || c < 0 || c > lines_) return damaged("LEVEL COUNT");
    std::optional<std::array<float, 6>> hit;
    if (!level_lines(static_cast<long>(c), 6, surface ? 64.0f : 32.0f, true, hit, "UPPER-AIR LEVEL")) return;
    if (hit) plot(level_store(pos, pos[2], *hit, !surface), id4(station));
  }

  // Wind profile after its "VADPR" line: place, count, levels.
  void wind_profile() {
    std::string line;
    float pos[3];
    if (!next(line)) return end_of_file();
    if (!reals_at(line, 2, 10, 0, pos, 3)) return damaged("WIND PROFILE PLACE");
    long n = 0;
    if (!next(line)) return end_of_file();
    if (!free_count(line, lines_, n)) return damaged("WIND PROFILE COUNT");
    std::optional<std::array<float, 6>> hit;
    if (!level_lines(n, 6, 32.0f, false, hit, "WIND PROFILE LEVEL")) return;
    if (hit) plot(level_store(pos, (*hit)[1], *hit, true), kind_);
  }

  // Aircraft (AIRCS) and satellite-wind (SATWD) records: place, pressure,
  // height, temperature, the dew point of satellite winds, direction, speed.
  void point_reports(bool satellite) {
    const std::string_view type = satellite ? "SATWD" : "AIRCS";
    const int nv = satellite ? 6 : 5;  // values after the place
    std::string line;
    while (!stop_ && next(line)) {
      if (!satellite && marker(line, "444")) return point_reports(true);
      if (marker(line, "555")) return satellite_soundings();
      if (!type_is(line, type)) continue;
      float r[8];
      if (!real_at(line, 21, 7, r[0]) || !real_at(line, 28, 8, r[1]) || !reals_at(line, 37, 8, 1, r + 2, nv))
        return damaged(satellite ? "SATELLITE WIND" : "AIRCRAFT REPORT");
      if (!level_match(r[2], level_)) continue;
      Store v = blank_store();
      v[0] = r[0];
      v[1] = r[1];
      v[3] = r[4];
      if (satellite) v[4] = r[5];
      v[7] = r[3];
      v[8] = r[nv];
      v[9] = r[nv + 1];
      plot(v, satellite ? "SATW" : "AIRC");
    }
  }
  void aircraft() { point_reports(false); }
  void satellite_winds() { point_reports(true); }

  void satellite_soundings() {
    std::string line;
    while (!stop_ && next(line)) {
      if (!type_is(line, "SATSN")) continue;
      float pos[3];
      if (!next(line)) return end_of_file();
      if (!reals_at(line, 2, 10, 0, pos, 3)) return damaged("SATELLITE SOUNDING PLACE");
      std::optional<std::array<float, 6>> hit;
      for (float want : {32.0f, 4.0f}) {
        long n = 0;
        if (!next(line)) return end_of_file();
        if (!free_count(line, lines_, n)) return damaged("SATELLITE SOUNDING COUNT");
        if (!level_lines(n, 4, want, false, hit, "SATELLITE SOUNDING LEVEL")) return;
      }
      if (hit) plot(level_store(pos, pos[2], *hit, true), "SATS");
    }
  }

  void end_of_file() { stop_ = true; }
  void damaged(std::string_view what) {
    logline("STATIONWX: UNREADABLE " + std::string(what) + ", READING ENDS");
    stop_ = true;
  }

  StationFile f_;
  long lines_ = 0;
  std::string level_;
  const StationWxSink& sink_;
  std::optional<std::string> pending_;
  std::vector<Prime> prime_;
  bool have_prime_ = false;
  std::set<std::string> plotted_;
  std::string kind_ = "    ";
  bool stop_ = false;
  bool sky0_ = false;
  int handed_ = 0;
};

}  // namespace

int stationwx_read(const std::string& path, std::string_view level, int obsflg,
                   const std::string& prime, const StationWxSink& sink) {
  Reader r(level, sink);
  if (!r.open(path)) {
    logline("STATIONWX: OBSERVATION FILE NOT FOUND " + path);
    return 0;
  }
  const bool sfc = pad(level, 4) == " SFC";
  if (sfc && (obsflg == 1 || obsflg == 3)) {
    r.surface_passes(prime);
  } else if (sfc && obsflg == 2) {
    r.upper_air_surface();
  } else if (!sfc && (obsflg == 2 || obsflg == 3)) {
    r.pressure_level();
  } else {
    r.second_scan();
  }
  return r.handed();
}

int stationwx_plot(const std::string& path, std::string_view level, int obsflg, const std::string& prime,
                   std::vector<std::string>* drawn) {
  // The full-grid display switches the overlap thinning off.  Otherwise a
  // model is left out where it would touch one drawn before, whatever the
  // zoom or the panel size: the boxes are the models' own, in pixels.
  const bool thin = !LFULG;
  std::vector<ModelBox> boxes;
  int n = 0;
  const StationWxSink sink = [&](const Store& v, std::string_view kind) {
    bool over = false;
    const bool d = STATIONPLOT(v, boxes, thin, kind, over);
    if (d) {
      ++n;
      if (drawn != nullptr) drawn->emplace_back(kind);
    }
    return d;
  };
  stationwx_read(path, level, obsflg, prime, sink);
  // The boxes of the models drawn (left, bottom, right, top in pixels from
  // the bottom left of the graphics area), in the run log.
  if (thin) {
    std::string listed = "STATIONWX: MODEL BOXES:";
    for (const ModelBox& b : boxes)
      listed += ' ' + std::to_string(std::lround(b.x0)) + ',' + std::to_string(std::lround(b.y0)) + ',' +
                std::to_string(std::lround(b.x1)) + ',' + std::to_string(std::lround(b.y1));
    logline(listed);
  }
  return n;
}

void STATIONWX() {
  if (g_trace) logline("STATIONWX start ");
  const std::string path = obs_station_list_path();
  // A display that draws nothing says why on the text line and in the run
  // log, and the command fails (a batch job then ends with status 3).
  auto nothing = [](const std::string& msg) {
    logline("STATIONWX: " + msg);
    if (g_exec_hooks.wtqdxln) g_exec_hooks.wtqdxln(1, " " + msg);
    fail_command(msg);
  };
  if (!file_exists(path)) {
    logline("STATIONWX: OBSERVATION FILE NOT FOUND " + path);
    nothing(std::string("NO OBSERVATION FILE ") + (OBSFLG == 0 ? "(THE OPEN FILE IS NO OBSERVATION FILE) " : "") +
            "- NOTHING TO PLOT: " + path);
  } else if (stationwx_plot(path, GRIDHDR.LEVEL.view(), OBSFLG, resolve("DATA\\STNID-PRIME.DAT")) == 0) {
    nothing("NOTHING TO PLOT AT LEVEL " + std::string(trim(GRIDHDR.LEVEL.view())));
  }
  if (g_trace) logline("STATIONWX end ");
}

}  // namespace zv

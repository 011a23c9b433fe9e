// Station identifier overlay.
#include "display/stationid.h"

#include <array>
#include <cmath>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/screen_text.h"
#include "common/scrprm.h"
#include "common/text.h"
#include "data/obsfile.h"
#include "data/stations.h"
#include "display/sfmovr.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"

namespace zv {

namespace {

// The height of the title lines' band at the top of a picture, in text
// lines.
constexpr double TITLE_BAND_LINES = 5.5;

// The labels placed during one call, in pixels, and the overlap switch.
struct Placer {
  std::vector<float> xs, ys;
  bool overlap_test = true;
  bool drawing = false;  // the kit runs: labels are drawn

  // Places one station (latitude, longitude west positive); tested: the
  // pixel and overlap tests apply.  Answers true when the label was drawn.
  bool place(float lat, float lonw, std::string_view label, bool tested) {
    float x = 0.0f, y = 0.0f;
    if (!earth_to_plot(lat, lonw, x, y)) return false;
    if (tested) {
      double px = 0.0, py = 0.0;
      if (drawing) {
        kit::units_to_pixels(x, y, px, py);
      } else {
        px = static_cast<double>(x) * SCRPRM.W;
        py = static_cast<double>(y) * SCRPRM.H;
      }
      if (px < 0.0 || py < 0.0 || px > SCRPRM.W || py > SCRPRM.H) return false;
      // The title lines along the top (four, and a line's room below them)
      // stay readable: no identifier is written over them.
      if (py > SCRPRM.H - TITLE_BAND_LINES * SCRPRM.TLH * SCRPRM.H) return false;
      const float fx = static_cast<float>(px), fy = static_cast<float>(py);
      if (overlap_test) {
        int over = 0;
        static const std::array<float, 4> box = {STATIONID_BOX, STATIONID_BOX, STATIONID_BOX,
                                                 STATIONID_BOX};
        SFMOVR(fx, fy, xs, ys, static_cast<int>(xs.size()), box, over);
        if (over != 0) return false;
        xs.push_back(fx);
        ys.push_back(fy);
      }
    }
    if (drawing) kit::text(x, y, label);
    return true;
  }
};

// One station table (priority, ordinary or custom).  Answers false when a
// line could not be read (the command ends there).
bool label_table(Placer& p, const std::string& path, bool priority) {
  StationFile f;
  if (!f.open(path)) {
    logline("STATIONID: STATION TABLE NOT FOUND " + path);
    return true;
  }
  const long n = f.count_lines();
  std::string line;
  StationLine s;
  for (long k = 0; k < n && f.next(line); ++k) {
    if (const int bad = read_station_line(line, s); bad != 0) {
      logline("STATIONID: UNREADABLE LINE " + std::to_string(k + 1) + " OF " + path);
      logline("STATIONID: " + station_line_refused(path, k + 1, bad));
      return false;
    }
    if (s.id.is_blank()) continue;
    if (priority) {
      // A US identifier of four characters that does not begin with "K"
      // and holds a digit (a small field) is left to the ordinary table.
      const std::string_view id = trim(s.id.view());
      bool digit = false;
      for (char c : id) digit = digit || (c >= '0' && c <= '9');
      if (id.size() == 4 && id[0] != 'K' && digit && s.country == "US") continue;
    }
    p.place(s.lat, s.lon, s.id.view(), true);
  }
  return true;
}

// Identifier of an observation list: a three-letter identifier stored with
// a blank first gets "K" there.
std::string obs_ident(std::string_view four) {
  std::string id = pad(four, 4);
  if (id[0] == ' ' && !trim(id).empty()) id[0] = 'K';
  return id;
}

std::string obs_label(std::string_view four, std::string_view number) {
  const std::string_view t = trim(STNCFG.CSTNIDTYP.view());
  if (t == "WMO" || t == "wmo") return pad(number, 5);
  // "ICAO", and any other kind, labels by identifier.
  return pad(obs_ident(four), 5);
}

std::string_view cols(std::string_view line, std::size_t a, std::size_t b) {
  if (a > line.size()) return {};
  return line.substr(a - 1, std::min(b, line.size()) - a + 1);
}

void label_surface_list(Placer& p, StationFile& f) {
  const long n = f.count_lines();
  std::string line, second;
  double lat = 0.0, lon = 0.0;
  for (long k = 0; k < n; ++k) {
    if (!f.next(line)) break;
    const std::string id = pad(cols(line, 2, 5), 4);
    const std::string num = pad(cols(line, 7, 11), 5);
    if (id == "****" && num == "99999") break;
    if (!read_fixed_real(cols(line, 12, 20), 2, lat) ||
        !read_fixed_real(cols(line, 21, 29), 2, lon))
      break;
    f.next(second);  // the second line of the station is not read
    p.place(static_cast<float>(lat), static_cast<float>(lon), obs_label(id, num), true);
  }
}

void label_upper_air_list(Placer& p, StationFile& f) {
  logline("STATIONID: LOOKING FOR UPPER AIR DATA");
  const long n = f.count_lines();
  std::string line;
  // Heading: up to the first line with "****" in columns 2-5.
  bool head = false;
  while (f.next(line)) {
    if (cols(line, 2, 5) == "****") {
      head = true;
      break;
    }
  }
  if (!head) return;
  for (long k = 0; k < n; ++k) {
    bool found = false;
    while (f.next(line)) {
      if (pad(cols(line, 2, 11), 10).find("FOUND") != std::string::npos) {
        found = true;
        break;
      }
    }
    if (!found || !f.next(line)) return;  // one further line
    std::string idline, posline;
    if (!f.next(idline) || !f.next(posline)) return;
    double lat = 0.0, lon = 0.0;
    if (!read_fixed_real(cols(posline, 3, 12), 2, lat) ||
        !read_fixed_real(cols(posline, 13, 22), 2, lon))
      return;
    f.next(line);  // one more line
    p.place(static_cast<float>(lat), static_cast<float>(lon),
            obs_label(cols(idline, 2, 5), pad(cols(idline, 7, 11), 5)), false);
  }
}

// The labels' colour: white on a dark background; on a light one (the
// shipped white) white would only cut the map's lines, so the labels take
// the colour of the text drawn on the map, or black when that is light too.
void label_colour() {
  auto light = [](const int c[3]) { return 299 * c[0] + 587 * c[1] + 114 * c[2] >= 128 * 1000; };
  const int* bg = CFGSET.IMAPRGB[2];
  const int* text = CFGSET.ISTSRGB;
  if (!light(bg)) kit::set_colour_rgb(255, 255, 255);
  else if (!light(text)) kit::set_colour_rgb(text[0], text[1], text[2]);
  else kit::set_colour_rgb(0, 0, 0);
}

}  // namespace

std::string obs_station_list_path() { return observation_file_path(); }

void STATIONID(int /*nx*/, int /*ny*/, int mode, std::string_view custom_file) {
  if (g_trace) logline("STATIONID start ");
  LCTRDBG = false;
  Placer p;
  p.overlap_test = !LFULG;
  p.drawing = kit::started();
  if (p.drawing) {
    label_colour();
    kit::set_text_align(0);
    // The screen's text cell: the cell the display before left (a contour
    // plot's label size) would make the labels differ from line to line.
    use_screen_text_cell();
  }
  if (OBSFLG == 0 && mode == 1) {
    if (label_table(p, resolve("DATA\\STNID-PRIME.DAT"), true))
      label_table(p, resolve("DATA\\STNID.DAT"), false);
  } else if (OBSFLG == 0 && mode == 2) {
    const std::string_view name = trim(custom_file);
    StationFile probe;
    const std::string path = resolve("USER\\" + std::string(name) + ".DAT");
    if (name.empty() || !probe.open(path)) {
      logline("ERROR - CUSTOM STATION ID FILE CONFIGURATION FILE " +
              pad(std::string(name) + ".DAT", 20) + " NOT FOUND");
      fail_command(name.empty() ? std::string("STIDU: NO CUSTOM STATION FILE NAMED")
                                : "CUSTOM STATION FILE USER\\" + std::string(name) + ".DAT NOT FOUND");
    } else {
      probe.close();
      label_table(p, path, false);
    }
  } else if (OBSFLG != 0) {
    StationFile f;
    const std::string path = obs_station_list_path();
    const bool sfc = GRIDHDR.LEVEL == " SFC";
    if (!f.open(path)) {
      logline("STATIONID: OBSERVATION STATION LIST NOT FOUND " + path);
    } else if (sfc && (OBSFLG == 1 || OBSFLG == 3)) {
      label_surface_list(p, f);
    } else if (!sfc && (OBSFLG == 2 || OBSFLG == 3)) {
      label_upper_air_list(p, f);
    }
  }
  LCTRDBG = false;
  if (g_trace) logline("STATIONID end ");
}

}  // namespace zv

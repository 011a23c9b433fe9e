// Operands and location of a point command.
#include "sounding/point.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "common/cdspknd.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "data/stations.h"
#include "plot/map/mapnav.h"

namespace zv {

std::string free_item(int v) { return " " + std::to_string(v); }

std::string free_item(long long v) { return " " + std::to_string(v); }

std::string free_item(double v) {
  char b[40];
  std::snprintf(b, sizeof b, " %.7g", v);
  return b;
}

void point_message(std::string& message, std::string_view text, bool pause, std::string_view log_text) {
  message = ljust(ltrim(text), POINT_MESSAGE_LEN);
  logline(rtrim(log_text.empty() ? text : log_text));
  note_failure_reason(trim(text));
  g_exec_hooks.wtqdxln(2, rtrim(message));
  if (pause) g_exec_hooks.twait(-1);
}

std::string station_not_found_line(std::string_view word) {
  return " ---- " + ljust(word, 7) + " NOT FOUND - TRY AGAIN  ----  ";
}

namespace {

// The station asked for (its identifier, else its number), for the batch
// caller's line.
std::string station_asked() {
  const SoundingPointBlock& pt = SoundingPoint;
  std::string id(trim(pt.STNID4.view()));
  if (id.empty()) id = std::string(trim(pt.STNNUM.view()));
  return id;
}

std::string station_reason() {
  const std::string id = station_asked();
  return id.empty() ? std::string("STATION NOT FOUND IN DATA\\STNID.DAT")
                    : "STATION " + id + " NOT FOUND IN DATA\\STNID.DAT";
}

}  // namespace

void point_off_grid(std::string& message, int& status) {
  message = ljust(ltrim(" ---- " + ljust("GRID POINT NOT FOUND - GRID LOCATION OFF GRID", 45) + " ----  "),
                  POINT_MESSAGE_LEN);
  logline(station_not_found_line("RAOB STATION"));
  g_exec_hooks.wtqdxln(2, rtrim(message));
  note_failure_reason("GRID POINT NOT FOUND - THE POINT LIES OFF THE GRID");
  status = POINT_OFF_GRID;
}

void point_no_station(std::string& message, int& status) {
  const std::string line = station_not_found_line("STATION");
  message = ljust(ltrim(line), POINT_MESSAGE_LEN);
  logline(line);
  g_exec_hooks.wtqdxln(2, rtrim(message));
  note_failure_reason(station_reason());
  status = POINT_NO_STATION;
}

void point_no_upper_air(std::string& message, int& status, bool surface_only) {
  point_no_station(message, status);
  const std::string why = "NO UPPER-AIR REPORT OF STATION " + station_asked() + " IN THE OBSERVATION FILE" +
                          (surface_only ? " (IT HOLDS SURFACE REPORTS ONLY)" : "");
  logline("SKEWT: " + why);
  note_failure_reason(why);
}

namespace {

// The ways a point is written, for the refusals.
constexpr std::string_view kPointForms = "LAT40.00N LON105.00W, STIDKDEN, STID72469 OR X10 Y20";

// The line in fixed columns, 1-based.
struct Line {
  std::string s;
  char at(int c) const { return c >= 1 && c <= static_cast<int>(s.size()) ? s[c - 1] : ' '; }
  // Columns a..b (empty when b < a), cut to the line.
  std::string cols(int a, int b) const {
    a = std::max(a, 1);
    b = std::min(b, static_cast<int>(s.size()));
    return b < a ? std::string() : s.substr(a - 1, b - a + 1);
  }
  // First occurrence of w at or after column from, counted from there
  // (1 when found at `from`); 0 when absent.
  int find(std::string_view w, int from = 1) const {
    if (from < 1 || from > static_cast<int>(s.size())) return 0;
    const std::size_t p = s.find(w, static_cast<std::size_t>(from - 1));
    return p == std::string::npos ? 0 : static_cast<int>(p) - from + 2;
  }
};

int int_of(std::string_view text, std::size_t n) {
  long long v = 0;
  if (!ffmt::read_int(text.substr(0, std::min(n, text.size())), v)) return 0;
  if (v > 1000000 || v < -1000000) return 0;
  return static_cast<int>(v);
}

std::string i5(int v) { return ffmt::I(v, 5); }

void log_flag(std::string& s, bool b) { s += b ? " T" : " F"; }

// A coordinate written after its word ("LAT" or "LON"): the number (blanks
// between the word and it are passed over) and the letter attached to it,
// the hemisphere.  `written` is the text from the word to the next blank, for
// a refusal.
struct Coordinate {
  bool read = false;
  double value = 0.0;
  char hemi = ' ';
  std::string written;
};

Coordinate read_coordinate(const Line& ln, int word_at, int ilen) {
  Coordinate r;
  int c = word_at + 3;
  while (c <= ilen && ln.at(c) == ' ') ++c;
  const int first = c;
  std::string num;
  for (; c <= ilen; ++c) {
    const char ch = ln.at(c);
    if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ((ch == '-' || ch == '+') && num.empty()))
      num += ch;
    else
      break;
  }
  if (c <= ilen && std::isalpha(static_cast<unsigned char>(ln.at(c)))) r.hemi = ln.at(c++);
  int end = first;
  while (end <= ilen && ln.at(end) != ' ') ++end;
  r.written = ln.cols(word_at, word_at + 2) + ln.cols(first, end - 1);
  double v = 0.0;
  // The word ends with the number and its letter: anything after them
  // ("LON100W1", "LON100WX") is not part of a coordinate.
  r.read = !num.empty() && c == end && ffmt::read_real(num, v) && std::isfinite(v);
  r.value = v;
  return r;
}

// Why a coordinate cannot be taken; empty when it can.  `pos` and `neg` are
// the hemisphere letters, `limit` the largest magnitude.
std::string coordinate_refusal(const Coordinate& c, std::string_view what, std::string_view word, char pos, char neg,
                               double limit) {
  const std::string form = std::string(word) + (pos == 'N' ? "40.00N" : "105.00W");
  if (!c.read || (c.hemi != ' ' && c.hemi != pos && c.hemi != neg))
    return std::string(what) + " NOT READ FROM \"" + c.written + "\" - WRITE IT AS " + form;
  if (std::fabs(c.value) > limit)
    return std::string(what) + " " + std::string(trim(ffmt::F(static_cast<float>(c.value), 10, 2))) + " IS BEYOND " +
           std::to_string(static_cast<int>(limit)) + " DEGREES";
  return {};
}

// Latitude and longitude of the point: the number written after "LAT" with
// its letter N or S, the number written after "LON" with its letter W or E
// (west longitudes positive).  false, with its message, when either cannot
// be read.
bool parse_latlon(const Line& ln, int ilen, int lat_at, int lon_at, std::string& message) {
  SoundingPointBlock& pt = SoundingPoint;
  const Coordinate lat = read_coordinate(ln, lat_at, ilen), lon = read_coordinate(ln, lon_at, ilen);
  std::string why = coordinate_refusal(lat, "LATITUDE", "LAT", 'N', 'S', 90.0);
  if (why.empty()) why = coordinate_refusal(lon, "LONGITUDE", "LON", 'W', 'E', 360.0);
  if (!why.empty()) {
    point_message(message, why, true);
    return false;
  }
  pt.PTLAT = static_cast<float>(lat.hemi == 'S' ? -lat.value : lat.value);
  pt.PTLON = static_cast<float>(lon.hemi == 'E' ? -lon.value : lon.value);
  pt.LOCMODE = 1;
  pt.LGRDPT = false;
  return true;
}

// The station operand.  false when the command ends with its message.
bool parse_station(const PointVariant& v, const Line& ln, int ilen, int stid_at, std::string& message) {
  SoundingPointBlock& pt = SoundingPoint;
  const std::string text = ljust(ln.cols(stid_at + 4, ilen), 6);
  const std::string_view t = rtrim(text);
  pt.LGRDPT = false;
  if (t.size() == 3) {
    if (v.station3 == Station3::Refuse) {
      point_message(message, "UNABLE TO LOCATE 3-LETTER STATION ID ", true);
      return false;
    }
    pt.STNID4 = "K" + std::string(t);
    pt.LOCMODE = 2;
  } else if (t.size() == 4) {
    pt.STNID4 = t;
    pt.LOCMODE = 2;
  } else if (t.size() == 5) {
    pt.STNNUM = t;
    pt.LOCMODE = 3;
    if (t == "99999") {
      point_message(message, "UNABLE TO LOCATE STATION ID 99999", true);
      return false;
    }
  } else {
    pt.LOCMODE = 0;
  }
  return true;
}

// The grid point operand, counted on the displayed grid.
void parse_grid_point(const Line& ln, int ilen, int x_at, int y_at) {
  SoundingPointBlock& pt = SoundingPoint;
  pt.IXPT = int_of(ln.cols(x_at + 1, y_at - 1), 5);
  pt.IYPT = int_of(ln.cols(y_at + 1, ilen), 5);
  pt.CXPT = i5(pt.IXPT);
  pt.CYPT = i5(pt.IYPT);
  float lat = 0.0f, lon = 0.0f;
  mapnav::from_map(static_cast<float>(pt.IXPT) - mapnav::pole_i(),
                   static_cast<float>(pt.IYPT) - mapnav::pole_j(), lat, lon);
  pt.PTLAT = lat;
  pt.PTLON = lon;
  pt.LOCMODE = 1;
  pt.LGRDPT = true;
}

// Station look-up: mode 1 by the point's position, 2 by identifier, 3 by
// number.  Fills LKPID, LKPNUM, STNNAM and, when found, STNID4, STNNUM and
// (modes 2 and 3) the point's position.  Answers STNIDINFO's status.
int look_up(int mode) {
  SoundingPointBlock& pt = SoundingPoint;
  Chars<4> id = pt.STNID4;
  Chars<2> state, country;
  // The table holds six-character numbers, the five digits and a sixth;
  // a five-digit request asks for the number written as after a look-up.
  Chars<6> number = pt.STNNUM;
  if (mode == 3 && number[5] == ' ' && number.view().substr(0, 5).find(' ') == std::string_view::npos)
    number[5] = '0';
  float lat = pt.PTLAT, lon = -pt.PTLON;
  int st = 999;
  if (mode >= 1 && mode <= 3)
    STNIDINFO(mode, id, pt.LKPID, number, pt.LKPNUM, pt.STNNAM, state, country, lat, lon, st);
  if (st == 0) {
    if (pt.LKPID[3] == '.') pt.LKPID[3] = ' ';
    // A station the table lists without a number keeps none (a Bufkit
    // file names it 999999), not a number made of its blanks and "0".
    pt.STNNUM = pt.LKPNUM.view().substr(0, 5);
    if (!trim(pt.LKPNUM.view().substr(0, 5)).empty()) pt.STNNUM[5] = '0';
    pt.STNID4 = pt.LKPID;
    if (mode != 1) {
      pt.PTLAT = lat;
      pt.PTLON = -lon;
    }
  } else {
    pt.LKPID = "N/A ";
    pt.LKPNUM = "N/A   ";
    pt.STNNAM = "STATION NOT FOUND";
  }
  return st;
}

// The point on the displayed grid; false when it lies outside the display window.
bool on_display(float& gx, float& gy) {
  mapnav::to_grid(SoundingPoint.PTLAT, SoundingPoint.PTLON, gx, gy);
  const MapNav n = map_nav();
  // A grid whose columns go round the earth has every longitude: the
  // column in the grid's own turn (the last column's neighbour to the east
  // is the first).
  if (mapnav::turn_columns() > 0 && std::isfinite(gx)) {
    gx = mapnav::column_in_turn(gx);
    return gy >= static_cast<float>(n.idy1) && gy <= static_cast<float>(n.idy2);
  }
  return gx >= static_cast<float>(n.idx1) && gx <= static_cast<float>(n.idx2) &&
         gy >= static_cast<float>(n.idy1) && gy <= static_cast<float>(n.idy2);
}

void set_grid_texts(float gx, float gy) {
  SoundingPointBlock& pt = SoundingPoint;
  pt.IXPT = static_cast<int>(gx);
  pt.IYPT = static_cast<int>(gy);
  pt.CXPT = i5(pt.IXPT);
  pt.CYPT = i5(pt.IYPT);
}

}  // namespace

bool point_front_end(const PointVariant& v, std::string_view cmdarg, std::string& message, int& status,
                     PointSource& source) {
  SoundingPointBlock& pt = SoundingPoint;
  source = PointSource::None;
  pt.STNID4.blank();
  pt.LOCMODE = 0;

  // Preparation: left-justified, upper case, cut at the first "&".
  Line ln{upper(ltrim(cmdarg))};
  const std::size_t amp = ln.s.find('&');
  if (amp != std::string::npos) ln.s = ln.s.substr(0, std::min<std::size_t>(amp, POINT_MESSAGE_LEN));
  ln.s = pad(ln.s, LEN_CMDLINE);
  const int ilen = static_cast<int>(rtrim(ln.s).size());

  // Word search.
  // The longitude written first is read as well as the latitude first.
  const bool lat12 = ln.cols(12, 14) == "LAT" || ln.cols(12, 14) == "LON";
  const bool stid12 = ln.cols(12, 15) == "STID";  // a file's column heading, not a command word
  const bool x12 = ln.at(12) == 'X';
  const int ilat = ln.find("LAT"), ilon = ln.find("LON");
  int ins = ln.find("NL", 5);
  if (ins == 0) ins = ln.find("SL", 5);
  const int iw = ln.find("W", 5), ie = ln.find("E", 5);
  const int istid = ln.find("STID");
  const int ix = ln.find("X"), iy = ln.find("Y");
  const int imu = v.parcel_words ? ln.find("MUSI") : 0;
  const int isb = v.parcel_words ? ln.find("SBSI") : 0;
  const int iml = v.parcel_words ? ln.find("MLSI") : 0;
  const int ius = v.parcel_words ? ln.find("USSI") : 0;

  if (v.operand_trail) {
    const std::string r(v.routine);
    logline(r + ": ILEN = " + free_item(ilen));
    logline(r + ": INDXLAT/LON = " + free_item(ilat) + free_item(ilon));
    logline(r + ": INDXW/E = " + free_item(iw) + free_item(ie));
    logline(r + ": INDXNS/STD  = " + free_item(ins) + free_item(istid));
    logline(r + ": INDXX/Y = " + free_item(ix) + free_item(iy));
    std::string f = r + ": LAT/STD/XX = ";
    log_flag(f, lat12);
    log_flag(f, stid12);
    log_flag(f, x12);
    logline(f);
    logline(r + ": MU/SB/ML/US = " + free_item(imu) + free_item(isb) + free_item(iml) + free_item(ius));
  }

  // A latitude and a longitude in one word ("LAT40NLON100W") lose all but
  // the first ten characters of the word before the line gets here: the
  // longitude read would not be the one written.
  if (ilat > 0 && ilon > 0) {
    const int a = std::min(ilat, ilon), b = std::max(ilat, ilon);
    if (ln.cols(a, b - 1).find(' ') == std::string::npos) {
      int end = b;
      while (end <= ilen && ln.at(end) != ' ') ++end;
      point_message(message, "LAT AND LON RUN TOGETHER IN \"" + ln.cols(a, end - 1) + "\" - WRITE THEM AS TWO WORDS: " +
                                 std::string(kPointForms),
                    true);
      return false;
    }
  }

  // Choice of the location form.  A first operand that names its form is
  // taken when the words that form needs are all there; otherwise the line
  // goes through the tests below, so a lone "LAT" or "X" gets its message.
  const bool latlon = ilat > 0 && ilon > 0;
  enum class Form { LatLon, Station, Grid } form = Form::Station;
  bool chosen = false;
  if (lat12 || stid12 || x12) {
    if (latlon) {
      form = Form::LatLon;
      chosen = true;
    } else if (istid > 0) {
      form = Form::Station;
      chosen = true;
    } else if (ix > 0 && iy > 0) {
      form = Form::Grid;
      chosen = true;
    }
  }
  if (!chosen) {
    std::string_view text;
    if (trim(ln.cols(12, ilen)).empty()) text = v.no_location;
    else if (ilat > 0 && ilon == 0) text = "MISSING PROPER LONGITUDE";
    else if (ilon > 0 && ilat == 0) text = "MISSING PROPER LATITUDE";
    else if (istid == 0) text = "MISSING PROPER STATION COMMAND";
    else if (ix > 0 && iy == 0) text = "MISSING PROPER Y GRID POINT";
    else if (iy > 0 && ix == 0) text = "MISSING PROPER X GRID POINT";
    if (!text.empty()) {
      point_message(message, text, true, text == v.no_location ? v.no_location_log : std::string_view{});
      // The reason the job records (and the text line shows once the
      // command is done) names what was written and the forms that work.
      if (text != v.no_location)
        note_failure_reason(std::string(text) + " - \"" + one_line(ln.cols(12, ilen)) + "\" IS NOT A POINT: WRITE " +
                            std::string(kPointForms));
      return false;
    }
    form = latlon ? Form::LatLon : Form::Station;
  }
  switch (form) {
    case Form::LatLon:
      if (!parse_latlon(ln, ilen, ilat, ilon, message)) return false;
      break;
    case Form::Station:
      if (!parse_station(v, ln, ilen, istid, message)) return false;
      break;
    case Form::Grid:
      parse_grid_point(ln, ilen, ix, iy);
      break;
  }

  // The virtual-temperature switch written on the line, as on a line of
  // grid words: it holds until the event ends.
  if (ln.find("VTMP", 12) > 0) VTMP = true;

  // Parcel choice.
  if (v.parcel_words) {
    if (imu > 0) {
      OPTION = 0;
    } else if (isb > 0) {
      OPTION = 1;
    } else if (iml > 0) {
      OPTION = 2;
    } else if (ius > 0) {
      OPTION = 3;
      if (v.usersel_level) {
        // The item after "USSI", right-justified in four characters.
        const std::string next(trim(ln.cols(ius + 10, ius + 20)));
        pt.CGL = next.size() >= 4 ? next.substr(0, 4) : rjust(next, 4);
        logline(std::string(v.cgl_label) + pt.CGL.str());
      }
    } else {
      OPTION = 0;
    }
  }

  // Source and position.
  if (CDSPKND != 'M') return true;
  LVLTIM.LVLCUR = GRIDHDR.LEVEL;
  IFHRCUR = GRIDHDR.FHR;
  if (OBSFLG >= 2 && !pt.LGRDPT) {
    source = PointSource::Observed;
    return true;
  }
  // A station of a file of surface reports only: the sounding of a station
  // comes from its upper-air report, and the file holds none (the analysed
  // surface grids make no column).
  if (OBSFLG == 1 && form == Form::Station) {
    if (look_up(pt.LOCMODE) != 0) point_no_station(message, status);
    else point_no_upper_air(message, status, true);
    return false;
  }
  if (OBSFLG >= 2) {
    look_up(1);
    source = PointSource::Model;
    return true;
  }
  float gx = 0.0f, gy = 0.0f;
  auto off_display = [&] {
    if (v.off_display_message) {
      point_off_grid(message, status);
    } else {
      note_failure_reason("GRID POINT NOT FOUND - THE POINT LIES OFF THE DISPLAYED GRID");
      status = POINT_OFF_GRID;
    }
    return false;
  };
  if (form == Form::LatLon) {
    if (!on_display(gx, gy)) return off_display();
    set_grid_texts(gx, gy);
    look_up(1);
  } else if (form == Form::Station) {
    // Not in the table, or the table unreadable: the previous point is never reused.
    if (look_up(pt.LOCMODE) != 0) {
      point_no_station(message, status);
      return false;
    }
    if (!on_display(gx, gy)) return off_display();
    set_grid_texts(gx, gy);
  }
  source = PointSource::Model;
  return true;
}

}  // namespace zv

// Station tables: line reading and the lookups by identifier, position and
// station number.
#include "data/stations.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "common/ffmt.h"
#include "common/hooks_data.h"
#include "common/paths.h"
#include "common/runlog.h"

namespace zv {

namespace {

// Takes 1-based columns, both ends included, and gives a short or empty view when the line ends
// early: columns 6 to 11 of an 8-character line give min(11, 8) - 6 + 1 = 3 characters. `first`
// must be at least 1, since first - 1 would wrap round at 0.
std::string_view cols(std::string_view line, std::size_t first, std::size_t last) {
  if (first > line.size()) return {};
  const std::size_t n = std::min(last, line.size()) - first + 1;
  return line.substr(first - 1, n);
}

bool blank(std::string_view s) { return trim(s).empty(); }

const char* const TABLE = "DATA\\STNID.DAT";

}  // namespace

bool station_key_equal(std::string_view a, std::string_view b) {
  // The sizes must agree, so a caller pads its key to the column's width; STLTLN adds a blank to
  // its four characters for the five-column identifier.
  if (a.size() != b.size() || blank(a)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Checks the field character by character while building a copy that strtod can take, and sets v
// only on success. With 2 decimals "3975" gives 39.75, while "39.75" and "3975E0" are taken as
// written.
bool read_fixed_real(std::string_view field, int decimals, double& v) {
  const std::string_view t = trim(field);
  if (t.empty()) {
    v = 0.0;
    return true;
  }
  bool point = false, expo = false, digit = false;
  std::string s;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.') {
      if (point || expo) return false;
      point = true;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      if (expo || !digit) return false;
      expo = true;
      // strtod knows no D exponent, so each of the four letters becomes E.
      s += 'E';
      continue;
    } else if (c == '+' || c == '-') {
      // A sign may stand first or straight after the exponent letter. The trimmed field starts
      // with a non-blank, so s already holds a character when i is above 0 and back() is valid.
      if (!(i == 0 || s.back() == 'E')) return false;
    } else if (c != ' ') {
      return false;
    }
    if (c != ' ') s += c;  // embedded blanks read as nothing
  }
  if (!digit) return false;
  char* end = nullptr;
  double r = std::strtod(s.c_str(), &end);
  // The end check refuses an exponent without digits, such as "1E", where strtod stops before the
  // E; the finite check refuses overflow such as "1E999".
  if (end == s.c_str() || *end != '\0' || !std::isfinite(r)) return false;
  if (!point && !expo && decimals > 0) r /= std::pow(10.0, decimals);
  v = r;
  return true;
}

// Unlike the real reader, this one refuses a blank inside the number.
bool read_fixed_int(std::string_view field, long long& v) {
  const std::string_view t = trim(field);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || ((c == '+' || c == '-') && i == 0)))
      return false;
  }
  // Eighteen characters always fit a long long, whose largest value has 19 digits.
  if (t.size() > 18) return false;
  return ffmt::read_int(t, v);
}

// Fields are read in enum order and the first bad one ends the reading. Callers reuse `out` from
// line to line, so after a refusal its later fields still belong to an earlier line.
int read_station_line(std::string_view line, StationLine& out, int last) {
  double d = 0.0;
  long long n = 0;
  for (int f = STN_ID; f <= last; ++f) {
    switch (f) {
      case STN_ID: out.id = cols(line, 1, 5); break;
      case STN_LAT:
        if (!read_fixed_real(cols(line, 6, 11), 2, d) || !(std::fabs(d) <= STATION_MAX_LAT)) return f;
        out.lat = static_cast<float>(d);
        break;
      case STN_LON:
        if (!read_fixed_real(cols(line, 12, 18), 2, d) || !(std::fabs(d) <= STATION_MAX_LON)) return f;
        out.lon = static_cast<float>(d);
        break;
      case STN_INT:
        if (!read_fixed_int(cols(line, 19, 23), n)) return f;
        // Five columns hold at most 99999, so the cast to int loses nothing.
        out.unused = static_cast<int>(n);
        break;
      case STN_NUMBER: out.number = cols(line, 26, 31); break;
      case STN_NAME: out.name = cols(line, 33, 62); break;
      case STN_STATE: out.state = cols(line, 64, 65); break;
      case STN_COUNTRY: out.country = cols(line, 67, 68); break;
      default: break;
    }
  }
  return 0;
}

std::string station_line_refused(std::string_view table, long line, int field) {
  std::string why;
  switch (field) {
    case STN_LAT: why = "LATITUDE (COLUMNS 6-11) NOT A NUMBER FROM -90 TO 90"; break;
    case STN_LON: why = "LONGITUDE (COLUMNS 12-18) NOT A NUMBER FROM -360 TO 360"; break;
    case STN_INT: why = "COLUMNS 19-23 NOT AN INTEGER"; break;
    default: why = "FIELD " + std::to_string(field) + " CANNOT BE READ"; break;
  }
  return "STATION TABLE " + std::string(table) + " LINE " + std::to_string(line) + " REFUSED: " + why;
}

bool StationFile::open(const std::string& path) {
  // Closing first lets one object open several files in turn without leaking a handle.
  close();
  f_ = std::fopen(path.c_str(), "rb");
  read_ = 0;
  return f_ != nullptr;
}

void StationFile::close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
}

bool StationFile::next(std::string& line) {
  line.clear();
  if (f_ == nullptr || read_ >= STATION_MAX_LINES) return false;
  int c = std::getc(f_);
  // Only an end of file before any character counts as no line; a last line without a line end is
  // still returned.
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    // Characters past the limit are read and dropped, so that the next call starts at the next
    // line.
    if (line.size() < STATION_LINE_KEEP) line += static_cast<char>(c);
    c = std::getc(f_);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A file saved as UTF-8 by an editor may begin with the byte-order mark:
  // it is no part of the first line.
  if (read_ == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  ++read_;
  return true;
}

void StationFile::rewind() {
  if (f_ != nullptr) std::rewind(f_);
  read_ = 0;
}

long StationFile::count_lines() {
  rewind();
  std::string line;
  long n = 0;
  while (next(line)) ++n;
  rewind();
  return n;
}

// Builds a five-character key and scans the table up to three times, changing only the key's first
// character between scans. "KDEN" is tried as "KDEN ", then " DEN "; "DEN" starts as " DEN " and
// reaches "KDEN " on the third pass.
int STLTLN(std::string& id, float& lat, float& lon) {
  if (g_trace) logline("stltln start " + id);
  id = rjust(trim(pad(id, 8)), 8);
  std::string key = id.substr(4, 4) + " ";
  int status = 1;
  lat = 0.0f;
  lon = 0.0f;
  StationFile f;
  if (blank(key)) {
    // A blank identifier names no station.
  } else if (!f.open(resolve(TABLE))) {
    logline("STLTLN: CANNOT OPEN DATA\\STNID.DAT");
  } else {
    std::string line;
    StationLine s;
    bool stop = false;
    for (int pass = 1; pass <= 3 && !stop; ++pass) {
      while (f.next(line)) {
        // Reading stops after the longitude, so a fault in later columns does not matter here. A
        // refused identifier-to-longitude part ends the whole search with status 1, whereas
        // STNIDINFO logs the line and goes on.
        if (const int bad = read_station_line(line, s, STN_LON); bad != 0) {
          logline("STLTLN: " + station_line_refused(TABLE, f.line_number(), bad));
          stop = true;
          break;
        }
        if (station_key_equal(key, s.id.view())) {
          lat = s.lat;
          // The table counts west as positive and callers count east, so 104.87 becomes -104.87.
          lon = -s.lon;
          status = 0;
          stop = true;
          break;
        }
      }
      if (stop) break;
      f.rewind();
      if (pass == 1 && key[0] == 'K') key[0] = ' ';
      else if (pass == 2 && key[0] == ' ') key[0] = 'K';
    }
    if (status != 0) {
      lat = 0.0f;
      lon = 0.0f;
    }
    f.close();
  }
  if (g_trace)
    logline("stltln end " + ffmt::F(lat, 8, 2) + ffmt::F(lon, 8, 2) + ffmt::I(status, 4));
  return status;
}

void STNIDINFO(int mode, Chars<4>& id, Chars<4>& idfound, const Chars<6>& number,
               Chars<6>& numfound, Chars<30>& name, Chars<2>& state, Chars<2>& country,
               float& lat, float& lon, int& status) {
  if (g_trace)
    logline("STNIDINFO STARTING " + id.str() + " " + number.str() + ffmt::I(mode, 4));
  status = 0;
  StationFile f;
  if (!f.open(resolve(TABLE))) {
    const std::string msg = " ****ERROR OPENING DATA\\STNID.DAT";
    logline(msg);
    g_data_hooks.wtqdxln(2, pad(msg, 90));
    status = 1;
  } else {
    // The descriptive fields start from the caller's values because they are copied back for each
    // line read, before it is known to match; a line refused early thus has something to hand
    // back.
    StationLine s;
    s.name = name.view();
    s.state = state.view();
    s.country = country.view();
    std::string line;
    bool found = false;
    for (int pass = 1; pass <= 2 && !found; ++pass) {
      while (f.next(line)) {
        const int bad = read_station_line(line, s);
        // A bad unused integer is not logged: the position before it was read, so the line can
        // still match by position or identifier, though not by number.
        if (bad != 0 && bad <= STN_LON)
          logline("STNIDINFO: " + station_line_refused(TABLE, f.line_number(), bad));
        name = s.name.view();
        state = s.state.view();
        country = s.country.view();
        // Only the columns this line read can match.
        const bool id_ok = bad == 0 || bad > STN_ID;
        const bool pos_ok = bad == 0 || bad > STN_LON;
        const bool num_ok = bad == 0 || bad > STN_NUMBER;
        bool hit = false;
        if (mode == 1 && pos_ok) {
          // The comparison is exact, so the caller's position must equal the table's value as a
          // float; one a hundredth of a degree away does not match.
          if (s.lat == lat && -s.lon == lon) {
            hit = true;
            idfound = s.id.sub(1, 4);
          }
        } else if (mode == 2 && id_ok) {
          // The added blank makes the four-character identifier as wide as the column. This
          // comparison heeds case, unlike station_key_equal.
          if (!id.is_blank() && s.id.view() == id.str() + " ") {
            // A matching key on a line whose position was refused is no hit, and the scan goes on
            // to later lines.
            hit = pos_ok;
            if (hit) {
              lat = s.lat;
              lon = -s.lon;
              idfound = id.view();
            }
          }
        } else if (mode == 3 && num_ok) {
          if (!number.is_blank() && s.number.view() == number.view()) {
            hit = pos_ok;
            if (hit) {
              lat = s.lat;
              lon = -s.lon;
              idfound = s.id.sub(1, 4);
            }
          }
        }
        if (hit) {
          numfound = s.number.view();
          found = true;
          break;
        }
      }
      if (found) break;
      if (mode == 2 && pass == 1 && id[0] == 'K') {
        id[0] = ' ';
        // Shifting left after blanking the K turns "KDEN" into "DEN ", which matches a
        // left-justified "DEN" in the table.
        id = ljust(id.view(), 4);
        f.rewind();
        continue;
      }
      break;
    }
    if (!found) status = 999;
    f.close();
  }
  logline("STNIDINFO: OUT " + ffmt::I(status, 4) + " " + idfound.str() + " " + numfound.str());
  if (g_trace) logline("STNIDINFO ENDING " + name.str());
}

}  // namespace zv

// The decoder of METAR and TEMP reports and the writer of observation files
// (see obsencoder.h).
#include "data/obsencoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "common/words.h"
#include "data/qdxwriter.h"
#include "data/qdxwriter12.h"
#include "data/stations.h"

namespace zv::obsenc {

constexpr double kKnot = 0.514444;  // m/s

// ---- station table ----------------------------------------------------------

StationTable load_stations(const std::string& path) {
  StationTable t;
  StationFile f;
  if (!f.open(path)) return t;
  std::string line;
  StationLine s;
  while (f.next(line)) {
    if (read_station_line(line, s, STN_NUMBER) != 0) continue;
    Station st;
    st.id = std::string(trim(s.id.view()));
    if (st.id.size() != 4) continue;
    st.lat = s.lat;
    st.lon = s.lon;
    const std::string num(trim(s.number.view()));
    st.number = num.size() >= 5 ? num.substr(0, 5) : "";
    t.by_id.emplace(st.id, st);
    if (!st.number.empty()) t.by_number.emplace(st.number, st);
  }
  return t;
}

// ---- text helpers -------------------------------------------------------------

static std::vector<std::string> tokens(std::string_view s) {
  std::vector<std::string> v;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!cur.empty()) v.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) v.push_back(cur);
  return v;
}

bool digits(std::string_view s, std::size_t n) {
  if (n != 0 && s.size() != n) return false;
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a group of digits; every caller checks the digits and their
// count first.  A group longer than nine digits (no coded value is) gives
// -1 rather than a number past the range of an int.
int num(std::string_view s) {
  if (s.size() > 9) return -1;
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// ---- METAR --------------------------------------------------------------------

// Sea-level pressure of a report's SLPppp remark in hPa (the three
// tenth-digits, 500 and above read as 9pp.p).
static float slp_hpa(float ppp) { return ppp < 500.0f ? 1000.0f + ppp / 10.0f : 900.0f + ppp / 10.0f; }

// A report whose sea-level pressure and altimeter setting differ by more
// than this (hPa) contradicts itself: the two differ by the reduction's
// temperature only, a few hPa near sea level and about 15 hPa at 2500 m,
// while a wrong hundreds digit or a mistyped remark puts them 30 to 100
// hPa apart.
constexpr float kSlpAltimeterLimit = 25.0f;

// Wind group: dddff(Gfmfm)KT, MPS or KMH (KTS, a common slip for KT, is
// knots too); VRB directions give 0 (the barb
// needs one; the converter's quality control takes the direction away
// again); ///// gives nothing.
static bool wind_group(const std::string& t, float& dir, float& spd) {
  std::size_t u = t.size();
  double f = 0;
  if (t.size() > 2 && t.ends_with("KT")) u -= 2, f = kKnot;
  else if (t.size() > 3 && t.ends_with("KTS")) u -= 3, f = kKnot;
  else if (t.size() > 3 && t.ends_with("MPS")) u -= 3, f = 1.0;
  else if (t.size() > 3 && t.ends_with("KMH")) u -= 3, f = 1.0 / 3.6;
  else return false;
  const std::string b = t.substr(0, u);
  if (b.size() < 5) return false;
  const std::string d = b.substr(0, 3);
  std::string rest = b.substr(3);
  const std::size_t g = rest.find('G');
  if (g != std::string::npos) rest.resize(g);
  if ((d != "VRB" && !digits(d)) || !digits(rest) || rest.size() > 3) return false;
  dir = d == "VRB" ? 0.0f : static_cast<float>(num(d));
  spd = static_cast<float>(num(rest) * f);
  return true;
}

// A group in the wind's place that is no wind dddff(Gfmfm) the decoder can
// give a value of: ends in a unit of speed, is not the wind shear group
// (WS...) and is not the missing wind (/////KT).
static bool wind_like(const std::string& t) {
  std::size_t u = 0;
  if (t.ends_with("KT")) u = 2;
  else if (t.ends_with("KTS") || t.ends_with("MPS") || t.ends_with("KMH")) u = 3;
  else return false;
  if (t.size() <= u || t.starts_with("WS")) return false;
  return t.find_first_not_of('/') < t.size() - u;
}

// A group that stands where the TT/TdTd group does: it holds a '/' and is
// none of the other groups of a report's body that do (visibility in
// statute miles, runway visual range and runway state R..., recent
// weather RE..., wind shear WS..., the state of the sea W..., cloud layers
// and vertical visibility,
// CB/TCU layers, a missing altimeter setting, a missing wind or groups of
// '/' alone).
static bool temperature_like(const std::string& g) {
  if (g.find('/') == std::string::npos || g.find_first_not_of('/') == std::string::npos) return false;
  if (g.ends_with("SM") || g.ends_with("KT") || g.ends_with("KTS") || g.ends_with("MPS") || g.ends_with("KMH") || g.ends_with("CB") ||
      g.ends_with("TCU"))
    return false;
  if (g.size() > 1 && g[0] == 'R' && (std::isdigit(static_cast<unsigned char>(g[1])) || g[1] == 'E' || g[1] == '/'))
    return false;
  // W...: the sea-surface temperature and state of the sea (WTsTs/SS')
  if (g[0] == 'W') return false;
  for (const char* p : {"FEW", "SCT", "BKN", "OVC", "VV", "A/", "Q/"})
    if (g.starts_with(p)) return false;
  return true;
}

// A temperature or dew point of the TT/TdTd group: two digits, M before
// them below zero; anything that is not digits ("", "//", "M") is not
// reported (kMiss).  Digits other than two are out of range (a coded value
// past any temperature, or past an int): ok is set false.
static float temp_of(std::string_view s, bool& ok) {
  const bool neg = !s.empty() && s[0] == 'M';
  if (neg) s.remove_prefix(1);
  if (!digits(s)) return kMiss;
  if (s.size() != 2) {
    ok = false;
    return kMiss;
  }
  return static_cast<float>(neg ? -num(s) : num(s));
}

// WMO code table 4677 for one METAR weather group; -1 when none.
static int present_weather(std::string w) {
  int inten = 0;  // -1 light, 0 moderate, 1 heavy
  if (w.starts_with("VC")) {
    w = w.substr(2);
    if (w == "SH") return 16;
    if (w == "TS") return 17;
    if (w == "FG") return 40;
    return -1;
  }
  if (w.starts_with("-")) inten = -1, w = w.substr(1);
  else if (w.starts_with("+")) inten = 1, w = w.substr(1);
  auto has = [&](std::string_view p) { return w.find(p) != std::string::npos; };
  auto by = [&](int light, int mod, int heavy) { return inten < 0 ? light : (inten > 0 ? heavy : mod); };
  if (w.starts_with("TS")) {
    if (has("GR") || has("GS")) return inten > 0 ? 99 : 96;
    if (w == "TS") return 17;
    return inten > 0 ? 97 : 95;
  }
  if (w.starts_with("SH")) {
    const bool ra = has("RA"), sn = has("SN");
    if (has("GR") || has("GS")) return inten < 0 ? 89 : 90;
    if (ra && sn) return inten < 0 ? 83 : 84;
    if (sn) return inten < 0 ? 85 : 86;
    if (ra) return by(80, 81, 82);
    return 16;
  }
  if (w.starts_with("FZ")) {
    if (has("RA")) return inten < 0 ? 66 : 67;
    if (has("DZ")) return inten < 0 ? 56 : 57;
    if (has("FG")) return 49;
    return -1;
  }
  if (has("RA") && (has("SN") || has("PL"))) return inten < 0 ? 68 : 69;
  if (has("RA")) return by(61, 63, 65);
  if (has("DZ")) return by(51, 53, 55);
  if (has("SN")) return by(71, 73, 75);
  if (has("PL")) return 79;
  if (has("GR") || has("GS")) return 90;
  if (has("SG")) return 77;
  if (has("IC")) return 78;
  if (has("UP")) return inten < 0 ? 61 : 63;
  if (has("FC")) return 19;
  if (has("SQ")) return 18;
  if (has("SS") || has("DS")) return inten > 0 ? 34 : 31;
  if (w == "MIFG" || w == "BCFG" || w == "PRFG") return 11;
  if (has("FG")) return 45;
  if (has("BR")) return 10;
  if (has("HZ")) return 5;
  if (has("FU") || has("VA")) return 4;
  if (has("DU") || has("SA") || has("PO") || has("PY")) return 6;
  return -1;
}

static bool weather_group(const std::string& t) {
  static const char* kinds[] = {"DZ", "RA", "SN", "SG", "IC", "PL", "GR", "GS", "UP", "BR", "FG",
                                "FU", "VA", "DU", "SA", "HZ", "PY", "PO", "SQ", "FC", "SS", "DS"};
  std::string w = t;
  if (w.starts_with("-") || w.starts_with("+")) w = w.substr(1);
  else if (w.starts_with("VC")) w = w.substr(2);
  for (const char* d : {"MI", "PR", "BC", "DR", "BL", "SH", "TS", "FZ"})
    if (w.starts_with(d)) {
      w = w.substr(2);
      break;
    }
  if (w.empty()) return t == "TS" || t == "VCTS" || t == "VCSH";
  if (w.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < w.size(); i += 2) {
    const std::string p = w.substr(i, 2);
    if (std::none_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return p == k; })) return false;
  }
  return true;
}

// Decodes one report (its groups, the ending "=" allowed); false when it is
// no report (no identifier and time, or "NIL").
bool decode_metar(const std::string& text, Metar& m) {
  std::vector<std::string> t = tokens(text);
  for (auto& s : t)
    while (!s.empty() && s.back() == '=') s.pop_back();
  std::size_t i = 0;
  while (i < t.size() && (t[i] == "METAR" || t[i] == "SPECI" || t[i] == "COR")) ++i;
  if (i + 1 >= t.size() || t[i].size() != 4) return false;
  m = Metar{};
  m.v.fill(kMiss);
  m.id = t[i++];
  // a correction may be marked after the station as well as before it
  if (t[i] == "COR" && i + 1 < t.size()) ++i;
  const std::string& tm = t[i];
  if (tm.size() != 7 || tm[6] != 'Z' || !digits(tm.substr(0, 6))) return false;
  m.day = num(tm.substr(0, 2));
  m.hour = num(tm.substr(2, 2));
  m.minute = num(tm.substr(4, 2));
  ++i;
  // "NIL": the station sent no report; it holds nothing to keep, and must
  // not take the place of one the station did send
  if (i < t.size() && t[i] == "NIL") return false;
  float sky = kMiss;
  int wx = -1;
  bool rmk = false, wind_done = false, temp_done = false;
  for (; i < t.size(); ++i) {
    const std::string& g = t[i];
    if (g.empty()) continue;
    if (g == "RMK") {
      rmk = true;
      continue;
    }
    if (rmk) {
      if (g.size() == 6 && g.starts_with("SLP") && digits(g.substr(3))) m.v[7] = static_cast<float>(num(g.substr(3)));
      else if (g.size() == 5 && g[0] == '5' && digits(g) && g[1] <= '8')
        m.v[11] = static_cast<float>((g[1] - '0') * 1000 + num(g.substr(2)));
      continue;
    }
    float dir = 0, spd = 0;
    if (!wind_done && wind_group(g, dir, spd)) {
      wind_done = true;
      m.v[8] = dir;
      m.v[9] = spd;
      // VRB00KT is a calm
      m.variable = g.starts_with("VRB") && spd > 0;
      continue;
    }
    if (!wind_done && wind_like(g)) {
      // P before the speed: more than the code's largest (P99KT, P49MPS),
      // a bound rather than a speed
      wind_done = true;
      m.groups_left_out.push_back("wind group " + g +
                                  (g.find('P') != std::string::npos ? " gives no speed (P: above the code's largest)"
                                                                    : " not understood"));
      continue;
    }
    if (!temp_done && temperature_like(g)) {
      temp_done = true;
      // TT/TdTd: two figures each, M before them below zero, either side
      // missing (empty, '/' or M alone); anything else is no such group
      // and neither value is taken from it
      const std::size_t slash = g.find('/');
      const std::string a = g.substr(0, slash), b = g.substr(slash + 1);
      const auto side_ok = [](std::string_view s) {
        if (s.find_first_not_of('/') == std::string_view::npos || s == "M") return true;
        if (s[0] == 'M') s.remove_prefix(1);
        return digits(s) && s.size() >= 2;
      };
      if (b.find('/') != std::string::npos && b.find_first_not_of('/') != std::string::npos) {
        m.groups_left_out.push_back("temperature group " + g + " not understood (more than one '/')");
        continue;
      }
      if (!side_ok(a) || !side_ok(b)) {
        m.groups_left_out.push_back("temperature group " + g + " not understood");
        continue;
      }
      bool ok = true;
      m.v[3] = temp_of(a, ok);
      m.v[4] = temp_of(b, ok);
      if (!ok && m.fault.empty()) m.fault = "temperature group " + g + " out of range";
      continue;
    }
    // the altimeter setting: A and hundredths of an inch of mercury, or Q and hPa
    if (g.size() == 5 && (g[0] == 'A' || g[0] == 'Q') && digits(g.substr(1))) {
      const float a = g[0] == 'A' ? static_cast<float>(num(g.substr(1))) * 0.338639f : static_cast<float>(num(g.substr(1)));
      if (a >= 800.0f && a <= 1100.0f) m.altimeter = a;
      continue;
    }
    float cover = kMiss;
    if (g == "CLR" || g == "SKC" || g == "NSC" || g == "NCD" || g == "CAVOK") cover = 0;  // METAR, not a command word
    else if (g.starts_with("FEW")) cover = 2;
    else if (g.starts_with("SCT")) cover = 4;
    else if (g.starts_with("BKN")) cover = 6;
    else if (g.starts_with("OVC")) cover = 8;
    else if (g.starts_with("VV")) cover = 9;
    if (cover != kMiss) {
      if (sky == kMiss || cover > sky) sky = cover;
      continue;
    }
    if (weather_group(g)) wx = std::max(wx, present_weather(g));
  }
  m.v[12] = sky;
  m.v[14] = wx >= 0 ? static_cast<float>(wx) : kMiss;
  return true;
}

// "" when the report's sea-level pressure agrees with its altimeter setting
// (or either is missing), else what contradicts what.
static std::string pressure_contradiction(const Metar& m) {
  if (m.v[7] == kMiss || m.altimeter == kMiss || std::fabs(slp_hpa(m.v[7]) - m.altimeter) <= kSlpAltimeterLimit)
    return {};
  char b[160];
  std::snprintf(b, sizeof b, "sea-level pressure %.1f hPa contradicts the altimeter setting %.1f hPa",
                static_cast<double>(slp_hpa(m.v[7])), static_cast<double>(m.altimeter));
  return b;
}

// A report's identifier and ddhhmmZ time groups.
static bool report_id(std::string_view t) {
  return t.size() == 4 && std::isalpha(static_cast<unsigned char>(t[0])) &&
         std::all_of(t.begin(), t.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}
static bool report_time(std::string_view t) { return t.size() == 7 && t[6] == 'Z' && digits(t.substr(0, 6)); }
// A group that stands where the time group does but is no ddhhmmZ: five to
// eight figures with or without the Z ("01115Z", "011154").
static bool malformed_time(std::string_view t) {
  if (report_time(t)) return false;
  if (!t.empty() && t.back() == 'Z') t.remove_suffix(1);
  return t.size() >= 5 && t.size() <= 8 && digits(t);
}

// Where a report begins at group k: the number of its leading METAR, SPECI
// or COR words (which must be followed by an identifier and a time), or
// -1 when no report begins there.
static int report_start(const std::vector<std::string>& t, std::size_t k) {
  std::size_t i = k;
  while (i < t.size() && (t[i] == "METAR" || t[i] == "SPECI" || t[i] == "COR")) ++i;
  if (i + 1 < t.size() && report_id(t[i]) && report_time(t[i + 1])) return static_cast<int>(i - k);
  // a correction marked after the station ("KBOS COR 011154Z")
  if (i + 2 < t.size() && report_id(t[i]) && t[i + 1] == "COR" && report_time(t[i + 2])) return static_cast<int>(i - k);
  return -1;
}

// A line that belongs to the bulletin rather than to a report: its heading
// (T1T2A1A2ii CCCC YYGGgg, BBB), the message kind alone or the channel's
// sequence number.
static bool bulletin_line(const std::vector<std::string>& t) {
  if (t.size() == 1 && (t[0] == "METAR" || t[0] == "SPECI" || digits(t[0]))) return true;
  return t.size() >= 3 && t[0].size() == 6 && std::isalpha(static_cast<unsigned char>(t[0][0])) &&
         std::isalpha(static_cast<unsigned char>(t[0][1])) && digits(t[0].substr(4)) && t[1].size() == 4 &&
         digits(t[2], 6);
}

// Where a line begins a report whose time group is malformed: its leading
// METAR, SPECI or COR words (as report_start), or -1.  Only at the start of
// a line, where a report's identifier stands; the report is then read as
// one of its own and named, rather than passed over or taken into the
// report before it.
static int malformed_start(const std::vector<std::string>& t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == "METAR" || t[i] == "SPECI" || t[i] == "COR")) ++i;
  if (i + 1 < t.size() && report_id(t[i]) && malformed_time(t[i + 1])) return static_cast<int>(i);
  return -1;
}

// The reports of a bulletin collection.  A report begins at its identifier
// and ddhhmmZ time (after optional METAR, SPECI or COR words), wherever on
// a line they stand, or at a line that begins with an identifier and a
// malformed time (a report of its own, which the decoder names), goes on over the following lines, indented or not (a
// long report wraps onto a line of its own), and ends at its "=", at the
// beginning of the next report (a report whose "=" was lost ends there
// rather than taking the next station's groups), at a bulletin line or at
// the end of its bulletin.
std::vector<std::string> split_reports(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  bool open = false;
  auto close = [&] {
    if (open && !cur.empty()) out.push_back(cur);
    cur.clear();
    open = false;
  };
  std::size_t p = 0;
  while (p <= text.size()) {
    std::size_t e = text.find('\n', p);
    if (e == std::string_view::npos) e = text.size();
    std::string line(text.substr(p, e - p));
    p = e + 1;
    for (char& c : line)
      if (c == '\r') c = ' ';
    if (line.find('\x01') != std::string::npos || line.find('\x03') != std::string::npos) {
      close();
      continue;
    }
    const std::vector<std::string> t = tokens(line);
    if (t.empty()) continue;
    if (report_start(t, 0) < 0 && bulletin_line(t)) {
      close();
      continue;
    }
    for (std::size_t k = 0; k < t.size(); ++k) {
      int kw = report_start(t, k);
      if (kw < 0 && k == 0) kw = malformed_start(t);
      if (kw >= 0) {
        close();
        open = true;
        for (int n = 0; n < kw + 2; ++n) cur += t[k++] + " ";
        --k;
        continue;
      }
      if (!open) continue;
      cur += t[k] + " ";
      if (t[k].find('=') != std::string::npos) close();
    }
  }
  close();
  return out;
}

// ---- TEMP ---------------------------------------------------------------------

// TTTaDD: temperature (tenths digit even: above zero) and dew point from
// the depression.
static void temp_group(const std::string& g, float& t, float& td) {
  t = td = kMiss;
  if (g.size() != 5 || !digits(g.substr(0, 3))) return;
  const int v = num(g.substr(0, 3));
  t = static_cast<float>((v % 2 == 0 ? v : -v) / 10.0);
  if (!digits(g.substr(3, 2))) return;
  const int dd = num(g.substr(3, 2));
  if (dd <= 50) td = static_cast<float>(std::round((t - dd / 10.0) * 10.0) / 10.0);
  else if (dd >= 56) td = t - static_cast<float>(dd - 50);
}

// dddff: direction to 5 degrees, its units digit carrying the hundreds of
// the speed.
static void wind_temp(const std::string& g, bool knots, float& dir, float& spd) {
  dir = spd = kMiss;
  if (g.size() != 5 || !digits(g)) return;
  const int d = num(g.substr(0, 3)), f = num(g.substr(3, 2));
  const int extra = d % 5;
  dir = static_cast<float>(d - extra);
  spd = static_cast<float>((f + 100 * extra) * (knots ? kKnot : 1.0));
}

// Height of a standard level from its three figures.
static float std_height(int p, int h) {
  switch (p) {
    case 1000: return static_cast<float>(h >= 500 ? -(h - 500) : h);
    case 925: return static_cast<float>(h);
    case 850: return static_cast<float>(1000 + h);
    case 700: return static_cast<float>(h < 500 ? 3000 + h : 2000 + h);
    case 500:
    case 400: return static_cast<float>(10 * h);
    case 300:
    case 250: return static_cast<float>(10 * (h < 500 ? h + 1000 : h));
    default: return static_cast<float>(10 * (h + 1000));
  }
}

static int std_pressure(std::string_view pp) {
  static const std::pair<const char*, int> t[] = {{"00", 1000}, {"92", 925}, {"85", 850}, {"70", 700},
                                                  {"50", 500},  {"40", 400}, {"30", 300}, {"25", 250},
                                                  {"20", 200},  {"15", 150}, {"10", 100}};
  for (const auto& e : t)
    if (pp == e.first) return e.second;
  return 0;
}

static bool section_end(const std::string& g) {
  return g == "21212" || g == "31313" || g == "41414" || g == "51515" || g == "61616";
}

// The decoders of the parts stop at the first group they cannot place;
// stop (when given) receives its position (the size of g when they read
// every group).
static Part decode_ttaa(const std::vector<std::string>& g, bool knots, int id_level, std::size_t* stop = nullptr) {
  Part part{"TTAA", {}};
  std::vector<Level> trop;
  std::size_t i = 0;
  auto group = [&](std::size_t k) { return k < g.size() ? g[k] : std::string("/////"); };
  while (i < g.size()) {
    const std::string h = g[i];
    if (section_end(h) || h.size() != 5) break;
    const std::string pp = h.substr(0, 2);
    Level l;
    if (pp == "99" && i == 0) {
      l.type = 64;
      if (digits(h.substr(2))) {
        const int p = num(h.substr(2));
        l.p = static_cast<float>(p < 100 ? p + 1000 : p);
      }
      temp_group(group(i + 1), l.t, l.td);
      wind_temp(group(i + 2), knots, l.dir, l.spd);
      part.levels.push_back(l);
      i += 3;
    } else if (pp == "88") {
      if (h == "88999") {
        ++i;
        continue;
      }
      l.type = 16;
      if (digits(h.substr(2))) l.p = static_cast<float>(num(h.substr(2)));
      temp_group(group(i + 1), l.t, l.td);
      wind_temp(group(i + 2), knots, l.dir, l.spd);
      trop.push_back(l);
      i += 3;
    } else if (pp == "77" || pp == "66") {
      if (h.substr(2) == "999") {
        ++i;
        continue;
      }
      i += 2;  // the largest wind is not kept
      if (i < g.size() && g[i].size() == 5 && g[i][0] == '4') ++i;
    } else if (const int p = std_pressure(pp); p != 0) {
      l.type = 32;
      l.p = static_cast<float>(p);
      if (digits(h.substr(2))) l.z = std_height(p, num(h.substr(2)));
      temp_group(group(i + 1), l.t, l.td);
      i += 2;
      if (id_level != 0 && p >= id_level) {
        wind_temp(group(i), knots, l.dir, l.spd);
        ++i;
      }
      part.levels.push_back(l);
    } else {
      break;
    }
  }
  if (stop) *stop = std::min(i, g.size());
  part.levels.insert(part.levels.end(), trop.begin(), trop.end());
  return part;
}

static Part decode_ttbb(const std::vector<std::string>& g, std::size_t* stop = nullptr) {
  Part part{"TTBB", {}};
  std::size_t i = 0;
  for (; i < g.size(); i += 2) {
    const std::string& h = g[i];
    if (i + 1 >= g.size() || section_end(h) || h.size() != 5 || !digits(h.substr(0, 2)) || h[0] != h[1]) break;
    Level l;
    l.type = h.substr(0, 2) == "00" ? 64 : 4;
    if (digits(h.substr(2))) {
      const int p = num(h.substr(2));
      l.p = static_cast<float>(p < 100 ? p + 1000 : p);
    }
    temp_group(g[i + 1], l.t, l.td);
    part.levels.push_back(l);
  }
  if (stop) *stop = std::min(i, g.size());
  return part;
}

// Heights of 9tuuu blocks in units of 1000 ft in North America (WMO
// blocks 70 to 79), elsewhere of 300 m.
static Part decode_ppbb(const std::vector<std::string>& g, bool knots, bool feet, std::size_t* stop = nullptr) {
  Part part{"PPBB", {}};
  const double unit = feet ? 304.8 : 300.0;
  std::size_t i = 0;
  while (i < g.size()) {
    const std::string& h = g[i];
    if (section_end(h) || h.size() != 5 || h[0] != '9' || !digits(h.substr(1, 1))) break;
    const int tens = h[1] - '0';
    std::vector<int> hs;
    for (int k = 2; k < 5; ++k)
      if (h[static_cast<std::size_t>(k)] != '/') hs.push_back(10 * tens + (h[static_cast<std::size_t>(k)] - '0'));
    ++i;
    for (int hh : hs) {
      if (i >= g.size()) break;
      Level l;
      l.type = hh == 0 ? 64 : 2;
      l.z = hh == 0 ? kMiss : static_cast<float>(std::round(hh * unit));
      wind_temp(g[i], knots, l.dir, l.spd);
      part.levels.push_back(l);
      ++i;
    }
  }
  if (stop) *stop = std::min(i, g.size());
  return part;
}

// A TEMP date and identification group YYGGI: the day (plus 50 when the
// winds are in knots), the hour and the last level with a wind ('/' when
// none) as figures.
static bool temp_date_group(const std::string& g) {
  if (g.size() != 5 || !digits(g.substr(0, 4)) || !(digits(g.substr(4)) || g[4] == '/')) return false;
  const int yy = num(g.substr(0, 2)), gg = num(g.substr(2, 2));
  return ((yy >= 1 && yy <= 31) || (yy >= 51 && yy <= 81)) && gg <= 23;
}

// A part into its report: a part the report already holds (the bulletin
// sent again, or corrected) is replaced by the later one.
static void put_part(Temp& t, Part p) {
  auto same = std::find_if(t.parts.begin(), t.parts.end(), [&](const Part& x) { return x.name == p.name; });
  if (same == t.parts.end()) t.parts.push_back(std::move(p));
  else *same = std::move(p);
}

bool holds_temp_parts(std::string_view text) {
  for (const std::string& g : tokens(text)) {
    std::string_view w = g;
    while (!w.empty() && w.back() == '=') w.remove_suffix(1);
    if (w == "TTAA" || w == "TTBB" || w == "PPBB" || w == "TTCC" || w == "TTDD" || w == "PPDD" || w == "PPAA" ||
        w == "PPCC")
      return true;
  }
  return false;
}

// The parts of the TEMP reports of a text, grouped by station and time.  A group of
// a report holding anything but figures and '/' is no coded value: it is
// read as missing ('/'), and a part stops at a group it cannot place; each
// report's groups_left_out names them.  A part whose date or station group
// is not one is left out whole; refused (when given) names it.
std::vector<Temp> decode_temps(std::string_view text, std::vector<std::string>* refused) {
  std::vector<std::string> t = tokens(text);
  for (auto& s : t)
    while (!s.empty() && s.back() == '=') s.pop_back();
  std::vector<Temp> out;
  auto is_part = [](const std::string& s) {
    return s == "TTAA" || s == "TTBB" || s == "PPBB" || s == "TTCC" || s == "TTDD" || s == "PPDD" ||
           s == "PPAA" || s == "PPCC";
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!is_part(t[i])) continue;
    const std::string name = t[i];
    if (i + 2 >= t.size() || is_part(t[i + 1]) || is_part(t[i + 2])) {
      if (refused) refused->push_back(name + ": no date and station groups, the part left out");
      continue;
    }
    const std::string yyggi = t[i + 1], station = t[i + 2];
    if (!temp_date_group(yyggi) || !digits(station, 5)) {
      if (refused)
        refused->push_back(name + " " + yyggi + " " + station + ": " +
                           (temp_date_group(yyggi) ? "station group " + station : "date group " + yyggi) +
                           " not understood, the part left out");
      continue;
    }
    std::size_t e = i + 3;
    while (e < t.size() && !is_part(t[e])) ++e;
    const std::vector<std::string> written(t.begin() + static_cast<std::ptrdiff_t>(i + 3),
                                           t.begin() + static_cast<std::ptrdiff_t>(e));
    std::vector<std::string> notes, body = written;
    for (std::string& g : body)
      if (g.find_first_not_of("0123456789/") != std::string::npos) {
        notes.push_back(name + ": group " + g + " is not a group of figures, left out");
        g.assign(g.size(), '/');
      }
    int yy = num(yyggi.substr(0, 2));
    const bool knots = yy > 50;
    if (knots) yy -= 50;
    // the parts of one report: one station at one time (a station's
    // reports of other times are reports of their own)
    const int hh = num(yyggi.substr(2, 2));
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const Temp& x) { return x.number == station && x.day == yy && x.hour == hh; });
    if (it == out.end()) {
      Temp fresh;
      fresh.number = station;
      fresh.day = yy;
      fresh.hour = hh;
      out.push_back(fresh);
      it = out.end() - 1;
    }
    const char idc = yyggi[4];
    const int id_level = idc == '/' ? 0 : (idc == '0' ? 1000 : (idc == '8' ? 850 : (idc == '9' ? 925 : (idc - '0') * 100)));
    std::size_t stop = body.size();
    if (name == "TTAA") put_part(*it, decode_ttaa(body, knots, id_level, &stop));
    else if (name == "TTBB") put_part(*it, decode_ttbb(body, &stop));
    else if (name == "PPBB") put_part(*it, decode_ppbb(body, knots, station[0] == '7', &stop));
    // a part stops at the next section's indicator; anywhere else the
    // groups from there on cannot be placed
    if (stop < body.size() && !section_end(body[stop]))
      notes.push_back(name + ": group " + written[stop] + " not understood, the part's " +
                      std::to_string(body.size() - stop) + " group(s) from it left out");
    it->groups_left_out.insert(it->groups_left_out.end(), notes.begin(), notes.end());
    i = e - 1;
  }
  return out;
}

// ---- the observation file -----------------------------------------------------

// Adds the reports of a METAR collection: stations of the table only, each
// once with its latest report (the later one in the text on equal times);
// keep, when given, chooses the reports taken (the time of an analysis).
// A report with an out-of-range group is left out, a group not understood
// is left out of its report.  With check given (the observation converter's
// quality control) a report whose sea-level pressure its altimeter setting
// contradicts is left out too, a dew point above the temperature is left
// out (air holds no more water vapour than saturation), a variable wind
// (VRB) keeps its speed without a direction, and check receives what was
// left out and why; without it (test and sample data) a report is kept as
// it was coded.
int add_metars(Encoded& e, const StationTable& st, std::string_view text,
                      const std::function<bool(const Metar&)>& keep, MetarCheck* check) {
  int used = 0;
  for (const std::string& r : split_reports(text)) {
    Metar m;
    if (!decode_metar(r, m)) {
      // A NIL report holds nothing; any other whose station or time group
      // cannot be read is named with its first words (its time unknown, it
      // is named whatever the time asked for).
      if (check) {
        std::vector<std::string> t = tokens(r);
        for (auto& w : t)
          while (!w.empty() && w.back() == '=') w.pop_back();
        if (std::find(t.begin(), t.end(), "NIL") == t.end() && !t.empty()) {
          if (const int at = malformed_start(t); at >= 0) {
            const std::string& tm = t[static_cast<std::size_t>(at) + 1];
            check->left_out.push_back(t[static_cast<std::size_t>(at)] + " " + tm + ": time group " + tm +
                                      " not understood (ddhhmmZ)");
          } else {
            std::string head;
            for (std::size_t k = 0; k < t.size() && k < 3; ++k) head += (k ? " " : "") + t[k];
            check->left_out.push_back(head + ": station or time group not understood (ID ddhhmmZ)");
          }
        }
      }
      continue;
    }
    if (keep && !keep(m)) continue;
    const auto s = st.by_id.find(m.id);
    if (s == st.by_id.end()) {
      if (check && std::find(check->unknown.begin(), check->unknown.end(), m.id) == check->unknown.end())
        check->unknown.push_back(m.id);
      continue;
    }
    char when[16];
    std::snprintf(when, sizeof when, "%02d%02d%02dZ", m.day % 100, m.hour % 100, m.minute % 100);
    const std::string who = m.id + " " + when;
    if (m.fault.empty() && check) m.fault = pressure_contradiction(m);
    if (!m.fault.empty()) {
      if (check) check->left_out.push_back(who + ": " + m.fault);
      continue;
    }
    if (check) {
      for (const std::string& g : m.groups_left_out) check->groups.push_back(who + ": " + g + ", left out");
      if (m.v[3] != kMiss && m.v[4] != kMiss && m.v[4] > m.v[3]) {
        char b[128];
        std::snprintf(b, sizeof b, ": dew point %g C above the temperature %g C, the dew point left out",
                      static_cast<double>(m.v[4]), static_cast<double>(m.v[3]));
        check->groups.push_back(who + b);
        m.v[4] = kMiss;
      }
      if (m.variable) m.v[8] = kMiss;
    }
    auto it = std::find_if(e.surface.begin(), e.surface.end(), [&](const auto& x) { return x.first.id == m.id; });
    const auto when_of = [](const Metar& x) { return (x.day * 24 + x.hour) * 60 + x.minute; };
    if (it == e.surface.end()) {
      e.surface.emplace_back(s->second, m);
      ++used;
    } else if (when_of(m) >= when_of(it->second)) {
      it->second = m;
    }
  }
  return used;
}

// The TEMP reports of text that keep accepts, stations of the table only,
// each station's last; left_out (when given) receives what was left out:
// "NNNNN: why" for the reports taken and their stations, parts whose date
// or station group is not one.
int add_temps(Encoded& e, const StationTable& st, std::string_view text,
                     const std::function<bool(const Temp&)>& keep, std::vector<std::string>* left_out) {
  std::vector<std::string> taken;  // stations whose reports this text added to
  for (const Temp& t : decode_temps(text, left_out)) {
    if (keep && !keep(t)) continue;
    const auto s = st.by_number.find(t.number);
    if (s == st.by_number.end()) {
      if (left_out) left_out->push_back(t.number + ": station not in the station table, its report left out");
      continue;
    }
    if (left_out)
      for (const std::string& g : t.groups_left_out) left_out->push_back(t.number + " " + g);
    if (std::find(taken.begin(), taken.end(), t.number) == taken.end()) taken.push_back(t.number);
    auto it = std::find_if(e.upper.begin(), e.upper.end(), [&](const auto& x) { return x.second.number == t.number; });
    if (it == e.upper.end()) {
      e.upper.emplace_back(s->second, t);
    } else if (it->second.day == t.day && it->second.hour == t.hour) {
      // the same report's parts of another text (TTAA in one file, TTBB or
      // PPBB in another): joined
      for (const Part& p : t.parts) put_part(it->second, p);
      it->second.groups_left_out.insert(it->second.groups_left_out.end(), t.groups_left_out.begin(),
                                        t.groups_left_out.end());
    } else {
      it->second = t;
    }
  }
  return static_cast<int>(taken.size());
}

static std::string f92(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%9.2f", static_cast<double>(v));
  return std::string(b).size() > 9 ? std::string(9, '*') : std::string(b);
}

std::string surface_lines(const std::string& id, const std::string& number, const std::array<float, 15>& v) {
  char b[32];
  std::snprintf(b, sizeof b, " %-4.4s %-5.5s", id.c_str(), number.c_str());
  std::string a = b;
  for (int k = 0; k < 7; ++k) a += f92(v[static_cast<std::size_t>(k)]);
  std::string c = "  ";
  for (int k = 7; k < 15; ++k) c += f92(v[static_cast<std::size_t>(k)]);
  return a + "\n" + c + "\n";
}

std::string level_line(const Level& l) {
  char b[16];
  std::snprintf(b, sizeof b, " %2d.   ", l.type);
  std::string s = b;
  for (float x : {l.p, l.z, l.t, l.td, l.dir, l.spd}) s += f92(x);
  return s + "\n";
}

std::string file_text(const Encoded& e) {
  std::string out;
  for (const auto& [s, m] : e.surface) {
    std::array<float, 15> v = m.v;
    v[0] = s.lat;
    v[1] = s.lon;
    out += surface_lines(s.id, s.number, v);
  }
  std::array<float, 15> end;
  end.fill(kMiss);
  out += surface_lines("****", "99999", end).substr(0, 11 + 7 * 9) + "\n";
  for (const auto& [s, t] : e.upper) {
    char b[96];
    std::snprintf(b, sizeof b, " FOUND %s\n MESSAGE TEMP %s %02d%02d00Z\n", t.number.c_str(), t.number.c_str(),
                  t.day, t.hour);
    out += b;
    std::snprintf(b, sizeof b, " %-4.4s %-5.5s\n", s.id.c_str(), t.number.c_str());
    out += b;
    std::snprintf(b, sizeof b, "  %10.2f%10.2f%10.2f\n", static_cast<double>(s.lat), static_cast<double>(s.lon),
                  static_cast<double>(kMiss));
    out += b;
    std::vector<Part> parts = t.parts;  // TTAA first: the plan view reads only a leading TTAA
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& x, const Part& y) { return (x.name == "TTAA") > (y.name == "TTAA"); });
    for (const Part& p : parts) {
      std::snprintf(b, sizeof b, " %-10.10s\n %11zu\n", p.name.c_str(), p.levels.size());
      out += b;
      for (const Level& l : p.levels) out += level_line(l);
    }
  }
  return out;
}

// The observation-kind data file that goes with an observation file: QDX
// version 2, kind obsflg (1 surface, 2 upper air, 3 both), dated yr-mo-da
// hr, on a 1-degree latitude-longitude grid over North America (rows from
// 20N northwards to 55N, columns from 130W eastwards to 60W) holding the grid's ALAT and
// ALON (east positive) and a placeholder TEMP at the surface and the
// mandatory levels, so that those levels can be chosen.  Answers "" or what
// went wrong.
Gds obs_grid_gds() {
  return qdxw::gds_latlon(OBS_GRID_NX, OBS_GRID_NY, OBS_GRID_SOUTH * 1000, OBS_GRID_WEST * 1000, 1000, 0);
}

std::string write_data_file(const std::string& path, int obsflg, int yr, int mo, int da, int hr,
                            const std::vector<qdxw12::Field>& analysed) {
  qdxw12::FileLayout s;
  s.version = 2;
  s.ixe = OBS_GRID_NX;
  s.jye = OBS_GRID_NY;
  s.yr = yr;
  s.mo = mo;
  s.da = da;
  s.hr = hr;
  s.data_path = path;
  s.gds = obs_grid_gds();  // first point 20N 130W
  s.gds[98] = obsflg;
  s.gds[99] = 0;
  const std::size_t n = static_cast<std::size_t>(s.ixe * s.jye);
  std::vector<qdxw12::Field> fields;
  std::vector<float> lat(n), lon(n);
  for (int j = 0; j < s.jye; ++j)
    for (int i = 0; i < s.ixe; ++i) {
      lat[static_cast<std::size_t>(j * s.ixe + i)] = static_cast<float>(OBS_GRID_SOUTH + j);
      lon[static_cast<std::size_t>(j * s.ixe + i)] = static_cast<float>(OBS_GRID_WEST + i);
    }
  fields.push_back({"ALAT", " SFC", 0, lat});
  fields.push_back({"ALON", " SFC", 0, lon});
  for (const qdxw12::Field& f : analysed)
    if (f.name != Word("ALAT") && f.name != Word("ALON") && f.values.size() == n) fields.push_back(f);
  for (const char* l : {" SFC", "1000", " 925", " 850", " 700", " 500", " 300", " 250"}) {
    const bool held = std::any_of(fields.begin(), fields.end(),
                                  [&](const qdxw12::Field& f) { return f.name == Word("TEMP") && f.level == l; });
    if (!held) fields.push_back({"TEMP", l, 0, std::vector<float>(n, RMISSD)});
  }
  return qdxw12::write(s, fields);
}

}  // namespace zv::obsenc

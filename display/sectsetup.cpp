// Cross-section and time-section set-up.
//
// Positions of section points are grid positions of the working grid (the
// sub-area read, 1 at its first column and row), the same for both kinds of
// section, so that sampling with BILIN takes the value at the true place.
#include "display/sectsetup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame.h"
#include "common/jobnotes.h"
#include "common/cdspknd.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/longitude.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "common/textutil.h"
#include "common/words.h"
#include "data/levels.h"
#include "data/lists.h"
#include "data/stations.h"
#include "display/symbolclip.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapnav.h"
#include "plot/map/mapwin.h"
#include "plot/projections/geodesy.h"
#include "plot/projections/w3fb.h"

namespace zv {

namespace {

using kit::kBtnCros;
using kit::kBtnFhrDown;
using kit::kBtnFhrUp;
using kit::kBtnLvlDown;
using kit::kBtnLvlUp;
using kit::kBtnTime;
constexpr float CANCEL_LAT = 99.99f;
constexpr int MAX_LEVELS = 19;
// All pressure levels of a file from 1000 to 100 hPa (21 of a 0.25-degree
// global run, 37 every 25 hPa) are each a row of the section.
constexpr int MAX_ALL_LEVELS = 40;
constexpr int MAX_ASKS = 20;  // new prompts after off-grid answers

void set_enabled(int id, bool on) {
  if (kit::started()) kit::set_item_state(id, kit::ItemState::Enabled, on);
}
void switch_off(int id) {
  if (kit::started()) kit::set_item_state(id, kit::ItemState::Checked, false);
}

std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, " %.7g", v);
  return b;
}

void text_line(int row, const std::string& msg) {
  logline(msg);
  g_exec_hooks.wtqdxln(row, msg);
}

void plan_area() {
  int st = 0;
  if (g_exec_hooks.setqcn) {
    g_exec_hooks.setqcn(990.0f, 990.0f, 990.0f, st);
  } else {
    SETQCN(990.0f, 990.0f, 990.0f, st);
  }
}

// A set-up refused for a reason the user should hear: on the text line and
// in the run log, and the command counts as failed.  The macro it stands in
// ends there, typed at the window as in a batch job: its lines after it
// would draw in another mode than asked (a map over the reason).
void refuse(const std::string& msg) {
  text_line(1, msg);
  fail_command(trim(msg));
  AUTORUN.LJOBSTOP = true;
}

// Prompt on the text line and a typed answer; false when none can come
// (an empty script): the set-up is then cancelled.  In automatic mode
// nothing waits for an answer: no prompt, the set-up is refused with the
// text of `refusal`.
bool ask(std::string_view prompt, std::string_view tag, std::string& answer, const std::string& refusal) {
  answer.clear();
  if (LAUTOMODE) {
    refuse(refusal);
    return false;
  }
  g_exec_hooks.wtqdxmsg(prompt);
  int st = 0;
  g_exec_hooks.getcommand(answer, st);
  if (st != 0) {
    logline(std::string(tag) + " KEYBD READ ERROR  ISTAT=" + std::to_string(st));
    return false;
  }
  if (answer.size() > 190) answer.resize(190);
  return true;
}

// What a section word without its operands lacks, for the refusal in
// automatic mode.
std::string incomplete(const Item& word, const char* needs) {
  return " " + std::string(word.trimmed()) + ": INCOMPLETE SET-UP - " + needs +
         " NEEDED (NOTHING IS ASKED IN AUTOMATIC MODE)";
}

// Items 2 to 10 with their delimiters as one text (a "." joins the digits of
// a number, other delimiters separate words).
std::string items_text(std::span<const Item> items, std::span<const char> delims) {
  std::string t;
  for (std::size_t k = 1; k < 10 && k < items.size(); ++k) {
    t += std::string(items[k].trimmed());
    t += k < delims.size() && delims[k] == '.' ? '.' : ' ';
  }
  return t.substr(0, 190);
}

// A "/" after a set-up word's operands ("TSCT 40 100/DUMP TEMP"): the set-up
// line is not cut into groups, every word after the set-up word is read as
// its operands, so the command after the "/" would be taken for a number.
// Said with the two lines that work; empty when no "/" follows an item.
std::string slash_fault(std::span<const Item> items, std::span<const char> delims) {
  for (std::size_t k = 1; k < items.size() && k < delims.size(); ++k) {
    if (delims[k] != '/') continue;
    std::string before, after;
    for (std::size_t j = 0; j <= k; ++j) before += (j ? " " : "") + std::string(items[j].trimmed());
    for (std::size_t j = k + 1; j < items.size() && !items[j].is_blank(); ++j)
      after += (after.empty() ? "" : " ") + std::string(items[j].trimmed());
    if (after.empty()) return {};
    const std::string w(items[0].trimmed());
    return "\"/\" DOES NOT START ANOTHER COMMAND ON A " + w + " LINE (ALL ITS WORDS ARE THE SET-UP'S OPERANDS) - WRITE " +
           before + " ON ITS OWN LINE AND " + after + " ON THE NEXT";
  }
  return {};
}

// A longitude written with its hemisphere letter (100E, 95W) says which side
// it is on: the hint on the sign convention of bare numbers is not for it.
std::string sign_hint(std::span<const Item> items, double lon) {
  for (std::size_t k = 1; k < 10 && k < items.size(); ++k) {
    const std::string_view t = items[k].trimmed();
    if (t.size() >= 2 && (t.back() == 'E' || t.back() == 'W') && t[t.size() - 2] >= '0' && t[t.size() - 2] <= '9')
      return {};
  }
  return west_positive_hint(lon);
}

// The operands written before the first "/" of a set-up line, as one text;
// empty when no "/" follows an operand.
std::string operands_before_slash(std::span<const Item> items, std::span<const char> delims) {
  for (std::size_t k = 1; k < items.size() && k < delims.size(); ++k) {
    if (delims[k] != '/') continue;
    std::string t;
    for (std::size_t j = 1; j <= k; ++j) {
      t += std::string(items[j].trimmed());
      t += j < k && delims[j] == '.' ? '.' : ' ';
    }
    return t;
  }
  return {};
}

// Why the numbers written before a "/" are no points on the earth (a
// latitude of 1E9): said before the "/" is, for the line the "/" suggests
// would be refused too.  Empty when they are points, or not numbers.
std::string range_fault_before_slash(std::span<const Item> items, std::span<const char> delims) {
  std::istringstream in(operands_before_slash(items, delims));
  std::vector<std::string> words;
  std::vector<double> v;
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return {};
    words.push_back(word);
    v.push_back(x);
  }
  for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
    std::string a = words[k], b = words[k + 1];
    for (auto& ch : a) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (auto& ch : b) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!std::isfinite(v[k]) || std::fabs(v[k]) > 90.0) return "LATITUDE " + a + " IS BEYOND 90 DEGREES";
    if (!std::isfinite(v[k + 1]) || std::fabs(v[k + 1]) > 720.0) return "LONGITUDE " + b + " IS BEYOND 720 DEGREES";
  }
  return {};
}

bool read_numbers(const std::string& text, int count, std::vector<float>& v) {
  v.assign(static_cast<std::size_t>(count), 0.0f);
  char flag = '1';
  IN2RL(text, count, v, flag);
  if (flag != '0') return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Why operands are not the count numbers of a section's ends or point: the
// first word that is no number, or that more than count were written; empty
// for fewer numbers (the set-up is then incomplete and asks for them).
std::string numbers_fault(const std::string& text, int count_wanted) {
  std::istringstream in(text);
  std::string word;
  int count = 0;
  while (in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return "\"" + word + "\" IS NOT A NUMBER";
    ++count;
  }
  if (count <= count_wanted) return {};
  return std::to_string(count) + " NUMBERS WRITTEN, " + std::to_string(count_wanted) + " TAKEN";
}

// A value out of range as written back to the user (1E+09, not 1e+09).
std::string out_of_range(float v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.7G", static_cast<double>(v));
  return t;
}

// Why end points cannot make a section.
std::string end_points_fault(const float* v, bool same) {
  if (same) return "THE TWO ENDS ARE THE SAME POINT";
  for (int k = 0; k < 4; k += 2) {
    if (std::fabs(v[k]) > 90.0f)
      return "LATITUDE " + out_of_range(v[k]) + " IS BEYOND 90 DEGREES (LATITUDES RUN FROM -90 TO 90)";
    if (std::fabs(v[k + 1]) > 720.0f)
      return "LONGITUDE " + out_of_range(v[k + 1]) + " IS BEYOND 720 DEGREES (LONGITUDES RUN FROM -720 TO 720)";
  }
  return "THE ENDS ARE NOT ON THE EARTH";
}

// Why a latitude and longitude are no point on the earth; empty when they
// are one.
std::string point_fault(double lat, double lon, const std::string& lat_text, const std::string& lon_text) {
  if (std::fabs(lat) > 90.0) return "LATITUDE " + lat_text + " IS BEYOND 90 DEGREES";
  if (std::fabs(lon) > 720.0) return "LONGITUDE " + lon_text + " IS BEYOND 720 DEGREES";
  return {};
}

// Why two numbers written as a point are no point on the earth, each said as
// written; empty when the text is not two numbers or they are a point.
std::string written_point_fault(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::vector<double> v;
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(x)) return {};
    words.push_back(word);
    v.push_back(x);
  }
  if (v.size() != 2) return {};
  return point_fault(v[0], v[1], words[0], words[1]);
}

std::string first_word(const std::string& answer, std::string* second = nullptr) {
  std::string t = answer;
  int s = 1, e = 0, st = 0;
  SUBSTR(t, s, e, st);
  if (st == 2 || e < s) return {};
  std::string w = t.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s + 1));
  if (second) {
    int s2 = e + 1, e2 = 0, st2 = 0;
    second->clear();
    if (st == 0) {
      SUBSTR(t, s2, e2, st2);
      if (st2 != 2 && e2 >= s2)
        *second = t.substr(static_cast<std::size_t>(s2 - 1), static_cast<std::size_t>(e2 - s2 + 1));
    }
  }
  return w;
}

// Station position with the longitude west positive, as the map takes it.
bool station(std::string_view id, float& lat, float& lon) {
  std::string key(trim(id));
  if (key.empty() || key.size() > 8) return false;
  if (STLTLN(key, lat, lon) != 0) return false;
  lon = -lon;
  return true;
}

void near_centre(float& lon) {
  if (lon - MAPCTR.FLON > 180.0f) lon -= 360.0f;
  if (lon < -180.0f) lon += 360.0f;
}

bool valid_point(float lat, float lon) { return std::fabs(lat) <= 90.0f && std::fabs(lon) <= 720.0f; }

// On the display grid: inside the display window, or within `slack` grid
// lengths of it (a section's end on the edge is stored 0.01 degree past it).
bool on_display_grid(float lat, float lon, float slack = 0.0f) {
  float x = 0, y = 0;
  mapnav::to_grid(lat, lon, x, y);
  const auto& n = GRIDNAV;
  const float x1 = static_cast<float>(n.IDX1) - slack, x2 = static_cast<float>(n.IDX2) + slack;
  const float y1 = static_cast<float>(n.IDY1) - slack, y2 = static_cast<float>(n.IDY2) + slack;
  // a grid whose columns go round the earth has every longitude
  if (!CSTMAP.LCSTMAP && mapnav::turn_columns() > 0) return std::isfinite(x) && y >= y1 && y <= y2;
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// The thinning factor the latitude-longitude, Mercator and polar
// stereographic maps leave out: they place points on the file's whole grid
// description (the mesh they are given is not used), the Lambert map on the
// thinned mesh it is given.
float unthinned_factor() {
  const auto& n = GRIDNAV;
  if (CSTMAP.LCSTMAP || n.IPJTYP == "NLCC") return 1.0f;
  return static_cast<float>(std::max(1, GRDSUB.ISBSKP));
}

// Grid position on the working grid's projection (the whole grid, thinned).
void grid_position(float lat, float lon, float& x, float& y) {
  const auto& n = GRIDNAV;
  float l = lon;
  x = y = 0;
  W3FB04(lat, l, n.GMESHL, n.GLONVT, n.ALAT11, n.ALON11, n.TRULAT, n.IPJTYP.view(), x, y);
  const float f = unthinned_factor();
  // (in the turn of the window's columns on a grid that goes round the earth)
  x = mapnav::near_window(x) / f + n.GPOLEI;
  y = y / f + n.GPOLEJ;
}

// The grid positions of a cross section's two ends.  On a latitude-longitude
// grid that does not go round the earth, each end is placed on its own, so
// two ends off the grid on either side of the turn's seam would be joined
// the long way round the earth, over the grid (120E to 100E drawn across
// the Americas); the second end is then taken in the turn nearest the
// first, so the section runs the shorter way, as on a global grid.  Ends
// both on the grid keep the path the grid holds (a grid wider than half the
// earth).
void section_ends_position(float la1, float lo1, float la2, float lo2, float& x1, float& y1, float& x2, float& y2) {
  grid_position(la1, lo1, x1, y1);
  grid_position(la2, lo2, x2, y2);
  const auto& g = GDSBLK.IGDS;  // latitude-longitude: g[8] the column step in thousandths of a degree
  if (CSTMAP.LCSTMAP || !(GRIDNAV.IPJTYP == "LTLN") || g[0] != 0 || g[8] <= 0 || mapnav::turn_columns() > 0 ||
      !std::isfinite(x1) || !std::isfinite(x2))
    return;
  const float turn = 360000.0f / static_cast<float>(g[8]) / unthinned_factor();
  if (!(turn > 0.0f) || std::fabs(x2 - x1) <= 0.5f * turn) return;
  if (on_display_grid(la1, lo1, 1.0f) && on_display_grid(la2, lo2, 1.0f)) return;
  x2 -= turn * std::round((x2 - x1) / turn);
}

// The earth position of a grid position of grid_position.
void earth_position(float x, float y, float& lat, float& lon) {
  const auto& n = GRIDNAV;
  const float f = unthinned_factor();
  W3FB05((x - n.GPOLEI) * f, (y - n.GPOLEJ) * f, n.GMESHL, n.GLONVT, n.ALAT11, n.ALON11, n.TRULAT, n.IPJTYP.view(),
         lat, lon);
}

}  // namespace

// ---------------------------------------------------------------- saved files

// Free-format record: numbers and apostrophe-quoted texts, separated by
// blanks or commas.
std::vector<std::string> saved_fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size() && out.size() < 16) {
    const char c = line[i];
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '\'') {
      const std::size_t e = line.find('\'', i + 1);
      if (e == std::string::npos) break;
      out.push_back("'" + line.substr(i + 1, e - i - 1));
      i = e + 1;
    } else {
      std::size_t e = i;
      while (e < line.size() && line[e] != ' ' && line[e] != ',' && line[e] != '\t' &&
             line[e] != '\r')
        ++e;
      out.push_back(line.substr(i, e - i));
      i = e;
    }
  }
  return out;
}

bool saved_real(const std::string& f, float& v) {
  if (f.empty() || f[0] == '\'') return false;
  char* end = nullptr;
  const double d = std::strtod(f.c_str(), &end);
  if (end != f.c_str() + f.size() || !std::isfinite(d) || std::fabs(d) > 1.0e6) return false;
  v = static_cast<float>(d);
  return true;
}
bool saved_int(const std::string& f, int& v) {
  float r = 0;
  if (!saved_real(f, r) || r != std::trunc(r) || std::fabs(r) > 32767) return false;
  v = static_cast<int>(r);
  return true;
}
std::string saved_text4(const std::string& f) {
  std::string t = f.size() > 1 && f[0] == '\'' ? f.substr(1) : std::string();
  t.resize(4, ' ');
  return t;
}

// The first three records of a saved section file (at most 4 KB read).
std::vector<std::vector<std::string>> read_saved(const char* name) {
  std::vector<std::vector<std::string>> recs;
  std::ifstream in(resolve(name), std::ios::binary);
  if (!in) return recs;
  std::string line;
  std::size_t total = 0;
  while (recs.size() < 3 && std::getline(in, line)) {
    total += line.size();
    if (total > 4096) break;
    recs.push_back(saved_fields(line));
  }
  return recs;
}

namespace {

bool write_saved(const char* name, const std::string& text) {
  std::ofstream out(resolve(name), std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

std::string quoted(std::string_view t4) {
  std::string t(t4.substr(0, 4));
  t.resize(4, ' ');
  return "'" + t + "'";
}

// ---------------------------------------------------------------- level lists

// Count in the first two columns of a list record; -1 when unreadable.
int list_count(const std::string& line) {
  int n = 0;
  std::string c(trim(line.substr(0, std::min<std::size_t>(2, line.size()))));
  if (c.empty()) return 0;
  return saved_int(c, n) ? n : -1;
}

void standard_levels() {
  LVLTIM.NLVL = MAX_LEVELS;
  for (int k = 0; k < MAX_LEVELS; ++k) {
    char b[16];
    std::snprintf(b, sizeof b, "%4d", 1000 - 50 * k);
    LVLTIM.LVL[k] = std::string_view(b, 4);
  }
}

// Reads the level record at the file's current line; more than 19 levels
// give the standard list.  false when it cannot be read.
bool level_record(TextFile& f) {
  std::string line;
  if (!f.read_columns(line, 80)) return false;
  const int count = list_count(line);
  if (count > MAX_LEVELS) {
    standard_levels();
    return true;
  }
  f.backspace();
  return RDPLTM(1, f) == 0;
}

void fixed_levels(const char* prefix, std::initializer_list<int> codes, float scale) {
  int k = 0;
  for (int c : codes) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%03d", prefix, c);
    LVLTIM.LVL[k] = std::string_view(b, 4);
    XSLVLVAL[k] = static_cast<float>(c) * scale;
    ++k;
  }
  LVLTIM.NLVL = k;
}

// The levels of a list that the open file holds: a level it lacks would be
// an empty row in the section (and its label would stand for no data).
// Those left out are said in the run log and on the message line.  The list stays as it is when the file's
// levels cannot be listed.
void levels_held_by_file() {
  std::vector<Name4> have;
  if (GDLVLS(have, 1000) != 0 || have.empty()) return;
  const auto same = [](const Name4& a, const Name4& b) {
    const std::string ta(a.trimmed()), tb(b.trimmed());
    int va = 0, vb = 0;
    if (saved_int(ta, va) && saved_int(tb, vb)) return va == vb;
    return ta == tb;
  };
  int k = 0, left = 0;
  std::string missing;
  for (int i = 0; i < LVLTIM.NLVL; ++i) {
    const Name4 lv = LVLTIM.LVL[i];
    if (std::any_of(have.begin(), have.end(), [&](const Name4& h) { return same(h, lv); })) {
      XSLVLVAL[std::min(k, 24)] = XSLVLVAL[std::min(i, 24)];
      LVLTIM.LVL[k++] = lv;
    } else {
      missing += " " + std::string(trim(lv.view()));
      ++left;
    }
  }
  LVLTIM.NLVL = k;
  if (left == 0) return;
  const std::string msg = std::string("SECTION: ") + (left == 1 ? "LEVEL" : "LEVELS") + missing +
                          (left == 1 ? " IS" : " ARE") + " NOT IN THE FILE - LEFT OUT OF THE SECTION";
  logline(" " + msg);
  g_exec_hooks.wtqdxmsg(msg);
}

// Level list of the section by kind; status 0, or 2 with the message given.
int section_levels(int kind, int user_slot) {
  std::fill(std::begin(XSLVLVAL), std::end(XSLVLVAL), 0.0f);
  switch (kind) {
    case 2: {
      std::vector<Name4> recs;
      if (!read_list_file("CURRLEV.DSP", recs, 1000)) {
        refuse(" ****ERROR OPENING CURRLEV.DSP");
        return 2;
      }
      if (recs.empty()) {
        refuse(" ****ERROR READING PARMETERS FROM CURRLEV.DSP");
        return 2;
      }
      std::vector<Name4> ordered;
      std::vector<int> values;
      int nout = 0, second = 0;
      ORDERLEVELNONBL(recs, static_cast<int>(recs.size()), ordered, values, nout, second);
      int k = 0;
      const int take = std::min({nout, 100, static_cast<int>(ordered.size())});
      for (int i = 0; i < take; ++i) {
        int v = 0;
        if (!saved_int(std::string(ordered[static_cast<std::size_t>(i)].trimmed()), v) || v < 100)
          continue;
        if (k < 1000) LVLTIM.LVL[k++] = ordered[static_cast<std::size_t>(i)];
      }
      LVLTIM.NLVL = k;
      break;
    }
    case 3: {
      int k = 0;
      for (int t = 270; t <= 430; t += 10, ++k) {
        char b[16];
        std::snprintf(b, sizeof b, "I%03d", t);
        LVLTIM.LVL[k] = std::string_view(b, 4);
        XSLVLVAL[k] = static_cast<float>(t);
      }
      LVLTIM.NLVL = k;
      break;
    }
    case 4:
      if (LFEET) {
        fixed_levels("H", {5, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650}, 0.1f);
      } else {
        fixed_levels("H", {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240}, 0.1f);
      }
      break;
    case 10: {
      if (DSPSTA.LSECCLR) SECTHDR[user_slot] = SECTHDR[3];
      const std::string name(SECTHDR[user_slot].trimmed());
      TextFile f;
      if (name.empty() || f.open(resolve(name), OpenStatus::Old) != IO_OK) break;  // list kept
      if (!level_record(f)) {
        refuse(" ****ERROR READING LEVEL FILE " + name);
        return 2;
      }
      break;
    }
    default: {
      TextFile f;
      std::string skip;
      if (f.open(resolve("USER\\INITGRID.SPC"), OpenStatus::Old) != IO_OK || !f.read_line(skip) ||
          !level_record(f)) {
        refuse(" ****ERROR READING LEVELS FROM INITGRID.SPC");
        return 2;
      }
      break;
    }
  }
  // All levels of the file are each a row, as many as the section arrays
  // hold; a list of more than 19 levels is the standard one.
  if (LVLTIM.NLVL > (kind == 2 ? MAX_ALL_LEVELS : MAX_LEVELS)) standard_levels();
  SECTDEF.NLVLASK = LVLTIM.NLVL;
  if (kind == 1 || kind == 2 || kind == 10) levels_held_by_file();
  if (LVLTIM.NLVL < 2) {
    refuse(" SECTION NEEDS AT LEAST TWO LEVELS");
    return 2;
  }
  return 0;
}

// The level kind of a section shown again: the saved one, unless ALVL came
// just before (all pressure levels of the file, as the word asks).
int saved_level_kind(int kind) {
  if (DSPSTA.LALLLV) return kind;
  return LVLTIM.IULVL >= 1 ? LVLTIM.IULVL : kind;
}

int level_kind_for(const Item& w, bool isentropic, bool height) {
  (void)w;
  if (LVLTIM.IULVL == 10) return 10;
  if (isentropic || height) {
    DSPSTA.LALLLV = false;
    return isentropic ? 3 : 4;
  }
  return DSPSTA.LALLLV ? 2 : 1;
}

// ---------------------------------------------------------------- common exit

struct Entry {
  float polei = 0, polej = 0;
  std::int16_t fhr = 0, fhrs[2] = {0, 0};
  Name4 level;
};

Entry enter() {
  Entry e;
  e.polei = GRIDNAV.GPOLEI;
  e.polej = GRIDNAV.GPOLEJ;
  e.fhr = GRIDHDR.FHR;
  e.fhrs[0] = GRIDHDR.FHRS[0];
  e.fhrs[1] = GRIDHDR.FHRS[1];
  e.level = GRIDHDR.LEVEL;
  LVLTIM.LVLCUR = GRIDHDR.LEVEL;
  IFHRCUR = GRIDHDR.FHR;
  DSPSTA.CTCALC = false;
  return e;
}

void leave(const Entry& e, bool time) {
  GRIDHDR.FHR = e.fhr;
  GRIDHDR.LEVEL = e.level;
  if (time) {
    GRIDHDR.FHRS[0] = e.fhrs[0];
    GRIDHDR.FHRS[1] = e.fhrs[1];
    DSPSTA.LALLTM = false;
  }
  SECTDEF.IPT50 = 0;
  DSPSTA.LSECCLR = false;
  DSPSTA.LALLLV = false;
  DSPSTA.IDSPTYP = 1;
  GRIDNAV.GPOLEI = e.polei;
  GRIDNAV.GPOLEJ = e.polej;
}

// The default command set draws the frame of the section on the cleared
// graphics area, which counts as the picture's background (no earlier
// background image is laid under it); the frame is then saved as the
// background image of the section's pictures (view kind 2 cross, 3 time).
// The set-up has re-established the plan area: the working grid is the one
// GRIDHDR describes now, not the one the command line started with.
int run_defaults(char kind) {
  DSPSET.NDSPCNT = 1;
  section_side_labels_start();
  const int st = section_default_commands(kind, GRIDHDR.NX, GRIDHDR.NY);
  MAPSTA.IVIEWKND = kind == 'T' ? 3 : 2;
  XFERMAP(1);
  return st;
}

// ---------------------------------------------------------------- cross section

struct Ends {
  float v[4] = {0, 0, 0, 0};  // left lat, left lon, right lat, right lon
};

// What a set-up that leaves no section of its kind ('X' cross, 'T' time)
// leaves: the reset (9999) forgets the section and asks for plan view, a
// refusal leaves the section defined but not on show, and a section shown
// again that was never set up says so.
int section_reset(char kind) {
  const bool cross = kind == 'X';
  if (cross) {
    DSPSTA.XSGEOM[4] = -9999.0f;
    SECTDEF.XLAT1 = SECTDEF.XLON1 = CANCEL_LAT;
    SECTLBL[1].blank();
  } else {
    SECTDEF.TLAT = SECTDEF.TLON = CANCEL_LAT;
    SECTDEF.ITIMST = 1;
  }
  SECTLBL[0].blank();
  SECTDEF.ICRSST = 1;
  DSPSTA.ISECPH = 1;
  DSPSTA.LPLANRQ = true;
  DSPSTA.LXSRESET = true;
  if (cross) switch_off(kBtnCros);
  plan_area();
  (cross ? DSPSTA.LXSDEF : DSPSTA.LTSDEF) = false;
  (cross ? DSPSTA.LCROS : DSPSTA.LTIME) = false;
  return 2;
}
int cross_reset() { return section_reset('X'); }
int time_reset() { return section_reset('T'); }

int cross_refused() {
  DSPSTA.LCROS = false;
  return 2;
}
int time_refused() {
  DSPSTA.LTIME = false;
  return 2;
}

int section_not_defined(char kind) {
  const bool cross = kind == 'X';
  const std::string why =
      std::string("CAN NOT SWITCH TO ") + (cross ? "CROSS MODE - CROSS" : "TIME MODE - TIME") + " SECTION NOT DEFINED";
  g_exec_hooks.message_box(why, "Error");
  fail_command(why);
  if (LAUTOMODE) AUTORUN.LJOBSTOP = true;
  switch_off(cross ? kBtnCros : kBtnTime);
  if (!cross) DSPSTA.LTSDEF = false;
  (cross ? DSPSTA.LCROS : DSPSTA.LTIME) = false;
  return 2;
}

// Ends, level kind, user level name and stations from XSCT.INF.
bool read_cross_file(Ends& e, bool take_levels) {
  const auto recs = read_saved("XSCT.INF");
  if (recs.empty() || recs[0].size() < 4) return false;
  for (int k = 0; k < 4; ++k)
    if (!saved_real(recs[0][static_cast<std::size_t>(k)], e.v[k])) return false;
  if (recs.size() > 1) {
    const auto& r = recs[1];
    int kind = 0, nlvl = 0;
    if (take_levels && !r.empty() && saved_int(r[0], kind) &&
        (kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 10)) {
      LVLTIM.IULVL = static_cast<std::int16_t>(kind);
      if (r.size() > 1 && saved_int(r[1], nlvl) && r.size() > 2) {
        const std::string nm = saved_text4(r[2]);
        std::copy(nm.begin(), nm.end(), DSPSTA.CULVNM);
      }
    }
  }
  if (recs.size() > 2) {
    const auto& r = recs[2];
    if (!r.empty()) SECTLBL[0] = saved_text4(r[0]);
    if (r.size() > 1) SECTLBL[1] = saved_text4(r[1]);
  }
  return true;
}

// The ends from the stations named in a text or items; false when a station
// is missing or unknown.
bool station_ends(const std::string& a, const std::string& b, Ends& e) {
  if (trim(a).empty() || trim(b).empty()) return false;
  if (!station(a, e.v[0], e.v[1]) || !station(b, e.v[2], e.v[3])) return false;
  SECTLBL[0] = std::string(trim(a)).substr(0, 4);
  SECTLBL[1] = std::string(trim(b)).substr(0, 4);
  return true;
}

// Why two station ends cannot be used: the second one missing, or the one
// the station table lacks, named.
std::string station_ends_fault(std::string_view word, const std::string& a, const std::string& b) {
  const std::string w(trim(word)), first(trim(a)), second(trim(b));
  if (second.empty())
    return " " + w + " " + first + ": THE SECOND STATION IS MISSING - A CROSS SECTION RUNS BETWEEN TWO STATIONS (" +
           w + " " + first + " AND THE ID OF THE OTHER END)";
  float lat = 0, lon = 0;
  const std::string missing = !station(first, lat, lon) ? first : second;
  return " STATION NOT FOUND: " + missing + " IS NOT IN DATA/STNID.DAT (" + w + " " + first + " " + second + ")";
}

// A position as a forecaster writes it: 5.0S 12.5W.
std::string position_text(float lat, float lon_west) {
  // (to the tenth written; 0 counts as north and east)
  const double la = std::round(static_cast<double>(lat) * 10.0) / 10.0;
  const double lo = std::round(static_cast<double>(lon_west) * 10.0) / 10.0;
  char t[48];
  std::snprintf(t, sizeof t, "%.1f%c %.1f%c", std::fabs(la), la < 0 ? 'S' : 'N', std::fabs(lo), lo > 0 ? 'W' : 'E');
  return t;
}

// The earth positions of n + 1 points evenly spaced on the grid between
// two ends (latitude, west-positive longitude), as the section's points are.
void path_positions(const float* v, int n, std::vector<float>& lat, std::vector<float>& lon) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  section_ends_position(v[0], v[1], v[2], v[3], x1, y1, x2, y2);
  lat.assign(static_cast<std::size_t>(n + 1), 0.0f);
  lon.assign(static_cast<std::size_t>(n + 1), 0.0f);
  for (int k = 0; k <= n; ++k) {
    const float f = static_cast<float>(k) / static_cast<float>(n);
    earth_position(x1 + f * (x2 - x1), y1 + f * (y2 - y1), lat[static_cast<std::size_t>(k)],
                   lon[static_cast<std::size_t>(k)]);
    near_centre(lon[static_cast<std::size_t>(k)]);
  }
}

// True when the straight path on the grid between two ends off the grid
// runs over it (looked at in 400 steps).
bool path_crosses_grid(const float* v) {
  std::vector<float> lat, lon;
  path_positions(v, 400, lat, lon);
  for (std::size_t k = 0; k < lat.size(); ++k)
    if (std::isfinite(lat[k]) && std::isfinite(lon[k]) && on_display_grid(lat[k], lon[k])) return true;
  return false;
}

// An end off the grid stays where it was asked (the frame and its labels
// span the whole path); the section has no data beyond the grid's edge.
// The run log, the message line and a batch job's standard error say
// which end is off the grid and where the section's data begin and end
// (the first and last of its points on the grid).
void tell_ends_off_grid(const float* typed) {
  const bool off1 = !on_display_grid(typed[0], typed[1]), off2 = !on_display_grid(typed[2], typed[3]);
  if (!off1 && !off2) return;
  const SectionPositions& pos = SECTPOS;
  int first = -1, last = -1;
  for (std::size_t k = 0; k < pos.lat.size() && k < pos.lon.size() && k < pos.off.size(); ++k) {
    if (pos.off[k] != 0) continue;
    if (first < 0) first = static_cast<int>(k);
    last = static_cast<int>(k);
  }
  std::string note = "CROSS SECTION: ";
  if (off1 && off2)
    note += "THE ENDS AT " + position_text(typed[0], typed[1]) + " AND " + position_text(typed[2], typed[3]) +
            " ARE OFF THE GRID";
  else
    note += "THE END AT " + (off1 ? position_text(typed[0], typed[1]) : position_text(typed[2], typed[3])) +
            " IS OFF THE GRID";
  if (first < 0) {
    note += " - NO POINT OF THE SECTION IS ON THE GRID";
  } else {
    const std::size_t a = static_cast<std::size_t>(first), b = static_cast<std::size_t>(last);
    note += " - ITS DATA RUN FROM " + position_text(pos.lat[a], pos.lon[a]) + " TO " +
            position_text(pos.lat[b], pos.lon[b]) + ", BLANK BEYOND";
  }
  logline(" " + note);
  text_line(1, note);
  if (LAUTOMODE) keep_job_note(note);
}

// Section points between the stored ends; fills the counters.
void cross_points(std::span<int> counters) {
  const auto& nav = GRIDNAV;
  const int nlvl = LVLTIM.NLVL;
  float x1, y1, x2, y2;
  DSPSTA.CTCALC = true;
  section_ends_position(SECTDEF.XLAT1, SECTDEF.XLON1, SECTDEF.XLAT2, SECTDEF.XLON2, x1, y1, x2, y2);
  DSPSTA.CTCALC = false;
  if (!CSTMAP.LCSTMAP) {
    x1 -= static_cast<float>(GRIDHDR.IXS - 1);
    x2 -= static_cast<float>(GRIDHDR.IXS - 1);
    y1 -= static_cast<float>(GRIDHDR.JYS - 1);
    y2 -= static_cast<float>(GRIDHDR.JYS - 1);
  }
  DSPSTA.XSGEOM[0] = x1;
  DSPSTA.XSGEOM[1] = y1;
  const float dx = x2 - x1, dy = y2 - y1;
  const float far = std::max(std::fabs(dx), std::fabs(dy)) + 0.5f;
  const int np = far < 1.0e6f ? static_cast<int>(far) : 1000000;
  int count = SECTDEF.IPT50 == 1 ? 50 : std::max(np, 3);
  count = std::max(1, std::min({count, 1000 / (nlvl + 1) - 2, CROSS_MAXPTS - 1}));
  const float sx = dx / static_cast<float>(count), sy = dy / static_cast<float>(count);
  const float steplen = std::sqrt(dx * dx + 1.0e-5f + dy * dy) / static_cast<float>(count);
  // Every section is sampled from end to end, one shorter than half a grid
  // length too (its points all fell on the first end before: one column
  // repeated, drawn as if it were the section).
  const int npts = count + 1;
  // The earth position of each point, for the labels along the axis: the
  // grid positions taken back through the projection they came from.
  SectionPositions& pos = SECTPOS;
  pos.ends[0] = SECTDEF.XLAT1, pos.ends[1] = SECTDEF.XLON1, pos.ends[2] = SECTDEF.XLAT2,
  pos.ends[3] = SECTDEF.XLON2;
  pos.lat.assign(static_cast<std::size_t>(npts), 0.0f);
  pos.lon.assign(static_cast<std::size_t>(npts), 0.0f);
  pos.off.assign(static_cast<std::size_t>(npts), 0);
  const float gx1 = DSPSTA.XSGEOM[0] + (CSTMAP.LCSTMAP ? 0.0f : static_cast<float>(GRIDHDR.IXS - 1));
  const float gy1 = DSPSTA.XSGEOM[1] + (CSTMAP.LCSTMAP ? 0.0f : static_cast<float>(GRIDHDR.JYS - 1));
  for (int k = 0; k < npts; ++k) {
    const float f = static_cast<float>(k);
    SECTPTS.XSLAT[k] = x1 + f * sx;
    SECTPTS.XSLON[k] = y1 + f * sy;
    float la = 0, lo = 0;
    earth_position(gx1 + f * sx, gy1 + f * sy, la, lo);
    pos.lat[static_cast<std::size_t>(k)] = la;
    pos.lon[static_cast<std::size_t>(k)] = lo;
    near_centre(lo);
    pos.off[static_cast<std::size_t>(k)] = std::isfinite(la) && std::isfinite(lo) && on_display_grid(la, lo, 0.05f) ? 0 : 1;
  }
  DSPSTA.XSGEOM[2] = SECTPTS.XSLAT[npts - 1];
  DSPSTA.XSGEOM[3] = SECTPTS.XSLON[npts - 1];
  DSPSTA.XSGEOM[4] = static_cast<float>(npts) * steplen * nav.DMESHL;
  const int n = std::max(static_cast<int>(1.7f * static_cast<float>(nlvl)), npts) + 1;
  counters[0] = nlvl + 1;  // NL
  counters[1] = npts;      // M
  counters[2] = n;         // N
  counters[3] = npts;      // last point
  counters[4] = 1;         // first point
  counters[5] = npts;      // NPTS
  logline("CSS: NPTS,N,NL =" + num(npts) + num(n) + num(nlvl + 1));
}

// ---------------------------------------------------------------- set-up steps
//
// The steps both kinds of section take, in their order: the word read, the
// picture begun, the ends or point read from the line or asked for, the
// levels, (the hours), the saved file, the frame drawn.

// The three words of a kind of section: ends typed as numbers, named as
// stations, the saved section shown again; each on pressure levels, on
// isentropic levels, on heights.
struct SectionWords {
  std::array<Word, 3> numbers, stations, reshow;
};
constexpr SectionWords kCrossWords{{"XSCT", "XSCI", "XSCH"}, {"XSTN", "XSTI", "XSTH"}, {"CROS", "CRSI", "CRSH"}};
constexpr SectionWords kTimeWords{{"TSCT", "TSCI", "TSCH"}, {"TSTN", "TSTI", "TSTH"}, {"TIME", "TIMI", "TIMH"}};

// What a set-up line asks for.
struct SectionWord {
  Item word, second, third;
  bool numbers = false, stations = false, reshow = false, isen = false, hght = false;
  bool asks() const { return numbers || stations; }
};

SectionWord read_section_word(std::span<const Item> items, const SectionWords& words) {
  SectionWord sw;
  sw.word = items.empty() ? Item() : items[0];
  sw.second = items.size() > 1 ? items[1] : Item();
  sw.third = items.size() > 2 ? items[2] : Item();
  for (std::size_t k = 0; k < 3; ++k) {
    const bool n = sw.word == words.numbers[k], s = sw.word == words.stations[k], r = sw.word == words.reshow[k];
    sw.numbers = sw.numbers || n;
    sw.stations = sw.stations || s;
    sw.reshow = sw.reshow || r;
    if (n || s || r) {
      sw.isen = k == 1;
      sw.hght = k == 2;
    }
  }
  return sw;
}

// The section is a picture of its own: never drawn over the map a job's
// first line starts on, nor over the picture before it.  `shown` is the
// kind's flag of a section on show, off until the set-up is done.
void begin_section(const SectionWord& sw, std::string_view again, int display_type, std::span<Name4> level_labels,
                   bool& shown) {
  DSPSTA.LSECCLR = sw.word != again;
  shown = false;
  DSPSTA.IDSPTYP = static_cast<decltype(DSPSTA.IDSPTYP)>(display_type);
  frame_new_picture();
  for (auto& c : level_labels) c.blank();
  SECTLBL[0].blank();
  SECTLBL[1].blank();
}

enum class Operands { Taken, Ask, Refused };

// How the numbers written after a set-up word are wanted: how many, what
// they are called in a refusal, an example of them.
struct NumbersWanted {
  int count;
  const char* refused;  // " CROSS SECTION REFUSED"
  const char* what;     // "LEFT AND RIGHT LAT/LON"
  const char* example;  // " 30 100 50 100"
};

// The numbers written after a set-up word: taken, to be asked for (none or
// too few written), or refused with the reason said.
Operands typed_numbers(const SectionWord& sw, std::span<const Item> items, std::span<const char> delims,
                       const NumbersWanted& want, std::vector<float>& v) {
  const std::string t = items_text(items, delims);
  if (read_numbers(t, want.count, v)) return Operands::Taken;
  const std::string wrong = numbers_fault(t, want.count);
  const std::string w(sw.word.trimmed());
  if (const std::string slash = slash_fault(items, delims); !slash.empty() && !wrong.empty()) {
    const std::string range = range_fault_before_slash(items, delims);
    refuse(range.empty() ? " " + w + ": " + slash : std::string(want.refused) + ": " + range);
    return Operands::Refused;
  }
  if (LAUTOMODE && !wrong.empty()) {
    // Operands written but not the numbers wanted (a field's name before
    // them, a number more): nobody can be asked for others, and the section
    // the user meant is not known.
    refuse(" " + w + ": " + wrong + " - WRITE THE " + want.what + " AS " + w + want.example);
    return Operands::Refused;
  }
  if (want.count == 2) {
    // two numbers that are no point (a latitude of 1E9): said as such, not
    // asked for again
    if (const std::string why = written_point_fault(t); !why.empty()) {
      refuse(std::string(want.refused) + ": " + why);
      return Operands::Refused;
    }
  }
  return Operands::Ask;
}

enum class Answer { Taken, Reset, Stop };

// Numbers asked for on the text line: taken, 9999 (the section reset), or
// none to take (no answer, or not the numbers: said with `not_numbers`).
Answer ask_numbers(int count, std::string_view prompt, std::string_view tag, const std::string& refusal,
                   const char* not_numbers, std::vector<float>& v) {
  std::string answer;
  if (!ask(prompt, tag, answer, refusal)) return Answer::Stop;
  if (first_word(answer) == "9999") return Answer::Reset;
  if (trim(answer).empty() || !read_numbers(answer, count, v)) {
    if (!trim(answer).empty()) refuse(std::string(not_numbers) + std::string(trim(answer)));
    return Answer::Stop;
  }
  return Answer::Taken;
}

// Station ids asked for on the text line (the first two words of the
// answer): taken as written, 9999, or no answer.
Answer ask_ids(std::string_view prompt, std::string_view tag, const std::string& refusal, std::string& first,
               std::string& second) {
  std::string answer;
  if (!ask(prompt, tag, answer, refusal)) return Answer::Stop;
  first = first_word(answer, &second);
  return first == "9999" ? Answer::Reset : Answer::Taken;
}

// The section's levels by kind and their labels; status 0, or 2 with the
// reason given.
int take_levels(int kind, int user_slot, std::span<Name4> level_labels) {
  LVLTIM.IULVL = static_cast<std::int16_t>(kind);
  if (section_levels(kind, user_slot) != 0) return 2;
  for (int k = 0; k < 25 && k < LVLTIM.NLVL; ++k) level_labels[static_cast<std::size_t>(k)] = LVLTIM.LVL[k];
  return 0;
}

void save_section(const char* name, const std::string& text) {
  if (!write_saved(name, text)) logline(std::string(name[0] == 'X' ? "CSS: " : "TSS: ") + name + " NOT WRITTEN");
}

// The set-up done: the section on show, its frame drawn by the default
// command set unless the saved section is shown again ('X' cross, 'T' time).
// A frame line that fails is written to the run log; the section is set up
// all the same.
void show_section(char kind, bool reshow) {
  const bool cross = kind == 'X';
  VERTXT.ISTATX = 0;
  DSPSTA.LXSRESET = false;
  (cross ? DSPSTA.LXSDEF : DSPSTA.LTSDEF) = true;
  if (IBGRPLY != 1) g_exec_hooks.clrscrn();
  if (cross) DSPSTA.ISECPH = 2;
  if (!reshow) {
    if (!cross) DSPSTA.IDSPTYP = 5;
    run_defaults(kind);
  }
  CDSPKND = kind;
  DSPSTA.ISECPH = cross ? 2 : 3;
  MAPSTA.IVIEWKND = cross ? 2 : 3;
  // The hour arrows step a cross section shown again; a time section's
  // columns are its hours and its rows its levels.
  if (!cross || reshow) {
    set_enabled(kBtnFhrDown, cross);
    set_enabled(kBtnFhrUp, cross);
  }
  set_enabled(kBtnLvlDown, false);
  set_enabled(kBtnLvlUp, false);
  DSPSTA.LCROS = cross;
  DSPSTA.LTIME = !cross;
  DSPSTA.LPLAN = false;
}

// ---------------------------------------------------------------- cross section set-up

void log_ends(const Ends& e) { logline("XSCT LT/LN=" + num(e.v[0]) + num(e.v[1]) + num(e.v[2]) + num(e.v[3])); }

// The ends written on the line, by station, or of the saved section; status
// 0 (need_ask when they are to be asked for), else the set-up's status.
int cross_operands(const SectionWord& sw, std::span<const Item> items, std::span<const char> delims, Ends& e,
                   int& kind, bool& need_ask) {
  const std::string second(sw.second.trimmed()), third(sw.third.trimmed());
  if (sw.numbers) {
    std::vector<float> v;
    const NumbersWanted want{4, " CROSS SECTION REFUSED", "LEFT AND RIGHT LAT/LON", " 30 100 50 100"};
    const Operands got = typed_numbers(sw, items, delims, want, v);
    if (got == Operands::Refused) return cross_refused();
    need_ask = got == Operands::Ask;
    if (got == Operands::Taken) {
      std::copy(v.begin(), v.end(), e.v);
      log_ends(e);
    }
    return 0;
  }
  if (sw.stations) {
    need_ask = sw.second.is_blank();
    if (!need_ask && !station_ends(second, third, e)) {
      refuse(station_ends_fault(sw.word.trimmed(), second, third));
      return cross_refused();
    }
    return 0;
  }
  // "CROS", and "CRSI"/"CRSH" without stations: the saved section.
  const bool again = sw.word == Word("CROS");
  if (!again && !sw.second.is_blank() && station_ends(second, third, e)) return 0;
  if (!DSPSTA.LXSDEF || !read_cross_file(e, again)) return section_not_defined('X');
  if (again) kind = saved_level_kind(kind);
  return 0;
}

// The ends asked for, as numbers or station ids.
Answer ask_cross_ends(const SectionWord& sw, const std::string& refusal, Ends& e) {
  if (sw.numbers) {
    std::vector<float> v;
    const Answer a = ask_numbers(4, "Input XSCT left, right lat/lon                pairs or [CR] to quit->",
                                 "XSCT 31", refusal, " NOT FOUR NUMBERS: ", v);
    if (a != Answer::Taken) return a;
    std::copy(v.begin(), v.end(), e.v);
    log_ends(e);
    return a;
  }
  std::string first, second;
  const Answer a = ask_ids("Input LEFT/RIGHT 4 letter station id's                 or [CR] to quit ->", "XSTN 31",
                           refusal, first, second);
  if (a != Answer::Taken) return a;
  if (first.empty() || !station_ends(first, second, e)) {
    if (!first.empty()) refuse(station_ends_fault(sw.word.trimmed(), first, second));
    return Answer::Stop;
  }
  return a;
}

// True when the section reaches the grid: an end on it, or both ends off
// with the path across it (each end just past a corner: the section is
// drawn where it has data, as with one end off).
bool ends_reach_grid(const Ends& e) {
  if (on_display_grid(e.v[0], e.v[1])) return true;
  logline("CSS: 1 POINT IS OFF THE GRID");
  if (on_display_grid(e.v[2], e.v[3])) return true;
  logline("CSS: 2 POINTS ARE OFF THE GRID");
  return path_crosses_grid(e.v);
}

// Ends that make a section on the grid, asked for again while they do not
// (a section asked for on the line); status 0, else the set-up's status.
int cross_ends(const SectionWord& sw, std::span<const Item> items, Ends& e, bool need_ask) {
  bool off_grid_reported = false;
  std::string off_hint;  // a longitude written negative: west is positive
  const auto give_up = [&] { return off_grid_reported ? cross_reset() : cross_refused(); };
  for (int round = 0;; ++round) {
    if (need_ask) {
      if (round > MAX_ASKS) return give_up();
      const std::string refusal =
          off_grid_reported
              ? " CROSS SECTION IS OFF THE GRID" + off_hint
              : incomplete(sw.word, sw.numbers ? "LEFT AND RIGHT LAT/LON (4 NUMBERS)" : "LEFT AND RIGHT STATION IDS");
      const Answer a = ask_cross_ends(sw, refusal, e);
      if (a == Answer::Reset) return cross_reset();
      if (a == Answer::Stop) return give_up();
      need_ask = false;
    }
    near_centre(e.v[1]);
    near_centre(e.v[3]);
    if (e.v[0] == CANCEL_LAT) return cross_reset();
    const bool same = e.v[0] == e.v[2] && e.v[1] == e.v[3];
    if (!valid_point(e.v[0], e.v[1]) || !valid_point(e.v[2], e.v[3]) || same) {
      refuse(" CROSS SECTION END POINTS REFUSED: " + end_points_fault(e.v, same));
      return give_up();
    }
    if (ends_reach_grid(e)) return 0;
    off_grid_reported = true;
    off_hint = sign_hint(items, std::min(e.v[1], e.v[3]));
    if (!sw.asks()) {
      // A saved section wholly off the present grid cannot be asked again.
      refuse(" CROSS SECTION IS OFF THE GRID" + off_hint);
      return cross_refused();
    }
    need_ask = true;
  }
}

// The section's ends, a hundredth of a degree inside the ends asked for.
void store_cross_ends(const Ends& e) {
  float la1 = e.v[0] + 0.01f, lo1 = e.v[1] + 0.01f, la2 = e.v[2] - 0.01f, lo2 = e.v[3] - 0.01f;
  if (la2 > la1) {
    la1 -= 0.02f;
    la2 += 0.02f;
  }
  if (lo2 > lo1) {
    lo1 -= 0.02f;
    lo2 += 0.02f;
  }
  SECTDEF.XLAT1 = la1;
  SECTDEF.XLON1 = lo1;
  SECTDEF.XLAT2 = la2;
  SECTDEF.XLON2 = lo2;
}

// XSCT.INF: the ends as typed or looked up, the level kind, the stations.
void save_cross_section(const Ends& typed) {
  std::ostringstream inf;
  inf << num(typed.v[0]) << num(typed.v[1]) << num(typed.v[2]) << num(typed.v[3]) << "\n"
      << LVLTIM.IULVL << " " << LVLTIM.NLVL << " " << quoted({DSPSTA.CULVNM, 4}) << "\n"
      << quoted(SECTLBL[0].view()) << " " << quoted(SECTLBL[1].view()) << "\n";
  save_section("XSCT.INF", inf.str());
}

// Status 1 when set up (an answer of 3 or more would make the executor
// evaluate the section word itself as a field), else 2.
int cross_setup(std::span<Item> items, std::span<char> delims, std::span<int> counters) {
  const SectionWord sw = read_section_word(items, kCrossWords);
  begin_section(sw, "CROS", 4, XSLVLLBL, DSPSTA.LCROS);
  if (sw.second == "9999") return cross_reset();
  int kind = level_kind_for(sw.word, sw.isen, sw.hght);
  Ends e;
  bool need_ask = false;
  if (const int st = cross_operands(sw, items, delims, e, kind, need_ask); st != 0) return st;
  if (const int st = cross_ends(sw, items, e, need_ask); st != 0) return st;
  const Ends typed = e;
  if (take_levels(kind, 0, XSLVLLBL) != 0) return cross_refused();
  store_cross_ends(e);
  SECTDEF.ICRSST = LVLTIM.NLVL;
  SECTDEF.ITIMST = 1;  // a cross section is no time section
  DSPSTA.ISECPH = 1;
  plan_area();
  save_cross_section(typed);
  cross_points(counters);
  tell_ends_off_grid(typed.v);
  show_section('X', sw.reshow);
  return 1;
}

// ---------------------------------------------------------------- time section

bool read_time_file(float& lat, float& lon, bool take_kinds) {
  const auto recs = read_saved("TSCT.INF");
  if (recs.empty() || recs[0].size() < 2) return false;
  if (!saved_real(recs[0][0], lat) || !saved_real(recs[0][1], lon)) return false;
  if (recs.size() > 1 && take_kinds) {
    const auto& r = recs[1];
    int lk = 0, hk = 0;
    if (!r.empty() && saved_int(r[0], lk) && (lk == 1 || lk == 2 || lk == 3 || lk == 4 || lk == 10)) {
      LVLTIM.IULVL = static_cast<std::int16_t>(lk);
      if (r.size() > 1 && saved_int(r[1], hk) && (hk == 1 || hk == 2 || hk == 10)) {
        LVLTIM.IUTIM = static_cast<std::int16_t>(hk);
        if (r.size() > 4) {
          const std::string a = saved_text4(r[3]), b = saved_text4(r[4]);
          std::copy(a.begin(), a.end(), DSPSTA.CULVNM);
          std::copy(b.begin(), b.end(), DSPSTA.CUTMNM);
        }
      }
    }
  }
  if (recs.size() > 2 && !recs[2].empty()) SECTLBL[0] = saved_text4(recs[2][0]);
  return true;
}

// The preset hours of INITGRID.SPC (third record): false when unreadable.
bool preset_hours(std::vector<int>& hours, int& step) {
  TextFile f;
  std::string skip;
  if (f.open(resolve("USER\\INITGRID.SPC"), OpenStatus::Old) != IO_OK || !f.read_line(skip) ||
      !f.read_line(skip))
    return false;
  if (RDPLTM(2, f) != 0) return false;
  const int n = std::clamp(LVLTIM.NTIM, 0, 19);
  hours.assign(LVLTIM.ITIMLST, LVLTIM.ITIMLST + n);
  step = std::max<int>(LVLTIM.TINC, 1);
  return true;
}

// Hours of the axis that the open file does not hold are left out of the
// section (an empty column would stand between the hours drawn, and hours
// every 3 or 6 apart on an axis every 2 would draw nothing at all): the run
// log, the message line and a batch job's standard error say which.  So are
// hours at which the file holds only the map's geometry (a converted run
// whose first forecast hour is 6 keeps its latitudes and longitudes at hour
// 0): their column would be missing at every level.  Keeps in `axis` the
// hours the file holds (all of them when the file's hours cannot be
// listed); `geometry_only` tells whether such an hour was left out.
void drop_hours_not_in_file(std::vector<int>& axis, std::string& msg, bool& geometry_only) {
  msg.clear();
  geometry_only = false;
  std::vector<std::int16_t> have;
  if (GDFHRS(have, 1000) != 0 || have.empty()) return;
  // Only where some hour holds fields: a file whose lists say nothing of
  // its fields keeps every hour.
  std::vector<std::int16_t> bare;
  if (std::any_of(have.begin(), have.end(), [](std::int16_t h) { return hour_holds_fields(h); }))
    for (std::int16_t h : have)
      if (!hour_holds_fields(h)) bare.push_back(h);
  std::vector<int> kept, lacking, empty;
  for (int h : axis) {
    if (std::find(have.begin(), have.end(), h) == have.end())
      lacking.push_back(h);
    else if (std::find(bare.begin(), bare.end(), h) != bare.end())
      empty.push_back(h);
    else
      kept.push_back(h);
  }
  axis = std::move(kept);
  geometry_only = !empty.empty();
  // The axis runs last column first: the hours left out are said in the
  // order of time, each once.
  auto said = [](std::vector<int>& hours) {
    std::sort(hours.begin(), hours.end());
    hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
    std::string text;
    for (int h : hours) text += " " + std::to_string(h);
    return text;
  };
  if (!lacking.empty()) {
    const bool one = said(lacking).size() > 0 && lacking.size() == 1;
    msg = std::string(" TIME SECTION: ") + (one ? "HOUR" : "HOURS") + said(lacking) + (one ? " IS" : " ARE") +
          " NOT IN THE FILE";
  }
  if (!empty.empty()) {
    const std::string hours = said(empty);
    const bool one = empty.size() == 1;
    msg += (msg.empty() ? std::string(" TIME SECTION: ") : std::string("; ")) + (one ? "HOUR" : "HOURS") + hours +
           (one ? " HOLDS" : " HOLD") + " ONLY THE MAP'S GEOMETRY, NO FIELD";
  }
}

// Hours of the section, the working list's order (the last column's hour
// first); status 0, or 2 / 11 with the message given.  The preset list of
// hours is made an even axis from its first two hours' step; the hours of a
// user hour file and all hours of the file are those hours themselves, each
// a column (an even step of 2, 3 or 6 hours would put columns the file has
// no data for between those it has).  Hours the file lacks are then left
// out, said in `msg`; a list too long for the section arrays keeps every
// k-th hour, the first and the last.
int section_hours(int kind, int nlvl, std::vector<int>& axis, int& step_out, std::string& msg, bool& geometry_only) {
  std::vector<int> preset;
  int pstep = 1;
  msg.clear();
  const bool have_preset = preset_hours(preset, pstep);
  const bool rises = !have_preset || preset.size() < 2 || preset[0] < preset[1];
  std::vector<int> chosen, work;
  if (kind == 10) {
    if (DSPSTA.LSECCLR) SECTHDR[2] = SECTHDR[4];
    const std::string name(SECTHDR[2].trimmed());
    TextFile f;
    if (name.empty() || f.open(resolve(name), OpenStatus::Old) != IO_OK || RDPLTM(2, f) != 0) {
      refuse(" ****ERROR READING HOUR FILE " + name);
      return 2;
    }
    // The hours the user listed are the section's hours, each once and in
    // the order of time: an even axis from two of them would leave out
    // hours the list names (0 3 6 12 24 48 would be 0 24 48) or add hours
    // it does not (0 12 18 would gain 6).
    work.assign(LVLTIM.ITIMLST, LVLTIM.ITIMLST + std::clamp(LVLTIM.NTIM, 0, 19));
    std::sort(work.begin(), work.end(), std::greater<>());
    work.erase(std::unique(work.begin(), work.end()), work.end());
    if (!rises) std::reverse(work.begin(), work.end());
  } else if (kind == 2) {
    std::vector<Name4> recs;
    if (!read_list_file("CURRTIM.DSP", recs, 1000)) {
      refuse(" ****ERROR OPENING CURRTIM.DSP");
      return 11;
    }
    for (const Name4& r : recs) {
      int h = 0;
      if (!saved_int(std::string(r.trimmed()), h)) {
        refuse(" ****ERROR READING PARMETERS FROM CURRTIM.DSP");
        break;
      }
      work.push_back(h);
    }
    // Each hour once, the latest first (the earliest first when the preset
    // list falls: the section then runs backwards in time).
    std::sort(work.begin(), work.end(), std::greater<>());
    work.erase(std::unique(work.begin(), work.end()), work.end());
    if (!rises) std::reverse(work.begin(), work.end());
  } else {
    if (!have_preset) {
      refuse(" ****ERROR READING HOURS FROM INITGRID.SPC");
      return 2;
    }
    std::string picked;
    for (std::size_t k = 0; k < preset.size(); k += static_cast<std::size_t>(pstep)) {
      if (k > 0 && preset[k] == 0) break;
      chosen.push_back(preset[k]);
      picked += " " + std::to_string(preset[k]);
    }
    logline(" NTIM,TINC,TIM =" + num(static_cast<double>(chosen.size())) + num(pstep) + picked);
    work.assign(chosen.rbegin(), chosen.rend());
  }
  if (work.size() < 2) {
    refuse(" TIME SECTION NEEDS AT LEAST TWO FORECAST HOURS");
    return 2;
  }
  axis.clear();
  int step = 0;
  if (kind == 2 || kind == 10) {
    axis = work;
    if (kind == 2)
      for (std::size_t k = 1; k < axis.size(); ++k) step = std::gcd(step, std::abs(axis[k] - axis[k - 1]));
  } else {
    const int first = work[0], second = work[1], last = work.back();
    step = std::abs(first - second);
    if (step > 0) {
      if (second > first) {
        for (int h = 0; h <= last && axis.size() < 1000; h += step) axis.push_back(h);
      } else {
        for (int h = first; h > last && axis.size() < 999; h -= step) axis.push_back(h);
        axis.push_back(last);
      }
    }
  }
  if (axis.size() < 2 || axis.front() == axis.back()) {
    refuse(" TIME SECTION NEEDS AT LEAST TWO FORECAST HOURS");
    return 2;
  }
  drop_hours_not_in_file(axis, msg, geometry_only);
  // Columns: at most SECT_MAXPTS - 1, and N x NL values in one plane.
  const std::size_t most = static_cast<std::size_t>(
      std::max(2, std::min(SECT_MAXPTS - 1, SECT_PLANE / (nlvl + 1) - 1)));
  if (axis.size() > most) {
    std::size_t k = 2;
    auto thinned = [&](std::size_t kk) {
      std::vector<int> t;
      for (std::size_t i = 0; i < axis.size(); i += kk) t.push_back(axis[i]);
      if (t.back() != axis.back()) t.push_back(axis.back());
      return t;
    };
    std::vector<int> t = thinned(k);
    while (t.size() > most) t = thinned(++k);
    text_line(1, " TIME SECTION: " + std::to_string(axis.size()) + " HOURS THINNED TO EVERY " +
                     std::to_string(k) + "TH (" + std::to_string(t.size()) + ")");
    axis = std::move(t);
  }
  step_out = kind == 2 ? step : 0;
  return 0;
}

// ---------------------------------------------------------------- time section set-up

// Returned by a step when the point is to be asked for again.
constexpr int kAskAgain = -1;

// The point written on the line, of a station, or of the saved section;
// status 0 (need_ask when it is to be asked for), else the set-up's status.
int time_operands(const SectionWord& sw, std::span<const Item> items, std::span<const char> delims, float& lat,
                  float& lon, int& kind, bool& need_ask) {
  const std::string second(sw.second.trimmed());
  if (sw.numbers) {
    std::vector<float> v;
    const NumbersWanted want{2, " TIME SECTION POINT REFUSED", "POINT'S LAT/LON", " 40 100"};
    const Operands got = typed_numbers(sw, items, delims, want, v);
    if (got == Operands::Refused) return time_refused();
    need_ask = got == Operands::Ask;
    if (got == Operands::Taken) {
      lat = v[0];
      lon = v[1];
    }
    return 0;
  }
  if (sw.stations) {
    need_ask = sw.second.is_blank();
    if (need_ask) return 0;
    if (!station(second, lat, lon)) {
      refuse(" STATION NOT FOUND: " + second);
      return time_refused();
    }
    SECTLBL[0] = second.substr(0, 4);
    return 0;
  }
  const bool again = sw.word == Word("TIME");
  if (!again && !sw.second.is_blank() && station(second, lat, lon)) {
    SECTLBL[0] = second.substr(0, 4);
    return 0;
  }
  if (!DSPSTA.LTSDEF || !read_time_file(lat, lon, again)) return section_not_defined('T');
  if (again) kind = saved_level_kind(kind);
  return 0;
}

// The point asked for, as numbers or a station id.
Answer ask_time_point(const SectionWord& sw, const std::string& refusal, float& lat, float& lon) {
  if (sw.numbers) {
    std::vector<float> v;
    const Answer a = ask_numbers(2, "Input TIME SECTION lat/lon                 point or [CR] to quit->", "TSCT 41",
                                 refusal, " NOT A LAT/LON POINT: ", v);
    if (a == Answer::Taken) {
      lat = v[0];
      lon = v[1];
    }
    return a;
  }
  std::string id, second;
  const Answer a = ask_ids(
      "Input TIME SECTION 4 letter location station                 id or [CR] to "
      "quit ->",
      "TSTN 41", refusal, id, second);
  if (a != Answer::Taken) return a;
  if (id.empty() || !station(id, lat, lon)) {
    if (!id.empty()) refuse(" STATION NOT FOUND: " + id);
    return Answer::Stop;
  }
  SECTLBL[0] = id.substr(0, 4);
  return a;
}

// A point off the grid: asked for again where the line asked for it,
// refused where it is the saved section's.
int time_point_off_grid(const SectionWord& sw, std::span<const Item> items, float lon, std::string& off_hint) {
  off_hint = sign_hint(items, lon);
  if (sw.asks()) return kAskAgain;
  refuse(" TIME SECTION POINT IS OFF THE GRID" + off_hint);
  return time_refused();
}

// A time section draws between hours: with fewer than two of its hours in
// the file it would be an empty frame.  What is refused first, then the
// section's hours the file lacks and the hours it holds ("ONE HOUR IS NOT A
// TIME SECTION: HOURS ... ARE NOT IN THE FILE (HOURS IN THE FILE: 0)"): the
// reason stays whole on the window's message line.
void refuse_too_few_hours(int held, bool geometry_only, const std::string& hours_msg) {
  std::vector<std::int16_t> have;
  std::string file_hours;
  if (GDFHRS(have, 1000) == 0)
    for (const std::int16_t h : have) file_hours += " " + std::to_string(h);
  // (an hour of the map's geometry alone is in the file but no hour of the
  // section: the refusal says the section needs two hours)
  const std::string what = geometry_only ? " TIME SECTION NEEDS AT LEAST TWO FORECAST HOURS:" + hours_msg.substr(14)
                                         : (held == 1 ? " ONE HOUR IS NOT A" : " NO HOUR OF THE") + hours_msg;
  refuse(what + " (HOURS IN THE FILE:" + file_hours + ")");
}

// A section on the preset hours of a file that holds more hours with
// fields: which hours it leaves out, and the word that takes them all.
void tell_hours_left_out(const std::vector<int>& axis) {
  std::vector<std::int16_t> have;
  if (GDFHRS(have, 1000) != 0) return;
  const bool lists_fields = std::any_of(have.begin(), have.end(), [](std::int16_t h) { return hour_holds_fields(h); });
  std::vector<int> out;
  for (const std::int16_t h : have)
    if ((!lists_fields || hour_holds_fields(h)) && std::find(axis.begin(), axis.end(), h) == axis.end())
      out.push_back(h);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.empty()) return;
  // (a long run's many hours: the first and last few, and how many)
  std::string hours;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out.size() > 10 && k == 4) {
      hours += " ...";
      k = out.size() - 3;
      continue;
    }
    hours += " " + std::to_string(out[k]);
  }
  if (out.size() > 10) hours += " (" + std::to_string(out.size()) + " HOURS)";
  const bool one = out.size() == 1;
  const std::string note = std::string("TIME SECTION: THE PRESET HOURS OF USER/INITGRID.SPC ARE TAKEN; ") +
                           (one ? "HOUR" : "HOURS") + hours + " OF THE FILE " + (one ? "IS" : "ARE") +
                           " LEFT OUT - WRITE ATIM BEFORE THE SECTION (ATIM/TSCT 40 100) FOR ALL THE FILE'S HOURS";
  logline(" " + note);
  g_exec_hooks.wtqdxmsg(note);
  if (LAUTOMODE) keep_job_note(note);
}

// The section's hours of the hour kind, the hours left out said; status 0,
// else the set-up's status.
int take_hours(int hour_kind) {
  std::vector<int> axis;
  int step = 0;
  std::string hours_msg;
  bool geometry_only = false;
  const int hs = section_hours(hour_kind, LVLTIM.NLVL, axis, step, hours_msg, geometry_only);
  if (hs != 0) return hs == 11 ? 11 : time_refused();
  if (!hours_msg.empty()) g_exec_hooks.wtqdxmsg(trim(hours_msg));
  if (axis.size() < 2) {
    refuse_too_few_hours(static_cast<int>(axis.size()), geometry_only, hours_msg);
    return time_refused();
  }
  if (!hours_msg.empty()) {
    logline(hours_msg + " - LEFT OUT OF THE SECTION");
    if (LAUTOMODE) keep_job_note(std::string(trim(hours_msg)) + " - LEFT OUT OF THE SECTION");
  }
  LVLTIM.NTIM = static_cast<int>(axis.size());
  for (std::size_t k = 0; k < axis.size(); ++k)
    LVLTIM.ITIMLST[k] = static_cast<std::int16_t>(axis[axis.size() - 1 - k]);
  LVLTIM.TINC = static_cast<std::int16_t>(step);
  LVLTIM.IUTIM = static_cast<std::int16_t>(hour_kind);
  if (hour_kind == 1) tell_hours_left_out(axis);
  return 0;
}

// TSCT.INF: the point, the level and hour kinds, the station; and the
// point kept as the section's.
void save_time_section(float lat, float lon) {
  std::ostringstream inf;
  inf << num(lat) << num(lon) << "\n"
      << LVLTIM.IULVL << " " << LVLTIM.IUTIM << " " << LVLTIM.NLVL << " " << quoted({DSPSTA.CULVNM, 4}) << " "
      << quoted({DSPSTA.CUTMNM, 4}) << "\n"
      << quoted(SECTLBL[0].view()) << "\n";
  save_section("TSCT.INF", inf.str());
  SECTDEF.TLAT = lat;
  SECTDEF.TLON = lon;
  // The earth positions kept for a cross section's axis labels are not
  // this section's columns (its columns are hours): forget them, so that
  // its hours are labelled as when no cross section came before it.
  SECTPOS = SectionPositions{};
  SECTDEF.ICRSST = LVLTIM.NLVL;
  SECTDEF.ITIMST = LVLTIM.NTIM;
  DSPSTA.ISECPH = 1;
  plan_area();
}

// The point in the sub-area read, each column's position and the counters;
// status 0, kAskAgain, or the set-up's status.
int time_point(const SectionWord& sw, std::span<const Item> items, float lat, float lon, std::string& off_hint,
               std::span<int> counters) {
  float col = 0, row = 0;
  DSPSTA.CTCALC = true;
  grid_position(lat, lon, col, row);
  logline("XGRDPT,YGRDPT,IXS,IXE,IYS,IYE = " + num(std::fabs(col)) + num(std::fabs(row)) + num(GRIDHDR.IXS) +
          num(GRIDHDR.IXE) + num(GRIDHDR.JYS) + num(GRIDHDR.JYE));
  if (!(col >= GRIDHDR.IXS && col <= GRIDHDR.IXE && row >= GRIDHDR.JYS && row <= GRIDHDR.JYE)) {
    DSPSTA.CTCALC = false;
    logline("TSS: .. POINT IS OFF THE GRID");
    return time_point_off_grid(sw, items, lon, off_hint);
  }
  grid_position(lat, lon + 2.0f, DSPSTA.XSGEOM[5], DSPSTA.XSGEOM[6]);
  grid_position(lat, lon - 2.0f, DSPSTA.XSGEOM[7], DSPSTA.XSGEOM[8]);
  const float xp = col - static_cast<float>(GRIDHDR.IXS) + 1.0f;
  const float yp = row - static_cast<float>(GRIDHDR.JYS) + 1.0f;
  DSPSTA.CTCALC = false;
  logline("TSS: X/YTSPNT = " + num(xp) + num(yp));
  for (int k = 0; k < std::max(LVLTIM.NTIM, 1) && k < SECT_MAXPTS; ++k) {
    SECTPTS.XSLAT[k] = xp;
    SECTPTS.XSLON[k] = yp;
  }
  const int nlvl = LVLTIM.NLVL;
  counters[0] = nlvl + 1;
  counters[1] = LVLTIM.NTIM;
  counters[2] = std::max(static_cast<int>(1.7f * static_cast<float>(nlvl)), LVLTIM.NTIM) + 1;
  return 0;
}

// The section at a point on the display grid: levels, hours, the saved
// file, the point in the sub-area; status 0, kAskAgain, or the set-up's.
int time_at_point(const SectionWord& sw, std::span<const Item> items, int kind, int hour_kind, float lat, float lon,
                  std::string& off_hint, std::span<int> counters) {
  if (take_levels(kind, 1, TSLVLLBL) != 0) return time_refused();
  if (sw.reshow) DSPSTA.ISECPH = 3;
  if (const int hs = take_hours(hour_kind); hs != 0) return hs;
  save_time_section(lat, lon);
  return time_point(sw, items, lat, lon, off_hint, counters);
}

// Status 1 when set up, else 2 (11 when the file's hours cannot be listed).
int time_setup(std::span<Item> items, std::span<char> delims, std::span<int> counters) {
  const SectionWord sw = read_section_word(items, kTimeWords);
  begin_section(sw, "TIME", 5, TSLVLLBL, DSPSTA.LTIME);
  if (sw.second == "9999") return time_reset();
  int kind = level_kind_for(sw.word, sw.isen, sw.hght);
  if (DSPSTA.LALLTM) LVLTIM.IUTIM = 2;
  float lat = 0, lon = 0;
  bool need_ask = false;
  if (const int st = time_operands(sw, items, delims, lat, lon, kind, need_ask); st != 0) return st;
  if (DSPSTA.LALLTM) LVLTIM.IUTIM = 2;
  const int hour_kind = LVLTIM.IUTIM == 2 || LVLTIM.IUTIM == 10 ? LVLTIM.IUTIM : 1;
  std::string off_hint;  // a longitude written negative: west is positive
  for (int round = 0;; ++round) {
    if (need_ask) {
      if (round > MAX_ASKS) return time_refused();
      const std::string refusal = round > 0 ? " TIME SECTION POINT IS OFF THE GRID" + off_hint
                                            : incomplete(sw.word, sw.numbers ? "A LAT/LON POINT (2 NUMBERS)"
                                                                             : "A STATION ID");
      const Answer a = ask_time_point(sw, refusal, lat, lon);
      if (a == Answer::Reset) return time_reset();
      if (a == Answer::Stop) return time_refused();
      need_ask = false;
    }
    near_centre(lon);
    if (lat == CANCEL_LAT) return time_reset();
    if (!valid_point(lat, lon)) {
      const float point[4] = {lat, lon, lat, lon};
      refuse(" TIME SECTION POINT REFUSED: " + end_points_fault(point, false));
      return time_refused();
    }
    const int st = on_display_grid(lat, lon)
                       ? time_at_point(sw, items, kind, hour_kind, lat, lon, off_hint, counters)
                       : time_point_off_grid(sw, items, lon, off_hint);
    if (st == 0) break;
    if (st != kAskAgain) return st;
    need_ask = true;
  }
  show_section('T', sw.reshow);
  return 1;
}

}  // namespace

int section_default_commands(char kind, int nx, int ny) {
  if (g_section_defaults) return g_section_defaults(kind, nx, ny);
  logline(std::string(kind == 'T' ? "TIME" : "CROSS") +
          " SECTION FRAME NOT DRAWN - NO DEFAULT COMMAND SET RUNNER");
  return 0;
}

// Sections are drawn on the file's own grid: a custom grid in use is set
// aside for the set-up and stays aside while the section is shown (plan
// view takes it back); a set-up that leaves no section takes it back at once.
class CustomGridAside {
 public:
  CustomGridAside() {
    if (CSTMAP.LCSTMAP && g_exec_hooks.custom_grid_aside) g_exec_hooks.custom_grid_aside();
  }
  ~CustomGridAside() {
    const bool section = SECTDEF.ICRSST != 1 || SECTDEF.ITIMST != 1;
    if (!section && CSTMAP.LCSTASIDE && g_exec_hooks.custom_grid_back) g_exec_hooks.custom_grid_back();
  }
  CustomGridAside(const CustomGridAside&) = delete;
  CustomGridAside& operator=(const CustomGridAside&) = delete;
};

// A set-up run between the entry and the exit that restore what it must
// not keep; the counters are filled (scratch ones when too few are given).
int run_setup(char kind, std::span<Item> items, std::span<char> delims, std::span<int> counters) {
  const bool cross = kind == 'X';
  const char* name = cross ? "CrossSectionSetup" : "TimeSectionSetup";
  if (g_trace) logline(std::string(name) + " START");
  const CustomGridAside file_grid;
  const Entry e = enter();
  int fill[6] = {0, 0, 0, 0, 0, 0};
  const std::span<int> c = counters.size() >= (cross ? 6u : 3u) ? counters : std::span<int>(fill);
  const int status = cross ? cross_setup(items, delims, c) : time_setup(items, delims, c);
  leave(e, !cross);
  if (g_trace) logline(std::string(name) + " END " + std::to_string(status));
  return status;
}

int CRSSCTNSETUP(std::span<Item> items, std::span<char> delims, int /*item_count*/,
                 std::span<const Item> /*line_items*/, std::span<const char> /*line_delims*/,
                 std::span<float> /*stack*/, int /*nx*/, int /*ny*/, std::span<int> counters,
                 int& /*n*/) {
  return run_setup('X', items, delims, counters);
}

int TIMSCTNSETUP(std::span<Item> items, std::span<char> delims, int /*item_count*/,
                 std::span<const Item> /*line_items*/, std::span<const char> /*line_delims*/,
                 std::span<float> /*stack*/, int /*nx*/, int /*ny*/, std::span<int> counters,
                 int& /*n*/) {
  return run_setup('T', items, delims, counters);
}

void install_section_setups() {
  g_exec_hooks.crssctnsetup = CRSSCTNSETUP;
  g_exec_hooks.timsctnsetup = TIMSCTNSETUP;
}

bool section_end_on_grid(float lat, float lon) {
  if (!valid_point(lat, lon)) return false;
  near_centre(lon);
  return on_display_grid(lat, lon);
}

}  // namespace zv

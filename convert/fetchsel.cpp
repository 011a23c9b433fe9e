// The downloader's selection files: read, expanded for a run time, and the
// names a download may be written under.
#include "convert/fetchwx.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"

namespace zv::fetch {

namespace {

bool whole_number(const std::string& s, int lo, int hi, int& v) {
  if (s.empty() || s.size() > 8) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  v = std::stoi(s);
  return v >= lo && v <= hi;
}

}  // namespace

// Reads a selection file; "" or the first fault with its line number.
std::string read_selection(std::istream& in, Selection& s) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (n > 10000) return "more than 10000 lines";
    if (const auto h = line.find('#'); h != std::string::npos) line.erase(h);
    std::istringstream ws(line);
    std::vector<std::string> w;
    for (std::string x; ws >> x;) w.push_back(x);
    if (w.empty()) continue;
    const std::string key = upper(w[0]);
    const std::string at = "line " + std::to_string(n) + ": ";
    if (key == "FOLDER") {
      if (w.size() != 2) return at + "FOLDER takes one of WAFS, GRIB, MOS, OBS";
      s.folder = upper(w[1]);
      if (s.folder != "WAFS" && s.folder != "GRIB" && s.folder != "MOS" && s.folder != "OBS")
        return at + "FOLDER takes one of WAFS, GRIB, MOS, OBS";
    } else if (key == "RUN") {
      if (w.size() != 3 || !whole_number(w[1], 1, 24, s.run_every) || 24 % s.run_every != 0 ||
          !whole_number(w[2], 0, 240, s.run_delay))
        return at + "RUN takes the hours between runs (dividing 24) and the hours until a run is whole";
    } else if (key == "HOURS") {
      if (w.size() != 4 || !whole_number(w[1], 0, 9999, s.hour_first) || !whole_number(w[2], 0, 9999, s.hour_last) ||
          !whole_number(w[3], 1, 9999, s.hour_step) || s.hour_last < s.hour_first)
        return at + "HOURS takes the first, last and step of the forecast hours";
      s.hours_given = true;
    } else if (key == "RETRIES") {
      if (w.size() != 2 || !whole_number(w[1], 1, 10, s.retries)) return at + "RETRIES takes 1 to 10";
    } else if (key == "WAIT") {
      if (w.size() != 2 || !whole_number(w[1], 0, 600, s.wait_s)) return at + "WAIT takes 0 to 600 seconds";
    } else if (key == "MAXSIZE") {
      if (w.size() != 2 || !whole_number(w[1], 1, 100000, s.max_mb)) return at + "MAXSIZE takes 1 to 100000 MB";
    } else if (key == "MAXTIME") {
      if (w.size() != 2 || !whole_number(w[1], 10, 86400, s.max_time_s))
        return at + "MAXTIME takes 10 to 86400 seconds";
    } else if (key == "MINRATE") {
      if (w.size() != 3 || !whole_number(w[1], 1, 10000000, s.min_rate) || !whole_number(w[2], 5, 3600, s.min_rate_s))
        return at + "MINRATE takes bytes a second (1 to 10000000) and seconds (5 to 3600)";
    } else if (key == "GET") {
      if (w.size() != 3) return at + "GET takes an address and a file name";
      s.gets.push_back({w[1], w[2], n});
    } else {
      return at + "unknown keyword " + w[0];
    }
  }
  if (s.gets.empty()) return "no GET line";
  return {};
}

// The newest run whole at the UTC time now: runs every `every` hours, whole
// `delay` hours after their time.
RunTime newest_run(std::time_t now, int every, int delay) {
  std::time_t t = now - static_cast<std::time_t>(delay) * 3600;
  std::tm u{};
  gmtime_r(&t, &u);
  t -= static_cast<std::time_t>(u.tm_hour % every) * 3600 + u.tm_min * 60 + u.tm_sec;
  gmtime_r(&t, &u);
  return {u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour};
}

// YYYYMMDDHH; false when it is not a real time.
bool parse_run(const std::string& s, RunTime& r) {
  if (s.size() != 10) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  r = {std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)), std::stoi(s.substr(8, 2))};
  static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return r.mo >= 1 && r.mo <= 12 && r.da >= 1 && r.da <= mdays[r.mo - 1] && r.hr <= 23;
}

namespace {

std::string digits(int v, int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*d", n, v);
  return b;
}

std::string expand(std::string t, const RunTime& r, int fhour) {
  const std::pair<const char*, std::string> subs[] = {
      {"{YYYY}", digits(r.yr, 4)}, {"{YY}", digits(r.yr % 100, 2)}, {"{MM}", digits(r.mo, 2)},
      {"{DD}", digits(r.da, 2)},   {"{HH}", digits(r.hr, 2)},       {"{FFF}", digits(fhour, 3)},
      {"{FF}", digits(fhour, 2)}};
  for (const auto& [k, v] : subs)
    for (std::size_t p = t.find(k); p != std::string::npos; p = t.find(k, p + v.size())) t.replace(p, std::string(k).size(), v);
  return t;
}

bool has_hour(const std::string& t) {
  return t.find("{FFF}") != std::string::npos || t.find("{FF}") != std::string::npos;
}

// A name a download may be saved under: a plain file name of letters,
// digits and . _ - (no folder, no leading dot, no .part ending, which marks
// a download not yet whole).
bool safe_name(const std::string& n) {
  if (n.empty() || n.size() > 200 || n[0] == '.') return false;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return !(n.size() >= 5 && n.compare(n.size() - 5, 5, ".part") == 0);
}

// A name of the program's own files, which a download never replaces: the
// grid table of the GRIB folder, the settings and station tables, and the
// logs and locks the programs keep in the program folder (any case).
bool own_file_name(const std::string& n) {
  const std::string u = upper(n);
  for (const char* own : {"GRID.DAT", "ZORVCFG.DAT", "STNID.DAT", "MPFLTN.DAT", "GRIDGDS.DAT", "GRIDRCTY.DAT"})
    if (u == own) return true;
  const auto ends = [&](const char* e) { return u.size() >= 4 && u.compare(u.size() - 4, 4, e) == 0; };
  return ends(".LCK") || ends(".LOG") || ends(".LST") || ends(".CMD");
}

bool web_address(const std::string& u) {
  const std::string l = upper(u.substr(0, 8));
  return l.rfind("HTTP://", 0) == 0 || l.rfind("HTTPS://", 0) == 0;
}

}  // namespace

// The downloads a selection asks for at run r; "" or what is wrong.
std::string downloads(const Selection& s, const RunTime& r, std::vector<Download>& out) {
  // The count first: a selection asking for more than kMaxDownloads files
  // is refused before one is listed.
  long long count = 0;
  for (const Get& g : s.gets) {
    const bool hourly = has_hour(g.url) || has_hour(g.name);
    count += hourly && s.hours_given ? (s.hour_last - s.hour_first) / s.hour_step + 1 : 1;
    if (count > kMaxDownloads)
      return "line " + std::to_string(g.line) + ": the selection asks for more than " + std::to_string(kMaxDownloads) +
             " downloads (GET lines times forecast hours): narrow its HOURS or its GET lines";
  }
  out.reserve(out.size() + static_cast<std::size_t>(count));
  for (const Get& g : s.gets) {
    const bool hourly = has_hour(g.url) || has_hour(g.name);
    if (hourly && !s.hours_given)
      return "line " + std::to_string(g.line) + ": a forecast-hour placeholder needs a HOURS line";
    const int first = hourly ? s.hour_first : 0, last = hourly ? s.hour_last : 0;
    for (int f = first; f <= last; f += hourly ? s.hour_step : 1) {
      Download d{expand(g.url, r, f), expand(g.name, r, f)};
      if (!web_address(d.url)) return "line " + std::to_string(g.line) + ": not an http or https address: " + d.url;
      if (!safe_name(d.name))
        return "line " + std::to_string(g.line) + ": not a plain file name: " + d.name;
      if (own_file_name(d.name))
        return "line " + std::to_string(g.line) + ": " + d.name + " is a name of the program's own files, not one for a download";
      out.push_back(d);
    }
  }
  return {};
}

bool name_fits(std::string_view tmpl, std::string_view name) {
  if (tmpl.empty()) return name.empty();
  struct Place {
    const char* word;
    std::size_t least, most;
  };
  static const Place places[] = {{"{YYYY}", 4, 4}, {"{YY}", 2, 2}, {"{MM}", 2, 2}, {"{DD}", 2, 2},
                                 {"{HH}", 2, 2},   {"{FFF}", 3, 5}, {"{FF}", 2, 5}};
  for (const Place& p : places)
    if (tmpl.starts_with(p.word)) {
      for (std::size_t n = p.least; n <= p.most && n <= name.size(); ++n) {
        if (!std::isdigit(static_cast<unsigned char>(name[n - 1]))) break;
        if (name_fits(tmpl.substr(std::strlen(p.word)), name.substr(n))) return true;
      }
      return false;
    }
  return !name.empty() && name[0] == tmpl[0] && name_fits(tmpl.substr(1), name.substr(1));
}

}  // namespace zv::fetch

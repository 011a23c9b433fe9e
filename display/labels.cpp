// Title labels.
#include "display/labels.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/linestate.h"
#include "common/cdspknd.h"
#include "common/cntset.h"
#include "common/datetext.h"
#include "common/dsrs.h"
#include "common/dspopts.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/hooks_plot.h"
#include "common/hooks_product.h"
#include "common/lblsta.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/textutil.h"
#include "common/datafile.h"
#include "common/words.h"
#include "kit/kit.h"
#include "display/doqcon.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"

namespace zv {

namespace {

const char* const VERSION_TEXT = "V:ZRV-V6.29-T";

struct LabelState {
  bool first = true;
  bool names_ok = false;
  std::string names[11];  // VT FL LEVEL LAYER FILE LAT/LON From hPa FL LAYER HR FORECAST STNID
  LabelValues saved;      // LBLSAV
  bool pending = false;   // LBLPND
  LabelValues current;    // the current label values
  // How the last title lines written took the label requests: the mode
  // decided for them, the first row and the section's four values.
  int title_mode = 0;
  int title_row0 = 1;
  float title_at[4] = {0, 0, 0, 0};
};
LabelState& st() {
  static LabelState s;
  return s;
}

std::string nm(int k) { return std::string(rtrim(st().names[k - 1])); }

std::string iw(long v, int w) { return ffmt::I(v, w); }

// The date formatter's text for hour fhr, without trailing blanks.
std::string date_label(int style, int fhr) {
  std::string t(90, ' ');
  FMTDAT(style, fhr, t);
  return std::string(rtrim(t));
}

// A level code shown without one leading blank.
std::string code_text(const Name4& c) {
  std::string s(c.view());
  if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  return std::string(rtrim(s));
}

void split_names() {
  LabelState& s = st();
  std::vector<std::string> a, b;
  char r1 = '0', r2 = '0';
  PARSE1("VT,FL,LEVEL,LAYER,FILE,LAT/LON", 30, 6, 15, a, r1);
  PARSE1("From,hPa,FL LAYER,HR FORECAST,STNID", 35, 5, 15, b, r2);
  for (int k = 0; k < 6; ++k) s.names[k] = a[k];
  for (int k = 0; k < 5; ++k) s.names[6 + k] = b[k];
  s.names_ok = r1 == '0' && r2 == '0';
}

char file_char(int n) {
  if (n >= 0 && n <= 9) return static_cast<char>('0' + n);
  if (n >= 10 && n < 36) return static_cast<char>('A' + n - 10);
  return '*';
}

bool in_time_section() {
  std::int16_t mode = 1;
  char k = 'P', c = ' ';
  GETDSRS(mode, k, c);
  return mode == 3;
}
bool in_cross_section() {
  std::int16_t mode = 1;
  char k = 'P', c = ' ';
  GETDSRS(mode, k, c);
  return mode == 2;
}

void save_line(int line, int row, std::string_view text, bool lapp) {
  bool close = false;
  int ierr = 0;
  SAVLBL(line, row, text, lapp, close, ierr);
}

// The request words in the table: the first row of "LWT" into irow0, the
// default lines switched by "LND" and "LDE"; true when a request for a
// label text is among them.
bool request_words(int& irow0) {
  LblStaBlock& L = LBLSTA;
  bool others = false;
  for (int q = 0; q < std::min<int>(L.NLBLRQ, 12); ++q) {
    const Chars<3>& code = L.LBLCOD[q];
    if (code == Word("LWT")) irow0 = L.LBLNUM[q] > 0 ? L.LBLNUM[q] : 1;
    else if (code == WordStart("LND")) L.LLABEL = true;
    else if (code == WordStart("LDE")) L.LLABEL = false;
    else others = true;
  }
  return others;
}

bool text_request(const Chars<3>& code) {
  return !(code == Word("LWT") || code == WordStart("LND") || code == WordStart("LDE"));
}

// The requested label texts stored on their lines of the open page: mode 1
// each request's text (of the saved label values), mode 3 the refusal.
void write_requests(int mode, int irow0, float lat1, float lon1, float lat2, float lon2) {
  const LblStaBlock& L = LBLSTA;
  if (mode == 1) {
    for (int q = 0; q < std::min<int>(L.NLBLRQ, 12); ++q) {
      const Chars<3>& code = L.LBLCOD[q];
      if (!text_request(code)) continue;
      std::string t = compose_request(code.view(), lat1, lon1, lat2, lon2);
      if (!rtrim(t).empty()) save_line(L.LBLNUM[q], irow0, t, true);
    }
  } else if (mode == 3) {
    std::string t = "LABELS REQUESTED BUT NOT ALLOWED";
    int line = 0;
    for (int q = 0; q < std::min<int>(L.NLBLRQ, 12); ++q) {
      const Chars<3>& code = L.LBLCOD[q];
      if (!text_request(code)) continue;
      if (line == 0) line = L.LBLNUM[q];
      t += " " + std::string(code.trimmed());
    }
    t = pad(t, 90);
    save_line(std::max(line, 1), irow0, t, true);
    logline("wrtlbl: ************************************************");
    logline("wrtlbl: CALL SAVLBL 2");
    logline("wrtlbl: TXTVAL = " + t);
  }
}

// The closed label pages drawn into the text rows (and kept for the page
// file when one is being recorded).
void show_label_pages(int k) {
  if (PGSTA.IPGSTA == 1) SVGLBL();
  if (g_display_hooks.scrntxt) g_display_hooks.scrntxt("WRX", k);
  else draw_label_pages();
}

}  // namespace

// Only the tests call it: test reader: the label tests read the saved label values with it.
LabelValues& label_saved() { return st().saved; }
// Only the tests call it: test reader: the label tests read whether a label waits with it.
bool& label_pending() { return st().pending; }

std::string stat_value(float v) {
  const double a = std::fabs(v);
  char b[32];
  if ((v >= 100000.0f || v <= -10000.0f || a < 0.1) && !(a <= 1e-20)) {
    std::snprintf(b, sizeof b, "%9.2E", static_cast<double>(v));
  } else {
    std::snprintf(b, sizeof b, "%9.2f", static_cast<double>(v));
  }
  std::string s(b);
  if (s.size() > 9) return std::string(9, '*');
  return s;
}

std::string label_latlon(float lat, float lon) {
  // longitude brought into -180..180 (at most two turns), as LONGLIM does
  float lo = lon;
  if (lo < 988.0f)
    for (int k = 0; k < 2; ++k) {
      if (lo > 180.0f) lo -= 360.0f;
      else if (lo < -180.0f) lo += 360.0f;
    }
  // Whole degrees; an end between whole degrees keeps its tenths, so a
  // short section is named by the ends it has (10.5E, not 11E).
  auto magnitude = [](float v, float top, int width) {
    const double m = std::min(static_cast<double>(top), std::fabs(static_cast<double>(v)));
    const double tenths = std::round(m * 10.0) / 10.0;
    if (std::fabs(tenths - std::round(tenths)) < 1.0e-6) return iw(static_cast<int>(std::lround(tenths)), width);
    char b[16];
    std::snprintf(b, sizeof b, "%*.1f", width + 2, tenths);
    return std::string(b);
  };
  const LblStaBlock& L = LBLSTA;
  char lat_letter = L.CHEMI[(lat >= 0 ? L.IHEMI[0][0] : L.IHEMI[0][1]) - 1];
  char lon_letter = L.CHEMI[(lo >= 0 ? L.IHEMI[0][2] : L.IHEMI[0][3]) - 1];
  return magnitude(lat, 90.0f, 2) + lat_letter + "/" + magnitude(lo, 180.0f, 3) + lon_letter;
}

bool parse_label_record(std::string_view rec, LabelValues& v) {
  std::string r = pad(rec, 24);
  auto num = [&](std::size_t a, int& out) {
    std::string t(trim(r.substr(a, 4)));
    if (t.empty()) return false;
    char* end = nullptr;
    long x = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = static_cast<int>(x);
    return true;
  };
  if (!num(0, v.ihr1) || !num(5, v.ihr2) || !num(20, v.nfil)) return false;
  v.lvl1 = r.substr(10, 4);
  v.lvl2 = r.substr(15, 4);
  return true;
}

std::string compose_request(std::string_view code, float lat1, float lon1, float lat2, float lon2) {
  const LabelValues& v = st().saved;
  const LblStaBlock& L = LBLSTA;
  std::string t;
  if (code == Word("LTM")) {
    t = nm(1) + " " + date_label(0, v.ihr1);
    if (v.ihr2 != -999) {
      int h2 = v.ihr2;
      if (in_time_section()) {
        t = nm(1) + " " + date_label(0, static_cast<int>(std::lround(lat2)));
        h2 = static_cast<int>(std::lround(lon2));
      }
      t += "-" + date_label(0, h2);
    }
    // In a section the valid time takes the line that named the section's
    // ends (or point): they stay on it, after the time.
    if (in_cross_section()) t += "  " + label_latlon(lat1, lon1) + "=> " + label_latlon(lat2, lon2);
    else if (in_time_section()) t += "  " + label_latlon(lat1, lon1);
  } else if (code == Word("LPL")) {
    if (v.lvl2 == "-999") t = nm(3) + "=" + code_text(v.lvl1);
    else t = nm(4) + "=" + code_text(v.lvl1) + "/" + code_text(v.lvl2);
  } else if (code == Word("LFL")) {
    int i = -1, j = -1;
    for (int k = 0; k < L.NFLLST; ++k) {
      if (L.FLPRES[k] == v.lvl1.view()) i = i < 0 ? k : i;
      if (L.FLPRES[k] == v.lvl2.view()) j = j < 0 ? k : j;
    }
    if (i >= 0 && v.lvl2 == "-999") {
      t = nm(2) + " " + std::string(L.FLLEVL[i].trimmed()) + " (" + code_text(L.FLPRES[i]) + " " + nm(8) + ")";
    } else if (i >= 0 && j >= 0) {
      t = nm(9) + " " + std::string(L.FLLEVL[i].trimmed()) + "-" + std::string(L.FLLEVL[j].trimmed());
    } else {
      t = "NO FLIGHT LEVEL AVAILABLE";
    }
  } else if (code == Word("LLL")) {
    if (in_cross_section()) t = nm(6) + ": " + label_latlon(lat1, lon1) + "=>" + label_latlon(lat2, lon2);
    else if (in_time_section()) t = nm(6) + ": " + label_latlon(lat1, lon1);
  } else if (code == Word("LMN")) {
    t = std::string(GRIDHDR.IMODEL.view());
  } else if (code == Word("LFO")) {
    t = std::string(L.CTITLE.view().substr(0, std::clamp<std::size_t>(L.NLBTTL, 0, 80)));
  } else if (code == Word("LDN")) {
    t = nm(5) + "=" + std::string(FILINF.CURFIL.view());
  } else if (code == Word("LLN")) {
    if (v.ihr2 == -999 && !in_time_section() && !in_cross_section()) t = iw(v.ihr1, 3) + nm(10);
  } else if (code == Word("LFD")) {
    t = nm(7) + " " + date_label(2, 0);
  }
  return pad(t, 90);
}

void GETFNAM(std::string_view name, int& ifirst, int& ilast) {
  if (g_trace) logline("getfnam start");
  ifirst = 1;
  ilast = static_cast<int>(rtrim(name.substr(0, std::min<std::size_t>(40, name.size()))).size());
  if (g_trace) logline("getfnam end");
}

std::string default_line1(float lat1, float lon1, float lat2, float lon2) {
  const GridHdrBlock& g = GRIDHDR;
  int f1 = 1, f2 = 0;
  GETFNAM(FILINF.CURFIL.view(), f1, f2);
  const std::string fname(FILINF.CURFIL.view().substr(0, static_cast<std::size_t>(std::max(f2, 0))));
  const std::string model(g.IMODEL.view());
  const std::string tail = "::FIL" + std::string(1, file_char(FILINF.NUMFIL)) + "=" + fname;
  const std::string hours = " :FHR=" + iw(g.FHR, 4) + ":FHRS=" + iw(g.FHRS[0], 4) + "/" + iw(g.FHRS[1], 4);
  if (in_time_section()) {
    return model + ":Lat/Lon " + label_latlon(lat1, lon1) + "=>" + iw(std::lround(lat2), 3) + "/" +
           iw(std::lround(lon2), 3) + hours + tail;
  }
  if (in_cross_section()) {
    return model + ":Lat/Lon " + label_latlon(lat1, lon1) + "=> " + label_latlon(lat2, lon2) + hours + tail;
  }
  return model + ":LVL=" + std::string(g.LEVEL.view()) + ":LYR=" + std::string(g.LAYER[0].view()) + "/" +
         std::string(g.LAYER[1].view()) + hours + tail;
}

std::string default_line2(std::span<const Item> items, std::span<const char> delims) {
  const FilInfBlock& f = FILINF;
  char b[32];
  std::snprintf(b, sizeof b, "%4d/%2d/%2d/%2d", f.IRUNYR, f.IRUNMO, f.IRUNDY, f.IRUNHR);
  std::string cmd = g_exec_hooks.compress ? g_exec_hooks.compress(items, delims) : std::string();
  return std::string(b) + "--" + std::string(rtrim(cmd));
}

std::string statistics_line() {
  const CntSetBlock& c = CNTSET;
  // The four values stand in 9-character fields one after the other; a
  // negative value in exponent form fills its field to the first
  // character ("-1.72E-02") and would run into the value before it, so
  // such a field is set off by a blank of its own.
  std::string s = std::string(VERSION_TEXT) + "--N/X/MN/SD=";
  bool first = true;
  for (const float v : {c.AM, c.AX, c.AMEN, c.SDEV}) {
    const std::string f = stat_value(v);
    if (!first && !f.empty() && f.front() != ' ') s += ' ';
    s += f;
    first = false;
  }
  return s;
}

void WRTSTS(std::string& text, bool /*lapp*/, bool /*lnewpg*/, int imode) {
  if (g_trace) logline("wrtsts start");
  if (VERTXT.ISTATX != 0) {
    text = statistics_line();
    if (imode == 1) WTQDXLN(0, text.substr(0, 79));
    else save_line(3, 0, text, false);
  }
  if (g_trace) logline("wrtsts end");
}

void WRTDEF(std::span<const Item> items, std::span<const char> delims, int /*k*/, float lat1, float lon1,
            float lat2, float lon2, int irow0, std::string_view constant_note) {
  if (g_trace) logline("wrtdef start");
  std::string t = pad(default_line1(lat1, lon1, lat2, lon2), 200);
  save_line(1, irow0, t, false);
  t = pad(default_line2(items, delims), 200);
  save_line(2, irow0, t, false);
  WRTSTS(t, false, false, 0);
  // A field of one value says so under the title: its picture has no line.
  if (!constant_note.empty()) save_line(VERTXT.ISTATX != 0 ? 4 : 3, 0, pad(constant_note, 200), false);
  if (g_trace) logline("wrtdef end");
}

std::string fronts_title_line1() {
  const FilInfBlock& f = FILINF;
  int f1 = 1, f2 = 0;
  GETFNAM(f.CURFIL.view(), f1, f2);
  const std::string fname(f.CURFIL.view().substr(0, static_cast<std::size_t>(std::max(f2, 0))));
  char run[32];
  std::snprintf(run, sizeof run, "%4d/%2d/%2d/%2d", f.IRUNYR, f.IRUNMO, f.IRUNDY, f.IRUNHR);
  return "FIL" + std::string(1, file_char(f.NUMFIL)) + "=" + fname + "::RUN=" + run + "--FRNT";
}

void WRTFRNTLBL(int idraw, bool new_picture, std::string_view valid) {
  if (g_trace) logline("wrtfrntlbl start");
  if (idraw == 0) return;
  if (new_picture) REWLBL();
  save_line(1, 1, pad(fronts_title_line1(), 200), false);
  save_line(2, 1, pad(valid, 200), true);
  bool close = true;
  int ierr = 0;
  SAVLBL(0, 0, "", false, close, ierr);
  if (PGSTA.IPGSTA == 1) SVGLBL();
  if (g_display_hooks.scrntxt) g_display_hooks.scrntxt("WRX", 13);
  else draw_label_pages();
  if (g_trace) logline("wrtfrntlbl end");
}

void CLBLFLG() {
  if (g_trace) logline("clblflg start");
  LBLSTA.LBLGRD = false;
  LBLSTA.LBLMIX = false;
  LBLSTA.LLTXWAIT = false;
  LBLSTA.NLBLRQ = 0;
  lblgrid_restart();
  if (g_trace) logline("clblflg end");
}

void transfer_screen_texts() {
  std::int16_t imode = 1;
  for (int guard = 0; guard < 100000; ++guard) {
    int iline = 0;
    std::string text;
    GTMPLBL(imode, iline, text);
    if (imode == -2) break;
    save_line(std::max(iline, 1), 0, text, true);
    if (imode != 0) break;
  }
}

void draw_label_pages() {
  int imode = 1;
  for (int pages = 0; pages < 10000; ++pages) {
    int row0 = 0;
    bool llast = false, lend = false, lgot = false;
    std::int16_t ipage = 0;
    std::string text;
    GETLBL(imode, row0, llast, lend, lgot, ipage, text);
    int line = 0;
    while (lgot) {
      ++line;
      const int row = row0 + line;
      // The whole stored line: a section's first line, with its end points
      // to the tenth of a degree, runs past 80 characters and ends with the
      // file's name.
      if (row >= 1 && row <= 30) GRFTXT(row, 1, 2, rtrim(text));
      if (lend) break;
      GETLBL(imode, row0, llast, lend, lgot, ipage, text);
    }
    if (llast) break;
    imode = 2;
  }
}

static void probability_text(std::string_view field) {
  if (!ENSPRBLTY) return;
  std::ifstream in(resolve("ENSPROB.DSP"));
  if (!in) return;
  kit::str::skip_bom(in);
  char hb[16];
  std::snprintf(hb, sizeof hb, "%4d", static_cast<int>(GRIDHDR.FHR));
  const std::string hour(hb), name = pad(field.substr(0, std::min<std::size_t>(8, field.size())), 8);
  bool at_hour = false;
  for (std::string rec; std::getline(in, rec);) {
    rec = pad(rec, 50);
    if (!at_hour && rec.substr(0, 4) != hour) continue;
    at_hour = true;
    if (rec.substr(5, 8) != name) continue;
    const char kind = rec[19];
    const float upper = static_cast<float>(std::atof(rec.substr(21, 14).c_str()));
    const float lower = static_cast<float>(std::atof(rec.substr(35, 14).c_str()));
    char b[40];
    std::string t;
    if (kind == '1') {
      std::snprintf(b, sizeof b, "%10.3f", lower);
      t = std::string("Probability of event below lower limit  ") + b;
    } else if (kind == '2') {
      std::snprintf(b, sizeof b, "%10.3f", upper);
      t = std::string("Probability of event above upper limit  ") + b;
    } else if (kind == '3') {
      std::snprintf(b, sizeof b, "%10.3f%10.3f", lower, upper);
      t = std::string("Probability of event between lower and upper limits  ") + b;
    }
    if (!t.empty()) {
      const RowMetrics m = row_metrics();
      const int ntxrow = m.rowpix > 0 ? m.height / m.rowpix : 0;
      WTQDXLN(ntxrow - 2, t);
    }
    return;
  }
}

void WRTLBL(int idraw, std::span<const Item> items, std::span<const char> delims, int k, float lat1,
            float lon1, float lat2, float lon2, std::string_view constant_note) {
  LabelState& s = st();
  LblStaBlock& L = LBLSTA;
  if (g_trace)
    logline(std::string("wrtlbl start ") + (s.first ? "T" : "F") + " " + (L.LLTXWAIT ? "T" : "F") + " " +
            (s.pending ? "T" : "F"));
  // The first call splits the label-name table.
  if (s.first) {
    s.first = false;
    split_names();
  }
  // Screen texts waiting for the labels are moved onto the label page.
  if (L.LLTXWAIT) {
    if (g_display_hooks.scrntxt) g_display_hooks.scrntxt("TRX", k);
    else transfer_screen_texts();
  }
  // The items of the group whose labels are written.
  const int nitems = static_cast<int>(std::min(items.size(), delims.size()));
  int first = std::clamp(LBLSTAT.IITEM, 1, std::max(nitems, 1));
  int last = std::clamp(LBLSTAT.NITEM, 1, std::max(nitems, 1));
  if (nitems > 0 && delims[static_cast<std::size_t>(first - 1)] == '&' && first < last) ++first;
  // The labels wait for the group after an "&" only where that group is
  // still to come.  The groups of a command line run last first: there the
  // requests of any group wait for the line's first group, run last, whose
  // title lines are the picture's (an overlay's title lines would write
  // over labels written before them).
  const LineState& line = current_line();
  const bool line_goes_on = line.open && line.groups_left > 0;
  L.LBLNXT = nitems > 0 && delims[static_cast<std::size_t>(last - 1)] == '&' && !line.open;
  const bool C = L.LBLNXT && !L.LBLVEW;
  L.LBLVEW = false;
  // The label values: those saved by the last picture and those of this grid.
  const bool pending_in = s.pending;
  std::vector<std::string> recs = lblgrid_records();
  std::size_t r = 0;
  bool S = false, R = false;
  if (s.pending) {
    LabelValues v;
    if (r < recs.size() && parse_label_record(recs[r++], v)) {
      S = v == s.saved;
      s.saved = v;
      R = true;
    }
  } else {
    LabelValues v;
    if (r < recs.size() && parse_label_record(recs[r++], v)) {
      s.saved = v;
      R = true;
    }
  }
  for (; r < recs.size(); ++r) {
    LabelValues v;
    if (parse_label_record(recs[r], v)) s.current = v;
  }
  // The title lines, in the mode the saved and current values give
  // (replace, keep or add).
  int irow0 = 1;
  if (idraw != 0) {
    const bool others = request_words(irow0);
    int mode = 2;
    if (!L.LBLGRD) {
      if (!C && L.LBLMIX) mode = pending_in ? 1 : 3;
      else mode = 2;
    } else if (!C) {
      mode = (R && (!L.LBLMIX || S)) ? 1 : 3;
    } else {
      if (!R) mode = 3;
      else if (S) mode = 2;
      else mode = L.LBLMIX ? 3 : 1;
    }
    // Kept for the requests the line's groups run after this one leave to
    // the line's end (write_line_labels).
    s.title_mode = mode;
    s.title_row0 = irow0;
    const float at[4] = {lat1, lon1, lat2, lon2};
    std::copy(std::begin(at), std::end(at), std::begin(s.title_at));
    if (others && s.names_ok && !line_goes_on) write_requests(mode, irow0, lat1, lon1, lat2, lon2);
    // The default labels when no label word asked for others.
    if (!L.LLABEL) WRTDEF(items, delims, k, lat1, lon1, lat2, lon2, irow0, constant_note);
    bool close = true;
    int ierr = 0;
    SAVLBL(0, 0, "", false, close, ierr);
    show_label_pages(k);
    line_titled();
  }
  // Whether the next picture's labels wait, and the requests of later groups kept.
  if (!L.LBLGRD) s.pending = L.LBLMIX && pending_in;
  else s.pending = L.LBLMIX ? (S && R) : R;
  LBLSTAT.NITEM = std::max(first - 1, 1);
  {
    // The requests waiting for a later group of the line stay.
    const LblStaBlock kept = L;
    CLBLFLG();
    if (line_goes_on) {
      L.NLBLRQ = kept.NLBLRQ;
      std::copy(std::begin(kept.LBLCOD), std::end(kept.LBLCOD), std::begin(L.LBLCOD));
      std::copy(std::begin(kept.LBLNUM), std::end(kept.LBLNUM), std::begin(L.LBLNUM));
    }
  }
  // The probability text of an ensemble probability word.
  if (!items.empty()) probability_text(items[0].view());
  if (g_trace) logline("####### wrtlbl end");
}

void write_line_labels() {
  LabelState& s = st();
  LblStaBlock& L = LBLSTA;
  if (L.NLBLRQ <= 0) return;
  int irow0 = s.title_row0;
  const bool others = request_words(irow0);
  if (others && s.names_ok) {
    // The lines the requests take start afresh, as when they are written
    // before the default lines.
    std::vector<int> lines;
    for (int q = 0; q < std::min<int>(L.NLBLRQ, 12); ++q)
      if (text_request(L.LBLCOD[q])) lines.push_back(L.LBLNUM[q]);
    if (s.title_mode != 2 && reopen_last_page(lines)) {
      write_requests(s.title_mode, irow0, s.title_at[0], s.title_at[1], s.title_at[2], s.title_at[3]);
      bool close = true;
      int ierr = 0;
      SAVLBL(0, 0, "", false, close, ierr);
      show_label_pages(13);
    }
  }
  CLBLFLG();
}

}  // namespace zv

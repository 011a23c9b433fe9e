// The status line and the status bar.
#include "display/status.h"

#include <cstdio>

#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_product.h"
#include "common/navflags.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "data/lists.h"
#include "kit/kit.h"

namespace zv {

namespace {

const char* const MONTHS[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const DAYS[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// 0 Sunday .. 6 Saturday (Gregorian calendar).
int weekday(int y, int m, int d) {
  static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Formatted integer of width w; asterisks when it does not fit.
std::string iw(long v, int w) {
  char b[32];
  std::snprintf(b, sizeof b, "%*ld", w, v);
  std::string s(b);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return s;
}

// Writes s after the last non-blank character of line plus gap blanks.
void append_after(std::string& line, std::size_t gap, std::string_view s) {
  line = std::string(rtrim(line));
  line += std::string(gap, ' ');
  line += s;
}

const char* const TEMPLATE = "LEVEL=, LAYER=, FHR=, FHRS=, FIL=, MODEL=";

}  // namespace

char parse_items(std::string_view text, int count, std::size_t ilen, std::string* out) {
  std::string t(rtrim(text));
  char res = '0';
  int n = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t c = t.find(',', start);
    std::string part = t.substr(start, c == std::string::npos ? std::string::npos : c - start);
    std::string item(ltrim(part));
    if (n < count) {
      if (item.size() > ilen) {
        res = '1';
        item.resize(ilen);
      }
      out[n] = pad(item, ilen);
    }
    ++n;
    if (c == std::string::npos) break;
    start = c + 1;
  }
  if (n != count) res = '2';
  return res;
}

std::string date_text(int style, int fhr) {
  if (FILINF.IRUNYR < 1 || FILINF.IRUNMO < 1 || FILINF.IRUNMO > 12) return {};
  int yr = 0, mo = 0, da = 0, hr = 0;
  GTPLTTIM(fhr, yr, mo, da, hr);
  if (mo < 1 || mo > 12) return "DATE FORMAT ERROR";
  char date[32];
  std::snprintf(date, sizeof date, "%2d %s %4d", da % 100, MONTHS[mo - 1], yr);
  char hh[8];
  std::snprintf(hh, sizeof hh, "%02d", hr % 100);
  if (style == 0) {
    if (yr < 1901) return "DATE FORMAT ERROR";
    return std::string(hh) + " UTC " + DAYS[weekday(yr, mo, da)] + " " + date;
  }
  if (style == 2) return std::string(hh) + " UTC " + date;
  return date;
}

void GETDSRS(char& kind, char& code) {
  if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) kind = 'P';
  else if (SECTDEF.ITIMST == 1) kind = 'X';
  else kind = 'T';
  const int v = GRDSUB.ISBSKP;
  if (v >= 0 && v <= 9) code = static_cast<char>('0' + v);
  else if (v >= 10 && v <= 15) code = '*';
  else if (v == 16) code = 'A';
  else if (v == 32) code = 'B';
  else if (v == 64) code = 'C';
  else if (v == 128) code = 'D';
  else if (v == 256) code = 'E';
}

void WTSPECLN() {
  if (g_trace) logline("wtspecln start");
  CSPECLN = TEMPLATE;
  std::string names[6];
  const char res = parse_items(TEMPLATE, 6, 8, names);
  if (res != '0') {
    logline(std::string("MESSAGE 16: ") + res);
    NSPECLN = static_cast<int>(rtrim(CSPECLN.view()).size());
    if (g_trace) logline("wtspecln end");
    return;
  }
  auto nm = [&](int k) {
    std::string_view t = rtrim(names[k]);
    return std::string(t.empty() ? std::string_view(" ") : t);
  };
  const GridHdrBlock& g = GRIDHDR;
  char kind = 'P', code = ' ';
  GETDSRS(kind, code);
  std::string s = nm(0) + std::string(g.LEVEL.view()) + " " + nm(1) + std::string(g.LAYER[0].view()) +
                  "/" + std::string(g.LAYER[1].view()) + " " + nm(2) + iw(g.FHR, 4) + " " + nm(3) +
                  iw(g.FHRS[0], 4) + "/" + iw(g.FHRS[1], 4) + "  " + nm(4) + iw(FILINF.NUMFIL, 2) +
                  " " + nm(5) + std::string(g.IMODEL.view());
  append_after(s, 2, pad(date_text(3, 0), 11));
  append_after(s, 1, std::string{kind, '/', code});
  append_after(s, 1, FILINF.CURFIL.view().substr(0, 44));
  CSPECLN = s;  // cut at 200
  NSPECLN = static_cast<int>(rtrim(CSPECLN.view()).size());
  if (ICLIMO == 0) {
    if (g_display_hooks.statusbar) g_display_hooks.statusbar();
    else WRITESTATUSBAR();
  }
  if (g_trace) logline("wtspecln end");
}

void WRITESTATUSBAR() {
  if (g_trace) logline("WriteStatusBar start");
  if (!kit::started()) return;
  kit::select_window(kit::ROOT_WINDOW);
  if (NSPECLN != 0) kit::set_status_text(1, rtrim(CSPECLN.view()));
  else
    kit::set_status_text(1, pad(" LEVEL=****  LAYER=****/****  FHR=***  FHRS=***/***  MODEL=****   ", 92));
  kit::select_window(PANELS.IWINCUR);
  if (g_trace) logline("WriteStatusBar end");
}

}  // namespace zv

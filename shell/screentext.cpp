#include "shell/screentext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "common/runlog.h"
#include "shell/interp_services.h"
#include "shell/textutil.h"
#include "shell/tokenise.h"

namespace zv {

namespace {

void put_row(int row, std::string_view text) {
  std::string t(text.substr(0, std::min<std::size_t>(text.size(), 80)));
  if (row < 4) t = pad(t, 80);
  else t = std::string(rtrim(t));
  interp_services().GRFTXT(row, t);
}

}  // namespace

void SCRNTXT(std::string_view kind, int line, const Item* items, const char* dlm, int count) {
  auto& sv = interp_services();
  if (g_trace)
    logline("SCRNTXT start " + std::string(kind) + " " + std::to_string(line) + " " +
            std::to_string(LBLSTA.LBLLEN));
  Chars<132> saved = LBLSTA.CLABEL;
  (void)saved;
  std::string k(kind.substr(0, std::min<std::size_t>(kind.size(), 3)));
  if (k == "LTX") LBLSTA.LLTXWAIT = true;
  if (k == "TXT" || k == "LTX") {
    std::string t(80, ' ');
    std::string_view i1 = items[0].view();
    for (std::size_t j = 0; j < 5; ++j) t[j] = i1[5 + j];
    t[5] = dlm[0];
    int n = std::clamp(count, 1, 17);
    for (int i = 2; i <= n; ++i) {
      std::size_t col = 7 + 11 * static_cast<std::size_t>(i - 2);  // 1-based
      for (std::size_t j = 0; j < 10 && col - 1 + j < 80; ++j)
        t[col - 1 + j] = items[i - 1][j];
      if (col + 9 < 80) t[col + 9] = dlm[i - 1];
    }
    t = ljust(t, 80);
    if (k == "LTX") {
      sv.STMPLBL(std::max(line, 1), t);
      return;
    }
  }
  if (k == "TXT" || k == "WRX") {
    sv.WTQDXLN(0, std::string(80, ' '));
    int L = std::clamp(line, 1, 29);
    if (k == "TXT") {
      put_row(std::min(L + 1, 30), RAWTXT.view().substr(0, 80));
      return;
    }
    int row = L;
    for (int pass = 1; pass <= 2; ++pass) {
      for (int guard = 0; guard < 1000; ++guard) {
        std::string text;
        int st = 0;
        sv.GETLBL(pass, text, st);
        if (st == 2) return;
        if (st == 1) break;
        LBLSTA.CLABEL = text;
        LBLSTA.LBLLEN = static_cast<std::int16_t>(rtrim(LBLSTA.CLABEL.view()).size());
        row = std::min(row + 1, 30);
        if (LBLSTA.LBLLEN > 0) put_row(row, LBLSTA.CLABEL.view().substr(0, 80));
      }
    }
    return;
  }
  for (int guard = 0; guard < 100000; ++guard) {
    std::string text;
    int st = 0;
    sv.GTMPLBL(text, st);
    if (st == -2) break;
    int s2 = 0;
    sv.SAVLBL(text, s2);
    if (s2 != 0) break;
  }
}

void IDAYMON(int year, int month, int& days) {
  static const int dm[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) {
    days = 0;
    return;
  }
  days = dm[month - 1];
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && leap) days = 29;
}

void DAYNAMID(int year, int month, int day, int& dayno) {
  if (year < 1901) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " CANNOT FIND DAY NAME.  EARLIEST,CURRENT YEAR= %5d%5d", 1901, year);
    interp_services().WTQDXLN(0, buf);
    interp_services().TWAIT(-3);
    dayno = 0;
    return;
  }
  int d = 3;  // 1 January 1901 was a Tuesday
  for (int y = 1901; y < year; ++y) {
    int feb = 0;
    IDAYMON(y, 2, feb);
    d += feb == 29 ? 2 : 1;
    if (d > 7) d -= 7;
  }
  int before = 0;
  for (int m = 1; m < month && m <= 12; ++m) {
    int n = 0;
    IDAYMON(year, m, n);
    before += n;
  }
  int r = d + (before + day) % 7 - 1;
  if (r > 7) r -= 7;
  if (r == 0) r = 7;
  dayno = r;
}

void FMTDAT(int style, int fhr, std::string& text) {
  static bool first = true;
  static std::vector<std::string> words, months, days;
  static bool bad = false;
  const std::size_t len = text.empty() ? 80 : text.size();
  if (first) {
    first = false;
    char f1 = '0', f2 = '0', f3 = '0';
    PARSE1("ANALYSIS,H GUESS,UTC", 20, 3, 10, words, f1);
    PARSE1("JAN,FEB,MAR,APR,MAY,JUN,JUL,AUG,SEP,OCT,NOV,DEC", 47, 12, 8, months, f2);
    PARSE1("SUN,MON,TUE,WED,THU,FRI,SAT", 27, 7, 8, days, f3);
    bad = f1 != '0' || f2 != '0' || f3 != '0';
  }
  if (bad) {
    text = pad("DATE FORMAT ERROR", len);
    return;
  }
  int yr = 0, mo = 0, dy = 0, hr = 0;
  if (!interp_services().GTPLTTIM(fhr, yr, mo, dy, hr) || yr < 1 || mo < 1 || mo > 12) {
    text = std::string(len, ' ');
    return;
  }
  char hh[8];
  std::snprintf(hh, sizeof hh, "%02d", hr % 100);
  std::string t;
  if (style == 0) {
    int dn = 0;
    DAYNAMID(yr, mo, dy, dn);
    if (dn < 1) {
      text = pad("DATE FORMAT ERROR", len);
      return;
    }
    if (fhr == -1) {
      t = std::string(rtrim(words[0])) + " " + hh + " " + std::string(rtrim(words[2]));
    } else if (fhr < -1) {
      int a = -fhr;
      std::string one = a >= 10 ? "*" : std::to_string(a);
      t = one + std::string(rtrim(words[1])) + " " + hh + " " + std::string(rtrim(words[2]));
    } else {
      t = std::string(hh) + " " + std::string(rtrim(words[2])) + " " +
          std::string(rtrim(days[static_cast<std::size_t>(dn - 1)])).substr(0, 3);
    }
  } else if (style == 2) {
    t = std::string(hh) + " " + std::string(rtrim(words[2]));
  }
  char date[32];
  std::snprintf(date, sizeof date, "%2d %s %4d", dy % 100,
                std::string(rtrim(months[static_cast<std::size_t>(mo - 1)])).substr(0, 3).c_str(), yr);
  std::string out = t.empty() ? std::string(date) : t + " " + date;
  text = pad(out, len);
}

void INKEY32(char& key, char& key2) {
  int c1 = 0, c2 = 0;
  interp_services().read_key(c1, c2);
  key = static_cast<char>(c1);
  key2 = (c1 == 0 || c1 == 224) ? static_cast<char>(c2) : ' ';
}

void DIRIKEYS(int& code, int& extended) {
  int c1 = 0, c2 = 0;
  interp_services().read_key(c1, c2);
  if (c1 == 0 || c1 == 224) {
    code = c2;
    extended = 1;
  } else {
    code = c1;
    extended = 0;
  }
}

void GETCHAR(int keep_case, std::string& code) {
  static const int alt[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int guard = 0; guard < 1000; ++guard) {
    code = "  ";
    int c1 = 0, c2 = 0;
    interp_services().read_key(c1, c2);
    if (c1 != 0 && c1 != 224) {
      if (c1 == 13) code = "RE";
      else if (c1 == 8) code = "BS";
      else if (c1 == 9) code = "TB";
      else if (c1 == 27) code = "4F";
      else {
        char c = static_cast<char>(c1);
        if (keep_case != 1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        code = std::string(1, c) + " ";
      }
      return;
    }
    code = "NA";
    if (c2 == 15) code = "BT";
    else if (c2 == 133) code = "BF";
    else if (c2 == 134) code = "CF";
    else if (c2 >= 59 && c2 <= 68) code = std::string(1, c2 == 68 ? '0' : static_cast<char>('1' + c2 - 59)) + "F";
    else if (c2 == 71) code = "HO";
    else if (c2 == 72) code = "UA";
    else if (c2 == 73) code = "UP";
    else if (c2 == 75) code = "LA";
    else if (c2 == 77) code = "RA";
    else if (c2 == 79) code = "EN";
    else if (c2 == 80) code = "DA";
    else if (c2 == 81) code = "DP";
    else if (c2 == 82) code = "IN";
    else if (c2 == 83) code = "DE";
    else if (c2 >= 84 && c2 <= 93) code = std::string(1, c2 == 93 ? '0' : static_cast<char>('1' + c2 - 84)) + "S";
    else
      for (int k = 0; k < 26; ++k)
        if (alt[k] == c2) code = std::string("A") + static_cast<char>('A' + k);
    if (code != "NA") return;
    logline("GETCHAR: KEY NOT AVAILABLE");  // the bell, then the next key
  }
}

void WRTSTR(std::string_view, int, int, int) {}

void PRTMXN(const float*, int, int, int, int, int) { interp_services().BLQDXLN(0); }

void BLKWHT() {
  if (g_trace) logline("blkwht start");
  if (g_trace) logline("blkwht end");
}

}  // namespace zv

/*
 * Turns a forecast hour, counted from the run time in FILINF, into a calendar date and a padded
 * date text. FMTDAT takes the date from GTPLTTIM, the weekday from DAYNAMID for style 0, and its
 * words from tables built on first use. FILINF must hold the run's date before GTPLTTIM or FMTDAT
 * is called.
 */
#include "common/datetext.h"

#include <cstdio>
#include <vector>

#include "common/filinf.h"
#include "common/hooks_data.h"
#include "common/runlog.h"
#include "common/text.h"
#include "common/textutil.h"

namespace zv {

namespace {

bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_days(long long y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && leap(y) ? 29 : d[m - 1];
}

// Leap years from year 1 up to and including y (y >= 0).
long long leaps_through(long long y) { return y / 4 - y / 100 + y / 400; }

// The word tables of the date texts, split once from their comma lists.
struct DateWords {
  std::vector<std::string> words, months, days;
  bool ok = false;
  DateWords() {
    char f1 = '0', f2 = '0', f3 = '0';
    PARSE1("ANALYSIS,H GUESS,UTC", 20, 3, 10, words, f1);
    PARSE1("JAN,FEB,MAR,APR,MAY,JUN,JUL,AUG,SEP,OCT,NOV,DEC", 47, 12, 8, months, f2);
    PARSE1("SUN,MON,TUE,WED,THU,FRI,SAT", 27, 7, 8, days, f3);
    // The tables are built once, so a failed split makes every later FMTDAT call give the error
    // text.
    ok = f1 == '0' && f2 == '0' && f3 == '0';
  }
};

const DateWords& date_words() {
  static const DateWords w;
  return w;
}

std::string word(const std::vector<std::string>& list, std::size_t k) {
  return std::string(rtrim(list[k]));
}

}  // namespace

void GTPLTTIM(int fhr, int& yr, int& mo, int& da, int& hr) {
  yr = FILINF.IRUNYR;
  mo = FILINF.IRUNMO;
  da = FILINF.IRUNDY;
  // A negative fhr marks an analysis or guess and leaves the run time unshifted.
  const long long c = fhr < 0 ? FILINF.IRUNHR : static_cast<long long>(FILINF.IRUNHR) + fhr;
  // The date stays unnormalised here; the range check in FMTDAT then turns it into the error text.
  if (mo < 1 || mo > 12 || c < 0) {
    hr = static_cast<int>(c);
    return;
  }
  hr = static_cast<int>(c % 24);
  long long d = da + c / 24;
  long long y = yr;
  // Run 30 JAN 12 UTC with fhr 36: c is 48, so hr is 0 and d is 32, which passes January's 31 and
  // becomes 1 FEB.
  while (d > month_days(y, mo)) {
    d -= month_days(y, mo);
    if (++mo > 12) {
      mo = 1;
      ++y;
    }
  }
  da = static_cast<int>(d);
  yr = static_cast<int>(y);
}

void IDAYMON(int year, int month, int& days) { days = month_days(year, month); }

// Gives 1 for Sunday to 7 for Saturday, or 0 after a message for years before 1901.
void DAYNAMID(int year, int month, int day, int& dayno) {
  if (year < 1901) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " CANNOT FIND DAY NAME.  EARLIEST,CURRENT YEAR= %5d%5d", 1901, year);
    g_data_hooks.wtqdxln(0, buf);
    g_data_hooks.twait(-3);
    dayno = 0;
    return;
  }
  // 1 January 1901 was a Tuesday (3); each ordinary year moves the weekday
  // of 1 January on by one, each leap year by two.
  const long long y = year;
  // For 2024: 123 years plus 30 leap days is 153, so jan1 is 155 % 7 + 1 = 2, a Monday.
  const long long shift = (y - 1901) + leaps_through(y - 1) - leaps_through(1900);
  const int jan1 = static_cast<int>((2 + shift) % 7) + 1;
  int before = 0;
  for (int m = 1; m < month && m <= 12; ++m) before += month_days(year, m);
  // r lies between 0 and 12, so one correction by 7 is enough. 1 March 2024: before is 60, 61 % 7
  // is 5, r is 6, a Friday.
  int r = jan1 + (before + day) % 7 - 1;
  if (r > 7) r -= 7;
  if (r <= 0) r += 7;
  dayno = r;
}

void FMTDAT(int style, int fhr, std::string& text) {
  // The size of text on entry sets the width, so callers must size it first or get 80.
  const std::size_t len = text.empty() ? 80 : text.size();
  const DateWords& w = date_words();
  if (!w.ok) {
    text = pad("DATE FORMAT ERROR", len);
    return;
  }
  int yr = 0, mo = 0, dy = 0, hr = 0;
  GTPLTTIM(fhr, yr, mo, dy, hr);
  if (yr < 1) {
    text = std::string(len, ' ');
    return;
  }
  if (mo < 1 || mo > 12 || dy < 1 || dy > month_days(yr, mo) || hr < 0 || yr > 9999) {
    text = pad("DATE FORMAT ERROR", len);
    return;
  }
  char hh[8];
  std::snprintf(hh, sizeof hh, "%02d", hr % 100);
  const std::string utc = word(w.words, 2);
  std::string t;
  if (style == 0) {
    int dn = 0;
    DAYNAMID(yr, mo, dy, dn);
    if (dn < 1) {
      text = pad("DATE FORMAT ERROR", len);
      return;
    }
    if (fhr == -1) {
      t = word(w.words, 0) + " " + hh + " " + utc;
    } else if (fhr < -1) {
      // With fhr -6 and run hour 12 the text starts "6H GUESS 12 UTC"; ten hours or more show as
      // "*".
      const long long a = -static_cast<long long>(fhr);
      const std::string one = a >= 10 ? "*" : std::to_string(a);
      t = one + word(w.words, 1) + " " + hh + " " + utc;
    } else {
      t = std::string(hh) + " " + utc + " " + word(w.days, static_cast<std::size_t>(dn - 1)).substr(0, 3);
    }
  } else if (style == 2) {
    t = std::string(hh) + " " + utc;
  }
  char date[32];
  std::snprintf(date, sizeof date, "%2d %s %4d", dy % 100,
                word(w.months, static_cast<std::size_t>(mo - 1)).substr(0, 3).c_str(), yr);
  // Styles other than 0 and 2 leave t empty and give the date alone.
  text = pad(t.empty() ? std::string(date) : t + " " + date, len);
}

}  // namespace zv

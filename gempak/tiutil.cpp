/*
 * Turns date and grid-time text into integers and back, steps dates backwards and completes
 * partial times. Results come back through reference arguments and failures as a status in iret.
 * The longest path is TG_FULL: it puts the first or last time in place of a leading word, has
 * TI_STAN (through TI_FORM) fill the gaps in the date, decodes the joined text with TG_CTOI and
 * writes it out again with TG_ITOC. The one piece of state kept between calls is the last text
 * TG_CTOI decoded, which all its callers share.
 */
#include "gempak/tiutil.h"

#include <cstdio>

#include "common/datetext.h"
#include "common/st_util.h"

namespace zv {

namespace {

using st_detail::field;
using st_detail::put;

// Checks of month, day, hour (0-24) and minute (0-60); the later field wins.
// The day is judged only against a valid month.
int check_fields(int month, int day, int ndays, int hour, int minute) {
  // Month 13 together with minute 61 returns -11. Hour 24 and minute 60 both pass.
  int iret = 0;
  if (month < 1 || month > 12) iret = -8;
  else if (day < 1 || day > ndays) iret = -9;
  if (hour < 0 || hour > 24) iret = -10;
  if (minute < 0 || minute > 60) iret = -11;
  return iret;
}

std::string upper(std::string_view s) {
  std::string r;
  int ier = 0;
  ST_LCUC(s, r, ier);
  return r;
}

// An empty string counts as blank too, since nothing in it differs from a blank or tab.
bool blank(std::string_view s) { return s.find_first_not_of(" \t", 0) == std::string_view::npos; }

// The last grid time decoded with success; have tells the untouched start state from a remembered
// text.
struct Memory {
  bool have = false;
  std::string text;
  GridTime3 value{0, 0, 0};
};
Memory& memory() {
  static Memory m;
  return m;
}

}  // namespace

void TI_YY24(int iyy, int& iyyy, int& iret) {
  iret = 0;
  iyyy = iyy;
  if (iyy < 0 || (iyy >= 100 && iyy <= 999)) {
    iret = -7;
  } else if (iyy <= 20) {
    iyyy = iyy + 2000;
  } else if (iyy <= 99) {
    iyyy = iyy + 1900;
  }
}

void TI_DAYM(int iyear, int imon, int& iday, int& iret) {
  iret = imon < 1 || imon > 12 ? -8 : 0;
  IDAYMON(iyear, imon, iday);
}

// The place of the slash picks the layout: 6 for YYMMDD, 8 for YYYYMMDD. "990315/1230" gives 1999,
// 3, 15, 12, 30, and characters after the minutes are ignored. On failure idtarr stays all zeros.
void TI_CTOI(std::string_view dattim, DateTime5& idtarr, int& iret) {
  idtarr = {0, 0, 0, 0, 0};
  iret = 0;
  int len = 0, ier = 0;
  ST_LSTR(dattim, len, ier);
  const std::string t(dattim.substr(0, static_cast<std::size_t>(len)));
  const std::size_t slash = t.find('/');
  // Both statuses start as failures, so a text whose slash fits neither layout is refused below
  // although ST_NUMB never ran.
  int idate = 0, itime = 0, ie1 = -2, ie2 = -2;
  if (len < 11) {
    iret = -1;
    return;
  }
  if (slash == 6) {
    ST_NUMB(t.substr(0, 6), idate, ie1);
    ST_NUMB(t.substr(7, 4), itime, ie2);
  } else if (len >= 13 && slash == 8) {
    ST_NUMB(t.substr(0, 8), idate, ie1);
    ST_NUMB(t.substr(9, 4), itime, ie2);
  }
  if (ie1 != 0 || ie2 != 0) {
    iret = -1;
    return;
  }
  // A negative number would leave negative quotients and remainders in the split below, so it
  // stops here.
  if (idate < 0) iret = -7;
  if (itime < 0) iret = -10;
  if (iret != 0) return;
  int year = idate / 10000;
  const int month = (idate % 10000) / 100, day = idate % 100;
  const int hour = itime / 100, minute = itime % 100;
  int ndays = 0;
  TI_DAYM(year, month, ndays, ier);
  int y4 = 0;
  TI_YY24(year, y4, ier);
  if (ier != 0) iret = -7;
  const int r = check_fields(month, day, ndays, hour, minute);
  if (r != 0) iret = r;
  if (iret != 0) return;
  idtarr = {y4, month, day, hour, minute};
}

void TI_ITOC(const DateTime5& idtarr, std::string& dattim, int& iret) {
  if (dattim.empty()) dattim.assign(11, ' ');
  put(dattim, "");
  iret = 0;
  int ndays = 0, ier = 0;
  TI_DAYM(idtarr[0], idtarr[1], ndays, ier);
  // Only the last two digits of the year reach the text: 1999, 3, 5, 6, 0 and 99, 3, 5, 6, 0 both
  // give "990305/0600".
  const int yy = idtarr[0] % 100;
  if (yy < 0) iret = -7;
  const int r = check_fields(idtarr[1], idtarr[2], ndays, idtarr[3], idtarr[4]);
  if (r != 0) iret = r;
  if (iret != 0) return;
  char b[32];
  std::snprintf(b, sizeof b, "%06d/%04d", yy * 10000 + idtarr[1] * 100 + idtarr[2],
                idtarr[3] * 100 + idtarr[4]);
  put(dattim, b);
}

void TI_CDTM(int idate, int itime, std::string& dattim, int& iret) {
  const DateTime5 a{idate / 10000, (idate % 10000) / 100, idate % 100, itime / 100, itime % 100};
  TI_ITOC(a, dattim, iret);
}

void TI_IDTM(std::string_view dattim, int& idate, int& itime, int& iret) {
  DateTime5 a{};
  TI_CTOI(dattim, a, iret);
  if (iret != 0) {
    idate = 0;
    itime = 0;
    return;
  }
  // The century is dropped again here, so "19990305/0600" comes back as 990305 and 600.
  idate = (a[0] % 100) * 10000 + a[1] * 100 + a[2];
  itime = a[3] * 100 + a[4];
}

void TI_YYMD(int idate, int& iyyyymmdd, int& iret) {
  int y4 = 0;
  TI_YY24(idate / 10000, y4, iret);
  // 990305 becomes 19990305. Month and day are carried over unchecked, and a date with a bad year
  // is handed back as it came.
  iyyyymmdd = iret == 0 ? y4 * 10000 + idate % 10000 : idate;
}

// The status is dropped, so a date whose year TI_YY24 refuses returns unchanged with no sign of
// it.
int TG_YYMD(int idate) {
  int r = 0, ier = 0;
  TI_YYMD(idate, r, ier);
  return r;
}

// Subtracts minutes, then hours, then whole days, borrowing from the next unit. 2000-03-01 00:30
// less 90 minutes: the minute becomes 0, the hour -1 turns into 23 with one day borrowed, and the
// day steps back to February 29. On failure outdt is not written.
void TI_SUBM(const DateTime5& idtarr, int nmin, DateTime5& outdt, int& iret) {
  iret = 0;
  if (nmin < 0) {
    iret = -16;
    return;
  }
  int ndays = 0, ier = 0;
  TI_DAYM(idtarr[0], idtarr[1], ndays, ier);
  int year = 0;
  TI_YY24(idtarr[0], year, ier);
  if (ier != 0) iret = -7;
  if (idtarr[1] < 1 || idtarr[1] > 12) iret = -8;
  else if (idtarr[2] < 1 || idtarr[2] > ndays) iret = -9;
  if (iret != 0) return;
  int days = nmin / 1440;
  const int hours = (nmin / 60) % 24;
  const int mins = nmin % 60;
  int month = idtarr[1], day = idtarr[2], hour = idtarr[3], minute = idtarr[4] - mins;
  // With its borrow hsub is at most 24, so for an hour of 0 or more a single borrowed day is
  // enough.
  int hsub = hours;
  if (minute < 0) {
    minute += 60;
    ++hsub;
  }
  hour -= hsub;
  if (hour < 0) {
    hour += 24;
    ++days;
  }
  for (; days > 0; --days) {
    if (day == 1) {
      if (--month < 1) {
        month = 12;
        --year;
      }
      // Writes the length of the month just entered straight into day, which is its last day.
      // Month and year must already be stepped back.
      TI_DAYM(year, month, day, ier);
    } else {
      --day;
    }
  }
  // The year was stepped in four digits so that January 1 of year 0 goes from 2000 to 1999; a
  // two-digit input gets two digits back, here 99.
  outdt = {idtarr[0] < 100 ? year % 100 : year, month, day, hour, minute};
}

void TI_SUBD(const DateTime5& idtarr, DateTime5& outdt, int& iret) {
  TI_SUBM(idtarr, 1440, outdt, iret);
}

void TI_FORM(std::string_view dattim, std::string& newdt, int& iret) {
  put(newdt, "");
  iret = 0;
  const std::string t = field(upper(dattim), 20);
  int len = 0, ier = 0;
  ST_LSTR(t, len, ier);
  const std::string s = t.substr(0, static_cast<std::size_t>(len));
  if (s == "LAST") {
    put(newdt, "LAST");
    return;
  }
  if (blank(s)) {
    iret = -1;
    return;
  }
  std::string date, time;
  const std::size_t slash = s.find('/');
  // Without a slash the digits are a time: "12" means hour 12 with the date left blank.
  if (slash == std::string::npos) {
    time = s;
  } else {
    date = s.substr(0, slash);
    time = s.substr(slash + 1);
  }
  auto digits = [](const std::string& p) {
    return p.find_first_not_of("0123456789") == std::string::npos;
  };
  // A part longer than its 8-character field is refused rather than cut.
  if (!digits(date) || !digits(time) || date.size() > 8 || date.size() == 7 || time.size() > 8) {
    iret = -1;
    return;
  }
  if (date.size() == 8) date = date.substr(2);
  // An odd count of digits means a leading zero was left off: "5" becomes day "05". The size check
  // above leaves at most six digits, so the padding count below cannot go negative.
  if (date.size() % 2 == 1) date = "0" + date;
  date = std::string(6 - date.size(), ' ') + date;
  if (time.size() % 2 == 1) time = "0" + time;
  put(newdt, date + "/" + field(time, 8));
}

void TI_STAN(std::string_view dattim, std::string_view defdt, std::string& newdt, int& iret) {
  std::string f(15, ' ');
  TI_FORM(dattim, f, iret);
  if (iret != 0) return;
  if (f.substr(0, 4) == "LAST" && blank(f.substr(4))) {
    put(newdt, defdt.substr(0, std::min<std::size_t>(defdt.size(), 11)));
    return;
  }
  const std::string d = field(defdt, 11);
  std::string r = f.substr(0, 11);
  // Blanks in date and hour come from the default, but blank minutes become 00. "12" with the
  // default "990305/0645" gives "990305/1200".
  for (std::size_t i = 0; i < 9; ++i)
    if (r[i] == ' ') r[i] = d[i];
  for (std::size_t i = 9; i < 11; ++i)
    if (r[i] == ' ') r[i] = '0';
  put(newdt, r);
}

void TG_IFTM(char ftype, std::string_view ftime, int& iftime, int& iret) {
  iftime = 0;
  iret = 0;
  int len = 0, ier = 0;
  ST_LSTR(ftime, len, ier);
  // An empty forecast returns 0 before the type letter is looked at, so a plain date with a blank
  // letter passes.
  if (len == 0) return;
  if (len >= 6) {
    iret = -2;
    return;
  }
  int n = 0;
  ST_INTG(ftime.substr(0, static_cast<std::size_t>(len)), n, ier);
  if (ier != 0 || n < 0) {
    iret = -3;
    return;
  }
  // Up to three digits are hours, and four or five already include minutes. For type F, "024"
  // gives 102400 and "02430" gives 102430.
  if (len <= 3) n *= 100;
  int code = 0;
  switch (ftype) {
    case 'A': code = 0; break;
    case 'F': code = 1; break;
    case 'G': code = 2; break;
    case 'I': code = 3; break;
    default: iret = -2; return;
  }
  iftime = code * 100000 + n;
}

void TG_CFTM(int ifcast, char& ftype, std::string& ftime, int& iret) {
  ftype = ' ';
  put(ftime, "");
  iret = 0;
  if (ifcast < 0) {
    iret = -3;
    return;
  }
  static const char letters[4] = {'A', 'F', 'G', 'I'};
  const int type = ifcast / 100000;
  if (type > 3) {
    iret = -2;
    return;
  }
  ftype = letters[type];
  char b[16];
  // Adding 100000 forces a leading 1, which keeps the zeros after it; the cuts below skip that 1.
  // 2400 gives "024" and 2430 gives "02430".
  std::snprintf(b, sizeof b, "%6d", 100000 + ifcast % 100000);
  const std::string s(b);
  put(ftime, ifcast % 100 == 0 ? s.substr(1, 3) : s.substr(1, 5));
}

void TG_ITOC(const GridTime3& intdtf, std::string& gdattm, int& iret) {
  if (gdattm.empty()) gdattm.assign(20, ' ');
  put(gdattm, "");
  iret = 0;
  // Three zeros stand for no time and give blank text with success, matching what TG_CTOI returns
  // for blank text.
  if (intdtf[0] == 0 && intdtf[1] == 0 && intdtf[2] == 0) return;
  std::string dt(11, ' ');
  TI_CDTM(intdtf[0], intdtf[1], dt, iret);
  if (iret != 0) {
    iret = -1;
    return;
  }
  if (intdtf[2] == 0) {
    put(gdattm, dt);
    return;
  }
  char c = ' ';
  std::string ft(5, ' ');
  TG_CFTM(intdtf[2], c, ft, iret);
  if (iret != 0) {
    put(gdattm, dt);
    return;
  }
  int len = 0, ier = 0;
  ST_LSTR(ft, len, ier);
  put(gdattm, dt + c + ft.substr(0, static_cast<std::size_t>(len)));
}

// Takes date and time as the valid time and goes back by the forecast length. 990305, 600, 102400
// becomes 990304, 600, 102400; the type written is F whatever came in.
void TG_VTOF(const GridTime3& intdtf, GridTime3& outdtf, int& iret) {
  iret = 0;
  const int f = intdtf[2] % 100000;
  const int hours = f / 100, mins = f % 100;
  DateTime5 d{intdtf[0] / 10000, (intdtf[0] % 10000) / 100, intdtf[0] % 100, intdtf[1] / 100,
              intdtf[1] % 100};
  int minute = d[4] - mins, hour = d[3];
  if (minute < 0) {
    minute += 60;
    --hour;
  }
  hour -= hours;
  while (hour < 0) {
    hour += 24;
    DateTime5 prev{};
    int ier = 0;
    TI_SUBD(d, prev, ier);
    if (ier == 0) d = prev;
  }
  outdtf = {d[0] * 10000 + d[1] * 100 + d[2], hour * 100 + minute, 100000 + f};
}

void TG_CTOI(std::string_view gdattm, GridTime3& intdtf, int& iret) {
  Memory& m = memory();
  const std::string t = field(gdattm, 20);
  // The comparison uses the text as field returns it, before the letter is changed to upper case.
  if (m.have && t == m.text) {
    intdtf = m.value;
    iret = 0;
    return;
  }
  intdtf = {0, 0, 0};
  iret = 0;
  if (blank(t)) return;
  char letter = t[11];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const bool valid_time = letter == 'V';
  if (valid_time) letter = 'F';
  int ifcst = 0;
  TG_IFTM(letter, t.substr(12, 8), ifcst, iret);
  if (iret != 0) return;
  int idate = 0, itime = 0;
  TI_IDTM(t.substr(0, 11), idate, itime, iret);
  if (iret != 0) {
    iret = -1;
    return;
  }
  GridTime3 r{idate, itime, ifcst};
  if (valid_time) {
    GridTime3 o{};
    int ier = 0;
    TG_VTOF(r, o, ier);
    r = o;
  }
  intdtf = r;
  // Stored only here, after full success, so a failed or blank text never replaces the remembered
  // one.
  m.have = true;
  m.text = t;
  m.value = r;
}

void TG_FULL(std::string_view gdattm, std::string_view firstm, std::string_view lasttm,
             std::string& fulltm, int& iret) {
  put(fulltm, "");
  iret = 0;
  std::string t = field(upper(gdattm), 20);
  int len = 0, ier = 0;
  ST_LSTR(t, len, ier);
  std::string s = t.substr(0, static_cast<std::size_t>(len));
  if (blank(s)) {
    iret = -1;
    return;
  }
  if (s == "FIRST") {
    put(fulltm, firstm);
    return;
  }
  if (s == "LAST") {
    put(fulltm, lasttm);
    return;
  }
  const std::string first11 = field(firstm, 11), last = field(lasttm, 20);
  auto is_type = [](char c) { return c == 'A' || c == 'G' || c == 'F' || c == 'V' || c == 'I'; };
  // The words must be tested before the bare type letter, because FIRST itself begins with F. A
  // text such as "F12" takes its date and time from the last time.
  if (s.size() > 5 && s.rfind("FIRST", 0) == 0 && is_type(s[5]))
    s = first11 + s.substr(5);
  else if (s.size() > 4 && s.rfind("LAST", 0) == 0 && is_type(s[4]))
    s = last.substr(0, 11) + s.substr(4);
  else if (is_type(s[0]))
    s = last.substr(0, 11) + s;
  std::size_t p = std::string::npos;
  for (char c : {'A', 'F', 'G', 'V', 'I'}) {
    p = s.find(c);
    if (p != std::string::npos) break;
  }
  // Without a letter the time is type A at hour 0, whose forecast integer is 0, so TG_ITOC writes
  // the date and time alone.
  char letter = 'A';
  std::string fcst = "00", dt = s;
  if (p != std::string::npos) {
    letter = s[p];
    fcst = field(s.substr(p + 1), 8);
    dt = s.substr(0, p);
  }
  std::string stan(11, ' ');
  TI_STAN(dt, last.substr(0, 11), stan, iret);
  if (iret != 0) return;
  if (blank(fcst)) fcst = last.substr(12, 8);
  const std::string joined = field(stan, 11) + letter + field(fcst, 5);
  GridTime3 g{};
  TG_CTOI(joined, g, iret);
  if (iret != 0) return;
  TG_ITOC(g, fulltm, iret);
}

void TG_ITOF(const GridTime3& intdtf, std::array<int, 2>& iftime, int& iret) {
  iret = 0;
  if (intdtf[2] == 0) {
    iftime = {intdtf[0], intdtf[1]};
    return;
  }
  // Packs month, day, year and time into one word: 990305 at 1200 gives 305991200. With two-digit
  // years the largest, 1231992359, still fits an int.
  iftime = {(intdtf[0] % 10000) * 1000000 + (intdtf[0] / 10000) * 10000 + intdtf[1], intdtf[2]};
}

void TG_FTOI(const std::array<int, 2>& iftime, GridTime3& intdtf, int& iret) {
  iret = 0;
  if (iftime[0] == -9999 && iftime[1] == -9999) {
    iret = -9999;
    return;
  }
  if (iftime[0] == -9999) {
    intdtf = {-9999, iftime[1], 0};
    return;
  }
  // The packed form starts at 101000000 for January 1, while a plain date has at most eight
  // digits, so size alone tells them apart. 305991200 gives w 30599, then 990305 and 1200.
  if (iftime[0] > 99999999) {
    const int w = iftime[0] / 10000;
    intdtf = {(w % 100) * 10000 + w / 100, iftime[0] % 10000, iftime[1]};
    return;
  }
  intdtf = {iftime[0], iftime[1], 0};
}

}  // namespace zv

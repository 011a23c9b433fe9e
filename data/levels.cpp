/*
 * Steps the current forecast hour and level code along the lists in CURRTIM.DSP and CURRLEV.DSP,
 * sorts raw level codes and reads an hour from a typed word. Both steppers read their list anew on
 * each call, find the current value as a 1-based position, move it by n and clamp it to the list.
 * SETLVL steps through what ORDERLEVELSFC makes of its file, or through the default pressures when
 * LLVLFL is set. Both also write to the shared LVLTIM block: SETFHR the entry count, SETLVL the
 * ordered codes.
 */
#include "data/levels.h"

#include <cstdio>
#include <string>

#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/lvltim.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/words.h"
#include "data/lists.h"
#include "common/textutil.h"

namespace zv {

namespace {

// Whole number of a code (blanks ignored); false when any other character
// is not a digit or there is no digit.
bool code_number(std::string_view c, int& v) {
  v = 0;
  bool any = false;
  bool neg = false;
  for (char ch : c) {
    if (ch == ' ') continue;
    // A minus sign is taken only before the first digit; after one it falls through to the digit
    // test and fails the code.
    if (ch == '-' && !any) {
      neg = true;
      continue;
    }
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
    any = true;
  }
  if (neg) v = -v;
  return any;
}

// True for a code that is no plain pressure: its first column is one of the letters, or its last
// column is not a digit, as in " SFC".
bool passed_over(const Name4& c, const char* letters) {
  for (const char* p = letters; *p; ++p)
    if (c[0] == *p) return true;
  return c[3] < '0' || c[3] > '9';
}

}  // namespace

const std::vector<Name4>& default_pressure_list() {
  static const std::vector<Name4> list = [] {
    std::vector<Name4> l;
    // Gives (1050 - 75) / 25 + 1 = 40 entries; SETLVL uses 40 as the length of this list, so the
    // two must change together.
    for (int p = 1050; p >= 75; p -= 25) l.emplace_back(rjust(std::to_string(p), 4));
    return l;
  }();
  return list;
}

void SETFHR(char dir, int n, std::int16_t& hour, int& status) {
  if (g_trace) logline("setfhr start ");
  std::vector<Name4> recs;
  if (!read_list_file("CURRTIM.DSP", recs, 1000)) {
    // Without the list file both hour and status keep the caller's values.
    if (g_trace) logline("setfhr end");
    return;
  }
  LVLTIM.NTIM = static_cast<int>(recs.size());
  std::vector<int> hours;
  for (const Name4& r : recs) {
    int v = 0;
    if (!code_number(r.view(), v)) {
      // Not a number (the "????" of an empty list): the hour stays.
      std::printf(" ****ERROR READING PARMETERS FROM LVTM\n");
      logline(" ****ERROR READING PARMETERS FROM LVTM");
      status = 2;
      return;
    }
    hours.push_back(v);
  }
  const int ntim = static_cast<int>(hours.size());
  if (ntim == 0) {
    status = 2;
    return;
  }
  // Position of the hour in the list, counted from 1; 0 means not listed. Of equal entries the
  // last one wins.
  int c = 0;
  for (int i = 0; i < ntim; ++i)
    if (hours[i] == hour) c = i + 1;
  if (c > 0) {
    if (dir == '+') c += n;
    else if (dir == '-') c -= n;
  } else if (dir == '+') {
    // From an hour that is not listed, "+n" counts from the first later hour.
    int first_later = 0;
    for (int i = 0; i < ntim && first_later == 0; ++i)
      if (hours[i] > hour) first_later = i + 1;
    // With hours 0 6 12 18 and hour 7, the first later hour is entry 3, so "+1" gives 3 + 1 - 1 =
    // 3, hour 12. Past the last hour the result exceeds ntim and is clamped below.
    c = first_later == 0 ? ntim + n : first_later + n - 1;
  } else if (dir == '-') {
    c = (ntim == 1 ? (hour > hours[0] ? 1 : 0) : 0) - n;
  }
  // The status is taken before the clamp: a step beyond an end reports 2, yet the hour still
  // becomes that end's entry.
  status = (c < 1 || c > ntim) ? 2 : 0;
  c = std::max(1, std::min(c, ntim));
  hour = static_cast<std::int16_t>(hours[c - 1]);
  if (g_trace) logline("setfhr end");
}

void SETLVL(char dir, int n, Name4& level, int& status) {
  Name4 code = level;
  std::vector<Name4> recs;
  if (!read_list_file("CURRLEV.DSP", recs, 1000)) {
    std::fprintf(stderr, " ****ERROR OPENING CURRLEV.DSP\n");
    logline(" ****ERROR OPENING CURRLEV.DSP");
    return;
  }
  std::vector<Name4> ordered;
  int q = 0, second = 0;
  // The ordered list runs from the ground to lower pressures, so "+" moves up: from 850 in SFC
  // 1000 850 500, "+1" gives 500.
  ORDERLEVELSFC(recs, static_cast<int>(recs.size()), ordered, q, second);
  for (int i = 0; i < q && i < 1000; ++i) LVLTIM.LVL[i] = ordered[i];
  const std::vector<Name4>* list = nullptr;
  int d = 0, count = 0;
  if (LLVLFL) {
    list = &default_pressure_list();
    count = 40;
  } else if (q >= 1) {
    list = &ordered;
    count = q;
  }
  if (list)
    for (int i = 0; i < count; ++i)
      if ((*list)[i].view() == code.view()) d = i + 1;
  int f = d;
  if (dir == '+') f = d + n;
  else if (dir == '-') f = d - n;
  status = (f < 1 || f > count) ? 2 : 0;
  // With no list count is 0 and f becomes 1; the test of count before the list is indexed keeps
  // that from reading an empty list.
  f = std::max(1, std::min(f, count));
  const char k = code[0];
  // A code with one of these letters in column 1 moves by 5 in its own number, whatever n is:
  // "Y095" with "+" becomes "Y100". The ground code " SFC" starts with a blank and so goes by the
  // list.
  if (k == 'I' || k == 'H' || k == 'S' || k == 'Y' || k == 'E' || k == 'W' || k == 'P') {
    int v = 0;
    if (!code_number(code.sub(2, 4), v)) return;  // not a number: the code stays
    if (dir == '+') v += 5;
    else if (dir == '-') v -= 5;
    std::string num = std::to_string(v);
    if (num.size() > 3) num = "***";
    std::string body = rjust(num, 3);
    // Leading blanks become zeros to keep the three-digit form: 90 is "090".
    if (body[0] == ' ') body[0] = '0';
    if (body[1] == ' ') body[1] = '0';
    code[1] = body[0];
    code[2] = body[1];
    code[3] = body[2];
  } else if (list && count >= 1) {
    code = (*list)[f - 1];
  }
  level = code;
}

void ORDERLEVELSFC(const std::vector<Name4>& codes, int count, std::vector<Name4>& out, int& nout,
                   int& second) {
  if (g_trace) logline("orderlevelSFC start");
  out.clear();
  second = 0;
  count = std::min<int>(count, static_cast<int>(codes.size()));
  for (const Name4& c : codes)
    if (c.view() == " SFC") out.push_back(c);
  // Each code is parsed once here; -1 marks those that are no pressure and can match no value in
  // the loop below.
  std::vector<int> val(static_cast<std::size_t>(std::max(count, 0)), -1);
  for (int i = 0; i < count; ++i) {
    int v = 0;
    if (!passed_over(codes[i], "BEHIMPSUWYZ") && code_number(codes[i].view(), v)) val[i] = v;
  }
  // Counting down from 1000 sorts without a comparison: equal codes are all kept, values outside 1
  // to 1000 drop out, and the text is rebuilt right-justified.
  for (int a = 1000; a >= 1; --a)
    for (int i = 0; i < count; ++i)
      if (val[i] == a) out.emplace_back(rjust(std::to_string(a), 4));
  nout = static_cast<int>(out.size());
  if (g_trace) logline("orderlevelSFC end");
}

void ORDERLEVELNONBL(const std::vector<Name4>& codes, int count, std::vector<Name4>& out,
                     std::vector<int>& values, int& nout, int& second) {
  if (g_trace) logline("orderlevelnbl start");
  out.clear();
  values.clear();
  second = 0;
  count = std::min<int>(count, static_cast<int>(codes.size()));
  const bool section = DSPSTA.ISCTKND > 1;
  for (int a = 1000; a >= 1; --a) {
    for (int i = 0; i < count; ++i) {
      const Name4& c = codes[i];
      if (passed_over(c, "BEHIMPSUWYZ")) continue;
      // For a section the tens digit must be 0 or 5, so 850 stays and 925 goes. The cap of 24
      // keeps the highest pressures, since the outer loop counts down.
      if (section && (out.size() >= 24 || (c[2] != '0' && c[2] != '5'))) continue;
      int v = 0;
      if (!code_number(c.view(), v)) continue;
      if (v >= 10 && v == a) {
        out.emplace_back(rjust(std::to_string(a), 4));
        values.push_back(a);
      }
    }
  }
  nout = static_cast<int>(out.size());
  if (g_trace) logline("orderlevelnbl end " + std::to_string(nout));
}

void ORDERLEVEL(const std::vector<Name4>& codes, int count, std::vector<Name4>& out, int& nout,
                int& front) {
  if (g_trace) logline("orderlevel start");
  out.clear();
  front = 0;
  count = std::min<int>(count, static_cast<int>(codes.size()));
  bool sfc = false;
  for (const Name4& c : codes)
    if (c.view() == " SFC") {
      out.push_back(c);
      sfc = true;
    }
  std::vector<int> bval;
  for (int i = 0; i < count; ++i) {
    if (codes[i][0] != 'B') continue;
    int v = 0;
    bval.push_back(code_number(codes[i].sub(2, 4), v) ? v : -1);
  }
  // The B codes go upward by number, ahead of the pressures, which go downward; "B030" comes
  // before "B060". Numbers outside 1 to 200 and unreadable ones (-1) match nothing.
  for (int v = 1; v <= 200; ++v)
    for (int b : bval)
      if (b == v) {
        std::string s = "B" + rjust(std::to_string(v), 3);
        if (v < 100) s[1] = '0';
        out.emplace_back(s);
      }
  front = (sfc ? 1 : 0) + static_cast<int>(bval.size());
  for (int a = 1000; a >= 1; --a)
    for (int i = 0; i < count; ++i) {
      if (passed_over(codes[i], "BEHIMPSTUWYZ")) continue;
      int v = 0;
      if (code_number(codes[i].view(), v) && v >= 10 && v == a) out.emplace_back(rjust(std::to_string(a), 4));
    }
  nout = static_cast<int>(out.size());
  if (g_trace) logline("orderlevel end");
}

// Status 0 stands for a named hour or the F form, 1 for a bare number, 999 for text that is no
// hour.
void INTFHR(std::string_view item, std::int16_t& hour, int& status) {
  std::string w = pad(item, 4);
  if (g_trace) logline("*****intfhr start " + std::string(item));
  status = 999;
  auto done = [&] {
    if (g_trace) logline("intfhr end **** " + std::to_string(status) + " " + std::to_string(hour));
  };
  if (w == Word("ANAL")) { hour = -1; status = 0; return done(); }
  if (w == Word("INIT")) { hour = 0; status = 0; return done(); }
  if (w == Word("GUES")) { hour = -3; status = 0; return done(); }
  if (w == Word("GES6")) { hour = -6; status = 0; return done(); }
  int start = -1, st = 999;
  for (int p = 0; p < 4 && start < 0; ++p) {
    const char ch = w[static_cast<std::size_t>(p)];
    const bool digit = ch >= '0' && ch <= '9';
    // The first nonblank column decides the form: "F012" starts its digits after the F, "24" at
    // the 2. The last column can only be a digit, as nothing could follow an F or a minus sign
    // there.
    if (p < 3) {
      if (digit || ch == '-') { start = p; st = 1; }
      else if (ch == 'F') { start = p + 1; st = 0; }
      else if (ch == ' ') continue;
      else return done();
    } else {
      if (digit) { start = p; st = 1; }
      else return done();
    }
  }
  if (start < 0) return done();
  int v = 0, sign = 1;
  for (int p = start; p < 4; ++p) {
    const char ch = w[static_cast<std::size_t>(p)];
    if (ch == '-') sign = -1;
    else if (ch == ' ') continue;
    else if (ch >= '0' && ch <= '9') v = v * 10 + (ch - '0');
    else {
      // The hour is overwritten even though the word fails: "12HR" leaves 12 with status 999, so
      // the status has to be tested before the hour is used.
      hour = static_cast<std::int16_t>(v);
      status = 999;
      return done();
    }
  }
  hour = static_cast<std::int16_t>(sign * v);
  status = st;
  done();
}

}  // namespace zv

#pragma once
// GEMPAK-style string utilities (ST_ family) that more than one layer uses:
// significant length, blank removal, case, integer and real decoding, lists
// and ranges, number formatting, packing four-character names into 32-bit
// integers, substring removal and abbreviations.  Texts are fixed-length, blank-filled
// fields; an output std::string's size is its declared length.  Every
// routine ends with an integer status (0 success, -2 a number cannot be
// converted, -3 a list item cannot be decoded, 1 a list held more items than
// the caller can take).
//
// Header-only so that both the plotting library and the GEMPAK layer (which
// sit side by side above common/) can use the same code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ffmt.h"
#include "common/runlog.h"
#include "common/textutil.h"

namespace zv {

namespace st_detail {
inline bool is_blankish(char c) { return c == ' ' || c == '\t' || c == '\0'; }
// Copy into a field of n characters: cut or blank-filled.
inline std::string field(std::string_view s, std::size_t n) {
  std::string f(n, ' ');
  for (std::size_t i = 0; i < n && i < s.size(); ++i) f[i] = s[i];
  return f;
}
inline void put(std::string& out, std::string_view s) {
  if (out.empty()) {
    out.assign(s);
    return;
  }
  out = field(s, out.size());
}
// 32-bit accumulation that wraps like the original integer arithmetic.
inline std::int32_t acc10(std::int32_t v, int digit) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * 10u +
                                   static_cast<std::uint32_t>(digit));
}
}  // namespace st_detail

// Significant length: trailing blanks, tabs and NULs do not count.
inline void ST_LSTR(std::string_view text, int& length, int& iret) {
  iret = 0;
  std::size_t n = text.size();
  while (n > 0 && st_detail::is_blankish(text[n - 1])) --n;
  length = static_cast<int>(n);
}

// Leading blanks, tabs and NULs removed (160-character work field).
inline void ST_LDSP(std::string_view text, std::string& out, int& length, int& iret) {
  iret = 0;
  std::string w = st_detail::field(text, 160);
  int n = 0, ier = 0;
  ST_LSTR(w, n, ier);
  int k = 0;
  while (k < n && st_detail::is_blankish(w[static_cast<std::size_t>(k)])) ++k;
  length = n - k;
  st_detail::put(out, std::string_view(w).substr(static_cast<std::size_t>(k),
                                                  static_cast<std::size_t>(n - k)));
}

// All blanks and tabs removed (NULs inside the text stay).
inline void ST_RMBL(std::string_view text, std::string& out, int& length, int& iret) {
  iret = 0;
  std::string w = st_detail::field(text, 160);
  int n = 0, ier = 0;
  ST_LSTR(w, n, ier);
  std::string r;
  for (int i = 0; i < n; ++i) {
    char c = w[static_cast<std::size_t>(i)];
    if (c != ' ' && c != '\t') r.push_back(c);
  }
  length = static_cast<int>(r.size());
  st_detail::put(out, r);
}

// Leading blanks go; every run of blanks and tabs becomes one blank.  An
// all-blank text leaves the output as it was.
inline void ST_RXBL(std::string_view text, std::string& out, int& length, int& iret) {
  iret = 0;
  std::string w(160, ' ');
  int n = 0, ier = 0;
  ST_LDSP(text, w, n, ier);
  if (n == 0) {
    length = 0;
    return;
  }
  std::string r;
  bool flag = false;
  for (int i = 0; i < n; ++i) {
    char c = w[static_cast<std::size_t>(i)];
    if (c == ' ' || c == '\t') {
      if (!flag) r.push_back(' ');
      flag = true;
    } else {
      r.push_back(c);
      flag = false;
    }
  }
  length = static_cast<int>(r.size());
  st_detail::put(out, st_detail::field(r, 160));
}

// Decode an integer; blanks are removed first (12-character field), a final
// "." is dropped.  Failure: -9999, status -2.
inline void ST_NUMB(std::string_view text, int& ival, int& iret) {
  ival = -9999;
  iret = -2;
  std::string w(12, ' ');
  int n = 0, ier = 0;
  ST_RMBL(text, w, n, ier);
  if (n <= 0 || n > 12) return;  // a text longer than the work field is invalid
  if (w[static_cast<std::size_t>(n - 1)] == '.') --n;
  if (n <= 0) return;
  int start = 0;
  bool neg = false;
  if (w[0] == '+' || w[0] == '-') {
    neg = w[0] == '-';
    start = 1;
  }
  if (start >= n) return;
  std::int32_t v = 0;
  for (int i = start; i < n; ++i) {
    char c = w[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return;
    v = st_detail::acc10(v, c - '0');
  }
  ival = neg ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
  iret = 0;
}

// Decode a real number and count its decimals.  Failure: -9999.0, status -2.
inline void ST_CRND(std::string_view text, float& value, int& ndec, int& iret) {
  if (g_trace) logline("ST_CRND start " + std::string(text));
  value = -9999.0f;
  ndec = 0;
  iret = -2;
  std::string w(24, ' ');
  int n = 0, ier = 0;
  ST_RMBL(text, w, n, ier);
  if (n > 24) n = 0;  // a text longer than the work field is invalid
  int pos = 0;
  bool neg = false;
  if (n > 0 && (w[0] == '+' || w[0] == '-')) {
    neg = w[0] == '-';
    pos = 1;
  }
  int nfrac = 0;
  bool valid = pos < n;
  bool big_exp = false;
  std::int32_t ipart = 0, fpart = 0;
  int expo = 0;
  if (valid) {
    bool point = false;
    for (int i = pos; i < n; ++i) {
      char c = w[static_cast<std::size_t>(i)];
      if (c >= '0' && c <= '9') {
        if (point) {
          fpart = st_detail::acc10(fpart, c - '0');
          ++nfrac;
        } else {
          ipart = st_detail::acc10(ipart, c - '0');
        }
      } else if (c == '.') {
        if (point) {
          valid = false;
          break;
        }
        point = true;
      } else if (c == '+' || c == '-' || c == 'E' || c == 'e') {
        if (n == 1) {
          valid = false;
          break;
        }
        if (i < n - 1) {
          int e = 0, eret = 0;
          std::string_view rest = std::string_view(w).substr(static_cast<std::size_t>(i + 1));
          rest = rest.substr(0, std::min<std::size_t>(4, static_cast<std::size_t>(n - i - 1)));
          ST_NUMB(rest, e, eret);
          if (eret != 0) {
            valid = false;
            break;
          }
          expo = (c == '-') ? -e : e;
        }
        break;
      } else {
        valid = false;
        break;
      }
    }
  }
  if (valid) {
    iret = 0;
    float v = static_cast<float>(ipart) +
              static_cast<float>(fpart) / std::pow(10.0f, static_cast<float>(nfrac));
    if (std::abs(expo) > 20) {
      v = -9999.0f;
      big_exp = true;
    } else if (expo != 0) {
      v *= std::pow(10.0f, static_cast<float>(expo));
    }
    if (neg && !big_exp) v = -v;
    value = v;
  }
  if (nfrac > 0 && !big_exp) ndec = nfrac;
  if (g_trace) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "ST_CRND end %g %d %d", static_cast<double>(value), nfrac,
                  ndec);
    logline(buf);
  }
}

inline void ST_CRNM(std::string_view text, float& value, int& iret) {
  int nd = 0;
  ST_CRND(text, value, nd, iret);
}

namespace st_detail {
// Shared walk of ST_ILST / ST_CLST: calls take(k, item) for item k (0-based)
// below the expected count; returns the count and status.
template <class Take>
inline void split_list(std::string_view text, char sep, int nexp, Take take, int& num,
                       int& iret) {
  num = 0;
  iret = 0;
  std::string w(160, ' ');
  int n = 0, ier = 0;
  if (sep == ' ')
    ST_RXBL(text, w, n, ier);
  else
    ST_RMBL(text, w, n, ier);
  if (n == 0) return;
  int p = 0;
  while (p < n) {
    int e = p;
    while (e < n && w[static_cast<std::size_t>(e)] != sep) ++e;
    std::string_view item = std::string_view(w).substr(static_cast<std::size_t>(p),
                                                       static_cast<std::size_t>(e - p));
    if (num < nexp) {
      ++num;
      if (!item.empty()) {
        int r = take(num - 1, item);
        if (r != 0) iret = r;
      }
    } else {
      iret = 1;
    }
    p = e + 1;
  }
}
}  // namespace st_detail

// Split a list into integers; missing or unreadable items keep the default
// (unreadable: status -3); items beyond the expected count: status 1.
inline void ST_ILST(std::string_view text, char sep, int idef, int nexp, std::span<int> iarr,
                    int& num, int& iret) {
  if (nexp > static_cast<int>(iarr.size())) nexp = static_cast<int>(iarr.size());
  if (nexp < 0) nexp = 0;
  for (int i = 0; i < nexp; ++i) iarr[static_cast<std::size_t>(i)] = idef;
  st_detail::split_list(
      text, sep, nexp,
      [&](int k, std::string_view item) {
        int v = 0, r = 0;
        ST_NUMB(item, v, r);
        if (r != 0) return -3;
        iarr[static_cast<std::size_t>(k)] = v;
        return 0;
      },
      num, iret);
}

// Split a list into text items (each element keeps its own declared length;
// an empty element is taken as 8 characters).
inline void ST_CLST(std::string_view text, char sep, std::string_view cdef, int nexp,
                    std::span<std::string> carr, int& num, int& iret) {
  if (nexp > static_cast<int>(carr.size())) nexp = static_cast<int>(carr.size());
  if (nexp < 0) nexp = 0;
  for (int i = 0; i < nexp; ++i) {
    std::string& e = carr[static_cast<std::size_t>(i)];
    if (e.empty()) e.assign(8, ' ');
    e = st_detail::field(cdef, e.size());
  }
  st_detail::split_list(
      text, sep, nexp,
      [&](int k, std::string_view item) {
        std::string& e = carr[static_cast<std::size_t>(k)];
        e = st_detail::field(item, e.size());
        return 0;
      },
      num, iret);
}

// The integer as left-justified text (width-10 integer edit, asterisks when
// it does not fit); length = its significant length.
inline void ST_INLN(int ival, std::string& text, int& length, int& iret) {
  iret = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10d", ival);
  std::string f(buf);
  if (f.size() > 10) f.assign(10, '*');
  std::string out(text.empty() ? 10 : text.size(), ' ');
  int n = 0, ier = 0;
  ST_LDSP(f, out, n, ier);
  text = out;
  length = std::min<int>(n, static_cast<int>(out.size()));
}


// Upper-case copy: only the letters a to z change.
inline void ST_LCUC(std::string_view text, std::string& out, int& iret) {
  iret = 0;
  std::string r(text);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  st_detail::put(out, r);
}

// Decode an integer from the text as it stands (no blank removal, no final
// point; at most 12 characters, a longer significant text is invalid).
// Failure: -9999, status -2.
inline void ST_INTG(std::string_view text, int& ival, int& iret) {
  ival = -9999;
  iret = -2;
  int sig = 0, ier = 0;
  ST_LSTR(text, sig, ier);
  if (sig > 12) return;
  const std::size_t n = std::min<std::size_t>(text.size(), 12);
  if (n == 0) return;
  std::size_t start = 0;
  bool neg = false;
  if (text[0] == '+' || text[0] == '-') {
    neg = text[0] == '-';
    start = 1;
  }
  if (start >= n) return;
  std::int32_t v = 0;
  for (std::size_t i = start; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return;
    v = st_detail::acc10(v, c - '0');
  }
  ival = neg ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
  iret = 0;
}

// Split a range "first-last" or "first-last-increment".  A "-" leading a
// value is its sign.  Type 0: no range (the caller uses the text as one
// value), 1: first and last, 2: with an increment.
// A named routine of the program; only tests/gempak/test_st.cpp calls it.
inline void ST_RANG(std::string_view text, std::string& first, std::string& last,
                    std::string& inc, int& itype, int& iret) {
  st_detail::put(first, "");
  st_detail::put(last, "");
  st_detail::put(inc, "");
  itype = 0;
  iret = 0;
  int sig = 0, ier = 0;
  ST_LSTR(text, sig, ier);
  const std::string_view t = text.substr(0, static_cast<std::size_t>(sig));
  if (t.find_first_not_of(" \t") == std::string_view::npos) return;
  // the first "-" that is not the sign of a value starting at `from`
  auto dash = [](std::string_view s) -> std::size_t {
    if (s.empty()) return std::string_view::npos;
    return s.find('-', s[0] == '-' ? 1 : 0);
  };
  const std::size_t d1 = dash(t);
  if (d1 == std::string_view::npos) return;
  st_detail::put(first, t.substr(0, d1));
  const std::string_view rest = t.substr(d1 + 1);
  const std::size_t d2 = dash(rest);
  if (d2 == std::string_view::npos) {
    if (rest.find_first_not_of(" \t") == std::string_view::npos)
      st_detail::put(last, t.substr(0, d1));
    else
      st_detail::put(last, rest);
    itype = 1;
    return;
  }
  st_detail::put(last, rest.substr(0, d2));
  const std::string_view incr = rest.substr(d2 + 1);
  st_detail::put(inc, incr);
  itype = incr.find_first_not_of(" \t") == std::string_view::npos ? 1 : 2;
}

// The integer as left-justified text from a width-6 integer edit
// (asterisks when it does not fit).
// A named routine of the program; only tests/gempak/test_st.cpp calls it.
inline void ST_INCH(int ival, std::string& text, int& iret) {
  iret = 0;
  std::string out(text.empty() ? 10 : text.size(), ' ');
  int n = 0, ier = 0;
  ST_LDSP(ffmt::I(ival, 6), out, n, ier);
  text = out;
}

// The real as text: decimals 0 to 9 a fixed-point edit of width 20;
// decimals -1 automatic (F9.2 for ordinary magnitudes, else one digit before
// the point and an exponent: 5.00E-02); any other count gives -9999.0.
// Leading blanks and a final "." go; a three-character result is moved right
// behind one blank so that a pressure compares with a level code (' 850').
inline void ST_RLCH(float value, int ndec, std::string& text, int& iret) {
  iret = 0;
  const double v = static_cast<double>(value);
  const double a = std::fabs(v);
  std::string f;
  if (ndec >= 0 && ndec <= 9) {
    f = ffmt::F(v, 20, ndec);
  } else if (ndec == -1) {
    if ((v > -10000.0 && v < 100000.0 && a >= 0.1) || a <= 1.0e-20) {
      f = ffmt::F(v, 9, 2);
    } else {
      char b[32];
      std::snprintf(b, sizeof b, "%9.2E", v);
      f = b;
      if (f.size() > 9) f.assign(9, '*');
    }
  } else {
    f = ffmt::F(-9999.0, 20, 1);
  }
  std::string out(20, ' ');
  int n = 0, ier = 0;
  ST_LDSP(f, out, n, ier);
  std::string r = out.substr(0, static_cast<std::size_t>(n));
  if (!r.empty() && r.back() == '.') r.pop_back();
  if (r.size() == 3) r = " " + r;
  if (text.empty())
    text = r;
  else
    text = st_detail::field(r, std::max<std::size_t>(text.size(), 4));
}

namespace st_detail {
// Four characters packed into one 32-bit integer, the first character in the
// lowest-addressed byte (little-endian, as the grid files hold them).
inline std::int32_t pack4(std::string_view s) {
  std::uint32_t u = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const unsigned char c = k < s.size() ? static_cast<unsigned char>(s[k]) : ' ';
    u |= static_cast<std::uint32_t>(c) << (8 * k);
  }
  return static_cast<std::int32_t>(u);
}
inline std::string unpack4(std::int32_t v) { return INT2CHAR4(v); }
}  // namespace st_detail

// Pack the first nchar characters of the text into integers, four each (the
// last group blank-filled).  nval = (n - 1) / 4 + 1; nothing for n < 1.
inline void ST_STOI(std::string_view text, int nchar, int& nval, std::span<std::int32_t> iarray,
                    int& iret) {
  iret = 0;
  const int n = std::min<int>(nchar, static_cast<int>(text.size()));
  if (n < 1) return;
  int want = (n - 1) / 4 + 1;
  if (want > static_cast<int>(iarray.size())) {  // no room: pack what fits
    want = static_cast<int>(iarray.size());
    iret = -2;
  }
  nval = want;
  for (int k = 0; k < want; ++k) {
    const std::size_t p = static_cast<std::size_t>(4 * k);
    const std::size_t len = std::min<std::size_t>(4, static_cast<std::size_t>(n) - p);
    iarray[static_cast<std::size_t>(k)] = st_detail::pack4(text.substr(p, len));
  }
}

// Unpack nval integers into one text; nchar = min(4 * nval, declared length).
inline void ST_ITOS(std::span<const std::int32_t> iarray, int nval, int& nchar, std::string& text,
                    int& iret) {
  iret = 0;
  nval = std::clamp(nval, 0, static_cast<int>(iarray.size()));
  if (text.empty()) text.assign(static_cast<std::size_t>(4 * nval), ' ');
  std::fill(text.begin(), text.end(), ' ');
  nchar = std::min<int>(4 * nval, static_cast<int>(text.size()));
  for (int k = 0; k < nval; ++k) {
    const std::string s = st_detail::unpack4(iarray[static_cast<std::size_t>(k)]);
    for (std::size_t c = 0; c < 4; ++c) {
      const std::size_t p = static_cast<std::size_t>(4 * k) + c;
      if (p < static_cast<std::size_t>(nchar)) text[p] = s[c];
    }
  }
}

// Pack characters 1 to 4 of each element.
// A named routine of the program; only tests/gempak/test_st.cpp calls it.
inline void ST_CTOI(std::span<const std::string> carray, int ncval, std::span<std::int32_t> iarray,
                    int& iret) {
  iret = 0;
  const int n = std::min({ncval, static_cast<int>(carray.size()), static_cast<int>(iarray.size())});
  for (int k = 0; k < n; ++k)
    iarray[static_cast<std::size_t>(k)] = st_detail::pack4(carray[static_cast<std::size_t>(k)]);
}

// Unpack each integer into the start of its element (blank-filled; an empty
// element becomes four characters).
inline void ST_ITOC(std::span<const std::int32_t> iarray, int nval, std::span<std::string> carray,
                    int& iret) {
  iret = 0;
  const int n = std::min({nval, static_cast<int>(carray.size()), static_cast<int>(iarray.size())});
  for (int k = 0; k < n; ++k)
    st_detail::put(carray[static_cast<std::size_t>(k)],
                   st_detail::unpack4(iarray[static_cast<std::size_t>(k)]));
}

// Remove the first occurrence of the substring (searched up to its
// significant length; an all-blank substring is one blank).  ipos is its
// 1-based position, 0 when absent (the text comes back unchanged).
// A named routine of the program; only tests/gempak/test_st.cpp calls it.
inline void ST_RMST(std::string_view text, std::string_view substr, int& ipos, std::string& out,
                    int& iret) {
  iret = 0;
  ipos = 0;
  const std::string w = st_detail::field(text, 160);
  int lt = 0, ls = 0, ier = 0;
  ST_LSTR(w, lt, ier);
  ST_LSTR(substr, ls, ier);
  const std::string_view key = ls == 0 ? std::string_view(" ") : substr.substr(0, static_cast<std::size_t>(ls));
  const std::size_t p = std::string_view(w).substr(0, static_cast<std::size_t>(lt)).find(key);
  if (p == std::string_view::npos) {
    st_detail::put(out, std::string_view(w).substr(0, static_cast<std::size_t>(lt)));
    return;
  }
  ipos = static_cast<int>(p) + 1;
  const std::size_t after = p + key.size();
  std::string r = w.substr(0, p);
  if (after < static_cast<std::size_t>(lt)) r += w.substr(after, static_cast<std::size_t>(lt) - after);
  st_detail::put(out, r);
}

// True when the abbreviation (up to its significant length) is a leading part
// of the full name: 'PR' of 'PRES'; not 'PRESX' or ' PR'.
inline void ST_ABBR(std::string_view full, std::string_view abbr, bool& flag, int& iret) {
  iret = 0;
  flag = false;
  int m = 0, ier = 0;
  ST_LSTR(abbr, m, ier);
  if (m >= 1 && m <= static_cast<int>(full.size()))
    flag = full.substr(0, static_cast<std::size_t>(m)) == abbr.substr(0, static_cast<std::size_t>(m));
}

}  // namespace zv

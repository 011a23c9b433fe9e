// String utilities: numbers from and to text with edit descriptors, next
// number or word, justification, upper case, case-ignoring search.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <string>

#include "kit/kit.h"

namespace kit::str {
namespace {

std::string_view trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

struct Desc {
  char kind = 0;  // I F E G
  int w = 0, d = -1;
};

// Reads one descriptor: "(2F8.2)" skips the count 2 and gives kind F, w 8, d 2. Anything left over
// fails it. On false d may be half filled, so use it only after true.
bool parse_desc(std::string_view f, Desc& d) {
  f = trim(f);
  if (!f.empty() && f.front() == '(') f.remove_prefix(1);
  if (!f.empty() && f.back() == ')') f.remove_suffix(1);
  f = trim(f);
  size_t i = 0;
  while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;  // repeat count
  if (i >= f.size()) return false;
  d.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i++])));
  if (d.kind != 'I' && d.kind != 'F' && d.kind != 'E' && d.kind != 'G') return false;
  int w = 0;
  bool any = false;
  while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
    w = w * 10 + (f[i++] - '0');
    any = true;
  }
  if (!any || w <= 0 || w > 200) return false;
  d.w = w;
  if (i < f.size() && f[i] == '.') {
    ++i;
    int dd = 0;
    any = false;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
      dd = dd * 10 + (f[i++] - '0');
      any = true;
    }
    if (!any || dd > 100) return false;
    d.d = dd;
  }
  return i == f.size();
}

// Right-justifies in w columns. Text that is too long becomes all stars, so "1234" in 3 columns
// gives "***" rather than a cut number.
std::string fit(std::string s, int w) {
  if (static_cast<int>(s.size()) > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

// Adds digits until the text reads back as the same double; 17 are enough for a finite one. A NaN
// equals nothing, so it runs through all the precisions.
std::string shortest(double v) {
  char buf[64];
  for (int p = 6; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}
}  // namespace

// The whole trimmed text must be a number in the 32-bit range; on false value keeps what it had.
// Reading as long long first lets the range test refuse a large number instead of wrapping it.
bool to_int(std::string_view s, int& value) {
  std::string t(trim(s));
  if (t.empty()) return false;
  char* e = nullptr;
  errno = 0;
  long long v = std::strtoll(t.c_str(), &e, 10);
  if (*e || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool to_real(std::string_view s, double& value) {
  std::string t(trim(s));
  if (t.empty()) return false;
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'E';  // Fortran exponent letter
  char* e = nullptr;
  errno = 0;
  double v = std::strtod(t.c_str(), &e);
  // isfinite refuses the words "inf" and "nan", which strtod accepts.
  if (*e || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string from_int(int value, std::string_view format) {
  std::string s = std::to_string(value);
  Desc d;
  if (format.empty() || !parse_desc(format, d)) return s;
  // from_real comes back here only for kind I, so the two cannot call each other without end.
  if (d.kind != 'I') return from_real(value, format);
  // The digits after the point are a minimum count, sign excluded: -7 with I5.3 becomes "-007",
  // then " -007".
  if (d.d > 0 && static_cast<int>(s.size()) - (value < 0) < d.d) {
    std::string digits = s.substr(value < 0);
    digits = std::string(d.d - digits.size(), '0') + digits;
    s = (value < 0 ? "-" : "") + digits;
  }
  return fit(s, d.w);
}

std::string from_real(double value, std::string_view format) {
  Desc d;
  if (format.empty() || !parse_desc(format, d)) return shortest(value);
  // Must come before the switch: lround and log10 give nothing usable for an infinity or NaN.
  if (!std::isfinite(value)) return std::string(d.w, '*');
  char buf[320];
  switch (d.kind) {
    case 'I':
      return from_int(static_cast<int>(std::lround(value)), format);
    case 'F':
      std::snprintf(buf, sizeof buf, "%.*f", d.d < 0 ? 0 : d.d, value);
      return fit(buf, d.w);
    case 'E': {
      // 0.ddddE+xx as the program has always written it
      int dd = d.d < 0 ? 6 : d.d;
      // Zero is written apart because log10(0) is minus infinity.
      if (value == 0) {
        std::snprintf(buf, sizeof buf, "0.%sE+00", std::string(dd, '0').c_str());
      } else {
        // The exponent is chosen to bring the mantissa between 0.1 and 1: 1250 with E10.3 has ex 4
        // and m 0.125, giving " 0.125E+04".
        int ex = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        double m = value / std::pow(10.0, ex);
        std::snprintf(buf, sizeof buf, "%.*f", dd, std::fabs(m));
        // For example 9996 with three decimals: 0.9996 prints as "1.000", so ex goes from 4 to 5
        // and the mantissa prints as "0.100". The test can look at the first character because the
        // sign is left off until the end.
        if (buf[0] == '1') {  // rounding reached 1.000
          ++ex;
          m /= 10;
          std::snprintf(buf, sizeof buf, "%.*f", dd, std::fabs(m));
        }
        std::string mant = buf;
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
        std::snprintf(buf, sizeof buf, "%s%s%s", value < 0 ? "-" : "", mant.c_str(), eb);
      }
      return fit(buf, d.w);
    }
    default: {
      int dd = d.d < 0 ? 6 : d.d;
      double a = std::fabs(value);
      // G uses fixed notation when dd significant digits can show the number, with four blanks
      // where the exponent would stand: 12.5 with G12.4 has ex 2 and two decimals, giving "
      // 12.50    ". Other sizes go round again as E with the same width and digits.
      if (a == 0 || (a >= 0.1 && a < std::pow(10.0, dd))) {
        int ex = a == 0 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
        int dec = std::max(0, dd - ex);
        std::snprintf(buf, sizeof buf, "%.*f    ", dec, value);
        return fit(buf, d.w);
      }
      std::string f = "E" + std::to_string(d.w) + "." + std::to_string(dd);
      return from_real(value, f);
    }
  }
}

namespace {
void skip_sep(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == ',' || s[pos] == '\t')) ++pos;
}
std::size_t token_end(std::string_view s, std::size_t pos) {
  while (pos < s.size() && s[pos] != ' ' && s[pos] != ',' && s[pos] != '\t') ++pos;
  return pos;
}
}  // namespace

// On success pos stands just after the number. On failure it has passed the separators but stays
// at the word, so next_word can still take it: in "12, abc" the second call fails with pos 4. Runs
// of separators count as one, so there are no empty fields.
bool next_int(std::string_view s, std::size_t& pos, int& value) {
  skip_sep(s, pos);
  if (pos >= s.size()) return false;
  std::size_t e = token_end(s, pos);
  if (!to_int(s.substr(pos, e - pos), value)) return false;
  pos = e;
  return true;
}

bool next_real(std::string_view s, std::size_t& pos, double& value) {
  skip_sep(s, pos);
  if (pos >= s.size()) return false;
  std::size_t e = token_end(s, pos);
  if (!to_real(s.substr(pos, e - pos), value)) return false;
  pos = e;
  return true;
}

bool next_word(std::string_view s, std::size_t& pos, std::string& word) {
  skip_sep(s, pos);
  if (pos >= s.size()) return false;
  std::size_t e = token_end(s, pos);
  word = std::string(s.substr(pos, e - pos));
  pos = e;
  return true;
}

// Only the tests call it: the kit's string tests check it.
std::string justify(std::string_view s, Justify how) {
  // The result keeps the full width of s, blanks included; only the place of the text in it
  // changes. When centring, an odd blank goes to the right.
  std::string_view t = trim(s);
  size_t n = s.size();
  if (t.size() >= n) return std::string(t);
  size_t pad = n - t.size();
  switch (how) {
    case Justify::Left: return std::string(t) + std::string(pad, ' ');
    case Justify::Right: return std::string(pad, ' ') + std::string(t);
    default: return std::string(pad / 2, ' ') + std::string(t) + std::string(pad - pad / 2, ' ');
  }
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Drops the blank or NUL padding at the end; leading blanks and trailing tabs count.
std::size_t trimmed_length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return n;
}

// Returns a position counted from 1, with 0 for not found: "MASS " in "Total Mass" gives 7.
// Padding at the end of key is ignored, and a blank key finds nothing.
std::size_t find_nocase(std::string_view text, std::string_view key) {
  std::size_t k = trimmed_length(key);
  if (k == 0 || k > text.size()) return 0;
  key = key.substr(0, k);
  for (std::size_t i = 0; i + k <= text.size(); ++i) {
    bool ok = true;
    for (std::size_t j = 0; j < k && ok; ++j)
      ok = std::toupper(static_cast<unsigned char>(text[i + j])) ==
           std::toupper(static_cast<unsigned char>(key[j]));
    if (ok) return i + 1;
  }
  return 0;
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7f)) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c == '\t') {
      out += ' ';
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence of a printable letter (not a C1 control,
    // not an overlong form or a surrogate) stays as it is.
    std::size_t len = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    // The mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4.
    // C3 A9 thus gives 3, then 0xe9.
    std::uint32_t cp = ok ? (c & (0x7fu >> len)) : 0;
    for (std::size_t k = 1; ok && k < len; ++k) {
      ok = (p[i + k] & 0xc0) == 0x80;
      cp = (cp << 6) | (p[i + k] & 0x3fu);
    }
    if (ok) {
      // The lowest code point allowed for each length: E0 80 80 decodes to 0, under 0x800, and is
      // refused as overlong; C2 85 gives 0x85, a C1 control.
      const std::uint32_t lo = len == 2 ? 0xa0 : len == 3 ? 0x800 : 0x10000;
      ok = cp >= lo && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
    }
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view without_bom(std::string_view s) {
  if (s.substr(0, kBom.size()) == kBom) s.remove_prefix(kBom.size());
  return s;
}

void skip_bom(std::istream& in) {
  char head[3] = {0, 0, 0};
  in.read(head, 3);
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  // Reading fewer than three bytes sets the end and fail flags, and the seekg below would fail
  // with them set. That seek goes to the very start, so the stream must be seekable and not yet
  // read from.
  in.clear();
  if (got == 3 && std::string_view(head, 3) == kBom) return;
  in.seekg(0);
}

}  // namespace kit::str

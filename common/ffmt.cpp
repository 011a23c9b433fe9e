/*
 * Writes numbers and text into fixed-width columns and reads them back from such fields or from
 * free lists. The numeric writers build their digits first and leave the width to one helper,
 * which pads on the left or fills the field with stars, so columns stay aligned even when a value
 * does not fit. The readers report failure through a flag or result instead of throwing.
 */
#include "common/ffmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/text.h"

namespace zv::ffmt {
namespace {

std::string stars(int w) { return std::string(w > 0 ? static_cast<std::size_t>(w) : 0u, '*'); }

// A negative width also takes the first branch and yields an empty text, so the cast below sees no
// negative number.
std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

}  // namespace

std::string I(long long v, int w) { return right(std::to_string(v), w); }

// Zeros are added before the sign, so the sign does not count towards m: I(-5, 5, 3) gives "
// -005".
std::string I(long long v, int w, int m) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(digits.size()) < m) digits = std::string(m - digits.size(), '0') + digits;
  return right((v < 0 ? "-" : "") + digits, w);
}

std::string F(double v, int w, int d) {
  if (std::isnan(v) || std::isinf(v)) return stars(w);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", d, v);
  std::string s(buf);
  // "-0.00" prints as such; Fortran drops the optional leading zero when short of room
  if (static_cast<int>(s.size()) > w) {
    // The zero goes only when room is short: 0.25 with w = 3 and d = 2 becomes ".25", and -0.25
    // with w = 4 becomes "-.25".
    if (s.rfind("0.", 0) == 0) s = s.substr(1);
    else if (s.rfind("-0.", 0) == 0) s = "-" + s.substr(2);
  }
  return right(s, w);
}

// The mantissa is scaled into 0.1 to 1: 1234.5 with w = 10 and d = 3 gets exponent 4 and prints "
// 0.123E+04".
std::string E(double v, int w, int d) {
  if (std::isnan(v) || std::isinf(v)) return stars(w);
  int exp = 0;
  double m = std::fabs(v);
  if (m != 0.0) {
    exp = static_cast<int>(std::floor(std::log10(m))) + 1;
    double scaled = m / std::pow(10.0, exp);
    // rounding may carry into a new digit
    double r = std::round(scaled * std::pow(10.0, d)) / std::pow(10.0, d);
    // 9.996 with d = 3 scales to 0.9996, which would round to 1.000; raising the exponent gives
    // 0.100E+02 instead.
    if (r >= 1.0) {
      ++exp;
    }
  }
  double mant = m == 0.0 ? 0.0 : m / std::pow(10.0, exp);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*f", d, mant);
  std::string ms(buf);
  char eb[16];
  if (std::abs(exp) < 100)
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
  else
    std::snprintf(eb, sizeof eb, "%c%03d", exp < 0 ? '-' : '+', std::abs(exp));
  // From 100 on, the exponent takes three digits and the letter E is left out, which keeps its
  // part four characters wide.
  std::string s = (v < 0 ? "-" : "") + ms + eb;
  if (static_cast<int>(s.size()) > w && ms.rfind("0.", 0) == 0) s = (v < 0 ? "-" : "") + ms.substr(1) + eb;
  return right(s, w);
}

// Blanks are added after the text, so it stays at the left of the field.
std::string A(std::string_view s, int w) {
  if (w <= 0) return {};
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return std::string(s) + std::string(static_cast<std::size_t>(w) - s.size(), ' ');
}

// Values are appended to out without clearing it, and those read before a bad item stay there.
// "1,,2" gives two values, since repeated commas count as one gap; "1 3D2 / 9" gives 1 and 300.
int read_list(std::string_view text, std::vector<double>& out, bool* bad) {
  if (bad) *bad = false;
  int count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    if (i >= text.size() || text[i] == '/') break;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != ',' && text[j] != '/') ++j;
    std::string tok(text.substr(i, j - i));
    for (char& c : tok)
      if (c == 'd' || c == 'D') c = 'E';
    char* end = nullptr;
    double v = std::strtod(tok.c_str(), &end);
    // The whole item must be used up, so "12abc" is refused rather than read as 12.
    if (end == tok.c_str() || *end != '\0') {
      if (bad) *bad = true;
      break;
    }
    out.push_back(v);
    ++count;
    i = j;
  }
  return count;
}

bool read_int(std::string_view field, long long& v) {
  std::string_view t = trim(field);
  if (t.empty()) {
    v = 0;
    return true;
  }
  std::string s(t);
  char* end = nullptr;
  long long r = std::strtoll(s.c_str(), &end, 10);
  // v keeps its old value on failure; a blank inside the number, as in "12 3", is a failure too.
  if (end == s.c_str() || *end != '\0') return false;
  v = r;
  return true;
}

bool read_real(std::string_view field, double& v) {
  std::string_view t = trim(field);
  if (t.empty()) {
    v = 0;
    return true;
  }
  std::string s(t);
  // strtod does not know the D exponent, so 1.5D3 is turned into 1.5E3 first.
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'E';
  char* end = nullptr;
  double r = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0') return false;
  v = r;
  return true;
}

}  // namespace zv::ffmt

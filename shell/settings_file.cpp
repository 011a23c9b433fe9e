// Line-addressed settings file: POSFIL, the read forms and the write forms.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/ffmt.h"
#include "common/runlog.h"
#include "common/text.h"
#include "shell/messages.h"
#include "shell/settings.h"

namespace zv {

int POSFIL(std::string_view fname, TextFile& f, int n) {
  std::string name = pad(fname, 15);
  f.rewind();
  if (n <= 1) return 0;
  std::string skip;
  for (int k = 1; k < n; ++k) {
    if (!f.read_line(skip)) {
      RDERR("POSFIL", name, -1);
      return 1;
    }
  }
  return 0;
}

int int_word(std::string_view w) {
  if (w.empty() || w.size() > 11) return 0;
  std::size_t i = 0;
  bool neg = false;
  if (w[0] == '+' || w[0] == '-') {
    neg = w[0] == '-';
    i = 1;
  }
  std::size_t nd = w.size() - i;
  if (nd < 1 || nd > 10) return 0;
  long long v = 0;
  for (; i < w.size(); ++i) {
    if (w[i] < '0' || w[i] > '9') return 0;
    v = v * 10 + (w[i] - '0');
  }
  if (v > 2147483647LL) return 0;
  return static_cast<int>(neg ? -v : v);
}

std::string number_word(std::string_view line, int k) {
  std::string_view s = line.substr(0, std::min<std::size_t>(CFGLINELEN, line.size()));
  std::size_t i = 0;
  int idx = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && !blank(s[j])) ++j;
    if (idx == k) return std::string(s.substr(i, j - i));
    ++idx;
    i = j;
  }
  return {};
}

int read_n1(std::string_view line) { return int_word(number_word(line, 0)); }

void read_n3(std::string_view line, int rgb[3]) {
  for (int k = 0; k < 3; ++k) rgb[k] = int_word(number_word(line, k));
}

namespace {

// Says on standard error and in the run log (once for each text: the
// settings are read again at every pass of the main loop) that a word of a
// settings line was not read as what it stands for.
void say_setting_fault(const std::string& text) {
  static std::vector<std::string> said;
  logline(text);
  if (std::find(said.begin(), said.end(), text) != said.end()) return;
  said.push_back(text);
  std::fprintf(stderr, "zorvantix: %s\n", text.c_str());
  std::fflush(stderr);
}

// Whether a word is a whole number as int_word reads it.
bool whole_number_word(std::string_view w) {
  std::size_t i = w.empty() || (w[0] != '+' && w[0] != '-') ? 0 : 1;
  if (i >= w.size()) return false;
  for (; i < w.size(); ++i)
    if (w[i] < '0' || w[i] > '9') return false;
  return true;
}

}  // namespace

void read_rgb(std::string_view line, const std::string& where, int rgb[3]) {
  read_n3(line, rgb);
  // A word that is no whole number ("abc") is read as 0: said with its
  // columns, so a colour line typed wrong is not taken silently as black.
  {
    std::string_view s = line.substr(0, std::min<std::size_t>(CFGLINELEN, line.size()));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    for (int k = 0; k < 3 && i < s.size(); ++k) {
      while (i < s.size() && blank(s[i])) ++i;
      if (i >= s.size()) break;
      std::size_t j = i;
      while (j < s.size() && !blank(s[j])) ++j;
      const std::string_view w = s.substr(i, j - i);
      if (!whole_number_word(w))
        say_setting_fault(where + ", COLUMNS " + std::to_string(i + 1) + "-" + std::to_string(j) + ": \"" +
                          std::string(w) + "\" IS NO COLOUR VALUE (A WHOLE NUMBER FROM 0 TO 255) - TAKEN AS 0");
      i = j;
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (rgb[k] >= 0 && rgb[k] <= 255) continue;
    const int taken = rgb[k] < 0 ? 0 : 255;
    logline(where + ": COLOUR VALUE " + std::to_string(rgb[k]) + " OUTSIDE 0-255, TAKEN AS " + std::to_string(taken));
    rgb[k] = taken;
  }
}

float read_r1(std::string_view line) {
  std::string w = number_word(line, 0);
  if (w.empty()) return 0.0f;
  // Fortran-style exponent letters are accepted too (1.5D3).
  for (char& c : w)
    if (c == 'd' || c == 'D') c = 'E';
  const char* b = w.c_str();
  char* e = nullptr;
  errno = 0;
  double v = std::strtod(b, &e);
  if (e == b || *e != '\0' || errno == ERANGE) return 0.0f;
  // Hexadecimal forms and words such as "inf"/"nan" are not numbers here.
  for (char c : w)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'))
      return 0.0f;
  return static_cast<float>(v);
}

std::string wr_text_l(std::string_view s) {
  std::string_view v = ltrim(rtrim(s));
  return pad(v, std::max(CFGLINELEN, v.size()));
}
std::string wr_text(std::string_view s) { return pad(rtrim(s), CFGLINELEN); }

std::string wr_text_q(std::string_view s, bool ltrim_first) {
  std::string_view v = rtrim(s);
  if (ltrim_first) v = ltrim(v);
  bool need = ltrim(v).empty();
  for (char c : v)
    if (c == ' ' || c == ',' || c == '/' || c == '\'' || c == '"') need = true;
  // A value that starts with blanks (Text form) keeps them only when quoted;
  // a T read skips them anyway, so they are dropped.
  if (!need) return pad(ltrim(v), std::max(CFGLINELEN, ltrim(v).size()));
  std::string q = "\"";
  for (char c : ltrim(v)) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  q.push_back('"');
  return pad(q, std::max(CFGLINELEN, q.size()));
}

std::string wr_int(int v, int w) { return pad(ffmt::I(v, w), CFGLINELEN); }

std::string wr_3i4(const int rgb[3]) {
  return pad(ffmt::I(rgb[0], 4) + ffmt::I(rgb[1], 4) + ffmt::I(rgb[2], 4), CFGLINELEN);
}

std::string wr_f104(float v) { return pad(ffmt::F(v, 10, 4), CFGLINELEN); }

}  // namespace zv

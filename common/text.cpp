/*
 * Trims, pads, compares and splits blank-padded text. The trimming functions return views into the
 * caller's characters, so that text must outlive the result, while padding, justifying and case
 * changes build new strings. NULs count as padding at the end of a text but not at its start, and
 * a tab is an ordinary character until tabs_as_blanks has replaced it.
 */
#include "common/text.h"

#include <cctype>

namespace zv {

std::string pad(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(n, s.size())));
  r.resize(n, ' ');
  return r;
}

std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

std::string_view ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view trim(std::string_view s) { return ltrim(rtrim(s)); }

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& ch : r) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& ch : r) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return r;
}

std::string ljust(std::string_view s, std::size_t n) { return pad(trim(s), n); }

// A trimmed text longer than the field keeps its first n characters, so the cut falls at the right
// end here too.
std::string rjust(std::string_view s, std::size_t n) {
  std::string_view t = trim(s);
  if (t.size() >= n) return std::string(t.substr(0, n));
  return std::string(n - t.size(), ' ') + std::string(t);
}

bool whole_number(std::string_view s, int& v) {
  s = trim(s);
  // Six digits at most keep v below 1000000, so the sum cannot overflow; a blank text leaves v
  // untouched.
  if (s.empty() || s.size() > 6) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

bool kw_equal(std::string_view a, std::string_view b) {
  // Most compares are of a word against a table of others: two texts whose
  // first characters differ, neither a blank, differ whatever follows.
  if (!a.empty() && !b.empty() && a[0] != b[0] && a[0] != ' ' && a[0] != '\0' && b[0] != ' ' && b[0] != '\0')
    return false;
  // A leading blank or NUL has to reach this compare, since an all-blank text equals an empty one.
  return rtrim(a) == rtrim(b);
}

std::string tabs_as_blanks(std::string s) {
  for (char& c : s)
    if (c == '\t') c = ' ';
  return s;
}

std::vector<std::string> word_rows(std::string_view text, std::size_t width) {
  std::vector<std::string> rows;
  std::string_view rest = trim(text);
  // A width of 0 would make cut 0 below, and the loop would never end.
  width = std::max<std::size_t>(width, 1);
  while (!rest.empty()) {
    std::size_t cut = rest.size();
    if (cut > width) {
      // Searching from index width lets a word fill the row exactly: "ABC DE" at width 3 finds the
      // blank at 3 and gives "ABC", then "DE".
      cut = rest.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0) cut = width;
    }
    rows.emplace_back(rtrim(rest.substr(0, cut)));
    rest = ltrim(rest.substr(cut));
  }
  return rows;
}

// src keeps its length, so repeated calls yield the words in turn, then an empty string.
std::string first_word(std::string& src) {
  std::size_t i = 0;
  while (i < src.size() && src[i] == ' ') ++i;
  std::size_t j = i;
  while (j < src.size() && src[j] != ' ') ++j;
  std::string w = src.substr(i, j - i);
  for (std::size_t k = i; k < j; ++k) src[k] = ' ';
  return w;
}

// Only the tests call it: the text tests check the case-blind search with it.
std::size_t find_nocase(std::string_view text, std::string_view key) {
  std::string_view k = rtrim(key);
  if (k.empty() || trim(k).empty()) return 0;
  if (k.size() > text.size()) return 0;
  for (std::size_t i = 0; i + k.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t j = 0; j < k.size() && same; ++j)
      same = std::toupper(static_cast<unsigned char>(text[i + j])) ==
             std::toupper(static_cast<unsigned char>(k[j]));
    if (same) return i + 1;
  }
  return 0;
}

}  // namespace zv

#pragma once
// Fixed-length blank-padded text, as the program keeps all its text fields.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Field lengths used throughout.
inline constexpr std::size_t LEN_CMDLINE = 555;
inline constexpr std::size_t LEN_ITEM = 10;
inline constexpr std::size_t LEN_PATH = 512;
inline constexpr std::size_t LEN_FILENAME = 45;
inline constexpr std::size_t LEN_NAME4 = 4;
inline constexpr std::size_t MAX_ITEMS = 50;

// Pad with blanks or cut to exactly n characters.
std::string pad(std::string_view s, std::size_t n);
// Without trailing blanks (and NULs).
std::string_view rtrim(std::string_view s);
std::string_view ltrim(std::string_view s);
std::string_view trim(std::string_view s);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Move the text to the left / right end of an n-character field.
std::string ljust(std::string_view s, std::size_t n);
std::string rjust(std::string_view s, std::size_t n);
// Keyword compare: two blank-padded texts are equal when they agree up to
// trailing blanks ("TEMP" == "TEMP      ").
bool kw_equal(std::string_view a, std::string_view b);
// A command line as the language reads it: a tab is a blank between words.
std::string tabs_as_blanks(std::string s);
// A text in rows of at most `width` characters, each broken after a word
// (a word longer than a row is broken inside); blanks between rows dropped.
std::vector<std::string> word_rows(std::string_view text, std::size_t width);
// Copy the first blank-delimited word of src and blank it in src.
std::string first_word(std::string& src);
// A whole number of 1 to 6 digits, blanks around it allowed; false (v
// unset or partly set) when the text holds anything else.
bool whole_number(std::string_view s, int& v);
// Case-ignoring substring search; a blank key never matches.  Returns the
// 1-based position or 0.
std::size_t find_nocase(std::string_view text, std::string_view key);

// A fixed field of N characters, always blank-padded.
template <std::size_t N>
class Chars {
 public:
  constexpr Chars() { c_.fill(' '); }
  Chars(std::string_view s) { assign(s); }  // NOLINT: text fields take plain text
  Chars& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  Chars& operator=(const char* s) {
    assign(std::string_view(s));
    return *this;
  }
  void assign(std::string_view s) {
    std::size_t n = std::min(N, s.size());
    std::copy_n(s.data(), n, c_.begin());
    std::fill(c_.begin() + n, c_.end(), ' ');
  }
  void blank() { c_.fill(' '); }
  bool is_blank() const {
    return std::all_of(c_.begin(), c_.end(), [](char ch) { return ch == ' '; });
  }
  std::string_view view() const { return {c_.data(), N}; }
  std::string str() const { return std::string(view()); }
  std::string_view trimmed() const { return rtrim(view()); }
  char* data() { return c_.data(); }
  const char* data() const { return c_.data(); }
  static constexpr std::size_t size() { return N; }
  char& operator[](std::size_t i) { return c_[i]; }
  char operator[](std::size_t i) const { return c_[i]; }
  // 1-based substring as the program writes them: chars(a, b).
  std::string_view sub(std::size_t first, std::size_t last) const {
    if (first < 1) first = 1;
    if (last > N) last = N;
    if (last < first) return {};
    return {c_.data() + first - 1, last - first + 1};
  }
  bool operator==(std::string_view s) const { return kw_equal(view(), s); }
  template <std::size_t M>
  bool operator==(const Chars<M>& o) const {
    return kw_equal(view(), o.view());
  }

 private:
  std::array<char, N> c_;
};

using Item = Chars<LEN_ITEM>;
using Name4 = Chars<LEN_NAME4>;

}  // namespace zv

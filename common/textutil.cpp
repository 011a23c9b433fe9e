/*
 * Cuts command text into fixed-width items, words and character values, and moves raw bytes
 * between integers and strings. PARSE1 fills the caller's items and hands a nonzero flag to
 * PARSERR, which sends the message through g_data_hooks. The character splits share one helper and
 * differ in width, letter base and how the text is prepared. ICHSUB and STRNCMP both unpack their
 * word through INT2CHAR4, so they see its lowest byte first.
 */
#include "common/textutil.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/hooks_data.h"
#include "common/text.h"

namespace zv {

void PARSE1(std::string_view text, int len, int count, int itemlen,
            std::vector<std::string>& items, char& flag) {
  // At least one item is made even for a count of 0, because the loop below writes to the first
  // item without checking count.
  items.assign(static_cast<std::size_t>(std::max(count, 1)),
               std::string(static_cast<std::size_t>(std::max(itemlen, 0)), ' '));
  flag = '0';
  std::string_view t = text.substr(0, std::min<std::size_t>(text.size(), std::max(len, 0)));
  std::size_t a = t.find_first_not_of(' ');
  if (a == std::string_view::npos) {
    if (count > 1) flag = '2';
    if (flag != '0') PARSERR(flag, text, len);
    return;
  }
  // Trailing blanks are cut but a trailing comma is not: "A,B," with count 3 reaches n = 3 and
  // passes with a blank third item, while "A,B" gives '2'.
  std::size_t b = t.find_last_not_of(' ');
  int n = 1;       // current item (1-based)
  int pos = 0;     // characters placed in the current item
  bool toolong = false, leading = true;
  for (std::size_t k = a; k <= b; ++k) {
    char c = t[k];
    if (c == ',') {
      // Tested before n moves on, so n never indexes past items. Items already filled stay filled
      // when this returns.
      if (n + 1 > count) {
        flag = toolong ? '5' : '3';
        PARSERR(flag, text, len);
        return;
      }
      ++n;
      pos = 0;
      leading = true;
      continue;
    }
    // Only blanks ahead of an item are dropped; later ones are stored and use up positions.
    if (leading && c == ' ') continue;
    leading = false;
    if (pos < itemlen) {
      items[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(pos)] = c;
      ++pos;
    } else {
      toolong = true;
    }
  }
  // With count 2 and itemlen 4, "ABCDE,F" stores "ABCD" and "F   " and yields '1'.
  if (n == count) flag = toolong ? '1' : '0';
  else flag = toolong ? '4' : '2';
  if (flag != '0') PARSERR(flag, text, len);
}

std::string PARSERR(char flag, std::string_view text, int len) {
  std::string kind;
  if (flag == '1' || flag == '4' || flag == '5') kind += "Item too long ";
  if (flag == '2' || flag == '4') kind += "Too few items ";
  if (flag == '3' || flag == '5') kind += "Too many items ";
  std::string_view t = text.substr(0, std::min<std::size_t>(text.size(), std::max(len, 0)));
  std::string msg = pad("Error in PARSE1: " + kind + "MSG=" + std::string(rtrim(t)), 80);
  g_data_hooks.wtqdxmsg(msg, 1, 1);
  return msg;
}

// To walk a line, call again with start = end + 1: "ab cd" from 1 gives 1..2 with status 0, then
// from 3 gives 4..5 with status 1. On status 2 start and end keep their old values, though the
// text is already in capitals.
void SUBSTR(std::string& text, int& start, int& end, int& status) {
  // The unsigned char cast matters: toupper is undefined for negative values other than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int len = static_cast<int>(text.size());
  int k = std::max(start, 1);
  while (k <= len && text[static_cast<std::size_t>(k - 1)] == ' ') ++k;
  if (k > len) {
    status = 2;
    return;
  }
  start = k;
  int e = k;
  while (e < len && text[static_cast<std::size_t>(e)] != ' ') ++e;
  end = e;
  status = e >= len ? 1 : 0;
}

namespace {

// Lower-case letters are not folded, so they yield 9999 just as blanks do.
std::int16_t char_value(char c, int letter_base) {
  if (c >= '0' && c <= '9') return static_cast<std::int16_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<std::int16_t>(c - 'A' + letter_base);
  return 9999;
}

// Both arrays need room for n entries; chars gets no terminating zero.
void split(std::string_view text, std::size_t n, std::int16_t (*value)(char), char* chars,
           std::int16_t* vals) {
  for (std::size_t i = 0; i < n; ++i) {
    chars[i] = i < text.size() ? text[i] : ' ';
    vals[i] = value(chars[i]);
  }
}

}  // namespace

std::int16_t cchsub_value(char c) { return char_value(c, 11); }
std::int16_t ichsub_value(char c) { return char_value(c, 10); }

// A named routine of the program; only tests/common/test_text_dates.cpp calls it.
void CCHSUB(std::string_view t, char chars[4], std::int16_t vals[4]) {
  split(t, 4, cchsub_value, chars, vals);
}
// A named routine of the program; only tests/common/test_text_dates.cpp calls it.
void CCHSUB8(std::string_view t, char chars[8], std::int16_t vals[8]) {
  // Clipped to 8 before justifying, so a ninth character cannot move into view when leading blanks
  // go.
  std::string j = ljust(t.substr(0, std::min<std::size_t>(t.size(), 8)), 8);
  split(j, 8, ichsub_value, chars, vals);
}
void CCHSUB10(std::string_view t, char chars[10], std::int16_t vals[10]) {
  split(t, 10, cchsub_value, chars, vals);
}
// A named routine of the program; only tests/common/test_text_dates.cpp calls it.
void ICHSUB(std::int32_t word, char chars[4], std::int16_t vals[4]) {
  split(INT2CHAR4(word), 4, ichsub_value, chars, vals);
}

std::string INT2CHAR4(std::int32_t v) {
  std::string s(4, ' ');
  auto u = static_cast<std::uint32_t>(v);
  // Shifting takes the low byte first whatever the machine's byte order: 0x44434241 becomes
  // "ABCD".
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

namespace {
std::string bytes_text(const unsigned char* b, std::size_t n) {
  std::string s(n, ' ');
  // Only the trailing run of zero bytes turns into blanks; a zero between other bytes is copied as
  // it is.
  std::size_t last = n;
  while (last > 0 && b[last - 1] == 0) --last;
  for (std::size_t i = 0; i < last; ++i) s[i] = static_cast<char>(b[i]);
  return s;
}
}  // namespace

// A named routine of the program; only tests/common/test_text_dates.cpp calls it.
std::string INT2CHAR8(const unsigned char bytes[8]) { return bytes_text(bytes, 8); }
// One of the program's named routines, kept with its family; nothing here calls it.
std::string INT2CHAR10(const unsigned char bytes[10]) { return bytes_text(bytes, 10); }

// One of the program's named routines, kept with its family; nothing here calls it.
void CHAR2INT8(std::string_view t, unsigned char bytes[8]) {
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(i < t.size() ? t[i] : ' ');
}

// Unlike the C strncmp, a zero byte does not end the comparison, and positions past either side
// count as blanks. An n of 0 or less gives 0.
int STRNCMP(std::int32_t word, std::string_view text, int n) {
  std::string w = INT2CHAR4(word);
  for (int i = 0; i < n; ++i) {
    auto ui = static_cast<std::size_t>(i);
    // Compared unsigned, so bytes from 0x80 up sort after ASCII.
    unsigned char a = ui < 4 ? static_cast<unsigned char>(w[ui]) : ' ';
    unsigned char b = ui < text.size() ? static_cast<unsigned char>(text[ui]) : ' ';
    if (a < b) return -1;
    if (a > b) return 1;
  }
  return 0;
}

}  // namespace zv

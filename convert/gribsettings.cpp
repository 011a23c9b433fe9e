// The settings of the GRIB converters: their folders from USER/ZORVCFG.DAT.
#include <fstream>

#include "common/paths.h"
#include "convert/gribconv.h"

namespace zv::gribconv {

// ------------------------------------------------------------ settings

std::string settings_folder(int line, const std::string& def) {
  std::ifstream f(resolve("USER\\ZORVCFG.DAT"));
  std::string l;
  int n = 0;
  std::string got;
  // Lines count from 1; a file that cannot be opened or ends too early leaves got empty, which
  // selects def below.
  while (std::getline(f, l))
    if (++n == line) {
      got = l;
      break;
    }
  // getline leaves the \r of a CRLF file on the text, so it is stripped with the trailing blanks.
  auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    std::size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return s.substr(a);
  };
  got = trim(got);
  if (got.size() >= 2 && got.front() == '"') {
    const std::size_t q = got.find('"', 1);
    // Text after the closing quote is dropped: "AB" x has q = 3 and gives AB; with no closing
    // quote the rest is kept.
    got = got.substr(1, q == std::string::npos ? std::string::npos : q - 1);
  }
  // Blanks inside the quotes go too, so a quoted blank also falls back to def.
  got = trim(got);
  if (got.empty()) got = def;
  return got;
}

}  // namespace zv::gribconv

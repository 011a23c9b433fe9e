/*
 * Picks the first list item out of a text line, and fetches one such item by line number from the
 * settings file. settings_text counts off n-1 lines, then read_free_text runs parse_free_item on
 * each following line until one gives a value or a null item.
 */
#include "common/cfgline.h"

#include "common/paths.h"

namespace zv {

int parse_free_item(std::string_view line, std::string& value) {
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size() && blank(line[i])) ++i;
  if (i >= line.size()) return -1;
  char c = line[i];
  if (c == '/' || c == ',') return 0;
  value.clear();
  if (c == '\'' || c == '"') {
    char q = c;
    ++i;
    while (i < line.size()) {
      if (line[i] == q) {
        if (i + 1 < line.size() && line[i + 1] == q) {
          value.push_back(q);
          i += 2;
          continue;
        }
        break;
      }
      if (line[i] != '\r') value.push_back(line[i]);
      ++i;
    }
    // A quote left open ends with the line and still gives a value; an empty pair of quotes gives
    // an empty value, not a null item.
    return 1;
  }
  while (i < line.size() && !blank(line[i]) && line[i] != ',' && line[i] != '/') value.push_back(line[i++]);
  return 1;
}

int read_free_text(TextFile& f, std::string& value, bool* got) {
  std::string line;
  *got = false;
  while (f.read_line(line)) {
    std::string v;
    int r = parse_free_item(line, v);
    if (r < 0) continue;
    if (r > 0) {
      value = v;
      *got = true;
    }
    return IO_OK;
  }
  return IO_EOF;
}

bool settings_text(int n, std::string& value) {
  value.clear();
  const std::string path = resolve("USER\\ZORVCFG.DAT");
  TextFile f;
  if (path.empty() || !file_exists(path) || f.open(path, OpenStatus::Old) != IO_OK) return false;
  std::string skip;
  // Blank lines count here, but not in read_free_text: if line n is blank, the item comes from a
  // later line.
  for (int k = 1; k < n; ++k)
    if (!f.read_line(skip)) return false;
  bool got = false;
  if (read_free_text(f, value, &got) != IO_OK || !got) {
    value.clear();
    return false;
  }
  return true;
}

}  // namespace zv

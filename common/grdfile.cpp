// The custom grid file reader.
#include "common/grdfile.h"

#include <cstdint>
#include <string_view>

#include "common/paths.h"
#include "common/recfile.h"

namespace zv {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Line n of the file (its carriage return taken off) as one number.
GrdFault one_number(std::string_view line, int n, int& v) {
  // Just one carriage return at the very end is dropped; a second one, or one followed by a blank,
  // is refused below as NotText.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  for (const char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 32 && c != '\t') || u > 126) return {GrdFault::Kind::NotText, n, {}};
  }
  std::size_t a = 0, b = line.size();
  while (a < b && blank(line[a])) ++a;
  while (b > a && blank(line[b - 1])) --b;
  if (a == b) return {GrdFault::Kind::Empty, n, {}};
  const std::string word(line.substr(a, b - a));
  const std::size_t first = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  // At most 10 digits, leading zeros counted, so x stays below 10^10 and cannot overflow its 64
  // bits: 4000000000 passes here and ends as OutOfRange, while the eleven digits of 99999999999
  // are NotANumber.
  if (first == word.size() || word.size() - first > 10) return {GrdFault::Kind::NotANumber, n, word};
  std::int64_t x = 0;
  for (std::size_t k = first; k < word.size(); ++k) {
    if (word[k] < '0' || word[k] > '9') return {GrdFault::Kind::NotANumber, n, word};
    x = 10 * x + (word[k] - '0');
  }
  if (word[0] == '-') x = -x;
  // Tested after the sign is applied, so -2147483648 is taken and 2147483648 is not.
  if (x < INT32_MIN || x > INT32_MAX) return {GrdFault::Kind::OutOfRange, n, word};
  v = static_cast<int>(x);
  return {};
}

}  // namespace

GrdFault read_grid_file(const std::string& path, GrdRecords& records) {
  if (!file_exists(path)) return {GrdFault::Kind::Missing, 0, {}};
  TextFile f;
  if (f.open(path, OpenStatus::Old) != 0) return {GrdFault::Kind::Unreadable, 0, {}};
  GrdRecords v{};
  std::string line;
  for (int k = 0; k < GRD_RECORDS; ++k) {
    if (!f.read_line(line)) return {GrdFault::Kind::Short, k, {}};
    if (GrdFault e = one_number(line, k + 1, v[static_cast<std::size_t>(k)])) return e;
  }
  if (v[0] != 0 && v[0] != 3 && v[0] != 5) return {GrdFault::Kind::GridKind, 1, {}, v[0], v[1], v[2]};
  if (v[1] < 2 || v[1] > GRD_MAX_SIDE || v[2] < 2 || v[2] > GRD_MAX_SIDE)
    return {GrdFault::Kind::Size, 2, {}, v[0], v[1], v[2]};
  records = v;
  return {};
}

}  // namespace zv

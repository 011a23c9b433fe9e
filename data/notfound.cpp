#include "data/notfound.h"

#include <vector>

#include "data/lists.h"

namespace zv {

std::string not_found_reason(std::string_view name, const Name4& level, int hour) {
  const std::string field(trim(name).substr(0, 8)), lvl(trim(level.view()));
  // The lists of the file's directory; an unreadable list says nothing.
  std::vector<Chars<8>> names;
  std::vector<Name4> levels;
  const bool have_names = GDPRMS(names, 2000) == 0;
  const bool have_levels = GDLVLS(levels, 2000) == 0;
  bool field_held = !have_names, level_held = !have_levels;
  for (const Chars<8>& n : names) field_held = field_held || trim(n.view()) == field;
  std::string held;
  for (const Name4& l : levels) {
    const std::string_view t = trim(l.view());
    if (t.empty()) continue;
    level_held = level_held || t == lvl;
    held += " " + std::string(t);
  }
  std::string why;
  if (!field_held) why = "FIELD " + field + " IS NOT IN THE FILE";
  else if (!level_held) why = "LEVEL " + lvl + " IS NOT IN THE FILE";
  else why = field + " IS NOT IN THE FILE AT LEVEL " + lvl + ", HOUR " + std::to_string(hour);
  if (!held.empty()) why += " (LEVELS IN THE FILE:" + held + ")";
  return "NOT FOUND - TRY AGAIN: " + why;
}

std::string level_not_held(const Name4& level) {
  std::vector<Name4> levels;
  if (GDLVLS(levels, 2000) != 0) return {};
  const std::string lvl(trim(level.view()));
  std::string held;
  for (const Name4& l : levels) {
    const std::string_view t = trim(l.view());
    if (t == lvl) return {};
    if (!t.empty()) held += " " + std::string(t);
  }
  return "LEVEL " + lvl + " IS NOT IN THE FILE (LEVELS IN THE FILE:" + held + ")";
}

}  // namespace zv

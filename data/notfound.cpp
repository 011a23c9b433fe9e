#include "data/notfound.h"

#include <vector>

#include "common/filinf.h"
#include "common/fieldwords.h"
#include "data/lists.h"

namespace zv {

std::string file_looked_in() {
  const std::string_view name = trim(FILINF.CURFIL.view());
  if (FILINF.NFILOPN < 2 || name.empty()) return "THE FILE";
  return "THE FILE " + std::string(name);
}

namespace {

bool computed_field(std::string_view name) {
  for (std::string_view w : DERIVED_FIELD_WORDS)
    if (name == w) return true;
  for (std::string_view w : MOISTURE_FIELD_WORDS)
    if (name == w) return true;
  return false;
}

// A number of one to four digits: a pressure level written as a word.
bool pressure_number(std::string_view t) {
  if (t.empty() || t.size() > 4) return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  return true;
}

}  // namespace

std::string computed_level_reason(std::string_view name, const Name4& level) {
  const std::string field(trim(name).substr(0, 8));
  if (!computed_field(field) || !pressure_number(trim(level.view()))) return {};
  const std::string why = level_not_held(level);
  return why.empty() ? why : "NOT FOUND - TRY AGAIN: " + why;
}

std::string not_found_reason(std::string_view name, const Name4& level, int hour) {
  const std::string field(trim(name).substr(0, 8)), lvl(trim(level.view()));
  const std::string file = file_looked_in();
  // The lists of the file's directory; an unreadable list says nothing.
  std::vector<Chars<8>> names;
  std::vector<Name4> levels;
  std::vector<std::int16_t> hours;
  const bool have_names = GDPRMS(names, 2000) == 0;
  const bool have_levels = GDLVLS(levels, 2000) == 0;
  const bool have_hours = GDFHRS(hours, 2000) == 0 && !hours.empty();
  bool field_held = !have_names, level_held = !have_levels, hour_held = !have_hours;
  for (const Chars<8>& n : names) field_held = field_held || trim(n.view()) == field;
  for (const Name4& l : levels) level_held = level_held || trim(l.view()) == lvl;
  for (const std::int16_t h : hours) hour_held = hour_held || h == hour;
  // An hour the file lacks is said first, with the file's hours: no field
  // is there at that hour.
  if (!hour_held) {
    std::string held;
    for (const std::int16_t h : hours) held += " " + std::to_string(h);
    return "NOT FOUND - TRY AGAIN: HOUR " + std::to_string(hour) + " IS NOT IN " + file + " (HOURS IN THE FILE:" +
           held + ")";
  }
  // A field the program computes from stored ones is in no file's list:
  // at a level the file does not hold, the level is what is wrong.
  if (!field_held && !level_held && computed_field(field)) {
    const std::string why = level_not_held(level);
    if (!why.empty()) return "NOT FOUND - TRY AGAIN: " + why;
  }
  // A number the level-word test did not take (125: a level word of three
  // digits beginning 0 or 1 must be one of the file's levels) was fetched as
  // a field's name: it is a level the file lacks.
  if (!field_held && pressure_number(field)) {
    const std::string why = level_not_held(Name4(field));
    if (!why.empty()) return "NOT FOUND - TRY AGAIN: " + why;
  }
  if (!field_held) return "NOT FOUND - TRY AGAIN: FIELD " + field + " IS NOT IN " + file;
  // A field the file holds at other hours only (a file of one forecast
  // hour, asked at hour 0): said with the hours at which it is there.
  if (have_names && have_levels) {
    const Chars<8> key(field);
    if (field_levels(key, static_cast<std::int16_t>(hour)).empty()) {
      std::string at;
      for (const std::int16_t h : hours)
        if (!field_levels(key, h).empty()) at += " " + std::to_string(h);
      if (!at.empty())
        return "NOT FOUND - TRY AGAIN: " + field + " IS NOT IN " + file + " AT HOUR " + std::to_string(hour) +
               " (HOURS OF " + field + " IN THE FILE:" + at + ")";
    }
  }
  std::string why = !level_held ? "LEVEL " + lvl + " IS NOT IN " + file
                                : field + " IS NOT IN " + file + " AT LEVEL " + lvl + ", HOUR " + std::to_string(hour);
  // Where the field can be had: its own levels at the hour asked for.
  if (have_names && have_levels) {
    const Chars<8> key(field);
    std::string held;
    for (const Name4& l : field_levels(key, static_cast<std::int16_t>(hour))) held += " " + std::string(trim(l.view()));
    why += " (LEVELS OF " + field + " IN THE FILE AT HOUR " + std::to_string(hour) + ":" +
           (held.empty() ? std::string(" NONE") : held) + ")";
  }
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
  return "LEVEL " + lvl + " IS NOT IN " + file_looked_in() + " (LEVELS IN THE FILE:" + held + ")";
}

}  // namespace zv

// Marks some fields write in place of a value, taken for a picture.
#include "executor/marks.h"

#include <array>

#include "common/text.h"

namespace zv {

namespace {

constexpr float kNoValue = 9.9e31f;

// A field's mark and what a picture takes it for.
struct Mark {
  std::string_view field;
  float mark;
  float meant;
};

// The parcel analysis writes these where its parcel has no level of free
// convection (or no positive area): CAPE -1 (no energy: 0 J/kg), CIN +1 and
// the downdraft CAPE +1 (neither is worked out for such a column: no value).
// A column without an effective inflow layer has its top height, its depth
// in metres and its depth in hPa 0 (the heights of missing pressures): no
// value, as its pressures are (a layer has a top above the ground and a
// depth; its base may lie at the ground, so the base height's 0 is a value).
constexpr std::array kMarks{
    Mark{"CPOS", -1.0f, 0.0f},      Mark{"CNEG", 1.0f, kNoValue},    Mark{"DCAPE", 1.0f, kNoValue},
    Mark{"EILTH", 0.0f, kNoValue},  Mark{"EILTHKH", 0.0f, kNoValue}, Mark{"EILTHKP", 0.0f, kNoValue},
};

}  // namespace

long marks_as_meant(std::string_view field, std::span<float> g) {
  const std::string_view name = trim(field);
  long n = 0;
  for (const Mark& m : kMarks) {
    if (m.field != name) continue;
    for (float& v : g)
      if (v == m.mark) {
        v = m.meant;
        ++n;
      }
  }
  return n;
}

}  // namespace zv

// Marks some fields write in place of a value, taken for a picture.
#include "executor/marks.h"

#include "common/text.h"

namespace zv {

long marks_as_meant(std::string_view field, std::span<float> g) {
  float mark = 0, meant = 0;
  const std::string_view name = trim(field);
  if (name == "CPOS") {
    mark = -1.0f;  // no positive area: no energy
    meant = 0.0f;
  } else if (name == "CNEG") {
    mark = 1.0f;  // no free convection level: no inhibition value
    meant = 9.9e31f;
  } else {
    return 0;
  }
  long n = 0;
  for (float& v : g)
    if (v == mark) {
      v = meant;
      ++n;
    }
  return n;
}

}  // namespace zv

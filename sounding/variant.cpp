// The variant table of the point commands.
#include "sounding/variant.h"

namespace zv {

namespace {

// "SKEW" and "STUV" run the same handler; only the diagram kind differs,
// which the drawing reads, not the front end.
constexpr PointVariant kSkew{.word = "SKEW", .routine = "SKEWT"};
constexpr PointVariant kStuv{.word = "STUV", .routine = "SKEWT"};

}  // namespace

const PointVariant& point_variant(PointCommand c) {
  switch (c) {
    case PointCommand::Stuv:
      return kStuv;
    case PointCommand::Skew:
      break;
  }
  return kSkew;
}

const PointVariant* point_variant_of(std::string_view word) {
  for (const PointVariant* v : {&kSkew, &kStuv})
    if (v->word == word) return v;
  return nullptr;
}

}  // namespace zv

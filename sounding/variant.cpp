// The variant table of the point commands.
#include "sounding/variant.h"

namespace zv {

namespace {

// "SKEW" and "STUV" run the same handler; only the diagram kind differs,
// which the drawing reads, not the front end.
constexpr PointVariant kSkew{.word = "SKEW", .routine = "SKEWT"};
constexpr PointVariant kStuv{.word = "STUV", .routine = "SKEWT"};
// "TRAJ" reads the location only and narrows the window at every step of
// the path; it never builds a column.
constexpr PointVariant kTraj{.word = "TRAJ",
                             .routine = "PLOTTRAJECTORY",
                             .no_location = "PLOTTRAJECTORY - NO LOCATION INFORMATION      ENTERED",
                             .no_location_log = "PLOTTRAJECTORY - NO LOCATION INFORMATION ENTERED",
                             .operand_trail = false,
                             .station3 = Station3::Refuse,
                             .parcel_words = false,
                             .usersel_level = false,
                             .point_line = false,
                             .window_trail = false,
                             .off_display_message = false};

}  // namespace

const PointVariant& point_variant(PointCommand c) {
  switch (c) {
    case PointCommand::Stuv:
      return kStuv;
    case PointCommand::Traj:
      return kTraj;
    case PointCommand::Skew:
      break;
  }
  return kSkew;
}

const PointVariant* point_variant_of(std::string_view word) {
  for (const PointVariant* v : {&kSkew, &kStuv, &kTraj})
    if (v->word == word) return v;
  return nullptr;
}

}  // namespace zv

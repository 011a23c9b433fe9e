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

// "TEPH" keeps 100 levels and no range rules; it fetches the surface
// height as "SKEW" does, so the parcel's surface-height flags are never
// those of another command.
constexpr PointVariant kTeph{.word = "TEPH",
                             .routine = "TEPHIGRAM",
                             .no_location = "TEPH - NO LOCATION INFORMATION ENTERED",
                             .operand_trail = false,
                             .cgl_label = "TEPH: CGL = ",
                             .max_levels = 100,
                             .fetch_rules = false,
                             .subset_label = "TEPHIGRAM: IXWST,IXEST,IYSTH,IYNTH",
                             .point_line = false};

// "HODO" keeps at most 100 levels and no surface height; a three-letter
// station is refused.
constexpr PointVariant kHodo{.word = "HODO",
                             .routine = "HODOGRAPH",
                             .no_location = "HODO - NO LOCATION INFORMATION ENTERED",
                             .operand_trail = false,
                             .station3 = Station3::Refuse,
                             .cgl_label = "HODOGRAPH: CGL = ",
                             .max_levels = 100,
                             .surface_height = false,
                             .fetch_rules = false,
                             .subset_label = "HODOGRAPH: IXWST,IXEST,IYSTH,IYNTH"};

// "BUFK" writes a file rather than drawing: no trail; the parcel words as
// "SKEW" reads them (most unstable when none is given), so the file's
// indices are those of the parcel the user names; a three-letter station
// refused, at most 100 levels of at least 10 hPa; its own word "ENSMBL" is
// read by its handler.
constexpr PointVariant kBufk{.word = "BUFK",
                             .routine = "BUFKIT",
                             .no_location = "BUFKIT - NO LOCATION INFORMATION ENTERED",
                             .operand_trail = false,
                             .station3 = Station3::Refuse,
                             .usersel_level = false,
                             .max_levels = 100,
                             .min_level_code = 10,
                             .surface_height = false,
                             .fetch_rules = false,
                             .subset_label = "BUFKIT: IXWST,IXEST,IYSTH,IYNTH",
                             .point_line = false};

}  // namespace

const PointVariant& point_variant(PointCommand c) {
  switch (c) {
    case PointCommand::Stuv:
      return kStuv;
    case PointCommand::Traj:
      return kTraj;
    case PointCommand::Teph:
      return kTeph;
    case PointCommand::Hodo:
      return kHodo;
    case PointCommand::Bufk:
      return kBufk;
    case PointCommand::Skew:
      break;
  }
  return kSkew;
}

// Only the tests call it: the point command tests look a word's variant row up with it.
const PointVariant* point_variant_of(std::string_view word) {
  for (const PointVariant* v : {&kSkew, &kStuv, &kTraj, &kTeph, &kHodo, &kBufk})
    if (v->word == word) return v;
  return nullptr;
}

}  // namespace zv

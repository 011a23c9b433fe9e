#pragma once
// The HODO command: the hodograph of one point sounding (the model column
// or the station's upper-air report) after the sounding analysis, with its
// text box.  The road to the sounding is the point commands' front end
// (row "HODO" of the variant table); the analysis hand-over is the skew-T's
// (the sounding table filled first, so the indices never describe the
// previous sounding).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sounding/column.h"
#include "sounding/hodobox.h"

namespace zv {

// What one command drew, for tests.
struct HodoRecord {
  PointSource source = PointSource::None;
  SoundingColumn col;
  std::vector<HodoBoxLine> box;
};

// The command: operands from cmdarg (slot form), messages into message.
// Answers the point status (0 drawn).
int hodograph(std::string_view cmdarg, std::string& message, HodoRecord* rec = nullptr);
int HODOGRAPH(std::span<float> grid, int nx, int ny, std::string_view cmdarg);

}  // namespace zv

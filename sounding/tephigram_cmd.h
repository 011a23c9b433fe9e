#pragma once
// The tephigram point display ("TEPH"): the sounding at one point (model
// column or observed report) drawn on the tephigram with its traces, the
// parcel, the level marks at the chart's right edge, the wind column and
// the index box.  The analysis hand-over, the marks' labels and the box
// lines are those of the skew-T display (sounding/skewt.h).
#include <span>
#include <string>
#include <string_view>

#include "sounding/skewt.h"

namespace zv {

// The pixel row of pressure p (hPa) at the chart's right edge: where its
// isobar meets the edge.
int teph_edge_row(float p);

// The command: operands from cmdarg (slot form), messages into message.
// Answers the point status (0 drawn).
int tephigram(std::string_view cmdarg, std::string& message, SkewRecord* rec = nullptr);
int TEPHIGRAM(std::span<float> grid, int nx, int ny, std::string_view cmdarg);

}  // namespace zv

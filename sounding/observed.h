#pragma once
// The observed sounding: the upper-air report of the point's station in the
// observation file of the open data file.  Its three coded parts (TTAA
// mandatory levels with the surface and the tropopause, TTBB significant
// temperature levels, PPBB levels by height) are merged into one column
// ordered by falling pressure; for a file of kind 3 the station's surface
// report replaces the lowest level.
#include <istream>
#include <string>
#include <string_view>

#include "sounding/column.h"
#include "sounding/point.h"
#include "sounding/variant.h"

namespace zv {

// Levels each part table holds; the merged column holds COLUMN_LEVELS.
inline constexpr int OBS_PART_LEVELS = 200;

// What the reader found besides the column.
struct ObservedReport {
  bool found = false;      // the station's report was found
  float trop = -9999.0f;   // tropopause pressure (hPa) of the TTAA part
  bool surface_update = false;  // the station's surface report replaced the lowest level
};

// The run-log lines of the observed road that differ by command.
struct ObservedLog {
  // Written with STNID4 before the file is read; empty: none.
  std::string_view looking = "SKEWT: LOOKING FOR UPPER AIR DATA ";
  // Written when the station's surface report replaced the lowest level.
  std::string_view surface_update = {};
};

// Reads the station of SoundingPoint (LOCMODE 1: position, compared
// unnegated with the west-positive point; 2: identifier; 3: number) from an
// observation file's text and fills col (cleared first).  Answers the
// report; found false when the file has no such station.  obsflg 3 also
// replaces the lowest level from the station's surface report.  Sets
// STNID4/STNNUM of the point from the match; the station look-up is the
// caller's (observed_column).
ObservedReport read_observed(std::istream& in, int obsflg, SoundingColumn& col);

// The command's road: opens the open data file's observation file
// (data/obsfile.h) read-only, reads it, looks the station up (LKPID,
// LKPNUM, STNNAM, LRAOB).  Answers false with the station-not-found line
// (status 2) when the file is missing or has no report of the station.  An
// empty file gives an empty column (the diagram is drawn without a
// sounding).
bool observed_column(SoundingColumn& col, ObservedReport& rep, std::string& message, int& status,
                     const ObservedLog& log = {});

// What a point display reads before it draws.
struct DisplaySounding {
  SoundingColumn col;
  PointSource source = PointSource::None;
  ObservedReport rep;
  bool observed() const { return source == PointSource::Observed; }
};

// The opening all point displays share: back to plan view, HINIT, the
// operands and the column of the point (point_sounding), and for a station
// of an observation file its upper-air report (observed_column with log).
// false when the command ends: message and status set (POINT_NO_STATION
// where the front end left the status 0).
bool point_display_sounding(const PointVariant& v, std::string_view cmdarg, const ObservedLog& log,
                            DisplaySounding& out, std::string& message, int& status);

// Gaps of x (missing -9999) between present values are filled linearly in
// ln p from the nearest present values on both sides; values below the
// first or above the last present one stay missing.
void fill_gaps_lnp(const float* p, float* x, int n);

}  // namespace zv

#pragma once
// The observed sounding: the upper-air report of the point's station in the
// observation file of the open data file.  Its three coded parts (TTAA
// mandatory levels with the surface and the tropopause, TTBB significant
// temperature levels, PPBB levels by height) are merged into one column
// ordered by falling pressure; for a file of kind 3 the station's surface
// report replaces the lowest level.
#include <istream>
#include <string>

#include "sounding/column.h"

namespace zv {

// Levels each part table holds; the merged column holds COLUMN_LEVELS.
inline constexpr int OBS_PART_LEVELS = 200;

// What the reader found besides the column.
struct ObservedReport {
  bool found = false;      // the station's report was found
  float trop = -9999.0f;   // tropopause pressure (hPa) of the TTAA part
};

// The observation file of the open data file: the processed-data folder,
// "OBS/", the data file's name before its first "." and ".DAT".
std::string observed_file_path();

// Reads the station of SoundingPoint (LOCMODE 1: position, compared
// unnegated with the west-positive point; 2: identifier; 3: number) from an
// observation file's text and fills col (cleared first).  Answers the
// report; found false when the file has no such station.  obsflg 3 also
// replaces the lowest level from the station's surface report.  Sets
// STNID4/STNNUM of the point from the match; the station look-up is the
// caller's (observed_column).
ObservedReport read_observed(std::istream& in, int obsflg, SoundingColumn& col);

// The command's road: opens observed_file_path() read-only, reads it,
// looks the station up (LKPID, LKPNUM, STNNAM, LRAOB).  Answers false with
// the station-not-found line (status 2) when the file is missing or has no
// report of the station.
bool observed_column(SoundingColumn& col, ObservedReport& rep, std::string& message, int& status);

// Gaps of x (missing -9999) between present values are filled linearly in
// ln p from the nearest present values on both sides; values below the
// first or above the last present one stay missing.
void fill_gaps_lnp(const float* p, float* x, int n);

}  // namespace zv

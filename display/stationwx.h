#pragma once
// Station weather display ("STWX"): the observation file of the open data
// file read for the current level, each report of that level drawn as a
// station model over the current map.
//
// The observation file (OBS/<data file name before its first ".">.DAT in the
// processed-data folder) is fixed-column text; the record kinds read are
//  - surface reports, two lines each: (1X,A4,1X,A5,7F9.2) and (2X,8F9.2):
//    identifier, station number, values 1 to 7, then values 8 to 15 (the
//    meanings of stationplot.h); ended by identifier "****", number "99999";
//  - short section headers " **** 11111" .. " **** 55555" and long section
//    markers " *****111" .. " *****555" (columns 2-6 asterisks, 7-9 digits):
//    111 scatterometer winds, 222 wind profiles, 333 aircraft, 444 satellite
//    winds, 555 satellite soundings;
//  - upper-air groups: a line holding "FOUND" (columns 2-11), lines up to one
//    holding "MESSAGE", the station line (1X,A4,1X,A5), the place (2X,3F10.2:
//    latitude, longitude west positive, elevation), parts of a name line
//    (1X,A10), a count (1X,I11) and that many levels (1X,F3.0,3X,6F9.2: type,
//    pressure, height, temperature, dew point, direction, speed in m/s); only
//    a "TTAA" part that comes first is read here (type 64 the surface,
//    32 a mandatory level);
//  - aircraft (AIRCS), satellite-wind (SATWD), scatterometer and
//    satellite-sounding (SATSN) records and wind profiles (after a line
//    beginning "VADPR").
// Every value store handed on starts all missing (-9999).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// One report of the current level: values 1 to 20 (missing -9999) and the
// report kind (the station identifier, or "QKSA", "AIRC", "SATW", "SATS").
// Answers true when the station model was drawn.
using StationWxSink = std::function<bool(const std::array<float, 20>& values, std::string_view kind)>;

// Reads the observation file at path for the level code (" SFC" or a
// pressure code such as " 850") and the observation kind, and hands every
// report of that level to sink in file order.  prime: the priority station
// table read for the first surface pass ("" for none).  Answers the number
// of reports handed on.  A missing file gives a run-log line and nothing;
// a damaged line ends the reading there.
int stationwx_read(const std::string& path, std::string_view level, int obsflg,
                   const std::string& prime, const StationWxSink& sink);

// Draws the reports of the observation file at path for the level and the
// observation kind over the current map: the overlap thinning unless the
// full-grid display is on, the four-panel size factor.  drawn (optional)
// receives the kind of each model drawn.  Answers the number drawn.
int stationwx_plot(const std::string& path, std::string_view level, int obsflg, const std::string& prime,
                   std::vector<std::string>* drawn = nullptr);

// The display: the open data file's observation file at the current level
// (GRIDHDR), over the current map, with the overlap thinning unless the
// full-grid display is on and the four-panel size factor.
void STATIONWX();

}  // namespace zv

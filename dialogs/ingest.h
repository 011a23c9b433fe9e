#pragma once
// The converters of the File menu: INGESTGRIB starts the GRIB converters
// (for WAFS files after the choice of the area, dialog 107), INGESTOBS is
// the observation conversion dialog (121) that starts OBS2QDX.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace zv {

// kind 1: WAFS (area list, then GRIB2QDX32 OCTETS.<code>); 2: NGRB2QDX32;
// 3: NMOSGRB2QDX32.
void INGESTGRIB(int kind);
// The converter's argument vector for a chosen line of the WAFS area list:
// GRIB2QDX32 and "OCTETS." with the line's first three characters; empty
// for a heading or blank line.
std::vector<std::string> wafs_arguments(std::string_view line);

void INGESTOBS();

// The local clock the observation dialog starts from (tests set it).
inline std::function<kit::os::DateTime()> g_obs_clock;

// The number of hours on line 2 of FTPCMD.DAT (line 1 holds a number not
// used here); 0 when the file is missing or either line holds no number.
// The file is only read.
int observation_offset(const std::string& path);

// Day of month and hour of the observations: the local time moved by the
// offset in hours, across days, months and years either way.
struct ObsTime {
  int day = 1, hour = 0;
};
ObsTime observation_time(const kit::os::DateTime& local, int offset_hours);

// What the dialog holds when "OK" is pressed.
struct ObsRequest {
  int day = 1;
  bool surface = false;
  int surface_hour = 0;
  bool upper_air = false;
  int upper_air_hour = 0;
  enum Grid { None, Nws, Wafs, Custom } grid = None;
  int nws_grid = 0;
  std::string octants;
  std::string custom_grid;
  bool reanalyse = false;
};
// The converter's argument vector: "OBS2QDX", then D, S, U, one of N, W, C,
// and R, each option one argument.  Empty when the request is refused; why
// then says what to change.
// The part of the request a refusal names (part, when given, is set).
enum class ObsPart { None, Day, Kinds, SurfaceHour, UpperAirHour, NwsGrid, Octants, CustomGrid };
std::vector<std::string> obs_arguments(const ObsRequest& r, std::string& why, ObsPart* part = nullptr);

}  // namespace zv

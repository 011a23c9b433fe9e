#pragma once
// Station identifier overlay ("STID", "STIDU"): identifiers at the
// stations' positions (white, black on a light map background) on the current map, leaving out labels whose boxes
// would overlap labels already written.
#include <array>
#include <string>
#include <string_view>

namespace zv {

// Half-size of a label's overlap box in pixels, on each side.
inline constexpr float STATIONID_BOX = 15.0f;

// mode 1: the priority table DATA/STNID-PRIME.DAT, then DATA/STNID.DAT;
// mode 2: the custom station file USER/<custom_file>.DAT ("STIDU NAME"; empty
// when none was named).  With an observation file open (OBSFLG not 0) either
// mode labels the stations of that file's station list instead.  nx, ny are
// not read.
void STATIONID(int nx, int ny, int mode, std::string_view custom_file = {});

// The observation station list of the open file: its observation file
// (data/obsfile.h).
std::string obs_station_list_path();

}  // namespace zv

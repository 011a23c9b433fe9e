#pragma once
// The observation file that belongs to a data file: the processed-data
// folder (DATDIR), "OBS/", the data file's name before its first "." (at
// most 25 characters) and ".DAT".  The station displays, the sounding
// displays and the file step that deletes a data file all use this one
// rule.
#include <string>
#include <string_view>

namespace zv {

// The name part: data_file before its first ".", cut to 25 characters.
std::string observation_file_stem(std::string_view data_file);
// The resolved path of data_file's observation file.
std::string observation_file_path(std::string_view data_file);
// The same for the open data file (FILINF.CURFIL).
std::string observation_file_path();

}  // namespace zv

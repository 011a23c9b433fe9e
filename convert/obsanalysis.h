#pragma once
// The analysis of observation reports onto a grid (Barnes' objective
// analysis, diagnostics/barnes.h): the grids of the data file that goes
// with an observation file, as OBS2QDX writes it and obsencode beside the
// files it encodes.
#include <functional>
#include <string>
#include <vector>

#include "convert/obsgrid.h"
#include "data/obsencoder.h"
#include "data/qdxwriter12.h"

namespace zv::obsgrid {

// The grids of the data file: the grid's latitudes (ALAT), longitudes
// (ALON) and the turn of its axes (EDIR), then the analysis of each
// quantity with at least 3 reports on the grid: at the surface TEMP, DWPT,
// PMSL and the wind (UGRD, VGRD), at each mandatory level HGHT, TEMP, DWPT
// and the wind.  said takes each line of what was analysed or left out.
std::vector<qdxw12::Field> analyse(const Grid& grid, const std::vector<SurfaceOb>& sfc,
                                   const std::vector<UpperOb>& upper,
                                   const std::function<void(const std::string&)>& said);

// The observation-kind data file of data/obsencoder.h (write_data_file)
// for the reports e holds, with the grids analysed from them on its grid;
// said takes the lines of what was analysed.  "" or what went wrong.
std::string write_analysed_data_file(const std::string& path, const obsenc::Encoded& e, int yr, int mo, int da,
                                     int hr, const std::function<void(const std::string&)>& said);

// A counted line, then the names it counts, twenty to a line (nothing when
// there are none), to said.
void say_names(const std::string& head, const std::vector<std::string>& names,
               const std::function<void(const std::string&)>& said);

}  // namespace zv::obsgrid

#pragma once
// Grid matching between the display grid and the grid of the file being
// opened, and the installation tables DATA\MAPTYPE.DAT and GRIB\GRID.DAT.
#include <string>
#include <string_view>

#include "common/gdsblk.h"
#include "common/text.h"

namespace zv {

// One line of MAPTYPE.DAT.
struct MapTypeLine {
  Name4 model;
  float glonvt = 0, gpolei = 0, gpolej = 0, gmeshl = 0, trulat = 0;
  int imax = 0, jmax = 0;
  Name4 proj;
};

// Parses one MAPTYPE.DAT line (columns 1-4 model, five F10.4 reals in 6-55,
// two I5 in 56-65, projection in 67-70).
MapTypeLine parse_maptype_line(std::string_view line);
// Looks the model code up in DATA\MAPTYPE.DAT; false when it is not listed or
// the table cannot be opened.
bool maptype_lookup(const Name4& model, MapTypeLine& out);
// The grid letter of the files the GRIB converters write (version 3 and 4
// files).  Their navigation is in each file's grid description, so the
// letter needs no line in GRIB\GRID.DAT: a run converted in one program
// folder reads in any other, whatever its table holds.
constexpr char CONVERTED_GRID_LETTER = 'Z';

// Grid number of a grid letter from GRIB\GRID.DAT: the number, 0 when the
// letter is not listed, -1 when the table cannot be opened.
int griddat_lookup(char letter);

// Projection code and orientation longitude (degrees, west positive) of a
// grid description; false for grid types without them.
bool gds_projection(const Gds& g, Name4& proj, float& lon);

// GRIDMATCH(new-open flag, name, unused, path, status): 10 same grid, 100
// different (message shown), 0 when the file cannot be read or its grid is
// not found.
void GRIDMATCH(bool newopen, std::string_view name, int unused, std::string_view path, int& status);
// The description GRIDMATCH holds (from the last file it read).
const Gds& gridmatch_held();
void gridmatch_reset();

}  // namespace zv

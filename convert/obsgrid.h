#pragma once
// The grids an observation analysis is made on, and the observation file
// read back for it.
//
// Grids (100-integer descriptions, rows stored from the south, columns from
// the west, x fastest):
//  - NCEP's numbered grids 2, 3 and 4 (global latitude-longitude, 2.5, 1 and
//    0.5 degrees) and 211, 212, 215 and 218 (the Lambert conformal family
//    over North America: first point 12.19N 133.459W, centre meridian 95W,
//    true at 25N; 81.2705, 40.635, 20.318 and 12.191 km);
//  - WAFS octants, 90 degrees of longitude each (I and M 30W to 60E, J and
//    N 60E to 150E, K and O 150E to 120W, L and P 120W to 30W; I-L north of
//    the equator, M-P south), given left to right and bottom to top, on a
//    1.25-degree latitude-longitude mesh;
//  - a custom grid description file of USER (103 lines of one integer: the
//    100 grid-description integers, then centre latitude, centre longitude
//    and latitude distance, each times 1000).
#include <string>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridprojection.h"
#include "common/projection.h"

namespace zv::obsgrid {

// The map of a projected grid (common/gridprojection.h).
using GridMap = zv::GridMap;

struct Grid {
  Gds kgds{};
  int nx = 0, ny = 0;
  std::string what;                 // for the log
  std::vector<float> lat, lon;      // every point, longitude east-positive
  double dx_km = 0;                 // mesh length (at the true latitude)
  bool latlon = false;
  double south = 0, west = 0, dlat = 0, dlon = 0;  // latitude-longitude grids
};

// Fills the point positions; "" or what is wrong.
std::string place(Grid& g);

// The grid's longitudes as the data file keeps them: each one within 180
// degrees of the one before it in the order the file codes them (along the
// rows from the west, each row's first point after the first point of the
// row before).  The file codes a field by its steps from point to point,
// so a jump of 360 degrees at the date line would widen every step's
// coding and blur every longitude of the grid; a grid that holds the date
// line keeps it as 180 to 200 east, say, rather than -180 to -160.
std::vector<float> coded_longitudes(const Grid& g);

// NCEP grid number; "" or what is wrong.  The grid is the one of the
// program's catalogue of numbered grids (W3FI71), in the form the QDX
// header takes: longitudes east of Greenwich from 0 to 360, a latitude-
// longitude grid's rows from the south.
std::string nws_grid(int number, Grid& g);

// WAFS octant letters (left to right, bottom to top); "" or what is wrong.
std::string wafs_grid(std::string letters, Grid& g);

// A custom grid description file, read as the program reads it
// (common/grdfile.h); "" or what is wrong.
std::string custom_grid(const std::string& path, const std::string& name, Grid& g);

// ---- the observation file read back -------------------------------------------

struct SurfaceOb {
  std::string id;
  float lat = 0, lon = 0;  // longitude east-positive
  float t = -9999, td = -9999, slp = -9999, dir = -9999, spd = -9999;  // C, C, hPa, deg, m/s
};

struct LevelOb {
  float p = -9999, z = -9999, t = -9999, td = -9999, dir = -9999, spd = -9999;
};

struct UpperOb {
  std::string id;
  float lat = 0, lon = 0;
  std::vector<LevelOb> levels;  // the mandatory levels of the report
};

// The surface reports and the mandatory levels of the upper-air reports of
// an observation file's text (the layout of data/obsencoder.h).
void read_observation_file(const std::string& text, std::vector<SurfaceOb>& sfc, std::vector<UpperOb>& upper);

}  // namespace zv::obsgrid

#pragma once
// GRIB edition 2 to QDX conversion, shared by the converter programs
// NGRB2QDX32 (regular GRIB), NMOSGRB2QDX32 (gridded MOS and NDFD GRIB) and
// GRIB2QDX32 (WAFS areas assembled from global files).
//
// The converters run in the program folder: they read the folders from the
// settings file USER/ZORVCFG.DAT (line 1 WAFS, 2 regular, 3 MOS GRIB
// download folder, 5 processed data folder), read every GRIB2 message of the
// files in the download folder one message at a time, decode each field with
// the program's own GRIB2 decoder, and write per model run and grid one QDX
// version 3 data file ("YYMMDDHH.<kind><columns>") into the processed data
// folder, with its inventory and grid-record files in
// MODEL/YYYY-MM-DD-HH/ below it.  Every field that is not written is named in
// the log with the reason.  Files are written under temporary names and
// renamed when whole.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv::gribconv {

// A field's place in the QDX files: name, 4-character level code and hour.
struct Place {
  std::string name;
  std::string level;
  int hour = 0;
  double factor = 1.0;  // the decoded values times this are in the field's units
};

// Grid definition read from section 3 (templates 3.0, 3.10, 3.20, 3.30).
struct GridDef {
  int tpl = -1;
  int nx = 0, ny = 0, scan = 0;
  int res = 0;  // resolution and component flags (0x08: winds along the grid's axes)
  double radius = 6371229.0;  // metres (spherical Earth)
  // latitude-longitude: first and last point, increments (degrees)
  double la1 = 0, lo1 = 0, la2 = 0, lo2 = 0, di = 0, dj = 0;
  // projections: LaD, LoV, Latin1/2 (degrees), Dx, Dy (metres), centre flag
  double lad = 0, lov = 0, latin1 = 0, latin2 = 0, dx = 0, dy = 0;
  int centre_flag = 0;
  std::vector<unsigned char> key;  // section 3 bytes: grids compare by them
  // read_grid's refusal is of values no grid of a forecast can be placed
  // with (a missing shape of the Earth, rows offset by half a mesh), not of
  // a kind of grid the converter does not take
  bool impossible = false;
  // the section contradicts itself (a damaged message, not a kind of grid)
  bool damaged = false;
};

// Reads section 3; an empty text when the grid is one the converter places,
// else why not.
std::string read_grid(const std::vector<unsigned char>& s3, GridDef& g);

// Latitudes and longitudes (degrees, longitudes -180..180) of the points in
// the QDX order (south-west first, rows west to east, rows south to north).
void grid_points(const GridDef& g, std::vector<double>& lat, std::vector<double>& lon);

// The first (south-west) and last (north-east) of those points.
void grid_corners(const GridDef& g, double& lat0, double& lon0, double& lat1, double& lon1);

// The 100-integer grid description of the QDX header for the grid; lat0 and
// lon0 are those of the first stored (south-west) point, lat1 and lon1 of
// the last (north-east) one.
void grid_description(const GridDef& g, double lat0, double lon0, double lat1, double lon1, int (&gds)[100]);

// Name, level code and hour of a product (discipline, section 4, the
// originating centre of section 1); an empty text when the field is placed,
// else why not (the name and level the message gives in words).  A
// statistic over a period (maximum, minimum, accumulation) is placed under
// the field that holds it, never under the instantaneous field's name.
std::string place_field(int discipline, const std::vector<unsigned char>& s4, bool mos, Place& p,
                        unsigned centre = 0);

// Options of a conversion run.
struct Options {
  std::string program;    // the converter's name (log lines)
  std::string in_dir;     // folder of the GRIB files
  std::string out_dir;    // processed data folder
  std::string log_path;   // the conversion log
  bool mos = false;       // take the MOS/NDFD products
  // WAFS: the octant letters of the area to assemble ("" for a plain run)
  std::string octants;
  std::string area_code;
};

// The octant letters of a WAFS area code ("" for an unknown code).
std::string wafs_octants(const std::string& code);
// The area the octants make up: its western edge (degrees east, 0..360),
// its width in degrees of longitude and its southern and northern edges;
// false when the octants do not form one rectangle.
bool wafs_frame(const std::string& octants, double& west, double& span, double& south, double& north);

// Runs a conversion; returns the exit status (0 all files read; 1 nothing
// could be written or a file failed; 2 usage or folder errors).
int convert(const Options& o);

// Folder given by line `line` of USER/ZORVCFG.DAT in the program folder
// (quotes and blanks taken off, backslashes as separators); def when the
// file or line is missing or blank.
std::string settings_folder(int line, const std::string& def);

}  // namespace zv::gribconv

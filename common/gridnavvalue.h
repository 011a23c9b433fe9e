#pragma once
// The navigation of the open file's grid as a value: what the grid
// operators need to take differences over it, made once from the global
// blocks where a command starts its work (`current_grid_nav`) and handed on,
// so that the routines below read no block for it.
#include <vector>

#include "common/text.h"

namespace zv {

struct GridNav {
  int nx = 0, ny = 0;     // points of the open file's grid (rows of nx columns)
  Name4 projection;       // "LTLN", "NLCC", "NPST", "MERC", ...
  // Constant distance between rows in metres (a latitude-longitude grid, its
  // thinning included); 0 where the row spacing follows the grid of
  // distances ("DMAP") with the map factor.
  float row_dy = 0.0f;
  float mesh_km = 0.0f;   // mesh length in km: row_dy / 1000, else the file's mesh
  float file_mesh_km = 0.0f;  // the mesh length the file's navigation gives (km)
  // Column increment in thousandths of a degree where the grid description
  // is a latitude-longitude one; 0 on every other grid.
  int latlon_column_mdeg = 0;
  // Rows that follow the grid of distances lie this many column spacings
  // apart (a GEMPAK Mercator, Lambert or polar stereographic grid fixes the
  // two spacings independently); 1 on every other grid.
  double row_ratio = 1.0;
  // Columns of one turn of the earth on a grid whose columns go round it
  // (the window may run on past the last column into the first ones); 0 on
  // every other grid.
  int turn = 0;

  // The rows lie a constant distance apart (row_dy), not along "DMAP".
  bool constant_rows() const { return row_dy >= 1.0E-20f; }
  // The mesh length in km, the file's own where none was set from the rows.
  float mesh_or_file_km() const { return mesh_km > 0.0f ? mesh_km : file_mesh_km; }
};

// The navigation of the open file's grid as the global blocks hold it now.
GridNav current_grid_nav();

// The navigation of a grid as its description gives it: the fields a
// directory reader derives from the file's grid description (or the user
// grid's) and the directory cache keeps for each file.  Named as GRIDNAV
// names them; the readers make it as a value and install it in one step.
struct FileNav {
  Name4 ipjtyp;                  // projection code "LTLN", "NLCC", "NPST", "MERC"
  float glonvt = 0;              // orientation longitude
  float gpolei = 0, gpolej = 0;  // grid point of the pole (polar stereographic), else 0 or 1
  float gmeshl = 0;              // mesh length (km)
  float trulat = 0;              // true latitude
  float alat11 = 0, alon11 = 0;  // first point (Lambert)
  int imax = 0, jmax = 0;        // points of the grid

  // The map the navigation draws is the same (projection, pole, mesh, true
  // latitude and orientation): a directory read that changes it makes the
  // next display draw a new background.
  bool same_map(const FileNav& o) const {
    return ipjtyp.view() == o.ipjtyp.view() && gpolei == o.gpolei && gpolej == o.gpolej && gmeshl == o.gmeshl &&
           trulat == o.trulat && glonvt == o.glonvt;
  }
};

// The file's navigation as GRIDNAV holds it now.
FileNav file_nav();
// Puts n into GRIDNAV's file fields (the projection's integer code and the
// display copies are left as they are).
void set_file_nav(const FileNav& n);

// The navigation the map is drawn with: GRIDNAV's display copies (made from
// the file's navigation when the file was opened, the mesh then thinned
// with the display), the display grid and its window, and GRDSUB's turn of
// a grid whose columns go round the earth.  Everything a map background
// depends on of the grid, so the map caches key on it (`key`).
struct MapNav {
  Name4 ipjtyp;                    // projection code
  int ipjcode = 0;                 // the same as an integer
  float dlonvt = 0;                // orientation longitude
  float dpolei = 0, dpolej = 0;    // grid point of the pole
  float dmeshl = 0;                // mesh length (km) of the displayed grid
  float dtrulat = 0;               // true latitude
  float alat11 = 0, alon11 = 0;    // first point (Lambert)
  int nxgrd = 0, nygrd = 0;        // points of the display grid
  int idx1 = 1, idx2 = 0, idy1 = 1, idy2 = 0;  // its window of stored points
  int nturn = 0;                   // columns of one turn of the earth (0: none)
  float xnear = 0;                 // column the window's places are brought near

  // Every field in a fixed order, the projection's four characters last: a
  // cache of something drawn with this navigation keys on these values.
  std::vector<double> key() const;
};

// The map's navigation as GRIDNAV and GRDSUB hold it now.
MapNav map_nav();
// The display copies of GRIDNAV made from the file's navigation n (its
// orientation, pole, mesh and true latitude), as a directory read leaves
// them for the map.
void set_display_nav(const FileNav& n);

}  // namespace zv

#pragma once
// The navigation of the open file's grid as a value: what the grid
// operators need to take differences over it, made once from the global
// blocks where a command starts its work (`current_grid_nav`) and handed on,
// so that the routines below read no block for it.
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

}  // namespace zv

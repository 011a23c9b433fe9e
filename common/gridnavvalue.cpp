// The navigation value made from the global blocks.
#include "common/gridnavvalue.h"

#include "common/datafile.h"
#include "common/gdssteps.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/navflags.h"

namespace zv {

GridNav current_grid_nav() {
  GridNav n;
  n.nx = GRIDHDR.NX;
  n.ny = GRIDHDR.NY;
  n.projection = GRIDNAV.IPJTYP;
  n.row_dy = GRIDNAV.GRIDDY;
  n.mesh_km = GRIDNAV.GMESHKM;
  n.file_mesh_km = GRIDNAV.GMESHL;
  n.latlon_column_mdeg = GDSBLK.IGDS[0] == 0 ? GDSBLK.IGDS[8] : 0;
  n.row_ratio = row_column_ratio(GDSBLK.IGDS, FILVER.LGEMFIL);
  n.turn = GRDSUB.NTURN;
  return n;
}

}  // namespace zv

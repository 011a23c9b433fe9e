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
  // GRIDDY and GMESHKM are derived by set_row_spacing, which must have run since the last change
  // of mesh or projection, or this value carries the old spacing.
  n.row_dy = GRIDNAV.GRIDDY;
  n.mesh_km = GRIDNAV.GMESHKM;
  n.file_mesh_km = GRIDNAV.GMESHL;
  n.latlon_column_mdeg = GDSBLK.IGDS[0] == 0 ? GDSBLK.IGDS[8] : 0;
  // A GEMPAK Lambert grid with elements 8 and 9 at 10000 and 12000 gives 1.2.
  n.row_ratio = row_column_ratio(GDSBLK.IGDS, FILVER.LGEMFIL);
  n.turn = GRDSUB.NTURN;
  return n;
}

FileNav file_nav() {
  const GridNavBlock& g = GRIDNAV;
  FileNav n;
  n.ipjtyp = g.IPJTYP;
  n.glonvt = g.GLONVT;
  n.gpolei = g.GPOLEI;
  n.gpolej = g.GPOLEJ;
  n.gmeshl = g.GMESHL;
  n.trulat = g.TRULAT;
  n.alat11 = g.ALAT11;
  n.alon11 = g.ALON11;
  n.imax = g.IMAX;
  n.jmax = g.JMAX;
  return n;
}

// The mirror of file_nav, field for field, so a navigation can be saved and put back. GRIDDY and
// GMESHKM are not recomputed here; they follow the new mesh only after set_row_spacing.
void set_file_nav(const FileNav& n) {
  GridNavBlock& g = GRIDNAV;
  g.IPJTYP = n.ipjtyp;
  g.GLONVT = n.glonvt;
  g.GPOLEI = n.gpolei;
  g.GPOLEJ = n.gpolej;
  g.GMESHL = n.gmeshl;
  g.TRULAT = n.trulat;
  g.ALAT11 = n.alat11;
  g.ALON11 = n.alon11;
  g.IMAX = n.imax;
  g.JMAX = n.jmax;
}

MapNav map_nav() {
  const GridNavBlock& g = GRIDNAV;
  MapNav n;
  n.ipjtyp = g.IPJTYP;
  n.ipjcode = g.IPJCODE;
  n.dlonvt = g.DLONVT;
  n.dpolei = g.DPOLEI;
  n.dpolej = g.DPOLEJ;
  n.dmeshl = g.DMESHL;
  n.dtrulat = g.DTRULAT;
  // The first point and the projection code have no display copies, so set_file_nav changes them
  // for the map at once, before set_display_nav runs.
  n.alat11 = g.ALAT11;
  n.alon11 = g.ALON11;
  n.nxgrd = g.NXGRD;
  n.nygrd = g.NYGRD;
  n.idx1 = g.IDX1;
  n.idx2 = g.IDX2;
  n.idy1 = g.IDY1;
  n.idy2 = g.IDY2;
  n.nturn = GRDSUB.NTURN;
  n.xnear = GRDSUB.XNEAR;
  return n;
}

// Overwrites DMESHL with the unthinned mesh, so thinning has to be applied after this call.
void set_display_nav(const FileNav& n) {
  GridNavBlock& g = GRIDNAV;
  g.DLONVT = n.glonvt;
  g.DPOLEI = n.gpolei;
  g.DPOLEJ = n.gpolej;
  g.DMESHL = n.gmeshl;
  g.DTRULAT = n.trulat;
}

// A field added to MapNav must be added here too, or a cache would reuse a drawing made with
// another value of it.
std::vector<double> MapNav::key() const {
  std::vector<double> k = {static_cast<double>(ipjcode), dlonvt, dpolei, dpolej, dmeshl, dtrulat, alat11, alon11,
                           static_cast<double>(nxgrd), static_cast<double>(nygrd), static_cast<double>(idx1),
                           static_cast<double>(idx2), static_cast<double>(idy1), static_cast<double>(idy2),
                           static_cast<double>(nturn), xnear};
  for (char c : ipjtyp.view()) k.push_back(static_cast<unsigned char>(c));
  return k;
}

}  // namespace zv

#pragma once
// The map a grid description (100 integers, NCEP layout) is placed on, made
// in one place: the grid navigation, its pole position for the file readers
// and the map, the observation analysis and the grid's turn from north all
// take a grid's map from here, so none of them can place it apart from the
// others.
//
// Polar stereographic descriptions (type 5) follow NCEP's convention in both
// hemispheres: the orientation (element 7) is the meridian that runs from
// the pole towards the grid's first rows (down the grid).  The published
// southern grid 28 of Office Note 388 (65 x 65, first point 20.826 N
// 145 E, orientation 100 E, pole at grid point (33, 33)) lies where it says
// only so; PROJ's south-polar map (+proj=stere +lat_0=-90) runs its lon_0
// meridian up from the pole instead, so a southern description is PROJ's
// map about the orientation plus 180 degrees, turned half round.
#include "common/gdsblk.h"
#include "common/projection.h"

namespace zv {

// A polar stereographic description: the map true at 60 degrees, on the
// navigation's sphere in its degree factors, or (element 6 bit 64) on the
// WGS 84 ellipsoid; `spherical` takes the sphere whatever the bit says.
ProjDesc polar_grid_desc(const Gds& k, bool spherical = false);

// A Lambert conformal description as the navigation places its points: the
// cone tangent at element 12's latitude (single precision, as the map
// entries take it) on the navigation's sphere, in the map entries' factors.
ProjDesc lambert_grid_desc(const Gds& k);

// The cone a Lambert conformal description's winds turn with: the secant
// cone of both standard latitudes (elements 12 and 13), about the pole of
// the description's hemisphere bit (element 10), in exact degrees.
ProjDesc lambert_turn_desc(const Gds& k);

// A Mercator description: true at element 9's latitude on the navigation's
// sphere, in the Mercator navigation's factors.
ProjDesc mercator_grid_desc(const Gds& k);

// A polar stereographic grid on its map: the plane position of point (1, 1),
// the grid lengths signed by the scanning (columns from the east, element 11
// bit 128, make dxs negative; rows from the south, bit 64, make dys
// positive) and the pole's grid column and row.
struct PolarGrid {
  Projection proj;
  double dxs = 0, dys = 0;
  double x1 = 0, y1 = 0;
  double xpole = 0, ypole = 0;

  explicit PolarGrid(const Gds& k, bool spherical = false);
};

// Whether a description is a polar stereographic one with grid lengths.
inline bool is_polar_grid(const Gds& k) { return k[0] == 5 && k[7] != 0 && k[8] != 0; }

// The one pole position of a polar stereographic description (grid column
// and row, fractional) on the spherical earth, which the readers store as
// the grid's pole and the map adds to its pole-relative coordinates; false
// (and 0, 0) for any other description.
bool polar_grid_pole(const Gds& k, float& xpole, float& ypole);

// The map of a projected grid, made from its description alone: a Lambert
// conformal grid (kind 3) on the cone tangent at element 12's latitude, a
// polar stereographic one (kind 5) true at 60 degrees, on the sphere and in
// the degree factors of the program's own navigation (the WGS 84 ellipsoid
// for a polar description with element 6 bit 64), so an analysis lands where
// the program draws the grid.  Grid position (1, 1) is the first point;
// columns are element 8 and rows element 9 metres apart (a polar grid's
// scanning bits turn them).  Longitudes east-positive.
class GridMap {
 public:
  explicit GridMap(const Gds& k);
  bool usable() const;
  // The grid position of a place; false when it falls outside the grid
  // and its frame of one grid length or cannot be placed.
  bool to_grid(double lat, double lon, double& x, double& y) const;
  void to_earth(double x, double y, double& lat, double& lon) const;

 private:
  static ProjDesc desc(const Gds& k);
  Projection proj_;
  double dx_ = 0, dy_ = 0, x1_ = 0, y1_ = 0;
  int nx_ = 0, ny_ = 0;
};

}  // namespace zv

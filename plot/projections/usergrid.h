#pragma once
// User (custom-map) grids: the first point, increment and projection-centre
// flag of a 50 x 50 grid description from a centre latitude and longitude
// (degrees, east-positive), an extent in degrees of arc and, for Lambert
// grids, the tangent latitude of the cone.  Latitudes, longitudes and
// latitude-longitude increments come out in thousandths of a degree,
// polar stereographic and Lambert increments in metres; every conversion
// truncates toward zero.  The centre longitude (and the tangent latitude)
// are normalised in place.
namespace zv {

inline constexpr int USERGRID_SIZE = 50;  // columns and rows of a user grid

void USERGRIDLTLNCALC(float flatcnt, float& floncnt, float flatdst, int& nlat, int& wlon,
                      int& slat, int& elon, int& dlat, int& dlon);
void USERGRIDNPSTCALC(float flatcnt, float& floncnt, float flatdst, int& nx, int& ny, int& lat1,
                      int& lon1, int& dx, int& iproj);
void USERGRIDNLCCCALC(float flatcnt, float& floncnt, float flatdst, float& tanlat, int& lat1,
                      int& lon1, int& dx, int& iproj);
// Far (1) and near (2) corner of the polar stereographic user grid and the
// longitude span, REAL degrees.
void GRIDCORNERS(float flatcnt, float floncnt, float flatdst, float& lat1, float& lon1,
                 float& lat2, float& lon2, float& span);
// Polar stereographic increment in km.
void GRIDINCREMENTPS(float flatcnt, float floncnt, float flatdst, float trulat, float span,
                     float& dx);
// Longitude change (degrees) at the northern (southern) boundary of a user
// map: about 0 while it stays on the centre meridian, about 180 over a pole.
void CHECKNLCCNSBNDRY(float flatcnt, float floncnt, float flatdst, float& reach);

}  // namespace zv

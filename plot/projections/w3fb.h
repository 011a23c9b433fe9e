#pragma once
// Single-point conversions between the earth and the map of the current
// display, chosen by the four-character projection code.  Longitudes are
// west-positive at this interface (100 W = +100).  Map coordinates plus the
// grid's pole position (GPOLEI, GPOLEJ) are grid columns and rows: counted
// from the pole on a polar stereographic grid, zero-based on a
// latitude-longitude and a Mercator grid (pole position 1), one-based on a
// Lambert grid (pole position 0).
#include <string_view>

namespace zv {

// lat, lon (west +), mesh km, orientation (west +), lat/lon of (1,1) (west +),
// tangent latitude, projection code -> x, y.  The longitude is written back
// for "NLCC" (a negative value gains 360).
void W3FB04(float alat, float& alon, float mesh, float orient, float lat11, float lon11,
            float tanlat, std::string_view code, float& x, float& y);
// W3FB04 of n points (alon read, never written back): the answers of n
// single-point calls, the latitude-longitude map's set-up done once.
void W3FB04N(const float* alat, const float* alon, int n, float mesh, float orient, float lat11,
             float lon11, float tanlat, std::string_view code, float* x, float* y);
// x, y -> lat, lon (west +); same parameters.
void W3FB05(float x, float y, float mesh, float orient, float lat11, float lon11, float tanlat,
            std::string_view code, float& alat, float& alon);

// Polar stereographic (pole origin), latitude-longitude and Lambert entries.
void W3FBA4(float alat, float alon, float mesh, float orient, float tanlat, float& x, float& y);
void W3FBB4(float alat, float alon, float mesh, float orient, float tanlat, float& x, float& y);
void W3FBC4(float alat, float& alon, float lat11, float lon11, float mesh, float orient,
            float tanlat, float& x, float& y);
void W3FBA5(float x, float y, float mesh, float orient, float tanlat, float& alat, float& alon);
void W3FBB5(float x, float y, float mesh, float orient, float tanlat, float& alat, float& alon);
void W3FBC5(float x, float y, float lat11, float lon11, float mesh, float orient, float tanlat,
            float& alat, float& alon, int& ierr);

}  // namespace zv

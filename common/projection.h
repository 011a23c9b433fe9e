#pragma once
// Map projections, forward and inverse, in one place: latitude-longitude
// (equidistant cylindrical), Mercator, Lambert conformal conic (tangent or
// secant cone) and polar stereographic (north or south pole, true at any
// latitude) on a sphere, and polar stereographic on an ellipsoid of
// revolution too.  Formulas of Snyder, Map Projections: A Working Manual
// (USGS Professional Paper 1395, 1987): the spherical forms, and for the
// ellipsoid (21-33) to (21-39) with the latitude found by (7-9).
//
// A Projection is made from a description of its parameters and holds no
// other state: the same description gives the same answers wherever it is
// used.  Plane coordinates are metres on the projection plane, x east and y
// north of the projection's origin (the pole for the conic and azimuthal
// forms, the equator at the origin longitude for the cylindrical ones).
//
// The program's grid navigation places a Lambert grid on a tangent cone and
// a polar stereographic grid by its grid length at 60 degrees, on a sphere
// of radius 6371.2 km; navigation_latitude() and length_on() give the form a
// grid of any cone or true latitude takes there.

#include <cmath>

namespace zv {

// The factors a projection turns degrees into radians and back by.  The
// exact ones by default; the program's grid navigation computes with its own
// rounded constants, and a projection made with them gives that
// navigation's answers.  The maps measure latitude through tan(quarter_pi
// +- phi/2), and the inverse its distance from the pole as twice
// (inverse_quarter_pi - atan(...)), so the quarter turns they count from
// are among them too.
struct AngleUnits {
  double rad_per_deg = 0;         // 0: pi / 180
  double deg_per_rad = 0;         // 0: the inverse of rad_per_deg (divides by it)
  double quarter_pi = 0;          // 0: pi / 4
  double inverse_quarter_pi = 0;  // 0: quarter_pi
};

// Degree-radian factors.  Exact, in double precision; and the single-
// precision values the program's own routines compute with, each as its
// routines have always taken it.
inline constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
inline constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;
// pi / 180 and 180 / pi rounded to single precision
inline constexpr float kRadPerDegF = static_cast<float>(kRadPerDeg);
inline constexpr float kDegPerRadF = static_cast<float>(kDegPerRad);
// 57.295776 (the grid navigation's degrees per radian) in single precision
inline constexpr float kNavDegPerRadF = 57.295776f;
// pi / 180 to six figures (0.0174533), the sounding routines' factor
inline constexpr float kRadPerDegSix = 0.0174533f;
// 57.295, the wind-direction grids' degrees per radian
inline constexpr float kDirectionDegPerRad = 57.295f;

// One set per navigation convention; each gives that navigation's answers
// to the last digit it has always printed.
//
// Exact degrees (PROJ's answers): the converters and the geodesy.
inline constexpr AngleUnits kExactUnits{};
// The display navigation's Lambert map entries (single-precision factors).
inline constexpr AngleUnits kLambertMapUnits{0.01745329, 57.29583, 0, 0.7853975};
// The grid navigation's polar stereographic and Lambert routines: degrees
// per radian 57.295776 both ways, the map's quarter turn 45 degrees in it.
inline constexpr AngleUnits kNavigationUnits{1.0 / 57.295776, 57.295776, 45.0 / 57.295776,
                                             3.14159265358979323846 / 4};
// The grid navigation's Mercator routines: 57.295776 rounded to single
// precision, the quarter turn 45 degrees in it.
inline constexpr double kMercatorDegPerRad = 57.2957763671875;
inline constexpr AngleUnits kMercatorUnits{1.0 / kMercatorDegPerRad, kMercatorDegPerRad, 45.0 / kMercatorDegPerRad};
// The grid descriptions made from GEMPAK navigation blocks: pi / 180 and
// pi / 4 in single precision.
inline constexpr AngleUnits kGempakBlockUnits{0.01745329238474369, 0, 0.7853981852531433, 0};

enum class ProjKind { LatLon, Mercator, Lambert, Polar };

struct ProjDesc {
  ProjKind kind = ProjKind::LatLon;
  double radius = 6371229.0;  // metres
  // Lambert: the two standard latitudes (equal for a tangent cone)
  double latin1 = 0, latin2 = 0;
  // Lambert and polar: the longitude parallel to the y axis (degrees east)
  double lov = 0;
  // Mercator and polar: the latitude where the scale is true (degrees; for
  // the polar form its magnitude, the pole is chosen by `south`)
  double lad = 0;
  // Mercator and latitude-longitude: the longitude of x = 0 (degrees east)
  double lon0 = 0;
  bool south = false;  // polar and Lambert: centred on the south pole
  // Polar: the eccentricity of the ellipsoid (0: a sphere); `radius` is then
  // its semi-major axis.  The other forms are spherical.
  double eccentricity = 0;
  AngleUnits units{};
};

// The WGS 84 ellipsoid: semi-major axis (metres) and eccentricity.
inline constexpr double kWgs84A = 6378137.0;
inline constexpr double kWgs84E = 0.0818191908426215;

// Radius of the sphere the program's grid navigation works on (metres).
inline constexpr double kNavigationRadius = 6371200.0;

class Projection {
 public:
  explicit Projection(const ProjDesc& d);

  const ProjDesc& desc() const { return d_; }
  // Plane coordinates (metres) of a point; longitudes in any turn.
  void forward(double lat, double lon, double& x, double& y) const;
  // The point of plane coordinates (metres): latitude, longitude -180..180.
  void inverse(double x, double y, double& lat, double& lon) const;
  // Scale of the map at a latitude: plane distance over Earth distance.
  double scale(double lat) const;
  // The distance on the Earth (metres) between neighbouring points of a
  // grid of grid_length (metres on the map's plane) at latitude lat: the
  // grid length over the map factor (Snyder (15-4), (21-4), (7-2)).
  double grid_distance(double grid_length, double lat) const { return grid_length / scale(lat); }
  // Angle (degrees, clockwise) from true north to the grid's y axis seen
  // the other way: the amount a direction measured from the grid's y axis
  // is turned by to become a direction from true north.
  double north_offset(double lon) const;
  // Lambert: the cone constant n (sin of the tangent latitude).
  double cone() const { return n_; }
  // The latitude of the tangent cone (Lambert) or 60 (polar) on which the
  // program's navigation places this projection's grids.
  double navigation_latitude() const;
  // A grid length true at the projection's standard latitude (Lambert) or
  // at LaD (polar, Mercator) as the length of the same grid at latitude lat
  // on a sphere of radius r.
  double length_on(double grid_length, double lat, double r) const {
    return grid_length / scale(lat) * (r / d_.radius);
  }

  // Cone constant of a Lambert projection with standard latitudes p1, p2
  // (degrees; equal for a tangent cone).
  static double lambert_cone(double p1, double p2);
  // The same of standard latitudes in radians (a, b equal for a tangent
  // cone): for navigation that turns degrees into radians by its own
  // factor.  Snyder (15-3), (15-4).
  static double lambert_cone_radians(double a, double b);

 private:
  ProjDesc d_;
  double n_ = 0, f_ = 0, k_ = 0;  // Lambert cone and F (positive); polar or Mercator scale term
  double h_ = 1;                  // 1 north, -1 south
  double rad_ = 0, deg_ = 0, qf_ = 0, q_ = 0;  // the angle units in use
  double e_ = 0;                  // eccentricity (polar)

  double to_deg(double r) const { return deg_ > 0 ? r * deg_ : r / rad_; }
  // tan(pi/4 + phi/2), phi in radians, in the units' quarter turn.
  double tq(double phi) const { return std::tan(qf_ + phi / 2); }
  // Lambert: tan(pi/4 - phi/2) about the cone's own pole (15-9).
  double cone_t(double phi) const { return std::tan(qf_ - h_ * phi / 2); }
  // Snyder's t (15-9, 21-34) of a latitude in radians about the pole h_.
  double ell_t(double phi) const;
  // Latitude (radians, about the pole h_) of t by iterating (7-9).
  double ell_phi(double t) const;
};

}  // namespace zv

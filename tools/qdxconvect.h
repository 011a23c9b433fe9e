#pragma once
// The convective sample run: a synthetic, deterministic severe-weather day
// over the Plains on a latitude-longitude grid (61 x 41 points, 0.5
// degrees, from 30N 105W), hours 0 to 24 every 6 hours.
//
// A moist tongue from the Gulf (Weisman and Klemp (1982) columns, theta
// 300 K at the ground, 14 g/kg) covers the south and east up to about 40N;
// its western edge is a dryline, one degree wide, where the mixing ratio
// falls to 4 g/kg over the High Plains.  The dryline lies at 100.5W at hour
// 0, retreats a degree west in the night and surges east to 98W by the
// next evening; the moist tongue's northern edge moves north.  The ground
// rises west of 97W to 1600 m at 105W.
//
// Hour 0 is 00 UTC, late afternoon on the Plains: the ground is at its
// warmest then and at hour 24, cools through the night to dawn (hour 12),
// 6 K in the moist air and 12 K in the dry air, in a layer 500 m deep, and
// the heights above the cooled layer sink with it.
//
// Winds: the geostrophic wind of the heights in the free air; under it, in
// the moist air, a low-level jet from the south at 800 m above the ground,
// strongest at night (hour 6) and weakest at midday, that turns east and
// fans out north of 38N; behind the dryline a west-south-westerly 8 m/s at
// the ground blending into the free air's wind by 3 km; aloft the westerly
// jet of 30 m/s at 12 km that strengthens through the day.  The heights
// hold the hypsometric columns plus the geopotential whose geostrophic
// wind is the flow without the low-level jet (a southerly 8 m/s at the
// ground veering to the westerly jet aloft), and the temperatures the
// hydrostatic change that goes with it (colder to the north); both changes
// vanish at the warm-sector point WARM_I, WARM_J, which holds the
// Weisman-Klemp column and the hodograph of wind() exactly at hours 0 and
// 24 up to 400 hPa.  The boundary layer converges along the dryline and
// the moist tongue's northern edge and diverges where the tongue thins
// towards the Appalachians; divergent winds in the middle troposphere and
// aloft close each column's circulation (air rising over the lines and
// sinking beside them), and omega is the vertical motion that continuity
// gives of the winds as stored: 0 at the ground and at 100 hPa.
//
// Levels every 50 hPa from 1000 to 100 with TEMP, DWPT (kelvin), HGHT,
// UGRD, VGRD and OMEG; the ground (" SFC") with PRES (Pa), HGHT, TEMP and
// DWPT; " MSL" PMSL (Pa); "  2M" TEMP and DWPT; " 10M" UGRD and VGRD; at hour 0 the map
// geometry (ALAT, ALON, DMAP, FFFF, EDIR).  Used by the qdxwrite tool
// ("convective"), the tests and the benchmark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/earth.h"
#include "data/qdxwriter.h"
#include "support/weisman_klemp.h"
#include "tools/qdxcontinuity.h"
#include "tools/qdxgeometry.h"

namespace zv::qdxconvect {

inline constexpr int NX = 61, NY = 41;
inline constexpr double LAT1 = 30.0, LON1 = -105.0, STEP = 0.5;
// Profiles made for this many steps of the warm-sector weight; a point
// interpolates between the two around its weight.
inline constexpr int CLASSES = 21;
// The forecast hours of the run.
inline const std::vector<int>& hours() {
  static const std::vector<int> h{0, 6, 12, 18, 24};
  return h;
}
// A point in the middle of the warm sector (97W 35N, central Oklahoma):
// weight 1 at every hour, the ground at sea level, no geostrophic change.
inline constexpr int WARM_I = 16, WARM_J = 10;

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double RAD = PI / 180.0;
inline constexpr double G = 9.80665, RD = 287.05, RE = 6371200.0;

inline double lon_of(int i) { return LON1 + STEP * i; }
inline double lat_of(int j) { return LAT1 + STEP * j; }

// 0 below a, 1 above b, a cubic between.
inline double smoothstep(double a, double b, double x) {
  const double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return s * s * (3.0 - 2.0 * s);
}

// Longitude of the dryline (degrees east) at hour t: 100.5W in the evening,
// 101.5W at dawn (hour 12), 98W the next evening.
inline double dryline(int t) {
  if (t <= 12) return -100.5 - t / 12.0;
  return -101.5 + 3.5 * (t - 12) / 12.0;
}

// Warm-sector weight 0 (dry air) .. 1 (Weisman-Klemp) at a place and hour:
// the dryline in the west, the moist tongue's northern edge near 40N moving
// north, drier air towards the Appalachians.
inline double warm_weight_at(double lat, double lon, int t) {
  const double d = dryline(t);
  const double west = smoothstep(d - 0.5, d + 0.5, lon);
  const double north = 1.0 - smoothstep(39.0 + 0.05 * t, 41.5 + 0.05 * t, lat);
  const double east = 1.0 - 0.5 * smoothstep(-88.0, -80.0, lon);
  return west * north * east;
}
inline double warm_weight(int i, int j, int t = 0) { return warm_weight_at(lat_of(j), lon_of(i), t); }

// Height of the ground (m): the High Plains rising west of 97W.
inline double terrain(int i, int /*j*/) {
  const double x = std::max(0.0, -97.0 - lon_of(i)) / 8.0;
  return 1600.0 * std::pow(x, 1.6);
}

// Strength (m/s) of the low-level jet over its surroundings at hour t: 18
// at night (hour 6), 6 at midday.
inline double jet(int t) { return 12.0 + 6.0 * std::cos(2.0 * PI * (t - 6) / 24.0); }

// The flow without the low-level jet at h metres (above sea level or the
// ground) and hour t: from the south-south-east at the ground veering to
// the westerly jet of 30 m/s at 12 km, which strengthens through the day;
// the shear fades upwards, so that the cold air it goes with (thermal
// wind) fades towards the tropopause.  Continued below the ground, where
// the geopotential of a column reaching below sea level needs it.
inline void synoptic_wind(double h, int t, double& u, double& v) {
  const double f = std::min(h, 12000.0) / 12000.0;
  u = -2.0 + 32.0 * std::sin(PI / 2 * f) * (1.0 + 0.01 * t);
  v = 8.0 - 3.0 * f;
}

// The low-level jet's path: a stream from the south over the moist air
// east of the dryline, strongest from the dryline to 96W and gone by 90W,
// that turns east north of 38N and fans out over the upper Midwest (a jet
// stopping within a few hundred kilometres would gather more air than any
// column could send aloft).  Its components, shares of the jet's strength,
// come from the stream function J(lon) N(lat) of the sphere, so that the
// stream neither gathers nor loses air: v = cross(lon) N(lat) cos(35N) /
// cos(lat), u = -J(lon) N'(lat) cos(35N), with J the integral of cross
// over the longitude (radians) and N falling from 1 at 38N to 0 at 50N.
inline double jet_cross(double lon, int t) {
  const double d = dryline(t);
  return smoothstep(d - 0.5, d + 0.5, lon) * (1.0 - smoothstep(-96.0, -90.0, lon));
}
struct JetPath {
  double u = 0, v = 0;
};
// The integral of jet_cross from the west, every 0.01 degrees.
struct JetStream {
  static constexpr double FROM = -110.0, EVERY = 0.01;
  int t = 0;
  std::vector<double> integral;
  explicit JetStream(int hour) : t(hour) {
    double sum = 0;
    for (double lon = FROM; lon <= -70.0; lon += EVERY) {
      integral.push_back(sum);
      sum += EVERY * RAD * 0.5 * (jet_cross(lon, t) + jet_cross(lon + EVERY, t));
    }
  }
  double at(double lon) const {
    const double x = (lon - FROM) / EVERY;
    const std::size_t k = std::min(static_cast<std::size_t>(std::max(x, 0.0)), integral.size() - 2);
    return integral[k] + (x - static_cast<double>(k)) * (integral[k + 1] - integral[k]);
  }
  JetPath path(double lat, double lon) const {
    const double c0 = std::cos(35.0 * RAD);
    const double n = 1.0 - smoothstep(38.0, 50.0, lat);
    const double e = 1e-3;
    const double dn = -(smoothstep(38.0, 50.0, lat + e) - smoothstep(38.0, 50.0, lat - e)) / (2.0 * e * RAD);
    return {-c0 * at(lon) * dn, c0 / std::cos(lat * RAD) * jet_cross(lon, t) * n};
  }
};

// Wind (m/s) at h metres above the ground, warm-sector weight w, hour t,
// where the free air above the boundary layer blows with (fu, fv): in the
// moist air that wind, behind the dryline a west-south-westerly at the
// ground that joins it by 3 km; with the low-level jet, strongest at 800
// m, along its path jp.
inline void wind_under(double fu, double fv, double h, double w, const JetPath& jp, int t, double& u, double& v) {
  const double hj = 800.0, r = std::max(h, 0.0) / hj, j = jet(t) * r * std::exp(1.0 - r);
  const double b = smoothstep(0.0, 3000.0, h);
  const double ud = (1.0 - b) * 8.0 + b * fu, vd = (1.0 - b) * 2.0 + b * fv;
  u = w * fu + (1.0 - w) * ud + jp.u * j;
  v = w * fv + (1.0 - w) * vd + jp.v * j;
}
// The same under the flow without the low-level jet at h, the jet from the
// south where the air is moist: in the middle of the warm sector, the wind
// of every level.
inline void wind(double h, double w, int t, double& u, double& v) {
  double su = 0, sv = 0;
  synoptic_wind(std::max(h, 0.0), t, su, sv);
  wind_under(su, sv, h, w, JetPath{0.0, w}, t, u, v);
}
inline void wind(double h, double w, double& u, double& v) { wind(h, w, 0, u, v); }

// One column at the fine resolution of the profile (pressure hPa, height m,
// temperature and dew point K), from 1000 hPa upwards.
struct Profile {
  std::vector<double> p, z, t, td;

  // Linear in ln p between the rows around p (rows fall in pressure).
  void at_pressure(double pp, double& zz, double& tt, double& dd) const {
    // the first row at or above pp (rows fall in pressure)
    const auto it = std::upper_bound(p.begin() + 1, p.end() - 1, pp, [](double a, double b) { return a > b; });
    const std::size_t k = static_cast<std::size_t>(it - p.begin());
    const double f = (std::log(p[k - 1]) - std::log(pp)) / (std::log(p[k - 1]) - std::log(p[k]));
    zz = z[k - 1] + f * (z[k] - z[k - 1]);
    tt = t[k - 1] + f * (t[k] - t[k - 1]);
    dd = td[k - 1] + f * (td[k] - td[k - 1]);
  }
  // Linear in height.
  void at_height(double hh, double& pp, double& tt, double& dd) const {
    const auto it = std::lower_bound(z.begin() + 1, z.end() - 1, hh);
    const std::size_t k = static_cast<std::size_t>(it - z.begin());
    const double f = (hh - z[k - 1]) / (z[k] - z[k - 1]);
    pp = std::exp(std::log(p[k - 1]) + f * (std::log(p[k]) - std::log(p[k - 1])));
    tt = t[k - 1] + f * (t[k] - t[k - 1]);
    dd = td[k - 1] + f * (td[k] - td[k - 1]);
  }
};

// The profile of warm-sector weight w: Weisman-Klemp with the moisture cap
// between the dry and the moist air.
inline Profile profile(double w) {
  zvtest::WkParams prm;
  prm.qv_max = 4.0 + 10.0 * w;
  prm.dz = 50.0;
  prm.z_top = 17500.0;
  const zvtest::SoundingColumns c = zvtest::weisman_klemp(prm);
  Profile out;
  for (std::size_t k = 0; k < c.pres.size(); ++k) {
    out.p.push_back(c.pres[k]);
    out.z.push_back(c.hght[k]);
    out.t.push_back(c.temp[k] + 273.15);
    out.td.push_back(c.dwpt[k] + 273.15);
  }
  return out;
}

inline std::string level_code(int p) {
  char b[8];
  std::snprintf(b, sizeof b, "%4d", p);
  return b;
}

// The pressure levels of the run, from the bottom.
inline std::vector<int> levels() {
  std::vector<int> v;
  for (int p = 1000; p >= 100; p -= 50) v.push_back(p);
  return v;
}

// The synoptic flow at pressure pp (hPa) and hour t, taken at the height
// the warm column puts pp at, and its change with ln p.
struct FlowAt {
  double u = 0, v = 0, du = 0, dv = 0;
};
inline FlowAt flow_at(const Profile& warm, double pp, int t) {
  auto at = [&](double q, double& u, double& v) {
    double zz = 0, tt = 0, dd = 0;
    warm.at_pressure(q, zz, tt, dd);
    synoptic_wind(zz, t, u, v);
  };
  const double e = 0.02;
  FlowAt f;
  at(pp, f.u, f.v);
  double uh = 0, vh = 0, ul = 0, vl = 0;
  at(pp * std::exp(e), uh, vh);
  at(pp * std::exp(-e), ul, vl);
  f.du = (uh - ul) / (2.0 * e);
  f.dv = (vh - vl) / (2.0 * e);
  return f;
}
// Where a point lies from the warm-sector point: the integral of f R dphi
// northwards (m/s) and f times the distance eastwards (m/s).
struct Place {
  double north = 0, east = 0;
};
inline Place place_of(double lat, double lon) {
  const double lat0 = lat_of(WARM_J), lon0 = lon_of(WARM_I);
  const double f = coriolis_parameter(lat);
  return {2.0 * kEarthRotation * RE * (std::cos(lat0 * RAD) - std::cos(lat * RAD)),
          f * RE * std::cos(lat * RAD) * (lon - lon0) * RAD};
}
// The geopotential (m2/s2) whose geostrophic wind is the synoptic flow
// along the warm-sector point's meridian: -u times the northward integral
// plus v times the eastward one; zero at the warm-sector point.  Away from
// that meridian the eastward term's f cos(phi) changes northwards and adds
// -v 2 Omega cos(2 phi) (lon - lon0) / f to the geostrophic u.
inline double geopotential(const FlowAt& f, const Place& x) { return -f.u * x.north + f.v * x.east; }
// The temperature change (K) that keeps it hydrostatic: -(1/R) dPhi/dln p.
inline double temperature_change(const FlowAt& f, const Place& x) {
  return -(-f.du * x.north + f.dv * x.east) / RD;
}

// How much warmer (K at the ground) the drier air is than the moist
// tongue: 1.5 K where the mixing ratio is 10 g/kg less, which about evens the
// virtual temperatures across the dryline and the tongue's other edges.
inline double dry_warmth(double lat, double lon, int t) { return 1.5 * (1.0 - warm_weight_at(lat, lon, t)); }
// The share of the ground's warmth at pressure pp (hPa) of the warm column:
// the potential temperature's excess fading as Weisman-Klemp's own rise
// grows, gone at the tropopause.
inline double warmth_share(const Profile& warm, double pp) {
  double zz = 0, tt = 0, dd = 0;
  warm.at_pressure(pp, zz, tt, dd);
  const zvtest::WkParams prm;
  return std::max(0.0, 1.0 - std::pow(std::max(zz, 0.0) / prm.z_tr, 1.25)) * std::pow(pp / 1000.0, RD / 1004.0);
}
// The height change (m per K of warmth at the ground) at pressure pp: the
// hypsometric thickness of the warming from 1000 hPa (sea-level pressure
// stays).
inline double warmth_height(const Profile& warm, double pp) {
  const int n = 40;
  double sum = 0;
  for (int k = 0; k < n; ++k) {
    const double lp = std::log(1000.0) + (std::log(pp) - std::log(1000.0)) * (k + 0.5) / n;
    sum += warmth_share(warm, std::exp(lp));
  }
  return RD / G * sum * (std::log(1000.0) - std::log(pp)) / n;
}

// warmth_share and warmth_height every hPa from 1100 to 100 hPa, linear
// between.
struct WarmthTable {
  std::vector<double> share, height;
  explicit WarmthTable(const Profile& warm) {
    for (int p = 1100; p >= 100; --p) {
      share.push_back(warmth_share(warm, p));
      height.push_back(warmth_height(warm, p));
    }
  }
  static double at(const std::vector<double>& v, double pp) {
    const double x = std::clamp(1100.0 - pp, 0.0, 999.0);
    const std::size_t k = std::min(static_cast<std::size_t>(x), v.size() - 2);
    return v[k] + (x - static_cast<double>(k)) * (v[k + 1] - v[k]);
  }
  double share_at(double pp) const { return at(share, pp); }
  double height_at(double pp) const { return at(height, pp); }
};

// The day at the ground.  Hour 0 is 00 UTC, late afternoon on the Plains
// (18 local time), the warmest of the day; the ground cools through the
// night to dawn (hour 12) and warms again from the morning.  The share of
// the day's range the ground is below its late-afternoon warmth at hour t:
// 0 at hours 0 and 24, 0.65 at midnight (hour 6), 1 at dawn, 0.35 at noon
// (hour 18); the warmest hour is about 22 UTC.  The low-level jet (jet())
// blows strongest in the same night, when the cooled ground no longer
// mixes the air above it (Blackadar 1957).
inline double night_share(int t) {
  const double a = 2.0 * PI * (t % 24) / 24.0;
  return 0.5 * (1.0 - std::cos(a)) + 0.15 * std::sin(a);
}
// The day's range (K) of the ground's temperature: 6 K in the moist air, 12
// K in the dry air behind the dryline.
inline double day_range(double w) { return 6.0 + 6.0 * (1.0 - w); }
// The cooled layer: the cooling falls linearly from the ground to nothing
// NIGHT_LAYER metres above it.
inline constexpr double NIGHT_LAYER = 500.0;
// Temperature change (K, 0 or below) h metres above the ground at hour t.
inline double day_change(double w, int t, double h) {
  return -day_range(w) * night_share(t) * std::max(0.0, 1.0 - std::max(h, 0.0) / NIGHT_LAYER);
}
// The dew point stays at least this much (K) below the temperature.
inline constexpr double LEAST_SPREAD = 0.5;

// Virtual temperature (K) of air at pressure p (hPa), temperature tk and dew
// point td (K): the vapour pressure of Bolton (1980) at the dew point.
inline double virtual_temperature(double p, double tk, double td) {
  const double e = 6.112 * std::exp(17.67 * (td - 273.15) / (td - 29.65));
  const double q = 0.622 * e / (p - e);
  return tk * (1.0 + 0.61 * q);
}

// The divergent winds that close each column's circulation lie in two
// layers above every ground, each strongest at its middle: the outflow
// aloft (400 to 150 hPa, the jet level), which carries away what the
// boundary layer gathers, and the return flow of the middle troposphere
// (800 to 500 hPa).  Over a line where the boundary layer converges (the
// dryline, the moist tongue's northern edge) the air rises and the outflow
// aloft carries more than it gathered; that excess sinks on either side
// of the line, within about SINKING_WIDTH degrees, under air converging
// aloft, and flows back towards the line in the middle troposphere, which
// diverges there and converges over the line: the rising column's
// compensating subsidence, as in a solenoidal circulation across a front
// or a dryline.
struct Layer {
  double low = 0, high = 0;  // hPa
  double shape(double p) const {
    if (p >= low || p <= high) return 0.0;
    return std::sin(PI * (low - p) / (low - high));
  }
};
inline constexpr Layer OUTFLOW{400.0, 150.0}, RETURN_FLOW{800.0, 500.0};
// The width (degrees, a Gaussian's deviation) over which the air that rose
// over a line sinks, and how much sinks so for each unit of air the
// boundary layer gathers over the line (the return flow brings it in at
// middle levels, where the rising air over the line grows with it).
inline constexpr double SINKING_WIDTH = 1.0, SINKING_SHARE = 1.5;

// The field's mean over its surroundings: a Gaussian of SINKING_WIDTH
// degrees' deviation, over the points of the grid.
inline std::vector<double> surroundings(const std::vector<double>& f) {
  const int reach = static_cast<int>(std::ceil(3.0 * SINKING_WIDTH / STEP));
  std::vector<double> kernel(static_cast<std::size_t>(reach) + 1);
  for (int d = 0; d <= reach; ++d) kernel[static_cast<std::size_t>(d)] = std::exp(-0.5 * std::pow(d * STEP / SINKING_WIDTH, 2));
  auto pass = [&](const std::vector<double>& in, bool rows) {
    std::vector<double> out(in.size());
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        double sum = 0, wsum = 0;
        for (int d = -reach; d <= reach; ++d) {
          const int ii = rows ? i + d : i, jj = rows ? j : j + d;
          if (ii < 0 || ii >= NX || jj < 0 || jj >= NY) continue;
          const double w = kernel[static_cast<std::size_t>(std::abs(d))];
          sum += w * in[static_cast<std::size_t>(jj * NX + ii)];
          wsum += w;
        }
        out[static_cast<std::size_t>(j * NX + i)] = sum / wsum;
      }
    return out;
  };
  return pass(pass(f, true), false);
}

// Fields and layout of the convective run with its files under the program
// folder dir: dir/MODEL/26121200.CNV, its inventory and grid file in
// dir/MODEL/MODEL/2026-12-12-00/.
//
// The winds of the levels: the geostrophic wind of the level's heights
// (the flow without the low-level jet, whose geopotential the heights hold,
// and the gradient of the rest of the heights with f at each latitude) in
// the free air; under it the boundary layer of wind_under (the low-level
// jet, the dry air's west-south-westerly); in the middle troposphere and
// aloft the divergent winds that close each column's circulation.  Omega follows
// from those winds by continuity (tools/qdxcontinuity.h).
inline void make(const std::string& dir, zv::qdxw::FileLayout& layout, std::vector<zv::qdxw::Field>& fields) {
  namespace mc = zv::qdxcontinuity;
  const int np = NX * NY;
  const std::size_t unp = static_cast<std::size_t>(np);
  const mc::Grid grid{NX, NY, LAT1, STEP};
  std::vector<Profile> prof;
  for (int c = 0; c < CLASSES; ++c) prof.push_back(profile(static_cast<double>(c) / (CLASSES - 1)));
  const Profile& warm = prof.back();
  const WarmthTable warmth(warm);
  auto add = [&](const char* name, const std::string& level, int hour, std::vector<float> v) {
    fields.push_back({name, level, hour, std::move(v)});
  };
  std::vector<double> lat(np), lon(np), zs(np);
  std::vector<Place> places(np);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) {
      const int k = j * NX + i;
      lat[k] = lat_of(j);
      lon[k] = lon_of(i);
      zs[k] = terrain(i, j);
      places[k] = place_of(lat[k], lon[k]);
    }
  // The position of every point, which the program needs of every file,
  // and the map geometry the derivative words need.
  {
    std::vector<float> a(lat.begin(), lat.end()), o(lon.begin(), lon.end());
    add("ALAT", " SFC", 0, a);
    add("ALON", " SFC", 0, o);
    zv::qdxgeometry::add_latlon(fields, lat, STEP);
  }
  const std::vector<int> lvs = levels();
  const std::size_t nl = lvs.size();
  std::vector<double> pa(nl), lnp(nl), zwarm(nl);
  for (std::size_t m = 0; m < nl; ++m) {
    pa[m] = 100.0 * lvs[m];
    lnp[m] = std::log(static_cast<double>(lvs[m]));
    double tt = 0, dd = 0;
    warm.at_pressure(lvs[m], zwarm[m], tt, dd);
  }
  // A layer's share at each level (1/Pa): its sum over the levels, each
  // standing for its 50 hPa, is 1.
  auto shares = [&](const Layer& layer) {
    std::vector<double> s(nl);
    double sum = 0;
    for (std::size_t m = 0; m < nl; ++m) s[m] = layer.shape(lvs[m]);
    for (std::size_t m = 0; m + 1 < nl; ++m) sum += s[m] * (pa[m] - pa[m + 1]);
    for (double& x : s) x /= sum;
    return s;
  };
  const std::vector<double> outflow = shares(OUTFLOW), return_flow = shares(RETURN_FLOW);
  for (const int t : hours()) {
    // The value of a column quantity at point k from the two class profiles
    // around its weight.
    struct Blend {
      int lo = 0;
      double f = 0;
    };
    std::vector<Blend> blend(np);
    std::vector<double> weight(np);
    std::vector<JetPath> jet_path(np);
    const JetStream stream(t);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        const int k = j * NX + i;
        weight[k] = warm_weight(i, j, t);
        jet_path[k] = stream.path(lat_of(j), lon_of(i));
        const double x = weight[k] * (CLASSES - 1);
        blend[k].lo = std::min(static_cast<int>(x), CLASSES - 2);
        blend[k].f = x - blend[k].lo;
      }
    // Height, temperature and dew point of the column of point k at
    // pressure pp (the flow fl there): the blended profile with the
    // geostrophic change and the dry air's warmth.
    auto column = [&](int k, double pp, const FlowAt& fl, double& zz, double& tt, double& dd) {
      double z[2], tk[2], d[2];
      for (int s = 0; s < 2; ++s) prof[static_cast<std::size_t>(blend[k].lo + s)].at_pressure(pp, z[s], tk[s], d[s]);
      const double f = blend[k].f;
      const double hot = dry_warmth(lat[k], lon[k], t);
      const double dt = temperature_change(fl, places[k]) + hot * warmth.share_at(pp);
      zz = z[0] + f * (z[1] - z[0]) + geopotential(fl, places[k]) / G + hot * warmth.height_at(pp);
      tt = tk[0] + f * (tk[1] - tk[0]) + dt;
      dd = d[0] + f * (d[1] - d[0]) + dt;
    };
    // The ground: its pressure (hPa) and the change of its virtual
    // temperature by the day's cooling.
    std::vector<double> ps(np), ground_dtv(np);
    {
      std::vector<float> fp(np), fm(np), fz(np), ft(np), fd(np), fu(np), fv(np);
      for (int k = 0; k < np; ++k) {
        // The pressure where the column reaches the ground: the blended
        // profile's pressure at the ground less the geostrophic height.
        double p0 = 1000.0;
        double t0 = 0, d0 = 0;
        const double hot = dry_warmth(lat[k], lon[k], t);
        for (int it = 0; it < 4; ++it) {
          const double zc = zs[k] - geopotential(flow_at(warm, p0, t), places[k]) / G - hot * warmth.height_at(p0);
          double p[2], tk[2], d[2];
          for (int s = 0; s < 2; ++s) prof[static_cast<std::size_t>(blend[k].lo + s)].at_height(zc, p[s], tk[s], d[s]);
          const double f = blend[k].f;
          p0 = p[0] + f * (p[1] - p[0]);
          t0 = tk[0] + f * (tk[1] - tk[0]);
          d0 = d[0] + f * (d[1] - d[0]);
        }
        ps[k] = p0;
        const double dt = temperature_change(flow_at(warm, p0, t), places[k]) + hot * warmth.share_at(p0);
        fp[k] = static_cast<float>(100.0 * p0);
        // Sea-level pressure: the standard reduction through a column
        // warming 6.5 K/km downwards from the ground, from the
        // temperature of the free air (not the night's cooled ground, as
        // the reductions that use the day's mean temperature keep the
        // night out of it).
        const double tmean = t0 + dt + 0.0065 * 0.5 * zs[k];
        fm[k] = static_cast<float>(100.0 * p0 * std::exp(G * zs[k] / (RD * tmean)));
        fz[k] = static_cast<float>(zs[k]);
        const double tg = t0 + dt, dg = d0 + dt;
        const double tc = tg + day_change(weight[k], t, 0.0), dc = std::min(dg, tc - LEAST_SPREAD);
        ground_dtv[k] = virtual_temperature(p0, tc, dc) - virtual_temperature(p0, tg, dg);
        ft[k] = static_cast<float>(tc);
        fd[k] = static_cast<float>(dc);
        double su = 0, sv = 0, u = 0, v = 0;
        synoptic_wind(10.0, t, su, sv);
        wind_under(su, sv, 10.0, weight[k], jet_path[k], t, u, v);
        fu[k] = static_cast<float>(u);
        fv[k] = static_cast<float>(v);
      }
      add("PRES", " SFC", t, fp);
      add("PMSL", " MSL", t, fm);
      add("HGHT", " SFC", t, fz);
      add("TEMP", " SFC", t, ft);
      add("DWPT", " SFC", t, fd);
      add("TEMP", "  2M", t, ft);
      add("DWPT", "  2M", t, fd);
      add("UGRD", " 10M", t, fu);
      add("VGRD", " 10M", t, fv);
    }
    // Heights, temperatures and dew points of the levels.
    std::vector<std::vector<double>> z(nl, std::vector<double>(unp)), tl(nl, std::vector<double>(unp)),
        dl(nl, std::vector<double>(unp));
    std::vector<FlowAt> flow(nl);
    for (std::size_t m = 0; m < nl; ++m) {
      flow[m] = flow_at(warm, lvs[m], t);
      for (int k = 0; k < np; ++k) column(k, lvs[m], flow[m], z[m][k], tl[m][k], dl[m][k]);
    }
    // The day's cooling near the ground, and the heights that go with it:
    // the change of each layer's thickness from the mean change of the
    // virtual temperature at its ends, from the ground up and down.
    for (int k = 0; k < np; ++k) {
      std::vector<double> dtv(nl);
      for (std::size_t m = 0; m < nl; ++m) {
        const double c = day_change(weight[k], t, z[m][k] - zs[k]);
        if (c == 0.0) continue;
        const double t1 = tl[m][k] + c, d1 = std::min(dl[m][k], t1 - LEAST_SPREAD);
        dtv[m] = virtual_temperature(lvs[m], t1, d1) - virtual_temperature(lvs[m], tl[m][k], dl[m][k]);
        tl[m][k] = t1;
        dl[m][k] = d1;
      }
      std::size_t lowest = 0;  // the lowest level above the ground
      while (lowest < nl && pa[lowest] >= 100.0 * ps[k]) ++lowest;
      const double lps = std::log(ps[k]);
      double change = 0, below = ground_dtv[k], at = lps;
      for (std::size_t m = lowest; m < nl; ++m) {
        change += RD / G * 0.5 * (below + dtv[m]) * (at - lnp[m]);
        z[m][k] += change;
        below = dtv[m];
        at = lnp[m];
      }
      change = 0, below = ground_dtv[k], at = lps;
      for (std::size_t m = lowest; m-- > 0;) {
        change -= RD / G * 0.5 * (below + dtv[m]) * (lnp[m] - at);
        z[m][k] += change;
        below = dtv[m];
        at = lnp[m];
      }
    }
    // The winds: the geostrophic wind of the heights above the boundary
    // layer.  The flow without the jet is the geostrophic wind of the
    // geopotential the heights hold; the rest of the heights (the moist
    // and dry columns, the dry air's warmth, the night's cooling) adds its
    // own from centred differences.
    std::vector<std::vector<float>> fu(nl, std::vector<float>(unp)), fv(nl, std::vector<float>(unp));
    const double step_rad = STEP * RAD;
    for (std::size_t m = 0; m < nl; ++m) {
      std::vector<double> rest(np);
      for (int k = 0; k < np; ++k) rest[k] = z[m][k] - zwarm[m] - geopotential(flow[m], places[k]) / G;
      for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i) {
          const int k = j * NX + i;
          const double cosl = std::cos(lat[k] * RAD), f = coriolis_parameter(lat[k]);
          const double dx = mc::along(i, NX, step_rad, [&](int c) { return rest[k - i + c]; }) / (mc::EARTH * cosl);
          const double dy = mc::along(j, NY, step_rad, [&](int r) { return rest[r * NX + i]; }) / mc::EARTH;
          // the geopotential's own geostrophic wind: (u, v) of the flow,
          // and from v times the eastward distance f a cos(phi) (lon -
          // lon0), whose f cos(phi) changes northwards, -v 2 Omega
          // cos(2 phi) (lon - lon0) / f in u (0 at the warm-sector point)
          const double east = (lon[k] - lon_of(WARM_I)) * RAD;
          const double ug = flow[m].u - flow[m].v * 2.0 * kEarthRotation * std::cos(2.0 * lat[k] * RAD) * east / f - G / f * dy;
          const double vg = flow[m].v + G / f * dx;
          double u = 0, v = 0;
          wind_under(ug, vg, z[m][k] - zs[k], weight[k], jet_path[k], t, u, v);
          fu[m][k] = static_cast<float>(u);
          fv[m][k] = static_cast<float>(v);
        }
    }
    // The circulation of each column: the divergent winds of the two
    // layers, from the potentials of Poisson's equation whose sources are
    // the divergence each layer must hold, summed over the column.  What
    // the column gathers below (the downward integral of continuity
    // reaching the ground) goes out aloft; the share that sinks around the
    // lines of rising air goes out aloft over them, converges aloft around
    // them and comes back in the middle troposphere.  Later passes take
    // out what the differences on the grid left.
    auto divergences = [&]() {
      std::vector<std::vector<double>> d(nl);
      for (std::size_t m = 0; m < nl; ++m) d[m] = mc::divergence(grid, fu[m], fv[m]);
      return d;
    };
    auto add_layer = [&](const std::vector<double>& share, const std::vector<double>& source) {
      std::vector<double> cu, cv;
      mc::gradient(grid, mc::potential(grid, source), cu, cv);
      for (std::size_t m = 0; m < nl; ++m)
        if (share[m] > 0.0)
          for (std::size_t k = 0; k < unp; ++k) {
            fu[m][k] = static_cast<float>(fu[m][k] + share[m] * cu[k]);
            fv[m][k] = static_cast<float>(fv[m][k] + share[m] * cv[k]);
          }
    };
    for (int pass = 0; pass < 2; ++pass) {
      const std::vector<std::vector<double>> div = divergences();
      std::vector<double> gathered(np, 0.0);
      for (int k = 0; k < np; ++k) mc::omega(pa, div, static_cast<std::size_t>(k), 100.0 * ps[k], &gathered[k]);
      if (pass == 0) {
        const std::vector<double> around = surroundings(gathered);
        std::vector<double> sinking(np);
        for (int k = 0; k < np; ++k) sinking[k] = SINKING_SHARE * (gathered[k] - around[k]);
        std::vector<double> back(np);
        for (int k = 0; k < np; ++k) {
          back[k] = -sinking[k];
          gathered[k] += sinking[k];
        }
        add_layer(return_flow, back);
      }
      add_layer(outflow, gathered);
    }
    // Omega by continuity from the winds as stored.
    std::vector<std::vector<float>> fw(nl, std::vector<float>(unp));
    {
      const std::vector<std::vector<double>> div = divergences();
      for (int k = 0; k < np; ++k) {
        const std::vector<double> w = mc::omega(pa, div, static_cast<std::size_t>(k), 100.0 * ps[k]);
        for (std::size_t m = 0; m < nl; ++m) fw[m][k] = static_cast<float>(w[m]);
      }
    }
    for (std::size_t m = 0; m < nl; ++m) {
      const std::string code = level_code(lvs[m]);
      add("HGHT", code, t, std::vector<float>(z[m].begin(), z[m].end()));
      add("TEMP", code, t, std::vector<float>(tl[m].begin(), tl[m].end()));
      add("DWPT", code, t, std::vector<float>(dl[m].begin(), dl[m].end()));
      add("UGRD", code, t, std::move(fu[m]));
      add("VGRD", code, t, std::move(fv[m]));
      add("OMEG", code, t, std::move(fw[m]));
    }
  }
  layout.model = "CNVA";
  layout.version = 3;
  layout.ixs = 1;
  layout.ixe = NX;
  layout.jys = 1;
  layout.jye = NY;
  layout.yr = 2026;
  layout.mo = 12;
  layout.da = 12;
  layout.hr = 0;
  layout.gds = zv::qdxw::gds_latlon(NX, NY, static_cast<int>(LAT1 * 1000), static_cast<int>((360.0 + LON1) * 1000),
                                    static_cast<int>(STEP * 1000), 3);
  layout.data_path = dir + "/MODEL/26121200.CNV";
  layout.inv_dir = dir + "/MODEL/MODEL/2026-12-12-00";
  layout.inv_name = "CNV.INV";
  layout.grid_prefix = "CNV";
  // written as the converter writes a run: the conversion number and every
  // field's check word, so that a record that is not the field its
  // inventory names is refused
  layout.generation = 1;
}

}  // namespace zv::qdxconvect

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
// Winds, by height above the ground: in the moist air a southerly 8 m/s at
// the ground and a low-level jet from the south at 800 m, strongest at
// night (hour 6) and weakest at midday, veering to a westerly jet of 30 m/s
// at 12 km that strengthens through the day; behind the dryline a
// west-south-westerly 8 m/s at the ground blending into the same flow
// aloft.  The heights hold the hypsometric columns plus the geopotential
// whose geostrophic wind is the flow without the low-level jet, and the
// temperatures the hydrostatic change that goes with it (colder to the
// north); both changes vanish at the warm-sector point WARM_I, WARM_J,
// which holds the Weisman-Klemp column and the hodograph of wind() exactly.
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

// Wind (m/s) at h metres above the ground, warm-sector weight w, hour t.
inline void wind(double h, double w, int t, double& u, double& v) {
  double su = 0, sv = 0;
  synoptic_wind(std::max(h, 0.0), t, su, sv);
  // The low-level jet from the south, strongest at 800 m.
  const double hj = 800.0, r = std::max(h, 0.0) / hj;
  const double uw = su, vw = sv + jet(t) * r * std::exp(1.0 - r);
  // Behind the dryline a west-south-westerly at the ground that joins the
  // flow aloft by 3 km.
  const double b = smoothstep(0.0, 3000.0, h);
  const double ud = (1.0 - b) * 8.0 + b * su, vd = (1.0 - b) * 2.0 + b * sv;
  u = w * uw + (1.0 - w) * ud;
  v = w * vw + (1.0 - w) * vd;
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
  const double f = 2.0 * kEarthRotation * std::sin(lat * RAD);
  return {2.0 * kEarthRotation * RE * (std::cos(lat0 * RAD) - std::cos(lat * RAD)),
          f * RE * std::cos(lat * RAD) * (lon - lon0) * RAD};
}
// The geopotential (m2/s2) whose geostrophic wind is the synoptic flow:
// -u times the northward integral plus v times the eastward one; zero at
// the warm-sector point.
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

// Fields and layout of the convective run with its files under the program
// folder dir: dir/MODEL/26121200.CNV, its inventory and grid file in
// dir/MODEL/MODEL/2026-12-12-00/.
inline void make(const std::string& dir, zv::qdxw::FileLayout& layout, std::vector<zv::qdxw::Field>& fields) {
  const int np = NX * NY;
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
  for (const int t : hours()) {
    // The value of a column quantity at point k from the two class profiles
    // around its weight.
    struct Blend {
      int lo = 0;
      double f = 0;
    };
    std::vector<Blend> blend(np);
    std::vector<double> weight(np);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        const int k = j * NX + i;
        weight[k] = warm_weight(i, j, t);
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
    // The ground.
    {
      std::vector<float> fp(np), fm(np), fz(np), ft(np), fd(np), fu(np), fv(np);
      for (int k = 0; k < np; ++k) {
        // The pressure where the column reaches the ground: the blended
        // profile's pressure at the ground less the geostrophic height.
        double ps = 1000.0;
        double t0 = 0, d0 = 0;
        const double hot = dry_warmth(lat[k], lon[k], t);
        for (int it = 0; it < 4; ++it) {
          const double zc = zs[k] - geopotential(flow_at(warm, ps, t), places[k]) / G - hot * warmth.height_at(ps);
          double p[2], tk[2], d[2];
          for (int s = 0; s < 2; ++s) prof[static_cast<std::size_t>(blend[k].lo + s)].at_height(zc, p[s], tk[s], d[s]);
          const double f = blend[k].f;
          ps = p[0] + f * (p[1] - p[0]);
          t0 = tk[0] + f * (tk[1] - tk[0]);
          d0 = d[0] + f * (d[1] - d[0]);
        }
        const double dt = temperature_change(flow_at(warm, ps, t), places[k]) + hot * warmth.share_at(ps);
        fp[k] = static_cast<float>(100.0 * ps);
        // Sea-level pressure: the standard reduction through a column
        // warming 6.5 K/km downwards from the ground.
        const double tmean = t0 + dt + 0.0065 * 0.5 * zs[k];
        fm[k] = static_cast<float>(100.0 * ps * std::exp(G * zs[k] / (RD * tmean)));
        fz[k] = static_cast<float>(zs[k]);
        ft[k] = static_cast<float>(t0 + dt);
        fd[k] = static_cast<float>(d0 + dt);
        double u = 0, v = 0;
        wind(10.0, weight[k], t, u, v);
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
    for (int lv : levels()) {
      std::vector<float> fz(np), ft(np), fd(np), fu(np), fv(np), fw(np);
      const FlowAt fl = flow_at(warm, lv, t);
      for (int k = 0; k < np; ++k) {
        double zz = 0, tt = 0, dd = 0;
        column(k, lv, fl, zz, tt, dd);
        fz[k] = static_cast<float>(zz);
        ft[k] = static_cast<float>(tt);
        fd[k] = static_cast<float>(dd);
        double u = 0, v = 0;
        wind(zz - zs[k], weight[k], t, u, v);
        fu[k] = static_cast<float>(u);
        fv[k] = static_cast<float>(v);
        // Rising air in the warm sector, strongest in mid levels.
        fw[k] = static_cast<float>(-0.8 * weight[k] * std::sin(PI * (1050.0 - lv) / 1000.0));
      }
      const std::string code = level_code(lv);
      add("HGHT", code, t, fz);
      add("TEMP", code, t, ft);
      add("DWPT", code, t, fd);
      add("UGRD", code, t, fu);
      add("VGRD", code, t, fv);
      add("OMEG", code, t, fw);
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
}

}  // namespace zv::qdxconvect

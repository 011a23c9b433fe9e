#pragma once
// The convective sample run: a synthetic, deterministic run on a
// latitude-longitude grid (61 x 41 points, 0.5 degrees, from 30N 105W) for
// the stability parameters.  A warm sector of Weisman and Klemp (1982)
// columns (theta 300 K at the ground, 14 g/kg) in the south-east half, cool
// dry air (theta 290 K, 4 g/kg) elsewhere with a smooth change between; a
// ridge in the west lifts the ground to 900 m.  Winds follow a veering
// hodograph: a quarter circle of radius 10 m/s over the lowest 3 km above
// the ground (from calm to 10 m/s from the south-west), then straight
// towards the east, 30 m/s at 9 km and above; weaker in the cool air.
//
// Levels every 50 hPa from 1000 to 100 with TEMP, DWPT (kelvin), HGHT,
// UGRD, VGRD and OMEG; the ground (" SFC") with PRES (Pa), HGHT, TEMP and
// DWPT; "  2M" TEMP and DWPT; " 10M" UGRD and VGRD.  Hour 0 only.  Used by
// the qdxwrite tool ("convective"), the tests and the benchmark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/weisman_klemp.h"

namespace zv::qdxconvect {

inline constexpr int NX = 61, NY = 41;
inline constexpr double LAT1 = 30.0, LON1 = -105.0, STEP = 0.5;
// Profiles made for this many steps of the warm-sector weight; a point
// interpolates between the two around its weight.
inline constexpr int CLASSES = 21;

inline double fraction_x(int i) { return static_cast<double>(i) / (NX - 1); }
inline double fraction_y(int j) { return static_cast<double>(j) / (NY - 1); }

// Warm-sector weight 0 (cool dry air) .. 1 (Weisman-Klemp) of a point.
inline double warm_weight(int i, int j) {
  const double x = fraction_x(i), y = fraction_y(j);
  const double d = (x - 0.7) * (x - 0.7) / 0.09 + (y - 0.35) * (y - 0.35) / 0.06;
  return std::exp(-d * d);
}

// Height of the ground (m).
inline double terrain(int i, int j) {
  const double x = fraction_x(i), y = fraction_y(j);
  return 900.0 * std::exp(-std::pow((x - 0.12) / 0.08, 2)) * (0.6 + 0.4 * std::sin(3.14159265358979 * y));
}

// Wind (m/s) at h metres above the ground, warm-sector weight w.
inline void wind(double h, double w, double& u, double& v) {
  constexpr double HALF_PI = 1.5707963267948966;
  const double a = HALF_PI * std::clamp(h, 0.0, 3000.0) / 3000.0;
  u = 10.0 - 10.0 * std::cos(a);
  v = 10.0 * std::sin(a);
  if (h > 3000.0) u += 20.0 * (std::min(h, 9000.0) - 3000.0) / 6000.0;
  const double s = 0.5 + 0.5 * w;
  u *= s;
  v *= s;
}

// One column at the fine resolution of the profile (pressure hPa, height m,
// temperature and dew point K), from 1000 hPa upwards.
struct Profile {
  std::vector<double> p, z, t, td;

  // Linear in ln p between the rows around p (rows fall in pressure).
  void at_pressure(double pp, double& zz, double& tt, double& dd) const {
    std::size_t k = 1;
    while (k + 1 < p.size() && p[k] > pp) ++k;
    const double f = (std::log(p[k - 1]) - std::log(pp)) / (std::log(p[k - 1]) - std::log(p[k]));
    zz = z[k - 1] + f * (z[k] - z[k - 1]);
    tt = t[k - 1] + f * (t[k] - t[k - 1]);
    dd = td[k - 1] + f * (td[k] - td[k - 1]);
  }
  // Linear in height.
  void at_height(double hh, double& pp, double& tt, double& dd) const {
    std::size_t k = 1;
    while (k + 1 < z.size() && z[k] < hh) ++k;
    const double f = (hh - z[k - 1]) / (z[k] - z[k - 1]);
    pp = std::exp(std::log(p[k - 1]) + f * (std::log(p[k]) - std::log(p[k - 1])));
    tt = t[k - 1] + f * (t[k] - t[k - 1]);
    dd = td[k - 1] + f * (td[k] - td[k - 1]);
  }
};

// The profile of warm-sector weight w: Weisman-Klemp with the ground
// potential temperature and the moisture cap between the cool and the warm
// air.
inline Profile profile(double w) {
  zvtest::WkParams prm;
  prm.theta0 = 290.0 + 10.0 * w;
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

// Fields and layout of the convective run with its files under the program
// folder dir: dir/MODEL/26121200.CNV, its inventory and grid file in
// dir/MODEL/MODEL/2026-12-12-00/.
inline void make(const std::string& dir, zv::qdxw::FileLayout& layout, std::vector<zv::qdxw::Field>& fields) {
  const int np = NX * NY;
  std::vector<Profile> prof;
  for (int c = 0; c < CLASSES; ++c) prof.push_back(profile(static_cast<double>(c) / (CLASSES - 1)));
  // The value of a column quantity at point k from the two class profiles
  // around its weight.
  struct Blend {
    int lo = 0;
    double f = 0;
  };
  std::vector<Blend> blend(np);
  std::vector<double> weight(np), zs(np);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) {
      const int k = j * NX + i;
      weight[k] = warm_weight(i, j);
      zs[k] = terrain(i, j);
      const double x = weight[k] * (CLASSES - 1);
      blend[k].lo = std::min(static_cast<int>(x), CLASSES - 2);
      blend[k].f = x - blend[k].lo;
    }
  auto add = [&](const char* name, const std::string& level, std::vector<float> v) {
    fields.push_back({name, level, 0, std::move(v)});
  };
  // The position of every point, which the program needs of every file.
  {
    std::vector<float> a(np), o(np);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        a[j * NX + i] = static_cast<float>(LAT1 + STEP * j);
        o[j * NX + i] = static_cast<float>(LON1 + STEP * i);
      }
    add("ALAT", " SFC", a);
    add("ALON", " SFC", o);
  }
  // The ground.
  {
    std::vector<float> fp(np), fz(np), ft(np), fd(np), fu(np), fv(np);
    for (int k = 0; k < np; ++k) {
      double p[2], t[2], d[2];
      for (int s = 0; s < 2; ++s) prof[static_cast<std::size_t>(blend[k].lo + s)].at_height(zs[k], p[s], t[s], d[s]);
      const double f = blend[k].f;
      fp[k] = static_cast<float>(100.0 * (p[0] + f * (p[1] - p[0])));
      fz[k] = static_cast<float>(zs[k]);
      ft[k] = static_cast<float>(t[0] + f * (t[1] - t[0]));
      fd[k] = static_cast<float>(d[0] + f * (d[1] - d[0]));
      double u = 0, v = 0;
      wind(10.0, weight[k], u, v);
      fu[k] = static_cast<float>(u);
      fv[k] = static_cast<float>(v);
    }
    add("PRES", " SFC", fp);
    add("HGHT", " SFC", fz);
    add("TEMP", " SFC", ft);
    add("DWPT", " SFC", fd);
    add("TEMP", "  2M", ft);
    add("DWPT", "  2M", fd);
    add("UGRD", " 10M", fu);
    add("VGRD", " 10M", fv);
  }
  for (int lv : levels()) {
    std::vector<float> fz(np), ft(np), fd(np), fu(np), fv(np), fw(np);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        const int k = j * NX + i;
        double z[2], t[2], d[2];
        for (int s = 0; s < 2; ++s) prof[static_cast<std::size_t>(blend[k].lo + s)].at_pressure(lv, z[s], t[s], d[s]);
        const double f = blend[k].f;
        const double zz = z[0] + f * (z[1] - z[0]);
        fz[k] = static_cast<float>(zz);
        ft[k] = static_cast<float>(t[0] + f * (t[1] - t[0]));
        fd[k] = static_cast<float>(d[0] + f * (d[1] - d[0]));
        double u = 0, v = 0;
        wind(zz - zs[k], weight[k], u, v);
        fu[k] = static_cast<float>(u);
        fv[k] = static_cast<float>(v);
        // Rising air in the warm sector, strongest in mid levels.
        fw[k] = static_cast<float>(-0.8 * weight[k] * std::sin(3.14159265358979 * (1050.0 - lv) / 1000.0));
      }
    const std::string code = level_code(lv);
    add("HGHT", code, fz);
    add("TEMP", code, ft);
    add("DWPT", code, fd);
    add("UGRD", code, fu);
    add("VGRD", code, fv);
    add("OMEG", code, fw);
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

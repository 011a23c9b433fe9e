#pragma once
// The sample model run: a synthetic, deterministic run on NCEP grid 211
// (Lambert conformal 93 x 65): a mid-latitude baroclinic wave moving east,
// heights from the hypsometric equation, near-geostrophic winds, moisture in
// the warm sector.  Used by the qdxwrite tool, the tests and the benchmark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/earth.h"
#include "data/qdxwriter.h"
#include "tools/qdxgeometry.h"

namespace zv::qdxsample {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double RAD = PI / 180.0;
inline constexpr double RE = 6371200.0;
inline constexpr double G = 9.80665;
inline constexpr double RD = 287.05;

// Latitude and longitude (east positive) of every point of grid 211.
inline void lambert_211(std::vector<double>& lat, std::vector<double>& lon) {
  const int nx = 93, ny = 65;
  const double lat1 = 12.190, lon1 = -133.459, lov = -95.0, latin = 25.0, dx = 81270.5;
  const double n = std::sin(latin * RAD);
  const double f = std::cos(latin * RAD) * std::pow(std::tan(PI / 4 + latin * RAD / 2), n) / n;
  auto rho = [&](double phi) { return RE * f / std::pow(std::tan(PI / 4 + phi * RAD / 2), n); };
  const double r1 = rho(lat1);
  const double th1 = n * (lon1 - lov) * RAD;
  const double x1 = r1 * std::sin(th1), y1 = -r1 * std::cos(th1);
  lat.resize(nx * ny);
  lon.resize(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x = x1 + i * dx, y = y1 + j * dx;
      const double r = std::sqrt(x * x + y * y);
      const double th = std::atan2(x, -y);
      lon[j * nx + i] = lov + th / n / RAD;
      lat[j * nx + i] = (2.0 * std::atan(std::pow(RE * f / r, 1.0 / n)) - PI / 2) / RAD;
    }
}

struct Sample {
  std::vector<double> lat, lon;
  int nx = 93, ny = 65;
  double dx = 81270.5;
};

// Wave phase of a point at hour t: the wave moves east at about 10 m/s.
inline double phase(double lat, double lon, int t) {
  const double k = 2 * PI / 40.0;  // wavelength 40 degrees of longitude
  return k * (lon + 100.0 - 0.35 * t) + 0.15 * (lat - 45.0);
}
inline double envelope(double lat) { return std::exp(-std::pow((lat - 45.0) / 14.0, 2)); }

// Temperature (K) at pressure p (hPa).
inline double temperature(double p, double lat, double lon, int t) {
  const double ts = 300.0 - 0.75 * (lat - 20.0) + 7.0 * envelope(lat) * std::cos(phase(lat, lon, t) - 0.6);
  double tk = ts * std::pow(p / 1000.0, RD * 0.0065 / G);
  return std::max(tk, 212.0 + 0.1 * (lat - 45.0));
}

inline double pmsl(double lat, double lon, int t) {
  return 1013.0 - 14.0 * envelope(lat) * std::sin(phase(lat, lon, t)) + 4.0 * std::cos(lat * RAD * 3.0);
}

inline double terrain(double lat, double lon) {
  return std::max(0.0, 2200.0 * std::exp(-std::pow((lon + 111.0) / 7.0, 2)) * std::exp(-std::pow((lat - 42.0) / 16.0, 2)) +
                           500.0 * std::exp(-std::pow((lon + 80.0) / 4.0, 2) - std::pow((lat - 38.0) / 6.0, 2)));
}


// Fields and layout of the sample run with its files under the program folder dir.
inline void make(const std::string& dir, zv::qdxw::FileLayout& layout, std::vector<zv::qdxw::Field>& fields) {
  Sample s;
  lambert_211(s.lat, s.lon);
  const int nx = s.nx, ny = s.ny, np = nx * ny;
  const std::vector<int> levels = {1000, 850, 700, 500, 300, 250, 200, 100};
  const std::vector<int> hours = {0, 6, 12, 18, 24};
  auto lv = [](int p) {
    char b[8];
    std::snprintf(b, sizeof b, "%4d", p);
    return std::string(b);
  };
  auto add = [&](const char* name, const std::string& level, int hour, std::vector<float> v) {
    fields.push_back({name, level, hour, std::move(v)});
  };
  {
    std::vector<float> a(np), o(np);
    for (int k = 0; k < np; ++k) {
      a[k] = static_cast<float>(s.lat[k]);
      o[k] = static_cast<float>(s.lon[k]);
    }
    add("ALAT", " SFC", 0, a);
    add("ALON", " SFC", 0, o);
  }
  // Map factor of the Lambert grid (true at 25N).
  const double n = std::sin(25.0 * RAD);
  std::vector<double> mfac(np), fcor(np);
  for (int k = 0; k < np; ++k) {
    const double phi = s.lat[k] * RAD, p0 = 25.0 * RAD;
    mfac[k] = std::cos(p0) / std::cos(phi) * std::pow(std::tan(PI / 4 + p0 / 2) / std::tan(PI / 4 + phi / 2), n);
    fcor[k] = std::max(2 * kEarthRotation * std::sin(phi), 2 * kEarthRotation * std::sin(10 * RAD));
  }
  // The geometry fields a converter stores once: the grid distance is Dx
  // over the map factor, the wind turn the cone constant times the
  // longitude from 95 W.
  zv::qdxgeometry::add(
      fields, s.lat, [&](std::size_t k) { return s.dx / mfac[k]; },
      [&](std::size_t k) { return n * (s.lon[k] + 95.0); });
  auto geostrophic = [&](const std::vector<double>& z, std::vector<float>& u, std::vector<float>& v) {
    u.assign(np, 0);
    v.assign(np, 0);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int k = j * nx + i;
        const int ip = std::min(i + 1, nx - 1), im = std::max(i - 1, 0);
        const int jp = std::min(j + 1, ny - 1), jm = std::max(j - 1, 0);
        const double dzdx = (z[j * nx + ip] - z[j * nx + im]) / ((ip - im) * s.dx / mfac[k]);
        const double dzdy = (z[jp * nx + i] - z[jm * nx + i]) / ((jp - jm) * s.dx / mfac[k]);
        u[k] = static_cast<float>(-G / fcor[k] * dzdy);
        v[k] = static_cast<float>(G / fcor[k] * dzdx);
      }
  };
  for (int t : hours) {
    std::vector<double> z1000(np), zs(np), ps(np);
    for (int k = 0; k < np; ++k) {
      const double pm = pmsl(s.lat[k], s.lon[k], t);
      const double t1000 = temperature(1000, s.lat[k], s.lon[k], t);
      z1000[k] = RD * t1000 / G * std::log(pm / 1000.0);
      zs[k] = terrain(s.lat[k], s.lon[k]);
      const double tmean = t1000 + 0.0065 * 0.5 * zs[k];
      ps[k] = pm * std::exp(-G * zs[k] / (RD * tmean));
    }
    // Surface fields.
    {
      std::vector<float> fp(np), fm(np), ft(np), fr(np), fh(np);
      std::vector<double> zlow(np);
      for (int k = 0; k < np; ++k) {
        fp[k] = static_cast<float>(ps[k] * 100.0);
        fm[k] = static_cast<float>(pmsl(s.lat[k], s.lon[k], t) * 100.0);
        ft[k] = static_cast<float>(temperature(std::min(ps[k], 1000.0), s.lat[k], s.lon[k], t) + 1.5);
        const double warm = envelope(s.lat[k]) * std::cos(phase(s.lat[k], s.lon[k], t) - 0.6);
        fr[k] = static_cast<float>(std::clamp(55.0 + 40.0 * warm, 8.0, 100.0));
        fh[k] = static_cast<float>(zs[k]);
        zlow[k] = z1000[k];
      }
      std::vector<float> u, v;
      geostrophic(zlow, u, v);
      // 10 m wind: slowed and turned toward low pressure by 25 degrees.
      const double c = std::cos(25 * RAD) * 0.7, sn = std::sin(25 * RAD) * 0.7;
      std::vector<float> us(np), vs(np);
      for (int k = 0; k < np; ++k) {
        us[k] = static_cast<float>(c * u[k] - sn * v[k]);
        vs[k] = static_cast<float>(sn * u[k] + c * v[k]);
      }
      add("PRES", " SFC", t, fp);
      add("PMSL", " MSL", t, fm);
      add("HGHT", " SFC", t, fh);
      add("TEMP", " SFC", t, ft);
      add("RELH", " SFC", t, fr);
      add("UGRD", " SFC", t, us);
      add("VGRD", " SFC", t, vs);
    }
    // Upper levels: heights by the hypsometric equation from 1000 hPa.
    std::vector<double> z = z1000;
    double pprev = 1000;
    for (int p : levels) {
      if (p != 1000)
        for (int k = 0; k < np; ++k) {
          const double tm = 0.5 * (temperature(pprev, s.lat[k], s.lon[k], t) + temperature(p, s.lat[k], s.lon[k], t));
          z[k] += RD * tm / G * std::log(pprev / p);
        }
      pprev = p;
      std::vector<float> fz(np), ftk(np), fr(np), fw(np);
      for (int k = 0; k < np; ++k) {
        fz[k] = static_cast<float>(z[k]);
        ftk[k] = static_cast<float>(temperature(p, s.lat[k], s.lon[k], t));
        const double ph = phase(s.lat[k], s.lon[k], t);
        const double warm = envelope(s.lat[k]) * std::cos(ph - 0.6);
        const double dry_aloft = p < 400 ? 0.6 : 1.0;
        fr[k] = static_cast<float>(std::clamp((45.0 + 45.0 * warm) * dry_aloft + 5.0, 5.0, 100.0));
        // Omega (Pa/s, stored as "VVEL" as GRIB names it): negative, rising
        // air, in the moist band and sinking in the dry slot.
        fw[k] = static_cast<float>(-0.6 * envelope(s.lat[k]) * std::sin(ph + PI / 2) * std::sin(PI * (1050.0 - p) / 1000.0));
      }
      std::vector<float> u, v;
      geostrophic(z, u, v);
      add("HGHT", lv(p), t, fz);
      add("TEMP", lv(p), t, ftk);
      add("RELH", lv(p), t, fr);
      add("UGRD", lv(p), t, u);
      add("VGRD", lv(p), t, v);
      add("VVEL", lv(p), t, fw);
    }
  }
  layout.model = "SYNA";
  layout.version = 3;
  layout.ixs = 1;
  layout.ixe = nx;
  layout.jys = 1;
  layout.jye = ny;
  layout.yr = 2026;
  layout.mo = 12;
  layout.da = 12;
  layout.hr = 0;
  layout.gds = zv::qdxw::gds_211(3);
  layout.data_path = dir + "/MODEL/26121200.SYN";
  // The processed-data folder of the default settings is MODEL\: the data
  // file lies there and its inventory in MODEL\MODEL\<run date>.
  layout.inv_dir = dir + "/MODEL/MODEL/2026-12-12-00";
  layout.inv_name = "SYN.INV";
  layout.grid_prefix = "SYN";
  // written as the converter writes a run: the conversion number and every
  // field's check word, so that a record that is not the field its
  // inventory names is refused
  layout.generation = 1;
}

}  // namespace zv::qdxsample

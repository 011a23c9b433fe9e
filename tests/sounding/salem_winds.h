#pragma once
// The winds of the Salem TEMP of 20 June 2018 00 UTC (72694), decoded by
// hand from its coded parts (TTAA surface and mandatory levels with their
// heights, PPBB winds by height in feet), and the supercell motions of
// Bunkers et al. (2000, "Predicting supercell motion using a new hodograph
// technique", Wea. Forecasting 15, 61-79; the internal-dynamics method)
// computed from them independently of the program: the 0-6 km mean wind
// (non-pressure-weighted, every 10 m of height), the shear vector from the
// 0-0.5 km mean to the 5.5-6 km mean, and 7.5 m/s at right angles to it.
// Also the storm-relative helicity of Davies-Jones et al. (1990) over the
// lowest 3 km and 1 km, summed over 10 m steps.
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/obsencoder.h"
#include "support/progdir.h"

namespace sndtest {

struct SalemWind {
  float z;    // m above sea level
  float dir;  // degrees
  float kt;   // knots
};

// Station elevation 61 m (the decoded level list).
inline constexpr float kSalemElevation = 61.0f;

inline const std::vector<SalemWind>& salem_winds() {
  static const std::vector<SalemWind> w = {
      {61, 345, 7},    {129, 350, 8},   {305, 355, 9},   {610, 360, 7},   {814, 350, 6},   {914, 345, 7},
      {1219, 20, 9},   {1542, 35, 11},  {1829, 30, 8},   {2134, 70, 2},   {2438, 160, 3},  {2743, 125, 8},
      {3163, 90, 8},   {3658, 125, 5},  {4267, 120, 11}, {4877, 200, 8},  {5182, 195, 6},  {5791, 190, 15},
      {5820, 200, 15}, {6096, 215, 16}, {6706, 230, 18}, {7500, 230, 23}, {7620, 235, 23}, {9144, 235, 37},
      {9530, 240, 33}};
  return w;
}

struct Motion {
  double u = 0, v = 0;  // m/s, towards east and north
  double dir() const { return std::fmod(std::atan2(-u, -v) * 180.0 / M_PI + 360.0, 360.0); }
  double spd() const { return std::hypot(u, v); }
};

// u, v (m/s) at h m above the station, linear in height.
inline Motion salem_wind_at(double h) {
  const auto& w = salem_winds();
  auto uv = [](const SalemWind& s) {
    const double ms = s.kt * 0.514444, a = s.dir * M_PI / 180.0;
    return Motion{-ms * std::sin(a), -ms * std::cos(a)};
  };
  for (std::size_t i = 1; i < w.size(); ++i) {
    const double z0 = w[i - 1].z - kSalemElevation, z1 = w[i].z - kSalemElevation;
    if (h >= z0 && h <= z1) {
      const double f = (h - z0) / (z1 - z0);
      const Motion a = uv(w[i - 1]), b = uv(w[i]);
      return {a.u + f * (b.u - a.u), a.v + f * (b.v - a.v)};
    }
  }
  return {};
}

inline Motion salem_layer_mean(double bot, double top) {
  Motion m;
  int n = 0;
  for (double h = bot; h <= top + 1e-6; h += 10.0, ++n) {
    const Motion w = salem_wind_at(h);
    m.u += w.u;
    m.v += w.v;
  }
  m.u /= n;
  m.v /= n;
  return m;
}

// Right (right = true) or left mover; with bulk true the shear vector is
// the 0-6 km bulk wind difference (the wind at 6 km minus the ground wind)
// instead of the difference of the 0-0.5 and 5.5-6 km means.
inline Motion salem_bunkers(bool right, bool bulk = false) {
  const Motion mean = salem_layer_mean(0.0, 6000.0);
  const Motion lo = bulk ? salem_wind_at(0.0) : salem_layer_mean(0.0, 500.0);
  const Motion hi = bulk ? salem_wind_at(6000.0) : salem_layer_mean(5500.0, 6000.0);
  const double su = hi.u - lo.u, sv = hi.v - lo.v, s = std::hypot(su, sv);
  const double k = right ? 7.5 : -7.5;
  return {mean.u + k * sv / s, mean.v - k * su / s};
}

// Storm-relative helicity from the ground to top metres above it, summed
// over 10 m steps.
inline double salem_helicity(const Motion& c, double top) {
  double sum = 0;
  Motion lo = salem_wind_at(0.0);
  const int steps = static_cast<int>(std::lround(top / 10.0));
  for (int j = 1; j <= steps; ++j) {
    const Motion up = salem_wind_at(10.0 * j);
    sum += (up.u - c.u) * (lo.v - c.v) - (lo.u - c.u) * (up.v - c.v);
    lo = up;
  }
  return sum;
}

// The coded report in the shared sample folder (ZV_EXTDATA, else the
// default); empty when it is absent.
inline std::string salem_raw_path() {
  const char* e = std::getenv("ZV_EXTDATA");
  const std::string p = ((e && *e) ? std::string(e) : zvtest::extdata_dir()) + "/obs/SLE_20180620_00Z_TextRaw.dat";
  return std::filesystem::exists(p) ? p : std::string();
}

// The observation-file text of the report, encoded with the station table
// stnid_dat; empty when the encoder does not take it.
inline std::string salem_observation_text(const std::string& raw, const std::string& stnid_dat) {
  const zv::obsenc::StationTable stn = zv::obsenc::load_stations(stnid_dat);
  zv::obsenc::Encoded enc;
  std::ifstream in(raw, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  if (zv::obsenc::add_temps(enc, stn, ss.str()) != 1) return {};
  return zv::obsenc::file_text(enc);
}

// A surface report of the station for a file of kind 3: 1006 hPa, 31 C,
// 61 m, wind from 340 at 4 m/s.
inline std::string salem_surface_report() {
  std::array<float, 15> v;
  v.fill(-9999.0f);
  v[2] = 61;
  v[3] = 31.0f;
  v[8] = 340;
  v[9] = 4;
  v[10] = 1006;
  return zv::obsenc::surface_lines("KSLE", "72694", v);
}

}  // namespace sndtest

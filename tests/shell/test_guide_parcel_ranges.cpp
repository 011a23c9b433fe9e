// The value ranges the user guide states for the significant-tornado and
// supercell composites and the convective temperature on the sample run,
// against an independent computation on every column of the sample run
// (hour 0) at the points its DUMP writes, not against the program: the textbook parcel of
// support/parcel_reference.h (Bolton 1980; the pseudo-adiabat integrated),
// Bunkers et al. (2000) storm motion, the helicity on 10 m steps and the
// fixed-layer composites of Thompson et al. (2003) (support/
// storm_reference.h), and the convective-temperature search on the
// textbook parcel.  The
// columns are the sample run's fields as written: the ground (its pressure,
// height, temperature, humidity and wind) and the pressure levels above it,
// the dew point from the relative humidity with Bolton's (1980) saturation
// vapour pressure, the wind linear in height between the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/parcel_reference.h"
#include "support/progdir.h"
#include "support/storm_reference.h"
#include "tools/qdxsample.h"

namespace {

using zvtest::RefColumn;

struct Extremes {
  double lo = 1e30, hi = -1e30;
  void add(double v) {
    if (std::isnan(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

// Dew point (Celsius) of relative humidity rh (%) at temperature t
// (Celsius): Bolton's saturation vapour pressure inverted.
double dew_point_from_rh(double t, double rh) {
  const double e = std::max(rh, 0.1) / 100.0 * zvtest::parcelref::es_hpa(t);
  const double l = std::log(e / 6.112);
  return 243.5 * l / (17.67 - l);
}

// Height above the first row of pressure p, ln p linear between the rows.
double height_above_ground(const RefColumn& c, double p) {
  for (std::size_t i = 1; i < c.n(); ++i)
    if (c.p[i] <= p) {
      const double f = std::log(c.p[i - 1] / p) / std::log(c.p[i - 1] / c.p[i]);
      return c.z[i - 1] + f * (c.z[i] - c.z[i - 1]) - c.z[0];
    }
  return NAN;
}

// The stated range of a word's guide line ("values A to B"), as text.
std::pair<std::string, std::string> stated_range(const std::string& word) {
  std::ifstream in(zvtest::source_dir() + "/docs/guide/20-reference.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| " + word + " |", 0) != 0) continue;
    const std::size_t at = line.rfind("values ");
    if (at == std::string::npos) break;
    std::stringstream s(line.substr(at + 7));
    std::string lo, to, hi;
    s >> lo >> to >> hi;
    return {lo, hi};
  }
  return {};
}

// The place of the last significant digit of a number as written.
double unit_of(std::string t) {
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
  const std::size_t dot = t.find('.');
  if (dot != std::string::npos) return std::pow(10.0, -static_cast<double>(t.size() - dot - 1));
  double u = 1;
  while (t.size() > 1 && t.back() == '0') {
    t.pop_back();
    u *= 10;
  }
  return u;
}

// A stated range holds the independent one rounded out: each end at or
// beyond the independent end and no further beyond it than the place of
// its last digit, a tenth of the span or two hundredths of the end's size
// (the rule the guide check applies to the program's values).
void holds(const std::string& word, const Extremes& ref) {
  const auto [lo_text, hi_text] = stated_range(word);
  ASSERT_FALSE(lo_text.empty()) << word << " states no range";
  const double lo = std::stod(lo_text), hi = std::stod(hi_text);
  const double tenth = (ref.hi - ref.lo) / 10.0;
  const double lo_room = std::max({unit_of(lo_text), tenth, std::fabs(ref.lo) / 50.0});
  const double hi_room = std::max({unit_of(hi_text), tenth, std::fabs(ref.hi) / 50.0});
  std::printf("%s: stated %s to %s, independent %.4g to %.4g\n", word.c_str(), lo_text.c_str(), hi_text.c_str(), ref.lo,
              ref.hi);
  EXPECT_LE(lo, ref.lo + 1e-9) << word;
  EXPECT_GE(lo, ref.lo - lo_room) << word;
  EXPECT_GE(hi, ref.hi - 1e-9) << word;
  EXPECT_LE(hi, ref.hi + hi_room) << word;
}

}  // namespace

TEST(GuideParcelRanges, CompositesAndConvectiveTemperatureOfTheSampleRun) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make("/nonexistent", layout, fields);
  std::map<std::pair<std::string, std::string>, const std::vector<float>*> f;
  for (const auto& x : fields)
    if (x.hour == 0) f[{x.name, x.level}] = &x.values;
  const int nx = 93, ny = 65;
  ASSERT_EQ(f.at({"PRES", " SFC"})->size(), static_cast<std::size_t>(nx * ny));
  const int levels[] = {1000, 850, 700, 500, 300, 250, 200, 100};
  Extremes stp, scp, tcnv;
  // The points the guide's DUMP writes of the sample run's grid: every
  // second point of every second row.
  for (int j = 0; j < ny; j += 2)
    for (int i = 0; i < nx; i += 2) {
      const auto k = static_cast<std::size_t>(j * nx + i);
      RefColumn c;
      std::vector<std::array<double, 3>> wind;  // height above the ground, u, v
      auto row = [&](const std::string& lv, double p, double z) {
        const double t = (*f.at({"TEMP", lv}))[k] - 273.15;
        c.p.push_back(p);
        c.z.push_back(z);
        c.t.push_back(t);
        c.td.push_back(std::min(t, dew_point_from_rh(t, (*f.at({"RELH", lv}))[k])));
        wind.push_back({z - c.z[0], (*f.at({"UGRD", lv}))[k], (*f.at({"VGRD", lv}))[k]});
      };
      const double ps = (*f.at({"PRES", " SFC"}))[k] / 100.0, zs = (*f.at({"HGHT", " SFC"}))[k];
      row(" SFC", ps, zs);
      for (int p : levels) {
        char lv[8];
        std::snprintf(lv, sizeof lv, "%4d", p);
        const double z = (*f.at({"HGHT", lv}))[k];
        if (p < ps && z > zs) row(lv, p, z);
      }
      if (c.n() < 5) continue;
      const zvtest::WindProfile w = [&wind](double h) {
        if (h <= wind.front()[0]) return zvtest::Vec2{wind.front()[1], wind.front()[2]};
        for (std::size_t i = 1; i < wind.size(); ++i)
          if (h <= wind[i][0]) {
            const double g = (h - wind[i - 1][0]) / (wind[i][0] - wind[i - 1][0]);
            return zvtest::Vec2{wind[i - 1][1] + g * (wind[i][1] - wind[i - 1][1]),
                                wind[i - 1][2] + g * (wind[i][2] - wind[i - 1][2])};
          }
        return zvtest::Vec2{wind.back()[1], wind.back()[2]};
      };
      const zvtest::DensityProfile rho = [&c](double h) {
        using zvtest::parcelref::mixing;
        using zvtest::parcelref::virt;
        const double z = c.z[0] + h;
        std::size_t i = 0;
        while (i + 2 < c.n() && c.z[i + 1] < z) ++i;
        const double g = (z - c.z[i]) / (c.z[i + 1] - c.z[i]);
        const double p = std::exp(std::log(c.p[i]) + g * (std::log(c.p[i + 1]) - std::log(c.p[i])));
        const double t = c.t[i] + g * (c.t[i + 1] - c.t[i]), td = c.td[i] + g * (c.td[i + 1] - c.td[i]);
        return p / virt(t + 273.15, mixing(td, p));
      };
      // The wind terms first: a composite whose wind terms make it 0 needs no
      // parcel.  The parcels on a 1-hPa ladder (CAPE within a few tenths of a
      // per cent of the 0.1-hPa one).
      const zvtest::Vec2 rm = zvtest::bunkers_motion(w, true);
      const double h1 = zvtest::helicity(w, 1000.0, rm), h3 = zvtest::helicity(w, 3000.0, rm);
      const double shear6 = std::hypot(w(6000).u - w(0).u, w(6000).v - w(0).v);
      const double brn = zvtest::brn_shear(w, rho);
      // The surface parcel is free at its condensation level (no convective
      // temperature to search) when it is as warm as the column there.
      const double pl = zvtest::parcelref::exact_lcl(c.p[0], c.t[0], c.td[0]);
      const bool free_at_lcl = (c.t[0] + 273.15) * std::pow(pl / c.p[0], zvtest::parcelref::kKappa) - 273.15 >=
                               zvtest::parcelref::at(c, c.t, pl);
      const bool stp_possible = h1 > 0.0 && shear6 >= 12.5;
      const zvtest::RefParcelStart sb_start = zvtest::ref_surface_parcel(c);
      const zvtest::RefParcelStart mu_start = zvtest::ref_most_unstable_parcel(c);
      zvtest::RefResult sb;
      if (stp_possible || !free_at_lcl || (h3 > 0.0 && mu_start.p == sb_start.p))
        sb = zvtest::ref_parcel(c, sb_start, false, 1.0);
      if (stp_possible)
        stp.add(zvtest::stp_fixed(sb.cape, height_above_ground(c, sb.plcl), h1, shear6));
      else
        stp.add(0.0);
      if (h3 > 0.0 && brn > 0.0) {
        const zvtest::RefResult mu = mu_start.p == sb_start.p ? sb : zvtest::ref_parcel(c, mu_start, false, 1.0);
        scp.add(zvtest::scp(mu.cape, h3, brn));
      } else {
        scp.add(0.0);
      }
      // The convective temperature where the surface parcel has a level of
      // free convection above its condensation level, as the word defines
      // it: the ground's temperature raised by whole degrees (at least one)
      // to the first that reaches the continuous answer; 30 K above it
      // where that does not bring the level down.
      if (!free_at_lcl && sb.free) {
        const double tc = zvtest::ref_convective_temperature(c);
        const double raise = std::isnan(tc) ? 30.0 : std::max(1.0, std::ceil(tc - c.t[0] - 1e-6));
        tcnv.add(c.t[0] + raise);
      }
    }
  holds("STP", stp);
  holds("SCP", scp);
  holds("TEMPFCNV", tcnv);
}

// The parcel words of a time section on an analytic atmosphere, through the
// executor's section loop, the real field fetch and the installed
// diagnostics: each level's lifting condensation level against Bolton
// (1980), the dry-adiabat surface temperature against Poisson's equation,
// the stored dew point, and the lifted index of each level's parcel against
// a pseudo-adiabat integrated independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "diagnostics/atmos_file.h"
#include "executor/execstate.h"
#include "executor/group.h"
#include "support/exec_recorder.h"
#include "support/moist_reference.h"

using namespace zv;

namespace {

constexpr float MISSING = 9.9E31f;
const std::vector<int> LEVELS = {1000, 925, 850, 700, 500};
const std::vector<int> HOURS = {0, 6};
// The section point: grid column 9, row 6 (1-based), a grid point.
constexpr int PI_ = 8, PJ = 5;


// Dew-point depression (K) of the analytic atmosphere at p hPa.
double depression(double p) { return 2.0 + 10.0 * (1000.0 - p) / 500.0; }

// Bolton's (1980) condensation temperature (eq. 15) and pressure (eq. 22
// with the dry exponent), kelvin and hPa.
double bolton_tl(double tk, double tdk) { return 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0; }
double bolton_pl(double tk, double tl, double p) { return p * std::pow(tl / tk, 1.0 / 0.2857); }

// Temperature (Celsius) at `top` hPa of the parcel saturated at (tl Celsius,
// pl hPa): the pseudo-adiabat through it, found by its 1000-hPa temperature.
double parcel_at(double tl, double pl, double top) {
  double lo = -60.0, hi = 60.0;
  for (int k = 0; k < 40; ++k) {
    const double mid = 0.5 * (lo + hi);
    (zvtest::pseudo_adiabat(mid, pl) < tl ? lo : hi) = mid;
  }
  return zvtest::pseudo_adiabat(0.5 * (lo + hi), top);
}

// The stored dew point, below the temperature by depression(p); with
// `missing` the whole 850-hPa temperature of hour 6 and the 700-hPa dew
// point of hour 0 are missing values.
void add_dew_point(bool missing, const qdxatmos::Setup& s, std::vector<qdxw::Field>& f) {
  const std::size_t np = static_cast<std::size_t>(s.nx) * static_cast<std::size_t>(s.ny);
  for (int h : s.hours)
    for (int p : s.levels) {
      std::vector<float> v(np);
      for (int j = 0; j < s.ny; ++j)
        for (int i = 0; i < s.nx; ++i)
          v[static_cast<std::size_t>(j * s.nx + i)] =
              static_cast<float>(qdxatmos::value("TEMP", qdxatmos::fx(s, i), qdxatmos::fy(s, j), p, h) - depression(p));
      if (missing && p == 700 && h == 0) std::fill(v.begin(), v.end(), MISSING);
      f.push_back({"DWPT", qdxatmos::level_code(p), h, v});
    }
  if (!missing) return;
  for (qdxw::Field& g : f)
    if (g.name == "TEMP" && g.level == " 850" && g.hour == 6) std::fill(g.values.begin(), g.values.end(), MISSING);
}

template <bool Missing>
class Parcels : public ::testing::Test {
 protected:
  zvtest::AtmosFile atm{{"TEMP", "HGHT", "UGRD", "VGRD", "RELH"}, LEVELS, HOURS,
                        [](const qdxatmos::Setup& s, std::vector<qdxw::Field>& f) { add_dew_point(Missing, s, f); }};
  GridStack st{std::size_t{31 * 21 * 16}};
  int nx = 0, ny = 0;

  void SetUp() override {
    nx = atm.setup.nx;
    ny = atm.setup.ny;
    reset_group_state();
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    EXECST.COPTDQ = "MXN";
    const int nl = static_cast<int>(LEVELS.size()), nt = static_cast<int>(HOURS.size());
    for (int k = 0; k < nl; ++k) LVLTIM.LVL[k] = qdxatmos::level_code(LEVELS[k]);
    LVLTIM.NLVL = static_cast<std::int16_t>(nl);
    for (int k = 0; k < nt; ++k) LVLTIM.ITIMLST[k] = static_cast<std::int16_t>(HOURS[k]);
    LVLTIM.NTIM = static_cast<std::int16_t>(nt);
    LVLTIM.LVLCUR = " 500";
    GRIDHDR.LEVEL = " 500";
    GRIDHDR.LAYER[0] = " 850";
    GRIDHDR.LAYER[1] = " 500";
    GRIDHDR.FHR = 0;
    IFHRCUR = 0;
    SECTDEF.ICRSST = static_cast<std::int16_t>(nl);
    SECTDEF.ITIMST = static_cast<std::int16_t>(nt);
    SECTDEF.TLAT = 25.0f;
    SECTDEF.TLON = -112.0f;
    for (int k = 0; k < nt; ++k) {
      SECTPTS.XSLAT[k] = static_cast<float>(PI_ + 1);
      SECTPTS.XSLON[k] = static_cast<float>(PJ + 1);
    }
    EXECST.ISECT[0] = nl + 1;
    EXECST.ISECT[1] = nt;
    EXECST.ISECT[2] = std::max(static_cast<int>(1.7f * static_cast<float>(nl)), nt) + 1;
    CDSPKND = 'T';
  }
  void TearDown() override {
    g_exec_hooks.reset();
    reset_group_state();
    SECTPTS = SectPtsBlock{};
    SECTDEF = SectDefBlock{};
    for (int& c : EXECST.ISECT) c = 0;
    CDSPKND = 'M';
  }

  // The section of one word: values[level][hour].
  std::vector<std::vector<float>> section(const char* word) {
    Group g({word});
    EXPECT_EQ(run_group(g, st, nx, ny), 0) << word;
    std::vector<std::vector<float>> out(LEVELS.size(), std::vector<float>(HOURS.size(), MISSING));
    const ExecDisplayRecord* d = nullptr;
    for (auto it = g_exec_display_log.rbegin(); it != g_exec_display_log.rend(); ++it)
      if (it->what == "DOQCON") {
        d = &*it;
        break;
      }
    if (d == nullptr) {
      ADD_FAILURE() << word << ": nothing drawn";
      return out;
    }
    const int n = EXECST.ISECT[2], nt = static_cast<int>(HOURS.size());
    for (std::size_t l = 0; l < LEVELS.size(); ++l)
      for (int t = 0; t < nt; ++t)
        out[l][static_cast<std::size_t>(t)] =
            d->grid[(l + 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(t + 1 + std::max((n - nt) / 2, 0))];
    return out;
  }
};
using SectionParcels = Parcels<false>;
using SectionParcelsMissing = Parcels<true>;

// The analytic temperature at the section point includes the hour term.
double point_temp(const zvtest::AtmosFile& a, int p, int h) {
  return qdxatmos::value("TEMP", qdxatmos::fx(a.setup, PI_), qdxatmos::fy(a.setup, PJ), p, h);
}

TEST_F(SectionParcels, CondensationLevelOfEachLevelFollowsBolton) {
  const auto tl = section("TLCL");
  const auto pl = section("PLCL");
  for (std::size_t l = 0; l < LEVELS.size(); ++l)
    for (std::size_t t = 0; t < HOURS.size(); ++t) {
      const double tk = point_temp(atm, LEVELS[l], HOURS[t]), tdk = tk - depression(LEVELS[l]);
      const double want_tl = bolton_tl(tk, tdk);
      EXPECT_NEAR(tl[l][t], want_tl - 273.15, 0.3) << LEVELS[l] << " hPa, hour " << HOURS[t];
      EXPECT_NEAR(pl[l][t], bolton_pl(tk, want_tl, LEVELS[l]), 3.0) << LEVELS[l] << " hPa, hour " << HOURS[t];
    }
}

TEST_F(SectionParcels, DewPointAndSurfaceTemperatureOfTheDryAdiabat) {
  const auto td = section("DWPT");
  const auto cn = section("CNVT");
  const double x = qdxatmos::fx(atm.setup, PI_), y = qdxatmos::fy(atm.setup, PJ);
  const double ps = qdxatmos::surface_pressure(x, y);
  for (std::size_t l = 0; l < LEVELS.size(); ++l)
    for (std::size_t t = 0; t < HOURS.size(); ++t) {
      const double tk = point_temp(atm, LEVELS[l], HOURS[t]);
      EXPECT_NEAR(td[l][t], tk - depression(LEVELS[l]) - 273.15, 0.01) << LEVELS[l];
      // Poisson's equation with R/cp = 2/7.
      EXPECT_NEAR(cn[l][t], tk * std::pow(ps / LEVELS[l], 2.0 / 7.0) - 273.15, 0.05) << LEVELS[l];
    }
}

TEST_F(SectionParcels, LiftedIndexOfEachLevelsParcelToTheLayerTop) {
  const auto li = section("LNDX");
  for (std::size_t l = 0; l < LEVELS.size(); ++l) {
    if (LEVELS[l] <= 500) continue;  // parcels from below the layer's top
    for (std::size_t t = 0; t < HOURS.size(); ++t) {
      const double tk = point_temp(atm, LEVELS[l], HOURS[t]), tdk = tk - depression(LEVELS[l]);
      const double tl = bolton_tl(tk, tdk), pl = bolton_pl(tk, tl, LEVELS[l]);
      const double t500 = point_temp(atm, 500, HOURS[t]) - 273.15;
      const double want = t500 - parcel_at(tl - 273.15, pl, 500.0);
      EXPECT_NEAR(li[l][t], want, 0.5) << LEVELS[l] << " hPa, hour " << HOURS[t];
    }
  }
}

// The field fetch marks missing temperatures and dew points with 1.0E30:
// those levels come out missing, the others computed.
TEST_F(SectionParcelsMissing, MissingInputsGiveMissingPoints) {
  for (const char* w : {"TLCL", "PLCL", "CNVT", "DWPT"}) {
    const auto v = section(w);
    for (std::size_t l = 0; l < LEVELS.size(); ++l)
      for (std::size_t t = 0; t < HOURS.size(); ++t) {
        const bool no_t = LEVELS[l] == 850 && HOURS[t] == 6 && std::string(w) != "DWPT";
        const bool no_td = LEVELS[l] == 700 && HOURS[t] == 0 && std::string(w) != "CNVT";
        if (no_t || no_td)
          EXPECT_EQ(v[l][t], MISSING) << w << " " << LEVELS[l] << " hour " << HOURS[t];
        else
          EXPECT_LT(v[l][t], 1.0E25f) << w << " " << LEVELS[l] << " hour " << HOURS[t];
      }
  }
}

}  // namespace

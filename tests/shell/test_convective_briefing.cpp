// A severe-convection briefing on the convective sample run 26121200.CNV,
// as a new user runs it in automatic mode: winds at the ground, the
// low-level jet, the dryline by its dew-point gradient, the convergence and
// vorticity along it, CAPE by region and hour, the supercell and tornado
// composites, the heights against the winds aloft, surface barbs and a
// Bufkit file of every hour.  The values, read back with DUMP, are held
// against what the run is made of (tools/qdxconvect.h: a dryline one
// degree wide at 100.5W at hour 0 and 98W at hour 24, a southerly 8 m/s at
// the ground in the moist air and a west-south-westerly 8 m/s behind the
// dryline, a nocturnal jet from the south) by hand: finite differences over
// the grid's 0.5 degrees, the geostrophic balance, parcel theory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/griddump.h"
#include "tools/qdxconvect.h"

namespace {

namespace cnv = zv::qdxconvect;

constexpr double PI = 3.14159265358979323846;
// Metres between two columns 0.5 degrees apart at 35N.
const double DX35 = 0.5 * 111111.1 * std::cos(35.0 * PI / 180.0);

// The briefing: one macro, hour 0 first, then hours 6, 18 and 24.
const char* const BRIEFING =
    "DUMP MAGN WIND 10M\n"          // 0
    "DUMP DWPT 2M\n"                // 1
    "DUMP MAGN GRAD DWPT 2M\n"      // 2
    "DUMP DVRG WIND 10M\n"          // 3
    "DUMP RVRT WIND 10M\n"          // 4
    "DUMP CPOS SBSI\n"              // 5
    "DUMP STP\n"                    // 6
    "DUMP SCP\n"                    // 7
    "DUMP MAGN WGEO HGHT 500\n"     // 8
    "DUMP MAGN WIND 500\n"          // 9
    "DUMP VGRD 10M\n"               // 10
    "WIND 10M BARB\n"
    "SAVS BRIEFBARBS\n"
    "BUFK LAT35.00N LON97.00W\n"
    "SFHR 6\n"
    "DUMP MAGN WIND 850\n"          // 11
    "DUMP VGRD 850\n"               // 12
    "SFHR 18\n"
    "DUMP MAGN WIND 850\n"          // 13
    "SFHR 24\n"
    "DUMP DWPT 2M\n"                // 14
    "DUMP CPOS SBSI\n";             // 15

struct Briefing {
  zvtest::BatchFolder f{true, "26121200.CNV"};
  int status = -1;
  std::vector<zvtest::DumpedGrid> g;
  Briefing() {
    f.pd.write_text("GRIDS.OUT", "");
    status = f.run("BRIEF", BRIEFING);
    g = zvtest::read_grid_dump(f.dump());
  }
  // Value of grid n at column i, row j (rows from the south).
  double at(std::size_t n, int i, int j) const {
    return g.at(n).v.at(static_cast<std::size_t>(j * cnv::NX + i));
  }
  // Longitude (degrees east) of the greatest eastward rise of grid n between
  // two neighbouring columns of row j, and the rise.
  std::pair<double, double> steepest_rise(std::size_t n, int j) const {
    int best = 0;
    for (int i = 0; i + 1 < cnv::NX; ++i)
      if (at(n, i + 1, j) - at(n, i, j) > at(n, best + 1, j) - at(n, best, j)) best = i;
    return {cnv::lon_of(best) + 0.25, at(n, best + 1, j) - at(n, best, j)};
  }
};

const Briefing& briefing() {
  static const Briefing b;
  return b;
}

// The column of a longitude (degrees east) on the run's grid.
int column(double lon) { return static_cast<int>(std::lround((lon - cnv::LON1) / cnv::STEP)); }

const int J = cnv::WARM_J;  // 35N
const int WARM = cnv::WARM_I;  // 97W
const int DRY = column(-104.0);
const int DRYLINE = column(-100.5);

TEST(ConvectiveBriefing, EveryProductRunsOnTheFullGrid) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.status, 0) << b.f.err;
  ASSERT_EQ(b.g.size(), 16u);
  for (const zvtest::DumpedGrid& d : b.g) {
    EXPECT_EQ(d.nx, cnv::NX) << d.items;
    EXPECT_EQ(d.ny, cnv::NY) << d.items;
    ASSERT_EQ(d.v.size(), static_cast<std::size_t>(cnv::NX * cnv::NY)) << d.items;
  }
}

// No calm anywhere: a southerly about 8 m/s in the moist air, a
// west-south-westerly about 8 m/s behind the dryline; the barbs are drawn.
TEST(ConvectiveBriefing, SurfaceWindsAreNotCalm) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.g.size(), 16u);
  const auto& speed = b.g[0].v;
  EXPECT_GT(*std::min_element(speed.begin(), speed.end()), 5.0);
  EXPECT_LT(*std::max_element(speed.begin(), speed.end()), 12.0);
  EXPECT_NEAR(b.at(0, WARM, J), 8.2, 0.6);
  EXPECT_NEAR(b.at(0, DRY, J), std::hypot(8.0, 2.0), 0.3);
  EXPECT_GT(b.at(10, WARM, J), 7.5);  // from the south
  kit::Image im;
  EXPECT_EQ(kit::read_image(b.f.pd.at("PRTFIL/BRIEFBARBS.PNG"), im), 0);
}

// The dryline is where the dew point rises most sharply eastwards: more
// than 10 K between two columns, at 100.5W at hour 0 and 98W at hour 24;
// the gradient's magnitude peaks there (more than 10 K per 100 km, a
// centred difference over one degree) and is small inside the moist air.
TEST(ConvectiveBriefing, TheDrylineIsWhereTheDewPointRisesMost) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.g.size(), 16u);
  for (int j : {J - 6, J, J + 6}) {
    SCOPED_TRACE(j);
    const auto [lon0, rise0] = b.steepest_rise(1, j);
    EXPECT_NEAR(lon0, -100.5, 0.5);
    EXPECT_GT(rise0, 5.0);
    const auto [lon24, rise24] = b.steepest_rise(14, j);
    EXPECT_NEAR(lon24, -98.0, 0.5);
    EXPECT_GT(rise24, 5.0);
  }
  EXPECT_GT(b.at(1, DRYLINE + 2, J) - b.at(1, DRYLINE - 2, J), 10.0);
  int peak = 0;
  for (int i = 0; i < cnv::NX; ++i)
    if (b.at(2, i, J) > b.at(2, peak, J)) peak = i;
  EXPECT_NEAR(cnv::lon_of(peak), -100.5, 0.5);
  EXPECT_GT(b.at(2, peak, J), 1.0e-4);
  EXPECT_LT(b.at(2, WARM, J), 2.0e-5);
}

// Across the dryline the wind at 10 m turns from 8 m/s westerly to 2 m/s
// easterly and its southerly part grows from 2 to about 8 m/s: the
// centred differences over the band give convergence -10 / (2 dx) and
// cyclonic vorticity of about 6 / (2 dx); inside the moist air both are
// small.
TEST(ConvectiveBriefing, ConvergenceAndVorticityAlongTheDryline) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.g.size(), 16u);
  EXPECT_NEAR(b.at(3, DRYLINE, J), -10.0 / (2 * DX35), 0.15 * 10.0 / (2 * DX35));
  EXPECT_GT(b.at(4, DRYLINE, J), 5.0 / (2 * DX35));
  EXPECT_LT(b.at(4, DRYLINE, J), 7.0 / (2 * DX35));
  EXPECT_LT(std::fabs(b.at(3, WARM, J)), 1.0e-5);
  EXPECT_LT(std::fabs(b.at(4, WARM, J)), 1.0e-5);
}

// CAPE of a Weisman-Klemp column (14 g/kg under 300 K) in the moist air,
// none behind the dryline or in the north; a place between the two
// positions of the dryline has it at hour 0 and loses it by hour 24.
TEST(ConvectiveBriefing, CapeByRegionAndHour) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.g.size(), 16u);
  EXPECT_GT(b.at(5, WARM, J), 1000.0);
  EXPECT_LT(b.at(5, WARM, J), 4000.0);
  EXPECT_EQ(b.at(5, DRY, J), -1.0);
  EXPECT_EQ(b.at(5, 0, cnv::NY - 1), -1.0);
  EXPECT_EQ(b.at(5, cnv::NX - 1, cnv::NY - 1), -1.0);
  const int between = column(-99.5);
  EXPECT_GT(b.at(5, between, J), 1000.0);
  EXPECT_EQ(b.at(15, between, J), -1.0);
  EXPECT_GT(b.at(15, WARM, J), 1000.0);
}

// The composites: supercells favoured (SCP above 1) and a significant
// tornado parameter in the moist air under the jet; both 0 behind the
// dryline, which has no CAPE.
TEST(ConvectiveBriefing, SupercellAndTornadoComposites) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.g.size(), 16u);
  EXPECT_GT(b.at(7, WARM, J), 1.0);
  EXPECT_GT(b.at(6, WARM, J), 0.3);
  EXPECT_EQ(b.at(7, DRY, J), 0.0);
  EXPECT_EQ(b.at(6, DRY, J), 0.0);
}

// The nocturnal jet: more than 20 m/s from the south at 850 hPa at hour 6
// in the moist air, at least 5 m/s weaker at midday (hour 18); behind the
// dryline, where 850 hPa lies near the ground, no jet.
TEST(ConvectiveBriefing, TheLowLevelJetBlowsAtNight) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.g.size(), 16u);
  EXPECT_GT(b.at(11, WARM, J), 20.0);
  EXPECT_GT(b.at(12, WARM, J), 18.0);
  EXPECT_GT(b.at(11, WARM, J) - b.at(13, WARM, J), 5.0);
  EXPECT_LT(b.at(11, DRY, J), 12.0);
}

// Aloft the winds are near geostrophic: at 500 hPa the geostrophic wind of
// the heights is within 15 % of the wind over the moist air.
TEST(ConvectiveBriefing, WindsAloftAreNearGeostrophic) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.g.size(), 16u);
  for (int j = 2; j <= 14; j += 4)
    for (int i = column(-99.0); i <= column(-85.0); i += 4) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
      EXPECT_NEAR(b.at(8, i, j), b.at(9, i, j), 0.15 * b.at(9, i, j));
    }
}

// The Bufkit file at the warm point holds every hour of the run.
TEST(ConvectiveBriefing, TheBufkitFileHoldsEveryHour) {
  const Briefing& b = briefing();
  ASSERT_EQ(b.status, 0) << b.f.err;
  const std::string text = b.f.pd.read_text("PRTFIL/CNV_35.00N 97.00W.buf");
  std::vector<std::string> times;
  for (std::size_t at = text.find("TIME = "); at != std::string::npos; at = text.find("TIME = ", at + 1))
    times.push_back(text.substr(at + 7, 11));
  EXPECT_EQ(times, (std::vector<std::string>{"261212/0000", "261212/0600", "261212/1200", "261212/1800",
                                              "261213/0000"}));
}

}  // namespace

// The thermodynamic fields end to end: the shipped THERMO macro run by the
// program in automatic mode on the sample run (every word gives a picture;
// two of them kept as golden pictures), and the fields of the sample run at
// five grid points against the point formulas on its stored fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "diagnostics/moisture.h"
#include "diagnostics/potential.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "thermo/qdxfunctions.h"

namespace fs = std::filesystem;
using namespace zv;

namespace {

// The macro is run once by a child program with a limit argument of 300, and every later check
// reads only what that run left in its folder: pictures under PRTFIL and the log.
TEST(ThermoProgram, ThermoMacroSavesEveryPicture) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  const int st = f.run_args({"26121200.SYN", "THERMO."}, 300);
  // A negative status ends the test here, as there would be no output worth checking; a positive
  // one fails the test but still lets the pictures and the log be checked, which helps to find the
  // word at fault.
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  for (const char* n : {"THTE", "DWPT", "MIXR", "THTA", "WBTC", "HWBZ", "DENS", "CNPR"}) {
    const std::string made = pd.at(std::string("PRTFIL/THERMO") + n + ".PNG");
    EXPECT_TRUE(fs::exists(made)) << n << ": no picture";
  }
  // The log is searched as well as the folder, so a word reported as unknown or unavailable fails
  // the test even with status 0.
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("NOT FOUND - TRY AGAIN"), std::string::npos);
  EXPECT_EQ(log.find("not available"), std::string::npos);
  // Each picture is copied to the working directory before the comparison, so it can be looked at
  // after a mismatch. The error code overload keeps a failed copy from throwing.
  for (const char* n : {"THTE", "HWBZ"}) {
    const std::string made = pd.at(std::string("PRTFIL/THERMO") + n + ".PNG");
    std::error_code ec;
    fs::copy_file(made, fs::current_path() / (std::string("thermo_") + n + ".png"),
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/thermo_") + n + ".png"), "") << n;
  }
}

// DATDIR and CFILESTRING are globals and must be set before GRDOPN. The grid size it returns is
// dropped here; the caller takes it from GRIDHDR.
int open_sample(zvtest::QdxFixture& fx) {
  EXPECT_EQ(zvtest::write_sample_run(fx.dir), "");
  DATDIR = "MODEL";
  CFILESTRING = "OPEN 26121200.SYN";
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

// Stored field at a level through the level fetch (kelvin temperatures).
std::vector<float> stored(const char* name, const char* level, int nx, int ny) {
  std::vector<float> g(static_cast<std::size_t>(nx * ny) * 2);
  Chars<8> n(name);
  Name4 lv(level);
  int st = 0;
  GETLVL(n, g.data(), nx, ny, lv, 0, st);
  EXPECT_EQ(st, 0) << name << " " << level;
  return g;
}

TEST(ThermoProgram, SampleRunValuesEqualThePointFormulas) {
  zvtest::QdxFixture fx;
  ASSERT_EQ(open_sample(fx), 0) << fx.log();
  // Both hook tables are emptied first, so that only the diagnostics hooks are in place for the
  // fetches below.
  g_data_hooks.reset();
  g_diag_hooks.reset();
  diagnostics_install_hooks();
  const int nx = GRIDHDR.NX, ny = GRIDHDR.NY;
  // With an empty grid the last index below, nx * ny - 1, would wrap to a huge unsigned value.
  ASSERT_GT(nx * ny, 0);
  // Indices are row * nx + column: the first point, column 3 of the second row, the middle of the
  // array, column 7 of the last row but one, and the last point.
  const std::size_t pts[] = {0, static_cast<std::size_t>(nx + 3), static_cast<std::size_t>(nx * ny / 2),
                             static_cast<std::size_t>(nx * (ny - 2) + 7), static_cast<std::size_t>(nx * ny - 1)};
  auto get = [&](const char* name, const char* level) {
    std::vector<float> g(static_cast<std::size_t>(nx * ny) * 4);
    // The level and hour reach GRDGET through GRIDHDR, not as arguments, so they are set anew for
    // each fetch.
    GRIDHDR.LEVEL = Name4(level);
    GRIDHDR.FHR = 0;
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
    Chars<10> n(name);
    int x = nx, y = ny, st = 0;
    GRDGET(n, g.data(), x, y, st);
    EXPECT_EQ(st, 0) << name << " " << level;
    return g;
  };
  const auto t850 = stored("TEMP", " 850", nx, ny), r850 = stored("RELH", " 850", nx, ny);
  const auto t700 = stored("TEMP", " 700", nx, ny), r700 = stored("RELH", " 700", nx, ny);
  const auto t500 = stored("TEMP", " 500", nx, ny);
  const auto dwpt = get("DWPT", " 850"), mixr = get("MIXR", " 700"), thta = get("THTA", " 500");
  const auto cnpr = get("CNPR", " 700");
  for (std::size_t k : pts) {
    const float td = dewpoint_from_rh(t850[k], r850[k]);
    EXPECT_NEAR(dwpt[k], td - 273.15f, 1e-3f) << k;
    // The factor 0.01 turns percent into a fraction and 0.001 scales the AMIXR value: 8 at 50 %
    // gives 0.004, hence the tight tolerance.
    EXPECT_NEAR(mixr[k], AMIXR(t700[k], 700.0f) * 0.001f * r700[k] * 0.01f, 1e-7f) << k;
    EXPECT_NEAR(thta[k], THETAK(t500[k], 500.0f), 1e-3f) << k;
    // Condensation pressure against p (TL / T)^3.5 with Bolton's TL.
    const double tk = t700[k], rh = r700[k];
    // At 273.15 K and 50 % TL is about 262.1 K, which gives about 606 hPa from 700; at 100 % the
    // logarithm is zero and TL equals the temperature.
    const double tl = 1.0 / (1.0 / (tk - 55.0) - std::log(rh / 100.0) / 2840.0) + 55.0;
    EXPECT_NEAR(cnpr[k], 700.0 * std::pow(tl / tk, 3.5), 2.0) << k;
  }
  g_data_hooks.reset();
  g_diag_hooks.reset();
}

}  // namespace

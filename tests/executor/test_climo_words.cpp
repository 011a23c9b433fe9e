// Climatology words on the sample run: "CLIMO30 TEMP" is the climate field
// on the file grid and "ANOMLY30 TEMP" the current field minus it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "data/climo.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "plot/regrid/ipolates.h"
#include "tools/climowriter.h"
#include "tools/qdxsample.h"
#include "support/exec_recorder.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

struct ClimoWords : ::testing::Test {
  QdxFixture fx;
  int nx = 0, ny = 0;
  GridStack st{std::size_t{93 * 65 * 12}};
  std::vector<double> lat, lon;
  void SetUp() override {
    qdxw::FileLayout layout;
    std::vector<qdxw::Field> fields;
    qdxsample::make(fx.dir.path(), layout, fields);
    ASSERT_EQ(qdxw::write(layout, fields), "");
    qdxsample::lambert_211(lat, lon);
    // The sample run starts 12 December 2026 at 0 UTC: December, hour 00.
    std::filesystem::create_directories(fx.dir.at("CLIMO"));
    ASSERT_EQ(climow::write(fx.dir.at("CLIMO/GRIDRCTYCLIMO.DAT"), fx.dir.at("CLIMO/DEC018500-30.CLM002"),
                            climow::standard_fields()),
              "");
    DATDIR = "MODEL\\";
    CFILESTRING = "OPEN 26121200.SYN";
    int status = 0;
    GRDOPN(true, nx, ny, nullptr, status);
    ASSERT_EQ(status, 0);
    nx = GRIDHDR.NX;
    ny = GRIDHDR.NY;
    g_data_hooks.regrid = regrid_request;
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    FLGST = FlgState{};
    GRIDHDR.LEVEL = " 850";
    GRIDHDR.FHR = 0;
    ICLMSEL = 0;
  }
  void TearDown() override {
    g_data_hooks.reset();
    ICLMSEL = 0;
  }
  int run(std::vector<std::string> words) {
    std::vector<Item> items(words.begin(), words.end());
    items.resize(50);
    std::vector<char> delims(50, ' ');
    int status = 0;
    g_exec_display_log.clear();
    DOIT(items, delims, 50, items, delims, st, nx, ny, {}, {}, status);
    ICLMSEL = 0;  // the interpreter clears it before every line
    return status;
  }
  std::vector<float> shown() {
    for (const auto& r : g_exec_display_log)
      if (r.what == "DOQCON") return r.grid;
    ADD_FAILURE() << "no contour display";
    return {};
  }
};

TEST_F(ClimoWords, ClimatologyOnTheFileGridAndTheAnomaly) {
  ASSERT_EQ(run({"CLIMO30", "TEMP"}), 0);
  const std::vector<float> c = shown();
  ASSERT_EQ(c.size(), static_cast<std::size_t>(nx * ny));
  for (int k = 0; k < nx * ny; ++k)
    ASSERT_NEAR(c[k] + 273.15, climow::temp_climo(lat[k], 0), 0.2) << k;
  ASSERT_EQ(run({"ANOMLY30", "TEMP"}), 0);
  const std::vector<float> a = shown();
  ASSERT_EQ(a.size(), c.size());
  for (int k = 0; k < nx * ny; ++k)
    ASSERT_NEAR(a[k], qdxsample::temperature(850, lat[k], lon[k], 0) - climow::temp_climo(lat[k], 0), 0.3) << k;
  // Without the word the line reads the data file again.
  ASSERT_EQ(run({"TEMP"}), 0);
  const std::vector<float> t = shown();
  EXPECT_NEAR(t[100] + 273.15, qdxsample::temperature(850, lat[100], lon[100], 0), 0.01);
}

TEST_F(ClimoWords, WindPairOnTheFileGridKeepsTheClimateSpeed) {
  // UGRD and VGRD from the climatology arrive as the pair turned to the
  // Lambert grid: the speed is the climate westerly's.
  std::vector<float> u(static_cast<std::size_t>(nx * ny)), v(u.size());
  ICLMSEL = 1;
  int s = 0;
  GETIT1CLIMO(Chars<8>("UGRD"), u.data(), nx, ny, Name4(" 500"), 1, s);
  ASSERT_EQ(s, 0);
  GETIT1CLIMO(Chars<8>("VGRD"), v.data(), nx, ny, Name4(" 500"), 1, s);
  ASSERT_EQ(s, 0);
  for (int k = 0; k < nx * ny; k += 7)
    EXPECT_NEAR(std::hypot(u[k], v[k]), climow::ugrd_climo(lat[k], 0), 0.3) << k;
  // Turned: away from the central meridian v is not zero.
  EXPECT_GT(std::fabs(v[0]), 1.0f);
}

TEST_F(ClimoWords, HeightsKeepTheirHemisphereAndLongitude) {
  std::vector<float> z(static_cast<std::size_t>(nx * ny));
  ICLMSEL = 1;
  int s = 0;
  GETIT1CLIMO(Chars<8>("HGHT"), z.data(), nx, ny, Name4(" 500"), 1, s);
  ASSERT_EQ(s, 0);
  for (int k = 0; k < nx * ny; k += 5)
    EXPECT_NEAR(z[k], climow::hght_climo(lat[k], lon[k]), 1.5) << k;
}

}  // namespace

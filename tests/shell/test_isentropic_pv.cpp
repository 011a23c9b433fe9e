// Isentropic levels on the command line, read back with DUMP in automatic
// mode: every field word takes a surface "Innn" built from the pressure
// levels (checked by the potential temperature of its own temperature and
// pressure), and the potential vorticity of an isentropic layer ("IPVO",
// "IPVU") agrees with the layer form of Hoskins, McIntyre and Robertson
// (1985), PV = -g (f + zeta_theta) dtheta/dp, worked out here from the
// dumped pressures and winds of the two surfaces and the file's map
// geometry.  A file without map geometry fails every potential-vorticity
// word with that reason, not with a level or an empty grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMissing = 9.0E31;

struct PvRun {
  int status = -1;
  std::string err;  // the program's stderr lines, joined
  std::vector<zvtest::DumpedGrid> grids;
};

// One program folder with both sample runs for the tests of this file.
const zvtest::ProgDir& folder() {
  static const zvtest::ProgDir pd;
  static const bool ready = [] {
    pd.copy_default_tree();
    const bool ok = zvtest::write_sample_run(pd).empty() && zvtest::write_convective_run(pd).empty() &&
                    zvtest::write_plain_convective_run(pd).empty();
    fs::create_directories(pd.at("PRTFIL"));
    return ok;
  }();
  EXPECT_TRUE(ready);
  return pd;
}

// The macro lines run on the file; the grids DUMP wrote and what went to stderr.
PvRun run_lines(const std::string& file, const std::string& lines) {
  const zvtest::ProgDir& pd = folder();
  pd.write_text("MACROS/ISENT.CMD", "EMAC\n" + lines);
  std::remove(pd.at("GRIDS.OUT").c_str());
  const zvtest::Beside errfile(pd, ".stderr");
  PvRun r;
  std::string why;
  r.status = zvtest::run_program_headless(pd.path(), {file, "ISENT."}, 300, why, errfile.path());
  EXPECT_GE(r.status, 0) << why;
  if (FILE* f = std::fopen(errfile.path().c_str(), "rb")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.err.append(buf, n);
    std::fclose(f);
  }
  if (fs::exists(pd.at("GRIDS.OUT"))) r.grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  return r;
}

std::size_t present(const zvtest::DumpedGrid& g) {
  std::size_t k = 0;
  for (double v : g.v) k += v < kMissing ? 1 : 0;
  return k;
}

}  // namespace

// Each field word on the surface of 310 K: a grid at level I310 with values,
// and for the temperature its potential temperature from the pressure of
// the same surface, theta = T (1000 / p)^(R/cp), is 310 K.
TEST(IsentropicLevels, FieldWordsTakeTheSurfaceFromThePressureLevels) {
  const char* words[] = {"TEMP", "PRES", "UGRD", "VGRD", "HGHT", "MIXR", "PSYM"};
  for (const char* file : {"26121200.SYN", "26121200.CNV"}) {
    SCOPED_TRACE(file);
    std::string lines;
    for (const char* w : words) lines += std::string("DUMP ") + w + " I310\n";
    const PvRun r = run_lines(file, lines);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.grids.size(), std::size(words));
    for (std::size_t k = 0; k < std::size(words); ++k) {
      SCOPED_TRACE(words[k]);
      const zvtest::DumpedGrid& g = r.grids[k];
      EXPECT_NE(g.items.find(std::string(words[k]) + " I310"), std::string::npos) << g.items;
      ASSERT_EQ(g.v.size(), static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny));
      EXPECT_GT(present(g), g.v.size() / 2);
    }
    const zvtest::DumpedGrid& t = r.grids[0];
    const zvtest::DumpedGrid& p = r.grids[1];
    int checked = 0;
    for (std::size_t k = 0; k < t.v.size(); ++k) {
      if (!(t.v[k] < kMissing) || !(p.v[k] < kMissing)) continue;
      ASSERT_GT(p.v[k], 50.0);
      ASSERT_LT(p.v[k], 1100.0);
      const double theta = (t.v[k] + 273.15) * std::pow(1000.0 / p.v[k], 2.0 / 7.0);
      ASSERT_NEAR(theta, 310.0, 0.1) << k;
      ++checked;
    }
    EXPECT_GT(checked, 100);
  }
}

// Operators on the surface take it the same way: the wind speed of "MAGN
// WIND I310" is the length of the dumped wind components there, and the
// divergence and the advection of its pressure are grids of the surface.
TEST(IsentropicLevels, OperatorsTakeTheSurfaceToo) {
  const PvRun r = run_lines("26121200.SYN",
                             "DUMP UGRD I310\nDUMP VGRD I310\nDUMP MAGN WIND I310\nDUMP DVRG WIND I310\n"
                             "DUMP ADVT PRES I310 WIND I310\n");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.grids.size(), 5u);
  const char* names[] = {"UGRD I310", "VGRD I310", "MAGN I310", "DVRG I310", "ADVT I310"};
  for (std::size_t k = 0; k < r.grids.size(); ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_NE(r.grids[k].head.find("LVL=I310"), std::string::npos) << r.grids[k].head;
    ASSERT_EQ(r.grids[k].v.size(), r.grids[0].v.size());
    EXPECT_GT(present(r.grids[k]), r.grids[k].v.size() / 2);
  }
  int checked = 0;
  for (std::size_t k = 0; k < r.grids[0].v.size(); ++k) {
    const double u = r.grids[0].v[k], v = r.grids[1].v[k], s = r.grids[2].v[k];
    if (!(u < kMissing) || !(v < kMissing)) continue;
    ASSERT_NEAR(s, std::hypot(u, v), 1.0E-3 * std::hypot(u, v) + 1.0E-3) << k;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// "IPVO I310 SLYR I300 I320" against the layer form computed from the
// dumped surfaces: the absolute vorticity of the layer-mean wind in the
// grid's orthogonal curvilinear coordinates (scale factor h = DMAP, the
// distance between neighbouring points, in both directions),
//   zeta = [d(h v)/di - d(h u)/dj] / h^2,
// with centred differences, plus f; then g (f + zeta) (320 - 300) / (p300 - p320).
TEST(IsentropicPv, LayerValueAgreesWithTheLayerFormOfTheDumpedSurfaces) {
  const PvRun r = run_lines("26121200.SYN",
                             "DUMP IPVO I310 SLYR I300 I320\nDUMP IPVU I310 SLYR I300 I320\nDUMP PRES I300\n"
                             "DUMP PRES I320\nDUMP UGRD I300\nDUMP VGRD I300\nDUMP UGRD I320\nDUMP VGRD I320\n"
                             "DUMP FFFF SFC\nDUMP DMAP SFC\n");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.grids.size(), 10u);
  const int nx = r.grids[0].nx, ny = r.grids[0].ny;
  for (const zvtest::DumpedGrid& g : r.grids) {
    ASSERT_EQ(g.nx, nx);
    ASSERT_EQ(g.ny, ny);
    ASSERT_EQ(g.v.size(), static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  }
  EXPECT_NE(r.grids[0].items.find("IPVO I310"), std::string::npos) << r.grids[0].items;
  auto at = [&](int g, int i, int j) { return r.grids[static_cast<std::size_t>(g)].v[static_cast<std::size_t>(j * nx + i)]; };
  enum { IPVO, IPVU, P300, P320, U300, V300, U320, V320, FCOR, DMAP };
  auto hu = [&](int i, int j) { return 0.5 * (at(U300, i, j) + at(U320, i, j)) * at(DMAP, i, j); };
  auto hv = [&](int i, int j) { return 0.5 * (at(V300, i, j) + at(V320, i, j)) * at(DMAP, i, j); };
  const double g = 9.80616;
  int checked = 0;
  double largest = 0;
  for (int j = 2; j < ny - 2; j += 3)
    for (int i = 2; i < nx - 2; i += 3) {
      // Where a surface lies outside the data (below the lowest level's
      // potential temperature in the tropics) its values are missing: no
      // layer form there.
      bool inputs = true;
      for (int g2 : {P300, P320, U300, V300, U320, V320})
        for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          inputs = inputs && at(g2, i + di, j + dj) < kMissing;
      if (!inputs) {
        EXPECT_FALSE(at(IPVO, i, j) < kMissing && !(at(P300, i, j) < kMissing)) << i << "," << j;
        continue;
      }
      const double h = at(DMAP, i, j);
      const double zeta = ((hv(i + 1, j) - hv(i - 1, j)) - (hu(i, j + 1) - hu(i, j - 1))) / (2.0 * h * h);
      const double dp = (at(P300, i, j) - at(P320, i, j)) * 100.0;  // Pa
      if (!(std::fabs(dp) > 100.0)) continue;
      const double pv = g * (at(FCOR, i, j) + zeta) * (320.0 - 300.0) / dp;
      if (!(std::fabs(pv) > 1.0E-7)) continue;  // the relative error of a small value says little
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      EXPECT_NEAR(at(IPVO, i, j), pv, 0.01 * std::fabs(pv));
      EXPECT_NEAR(at(IPVU, i, j), pv * 1.0E6, 0.01 * std::fabs(pv) * 1.0E6);
      largest = std::max(largest, std::fabs(pv));
      ++checked;
    }
  EXPECT_GT(checked, 50);
  // Values of a few tenths to a few PVU.
  EXPECT_GT(largest, 1.0E-6);
  EXPECT_LT(largest, 2.0E-5);
}

// On the convective run without its geometry grids (no grid distances, no
// Coriolis grid), each potential-vorticity word ends 3 and says the file
// lacks them; the isentropic level it was asked on is never the reason.
TEST(IsentropicPv, WithoutMapGeometryEachWordSaysSo) {
  const struct {
    const char* line;
    const char* word;
  } rows[] = {{"IPVO I310 SLYR I300 I320", "IPVO"},     {"DUMP IPVO I310 SLYR I300 I320", "IPVO"},
              {"DUMP IPVU I310 SLYR I300 I320", "IPVU"}, {"IPVA I310 SLYR I300 I320", "IPVA"},
              {"PVTA SLYR 500 400", "PVTA"},            {"DUMP ERPV 500", "ERPV"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const PvRun r = run_lines(zvtest::PLAIN_CONVECTIVE, std::string(row.line) + "\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(std::string("NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR ") + row.word),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("IS NOT IN THE FILE"), std::string::npos) << r.err;
    EXPECT_TRUE(r.grids.empty());
  }
}

// A layer of no thickness (both bounds one level) leaves the vertical
// derivative missing at every point: each potential-vorticity word fails
// saying so, where it drew an empty map with status 0.
TEST(IsentropicPv, ALayerWithoutThicknessIsSaid) {
  const struct {
    const char* line;
    const char* says;
  } rows[] = {{"PVTA 500 SLYR 500 500", "THE LAYER 500 TO 500 HAS NO THICKNESS FOR PVTA"},
              {"DUMP PVTA 500 SLYR 500 500", "THE LAYER 500 TO 500 HAS NO THICKNESS FOR PVTA"},
              {"IPVO I310 SLYR I310 I310", "THE LAYER I310 TO I310 HAS NO THICKNESS FOR IPVO"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const PvRun r = run_lines("26121200.SYN", std::string(row.line) + "\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.grids.empty());
  }
}

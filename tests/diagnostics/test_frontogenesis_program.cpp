// Frontogenesis and vertical motion end to end: the program in automatic
// mode on the sample run draws the frontogenesis of the 850 hPa wind and the
// 700 hPa vertical motion, once through the file's "VVEL" and once, with
// "VVEL" left out of the file, from the kinematic grid; the pictures are
// kept as golden pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMacro =
    "# Frontogenesis and vertical motion of the sample run.\n"
    "EMAC\n"
    "AREA 40 100 45\n"
    "FRTG WIND 850\n"
    "SAVS FRONTFRTG\n"
    "OMEG 700 CTFC\n"
    "SAVS FRONTOMEG\n";

// Runs the macro on the sample run (without "VVEL" when asked); the
// program's exit status, -1 when it could not be run.
int run_sample(zvtest::ProgDir& pd, bool with_vvel, std::string& why) {
  pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  if (!with_vvel)
    fields.erase(std::remove_if(fields.begin(), fields.end(), [](const zv::qdxw::Field& f) { return f.name == "VVEL"; }),
                 fields.end());
  const std::string written = zv::qdxw::write(layout, fields);
  if (!written.empty()) {
    why = written;
    return -1;
  }
  pd.write_text("MACROS/FRONTS.CMD", kMacro);
  return zvtest::run_program_headless(pd.path(), {"26121200.SYN", "FRONTS."}, 300, why);
}

TEST(FrontogenesisProgram, SampleRunPictures) {
  struct Case {
    bool with_vvel;
    const char* omeg_golden;
  };
  for (const Case c : {Case{true, "front_omeg_stored"}, Case{false, "front_omeg_kinematic"}}) {
    zvtest::ProgDir pd;
    std::string why;
    const int st = run_sample(pd, c.with_vvel, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_EQ(st, 0);
    const std::string log = pd.read_text("ZORVANTIX.LOG");
    EXPECT_EQ(log.find("NOT FOUND - TRY AGAIN"), std::string::npos) << log;
    EXPECT_EQ(log.find("NOT AVAILABLE"), std::string::npos);
    const std::string frtg = pd.at("PRTFIL/FRONTFRTG.PNG"), omeg = pd.at("PRTFIL/FRONTOMEG.PNG");
    ASSERT_TRUE(fs::exists(frtg)) << log;
    ASSERT_TRUE(fs::exists(omeg)) << log;
    EXPECT_EQ(zvtest::match_golden(omeg, std::string("tests/diagnostics/golden/") + c.omeg_golden + ".png"), "");
    if (c.with_vvel) {
      EXPECT_EQ(zvtest::match_golden(frtg, "tests/diagnostics/golden/front_frtg.png"), "");
    } else {
      // The frontogenesis does not use vertical motion.
      EXPECT_EQ(zvtest::match_golden(frtg, "tests/diagnostics/golden/front_frtg.png"), "");
    }
  }
}

}  // namespace

namespace {

// Petterssen's frontogenesis Fn = d|grad S|/dt and the rotation of the
// gradient Fs = |grad S| d(beta)/dt of a scalar S by a horizontal wind
// (Keyser, Reeder and Reed 1988, MWR 116, eq. 2.4): with Q = d(grad S)/dt =
// -(Sx ux + Sy vx, Sx uy + Sy vy), Fn = grad S . Q / |grad S| and
// Fs = (k x grad S) . Q / |grad S|.  Derivatives from centred differences
// over the dumped grid distances, at the interior points.
struct Kinematic {
  double fn, fs;
  bool ok;
};

Kinematic kinematic(const zvtest::DumpedGrid& u, const zvtest::DumpedGrid& v, const zvtest::DumpedGrid& s,
                    const zvtest::DumpedGrid& dmap, int i, int j) {
  const int nx = u.nx;
  auto at = [nx](int a, int b) { return static_cast<std::size_t>(b) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(a); };
  const double d = dmap.v[at(i, j)];
  auto dx = [&](const zvtest::DumpedGrid& g) { return (g.v[at(i + 1, j)] - g.v[at(i - 1, j)]) / (2.0 * d); };
  auto dy = [&](const zvtest::DumpedGrid& g) { return (g.v[at(i, j + 1)] - g.v[at(i, j - 1)]) / (2.0 * d); };
  const double sx = dx(s), sy = dy(s), ux = dx(u), uy = dy(u), vx = dx(v), vy = dy(v);
  const double g = std::hypot(sx, sy);
  if (!(g > 1e-9) || !(d > 1.0)) return {0, 0, false};
  const double qx = -(sx * ux + sy * vx), qy = -(sx * uy + sy * vy);
  return {(sx * qx + sy * qy) / g, (-sy * qx + sx * qy) / g, true};
}

// The words of a wind and a grid, written with both ("FRTG WIND 850 TEMP
// 850"), give the frontogenesis of the grid written (temperature here, not
// the potential temperature a word of the wind alone takes); written with a
// grid the word does not use, the line fails and says so.
TEST(FrontogenesisProgram, WindAndGridFormsComputeWhatTheLineSays) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  pd.write_text("MACROS/TWOFIELD.CMD",
                "EMAC\n"
                "UGRD 850 DUMP\n"
                "VGRD 850 DUMP\n"
                "DUMP TEMP 850\n"
                "DMAP DUMP\n"
                "DUMP FRTG WIND 850 TEMP 850\n"
                "EFGD WIND 850 TEMP 850 DUMP\n"
                "DUMP EFGG WIND 850 TEMP 850\n"
                "DUMP RFGD WIND 850 TEMP 850\n"
                "DUMP RFGV WIND 850 TEMP 850\n"
                "DUMP FRTG WIND 850 THTA 850\n"
                "DUMP FRTG WIND 850\n"
                "DUMP TURBV WIND 300 HGHT 300\n"
                "DUMP TURBV WIND 300\n");
  const int st = f.run_args({"26121200.SYN", "TWOFIELD."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0) << pd.read_text("ZORVANTIX.LOG");
  const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 13u) << pd.read_text("ZORVANTIX.LOG");
  const auto &u = g[0], &v = g[1], &t = g[2], &dmap = g[3];
  for (const auto& b : g) ASSERT_EQ(b.v.size(), u.v.size()) << b.items;
  int compared = 0;
  double big_fn = 0, big_fs = 0;
  for (int j = 2; j < u.ny - 2; ++j)
    for (int i = 2; i < u.nx - 2; ++i) {
      const Kinematic k = kinematic(u, v, t, dmap, i, j);
      if (!k.ok) continue;
      big_fn = std::max(big_fn, std::fabs(k.fn));
      big_fs = std::max(big_fs, std::fabs(k.fs));
    }
  for (int j = 2; j < u.ny - 2; ++j)
    for (int i = 2; i < u.nx - 2; ++i) {
      const Kinematic k = kinematic(u, v, t, dmap, i, j);
      if (!k.ok) continue;
      const std::size_t q = static_cast<std::size_t>(j * u.nx + i);
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      // FRTG is twice Petterssen's value in K per 100 km per 3 h.
      EXPECT_NEAR(g[4].v[q], 2.0 * 1.08E10 * k.fn, 1e-3 * 2.0 * 1.08E10 * big_fn);
      // The deformation and divergence terms of the scalar part add up to
      // Petterssen's; those of the rotational part to the rotation.
      EXPECT_NEAR(g[5].v[q] + g[6].v[q], k.fn, 1e-3 * big_fn);
      EXPECT_NEAR(g[7].v[q] + g[8].v[q], k.fs, 1e-3 * big_fs);
      ++compared;
    }
  EXPECT_GT(compared, 100);
  EXPECT_GT(big_fn, 0.0);
  // The potential temperature written is the one the word alone takes; the
  // height written the one the vertical index alone fetches.
  EXPECT_EQ(g[9].v, g[10].v);
  EXPECT_EQ(g[11].v, g[12].v);
  EXPECT_NE(g[4].v, g[9].v);

  // A grid the word does not use: the horizontal turbulence index and the
  // divergence forcing take the wind alone; a second grid beneath the wind
  // is one too many for any of them.
  for (const char* line : {"VFORCE WIND 850 THTA 850", "TURBH WIND 300 HGHT 300", "FRTG WIND 850 THTA 850 HGHT 850",
                           "DUMP EFGN WIND 850 TEMP 850 TEMP 700"}) {
    SCOPED_TRACE(line);
    std::remove(pd.at("ZORVANTIX.LOG").c_str());
    const int fst = f.run_args({"26121200.SYN", line}, 300);
    ASSERT_GE(fst, 0);
    EXPECT_EQ(fst, 3);
    EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("LEFT AN UNUSED GRID"), std::string::npos)
        << pd.read_text("ZORVANTIX.LOG");
  }
}

}  // namespace

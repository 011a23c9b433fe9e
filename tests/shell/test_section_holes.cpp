// Sections over missing data, through the built program in automatic mode:
//  - a cross section through a hole of missing points (what a GRIB bit map
//    leaves out) has no values there, none made up from the points on the
//    other side of the hole, and draws neither contours nor fill there;
//  - a time section or a sounding at a point inside the hole, where nothing
//    is known, fails saying so and saves no picture;
//  - a level written on a line in a section, where every level is drawn,
//    is refused by name;
//  - a section shorter than the grid length runs from its first end to its
//    last instead of repeating the first end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/section_grids.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;
namespace sg = zvtest::sections;

namespace {

// Columns 250E to 270E (110W to 90W), rows 30N to 45N missing at every level.
bool hole_in_hole(int i, int j) { return i >= 250 && i <= 270 && j >= 90 && j <= 105; }

struct HoleRun {
  int rc = -1;
  std::string why, err;
};

HoleRun hole_run_macro(const zvtest::ProgDir& pd, const std::string& file, const std::string& name, const std::string& text) {
  pd.write_text("MACROS/" + name + ".CMD", text);
  HoleRun r;
  const std::string errfile = pd.at(name + ".ERR");
  r.rc = zvtest::run_program_headless(pd.path(), {file, name + "."}, 180, r.why, errfile);
  r.err = pd.read_text(name + ".ERR");
  return r;
}

std::string hole_holed_folder_afresh(const zvtest::ProgDir& pd) {
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  // Two hours, so that a time section can be set up.
  sg::Grid whole;
  whole.hours = {0, 6};
  if (std::string wrong = sg::write_run(pd, whole); !wrong.empty()) return wrong;
  sg::Grid holed = whole;
  holed.ext = "HOL";
  holed.hole = hole_in_hole;
  if (std::string wrong = sg::write_run(pd, holed); !wrong.empty()) return wrong;
  pd.write_text("USER/INITGRID.SPC",
                " 500 850 500   0   0  12   0   0\n"
                "111000 925 850 700 500 400 300 250 200 150 100\n"
                " 2   0   6   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n");
  return {};
}

// A folder with the whole run (26121200.GLB) and the holed one (26121200.HOL),
// made once for the test program and copied into each test's folder.
void hole_holed_folder(zvtest::ProgDir& pd) {
  static const zvtest::MadeOnce made(hole_holed_folder_afresh);
  ASSERT_EQ(made.copy_into(pd), "");
}

kit::Image hole_picture(const zvtest::ProgDir& pd, const std::string& name) {
  kit::Image im;
  EXPECT_EQ(kit::read_image(pd.at("PRTFIL/" + name + ".PNG"), im), 0) << name;
  return im;
}

int hole_background_of(const kit::Image& im) {
  std::map<int, long> n;
  for (int p : im.px) ++n[p];
  return std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// East longitude of a west-positive one, in 0 .. 360.
double hole_east_of(double west) {
  double e = std::fmod(-west, 360.0);
  return e < 0 ? e + 360.0 : e;
}

TEST(SectionHoles, NoValueIsMadeUpOverTheHole) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  hole_holed_folder(pd);
  // Along 38N from 120W to 80W: through the hole from 110W to 90W.
  const HoleRun r = hole_run_macro(pd, "26121200.HOL", "HOLEX", "EMAC\nXSCT 38 120 38 80\nDUMP ALON\nDUMP TEMP\n");
  ASSERT_EQ(r.rc, 0) << r.why << r.err;
  const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 2u);
  const zvtest::DumpedGrid &lon = d[0], &temp = d[1];
  ASSERT_EQ(lon.nx, temp.nx);
  ASSERT_GE(temp.ny, 12);
  const int nx = temp.nx;
  int inside = 0, outside = 0;
  for (int i = 0; i < nx; ++i) {
    const double w = lon.v[static_cast<std::size_t>(nx + i)];
    if (!(w < 1.0E25)) continue;  // the margins of the section grid
    const double e = hole_east_of(w);
    for (int k = 1; k <= 11; ++k) {
      const double t = temp.v[static_cast<std::size_t>(k * nx + i)];
      const double p = std::stod(sg::levels()[static_cast<std::size_t>(k - 1)]);
      SCOPED_TRACE("point at " + std::to_string(e) + "E, " + std::to_string(p) + " hPa");
      if (e > 249.0 && e < 271.0) {
        // The grid cell around the point has a missing corner.
        EXPECT_GT(t, 1.0E25) << "a value made up over the hole";
        ++inside;
      } else if (e < 248.99 || e > 271.01) {
        ASSERT_LT(t, 1.0E25);
        // Kelvin to Celsius; within the interpolation's error of the formula.
        EXPECT_NEAR(t, sg::temperature(38.0, e, p) - 273.15, 0.1);
        ++outside;
      }
    }
  }
  EXPECT_GT(inside, 11 * 10);
  EXPECT_GE(outside, 11 * 8);
}

// The hole in the section picture: the columns in which the pictures of the
// whole and the holed field differ; inside them (less the inset) the holed
// picture has only the background and the frame's level lines.
struct HolePicture {
  const char* name;
  const char* line;
};

class SectionHolePicture : public ::testing::TestWithParam<HolePicture> {};

TEST_P(SectionHolePicture, IsLeftBlank) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const HolePicture& c = GetParam();
  zvtest::ProgDir pd;
  hole_holed_folder(pd);
  const std::string setup = "EMAC\nXSCT 38 120 38 80\nSAVS FRAME\n";
  // The hole's columns: where the fills of the whole and the holed field
  // differ.
  for (const char* f : {"GLB", "HOL"}) {
    const HoleRun o = hole_run_macro(pd, std::string("26121200.") + f, std::string("FILL") + f,
                                setup + "TEMP CTFC\nSAVS FILL" + f + "\n");
    ASSERT_EQ(o.rc, 0) << o.why << o.err;
  }
  const std::string text = setup + c.line + "\nSAVS SECT\n";
  const HoleRun w = hole_run_macro(pd, "26121200.GLB", "WHOLE", text);
  ASSERT_EQ(w.rc, 0) << w.why << w.err;
  fs::rename(pd.at("PRTFIL/SECT.PNG"), pd.at("PRTFIL/SECTW.PNG"));
  const HoleRun h = hole_run_macro(pd, "26121200.HOL", "HOLED", text);
  ASSERT_EQ(h.rc, 0) << h.why << h.err;
  const kit::Image frame = hole_picture(pd, "FRAME"), sw = hole_picture(pd, "SECTW"), sh = hole_picture(pd, "SECT");
  const kit::Image fw = hole_picture(pd, "FILLGLB"), fh = hole_picture(pd, "FILLHOL");
  ASSERT_EQ(sw.width, sh.width);
  ASSERT_EQ(sw.height, sh.height);
  ASSERT_EQ(fw.width, sh.width);
  const int bg = hole_background_of(frame);
  // Columns that differ in many rows (below the title lines).
  std::vector<int> cols(static_cast<std::size_t>(sh.width), 0);
  for (int y = 80; y < sh.height - 8; ++y)
    for (int x = 0; x < sh.width; ++x)
      if (fw.at(x, y) != fh.at(x, y)) ++cols[static_cast<std::size_t>(x)];
  int left = sh.width, right = -1;
  for (int x = 0; x < sh.width; ++x)
    if (cols[static_cast<std::size_t>(x)] >= 20) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GT(right - left, 60) << "the hole is not seen";
  // The section's 40 degrees take more than 300 pixels; the hole 20 of them,
  // the cells beside it one degree more on each side.
  const int inset = 12;
  long ink = 0, all = 0;
  for (int y = 80; y < sh.height - 8; ++y)
    for (int x = left + inset; x <= right - inset; ++x) {
      if (sh.at(x, y) != bg && sh.at(x, y) != frame.at(x, y)) ++ink;
    }
  for (int y = 80; y < sh.height - 8; ++y)
    for (int x = left + inset; x <= right - inset; ++x) all += sw.at(x, y) != frame.at(x, y);
  EXPECT_GT(all, 200) << "the whole field draws nothing there";
  EXPECT_EQ(ink, 0) << "drawn over the missing points (columns " << left << " to " << right << ")";
}

INSTANTIATE_TEST_SUITE_P(GlobalGrid, SectionHolePicture,
                         ::testing::Values(HolePicture{"Contours", "TEMP"}, HolePicture{"Fill", "TEMP CTFC"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that fails in automatic mode: status 3, its reason on standard
// error, and no picture under the name it saves.
struct Refused {
  const char* name;
  const char* file;
  const char* lines;
  const char* reason;
};

class SectionRefusal : public ::testing::TestWithParam<Refused> {};

TEST_P(SectionRefusal, FailsByName) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const Refused& c = GetParam();
  zvtest::ProgDir pd;
  hole_holed_folder(pd);
  const HoleRun r = hole_run_macro(pd, c.file, "BAD", std::string("EMAC\n") + c.lines + "\nSAVS BAD\n");
  EXPECT_EQ(r.rc, 3) << r.why << r.err;
  EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/BAD.PNG")));
}

INSTANTIATE_TEST_SUITE_P(
    GlobalGrid, SectionRefusal,
    ::testing::Values(
        Refused{"TimeSectionInTheHole", "26121200.HOL", "TSCT 38 100\nTEMP",
                "NO DATA FOR CNTR/VCTR: TEMP HAS NO VALUE IN THE TIME SECTION"},
        Refused{"CrossSectionInTheHole", "26121200.HOL", "XSCT 35 105 40 95\nTEMP",
                "NO DATA FOR CNTR/VCTR: TEMP HAS NO VALUE IN THE CROSS SECTION"},
        Refused{"SkewTInTheHole", "26121200.HOL", "SKEW LAT38.00N LON100.00W",
                "NOT ENOUGH LEVELS TO PLOT DISPLAY - NO DATA AT LAT38.00N LON100.00W"},
        Refused{"LevelNotInTheFileNorthSouth", "26121200.GLB", "XSCT 30 100 50 100\nTEMP 5000",
                "LEVEL 5000 IS NOT IN THE FILE (LEVELS OF TEMP IN THE FILE AT HOUR 0:"},
        Refused{"LevelNotInTheFileEastWest", "26121200.GLB", "XSCT 40 120 40 80\nTEMP 1050",
                "LEVEL 1050 IS NOT IN THE FILE (LEVELS OF TEMP IN THE FILE AT HOUR 0:"},
        Refused{"LevelNotInTheFileDiagonal", "26121200.GLB", "XSCT 30 120 50 80\nTEMP 555",
                "LEVEL 555 IS NOT IN THE FILE (LEVELS OF TEMP IN THE FILE AT HOUR 0:"},
        Refused{"LevelInATimeSection", "26121200.GLB", "TSCT 40 100\nTEMP 505",
                "LEVEL 505 IS NOT IN THE FILE (LEVELS OF TEMP IN THE FILE AT HOUR 0:"}),
    [](const auto& info) { return std::string(info.param.name); });

// A level the file holds, written on a section's line out of habit (a
// macro shared with plan view), chooses nothing: the section draws as
// without it, in every direction and in a time section.
TEST(SectionHoles, ALevelTheFileHoldsIsTakenInASection) {
  ASSERT_FALSE(zvtest::built_program().empty());
  for (const char* setup : {"XSCT 30 100 50 100", "XSCT 40 120 40 80", "XSCT 30 120 50 80", "TSCT 40 100"}) {
    zvtest::ProgDir pd;
    hole_holed_folder(pd);
    const HoleRun with = hole_run_macro(pd, "26121200.GLB", "WITH", std::string("EMAC\n") + setup + "\nDUMP TEMP 500\nSAVS WITH\n");
    ASSERT_EQ(with.rc, 0) << setup << with.why << with.err;
    const std::string dumped_with = pd.read_text("GRIDS.OUT");
    fs::remove(pd.at("GRIDS.OUT"));
    const HoleRun without = hole_run_macro(pd, "26121200.GLB", "BARE", std::string("EMAC\n") + setup + "\nDUMP TEMP\nSAVS BARE\n");
    ASSERT_EQ(without.rc, 0) << setup << without.why << without.err;
    EXPECT_TRUE(fs::exists(pd.at("PRTFIL/WITH.PNG"))) << setup;
    const auto a = zvtest::read_grid_dump(dumped_with), b = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(a.size(), 1u) << setup;
    ASSERT_EQ(b.size(), 1u) << setup;
    EXPECT_EQ(a[0].v, b[0].v) << setup;
  }
}

TEST(SectionHoles, ASectionShorterThanTheGridLengthRunsEndToEnd) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  hole_holed_folder(pd);
  // Half a degree along 44N on the 1-degree grid.
  const HoleRun r = hole_run_macro(pd, "26121200.GLB", "SHORT", "EMAC\nXSCT 44 100 44 100.4\nDUMP ALON\nDUMP TEMP\nSAVS SHORT\n");
  ASSERT_EQ(r.rc, 0) << r.why << r.err;
  const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 2u);
  std::vector<double> lon, temp;
  for (int i = 0; i < d[0].nx; ++i) {
    const double w = d[0].v[static_cast<std::size_t>(d[0].nx + i)];
    if (w < 1.0E25) lon.push_back(w), temp.push_back(d[1].v[static_cast<std::size_t>(d[1].nx * 5 + i)]);
  }
  ASSERT_GE(lon.size(), 3u);
  // The ends as set up (moved 0.01 degree apart), evenly spaced between.
  EXPECT_NEAR(lon.front(), 99.99, 0.005);
  EXPECT_NEAR(lon.back(), 100.41, 0.005);
  for (std::size_t k = 1; k < lon.size(); ++k) {
    EXPECT_GT(lon[k], lon[k - 1] + 0.05);
    // 500 hPa (row 5), against the formula.
    EXPECT_NEAR(temp[k], sg::temperature(44.0, hole_east_of(lon[k]), 500.0) - 273.15, 0.1);
  }
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/SHORT.PNG")));
}

}  // namespace

// Sections at the west edge of a regional cut of a run stored in 0-360
// longitudes (230E to 300E, every half degree), through the built program in
// automatic mode: a cross section whose west end is off the grid, on its
// first column or in its first mesh runs from its west end to its east end
// (not the long way round the earth), has data from the edge eastwards
// equal to the analytic field, and says when an end is off the grid; a time
// section at a point in the first mesh is taken; ends off the grid on
// either side of its turn seam are joined the short way, off the grid.  On
// the same run: a time
// section on the preset hours says which hours of the file it leaves out,
// a tendency (ISAL) at the file's last hour says why it is blank, the
// section reset (9999) is plan view again, XWID or XNRO alone on a line
// end well, words made from pressure levels are refused by name on a
// section's heights or isentropic levels, and LTM keeps a section's ends in
// its title.  The pressure at the ground of a run every 3 hours to 48 is
// valued at every hour of a time section over all hours.  On moist runs of
// 11, 19 and 41 levels (975 and 950 hPa among them) the column words are
// drawn level by level or refused by name in every kind of section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "shell/section_grids.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/pixels.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;
namespace sg = zvtest::sections;

namespace {

std::string west_edge_folder_afresh(const zvtest::ProgDir& pd) {
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  sg::Grid g;
  g.nx = 141;  // 230E .. 300E
  g.ny = 61;   // 20N .. 50N
  g.lat1 = 20.0;
  g.lon1 = 230.0;
  g.step = 0.5;
  g.ext = "W36";
  g.hours = {0, 6, 12};
  if (std::string wrong = sg::write_run(pd, g); !wrong.empty()) return wrong;
  sg::write_levels_and_hours(pd, {0, 6});
  return {};
}

void west_edge_folder(zvtest::ProgDir& pd) {
  static const zvtest::MadeOnce made(west_edge_folder_afresh);
  ASSERT_EQ(made.copy_into(pd), "");
}

// East longitude of a west-positive one, in 0 .. 360.
double west_edge_east_of(double west) {
  double e = std::fmod(-west, 360.0);
  return e < 0 ? e + 360.0 : e;
}

struct WestEnd {
  const char* west_end;  // west-positive longitude of the section's west end
  double west;           // as a number
  bool off;              // the end is off the grid (a note says so)
};

// The west ends tried along 40N to 100W: off the grid, on the first
// column, in the first mesh, a quarter mesh inside; and one to the grid's
// east edge (300E = 60W).
const WestEnd kWestEnds[] = {
    {"135", 135.0, true}, {"130", 130.0, false}, {"129.9", 129.9, false}, {"129.75", 129.75, false}};

TEST(SectionWestEdge, CrossSectionsRunFromTheEdgeEastwardsWithTheFilesValues) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  west_edge_folder(pd);
  std::string macro = "EMAC\n";
  for (const WestEnd& w : kWestEnds) macro += std::string("XSCT 40 ") + w.west_end + " 40 100\nDUMP ALON\nDUMP TEMP\n";
  macro += "XSCT 40 130 40 60\nDUMP ALON\nDUMP TEMP\n";
  pd.write_text("MACROS/WEST.CMD", macro);
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {"26121200.W36", "WEST."}, 300, why, pd.at("WEST.ERR"));
  const std::string err = pd.read_text("WEST.ERR");
  ASSERT_EQ(rc, 0) << why << err;
  const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 2 * (std::size(kWestEnds) + 1));
  for (std::size_t c = 0; c <= std::size(kWestEnds); ++c) {
    const bool to_east_edge = c == std::size(kWestEnds);
    const double west_end = to_east_edge ? 130.0 : kWestEnds[c].west;
    const double east_end = to_east_edge ? 60.0 : 100.0;
    SCOPED_TRACE("XSCT 40 " + std::to_string(west_end) + " 40 " + std::to_string(east_end));
    const zvtest::DumpedGrid &lon = d[2 * c], &temp = d[2 * c + 1];
    ASSERT_EQ(lon.nx, temp.nx);
    ASSERT_GE(temp.ny, 12);
    const int nx = temp.nx;
    double first_data = 0.0, last_data = 360.0;
    int points = 0;
    for (int i = 0; i < nx; ++i) {
      const double w = lon.v[static_cast<std::size_t>(nx + i)];
      if (!(w < 1.0E25)) continue;  // the margins of the section grid
      // Every point of the section lies between its ends: none round the
      // earth.
      ASSERT_GE(w, east_end - 0.6);
      ASSERT_LE(w, west_end + 0.6);
      ++points;
      const double t1000 = temp.v[static_cast<std::size_t>(nx + i)];
      if (!(t1000 < 1.0E25)) continue;
      first_data = std::max(first_data, w);
      last_data = std::min(last_data, w);
      const double e = west_edge_east_of(w);
      for (int k = 1; k <= 11; ++k) {
        const double t = temp.v[static_cast<std::size_t>(k * nx + i)];
        const double p = std::stod(sg::levels()[static_cast<std::size_t>(k - 1)]);
        ASSERT_LT(t, 1.0E25) << "at " << w << "W, " << p << " hPa";
        EXPECT_NEAR(t, sg::temperature(40.0, e, p) - 273.15, 0.1) << "at " << w << "W, " << p << " hPa";
      }
    }
    EXPECT_GE(points, 15);  // (thinned to at most 30 points across for 11 levels)
    // The data reach the west edge (within a section step) and the east end.
    EXPECT_GE(first_data, std::min(west_end, 130.0) - 1.0);
    EXPECT_LE(first_data, 130.01);
    EXPECT_LE(last_data, east_end + 0.6);
  }
  EXPECT_NE(err.find("THE END AT 40.0N 135.0W IS OFF THE GRID - ITS DATA RUN FROM 40.0N 1"), std::string::npos) << err;
  EXPECT_EQ(err.find("129.9W IS OFF"), std::string::npos) << err;
  EXPECT_EQ(err.find("130.0W IS OFF"), std::string::npos) << err;
  EXPECT_EQ(err.find("ON TOO FEW POINTS"), std::string::npos) << err;
}

TEST(SectionWestEdge, TimeSectionInTheFirstMeshIsTaken) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  west_edge_folder(pd);
  pd.write_text("MACROS/WESTT.CMD", "EMAC\nTSCT 40 129.9\nDUMP TEMP\n");
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {"26121200.W36", "WESTT."}, 300, why, pd.at("WESTT.ERR"));
  const std::string err = pd.read_text("WESTT.ERR");
  ASSERT_EQ(rc, 0) << why << err;
  // The file's hour 12 is no preset hour: said, with the word that takes it.
  EXPECT_NE(err.find("TIME SECTION: THE PRESET HOURS OF USER/INITGRID.SPC ARE TAKEN; HOUR 12 OF THE FILE IS LEFT "
                     "OUT - WRITE ATIM BEFORE THE SECTION"),
            std::string::npos)
      << err;
  const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 1u);
  const std::vector<int> cols = zvtest::section_data_columns(d[0]);
  ASSERT_EQ(cols.size(), 2u);  // the preset hours 0 and 6
  const int nx = d[0].nx;
  for (const int i : cols)
    for (int k = 1; k <= 11; ++k) {
      const double p = std::stod(sg::levels()[static_cast<std::size_t>(k - 1)]);
      // 129.9W is 230.1E, a fifth of a mesh east of the first column.
      EXPECT_NEAR(d[0].v[static_cast<std::size_t>(k * nx + i)], sg::temperature(40.0, 230.1, p) - 273.15, 0.05)
          << p << " hPa";
    }
}

// Ends written with the wrong sign (125E and 65E for 125W and 65W) lie
// west of the grid's turn seam: the section between them runs the short way
// (through Asia), off the grid, and is refused with the sign's hint; it is
// not drawn the long way round the earth across the grid.
TEST(SectionWestEdge, EndsOffTheGridAcrossItsSeamAreJoinedTheShortWay) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  west_edge_folder(pd);
  pd.write_text("MACROS/ASIA.CMD", "EMAC\nXSCT 40 -125 40 -65\nTEMP\n");
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {"26121200.W36", "ASIA."}, 300, why, pd.at("ASIA.ERR"));
  const std::string err = pd.read_text("ASIA.ERR");
  EXPECT_EQ(rc, 3) << why << err;
  EXPECT_NE(err.find("CROSS SECTION IS OFF THE GRID (LONGITUDES ARE WRITTEN WEST POSITIVE: -125 IS 125E"),
            std::string::npos)
      << err;
}

TEST(SectionWestEdge, ATendencyAtTheLastHourSaysItNeedsALaterHour) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  west_edge_folder(pd);
  pd.write_text("MACROS/TEND.CMD", "EMAC\nATIM\nTSCT 40 100\nISAL\n");
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {"26121200.W36", "TEND."}, 300, why, pd.at("TEND.ERR"));
  const std::string err = pd.read_text("TEND.ERR");
  ASSERT_EQ(rc, 0) << why << err;
  EXPECT_NE(err.find("TIME SECTION: ISAL AT HOUR 12, THE FILE'S LAST, IS LEFT BLANK: A TENDENCY NEEDS A LATER HOUR"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("NOT IN THE FILE"), std::string::npos) << err;
}

// After the reset of a cross or a time section the next field is drawn on
// the map, the picture of plan view below the label lines (a section's
// line or point is no longer marked: it was reset); XWID and XNRO alone on
// their lines fail nothing.
TEST(SectionWestEdge, TheResetIsPlanViewAgain) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  west_edge_folder(pd);
  pd.write_text("MACROS/RESET.CMD",
                "EMAC\nTEMP 500\nSAVS XPLAN\nXWID\nXSCT 40 120 40 100\nTEMP\nXSCT 9999\nTEMP 500\nSAVS XRESET\n"
                "XNRO\n"
                "TSCT 40 100\nTSCT 9999\nTEMP 500\nSAVS TRESET\n");
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {"26121200.W36", "RESET."}, 300, why, pd.at("RESET.ERR"));
  ASSERT_EQ(rc, 0) << why << pd.read_text("RESET.ERR");
  kit::Image plan, xreset, treset;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/XPLAN.PNG"), plan), 0);
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/XRESET.PNG"), xreset), 0);
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/TRESET.PNG"), treset), 0);
  const int below_labels = 70;
  EXPECT_EQ(zvtest::pixels_differing(plan, xreset, below_labels), 0);
  EXPECT_EQ(zvtest::pixels_differing(plan, treset, below_labels), 0);
}

// Words made from fields on pressure levels, on a section's heights or
// isentropic levels: refused by name with the section that draws them; on
// pressure levels the same lines draw.
struct LevelWord {
  const char* setup;
  const char* word;
  int rc;
  const char* reason;  // on standard error; "" when the line ends 0
};

const LevelWord kLevelWords[] = {
    {"XSCH 40 120 40 100", "GEOS", 3, "GEOS IS MADE FROM THE HEIGHTS OF PRESSURE LEVELS: A SECTION ON HEIGHTS"},
    {"TSCH 40 100", "ISAL", 3, "ISAL IS MADE FROM THE HEIGHTS OF PRESSURE LEVELS: A SECTION ON HEIGHTS"},
    {"XSCH 40 120 40 100", "QVCT", 3, "QVCT IS MADE FROM THE TEMPERATURE ON PRESSURE LEVELS: A SECTION ON HEIGHTS"},
    {"XSCI 40 120 40 100", "FVCTNU", 3,
     "FVCTNU IS MADE FROM THE TEMPERATURE ON PRESSURE LEVELS: A SECTION ON ISENTROPIC LEVELS"},
    {"XSCH 40 120 40 100", "PVU", 3, "PVU NEEDS A LISTED PRESSURE LEVEL, NOT H"},
    {"XSCT 40 120 40 100", "QVCT", 0, ""},
    {"XSCT 40 120 40 100", "GEOS", 0, ""},
};

class SectionLevelWords : public ::testing::TestWithParam<LevelWord> {};

TEST_P(SectionLevelWords, AreDrawnOrRefusedByName) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const LevelWord& w = GetParam();
  zvtest::ProgDir pd;
  west_edge_folder(pd);
  pd.write_text("MACROS/LVW.CMD", std::string("EMAC\n") + w.setup + "\nDUMP " + w.word + "\n");
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {"26121200.W36", "LVW."}, 300, why, pd.at("LVW.ERR"));
  const std::string err = pd.read_text("LVW.ERR");
  EXPECT_EQ(rc, w.rc) << why << err;
  if (*w.reason != '\0') EXPECT_NE(err.find(w.reason), std::string::npos) << err;
  EXPECT_EQ(err.find("nothing was done"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(WestEdgeRun, SectionLevelWords, ::testing::ValuesIn(kLevelWords));

// LTM writes the valid time on the title line that named the section's
// ends: they stay on it.
TEST(SectionWestEdge, TitleWithTheValidTimeKeepsTheEnds) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  west_edge_folder(pd);
  pd.write_text("MACROS/LTMX.CMD", "EMAC\nXSCT 40 120 40 100\nTEMP LTM\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.W36", "LTMX."}, 300, why), 0) << why;
  const std::string labels = pd.read_text("ZORVLBL.DAT");
  EXPECT_NE(labels.find("VT 00 UTC SAT 12 DEC 2026  40N/120W=> 40N/100W"), std::string::npos) << labels;
}

// CROS right after ALVL shows the section again on every pressure level of
// the convective sample (19, 1000 to 100 hPa every 50), not the preset list.
TEST(SectionWestEdge, ShownAgainAfterAlvlTakesAllLevels) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, true), "");
  pd.write_text("MACROS/ALLV.CMD", "EMAC\nXSCT 35 100 45 90\nDUMP TEMP\nALVL\nCROS\nDUMP TEMP\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.CNV", "ALLV."}, 300, why), 0) << why;
  const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_LT(d[0].ny, 19);
  EXPECT_EQ(d[1].ny, 19 + 1);  // a row a level and the label row
}

// The pressure at the ground in a time section over every hour of a run
// every 3 hours to 48: a value at each hour, the file's own (the analytic
// field at the point: 100W is 260E, a column of the grid).
std::string every_three_hours_afresh(const zvtest::ProgDir& pd) {
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  sg::Grid g;
  g.nx = 41;  // 240E .. 280E
  g.ny = 21;  // 30N .. 50N
  g.lat1 = 30.0;
  g.lon1 = 240.0;
  g.ext = "P03";
  g.surface = true;
  g.hours.clear();
  for (int h = 0; h <= 48; h += 3) g.hours.push_back(h);
  return sg::write_run(pd, g);
}

TEST(SectionWestEdge, SurfacePressureAtEveryHourOfTheRun) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  static const zvtest::MadeOnce made(every_three_hours_afresh);
  ASSERT_EQ(made.copy_into(pd), "");
  pd.write_text("MACROS/PSFC.CMD", "EMAC\nATIM\nTSCT 40 100\nDUMP PSFC\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.P03", "PSFC."}, 300, why), 0) << why;
  const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 1u);
  const std::vector<int> cols = zvtest::section_data_columns(d[0]);
  ASSERT_EQ(cols.size(), 17u);  // hours 0, 3, ... 48
  const int nx = d[0].nx;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const int hour = 3 * static_cast<int>(k);
    EXPECT_NEAR(d[0].v[static_cast<std::size_t>(nx + cols[k])], sg::surface_pressure(40.0, 260.0, hour), 0.05)
        << "hour " << hour;
  }
}

}  // namespace

namespace {

// Column words on moist runs (tools/qdxglobal.h's moist_temperature and
// dew_point: parcels from the lowest levels are buoyant) of the eleven
// levels, of 19 levels with 975 and 950 hPa, and of 41 levels up to 1 hPa,
// 240E to 280E and 25N to 45N every half degree, hours 0, 6 and 12, and the
// preset eleven section levels.
const std::vector<int> kMoistShapes[] = {
    {},
    {1000, 975, 950, 925, 900, 850, 800, 750, 700, 650, 600, 550, 500, 450, 400, 350, 300, 250, 200},
    {1000, 975, 950, 925, 900, 875, 850, 825, 800, 775, 750, 725, 700, 650, 600, 550, 500, 450, 400, 350, 300,
     275,  250, 225, 200, 175, 150, 125, 100, 70,  50,  40,  30,  20,  15,  10,  7,   5,   3,   2,   1},
};

std::string moist_folder_afresh(const zvtest::ProgDir& pd, const std::vector<int>& pressures) {
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  sg::Grid g;
  g.nx = 81;
  g.ny = 41;
  g.lat1 = 25.0;
  g.lon1 = 240.0;
  g.step = 0.5;
  g.ext = "MST";
  g.hours = {0, 6, 12};
  g.moist = true;
  g.pressures = pressures;
  if (std::string wrong = sg::write_run(pd, g); !wrong.empty()) return wrong;
  sg::write_levels_and_hours(pd, g.hours);
  return {};
}

void moist_folder(zvtest::ProgDir& pd, std::size_t shape) {
  static const zvtest::MadeOnce made[] = {
      zvtest::MadeOnce([](const zvtest::ProgDir& p) { return moist_folder_afresh(p, kMoistShapes[0]); }),
      zvtest::MadeOnce([](const zvtest::ProgDir& p) { return moist_folder_afresh(p, kMoistShapes[1]); }),
      zvtest::MadeOnce([](const zvtest::ProgDir& p) { return moist_folder_afresh(p, kMoistShapes[2]); }),
  };
  ASSERT_EQ(made[shape].copy_into(pd), "");
}

// The moist run's temperature and dew point (C) at latitude la, longitude
// e (degrees east) and p hPa, and the height (m) of the standard atmosphere
// the run's heights follow.
double moist_t(double la, double e, double p) { return sg::moist_temperature(la, e, p) - 273.15; }
double moist_td(double la, double e, double p) { return moist_t(la, e, p) - sg::dew_depression(p); }
double standard_height(double p) { return 44330.8 * (1.0 - std::pow(p / 1013.25, 0.190263)); }

// The height of 0 C: the temperature falls by 50 K for each e-fold of
// pressure, so 0 C lies at p0 = 1000 exp(-T(1000 hPa) / 50).
double height_of_0c(double la, double e) {
  return standard_height(1000.0 * std::exp(-moist_t(la, e, 1000.0) / 50.0));
}

// Bolton's (1980) condensation pressure of a parcel of temperature and dew
// point t, td (C) at p hPa (his eq. 15 for its temperature).
double bolton_lcl_pressure(double t, double td, double p) {
  const double tk = t + 273.15, tdk = td + 273.15;
  const double tl = 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0;
  return p * std::pow(tl / tk, 1.0 / 0.2857);
}

// The K index: (T850 - T500) + Td850 - (T700 - Td700).
double k_index(double la, double e) {
  return moist_t(la, e, 850.0) - moist_t(la, e, 500.0) + moist_td(la, e, 850.0) -
         (moist_t(la, e, 700.0) - moist_td(la, e, 700.0));
}

class SectionColumnWords : public ::testing::TestWithParam<std::size_t> {};

// On every run shape: the words whose value is the column's but which the
// analysis works out only where the parcel reaches free convection (the
// 0 C to -30 C levels, the downdraft energy) are refused by name in cross
// sections north-south, east-west and diagonal and in a time section, drawn
// or dumped, with the plan view that draws them; in plan view HGT0C is the
// height of 0 C of the analytic atmosphere.  In the diagonal section the
// LCL of each level's own parcel is Bolton's and the K index, the column's,
// stands at every level.
TEST_P(SectionColumnWords, AreDrawnLevelByLevelOrRefusedByName) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const std::vector<int>& shape = kMoistShapes[GetParam()];
  zvtest::ProgDir pd;
  moist_folder(pd, GetParam());
  pd.write_text("MACROS/COLW.CMD",
                "EMAC\nDUMP ALAT\nDUMP ALON\nDUMP HGT0C\n"
                "XSCT 25 100 45 100\nHGT0C\n"
                "XSCT 40 120 40 80\nDUMP P0C\n"
                "XSCT 25 120 45 80\nDCAPE\nDUMP ALAT\nDUMP ALON\nDUMP PLCL\nDUMP KINX\n"
                "TSCT 40 100\nDUMP HGTM10C\nPM20C\n");
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {"26121200.MST", "COLW."}, 300, why, pd.at("COLW.ERR"));
  const std::string err = pd.read_text("COLW.ERR");
  EXPECT_EQ(rc, 3) << why << err;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::pair<const char*, const char*> refused[] = {
      {"HGT0C", "CROSS"}, {"P0C", "CROSS"}, {"DCAPE", "CROSS"}, {"HGTM10C", "TIME"}, {"PM20C", "TIME"}};
  for (const auto& [w, where] : refused) {
    const std::string says = std::string(w) + " IN A " + where + " SECTION: " + w +
                             " IS ONE VALUE A COLUMN, WORKED OUT WHERE THE PARCEL REACHES FREE CONVECTION, AND A " +
                             "SECTION LIFTS THE PARCEL OF EACH LEVEL: IT WOULD SHOW WHICH LEVELS' PARCELS DO - DRAW " +
                             w + " IN PLAN VIEW (PLAN, THEN " + w + ")";
    EXPECT_NE(log.find(says), std::string::npos) << says;
  }
  EXPECT_NE(err.find("HGT0C IN A CROSS SECTION: HGT0C IS ONE VALUE A COLUMN"), std::string::npos) << err;
  EXPECT_EQ(err.find("TOO FEW POINTS"), std::string::npos) << err;
  EXPECT_EQ(log.find("ONE LEVEL ONLY"), std::string::npos);

  const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 7u);  // the refused dumps write nothing
  // Plan view: the height of 0 C at every point.
  const zvtest::DumpedGrid &lat = d[0], &lon = d[1], &h0 = d[2];
  ASSERT_EQ(h0.v.size(), lat.v.size());
  ASSERT_EQ(h0.v.size(), lon.v.size());
  int points = 0;
  for (std::size_t k = 0; k < h0.v.size(); ++k) {
    ASSERT_LT(h0.v[k], 1.0E25) << "point " << k;
    // (the heights are interpolated between the levels: 20 m at most
    // between 700 and 500 hPa)
    EXPECT_NEAR(h0.v[k], height_of_0c(lat.v[k], -lon.v[k]), 25.0) << lat.v[k] << "N " << lon.v[k] << "W";
    ++points;
  }
  EXPECT_GT(points, 500);

  // The diagonal section: rows are the preset levels the file holds.
  std::vector<int> rows;
  for (int p : {1000, 925, 850, 700, 500, 400, 300, 250, 200, 150, 100})
    if (shape.empty() || std::find(shape.begin(), shape.end(), p) != shape.end()) rows.push_back(p);
  const zvtest::DumpedGrid &slat = d[3], &slon = d[4], &lcl = d[5], &kx = d[6];
  ASSERT_EQ(lcl.ny, static_cast<int>(rows.size()) + 1);
  ASSERT_EQ(kx.nx, lcl.nx);
  ASSERT_EQ(kx.ny, lcl.ny);
  const int nx = lcl.nx;
  int columns = 0;
  for (int i = 0; i < nx; ++i) {
    const double la = slat.v[static_cast<std::size_t>(nx + i)], w = slon.v[static_cast<std::size_t>(nx + i)];
    if (!(la < 1.0E25) || !(w < 1.0E25)) continue;  // the margins of the section grid
    ++columns;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::size_t at = (r + 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
      const double p = rows[r];
      ASSERT_LT(lcl.v[at], 1.0E25) << la << "N " << w << "W " << p << " hPa";
      // (Bolton's fit and the analysis's own part from 250 hPa up, where
      // the parcels are colder than -55 C)
      if (p >= 300.0)
        EXPECT_NEAR(lcl.v[at], bolton_lcl_pressure(moist_t(la, -w, p), moist_td(la, -w, p), p), 1.0)
            << la << "N " << w << "W " << p << " hPa";
      ASSERT_LT(kx.v[at], 1.0E25) << la << "N " << w << "W " << p << " hPa";
      EXPECT_NEAR(kx.v[at], k_index(la, -w), 0.3) << la << "N " << w << "W " << p << " hPa";
    }
  }
  EXPECT_GE(columns, 15);
}

INSTANTIATE_TEST_SUITE_P(MoistRuns, SectionColumnWords, ::testing::Values(0u, 1u, 2u));

}  // namespace

// Sections on runs as the world publishes them, made by eccodes' tools from
// their GRIB2 sample and converted by NGRB2QDX32: hours 0 to 48 every 3,
// 0 to 120 every 6, every 3 to 120 then every 6 to 240, and every hour to
// 18; levels of three layouts (13 levels to 50 hPa, 41 levels from 1000 to
// 0.01 hPa, every 50 hPa from 1000 to 100).  A time section of all hours
// holds every hour of the file in a column of its own with eccodes' values
// at the point; a list of hours keeps those the file holds and says which
// it left out; a cross section has a row for each of the file's levels it
// takes, and none for a level the file lacks.  The section ends near the
// four edges of the convective sample stay where they are asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "support/axislabels.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/ecgrid.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace section_runs_test {

namespace fs = std::filesystem;
using zvtest::ec::EcGrid;
using zvtest::ec::ask_tool;
using zvtest::ec::slurp;

// 12 x 10 points every 2 degrees, 30N to 48N, 110W to 88W.
const std::string GRID_KEYS =
    "shapeOfTheEarth=6,Ni=12,Nj=10,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=250,"
    "latitudeOfLastGridPointInDegrees=48,longitudeOfLastGridPointInDegrees=272,"
    "iDirectionIncrementInDegrees=2,jDirectionIncrementInDegrees=2";

// The time section's point: a point of the grid (36N 104W).
constexpr double POINT_LAT = 36.0, POINT_LON_EAST = 256.0;

// The temperature (K) of point k at hour h and level pa (Pa): every hour,
// level and point its own value.
double temp_k(std::size_t k, int h, long pa) { return 180.0 + static_cast<double>(pa) / 1000.0 + 0.05 * h + 0.3 * static_cast<double>(k); }

std::vector<int> hours_by(int first, int last, int step) {
  std::vector<int> v;
  for (int h = first; h <= last; h += step) v.push_back(h);
  return v;
}

// The run's levels in Pa.
std::vector<long> pascals(const std::vector<double>& hpa) {
  std::vector<long> v;
  for (double p : hpa) v.push_back(std::lround(p * 100.0));
  return v;
}

// Another grid than the 12 x 10 one, its temperature (K) by eccodes'
// position, hour and level; and messages (hour, level) left out of the
// run, as a partly converted hour lacks them.
struct RunShape {
  std::string keys = GRID_KEYS;
  int nx = 12, ny = 10;
  double (*temp)(double lat, double lon_east, int h, long pa) = nullptr;
  std::vector<std::pair<int, long>> left_out;
  double point_lat = POINT_LAT, point_lon_east = POINT_LON_EAST;  // where eccodes' values are read
};

// A program folder with a run converted in it.
struct ConvertedRun {
  zvtest::ProgDir pd;
  zvtest::Beside tmp{pd, "-tmp"};
  std::string grib, data, why;
  // eccodes' value at the time section's point, by hour and level (Pa).
  std::map<std::pair<int, long>, double> at_point;

  using Shape = RunShape;
  bool make(const std::vector<int>& hours, const std::vector<long>& levels, const Shape& shape = RunShape{}) {
    pd.copy_default_tree();
    fs::create_directories(tmp.path());
    EcGrid g;
    if (!g.make(tmp.path(), 0, shape.keys, shape.nx, shape.ny)) return fail("grid: " + g.why);
    std::vector<EcGrid::Msg> msgs;
    for (int h : hours)
      for (long pa : levels) {
        if (std::find(shape.left_out.begin(), shape.left_out.end(), std::make_pair(h, pa)) != shape.left_out.end())
          continue;
        std::vector<double> v(g.lat.size());
        for (std::size_t k = 0; k < v.size(); ++k)
          v[k] = shape.temp ? shape.temp(g.lat[k], g.lon[k], h, pa) : temp_k(k, h, pa);
        msgs.push_back({0, 0, 0, v, "grid_simple", 0,
                        "set typeOfFirstFixedSurface=100;\nset scaleFactorOfFirstFixedSurface=0;\n"
                        "set scaledValueOfFirstFixedSurface=" +
                            std::to_string(pa) + ";\nset forecastTime=" + std::to_string(h) + ";\n"});
      }
    grib = tmp.path() + "/run.grib2";
    if (!g.write(grib, msgs)) return fail("messages: " + g.why);
    const std::string log = zvtest::ec::convert_in(pd, grib, tmp.path());
    for (const auto& e : fs::directory_iterator(pd.at("MODEL")))
      if (e.is_regular_file() && e.path().filename().string().starts_with("26121512.")) data = e.path().filename().string();
    if (data.empty()) return fail("no run converted: " + log);
    // eccodes' values at the point, every message
    const std::string out = tmp.path() + "/point.txt";
    char where[64];
    std::snprintf(where, sizeof where, "%.1f,%.1f,1", shape.point_lat, shape.point_lon_east);
    if (ask_tool({"grib_get", "-l", where, "-F", "%.6f", "-p", "forecastTime,scaledValueOfFirstFixedSurface", grib}, "",
                 out) != 0)
      return fail("grib_get: " + slurp(out));
    std::istringstream in(slurp(out));
    int h = 0;
    long pa = 0;
    double v = 0;
    while (in >> h >> pa >> v) at_point[{h, pa}] = v;
    if (at_point.size() != hours.size() * levels.size() - shape.left_out.size())
      return fail("grib_get gave " + std::to_string(at_point.size()));
    return true;
  }
  bool fail(const std::string& w) {
    why = w;
    return false;
  }

  // Runs the lines after FULG on the run: exit status, standard error and
  // the grids dumped.
  struct Ran {
    int status = -1;
    std::string err, log;
    std::vector<zvtest::DumpedGrid> grids;
  };
  Ran run(const std::string& lines) {
    pd.write_text("MACROS/SECT.CMD", "FULG\n" + lines);
    fs::remove(pd.at("GRIDS.OUT"));
    Ran r;
    std::string why_run;
    const std::string err = tmp.path() + "/run.err";
    r.status = zvtest::run_program_headless(pd.path(), {data, "SECT."}, 300, why_run, err);
    r.err = slurp(err) + why_run;
    r.log = pd.read_text("ZORVANTIX.LOG");
    r.grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    return r;
  }
};

// The columns of a section grid that hold a value, and its rows above the
// label row, as values by row (bottom up) and column.
struct Section {
  std::vector<int> columns;
  std::vector<std::vector<double>> rows;  // rows[r][c]: level r (from the bottom), data column c
};
Section section_of(const zvtest::DumpedGrid& d) {
  Section s;
  auto at = [&](int i, int j) { return d.v[static_cast<std::size_t>(j) * static_cast<std::size_t>(d.nx) + i]; };
  s.columns = zvtest::section_data_columns(d);
  for (int j = 1; j < d.ny; ++j) {
    std::vector<double> row;
    for (int c : s.columns) row.push_back(at(c, j));
    s.rows.push_back(row);
  }
  return s;
}

// A time section's grid dumped by a run that ended 0: a column for each of
// the hours, side by side and in order, a row for each of the levels (Pa),
// each value eccodes' at the point.
void expect_time_section(const ConvertedRun& run, const ConvertedRun::Ran& r, const std::vector<int>& hours,
                         const std::vector<long>& levels) {
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.grids.size(), 1u) << r.err;
  const Section s = section_of(r.grids[0]);
  ASSERT_EQ(s.columns.size(), hours.size()) << r.log;
  ASSERT_EQ(s.rows.size(), levels.size()) << r.log;
  for (std::size_t c = 1; c < s.columns.size(); ++c) EXPECT_EQ(s.columns[c], s.columns[c - 1] + 1) << c;
  for (std::size_t lv = 0; lv < levels.size(); ++lv)
    for (std::size_t c = 0; c < hours.size(); ++c) {
      const double ec = run.at_point.at({hours[c], levels[lv]}) - 273.15;
      EXPECT_NEAR(s.rows[lv][c], ec, 2e-3) << "hour " << hours[c] << " level " << levels[lv] / 100;
    }
}

struct Layout {
  const char* what;
  std::vector<int> hours;
};

std::vector<Layout> hour_layouts() {
  std::vector<int> mixed = hours_by(0, 120, 3);
  for (int h = 126; h <= 240; h += 6) mixed.push_back(h);
  return {{"3-hourly 0-48 h", hours_by(0, 48, 3)},
          {"6-hourly 0-120 h", hours_by(0, 120, 6)},
          {"3-hourly to 120 h, then 6-hourly to 240 h", mixed},
          {"hourly 0-18 h", hours_by(0, 18, 1)}};
}

// Every hour of a run with three levels in a time section of all hours
// (ATIM, the field on the section's line and after it), and the preset hours 0 to
// 24 every 6 without it: a column for each hour the file holds, in order,
// each with eccodes' values at the point at every level; the preset hours
// the file lacks are named on standard error as left out.
TEST(SectionRuns, TimeSectionsHoldEveryHourOfTheRunInItsOwnColumn) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 500});
  for (const Layout& lay : hour_layouts()) {
    SCOPED_TRACE(lay.what);
    ConvertedRun run;
    ASSERT_TRUE(run.make(lay.hours, levels)) << run.why;
    std::vector<int> preset;
    for (int h = 0; h <= 24; h += 6)
      if (std::find(lay.hours.begin(), lay.hours.end(), h) != lay.hours.end()) preset.push_back(h);
    const struct {
      const char* lines;
      bool all;
    } forms[] = {{"ATIM\nTSCT 36 104\nDUMP TEMP\n", true},
                 {"ATIM\nDUMP TEMP/TSCT 36 104\n", true},
                 {"TSCT 36 104\nDUMP TEMP\n", false}};
    for (const auto& f : forms) {
      SCOPED_TRACE(f.lines);
      const auto r = run.run(f.lines);
      expect_time_section(run, r, f.all ? lay.hours : preset, levels);
      if (!f.all && preset.size() < 5) {
        EXPECT_NE(r.err.find("NOT IN THE FILE - LEFT OUT OF THE SECTION"), std::string::npos) << r.err;
      }
    }
  }
}

// A list of hours (a user hour file) keeps the hours the file holds and
// names those it lacks on standard error; a list with fewer than two of the
// file's hours is refused by name and the job ends 3.
TEST(SectionRuns, AnHourListKeepsTheHoursTheFileHolds) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 500});
  ConvertedRun run;
  ASSERT_TRUE(run.make(hours_by(0, 18, 1), levels)) << run.why;
  // Hours 0, 6, 12, 18 and 24 (step 1 through the list): 24 is not in the run.
  run.pd.write_text("USER/SIXH.HRS", " 5   0   6  12  18  24\n");
  auto r = run.run("THRS SIXH\nTSCT 36 104\nDUMP TEMP\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.grids.size(), 1u) << r.err;
  const Section s = section_of(r.grids[0]);
  ASSERT_EQ(s.columns.size(), 4u) << r.log;
  const int want[] = {0, 6, 12, 18};
  for (std::size_t c = 0; c < 4; ++c)
    EXPECT_NEAR(s.rows[0][c], run.at_point.at({want[c], levels[0]}) - 273.15, 2e-3) << want[c];
  EXPECT_NE(r.err.find("HOUR 24 IS NOT IN THE FILE - LEFT OUT OF THE SECTION"), std::string::npos) << r.err;
  // Hours 24 and 30: none in the run.
  run.pd.write_text("USER/LATE.HRS", " 2  24  30\n");
  r = run.run("THRS LATE\nTSCT 36 104\nDUMP TEMP\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("NO HOUR OF THE TIME SECTION: HOURS 24 30 ARE NOT IN THE FILE"), std::string::npos) << r.err;
  EXPECT_TRUE(r.grids.empty());
}

// A user hour list gives a column at each hour it names that the file
// holds, in order: uneven steps are neither filled in nor thinned to an even
// axis, and a name shorter than four letters reads its file (THRS MIX reads
// USER/MIX.HRS).
TEST(SectionRuns, AnHourListGivesAColumnAtEachHourItNames) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 500});
  ConvertedRun run;
  ASSERT_TRUE(run.make(hours_by(0, 18, 1), levels)) << run.why;
  const struct {
    const char* name;
    const char* list;
    std::vector<int> want;
  } cases[] = {
      {"MIX", " 5   0   3   6  12  18\n", {0, 3, 6, 12, 18}},  // steps of 3 then 6
      {"GAP", " 3   0  12  18\n", {0, 12, 18}},               // no hour 6 added
      {"BACK", " 4  18   0   9   3\n", {0, 3, 9, 18}},         // written in any order
      {"TWICE", " 4   0   6   6  12\n", {0, 6, 12}},           // an hour named twice is one column
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string name = std::string(k.name).substr(0, 4);
    run.pd.write_text("USER/" + name + ".HRS", k.list);
    auto r = run.run("THRS " + name + "\nTSCT 36 104\nDUMP TEMP\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.grids.size(), 1u) << r.err;
    const Section s = section_of(r.grids[0]);
    ASSERT_EQ(s.columns.size(), k.want.size()) << r.log;
    for (std::size_t lv = 0; lv < levels.size(); ++lv)
      for (std::size_t c = 0; c < k.want.size(); ++c)
        EXPECT_NEAR(s.rows[lv][c], run.at_point.at({k.want[c], levels[lv]}) - 273.15, 2e-3)
            << "hour " << k.want[c] << " level " << levels[lv] / 100;
  }
}

// The level layouts: the 13 levels of an ECMWF-like run (to 50 hPa), the 41
// of a GFS-like 0.25-degree run (1000 to 0.01 hPa) and every 50 hPa from
// 1000 to 100 hPa.  With ALVL a cross section has a row for each level of
// the file from 1000 to 100 hPa, in order; without it the preset levels the
// file holds (1000, 925, 850, 700, 500, 400, 300, 250, 200, 150, 100), a
// preset level the file lacks left out and named in the run log.
TEST(SectionRuns, CrossSectionsHaveARowForEachLevelOfTheFileTheyTake) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<double> preset = {1000, 925, 850, 700, 500, 400, 300, 250, 200, 150, 100};
  std::vector<double> every50;
  for (int p = 1000; p >= 100; p -= 50) every50.push_back(p);
  const struct {
    const char* what;
    std::vector<double> hpa;
  } layouts[] = {
      {"13 levels", {1000, 925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100, 50}},
      {"41 levels", {1000, 975, 950, 925, 900, 850, 800, 750, 700, 650, 600, 550, 500, 450, 400, 350, 300,
                     250,  200, 150, 100, 70,  50,  40,  30,  20,  15,  10,  7,   5,   3,   2,   1,
                     0.7,  0.4, 0.2, 0.1, 0.07, 0.04, 0.02, 0.01}},
      {"every 50 hPa", every50},
  };
  for (const auto& lay : layouts) {
    SCOPED_TRACE(lay.what);
    ConvertedRun run;
    ASSERT_TRUE(run.make({0}, pascals(lay.hpa))) << run.why;
    std::vector<double> all, held;
    for (double p : lay.hpa)
      if (p >= 100) all.push_back(p);
    for (double p : preset)
      if (std::find(all.begin(), all.end(), p) != all.end()) held.push_back(p);
    for (const bool alvl : {true, false}) {
      SCOPED_TRACE(alvl ? "ALVL" : "preset levels");
      const auto r = run.run(std::string(alvl ? "ALVL\n" : "") + "XSCT 36 108 36 92\nDUMP TEMP\n");
      ASSERT_EQ(r.status, 0) << r.err;
      ASSERT_EQ(r.grids.size(), 1u) << r.err;
      const Section s = section_of(r.grids[0]);
      const std::vector<double>& want = alvl ? all : held;
      ASSERT_EQ(s.rows.size(), want.size()) << r.log;
      ASSERT_FALSE(s.columns.empty());
      // Each row is its level: the values there are the level's (the
      // point's part of them is the same at every level).
      const std::size_t mid = s.columns.size() / 2;
      for (std::size_t lv = 0; lv < want.size(); ++lv) {
        const double d = s.rows[lv][mid] - s.rows[0][mid];
        EXPECT_NEAR(d, (want[lv] - want[0]) / 10.0, 2e-3) << "row " << lv << " level " << want[lv];
        for (double v : s.rows[lv]) EXPECT_LT(v, 1e30) << "row " << lv;
      }
      const bool lacks = held.size() < preset.size();
      EXPECT_EQ(!alvl && lacks, r.log.find("NOT IN THE FILE - LEFT OUT OF THE SECTION") != std::string::npos) << r.err;
    }
  }
}

// Ends near each of the four edges of the convective sample (30N-50N,
// 105W-75W, every 0.5 degree) stay where they are asked: the section's
// positions (DUMP ALAT, ALON) begin and end at the ends written, within the
// 0.01 degree by which each end is moved away from the other.
TEST(SectionRuns, EndsNearTheEdgesStayWhereAsked) {
  zvtest::BatchFolder b(true, "26121200.CNV");
  b.dump_per_run = true;
  const struct {
    const char* ends;
    double la1, lo1, la2, lo2;  // west positive
  } cases[] = {
      {"40 104.7 40 80", 40, 104.7, 40, 80},   // west edge
      {"40 100 40 75.3", 40, 100, 40, 75.3},   // east edge
      {"30.3 95 45 95", 30.3, 95, 45, 95},     // south edge
      {"35 90 49.8 90", 35, 90, 49.8, 90},     // north edge
      {"30.2 104.8 49.7 75.2", 30.2, 104.8, 49.7, 75.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ends);
    ASSERT_EQ(b.run("ENDS", std::string("XSCT ") + c.ends + "\nDUMP ALAT\nDUMP ALON\n"), 0) << b.err;
    const auto d = zvtest::read_grid_dump(b.dump());
    ASSERT_EQ(d.size(), 2u) << b.err;
    // positions along the bottom level row
    auto ends_of = [](const zvtest::DumpedGrid& g, double& first, double& last) {
      first = last = 1e31;
      for (int i = 0; i < g.nx; ++i) {
        const double v = g.v[static_cast<std::size_t>(g.nx) + i];
        if (v > 1e30) continue;
        if (first > 1e30) first = v;
        last = v;
      }
    };
    double la1, la2, lo1, lo2;
    ends_of(d[0], la1, la2);
    ends_of(d[1], lo1, lo2);
    EXPECT_NEAR(la1, c.la1, 0.03);
    EXPECT_NEAR(la2, c.la2, 0.03);
    // (the section's ALON is west positive)
    EXPECT_NEAR(lo1, c.lo1, 0.03);
    EXPECT_NEAR(lo2, c.lo2, 0.03);
  }
}

// Fields without levels in a time section of the convective sample: a
// surface field (PWAT) is the one value of its hour at every level, as the
// section takes it at the surface; a parcel word (SBSI alone, or after a
// stability field) is refused by name with the forms that draw what was
// meant, in a time section and in a cross section, and the job ends 3;
// the same field with its parcel word still draws in plan view.
TEST(SectionRuns, FieldsWithoutLevelsInASection) {
  zvtest::BatchFolder b(true, "26121200.CNV");
  b.dump_per_run = true;
  ASSERT_EQ(b.run("PWAT", "TSCT 35.5 97.5\nDUMP PWAT\n"), 0) << b.err;
  const auto d = zvtest::read_grid_dump(b.dump());
  ASSERT_EQ(d.size(), 1u);
  const Section s = section_of(d[0]);
  ASSERT_EQ(s.columns.size(), 5u);
  for (const auto& row : s.rows)
    for (std::size_t c = 0; c < row.size(); ++c) EXPECT_EQ(row[c], s.rows[0][c]) << c;
  const struct {
    const char* lines;
    const char* said;
  } refused[] = {
      {"TSCT 35.5 97.5\nSBSI\n", "SBSI IN A TIME SECTION: A SECTION LIFTS THE PARCEL OF EACH OF ITS LEVELS, A PARCEL WORD "
                                  "CHOOSES NONE - WRITE CPOS ALONE FOR EACH LEVEL'S PARCEL, OR CPOS SBSI IN PLAN VIEW"},
      {"TSCT 35.5 97.5\nDUMP SBSI\n", "SBSI IN A TIME SECTION"},
      {"TSCT 35.5 97.5\nDUMP CPOS SBSI\n", "SBSI IN A TIME SECTION: A SECTION LIFTS THE PARCEL OF EACH OF ITS LEVELS"},
      {"XSCT 40 100 35 90\nCPOS MUSI\n", "MUSI IN A CROSS SECTION: A SECTION LIFTS THE PARCEL OF EACH OF ITS LEVELS, A "
                                         "PARCEL WORD CHOOSES NONE - WRITE CPOS ALONE FOR EACH LEVEL'S PARCEL, OR CPOS MUSI"},
      // a column value a section refuses alone too is sent to the plan view only
      {"XSCT 40 100 35 90\nDCAPE MLSI\n", "MLSI IN A CROSS SECTION: A SECTION LIFTS THE PARCEL OF EACH OF ITS LEVELS, A "
                                           "PARCEL WORD CHOOSES NONE - DRAW DCAPE MLSI IN PLAN VIEW (PLAN, THEN DCAPE MLSI)"},
      {"TSCT 35.5 97.5\nHGT0C MUSI\n", "MUSI IN A TIME SECTION: A SECTION LIFTS THE PARCEL OF EACH OF ITS LEVELS, A "
                                        "PARCEL WORD CHOOSES NONE - DRAW HGT0C MUSI IN PLAN VIEW (PLAN, THEN HGT0C MUSI)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.lines);
    EXPECT_EQ(b.run("PARCEL", r.lines), 3);
    EXPECT_NE(b.err.find(r.said), std::string::npos) << b.err;
    EXPECT_TRUE(zvtest::read_grid_dump(b.dump()).empty());
  }
  EXPECT_EQ(b.run("PLANCAPE", "DUMP CPOS SBSI\n"), 0) << b.err;
  EXPECT_EQ(zvtest::read_grid_dump(b.dump()).size(), 1u);
}

// All hours and all levels together: ATIM and ALVL on lines of their own
// before the time section, in either order (the set-up dialog writes ATIM,
// ALVL, TSCT), give a column for every hour and a row for every level of
// the run from 1000 to 100 hPa; a setting between them and the section (STON)
// takes both back to the preset hours and levels.  A user hour list named
// in fewer than four letters is read from its file.
TEST(SectionRuns, AllHoursAndAllLevelsTogether) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100, 50});
  const std::vector<int> hours = hours_by(0, 30, 3);
  ConvertedRun run;
  ASSERT_TRUE(run.make(hours, levels)) << run.why;
  const std::vector<long> to100(levels.begin(), levels.end() - 1);
  std::vector<long> preset_levels;
  for (long pa : to100)
    if (pa != 60000) preset_levels.push_back(pa);
  run.pd.write_text("USER/H.HRS", " 3   0   3   6\n");
  const struct {
    const char* lines;
    std::vector<int> hours;
    std::vector<long> levels;
  } forms[] = {
      {"ATIM\nALVL\nTSCT 36 104\nDUMP TEMP\n", hours, to100},
      {"ALVL\nATIM\nTSCT 36 104\nDUMP TEMP\n", hours, to100},
      {"ATIM\nALVL\nSTON\nTSCT 36 104\nDUMP TEMP\n", {0, 6, 12, 18, 24}, preset_levels},
      {"THRS H\nTSCT 36 104\nDUMP TEMP\n", {0, 3, 6}, preset_levels},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.lines);
    expect_time_section(run, run.run(f.lines), f.hours, f.levels);
  }
}

// The picture a job saved (PRTFIL/NAME.PNG), read back.
struct Picture {
  kit::Image im;
  int bg = 0;
  bool ink(int x, int y) const { return im.at(x, y) != bg; }
  // Rows drawn across the frame: rows whose ink covers at least four
  // fifths of the widest such row (the colour bar's rows at the foot left
  // out); neighbouring rows are one line, at its first row.
  std::vector<int> across() const {
    std::vector<int> count(static_cast<std::size_t>(im.height), 0);
    int widest = 0;
    for (int y = 0; y < im.height - 20; ++y) {
      for (int x = 0; x < im.width; ++x) count[static_cast<std::size_t>(y)] += ink(x, y) ? 1 : 0;
      widest = std::max(widest, count[static_cast<std::size_t>(y)]);
    }
    std::vector<int> rows;
    for (int y = 0; y < im.height - 20; ++y)
      if (count[static_cast<std::size_t>(y)] * 5 >= widest * 4 &&
          (rows.empty() || (y > 0 && count[static_cast<std::size_t>(y - 1)] * 5 < widest * 4)))
        rows.push_back(y);
    return rows;
  }
  // The first column of row y from which ink runs on for 50 pixels (the
  // frame's left edge on one of its lines, not a label beside it).
  int frame_left(int y) const {
    for (int x = 0; x + 50 < im.width; ++x) {
      int run = 0;
      while (run < 50 && ink(x + run, y)) ++run;
      if (run == 50) return x;
    }
    return -1;
  }
  // The bands of rows with ink between columns x0 and x1 (first and last row
  // of each, gaps of fewer than `gap` blank rows inside a band).
  std::vector<std::pair<int, int>> bands(int x0, int x1, int gap) const {
    std::vector<std::pair<int, int>> out;
    int blank = gap;
    for (int y = 0; y < im.height - 20; ++y) {
      bool any = false;
      for (int x = std::max(x0, 0); x <= std::min(x1, im.width - 1) && !any; ++x) any = ink(x, y);
      if (any) {
        if (blank >= gap) out.push_back({y, y});
        out.back().second = y;
        blank = 0;
      } else {
        ++blank;
      }
    }
    return out;
  }
};
bool read_picture(const std::string& path, Picture& p) {
  if (kit::read_image(path, p.im) != 0 || p.im.width < 100 || p.im.height < 100) return false;
  p.bg = p.im.at(p.im.width - 1, p.im.height / 2);
  return true;
}

// On a run whose levels end at 250 hPa the frame, and the number of its
// top level, stay below the picture's title rows: the title's rows are a
// band of ink of their own at the top, ended by blank rows before the
// frame's top edge; in a time section and in a short cross section (few
// points: the frame is as tall as it gets).
TEST(SectionRuns, FrameStaysBelowTheTitleRows) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<double> hpa = {1000, 850, 700, 500, 250};
  ConvertedRun run;
  ASSERT_TRUE(run.make({0, 6, 12, 18, 24}, pascals(hpa))) << run.why;
  for (const char* lines : {"TSCT 36 104\nTEMP\nSAVS FRAME\n", "XSCT 36 106 36 102\nTEMP\nSAVS FRAME\n"}) {
    SCOPED_TRACE(lines);
    const auto r = run.run(lines);
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p;
    ASSERT_TRUE(read_picture(run.pd.at("PRTFIL/FRAME.PNG"), p));
    const std::vector<int> rows = p.across();
    ASSERT_GE(rows.size(), 2u) << "lines across the frame";
    const auto all = p.bands(0, p.im.width - 1, 5);
    ASSERT_GE(all.size(), 2u);
    // the title rows: the first band, two text rows tall at most four
    EXPECT_LT(all[0].second - all[0].first, 4 * 14) << "the title band runs into the section";
    EXPECT_LT(all[0].second + 5, rows.front()) << "title rows end at " << all[0].second << ", frame top at "
                                               << rows.front();
  }
}

// A run 3-hourly to 24 h and 6-hourly after it, and one 3-hourly to 120 h
// and 6-hourly to 240 h: a time section of all its hours has its hour
// lines and hour labels at hours of its columns, each line on its column,
// none between two columns (27 or 33 h where the run goes 24, 30, 36).
TEST(SectionRuns, HourLinesAndLabelsStandOnTheColumnsHours) {
  zvtest::ec::need_converter_and_eccodes();
  std::vector<int> to72 = hours_by(0, 24, 3), to240 = hours_by(0, 120, 3);
  for (int h = 30; h <= 72; h += 6) to72.push_back(h);
  for (int h = 126; h <= 240; h += 6) to240.push_back(h);
  for (const auto& hours : {to72, to240}) {
    SCOPED_TRACE(hours.back());
    ConvertedRun run;
    ASSERT_TRUE(run.make(hours, pascals({1000, 850, 500}))) << run.why;
    const auto r = run.run("ATIM\nTSCT 36 104\nTEMP\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto label_rows = zvtest::section_axis_label_rows(r.log);
    ASSERT_FALSE(label_rows.empty()) << r.log;
    const auto& labels = label_rows.back();
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.front().text, "0");
    EXPECT_EQ(labels.back().text, std::to_string(hours.back()));
    // Column k stands at an even share of the way from the first hour's to
    // the last's.
    const double x0 = labels.front().centre(), x1 = labels.back().centre();
    const double per = (x1 - x0) / static_cast<double>(hours.size() - 1);
    auto column_at = [&](double x) { return static_cast<int>(std::lround((x - x0) / per)); };
    for (const auto& l : labels) {
      const int h = std::atoi(l.text.c_str());
      const auto at = std::find(hours.begin(), hours.end(), h);
      ASSERT_NE(at, hours.end()) << "label " << l.text << " is no hour of the run";
      EXPECT_NEAR(l.centre(), x0 + per * static_cast<double>(at - hours.begin()), 1.5) << l.text;
    }
    // The lines: "SECTION AXIS LINES EVERY <step> AT <x> ...", each at a
    // column whose hour is a whole number of steps.
    const zvtest::SectionAxisLines lines = zvtest::section_axis_lines(r.log);
    const double step = lines.step;
    ASSERT_GT(step, 0) << "no list of lines in the run log";
    int n = 0;
    for (const double x : lines.at) {
      ++n;
      const int c = column_at(x);
      ASSERT_GT(c, 0);
      ASSERT_LT(c, static_cast<int>(hours.size()) - 1);
      EXPECT_NEAR(x, x0 + per * c, 1.5) << "a line between two columns";
      EXPECT_EQ(hours[static_cast<std::size_t>(c)] % static_cast<int>(step), 0) << hours[static_cast<std::size_t>(c)];
    }
    EXPECT_GE(n, 2);
  }
}

// A grid of 31 x 31 points every 2 degrees from 0N 0E to 60N 60E, and a
// temperature linear in latitude, longitude and pressure on it: the
// section's interpolation gives it exactly at any point on the grid.
const std::string EDGE_KEYS =
    "shapeOfTheEarth=6,Ni=31,Nj=31,latitudeOfFirstGridPointInDegrees=0,longitudeOfFirstGridPointInDegrees=0,"
    "latitudeOfLastGridPointInDegrees=60,longitudeOfLastGridPointInDegrees=60,"
    "iDirectionIncrementInDegrees=2,jDirectionIncrementInDegrees=2";
double linear_k(double lat, double lon_east, int /*h*/, long pa) {
  return 250.0 + 0.5 * lat + 0.2 * lon_east + static_cast<double>(pa) / 10000.0;
}

// That grid's run at hours 0 and 6 on the given levels (pascals).
bool make_edge_run(ConvertedRun& run, const std::vector<long>& levels) {
  ConvertedRun::Shape shape;
  shape.keys = EDGE_KEYS;
  shape.nx = shape.ny = 31;
  shape.temp = linear_k;
  shape.point_lat = shape.point_lon_east = 30.0;
  return run.make({0, 6}, levels, shape);
}

// Cross sections with ends near each of the four edges of a latitude-
// longitude grid (0N to 60N, 0E to 60E), on it and off it, and with both
// ends just past two corners: at every point of the section on the grid
// the dumped temperature is the analytic field's at the point's position
// (DUMP ALAT and ALON); every point off the grid is blank (no value carried
// on past the edge, as 26.76 C a degree south of an edge of 26.85); an end
// on the grid stays where asked, and an end off it is kept, the section's
// data running to the edge, with a note on standard error naming the end
// and where the data begin and end.
TEST(SectionRuns, EndsNearEachEdgeOfALatitudeLongitudeGrid) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 500});
  ConvertedRun run;
  ASSERT_TRUE(make_edge_run(run, levels)) << run.why;
  const struct {
    const char* ends;  // latitude, longitude west positive
    double la1, lo1, la2, lo2;
    const char* note;  // on standard error ("" for none)
  } cases[] = {
      {"-5 0 60 -30", -5, 0, 60, -30, "THE END AT 5.0S 0.0E IS OFF THE GRID"},
      {"-3 -10 40 -10", -3, -10, 40, -10, "THE END AT 3.0S 10.0E IS OFF THE GRID"},
      {"0.4 -10 40 -10", 0.4, -10, 40, -10, ""},
      {"20 -10 62 -10", 20, -10, 62, -10, "THE END AT 62.0N 10.0E IS OFF THE GRID"},
      {"20 -10 59.6 -10", 20, -10, 59.6, -10, ""},
      {"30 4 30 -40", 30, 4, 30, -40, "THE END AT 30.0N 4.0W IS OFF THE GRID"},
      {"30 -0.3 30 -40", 30, -0.3, 30, -40, ""},
      {"30 -20 30 -63", 30, -20, 30, -63, "THE END AT 30.0N 63.0E IS OFF THE GRID"},
      {"30 -20 30 -59.7", 30, -20, 30, -59.7, ""},
      {"-1 1 61 -61", -1, 1, 61, -61, "THE ENDS AT 1.0S 1.0W AND 61.0N 61.0E ARE OFF THE GRID"},
      {"61 -1 -1 -59", 61, -1, -1, -59, "THE ENDS AT 61.0N 1.0E AND 1.0S 59.0E ARE OFF THE GRID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ends);
    const auto r = run.run(std::string("XSCT ") + c.ends + "\nDUMP TEMP\nDUMP ALAT\nDUMP ALON\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.grids.size(), 3u) << r.err;
    const auto &t = r.grids[0], &la = r.grids[1], &lo = r.grids[2];
    ASSERT_EQ(t.v.size(), la.v.size());
    ASSERT_EQ(t.v.size(), lo.v.size());
    if (*c.note) {
      EXPECT_NE(r.err.find(std::string("CROSS SECTION: ") + c.note + " - ITS DATA RUN FROM "), std::string::npos)
          << r.err;
    } else {
      EXPECT_EQ(r.err.find("OFF THE GRID"), std::string::npos) << r.err;
    }
    // Along the bottom level: the path's ends where asked (each moved 0.01
    // degree away from the other), the data on the grid exact, none off it.
    double first_lat = 1e31, first_lon = 1e31, last_lat = 1e31, last_lon = 1e31;
    double data_lo = 1e31, data_hi = -1e31;  // the data's span in latitude or longitude
    double step = 0, last_along = 1e31;       // the longest step between two points along the path
    const bool by_lat = std::fabs(c.la2 - c.la1) >= std::fabs(c.lo2 - c.lo1);
    int on = 0, off = 0;
    for (int j = 1; j < t.ny; ++j)
      for (int i = 0; i < t.nx; ++i) {
        const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(t.nx) + static_cast<std::size_t>(i);
        if (la.v[k] > 1e30 || lo.v[k] > 1e30) {
          EXPECT_GT(t.v[k], 1e30) << "a value without a position, column " << i;
          continue;
        }
        const double lat = la.v[k], lon_east = -lo.v[k];
        if (j == 1) {
          if (first_lat > 1e30) first_lat = lat, first_lon = -lon_east;
          last_lat = lat, last_lon = -lon_east;
          const double along = by_lat ? lat : lon_east;
          if (last_along < 1e30) step = std::max(step, std::fabs(along - last_along));
          last_along = along;
        }
        const bool inside = lat >= -1e-3 && lat <= 60.0 + 1e-3 && lon_east >= -1e-3 && lon_east <= 60.0 + 1e-3;
        const bool near_edge = std::min({lat, 60.0 - lat, lon_east, 60.0 - lon_east}) > -0.02 &&
                               std::min({lat, 60.0 - lat, lon_east, 60.0 - lon_east}) < 0.02;
        if (near_edge) continue;
        if (!inside) {
          ++off;
          EXPECT_GT(t.v[k], 1e30) << "a value off the grid at " << lat << " " << lon_east << "E: " << t.v[k];
          continue;
        }
        ++on;
        const double want = linear_k(lat, lon_east, 0, levels[static_cast<std::size_t>(j - 1)]) - 273.15;
        EXPECT_NEAR(t.v[k], want, 0.02) << lat << " " << lon_east << "E level " << j;
        const double along = by_lat ? lat : lon_east;
        data_lo = std::min(data_lo, along);
        data_hi = std::max(data_hi, along);
      }
    EXPECT_GE(on, 10);
    EXPECT_EQ(off > 0, *c.note != '\0');
    EXPECT_NEAR(first_lat, c.la1, 0.03);
    EXPECT_NEAR(first_lon, c.lo1, 0.03);
    EXPECT_NEAR(last_lat, c.la2, 0.03);
    EXPECT_NEAR(last_lon, c.lo2, 0.03);
    // The data reach the edge the path crosses, and an end on the grid, to
    // within one step of the section.
    step += 0.05;
    const double edge_lo = by_lat ? std::max(0.0, std::min(c.la1, c.la2)) : std::max(0.0, std::min(-c.lo1, -c.lo2));
    const double edge_hi = by_lat ? std::min(60.0, std::max(c.la1, c.la2)) : std::min(60.0, std::max(-c.lo1, -c.lo2));
    EXPECT_LE(data_lo - edge_lo, step) << r.err;
    EXPECT_LE(edge_hi - data_hi, step);
  }
}

// Cross sections whose ends lie a degree or less from a whole degree the
// lines stand on (25N to 50N: a line at 26N; 1E to 29E: lines at 2E and
// 28E): each end keeps its label, and no two labels of a row stand closer
// than three characters of theirs (no "25N26N" under the frame).
TEST(SectionRuns, EndLabelsOfACrossSectionKeepClearOfTheLinesLabels) {
  zvtest::ec::need_converter_and_eccodes();
  ConvertedRun run;
  ASSERT_TRUE(make_edge_run(run, pascals({1000, 850, 500}))) << run.why;
  const struct {
    const char* ends;
    const char* first;
    const char* last;
  } cases[] = {{"25 -10 50 -10", "25N", "50N"}, {"35 -1 35 -29", "1E", "29E"}, {"20.5 -10 45.5 -10", "20.5N", "45.5N"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ends);
    const auto r = run.run(std::string("XSCT ") + c.ends + "\nTEMP\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = zvtest::section_axis_label_rows(r.log);
    ASSERT_FALSE(rows.empty()) << r.log;
    bool ends_seen = false;
    for (const auto& row : rows) {
      if (row.size() >= 2 && row.front().text == c.first && row.back().text == c.last) ends_seen = true;
      for (std::size_t i = 1; i < row.size(); ++i) {
        const double per_char = static_cast<double>(row[i].width) / static_cast<double>(row[i].text.size());
        EXPECT_GE(row[i].left - (row[i - 1].left + row[i - 1].width), 3.0 * per_char)
            << row[i - 1].text << " and " << row[i].text;
      }
    }
    EXPECT_TRUE(ends_seen) << r.log.substr(r.log.rfind("SECTION AXIS"));
  }
}

// A time section on a run whose hour 12 lacks the temperature at 500 hPa
// and hour 18 at 1000 and 850 hPa (hours converted in part): the section
// is drawn and dumped from what is there, those places blank and every
// other eccodes' value, the job ends 0, and standard error names the hours
// and levels left blank.
TEST(SectionRuns, AFieldMissingAtSomeHoursAndLevelsIsLeftBlankAndSaid) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 500});
  const std::vector<int> hours = hours_by(0, 24, 6);
  ConvertedRun run;
  ConvertedRun::Shape shape;
  shape.left_out = {{12, 50000}, {18, 100000}, {18, 85000}};
  ASSERT_TRUE(run.make(hours, levels, shape)) << run.why;
  const std::string said =
      "TIME SECTION: TEMP IS NOT IN THE FILE AT HOUR 12 LEVEL 500, HOUR 18 LEVELS 1000 850 - LEFT BLANK";
  for (const char* lines : {"TSCT 36 104\nDUMP TEMP\n", "TSCT 36 104\nTEMP\nDUMP TEMP\n", "DUMP TEMP/TSCT 36 104\n"}) {
    SCOPED_TRACE(lines);
    const auto r = run.run(lines);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(said), r.err.rfind(said)) << "said once: " << r.err;
    ASSERT_FALSE(r.grids.empty());
    const Section s = section_of(r.grids.back());
    ASSERT_EQ(s.columns.size(), hours.size()) << r.log;
    ASSERT_EQ(s.rows.size(), levels.size()) << r.log;
    for (std::size_t lv = 0; lv < levels.size(); ++lv)
      for (std::size_t c = 0; c < hours.size(); ++c) {
        const auto at = run.at_point.find({hours[c], levels[lv]});
        if (at == run.at_point.end()) {
          EXPECT_GT(s.rows[lv][c], 1e30) << "hour " << hours[c] << " level " << levels[lv] / 100;
        } else {
          EXPECT_NEAR(s.rows[lv][c], at->second - 273.15, 2e-3) << "hour " << hours[c] << " level " << levels[lv] / 100;
        }
      }
  }
  // The last hour lacking a level: the note names the field (not the word
  // DUMP), whether it is drawn or dumped.
  ConvertedRun late;
  shape.left_out = {{24, 85000}};
  ASSERT_TRUE(late.make(hours, levels, shape)) << late.why;
  // A dump leaves the hole blank; contours are drawn through it from the
  // levels and hours around it, and the note says which.
  const struct {
    const char* lines;
    const char* said;
  } forms[] = {
      {"TSCT 36 104\nDUMP TEMP\n", "TIME SECTION: TEMP IS NOT IN THE FILE AT HOUR 24 LEVEL 850 - LEFT BLANK"},
      {"DUMP TEMP/TSCT 36 104\n", "TIME SECTION: TEMP IS NOT IN THE FILE AT HOUR 24 LEVEL 850 - LEFT BLANK"},
      {"TSCT 36 104\nTEMP\n",
       "TIME SECTION: TEMP IS NOT IN THE FILE AT HOUR 24 LEVEL 850 - CONTOURED THERE FROM THE LEVELS AND HOURS AROUND IT"},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.lines);
    const auto r = late.run(f.lines);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(f.said), std::string::npos) << r.err;
  }
  // A run with every message: nothing said.
  ConvertedRun whole;
  ASSERT_TRUE(whole.make(hours, levels)) << whole.why;
  const auto r = whole.run("TSCT 36 104\nTEMP\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("LEFT BLANK"), std::string::npos) << r.err;
}

// A cross section at an hour that lacks the temperature at 700 hPa, between
// levels that hold it: the level's row is blank and said as the time
// section says its holes (dumped: left blank; contoured: drawn through from
// the levels around it); the same section at an hour that has the level
// says nothing and has the row.
TEST(SectionRuns, ALevelMissingInACrossSectionIsSaid) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 700, 500, 300});
  ConvertedRun run;
  ConvertedRun::Shape shape;
  shape.left_out = {{12, 70000}};
  ASSERT_TRUE(run.make(hours_by(0, 24, 6), levels, shape)) << run.why;
  const struct {
    const char* lines;
    const char* said;  // empty: nothing said
  } forms[] = {
      {"SFHR 12\nXSCT 31 104 47 104\nDUMP TEMP\n",
       "CROSS SECTION: TEMP IS NOT IN THE FILE AT HOUR 12 LEVEL 700 - LEFT BLANK"},
      {"SFHR 12\nXSCT 31 104 47 104\nTEMP\n",
       "CROSS SECTION: TEMP IS NOT IN THE FILE AT HOUR 12 LEVEL 700 - CONTOURED THERE FROM THE LEVELS AROUND IT"},
      {"SFHR 6\nXSCT 31 104 47 104\nDUMP TEMP\n", ""},
      {"SFHR 6\nXSCT 31 104 47 104\nTEMP\n", ""},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.lines);
    const auto r = run.run(f.lines);
    ASSERT_EQ(r.status, 0) << r.err;
    if (*f.said) {
      EXPECT_NE(r.err.find(f.said), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(f.said), r.err.rfind(f.said)) << "said once: " << r.err;
    } else {
      EXPECT_EQ(r.err.find("CROSS SECTION: TEMP IS NOT IN THE FILE"), std::string::npos) << r.err;
    }
    if (r.grids.empty()) continue;
    const Section s = section_of(r.grids.back());
    ASSERT_EQ(s.rows.size(), levels.size()) << r.log;
    ASSERT_GE(s.columns.size(), 3u) << r.log;
    for (std::size_t lv = 0; lv < levels.size(); ++lv)
      for (std::size_t c = 0; c < s.columns.size(); ++c) {
        if (*f.said && lv == 2) EXPECT_GT(s.rows[lv][c], 1e30) << "700 hPa, column " << c;
        else EXPECT_LT(s.rows[lv][c], 1e30) << levels[lv] / 100 << " hPa, column " << c;
      }
  }
}

// The texts of a row of axis labels, left to right.
template <class Labels>
std::vector<std::string> texts_of(const Labels& labels) {
  std::vector<std::string> texts;
  for (const auto& l : labels) texts.push_back(l.text);
  return texts;
}


// A user hour list of uneven steps (0 3 6 12 24 48 on a 3-hourly run to
// 48 h) labels every column's hour under the frame, each label clear of the
// next; a list of every 3 hours to 48 labels hours of the list, the ends
// included, none over another.
TEST(SectionRuns, EachColumnOfAnHourListIsLabelledWhereTheLabelsFit) {
  zvtest::ec::need_converter_and_eccodes();
  ConvertedRun run;
  ASSERT_TRUE(run.make(hours_by(0, 48, 3), pascals({1000, 850, 500}))) << run.why;
  run.pd.write_text("USER/SIX.HRS", " 6   0   3   6  12  24  48\n");
  std::string every3 = "17";
  for (int h = 0; h <= 48; h += 3) every3 += std::string(4 - std::to_string(h).size(), ' ') + std::to_string(h);
  run.pd.write_text("USER/ALL3.HRS", every3 + "\n");
  const struct {
    const char* list;
    std::vector<std::string> want;  // empty: thinned, the ends kept
  } cases[] = {{"SIX", {"0", "3", "6", "12", "24", "48"}}, {"ALL3", {}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.list);
    const auto r = run.run(std::string("THRS ") + k.list + "\nTSCT 36 104\nTEMP\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = zvtest::section_axis_label_rows(r.log);
    ASSERT_FALSE(rows.empty()) << r.log;
    const auto& labels = rows.back();
    const std::vector<std::string> texts = texts_of(labels);
    if (!k.want.empty()) {
      EXPECT_EQ(texts, k.want);
    } else {
      ASSERT_GE(texts.size(), 3u);
      for (const std::string& t : texts) EXPECT_EQ(std::atoi(t.c_str()) % 3, 0) << t;
      EXPECT_EQ(texts.front(), "0");
      EXPECT_EQ(texts.back(), "48");
    }
    for (std::size_t i = 1; i < labels.size(); ++i)
      EXPECT_LT(labels[i - 1].left + labels[i - 1].width, labels[i].left) << labels[i - 1].text << " and " << labels[i].text;
  }
}

// On a run to 180 h every 12 hours, typed lists of a few hours far apart
// (every 24 hours from 12, every 24 from 0, and one with a last step of
// 60 hours): every column has its label under the frame and, between the
// ends, an hour line on it (the run log's lines stand at the labels'
// centres), none of the labels over another.
TEST(SectionRuns, EveryColumnOfAShortListOfFarHoursHasItsLineAndLabel) {
  zvtest::ec::need_converter_and_eccodes();
  ConvertedRun run;
  ASSERT_TRUE(run.make(hours_by(0, 180, 12), pascals({1000, 850, 500}))) << run.why;
  run.pd.write_text("USER/OFF.HRS", " 8  12  36  60  84 108 132 156 180\n");
  run.pd.write_text("USER/DAYS.HRS", " 6   0  24  48  72  96 120\n");
  run.pd.write_text("USER/LATE.HRS", " 7   0  24  48  72  96 120 180\n");
  const struct {
    const char* list;
    std::vector<std::string> want;
  } cases[] = {{"OFF", {"12", "36", "60", "84", "108", "132", "156", "180"}},
               {"DAYS", {"0", "24", "48", "72", "96", "120"}},
               {"LATE", {"0", "24", "48", "72", "96", "120", "180"}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.list);
    for (const char* form : {"THRS %s\nTSCT 36 104\nTEMP\n", "TSCT 36 104\nTHRS %s\nTEMP\n"}) {
      char lines[128];
      std::snprintf(lines, sizeof lines, form, k.list);
      SCOPED_TRACE(lines);
      const auto r = run.run(lines);
      ASSERT_EQ(r.status, 0) << r.err;
      const auto rows = zvtest::section_axis_label_rows(r.log);
      ASSERT_FALSE(rows.empty()) << r.log;
      const auto& labels = rows.back();
      EXPECT_EQ(texts_of(labels), k.want);
      for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_LT(labels[i - 1].left + labels[i - 1].width, labels[i].left) << labels[i - 1].text;
      const zvtest::SectionAxisLines lines_logged = zvtest::section_axis_lines(r.log);
      ASSERT_GT(lines_logged.step, 0) << r.log;
      const std::vector<double>& xs = lines_logged.at;
      ASSERT_EQ(xs.size() + 2, labels.size()) << "a line at each column between the ends";
      for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], labels[i + 1].centre(), 1.5) << labels[i + 1].text;
    }
  }
}

// The vertical lines of a saved picture between rows top and bottom:
// columns whose ink covers at least four fifths of the rows between them,
// neighbouring columns one line, at its middle.
std::vector<double> vertical_lines(const Picture& p, int top, int bottom) {
  std::vector<double> out;
  const int rows = bottom - top - 5;
  if (rows < 10) return out;
  int first = -1;
  for (int x = 0; x <= p.im.width; ++x) {
    int n = 0;
    if (x < p.im.width)
      for (int y = top + 3; y < bottom - 2; ++y) n += p.ink(x, y) ? 1 : 0;
    const bool line = x < p.im.width && n * 5 >= rows * 4;
    if (line && first < 0) first = x;
    if (!line && first >= 0) {
      out.push_back(0.5 * (first + x - 1));
      first = -1;
    }
  }
  return out;
}

// The picture's vertical lines between the section's ends are the hour
// lines the run log lists, each on a column whose hour is a whole number of the
// lines' step, none at an hour the section has no column of: on a run
// 3-hourly to 24 h then 6-hourly, with all its hours (ATIM on a line of its
// own, the field on the section's line or on the line after it, ATIM on the
// drawing line), with a typed list of uneven hours (one of them not in the
// run) and with the preset hours.
TEST(SectionRuns, ThePicturesHourLinesAreThoseOfItsColumns) {
  zvtest::ec::need_converter_and_eccodes();
  std::vector<int> hours = hours_by(0, 24, 3);
  for (int h = 30; h <= 72; h += 6) hours.push_back(h);
  ConvertedRun run;
  ASSERT_TRUE(run.make(hours, pascals({1000, 850, 500}))) << run.why;
  run.pd.write_text("USER/MIX.HRS", " 7   0   3   9  21  27  30  48\n");
  const struct {
    const char* lines;
    std::vector<int> columns;
  } forms[] = {
      {"ATIM\nTSCT 36 104\nTEMP\nSAVS HL\n", hours},
      {"ATIM\nTEMP/TSCT 36 104\nSAVS HL\n", hours},
      {"TEMP/TSCT 36 104/ATIM\nSAVS HL\n", hours},
      {"THRS MIX\nTSCT 36 104\nTEMP\nSAVS HL\n", {0, 3, 9, 21, 30, 48}},
      {"TSCT 36 104\nTEMP\nSAVS HL\n", {0, 6, 12, 18, 24}},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.lines);
    fs::remove(run.pd.at("PRTFIL/HL.PNG"));
    const auto r = run.run(f.lines);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto label_rows = zvtest::section_axis_label_rows(r.log);
    ASSERT_FALSE(label_rows.empty()) << r.log;
    const auto& labels = label_rows.back();
    ASSERT_GE(labels.size(), 2u);
    ASSERT_EQ(labels.front().text, std::to_string(f.columns.front()));
    ASSERT_EQ(labels.back().text, std::to_string(f.columns.back()));
    const double x0 = labels.front().centre(), x1 = labels.back().centre();
    const double per = (x1 - x0) / static_cast<double>(f.columns.size() - 1);
    // The lines the run log lists.
    const zvtest::SectionAxisLines lines = zvtest::section_axis_lines(r.log);
    ASSERT_GT(lines.step, 0) << "no list of lines in the run log";
    const std::vector<double>& logged = lines.at;
    // The picture's lines between the frame's top and bottom edges.
    Picture p;
    ASSERT_TRUE(read_picture(run.pd.at("PRTFIL/HL.PNG"), p));
    const std::vector<int> across = p.across();
    ASSERT_GE(across.size(), 2u);
    // (the frame's sides, where drawn, stand at the first and last hours)
    std::vector<double> drawn;
    for (double d : vertical_lines(p, across.front(), across.back()))
      if (d > x0 + 3 && d < x1 - 3) drawn.push_back(d);
    auto listed = [](const std::vector<double>& v) {
      std::string t;
      for (double z : v) t += " " + std::to_string(std::lround(z));
      return t;
    };
    ASSERT_EQ(drawn.size(), logged.size()) << "drawn" << listed(drawn) << ", logged" << listed(logged);
    ASSERT_FALSE(drawn.empty());
    for (std::size_t n = 0; n < logged.size(); ++n) {
      EXPECT_NEAR(drawn[n], logged[n], 2.0) << "line " << n;
      const int c = static_cast<int>(std::lround((drawn[n] - x0) / per));
      ASSERT_GT(c, 0);
      ASSERT_LT(c, static_cast<int>(f.columns.size()) - 1);
      EXPECT_NEAR(drawn[n], x0 + per * c, 2.0) << "a line between two columns";
      EXPECT_EQ(f.columns[static_cast<std::size_t>(c)] % static_cast<int>(lines.step), 0)
          << f.columns[static_cast<std::size_t>(c)];
    }
  }
}

// A list of hours read after the time section is set up gives the same
// section as read before it: a column at each of its hours in order of
// time, whatever order it is written in, and the hour labels under the
// frame those of the columns.  UTIM after a list goes back to the preset
// hours of INITGRID.SPC (0 to 24 every 6).
TEST(SectionRuns, AnHourListReadAfterTheSectionGivesItsColumnsInOrder) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 500});
  ConvertedRun run;
  ASSERT_TRUE(run.make(hours_by(0, 24, 3), levels)) << run.why;
  run.pd.write_text("USER/BACK.HRS", " 4  18   0   9   3\n");
  const struct {
    const char* lines;
    std::vector<int> want;
  } cases[] = {
      {"TSCT 36 104\nTHRS BACK\nDUMP TEMP\n", {0, 3, 9, 18}},
      {"THRS BACK\nTSCT 36 104\nDUMP TEMP\n", {0, 3, 9, 18}},
      {"TSCT 36 104\nTHRS BACK\nTEMP\nSAVS HB\n", {0, 3, 9, 18}},
      {"THRS BACK\nUTIM\nTSCT 36 104\nDUMP TEMP\n", {0, 6, 12, 18, 24}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lines);
    const auto r = run.run(k.lines);
    ASSERT_EQ(r.status, 0) << r.err;
    if (std::string(k.lines).find("DUMP") != std::string::npos) {
      expect_time_section(run, r, k.want, levels);
      continue;
    }
    const auto label_rows = zvtest::section_axis_label_rows(r.log);
    ASSERT_FALSE(label_rows.empty()) << r.log;
    const auto& labels = label_rows.back();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels.front().text, "0");
    EXPECT_EQ(labels.back().text, "18");
    for (const auto& l : labels)
      EXPECT_NE(std::find(k.want.begin(), k.want.end(), std::atoi(l.text.c_str())), k.want.end()) << l.text;
  }
}

// A run converted from forecast hours 6 and 12 keeps the map's geometry at
// hour 0 and no field there: a time section leaves hour 0 out and names it
// on standard error (with the preset hours, and with all hours of the
// file); with one forecast hour left it is refused, status 3.
TEST(SectionRuns, AnHourOfTheMapsGeometryAloneIsNoColumn) {
  zvtest::ec::need_converter_and_eccodes();
  const std::vector<long> levels = pascals({1000, 850, 500});
  ConvertedRun run;
  ASSERT_TRUE(run.make({6, 12}, levels)) << run.why;
  for (const char* lines : {"DUMP TEMP/TSCT 36 104\n", "ATIM\nTSCT 36 104\nDUMP TEMP\n"}) {
    SCOPED_TRACE(lines);
    const auto r = run.run(lines);
    expect_time_section(run, r, {6, 12}, levels);
    EXPECT_NE(r.err.find("HOUR 0 HOLDS ONLY THE MAP'S GEOMETRY, NO FIELD - LEFT OUT OF THE SECTION"),
              std::string::npos)
        << r.err;
  }
  // A step back from hour 6 stops there, not at hour 0 (only the map's
  // geometry): the field drawn after it is hour 6's, and standard error
  // says why the step stopped.  Typed on a line of its own or after the
  // field, and after a step forward and two back.
  const auto at6 = run.run("SFHR 6\nDUMP TEMP 500\n");
  const auto at12 = run.run("SFHR 12\nDUMP TEMP 500\n");
  ASSERT_EQ(at6.grids.size(), 1u) << at6.err;
  ASSERT_EQ(at12.grids.size(), 1u) << at12.err;
  ASSERT_NE(at6.grids[0].v, at12.grids[0].v);
  for (const char* lines : {"FH-1\nDUMP TEMP 500\n", "DUMP TEMP 500/FH-1\n", "FH+1\nFH-1\nFH-1\nDUMP TEMP 500\n"}) {
    SCOPED_TRACE(lines);
    const auto r = run.run(lines);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.grids.size(), 1u) << r.err;
    EXPECT_EQ(r.grids[0].v, at6.grids[0].v) << "not hour 6's field";
    EXPECT_NE(r.err.find("STEP FH-1 GOES PAST THE FIRST HOUR WITH FIELDS: STOPPED AT HOUR 6 (HOUR 0 HOLDS ONLY THE MAP GRIDS)"),
              std::string::npos)
        << r.err;
  }
  ConvertedRun one;
  ASSERT_TRUE(one.make({6}, levels)) << one.why;
  for (const char* lines : {"DUMP TEMP/TSCT 36 104\n", "ATIM\nTSCT 36 104\nTEMP\n"}) {
    SCOPED_TRACE(lines);
    const auto r = one.run(lines);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("TIME SECTION NEEDS AT LEAST TWO FORECAST HOURS:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("HOUR 0 HOLDS ONLY THE MAP'S GEOMETRY, NO FIELD (HOURS IN THE FILE: 0 6)"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.grids.empty());
  }
}

}  // namespace section_runs_test

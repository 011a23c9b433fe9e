// The forecast hour a data file opens at, as a batch user meets it: a file
// that has the current hour opens at it (a file holding hour 0 opens at 0,
// and a second file keeps the hour of the first), a file without it opens at
// its first hour and says so in the run log, so that a plain field request
// on a GEMPAK file whose only hour is 6 (or 24) shows that hour's values
// without SFHR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "tools/qdxlatlon.h"

namespace fs = std::filesystem;

namespace {

const char* const FALLBACK = "NOT IN FILE - OPENED AT ITS FIRST HOUR";

// The hour written after "FHR=" in the heading of a dumped grid.
int dumped_hour(const zvtest::DumpedGrid& g) {
  const std::size_t p = g.head.find("FHR=");
  return p == std::string::npos ? -999 : std::atoi(g.head.c_str() + p + 4);
}

struct Outcome {
  int status = -1;
  std::string why;
  std::vector<zvtest::DumpedGrid> grids;
  std::string log;
};

// Copies the named GEMPAK samples into MODEL; false when one is absent.
bool copy_samples(const zvtest::ProgDir& pd, const std::vector<std::string>& names) {
  const std::string ext = zvtest::extdata_dir();
  if (ext.empty()) return false;
  fs::create_directories(pd.at("MODEL"));
  for (const auto& n : names) {
    const std::string src = ext + "/gempak/" + n;
    if (!fs::exists(src)) return false;
    fs::copy_file(src, pd.at("MODEL/" + n), fs::copy_options::overwrite_existing);
  }
  return true;
}

Outcome run(const zvtest::ProgDir& pd, std::vector<std::string> args) {
  Outcome r;
  std::error_code ec;
  fs::remove(pd.at("GRIDS.OUT"), ec);
  r.status = zvtest::run_program_headless(pd.path(), args, 240, r.why);
  if (fs::exists(pd.at("GRIDS.OUT"))) r.grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  if (fs::exists(pd.at("ZORVANTIX.LOG"))) r.log = pd.read_text("ZORVANTIX.LOG");
  return r;
}

// The reference temperatures (kelvin), 45 rows of 53 from the south.
std::vector<double> csv_values(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> v;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string item;
    while (std::getline(ss, item, ',')) v.push_back(std::stod(item));
  }
  return v;
}

}  // namespace

// A GEMPAK file whose only hour is 6: a plain request, typed on the command
// line or in a macro after other commands, gives the values the same request
// gives with SFHR 6, and the run log says the file opened at hour 6.
TEST(OpenHour, GempakFileWithOnlyHourSixOpensAtSix) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  if (!copy_samples(pd, {"eta_740403_1200_f006.grd"})) ZV_SKIP_MISSING() << "no GEMPAK sample";
  pd.write_text("MACROS/OHSIX.CMD", "EMAC\nSFHR 6\nDUMP PMSL SFC\n");
  pd.write_text("MACROS/OHPLAIN.CMD", "EMAC\nCTLN PMSL SFC\nDUMP PMSL SFC\n");
  const Outcome want = run(pd, {"eta_740403_1200_f006.grd", "OHSIX."});
  ASSERT_EQ(want.status, 0) << want.why;
  ASSERT_EQ(want.grids.size(), 1u);
  ASSERT_FALSE(want.grids[0].v.empty());
  EXPECT_EQ(dumped_hour(want.grids[0]), 6);
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"typed", {"eta_740403_1200_f006.grd", "DUMP PMSL SFC"}},
      {"in a macro after other commands", {"eta_740403_1200_f006.grd", "OHPLAIN."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome got = run(pd, c.args);
    ASSERT_EQ(got.status, 0) << got.why;
    ASSERT_FALSE(got.grids.empty());
    const auto& g = got.grids.back();
    EXPECT_EQ(dumped_hour(g), 6);
    ASSERT_EQ(g.v.size(), want.grids[0].v.size());
    EXPECT_EQ(g.v, want.grids[0].v);
    // Sea-level pressure in hPa somewhere on the grid.
    const auto mm = std::minmax_element(g.v.begin(), g.v.end(), [](double a, double b) {
      return (a > 1e29 ? -1.0 : a) < (b > 1e29 ? -1.0 : b);
    });
    EXPECT_GT(*mm.second, 980.0);
    EXPECT_LT(*mm.second, 1050.0);
    EXPECT_NE(got.log.find(std::string("FORECAST HOUR 0 ") + FALLBACK + " 6"), std::string::npos);
  }
}

// A GEMPAK file whose only hour is 24: the plain request gives the published
// reference temperatures of the file (kelvin, here in Celsius) over the part
// of the grid the map shows.
TEST(OpenHour, GempakFileWithOnlyHour24MatchesItsReferenceValues) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  if (!copy_samples(pd, {"dec.grd"})) ZV_SKIP_MISSING() << "no GEMPAK sample";
  const auto ref = csv_values(zvtest::extdata_dir() + "/gempak/dec.values.csv");
  ASSERT_EQ(ref.size(), 45u * 53u);
  const Outcome got = run(pd, {"dec.grd", "DUMP TEMP 850"});
  ASSERT_EQ(got.status, 0) << got.why;
  ASSERT_EQ(got.grids.size(), 1u);
  const auto& g = got.grids[0];
  EXPECT_EQ(dumped_hour(g), 24);
  ASSERT_GT(g.nx, 10);
  ASSERT_GT(g.ny, 10);
  ASSERT_LE(g.nx, 53);
  ASSERT_LE(g.ny, 45);
  ASSERT_EQ(g.v.size(), static_cast<std::size_t>(g.nx) * g.ny);
  // The dumped window lies somewhere in the 53 x 45 grid: the best offset
  // must match every point within the reference's rounding.
  double best = 1e30;
  for (int j0 = 0; j0 + g.ny <= 45; ++j0)
    for (int i0 = 0; i0 + g.nx <= 53; ++i0) {
      double worst = 0;
      for (int j = 0; j < g.ny && worst < best; ++j)
        for (int i = 0; i < g.nx; ++i) {
          const double r = ref[static_cast<std::size_t>((j0 + j) * 53 + i0 + i)] - 273.15;
          worst = std::max(worst, std::fabs(g.v[static_cast<std::size_t>(j * g.nx + i)] - r));
        }
      best = std::min(best, worst);
    }
  EXPECT_LT(best, 0.01);
  EXPECT_NE(got.log.find(std::string("FORECAST HOUR 0 ") + FALLBACK + " 24"), std::string::npos);
}

// A file that has the current hour keeps it: the sample run (hours 0 to 24)
// opens at 0; opened after the hour-6 GEMPAK file it stays at 6 and gives
// the run's own hour-6 values.
TEST(OpenHour, FileWithTheCurrentHourKeepsIt) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  const Outcome zero = run(pd, {"26121200.SYN", "DUMP HGHT 500"});
  ASSERT_EQ(zero.status, 0) << zero.why;
  ASSERT_EQ(zero.grids.size(), 1u);
  EXPECT_EQ(dumped_hour(zero.grids[0]), 0);
  EXPECT_EQ(zero.log.find(FALLBACK), std::string::npos);

  if (!copy_samples(pd, {"eta_740403_1200_f006.grd"})) ZV_SKIP_MISSING() << "no GEMPAK sample";
  pd.write_text("MACROS/OHSIX.CMD", "EMAC\nSFHR 6\nDUMP HGHT 500\n");
  const Outcome want = run(pd, {"26121200.SYN", "OHSIX."});
  ASSERT_EQ(want.status, 0) << want.why;
  ASSERT_EQ(want.grids.size(), 1u);
  const Outcome kept = run(pd, {"eta_740403_1200_f006.grd", "26121200.SYN", "DUMP HGHT 500"});
  ASSERT_EQ(kept.status, 0) << kept.why;
  ASSERT_EQ(kept.grids.size(), 1u);
  EXPECT_EQ(dumped_hour(kept.grids[0]), 6);
  EXPECT_EQ(kept.grids[0].v, want.grids[0].v);
  EXPECT_NE(kept.grids[0].v, zero.grids[0].v);
}

// A run whose map grids stand at hour 0 and whose fields begin at hour 14
// opens at 14, the first hour that holds fields: a plain request gives the
// analytic heights of hour 14, and the run log says why it did not open at
// hour 0; the same request at hour 20 gives that hour's heights.
TEST(OpenHour, RunWhoseFieldsBeginLaterOpensAtTheirFirstHour) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const zv::qdxlatlon::Grid g = zv::qdxlatlon::grid(40, 30, 1.0);
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> made, fields;
  fs::create_directories(pd.at("MODEL"));
  zv::qdxlatlon::make(g, pd.at("MODEL"), layout, made);
  for (const zv::qdxw::Field& f : made) {
    if (f.name == "ALAT" || f.name == "ALON") {
      fields.push_back(f);
      continue;
    }
    for (const int hour : {14, 20}) {
      zv::qdxw::Field at = f;
      at.hour = hour;
      // hour 20 is 10 m higher or 1 K warmer everywhere
      if (hour == 20)
        for (float& v : at.values) v += f.name == "HGHT" ? 10.0f : 1.0f;
      fields.push_back(std::move(at));
    }
  }
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  const std::string file = zv::qdxlatlon::file_name(g);
  pd.write_text("MACROS/OHLATER.CMD", "EMAC\nTEMP 500\nDUMP HGHT 500\nSFHR 20\nDUMP HGHT 500\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{file, "DUMP HGHT 500"},
                                               std::vector<std::string>{file, "OHLATER."}}) {
    SCOPED_TRACE(args.back());
    const Outcome got = run(pd, args);
    ASSERT_EQ(got.status, 0) << got.why << got.log;
    ASSERT_FALSE(got.grids.empty());
    const zvtest::DumpedGrid& first = got.grids[0];
    EXPECT_EQ(dumped_hour(first), 14);
    ASSERT_EQ(first.v.size(), static_cast<std::size_t>(first.nx) * static_cast<std::size_t>(first.ny));
    ASSERT_EQ(first.nx, g.nx);
    ASSERT_EQ(first.ny, g.ny);
    for (int j = 0; j < g.ny; j += 7)
      for (int i = 0; i < g.nx; i += 9)
        EXPECT_NEAR(first.v[static_cast<std::size_t>(j * g.nx + i)],
                    zv::qdxlatlon::height500(zv::qdxlatlon::lat_of(g, j), zv::qdxlatlon::lon_of(g, i)), 0.05)
            << i << " " << j;
    EXPECT_NE(got.log.find("FORECAST HOUR 0 HOLDS ONLY THE MAP GRIDS - OPENED AT THE FIRST HOUR WITH FIELDS 14"),
              std::string::npos);
    if (got.grids.size() == 2) {
      EXPECT_EQ(dumped_hour(got.grids[1]), 20);
      ASSERT_EQ(got.grids[1].v.size(), first.v.size());
      for (std::size_t k = 0; k < first.v.size(); k += 37) EXPECT_NEAR(got.grids[1].v[k] - first.v[k], 10.0, 0.05);
    }
  }
}

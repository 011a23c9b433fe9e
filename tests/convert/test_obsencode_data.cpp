// The data file made beside an observation file of coded reports (the
// guide's obsencode recipe) holds the reports analysed onto its grid: the
// surface temperature of three METARs (30, 31 and 34 C) read back with DUMP
// lies about those values, not at the 0 K of a placeholder; a level without
// reports holds missing values, which stay missing: DUMP writes them as
// 9.9E31 and the picture of the field ends 3 with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/obsanalysis.h"
#include "data/obsencoder.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMetars =
    "SAUS70 KWBC 281800\nMETAR\nKDEN 281753Z 18010KT 10SM CLR 30/05 A3000=\n"
    "KOMA 281752Z 20012KT 10SM SCT040 31/18 A2995=\nKDFW 281753Z 17015KT 10SM FEW030 34/21 A2990=\n";

struct ObsRun {
  int status = -1;
  std::string err;
  std::vector<zvtest::DumpedGrid> grids;
};

ObsRun run_on_obs(const zvtest::ProgDir& pd, const std::string& line) {
  ObsRun r;
  pd.write_text("GRIDS.OUT", "");
  const std::string errfile = pd.at("RUN.ERR");
  std::string why;
  r.status = zvtest::run_program_headless(pd.path(), {"21062818.OBS", line}, 120, why, errfile);
  EXPECT_GE(r.status, 0) << why;
  r.err = pd.read_text("RUN.ERR");
  r.grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  return r;
}

// The observation file of the three reports and its data file, analysed
// or (analysed false) with the placeholders alone.
void write_files(const zvtest::ProgDir& pd, bool analysed) {
  zv::obsenc::Encoded e;
  const zv::obsenc::StationTable st = zv::obsenc::load_stations(pd.at("DATA/STNID.DAT"));
  ASSERT_EQ(zv::obsenc::add_metars(e, st, kMetars), 3);
  fs::create_directories(pd.at("MODEL/OBS"));
  pd.write_text("MODEL/OBS/21062818.DAT", zv::obsenc::file_text(e));
  std::vector<std::string> said;
  const std::string path = pd.at("MODEL/21062818.OBS");
  const std::string wrong =
      analysed ? zv::obsgrid::write_analysed_data_file(path, e, 2021, 6, 28, 18,
                                                       [&](const std::string& l) { said.push_back(l); })
               : zv::obsenc::write_data_file(path, e.obsflg(), 2021, 6, 28, 18);
  ASSERT_EQ(wrong, "");
  if (analysed) {
    EXPECT_NE(std::find(said.begin(), said.end(), "TEMP at the surface: 3 reports"), said.end());
  }
}

}  // namespace

TEST(ObsencodeData, SurfaceTemperatureIsTheReportsAnalysed) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  write_files(pd, true);
  const ObsRun r = run_on_obs(pd, "DUMP TEMP SFC");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.grids.size(), 1u);
  const std::vector<double>& v = r.grids[0].v;
  ASSERT_FALSE(v.empty());
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  // An analysis of 30, 31 and 34 C: within a degree or two of the reports'
  // range, nowhere missing or near absolute zero.
  EXPECT_GE(*lo, 28.0);
  EXPECT_LE(*hi, 36.0);
  EXPECT_GT(*hi - *lo, 1.0);
  // The picture of it draws and says nothing on standard error.
  const ObsRun p = run_on_obs(pd, "TEMP SFC");
  EXPECT_EQ(p.status, 0) << p.err;
  // A level without reports stays missing and is said so.
  const ObsRun m = run_on_obs(pd, "TEMP 500");
  EXPECT_EQ(m.status, 3);
  EXPECT_NE(m.err.find("NO VALUE ON THE MAP (MISSING AT EVERY POINT SHOWN)"), std::string::npos) << m.err;
}

TEST(ObsencodeData, PlaceholdersStayMissing) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  write_files(pd, false);
  const ObsRun r = run_on_obs(pd, "DUMP TEMP SFC");
  ASSERT_EQ(r.grids.size(), 1u) << r.err;
  for (double x : r.grids[0].v) ASSERT_GT(x, 1e30);  // 9.9E31: missing, not 0 K
  const ObsRun p = run_on_obs(pd, "TEMP SFC");
  EXPECT_EQ(p.status, 3);
  EXPECT_NE(p.err.find("NO VALUE ON THE MAP"), std::string::npos) << p.err;
  // The station plot, which needs no grid, still plots at the surface.
  EXPECT_EQ(run_on_obs(pd, "STWX SFC").status, 0);
}

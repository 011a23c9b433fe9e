// The HODO command end to end on the linear test file: the model column of
// the "HODO" row (pressure from the level code, at most 100 levels), the
// analysis of this sounding, the hodograph and its box, the refused
// three-letter station and the trace flag.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/sharp95.h"
#include "data/obsencoder.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "salem_winds.h"
#include "sndfixture.h"
#include "sounding/hodocmd.h"
#include "sounding/hodograph.h"
#include "support/golden.h"
#include "support/missing.h"
#include "support/progdir.h"

using namespace zv;
using sndtest::slots;
using sndtest::SoundingFile;

namespace {

// The window's text metrics as the shell measures them (cells 8 x 13).
void window_metrics(int w, int h) {
  ScrPrmBlock& s = SCRPRM;
  s.W = w;
  s.H = h;
  s.CWW = 8.0f / static_cast<float>(w);
  s.TCW = 10.0f / static_cast<float>(w);
  s.TLH = 13.0f / static_cast<float>(h);
  s.NRH = static_cast<float>(h / 13) * 13.0f / static_cast<float>(h);
}

}  // namespace

TEST(HodoCommand, ModelPointDrawsTheHodographAndTheBox) {
  SoundingFile f;
  sndtest::diagram_pane(1100, 640);
  window_metrics(1100, 640);
  ASSERT_EQ(f.open(), 0) << f.log();
  const CfgSetBlock cfg = CFGSET;
  const int hod[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {150, 150, 150}, {200, 0, 0}};
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 3; ++c) CFGSET.IHODRGB[k][c] = hod[k][c];
  CFGSET.IHODSCL[0] = 1;  // automatic rings
  CFGSET.IHODSCL[1] = 40;
  SHARP95_STRUCT.sounding_level_count = 0;
  HodoRecord rec;
  std::string msg;
  const bool trace = g_trace;
  g_trace = true;
  const int st = hodograph(slots("HODO LAT40.30N LON104.60W"), msg, &rec);
  EXPECT_TRUE(g_trace);  // given back by the drawing
  g_trace = trace;
  ASSERT_EQ(st, 0) << msg << f.log();
  EXPECT_EQ(rec.source, PointSource::Model);
  ASSERT_EQ(rec.col.n, 8);
  // Pressures of the level codes; winds in knots of the linear file.
  EXPECT_FLOAT_EQ(rec.col.pres[0], 1000.0f);
  EXPECT_FLOAT_EQ(rec.col.pres[7], 250.0f);
  // This sounding went into the analysis table.
  EXPECT_EQ(SHARP95_STRUCT.sounding_level_count, 8);
  ASSERT_EQ(rec.box.size(), 36u);
  EXPECT_EQ(rec.box[0].text.substr(0, 16), "MODEL DATA SNDA ");
  EXPECT_EQ(rec.box[3].text.substr(0, 21), "LAT/LON:      40.30 /");
  EXPECT_EQ(msg, rec.box.back().text);
  // Automatic rings: the strongest wind of the column.
  float strongest = 0;
  for (int k = 0; k < rec.col.n; ++k) strongest = std::max(strongest, rec.col.sped[k]);
  EXPECT_EQ(HodographFrame.ISPAN, static_cast<int>(2.0f * strongest));
  const std::string log = f.log();
  EXPECT_NE(log.find("HODOGRAPH STARTING"), std::string::npos);
  EXPECT_NE(log.find("draw_hodo STARTING"), std::string::npos);
  EXPECT_EQ(log.find("hodo_to_pix"), std::string::npos);  // quiet while drawing
  EXPECT_NE(log.find("HODOGRAPH ENDING"), std::string::npos);
  // Each level once more as six integers of nine columns.
  auto i9 = [](float v) { return ffmt::I(std::lround(v), 9); };
  const std::string level0 = i9(rec.col.pres[0]) + i9(rec.col.hght[0]) + i9(rec.col.temp[0]) +
                             i9(rec.col.dwpt[0]) + i9(rec.col.drct[0]) + i9(rec.col.sped[0]) + "\n";
  EXPECT_NE(log.find(level0), std::string::npos) << level0;
  const std::string made = ::testing::TempDir() + "made_hodo_model.png";
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/hodo_model.png"), "");
  std::filesystem::remove(made);
  // Manual rings: 40 knots whatever the winds.
  CFGSET.IHODSCL[0] = 0;
  ASSERT_EQ(hodograph(slots("HODO LAT40.30N LON104.60W"), msg, &rec), 0);
  EXPECT_EQ(HodographFrame.ISPAN, 80);
  CFGSET = cfg;
}

TEST(HodoCommand, ThreeLetterStationRefused) {
  SoundingFile f;
  sndtest::diagram_pane(800, 600);
  window_metrics(800, 600);
  ASSERT_EQ(f.open(), 0) << f.log();
  std::string msg;
  HodoRecord rec;
  hodograph(slots("HODO STIDDEN"), msg, &rec);
  EXPECT_EQ(msg.substr(0, 37), "UNABLE TO LOCATE 3-LETTER STATION ID ");
  EXPECT_TRUE(rec.box.empty());
  msg.clear();
  hodograph(slots("HODO"), msg, &rec);
  EXPECT_EQ(msg.substr(0, 38), "HODO - NO LOCATION INFORMATION ENTERED");
}

// The Salem TEMP of 20 June 2018 00 UTC read from an observation file: the
// hodograph of the observed winds with its box (blanks for the grid point).
TEST(HodoCommand, SalemObservedSounding) {
  const std::string raw = sndtest::salem_raw_path();
  if (raw.empty()) ZV_SKIP_MISSING() << "no observation sample";
  SoundingFile f;
  sndtest::diagram_pane(1100, 640);
  window_metrics(1100, 640);
  ASSERT_EQ(f.open(), 0) << f.log();
  const CfgSetBlock cfg = CFGSET;
  const int hod[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {150, 150, 150}, {200, 0, 0}};
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 3; ++c) CFGSET.IHODRGB[k][c] = hod[k][c];
  CFGSET.IHODSCL[0] = 1;
  const std::string text = sndtest::salem_observation_text(raw, f.fx.dir.at("DATA/STNID.DAT"));
  ASSERT_FALSE(text.empty());
  f.fx.dir.write_text("WX/OBS/RAOB18062000.DAT", text);
  DATDIR = "WX";
  FILINF.CURFIL = "RAOB18062000.OBS";
  OBSFLG = 2;
  HodoRecord rec;
  std::string msg;
  const int st = hodograph(slots("HODO STID72694"), msg, &rec);
  OBSFLG = 0;
  CFGSET = cfg;
  ASSERT_EQ(st, 0) << msg << f.log();
  EXPECT_EQ(rec.source, PointSource::Observed);
  ASSERT_EQ(rec.box.size(), 36u);
  EXPECT_EQ(rec.box[0].text.substr(0, 17), "OBS DATA   62000 ");
  EXPECT_EQ(rec.box[4].text, "GRDX/GRDY      /");
  // The supercell motions in knots beside the hodograph's own means: the
  // hand computation from the decoded winds (0.5 m/s apart at most, the
  // box's two decimals of knots and degrees included).
  for (const auto& [row, right] : {std::pair{22, true}, std::pair{23, false}}) {
    const std::string& l = rec.box[static_cast<std::size_t>(row)].text;
    const std::size_t colon = l.find("):"), slash = l.rfind('/');
    ASSERT_NE(colon, std::string::npos) << l;
    const double d = std::stod(l.substr(colon + 2, slash - colon - 2)), kt = std::stod(l.substr(slash + 1));
    const sndtest::Motion want = sndtest::salem_bunkers(right);
    const double ms = kt / 1.9425, u = -ms * std::sin(d * M_PI / 180.0), v = -ms * std::cos(d * M_PI / 180.0);
    EXPECT_LT(std::hypot(u - want.u, v - want.v), 0.5) << l;
  }
  const std::string made = ::testing::TempDir() + "made_hodo_salem.png";
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/hodo_salem.png"), "");
  std::filesystem::remove(made);
  // The run log: no "LOOKING FOR UPPER AIR DATA" line; the levels as
  // integers, then pressure, height, virtual temperature and dew point.
  std::string log = f.log();
  EXPECT_EQ(log.find("LOOKING FOR UPPER AIR DATA"), std::string::npos);
  auto i9 = [](float v) { return ffmt::I(std::lround(v), 9); };
  const SoundingColumn& c = rec.col;
  EXPECT_NE(log.find(i9(1007) + i9(c.hght[0]) + i9(31) + i9(9) + i9(345) + i9(7) + "\n"), std::string::npos);
  EXPECT_NE(log.find(i9(1007) + i9(c.hght[0]) + i9(c.vtmp[0]) + i9(c.dwp2[0]) + "\n"), std::string::npos);
  EXPECT_EQ(log.find("GOT SURFACE STATION UPDATE!!"), std::string::npos);
  // Kind 3: the station's surface report replaces the lowest level.
  f.fx.dir.write_text("WX/OBS/RAOB18062000.DAT", sndtest::salem_surface_report() + text);
  OBSFLG = 3;
  const int st3 = hodograph(slots("HODO STID72694"), msg, &rec);
  OBSFLG = 0;
  ASSERT_EQ(st3, 0) << msg;
  EXPECT_EQ(rec.col.pres[0], 1006.0f);
  log = f.log();
  EXPECT_NE(log.find("HODOGRAPH: GOT SURFACE STATION UPDATE!!"), std::string::npos);
}

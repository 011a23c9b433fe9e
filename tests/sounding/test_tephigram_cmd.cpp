// The tephigram command: its row of the front end, the message of a line
// without a location, and the whole command at a model point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/scrprm.h"
#include "common/soundingframe.h"
#include "data/obsencoder.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "salem_winds.h"
#include "sndfixture.h"
#include "sounding/tephigram.h"
#include "sounding/tephigram_cmd.h"
#include "sounding/variant.h"
#include "support/golden.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "thermo/soundingparms.h"

using namespace zv;
using sndtest::slots;
using sndtest::SoundingFile;

namespace {

// The pane, text metrics and the tephigram's globals of a command test.
struct TephPane {
  sndtest::DiagramGlobals keep;
  ScrPrmBlock scr = SCRPRM;
  TephPane() {
    sndtest::diagram_pane(1100, 640);
    SCRPRM.W = 1100;
    SCRPRM.H = 640;
    SCRPRM.TLH = 13.0f / 640.0f;
    SCRPRM.TCW = 10.0f / 1100.0f;
    SCRPRM.CWW = 8.0f / 1100.0f;
    SCRPRM.NRH = static_cast<float>(640 / 13) * 13.0f / 640.0f;
  }
  ~TephPane() { SCRPRM = scr; }
};

int teph(const std::string& line, SkewRecord& rec, std::string& msg) { return tephigram(slots(line), msg, &rec); }

std::string made_png(const std::string& name) {
  return std::filesystem::temp_directory_path().string() + "/zv_teph_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

TEST(TephCommand, RowOfTheFrontEnd) {
  const PointVariant& t = point_variant(PointCommand::Teph);
  EXPECT_EQ(point_variant_of("TEPH"), &t);
  EXPECT_EQ(t.routine, "TEPHIGRAM");
  EXPECT_EQ(t.no_location, "TEPH - NO LOCATION INFORMATION ENTERED");
  EXPECT_EQ(t.max_levels, 100);
  EXPECT_FALSE(t.fetch_rules);
  EXPECT_FALSE(t.operand_trail);
  EXPECT_FALSE(t.point_line);
  EXPECT_TRUE(t.surface_height);  // the parcel's surface flags as "SKEW" sets them
  EXPECT_EQ(t.cgl_label, "TEPH: CGL = ");
  EXPECT_EQ(t.subset_label, "TEPHIGRAM: IXWST,IXEST,IYSTH,IYNTH");
}

TEST(TephCommand, NoLocationDrawsNothing) {
  sndtest::DiagramGlobals keep;
  sndtest::diagram_pane(400, 300);
  std::string msg;
  kit::record_drawing(true);
  kit::clear_recording();
  tephigram(slots("TEPH"), msg, nullptr);
  EXPECT_NE(msg.find("TEPH - NO LOCATION INFORMATION ENTERED"), std::string::npos) << msg;
  for (const auto& op : kit::recorded()) EXPECT_NE(op.kind, kit::DrawOp::Line);
}

TEST(TephCommand, ModelPointDrawsTheChartMarksAndBox) {
  TephPane pane;
  SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  // a skew-T's leftovers do not reach the tephigram
  SoundingFrame.IDGKIND = 1;
  TEPHRNG = {0, 250.0f, 300.0f};
  IHLCYDEP = 0;
  SkewRecord rec;
  std::string msg;
  const bool trace = g_trace;
  g_trace = true;
  const int st = tephigram(slots("TEPH LAT40.30N LON104.60W SBSI"), msg, &rec);
  g_trace = trace;
  ASSERT_EQ(st, 0) << msg;
  EXPECT_EQ(SoundingFrame.IDGKIND, 0);
  EXPECT_EQ(TEPHRNG.MODE, 0);  // cleared by the temperature traces
  EXPECT_FLOAT_EQ(TEPHRNG.T1, 233.16f);
  EXPECT_FLOAT_EQ(TEPHRNG.T2, 318.16f);
  EXPECT_EQ(IHLCYDEP, 1000);
  // the frame's corner served the winds only: the window's scale is back
  EXPECT_EQ(SCRPRM.W, 1100);
  EXPECT_EQ(SCRPRM.H, 640);
  EXPECT_EQ(rec.source, PointSource::Model);
  EXPECT_EQ(rec.col.n, 8);
  ASSERT_EQ(rec.box.size(), 38u);
  EXPECT_EQ(rec.box[0].left.substr(0, 16), "MODEL DATA SNDA ");
  // the tephigram's longitude follows the slash directly
  EXPECT_EQ(rec.box[3].left.substr(0, 22), "LAT/LON:      40.30 /1");
  ASSERT_FALSE(rec.marks.empty());
  EXPECT_EQ(rec.marks[0].label, "--SLLPL ");
  const std::string log = f.log();
  EXPECT_NE(log.find("TEPHIGRAM STARTING "), std::string::npos);
  EXPECT_NE(log.rfind("TEPHIGRAM ENDING"), std::string::npos);
  // marks at the chart's right edge: rows of the edge's isobars, below the
  // skew-T's rows
  EXPECT_NE(teph_edge_row(850.0f), teph_edge_row(700.0f));
  const std::string made = std::filesystem::temp_directory_path().string() + "/zv_teph_" +
                           std::to_string(::getpid()) + "_model.png";
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/teph_model.png"), "");
  std::filesystem::remove(made);
}

// Level lists: more than 100 pressure levels keep the first 100; a level
// code below 100 ends the list.
TEST(TephCommand, LevelListLimits) {
  struct Case {
    std::vector<int> levels;
    int want_n;
    float want_top;
  };
  std::vector<int> many;
  for (int k = 0; k < 105; ++k) many.push_back(1000 - 8 * k);
  const Case cases[] = {{many, 100, 1000.0f - 8 * 99},
                        {{1000, 925, 850, 700, 500, 400, 300, 250, 200, 150, 70, 50}, 10, 150.0f}};
  for (const Case& c : cases) {
    TephPane pane;
    sndtest::Options o;
    o.levels = c.levels;
    SoundingFile f(o);
    ASSERT_EQ(f.open(), 0) << f.log();
    SkewRecord rec;
    std::string msg;
    ASSERT_EQ(teph("TEPH LAT40.30N LON104.60W", rec, msg), 0) << msg;
    EXPECT_EQ(rec.col.n, c.want_n) << c.levels.size();
    EXPECT_EQ(rec.col.pres[static_cast<std::size_t>(c.want_n - 1)], c.want_top);
    for (int k = 0; k < rec.col.n; ++k) EXPECT_GE(rec.col.pres[static_cast<std::size_t>(k)], 100.0f);
    if (c.levels.size() > 100) {
      EXPECT_NE(f.log().find("TEPHIGRAM: 105 PRESSURE LEVELS, THE FIRST 100 USED"), std::string::npos);
    }
  }
}

// A temperature grid in kelvin fails the magnitude rule at every level:
// every temperature stays missing, the chart is drawn without indices.
TEST(TephCommand, KelvinTemperatureGridLeavesTemperaturesMissing) {
  TephPane pane;
  sndtest::Options o;
  o.kelvin = true;
  SoundingFile f(o);
  ASSERT_EQ(f.open(), 0) << f.log();
  SkewRecord rec;
  std::string msg;
  ASSERT_EQ(teph("TEPH LAT40.30N LON104.60W", rec, msg), 0) << msg;
  ASSERT_EQ(rec.col.n, 8);
  for (int k = 0; k < rec.col.n; ++k) EXPECT_EQ(rec.col.temp[static_cast<std::size_t>(k)], -9999.0f) << k;
  EXPECT_LE(rec.an.convect(ConvectResults::CAPE), 0.0f);
  EXPECT_EQ(rec.box[19].left, "TOTAL:        MISSING ");
  // Without a temperature no parcel rises: its energies and every
  // composite built on them are missing, not "no CAPE" (-1) or "-0.00".
  for (int pos : {ConvectResults::CAPE, ConvectResults::CIN, ConvectResults::DCAPE})
    EXPECT_EQ(rec.an.convect(pos), -9999.0f) << pos;
  for (const char* label : {"DENBUOY:", "CAPE:", "CIN:", "DCAPE:", "CAPE3Km:", "CAPE6Km:", "BRN:", "EHI:", "VGP:", "SCP:", "STP:"}) {
    bool seen = false;
    for (const auto& l : rec.box)
      if (l.left.rfind(label, 0) == 0) {
        seen = true;
        EXPECT_EQ(l.left, ljust(label, 11) + "   MISSING ") << label;
      }
    EXPECT_TRUE(seen) << label;
  }
}

// A TEPH typed while a cross section is shown goes back to plan view first.
TEST(TephCommand, CrossSectionOnDisplayGoesBackToPlanView) {
  TephPane pane;
  SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  for (int id : {40109, 40012}) kit::set_item_state(id, kit::ItemState::Checked, true);
  for (int id : {40108, 40011}) kit::set_item_state(id, kit::ItemState::Checked, false);
  DSPSTA.LCROS = true;
  DSPSTA.ISCTKND = 2;
  CDSPKND = 'X';
  SkewRecord rec;
  std::string msg;
  EXPECT_EQ(teph("TEPH LAT40.30N LON104.60W", rec, msg), 0) << msg;
  EXPECT_EQ(CDSPKND, 'M');
  EXPECT_EQ(rec.col.n, 8);
  for (int id : {40108, 40011}) EXPECT_TRUE(kit::item_state(id, kit::ItemState::Checked)) << id;
  for (int id : {40109, 40012}) EXPECT_FALSE(kit::item_state(id, kit::ItemState::Checked)) << id;
  DSPSTA = {};
}

// The 38 lines of the box at a model point, character by character: the
// labels and columns of the skew-T's box, the longitude right after the
// slash, each value in F10.2 with one blank after it.
TEST(TephCommand, BoxLinesCharacterByCharacter) {
  TephPane pane;
  SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  SkewRecord rec;
  std::string msg;
  ASSERT_EQ(teph("TEPH LAT40.30N LON104.60W SBSI", rec, msg), 0) << msg;
  ASSERT_EQ(rec.box.size(), 38u);
  const auto& P = rec.an.parms;
  // a value in F10.2; one the analysis could not give says MISSING
  auto f10 = [](float v) {
    return std::fabs(v) < 1.0e25f && v != -9999.0f ? ffmt::F(v, 10, 2) + " " : std::string("   MISSING ");
  };
  auto cv = [&](int pos) { return f10(rec.an.convect(pos)); };
  // The no-parcel marks (CAPE -1, CIN +1) read as no energy.
  auto energy = [&](int pos, float mark) {
    const float v = rec.an.convect(pos);
    return f10(v == mark ? 0.0f : v);
  };
  auto trimmed = [](float v) {
    const std::string t = ffmt::F(v, 10, 2);
    return t.substr(t.find_first_not_of(' '));
  };
  // A label padded to the column before its value's column.
  auto lab = [](std::string l, std::size_t col = 12) {
    l.resize(col - 1, ' ');
    return l;
  };
  const std::string hy(58, '-');
  const std::string date = rec.box[0].left.substr(16);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"MODEL DATA SNDA " + date, ""},
      {hy, ""},
      {"STATION ID :  N/A  /N/A    - STATION NOT FOUND  ", ""},
      {"LAT/LON:      40.30 /104.60    ", ""},
      {"GRDX/GRDY    6 /   11", ""},
      {hy, ""},
      {lab("FRZLVL:") + f10(P[92]), "PRECIP TYPE: RAIN"},
      {lab("PWATER:") + f10(P[42]), "1000-500 THKNS: " + f10(rec.an.thick[0])},
      {lab("CONVT:") + f10(P[43]), "1000-700 THKNS: " + f10(rec.an.thick[1])},
      {lab("HSIZE:") + f10(P[45]), "1000-850 THKNS: " + f10(rec.an.thick[2])},
      {lab("DENBUOY:") + f10(P[46]), " 700-500  THKNS: " + f10(rec.an.thick[3])},
      {"-- PARCEL --", " 850-500  THKNS: " + f10(rec.an.thick[4])},
      {lab("CAPE:") + energy(ConvectResults::CAPE, -1.0f), " 850-700  THKNS: " + f10(rec.an.thick[5])},
      {lab("CIN:") + energy(ConvectResults::CIN, 1.0f), ""},
      {lab("DCAPE:") + cv(ConvectResults::DCAPE), ""},
      {lab("CAPE3Km:") + cv(ConvectResults::CAPE3), ""},
      {lab("CAPE6Km:") + cv(ConvectResults::CAPE6), ""},
      {lab("LIFTED:") + f10(P[54]), ""},
      {lab("KINDEX:") + f10(P[53]), ""},
      {lab("TOTAL:") + f10(P[49]), ""},
      {lab("CRSTOT:") + f10(P[50]), ""},
      {lab("VERTOT:") + f10(P[51]), ""},
      {lab("SHWLTR:") + f10(P[48]), ""},
      {lab("SWEATX:") + f10(P[52]), ""},
      {lab("VVMAX:") + f10(P[47]), ""},
      {"-- WIND --", ""},
      {lab("AVG DIR:") + f10(P[55]), ""},
      {lab("AVG SPD:") + f10(P[56] * 1.9425f), ""},  // knots
      {lab("BRSHEAR:") + f10(P[64]), ""},
      {lab("STORM MOTION (DIR/SPD):", 28) + trimmed(P[65]) + " /" + trimmed(P[66] * 1.9425f), ""},  // knots
      {lab("STORM REL HELICITY:", 24) + f10(P[85]), ""},
      {lab("STORM REL HOLICITY:", 24) + f10(P[87]), ""},
      {"-- OTHER --", ""},
      {lab("BRN:") + f10(P[69]), ""},
      {lab("EHI:") + f10(P[71]), ""},
      {lab("VGP:") + f10(P[72]), ""},
      {lab("SCP:") + f10(P[73]), ""},
      {lab("STP:") + f10(P[75]), ""}};
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(rec.box[k].left, want[k].first) << "line " << k + 1;
    EXPECT_EQ(rec.box[k].right, want[k].second) << "line " << k + 1;
  }
  // The uniform wind of the file: both storms move with the mean wind.
  EXPECT_NEAR(P[65], P[55], 0.01f);
  EXPECT_NEAR(P[66], P[56], 0.01f);
}

// The Salem TEMP of 20 June 2018 00 UTC: the tephigram's own log texts,
// the surface report's update line for a file of kind 3, and the picture,
// looked at before it became golden.
TEST(TephCommand, SalemObservedSounding) {
  const std::string raw = sndtest::salem_raw_path();
  if (raw.empty()) ZV_SKIP_MISSING() << "no observation sample";
  TephPane pane;
  SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  const std::string text = sndtest::salem_observation_text(raw, f.fx.dir.at("DATA/STNID.DAT"));
  ASSERT_FALSE(text.empty());
  f.fx.dir.write_text("WX/OBS/RAOB18062000.DAT", text);
  DATDIR = "WX";
  FILINF.CURFIL = "RAOB18062000.OBS";
  OBSFLG = 2;
  SkewRecord rec;
  std::string msg;
  int st = teph("TEPH STID72694", rec, msg);
  ASSERT_EQ(st, 0) << msg << f.log();
  EXPECT_EQ(rec.source, PointSource::Observed);
  ASSERT_GT(rec.col.n, 20);
  ASSERT_EQ(rec.box.size(), 38u);
  EXPECT_EQ(rec.box[0].left.substr(0, 9), "OBS DATA ");
  EXPECT_EQ(rec.box[3].left, "LAT/LON:      44.90 /    123.00");
  // The supercell motion of Bunkers et al. (2000) from the decoded winds,
  // its speed in knots.
  {
    const std::string& l = rec.box[29].left;
    ASSERT_EQ(l.substr(0, 23), "STORM MOTION (DIR/SPD):");
    const std::size_t slash = l.rfind('/');
    const double d = std::stod(l.substr(23, slash - 23)), ms = std::stod(l.substr(slash + 1)) / 1.9425;
    const sndtest::Motion want = sndtest::salem_bunkers(true);
    EXPECT_LT(std::hypot(-ms * std::sin(d * M_PI / 180.0) - want.u, -ms * std::cos(d * M_PI / 180.0) - want.v), 0.5)
        << l;
  }
  std::string log = f.log();
  EXPECT_NE(log.find("TEPHIGRAM: LOOKING FOR UPPER AIR DATA "), std::string::npos);
  EXPECT_EQ(log.find("SKEWT: LOOKING FOR UPPER AIR DATA"), std::string::npos);
  EXPECT_EQ(log.find("GOT SURFACE STATION UPDATE!!"), std::string::npos);
  const std::string made = made_png("salem.png");
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/teph_salem.png"), "");
  std::filesystem::remove(made);

  // Kind 3: the station's surface report replaces the lowest level.
  f.fx.dir.write_text("WX/OBS/RAOB18062000.DAT", sndtest::salem_surface_report() + text);
  OBSFLG = 3;
  st = teph("TEPH STID72694", rec, msg);
  OBSFLG = 0;
  ASSERT_EQ(st, 0) << msg;
  EXPECT_EQ(rec.col.pres[0], 1006.0f);
  EXPECT_EQ(rec.col.temp[0], 31.0f);
  log = f.log();
  EXPECT_NE(log.find("TEPHIGRAM: GOT SURFACE STATION UPDATE!!"), std::string::npos);
}

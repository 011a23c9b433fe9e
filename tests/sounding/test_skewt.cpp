// The skew-T and Stuve displays: the observed sounding (reader, merge,
// gaps, kind-3 surface), the analysis hand-over, the level marks and the
// index box, and the whole command at a model point and at a real station.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/sharp95.h"
#include "common/soundingframe.h"
#include "data/obsencoder.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "salem_winds.h"
#include "sndfixture.h"
#include "sounding/observed.h"
#include "sounding/skewt.h"
#include "support/golden.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "thermo/qdxfunctions.h"

using namespace zv;
using sndtest::slots;
using sndtest::SoundingFile;

namespace {

constexpr float M = -9999.0f;

// ---- observation-file text -------------------------------------------------

struct Lvl {
  int code;
  float p, z, t, td, dir, spd;
};

std::string part(const std::string& name, const std::vector<Lvl>& lv) {
  char b[64];
  std::snprintf(b, sizeof b, " %-10.10s\n %11zu\n", name.c_str(), lv.size());
  std::string s = b;
  for (const Lvl& l : lv) {
    obsenc::Level x;
    x.type = l.code;
    x.p = l.p;
    x.z = l.z;
    x.t = l.t;
    x.td = l.td;
    x.dir = l.dir;
    x.spd = l.spd;
    s += obsenc::level_line(x);
  }
  return s;
}

std::string station(const std::string& id, const std::string& num, float lat, float lonw) {
  char b[160];
  std::snprintf(b, sizeof b, " FOUND %s\n MESSAGE TEMP %s 2000Z\n %-4.4s %-5.5s\n  %10.2f%10.2f%10.2f\n", num.c_str(),
                num.c_str(), id.c_str(), num.c_str(), static_cast<double>(lat), static_cast<double>(lonw), -9999.0);
  return b;
}

std::string surface_end() {
  std::array<float, 15> v;
  v.fill(M);
  return obsenc::surface_lines("****", "99999", v).substr(0, 11 + 7 * 9) + "\n";
}

const std::vector<Lvl> kTtaa = {
    {64, 1007, 61, 30.6f, 8.6f, 345, 3.6f},
    {32, 1000, 129, 29.2f, 9.2f, 350, 4.1f},
    {32, 1010, -10, M, M, M, M},  // below the ground: left out
    {32, 925, 814, 22.6f, 6.6f, 350, 3.1f},
    {32, 850, 1542, 17.4f, 6.6f, 35, 5.7f},
    {32, 700, 3163, 4.8f, -9.0f, 90, 4.1f},
    {16, 188, M, -54.5f, M, M, M},
};
const std::vector<Lvl> kTtbb = {
    {64, 1007, M, 30.6f, 8.6f, M, M},
    {4, 1002, M, 29.4f, 9.4f, M, M},
    {4, 908, M, 21.2f, 5.2f, M, M},
    {4, 600, M, -3.0f, -20.0f, M, M},  // above the top: appended
};
const std::vector<Lvl> kPpbb = {
    {64, M, 61, M, M, 345, 3.6f},
    {2, M, 305, M, M, 355, 4.6f},
    {2, M, 3000, M, M, 80, 6.0f},
};

std::string salem_like(const std::string& id = " SLE") {
  return surface_end() + station(" OTH", "11111", 10.0f, 20.0f) + part("TTAA", {{64, 1000, 0, 10, 5, 0, 0}}) +
         station(id, "72694", 44.91f, 123.0f) + part("TTAA", kTtaa) + part("TTBB", kTtbb) + part("PPBB", kPpbb);
}

SoundingColumn read_text(const std::string& text, int locmode, ObservedReport* rep = nullptr, int obsflg = 2) {
  SoundingPoint = {};
  SoundingPoint.LOCMODE = locmode;
  SoundingPoint.STNID4 = "KSLE";
  SoundingPoint.STNNUM = "72694";
  SoundingPoint.PTLAT = 44.91f;
  SoundingPoint.PTLON = 123.0f;
  std::istringstream in(text);
  SoundingColumn col;
  const ObservedReport r = read_observed(in, obsflg, col);
  if (rep) *rep = r;
  return col;
}

// ---- the observed sounding ---------------------------------------------------

TEST(ObservedSounding, MergesThePartsByPressure) {
  ObservedReport rep;
  const SoundingColumn col = read_text(salem_like(), 2, &rep);
  ASSERT_TRUE(rep.found);
  EXPECT_EQ(rep.trop, 188.0f);
  EXPECT_EQ(SoundingPoint.STNNUM.str(), "72694 ");
  // Surface, 1002 (TTBB), 1000, 980.2 (PPBB 305 m), 925, 908 (TTBB), 850,
  // 713.9 (PPBB 3000 m), 700, 600 (TTBB, appended).  The wind levels by
  // height stand at the pressure of the hypsometric column between the
  // reported levels around them (ln p linear in height): the University of
  // Wyoming's list of this sounding has 305 m at 980.2 hPa; 3000 m lies
  // 1458 of the 1621 m from 850 hPa (1542 m) to 700 hPa (3163 m).
  const float p3000 = 850.0f * std::exp(1458.0f / 1621.0f * std::log(700.0f / 850.0f));
  const std::vector<float> want = {1007, 1002, 1000, 980.2f, 925, 908, 850, p3000, 700, 600};
  ASSERT_EQ(col.n, static_cast<int>(want.size()));
  for (int k = 0; k < col.n; ++k) EXPECT_NEAR(col.pres[k], want[static_cast<std::size_t>(k)], 0.3f) << k;
  for (int k = 1; k < col.n; ++k) EXPECT_LT(col.pres[k], col.pres[k - 1]);
  // TTBB levels carry temperatures and hypsometric heights (the list has
  // 1002 hPa at 110 m and 908 hPa at 975 m), no wind; heights rise.
  EXPECT_EQ(col.temp[1], 29.4f);
  EXPECT_EQ(col.dwpt[1], 9.4f);
  EXPECT_NEAR(col.hght[1], 110.0f, 2.0f);
  EXPECT_NEAR(col.hght[5], 975.0f, 2.0f);
  EXPECT_EQ(col.hght[2], 129.0f);
  EXPECT_EQ(col.hght[6], 1542.0f);
  for (int k = 1; k < col.n; ++k) EXPECT_GT(col.hght[k], col.hght[k - 1]) << k;
  EXPECT_EQ(col.drct[1], M);
  EXPECT_EQ(col.sped[1], M);
  // PPBB winds: knots, no temperature (the analysis copies filled in ln p).
  EXPECT_EQ(col.hght[3], 305.0f);
  EXPECT_FLOAT_EQ(col.sped[3], 4.6f * KNOTS_PER_MS);
  EXPECT_EQ(col.temp[3], M);
  const float lp = std::log(col.pres[3]), l0 = std::log(1000.0f), l1 = std::log(925.0f);
  EXPECT_NEAR(col.dwp2[3], 6.6f + (9.2f - 6.6f) * (lp - l1) / (l0 - l1), 1e-4);
  EXPECT_NE(col.vtmp[3], M);
  // TTAA winds in knots; missing speeds stay missing.
  EXPECT_FLOAT_EQ(col.sped[0], 3.6f * KNOTS_PER_MS);
  EXPECT_FLOAT_EQ(col.vtmp[0], TMKC(TVRK(30.6f, 8.6f, 1007.0f)));
}

// In an isothermal column the hypsometric equation is exact: z = z0 +
// (Rd/g) T ln(p0/p), p = p0 exp(-(z - z0) g / (Rd T)).  A high-plains
// summer station (850 hPa ground) and a cold winter one (1000 hPa ground at
// 270 m), each with mandatory, significant temperature and wind-by-height
// levels; with a dew point of -80 C the virtual correction is below 0.01 K.
// The standard atmosphere puts these significant levels tens to hundreds of
// metres off, below the ground on the winter station.
TEST(ObservedSounding, SignificantLevelsTakeHypsometricHeights) {
  struct Case {
    const char* what;
    float p0, z0, t;
    std::vector<float> sig;   // TTBB pressures
    std::vector<float> wind;  // PPBB heights
  };
  const std::vector<Case> cases = {
      {"high plains", 850.0f, 1611.0f, 25.0f, {845.0f, 780.0f, 640.0f}, {2000.0f, 3500.0f}},
      {"winter", 1000.0f, 270.0f, -25.0f, {985.0f, 960.0f, 880.0f}, {500.0f, 1200.0f}},
  };
  const float rd_g = 287.05f / 9.80665f;
  for (const Case& c : cases) {
    const float tk = c.t + 273.15f;
    auto z_at = [&](float p) { return c.z0 + rd_g * tk * std::log(c.p0 / p); };
    auto p_at = [&](float z) { return c.p0 * std::exp(-(z - c.z0) / (rd_g * tk)); };
    std::vector<Lvl> ttaa = {{64, c.p0, c.z0, c.t, -80.0f, 270, 5.0f}};
    for (const float p : {700.0f, 500.0f})
      if (p < c.p0) ttaa.push_back({32, p, std::round(z_at(p)), c.t, -80.0f, 270, 10.0f});
    std::vector<Lvl> ttbb = {{64, c.p0, M, c.t, -80.0f, M, M}};
    for (const float p : c.sig) ttbb.push_back({4, p, M, c.t, -80.0f, M, M});
    std::vector<Lvl> ppbb;
    for (const float z : c.wind) ppbb.push_back({2, M, z, M, M, 250, 8.0f});
    const SoundingColumn col = read_text(surface_end() + station(" SLE", "72694", 44.91f, 123.0f) +
                                             part("TTAA", ttaa) + part("TTBB", ttbb) + part("PPBB", ppbb),
                                         2);
    ASSERT_EQ(col.n, 3 + static_cast<int>(c.sig.size() + c.wind.size())) << c.what;
    for (int k = 1; k < col.n; ++k) {
      EXPECT_LT(col.pres[k], col.pres[k - 1]) << c.what << " " << k;
      EXPECT_GT(col.hght[k], col.hght[k - 1]) << c.what << " " << k;
    }
    for (int k = 0; k < col.n; ++k) {
      if (col.drct[k] == M) {  // a significant temperature level
        EXPECT_NEAR(col.hght[k], z_at(col.pres[k]), 1.0f) << c.what << " at " << col.pres[k];
      } else if (k > 0 && col.sped[k] == 8.0f * KNOTS_PER_MS) {  // a wind level by height
        EXPECT_NEAR(col.pres[k], p_at(col.hght[k]), 0.1f) << c.what << " at " << col.hght[k] << " m";
      }
    }
  }
}

// Level labels at the same or nearly the same level (the freezing level
// and the wet-bulb zero of a dry column, an LCL at the surface) are each
// written clear of the others, a line of text apart; one far away stays on
// its level.
TEST(LevelMarks, LabelsOfCloseLevelsStandClearOfEachOther) {
  kit::reset();
  kit::set_headless_screen(1100, 660);
  const int h = std::max(8, kit::text_cell_height());
  std::vector<int> taken;
  const int frz = mark_label_row(400, taken), wbz = mark_label_row(400, taken), near = mark_label_row(403, taken),
            far = mark_label_row(200, taken);
  EXPECT_EQ(frz, 400);
  EXPECT_EQ(far, 200);
  EXPECT_GE(std::abs(wbz - frz), h);
  EXPECT_GE(std::abs(near - frz), h);
  EXPECT_GE(std::abs(near - wbz), h);
}

TEST(ObservedSounding, GapsAboveTheLastValueStayMissing) {
  const float p[6] = {1000, 900, 800, 700, 600, 500};
  float x[6] = {10, M, M, 4, M, M};
  fill_gaps_lnp(p, x, 6);
  EXPECT_NEAR(x[1], 4 + 6 * (std::log(900.0f) - std::log(700.0f)) / (std::log(1000.0f) - std::log(700.0f)), 1e-4);
  EXPECT_NEAR(x[2], 4 + 6 * (std::log(800.0f) - std::log(700.0f)) / (std::log(1000.0f) - std::log(700.0f)), 1e-4);
  EXPECT_EQ(x[4], M);
  EXPECT_EQ(x[5], M);
}

TEST(ObservedSounding, StationMatches) {
  struct Case {
    const char* what;
    int locmode;
    float lat, lon;
    bool found;
  };
  const Case cases[] = {
      {"identifier with a leading blank as K", 2, 0, 0, true},
      {"number", 3, 0, 0, true},
      {"exact position", 1, 44.91f, 123.0f, true},
      {"position one hundredth off", 1, 44.92f, 123.0f, false},
      {"east-positive longitude does not match", 1, 44.91f, -123.0f, false},
  };
  for (const Case& c : cases) {
    SoundingPoint = {};
    SoundingPoint.LOCMODE = c.locmode;
    SoundingPoint.STNID4 = "KSLE";
    SoundingPoint.STNNUM = "72694";
    SoundingPoint.PTLAT = c.lat;
    SoundingPoint.PTLON = c.lon;
    std::istringstream in(salem_like());
    SoundingColumn col;
    const ObservedReport r = read_observed(in, 2, col);
    EXPECT_EQ(r.found, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(col.n, 10) << c.what;
      EXPECT_EQ(SoundingPoint.STNID4.str(), "KSLE") << c.what;
    }
  }
  // No end of the surface section: not found.
  SoundingPoint.LOCMODE = 2;
  std::istringstream in(station(" SLE", "72694", 1, 2) + part("TTAA", kTtaa));
  SoundingColumn col;
  EXPECT_FALSE(read_observed(in, 2, col).found);
}

TEST(ObservedSounding, KindThreeSurfaceReportReplacesTheLowestLevel) {
  std::array<float, 15> v;
  v.fill(M);
  v[2] = 70;    // height
  v[3] = 31.5f; // temperature
  v[8] = 10;    // direction
  v[9] = 5;     // speed m/s
  v[10] = 1006; // pressure
  const std::string sfc = obsenc::surface_lines("KSLE", "72694", v);
  const std::string text = sfc + salem_like();
  const SoundingColumn col = read_text(text, 2, nullptr, 3);
  ASSERT_EQ(col.n, 10);
  EXPECT_EQ(col.pres[0], 1006.0f);
  EXPECT_EQ(col.hght[0], 70.0f);
  EXPECT_EQ(col.temp[0], 31.5f);
  EXPECT_EQ(col.dwpt[0], 8.6f);
  EXPECT_EQ(col.drct[0], 10.0f);
  EXPECT_FLOAT_EQ(col.sped[0], 5 * KNOTS_PER_MS);
  EXPECT_FLOAT_EQ(col.vtmp[0], TMKC(TVRK(31.5f, 8.6f, 1006.0f)));
  // A surface report without pressure keeps the upper-air surface pressure.
  v[10] = M;
  const SoundingColumn c2 = read_text(obsenc::surface_lines("KSLE", "72694", v) + salem_like(), 2, nullptr, 3);
  EXPECT_EQ(c2.pres[0], 1007.0f);
  EXPECT_EQ(c2.temp[0], 31.5f);
}

TEST(ObservedSounding, OversizedPartsAreCutAtTwoHundred) {
  std::vector<Lvl> many = {{64, 1010, 0, 20, 10, 0, 0}};
  for (int k = 0; k < 260; ++k) many.push_back({32, 1000.0f - 3.5f * k, M, 10, 5, M, M});
  const std::string text = surface_end() + station(" SLE", "72694", 1, 2) + part("TTAA", many) + part("TTBB", kTtbb);
  const SoundingColumn col = read_text(text, 2);
  // The TTAA table keeps 200 entries (the surface and 199 levels); the
  // merged column is then full and the TTBB levels are left out.
  ASSERT_EQ(col.n, 200);
  EXPECT_EQ(col.pres[199], 1000.0f - 3.5f * 198);
  for (int k = 1; k < col.n; ++k) EXPECT_LT(col.pres[k], col.pres[k - 1]);
}

// ---- the analysis hand-over, marks and box ----------------------------------

TEST(SoundingTable, UserLevelStartsTheTable) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  SoundingColumn col;
  std::string msg;
  int st = 0;
  PointSource src;
  ASSERT_TRUE(point_sounding(point_variant(PointCommand::Skew), slots("SKEW LAT40.30N LON104.60W USSI 700"), col, msg,
                             st, src))
      << msg;
  EXPECT_EQ(OPTION, 3);
  ASSERT_EQ(col.n, 8);
  const AnalysisColumn a = fill_sounding_table(col, false);
  EXPECT_EQ(a.start, 4);
  EXPECT_EQ(a.n, 5);
  EXPECT_EQ(SHARP95_STRUCT.sounding_level_count, 5);
  EXPECT_EQ(SHARP95_STRUCT.sounding_table[0][Sharp95Block::PRES], col.pres[3]);
  EXPECT_EQ(SHARP95_STRUCT.sounding_table[0][Sharp95Block::TEMP], col.temp[3]);  // air temperature
  EXPECT_EQ(SHARP95_STRUCT.parcel_start[0], col.pres[3]);
  EXPECT_NE(f.log().find("SKEWT: OPTION =  3"), std::string::npos) << f.log();
  // A code not in the column starts at level 1.
  SoundingPoint.CGL = " 600";
  EXPECT_EQ(fill_sounding_table(col, false).start, 1);
  // An observed level by its whole hPa.
  SoundingColumn obs;
  obs.n = 3;
  obs.pres[0] = 1007;
  obs.pres[1] = 700.4f;
  obs.pres[2] = 500;
  SoundingPoint.CGL = " 700";
  EXPECT_EQ(parcel_start_level(obs, true), 2);
  OPTION = 1;
}

TEST(SoundingTable, ThicknessesNeedTheirLevels) {
  SoundingColumn col;
  const float p[] = {925, 850, 700, 500};
  const float z[] = {800, 1500, 3100, 5700};
  col.n = 4;
  for (int k = 0; k < 4; ++k) col.pres[k] = p[k], col.hght[k] = z[k];
  const auto t = layer_thicknesses(col);
  EXPECT_EQ(t[0], M);  // 1000-500 without 1000
  EXPECT_EQ(t[1], M);
  EXPECT_EQ(t[2], M);
  EXPECT_EQ(t[3], 2600.0f);
  EXPECT_EQ(t[4], 4200.0f);
  EXPECT_EQ(t[5], 1600.0f);
}

TEST(LevelMarks, LabelsFollowTheParcelOption) {
  SoundingAnalysis an;
  const char* want[4][5] = {{"--MULPL ", "--MULCL ", "--MULFC ", "--MUEQL ", "--MUCTOP"},
                            {"--SLLPL ", "--SLLCL ", "--SLLFC ", "--SLEQL ", "--SLCTOP"},
                            {"--MLLPL ", "--MLLCL ", "--MLLFC ", "--MLEQL ", "--MLCTOP"},
                            {"--ULLPL ", "--ULLCL ", "--ULLFC ", "--ULEQL ", "--ULCTOP"}};
  for (int o = 0; o < 4; ++o) {
    OPTION = o;
    const auto m = level_marks(an);
    ASSERT_EQ(m.size(), 8u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(m[static_cast<std::size_t>(k)].label, want[o][k]) << o;
    EXPECT_EQ(m[5].label, "--TROP");
    EXPECT_EQ(m[6].label, "--WBZ");
    EXPECT_EQ(m[7].label, "--FRZLVL");
  }
  OPTION = 7;  // another option keeps the last labels
  EXPECT_EQ(level_marks(an)[0].label, "--ULLPL ");
  OPTION = 1;
}

TEST(IndexBox, OffsetsByFrameTop) {
  const int cases[][3] = {{901, 100, 308}, {900, 75, 257}, {501, 75, 257}, {500, 50, 206}};
  for (const auto& c : cases) {
    int d1 = 0, d2 = 0;
    box_offsets(c[0], d1, d2);
    EXPECT_EQ(d1, c[1]) << c[0];
    EXPECT_EQ(d2, c[2]) << c[0];
  }
}

// A value the analysis could not give is printed as MISSING in its field,
// never as a number: thicknesses over a column without its standard
// levels, the layer CAPEs, the storm motion.
TEST(IndexBox, MissingValuesAreSaidMissing) {
  SoundingPoint = {};
  SoundingPoint.LKPID = "KDEN";
  SoundingAnalysis an;
  an.thick = {-9999.0f, -9999.0f, -9999.0f, 2514.61f, 4040.23f, 9.9e31f};
  an.conv[ConvectResults::CAPE3] = -9999.0f;
  an.conv[ConvectResults::CAPE6] = 9.9e31f;
  an.parms[65] = -9999.0f;
  an.parms[66] = 12.0f;
  BoxSource src;
  src.model = "SNDA";
  src.date = "00 UTC 12 DEC 2026";
  const auto lines = index_box_lines(src, an);
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[7].right, "1000-500 THKNS:    MISSING ");
  EXPECT_EQ(lines[8].right, "1000-700 THKNS:    MISSING ");
  EXPECT_EQ(lines[9].right, "1000-850 THKNS:    MISSING ");
  EXPECT_EQ(lines[10].right, " 700-500  THKNS:    2514.61 ");
  EXPECT_EQ(lines[12].right, " 850-700  THKNS:    MISSING ");
  EXPECT_EQ(lines[15].left, "CAPE3Km:      MISSING ");
  EXPECT_EQ(lines[16].left, "CAPE6Km:      MISSING ");
  EXPECT_EQ(lines[29].left, "STORM MOTION (DIR/SPD):    MISSING /23.31");
  for (const auto& l : lines) {
    EXPECT_EQ(l.left.find("9999"), std::string::npos) << l.left;
    EXPECT_EQ(l.right.find("9999"), std::string::npos) << l.right;
  }
}

// A parcel with no positive area: the analysis marks CAPE -1 and CIN +1; the
// box reads no energy, 0.00 (the Bufkit file writes 0 for the same column),
// while real values, -1 J/kg of inhibition among them, stay as they are.
TEST(IndexBox, NoParcelMarksReadAsNoEnergy) {
  SoundingPoint = {};
  BoxSource src;
  src.model = "SNDA";
  src.date = "00 UTC 12 DEC 2026";
  struct Case {
    float cape, cin;
    const char* cape_text;
    const char* cin_text;
  };
  for (const Case& c : {Case{-1.0f, 1.0f, "CAPE:            0.00 ", "CIN:             0.00 "},
                        Case{1.0f, -1.0f, "CAPE:            1.00 ", "CIN:            -1.00 "},
                        Case{850.0f, 1.0f, "CAPE:          850.00 ", "CIN:             0.00 "}}) {
    SoundingAnalysis an;
    an.conv[ConvectResults::CAPE] = c.cape;
    an.conv[ConvectResults::CIN] = c.cin;
    const auto lines = index_box_lines(src, an);
    ASSERT_GT(lines.size(), 13u);
    EXPECT_EQ(lines[12].left, c.cape_text);
    EXPECT_EQ(lines[13].left, c.cin_text);
  }
}

TEST(IndexBox, LinesCharacterExact) {
  SoundingPoint = {};
  SoundingPoint.LKPID = "KDEN";
  SoundingPoint.LKPNUM = "724690";
  SoundingPoint.STNNAM = "DENVER";
  SoundingPoint.PTLAT = 40.0f;
  SoundingPoint.PTLON = 105.0f;
  SoundingPoint.IXPT = 6;
  SoundingPoint.IYPT = 11;
  SoundingAnalysis an;
  an.conv[ConvectResults::CAPE] = 1234.5f;
  an.conv[ConvectResults::CIN] = -12.25f;
  an.precip = 3;
  an.thick = {5500.0f, 2900.0f, 1400.0f, 2600.0f, 4100.0f, 1500.0f};
  an.parms[92] = 3500.0f;
  an.parms[65] = 240.0f;
  an.parms[66] = 25.5f;
  an.parms[87] = -15.0f;
  BoxSource src;
  src.model = "SNDA";
  src.date = "00 UTC 12 DEC 2026";
  const auto lines = index_box_lines(src, an);
  ASSERT_EQ(lines.size(), 38u);
  const std::string hy(58, '-');
  const std::vector<std::pair<std::string, std::string>> want = {
      {"MODEL DATA SNDA 00 UTC 12 DEC 2026", ""},
      {hy, ""},
      {"STATION ID :  KDEN /724690 - DENVER  ", ""},
      {"LAT/LON:      40.00 / 105.00    ", ""},
      {"GRDX/GRDY    6 /   11", ""},
      {hy, ""},
      {"FRZLVL:       3500.00 ", "PRECIP TYPE: FRZNG RAIN"},
      {"PWATER:       MISSING ", "1000-500 THKNS:    5500.00 "},
      {"CONVT:        MISSING ", "1000-700 THKNS:    2900.00 "},
      {"HSIZE:        MISSING ", "1000-850 THKNS:    1400.00 "},
      {"DENBUOY:      MISSING ", " 700-500  THKNS:    2600.00 "},
      {"-- PARCEL --", " 850-500  THKNS:    4100.00 "},
      {"CAPE:         1234.50 ", " 850-700  THKNS:    1500.00 "},
      {"CIN:           -12.25 ", ""},
      {"DCAPE:        MISSING ", ""},
      {"CAPE3Km:      MISSING ", ""},
      {"CAPE6Km:      MISSING ", ""},
      {"LIFTED:       MISSING ", ""},
      {"KINDEX:       MISSING ", ""},
      {"TOTAL:        MISSING ", ""},
      {"CRSTOT:       MISSING ", ""},
      {"VERTOT:       MISSING ", ""},
      {"SHWLTR:       MISSING ", ""},
      {"SWEATX:       MISSING ", ""},
      {"VVMAX:        MISSING ", ""},
      {"-- WIND --", ""},
      {"AVG DIR:      MISSING ", ""},
      {"AVG SPD:      MISSING ", ""},
      {"BRSHEAR:      MISSING ", ""},
      {"STORM MOTION (DIR/SPD):    240.00 /49.53", ""},  // 25.5 m/s in knots
      {"STORM REL HELICITY:       MISSING ", ""},
      {"STORM REL HOLICITY:        -15.00 ", ""},
      {"-- OTHER --", ""},
      {"BRN:          MISSING ", ""},
      {"EHI:          MISSING ", ""},
      {"VGP:          MISSING ", ""},
      {"SCP:          MISSING ", ""},
      {"STP:          MISSING ", ""},
  };
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(lines[k].left, want[k].first) << "line " << k + 1;
    EXPECT_EQ(lines[k].right, want[k].second) << "line " << k + 1;
  }
  // The tephigram placement: the longitude from column 22.
  src.skew = false;
  EXPECT_EQ(index_box_lines(src, an)[3].left, "LAT/LON:      40.00 /105.00    ");
  // An observed sounding: the file's station-number part and no grid point.
  src.observed = true;
  src.file = "RAOB18062000.OBS";
  EXPECT_EQ(index_box_lines(src, an)[0].left, "OBS DATA   62000   UTC 12 DEC 2026");
  EXPECT_EQ(index_box_lines(src, an)[3].left, "LAT/LON:      40.00 /    105.00");
  EXPECT_EQ(index_box_lines(src, an)[4].left, "GRDX/GRDY: ");
  an.precip = 0;
  EXPECT_EQ(index_box_lines(src, an)[6].right, "PRECIP TYPE: ");
}

// Above high ground the K index, total totals and Showalter index take 800
// hPa: the box says so beside them for a model column as for an observed
// sounding, and only when the column starts between 800 and 900 hPa.
TEST(IndexBox, EightHundredNoteForModelAndObservedColumns) {
  SoundingPoint = {};
  SoundingAnalysis an;
  BoxSource src;
  src.model = "SNDA";
  src.date = "00 UTC 12 DEC 2026";
  for (const bool observed : {false, true}) {
    src.observed = observed;
    src.file = "RAOB18062000.OBS";
    for (const auto& [base, note] : {std::pair{1000.0f, false}, std::pair{850.0f, true}, std::pair{820.0f, true},
                                     std::pair{900.0f, false}, std::pair{780.0f, false}}) {
      an.base_pres = base;
      int notes = 0;
      std::string beside_k;
      for (const BoxLine& l : index_box_lines(src, an)) {
        notes += l.right.find("800 HPA") != std::string::npos ? 1 : 0;
        if (l.left.rfind("KINDEX:", 0) == 0) beside_k = l.right;
      }
      EXPECT_EQ(notes, note ? 1 : 0) << (observed ? "observed " : "model ") << base;
      EXPECT_EQ(beside_k, note ? "K, TT, SHOW FROM 800 HPA" : "") << (observed ? "observed " : "model ") << base;
    }
  }
}

// ---- the command -------------------------------------------------------------

void metrics(int w, int h) {
  SCRPRM.W = w;
  SCRPRM.H = h;
  SCRPRM.TLH = 13.0f / static_cast<float>(h);
  SCRPRM.TCW = 10.0f / static_cast<float>(w);
  SCRPRM.CWW = 8.0f / static_cast<float>(w);
  SCRPRM.NRH = static_cast<float>(h / 13) * 13.0f / static_cast<float>(h);
}

std::string made_dir() {
  const std::string d = std::filesystem::temp_directory_path().string() + "/zv_skewt_" + std::to_string(::getpid());
  std::filesystem::create_directories(d);
  return d;
}

struct CommandCase {
  const char* name;
  int kind;
};

TEST(SkewCommand, ModelPointDrawsTheDiagramAndTheBox) {
  SoundingFile f;
  sndtest::diagram_pane(1100, 640);
  metrics(1100, 640);
  ASSERT_EQ(f.open(), 0) << f.log();
  for (const CommandCase& c : {CommandCase{"skew_model.png", 1}, CommandCase{"stuv_model.png", 2}}) {
    SkewRecord rec;
    std::string msg;
    const bool trace = g_trace;
    g_trace = true;
    const int st = skewt(slots("SKEW LAT40.30N LON104.60W SBSI"), c.kind, msg, &rec);
    g_trace = trace;
    ASSERT_EQ(st, 0) << msg;
    EXPECT_EQ(rec.source, PointSource::Model);
    EXPECT_EQ(SoundingFrame.IDGKIND, c.kind);
    EXPECT_EQ(rec.col.n, 8);
    EXPECT_EQ(rec.acol.n, 8);
    ASSERT_EQ(rec.box.size(), 38u);
    EXPECT_EQ(rec.box[0].left.substr(0, 16), "MODEL DATA SNDA ");
    EXPECT_EQ(rec.box[3].left.substr(0, 23), "LAT/LON:      40.30 / 1");
    // Marks: the parcel levels that exist; no tropopause for a model column.
    ASSERT_FALSE(rec.marks.empty());
    EXPECT_EQ(rec.marks[0].label, "--SLLPL ");
    for (const LevelMark& m : rec.marks) EXPECT_NE(m.label, "--TROP");
    // The analysis in its order.
    const std::string log = f.log();
    const auto a = log.rfind("CALCCONVECT start"), b = log.rfind("WBZERO"), p = log.rfind("PRECIPTYPE start");
    ASSERT_NE(a, std::string::npos) << log;
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(p, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, p);
    // The indices after the precipitation type, in the box.
    EXPECT_TRUE(rec.an.parms_done);
    EXPECT_NE(rec.an.parms[49], -9999.0f);  // total totals
    EXPECT_EQ(rec.box[19].left, "TOTAL:     " + ffmt::F(rec.an.parms[49], 10, 2) + " ");
    EXPECT_NE(log.rfind("SKEWT ENDING"), std::string::npos);
    const std::string made = made_dir() + "/" + c.name;
    ASSERT_EQ(kit::save_picture(made), 0);
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/sounding/golden/") + c.name), "") << c.name;
  }
}

// A SKEW typed while a cross section is shown goes back to plan view first:
// plan buttons checked, section buttons unchecked, zoom, pan and step
// buttons enabled.
TEST(SkewCommand, CrossSectionOnDisplayGoesBackToPlanView) {
  SoundingFile f;
  sndtest::diagram_pane(800, 600);
  metrics(800, 600);
  ASSERT_EQ(f.open(), 0) << f.log();
  for (int id : {40109, 40012}) kit::set_item_state(id, kit::ItemState::Checked, true);
  for (int id : {40108, 40011}) kit::set_item_state(id, kit::ItemState::Checked, false);
  for (int id : {40137, 40142, 40106, 40122}) kit::set_item_state(id, kit::ItemState::Enabled, false);
  DSPSTA.LCROS = true;
  DSPSTA.ISCTKND = 2;
  CDSPKND = 'X';
  SkewRecord rec;
  std::string msg;
  EXPECT_EQ(skewt(slots("SKEW LAT40.30N LON104.60W"), 1, msg, &rec), 0) << msg;
  EXPECT_EQ(CDSPKND, 'M');
  EXPECT_EQ(rec.col.n, 8);
  for (int id : {40108, 40011}) EXPECT_TRUE(kit::item_state(id, kit::ItemState::Checked)) << id;
  for (int id : {40109, 40012}) EXPECT_FALSE(kit::item_state(id, kit::ItemState::Checked)) << id;
  for (int id : {40137, 40142, 40106, 40122}) EXPECT_TRUE(kit::item_state(id, kit::ItemState::Enabled)) << id;
  DSPSTA = {};
}

TEST(SkewCommand, MissingObservationFileIsStationNotFound) {
  SoundingFile f;
  sndtest::diagram_pane(800, 600);
  ASSERT_EQ(f.open(), 0) << f.log();
  OBSFLG = 2;
  DATDIR = "WX";
  FILINF.CURFIL = "NONE.OBS";
  std::string msg;
  EXPECT_EQ(skewt(slots("SKEW STIDKSLE"), 1, msg), 2);
  EXPECT_NE(msg.find("STATION NOT FOUND - TRY AGAIN"), std::string::npos) << msg;
  EXPECT_NE(f.log().find("OBSERVATION FILE NOT FOUND"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(f.fx.dir.at("WX/OBS/NONE.DAT")));
  OBSFLG = 0;
}

// An empty column draws the empty diagram with a box of missing values:
// an empty observation file, and a station whose block ends before its
// parts.
TEST(SkewCommand, EmptyColumnDrawsTheEmptyDiagram) {
  for (const std::string& text : {std::string(), surface_end() + station(" SLE", "72694", 44.91f, 123.0f)}) {
    SoundingFile f;
    sndtest::diagram_pane(800, 600);
    metrics(800, 600);
    ASSERT_EQ(f.open(), 0) << f.log();
    f.fx.dir.write_text("WX/OBS/EMPTY.DAT", text);
    OBSFLG = 2;
    DATDIR = "WX";
    FILINF.CURFIL = "EMPTY.OBS";
    SkewRecord rec;
    std::string msg;
    const int st = skewt(slots("SKEW STIDKSLE"), 1, msg, &rec);
    OBSFLG = 0;
    ASSERT_EQ(st, 0) << msg << f.log();
    EXPECT_EQ(rec.source, PointSource::Observed);
    EXPECT_EQ(rec.col.n, 0) << text.size();
    EXPECT_EQ(rec.acol.n, 0);
    EXPECT_FALSE(rec.an.parms_done);
    ASSERT_EQ(rec.box.size(), 38u);
    EXPECT_EQ(rec.box[12].left, "CAPE:         MISSING ");
    EXPECT_EQ(rec.box[26].left, "AVG DIR:      MISSING ");
    EXPECT_TRUE(rec.marks.empty());
    EXPECT_NE(f.log().find("SKEWT: LOOKING FOR UPPER AIR DATA KSLE"), std::string::npos);
  }
}

// ---- the real report ---------------------------------------------------------

std::string obs_dir() {
  const char* e = std::getenv("ZV_EXTDATA");
  const std::string d = (e && *e) ? std::string(e) : zvtest::extdata_dir();
  return d + "/obs";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(SkewCommand, SalemReportFromItsCodedTemp) {
  const std::string raw = obs_dir() + "/SLE_20180620_00Z_TextRaw.dat";
  if (!std::filesystem::exists(raw)) ZV_SKIP_MISSING() << "no observation sample in " << obs_dir();
  SoundingFile f;
  sndtest::diagram_pane(1100, 640);
  metrics(1100, 640);
  ASSERT_EQ(f.open(), 0) << f.log();
  const obsenc::StationTable stn = obsenc::load_stations(f.fx.dir.at("DATA/STNID.DAT"));
  obsenc::Encoded e;
  ASSERT_EQ(obsenc::add_temps(e, stn, slurp(raw)), 1);
  f.fx.dir.write_text("WX/OBS/RAOB18062000.DAT", obsenc::file_text(e));
  DATDIR = "WX";
  FILINF.CURFIL = "RAOB18062000.OBS";
  OBSFLG = 2;
  SkewRecord rec;
  std::string msg;
  const int st = skewt(slots("SKEW STID72694"), 1, msg, &rec);
  OBSFLG = 0;
  ASSERT_EQ(st, 0) << msg << f.log();
  EXPECT_EQ(rec.source, PointSource::Observed);
  const SoundingColumn& c = rec.col;
  ASSERT_GT(c.n, 20);
  struct Want {
    int k;
    float p, t, td;
  };
  for (const Want& w : {Want{0, 1007.0f, 30.6f, 8.6f}, Want{1, 1002.0f, 29.4f, 9.4f}, Want{2, 1000.0f, 29.2f, 9.2f}}) {
    EXPECT_NEAR(c.pres[w.k], w.p, 0.05f) << w.k;
    EXPECT_NEAR(c.temp[w.k], w.t, 0.05f) << w.k;
    EXPECT_NEAR(c.dwpt[w.k], w.td, 0.05f) << w.k;
  }
  EXPECT_NEAR(c.hght[2], 129.0f, 0.5f);
  auto level_at = [&](float p) {
    for (int k = 0; k < c.n; ++k)
      if (std::fabs(c.pres[k] - p) < 0.05f) return k;
    return -1;
  };
  const int k925 = level_at(925), k908 = level_at(908);
  ASSERT_GE(k925, 0);
  ASSERT_GT(k908, k925);
  EXPECT_NEAR(c.temp[k925], 22.6f, 0.05f);
  EXPECT_NEAR(c.dwpt[k925], 6.6f, 0.05f);
  EXPECT_NEAR(c.temp[k908], 21.2f, 0.05f);
  EXPECT_NEAR(c.dwpt[k908], 5.2f, 0.05f);
  for (int k = 1; k < c.n; ++k) EXPECT_LT(c.pres[k], c.pres[k - 1]) << k;
  // The wind levels by height at the pressures of the University of
  // Wyoming's list of this sounding, and the significant temperature levels
  // at its heights: both from the reported temperatures (hypsometric), not
  // the standard atmosphere (which puts 305 m at 977 hPa).
  auto level_at_height = [&](float z) {
    for (int k = 0; k < c.n; ++k)
      if (c.hght[k] == z) return k;
    return -1;
  };
  const int k305 = level_at_height(305.0f);
  ASSERT_GE(k305, 0);
  EXPECT_NEAR(c.drct[k305], 355.0f, 0.5f);
  struct ByHeight {
    float z, p;
  };
  for (const ByHeight w : {ByHeight{305, 980.2f}, ByHeight{610, 946.7f}, ByHeight{914, 914.4f}}) {
    const int k = level_at_height(w.z);
    ASSERT_GE(k, 0) << w.z;
    EXPECT_NEAR(c.pres[k], w.p, 0.3f) << w.z;
  }
  EXPECT_NEAR(c.hght[1], 110.0f, 2.0f);
  EXPECT_NEAR(c.hght[k908], 975.0f, 2.0f);
  for (int k = 1; k < c.n; ++k) EXPECT_GT(c.hght[k], c.hght[k - 1]) << k;
  // The surface line carries no height: taken down from 1000 hPa (129 m),
  // near the station's 61 m.
  EXPECT_NEAR(c.hght[0], sndtest::kSalemElevation, 10.0f);
  // The storm motions against the hand computation from the decoded winds
  // (m/s): the 0-6 km mean over height with the shear between the 0-0.5 and
  // 5.5-6 km means, within 0.5 m/s.
  const auto& P = rec.an.parms;
  for (const bool right : {true, false}) {
    const sndtest::Motion want = sndtest::salem_bunkers(right);
    const float d = P[right ? 65 : 67], sp = P[right ? 66 : 68];
    ASSERT_GT(sp, 0.0f) << right;
    const double u = -sp * std::sin(d * M_PI / 180.0), v = -sp * std::cos(d * M_PI / 180.0);
    EXPECT_LT(std::hypot(u - want.u, v - want.v), 0.5)
        << (right ? "right " : "left ") << d << " " << sp << " want " << want.dir() << " " << want.spd();
    // 0-3 km and 0-1 km helicity relative to the motion reported, summed
    // by hand.
    const double h3 = sndtest::salem_helicity({u, v}, 3000.0), h1 = sndtest::salem_helicity({u, v}, 1000.0);
    EXPECT_NEAR(P[right ? 85 : 86], h3, 0.05 * std::fabs(h3) + 2.0) << right;
    EXPECT_NEAR(P[right ? 87 : 88], h1, 0.05 * std::fabs(h1) + 2.0) << right;
  }
  EXPECT_NE(P[57], 99999.0f);                     // 0-3 km shear found
  EXPECT_GT(P[92], 3000.0f);                      // freezing level above the ground
  EXPECT_LT(P[92], 4000.0f);
  EXPECT_EQ(rec.box[29].left.substr(0, 23), "STORM MOTION (DIR/SPD):");
  EXPECT_EQ(rec.box[29].left.find("0.00 /0.00"), std::string::npos) << rec.box[29].left;
  // The speed in knots, as the hodograph's box and the barbs give it.
  {
    const std::string& l = rec.box[29].left;
    const double kt = std::stod(l.substr(l.rfind('/') + 1));
    EXPECT_NEAR(kt, P[66] * 1.9425, 0.006) << l;
    const double want_kt = sndtest::salem_bunkers(true).spd() / 0.514444;
    EXPECT_NEAR(kt, want_kt, 0.05 * want_kt)
        << l;
    // The mean wind's speed in knots too.
    const std::string& a = rec.box[27].left;
    ASSERT_EQ(a.substr(0, 8), "AVG SPD:");
    ASSERT_GT(P[56], 0.0f);
    ASSERT_NE(P[56], 99.0f);
    EXPECT_NEAR(std::stod(a.substr(8)), P[56] * 1.9425, 0.006) << a;
  }
  // Box and marks.
  EXPECT_EQ(rec.an.trop, 188.0f);
  bool trop = false;
  for (const LevelMark& m : rec.marks) trop = trop || (m.label == "--TROP" && m.pres == 188.0f);
  EXPECT_TRUE(trop);
  EXPECT_EQ(rec.box[0].left.substr(0, 9), "OBS DATA ");
  EXPECT_EQ(rec.box[4].left, "GRDX/GRDY: ");
  EXPECT_EQ(SoundingPoint.STNID4.str(), "KSLE");
  const std::string made = made_dir() + "/skew_salem.png";
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/skew_salem.png"), "");
}

}  // namespace

namespace {

// The box line of a label ("KINDEX:"), or nullptr.
const BoxLine* box_line(const SkewRecord& rec, std::string_view label) {
  for (const BoxLine& l : rec.box)
    if (l.left.rfind(label, 0) == 0) return &l;
  return nullptr;
}

}  // namespace

// An observed sounding whose ground lies between 900 and 800 hPa takes
// the K index, the total totals and the Showalter index from 800 hPa, and
// its box says so beside them; a sea-level ascent and one whose ground is
// above 800 hPa (no such index) say nothing.  The K index and the total
// totals of the high station by hand from its 800, 700 and 500 hPa levels:
// K = (T800 - T500) + Td800 - (T700 - Td700) = 33 + 4 - 12 = 25,
// TT = T800 + Td800 - 2 T500 = 21 + 4 + 24 = 49.
TEST(SkewCommand, HighGroundBoxSaysTheIndicesComeFrom800) {
  struct Case {
    const char* what;
    float ground;  // surface pressure (hPa)
    bool note;
    float k, tt;   // the box's values, -9999 for none
  } cases[] = {{"high plains", 840.0f, true, 25.0f, 49.0f},
               {"sea level", 1007.0f, false, 25.0f, 49.0f},
               {"mountain top", 780.0f, false, M, M}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Lvl> ttaa = {{64, c.ground, 1611, 25, 5, 180, 10}};
    std::vector<Lvl> ttbb = {{64, c.ground, M, 25, 5, M, M}};
    if (c.ground > 900.0f) {
      // The same column above 850 hPa, the 850 level as the 800 one of the high station.
      ttaa = {{64, c.ground, 61, 30, 10, 180, 10}, {32, 1000, 120, 29, 9, 180, 10}, {32, 850, 1500, 21, 4, 200, 15}};
      ttbb = {{64, c.ground, M, 30, 10, M, M}};
    } else if (c.ground > 800.0f) {
      ttbb.push_back({4, 800, M, 21, 4, M, M});
    }
    for (const Lvl& l : std::vector<Lvl>{{32, 700, 3150, 10, -2, 220, 20},
                                         {32, 500, 5850, -12, -25, 250, 30},
                                         {32, 400, 7500, -24, -40, 260, 40},
                                         {32, 300, 9600, -40, -55, 260, 50}})
      ttaa.push_back(l);
    SoundingFile f;
    sndtest::diagram_pane(1100, 640);
    metrics(1100, 640);
    ASSERT_EQ(f.open(), 0) << f.log();
    f.fx.dir.write_text("WX/OBS/HIGH.DAT",
                        surface_end() + station(" SLE", "72694", 44.91f, 123.0f) + part("TTAA", ttaa) + part("TTBB", ttbb));
    OBSFLG = 2;
    DATDIR = "WX";
    FILINF.CURFIL = "HIGH.OBS";
    SkewRecord rec;
    std::string msg;
    const int st = skewt(slots("SKEW STIDKSLE"), 1, msg, &rec);
    OBSFLG = 0;
    ASSERT_EQ(st, 0) << msg << f.log();
    ASSERT_EQ(rec.source, PointSource::Observed);
    EXPECT_NEAR(rec.col.pres[0], c.ground, 0.05f);
    const BoxLine* k = box_line(rec, "KINDEX:");
    const BoxLine* tt = box_line(rec, "TOTAL:");
    ASSERT_NE(k, nullptr);
    ASSERT_NE(tt, nullptr);
    // a value, or MISSING where there is none
    const auto value_of = [](const std::string& field) {
      return field.find("MISSING") != std::string::npos ? static_cast<double>(M) : std::stod(field);
    };
    EXPECT_NEAR(value_of(k->left.substr(7)), c.k, 0.01) << k->left;
    EXPECT_NEAR(value_of(tt->left.substr(6)), c.tt, 0.01) << tt->left;
    if (c.k == M) {
      EXPECT_NE(k->left.find("MISSING"), std::string::npos) << k->left;
    }
    EXPECT_EQ(k->right, c.note ? "K, TT, SHOW FROM 800 HPA" : "");
    int notes = 0;
    for (const BoxLine& l : rec.box) notes += l.right.find("800 HPA") != std::string::npos ? 1 : 0;
    EXPECT_EQ(notes, c.note ? 1 : 0);
  }
}

// Station weather display: the reader of observation files (record kinds,
// sections, level matching, priority stations, damaged files), real METAR
// and TEMP reports encoded by the fixture encoder and drawn on the sample
// map, and the executor's hand-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "data/obsencoder.h"
#include "display/doqcon_install.h"
#include "display/stationid.h"
#include "display/stationplot.h"
#include "display/stationwx.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapwin.h"
#include "plot/map_fixture.h"
#include "plot/plot_rec.h"
#include "support/golden.h"
#include "support/missing.h"
#include "support/pane.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// Marks a missing value in every position of a report. The tests compare with it exactly, so code
// that converts units has to pass it through untouched.
constexpr float M = -9999.0f;

// ZV_EXTDATA names the root of the sample data and is taken only when set and not empty; otherwise
// the support library's directory is used. The observation samples sit in its obs subdirectory.
std::string obs_dir() {
  const char* e = std::getenv("ZV_EXTDATA");
  const std::string d = (e && *e) ? std::string(e) : zvtest::extdata_dir();
  return d + "/obs";
}
const char* kMetar = "metar_20190701_1200.txt";
const char* kTemp = "SLE_20180620_00Z_TextRaw.dat";
bool have_obs() {
  return std::filesystem::exists(obs_dir() + "/" + kMetar) && std::filesystem::exists(obs_dir() + "/" + kTemp);
}
// A file that cannot be opened gives an empty string and no error, so callers check for the file
// first or assert on what they parsed from it. Binary mode keeps the bytes of the bulletins
// unchanged.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- record writers --------------------------------------------------------

std::string sfc(std::string_view id, double lat, double lonw, float t = 20, float slp = 134) {
  // Builds one surface report with west-positive longitude and a fixed wind of 270 degrees at 5
  // m/s. Positions not set here stay missing. The dew point is always t - 5, so t must be a real
  // temperature: M would give -10004, which no longer reads as missing.
  std::array<float, 15> v;
  v.fill(M);
  v[0] = static_cast<float>(lat);
  v[1] = static_cast<float>(lonw);
  v[3] = t;
  v[4] = t - 5;
  v[7] = slp;
  v[8] = 270;
  v[9] = 5;
  return obsenc::surface_lines(std::string(id), "", v);
}
// Closes the surface section. Reports written after it are not read as surface reports, and the
// headers of the other sections may follow it.
const std::string kEndSfc = " **** 99999\n";

// Arguments run pressure, height, temperature, dew point, direction, speed in m/s, with M for a
// missing one. The type decides how the reader uses the line: 64 is the surface level, 32 a level
// that carries a height.
std::string level(int type, float p, float z, float t, float td, float dir, float spd) {
  obsenc::Level l;
  l.type = type;
  l.p = p;
  l.z = z;
  l.t = t;
  l.td = td;
  l.dir = dir;
  l.spd = spd;
  return obsenc::level_line(l);
}

// Builds one part of a sounding: header lines, position with a station elevation of 100, part
// name, level count, then the levels. The count comes from the list itself and so fits the lines
// that follow; the damaged-file cases write their own headers to break that match.
std::string group(std::string_view id, double lat, double lonw, const std::string& part,
                  const std::vector<std::string>& levels) {
  char b[160];
  // With values that keep to their column widths this text is 97 characters long, well inside the
  // 160 of the buffer; snprintf would cut a longer one silently.
  std::snprintf(b, sizeof b, " FOUND\n some text\n MESSAGE\n %-4.4s 72000\n  %10.2f%10.2f%10.2f\n %-10.10s\n %11zu\n",
                std::string(id).c_str(), lat, lonw, 100.0, part.c_str(), levels.size());
  std::string s = b;
  for (const auto& l : levels) s += l;
  return s;
}

// A record of the aircraft (AIRCS) or satellite-wind (SATWD) layout.
std::string point_record(std::string_view type, double lat, double lonw, const std::vector<double>& vals) {
  char b[160];
  std::snprintf(b, sizeof b, "%-8.8s  %-8.8s  %7.2f%8.2f", std::string(type).c_str(), "X1", lat, lonw);
  std::string s = b;
  // The meaning of vals depends on the type. QKSAT takes direction and speed; AIRCS pressure,
  // height, temperature, direction, speed; SATWD the same as AIRCS with a dew point after the
  // temperature.
  for (double v : vals) {
    std::snprintf(b, sizeof b, " %8.2f", v);
    s += b;
  }
  return s + "\n";
}

// One report as the reader handed it over. The kind is stored as a string of its own, because the
// callback receives only a view.
struct Call {
  std::array<float, 20> v;
  std::string kind;
};

// Runs the reader alone, without a window or map: a test writes text into a temporary program
// directory, reads it back as a list of calls, and looks in the run log for messages.
struct ObsFile : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override { runlog_open(pd.at("ZORVANTIX.LOG")); }
  void TearDown() override { runlog_close(); }
  // The level is a four-character code, right-justified, such as " 850" or " SFC". obsflg tells
  // what the file holds: 1 surface reports, 2 upper-air data, 3 both. T.DAT is rewritten on each
  // call, so a test may read several texts in turn.
  std::vector<Call> read(const std::string& text, std::string_view lvl, int obsflg, const std::string& prime = "") {
    pd.write_text("OBS/T.DAT", text);
    std::vector<Call> calls;
    stationwx_read(pd.at("OBS/T.DAT"), lvl, obsflg, prime, [&](const std::array<float, 20>& v, std::string_view k) {
      calls.push_back({v, std::string(k)});
      return true;
    });
    return calls;
  }
  std::vector<std::string> kinds(const std::vector<Call>& c) {
    std::vector<std::string> k;
    for (const auto& x : c) k.push_back(x.kind);
    return k;
  }
  std::string log() { return pd.read_text("ZORVANTIX.LOG"); }
};

using Kinds = std::vector<std::string>;

TEST_F(ObsFile, SurfaceReportsWithTheirFifteenValuesAndTheKRule) {
  const std::string text = sfc(" ABC", 39.77, 104.87, 21) + sfc("KOUN", 35.18, 97.44, 30) + kEndSfc +
                           sfc("KXXX", 30, 90);  // after the end: not read
  // " ABC" comes back as KABC, because a three-letter identifier gets a K in its blank first
  // place; KOUN is left as it is.
  const auto c = read(text, " SFC", 1);
  ASSERT_EQ(kinds(c), (Kinds{"KABC", "KOUN"}));
  EXPECT_FLOAT_EQ(c[0].v[0], 39.77f);
  EXPECT_FLOAT_EQ(c[0].v[1], 104.87f);
  EXPECT_EQ(c[0].v[3], 21);
  EXPECT_EQ(c[0].v[4], 16);
  EXPECT_EQ(c[0].v[7], 134);
  EXPECT_EQ(c[0].v[8], 270);
  // These are the positions sfc() leaves unset, plus 15 and 19 from the part of the array beyond
  // the fifteen report values.
  for (int k : {2, 5, 6, 10, 11, 12, 13, 14, 15, 19}) EXPECT_EQ(c[0].v[static_cast<std::size_t>(k)], M) << k;
  // The surface is not read at a pressure level of a surface-only file, nor
  // surface reports at all by an upper-air-only file.
  EXPECT_TRUE(read(text, " 850", 1).empty());
  EXPECT_TRUE(read(text, " SFC", 2).empty());
}

TEST_F(ObsFile, PriorityStationsFirstThenEveryReport) {
  // The priority identifier is the last four of five characters; only an
  // exact position match counts.
  pd.write_text("DATA/STNID-PRIME.DAT", " KOUN 35.18  97.44\n  ABC 39.77 104.87\n KBIS 46.00 100.00\n");
  const std::string text = sfc(" ABC", 39.77, 104.87) + sfc("KOUN", 35.18, 97.44) +
                           sfc("KBIS", 46.77, 100.76) + sfc("KOUN", 35.18, 97.44) + kEndSfc;
  const auto c = read(text, " SFC", 3, pd.at("DATA/STNID-PRIME.DAT"));
  // The first two calls are the priority pass: file order, not table order, and KOUN once although
  // it is reported twice. KBIS is missing there because its table position 46.00, 100.00 differs
  // from the filed 46.77, 100.76. The other four calls are the ordinary pass, which leaves nothing
  // out; dropping repeats is left to the plotting.
  EXPECT_EQ(kinds(c), (Kinds{"KABC", "KOUN", "KABC", "KOUN", "KBIS", "KOUN"}));
  // A missing table: a run-log line, no priority pass, no file created.
  const auto d = read(text, " SFC", 3, pd.at("DATA/NONE.DAT"));
  // Four calls are the ordinary pass alone.
  EXPECT_EQ(d.size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(pd.at("DATA/NONE.DAT")));
  EXPECT_NE(log().find("PRIORITY STATION TABLE NOT FOUND"), std::string::npos);
}

TEST_F(ObsFile, PriorityTableKeepsItsFirst500Records) {
  // 501 records fill the table past its limit before KOUN comes. Had KOUN been kept, the single
  // report would arrive twice, once in each pass, and the count below would be 2.
  std::string table;
  for (int k = 0; k < 501; ++k) table += " KAAA 10.00  10.00\n";
  table += " KOUN 35.18  97.44\n";
  pd.write_text("DATA/P.DAT", table);
  const auto c = read(sfc("KOUN", 35.18, 97.44) + kEndSfc, " SFC", 1, pd.at("DATA/P.DAT"));
  EXPECT_EQ(c.size(), 1u);  // KOUN (record 502) is no priority station
  EXPECT_NE(log().find("MORE THAN 500"), std::string::npos);
}

TEST_F(ObsFile, ScatterometerWindsAfterTheSurfaceReports) {
  const std::string text = sfc("KOUN", 35.18, 97.44) + kEndSfc + " other line\n *****111\n" +
                           point_record("QKSAT", 30, 80, {200, 12}) + point_record("WNDSAT", 31, 81, {210, 13}) +
                           point_record("OTHER", 32, 82, {220, 14}) + " *****222\n" +
                           point_record("QKSAT", 33, 83, {230, 15});
  const auto c = read(text, " SFC", 1);
  // QKSAT and WNDSAT are both given as QKSA, and OTHER inherits that kind from the record before
  // it. The QKSAT record behind *****222 lies outside the section; reading it would make a fourth
  // QKSA.
  ASSERT_EQ(kinds(c), (Kinds{"KOUN", "QKSA", "QKSA", "QKSA"}));
  EXPECT_EQ(c[1].v[0], 30);
  EXPECT_EQ(c[1].v[1], 80);
  // Scatterometer winds land in the same positions 8 and 9 as station winds, so the station model
  // can draw them; the rest stays missing.
  EXPECT_EQ(c[1].v[8], 200);
  EXPECT_EQ(c[1].v[9], 12);
  EXPECT_EQ(c[1].v[3], M);
  EXPECT_NE(log().find("***** PROCESS QKSAT INFO"), std::string::npos);
  // Another type takes the kind of the report before.
  const auto d = read(sfc("KOUN", 35.18, 97.44) + kEndSfc + " *****111\n" + point_record("OTHER", 32, 82, {220, 14}),
                      " SFC", 1);
  EXPECT_EQ(kinds(d), (Kinds{"KOUN", "KOUN"}));
}

TEST_F(ObsFile, UpperAirLevelsMatchTheLevelCodeAsWholeHectopascals) {
  const std::string text =
      sfc("KOUN", 35.18, 97.44) + kEndSfc +
      group("KSLE", 44.9, 123, "TTAA",
            {level(64, 1007, M, 30.6f, 8.6f, 345, 3.6f), level(32, 1000, 129, 29.2f, 9.2f, 350, 4.12f),
             level(32, 850, 1542, 17.4f, 1.4f, 35, 5.66f), level(16, 188, M, -54.5f, -77.5f, 250, 26.75f)}) +
      group("KABC", 40, 100, "TTAA", {level(32, 700, 3000, 5, 0, 90, 4)}) +  // no 850 level
      group("KDEF", 41, 101, "TTBB", {level(4, 850, M, 1, 0, M, M)});        // not a TTAA part
  auto c = read(text, " 850", 3);
  ASSERT_EQ(kinds(c), (Kinds{"KSLE"}));
  EXPECT_FLOAT_EQ(c[0].v[0], 44.9f);
  // Position 2 is the station elevation from the group header (100), while position 7, the sea
  // level pressure of a surface report, holds the height of the level here.
  EXPECT_FLOAT_EQ(c[0].v[2], 100.0f);
  EXPECT_FLOAT_EQ(c[0].v[3], 17.4f);
  EXPECT_FLOAT_EQ(c[0].v[7], 1542.0f);
  EXPECT_FLOAT_EQ(c[0].v[8], 35.0f);
  EXPECT_EQ(c[0].v[12], 0);  // the station circle at pressure levels
  // With flag 2 the KOUN surface report at the head of the text is passed over, and the one call
  // comes from the 1000 hPa line of KSLE.
  c = read(text, "1000", 2);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_FLOAT_EQ(c[0].v[3], 29.2f);
  // The surface level of an upper-air file: the type-64 levels, without a
  // height in position 8.
  c = read(text, " SFC", 2);
  // Only KSLE has a type 64 level, the 1007 hPa line, so the other two groups give nothing at the
  // surface.
  ASSERT_EQ(kinds(c), (Kinds{"KSLE"}));
  EXPECT_FLOAT_EQ(c[0].v[3], 30.6f);
  EXPECT_EQ(c[0].v[7], M);
  EXPECT_EQ(c[0].v[12], M);
  EXPECT_TRUE(read(text, " 500", 3).empty());
}

TEST_F(ObsFile, SectionsOfAircraftSatelliteWindsSoundingsAndProfiles) {
  // The first block announces three levels. Its opening 850 line (height 1500) is not tested, the
  // second (1490) matches, and the third is at 700. The block of one level after it, again at 850
  // with height 1480, adds no call.
  const std::string sats = std::string("SATSN\n") + "  " + "     33.00     95.00      7.00\n 3\n" +
                           level(32, 850, 1500, 10, 5, M, M).substr(0, 44) + "\n" +  // first line: not tested
                           level(32, 850, 1490, 11, 6, M, M).substr(0, 44) + "\n" +
                           level(32, 700, 3000, 1, -5, M, M).substr(0, 44) + "\n" + " 1\n" +
                           level(4, 850, 1480, 12, 7, M, M).substr(0, 44) + "\n";
  const std::string text =
      sfc("KOUN", 35.18, 97.44) + kEndSfc + " *****111\n" + point_record("QKSAT", 30, 80, {200, 12}) +
      " *****333\n" + point_record("AIRCS", 36, 90, {850, 1500, 12, 250, 20}) +
      point_record("AIRCS", 37, 91, {700, 3000, 2, 260, 25}) + " *****444\n" +
      point_record("SATWD", 38, 92, {850, 1500, 11, 3, 240, 15}) + " *****555\n" + sats;
  const auto c = read(text, " 850", 3);
  // At a pressure level neither the KOUN surface report nor the QKSAT wind is handed over, though
  // both stand earlier in the file. The 700 hPa aircraft record fails the level test.
  ASSERT_EQ(kinds(c), (Kinds{"AIRC", "SATW", "SATS"}));
  // An aircraft report has no dew point; a satellite sounding no wind.
  EXPECT_EQ(c[0].v[3], 12);
  EXPECT_EQ(c[0].v[4], M);
  EXPECT_EQ(c[0].v[7], 1500);
  EXPECT_EQ(c[0].v[9], 20);
  EXPECT_EQ(c[1].v[4], 3);
  EXPECT_EQ(c[2].v[3], 11);
  // 1490 and not 1500 shows that the second line of the block was the one used. The 7 in position
  // 2 is the elevation from the block's header.
  EXPECT_EQ(c[2].v[7], 1490);
  EXPECT_EQ(c[2].v[2], 7);
  EXPECT_EQ(c[2].v[8], M);
  EXPECT_EQ(c[2].v[9], M);
  // Short headers lead to the same places.
  const auto d = read(" **** 33333\n" + point_record("AIRCS", 36, 90, {850, 1500, 12, 250, 20}), " 850", 2);
  EXPECT_EQ(kinds(d), (Kinds{"AIRC"}));
  // The wind-profile scan (another kind of file): the first level opens the
  // profile, later type-32 levels of the current level give the plot, of
  // the kind of the report before.
  const std::string prof = std::string(" VADPR\n") + "     34.00     96.00    300.00\n 3\n" +
                           level(32, 850, 1500, M, M, 180, 10) + level(32, 850, 1510, M, M, 190, 11) +
                           level(32, 700, 3000, M, M, 200, 12);
  const auto e = read(" *****222\n" + prof, " 850", 0);
  ASSERT_EQ(e.size(), 1u);
  // Direction 190 and height 1510 belong to the second 850 line; the first one only opens the
  // profile. Position 2 holds the height of the level here, not the 300.00 of the header as in a
  // sounding.
  EXPECT_EQ(e[0].v[8], 190);
  EXPECT_EQ(e[0].v[2], 1510);
  for (int k = 11; k < 15; ++k) EXPECT_EQ(e[0].v[static_cast<std::size_t>(k)], M) << k;
}

TEST_F(ObsFile, DamagedFilesDrawWhatWasRead) {
  const std::string good = sfc("KOUN", 35.18, 97.44) + sfc("KBIS", 46.77, 100.76);
  // want is the number of reports before the damage. The reader keeps those and stops, so the
  // intact KDEN behind the letters in the first case is not counted. A number such as 1e300 is
  // damage too, as it lies outside the range of a float. The cases at 850 want 0, because their
  // surface reports do not belong to that level and their groups never reach a usable level line.
  struct Case {
    const char* what;
    std::string text;
    std::string lvl;
    int obsflg;
    std::size_t want;
  } cases[] = {
      {"letters in a number field", good + " KXXX       12.AB    34.00\n  1\n" + sfc("KDEN", 39, 104) + kEndSfc, " SFC", 1, 2},
      {"cut second line", good + " KXXX       12.00", " SFC", 1, 2},
      {"no end marker", good, " SFC", 1, 2},
      {"no end marker, pressure level", good, " 850", 3, 0},
      {"count of letters", kEndSfc + " FOUND\n MESSAGE\n KSLE 72694\n       44.90    123.00\n TTAA\n        ABC\n", " 850", 3, 0},
      {"count beyond the file", kEndSfc + " FOUND\n MESSAGE\n KSLE 72694\n       44.90    123.00\n TTAA\n  999999999\n", " 850", 3, 0},
      {"cut group", kEndSfc + " FOUND\n MESSAGE\n KSLE 72694\n", " 850", 3, 0},
      {"huge value", good + " KXXX       1e300    34.00\n  1\n", " SFC", 1, 2},
      {"empty file", "", " SFC", 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text, c.lvl, c.obsflg).size(), c.want) << c.what;
  // 1,000,001 lines: at most a million are read.
  std::string big;
  big.reserve(1000001 * 12);
  for (int k = 0; k < 500000; ++k) big += sfc("KOUN", 35.18, 97.44).substr(0, 30) + "\n  1.\n";
  big += " KEND 99999\n";
  EXPECT_EQ(read(big, " SFC", 1).size(), 500000u);
}

TEST_F(ObsFile, MissingFileIsNotCreated) {
  std::vector<Call> calls;
  EXPECT_EQ(stationwx_read(pd.at("OBS/NONE.DAT"), " SFC", 1, "", [&](const auto&, std::string_view) { return true; }), 0);
  EXPECT_FALSE(std::filesystem::exists(pd.at("OBS/NONE.DAT")));
  EXPECT_NE(log().find("OBSERVATION FILE NOT FOUND"), std::string::npos);
}

// ---- encoder ----------------------------------------------------------------

TEST(ObsEncoder, MetarGroups) {
  // kts is the expected speed in knots, while the decoder files m/s. In the first report the
  // temperature is 22 from 22/15, not the 21.7 of T02170150, and 53007 gives tendency 3007. VRB
  // gives direction 0. Of several cloud groups the greatest cover counts, so FEW, SCT and OVC
  // together give 8; VV gives 9, and no cloud group at all leaves the sky missing. With -DZ BR FG
  // HZ the drizzle wins (51).
  struct Case {
    const char* report;
    float t, td, slp, dir, kts, tend, sky, wx;
  } cases[] = {
      {"KJFK 011151Z 01011G18KT 10SM CLR 22/15 A2993 RMK AO2 SLP134 70006 T02170150 10217 20183 53007 $=", 22, 15, 134,
       10, 11, 3007, 0, M},
      {"KBKW 011151Z AUTO 23004KT 3SM BR BKN002 18/17 A3013 RMK AO2 SLP169", 18, 17, 169, 230, 4, M, 6, 10},
      {"KSLE 011156Z AUTO 00000KT 10SM CLR 12/11 A3007 RMK AO2 SLP180", 12, 11, 180, 0, 0, M, 0, M},
      {"METAR KXYZ 011200Z VRB03KT 1/2SM +TSRA FEW010 SCT020CB OVC040 M02/M05 A2990=", -2, -5, M, 0, 3, M, 8, 97},
      {"KABC 011200Z 18005MPS 9999 -SHRA VV002 05/// Q1013", 5, M, M, 180, 5 * 1.943844f, M, 9, 80},
      {"KDEF 011200Z /////KT 2SM -DZ BR FG HZ 10/09", 10, 9, M, M, M, M, M, 51},
  };
  for (const Case& c : cases) {
    obsenc::Metar m;
    ASSERT_TRUE(obsenc::decode_metar(c.report, m)) << c.report;
    EXPECT_EQ(m.v[3], c.t) << c.report;
    EXPECT_EQ(m.v[4], c.td) << c.report;
    EXPECT_EQ(m.v[7], c.slp) << c.report;
    EXPECT_EQ(m.v[8], c.dir) << c.report;
    // A missing speed has to be compared before the conversion: multiplied by 1.943844, the marker
    // would no longer be -9999.
    if (c.kts == M) EXPECT_EQ(m.v[9], M);
    else EXPECT_NEAR(m.v[9] * 1.943844f, c.kts, 0.01f) << c.report;
    EXPECT_EQ(m.v[11], c.tend) << c.report;
    EXPECT_EQ(m.v[12], c.sky) << c.report;
    EXPECT_EQ(m.v[14], c.wx) << c.report;
  }
  obsenc::Metar m;
  // A bulletin heading has a place and a time group like a report, yet must be refused.
  EXPECT_FALSE(obsenc::decode_metar("SAUS70 KWBC 011200", m));
  // Bulletins: reports over indented lines, ended by "=" or a new report.
  const auto r = obsenc::split_reports(
      "\x01\r\r\n455 \r\r\nSAUS70 KWBC 011200\r\r\nMETAR\r\r\nKAAA 011155Z 00000KT 10SM CLR 21/20 A3005 RMK AO2\r\r\n"
      "\r\r\n     T02120212 10225=\r\r\nKBBB 011155Z 00000KT 10SM CLR 21/20 A3005\r\r\n\x03");
  // The lone METAR line makes no report of its own, and the blank line inside KAAA does not end
  // it: the indented T group still belongs to it. KBBB closes with the end of the bulletin,
  // without an "=".
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[0].find("T02120212"), std::string::npos);
  EXPECT_EQ(r[1].substr(0, 4), "KBBB");
}

// The Salem TEMP against the decoded level list published beside it.
TEST(ObsEncoder, SalemTempAgreesWithTheDecodedLevelList) {
  if (!have_obs()) ZV_SKIP_MISSING() << "no observation samples in " << obs_dir();
  const auto temps = obsenc::decode_temps(slurp(obs_dir() + "/" + kTemp));
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(temps[0].number, "72694");
  EXPECT_EQ(temps[0].day, 20);
  // The checks below take parts by index, TTAA at 0 and PPBB at 2, and assert the names before
  // using the levels.
  ASSERT_EQ(temps[0].parts.size(), 3u);
  // Lines of the decoded list: pressure, height, temperature, dew point,
  // direction, speed (knots).
  struct Row {
    float p, z, t, td, dir, kts;
  };
  std::vector<Row> rows;
  std::istringstream in(slurp(obs_dir() + "/SLE_20180620_00Z_TextList.dat"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    Row r{};
    // Headings and rules fail to parse as four numbers and are dropped. Humidity and mixing ratio
    // are read only to step over them; a row that ends early keeps the zeros of Row{} for its
    // wind.
    if (ls >> r.p >> r.z >> r.t >> r.td) {
      float rh, mix;
      ls >> rh >> mix >> r.dir >> r.kts;
      rows.push_back(r);
    }
  }
  // An absent list would leave rows empty, and the comparison further down would then skip every
  // level.
  ASSERT_GT(rows.size(), 5u);
  // Pressures are matched exactly, without a tolerance. An unknown pressure gives a row of missing
  // values, which the loop recognises by its p.
  auto row_at = [&](float p) {
    for (const Row& r : rows)
      if (r.p == p) return r;
    return Row{M, M, M, M, M, M};
  };
  const obsenc::Part& a = temps[0].parts[0];
  ASSERT_EQ(a.name, "TTAA");
  // Counts the levels really compared, so that the loop cannot pass by skipping all of them.
  int checked = 0;
  for (const obsenc::Level& l : a.levels) {
    const Row r = row_at(l.p);
    if (r.p == M) continue;
    ++checked;
    EXPECT_NEAR(l.t, r.t, 0.05f) << l.p;
    EXPECT_NEAR(l.td, r.td, 0.05f) << l.p;
    if (l.type == 32) {
      EXPECT_NEAR(l.z, r.z, 0.5f) << l.p;
    }
    EXPECT_NEAR(l.dir, r.dir, 0.5f) << l.p;
    // One knot is 0.514444 m/s; a filed 4.12 m/s, for example, gives 8.01 knots, within the
    // tolerance of 8.
    EXPECT_NEAR(l.spd / 0.514444f, r.kts, 0.05f) << l.p;
  }
  EXPECT_GE(checked, 3);  // surface, 1000 and 925 hPa
  // PPBB: heights of 1000 ft; 1000 and 2000 ft match the list's 305 and 610 m.
  const obsenc::Part& w = temps[0].parts[2];
  ASSERT_EQ(w.name, "PPBB");
  ASSERT_GE(w.levels.size(), 3u);
  EXPECT_EQ(w.levels[0].type, 64);
  // 1000 ft are 304.8 m and 2000 ft 609.6 m, filed as whole metres. Entry 0 is the surface level,
  // so the heights begin at entry 1.
  EXPECT_EQ(w.levels[1].z, 305);
  EXPECT_EQ(w.levels[2].z, 610);
  // The PPBB level has a height but is looked up by pressure: 980.2 hPa is the row of the list
  // taken for 305 m. Were that row absent, the missing marker would make this fail.
  EXPECT_EQ(w.levels[1].dir, row_at(980.2f).dir);
  EXPECT_NEAR(w.levels[1].spd / 0.514444f, row_at(980.2f).kts, 0.05f);
}

// ---- the display ----------------------------------------------------------------

class StationWeather : public ::testing::Test {
 protected:
  // The fixture for drawing: a white window with the sample map, the shipped colours and units,
  // and recording of what is drawn. Tests place their files under WX/OBS and a priority table
  // under DATA in this directory.
  zvtest::ProgDir pd;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    // The window has to be open before the plot state is set up, as that takes its size from the
    // graphics area.
    zvtest::white_pane(800, 600, "stations");
    zvtest::sample_grid_211();
    zvtest::fresh_plot_state(kit::area_width(), kit::area_height());
    PANELS.IWINCUR = kit::current_window();
    g_map_hooks.clrscrn = [] { kit::clear_window(kit::rgb(255, 255, 255)); };
    // The shipped colours: grey lines, black sky and wind, red temperature,
    // green dew point and weather, blue pressure.
    COLTAB.ILLCLR = kit::rgb(128, 128, 128);
    COLTAB.ISTLCLR = kit::rgb(96, 96, 96);
    const int stn[8][3] = {{0, 0, 0}, {255, 0, 0}, {0, 128, 0}, {0, 0, 255},
                           {0, 0, 255}, {0, 128, 0}, {0, 128, 0}, {0, 0, 0}};
    for (int k = 0; k < 8; ++k) SYMSET.ISTNCLR[k] = kit::rgb(stn[k][0], stn[k][1], stn[k][2]);
    OBSFLG = 0;
    LFULG = false;
    PANELS.L4PNL = false;
    STNCFG = StnCfgBlock{};
    STNCFG.CTMPUNIT = "F";
    STNCFG.CWSPDUNIT = "KTS";
    STNCFG.CWNDDSP = "BARB";
    GRIDHDR.LEVEL = " SFC";
    // FILINF starts blank and DATDIR is WX, so a test chooses its observation file by setting
    // CURFIL alone.
    FILINF = FilInfBlock{};
    DATDIR = "WX";
    int st = 0;
    SETQCN(40, 100, 40, st);  // central US
    kit::record_drawing(true);
    // Recording starts after the map has been set up, so only strokes drawn by the test itself are
    // counted.
    kit::clear_recording();
  }
  void TearDown() override {
    // The settings below are globals shared by every test in the program; a flag such as LFULG
    // left on would turn off thinning for the tests that follow.
    kit::record_drawing(false);
    g_map_hooks.reset();
    g_exec_hooks.reset();
    reset_map_cache();
    OBSFLG = 0;
    LFULG = false;
    PANELS.L4PNL = false;
    STNCFG = StnCfgBlock{};
    SYMSET = SymSetBlock{};
    kit::reset();
    runlog_close();
  }
  // Recorded line points within 25 pixels of a station (latitude, west
  // longitude).
  static int strokes_near(float lat, float lonw) {
    float x = 0, y = 0;
    // A position the map cannot place has no strokes, rather than strokes around a meaningless
    // point.
    if (!earth_to_plot(lat, lonw, x, y)) return 0;
    // The station model is placed from the bottom of the graphics area.
    const double px = static_cast<double>(x) * SCRPRM.W, py = SCRPRM.H - static_cast<double>(y) * SCRPRM.H;
    int n = 0;
    for (const auto& op : kit::recorded())
      if (op.kind == kit::DrawOp::Line)
        for (const auto& p : op.pts) n += std::hypot(p[0] - px, p[1] - py) < 25.0 ? 1 : 0;
    return n;
  }
  // Encodes the real collection (optionally only some stations) into
  // WX/OBS/<name>.DAT with the shipped station table.
  void encode(const std::string& name, const std::vector<std::string>& only = {}) {
    // The tree comes first, because the station table read next is part of it.
    pd.copy_default_tree();
    const obsenc::StationTable st = obsenc::load_stations(pd.at("DATA/STNID.DAT"));
    // A failed ASSERT leaves only this helper; the calling test goes on with the file name and
    // flag it had before.
    ASSERT_FALSE(st.empty());
    obsenc::Encoded e;
    obsenc::add_metars(e, st, slurp(obs_dir() + "/" + kMetar));
    obsenc::add_temps(e, st, slurp(obs_dir() + "/" + kTemp));
    // The filter touches surface reports only and keeps every sounding. A name that matches no
    // station, such as NONE, therefore leaves a file with just the TEMP.
    if (!only.empty())
      std::erase_if(e.surface, [&](const auto& s) { return std::find(only.begin(), only.end(), s.first.id) == only.end(); });
    pd.write_text("WX/OBS/" + name + ".DAT", obsenc::file_text(e));
    FILINF.CURFIL = name + ".OBS";
    // Taken after the filtering, so the flag describes what was really written to the file.
    OBSFLG = e.obsflg();
  }
};

TEST_F(StationWeather, DataFileNameGivesTheObservationFile) {
  pd.write_text("WX/OBS/ABC.DAT", sfc("KOUN", 35.18, 97.44) + kEndSfc);
  // The extension of the data file is replaced: ABC.QDX in directory WX leads to WX/OBS/ABC.DAT.
  FILINF.CURFIL = "ABC.QDX";
  OBSFLG = 1;
  STATIONWX();
  EXPECT_GT(strokes_near(35.18f, 97.44f), 5);
  EXPECT_EQ(obs_station_list_path(), pd.at("WX/OBS/ABC.DAT"));
  // Another name: nothing, and nothing created.
  kit::clear_recording();
  FILINF.CURFIL = "ABD.QDX";
  STATIONWX();
  EXPECT_TRUE(kit::recorded().empty());
  EXPECT_FALSE(std::filesystem::exists(pd.at("WX/OBS/ABD.DAT")));
}

TEST_F(StationWeather, PriorityStationDrawnFirstAndDroppedAsARepeat) {
  // KOUN and Oklahoma City are close: the priority station takes the place.
  pd.write_text("DATA/STNID-PRIME.DAT", " KOKC 35.39  97.60\n");
  pd.write_text("WX/OBS/P.DAT", sfc("KOUN", 35.18, 97.44, 30) + sfc("KOKC", 35.39, 97.60, 10) + kEndSfc);
  std::vector<std::string> drawn;
  stationwx_plot(pd.at("WX/OBS/P.DAT"), " SFC", 1, pd.at("DATA/STNID-PRIME.DAT"), &drawn);
  // The priority pass places KOKC. In the ordinary pass KOUN overlaps its box, and so does KOKC
  // itself when it comes a second time, so one model remains.
  EXPECT_EQ(drawn, (std::vector<std::string>{"KOKC"}));
  LFULG = true;  // full grid: no thinning, KOKC twice
  drawn.clear();
  stationwx_plot(pd.at("WX/OBS/P.DAT"), " SFC", 1, pd.at("DATA/STNID-PRIME.DAT"), &drawn);
  EXPECT_EQ(drawn, (std::vector<std::string>{"KOKC", "KOUN", "KOKC"}));
}

TEST_F(StationWeather, ExecutorHandOffDrawsTheStations) {
  pd.write_text("WX/OBS/ABC.DAT", sfc("KOUN", 35.18, 97.44) + kEndSfc);
  FILINF.CURFIL = "ABC.QDX";
  OBSFLG = 3;
  display_install_hooks();
  // Goes through the hook as the executor does, which fails if the installer left it unset or tied
  // it to another service.
  g_exec_hooks.stationwx(93, 65);
  EXPECT_GT(strokes_near(35.18f, 97.44f), 5);
}

// KJFK, KBKW and KSLE of 2019-07-01 12 UTC as the shipped settings draw them.
TEST_F(StationWeather, RealReportsWithTheShippedSettings) {
  if (!have_obs()) ZV_SKIP_MISSING() << "no observation samples in " << obs_dir();
  encode("M12", {"KJFK", "KBKW", "KSLE"});
  int st = 0;
  SETQCN(40, 98, 60, st);  // both coasts
  // The reports are read twice: here to check the items of each model as values, and further down
  // to draw them.
  std::vector<std::vector<ModelItem>> models;
  std::vector<std::string> ids;
  stationwx_read(obs_station_list_path(), " SFC", OBSFLG, "", [&](const std::array<float, 20>& v, std::string_view k) {
    ids.emplace_back(k);
    models.push_back(station_model_items(station_display_values(v), false));
    return true;
  });
  ASSERT_EQ(ids, (std::vector<std::string>{"KJFK", "KBKW", "KSLE"}));
  // Positions count from 1, so value v[3] is position 4 and the weather in v[14] position 15. A
  // missing item comes back with position 0, which is how the absence of weather at KJFK is
  // checked.
  auto item = [&](int s, int pos) -> ModelItem {
    for (const ModelItem& m : models[static_cast<std::size_t>(s)])
      if (m.position == pos) return m;
    return ModelItem{ModelItem::Text, 0, "none"};
  };
  // KJFK: 72, 59, 134, clear sky, barb of 11 knots from 010, no weather.
  EXPECT_EQ(item(0, 4).text, "72");
  EXPECT_EQ(item(0, 5).text, "59");
  EXPECT_EQ(item(0, 8).text, "134");
  EXPECT_EQ(item(0, 13).code, 0);
  EXPECT_EQ(item(0, 9).direction, 10);
  EXPECT_EQ(item(0, 9).code, 11);
  EXPECT_EQ(item(0, 15).position, 0);
  // KBKW: 64, 63, 169, mist, sky 6.
  EXPECT_EQ(item(1, 4).text, "64");
  EXPECT_EQ(item(1, 5).text, "63");
  EXPECT_EQ(item(1, 8).text, "169");
  EXPECT_EQ(item(1, 15).kind, ModelItem::Weather);
  EXPECT_EQ(item(1, 15).code, 10);
  EXPECT_EQ(item(1, 13).code, 6);
  // KSLE: calm, drawn by the barb as its circle.
  EXPECT_EQ(item(2, 9).kind, ModelItem::Barb);
  EXPECT_EQ(item(2, 9).code, 0);
  // The drawing: the three models (KBKW's box meets KJFK's on this map, so
  // without thinning), each stroked around its station.
  std::vector<std::string> drawn;
  kit::clear_recording();
  LFULG = true;
  stationwx_plot(obs_station_list_path(), " SFC", OBSFLG, "", &drawn);
  EXPECT_EQ(drawn, ids);
  EXPECT_GT(strokes_near(40.63f, 73.77f), 10);
  EXPECT_GT(strokes_near(37.80f, 81.12f), 10);
  EXPECT_GT(strokes_near(44.90f, 123.00f), 5);
}

// The Salem sounding at 1000 and 925 hPa.
TEST_F(StationWeather, SalemTempAtMandatoryLevels) {
  if (!have_obs()) ZV_SKIP_MISSING() << "no observation samples in " << obs_dir();
  // No station is called NONE, so all surface reports go and the Salem sounding alone remains.
  encode("M12", {"NONE"});
  struct Case {
    const char* level;
    const char* t;
    const char* td;
    float dir, kts;
  } cases[] = {{"1000", "85", "49", 350, 8}, {" 925", "73", "44", 350, 6}};
  for (const Case& c : cases) {
    std::vector<std::vector<ModelItem>> models;
    stationwx_read(obs_station_list_path(), c.level, OBSFLG, "", [&](const std::array<float, 20>& v, std::string_view) {
      models.push_back(station_model_items(station_display_values(v), false));
      return true;
    });
    // One model a level: the sounding has to match exactly once, with no surface report slipping
    // in.
    ASSERT_EQ(models.size(), 1u) << c.level;
    std::map<int, ModelItem> by;
    for (const auto& m : models[0]) by[m.position] = m;
    EXPECT_EQ(by[4].text, c.t) << c.level;
    EXPECT_EQ(by[5].text, c.td) << c.level;
    EXPECT_EQ(by[9].direction, c.dir) << c.level;
    EXPECT_EQ(by[9].code, c.kts) << c.level;
  }
}

// The whole collection: thinned by the overlap test, all with "FULG", as
// many in four-panel mode (the models keep their size in pixels, and so do
// their boxes); the thinned map kept as a golden picture.
TEST_F(StationWeather, WholeCollectionOnTheSampleMap) {
  if (!have_obs()) ZV_SKIP_MISSING() << "no observation samples in " << obs_dir();
  encode("M12");
  // The lambda reads LFULG and L4PNL afresh at each call, so the three counts differ by those
  // flags and nothing else.
  auto count_drawn = [&] {
    return stationwx_plot(obs_station_list_path(), " SFC", OBSFLG, pd.at("DATA/STNID-PRIME.DAT"));
  };
  // Three passes over the whole collection would record a great many strokes that nobody looks at.
  kit::record_drawing(false);
  const int thinned = count_drawn();
  LFULG = true;
  const int all = count_drawn();
  LFULG = false;
  PANELS.L4PNL = true;
  const int four = count_drawn();
  // Both flags are back to false before the picture is drawn, which is therefore the thinned
  // single-panel map.
  PANELS.L4PNL = false;
  EXPECT_GT(thinned, 50);
  EXPECT_GT(all, 3 * thinned);
  EXPECT_EQ(four, thinned);
  // The picture over the map background (outline files built by
  // scripts/mapdata.sh).
  if (!std::filesystem::exists(pd.at("MAPFIL/COAST.MAP"))) ZV_SKIP_MISSING() << "map outline files not built";
  MAPFLG.LSTDMAP = true;
  MAPSTA.LAREA = true;
  MAPSTA.IVIEWKND = 1;
  int st = 0;
  SETQCN(40, 100, 40, st);
  MAPSTA.LAREA = false;
  // The map goes down before the stations, so that the models lie over the outlines and not under
  // them.
  DUMPMP();
  STATIONWX();
  const std::string out = pd.at("station_weather.png");
  ASSERT_EQ(kit::save_picture(out), 0);
  EXPECT_EQ(zvtest::match_golden(out, "tests/display/golden/station_weather.png"), "");
}

}  // namespace

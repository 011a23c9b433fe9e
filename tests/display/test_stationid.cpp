// Station identifier overlay and the box overlap test: which stations are
// labelled on the sample map (grid 211 around the central US), from the
// station tables, a custom file and observation station lists; the overlay
// with the shipped tables as a golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "common/hooks_product.h"
#include "common/mapctr.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "display/doqcon_install.h"
#include "display/sfmovr.h"
#include "display/stationplot.h"
#include "display/stationid.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapwin.h"
#include "plot/map_fixture.h"
#include "plot/plot_rec.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;

namespace {

// ---- SFMOVR -----------------------------------------------------------------

TEST(Sfmovr, BoxesMeetWhenAnEdgeOfThePlacedBoxLiesInsideTheNewOne) {
  const std::array<float, 4> b15 = {15, 15, 15, 15};
  const std::vector<float> xs = {100}, ys = {100};
  struct Case {
    float x, y;
    std::array<float, 4> ext;
    int count;
    int overlap;
  };
  const Case cases[] = {
      {100, 100, b15, 1, 1},  // the same place
      {120, 100, b15, 1, 1},
      {130, 100, b15, 1, 1},  // edges touch: 115 lies in 115..145
      {131, 100, b15, 1, 0},
      {100, 130, b15, 1, 1},
      {100, 131, b15, 1, 0},
      {70, 70, b15, 1, 1},    // diagonal, corners touch
      {69, 70, b15, 1, 0},
      {120, 100, b15, 0, 0},  // nothing placed yet
      {130.9f, 100, b15, 1, 1},   // edges truncated to whole pixels: 115.9 -> 115
      {110, 100, {5, 5, 5, 5}, 1, 1},
      {111, 100, {5, 5, 5, 5}, 1, 0},
      // left 2, right 20: the new box 108..130 holds the placed right edge 120
      {110, 100, {2, 20, 1, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    int over = -1;
    SFMOVR(c.x, c.y, xs, ys, c.count, c.ext, over);
    EXPECT_EQ(over, c.overlap) << c.x << "," << c.y;
  }
  // Several placed: the first overlap ends the test; the lists stay as given.
  const std::vector<float> xl = {0, 500, 1000}, yl = {0, 500, 1000};
  int over = 0;
  SFMOVR(505, 495, xl, yl, 3, b15, over);
  EXPECT_EQ(over, 1);
  SFMOVR(250, 250, xl, yl, 3, b15, over);
  EXPECT_EQ(over, 0);
  EXPECT_EQ(xl.size(), 3u);
}

// ---- STATIONID ----------------------------------------------------------------

std::string stn(std::string_view id5, double lat, double lonw, std::string_view num = "",
                std::string_view country = "US") {
  char b[128];
  std::snprintf(b, sizeof b, "%-5.5s%6.2f%7.2f%5d  %-6.6s %-30.30s %-2.2s %-2.2s",
                std::string(id5).c_str(), lat, lonw, 0, std::string(num).c_str(), "", "",
                std::string(country).c_str());
  return b;
}

class StationOverlay : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  int bg = kit::rgb(0, 0, 96);
  int label_rgb = kit::rgb(255, 255, 255);  // the labels' colour on that background
  CfgSetBlock saved_settings = CFGSET;
  void SetUp() override {
    saved_settings = CFGSET;
    // The settings' map background is the window's dark blue.
    CFGSET.IMAPRGB[2][0] = 0;
    CFGSET.IMAPRGB[2][1] = 0;
    CFGSET.IMAPRGB[2][2] = 96;
    runlog_open(pd.at("ZORVANTIX.LOG"));
    pane(800, 600);
    zvtest::sample_grid_211();
    SCRPRM.W = kit::area_width();
    SCRPRM.H = kit::area_height();
    OBSFLG = 0;
    LFULG = false;
    STNCFG = StnCfgBlock{};
    STNCFG.CSTNIDTYP = "ICAO";
    GRIDHDR.LEVEL = " SFC";
    FILINF = FilInfBlock{};
    DATDIR = "MODEL";
    int st = 0;
    SETQCN(40, 100, 40, st);  // central US
    kit::record_drawing(true);
    kit::clear_recording();
  }
  void TearDown() override {
    CFGSET = saved_settings;
    kit::record_drawing(false);
    g_map_hooks.reset();
    g_exec_hooks.reset();
    g_page_hooks.reset();
    reset_map_cache();
    OBSFLG = 0;
    LFULG = false;
    kit::reset();
    runlog_close();
  }
  void pane(int w, int h) {
    kit::reset();
    kit::set_headless_screen(w, h + 20);
    kit::RootOptions r;
    r.title = "stations";
    kit::open_root(r);
    const int g = kit::split_command_bar(0, 0);
    ASSERT_GT(g, 0);
    kit::select_window(g);
    kit::set_colour_model(24);
    kit::set_units(0, 0, 1, 1);
    kit::clear_window(bg);
    zvtest::fresh_plot_state(kit::area_width(), kit::area_height());
    PANELS.IWINCUR = g;
    g_map_hooks.clrscrn = [this] { kit::clear_window(bg); };
    COLTAB.ISTLCLR = kit::rgb(150, 150, 150);
  }
  void file(std::string_view rel, const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\n";
    pd.write_text(rel, t);
  }
  // Texts drawn since the last call, in order.
  std::vector<std::string> labels() {
    std::vector<std::string> v;
    for (const auto& op : kit::recorded())
      if (op.kind == kit::DrawOp::Text) {
        EXPECT_EQ(op.colour, label_rgb) << op.text;
        v.push_back(op.text);
      }
    kit::clear_recording();
    return v;
  }
  // Pixel position of a point (latitude, west-positive longitude).
  static void pixel(float lat, float lonw, double& px, double& py) {
    float x = 0, y = 0;
    earth_to_plot(lat, lonw, x, y);
    kit::units_to_pixels(x, y, px, py);
  }
  std::string log() { return pd.read_text("ZORVANTIX.LOG"); }
};

using Labels = std::vector<std::string>;

TEST_F(StationOverlay, OverlappingSecondStationIsLeftOutUnlessFullGrid) {
  // Denver and Centennial are about 30 km apart: a few pixels on this map.
  file("DATA/STNID-PRIME.DAT", {stn(" KDEN", 39.87, 104.67), stn(" KAPA", 39.57, 104.85)});
  file("DATA/STNID.DAT", {stn("KOUN ", 35.25, 97.47), stn("KBIS ", 46.77, 100.76)});
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{" KDEN", "KOUN ", "KBIS "}));
  LFULG = true;
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{" KDEN", " KAPA", "KOUN ", "KBIS "}));
}

// White labels only on a dark background: on a light one they take the
// colour of the map's text, or black when that is light too.
TEST_F(StationOverlay, LabelsOnALightBackgroundTakeTheMapTextColour) {
  file("DATA/STNID-PRIME.DAT", {stn(" KDEN", 39.87, 104.67)});
  file("DATA/STNID.DAT", {stn("KOUN ", 35.25, 97.47)});
  struct Case {
    int bg[3], text[3], want;
  };
  const Case cases[] = {{{255, 255, 255}, {0, 0, 128}, kit::rgb(0, 0, 128)},
                        {{255, 255, 255}, {255, 255, 0}, kit::rgb(0, 0, 0)},
                        {{200, 220, 200}, {40, 40, 40}, kit::rgb(40, 40, 40)},
                        {{0, 0, 96}, {0, 0, 0}, kit::rgb(255, 255, 255)}};
  for (const Case& c : cases) {
    for (int k = 0; k < 3; ++k) {
      CFGSET.IMAPRGB[2][k] = c.bg[k];
      CFGSET.ISTSRGB[k] = c.text[k];
    }
    label_rgb = c.want;
    STATIONID(93, 65, 1);
    EXPECT_EQ(labels(), (Labels{" KDEN", "KOUN "}));
  }
}

TEST_F(StationOverlay, PriorityLabelsKeepTheirBoxesForTheSecondTable) {
  file("DATA/STNID-PRIME.DAT", {stn(" KDEN", 39.87, 104.67)});
  file("DATA/STNID.DAT", {stn("KDEN ", 39.87, 104.67), stn("KAPA ", 39.57, 104.85),
                          stn("KOUN ", 35.25, 97.47)});
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{" KDEN", "KOUN "}));
}

TEST_F(StationOverlay, StationOutsideTheWindowIsNeitherDrawnNorListed) {
  // Walk east along 40 N until the pixel leaves the window; the last point
  // inside lies within 15 pixels of the first point outside.
  double px = 0, py = 0;
  float lon = 100.0f;
  while (lon > 40.0f) {
    pixel(40.0f, lon, px, py);
    if (px > SCRPRM.W) break;
    lon -= 0.05f;
  }
  ASSERT_GT(px, SCRPRM.W);
  const float inside = lon + 0.05f;
  double qx = 0, qy = 0;
  pixel(40.0f, inside, qx, qy);
  ASSERT_LE(qx, SCRPRM.W);
  ASSERT_LT(px - qx, 15.0);
  file("DATA/STNID-PRIME.DAT", {stn(" OUTS", 40.0, lon), stn(" INSD", 40.0, inside),
                                stn(" FARW", 40.0, 250.0)});
  file("DATA/STNID.DAT", {});
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{" INSD"}));
}

TEST_F(StationOverlay, UsSmallFieldIdentifiersComeFromTheOrdinaryTableOnly) {
  file("DATA/STNID-PRIME.DAT",
       {stn(" C12X", 40.0, 95.0, "", "US"), stn(" C12Y", 35.0, 90.0, "", "CA"),
        stn(" CXYZ", 45.0, 90.0, "", "US"), stn("   ", 30.0, 90.0)});
  file("DATA/STNID.DAT", {stn("C12X ", 40.0, 95.0, "", "US")});
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{" C12Y", " CXYZ", "C12X "}));
}

TEST_F(StationOverlay, UnreadableLineEndsTheCommand) {
  file("DATA/STNID-PRIME.DAT", {stn(" KDEN", 39.87, 104.67), "KBAD  4x.00  95.00", stn(" KOUN", 35.25, 97.47)});
  file("DATA/STNID.DAT", {stn("KBIS ", 46.77, 100.76)});
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{" KDEN"}));
  EXPECT_NE(log().find("STATIONID: UNREADABLE LINE 2"), std::string::npos);
}

TEST_F(StationOverlay, MissingTablesDrawNothingAndCreateNothing) {
  STATIONID(93, 65, 1);
  EXPECT_TRUE(labels().empty());
  EXPECT_FALSE(std::filesystem::exists(pd.at("DATA/STNID.DAT")));
  EXPECT_FALSE(std::filesystem::exists(pd.at("DATA/STNID-PRIME.DAT")));
  EXPECT_NE(log().find("STATIONID: STATION TABLE NOT FOUND"), std::string::npos);
}

TEST_F(StationOverlay, CustomStationFile) {
  STATIONID(93, 65, 2);  // no name given
  EXPECT_TRUE(labels().empty());
  EXPECT_NE(log().find("ERROR - CUSTOM STATION ID FILE CONFIGURATION FILE .DAT"),
            std::string::npos);
  STATIONID(93, 65, 2, "MYSTNS");  // named but missing
  EXPECT_TRUE(labels().empty());
  EXPECT_NE(log().find("CONFIGURATION FILE " + pad("MYSTNS.DAT", 20) + " NOT FOUND"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(pd.at("USER/MYSTNS.DAT")));
  // The US rule belongs to the priority table only.
  file("USER/MYSTNS.DAT", {stn("C12X ", 40.0, 95.0), stn("MINE ", 35.0, 100.0)});
  STATIONID(93, 65, 2, "MYSTNS");
  EXPECT_EQ(labels(), (Labels{"C12X ", "MINE "}));
}

TEST_F(StationOverlay, SurfaceObservationListLabelsByTheChosenKind) {
  FILINF.CURFIL = "SFC12.OBS";
  // Two lines a station; a three-letter identifier gets its K.
  auto sfc = [](std::string_view id4, std::string_view num, double lat, double lon) {
    char b[64];
    std::snprintf(b, sizeof b, " %-4.4s %-5.5s%9.2f%9.2f", std::string(id4).c_str(),
                  std::string(num).c_str(), lat, lon);
    return std::string(b);
  };
  file("MODEL/OBS/SFC12.DAT", {sfc(" ABC", "72469", 39.77, 104.87), "second line",
                               sfc("KOUN", "72357", 35.18, 97.44), "second line",
                               sfc("****", "99999", 0, 0), "", sfc("KBIS", "72764", 46.77, 100.76),
                               ""});
  ASSERT_EQ(obs_station_list_path(), pd.at("MODEL/OBS/SFC12.DAT"));
  OBSFLG = 1;
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{"KABC ", "KOUN "}));
  STNCFG.CSTNIDTYP = "wmo";
  STATIONID(93, 65, 2);
  EXPECT_EQ(labels(), (Labels{"72469", "72357"}));
  STNCFG.CSTNIDTYP = "XYZ";  // an unknown kind labels by identifier
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{"KABC ", "KOUN "}));
  // Another level on a surface-only file draws nothing.
  GRIDHDR.LEVEL = " 500";
  STATIONID(93, 65, 1);
  EXPECT_TRUE(labels().empty());
  // A missing list draws nothing and is not created.
  GRIDHDR.LEVEL = " SFC";
  FILINF.CURFIL = "NONE.OBS";
  STATIONID(93, 65, 1);
  EXPECT_TRUE(labels().empty());
  EXPECT_FALSE(std::filesystem::exists(pd.at("MODEL/OBS/NONE.DAT")));
}

TEST_F(StationOverlay, UpperAirObservationListSkipsThePixelAndOverlapTests) {
  FILINF.CURFIL = "RAOB.OBS";
  auto station = [](std::string_view id4, std::string_view num, double lat, double lon) {
    char a[64], b[64];
    std::snprintf(a, sizeof a, " %-4.4s %-5.5s", std::string(id4).c_str(), std::string(num).c_str());
    std::snprintf(b, sizeof b, "  %10.2f%10.2f", lat, lon);
    return std::vector<std::string>{"  some report", " FOUND 12 LEVELS", "  more", a, b, "  tail"};
  };
  std::vector<std::string> lines = {"UPPER AIR LIST", " ****"};
  for (const auto& s : {station("KDEN", "72469", 39.77, 104.87), station(" APA", "72470", 39.57, 104.85)})
    lines.insert(lines.end(), s.begin(), s.end());
  file("MODEL/OBS/RAOB.DAT", lines);
  OBSFLG = 2;
  GRIDHDR.LEVEL = " 500";
  STATIONID(93, 65, 1);
  EXPECT_EQ(labels(), (Labels{"KDEN ", "KAPA "}));  // close together, both drawn
  EXPECT_NE(log().find("STATIONID: LOOKING FOR UPPER AIR DATA"), std::string::npos);
  GRIDHDR.LEVEL = " SFC";  // an upper-air-only file at the surface: nothing
  STATIONID(93, 65, 1);
  EXPECT_TRUE(labels().empty());
}

TEST_F(StationOverlay, ExecutorAndAreaHooksReachTheRealServices) {
  file("DATA/STNID-PRIME.DAT", {stn(" KOUN", 35.25, 97.47)});
  file("DATA/STNID.DAT", {stn("KDEN ", 39.87, 104.67)});
  display_install_hooks();
  g_exec_hooks.stationid(93, 65, 1, "");
  EXPECT_EQ(labels(), (Labels{" KOUN", "KDEN "}));
  // The map area of "ASTN" takes the longitude west positive, as the map
  // window does.
  float lat = 0, lon = 0;
  EXPECT_EQ(g_page_hooks.stltln("DEN", lat, lon), 0);
  EXPECT_FLOAT_EQ(lat, 39.87f);
  EXPECT_FLOAT_EQ(lon, 104.67f);
  EXPECT_EQ(g_page_hooks.stltln("XXXX", lat, lon), 1);
}

// The shipped tables over the sample map; white identifiers on the dark map.
TEST_F(StationOverlay, GoldenShippedTablesOnTheSampleMap) {
  pd.copy_default_tree();
  if (!std::filesystem::exists(pd.at("MAPFIL/COAST.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  MAPFLG.LSTDMAP = true;
  MAPSTA.LAREA = true;
  MAPSTA.IVIEWKND = 1;
  int st = 0;
  SETQCN(40, 100, 40, st);
  MAPSTA.LAREA = false;
  DUMPMP();
  kit::clear_recording();
  STATIONID(93, 65, 1);
  const Labels l = labels();
  EXPECT_GT(l.size(), 60u);
  EXPECT_NE(std::find(l.begin(), l.end(), " KDEN"), l.end());
  const std::string out = pd.at("station_overlay.png");
  ASSERT_EQ(kit::save_picture(out), 0);
  EXPECT_EQ(zvtest::match_golden(out, "tests/display/golden/station_overlay.png"), "");
}

}  // namespace

// ---- STATIONPLOT ---------------------------------------------------------------

namespace {

TEST_F(StationOverlay, StationModelsLeftOutOffTheMapOrWhereBoxesOverlap) {
  STNCFG.CTMPUNIT = "F";
  STNCFG.CWSPDUNIT = "KTS";
  STNCFG.CWNDDSP = "BARB";
  std::array<float, 15> den, apa, far;
  den.fill(-9999.0f);
  den[0] = 39.87f;
  den[1] = 104.67f;
  den[3] = 20;
  den[8] = 270;
  den[9] = 10;
  apa = den;
  apa[0] = 39.57f;
  apa[1] = 104.85f;
  apa[3] = 25;  // other values: still left out
  far = den;
  far[0] = -40;
  far[1] = 0;
  std::vector<ModelBox> boxes;
  bool over = true;
  ASSERT_TRUE(STATIONPLOT(den, boxes, true, "    ", over));
  EXPECT_FALSE(over);
  ASSERT_EQ(boxes.size(), 1u);
  // The model's box holds the station and reaches past it on both sides
  // (the temperature to the left, the barb's shaft to the right).
  double px = 0, py = 0;
  pixel(39.87f, 104.67f, px, py);
  EXPECT_LT(boxes[0].x0, px - 5);
  EXPECT_GT(boxes[0].x1, px + 5);
  EXPECT_LE(boxes[0].y0, py);
  EXPECT_GE(boxes[0].y1, py);
  EXPECT_FALSE(kit::recorded().empty());
  EXPECT_FALSE(STATIONPLOT(apa, boxes, true, "    ", over));
  EXPECT_TRUE(over);
  EXPECT_EQ(boxes.size(), 1u);
  // Thinning off: no overlap test, the list is not kept.
  EXPECT_TRUE(STATIONPLOT(apa, boxes, false, "SATW", over));
  EXPECT_FALSE(over);
  EXPECT_EQ(boxes.size(), 1u);
  // Off the screen.
  EXPECT_FALSE(STATIONPLOT(far, boxes, true, "    ", over));
  EXPECT_FALSE(over);
  STNCFG = StnCfgBlock{};
}

}  // namespace


// Map outlines (three record variants), the polyline rules, the map list,
// degree labels, the background cache and its replay, the background image
// and the great-circle line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/endian.h"
#include "common/hooks_map.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/panels.h"
#include "common/text.h"
#include "kit/kit.h"
#include "map_fixture.h"
#include "common/gdsblk.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapnav.h"
#include "plot/map/mapdraw.h"
#include "plot/map/mapsave.h"
#include "plot/map/mapwin.h"
#include "plot/plotdev.h"
#include "plot_rec.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;

namespace {

class MapDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::sample_grid_211();
    plot::reset_surface();
  }
  void TearDown() override {
    g_map_hooks.reset();
    reset_map_cache();
    plot::reset_surface();
    MAPRDST = MapRdStBlock{};
  }
  zvtest::ProgDir pd;
};

// Bytes of an outline file: codes interleaved (lat, lon), records padded.
std::vector<unsigned char> outline_bytes(const std::vector<long>& codes, int width) {
  le::Bytes b;
  for (long c : codes) {
    if (width == 2) b.i16(static_cast<std::int32_t>(c));
    else b.i32(static_cast<std::int32_t>(c));
  }
  std::vector<unsigned char> v = b.data();
  const std::size_t rl = 500u * width;
  while (v.size() % rl != 0) v.push_back(0);
  return v;
}

void pane(int w, int h) {
  kit::reset();
  kit::set_headless_screen(w, h + 20);
  kit::RootOptions r;
  r.title = "map";
  kit::open_root(r);
  const int g = kit::split_command_bar(0, 0);
  ASSERT_GT(g, 0);
  kit::select_window(g);
  kit::set_colour_model(24);
  kit::set_units(0, 0, 1, 1);
  kit::clear_window(kit::rgb(255, 255, 255));
  zvtest::fresh_plot_state(kit::area_width(), kit::area_height());
  PANELS.IWINCUR = g;
  g_map_hooks.clrscrn = [] { kit::clear_window(kit::rgb(255, 255, 255)); };
  COLTAB.ISTLCLR = kit::rgb(0, 0, 0);
  COLTAB.ILLCLR = kit::rgb(0, 120, 0);
  COLTAB.IMPTCLR = kit::rgb(200, 0, 0);
}

TEST_F(MapDraw, SingleMapVariantDecodes) {
  // line 1: (10.0N 100.0W) (20.0N 100.0W) (-30.0 ending) ; end marker
  const std::vector<long> codes = {100, 1000, 200, 1000, -300 - 5000, 1100, 6666, 0};
  pd.write_bytes("MAPFIL/T1.MAP", outline_bytes(codes, 2));
  std::vector<std::vector<OutlinePoint>> r;
  ASSERT_TRUE(read_outline_file(pd.at("MAPFIL/T1.MAP"), kSingleMap, r));
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].size(), 3u);
  EXPECT_FLOAT_EQ(r[0][0].lat, 10);
  EXPECT_FLOAT_EQ(r[0][0].lon, 100);
  EXPECT_FALSE(r[0][1].eol);
  EXPECT_TRUE(r[0][2].eol);
  EXPECT_FLOAT_EQ(r[0][2].lat, -30);
  EXPECT_FLOAT_EQ(r[0][2].lon, 110);
  long v = 0;
  bool eol = false;
  decode_lat_code(5450, kSingleMap, v, eol);  // positive end-of-line code
  EXPECT_TRUE(eol);
  EXPECT_EQ(v, 450);
  decode_lat_code(3100, kSingleMap, v, eol);  // positive code below O comes out unchanged
  EXPECT_EQ(v, 3100);
  EXPECT_FALSE(read_outline_file(pd.at("MAPFIL/NONE.MAP"), kSingleMap, r));
}

TEST_F(MapDraw, ListVariantContinuesAcrossRecordsAndStopsAtTheEndRecord) {
  std::vector<long> codes;
  for (int k = 0; k < 250; ++k) {  // a full record without a marker
    codes.push_back(4000 + k);
    codes.push_back(10000);
  }
  codes.push_back(4000 + 250 + 50000);  // the line ends in record 2
  codes.push_back(10000);
  codes.push_back(666666);
  codes.push_back(0);
  std::vector<unsigned char> b = outline_bytes(codes, 4);
  std::vector<unsigned char> end = outline_bytes({666666, 0}, 4);
  b.insert(b.end(), end.begin(), end.end());
  std::vector<unsigned char> extra = outline_bytes({1000, 1000, 1100, 1000}, 4);
  b.insert(b.end(), extra.begin(), extra.end());  // after the end record: never read
  pd.write_bytes("MAPFIL/T2.MAP", b);
  std::vector<std::vector<OutlinePoint>> r;
  ASSERT_TRUE(read_outline_file(pd.at("MAPFIL/T2.MAP"), kListMap, r));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].size(), 250u);
  EXPECT_EQ(r[1].size(), 1u);
  EXPECT_TRUE(r[1][0].eol);
  EXPECT_FLOAT_EQ(r[1][0].lat, 42.50f);
  EXPECT_FLOAT_EQ(r[0][249].lon, 100.0f);
}

TEST_F(MapDraw, HighResolutionVariantStartsWithItsMark) {
  const std::vector<long> codes = {9999999, 0, 400000, 1000000, 405000 + 5000000, 1000000,
                                   666666, 0};
  pd.write_bytes("MAPFIL/T3.HRS", outline_bytes(codes, 4));
  std::vector<std::vector<OutlinePoint>> r;
  ASSERT_TRUE(read_outline_file(pd.at("MAPFIL/T3.HRS"), kHiResMap, r));
  ASSERT_EQ(r[0].size(), 3u);
  EXPECT_TRUE(r[0][0].eol);  // the mark reads as a one-point line
  EXPECT_FLOAT_EQ(r[0][1].lat, 40);
  EXPECT_FLOAT_EQ(r[0][2].lat, 40.5f);
  EXPECT_TRUE(r[0][2].eol);
  // a truncated record ends the file
  auto bytes = outline_bytes(codes, 4);
  bytes.resize(1500);
  pd.write_bytes("MAPFIL/T4.HRS", bytes);
  ASSERT_TRUE(read_outline_file(pd.at("MAPFIL/T4.HRS"), kHiResMap, r));
  EXPECT_TRUE(r.empty());
}

TEST_F(MapDraw, PolylineRules) {
  std::vector<std::vector<std::pair<float, float>>> lines;
  PolylineBuilder pb([&](float x, float y, int pen) {
    if (pen == 3) lines.emplace_back();
    lines.back().push_back({x, y});
  });
  // a line ending with its end-of-line point
  pb.add(0.1f, 0.1f, false);
  pb.add(0.2f, 0.1f, false);
  EXPECT_TRUE(pb.add(0.3f, 0.1f, true));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 3u);
  // a jump of more than 0.6 breaks the line
  lines.clear();
  pb.add(0.1f, 0.5f, false);
  pb.add(0.15f, 0.5f, false);
  EXPECT_TRUE(pb.add(0.9f, 0.5f, false));
  pb.add(0.95f, 0.5f, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].back().first, 0.15f);
  EXPECT_EQ(lines[1].front().first, 0.9f);
  // a segment wholly outside is not drawn
  lines.clear();
  pb.add(0.5f, 0.5f, false);
  pb.add(0.5f, 1.2f, false);
  pb.add(0.5f, 1.3f, false);
  pb.add(0.5f, 0.9f, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[1].size(), 2u);
  // at most 249 points; the segment to the next point is not drawn
  lines.clear();
  for (int k = 0; k < 300; ++k) pb.add(0.001f * k, 0.5f, k == 299);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 249u);
  EXPECT_EQ(lines[1].size(), 51u);
  // an open line at the end of a file is dropped
  lines.clear();
  pb.add(0.1f, 0.1f, false);
  pb.add(0.2f, 0.2f, false);
  pb.drop();
  pb.add(0.3f, 0.3f, true);
  EXPECT_TRUE(lines.empty());
}

TEST_F(MapDraw, MapList) {
  pd.write_bytes("MAPFIL/HI.MAP", outline_bytes({9999999, 0, 666666, 0}, 4));
  pd.write_bytes("MAPFIL/LO.MAP", outline_bytes({1000, 1000, 666666, 0}, 4));
  pd.write_text("USER/MAPFILE.DAT",
                "! comment\nLO.MAP Red 2 3\nHI.MAP\n!another\nMISSING.MAP Blue\n\nAFTER.MAP\n");
  std::vector<MapListEntry> e;
  int err = -1;
  MAPFILEREAD(e, err);
  EXPECT_EQ(err, 0);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].path, "MAPFIL\\LO.MAP");
  EXPECT_EQ(e[0].colour, "Red");
  EXPECT_EQ(e[0].width, 2);
  EXPECT_EQ(e[0].style, 3);
  EXPECT_EQ(e[0].has_colour, 1);
  EXPECT_EQ(e[0].hires, 0);
  EXPECT_EQ(e[1].has_colour, 0);
  EXPECT_EQ(e[1].hires, 1);
  EXPECT_EQ(e[2].has_colour, 3);
  // more than 20 maps: the rest is ignored
  std::string many;
  for (int k = 0; k < 25; ++k) many += "LO.MAP\n";
  pd.write_text("USER/MAPFILE.DAT", many);
  MAPFILEREAD(e, err);
  EXPECT_EQ(e.size(), 20u);
  // the one-shot name, then a missing list
  pd.write_text("USER/MAPX.DAT", "\nLO.MAP\n");
  MAPRDST.IMAPRD = -1;
  MAPRDST.CMAPRD = "MAPX";
  MAPFILEREAD(e, err);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(MAPRDST.IMAPRD, 0);
  std::filesystem::remove(pd.at("USER/MAPFILE.DAT"));
  MAPFILEREAD(e, err);
  EXPECT_EQ(err, 1);
}

TEST_F(MapDraw, DegreeLabels) {
  EXPECT_EQ(degree_label_text(-45, 2), "      45E");
  EXPECT_EQ(degree_label_text(45, 1), "      45N");
  EXPECT_EQ(degree_label_text(-45, 1), "      45S");
  EXPECT_EQ(degree_label_text(100, 2), "     100W");
  EXPECT_EQ(degree_label_text(0, 2), "        0");
  EXPECT_EQ(degree_label_text(180, 2), "      180");
  EXPECT_EQ(degree_label_text(-180, 2), "      180");
  std::vector<int> pens;
  g_plotmapselect = [&](float, float, int p) { pens.push_back(p); };
  PLDGMP(0.5f, 0.5f, 45, 0.007f, 1, 2);
  // "4": 5 strokes, "5": 6, "N": 4
  EXPECT_EQ(pens.size(), 15u);
  EXPECT_EQ(pens[0], 3);
  g_plotmapselect = [](float, float, int) {};
  const GraticuleParams a = graticule_params(30);
  EXPECT_EQ(a.G, 5);
  EXPECT_EQ(a.S, 1);
  EXPECT_EQ(a.K, 1);
  EXPECT_EQ(a.M, 10);
  EXPECT_EQ(a.Q, 3);
  const GraticuleParams h = graticule_params(180.02);
  EXPECT_EQ(h.G, 20);
  EXPECT_EQ(h.S, 2);
  EXPECT_EQ(h.K, 3);
  EXPECT_EQ(h.M, 20);
  EXPECT_EQ(h.Q, 10);
}

// The degree labels are drawn solid in a dashed graticule: the style is
// set around each label as it is drawn and recorded in the graticule's
// cache, so that a replay of the cache over a display draws them solid
// too and the graticule dashed again after them.
TEST_F(MapDraw, DegreeLabelsAreSolidWhenDrawnAndWhenReplayed) {
  zvtest::PlotRec rec;
  rec.install();
  const ColTabBlock colours = COLTAB;
  COLTAB.ILLPAT = 1;
  MAPSTA.IBGLYR = 2;
  PLOTMP(0.25f, 0.5f, 0);  // the graticule's first dot opens its cache
  rec.clear();
  PLDGMP(0.5f, 0.5f, 45, 0.007f, 1, 1);
  EXPECT_EQ(rec.styles, (std::vector<int>{0, 1}));
  EXPECT_GT(rec.draws, 0);
  PLOTMP(999, 999, 999);
  // a dot, the solid style, 15 strokes of "45N", the graticule's style,
  // the end
  const auto b = pd.read_bytes("QCONLTLN.OUT");
  ASSERT_EQ(b.size(), 8u * (1 + 1 + 15 + 1 + 1));
  EXPECT_FLOAT_EQ(le::get_f32(b.data() + 8), 8000.0f);
  EXPECT_FLOAT_EQ(le::get_f32(b.data() + 8 * 17), 8001.0f);
  rec.clear();
  DMPMAP(0, 0x123456);
  EXPECT_EQ(rec.styles, (std::vector<int>{0, 1}));
  // the dot (a move and a draw), the label's 15 strokes, the end record (a
  // move out of the picture)
  EXPECT_EQ(rec.moves + rec.draws, 2 + 15 + 1);
  COLTAB = colours;
}

TEST_F(MapDraw, CacheStrokes) {
  zvtest::PlotRec rec;
  rec.install();
  MAPSTA.IBGLYR = 3;
  PLOTMP(0.25f, 0.5f, -3);
  PLOTMP(0.75f, 0.5f, 2);
  PLOTMP(999, 999, 999);
  auto b = pd.read_bytes("QCONTEMP.XST");
  ASSERT_EQ(b.size(), 24u);
  EXPECT_FLOAT_EQ(le::get_f32(b.data()), 1000.25f);
  EXPECT_FLOAT_EQ(le::get_f32(b.data() + 8), 0.75f);
  EXPECT_FLOAT_EQ(le::get_f32(b.data() + 16), 9999);
  MAPSTA.IBGLYR = 2;
  PLOTMP(0.25f, 0.5f, 0);
  PLOTMP(999, 999, 999);
  b = pd.read_bytes("QCONLTLN.OUT");
  EXPECT_FLOAT_EQ(le::get_f32(b.data()), 4000.25f);
  // a stroke that does not open its layer's file is not cached
  MAPSTA.IBGLYR = 1;
  PLOTMP(0.1f, 0.1f, -3);
  EXPECT_FALSE(std::filesystem::exists(pd.at("QCONTEMP.OUT")));
  PLOTMP(0.1f, 0.1f, 3);
  PLOTMP(0.2f, 0.2f, 2);
  PLOTMP(999, 999, 999);
  EXPECT_EQ(pd.read_bytes("QCONTEMP.OUT").size(), 24u);
  // replay: stops at the end record; 5100 replays as a move outside
  le::Bytes f;
  f.f32(1000.1f).f32(0.1f).f32(0.3f).f32(0.3f).f32(5100).f32(0.5f).f32(9999).f32(9999);
  f.f32(1000.5f).f32(0.5f).f32(0.6f).f32(0.6f);
  pd.write_bytes("QCONTEMP.OUT", f.data());
  rec.clear();
  DMPMAP(1, 0x123456);
  EXPECT_EQ(rec.moves, 2);
  EXPECT_EQ(rec.draws, 1);
  ASSERT_FALSE(rec.colours.empty());
  EXPECT_EQ(rec.colours.back(), 0x123456);
  rec.clear();
  XFERMAP(3);
  EXPECT_EQ(rec.moves + rec.draws, 0);
}

// Saving the background measures the window of the current panel: the
// graphics size and the pixel sizes change together, so that a point taken
// to pixels and back (as every line of the device layer is) stays put.
TEST_F(MapDraw, SavedBackgroundKeepsPixelSizesWithTheWindowSize) {
  pane(800, 600);
  PANELS.IWINCUR = 0;  // the whole window, command bar included
  MAPSTA.IVIEWKND = 1;
  XFERMAP(1);
  EXPECT_EQ(SCRPRM.W, 800);
  EXPECT_EQ(SCRPRM.H, 620);
  for (float u : {0.1f, 0.5f, 0.93f}) {
    EXPECT_NEAR(plot::pixel_to_user_x(plot::user_to_pixel_x(u)), u, 1e-6f);
    EXPECT_NEAR(plot::pixel_to_user_y(plot::user_to_pixel_y(u)), u, 1e-6f);
  }
}

// The large lakes are in every map the program draws North America from:
// points of their shores, far from any border or coast line, each has an
// outline point near it (published positions: Marquette MI and Thunder Bay
// ON on Lake Superior, Green Bay WI on Lake Michigan, Cleveland OH on Lake
// Erie).  Without the lakes the nearest line is a border in mid-lake, half
// a degree and more away.
TEST_F(MapDraw, GreatLakesShoresInEveryMap) {
  pd.copy_default_tree();
  if (!std::filesystem::exists(pd.at("MAPFIL/COAST.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  struct Shore {
    const char* name;
    float lat, lonw;
  };
  const Shore shores[] = {{"Marquette", 46.54f, 87.40f},
                          {"Thunder Bay", 48.38f, 89.25f},
                          {"Green Bay", 44.52f, 88.02f},
                          {"Cleveland", 41.50f, 81.69f}};
  struct MapFile {
    const char* name;
    const OutlineVariant& v;
    float within;  // degrees: the small world map is of the 1:110m lines
  };
  const MapFile maps[] = {{"WORLD.MAP", kSingleMap, 0.2f},
                          {"USA.MAP", kSingleMap, 0.2f},
                          {"COAST.MAP", kListMap, 0.2f},
                          {"WRLD1.MAP", kSingleMap, 0.35f}};
  for (const MapFile& m : maps) {
    std::vector<std::vector<OutlinePoint>> recs;
    ASSERT_TRUE(read_outline_file(pd.at(std::string("MAPFIL/") + m.name), m.v, recs)) << m.name;
    for (const Shore& s : shores) {
      float best = 1e9f;
      for (const auto& r : recs)
        for (const OutlinePoint& p : r)
          best = std::min(best, std::hypot(p.lat - s.lat, (p.lon - s.lonw) * std::cos(s.lat * 0.0174533f)));
      EXPECT_LT(best, m.within) << m.name << ": no shore line near " << s.name;
    }
  }
}

TEST_F(MapDraw, PlanBackgroundGoldenReplayAndReload) {
  pane(800, 600);
  // the repo's outline files (list mode: coastlines, borders, US states)
  pd.copy_default_tree();
  if (!std::filesystem::exists(pd.at("MAPFIL/COAST.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  MAPFLG.LSTDMAP = true;
  MAPSTA.LAREA = true;
  MAPSTA.IVIEWKND = 1;
  COLTAB.ISTLCLR = kit::rgb(0, 0, 0);
  // record the strokes of the drawing
  std::vector<std::array<float, 3>> drawn, replayed;
  plot::PlotSurface s = plot::surface();
  auto watch = [&](std::vector<std::array<float, 3>>& into) {
    plot::PlotSurface w = s;
    w.move_to = [&into, s](float x, float y) {
      into.push_back({x, y, 3});
      s.move_to(x, y);
    };
    w.line_to = [&into, s](float x, float y) {
      into.push_back({x, y, 2});
      s.line_to(x, y);
    };
    plot::set_surface(w);
  };
  watch(drawn);
  int st = 0;
  SETQCN(40, 100, 40, st);  // the sample grid around the central US
  ASSERT_TRUE(std::filesystem::exists(pd.at("PLAN.BMP")));
  kit::Image plan;
  ASSERT_EQ(kit::read_image(pd.at("PLAN.BMP"), plan), 0);
  const std::string out = pd.at("map_plan.png");
  ASSERT_EQ(kit::write_image(out, plan), 0);
  if (const char* keep = std::getenv("ZV_KEEP_MAP_PNG")) std::filesystem::copy_file(out, keep,
      std::filesystem::copy_options::overwrite_existing);
  const std::string golden = zvtest::source_dir() + "/tests/plot/golden/map_plan.png";
  if (std::getenv("ZV_UPDATE_GOLDEN"))
    std::filesystem::copy_file(out, golden, std::filesystem::copy_options::overwrite_existing);
  kit::Image want;
  ASSERT_EQ(kit::read_image(golden, want), 0) << "golden image missing: " << golden;
  EXPECT_EQ(want.width, plan.width);
  EXPECT_EQ(want.px, plan.px);

  // the replay of the caches draws the same strokes
  ASSERT_GT(drawn.size(), 1000u);
  watch(replayed);
  XFERMAP(2);
  plot::set_surface(s);
  // the replay draws outlines, then graticule and labels, in the drawing's
  // order; the graticule file's end record replays as a move far outside
  ASSERT_FALSE(replayed.empty());
  EXPECT_GT(replayed.back()[0], 1000.0f);
  replayed.pop_back();
  ASSERT_EQ(replayed.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    ASSERT_FLOAT_EQ(replayed[i][0], drawn[i][0]) << i;
    ASSERT_FLOAT_EQ(replayed[i][1], drawn[i][1]) << i;
  }

  // PLAN.BMP reloads pixel for pixel
  kit::clear_window(kit::rgb(255, 255, 255));
  DMPXYMAP();
  const kit::Image back = kit::grab_area();
  EXPECT_EQ(back.px, plan.px);

  // the great circle from 40 N 100 W of direction 90 runs west (heading
  // 270: the direction is where the line comes from), in red
  kit::record_drawing(true);
  kit::clear_recording();
  Item it[5] = {Item("PLOTGC"), Item("40"), Item("100"), Item("90"), Item("1000")};
  PLOTGREATCIRCLE(std::span<const Item>(it, 5));
  double x0 = -1, x1 = -1, y0 = -1, y1 = -1;
  int red = 0;
  for (const auto& op : kit::recorded()) {
    if (op.kind != kit::DrawOp::Line || op.pts.empty()) continue;
    if (op.colour != kit::rgb(255, 0, 0)) continue;
    ++red;
    if (x0 < 0) {
      x0 = op.pts.front()[0];
      y0 = op.pts.front()[1];
    }
    x1 = op.pts.back()[0];
    y1 = op.pts.back()[1];
  }
  kit::record_drawing(false);
  if (const char* keep = std::getenv("ZV_KEEP_MAP_GC")) kit::save_picture(keep);
  ASSERT_GT(red, 0);
  EXPECT_GT(x0 - x1, 50);               // well west, about 1000 km
  EXPECT_LT(std::fabs(y1 - y0), x0 - x1);
}

// The heading of the line is the direction + 180, brought into 0 up to but
// not including 360.
TEST(PlotGreatCircle, HeadingIsTheDirectionPlus180) {
  const struct {
    double direction, heading;
  } cases[] = {{90, 270}, {180, 0}, {0, 180}, {270, 90}, {-180, 0}, {540, 0},
               {360, 180}, {-90, 90}, {45.5, 225.5}, {-360, 180}, {539, 359}};
  for (const auto& c : cases) EXPECT_EQ(plotgc_heading(c.direction), c.heading) << c.direction;
}

// Without an "AREA" word the first plan view still saves its background, and
// later drawings save again only when the window, the grid or the new-map
// request make the saved picture stale.
TEST_F(MapDraw, PlanBackgroundSavedWhenNoneIsValid) {
  pane(400, 300);
  pd.copy_default_tree();
  if (!std::filesystem::exists(pd.at("MAPFIL/COAST.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  MAPFLG.LSTDMAP = true;
  MAPSTA.IVIEWKND = 1;
  DSPSTA.LNEWMAP = true;
  int st = 0;
  SETQCN(40, 100, 40, st);  // no area flag
  ASSERT_TRUE(std::filesystem::exists(pd.at("PLAN.BMP")));
  EXPECT_FALSE(DSPSTA.LNEWMAP);
  kit::Image plan;
  ASSERT_EQ(kit::read_image(pd.at("PLAN.BMP"), plan), 0);
  int ink = 0;
  for (int p : plan.px) ink += p != kit::rgb(255, 255, 255);
  EXPECT_GT(ink, 1000);  // outlines and graticule, not an empty picture

  // the same window again: the saved picture is kept
  const std::vector<unsigned char> marker = {'k', 'e', 'e', 'p'};
  pd.write_bytes("PLAN.BMP", marker);
  SETQCN(40, 100, 40, st);
  EXPECT_EQ(pd.read_bytes("PLAN.BMP"), marker);
  // another window: saved again
  SETQCN(45, 90, 30, st);
  EXPECT_NE(pd.read_bytes("PLAN.BMP"), marker);
  // a new-map request (other file, custom grid): saved again
  pd.write_bytes("PLAN.BMP", marker);
  DSPSTA.LNEWMAP = true;
  SETQCN(45, 90, 30, st);
  EXPECT_NE(pd.read_bytes("PLAN.BMP"), marker);
  EXPECT_FALSE(DSPSTA.LNEWMAP);
  // the picture removed: saved again
  std::filesystem::remove(pd.at("PLAN.BMP"));
  EXPECT_FALSE(plan_background_valid());
  SETQCN(45, 90, 30, st);
  EXPECT_TRUE(std::filesystem::exists(pd.at("PLAN.BMP")));
  // a section view keeps its own rules: no plan picture is written
  std::filesystem::remove(pd.at("PLAN.BMP"));
  MAPSTA.IVIEWKND = 2;
  SETQCN(45, 90, 30, st);
  EXPECT_FALSE(std::filesystem::exists(pd.at("PLAN.BMP")));
  MAPSTA.IVIEWKND = 1;
}

// A Mercator grid over North America: the background draws through the
// one-point Mercator routine.  Red crosses mark
// coastal points placed with the exact Mercator formula (no shift) for a
// look at the picture (ZV_KEEP_MAP_MERC=file.png).
// A Mercator grid true at 20 N with 0.5-degree columns from 130 W (or
// lon1), rows as long as the columns at 20 N, described and navigated as a
// data file leaves it.
struct MercGrid {
  double re = 6371200.0, d2r = M_PI / 180.0;
  double latin = 20.0, lat1 = 15.0, lon1 = -130.0, dlon = 0.5, dy = 0;
  int nx = 141, ny = 105;
  void install() {
    dy = dlon * d2r * re * std::cos(latin * d2r);
    auto& k = GDSBLK.IGDS;
    k = {};
    k[0] = 1;
    k[1] = nx;
    k[2] = ny;
    k[3] = static_cast<int>(std::lround(lat1 * 1000));
    k[4] = static_cast<int>(std::lround((lon1 + 360) * 1000));
    k[7] = static_cast<int>(std::lround((lon1 + (nx - 1) * dlon + 360) * 1000));
    k[8] = static_cast<int>(latin * 1000);
    k[10] = 64;
    k[12] = static_cast<int>(dy);
    auto& n = GRIDNAV;
    n.IPJTYP = "MERC";
    n.ALAT11 = n.ALON11 = 0;
    n.DLONVT = n.GLONVT = 95;
    n.DMESHL = n.GMESHL = static_cast<float>(dy / 1000);
    n.DTRULAT = n.TRULAT = static_cast<float>(latin);
    n.IMAX = n.NXGRD = nx;
    n.JMAX = n.NYGRD = ny;
    n.IDX2 = nx;
    n.IDY2 = ny;
    n.GPOLEI = n.GPOLEJ = n.DPOLEI = n.DPOLEJ = 1.0f;  // as the grid readers set it
  }
  // Mercator ordinate of a latitude, in rows (Snyder 7-2 over the row spacing).
  double merc_rows(double lat) const {
    return std::log(std::tan((45 + lat / 2) * d2r)) * re * std::cos(latin * d2r) / dy;
  }
  // Exact grid position of a point (longitude west positive).
  void exact(double lat, double lonw, float& x, float& y) const {
    x = static_cast<float>((-lonw - lon1) / dlon + 1);
    y = static_cast<float>(merc_rows(lat) - merc_rows(lat1) + 1);
  }
  // Latitude of row j (a stored "ALAT" field holds it).
  double row_lat(double j) const {
    const double m = (merc_rows(lat1) + (j - 1)) * dy / (re * std::cos(latin * d2r));
    return 2 * std::atan(std::exp(m)) / d2r - 90;
  }
};

TEST_F(MapDraw, MercatorBackground) {
  pane(800, 600);
  pd.copy_default_tree();
  if (!std::filesystem::exists(pd.at("MAPFIL/WORLD.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  MercGrid mg;
  mg.install();
  MAPFLG.LHIRES = true;  // the single map WORLD.MAP
  MAPDEF.CMAPFIL = "MAPFIL\\WORLD.MAP";
  MAPSTA.LAREA = true;
  int st = 0;
  SETQCN(0, 0, 0, st);  // the whole grid
  ASSERT_TRUE(std::filesystem::exists(pd.at("PLAN.BMP")));
  DMPXYMAP();
  auto exact = [&](double lat, double lonw, float& x, float& y) { mg.exact(lat, lonw, x, y); };
  kit::set_colour_rgb(255, 0, 0);
  const double pts[][2] = {{25.1, 81.1}, {35.25, 75.5}, {41.6, 70.0}, {22.9, 109.9},
                           {37.8, 122.5}, {48.4, 124.7}, {21.3, 86.8}, {29.0, 89.2}};
  for (const auto& p : pts) {
    float x, y;
    exact(p[0], p[1], x, y);
    float xx = x - MAPWIN.IXWST, yy = y - MAPWIN.IYSTH;
    CTRANSO(&xx, &yy, 1, 141, 105, 1);
    kit::move_to(xx - 0.01, yy);
    kit::line_to(xx + 0.01, yy);
    kit::move_to(xx, yy - 0.013);
    kit::line_to(xx, yy + 0.013);
  }
  // the outline point of the same place lands on the exact grid position
  float gx, gy, ex, ey;
  mapnav::to_grid(35.25f, 75.5f, gx, gy);
  exact(35.25, 75.5, ex, ey);
  EXPECT_NEAR(gx - ex, 0, 1e-3);
  EXPECT_NEAR(gy - ey, 0, 1e-3);
  if (const char* keep = std::getenv("ZV_KEEP_MAP_MERC")) kit::save_picture(keep);
}

// Fields are placed by grid position, the graticule by the earth-to-map
// conversion: the lines 20 and 25 of a Mercator grid's stored latitudes
// (traced between rows as the contouring does) lie on the map's 20 N and
// 25 N graticule rows.  ZV_KEEP_MAP_MERC_ALAT=file.png keeps the picture.
TEST_F(MapDraw, MercatorLatitudeLinesMeetTheGraticule) {
  pane(800, 600);
  pd.copy_default_tree();
  MercGrid mg;
  mg.lat1 = 12.0;
  mg.lon1 = -110.0;
  mg.nx = 81;
  mg.ny = 61;
  mg.install();
  // no outlines: only the graticule is drawn
  MAPFLG.LHIRES = true;
  MAPDEF.CMAPFIL = "MAPFIL\\NOSUCH.MAP";
  LAUTOMODE = true;
  MAPSTA.LAREA = true;
  int st = 0;
  SETQCN(0, 0, 0, st);
  DMPXYMAP();
  LAUTOMODE = false;
  const kit::Image a = kit::grab_area();
  ASSERT_GT(a.width, 100);
  const int bg = a.at(2, 2);
  // graticule dots per row: lone pixels (the labels' strokes touch others)
  auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < a.width && y < a.height && a.at(x, y) != bg; };
  std::vector<int> dots(static_cast<std::size_t>(a.height), 0);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      dots[static_cast<std::size_t>(y)] +=
          ink(x, y) && !ink(x - 1, y) && !ink(x + 1, y) && !ink(x, y - 1) && !ink(x, y + 1);

  // the latitude field of the grid at every row; a line of value v crosses
  // a column between the rows whose values bracket it
  std::vector<double> alat(static_cast<std::size_t>(mg.ny));
  for (int j = 1; j <= mg.ny; ++j) alat[static_cast<std::size_t>(j - 1)] = mg.row_lat(j);
  const int green = kit::rgb(0, 200, 0);
  kit::set_colour_rgb(0, 200, 0);
  for (double v : {20.0, 25.0}) {
    double jc = 0;
    for (int j = 1; j < mg.ny; ++j) {
      const double lo = alat[static_cast<std::size_t>(j - 1)], hi = alat[static_cast<std::size_t>(j)];
      if (lo <= v && v < hi) jc = j + (v - lo) / (hi - lo);
    }
    ASSERT_GT(jc, 0) << v;
    for (int i = 1; i <= mg.nx; ++i) {
      float xx = static_cast<float>(i) - MAPWIN.IXWST, yy = static_cast<float>(jc) - MAPWIN.IYSTH;
      CTRANSO(&xx, &yy, 1, mg.nx, mg.ny, 1);
      if (i == 1) kit::move_to(xx, yy);
      else kit::line_to(xx, yy);
    }
  }
  const kit::Image b = kit::grab_area();
  if (const char* keep = std::getenv("ZV_KEEP_MAP_MERC_ALAT")) kit::save_picture(keep);
  // rows of the two traced lines
  std::vector<int> rows;
  for (int y = 0; y < b.height; ++y) {
    int n = 0;
    for (int x = 0; x < b.width; ++x) n += b.at(x, y) == green;
    if (n > b.width / 3 && (rows.empty() || y > rows.back() + 3)) rows.push_back(y);
  }
  ASSERT_EQ(rows.size(), 2u);
  for (int r : rows) {
    // the graticule row nearest the line: the densest row within 30 pixels
    int best = r;
    for (int y = std::max(0, r - 30); y < std::min(a.height, r + 31); ++y)
      if (dots[static_cast<std::size_t>(y)] > dots[static_cast<std::size_t>(best)]) best = y;
    EXPECT_GE(dots[static_cast<std::size_t>(best)], 30) << r;
    EXPECT_LE(std::abs(best - r), 1) << "line row " << r << ", graticule row " << best;
  }
}

TEST_F(MapDraw, MissingOutlineSectionMarksAndEmptyWindow) {
  zvtest::PlotRec rec;
  rec.install();
  int boxes = 0, clears = 0;
  g_map_hooks.msgbox = [&](std::string_view, std::string_view) { ++boxes; };
  g_map_hooks.clrscrn = [&] { ++clears; };
  MAPFLG.LHIRES = true;
  MAPDEF.CMAPFIL = "MAPFIL\\NOSUCH.MAP";
  // automatic mode: logged, no box, the map drawn without it
  LAUTOMODE = true;
  DSPSTA.LXSDEF = true;
  SECTDEF.XLAT1 = 35;
  SECTDEF.XLON1 = 105;
  SECTDEF.XLAT2 = 42;
  SECTDEF.XLON2 = 85;
  SECTDEF.TLAT = 99;
  int st = 0;
  SETQCN(40, 100, 20, st);
  LAUTOMODE = false;
  EXPECT_EQ(boxes, 0);
  EXPECT_GE(clears, 3);
  EXPECT_EQ(IPLTWIN.IXWST, MAPWIN.IXWST);
  // the cross-section line is cached: a move (x + 1000), a draw, the end
  const auto b = pd.read_bytes("QCONTEMP.XST");
  ASSERT_EQ(b.size(), 24u);
  EXPECT_GT(le::get_f32(b.data()), 1000.0f);
  EXPECT_LT(le::get_f32(b.data() + 8), 1.0f);
  EXPECT_FLOAT_EQ(le::get_f32(b.data() + 16), 9999);
  // graticule cache ends with its end record; the outline cache holds only it
  EXPECT_EQ(pd.read_bytes("QCONTEMP.OUT").size(), 8u);
  EXPECT_GT(pd.read_bytes("QCONLTLN.OUT").size(), 800u);
  // interactive: the box (another window: one set up again unchanged is
  // not drawn again, see SameWindowSetUpAgainIsNotDrawnAgain)
  SETQCN(41, 100, 20, st);
  EXPECT_EQ(boxes, 1);
  // an empty window draws nothing but still clears
  SUBAUX = SubAuxBlock{};
  rec.clear();
  clears = 0;
  QCNMP1();
  EXPECT_EQ(rec.moves + rec.draws, 0);
  EXPECT_EQ(clears, 1);
  DSPSTA.LXSDEF = false;
}

// The first display after an open sets up the window the open drew: the
// map is not drawn again, its background and cache files stay as made;
// anything the drawing reads changed, or a cache file gone, draws it anew.
TEST_F(MapDraw, SameWindowSetUpAgainIsNotDrawnAgain) {
  pane(400, 300);
  pd.copy_default_tree();
  if (!std::filesystem::exists(pd.at("MAPFIL/COAST.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  const ColTabBlock colours = COLTAB;
  const MapFlgBlock flags = MAPFLG;
  zvtest::PlotRec rec;
  rec.install();
  MAPFLG.LSTDMAP = true;
  MAPSTA.IVIEWKND = 1;
  DSPSTA.LNEWMAP = true;
  LAUTOMODE = true;
  int st = 0;
  SETQCN(40, 100, 20, st);
  ASSERT_TRUE(std::filesystem::exists(pd.at("PLAN.BMP")));
  const auto graticule = pd.read_bytes("QCONLTLN.OUT");
  ASSERT_GT(graticule.size(), 800u);
  ASSERT_GT(rec.draws, 0);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool drawn;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, false},
      {"the same centre asked again", [] {}, false},
      {"graticule colour", [] { COLTAB.ILLCLR = kit::rgb(200, 0, 0); }, true},
      {"graticule colour kept", [] {}, false},
      {"outline line style", [] { COLTAB.ISTPAT = 2; }, true},
      {"background colour", [] { COLTAB.IBKGCLR = kit::rgb(0, 0, 40); }, true},
      {"a cache file gone", [&] { std::filesystem::remove(pd.at("QCONLTLN.OUT")); }, true},
      {"a new map asked for", [] { DSPSTA.LNEWMAP = true; }, true},
      {"an AREA word", [] { MAPSTA.LAREA = true; }, true},
  };
  for (const Case& c : cases) {
    c.change();
    rec.clear();
    SETQCN(40, 100, 20, st);
    MAPSTA.LAREA = false;
    EXPECT_EQ(rec.draws > 0, c.drawn) << c.what;
    EXPECT_EQ(pd.read_bytes("QCONLTLN.OUT").size(), graticule.size()) << c.what;
    EXPECT_EQ(MAPSTA.IBGLYR, 3) << c.what;
  }
  // Set up elsewhere: drawn.
  rec.clear();
  SETQCN(42, 95, 20, st);
  EXPECT_GT(rec.draws, 0);
  LAUTOMODE = false;
  COLTAB = colours;
  MAPFLG = flags;
}

TEST_F(MapDraw, ContourIntervalPrompt) {
  std::string shown;
  g_map_hooks.wtqdxln = [&](int, std::string_view t) { shown = std::string(t); };
  g_map_hooks.getcommand = [](std::string& t, int& s) {
    t = "2.5";
    s = 0;
  };
  DSPSET.CINTRQ = 4;
  DSPSETM.INIT = 1;
  int st = -1;
  SETQCV(st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(DSPSET.CINTRQ, 2.5f);
  EXPECT_EQ(shown, " CONTOUR INTERVAL =     4.0E+00 - INPUT NEW VALUE - ");
  // settings not initialised: the interval starts from 0
  DSPSETM.INIT = 0;
  g_map_hooks.getcommand = [](std::string& t, int& s) {
    t.clear();
    s = 0;
  };
  SETQCV(st);
  EXPECT_FLOAT_EQ(DSPSET.CINTRQ, 0);
  EXPECT_FLOAT_EQ(DSPSETM.CBASE, -3.0e25f);
}

// A hemispheric polar stereographic grid (65 x 65, 381 km, pole at (33, 33),
// orientation 80 W) with a window over North America reaching the pole
// (ZV_KEEP_MAP_NPST=file.png to look).
TEST_F(MapDraw, PolarStereographicHemisphere) {
  pane(800, 600);
  pd.copy_default_tree();
  if (!std::filesystem::exists(pd.at("MAPFIL/WORLD.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  const double d2r = M_PI / 180.0, re = 6371.2, dx = 381.0;
  // (1, 1) lies 32 cells left and below the pole
  const double r = std::hypot(32.0, 32.0) * dx;
  const double k = re * (1 + std::sin(60 * d2r));
  const double lat1 = 90 - 2 * std::atan(r / k) / d2r;
  const double lon1 = -80 + std::atan2(-32.0, 32.0) / d2r;  // east positive
  auto& g = GDSBLK.IGDS;
  g = {};
  g[0] = 5;
  g[1] = 65;
  g[2] = 65;
  g[3] = static_cast<int>(std::lround(lat1 * 1000));
  g[4] = static_cast<int>(std::lround((lon1 + 360) * 1000));
  g[5] = 8;
  g[6] = 280000;
  g[7] = 381000;
  g[8] = 381000;
  g[9] = 0;
  g[10] = 64;
  auto& n = GRIDNAV;
  n.IPJTYP = "NPST";
  n.ALAT11 = n.ALON11 = 0;
  n.DLONVT = n.GLONVT = 80;
  n.DMESHL = n.GMESHL = 381;
  n.DTRULAT = n.TRULAT = 60;
  n.DPOLEI = n.GPOLEI = 33;
  n.DPOLEJ = n.GPOLEJ = 33;
  n.IMAX = n.NXGRD = 65;
  n.JMAX = n.NYGRD = 65;
  n.IDX2 = 65;
  n.IDY2 = 65;
  float x, y;
  mapnav::to_grid(90, 0, x, y);
  EXPECT_NEAR(x, 33, 0.01);
  EXPECT_NEAR(y, 33, 0.01);
  mapnav::to_grid(static_cast<float>(lat1), static_cast<float>(-lon1), x, y);
  EXPECT_NEAR(x, 1, 0.02);
  EXPECT_NEAR(y, 1, 0.02);
  MAPFLG.LHIRES = true;
  MAPDEF.CMAPFIL = "MAPFIL\\WORLD.MAP";
  MAPSTA.LAREA = true;
  int st = 0;
  // the whole grid of a grid centred on the pole reaches past the pole
  // (north latitude = 90 + 0.675 x extent): the window is larger than the grid
  SETQCN(0, 0, 0, st);
  EXPECT_GT(MAPCTR.BLOWUP, 170);
  SETQCN(50, 100, 50, st);
  DMPXYMAP();
  const kit::Image img = kit::grab_area();
  int dark = 0;
  for (int c : img.px) dark += c != kit::rgb(255, 255, 255);
  EXPECT_GT(dark, 5000);
  if (const char* keep = std::getenv("ZV_KEEP_MAP_NPST")) kit::save_picture(keep);
}

}  // namespace

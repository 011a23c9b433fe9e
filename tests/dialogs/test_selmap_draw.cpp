// The map drawing of the selection windows without a window: the pen
// filter, a fixture outline file through the polyline rules, damaged
// files, the graticule parameters and the zoom and pan steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/endian.h"
#include "common/runlog.h"
#include "dialogs/selmap.h"
#include "dialogs/selmap_draw.h"
#include "plot/plotdev.h"
#include "support/progdir.h"

using namespace zv;

namespace {

struct Pt {
  float lat, lone;
  bool penup = false;
};

// One record of 1000 bytes: the points, then (when fewer than 250) the end
// mark 6666.
std::vector<unsigned char> record(const std::vector<Pt>& pts, bool end_mark = true) {
  std::vector<unsigned char> b(1000, 0);
  std::size_t k = 0;
  for (const Pt& p : pts) {
    long lat = static_cast<long>(p.lat * 10.0f + (p.lat >= 0 ? 0.5f : -0.5f));
    if (p.penup) lat += lat >= 0 ? 5000 : -5000;
    const long lon = -static_cast<long>(p.lone * 10.0f + (p.lone >= 0 ? 0.5f : -0.5f));
    le::put_i16(b.data() + 4 * k, static_cast<std::int16_t>(lat));
    le::put_i16(b.data() + 4 * k + 2, static_cast<std::int16_t>(lon));
    ++k;
  }
  if (end_mark && k < 250) le::put_i16(b.data() + 4 * k, 6666);
  return b;
}

// Window units of the fixture drawings: 100 degrees east across, 50 degrees
// of latitude up.
bool fixture_window(float lat, float lonw, float& x, float& y) {
  x = -lonw / 100.0f;
  y = lat / 50.0f;
  return true;
}

using Line = std::vector<std::pair<float, float>>;

std::vector<Line> draw(const std::string& path, int stride = 1) {
  std::vector<std::vector<OutlinePoint>> recs;
  EXPECT_TRUE(read_selection_map(path, recs));
  std::vector<Line> lines;
  draw_selection_records(recs, stride, fixture_window, [&](float x, float y, int pen) {
    if (pen == 3) lines.emplace_back();
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) lines.back().push_back({x, y});
  });
  return lines;
}

void expect_line(const Line& got, const Line& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << what << " point " << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << what << " point " << i;
  }
}

TEST(SelMapPen, ResetPointMoveAndLineAsThePensSay) {
  std::vector<std::string> ops;
  plot::surface().move_to = [&](float x, float y) { ops.push_back("M " + std::to_string(x) + " " + std::to_string(y)); };
  plot::surface().line_to = [&](float x, float y) { ops.push_back("L " + std::to_string(x) + " " + std::to_string(y)); };
  PLOTMAPSELECT(0, 0, 999);
  EXPECT_TRUE(ops.empty());  // pen 999 draws nothing
  PLOTMAPSELECT(0.25f, 0.5f, 0);  // first call after a reset: pen 0 is a single point
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0], "M 0.250000 0.500000");
  EXPECT_EQ(ops[1], "L 0.250000 0.500000");
  ops.clear();
  PLOTMAPSELECT(-0.2f, 0.5f, 4);  // a point left of the window: a move far away, nothing drawn
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].substr(0, 2), "M ");
  ops.clear();
  PLOTMAPSELECT(0.1f, 0.1f, 3);
  PLOTMAPSELECT(0.5f, 0.1f, 1);  // any other pen draws a line
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0], "M 0.100000 0.100000");
  EXPECT_EQ(ops[1], "L 0.500000 0.100000");
  ops.clear();
  PLOTMAPSELECT(0.3f, 0.3f, 0);  // pen 0 after the first call is a line
  PLOTMAPSELECT(-300.0f, 0.3f, 2);   // far away: dropped
  PLOTMAPSELECT(9.5e20f, 9.5e20f, 2);
  PLOTMAPSELECT(0.4f, 2e20f, 3);  // a move to an impossible place: dropped
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0], "L 0.300000 0.300000");
  PLOTMAPSELECT(0, 0, 999);
  plot::reset_surface();
}

TEST(SelMapDraw, FixtureFileGivesTheExpectedPolylines) {
  zvtest::ProgDir pd;
  std::vector<unsigned char> file;
  auto add = [&](const std::vector<unsigned char>& r) { file.insert(file.end(), r.begin(), r.end()); };
  add(record({
      {5, 10}, {10, 20}, {15, 30, true},      // a line ended by its pen-up point
      {0, 0}, {5, 10},                        // a line starting at (0, 0)
      {5, 90},                                // seam jump of 0.8 widths: dropped
      {10, 85}, {10, 80}, {60, 80},           // the last one above the window
      {70, 70},                               // both beyond the top: new line
      {70, 60},                               // replaces the lone point before it
      {20, 60, true},
  }));
  std::vector<Pt> long_line;
  for (int k = 0; k < 300; ++k) long_line.push_back({20.0f, 10.0f + 0.1f * k, k == 299});
  add(record(std::vector<Pt>(long_line.begin(), long_line.begin() + 250), false));
  std::vector<Pt> rest(long_line.begin() + 250, long_line.end());
  rest.push_back({30, 10});
  rest.push_back({30, 20});  // open when the file ends
  add(record(rest));
  add(record({}));  // 6666 first: the end of the map
  add(record({{40, 10}, {40, 20, true}}));  // never read
  pd.write_bytes("T.MAP", file);

  const std::vector<Line> lines = draw(pd.at("T.MAP"));
  ASSERT_EQ(lines.size(), 7u);
  expect_line(lines[0], {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}}, "pen-up line");
  expect_line(lines[1], {{0.0f, 0.0f}, {0.1f, 0.1f}}, "line from (0, 0)");
  expect_line(lines[2], {{0.85f, 0.2f}, {0.8f, 0.2f}, {0.8f, 1.2f}}, "line after the seam");
  expect_line(lines[3], {{0.6f, 1.4f}, {0.6f, 0.4f}}, "line after the invisible segment");
  // the long line: 249 points, then the rest from the 249th on
  ASSERT_EQ(lines[4].size(), 249u);
  ASSERT_EQ(lines[5].size(), 52u);
  EXPECT_NEAR(lines[4].front().first, 0.1f, 1e-4);
  EXPECT_NEAR(lines[5].front().first, lines[4].back().first, 1e-6);
  EXPECT_NEAR(lines[5].back().first, 0.399f, 1e-4);
  expect_line(lines[6], {{0.1f, 0.6f}, {0.2f, 0.6f}}, "line open at the end of the file");

  // thinned by 3: every third point, the record's last and the pen-up points
  const std::vector<Line> thin = draw(pd.at("T.MAP"), 3);
  std::size_t n = 0;
  bool end_kept = false;
  for (const Line& l : thin) {
    n += l.size();
    for (const auto& p : l) end_kept |= std::fabs(p.first - 0.399f) < 1e-4f && std::fabs(p.second - 0.4f) < 1e-4f;
  }
  EXPECT_GT(n, 100u);
  EXPECT_LT(n, 130u);
  EXPECT_TRUE(end_kept);
}

TEST(SelMapDraw, DamagedFilesEndTheMapAtTheBadRecordWithALogLine) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  const std::vector<unsigned char> good = record({{5, 10}, {10, 20, true}});
  struct Case {
    const char* name;
    std::vector<unsigned char> tail;
    const char* log;
  } cases[] = {
      {"SHORT.MAP", std::vector<unsigned char>(good.begin(), good.begin() + 600), "IS SHORT (600 BYTES)"},
      {"RANGE.MAP", record({{5, 10}, {95, 20}}), "OUT OF RANGE (950,-200)"},
      {"CODE.MAP", record({{5, 10}}), ""},
  };
  // a latitude code between 900 and 3000 is no latitude either
  std::vector<unsigned char> bad_code = record({{5, 10}});
  le::put_i16(bad_code.data() + 4, 2000);
  cases[2].tail = bad_code;
  cases[2].log = "POINT 2 OUT OF RANGE (2000,";
  for (const Case& c : cases) {
    std::vector<unsigned char> f = good;
    f.insert(f.end(), c.tail.begin(), c.tail.end());
    // a short record can only be the file's last; after the others a good one follows
    if (c.tail.size() == 1000) f.insert(f.end(), good.begin(), good.end());
    pd.write_bytes(c.name, f);
    std::vector<std::vector<OutlinePoint>> recs;
    ASSERT_TRUE(read_selection_map(pd.at(c.name), recs)) << c.name;
    EXPECT_EQ(recs.size(), 1u) << c.name;  // the record before the bad one stays
    const std::vector<Line> lines = draw(pd.at(c.name));
    EXPECT_EQ(lines.size(), 1u) << c.name;
  }
  std::vector<std::vector<OutlinePoint>> none;
  EXPECT_FALSE(read_selection_map(pd.at("NOWHERE.MAP"), none));
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const Case& c : cases) {
    EXPECT_NE(log.find(std::string("MAPFILE ") + pd.at(c.name)), std::string::npos) << c.name;
    EXPECT_NE(log.find(c.log), std::string::npos) << c.log << "\n" << log;
  }
}

TEST(SelMapDraw, GraticuleIntervalsThinningAndLabelsFollowTheLatitudeSpan) {
  const struct {
    double span;
    int G, T, m, L, O;
  } cases[] = {
      {10.0, 5, 1, 1, 10, 3},  {39.9, 5, 1, 1, 10, 3},   {40.0, 10, 1, 1, 10, 5},
      {79.9, 10, 1, 1, 10, 5}, {80.0, 20, 1, 2, 20, 10}, {119.9, 20, 2, 2, 20, 10},
      {120.0, 30, 2, 3, 30, 15}, {180.0, 30, 3, 3, 30, 15},
  };
  for (const auto& c : cases) {
    const SelGraticule g = selection_graticule(c.span);
    EXPECT_EQ(g.G, c.G) << c.span;
    EXPECT_EQ(g.T, c.T) << c.span;
    EXPECT_EQ(g.m, c.m) << c.span;
    EXPECT_EQ(g.L, c.L) << c.span;
    EXPECT_EQ(g.O, c.O) << c.span;
  }
  // lines just outside the range, limited to the globe
  SelBounds b;
  b.latmin = 12.3;
  b.latmax = 57.2;
  b.lonmin = 48.7;
  b.lonmax = 152.1;
  SelGratLines l = selection_graticule_lines(b, 10);
  EXPECT_EQ(l.lat1, 10);
  EXPECT_EQ(l.lat2, 60);
  EXPECT_EQ(l.lon1, 40);
  EXPECT_EQ(l.lon2, 160);
  b.latmin = -90.01;
  b.lonmin = -180.01;
  b.lonmax = 180.01;
  l = selection_graticule_lines(b, 20);
  EXPECT_EQ(l.lat1, -90);
  EXPECT_EQ(l.lon1, -180);
  EXPECT_EQ(l.lon2, 180);

  // the whole-globe graticule of a plain map: dots inside, labels apart
  SelGraticule g = selection_graticule(40);
  int dots = 0;
  std::vector<std::pair<float, int>> labels;
  auto to_window = [](float lat, float lonw, float& x, float& y) {
    x = (lonw + 180.0f) / 360.0f;
    y = (lat + 90.0f) / 180.0f;
    return true;
  };
  SelBounds all;
  draw_selection_graticule(g, selection_graticule_lines(all, g.G), all, to_window,
                           [&](float, float, int pen) { dots += pen == 4; },
                           [&](float, float, float v, int kind) { labels.push_back({v, kind}); });
  EXPECT_GT(dots, 3000);
  bool lat_label = false, lon_label = false;
  for (const auto& [v, kind] : labels) {
    if (kind == 1) {
      lat_label = true;
      EXPECT_EQ(static_cast<int>(v) % 10, 0) << v;
    } else {
      lon_label = true;
    }
  }
  EXPECT_TRUE(lat_label);
  EXPECT_TRUE(lon_label);
}

TEST(SelMapDraw, ZoomAndPanSteps) {
  const struct {
    double d, step;
  } steps[] = {{80, 25}, {50, 25}, {49.9, 20}, {40, 20}, {35, 15}, {30, 15}, {20, 10},
               {19.9, 5}, {10, 5}, {9.9, 2.5}, {5, 2.5}, {2, 2.5}, {0.5, 2.5}};
  for (const auto& s : steps) EXPECT_DOUBLE_EQ(selection_zoom_step(s.d), s.step) << s.d;
  SelView v;
  v.clat = 40;
  v.clonw = 100;
  v.dist = 2;
  selection_move(SelMove::ZoomIn, v);
  EXPECT_EQ(v.dist, 0.0f);  // the whole display window at the next drawing
  v = SelView{80, 100, 60};
  selection_move(SelMove::PanUp, v);
  EXPECT_EQ(v.clat, 90.0f);
  selection_move(SelMove::PanLeft, v);
  EXPECT_EQ(v.clonw, 125.0f);
  selection_move(SelMove::PanRight, v);
  selection_move(SelMove::PanDown, v);
  EXPECT_EQ(v.clonw, 100.0f);
  EXPECT_EQ(v.clat, 65.0f);
  v.dist = 7;
  selection_move(SelMove::ZoomOut, v);
  EXPECT_EQ(v.dist, 9.5f);
  EXPECT_EQ(selection_ns(0.0f), 'N');
  EXPECT_EQ(selection_ns(-0.01f), 'S');
  EXPECT_EQ(selection_ew(0.0f), 'E');
  EXPECT_EQ(selection_ew(-0.01f), 'W');
}

}  // namespace

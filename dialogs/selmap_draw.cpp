// Map drawing of the selection windows: pen filter, outline records,
// polylines, graticule and zoom step.
#include "dialogs/selmap_draw.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/endian.h"
#include "common/runlog.h"
#include "plot/plot.h"

namespace zv {

namespace {

// Turns outline records and a latitude-longitude grid into pen moves for the selection maps.
// read_selection_map loads the points, draw_selection_records thins and projects them through the
// caller's function, and SelectionLines joins them into polylines for a pen output. The graticule
// takes its spacing from selection_graticule and its range from selection_graticule_lines before
// draw_selection_graticule dots and labels it. PLOTMAPSELECT can serve as the pen output; it keeps
// this flag between calls, so pen 999 has to come before a drawing whose opening pen 0 is meant as
// a point.
bool g_first_pen = true;  // the next PLOTMAPSELECT call is the first after a reset

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

constexpr int kRecordBytes = 1000;
constexpr int kPairs = 250;
constexpr int kEndMark = 6666;
constexpr std::size_t kLineMax = 249;

bool inside(float x, float y) { return x > -0.001f && x < 1.001f && y > -0.001f && y < 1.001f; }

// Modulo with a result in 0..n-1 also for negative values.
int floor_mod(int v, int n) { return ((v % n) + n) % n; }

}  // namespace

void PLOTMAPSELECT(float x, float y, int ipen) {
  int p = ipen;
  // Any call clears the flag, so a pen 0 that follows another pen draws a line instead.
  if (g_first_pen && p == 0) p = 4;
  g_first_pen = false;
  p = std::abs(p);
  // the pen rides on the x coordinate (as the map cache keeps it); double
  // keeps the window position exact through the fold
  double fx = x;
  // For example x 0.5 with pen 3 becomes 1000.5 and with pen 4 becomes 4000.5; the range tests
  // below read the pen back and take the offset off again.
  if (p == 3) fx += 1000.0;
  if (p == 4) fx += 4000.0;
  if (p == 999) {
    g_first_pen = true;
    return;
  }
  if (fx < -190.0 || y < -190.0f) return;
  // Catches the 9.9e31 pair that stands for a point without a place on the map; the added pen
  // offset is too small to matter at that size.
  if (fx > 9e20 && y > 9e20f) return;
  if (fx <= 100.0) {
    PLOT(static_cast<float>(fx), y, 2);
    return;
  }
  if (y > 1e20f) return;
  if (fx >= 4000.0 && fx <= 5050.0) {
    PLOT(static_cast<float>(fx - 4000.0), y, 4);
  } else {
    PLOT(static_cast<float>(fx - 1000.0), y, 3);
  }
}

bool read_selection_map(const std::string& path, std::vector<std::vector<OutlinePoint>>& records) {
  records.clear();
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  unsigned char buf[kRecordBytes];
  for (int rec = 1;; ++rec) {
    const std::size_t got = std::fread(buf, 1, sizeof buf, f.get());
    if (got == 0) break;
    if (got != sizeof buf) {
      logline("MAPFILE " + path + ": RECORD " + std::to_string(rec) + " IS SHORT (" + std::to_string(got) +
              " BYTES), MAP ENDS THERE");
      break;
    }
    // Tested before the pairs are read: an end mark in the first pair closes the whole file, while
    // one in a later pair closes only its record.
    if (le::get_i16(buf) == kEndMark) break;
    std::vector<OutlinePoint> pts;
    bool bad = false;
    for (int k = 0; k < kPairs; ++k) {
      const long lc = le::get_i16(buf + 4 * k);
      const long lo = le::get_i16(buf + 4 * k + 2);
      if (lc == kEndMark) break;
      long lat = 0;
      bool penup = false;
      decode_lat_code(lc, kSingleMap, lat, penup);
      // Both values are in tenths of a degree, so the limits are 90.0 and 360.0 degrees.
      if (std::labs(lat) > 900 || std::labs(lo) > 3600) {
        logline("MAPFILE " + path + ": RECORD " + std::to_string(rec) + " POINT " + std::to_string(k + 1) +
                " OUT OF RANGE (" + std::to_string(lc) + "," + std::to_string(lo) + "), MAP ENDS THERE");
        bad = true;
        break;
      }
      pts.push_back({static_cast<float>(lat * 0.1), static_cast<float>(lo * 0.1), penup});
    }
    // Leaves before the push, so the good points ahead of the bad one in this record are lost too.
    if (bad) break;
    records.push_back(std::move(pts));
  }
  return true;
}

void SelectionLines::flush() {
  // A lone point makes no line and is discarded without any output.
  if (buf_.size() >= 2) {
    out_(buf_[0].first, buf_[0].second, 3);
    for (std::size_t i = 1; i < buf_.size(); ++i) out_(buf_[i].first, buf_[i].second, 2);
  }
  buf_.clear();
}

bool SelectionLines::add(float x, float y, bool penup) {
  if (!buf_.empty()) {
    const auto [px, py] = buf_.back();
    // An unprojectable point arrives as 9.9e31, so after a normal point it also ends the line
    // here.
    if (std::fabs(x - px) > 0.6f) {  // the seam of the map: the point is dropped
      flush();
      return true;
    }
    const bool invisible = (px > 1 && x > 1) || (px < 0 && x < 0) || (py > 1 && y > 1) ||
                           (py < 0 && y < 0) || (px > 1 && x < 0) || (px < 0 && x > 1) ||
                           (py > 1 && y < 0) || (py < 0 && y > 1);
    // The new point is still stored below and opens the next line, so a path coming back into view
    // starts from its last point outside.
    if (invisible) flush();  // one point alone is simply replaced
  }
  buf_.push_back({x, y});
  if (penup) {
    flush();
    return true;
  }
  if (buf_.size() >= kLineMax) {
    const auto last = buf_.back();
    flush();
    buf_.push_back(last);  // the line goes on from its last drawn point
  }
  return false;
}

void draw_selection_records(const std::vector<std::vector<OutlinePoint>>& records, int stride,
                            const ToWindow& to_window, const PenOut& out) {
  // One object serves all records, so a line may run on from one record into the next.
  SelectionLines lines(out);
  bool brk = false;
  for (const auto& r : records) {
    const int n = static_cast<int>(r.size());
    for (int k = 1; k <= n; ++k) {
      const OutlinePoint& p = r[static_cast<std::size_t>(k - 1)];
      // k counts from 1, so stride 3 takes points 1, 4, 7 and so on; stride 1 needs the last test
      // because k % 1 is never 1.
      if (!(p.eol || brk || k == n || k % stride == 1 || stride < 2)) continue;
      float lon = p.lon;
      // One turn is enough, as the reader admits no longitude beyond 360 degrees: 200 becomes
      // -160.
      if (lon > 180.0f) lon -= 360.0f;
      if (lon < -180.0f) lon += 360.0f;
      float x = 9.9e31f, y = 9.9e31f;
      if (!to_window(p.lat, lon, x, y) || !std::isfinite(x) || !std::isfinite(y)) x = y = 9.9e31f;
      brk = lines.add(x, y, p.eol);
    }
  }
  lines.finish();
}

// A span of 100 gives G 20, T 2, m 2, L 20 and O 10. O has to be reachable in steps of m from the
// first line, or the label tests never match.
SelGraticule selection_graticule(double span) {
  SelGraticule g;
  g.G = 10;
  if (span <= 39.9) g.G = 5;
  if (span > 79.9) g.G = 20;
  if (span > 119.9) g.G = 30;
  g.T = std::max(1, static_cast<int>(span / 50.0));
  g.m = std::max(1, g.G / 10);
  g.L = std::max(g.G, 10);
  g.O = g.G < 10 ? 3 : g.G / 2;
  return g;
}

SelGratLines selection_graticule_lines(const SelBounds& b, int G) {
  const int k = 1000 / G;
  SelGratLines l;
  // Adding about 1000 keeps the value positive, so the integer division rounds down. With G 10,
  // lonmin -33 gives 966, then 96 - 100 = -4, and the first line is -40.
  l.lon1 = std::max(-180, G * (static_cast<int>(b.lonmin + 999.0) / G - k));
  l.lon2 = std::min(180, G * (static_cast<int>(b.lonmax + 1001.0) / G - k) + G);
  l.lat1 = std::max(-90, G * (static_cast<int>(b.latmin + 999.0) / G - k));
  l.lat2 = std::min(90, G * (static_cast<int>(b.latmax + 1001.0) / G - k) + G);
  return l;
}

void draw_selection_graticule(const SelGraticule& g, const SelGratLines& lines, const SelBounds& b,
                              const ToWindow& to_window, const PenOut& dot, const LabelOut& label) {
  const int G = g.G, m = g.m, L = g.L, O = g.O;
  float lastx = -10.0f, lasty = -10.0f;
  auto spaced = [&](float x, float y) {
    // Labels must lie more than about 0.28 window units apart (the root of 0.08); the start at -10
    // lets the first one through.
    return inside(x, y) && (x - lastx) * (x - lastx) + (y - lasty) * (y - lasty) > 0.08f;
  };
  // meridians
  const int top = static_cast<int>(std::min<double>(lines.lat2, b.latmax));
  for (int lon = lines.lon1; lon <= lines.lon2; lon += G) {
    int lw = lon;
    if (lw > 180) lw -= 360;
    if (lw < -180) lw += 360;
    for (int lat = lines.lat1; lat <= top; lat += m) {
      float x, y;
      if (!to_window(static_cast<float>(lat), static_cast<float>(lw), x, y) || !std::isfinite(x) ||
          !std::isfinite(y))
        continue;
      dot(x, y, 4);
      // Labels thin out toward the poles: with L 10, latitude 35 labels every 10 degrees of
      // longitude, 45 every 20 and 75 every 40.
      const int period = L * (1 + lat * lat / 1600);
      if (floor_mod(lat, L) == O && (floor_mod(lw, period) == 0 || std::abs(lw) == 180) && spaced(x, y)) {
        label(x, y, static_cast<float>(lw), 2);
        lastx = x;
        lasty = y;
      }
    }
  }
  // parallels
  lastx = lasty = -10.0f;
  for (int lat = lines.lat1; lat <= lines.lat2; lat += G) {
    for (int lon = lines.lon1; lon <= lines.lon2; lon += m) {
      // The meridian loop already dots these longitudes.
      if (floor_mod(lon, G) == 0) continue;
      float x, y;
      if (!to_window(static_cast<float>(lat), static_cast<float>(lon), x, y) || !inside(x, y)) continue;
      dot(x, y, 4);
      // With G 5, L is 10, so only every second parallel gets a label.
      if (floor_mod(lon, L) == O && floor_mod(lat, L) == 0 && spaced(x, y)) {
        label(x, y, static_cast<float>(lat), 1);
        lastx = x;
        lasty = y;
      }
    }
  }
}

// Steps shrink with the distance: 45 moves by 20, 12 by 5, and anything below 10 by 2.5.
double selection_zoom_step(double d) {
  if (d >= 50) return 25;
  if (d >= 40) return 20;
  if (d >= 30) return 15;
  if (d >= 20) return 10;
  if (d >= 10) return 5;
  return 2.5;
}

}  // namespace zv

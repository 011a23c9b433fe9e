// Map outlines and background drawing.
#include "plot/map/mapdraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#include "common/cdspknd.h"
#include "common/longitude.h"
#include "common/sectlines.h"
#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/endian.h"
#include "common/gridnavvalue.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/cstmap.h"
#include "common/navflags.h"
#include "common/mapwin.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "kit/keptfile.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapnav.h"
#include "plot/map/outlinecache.h"
#include "plot/plotdev.h"

namespace zv {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Window offsets and sizes of the drawing in progress.
struct DrawWin {
  float offx = 0, offy = 0;
  int nc = 1, nr = 1;
};

bool to_plot(const DrawWin& w, float lat, float lon, float& x, float& y) {
  mapnav::to_map(lat, lon, x, y);
  x += w.offx;
  y += w.offy;
  CTRANS(&x, &y, 1, w.nc, w.nr);
  return std::isfinite(x) && std::isfinite(y);
}

float near_centre(float lon) {
  const float c = MAPCTR.FLON;
  if (lon - c > 180.0f) lon -= 360.0f;
  if (c - lon > 180.0f) lon += 360.0f;
  return lon;
}

bool inside(float x, float y) { return x > -0.001f && x < 1.001f && y > -0.001f && y < 1.001f; }

void set_style(int s) {
  if (plot::surface().drawing_style) plot::surface().drawing_style(s);
}

void rgb_mode() {
  if (kit::started()) kit::set_colour_model(24);
}

// The pen calls one outline file made for one projection and window.  A
// run draws the same background more than once (the file is opened, then
// every display draws the map again): the outline is read and projected the
// first time and its pen calls replayed after, while nothing they depend on
// has changed (the file, the navigation, the window and the stride).
struct OutlineDrawing {
  std::string path;
  long long size = -1, mtime_ns = 0;
  std::vector<double> key;
  std::vector<float> xs, ys;
  std::vector<signed char> pens;
};

std::vector<double> outline_key(const OutlineVariant& v, int stride, const DrawWin& w) {
  std::vector<double> k = {static_cast<double>(v.width), v.scale, static_cast<double>(v.T),
                           static_cast<double>(v.O), static_cast<double>(v.endmark),
                           static_cast<double>(stride), w.offx, w.offy,
                           static_cast<double>(w.nc), static_cast<double>(w.nr), MAPCTR.FLON,
                           SUBWIN.XLLFT, SUBWIN.YLLFT, SUBWIN.XURHT, SUBWIN.YURHT,
                           static_cast<double>(DSPSET.IXWST), static_cast<double>(DSPSET.IYSTH),
                           static_cast<double>(CSTMAP.LCSTMAP)};
  const std::vector<double> nav = map_nav().key();
  k.insert(k.end(), nav.begin(), nav.end());
  return k;
}

bool file_stamp(const std::string& path, long long& size, long long& mtime_ns) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  size = static_cast<long long>(st.st_size);
  mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

std::vector<OutlineDrawing>& outline_drawings() {
  static std::vector<OutlineDrawing> c;
  return c;
}

// a few outline files per map: keep the latest drawings of each
void remember_outline(OutlineDrawing&& d) {
  auto& cache = outline_drawings();
  if (cache.size() >= 8) cache.erase(cache.begin());
  cache.push_back(std::move(d));
}

// The outline drawings kept between runs (working folder).
constexpr const char* kOutlineCacheFile = "MAPOUTLN.CCH";
// The pixels the outlines of a window paint, kept between runs (working
// folder).
constexpr const char* kOutlinePixelsFile = "MAPPIXEL.CCH";

// The outlines' strokes of one map drawing: their pixels laid from the
// kept file when an earlier run painted the very same strokes, painted
// (and kept) otherwise; the window's pixels are the same either way.
class KeptOutlinePixels {
 public:
  KeptOutlinePixels() {
    if (kit::started()) {
      kit::begin_kept_strokes(resolve(kOutlinePixelsFile));
      open_ = true;
    }
  }
  ~KeptOutlinePixels() {
    if (open_) kit::end_kept_strokes();
  }
  KeptOutlinePixels(const KeptOutlinePixels&) = delete;
  KeptOutlinePixels& operator=(const KeptOutlinePixels&) = delete;

 private:
  bool open_ = false;
};

// Says once why the outline cache file was not used (a file of another
// build, damaged, too large to be a cache, or not a plain file); a reason
// of "" lets the next one be said again.
void say_cache_refused(const std::string& why) {
  static std::string said;
  if (why == said) return;
  said = why;
  if (!why.empty()) logline("MAP CACHE NOT USED: " + resolve(kOutlineCacheFile) + ": " + why);
}

// Outline drawing of one file (held: the cache file as read for the map's
// other outline files).
void draw_outline(const std::string& path, const OutlineVariant& v, int stride, const DrawWin& w,
                  outline_cache::Held& held) {
  logline(path);
  const std::string file = resolve(path);
  OutlineDrawing d;
  d.path = file;
  const bool stamped = file_stamp(file, d.size, d.mtime_ns);
  // the same file drawn in the same window by an earlier run: its pen calls
  // from the cache file (keyed by the file's contents, not only its stamp)
  outline_cache::Drawing kept;
  bool hashed = false;
  if (stamped) {
    d.key = outline_key(v, stride, w);
    for (const OutlineDrawing& c : outline_drawings()) {
      if (c.path == d.path && c.size == d.size && c.mtime_ns == d.mtime_ns && c.key == d.key) {
        for (std::size_t i = 0; i < c.pens.size(); ++i) PLOTMP(c.xs[i], c.ys[i], c.pens[i]);
        return;
      }
    }
    kept.key = d.key;
    kept.path = d.path;
    kept.size = d.size;
    kept.mtime_ns = d.mtime_ns;
    hashed = kit::kept::enabled() && outline_cache::file_hash(file, kept.contents);
    const bool found = hashed && outline_cache::find(resolve(kOutlineCacheFile), kept, &held);
    say_cache_refused(held.why);
    if (found) {
      for (std::size_t i = 0; i < kept.pens.size(); ++i) PLOTMP(kept.xs[i], kept.ys[i], kept.pens[i]);
      d.xs = std::move(kept.xs);
      d.ys = std::move(kept.ys);
      d.pens = std::move(kept.pens);
      remember_outline(std::move(d));
      return;
    }
  }
  PolylineBuilder pb([&d](float x, float y, int pen) {
    d.xs.push_back(x);
    d.ys.push_back(y);
    d.pens.push_back(static_cast<signed char>(pen));
    PLOTMP(x, y, pen);
  });
  // each record is drawn as it is read: the file's points are never held
  // all at once
  bool brk = false;
  std::vector<float> lat, lon, xs, ys;
  const auto draw_record = [&](const std::vector<OutlinePoint>& r) {
    const int n = static_cast<int>(r.size());
    if (stride < 2) {
      // every point is drawn: the record is projected as one list
      const auto un = static_cast<std::size_t>(n);
      lat.resize(un);
      lon.resize(un);
      xs.resize(un);
      ys.resize(un);
      for (std::size_t k = 0; k < un; ++k) {
        lat[k] = r[k].lat;
        lon[k] = near_centre(r[k].lon);
      }
      mapnav::to_map(lat.data(), lon.data(), xs.data(), ys.data(), n);
      for (std::size_t k = 0; k < un; ++k) {
        float x = xs[k] + w.offx, y = ys[k] + w.offy;
        CTRANS(&x, &y, 1, w.nc, w.nr);
        if (!(std::isfinite(x) && std::isfinite(y))) x = y = 9.9e31f;
        brk = pb.add(x, y, r[k].eol);
      }
      return;
    }
    for (int k = 1; k <= n; ++k) {
      const OutlinePoint& p = r[k - 1];
      if (!(p.eol || k % stride == 1 || stride < 2 || k == n || brk)) continue;
      float x, y;
      if (!to_plot(w, p.lat, near_centre(p.lon), x, y)) {
        x = y = 9.9e31f;  // a point the projection cannot place: far outside
      }
      brk = pb.add(x, y, p.eol);
    }
  };
  if (!stamped || !for_each_outline_record(file, v, draw_record)) {
    logline("ERROR - MAPFILE " + path + " NOT FOUND");
    // nobody can answer a box in automatic mode: the map goes on without it
    if (!LAUTOMODE) g_map_hooks.msgbox("Error", "ERROR - MAPFILE NOT FOUND");
    return;
  }
  pb.drop();
  // kept for later runs unless the file changed while it was read
  long long size_after = -1, mtime_after = 0;
  if (hashed && file_stamp(file, size_after, mtime_after) && size_after == d.size && mtime_after == d.mtime_ns) {
    kept.xs = d.xs;
    kept.ys = d.ys;
    kept.pens = d.pens;
    if (!outline_cache::store(resolve(kOutlineCacheFile), kept, &held) && !held.why.empty()) {
      say_cache_refused("");
      logline("MAP OUTLINE CACHE NOT WRITTEN: " + resolve(kOutlineCacheFile) + ": " + held.why);
    }
  }
  remember_outline(std::move(d));
}

}  // namespace

// Only the tests call it: test reset: the outline cache tests draw a window
// as a new run draws it with it.
void forget_outline_drawings() { outline_drawings().clear(); }

// ---------------------------------------------------------------- outline files
void decode_lat_code(long code, const OutlineVariant& v, long& value, bool& eol) {
  eol = std::labs(code) >= v.T;
  value = code;
  if (eol) {
    if (value > 0) value -= v.O;
    if (value < 0) value += v.O;
  }
}

bool for_each_outline_record(const std::string& path, const OutlineVariant& v,
                             const std::function<void(const std::vector<OutlinePoint>&)>& each) {
  // the larger files are read in a few large pieces, not in pieces of 4 KB
  // (the C library takes a buffer size only with the buffer itself; the
  // buffer outlives the stream)
  std::vector<char> iobuf(1u << 16);
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  std::setvbuf(f.get(), iobuf.data(), _IOFBF, iobuf.size());
  std::vector<unsigned char> buf(static_cast<std::size_t>(v.reclen()));
  auto get = [&](int idx) -> long {
    const unsigned char* p = buf.data() + static_cast<std::size_t>(idx) * v.width;
    return v.width == 2 ? static_cast<long>(le::get_i16(p)) : static_cast<long>(le::get_i32(p));
  };
  std::vector<OutlinePoint> pts;
  pts.reserve(250);
  while (std::fread(buf.data(), 1, buf.size(), f.get()) == buf.size()) {
    if (get(0) == v.endmark) break;
    pts.clear();
    for (int k = 0; k < 250; ++k) {
      const long lc = get(2 * k);
      if (lc == v.endmark) break;
      long lat = 0;
      bool eol = false;
      decode_lat_code(lc, v, lat, eol);
      OutlinePoint p;
      p.lat = static_cast<float>(lat * v.scale);
      p.lon = static_cast<float>(get(2 * k + 1) * v.scale);
      p.eol = eol;
      pts.push_back(p);
    }
    each(pts);
  }
  return true;
}

bool read_outline_file(const std::string& path, const OutlineVariant& v,
                       std::vector<std::vector<OutlinePoint>>& records) {
  records.clear();
  return for_each_outline_record(path, v, [&records](const std::vector<OutlinePoint>& r) { records.push_back(r); });
}

// ---------------------------------------------------------------- polylines
void PolylineBuilder::flush() {
  if (buf_.size() >= 2) {
    out_(buf_[0].first, buf_[0].second, 3);
    for (std::size_t i = 1; i < buf_.size(); ++i) out_(buf_[i].first, buf_[i].second, 2);
  }
  buf_.clear();
}

bool PolylineBuilder::add(float x, float y, bool eol) {
  bool brk = false;
  if (!buf_.empty()) {
    const auto [px, py] = buf_.back();
    const bool jump = std::fabs(x - px) > 0.6f;
    const bool invisible = (px > 1 && x > 1) || (px < 0 && x < 0) || (py > 1 && y > 1) ||
                           (py < 0 && y < 0) || (px > 1 && x < 0) || (px < 0 && x > 1) ||
                           (py > 1 && y < 0) || (py < 0 && y > 1);
    if (jump || invisible) {
      flush();
      brk = jump;
    }
  }
  buf_.push_back({x, y});
  if (eol) {
    flush();
    return true;
  }
  if (buf_.size() >= 249) {
    // the segment from the 249th point to the next one is not drawn
    flush();
    return true;
  }
  return brk;
}

// ---------------------------------------------------------------- map list
void MAPFILEREAD(std::vector<MapListEntry>& entries, int& error) {
  entries.clear();
  std::string name = "USER\\MAPFILE.DAT";
  if (MAPRDST.IMAPRD != 0) {
    name = "USER\\" + std::string(MAPRDST.CMAPRD.view()) + ".DAT";
    MAPRDST.IMAPRD = 0;
    MAPRDST.CMAPRD = "";
  }
  std::ifstream in(resolve(name));
  if (!in) {
    std::fputs(" ****ERROR OPENING MAPFILE\n", stdout);
    logline(" ****ERROR OPENING MAPFILE");
    error = 1;
    return;
  }
  error = 0;
  kit::str::skip_bom(in);
  std::string line;
  int count = 0;
  for (int ln = 0; ln < 200 && std::getline(in, line); ++ln) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 80) line.resize(80);
    if (!line.empty() && line[0] == '!') continue;
    if (line.find_first_not_of(" \t") == std::string::npos) break;
    ++count;
    if (count > 20) {
      logline(" ****MAPFILE: MORE THAN 20 MAPS, IGNORED: " + std::string(rtrim(line)));
      continue;
    }
    std::istringstream ws(line);
    MapListEntry e;
    std::string file, colour;
    ws >> file >> colour;
    if (!colour.empty()) {
      if (colour.size() > 20) colour.resize(20);
      e.colour = colour;
      e.has_colour = count;
      int wdt = 1, sty = 0;
      if (ws >> wdt) e.width = wdt;
      if (ws >> sty) e.style = sty;
    }
    e.path = "MAPFIL\\" + file;
    FilePtr f(std::fopen(resolve(e.path).c_str(), "rb"));
    if (!f) {
      logline(" ****ERROR OPENING MAPFILE " + e.path);
    } else {
      unsigned char b[4];
      if (std::fread(b, 1, 4, f.get()) != 4) {
        logline(" ****ERROR READING PARMETERS FROM MAPFILE");
        entries.push_back(e);
        continue;
      }
      if (le::get_i32(b) == 9999999) e.hires = 1;
    }
    entries.push_back(e);
  }
}

// ---------------------------------------------------------------- degree labels
namespace {

struct Glyph {
  char c;
  std::vector<int> s;
};
const std::vector<Glyph>& glyphs() {
  static const std::vector<Glyph> t = {
      {'-', {-4, 44}},
      {'+', {-4, 44, -22, 26}},
      {'0', {-8, 48, 40, 0, 8}},
      {'1', {-20, 28}},
      {'2', {-8, 48, 44, 4, 0, 40}},
      {'3', {-8, 48, 44, 4, 44, 40, 0}},
      {'4', {-8, 4, 44, 48, 40}},
      {'5', {-48, 8, 4, 44, 40, 0}},
      {'6', {-8, 0, 40, 44, 4}},
      {'7', {-8, 48, 40}},
      {'8', {-8, 48, 44, 4, 44, 40, 0, 8}},
      {'9', {-4, 8, 48, 44, 40, 44, 4}},
      {'N', {-68, 60, 8, 0}},
      {'S', {-68, 8, 4, 64, 60, 0}},
      {'E', {-68, 8, 4, 44, 4, 0, 60, 0}},
      {'W', {-8, 0, 34, 60, 68}},
  };
  return t;
}

std::vector<MapLabelBox>& degree_boxes() {
  static std::vector<MapLabelBox> b;
  return b;
}

}  // namespace

bool on_section_line(float x1, float y1, float x2, float y2) {
  if ((CDSPKND != 'X' && CDSPKND != 'T') || SECTLINES.LINEKIND != section_kind()) return false;
  return std::any_of(SECTLINES.LINEX.begin(), SECTLINES.LINEX.end(), [&](float x) { return x1 < x && x < x2; }) ||
         std::any_of(SECTLINES.LINEY.begin(), SECTLINES.LINEY.end(), [&](float y) { return y1 < y && y < y2; });
}

bool on_map_label(float x1, float y1, float x2, float y2) {
  if (MAPSTA.IVIEWKND != 1) return false;
  for (const MapLabelBox& b : degree_boxes())
    if (x1 < b.x2 && b.x1 < x2 && y1 < b.y2 && b.y1 < y2) return true;
  return false;
}

std::string degree_label_text(float value, int kind) {
  double v = fmod360(static_cast<double>(value) + 3600.0);
  if (v < 0) v += 360.0;
  if (v > 180.0) v -= 360.0;
  const int n = static_cast<int>(std::fabs(v) + 0.5);
  std::string t(9, ' ');
  t[8] = '0';
  if (n == 180) {
    t = "      180";
  } else if (n >= 1 && n <= 179) {
    char b[16];
    std::snprintf(b, sizeof b, "%9d", 10 * n);
    t = b;
    t[8] = kind == 2 ? (v >= 0 ? 'W' : 'E') : (v >= 0 ? 'N' : 'S');
  }
  return t;
}

void PLDGMP(float x, float y, float value, float size, int kind, int device) {
  const std::string t = degree_label_text(value, kind);
  const int first = static_cast<int>(t.find_first_not_of(' ')) + 1;  // 1-based
  float s = std::max(size, 0.005f);
  float w = s * 0.6f * 0.25f, h = w * 1.1f;
  // On the screen and in saved pictures a label keeps the size it has in a
  // window of about 1366 by 716 pixels however large the window: glyph
  // cells at most 1.5 by 1.25 pixels (6 by 10 pixels a character, 10
  // apart), as the other texts of the map keep their pixel size.
  if (device != 2) {
    constexpr float kMaxCellWide = 1.5f, kMaxCellHigh = 1.25f;
    const float per_x = plot::user_to_pixel_x(1.0f), per_y = plot::user_to_pixel_y(1.0f);
    if (per_x > 0.0f && w * per_x > kMaxCellWide) {
      w = kMaxCellWide / per_x;
      s = w / (0.6f * 0.25f);
    }
    if (per_y > 0.0f && h * per_y > kMaxCellHigh) h = kMaxCellHigh / per_y;
    // solid strokes, whatever the graticule's own line style
    map_stroke_style(0);
  }
  float x0 = x - (10 - first) * s * 0.5f;
  const float y0 = y - h;
  const bool letter = t[8] >= 'A' && t[8] <= 'Z';
  MapLabelBox box{1e30f, 1e30f, -1e30f, -1e30f};
  for (int pos = first; pos <= 9; ++pos) {
    const char ch = t[static_cast<std::size_t>(pos - 1)];
    for (const Glyph& g : glyphs()) {
      if (g.c != ch) continue;
      for (int c : g.s) {
        const int a = c < 0 ? -c : c;
        const float px = x0 + (a / 10) * w, py = y0 + (a % 10) * h;
        const int pen = c < 0 ? 3 : 2;
        if (device == 2) {
          g_plotmapselect(px, py, pen);
        } else {
          PLOTMP(px, py, pen);
        }
        box = {std::min(box.x1, px), std::min(box.y1, py), std::max(box.x2, px), std::max(box.y2, py)};
      }
    }
    x0 += s;
    if (pos == 8 && letter) x0 += w * 0.5f * 0.3f;
  }
  if (device != 2) {
    map_stroke_style(COLTAB.ILLPAT);
    if (box.x1 <= box.x2) degree_boxes().push_back(box);
  }
}

GraticuleParams graticule_params(double range) {
  GraticuleParams p{};
  p.G = range <= 39.9 ? 5 : (range > 79.9 ? 20 : 10);
  p.K = std::max(1, static_cast<int>(range / 50.0));
  p.S = std::max(1, p.G / 10);
  if (p.G == 5) {
    p.M = 10;
    p.Q = 3;
  } else {
    p.M = p.G;
    p.Q = p.G / 2;
  }
  return p;
}

// ---------------------------------------------------------------- background
namespace {

// What a plan background is drawn from beyond its window (plan_key): the
// maps listed with their colours and pens, the map colours and line
// styles, the window drawn in and where its units fall.
std::string background_inputs(const std::vector<MapListEntry>& list, int nmaps) {
  std::string t;
  auto add = [&t](double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.17g ", v);
    t += b;
  };
  add(nmaps);
  for (const MapListEntry& e : list) {
    t += e.path + '|' + e.colour + '|';
    add(e.width);
    add(e.style);
    add(e.has_colour);
    add(e.hires);
  }
  for (int v : {COLTAB.ILLCLR, COLTAB.ISTLCLR, COLTAB.IBKGCLR, COLTAB.IMPTCLR, COLTAB.ILLPAT, COLTAB.ISTPAT,
                COLTAB.ISCPAT, PANELS.IWINCUR})
    add(v);
  if (kit::started()) {
    double px = 0, py = 0;
    for (double u : {0.0, 1.0}) {
      kit::units_to_pixels(u, u, px, py);
      add(px);
      add(py);
    }
  }
  return t;
}

}  // namespace

namespace {

// The graticule's spacings for the latitudes the window spans (sampled on
// 13 rows across it).
GraticuleParams window_graticule(int ixw, int ixe, int iys, int iyn) {
  float hi = -9999.0f, lo = 9999.0f;
  const float x0 = ixw - mapnav::pole_i(), y0 = iys - mapnav::pole_j();
  const float dy = (iyn - iys) / 12.0f;
  for (int r = 1; r <= 13; ++r) {
    const bool wide = (r - 1) % 3 == 0;
    const int np = wide ? 37 : 12;
    const float dx = (ixe - ixw) / static_cast<float>(wide ? 36 : 11);
    for (int k = 0; k < np; ++k) {
      float la, lo2;
      mapnav::from_map(x0 + k * dx, y0 + (r - 1) * dy, la, lo2);
      if (!std::isfinite(la)) continue;
      hi = std::max(hi, la);
      lo = std::min(lo, la);
    }
  }
  if (hi > 70.0f) hi = 90.01f;
  if (lo < -70.0f) lo = -90.01f;
  return graticule_params(hi - lo);
}

// The outline files the background is drawn from (the list of the standard
// map, or the one map file), and whether the saved background of the same
// inputs can stand: false when it is drawn again.
struct Outlines {
  std::vector<MapListEntry> list;
  bool listmode = false, single = false, kept = false;
  std::string inputs;
  int count() const { return listmode ? static_cast<int>(list.size()) : (single ? 1 : 0); }
};

void choose_outlines(Outlines& o) {
  std::vector<MapListEntry>& list = o.list;
  bool &listmode = o.listmode, &single = o.single, &kept = o.kept;
  std::string& inputs = o.inputs;
  MAPSTA.IBGLYR = 1;
  listmode = MAPFLG.LSTDMAP && !MAPFLG.LHIRES;
  single = MAPFLG.LHIRES;
  if (listmode) {
    int err = 0;
    MAPFILEREAD(list, err);
    if (err != 0) {
      MAPFLG.LHIRES = true;
      MAPFLG.LSTDMAP = false;
      MAPDEF.CMAPFIL = "MAPFIL\\WORLD.MAP";
      listmode = false;
      single = true;
    }
  }
  inputs = background_inputs(list, o.count());
  kept = MAPSTA.IVIEWKND == 1 && kit::started() && !MAPSTA.LAREA && !MAPSTA.LXSIMG && !MAPSTA.LTSIMG &&
         plan_background_current(inputs);
  if (kept) MAPSTA.IBGLYR = 3;  // where the drawing leaves it
}

// The coast and border outlines, each file in its pen.
void draw_outlines(const Outlines& o, const GraticuleParams& gp, const DrawWin& w) {
  const std::vector<MapListEntry>& list = o.list;
  const bool listmode = o.listmode;
  const int nmaps = o.count();
  outline_cache::Held held;  // the cache file, read once for the whole list
  for (int m = 0; m < nmaps; ++m) {
    // the largest outline file bounds the cache file's size
    long long size = -1, mtime = 0;
    const std::string path = listmode ? list[static_cast<std::size_t>(m)].path : std::string(MAPDEF.CMAPFIL.trimmed());
    if (file_stamp(resolve(path), size, mtime)) held.largest_outline = std::max(held.largest_outline, size);
  }
  const KeptOutlinePixels pixels;
  for (int m = 0; m < nmaps; ++m) {
    rgb_mode();
    select_colour_number(COLTAB.ISTLCLR);
    set_style(COLTAB.ISTPAT);
    std::string path = std::string(MAPDEF.CMAPFIL.trimmed());
    OutlineVariant v = kSingleMap;
    if (listmode) {
      const MapListEntry& e = list[static_cast<std::size_t>(m)];
      path = e.path;
      if (e.has_colour > 0 && kit::started()) {
        kit::set_colour_model(8);
        kit::set_colour_name(e.colour);
        kit::set_line_style(e.style);
        kit::set_line_width(std::max(1, e.width));
      } else {
        select_colour_number(COLTAB.ISTLCLR);
        set_style(COLTAB.ISTPAT);
        if (kit::started()) kit::set_line_width(1);
      }
      v = e.hires ? kHiResMap : kListMap;
    } else if (kit::started()) {
      kit::set_line_width(1);
    }
    draw_outline(path, v, gp.K, w, held);
    if (kit::started()) kit::set_line_width(1);
  }
  rgb_mode();
  PLOTMP(999, 999, 999);
}

// The dotted graticule and its degree labels.
void draw_graticule(const GraticuleParams& gp, const DrawWin& w) {
  MAPSTA.IBGLYR = 2;
  degree_boxes().clear();
  select_colour_number(COLTAB.ILLCLR);
  set_style(COLTAB.ILLPAT);
  bool first = true;
  auto dot = [&first](float x, float y) {
    PLOTMP(x, y, first ? 0 : 4);
    first = false;
  };
  float plx = 9999, ply = 9999;  // previous longitude label
  const int G = gp.G, S = gp.S, M = gp.M, Q = gp.Q;
  for (int i = 0; i < (G + 360) / G; ++i) {
    const int lam = -180 + i * G;
    const float lamn = near_centre(static_cast<float>(lam));
    float cx = 9999, cy = 9999;  // current dot position
    for (int sgi = 0; sgi < (G + 160) / G; ++sgi) {
      const int pa = -80 + sgi * G;
      const float pb = std::min(pa + G, 90);
      float xa, ya, xb, yb;
      mapnav::to_map(static_cast<float>(pa), lamn, xa, ya);
      mapnav::to_map(pb, lamn, xb, yb);
      for (int d = 0; d < G / S; ++d) {
        const int phi = pa + d * S;
        if (phi <= 80) {
          const float t = static_cast<float>(phi - pa) / G;
          float x = xa + (xb - xa) * t + w.offx, y = ya + (yb - ya) * t + w.offy;
          CTRANS(&x, &y, 1, w.nc, w.nr);
          if (std::isfinite(x) && std::isfinite(y)) {
            cx = x;
            cy = y;
            if (inside(x, y)) dot(x, y);
          }
        }
        const int aphi = std::abs(phi), alam = std::abs(lam);
        const int mult = (1 + (phi * phi) / 1600) * M;
        if (((aphi % M == Q) && alam % mult == 0) || alam == 180) {
          if (inside(cx, cy)) {
            const float dd = (cx - plx) * (cx - plx) + (cy - ply) * (cy - ply);
            if (dd > 0.08f) {
              PLDGMP(cx, cy, static_cast<float>(lam), 0.007f, 2, 1);
              plx = cx;
              ply = cy;
            }
          }
        }
      }
    }
  }
  float ptx = 9999, pty = 9999;  // previous latitude label
  for (int j = 0; j < (G + 160) / G; ++j) {
    const int phi = -80 + j * G;
    for (int i = 0; i < (S + 360) / S; ++i) {
      const int lam = -180 + i * S;
      if (lam % G == 0) continue;
      float x, y;
      if (!to_plot(w, static_cast<float>(phi), near_centre(static_cast<float>(lam)), x, y))
        continue;
      if (!inside(x, y)) continue;
      dot(x, y);
      if (std::abs(lam) % M == Q && std::abs(phi) % M == 0) {
        const float dd = (x - ptx) * (x - ptx) + (y - pty) * (y - pty);
        if (dd > 0.08f) {
          PLDGMP(x, y, static_cast<float>(phi), 0.007f, 1, 1);
          ptx = x;
          pty = y;
        }
      }
    }
  }
  PLOTMP(999, 999, 999);
}

// Section marks: the line of the cross section and the cross at the point
// of the time section defined, on every map drawn after them.
void draw_section_marks(const DrawWin& w) {
  MAPSTA.IBGLYR = 3;
  const bool cross_line = DSPSTA.LXSDEF && SECTDEF.XLAT1 <= 90.0f;
  const bool time_point = DSPSTA.LTSDEF && SECTDEF.TLAT <= 90.0f;
  // A map without marks leaves an empty mark layer, so that the marks of
  // an earlier map (of this run or of one before it) are not laid over it.
  if (!cross_line && !time_point) PLOTMP(999, 999, -999);
  if (cross_line) {
    rgb_mode();
    select_colour_number(COLTAB.IMPTCLR);
    set_style(COLTAB.ISCPAT);
    float x1, y1, x2, y2;
    to_plot(w, SECTDEF.XLAT1, near_centre(SECTDEF.XLON1), x1, y1);
    to_plot(w, SECTDEF.XLAT2, near_centre(SECTDEF.XLON2), x2, y2);
    PLOTMP(x1, y1, -3);
    PLOTMP(x2, y2, 2);
    if (SECTDEF.ITIMST < 2 && SECTDEF.TLAT >= 90.0f) PLOTMP(999, 999, 999);
  }
  if (time_point) {
    float xc, yc;
    to_plot(w, SECTDEF.TLAT, near_centre(SECTDEF.TLON), xc, yc);
    PLOTMP(xc, yc - 0.012f, -3);
    PLOTMP(xc, yc, 2);
    PLOTMP(xc, yc + 0.012f, 3);
    PLOTMP(xc, yc, 2);
    PLOTMP(xc - 0.008f, yc, 3);
    PLOTMP(xc, yc, 2);
    PLOTMP(xc + 0.008f, yc, 3);
    PLOTMP(xc, yc, 2);
    PLOTMP(999, 999, 999);
  }
}

}  // namespace

void QCNMP1() {
  if (g_trace) logline("qcnmp1 start");
  // The map has its own pens; the display's pen ("LNW3") is back in force
  // for the contours drawn over the map.
  const int display_width = kit::started() ? kit::line_width() : 1;
  const int ixw = SUBAUX.IXWST, ixe = SUBAUX.IXEST, iys = SUBAUX.IYSTH, iyn = SUBAUX.IYNTH;
  const bool empty = ixw == 0 && ixe == 0 && iys == 0 && iyn == 0;
  DrawWin w;
  GraticuleParams grat{};
  Outlines outlines;
  if (!empty) {
    IPLTWIN = {iys, iyn, ixw, ixe};
    w.offx = mapnav::pole_i() - ixw;
    w.offy = mapnav::pole_j() - iys;
    w.nc = ixe - ixw + 1;
    w.nr = iyn - iys + 1;
    grat = window_graticule(ixw, ixe, iys, iyn);
    choose_outlines(outlines);
  }
  if (!empty && !outlines.kept) {
    plan_background_drawing_begins();
    draw_outlines(outlines, grat, w);
    draw_graticule(grat, w);
    draw_section_marks(w);
  }
  // tail: the image is saved after an "AREA" word or for a section, and
  // also whenever a plan view has no saved background for this window yet
  // (first display after opening a file, new grid, other window), so that
  // DUMPMP never lays a missing or stale map under the display.
  const bool plan_needed = MAPSTA.IVIEWKND == 1 && !empty && kit::started() && !plan_background_valid();
  if (MAPSTA.LAREA || MAPSTA.LXSIMG || MAPSTA.LTSIMG || plan_needed) {
    CDSPKND = 'M';
    XFERMAP(1);
  }
  if (!empty && !outlines.kept) plan_background_drawing_ends(outlines.inputs);
  MAPSTA.LTSIMG = false;
  g_map_hooks.clrscrn();
  rgb_mode();
  select_colour_number(COLTAB.ISTLCLR);
  set_style(COLTAB.ISTPAT);
  if (kit::started()) kit::set_line_width(display_width);
  if (g_trace) logline("qcnmp1 end");
}

}  // namespace zv

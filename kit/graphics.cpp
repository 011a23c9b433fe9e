// Drawing in user units on the selected window's Cairo image surface.
//
// Points are snapped to pixel centres (a pixel device), lines are clipped in
// double precision before they reach Cairo (whose fixed-point coordinates
// cannot take far-away points), consecutive line_to calls are stroked as one
// path so dash patterns run on along a polyline.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/internal.h"
#include "kit/keptfile.h"

namespace kit {
namespace detail {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
// Buffers from this size on are mapped on their own (huge pages).
constexpr std::size_t kMapFrom = 1u << 20;
}  // namespace

PixelBuffer::PixelBuffer(std::size_t bytes) {
  if (bytes == 0) return;
  if (bytes >= kMapFrom) {
    // Whole huge pages, aligned to a huge page: map one page more and cut
    // the mapping to the aligned part.
    const std::size_t want = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t span = want + kHugePage;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
      const auto base = reinterpret_cast<std::uintptr_t>(m);
      const std::uintptr_t aligned = (base + kHugePage - 1) / kHugePage * kHugePage;
      if (aligned > base) munmap(m, aligned - base);
      const std::uintptr_t end = base + span, used_end = aligned + want;
      if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
#ifdef MADV_HUGEPAGE
      madvise(reinterpret_cast<void*>(aligned), want, MADV_HUGEPAGE);  // advice only: may be refused
#endif
      map_ = reinterpret_cast<void*>(aligned);
      map_bytes_ = want;
      p_ = static_cast<unsigned char*>(map_);
      bytes_ = bytes;
      return;
    }
  }
  p_ = static_cast<unsigned char*>(std::calloc(bytes, 1));
  if (p_) bytes_ = bytes;
}

void PixelBuffer::release() {
  if (map_) munmap(map_, map_bytes_);
  else std::free(p_);
  p_ = nullptr;
  map_ = nullptr;
  bytes_ = map_bytes_ = 0;
}

PixelBuffer::~PixelBuffer() { release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& o) noexcept
    : p_(std::exchange(o.p_, nullptr)),
      bytes_(std::exchange(o.bytes_, 0)),
      map_(std::exchange(o.map_, nullptr)),
      map_bytes_(std::exchange(o.map_bytes_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& o) noexcept {
  if (this != &o) {
    release();
    p_ = std::exchange(o.p_, nullptr);
    bytes_ = std::exchange(o.bytes_, 0);
    map_ = std::exchange(o.map_, nullptr);
    map_bytes_ = std::exchange(o.map_bytes_, 0);
  }
  return *this;
}

Surface::Surface(int width, int height) : w(width), h(height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  if (stride > 0 && height > 0) buf = PixelBuffer(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
  s = buf.data() ? cairo_image_surface_create_for_data(buf.data(), CAIRO_FORMAT_RGB24, width, height, stride)
                 : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    s = nullptr;
    w = h = 0;
    return;
  }
  cr_ = cairo_create(s);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

Surface::~Surface() {
  will_change();  // pictures still reading these pixels take them now
  if (cr_) cairo_destroy(cr_);
  if (s) cairo_surface_destroy(s);
}

const uint32_t* Surface::read_row(int y) const {
  settle_held_strokes();
  const unsigned char* d = cairo_image_surface_get_data(s);
  return reinterpret_cast<const uint32_t*>(d + static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
}

void Surface::take_waiting() {
  // each picture leaves the list as it settles
  while (!waiting.empty()) waiting.back()->settle();
}

void area_px(const Window& w, int& x0, int& y0, int& aw, int& ah) {
  int W = w.surf->w, H = w.surf->h;
  // Asked for at every point drawn, nearly always for the same area: the
  // last answer is kept with what it was made from.
  struct Last {
    int W = -1, H = -1;
    double ax1 = 0, ax2 = 0, ay1 = 0, ay2 = 0;
    int x0 = 0, y0 = 0, aw = 0, ah = 0;
  };
  static Last last;
  if (last.W == W && last.H == H && last.ax1 == w.g.ax1 && last.ax2 == w.g.ax2 && last.ay1 == w.g.ay1 &&
      last.ay2 == w.g.ay2) {
    x0 = last.x0;
    y0 = last.y0;
    aw = last.aw;
    ah = last.ah;
    return;
  }
  x0 = static_cast<int>(std::lround(w.g.ax1 * W));
  int x1 = static_cast<int>(std::lround(w.g.ax2 * W));
  y0 = static_cast<int>(std::lround((1.0 - w.g.ay2) * H));
  int y1 = static_cast<int>(std::lround((1.0 - w.g.ay1) * H));
  x0 = std::clamp(x0, 0, W);
  x1 = std::clamp(x1, 0, W);
  y0 = std::clamp(y0, 0, H);
  y1 = std::clamp(y1, 0, H);
  aw = std::max(0, x1 - x0);
  ah = std::max(0, y1 - y0);
  last = {W, H, w.g.ax1, w.g.ax2, w.g.ay1, w.g.ay2, x0, y0, aw, ah};
}

namespace {

constexpr double kFar = 1.0e6;

// The pending polyline (device pixel centres of the current window).
struct Pending {
  int window = -1;
  std::vector<std::array<double, 2>> pts;
};
Pending& pend() {
  static Pending p;
  return p;
}

struct Dev {
  Window* w = nullptr;
  int x0 = 0, y0 = 0, aw = 0, ah = 0;
};

bool dev(Dev& d) {
  d.w = cur();
  if (!d.w) {
    set_error(kErrNoWindow, "no window selected");
    return false;
  }
  area_px(*d.w, d.x0, d.y0, d.aw, d.ah);
  return d.aw > 0 && d.ah > 0;
}

// User units -> continuous pixels from the area's bottom-left (y up).
void to_px(const Window& w, int aw, int ah, double x, double y, double& px, double& py) {
  double dx = w.g.ux2 - w.g.ux1, dy = w.g.uy2 - w.g.uy1;
  px = dx != 0 ? (x - w.g.ux1) / dx * aw : 0;
  py = dy != 0 ? (y - w.g.uy1) / dy * ah : 0;
}

// floor() of a value within +-kFar, without a call into the maths
// library (asked for twice at every point drawn).  It gives +0 for -0,
// which adds to a pixel position as -0 does.
double floor_near(double v) {
  const auto t = static_cast<double>(static_cast<long long>(v));
  return t > v ? t - 1.0 : t;
}

// Continuous pixels -> surface coordinates of the pixel centre.
std::array<double, 2> to_dev(const Dev& d, double px, double py) {
  px = std::clamp(std::isfinite(px) ? px : kFar, -kFar, kFar);
  py = std::clamp(std::isfinite(py) ? py : kFar, -kFar, kFar);
  double col = floor_near(px);
  if (col == d.aw) col = d.aw - 1;  // the right edge (x = 1) is the last column
  double r = floor_near(py);
  if (r == d.ah) r = d.ah - 1;  // the top edge
  double row = d.ah - 1 - r;
  return {d.x0 + col + 0.5, d.y0 + row + 0.5};
}

std::array<double, 2> user_dev(const Dev& d, double x, double y) {
  double px, py;
  to_px(*d.w, d.aw, d.ah, x, y, px, py);
  return to_dev(d, px, py);
}

void set_source(cairo_t* cr, int c) {
  cairo_set_source_rgb(cr, red_of(c) / 255.0, green_of(c) / 255.0, blue_of(c) / 255.0);
}

void clip_area(cairo_t* cr, const Dev& d) {
  cairo_reset_clip(cr);
  cairo_rectangle(cr, d.x0, d.y0, d.aw, d.ah);
  cairo_clip(cr);
}

// Dash patterns of the drawing styles 1..10 (on, off, ... in pixels).
void set_dash(cairo_t* cr, int style, int width) {
  static const std::vector<double> pats[11] = {
      {},                       // 0 solid
      {6, 4},                   // 1 dashed
      {1, 3},                   // 2 dotted
      {8, 3, 1, 3},             // 3 dash-dot
      {12, 6},                  // 4 long dash
      {8, 3, 1, 3, 1, 3},       // 5 dash-dot-dot
      {3, 3},                   // 6 short dash
      {16, 4, 4, 4},            // 7 long-short
      {1, 6},                   // 8 sparse dots
      {12, 3, 1, 3, 1, 3, 1, 3},// 9 dash and three dots
      {20, 8}};                 // 10 very long dash
  if (style <= 0 || style > 10) {
    cairo_set_dash(cr, nullptr, 0, 0);
    return;
  }
  std::vector<double> p = pats[style];
  double k = std::max(1, width);
  // square caps lengthen every dash by the width: take it off the "on" parts
  for (size_t i = 0; i < p.size(); ++i) p[i] = (i % 2 == 0) ? std::max(0.01, p[i] * k - k) : p[i] * k + k;
  cairo_set_dash(cr, p.data(), static_cast<int>(p.size()), 0);
}

// Liang-Barsky clip of a segment to a rectangle.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin,
                  double xmax, double ymax) {
  double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      double r = q[i] / p[i];
      if (p[i] < 0) {
        if (r > t1) return false;
        if (r > t0) t0 = r;
      } else {
        if (r < t0) return false;
        if (r < t1) t1 = r;
      }
    }
  }
  double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = nx1;
  y1 = ny1;
  return true;
}

// Paint the path with XOR of the colour (drawing mode 3).
void xor_paint(Window& w, const std::function<void(cairo_t*)>& path, bool fill) {
  Surface& s = *w.surf;
  cairo_surface_flush(s.s);
  cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, s.w, s.h);
  cairo_t* mc = cairo_create(m);
  cairo_set_antialias(mc, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(mc, cairo_get_line_width(s.draw()));
  cairo_set_line_cap(mc, CAIRO_LINE_CAP_SQUARE);
  int n = cairo_get_dash_count(s.draw());
  std::vector<double> dash(n);
  double off = 0;
  if (n) cairo_get_dash(s.draw(), dash.data(), &off);
  cairo_set_dash(mc, dash.data(), n, off);
  path(mc);
  if (fill) cairo_fill(mc);
  else cairo_stroke(mc);
  cairo_destroy(mc);
  cairo_surface_flush(m);
  const unsigned char* md = cairo_image_surface_get_data(m);
  int ms = cairo_image_surface_get_stride(m);
  uint32_t x = (static_cast<uint32_t>(red_of(attr().colour)) << 16) |
               (static_cast<uint32_t>(green_of(attr().colour)) << 8) | blue_of(attr().colour);
  int x0, y0, aw, ah;
  area_px(w, x0, y0, aw, ah);
  for (int r = y0; r < y0 + ah; ++r) {
    uint32_t* row = s.row(r);
    for (int c = x0; c < x0 + aw; ++c)
      if (md[static_cast<size_t>(r) * ms + c] > 127) row[c] ^= x;
  }
  cairo_surface_destroy(m);
  cairo_surface_mark_dirty(s.s);
}

void record(DrawOp::Kind k, const Dev& d, const std::vector<std::array<double, 2>>& pts,
            std::string text = {}) {
  if (st().picture_hold == 0) {
    PictureOp op;
    op.kind = k == DrawOp::Fill     ? PictureOp::Fill
              : k == DrawOp::Text   ? PictureOp::Text
              : k == DrawOp::Marker ? PictureOp::Marker
                                    : PictureOp::Line;
    op.a = attr();
    op.ax1 = d.w->g.ax1;
    op.ay1 = d.w->g.ay1;
    op.ax2 = d.w->g.ax2;
    op.ay2 = d.w->g.ay2;
    op.sw = d.w->surf->w;
    op.sh = d.w->surf->h;
    op.pts.reserve(pts.size());
    for (const auto& p : pts) op.pts.push_back({p[0] / op.sw, p[1] / op.sh});
    op.text = text;
    picture_add(std::move(op));
  }
  if (!st().recording) return;
  DrawOp op;
  op.kind = k;
  op.window = st().current;
  op.colour = attr().colour;
  op.style = attr().style;
  op.width = attr().width;
  op.pts.reserve(pts.size());
  for (const auto& p : pts) op.pts.push_back({p[0] - d.x0 - 0.5, p[1] - d.y0 - 0.5});
  op.text = std::move(text);
  st().ops.push_back(std::move(op));
}

// The segments of a polyline (n points) as a Cairo path, each clipped in
// double precision to the area widened by the line width; a clipped end
// starts a new sub-path.
void polyline_path(cairo_t* c, const Dev& d, double lw, const std::array<double, 2>* pts, std::size_t n) {
  const double m = lw + 2;
  const double xmin = d.x0 - m, ymin = d.y0 - m, xmax = d.x0 + d.aw + m, ymax = d.y0 + d.ah + m;
  bool open = false;
  double lx = 0, ly = 0;
  for (size_t i = 1; i < n; ++i) {
    double x1 = pts[i - 1][0], y1 = pts[i - 1][1], x2 = pts[i][0], y2 = pts[i][1];
    bool whole = true;
    double ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    if (!clip_segment(x1, y1, x2, y2, xmin, ymin, xmax, ymax)) {
      open = false;
      continue;
    }
    whole = (x1 == ox1 && y1 == oy1);
    if (!open || !whole || x1 != lx || y1 != ly) cairo_move_to(c, x1, y1);
    cairo_line_to(c, x2, y2);
    open = (x2 == ox2 && y2 == oy2);
    lx = x2;
    ly = y2;
  }
}

void stroke_pts(const Dev& d, const std::vector<std::array<double, 2>>& pts) {
  Window& w = *d.w;
  cairo_t* cr = w.surf->draw();
  if (pts.empty()) return;
  bool zero = std::all_of(pts.begin(), pts.end(), [&](auto& p) { return p == pts[0]; });
  record(DrawOp::Line, d, pts);
  cairo_save(cr);
  clip_area(cr, d);
  set_source(cr, attr().colour);
  double lw = std::max(1, attr().width);
  if (zero) {
    // a zero-length line paints one pixel (a w x w square when widened)
    double x = pts[0][0], y = pts[0][1];
    if (x >= d.x0 && x < d.x0 + d.aw && y >= d.y0 && y < d.y0 + d.ah) {
      auto path = [&](cairo_t* c) { cairo_rectangle(c, x - lw / 2, y - lw / 2, lw, lw); };
      if (attr().mode == 3) xor_paint(w, path, true);
      else {
        path(cr);
        cairo_fill(cr);
      }
    }
    cairo_restore(cr);
    return;
  }
  cairo_set_line_width(cr, lw);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  set_dash(cr, attr().style, attr().width);
  auto path = [&](cairo_t* c) { polyline_path(c, d, lw, pts.data(), pts.size()); };
  if (attr().mode == 3) {
    xor_paint(w, path, false);
  } else {
    path(cr);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// Sutherland-Hodgman clip of a polygon to a rectangle.
std::vector<std::array<double, 2>> clip_polygon(std::vector<std::array<double, 2>> in, double xmin,
                                                double ymin, double xmax, double ymax) {
  for (int edge = 0; edge < 4 && !in.empty(); ++edge) {
    auto inside = [&](const std::array<double, 2>& p) {
      switch (edge) {
        case 0: return p[0] >= xmin;
        case 1: return p[0] <= xmax;
        case 2: return p[1] >= ymin;
        default: return p[1] <= ymax;
      }
    };
    auto cross = [&](const std::array<double, 2>& a, const std::array<double, 2>& b) {
      double t;
      switch (edge) {
        case 0: t = (xmin - a[0]) / (b[0] - a[0]); break;
        case 1: t = (xmax - a[0]) / (b[0] - a[0]); break;
        case 2: t = (ymin - a[1]) / (b[1] - a[1]); break;
        default: t = (ymax - a[1]) / (b[1] - a[1]); break;
      }
      return std::array<double, 2>{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
    };
    std::vector<std::array<double, 2>> out;
    for (size_t i = 0; i < in.size(); ++i) {
      const auto& a = in[(i + in.size() - 1) % in.size()];
      const auto& b = in[i];
      bool ia = inside(a), ib = inside(b);
      if (ib) {
        if (!ia) out.push_back(cross(a, b));
        out.push_back(b);
      } else if (ia) {
        out.push_back(cross(a, b));
      }
    }
    in = std::move(out);
  }
  return in;
}

template <class T>
void polyline_t(std::span<const T> x, std::span<const T> y) {
  flush_pending();
  Dev d;
  if (!dev(d)) return;
  size_t n = std::min(x.size(), y.size());
  if (n == 0) return;
  std::vector<std::array<double, 2>> pts;
  pts.reserve(n);
  for (size_t i = 0; i < n; ++i) pts.push_back(user_dev(d, x[i], y[i]));
  stroke_pts(d, pts);
  d.w->g.cx = x[n - 1];
  d.w->g.cy = y[n - 1];
  notify_updated(st().current);
}

void fill_dev(const Dev& d, std::vector<std::array<double, 2>> pts) {
  Window& w = *d.w;
  if (pts.size() < 3) {
    if (!pts.empty()) stroke_pts(d, pts);
    return;
  }
  record(DrawOp::Fill, d, pts);
  // the pixels whose centres lie inside are filled
  auto c = clip_polygon(pts, d.x0 - 2.0, d.y0 - 2.0, d.x0 + d.aw + 2.0, d.y0 + d.ah + 2.0);
  if (c.size() < 3) return;
  cairo_t* cr = w.surf->draw();
  cairo_save(cr);
  clip_area(cr, d);
  set_source(cr, attr().colour);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  auto path = [&](cairo_t* cc) {
    cairo_move_to(cc, c[0][0], c[0][1]);
    for (size_t i = 1; i < c.size(); ++i) cairo_line_to(cc, c[i][0], c[i][1]);
    cairo_close_path(cc);
  };
  if (attr().mode == 3) xor_paint(w, path, true);
  else {
    path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

template <class T>
void fill_t(std::span<const T> x, std::span<const T> y) {
  flush_pending();
  Dev d;
  if (!dev(d)) return;
  size_t n = std::min(x.size(), y.size());
  std::vector<std::array<double, 2>> pts;
  pts.reserve(n);
  for (size_t i = 0; i < n; ++i) pts.push_back(user_dev(d, x[i], y[i]));
  fill_dev(d, std::move(pts));
  notify_updated(st().current);
}
}  // namespace

namespace {
// Pixel patterns of one-pixel undashed segments between pixel centres,
// dx, dy pixels apart (|dx|, |dy| up to kPatternReach): the offsets from the
// start pixel of the pixels Cairo paints for such a segment without
// antialiasing.  Cairo places a stroke's outline at the centres' exact
// fixed-point positions plus offsets that depend on the direction only, and
// samples pixels at their centres: the same segment anywhere else paints
// the same pattern moved by whole pixels.  Each pattern is asked of Cairo
// once, on a scratch surface; a map's thousands of short segments then
// cost a few writes each instead of a stroke.
constexpr int kPatternReach = 32;
const std::vector<std::array<int, 2>>& segment_pattern(int dx, int dy) {
  constexpr int side = 2 * kPatternReach + 1;
  static std::vector<std::vector<std::array<int, 2>>> table(side * side);
  static std::vector<char> made(side * side, 0);
  const std::size_t k = static_cast<std::size_t>((dx + kPatternReach) * side + (dy + kPatternReach));
  if (made[k]) return table[k];
  made[k] = 1;
  const int m = 4, W = std::abs(dx) + 2 * m, H = std::abs(dy) + 2 * m;
  const int sx = m + (dx < 0 ? -dx : 0), sy = m + (dy < 0 ? -dy : 0);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* c = cairo_create(s);
  cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_paint(c);
  cairo_set_source_rgb(c, 0, 0, 0);
  cairo_set_line_width(c, 1.0);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
  cairo_move_to(c, sx + 0.5, sy + 0.5);
  cairo_line_to(c, sx + dx + 0.5, sy + dy + 0.5);
  cairo_stroke(c);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int r = 0; r < H; ++r) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(r) * stride);
    for (int col = 0; col < W; ++col)
      if ((row[col] & 0x00FFFFFFu) == 0) table[k].push_back({col - sx, r - sy});
  }
  cairo_destroy(c);
  cairo_surface_destroy(s);
  return table[k];
}

// Ended polylines of one window, area, colour, width and line style, drawn
// over (not XOR), kept until something else is drawn, an attribute changes
// or the pixels are wanted, then stroked one by one under one set-up of the
// Cairo state (clip, colour, width, caps, dashes).  A map outline or a
// contour arrives as thousands of short polylines, each after its own
// colour call: setting the state up for each cost more than its pixels.
// Each polyline is still its own stroke, so the pixels are those of
// stroking them one at a time.  (One path for all of them would not do:
// Cairo rasterises a path of many sub-paths differently.)
struct StrokeBatch {
  int window = -1;
  int x0 = 0, y0 = 0, aw = 0, ah = 0;
  int colour = 0, width = 1, style = 0;
  std::vector<std::array<double, 2>> pts;  // the polylines' points, one after another
  std::vector<std::size_t> ends;           // end of each polyline in pts
};
StrokeBatch& batch() {
  static StrokeBatch b;
  return b;
}

// The batches of one window held back between begin_kept_strokes and
// end_kept_strokes (in the order they were ended), while no pixel has been
// read or changed otherwise.
struct HeldStrokes {
  bool open = false;     // between begin_kept_strokes and end_kept_strokes
  bool holding = false;  // the batches' pixels are held back
  std::string file;
  int window = -1;
  std::vector<StrokeBatch> batches;
};
HeldStrokes& held() {
  static HeldStrokes h;
  return h;
}

void paint_batch();

// Paints the held batches in order; the batch being gathered meanwhile
// (strokes after them) is kept aside and comes back after them.
void paint_held() {
  HeldStrokes& h = held();
  StrokeBatch aside;
  std::swap(aside, batch());
  for (StrokeBatch& hb : h.batches) {
    std::swap(batch(), hb);
    paint_batch();
  }
  h.batches.clear();
  std::swap(aside, batch());
}

void paint_batch() {
  StrokeBatch& b = batch();
  if (b.ends.empty()) return;
  if (HeldStrokes& h = held(); h.holding) {
    if (b.window == h.window) {
      h.batches.push_back(std::move(b));
      b.pts.clear();  // moved from: emptied for the next batch
      b.ends.clear();
      return;
    }
    settle_held_strokes();  // another window's strokes: the held ones come first
  }
  if (Window* w = win(b.window)) {
    Dev d;
    d.w = w;
    d.x0 = b.x0;
    d.y0 = b.y0;
    d.aw = b.aw;
    d.ah = b.ah;
    cairo_t* cr = w->surf->draw();
    cairo_save(cr);
    clip_area(cr, d);
    set_source(cr, b.colour);
    const double lw = b.width;
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    set_dash(cr, b.style, b.width);
    // One-pixel lines snapped to pixel centres: a point (a polyline of one
    // position) is its pixel, and an undashed horizontal or vertical segment
    // is the row or column of pixels from end to end (the square caps reach
    // half a pixel beyond the centres), both cut at the area.  Those are
    // the pixels Cairo paints for them without antialiasing: written here
    // directly, they skip a stroke each (on a map about three in four).
    const bool thin = b.width == 1;
    const uint32_t px = 0xFF000000u | (static_cast<uint32_t>(red_of(b.colour)) << 16) |
                        (static_cast<uint32_t>(green_of(b.colour)) << 8) | static_cast<uint32_t>(blue_of(b.colour));
    bool direct = false;
    auto put_run = [&](double xa, double ya, double xb, double yb) {
      if (!direct) {
        cairo_surface_flush(w->surf->s);
        direct = true;
      }
      const double c1 = std::max<double>(std::floor(std::min(xa, xb)), d.x0);
      const double c2 = std::min<double>(std::floor(std::max(xa, xb)), d.x0 + d.aw - 1);
      const double r1 = std::max<double>(std::floor(std::min(ya, yb)), d.y0);
      const double r2 = std::min<double>(std::floor(std::max(ya, yb)), d.y0 + d.ah - 1);
      for (auto r = static_cast<int>(r1); r <= static_cast<int>(r2); ++r) {
        uint32_t* row = w->surf->row(r);
        for (auto c = static_cast<int>(c1); c <= static_cast<int>(c2); ++c) row[c] = px;
      }
    };
    // the pre-clip of polyline_path leaves a segment inside this box as it is
    const double bx1 = d.x0 - (lw + 2), by1 = d.y0 - (lw + 2), bx2 = d.x0 + d.aw + (lw + 2),
                 by2 = d.y0 + d.ah + (lw + 2);
    auto in_box = [&](const std::array<double, 2>& t) { return t[0] >= bx1 && t[0] <= bx2 && t[1] >= by1 && t[1] <= by2; };
    std::size_t from = 0;
    for (std::size_t e : b.ends) {
      const std::array<double, 2>* q = b.pts.data() + from;
      const std::size_t n = e - from;
      from = e;
      if (thin && std::all_of(q, q + n, [&](const auto& t) { return t == q[0]; })) {
        put_run(q[0][0], q[0][1], q[0][0], q[0][1]);
        continue;
      }
      if (thin && b.style == 0 && n == 2 && (q[0][0] == q[1][0] || q[0][1] == q[1][1])) {
        put_run(q[0][0], q[0][1], q[1][0], q[1][1]);
        continue;
      }
      if (thin && b.style == 0 && n == 2 && in_box(q[0]) && in_box(q[1])) {
        const double ddx = q[1][0] - q[0][0], ddy = q[1][1] - q[0][1];
        if (std::fabs(ddx) <= kPatternReach && std::fabs(ddy) <= kPatternReach) {
          // a short slanted segment: its pixels as Cairo paints them,
          // moved to its start pixel and cut at the area
          const auto& pat = segment_pattern(static_cast<int>(ddx), static_cast<int>(ddy));
          if (!direct) {
            cairo_surface_flush(w->surf->s);
            direct = true;
          }
          const int c0 = static_cast<int>(std::floor(q[0][0])), r0 = static_cast<int>(std::floor(q[0][1]));
          for (const auto& o : pat) {
            const int c = c0 + o[0], r = r0 + o[1];
            if (c >= d.x0 && c < d.x0 + d.aw && r >= d.y0 && r < d.y0 + d.ah) w->surf->row(r)[c] = px;
          }
          continue;
        }
      }
      polyline_path(cr, d, lw, q, n);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    if (direct) cairo_surface_mark_dirty(w->surf->s);
  }
  const int painted = b.window;
  b.pts.clear();
  b.ends.clear();
  if (win(painted)) notify_updated(painted);
}

// The pending polyline ends: into the batch when it can join it (painting
// the batch first when it holds other attributes), else stroked at once.
void end_polyline() {
  Pending& p = pend();
  if (p.pts.empty()) return;
  int keep = st().current;
  std::vector<std::array<double, 2>> pts;
  pts.swap(p.pts);
  if (!win(p.window)) return;
  st().current = p.window;
  Dev d;
  if (dev(d)) {
    const Attr& a = attr();
    const bool zero = std::all_of(pts.begin(), pts.end(), [&](auto& q) { return q == pts[0]; });
    if (a.mode == 3 || (zero && std::max(1, a.width) != 1)) {
      paint_batch();
      stroke_pts(d, pts);
      notify_updated(p.window);
    } else {
      StrokeBatch& b = batch();
      if (!b.ends.empty() && (b.window != p.window || b.x0 != d.x0 || b.y0 != d.y0 || b.aw != d.aw ||
                              b.ah != d.ah || b.colour != a.colour || b.width != std::max(1, a.width) ||
                              b.style != a.style))
        paint_batch();
      record(DrawOp::Line, d, pts);
      b.window = p.window;
      b.x0 = d.x0;
      b.y0 = d.y0;
      b.aw = d.aw;
      b.ah = d.ah;
      b.colour = a.colour;
      b.width = std::max(1, a.width);
      b.style = a.style;
      b.pts.insert(b.pts.end(), pts.begin(), pts.end());
      b.ends.push_back(b.pts.size());
    }
  }
  st().current = keep;
  // the storage goes back to the pending line for the next one (a map ends
  // some ten thousand polylines)
  pts.clear();
  if (p.pts.empty() && p.pts.capacity() < pts.capacity()) p.pts.swap(pts);
}
}  // namespace

void flush_pending() {
  end_polyline();
  paint_batch();
}

void settle_held_strokes() {
  HeldStrokes& h = held();
  if (!h.holding) return;
  h.holding = false;
  paint_held();
}

namespace {
// ---- the kept pixels of stroke sets (begin_kept_strokes)
//
// The file (kit/keptfile.h: "ZVSTRKP2", the build, then entries, the most
// recent first), each entry's bytes: the stroke set's key (two 8-byte
// halves), the window's width and height, the count of runs, and each run:
// the index of its first pixel (row times width plus column), its count of
// pixels (within one row) and the pixels (4 bytes each, as the window holds
// them).  All numbers little-endian.  A file whose head, lengths, hashes or
// runs do not hold is not used (and is written again after the next
// painting).
constexpr char kKeptKind[8] = {'Z', 'V', 'S', 'T', 'R', 'K', 'P', '2'};
constexpr std::size_t kKeptEntries = 8;

struct KeptKey {
  std::uint64_t a = 0, b = 0;
  bool operator==(const KeptKey&) const = default;
};

using KeyHash = kept::Words;

KeptKey strokes_key(const Surface& s, const std::vector<StrokeBatch>& batches) {
  KeyHash h;
  h.word(0x5A56535452ull);  // the file's format
  h.word(static_cast<std::uint64_t>(cairo_version()));
  h.word(kept::build_identity());
  h.word(static_cast<std::uint64_t>(s.w));
  h.word(static_cast<std::uint64_t>(s.h));
  h.word(batches.size());
  for (const StrokeBatch& sb : batches) {
    for (int v : {sb.x0, sb.y0, sb.aw, sb.ah, sb.colour, sb.width, sb.style})
      h.word(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    h.word(sb.ends.size());
    for (std::size_t e : sb.ends) h.word(e);
    h.word(sb.pts.size());
    for (const auto& p : sb.pts) {
      h.real(p[0]);
      h.real(p[1]);
    }
  }
  // a final mix, so that the two halves differ in every bit
  h.a ^= h.b * 0x9E3779B97F4A7C15ull;
  return {h.a, h.b};
}

using kept::get_u32;
using kept::get_u64;
using kept::put_u32;
using kept::put_u64;

// The most an entry for a window of w x h pixels can take (each pixel in a
// run of its own: 12 bytes a pixel), and the whole file of such entries.
std::uint64_t most_kept_entry(int w, int h) {
  return 28 + 12 * static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
}
std::uint64_t most_kept_file(int w, int h) {
  return kept::kHeadBytes + kKeptEntries * (kept::kEntryHeadBytes + most_kept_entry(w, h));
}

// Says once a run why a file of kept pixels is not used or not written.
void say_kept_refused(const std::string& path, const std::string& why) {
  static std::string said;
  if (why.empty() || said == path + why) return;
  said = path + why;
  kit_log("MAP CACHE NOT USED: " + path + ": " + why);
}

// One entry of the file as found in its bytes: its place and its runs'
// place (body: key, width, height, count of runs, runs).
struct KeptEntry {
  std::size_t at = 0, size = 0;  // the whole entry (length and hash included)
  KeptKey key;
  std::uint32_t w = 0, h = 0;
  const unsigned char* runs = nullptr;
  std::uint32_t nruns = 0;
};

// The entries of a kept-pixels file; none when anything in it does not hold.
std::vector<KeptEntry> kept_entries(const std::vector<unsigned char>& bytes, int w, int h) {
  std::vector<KeptEntry> out;
  std::vector<kept::Entry> found;
  std::string why;
  if (!kept::entries(bytes, kKeptKind, most_kept_entry(w, h), found, why)) return out;
  for (const kept::Entry& k : found) {
    if (k.len < 28 || !kept::sound(bytes, k)) return {};
    KeptEntry e;
    e.at = k.at;
    e.size = k.end() - k.at;
    const unsigned char* p = bytes.data() + k.body;
    e.key = {get_u64(p), get_u64(p + 8)};
    e.w = get_u32(p + 16);
    e.h = get_u32(p + 20);
    e.nruns = get_u32(p + 24);
    e.runs = p + 28;
    // every run within the entry, a row and the window
    const unsigned char* q = e.runs;
    const unsigned char* end = p + k.len;
    const std::uint64_t npx = static_cast<std::uint64_t>(e.w) * e.h;
    for (std::uint32_t r = 0; r < e.nruns; ++r) {
      if (end - q < 8) return {};
      const std::uint64_t first = get_u32(q), count = get_u32(q + 4);
      if (count == 0 || e.w == 0 || first + count > npx || first % e.w + count > e.w) return {};
      if (static_cast<std::uint64_t>(end - q - 8) < count * 4) return {};
      q += 8 + count * 4;
    }
    if (q != end) return {};
    out.push_back(e);
  }
  return out;
}

// The entry whose key is `key`, read from the file entry by entry (the
// bytes before it not read beyond their lengths), as a file of that one
// entry (the head and the entry) in `one`; false when the file has none
// or cannot be read.  Its contents are checked by kept_entries.
bool first_kept_entry_of(const std::string& path, int w, int h, const KeptKey& key, std::vector<unsigned char>& one) {
  kept::remove_dead_temporaries(path);
  std::string why;
  const int fd = kept::open_for_reading(path, most_kept_file(w, h), why);
  say_kept_refused(path, why);
  if (fd < 0) return false;
  bool found = false;
  unsigned char head[kept::kHeadBytes];
  if (kept::read_fully(fd, head, sizeof head)) {
    why = kept::head_refusal(head, sizeof head, kKeptKind);
    say_kept_refused(path, why);
  }
  if (why.empty()) {
    for (std::size_t n = 0; n < kKeptEntries + 1 && !found; ++n) {
      unsigned char eh[kept::kEntryHeadBytes + 16];
      if (!kept::read_fully(fd, eh, sizeof eh)) break;
      const std::uint32_t len = get_u32(eh);
      if (len < 28 || len > most_kept_entry(w, h)) break;
      if (KeptKey{get_u64(eh + 12), get_u64(eh + 20)} == key) {
        one.assign(head, head + sizeof head);
        one.insert(one.end(), eh, eh + sizeof eh);
        one.resize(sizeof head + kept::kEntryHeadBytes + static_cast<std::size_t>(len));
        found = kept::read_fully(fd, one.data() + sizeof head + sizeof eh, len - 16);
      } else if (::lseek(fd, static_cast<off_t>(len) - 16, SEEK_CUR) < 0) {
        break;
      }
    }
  }
  ::close(fd);
  return found;
}

// Lays an entry's pixels into the surface (its size checked by the caller).
void lay_runs(Surface& s, const KeptEntry& e) {
  cairo_surface_flush(s.s);
  const unsigned char* q = e.runs;
  for (std::uint32_t r = 0; r < e.nruns; ++r) {
    const std::uint32_t first = get_u32(q), count = get_u32(q + 4);
    uint32_t* row = s.row(static_cast<int>(first / e.w)) + first % e.w;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(row, q + 8, static_cast<std::size_t>(count) * 4);
    } else {
      for (std::uint32_t c = 0; c < count; ++c) row[c] = get_u32(q + 8 + 4 * static_cast<std::size_t>(c));
    }
    q += 8 + static_cast<std::size_t>(count) * 4;
  }
  cairo_surface_mark_dirty(s.s);
}

// The pixels of the surface, row after row (w per row).
std::vector<uint32_t> surface_pixels(Surface& s) {
  cairo_surface_flush(s.s);
  std::vector<uint32_t> px(static_cast<std::size_t>(s.w) * s.h);
  for (int y = 0; y < s.h; ++y)
    std::memcpy(px.data() + static_cast<std::size_t>(y) * s.w, s.read_row(y), static_cast<std::size_t>(s.w) * 4);
  return px;
}

// Paints the held batches and returns the entry body of the pixels they
// painted.  Painting only lays the strokes' colours over what is there (no
// blending, no XOR), so the pixels a stroke set paints and their final
// values do not depend on what was under them: the strokes are painted
// over a colour none of them has, the pixels that then hold another colour
// are theirs, and those are laid over the window's own pixels.
std::vector<unsigned char> paint_and_take_runs(Surface& s, const KeptKey& key) {
  HeldStrokes& h = held();
  uint32_t mark = 0x000001u;  // a colour no stroke of the set has
  for (bool taken = true; taken;) {
    taken = false;
    for (const StrokeBatch& sb : h.batches) {
      const uint32_t c = (static_cast<uint32_t>(red_of(sb.colour)) << 16) |
                         (static_cast<uint32_t>(green_of(sb.colour)) << 8) | static_cast<uint32_t>(blue_of(sb.colour));
      if (c == mark) {
        ++mark;
        taken = true;
      }
    }
  }
  const std::vector<uint32_t> before = surface_pixels(s);
  const std::size_t W = static_cast<std::size_t>(s.w);
  for (int y = 0; y < s.h; ++y) std::fill_n(s.row(y), W, 0xFF000000u | mark);
  cairo_surface_mark_dirty(s.s);
  paint_held();
  cairo_surface_flush(s.s);
  std::vector<unsigned char> body;
  body.reserve(28 + W * static_cast<std::size_t>(s.h) / 8);
  put_u64(body, key.a);
  put_u64(body, key.b);
  put_u32(body, static_cast<std::uint32_t>(s.w));
  put_u32(body, static_cast<std::uint32_t>(s.h));
  put_u32(body, 0);  // the count of runs, set below
  std::uint32_t nruns = 0;
  // each row: the strokes' pixels kept as runs, the window's own put back
  // where no stroke painted
  for (int y = 0; y < s.h; ++y) {
    uint32_t* r = s.row(y);
    const uint32_t* b = before.data() + static_cast<std::size_t>(y) * W;
    std::size_t x = 0;
    while (x < W) {
      if ((r[x] & 0x00FFFFFFu) == mark) {
        const std::size_t e = colour_run_end(r, x, W, mark);
        std::memcpy(r + x, b + x, (e - x) * sizeof(uint32_t));
        x = e;
        continue;
      }
      std::size_t e = x + 1;
      while (e < W && (r[e] & 0x00FFFFFFu) != mark) ++e;
      put_u32(body, static_cast<std::uint32_t>(static_cast<std::size_t>(y) * W + x));
      put_u32(body, static_cast<std::uint32_t>(e - x));
      for (std::size_t c = x; c < e; ++c) put_u32(body, r[c]);
      ++nruns;
      x = e;
    }
  }
  cairo_surface_mark_dirty(s.s);
  for (int k = 0; k < 4; ++k) body[24 + k] = static_cast<unsigned char>(nruns >> (8 * k));
  return body;
}
}  // namespace

void reset_palette() {
  // 16 standard colours, then a 6x6x6 cube, then greys
  static const int base[16] = {rgb(0, 0, 0),       rgb(255, 255, 255), rgb(255, 0, 0),
                               rgb(0, 255, 0),     rgb(0, 0, 255),     rgb(255, 255, 0),
                               rgb(0, 255, 255),   rgb(255, 0, 255),   rgb(128, 128, 128),
                               rgb(192, 192, 192), rgb(128, 0, 0),     rgb(0, 128, 0),
                               rgb(0, 0, 128),     rgb(128, 128, 0),   rgb(0, 128, 128),
                               rgb(128, 0, 128)};
  auto& p = st().palette;
  for (int i = 0; i < 16; ++i) p[i] = base[i];
  int k = 16;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p[k++] = rgb(r * 51, g * 51, b * 51);
  for (; k < 256; ++k) {
    int v = (k - 232) * 255 / 23;
    p[k] = rgb(v, v, v);
  }
}
}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- kept strokes

void begin_kept_strokes(const std::string& file) {
  flush_pending();  // strokes before the scope are painted as always
  settle_held_strokes();
  HeldStrokes& h = held();
  h = HeldStrokes{};
  if (!cur() || !kept::enabled()) return;
  h.open = true;
  h.holding = true;
  h.file = file;
  h.window = st().current;
}

void end_kept_strokes() {
  HeldStrokes& h = held();
  if (!h.open) return;
  flush_pending();  // the last strokes join the held ones
  h.open = false;
  const bool holding = h.holding;
  h.holding = false;
  Window* w = win(h.window);
  if (!holding || h.batches.empty() || !w || !w->surf->ok()) {
    paint_held();
    h = HeldStrokes{};
    return;
  }
  Surface& s = *w->surf;
  const KeptKey key = strokes_key(s, h.batches);
  const auto fits = [&](const KeptEntry& e) {
    return e.key == key && e.w == static_cast<std::uint32_t>(s.w) && e.h == static_cast<std::uint32_t>(s.h);
  };
  // the file's entries one by one, up to the one of these strokes (most
  // often the first: the most recent comes first)
  if (std::vector<unsigned char> one; first_kept_entry_of(h.file, s.w, s.h, key, one)) {
    const std::vector<KeptEntry> found = kept_entries(one, s.w, s.h);
    if (found.size() == 1 && fits(found[0])) {
      lay_runs(s, found[0]);
      const int painted = h.window;
      h = HeldStrokes{};
      notify_updated(painted);
      return;
    }
  }
  std::vector<unsigned char> bytes;
  std::string why;
  kept::read_file(h.file, most_kept_file(s.w, s.h), bytes, why);
  const std::vector<KeptEntry> entries = kept_entries(bytes, s.w, s.h);
  const std::vector<unsigned char> body = paint_and_take_runs(s, key);
  // the new entry first, then the others the file held (the oldest left out)
  std::vector<unsigned char> out;
  kept::put_head(out, kKeptKind);
  kept::put_entry(out, body.data(), body.size());
  std::size_t kept = 1;
  for (const KeptEntry& e : entries) {
    if (kept >= kKeptEntries) break;
    if (e.key == key) continue;  // one laid from it could not be trusted
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(e.at),
               bytes.begin() + static_cast<std::ptrdiff_t>(e.at + e.size));
    ++kept;
  }
  // a file not written is painted again next time: no error of the drawing
  if (body.size() <= most_kept_entry(s.w, s.h) &&
      !kept::write_file(h.file, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), why))
    say_kept_refused(h.file, why);
  h = HeldStrokes{};
}

// ---------------------------------------------------------------- area and units

void set_area(double x1, double y1, double x2, double y2) {
  flush_pending();
  Window* w = cur();
  if (!w) return;
  x1 = std::clamp(x1, 0.0, 1.0);
  x2 = std::clamp(x2, 0.0, 1.0);
  y1 = std::clamp(y1, 0.0, 1.0);
  y2 = std::clamp(y2, 0.0, 1.0);
  if (x2 <= x1 || y2 <= y1) {
    set_error(kErrBadArgument, "empty graphics area");
    return;
  }
  w->g.ax1 = x1;
  w->g.ay1 = y1;
  w->g.ax2 = x2;
  w->g.ay2 = y2;
}

void set_units(double x1, double y1, double x2, double y2) {
  flush_pending();
  Window* w = cur();
  if (!w) return;
  if (x1 == x2 || y1 == y2) {
    set_error(kErrBadArgument, "empty unit range");
    return;
  }
  w->g.ux1 = x1;
  w->g.uy1 = y1;
  w->g.ux2 = x2;
  w->g.uy2 = y2;
}

int area_width() {
  Window* w = cur();
  if (!w) return 0;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  return aw;
}
int area_height() {
  Window* w = cur();
  if (!w) return 0;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  return ah;
}

void units_to_pixels(double x, double y, double& px, double& py) {
  px = py = 0;
  Window* w = cur();
  if (!w) return;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  double dx = w->g.ux2 - w->g.ux1, dy = w->g.uy2 - w->g.uy1;
  px = (x - w->g.ux1) / dx * aw;
  py = (y - w->g.uy1) / dy * ah;
}

void pixels_to_units(double px, double py, double& x, double& y) {
  x = y = 0;
  Window* w = cur();
  if (!w) return;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  if (aw == 0 || ah == 0) return;
  x = w->g.ux1 + px / aw * (w->g.ux2 - w->g.ux1);
  y = w->g.uy1 + py / ah * (w->g.uy2 - w->g.uy1);
}

bool event_to_units(int col, int row, double& x, double& y) {
  x = y = 0;
  Window* w = cur();
  if (!w) return false;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  if (aw == 0 || ah == 0) return false;
  // event rows count down from the surface's top; area pixels count up
  pixels_to_units(col - x0 + 0.5, ah - (row - y0) - 0.5, x, y);
  return true;
}

// Only the tests call it: the window tests click at a point given in user units with it.
bool units_to_event(double x, double y, int& col, int& row) {
  col = row = 0;
  Dev d;
  if (!dev(d)) return false;
  const auto p = user_dev(d, x, y);
  col = static_cast<int>(std::floor(p[0]));
  row = static_cast<int>(std::floor(p[1]));
  return true;
}

// ---------------------------------------------------------------- colours

void set_colour_model(int bits) {
  flush_pending();
  st().colour_bits = bits <= 8 ? 8 : 24;
}
int colour_model() { return st().colour_bits; }

bool set_colour(int n) {
  end_polyline();
  int c;
  if (st().colour_bits == 8) {
    if (n < 0 || n > 255) {
      set_error(kErrColour, "palette colour " + std::to_string(n));
      return false;
    }
    c = st().palette[n];
  } else {
    if (n < 0 || n > 0xFFFFFF) {
      set_error(kErrColour, "colour " + std::to_string(n));
      return false;
    }
    c = n;
  }
  attr().colour = c;
  return true;
}

bool set_colour_rgb(int r, int g, int b) {
  end_polyline();
  attr().colour = rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
  return true;
}

bool colour_by_name(std::string_view name, int& packed) {
  static const std::pair<const char*, int> tab[] = {
      {"BLACK", rgb(0, 0, 0)},           {"WHITE", rgb(255, 255, 255)},
      {"RED", rgb(255, 0, 0)},           {"GREEN", rgb(0, 255, 0)},
      {"BLUE", rgb(0, 0, 255)},          {"YELLOW", rgb(255, 255, 0)},
      {"CYAN", rgb(0, 255, 255)},        {"MAGENTA", rgb(255, 0, 255)},
      {"GREY", rgb(128, 128, 128)},      {"GRAY", rgb(128, 128, 128)},
      {"DARKGREY", rgb(64, 64, 64)},     {"DARKGRAY", rgb(64, 64, 64)},
      {"LIGHTGREY", rgb(192, 192, 192)}, {"LIGHTGRAY", rgb(192, 192, 192)},
      {"ORANGE", rgb(255, 165, 0)},      {"BROWN", rgb(139, 69, 19)},
      {"PINK", rgb(255, 192, 203)},      {"PURPLE", rgb(128, 0, 128)},
      {"NAVY", rgb(0, 0, 128)},          {"DARKGREEN", rgb(0, 100, 0)},
      {"DARKRED", rgb(139, 0, 0)},       {"OLIVE", rgb(128, 128, 0)},
      {"TEAL", rgb(0, 128, 128)}};
  std::string u;
  for (char ch : name)
    if (ch != ' ') u += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (auto& [n, c] : tab)
    if (u == n) {
      packed = c;
      return true;
    }
  return false;
}

bool set_colour_name(std::string_view name) {
  end_polyline();
  int c;
  if (!colour_by_name(name, c)) {
    set_error(kErrColour, "colour name " + std::string(name));
    return false;
  }
  attr().colour = c;
  return true;
}

int current_colour() {
  return attr().colour;
}

int palette(int index) { return index >= 0 && index < 256 ? st().palette[index] : -1; }

void set_line_style(int style) {
  end_polyline();
  attr().style = std::clamp(style, 0, 10);
}
int line_style() {
  return attr().style;
}
void set_line_width(int pixels) {
  flush_pending();
  attr().width = std::max(1, pixels);
}
int line_width() {
  return attr().width;
}
void set_draw_mode(int mode) {
  flush_pending();
  attr().mode = mode == 3 ? 3 : 0;
}
void set_fill_style(int style) {
  flush_pending();
  attr().fill = style;
}

// ---------------------------------------------------------------- lines

void move_to(double x, double y) {
  end_polyline();
  if (Window* w = cur()) {
    w->g.cx = x;
    w->g.cy = y;
  }
}

void line_to(double x, double y) {
  Dev d;
  if (!dev(d)) return;
  Pending& p = pend();
  if (p.window != st().current) {
    end_polyline();
    p.window = st().current;
  }
  if (p.pts.empty()) p.pts.push_back(user_dev(d, d.w->g.cx, d.w->g.cy));
  p.pts.push_back(user_dev(d, x, y));
  d.w->g.cx = x;
  d.w->g.cy = y;
  if (p.pts.size() > 4096) end_polyline();
}

void point(double x, double y) {
  move_to(x, y);
  line_to(x, y);
  flush_pending();
}

void polyline(std::span<const double> x, std::span<const double> y) { polyline_t(x, y); }
void polyline(std::span<const float> x, std::span<const float> y) { polyline_t(x, y); }
void fill_polygon(std::span<const double> x, std::span<const double> y) { fill_t(x, y); }
void fill_polygon(std::span<const float> x, std::span<const float> y) { fill_t(x, y); }

void rectangle(double x1, double y1, double x2, double y2) {
  Window* w = cur();
  if (!w) return;
  const double xs[5] = {x1, x2, x2, x1, x1}, ys[5] = {y1, y1, y2, y2, y1};
  if (attr().fill == 4) {
    flush_pending();
    Dev d;
    if (!dev(d)) return;
    // whole pixels between the two corners, inclusive
    auto a = user_dev(d, x1, y1), b = user_dev(d, x2, y2);
    double l = std::min(a[0], b[0]) - 0.5, r = std::max(a[0], b[0]) + 0.5;
    double t = std::min(a[1], b[1]) - 0.5, bt = std::max(a[1], b[1]) + 0.5;
    fill_dev(d, {{l, t}, {r, t}, {r, bt}, {l, bt}});
    notify_updated(st().current);
  } else {
    polyline(std::span<const double>(xs, 5), std::span<const double>(ys, 5));
  }
}

// Only the tests call it: the window tests draw with it.
void circle(double x, double y, double radius) {
  Window* w = cur();
  if (!w) return;
  flush_pending();
  Dev d;
  if (!dev(d)) return;
  double px, py;
  to_px(*w, d.aw, d.ah, x + radius, y, px, py);
  auto c = user_dev(d, x, y);
  double r = std::fabs(to_dev(d, px, py)[0] - c[0]);
  std::vector<std::array<double, 2>> pts;
  int n = std::clamp(static_cast<int>(r * 2), 12, 360);
  for (int i = 0; i <= n; ++i) {
    double a = 2 * M_PI * i / n;
    pts.push_back({c[0] + r * std::cos(a), c[1] + r * std::sin(a)});
  }
  if (attr().fill == 4) fill_dev(d, pts);
  else stroke_pts(d, pts);
  notify_updated(st().current);
}

namespace {
void marker_at(const Dev& d, std::array<double, 2> c, int type);
}  // namespace

void marker(double x, double y, int type) {
  flush_pending();
  Dev d;
  if (!dev(d)) return;
  auto c = user_dev(d, x, y);
  marker_at(d, c, type);
  notify_updated(st().current);
}

namespace {
void marker_at(const Dev& d, std::array<double, 2> c, int type) {
  double s = attr().marker_size;
  auto seg = [&](double x1, double y1, double x2, double y2) {
    stroke_pts(d, {{c[0] + x1, c[1] + y1}, {c[0] + x2, c[1] + y2}});
  };
  auto poly = [&](std::vector<std::array<double, 2>> p, bool filled) {
    for (auto& q : p) q = {c[0] + q[0], c[1] + q[1]};
    if (filled) fill_dev(d, p);
    else {
      p.push_back(p.front());
      stroke_pts(d, p);
    }
  };
  auto ring = [&](bool filled) {
    std::vector<std::array<double, 2>> p;
    for (int i = 0; i < 24; ++i) p.push_back({s * std::cos(i * M_PI / 12), s * std::sin(i * M_PI / 12)});
    poly(p, filled);
  };
  bool rec = st().recording;
  st().recording = false;
  ++st().picture_hold;
  switch (type) {
    case 1: stroke_pts(d, {c}); break;
    case 3: seg(-s, 0, s, 0); seg(0, -s, 0, s); seg(-s * .7, -s * .7, s * .7, s * .7); seg(-s * .7, s * .7, s * .7, -s * .7); break;
    case 4: ring(false); break;
    case 5: seg(-s, -s, s, s); seg(-s, s, s, -s); break;
    case 6: poly({{-s, -s}, {s, -s}, {s, s}, {-s, s}}, false); break;
    case 7: poly({{-s, s}, {s, s}, {0, -s}}, false); break;
    case 8: poly({{0, -s}, {s, 0}, {0, s}, {-s, 0}}, false); break;
    case 14: poly({{-s, -s}, {s, -s}, {s, s}, {-s, s}}, true); break;
    case 15: ring(true); break;
    case 16: poly({{-s, s}, {s, s}, {0, -s}}, true); break;
    // the six marks of the sounding displays, each its own shape
    case 27: poly({{0, -s}, {s, 0}, {0, s}, {-s, 0}}, true); break;           // filled diamond
    case 28: poly({{-s, -s}, {s, -s}, {0, s}}, true); break;                  // filled triangle, point down
    case 31: poly({{-s, -s}, {s, -s}, {s, s}, {-s, s}}, true); break;         // filled square
    case 32: ring(false); seg(-s, 0, s, 0); seg(0, -s, 0, s); break;           // circle with a plus
    case 39: poly({{-s, -s}, {s, -s}, {s, s}, {-s, s}}, false); seg(-s, -s, s, s); seg(-s, s, s, -s); break;  // boxed cross
    case 40: ring(true); break;                                                 // filled circle
    default: seg(-s, 0, s, 0); seg(0, -s, 0, s); break;
  }
  --st().picture_hold;
  st().recording = rec;
  record(DrawOp::Marker, d, {c}, std::to_string(type));
}
}  // namespace

// ---------------------------------------------------------------- clearing

void clear_window(int packed) {
  flush_pending();
  Window* w = cur();
  if (!w) {
    set_error(kErrNoWindow, "no window selected");
    return;
  }
  ++w->clears;
  cairo_t* cr = w->surf->draw();
  cairo_save(cr);
  cairo_reset_clip(cr);
  set_source(cr, packed & 0xFFFFFF);
  cairo_paint(cr);
  cairo_restore(cr);
  // a new picture begins
  if (st().picture_hold == 0) {
    w->drawing.clear();
    PictureOp op;
    op.kind = PictureOp::Clear;
    op.colour = packed & 0xFFFFFF;
    picture_add(std::move(op));
  }
  if (st().recording) {
    DrawOp op;
    op.kind = DrawOp::Clear;
    op.window = st().current;
    op.colour = packed & 0xFFFFFF;
    op.pts = {{0, 0}, {double(w->surf->w), double(w->surf->h)}};
    st().ops.push_back(op);
  }
  notify_updated(st().current);
}

void clear_pixels(int col1, int row1, int col2, int row2, int packed) {
  flush_pending();
  Dev d;
  if (!dev(d)) return;
  if (col2 < col1) std::swap(col1, col2);
  if (row2 < row1) std::swap(row1, row2);
  col1 = std::max(col1, 0);
  row1 = std::max(row1, 0);
  col2 = std::min(col2, d.aw - 1);
  row2 = std::min(row2, d.ah - 1);
  if (col2 < col1 || row2 < row1) return;
  cairo_t* cr = d.w->surf->draw();
  cairo_save(cr);
  cairo_reset_clip(cr);
  set_source(cr, packed & 0xFFFFFF);
  cairo_rectangle(cr, d.x0 + col1, d.y0 + row1, col2 - col1 + 1, row2 - row1 + 1);
  cairo_fill(cr);
  cairo_restore(cr);
  if (st().picture_hold == 0) {
    PictureOp op;
    op.kind = PictureOp::ClearRect;
    op.colour = packed & 0xFFFFFF;
    op.sw = d.w->surf->w;
    op.sh = d.w->surf->h;
    op.pts = {{double(d.x0 + col1) / op.sw, double(d.y0 + row1) / op.sh},
              {double(d.x0 + col2 + 1) / op.sw, double(d.y0 + row2 + 1) / op.sh}};
    picture_add(std::move(op));
  }
  if (st().recording) {
    DrawOp op;
    op.kind = DrawOp::Clear;
    op.window = st().current;
    op.colour = packed & 0xFFFFFF;
    op.pts = {{double(col1), double(row1)}, {double(col2), double(row2)}};
    st().ops.push_back(op);
  }
  notify_updated(st().current);
}

// ---------------------------------------------------------------- text

void set_text_font(int family, double width, double height) {
  flush_pending();
  Window* w = cur();
  if (!w) return;
  attr().font = family;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  double uw = std::fabs(w->g.ux2 - w->g.ux1), uh = std::fabs(w->g.uy2 - w->g.uy1);
  if (width > 0 && uw > 0) attr().cellw = std::max(4, static_cast<int>(std::lround(width / uw * aw)));
  if (height > 0 && uh > 0) attr().cellh = std::max(6, static_cast<int>(std::lround(height / uh * ah)));
}

void set_text_cell_pixels(int width, int height) {
  attr().cellw = std::max(4, width);
  attr().cellh = std::max(6, height);
}
int text_cell_width() {
  return attr().cellw;
}
int text_cell_height() {
  return attr().cellh;
}
void set_text_align(int align) {
  attr().align = std::clamp(align, 0, 2);
}
int text_align() { return attr().align; }
int text_width_pixels(std::string_view s) { return static_cast<int>(s.size()) * text_cell_width(); }

namespace {
void text_at(const Dev& d, std::array<double, 2> c, std::string_view s);
}  // namespace

void text(double x, double y, std::string_view s) {
  flush_pending();
  Dev d;
  if (!dev(d)) return;
  auto c = user_dev(d, x, y);
  text_at(d, c, s);
  notify_updated(st().current);
}

namespace {
void text_at(const Dev& d, std::array<double, 2> c, std::string_view s) {
  Window& w = *d.w;
  int cw = attr().cellw, ch = attr().cellh;
  int total = static_cast<int>(s.size()) * cw;
  double left = c[0] - 0.5 - (attr().align == 1 ? total / 2 : attr().align == 2 ? total : 0);
  double top = c[1] - 0.5 - ch / 2;
  int sc = std::max(1, std::min((cw - 1) / 5, (ch - 2) / 7));
  int gx = (cw - 5 * sc) / 2, gy = (ch - 7 * sc) / 2;
  if (attr().mode == 3) {
    cairo_t* cr = w.surf->draw();
    cairo_save(cr);
    clip_area(cr, d);
    set_source(cr, attr().colour);
    auto path = [&](cairo_t* cc) {
      for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t* g = glyph5x7(static_cast<unsigned char>(s[i]));
        double ox = std::floor(left) + static_cast<double>(i) * cw + gx, oy = std::floor(top) + gy;
        for (int col = 0; col < 5; ++col)
          for (int row = 0; row < 7; ++row)
            if (g[col] & (1 << row)) cairo_rectangle(cc, ox + col * sc, oy + row * sc, sc, sc);
      }
    };
    xor_paint(w, path, true);
    cairo_restore(cr);
  } else {
    // Each dot of a glyph is a square of whole pixels (sc a side, at whole
    // pixel positions): filled without antialiasing in an opaque colour it
    // is exactly those pixels, cut at the area.  Written directly, as a
    // fill of the squares would paint them.
    const uint32_t px = 0xFF000000u | (static_cast<uint32_t>(red_of(attr().colour)) << 16) |
                        (static_cast<uint32_t>(green_of(attr().colour)) << 8) |
                        static_cast<uint32_t>(blue_of(attr().colour));
    const double cx1 = d.x0, cx2 = static_cast<double>(d.x0) + d.aw;
    const double ry1 = d.y0, ry2 = static_cast<double>(d.y0) + d.ah;
    bool direct = false;
    for (size_t i = 0; i < s.size(); ++i) {
      const uint8_t* g = glyph5x7(static_cast<unsigned char>(s[i]));
      const double ox = std::floor(left) + static_cast<double>(i) * cw + gx, oy = std::floor(top) + gy;
      for (int col = 0; col < 5; ++col) {
        const double xa = std::max(ox + col * sc, cx1), xb = std::min(ox + col * sc + sc, cx2);
        if (!(xa < xb)) continue;
        for (int row = 0; row < 7; ++row) {
          if (!(g[col] & (1 << row))) continue;
          const double ya = std::max(oy + row * sc, ry1), yb = std::min(oy + row * sc + sc, ry2);
          if (!(ya < yb)) continue;
          if (!direct) {
            cairo_surface_flush(w.surf->s);
            direct = true;
          }
          for (auto r = static_cast<int>(ya); r < static_cast<int>(yb); ++r) {
            uint32_t* line = w.surf->row(r);
            for (auto k = static_cast<int>(xa); k < static_cast<int>(xb); ++k) line[k] = px;
          }
        }
      }
    }
    if (direct) cairo_surface_mark_dirty(w.surf->s);
  }
  record(DrawOp::Text, d, {c}, std::string(s));
}
}  // namespace

// ---------------------------------------------------------------- picture drawings

namespace detail {

void picture_add(PictureOp op) {
  Window* w = cur();
  if (!w || st().picture_hold) return;
  w->drawing.push_back(std::make_shared<const PictureOp>(std::move(op)));
}

void replay_drawing(Window& w) {
  flush_pending();
  State& S = st();
  const int keep_current = S.current;
  const Attr keep_attr = S.attr;
  const GState keep_g = w.g;
  const bool keep_rec = S.recording;
  S.current = w.handle;
  S.recording = false;
  ++S.picture_hold;
  const int W = w.surf->w, H = w.surf->h;
  cairo_t* cr = w.surf->draw();
  // a surface fraction to the centre of the pixel it falls in
  auto at = [&](const std::array<double, 2>& f) {
    return std::array<double, 2>{std::floor(f[0] * W) + 0.5, std::floor(f[1] * H) + 0.5};
  };
  for (const auto& p : w.drawing) {
    const PictureOp& op = *p;
    if (op.kind == PictureOp::Clear || op.kind == PictureOp::ClearRect) {
      cairo_save(cr);
      cairo_reset_clip(cr);
      set_source(cr, op.colour);
      if (op.kind == PictureOp::Clear) {
        cairo_paint(cr);
      } else if (op.pts.size() == 2) {
        const double x1 = std::floor(op.pts[0][0] * W + 0.5), y1 = std::floor(op.pts[0][1] * H + 0.5);
        const double x2 = std::floor(op.pts[1][0] * W + 0.5), y2 = std::floor(op.pts[1][1] * H + 0.5);
        cairo_rectangle(cr, x1, y1, std::max(1.0, x2 - x1), std::max(1.0, y2 - y1));
        cairo_fill(cr);
      }
      cairo_restore(cr);
      continue;
    }
    w.g.ax1 = op.ax1;
    w.g.ay1 = op.ay1;
    w.g.ax2 = op.ax2;
    w.g.ay2 = op.ay2;
    Dev d;
    if (!dev(d)) continue;
    S.attr = op.a;
    if (op.kind == PictureOp::Picture) {
      if (op.image && !op.pts.empty()) {
        const auto c = at(op.pts[0]);
        const int px = static_cast<int>(c[0]), py = static_cast<int>(c[1]);
        put_image(*w.surf, px, py, d.x0 + d.aw - px, d.y0 + d.ah - py, *op.image);
      }
      continue;
    }
    std::vector<std::array<double, 2>> pts;
    pts.reserve(op.pts.size());
    for (const auto& f : op.pts) pts.push_back(at(f));
    switch (op.kind) {
      case PictureOp::Line: stroke_pts(d, pts); break;
      case PictureOp::Fill: fill_dev(d, std::move(pts)); break;
      case PictureOp::Text: {
        // the text cell follows the size change (whole pixels)
        const double kx = double(W) / std::max(1, op.sw), ky = double(H) / std::max(1, op.sh);
        S.attr.cellw = std::max(4, static_cast<int>(std::lround(op.a.cellw * kx)));
        S.attr.cellh = std::max(6, static_cast<int>(std::lround(op.a.cellh * ky)));
        if (!pts.empty()) text_at(d, pts[0], op.text);
        break;
      }
      case PictureOp::Marker:
        if (!pts.empty()) marker_at(d, pts[0], std::atoi(op.text.c_str()));
        break;
      default: break;
    }
  }
  --S.picture_hold;
  S.recording = keep_rec;
  S.attr = keep_attr;
  w.g = keep_g;
  S.current = keep_current;
  notify_updated(w.handle);
}

}  // namespace detail

// ---------------------------------------------------------------- recording

// Only the tests call it: the tests' record of the drawing calls: switched on and off.
void record_drawing(bool on) {
  flush_pending();
  st().recording = on;
}
bool recording() { return st().recording; }
// Only the tests call it: the tests' record of the drawing calls: what was drawn.
const std::vector<DrawOp>& recorded() {
  flush_pending();
  return st().ops;
}
// Only the tests call it: the tests' record of the drawing calls: emptied between pictures.
void clear_recording() {
  flush_pending();
  st().ops.clear();
}

}  // namespace kit

#include "display/ctour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/ctrflg.h"
#include "common/dspsta.h"
#include "common/lfallbk.h"
#include "common/lsectmod.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/sectlines.h"
#include "common/st_util.h"
#include "data/notfound.h"
#include "display/cntengine.h"
#include "display/contour_device.h"
#include "display/ctourlvl.h"
#include "display/linelabels.h"
#include "display/prtval.h"
#include "display/tracer.h"
#include "plot/plot.h"

namespace zv {

namespace {

int g_calls = 0;
int g_levels_drawn = 0;  // levels of the last call that have a line

// Line types of the contour line patterns 1..10 (above 10: 1).
int line_type_of(int ilinpat) {
  static const int table[10] = {10, 2, 5, 7, 3, 4, 6, 7, 9, 8};
  if (ilinpat >= 1 && ilinpat <= 10) return table[ilinpat - 1];
  return 1;
}

int digits_of(long long n) {
  int d = 1;
  for (n = n < 0 ? -n : n; n >= 10; n /= 10) ++d;
  return d;
}

// Number of characters the stroked integer label of value takes (the sign
// included, by the sign mode of the value display).
int stroked_length(double value, int signmode) {
  const long long n = static_cast<long long>(std::fabs(value) + 0.5);
  int len = digits_of(n);
  if (n != 0 && ((signmode == 0 && value < 0) || (signmode == 1 && value > 0))) ++len;
  return len;
}

// The part [t0, t1] of the segment from (ax, ay) along (dx, dy), t in 0..1,
// that lies inside the box (x1, y1)-(x2, y2); false when none does.
bool clip_to_box(float ax, float ay, float dx, float dy, float x1, float y1, float x2, float y2,
                 float& t0, float& t1) {
  t0 = 0;
  t1 = 1;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {ax - x1, x2 - ax, ay - y1, y2 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
      continue;
    }
    const float r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  return t0 < t1;
}

// Draws one smoothed line with label gaps through the device.
class LineDrawer {
 public:
  LineDrawer(ContourDevice& dev, int ilinpat, bool cache) : dev_(dev), dashed_(ilinpat > 1), cache_(cache) {}
  void pen(float x, float y, bool down) {
    if (!dashed_) {
      dev_.plot(x, y, down ? 2 : 3);
      if (cache_) dev_.plotmp(x, y, down ? 2 : 3);
      return;
    }
    if (!down) flush();
    float px, py;
    dev_.to_pixel(x, y, px, py);
    rx_.push_back(px);
    ry_.push_back(py);
  }
  void lift() {
    if (dashed_) flush();
  }
  void flush() {
    if (rx_.size() >= 2) dev_.dline(static_cast<int>(rx_.size()), rx_.data(), ry_.data());
    rx_.clear();
    ry_.clear();
  }

 private:
  ContourDevice& dev_;
  bool dashed_, cache_;
  std::vector<float> rx_, ry_;
};

}  // namespace

std::vector<TracedLine> join_pieces(const std::vector<TracedLine>& pieces) {
  std::vector<TracedLine> out;
  for (const TracedLine& p : pieces) {
    if (p.continues && !out.empty() && !p.x.empty()) {
      TracedLine& l = out.back();
      l.x.insert(l.x.end(), p.x.begin() + 1, p.x.end());  // the first point is shared
      l.y.insert(l.y.end(), p.y.begin() + 1, p.y.end());
      l.returned = p.returned;
      continue;
    }
    out.push_back(p);
  }
  return out;
}

void smooth_line(const float* x, const float* y, int n, bool closed, int nsmth, int m,
                 std::vector<float>& sx, std::vector<float>& sy) {
  sx.clear();
  sy.clear();
  if (n <= 0) return;
  std::vector<float> px, py;
  px.push_back(x[0]);
  py.push_back(y[0]);
  for (int k = 0; k + 1 < n; ++k) {
    const float dx = x[k + 1] - x[k], dy = y[k + 1] - y[k];
    const int steps = std::max(m, static_cast<int>(std::lround((std::fabs(dx) + std::fabs(dy)) / 0.1f)));
    const int st = std::max(steps, 1);
    for (int s = 1; s <= st; ++s) {
      px.push_back(x[k] + dx * s / st);
      py.push_back(y[k] + dy * s / st);
    }
  }
  const int np = static_cast<int>(px.size());
  const int h = std::max(nsmth, 0);
  if (closed && np > 2) {
    // The last point repeats the first: smooth the ring without it.
    const int nr = np - 1;
    const int hh = std::min(h, (nr - 1) / 2);
    for (int k = 0; k < nr; ++k) {
      double ax = 0, ay = 0;
      for (int d = -hh; d <= hh; ++d) {
        const int q = ((k + d) % nr + nr) % nr;
        ax += px[q];
        ay += py[q];
      }
      sx.push_back(static_cast<float>(ax / (2 * hh + 1)));
      sy.push_back(static_cast<float>(ay / (2 * hh + 1)));
    }
    sx.push_back(sx.front());
    sy.push_back(sy.front());
    return;
  }
  for (int k = 0; k < np; ++k) {
    const int hh = std::min(h, std::min(k, np - 1 - k));  // window grows and shrinks at the ends
    double ax = 0, ay = 0;
    for (int d = -hh; d <= hh; ++d) {
      ax += px[k + d];
      ay += py[k + d];
    }
    sx.push_back(static_cast<float>(ax / (2 * hh + 1)));
    sy.push_back(static_cast<float>(ay / (2 * hh + 1)));
  }
}

int ctour_levels_drawn() { return g_levels_drawn; }

namespace {

// A contour label of a section, listed in the run log: its text, where its
// text runs across (pixels) and the grid position (0-based column and row
// of the section array) of its centre, so that what it says can be checked
// against the field's values there.
// (the label's text from left to right across, its height th, plot units;
// in pixels its left and right edges and its top and bottom rows counted
// from the picture's top)
void log_section_label(const std::string& text, float left, float right, float cx, float cy, float th, int nx,
                       int ny) {
  ContourDevice& dev = contour_device();
  float l = 0, r = 0, y = 0;
  dev.to_pixel(left, cy, l, y);
  dev.to_pixel(right, cy, r, y);
  const float h = static_cast<float>(dev.window_height());
  const float top = (1.0f - (cy + 0.5f * th)) * h, bottom = (1.0f - (cy - 0.5f * th)) * h;
  const kit::NodeMap m = contour_node_map(nx, ny);
  const double gx = m.dx != 0 ? (cx - m.x0) / m.dx : 0, gy = m.dy != 0 ? (cy - m.y0) / m.dy : 0;
  char b[200];
  std::snprintf(b, sizeof b, "CTOUR: LABEL%s FROM %.1f TO %.1f AT COLUMN %.3f ROW %.3f ROWS %.1f TO %.1f", text.c_str(),
                l, r, gx, gy, top, bottom);
  logline(b);
}

// A grid the statistics refuse: said, and its statistics line describes
// this grid, not the one drawn before it (a grid without values has none,
// a grid of one value its value).
void say_no_statistics(const GridStats& st) {
  ContourDevice& dev = contour_device();
  logline("***** GDSTAT IER = " + std::to_string(st.status) + " UNABLE TO PLOT CONTOUR...");
  dev.wtqdxln(5, "***** GDSTAT IER = " + std::to_string(st.status) + " UNABLE TO PLOT CONTOUR...");
  const bool none = st.status == 999;
  CNTSET.AM = none ? 0.0f : st.vmin;
  CNTSET.AX = none ? 0.0f : st.vmax;
  CNTSET.AMEN = none ? 0.0f : st.mean;
  CNTSET.SDEV = 0;
  // A grid without one value at a level the file does not hold is no
  // display: the data have nothing there (a computed field missing
  // everywhere at a level of the file is an answer, and a field of one
  // value draws no line).
  if (st.status == 999) {
    if (const std::string why = level_not_held(GRIDHDR.LEVEL); !why.empty())
      fail_command("NOTHING TO CONTOUR - " + why);
  }
}

// Every requested interval is measured against the range, however small
// (an interval of 0.0001 on heights would be a hundred thousand levels):
// one that makes too many levels is made ten times larger, one that makes
// far too many is refused (false).
bool requested_interval_fits(float& ci, double range) {
  ContourDevice& dev = contour_device();
  while (ci > 0) {
    logline("***** REQUESTED CONTOUR INTERVAL = " + logreal(ci));
    const double n = range / ci;
    logline("***** NUMBER OF CONTOUR LOOP RESULTING = " + logreal(n));
    if (n > 1000) {
      dev.blqdxln(5);
      dev.wtqdxln(5, "CONTOUR LOOP TOO LARGE TO PLOT ");
      logline("***** CONTOUR LOOP TOO LARGE TO PLOT ");
      fail_command(interval_too_small(ci, range));
      return false;
    }
    if (n > 300) {
      ci *= 10;
      logline("REQUESTED CONTOUR INTERVAL ADJUSTED DOWN = " + logreal(ci));
      continue;
    }
    if (n < 5) logline("REQUESTED CONTOUR INTERVAL SHOULD BE ADJUSTED UP ");
    break;
  }
  return true;
}

// Pixels per plot unit across and up (1000 where the device has none).
void pixels_per_unit(float& ppu_x, float& ppu_y) {
  ContourDevice& dev = contour_device();
  float x0, y0, x1, y1;
  dev.to_pixel(0, 0, x0, y0);
  dev.to_pixel(1, 1, x1, y1);
  if (std::fabs(x1 - x0) > 1) ppu_x = std::fabs(x1 - x0);
  if (std::fabs(y1 - y0) > 1) ppu_y = std::fabs(y1 - y0);
}

// The label of a level: its code (the level times its scale, cut to five
// digits), cut by the label option to the digits or the remainder asked,
// or the level itself times the option's power of ten.
double level_label_value(long long code, long long N, double L, int lblopt, double scl, const Decade& dec) {
  double lab = static_cast<double>(code);
  if (lblopt >= 10 && lblopt <= 99 && scl > 0.001) {
    lab = std::copysign(std::fmod(std::fabs(lab), scl), lab);
  } else if ((lblopt >= 100 || lblopt <= -100) && lblopt != -9900) {
    const int e = lblopt / 100;
    const double F = std::abs(e) <= 20 ? std::pow(10.0, e) : dec.P;
    if ((lab < 0 && lblopt > 99) || (lab > 0 && lblopt < -99)) {
      lab = F * L;
      if (scl > 0.001) lab = std::copysign(std::fmod(std::fabs(lab), scl), lab);
    }
  } else if (lblopt >= 1 && lblopt <= 9) {
    int d = digits_of(N);
    for (int it = 0; it < 10 && lblopt < d; ++it, --d) {
      lab = std::trunc(lab / 10);
      if (scl > 0.001) lab = std::copysign(std::fmod(std::fabs(lab), scl), lab);
    }
  }
  return lab;
}

// How the lines of one level are drawn: the section's size, the smoothing,
// the line pattern and the label with its extent (plot units).
struct LevelLook {
  int nx = 0, ny = 0;
  long long npts = 0;
  bool use_ctrans1 = false, labels_on = false, cache = false, stroked = false;
  int nsmth = 0, ilinpat = 0;
  float S = 0, tw = 0, th = 0, apart_x = 0, apart_y = 0;
  double lab = 0;
  std::string text;
};

// The work arrays the lines of a picture are placed and smoothed in.
struct LineScratch {
  std::vector<float> sx, sy, lx, ly;
};

// The extent of a level's label on the picture (plot units), and the
// room labels keep clear of each other: one character's width, across and
// up (closer, the labels of neighbouring lines "8", "9", "10" read as one
// number "8910"; the box claimed on the picture reaches half of it beyond
// the gap cut into the line on every side).
void label_extent(LevelLook& look, const StrokeGeometry& geo, float ppu_x, float ppu_y) {
  ContourDevice& dev = contour_device();
  float tw = 0, th = 2.0f * static_cast<float>(geo.ch) / ppu_y;
  float char_w = 0;  // the pitch of one character, plot units across
  if (look.stroked) {
    const int nch = stroked_length(look.lab, COLTAB.ISGNSW);
    tw = static_cast<float>((nch - 1) * geo.advance + geo.cw) / ppu_x;
    char_w = static_cast<float>(geo.advance) / ppu_x;
  } else {
    tw = static_cast<float>(dev.text_width(look.text)) / ppu_x;
    char_w = static_cast<float>(dev.text_width("0")) / ppu_x;
  }
  look.tw = tw;
  look.th = th;
  look.apart_x = 0.5f * char_w;
  look.apart_y = 0.5f * char_w * ppu_x / ppu_y;
}

// Where the labels of one line go: up to two places, plot units.
struct LabelPlaces {
  float x[2] = {0, 0}, y[2] = {0, 0};
  int n = 0;
};

// The label centres of a line of n placed points: one a third of the way
// along (half on a short line), a second at twice that distance when it
// stands apart from the first.
LabelPlaces label_centres(const LineScratch& sc, int n, const LevelLook& look) {
  LabelPlaces p;
  const int k0 = n < 5 ? n - 1 : (n < 20 ? (n + 1) / 2 : n / 3);
  const int K = look.npts <= 100 ? k0 + 1 : k0;
  if (look.labels_on && K >= 2 && K <= n) {
    p.x[0] = 0.5f * (sc.lx[K - 2] + sc.lx[K - 1]);
    p.y[0] = 0.5f * (sc.ly[K - 2] + sc.ly[K - 1]);
    p.n = 1;
    if (2 * k0 < n && k0 >= 1) {
      const float x2 = 0.5f * (sc.lx[2 * k0 - 2] + sc.lx[2 * k0 - 1]);
      const float y2 = 0.5f * (sc.ly[2 * k0 - 2] + sc.ly[2 * k0 - 1]);
      if (std::fabs(x2 - p.x[0]) + std::fabs(y2 - p.y[0]) > 0.1f) {
        p.x[1] = x2;
        p.y[1] = y2;
        p.n = 2;
      }
    }
  }
  return p;
}

// Each label sits centred on the smoothed line at the point nearest its
// centre.  On a map's degree label ("90W"), or where it would not lie whole
// on the picture (past its edge, under the colour bar), it moves along its
// line to the nearest place clear of it (one character's width apart), or
// is left out;
// a label whose box (with its margin) would overlap a label already on the
// picture is left out, and the line runs on through its place: labels of
// neighbouring tight lines would otherwise pile up.  bw and bh are half the
// label box's width and height.  In a section a label stands where its line
// runs on past its box on both sides: a line's end is the frame's side, the
// top or lowest level, or the edge of points the file leaves out, and a
// label centred there would hang half out of the frame or over the blank.
void place_labels(LabelPlaces& p, const LineScratch& sc, float bw, float bh, const LevelLook& look, bool closed) {
  bool clear_of_map[2] = {true, true};
  // The points a label may stand on: [lo, hi).
  std::size_t lo = 0, hi = std::min(sc.sx.size(), sc.sy.size());
  if ((CDSPKND == 'X' || CDSPKND == 'T') && !closed && hi > 0) {
    const float fx = sc.sx[0], fy = sc.sy[0], lx = sc.sx[hi - 1], ly = sc.sy[hi - 1];
    auto clear_of = [&](std::size_t k, float ex, float ey) {
      return std::fabs(sc.sx[k] - ex) >= bw || std::fabs(sc.sy[k] - ey) >= bh;
    };
    while (lo < hi && !clear_of(lo, fx, fy)) ++lo;
    while (hi > lo && !clear_of(hi - 1, lx, ly)) --hi;
  }
  for (int c = 0; c < p.n; ++c) {
    const float cx = p.x[c], cy = p.y[c];
    if (sc.sx.empty()) continue;
    std::size_t best = lo;
    float bd = 1e30f;
    for (std::size_t k = lo; k < hi; ++k) {
      const float d = std::fabs(sc.sx[k] - cx) + std::fabs(sc.sy[k] - cy);
      if (d < bd) {
        bd = d;
        best = k;
      }
    }
    if (lo >= hi) {
      clear_of_map[c] = false;
      continue;
    }
    p.x[c] = sc.sx[best];
    p.y[c] = sc.sy[best];
    const std::span<const float> xs(sc.sx.data() + lo, hi - lo), ys(sc.sy.data() + lo, hi - lo);
    const long at = label_point_clear_of_map(xs, ys, best - lo, bw + 2 * look.apart_x, bh + 2 * look.apart_y, bw, bh);
    if (at < 0) {
      clear_of_map[c] = false;
      continue;
    }
    p.x[c] = xs[static_cast<std::size_t>(at)];
    p.y[c] = ys[static_cast<std::size_t>(at)];
  }
  int kept = 0;
  for (int c = 0; c < p.n; ++c) {
    if (!clear_of_map[c]) continue;
    if (!claim_label_box(p.x[c] - bw - look.apart_x, p.y[c] - bh - look.apart_y, p.x[c] + bw + look.apart_x,
                         p.y[c] + bh + look.apart_y))
      continue;
    p.x[kept] = p.x[c];
    p.y[kept] = p.y[c];
    ++kept;
  }
  p.n = kept;
}

// One traced line of a level: placed on the picture, smoothed, labelled at
// up to two places clear of the map's labels and of the labels already
// drawn, and drawn through the device with the line blank where it passes
// under a label.
void draw_level_line(const TracedLine& tl, const LevelLook& look, LineScratch& sc) {
  ContourDevice& dev = contour_device();
  int n = static_cast<int>(tl.x.size());
  sc.lx.assign(tl.x.begin(), tl.x.end());
  sc.ly.assign(tl.y.begin(), tl.y.end());
  for (int k = 0; k < n; ++k) {
    sc.lx[k] -= 1;
    sc.ly[k] -= 1;
  }
  if (look.use_ctrans1) dev.ctrans1(sc.lx.data(), sc.ly.data(), n, look.nx, look.ny);
  else dev.ctrans(sc.lx.data(), sc.ly.data(), n, look.nx, look.ny);
  if (n < 3) return;
  const bool closed = tl.closed_start && std::fabs(sc.lx[0] - sc.lx[n - 1]) <= 0.01f &&
                      std::fabs(sc.ly[0] - sc.ly[n - 1]) <= 0.01f;
  LabelPlaces at = label_centres(sc, n, look);
  const int M = n >= 6 ? 2 : look.nsmth;
  smooth_line(sc.lx.data(), sc.ly.data(), n, closed, look.nsmth, M, sc.sx, sc.sy);
  // A level line of a section's frame (a line of constant height) is
  // noted, for the contour labels drawn over the frame later to keep clear
  // of it.
  if (SECTLINES.LINEYREC && !sc.sy.empty()) {
    const auto [lo, hi] = std::minmax_element(sc.sy.begin(), sc.sy.end());
    if (*hi - *lo < 1.0e-4f) SECTLINES.LINEY.push_back(0.5f * (*lo + *hi));
  }
  const float pad = 0.25f * look.S;
  const float bw = 0.5f * look.tw + pad, bh = 0.5f * look.th + pad;
  place_labels(at, sc, bw, bh, look, closed);
  const int ncent = at.n;
  const float* ux = at.x;
  const float* uy = at.y;
  LineDrawer drw(dev, look.ilinpat, look.cache);
  bool pen_down = false;
  bool done[2] = {false, false};
  auto draw_label = [&](int c) {
    if (done[c]) return;
    done[c] = true;
    drw.lift();
    const float tx = ux[c] - 0.5f * look.tw;
    if (look.stroked) {
      dev.pltdig(tx, uy[c] - 0.5f * look.th, static_cast<float>(look.lab), look.S);
    } else {
      float px, py;
      dev.to_pixel(tx, uy[c], px, py);
      dev.dtext(px, py, look.text);
    }
    if (CDSPKND == 'X' || CDSPKND == 'T')
      log_section_label(look.stroked ? logreal(look.lab) : " " + look.text, tx, tx + look.tw, ux[c], uy[c], look.th, look.nx,
                        look.ny);
  };
  auto inside = [&](float x, float y, int c) {
    return std::fabs(x - ux[c]) < bw && std::fabs(y - uy[c]) < bh;
  };
  for (std::size_t k = 0; k < sc.sx.size(); ++k) {
    if (k == 0) {
      int c0 = -1;
      for (int c = 0; c < ncent; ++c)
        if (inside(sc.sx[0], sc.sy[0], c)) c0 = c;
      if (c0 >= 0) {
        draw_label(c0);
      } else {
        drw.pen(sc.sx[0], sc.sy[0], false);
        pen_down = true;
      }
      continue;
    }
    // The part of the segment that passes under a label is left out:
    // the line stops at the label's box and goes on where it leaves it.
    const float ax = sc.sx[k - 1], ay = sc.sy[k - 1], dx = sc.sx[k] - ax, dy = sc.sy[k] - ay;
    int hit = -1;
    float t0 = 0, t1 = 1;
    for (int c = 0; c < ncent && hit < 0; ++c)
      if (clip_to_box(ax, ay, dx, dy, ux[c] - bw, uy[c] - bh, ux[c] + bw, uy[c] + bh, t0, t1)) hit = c;
    if (hit < 0) {
      drw.pen(sc.sx[k], sc.sy[k], pen_down);
      pen_down = true;
      continue;
    }
    if (t0 > 0 && pen_down) drw.pen(ax + t0 * dx, ay + t0 * dy, true);
    draw_label(hit);
    pen_down = false;
    if (t1 < 1) {
      drw.pen(ax + t1 * dx, ay + t1 * dy, false);
      drw.pen(sc.sx[k], sc.sy[k], true);
      pen_down = true;
    }
  }
  drw.lift();
}

}  // namespace

void CTOUR(float* grid, int nx, int ny, float& ci) {
  ExactTrace trace("CTOUR start ", "CTOUR end");
  ++g_calls;
  g_levels_drawn = 0;
  ContourDevice& dev = contour_device();
  const bool section_mode = LSECTMOD.LSECTON;
  auto finish = [&] {
    if (section_mode) LSECTMOD.LSECTON = false;
    CNTSET.LBLOPT = 0;
    CFGFIL.LCNTFLT = false;
    CFGFIL.LCNTINT = false;
  };

  // Set-up.
  CNTSET.CNUM = std::clamp(CNTSET.CNUM, 50, 200);
  const int nsmth = CNTSET.NSMTH == 0 ? 2 : CNTSET.NSMTH;
  float S = 0.01f;
  if (CNTSET.CINT > 1.0E29f) S = 0;
  logline(" CTOUR-NC,NR,CI,SZ,VMN,VMX=>" + std::to_string(nx) + " " + std::to_string(ny) +
          logreal(ci) + logreal(0.0) + logreal(CONINT.VMN) + logreal(CONINT.VMX));
  const GridStats st = GDSTAT(grid, nx, ny, 9.9E31f);
  if (st.status != 0) {
    say_no_statistics(st);
    finish();
    return;
  }
  CNTSET.AM = st.vmin;
  CNTSET.AX = st.vmax;
  CNTSET.AMEN = st.mean;
  CNTSET.SDEV = st.sdev;
  const double am = st.vmin, ax = st.vmax;
  dev.ginit();
  const int ilinpat = COLTAB.ILINPAT;
  if (ilinpat >= 1) dev.gsline(line_type_of(ilinpat));

  // Interval.
  const double range = ax - am;
  CNTSET.CINT = static_cast<float>(0.13 * range);
  logline("CTOUR: AM,AX,AMEN,SDEV = " + logreal(am) + logreal(ax) + logreal(st.mean) + logreal(st.sdev));
  if (const std::string why = contour_range_refused(am, ax); !why.empty()) {
    // values no level code can hold (a code is the level times its scale)
    dev.blqdxln(5);
    dev.wtqdxln(5, why);
    logline(why);
    fail_command(why);
    finish();
    return;
  }
  if (0.13 * range > 1.0E10) {
    dev.blqdxln(5);
    dev.wtqdxln(5, "CONTOUR INTERVAL TOO LARGE TO PLOT ");
    logline("CONTOUR INTERVAL TOO LARGE TO PLOT ");
    logline("***** CINT = " + logreal(CNTSET.CINT));
    finish();
    return;
  }
  if (!requested_interval_fits(ci, range)) {
    finish();
    return;
  }
  if (ci == 0 && range < 20001) ci = interval_by_range(static_cast<float>(range));
  const float ci0 = ci;
  double E = 0.13 * range;
  if (ci >= 1.0E-20f) {
    if (range / ci <= CNTSET.CNUM) E = std::fabs(ci);
    else ci = 0;
  }
  const bool automatic = ci < 1.0E-20f;
  const Decade dec = interval_decade(E, automatic, false);
  double interval = dec.interval();
  if (ax == am) {
    CNTSET.CINT = static_cast<float>(interval);
    logline("A CONSTANT CONTOUR VALUE - SKIP CONTOURING");
    finish();
    return;
  }
  double first, last;
  first_last(am, ax, interval, first, last);
  if (range / 10 > 2 * interval) interval = std::fabs(range / 10);
  CNTSET.CINT = static_cast<float>(interval);
  const long long nl = static_cast<long long>((last - first) / (interval + 0.5)) + 1;
  if (nl > CNTSET.CNUM || nl < 0) {
    logline(" CONTOUR: PLOT NOT DONE DUE TO SPEC ERROR");
    dev.wtqdxln(1, " CONTOUR: PLOT NOT DONE DUE TO SPEC ERROR");
    if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) dev.twait();
    finish();
    return;
  }
  if (ci0 > 0) {
    // A requested interval draws its own multiples from the first above
    // the minimum, not those of the automatic interval's.
    interval = ci0;
    CNTSET.CINT = ci0;
    first_last(am, ax, interval, first, last);
  }
  if (CTRFLGA != 0)
    logline(" CTOUR PLOT " + std::to_string(g_calls) + " MN/MX/CINT=" + logreal(am) + logreal(ax) +
            logreal(interval));
  const LevelStep ls = level_step(interval, first, range);
  const double inc = ls.inc;
  const double ds = decimal_scale(ls, range, false);
  const int r = (std::abs(CNTSET.LBLOPT) / 10) % 10;
  const double scl = (r >= 1 && r <= 9) ? std::pow(10.0, r) : 0.0;
  const int lblopt = CNTSET.LBLOPT;

  // Label style.
  const ContourLabelStyle style = contour_label_style();
  const bool int_labels = style.integer;
  const bool labels_on = style.on() && S > 0;
  const bool use_ctrans1 = (CTRFLGB & 1) != 0;
  const bool cache = DSPSTA.IDSPTYP > 3;
  const long long npts = static_cast<long long>(nx) * ny;

  // Pixels per plot unit across and up, and the stroked digits' geometry.
  float ppu_x = 1000, ppu_y = 1000;
  pixels_per_unit(ppu_x, ppu_y);
  const StrokeGeometry geo = stroke_geometry(S, static_cast<int>(std::lround(ppu_x)), static_cast<int>(std::lround(ppu_y)));

  // Levels.  Each level has a whole-number code: the level value times a
  // power of ten that makes the interval (and so every level) whole.  The
  // code is the label of the integer-labelled levels and the value the
  // bounds are checked with; scaling the value before cutting it to a whole
  // number keeps levels within one unit apart (0.1, 0.2, ...) distinct.
  const double cs = level_code_scale(interval, range, ds, dec);
  double L = ls.start;
  long long N = 0;
  LineScratch scratch;
  LevelLook look{.nx = nx,
                 .ny = ny,
                 .npts = npts,
                 .use_ctrans1 = use_ctrans1,
                 .labels_on = labels_on,
                 .cache = cache,
                 .nsmth = nsmth,
                 .ilinpat = ilinpat,
                 .S = S,
                 .text = {}};
  for (int guard = 0; guard < 100000; ++guard) {
    L += inc;
    N = static_cast<long long>(std::nearbyint(L * cs));
    if (section_mode) {
      L = LSECTMOD.ISECLVL;
      N = static_cast<long long>(std::nearbyint(L * cs));
    }
    const bool only = section_mode;
    if (!section_mode && L >= ax) break;
    if ((N + 1) / cs < CONINT.VMN) {
      if (only) break;
      continue;
    }
    if ((N - 1) / cs > CONINT.VMX) break;
    long long code = N;
    while (code > 40000) code /= 10;
    const double lab = level_label_value(code, N, L, lblopt, scl, dec);
    // The bounds hold level values: a coded level is checked by its value.
    const double bound_value = lblopt == 0 ? static_cast<double>(N) / cs : lab;
    if (CONINT.VMN > bound_value) {
      if (only) break;
      continue;
    }
    if (bound_value > CONINT.VMX) break;

    const TraceResult tr = trace_level(grid, nx, ny, L, ls.eps, 9.9E31f, 500);
    if (tr.skipped) {
      // A level that crosses one or two edges of the grid (a peak beside
      // missing data) has no line; the run log says so, so that a level
      // left out can be told from one never tried.
      if (tr.crossed > 0) logline("CTOUR: LEVEL CROSSES TOO FEW EDGES" + logreal(static_cast<double>(N) / cs));
      if (only) break;
      continue;
    }
    // The run log lists every level that has a line, so that the levels of a
    // picture can be checked against its range and interval.
    if (!tr.lines.empty()) {
      logline("CTOUR: LEVEL DRAWN" + logreal(static_cast<double>(N) / cs));
      ++g_levels_drawn;
    }
    // The label and its extent.  A level code scaled up for a small range
    // (or a fallback field) is no value: such levels are labelled with the
    // level value itself, as the real-number labels are.
    const bool coded = lblopt == 0 && cs != 1;
    const bool stroked = int_labels && !coded;
    const std::string text = stroked ? std::string()
                                     : (coded ? contour_level_text(L, interval) : contour_real_label(static_cast<float>(L)));
    look.stroked = stroked;
    look.lab = lab;
    look.text = text;
    label_extent(look, geo, ppu_x, ppu_y);
    for (const TracedLine& tl : join_pieces(tr.lines)) draw_level_line(tl, look, scratch);
    if (only) break;
  }
  finish();
}

void CTOUR_COLUMNS(const float* grid, int nx, int ny, const std::vector<double>& columns) {
  ExactTrace trace("CTOUR start ", "CTOUR end");
  ++g_calls;
  g_levels_drawn = 0;
  ContourDevice& dev = contour_device();
  const bool section_mode = LSECTMOD.LSECTON;
  if (grid != nullptr && nx > 0 && ny > 1) {
    dev.ginit();
    const int ilinpat = COLTAB.ILINPAT;
    if (ilinpat >= 1) dev.gsline(line_type_of(ilinpat));
    const bool use_ctrans1 = (CTRFLGB & 1) != 0;
    LineDrawer drw(dev, ilinpat, DSPSTA.IDSPTYP > 3);
    std::vector<float> lx, ly;
    for (double c : columns) {
      const int i = static_cast<int>(std::lround(c));
      if (i < 0 || i >= nx) continue;
      int lo = -1, hi = -1;
      for (int j = 0; j < ny; ++j)
        if (grid[static_cast<std::size_t>(j) * nx + i] < 9.9E31f) {
          if (lo < 0) lo = j;
          hi = j;
        }
      if (lo < 0 || hi <= lo) continue;
      // A point at every row: the rows need not be evenly spaced on the
      // picture.
      lx.assign(static_cast<std::size_t>(hi - lo + 1), static_cast<float>(c));
      ly.clear();
      for (int j = lo; j <= hi; ++j) ly.push_back(static_cast<float>(j));
      int n = static_cast<int>(lx.size());
      if (use_ctrans1) dev.ctrans1(lx.data(), ly.data(), n, nx, ny);
      else dev.ctrans(lx.data(), ly.data(), n, nx, ny);
      if (n < 2) continue;
      for (int k = 0; k < n; ++k) drw.pen(lx[static_cast<std::size_t>(k)], ly[static_cast<std::size_t>(k)], k > 0);
      drw.lift();
      logline("CTOUR: COLUMN LINE DRAWN AT COLUMN " + std::to_string(i + 1));
      ++g_levels_drawn;
    }
  }
  if (section_mode) LSECTMOD.LSECTON = false;
  CNTSET.LBLOPT = 0;
  CFGFIL.LCNTFLT = false;
  CFGFIL.LCNTINT = false;
}

}  // namespace zv

#include "display/ctour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
void log_section_label(const std::string& text, float left, float right, float cx, float cy, int nx, int ny) {
  ContourDevice& dev = contour_device();
  float l = 0, r = 0, y = 0;
  dev.to_pixel(left, cy, l, y);
  dev.to_pixel(right, cy, r, y);
  const kit::NodeMap m = contour_node_map(nx, ny);
  const double gx = m.dx != 0 ? (cx - m.x0) / m.dx : 0, gy = m.dy != 0 ? (cy - m.y0) / m.dy : 0;
  char b[160];
  std::snprintf(b, sizeof b, "CTOUR: LABEL%s FROM %.1f TO %.1f AT COLUMN %.3f ROW %.3f", text.c_str(), l, r, gx, gy);
  logline(b);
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
    logline("***** GDSTAT IER = " + std::to_string(st.status) + " UNABLE TO PLOT CONTOUR...");
    dev.wtqdxln(5, "***** GDSTAT IER = " + std::to_string(st.status) + " UNABLE TO PLOT CONTOUR...");
    // The statistics line describes this grid, not the one drawn before it:
    // a grid without values has none, a grid of one value its value.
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
  // Every requested interval is measured against the range, however small
  // (an interval of 0.0001 on heights would be a hundred thousand levels).
  while (ci > 0) {
    logline("***** REQUESTED CONTOUR INTERVAL = " + logreal(ci));
    const double n = range / ci;
    logline("***** NUMBER OF CONTOUR LOOP RESULTING = " + logreal(n));
    if (n > 1000) {
      dev.blqdxln(5);
      dev.wtqdxln(5, "CONTOUR LOOP TOO LARGE TO PLOT ");
      logline("***** CONTOUR LOOP TOO LARGE TO PLOT ");
      fail_command(interval_too_small(ci, range));
      finish();
      return;
    }
    if (n > 300) {
      ci *= 10;
      logline("REQUESTED CONTOUR INTERVAL ADJUSTED DOWN = " + logreal(ci));
      continue;
    }
    if (n < 5) logline("REQUESTED CONTOUR INTERVAL SHOULD BE ADJUSTED UP ");
    break;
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
  {
    float x0, y0, x1, y1;
    dev.to_pixel(0, 0, x0, y0);
    dev.to_pixel(1, 1, x1, y1);
    if (std::fabs(x1 - x0) > 1) ppu_x = std::fabs(x1 - x0);
    if (std::fabs(y1 - y0) > 1) ppu_y = std::fabs(y1 - y0);
  }
  const StrokeGeometry geo = stroke_geometry(S, static_cast<int>(std::lround(ppu_x)), static_cast<int>(std::lround(ppu_y)));

  // Levels.  Each level has a whole-number code: the level value times a
  // power of ten that makes the interval (and so every level) whole.  The
  // code is the label of the integer-labelled levels and the value the
  // bounds are checked with; scaling the value before cutting it to a whole
  // number keeps levels within one unit apart (0.1, 0.2, ...) distinct.
  const double cs = level_code_scale(interval, range, ds, dec);
  double L = ls.start;
  long long N = 0;
  std::vector<float> sx, sy, lx, ly;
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
    // Label value.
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
    float tw = 0, th = 2.0f * static_cast<float>(geo.ch) / ppu_y;
    float char_w = 0;  // the pitch of one character, plot units across
    if (stroked) {
      const int nch = stroked_length(lab, COLTAB.ISGNSW);
      tw = static_cast<float>((nch - 1) * geo.advance + geo.cw) / ppu_x;
      char_w = static_cast<float>(geo.advance) / ppu_x;
    } else {
      tw = static_cast<float>(dev.text_width(text)) / ppu_x;
      char_w = static_cast<float>(dev.text_width("0")) / ppu_x;
    }
    // Labels keep one character's width clear of each other, across and
    // up: closer, the labels of neighbouring lines ("8", "9", "10") read
    // as one number ("8910").  The box claimed on the picture reaches half
    // of it beyond the gap cut into the line on every side.
    const float apart_x = 0.5f * char_w, apart_y = 0.5f * char_w * ppu_x / ppu_y;
    for (const TracedLine& tl : join_pieces(tr.lines)) {
      int n = static_cast<int>(tl.x.size());
      lx.assign(tl.x.begin(), tl.x.end());
      ly.assign(tl.y.begin(), tl.y.end());
      for (int k = 0; k < n; ++k) {
        lx[k] -= 1;
        ly[k] -= 1;
      }
      if (use_ctrans1) dev.ctrans1(lx.data(), ly.data(), n, nx, ny);
      else dev.ctrans(lx.data(), ly.data(), n, nx, ny);
      if (n < 3) continue;
      const bool closed = tl.closed_start && std::fabs(lx[0] - lx[n - 1]) <= 0.01f &&
                          std::fabs(ly[0] - ly[n - 1]) <= 0.01f;
      // Label centres.
      const int k0 = n < 5 ? n - 1 : (n < 20 ? (n + 1) / 2 : n / 3);
      const int K = npts <= 100 ? k0 + 1 : k0;
      float cx[2], cy[2];
      int ncent = 0;
      if (labels_on && K >= 2 && K <= n) {
        cx[0] = 0.5f * (lx[K - 2] + lx[K - 1]);
        cy[0] = 0.5f * (ly[K - 2] + ly[K - 1]);
        ncent = 1;
        if (2 * k0 < n && k0 >= 1) {
          const float x2 = 0.5f * (lx[2 * k0 - 2] + lx[2 * k0 - 1]);
          const float y2 = 0.5f * (ly[2 * k0 - 2] + ly[2 * k0 - 1]);
          if (std::fabs(x2 - cx[0]) + std::fabs(y2 - cy[0]) > 0.1f) {
            cx[1] = x2;
            cy[1] = y2;
            ncent = 2;
          }
        }
      }
      const int M = n >= 6 ? 2 : nsmth;
      smooth_line(lx.data(), ly.data(), n, closed, nsmth, M, sx, sy);
      const float pad = 0.25f * S;
      const float bw = 0.5f * tw + pad, bh = 0.5f * th + pad;
      // Each label sits centred on the drawn line at the point nearest its
      // centre, and the line is blank where it passes under the label.  On
      // a map's degree label ("90W") it moves along its line to the nearest
      // place clear of it (one character's width apart), or is left out.
      float ux[2] = {0, 0}, uy[2] = {0, 0};
      bool clear_of_map[2] = {true, true};
      for (int c = 0; c < ncent; ++c) {
        std::size_t best = 0;
        float bd = 1e30f;
        for (std::size_t k = 0; k < sx.size(); ++k) {
          const float d = std::fabs(sx[k] - cx[c]) + std::fabs(sy[k] - cy[c]);
          if (d < bd) {
            bd = d;
            best = k;
          }
        }
        ux[c] = sx.empty() ? cx[c] : sx[best];
        uy[c] = sy.empty() ? cy[c] : sy[best];
        if (sx.empty()) continue;
        const long at = label_point_clear_of_map(sx, sy, best, bw + 2 * apart_x, bh + 2 * apart_y, bw);
        if (at < 0) {
          clear_of_map[c] = false;
          continue;
        }
        ux[c] = sx[static_cast<std::size_t>(at)];
        uy[c] = sy[static_cast<std::size_t>(at)];
      }
      // A label whose box (with its margin) would overlap a label already on
      // the picture is left out, and the line runs on through its place:
      // labels of neighbouring tight lines would otherwise pile up.
      {
        int kept = 0;
        for (int c = 0; c < ncent; ++c) {
          if (!clear_of_map[c]) continue;
          if (!claim_label_box(ux[c] - bw - apart_x, uy[c] - bh - apart_y, ux[c] + bw + apart_x,
                               uy[c] + bh + apart_y))
            continue;
          ux[kept] = ux[c];
          uy[kept] = uy[c];
          ++kept;
        }
        ncent = kept;
      }
      LineDrawer drw(dev, ilinpat, cache);
      bool pen_down = false;
      bool done[2] = {false, false};
      auto draw_label = [&](int c) {
        if (done[c]) return;
        done[c] = true;
        drw.lift();
        const float tx = ux[c] - 0.5f * tw;
        if (stroked) {
          dev.pltdig(tx, uy[c] - 0.5f * th, static_cast<float>(lab), S);
        } else {
          float px, py;
          dev.to_pixel(tx, uy[c], px, py);
          dev.dtext(px, py, text);
        }
        if (CDSPKND == 'X' || CDSPKND == 'T') log_section_label(stroked ? logreal(lab) : " " + text, tx, tx + tw, ux[c],
                                                               uy[c], nx, ny);
      };
      auto inside = [&](float x, float y, int c) {
        return std::fabs(x - ux[c]) < bw && std::fabs(y - uy[c]) < bh;
      };
      for (std::size_t k = 0; k < sx.size(); ++k) {
        if (k == 0) {
          int c0 = -1;
          for (int c = 0; c < ncent; ++c)
            if (inside(sx[0], sy[0], c)) c0 = c;
          if (c0 >= 0) {
            draw_label(c0);
          } else {
            drw.pen(sx[0], sy[0], false);
            pen_down = true;
          }
          continue;
        }
        // The part of the segment that passes under a label is left out:
        // the line stops at the label's box and goes on where it leaves it.
        const float ax = sx[k - 1], ay = sy[k - 1], dx = sx[k] - ax, dy = sy[k] - ay;
        int hit = -1;
        float t0 = 0, t1 = 1;
        for (int c = 0; c < ncent && hit < 0; ++c)
          if (clip_to_box(ax, ay, dx, dy, ux[c] - bw, uy[c] - bh, ux[c] + bw, uy[c] + bh, t0, t1)) hit = c;
        if (hit < 0) {
          drw.pen(sx[k], sy[k], pen_down);
          pen_down = true;
          continue;
        }
        if (t0 > 0 && pen_down) drw.pen(ax + t0 * dx, ay + t0 * dy, true);
        draw_label(hit);
        pen_down = false;
        if (t1 < 1) {
          drw.pen(ax + t1 * dx, ay + t1 * dy, false);
          drw.pen(sx[k], sy[k], true);
          pen_down = true;
        }
      }
      drw.lift();
    }
    if (only) break;
  }
  finish();
}

}  // namespace zv

// The vector display: frame preparation, statistics, the five drawing
// passes of arrows and barbs, and the speed background with its classes.
#include "display/vector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "common/cfgfil.h"
#include "common/text.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/gridhdr.h"
#include "common/hooks_plot.h"
#include "common/mapwin.h"
#include "common/panels.h"
#include "common/missing.h"
#include "common/pltarea.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/vfill.h"
#include "display/cntengine.h"
#include "display/colorbar.h"
#include "display/contour_device.h"
#include "display/ctourlvl.h"
#include "display/doqcon.h"
#include "display/lblfile.h"
#include "display/strmln.h"
#include "display/symbolclip.h"
#include "display/textline.h"
#include "kit/contour_engine.h"
#include "kit/kit.h"
#include "plot/map/mapcache.h"
#include "plot/plot.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float MISSING = RMISSD;
constexpr int BUFCAP = 100;  // points of one symbol's polyline
constexpr int GRADIENT_CLASSES = 64;

void trace(const char* t) {
  if (g_trace) logline(t);
}

// Display kind of the call in progress ('M', 'X' or 'T').
char g_kind = 'M';
// A colour word was given for this display, and the colour it selected
// (set by VECTOR for ARROWX).
bool g_colour_word = false;
int g_word_colour = 0;

// A time section lies at one point: its latitude decides.  Every other
// display reads the mark the executor put into bit 0 of v.
bool southern(float v) {
  if (g_kind == 'T' && SECTDEF.ITIMST > 1) return SECTDEF.TLAT < 0.0f;
  return (std::bit_cast<std::uint32_t>(v) & 1u) != 0;
}

// Level arrays of the speed background (live for the whole run).
struct Levels {
  int cod[MAXCLEV] = {};
  float val[MAXCLEV] = {};
  float lab[MAXCLEV] = {};
};
Levels& levels() {
  static Levels l;
  return l;
}

}  // namespace

int SpeedClasses::colour_of(float speed) const {
  const int n = static_cast<int>(colours.size());
  if (n == 0 || bounds.size() < static_cast<std::size_t>(n) + 1) return -1;
  if (!(speed >= bounds[0]) || !(speed < bounds[static_cast<std::size_t>(n)])) return -1;
  const auto above = std::upper_bound(bounds.begin(), bounds.begin() + n + 1, speed);
  const long c = static_cast<long>(above - bounds.begin()) - 1;
  if (c < 0 || c >= n) return -1;
  return colours[static_cast<std::size_t>(c)];
}

// How far a symbol's colour is taken from its band's colour toward black.
constexpr double SYMBOL_SHADE = 0.45;

SpeedClasses speed_background(float* speed, int nx, int ny, float smin, float smax, float cintrq) {
  SpeedClasses c;
  if (ICTRMODE != 4 && ICTRMODE != 5) return c;
  if (nx <= 0 || ny <= 0) return c;
  c.mode = ICTRMODE;
  if (ICTRMODE == 4) {
    // The levels of a scalar fill of the speed; the level step writes the
    // grid statistics, which belong to the vectors here.
    const CntSetBlock stats = CNTSET;
    const PltAreaBlock area = PLTAREA;
    Levels& L = levels();
    int x = nx, y = ny, nclev = 0;
    float am = smin, ax = smax, ci = cintrq;
    CTOURCALC(speed, x, y, L.cod, L.val, L.lab, am, ax, nclev, ci);
    CNTSET = stats;
    PLTAREA = area;
    const int nfil = CFGFIL.NFILCOL;
    std::vector<float> bands;
    c.colours = fill_bands(speed, nx, ny, L.val, nclev, smin, smax, false, bands);
    CFGFIL.NFILCOL = nfil;
    // The key is the fill's, and the symbols take the bands of the fill
    // they stand on: classes of their own (the speed range cut into equal
    // parts) gave a key the fill beneath could not be read against.  A
    // symbol is drawn in a darker shade of its band's colour, so that it
    // shows on the band it lies in.  A speed below the first band keeps the
    // colour in force, as the fill leaves it blank; the last band holds
    // every speed above its level.
    const std::size_t n = std::min(c.colours.size(), bands.size());
    c.colours.resize(n);
    bands.resize(n);
    c.labels = band_key_labels(bands, n > 0 && nclev > 0 && bands.front() != L.val[0]);
    c.key_colours = c.colours;
    for (int& colour : c.colours) colour = kit::mix_colour(colour, 0x000000, SYMBOL_SHADE);
    c.bounds = std::move(bands);
    c.bounds.push_back(std::numeric_limits<float>::infinity());
  } else {
    int lo = 0, hi = 0;
    fill_gradient(speed, nx, ny, smin, smax, lo, hi);
    for (int k = 0; k < GRADIENT_CLASSES; ++k)
      c.colours.push_back(kit::mix_colour(lo, hi, (k + 0.5) / GRADIENT_CLASSES));
    c.labels = {"Min", "Max"};
    c.key_colours = {lo, hi};
  }
  contour_device().redrawbg();
  CLRBAR();
  if (ICTRMODE == 5) {
    // The gradient's classes: the speed range cut into equal parts.
    const int n = static_cast<int>(c.colours.size());
    c.bounds.resize(static_cast<std::size_t>(n) + 1);
    c.bounds[0] = smin;
    const float step = n > 0 ? (smax - smin) / static_cast<float>(n) : 0.0f;
    for (int k = 1; k <= n; ++k) c.bounds[static_cast<std::size_t>(k)] = c.bounds[static_cast<std::size_t>(k) - 1] + step;
  }
  return c;
}

void speed_key(const SpeedClasses& c, int nx, int ny) {
  if (c.mode == 0) return;
  const float anchor = key_anchor(PLTAREA.X2, nx, ny);
  PLTAREA.X2 = std::min(PLTAREA.X2, 0.9f);
  // The key's labels in the run log, as the colour fill lists its own.
  std::string listed = "VECTOR: KEY LABELS:";
  for (const std::string& t : c.labels) listed += ' ' + std::string(trim(t).empty() ? "-" : trim(t));
  logline(listed);
  if (CFGFIL.LCOLSCL && !c.key_colours.empty())
    draw_picture_key(PLTAREA.X1, PLTAREA.Y1, anchor, PLTAREA.Y2, c.mode == 4 ? 'U' : 'B', c.labels, c.key_colours);
  CFGFIL.LCOLSCL = true;
}

int arrow_polyline(float ox, float oy, float u, float v, float maxspeed, bool south, float* x,
                   float* y) {
  const float ax = u / (2.0f * maxspeed), ay = v / (2.0f * maxspeed);
  const float s2 = u * u + v * v;
  const float h = (1.0f - s2 / (3.0f * maxspeed * maxspeed)) / 3.0f;
  const float qx = ay, qy = -ax;
  const float side = south ? -h : h;
  x[0] = ox - ax;
  y[0] = oy - ay;
  x[1] = ox + ax;
  y[1] = oy + ay;
  x[2] = x[1] - 2.0f * h * ax + side * qx;
  y[2] = y[1] - 2.0f * h * ay + side * qy;
  return 3;
}

int barb_polyline(float ox, float oy, float u, float v, bool south, float* x, float* y, int cap) {
  int n = 0;
  auto add = [&](float px, float py) {
    if (n < cap) {
      x[n] = px;
      y[n] = py;
      ++n;
    }
  };
  const float S = std::sqrt(u * u + v * v + 1.0E-6f);
  const float dx = -0.7f * u / S, dy = -0.7f * v / S;  // towards where the wind comes from
  const float ex = dx / 7.0f, ey = dy / 7.0f;
  const float px = south ? -2.0f * ey : 2.0f * ey, py = south ? 2.0f * ex : -2.0f * ex;
  const float P = std::trunc(S / 50.0f);
  float cx = ox + dx + (P - 1.0f) * ex, cy = oy + dy + (P - 1.0f) * ey;
  add(ox, oy);
  add(cx, cy);
  float R = S + 2.5f;
  if (R < 10.0f) {
    cx -= ex;
    cy -= ey;
    add(cx, cy);
  } else {
    while (R >= 50.0f) {
      add(cx + px, cy + py);
      add(cx - ex, cy - ey);
      cx -= ex;
      cy -= ey;
      R -= 50.0f;
    }
    if (S >= 50.0f) {
      cx -= ex;
      cy -= ey;
      add(cx, cy);
    }
  }
  while (R >= 5.0f) {
    if (R >= 10.0f) {
      add(cx + ex + px, cy + ey + py);
      add(cx, cy);
      add(cx - ex, cy - ey);
      cx -= ex;
      cy -= ey;
      R -= 10.0f;
    } else {
      add(cx + 0.5f * ex + 0.5f * px, cy + 0.5f * ey + 0.5f * py);
      add(cx, cy);
      add(cx - 0.5f * ex, cy - 0.5f * ey);
      break;
    }
  }
  return n;
}

void ARROWX(float* u, float* v, int nxw, int nyw, float& maxspeed, int& status) {
  (void)status;
  if (g_trace) {
    logline("arrowx start ");
    logline(std::string(LCLRMAC ? " T" : " F") + " " + std::to_string(COLTAB.ICLRIDX));
  }
  if (kit::started()) kit::set_line_width(std::clamp(IOPTDQ, 1, 10));
  const std::size_t npts = nxw > 0 && nyw > 0 ? static_cast<std::size_t>(nxw) * static_cast<std::size_t>(nyw) : 0;
  std::vector<float> speed(npts, MISSING);
  // The statistics of a vector: the smallest and largest speed, the speed
  // of the mean vector (the length of the mean u and mean v) and the
  // root-mean-square speed.  A point with a missing component has no speed.
  double n = 0, su = 0, sv = 0, suv2 = 0;
  float big = 1.0E-30f, small = 1.0E30f;
  for (std::size_t k = 0; k < npts; ++k) {
    const float a = u[k], b = v[k];
    if (a > 1.0E29f || b > 1.0E29f) continue;
    const float s2 = a * a + b * b;
    n += 1;
    speed[k] = std::sqrt(s2);
    su += a;
    sv += b;
    suv2 += static_cast<double>(a) * a + static_cast<double>(b) * b;
    big = std::max(big, s2);
    small = std::min(small, s2);
  }
  const float M = std::sqrt(big);
  CNTSET.AX = M;
  CNTSET.AM = std::sqrt(small);
  CNTSET.AMEN = 0;
  CNTSET.SDEV = 0;
  if (n > 0.1) {
    CNTSET.AMEN = static_cast<float>(std::hypot(su, sv) / n);
    CNTSET.SDEV = static_cast<float>(std::sqrt(suv2 / n));
  }
  if (DSPSET.IVSTYL == 2) {
    // Streamlines: the statistics above are those of this vector, so the
    // title never shows the ones of the display before.
    STRMLN(u, v, nxw, nyw);
    trace("arrowx end");
    return;
  }
  // Speed bounds, compared as squares (a bound of magnitude 1.0E15 or more
  // is compared as it is).
  float L = CONINT.VMN, H = CONINT.VMX;
  if (std::fabs(L) < 1.0E15f) L = L * L;
  if (std::fabs(H) < 1.0E15f) H = H * H;
  const float requested = DSPSET.CINTRQ;
  maxspeed = M;
  if (M < 1.0E-25f) {
    trace("arrowx end");
    return;
  }
  PLTAREA = {0.0f, 0.0f, 1.0f, 1.0f};
  // A section's speed is filled between its levels as a section's scalar
  // field is (a level without the vector's values, above or below levels
  // with them, takes the speed from its profile), so that the fill under
  // the symbols covers the section as the fill of the speed does.
  if (g_kind == 'X' || g_kind == 'T') VFILL(speed.data(), nxw, nyw);
  const SpeedClasses classes = speed_background(speed.data(), nxw, nyw, CNTSET.AM, M, requested);
  speed.clear();
  speed.shrink_to_fit();
  ContourDevice& dev = contour_device();
  // A colour word of the line ("CLR1") draws every symbol in that colour,
  // over a speed fill too: symbols in the colour of their speed class
  // vanish in the band of the fill they lie in.
  const bool own_colour = g_colour_word || LCLRMAC;
  if (LCLRMAC) {
    dev.setcolr(COLTAB.ICURCLR);
    LCLRMAC = false;
  } else if (own_colour && classes.on()) {
    dev.setcolr(g_word_colour);  // the speed fill left its own colour in force
  }
  const bool barbs = DSPSET.IVSTYL != 0 && M > 3.0f && M < 342.49f;
  const float wmin = WNDFLT[2], wmax = WNDFLT[3], dmin = WNDFLT[0], dmax = WNDFLT[1];
  std::array<float, BUFCAP> bx{}, by{};
  // A section's symbols are cut where they would cover its labels: a
  // symbol rooted on the frame's edge (the top and the lowest level, the
  // first and last positions or hours) reaches out of the frame and is drawn
  // there, but not over the level labels left of the frame, the position
  // labels under it or the title rows.
  SymbolArea area;
  const bool cut = (g_kind == 'X' || g_kind == 'T') && section_symbol_area(g_kind, nxw, nyw, area);
  // A map panel of four has half the window's width and height: its
  // symbols stand at every second point of the grid each way, twice as
  // long, so that the panel shows the single picture at half its scale
  // (at every point they came out half as long and four times as dense
  // as the single picture's, a mat no barb can be read in).  A full grid
  // ("FULG") keeps every point.
  const int step = PANELS.L4PNL && g_kind == 'M' && !LFULG ? 2 : 1;
  std::size_t symbols = 0;  // symbols (or pieces of them) drawn
  for (int p = 1; p <= 5; ++p) {
    const float t = (1.0f - static_cast<float>(p) / 5.0f) * M;
    const float T = t * t;
    for (int i = 1; i <= nxw; i += step) {
      for (int j = 1; j <= nyw; j += step) {
        const std::size_t k = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nxw) + static_cast<std::size_t>(i - 1);
        const float a = u[k], b = v[k];
        if (a > 1.0E25f || b > 1.0E25f) continue;
        const float s2 = a * a + b * b;
        float dir = 0, spd = 0;
        DDFF(a, b, dir, spd);
        if (T > s2) continue;
        if (L > s2 || s2 > H || spd < wmin || spd > wmax || dir < dmin || dir > dmax) {
          u[k] = MISSING;
          continue;
        }
        const bool south = southern(b);
        const float ox = static_cast<float>(i - 1), oy = static_cast<float>(j - 1);
        int m = barbs ? barb_polyline(ox, oy, a, b, south, bx.data(), by.data(), BUFCAP)
                      : arrow_polyline(ox, oy, a, b, M, south, bx.data(), by.data());
        for (int q = 0; step > 1 && q < m; ++q) {
          bx[static_cast<std::size_t>(q)] = ox + static_cast<float>(step) * (bx[static_cast<std::size_t>(q)] - ox);
          by[static_cast<std::size_t>(q)] = oy + static_cast<float>(step) * (by[static_cast<std::size_t>(q)] - oy);
        }
        const int colour = classes.on() && !own_colour ? classes.colour_of(spd) : -1;
        if (cut) {
          for (int b = 0; b < area.count; ++b)
            plot_clipped(bx.data(), by.data(), m, area.box[b], area.holes, nxw, nyw, [&](int) {
              if (colour >= 0) dev.set_packed_colour(colour);
              symbols += 1;
            });
          continue;
        }
        dev.ctrans(bx.data(), by.data(), m, nxw, nyw);
        if (m <= 0) continue;
        ++symbols;
        dev.plot(bx[0], by[0], 3);
        for (int q = 1; q < m; ++q) {
          if (colour >= 0) dev.set_packed_colour(colour);
          dev.plot(bx[static_cast<std::size_t>(q)], by[static_cast<std::size_t>(q)], 2);
        }
      }
    }
  }
  speed_key(classes, nxw, nyw);
  // Vectors, none of them drawn (bounds or a wind filter that leave out
  // every speed, a section's vectors on too few points inside its frame),
  // and no speed fill under them: the picture has nothing of the field.
  if (symbols == 0 && !(classes.on() && toolkit_pieces_drawn() > 0)) {
    const bool filtered = WNDFLT[0] > 0.0f || WNDFLT[1] < 360.0f || WNDFLT[2] > 0.0f || WNDFLT[3] < 99999.0f;
    const std::string b = nothing_drawn_reason(barbs ? "NO WIND SYMBOL" : "NO VECTOR ARROW", "SPEEDS", CNTSET.AM, M,
                                               "NONE WITHIN THE BOUNDS ASKED",
                                               filtered ? ", NONE WITHIN THE WIND FILTER" : "", g_kind);
    display_left_empty(g_kind, b, true);
  }
  trace("arrowx end");
}

int VECTOR(float* u, float* v, std::span<const std::int32_t> mask, int nx, int ny, char kind) {
  trace("vector start ");
  g_kind = kind;
  const std::size_t npts = nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  // The window.
  int i1 = 1, j1 = 1, nxw = nx, nyw = ny;
  if (kind == 'M') {
    nxw = DSPSET.IXEST - DSPSET.IXWST + 1;
    nyw = DSPSET.IYNTH - DSPSET.IYSTH + 1;
    i1 = DSPSET.IXWST - GRIDHDR.IXS + 1;
    j1 = DSPSET.IYSTH - GRIDHDR.JYS + 1;
  }
  nxw = std::max(nxw, 0);
  nyw = std::max(nyw, 0);
  // The mask.
  if ((MSKSTAT.I1 & 1) != 0 || (MSKSTAT.I2 & 1) != 0) {
    if (mask.size() >= npts)
      for (std::size_t k = 0; k < npts; ++k)
        if ((mask[k] & 1) == 0) u[k] = v[k] = MISSING;
  }
  MSKSTAT.I1 = 0;
  MSKSTAT.I2 = 0;
  // Overlay or new picture, map background, frame colour.
  DspSetBlock& D = DSPSET;
  if (display_frame(kind).first_display) {
    DUMPMP();
    if (ANIMFRM[1] == 1 && kind != 'T') DUMPMP();
  }
  // The pending colour of a colour word is taken by the frame colour's
  // selection just below; the symbols keep it.
  g_colour_word = COLTAB.ICURCLR > 0 || LCLRMAC;
  contour_device().setcolr(D.IFRAME + 1);
  g_word_colour = COLTAB.ICLRSEL;
  // The window's values (a window reaching outside the grid reads
  // missing values there); the hemisphere marks travel with the bits of v.
  trace("arrow start ");
  int status = 0;
  const bool whole = i1 == 1 && j1 == 1 && nxw == nx && nyw == ny;
  if (whole) {
    float cintrq = D.CINTRQ;
    ARROWX(u, v, nxw, nyw, cintrq, status);
    if (D.IVSTYL != 2) D.CINTRQ = cintrq;
  } else if (nxw > 0 && nyw > 0) {
    const std::size_t nw = static_cast<std::size_t>(nxw) * static_cast<std::size_t>(nyw);
    std::vector<float> uw(nw, MISSING), vw(nw, MISSING);
    for (int j = 0; j < nyw; ++j) {
      const int gj = j1 + j;
      if (gj < 1 || gj > ny) continue;
      for (int i = 0; i < nxw; ++i) {
        const int gi = i1 + i;
        if (gi < 1 || gi > nx) continue;
        const std::size_t g = static_cast<std::size_t>(gj - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(gi - 1);
        uw[static_cast<std::size_t>(j) * static_cast<std::size_t>(nxw) + static_cast<std::size_t>(i)] = u[g];
        vw[static_cast<std::size_t>(j) * static_cast<std::size_t>(nxw) + static_cast<std::size_t>(i)] = v[g];
      }
    }
    float cintrq = D.CINTRQ;
    ARROWX(uw.data(), vw.data(), nxw, nyw, cintrq, status);
    if (D.IVSTYL != 2) D.CINTRQ = cintrq;
  }
  trace("arrow end");
  g_kind = 'M';
  g_colour_word = false;
  trace("vector end");
  return 0;
}

}  // namespace zv

#include "display/cntengine.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/cfgfil.h"
#include "common/coltab.h"
#include "common/ffmt.h"
#include "common/pltarea.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "common/words.h"
#include "display/cntcfg.h"
#include "display/colorbar.h"
#include "display/contour_device.h"
#include "display/ctourlvl.h"
#include "display/linelabels.h"
#include "display/textline.h"
#include "kit/contour_engine.h"

namespace zv {

namespace {

constexpr float PRESET_LO = -9.8E29f, PRESET_HI = 9.8E29f;

float g_fillval[MAXFILVAL];
std::vector<std::string> g_keylabels;
// The pieces (filled areas and lines) the last fill or line display drew,
// and the lower bounds of the last fill's bands.
std::size_t g_pieces_drawn = 0;
std::vector<float> g_fill_levels;

// While it lives, the kit's contour canvas, counting what a fill or a line
// display puts on the canvas it stands in for: a fill whose classes miss
// every value of the field (a colour file made for another field, bounds
// outside the values), lines whose levels all lie outside the bounds, or
// values on too few points of a section to make an area or a line draw
// nothing, and the display is no picture.
class DrawnCounter final : public kit::ContourCanvas {
 public:
  DrawnCounter() : to_(kit::contour_canvas()) {
    g_pieces_drawn = 0;
    outer_ = kit::set_contour_canvas(this);
  }
  ~DrawnCounter() override { kit::set_contour_canvas(outer_); }
  DrawnCounter(const DrawnCounter&) = delete;
  DrawnCounter& operator=(const DrawnCounter&) = delete;
  void fill(int packed, const std::vector<double>& x, const std::vector<double>& y,
            const std::vector<int>& counts) override {
    g_pieces_drawn += counts.size();
    to_.fill(packed, x, y, counts);
  }
  void line(int packed, int style, const double* x, const double* y, int n) override {
    if (n > 1) ++g_pieces_drawn;
    to_.line(packed, style, x, y, n);
  }
  void text(int packed, double x, double y, std::string_view s) override { to_.text(packed, x, y, s); }
  double text_width(std::string_view s) const override { return to_.text_width(s); }
  double text_height() const override { return to_.text_height(); }

 private:
  kit::ContourCanvas& to_;
  kit::ContourCanvas* outer_ = nullptr;
};

int g_outr[MAXFILVAL], g_outg[MAXFILVAL], g_outb[MAXFILVAL];

bool cfg_is_null() {
  const std::string_view n = rtrim(std::string_view(CFGFIL.CCFGNAM.data(), 10));
  return n.empty() || n == "NULL";
}
void cfg_set_null() { CFGFIL.CCFGNAM = Chars<80>("NULL"); }

// The configuration name stays in force for the rest of its command line
// (the interpreter gives the line none at its start and end), so a display
// of another group of the line may find the file named for another contour
// mode (a fill file under a gradient word).  The name's prefix says what
// kind of file it is; a file of another kind is not read for this display:
// the default colours are used and the run log says why.  The name itself
// is kept for the groups after.
class CarriedConfigCheck {
 public:
  explicit CarriedConfigCheck(int mode) {
    if (cfg_is_null()) return;
    const char* want = mode == 2 ? "CLN" : mode == 3 ? "CFP" : mode == 4 ? "CFC" : mode == 5 ? "CFG" : nullptr;
    const std::string name(rtrim(std::string_view(CFGFIL.CCFGNAM.data(), 10)));
    const std::string prefix = name.substr(0, 3);
    const bool known = prefix == Word("CLN") || prefix == Word("CFP") || prefix == Word("CFC") || prefix == Word("CFG");
    if (!want || !known || prefix == want) return;
    logline("CONTOUR CONFIGURATION FILE " + name + " IS NOT A " + want + " FILE - NOT USED, DEFAULT COLOURS");
    saved_ = CFGFIL.CCFGNAM;
    off_ = true;
    cfg_set_null();
  }
  ~CarriedConfigCheck() {
    if (off_ && cfg_is_null()) CFGFIL.CCFGNAM = saved_;
  }
  CarriedConfigCheck(const CarriedConfigCheck&) = delete;
  CarriedConfigCheck& operator=(const CarriedConfigCheck&) = delete;

 private:
  Chars<80> saved_;
  bool off_ = false;
};

// The fewest decimals (0 to 5) that write every level from `first` on as
// its value: a level given as 2.5 needs one, 40 none.
int key_decimals(const std::vector<float>& levels, std::size_t first) {
  int dec = 0;
  for (std::size_t i = first; i < levels.size(); ++i) {
    const double v = levels[i];
    int d = 0;
    for (double p = 1; d < 5; ++d, p *= 10) {
      const double s = v * p;
      if (std::fabs(s - std::round(s)) <= 1e-4 * std::max(1.0, std::fabs(s))) break;
    }
    dec = std::max(dec, d);
  }
  return dec;
}

kit::ContourGrid grid_of(const float* work, int nx, int ny) {
  kit::ContourGrid g;
  g.v = work;
  g.nx = nx;
  g.ny = ny;
  g.missing = 9.9E31f;
  g.map = contour_node_map(nx, ny);
  return g;
}

std::vector<double> levels_of(const float* v, int n) {
  std::vector<double> out;
  for (int k = 0; k < n; ++k) out.push_back(v[k]);
  return out;
}

void key(char pos, const std::vector<std::string>& labels, const std::vector<int>& colours, int nx, int ny) {
  const float anchor = key_anchor(PLTAREA.X2, nx, ny);
  PLTAREA.X2 = std::min(PLTAREA.X2, 0.9f);
  if (CFGFIL.LCOLSCL) draw_picture_key(PLTAREA.X1, PLTAREA.Y1, anchor, PLTAREA.Y2, pos, labels, colours);
}

// Gradient limits and colours: presets, then the file, then the grid range.
void gradient_setup(float am, float ax, const int* lo_rgb, const int* hi_rgb, float& vlo,
                    float& vhi, int& lo, int& hi) {
  vlo = PRESET_LO;
  vhi = PRESET_HI;
  int lr = lo_rgb[0], lg = lo_rgb[1], lb = lo_rgb[2];
  int hr = hi_rgb[0], hg = hi_rgb[1], hb = hi_rgb[2];
  if (!cfg_is_null()) {
    int status = 0;
    GETGRADDATCFG(vlo, vhi, lr, lg, lb, hr, hg, hb, status);
    if (status != 0) cfg_set_null();
  }
  if (vlo == PRESET_LO) vlo = am;
  if (vhi == PRESET_HI) vhi = ax;
  lo = pack_rgb(lr, lg, lb);
  hi = pack_rgb(hr, hg, hb);
}

}  // namespace

std::size_t toolkit_pieces_drawn() { return g_pieces_drawn; }

const std::vector<float>& fill_class_bounds() { return g_fill_levels; }

// Only the tests call it: test reader: the contour tests read the colour key's labels with it.
const std::vector<std::string>& fill_key_labels() { return g_keylabels; }

kit::NodeMap contour_node_map(int nx, int ny) {
  ContourDevice& dev = contour_device();
  float x[3] = {0, static_cast<float>(std::max(nx - 1, 0)), 0};
  float y[3] = {0, 0, static_cast<float>(std::max(ny - 1, 0))};
  kit::NodeMap m;
  float px[1], py[1];
  int n = 1;
  px[0] = x[0]; py[0] = y[0];
  dev.ctrans(px, py, n, nx, ny);
  m.x0 = px[0];
  m.y0 = py[0];
  n = 1;
  px[0] = x[1]; py[0] = y[1];
  dev.ctrans(px, py, n, nx, ny);
  m.dx = nx > 1 ? (px[0] - m.x0) / (nx - 1) : 0;
  n = 1;
  px[0] = x[2]; py[0] = y[2];
  dev.ctrans(px, py, n, nx, ny);
  m.dy = ny > 1 ? (py[0] - m.y0) / (ny - 1) : 0;
  return m;
}

void CTOURFILLCOLORINTP(int nclev, int ncol, const int* ir, const int* ig, const int* ib, int* r,
                        int* g, int* b) {
  if (g_trace) logline("CTOURFILLCOLORINTP start ");
  for (int k = 0; k < 100; ++k) r[k] = g[k] = b[k] = 0;
  if (ncol < 2 || nclev < 1) return;  // not defined: tables stay cleared
  int step = nclev / (ncol - 1) - 1;
  if (step <= 0) step = 1;
  auto toward = [](int v, int from, int to, int st) {
    if (from == to) return v;
    const int d = std::abs(to - from) / st;
    return to > from ? v + d : v - d;
  };
  for (int k = 1;; ++k) {
    const int s = (k - 1) * step + 1;  // first level of segment k
    if (s > nclev + 1 || s > MAXFILVAL) break;
    const int c = std::min(k, MAXFILVAL) - 1;
    const int cn = std::min(k + 1, MAXFILVAL) - 1;
    r[s - 1] = ir[c];
    g[s - 1] = ig[c];
    b[s - 1] = ib[c];
    for (int l = s + 1; l < s + step && l <= MAXFILVAL; ++l) {
      r[l - 1] = toward(r[l - 2], ir[c], ir[cn], step);
      g[l - 1] = toward(g[l - 2], ig[c], ig[cn], step);
      b[l - 1] = toward(b[l - 2], ib[c], ib[cn], step);
    }
  }
}

namespace {
// The kit's drawing style of a contour line pattern: the words' patterns
// 1 (DOTS) and 2 (DASH) are the kit's dotted (2) and dashed (1) styles;
// the others keep their number.
int kit_line_style(int linpat) {
  const int p = std::clamp(linpat, 0, 10);
  return p == 1 ? 2 : p == 2 ? 1 : p;
}
}  // namespace

void CTOURLINE(float* work, int nx, int ny, const int*, const float* lvlval, const float* lvllab,
               float, float, int nclev, float) {
  if (g_trace)
    logline("CTOURLINE start 0 " + std::to_string(COLTAB.ICLRIDX) + " " + std::to_string(nx) + " " +
            std::to_string(ny));
  const int colour = contour_device().current_packed_colour();
  const int style = kit_line_style(COLTAB.ILINPAT);
  const DrawnCounter counted;
  draw_labelled_lines(grid_of(work, nx, ny), levels_of(lvlval, nclev), {{colour, style}},
                      toolkit_level_labels(lvlval, lvllab, nclev, kit_line_labels()), 0.01f);
  if (g_trace) logline("CTOURLINE end");
}

void CTOURLINEGRAD(float* work, int nx, int ny, const int*, const float* lvlval, const float* lvllab,
                   float am, float ax, int nclev, float) {
  if (g_trace) logline("CTOURLINEGRAD start ");
  const CarriedConfigCheck carried(2);
  float vlo, vhi;
  int lo, hi;
  gradient_setup(am, ax, CFGFIL.ILGRMIN, CFGFIL.ILGRMAX, vlo, vhi, lo, hi);
  CTFLTMINMAX(work, nx, ny, vlo, vhi, 9.9E31f);
  // Colours run by value from the lowest drawn contour (low colour) to the
  // highest (high colour); contours outside the clamp range cannot occur.
  std::vector<double> lv;
  const std::vector<LevelLabel> all = toolkit_level_labels(lvlval, lvllab, nclev, kit_line_labels());
  std::vector<LevelLabel> labels;
  for (int k = 0; k < nclev; ++k)
    if (lvlval[k] >= vlo && lvlval[k] <= vhi) {
      lv.push_back(lvlval[k]);
      if (!all.empty()) labels.push_back(all[static_cast<std::size_t>(k)]);
    }
  const double lmin = lv.empty() ? vlo : lv.front(), lmax = lv.empty() ? vhi : lv.back();
  std::vector<kit::LineStyle> styles;
  for (double v : lv)
    styles.push_back({kit::mix_colour(lo, hi, lmax > lmin ? (v - lmin) / (lmax - lmin) : 0.0), 0});
  {
    const DrawnCounter counted;
    draw_labelled_lines(grid_of(work, nx, ny), lv, styles, labels, 0.01f);
  }
  key('B', {"Min", "Max"}, {lo, hi}, nx, ny);
  CFGFIL.LCOLSCL = true;
  if (g_trace) logline("CTOURLINEGRAD end");
}

std::vector<int> fill_bands(float* work, int nx, int ny, float* lvlval, int nclev, float am,
                            float ax, bool pattern, std::vector<float>& levels_out) {
  const CarriedConfigCheck carried(pattern ? 3 : 4);
  std::fill(std::begin(g_fillval), std::end(g_fillval), 9.9E31f);
  std::vector<int> colours;
  std::vector<float> levels(lvlval, lvlval + std::max(nclev, 0));
  int nlev = 0;
  if (pattern) {
    // Pattern fill: the levels of the interval rules; pattern (P, Q) runs
    // 1..5 by 1..4, drawn as the frame colour lightened by pattern number.
    if (!cfg_is_null()) {
      float vlo = PRESET_LO, vhi = PRESET_HI;
      int status = 0;
      GETPATDATCFG(vlo, vhi, status);
      if (status != 0) cfg_set_null();
    }
    const int slot = std::clamp(COLTAB.ICLRIDX, 1, 16);
    const int base = COLTAB.ICONCLR[slot - 1];
    nlev = nclev;
    for (int i = 0; i < nlev; ++i) {
      const int pattern = i % 20;  // (P, Q) = (pattern / 4 + 1, pattern % 4 + 1)
      colours.push_back(kit::mix_colour(base, 0xFFFFFF, 0.8 * pattern / 20.0));
    }
  } else {
    int kind = 1, count = 0, endind = 0, status = 0;
    if (cfg_is_null()) {
      kind = 1;
      CFGFIL.NFILCOL = 2;
    } else {
      // A fill file that cannot give its classes draws no fill: a fill
      // read against classes the file did not mean would mislead.
      const std::string fault = fill_file_fault();
      if (!fault.empty()) {
        logline(fault);
        fail_command(fault);
        levels_out.clear();
        return colours;
      }
      GETFILLDATCFG(kind, count, CFGFIL.NFILCOL, g_fillval, endind, status);
      if (status != 0) cfg_set_null();
    }
    const bool limits = kind == 1 || kind == 2 || (kind == 3 && endind != CFG_END_MARKER);
    if (limits) {
      if (g_fillval[0] == PRESET_LO) g_fillval[0] = am;
      if (g_fillval[1] == PRESET_HI) g_fillval[1] = ax;
    }
    if (kind == 1 || kind == 2) {
      // Computed levels start above the minimum; the fill starts at the
      // minimum itself, so the lowest area is a band of its own instead of
      // a hole that looks like missing data.
      if (!levels.empty() && am < levels.front() && levels.size() < static_cast<std::size_t>(MAXFILVAL))
        levels.insert(levels.begin(), am);
      nlev = static_cast<int>(levels.size());
      int in_r[MAXFILVAL], in_g[MAXFILVAL], in_b[MAXFILVAL];
      std::copy(std::begin(CFGFIL.IFILR), std::end(CFGFIL.IFILR), in_r);
      std::copy(std::begin(CFGFIL.IFILG), std::end(CFGFIL.IFILG), in_g);
      std::copy(std::begin(CFGFIL.IFILB), std::end(CFGFIL.IFILB), in_b);
      if (cfg_is_null()) {  // no file: the two line-gradient colours
        in_r[0] = CFGFIL.ILGRMIN[0]; in_g[0] = CFGFIL.ILGRMIN[1]; in_b[0] = CFGFIL.ILGRMIN[2];
        in_r[1] = CFGFIL.ILGRMAX[0]; in_g[1] = CFGFIL.ILGRMAX[1]; in_b[1] = CFGFIL.ILGRMAX[2];
      }
      CTOURFILLCOLORINTP(nlev, CFGFIL.NFILCOL, in_r, in_g, in_b, g_outr, g_outg, g_outb);
      CTFLTMINMAX(work, nx, ny, PRESET_LO, PRESET_HI, 9.9E31f);
      for (int i = 0; i < nlev && i < MAXFILVAL; ++i)
        colours.push_back(pack_rgb(g_outr[i], g_outg[i], g_outb[i]));
    } else if (kind == 3) {
      nlev = std::clamp(CFGFIL.NFILCOL, 0, MAXFILVAL);
      for (int i = 0; i < nlev; ++i) {
        lvlval[i] = g_fillval[i];
        colours.push_back(pack_rgb(CFGFIL.IFILR[i], CFGFIL.IFILG[i], CFGFIL.IFILB[i]));
      }
      levels.assign(lvlval, lvlval + nlev);
    } else {
      nlev = 0;  // unknown KIND: no levels
    }
  }
  nlev = std::min(nlev, static_cast<int>(levels.size()));
  levels.resize(static_cast<std::size_t>(nlev));
  if (colours.size() > levels.size()) colours.resize(levels.size());
  const DrawnCounter counted;
  kit::draw_filled_bands(kit::contour_canvas(), grid_of(work, nx, ny), levels_of(levels.data(), nlev),
                         colours);
  g_fill_levels = levels;
  levels_out = std::move(levels);
  return colours;
}

std::vector<std::string> band_key_labels(const std::vector<float>& levels, bool minimum_band) {
  // The key labels levels only: the band a computed fill adds below its
  // first level starts at the grid's minimum, which is no level, so its box
  // carries a blank label.  Every label with the decimals the levels need,
  // the same for all of them ("40", "2.5", "0.25"; at most five), in nine
  // characters.
  const int dec = key_decimals(levels, minimum_band ? 1 : 0);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i == 0 && minimum_band) out.push_back(std::string(9, ' '));
    else out.push_back(ffmt::F(levels[i], 9, dec));
  }
  return out;
}

void CTOURFILL(float* work, int nx, int ny, const int*, float* lvlval, const float*, float am,
               float ax, int nclev, float) {
  if (g_trace) logline("CTOURFILL start ");
  const int nfil_entry = CFGFIL.NFILCOL;
  std::vector<float> levels;
  const std::vector<int> colours =
      fill_bands(work, nx, ny, lvlval, nclev, am, ax, CFGFIL.ICNTMODE == 3, levels);
  // Common fill end.
  const bool minimum_band = !levels.empty() && nclev > 0 && lvlval != nullptr && levels.front() != lvlval[0];
  g_keylabels = band_key_labels(levels, minimum_band);
  // The bands' lower bounds and the key's labels, in the run log.
  std::string listed = "CTOURFILL: BAND BOUNDS:";
  for (const float v : levels) listed += logreal(v);
  logline(listed);
  listed = "CTOURFILL: KEY LABELS:";
  for (const std::string& t : g_keylabels) listed += ' ' + std::string(trim(t).empty() ? "-" : trim(t));
  logline(listed);
  contour_device().redrawbg();
  CLRBAR();
  key('U', g_keylabels, colours, nx, ny);
  CFGFIL.NFILCOL = nfil_entry;
  CFGFIL.LCOLSCL = true;
  if (g_trace) logline("CTOURFILL end");
}

void fill_gradient(float* work, int nx, int ny, float am, float ax, int& lo, int& hi) {
  const CarriedConfigCheck carried(5);
  float vlo, vhi;
  gradient_setup(am, ax, CFGFIL.IFGRMIN, CFGFIL.IFGRMAX, vlo, vhi, lo, hi);
  CTFLTMINMAX(work, nx, ny, am, ax, 9.9E31f);
  const DrawnCounter counted;
  g_fill_levels.assign(1, am);
  kit::draw_gradient(kit::contour_canvas(), grid_of(work, nx, ny), am, ax, lo, hi, 64);
}

void CTOURFILLGRAD(float* work, int nx, int ny, const int*, const float*, const float*, float am,
                   float ax, int, float) {
  if (g_trace) logline("CTOURFILLGRAD start ");
  const CarriedConfigCheck carried(5);
  float vlo, vhi;
  int lo, hi;
  gradient_setup(am, ax, CFGFIL.IFGRMIN, CFGFIL.IFGRMAX, vlo, vhi, lo, hi);
  CTFLTMINMAX(work, nx, ny, vlo, vhi, 9.9E31f);
  logline("CTOURFILLGRAD: X1,Y1,X2,Y2 = " + logreal(PLTAREA.X1) + logreal(PLTAREA.Y1) +
          logreal(PLTAREA.X2) + logreal(PLTAREA.Y2));
  CTFLTMINMAX(work, nx, ny, am, ax, 9.9E31f);
  {
    const DrawnCounter counted;
    g_fill_levels.assign(1, am);
    kit::draw_gradient(kit::contour_canvas(), grid_of(work, nx, ny), am, ax, lo, hi, 64);
  }
  contour_device().redrawbg();
  CLRBAR();
  key('B', {"Min", "Max"}, {lo, hi}, nx, ny);
  CFGFIL.LCOLSCL = true;
  if (g_trace) logline("CTOURFILLGRAD end");
}

}  // namespace zv

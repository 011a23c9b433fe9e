// Table-driven symbols: the stroke drawer ISYMB and the three families
// drawn with it, present weather (GWTHR, DWTHR, IWTHR), past weather (GPWTH,
// DPWTH, IPWTH) and special symbols (GSPCL, DSPCL, ISPCL).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/devsta.h"
#include "common/ffmt.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "plot/map/ctrans.h"
#include "plot/plot.h"
#include "plot/solidpen.h"
#include "plot/symdraw.h"

namespace zv {

namespace {

// The smallest step of the weather symbols' grid, in pixels: the symbols
// are drawn on a grid of 12 steps, at least 21 pixels across, so that the
// dots of light rain or drizzle are dots a few pixels wide and apart, not
// single pixels, in a window of about 1366 by 716 pixels or a panel of four.
constexpr float MIN_WEATHER_SYMBOL_UNIT = 1.75f;

// Sets the line width (a width of 0 or less is stored as it is: the line
// setter only takes positive widths).
void set_line_width(int w) {
  if (w > 0) {
    int a, b, c, e, ier;
    DSLINE(0, 0, w, 0, a, b, c, e, ier);
  } else {
    DEVSTA.LWIDTH = w;
  }
}

// Fills the collected points solid, the fill settings put back afterwards.
void fill_solid(const std::vector<int>& px, const std::vector<int>& py) {
  DevStaBlock& d = DEVSTA;
  const float fsize = d.FILSIZ;
  const int ftype = d.IFILTY;
  float rs;
  int rt, ier;
  DSFILL(1.0f, 1, rs, rt, ier);
  IFILL(static_cast<int>(px.size()), px, py, ier);
  d.FILSIZ = fsize;
  d.IFILTY = ftype;
}

// A symbol code of the device layer as an integer; false for a value that
// has none.
bool code_of(float v, int& code) {
  if (!(std::fabs(v) < 1.0e6f)) return false;
  code = round_half_away(v);
  return true;
}

// The device layer of present and past weather: one symbol, the first
// element of the arrays.
template <typename Driver>
void draw_first(int np, std::span<const float> wcod, std::span<const float> x,
                std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
                Driver driver) {
  if (np < 1 || wcod.empty() || x.empty() || y.empty() || ixoff.empty() || iyoff.empty()) return;
  const float size = std::max(2.2f * DEVSTA.SYMBAS / 3.0f, MIN_WEATHER_SYMBOL_UNIT);
  int code = 0, ix = 0, iy = 0;
  if (!code_of(wcod[0], code) || !plot::device_pos(x[0], ix) || !plot::device_pos(y[0], iy))
    return;
  int ier = 0;
  driver(code, ix, iy, ixoff[0], iyoff[0], size, ier);
}

// The application layer of present and past weather: the colour once, then
// each point through the device layer.
template <typename Device>
void draw_each(int np, int colour, std::span<const float> wcod, std::span<const float> x,
               std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
               Device device) {
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(np, 0)), wcod.size(), x.size(),
                                  y.size(), ixoff.size(), iyoff.size()});
  if (n < 1) return;
  plot::select_colour(colour);
  for (std::size_t i = 0; i < n; ++i) {
    int ier = 0;
    device(1, wcod.subspan(i, 1), x.subspan(i, 1), y.subspan(i, 1), ixoff.subspan(i, 1),
           iyoff.subspan(i, 1), ier);
  }
}

}  // namespace

void ISYMB(int ix, int iy, int ixoff, int iyoff, float size, int width,
           std::span<const int> record, int colour, int& iret) {
  iret = 0;
  if (record.empty()) return;
  const int n = std::min(record[0], static_cast<int>(record.size()) - 1);
  if (n <= 0) return;
  const SolidPen pen;
  const DevStaBlock& d = DEVSTA;
  int x0 = 0, y0 = 0;
  plot::symbol_origin(ix, iy, ixoff, iyoff, x0, y0);
  const float ws = d.SYMBAS != 0 ? d.SYMFAC / d.SYMBAS * size : 0.0f;
  plot::select_colour(colour);

  // After a widened stroke the width goes back to the symbol width, or,
  // without one, to the width in force before the symbol.
  const int plain_width = width >= 1 ? width : d.LWIDTH;
  bool widened = false;
  std::vector<int> px, py;
  auto restore_width = [&] {
    if (widened) set_line_width(plain_width);
    widened = false;
  };
  auto draw = [&] {
    if (px.empty()) return;
    int ier = 0;
    // A stroke that stays on one point (the dots of rain and drizzle) is a
    // filled square as wide as the line: a line of no length would leave a
    // pixel or nothing at all.
    const bool dot = std::all_of(px.begin(), px.end(), [&](int v) { return v == px.front(); }) &&
                     std::all_of(py.begin(), py.end(), [&](int v) { return v == py.front(); });
    if (dot && d.LWIDTH >= 2) {
      const int r = std::max(2, d.LWIDTH / 2), x = px.front(), y = py.front();
      fill_solid({x - r, x + r, x + r, x - r}, {y - r, y - r, y + r, y + r});
      px.clear();
      py.clear();
      restore_width();
      return;
    }
    ILINE(static_cast<int>(px.size()), px, py, ier);
    px.clear();
    py.clear();
    restore_width();
  };
  for (int i = 1; i <= n; ++i) {
    const int c = record[static_cast<std::size_t>(i)];
    if (c == 0) {  // fill what is collected (no outline)
      if (!px.empty()) {
        fill_solid(px, py);
        px.clear();
        py.clear();
        restore_width();
      }
      continue;
    }
    if (c < 0) draw();  // pen up: the point starts a new polyline
    const int a = std::abs(c);
    const int w = a / 10000, gx = (a / 100) % 100, gy = a % 100;
    if (w != 0) {
      set_line_width(round_half_away(static_cast<float>(w) * ws));
      widened = true;
    }
    px.push_back(x0 + round_half_away(static_cast<float>(gx - 6) * size) * d.ISX);
    py.push_back(y0 + round_half_away(static_cast<float>(gy - 6) * size) * d.ISY);
  }
  draw();
}

void IWTHR(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret) {
  iret = 0;
  const auto rec = wthr_record(icode);
  if (rec.empty()) return;
  ISYMB(ix, iy, ixoff, iyoff, size, 0, rec, SYMSET.ISTNCLR[2], iret);
}

void IPWTH(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret) {
  iret = 0;
  const auto rec = pwth_record(icode);
  if (rec.empty()) return;
  ISYMB(ix, iy, ixoff, iyoff, size, 0, rec, SYMSET.ISTNCLR[6], iret);
}

void ISPCL(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret) {
  iret = 0;
  const auto rec = spcl_record(icode);
  if (rec.empty()) return;
  // the open L and the filled H and L take the second colour
  const int colour = (icode >= 11 && icode <= 13) ? GATTR.ICOLR2 : SYMSET.ISTNCLR[2];
  ISYMB(ix, iy, ixoff, iyoff, size, DEVSTA.ISPWID, rec, colour, iret);
}

void DWTHR(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret) {
  iret = 0;
  draw_first(np, wcod, x, y, ixoff, iyoff, IWTHR);
}

void DPWTH(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret) {
  iret = 0;
  draw_first(np, wcod, x, y, ixoff, iyoff, IPWTH);
}

void DSPCL(int np, std::span<const float> code, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret) {
  iret = 0;
  DevStaBlock& d = DEVSTA;
  // solid lines of the special-symbol width while the symbols are drawn; the
  // line state (dash position included) is put back exactly afterwards
  const bool change = !(d.LTYPE == 1 && d.LWIDTH == d.ISPWID);
  const DevStaBlock saved = d;
  if (change) {
    int a, b, c, e, ier;
    DSLINE(1, 0, d.ISPWID, 0, a, b, c, e, ier);
  }
  const float size = d.SPSIZE * d.SYMBAS;
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(np, 0)), code.size(), x.size(),
                                  y.size(), ixoff.size(), iyoff.size()});
  for (std::size_t i = 0; i < n; ++i) {
    int ic = 0, ix = 0, iy = 0;
    if (!code_of(code[i], ic) || !plot::device_pos(x[i], ix) || !plot::device_pos(y[i], iy))
      continue;
    int ier = 0;
    ISPCL(ic, ix, iy, ixoff[i], iyoff[i], size, ier);
  }
  if (change) put_back_line_state(saved);
}

void GWTHR(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret) {
  iret = 0;
  draw_each(np, SYMSET.ISTNCLR[2], wcod, x, y, ixoff, iyoff, DWTHR);
}

void GPWTH(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret) {
  iret = 0;
  draw_each(np, SYMSET.ISTNCLR[6], wcod, x, y, ixoff, iyoff, DPWTH);
}

void GSPCL(std::span<const float> lat, std::span<const float> lon, int /*index*/, float value,
           int np, float code, int& iret) {
  iret = 0;
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(np, 0)), lat.size(), lon.size()});
  if (n == 0) return;
  // the map's first row and column as the symbols' window
  IPLTWIN.IYSTH = MAPWIN.IYSTH;
  IPLTWIN.IXWST = MAPWIN.IXWST;
  // the value, truncated, as a left-justified whole number; a missing value
  // (within 0.1 of -9999) leaves the symbol without a label
  std::string label = "*****";
  if (sym_missing(value))
    label.clear();
  else if (std::fabs(value) < 1.0e9f)
    label = ffmt::I(static_cast<long long>(value), 5);
  if (!label.empty()) label.erase(0, label.find_first_not_of(' '));
  std::vector<float> px, py, codes;
  for (std::size_t i = 0; i < n; ++i) {
    float lo = lon[i];
    if (lo > 180.0f) lo -= 360.0f;
    if (lo < -180.0f) lo += 360.0f;
    float ux = 0, uy = 0;
    if (!earth_to_plot(lat[i], lo, ux, uy)) continue;  // no position on this map
    px.push_back(plot::user_to_pixel_x(ux));
    py.push_back(plot::user_to_pixel_y(uy));
    codes.push_back(code);
  }
  if (px.empty()) return;
  const std::vector<int> zero(px.size(), 0);
  int ier = 0;
  DSPCL(static_cast<int>(px.size()), codes, px, py, zero, zero, ier);
  if (!label.empty())
    ITXSY(3, -3, -10, 0.0f, px.back(), py.back(), label, static_cast<int>(label.size()), ier);
}

}  // namespace zv

// Sky-cover symbols (GSKY, DSKY, ISKY: the circle of WMO code table 2700)
// and pressure-tendency symbols with the amount written beside them (GPTND,
// DPTND, IPTND).  Both are drawn by fixed geometry, not from stroke tables.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/coltab.h"
#include "common/devsta.h"
#include "common/projection.h"
#include "common/st_util.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "plot/solidpen.h"
#include "plot/symdraw.h"

namespace zv {

namespace {

// DTEXT selector that keeps the colour in force: the amount is written in
// the pressure-tendency colour that GPTND selected.
constexpr int kTextColourInForce = 1;

void quad(int x0, int y0, int r, int a0, int a1, int istart, int minht) {
  int ier = 0;
  IQUAD(x0, y0, r, a0, a1, istart, minht, ier);
}

void stroke(int xa, int ya, int xb, int yb) {
  const int px[2] = {xa, xb};
  const int py[2] = {ya, yb};
  plot::polyline(px, py);
}

// Each point of the application layer through the device layer.
template <typename Device>
void each_point(int np, std::span<const float> v, std::span<const float> x,
                std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
                Device device) {
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(np, 0)), v.size(), x.size(),
                                  y.size(), ixoff.size(), iyoff.size()});
  for (std::size_t i = 0; i < n; ++i) {
    int ier = 0;
    device(1, v.subspan(i, 1), x.subspan(i, 1), y.subspan(i, 1), ixoff.subspan(i, 1),
           iyoff.subspan(i, 1), ier);
  }
}

bool first_point(std::span<const float> v, std::span<const float> x, std::span<const float> y,
                 std::span<const int> ixoff, std::span<const int> iyoff) {
  return !v.empty() && !x.empty() && !y.empty() && !ixoff.empty() && !iyoff.empty() &&
         std::fabs(v[0]) < 1.0e9f;
}

}  // namespace

void GSKY(int np, std::span<const float> code, std::span<const float> x,
          std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
          int& iret) {
  iret = 0;
  if (np < 1) return;
  plot::select_colour(SYMSET.ISTNCLR[0]);
  each_point(np, code, x, y, ixoff, iyoff, DSKY);
}

void DSKY(int np, std::span<const float> code, std::span<const float> x,
          std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
          int& iret) {
  iret = 0;
  if (np < 1 || !first_point(code, x, y, ixoff, iyoff)) return;
  int ix = 0, iy = 0;
  if (!plot::device_pos(x[0], ix) || !plot::device_pos(y[0], iy)) return;
  const float size = 2.2f * DEVSTA.DEVSCL;
  ISKY(round_half_away(code[0]), ix, iy, ixoff[0], iyoff[0], size, iret);
}

void ISKY(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret) {
  iret = 0;
  const SolidPen pen;
  const DevStaBlock& d = DEVSTA;
  const int sx = d.ISX, sy = d.ISY;
  int x0 = 0, y0 = 0;
  plot::symbol_origin(ix, iy, ixoff, iyoff, x0, y0);
  if (!in_clip_window(x0, y0)) return;
  const int r = round_half_away(3.5f * size + 0.49f);
  int g = round_half_away(size);
  if (g == 0) g = 1;
  int ier = 0;
  auto whole_disc = [&](int istart) {
    quad(x0, y0, r, 0, 100, istart, 0);
    quad(x0, y0, r, 90, 190, istart, 0);
    quad(x0, y0, r, 180, 280, istart, 0);
    quad(x0, y0, r, 270, 370, istart, 0);
  };
  // a disc of the background behind the circle
  plot::select_colour(COLTAB.IBKGCLR);
  ICIRC(x0, y0, static_cast<float>(r), 60, ier);
  whole_disc(0);
  plot::select_colour(SYMSET.ISTNCLR[0]);
  ICIRC(x0, y0, static_cast<float>(r), 60, ier);

  constexpr float kSin45 = 0.70710677f;
  const int q = round_half_away(kSin45 * static_cast<float>(r));
  switch (icode) {
    case 0:
      break;
    case 1:
      stroke(x0, (2 * y0 + sy * r) / 2, x0, (2 * y0 - sy * r) / 2);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      quad(x0, y0, r, 0, 90, 1, 0);
      if (icode == 3) stroke(x0 + sx, y0 + sy, x0 + sx, y0 - sy * r);
      if (icode >= 4) {
        quad(x0, y0, r, 270, 390, 1, 0);
        stroke(x0 + sx, y0 + sy, x0 + sx * r, y0 + sy);
      }
      if (icode == 5) stroke(x0 + sx, y0, x0 - sx * r, y0);
      if (icode == 6) {
        quad(x0, y0, r, 180, 300, 0, 2);
        stroke(x0, y0 - 2 * sy, x0, y0 - sy * r);
      }
      break;
    case 7:  // filled but for a gap at the top and one at the bottom
      quad(x0, y0, r, -5, 77, g, 0);
      quad(x0, y0, r, 283, 360, g, 0);
      quad(x0, y0, r, 175, 257, g, 0);
      quad(x0, y0, r, 103, 180, g, 0);
      break;
    case 8:
      whole_disc(0);
      break;
    case 9:  // sky obscured: both diagonals
      stroke(x0 + sx * q, y0 - sy * q, x0 - sx * q, y0 + sy * q);
      stroke(x0 + sx * q, y0 + sy * q, x0 - sx * q, y0 - sy * q);
      break;
    default: {  // missing: a letter M in the circle
      const int top = y0 + sy * q, bottom = y0 - sy * q;
      stroke(x0 - sx * g, bottom, x0 - sx * g, top);
      stroke(x0, y0, x0 - sx * g, top);
      stroke(x0 + sx * g, bottom, x0 + sx * g, top);
      stroke(x0, y0, x0 + sx * g, top);
      break;
    }
  }
}

void GPTND(int np, std::span<const float> ptnd, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret) {
  iret = 0;
  if (np < 1) return;
  plot::select_colour(SYMSET.ISTNCLR[4]);
  each_point(np, ptnd, x, y, ixoff, iyoff, DPTND);
}

void DPTND(int np, std::span<const float> ptnd, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret) {
  iret = 0;
  if (np < 1 || !first_point(ptnd, x, y, ixoff, iyoff)) return;
  DevStaBlock& d = DEVSTA;
  const float size = 2.2f * 6.0f * d.DEVSCL;
  if (size <= 0) return;
  int ix = 0, iy = 0;
  if (!plot::device_pos(x[0], ix) || !plot::device_pos(y[0], iy)) return;
  const int c = round_half_away(ptnd[0]);
  // a negative value (the missing value among them) is no tendency at all
  if (c < 0) return;
  const int t = c / 1000, a = c % 1000;
  const int sx = d.ISX;
  int ixs = ixoff[0];
  if (a != 999) {
    std::string text = "0";
    if (a != 0) {
      std::string digits;
      int len = 0, ier = 0;
      ST_INLN(a, digits, len, ier);
      text = std::string(t <= 4 ? "+" : "-") + digits.substr(0, static_cast<std::size_t>(len));
    }
    const int length = static_cast<int>(text.size());
    // the amount is written with the text box scale at 2.2, its offsets
    // scaled so that it lands where the caller's offsets meant
    const float tscale = d.TXBOXS;
    const float r = tscale / 2.2f;
    d.TXBOXS = 2.2f;
    const int ixt = round_half_away(static_cast<float>(ixoff[0]) * r);
    const int iyt = round_half_away(static_cast<float>(iyoff[0]) * r);
    int ier = 0;
    DTEXT(kTextColourInForce, x[0], y[0], text, length, 0.0f, ixt, iyt, ier);
    d.TXBOXS = tscale;
    // the symbol beside the amount; with no text box scale nothing is
    // moved by offsets, so the caller's offset stands
    if (r > 0) {
      ixs = round_half_away(static_cast<float>((2 * length + 1) * sx + ixt) / r) -
            (length == 2 ? 9 : 11);
      // That place is counted partly in the amount's half cells and partly
      // in the symbol's: at a text box scale other than 2.2 it can fall on
      // the digits (at 1, on the second digit).  The amount and the symbol
      // are measured as they would be drawn; a symbol that meets the
      // digits moves on, a half cell at a time, until half a character
      // stands between them.
      float t0 = 0, t1 = 0;
      {
        const plot::ExtentProbe probe;
        std::string again = text;
        d.TXBOXS = 2.2f;
        DTEXT(kTextColourInForce, x[0], y[0], again, length, 0.0f, ixt, iyt, ier);
        d.TXBOXS = tscale;
        if (!probe.empty()) {
          t0 = probe.x0();
          t1 = probe.x1();
        }
      }
      d.TXBOXS = tscale;
      const float gap = 0.5f * (t1 - t0) / static_cast<float>(length);
      auto meets = [&](int at) {
        const plot::ExtentProbe probe;
        int ignored = 0;
        IPTND(t, ix, iy, at, iyoff[0], size, ignored);
        return !probe.empty() && probe.x1() > t0 - gap && probe.x0() < t1 + gap;
      };
      if (t1 > t0)
        for (int step = 0; step < 64 && meets(ixs); ++step) ixs += 1;
    }
  }
  IPTND(t, ix, iy, ixs, iyoff[0], size, iret);
}

void IPTND(int itend, int ix, int iy, int ixoff, int iyoff, float size, int& iret) {
  iret = 0;
  if (itend < 0 || itend > 8) return;
  const SolidPen pen;
  const DevStaBlock& d = DEVSTA;
  const int sx = d.ISX, sy = d.ISY;
  int x0 = 0, y0 = 0;
  plot::symbol_origin(ix, iy, ixoff, iyoff, x0, y0);
  if (!in_clip_window(x0, y0)) return;
  const float h = 0.5f * size, l = 0.4f * size;
  // main stroke and second stroke angles (degrees); 1000: no second stroke
  constexpr int kNone = 1000;
  constexpr int kMain[9] = {50, 50, 50, 50, 0, 130, 130, 130, 130};
  constexpr int kSecond[9] = {-50, 0, kNone, 130, kNone, 50, 360, kNone, -130};
  constexpr float kDegToRad = kRadPerDegF;
  const float am = static_cast<float>(kMain[itend]) * kDegToRad;
  const int hx = round_half_away(h * std::cos(am)) * sx, hy = round_half_away(h * std::sin(am)) * sy;
  const int x1 = x0 - hx, y1 = y0 - hy, x2 = x0 + hx, y2 = y0 + hy;
  const int b = kSecond[itend];
  if (b == kNone) {
    stroke(x1, y1, x2, y2);
    return;
  }
  const float ab = static_cast<float>(b) * kDegToRad;
  const int vx = round_half_away(l * std::cos(ab)) * sx, vy = round_half_away(l * std::sin(ab)) * sy;
  if (b > 0) {
    const int px[3] = {x1 + vx, x1, x2};
    const int py[3] = {y1 + vy, y1, y2};
    plot::polyline(px, py);
  } else {
    const int px[3] = {x1, x2, x2 + vx};
    const int py[3] = {y1, y2, y2 + vy};
    plot::polyline(px, py);
  }
}

}  // namespace zv

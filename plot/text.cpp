// Stroke text: GTEXT (application), DTEXT (escapes, decorations, lines,
// colour, boxes), ITEXT1 / ITEXT2 (characters of the two fonts), ITXBOX (the
// box behind or around a text) and ITXSY (labelled text symbols).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/devsta.h"
#include "common/hooks_plot.h"
#include "common/lsectmod.h"
#include "common/mapwin.h"
#include "common/st_util.h"
#include "plot/plot.h"
#include "plot/solidpen.h"
#include "plot/plotdev.h"

namespace zv {

namespace {

// Code 176 is the only code above 126 that stroke_text draws; any other is just a blank cell.
constexpr char kDegree = static_cast<char>(176);

// Walks the line with a cursor (c, r) in font units, each character cell being 7 wide and 9 high,
// and turns each glyph's strokes into polylines for ILINE. Points are scaled, rotated by rot
// degrees and only then moved to the station, so the text turns about the station and not about
// its own start.
void stroke_text(int font, int ix, int iy, std::string_view line, int ixoff, int iyoff,
                 float rot, float size, bool aspect) {
  const SolidPen pen;
  const DevStaBlock& d = DEVSTA;
  const double t = static_cast<double>(rot) * std::numbers::pi / 180.0;
  const double ct = std::cos(t), st = std::sin(t);
  const double asp = aspect ? d.ASPECT : 1.0;
  const int xs = half_cell_shift(ixoff, 7, 4);
  const int ys = half_cell_shift(iyoff, 9, 5);
  int c = 1, r = 1;
  std::vector<int> px, py;
  auto flush = [&] {
    if (!px.empty()) {
      int ier = 0;
      ILINE(static_cast<int>(px.size()), px, py, ier);
    }
    px.clear();
    py.clear();
  };
  for (char ch : line) {
    // A plain char may be signed, and 176 would then turn negative and miss the test below.
    const int code = static_cast<unsigned char>(ch);
    if ((code >= 33 && code <= 126) || code == 176) {
      for (int k : font_glyph(font, code)) {
        // A stroke packs its column in the tens and its row in the units; a negative one means pen
        // up. With no offsets and c = r = 1, stroke 34 gives u = 1 + 3 - 4 = 0 and v = 1 + 4 - 5 =
        // 0, the station itself.
        const int a = std::abs(k);
        const double u = (c + xs + a / 10 - 4) * static_cast<double>(size);
        // v grows downwards, row by row, which is why it enters y1 with a minus sign.
        const double v = (r - ys + a % 10 - 5) * static_cast<double>(size);
        const double x1 = (u * ct + v * st) * asp;
        const double y1 = u * st - v * ct;
        // The strokes so far must go out before this point is added, or a line would join the two.
        if (k < 0) flush();
        px.push_back(round_half_away(x1) * d.ISX + ix);
        py.push_back(round_half_away(y1) * d.ISY + iy);
      }
      // Ends the last polyline of the glyph, so that no stroke runs on into the next character.
      flush();
      c += 7;
    } else if (code == 8) {
      // A backspace steps back one cell, so the next character is drawn over the previous one.
      c -= 7;
    } else if (code == 10) {
      r += 9;
    } else if (code == 13) {
      c = 0;
    } else {
      c += 7;
    }
  }
}

}  // namespace

// Font 1 has its x distances multiplied by the device's ASPECT; font 2 below is drawn without
// that.
void ITEXT1(int ix, int iy, std::string_view line, int ixoff, int iyoff, float rot, float size,
            int& iret) {
  iret = 0;
  stroke_text(1, ix, iy, line, ixoff, iyoff, rot, size, true);
}

void ITEXT2(int ix, int iy, std::string_view line, int ixoff, int iyoff, float rot, float size,
            int& iret) {
  iret = 0;
  stroke_text(2, ix, iy, line, ixoff, iyoff, rot, size, false);
}

void GTEXT(int icolr, float x, float y, float, float, std::string_view text, float rot, int ixoff,
           int iyoff, int& iret) {
  iret = 0;
  int len = 0, ier = 0;
  // The text is copied up to the length found here because DTEXT rewrites its text argument.
  ST_LSTR(text, len, ier);
  std::string t(text.substr(0, static_cast<std::size_t>(len)));
  DTEXT(icolr, x, y, t, len, rot, ixoff, iyoff, iret);
}

// On return, text holds the string with its escapes resolved, even when the scale stops the
// drawing. The decorations and the line split work on a copy and don't reach the caller.
void DTEXT(int icolr, float x, float y, std::string& text, int len, float rot, int ixoff,
           int iyoff, int& iret) {
  iret = 0;
  const DevStaBlock& d = DEVSTA;
  // 1. colour
  int colour = -1;  // -1: the colour in force
  if (icolr < 1) {
    const int k = std::clamp(static_cast<int>(DSPSET.IFRAME), 0, 15);
    colour = COLTAB.ICONCLR[k];
  } else if (icolr == 4) {
    colour = SYMSET.ISTNCLR[1];
  } else if (icolr == 5) {
    colour = SYMSET.ISTNCLR[5];
  } else if (icolr == 8) {
    colour = SYMSET.ISTNCLR[3];
  } else if (icolr == 9) {
    colour = HODTXT.IHODCLR;
  }
  // 2. escapes
  len = std::clamp(len, 0, static_cast<int>(text.size()));
  std::string res;
  for (int i = 0; i < len && res.size() < 400; ++i) {
    const char ch = text[static_cast<std::size_t>(i)];
    if (ch == '\\' && i + 1 < len && text[static_cast<std::size_t>(i + 1)] == '\\') {
      res.push_back('\\');
      ++i;
      continue;
    }
    // A backslash and three octal digits become one byte: \260 is 2*64 + 6*8 + 0 = 176, the degree
    // sign. A value above 255, such as \777 = 511, stays as typed.
    if (ch == '\\' && i + 3 < len) {
      const char a = text[static_cast<std::size_t>(i + 1)], b = text[static_cast<std::size_t>(i + 2)],
                 c = text[static_cast<std::size_t>(i + 3)];
      auto dig = [](char q) { return q >= '0' && q <= '9'; };
      if (dig(a) && dig(b) && dig(c)) {
        const int v = (a - '0') * 64 + (b - '0') * 8 + (c - '0');
        if (v <= 255) {
          res.push_back(static_cast<char>(v));
          i += 3;
          continue;
        }
      }
    }
    res.push_back(ch);
  }
  // An empty text becomes one blank, so a box or decoration still has a line to go with.
  if (res.empty()) res = " ";
  text = res;
  // 3. scale and colour selection
  const float s = d.TXBOXS * d.DEVSCL;
  if (!LSECTMOD.LSECTON && colour >= 0) plot::surface().colour_rgb(colour);
  if (s <= 0) return;
  // 4. decoration
  std::string work = res;
  const int style = d.ITXSTY;
  // The style is read digit by digit: units choose the decoration and box shape, a tens digit of 2
  // fills the box with the background, and a hundreds digit of 2 draws its outline.
  const int units = style % 10, tens = (style / 10) % 10, hundreds = (style / 100) % 10;
  if (units == 2) {
    work = work + '\r' + "L";
  } else if (units == 3) {
    work = std::string("H") + '\r' + work;
  } else if (units == 4) {
    work = std::string("0") + kDegree + ": " + work;
  }
  // 5. lines
  std::vector<std::string> lines;
  {
    std::string cur;
    for (std::size_t i = 0; i < work.size(); ++i) {
      const char ch = work[i];
      if (ch == '\r' || ch == '\n') {
        lines.push_back(cur);
        cur.clear();
        // A carriage return followed by a line feed is one break, not two.
        if (ch == '\r' && i + 1 < work.size() && work[i + 1] == '\n') ++i;
      } else {
        cur.push_back(ch);
      }
    }
    lines.push_back(cur);
  }
  const int count = static_cast<int>(lines.size());
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
  // 6. box
  if (hundreds == 2 || tens == 2) {
    // ITXBOX selects this colour again after filling with the background, so a real colour is
    // needed even when none was chosen here. It may also replace it, and the characters then
    // follow in the new one.
    int boxclr = colour >= 0 ? colour : plot::current_colour();
    int ier = 0;
    ITXBOX(x, y, ixoff, iyoff, longest, count, boxclr, d.ITXMOD == 2 ? 0.0f : rot, ier);
  }
  // 7. characters
  if (d.ITXMOD == 2) return;
  const float size = LSECTMOD.LSECTON ? 1.25f : 1.0f;
  const int ix = round_half_away(x), iy = round_half_away(y);
  for (int k = 1; k <= count; ++k) {
    const std::string& l = lines[static_cast<std::size_t>(k - 1)];
    if (l.empty()) continue;
    // Offsets count half cells, so a step of 2 is one full line and the block stays centred on
    // iyoff: three lines get +2, 0 and -2, the first one highest.
    const int yoff = iyoff + (count - 1) - 2 * (k - 1);
    int ier = 0;
    if (d.IFONT % 10 == 2)
      ITEXT2(ix, iy, l, ixoff, yoff, rot, size, ier);
    else
      ITEXT1(ix, iy, l, ixoff, yoff, rot, size, ier);
  }
}

// Builds the corners in character cells around the text, scales them to 7 by 9 units, then rotates
// and moves them to the station. The surface is left in iboxclr unless that is negative.
void ITXBOX(float x, float y, int ixoff, int iyoff, int maxlen, int nlines, int& iboxclr,
            float rot, int& iret) {
  iret = 0;
  const DevStaBlock& d = DEVSTA;
  const double s = static_cast<double>(d.TXBOXS) * d.DEVSCL;
  const int style = d.ITXSTY;
  const int units = style % 10, tens = (style / 10) % 10, hundreds = (style / 100) % 10;
  // For 5 characters the box spans -0.5 to 4.5 when the justification is 1, -4.5 to 0.5 when it is
  // 3, and -2.5 to 2.5 otherwise, before the margin.
  double xl, xr;
  if (d.ITXJST == 1) {
    xl = -0.5;
    xr = maxlen - 0.5;
  } else if (d.ITXJST == 3) {
    xl = -(maxlen - 0.5);
    xr = 0.5;
  } else {
    xl = -maxlen / 2.0;
    xr = maxlen / 2.0;
  }
  const double yb = -nlines / 2.0, yt = nlines / 2.0;
  std::vector<double> cx, cy;
  auto corner = [&](double a, double b) {
    cx.push_back(a);
    cy.push_back(b);
  };
  // Five corners with the point downwards, one cell below the bottom edge; this shape also forces
  // its own colour on the caller.
  if (units == 2) {
    const double top = yt + 0.25, bot = yb + 0.25;
    corner(xl - 0.25, top);
    corner(xr + 0.25, top);
    corner(xr + 0.25, bot);
    corner((xl + xr) / 2, bot - 1);
    corner(xl - 0.25, bot);
    iboxclr = SYMSET.ISTNCLR[1];
  } else if (units == 3) {
    const double top = yt - 0.25, bot = yb - 0.25;
    corner(xl - 0.25, top);
    corner((xl + xr) / 2, top + 1);
    corner(xr + 0.25, top);
    corner(xr + 0.25, bot);
    corner(xl - 0.25, bot);
  } else {
    // The corner order matters: the first two make the bottom edge and the last two the top edge,
    // which styles 5 and 6 draw alone below.
    corner(xl - 0.25, yb - 0.25);
    corner(xr + 0.25, yb - 0.25);
    corner(xr + 0.25, yt + 0.25);
    corner(xl - 0.25, yt + 0.25);
  }
  const double t = static_cast<double>(rot) * std::numbers::pi / 180.0;
  const double ct = std::cos(t), st = std::sin(t);
  const double xsh = half_cell_shift(ixoff, 7, 4), ysh = half_cell_shift(iyoff, 9, 5);
  const int rx = round_half_away(x), ry = round_half_away(y);
  std::vector<int> px, py;
  for (std::size_t i = 0; i < cx.size(); ++i) {
    const double u = (cx[i] * 7 + xsh) * s, v = (cy[i] * 9 + ysh) * s;
    px.push_back(round_half_away(u * ct - v * st) * d.ISX + rx);
    py.push_back(round_half_away(u * st + v * ct) * d.ISY + ry);
  }
  int ier = 0;
  auto& surf = plot::surface();
  if (tens == 2) {
    surf.colour_rgb(COLTAB.IBKGCLR);
    IFILL(static_cast<int>(px.size()), px, py, ier);
  }
  if (iboxclr >= 0) surf.colour_rgb(iboxclr);
  if (hundreds == 2) {
    const bool rect = units != 2 && units != 3;
    if (rect && units == 5) {
      const int ex[2] = {px[0], px[1]}, ey[2] = {py[0], py[1]};
      ILINE(2, ex, ey, ier);
    } else if (rect && units == 6) {
      const int ex[2] = {px[2], px[3]}, ey[2] = {py[2], py[3]};
      ILINE(2, ex, ey, ier);
    } else {
      // The first corner is repeated to close the outline.
      px.push_back(px[0]);
      py.push_back(py[0]);
      ILINE(static_cast<int>(px.size()), px, py, ier);
    }
  }
}

// Maps the symbol type to a text style, lends it to the device state while DTEXT runs, and draws
// nothing for a type not in the table. For instance type 3 gives 211, an outlined box without
// fill.
void ITXSY(int itype, int ixoff, int iyoff, float rot, float x, float y, std::string_view text,
           int nchar, int& iret) {
  iret = 0;
  DevStaBlock& d = DEVSTA;
  if (d.TXBOXS * d.DEVSCL == 0) return;
  int style = 0;
  switch (itype) {
    case 1: style = 222; break;
    case 2: style = 223; break;
    case 3: style = 211; break;
    case 4: style = 221; break;
    case 5: style = 121; break;
    case 6: style = 214; break;
    case 7: style = 111; break;
    case 10: style = 215; break;
    case 11: style = 225; break;
    case 13: style = 216; break;
    case 14: style = 226; break;
    default: return;
  }
  std::string t(text.substr(0, std::min<std::size_t>(text.size(), 160)));
  // Type 7 needs a slash; without one the text is cut to nchar, at most 159, so that it still fits
  // in 160 characters with the slash added.
  if (itype == 7 && t.find('/') == std::string::npos) {
    const std::size_t n = static_cast<std::size_t>(std::clamp(nchar, 0, 159));
    t = t.substr(0, std::min(n, t.size())) + "/";
  }
  // The symbol's style and justification hold for its own text only: a
  // station model or a front label drawn later in the run (plain text,
  // style 0) must not come out boxed.
  struct TextStyleGuard {
    DevStaBlock& d;
    // These initialisers read through d, so d has to stay the first member, and the guard has to
    // be built before the style is changed below.
    int style = d.ITXSTY, just = d.ITXJST;
    ~TextStyleGuard() {
      d.ITXSTY = style;
      d.ITXJST = just;
    }
  } const keep{d};
  d.ITXSTY = style;
  d.ITXJST = 1;
  int len = 0, ier = 0;
  ST_LSTR(t, len, ier);
  // Colour index 9 makes DTEXT use HODTXT.IHODCLR, while 0 makes it use the colour of the current
  // frame. Type 7 ignores rot and is drawn level.
  DTEXT(HODTXT.IHODFLG == 1 ? 9 : 0, x, y, t, len, itype == 7 ? 0.0f : rot, ixoff, iyoff, iret);
}

}  // namespace zv

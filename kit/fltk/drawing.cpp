// The window backend's drawing: toolbar icons, the kit's window surfaces
// on the screen and text conversions.
#include "kit/fltk/backend.h"
#include "kit/menuids.h"

#ifdef ZV_HAVE_FLTK
namespace kit::fltk {

// ---------------------------------------------------------------- icons
// 16 x 16 pictures of our own: arrows, play/stop/pause, plus/minus, a
// folder, or two letters in the kit's 5 x 7 font.

enum Shape { TXT, LEFT, RIGHT, UP, DOWN, PLAY, STOP, PAUSE, PLUS, MINUS, FOLDER, PRINTER, BACK2, FWD2 };
// One row of the icon table. The text is drawn only for TXT; the other shapes carry an empty
// string there.
struct IconSpec {
  int id;
  Shape shape;
  const char* text;
  int colour;
};
// Looked up by id in make_icon_pixels, which scans to the end, so of two rows with the same id the
// later one wins. A TXT row needs a text of its own: the fallback to the tooltip or "?" serves
// only ids that have no row here.
const IconSpec kIcons[] = {
    {kBtnOpen, FOLDER, "", rgb(200, 160, 0)},       {kBtnChangeFile, TXT, "CF", rgb(0, 0, 140)},
    {kBtnList, TXT, "LS", rgb(0, 0, 140)},          {kBtnPrint, PRINTER, "", rgb(60, 60, 60)},
    {kBtnOverlay, TXT, "OV", rgb(120, 0, 120)},     {kBtnRedisplay, TXT, "RE", rgb(120, 0, 120)},
    {kBtnEraseMap, TXT, "ER", rgb(160, 0, 0)},     {kBtnFhrDown, LEFT, "", rgb(0, 0, 200)},
    {kBtnFhrUp, RIGHT, "", rgb(0, 0, 200)},        {kBtnLvlDown, DOWN, "", rgb(0, 120, 0)},
    {kBtnLvlUp, UP, "", rgb(0, 120, 0)},           {kBtnFileDown, TXT, "F-", rgb(0, 90, 90)},
    {kBtnFileUp, TXT, "F+", rgb(0, 90, 90)},       {kBtnStations, TXT, "OB", rgb(140, 70, 0)},
    {kBtnFronts, TXT, "..", rgb(90, 90, 90)},       {kBtnZoomOut, MINUS, "", rgb(0, 100, 0)},
    {kBtnZoomIn, PLUS, "", rgb(0, 100, 0)},        {kBtnPanWest, LEFT, "", rgb(0, 120, 120)},
    {kBtnPanEast, RIGHT, "", rgb(0, 120, 120)},    {kBtnPanNorth, UP, "", rgb(0, 120, 120)},
    {kBtnPanSouth, DOWN, "", rgb(0, 120, 120)},    {kBtnPlan, TXT, "PL", rgb(0, 0, 0)},
    {kBtnCros, TXT, "XS", rgb(0, 0, 0)},            {kBtnTime, TXT, "TS", rgb(0, 0, 0)},
    {kBtnPanels, TXT, "14", rgb(80, 0, 0)},         {kBtnWindow1, TXT, "1", rgb(0, 0, 0)},
    {kBtnWindow2, TXT, "2", rgb(0, 0, 0)},          {kBtnWindow3, TXT, "3", rgb(0, 0, 0)},
    {kBtnWindow4, TXT, "4", rgb(0, 0, 0)},          {kBtnAnimStop, STOP, "", rgb(180, 0, 0)},
    {kBtnAnimRun, PLAY, "", rgb(0, 140, 0)},       {kBtnAnimPause, PAUSE, "", rgb(0, 0, 160)},
    {kBtnAnimBack, BACK2, "", rgb(0, 0, 160)},     {kBtnAnimForward, FWD2, "", rgb(0, 0, 160)},
    {kBtnAnimFaster, MINUS, "", rgb(120, 60, 0)},  {kBtnAnimSlower, PLUS, "", rgb(120, 60, 0)},
    {kBtnAnimClose, TXT, "X", rgb(160, 0, 0)},
};

// Fills px with 16 x 16 RGB triples, row by row from the top, 768 bytes in all, whatever it held
// before. An id without a table row gets a dark grey text icon built from its tooltip.
void make_icon_pixels(int id, std::vector<unsigned char>& px) {
  px.assign(16 * 16 * 3, 0);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 236;  // light background
  const IconSpec* sp = nullptr;
  for (const auto& s : kIcons)
    if (s.id == id) sp = &s;
  std::string text;
  int colour = rgb(40, 40, 40);
  Shape shape = TXT;
  if (sp) {
    shape = sp->shape;
    text = sp->text;
    colour = sp->colour;
  } else {
    // The first two letters or digits of the tooltip, in upper case, stand in for a picture: "Zoom
    // in" would give "ZO". A tooltip with neither gives "?".
    std::string t = tooltip(id);
    for (char c : t)
      if (std::isalnum(static_cast<unsigned char>(c)) && text.size() < 2)
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.empty()) text = "?";
  }
  // Paints one pixel in the current colour. The colour is captured by reference, so a shape can
  // change it between calls, as PRINTER does. Points outside the 16 x 16 square are dropped, which
  // keeps the shapes from writing past px.
  auto put = [&](int x, int y) {
    if (x < 0 || y < 0 || x > 15 || y > 15) return;
    unsigned char* p = &px[(y * 16 + x) * 3];
    p[0] = static_cast<unsigned char>(red_of(colour));
    p[1] = static_cast<unsigned char>(green_of(colour));
    p[2] = static_cast<unsigned char>(blue_of(colour));
  };
  auto tri_right = [&](int x0, int x1) {  // triangle pointing right, rows 3..12
    for (int x = x0; x <= x1; ++x) {
      // Half the height of this column, shrinking from 5 at x0 to 0 at x1. For PLAY (4 to 12)
      // column 4 covers rows 2 to 13 and column 12 only rows 7 and 8. The max keeps a triangle one
      // column wide from dividing by zero.
      int half = (x1 - x) * 5 / std::max(1, x1 - x0);
      for (int y = 8 - half - 1; y <= 7 + half + 1 && y >= 0; ++y) put(x, y);
    }
  };
  auto tri_left = [&](int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
      int half = (x - x0) * 5 / std::max(1, x1 - x0);
      for (int y = 8 - half - 1; y <= 7 + half + 1; ++y) put(x, y);
    }
  };
  switch (shape) {
    case LEFT:
    case RIGHT:
    case UP:
    case DOWN: {
      // a shaft and a head, drawn pointing right and turned
      for (int x = 2; x <= 13; ++x)
        for (int y = 0; y < 16; ++y) {
          bool in = false;
          if (x <= 8 && y >= 6 && y <= 9) in = true;          // shaft
          // The head narrows towards x = 13: column 10 covers rows 4 to 11, column 13 rows 7 and
          // 8. Measuring from 7.5 keeps it symmetric about the middle of the 16 rows.
          if (x > 8 && std::abs(y - 7.5) <= (13.5 - x)) in = true;  // head
          if (x == 9 && y >= 2 && y <= 13) in = true;
          if (!in) continue;
          int ox = x, oy = y;
          if (shape == LEFT) ox = 15 - x;
          // Swapping x and y turns the arrow upright. The tip at x = 13 lands on row 2 for UP and
          // on row 13 for DOWN.
          if (shape == UP) ox = y, oy = 15 - x;
          if (shape == DOWN) ox = y, oy = x;
          put(ox, oy);
        }
      break;
    }
    case PLAY: tri_right(4, 12); break;
    case FWD2: tri_right(1, 7), tri_right(8, 14); break;
    case BACK2: tri_left(1, 7), tri_left(8, 14); break;
    case STOP:
      for (int y = 4; y <= 11; ++y)
        for (int x = 4; x <= 11; ++x) put(x, y);
      break;
    case PAUSE:
      for (int y = 3; y <= 12; ++y)
        for (int x : {4, 5, 6, 9, 10, 11}) put(x, y);
      break;
    case PLUS:
    case MINUS:
      for (int i = 3; i <= 12; ++i)
        for (int t = 7; t <= 8; ++t) {
          put(i, t);
          // The same bar with its coordinates swapped is the upright stroke, so MINUS is PLUS
          // without it.
          if (shape == PLUS) put(t, i);
        }
      break;
    case FOLDER:
      for (int y = 5; y <= 13; ++y)
        for (int x = 1; x <= 14; ++x) put(x, y);
      for (int x = 1; x <= 6; ++x) put(x, 4);
      break;
    case PRINTER: {
      for (int y = 6; y <= 11; ++y)
        for (int x = 1; x <= 14; ++x) put(x, y);
      int keep = colour;
      // The white paper goes on after the body because its lower sheet covers body rows 10 and 11;
      // drawn first, it would lose them.
      colour = rgb(255, 255, 255);
      for (int y = 2; y <= 5; ++y)
        for (int x = 4; x <= 11; ++x) put(x, y);
      for (int y = 10; y <= 14; ++y)
        for (int x = 4; x <= 11; ++x) put(x, y);
      colour = keep;
      break;
    }
    case TXT: {
      int n = static_cast<int>(std::min<size_t>(text.size(), 2));
      // A single glyph starts at column 5; two start at columns 2 and 9, since each takes 5
      // columns and a gap of 2.
      int x0 = n == 1 ? 5 : 2;
      for (int k = 0; k < n; ++k) {
        // The glyph is stored by column, bit 0 being the top row. A character without a glyph
        // leaves its place blank.
        const uint8_t* g = glyph5x7(static_cast<unsigned char>(text[k]));
        if (!g) continue;
        for (int col = 0; col < 5; ++col)
          for (int row = 0; row < 7; ++row)
            if (g[col] & (1 << row)) put(x0 + k * 7 + col, 4 + row);
      }
      break;
    }
  }
}

// Builds the icon on first use and keeps it for the rest of the run. Map entries stay put when
// others are added, so returned references remain valid.
Icon& icon_for(int id) {
  static std::map<int, Icon> icons;
  auto it = icons.find(id);
  if (it != icons.end()) return it->second;
  Icon& ic = icons[id];
  make_icon_pixels(id, ic.on);
  ic.off = ic.on;
  for (size_t i = 0; i < ic.off.size(); i += 3) {
    int grey = (ic.off[i] + ic.off[i + 1] + ic.off[i + 2]) / 3;
    // Squeezes the average into 150 to 240: black becomes 150 and the background's 236 becomes
    // 233.
    unsigned char g = static_cast<unsigned char>(150 + grey * 90 / 255);  // pale
    ic.off[i] = ic.off[i + 1] = ic.off[i + 2] = g;
  }
  // Fl_RGB_Image refers to these bytes without copying them, so both vectors must keep their
  // storage as long as the images live.
  ic.img = std::make_unique<Fl_RGB_Image>(ic.on.data(), 16, 16, 3);
  ic.deimg = std::make_unique<Fl_RGB_Image>(ic.off.data(), 16, 16, 3);
  return ic;
}

// ---------------------------------------------------------------- helpers

// Windows-style texts end lines with CR LF or with a lone CR (message boxes
// break their lines with "\r"); FLTK breaks lines at LF only.
std::string crlf_to_lf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') {
      out += s[i];
    } else if (i + 1 >= s.size() || s[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

namespace {
struct SurfaceRows {
  const unsigned char* px;
  int stride;
};
// One run of a row: Cairo ARGB32 (native byte order, opaque) to packed RGB
// bytes, into the toolkit's own line buffer.
void surface_row(void* data, int x, int y, int w, uchar* out) {
  const auto* s = static_cast<const SurfaceRows*>(data);
  // The stride counts bytes, so the row is found before the cast and x is added after it, in
  // pixels.
  const uint32_t* row = reinterpret_cast<const uint32_t*>(s->px + static_cast<size_t>(y) * s->stride) + x;
  for (int k = 0; k < w; ++k, out += 3) {
    const uint32_t v = row[k];
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
  }
}
}  // namespace

// The surface is handed over row by row: no copy of the whole picture is
// made or kept (one of a very large window would stay held after the window
// shrinks back).
void draw_surface(int handle, int X, int Y, int maxw, int maxh) {
  int w = 0, h = 0, stride = 0;
  const unsigned char* px = window_pixels(handle, w, h, stride);
  if (!px) return;
  w = std::min(w, maxw);
  h = std::min(h, maxh);
  if (w <= 0 || h <= 0) return;
  // May live on the stack: fl_draw_image makes all its calls to surface_row before it returns. The
  // final 3 is the bytes per pixel that surface_row writes.
  SurfaceRows rows{px, stride};
  fl_draw_image(surface_row, &rows, X, Y, w, h, 3);
}

}  // namespace kit::fltk
#endif  // ZV_HAVE_FLTK

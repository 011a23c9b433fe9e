// Text rows of the graphics window.
#include "display/textline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/text.h"
#include "kit/kit.h"

namespace zv {

RowMetrics row_metrics() {
  RowMetrics m;
  const ScrPrmBlock& p = SCRPRM;
  m.height = p.H > 0 ? p.H : (kit::started() ? kit::area_height() : 0);
  int width = p.W > 0 ? p.W : (kit::started() ? kit::area_width() : 0);
  m.rowpix = p.ICH2 > 0 ? p.ICH2 : (m.height < 700 ? 12 : 13);
  m.txtsiz = m.height < 700 ? 6 : 8;
  if (m.height > 0) {
    m.rowhgt = static_cast<float>(m.rowpix) / static_cast<float>(m.height);
    m.rowcnt = static_cast<float>(m.height / m.rowpix);
  }
  m.pixwid = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
  return m;
}

RowTextCell::RowTextCell() {
  if (!kit::started()) return;
  width_ = kit::text_cell_width();
  height_ = kit::text_cell_height();
  const RowMetrics m = row_metrics();
  // The cell draw_row gives a row below row 0: the row's height less the
  // band's margins.
  kit::set_text_cell_pixels(m.txtsiz, m.rowpix - 2);
}

RowTextCell::~RowTextCell() {
  if (width_ > 0) kit::set_text_cell_pixels(width_, height_);
}

namespace {
// A message holds rows 0 and 1 (written since the last command began).
bool g_message_held = false;
}  // namespace

void text_rows_new_command() { g_message_held = false; }

void row_band(int irow, const RowMetrics& m, int& top, int& bottom) {
  if (irow == PROMPT_TOP_ROW) {
    // Above the letters of rows 0 and 1, a pixel clear of them: clearing
    // this band or writing into it never touches the message held there.
    // The first row of pixels is the edge.
    int top0 = 0, bottom0 = 0;
    row_band(0, m, top0, bottom0);
    top = 1;
    bottom = std::max(top + 4, std::max(top0, bottom0 - m.rowpix + 1) - 2);
    return;
  }
  const int d = irow == 0 ? 1 : irow;
  const int ptop = d * m.rowpix, pbot = (d + 1) * m.rowpix;
  if (irow == 0) {
    if (m.rowpix == 13) {
      top = 1;
      bottom = pbot - 3;
    } else {
      top = ptop;
      bottom = pbot - 5;
    }
  } else if (irow == 2) {
    top = 1;
    bottom = pbot + 2;
  } else if (m.rowpix <= 13) {
    top = ptop + 3;
    bottom = pbot + 2;
  } else {
    top = ptop + 3;
    bottom = pbot + 5;
  }
}

std::string_view wtqdxln_text(std::string_view text) {
  std::string_view t = rtrim(text);
  const std::size_t lim = LNARRW ? 74 : 78;
  if (t.size() > lim) t = t.substr(0, lim);
  return t;
}

void WTQDXLN(int irow, std::string_view text) {
  const std::string_view t = rtrim(text);
  const std::size_t lim = LNARRW ? 74 : 78;
  // A message too long for its row, in the window: the row shows its start
  // cut after a word, " ..." at its end, and the whole message stands at
  // the foot of the picture in rows broken after words, so that its end
  // (where a refusal says what to do) is seen.  A batch job's pictures keep
  // the row as it was; its standard error and run log have the whole text.
  if ((irow == 0 || irow == 1) && t.size() > lim && !LAUTOMODE) {
    const bool indented = !t.empty() && t.front() == ' ';
    const std::string head = (indented ? " " : "") + word_rows(t, lim - 4 - (indented ? 1 : 0)).front() + " ...";
    GRFTXT(irow, 1, 2, head);
    WTFOOTLN(word_rows(t, 76));
    return;
  }
  GRFTXT(irow, 1, 2, wtqdxln_text(text));
}

void WTFOOTLN(const std::vector<std::string>& lines) {
  const RowMetrics m = row_metrics();
  const int rows = m.rowpix > 0 ? m.height / m.rowpix : 0;
  const int n = static_cast<int>(lines.size());
  // the lowest row is left to the colour bar along the foot
  int first = rows - 1 - n;
  if (first < 5) first = 3;
  for (int i = 0; i < n; ++i) WTQDXLN(first + i, lines[static_cast<std::size_t>(i)]);
}

namespace {
void draw_row(int irow, std::string_view text);
}  // namespace

void WTPROMPT(std::string_view text) {
  const bool held = g_message_held;
  draw_row(held ? PROMPT_TOP_ROW : 0, wtqdxln_text(text));
  g_message_held = held;
}

void GRFTXT(int irow, int /*icol*/, int /*iattr*/, std::string_view text) {
  if ((irow == 0 || irow == 1) && !rtrim(text).empty()) {
    g_message_held = true;
    // Rows 0 and 1 overlap: what the other one holds (the prompt, an older
    // message) goes first, so that the message is not drawn over its
    // letters.
    draw_row(irow == 0 ? 1 : 0, "");
  }
  draw_row(irow, text);
}

namespace {
void draw_row(int irow, std::string_view text) {
  if (!kit::started() || kit::current_window() < 0) return;
  const RowMetrics m = row_metrics();
  if (m.height <= 0) return;
  int top = 0, bottom = 0;
  row_band(irow, m, top, bottom);
  const int bg = pack_rgb(CFGSET.IMAPRGB[2][0], CFGSET.IMAPRGB[2][1], CFGSET.IMAPRGB[2][2]);
  kit::clear_pixels(1, top, 90 * m.txtsiz, bottom, bg);
  std::string_view t = rtrim(text);
  if (t.empty()) return;
  kit::set_colour_rgb(CFGSET.ISTSRGB[0], CFGSET.ISTSRGB[1], CFGSET.ISTSRGB[2]);
  kit::set_draw_mode(0);
  kit::set_text_align(0);
  // The cell of the row: its text lies inside the cleared band (row 0 and
  // row 2 write at the height of rows 1 and 2).
  const int d = irow == 0 ? 1 : irow;
  int ttop = d * m.rowpix + 3, tbot = (d + 1) * m.rowpix + 2;
  if (irow == 0 || irow == PROMPT_TOP_ROW) {
    ttop = std::max(top, bottom - m.rowpix + 1);
    tbot = bottom;
  }
  const double mid_pix = 0.5 * (ttop + tbot);
  const double cell_h = std::max(1, tbot - ttop - 1);
  kit::set_text_font(103, (m.txtsiz) * static_cast<double>(m.pixwid), cell_h / m.height);
  const double y = 1.0 - mid_pix / m.height;
  kit::text(m.pixwid, y, t);
}
}  // namespace

namespace {
// A band of the picture kept under a progress line.
struct HeldBand {
  int window = -1;
  std::uint64_t clears = 0;
  int top = 0;
  kit::Image pixels;
};
std::vector<HeldBand> g_held_bands;
}  // namespace

void hold_text_row(int irow) {
  if (!kit::started() || kit::current_window() < 0) return;
  const RowMetrics m = row_metrics();
  if (m.height <= 0) return;
  int top = 0, bottom = 0;
  row_band(irow, m, top, bottom);
  if (irow == 0 || irow == 1) {
    int t2 = 0, b2 = 0;
    row_band(irow == 0 ? 1 : 0, m, t2, b2);
    top = std::min(top, t2);
    bottom = std::max(bottom, b2);
  }
  const int window = kit::current_window();
  const std::uint64_t clears = kit::window_clears();
  for (const HeldBand& h : g_held_bands)
    if (h.window == window && h.clears == clears && h.top <= top && h.top + h.pixels.height > bottom) return;
  top = std::max(top, 0);
  kit::Image band = kit::grab_area_rows(top, bottom);
  if (band.width <= 0 || band.height <= 0) return;
  g_held_bands.push_back(HeldBand{window, clears, top, std::move(band)});
}

void text_rows_back() {
  if (g_held_bands.empty()) return;
  std::vector<HeldBand> held;
  held.swap(g_held_bands);
  if (!kit::started()) return;
  const int current = kit::current_window();
  // The latest kept first: an earlier band holds what was there before.
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    if (!kit::select_window(it->window)) continue;
    if (kit::window_clears() == it->clears) kit::put_area_image(it->pixels, 0, it->top);
  }
  if (current >= 0) kit::select_window(current);
}

void BLQDXLN(int irow) { LSTROW = irow + 1; }

void LOCATE(int, int) {
  if (g_trace) logline("Locate Start");
  if (g_trace) logline("Locate End");
}

void POSLIN(std::int16_t& irow, std::int16_t& icol) {
  if (g_trace) logline("Poslin Start");
  irow = 0;
  icol = 0;
  if (g_trace) logline("Poslin End");
}

void CLRMSG(std::int16_t irow) {
  if (g_trace) logline("clrmsg start");
  std::int16_t r = 0, c = 0;
  POSLIN(r, c);
  LOCATE(25 - irow, 0);
  LOCATE(r, c);
  if (g_trace) logline("clrmsg end");
}

// A text-console write without visible effect in a window, kept with its
// family; nothing here calls it.
void CHRWRT() {}

void CWRITE(int, int, int& iret) {
  if (g_trace) logline("CWRITE Start");
  iret = 1;
  if (g_trace) logline("CWRITE End");
}

}  // namespace zv

#pragma once
// The pen primitive and the four plotting layers:
//   G application (caller's data) -> D device (real pixels, attributes,
//   smoothing) -> I driver (integer pixels, clipping, dashing, widening,
//   fills, stroke text) -> H hardware (plot units, toolkit, page records).
// Every layer routine ends with a status that it sets to 0; only the curve
// smoothing reports failures (-1, -29).
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct DevStaBlock;

// ---- pen primitive and plot window ------------------------------------
void PLOT(float x, float y, int pen);
void PENDRAW(float x, float y, int pen);
void SETCOLR(std::int16_t icolor);
void PLOTS();
// The boxes (plot units) of the contour labels drawn on the picture since
// PLOTS began it.  claim_label_box answers false, and records nothing, when
// the box would overlap one already drawn (the label is then left out);
// otherwise it records the box and answers true.
bool claim_label_box(float x1, float y1, float x2, float y2);
// Records a box of the picture no contour label may overlap (a colour
// key), whatever is under it.
void reserve_label_box(float x1, float y1, float x2, float y2);
void clear_label_boxes();
void UPDNXY(float& xext, float& xorg, float& yext, float& yorg);

// ---- initialisation and attributes ------------------------------------
void HINIT();
void DINIT();
void GINIT();
void GSCOLR(int icolr, int& iret);
void GSCLR2(int icolr, int icolr2, int& iret);
void GSLINE(int iltyp, int ilthw, int iwidth, int iwhw, int& iret);
void GSSPCL(float size, int iwidth, int& iret);
void DSLINE(int iltyp, int ilthw, int iwidth, int iwhw, int& jltyp, int& jlthw, int& jwidth,
            int& jwhw, int& iret);
void DSSPCL(float size, int iwidth, float& rsize, int& jwidth, int& iret);
// Puts the line type, width, widening and the dash position back as they
// were in a copy of the device state taken earlier.
void put_back_line_state(const DevStaBlock& saved);
void DSSPLN(int isltyp, int islstr, int isldir, float slsiz, int islwid, int& jsltyp,
            int& jslstr, int& jsldir, float& rslsiz, int& jslwid, int& iret);
void DSFILL(float size, int ifltyp, float& rsize, int& jfltyp, int& iret);
void GQSYSZ(float& rmkx, float& rmky, float& txw, float& txh, float& brbx, float& brby,
            int& iret);

// ---- lines --------------------------------------------------------------
// The line table of GLINE and GFRNT (the front store's shape): up to 50
// lines of up to 200 points, latitude plane then longitude plane, the line
// number varying fastest: element (k, i, p) at
// (k-1) + 50 (i-1) + 10000 (p-1).
inline constexpr int GLINE_NL = 50, GLINE_NP = 200;
inline std::size_t gline_index(int k, int i, int p) {
  return static_cast<std::size_t>((k - 1) + GLINE_NL * (i - 1) + GLINE_NL * GLINE_NP * (p - 1));
}
void GLINE(std::span<float> table, int kline, int npts, int& iret);
// The points of line k of a line table as real device positions (points
// without a place on the map left out); the longitudes are folded into
// -180..180 in the table.  False for a line number or count out of range.
bool table_line_to_device(std::span<float> table, int kline, int npts, std::vector<float>& px,
                          std::vector<float>& py);
void DLINE(int np, std::span<const float> x, std::span<const float> y, int& iret);
void ILINE(int np, std::span<const int> ix, std::span<const int> iy, int& iret);
void ICLIP(int x1, int y1, int x2, int y2, int& ox1, int& oy1, int& ox2, int& oy2,
           bool& visible);
void IDASH(int np, std::span<const int> ix, std::span<const int> iy, int& iret);
void IDRAW(int np, std::span<const int> ix, std::span<const int> iy);
void HLINE(int np, std::span<const float> x, std::span<const float> y, int mode);

// ---- curve smoothing ----------------------------------------------------
void CV_PRMT(int np, std::span<const float> x, std::span<const float> y, float dens,
             int maxpts, float spacing, int istart, int iend, int& nout,
             std::vector<float>& xout, std::vector<float>& yout, int& iret);
void DSPLIN(int iendc, int np, std::span<const float> x, std::span<const float> y, float dens,
            int& nout, std::vector<float>& xout, std::vector<float>& yout, int& iret);
// Smooths a line of device points in place with the curve smoothing in
// force (ISMTYP 1 spline, 2 parametric; three points at least); a failed
// smoothing leaves the points as they were.
void smooth_points(std::vector<float>& wx, std::vector<float>& wy, int maxpts);
// Device points rounded to whole pixels.
void round_points(const std::vector<float>& wx, const std::vector<float>& wy, std::vector<int>& ix,
                  std::vector<int>& iy);

// ---- fills ----------------------------------------------------------------
void IFILL(int np, std::span<const int> ix, std::span<const int> iy, int& iret);
void HFILL(int np, std::span<const int> ix, std::span<const int> iy);

// ---- circles, arcs and quadrants -----------------------------------------
void IARC(int icx, int icy, float rx, float ry, int nseg, float a0, float a1, float endp[4],
          bool fill, bool close, int& iret);
void ICIRC(int icx, int icy, float r, int nseg, int& iret);
void IQUAD(int icx, int icy, int ir, int ia0, int ia1, int istart, int minht, int& iret);

// ---- special lines --------------------------------------------------------
void DSPLN(int np, std::span<const float> x, std::span<const float> y, int& iret);
void ISPLN(int np, std::span<const int> ix, std::span<const int> iy, int& iret);

// ---- fronts and patterned special lines -----------------------------------
// GFRNT: front k of a line table (GLINE's shape) in latitude and west-positive
// longitude, drawn as the special line of the front code in DEVSTA.
void GFRNT(std::span<float> table, int kline, int npts, int& iret);
void DFRNT(int np, std::span<const float> x, std::span<const float> y, int& iret);
// One visible run of a special line with the pattern of its type.
void IPATLN(int np, std::span<const int> ix, std::span<const int> iy, int& iret);
// The kinked arrows (special-line types 24 and 25).
void IKINK(int np, std::span<const int> ix, std::span<const int> iy, int& iret);
// Special-line type and width of a front code (hundreds: front type, tens:
// width class, units: character).
void front_line_type(int icode, int& itype, int& iwidth);

// ---- stroke text -----------------------------------------------------------
void GTEXT(int icolr, float x, float y, float unused1, float unused2, std::string_view text,
           float rot, int ixoff, int iyoff, int& iret);
void DTEXT(int icolr, float x, float y, std::string& text, int len, float rot, int ixoff,
           int iyoff, int& iret);
void ITEXT1(int ix, int iy, std::string_view line, int ixoff, int iyoff, float rot, float size,
            int& iret);
void ITEXT2(int ix, int iy, std::string_view line, int ixoff, int iyoff, float rot, float size,
            int& iret);
void ITXBOX(float x, float y, int ixoff, int iyoff, int maxlen, int nlines, int& iboxclr,
            float rot, int& iret);
void ITXSY(int itype, int ixoff, int iyoff, float rot, float x, float y, std::string_view text,
           int nchar, int& iret);

// Glyph rows of the stroke fonts: codes of character c (0 to 176) of font
// 1 or 2; empty when the character has no glyph.
std::span<const int> font_glyph(int font, int c);

// Replacements for the pattern renderer and the kinked special lines (tests
// watch the special-line dispatch through them); when empty, the special
// lines go to IPATLN and IKINK.
struct PlotLayerHooks {
  std::function<void(int np, std::span<const int> ix, std::span<const int> iy)> ipatln;
  std::function<void(int np, std::span<const int> ix, std::span<const int> iy)> ikink;
};
PlotLayerHooks& plot_layer_hooks();

// Halves away from zero (the library's nearest-integer rule).
inline int round_half_away(double v) {
  return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

// Half-cell offset n of the stroke fonts as a shift in device units: whole
// cells of w units, an odd offset adding the half cell h (7 and 4 across,
// 9 and 5 up: 1 -> 4, -1 -> -3 across; 1 -> 5, -1 -> -4 up).
inline int half_cell_shift(int n, int w, int h) {
  if (n % 2 == 0) return (n / 2) * w;
  return ((n - 1) / 2) * w + h;
}

// The station (x, y) lies inside the clip window (with the axis signs).
bool in_clip_window(int x, int y);

// ---- wind barbs and arrows ------------------------------------------------
// Speeds and directions within 0.1 of -9999 are missing; directions are
// meteorological (degrees clockwise from the top, where the wind comes from).
inline bool sym_missing(float v) { return v >= -9999.1f && v <= -9998.9f; }

void GBARB(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> lat, std::span<const float> lon, std::span<const float> spd,
           std::span<const float> dir, int& iret);
void DBARB(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> spd, std::span<const float> dir, int& iret);
// angle: plot angle (degrees counter-clockwise from +x) from the station to
// the tip of the staff; side +1 northern, -1 southern hemisphere.
void IBARB(int ix, int iy, float spd, float angle, int side, float size, int& iret);
void GARRW(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> lat, std::span<const float> lon, std::span<const float> spd,
           std::span<const float> dir, int& iret);
void DARRW(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> spd, std::span<const float> dir, int& iret);
// Arrow style: head (1 open, 2 filled), start flag (the arrow starts at the
// point either way), calm rule (1: a speed below 0.5 draws the head alone).
// size: device units per two speed units; hdsiz: length of a head stroke.
void IARRW(int ix, int iy, float spd, float angle, const std::array<int, 3>& style, float size,
           float hdsiz, int& iret);

// ---- weather, past-weather and special symbols ----------------------------
// record: the symbol's stroke record (count, then the stroke codes).
void ISYMB(int ix, int iy, int ixoff, int iyoff, float size, int width,
           std::span<const int> record, int colour, int& iret);
void IWTHR(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret);
void IPWTH(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret);
void ISPCL(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret);
void DWTHR(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret);
void DPWTH(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret);
void DSPCL(int np, std::span<const float> code, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret);
void GWTHR(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret);
void GPWTH(int np, std::span<const float> wcod, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret);
// One symbol code for every point; the value is written beside the last
// (no label when the value is missing, within 0.1 of -9999).
void GSPCL(std::span<const float> lat, std::span<const float> lon, int index, float value, int np,
           float code, int& iret);

// Stroke records of the three symbol tables; empty for a code without one.
std::span<const int> wthr_record(int code);
std::span<const int> pwth_record(int code);
std::span<const int> spcl_record(int code);

// ---- sky cover and pressure tendency --------------------------------------
void GSKY(int np, std::span<const float> code, std::span<const float> x,
          std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
          int& iret);
void DSKY(int np, std::span<const float> code, std::span<const float> x,
          std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
          int& iret);
void ISKY(int icode, int ix, int iy, int ixoff, int iyoff, float size, int& iret);
void GPTND(int np, std::span<const float> ptnd, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret);
void DPTND(int np, std::span<const float> ptnd, std::span<const float> x,
           std::span<const float> y, std::span<const int> ixoff, std::span<const int> iyoff,
           int& iret);
void IPTND(int itend, int ix, int iy, int ixoff, int iyoff, float size, int& iret);

}  // namespace zv

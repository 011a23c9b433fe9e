// The contour driver.
#include "display/doqcon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/frame.h"
#include "common/sectlines.h"
#include "common/cdspknd.h"
#include "common/cfgfil.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/ctrflg.h"
#include "common/gridhdr.h"
#include "common/hooks_plot.h"
#include "common/linestate.h"
#include "common/dspsta.h"
#include "common/hooks_product.h"
#include "common/jobnotes.h"
#include "common/lsectmod.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectaxis.h"
#include "common/words.h"
#include "data/notfound.h"
#include "display/cntengine.h"
#include "display/contour_device.h"
#include "display/colorbar.h"
#include "display/ctour.h"
#include "display/ctourlvl.h"
#include "display/lblfile.h"
#include "display/linelabels.h"
#include "display/prtval.h"
#include "kit/kit.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapwin.h"
#include "plot/plot.h"

namespace zv {

namespace {

constexpr float MISSING = RMISSD;

// A grid value as the contour, fill and value routines take it: every value
// above 1.0E25 is missing and becomes the one mark they all skip.  The
// fetch marks the missing points of a converted or layer grid with 1.0E30
// (a temperature in Celsius of a field with a bit-mapped hole), which the
// tracer and the fills took as data: contours drawn along the hole's edge,
// the hole filled in the top class of the key.
float as_drawn(float v) { return v > MISS_T25 ? MISSING : v; }

// Level arrays of the toolkit modes (live for the whole run).
struct LevelArrays {
  int cod[MAXCLEV] = {};
  float val[MAXCLEV] = {};
  float lab[MAXCLEV] = {};
};
LevelArrays& levels() {
  static LevelArrays a;
  return a;
}

std::string word8(std::string_view w) { return pad(w.substr(0, std::min<std::size_t>(8, w.size())), 8); }

bool starts(std::string_view w, WordStart p) { return p.begins(w); }

void lclrmac_rule() {
  if (LCLRMAC) {
    SETCOLR(static_cast<std::int16_t>(COLTAB.ICURCLR));
    LCLRMAC = false;
  }
}

// The display failed for want of anything to draw: said, unless the word
// that made the grid already said why it has nothing (its reason is the
// one to read).
void fail_display(std::string_view why) {
  if (AUTORUN.REASON.empty()) fail_command(why);
  else AUTORUN.LCMDFAIL = true;
}

// A field of one value: said on the text line and in the run log, on
// standard error at the end of a batch job that does its work, and
// answered for the picture's title lines, so that the picture without
// contours is not taken for one that failed.
std::string say_constant_field(float value) {
  char b[112];
  std::snprintf(b, sizeof b, "THE FIELD IS %.6G AT EVERY POINT SHOWN (A CONSTANT FIELD): NO CONTOURS",
                static_cast<double>(value));
  logline(std::string("DOQCON: ") + b);
  contour_device().wtqdxln(1, b);
  if (LAUTOMODE) keep_job_note(b);
  return b;
}

// A field whose values differ by less than a ten-thousandth of their size
// (a surface pressure varying by a few pascals) is too flat for the
// contour levels: said as the constant field is, with its range and the
// line that contours it (its departure from its least value).
bool nearly_flat(float vmin, float vmax) {
  const double scale = std::max(std::fabs(static_cast<double>(vmin)), std::fabs(static_cast<double>(vmax)));
  return vmin < vmax && scale > 0 && (static_cast<double>(vmax) - vmin) / scale < 0.0001;
}

std::string say_flat_field(float vmin, float vmax) {
  char b[240];
  std::snprintf(b, sizeof b,
                "THE FIELD VARIES ONLY FROM %.6G TO %.6G, LESS THAN A TEN-THOUSANDTH OF ITS VALUE (A FLAT FIELD): "
                "NO CONTOURS - WRITE SSBC %.6G BEFORE THE FIELD TO CONTOUR ITS DEPARTURE FROM %.6G",
                static_cast<double>(vmin), static_cast<double>(vmax), static_cast<double>(vmin),
                static_cast<double>(vmin));
  logline(std::string("DOQCON: ") + b);
  contour_device().wtqdxln(1, b);
  if (LAUTOMODE) keep_job_note(b);
  return b;
}

// The mask of the display, once: points outside it become missing.
void apply_mask(float* grid, std::size_t npts, std::span<const std::int32_t> mask) {
  if (MSKSTAT.I1 == 0 && MSKSTAT.I2 == 0) return;
  if (mask.size() >= npts)
    for (std::size_t k = 0; k < npts; ++k)
      if ((mask[k] & 1) == 0) grid[k] = MISSING;
  MSKSTAT.I1 = 0;
  MSKSTAT.I2 = 0;
}

// The first display of a map sets up the map window for a grid of nx0 by
// ny0 points.
void set_up_map_window(int nx0, int ny0) {
  // Its automatic thinning may differ from the one the grid was fetched
  // at (a thinning word before the first display): the window then takes
  // the grid's, so that the grid is contoured at the size it was fetched.
  // The map set-up clears the value bounds; those of this display's
  // group (L010, GTLT 0 10 ...) were set before it and must hold for
  // the first picture as for every later one.
  const int fetched = GRDSUB.ISBSKP;
  const float vmn = CONINT.VMN, vmx = CONINT.VMX;
  int st = 0;
  SETQCN(999.0f, 999.0f, 999.0f, st);
  CONINT.VMN = vmn;
  CONINT.VMX = vmx;
  if ((GRIDHDR.NX != nx0 || GRIDHDR.NY != ny0) && GRDSUB.ISBSKP != fetched) {
    DSPSETM.ITHIN = static_cast<std::int16_t>(fetched);
    SUBSET();
  }
  if (GRIDHDR.NX != nx0 || GRIDHDR.NY != ny0)
    logline("DOQCON: GRID " + std::to_string(nx0) + " X " + std::to_string(ny0) + ", MAP WINDOW " +
            std::to_string(GRIDHDR.NX) + " X " + std::to_string(GRIDHDR.NY));
}

// The part of a grid of nx0 by ny0 points a display contours: nxw by nyw
// points from column oi and row oj (1-based), clipped to the grid so that
// a stale window reads nothing outside the plane.
struct ContourWindow {
  int oi = 1, oj = 1, nxw = 0, nyw = 0, nx0 = 0, ny0 = 0;
};

// The window's values as they are drawn, into work (nxw by nyw).
void copy_window(const float* grid, const ContourWindow& w, std::vector<float>& work) {
  for (int j = 0; j < w.nyw; ++j)
    for (int i = 0; i < w.nxw; ++i) {
      const int gi = w.oi + i, gj = w.oj + j;
      work[static_cast<std::size_t>(j) * w.nxw + i] =
          (gi >= 1 && gi <= w.nx0 && gj >= 1 && gj <= w.ny0)
              ? as_drawn(grid[static_cast<std::size_t>(gj - 1) * w.nx0 + (gi - 1)])
              : MISSING;
    }
}

// Whether a marker word asks for the highs and lows (or the maxima and
// minima) of the field to be plotted.
bool marks_extremes(std::string_view mw) {
  const std::string m(rtrim(mw));
  return m == Word("HILO") || m == Word("MXMN") || starts(m, "MAX") || starts(m, "MIN") || starts(m, "HII") ||
         starts(m, "LOW");
}

// Lines, gradient lines or fills of the toolkit contour mode in force,
// with highs and lows where the marker word asks; vmin and vmax are the
// window's values.
void draw_toolkit_contours(std::vector<float>& work, int nxw, int nyw, float& cintrq, float vmin, float vmax,
                           char dspkind, const std::string& dw, const std::string& mw,
                           const SectionAxis& axis) {
  // lines, gradient lines or fills, with highs and lows where asked;
  LevelArrays& L = levels();
  int nclev = 0;
  // the values the level step takes (the grid statistics' rule: -9999 and
  // magnitudes above 1e24 are missing): a field beyond the levels' reach
  // is refused, never filled with levels made of an overflow
  double lo = 0, hi = 0;
  bool any = false;
  for (const float v : work)
    if (v != -9999.0f && std::fabs(v) <= 1.0e24f) {
      lo = any ? std::min<double>(lo, v) : v;
      hi = any ? std::max<double>(hi, v) : v;
      any = true;
    }
  if (const std::string why = any ? contour_range_refused(lo, hi) : std::string(); !why.empty()) {
    logline("DOQCON: " + why);
    fail_command(why);
    work.clear();
  }
  if (!work.empty()) {
    set_kit_line_labels(CNTSET.CINT <= 1.0E29f);  // "NCLB" turns the line labels off
    CTOURCALC(work.data(), nxw, nyw, L.cod, L.val, L.lab, CNTSET.AM, CNTSET.AX, nclev, cintrq);
    BOGUS(work.data(), nxw, nyw);
    switch (ICTRMODE) {
      case 1: CTOURLINE(work.data(), nxw, nyw, L.cod, L.val, L.lab, CNTSET.AM, CNTSET.AX, nclev, cintrq); break;
      case 2: CTOURLINEGRAD(work.data(), nxw, nyw, L.cod, L.val, L.lab, CNTSET.AM, CNTSET.AX, nclev, cintrq); break;
      case 5: CTOURFILLGRAD(work.data(), nxw, nyw, L.cod, L.val, L.lab, CNTSET.AM, CNTSET.AX, nclev, cintrq); break;
      default: CTOURFILL(work.data(), nxw, nyw, L.cod, L.val, L.lab, CNTSET.AM, CNTSET.AX, nclev, cintrq); break;
    }
    // A fill that puts colour in no class, lines of no level (a colour
    // file made for another field, bounds outside the values, values on
    // too few points of a section) leave the bare map or frame.
    if (toolkit_pieces_drawn() == 0 && vmin < vmax) {
      const bool fill = ICTRMODE >= 3;
      const std::vector<float>& bounds = fill_class_bounds();
      char below[64] = "";
      if (fill && !bounds.empty() && vmax < bounds.front())
        std::snprintf(below, sizeof below, ", ALL BELOW THE FIRST CLASS AT %.4G",
                      static_cast<double>(bounds.front()));
      display_left_empty(dspkind,
                         nothing_drawn_reason(fill ? "NO FILL CLASS OF THE FIELD" : "NO CONTOUR LINE OF THE FIELD",
                                              "VALUES", vmin, vmax,
                                              fill ? "NO CLASS WITHIN THE BOUNDS ASKED"
                                                   : "NO LEVEL WITHIN THE BOUNDS ASKED",
                                              below, dspkind),
                         true);
    }
    // The label style words hold for one plot, as in the tracer.
    CFGFIL.LCNTFLT = false;
    CFGFIL.LCNTINT = false;
    if (marks_extremes(mw))
      g_display_hooks.prtval(work.data(), nxw, nyw, cintrq, 0.01f, 0.0f, -0.01f, dw, mw, axis);
  }
}

// DNEG and DPOS: the negative and the positive parts of the field in two
// passes of the tracer over the window, the word's part dashed; the
// window is copied afresh for the second pass.
void draw_signed_parts(const float* grid, const ContourWindow& win, std::vector<float>& work, float& cintrq,
                       float vmin, float vmax, std::string_view w, std::int16_t frame_colour, int lblopt_saved) {
  const int pat_saved = COLTAB.ILINPAT;
  const bool dpos = w == Word("DPOS");
  // the value the two parts meet at
  const float bound = dpos ? (vmax - vmin) * 0.001f : 0.0f;
  for (const bool positive : {false, true}) {
    // the negative part ends at the bound, the positive part starts there
    float& limit = positive ? CONINT.VMN : CONINT.VMX;
    const float limit_saved = limit;
    limit = bound;
    COLTAB.ILINPAT = positive == dpos ? 2 : 0;
    CLRNUM(COLTAB.ICURCLR);
    SETCOLR(frame_colour);
    lclrmac_rule();
    CTOUR(work.data(), win.nxw, win.nyw, cintrq);
    CNTSET.LBLOPT = lblopt_saved;
    limit = limit_saved;
    if (!positive) copy_window(grid, win, work);
  }
  COLTAB.ILINPAT = pat_saved;
  CLRNUM(COLTAB.ICURCLR);
  SETCOLR(frame_colour);
}

// Values that differ by no more than the rounding of the arithmetic that
// made them (a millionth of their magnitude: a constant plus a field
// scaled below the constant's last digit) are that one value: traced as
// they are, the rounding would be drawn as contours, or a line said to be
// missing between values printed alike.
void merge_rounding(std::vector<float>& work, float& vmin, float& vmax) {
  if (work.empty() || !(vmin < vmax) ||
      !(static_cast<double>(vmax) - vmin <= 1.0e-6 * std::max(std::fabs(vmin), std::fabs(vmax))))
    return;
  const float one = vmin + 0.5f * (vmax - vmin);
  for (float& v : work)
    if (v < 1.0e25f) v = one;
  vmin = vmax = one;
}

}  // namespace

std::string nothing_drawn_reason(std::string_view what, std::string_view values, float lo, float hi,
                                 std::string_view bounded, std::string_view other, char kind) {
  char range[80];
  std::snprintf(range, sizeof range, " FROM %.4G TO %.4G", static_cast<double>(lo), static_cast<double>(hi));
  std::string why = std::string(what) + " CAN BE DRAWN (" + std::string(values) + range;
  if (CONINT.VMN > -9.0E30f || CONINT.VMX < 9.0E30f) why += ", " + std::string(bounded);
  else if (!other.empty()) why += other;
  else if (kind != 'M') why += " ON TOO FEW POINTS OF THE SECTION";
  return why + ")";
}

// While a section's set-up contours its level field (one value along
// each row: the level lines of the frame), the lines of constant height it
// draws are noted as the frame's level lines; the note ends with the
// contouring, whatever way it ends.
class LevelLineNote {
 public:
  LevelLineNote(char kind, const std::vector<float>& work, int nx, int ny, bool axis_lines) {
    if (kind != 'X' || (DSPSTA.IDSPTYP != 4 && DSPSTA.IDSPTYP != 5) || axis_lines || nx < 1 || ny < 2 || !rows_constant(work, nx, ny)) return;
    SECTLINES.LINEY.clear();
    SECTLINES.LINEKIND = section_kind();
    SECTLINES.LINEYREC = true;
  }
  ~LevelLineNote() { SECTLINES.LINEYREC = false; }
  LevelLineNote(const LevelLineNote&) = delete;
  LevelLineNote& operator=(const LevelLineNote&) = delete;

 private:
  static bool rows_constant(const std::vector<float>& work, int nx, int ny) {
    if (work.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) return false;
    int rows = 0;
    for (int j = 0; j < ny; ++j) {
      bool have = false;
      float first = 0;
      for (int i = 0; i < nx; ++i) {
        const float v = work[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
        if (!(std::fabs(v) < 1.0e25f)) continue;
        if (!have) {
          have = true;
          first = v;
        } else if (std::fabs(v - first) > 1.0e-3f * std::max(1.0f, std::fabs(first))) {
          return false;
        }
      }
      if (have) ++rows;
    }
    return rows >= 2;
  }
};

bool display_left_empty(char kind, std::string_view why, bool overlay_spared) {
  // The frame lines of the default set a new section's set-up draws are
  // no picture of their own.
  if (kind != 'M' && DSPSTA.LSECCLR) return false;
  if (AUTORUN.LCMDFAIL) return false;  // said already, with its reason
  logline("DOQCON: " + std::string(why));
  contour_device().wtqdxln(1, why);
  // A dumped grid's values are the line's answer; a line that overlays a
  // picture another of its groups or lines drew has that picture.
  if (LDUMPSHOWN) return true;
  const LineState& line = current_line();
  if (overlay_spared && (line.overlay || line.drawn || line.groups_left > 0)) return true;
  fail_display(why);
  return true;
}

FrameDecision display_frame(char kind) {
  if (LOVRLYW[0] == 1) frame_return_to(LOVRLYW[1]);
  const FrameDecision frame = decide_frame(FrameAsk::Display);
  if (frame.new_picture) {
    PLOTS();
    REWLBL();  // a new picture starts an empty label page
    if (kind != 'M') {
      PENDRAW(0, 0, 18);
      CLRBAR();
    }
  }
  return frame;
}

bool value_plot_form(std::string_view dspword, float& offset, float& size) {
  const std::string w = word8(dspword);
  const std::string t(rtrim(w));
  offset = -0.01f;
  if (t == Word("DAT+")) offset = 0.125f;
  else if (t == Word("DAT-")) offset = -0.15f;
  else if (t == Word("DATT")) offset = 0.2f;
  else if (t == Word("DATB")) offset = -0.24f;
  else if (t == Word("DATO")) offset = 0.4f;
  else if (t == Word("DATU")) offset = -0.48f;
  size = 0.01f;
  if (starts(w, "BOX")) {
    const char c = w[3];
    if (c < '0' || c > '9') return false;
    size = -0.005f - 0.005f * static_cast<float>(c - '0');
  }
  return true;
}

DisplayOutcome DOQCON(float* grid, int& nx, int& ny, std::span<const std::int32_t> mask,
                      std::string_view dspword, std::string_view mrkword, char dspkind, const SectionAxis& axis) {
  if (g_trace) logline("******** doqcon start ");
  // No contour drawn yet; a display is under way.
  CTRFLGB = 0;
  DisplayOutcome out;
  LSECTMOD.LCTRPLT = true;
  const int nx0 = nx, ny0 = ny;
  const std::size_t npts = nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  apply_mask(grid, npts, mask);
  // The line width of the contours.
  if (kit::started()) kit::set_line_width(std::clamp(IOPTDQ, 1, 10));
  // The display's kind and its words.
  CDSPKND = dspkind;
  const std::string dw = word8(dspword), mw = word8(mrkword);
  const int d4 = ichsub_value(dw[3]);
  (void)d4;
  const bool value_word = starts(dw, "DAT") || starts(dw, "BOX");
  // The window of the grid to contour: the map's window in plan view (set
  // up by the first display), the whole grid in a section after its
  // vertical fill.
  int i1 = 1, i2 = nx, j1 = 1, j2 = ny;
  if (dspkind == 'M') {
    if (DSPSET.NDSPCNT == 0) set_up_map_window(nx0, ny0);
    i1 = DSPSET.IXWST - GRIDHDR.IXS + 1;
    i2 = DSPSET.IXEST - GRIDHDR.IXS + 1;
    j1 = DSPSET.IYSTH - GRIDHDR.JYS + 1;
    j2 = DSPSET.IYNTH - GRIDHDR.JYS + 1;
  } else if (!value_word) {
    VFILL(grid, nx, ny);
  }
  int nxw = i2 - i1 + 1, nyw = j2 - j1 + 1;
  // The custom map's own window is that of the map: a section's plane is
  // contoured whole, as without the custom map.
  if (ICTRMODE > 0 && CSTMAP.LCSTMAP && dspkind == 'M') {
    SUBAUX_USE = true;
    nxw = nx = SUBAUX.IXUR;
    nyw = ny = SUBAUX.IYUR;
  } else {
    SUBAUX_USE = false;
  }
  // The window, clipped to the grid so that a stale window reads nothing
  // outside the plane.
  std::vector<float> work;
  float vmax = -9.0e31f, vmin = 9.0e31f;
  const ContourWindow win{SUBAUX_USE ? 1 : i1, SUBAUX_USE ? 1 : j1, nxw, nyw, nx0, ny0};
  if (nxw > 0 && nyw > 0) {
    work.resize(static_cast<std::size_t>(nxw) * static_cast<std::size_t>(nyw));
    copy_window(grid, win, work);
    for (const float v : work)
      if (v < 1.0e25f) {
        vmax = std::max(vmax, v);
        vmin = std::min(vmin, v);
      }
  } else {
    nxw = std::max(nxw, 0);
    nyw = std::max(nyw, 0);
  }
  // A map without one value of the field is no answer: the display fails
  // saying so (the picture would be the bare map under a title of zeros).
  if (dspkind == 'M' && !work.empty() && !(vmin <= vmax)) {
    const std::string held = level_not_held(GRIDHDR.LEVEL);
    const std::string why = held.empty() ? "NO DATA FOR CNTR/VCTR: THE FIELD HAS NO VALUE ON THE MAP (MISSING AT EVERY POINT SHOWN)"
                                         : "NOTHING TO CONTOUR - " + held;
    logline("DOQCON: " + why);
    contour_device().wtqdxln(1, why);
    // a DUMP's missing values are written: the dump is the line's answer
    if (!LDUMPSHOWN) fail_display(why);
    work.clear();
  }
  if (!value_word) merge_rounding(work, vmin, vmax);
  // A field of one value has no contour: said, with its value (no CAPE, no
  // advection is an answer; the picture alone would not tell it from a
  // field that failed).
  if (!work.empty() && !value_word && vmin == vmax) out.constant_field_note = say_constant_field(vmin);
  // New picture or overlay: a new picture clears the screen and its label page.
  DspSetBlock& D = DSPSET;
  if (LSECTMOD.LSECTON && D.NDSPCNT != 1) D.NDSPCNT -= 1;
  const FrameDecision frame = display_frame(dspkind);
  if (frame.first_display) DUMPMP();
  if (ANIMFRM[1] == 1 && frame.first_display) DUMPMP();
  // The colour of this display in its picture.
  const std::int16_t frame_colour = static_cast<std::int16_t>(D.IFRAME + 1);
  if (dspkind == 'X' && LSECCLR) {
    if (kit::started()) kit::set_colour(ISECCLR);
  } else {
    SETCOLR(frame_colour);
  }
  const int lblopt_saved = CNTSET.LBLOPT;
  float cintrq = D.CINTRQ;
  // A section's position or hour lines stand where the labels under the
  // frame name them, at the step those labels are placed by; an interval
  // the user asked for holds.
  const bool axis_lines = axis.lines && cintrq == 0 && !work.empty();
  // A time section's hour lines stand on its columns: drawn there, not
  // contoured over hours interpolated between columns (which would put
  // lines at hours the section has no column of).
  std::vector<double> hour_columns;
  bool on_columns = false;
  if (axis_lines) cintrq = section_line_step(work.data(), nxw, nyw, &hour_columns, &on_columns);
  bool plot_values = false;
  bool skip_values = false;
  // Values plotted, or contours drawn by the contour mode in force:
  if (value_word || mw[3] == 'D') {
    plot_values = true;
  } else if (on_columns) {
    CTOUR_COLUMNS(work.data(), nxw, nyw, hour_columns);
    // The interval in force after it is the lines' step, as after the
    // contour pass it stands for: the label-less mark (NCLB) the lines were
    // drawn under is spent, and the field drawn next labels its contours.
    CNTSET.CINT = static_cast<float>(cintrq);
    skip_values = true;
  } else if (ICTRMODE >= 1 && ICTRMODE <= 5) {
    // lines, gradient lines or fills, with highs and lows where asked;
    draw_toolkit_contours(work, nxw, nyw, cintrq, vmin, vmax, dspkind, dw, mw, axis);
    skip_values = true;
  } else {
    // or plain contours (DNEG and DPOS draw the negative and positive parts
    // in two patterns).
    CNTSET.LBLOPT = lblopt_saved;
    const std::string w(rtrim(dw));
    if (!work.empty() && (w == Word("DNEG") || w == Word("DPOS"))) {
      draw_signed_parts(grid, win, work, cintrq, vmin, vmax, w, frame_colour, lblopt_saved);
    } else if (!work.empty()) {
      lclrmac_rule();
      const LevelLineNote note(dspkind, work, nxw, nyw, axis_lines);
      CTOUR(work.data(), nxw, nyw, cintrq);
      // Values that vary but give no line (a level that crosses too few
      // points of a section, bounds that leave out every level): the
      // picture shows nothing of the field, which is said and fails.
      // A grid the tracer's statistics find constant (values that differ
      // by less than it tells apart) is a constant field, said as such.
      if (ctour_levels_drawn() == 0 && vmin < vmax && CNTSET.AX == CNTSET.AM) {
        out.constant_field_note = say_constant_field(CNTSET.AM);
      } else if (ctour_levels_drawn() == 0 && nearly_flat(vmin, vmax)) {
        out.constant_field_note = say_flat_field(vmin, vmax);
      } else if (ctour_levels_drawn() == 0 && vmin < vmax) {
        // (a section's too, the same rule as the map's; but not the frame
        // lines of the default set a new section's set-up draws, which draw
        // no line in a time section of one hour and must not fail: the
        // judgement leaves them out)
        display_left_empty(dspkind,
                           nothing_drawn_reason("NO CONTOUR LINE OF THE FIELD", "VALUES", vmin, vmax,
                                                "NO LEVEL WITHIN THE BOUNDS ASKED", "", dspkind),
                           false);
      }
    }
    CNTSET.LBLOPT = lblopt_saved;
    plot_values = marks_extremes(mw);
  }
  D.CINTRQ = axis_lines ? 0.0f : cintrq;
  // Plotted values, highs and lows.
  if (plot_values && !skip_values && !work.empty()) {
    float offset = -0.01f, size = 0.01f;
    if (value_plot_form(dw, offset, size))
      g_display_hooks.prtval(work.data(), nxw, nyw, cintrq, size, 0.0f, offset, dw, mw, axis);
  }
  // The caller's sizes back, and nothing of this display left set.
  nx = nx0;
  ny = ny0;
  CNTSET.LBLOPT = 0;
  LSECTMOD.LCTRPLT = false;
  if (g_trace) logline("doqcon end ");
  return out;
}

}  // namespace zv

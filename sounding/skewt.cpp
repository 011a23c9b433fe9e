// The skew-T and Stuve point displays: analysis hand-over, level marks,
// index box and the command.
#include "sounding/skewt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datetext.h"
#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/missing.h"
#include "common/panels.h"
#include "common/prclset.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/scrprm_guard.h"
#include "common/sharp95.h"
#include "common/soundingframe.h"
#include "common/text.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "sounding/diagram.h"
#include "sounding/frame_pen.h"
#include "sounding/planview.h"
#include "sounding/boxvalue.h"
#include "sounding/point.h"
#include "thermo/preciptype.h"
#include "thermo/soundingparms.h"

namespace zv {

namespace {

// Turns the sounding at one point into a finished diagram with level marks and an index box.
// draw_point_diagram obtains the column, passes the levels from the parcel start upward to the
// analysis, and feeds the marks and the box from the one SoundingAnalysis that comes back. The
// chart types differ only through the function pointers and flags of PointDiagram, which skewt
// fills for its two kinds. Several steps also talk through shared blocks such as OPTION,
// SoundingFrame and SCRPRM, so order matters: the frame is reset before its edges are read, and
// the analysis is complete before the marks are built.
constexpr float kMiss = SND_MISSING;

bool present(float v) { return box_value_present(v); }

// Brings the analysis routines' huge missing marker into line with SND_MISSING: 9.9E31 fails the
// 1.0e25 test and becomes kMiss, while -9999 passes through unchanged. A NaN fails the comparison
// too and also becomes kMiss.
float shown(float v) { return std::fabs(v) < 1.0e25f ? v : kMiss; }

// The parcel labels, kept between drawings.
std::array<std::string, 5> g_labels = {"--MULPL ", "--MULCL ", "--MULFC ", "--MUEQL ", "--MUCTOP"};

// An option outside 0 to 3 leaves the labels of the previous call standing, or the MU set if there
// was none. Option 2 gives "--MLLPL " and "--MLCTOP"; the labels are padded to eight characters.
void set_labels(int option) {
  static constexpr const char* kPrefix[4] = {"MU", "SL", "ML", "UL"};
  if (option < 0 || option > 3) return;
  const std::string m = kPrefix[option];
  g_labels = {"--" + m + "LPL ", "--" + m + "LCL ", "--" + m + "LFC ", "--" + m + "EQL ", "--" + m + "CTOP"};
}

// A value in F10.2 copied from its column up to its last non-blank plus one
// blank; a missing value as MISSING, right-justified in the field.
std::string value_field(float v) { return box_value(v) + " "; }

// Pads so that text appended next starts at the 1-based column col: with col 12 the string grows
// to 11 characters. A longer string is kept whole and pushes what follows to the right. col must
// be at least 1, because col - 1 is unsigned.
std::string at_col(std::string s, std::size_t col) {
  if (s.size() < col - 1) s.resize(col - 1, ' ');
  return s;
}

std::string trimmed_value(float v) {
  return std::string(trim(box_value(v)));
}

}  // namespace

float SoundingAnalysis::convect(int pos) const { return shown(conv[pos]); }

int parcel_start_level(const SoundingColumn& col, bool observed) {
  if (OPTION != 3) return 1;
  const SoundingPointBlock& pt = SoundingPoint;
  if (observed) {
    const std::string c(trim(pt.CGL.view()));
    char* end = nullptr;
    // strtol leaves end at the start of the text when it finds no number, which the next line
    // turns into level 1. Text after the digits is ignored.
    const long want = std::strtol(c.c_str(), &end, 10);
    if (c.empty() || end == c.c_str()) return 1;
    // The level's pressure is truncated, not rounded: 850.9 matches a wanted 850, but 849.9 does
    // not. Missing pressures are ruled out before the conversion.
    for (int k = 0; k < col.n; ++k)
      if (present(col.pres[static_cast<std::size_t>(k)]) &&
          static_cast<long>(col.pres[static_cast<std::size_t>(k)]) == want)
        return k + 1;
    return 1;
  }
  for (int k = 0; k < col.n; ++k)
    if (col.code[static_cast<std::size_t>(k)] == pt.CGL) return k + 1;
  return 1;
}

AnalysisColumn fill_sounding_table(const SoundingColumn& col, bool observed) {
  logline("SKEWT: OPTION = " + free_item(OPTION));
  AnalysisColumn a;
  a.start = parcel_start_level(col, observed);
  // The air temperature and dew point, gaps filled.
  std::vector<float> t(col.temp.begin(), col.temp.begin() + col.n);
  // The analysis works from dwp2, while draw_point_diagram hands dwpt to the temperature traces,
  // so a change to one dew point does not reach the other.
  std::vector<float> td(col.dwp2.begin(), col.dwp2.begin() + col.n);
  // The gaps are filled over the whole column, before the levels below the start are cut away, so
  // the filling is given those lower levels as well.
  fill_gaps_lnp(col.pres.data(), t.data(), col.n);
  fill_gaps_lnp(col.pres.data(), td.data(), col.n);
  Sharp95Block& s = SHARP95_STRUCT;
  // Counts the start level itself: 30 levels starting at level 5 give 26 rows, and an empty column
  // gives 0 - 1 + 1 = 0. The cap protects the fixed-size table, and it shortens the returned
  // columns equally, so the analysis sees the same rows as the table.
  const int rows = std::min(col.n - a.start + 1, Sharp95Block::MAXLEV);
  a.n = std::max(rows, 0);
  for (int r = 0; r < a.n; ++r) {
    const auto k = static_cast<std::size_t>(a.start - 1 + r);
    a.p.push_back(col.pres[k]);
    a.z.push_back(col.hght[k]);
    a.t.push_back(t[k]);
    a.td.push_back(td[k]);
    a.dir.push_back(col.drct[k]);
    a.spd.push_back(col.sped[k]);
    a.code.push_back(col.code[k]);
    float* row = s.sounding_table[r];
    row[Sharp95Block::PRES] = col.pres[k];
    row[Sharp95Block::HGHT] = col.hght[k];
    row[Sharp95Block::TEMP] = t[k];
    row[Sharp95Block::DWPT] = td[k];
    row[Sharp95Block::DRCT] = col.drct[k];
    row[Sharp95Block::SPED] = col.sped[k];
    logline(col.code[k].str() + ffmt::F(col.pres[k], 11, 2) + ffmt::F(col.hght[k], 11, 2) +
            ffmt::F(t[k], 11, 2) + ffmt::F(td[k], 11, 2) + ffmt::F(col.drct[k], 11, 2) +
            ffmt::F(col.sped[k], 11, 2));
  }
  // Rows beyond this count keep whatever a longer, earlier sounding left in them; only the count
  // tells a reader where the current sounding ends.
  s.sounding_level_count = a.n;
  if (a.n > 0) {
    s.parcel_start[0] = a.p[0];
    s.parcel_start[1] = a.t[0];
    s.parcel_start[2] = a.td[0];
  }
  return a;
}

std::array<float, 6> layer_thicknesses(const SoundingColumn& col) {
  // A standard level by its level code, or, in a column without codes (an
  // observed report), by its pressure to the whole hPa; the first one wins.
  float z1000 = kMiss, z850 = kMiss, z700 = kMiss, z500 = kMiss;
  for (int k = 0; k < col.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    long long level = 0;
    // A code that is not a number, or reads as zero or less, falls back to the pressure, rounded:
    // 849.6 hPa counts as the 850 level.
    if (!ffmt::read_int(col.code[i].view(), level) || level <= 0) {
      if (!present(col.pres[i]) || !(col.pres[i] > 0.0f)) continue;
      level = std::llround(col.pres[i]);
    }
    const float z = col.hght[i];
    float* at = level == 1000 ? &z1000 : level == 850 ? &z850 : level == 700 ? &z700 : level == 500 ? &z500 : nullptr;
    // A matching level whose height is itself -9999 leaves the slot open, so a later level with
    // the same pressure can still fill it.
    if (at && *at == kMiss) *at = z;
  }
  auto d = [](float top, float bot) { return present(top) && present(bot) ? top - bot : kMiss; };
  // index_box_lines picks these by fixed subscript, so their order must not change. With 500 hPa
  // at 5640 m and 1000 hPa at 120 m the first entry is 5520.
  return {d(z500, z1000), d(z700, z1000), d(z850, z1000), d(z500, z700), d(z500, z850), d(z700, z850)};
}

float pressure_at_height(const SoundingColumn& col, float h) {
  if (!present(h)) return kMiss;
  for (int k = 0; k + 1 < col.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const float z0 = col.hght[i], z1 = col.hght[i + 1], p0 = col.pres[i], p1 = col.pres[i + 1];
    // A pair is skipped if either end lacks a usable height or pressure, so a gap is not bridged:
    // a height falling inside one finds no pressure. Equal heights are skipped because the
    // interpolation would divide by zero.
    if (!present(z0) || !present(z1) || !(p0 > 0.0f) || !(p1 > 0.0f) || z1 == z0) continue;
    // The product is zero or negative exactly when h lies between the two heights or on one of
    // them, whichever is higher. The first such pair from the start of the column decides.
    if ((h - z0) * (h - z1) <= 0.0f) {
      const float f = (h - z0) / (z1 - z0);
      // Halfway between 900 hPa at 1000 m and 800 hPa at 2000 m, f is 0.5 and the result is about
      // 848.5 hPa, the geometric mean rather than 850.
      return std::exp(std::log(p0) + f * (std::log(p1) - std::log(p0)));
    }
  }
  return kMiss;
}

SoundingAnalysis analyse_sounding(const AnalysisColumn& a, const SoundingColumn& col) {
  SoundingAnalysis an;
  an.thick = layer_thicknesses(col);
  // The thicknesses are already set here because they need only the whole column. Everything else
  // keeps its missing default and parms_done stays false; the calls below read row 0 and need at
  // least one row.
  if (a.n <= 0) return an;
  if (!a.p.empty()) an.base_pres = a.p[0];
  IHLCYDEP = 1000;
  CALCCONVECT_ALL(SFCHFLG, a.p.data(), a.t.data(), a.td.data(), a.z.data(), a.n, 1, an.conv);
  // A column without a temperature to lift has no parcel: its energies are
  // unknown, not "no positive area" (CAPE -1, CIN and DCAPE 1), and the
  // composites built on them stay missing too.
  if (!present(an.conv[ConvectResults::PLPL]) || !present(an.conv[ConvectResults::TLPL]))
    for (int pos : {ConvectResults::CAPE, ConvectResults::CIN, ConvectResults::DCAPE})
      an.conv[pos] = kMiss;
  WBZERO(a.z[0], a.p.data(), a.z.data(), a.t.data(), a.td.data(), a.n, an.pwbz, an.hwbz, an.twbz);
  // Only the pressure is normalised, as it becomes a level mark; hwbz and twbz stay as WBZERO
  // returned them.
  an.pwbz = shown(an.pwbz);
  PRECIPTYPE(a.n, a.p.data(), a.z.data(), a.t.data(), a.td.data(), an.precip);
  // The indices: positions 9-41 from the parcel analysis, the rest filled.
  SoundingParms sp(an.conv);
  // sp was built from an.conv after the energies of a missing parcel were blanked above. Building
  // it earlier would hand the unblanked values to the indices.
  SOUNDINGPARMS(SOUNDINGPARMS_FULL, a.p.data(), a.t.data(), a.td.data(), a.dir.data(), a.spd.data(), a.z.data(), a.n,
                sp);
  for (int pos = SoundingParms::FIRST; pos <= SoundingParms::LAST; ++pos)
    an.parms[static_cast<std::size_t>(pos)] = shown(sp[pos]);
  an.parms_done = true;
  // The maximum parcel level is used as a height and looked up in the whole column, not in the
  // analysis rows. A missing height comes back as a missing pressure, so the mark is then left
  // out.
  an.cloud_top_pres = pressure_at_height(col, an.convect(ConvectResults::MPL));
  return an;
}

// Each move puts y one text height past the row it collided with, and passes repeat until one
// finds no collision, since a move can run into a row already checked. With h = 12, taken rows 116
// and 100 and y = 103, the first pass moves y to 112 and the second to 128. y only grows, so the
// loop ends; the floor of 8 keeps h positive.
int mark_label_row(int y, std::vector<int>& taken) {
  const int h = std::max(8, kit::text_cell_height());
  for (bool moved = true; moved;) {
    moved = false;
    for (const int t : taken)
      if (std::abs(y - t) < h) {
        y = t + h;
        moved = true;
      }
  }
  taken.push_back(y);
  return y;
}

// The order is also the priority: an earlier label keeps its row and a later one gives way. The
// FRZLVL mark reads position 91 as a pressure, whereas the box prints position 92 under the same
// name.
std::vector<LevelMark> level_marks(const SoundingAnalysis& an) {
  set_labels(OPTION);
  return {{g_labels[0], an.convect(ConvectResults::PLPL)},
          {g_labels[1], an.convect(ConvectResults::PLCL)},
          {g_labels[2], an.convect(ConvectResults::PLFC)},
          {g_labels[3], an.convect(ConvectResults::PEQL)},
          {g_labels[4], an.cloud_top_pres},
          {"--TROP", an.trop},
          {"--WBZ", an.pwbz},
          {"--FRZLVL", an.parms[91]}};
}

// The limits are exclusive, so a top row of exactly 900 takes the middle set. The distance between
// the two text columns shrinks with the frame: 208, 182 and 156 pixels.
void box_offsets(int iytop, int& d1, int& d2) {
  if (iytop > 900) {
    d1 = 100;
    d2 = 308;
  } else if (iytop > 500) {
    d1 = 75;
    d2 = 257;
  } else {
    d1 = 50;
    d2 = 206;
  }
}

// Builds text only and draws nothing. With VTMP set, the extra "VIRTUAL T" line makes 39 lines
// instead of 38 and moves all that follow down by one, so a line should not be looked up by a
// fixed number.
std::vector<BoxLine> index_box_lines(const BoxSource& src, const SoundingAnalysis& an) {
  const SoundingPointBlock& pt = SoundingPoint;
  std::vector<BoxLine> out;
  auto add = [&](std::string l, std::string r = {}) { out.push_back({std::move(l), std::move(r)}); };
  auto val = [&](std::string_view label, float v, std::size_t col = 12) {
    return at_col(std::string(label), col) + value_field(v);
  };
  const std::string hyphens(58, '-');
  // The data source.
  if (src.observed) {
    std::string base = src.file;
    const std::size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    // Takes characters 8 to 13 of the name before its first dot: "abcdefg123456.dat" gives
    // "123456". A shorter name gives six blanks, which keeps the date at column 19.
    const std::string part = base.size() > 7 ? pad(std::string_view(base).substr(7, 6), 6) : std::string(6, ' ');
    add(at_col(at_col("OBS DATA ", 12) + part, 19) + (src.date.size() > 2 ? src.date.substr(2) : std::string()));
  } else {
    add("MODEL DATA " + ljust(src.model, 4) + " " + src.date.substr(0, std::min<std::size_t>(src.date.size(), 74)));
  }
  add(hyphens);
  // The station.
  add("STATION ID :  " + pt.LKPID.str() + " /" + pt.LKPNUM.str() + " - " + std::string(trim(pt.STNNAM.view())) +
      "  ");
  // Its position.
  {
    std::string l = "LAT/LON: " + ffmt::F(pt.PTLAT, 10, 2) + " /";
    if (src.observed) {
      l += ffmt::F(pt.PTLON, 10, 2);
    } else {
      if (src.skew) l += " ";
      l += ljust(trim(ffmt::F(pt.PTLON, 10, 2)), 10);
    }
    add(l);
  }
  // Its grid point.
  if (src.observed) add("GRDX/GRDY: ");
  else add("GRDX/GRDY" + ffmt::I(pt.IXPT, 5) + " /" + ffmt::I(pt.IYPT, 5));
  add(hyphens);
  // The subscripts are SOUNDINGPARMS positions without any shift, which is why the array has 102
  // entries for positions up to 101.
  const auto& P = an.parms;
  const std::string ptype = precip_type_name(an.precip);
  add(val("FRZLVL:", P[92]), "PRECIP TYPE: " + ptype);
  add(val("PWATER:", P[42]), val("1000-500 THKNS: ", an.thick[0], 17));
  add(val("CONVT:", P[43]), val("1000-700 THKNS: ", an.thick[1], 17));
  add(val("HSIZE:", P[45]), val("1000-850 THKNS: ", an.thick[2], 17));
  add(val("DENBUOY:", P[46]), val(" 700-500  THKNS: ", an.thick[3], 18));
  add("-- PARCEL --", val(" 850-500  THKNS: ", an.thick[4], 18));
  // Which temperature the parcel's areas compare.
  if (VTMP) add("VIRTUAL T");
  add(val("CAPE:", cape_as_meant(an.convect(ConvectResults::CAPE))), val(" 850-700  THKNS: ", an.thick[5], 18));
  add(val("CIN:", cin_as_meant(an.convect(ConvectResults::CIN))));
  add(val("DCAPE:", an.convect(ConvectResults::DCAPE)));
  add(val("CAPE3Km:", an.convect(ConvectResults::CAPE3)));
  add(val("CAPE6Km:", an.convect(ConvectResults::CAPE6)));
  add(val("LIFTED:", P[54]));
  // Above high ground (the column starting between 800 and 900 hPa) the K
  // index, the total totals and the Showalter index take 800 hPa for their
  // lower level, 850 hPa lying at or below the ground: the box says so
  // beside them, for a model column as for an observed sounding.
  const bool from_800 = an.base_pres >= 800.0f && an.base_pres < 900.0f;
  // A missing base pressure of -9999 fails the lower bound, so the remark stays off when the
  // analysis had no rows.
  add(val("KINDEX:", P[53]), from_800 ? "K, TT, SHOW FROM 800 HPA" : "");
  add(val("TOTAL:", P[49]));
  add(val("CRSTOT:", P[50]));
  add(val("VERTOT:", P[51]));
  add(val("SHWLTR:", P[48]));
  add(val("SWEATX:", P[52]));
  add(val("VVMAX:", P[47]));
  add("-- WIND --");
  // The box's speeds in knots, the unit of the barbs and of the
  // hodograph's box (outputs 56 and 66 themselves stay in m/s; the mean
  // wind's "none" marker 99 is printed as it is).
  add(val("AVG DIR:", P[55]));
  add(val("AVG SPD:", present(P[56]) && P[56] != 99.0f ? P[56] * KNOTS_PER_MS : P[56]));
  add(val("BRSHEAR:", P[64]));
  // A missing speed is passed on unscaled; multiplied by the factor, -9999 would no longer be the
  // missing value.
  const float storm_kt = present(P[66]) ? P[66] * KNOTS_PER_MS : P[66];
  add(at_col("STORM MOTION (DIR/SPD):", 28) + trimmed_value(P[65]) + " /" + trimmed_value(storm_kt));
  add(val("STORM REL HELICITY:", P[85], 24));
  add(val("STORM REL HOLICITY:", P[87], 24));
  add("-- OTHER --");
  add(val("BRN:", P[69]));
  add(val("EHI:", P[71]));
  add(val("VGP:", P[72]));
  add(val("SCP:", P[73]));
  add(val("STP:", P[75]));
  return out;
}

namespace {

// Writes the labels 30 pixels inside the frame's right edge. A label may be moved to a free row,
// but the entry added to drawn keeps the level's true pressure. The text alignment is put back to
// 0 for whatever is written next.
void draw_marks(const std::vector<LevelMark>& marks, std::vector<LevelMark>* drawn) {
  diagram_colour(4);
  kit::set_text_align(2);
  const int x = SoundingFrame.IXRIGHT - 30;
  std::vector<int> taken;
  for (const LevelMark& m : marks) {
    if (!present(m.pres) || !(m.pres > 0.0f)) continue;  // no place for a missing level
    const int y = mark_label_row(static_cast<int>(PRES_TO_PIX(m.pres)), taken);
    frame_text(x, y, m.label);
    if (drawn) drawn->push_back(m);
  }
  kit::set_text_align(0);
}

}  // namespace

void draw_index_box(const std::vector<BoxLine>& lines, int first_line) {
  const ScrPrmBlock& s = SCRPRM;
  // Without a set text height, the height is the character cell as a fraction of the drawing area:
  // 16 pixels in 800 give 0.02. The lower limit of 1 avoids dividing by zero when the area has no
  // size.
  const double h = s.TLH > 0 ? s.TLH : static_cast<double>(kit::text_cell_height()) / std::max(1, kit::area_height());
  const double w = s.CWW > 0 ? s.CWW : static_cast<double>(kit::text_cell_width()) / std::max(1, kit::area_width());
  const double top = s.NRH > 0 ? s.NRH : 1.0;
  kit::set_text_font(103, w, h);
  kit::set_text_align(0);
  diagram_colour(3);
  int d1 = 0, d2 = 0;
  box_offsets(SoundingFrame.IYTOP, d1, d2);
  double x1 = 0, x2 = 0, uy = 0;
  // The box is measured from the same x as the level labels: with IXRIGHT 700 and IYTOP 950 its
  // columns start at pixels 770 and 978.
  frame_to_units(SoundingFrame.IXRIGHT - 30 + d1, 0, x1, uy);
  frame_to_units(SoundingFrame.IXRIGHT - 30 + d2, 0, x2, uy);
  // Units grow upward, so lines are subtracted: top 1.0, first_line 2 and h 0.02 put the first
  // line at 0.96.
  double y = top - first_line * h;
  for (const BoxLine& l : lines) {
    kit::text(x1, y, rtrim(l.left));
    if (!l.right.empty()) kit::text(x2, y, rtrim(l.right));
    y -= h;
  }
}

int draw_point_diagram(const PointDiagram& d, std::string_view cmdarg, std::string& message, SkewRecord* rec) {
  // The frame may stand in for the screen size while the winds are drawn;
  // the next drawing gets the window's own scale back.
  const ScreenScaleGuard scale;
  DisplaySounding ds;
  int status = 0;
  // A failure returns before this function clears the window or touches rec, so the caller must
  // check the status before using the record.
  if (!point_display_sounding(*d.variant, cmdarg, d.log, ds, message, status)) {
    if (g_trace) logline(d.ending);
    return status;
  }
  const SoundingColumn& col = ds.col;
  const ObservedReport& rep = ds.rep;
  const bool observed = ds.observed();

  // Frame.
  std::string date;
  FMTDAT(0, GRIDHDR.FHR, date);
  const int* bg = CFGSET.ISNDRGB[0];
  kit::clear_window(kit::rgb(bg[0], bg[1], bg[2]));
  RESET_SOUNDING_FRAME(d.frame_kind);
  diagram_colour(2);
  kit::set_line_style(0);
  FRAME_BORDER_AND_CLIP();

  // Background, traces, analysis, parcel.
  d.chart();
  kit::set_line_width(3);
  const std::size_t n = static_cast<std::size_t>(col.n);
  const std::span<const float> p(col.pres.data(), n);
  d.temps(p, std::span<const float>(col.temp.data(), n), std::span<const float>(col.dwpt.data(), n), col.n);
  if (d.box_helicity_depth) IHLCYDEP = 1000;
  const AnalysisColumn a = fill_sounding_table(col, observed);
  SoundingAnalysis an = analyse_sounding(a, col);
  // The analysis is given only the column, so the report's tropopause has to be added here, before
  // level_marks reads it.
  an.trop = rep.trop;
  // These are copies because the parcel routine takes references and may change them:
  // PLOT_SKEWTPARCEL converts a Kelvin temperature in place. The marks and the record still need
  // the values in an.conv.
  float p0 = an.convect(ConvectResults::PLPL), t0 = an.convect(ConvectResults::TLPL),
        td0 = an.convect(ConvectResults::DLPL);
  if (present(p0) && present(t0) && present(td0)) d.parcel(p0, t0, td0);
  kit::set_line_width(1);

  // Marks.
  std::vector<LevelMark> drawn;
  d.marks(level_marks(an), rec ? &drawn : nullptr);

  if (d.frame_as_screen) {
    SCRPRM.W = SoundingFrame.IXRIGHT;
    SCRPRM.H = SoundingFrame.IYTOP;
  }

  // Winds outside the frame's clip.
  frame_clip_off();
  if (PANELS.L4PNL) kit::set_line_width(1);
  d.winds(p, std::span<const float>(col.hght.data(), n), std::span<const float>(col.drct.data(), n),
          std::span<const float>(col.sped.data(), n), col.n);
  kit::set_line_width(1);

  // Index box.
  BoxSource src;
  src.observed = observed;
  src.skew = d.skew_box;
  src.model = GRIDHDR.IMODEL.str();
  src.file = std::string(trim(FILINF.CURFIL.view()));
  src.date = date;
  const std::vector<BoxLine> box = index_box_lines(src, an);
  draw_index_box(box, d.box_first_line);

  if (rec) {
    rec->source = ds.source;
    rec->col = col;
    rec->acol = a;
    rec->an = an;
    rec->marks = drawn;
    rec->box = box;
  }
  if (g_trace) logline(d.ending);
  return POINT_DRAWN;
}

// Only kind 2 selects the Stuve variant; any other value takes the skew-T one, although the frame
// reset still receives kind as given.
int skewt(std::string_view cmdarg, int kind, std::string& message, SkewRecord* rec) {
  if (g_trace) logline("SKEWT STARTING ");
  SoundingFrame.IDGKIND = kind;
  PointDiagram d;
  d.variant = &point_variant(kind == 2 ? PointCommand::Stuv : PointCommand::Skew);
  d.ending = "SKEWT ENDING ";
  d.frame_kind = kind;
  d.chart = DRAW_SKEWT;
  d.temps = PLOT_SKEWTTEMP;
  d.parcel = PLOT_SKEWTPARCEL;
  d.marks = draw_marks;
  d.winds = PLOT_SKEWTWIND;
  d.skew_box = true;
  d.box_first_line = 2;
  return draw_point_diagram(d, cmdarg, message, rec);
}

// The grid and its size are ignored. The message is dropped here, so a caller that wants the text
// must use skewt.
int SKEWT(std::span<float> /*grid*/, int /*nx*/, int /*ny*/, std::string_view cmdarg, int kind) {
  std::string message;
  return skewt(cmdarg, kind, message);
}

}  // namespace zv

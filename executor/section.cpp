// Section evaluation: loops, sampling, progress line and section display.
#include "executor/section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/jobnotes.h"
#include "common/linestate.h"
#include "common/lvltim.h"
#include "common/missing.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectaxis.h"
#include "common/sectdef.h"
#include "common/sectpos.h"
#include "common/sectpts.h"
#include "data/lists.h"
#include "executor/marks.h"
#include "executor/recognisers.h"
#include "common/words.h"
#include "kernels/gridops.h"
#include "kernels/stackwrap.h"
#include "plot/regrid/xsect.h"

namespace zv {

namespace {

constexpr float MISSING = RMISSD;

// Layer words whose section levels show the layer from each level to the
// next one.
bool pv_layer_word(const Item& it) {
  for (Word w : std::initializer_list<Word>{"IPVO", "IPVA", "PVTA", "PVTE", "PVTS", "PVAA", "PVEA", "PVSA"})
    if (it == w) return true;
  return false;
}

std::span<float> xs_plane(int k) {
  return {SECTPTS.XSVAL + static_cast<std::size_t>(k) * SECT_PLANE, SECT_PLANE};
}

// The six section counters as the set-ups left them (0-based here): rows,
// points, columns, last point, first point, point count.
int counter(int k) { return EXECST.ISECT[k]; }

// Columns and rows of the section planes, kept inside one plane.
bool section_size(int& ncol, int& nrow) {
  ncol = counter(2);
  nrow = counter(0);
  if (ncol < 1 || nrow < 1) return false;
  if (static_cast<long long>(ncol) * nrow > SECT_PLANE) nrow = SECT_PLANE / ncol;
  return nrow >= 1;
}

// The grid in plane k holds longitudes: the geometry grid of the word
// "ALON" (also what "XLTN" and "XLNT" become along an east-west section).
bool longitude_plane(const ExecCtx& c, int k) {
  return k >= 1 && k <= GridStack::MAXNAMES && c.stack.STKNAM[k - 1].trimmed() == Word("ALON");
}

bool latitude_plane(const ExecCtx& c, int k) {
  return k >= 1 && k <= GridStack::MAXNAMES && c.stack.STKNAM[k - 1].trimmed() == Word("ALAT");
}

bool hour_plane(const ExecCtx& c, int k) {
  return k >= 1 && k <= GridStack::MAXNAMES && c.stack.STKNAM[k - 1].trimmed() == Word("HOUR");
}

// The difference b - a of two longitudes brought within half a turn.
double turn_difference(double b, double a) { return b - a - 360.0 * std::round((b - a) / 360.0); }

// The points of a cross section that lie off the grid have no data, but
// they have a position and a level: the rows of the fields that draw the
// section's frame and axes (latitude, longitude, the level's pressure or
// axis value) are given their values there, so that the frame, its lines
// and labels span the whole path as for a section on the grid, and only the
// data are missing where the path leaves the grid.  A latitude or longitude
// is carried on from the nearest point on the grid by the path's own change
// of position (the field's longitude polarity is that of its values); a
// level row takes its value when it is the same at every point on the grid.
void frame_rows_off_grid(const ExecCtx& c, int k, int l, std::span<float> out) {
  if (SECTDEF.ITIMST != 1 || k < 1 || k > GridStack::MAXNAMES) return;
  const std::string_view name = c.stack.STKNAM[k - 1].trimmed();
  const bool lat = name == Word("ALAT"), lon = name == Word("ALON"), level = name == Word("PRES");
  if (!lat && !lon && !level) return;
  std::span<const float> plat, plon;
  if (!current_cross_positions(plat, plon)) return;
  const int ncol = counter(2), ioff = std::max((ncol - counter(1)) / 2, 0);
  const int k1 = std::max(counter(4), 1), k2 = std::min({counter(3), static_cast<int>(plat.size()), SECT_MAXPTS});
  if (ncol < 1 || l < 0) return;
  const auto cell = [&](int p) -> float* {
    const long long o = static_cast<long long>(l) * ncol + (p + ioff);
    return o >= 0 && o < static_cast<long long>(out.size()) ? &out[static_cast<std::size_t>(o)] : nullptr;
  };
  const auto off_grid = [&](int p) {
    const float x = SECTPTS.XSLAT[p - 1], y = SECTPTS.XSLON[p - 1];
    return !(x >= 1.0f && x <= static_cast<float>(c.nx) && y >= 1.0f && y <= static_cast<float>(c.ny));
  };
  std::vector<int> on;
  for (int p = k1; p <= k2; ++p) {
    const float* v = cell(p);
    if (v != nullptr && !off_grid(p) && *v < 1.0E25f) on.push_back(p);
  }
  if (on.empty()) return;
  float same = *cell(on.front());
  bool constant = true;
  for (int p : on) constant = constant && *cell(p) == same;
  // The polarity of the longitudes: the field's value against the path's
  // west-positive longitude at the first point on the grid.
  const auto pos = [&](int p) { return static_cast<double>(lat ? plat[static_cast<std::size_t>(p - 1)] : plon[static_cast<std::size_t>(p - 1)]); };
  double sign = 1.0;
  if (lon) {
    const double v0 = *cell(on.front()), p0 = pos(on.front());
    sign = std::fabs(turn_difference(v0, p0)) <= std::fabs(turn_difference(v0, -p0)) ? 1.0 : -1.0;
  }
  for (int p = k1; p <= k2; ++p) {
    float* v = cell(p);
    if (v == nullptr || !off_grid(p) || *v < 1.0E25f) continue;
    if (level) {
      if (constant) *v = same;
      continue;
    }
    const int near = p < on.front() ? on.front() : on.back();
    const double from = *cell(near);
    const double step = lat ? pos(p) - pos(near) : turn_difference(pos(p), pos(near));
    *v = static_cast<float>(from + sign * step);
  }
}

// The points of a cross section off the file's grid are blank: the
// interpolation reaches up to a grid length past the edge and would carry
// the edge's slope on there, a value the file does not hold.
void blank_off_grid(int l, std::span<float> out) {
  if (SECTDEF.ITIMST != 1) return;
  std::span<const float> plat, plon;
  if (!current_cross_positions(plat, plon) || SECTPOS.off.size() != plat.size()) return;
  const int ncol = counter(2), ioff = std::max((ncol - counter(1)) / 2, 0);
  const int k1 = std::max(counter(4), 1), k2 = std::min({counter(3), static_cast<int>(plat.size()), SECT_MAXPTS});
  if (ncol < 1 || l < 0) return;
  for (int p = k1; p <= k2; ++p) {
    if (SECTPOS.off[static_cast<std::size_t>(p - 1)] == 0) continue;
    const long long o = static_cast<long long>(l) * ncol + (p + ioff);
    if (o >= 0 && o < static_cast<long long>(out.size())) out[static_cast<std::size_t>(o)] = MISSING;
  }
}

void sample_plane(ExecCtx& c, int k, int l, std::span<float> out) {
  const std::size_t n = static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny);
  const float* g = stack_plane(c.stack, k, c.nx, c.ny);
  // A mark written in place of a value (CAPE's -1 of no positive area, CIN's
  // +1 of no free convection level) is taken for what it means before the
  // section interpolates between the grid's points: a mark mixed with a
  // value is neither.
  std::vector<float> meant;
  if (k >= 1 && k <= GridStack::MAXNAMES && n > 0) {
    meant.assign(g, g + n);
    if (marks_as_meant(c.stack.STKNAM[k - 1].view(), meant) > 0) g = meant.data();
  }
  if (longitude_plane(c, k)) {
    sample_longitudes({g, n}, c.nx, c.ny, {SECTPTS.XSLAT, SECT_MAXPTS}, {SECTPTS.XSLON, SECT_MAXPTS}, counter(2),
                      counter(1), counter(4), counter(3), l, out);
  } else {
    XSCOUT({g, n}, c.nx, c.ny, {SECTPTS.XSLAT, SECT_MAXPTS}, {SECTPTS.XSLON, SECT_MAXPTS}, counter(2),
           counter(1), counter(4), counter(3), l, out);
  }
  blank_off_grid(l, out);
  frame_rows_off_grid(c, k, l, out);
}

// Latitudes for the hemisphere marks of a cross-section vector: the latitude
// grid sampled along the section into row 2 of a work plane.  Without a
// latitude grid every point counts as northern hemisphere.
std::vector<float> section_latitudes(ExecCtx& c, int ncol, int nrow) {
  std::vector<float> lat(static_cast<std::size_t>(ncol) * static_cast<std::size_t>(std::max(nrow, 2)), 0.0f);
  const std::size_t n = static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny);
  if (n == 0 || !stack_fits(c.stack, 3, c.nx, c.ny)) return lat;
  float* p3 = stack_plane(c.stack, 3, c.nx, c.ny);
  if (geometry_grid("ALAT", p3, c.nx, c.ny) != 0) return lat;
  XSCOUT({p3, n}, c.nx, c.ny, {SECTPTS.XSLAT, SECT_MAXPTS}, {SECTPTS.XSLON, SECT_MAXPTS}, ncol,
         counter(1), 1, counter(5), 1, lat);
  // Points outside the section keep 0 (northern) rather than the missing mark.
  for (float& v : lat)
    if (!(v < 1.0E25f)) v = 0.0f;
  return lat;
}

// A level or hour the file lacks for the field leaves that row of the
// section missing, and its fetch noted why; the section still has rows to
// draw, so that note is not why the picture may draw nothing (the display
// says its own reason then).
void forget_missing_row_note() {
  if (!AUTORUN.LCMDFAIL && AUTORUN.REASON.starts_with("NOT FOUND - TRY AGAIN:")) AUTORUN.REASON.clear();
}

// True when the section grid holds no value at all (every point of every
// level and hour missing: a point or a line inside a hole of the data).
bool no_value(std::span<const float> g) {
  return std::none_of(g.begin(), g.end(), [](float v) { return v < 1.0E25f; });
}

// The number of points of a section grid that hold a value.
std::size_t values_in(std::span<const float> g) {
  return static_cast<std::size_t>(std::count_if(g.begin(), g.end(), [](float v) { return v < 1.0E25f; }));
}

// The number of rows of a section grid (ncol values a row) that hold a
// value.
int rows_with_values(std::span<const float> g, int ncol, int nrow) {
  int rows = 0;
  for (int r = 0; r < nrow; ++r) {
    const auto row = g.subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(ncol),
                               static_cast<std::size_t>(ncol));
    if (std::any_of(row.begin(), row.end(), [](float v) { return v < 1.0E25f; })) ++rows;
  }
  return rows;
}

// The number of columns of a section grid (ncol values a row) that hold a
// value on some row: in a time section, the hours that carry values within
// the grid's wider frame.
int columns_with_values(std::span<const float> g, int ncol, int nrow) {
  int cols = 0;
  for (int k = 0; k < ncol; ++k)
    for (int r = 0; r < nrow; ++r)
      if (g[static_cast<std::size_t>(r) * static_cast<std::size_t>(ncol) + static_cast<std::size_t>(k)] < 1.0E25f) {
        ++cols;
        break;
      }
  return cols;
}

// A section with nothing to draw fails, saying so, instead of a picture of
// the frame alone that would pass for an answer.  `one_level`: the field has
// values on one level only, where no contour can run.  A dumped section's
// values, missing or not, are the line's answer: the reason is said and the
// frame drawn (answers false).
bool refused_empty(const SectionRun& s, ExecCtx& c, int plane, bool one_level = false) {
  std::string field;
  if (plane >= 1 && plane <= GridStack::MAXNAMES) field = c.stack.STKNAM[plane - 1].trimmed();
  if (field.empty()) field = c.item(1).trimmed();
  const std::string where = s.time ? "TIME SECTION" : "CROSS SECTION";
  const std::string why =
      one_level ? "NO DATA FOR CNTR: " + field + " HAS VALUES ON ONE LEVEL ONLY IN THE " + where +
                      ", NO CONTOUR CAN BE DRAWN (DRAW IT IN PLAN VIEW, OR ITS VALUES WITH DATA)"
                : "NO DATA FOR CNTR/VCTR: " + field + " HAS NO VALUE IN THE " + where;
  logline("SECTION: " + why);
  if (LDUMPSHOWN) {
    g_exec_hooks.wtqdxln(1, why);
    return false;
  }
  fail_command(why);
  return true;
}

// A section's line contours with values at too few points: the reason, as
// the contouring says it of a field it can draw no line of, and the display
// that shows the field (`field`, its name); true when the line fails (a
// dump or an overlay keeps its picture).
bool refused_too_few(std::span<const float> g, const std::string& field) {
  float lo = 9.9E31f, hi = -9.9E31f;
  for (float v : g)
    if (v < 1.0E25f) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  char range[160];
  std::snprintf(range, sizeof range,
                "NO CONTOUR LINE OF THE FIELD CAN BE DRAWN (VALUES FROM %.4G TO %.4G ON TOO FEW POINTS OF THE SECTION)",
                static_cast<double>(lo), static_cast<double>(hi));
  // The form that shows such a field: its values printed where it has them.
  const std::string why = std::string(range) +
                          (field.empty() ? std::string() : " - " + field + " DATA PRINTS ITS VALUES THERE");
  logline("DOQCON: " + why);
  g_exec_hooks.wtqdxln(1, why);
  const LineState& line = current_line();
  if (LDUMPSHOWN || line.overlay || line.drawn || line.groups_left > 0) return false;
  fail_command(why);
  return true;
}

// A tendency (ISAL, INAD) is taken from its hour and the next hour of the
// file: at the file's last hour it has none, which is why that hour is
// blank, not that the field is missing.  Takes that hour out of the holes
// (`hours`, with their levels) and answers what to say of it; empty when
// the field is no tendency or the last hour is no hole.
std::string tendency_at_last_hour(const std::string& field, std::vector<int>& hours,
                                  std::vector<std::string>& levels_of) {
  if (field != Word("ISAL") && field != Word("INAD")) return {};
  std::vector<std::int16_t> have;
  if (GDFHRS(have, 2000) != 0 || have.empty()) return {};
  const int last = have.back();
  const auto at = std::find(hours.begin(), hours.end(), last);
  if (at == hours.end()) return {};
  levels_of.erase(levels_of.begin() + (at - hours.begin()));
  hours.erase(at);
  return field + " AT HOUR " + std::to_string(last) + ", THE FILE'S LAST, IS LEFT BLANK: A TENDENCY NEEDS A LATER HOUR";
}

// The holes of a section: in a time section the hours at which the field
// is missing on a level that holds it at another hour of the section (an
// hour converted in part), in a cross section the levels at which it is
// missing between two levels that hold it.  The section is drawn from what
// is there; the run log, the message line and a batch job's standard error
// say which hours and levels are blank.  A level missing at every hour
// (above a field's top) is no hole.
// A contoured scalar is drawn after the section's gaps are closed by
// interpolation between the levels and hours around them (VFILL): the
// note then says so; a dump or the values printed leave them blank.
void tell_holes(const SectionRun& s, const std::string& field, bool contoured) {
  std::vector<std::string> found_levels;
  for (const SectionRun::Place& p : s.places)
    if (p.found) found_levels.emplace_back(trim(p.level.view()));
  if (found_levels.empty()) return;
  std::vector<int> hours;
  std::vector<std::string> levels_of;  // by hour, in the order met
  int holes = 0;
  // A cross section has one hour: a level missing between two levels with
  // values is a hole; one below the lowest or above the highest with values
  // is beyond the field's levels.
  std::size_t first_found = s.places.size(), last_found = 0;
  for (std::size_t k = 0; k < s.places.size(); ++k)
    if (s.places[k].found) {
      first_found = std::min(first_found, k);
      last_found = k;
    }
  for (std::size_t at_place = 0; at_place < s.places.size(); ++at_place) {
    const SectionRun::Place& p = s.places[at_place];
    const std::string lv(trim(p.level.view()));
    if (p.found) continue;
    if (s.time && std::find(found_levels.begin(), found_levels.end(), lv) == found_levels.end()) continue;
    if (!s.time && (at_place < first_found || at_place > last_found)) continue;
    const auto at = std::find(hours.begin(), hours.end(), p.hour);
    const std::size_t k = static_cast<std::size_t>(at - hours.begin());
    if (at == hours.end()) {
      hours.push_back(p.hour);
      levels_of.emplace_back();
    }
    levels_of[k] += (levels_of[k].empty() ? "" : " ") + (lv.empty() ? std::string("SFC") : lv);
    ++holes;
  }
  if (holes == 0) return;
  const std::string tendency = s.time ? tendency_at_last_hour(field, hours, levels_of) : std::string();
  std::string what;
  for (std::size_t k = 0; k < hours.size(); ++k) {
    const bool one = levels_of[k].find(' ') == std::string::npos;
    what += std::string(k == 0 ? "" : ", ") + "HOUR " + std::to_string(hours[k]) + (one ? " LEVEL " : " LEVELS ") +
            levels_of[k];
  }
  std::string note = std::string(s.time ? "TIME SECTION: " : "CROSS SECTION: ");
  if (!what.empty())
    note += field + " IS NOT IN THE FILE AT " + what +
            (!contoured ? " - LEFT BLANK"
             : s.time   ? " - CONTOURED THERE FROM THE LEVELS AND HOURS AROUND IT"
                        : " - CONTOURED THERE FROM THE LEVELS AROUND IT");
  note += (!what.empty() && !tendency.empty() ? "; " : "") + tendency;
  logline(" " + note);
  g_exec_hooks.wtqdxln(1, note);
  if (LAUTOMODE) keep_job_note(note);
}

}  // namespace

SectionRun section_begin(const Item& item1, const Item& last, int macro) {
  SectionRun s;
  s.time = SECTDEF.ITIMST != 1;
  s.levels = SECTDEF.ICRSST != 1;
  s.ntim = s.time ? std::clamp(LVLTIM.NTIM, 1, 1000) : 1;
  s.nlev = std::clamp(SECTDEF.ICRSST, 1, 1000);
  s.keep = s.any() && (last == Word("LAST") || (is_last_word(last) && macro != 1));
  s.pv_layers = s.levels && pv_layer_word(item1);
  s.layer_saved[0] = GRIDHDR.LAYER[0];
  s.layer_saved[1] = GRIDHDR.LAYER[1];
  return s;
}

void section_time(const SectionRun& s, int t) {
  if (!s.time) return;
  GRIDHDR.FHR = LVLTIM.ITIMLST[std::clamp(t, 1, 1000) - 1];
  EXECST.ISECT[3] = EXECST.ISECT[4] = t;  // the one column of this hour
  GRIDHDR.TIMOPT = 0;
}

bool section_level(SectionRun& s, int t, int l) {
  if (s.levels) {
    const int k = std::clamp(l, 1, 1000) - 1;
    GRIDHDR.LEVEL = LVLTIM.LVL[k];
    if (s.pv_layers) {
      if (l >= s.nlev) return false;
      GRIDHDR.LAYER[0] = LVLTIM.LVL[k];
      GRIDHDR.LAYER[1] = LVLTIM.LVL[k + 1];
    }
  }
  if (s.any() && t == 1 && l == 1 && !s.keep) std::fill(std::begin(SECTPTS.XSVAL), std::end(SECTPTS.XSVAL), MISSING);
  return true;
}

void section_sample(SectionRun& s, ExecCtx& c, int l, bool failed) {
  if (s.any() && !s.keep && s.places.size() < 100000)
    s.places.push_back({GRIDHDR.FHR, GRIDHDR.LEVEL, !failed && c.depth >= 1});
  if (!s.any() || failed || s.keep || c.depth < 1) return;
  if (c.nx < 1 || c.ny < 1) return;
  sample_plane(c, 1, l, xs_plane(0));
  s.sampled_depth = c.depth;
  {
    // The field's own name, kept from a level that had it: at the hour and
    // level the field is missing the stack holds none.
    const int plane = c.depth == 1 ? 1 : c.depth - 1;
    if (plane >= 1 && plane <= GridStack::MAXNAMES) {
      std::string name(c.stack.STKNAM[plane - 1].trimmed());
      if (!name.empty()) s.field = std::move(name);
    }
  }
  if (c.depth >= 2) sample_plane(c, 2, l, xs_plane(1));
  ++s.sampled;
}

void section_progress() {
  // in automatic mode nobody watches the text rows: the row is not drawn
  // (a picture's work is its own), the run log keeps the levels read
  if (LAUTOMODE) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, "  PROCESSING LEVEL %.4s -- FOR TIME%4d           ",
                std::string(GRIDHDR.LEVEL.view()).c_str(), static_cast<int>(GRIDHDR.FHR));
  g_progress_hooks.hold_row(0);
  g_exec_hooks.wtqdxln(0, buf);
}

std::span<float> section_values(const SectionRun& s, const ExecCtx& c, int& ncol, int& nrow) {
  ncol = nrow = 0;
  if (c.last_depth == 0 && s.sampled == 0) return {};
  if (!section_size(ncol, nrow)) {
    ncol = nrow = 0;
    return {};
  }
  return xs_plane(0).first(static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow));
}

namespace {
// Puts a fetched grid's level, layer and hours in the header for the time
// of its description, and the header back as it was.
class FetchedSelectionScope {
 public:
  explicit FetchedSelectionScope(const GridHdrBlock* own) : saved_(GRIDHDR) {
    if (!own) return;
    GRIDHDR.LEVEL = own->LEVEL;
    GRIDHDR.LAYER[0] = own->LAYER[0];
    GRIDHDR.LAYER[1] = own->LAYER[1];
    GRIDHDR.FHR = own->FHR;
    GRIDHDR.FHRS[0] = own->FHRS[0];
    GRIDHDR.FHRS[1] = own->FHRS[1];
  }
  ~FetchedSelectionScope() { GRIDHDR = saved_; }
  FetchedSelectionScope(const FetchedSelectionScope&) = delete;
  FetchedSelectionScope& operator=(const FetchedSelectionScope&) = delete;

 private:
  GridHdrBlock saved_;
};
}  // namespace

namespace {

// The level a field has of its own, whatever the current level: sea-level
// pressure at sea level; the surface fields and the water of the whole
// column (counted up from the ground) at the surface. Blank for the others.
Name4 own_level(const Item& f) {
  if (f == Word("PMSL")) return Name4(" MSL");
  const bool surface = std::any_of(SURFACE_WORDS.begin(), SURFACE_WORDS.end(),
                                   [&](std::string_view w) { return word_matches(f, w); });
  const bool precip = word_matches(f, "TPC*") || word_matches(f, "CPC*") || word_matches(f, "LPC*");
  // PWA* is the column's precipitable water in the unit its fourth letter
  // names (PWAI inches, PWAC cm), PWATER the column's too.
  if (surface || precip || word_matches(f, "PWA*")) return Name4(" SFC");
  return Name4();
}

// A layer word's two levels: the pressure layer the lapse rate names after
// it ("LAPSP 850-500"), else the current layer for the words that always
// take it (THCK, TWND, STAB, IMAS). False for the others (a height layer,
// LAPSH 0-3000 or MWNDHU 0-6, has no level codes).
bool own_layer(const ExecCtx& c, const Item& f, Name4& lower, Name4& upper) {
  const bool named = f == Word("LAPSP");
  if (!named) {
    if (!(f == Word("THCK") || f == Word("TWND") || f == Word("STAB") || f == Word("IMAS"))) return false;
    lower = GRIDHDR.LAYER[0];
    upper = GRIDHDR.LAYER[1];
    return true;
  }
  const std::size_t n = std::min(c.items.size(), static_cast<std::size_t>(std::max(c.n, 0)));
  for (std::size_t j = 0; j + 1 < n; ++j) {
    if (!(c.items[j] == f)) continue;
    const std::string arg(c.items[j + 1].trimmed());
    int a = 0, b = 0;
    char dash = 0;
    char rest = 0;
    if (std::sscanf(arg.c_str(), "%d%c%d%c", &a, &dash, &b, &rest) != 3 || dash != '-') return false;
    if (a < 1 || a > 9999 || b < 1 || b > 9999) return false;
    char t[8];
    std::snprintf(t, sizeof t, "%4d", a);
    lower = Name4(t);
    std::snprintf(t, sizeof t, "%4d", b);
    upper = Name4(t);
    return true;
  }
  return false;
}

}  // namespace

void dump_grid(ExecCtx& c, const float* grid, int nx, int ny, int plane) {
  const std::size_t np = nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  const std::size_t n = std::min({c.items.size(), c.delims.size(), static_cast<std::size_t>(std::max(c.n, 0))});
  // The block names the field of the grid dumped: the name the stack gave
  // the top grid (the fetched field, an operator's result), else the
  // group's first item.
  std::string field;
  const int k = plane > 0 ? plane : c.depth;
  if (k >= 1 && k <= GridStack::MAXNAMES) field = c.stack.STKNAM[k - 1].trimmed();
  // The u plane of a vector a word computed (TSHR 06KM) is named with its
  // v plane on top: the vector's name.
  if (field.empty() && k < c.depth && c.depth <= GridStack::MAXNAMES) field = c.stack.STKNAM[c.depth - 1].trimmed();
  // The group's first item that is not the dump request itself.
  for (std::size_t j = 0; field.empty() && j < n; ++j)
    if (!c.items[j].is_blank() && !(c.items[j] == Word("DUMP"))) field = c.items[j].trimmed();
  // A fetched field is described with the level and hours it was fetched
  // with (DUMP HGHT 500 TEMP 850 fetches TEMP 850 first).
  const FetchedSelectionScope selection(c.stack.fetched_header(k));
  // A field with a level of its own is headed with it, not with the
  // current level (PMSL dumped while the level is 500 is headed MSL), and a
  // layer word with its layer.
  const Item f(field);
  Name4 lower, upper;
  if (const Name4 own = own_level(f); !own.is_blank()) {
    GRIDHDR.LEVEL = own;
    GRIDHDR.LYROPT = 0;
  } else if (own_layer(c, f, lower, upper)) {
    GRIDHDR.LAYER[0] = lower;
    GRIDHDR.LAYER[1] = upper;
    GRIDHDR.LYROPT = 4;
  }
  const std::string why = g_exec_hooks.fildmp({grid, np}, nx, ny, c.depth, c.items.first(n), c.delims.first(n), field);
  // Values asked for and not delivered fail the command: a job that reads
  // GRIDS.OUT must not go on as if it held them.
  if (!why.empty()) fail_command("DUMP: GRIDS.OUT NOT WRITTEN: " + why);
}

SectionShow section_display(SectionRun& s, ExecCtx& c) {
  ExecState& S = EXECST;
  int depth = 0;
  if (c.last_depth != 0) {
    depth = c.depth;
  } else {
    if (s.sampled == 0) return SectionShow::Abandon;
    depth = s.sampled_depth;
    c.depth = static_cast<std::int16_t>(depth);
    c.status = 0;
  }
  int ncol = 0, nrow = 0;
  if (depth < 1 || !section_size(ncol, nrow)) return SectionShow::NoData;
  const std::size_t npl = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
  const Item& first = c.item(1);
  std::span<float> u = xs_plane(0).first(npl), v = xs_plane(1).first(npl);
  std::string field;
  {
    const int plane = depth == 1 ? 1 : depth - 1;
    if (plane >= 1 && plane <= GridStack::MAXNAMES) field = c.stack.STKNAM[plane - 1].trimmed();
    if (field.empty()) field = s.field;
    // The group's first item that is no request word (DUMP TEMP names TEMP).
    for (int j = 1; field.empty() && j <= c.n; ++j)
      if (!c.item(j).is_blank() && !(c.item(j) == Word("DUMP"))) field = c.item(j).trimmed();
  }
  if (s.time || s.levels) {
    const std::string_view how = trim(S.COPTDQ.view());
    const bool contoured = depth == 1 && IDUMP != 1 && !how.starts_with("DAT") && !how.starts_with("BOX") &&
                           first != Word("XLBL") && first != Word("XLBB");
    tell_holes(s, field, contoured);
  }
  if (depth == 1) {
    if (first == Word("XLBL")) {
      XLFTCL(xs_plane(0), ncol, counter(1), nrow);
      if (S.COPTDQ == "MXN") S.COPTDQ = "DATA";
    } else if (first == Word("XLBB")) {
      XBTMRW(xs_plane(0), ncol, counter(1), nrow);
      if (S.COPTDQ == "MXN") S.COPTDQ = "DATO";
    }
  }
  // The values are kept aside and put back: the displays may change what
  // they are given (missing fills, hemisphere marks), and "LAST" shows them
  // again.
  const std::vector<float> saved(std::begin(SECTPTS.XSVAL), std::end(SECTPTS.XSVAL));
  if (depth == 1) {
    const DumpShownScope dump_shown(IDUMP == 1);
    if (IDUMP == 1) dump_grid(c, u.data(), ncol, nrow);
    IDUMP = 0;
    if (no_value(u) && refused_empty(s, c, 1)) return SectionShow::NoData;
    // Contours need two levels with values; the value displays show one.
    const std::string_view how = trim(S.COPTDQ.view());
    const bool values_shown = how.starts_with("DAT") || how.starts_with("BOX") || first == Word("XLBL") || first == Word("XLBB");
    if (!values_shown && !no_value(u) && rows_with_values(u, ncol, nrow) < 2 && refused_empty(s, c, 1, true))
      return SectionShow::NoData;
    // Contour lines of values at fewer points than one level of the
    // section holds (a column field the sampling leaves at a few points of
    // two rows) would be a stroke or none: said as a section without a
    // contour line is, and the line fails unless it overlays a picture.
    // A time section's level holds one point an hour, placed in a grid
    // wider than its hours.
    const int level_points = s.time ? columns_with_values(u, ncol, nrow) : ncol;
    if (!values_shown && ICTRMODE <= 1 && !no_value(u) &&
        values_in(u) < static_cast<std::size_t>(std::max(level_points, 2)) && refused_too_few(u, field))
      return SectionShow::NoData;
    // The labels of a longitude or latitude row read as the map's.
    // Contoured (not printed), such a grid or a grid of hours draws the
    // section's position or hour lines.
    SectionAxis axis;
    axis.lon_row = longitude_plane(c, 1);
    axis.lat_row = latitude_plane(c, 1);
    axis.lines = !values_shown && (axis.lon_row || axis.lat_row || hour_plane(c, 1));
    forget_missing_row_note();
    c.constant_note =
        g_exec_hooks.doqcon(u, ncol, nrow, {}, S.COPTDQ.view(), c.extremum.view(), 'X', axis).constant_field_note;
  } else {
    // A dump of a vector writes both components, u then v, as the plan view
    // does, before the southern hemisphere turns them over for the display.
    const DumpShownScope dump_shown(IDUMP == 1);
    if (IDUMP == 1) {
      dump_grid(c, u.data(), ncol, nrow, depth - 1);
      dump_grid(c, v.data(), ncol, nrow, depth);
    }
    IDUMP = 0;
    if ((no_value(u) || no_value(v)) && refused_empty(s, c, depth)) return SectionShow::NoData;
    const char kind = s.time ? 'T' : 'X';
    std::vector<float> lat;
    if (s.time) {
      lat.assign(1, SECTDEF.TLAT);
    } else {
      lat = section_latitudes(c, ncol, nrow);
    }
    HEMIFL(v.data(), lat.data(), ncol, nrow, kind);
    forget_missing_row_note();
    c.status = g_exec_hooks.vector(u, v, {lat.data(), lat.size()}, {}, ncol, nrow, kind);
  }
  std::copy(saved.begin(), saved.end(), SECTPTS.XSVAL);
  GRIDHDR.LEVEL = LVLTIM.LVLCUR;
  GRIDHDR.FHR = IFHRCUR;
  std::array<float, 4> values{};
  if (s.time) {
    const int last = std::clamp(SECTDEF.ITIMST, 1, 1000) - 1;
    values = {SECTDEF.TLAT, SECTDEF.TLON, static_cast<float>(LVLTIM.ITIMLST[0]),
              static_cast<float>(LVLTIM.ITIMLST[last])};
  } else {
    values = {SECTDEF.XLAT1, SECTDEF.XLON1, SECTDEF.XLAT2, SECTDEF.XLON2};
  }
  g_exec_hooks.wrtlbl(c.label_flag, c.line_items, c.line_delims, values, c.constant_note);
  c.constant_note.clear();
  S.CENDDL = ' ';
  c.label_flag = 1;
  S.ISTUFK = c.depth;
  return SectionShow::Shown;
}

void section_end(const SectionRun& s) {
  if (!s.pv_layers) return;
  GRIDHDR.LAYER[0] = s.layer_saved[0];
  GRIDHDR.LAYER[1] = s.layer_saved[1];
}

const char* section_axis_word(bool xltn) {
  const float la1 = SECTDEF.XLAT1, lo1 = SECTDEF.XLON1, la2 = SECTDEF.XLAT2, lo2 = SECTDEF.XLON2;
  const bool north_south =
      std::fabs(la1 - la2) >= std::cos((la1 + la2) / 114.5916f) * std::fabs(lo1 - lo2);
  return (north_south == xltn) ? "ALAT" : "ALON";
}

}  // namespace zv

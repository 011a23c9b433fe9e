// The kinds of the grids on the stack (a grid, the components of a vector)
// as the items of a group make them, and the refusal of an operator that
// finds them in an order it cannot use: "ADVT WIND 850 TEMP 850" would take
// the v component for the temperature and the temperature for u, and
// "FRTG THTA 850 WIND 850" the potential temperature for v, each giving
// numbers that look like an answer.
#include <algorithm>
#include <string>
#include <string_view>

#include "common/cmdstate.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "executor/flgset.h"
#include "executor/operands.h"
#include "executor/recognisers.h"
#include "common/words.h"

namespace zv {

namespace {

// Words whose result is a vector (u and v on the two top planes).
constexpr std::string_view VECTOR_RESULTS[] = {
    "WIND",    "GEOS",    "WGEO",    "TWND",     "GRAD",     "FLUX",      "VECR", "VSUM", "VAVR",
    "VDIF",    "VTND",    "VMLT",    "VDVD",     "VSMT",     "VSMO",      "VCPY", "WAVG", "RMSS",
    "LMSS",    "TSHR",    "SRWR",    "SRWL",     "SMV3075",  "SMV1585",   "SHRVCT03", "SHRVCT36",
    "SHRVCT612", "CFDV",  "FNSP",    "VSM*"};

// Words of a wind that also take a grid written after the wind (beneath it
// on the stack).
constexpr std::string_view WIND_AND_GRID[] = {"FRTG", "RFG*", "EFG*", "TURBV", "TURBT"};
// Frontogenesis and turbulence words: a wind on top, not in the table of
// operand counts (they say themselves what they need).
constexpr std::string_view WIND_WORDS[] = {"RFG*", "EFG*", "TURB*"};

enum class Takes { Nothing, VectorOnTop, GridOnVector };

Takes what_it_takes(const Item& it) {
  if (word_in(it, WIND_WORDS)) return Takes::VectorOnTop;
  for (const OperandNeed& need : OPERAND_NEEDS) {
    if (!word_matches(it, need.word)) continue;
    if (need.what == "A VECTOR" || need.what == "A WIND") return Takes::VectorOnTop;
    if (need.what == "A VECTOR AND A GRID") return Takes::GridOnVector;
    return Takes::Nothing;
  }
  return Takes::Nothing;
}

PlaneKind kind_at(const ExecCtx& c, int k) {
  if (k < 1 || k > OperandTrack::PLANES) return PlaneKind::Unknown;
  return c.operands.kind[static_cast<std::size_t>(k)];
}

bool vector_at(const ExecCtx& c, int top) {
  return kind_at(c, top) == PlaneKind::VectorV && kind_at(c, top - 1) == PlaneKind::VectorU;
}

// The items written for the operand whose first item is `from`: that item
// and the items after it that went into it (its level, an operator's own
// operands), up to the next operand still on the stack.
std::string operand_text(ExecCtx& c, int from) {
  if (from < 1 || from > c.n) return {};
  std::string text(c.item(from).trimmed());
  for (int k = from + 1; k <= c.n && k <= OperandTrack::ITEMS; ++k) {
    if (c.delim(k - 1) == '&') break;
    if (c.operands.part[static_cast<std::size_t>(k)] == 0) break;
    bool starts_operand = false;
    for (int p = 1; p <= std::min<int>(c.depth, OperandTrack::PLANES); ++p)
      if (c.operands.made_at[static_cast<std::size_t>(p)] == k) starts_operand = true;
    if (starts_operand) break;
    text += " " + std::string(c.item(k).trimmed());
  }
  return text;
}

std::string made_at_text(ExecCtx& c, int plane) {
  if (plane < 1 || plane > OperandTrack::PLANES) return {};
  return operand_text(c, c.operands.made_at[static_cast<std::size_t>(plane)]);
}

Rc refuse_order(const std::string& why) {
  logline("DOIT: " + why);
  fail_command(why);
  // Abandoned in a section too: every level would be refused alike.
  return Rc::EndAbandon;
}

// An operator of the operand table that made one grid of operands whose
// kinds were all known (a vector, a grid): one plane is a grid.
bool one_grid_of_known_operands(ExecCtx& c, int d0, int d1) {
  const Item& it = c.item(c.i);
  for (const OperandNeed& need : OPERAND_NEEDS) {
    if (!word_matches(it, need.word)) continue;
    if (d1 != d0 - need.planes + 1) return false;
    for (int k = d0 - need.planes + 1; k <= d0; ++k)
      if (kind_at(c, k) == PlaneKind::Unknown) return false;
    return true;
  }
  return false;
}

// What a stored or derived field fetched by name measures, for telling two
// fields that can be the components of a vector from two that cannot.  A
// name not listed has no kind: a pair with it is left as written.
struct FieldKind {
  std::string_view name;
  std::string_view kind;  // as a message names it
};
constexpr FieldKind FIELD_KINDS[] = {
    {"HGHT", "A HEIGHT"},          {"HGT0C", "A HEIGHT"},         {"PSYM", "A HEIGHT"},
    {"TEMP", "A TEMPERATURE"},     {"DWPT", "A TEMPERATURE"},     {"THTA", "A TEMPERATURE"},
    {"THTE", "A TEMPERATURE"},     {"EPOT", "A TEMPERATURE"},     {"TMPK", "A TEMPERATURE"},
    {"TMPC", "A TEMPERATURE"},     {"UGRD", "A WIND COMPONENT"},  {"VGRD", "A WIND COMPONENT"},
    {"UREL", "A WIND COMPONENT"},  {"VREL", "A WIND COMPONENT"},  {"PRES", "A PRESSURE"},
    {"PMSL", "A PRESSURE"},        {"MSLP", "A PRESSURE"},        {"RELH", "A RELATIVE HUMIDITY"},
    {"MIXR", "A MOISTURE CONTENT"}, {"SPFH", "A MOISTURE CONTENT"}, {"VVEL", "A VERTICAL MOTION"},
    {"OMEG", "A VERTICAL MOTION"}, {"OMGA", "A VERTICAL MOTION"}};

std::string_view field_kind(std::string_view name) {
  for (const FieldKind& f : FIELD_KINDS)
    if (f.name == name) return f.kind;
  return {};
}

}  // namespace

bool unlike_fields_as_vector(ExecCtx& c) {
  // DUMP writes the two grids as asked (a group is read from the right):
  // the values are the product, not a vector.
  const int d = c.depth;
  if (c.masked || IDUMP == 1 || d != 2 || kind_at(c, 1) != PlaneKind::Grid || kind_at(c, 2) != PlaneKind::Grid) return false;
  const int at1 = c.operands.made_at[1], at2 = c.operands.made_at[2];
  if (at1 < 1 || at2 < 1 || at1 > c.n || at2 > c.n) return false;
  const std::string_view k1 = field_kind(c.item(at1).trimmed()), k2 = field_kind(c.item(at2).trimmed());
  if (k1.empty() || k2.empty() || k1 == k2) return false;
  // The group is read from the right: the grid beneath (plane 1) was
  // written last.
  const std::string first = operand_text(c, at2), second = operand_text(c, at1);
  const std::string why = first + " " + second + ": " + std::string(k2) + " AND " + std::string(k1) +
                          " MAKE NO VECTOR (TWO FIELDS OF ONE KIND ARE ITS COMPONENTS): " + first + "/" + second +
                          " DRAWS BOTH, OR EACH ON A LINE OF ITS OWN";
  logline("DOIT: " + why);
  fail_command(why);
  return true;
}

void note_operands(ExecCtx& c, Recogniser taker, int d0) {
  OperandTrack& t = c.operands;
  const int i = c.i;
  const bool display = taker == rec_label_line || taker == rec_label_words || taker == rec_display_words ||
                       taker == rec_display_requests;
  // Of the flag words only a level belongs to the operand written before it
  // (a contour mode and its colour file belong to the line).
  const bool part = taker == rec_flag_words ? FLGST.level_taken : !display;
  if (i >= 1 && i <= OperandTrack::ITEMS) t.part[static_cast<std::size_t>(i)] = part ? 1 : 0;
  if (display || taker == rec_flag_words) return;
  const int d1 = c.depth;
  if (d1 < 1 || (d1 == d0 && taker == rec_replace_words)) return;
  auto set = [&](int k, PlaneKind kind) {
    if (k < 1 || k > OperandTrack::PLANES) return;
    t.kind[static_cast<std::size_t>(k)] = kind;
    t.made_at[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(i);
  };
  if (taker == rec_field_fetch && d1 == d0 + 1) {
    set(d1, PlaneKind::Grid);
  } else if (d1 >= 2 && d1 >= d0 && word_in(c.item(i), VECTOR_RESULTS)) {
    set(d1 - 1, PlaneKind::VectorU);
    set(d1, PlaneKind::VectorV);
  } else if (one_grid_of_known_operands(c, d0, d1)) {
    set(d1, PlaneKind::Grid);
  } else {
    // A word whose result is not tracked: the planes it may have written
    // are not known any more.
    for (int k = std::max(1, d1 > d0 ? d0 + 1 : d1 - 1); k <= d1; ++k) set(k, PlaneKind::Unknown);
  }
}

Rc rec_operand_kinds(ExecCtx& c) {
  const Item& it = c.item(c.i);
  const Takes takes = what_it_takes(it);
  if (takes == Takes::Nothing) return Rc::NotMine;
  const int d = c.depth;
  const std::string word(it.trimmed());
  if (takes == Takes::GridOnVector && d >= 3 && vector_at(c, d)) {
    // The vector on top: the grid was written after it.
    const std::string grid = made_at_text(c, d - 2), vector = made_at_text(c, d);
    std::string why = word + " TAKES THE GRID WRITTEN BEFORE THE VECTOR, NOT AFTER IT";
    if (!grid.empty() && !vector.empty()) why += " (" + word + " " + grid + " " + vector + ")";
    return refuse_order(why);
  }
  if (takes == Takes::VectorOnTop && d >= 3 && kind_at(c, d) == PlaneKind::Grid && vector_at(c, d - 1)) {
    // A grid on top of the vector: the grid was written before the vector.
    const std::string grid = made_at_text(c, d), vector = made_at_text(c, d - 1);
    const bool with_grid = word_in(it, WIND_AND_GRID);
    std::string why = with_grid ? word + " TAKES THE VECTOR WRITTEN BEFORE THE GRID, NOT AFTER IT"
                                : word + " TAKES A VECTOR, NOT THE GRID " + grid;
    if (!grid.empty() && !vector.empty())
      why += " (" + word + " " + vector + (with_grid ? " " + grid : std::string()) + ")";
    return refuse_order(why);
  }
  return Rc::NotMine;
}

}  // namespace zv

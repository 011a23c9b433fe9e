// The word tables of the command language, gathered for the word-list tool
// and the guide's tests.
#include "shell/wordtables.h"

#include <array>
#include <span>

#include "common/fieldwords.h"
#include "diagnostics/gridcape.h"
#include "common/diagwords.h"
#include "common/words.h"

namespace zv {

namespace {

// Copies the views and not the characters, so the result is valid only as long as the text the
// table's entries point to.
std::vector<std::string_view> plain(std::span<const std::string_view> t) {
  return {t.begin(), t.end()};
}

// A template because each kind table is an array with its own length, which is part of its type.
// It keeps the word of each entry and drops the rest.
template <std::size_t N>
std::vector<std::string_view> kinds(const std::array<KindEntry, N>& t) {
  std::vector<std::string_view> w;
  for (const KindEntry& e : t) w.push_back(e.word);
  return w;
}

}  // namespace

// Builds the whole list afresh on each call and hands it over by value. Nothing is sorted or
// merged, so a word held by two tables appears under both groups, or twice within the diagnostic
// one. A new table shows up in the result only once it is added here.
std::vector<WordGroup> language_words() {
  std::vector<std::string_view> diag = plain(DIAGNOSTIC_WORDS);
  // Appends to diag, so the order of the calls below is the order of the words in the last group.
  auto add = [&](const std::vector<std::string_view>& w) { diag.insert(diag.end(), w.begin(), w.end()); };
  add(plain(PV_ISOBARIC_WORDS));
  // The tables that go through kinds hold entries with more than a word, while those that go
  // through plain are lists of words already. A table has to be passed to the one that matches its
  // element type.
  add(kinds(QF_KINDS));
  add(kinds(STRM_KINDS));
  add(kinds(STRMV_KINDS));
  add(kinds(RFG_KINDS));
  add(kinds(EFG_KINDS));
  add(kinds(TURB_KINDS));
  add(kinds(BVF_KINDS));
  add(kinds(VORT_KINDS));
  add(kinds(THETAE_KINDS));
  add(plain(SHEAR_SCALAR_WORDS));
  add(plain(SHEAR_VECTOR_WORDS));
  add(plain(KINEMATIC_WORDS));
  add(plain(SURFACE_WORDS));
  add(plain(SCAPE_WORDS));
  add(plain(LIDS_WORDS));
  // Each group pairs its label with its words, and the labels are plain text that the compiler
  // does not check against the tables. The diagnostic words come last because they were gathered
  // from several tables above, where the other groups each take a single source.
  return {
      {"field-moisture", plain(MOISTURE_FIELD_WORDS)},
      {"field-derived", plain(DERIVED_FIELD_WORDS)},
      {"getstab", stability_names()},
      {"first-item", plain(FIRST_ITEM_WORDS)},
      {"sea-level", plain(SEA_LEVEL_WORDS)},
      {"cross-section", plain(CROSS_SECTION_WORDS)},
      {"time-section", plain(TIME_SECTION_WORDS)},
      {"section-label", plain(SECTION_LABEL_WORDS)},
      {"plan", plain(PLAN_WORDS)},
      {"point", plain(POINT_DISPLAY_WORDS)},
      {"text", plain(TEXT_WORDS)},
      {"display-option", plain(DISPLAY_OPTION_WORDS)},
      {"display-request", plain(DISPLAY_REQUEST_WORDS)},
      {"constant-operator", plain(PROMPTED_CONSTANT_WORDS)},
      {"constant-operand", plain(CONSTANT_OPERAND_WORDS)},
      {"difference", plain(DIFFERENCE_WORDS)},
      {"file-step", plain(FILE_STEP_WORDS)},
      {"file-step-first", plain(FIRST_FILE_STEP_WORDS)},
      {"level-step", plain(LEVEL_STEP_WORDS)},
      {"layer-step", plain(LAYER_STEP_WORDS)},
      {"hour-step", plain(HOUR_STEP_WORDS)},
      {"stepping", plain(STEPPING_WORDS)},
      {"level-form", plain(LEVEL_FORM_WORDS)},
      {"hour", plain(HOUR_WORDS)},
      {"layer-operator", plain(LAYER_OPERATOR_WORDS)},
      {"time-operator", plain(TIME_OPERATOR_WORDS)},
      {"anomaly", plain(ANOMALY_WORDS)},
      {"climatology", plain(CLIMATOLOGY_WORDS)},
      {"section-axis", plain(SECTION_AXIS_WORDS)},
      {"rotation", plain(ROTATION_WORDS)},
      {"geometry", plain(GEOMETRY_WORDS)},
      {"storage", plain(STORAGE_WORDS)},
      {"geometry-row", plain(GEOMETRY_ROW_WORDS)},
      {"stack-operator", plain(STACK_OPERATOR_WORDS)},
      {"vector-style", plain(VECTOR_STYLE_WORDS)},
      {"line-pattern", plain(LINE_PATTERN_WORDS)},
      {"contour-mode", plain(CONTOUR_MODE_WORDS)},
      {"colour-file", plain(COLOUR_FILE_WORDS)},
      {"layer-option", plain(LAYER_OPTION_WORDS)},
      {"time-option", plain(TIME_OPTION_WORDS)},
      {"parcel", plain(UNIT_SYSTEM_WORDS)},
      {"user-list", plain(USER_LIST_WORDS)},
      {"trailing-option", plain(TRAILING_OPTION_WORDS)},
      {"flag", plain(FLAG_WORDS)},
      {"contour-number", plain(CONTOUR_NUMBER_WORDS)},
      {"label-form", plain(LABEL_FORM_WORDS)},
      {"label", plain(LABEL_WORDS)},
      {"page", plain(PAGE_WORDS)},
      {"interpreter", plain(INTERPRETER_WORDS)},
      {"diagnostic", diag},
  };
}

}  // namespace zv

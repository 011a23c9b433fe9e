// Every word of the executor's tables of flag, page and diagnostic words,
// and every form of a level and of a forecast hour, is
// taken by the group evaluator: put into a command group (with the values,
// operands or section it needs) and evaluated, it is never handed to the
// field fetch as a field name (the trace of the run log names each item
// that is).  The groups run in one child process, so the
// settings the words make never reach the other tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/diagwords.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "common/words.h"
#include "group.h"
#include "support/fetch_stubs.h"
#include "support/child.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr int NX = 4, NY = 3;

// An item standing for a table entry: "#" the digit 2, "?" a letter, a
// trailing "*" no ending.
std::string example(std::string_view w) {
  std::string s(w);
  if (!s.empty() && s.back() == '*') s.pop_back();
  for (char& c : s) c = c == '#' ? '2' : c == '?' ? 'X' : c;
  return s;
}

struct Case {
  std::string table, word;
  std::vector<std::string> group;  // the group the word is offered in
  bool time_section = false;       // evaluated where a time section is set up
  bool mask_term = false;          // evaluated as a mask term
};

void add(std::vector<Case>& cases, const char* table, std::span<const std::string_view> words) {
  for (std::string_view w : words) cases.push_back({table, example(w), {example(w)}});
}

template <std::size_t N>
void add_kinds(std::vector<Case>& cases, const char* table, const std::array<KindEntry, N>& t) {
  for (const KindEntry& e : t) cases.push_back({table, std::string(e.word), {std::string(e.word)}});
}

std::vector<Case> all_cases() {
  std::vector<Case> c;
  add(c, "flag", FLAG_WORDS);
  add(c, "contour-number", CONTOUR_NUMBER_WORDS);
  add(c, "label-form", LABEL_FORM_WORDS);
  add(c, "vector-style", VECTOR_STYLE_WORDS);
  add(c, "line-pattern", LINE_PATTERN_WORDS);
  add(c, "contour-mode", CONTOUR_MODE_WORDS);
  add(c, "colour-file", COLOUR_FILE_WORDS);
  add(c, "layer-option", LAYER_OPTION_WORDS);
  add(c, "time-option", TIME_OPTION_WORDS);
  add(c, "parcel", UNIT_SYSTEM_WORDS);
  add(c, "user-list", USER_LIST_WORDS);
  add(c, "trailing-option", TRAILING_OPTION_WORDS);
  add(c, "page", PAGE_WORDS);
  add(c, "level-form", LEVEL_FORM_WORDS);
  add(c, "hour", HOUR_WORDS);
  add(c, "diagnostic", DIAGNOSTIC_WORDS);
  add(c, "diagnostic", PV_ISOBARIC_WORDS);
  add(c, "diagnostic", SHEAR_SCALAR_WORDS);
  add(c, "diagnostic", SHEAR_VECTOR_WORDS);
  add(c, "diagnostic", KINEMATIC_WORDS);
  add(c, "diagnostic", SURFACE_WORDS);
  add(c, "diagnostic", SCAPE_WORDS);
  add(c, "diagnostic", LIDS_WORDS);
  add_kinds(c, "diagnostic", QF_KINDS);
  add_kinds(c, "diagnostic", STRM_KINDS);
  add_kinds(c, "diagnostic", STRMV_KINDS);
  add_kinds(c, "diagnostic", RFG_KINDS);
  add_kinds(c, "diagnostic", EFG_KINDS);
  add_kinds(c, "diagnostic", TURB_KINDS);
  add_kinds(c, "diagnostic", BVF_KINDS);
  add_kinds(c, "diagnostic", VORT_KINDS);
  add_kinds(c, "diagnostic", THETAE_KINDS);
  // Words written before their values at the end of a group.
  const std::map<std::string, std::vector<std::string>> written_before = {
      {"WDFL", {"TEMP", "WDFL", "180", "270"}}, {"WSFL", {"TEMP", "WSFL", "10", "50"}},
      {"SFHS", {"TEMP", "SFHS", "0", "12"}},    {"FHRS", {"TEMP", "FHRS", "0", "12"}},
      {"SLYR", {"TEMP", "SLYR", "850", "500"}}, {"LAYR", {"TEMP", "LAYR", "850", "500"}},
      {"CNSM", {"TEMP", "CNSM", "2"}},          {"KSMO", {"TEMP", "KSMO", "2"}},
      {"SFHR", {"TEMP", "SFHR", "12"}},         {"FHOR", {"TEMP", "FHOR", "12"}},
      {"SLVL", {"TEMP", "SLVL", "500"}}};
  for (Case& k : c) {
    if (auto it = written_before.find(k.word); it != written_before.end()) k.group = it->second;
    // A level or an hour is written after the field.
    if (k.table == "level-form" || k.table == "hour") k.group = {"TEMP", k.word};
    // The level's own parcel words of a time section, and the word that is a
    // diagnostic only in a mask term.
    if (k.word == "DWPT" || k.word == "TLCL" || k.word == "PLCL" || k.word == "CNVT") k.time_section = true;
    if (k.word == "PVCT") k.mask_term = true;
  }
  // The control: a field name is fetched as one.
  c.push_back({"control", "HGHT", {"HGHT"}});
  return c;
}

// Runs every case with the run log at `log` and the trace on; answers one
// line per word the evaluator handed to the field fetch as a field name
// ("table word").
std::string words_fetched_as_fields(const std::vector<Case>& cases, const std::string& log) {
  std::string bad;
  GridStack st{std::size_t{NX * NY * 40}};
  g_exec_hooks.reset();
  g_test_fields = {};
  // Every field exists; the level and hour of each fetch are kept.
  std::vector<std::pair<std::string, int>> at;
  g_test_fields.grdget = [&at](const Item&, std::span<float> g, int, int) {
    at.emplace_back(GRIDHDR.LEVEL.str(), GRIDHDR.FHR);
    for (float& v : g) v = 5.0f;
    return 0;
  };
  g_trace = true;
  for (const Case& k : cases) {
    reset_group_state();
    FLGST.known = {Name4(" 850"), Name4(" 500")};
    GRIDHDR.LYROPT = 0;
    GRIDHDR.LAYER[0] = " 850";
    GRIDHDR.LAYER[1] = " 500";
    GRIDHDR.FHR = 6;
    if (k.time_section) SECTDEF.ITIMST = 2;
    at.clear();
    std::remove(log.c_str());
    runlog_open(log);
    Group g(k.group);
    int status = 0;
    if (k.mask_term) {
      std::vector<std::int32_t> mask(NX * NY, -1);
      std::vector<float> scratch(NX * NY * 4);
      MaskFold fold;
      fold.mask = mask;
      fold.scratch = scratch;
      DoitOptions opt;
      opt.fold = &fold;
      DOIT(g.items, g.delims, static_cast<int>(g.items.size()), g.items, g.delims, st, NX, NY, {}, {}, status,
           opt);
    } else {
      run_group(g, st, NX, NY);
    }
    runlog_close();
    // A level form or an hour word changes the level or the hour the field
    // after it is fetched at.
    const bool level = k.table == "level-form", hour = k.table == "hour";
    if ((level || hour) && (at.size() != 1 || (level && at[0].first == " 850") || (hour && at[0].second == 6)))
      bad += k.table + " " + k.word + " (not a level or hour)\n";
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
      if (line.find("DOIT: FIELD " + k.word) != std::string::npos && rtrim(line).ends_with(" " + k.word))
        bad += k.table + " " + k.word + "\n";
  }
  return bad;
}

}  // namespace

TEST(WordRecognition, EveryTableWordIsTakenByTheGroupEvaluator) {
  const std::vector<Case> cases = all_cases();
  ASSERT_GT(cases.size(), 300u);
  zvtest::ProgDir pd;
  const std::string out = pd.at("fetched.txt");
  std::string why;
  const int rc = zvtest::run_child(
      [&] {
        const std::string bad = words_fetched_as_fields(cases, pd.at("ZORVANTIX.LOG"));
        std::ofstream(out) << bad;
        return 0;
      },
      120, why);
  ASSERT_EQ(rc, 0) << why;
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "control HGHT\n") << "words the group evaluator fetched as fields";
}

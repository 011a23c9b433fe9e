// Masked lines: the mask terms of "POSMASK" and "NEGMASK" evaluated on the
// grid stack and folded into the mask grid (MAKEMASK), on small fields whose
// values are chosen per point.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/conint.h"
#include "common/gridhdr.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/sectpts.h"
#include "executor/doit.h"
#include "executor/execstate.h"
#include "executor/makemask.h"
#include "group.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {

constexpr float MISS = 9.9E31f;
constexpr int NX = 3, NY = 2;
constexpr std::int32_t T = -1, F = 0;
using Mask = std::vector<std::int32_t>;

// Fields the fake fetch knows, one value per point.
std::map<std::string, std::vector<float>> g_fields;
std::vector<std::string> g_fetched;

class MaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_exec_display_log.clear();
    g_fetched.clear();
    reset_group_state();
    GRIDHDR.NX = NX;
    GRIDHDR.NY = NY;
    g_fields = {{"A", {60, 70, 85, 100, 110, MISS}},
                {"B", {1, 2, 3, 4, 5, 6}},
                {"C", {0, 0, 0, 9, 9, 9}},
                {"X", std::vector<float>(6, MISS)},
                {"UREL", std::vector<float>(6, 3.0f)},
                {"VREL", std::vector<float>(6, 4.0f)}};
    g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
      std::string nm(name.trimmed());
      g_fetched.push_back(nm);
      auto it = g_fields.find(nm);
      if (it == g_fields.end()) return 1;
      std::copy(it->second.begin(), it->second.end(), g.begin());
      return 0;
    };
    g_test_fields.latgrid = [](std::span<float> lat, int, int) {
      std::fill(lat.begin(), lat.end(), 40.0f);
      return 0;
    };
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_diag_hooks.reset();
    reset_group_state();
    SECTPTS = SectPtsBlock{};
    for (int& c : EXECST.ISECT) c = 0;
  }
  // Runs the mask text; answers the status.
  int mask_line(const std::string& text, int nx = NX, int ny = NY, int macro = 0) {
    std::string t = text;
    t.resize(555, ' ');
    mask.assign(static_cast<std::size_t>(std::max(nx * ny, 1000)), 7);
    int x = nx, y = ny, status = macro;
    MASKDOIT(t, mask, x, y, status);
    EXPECT_EQ(x, nx);
    EXPECT_EQ(y, ny);
    return status;
  }
  Mask first(std::size_t n = NX * NY) const { return Mask(mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(n)); }
  Mask mask;
};

TEST_F(MaskTest, BoundsOfOneTermMakeThePositiveMask) {
  CONINT.VMN = -5.0f;
  CONINT.VMX = 5.0f;
  const std::int16_t frame = DSPSET.IFRAME;
  EXPECT_EQ(mask_line("POSMASK (A GTLT 70 100)"), 0);
  EXPECT_EQ(first(), (Mask{F, T, T, T, F, F}));
  EXPECT_NE(MSKSTAT.I1, 0);
  EXPECT_EQ(MSKSTAT.I2, 0);
  // Nothing drawn, nothing of the display command's touched.
  EXPECT_TRUE(g_exec_display_log.empty() ||
              std::none_of(g_exec_display_log.begin(), g_exec_display_log.end(),
                           [](auto& r) { return r.what == "DOQCON" || r.what == "VECTOR"; }));
  EXPECT_EQ(CONINT.VMN, -5.0f);
  EXPECT_EQ(CONINT.VMX, 5.0f);
  EXPECT_EQ(DSPSET.IFRAME, frame);
  // The term's bounds end with it: the next line's term without bounds
  // takes every point that has a value.
  EXPECT_EQ(mask_line("POSMASK (A)"), 0);
  EXPECT_EQ(first(), (Mask{T, T, T, T, T, F}));
}

TEST_F(MaskTest, TheDisplayCommandDrawsOnlyInsideAndClearsTheFlags) {
  ASSERT_EQ(mask_line("POSMASK (A GTLT 70 100)"), 0);
  // The display the line runs afterwards gets the mask and the flags; the
  // contour display blanks the points whose mask is FALSE and clears both.
  std::vector<float> drawn;
  g_exec_hooks.doqcon = [&](std::span<float> g, int, int, std::span<const std::int32_t> m,
                            std::string_view, std::string_view, char, const SectionAxis&) {
    drawn.assign(g.begin(), g.end());
    if (MSKSTAT.I1 != 0 || MSKSTAT.I2 != 0) {
      for (std::size_t k = 0; k < drawn.size(); ++k)
        if ((m[k] & 1) == 0) drawn[k] = MISS;
      MSKSTAT.I1 = MSKSTAT.I2 = 0;
    }
    return DisplayOutcome{};
  };
  Group g({"B"});
  GridStack st{std::size_t{NX * NY * 40}};
  int status = 0;
  DOIT(g.items, g.delims, 50, g.items, g.delims, st, NX, NY, {}, mask, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(drawn, (std::vector<float>{MISS, 2, 3, 4, MISS, MISS}));
  EXPECT_EQ(MSKSTAT.I1, 0);
  EXPECT_EQ(MSKSTAT.I2, 0);
}

TEST_F(MaskTest, TermsFoldInTheirWrittenOrder) {
  struct Case {
    const char* text;
    Mask want;
  };
  const Case cases[] = {
      // A field all 9.9E31 has no inside point: every point stays shown.
      {"NEGMASK (X)", {T, T, T, T, T, T}},
      {"NEGMASK (A GTLT 70 100)", {T, F, F, F, T, T}},
      // Union of the two areas.
      {"POSMASK (A GTLT 70 85) AND (C GTNE 5)", {F, T, T, T, T, T}},
      {"POSMASK (A GTLT 70 85) OR  (C GTNE 5)", {F, T, T, T, T, T}},
      {"POSMASK (A GTLT 70 85) OR (C GTNE 5)", {F, T, T, T, T, T}},
      // A's area without C's.
      {"POSMASK (A GTLT 70 100) NOT (C GTNE 5)", {F, T, T, F, F, F}},
      {"NEGMASK (A GTLT 70 100) NOT (C GTNE 5)", {T, F, F, T, T, T}},
      // Text before the first term is ignored, an unknown operator folds nothing.
      {"POSMASK XYZ (A GTLT 70 100)", {F, T, T, T, F, F}},
      {"POSMASK (A GTLT 70 100) XOR (C)", {F, T, T, T, F, F}},
      // The empty term ends the evaluation: B is not fetched.
      {"POSMASK (A GTLT 100 200) () (B)", {F, F, F, T, T, F}},
      // Strict bounds: 0 itself is inside "GRTN 0"; "LSTN 9" leaves 9 out.
      {"POSMASK (C GRTN 0)", {T, T, T, T, T, T}},
      {"POSMASK (C LSTN 9)", {T, T, T, F, F, F}},
      {"POSMASK (B LTNE 3)", {T, T, T, F, F, F}},
      // Items are evaluated as a group: arithmetic before the bounds.
      {"POSMASK (SMLC 10 B GTNE 40)", {F, F, F, T, T, T}},
      // A vector changes nothing.
      {"POSMASK (A GTLT 70 100) AND (UREL VREL)", {F, T, T, T, F, F}},
      {"POSMASK (UREL VREL)", {F, F, F, F, F, F}},
      // Neither kind: both flags clear, the mask FALSE.
      {"        (A)", {F, F, F, F, F, F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_fetched.clear();
    EXPECT_EQ(mask_line(c.text), 0);
    EXPECT_EQ(first(), c.want);
  }
  EXPECT_EQ(std::count(g_fetched.begin(), g_fetched.end(), "B"), 0);
}

TEST_F(MaskTest, GreaterThanFiveStartsJustAboveFive) {
  g_fields["E"] = {5.0f, 5.000005f, 5.00001f, 5.00002f, 6.0f, 4.0f};
  EXPECT_EQ(mask_line("POSMASK (E GRTN 5)"), 0);
  EXPECT_EQ(first(), (Mask{F, F, T, T, T, F}));
}

TEST_F(MaskTest, TheEmptyTermStopsBeforeLaterTerms) {
  EXPECT_EQ(mask_line("POSMASK (A GTLT 70 100) () (B)"), 0);
  EXPECT_EQ(g_fetched, (std::vector<std::string>{"A"}));
}

TEST_F(MaskTest, FailingTermKeepsWhatEarlierTermsMade) {
  EXPECT_EQ(mask_line("POSMASK (A GTLT 70 100) AND (NOSUCH) AND (C)"), 11);
  EXPECT_EQ(first(), (Mask{F, T, T, T, F, F}));
  EXPECT_EQ(std::count(g_fetched.begin(), g_fetched.end(), "C"), 0);
  EXPECT_EQ(mask_line("POSMASK (A)"), 0);  // no bound left behind by the failed line
  EXPECT_EQ(first(), (Mask{T, T, T, T, T, F}));
}

TEST_F(MaskTest, MissingParenthesisAndTooManyTermsAreRefused) {
  std::vector<std::string> messages;
  g_exec_hooks.wtqdxmsg = [&](std::string_view t) { messages.emplace_back(t); };
  EXPECT_EQ(mask_line("POSMASK (RELH 850"), 11);
  EXPECT_EQ(MSKSTAT.I1, 0);
  EXPECT_EQ(MSKSTAT.I2, 0);
  EXPECT_TRUE(g_fetched.empty());
  EXPECT_EQ(mask_line("POSMASK (A) AND"), 11);
  std::string sixty = "POSMASK";
  for (int k = 0; k < 60; ++k) sixty += " (A) AND";
  sixty.resize(sixty.size() - 4);
  ASSERT_LE(sixty.size(), 555u);
  EXPECT_EQ(mask_line(sixty), 11);
  EXPECT_TRUE(g_fetched.empty());
  EXPECT_EQ(messages, (std::vector<std::string>{"MASK TEXT: MISSING )", "MASK TEXT: MISSING )",
                                                "MASK TEXT: MORE THAN 50 TERMS"}));
  // Fifty terms are evaluated (the last one decides: "NOT" removes A's area).
  std::string fifty = "POSMASK";
  for (int k = 0; k < 49; ++k) fifty += " (A) AND";
  fifty += " (A GTLT 70 100)";
  fifty.replace(fifty.rfind("AND"), 3, "NOT");
  ASSERT_LE(fifty.size(), 555u);
  g_fetched.clear();
  EXPECT_EQ(mask_line(fifty), 0);
  EXPECT_EQ(g_fetched.size(), 50u);
  EXPECT_EQ(first(), (Mask{T, F, F, F, T, F}));
}

TEST_F(MaskTest, DeepTermFailsCleanlyOnTheFortyPlaneStack) {
  std::string text = "POSMASK (";
  for (int k = 0; k < 45; ++k) text += "B ";
  text += ")";
  EXPECT_EQ(mask_line(text), 11);
  EXPECT_LT(g_fetched.size(), 45u);
  EXPECT_EQ(first(), Mask(6, F));
}

TEST_F(MaskTest, DisplayWordsOfATermChangeNothing) {
  const std::int16_t frame = DSPSET.IFRAME;
  EXECST.COPTDQ = "MXN";
  EXECST.IFRSAV = 3;
  EXPECT_EQ(mask_line("POSMASK (SCLR DPOS HILO B GTNE 3)"), 0);
  EXPECT_EQ(first(), (Mask{F, F, T, T, T, T}));
  EXPECT_EQ(DSPSET.IFRAME, frame);
  EXPECT_EQ(EXECST.COPTDQ, "MXN");
  EXPECT_EQ(EXECST.IFRSAV, 3);
  // "RCLR" and the display requests are no words of a term: field names.
  EXPECT_EQ(mask_line("POSMASK (RCLR)"), 11);
  EXPECT_EQ(mask_line("POSMASK (STID)"), 11);
  EXPECT_EQ(g_fetched, (std::vector<std::string>{"B", "RCLR", "STID"}));
  EXPECT_TRUE(std::none_of(g_exec_display_log.begin(), g_exec_display_log.end(),
                           [](auto& r) { return r.what == "STATIONID"; }));
}

TEST_F(MaskTest, SubGroupsOfATermAreFoldedInTurn) {
  // "C GTNE 5 & A GTLT 70 100": the right sub-group first, then the left.
  EXPECT_EQ(mask_line("POSMASK (C GTNE 5 & A GTLT 70 85)"), 0);
  EXPECT_EQ(first(), (Mask{F, T, T, T, T, T}));
  EXPECT_NE(MSKSTAT.I1, 0);
}

TEST_F(MaskTest, GridSizeIsGivenBackAsItWas) {
  // A term's words may change the grid size the line works with.
  g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
    GRIDHDR.NX = 77;
    GRIDHDR.NY = 55;
    auto it = g_fields.find(std::string(name.trimmed()));
    if (it == g_fields.end()) return 1;
    std::copy(it->second.begin(), it->second.end(), g.begin());
    return 0;
  };
  EXPECT_EQ(mask_line("POSMASK (A)"), 0);
  EXPECT_EQ(GRIDHDR.NX, NX);
  EXPECT_EQ(GRIDHDR.NY, NY);
}

TEST_F(MaskTest, LabelFormatOfATermDoesNotReachTheDisplayCommand) {
  // The reset after the last term, and after a failing one, clears the
  // contour label format code.
  const struct {
    const char* text;
    int status;
  } cases[] = {{"POSMASK (A GTLT 70 100)", 0}, {"POSMASK (A 3DGT GTLT 70 100)", 0}, {"POSMASK (NOSUCH 3DGT)", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CNTSET.LBLOPT = 7;
    EXPECT_EQ(mask_line(c.text), c.status);
    EXPECT_EQ(CNTSET.LBLOPT, 0);
  }
}

TEST_F(MaskTest, CrossSectionFoldsItsValuesFromTheFirstTermOnly) {
  // Two levels, two section points on the first row.
  LVLTIM.LVL[0] = " 850";
  LVLTIM.LVL[1] = " 500";
  LVLTIM.NLVL = 2;
  LVLTIM.LVLCUR = " 850";
  SECTDEF.ICRSST = 2;
  SECTDEF.ITIMST = 1;
  SECTPTS.XSLAT[0] = 1.0f;
  SECTPTS.XSLON[0] = 2.0f;
  SECTPTS.XSLAT[1] = 1.0f;
  SECTPTS.XSLON[1] = 3.0f;
  const int c[6] = {3, 2, 4, 2, 1, 2};
  for (int k = 0; k < 6; ++k) EXECST.ISECT[k] = c[k];
  EXPECT_EQ(mask_line("POSMASK (A GTLT 65 200) AND (B)"), 0);
  EXPECT_EQ(std::count(g_fetched.begin(), g_fetched.end(), "B"), 0);
  EXPECT_EQ(std::count(g_fetched.begin(), g_fetched.end(), "A"), 2);
  // The mask holds the section's points (4 columns by 3 rows): TRUE where
  // the sampled values lie between the bounds.
  int inside = 0;
  for (std::size_t k = 0; k < 12; ++k) {
    const float v = SECTPTS.XSVAL[k];
    const bool in = v != MISS && v >= 65.0f && v <= 200.0f;
    inside += in;
    EXPECT_EQ(mask[k], in ? T : F) << k;
  }
  EXPECT_GT(inside, 0);
  EXPECT_TRUE(std::all_of(mask.begin() + 12, mask.end(), [](std::int32_t m) { return m == F; }));
}

TEST_F(MaskTest, EnsembleTermsFoldTheirMeansWithTheLastMember) {
  // Two members of "EAVG": with the first every term adds its grid to its
  // own sums (the text ends with 11, nothing folded); with the second every
  // term folds the mean of its own members.
  const struct {
    const char* text;
    int terms;
    std::map<std::string, std::vector<float>> first, second;
    Mask want;
  } cases[] = {
      // means 5, 15, 25, 35, 45, 55
      {"POSMASK (M GTLT 20 35)", 1, {{"M", {0, 10, 20, 30, 40, 50}}}, {{"M", {10, 20, 30, 40, 50, 60}}},
       {F, F, T, T, F, F}},
      // N's mean is 50 everywhere
      {"POSMASK (M GTLT 20 35) AND (N GTLT 40 60)", 2,
       {{"M", {0, 10, 20, 30, 40, 50}}, {"N", {100, 100, 100, 100, 0, 0}}},
       {{"M", {10, 20, 30, 40, 50, 60}}, {"N", {0, 0, 0, 0, 100, 100}}}, Mask(6, T)},
      {"POSMASK (N GTLT 40 60) NOT (M GTLT 20 35)", 2,
       {{"M", {0, 10, 20, 30, 40, 50}}, {"N", {100, 100, 100, 100, 0, 0}}},
       {{"M", {10, 20, 30, 40, 50, 60}}, {"N", {0, 0, 0, 0, 100, 100}}}, {T, T, F, F, T, T}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ENSSTA = EnsStaBlock{};
    ENSSTA.IENSOP = 1;
    ENSSTA.NENS = 2;
    ENSSTA.LENSM = true;
    ENSSTA.LENSLAST = false;
    for (const auto& [name, v] : c.first) g_fields[name] = v;
    g_fetched.clear();
    EXPECT_EQ(mask_line(c.text), 11);
    EXPECT_EQ(first(), Mask(6, F));
    EXPECT_EQ(static_cast<int>(g_fetched.size()), c.terms);
    // The display command's own member count is not touched.
    EXPECT_EQ(ENSSTA.NENSOK, 0);
    ENSSTA.NENSOK = 1;  // the display command added its first member
    ENSSTA.LENSLAST = true;
    for (const auto& [name, v] : c.second) g_fields[name] = v;
    EXPECT_EQ(mask_line(c.text), 0);
    EXPECT_EQ(first(), c.want);
    EXPECT_EQ(ENSSTA.NENSOK, 1);
  }
  ENSSTA = EnsStaBlock{};
}

TEST_F(MaskTest, RunLogShowsEachTerm) {
  const std::string path = testing::TempDir() + "maskdoit_runlog.txt";
  runlog_open(path);
  EXPECT_EQ(mask_line("POSMASK (A GTLT 70 100) AND (B)"), 0);
  runlog_close();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  int sets = 0;
  for (std::size_t k = 0; k + 3 < lines.size(); ++k)
    if (lines[k] == " WRITE COMMAND SET") {
      ++sets;
      EXPECT_EQ(lines[k + 1], " ");
      EXPECT_EQ(lines[k + 3], " ");
      EXPECT_EQ(lines[k + 2], sets == 1 ? " A GTLT 70 100" : " B");
    }
  EXPECT_EQ(sets, 2);
}

}  // namespace

// The folding itself, as a table.
namespace {

struct FoldCase {
  const char* what;
  float lo, hi;
  const char* op;
  bool pos, neg;
  std::vector<float> grid;
  Mask before, after;
  std::vector<float> clipped;
};

TEST(MakeMask, TruthTableAndClipping) {
  const std::vector<float> g = {0.0f, 1.0E30f, MISS, 50.0f};
  const FoldCase cases[] = {
      {"preset bounds, AND on a positive line", -9.0E31f, 9.0E31f, "AND ", true, false, g,
       {F, F, F, F}, {T, T, F, T}, g},
      {"bounds 0 to 9.0E31 with a value 0", 0.0f, 9.0E31f, "OR  ", true, false, g,
       {F, F, F, F}, {T, T, F, T}, g},
      {"four blanks: clipped, mask left", 10.0f, 60.0f, "    ", true, false, g,
       {F, T, F, T}, {F, T, F, T}, {MISS, MISS, MISS, 50.0f}},
      {"both flags with NOT: the positive row", -9.0E31f, 9.0E31f, "NOT ", true, true, g,
       {T, T, T, T}, {F, F, T, F}, g},
      {"negative line, AND removes", 10.0f, 9.0E31f, "AND ", false, true, g,
       {T, T, T, T}, {T, F, T, F}, {MISS, 1.0E30f, MISS, 50.0f}},
      {"negative line, NOT adds", 10.0f, 60.0f, "NOT ", false, true, g,
       {F, F, F, F}, {F, F, F, T}, {MISS, MISS, MISS, 50.0f}},
      {"neither flag: mask left, grid clipped", 10.0f, 60.0f, "AND ", false, false, g,
       {F, T, F, T}, {F, T, F, T}, {MISS, MISS, MISS, 50.0f}},
      {"inclusive bounds", 50.0f, 50.0f, "AND ", true, false, g, {F, F, F, F}, {F, F, F, T},
       {MISS, MISS, MISS, 50.0f}},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MaskBounds bounds{c.lo, c.hi};
    std::vector<float> grid = c.grid;
    Mask m = c.before;
    EXPECT_TRUE(MAKEMASK(grid, m, bounds, c.op, c.pos, c.neg, 2, 2));
    EXPECT_EQ(m, c.after);
    EXPECT_EQ(grid, c.clipped);
  }
}

TEST(MakeMask, SizeLargerThanTheArraysIsRefused) {
  std::vector<float> grid(4, 1.0f);
  Mask m(4, F);
  EXPECT_FALSE(MAKEMASK(grid, m, MaskBounds{}, "AND ", true, false, 3, 2));
  EXPECT_EQ(m, Mask(4, F));
  EXPECT_EQ(grid, std::vector<float>(4, 1.0f));
  Mask small(2, F);
  EXPECT_FALSE(MAKEMASK(grid, small, MaskBounds{}, "AND ", true, false, 2, 2));
  // Nothing to fold.
  EXPECT_TRUE(MAKEMASK(grid, m, MaskBounds{}, "AND ", true, false, 0, 5));
  EXPECT_EQ(m, Mask(4, F));
}

TEST(MakeMask, PresetsAreTheDocumentedBitPatterns) {
  const MaskBounds none;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(none.VMN), 0xF48DFEB6u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(none.VMX), 0x748DFEB6u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(MISS), 0x749C31C8u);
}

}  // namespace

// Odd mask texts and every executor word at every depth of the 40-plane
// masked stack: each ends with status 0 or 11, gives the grid size back and
// leaves a mask of TRUE and FALSE values only (the sanitizers watch the
// memory).
namespace {

bool mask_is_logical(const Mask& m) {
  return std::all_of(m.begin(), m.end(), [](std::int32_t v) { return v == T || v == F; });
}

// Runs a mask text as it stands (any length) and checks that it ended
// cleanly; answers its status.
int run_odd(const std::string& t, Mask& mask) {
  std::string text = t;
  mask.assign(1000, 7);
  int x = NX, y = NY, status = 0;
  MASKDOIT(text, mask, x, y, status);
  EXPECT_TRUE(status == 0 || status == 11) << status;
  EXPECT_EQ(x, NX);
  EXPECT_EQ(y, NY);
  EXPECT_TRUE(mask_is_logical(mask));
  return status;
}

TEST_F(MaskTest, OddTextsEndCleanly) {
  std::vector<std::string> texts = {
      "POSMASK ((A))",
      "POSMASK (A (B))",
      "POSMASK )(A)",
      "POSMASK ((((",
      "POSMASK (A) AND ((B) NOT (C))",
      "POSMASK ))))",
      "POSMASK ()()",
      "POSMASK (&)",
      "POSMASK (A&)",
      "POSMASK (&A)",
      "POSMASK (A / B)",
      "POSMASK (A) OR(B)",
      "POSMASK",
      "POS",
      "",
      "NEGMASK (A) NOT",
      "POSMASK (LONGERTHANTENCHARACTERS GTLT 1 2)",
      "POSMASK (A GTLT)",
      "POSMASK (GTLT 70 100)",
      "POSMASK (A GTNE)",
      "POSMASK (A LSTN X)",
      "POSMASK (A) AND (X) NOT (A GRTN 0)",
  };
  // Long texts: one term of many items, many items longer than an item,
  // and a text far longer than a command line.
  std::string many = "POSMASK (";
  for (int k = 0; k < 80; ++k) many += "A ";
  texts.push_back(many + ")");
  texts.push_back("POSMASK (" + std::string(600, 'A') + ")");
  std::string terms = "POSMASK";
  for (int k = 0; k < 300; ++k) terms += " (A) AND";
  texts.push_back(terms);
  texts.push_back("NEGMASK (" + std::string(2000, '(') + std::string(2000, ')'));
  // Words that push without a fetch, repeated past the stack's 40 planes.
  for (const char* w : {"ZERO ", "SCPY ", "VCPY ", "HOUR ", "LAST ", "ALAT ", "5 SADC "}) {
    std::string t = "POSMASK (";
    for (int k = 0; k < 48; ++k) t += w;
    texts.push_back(t + "UREL VREL)");
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.substr(0, 60));
    run_odd(t, mask);
  }
}

TEST_F(MaskTest, EveryWordAtEveryDepthEndsCleanly) {
  static const char* const words[] = {
      "ABSV",   "ACOS",   "ADC",    "ADVT",  "ALOG",   "ASIN",   "ATAN",    "BOX",     "BRSH",   "CFA",
      "CFDV",   "CFDVU",  "CFDVV",  "CINX",  "CISV",   "CONT",   "COSN",    "CPC",     "CRSP",   "CSI",
      "DALY",   "DBRSH",  "DDDD",   "DDFF",  "DFCP",   "DFRM",   "DIST",    "DNEG",    "DOTP",   "DPOS",
      "DRCT",   "DSDX",   "DSDY",   "DVC",   "DVDX",   "DVDY",   "EDIR",    "EFGN",    "EREL",   "ERPV",
      "EX10",   "EXPP",   "FFFF",   "FLUX",  "FNSP",   "FNTW",   "FNZN",    "FRTG",    "GEOS",   "GMAX",
      "GMEN",   "GMIN",   "GRAD",   "GRDX",  "GRDY",   "GSDV",   "GSTRM",   "GWFS",    "GWFV",   "HILO",
      "HRLY",   "INAD",   "INV1",   "INVS",  "IPVA",   "ISAL",   "JCBN",    "LAST",    "LG10",   "LYAV",
      "LYDF",   "LYSM",   "MAGN",   "MAUL",  "MWND",   "NORM",   "OMEG",    "POW",     "PRDY",   "PRHR",
      "PSI",    "PVCT",   "PVTA",   "QUAD",  "QVCT",   "RFGN",   "SADC",    "SAVR",    "SBC",    "SCLR",
      "SCPY",   "SDIF",   "SDVC",   "SDVD",  "SINE",   "SMAX",   "SMIN",    "SMLC",    "SMLT",   "SMOO",
      "SMT9",   "SMTH",   "SPOW",   "SQRT",  "SSBC",   "SSUM",   "SSWP",    "STAB",    "STRMFNC", "TANG",
      "THCK",   "THTA",   "TMAV",   "TMDF",  "TMSM",   "TNGT",   "TRVC",    "TTHE",    "TURBH",  "TWND",
      "UCMP",   "VADC",   "VAVR",   "VCHI",  "VCMP",   "VCPY",   "VCR",     "VDIF",    "VDVC",   "VDVD",
      "VECR",   "VELPOT", "VFORCE", "VMLC",  "VMLT",   "VNRM",   "VORT",    "VPOW",    "VSBC",   "VSMT",
      "VSUM",   "VSWP",   "VTMK",   "VTND",  "VTNG",   "VVEL",   "WGEO",    "WIND",    "XCMP",   "XNRO",
      "XREL",   "YCMP",   "ZERO",   "ZNEG",  "ZPOS",   "SHRRVRT", "BVFS",   "MGTN",    "RGTN",   "LAPS",
  };
  // Depths: none, one grid, a vector, and the deepest fetches the masked
  // stack takes (its scratch planes then lie at the stack's end).
  const int depths[] = {0, 1, 2, 36, 37, 38};
  int folded = 0;
  for (const char* w : words) {
    for (int d : depths) {
      for (const char* operand : {"", " 5"}) {
        std::string text = std::string("POSMASK (") + w + operand;
        for (int k = 0; k < d; ++k) text += (k % 2 == 0) ? " UREL" : " VREL";
        text += ")";
        SCOPED_TRACE(text.substr(0, 40) + " depth " + std::to_string(d));
        folded += run_odd(text, mask) == 0;
      }
    }
  }
  // Many of the words make a grid the term folds.
  EXPECT_GT(folded, 100);
}

}  // namespace

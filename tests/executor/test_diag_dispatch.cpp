// The diagnostic keywords and the row after them: which routine each word
// reaches with which planes, kind and depth, its stack effect, its refusals
// and failures, and the words computed by the executor itself.  A recording
// hook table stands in for the thermodynamic and dynamic diagnostics.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/dspopts.h"
#include "common/lsectmod.h"
#include "executor/flgset.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "executor/execstate.h"
#include "kernels/stackwrap.h"
#include "executor/recognisers.h"
#include "group.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// What one diagnostic call was given. The members are copies, so a test can read them after word()
// has returned and its ExecCtx is gone.
struct Rec {
  std::string routine;
  // Stack plane numbers counted from 1, in slot order. A null slot adds nothing, so the list does
  // not show which slots were empty.
  std::vector<int> planes;
  int kind = 0;
  std::string word;
  int depth = 0;
  std::string level, level2;
};

// Global because the hooks are lambdas without captures and reach it through record(). The loops
// empty it before each word, so a size of 1 means that this word made exactly one call.
std::vector<Rec> g_recs;
int g_answer_kind = -1;  // when >= 0 the recorder answers this kind

// Six points per grid. The two sizes differ, and a field given point by point in g_fields needs
// six values.
constexpr int NX = 3, NY = 2;

// Takes the place of every hooked routine: notes the arguments, writes 7 to the first plane if
// there is one, and reports success. Further planes keep what they held, so tests on recorded
// words check planes and depths, not computed values.
void record(const char* name, DiagCall& d) {
  Rec r;
  r.routine = name;
  // The plane number comes from the pointer's distance to the start of the stack. With 3 by 2
  // grids, an offset of 12 floats gives 12 / 6 + 1 = plane 3.
  for (float* p : d.plane)
    if (p) r.planes.push_back(static_cast<int>((p - d.stack.data()) / (d.nx * d.ny)) + 1);
  r.kind = d.kind;
  // Trailing blanks are cut so that the word compares equal to the plain text in the tables.
  r.word = std::string(rtrim(d.word));
  r.depth = d.depth;
  r.level = std::string(d.level.view());
  r.level2 = std::string(d.level2.view());
  g_recs.push_back(r);
  if (d.plane[0]) std::fill(d.plane[0], d.plane[0] + d.nx * d.ny, 7.0f);
  // Must come after r.kind was copied: the record keeps the kind the executor sent, while the
  // executor gets this answer back.
  if (g_answer_kind >= 0) d.kind = g_answer_kind;
  d.status = 0;
}

// The routine list applies ZV_RECORD to each name, which sets the hook of that name and also turns
// the name into the text stored in Rec::routine. A routine added to the list is therefore recorded
// without a change here.
void install_recorder() {
#define ZV_RECORD(name) g_diag_hooks.name = [](DiagCall& d) { record(#name, d); };
  ZV_DIAG_ROUTINES(ZV_RECORD)
#undef ZV_RECORD
}

// Fields the fake fetch knows (constant grids), and the level and layer mode
// each fetch was made at.
std::map<std::string, std::vector<float>> g_fields;
// Noted at the moment of the fetch. Words such as "LFTB" and "THCK" switch the level or layer mode
// for the fetch and put it back before they return, so looking at GRIDHDR afterwards would not
// show what was used.
struct Fetch {
  std::string name, level;
  int mode;
};
std::vector<Fetch> g_fetches;

// Drives single words through the two recognisers without DOIT. Level, layer, hours, hooks and
// fields are global, so SetUp gives each of them a known value, and a test changes only what its
// case is about.
class Dispatch : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  GridStack st{std::size_t{NX * NY * 40}};
  std::vector<Item> items = std::vector<Item>(50);
  std::vector<char> delims = std::vector<char>(50, ' ');

  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    g_recs.clear();
    g_answer_kind = -1;
    g_fetches.clear();
    g_diag_hooks.reset();
    // Has to follow the reset of g_diag_hooks, which would otherwise remove the recorder again.
    install_recorder();
    g_exec_hooks.reset();
    g_test_fields = {};
    g_exec_display_log.clear();
    // The whole map is assigned anew, so a field that one test erases or adds does not carry over
    // into the next.
    g_fields = {{"TEMP", {10}}, {"PRES", {500}}, {"THTA", {300}}, {"HGHT", {5000}},
                {"DMAP", {1000}}, {"EDIR", {0}},   {"FFFF", {1e-4f}}, {"ALAT", {40}},
                {"ALON", {100}},  {"VVEL", {2}},   {"OMEG", {3}}};
    // The fetch is noted before the name is looked up, so failed fetches are listed too; the test
    // of the fallback from "HGHT" to "PSYM" depends on this. The answer is 0 for a known field and
    // 1 for an unknown one.
    g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
      std::string nm(name.trimmed());
      g_fetches.push_back({nm, std::string(GRIDHDR.LEVEL.view()), GRIDHDR.LYROPT});
      auto it = g_fields.find(nm);
      if (it == g_fields.end()) return 1;
      // A single value stands for a constant grid. A longer list is indexed point by point and
      // must hold all NX * NY values.
      for (std::size_t k = 0; k < static_cast<std::size_t>(NX * NY); ++k)
        g[k] = it->second.size() == 1 ? it->second[0] : it->second[k];
      return 0;
    };
    GRIDHDR.LEVEL = " 500";
    GRIDHDR.LAYER[0] = " 500";
    GRIDHDR.LAYER[1] = " 700";
    GRIDHDR.LYROPT = 0;
    // Hours 12 and 24 make a span of 12 hours unless a test sets its own.
    GRIDHDR.FHR = 12;
    GRIDHDR.FHRS[0] = 12;
    GRIDHDR.FHRS[1] = 24;
    DSPSTA = DspStaBlock{};
    SECTDEF = SectDefBlock{};
    SHRLYR = ShrLyrBlock{};
    // A starting value other than "DATB", so a test can tell whether a word changed the option.
    EXECST.COPTDQ = "MXN";
  }
  // The blocks and hook tables outlive the fixture. Whatever a test here sets in them, such as a
  // cross section or a level list, has to be cleared for the tests that run next.
  void TearDown() override {
    g_diag_hooks.reset();
    g_exec_hooks.reset();
    g_test_fields = {};
    DSPSTA = DspStaBlock{};
    SECTDEF = SectDefBlock{};
    SHRLYR = ShrLyrBlock{};
    GRIDHDR.LEVEL = " 500";
    GRIDHDR.LYROPT = 0;
    LVLTIM.NLVL = 0;
    runlog_close();
  }
  // Planes count from 1 like the depth: plane(depth) is the top grid, and plane(depth + 1) is the
  // one the next push will use.
  float* plane(int k) { return stack_plane(st, k, NX, NY); }
  void fill(int k, float v) { std::fill(plane(k), plane(k) + NX * NY, v); }
  // Offers one word to rows 10 and 11 with `depth` grids on the stack.
  Rc word(const std::string& w, int& depth, int level_index = 1) {
    // Only the first slot is written; the other 49 stay blank, so the word is the whole group.
    items[0] = w;
    ExecCtx c{.items = items, .delims = delims, .line_items = {}, .line_delims = {}, .stack = st, .extremum = {}};
    c.nx = NX;
    c.ny = NY;
    c.n = 1;
    c.i = 1;
    c.l = level_index;
    // The depth goes in and comes back through the reference. A test that offers several words in
    // a row therefore carries the stack on, unless it sets depth again.
    c.depth = static_cast<std::int16_t>(depth);
    c.level_start = GRIDHDR.LEVEL;
    // The second row is asked only when the first does not know the word. A Fail from the first
    // row is final and must not be hidden by the second.
    Rc r = rec_diagnostics(c);
    if (r == Rc::NotMine) r = rec_geometry_words(c);
    depth = c.depth;
    return r;
  }
  // Gives the whole file, including lines from earlier cases of the same test, since the loops do
  // not empty it as they do the display log.
  std::string log() { return pd.read_text("ZORVANTIX.LOG"); }
  // The first message box since g_exec_display_log was last cleared, or "" if there was none. A
  // loop has to clear that log before each case, or it would see the box of an earlier one.
  std::string box() {
    for (auto& r : g_exec_display_log)
      if (r.what == "MESSAGEBOX") return r.text;
    return "";
  }
};

// Writes {1, 2, 1, 2} as "1,2,1,2" and an empty list as "", so the tables can hold planes as text
// and a failure prints them readably.
std::string join(const std::vector<int>& v) {
  std::string s;
  for (int k : v) s += (s.empty() ? "" : ",") + std::to_string(k);
  return s;
}

// Every routine word: the routine reached, its planes, kind, word and the
// depth it is given, and the depth afterwards.
TEST_F(Dispatch, RoutineWordsReachTheirRoutine) {
  // passed_depth is what the routine sees and after is what word() leaves. They differ when planes
  // are added or dropped after the call: "FNSP" starts at 2, is passed 3 and ends at 4, while
  // "FRTG" is passed 2 and ends at 1.
  struct Case {
    std::string word;
    int depth;
    std::string routine, planes;
    int kind;
    std::string passed_word;
    int passed_depth, after;
    std::string level = " 500";
  };
  // Empty planes mean that every slot was null. A number listed twice, as in "1,2,1,2", means that
  // two slots point to the same plane, so writing through one changes what the other reads.
  const Case cases[] = {
      {"IPVO", 2, "CALCIPV", "", 0, "IPVO", 3, 3, "I300"},
      {"IPVU", 2, "CALCIPV", "", 0, "IPVU", 3, 3, "I300"},
      {"PVTA", 2, "CALCPV", "", 0, "PVTA", 3, 3},
      {"PVSA", 2, "CALCPV", "", 0, "PVSA", 3, 3},
      {"ISAL", 2, "CALCISAL", "", 0, "", 3, 3},
      {"INAD", 2, "CALCINAD", "", 0, "", 3, 3},
      {"FNADVTA", 2, "FRNTADVCT", "3", 1, "", 3, 3},
      {"FNADVTW", 2, "FRNTADVCT", "3", 2, "", 3, 3},
      {"FNTW", 2, "FRNTWAVE", "3", 0, "", 3, 3},
      {"FNSP", 2, "FRNTSPEED", "3", 0, "", 3, 4},
      {"FNZN", 2, "FRNTZONE", "3", 0, "", 3, 3},
      {"CFDV", 2, "CALCCORFIDI", "3", 1, "", 3, 4},
      {"CFDVU", 2, "CALCCORFIDI", "3", 2, "", 3, 3},
      {"CFDVV", 2, "CALCCORFIDI", "3", 3, "", 3, 3},
      {"FRTG", 2, "CALCFRTG", "1,2,1,2", 0, "", 2, 1},
      {"QVCTNV", 2, "QFVECTOR", "3", 18, "", 3, 3},
      {"VFORCE", 2, "CALCVFORCE", "1,2,1,2", 0, "", 2, 1},
      {"WINDROT", 2, "CALCSTRMFUNC_VELPOT", "1,2", 36, "", 2, 2},
      {"PSIYDY", 2, "CALCSTRMFUNCVECTOR", "3,4", 10, "", 3, 3},
      {"VCHI", 0, "CALCSTRMFUNCVECTOR", "1,2", 1, "", 1, 1},  // omega is fetched: an empty stack will do
      {"RFGV", 2, "CALCROTFRNTG", "2,3,1,3", 4, "", 3, 1},
      {"EFGG", 2, "CALCESCALARFRNTG", "2,3,1,3", 4, "", 3, 1},
      {"TURBT", 2, "CALCTURB", "2,3,1,3", 3, "", 3, 1},
      {"ERPV", 2, "CALCERPV", "", 0, "", 3, 3},
      {"BVFP", 2, "CALCBVF", "", 3, "", 3, 3},
      {"USHR", 1, "GETSHEAR", "2", 0, "USHR", 2, 2},
      {"SHRVCT612V", 1, "GETSHEAR", "2", 0, "SHRVCT612V", 2, 2},
      {"WAVG", 1, "GETSHEAR", "2", 0, "WAVG", 2, 3},
      {"SMV1585", 1, "GETSHEAR", "2", 0, "SMV1585", 2, 3},
      {"JETANGLE", 2, "CALCVTCYTROUGH", "1,2,1,2", 7, "", 2, 1},
      {"MAXSHR", 2, "CALCMCSMATPROB", "3", 0, "MAXSHR", 3, 3},
      {"TRVC", 4, "TROFRIDGEVECTOR", "1,2,3,4,5", 0, "", 2, 2},
      {"THTEWB", 2, "THETAE", "", 5, "", 3, 3},
      {"VTMK", 2, "CALCVTEMP", "3,4,5", 0, "", 3, 3},
      {"WFA", 2, "CALCCOLDFNTSALOFT", "3", 0, "WFA", 3, 3},
      {"SCPTP", 2, "CALCSLANTWISECAPE", "3", 0, "SCPTP", 3, 3},
      {"PSI", 2, "CALCCSI", "3", 0, "PSI", 3, 3},
      {"WKMAUL", 2, "CALCMAUL", "3", 0, "WKMAUL", 3, 3},
      {"LIDVALUEHI", 2, "CALCLIDS", "3", 0, "LIDVALUEHI", 3, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    g_recs.clear();
    GRIDHDR.LEVEL = k.level;
    // The layer has to match the kind of level. An isentropic word is refused when its layer
    // starts at a pressure level, and the routine would then not be reached.
    GRIDHDR.LAYER[0] = k.level == "I300" ? "I300" : " 500";
    GRIDHDR.LAYER[1] = k.level == "I300" ? "I310" : " 700";
    int depth = k.depth;
    ASSERT_EQ(word(k.word, depth), Rc::Next);
    // An ASSERT, because the lines below index g_recs[0].
    ASSERT_EQ(g_recs.size(), 1u);
    EXPECT_EQ(g_recs[0].routine, k.routine);
    EXPECT_EQ(join(g_recs[0].planes), k.planes);
    EXPECT_EQ(g_recs[0].kind, k.kind);
    EXPECT_EQ(g_recs[0].word, k.passed_word);
    EXPECT_EQ(g_recs[0].depth, k.passed_depth);
    EXPECT_EQ(depth, k.after);
  }
}

// The kind codes of the multi-purpose diagnostics, every entry.
TEST_F(Dispatch, KindTables) {
  // The table is text of alternating words and kinds, and depth is a stack deep enough for each
  // word of the family.
  struct Family {
    std::string routine;
    int depth;
    std::string table;
  };
  // Kinds need not be unique within a family: "THTE" and "EPOT" both ask for kind 1.
  const Family families[] = {
      {"QFVECTOR", 2,
       "FVCT 1 QVCT 2 FVCTS 3 QVCTS 4 FVCTN 5 QVCTN 6 FVCTU 7 FVCTV 8 QVCTU 9 QVCTV 10 FVCTSU 11 "
       "FVCTSV 12 QVCTSU 13 QVCTSV 14 FVCTNU 15 FVCTNV 16 QVCTNU 17 QVCTNV 18"},
      {"CALCSTRMFUNC_VELPOT", 2,
       "VELPOT 1 STRMFNC 2 VELPOTHW 3 STRMFNCHW 4 UNDI 5 VNDI 6 UIRR 7 VIRR 8 UHAR 9 VHAR 10 "
       "UHVP 11 VHVP 12 USUMVP 13 VSUMVP 14 USUMSF 15 VSUMSF 16 UDIFF 17 VDIFF 18 UDIFFVP 19 "
       "VDIFFVP 20 UDIFFSF 21 VDIFFSF 22 UDD 23 VDD 24 UROT 25 VROT 26 WINDNDI 27 WINDIRR 28 "
       "WINDHAR 29 WINDINV 30 WINDINS 31 WINDDIFF 32 WINDDIFFV 33 WINDDIFFS 34 WINDDD 35 "
       "WINDROT 36"},
      {"CALCSTRMFUNCVECTOR", 0,
       "VCHI 1 PSIVCT 2 PSIU 3 PSIV 4 PSIXD 5 PSIYD 6 PSIXDX 7 PSIXDY 8 PSIYDX 9 PSIYDY 10"},
      {"CALCVTCYTROUGH", 2,
       "SHRRVRT 1 SHRAVRT 2 CRVRVRT 3 CRVAVRT 4 TROFAXIS 5 JETAXIS 6 JETANGLE 7"},
      {"CALCROTFRNTG", 2, "RFGN 1 RFGD 2 RFGT 3 RFGV 4"},
      {"CALCESCALARFRNTG", 2, "EFGN 1 EFGD 2 EFGT 3 EFGG 4"},
      {"CALCTURB", 2, "TURBH 1 TURBV 2 TURBT 3"},
      {"CALCBVF", 2, "BVFS 1 BVFQ 2 BVFP 3"},
      {"THETAE", 2, "THTE 1 EPOT 1 THTS 2 THTM 3 THTW 4 THTEWB 5"},
  };
  for (const auto& f : families) {
    std::istringstream in(f.table);
    std::string w;
    int kind = 0;
    // Reads a word and its number together and ends when the text runs out. The depth is set anew
    // for each word because word() overwrites it.
    while (in >> w >> kind) {
      SCOPED_TRACE(w);
      g_recs.clear();
      int depth = f.depth;
      ASSERT_EQ(word(w, depth), Rc::Next);
      ASSERT_EQ(g_recs.size(), 1u);
      EXPECT_EQ(g_recs[0].routine, f.routine);
      EXPECT_EQ(g_recs[0].kind, kind);
    }
  }
  // The shear words, scalar and vector.
  const std::string scalars =
      "UAVG VAVG USHR VSHR RMSU RMSV RMSP RMDR LMSU LMSV LMSP LMDR SHER SHEL SHOR SHOL TCSH BLKS "
      "SMV3075U SMV3075V SMV1585U SMV1585V SHRVCT03U SHRVCT03V SHRVCT36U SHRVCT36V SHRVCT612U "
      "SHRVCT612V DBRSH BRSH";
  const std::string vectors = "WAVG RMSS LMSS TSHR SRWR SRWL SMV3075 SMV1585 SHRVCT03 SHRVCT36 SHRVCT612";
  // Each word starts on an empty stack, so the depth afterwards is the number of planes it adds:
  // one for a scalar, two for a vector.
  for (const auto& [list, after] : {std::pair{scalars, 1}, std::pair{vectors, 2}}) {
    std::istringstream in(list);
    std::string w;
    while (in >> w) {
      SCOPED_TRACE(w);
      g_recs.clear();
      int depth = 0;
      ASSERT_EQ(word(w, depth), Rc::Next);
      ASSERT_EQ(g_recs.size(), 1u);
      EXPECT_EQ(g_recs[0].routine, "GETSHEAR");
      EXPECT_EQ(depth, after);
    }
  }
  // The thermodynamic words that take their keyword.
  const std::map<std::string, std::string> words = {
      {"SCAPE", "CALCSLANTWISECAPE"}, {"SCIN", "CALCSLANTWISECAPE"},
      {"SCAPEP", "CALCSLANTWISECAPE"}, {"CSI", "CALCCSI"},
      {"MAUL", "CALCMAUL"},           {"CFA", "CALCCOLDFNTSALOFT"},
      {"MCSPROB", "CALCMCSMATPROB"},  {"LIDS", "CALCLIDS"},
      {"LIDSDT", "CALCLIDS"},         {"LIDSLOW", "CALCLIDS"},
      {"LIDSDTLOW", "CALCLIDS"},      {"LIDSHIGH", "CALCLIDS"},
      {"LIDSDTHIGH", "CALCLIDS"},     {"SWBPTMAX", "CALCLIDS"},
      {"SWBPTMAXLO", "CALCLIDS"},     {"SWBPTMAXHI", "CALCLIDS"},
      {"LIDVALUE", "CALCLIDS"},       {"LIDVALUELO", "CALCLIDS"},
      {"PVTE", "CALCPV"},             {"PVTS", "CALCPV"},
      {"PVAA", "CALCPV"},             {"PVEA", "CALCPV"}};
  // These words share a routine that tells them apart by the keyword, so the keyword has to arrive
  // unchanged: the eleven or so words for CALCLIDS would otherwise look the same to it.
  for (const auto& [w, routine] : words) {
    SCOPED_TRACE(w);
    g_recs.clear();
    int depth = 0;
    ASSERT_EQ(word(w, depth), Rc::Next);
    ASSERT_EQ(g_recs.size(), 1u);
    EXPECT_EQ(g_recs[0].routine, routine);
    EXPECT_EQ(g_recs[0].word, w);
    EXPECT_EQ(depth, 1);
  }
}

TEST_F(Dispatch, EntryLevelHourAndLayerHandedOn) {
  GRIDHDR.LEVEL = " 850";
  GRIDHDR.FHR = 36;
  int depth = 0;
  // A front word is handed the level in force, while the shear word below gets the two layer
  // levels as level and level2.
  ASSERT_EQ(word("FNADVTA", depth), Rc::Next);
  EXPECT_EQ(g_recs[0].level, " 850");
  g_recs.clear();
  ASSERT_EQ(word("USHR", depth), Rc::Next);
  EXPECT_EQ(g_recs[0].level, " 500");
  EXPECT_EQ(g_recs[0].level2, " 700");
  g_recs.clear();
  ASSERT_EQ(word("BRSH", depth), Rc::Next);
  // The bounds of the two bulk words are left in the shared block SHRLYR and are not part of the
  // recorded call. "DBRSH" has to replace the 6000 that "BRSH" left there with its own 9000.
  EXPECT_EQ(SHRLYR.MODE, 1);
  EXPECT_EQ(SHRLYR.IBOT, 0);
  EXPECT_EQ(SHRLYR.ITOP, 6000);
  ASSERT_EQ(word("DBRSH", depth), Rc::Next);
  EXPECT_EQ(SHRLYR.ITOP, 9000);
}

// Refused words: one run-log line, a box of three lines, nothing pushed.
TEST_F(Dispatch, PotentialVorticityRefusals) {
  struct Case {
    std::string word, level, layer1, log, box;
  };
  // The log text has two blanks after "ON" and the box text has a carriage return there. Both are
  // compared exactly, so the blanks count.
  const std::string ipv_log =
      "UNABLE TO CALCULATE ISENTROPIC POTENTIAL VORTICITY ON  NON-ISENTROPIC LAYERS";
  const std::string ipv_box =
      "UNABLE TO CALCULATE ISENTROPIC \rPOTENTIAL VORTICITY ON \rNON-ISENTROPIC LAYERS";
  const std::string pv_log =
      "UNABLE TO CALCULATE ISOBARIC POTENTIAL VORTICITY ON  NON-PRESSURE LAYERS";
  const std::string pv_box =
      "UNABLE TO CALCULATE ISOBARIC \rPOTENTIAL VORTICITY ON \rNON-PRESSURE LAYERS";
  const std::string erpv_log = "UNABLE TO CALCULATE ERTEL POTENTIAL VORTICITY ON  ISENTROPIC LAYERS";
  const std::string erpv_box =
      "UNABLE TO CALCULATE ERTEL \rPOTENTIAL VORTICITY ON \rISENTROPIC LAYERS";
  // Either the level or the first layer level is enough for a refusal: "IPVA" at level "I300" is
  // refused for its layer " 500", and "PVTA" at " 500" for its layer "H005".
  const Case cases[] = {
      {"IPVO", " 500", " 500", ipv_log, ipv_box},
      {"IPVA", "I300", " 500", ipv_log, ipv_box},
      {"PVTA", "I300", " 500", pv_log, pv_box},
      {"PVTA", " 500", "H005", pv_log, pv_box},
      {"PVEA", " 500", "I300", pv_log, pv_box},
      {"ERPV", "I300", "I300", erpv_log, erpv_box},
      {"ERPV", " 500", "I300", erpv_log, erpv_box},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word + " " + k.level + " " + k.layer1);
    g_exec_display_log.clear();
    g_recs.clear();
    GRIDHDR.LEVEL = k.level;
    GRIDHDR.LAYER[0] = k.layer1;
    int depth = 1;
    // A refusal answers Next, not Fail: the word counts as dealt with and the line goes on. The
    // unchanged depth, the box and the log line are what show that nothing was computed.
    ASSERT_EQ(word(k.word, depth), Rc::Next);
    EXPECT_EQ(depth, 1);
    EXPECT_TRUE(g_recs.empty());
    EXPECT_EQ(box(), k.box);
    EXPECT_NE(log().find(" " + k.log + "\n"), std::string::npos);
  }
}

// Too few grids: a failure, the stack as it was.
TEST_F(Dispatch, TooFewGridsFail) {
  // Each number is a depth too small for its word. "VTND" takes two vectors, four planes, so 3
  // fails; "DRCT" takes u and v, so 1 fails.
  const std::pair<const char*, int> cases[] = {
      {"JCBN", 1},   {"FRTG", 1}, {"VFORCE", 1}, {"VELPOT", 1}, {"WINDROT", 1},
      {"RFGN", 1}, {"EFGN", 1},   {"TURBH", 1},  {"DDFF", 1},
      {"DRCT", 1},   {"DDDD", 1}, {"VDIF", 3},   {"VTND", 3},   {"SDIF", 1},
      {"STND", 1},   {"FLUX", 2}, {"ADVT", 2},   {"DVRG", 1},   {"CNVG", 1},
      {"DFCP", 1},   {"DFRM", 1}, {"SHRRVRT", 1}, {"GRAD", 0},
      {"DSDX", 0},   {"DSDY", 0}, {"DVDX", 1},   {"DVDY", 1},   {"WGEO", 0},
  };
  for (const auto& [w, d] : cases) {
    SCOPED_TRACE(w);
    g_recs.clear();
    int depth = d;
    EXPECT_EQ(word(w, depth), Rc::Fail);
    EXPECT_EQ(depth, d);
    // No call was recorded, so the depth is checked before the routine is reached and the planes
    // are still untouched.
    EXPECT_TRUE(g_recs.empty());
  }
}

// Items that look like diagnostic words but are not taken go on as fields.
TEST_F(Dispatch, UntakenItemsAreFieldNames) {
  // Some are near misses, such as "WINDINVS" beside the real word "WINDINV". "TANG", "XREL",
  // "VCR5" and "NORM" are words only when a cross section is set up, and SetUp has cleared DSPSTA,
  // so here they pass as names.
  const char* cases[] = {"RFGX", "EFGZ", "TURBQ", "PVCT", "WINDINVS", "TANG", "XREL",
                         "VCR5", "NORM", "HGHT"};
  for (const char* w : cases) {
    SCOPED_TRACE(w);
    int depth = 2;
    EXPECT_EQ(word(w, depth), Rc::NotMine);
    EXPECT_EQ(depth, 2);
    EXPECT_TRUE(g_recs.empty());
  }
  // "PSYM" on isentropic, theta-e and wet-bulb levels is a stored field.
  for (const char* lv : {"I300", "E320", "W280"}) {
    GRIDHDR.LEVEL = lv;
    int depth = 0;
    EXPECT_EQ(word("PSYM", depth), Rc::NotMine) << lv;
  }
  // A Q-vector or stream-function routine that answers "not handled": the
  // raised plane is taken back.
  g_answer_kind = 20;
  // The answer 20 lies above the highest Q-vector kind in the tables, 18. The word raises the
  // depth from 2 to 3 for the call, so a depth of 2 afterwards shows that the raise was undone.
  int depth = 2;
  EXPECT_EQ(word("QVCT", depth), Rc::NotMine);
  EXPECT_EQ(depth, 2);
  // One above 36, the kind of "WINDROT", the highest of this family.
  g_answer_kind = 37;
  EXPECT_EQ(word("VELPOT", depth), Rc::NotMine);
  EXPECT_EQ(depth, 2);
}

// With no routine installed every routine word fails with its line in the
// run log and leaves the stack as it was.
TEST_F(Dispatch, StandInsFailAndPushNothing) {
  g_diag_hooks.reset();
  // The second text is the routine named in the log line. "TTHE" names THETAE because that is the
  // first of the two routines it calls.
  const std::pair<const char*, const char*> cases[] = {
      {"ISAL", "CALCISAL"},        {"FNSP", "FRNTSPEED"},      {"CFDV", "CALCCORFIDI"},
      {"FRTG", "CALCFRTG"},        {"QVCT", "QFVECTOR"},       {"VFORCE", "CALCVFORCE"},
      {"UROT", "CALCSTRMFUNC_VELPOT"}, {"PSIV", "CALCSTRMFUNCVECTOR"}, {"RFGN", "CALCROTFRNTG"},
      {"EFGN", "CALCESCALARFRNTG"}, {"TURBH", "CALCTURB"},     {"ERPV", "CALCERPV"},
      {"BVFS", "CALCBVF"},         {"WAVG", "GETSHEAR"},       {"SHRRVRT", "CALCVTCYTROUGH"},
      {"MCSPROB", "CALCMCSMATPROB"}, {"TRVC", "TROFRIDGEVECTOR"}, {"THTE", "THETAE"},
      {"VTMK", "CALCVTEMP"},       {"TTHE", "THETAE"},         {"CFA", "CALCCOLDFNTSALOFT"},
      {"SCAPE", "CALCSLANTWISECAPE"}, {"CSI", "CALCCSI"},      {"MAUL", "CALCMAUL"},
      {"LIDS", "CALCLIDS"},        {"PVTA", "CALCPV"},         {"INAD", "CALCINAD"},
      {"FNADVTA", "FRNTADVCT"},    {"FNTW", "FRNTWAVE"},       {"FNZN", "FRNTZONE"},
  };
  for (const auto& [w, routine] : cases) {
    SCOPED_TRACE(w);
    // Two grids satisfy the words here that need inputs, so the failure comes from the routine and
    // not from the check of the depth.
    int depth = 2;
    EXPECT_EQ(word(w, depth), Rc::Fail);
    EXPECT_EQ(depth, 2);
    EXPECT_NE(log().find(std::string(" ") + routine + " NOT AVAILABLE\n"), std::string::npos);
  }
}

TEST_F(Dispatch, DirectionAndSpeed) {
  // A uniform wind from 270 degrees at 15.4 m/s.
  fill(1, 15.4f);
  fill(2, 0.0f);
  int depth = 2;
  ASSERT_EQ(word("DDFF", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  // Direction in tens of degrees times 100 plus the rounded speed: 270 degrees gives 27, 15.4
  // gives 15, and 27 * 100 + 15 = 2715.
  for (int k = 0; k < NX * NY; ++k) EXPECT_EQ(plane(1)[k], 2715.0f) << k;
  EXPECT_EQ(EXECST.COPTDQ.view(), "DATB    ");

  // Put back so that the check after "DRCT" can show that this word leaves the option alone,
  // unlike "DDFF" and "DDDD".
  EXECST.COPTDQ = "MXN";
  fill(1, 15.4f);
  fill(2, 0.0f);
  depth = 2;
  ASSERT_EQ(word("DRCT", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  EXPECT_NEAR(plane(1)[0], 270.0f, 1e-3f);
  EXPECT_EQ(st.STKNAM[0], "DRCT");
  EXPECT_EQ(EXECST.COPTDQ.view(), "MXN     ");

  // Plane 1 still holds the 270 that "DRCT" wrote and now serves as u. Only the name and the
  // option are checked below, so the value does not matter.
  fill(2, 0.0f);
  depth = 2;
  ASSERT_EQ(word("DDDD", depth), Rc::Next);
  EXPECT_EQ(st.STKNAM[0], "DDDD");
  EXPECT_EQ(EXECST.COPTDQ.view(), "DATB    ");
}

TEST_F(Dispatch, TendenciesDivideByTheHourSpan) {
  // want is the difference of 9 over the span in seconds: 12 hours are 43200, 6 hours 21600. Equal
  // hours leave the difference undivided instead of dividing by zero, and "VDIF" does not look at
  // the hours.
  struct Case {
    std::string word;
    int hour1, hour2;
    float want;
  };
  // Planes (1,2) = 1, (3,4) = 10: the difference is 9.
  const Case cases[] = {{"VTND", 12, 24, 9.0f / 43200.0f},
                        {"VTND", 12, 12, 9.0f},
                        {"VDIF", 12, 24, 9.0f},
                        {"STND", 0, 6, 9.0f / 21600.0f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word + " " + std::to_string(k.hour2));
    GRIDHDR.FHRS[0] = static_cast<std::int16_t>(k.hour1);
    GRIDHDR.FHRS[1] = static_cast<std::int16_t>(k.hour2);
    const bool vec = k.word[0] == 'V';
    fill(1, 1.0f);
    // For a vector, plane 2 is v of the first pair; for a scalar it is already the second field.
    // Either way the second minus the first is 10 - 1 = 9.
    fill(2, vec ? 1.0f : 10.0f);
    fill(3, 10.0f);
    fill(4, 10.0f);
    int depth = vec ? 4 : 2;
    ASSERT_EQ(word(k.word, depth), Rc::Next);
    EXPECT_EQ(depth, vec ? 2 : 1);
    EXPECT_FLOAT_EQ(plane(1)[0], k.want);
    if (vec) {
      EXPECT_FLOAT_EQ(plane(2)[0], k.want);
    }
  }
}

TEST_F(Dispatch, SurfaceWordsFetchAtTheSurface) {
  // One value per point, chosen around the limit: exactly 100 stays, 100.5 is converted, and the
  // huge value has to pass through unconverted.
  g_fields["LFTB"] = {300.0f, 100.0f, 1.0E25f, 50.0f, 373.15f, 100.5f};
  // Not zero, so that both the switch to mode 0 for the fetch and the return to 3 can be seen.
  GRIDHDR.LYROPT = 3;
  int depth = 0;
  ASSERT_EQ(word("LFTB", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  // Above 100 kelvin, turned into Celsius: 0 C = 273.15 K.
  const float want[] = {26.85f, 100.0f, 1.0E25f, 50.0f, 100.0f, 100.5f - 273.15f};
  for (int k = 0; k < NX * NY; ++k) EXPECT_NEAR(plane(1)[k], want[k], 1e-4f) << k;
  ASSERT_EQ(g_fetches.size(), 1u);
  EXPECT_EQ(g_fetches[0].level, " SFC");
  EXPECT_EQ(g_fetches[0].mode, 0);
  EXPECT_EQ(GRIDHDR.LEVEL, " 500");
  EXPECT_EQ(GRIDHDR.LYROPT, 3);
  // "PSFC" fetches "PRES"; a surface field that is missing is a plain field.
  g_fetches.clear();
  ASSERT_EQ(word("PSFC", depth), Rc::Next);
  EXPECT_EQ(g_fetches[0].name, "PRES");
  // "CPC3" is not among the fake fields, so its fetch fails. The word is then passed on, with the
  // depth and the level as they were.
  EXPECT_EQ(word("CPC3", depth), Rc::NotMine);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(GRIDHDR.LEVEL, " 500");
}

TEST_F(Dispatch, LayerModeWordsPutTheModeBack) {
  GRIDHDR.LYROPT = 0;
  int depth = 0;
  ASSERT_EQ(word("THCK", depth), Rc::Next);
  EXPECT_EQ(g_fetches.back().mode, 4);
  EXPECT_EQ(GRIDHDR.LYROPT, 0);
  EXPECT_EQ(plane(1)[0], 5000.0f);

  // Stability: theta over minus pressure, clamped, offset and inverted.
  depth = 0;
  ASSERT_EQ(word("IMAS", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  // Theta 300 over minus the pressure 500 is -0.6.
  EXPECT_FLOAT_EQ(plane(1)[0], -0.6f);
  ASSERT_EQ(word("STAB", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  EXPECT_NEAR(plane(2)[0], 100.0f, 1e-3f);
  EXPECT_EQ(GRIDHDR.LYROPT, 0);
  // A failing fetch in between still puts the mode back.
  g_fields.erase("THTA");
  EXPECT_EQ(word("STAB", depth), Rc::Fail);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(GRIDHDR.LYROPT, 0);

  // "TTHE": pressure at the second layer level, theta-e at the first.
  g_fetches.clear();
  g_recs.clear();
  // One grid is already on the stack, so the pressure goes to plane 2 and theta-e to plane 3.
  depth = 1;
  ASSERT_EQ(word("TTHE", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  ASSERT_EQ(g_fetches.size(), 1u);
  EXPECT_EQ(g_fetches[0].mode, 2);
  ASSERT_EQ(g_recs.size(), 2u);
  EXPECT_EQ(g_recs[0].routine, "THETAE");
  EXPECT_EQ(g_recs[0].depth, 3);
  EXPECT_EQ(g_recs[0].kind, 1);
  EXPECT_EQ(g_recs[1].routine, "TMPTHE");
  // Plane 2 is both the pressure and the place of the result: the depth ends at 2, so theta-e on
  // plane 3 is dropped.
  EXPECT_EQ(join(g_recs[1].planes), "3,2,2");
  EXPECT_EQ(GRIDHDR.LYROPT, 0);
}

TEST_F(Dispatch, GeostrophicWindFallsBackToPsym) {
  g_fields.erase("HGHT");
  int depth = 0;
  // Neither height nor "PSYM" is known at this point, so there is nothing to fall back on.
  EXPECT_EQ(word("GEOS", depth), Rc::Fail);
  EXPECT_EQ(depth, 0);
  g_fields["PSYM"] = {100.0f};
  ASSERT_EQ(word("GEOS", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  ASSERT_GE(g_fetches.size(), 2u);
  // Counted from the end, because the fetches of the failed attempt above are still in the list.
  // The last two belong to what the word fetches after its height field.
  EXPECT_EQ(g_fetches[g_fetches.size() - 4].name, "HGHT");
  EXPECT_EQ(g_fetches[g_fetches.size() - 3].name, "PSYM");
  // "TWND" fetches at layer mode 4 and puts it back.
  GRIDHDR.LYROPT = 1;
  ASSERT_EQ(word("TWND", depth), Rc::Next);
  EXPECT_EQ(depth, 4);
  EXPECT_EQ(GRIDHDR.LYROPT, 1);
}

TEST_F(Dispatch, TroughRidgeVectorWorksOnTheBottomPlanes) {
  // The word ends at depth 2 whether it starts at 5, 4 or 0. It is handed planes 1 to 5, so grids
  // stacked there before it must not be counted on afterwards.
  int depth = 5;
  ASSERT_EQ(word("TRVC", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  // It fetches its own heights: typed as the first word it draws too.
  depth = 0;
  ASSERT_EQ(word("TRVC", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  g_fields.erase("HGHT");
  EXPECT_EQ(word("TRVC", depth), Rc::Fail);
}

TEST_F(Dispatch, GeometryWords) {
  int depth = 0;
  for (const char* w : {"DMAP", "EDIR", "ALAT", "ALON", "FFFF"}) {
    SCOPED_TRACE(w);
    const int before = depth;
    ASSERT_EQ(word(w, depth), Rc::Next);
    EXPECT_EQ(depth, before + 1);
    // STKNAM counts from 0 and planes from 1, so the name of plane(depth) is at depth - 1.
    EXPECT_EQ(st.STKNAM[depth - 1], w);
  }
  EXPECT_EQ(plane(1)[0], 1000.0f);
  // A geometry grid that cannot be had is a failure, not a stale plane;
  // the masks without a stored grid count every point (MSG0) or none (MSG1).
  const int before = depth;
  EXPECT_EQ(word("GRDX", depth), Rc::Fail);
  EXPECT_EQ(depth, before);
  // A marker on the plane about to be pushed: if the word raised the depth without writing the
  // grid, the -7 would show.
  fill(depth + 1, -7.0f);
  ASSERT_EQ(word("MSG0", depth), Rc::Next);
  EXPECT_EQ(plane(depth)[NX * NY - 1], 1.0f);
  fill(depth + 1, -7.0f);
  ASSERT_EQ(word("MSG1", depth), Rc::Next);
  EXPECT_EQ(plane(depth)[0], 0.0f);
  EXPECT_EQ(depth, before + 2);
  // "DIST" alone: distances from the first end of the cross section.
  SECTDEF.XLAT1 = 40;
  SECTDEF.XLON1 = 100;
  depth = 0;
  // The fake latitude and longitude are 40 and 100 at every point, the same as the section's end,
  // so the distance is zero.
  ASSERT_EQ(word("DIST", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  EXPECT_NEAR(plane(1)[0], 0.0f, 1.0f);
}

TEST_F(Dispatch, StorageWords) {
  fill(1, 42.0f);
  int depth = 1;
  ASSERT_EQ(word("WSTOS07", depth), Rc::Next);
  EXPECT_EQ(depth, 0);
  // Wipes the plane so that the 42 read back can come only from the store.
  fill(1, 0.0f);
  ASSERT_EQ(word("RSTOS07", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(plane(1)[0], 42.0f);
  // A store never written pushes nothing; writing needs the grids.
  EXPECT_EQ(word("RSTOS08", depth), Rc::Fail);
  EXPECT_EQ(depth, 1);
  // A vector store takes two grids, so one on the stack is too few, and that one must stay.
  EXPECT_EQ(word("WSTOV03", depth), Rc::Fail);
  EXPECT_EQ(depth, 1);
  fill(2, 5.0f);
  depth = 2;
  ASSERT_EQ(word("WSTOV03", depth), Rc::Next);
  EXPECT_EQ(depth, 0);
  ASSERT_EQ(word("RSTOV03", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(plane(2)[0], 5.0f);
}

TEST_F(Dispatch, TooFewGridsForSectionWordsShowABox) {
  DSPSTA.XSGEOM[4] = 10.0f;  // a cross section is set up
  struct Case {
    std::string word, log, box;
  };
  // "OCR" reports under the names TANG/VTNG and "VNRM" under NORM/VNRM. The blanks and dashes
  // differ between log and box and are compared exactly.
  const Case cases[] = {
      {"XREL", "  ----------  TOO FEW ARRAY FOR XREL ----------", "---  TOO FEW ARRAY FOR XREL ---"},
      {"TANG", "  ------  TOO FEW ARRAY FOR TANG/VTNG  ------  ",
       "---  TOO FEW ARRAY FOR TANG/VTNG  ---"},
      {"OCR", "  ------  TOO FEW ARRAY FOR TANG/VTNG  ------  ",
       "---  TOO FEW ARRAY FOR TANG/VTNG  ---"},
      {"VNRM", "  ------   TOO FEW ARRAY FOR NORM/VNRM  ------ ",
       "---  TOO FEW ARRAY FOR NORM/VNRM  ---"},
      {"VECR", "  ----------  TOO FEW ARRAY FOR VECR ----------", "---  TOO FEW ARRAY FOR VECR ---"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    g_exec_display_log.clear();
    int depth = 1;
    EXPECT_EQ(word(k.word, depth), Rc::Fail);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(box(), k.box);
    EXPECT_NE(log().find(" " + k.log + "\n"), std::string::npos);
  }
  int depth = 2;
  // With two grids the same word succeeds and keeps both, so the failures above come from the
  // depth alone.
  EXPECT_EQ(word("VECR", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
}

TEST_F(Dispatch, SectionRotationWords) {
  DSPSTA.XSGEOM[0] = 0;
  DSPSTA.XSGEOM[1] = 0;
  DSPSTA.XSGEOM[2] = 0;
  DSPSTA.XSGEOM[3] = 5;  // the line runs along +y
  DSPSTA.XSGEOM[4] = 13.0f;
  // Called before each word because the rotation overwrites planes 1 and 2. The depth also has to
  // be set back to 2 after "TANG" and "NORM", which leave one plane.
  auto wind = [&] {
    fill(1, 3.0f);  // u
    fill(2, 4.0f);  // v
  };
  // Along the line: v; to the left of it: -u.
  wind();
  int depth = 2;
  ASSERT_EQ(word("XREL", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  EXPECT_NEAR(plane(1)[0], 4.0f, 1e-5f);
  EXPECT_NEAR(plane(2)[0], -3.0f, 1e-5f);
  wind();
  ASSERT_EQ(word("TANG", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  EXPECT_NEAR(plane(1)[0], 4.0f, 1e-5f);
  wind();
  depth = 2;
  // The vector forms keep both planes and set the other component to zero: "VTNG" clears the part
  // across the line, "VNRM" the part along it.
  ASSERT_EQ(word("VTNG", depth), Rc::Next);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(plane(2)[0], 0.0f);
  wind();
  ASSERT_EQ(word("NORM", depth), Rc::Next);
  EXPECT_EQ(depth, 1);
  EXPECT_NEAR(plane(1)[0], -3.0f, 1e-5f);
  wind();
  depth = 2;
  ASSERT_EQ(word("VNRM", depth), Rc::Next);
  EXPECT_EQ(plane(1)[0], 0.0f);
  EXPECT_NEAR(plane(2)[0], -3.0f, 1e-5f);
  // "EREL" only in a time section.
  wind();
  // With no time section the word is still accepted, but the wind stays as it was.
  ASSERT_EQ(word("EREL", depth), Rc::Next);
  EXPECT_EQ(plane(1)[0], 3.0f);

  // Vertical motion: the upward motion -omega in hPa/s (the fetched omega,
  // Pa/s, times -0.01) scaled by VV2CMS, the vertical scale and the digit.
  LVLTIM.NLVL = 3;
  LVLTIM.LVL[0] = "1000";
  LVLTIM.LVL[1] = " 700";
  LVLTIM.LVL[2] = " 500";
  // This is 900 * -0.01 = -9. With the fetched "VVEL" of 2, "VCR" gives -0.01 * 2 * -9 = 0.18 and
  // "VCR5" five times that, 0.9. With "OMEG" of 3, "OCR" gives 0.27 and "OCR9" 2.43.
  const float base = 900.0f * (-13.0f / 1300.0f);  // level 1
  struct Case {
    std::string word;
    float want;
  };
  const Case cases[] = {{"VCR", -0.01f * 2.0f * base},
                        {"VCR5", -0.01f * 5.0f * 2.0f * base},
                        {"OCR", -0.01f * 3.0f * base},
                        {"OCR9", -0.01f * 27.0f * base}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    wind();
    depth = 2;
    ASSERT_EQ(word(k.word, depth, 1), Rc::Next);
    EXPECT_EQ(depth, 2);
    EXPECT_NEAR(plane(1)[0], 4.0f, 1e-5f);
    EXPECT_NEAR(plane(2)[0], k.want, 1e-3f);
  }
  // A missing vertical motion leaves missing values.
  g_fields.erase("VVEL");
  wind();
  // A failed fetch of the vertical motion does not fail the word: it answers Next and the second
  // plane is filled with the missing value.
  ASSERT_EQ(word("VCR", depth), Rc::Next);
  EXPECT_EQ(plane(2)[0], 9.9E31f);
}

// Whole groups: a refusal alone ends with no data; a stand-in in plan view
// abandons the group and draws nothing.
TEST_F(Dispatch, GroupEndings) {
  GridStack gs{std::size_t{NX * NY * 40}};
  FLGST.LFIRST = false;
  ENSSTA.ISTUFC = 0;
  MSKSTAT = {};
  LSECTMOD = LSectModBlock{};
  {
    Group g({"IPVO"});
    // Status 11 comes back both for this refusal and for the failing routine below, so the box,
    // the prompt and the log are what tell the two apart.
    EXPECT_EQ(run_group(g, gs, NX, NY), 11);

    EXPECT_EQ(EXECST.CPROMPT.trimmed(), "NO DATA FOR CNTR/VCTR");
    EXPECT_EQ(box(), "UNABLE TO CALCULATE ISENTROPIC \rPOTENTIAL VORTICITY ON \rNON-ISENTROPIC LAYERS");
  }
  g_diag_hooks.reset();
  // Cleared so that the search for "DOQCON" below sees only the calls of the second group.
  g_exec_display_log.clear();
  {
    Group g({"THTE"});
    EXPECT_EQ(run_group(g, gs, NX, NY), 11);
    for (const auto& c : logged_calls()) EXPECT_NE(c, "DOQCON");
    EXPECT_NE(log().find(" THETAE NOT AVAILABLE\n"), std::string::npos);
  }
}

}  // namespace

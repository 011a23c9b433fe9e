// The flag setter: number words, label formats, display options, levels,
// hours, layers and trailing options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cfgfil.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "common/sectdef.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "executor/recognisers.h"
#include "support/exec_recorder.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// FLGSET leaves its results in global blocks, so the tests offer a word and then read those
// blocks. SetUp puts back the ones that would carry over from an earlier test. COLTAB, IOPTDQ and
// SHRLYR are not among them, so a test that depends on their starting value sets it itself. Within
// one test the state builds up from offer to offer.
struct Flg : ::testing::Test {
  GridStack st{std::size_t{64}};
  std::vector<Item> items;
  std::vector<char> delims;
  void SetUp() override {
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    FLGST = FlgState{};
    // With LFIRST still set, the first call would go for the level list of the open file and could
    // end the group, as FlgFirstCall shows. Clearing it lets the hand-made list below stand in.
    FLGST.LFIRST = false;
    // Level names are four characters, right-justified. LevelWords relies on this list: "2M" is
    // taken as a level, while "10M", which is not listed, is not.
    FLGST.known = {Name4(" SFC"), Name4("  2M")};
    DSPSET = DspSetBlock{};
    CONINT = ConIntBlock{};
    CNTSET = CntSetBlock{};
    CFGFIL.ICNTMODE = 0;
    CFGFIL.CCFGNAM = "NULL";
    GRIDHDR.LEVEL = " 500";
    GRIDHDR.FHR = 0;
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
    // Plan view. With ITIMST at 2 a level word goes to LVLTIM.LVLCUR and leaves GRIDHDR.LEVEL
    // alone, which would upset most level checks here.
    SECTDEF.ICRSST = SECTDEF.ITIMST = 1;
    ENSPRBLTY = false;
  }
  // A test that sets up a section leaves plan view behind it.
  void TearDown() override { SECTDEF = SectDefBlock{}; }
  // Offer item i (1-based) of the words; returns the flag status.
  Rc offer(std::vector<std::string> words, int i = 0, std::int16_t depth = 0, int* skip = nullptr) {
    items.assign(words.begin(), words.end());
    delims.assign(words.size(), ' ');
    // Padded to 50 entries as DOIT's callers do, so looking at words after item i stays inside the
    // vectors.
    items.resize(50);
    delims.resize(50, ' ');
    // An i of 0 means the last word, which is where a group starts, since items are worked from
    // right to left.
    if (i == 0) i = static_cast<int>(words.size());
    int sk = 0;
    Rc r = FLGSET(st, 2, 2, depth, items, delims, i, sk);
    if (skip) *skip = sk;
    return r;
  }
};

// A signed digit after the interval is a power of ten: "CI+2" is 100, "C5-1" is 5 x 0.1 = 0.5 and
// "C5+2" is 500. Unreadable intervals such as "CIXX" give 0. Bounds differ: "L-5" is -5, but the
// four-character "LT-5" reads as 1.0E-5. The values of plus and minus 9.0E31 mean no bound.
TEST_F(Flg, IntervalAndBoundWords) {
  struct {
    const char* w;
    float cint, vmn, vmx;
  } rows[] = {
      {"CI05", 5.0f, -9.0E31f, 9.0E31f},  {"CIN3", 3.0f, -9.0E31f, 9.0E31f},
      {"CI.5", 0.5f, -9.0E31f, 9.0E31f},  {"CI+2", 100.0f, -9.0E31f, 9.0E31f},
      {"C5-1", 0.5f, -9.0E31f, 9.0E31f},  {"CIXX", 0.0f, -9.0E31f, 9.0E31f},
      {"C100", 100.0f, -9.0E31f, 9.0E31f}, {"C5+2", 500.0f, -9.0E31f, 9.0E31f},
      {"CI-1", 0.1f, -9.0E31f, 9.0E31f},  {"C10", 0.0f, -9.0E31f, 9.0E31f},
      {"G-10", 7.0f, -10.0f, 9.0E31f},    {"GT1A", 7.0f, -9.0E31f, 9.0E31f},
      {"G-ZZ", 7.0f, 9.0E31f, 9.0E31f},   {"GT32", 7.0f, 32.0f, 9.0E31f},
      {"L-05", 7.0f, -9.0E31f, -5.0f},    {"LT-5", 7.0f, -9.0E31f, 1.0E-5f},
      // bounds no four-character form reads: the number written
      {"L-5", 7.0f, -9.0E31f, -5.0f},     {"G-5", 7.0f, -5.0f, 9.0E31f},
      {"G5", 7.0f, 5.0f, 9.0E31f},        {"L7", 7.0f, -9.0E31f, 7.0f},
      {"GT7", 7.0f, 7.0f, 9.0E31f},       {"LT-50", 7.0f, -9.0E31f, -50.0f},
      {"G-100", 7.0f, -100.0f, 9.0E31f},  {"G5400", 7.0f, 5400.0f, 9.0E31f},
  };
  for (const auto& r : rows) {
    // The 7 is a marker: G and L words must leave it alone, and C words must replace it.
    DSPSET.CINTRQ = 7.0f;
    CONINT = ConIntBlock{};
    EXPECT_EQ(offer({"TEMP", r.w}), Rc::Applied) << r.w;
    EXPECT_FLOAT_EQ(DSPSET.CINTRQ, r.w[0] == 'C' ? r.cint : 7.0f) << r.w;
    EXPECT_FLOAT_EQ(CONINT.VMN, r.vmn) << r.w;
    EXPECT_FLOAT_EQ(CONINT.VMX, r.vmx) << r.w;
  }
  // Values other than the defaults, so that the X words are seen to reset them.
  CONINT.VMN = 3;
  CONINT.VMX = 4;
  DSPSET.CINTRQ = 5;
  EXPECT_EQ(offer({"CINX"}), Rc::Applied);
  EXPECT_EQ(offer({"GTXX"}), Rc::Applied);
  EXPECT_EQ(offer({"LTXX"}), Rc::Applied);
  EXPECT_EQ(DSPSET.CINTRQ, 0.0f);
  EXPECT_EQ(CONINT.VMN, -9.0E31f);
  EXPECT_EQ(CONINT.VMX, 9.0E31f);
  // "CINH" is a field unless an ensemble probability file is open.
  EXPECT_EQ(offer({"CINH"}), Rc::NotMine);
}

// LBLOPT packs two things: the hundreds hold a signed power and the last two digits a second
// number. "DM+2" gives 200 and "SC+2" the opposite sign, -200. A zero power is stored as 9900.
// "MOD5" replaces only the last two digits, 200 to 250 or -9912 to -9950, and "SCL3" only the
// power, 250 to -350. "3DGT" fills in 3 over 0 but leaves a 5 in place.
TEST_F(Flg, LabelFormatSequences) {
  struct {
    int from;
    const char* w;
    int to;
  } rows[] = {{0, "3DGT", 3},     {5, "3DGT", 5},      {3, "DM+2", 200},  {3, "SC+2", -200},
              {3, "SC-2", 200},   {3, "DM-2", -200},   {3, "DM+0", 9900}, {3, "DM02", 200},
              {-9912, "MOD5", -9950}, {200, "MOD5", 250}, {250, "SCL3", -350}};
  for (const auto& r : rows) {
    CNTSET.LBLOPT = r.from;
    EXPECT_EQ(offer({"TEMP", r.w}), Rc::Applied) << r.w;
    EXPECT_EQ(CNTSET.LBLOPT, r.to) << r.w << " from " << r.from;
  }
}

TEST_F(Flg, WaitsLineWidthAndPatterns) {
  offer({"5SEC"});
  offer({"20SE"});
  ASSERT_EQ(g_exec_display_log.size(), 2u);
  EXPECT_EQ(g_exec_display_log[0].text, "5");
  EXPECT_EQ(g_exec_display_log[1].text, "20");
  IOPTDQ = 1;
  EXPECT_EQ(offer({"LNW3"}), Rc::Applied);
  EXPECT_EQ(IOPTDQ, 3);
  // A width of 0 or a letter is still consumed as a flag word, but the earlier width of 3 stays.
  EXPECT_EQ(offer({"LNW0"}), Rc::Applied);
  EXPECT_EQ(offer({"LNWA"}), Rc::Applied);
  EXPECT_EQ(IOPTDQ, 3);
  // The order matters: a word's place in this list is the ILINPAT number it must select.
  const char* pats[] = {"LINE",   "DOTS",   "DASH",     "LDSH",   "DDSH",    "MDASH",
                        "LSDASH", "LSSSDASH", "LDASHD", "LDASHDD", "MDASHDDD"};
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(offer({pats[k]}), Rc::Applied);
    EXPECT_EQ(COLTAB.ILINPAT, k) << pats[k];
  }
  // Put back by hand, because SetUp does not reset COLTAB.
  COLTAB.ILINPAT = 0;
  EXPECT_EQ(offer({"BARB"}), Rc::Applied);
  EXPECT_EQ(DSPSET.IVSTYL, 1);
  EXPECT_EQ(offer({"STRM"}), Rc::Applied);
  EXPECT_EQ(DSPSET.IVSTYL, 2);
}

TEST_F(Flg, ContourModes) {
  // Item 1 is offered and the configuration name is read from the word after it.
  EXPECT_EQ(offer({"CTFC", "CFCWARM"}, 1), Rc::Applied);
  EXPECT_EQ(CFGFIL.ICNTMODE, 4);
  EXPECT_EQ(CFGFIL.CCFGNAM.trimmed(), "CFCWARM");
  EXPECT_TRUE(g_exec_display_log.empty());
  EXPECT_EQ(offer({"CTFC", "NOSCALE"}, 1), Rc::Applied);
  EXPECT_TRUE(g_exec_display_log.empty());
  // An unknown name is passed over quietly after "CTFC" but brings a message box after "CTLG". The
  // mode still changes, and the name loaded before is kept.
  EXPECT_EQ(offer({"CTLG", "NOSCALE"}, 1), Rc::Applied);
  EXPECT_EQ(CFGFIL.ICNTMODE, 2);
  ASSERT_EQ(g_exec_display_log.size(), 1u);
  EXPECT_EQ(g_exec_display_log[0].what, "MESSAGEBOX");
  EXPECT_EQ(CFGFIL.CCFGNAM.trimmed(), "CFCWARM");
  EXPECT_EQ(offer({"CTLN"}), Rc::Applied);
  EXPECT_EQ(CFGFIL.ICNTMODE, 1);
  EXPECT_EQ(offer({"CTFG"}), Rc::Applied);
  EXPECT_EQ(CFGFIL.ICNTMODE, 5);
  EXPECT_EQ(offer({"CFGHOT"}), Rc::Applied);
}

TEST_F(Flg, LevelWords) {
  for (const char* w : {"850", "1000", "I300", "H010", "PV15", "P+10", "E330", "0000", "100M", "2M"}) {
    // A value no word produces, so a level that was not written shows up.
    GRIDHDR.LEVEL = "XXXX";
    EXPECT_EQ(offer({"TEMP", w}), Rc::Applied) << w;
    EXPECT_EQ(GRIDHDR.LEVEL.view(), w == std::string("0000") ? " SFC" : rjust(w, 4)) << w;
  }
  // Words that resemble levels but are not. Some, like "F012", are taken as another flag, so the
  // status may be either; what counts is that the level stays.
  for (const char* w : {"EX10", "LG10", "F012", "10M", "TEMP", "HGHT", "UREL", "PVCT"}) {
    GRIDHDR.LEVEL = " 500";
    Rc r = offer({"TEMP", w});
    EXPECT_TRUE(r == Rc::NotMine || GRIDHDR.LEVEL == " 500") << w;
    EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500") << w;
  }
  // In a time section the level stays but LVLCUR takes the working level.
  SECTDEF.ITIMST = 2;
  offer({"TEMP", "700"});
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
  EXPECT_EQ(LVLTIM.LVLCUR.view(), " 700");
}

TEST_F(Flg, ForecastHoursAndModes) {
  struct {
    const char* w;
    int h;
  } rows[] = {{"INIT", 0}, {"ANAL", -1}, {"GUES", -3}, {"GES6", -6}, {"F012", 12}};
  for (const auto& r : rows) {
    // Both start at other values, because an hour word must set the hour and also return TIMOPT to
    // 0.
    GRIDHDR.FHR = 99;
    GRIDHDR.TIMOPT = 4;
    EXPECT_EQ(offer({"TEMP", r.w}), Rc::Applied) << r.w;
    EXPECT_EQ(GRIDHDR.FHR, r.h) << r.w;
    EXPECT_EQ(GRIDHDR.TIMOPT, 0);
  }
  EXPECT_EQ(offer({"LDIF"}), Rc::Applied);
  EXPECT_EQ(GRIDHDR.LYROPT, 4);
  EXPECT_EQ(offer({"LEVL"}), Rc::Applied);
  EXPECT_EQ(GRIDHDR.LYROPT, 0);
  EXPECT_EQ(offer({"TTOT"}), Rc::Applied);
  EXPECT_EQ(GRIDHDR.TIMOPT, 6);
  // The two digits are the bottom and top in kilometres, stored in metres: "16KM" is 1000 to 6000.
  // "00KM" would have no depth, so its top becomes 500.
  EXPECT_EQ(offer({"03KM"}), Rc::Applied);
  EXPECT_EQ(SHRLYR.IBOT, 0);
  EXPECT_EQ(SHRLYR.ITOP, 3000);
  offer({"00KM"});
  EXPECT_EQ(SHRLYR.ITOP, 500);
  offer({"16KM"});
  EXPECT_EQ(SHRLYR.IBOT, 1000);
  EXPECT_EQ(SHRLYR.ITOP, 6000);
}

TEST_F(Flg, TrailingOptions) {
  int skip = -1;
  // The last operand is offered, and FLGSET looks back for the option word. The skip counts the
  // further items used up: with "24" offered, "12" and "SFHS" make 2. The result is EndGroup when
  // the option began the group, and Applied when an item such as "TEMP" is still to come.
  EXPECT_EQ(offer({"SFHS", "12", "24"}, 3, 0, &skip), Rc::EndGroup);
  EXPECT_EQ(skip, 2);
  EXPECT_EQ(GRIDHDR.FHRS[0], 12);
  EXPECT_EQ(GRIDHDR.FHRS[1], 24);
  EXPECT_EQ(offer({"TEMP", "SFHS", "6", "18"}, 4, 1, &skip), Rc::Applied);
  EXPECT_EQ(skip, 2);
  EXPECT_EQ(GRIDHDR.FHRS[0], 6);
  EXPECT_EQ(offer({"SLVL", "700"}, 2, 0, &skip), Rc::EndGroup);
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 700");
  EXPECT_EQ(offer({"TEMP", "WSFL", "0", "50"}, 4, 0, &skip), Rc::Applied);
  EXPECT_EQ(WNDFLT[2], 0.0f);
  EXPECT_EQ(WNDFLT[3], 50.0f);
  EXPECT_EQ(offer({"TEMP", "CNSM", "3"}, 3, 0, &skip), Rc::Applied);
  EXPECT_EQ(CNTSET.NSMTH, 3);
  EXPECT_EQ(offer({"TEMP", "LAYR", "850", "500"}, 4, 0, &skip), Rc::Applied);
  EXPECT_EQ(GRIDHDR.LAYER[0].view(), " 850");
  EXPECT_EQ(GRIDHDR.LAYER[1].view(), " 500");
  // Item 1 "SLVL" alone asks; no answer cancels the item.
  GRIDHDR.LEVEL = " 500";
  EXPECT_EQ(offer({"SLVL"}, 1), Rc::EndGroup);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
}

TEST_F(Flg, SwitchesAndColours) {
  EXPECT_EQ(offer({"EAVG"}), Rc::Applied);
  EXPECT_EQ(offer({"PMSV"}), Rc::Applied);
  EXPECT_EQ(offer({"STOF"}), Rc::Applied);
  EXPECT_EQ(VERTXT.ISTATX, 0);
  EXPECT_EQ(offer({"CNUM", "120"}, 2), Rc::EndGroup);
  EXPECT_EQ(CNTSET.CNUM, 120);
  DSPSET.IFRAME = 3;
  COLTAB.ICURCLR = 0;
  // The last character picks the colour: "0" stands for 10 and letters run on to "Z" for 35.
  // Choosing a colour also takes IFRAME from 3 to 2.
  EXPECT_EQ(offer({"CLR0"}), Rc::Applied);
  EXPECT_EQ(COLTAB.ICURCLR, 10);
  EXPECT_EQ(DSPSET.IFRAME, 2);
  offer({"CLRZ"});
  EXPECT_EQ(COLTAB.ICURCLR, 35);
  EXPECT_EQ(offer({"CXYZ"}), Rc::NotMine);
  EXPECT_EQ(offer({"BOGUS"}), Rc::NotMine);
}

// Works without the Flg fixture, so the first-call flag is still set. The same word is offered
// twice: the first call ends the group over the level list, and the second, with that step behind
// it, applies "LINE" normally.
TEST(FlgFirstCall, MissingCurrlevEndsTheGroupOnce) {
  zvtest::ProgDir pd;
  FLGST = FlgState{};
  GridStack st{std::size_t{16}};
  std::vector<Item> items{Item("LINE")};
  std::vector<char> delims{' '};
  std::int16_t depth = 0;
  int skip = 0;
  EXPECT_EQ(FLGSET(st, 2, 2, depth, items, delims, 1, skip), Rc::EndGroup);
  EXPECT_EQ(FLGSET(st, 2, 2, depth, items, delims, 1, skip), Rc::Applied);
}

// The index is held between 1 and 16, so "BKG0" gives 1 and "BKGZ" gives 16, unlike the CLR words,
// where they mean 10 and 35.
TEST_F(Flg, BackgroundColourWordsSelectTheirColour) {
  COLTAB.ICURCLR = 0;
  COLTAB.ILINPAT = 0;
  EXPECT_EQ(offer({"BKG3"}), Rc::Applied);
  EXPECT_EQ(COLTAB.ICLRIDX, 3);
  EXPECT_EQ(offer({"BKG0"}), Rc::Applied);
  EXPECT_EQ(COLTAB.ICLRIDX, 1);
  EXPECT_EQ(offer({"BKGZ"}), Rc::Applied);
  EXPECT_EQ(COLTAB.ICLRIDX, 16);
}

}  // namespace

/*
 * Checks the field listing that MGRDLST builds for one forecast hour and shows page by page on the
 * panel or as one text in a dialog. Each test writes a file, opens it, sets the panel rows and
 * hour through set_state and then calls MGRDLST. The lines are read back from listing_lines, while
 * hooks record the screen clears, prompts and dialog text. The file must be open before the
 * listing is asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/cmdstate.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_files.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "data/listing.h"
#include "test_v12_fixture.h"
#include "tools/qdxsample.h"

using namespace zv;
using zvtest::V12Fixture;

namespace {

// 12 parameters at 3 levels at hour 0 (36 pairs), one at hour 6.
void many(V12Fixture& fx) {
  // Hour 0 gets ALAT, 11 names at two levels and the same 11 at the surface: 1 + 22 + 11 = 34
  // pairs.
  fx.add12("ALAT", " SFC", 0);
  const char* names[] = {"TEMP", "HGHT", "UGRD", "VGRD", "RELH", "OMEG", "SPFH", "ABSV", "CLWM", "TKEN", "VVEL"};
  for (const char* n : names)
    for (const char* l : {" 850", " 500"}) fx.add12(n, l, 0);
  for (const char* n : names) fx.add12(n, " SFC", 0);
  fx.add12("PRES", " SFC", 6);
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(fx.write_v2("23010100.V2G"), "");
  ASSERT_EQ(V12Fixture::open12("23010100.V2G"), 0) << fx.log();
}

// Plays the panel and the user: it counts clears and prompts and hands out the prepared answers.
// The hooks hold a pointer to this object, so the destructor has to reset them before it goes
// away.
struct Screen {
  int clears = 0, prompts = 0;
  std::vector<std::string> rows;
  std::vector<std::string> answers;
  std::size_t next = 0;
  Screen() {
    g_file_hooks.clrscrn = [this] { ++clears; };
    g_file_hooks.getcommand = [this] {
      ++prompts;
      // Once the answers are used up the reply is empty, which turns to the next page.
      return next < answers.size() ? answers[next++] : std::string();
    };
    g_data_hooks.wtqdxln = [this](int, std::string_view t) { rows.emplace_back(t); };
  }
  ~Screen() {
    g_file_hooks.reset();
    g_data_hooks.reset();
  }
};

// Clears the flags that select another kind of listing, so a test that wants LSTFLG or LCHGFIL
// must set it after this call.
void set_state(int rows, int fhr) {
  SCRPRM.NROWS = rows;
  GRIDHDR.FHR = static_cast<std::int16_t>(fhr);
  IFHRCUR = static_cast<std::int16_t>(fhr);
  LSTFLG = LAUTOMODE = LCHGFIL = false;
  LNEWFIL = false;
}

}  // namespace

TEST(Listing, PagesOfThePanelSize) {
  V12Fixture fx;
  many(fx);
  // A page has 17 lines fewer than the panel has rows, and at least one: 20 gives 3, 40 gives 23.
  set_state(20, 0);  // pages of 3 lines, runs of 24 pairs
  Screen sc;
  int st = -1;
  MGRDLST(st);
  EXPECT_EQ(st, 0);
  const auto& l = listing_lines();
  // 3 header lines; 34 pairs: a run of 24 (5 lines) and one of 10 (2 lines).
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], pad(" V:ZRV-V6.29-T--GRID FILE 1 (FIL1) --> 23010100.V2G", 79));
  EXPECT_EQ(l[1], " MODEL=SYNA FROM 2023/01/01/00    LISTING FOR FHR=   0");
  EXPECT_EQ(l[3].substr(0, 28), " ABSV      500 CLWM      500");
  // Five pairs of 14 characters fill a line, so a run of 24 ends with a line of four and the next
  // run starts on a new one.
  EXPECT_EQ(l[7].size(), 4u * 14u);  // the line that ends the first run
  EXPECT_EQ(sc.clears, 4);
  // Ten lines make pages of 3, 3, 3 and 1; the prompt comes between pages and not after the last.
  EXPECT_EQ(sc.prompts, 3);
  EXPECT_FALSE(std::filesystem::exists(fx.dir.at("TEMP.DAT")));
  EXPECT_FALSE(LSTLINFLG);
}

TEST(Listing, StopAnswerAndSmallPanels) {
  V12Fixture fx;
  many(fx);
  {
    set_state(20, 0);
    Screen sc;
    sc.answers = {"x"};
    int st = -1;
    // The answer after the first page ends the display, so nothing more is cleared or asked.
    MGRDLST(st);
    EXPECT_EQ(sc.clears, 1);
    EXPECT_EQ(sc.prompts, 1);
  }
  {
    set_state(10, 0);  // the page formula gives -7: one line a page
    EXPECT_EQ(listing_page_lines(10), 1);
    Screen sc;
    int st = -1;
    MGRDLST(st);
    EXPECT_EQ(sc.clears, static_cast<int>(listing_lines().size()));
  }
}

TEST(Listing, DialogTextAndChangeOfFile) {
  V12Fixture fx;
  many(fx);
  set_state(50, 6);
  LSTFLG = true;
  std::string shown;
  g_file_hooks.listing_dialog = [&](std::string_view t) { shown = t; };
  int st = -1;
  MGRDLST(st);
  EXPECT_EQ(listing_lines().size(), 4u);
  // The dialog text has no line breaks: each line takes exactly 74 characters, so the fourth
  // starts at 3 * 74.
  EXPECT_EQ(shown.size(), 4u * 74u);
  EXPECT_EQ(shown.substr(3 * 74, 14), " PRES      SFC");
  LSTFLG = false;
  // a change of file lists the same fields of the hour
  LCHGFIL = true;
  MGRDLST(st);
  EXPECT_EQ(listing_dialog_text(), shown);
  LCHGFIL = false;
  // an hour without fields says so
  set_state(50, 18);
  LSTFLG = true;
  MGRDLST(st);
  LSTFLG = false;
  ASSERT_EQ(listing_lines().size(), 4u);
  EXPECT_EQ(listing_lines()[3], " NO FIELD IN THE FILE AT FHR=  18");
  g_file_hooks.reset();
}

TEST(Listing, EnsembleDescriptions) {
  V12Fixture fx;
  fx.s12.ens = true;
  fx.add12("ALAT", " SFC", 0);
  fx.add12("APCP", " SFC", 6);
  // add12 appends to f12, so back() is the field just added.
  fx.f12.back().probcode = 3;
  fx.f12.back().upper = 25.0f;
  fx.f12.back().lower = 2.5f;
  fx.add12("TMPP", " 850", 6);
  fx.f12.back().probcode = 7;
  ASSERT_EQ(fx.write_v2("23010100.ENS"), "");
  ASSERT_EQ(V12Fixture::open12("23010100.ENS"), 0);
  set_state(20, 6);
  Screen sc;
  int st = -1;
  MGRDLST(st);
  const auto& l = listing_lines();
  ASSERT_EQ(l.size(), 5u);
  // The limits are printed lower first, though the upper one is set first above; code 7 on the
  // next line gets no description.
  EXPECT_EQ(l[3], " APCP     SFC - Prob event between lower/upper limits     2.5000   25.0000");
  EXPECT_EQ(l[4], " TMPP 850");
  // Five lines stay on one page, although 20 rows give the plain listing pages of 3.
  EXPECT_EQ(sc.clears, 1);  // one page
}

TEST(Listing, SampleRun) {
  V12Fixture fx;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  qdxsample::make(fx.dir.path(), layout, fields);
  ASSERT_EQ(qdxw::write(layout, fields), "");
  ASSERT_EQ(V12Fixture::open12("26121200.SYN"), 0) << fx.log();
  for (int hour : {0, 24}) {
    set_state(40, hour);  // pages of 23 lines
    Screen sc;
    int st = -1;
    MGRDLST(st);
    const auto& l = listing_lines();
    ASSERT_GT(l.size(), 4u);
    std::string body;
    // Skips the three header lines, so that only field lines can match.
    for (std::size_t i = 3; i < l.size(); ++i) body += l[i];
    EXPECT_NE(body.find(" TEMP      500"), std::string::npos);
    EXPECT_NE(body.find(" HGHT     1000"), std::string::npos);
    EXPECT_NE(l[1].find("LISTING FOR FHR=" + std::string(hour < 10 ? "   " : "  ") + std::to_string(hour)),
              std::string::npos);
    // Rounds up to whole pages: 24 lines give (24 + 22) / 23 = 2.
    EXPECT_EQ(sc.clears, static_cast<int>((l.size() + 22) / 23));
  }
}

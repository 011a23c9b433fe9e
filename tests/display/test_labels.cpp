// Label files, title labels, the status line and the text rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cntset.h"
#include "common/scrprm.h"
#include "kit/kit.h"
#include "common/datafile.h"
#include "common/hooks_product.h"
#include "common/dspopts.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/lblsta.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "display/labels.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"
#include "support/progdir.h"

namespace {

using namespace zv;

const char* const USR =
    "\"MY TITLE, TOO\"\n2\n3\n4\n5\n6\n"
    "850 700 500 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
    "50 100 180 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n";

struct LabelFixture : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    LBLSTA = LblStaBlock{};
    LBLSTAT = LblStatBlock{};
    GRIDHDR = GridHdrBlock{};
    FILINF = FilInfBlock{};
    CNTSET = CntSetBlock{};
    VERTXT = VerTxtBlock{};
    SECTDEF = SectDefBlock{};
    GRDSUB = GrdSubBlock{};
    label_saved() = LabelValues{};
    label_pending() = false;
    pd.write_text("USER/ZORVLBL.USR", USR);
    int ierr = -1;
    LBINIT(ierr);
    ASSERT_EQ(ierr, 0);
  }
  void TearDown() override {
    close_label_files();
    runlog_close();
  }
  // Texts of the lines of the page whose header is rec.
  std::vector<std::string> page_lines(int rec) {
    std::vector<std::string> out;
    LabelPageHead h;
    if (!label_page_head(rec, h)) return out;
    for (int k = 1; k <= h.nlines; ++k) {
      int len = 0;
      std::string t;
      label_line(rec + k, len, t);
      out.push_back(len < 0 ? std::string("<placeholder>") : t.substr(0, static_cast<std::size_t>(len)));
    }
    return out;
  }
  // The page drawn for one label request (code on line) after a grid whose
  // label record is rec.
  std::vector<std::string> request_page(const char* rec, const char* code, int line) {
    LBLSTAT.IITEM = 1;
    LBLSTAT.NITEM = 2;
    std::vector<Item> items = {Item("TEMP"), Item("850")};
    std::vector<char> dl = {' ', ' '};
    lblgrid_append(rec);
    LBLSTA.LBLGRD = true;
    LBLSTA.NLBLRQ = 1;
    LBLSTA.LBLCOD[0] = code;
    LBLSTA.LBLNUM[0] = static_cast<std::int16_t>(line);
    LabelStoreHead h;
    label_store_head(h);
    const int page = h.start;
    WRTLBL(1, items, dl);
    return page_lines(page);
  }
};

TEST_F(LabelFixture, UserFileGivesTitleAndFlightLevels) {
  EXPECT_EQ(LBLSTA.CTITLE.trimmed(), "MY TITLE, TOO");
  EXPECT_EQ(LBLSTA.NLBTTL, 13);
  ASSERT_EQ(LBLSTA.NFLLST, 3);
  EXPECT_EQ(LBLSTA.FLPRES[0].view(), " 850");
  EXPECT_EQ(LBLSTA.FLLEVL[0].trimmed(), "050");
  EXPECT_EQ(LBLSTA.FLLEVL[2].trimmed(), "180");
  LabelStoreHead h;
  ASSERT_TRUE(label_store_head(h));
  EXPECT_EQ(h.start, 2);
  EXPECT_EQ(h.prev, 0);
  EXPECT_EQ(h.npages, 1);
}

TEST_F(LabelFixture, MissingUserFileFails) {
  close_label_files();
  std::remove(pd.at("USER/ZORVLBL.USR").c_str());
  int ierr = 0;
  LBINIT(ierr);
  EXPECT_EQ(ierr, 1);
}

TEST_F(LabelFixture, LineThreeOnEmptyPageWritesPlaceholders) {
  bool close = false;
  int ierr = 0;
  SAVLBL(3, 1, "ABC", false, close, ierr);
  EXPECT_EQ(ierr, 0);
  auto l = page_lines(2);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "<placeholder>");
  EXPECT_EQ(l[1], "<placeholder>");
  EXPECT_EQ(l[2], " ABC");
  // appended after four blanks; without the append switch the line stays
  SAVLBL(3, 1, "DEF", true, close, ierr);
  SAVLBL(3, 1, "GHI", false, close, ierr);
  l = page_lines(2);
  EXPECT_EQ(l[2], " ABC    DEF");
}

TEST_F(LabelFixture, ClosingPagesAndCopyingOnce) {
  bool close = true;
  int ierr = 0;
  SAVLBL(0, 0, "", false, close, ierr);  // no lines: the page stays open
  LabelStoreHead h;
  ASSERT_TRUE(label_store_head(h));
  EXPECT_EQ(h.start, 2);
  EXPECT_EQ(h.npages, 1);
  close = false;
  SAVLBL(1, 2, "ONE", false, close, ierr);
  SAVLBL(2, 2, "TWO", false, close, ierr);
  close = true;
  SAVLBL(0, 0, "", false, close, ierr);
  EXPECT_FALSE(close);
  ASSERT_TRUE(label_store_head(h));
  EXPECT_EQ(h.start, 5);
  EXPECT_EQ(h.prev, 2);
  EXPECT_EQ(h.npages, 2);
  LabelPageHead p;
  ASSERT_TRUE(label_page_head(2, p));
  EXPECT_EQ(p.next, 5);
  EXPECT_EQ(p.nlines, 2);
  EXPECT_EQ(p.row0, 2);
  // SVGLBL copies the closed page once
  int copies = 0;
  g_display_hooks.page_label_start = [&](int n, int row) {
    EXPECT_EQ(n, 2);
    EXPECT_EQ(row, 2);
    ++copies;
  };
  SVGLBL();
  SVGLBL();
  g_display_hooks.reset();
  EXPECT_EQ(copies, 1);
  ASSERT_TRUE(label_store_head(h));
  EXPECT_EQ(h.prev, -2);
  // GETLBL walks the pages
  int imode = 1, row0 = 0;
  bool llast = false, lend = false, lgot = false;
  std::int16_t ipage = 0;
  std::string text;
  GETLBL(imode, row0, llast, lend, lgot, ipage, text);
  EXPECT_TRUE(lgot);
  EXPECT_EQ(row0, 2);
  EXPECT_EQ(std::string(rtrim(text)), " ONE");
  GETLBL(imode, row0, llast, lend, lgot, ipage, text);
  EXPECT_TRUE(lend);
  EXPECT_EQ(std::string(rtrim(text)), " TWO");
}

TEST_F(LabelFixture, ScreenTextQueue) {
  STMPLBL(2, "HELLO WORLD   ");
  STMPLBL(4, "SECOND");
  std::int16_t imode = 1;
  int iline = 0;
  std::string t;
  GTMPLBL(imode, iline, t);
  EXPECT_EQ(imode, 0);
  EXPECT_EQ(iline, 2);
  EXPECT_EQ(t, "HELLO WORLD");
  GTMPLBL(imode, iline, t);
  EXPECT_EQ(imode, -1);
  EXPECT_EQ(iline, 4);
  EXPECT_EQ(t, "SECOND");
  imode = 1;
  GTMPLBL(imode, iline, t);
  EXPECT_EQ(imode, -2);  // the queue was emptied
}

TEST_F(LabelFixture, StatisticsValues) {
  EXPECT_EQ(stat_value(5155.743f), "  5155.74");
  EXPECT_EQ(stat_value(-14.04f), "   -14.04");
  EXPECT_EQ(stat_value(123456.0f), " 1.23E+05");
  EXPECT_EQ(stat_value(-12345.0f), "-1.23E+04");
  EXPECT_EQ(stat_value(0.05f), " 5.00E-02");
  EXPECT_EQ(stat_value(0.0f), "     0.00");
  CNTSET.AM = 1;
  CNTSET.AX = 2;
  CNTSET.AMEN = 1.5f;
  CNTSET.SDEV = 0.5f;
  EXPECT_EQ(statistics_line(), "V:ZRV-V6.29-T--N/X/MN/SD=     1.00     2.00     1.50     0.50");
  // a negative value in exponent form fills its field: set apart by a blank
  CNTSET.AM = -0.53f;
  CNTSET.AX = 0.53f;
  CNTSET.AMEN = -0.0172f;
  CNTSET.SDEV = 0.24f;
  EXPECT_EQ(statistics_line(), "V:ZRV-V6.29-T--N/X/MN/SD=    -0.53     0.53 -1.72E-02     0.24");
  CNTSET.AM = -2.5e-5f;
  CNTSET.AX = 3.1e-5f;
  CNTSET.AMEN = -1.0e-6f;
  CNTSET.SDEV = 8.0e-6f;
  EXPECT_EQ(statistics_line(), "V:ZRV-V6.29-T--N/X/MN/SD=-2.50E-05 3.10E-05 -1.00E-06 8.00E-06");
}

TEST_F(LabelFixture, LevelAndLayerRequests) {
  auto run = [&](const char* rec, const char* code, int line) { return request_page(rec, code, line); };
  auto l = run("   0 -999  850 -999    1", "LPL", 1);
  ASSERT_GE(l.size(), 1u);
  EXPECT_EQ(l[0], " LEVEL=850");  // the default line 1 does not overwrite it
  l = run("   0 -999  850  500    1", "LPL", 4);
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[3], " LAYER=850/500");
  l = run("   0 -999  850 -999    1", "LFL", 4);
  EXPECT_EQ(l[3], " FL 050 (850 hPa)");
  l = run("   0 -999  925 -999    1", "LFL", 4);
  EXPECT_EQ(l[3], " NO FLIGHT LEVEL AVAILABLE");
}

// Valid-time and run-time labels of a run of 12 UTC Thursday 10 December 2026:
// an analysis (hour -1) and a first guess (negative hours) are named as such.
TEST_F(LabelFixture, TimeRequestsNameAnalysisAndGuess) {
  FILINF.IRUNYR = 2026;
  FILINF.IRUNMO = 12;
  FILINF.IRUNDY = 10;
  FILINF.IRUNHR = 12;
  struct Case {
    const char* rec;
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {"  -1 -999  850 -999    1", "LTM", " VT ANALYSIS 12 UTC 10 DEC 2026"},
      {"  -6 -999  850 -999    1", "LTM", " VT 6H GUESS 12 UTC 10 DEC 2026"},
      {"  -3 -999  850 -999    1", "LTM", " VT 3H GUESS 12 UTC 10 DEC 2026"},
      {" -12 -999  850 -999    1", "LTM", " VT *H GUESS 12 UTC 10 DEC 2026"},
      {"   0 -999  850 -999    1", "LTM", " VT 12 UTC THU 10 DEC 2026"},
      {"  24 -999  850 -999    1", "LTM", " VT 12 UTC FRI 11 DEC 2026"},
      {"  -1   24  850 -999    1", "LTM", " VT ANALYSIS 12 UTC 10 DEC 2026-12 UTC FRI 11 DEC 2026"},
      {"  36 -999  850 -999    1", "LFD", " From 12 UTC 10 DEC 2026"},
      {"  36 -999  850 -999    1", "LLN", "  36HR FORECAST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " after " + c.rec);
    auto l = request_page(c.rec, c.code, 4);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[3], c.text);
  }
}

TEST_F(LabelFixture, DefaultLinesAndLnd) {
  GRIDHDR.IMODEL = "SYNA";
  GRIDHDR.LEVEL = " 500";
  GRIDHDR.LAYER[0] = " 850";
  GRIDHDR.LAYER[1] = " 500";
  GRIDHDR.FHRS[1] = 12;
  FILINF.NUMFIL = 1;
  FILINF.CURFIL = "26121200.SYN";
  FILINF.IRUNYR = 2026;
  FILINF.IRUNMO = 12;
  FILINF.IRUNDY = 12;
  EXPECT_EQ(default_line1(0, 0, 0, 0), "SYNA:LVL= 500:LYR= 850/ 500 :FHR=   0:FHRS=   0/  12::FIL1=26121200.SYN");
  std::vector<Item> items = {Item("HGHT"), Item("500")};
  std::vector<char> dl = {' ', ' '};
  EXPECT_EQ(default_line2(items, dl), "2026/12/12/ 0--HGHT 500");
  WRTLBL(1, items, dl);
  auto l = page_lines(2);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2].substr(0, 26), " V:ZRV-V6.29-T--N/X/MN/SD=");
  // "LND" stops the default lines for this and later displays
  LBLSTA.NLBLRQ = 1;
  LBLSTA.LBLCOD[0] = "LND";
  WRTLBL(1, items, dl);
  WRTLBL(1, items, dl);
  LabelStoreHead h;
  label_store_head(h);
  EXPECT_EQ(h.npages, 2);  // the pages without lines stay open
  LBLSTA.NLBLRQ = 1;
  LBLSTA.LBLCOD[0] = "LDE";
  WRTLBL(1, items, dl);
  label_store_head(h);
  EXPECT_EQ(h.npages, 3);
  int f = 0, l2 = 0;
  GETFNAM("ABCDEFGHIJKLMNOP    ", f, l2);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(l2, 16);
}

TEST_F(LabelFixture, StatusLineExample) {
  GRIDHDR.LEVEL = " 850";
  GRIDHDR.FHR = 12;
  GRIDHDR.FHRS[0] = 0;
  GRIDHDR.FHRS[1] = 48;
  GRIDHDR.IMODEL = "SYNA";
  FILINF.NUMFIL = 1;
  FILINF.CURFIL = "26121200.SYN";
  FILINF.IRUNYR = 2026;
  FILINF.IRUNMO = 12;
  FILINF.IRUNDY = 12;
  WTSPECLN();
  EXPECT_EQ(std::string(rtrim(CSPECLN.view())),
            "LEVEL= 850 LAYER=    /     FHR=  12 FHRS=   0/  48  FIL= 1 MODEL=SYNA  12 DEC 2026 P/1 26121200.SYN");
  EXPECT_EQ(NSPECLN, static_cast<int>(rtrim(CSPECLN.view()).size()));
  SECTDEF.ITIMST = 2;
  WTSPECLN();
  EXPECT_NE(CSPECLN.view().find(" T/1 "), std::string_view::npos);
  SECTDEF.ITIMST = 1;
  SECTDEF.ICRSST = 2;
  WTSPECLN();
  EXPECT_NE(CSPECLN.view().find(" X/1 "), std::string_view::npos);
  FILINF.CURFIL = std::string(45, 'N');
  GRIDHDR.FHR = 12345;
  WTSPECLN();
  EXPECT_LE(NSPECLN, 200);
  EXPECT_NE(CSPECLN.view().find("FHR=****"), std::string_view::npos);
}

TEST(TextRows, CutAndBands) {
  LNARRW = false;
  std::string hundred(100, 'X');
  EXPECT_EQ(wtqdxln_text(hundred).size(), 78u);
  LNARRW = true;
  EXPECT_EQ(wtqdxln_text(hundred).size(), 74u);
  LNARRW = false;
  EXPECT_EQ(wtqdxln_text("AB   ").size(), 2u);
  RowMetrics m;
  m.rowpix = 13;
  int t = 0, b = 0;
  row_band(0, m, t, b);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(b, 23);
  row_band(1, m, t, b);
  EXPECT_EQ(t, 16);
  EXPECT_EQ(b, 28);
  row_band(2, m, t, b);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(b, 41);
  m.rowpix = 12;
  row_band(0, m, t, b);
  EXPECT_EQ(t, 12);
  EXPECT_EQ(b, 19);
  BLQDXLN(0);
  EXPECT_EQ(LSTROW, 1);
  std::int16_t r = 5, c = 5;
  POSLIN(r, c);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
  int iret = 0;
  CWRITE(7, 8, iret);
  EXPECT_EQ(iret, 1);
}

}  // namespace

namespace {

using namespace zv;

// A headless window of 800 by 620 pixels whose graphics pane is selected,
// the text rows set up for it (12 pixels a row); false when it could not be
// made.
bool rows_window() {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::set_headless_screen(800, 620);
  kit::RootOptions r;
  r.title = "rows";
  if (kit::open_root(r) != kit::kRootWindow) return false;
  const int g = kit::split_command_bar(0, 0);
  if (g <= 0 || !kit::select_window(g)) return false;
  SCRPRM = ScrPrmBlock{};
  SCRPRM.W = kit::area_width();
  SCRPRM.H = kit::area_height();
  SCRPRM.ICH2 = 12;
  return true;
}

// A text row is drawn inside the band its row clears, in the status-line
// text colour over the map background colour.
TEST(TextRows, DrawnInsideTheirBand) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  ASSERT_TRUE(rows_window());
  kit::set_colour_model(24);
  kit::clear_window(kit::rgb(200, 200, 200));
  const int H = kit::area_height();
  CFGSET.IMAPRGB[2][0] = CFGSET.IMAPRGB[2][1] = CFGSET.IMAPRGB[2][2] = 255;
  CFGSET.ISTSRGB[0] = CFGSET.ISTSRGB[1] = CFGSET.ISTSRGB[2] = 0;
  WTQDXLN(3, "HELLO ROW THREE");
  const RowMetrics m = row_metrics();
  int top = 0, bottom = 0;
  row_band(3, m, top, bottom);
  int dark_in = 0, dark_out = 0, white = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < 200; ++x) {
      const int p = kit::area_pixel(x, y) & 0xFFFFFF;
      const bool dark = kit::red_of(p) < 100;
      if (y >= top && y <= bottom) {
        dark_in += dark;
        white += p == 0xFFFFFF;
      } else {
        dark_out += dark;
      }
    }
  EXPECT_GT(dark_in, 10);
  EXPECT_GT(white, 10);
  EXPECT_EQ(dark_out, 0);
  // the band is 540 pixels wide below 700 pixels of height
  EXPECT_EQ(kit::area_pixel(530, top + 1) & 0xFFFFFF, 0xFFFFFF);
  EXPECT_NE(kit::area_pixel(560, top + 1) & 0xFFFFFF, 0xFFFFFF);
  runlog_close();
}

// A message longer than the message row, in the window: the row holds its
// start cut after a word with " ..."; the whole message, its remedy at the
// end included, stands at the foot in rows broken after words.  A batch
// job's row is cut as before.
TEST(TextRows, ALongMessageIsCutAfterAWordAndWrittenWholeAtTheFoot) {
  EXPECT_EQ(word_rows("ONE TWO THREE", 7), (std::vector<std::string>{"ONE TWO", "THREE"}));
  EXPECT_EQ(word_rows("  ABCDEFGHIJ KL ", 4), (std::vector<std::string>{"ABCD", "EFGH", "IJ", "KL"}));
  EXPECT_TRUE(word_rows("   ", 10).empty());
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  ASSERT_TRUE(rows_window());
  const std::string msg =
      " 26121500.L81 WAS CONVERTED AGAIN (CONVERSION 2) SINCE IT WAS OPENED (CONVERSION 1): START ZORVANTIX AGAIN "
      "TO READ THE NEW ONE";
  auto texts = [] {
    std::vector<std::string> t;
    for (const auto& op : kit::recorded())
      if (op.kind == kit::DrawOp::Text) t.push_back(op.text);
    return t;
  };
  kit::record_drawing(true);
  kit::clear_recording();
  LAUTOMODE = false;
  WTQDXLN(1, msg);
  std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], " 26121500.L81 WAS CONVERTED AGAIN (CONVERSION 2) SINCE IT WAS OPENED ...");
  EXPECT_EQ(t[1], "26121500.L81 WAS CONVERTED AGAIN (CONVERSION 2) SINCE IT WAS OPENED");
  EXPECT_EQ(t[2], "(CONVERSION 1): START ZORVANTIX AGAIN TO READ THE NEW ONE");
  kit::clear_recording();
  LAUTOMODE = true;
  WTQDXLN(1, msg);
  t = texts();
  LAUTOMODE = false;
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], msg.substr(0, 78));
  kit::record_drawing(false);
  kit::reset();
  runlog_close();
}

}  // namespace

// The ends of a section in its title: whole degrees as whole numbers, an end
// between whole degrees with its tenths (a short section is named by the
// ends it has, not the rounded ones); west longitudes positive.
TEST(LabelLatLon, WholeDegreesAndTenths) {
  const LblStaBlock keep = LBLSTA;
  LBLSTA = LblStaBlock{};
  EXPECT_EQ(label_latlon(35.0f, 97.0f), "35N/ 97W");
  EXPECT_EQ(label_latlon(39.97f, 105.02f), "40N/105W");
  EXPECT_EQ(label_latlon(40.7f, 109.5f), "40.7N/109.5W");
  EXPECT_EQ(label_latlon(48.0f, -10.5f), "48N/ 10.5E");
  EXPECT_EQ(label_latlon(-60.0f, -170.0f), "60S/170E");
  EXPECT_EQ(label_latlon(-6.2f, -106.85f), " 6.2S/106.8E");
  LBLSTA = keep;
}

// Recorded display pages: the bytes a scripted drawing leaves in the page
// file, the replay of a page, automatic page names and the print option.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/datafile.h"
#include "common/endian.h"
#include "common/hooks_exec.h"
#include "common/hooks_plot.h"
#include "common/hooks_product.h"
#include "common/mapwin.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "shell/pages.h"
#include "support/progdir.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// One record as the page file frames it: length, payload, length.
void framed(Bytes& out, const Bytes& payload) {
  // A 16-byte payload takes 24 bytes in the file, because its length stands in 4 bytes on each
  // side; the print option test checks that size.
  unsigned char n[4];
  le::put_u32(n, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), n, n + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), n, n + 4);
}

// Pen record: x, y, colour (16 bits), pen (32 bits), frame (16 bits).
Bytes pen_rec(float x, float y, int colour, int pen, int frame) {
  Bytes b(16);
  // The fields are put at fixed offsets rather than through a struct, since the 32-bit pen starts
  // at byte 10 and a compiler would normally pad before it: 4 + 4 + 2 + 4 + 2 = 16 bytes.
  le::put_f32(b.data(), x);
  le::put_f32(b.data() + 4, y);
  le::put_i16(b.data() + 8, static_cast<std::int16_t>(colour));
  le::put_i32(b.data() + 10, pen);
  le::put_i16(b.data() + 14, static_cast<std::int16_t>(frame));
  return b;
}

// Line-piece record: x, y, pattern (16 bits), pen (16 bits), 0 (32 bits).
Bytes line_rec(float x, float y, int pattern, int pen) {
  Bytes b(16);
  le::put_f32(b.data(), x);
  le::put_f32(b.data() + 4, y);
  le::put_i16(b.data() + 8, static_cast<std::int16_t>(pattern));
  le::put_i16(b.data() + 10, static_cast<std::int16_t>(pen));
  le::put_i32(b.data() + 12, 0);
  return b;
}

// Label record: 2 bytes of length, then 132 of text filled up with blanks. The length is stored as
// given, not measured, and the text must not exceed 132 characters because the copy has no check.
Bytes label_rec(int len, const std::string& text) {
  Bytes b(134, ' ');
  le::put_i16(b.data(), static_cast<std::int16_t>(len));
  std::memcpy(b.data() + 2, text.data(), text.size());
  return b;
}

// One call that reached the plot surface. Coordinates compare exactly, without a tolerance: pages
// hold 32-bit floats, so a replay has to hand back the very values that were drawn.
struct Stroke {
  char kind;  // 'm' move, 'l' line
  float x, y;
  bool operator==(const Stroke& o) const { return kind == o.kind && x == o.x && y == o.y; }
};

// Gives each test its own program folder, a surface that writes strokes into a list instead of
// drawing, and a counter in place of the map background. The page code works on global blocks and
// hooks, so everything a test depends on is set here and the hooks are cleared again afterwards.
struct Pages : ::testing::Test {
  zvtest::ProgDir pd;
  std::vector<Stroke> strokes;
  int backgrounds = 0;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    fs::create_directories(pd.at("PRTFIL"));
    plot::PlotSurface s;
    s.move_to = [this](float x, float y) { strokes.push_back({'m', x, y}); };
    s.line_to = [this](float x, float y) { strokes.push_back({'l', x, y}); };
    s.drawing_style = [](int) {};
    s.colour_rgb = [](int) {};
    s.fill_style = [](int) {};
    s.polygon = [](std::span<const float>, std::span<const float>) {};
    plot::set_surface(s);
    install_page_services();
    g_exec_hooks.dumpmp = [this] { ++backgrounds; };
    COLTAB = ColTabBlock{};
    // This colour 4 and the frame 2 below come back in the expected pen records.
    COLTAB.ICLRIDX = 4;
    COLTAB.ICLRSEL = 4;  // the colour a replay selects again at its end
    COLTAB.ILINPAT = 0;
    DSPSET.IFRAME = 2;
    PGSTA.IPGSTA = 0;
    CPAGNAM.clear();
    CMODE = "CMND";
    LMENUMODE = false;
    PRTSET.CPRTOPT = "P";
    const char* letters = "NISDP";
    for (int k = 0; k < 5; ++k) PRTSET.CPRTLTR[k] = std::string(1, letters[k]);
  }
  void TearDown() override {
    // Recording stops first, while hooks and surface are still in place. The surface and the
    // background hook hold lambdas that capture this fixture, so they must be gone before it is
    // destroyed.
    DRWSTP();
    UnitTable::instance().close(PAGE_UNIT);
    plot::reset_surface();
    g_plot_hooks = PlotHooks{};
    g_display_hooks.reset();
    g_page_hooks.reset();
    g_exec_hooks.reset();
    runlog_close();
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
};

// Sends each kind of drawing call through an open page and compares the whole file with records
// built by hand, so a change in field order, width or framing shows up here.
TEST_F(Pages, ScriptedDrawingGivesTheRecordsByteForByte) {
  DRWPAG("TEST");
  ASSERT_EQ(PGSTA.IPGSTA, 1);
  PLOT(0.25f, 0.5f, 3);
  PLOT(0.75f, 0.5f, 2);
  // A colour change is a pen record of its own with x = y = 0. Its pen code is 5 plus the pattern,
  // and the records after it carry colour 3.
  SETCOLR(3);  // colour 3, pattern 0: pen code 5
  const float hx[2] = {0.1f, 0.2f}, hy[2] = {0.3f, 0.4f};
  // The last argument picks the pen of the pieces: 0 gives pen 3, 1 gives pen 2. The second call
  // writes one record per point, both with pen 2, so its first point is no move.
  HLINE(1, std::span<const float>(hx, 1), std::span<const float>(hy, 1), 0);
  HLINE(2, std::span<const float>(hx, 2), std::span<const float>(hy, 2), 1);
  // The start call becomes a pen record with pen 10 whose x is the number of label records that
  // follow, here 2, and whose y is the second argument, 7.
  g_display_hooks.page_label_start(2, 7);
  g_display_hooks.page_label_line(10, "FIRST LINE");
  g_display_hooks.page_label_line(3, "TWO");
  DRWSTP();
  EXPECT_EQ(PGSTA.IPGSTA, 0);

  // Seven 16-byte records and two labels of 134 bytes, each with 8 bytes of framing: 7 * 24 + 2 *
  // 142 = 452 bytes.
  Bytes want;
  framed(want, pen_rec(0.25f, 0.5f, 4, 3, 2));
  framed(want, pen_rec(0.75f, 0.5f, 4, 2, 2));
  framed(want, pen_rec(0.0f, 0.0f, 3, 5, 2));
  framed(want, line_rec(0.1f, 0.3f, 3, 3));
  framed(want, line_rec(0.1f, 0.3f, 3, 2));
  framed(want, line_rec(0.2f, 0.4f, 3, 2));
  framed(want, pen_rec(2.0f, 7.0f, 3, 10, 2));
  framed(want, label_rec(10, "FIRST LINE"));
  framed(want, label_rec(3, "TWO"));
  EXPECT_EQ(pd.read_bytes("PRTFIL/TEST.SVG"), want);
}

// Drawing while recording also reaches the surface, so the live strokes are kept as the reference
// and the list is emptied before the replay fills it again.
TEST_F(Pages, ReplayDrawsTheRecordedStrokesOverTheMapBackground) {
  DRWPAG("DRAW");
  PLOT(0.1f, 0.2f, 3);
  PLOT(0.3f, 0.4f, 2);
  PLOT(0.5f, 0.2f, 2);
  PLOT(0.6f, 0.6f, 4);  // a dot: move and draw
  PLOT(0.9f, 0.9f, 3);
  PLOT(0.8f, 0.1f, 2);
  DRWSTP();
  const std::vector<Stroke> drawn = strokes;
  strokes.clear();
  // Starts at -1 so that the 0 checked below must have been set by the replay.
  int empty = -1;
  SEEPAG("DRAW", empty);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(backgrounds, 1);
  EXPECT_EQ(strokes, drawn);
  EXPECT_FALSE(UnitTable::instance().get(PAGE_UNIT));  // closed after a plain replay
}

// Pens 0 and 1 leave no stroke on replay. Pattern 5 makes a colour record look like a label
// marker; its x of 0 asks for no labels, so the next record must still be read as a pen record.
TEST_F(Pages, DotPensAreNotReplayedAndAColourRecordWithPen10IsAnEmptyLabelMarker) {
  DRWPAG("DOTS");
  PLOT(0.1f, 0.1f, 0);
  PLOT(0.2f, 0.2f, 1);
  COLTAB.ILINPAT = 5;
  SETCOLR(2);  // pattern 5: pen code 10, x = y = 0
  COLTAB.ILINPAT = 0;
  PLOT(0.4f, 0.4f, 3);
  DRWSTP();
  strokes.clear();
  int empty = -1;
  SEEPAG("DOTS", empty);
  EXPECT_EQ(empty, 0);
  ASSERT_EQ(strokes.size(), 1u);  // only the move after the marker
  EXPECT_EQ(strokes[0], (Stroke{'m', 0.4f, 0.4f}));
}

// The replay reads the same file that is being written. The third point must land behind the first
// two, which fails if the replay leaves the file positioned anywhere but at its end.
TEST_F(Pages, ReplayWhileRecordingShowsTheOpenPageAndRecordingGoesOnAtItsEnd) {
  DRWPAG("LIVE");
  PLOT(0.1f, 0.1f, 3);
  PLOT(0.2f, 0.2f, 2);
  strokes.clear();
  int empty = -1;
  SEEPAG("ELSE", empty);  // whatever the name: the page being recorded
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(strokes, (std::vector<Stroke>{{'m', 0.1f, 0.1f}, {'l', 0.2f, 0.2f}}));
  EXPECT_EQ(PGSTA.IPGSTA, 1);
  PLOT(0.3f, 0.3f, 2);
  DRWSTP();
  Bytes want;
  framed(want, pen_rec(0.1f, 0.1f, 4, 3, 2));
  framed(want, pen_rec(0.2f, 0.2f, 4, 2, 2));
  framed(want, pen_rec(0.3f, 0.3f, 4, 2, 2));
  EXPECT_EQ(pd.read_bytes("PRTFIL/LIVE.SVG"), want);
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/ELSE.SVG")));
}

// Trailing blanks are dropped from the name, and the path comes back with a backslash although the
// file is found in the PRTFIL folder. Mode 'U' creates a file that is absent, mode 'O' gives error
// 20, and a path that is no page file yields four blanks.
TEST_F(Pages, ShortNameGivesShortPathAndFileNameBack) {
  std::string path;
  int err = -1;
  NAM2FIL("AB  ", PAGE_UNIT, 'U', path, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(path, "PRTFIL\\AB.SVG");
  UnitTable::instance().close(PAGE_UNIT);
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/AB.SVG")));
  EXPECT_EQ(FIL2NAM(path), "AB");
  EXPECT_EQ(FIL2NAM("PRTFIL\\&PRT.SVG"), "&PRT");
  EXPECT_EQ(FIL2NAM("NOTHING"), "    ");
  NAM2FIL("ZZ", PAGE_UNIT, 'O', path, err);  // must exist
  EXPECT_EQ(err, 20);
}

TEST_F(Pages, PagesThatCannotBeOpenedAreReportedAndNotRecorded) {
  for (const char* bad : {"../X", "A/B", "C:", "    "}) {
    DRWPAG(bad);
    EXPECT_EQ(PGSTA.IPGSTA, 0) << bad;
  }
  EXPECT_NE(log().find("INVALID PAGE NAME"), std::string::npos);
  // With a plain file in place of the folder, even a valid name cannot be opened.
  fs::remove_all(pd.at("PRTFIL"));
  pd.write_text("PRTFIL", "a file where the folder should be\n");
  DRWPAG("GOOD");
  EXPECT_EQ(PGSTA.IPGSTA, 0);
  EXPECT_NE(log().find("UNABLE TO OPEN PAGE FILE PRTFIL\\GOOD.SVG"), std::string::npos);
  PLOT(0.5f, 0.5f, 2);  // nothing recorded, nothing breaks
  int empty = -1;
  SEEPAG("GOOD", empty);
  EXPECT_EQ(empty, 1);
}

// Three kinds of damage: a file cut short, a record of the wrong size and an impossible label
// count. Strokes read before the damage stay drawn, and the page does not count as empty.
TEST_F(Pages, DamagedPageEndsTheReplayAndKeepsWhatWasDrawn) {
  Bytes page;
  framed(page, pen_rec(0.1f, 0.1f, 4, 3, 1));
  framed(page, pen_rec(0.2f, 0.2f, 4, 2, 1));
  Bytes bad;
  framed(bad, pen_rec(0.3f, 0.3f, 4, 2, 1));
  // The third record shrinks from 24 to 21 bytes: its payload is whole and only the closing length
  // is cut, yet it must not be drawn.
  bad.erase(bad.end() - 3, bad.end());  // the file ends inside the last record
  page.insert(page.end(), bad.begin(), bad.end());
  pd.write_bytes("PRTFIL/DAMG.SVG", page);
  int empty = -1;
  SEEPAG("DAMG", empty);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(strokes, (std::vector<Stroke>{{'m', 0.1f, 0.1f}, {'l', 0.2f, 0.2f}}));
  EXPECT_NE(log().find("SEEPAG: DAMAGED PAGE DAMG AFTER 2 RECORDS"), std::string::npos);

  // a record of the wrong size, and a label marker asking for a huge count
  Bytes odd;
  framed(odd, pen_rec(0.1f, 0.1f, 4, 3, 1));
  framed(odd, Bytes(7, 0));
  pd.write_bytes("PRTFIL/ODD.SVG", odd);
  strokes.clear();
  SEEPAG("ODD", empty);
  EXPECT_EQ(strokes.size(), 1u);
  Bytes huge;
  // The x of a pen 10 record is the label count, here 1.0e9 with no label behind it.
  framed(huge, pen_rec(1.0e9f, 3.0f, 4, 10, 1));
  pd.write_bytes("PRTFIL/HUGE.SVG", huge);
  SEEPAG("HUGE", empty);
  EXPECT_NE(log().find("SEEPAG: DAMAGED LABEL MARKER IN PAGE HUGE"), std::string::npos);
}

// The last letter steps fastest and Z carries to the left. After !ZZZ the names start over at
// !AAB, since !AAA is kept for the dummy file.
TEST_F(Pages, AutomaticNamesStepThroughTheLetters) {
  struct Case {
    std::vector<std::string> present;
    std::string next;
  } cases[] = {
      {{}, "!AAB"},
      {{"!AAB"}, "!AAC"},
      {{"!AAZ"}, "!ABA"},
      {{"!AZZ"}, "!BAA"},
      {{"!ZZZ"}, "!AAB"},
      {{"!ABC", "!AAB"}, "!ABD"},    // the last of the sorted names counts
      {{"!ZZZ", "!AAB", "!AAC"}, "!AAD"},  // taken names are stepped over
  };
  for (const Case& c : cases) {
    // Each case starts without the folder. The first case writes no page, so the naming call has
    // to create the folder itself.
    fs::remove_all(pd.at("PRTFIL"));
    for (const auto& n : c.present) pd.write_text("PRTFIL/" + n + ".SVG", "x\n");
    std::string name;
    int err = -1;
    AUTONAM(name, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(trim(name), c.next) << (c.present.empty() ? "(none)" : c.present.back());
    EXPECT_EQ(pd.read_text("PRTFIL/!AAA.SVG"), " DUMMY SVG FILE \n");
  }
}

// Fills all 26 * 26 * 26 = 17576 names, the dummy's !AAA included, so that the search has to end
// with an error and a blank name instead of going round forever.
TEST_F(Pages, EveryAutomaticNameTakenIsError1) {
  const std::string dir = pd.at("PRTFIL");
  for (char x = 'A'; x <= 'Z'; ++x)
    for (char y = 'A'; y <= 'Z'; ++y)
      for (char z = 'A'; z <= 'Z'; ++z) {
        std::FILE* f = std::fopen((dir + "/!" + x + y + z + ".SVG").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
      }
  std::string name;
  int err = 0;
  AUTONAM(name, err);
  EXPECT_EQ(err, 1);
  EXPECT_TRUE(trim(name).empty());
}

// The steps build on each other: each call starts from the option the one before it left, and a
// page is deleted or a recording started only when the option really changes.
TEST_F(Pages, PrintOptionLettersAndThePrintPage) {
  CMODE = "CMND";
  PRTSET.CPRTOPT = "P";
  SETPOPT("I", 1);  // command mode: "I" is "P", no change
  EXPECT_EQ(PRTSET.CPRTOPT[0], 'P');
  EXPECT_EQ(PGSTA.IPGSTA, 0);  // recording starts only on a change
  SETPOPT("X", 1);
  EXPECT_EQ(PRTSET.CPRTOPT[0], 'P');
  // Written by hand, because the option was P from the start and no change has opened a print page
  // yet.
  pd.write_text("PRTFIL/&PRT.SVG", "old print page\n");
  SETPOPT("N", 1);  // leaving "P" deletes the print page
  EXPECT_EQ(PRTSET.CPRTOPT[0], 'N');
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/&PRT.SVG")));
  EXPECT_EQ(PGSTA.IPGSTA, 0);
  SETPOPT("P", 1);
  EXPECT_EQ(PRTSET.CPRTOPT[0], 'P');
  EXPECT_EQ(PGSTA.IPGSTA, 1);
  EXPECT_EQ(CPAGNAM, "&PRT");
  PLOT(0.5f, 0.5f, 3);
  EXPECT_EQ(fs::file_size(pd.at("PRTFIL/&PRT.SVG")), 24u);
  SETPOPT("SAVE", 1);  // the first character of the operand
  EXPECT_EQ(PRTSET.CPRTOPT[0], 'S');
  EXPECT_EQ(PGSTA.IPGSTA, 0);
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/&PRT.SVG")));
  // menu mode: "P" is "I" unless the file came from the open dialog
  CMODE = "MENU";
  SETPOPT("P", 1);
  EXPECT_EQ(PRTSET.CPRTOPT[0], 'I');
  pd.write_text("PRTFIL/MENU.SVG", "menu page\n");
  SETPOPT("N", 1);  // leaving "I" deletes the menu page; "N" in menu mode records
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/MENU.SVG")));
  EXPECT_EQ(PGSTA.IPGSTA, 1);
}

// Under P an erase keeps recording but empties the page, so only the point drawn afterwards is
// left, 24 bytes instead of 48. Under S the erase ends the recording.
TEST_F(Pages, EraseRewindsUnderIAndPAndStopsOtherwise) {
  DRWPAG("ERAS");
  PLOT(0.5f, 0.5f, 3);
  PRTSET.CPRTOPT = "P";
  ERSCRN();
  EXPECT_EQ(PGSTA.IPGSTA, 1);
  PLOT(0.25f, 0.25f, 3);  // the rewound page starts again
  Bytes want;
  framed(want, pen_rec(0.25f, 0.25f, 4, 3, 2));
  EXPECT_EQ(pd.read_bytes("PRTFIL/ERAS.SVG"), want);
  PRTSET.CPRTOPT = "S";
  ERSCRN();
  EXPECT_EQ(PGSTA.IPGSTA, 0);
}

}  // namespace

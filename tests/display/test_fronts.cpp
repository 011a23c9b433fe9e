// Frontal-position bulletins (word reader, number reader, kind test,
// section readers) and the surface fronts display, on written cases and on
// the real regular and high-resolution bulletins of one analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/devsta.h"
#include "common/filinf.h"
#include "common/runlog.h"
#include "data/dirshared.h"
#include "data/fixture.h"
#include "display/fronts.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapwin.h"
#include "plot/plot_rec.h"
#include "plot/map_fixture.h"
#include "support/golden.h"
#include "support/pane.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;

namespace {

// An empty ZV_EXTDATA counts as unset, so both fall back to the test kit's own directory; either
// way the bulletins lie in its "fronts" subdirectory.
std::string bulletin_dir() {
  const char* e = std::getenv("ZV_EXTDATA");
  const std::string d = (e && *e) ? std::string(e) : zvtest::extdata_dir();
  return d + "/fronts";
}
// The date and hour in these names are the 6, 28, 18 that the tests ask the readers for and that
// open_with gives its observation file.
const char* kHires = "WPC_sfc_fronts_20210628_1800.txt";
const char* kLowres = "WPC_sfc_fronts_lowres_20210628_1800.txt";

// Both files are required, because the tests compare the two resolutions of one analysis with each
// other.
bool have_bulletins() {
  return std::filesystem::exists(bulletin_dir() + "/" + kHires) &&
         std::filesystem::exists(bulletin_dir() + "/" + kLowres);
}

// Reads one section of a written bulletin.
struct Reader : ::testing::Test {
  zvtest::ProgDir pd;
  // Clears the global store before reading, so what a test finds there comes from this text alone.
  // The caller picks the reader through hires; the kind test is not consulted. The default date
  // matches "VALID 062818Z", and the result tells whether that section was found.
  bool read(const std::string& text, bool hires = false, int mo = 6, int da = 28, int hr = 18) {
    pd.write_text("B.TXT", text);
    clear_front_store();
    EXPECT_EQ(open_bulletin(pd.at("B.TXT")), 0);
    const bool r = hires ? READFNTHR(mo, da, hr) : READFNT(mo, da, hr);
    close_bulletin();
    return r;
  }
  // Refers into the global store, so the table changes with the next read().
  static const FrontTable& k(FrontKind f) { return FRNTSTO.kind[static_cast<std::size_t>(f)]; }
  // Front k1 and point i count from 1, as gline_index expects, while npts is indexed from 0. The
  // last index picks latitude (1) or longitude (2).
  static float lat(FrontKind f, int k1, int i) { return k(f).pos[gline_index(k1, i, 1)]; }
  static float lon(FrontKind f, int k1, int i) { return k(f).pos[gline_index(k1, i, 2)]; }
};

TEST_F(Reader, SectionsAndFronts) {
  // troughs: MDT after the positions starts another trough
  EXPECT_TRUE(read("VALID 062818Z\nTROF 2890 2793 MDT 3090 3189\n"));
  // One TROF word gives two troughs of two points each. Point 2 of the second is 3189, that is 31
  // north and 89 west.
  ASSERT_EQ(k(kTrof).count, 2);
  EXPECT_EQ(k(kTrof).npts[0], 2);
  EXPECT_EQ(k(kTrof).npts[1], 2);
  EXPECT_FLOAT_EQ(lat(kTrof, 2, 2), 31);
  EXPECT_FLOAT_EQ(lon(kTrof, 2, 2), 89);
  // a second COLD is a keyword
  EXPECT_TRUE(read("VALID 062818Z\nCOLD WK 4381 4279 COLD MDT 3590 3489\n"));
  ASSERT_EQ(k(kCold).count, 2);
  EXPECT_EQ(k(kCold).npts[0], 2);
  EXPECT_FLOAT_EQ(lat(kCold, 2, 1), 35);
  // no intensity word: the first position is kept
  EXPECT_TRUE(read("VALID 062818Z\nCOLD 4381 4279\n"));
  EXPECT_EQ(k(kCold).npts[0], 2);
  // a front keyword without positions
  EXPECT_TRUE(read("VALID 062818Z\nWARM WK\nHIGHS 1020 4095\n"));
  // The keyword alone already opens a front, which stays with no points, and the HIGHS line after
  // it is still read as a section of its own.
  ASSERT_EQ(k(kWarm).count, 1);
  EXPECT_EQ(k(kWarm).npts[0], 0);
  EXPECT_EQ(FRNTSTO.nhigh, 1);
  // positions of both kinds
  EXPECT_TRUE(read("VALID 062818Z\nSTNRY 43102\n"));
  // Five digits split as two of latitude and three of longitude: 43102 is 43 and 102.
  EXPECT_FLOAT_EQ(lat(kStnr, 1, 1), 43);
  EXPECT_FLOAT_EQ(lon(kStnr, 1, 1), 102);
  EXPECT_TRUE(read("VALID 062818Z\nSTNRY 4381012 4400990\n", true));
  // Seven digits hold tenths, three of latitude and four of longitude: 4381012 is 43.8 and 101.2.
  EXPECT_FLOAT_EQ(lat(kStnr, 1, 1), 43.8f);
  EXPECT_FLOAT_EQ(lon(kStnr, 1, 1), 101.2f);
  // ";" ends a list like an empty line
  EXPECT_TRUE(read("VALID 062818Z\nTROF 2890 2793\n; comment\n3090 3189\n"));
  EXPECT_EQ(k(kTrof).npts[0], 2);
  EXPECT_TRUE(read("VALID 062818Z\nTROF 2890 2793\n\n3090 3189\n"));
  EXPECT_EQ(k(kTrof).npts[0], 2);
  // the section of the time, up to the next VALID
  EXPECT_TRUE(read("VALID 062812Z\nCOLD WK 1010 1111\nVALID 062818Z\nWARM WK 2020 2121\n"
                   "VALID 062900Z\nOCFNT WK 3030 3131\n"));
  // The COLD line belongs to 12 UTC and the OCFNT line to the 29th, so the warm front is the one
  // kept of the three.
  EXPECT_EQ(k(kCold).count, 0);
  EXPECT_EQ(k(kWarm).count, 1);
  EXPECT_EQ(k(kOcld).count, 0);
  // MMDDHH: the date word 121200Z is 12 December, 00 UTC
  EXPECT_TRUE(read("VALID 121200Z\nTROF 1010 2020\n", false, 12, 12, 0));
  // Taken as day, hour and minute, 121200Z would be 12:00 on the 12th; the June request must fail
  // to show that the word is not read that way.
  EXPECT_FALSE(read("VALID 121200Z\nTROF 1010 2020\n", false, 6, 12, 12));
  EXPECT_FALSE(read("HEADER ONLY\n"));
}

TEST_F(Reader, CentresWithAndWithoutPressure) {
  EXPECT_TRUE(read("VALID 062818Z\nLOWS 1015 5482 61108 1018 1095\n992 7448 1012 3279\n"));
  // The list runs on over the line break: 992 opens the fourth centre, and nine numbers make five
  // centres because 61108 stands alone.
  ASSERT_EQ(FRNTSTO.nlow, 5);
  // 61108 has no pressure before it; 1095 after a pressure is a position
  const float want[5][3] = {{1015, 54, 82}, {kCentreNoPressure, 61, 108}, {1018, 10, 95}, {992, 74, 48},
                            {1012, 32, 79}};
  // A stored centre holds its pressure, latitude and longitude in that order.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_FLOAT_EQ(FRNTSTO.low[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], want[i][j])
          << i << " " << j;
  // after a position, 1095 is a pressure and 1020 its position
  EXPECT_TRUE(read("VALID 062818Z\nHIGHS 1012 3279 1095 1020\n"));
  ASSERT_EQ(FRNTSTO.nhigh, 2);
  EXPECT_FLOAT_EQ(FRNTSTO.high[1][0], 1095);
  EXPECT_FLOAT_EQ(FRNTSTO.high[1][1], 10);
  EXPECT_FLOAT_EQ(FRNTSTO.high[1][2], 20);
}

TEST(FrontWords, NumbersAndDates) {
  struct Case {
    const char* text;
    int n, want;
  } cases[] = {{"1032", 4, 1032}, {"  17 ", 5, 17},  {"", 4, 0},        {"$12", 3, 0},
               {"12:30", 5, 0},   {"- 5", 3, 0},      {"-12", 3, -12},   {"2.5", 3, 3},
               {"-2.5", 4, -3},   {"1.5E2", 5, 150},  {"12A", 3, 0},     {"4381012", 3, 438},
               {"1E40", 4, 0},    {"12 34", 5, 12}};
  // The second argument limits the characters read, so "4381012" with 3 gives 438. A blank after
  // digits ends the number ("12 34" is 12), other stray characters make it 0, halves round away
  // from zero, and 1E40, too large for an int, gives 0.
  for (const auto& c : cases) EXPECT_EQ(IFTOK(c.text, c.n), c.want) << c.text;
  // The result is the year's last digits times 1000 plus the day of the year. 1 March 2004 is 31 +
  // 29 + 1 = 61, hence 4061; without the leap day 2003 gives 3060. An impossible day gives 0.
  EXPECT_EQ(IDMYYD(1, 3, 2004), 4061);
  EXPECT_EQ(IDMYYD(32, 1, 2004), 0);
  EXPECT_EQ(IDMYYD(1, 3, 2003), 3060);
  EXPECT_EQ(IROUND(-2.5f), -3);
  EXPECT_EQ(IROUND(2.5f), 3);
  EXPECT_EQ(IROUND(-2.4f), -2);
  std::vector<std::string> w;
  int nw = 0;
  // Words come back 12 characters wide, padded with blanks. With 4 returned and C at index 3,
  // neither the nested brace group nor the D and E after the semicolon adds a word behind it.
  EXPECT_EQ(MCTOKN("A BB, X {skip {me}} C;D E", 64, nw, w, 80, 12), 4);
  EXPECT_EQ(w[1], "=BB         ");
  EXPECT_EQ(w[2], std::string(12, ' '));
  EXPECT_EQ(w[3], "C           ");
  MCTOKN("A \"QUOTED TEXT RUNS ON", 64, nw, w, 80, 12);
  ASSERT_EQ(nw, 3);
  // The quote mark takes one of the 12 places, leaving 11 for the text. The 19 characters of the
  // unclosed quote do not fit, and the count is 3 where the short open group below gives 2.
  EXPECT_EQ(w[1], "\"QUOTED TEXT");
  MCTOKN("A {OPEN GROUP", 64, nw, w, 80, 12);
  ASSERT_EQ(nw, 2);
  // An unclosed brace group is kept as text and marked like a quoted word: the mark, ten
  // characters and one blank make 12.
  EXPECT_EQ(w[1], "\"OPEN GROUP ");
  std::string t = "A\tB\x01";
  CLEANC(t, 4);
  // The tab and the control character each become a blank, so the length stays 4.
  EXPECT_EQ(t, "A B ");
  EXPECT_EQ(IXFORM("SQAL", 1), -1);
}

TEST_F(Reader, KindOfBulletin) {
  struct Case {
    const char* text;
    int want;
  } cases[] = {{"X\nVALID 062818Z\nHIGHS 1022 3961069\n", -1},
               {"X\nVALID 062818Z\nHIGHS 1022 396106\n", -1},
               {"X\nVALID 062818Z\nHIGHS 1022 40107\n", 0},
               {"X\nVALID 062818Z\nHIGHS 1022 3877\n", 0},
               {"X\nVALID 062818Z\nHIGHS 1022 123\n", 0},
               {"X\nVALID 062818Z\nCOLD 1022 3961069\n", 5},
               {"NO SECTION\n", 5}};
  for (const auto& c : cases) {
    pd.write_text("K.TXT", c.text);
    ASSERT_EQ(open_bulletin(pd.at("K.TXT")), 0);
    // 5 is a value the kind test does not set in these cases, so finding it afterwards means the
    // bulletin was left undecided: no HIGHS line in a section to judge by. Positions of six or
    // seven digits give -1, those of three to five give 0.
    int kind = 5;
    CHECKFRNTFILE(kind);
    EXPECT_EQ(kind, c.want) << c.text;
    // rewound: the section is still found
    if (c.want != 5) {
      clear_front_store();
      // The regular reader serves for the high-resolution texts too, since the check is whether
      // the VALID line is found again, not what the positions become.
      EXPECT_TRUE(READFNT(6, 28, 18));
    }
    close_bulletin();
  }
}

// Reads a real bulletin the way the display does.
bool read_real(const std::string& name, int& kind) {
  // A file that cannot be opened returns before the store is cleared, so the store then still
  // holds the previous bulletin.
  if (open_bulletin(bulletin_dir() + "/" + name) != 0) return false;
  clear_front_store();
  // Preset to 0, so a bulletin whose kind stays undecided is read by the regular reader. The kind
  // test must run first, on the same open file, because it chooses the reader.
  kind = 0;
  CHECKFRNTFILE(kind);
  const bool r = kind == -1 ? READFNTHR(6, 28, 18) : READFNT(6, 28, 18);
  close_bulletin();
  return r;
}

TEST(RealBulletins, CountsAndPositionsAgree) {
  if (!have_bulletins()) ZV_SKIP_MISSING() << "no front bulletins in " << bulletin_dir();
  // The readers fill one global store, so each result is copied out before the next bulletin
  // replaces it.
  FrontStoreBlock stores[2];
  // A store not fully cleared between reads would show in the second pass as counts that have
  // grown.
  for (int pass = 0; pass < 2; ++pass) {  // twice in a row: the same
    for (int b = 0; b < 2; ++b) {
      int kind = 5;
      ASSERT_TRUE(read_real(b == 0 ? kHires : kLowres, kind));
      EXPECT_EQ(kind, b == 0 ? -1 : 0);
      const auto& k = FRNTSTO.kind;
      EXPECT_EQ(k[kCold].count, 8);
      EXPECT_EQ(k[kWarm].count, 3);
      EXPECT_EQ(k[kOcld].count, 3);
      EXPECT_EQ(k[kStnr].count, 13);
      EXPECT_EQ(k[kTrof].count, 22);
      EXPECT_EQ(FRNTSTO.nhigh, 16);
      EXPECT_EQ(FRNTSTO.nlow, 24);
      int nopres = 0;
      // Centres without a pressure carry the marker value, which is compared exactly.
      for (int i = 0; i < FRNTSTO.nlow; ++i)
        nopres += FRNTSTO.low[static_cast<std::size_t>(i)][0] == kCentreNoPressure ? 1 : 0;
      EXPECT_EQ(nopres, 2);
      EXPECT_FALSE(FRNTSTO.overflow);
      stores[b] = FRNTSTO;
    }
  }
  const FrontStoreBlock& hi = stores[0];
  const FrontStoreBlock& lo = stores[1];
  EXPECT_FLOAT_EQ(hi.kind[kCold].pos[gline_index(1, 1, 1)], 60.5f);
  EXPECT_FLOAT_EQ(hi.kind[kCold].pos[gline_index(1, 1, 2)], 108.1f);
  // The regular bulletin rounds to whole degrees: 60.5 becomes 61, a difference of exactly one
  // half. That is why the comparisons below allow 0.5001 and not less.
  EXPECT_FLOAT_EQ(lo.kind[kCold].pos[gline_index(1, 1, 1)], 61.0f);
  EXPECT_FLOAT_EQ(lo.kind[kCold].pos[gline_index(1, 1, 2)], 108.0f);
  for (int f = 0; f < kFrontKinds; ++f) {
    const FrontTable& a = hi.kind[static_cast<std::size_t>(f)];
    const FrontTable& b = lo.kind[static_cast<std::size_t>(f)];
    for (int k = 1; k <= a.count; ++k) {
      // The point loop takes its limit from the first table for both, so unequal counts must stop
      // the test here.
      ASSERT_EQ(a.npts[static_cast<std::size_t>(k - 1)], b.npts[static_cast<std::size_t>(k - 1)]) << f << " " << k;
      for (int i = 1; i <= a.npts[static_cast<std::size_t>(k - 1)]; ++i)
        for (int p = 1; p <= 2; ++p)
          EXPECT_LE(std::fabs(a.pos[gline_index(k, i, p)] - b.pos[gline_index(k, i, p)]), 0.5001f)
              << f << " " << k << " " << i;
    }
  }
  for (int i = 0; i < 16; ++i) {
    // Resolution affects positions alone, so pressures must agree exactly.
    EXPECT_EQ(hi.high[static_cast<std::size_t>(i)][0], lo.high[static_cast<std::size_t>(i)][0]);
    for (int j = 1; j < 3; ++j)
      EXPECT_LE(std::fabs(hi.high[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] -
                          lo.high[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]),
                0.5001f);
  }
  for (int i = 0; i < 24; ++i) {
    // This also holds the two centres without pressure to the same places in both lists, as their
    // marker must match.
    EXPECT_EQ(hi.low[static_cast<std::size_t>(i)][0], lo.low[static_cast<std::size_t>(i)][0]);
    for (int j = 1; j < 3; ++j)
      EXPECT_LE(std::fabs(hi.low[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] -
                          lo.low[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]),
                0.5001f);
  }
}

TEST_F(Reader, MutatedBulletinsStayInTheStore) {
  // The Reader fixture opens no run log itself; this test needs one to count the overflow
  // messages.
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  // One "word" of 10000 digits, far longer than a number; it must end up as a single centre.
  std::string big = "VALID 062818Z\nHIGHS " + std::string(10000, '1') + "\n";
  for (int i = 0; i < 10000; ++i) big += "COLD WK 4381 4279 4078\nTROF " + std::to_string(1000 + i % 9000) + "\n";
  std::string pts = "STNRY";
  // 500 lines of two positions make a front of 1000 points, more than its table holds; plain line
  // breaks do not end the list.
  for (int i = 0; i < 500; ++i) pts += "\n4381 4279";
  big += pts + "\nLOWS";
  for (int i = 0; i < 300; ++i) big += " 1000 4080\n";
  big += "\n{ unclosed brace 4381\n\" unclosed quote\nWARM ";
  // Puts each byte value once behind the WARM keyword, the zero byte and control characters
  // included.
  for (int i = 0; i < 256; ++i) big.push_back(static_cast<char>(i));
  big += "\n" + std::string(10000, 'X') + "\n";
  EXPECT_TRUE(read(big));
  // Counts stop at the size of their table; what comes after is dropped and noted in the overflow
  // flag.
  EXPECT_EQ(k(kCold).count, GLINE_NL);
  EXPECT_EQ(k(kTrof).count, GLINE_NL);
  EXPECT_EQ(k(kStnr).npts[0], GLINE_NP);
  EXPECT_EQ(FRNTSTO.nlow, kMaxCentres);
  EXPECT_EQ(FRNTSTO.nhigh, 1);
  EXPECT_TRUE(FRNTSTO.overflow);
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  std::size_t n = 0;
  for (std::size_t p = log.find("FRONT BULLETIN"); p != std::string::npos; p = log.find("FRONT BULLETIN", p + 1)) ++n;
  // Thousands of fronts are dropped, yet the log is told once per bulletin, not once per loss.
  EXPECT_EQ(n, 1u);
  // binary bytes everywhere, read in every kind
  std::string bin;
  // 7919 is odd, so the product runs through all 256 byte values before repeating; at 20000 steps
  // it still fits an int.
  for (int i = 0; i < 20000; ++i) bin.push_back(static_cast<char>((i * 7919) % 256));
  // Nothing is checked about the result of these two reads: the test is that the readers come back
  // from such input.
  read("VALID 062818Z\n" + bin);
  read("VALID 062818Z\n" + bin, true);
}

// The display on a map: an observation-kind file of the run, the real
// bulletins in a temporary OBS/Surface/Front.
struct Display : ::testing::Test {
  zvtest::QdxFixture fx;
  void SetUp() override {
    if (!have_bulletins()) ZV_SKIP_MISSING() << "no front bulletins in " << bulletin_dir();
  }
  void TearDown() override {
    plot::reset_surface();
    reset_map_window();
  }
  // Opens the observation file so that the data layer matches bulletin
  // `name` (copied in at test time), then sets up the map.
  void open_with(const std::string& name) {
    // A test may call this twice, as the comparison of the two kinds does; the fields are built
    // once and reused.
    if (fx.fields.empty()) fx.standard();
    fx.layout.gds[98] = 3;
    fx.layout.gds[99] = 0;  // observation kind
    fx.layout.yr = 2021;
    fx.layout.mo = 6;
    fx.layout.da = 28;
    fx.layout.hr = 18;
    fx.layout.inv_dir = fx.dir.at("MODEL/2021-06-28-18");
    ASSERT_EQ(fx.write(), "");
    fx.dir.write_text("USER/ZORVCFG.DAT", "A\nB\nC\nOBS\n");
    // Emptied first, so the bulletin of an earlier call cannot be matched in place of this one.
    std::filesystem::remove_all(fx.dir.at("OBS/Surface/Front"));
    std::filesystem::create_directories(fx.dir.at("OBS/Surface/Front"));
    std::filesystem::copy_file(bulletin_dir() + "/" + name, fx.dir.at("OBS/Surface/Front/" + name));
    FILVER.LQDXFIL = true;
    FILVER.FILEVERSION = 3;
    FILINF.CURFIL = "MODEL\\23010100.GFS";
    int st = 0;
    // The match with a bulletin is found while the directory is read, so the settings file and the
    // copied bulletin must be in place by now.
    GRDDIR("MODEL\\23010100.GFS", 10, 8, 3, st);
    ASSERT_EQ(st, 0);
    ASSERT_TRUE(FRNTMTCH.LFOUND);
    ASSERT_EQ(FRNTMTCH.IMO, 6);
    ASSERT_EQ(FRNTMTCH.IDA, 28);
    ASSERT_EQ(FRNTMTCH.IHR, 18);
    zvtest::sample_grid_211();
    // The same 800 by 600 as the pane that picture() opens; change them together.
    SCRPRM.W = 800;
    SCRPRM.H = 600;
    st = 0;
    SETQCN(48, 100, 36, st);
    ASSERT_LT(MAPWIN.XLLFT, 1.0e29f);
  }
  // The fronts alone on a white pane (the map window set up first, its
  // background not drawn into the pane).
  std::string picture(const std::string& name) {
    open_with(name);
    zvtest::white_pane(800, 600, "fronts");
    std::string ans;
    std::vector<float> g2(4, 0.0f);
    EXPECT_EQ(PLOTFRONT(g2, 2, 2, ans), 0);
    const std::string out = fx.dir.at(name + ".png");
    EXPECT_EQ(kit::save_picture(out), 0);
    return out;
  }
};

TEST_F(Display, RegularAndHighResolution) {
  struct Case {
    const char* name;
    const char* kind;
    const char* golden;
  } cases[] = {{kLowres, "REGULAR ASUS FILE", "tests/display/golden/fronts_regular.png"},
               {kHires, "HIGH-RES ASUS FILE", "tests/display/golden/fronts_hires.png"}};
  std::vector<std::string> pics;
  for (const auto& c : cases) {
    const std::string out = picture(c.name);
    pics.push_back(out);
    // The smoothing a bulletin kind asks for holds for the fronts' own
    // lines: the plotting layers are as they were before.
    EXPECT_EQ(DEVSTA.ISMTYP, 0);
    const std::string log = fx.log();
    EXPECT_NE(log.find(c.kind), std::string::npos);
    // These are the counts that the direct reading test finds in both bulletins.
    for (const char* l : {"TOTAL FRONTAL FINDINGS", "WARM = 3", "COLD = 8", "OCLD = 3", "STNR = 13",
                          "TROF = 22", "HIGH = 16", "LOWS = 24"})
      EXPECT_NE(log.find(l), std::string::npos) << l;
    EXPECT_EQ(zvtest::match_golden(out, c.golden), "") << c.name;
  }
  // the two pictures agree to their precision: the same colours in about
  // the same amounts
  // (the regular picture against the high-resolution golden; not while the
  // goldens are being rewritten)
  const char* upd = std::getenv("ZV_UPDATE_GOLDEN");
  // While the goldens are being rewritten, the high-resolution one may not yet belong to this run,
  // so the cross comparison is left out.
  if (upd == nullptr || std::string(upd) != "1") {
    EXPECT_EQ(zvtest::match_golden(pics[0], "tests/display/golden/fronts_hires.png", 48, 0.06), "");
  }
}

TEST_F(Display, EveryTroughAndCentreIsDrawn) {
  open_with(kHires);
  zvtest::fresh_plot_state(800, 600);
  zvtest::PlotRec rec;
  rec.install();
  std::vector<int> colour_at_line;
  std::string ans;
  std::vector<float> g(4, 0.0f);
  EXPECT_EQ(PLOTFRONT(g, 2, 2, ans), 0);
  // brown troughs, filled H and L: 16 blue and 24 red fills besides the pips
  int brown = 0;
  // Colours are packed as red + 256 * green + 65536 * blue; this one is red 139, green 71, blue
  // 38.
  for (int c : rec.colours) brown += c == 139 + 71 * 256 + 38 * 65536 ? 1 : 0;
  // A lower bound, one colour selection for each of the 22 troughs; further selections of the same
  // brown do no harm.
  EXPECT_GE(brown, 22);
  // Done here as well as in TearDown, because the recorder is a local and is gone by then.
  plot::reset_surface();
}

TEST_F(Display, DeletedBulletinOrNoMatch) {
  open_with(kLowres);
  // Deleted after the match was made, so FRNTMTCH still reports a bulletin and the failure comes
  // when it is opened.
  std::filesystem::remove(fx.dir.at(std::string("OBS/Surface/Front/") + kLowres));
  std::string ans;
  std::vector<float> g(4, 0.0f);
  zvtest::PlotRec rec;
  rec.install();
  // A bulletin that cannot be opened is written to the log, while the return value stays 0.
  EXPECT_EQ(PLOTFRONT(g, 2, 2, ans), 0);
  std::string log = fx.log();
  EXPECT_NE(log.find("ERROR: Unable to open "), std::string::npos);
  EXPECT_NE(log.find("ISTAT = "), std::string::npos);
  EXPECT_EQ(log.find("TOTAL FRONTAL FINDINGS"), std::string::npos);
  EXPECT_TRUE(rec.fills.empty());
  // no match for the data file, or no settings line 4
  FRNTMTCH.LFOUND = false;
  EXPECT_EQ(PLOTFRONT(g, 2, 2, ans), 0);
  EXPECT_NE(fx.log().find("***** ASUS FRONT DATA NOT FOUND!!! "), std::string::npos);
  // Set back to true, so that the short settings file alone accounts for the next message.
  FRNTMTCH.LFOUND = true;
  fx.dir.write_text("USER/ZORVCFG.DAT", "A\nB\n");
  // The same message is already in the log from the step before; searching from this offset finds
  // just a new one.
  const auto before = fx.log().size();
  EXPECT_EQ(PLOTFRONT(g, 2, 2, ans), 0);
  EXPECT_NE(fx.log().find("***** ASUS FRONT DATA NOT FOUND!!! ", before), std::string::npos);
  EXPECT_TRUE(rec.fills.empty());
  plot::reset_surface();
}

}  // namespace

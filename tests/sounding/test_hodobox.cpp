// The HODO text box, line by line, with its markers; the whole display of
// an analysed sounding as a picture.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/scrprm.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "sounding/frame_pen.h"
#include "sounding/hodobox.h"
#include "sounding/hodograph.h"
#include "support/golden.h"

using namespace zv;

namespace {

constexpr float kMissing = -9999.0f;

struct HodoBox : ::testing::Test {
  void SetUp() override {
    keep_cfg = CFGSET;
    keep_frame = HodographFrame;
    keep_strm = HODSTRM;
    keep_scr = SCRPRM;
    parms.fill(kMissing);
    const std::pair<int, float> values[] = {
        {39, 1234.5f}, {40, -56.25f}, {54, -3.5f},  {53, 31.0f},  {49, 52.0f},  {50, 20.0f},  {51, 32.0f},
        {48, -1.25f},  {52, 345.67f}, {47, 49.69f}, {55, 250.4f}, {56, 33.3f},  {65, 260.0f}, {66, 25.0f},
        {67, 200.0f},  {68, 15.0f},   {89, 300.0f}, {90, 45.5f},  {85, 150.25f}, {86, -20.0f}, {87, 180.0f},
        {88, -5.0f},   {69, 12.5f},   {64, 40.0f},  {71, 1.5f},   {72, 0.3f},   {73, 4.2f},   {75, 1.1f}};
    for (const auto& [pos, v] : values) parms[static_cast<std::size_t>(pos)] = v;
    HODSTRM = HodStrmBlock{245.5f, 30.0f, 260.5f, 25.5f, 275.5f, 22.5f};
    src.model = "NAM ";
    src.date = "12Z13DEC2026 F006";
    src.stnid = "KDEN";
    src.stnnum = "724690";
    src.stnnam = "DENVER";
    src.lat = 39.75f;
    src.lon = 104.87f;
    src.ixpt = 57;
    src.iypt = 43;
  }
  void TearDown() override {
    kit::record_drawing(false);
    kit::clear_recording();
    CFGSET = keep_cfg;
    HodographFrame = keep_frame;
    HODSTRM = keep_strm;
    SCRPRM = keep_scr;
  }
  std::array<float, 102> parms{};
  HodoBoxSource src;
  CfgSetBlock keep_cfg;
  HodographFrameBlock keep_frame;
  HodStrmBlock keep_strm;
  ScrPrmBlock keep_scr;
};

const std::string kDashes(58, '-');

TEST_F(HodoBox, ThirtySixLinesCharacterExactEachIndexOnce) {
  const std::vector<std::pair<std::string, int>> want = {
      {"MODEL DATA NAM  12Z13DEC2026 F006", 0},
      {kDashes, 0},
      {"STATION ID :  KDEN /724690 - DENVER", 0},
      {"LAT/LON:      39.75 /104.87", 0},
      {"GRDX/GRDY   57 /   43", 0},
      {kDashes, 0},
      {"-- PARCEL --", 0},
      {"CAPE:         1234.50", 0},
      {"CIN:           -56.25", 0},
      {"LIFTED:         -3.50", 0},
      {"KINDEX:         31.00", 0},
      {"TOTAL:          52.00", 0},
      {"CRSTOT:         20.00", 0},
      {"VERTOT:         32.00", 0},
      {"SHWLTR:         -1.25", 0},
      {"SWEATX:        345.67", 0},
      {"VVMAX:          49.69", 0},
      {"-- WIND --", 0},
      {"AVG DIR/SPD:     250.40 /33.30", 0},
      {"MEAN WIND DIR/SPD:     245.50 /30.00", 40},
      {"STORM MOTION 30/75 DIR/SPD:     275.50 /22.50", 28},
      {"STORM MOTION 15/85 DIR/SPD:     260.50 /25.50", 27},
      {"BUNKERS RM STORM MOTION (DIR/SPD):     260.00 /25.00", 31},
      {"BUNKERS LM STORM MOTION (DIR/SPD):     200.00 /15.00", 32},
      {"CORFIDI VECTOR (DIR/SPD):     300.00 /45.50", 39},
      {"RM STORM REL HELICITY:     150.25", 0},
      {"LM STORM REL HELICITY:     -20.00", 0},
      {"RM STORM REL HOLICITY:     180.00", 0},
      {"LM STORM REL HOLICITY:      -5.00", 0},
      {"-- OTHER --", 0},
      {"BRN:            12.50", 0},
      {"BRSHEAR:        40.00", 0},
      {"EHI:             1.50", 0},
      {"VGP:             0.30", 0},
      {"SCP:             4.20", 0},
      {"STP:             1.10", 0}};
  const auto lines = hodo_box_lines(src, parms);
  ASSERT_EQ(lines.size(), 36u);
  int vgp = 0;
  for (const auto& l : lines) vgp += l.text.rfind("VGP:", 0) == 0;
  EXPECT_EQ(vgp, 1) << "the vorticity generation parameter is printed once";
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(lines[k].text, want[k].first) << "line " << k + 1;
    EXPECT_EQ(lines[k].marker, want[k].second) << "line " << k + 1;
  }
}

// An observed sounding: the file's name from its eighth character, the date
// from its third, blanks for the grid point; missing values as the word
// MISSING, never a number that reads as a value.
TEST_F(HodoBox, ObservedAndMissing) {
  src.observed = true;
  src.file = "UPAOBS_231213.DAT";
  src.date = "XX12Z13DEC2023";
  parms.fill(kMissing);
  HODSTRM = HodStrmBlock{};
  const auto lines = hodo_box_lines(src, parms);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0].text, "OBS DATA   231213 12Z13DEC2023");
  EXPECT_EQ(lines[4].text, "GRDX/GRDY      /");
  EXPECT_EQ(lines[7].text, "CAPE:         MISSING");
  EXPECT_EQ(lines[19].text, "MEAN WIND DIR/SPD:    MISSING /MISSING");
  for (const auto& l : lines) EXPECT_EQ(l.text.find("9999"), std::string::npos) << l.text;
  src.file = "SHORT.DAT";
  EXPECT_EQ(hodo_box_lines(src, parms)[0].text, "OBS DATA          12Z13DEC2023");
}

// The whole display: frame, hodograph, box and its six markers beside the
// motion rows, looked at before it became golden.
TEST_F(HodoBox, DisplayPicture) {
  sndtest::diagram_pane(1000, 700);
  // The text metrics of the window as the shell measures them: cells of
  // 8 x 13 pixels.
  SCRPRM.TLH = 13.0f / 700.0f;
  SCRPRM.CWW = 8.0f / 1000.0f;
  SCRPRM.NRH = static_cast<float>(700 / 13) * 13.0f / 700.0f;
  const int hod[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {150, 150, 150}, {200, 0, 0}};
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 3; ++c) CFGSET.IHODRGB[k][c] = hod[k][c];
  CFGSET.IHODSCL[0] = 1;
  std::vector<float> h, d, s;
  for (int k = 0; k < 15; ++k) {
    const float f = static_cast<float>(k) / 14.0f;
    h.push_back(500.0f + 1000.0f * static_cast<float>(k));
    d.push_back(160.0f + 120.0f * f);
    s.push_back(10.0f + 50.0f * f);
  }
  kit::record_drawing(true);
  kit::clear_recording();
  const auto lines = hodo_display(h, d, s, static_cast<int>(h.size()), parms, src);
  EXPECT_EQ(lines.size(), 36u);
  EXPECT_EQ(HodographFrame.ISPAN, 120);  // strongest wind 60 knots
  int box_markers = 0;
  for (const auto& op : kit::recorded())
    if (op.kind == kit::DrawOp::Marker) ++box_markers;
  EXPECT_EQ(box_markers, 12);  // six on the hodograph, six in the box
  // The box starts 45 pixels right of the frame (its top row, 650, is
  // above 500): frame from column 50, 550 wide.
  kit::point(0, 0);  // the window's lower-left pixel as recorded
  const double x0 = kit::recorded().back().pts[0][0] - 0.5;
  double text_x = -1;
  for (const auto& op : kit::recorded())
    if (op.kind == kit::DrawOp::Text && op.text.rfind("MODEL DATA", 0) == 0) text_x = op.pts[0][0] - x0;
  EXPECT_EQ(HodographOrigin.x, 50);
  EXPECT_EQ(HodographFrame.IXRIGHT, 550);
  EXPECT_NEAR(text_x, 645.0, 1.0);
  kit::record_drawing(false);
  const std::string made = ::testing::TempDir() + "made_hodo_display.png";
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/hodo_display.png"), "");
  std::filesystem::remove(made);
}

// The analysis gives m/s; the hodograph's box and marks are in knots.  The
// mean wind's "none" mark 99 and missing values stay.
TEST(HodoSpeeds, AnalysisSpeedsInKnots) {
  std::array<float, 102> p{};
  p.fill(kMissing);
  p[55] = 250.0f;
  p[56] = 10.0f;
  p[65] = 300.0f;
  p[66] = 5.0f;
  p[68] = 2.0f;
  hodo_speeds_in_knots(p);
  EXPECT_FLOAT_EQ(p[56], 19.425f);
  EXPECT_FLOAT_EQ(p[66], 9.7125f);
  EXPECT_FLOAT_EQ(p[68], 3.885f);
  EXPECT_EQ(p[90], kMissing);
  EXPECT_EQ(p[55], 250.0f);
  EXPECT_EQ(p[65], 300.0f);
  p[56] = 99.0f;
  hodo_speeds_in_knots(p);
  EXPECT_EQ(p[56], 99.0f);
}

// In palette mode the box's text is in the box colour too (set by its
// parts: its packed number would be refused and the text left in the colour
// before it).
TEST_F(HodoBox, PaletteModeTextInTheBoxColour) {
  struct RgbAgain {
    ~RgbAgain() { kit::set_colour_model(24); }
  } const rgb_again;
  sndtest::diagram_pane(1000, 700);
  const int box[3] = {0, 0, 128};
  for (int k = 0; k < 3; ++k) CFGSET.IHODRGB[2][k] = box[k];
  kit::set_colour_model(8);
  kit::set_colour_rgb(10, 200, 10);
  sndtest::start_recording();
  draw_hodo_box(hodo_box_lines(src, parms));
  int texts = 0;
  for (const auto& o : sndtest::frame_ops()) {
    if (o.kind != kit::DrawOp::Text) continue;
    ++texts;
    EXPECT_EQ(o.colour, kit::rgb(0, 0, 128)) << o.text;
  }
  EXPECT_GT(texts, 30);
}

// A parcel with no positive area: the analysis marks CAPE -1 and CIN +1;
// the box reads no energy, 0.00, as the Bufkit file does.
TEST_F(HodoBox, NoParcelMarksReadAsNoEnergy) {
  parms[39] = -1.0f;
  parms[40] = 1.0f;
  const auto lines = hodo_box_lines(src, parms);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[7].text, "CAPE:            0.00");
  EXPECT_EQ(lines[8].text, "CIN:             0.00");
  parms[39] = 1.0f;  // one joule is energy, not the mark
  parms[40] = -1.0f;
  EXPECT_EQ(hodo_box_lines(src, parms)[7].text, "CAPE:            1.00");
  EXPECT_EQ(hodo_box_lines(src, parms)[8].text, "CIN:            -1.00");
}

}  // namespace

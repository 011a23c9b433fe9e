// Display words as a user runs them: the program started in automatic
// mode with a data file and a macro that erases the picture, runs the
// word and saves the picture; the saved picture compared pixel by pixel
// with the bare map of the same run.
//   - "STID": station identifiers that show on the default (white) map
//     background, on the sample run and on an observation file.
//   - "CNSM" / "KSMO": the smoothing of the traced contours changes the
//     drawn lines, never the values.
//   - "XLBL", "CROS": words of the first item only.
//   - "BOX": boxes at the grid points for BOX and a digit; BOX alone draws
//     only the map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/obsencoder.h"
#include "kit/kit.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

// The first rows hold the three label lines, which name the command.
constexpr int kLabelRows = 72;

struct ProgramRun {
  zvtest::ProgDir pd;
  ProgramRun() {
    pd.copy_default_tree();
    EXPECT_EQ(zvtest::write_sample_run(pd), "");
  }
  // Runs the macro lines (after EMAC) with file open and saves the picture
  // NAME; the picture, or an empty image when none was saved.
  kit::Image picture(const std::string& name, const std::vector<std::string>& lines,
                     const std::string& file = "26121200.SYN") {
    std::string text = "EMAC\n";
    for (const auto& l : lines) text += l + "\n";
    text += "SAVS " + name + "\n";
    pd.write_text("MACROS/PIC.CMD", text);
    std::string why;
    const int st = zvtest::run_program_headless(pd.path(), {file, "PIC."}, 120, why);
    EXPECT_EQ(st, 0) << why << " " << name;
    kit::Image img;
    const std::string out = pd.at("PRTFIL/" + name + ".PNG");
    if (!fs::exists(out) || kit::read_image(out, img) != 0) ADD_FAILURE() << "no picture " << name;
    return img;
  }
  std::string dump(const std::string& line) {
    pd.write_text("MACROS/DMP.CMD", line + "\n");
    std::string why;
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "DMP."}, 120, why), 0) << why;
    std::ifstream in(pd.at("GRIDS.OUT"));
    std::stringstream ss;
    ss << in.rdbuf();
    // The values follow the three heading lines (which name the command).
    std::string s = ss.str();
    for (int k = 0; k < 3; ++k) s.erase(0, s.find('\n') + 1);
    return s;
  }
};

struct Diff {
  long changed = 0;  // pixels that differ from the map below the labels
  long black = 0;    // of them, black ones
};

Diff compare(const kit::Image& pic, const kit::Image& map) {
  Diff d;
  if (pic.width != map.width || pic.height != map.height || pic.width <= 0) {
    ADD_FAILURE() << "pictures of different sizes";
    return d;
  }
  for (int y = kLabelRows; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (pic.at(x, y) != map.at(x, y)) {
        ++d.changed;
        if ((pic.at(x, y) & 0xFFFFFF) == 0) ++d.black;
      }
  return d;
}

// Black identifiers on the white map background: many stations of the
// shipped tables, every new pixel black (white ones would not show).
TEST(DisplayOverlays, StationIdentifiersShowOnTheDefaultMapBackground) {
  ProgramRun r;
  const kit::Image map = r.picture("BARE", {"MAP"});
  // One line alone, and after another display in the same macro.
  for (const auto& lines : std::vector<std::vector<std::string>>{{"STID"}, {"HGHT 500", "EMAC", "STID"}}) {
    const Diff d = compare(r.picture("IDS", lines), map);
    EXPECT_GT(d.changed, 3000) << lines.back();  // dozens of 4-letter labels
    EXPECT_GT(d.black, d.changed * 9 / 10) << lines.back();
  }
}

// An observation file of three METAR stations: "STID SFC" labels the three
// stations of its surface list; "STID" at the file's upper level (500 hPa,
// where a surface-only file has no stations) labels none.
TEST(DisplayOverlays, StationIdentifiersOfAnObservationFile) {
  ProgramRun r;
  const zv::obsenc::StationTable stations = zv::obsenc::load_stations(r.pd.at("DATA/STNID.DAT"));
  zv::obsenc::Encoded e;
  zv::obsenc::add_metars(e, stations,
                     "SAUS70 KWBC 281800\nMETAR\n"
                     "KDEN 281753Z 18010KT 10SM CLR 30/05 A3000=\n"
                     "KOMA 281752Z 20012KT 10SM SCT040 31/18 A2995=\n"
                     "KDFW 281753Z 17015KT 10SM FEW030 34/21 A2990=\n");
  r.pd.write_text("MODEL/OBS/21062818.DAT", zv::obsenc::file_text(e));
  ASSERT_EQ(zv::obsenc::write_data_file(r.pd.at("MODEL/21062818.OBS"), e.obsflg(), 2021, 6, 28, 18), "");
  // The map under the identifiers: the map word of the same file.
  const kit::Image map = r.picture("OBSMAP", {"MAP"}, "21062818.OBS");
  const Diff sfc = compare(r.picture("OBSIDS", {"STID SFC"}, "21062818.OBS"), map);
  // Three labels of four letters in the stroke font: some hundreds of pixels.
  EXPECT_GT(sfc.changed, 150);
  EXPECT_LT(sfc.changed, 1500);
  EXPECT_GT(sfc.black, sfc.changed * 9 / 10);
  const Diff upper = compare(r.picture("OBSUP", {"STID"}, "21062818.OBS"), map);
  EXPECT_EQ(upper.changed, 0);
}

// Contour smoothing: 2 passes are the default; others change the lines but
// not the values, in either word and whether given on the field's line or
// on a line of its own before it.
TEST(DisplayOverlays, ContourSmoothingChangesTheLinesNotTheValues) {
  ProgramRun r;
  const kit::Image plain = r.picture("PLAIN", {"HGHT 500"});
  EXPECT_EQ(compare(r.picture("TWO", {"CNSM 2 HGHT 500"}), plain).changed, 0);
  for (const auto& lines : std::vector<std::vector<std::string>>{
           {"CNSM 8 HGHT 500"}, {"KSMO 8 HGHT 500"}, {"CNSM 1 HGHT 500"}}) {
    EXPECT_GT(compare(r.picture("SMOOTH", lines), plain).changed, 1000) << lines[0];
  }
  const std::string values = r.dump("HGHT 500 DUMP");
  ASSERT_GT(values.size(), 1000u);
  EXPECT_EQ(r.dump("CNSM 8 HGHT 500 DUMP"), values);
  EXPECT_EQ(r.dump("KSMO 1 HGHT 500 DUMP"), values);
}

// BOX with a digit draws a boxed cross at every grid point of the 850 hPa
// temperature (every point of the sample has a value), growing with the
// digit; BOX alone and BOX with a letter draw neither boxes nor contours.
TEST(DisplayOverlays, BoxesOnlyWithASizeDigit) {
  ProgramRun r;
  const kit::Image map = r.picture("BMAP", {"MAP"});
  const long one = compare(r.picture("B1", {"BOX1 TEMP 850"}), map).changed;
  const long three = compare(r.picture("B3", {"BOX3 TEMP 850"}), map).changed;
  EXPECT_GT(one, 10000);
  EXPECT_GT(three, one);
  EXPECT_EQ(compare(r.picture("B", {"BOX TEMP 850"}), map).changed, 0);
  EXPECT_EQ(compare(r.picture("BA", {"BOXA TEMP 850"}), map).changed, 0);
}

// In a cross section "XLBL" acts as the first word of its line, with DUMP
// after it; written after DUMP it is taken for a field name and the line
// fails with the field message, as "CROS" does.
TEST(DisplayOverlays, SectionWordsAsTheFirstWordOnly) {
  ProgramRun r;
  const kit::Image first = r.picture("XL", {"XSCT 30 100 50 100", "XLBL TEMP DUMP"});
  EXPECT_GT(first.width, 0);
  EXPECT_TRUE(fs::exists(r.pd.at("GRIDS.OUT")));
  for (const char* line : {"DUMP XLBL TEMP", "DUMP CROS"}) {
    r.pd.write_text("MACROS/SEC.CMD", std::string("XSCT 30 100 50 100\n") + line + "\n");
    std::string why;
    EXPECT_EQ(zvtest::run_program_headless(r.pd.path(), {"26121200.SYN", "SEC."}, 120, why), 3) << line;
    std::ifstream in(r.pd.at("ZORVANTIX.LOG"));
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("NOT FOUND - TRY AGAIN"), std::string::npos) << line;
  }
}

}  // namespace

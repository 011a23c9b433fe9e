// Pictures drawn from no grid, and symbols over a fill, as a batch job draws
// them (automatic mode, the saved picture and the label store read back):
// a trajectory and a station weather plot get the plan view's title lines
// (the field, level and hours of the file, the run time and the command),
// without a statistics line of some earlier grid; with a colour word
// ("CLR1") every barb or arrow over a speed fill is drawn in that colour, so
// the symbols show over the fill; without one they take the colour of their
// speed class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/obsencoder.h"
#include "kit/kit.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

// Pixels of one colour in the picture below its title rows.
long count_colour(const kit::Image& im, int colour) {
  long n = 0;
  for (int y = 80; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) n += im.at(x, y) == colour;
  return n;
}

struct Case {
  const char* name;
  const char* line;
  const char* plain;  // the same display without the colour word
  int colour;
};

class SpeedFillColourWord : public ::testing::TestWithParam<Case> {};

TEST_P(SpeedFillColourWord, SymbolsInTheColourOfTheWord) {
  const Case& c = GetParam();
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  auto draw = [&](const std::string& line) {
    pd.write_text("MACROS/VEC.CMD", line + "\nSAVS VEC\n");
    std::string why;
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "VEC."}, 120, why), 0) << why;
    kit::Image im;
    EXPECT_EQ(kit::read_image(pd.at("PRTFIL/VEC.PNG"), im), 0);
    return im;
  };
  const kit::Image with = draw(c.line), without = draw(c.plain);
  ASSERT_GT(with.width, 0);
  ASSERT_GT(without.width, 0);
  const long n_with = count_colour(with, c.colour), n_without = count_colour(without, c.colour);
  // A barb is some 30 pixels: hundreds of barbs over the fill.
  EXPECT_GT(n_with, 10000) << c.line;
  EXPECT_GT(n_with, 10 * n_without + 1000) << c.line << " against " << c.plain;
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SpeedFillColourWord,
    ::testing::Values(Case{"BarbsBlack", "BARB WIND 250 CTFC CLR1", "BARB WIND 250 CTFC", kit::rgb(0, 0, 0)},
                      Case{"ColourWordFirst", "CLR1 BARB WIND 250 CTFC", "BARB WIND 250 CTFC", kit::rgb(0, 0, 0)},
                      Case{"ArrowsBlackAfterContours", "HGHT 500\nAROW WIND 850 CTFC CLR1",
                           "HGHT 500\nAROW WIND 850 CTFC", kit::rgb(0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ statistics

// The statistics line of a plan view ("N/X/MN/SD=" then the minimum,
// maximum, mean and standard deviation of the grid drawn) reads as four
// numbers: a negative value in exponent form ("-1.72E-02") stands apart
// from the value before it.  The four are checked against the grid the
// same line dumps (DUMP, GRIDS.OUT), every point of it, to the two
// decimals shown.  For a vector display the four are the smallest and
// largest speed, the speed of the mean vector, sqrt((sum u)^2 + (sum v)^2)
// / N, and the root-mean-square speed, sqrt(sum (u^2 + v^2) / N), worked
// from the dumped components.
struct StatCase {
  const char* name;
  const char* lines;  // the job's lines, the last picture's field dumped
  bool vector = false;  // the last two grids dumped are u and v
};

class StatisticsLine : public ::testing::TestWithParam<StatCase> {};

TEST_P(StatisticsLine, FourSeparateValuesOfTheGridDrawn) {
  const StatCase& c = GetParam();
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("MACROS/STAT.CMD", c.lines);
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "STAT."}, 120, why), 0) << why;
  const std::string labels = pd.read_text("ZORVLBL.DAT");
  // The line of the last page, the one the picture shows (the line's first
  // group runs last).
  const std::size_t at = labels.rfind("N/X/MN/SD=");
  ASSERT_NE(at, std::string::npos) << labels.substr(0, 400);
  // The line as drawn: up to the end of its text.
  std::string line = labels.substr(at + 10, 60);
  line = line.substr(0, line.find_first_of(std::string("\0", 1)));
  // Every value is a field of its own, apart from the one before.
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  ASSERT_EQ(words.size(), 4u) << "\"" << line << "\"";
  double v[4];
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    v[i] = std::strtod(words[static_cast<std::size_t>(i)].c_str(), &end);
    EXPECT_EQ(*end, '\0') << "\"" << words[static_cast<std::size_t>(i)] << "\" in \"" << line << "\"";
  }
  // The grid drawn, as dumped: its extremes, mean and spread.
  const std::vector<zvtest::DumpedGrid> dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_FALSE(dumps.empty());
  std::vector<double> values = dumps.back().v;
  double lo = 1e30, hi = -1e30, mean = 0, sd = 0;
  long n = 0;
  if (c.vector) {
    ASSERT_GE(dumps.size(), 2u);
    const std::vector<double>& u = dumps[dumps.size() - 2].v;
    const std::vector<double>& v = values;
    ASSERT_EQ(u.size(), v.size());
    double su = 0, sv = 0, sq = 0;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (!(std::fabs(u[k]) < 1e20 && std::fabs(v[k]) < 1e20)) continue;
      const double s = std::hypot(u[k], v[k]);
      lo = std::min(lo, s);
      hi = std::max(hi, s);
      su += u[k];
      sv += v[k];
      sq += u[k] * u[k] + v[k] * v[k];
      ++n;
    }
    ASSERT_GT(n, 1);
    mean = std::hypot(su, sv) / static_cast<double>(n);
    sd = std::sqrt(sq / static_cast<double>(n));
  } else {
    double sum = 0, sum2 = 0;
    for (double x : values) {
      if (!(std::fabs(x) < 1e20)) continue;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      sum += x;
      ++n;
    }
    ASSERT_GT(n, 1);
    mean = sum / static_cast<double>(n);
    for (double x : values)
      if (std::fabs(x) < 1e20) sum2 += (x - mean) * (x - mean);
    sd = std::sqrt(sum2 / static_cast<double>(n));
  }
  // Two decimals (half a unit of the last, and the dump's own five), or
  // three digits in exponent form.
  for (int i = 0; i < 4; ++i) {
    const double want = i == 0 ? lo : i == 1 ? hi : i == 2 ? mean : sd;
    const bool exponent = words[static_cast<std::size_t>(i)].find('E') != std::string::npos;
    const double tol = exponent ? 0.006 * std::fabs(want) : 0.0051 + 1e-6 * std::fabs(want);
    EXPECT_NEAR(v[i], want, tol) << "value " << i + 1 << " of \"" << line << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, StatisticsLine,
    ::testing::Values(
        // omega: a small negative mean after the maximum
        StatCase{"NegativeMeanInExponentForm", "EMAC\nOMEG 700 DUMP\n"},
        StatCase{"AfterAnotherPicture", "EMAC\nHGHT 500\nTEMP 850 CTFC CFCTEMPC\nOMEG 700 DUMP\n"},
        // divergence: all four in exponent form, the minimum negative
        StatCase{"AllInExponentForm", "EMAC\nDVRG WIND 250 DUMP\n"},
        StatCase{"Heights", "EMAC\nHGHT 500 DUMP\n"},
        StatCase{"Temperature", "EMAC\nTEMP 850 DUMP\n"},
        StatCase{"Humidity", "EMAC\nRELH 700 DUMP\n"},
        StatCase{"SeaLevelPressure", "EMAC\nPMSL DUMP\n"},
        StatCase{"FillKeepsTheFieldsStatistics", "EMAC\nTEMP 850 CTFC CFCTEMPC DUMP\n"},
        StatCase{"Barbs", "EMAC\nWIND 250 BARB DUMP\n", true},
        StatCase{"ArrowsAfterContours", "EMAC\nHGHT 500\nWIND 500 AROW DUMP\n", true},
        StatCase{"Streamlines", "EMAC\nSTRM WIND 500 DUMP\n", true},
        StatCase{"StreamlinesAfterBarbs", "EMAC\nBARB WIND 250\nSTRM WIND 500 DUMP\n", true},
        // the barbs are drawn after the fill of the speed under them
        StatCase{"BarbsOverTheSpeedFill", "EMAC\nWIND 250 BARB DUMP&MAGN WIND 250 CTFC CFCWSPD\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ titles

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The real METAR collection as the observation file MODEL/19070112.OBS;
// false when the shared sample files are absent.
bool write_metar_file(const zvtest::ProgDir& pd) {
  const std::string metar = zvtest::extdata_dir() + "/obs/metar_20190701_1200.txt";
  if (!std::filesystem::exists(metar)) return false;
  namespace obsenc = zv::obsenc;
  const obsenc::StationTable stations = obsenc::load_stations(pd.at("DATA/STNID.DAT"));
  obsenc::Encoded e;
  obsenc::add_metars(e, stations, slurp(metar));
  std::filesystem::create_directories(pd.at("MODEL/OBS"));
  pd.write_text("MODEL/OBS/19070112.DAT", obsenc::file_text(e));
  return obsenc::write_data_file(pd.at("MODEL/19070112.OBS"), e.obsflg(), 2019, 7, 1, 12).empty();
}

// Pixels that differ between two pictures of one size in the rows y0 to y1.
long differing(const kit::Image& a, const kit::Image& b, int y0, int y1) {
  long n = 0;
  for (int y = y0; y <= y1 && y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

struct TitleCase {
  const char* name;
  const char* data;
  const char* lines;     // the job's lines (a macro); "" for the typed line
  const char* typed;     // the typed command line when lines is ""
  const char* command;   // the command as the second title line shows it
  const char* level;     // the first title line's level
};

class TitleLines : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleLines, PlanViewTitleWithoutStatistics) {
  const TitleCase& c = GetParam();
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  if (std::string(c.data) != "26121200.SYN" && !write_metar_file(pd)) ZV_SKIP_MISSING() << "no shared METAR file";
  std::string why;
  if (*c.lines) {
    pd.write_text("MACROS/TTL.CMD", c.lines);
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {c.data, "TTL."}, 120, why), 0) << why;
  } else {
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {c.data, c.typed}, 120, why), 0) << why;
  }
  // The label store of the last picture: its title lines.
  const std::string labels = pd.read_text("ZORVLBL.DAT");
  EXPECT_NE(labels.find(std::string("--") + c.command), std::string::npos) << labels.substr(0, 400);
  EXPECT_NE(labels.find(std::string(":LVL=") + c.level + ":"), std::string::npos) << labels.substr(0, 400);
  EXPECT_EQ(labels.find("N/X/MN/SD="), std::string::npos) << "a statistics line of no grid of the picture";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TitleLines,
    ::testing::Values(
        TitleCase{"TrajectoryAfterContours", "26121200.SYN", "HGHT 500\nTRAJ LAT35.00N LON97.00W\n", "",
                  "TRAJ LAT35.00N LON97.00W", " 500"},
        TitleCase{"TrajectoryTyped", "26121200.SYN", "", "TRAJ LAT35.00N LON97.00W", "TRAJ LAT35.00N LON97.00W",
                  " 500"},
        TitleCase{"StationWeatherMacro", "19070112.OBS", "STWX SFC\n", "", "STWX SFC", " SFC"},
        TitleCase{"StationWeatherTyped", "19070112.OBS", "", "STWX SFC", "STWX SFC", " SFC"}),
    [](const auto& info) { return std::string(info.param.name); });

// The station weather plot with its title and the same plot without one
// ("NLBL"): they differ in the title rows only.
TEST(TitleLines, StationWeatherTitleIsNewInkInTheTitleRowsOnly) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  if (!write_metar_file(pd)) ZV_SKIP_MISSING() << "no shared METAR file";
  auto draw = [&](const char* line) {
    pd.write_text("MACROS/WX.CMD", std::string(line) + "\nSAVS WX\n");
    std::string why;
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"19070112.OBS", "WX."}, 120, why), 0) << why;
    kit::Image im;
    EXPECT_EQ(kit::read_image(pd.at("PRTFIL/WX.PNG"), im), 0);
    return im;
  };
  const kit::Image titled = draw("STWX SFC"), plain = draw("NLBL STWX SFC");
  ASSERT_GT(titled.width, 0);
  ASSERT_EQ(titled.width, plain.width);
  ASSERT_EQ(titled.height, plain.height);
  // Two text rows of about 80 characters: hundreds of pixels of ink.
  EXPECT_GT(differing(titled, plain, 0, 60), 500);
  EXPECT_EQ(differing(titled, plain, 61, titled.height - 1), 0);
}

// The trajectory's title: ink of the title text where the map has none.
TEST(TitleLines, TrajectoryTitleRowsHaveText) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("MACROS/TR.CMD", "HGHT 500\nTRAJ LAT35.00N LON97.00W\nSAVS TR\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "TR."}, 120, why), 0) << why;
  kit::Image im;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/TR.PNG"), im), 0);
  // The title text is black; the map's lines are coloured and the path
  // lies far below the title rows.
  long black = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 0; x < std::min(im.width, 700); ++x) black += im.at(x, y) == kit::rgb(0, 0, 0);
  EXPECT_GT(black, 400);
}

}  // namespace

// ------------------------------------------------------------------ fill key

// The key of a colour fill stands right of the data, where the map's
// graticule labels also fall ("40N", "30N", "80W" on the sample run): in the
// column of the key's labels, over the key's height, nothing is drawn but
// the labels (black) on the background; the lowest label stands whole
// above the colour strip along the bottom edge.
TEST(FillKey, LabelColumnHoldsOnlyTheKeyLabels) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("MACROS/KEY.CMD", "HGHT 500\nTEMP 850 CTFC CFCTEMPC\nSAVS KEY\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "KEY."}, 120, why), 0) << why;
  kit::Image im;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/KEY.PNG"), im), 0);
  ASSERT_GT(im.width, 400);
  const int white = kit::rgb(255, 255, 255), black = kit::rgb(0, 0, 0);
  // The key stands just right of the data: its boxes are the rightmost
  // colour of the picture's middle row, its labels right of them.
  int boxes_end = -1;
  for (int x = im.width * 4 / 5; x < im.width; ++x) {
    const int p = im.at(x, im.height / 2);
    if (p != white && p != black) boxes_end = x;
  }
  ASSERT_GT(boxes_end, 0);
  const int x0 = boxes_end + 2;
  const int y0 = im.height / 4, y1 = im.height - 5;
  long other = 0, ink = 0;
  int lowest = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < im.width; ++x) {
      const int p = im.at(x, y);
      if (p == black) {
        ++ink;
        lowest = y;
      } else if (p != white) {
        ++other;
      }
    }
  EXPECT_EQ(other, 0) << "map or graticule ink among the key's labels";
  // Seventeen labels of two or three characters.
  EXPECT_GT(ink, 17 * 20);
  // The lowest label ("-40") stands clear of the bottom edge and its strip
  // (before, its foot reached the edge's last text row).
  EXPECT_LT(lowest, im.height - 20);
  EXPECT_GT(lowest, im.height - 50);
}

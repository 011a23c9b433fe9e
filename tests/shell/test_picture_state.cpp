// Pictures that owe nothing to the lines before them, and overlays that
// show: each case runs the built program in automatic mode (a fresh child
// process per run, as a batch user starts it) and compares its pictures
// with the same line run first in a fresh process, or with the picture
// without the word under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/obsencoder.h"
#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/ctourlog.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

// A program folder with both sample runs.
using Folder = zvtest::BatchFolder;

// Pixels in which two pictures differ inside the box (x0, y0)-(x1, y1)
// (inclusive; the whole picture by default); -1 for pictures of other sizes.
long differing(const kit::Image& a, const kit::Image& b, int x0 = 0, int y0 = 0, int x1 = 1 << 20,
               int y1 = 1 << 20) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  long n = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, a.height - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, a.width - 1); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + x;
      n += a.px[i] != b.px[i];
    }
  return n;
}

}  // namespace

// Label requests hold for the display they are written for, on every
// picture of a run: the labelled line after another picture draws the same
// as when it is the run's first, and its labels are new ink in the title
// rows against the same line without them.
TEST(PictureState, LabelRequestsHoldOnEveryPictureOfARun) {
  struct Case {
    const char* before;  // the picture before
    const char* line;    // the labelled line
    const char* plain;   // the same display without the requests
  };
  const Case cases[] = {
      {"HGHT 500\n", "HGHT 500 LTM1 LFO2\n", "HGHT 500\n"},
      {"TEMP 850 CTFC\n", "HGHT 500 LTM1\n", "HGHT 500\n"},
      // The guide's line: the requests before "/", one group drawn later.
      {"HGHT 500\n", "TEMP 850 CTFC CFCTEMPC LTM LFO/FH+2\n", "TEMP 850 CTFC CFCTEMPC/FH+2\n"},
      // Requests on either group of an overlay line.
      {"TEMP 850 CTFC\n", "HGHT 300 LTM&TEMP 300\n", "HGHT 300&TEMP 300\n"},
      {"TEMP 850 CTFC\n", "HGHT 300&TEMP 300 LTM\n", "HGHT 300&TEMP 300\n"},
  };
  Folder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(f.run("SECOND", std::string(c.before) + "SAVS FIRST\n" + c.line + "SAVS SECOND\n"), 0) << f.log();
    ASSERT_EQ(f.run("ALONE", std::string(c.line) + "SAVS ALONE\n"), 0);
    ASSERT_EQ(f.run("PLAIN", std::string(c.plain) + "SAVS PLAIN\n"), 0);
    const kit::Image second = f.picture("SECOND"), alone = f.picture("ALONE"), plain = f.picture("PLAIN");
    EXPECT_EQ(differing(second, alone), 0);
    // The title rows (the top 60 pixels) carry the labels: several hundred
    // pixels of text that the plain picture does not have.
    EXPECT_GT(differing(alone, plain, 0, 0, alone.width, 60), 300);
  }
}

namespace {

// The lines of the last closed page of the label store ZORVLBL.DAT: the
// title lines the picture shows last (136-byte records, little-endian; record
// 1: open page, last closed page, page count; a page: its header record,
// then one record per line, a 2-byte length and 132 characters).
std::vector<std::string> last_label_page(const std::string& bytes) {
  auto rec = [&](int k) { return static_cast<std::size_t>(k - 1) * 136; };
  auto i32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
    return static_cast<std::int32_t>(v);
  };
  std::vector<std::string> lines;
  if (bytes.size() < 136) return lines;
  const int page = i32(rec(1) + 4);
  if (page < 2 || bytes.size() < rec(page) + 136) return lines;
  const int n = i32(rec(page) + 4);
  for (int k = 1; k <= n && bytes.size() >= rec(page + k) + 136; ++k) {
    std::string t = bytes.substr(rec(page + k) + 2, 132);
    t.erase(t.find_last_not_of(' ') + 1);
    lines.push_back(t);
  }
  return lines;
}

}  // namespace

// Label words on a line whose first group (run last) draws nothing, a
// setting: written on the picture the line drew, with the valid time and
// level of the grids drawn (hour 0 of the 00 UTC run of Saturday 12
// December 2026, 500 hPa), not of the hour the setting leaves for the
// lines after it.  Run first and as the second line after another
// picture, the same picture; below the title lines the picture of the
// display alone.
TEST(PictureState, LabelWordsOfALineWhoseFirstGroupIsASetting) {
  struct Case {
    const char* line;
    const char* plain;  // the display without the setting
    std::vector<std::string> labels;  // on the first title line
  };
  const Case cases[] = {
      {"FH+2/HGHT 500 LTM\n", "HGHT 500 LTM\n", {"VT 00 UTC SAT 12 DEC 2026"}},
      {"SFHR 12/HGHT 500 LTM\n", "HGHT 500 LTM\n", {"VT 00 UTC SAT 12 DEC 2026"}},
      // A label word on the setting group itself, and an overlay before it.
      {"LPL FH+2/HGHT 500 LTM\n", "HGHT 500 LTM LPL\n", {"VT 00 UTC SAT 12 DEC 2026", "LEVEL=500"}},
      {"FH+2/HGHT 300 LTM&TEMP 300\n", "HGHT 300 LTM&TEMP 300\n", {"VT 00 UTC SAT 12 DEC 2026"}},
  };
  Folder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(f.run("SECOND", std::string("TEMP 850 CTFC\nSAVS FIRST\n") + c.line + "SAVS SECOND\n"), 0) << f.log();
    const std::vector<std::string> second = last_label_page(f.pd.read_text("ZORVLBL.DAT"));
    ASSERT_EQ(f.run("ALONE", std::string(c.line) + "SAVS ALONE\n"), 0) << f.log();
    const std::vector<std::string> alone = last_label_page(f.pd.read_text("ZORVLBL.DAT"));
    ASSERT_EQ(f.run("PLAIN", std::string(c.plain) + "SAVS PLAIN\n"), 0) << f.log();
    for (const auto* page : {&second, &alone}) {
      ASSERT_FALSE(page->empty());
      for (const std::string& l : c.labels) EXPECT_NE(page->front().find(l), std::string::npos) << page->front();
    }
    EXPECT_EQ(second, alone);
    EXPECT_EQ(differing(f.picture("SECOND"), f.picture("ALONE")), 0);
    // The title's second line names the command; below the title lines
    // the pictures are the same.
    EXPECT_EQ(differing(f.picture("ALONE"), f.picture("PLAIN"), 0, 60), 0);
  }
}

// An hour step draws nothing of its own: the picture saved right after
// FH+1 is the picture of hour 0 still, pixel for pixel; the same display
// drawn again after it is of hour 6 (its valid time on the title line, its
// contours other than hour 0's), and so is the display written with the
// step on its own line (HGHT 500 LTM/FH+1, the step run first).
TEST(PictureState, AnHourStepDrawsNothingAndTheNextPictureIsOfTheNewHour) {
  Folder f;
  ASSERT_EQ(f.run("STEPPED", "HGHT 500 LTM\nSAVS HOUR0\nFH+1\nSAVS STEP\nHGHT 500 LTM\nSAVS HOUR6\n"), 0) << f.log();
  const std::vector<std::string> drawn_again = last_label_page(f.pd.read_text("ZORVLBL.DAT"));
  ASSERT_FALSE(drawn_again.empty());
  EXPECT_NE(drawn_again.front().find("VT 06 UTC SAT 12 DEC 2026"), std::string::npos) << drawn_again.front();
  const kit::Image hour0 = f.picture("HOUR0"), step = f.picture("STEP"), hour6 = f.picture("HOUR6");
  EXPECT_EQ(differing(hour0, step), 0);
  EXPECT_GT(differing(hour0, hour6, 0, 60), 300);
  ASSERT_EQ(f.run("ONELINE", "HGHT 500 LTM/FH+1\nSAVS ONELINE\n"), 0) << f.log();
  const std::vector<std::string> one_line = last_label_page(f.pd.read_text("ZORVLBL.DAT"));
  ASSERT_FALSE(one_line.empty());
  EXPECT_NE(one_line.front().find("VT 06 UTC SAT 12 DEC 2026"), std::string::npos) << one_line.front();
  // (the title's second line names the command)
  EXPECT_EQ(differing(hour6, f.picture("ONELINE"), 0, 60), 0);
}

// A contour mode word and its colour file hold for their line only: a fill
// (or a line contour) after a fill with a colour file draws as when it is
// the run's first line.
TEST(PictureState, FillColourFileHoldsForItsLineOnly) {
  struct Case {
    const char* data;
    const char* before;
    const char* line;
  };
  const Case cases[] = {
      {"26121200.CNV", "SBSI CPOS CTFC CFCCAPE\n", "DWPT 2M CTFC\n"},
      {"26121200.SYN", "TEMP 850 CTFC CFCTEMPC\n", "TEMP 850 CTFC\n"},
      {"26121200.SYN", "TEMP 850 CTFC CFCTEMPC\n", "HGHT 500\n"},
  };
  Folder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.line);
    ASSERT_EQ(f.run("AFTER", std::string(c.before) + "SAVS FIRST\n" + c.line + "SAVS AFTER\n", c.data), 0)
        << f.log();
    ASSERT_EQ(f.run("ALONE", std::string(c.line) + "SAVS ALONE\n", c.data), 0);
    EXPECT_EQ(differing(f.picture("AFTER"), f.picture("ALONE")), 0);
  }
}

// A group that fails after its words set display settings for it (a
// thinning, a line pattern, the colour scale switched off) leaves none of
// them to the next line: the job fails, and the next line draws as when it
// is the run's first.
TEST(PictureState, SettingsOfAFailedGroupDoNotReachTheNextLine) {
  struct Case {
    const char* failing;
    const char* line;
  };
  const Case cases[] = {
      {"ZZZZ 850 CTFC CFCTEMPC NOSCALE\n", "TEMP 850 CTFC CFCTEMPC\n"},
      {"THN4 ZZZZ 300 BARB\n", "HGHT 300\n"},
      {"ZZZZ 500 DASH CINT 20\n", "HGHT 500\n"},
  };
  Folder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + c.line);
    EXPECT_NE(f.run("AFTER", std::string(c.failing) + c.line + "SAVS AFTER\n"), 0) << f.log();
    ASSERT_EQ(f.run("ALONE", std::string(c.line) + "SAVS ALONE\n"), 0);
    EXPECT_EQ(differing(f.picture("AFTER"), f.picture("ALONE")), 0);
  }
}

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The observation file 21062818.OBS from the real METAR collection and
// upper-air report, and the front bulletin `bulletin` (text) filed for its
// time; false when the shared samples are absent.
bool observations(const zvtest::ProgDir& pd, const std::string& bulletin) {
  const std::string ext = zvtest::extdata_dir();
  const std::string metar = ext + "/obs/metar_20190701_1200.txt", temp = ext + "/obs/SLE_20180620_00Z_TextRaw.dat";
  if (!fs::exists(metar) || !fs::exists(temp)) return false;
  const zv::obsenc::StationTable stations = zv::obsenc::load_stations(pd.at("DATA/STNID.DAT"));
  zv::obsenc::Encoded e;
  zv::obsenc::add_metars(e, stations, slurp(metar));
  zv::obsenc::add_temps(e, stations, slurp(temp));
  fs::create_directories(pd.at("MODEL/OBS"));
  pd.write_text("MODEL/OBS/21062818.DAT", zv::obsenc::file_text(e));
  if (!zv::obsenc::write_data_file(pd.at("MODEL/21062818.OBS"), e.obsflg(), 2021, 6, 28, 18).empty()) return false;
  fs::create_directories(pd.at("OBS/Surface/Front"));
  pd.write_text("OBS/Surface/Front/WPC_sfc_fronts_lowres_20210628_1800.txt", bulletin);
  return true;
}

// Connected groups (8-neighbourhood) of the pixels of colour rgb that the
// picture has and the reference has not.
int new_ink_groups(const kit::Image& pic, const kit::Image& ref, int rgb, long& pixels) {
  pixels = 0;
  if (pic.width != ref.width || pic.height != ref.height) return -1;
  const int w = pic.width, h = pic.height;
  std::vector<char> mark(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t i = 0; i < mark.size(); ++i) {
    const int p = pic.px[i];
    mark[i] = p != ref.px[i] && kit::red_of(p) == kit::red_of(rgb) && kit::green_of(p) == kit::green_of(rgb) &&
              kit::blue_of(p) == kit::blue_of(rgb);
    pixels += mark[i];
  }
  int groups = 0;
  std::vector<std::size_t> todo;
  for (std::size_t s = 0; s < mark.size(); ++s) {
    if (mark[s] != 1) continue;
    ++groups;
    mark[s] = 2;
    todo.push_back(s);
    while (!todo.empty()) {
      const std::size_t i = todo.back();
      todo.pop_back();
      const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const std::size_t k = static_cast<std::size_t>(ny) * w + nx;
          if (mark[k] == 1) {
            mark[k] = 2;
            todo.push_back(k);
          }
        }
    }
  }
  return groups;
}

}  // namespace

// Fronts set their own line style: the real bulletin's fronts draw the same
// after a dashed contour as alone, and add ink to the map; one cold front
// alone is one solid stroke with its pips (a dashed one falls apart into
// dozens of pieces), after the map's dashed borders and after a dashed
// contour.
TEST(PictureState, FrontsAreSolidWhateverWasDrawnBefore) {
  Folder f;
  const std::string real = slurp(zvtest::extdata_dir() + "/fronts/WPC_sfc_fronts_lowres_20210628_1800.txt");
  if (real.empty() || !observations(f.pd, real)) ZV_SKIP_MISSING() << "shared samples absent";
  ASSERT_EQ(f.run("FRONTS", "FRNT\nSAVS FRONTS\n", "21062818.OBS"), 0) << f.log();
  ASSERT_EQ(f.run("AFTER", "MAP\nSAVS MAPONLY\nFRNT\nSAVS AFTER\n", "21062818.OBS"), 0) << f.log();
  const kit::Image map = f.picture("MAPONLY");
  EXPECT_EQ(differing(f.picture("AFTER"), f.picture("FRONTS")), 0);
  EXPECT_GT(differing(f.picture("FRONTS"), map), 5000);

  // One cold front across the middle of the map, nothing else: alone and
  // after the map.
  const std::string one =
      "ASUS01 KWBC 281943\nCODSUS\n \nCODED SURFACE FRONTAL POSITIONS\n \nVALID 062818Z\n"
      "COLD WK 4095 4098 39101 38104 37107 36110\n \n$$\n";
  ASSERT_TRUE(observations(f.pd, one));
  ASSERT_EQ(f.run("ONE", "FRNT\nSAVS ONE\n", "21062818.OBS"), 0) << f.log();
  ASSERT_EQ(f.run("ONEAFTER", "MAP\nSAVS M\nFRNT\nSAVS ONEAFTER\n", "21062818.OBS"), 0) << f.log();
  for (const char* name : {"ONE", "ONEAFTER"}) {
    long ink = 0;
    EXPECT_EQ(new_ink_groups(f.picture(name), map, kit::rgb(0, 0, 255), ink), 1) << name;
    EXPECT_GT(ink, 300) << name;
  }
}

namespace {

// NX and NY of the first block of GRIDS.OUT and its PARAM, from the line
// " NX,NY,PARAM,LV1,LV2,HR1,HR2=   47   33  HGHT  500         0".
struct DumpHead {
  int nx = -1, ny = -1;
  std::string param;
};
DumpHead dump_head(const zvtest::ProgDir& pd) {
  DumpHead d;
  std::istringstream in(pd.read_text("GRIDS.OUT"));
  for (std::string l; std::getline(in, l);) {
    const std::string key = " NX,NY,PARAM,LV1,LV2,HR1,HR2=";
    if (l.rfind(key, 0) != 0) continue;
    std::istringstream v(l.substr(key.size()));
    v >> d.nx >> d.ny >> d.param;
    break;
  }
  return d;
}

// The columns and rows the contouring was given, from the run log's last
// "CTOUR-NC,NR,..." line.
std::pair<int, int> contoured(const std::string& log) {
  const std::size_t at = log.rfind("CTOUR-NC,NR,CI,SZ,VMN,VMX=>");
  if (at == std::string::npos) return {-1, -1};
  std::istringstream v(log.substr(at + 27));
  int nc = -1, nr = -1;
  v >> nc >> nr;
  return {nc, nr};
}

}  // namespace

// One window for the fetch and the contours: the grid DUMP writes (the
// fetched window) is the grid the contouring takes; a map area centred off
// the grid is refused with a message, the area stays as it was and the job
// fails.
TEST(PictureState, MapAreaFetchesAndContoursOneWindow) {
  struct Case {
    const char* area;
    bool refused;
  };
  const Case cases[] = {{"40 100 45", false}, {"20 100 30", false}, {"25 130 20", false},
                        {"0 100 30", true},   {"45 170 30", true}};
  Folder f;
  ASSERT_EQ(f.run("WHOLE", "HGHT 500 DUMP\nSAVS WHOLE\n"), 0);
  const DumpHead whole = dump_head(f.pd);
  ASSERT_GT(whole.nx, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    std::error_code ec;
    fs::remove(f.pd.at("INITMAP.CRD"), ec);  // each case from the start-up area
    const int st = f.run("AREAJOB", std::string("AREA ") + c.area + "\nHGHT 500 DUMP\nSAVS AREAJOB\n");
    const std::string log = f.log();
    const DumpHead d = dump_head(f.pd);
    EXPECT_EQ(contoured(log), std::make_pair(d.nx, d.ny));
    EXPECT_EQ(d.param, "HGHT");
    if (c.refused) {
      EXPECT_EQ(st, 3);
      EXPECT_NE(log.find("MAP AREA REFUSED: THE CENTRE"), std::string::npos);
      EXPECT_EQ(std::make_pair(d.nx, d.ny), std::make_pair(whole.nx, whole.ny));
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(log.find("MAP AREA REFUSED"), std::string::npos);
    }
  }
}

// DUMP's block header names the field, wherever DUMP stands in the line.
TEST(PictureState, DumpHeaderNamesTheField) {
  struct Case {
    const char* line;
    const char* field;
  };
  const Case cases[] = {{"HGHT 500 DUMP", "HGHT"}, {"DUMP TEMP 850", "TEMP"}, {"THTE 850 DUMP", "THTE"},
                        {"TEMP 850 CTFC DUMP", "TEMP"}};
  Folder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(f.run("DUMPJOB", std::string(c.line) + "\n"), 0);
    const DumpHead d = dump_head(f.pd);
    EXPECT_EQ(d.param, c.field);
    EXPECT_EQ(contoured(f.log()), std::make_pair(d.nx, d.ny));
  }
}

namespace {

// Pixels the picture has in colour rgb where the reference has another.
long turned_to(const kit::Image& pic, const kit::Image& ref, int rgb) {
  if (pic.width != ref.width || pic.height != ref.height) return -1;
  long n = 0;
  for (std::size_t i = 0; i < pic.px.size(); ++i) {
    const int p = pic.px[i];
    n += p != ref.px[i] && kit::red_of(p) == kit::red_of(rgb) && kit::green_of(p) == kit::green_of(rgb) &&
         kit::blue_of(p) == kit::blue_of(rgb);
  }
  return n;
}

}  // namespace

// Station identifiers on the shipped white background are drawn in the
// colour of the map's text (black in the shipped settings): new black ink
// over the map, and no white cut into its lines.
TEST(PictureState, StationIdentifiersShowOnALightBackground) {
  Folder f;
  for (const char* form : {"STID\n", "HGHT 500&STID\n"}) {
    SCOPED_TRACE(form);
    const std::string under = std::string(form) == "STID\n" ? "MAP\n" : "HGHT 500\n";
    ASSERT_EQ(f.run("IDS", under + "SAVS UNDER\n" + form + "SAVS IDS\n"), 0) << f.log();
    const kit::Image ids = f.picture("IDS"), plain = f.picture("UNDER");
    EXPECT_GT(turned_to(ids, plain, kit::rgb(0, 0, 0)), 5000);
    EXPECT_LT(turned_to(ids, plain, kit::rgb(255, 255, 255)), 50);
  }
}

// Sky cover in the station model is a round disc, solid where the code
// fills it: two overcast calm stations far apart (nothing else black in
// their models) give two black discs over the map as wide as they are tall
// with no background inside them, at the shipped window size and at
// 900 by 848.
TEST(PictureState, SkyCoverIsARoundSolidDisc) {
  Folder f;
  const zv::obsenc::StationTable stations = zv::obsenc::load_stations(f.pd.at("DATA/STNID.DAT"));
  zv::obsenc::Encoded e;
  ASSERT_EQ(zv::obsenc::add_metars(e, stations,
                                   "KOKC 281753Z 00000KT 10SM OVC020 25/20 A2992=\n"
                                   "KBIS 281756Z 00000KT 10SM OVC030 18/10 A2990=\n"),
            2);
  fs::create_directories(f.pd.at("MODEL/OBS"));
  f.pd.write_text("MODEL/OBS/21062818.DAT", zv::obsenc::file_text(e));
  ASSERT_EQ(zv::obsenc::write_data_file(f.pd.at("MODEL/21062818.OBS"), e.obsflg(), 2021, 6, 28, 18), "");
  const std::string settings = f.pd.read_text("USER/ZORVCFG.DAT");
  for (const char* size : {"", "900 848"}) {
    SCOPED_TRACE(size);
    if (*size) {
      std::istringstream in(settings);
      std::string text, line;
      for (int n = 1; std::getline(in, line); ++n) text += (n == 101 ? "900" : n == 102 ? "848" : line) + "\n";
      f.pd.write_text("USER/ZORVCFG.DAT", text);
    }
    ASSERT_EQ(f.run("SKY", "MAP\nSAVS PLAINMAP\nSTWX SFC\nSAVS SKY\n", "21062818.OBS"), 0) << f.log();
    const kit::Image sky = f.picture("SKY"), map = f.picture("PLAINMAP");
    ASSERT_EQ(sky.width, map.width);
    // The black groups of new ink below the title rows (the title lines are
    // black text too) and their boxes.
    const int w = sky.width, h = sky.height;
    std::vector<int> group(static_cast<std::size_t>(w) * h, 0);
    struct Box {
      int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (std::size_t s = 0; s < group.size(); ++s) {
      if (group[s] || sky.px[s] == map.px[s] || sky.px[s] != kit::rgb(0, 0, 0) || static_cast<int>(s) / w < 70)
        continue;
      boxes.push_back({w, h, -1, -1});
      const int id = static_cast<int>(boxes.size());
      std::vector<std::size_t> todo{s};
      group[s] = id;
      while (!todo.empty()) {
        const std::size_t i = todo.back();
        todo.pop_back();
        const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        Box& b = boxes.back();
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::size_t k = static_cast<std::size_t>(ny) * w + nx;
            if (!group[k] && sky.px[k] != map.px[k] && sky.px[k] == kit::rgb(0, 0, 0)) {
              group[k] = id;
              todo.push_back(k);
            }
          }
      }
    }
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& b : boxes) {
      const int bw = b.x1 - b.x0 + 1, bh = b.y1 - b.y0 + 1;
      EXPECT_GE(bw, 8);
      EXPECT_LE(std::abs(bw - bh), 2) << bw << " x " << bh;
      // Inside the disc (a pixel in from its rim) everything is black.
      const double cx = 0.5 * (b.x0 + b.x1), cy = 0.5 * (b.y0 + b.y1), r = 0.5 * std::min(bw, bh) - 1.5;
      int holes = 0;
      for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r &&
              sky.px[static_cast<std::size_t>(y) * w + x] != kit::rgb(0, 0, 0))
            ++holes;
      EXPECT_EQ(holes, 0);
    }
  }
}

// Barbs over a speed fill drawn by another group of the line take their own
// colour word: the fill's mode and colour file belong to the fill's group,
// so the barbs are not coloured by the speed classes (nor is the speed
// filled a second time under them).
TEST(PictureState, BarbsOverASpeedFillHonourTheirColourWord) {
  Folder f;
  ASSERT_EQ(f.run("BARBS", "MAGN WIND 850 CTFC CFCWSPD\nSAVS FILL\nBARB WIND 850 CLR2&MAGN WIND 850 CTFC CFCWSPD\n"
                           "SAVS BARBS\n"),
            0)
      << f.log();
  // colour 2 of the shipped contour colours is pure red
  const long red = turned_to(f.picture("BARBS"), f.picture("FILL"), kit::rgb(255, 0, 0));
  EXPECT_GT(red, 3000);
  const std::string log = f.log();
  std::size_t reads = 0;
  for (std::size_t at = log.find("GetFillDatCFG: NUMBER OF DATA ENTRIES"); at != std::string::npos;
       at = log.find("GetFillDatCFG: NUMBER OF DATA ENTRIES", at + 1))
    ++reads;
  EXPECT_EQ(reads, 2u);  // the colour file read once for each picture
}

// Station weather and trajectory pictures carry the plan view's title lines
// (the valid time on the second, the command after it): new ink in the
// title rows against the map alone, and the same picture whatever the line
// before drew (no statistics of an earlier grid).
TEST(PictureState, StationWeatherAndTrajectoryHaveTitleLines) {
  Folder f;
  struct Case {
    const char* data;
    const char* line;
  };
  std::vector<Case> cases = {{"26121200.SYN", "TRAJ LAT35.00N LON97.00W\n"}};
  const std::string metar = zvtest::extdata_dir() + "/obs/metar_20190701_1200.txt";
  if (fs::exists(metar) && observations(f.pd, "ASUS01 KWBC 281943\nVALID 062818Z\n$$\n"))
    cases.push_back({"21062818.OBS", "STWX SFC\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(f.run("TITLED", std::string("MAP\nSAVS BARE\n") + c.line + "SAVS ALONE\n", c.data), 0) << f.log();
    const kit::Image bare = f.picture("BARE"), alone = f.picture("ALONE");
    EXPECT_GT(differing(alone, bare, 0, 0, alone.width, 60), 500);
    const std::string before = std::string(c.data) == "26121200.SYN" ? "HGHT 500\n" : "STWX SFC\n";
    ASSERT_EQ(f.run("AFTER", before + "SAVS FIRST\n" + c.line + "SAVS AFTER\n", c.data), 0) << f.log();
    EXPECT_EQ(differing(f.picture("AFTER"), alone), 0);
  }
}

// A page recorded on the lines of a macro is there to restore; restoring a
// page that was never recorded is a failed job, not a blank picture.
TEST(PictureState, PagesOfAMacroAndAPageThatDoesNotExist) {
  Folder f;
  ASSERT_EQ(f.run("PAGE", "SAVM PG7\nHGHT 500\nENDM\nTEMP 850 CTFC\nREST PG7\nSAVS PAGE\n"), 0) << f.log();
  ASSERT_EQ(f.run("PLAIN", "HGHT 500\nSAVS PLAIN\n"), 0);
  // The restored page is the heights; nothing of the fill between (a fill
  // would differ in most of the picture below the title rows).
  const kit::Image page = f.picture("PAGE"), plain = f.picture("PLAIN");
  const long d = differing(page, plain, 0, 60);
  EXPECT_GE(d, 0);
  EXPECT_LT(d, static_cast<long>(page.width) * page.height / 50);
  EXPECT_EQ(f.run("NOPAGE", "REST ZZZZ\n"), 3);
  EXPECT_NE(f.log().find("no page ZZZZ"), std::string::npos);
}

// Fields whose range lies between 1 and 5 (or below 1) draw every level
// between their minimum and maximum: omega at 700 hPa in Pa/s at the
// automatic 0.1, the total totals and the energy-helicity index.  The
// levels the run log lists are consecutive multiples of one interval with
// none missing inside the range or at its ends.
TEST(PictureState, SmallRangeFieldsDrawEveryLevel) {
  Folder f;
  ASSERT_EQ(f.run("SMALL", "OMEG 700\nVTOT\nEHINDX\nSAVS SMALL\n"), 0) << f.log();
  const std::vector<zvtest::Shown> shown = zvtest::contour_displays(f.log());
  ASSERT_GE(shown.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const zvtest::Shown& s = shown[k];
    SCOPED_TRACE(testing::Message() << "display " << k << ": " << s.lo << " .. " << s.hi);
    ASSERT_GE(s.levels.size(), 3u);
    const double d = s.levels[1] - s.levels[0];
    ASSERT_GT(d, 0);
    if (k == 0) {
      EXPECT_NEAR(d, 0.1, 1e-6);  // omega: the automatic 0.1 Pa/s
    }
    for (std::size_t m = 0; m < s.levels.size(); ++m) {
      EXPECT_NEAR(s.levels[m], s.levels[0] + static_cast<double>(m) * d, 1e-3 * d) << m;
      EXPECT_NEAR(s.levels[m] / d, std::round(s.levels[m] / d), 1e-3) << "a multiple of the interval";
    }
    EXPECT_GT(s.levels.front(), s.lo);
    EXPECT_LE(s.levels.front() - d, s.lo);
    EXPECT_LT(s.levels.back(), s.hi);
    EXPECT_GE(s.levels.back() + d, s.hi - 1e-3 * d);
  }
}

// A grid without one value (no inversion below 400 hPa in the sample's
// columns: every inversion value is missing) is no picture: the line fails
// saying so, after another picture as when it is the run's first line, and
// no picture is saved for it.  Every level of a field's range is either
// drawn or named in the run log as crossing too few edges (a peak beside
// missing values), so a level left out can be told from one never tried.
TEST(PictureState, GridWithoutValuesAndLevelsWithoutLines) {
  Folder f;
  const std::string said = "NO DATA FOR CNTR/VCTR: THE FIELD HAS NO VALUE ON THE MAP";
  EXPECT_EQ(f.run("ALONE", "PRHB\nSAVS ALONE\n"), 3) << f.log();
  EXPECT_NE(f.log().find(said), std::string::npos);
  EXPECT_EQ(f.run("SECOND", "RELH 500\nSAVS FIRST\nPRHB\nSAVS SECOND\n"), 3) << f.log();
  EXPECT_NE(f.log().find(said), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(f.pd.at("PRTFIL/SECOND.PNG")));
  ASSERT_EQ(f.run("THIRD", "RELH 500\nTDIFLCLF\n"), 0) << f.log();
  // TDIFLCLF: its range and interval from the run log's plot line, its
  // levels drawn and those crossing too few edges.
  const std::string log = f.log();
  const std::size_t p = log.rfind("CTOUR PLOT ");
  ASSERT_NE(p, std::string::npos);
  double lo = 0, hi = 0, ci = 0;
  std::istringstream(log.substr(log.find('=', p) + 1)) >> lo >> hi >> ci;
  ASSERT_GT(ci, 0);
  std::vector<double> levels;
  std::istringstream in(log.substr(p));
  std::string l;
  int too_few = 0;
  while (std::getline(in, l)) {
    for (const std::string key : {"CTOUR: LEVEL DRAWN", "CTOUR: LEVEL CROSSES TOO FEW EDGES"})
      if (const std::size_t q = l.find(key); q != std::string::npos) {
        levels.push_back(std::stod(l.substr(q + key.size())));
        too_few += key.back() == 'S';
      }
  }
  EXPECT_GE(too_few, 1) << "the top levels of the peak beside missing values";
  // One level for each multiple of the interval inside the range.
  std::vector<double> want;
  for (double v = std::floor(lo / ci) * ci + ci; v < hi; v += ci) want.push_back(v);
  ASSERT_EQ(levels.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(levels[k], want[k], 1e-3 * ci) << k;
}

// Value bounds (L010, G010, GTLT 0 10) hold for the first picture of a run
// as for a later one: the map set-up the first display makes must not clear
// the bounds its group set.  The levels drawn are the multiples of the
// interval between the field's range and the bounds, the same as the line
// run second after another picture.
TEST(PictureState, ValueBoundsHoldOnTheFirstPicture) {
  Folder f;
  struct Row {
    const char* line;
    double lo, hi;
  };
  const Row rows[] = {{"L010 TEMP 850", -1e30, 10}, {"G010 TEMP 850", 10, 1e30}, {"GTLT 0 10 TEMP 850", 0, 10}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    ASSERT_EQ(f.run("BFIRST", std::string(r.line) + "\n"), 0) << f.log();
    const std::vector<zvtest::Shown> first = zvtest::contour_displays(f.log());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(f.run("BSECOND", std::string("HGHT 500\n") + r.line + "\n"), 0) << f.log();
    const std::vector<zvtest::Shown> second = zvtest::contour_displays(f.log());
    ASSERT_EQ(second.size(), 2u);
    const zvtest::Shown& s = first[0];
    ASSERT_GE(s.levels.size(), 2u);
    const double d = s.levels[1] - s.levels[0];
    ASSERT_GT(d, 0);
    // Every multiple of the interval inside both the field's range and the bounds.
    std::vector<double> want;
    for (double v = std::ceil(std::max(s.lo, r.lo) / d) * d; v <= std::min(s.hi, r.hi) + 1e-6; v += d)
      if (v > s.lo && v < s.hi) want.push_back(v);
    ASSERT_EQ(s.levels.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(s.levels[k], want[k], 1e-4) << k;
    EXPECT_EQ(second[1].levels, s.levels) << "the same line after another picture";
  }
}

// As the second line of a macro after a map: a line that draws nothing of
// its own leaves the picture shown before it (BUFK writes its sounding file
// and puts back the picture it found, not the one shown when the macro
// began), and the station identifiers are drawn in the same cell as on a
// run's first picture (not in the label cell of the contours before them).
TEST(PictureState, SecondLinesKeepThePictureOrDrawAsFirst) {
  Folder f;
  ASSERT_EQ(f.run("KEEP", "HGHT 500\nSAVS FIRST\nBUFK LAT40.00N LON100.00W\nSAVS SECOND\n"), 0) << f.log();
  EXPECT_EQ(differing(f.picture("SECOND"), f.picture("FIRST")), 0);
  EXPECT_TRUE(fs::exists(f.pd.at("PRTFIL/SYN_40.00N 100.00W.buf")));
  ASSERT_EQ(f.run("IDS", "STID\nSAVS IDS\n"), 0) << f.log();
  ASSERT_EQ(f.run("IDSAFTER", "RELH 500 CTFC LTM\nSTID\nSAVS IDSAFTER\n"), 0) << f.log();
  EXPECT_EQ(differing(f.picture("IDSAFTER"), f.picture("IDS")), 0);
}

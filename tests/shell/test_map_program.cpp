// The map window run as a user does it, through the whole program: the
// sample run is opened with File > Open, a product is drawn, and the
// words "AREA" and the zoom and pan buttons of the toolbar move the map.
// Each accepted window is logged as " MAP CENTER LAT/LON/N-S DIST=" with
// latitude, west-positive longitude and the north-south extent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/mapctr.h"
#include "common/mapwin.h"
#include "kit/kit.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"

using namespace zv;

namespace {

struct Centre {
  double lat, lon, ext;
};

// The accepted map windows in the order the run log has them (a window
// accepted again unchanged, as a redraw does, counts once).
std::vector<Centre> centres(const zvtest::ProgDir& pd) {
  const std::string t = pd.read_text("ZORVANTIX.LOG");
  const std::string key = " MAP CENTER LAT/LON/N-S DIST=";
  std::vector<Centre> out;
  for (std::size_t p = t.find(key); p != std::string::npos; p = t.find(key, p + 1)) {
    Centre c{};
    if (std::sscanf(t.c_str() + p + key.size(), "%lf %lf %lf", &c.lat, &c.lon, &c.ext) != 3) continue;
    if (!out.empty() && out.back().lat == c.lat && out.back().lon == c.lon && out.back().ext == c.ext)
      continue;
    out.push_back(c);
  }
  return out;
}

// Runs the program interactively (headless): File > Open chooses the sample
// run, then the script of events follows; returns the exit status.
int run_program(zvtest::ProgDir& pd, const std::string& script) {
  pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  EXPECT_EQ(zv::qdxw::write(layout, fields), "");
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  EXPECT_TRUE(kit::script::load("menu 40006\nfile " + pd.at("MODEL/26121200.SYN") + "\n" + script));
  const char* argv[] = {"zorvantix"};
  return MAIN__(1, argv);
}

void expect_centre(const Centre& c, double lat, double lon, double ext, const char* what) {
  EXPECT_NEAR(c.lat, lat, 1e-3) << what;
  EXPECT_NEAR(c.lon, lon, 1e-3) << what;
  EXPECT_NEAR(c.ext, ext, 1e-3) << what;
}

}  // namespace

TEST(MapProgram, AreaWithHemisphereLettersThenZoomAndPanButtons) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  const int st = run_program(pd,
                             "command HGHT 500\n"
                             "command AREA 40N 100W 20\n"
                             "menu 40138\n"   // zoom in
                             "menu 40139\n"   // pan west
                             "menu 40141\n"   // pan north
                             "menu 40137\n"   // zoom out
                             "menu 40140\n"   // pan east
                             "menu 40142\n"   // pan south
                             "close\n");
  EXPECT_EQ(st, 0);
  const std::vector<Centre> c = centres(pd);
  ASSERT_GE(c.size(), 7u);
  const std::size_t k = c.size() - 7;
  expect_centre(c[k + 0], 40, 100, 20, "AREA 40N 100W 20");
  expect_centre(c[k + 1], 40, 100, 10, "zoom in: extent 20 less 10");
  expect_centre(c[k + 2], 40, 105, 10, "pan west: 5 degrees at extent 10");
  expect_centre(c[k + 3], 45, 105, 10, "pan north");
  expect_centre(c[k + 4], 45, 105, 15, "zoom out");
  expect_centre(c[k + 5], 45, 100, 15, "pan east");
  expect_centre(c[k + 6], 40, 100, 15, "pan south");
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 40);
  EXPECT_FLOAT_EQ(MAPCTR.FLON, 100);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 15);
  // The zoom macro is the program's own scratch macro.
  EXPECT_EQ(pd.read_text("MACROS/0000.CMD"), "LOOP\r\nAREA  40.00  100.00  15.00\r\nEMAP\r\nENDL\r\n");
}

TEST(MapProgram, AreaWordsAndTheCentrePrompt) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  // "AREA 40 100" lacks the extent: the map window asks for the centre, and
  // the answer is read like the word's operands (hemisphere letters too).
  // An unreadable answer keeps the window.
  const int st = run_program(pd,
                             "command AREA 40 100 20\n"
                             "command AREA 40 100\n"
                             "command 35N 90W 15\n"
                             "command AREA 50 X 20\n"
                             "command NOT A CENTRE\n"
                             "command AREA 38N 85W 12\n"
                             "close\n");
  EXPECT_EQ(st, 0);
  const std::vector<Centre> c = centres(pd);
  ASSERT_GE(c.size(), 3u);
  const std::size_t k = c.size() - 3;
  expect_centre(c[k + 0], 40, 100, 20, "AREA 40 100 20");
  expect_centre(c[k + 1], 35, 90, 15, "prompt answer 35N 90W 15");
  expect_centre(c[k + 2], 38, 85, 12, "AREA 38N 85W 12 after a refused answer");
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 38);
  EXPECT_FLOAT_EQ(MAPCTR.FLON, 85);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 12);
  // both answers were read by the prompt, not run as commands
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("String = 35N 90W 15"), std::string::npos);
  EXPECT_NE(log.find("String = NOT A CENTRE"), std::string::npos);
}

// Count of a text in the run log.
int count_in_log(const zvtest::ProgDir& pd, const std::string& what) {
  const std::string t = pd.read_text("ZORVANTIX.LOG");
  int n = 0;
  for (std::size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) ++n;
  return n;
}

TEST(MapProgram, CintAsksForTheIntervalAndThePlotUsesIt) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  const int st = run_program(pd,
                             "command HGHT 500 CINT\n"
                             "command 60\n"
                             "close\n");
  EXPECT_EQ(st, 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("String = 60"), std::string::npos);
  EXPECT_NE(log.find("***** REQUESTED CONTOUR INTERVAL =  60\n"), std::string::npos);
}

TEST(MapProgram, MapListWordHoldsForOneMap) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  // "MAPZ" names the map list USER/MAPZ.DAT for the next map built only;
  // there is no such list, so that map reports it and the next one (a new
  // map window) reads MAPFILE.DAT again.
  const int st = run_program(pd,
                             "command MAPZ\n"
                             "command AREA 40 100 20\n"
                             "command AREA 40 100 15\n"
                             "close\n");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count_in_log(pd, "****ERROR OPENING MAPFILE"), 1) << pd.read_text("ZORVANTIX.LOG");
}

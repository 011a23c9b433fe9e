// The map-geometry grids (DUMP ALAT, DUMP ALON) of a run converted again
// while the program has it open: the dump gives the file's values until the
// conversion, and after it the true reason, the run converted again since
// it was opened - never that the file has no ALAT or ALON grid (the
// geometry fetch's own "no geometry" reason once took the place of the
// fetch's).  Each conversion here is written whole between two commands,
// so the outcome of every dump is known; typed on the command bar of the
// whole program's session, round after round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/runsta.h"
#include "data/qdxwriter.h"
#include "support/fresh.h"
#include "support/griddump.h"
#include "support/main_session.h"
#include "tools/qdxsample.h"

namespace {

TEST(GeometryConvertedAgain, DumpsGiveTheValuesThenTheRunConvertedAgainNeverNoGeometry) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::MainSession s;
  s.pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(s.pd.path(), layout, fields);
  layout.generation = 1;  // a converter's run: each conversion numbered
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  ASSERT_NO_FATAL_FAILURE(zvtest::fresh_kit());
  const char* argv[] = {"zorvantix"};
  ASSERT_EQ(zv::START_UP(*s.ms, 1, argv), -1);
  zv::install_shell_services(*s.ms);
  s.open(s.pd.at("MODEL/26121200.SYN"));

  // The file's own values at hour 0 (what the writer put there).
  auto stored = [&](const char* name) {
    for (const auto& f : fields)
      if (f.name == name && f.hour == 0) return f.values;
    return std::vector<float>{};
  };
  for (const char* name : {"ALAT", "ALON"}) {
    SCOPED_TRACE(std::string("before the conversion: ") + name);
    s.pd.write_text("GRIDS.OUT", "");
    s.command(std::string("DUMP ") + name);
    EXPECT_FALSE(zv::AUTORUN.LCMDFAIL) << zv::AUTORUN.REASON;
    const auto d = zvtest::read_grid_dump(s.pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 1u);
    // The dump holds the map's window of the grid: each value is one the
    // file holds at some point.
    // (longitudes are shown west positive, the file keeps them east
    // positive)
    std::vector<float> want = stored(name);
    ASSERT_FALSE(want.empty());
    if (std::string(name) == "ALON")
      for (float& v : want) v = -v;
    std::sort(want.begin(), want.end());
    EXPECT_GT(d[0].v.size(), 500u);
    double worst = 0.0;
    for (const double v : d[0].v) {
      const auto at = std::lower_bound(want.begin(), want.end(), static_cast<float>(v));
      double best = 1e9;
      if (at != want.end()) best = std::fabs(*at - v);
      if (at != want.begin()) best = std::min(best, std::fabs(*(at - 1) - v));
      worst = std::max(worst, best);
    }
    EXPECT_LT(worst, 0.01);
  }
  // Converted again and again while it is open: every geometry dump after
  // the first conversion names it, typed alone and as the second picture
  // of a line.
  const char* lines[] = {"DUMP ALAT", "DUMP ALON", "HGHT 500/DUMP ALAT", "DUMP ALON", "DUMP ALAT"};
  for (int round = 0; round < 10; ++round) {
    const std::string line = lines[round % 5];
    SCOPED_TRACE("conversion " + std::to_string(round + 2) + ": " + line);
    layout.generation = round + 2;
    ASSERT_EQ(zv::qdxw::write(layout, fields), "");
    s.pd.write_text("GRIDS.OUT", "");
    s.command(line);
    EXPECT_TRUE(zv::AUTORUN.LCMDFAIL);
    EXPECT_NE(zv::AUTORUN.REASON.find("26121200.SYN WAS CONVERTED AGAIN (CONVERSION " +
                                      std::to_string(round + 2) + ") SINCE IT WAS OPENED (CONVERSION 1)"),
              std::string::npos)
        << zv::AUTORUN.REASON;
    EXPECT_EQ(zv::AUTORUN.REASON.find("(MAP GEOMETRY)"), std::string::npos) << zv::AUTORUN.REASON;
    EXPECT_TRUE(zvtest::read_grid_dump(s.pd.read_text("GRIDS.OUT")).empty());
  }
  EXPECT_EQ(s.log().find("GRID (MAP GEOMETRY) IN THE DATA FILE"), std::string::npos);
}

}  // namespace

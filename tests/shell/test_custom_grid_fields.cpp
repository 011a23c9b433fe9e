// Fields on a custom grid in the whole program, on the sample run: the grid
// set by a typed line and by a macro's first line is the 50 x 50 grid of its
// description, every point of it that the file covers holds the
// interpolated field (never 0), points outside the file are missing, and a
// grid over none of the file says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/startup.h"
#include "support/ctourlog.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/session.h"
#include "tools/qdxsample.h"

using namespace zv;

using zvtest::contour_displays;
using zvtest::Shown;

TEST(CustomGridFields, PlanesTakeTheDescriptionsSizeAndUncoveredPointsAreMissing) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  pd.write_text("MACROS/CGRID.CMD", "CSTMGRID 40 -100 20 LTLN\nEMAC\nTEMP 850\n");
  zvtest::fresh_kit("menu 40006\nfile " + pd.at("MODEL/26121200.SYN") +
                    "\ncommand CGRID.\n"                     // a macro's first line
                    "command CSTMGRID 40 -100 20 LTLN\ncommand TEMP 850\n"  // typed
                    "command CSTMGRID 50 -150 40 LTLN\ncommand TEMP 850\n"  // partly over the file
                    "command CSTMGRID 40 100 20 LTLN\ncommand TEMP 850\n"   // over Asia: none
                    "close\n");
  const char* argv[] = {"zorvantix"};
  EXPECT_EQ(MAIN__(1, argv), 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::vector<Shown> shown = contour_displays(log);
  ASSERT_EQ(shown.size(), 3u) << log.substr(log.size() > 5000 ? log.size() - 5000 : 0);

  // Centre 40N 100W, extent 20: the grid lies within 25N to 70N and 115W to
  // 70W, all of it over the file.  Its values are those of the analytic 850
  // hPa temperature there (none near -273 C, as a point left at 0 would be).
  double lo = 1e9, hi = -1e9;
  for (double lat = 25.0; lat <= 70.0; lat += 0.25)
    for (double lon = -115.0; lon <= -70.0; lon += 0.25) {
      const double c = qdxsample::temperature(850, lat, lon, 0) - 273.15;
      lo = std::min(lo, c);
      hi = std::max(hi, c);
    }
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "macro's first line" : "typed line");
    EXPECT_EQ(shown[k].nx, 50);
    EXPECT_EQ(shown[k].ny, 50);
    EXPECT_GE(shown[k].lo, lo - 0.3);
    EXPECT_LE(shown[k].hi, hi + 0.3);
    EXPECT_GT(shown[k].mean, lo);
    EXPECT_LT(shown[k].mean, hi);
    EXPECT_LT(shown[k].sd, hi - lo);
  }
  // The macro's grid and the typed one are the same grid.
  EXPECT_DOUBLE_EQ(shown[0].mean, shown[1].mean);
  EXPECT_DOUBLE_EQ(shown[0].sd, shown[1].sd);
  // Partly covered: the points outside are missing, no -273 C among them.
  EXPECT_EQ(shown[2].nx, 50);
  EXPECT_GT(shown[2].lo, -60.0);
  EXPECT_LT(shown[2].hi, 40.0);
  // None covered: said in the run log and on the text line, and the fetch fails.
  EXPECT_NE(log.find("CUSTOM GRID COVERS NONE OF THE DATA FILE - LONGITUDES ARE EAST POSITIVE"), std::string::npos);
  EXPECT_NE(log.find("GETIT: THE CUSTOM GRID COVERS NONE OF THE DATA FILE'S GRID"), std::string::npos);
}

// The skew-T hook keeps the window image of a drawn diagram only: a command
// that ends without drawing (station not found) leaves the image alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/panels.h"
#include "kit/kit.h"
#include "shell/install_hooks.h"
#include "sounding/sndfixture.h"
#include "support/pane.h"

using namespace zv;

TEST(SkewHook, FailedCommandSavesNoImage) {
  sndtest::SoundingFile f;
  zvtest::white_pane(800, 600, "diagram");
  ASSERT_EQ(f.open(), 0);
  const PanelsBlock panels = PANELS;
  PANELS.L4PNL = false;
  PANELS.IWINPNL[0] = kit::current_window();
  PANELS.IWINCUR = kit::current_window();
  const std::string image = f.fx.dir.at("DA.BMP");
  std::filesystem::remove(image);
  std::vector<float> grid(static_cast<std::size_t>(f.nx * f.ny));

  // No observation file: station not found, nothing saved.
  OBSFLG = 2;
  const auto datdir = DATDIR;
  DATDIR = "WX";
  const auto file = FILINF.CURFIL;
  FILINF.CURFIL = "NONE.OBS";
  EXPECT_EQ(skewt_keeping_image(grid, f.nx, f.ny, sndtest::slots("SKEW STIDKSLE"), 1), 2);
  EXPECT_FALSE(std::filesystem::exists(image));
  OBSFLG = 0;
  FILINF.CURFIL = file;
  DATDIR = datdir;  // the model file's folder again: the diagram below has its data

  // A line without a location: no drawing, nothing saved.
  EXPECT_NE(skewt_keeping_image(grid, f.nx, f.ny, sndtest::slots("SKEW"), 1), 0);
  EXPECT_FALSE(std::filesystem::exists(image));

  // A drawn diagram is kept.
  EXPECT_EQ(skewt_keeping_image(grid, f.nx, f.ny, sndtest::slots("SKEW LAT40.30N LON104.60W"), 1), 0) << f.log();
  EXPECT_TRUE(std::filesystem::exists(image));
  std::filesystem::remove(image);
  PANELS = panels;
}

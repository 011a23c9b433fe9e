// The Bufkit hook gives the window back as it was just before the command
// (not as it was kept at the last prompt: a macro's lines pass none): BUFK
// draws nothing but its progress lines, whatever way it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/panels.h"
#include "common/runsta.h"
#include "kit/kit.h"
#include "shell/install_hooks.h"
#include "shell/winsvc.h"
#include "sounding/sndfixture.h"
#include "support/pane.h"

using namespace zv;

TEST(BufkitHook, WindowImageComesBackOnEveryWayOut) {
  sndtest::SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  // The pane after the open: its messages may select another window.
  zvtest::white_pane(800, 600, "bufkit");
  const PanelsBlock panels = PANELS;
  PANELS.L4PNL = false;
  PANELS.IWINPNL[0] = kit::current_window();
  PANELS.IWINCUR = kit::current_window();
  const std::string image = f.fx.dir.at("DA.BMP");
  WINSAVELOAD(1);
  ASSERT_TRUE(std::filesystem::exists(image));
  std::vector<float> grid(static_cast<std::size_t>(f.nx * f.ny));
  const int black = kit::rgb(0, 0, 0);
  // Refused at the operands; refused for want of a Bufkit folder.
  const auto bufdir = PRTCFG.BUFDIR;
  PRTCFG.BUFDIR = "NOSUCHFOLDER\\";
  // The white pane was kept as at a prompt; the black one is drawn after
  // it, as by an earlier line of the same macro, and is what comes back.
  for (const char* line : {"BUFK", "BUFK LAT40.00N LON105.00W"}) {
    kit::clear_window(black);
    ASSERT_EQ(kit::area_pixel(10, 10), black);
    CMDARG = sndtest::slots(line);
    std::string answer;
    EXPECT_NE(bufkit_restoring_image(grid, f.nx, f.ny, answer), 0) << line;
    EXPECT_EQ(kit::area_pixel(10, 10), black) << line;
    EXPECT_EQ(kit::area_pixel(400, 300), black) << line;
  }
  AUTORUN.FAILURE.clear();
  PRTCFG.BUFDIR = bufdir;
  CMDARG = "";
  std::filesystem::remove(image);
  PANELS = panels;
}

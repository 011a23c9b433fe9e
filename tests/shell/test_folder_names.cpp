// A program folder may lie anywhere: a run of grids opens, draws and dumps
// the same in a folder whose path holds "OBS" (the letters that mark an
// observation file in a file's own name) as in any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/child.h"
#include "support/griddump.h"
#include "support/observations.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderNames, ARunOfGridsInAFolderWhosePathHoldsOBSDrawsAsAnywhere) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  const zvtest::Beside jobs(pd, "-JOBS");
  fs::copy(pd.path(), jobs.path(), fs::copy_options::recursive);
  const std::string macro = "EMAC\nHGHT 500\nSAVS H5\nDUMP TEMP 850\n";
  struct Ran {
    int status = -1;
    std::string why, picture, log;
    std::vector<zvtest::DumpedGrid> grids;
  } ran[2];
  const std::string folders[2] = {pd.path(), jobs.path()};
  for (int i = 0; i < 2; ++i) {
    std::ofstream(folders[i] + "/MACROS/FOLDER.CMD") << macro;
    ran[i].status = zvtest::run_program_headless(folders[i], {"26121200.SYN", "FOLDER."}, 120, ran[i].why);
    ran[i].picture = zvtest::slurp_file(folders[i] + "/PRTFIL/H5.PNG");
    ran[i].log = zvtest::slurp_file(folders[i] + "/ZORVANTIX.LOG");
    ran[i].grids = zvtest::read_grid_dump(zvtest::slurp_file(folders[i] + "/GRIDS.OUT"));
  }
  for (const Ran& r : ran) {
    EXPECT_EQ(r.status, 0) << r.why << r.log;
    EXPECT_NE(r.log.find("FILE IS VERSION 3 - GRIB"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("FILE IS VERSION 2 - OBS"), std::string::npos);
  }
  EXPECT_GT(ran[0].picture.size(), 1000u);
  EXPECT_TRUE(ran[0].picture == ran[1].picture) << "the pictures differ";
  ASSERT_EQ(ran[0].grids.size(), 1u);
  ASSERT_EQ(ran[1].grids.size(), 1u);
  EXPECT_EQ(ran[0].grids[0].v, ran[1].grids[0].v);
}

}  // namespace

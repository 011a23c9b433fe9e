// A batch job whose output cannot be written does not end 0: a grid dump
// that GRIDS.OUT cannot take, and animation frames that cannot be stored,
// fail the job with the file and the reason on standard error, and leave
// no cut block or frame behind as if whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/diskfull.h"

namespace fs = std::filesystem;

namespace {

int count_in(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

}  // namespace

// GRIDS.OUT a folder, or a file-size limit below one block: typed and in a
// macro, the line fails with the reason and the job ends 3; what is left
// holds whole blocks only.
TEST(UndeliveredOutput, DumpThatCannotBeWrittenFailsTheJob) {
  zvtest::BatchFolder f(false);
  // The whole dump of the first two lines, without a limit.
  ASSERT_EQ(f.run("DUMPS", "DUMP HGHT 500\nDUMP TEMP 850\n"), 0) << f.err;
  const std::string whole = f.pd.read_text("GRIDS.OUT");
  const std::string end = " ----END GRID----\n";
  ASSERT_EQ(count_in(whole, end), 2);
  const std::string first = whole.substr(0, whole.find(end) + end.size());
  ASSERT_GT(whole.size(), first.size() + 1024);

  fs::remove(f.pd.at("GRIDS.OUT"));
  fs::create_directories(f.pd.at("GRIDS.OUT"));
  for (const bool macro : {false, true}) {
    SCOPED_TRACE(macro ? "macro" : "typed");
    const int st = macro ? f.run("DIRDUMP", "HGHT 700\nDUMP HGHT 500\nSAVS NODUMP\n")
                         : f.run_args({f.data, "DUMP HGHT 500"});
    EXPECT_EQ(st, 3);
    EXPECT_TRUE(has(f.err, "DUMP: GRIDS.OUT NOT WRITTEN: Is a directory")) << f.err;
    EXPECT_FALSE(fs::exists(f.pd.at("PRTFIL/NODUMP.PNG")));
  }
  fs::remove_all(f.pd.at("GRIDS.OUT"));

  // A limit below the first block: nothing of it is left.
  {
    const zvtest::DiskFull limit(5120);
    EXPECT_EQ(f.run_args({f.data, "DUMP HGHT 500"}), 3);
  }
  EXPECT_TRUE(has(f.err, "DUMP: GRIDS.OUT NOT WRITTEN: File too large")) << f.err;
  EXPECT_EQ(f.pd.read_text("GRIDS.OUT"), "");

  // A limit between the first block and both: the first block stays whole,
  // the second is taken back, and the macro goes no further.
  {
    const zvtest::DiskFull limit(first.size() + 512);
    EXPECT_EQ(f.run("DUMPS", "DUMP HGHT 500\nDUMP TEMP 850\nHGHT 700\nSAVS AFTERDUMP\n"), 3);
  }
  EXPECT_TRUE(has(f.err, "DUMP: GRIDS.OUT NOT WRITTEN: File too large")) << f.err;
  EXPECT_EQ(f.pd.read_text("GRIDS.OUT"), first);
  EXPECT_FALSE(fs::exists(f.pd.at("PRTFIL/AFTERDUMP.PNG")));
}

// Frames that cannot be stored (ANIMATE a plain file, or a file-size limit
// below one frame) fail the job naming the frame or the folder and why.
TEST(UndeliveredOutput, AnimationFramesThatCannotBeWrittenFailTheJob) {
  zvtest::BatchFolder f(false);
  const std::string dir = f.pd.at("ANIMATE");
  fs::remove_all(dir);
  f.pd.write_text("ANIMATE", "a file, not the frames' folder\n");
  EXPECT_EQ(f.run_args({f.data, "HGHT 500 ANIM"}), 3);
  EXPECT_TRUE(has(f.err, "animation \"HGHT 500 ANIM\" not built: the frames' folder ")) << f.err;
  EXPECT_TRUE(has(f.err, "ANIMATE cannot be made")) << f.err;
  EXPECT_EQ(f.pd.read_text("ANIMATE"), "a file, not the frames' folder\n");

  fs::remove(dir);
  fs::create_directories(dir);
  {
    const zvtest::DiskFull limit(50 * 1024);
    EXPECT_EQ(f.run_args({f.data, "HGHT 500 ANIM"}), 3);
  }
  EXPECT_TRUE(has(f.err, "animation \"HGHT 500 ANIM\": frame ANIMATE/0001.BMP not saved: ")) << f.err;
  EXPECT_TRUE(fs::is_empty(dir));

  // Without the limit the frames are written and the job ends 0.
  EXPECT_EQ(f.run_args({f.data, "HGHT 500 ANIM"}), 0) << f.err;
  EXPECT_TRUE(fs::exists(f.pd.at("ANIMATE/0001.BMP")));
}

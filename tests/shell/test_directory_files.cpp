// The grid directory files (GRIDRCTY.DAT, GRIDGDS.DAT) that the program keeps
// in its folder and must write: when one cannot be opened for writing, a run
// in automatic mode that opens a data file fails, and the refusal names the
// file and the system's reason, not the data file's latitudes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

namespace fs = std::filesystem;

TEST(DirectoryFiles, OneThatCannotBeWrittenIsNamedWithTheReason) {
  // A folder in the file's place: no user, root included, can open it as a
  // file for reading and writing.
  for (const char* name : {"GRIDRCTY.DAT", "GRIDGDS.DAT"}) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    ASSERT_EQ(zvtest::write_sample_run(pd), "");
    std::error_code ec;
    fs::remove(pd.at(name), ec);
    ASSERT_TRUE(fs::create_directory(pd.at(name)));
    std::string why;
    const zvtest::Beside err(pd, ".err");
    const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "DUMP TEMP 500"}, 120, why, err.path());
    std::ifstream in(err.path());
    std::ostringstream text;
    text << in.rdbuf();
    std::string said;
    for (const std::string& line : zvtest::program_lines(text.str())) said += line + "\n";
    EXPECT_EQ(st, 3) << why << said;
    const std::string want = std::string(name) + " COULD NOT BE OPENED FOR READING AND WRITING (IS A DIRECTORY)";
    EXPECT_NE(said.find(want), std::string::npos) << name << "\n" << said;
    EXPECT_EQ(said.find("LAT/LON"), std::string::npos) << said;
    EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find(want), std::string::npos) << name;
  }
}

}  // namespace

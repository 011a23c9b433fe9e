// A GEMPAK grid file in the program, as a batch user runs it: the real eta
// sample (read in place from the shared sample folder, copied into the
// test's program folder) opened in automatic mode, its sea-level pressure
// contoured over the map and the picture saved.  The picture is compared with
// tests/shell/golden/gempak_pmsl.png.  Skipped when the sample is absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> log_lines(const zvtest::ProgDir& pd) {
  std::vector<std::string> out;
  std::ifstream in(pd.at("ZORVANTIX.LOG"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

bool has_line(const std::vector<std::string>& log, const std::string& part) {
  for (const auto& l : log)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

std::string program_path() {
  if (const char* p = std::getenv("ZV_PROGRAM")) return p;
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "zorvantix").string();
}

// Runs the program in the folder with a data file and a macro; its exit status.
int run_program(const zvtest::ProgDir& pd, const std::string& file, const std::string& macro, std::string& why) {
  const std::string program = program_path();
  const std::string folder = pd.path();
  return zvtest::run_child(
      [&] {
        if (::chdir(folder.c_str()) != 0) return 103;
        ::setenv("ZV_KIT_HEADLESS", "1", 1);
        ::execl(program.c_str(), "zorvantix", file.c_str(), macro.c_str(), static_cast<char*>(nullptr));
        return 104;
      },
      240, why);
}

}  // namespace

TEST(GempakProgram, OpensTheEtaSampleAndContoursSeaLevelPressure) {
  const std::string ext = zvtest::extdata_dir();
  const std::string src = ext + "/gempak/eta_740403_1200_f006.grd";
  if (ext.empty() || !fs::exists(src)) GTEST_SKIP() << "no GEMPAK sample";
  ASSERT_TRUE(fs::exists(program_path()));
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  fs::copy_file(src, pd.at("MODEL") + "/eta_740403_1200_f006.grd");
  pd.write_text("MACROS/GEMPMSL.CMD",
                "# sea-level pressure of a GEMPAK file at its one hour, 6\nEMAC\nFH+1\nCTLN PMSL SFC\nSAVS GEMPMSL\n");
  std::string why;
  const int st = run_program(pd, "eta_740403_1200_f006.grd", "GEMPMSL.", why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  const auto log = log_lines(pd);
  std::error_code ec;
  fs::copy_file(pd.at("ZORVANTIX.LOG"), fs::current_path() / "gempak_pmsl.log", fs::copy_options::overwrite_existing,
                ec);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), " ZORVANTIX ENDING - GOODBYE");
  EXPECT_TRUE(has_line(log, "GRDDRXGEMPAK: NPM,NLV,NFH = 6 2 1"));
  EXPECT_TRUE(has_line(log, "GRDDRXGEMPAK: IPJTYP = NLCC"));
  EXPECT_FALSE(has_line(log, "-7 = grid cannot be found"));

  const std::string made = pd.at("PRTFIL/GEMPMSL.PNG");
  ASSERT_TRUE(fs::exists(made)) << "no picture saved";
  fs::copy_file(made, fs::current_path() / "gempak_pmsl.png", fs::copy_options::overwrite_existing, ec);
  EXPECT_EQ(zvtest::match_golden(made, "tests/shell/golden/gempak_pmsl.png"), "");
}

// A file the GEMPAK layer refuses (a surface file) fails the open with a
// message naming the reason; the batch run exits non-zero.
TEST(GempakProgram, SurfaceFileIsRefusedWithItsReason) {
  const std::string ext = zvtest::extdata_dir();
  const std::string src = ext + "/gempak/oun_sfc.gem";
  if (ext.empty() || !fs::exists(src)) GTEST_SKIP() << "no GEMPAK sample";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  fs::copy_file(src, pd.at("MODEL") + "/oun_sfc.gem");
  pd.write_text("MACROS/GEMPMSL.CMD", "EMAC\nCTLN PMSL SFC\nSAVS GEMPMSL\n");
  std::string why;
  const int st = run_program(pd, "oun_sfc.gem", "GEMPMSL.", why);
  ASSERT_GE(st, 0) << why;
  EXPECT_NE(st, 0);
  const auto log = log_lines(pd);
  EXPECT_TRUE(has_line(log, "NOT A GEMPAK GRID FILE: oun_sfc.gem"));
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/GEMPMSL.PNG")));
}

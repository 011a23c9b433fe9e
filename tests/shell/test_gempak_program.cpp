// A GEMPAK grid file in the program, as a batch user runs it: the real eta
// sample (read in place from the shared sample folder, copied into the
// test's program folder) opened in automatic mode, its sea-level pressure
// contoured over the map and the picture saved.  The picture is compared with
// tests/shell/golden/gempak_pmsl.png.  Skipped when the sample is absent.
// And the sample model run copied into GEMPAK grid files by the writer tool
// (GRIB-style and GRIB2 packing): the same plan view drawn from the run and
// from each copy looks alike, pixel by pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "support/missing.h"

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

// Runs a program of the build in the folder with its arguments; its exit status.
int run_in(const zvtest::ProgDir& pd, const std::string& program, const std::vector<std::string>& args,
           std::string& why) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  zvtest::ToolRun how(pd.path(), "", "", 240);
  how.env = {"ZV_KIT_HEADLESS=1"};
  return zvtest::run_tool(argv, how, why);
}

// Runs the program in the folder with a data file and a macro; its exit status.
int run_program(const zvtest::ProgDir& pd, const std::string& file, const std::string& macro, std::string& why) {
  return zvtest::run_program_headless(pd.path(), {file, macro}, 240, why);
}

}  // namespace

TEST(GempakProgram, OpensTheEtaSampleAndContoursSeaLevelPressure) {
  const std::string ext = zvtest::extdata_dir();
  const std::string src = ext + "/gempak/eta_740403_1200_f006.grd";
  if (ext.empty() || !fs::exists(src)) ZV_SKIP_MISSING() << "no GEMPAK sample";
  ASSERT_FALSE(zvtest::built_program().empty());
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
  // The open names the file's label on a line of its own, before the listing.
  const auto label = std::find(log.begin(), log.end(), " GEMPAK DATA MANAGEMENT FILE");
  EXPECT_NE(label, log.end());
  const auto listing = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.find("GRDDRXGEMPAK: NPM,NLV,NFH") != std::string::npos;
  });
  EXPECT_LT(label, listing);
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
  if (ext.empty() || !fs::exists(src)) ZV_SKIP_MISSING() << "no GEMPAK sample";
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

// The sample run and its GEMPAK copies made by the writer tool draw the same
// plan view (500 hPa temperature filled, heights over it, at hour 12): the
// pictures agree pixel by pixel within the comparison's small tolerance.
TEST(GempakProgram, SampleRunAndItsGempakCopiesDrawTheSamePlanView) {
  const fs::path tool = fs::path(zvtest::built_program()).parent_path() / "tools" / "gemwrite";
  ASSERT_FALSE(zvtest::built_program().empty());
  ASSERT_TRUE(fs::exists(tool)) << tool;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  std::string why;
  ASSERT_EQ(run_in(pd, tool.string(), {"--from-qdx", "MODEL/26121200.SYN", "MODEL/2026121200_SYN211.gem"}, why), 0)
      << why;
  ASSERT_EQ(run_in(pd, tool.string(),
                   {"--from-qdx", "--grib2", "MODEL/26121200.SYN", "MODEL/2026121200_SYN211_G2.gem"}, why),
            0)
      << why;
  pd.write_text("MACROS/PLAN500.CMD", "EMAC\nFH+2\nCTLN HGHT 500&TEMP 500 CTFC\nSAVS PLAN500\n");
  struct Run {
    const char* file;
    const char* picture;
  } runs[] = {{"26121200.SYN", "plan_qdx.png"},
              {"2026121200_SYN211.gem", "plan_gempak.png"},
              {"2026121200_SYN211_G2.gem", "plan_gempak_grib2.png"}};
  std::vector<std::string> pictures;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.file);
    fs::remove(pd.at("PRTFIL/PLAN500.PNG"));
    ASSERT_EQ(run_program(pd, r.file, "PLAN500.", why), 0) << why;
    const auto log = log_lines(pd);
    EXPECT_FALSE(has_line(log, "-7 = grid cannot be found"));
    ASSERT_TRUE(fs::exists(pd.at("PRTFIL/PLAN500.PNG")));
    pictures.push_back(pd.at(std::string("PRTFIL/") + r.picture));
    fs::rename(pd.at("PRTFIL/PLAN500.PNG"), pictures.back());
    std::error_code ec;
    fs::copy_file(pictures.back(), fs::current_path() / r.picture, fs::copy_options::overwrite_existing, ec);
  }
  EXPECT_EQ(zvtest::match_pictures(pictures[1], pictures[0]), "");
  EXPECT_EQ(zvtest::match_pictures(pictures[2], pictures[0]), "");
}

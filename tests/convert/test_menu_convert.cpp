// The File menu's conversion items start the real converters (installed in
// the program folder as ./run.sh installs them) with the Parts' command
// lines; the converted run lands in the processed data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "dialogs/ingest.h"
#include "kit/kit.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

struct MenuConvert : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    zvtest::fresh_kit();
    pd.copy_default_tree();
    ASSERT_TRUE(zv::runlog_open(pd.at("ZORVANTIX.LOG")));
    kit::set_log_sink([](std::string_view s) { zv::logline(s); });
    kit::RootOptions r;
    r.menu_id = 30001;
    ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  }
  void TearDown() override {
    wait_children();
    kit::set_log_sink(nullptr);
    zv::runlog_close();
    kit::reset();
  }
  // The started converter's end (bounded: 60 s).
  static void wait_children() {
    for (int i = 0; i < 6000 && kit::os::running_children() > 0; ++i) {
      kit::os::reap_children();
      kit::os::sleep_ms(10);
    }
  }
  // The built converter linked into the program folder, as prepare-folder does.
  bool install(const std::string& name) {
    const std::string prog = zvtest::built_program();
    if (prog.empty()) return false;
    const fs::path p = fs::path(prog).parent_path() / "tools" / name;
    std::error_code ec;
    fs::create_symlink(p, pd.at(name), ec);
    return !ec && fs::exists(p);
  }
};

TEST_F(MenuConvert, RegularAndMosItemsConvertTheFoldersGribFiles) {
  const std::string ext = zvtest::extdata_dir();
  if (ext.empty() || !fs::exists(ext + "/grib2/regular_latlon_surface.grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  ASSERT_TRUE(install("NGRB2QDX32"));
  ASSERT_TRUE(install("NMOSGRB2QDX32"));
  fs::copy_file(ext + "/grib2/regular_latlon_surface.grib2", pd.at("GRIB/T2M.GRB2"));
  fs::create_directories(pd.at("GRIB/MOS"));
  fs::copy_file(ext + "/grib2/dspr.temp.bin", pd.at("GRIB/MOS/dspr.temp.bin"));
  zv::INGESTGRIB(2);
  wait_children();
  zv::INGESTGRIB(3);
  wait_children();
  EXPECT_TRUE(fs::exists(pd.at("MODEL/08020612.L16")));
  EXPECT_TRUE(fs::exists(pd.at("MODEL/MODEL/2008-02-06-12/L16.INV")));
  EXPECT_TRUE(fs::exists(pd.at("MODEL/11092922.M339")));
  EXPECT_NE(pd.read_text("NGRB2QDX32.LOG").find("NGRB2QDX32 END"), std::string::npos);
  EXPECT_NE(pd.read_text("NMOSGRB2QDX32.LOG").find("9 fields written, 0 named and skipped, 0 damaged"), std::string::npos)
      << pd.read_text("NMOSGRB2QDX32.LOG");
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("STARTED 'NGRB2QDX32'"), std::string::npos) << log;
  EXPECT_NE(log.find("STARTED 'NMOSGRB2QDX32'"), std::string::npos) << log;
}

TEST_F(MenuConvert, WafsItemAssemblesTheChosenArea) {
  const std::string ext = zvtest::extdata_dir();
  const std::string file = "CMC_glb_TMP_ISBL_1_latlon.24x.24_2021051800_P000.grib2";
  if (ext.empty() || !fs::exists(ext + "/grib2/" + file)) ZV_SKIP_MISSING() << "GRIB2 files";
  ASSERT_TRUE(install("GRIB2QDX32"));
  fs::create_directories(pd.at("GRIB/WAFS"));
  fs::copy_file(ext + "/grib2/" + file, pd.at("GRIB/WAFS/" + file));
  // the line of area WI2 in the area list
  kit::dialog_load(107);
  const std::vector<std::string> l = kit::get_options(1025);
  kit::dialog_unload(107);
  std::size_t line = 0;
  for (std::size_t k = 0; k < l.size() && line == 0; ++k)
    if (l[k].rfind("WI2 ", 0) == 0) line = k + 1;
  ASSERT_GT(line, 0u);
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("choose 107 1025 " + std::to_string(line) + "\nbutton 107 1023\n"));
  zv::INGESTGRIB(1);
  wait_children();
  EXPECT_TRUE(fs::exists(pd.at("MODEL/21051800.WI2"))) << pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("STARTED 'GRIB2QDX32' 'OCTETS.WI2'"), std::string::npos)
      << pd.read_text("ZORVANTIX.LOG");
}

// A GRIB2 file cut short, converted from the menu: the conversion ends 1
// and the message line (logged) says so with the log's summary.
TEST_F(MenuConvert, EndOfACutFilesConversionOnTheMessageLine) {
  const std::string ext = zvtest::extdata_dir();
  if (ext.empty() || !fs::exists(ext + "/grib2/regular_latlon_surface.grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  ASSERT_TRUE(install("NGRB2QDX32"));
  std::ifstream in(ext + "/grib2/regular_latlon_surface.grib2", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pd.write_text("GRIB/CUT.GRB2", bytes.substr(0, bytes.size() / 2));
  zv::INGESTGRIB(2);
  wait_children();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("NGRB2QDX32 ENDED (STATUS 1): NOTHING WRITTEN - SEE NGRB2QDX32.LOG"), std::string::npos) << log;
}

// A conversion of two files from the menu: the message line (logged)
// says each file as the converter starts reading it, in order, before its
// end.
TEST_F(MenuConvert, EachFileTheConverterReadsIsSaidOnTheMessageLine) {
  const std::string ext = zvtest::extdata_dir();
  if (ext.empty() || !fs::exists(ext + "/grib2/regular_latlon_surface.grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  ASSERT_TRUE(install("NGRB2QDX32"));
  std::ifstream in(ext + "/grib2/regular_latlon_surface.grib2", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pd.write_text("GRIB/first.grib2", bytes);
  pd.write_text("GRIB/second.grib2", bytes);
  zv::INGESTGRIB(2);
  wait_children();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  std::size_t at = 0;
  for (const char* said : {"NGRB2QDX32 FILE 1 OF 2: FIRST.GRIB2", "NGRB2QDX32 FILE 2 OF 2: SECOND.GRIB2",
                           "NGRB2QDX32 ENDED: "}) {
    const std::size_t f = log.find(said, at);
    EXPECT_NE(f, std::string::npos) << "not said (in order): " << said << "\n" << log;
    if (f != std::string::npos) at = f;
  }
}

}  // namespace

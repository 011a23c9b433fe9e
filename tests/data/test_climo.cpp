// Climatology grids: names, hours, records and codes; analytic fields from
// the fixture writer read back; damaged index and climate files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "common/gdsblk.h"
#include "common/missing.h"
#include "data/climo.h"
#include "fixture.h"
#include "tools/climowriter.h"

using namespace zv;
using zvtest::QdxFixture;

// The twelve-hour names are fixed at 20 characters, padded with blanks. Series 0 leaves just the
// month and the hour, with blanks between and after them.
TEST(Climo, FileNamesAndHours) {
  EXPECT_EQ(climo_file_name(7, 12, 1), "JUL018512-30.CLM002 ");
  EXPECT_EQ(climo_file_name(1, 0, 2), "JAN015500-60.CLM002 ");
  EXPECT_EQ(climo_file_name(3, 6, 0), "MAR    06           ");
  struct C {
    int run, fhr, want;
  };
  // The sum is taken modulo 24 first, so 18+12 gives 6. Hours then go to the nearest six-hourly
  // time, with 3 and 9 going down to 0 and 6; 23 stays at 18 and does not wrap round to 0.
  for (C c : {C{18, 12, 6}, C{0, 36, 12}, C{23, 0, 18}, C{3, 0, 0}, C{10, 0, 12}, C{16, 0, 18}, C{9, 0, 6},
              C{17, 0, 18}, C{4, 0, 6}})
    EXPECT_EQ(climo_hour((c.run + c.fhr) % 24), c.want) << c.run << "+" << c.fhr;
}

TEST(Climo, RecordsAndCodes) {
  // A grid takes three records, but the first number of a group takes one. Grid 306 fills 914 to
  // 916, 307 accounts for 917, and 308 therefore starts at 918. 0 means that the number has no
  // grid.
  EXPECT_EQ(climo_first_record(2), 2);
  EXPECT_EQ(climo_first_record(306), 914);
  EXPECT_EQ(climo_first_record(308), 918);
  EXPECT_EQ(climo_first_record(307), 0);  // first of a group: no grid
  EXPECT_EQ(climo_first_record(1), 0);
  int c1 = 0, c2 = 0;
  // A word holds two codes as c1 * base + c2: 8705 is 87 * 100 + 5, and 32760 is 180 * 181 + 180.
  climo_word_codes(8705, 100, false, c1, c2);
  EXPECT_EQ(c1, 87);
  EXPECT_EQ(c2, 5);
  climo_word_codes(32760, 181, false, c1, c2);
  EXPECT_EQ(c1, 180);
  EXPECT_EQ(c2, 180);
  // With the flag set a negative word keeps its sign in the first code only, so the second comes
  // out as 50 and not -50.
  climo_word_codes(-250, 100, true, c1, c2);
  EXPECT_EQ(c1, -2);
  EXPECT_EQ(c2, 50);
  // The order of the two extremes selects the packing: ascending gives base 100, descending gives
  // base 181. The smaller value is the smallest in both.
  const ClimoCodes k100 = climo_codes(-1.0f, 1.0f);
  EXPECT_EQ(k100.base, 100);
  EXPECT_FLOAT_EQ(k100.step, 2.0f / 87.0f);
  EXPECT_FLOAT_EQ(k100.smallest, -1.0f);
  const ClimoCodes k181 = climo_codes(2.0f, -2.0f);
  EXPECT_EQ(k181.base, 181);
  EXPECT_EQ(k181.maxcode, 179);
  EXPECT_FLOAT_EQ(k181.smallest, -2.0f);
}

namespace {

// Sets up a run whose month, hour and series lead to the one climate file it writes. The state is
// global, so it must be built before a read, and tests then alter one setting at a time.
struct ClimoRun {
  QdxFixture fx;
  ClimoRun() {
    std::filesystem::create_directories(fx.dir.at("CLIMO"));
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    EXPECT_EQ(climow::write(fx.dir.at("CLIMO/GRIDRCTYCLIMO.DAT"), fx.dir.at("CLIMO/JAN018500-30.CLM002"),
                            climow::standard_fields()),
              "");
    fx.dir.write_bytes("CURRTIM.DSP", {' ', ' ', ' ', '0', ' ', ' ', ' ', '6'});
    // The open file lies on the climate grid itself.
    GDSBLK.IGDSSV = climo_gds();
    FILINF.IRUNMO = 1;
    FILINF.IRUNHR = 0;
    GRIDHDR.FHR = 0;
    ICLMSEL = 1;
    GRIDNAV.IDX1 = GRIDNAV.IDY1 = 1;
    GRDSUB = {1, 144, 1, 73, 1};
  }
  // The series is global and would otherwise stay selected for tests that run later.
  ~ClimoRun() { ICLMSEL = 0; }
  int read(const char* name, const char* level, std::vector<float>& out) {
    // The grid and the status start at values no successful read gives, so a call that sets
    // neither is noticed.
    out.assign(144 * 73, -1.0f);
    int st = -5;
    GETIT1CLIMO(Chars<8>(name), out.data(), 144, 73, Name4(level), 1, st);
    return st;
  }
};

}  // namespace

TEST(Climo, AnalyticFieldsDecodeWithinTheirPacking) {
  ClimoRun c;
  std::vector<float> g;
  ASSERT_EQ(c.read("TEMP", " 850", g), 0);
  // Row j lies at latitude 90 - 2.5 * j, north to south, and the worst error over the whole grid
  // is held to the packing's tolerance.
  double worst = 0;
  for (int j = 0; j < 73; ++j)
    for (int i = 0; i < 144; ++i)
      worst = std::max(worst, std::fabs(g[j * 144 + i] - climow::temp_climo(90.0 - 2.5 * j, 0)));
  EXPECT_LT(worst, 0.2);
  // Base-181 packing (HGHT) and mean-sea-level pressure scaled to hPa.
  ASSERT_EQ(c.read("HGHT", " 500", g), 0);
  // Row 36 is the equator and column 36 is 36 * 2.5 = 90 degrees east.
  EXPECT_NEAR(g[36 * 144 + 36], climow::hght_climo(0.0, 90.0), 1.0);
  ASSERT_EQ(c.read("PRES", " MSL", g), 0);
  EXPECT_NEAR(g[0], (101300.0 + 500.0 * std::cos(90 * 0.0349)) * 0.01, 0.5);
  EXPECT_NE(c.fx.log().find("***USING CLIMATE FILE NAME = JAN018500-30.CLM002"), std::string::npos);
}

TEST(Climo, WindsReadAsAPairAndWindowCut) {
  ClimoRun c;
  std::vector<float> g;
  // Only VGRD is asked for, yet the log must also show UGRD, since the wind components are read
  // together.
  ASSERT_EQ(c.read("VGRD", " 500", g), 0);
  EXPECT_NEAR(g[20 * 144 + 5], 0.0, 0.05);
  const std::string log = c.fx.log();
  EXPECT_NE(log.find("GET VECTOR DATA: VGRD"), std::string::npos);
  EXPECT_NE(log.find("UGRD     CP-IFH/ILV/IPRFL/IER=1 2 3 0"), std::string::npos);
  // A window of columns 3..5 and rows 10..11.
  GRDSUB = {3, 5, 10, 11, 1};
  std::vector<float> w(6, -1.0f);
  int st = -5;
  GETIT1CLIMO(Chars<8>("UGRD"), w.data(), 3, 2, Name4(" 500"), 1, st);
  ASSERT_EQ(st, 0);
  // The window counts from 1, so row 10 is index 9, at latitude 67.5. The output is packed to the
  // window's width of 3, not to 144.
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[r * 3 + k], climow::ugrd_climo(90.0 - 2.5 * (9 + r), 0), 0.1);
}

TEST(Climo, MissingFieldsAndFiles) {
  ClimoRun c;
  std::vector<float> g;
  // Status 301 means the index offers no such field; status 1, further down, means the files
  // themselves could not serve the request.
  EXPECT_EQ(c.read("RELH", " 850", g), 301);  // name not listed
  EXPECT_EQ(c.read("TEMP", " 700", g), 301);  // level not listed
  EXPECT_EQ(c.read("HGHT", " 850", g), 301);  // availability entry 0
  int r = 0, st = 0;
  GETITGCLIMO(0, Name4(" 850"), Chars<8>("HGHT"), r, st);
  EXPECT_EQ(st, -22);
  GETITGCLIMO(6, Name4(" 850"), Chars<8>("TEMP"), r, st);
  EXPECT_EQ(st, 1);
  // The number returned is the grid's, which climo_first_record turns into a record.
  GETITGCLIMO(0, Name4(" 850"), Chars<8>("TEMP"), r, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r, 2);
  // No climate file for the hour (run 12 UTC: "12"); another series.
  FILINF.IRUNHR = 12;
  EXPECT_EQ(c.read("TEMP", " 850", g), 1);
  FILINF.IRUNHR = 0;
  // Series 2 asks for JAN015500-60.CLM002, which the fixture does not write.
  ICLMSEL = 2;
  EXPECT_EQ(c.read("TEMP", " 850", g), 1);
  ICLMSEL = 1;
  // No time list.
  std::filesystem::remove(c.fx.dir.at("CURRTIM.DSP"));
  EXPECT_EQ(c.read("TEMP", " 850", g), 1);
}

TEST(Climo, DamagedIndexAndClimateFilesFailCleanly) {
  // A small mutated corpus: truncations of both files, a missing index (not
  // created), table entries past the end of the climate file or naming no grid.
  struct Mutation {
    const char* what;
    std::function<void(const std::string& idx, const std::string& clm)> apply;
  };
  auto truncate = [](const std::string& p, std::uintmax_t n) { std::filesystem::resize_file(p, n); };
  // Overwrites one 16-bit entry in place, low byte first: 307 becomes 0x33 0x01 and -5 becomes
  // 0xFB 0xFF.
  auto set_entry = [](const std::string& idx, int value) {
    std::FILE* f = std::fopen(idx.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 101L * 264, SEEK_SET);  // record 102, entry 1 (TEMP 850)
    const unsigned char b[2] = {static_cast<unsigned char>(value & 0xff), static_cast<unsigned char>((value >> 8) & 0xff)};
    std::fwrite(b, 1, 2, f);
    std::fclose(f);
  };
  // TEMP 850 is grid 2, in records 2 to 4, so a climate file cut after three records of 3508 bytes
  // loses the grid's last part. Entry 307 is in range but is the first of a group.
  const std::vector<Mutation> corpus = {
      {"index cut in the hour list", [&](const std::string& i, const std::string&) { truncate(i, 98 * 264 + 10); }},
      {"index cut before the table", [&](const std::string& i, const std::string&) { truncate(i, 101 * 264); }},
      {"empty index", [&](const std::string& i, const std::string&) { truncate(i, 0); }},
      {"missing index", [&](const std::string& i, const std::string&) { std::filesystem::remove(i); }},
      {"climate file cut in the grid", [&](const std::string&, const std::string& c) { truncate(c, 3 * 3508); }},
      {"climate file empty", [&](const std::string&, const std::string& c) { truncate(c, 0); }},
      {"grid number past the end", [&](const std::string& i, const std::string&) { set_entry(i, 30000); }},
      {"grid number addressing no grid", [&](const std::string& i, const std::string&) { set_entry(i, 307); }},
      {"negative grid number", [&](const std::string& i, const std::string&) { set_entry(i, -5); }},
  };
  for (const Mutation& m : corpus) {
    // A new run for each mutation, so that damage does not add up.
    ClimoRun c;
    const std::string idx = c.fx.dir.at("CLIMO/GRIDRCTYCLIMO.DAT"), clm = c.fx.dir.at("CLIMO/JAN018500-30.CLM002");
    m.apply(idx, clm);
    std::vector<float> g;
    EXPECT_EQ(c.read("TEMP", " 850", g), 1) << m.what;
    if (std::string(m.what) == "missing index") {
      // Opening the index for reading must not leave an empty one behind.
      EXPECT_FALSE(std::filesystem::exists(idx));
    }
  }
}

// Contour configuration files.
#include <gtest/gtest.h>

#include <string>

#include "common/cfgfil.h"
#include "common/runlog.h"
#include "display/cntcfg.h"
#include "display/contour_device.h"
#include "support/progdir.h"

namespace {

using namespace zv;

// Exercises the readers of the contour configuration files and checks what they return, what they
// leave in the shared CFGFIL block and what reaches the run log. Most fixture tests write a small
// file under USER, put its bare name in CFGFIL through name(), and only then call a GET routine,
// which finds its file from there. SetUp blanks CFGFIL and replaces the device's message box with
// one that collects "title:text" in boxes. That callback captures the fixture, so TearDown has to
// reset the device before the fixture goes.
struct CfgFixture : ::testing::Test {
  zvtest::ProgDir pd;
  std::vector<std::string> boxes;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    CFGFIL = CfgFilBlock{};
    reset_contour_device();
    contour_device().message_box = [this](std::string_view t, std::string_view title) {
      boxes.push_back(std::string(title) + ":" + std::string(t));
    };
  }
  void TearDown() override {
    runlog_close();
    reset_contour_device();
  }
  void name(const char* n) { CFGFIL.CCFGNAM = Chars<80>(n); }
  std::string log() { return pd.read_text("ZORVANTIX.LOG"); }
};

TEST(ContourCfg, FileNames) {
  EXPECT_EQ(cfg_file_name("CFCTEMPC"), "USER\\CFCTEMPC.DAT");
  EXPECT_EQ(cfg_file_name("  CFCCAPE  "), "USER\\CFCCAPE.DAT");
  // A name with a path part gives an empty string instead of a file name.
  EXPECT_EQ(cfg_file_name("..\\ZORVCFG"), "");
  EXPECT_EQ(cfg_file_name("A/B"), "");
  EXPECT_EQ(cfg_file_name("C:X"), "");
  EXPECT_EQ(cfg_file_name("ABCDEFGHIJKLMNOPQ"), "");  // 21 with ".DAT"
}

TEST(ContourCfg, RealFields) {
  EXPECT_DOUBLE_EQ(cfg_real("1.5E2"), 150);
  // Compared in double to within 4 ULPs, so a value rounded to float on the way would fail.
  EXPECT_DOUBLE_EQ(cfg_real("-9.8E29"), -9.8 * 1e29);
  EXPECT_DOUBLE_EQ(cfg_real("  273.15"), 273.15);
  EXPECT_DOUBLE_EQ(cfg_real("abc"), 0);
  // Tokens count from 0: index 1 of "255 128 7" is 128.
  EXPECT_EQ(cfg_int_token("255 128 7", 1), 128);
  EXPECT_EQ(cfg_int_token("2551 12", 0), 255);  // at most 3 characters
}

TEST_F(CfgFixture, FillFileWithColours) {
  // The "!" line ahead of -10 is skipped as a comment, but the one after the values have begun
  // switches to the colours. The blank line between is not counted as a value.
  pd.write_text("USER/TST.DAT",
                "! test file\n3\n4\n4\n! values\n-10\n1.5E2\n\n! comment is skipped? no: starts colours\n"
                "10 20 30\n40 50 60\n70 80 90\n100 110 120\n*\n");
  name("TST");
  int kind = 0, count = 0, ndata = 0, endind = 0, status = -1;
  float vals[MAXFILVAL];
  GETFILLDATCFG(kind, count, ndata, vals, endind, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kind, 3);
  // This is the number stated in the file's head; only two values follow, which is what the log
  // line below counts.
  EXPECT_EQ(ndata, 4);
  EXPECT_EQ(CFGFIL.NFILCOL, 4);
  EXPECT_EQ(vals[0], -10);
  EXPECT_EQ(vals[1], 150);
  EXPECT_EQ(count, 4);  // colours read
  EXPECT_EQ(endind, CFG_END_MARKER);
  EXPECT_EQ(CFGFIL.IFILR[3], 100);
  EXPECT_EQ(CFGFIL.IFILG[3], 110);
  EXPECT_EQ(CFGFIL.IFILB[0], 30);
  EXPECT_NE(log().find("GetFillDatCFG: NUMBER OF DATA ENTRIES = 2"), std::string::npos);
  EXPECT_NE(log().find("GetFillDatCFG: NUMBER OF COLOR ENTRIES = 4"), std::string::npos);
}

TEST_F(CfgFixture, FillFileColourSectionEndedByBang) {
  pd.write_text("USER/B.DAT", "3\n2\n2\n1\n!\n2\n!\n1 2 3\n4 5 6\n!\n7 8 9\n");
  name("B");
  int kind, count, ndata, endind, status;
  float vals[MAXFILVAL];
  GETFILLDATCFG(kind, count, ndata, vals, endind, status);
  // "!" after the first value starts the colours: the line "2" is a colour.
  EXPECT_EQ(vals[0], 1);
  EXPECT_EQ(CFGFIL.IFILR[0], 2);
  // No "*" line stands in this file, so the end marker is not reported.
  EXPECT_EQ(endind, 0);
}

TEST_F(CfgFixture, MissingFileFallsBack) {
  name("NOSUCH");
  // Status starts at 0 here, so the error code must come from the call.
  int kind = 0, count = 0, ndata = 0, endind = 0, status = 0;
  float vals[MAXFILVAL];
  GETFILLDATCFG(kind, count, ndata, vals, endind, status);
  EXPECT_EQ(status, CFG_NOT_FOUND);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ndata, 2);
  EXPECT_EQ(CFGFIL.NFILCOL, 2);
  EXPECT_NE(log().find("ERROR - CONTOUR CONFIGURATION FILE USER\\NOSUCH.DAT NOT FOUND"), std::string::npos);
  ASSERT_EQ(boxes.size(), 1u);
  // The box gives the bare message; only the log names the file.
  EXPECT_EQ(boxes[0], "Error:ERROR - CONTOUR CONFIGURATION FILE NOT FOUND");
}

TEST_F(CfgFixture, StarFirstLeavesDefaults) {
  // The "*" ends reading at once, so the 5 is not taken as the low bound.
  pd.write_text("USER/S.DAT", "*\n5\n");
  name("S");
  float lo = -9.8E29f, hi = 9.8E29f;
  int lr = 1, lg = 2, lb = 3, hr = 4, hg = 5, hb = 6, status = -1;
  GETGRADDATCFG(lo, hi, lr, lg, lb, hr, hg, hb, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lo, -9.8E29f);
  EXPECT_EQ(hi, 9.8E29f);
  // The six colour parts keep their starting values: 1+2+3+4+5+6 = 21.
  EXPECT_EQ(lr + lg + lb + hr + hg + hb, 21);
}

TEST_F(CfgFixture, GradientAndPatternFiles) {
  pd.write_text("USER/G.DAT", "! gradient\n-40\n4.0E1\n0 0 255\n255 0 0\n*\n");
  name("G");
  float lo = 0, hi = 0;
  int lr = 0, lg = 0, lb = 0, hr = 0, hg = 0, hb = 0, status = -1;
  GETGRADDATCFG(lo, hi, lr, lg, lb, hr, hg, hb, status);
  EXPECT_EQ(lo, -40);
  EXPECT_EQ(hi, 40);
  EXPECT_EQ(lb, 255);
  EXPECT_EQ(hr, 255);
  // lo and hi still hold -40 and 40 from the gradient, so 0 and 100 prove the new file was read.
  pd.write_text("USER/P.DAT", "0\n100\n7\n*\n");
  name("P");
  GETPATDATCFG(lo, hi, status);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  EXPECT_EQ(CFGFIL.IFILPAT, 7);
}

TEST_F(CfgFixture, ShippedFilesRead) {
  pd.copy_default_tree();
  for (const char* n : {"CFCTEMPC", "CFCPRECIP", "CFCRELH", "CFCCAPE", "CFCWSPD", "CFCSRH", "CFCLLJ", "CFCCIN"}) {
    name(n);
    int kind = 0, count = 0, ndata = 0, endind = 0, status = -1;
    float vals[MAXFILVAL];
    GETFILLDATCFG(kind, count, ndata, vals, endind, status);
    EXPECT_EQ(status, 0) << n;
    EXPECT_EQ(kind, 3) << n;
    EXPECT_GT(ndata, 3) << n;
    EXPECT_EQ(count, ndata) << n;  // one colour per value
    // Strictly rising: two equal neighbouring values fail as well.
    for (int k = 1; k < ndata; ++k) EXPECT_LT(vals[k - 1], vals[k]) << n;
  }
}

}  // namespace

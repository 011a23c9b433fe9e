#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/gdsblk.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "data/dirshared.h"
#include "data/qdxinv.h"
#include "data/lists.h"
#include "common/hooks_data.h"
#include "fixture.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

}  // namespace

TEST(Grddrx3, InventoryRecordsCappedAt2000) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  // Record 1 claims 2500 header records; the file holds 2600 records.
  auto inv = fx.dir.read_bytes("MODEL/2023-01-01-00/GFS.INV");
  zv::qdx::InvFirst first = zv::qdx::decode_inv_first(inv.data());
  first.last_header = 2500;
  zv::qdx::encode_inv_first(first, inv.data());
  inv.resize(2600 * 100, 0);
  fx.dir.write_bytes("MODEL/2023-01-01-00/GFS.INV", inv);
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  EXPECT_EQ(INVIDX.INVCOUNT, 1999);
  EXPECT_NE(fx.log().find("ZORVANTIX UNABLE TO PROCESS MORE THAN               2000 FORECAST STEPS"),
            std::string::npos);
}

TEST(Grddrx3, InventoryNameWithoutDotAndMissingInventory) {
  QdxFixture fx;
  fx.standard();
  fx.layout.data_path = fx.dir.at("MODEL/PLAINNAME");
  fx.layout.inv_name = "PLAINNAME.INV";
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\PLAINNAME"), 0);
  EXPECT_EQ(std::string(INVIDX.INVNAM.trimmed()), "PLAINNAME.INV");
  // A missing inventory is error 4 and the open fails.
  QdxFixture::reset_state();
  fx.layout.data_path = fx.dir.at("MODEL/23010100.XYZ");
  fx.layout.inv_name = "OTHER.INV";
  ASSERT_EQ(fx.write(), "");
  EXPECT_EQ(open_name("MODEL\\23010100.XYZ"), 999);
  EXPECT_NE(fx.log().find("grddrx3 : ERROR OPENING INVENTORY FILE:  XYZ.INV"), std::string::npos);
}

TEST(Grddrx3, WafsVersion2LongitudeCached) {
  QdxFixture fx;
  fx.standard();
  fx.layout.gds[99] = 2;        // WAFS grid version 2
  fx.layout.gds[98] = 3;        // still a version 3 file by the probe
  fx.layout.gds[4] = 60000;
  fx.layout.gds[8] = 1250;
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  EXPECT_EQ(WAFSFLG, 1);
  Gds g{};
  ASSERT_TRUE(cache_read_gds(1, g));
  EXPECT_EQ(g[4], -300000);
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, 300.0f);
}

TEST(Grddrx3, GridCodeMissingFromGridDat) {
  QdxFixture fx;
  fx.standard();
  fx.layout.model = "SYN#";
  ASSERT_EQ(fx.write(), "");
  EXPECT_EQ(open_name("MODEL\\23010100.GFS"), 999);
  EXPECT_NE(fx.log().find("GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: "), std::string::npos);
}

TEST(Grddrx3, ObservationFileMatchesBulletinOnFourthPass) {
  QdxFixture fx;
  fx.standard();
  fx.layout.gds[98] = 3;
  fx.layout.gds[99] = 0;  // OBSFLG 3: observation kind
  fx.layout.mo = 10;
  fx.layout.da = 6;
  fx.layout.hr = 12;
  fx.layout.inv_dir = fx.dir.at("MODEL/2023-10-06-12");
  ASSERT_EQ(fx.write(), "");
  fx.dir.write_text("USER/ZORVCFG.DAT", "A\nB\nC\nOBS\n");
  fx.dir.write_text("OBS/Surface/Front/A.TXT", "HEADER\nVALID 100608\n");
  fx.dir.write_text("OBS/Surface/Front/B.TXT", "VALID 100609\n");
  // Version 2 for observations by the probe (H 3, K 0): the reader of that
  // version is not here, so call the version 3 reader directly.
  FILVER.LQDXFIL = true;
  FILVER.FILEVERSION = 3;
  FILINF.CURFIL = "MODEL\\23010100.GFS";
  int st = 0;
  GRDDIR("MODEL\\23010100.GFS", 10, 8, 3, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(OBSFLG, 3);
  EXPECT_TRUE(FRNTMTCH.LFOUND);
  EXPECT_EQ(FRNTMTCH.IFILE, 2);
  EXPECT_EQ(FRNTMTCH.NRETRY, 3);
  EXPECT_EQ(FRNTMTCH.IHR, 9);
}

// The shipped settings name the observation folder quoted ("OBS\"); a run at
// 00 UTC on New Year's Day finds the bulletin of 23 UTC the evening before.
TEST(Grddrx3, ShippedSettingsFindBulletinOfThePreviousEvening) {
  QdxFixture fx;  // the shipped program tree, USER/ZORVCFG.DAT untouched
  fx.standard();
  fx.layout.gds[98] = 3;
  fx.layout.gds[99] = 0;
  ASSERT_EQ(fx.write(), "");
  ASSERT_NE(fx.dir.read_text("USER/ZORVCFG.DAT").find("\"OBS\\\""), std::string::npos);
  fx.dir.write_text("OBS/Surface/Front/B.TXT", "HEADER\nVALID 123123\nVALID 010100\n");
  FILVER.LQDXFIL = true;
  FILVER.FILEVERSION = 3;
  FILINF.CURFIL = "MODEL\\23010100.GFS";
  // A is valid two hours earlier; in B only the first VALID line counts.
  fx.dir.write_text("OBS/Surface/Front/A.TXT", "VALID 123122\n");
  int st = 0;
  GRDDIR("MODEL\\23010100.GFS", 10, 8, 3, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(FRNTMTCH.LFOUND);
  EXPECT_EQ(FRNTMTCH.IFILE, 2);
  EXPECT_EQ(FRNTMTCH.NRETRY, 1);
  EXPECT_EQ(FRNTMTCH.IYR, 2022);
  EXPECT_EQ(FRNTMTCH.IMO, 12);
  EXPECT_EQ(FRNTMTCH.IDA, 31);
  EXPECT_EQ(FRNTMTCH.IHR, 23);
}

TEST(DirCache, LongNameMatchesItsOwnSlot) {
  QdxFixture fx;
  fx.standard();
  const std::string longname = "MODEL\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFG.GFS";  // 51 characters
  fx.layout.data_path = fx.dir.at("MODEL/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFG.GFS");
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name(longname), 0);
  int nx = 0, ny = 0, st = 0;
  FILINF.NUMFIL = 1;
  GRDOPN(false, nx, ny, nullptr, st);
  EXPECT_EQ(st, 0);
  RctySlot s;
  ASSERT_TRUE(cache_read_slot(2, s));
  EXPECT_TRUE(s.name.is_blank());  // no second slot taken
}

TEST(DirCache, ManyHoursAndTableEntries) {
  QdxFixture fx;
  fx.add("ALAT", " SFC", 0);
  fx.add("ALON", " SFC", 0);
  for (int h = 0; h < 65; ++h) fx.add("TEMP", " 500", h);
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  EXPECT_EQ(INVCNT.NBRFHR, 65);
  auto rcty = fx.dir.read_bytes("GRIDRCTY.DAT");
  const unsigned char* r2 = rcty.data() + 100 * 300;  // second hour record
  EXPECT_EQ(le::get_i16(r2), 64);
  for (int k = 1; k < 64; ++k) EXPECT_EQ(le::get_i16(r2 + 2 * k), 0);
  std::vector<std::int16_t> hours;
  EXPECT_EQ(GDFHRS(hours, 10), 10);
  EXPECT_EQ(hours.size(), 10u);
  EXPECT_EQ(GDFHRS(hours, 2000), 0);
  EXPECT_EQ(hours.size(), 65u);
  // 3 parameters x 2 levels: parameter 2 at level 2 is entry 5.
  EXPECT_EQ(SETFHRFL(0), 0);
  Name4 l("500");
  EXPECT_EQ(SETLVLFL(l), 0);
  EXPECT_EQ(l.str(), " 500");
  std::int16_t avail = 0;
  EXPECT_EQ(SETPRMFL(Chars<8>("TEMP"), avail), 0);
  EXPECT_NE(avail, 0);
  EXPECT_EQ(SETPRMFL(Chars<8>("ALAT"), avail), -3);
  EXPECT_EQ(SETPRMFL(Chars<8>("NONE"), avail), 3);
}

TEST(Savlvtm, HourNotInListGivesUnknownLevels) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  GRIDHDR.FHR = 13;
  EXPECT_EQ(SAVLVTM(), '0');
  auto cl = fx.dir.read_bytes("CURRLEV.DSP");
  EXPECT_EQ(std::string(cl.begin(), cl.end()), "????");
  auto ct = fx.dir.read_bytes("CURRTIM.DSP");
  EXPECT_EQ(std::string(ct.begin(), ct.end()), "   0   6  12");
}

// A damaged inventory with many fields outside its lists: each is logged by
// the reader, the person sees one box for the whole open.
TEST(Directory, InventoryErrorsGiveOneBoxPerOpen) {
  std::vector<std::string> boxes;
  auto saved = g_data_hooks.msgbox;
  g_data_hooks.msgbox = [&](std::string_view, std::string_view t, int, int) {
    boxes.emplace_back(t);
    return 1;
  };
  dirshared::InventoryErrors errors;
  errors.show();  // nothing to say: no box
  EXPECT_TRUE(boxes.empty());
  for (int k = 0; k < 5; ++k)
    errors.add("INVENTORY ERROR AT FIELD: NAME,LEVEL,HOUR = " + std::string(1, static_cast<char>(1 + k)) + " 500");
  errors.show();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string("INVENTORY ERROR AT FIELD: NAME,LEVEL,HOUR = \x01 500") +
                          "\r4 MORE FIELDS WITH INVENTORY ERRORS, SEE ZORVANTIX.LOG");
  errors.show();  // said once
  EXPECT_EQ(boxes.size(), 1u);
  g_data_hooks.msgbox = saved;
}

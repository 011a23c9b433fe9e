/*
 * Builds small version 1 and version 2 grid files, opens them through GRDOPN and checks the header
 * globals and the grid values that come back. A test adds its fields to V12Fixture, writes the
 * file, opens it and then reads through GETIT1. Values are compared with v12_value, so a field
 * fetched from the wrong place shows up as a wrong number. The tests also cover directory reuse
 * from the cache, probability files, the search for front bulletins and models without a grid
 * definition.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/gdsblk.h"
#include "common/hooks_data.h"
#include "common/navflags.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/grddrx1.h"
#include "data/grddrx2.h"
#include "test_v12_fixture.h"

using namespace zv;
using zvtest::V12Fixture;
using zvtest::v12_value;

namespace {

// Reads a field on the whole stored window; status of GETIT1.
int read_field(const char* name, const char* level, int hour, std::vector<float>& out) {
  int nx = 0, ny = 0;
  getit_window(nx, ny);
  // The fill of -1 cannot pass for data: fields are numbered from 1, so the smallest coded value
  // is 100.
  out.assign(static_cast<std::size_t>(nx) * ny, -1.0f);
  int st = 0;
  GETIT1(Chars<8>(name), out.data(), nx, ny, Name4(level), static_cast<std::int16_t>(hour), st);
  return st;
}

void expect_field(const V12Fixture& fx, const char* name, const char* level, int hour) {
  std::vector<float> g;
  ASSERT_EQ(read_field(name, level, hour, g), 0) << name << level << hour;
  // The field's place in the order of add12 calls is the key to its values. After standard12, TEMP
  // at 500 and hour 6 is the ninth field, so column 2 of row 1 must hold 900 + 2 + 2 = 904.
  const int id = fx.index12(name, level, hour);
  const int nx = fx.s12.ixe - fx.s12.ixs + 1, ny = fx.s12.jye - fx.s12.jys + 1;
  ASSERT_EQ(g.size(), static_cast<std::size_t>(nx * ny));
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      ASSERT_FLOAT_EQ(g[static_cast<std::size_t>(j * nx + i)], v12_value(id, i, j)) << name << " " << i << "," << j;
}

// Eleven fields in a fixed order. PRES is given for hour 6 alone, which leaves one combination of
// a known name and a known hour without a grid.
void standard12(V12Fixture& fx) {
  fx.add12("ALAT", " SFC", 0);
  fx.add12("ALON", " SFC", 0);
  for (int h : {0, 6})
    for (const char* l : {" 850", " 500"}) {
      fx.add12("TEMP", l, h);
      fx.add12("HGHT", l, h);
    }
  fx.add12("PRES", " SFC", 6);
}

}  // namespace

TEST(Version2, OpensAndReadsBackEncodedValues) {
  V12Fixture fx;
  standard12(fx);
  ASSERT_EQ(fx.write_v2("23010100.V2G"), "");
  ASSERT_EQ(V12Fixture::open12("23010100.V2G"), 0) << fx.log();
  EXPECT_EQ(FILVER.FILEVERSION, 2);
  // The counts are of distinct names, levels and hours, not of grids: the eleven fields share five
  // names, the levels SFC, 850 and 500, and hours 0 and 6.
  EXPECT_EQ(INVCNT.NBRPRM, 5);
  EXPECT_EQ(INVCNT.NBRLVL, 3);
  EXPECT_EQ(INVCNT.NBRFHR, 2);
  EXPECT_EQ(FILINF.IFLNTH, 2012);
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "LTLN");
  EXPECT_EQ(GRIDNAV.IMAX, fx.nx);
  // East longitude is negative here: write_v2 stores 250000 thousandths of a degree, which comes
  // back as -250.
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, -250.0f);
  expect_field(fx, "TEMP", " 500", 6);
  expect_field(fx, "ALAT", " SFC", 0);
  expect_field(fx, "PRES", " SFC", 6);
  std::vector<float> g;
  // Name, level and hour each occur in the file, but not together, so the read must report 301 and
  // not return another hour's grid.
  EXPECT_EQ(read_field("PRES", " SFC", 0, g), 301);
  EXPECT_NE(fx.log().find("FILE IS VERSION 2 - GRIB"), std::string::npos);
}

// A version 2 observation file with the shipped settings: the quoted
// observation folder is found and the search steps back through midnight
// like version 3 (never a negative hour).
TEST(Version2, ObservationFileFindsBulletinAcrossMidnight) {
  V12Fixture fx;
  standard12(fx);
  fx.s12.hr = 1;
  ASSERT_EQ(fx.write_v2("23010101.V2O"), "");
  // Marks 3 and 0: an observation file of version 2.
  {
    // The file is written a second time over the first, directly, because write_v2 would set the
    // marks back. The path and version it left in s12 still apply.
    zv::qdxw12::FileLayout& l = fx.s12;
    l.gds = zv::qdxw::gds_latlon(l.ixe, l.jye, 30000, 250000, 1000, 0);
    l.gds[98] = 3;
    l.gds[99] = 0;
    ASSERT_EQ(zv::qdxw12::write(l, fx.f12), "");
  }
  fx.dir.write_text("OBS/Surface/Front/ASUS.TXT", "VALID 123122\n");
  ASSERT_EQ(V12Fixture::open12("23010101.V2O"), 0) << fx.log();
  EXPECT_EQ(FILVER.FILEVERSION, 2);
  EXPECT_EQ(OBSFLG, 3);
  EXPECT_TRUE(FRNTMTCH.LFOUND);
  EXPECT_EQ(FRNTMTCH.IFILE, 1);
  // From hour 1 the three steps back are 0, 23 and 22, which lands on day 31 at hour 22, the time
  // in the bulletin's 123122.
  EXPECT_EQ(FRNTMTCH.NRETRY, 3);
  EXPECT_EQ(FRNTMTCH.IDA, 31);
  EXPECT_EQ(FRNTMTCH.IHR, 22);
  EXPECT_NE(fx.log().find("grddrx2 : FOUND A FRONT MATCH!!!"), std::string::npos);
}

TEST(Version2, ChainOfBlocksAndCachedReopen) {
  V12Fixture fx;
  standard12(fx);
  // Eleven fields at three to a block make 3 + 3 + 3 + 2. The two fields read first below are the
  // tenth and eleventh added, so the chain has to be followed past its first block.
  fx.s12.per_block = 3;  // four blocks
  ASSERT_EQ(fx.write_v2("23010100.V2G"), "");
  ASSERT_EQ(V12Fixture::open12("23010100.V2G"), 0) << fx.log();
  EXPECT_EQ(INVCNT.NBRPRM, 5);
  expect_field(fx, "HGHT", " 500", 6);
  expect_field(fx, "PRES", " SFC", 6);
  // A second build of the same file takes the cached directory.
  RctySlot before;
  ASSERT_TRUE(cache_read_slot(1, before));
  int istart = 0, nextrec = cache_nextrec(), st = 0;
  // An unmoved next record and the same start as in the saved slot show that the second build
  // added nothing to the cache.
  const int next_before = nextrec;
  GRDDRX2("23010100.V2G", 0, 0, WORK_TABLE_CAPACITY, istart, nextrec, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nextrec, next_before);
  EXPECT_EQ(istart, before.istart);
  expect_field(fx, "TEMP", " 850", 0);
}

TEST(Version2, EnsembleWritesDescriptionLines) {
  V12Fixture fx;
  fx.s12.ens = true;
  fx.add12("ALAT", " SFC", 0);
  fx.add12("APCP", " SFC", 6);
  // back() is the field just added, so these settings must come before the next add12.
  fx.f12.back().probcode = 3;
  fx.f12.back().upper = 25.0f;
  fx.f12.back().lower = 2.5f;
  fx.add12("TMPP", " 850", 6);
  fx.f12.back().probcode = 1;
  fx.f12.back().lower = 273.15f;
  fx.f12.back().values.assign(fx.f12.back().values.size(), 0.0f);
  ASSERT_EQ(fx.write_v2("23010100.ENS"), "");
  ASSERT_EQ(V12Fixture::open12("23010100.ENS"), 0) << fx.log();
  EXPECT_TRUE(ENSPRBLTY);
  EXPECT_EQ(FILINF.IFLNTH, 4 * 2012);
  const std::string ens = fx.dir.read_text("ENSPROB.DSP");
  EXPECT_NE(ens.find("   6 APCP     0000 3       25.00000       2.50000"), std::string::npos) << ens;
  // 273.15 has no exact float; the nearest one prints as 273.14999 to five decimals.
  EXPECT_NE(ens.find("   6 TMPP      850 1        0.00000     273.14999"), std::string::npos) << ens;
  EXPECT_NE(ens.find("   0 ALAT     0000 0"), std::string::npos) << ens;
  // An exact 0.0 of a probability file reads as -0.0001.
  std::vector<float> g;
  ASSERT_EQ(read_field("TMPP", " 850", 6, g), 0);
  EXPECT_FLOAT_EQ(g[0], -0.0001f);
}

TEST(Version2, UnknownGridLetterFails) {
  V12Fixture fx;
  standard12(fx);
  fx.s12.model = "SYNZ";
  ASSERT_EQ(fx.write_v2("23010100.V2Z"), "");
  EXPECT_EQ(V12Fixture::open12("23010100.V2Z"), 999);
  EXPECT_NE(fx.log().find("GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: "), std::string::npos);
  EXPECT_EQ(FILINF.NFILOPN, 0);
}

TEST(Version1, OpensThroughGridDatAndReadsBack) {
  V12Fixture fx;
  // The base constructor's size has already been copied into s12, so both are changed here, and
  // before add12, which sizes the values from the s12 window.
  fx.nx = 20;
  fx.ny = 15;
  fx.s12.ixe = 20;
  fx.s12.jye = 15;
  fx.s12.yr = 97;
  // "ALAT" at bytes 40-43: the third entry.
  fx.add12("ALON", " SFC", 0);
  fx.add12("ALAT", " SFC", 0);
  fx.add12("TEMP", " 850", 0);
  fx.add12("TEMP", " 850", 12);
  fx.add12("HGHT", " 500", 12);
  ASSERT_EQ(fx.write_v1("97010100.V1"), "");
  ASSERT_EQ(V12Fixture::open12("97010100.V1"), 0) << fx.log();
  EXPECT_EQ(FILVER.FILEVERSION, 1);
  EXPECT_EQ(FILINF.IFLNTH, 312);
  EXPECT_EQ(FILINF.IRUNYR, 97);
  RctySlot s;
  ASSERT_TRUE(cache_read_slot(1, s));
  // The cache slot holds the full year, while FILINF keeps the two digits from the file.
  EXPECT_EQ(s.yr, 1997);
  // Grid letter "A" -> grid 211 -> Lambert conformal.
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "NLCC");
  // These are the dimensions of the whole of grid 211, not of the 20 by 15 window stored in the
  // file.
  EXPECT_EQ(GRIDNAV.IMAX, 93);
  EXPECT_EQ(GRIDNAV.JMAX, 65);
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, 95.0f);
  EXPECT_NEAR(GRIDNAV.ALON11, 133.459f, 1e-3);
  expect_field(fx, "TEMP", " 850", 12);
  expect_field(fx, "HGHT", " 500", 12);
  expect_field(fx, "ALAT", " SFC", 0);
}

TEST(Version1, MaptypeGridAndYears) {
  V12Fixture fx;
  fx.nx = 20;
  fx.ny = 15;
  fx.s12.ixe = 20;
  fx.s12.jye = 15;
  fx.s12.model = "WAFC";
  fx.s12.yr = 5;
  fx.add12("ALON", " SFC", 0);
  fx.add12("ALAT", " SFC", 0);
  fx.add12("TEMP", " 850", 6);
  ASSERT_EQ(fx.write_v1("05010100.V1"), "");
  ASSERT_EQ(V12Fixture::open12("05010100.V1"), 0) << fx.log();
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "LTLN");
  EXPECT_NEAR(GRIDNAV.GMESHL, 55.555555f, 1e-4);
  // The increment is in thousandths of a degree: 500 is half a degree, and the mesh length above
  // is 0.5 times 111.11111 km.
  EXPECT_EQ(GDSBLK.IGDS[8], 500);
  EXPECT_EQ(WAFSFLG, 1);
  RctySlot s;
  ASSERT_TRUE(cache_read_slot(1, s));
  EXPECT_EQ(s.yr, 2005);
  // A year of 50 stays as it is, whereas 97 and 5 are given a century.
  EXPECT_EQ(complete_year(50), 50);
  EXPECT_EQ(complete_year(97), 1997);
  EXPECT_EQ(complete_year(5), 2005);
  expect_field(fx, "TEMP", " 850", 6);
}

TEST(Version1, ModelInNeitherTableFails) {
  V12Fixture fx;
  fx.nx = 20;
  fx.ny = 15;
  fx.s12.ixe = 20;
  fx.s12.jye = 15;
  fx.s12.model = "SYNZ";
  fx.add12("ALON", " SFC", 0);
  fx.add12("ALAT", " SFC", 0);
  ASSERT_EQ(fx.write_v1("23010100.V1Z"), "");
  EXPECT_EQ(V12Fixture::open12("23010100.V1Z"), 999);
  EXPECT_NE(fx.log().find("GRID TYPE IS NOT LISTED IN GRID.DAT OR MAPTYPE.DAT"), std::string::npos);
  // Slot 1 can still be read after the failed open, but it must list no forecast hours.
  RctySlot s;
  ASSERT_TRUE(cache_read_slot(1, s));
  EXPECT_EQ(s.nbrfhr, 0);
}

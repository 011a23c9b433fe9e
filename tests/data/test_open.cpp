#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "common/endian.h"
#include "common/hooks_data.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "data/levels.h"
#include "data/lists.h"
#include "data/qdxfmt.h"
#include "fixture.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

int open_file(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

}  // namespace

TEST(QdxFormat, RecordLengthTable) {
  struct Case {
    int igdsiz, ixe, jye;
    bool ens;
    int igdrec, iflnth;
  } cases[] = {
      {6045, 93, 65, false, 1, 12116},
      {7000, 50, 50, false, 1, 14024},   // below 5000 points: f = 7000
      {2500, 50, 50, false, 2500, 8},    // header count not 7000: unusable length
      {6045, 93, 65, true, 1, 48464},
  };
  for (const auto& c : cases) {
    auto r = qdx::record_length(c.igdsiz, 1, c.ixe, 1, c.jye, c.ens);
    EXPECT_EQ(r.igdrec, c.igdrec) << c.igdsiz;
    EXPECT_EQ(r.iflnth, c.iflnth) << c.igdsiz;
  }
}

TEST(DirCache, SortRoutines) {
  Name4 v[] = {Name4(" 850"), Name4("1000"), Name4(" SFC"), Name4("H005")};
  ORDER4(v, 4, 'C');
  EXPECT_EQ(v[0].str(), " 850");
  EXPECT_EQ(v[1].str(), " SFC");
  EXPECT_EQ(v[2].str(), "1000");
  EXPECT_EQ(v[3].str(), "H005");
  std::int16_t h[] = {12, -3, 0, 12};
  ORDER2(h, 4);
  EXPECT_EQ(h[0], -3);
  EXPECT_EQ(h[1], 0);
  EXPECT_EQ(h[2], 12);
  EXPECT_EQ(h[3], 12);
}

TEST(GrdOpn, OpensFixtureAndWritesCacheByteExactly) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  EXPECT_EQ(open_file("MODEL\\23010100.GFS"), 0);
  EXPECT_EQ(FILVER.FILEVERSION, 3);
  EXPECT_EQ(FILINF.NFILOPN, 1);
  EXPECT_EQ(INVCNT.NBRPRM, 5);
  EXPECT_EQ(INVCNT.NBRLVL, 3);
  EXPECT_EQ(INVCNT.NBRFHR, 3);
  const std::string log = fx.log();
  EXPECT_NE(log.find("GRDDRX3: NPM,NLV,NFH = 5 3 3"), std::string::npos);
  EXPECT_NE(log.find("FILE IS VERSION 3 - GRIB"), std::string::npos);
  // Slot 1, lists from record 100.
  auto rcty = fx.dir.read_bytes("GRIDRCTY.DAT");
  ASSERT_GE(rcty.size(), 300u * 105);
  const unsigned char* s = rcty.data();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), 60), pad("MODEL\\23010100.GFS", 60));
  EXPECT_EQ(le::get_i32(s + 60), 5 + 12 + 1);  // NRECFL: all fields in one record
  EXPECT_EQ(le::get_i32(s + 64), 100);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 68), 4), "SYNA");
  EXPECT_EQ(le::get_i16(s + 72), 2023);
  EXPECT_EQ(le::get_i16(s + 74), 1);
  EXPECT_EQ(le::get_i32(s + 80), 7000);
  EXPECT_EQ(le::get_i16(s + 86), 10);
  EXPECT_EQ(le::get_i16(s + 90), 8);
  EXPECT_EQ(le::get_i32(s + 92), 1);
  EXPECT_EQ(le::get_i16(s + 96), 14024);
  EXPECT_EQ(le::get_i16(s + 98), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 102), 4), "LTLN");
  EXPECT_EQ(le::get_i16(s + 134), 10);
  EXPECT_EQ(le::get_i32(s + 138), 5);
  EXPECT_EQ(le::get_i32(s + 146), 3);
  EXPECT_EQ(le::get_i32(s + 158), 0);
  // Slot 2 is free: 60 blanks and NRECFL 0.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rcty.data() + 300), 60), std::string(60, ' '));
  EXPECT_EQ(le::get_i32(rcty.data() + 360), 0);
  // Record 100: hours 0, 6, 12 then zeros.
  const unsigned char* r100 = rcty.data() + 99 * 300;
  EXPECT_EQ(le::get_i16(r100), 0);
  EXPECT_EQ(le::get_i16(r100 + 2), 6);
  EXPECT_EQ(le::get_i16(r100 + 4), 12);
  EXPECT_EQ(le::get_i16(r100 + 6), 0);
  // Record 101: levels " 500", " 850", " SFC" (blank lowest), then blanks.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rcty.data() + 100 * 300), 16), " 500 850 SFC    ");
  // Record 102: names ALAT ALON HGHT PRES TEMP.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rcty.data() + 101 * 300), 40),
            "ALAT    ALON    HGHT    PRES    TEMP    ");
  // Record 103: the table of hour 0: TEMP (p 5) at 850 (l 2) is entry 10.
  const unsigned char* t0 = rcty.data() + 102 * 300;
  EXPECT_NE(le::get_i16(t0 + 2 * 9), 0);
  EXPECT_EQ(le::get_i16(t0 + 2 * 8), 0);  // PRES at 850: absent
  // CURRTIM.DSP
  auto ct = fx.dir.read_bytes("CURRTIM.DSP");
  EXPECT_EQ(std::string(ct.begin(), ct.end()), "   0   6  12");
  auto cl = fx.dir.read_bytes("CURRLEV.DSP");
  EXPECT_EQ(std::string(cl.begin(), cl.end()), " 500 850 SFC");
  EXPECT_EQ(std::string(INVIDX.INVNAM.trimmed()), "GFS.INV");
  EXPECT_EQ(std::string(INVIDX.INVDATE.view()), "2023-01-01-00");
  EXPECT_EQ(INVIDX.INVCOUNT, 3);
}

TEST(GrdOpn, ReopenUsesCacheAndChangedFileRebuilds) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_file("MODEL\\23010100.GFS"), 0);
  const auto before = fx.dir.read_bytes("GRIDRCTY.DAT");
  // Change of file to the same slot: the slot is current.
  int nx = 0, ny = 0, st = 0;
  FILINF.NUMFIL = 1;
  GRDOPN(false, nx, ny, nullptr, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(fx.dir.read_bytes("GRIDRCTY.DAT"), before);
  EXPECT_EQ(INVCNT.NBRPRM, 5);
  EXPECT_EQ(INVCNT.ISTART, 100);
  // A changed file (another LSTREC) is rebuilt into the same slot with new lists.
  fx.layout.nrecfl = 4;
  ASSERT_EQ(fx.write(), "");
  GRDOPN(false, nx, ny, nullptr, st);
  EXPECT_EQ(st, 0);
  RctySlot s;
  ASSERT_TRUE(cache_read_slot(1, s));
  EXPECT_GT(s.istart, 100);
  EXPECT_EQ(s.nrecfl, 4);
  EXPECT_EQ(INVCNT.NBRPRM, 5);
  EXPECT_EQ(INVCNT.NBRFHR, 3);
}

TEST(GrdOpn, ChainOfDirectoryRecords) {
  QdxFixture fx;
  fx.standard();
  fx.layout.nrecfl = 3;  // two fields per directory record
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_file("MODEL\\23010100.GFS"), 0);
  EXPECT_EQ(INVCNT.NBRPRM, 5);
  EXPECT_EQ(INVCNT.NBRLVL, 3);
  EXPECT_EQ(INVCNT.NBRFHR, 3);
}

TEST(GrdOpn, NameAndFileRefusals) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  EXPECT_EQ(open_file("exit"), 9999);
  EXPECT_EQ(open_file("X"), 9999);
  EXPECT_EQ(open_file("MODEL\\NOSUCH.GFS"), 999);
  fx.dir.write_text("MODEL/EMPTY.GFS", "");
  EXPECT_EQ(open_file("MODEL\\EMPTY.GFS"), 999);
  ASSERT_EQ(open_file("MODEL\\23010100.GFS"), 0);
  EXPECT_EQ(open_file("MODEL\\23010100.GFS"), 999);
  EXPECT_EQ(grdopn_message(), "FILE ALREADY OPENED");
  // A blank automatic-mode argument ends with 999.
  LAUTOMODE = true;
  CAUTOARG = "";
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  EXPECT_EQ(st, 999);
  LAUTOMODE = false;
}

TEST(GrdOpn, WithoutAlatIsMinus99) {
  QdxFixture fx;
  fx.add("TEMP", " 500", 0);
  fx.add("TEMP", " 500", 6);
  ASSERT_EQ(fx.write(), "");
  EXPECT_EQ(open_file("MODEL\\23010100.GFS"), -99);
}

TEST(GrdOpn, GarbageAndTruncatedFilesAreRefused) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  const auto good = fx.dir.read_bytes("MODEL/23010100.GFS");
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"GARB1.GFS", std::vector<unsigned char>(3000, 0x41)});
  cases.push_back({"TRUNC.GFS", std::vector<unsigned char>(good.begin(), good.begin() + 600)});
  auto bad_nrecfl = good;
  le::put_i32(bad_nrecfl.data() + 16, 100000);
  cases.push_back({"NREC.GFS", bad_nrecfl});
  auto bad_lst = good;
  le::put_i32(bad_lst.data() + 20, 99999);
  cases.push_back({"LST.GFS", bad_lst});
  auto zero_nrec = good;
  le::put_i32(zero_nrec.data() + 16, 0);
  cases.push_back({"ZERO.GFS", zero_nrec});
  for (auto& c : cases) {
    fx.dir.write_bytes(std::string("MODEL/") + c.name, c.bytes);
    EXPECT_EQ(open_file(std::string("MODEL\\") + c.name), 999) << c.name;
    EXPECT_TRUE(std::filesystem::exists(fx.dir.at(std::string("MODEL/") + c.name)));  // no delete without a Yes
  }
}

// The delete offered after a failed read is asked with No as the default
// button (Enter keeps the file); only a Yes deletes it.  It is offered only
// for what DELETE would remove, named in the question: a processed data
// file of the data folder (here one whose grid spans 900 degrees of
// longitude, its inventory shared with the run's own data file, so that
// only the file itself goes).  A file that is no processed data file, and
// a name with a folder part, are never offered.
TEST(GrdOpn, DeleteQuestionDefaultsToNo) {
  QdxFixture fx;
  fx.standard();
  fx.layout.inv_dir = fx.dir.at("MODEL/MODEL/2023-01-01-00");  // the run folder of the data folder MODEL
  ASSERT_EQ(fx.write(), "");
  DATDIR = "MODEL\\";
  std::vector<unsigned char> wide = fx.dir.read_bytes("MODEL/23010100.GFS");
  le::put_i32(wide.data() + 32 + 4 * 8, 100000);  // latitude and longitude steps of 100 degrees
  le::put_i32(wide.data() + 32 + 4 * 9, 100000);
  for (int answer : {2, 1}) {
    fx.dir.write_bytes("MODEL/WIDE.GFS", wide);
    int buttons = -1;
    std::string question;
    g_data_hooks.msgbox = [&](std::string_view, std::string_view t, int b, int) {
      buttons = b;
      question = t;
      return answer;
    };
    EXPECT_EQ(open_file("WIDE.GFS"), 999);
    g_data_hooks.reset();
    EXPECT_EQ(question, "ERROR READING FORECAST FILE - WOULD YOU LIKE TO DELETE?\n\nFILES TO BE DELETED:\n" +
                            fx.dir.at("MODEL/WIDE.GFS"));
    EXPECT_EQ(buttons, 2);  // Yes/No with No the default
    EXPECT_EQ(std::filesystem::exists(fx.dir.at("MODEL/WIDE.GFS")), answer == 2);
    EXPECT_TRUE(std::filesystem::exists(fx.dir.at("MODEL/MODEL/2023-01-01-00/GFS.INV")));
  }
  const struct {
    const char* name;
    const char* file;
  } never[] = {{"GARB.GFS", "MODEL/GARB.GFS"}, {"MODEL\\2023-01-01-00\\GFS.INV", "MODEL/MODEL/2023-01-01-00/GFS.INV"}};
  fx.dir.write_bytes("MODEL/GARB.GFS", std::vector<unsigned char>(3000, 0x41));
  for (const auto& c : never) {
    SCOPED_TRACE(c.name);
    int boxes = 0;
    g_data_hooks.msgbox = [&](std::string_view, std::string_view, int, int) { return ++boxes, 1; };
    EXPECT_EQ(open_file(c.name), 999);
    g_data_hooks.reset();
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(std::filesystem::exists(fx.dir.at(c.file)));
  }
}

// A name keeps its case: of two files differing only in case, the one named
// is opened (the name is not upper-cased on the way).
TEST(GrdOpn, NameKeepsItsCase) {
  QdxFixture fx;
  fx.standard();
  fx.layout.data_path = fx.dir.at("MODEL/23010100.gfs");
  ASSERT_EQ(fx.write(), "");
  fx.dir.write_bytes("MODEL/23010100.GFS", std::vector<unsigned char>(3000, 0x41));
  LAUTOMODE = true;
  CAUTOARG = "MODEL\\23010100.gfs";
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  LAUTOMODE = false;
  EXPECT_EQ(st, 0) << grdopn_message();
  EXPECT_NE(fx.log().find(" FILE = " + fx.dir.at("MODEL/23010100.gfs")), std::string::npos);
}

TEST(GrdOpn, MutatedCorpusNeverCrashes) {
  QdxFixture fx;
  fx.standard();
  fx.layout.nrecfl = 5;
  ASSERT_EQ(fx.write(), "");
  const auto good = fx.dir.read_bytes("MODEL/23010100.GFS");
  std::mt19937 rng(12345);
  for (int i = 0; i < 60; ++i) {
    auto b = good;
    const int nmut = 1 + static_cast<int>(rng() % 8);
    for (int m = 0; m < nmut; ++m) {
      // Mutate mostly the header and the first entries.
      const std::size_t pos = rng() % 2 == 0 ? rng() % 600 : rng() % b.size();
      b[pos] = static_cast<unsigned char>(rng());
    }
    if (i % 7 == 0) b.resize(rng() % b.size());
    const std::string name = "M" + std::to_string(i) + ".GFS";
    fx.dir.write_bytes("MODEL/" + name, b);
    CFILESTRING = "OPEN MODEL\\" + name;
    int nx = 0, ny = 0, st = 0;
    GRDOPN(true, nx, ny, nullptr, st);
    EXPECT_TRUE(st == 0 || st == -1 || st == -99 || st == 999 || st == 100) << name << " " << st;
    if (FILINF.NFILOPN >= 90) QdxFixture::reset_state();
  }
}

// A file is read as what its version probe (grid-description words 99 and
// 100) says; "OBS" in its path marks an observation file only where the
// probe does not say grids of version 3 or 4, or in the file's own name.
// A run of grids in a folder whose path holds "OBS" (/srv/JOBS, a
// temporary folder's random name) opens as the grids it is.
TEST(GrdOpn, OBSInTheFoldersNamesDoesNotMakeARunOfGridsObservations) {
  struct Case {
    const char* folder;
    const char* name;
    int h, k;
    const char* label;  // the run log's version line, or the refusal
    int status;         // -2: not checked (a refusal)
  } cases[] = {
      {"JOBS", "23010100.GFS", 3, 3, "FILE IS VERSION 3 - GRIB", 0},
      {"KNOBS/MODEL", "23010100.GFS", 3, 1, "FILE IS VERSION 3 - GRIB", 0},
      {"MODEL", "23010100.GFS", 3, 3, "FILE IS VERSION 3 - GRIB", 0},
      // the file's own name still says observations
      {"MODEL", "23010100.OBS", 3, 3, "FILE IS VERSION 2 - OBS", -2},
      // a probe that names no version is an observation file in a folder
      // holding "OBS", and refused elsewhere
      {"JOBS", "23010100.GFS", 2, 5, "FILE IS VERSION 2 - OBS", -2},
      {"MODEL", "23010100.GFS", 2, 5, "ITS HEADER GIVES NO FILE VERSION (WORDS 99 AND 100 OF ITS GRID DESCRIPTION: 2 5)",
       -2},
      // the probe of observations is believed in any folder
      {"MODEL", "23010100.GFS", 1, 0, "FILE IS VERSION 2 - OBS", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.name + " " + std::to_string(c.h) + " " + std::to_string(c.k));
    QdxFixture fx;
    fx.standard();
    fx.layout.gds[98] = c.h;
    fx.layout.gds[99] = c.k;
    std::filesystem::create_directories(fx.dir.at(c.folder));
    fx.layout.data_path = fx.dir.at(std::string(c.folder) + "/" + c.name);
    ASSERT_EQ(fx.write(), "");
    std::string name = std::string(c.folder) + "/" + c.name;
    std::replace(name.begin(), name.end(), '/', '\\');
    const int st = open_file(name);
    EXPECT_NE(fx.log().find(c.label), std::string::npos) << fx.log();
    if (c.status != -2) {
      EXPECT_EQ(st, c.status) << fx.log();
      EXPECT_EQ(FILVER.FILEVERSION, c.h);
    }
  }
}

/*
 * Builds data-management files with the test writer, opens them through the reader and checks what
 * comes back, down to the exact status of most refusals. A test makes a layout or a plain word
 * list, turns it into bytes, writes it under its directory and opens it with DM_OPEN; the read
 * calls then name the file by number 1. Status 0 is success and negative values tell the failures
 * apart. The reader's open files and cached records outlive a single call, and several tests open
 * a new file while the last is still open, so number 1 then has to mean the newer file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "common/endian.h"
#include "common/runlog.h"
#include "common/st_util.h"
#include "gempak/dmfile.h"
#include "gempak/dmsearch.h"
#include "support/progdir.h"
#include "tests/gempak/dmfixture.h"

using namespace zv;
using zvtest::Order;
namespace gw = zv::gemw;

namespace {

// What DM_OPEN hands back, all zero beforehand; the values besides iret mean something only when
// iret is 0.
struct Opened {
  int ifl = 0, ft = 0, fs = 0, nr = 0, nc = 0, np = 0, nf = 0, iret = 0;
};

Opened open_file(const std::string& path, bool write = false) {
  Opened o;
  DM_OPEN(path, write, false, o.ifl, o.ft, o.fs, o.nr, o.nc, o.np, o.nf, o.iret);
  return o;
}

// Reverses the four bytes, so 7 (0x00000007) becomes 0x07000000, which is 117440512. The work is
// done unsigned so that the right shifts bring in no sign bits.
std::int32_t swapped(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
}

// Byte order, machine type, integer missing value, real missing value. Both byte orders come with
// both integer missing values and type 11 comes in both orders, so a reader that looked at the
// type alone would fail.
const Order kOrders[] = {{false, 11, -9999, -9999.0f},
                         {true, 3, -8888, 1.0E31f},
                         {true, 11, -9999, 1.0E31f},
                         {false, 7, -8888, -9999.0f}};

}  // namespace

// Writes one rich layout in each of the four orders and expects the same directory back, whatever
// the byte order and missing values of the file. The layout s stays at hand as the reference for
// the keys.
TEST(DmFile, WriterRoundTripInBothByteOrders) {
  zvtest::ProgDir pd;
  for (const auto& o : kOrders) {
    SCOPED_TRACE(std::string(o.big ? "big" : "little") + " type " + std::to_string(o.mtype));
    const auto s = zvtest::rich_layout(o);
    pd.write_bytes("r.dm", gw::build(s));
    const Opened op = open_file(pd.at("r.dm"));
    ASSERT_EQ(op.iret, 0);
    EXPECT_EQ(op.ifl, 1);
    EXPECT_EQ(op.ft, 3);
    EXPECT_EQ(op.fs, 4);
    EXPECT_EQ(op.nr, 2);
    EXPECT_EQ(op.nc, 7);
    EXPECT_EQ(op.np, 3);
    EXPECT_EQ(op.nf, 4);
    const DmFile& f = *dm_file(1);
    EXPECT_EQ(f.mtype, o.mtype);
    EXPECT_EQ(f.imiss, o.imiss);
    EXPECT_EQ(f.rmiss, o.rmiss);
    EXPECT_EQ(f.keyrow, s.rowkeys);
    EXPECT_EQ(f.keycol, s.colkeys);
    EXPECT_EQ(f.lstrow, 1);
    // The highest column in use, not the number of columns: the file has 7, but column 7 is never
    // written.
    EXPECT_EQ(f.lstcol, 6);
    // Headers: numbers, texts restored, GVCD 0-6 kept, 7 and 8 reversed.
    const std::int32_t code7 = o.big ? swapped(7) : 7, code8 = o.big ? swapped(8) : 8;
    // Column 5 is written and then marked as not in use: its flag reads -9999 while its other
    // words stay readable. The GVCD of column 4 is text, so it is compared as a packed word. In
    // big-endian files the 7 of column 2 is expected as 117440512.
    struct Col {
      int c;
      std::int32_t flag, gtm1, gvcd;
      const char* p1;
      const char* p2;
    } cols[] = {{1, 1, 1200, 1, "TMPK", "    "},        {2, 1, 1800, code7, "HGHT", "    "},
                {4, 1, 0, st_detail::pack4("HYBX"), "RELH", "ABCD"},
                {5, -9999, 600, code8, "UREL", "    "}, {6, 1, 0, 0, "PMSL", "    "}};
    for (const auto& c : cols) {
      const auto h = f.col_header(c.c);
      // One flag word and then the ten column keys, so h[k] is the k-th key: h[2] is GTM1, h[7]
      // GVCD and h[8] GPM1.
      ASSERT_EQ(h.size(), 11u);
      EXPECT_EQ(h[0], c.flag) << c.c;
      EXPECT_EQ(h[1], 240304) << c.c;
      EXPECT_EQ(h[2], c.gtm1) << c.c;
      EXPECT_EQ(h[3], -9999) << c.c;
      EXPECT_EQ(h[5], 500) << c.c;
      EXPECT_EQ(h[6], -1) << c.c;
      EXPECT_EQ(h[7], c.gvcd) << c.c;
      EXPECT_EQ(st_detail::unpack4(h[8]), c.p1) << c.c;
      EXPECT_EQ(st_detail::unpack4(h[9]), c.p2) << c.c;
    }
    // Columns that were never written read as missing in every word, the flag included.
    for (int c : {3, 7}) {
      for (auto v : f.col_header(c)) EXPECT_EQ(v, -9999) << c;
    }
    EXPECT_EQ(f.row_header(1)[1], 1);
    EXPECT_EQ(f.row_header(2)[0], -9999);
    // Parts.
    ASSERT_EQ(f.parts.size(), 3u);
    EXPECT_EQ(f.parts[1].prmnam, (std::vector<std::string>{"PRES", "TEMP"}));
    EXPECT_EQ(f.parts[1].iscale, (std::vector<int>{0, -1}));
    EXPECT_EQ(f.parts[1].ioffst, (std::vector<int>{0, 10}));
    EXPECT_EQ(f.parts[2].type, 4);
    EXPECT_EQ(f.parts[2].nbits, (std::vector<int>{31, 2, 5}));
    // The three parameters take 31 + 2 + 5 = 38 bits, which need two 32-bit words.
    EXPECT_EQ(f.parts[2].nwordp, 2);
    EXPECT_GT(f.parts[2].ipkno, 0);
    EXPECT_EQ(f.parts[0].lenhdr, 2);
    // Free space.
    EXPECT_EQ(f.dmg[0], 7);
    // The layout passes 0 in this place; the 2 agrees with its two free-space pairs.
    EXPECT_EQ(f.dmg[1], 2);
    EXPECT_EQ(f.dmg[3], 3);
    ASSERT_EQ(f.free_pairs.size(), 2u);
    EXPECT_EQ(f.free_pairs[1][1], 400);
    // NAVB: all words, the projection name intact in word 2.
    std::vector<float> nav(256);
    int nw = 0, ier = 0;
    DM_RFHR(1, "NAVB", 256, nav, nw, ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(nw, 8);
    // The name is text lying in a float, so its bits are copied; converting the value would
    // destroy the characters.
    std::uint32_t u = 0;
    std::memcpy(&u, &nav[1], 4);
    EXPECT_EQ(st_detail::unpack4(static_cast<std::int32_t>(u)), "LCC ");
    EXPECT_EQ(nav[0], 1.0f);
    EXPECT_EQ(nav[4], 53.0f);
    EXPECT_EQ(nav[6], -9999.0f);
    EXPECT_EQ(nav[7], 25.0f);
    DM_RFHR(1, "ANLB", 128, nav, nw, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(nw, 3);
    EXPECT_EQ(nav[2], -0.25f);
    // Statuses of the file-header read.
    struct Fh {
      const char* name;
      int mx, iret;
    } fh[] = {{"NONE", 256, -29}, {"IHDR", 256, -21}, {"NAVB", 7, -18}, {"EMPT", 256, -8}};
    // In turn: no such header, a header of type 2 asked for as reals, room for 7 words where NAVB
    // has 8, and a header without words. Each must also set nw to 0, which still holds a count
    // from the read before.
    for (const auto& c : fh) {
      DM_RFHR(1, c.name, c.mx, nav, nw, ier);
      EXPECT_EQ(ier, c.iret) << c.name;
      EXPECT_EQ(nw, 0) << c.name;
    }
    DM_CLOS(1, ier);
    EXPECT_EQ(ier, 0);
  }
}

TEST(DmFile, LabelTextMustMatchInEveryCharacter) {
  zvtest::ProgDir pd;
  const std::string good = DM_LABEL;
  for (std::size_t k = 0; k < good.size(); ++k) {
    auto s = zvtest::rich_layout(kOrders[0]);
    s.label = good;
    // The substitute differs from the right character in every case, so each pass spoils exactly
    // one position, the trailing blank included.
    s.label[k] = good[k] == 'X' ? 'Y' : (good[k] == ' ' ? '_' : 'X');
    pd.write_bytes("l.dm", gw::build(s));
    EXPECT_EQ(open_file(pd.at("l.dm")).iret, -20) << k;
  }
  auto s = zvtest::rich_layout(kOrders[0]);
  s.label = "GEMPAK DATA MANAGEMENT FILE";  // the trailing blank written as a blank
  pd.write_bytes("l.dm", gw::build(s));
  EXPECT_EQ(open_file(pd.at("l.dm")).iret, 0);
  // An absent file has its own status, distinct from the -20 of a wrong label.
  EXPECT_EQ(open_file(pd.at("absent.dm")).iret, -2);
}

TEST(DmFile, MachineTypesOutsideTheClasses) {
  zvtest::ProgDir pd;
  // Type 1 in the other byte order: integers reversed, reals refused.
  auto s = zvtest::rich_layout({true, 1, -9999, -9999.0f});
  pd.write_bytes("t1.dm", gw::build(s));
  ASSERT_EQ(open_file(pd.at("t1.dm")).iret, 0);
  EXPECT_EQ(dm_file(1)->mtype, 1);
  EXPECT_EQ(dm_file(1)->keycol, s.colkeys);
  std::vector<float> nav(256);
  int nw = 0, ier = 0;
  DM_RFHR(1, "NAVB", 256, nav, nw, ier);
  EXPECT_EQ(ier, -33);
  // The same file that opens for reading is refused when write access is asked for.
  EXPECT_EQ(open_file(pd.at("t1.dm"), true).iret, -32);
  // Type 12 in the reader's order: the class rule reverses its integers, so
  // its directory does not hold together.
  pd.write_bytes("t12.dm", gw::build(zvtest::rich_layout({false, 12, -9999, -9999.0f})));
  EXPECT_NE(open_file(pd.at("t12.dm")).iret, 0);
}

TEST(DmFile, PackingSetUpFailureRefusesTheOpen) {
  zvtest::ProgDir pd;
  auto s = zvtest::rich_layout(kOrders[0]);
  // A width of 31 bits is accepted in the round trip; 32 in the middle parameter must fail the
  // open.
  s.parts[2].bits = {31, 32, 5};
  pd.write_bytes("p.dm", gw::build(s));
  EXPECT_EQ(open_file(pd.at("p.dm")).iret, -16);
  // A packed part with no parameters at all leaves nothing to set up and gets the same status.
  s.parts[2] = gw::Part{"PKD4", 0, 4, {}, {}, {}, {}};
  pd.write_bytes("p.dm", gw::build(s));
  EXPECT_EQ(open_file(pd.at("p.dm")).iret, -16);
  int ier = 0;
  DM_CLOS(1, ier);
}

TEST(DmFile, WordReadsAcrossRecords) {
  zvtest::ProgDir pd;
  for (const auto& o : kOrders) {
    gw::FileLayout s;
    // Word k holds the integer k from word 32 on, so a value read back tells which position it
    // came from.
    pd.write_bytes("n.dm", gw::to_bytes(s, zvtest::numbered_words(o, 4096, &s)));
    ASSERT_EQ(open_file(pd.at("n.dm")).iret, 0);
    std::vector<std::int32_t> v(300);
    int ier = 0;
    const long before = dm_disk_reads();
    // Records hold 128 words, so words 120 to 419 touch four of them: 9 words of record 1, all of
    // records 2 and 3, and 35 of record 4.
    DM_RINT(1, 120, 300, v, ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(v.front(), 120);
    EXPECT_EQ(v.back(), 419);
    for (int k = 0; k < 300; ++k) ASSERT_EQ(v[static_cast<std::size_t>(k)], 120 + k);
    EXPECT_LE(dm_disk_reads() - before, 3);  // records 2, 3 and 4 (1 is cached)
    // One long read equals reads in small pieces through the cache.
    std::vector<std::int32_t> whole(3000), pieces(3000);
    DM_RINT(1, 77, 3000, whole, ier);
    ASSERT_EQ(ier, 0);
    for (int k = 0; k < 3000; k += 7) {
      // 3000 is not a multiple of 7: after 428 full pieces the last one has 4 words.
      const int n = std::min(7, 3000 - k);
      DM_RINT(1, 77 + k, n, std::span<std::int32_t>(pieces).subspan(static_cast<std::size_t>(k)), ier);
    }
    EXPECT_EQ(whole, pieces);
    // Characters and raw bytes come as stored.
    std::string label(28, ' ');
    // DM_RSTR counts characters, DM_RCH4 words of four characters. Neither may show the byte order
    // of the file.
    DM_RSTR(1, 1, 28, label, ier);
    EXPECT_EQ(label, DM_LABEL);
    std::vector<std::string> c4(2);
    DM_RCH4(1, 1, 2, c4, ier);
    EXPECT_EQ(c4, (std::vector<std::string>{"GEMP", "AK D"}));
  }
}

// A word equal to the file's own missing value must come back as -9999. Anything else stays:
// -9999.05 is not rounded to the missing value, and -8888 is plain data in a file whose missing
// value is -9999.
TEST(DmFile, MissingValueReplacement) {
  zvtest::ProgDir pd;
  // The kind of word decides which wanted value is compared; the other is a 0 that nothing looks
  // at.
  struct Case {
    Order o;
    gw::Word word;
    std::int32_t want_int;
    float want_real;
  } cases[] = {
      {{false, 11, -9999, -9999.0f}, gw::R(-9999.05f), 0, -9999.05f},
      {{false, 11, -9999, 1.0E31f}, gw::R(1.0E31f), 0, -9999.0f},
      {{true, 3, -9999, 1.0E31f}, gw::R(1.0E31f), 0, -9999.0f},
      {{false, 11, -8888, -9999.0f}, gw::I(-8888), -9999, 0.0f},
      {{true, 5, -8888, -9999.0f}, gw::I(-8888), -9999, 0.0f},
      {{false, 11, -9999, -9999.0f}, gw::I(-8888), -8888, 0.0f},
  };
  for (const auto& c : cases) {
    auto w = zvtest::numbered_words(c.o, 512);
    // Index 99 is word 100, past the label and directory, so the file still opens.
    w[99] = c.word;
    // This layout steers only the conversion to bytes; the missing values the reader goes by were
    // put into the words by numbered_words from c.o.
    gw::FileLayout s;
    s.big_endian = c.o.big;
    s.imiss = -1;  // write the words as they are
    s.rmiss = -1.0f;
    pd.write_bytes("m.dm", gw::to_bytes(s, w));
    ASSERT_EQ(open_file(pd.at("m.dm")).iret, 0);
    int ier = 0;
    if (c.word.kind == gw::Kind::real) {
      float r = 0;
      DM_RFLT(1, 100, 1, std::span<float>(&r, 1), ier);
      EXPECT_EQ(r, c.want_real);
    } else {
      std::int32_t i = 0;
      DM_RINT(1, 100, 1, std::span<std::int32_t>(&i, 1), ier);
      EXPECT_EQ(i, c.want_int);
      // Raw reads replace nothing.
      unsigned char b[4];
      dm_read_bytes(1, 100, 1, b, ier);
      // get_u32 takes the bytes as little-endian, so a word of a big-endian file has to be turned
      // round before comparing.
      std::int32_t raw = static_cast<std::int32_t>(le::get_u32(b));
      EXPECT_EQ(c.o.big ? swapped(raw) : raw, -8888);
    }
    EXPECT_EQ(ier, 0);
  }
}

TEST(DmFile, FailedRecordReadIsNotKept) {
  zvtest::ProgDir pd;
  pd.write_bytes("n.dm", gw::to_bytes(gw::FileLayout{}, zvtest::numbered_words(kOrders[0], 256)));
  ASSERT_EQ(open_file(pd.at("n.dm")).iret, 0);
  // The file has 256 words, two records, so record 3 and word 300 lie past its end. The second
  // pass would succeed wrongly if the first had left the failed record marked as cached.
  for (int pass = 0; pass < 2; ++pass) {
    int ibuf = 0, ios = 0, ier = 0;
    DM_RREC(1, 3, ibuf, ios, ier);
    EXPECT_EQ(ier, -7) << pass;
    std::vector<std::int32_t> v(4, 5);
    DM_RINT(1, 300, 4, v, ier);
    EXPECT_EQ(ier, -7) << pass;
  }
  int ier = 0;
  DM_CHKF(0, ier);
  EXPECT_EQ(ier, -4);
  DM_CHKF(9, ier);
  EXPECT_EQ(ier, -4);
  int rec = 0, pos = 0;
  // Records and positions count from 1: word 129 is the first after the 128 words of record 1.
  DM_WORD(129, rec, pos, ier);
  EXPECT_EQ(rec, 2);
  EXPECT_EQ(pos, 1);
  DM_CLOS(1, ier);
  // Word 40 is in record 1, well inside the file, so the failure comes from the close and not from
  // the length; a cached copy must not answer either.
  std::int32_t i = 0;
  DM_RINT(1, 40, 1, std::span<std::int32_t>(&i, 1), ier);
  EXPECT_EQ(ier, -7);  // closed: nothing is read any more
}

TEST(DmFile, FileBAfterFileAServesNothingOfA) {
  zvtest::ProgDir pd;
  auto a = zvtest::numbered_words(kOrders[0], 1024);
  auto b = a;
  // Shifts the numbered words by 100000, so 200 becomes 100200, while text and integers up to 31
  // keep their values and b still opens.
  for (auto& w : b)
    if (w.kind == gw::Kind::integer && w.bits > 31 && w.bits < 5000) w.bits += 100000;
  pd.write_bytes("a.dm", gw::to_bytes(gw::FileLayout{}, a));
  pd.write_bytes("b.dm", gw::to_bytes(gw::FileLayout{}, b));
  std::vector<std::int32_t> v(700);
  int ier = 0;
  ASSERT_EQ(open_file(pd.at("a.dm")).iret, 0);
  DM_RINT(1, 200, 700, v, ier);
  EXPECT_EQ(v[0], 200);
  // File a is not closed first, so b takes over number 1 while records of a may still be cached
  // under it.
  ASSERT_EQ(open_file(pd.at("b.dm")).iret, 0);
  DM_RINT(1, 200, 700, v, ier);
  EXPECT_EQ(v[0], 100200);
  EXPECT_EQ(v[699], 100899);
  // Word 900 shares record 8 (words 897 to 1024) with the end of both long reads, so a leftover
  // record of a would show as 900.
  std::int32_t one = 0;
  DM_RINT(1, 900, 1, std::span<std::int32_t>(&one, 1), ier);
  EXPECT_EQ(one, 100900);
}

TEST(DmFile, ManyOpensInOneRun) {
  zvtest::ProgDir pd;
  pd.write_bytes("r.dm", gw::build(zvtest::rich_layout(kOrders[1])));
  // No close comes between the opens, so an open must not fail because the one before was left
  // open.
  for (int k = 0; k < 25; ++k) ASSERT_EQ(open_file(pd.at("r.dm")).iret, 0) << k;
  int ier = 0;
  DM_CLOS(1, ier);
  EXPECT_EQ(ier, 0);
}

TEST(DmFile, MoreThan32000Headers) {
  zvtest::ProgDir pd;
  gw::FileLayout s;
  s.nrow = 1;
  // More columns than a signed 16-bit number can count (32767). Just one header near the end is
  // written, so a column number cut short would miss it.
  s.ncol = 40000;
  s.rowkeys = {"GRID"};
  s.colkeys = {"GDT1"};
  s.rows = {{1, {gw::I(1)}}};
  s.cols = {{39999, {gw::I(42)}}};
  s.parts = {gw::Part{"GRID", 2, 5, {"GRID"}, {0}, {0}, {0}}};
  pd.write_bytes("big.dm", gw::build(s));
  const Opened o = open_file(pd.at("big.dm"));
  ASSERT_EQ(o.iret, 0);
  EXPECT_EQ(dm_file(1)->lstcol, 39999);
  EXPECT_EQ(dm_file(1)->col_header(39999)[1], 42);
}

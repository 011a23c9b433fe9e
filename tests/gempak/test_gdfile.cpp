// Grid files made by the writer: the table of open files, time and grid
// lists, grid identities, every packing through GD_RDAT, the unpackers'
// cases and damaged records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "common/runlog.h"
#include "common/st_util.h"
#include "gempak/dmfile.h"
#include "gempak/gdfile.h"
#include "gempak/gdread.h"
#include "gempak/grib2.h"
#include "gempak/tiutil.h"
#include "support/progdir.h"
#include "tests/gempak/dmfixture.h"
#include "tests/gempak/gdwalk.h"
#include "tests/gempak/grib2build.h"

using namespace zv;
namespace gw = zv::gemw;

namespace {

// The field, the navigation block and the grid records share this size. A record whose point count
// differs from it is refused by GD_RDAT, as the SHAPE case below shows.
constexpr int NX = 7, NY = 5;

// Stored two words of a grid time text.
std::array<std::int32_t, 2> time_words(const char* text) {
  // Goes through the three-integer form: 240304/1200F006 becomes 240304, 1200, 100600 and is then
  // packed into the two words 304241200 and 100600.
  GridTime3 t{};
  int ier = 0;
  TG_CTOI(text, t, ier);
  std::array<int, 2> w{};
  TG_ITOF(t, w, ier);
  return {w[0], w[1]};
}

// An analytic field in steps of 0.25 (every packing below holds it exactly),
// with two missing points when asked.
std::vector<float> field(bool with_missing) {
  // Point i = 2, j = 1 is 250 + 3 - 2.25 + 0.5 = 251.25. The values run from 241 to 259, which the
  // references, scales and bit counts in packings_file can hold.
  std::vector<float> v(NX * NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) v[static_cast<std::size_t>(j * NX + i)] = 250.0f + 1.5f * i - 2.25f * j + 0.25f * ((i * j) % 3);
  if (with_missing) {
    v[3] = -9999.0f;
    // The first point of the third row is missing, so difference packing has to start that row at
    // its second point.
    v[2 * NX] = -9999.0f;
  }
  return v;
}

std::vector<float> navb(const char* proj = "CED") {
  std::vector<float> n(256, 0.0f);
  n[0] = 1.0f;
  // The grid size is stored as floats, and GR_RNAV reads it back from these two words. The corners
  // fit it in steps of 1: 10 to 14 over 5 points, -120 to -114 over 7.
  n[4] = NX;
  n[5] = NY;
  n[6] = 10.0f;
  n[7] = -120.0f;
  n[8] = 14.0f;
  n[9] = -114.0f;
  (void)proj;
  return n;
}

// A small GRIB2 field, simple packing of 8 bits, R = 270, scale 2^-1.
gw::Grib2Field grib2_field() {
  namespace b = zvtest::g2b;
  std::vector<std::uint32_t> ints(NX * NY);
  // The remainder stays below 200 and so fits in 8 bits. Point 1 holds 7 and decodes to 270 + 7 *
  // 0.5 = 273.5.
  for (std::size_t k = 0; k < ints.size(); ++k) ints[k] = static_cast<std::uint32_t>((k * 7) % 200);
  gw::Grib2Field f;
  f.sec[1] = b::sec1();
  f.sec[3] = b::sec3_latlon(NX, NY, 64);
  f.sec[4] = b::sec4_0();
  f.sec[5] = b::sec5(NX * NY, 0, 270.0f, -1, 0, 8, {{0, 1}});
  // Indicator 255 means that no bitmap applies, so all 35 points have a value in section 7.
  // Section 2, which is optional, stays empty.
  f.sec[6] = b::sec6(255);
  f.sec[7] = b::sec7(b::pack_ints(ints, 8));
  f.nx = NX;
  f.ny = NY;
  f.scan = 64;
  return f;
}

// Decodes the field directly with gb2_ugem, without a file. It gives the expected values for the
// PACK5 grid, so that comparison tests the path through the file and not the GRIB2 decoder itself.
std::vector<float> grib2_reference() {
  const auto f = grib2_field();
  std::vector<unsigned char> rec;
  for (int k = 1; k <= 7; ++k) {
    const auto& s = f.sec[static_cast<std::size_t>(k)];
    // Each section is preceded by its length in four big-endian bytes. The empty section 2 adds a
    // length of 0 and nothing else.
    for (int j = 3; j >= 0; --j) rec.push_back(static_cast<unsigned char>((s.size() >> (8 * j)) & 0xff));
    rec.insert(rec.end(), s.begin(), s.end());
  }
  std::vector<float> grid;
  int nval = 0, iret = 0;
  gb2_ugem(rec, 0, -9999.0f, NX, NY, 64, nval, grid, iret);
  EXPECT_EQ(iret, 0);
  return grid;
}

gw::Grid grid_of(const char* parm, std::vector<gw::Word> data, int lev = 500, int vc = 1,
                 const char* time = "240304/1200F006") {
  gw::Grid g;
  g.time1 = time_words(time);
  // Two zero words stand for no second time and read back as a blank text; a second level of -1
  // likewise means there is none.
  g.time2 = {0, 0};
  g.lev1 = lev;
  g.lev2 = -1;
  g.vcord = gw::I(vc);
  g.parm = parm;
  g.nx = NX;
  g.ny = NY;
  g.data = std::move(data);
  return g;
}

struct Packed {
  const char* parm;
  std::vector<float> want;
};

// Five grids, one per packing, and what each gives back.
gw::FileLayout packings_file(bool big, std::vector<Packed>& want) {
  // The 16-bit packing and the GRIB2 field get no missing points, while the other three packings
  // carry the two holes.
  const auto plain = field(false), holes = field(true);
  std::vector<gw::Grid> g;
  g.push_back(grid_of("PACK0", gw::pack_none(holes)));
  g.push_back(grid_of("PACK1", gw::pack_grib(holes, 12, 200.0f, 0.25f, true)));
  g.push_back(grid_of("PACK2", gw::pack_nmc(plain, 250.0f, 0.25f)));
  g.push_back(grid_of("PACK3", gw::pack_dif(holes, NX, 12, 0.25f, true)));
  g.push_back(grid_of("PACK5", gw::pack_grib2(grib2_field(), 0, -9999.0f)));
  want = {{"PACK0", holes}, {"PACK1", holes}, {"PACK2", plain}, {"PACK3", holes}, {"PACK5", grib2_reference()}};
  auto s = gw::grid_file(g, navb(), {2.0f, 1.0f, 2.0f, 2.0f, 2.0f, 2.0f});
  // The two variants differ in byte order, machine type and missing values, yet the expected grids
  // are the same for both.
  s.big_endian = big;
  s.mtype = big ? 3 : 11;
  s.imiss = big ? -8888 : -9999;
  s.rmiss = big ? 1.0e31f : -9999.0f;
  return s;
}

// The unpackers take plain 32-bit words, so only the bits of the writer's words are kept.
std::vector<std::uint32_t> words_of(const std::vector<gw::Word>& w) {
  std::vector<std::uint32_t> u;
  for (const auto& x : w) u.push_back(x.bits);
  return u;
}

// The outputs of one GD_OPEN, kept together so that a test can hold the results of several opens
// side by side.
struct Opened {
  int iacss = 0, maxgrd = 0, iret = 0;
  std::array<float, GD_MXANL> anl{};
  std::array<float, GD_MXNAV> nav{};
};

Opened open_grid(const std::string& path) {
  Opened o;
  GD_OPEN(path, false, GD_MXANL, GD_MXNAV, o.iacss, o.anl, o.nav, o.maxgrd, o.iret);
  return o;
}

}  // namespace

// --------------------------------------------------------------- unpackers

TEST(GdUnpack, GribStyleEightBits) {
  const auto w = words_of(gw::msb_pack({0, 10, 255}, 8));
  struct Case {
    bool misflg;
    float last;
  };
  // The same bits are read twice. 255 is all ones in 8 bits: with the flag it is missing, without
  // it an ordinary value, 250 + 255 * 0.5 = 377.5.
  for (const Case c : {Case{true, -9999.0f}, Case{false, 377.5f}}) {
    std::vector<float> g(3, 0.0f);
    int iret = 1;
    DP_UGRB(w, 3, 8, 250.0f, 0.5f, c.misflg, g, iret);
    EXPECT_EQ(iret, 0);
    EXPECT_EQ(g, (std::vector<float>{250.0f, 255.0f, c.last}));
  }
}

TEST(GdUnpack, RefusedHeaders) {
  // The content of the words does not matter, since the refusals come from the arguments. The
  // count of 8 words does: it gives the 256 bits against which the cases below are too long.
  const std::vector<std::uint32_t> w(8, 0x12345678u);
  std::vector<float> g(4, 0.0f);
  struct Case {
    int which;  // 0 UGRB, 1 UNMC, 2 UDIF
    int nbits, kx, npts;
    float scale;
    int want;
  };
  // -10 is a bad bit count or row length, -12 a scale of zero, -11 too little room. Nine values of
  // 31 bits need 279 bits and 17 of 16 bits need 272, both over 256.
  const Case cases[] = {
      {0, 1, 0, 4, 1.0f, -10},  {0, 32, 0, 4, 1.0f, -10}, {0, 8, 0, 4, 0.0f, -12},
      {1, 12, 0, 4, 1.0f, -10}, {1, 16, 0, 4, 0.0f, -12}, {2, 1, 2, 4, 1.0f, -10},
      {2, 32, 2, 4, 1.0f, -10}, {2, 8, 0, 4, 1.0f, -10},  {0, 31, 0, 9, 1.0f, -11},
      {1, 16, 0, 17, 1.0f, -11}, {2, 31, 3, 9, 1.0f, -11}, {0, 8, 0, 5, 1.0f, -11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.which << " " << c.nbits << " " << c.npts);
    // For 5 points the output gets room for 4, so that this case fails on the output and not on
    // the packed words, which would be enough.
    std::vector<float> out(static_cast<std::size_t>(c.npts == 5 ? 4 : c.npts), 0.0f);
    int iret = 0;
    if (c.which == 0) DP_UGRB(w, c.npts, c.nbits, 0.0f, c.scale, false, out, iret);
    if (c.which == 1) DP_UNMC(w, c.npts, c.nbits, 0.0f, c.scale, false, out, iret);
    if (c.which == 2) DP_UDIF(w, c.npts, c.nbits, 0.0f, 0.0f, c.scale, false, c.kx, out, iret);
    EXPECT_EQ(iret, c.want);
  }
}

TEST(GdUnpack, SixteenBitHalvesAreSigned) {
  // The low half comes first: 0xfffe is -2 and gives 100 - 1 = 99, then 3 gives 101.5. 0x8000 is
  // -32768, the lowest value, and gives 100 - 16384.
  const std::vector<std::uint32_t> w{0x0003fffeu, 0x00008000u};
  std::vector<float> g(3, 0.0f);
  int iret = 1;
  DP_UNMC(w, 3, 16, 100.0f, 0.5f, false, g, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(g, (std::vector<float>{99.0f, 101.5f, 100.0f - 16384.0f}));
}

TEST(GdUnpack, DifferenceRowsAndMissingStarts) {
  // Each step is the previous value - 1 + 0.5 * packed. In the second case 4 gives 20 - 1 + 2 =
  // 21; the next row begins with a missing point, so 6 counts from the first value of the row
  // before: 20 - 1 + 3 = 22.
  struct Case {
    const char* name;
    std::vector<std::uint32_t> packed;
    float first;
    std::vector<float> want;
  };
  // Three points a row, difference minimum -1, scale 0.5, 4 bits (15 missing).
  const Case cases[] = {
      {"first point missing", {15, 0, 2, 3, 1, 15}, 10.0f, {-9999.0f, 10.0f, 10.0f, 10.5f, 10.0f, -9999.0f}},
      {"row starting late", {0, 4, 15, 15, 6, 2}, 20.0f, {20.0f, 21.0f, -9999.0f, -9999.0f, 22.0f, 22.0f}},
      {"row start from the last row that had one",
       {0, 2, 15, 15, 15, 15, 4, 6, 2},
       5.0f,
       {5.0f, 5.0f, -9999.0f, -9999.0f, -9999.0f, -9999.0f, 6.0f, 8.0f, 8.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto w = words_of(gw::msb_pack(c.packed, 4));
    std::vector<float> g(c.packed.size(), 0.0f);
    int iret = 1;
    DP_UDIF(w, static_cast<int>(c.packed.size()), 4, c.first, -1.0f, 0.5f, true, 3, g, iret);
    EXPECT_EQ(iret, 0);
    EXPECT_EQ(g, c.want);
  }
}

TEST(GdUnpack, PartialLastRowIsMissing) {
  // With 2 points a row, 5 points make two whole rows and one point over. The second row starts
  // from 1, giving 3 and then 6, while the odd point comes back as missing although its packed
  // number is 4.
  const auto w = words_of(gw::msb_pack({0, 1, 2, 3, 4}, 4));
  std::vector<float> g(5, 0.0f);
  int iret = 1;
  DP_UDIF(w, 5, 4, 1.0f, 0.0f, 1.0f, false, 2, g, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(g, (std::vector<float>{1.0f, 2.0f, 3.0f, 6.0f, -9999.0f}));
}

// ------------------------------------------------------- writer fixtures

TEST(GdFixture, EveryPackingInBothByteOrders) {
  // Reads the five packings back through the grid layer, using the identity from GD_GIDN as the
  // request to GD_RDAT. A time text or level that did not survive the round trip would make the
  // grid impossible to find.
  zvtest::ProgDir pd;
  gd_reset();
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::vector<Packed> want;
    pd.write_bytes(big ? "b.grd" : "l.grd", gw::build(packings_file(big, want)));
    const Opened o = open_grid(pd.at(big ? "b.grd" : "l.grd"));
    ASSERT_EQ(o.iret, 0);
    EXPECT_EQ(o.maxgrd, 5);
    std::string proj;
    int kx = 0, ky = 0, ier = 0;
    GR_RNAV(o.nav, proj, kx, ky, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(proj, "CED ");
    EXPECT_EQ(kx, NX);
    EXPECT_EQ(ky, NY);
    int ngrd = 0;
    std::string first(20, ' '), last(20, ' ');
    GD_NGRD(o.iacss, ngrd, first, last, ier);
    EXPECT_EQ(ngrd, 5);
    EXPECT_EQ(first, "240304/1200F006     ");
    for (int n = 1; n <= ngrd; ++n) {
      std::string t1, t2, parm;
      int l1 = 0, l2 = 0, vc = 0;
      GD_GIDN(o.iacss, n, t1, t2, l1, l2, vc, parm, ier);
      ASSERT_EQ(ier, 0);
      // Time texts come back padded to 20 characters, and a missing second time as 20 blanks.
      EXPECT_EQ(t1, "240304/1200F006     ");
      EXPECT_EQ(t2, std::string(20, ' '));
      EXPECT_EQ(l1, 500);
      EXPECT_EQ(l2, -1);
      EXPECT_EQ(vc, 1);
      // Equal keys keep the order of the columns.
      EXPECT_EQ(parm, std::string(want[static_cast<std::size_t>(n - 1)].parm) + "       ");
      std::vector<float> grid;
      std::vector<std::int32_t> hdr;
      int igx = 0, igy = 0;
      GD_RDAT(o.iacss, t1, t2, l1, l2, vc, parm, grid, igx, igy, hdr, ier);
      ASSERT_EQ(ier, 0) << parm;
      EXPECT_EQ(igx, NX);
      EXPECT_EQ(igy, NY);
      EXPECT_TRUE(hdr.empty());
      // An exact comparison is possible because the field moves in steps of 0.25, the scale used
      // by the lossy-looking packings.
      EXPECT_EQ(grid, want[static_cast<std::size_t>(n - 1)].want) << parm;
    }
    // The same grid asked for without levels (negative coordinate).
    std::vector<float> grid;
    std::vector<std::int32_t> hdr;
    int igx = 0, igy = 0;
    // A vertical coordinate of -1 matches whatever the levels are, so the 0 and 0 given here do
    // not have to agree with the stored 500 and -1.
    GD_RDAT(o.iacss, "240304/1200F006", "", 0, 0, -1, "PACK1", grid, igx, igy, hdr, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(grid, want[1].want);
    // With a real coordinate the level counts again. No grid lies at 850, so the status is -12 and
    // the grid left from the call before is emptied.
    GD_RDAT(o.iacss, "240304/1200F006", "", 850, -1, 1, "PACK1", grid, igx, igy, hdr, ier);
    EXPECT_EQ(ier, -12);
    EXPECT_TRUE(grid.empty());
  }
}

TEST(GdFixture, RealPackedPartRecords) {
  zvtest::ProgDir pd;
  for (bool big : {false, true}) {
    auto s = zvtest::rich_layout({big, big ? 3 : 11, big ? -8888 : -9999, big ? 1.0e31f : -9999.0f});
    // Index 2 here is part number 3 in the records below and is read under the name PKD4.
    const gw::Part& p = s.parts[2];
    auto w = gw::pack_real(p, {12345.0f, -0.9f, 1500.0f});
    const auto w2 = gw::pack_real(p, {-9999.0f, -1.0f, 3500.0f});
    // Joins two packed sets of three parameters in one record, so the reader has to unpack the
    // description twice and return 6 values.
    w.insert(w.end(), w2.begin(), w2.end());
    s.records.push_back(gw::Record{1, 2, 3, {}, w});
    s.records.push_back(gw::Record{1, 4, 3, {}, {w[0], w[1], w[2]}});  // not whole records
    s.records.push_back(gw::Record{1, 2, 2, {}, {gw::R(1000.0f), gw::R(-9999.0f)}});
    pd.write_bytes("r.dm", gw::build(s));
    int ifl = 0, ft = 0, fs = 0, nr = 0, nc = 0, np = 0, nf = 0, iret = 0;
    DM_OPEN(pd.at("r.dm"), false, false, ifl, ft, fs, nr, nc, np, nf, iret);
    ASSERT_EQ(iret, 0);
    std::vector<std::int32_t> hdr;
    std::vector<float> data;
    int nword = 0;
    DM_RDTR(ifl, 1, 2, "PKD4", hdr, data, nword, iret);
    ASSERT_EQ(iret, 0);
    ASSERT_EQ(nword, 6);
    const float want[6] = {12345.0f, -0.9f, 1500.0f, -9999.0f, -1.0f, 3500.0f};
    // The parameters pass through a scaled integer, so a value such as -0.9 may differ in the last
    // float digits.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(data[static_cast<std::size_t>(k)], want[k], 1e-5f) << k;
    DM_RDTR(ifl, 1, 4, "PKD4", hdr, data, nword, iret);
    EXPECT_EQ(iret, -24);
    EXPECT_EQ(nword, 0);
    DM_RDTR(ifl, 1, 2, "SNDT", hdr, data, nword, iret);
    EXPECT_EQ(iret, 0);
    EXPECT_EQ(data, (std::vector<float>{1000.0f, -9999.0f}));
    // The grid of the layout, packing 0 behind its columns and rows.
    DM_RDTR(ifl, 1, 1, "GRID", hdr, data, nword, iret);
    EXPECT_EQ(iret, 0);
    EXPECT_EQ(hdr, (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(data, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, -9999.0f}));
    struct Bad {
      int row, col;
      const char* part;
      int want;
    };
    // -9 is a row or column outside the file, -10 an unknown part name, and -15 a valid place that
    // holds no record for that part.
    for (const Bad b : {Bad{0, 1, "GRID", -9}, Bad{3, 1, "GRID", -9}, Bad{1, 8, "GRID", -9},
                        Bad{1, 1, "NOPE", -10}, Bad{1, 3, "GRID", -15}, Bad{1, 1, "PKD4", -15}}) {
      DM_RDTR(ifl, b.row, b.col, b.part, hdr, data, nword, iret);
      EXPECT_EQ(iret, b.want) << b.row << " " << b.col << " " << b.part;
      EXPECT_EQ(nword, 0);
    }
    DM_CLOS(ifl, iret);
  }
}

TEST(GdFixture, RefusedRecords) {
  zvtest::ProgDir pd;
  gd_reset();
  std::vector<gw::Grid> g;
  // Packing type 4 with an otherwise plausible header, so the type itself is what gets refused.
  g.push_back(grid_of("TYPE4", {gw::I(4), gw::I(8), gw::I(0), gw::I(3), gw::R(0.0f), gw::R(1.0f), gw::I(0)}));
  g.push_back(grid_of("NOREC", gw::pack_none(field(false))));
  g.push_back(grid_of("SHAPE", gw::pack_none({1.0f, 2.0f, 3.0f})));
  // SHORT ends before its packing header is complete, while MANY has a complete header that claims
  // a million values with one word of data behind it.
  g.push_back(grid_of("SHORT", {gw::I(1), gw::I(8), gw::I(0)}));
  g.push_back(grid_of("MANY", {gw::I(1), gw::I(8), gw::I(0), gw::I(1000000), gw::R(0.0f), gw::R(1.0f), gw::I(0)}));
  auto s = gw::grid_file(g, navb(), {});
  s.records.erase(s.records.begin() + 1);  // pointer word 0
  pd.write_bytes("x.grd", gw::build(s));
  runlog_open(pd.at("ZORVANTIX.LOG"));
  const Opened o = open_grid(pd.at("x.grd"));
  ASSERT_EQ(o.iret, 0);
  // The grid layer keeps its own table; the number that the DM_ calls need is stored in its entry.
  const int ifile = gd_file(1)->idmfil;
  struct Case {
    const char* parm;
    int col, rdtr;
  };
  // The lower layer tells the reasons apart, the grid layer answers -6 to all of them. SHAPE is a
  // sound record of 3 values and passes DM_RDTR; it fails only when compared with the 7 x 5 grid.
  for (const Case c : {Case{"TYPE4", 1, -31}, Case{"NOREC", 2, -15}, Case{"SHAPE", 3, 0}, Case{"SHORT", 4, -15},
                       Case{"MANY", 5, -15}}) {
    SCOPED_TRACE(c.parm);
    std::vector<std::int32_t> hdr;
    std::vector<float> data;
    int nword = 0, iret = 0;
    DM_RDTR(ifile, 1, c.col, "GRID", hdr, data, nword, iret);
    EXPECT_EQ(iret, c.rdtr);
    int igx = 0, igy = 0;
    GD_RDAT(o.iacss, "240304/1200F006", "", 500, -1, 1, c.parm, data, igx, igy, hdr, iret);
    EXPECT_EQ(iret, -6);
    EXPECT_TRUE(data.empty());
  }
  runlog_close();
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("GD_RDAT: GRID RECORD OF 3 VALUES DOES NOT MATCH ITS 7 X 5 POINTS"),
            std::string::npos);
}

// ---------------------------------------------------------- the table

TEST(GdTable, AccessNumbersOfSuccessiveFiles) {
  zvtest::ProgDir pd;
  // Clears the table and the count of access numbers, without which the numbers 1, 2 and 3
  // expected below would depend on the tests run before.
  gd_reset();
  std::vector<Packed> want;
  pd.write_bytes("a.grd", gw::build(packings_file(false, want)));
  pd.write_bytes("b.grd", gw::build(packings_file(true, want)));
  const Opened a = open_grid(pd.at("a.grd"));
  ASSERT_EQ(a.iret, 0);
  EXPECT_EQ(a.iacss, 1);
  // Opening the file that is already open must return the same access number and block contents
  // from memory, so the read count may not move.
  const long reads = dm_disk_reads();
  const Opened a2 = open_grid(pd.at("a.grd"));
  EXPECT_EQ(a2.iacss, 1);
  EXPECT_EQ(dm_disk_reads(), reads);  // not read again
  EXPECT_EQ(a2.maxgrd, 5);
  EXPECT_EQ(a2.nav[4], static_cast<float>(NX));
  const Opened b = open_grid(pd.at("b.grd"));
  ASSERT_EQ(b.iret, 0);
  EXPECT_EQ(b.iacss, 2);
  int slot = 0, iret = 0;
  // Access number and slot are different things: the second file has number 2 but takes over slot
  // 1 from the first.
  GD_FCHK(2, slot, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(slot, 1);
  GD_FCHK(1, slot, iret);  // no longer an access number: slot 1 directly
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(slot, 1);
  // A number that is not a current access number is tried as a slot. 9 is beyond the table and
  // gives -16, whereas 0 gives -4.
  GD_FCHK(9, slot, iret);
  EXPECT_EQ(iret, -16);
  GD_FCHK(0, slot, iret);
  EXPECT_EQ(iret, -4);
  // A reopened A is a new file to the table.
  const Opened a3 = open_grid(pd.at("a.grd"));
  EXPECT_EQ(a3.iacss, 3);
  int ier = 0;
  GD_CLOS(3, ier);
  EXPECT_EQ(ier, 0);
  // Closing resets the entry to access number 0 and a name of 100 blanks, after which slot 1
  // counts as holding no file.
  EXPECT_EQ(gd_file(1)->iacss, 0);
  EXPECT_EQ(gd_file(1)->name, std::string(100, ' '));
  GD_FCHK(1, slot, iret);
  EXPECT_EQ(iret, -4);
  std::string t1, t2, parm;
  int l1 = 0, l2 = 0, vc = 0;
  GD_GIDN(3, 1, t1, t2, l1, l2, vc, parm, iret);  // slot 3 never held a file
  EXPECT_EQ(iret, -4);
  GD_GIDN(12, 1, t1, t2, l1, l2, vc, parm, iret);
  EXPECT_EQ(iret, -16);
  const Opened blank = open_grid("   ");
  EXPECT_EQ(blank.iret, -14);
  const Opened none = open_grid(pd.at("nothing.grd"));
  EXPECT_EQ(none.iret, -2);
}

TEST(GdTable, TimeAndGridOrder) {
  zvtest::ProgDir pd;
  gd_reset();
  const auto v = gw::pack_none(field(false));
  std::vector<gw::Grid> g;
  // The columns are written out of order on purpose, so that the sorted list cannot match by
  // accident.
  g.push_back(grid_of("HGHT", v, 500, 1, "240304/1200F012"));
  g.push_back(grid_of("TMPK", v, 500, 1, "240304/1200F006"));
  g.push_back(grid_of("TMPK", v, 850, 1, "240304/1200F006"));
  g.push_back(grid_of("PMSL", v, 0, 0, "240304/1200F006"));
  g.push_back(grid_of("RELH", v, 850, 1, "240304/1200F006"));
  g.push_back(grid_of("TMPK", v, 500, 1, "240303/1200F006"));
  g.push_back(grid_of("THTA", v, 300, 2, "240304/1200F006"));
  auto s = gw::grid_file(g, navb(), {});
  pd.write_bytes("t.grd", gw::build(s));
  runlog_open(pd.at("ZORVANTIX.LOG"));
  const Opened o = open_grid(pd.at("t.grd"));
  ASSERT_EQ(o.iret, 0);
  const GdFile& f = *gd_file(1);
  EXPECT_EQ(f.lanlbl, 0);  // no analysis block
  EXPECT_EQ(f.ngrid, 7);
  ASSERT_EQ(f.times.size(), 3u);
  EXPECT_EQ(f.times[0], (GridTime3{240303, 1200, 100600}));
  // The forecast part takes its place after date and time: the third integer is 100600 for F006
  // and 101200 for F012, which puts F012 last.
  EXPECT_EQ(f.times[1], (GridTime3{240304, 1200, 100600}));
  EXPECT_EQ(f.times[2], (GridTime3{240304, 1200, 101200}));
  int ngrd = 0, ier = 0;
  std::string first(20, ' '), last(20, ' ');
  GD_NGRD(o.iacss, ngrd, first, last, ier);
  EXPECT_EQ(first, "240303/1200F006     ");
  EXPECT_EQ(last, "240304/1200F012     ");
  // Within one time the higher vertical coordinate comes first, then the higher level: THTA has
  // coordinate 2, PMSL has 0. TMPK and RELH at 850 tie and keep the order of their columns.
  const char* order[] = {"TMPK 500", "THTA 300", "TMPK 850", "RELH 850", "TMPK 500", "PMSL 0", "HGHT 500"};
  const char* times[] = {"240303", "240304", "240304", "240304", "240304", "240304", "240304"};
  for (int n = 1; n <= 7; ++n) {
    std::string t1, t2, parm;
    int l1 = 0, l2 = 0, vc = 0;
    GD_GIDN(o.iacss, n, t1, t2, l1, l2, vc, parm, ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(parm.substr(0, 4) + " " + std::to_string(l1), order[n - 1]) << n;
    EXPECT_EQ(t1.substr(0, 6), times[n - 1]);
  }
  std::string t1, t2, parm;
  int l1 = 0, l2 = 0, vc = 0;
  GD_GIDN(o.iacss, 8, t1, t2, l1, l2, vc, parm, ier);
  EXPECT_EQ(ier, -12);
  GD_GIDN(o.iacss, 0, t1, t2, l1, l2, vc, parm, ier);
  EXPECT_EQ(ier, -12);
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find(" GD_SRTL: igdfln =            1           0\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" GD_SRTL: ktgrid ( igdfln ) =            1           3\n"), std::string::npos);
}

TEST(GdTable, MissingSecondTimeAndHeaderConversions) {
  // A column whose second time is two missing words reads as a blank time
  // and is found again by it.
  zvtest::ProgDir pd;
  gd_reset();
  auto g = grid_of("TMPK", gw::pack_none(field(false)));
  g.time2 = {-9999, -9999};
  auto g2 = grid_of("DTMP", gw::pack_none(field(true)));
  g2.time2 = time_words("240304/1200F003");
  pd.write_bytes("m.grd", gw::build(gw::grid_file({g, g2}, navb(), {})));
  const Opened o = open_grid(pd.at("m.grd"));
  ASSERT_EQ(o.iret, 0);
  for (int n = 1; n <= 2; ++n) {
    std::string t1, t2, parm;
    int l1 = 0, l2 = 0, vc = 0, ier = 0;
    GD_GIDN(o.iacss, n, t1, t2, l1, l2, vc, parm, ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(t2, n == 1 ? std::string(20, ' ') : std::string("240304/1200F003     "));
    std::vector<float> grid;
    std::vector<std::int32_t> hdr;
    int igx = 0, igy = 0;
    // The texts from GD_GIDN go straight back in. Both missing words and a real second time have
    // to lead to the right grid, which the holes of the second field tell apart.
    GD_RDAT(o.iacss, t1, t2, l1, l2, vc, parm, grid, igx, igy, hdr, ier);
    EXPECT_EQ(ier, 0) << n;
    EXPECT_EQ(grid, field(n == 2));
  }
  std::array<std::int32_t, 10> h{};
  int ier = 0;
  GD_ITOH("240304/1200F006", "", 850, -1, 1, "TMPK", h, ier);
  EXPECT_EQ(ier, 0);
  // The first word is month, day, two-digit year and time, 0304 24 1200, without its leading zero.
  // The second is the forecast part, 100600.
  EXPECT_EQ(h[0], 304241200);
  EXPECT_EQ(h[1], 100600);
  EXPECT_EQ(h[2], 0);
  EXPECT_EQ(h[4], 850);
  EXPECT_EQ(h[7], st_detail::pack4("TMPK"));
  // The name takes three words of four characters, filled with blanks, which is why it reads back
  // as 12 characters.
  EXPECT_EQ(h[8], st_detail::pack4("    "));
  std::string t1, t2, parm;
  int l1 = 0, l2 = 0, vc = 0;
  GD_HTOI(h, t1, t2, l1, l2, vc, parm, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(t1, "240304/1200F006     ");
  EXPECT_EQ(parm, "TMPK        ");
  // Two missing words are an error in the first time, although the same pair in the second time
  // simply reads as blank.
  h[0] = h[1] = -9999;
  GD_HTOI(h, t1, t2, l1, l2, vc, parm, ier);
  EXPECT_EQ(ier, -9999);
}

TEST(GdTable, NotGridFilesAreRefused) {
  zvtest::ProgDir pd;
  gd_reset();
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing. Each one
    // changes a valid layout in one respect before the file is built.
    void (*change)(gw::FileLayout&);
    int ofil;
  };
  const Case cases[] = {
      {"surface type", [](gw::FileLayout& s) { s.ftype = 1; }, -7},
      {"no GRID part", [](gw::FileLayout& s) { s.parts[0].name = "GRDX"; }, -7},
      {"keys out of order", [](gw::FileLayout& s) { std::swap(s.colkeys[0], s.colkeys[1]); }, -7},
      {"two row keys", [](gw::FileLayout& s) { s.rowkeys.push_back("STID"); }, -7},
      {"no navigation", [](gw::FileLayout& s) { s.fheaders.erase(s.fheaders.begin()); }, -8},
      {"grid header of 129 words", [](gw::FileLayout& s) { s.parts[0].lenhdr = 131; }, -13},
      {"header shorter than columns and rows", [](gw::FileLayout& s) { s.parts[0].lenhdr = 1; }, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a fresh valid file for each case. The length 131 in the table leaves 129 after
    // the two words for columns and rows.
    auto s = gw::grid_file({grid_of("TMPK", gw::pack_none(field(false)))}, navb(), {});
    c.change(s);
    pd.write_bytes("n.grd", gw::build(s));
    int igdfln = 0, navsz = 0, ianlsz = 0, ihdrsz = 0, maxgrd = 0, iret = 0;
    std::array<float, GD_MXNAV> nav{};
    std::array<float, GD_MXANL> anl{};
    GD_OFIL(pd.at("n.grd"), false, false, igdfln, navsz, nav, ianlsz, anl, ihdrsz, maxgrd, iret);
    EXPECT_EQ(iret, c.ofil);
    const Opened o = open_grid(pd.at("n.grd"));
    // GD_OFIL gives the detailed reason, but GD_OPEN reports -2 for each of these cases and hands
    // out no access number.
    EXPECT_EQ(o.iret, -2);
    EXPECT_EQ(o.iacss, 0);
  }
}

// ---------------------------------------------------- texts and blocks

TEST(GdText, Levels) {
  struct Case {
    const char* text;
    int l1, l2, iret;
  };
  const Case cases[] = {
      {"500:1000", 500, 1000, 0}, {"500", 500, -1, 0},   {"abc", -1, -1, -2}, {"", -1, -1, -2},
      {"850:", 850, -1, 0},       {"0:x", 0, -1, -2},    {" 30 : 0", 30, 0, 0}, {"12.", 12, -1, 0},
  };
  for (const auto& c : cases) {
    // The outputs start at 7, a value that none of the cases expects, so one that GR_LEVL left
    // untouched would be noticed. In 0:x the first level is kept although the status is -2.
    int l1 = 7, l2 = 7, iret = 7;
    GR_LEVL(c.text, l1, l2, iret);
    EXPECT_EQ(iret, c.iret) << c.text;
    EXPECT_EQ(l1, c.l1) << c.text;
    EXPECT_EQ(l2, c.l2) << c.text;
  }
}

TEST(GdText, Times) {
  std::string g1, g2;
  int iret = 1;
  // A single time leaves the second text blank. The words FIRST and LAST are replaced by the two
  // limits passed in, and an empty part before the colon is refused with -1.
  GR_GTIM("240304/1200F006", "240304/1200F000", "240304/1200F048", g1, g2, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(g1, "240304/1200F006     ");
  EXPECT_EQ(g2, std::string(20, ' '));
  GR_GTIM("FIRST:LAST", "240304/1200F000", "240304/1200F048", g1, g2, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(g1, "240304/1200F000     ");
  EXPECT_EQ(g2, "240304/1200F048     ");
  GR_GTIM(":LAST", "240304/1200F000", "240304/1200F048", g1, g2, iret);
  EXPECT_EQ(iret, -1);
}

TEST(GdText, NavigationAndAnalysisBlocks) {
  std::vector<float> nav(256, 0.0f);
  const std::int32_t lcc = st_detail::pack4("LCC ");
  // The projection name lies as four characters in a float slot, so its bits are copied and not
  // converted.
  std::memcpy(&nav[1], &lcc, 4);
  nav[4] = 184.6f;
  nav[5] = 129.0f;
  std::string proj;
  int kx = 0, ky = 0, iret = 0;
  GR_RNAV(nav, proj, kx, ky, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(proj, "LCC ");
  // The size is rounded to the nearest integer: 184.6 gives 185, where cutting off would give 184.
  EXPECT_EQ(kx, 185);
  EXPECT_EQ(ky, 129);
  // Too few points, a NaN and a value beyond the range of a 32-bit int are all refused; the last
  // two could not be converted to int with a defined result.
  for (float bad : {2.0f, std::nanf(""), 3.0e9f}) {
    nav[5] = bad;
    GR_RNAV(nav, proj, kx, ky, iret);
    EXPECT_EQ(iret, -6) << bad;
  }
  float dn = 0, dx = 0, dy = 0;
  std::array<float, 4> gb{}, eb{}, db{};
  std::array<int, 4> ext{};
  // The first word selects the layout. Type 2 stores the four extents itself, followed by three
  // boxes of four values, and has no dx, which therefore comes back as -9999.
  const std::vector<float> a2{2, 0.5f, 2, 3, 4, 5, 11, -154, 62, -48, 10, -155, 63, -47, 9, -156, 64, -46};
  GR_RBAN(a2, dn, dx, dy, gb, eb, db, ext, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(dn, 0.5f);
  EXPECT_EQ(dx, -9999.0f);
  EXPECT_EQ(gb, (std::array<float, 4>{11, -154, 62, -48}));
  EXPECT_EQ(eb, (std::array<float, 4>{10, -155, 63, -47}));
  EXPECT_EQ(db, (std::array<float, 4>{9, -156, 64, -46}));
  EXPECT_EQ(ext, (std::array<int, 4>{2, 3, 4, 5}));
  const std::vector<float> a1{1, 0.5f, 2.0f, 1.0f, 0, 11, -154, 62, -48, 10, -158, 64, -46, 9, -156, 64, -46};
  GR_RBAN(a1, dn, dx, dy, gb, eb, db, ext, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(dx, 2.0f);
  EXPECT_EQ(dy, 1.0f);
  // For type 1 the extents equal the distance from the first box to the second in grid steps: (11
  // - 10) / 1, (158 - 154) / 2, (64 - 62) / 1 and (48 - 46) / 2.
  EXPECT_EQ(ext, (std::array<int, 4>{1, 2, 2, 1}));
  GR_RBAN(std::vector<float>{3.0f}, dn, dx, dy, gb, eb, db, ext, iret);
  EXPECT_EQ(iret, -10);
}

// ------------------------------------------------------------- damage

TEST(GdDamaged, MutatedGridFilesGiveAStatus) {
  zvtest::ProgDir pd;
  gd_reset();
  runlog_open(pd.at("ZORVANTIX.LOG"));
  int failed = 0, total = 0;
  for (bool big : {false, true}) {
    std::vector<Packed> want;
    const auto s = packings_file(big, want);
    gw::Layout lay;
    const auto words = gw::build_words(s, &lay);
    const auto good = gw::to_bytes(s, words);
    pd.write_bytes("g.grd", good);
    // The undamaged file must pass first, so that a later non-zero status can be put down to the
    // changed word.
    ASSERT_EQ(zvtest::gd_walk(pd.at("g.grd")), 0);
    // Every word of the pointer area and of the records set to hostile
    // values, and the file cut inside every record.
    const std::uint32_t hostile[] = {0u, 1u, 2u, 3u, 4u, 5u, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0x0000ffffu, 33u};
    // Collects 1-based word numbers: the five pointer words, one for each grid, and the first 12
    // words of each record. With five records that is 65 words, and 11 values each give 715 files
    // per byte order.
    std::vector<int> where;
    for (int k = 0; k < 5; ++k) where.push_back(lay.ptrs + k);
    for (std::size_t r = 0; r < lay.record_first.size(); ++r)
      for (int k = 0; k < 12; ++k) where.push_back(lay.record_first[r] + k);
    for (int w : where) {
      for (std::uint32_t h : hostile) {
        auto m = good;
        // Word numbers start at 1, so word w begins at byte (w - 1) * 4; the bytes are then
        // written in the order of the file.
        const auto at = static_cast<std::size_t>(w - 1) * 4;
        for (int b = 0; b < 4; ++b)
          m[at + static_cast<std::size_t>(b)] =
              static_cast<unsigned char>((h >> (8 * (big ? 3 - b : b))) & 0xff);
        pd.write_bytes("m.grd", m);
        const int st = zvtest::gd_walk(pd.at("m.grd"));
        ASSERT_GT(st, -1000) << "word " << w << " = " << h;
        ++total;
        if (st != 0) ++failed;
      }
    }
    for (std::size_t r = 0; r < lay.record_first.size(); ++r) {
      // Keeps the first four words of the record: its length, columns, rows and packing type.
      // Everything behind them is gone, including the later records. These files are not part of
      // the totals below.
      const auto cut = static_cast<std::size_t>(lay.record_first[r] + 3) * 4;
      pd.write_bytes("m.grd", std::vector<unsigned char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
      ASSERT_GT(zvtest::gd_walk(pd.at("m.grd")), -1000);
    }
  }
  runlog_close();
  // More than a quarter of the changes must be noticed, but not all can be, since some write a
  // value that is valid or already there.
  EXPECT_GT(failed, total / 4);
  EXPECT_GT(total, failed);
}

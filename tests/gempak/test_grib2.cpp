// GRIB2 unpacking: sections, templates, decoders and post-processing on
// messages built here, with eccodes as the reference where it reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/runlog.h"
#include "gempak/grib2.h"
#include "support/progdir.h"
#include "tests/gempak/grib2build.h"
#include "tests/gempak/grib2fixture.h"
#include "support/missing.h"

using namespace zv;
using namespace zvtest::g2b;

namespace {

// Results of one decode, with the text of its debug log for checks on the path taken and for
// failure messages.
struct Out {
  int iret = 0, nval = 0;
  std::vector<float> grid;
  std::string log;
};

// Gives each decode a fresh ProgDir and reads the log while pd is still in scope, so the text
// belongs to this call alone. The defaults mean no power-of-ten scaling and -9999 for missing
// points.
Out ugem(const Bytes& rec, int nx, int ny, int scan, int power = 0, float miss = -9999.0f) {
  zvtest::ProgDir pd;
  Out o;
  gb2_ugem(rec, power, miss, nx, ny, scan, o.nval, o.grid, o.iret);
  o.log = pd.read_text("ZORVANTIX-C.TXT");
  return o;
}

// Builds a record with simple packing from the integers given. The count in section 5 is the
// number of packed values, which with a bit map is smaller than nx x ny; the default section 6
// value of 255 says that there is no bit map. The empty second entry stands for an absent section
// 2.
Bytes simple_record(int nx, int ny, int scan, const std::vector<std::uint32_t>& ints, float R, int E, int D, int nbits,
                    const Bytes& s6 = sec6(255)) {
  const auto n = static_cast<std::int64_t>(ints.size());
  return record({sec1(), {}, sec3_latlon(nx, ny, scan), sec4_0(), sec5(n, 0, R, E, D, nbits, {{0, 1}}), s6,
                 sec7(pack_ints(ints, nbits))});
}

// Converts modulo 2^64, so that a template entry can be compared as an unsigned number.
std::uint64_t bits_of(std::int64_t v) { return static_cast<std::uint64_t>(v); }

}  // namespace

// ------------------------------------------------------------ numbers

TEST(Grib2Numbers, IeeeWords) {
  // Infinities and NaN have no usable grid value and become plus or minus 1.0E37, while the
  // smallest subnormal word, 0x00000001, has to survive without being flushed to zero.
  const struct {
    std::uint32_t w;
    float want;
  } cases[] = {{0x7f800000u, 1.0E37f}, {0xff800000u, -1.0E37f}, {0x7fc00000u, 1.0E37f}, {0u, 0.0f},
               {0x3f800000u, 1.0f},    {0xc0490fdbu, -3.14159274f}, {0x00000001u, 1.40129846e-45f}};
  for (const auto& c : cases) EXPECT_EQ(g2_ieee1(c.w), c.want) << std::hex << c.w;
}

TEST(Grib2Numbers, BitsAndPowers) {
  const Bytes b{0xab, 0xcd, 0xef, 0x12, 0x34};
  std::uint32_t v[3];
  // Starting 4 bits in skips the digit a, and two 12-bit fields then give bcd and ef1. The fields
  // cross byte boundaries, which is the point of the case.
  ASSERT_TRUE(g2_bits(b, 4, 12, 2, v));
  EXPECT_EQ(v[0], 0xbcdu);
  EXPECT_EQ(v[1], 0xef1u);
  // 8 + 32 = 40 bits is exactly the length of the five bytes, so this is the last read that fits.
  ASSERT_TRUE(g2_bits(b, 8, 32, 1, v));
  EXPECT_EQ(v[0], 0xcdef1234u);
  EXPECT_FALSE(g2_bits(b, 9, 32, 1, v));  // one bit past the end
  EXPECT_FALSE(g2_bits(b, 0, 33, 1, v));  // wider than 32
  EXPECT_EQ(g2_ipow(2.0, 10), 1024.0);
  EXPECT_DOUBLE_EQ(g2_ipow(10.0, -2), 0.01);
  EXPECT_EQ(g2_ipow(3.0, 0), 1.0);
}

TEST(Grib2Templates, EveryTableRowHasItsWidths) {
  // The range goes past 65535, the largest number a two-octet template field can hold, so numbers
  // outside the tables are asked for as well and have to give an empty result or a consistent row.
  for (int t = 0; t < 70000; ++t) {
    for (auto get : {getgridtemplate, getpdstemplate, getdrstemplate}) {
      const auto d = get(t);
      if (d) {
        EXPECT_EQ(static_cast<int>(d->map.size()), d->maplen) << d->type << "." << t;
      }
    }
  }
  int n3 = 0, n4 = 0, n5 = 0;
  for (int t = 0; t < 70000; ++t) {
    n3 += getgridtemplate(t).has_value();
    n4 += getpdstemplate(t).has_value();
    n5 += getdrstemplate(t).has_value();
  }
  // Exact table sizes: adding or dropping a template means changing the number here, which catches
  // a row lost by accident.
  EXPECT_EQ(n3, 26);
  EXPECT_EQ(n4, 39);
  EXPECT_EQ(n5, 10);
}

// ------------------------------------------------------------ sections

TEST(Grib2Sections, Grid30WithoutListSignedLatitudes) {
  const Bytes s = sec3_latlon(4, 3, 0, {}, -45000000, 0x80000010u);
  std::array<std::int64_t, 5> igds;
  std::vector<std::int64_t> tmpl, list;
  std::uint64_t of = 0;
  ASSERT_EQ(g2_unpack3(G2Log(), s, of, igds, tmpl, list), 0);
  EXPECT_EQ(tmpl.size(), 19u);
  EXPECT_TRUE(list.empty());
  // The number of points, 4 x 3.
  EXPECT_EQ(igds[1], 12);
  EXPECT_EQ(tmpl[11], -45000000);                    // latitude with its first bit set: negative
  EXPECT_EQ(tmpl[12], bits_of(0x80000010u));         // longitude: unsigned
  // Scanning mode 0 runs the rows southward, so the third row lies 2000000 below the first
  // latitude of -45000000.
  EXPECT_EQ(tmpl[14], -47000000);
  // The offset counts bits. Its end value shows that the section was consumed exactly, which the
  // reading of whatever follows depends on.
  EXPECT_EQ(of, s.size() * 8);
}

TEST(Grib2Sections, GridTemplateNumbers) {
  std::array<std::int64_t, 5> igds;
  std::vector<std::int64_t> tmpl, list;
  std::uint64_t of = 0;
  // 65535: no template.
  Bytes b{0};
  // The body is written by hand in section order: one octet for the source of the grid definition,
  // four for the number of points, two describing the optional list, and two for the template
  // number.
  put(b, 0, 4);
  b.push_back(0);
  b.push_back(0);
  put(b, 65535, 2);
  EXPECT_EQ(g2_unpack3(G2Log(), section(3, b), of, igds, tmpl, list), 0);
  EXPECT_TRUE(tmpl.empty());
  // 3.65: not in the table.
  b[b.size() - 1] = 65;
  // The template number is the last two octets, high octet first, so 65535 becomes 65 once both
  // are replaced.
  b[b.size() - 2] = 0;
  testing::internal::CaptureStdout();
  // The unpackers move the offset forward, so it has to go back to 0 before each new section.
  of = 0;
  EXPECT_EQ(g2_unpack3(G2Log(), section(3, b), of, igds, tmpl, list), 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "getgridtemplate: GDT Template 3.65 not defined.\n");
  // 3.120 with 360 radials: 7 + 720 entries.
  Bytes r{0};
  put(r, 360 * 10, 4);
  r.push_back(0);
  r.push_back(0);
  put(r, 120, 2);
  put(r, 10, 4);   // points per radial
  put(r, 360, 4);  // radials
  puts(r, 40000000, 4);
  put(r, 100000, 4);
  put(r, 1000, 4);
  put(r, 1000, 4);
  r.push_back(64);
  // Each radial adds two entries to the 7 fixed ones, an unsigned and a signed two-octet number,
  // so the template grows with a count held inside the section itself.
  for (int k = 0; k < 360; ++k) {
    put(r, static_cast<std::uint64_t>(k * 100), 2);
    puts(r, -5, 2);
  }
  of = 0;
  ASSERT_EQ(g2_unpack3(G2Log(), section(3, r), of, igds, tmpl, list), 0);
  ASSERT_EQ(tmpl.size(), 727u);
  // Index 7 + 2 x 359 = 725 is the first entry of the last radial, 359 x 100 = 35900; its signed
  // partner at 726 ends the list.
  EXPECT_EQ(tmpl[7 + 2 * 359], 35900);
  EXPECT_EQ(tmpl[7 + 2 * 359 + 1], -5);
  // The radial count larger than the section can hold: damaged.
  Bytes big = r;
  // Octet 13 of the body is the high octet of the radial count: 9 octets come before the template,
  // and 4 more hold the points per radial. The count goes from 0x00000168 to 0x7f000168, which has
  // to be refused before entries are read for it.
  big[13] = 0x7f;
  of = 0;
  EXPECT_EQ(g2_unpack3(G2Log(), section(3, big), of, igds, tmpl, list), G2_DAMAGED);
}

TEST(Grib2Sections, QuasiRegularList) {
  const Bytes s = sec3_latlon(5, 3, 64, {3, 5, 4});
  std::array<std::int64_t, 5> igds;
  std::vector<std::int64_t> tmpl, list;
  std::uint64_t of = 0;
  ASSERT_EQ(g2_unpack3(G2Log(), s, of, igds, tmpl, list), 0);
  EXPECT_EQ(list, (std::vector<std::int64_t>{3, 5, 4}));
  // The number of points is the sum of the row lengths, 3 + 5 + 4 = 12, and not 5 x 3 = 15.
  EXPECT_EQ(igds[1], 12);
}

namespace {
// A product section of template tpl with the given entries (octets as the
// table gives them), the count entry already set.
Bytes sec4_of(int tpl, const std::vector<std::int64_t>& vals) {
  // The fixed widths come from the table, and g2_extend derives the widths of the repeated entries
  // from the counts in vals. A count that does not match the length of vals therefore changes the
  // layout of the section.
  auto t = getpdstemplate(tpl);
  Bytes b;
  // Number of coordinate values after the template: none.
  put(b, 0, 2);
  put(b, static_cast<std::uint64_t>(tpl), 2);
  t->needext = false;
  std::vector<int> widths = t->map;
  auto full = *getpdstemplate(tpl);
  g2_extend(full, vals, 1 << 20);
  widths.insert(widths.end(), full.ext.begin(), full.ext.end());
  for (std::size_t k = 0; k < widths.size(); ++k) {
    // Entries beyond the end of vals are written as 0.
    const std::int64_t v = k < vals.size() ? vals[k] : 0;
    // A negative width marks a signed entry of that many octets, so -4 is written as four octets
    // with a sign.
    if (widths[k] < 0) puts(b, v, -widths[k]);
    else put(b, static_cast<std::uint64_t>(v), widths[k]);
  }
  return section(4, b);
}
}  // namespace

TEST(Grib2Sections, ProductTemplatesWithTimeRangesAndBands) {
  const struct {
    // count_entry is numbered from 1. The expected lengths follow from the repeated block: 4.8 has
    // 29 entries with one time range and 6 more for each further one, so three give 29 + 12 = 41;
    // 4.32 has 10 + 2 x 5 = 20 and 4.30 has 5 + 3 x 5 = 20.
    int tpl, count_entry, count, want;
  } cases[] = {{8, 22, 1, 29}, {8, 22, 3, 41}, {32, 10, 2, 20}, {30, 5, 3, 20}, {13, 38, 1, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tpl) + " with " + std::to_string(c.count));
    // The other entries are all 1, a value that fits any width.
    std::vector<std::int64_t> vals(static_cast<std::size_t>(c.want), 1);
    vals[static_cast<std::size_t>(c.count_entry - 1)] = c.count;
    if (c.tpl == 13) vals[26] = 0;  // no forecasts in the cluster list
    int num = 0;
    std::vector<std::int64_t> tmpl;
    std::vector<float> coord;
    std::uint64_t of = 0;
    ASSERT_EQ(g2_unpack4(G2Log(), sec4_of(c.tpl, vals), of, num, tmpl, coord), 0);
    EXPECT_EQ(num, c.tpl);
    EXPECT_EQ(static_cast<int>(tmpl.size()), c.want);
  }
  // 4.13 with a count of time ranges of 0 is damaged.
  std::vector<std::int64_t> v(45, 1);
  // Entry 38, the same count of time ranges that the table above sets to 1.
  v[37] = 0;
  v[26] = 0;
  auto t = getpdstemplate(13);
  Bytes b;
  put(b, 0, 2);
  put(b, 13, 2);
  // Writes just the fixed entries, since a count of 0 leaves no repeated entries to follow them.
  for (std::size_t k = 0; k < t->map.size(); ++k) {
    if (t->map[k] < 0) puts(b, v[k], -t->map[k]);
    else put(b, static_cast<std::uint64_t>(v[k]), t->map[k]);
  }
  int num = 0;
  std::vector<std::int64_t> tmpl;
  std::vector<float> coord;
  std::uint64_t of = 0;
  EXPECT_EQ(g2_unpack4(G2Log(), section(4, b), of, num, tmpl, coord), G2_DAMAGED);
}

TEST(Grib2Sections, BitMapAndDataRepresentation) {
  int ib = 0;
  std::vector<unsigned char> bm;
  std::uint64_t of = 0;
  EXPECT_EQ(g2_unpack6(G2Log(), sec6(255), of, 10, ib, bm), 0);
  EXPECT_EQ(ib, 255);
  EXPECT_TRUE(bm.empty());
  of = 0;
  const std::vector<int> bits{1, 0, 1, 1, 0, 0, 1, 0, 1, 1};
  EXPECT_EQ(g2_unpack6(G2Log(), sec6(0, bits), of, 10, ib, bm), 0);
  EXPECT_EQ(ib, 0);
  // The bit map is returned unpacked, one element per grid point, in the order of the bits.
  EXPECT_EQ(std::vector<int>(bm.begin(), bm.end()), bits);
  of = 0;
  // Ten bits are stored in two octets, which leaves 16 bits to read, so 17 is the smallest number
  // of points that cannot be met.
  EXPECT_EQ(g2_unpack6(G2Log(), sec6(0, bits), of, 17, ib, bm), G2_DAMAGED);  // more points than bits
  // 5.1 is not in the table: code 7 and its message.
  std::int64_t nd = 0;
  int num = 0;
  std::vector<std::int64_t> tmpl;
  of = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(g2_unpack5(G2Log(), sec5(4, 1, 0.0f, 0, 0, 8), of, nd, num, tmpl), 7);
  // The message goes to standard output rather than to the log, which is why the output is
  // captured.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "getdrstemplate: DRS Template 5.1 not defined.\n");
}

// ------------------------------------------------------------ decoders

TEST(Grib2Decode, SimplePackingAndZeroBits) {
  // R = 273, D = 1, packed 0 and 10: 27.3 and 28.3.
  auto o = ugem(simple_record(2, 1, 64, {0, 10}, 273.0f, 0, 1, 8), 2, 1, 64);
  ASSERT_EQ(o.iret, 0);
  EXPECT_FLOAT_EQ(o.grid[0], 27.3f);
  EXPECT_FLOAT_EQ(o.grid[1], 28.3f);
  // 0 bits, R = 5, D = 1: 5.0 everywhere.
  o = ugem(simple_record(3, 2, 64, std::vector<std::uint32_t>(6, 0), 5.0f, 0, 1, 0), 3, 2, 64);
  ASSERT_EQ(o.iret, 0);
  // With 0 data bits the decimal scale is not applied: the result is 5.0 and not 5.0 / 10 = 0.5.
  EXPECT_EQ(o.grid, std::vector<float>(6, 5.0f));
  EXPECT_EQ(o.nval, 6);
}

// Both decodes share one ProgDir, unlike those made through ugem, so that the second meets the log
// left by the first.
TEST(Grib2Decode, DebugLogHoldsTheLastDecode) {
  zvtest::ProgDir pd;
  int nval = 0, iret = 0;
  std::vector<float> g;
  gb2_ugem(simple_record(2, 1, 64, {0, 10}, 273.0f, 0, 1, 8), 0, -9999.0f, 2, 1, 64, nval, g, iret);
  const std::string first = pd.read_text("ZORVANTIX-C.TXT");
  EXPECT_NE(first.find("g2_unpack7 start: idrsnum =  0\n"), std::string::npos);
  // Second call: a 5.51 record on a latitude-longitude grid.
  const Bytes rec = record({sec1(), {}, sec3_latlon(2, 1, 64), sec4_0(),
                            sec5(2, 51, 0.0f, 0, 0, 8, {{0, -4}, {1, 2}, {1, 2}, {1, 2}, {2, 4}, {1, 1}}), sec6(255),
                            sec7(Bytes(16, 0))});
  gb2_ugem(rec, 0, -9999.0f, 2, 1, 64, nval, g, iret);
  // The caller sees -31 for a failure in any section tried in these tests; the cause is told by
  // the jerr value in the log, here 5.
  EXPECT_EQ(iret, -31);
  const std::string second = pd.read_text("ZORVANTIX-C.TXT");
  // The whole text is compared, so anything left over from the first decode, such as its line for
  // template 0, would fail the test. The order of the lines also fixes the order in which the
  // sections are unpacked.
  EXPECT_EQ(second,
            "gb2_ugem start 1: 0\n"
            "gb2_ugem: calling unpack routines...\n"
            "gb2_ugem: call g2_unpack1 \n"
            "gb2_ugem: call g2_unpack3 \n"
            "gb2_ugem: g2_unpack3 WORKED!!!\n"
            "gb2_ugem: call g2_unpack4 \n"
            "gb2_ugem: call g2_unpack5 \n"
            "gb2_ugem: call g2_unpack6 \n"
            "gb2_ugem: call g2_unpack7 \n"
            "g2_unpack7 start: idrsnum =  51\n"
            "g2_unpack7: Cannot use GDT 3.0 to unpack Data Section 5.51.\n"
            "Could not unpack grib2 sections [jerr = 5]\n");
}

TEST(Grib2Decode, BitMapScalingAndSectionTwoAbsent) {
  // 2 x 2 grid, bit map 1 0 1 1, three values 1.5, 2.5, -9999 held as data.
  const Bytes rec =
      record({sec1(), {}, sec3_latlon(2, 2, 64), sec4_0(),
              sec5(3, 0, 1.5f, 0, 0, 16, {{0, 1}}), sec6(0, {1, 0, 1, 1}), sec7(pack_ints({0, 1, 0}, 16))});
  auto o = ugem(rec, 2, 2, 64, 2);
  ASSERT_EQ(o.iret, 0);
  // Packed 0, 1, 0 on a reference of 1.5 give 1.5, 2.5, 1.5, and power 2 multiplies them by 100.
  // The bit map places them on points 0, 2 and 3; point 1 gets the missing value, which is not
  // scaled.
  EXPECT_EQ(o.grid, (std::vector<float>{150.0f, -9999.0f, 250.0f, 150.0f}));
  EXPECT_NE(o.log.find("gb2_ugem: has a bit mask ndata 3 npoints 4 rmsval -9999.000000\n"), std::string::npos);
}

TEST(Grib2Decode, ScanningModes) {
  // The output runs west to east from the southernmost row whatever the message order. In the
  // mode, 128 reverses the points in a row, 64 puts the south row first, 32 stores columns instead
  // of rows and 16 reverses every second row. Mode 16 shows two steps: 1 2 / 4 3 becomes 1 2 / 3 4
  // when the second row is turned, and the north-first rows are then swapped to 3 4 1 2.
  const struct {
    int scan;
    std::vector<std::uint32_t> in;
    std::vector<float> want;
  } cases[] = {{0, {1, 2, 3, 4}, {3, 4, 1, 2}},
               {64, {1, 2, 3, 4}, {1, 2, 3, 4}},
               {192, {1, 2, 3, 4}, {2, 1, 4, 3}},
               {16, {1, 2, 4, 3}, {3, 4, 1, 2}},
               {128, {1, 2, 3, 4}, {4, 3, 2, 1}},
               {96, {1, 2, 3, 4}, {1, 3, 2, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan);
    const auto o = ugem(simple_record(2, 2, c.scan, c.in, 0.0f, 0, 0, 8), 2, 2, c.scan);
    ASSERT_EQ(o.iret, 0);
    // Whole numbers with no scaling are exact as floats, so the grids can be compared for
    // equality.
    EXPECT_EQ(o.grid, c.want);
  }
}

TEST(Grib2Decode, QuasiRegularRows) {
  // One row of 10, 20, 30 to 5 columns.
  std::vector<double> w{1.0, 0.75, 0.5, 0.25, 0.0};
  const float row[3] = {10, 20, 30};
  float out[5];
  // The weights fall evenly from 1 to 0 across the five columns. Column d lies at input position d
  // x 2 / 4, so column 1 is at 0.5, halfway between 10 and 20, and gives 15; the first and last
  // columns meet the end points exactly.
  g2_rowlin(row, 3, out, 5, w);
  EXPECT_EQ(std::vector<float>(out, out + 5), (std::vector<float>{10, 15, 20, 25, 30}));
  // Three rows of 3, 5 and 2 points to 5 x 5: rows 0, 2, 4 are the rows
  // expanded, rows 1 and 3 the means of their neighbours.
  const std::vector<std::int64_t> list{3, 5, 2};
  const std::vector<float> in{10, 20, 30, 1, 2, 3, 4, 5, 100, 200};
  std::vector<float> o;
  // The input holds the rows end to end, 3 + 5 + 2 = 10 values, and the list is what tells where
  // each row starts.
  ASSERT_TRUE(g2_rowexpand(list, in, 5, 5, o));
  const std::vector<float> r0{10, 15, 20, 25, 30}, r2{1, 2, 3, 4, 5}, r4{100, 125, 150, 175, 200};
  // Offsets 0, 10 and 20 are output rows 0, 2 and 4 of five columns each; 5 and 15 are the rows
  // between them.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(o[static_cast<std::size_t>(i)], r0[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(o[static_cast<std::size_t>(10 + i)], r2[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(o[static_cast<std::size_t>(20 + i)], r4[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(o[static_cast<std::size_t>(5 + i)], (r0[static_cast<std::size_t>(i)] + r2[static_cast<std::size_t>(i)]) / 2);
    EXPECT_FLOAT_EQ(o[static_cast<std::size_t>(15 + i)], (r2[static_cast<std::size_t>(i)] + r4[static_cast<std::size_t>(i)]) / 2);
  }
  // Fewer than two output columns or rows: refused.
  EXPECT_FALSE(g2_rowexpand(list, in, 1, 5, o));
  EXPECT_FALSE(g2_rowexpand(list, in, 5, 1, o));
  // Through a whole record: quasi-regular rows of 3, 5 and 4 points.
  std::vector<std::uint32_t> ints{0, 1, 2, 10, 11, 12, 13, 14, 20, 21, 22, 23};
  const Bytes rec = record({sec1(), {}, sec3_latlon(5, 3, 64, {3, 5, 4}), sec4_0(),
                            sec5(12, 0, 0.0f, 0, 0, 8, {{0, 1}}), sec6(255), sec7(pack_ints(ints, 8))});
  auto r = ugem(rec, 5, 3, 64);
  ASSERT_EQ(r.iret, 0);
  // Row 0 holds 0, 1, 2, so its second column is 0.5. Three rows in and three out leave nothing to
  // average between rows, so points 9 and 14 are simply the last values of the second and third
  // rows, 14 and 23.
  EXPECT_FLOAT_EQ(r.grid[1], 0.5f);
  EXPECT_FLOAT_EQ(r.grid[9], 14.0f);
  EXPECT_FLOAT_EQ(r.grid[14], 23.0f);
  EXPECT_EQ(ugem(rec, 1, 3, 64).iret, -31);  // one column: cannot expand
}

// Complex packing with missing-value management 1, built here: two groups,
// the second one wholly missing through its reference.
TEST(Grib2Decode, ComplexPackingWithMissingManagement) {
  const Bytes rec =
      record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), sec5_complex(2), sec6(255), sec7(complex_data())});
  auto r = ugem(rec, 3, 2, 64);
  ASSERT_EQ(r.iret, 0) << r.log;
  // The first group covers four points and has one missing value of its own at point 2; the last
  // group is the remaining two points. Missing points come out as the caller's -9999 and not as
  // the 9999 that the message uses.
  EXPECT_EQ(r.grid, (std::vector<float>{13.0f, 14.0f, -9999.0f, 15.0f, -9999.0f, -9999.0f}));
  EXPECT_NE(r.log.find("gb2_ugem: missing value management 9999.000000 0.000000\n"), std::string::npos);
  EXPECT_NE(r.log.find("comunpack start: \n"), std::string::npos);
}

// Complex packing with spatial differencing of order 0 and no extra
// descriptors, as eccodes writes it when it repacks a field, is complex
// packing without differencing: the same data decode as 5.2 gives them.
// Order 0 with extra descriptors, or an order above 2, is damaged.
TEST(Grib2Decode, SpatialDifferencingOfOrderZeroIsComplexPacking) {
  // The entries of complex packing followed by two more, the order of differencing and the number
  // of octets in each extra descriptor. Keeping the rest equal to the 5.2 section lets the two
  // decodes be compared directly.
  auto s5 = [](int order, int nbytes) {
    return sec5(6, 3, 10.0f, 0, 0, 4,
                {{0, 1}, {1, 1}, {1, 1}, {0x461c3c00, 4}, {0, 4}, {2, 4}, {0, 1}, {4, 1}, {1, 4}, {1, 1}, {2, 4}, {4, 1},
                 {order, 1}, {nbytes, 1}});
  };
  const auto plain = ugem(record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), sec5_complex(2), sec6(255),
                                  sec7(complex_data())}),
                          3, 2, 64);
  const auto order0 = ugem(record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), s5(0, 0), sec6(255),
                                   sec7(complex_data())}),
                           3, 2, 64);
  ASSERT_EQ(plain.iret, 0) << plain.log;
  ASSERT_EQ(order0.iret, 0) << order0.log;
  EXPECT_EQ(order0.grid, plain.grid);
  // Extra descriptors stand in front of the group data in section 7, so the damaged cases get
  // three octets there before the usual data.
  Bytes d{0x01, 0x02, 0x01};
  const Bytes cd = complex_data();
  d.insert(d.end(), cd.begin(), cd.end());
  for (auto [order, nbytes] : {std::pair{0, 1}, std::pair{3, 1}}) {
    const auto bad = ugem(record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), s5(order, nbytes), sec6(255), sec7(d)}),
                          3, 2, 64);
    EXPECT_EQ(bad.iret, -31) << order;
    EXPECT_NE(bad.log.find("Could not unpack grib2 sections [jerr = 7]"), std::string::npos) << bad.log;
  }
}

// Code streams that do not decode are failures, never constant fields.
TEST(Grib2Decode, BrokenCodeStreamsFail) {
  // Templates 5.40 and 5.41 carry JPEG 2000 and PNG streams. Forty octets of 0x5a are neither, and
  // the 12-bit depth keeps the record off the path for 0-bit constant fields.
  for (int tpl : {40, 41}) {
    SCOPED_TRACE(tpl);
    const Bytes s5 = tpl == 40 ? sec5(4, 40, 100.0f, 0, 2, 12, {{0, 1}, {0, 1}, {255, 1}})
                               : sec5(4, 41, 100.0f, 0, 2, 12, {{0, 1}});
    const Bytes rec = record({sec1(), {}, sec3_latlon(2, 2, 64), sec4_0(), s5, sec6(255), sec7(Bytes(40, 0x5a))});
    auto r = ugem(rec, 2, 2, 64);
    EXPECT_EQ(r.iret, -31);
    EXPECT_NE(r.log.find("Could not unpack grib2 sections [jerr = 7]"), std::string::npos) << r.log;
  }
  // 5.4 stays refused: code 4.
  const Bytes rec = record({sec1(), {}, sec3_latlon(2, 2, 64), sec4_0(), section(5, [] {
                              Bytes b;
                              // Four data points, template number 4, then the single octet of that
                              // template.
                              put(b, 4, 4);
                              put(b, 4, 2);
                              b.push_back(1);
                              return b;
                            }()),
                            sec6(255), sec7(Bytes(16, 0))});
  auto r = ugem(rec, 2, 2, 64);
  EXPECT_EQ(r.iret, -31);
  EXPECT_NE(r.log.find("Data Representation Template 5.4 not yet implemented.\n"), std::string::npos);
  // A template without a decoder ends with code 4, apart from the 7 given above for a stream that
  // fails to decode.
  EXPECT_NE(r.log.find("Could not unpack grib2 sections [jerr = 4]"), std::string::npos);
}

// 0-bit fields with R and D both non-zero in 5.0, 5.40 and 5.41: R
// everywhere, as eccodes reads the same messages.
TEST(Grib2Decode, ZeroBitFieldsAgreeWithEccodes) {
  if (!zvtest::have_program("grib_get_data")) ZV_SKIP_MISSING() << "eccodes tools not installed";
  zvtest::ProgDir pd;
  const struct {
    int tpl;
    Bytes s5;
  } cases[] = {{0, sec5(6, 0, 5.0f, 1, 1, 0, {{0, 1}})},
               {40, sec5(6, 40, 5.0f, 1, 1, 0, {{0, 1}, {0, 1}, {255, 1}})},
               {41, sec5(6, 41, 5.0f, 1, 1, 0, {{0, 1}})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tpl);
    // The same sections serve both readers: message makes a GRIB2 file of them for eccodes, and
    // record, which also takes a place for section 2, makes the input of gb2_ugem.
    const std::vector<Bytes> secs{sec1(), sec3_latlon(3, 2, 0), sec4_0(), c.s5, sec6(255), sec7({})};
    pd.write_bytes("z.grib2", message(secs));
    const auto ref = zvtest::grib_get_data_fields(pd.at("z.grib2"), pd.path());
    ASSERT_EQ(ref.size(), 1u);
    ASSERT_EQ(ref[0].val.size(), 6u);
    const auto o = ugem(record({secs[0], {}, secs[1], secs[2], secs[3], secs[4], secs[5]}), 3, 2, 0);
    ASSERT_EQ(o.iret, 0);
    // No reordering of rows is needed, since the field is constant.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(o.grid[k], static_cast<float>(ref[0].val[k]));
    EXPECT_EQ(o.grid[0], 5.0f);
  }
}

// Simple packing with a reference value, a binary and a decimal scale, as
// precipitation and most fields come: each value is the float nearest
// eccodes' decode of it, Y = (R + X 2^E) / 10^D, and a point whose X 2^E
// cancels R is 0.
TEST(Grib2Decode, ScaledValuesAreTheNearestFloatsOfEccodesDecode) {
  if (!zvtest::have_program("grib_get_data")) ZV_SKIP_MISSING() << "eccodes tools not installed";
  zvtest::ProgDir pd;
  const struct {
    float R;
    int E, D;
  } cases[] = {{0.0f, 0, 4}, {0.0f, 0, 1}, {-6.0f, 1, 4}, {3.0f, -3, 5}, {271.539f, -9, 0}, {12345.0f, 2, 2}};
  constexpr int NX = 40, NY = 25, BITS = 16;
  std::vector<std::uint32_t> x(NX * NY);
  // Every fifth value is reduced to 0 to 15 and the others spread over the full 16 bits, so
  // results close to the reference value are tested beside large ones.
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<std::uint32_t>((k * 7919 + k * k * 13) % 65536 % (k % 5 == 0 ? 16 : 65536));
  for (const auto& c : cases) {
    SCOPED_TRACE("R " + std::to_string(c.R) + " E " + std::to_string(c.E) + " D " + std::to_string(c.D));
    std::vector<std::uint32_t> v = x;
    if (c.R < 0) v[3] = 3;  // X 2^E = 6 = -R: 0
    const std::vector<Bytes> secs{sec1(), sec3_latlon(NX, NY, 0), sec4_0(), sec5(NX * NY, 0, c.R, c.E, c.D, BITS, {{0, 1}}),
                                  sec6(255), sec7(pack_ints(v, BITS))};
    pd.write_bytes("s.grib2", message(secs));
    // Seventeen significant digits preserve a double exactly, so the cast to float below is the
    // one rounding applied to the eccodes value. Fewer digits could tip a value to the
    // neighbouring float.
    const auto ref = zvtest::grib_get_data_fields(pd.at("s.grib2"), pd.path(), "", "%.17g");
    ASSERT_EQ(ref.size(), 1u);
    ASSERT_EQ(ref[0].val.size(), v.size());
    const auto o = ugem(record({secs[0], {}, secs[1], secs[2], secs[3], secs[4], secs[5]}), NX, NY, 0);
    ASSERT_EQ(o.iret, 0);
    ASSERT_EQ(o.grid.size(), v.size());
    // (the grid runs from the south-west corner, the message from the north-west)
    int off = 0;
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i)
        off += o.grid[static_cast<std::size_t>(j * NX + i)] != static_cast<float>(ref[0].val[zvtest::scan_index(NX, NY, 0, i, j)]);
    EXPECT_EQ(off, 0) << "values not the float nearest eccodes' decode";
    if (c.R < 0) {
      // The message starts with the north row, which is grid row 24, so message point 3 is grid
      // point 24 x 40 + 3 = 963.
      EXPECT_EQ(o.grid[static_cast<std::size_t>((NY - 1) * NX + 3)], 0.0f);  // message point 3
    }
  }
}

// Run log: the five lines around the call and the status.
TEST(Grib2Decode, RunLogLines) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  int nval = 0, iret = 0;
  std::vector<float> g;
  // The record is a length word of 9 with no octets after it, so the decode has to stop at the
  // first section.
  DP_UGB2(Bytes{0, 0, 0, 9}, 0, 2, 2, 64, -9999.0f, nval, g, iret);
  // The log is closed before it is read back, so that its lines are in the file by then.
  runlog_close();
  EXPECT_EQ(iret, -31);
  const std::string stars(52, '*');
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find(" " + stars + "\n " + stars + "\n DP_UGB2: NEED TO CALL gb2_ugem\n " + stars + "\n " + stars + "\n"),
            std::string::npos);
  EXPECT_NE(log.find(" DP_UGB2: gb2_ugem: iret =          -31\n"), std::string::npos) << log;
  EXPECT_NE(log.find("runs past the end of the record"), std::string::npos) << log;
}

// Spectral complex packing (5.51) of eccodes' spherical-harmonics sample,
// coefficient by coefficient against grib_get_data.
TEST(Grib2Decode, SpectralComplexAgainstEccodes) {
  const std::string sample = "/usr/share/eccodes/samples/sh_sfc_grib2.tmpl";
  if (!zvtest::have_program("grib_get_data") || !std::filesystem::exists(sample))
    ZV_SKIP_MISSING() << "eccodes tools or samples not installed";
  zvtest::ProgDir pd;
  const Bytes msg = zvtest::slurp_file(sample);
  std::vector<zvtest::gw::Grib2Field> fields;
  ASSERT_TRUE(zvtest::gw::cut_grib2(msg, fields));
  ASSERT_EQ(fields.size(), 1u);
  const auto ref = zvtest::grib_get_data_fields(sample, pd.path());
  ASSERT_EQ(ref.size(), 0u);  // spectral fields print values without positions
  const std::string out = pd.path() + "/sh.txt";
  // The helper returns no fields for this message, so the program is run directly and its list of
  // values is read from a file.
  ASSERT_EQ(std::system(("grib_get_data -F %.10g '" + sample + "' > '" + out + "'").c_str()), 0);
  std::vector<double> want;
  {
    std::ifstream in(out);
    std::string w;
    while (in >> w)
      if (w != "Value") want.push_back(std::strtod(w.c_str(), nullptr));
  }
  // 64 x 65 / 2 = 2080 coefficients, each with a real and an imaginary part, make 4160 numbers.
  ASSERT_EQ(want.size(), 4160u);
  Bytes rec;
  // Each section is written as a four-octet length and its content. The length does not count its
  // own four octets, and an absent section adds just a length of 0.
  for (int k = 1; k <= 7; ++k) {
    const auto& s = fields[0].sec[static_cast<std::size_t>(k)];
    put(rec, s.size(), 4);
    rec.insert(rec.end(), s.begin(), s.end());
  }
  // The coefficients are passed as one row of 4160 points with mode 64, an order that needs no
  // rearranging, so index k means the same number on both sides.
  const auto o = ugem(rec, 4160, 1, 64);
  ASSERT_EQ(o.iret, 0) << o.log;
  // The tolerance is half a packing step taken from section 5, plus a relative part for float
  // precision and the ten printed digits, plus a small absolute part for coefficients near zero.
  const double hs = zvtest::half_step(fields[0].sec[5]);
  for (std::size_t k = 0; k < want.size(); ++k)
    ASSERT_NEAR(o.grid[k], want[k], hs + 1e-6 * std::fabs(want[k]) + 1e-6) << k;
}

// A quasi-regular grid written here and read by eccodes: where an output
// row or column falls exactly on an input row or point, the expanded field
// holds the value eccodes gives for that point; between points it lies
// between its neighbours.
TEST(Grib2Decode, QuasiRegularAgainstEccodes) {
  if (!zvtest::have_program("grib_get_data")) ZV_SKIP_MISSING() << "eccodes tools not installed";
  zvtest::ProgDir pd;
  const std::vector<int> rows{5, 9, 13, 9, 5};
  std::vector<std::uint32_t> ints;
  // Values rise by 7 along a row and by 100 from row to row. The longest row reaches 7 x 12 = 84,
  // so rows do not overlap, and the steady rise is what makes the strict comparisons below valid.
  for (int r = 0; r < 5; ++r)
    for (int i = 0; i < rows[static_cast<std::size_t>(r)]; ++i) ints.push_back(static_cast<std::uint32_t>(100 * r + 7 * i));
  const std::vector<Bytes> secs{sec1(), sec3_latlon(13, 5, 0, rows), sec4_0(),
                                sec5(static_cast<std::int64_t>(ints.size()), 0, 0.0f, 0, 0, 12, {{0, 1}}), sec6(255),
                                sec7(pack_ints(ints, 12))};
  pd.write_bytes("q.grib2", message(secs));
  const auto ref = zvtest::grib_get_data_fields(pd.at("q.grib2"), pd.path());
  ASSERT_EQ(ref.size(), 1u);
  ASSERT_EQ(ref[0].val.size(), ints.size());
  const auto o = ugem(record({secs[0], {}, secs[1], secs[2], secs[3], secs[4], secs[5]}), 13, 5, 0);
  ASSERT_EQ(o.iret, 0) << o.log;
  std::size_t start = 0;
  // Five rows in and five out, so output rows coincide with input rows and just the columns are
  // interpolated.
  for (int r = 0; r < 5; ++r) {
    const int n = rows[static_cast<std::size_t>(r)];
    const int j = 4 - r;  // rows north to south in the file
    for (int d = 0; d < 13; ++d) {
      const float v = o.grid[static_cast<std::size_t>(j * 13 + d)];
      // Position along the input row in twelfths of a point. In a row of 5, column 3 gives 12,
      // exactly point 1, while column 4 gives 16, a third of the way from point 1 to point 2.
      const int pos = d * (n - 1);
      const std::size_t i0 = start + static_cast<std::size_t>(pos / 12);
      if (pos % 12 == 0) {
        EXPECT_FLOAT_EQ(v, static_cast<float>(ref[0].val[i0])) << r << "," << d;
      } else {
        // pos stays below 12 x (n - 1) in this branch, because the last column divides evenly, so
        // point i0 + 1 is still in the same row.
        EXPECT_GT(v, ref[0].val[i0]);
        EXPECT_LT(v, ref[0].val[i0 + 1]);
      }
    }
    // Moves to the first value of the next row, which has no fixed stride because the rows differ
    // in length.
    start += static_cast<std::size_t>(n);
  }
}

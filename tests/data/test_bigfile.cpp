// Files of large windows: record lengths beyond 16 bits, the directory-cache
// slot marker, exact values of 0.25-degree grids, and the refusal of windows
// the format cannot describe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/endian.h"
#include "common/hooks_files.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "data/dirshared.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "data/listing.h"
#include "data/qdxfmt.h"
#include "fixture.h"
#include "tools/qdxlatlon.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(QdxFormat, RecordLengthsOfAllVersionsAndLargeWindows) {
  struct Case {
    int version, igdsiz, ixe, jye;
    bool ens;
    int igdrec;
    long long length;
  } cases[] = {
      {3, 72561, 361, 201, false, 1, 145148},        // 4K + 24, K = 36281
      {3, 1038240, 1440, 721, false, 1, 2076504},    // K = 519120
      {3, 1038240, 1440, 721, true, 1, 8306016},     // 16K + 96
      {3, 1073676289, 32767, 32767, false, 1, 2147352604},  // the largest window still fits
      {3, 1073676289, 32767, 32767, true, 1, 8589410416},   // does not fit 32 bits
      {2, 2000, 40, 40, false, 1, 2012},             // version 2 raises 1600 points to 2000
      {2, 2000, 40, 40, true, 1, 8048},
      {1, 100, 10, 10, false, 1, 112},               // 2K + 12
      {1, 1038240, 1440, 721, false, 1, 1038252},
  };
  for (const auto& c : cases) {
    const auto r = qdx::record_length(c.version, c.igdsiz, 1, c.ixe, 1, c.jye, c.ens);
    EXPECT_EQ(r.igdrec, c.igdrec) << c.version << " " << c.ixe;
    EXPECT_EQ(r.length, c.length) << c.version << " " << c.ixe;
    EXPECT_EQ(r.fits(), c.length <= qdx::MAX_RECORD_LENGTH) << c.ixe;
    if (r.fits()) {
      EXPECT_EQ(r.iflnth, c.length);
    }
  }
}

TEST(QdxFormat, HeaderLimitsNameTheLimit) {
  EXPECT_EQ(qdx::header_limits(1038240, 1, 1440, 1, 721), "");
  EXPECT_EQ(qdx::header_limits(1073676289, 1, 32767, 1, 32767), "");
  EXPECT_EQ(qdx::header_limits(0, 1, 10, 1, 10), "BAD");
  EXPECT_EQ(qdx::header_limits(100, 10, 1, 1, 10), "BAD");
  EXPECT_EQ(qdx::header_limits(100, -20000, 20000, 1, 10),
            "WINDOW OF 40001 X 10 POINTS EXCEEDS THE FORMAT LIMIT OF 32767 POINTS PER SIDE");
  EXPECT_EQ(qdx::header_limits(2000000000, 1, 10, 1, 10),
            "GRID SIZE 2000000000 EXCEEDS THE FORMAT LIMIT OF 32767 X 32767 POINTS");
}

// A slot keeps its 16-bit IFLNTH for a file that fits and holds the marker
// for one that does not; loading recomputes the length from the window.
TEST(DirCache, LongRecordLengthMarkerRoundTrip) {
  struct Case {
    int version, ixe, jye;
    bool ens;
    int iflnth;
    std::int16_t stored;
  } cases[] = {
      {3, 93, 65, false, 12116, 12116},
      {3, 361, 201, false, 145148, SLOT_LONG_MARKER},
      {3, 1440, 721, true, 8306016, SLOT_LONG_MARKER},
      {2, 1440, 721, false, 1038252, SLOT_LONG_MARKER},
  };
  for (const auto& c : cases) {
    RctySlot s;
    s.name = "X";
    s.nrecfl = 5;
    s.igdsiz = c.ixe * c.jye;
    s.ixs = s.jys = 1;
    s.ixe = static_cast<std::int16_t>(c.ixe);
    s.jye = static_cast<std::int16_t>(c.jye);
    s.ensprblty = c.ens;
    s.iflnth = dirshared::slot_field16(c.iflnth);
    s.igdrec = dirshared::slot_field16(1);
    EXPECT_EQ(s.iflnth, c.stored);
    const auto bytes = s.encode();
    EXPECT_EQ(le::get_i16(bytes.data() + 96), c.stored);
    EXPECT_EQ(le::get_i16(bytes.data() + 98), 1);
    const RctySlot back = RctySlot::decode(bytes.data());
    EXPECT_EQ(dirshared::slot_record_length(back, c.version).iflnth, c.iflnth) << c.ixe;
    FILINF.IFLNTH = 0;
    dirshared::load_slot(back, c.version);
    EXPECT_EQ(FILINF.IFLNTH, c.iflnth) << c.ixe;
  }
}

namespace {

struct LatLonRun {
  QdxFixture fx;
  qdxlatlon::Grid g;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  LatLonRun(int nx, int ny, double step) : g(qdxlatlon::grid(nx, ny, step)) {
    qdxlatlon::make(g, fx.dir.path(), layout, fields);
    EXPECT_EQ(qdxw::write(layout, fields), "");
  }
};

}  // namespace

class LargeGrid : public ::testing::TestWithParam<std::tuple<int, int, double, int>> {};

TEST_P(LargeGrid, OpensListsFetchesExactlyAndReusesTheSlot) {
  const auto [nx, ny, step, iflnth] = GetParam();
  LatLonRun r(nx, ny, step);
  const std::string name = qdxlatlon::file_name(r.g);
  ASSERT_EQ(open_name(name), 0) << r.fx.log();
  EXPECT_EQ(FILINF.IFLNTH, iflnth);
  EXPECT_EQ(GRIDHDR.NX, nx);
  EXPECT_EQ(GRIDHDR.NY, ny);
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "LTLN");
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, static_cast<float>(-r.g.lon1));
  // Rows count north from the latitude of the first row (the map is drawn
  // from it): 10N for the regional grid, 90S for the global one.
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, static_cast<float>(r.g.lat1));
  EXPECT_FLOAT_EQ(GRIDNAV.GMESHL, static_cast<float>(250 * 0.001 * 111.11111));
  // The lists: ALAT, ALON, HGHT, TEMP at " 500" and " SFC", hour 0.
  EXPECT_EQ(INVCNT.NBRPRM, 4);
  EXPECT_EQ(INVCNT.NBRLVL, 2);
  EXPECT_EQ(INVCNT.NBRFHR, 1);
  auto ct = r.fx.dir.read_bytes("CURRLEV.DSP");
  EXPECT_EQ(std::string(ct.begin(), ct.end()), " 500 SFC");
  // The field listing of hour 0 names the 500 hPa fields.
  SCRPRM.NROWS = 40;
  GRIDHDR.FHR = IFHRCUR = 0;
  LSTFLG = LAUTOMODE = LCHGFIL = LNEWFIL = false;
  const auto saved_hooks = g_file_hooks;
  g_file_hooks.clrscrn = [] {};
  g_file_hooks.getcommand = [] { return std::string(); };
  int lst = -1;
  MGRDLST(lst);
  g_file_hooks = saved_hooks;
  std::string body;
  for (const auto& l : listing_lines()) body += l + "\n";
  EXPECT_NE(body.find(" HGHT      500"), std::string::npos) << body;
  EXPECT_NE(body.find(" TEMP      500"), std::string::npos) << body;
  // The slot holds the marker; its window gives the length back.
  RctySlot s;
  ASSERT_TRUE(cache_read_slot(1, s));
  EXPECT_EQ(s.iflnth, SLOT_LONG_MARKER);
  EXPECT_EQ(s.igdrec, 1);
  EXPECT_EQ(s.ixe, nx);
  EXPECT_EQ(s.jye, ny);
  EXPECT_EQ(dirshared::slot_record_length(s, 3).iflnth, iflnth);
  // Every value of the field as written.
  for (const char* f : {"HGHT", "ALON"}) {
    std::vector<float> grid(static_cast<std::size_t>(nx) * ny, -1.0f);
    int st = 0;
    GETIT(Chars<8>(f), grid.data(), Name4(f[1] == 'G' ? " 500" : " SFC"), 0, st);
    ASSERT_EQ(st, 0) << f;
    const auto& want = r.fields[f[1] == 'G' ? 2 : 1].values;
    ASSERT_EQ(grid.size(), want.size());
    EXPECT_TRUE(grid == want) << f;
    // Corners by the analytic definition.
    EXPECT_EQ(grid.front(), qdxlatlon::value(f, r.g, 0, 0));
    EXPECT_EQ(grid.back(), qdxlatlon::value(f, r.g, nx - 1, ny - 1));
  }
  // The second open of the file (a change to it) takes the directory from
  // the slot: the cache is not rewritten, the chain not read again.
  const auto before = r.fx.dir.read_bytes("GRIDRCTY.DAT");
  int x = 0, y = 0, st = 0;
  FILINF.NUMFIL = 1;
  FILINF.IFLNTH = 0;
  GRDOPN(false, x, y, nullptr, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(FILINF.IFLNTH, iflnth);
  EXPECT_EQ(INVCNT.NBRPRM, 4);
  EXPECT_EQ(r.fx.dir.read_bytes("GRIDRCTY.DAT"), before);
  const std::string log = r.fx.log();
  EXPECT_EQ(count_of(log, "GRDDRX3: NPM,NLV,NFH = 4 2 1"), 1);
  EXPECT_EQ(count_of(log, "FILE IS VERSION 3 - GRIB"), 2);
}

INSTANTIATE_TEST_SUITE_P(QuarterDegree, LargeGrid,
                         ::testing::Values(std::make_tuple(361, 201, 0.25, 145148),
                                           std::make_tuple(1440, 721, 0.25, 2076504)));

// Windows and record lengths beyond the format are refused with the limit
// named, before any directory record is read.
TEST(FormatLimits, WindowsBeyondTheFormatAreRefused) {
  LatLonRun r(40, 30, 1.0);
  const auto good = r.fx.dir.read_bytes(qdxlatlon::file_name(r.g));
  struct Case {
    const char* name;
    int igdsiz, ixs, ixe, jys, jye, ens;
    const char* message;
  } cases[] = {
      {"WIDE.L40", 7000, -20000, 20000, 1, 30, 0,
       "WINDOW OF 40001 X 30 POINTS EXCEEDS THE FORMAT LIMIT OF 32767 POINTS PER SIDE"},
      {"TALL.L40", 7000, 1, 40, -32000, 1000, 0,
       "WINDOW OF 40 X 33001 POINTS EXCEEDS THE FORMAT LIMIT OF 32767 POINTS PER SIDE"},
      {"ENS.L40", 1073676289, 1, 32767, 1, 32767, 1,
       "RECORD LENGTH 8589410416 EXCEEDS THE 32-BIT LIMIT OF 2147483647 BYTES"},
  };
  for (const auto& c : cases) {
    auto b = good;
    le::put_i32(b.data() + 4, c.igdsiz);
    le::put_i16(b.data() + 8, static_cast<std::int16_t>(c.ixs));
    le::put_i16(b.data() + 10, static_cast<std::int16_t>(c.ixe));
    le::put_i16(b.data() + 12, static_cast<std::int16_t>(c.jys));
    le::put_i16(b.data() + 14, static_cast<std::int16_t>(c.jye));
    le::put_i32(b.data() + 436, c.ens);
    r.fx.dir.write_bytes(c.name, b);
    EXPECT_EQ(open_name(c.name), 999) << c.name;
    const std::string log = r.fx.log();
    EXPECT_NE(log.find(c.message), std::string::npos) << c.name;
  }
  // None of them got as far as reading a directory record.
  EXPECT_EQ(r.fx.log().find(" GSZ,XS/E,YS/E="), std::string::npos);
  // The largest window the format describes, without the ensemble flag, has
  // a record length that fits: it is refused because the file is too short.
  auto b = good;
  le::put_i32(b.data() + 4, 1073676289);
  le::put_i16(b.data() + 10, 32767);
  le::put_i16(b.data() + 14, 32767);
  r.fx.dir.write_bytes("BIG.L40", b);
  EXPECT_EQ(open_name("BIG.L40"), 999);
  EXPECT_NE(r.fx.log().find("LSTREC 1 OUTSIDE THE FILE"), std::string::npos);
}

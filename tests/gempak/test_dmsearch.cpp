/*
 * Checks key lookup, header reads and the walk over the columns in use on a small file built for
 * the purpose. write_search_file writes the file and opens it, and the tests then address it as
 * file number 1. The position and the search conditions belong to the open file, so walk() leaves
 * it at the end and DM_BEGS or DM_PSRC must come before another walk. The expected lists follow
 * from the columns set up in write_search_file.
 */
#include <gtest/gtest.h>

#include "common/st_util.h"
#include "gempak/dmfile.h"
#include "gempak/dmsearch.h"
#include "support/progdir.h"
#include "tests/gempak/dmfixture.h"

using namespace zv;
namespace gw = zv::gemw;

namespace {

// One row in use; columns 1, 2, 4 in use, 3 flagged off (its keys set), 5
// not in use.  GDT1 of the columns: 10, 20, 10 (column 3), 10.
void write_search_file(const zvtest::ProgDir& pd) {
  gw::FileLayout s;
  s.nrow = 2;
  s.ncol = 5;
  s.rowkeys = {"DATE", "TIME"};
  s.colkeys = {"GDT1", "STID"};
  // Row 2 is declared by nrow but gets no header, so it must not appear in a walk.
  s.rows = {{1, {gw::I(240304), gw::I(1200)}}};
  s.cols = {{1, {gw::I(10), gw::C("KOUN")}}, {2, {gw::I(20), gw::C("KMSN")}},
            {3, {gw::I(10), gw::C("KDEN")}}, {4, {gw::I(10), gw::C("KBOS")}}};
  s.cols_not_in_use = {3};
  s.parts = {gw::Part{"SFDT", 0, 1, {"TMPC"}, {0}, {0}, {0}}};
  pd.write_bytes("s.dm", gw::build(s));
  int ifl, ft, fs, nr, nc, np, nf, iret;
  DM_OPEN(pd.at("s.dm"), false, false, ifl, ft, fs, nr, nc, np, nf, iret);
  ASSERT_EQ(iret, 0);
}

std::vector<std::pair<int, int>> walk() {
  std::vector<std::pair<int, int>> got;
  int r = 0, c = 0, ier = 0;
  // The limit stops the test from hanging if DM_NEXT failed to report the end, which is status -17
  // with row 0.
  for (int k = 0; k < 100; ++k) {
    DM_NEXT(1, r, c, ier);
    if (ier != 0) {
      EXPECT_EQ(ier, -17);
      EXPECT_EQ(r, 0);
      break;
    }
    got.push_back({r, c});
  }
  return got;
}

}  // namespace

TEST(DmSearch, NextOverColumnsInUse) {
  zvtest::ProgDir pd;
  write_search_file(pd);
  const std::vector<std::pair<int, int>> all{{1, 1}, {1, 2}, {1, 4}};
  EXPECT_EQ(walk(), all);
  int r = 0, c = 0, ier = 0;
  DM_NEXT(1, r, c, ier);
  EXPECT_EQ(ier, -17);  // stays at the end
  DM_BEGS(1, ier);
  EXPECT_EQ(walk(), all);
  // A search on GDT1 = 10 keeps the columns in use that hold 10.
  std::vector<std::string> keys{"GDT1"};
  std::vector<std::int32_t> lo{10}, hi{10};
  // A key is matched against the range lo to hi, so equal limits ask for one value. Setting the
  // search also restarts the walk.
  DM_PSRC(1, 1, keys, lo, hi, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(walk(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 4}}));
  // A row condition that fails skips the whole row.
  keys = {"TIME"};
  lo = {0};
  hi = {600};
  // TIME is 1200 in the row in use, outside 0 to 600, so none of its columns are returned.
  DM_PSRC(1, 1, keys, lo, hi, ier);
  EXPECT_TRUE(walk().empty());
  // One unknown key: -14 and no search at all.
  keys = {"GDT1", "XXXX"};
  lo = {20, 0};
  hi = {20, 0};
  DM_PSRC(1, 2, keys, lo, hi, ier);
  EXPECT_EQ(ier, -14);
  EXPECT_FALSE(dm_file(1)->search.on);
  DM_BEGS(1, ier);
  EXPECT_EQ(walk(), all);
  // Zero keys and 13 keys are refused with the same status as an unknown name.
  DM_PSRC(1, 0, keys, lo, hi, ier);
  EXPECT_EQ(ier, -14);
  DM_PSRC(1, 13, keys, lo, hi, ier);
  EXPECT_EQ(ier, -14);
}

TEST(DmSearch, QueriesOnTheDirectory) {
  zvtest::ProgDir pd;
  write_search_file(pd);
  int ier = 0, loc = 0, col = 0;
  std::string kind;
  DM_FKEY(1, "TIME", kind, loc, ier);
  EXPECT_EQ(kind, "ROW");
  EXPECT_EQ(loc, 2);
  DM_FKEY(1, "STID", kind, loc, ier);
  EXPECT_EQ(kind, "COL");
  EXPECT_EQ(loc, 2);
  DM_FKEY(1, "GPM1", kind, loc, ier);
  EXPECT_EQ(ier, -14);
  // DM_SRCH looks at the keys only: the column not in use is found.
  std::vector<int> iloc{1, 2};
  std::vector<std::int32_t> val{10, st_detail::pack4("KDEN")};
  DM_SRCH(1, "COL", 2, iloc, val, col, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(col, 3);
  val[1] = st_detail::pack4("NONE");
  DM_SRCH(1, "COL", 2, iloc, val, col, ier);
  EXPECT_EQ(ier, -17);
  DM_SRCH(1, "XYZ", 2, iloc, val, col, ier);
  EXPECT_EQ(ier, -17);
  std::vector<std::int32_t> rv{240304, 1200};
  DM_SRCH(1, "ROW", 2, iloc, rv, col, ier);
  EXPECT_EQ(col, 1);
  // Column headers.
  std::vector<std::int32_t> h(2, 7);
  struct Case {
    int col, iret;
    std::int32_t v1;
  } cases[] = {{0, -9, -9999}, {6, -9, -9999}, {3, -11, -9999}, {5, -11, -9999}, {2, 0, 20}};
  for (const auto& c : cases) {
    // On failure the header is filled with -9999, so the 7s set above must be gone. Status -9 is a
    // column outside 1 to 5, -11 one inside that is not in use.
    DM_RCLH(1, c.col, h, ier);
    EXPECT_EQ(ier, c.iret) << c.col;
    EXPECT_EQ(h[0], c.v1) << c.col;
  }
  DM_RCLH(9, 1, h, ier);
  EXPECT_EQ(ier, -4);
  // Keys and parts.
  int nrk = 0, nck = 0, lh = 0, ty = 0, npm = 0;
  std::vector<std::string> rk, ck, pn;
  DM_KEYS(1, nrk, rk, nck, ck, ier);
  EXPECT_EQ(rk, (std::vector<std::string>{"DATE", "TIME"}));
  EXPECT_EQ(nck, 2);
  std::vector<int> sc, of, nb;
  DM_PART(1, "SFDT", lh, ty, npm, pn, sc, of, nb, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(ty, 1);
  EXPECT_EQ(pn, (std::vector<std::string>{"TMPC"}));
  DM_PART(1, "GRID", lh, ty, npm, pn, sc, of, nb, ier);
  EXPECT_EQ(ier, -10);
}

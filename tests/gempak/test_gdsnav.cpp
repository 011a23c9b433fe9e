// Grid descriptions from GEMPAK navigation blocks: published NCEP grids,
// a far corner from PROJ cs2cs (Debian proj-bin), the blocks of the GEMPAK
// sample files, edge cases.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/datafile.h"
#include "common/gdsblk.h"
#include "gempak/gdsnav.h"
#include "support/geometry_ref.h"

using namespace zv;
using zvtest::navb;

namespace {


class GdsNav : public ::testing::Test {
 protected:
  void SetUp() override { FILVER = FilVerBlock{}; }
  void TearDown() override { FILVER = FilVerBlock{}; }
};

// NCEP grid 212 (the block of eta_740403_1200_f006.grd): tangent cone at 25 N.
TEST_F(GdsNav, LambertGrid212) {
  Gds k{};
  int st = 1;
  GDS_LAMB(navb("LCC", {185, 129, 12.19f, -133.459f, 57.29f, -49.385f, 25, -95, 25}), k, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(k[0], 3);
  EXPECT_EQ(k[1], 185);
  EXPECT_EQ(k[2], 129);
  EXPECT_EQ(k[3], 12190);
  EXPECT_EQ(k[4], -133459);
  EXPECT_EQ(k[5], 8);
  EXPECT_EQ(k[6], -95000);
  EXPECT_NEAR(k[7], 40635, 40.6);
  EXPECT_NEAR(k[8], 40635, 40.6);
  EXPECT_EQ(k[9], 0);
  EXPECT_EQ(k[10], 64);
  EXPECT_EQ(k[11], 25000);
  EXPECT_EQ(k[12], 25000);
  EXPECT_EQ(k[13], -90000);
  EXPECT_EQ(k[19], 255);
  EXPECT_FALSE(FILVER.LGEMLL);
}

TEST_F(GdsNav, LambertSecantOrderAndLongitudesPast180) {
  // Standard latitudes 25 and 60 in either order; the first corner given as
  // 226.541 E (a block may) describes the same grid as -133.459.
  for (auto [a, b] : {std::pair{25.0f, 60.0f}, std::pair{60.0f, 25.0f}}) {
    Gds k{}, k2{};
    int st = 1;
    GDS_LAMB(navb("LCC", {185, 129, 12.19f, -133.459f, 57.29f, -49.385f, a, -95, b}), k, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(k[11], 60000);
    EXPECT_EQ(k[12], 25000);
    GDS_LAMB(navb("LCC", {185, 129, 12.19f, 226.541f, 57.29f, 310.615f, a, 265, b}), k2, st);
    EXPECT_EQ(k2[4], -133459);
    EXPECT_EQ(k2[6], -95000);
    EXPECT_NEAR(k2[7], k[7], 1);
    EXPECT_NEAR(k2[8], k[8], 1);
    EXPECT_GT(k[7], 0);
  }
}

// NCEP grid 207; far corner 63.975536 N, 93.689117 W from
// cs2cs +proj=stere +lat_0=90 +lat_ts=60 +lon_0=-150 +R=6371200 (first point
// plus 48 and 34 steps of 95250 m).
TEST_F(GdsNav, PolarStereographicGrid207) {
  Gds k{};
  int st = 1;
  GDS_PSTR(navb("STR", {49, 35, 42.085f, 184.359f, 63.975536f, -93.689117f, 90, 210, 0}), k, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(k[0], 5);
  EXPECT_EQ(k[3], 42085);
  EXPECT_EQ(k[4], 184358);  // 184.359 as a real is 184.358994: truncated
  EXPECT_EQ(k[5], 136);
  EXPECT_EQ(k[6], 210000);
  EXPECT_NEAR(k[7], 95250, 95.25);
  EXPECT_NEAR(k[8], 95250, 95.25);
  EXPECT_EQ(k[9], 0);
  // A southern block: the mirror image of the grid (rows then run toward
  // the pole, so the row spacing changes sign).
  GDS_PSTR(navb("STR", {49, 35, -42.085f, 184.359f, -63.975536f, -93.689117f, -90, 210, 0}), k, st);
  EXPECT_EQ(k[9], 128);
  EXPECT_NEAR(k[7], 95250, 95.25);
  EXPECT_NEAR(k[8], -95250, 95.25);
  // The block's southern map runs 210 E up from the pole; a description's
  // orientation runs down the grid (NCEP's southern grid 28): 30 E.
  EXPECT_EQ(k[6], 30000);
}

TEST_F(GdsNav, CylindricalCornersAndSteps) {
  Gds a{}, b{};
  int st = 1;
  // North first or south first alike.
  GDS_LTLN(navb("CED", {73, 37, 90, 0, -90, 357.5f}), a, st);
  EXPECT_EQ(st, 0);
  GDS_LTLN(navb("CED", {73, 37, -90, 0, 90, 357.5f}), b, st);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[3], 90000);
  EXPECT_EQ(a[6], -90000);
  EXPECT_EQ(a[8], 4965);   // longitude step 357.5 / 72, truncated
  EXPECT_EQ(a[9], 5000);   // latitude step
  EXPECT_TRUE(FILVER.LGEMLL);
  // 0 to 360 with 361 columns: the last longitude is 359.
  GDS_LTLN(navb("CED", {361, 181, -90, 0, 90, 360}), a, st);
  EXPECT_EQ(a[7], 359000);
  EXPECT_EQ(a[8], 1000);
  // 0 columns take the rows.
  GDS_LTLN(navb("CED", {0, 181, -90, 0, 90, 180}), a, st);
  EXPECT_EQ(a[1], 181);
  EXPECT_EQ(a[2], 181);
  EXPECT_EQ(a[8], 1000);
}

// The block of ced.grd: 614 x 428, unequal steps (the far corner is checked
// with the navigation in the executor's geometry tests): longitude step in
// element 9, latitude step in element 10, and beside them the steps to
// 1.0E-7 degree.
TEST_F(GdsNav, CylindricalCedGrdSteps) {
  Gds k{};
  int st = 1;
  GDS_LTLN(navb("CED", {614, 428, 12.19f, 226.541f, 57.328f, 310.58f}), k, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(k[3], 57328);
  EXPECT_EQ(k[4], 226541);
  EXPECT_EQ(k[6], 12190);
  EXPECT_EQ(k[7], 310580);
  EXPECT_EQ(k[8], 137);  // longitude step, truncated
  EXPECT_EQ(k[9], 105);  // latitude step, truncated
  EXPECT_NEAR(k[22], (57.328 - 12.19) / 427 * 1e7, 2.0);
  EXPECT_NEAR(k[23], (310.58 - 226.541) / 613 * 1e7, 2.0);
}

TEST_F(GdsNav, MercatorAcrossTheDateLine) {
  Gds k{};
  int st = 1;
  GDS_MERC(navb("MER", {151, 113, 24, -126, 50, -66}), k, st);  // mercator.grd's block
  EXPECT_EQ(st, 0);
  EXPECT_EQ(k[0], 1);
  EXPECT_EQ(k[4], 234000);
  EXPECT_EQ(k[7], 294000);
  EXPECT_EQ(k[8], 0);
  const double dx = 6371200.0 * 60 * M_PI / 180 / 150;
  EXPECT_NEAR(k[11], dx, 1);
  // 170 E to 170 W: 20 degrees, positive spacing.
  GDS_MERC(navb("MER", {21, 11, 0, 170, 10, -170}), k, st);
  EXPECT_NEAR(k[11], 6371200.0 * 20 * M_PI / 180 / 20, 1);
  EXPECT_GT(k[12], 0);
  EXPECT_EQ(k[4], 170000);
  EXPECT_EQ(k[7], 190000);
}

TEST_F(GdsNav, NameCheckUsesTheNameWord) {
  Gds k{};
  int st = 0;
  GDS_LAMB(navb("CED", {185, 129, 12.19f, -133.459f, 57.29f, -49.385f, 25, -95, 25}), k, st);
  EXPECT_EQ(st, GDS_BAD_NAME);
  EXPECT_EQ(k[0], 3);  // filled all the same
  GDS_MERC(navb("MER", {151, 113, 24, -126, 50, -66}), k, st);
  EXPECT_EQ(st, 0);
  GDS_PSTR(navb("LCC", {49, 35, 42.085f, 184.359f, 63.9755f, -93.689f, 90, 210, 0}), k, st);
  EXPECT_EQ(st, GDS_BAD_NAME);
  // A single column or row: no spacing, no division by zero.
  GDS_LAMB(navb("LCC", {1, 1, 40, -100, 40, -100, 25, -95, 25}), k, st);
  EXPECT_EQ(k[7], 0);
  EXPECT_EQ(k[8], 0);
}

TEST_F(GdsNav, Scaling) {
  EXPECT_EQ(gds_angle(12.19f), 12190);
  EXPECT_EQ(gds_angle(-133.459f), -133459);
  EXPECT_EQ(gds_angle(0.1057143f), 105);
  EXPECT_EQ(gds_length(40635.8), 40635);
  EXPECT_EQ(gds_angle(std::nan("")), 0);
  EXPECT_EQ(gds_length(1e30), 0);
}

}  // namespace

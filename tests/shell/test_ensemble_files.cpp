// Ensemble statistics over member files: the interpreter runs the group once
// per open file and the executor adds every member into the sums.  The
// members are QDX files written by the fixture writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/filinf.h"
#include "common/missing.h"
#include "member_files.h"

using namespace zv;

namespace {

constexpr int NX = 10, NY = 8, NP = NX * NY;

// Member m's field at point k (m = 0, 1, 2): point 0 holds 1, 2
// and 6 (a field the fetch delivers as stored).
float member_value(int m, int k) {
  static const float first[3] = {1.0f, 2.0f, 6.0f};
  return k == 0 ? first[m] : static_cast<float>((m + 1) * (k % 7)) - 3.0f + 0.5f * static_cast<float>(m * m);
}

// Member m's wind components at point k.
float wind_u(int m, int k) { return static_cast<float>(3 * m + (k % 5)) - 4.0f; }
float wind_v(int m, int k) { return static_cast<float>((m * k) % 9) - 2.0f * static_cast<float>(m); }

class EnsembleFiles : public shell2test::MemberFilesFixture {
 protected:
  std::vector<int> statuses;  // status of every DOIT call
  EnsembleFiles() : MemberFilesFixture(NX, NY) {}
  void SetUp() override {
    MemberFilesFixture::SetUp();
    interp_services().DOIT = [this](std::span<Item> a, std::span<char> b, int c, std::span<const Item> d,
                                    std::span<const char> e, GridStack& f, int g, int h, const EnsAccum& i,
                                    std::span<std::int32_t> j, int& k) {
      zv::DOIT(a, b, c, d, e, f, g, h, i, j, k);
      statuses.push_back(k);
    };
  }
  // Writes and opens member file m (1-based); without_field: the file lacks
  // the field "ENSF".
  void member(int m, bool without_field = false) {
    qdxw::Field field{"ENSF", " 850", 0, {}}, hght{"HGHT", " 850", 0, {}}, u{"UREL", " 850", 0, {}},
        v{"VREL", " 850", 0, {}};
    for (int k = 0; k < NP; ++k) {
      field.values.push_back(member_value(m - 1, k));
      hght.values.push_back(1500.0f);
      u.values.push_back(wind_u(m - 1, k));
      v.values.push_back(wind_v(m - 1, k));
    }
    std::vector<qdxw::Field> fields = {hght, u, v};
    if (!without_field) fields.push_back(field);
    member_file(m, fields);
  }
};

TEST_F(EnsembleFiles, ThreeMembersGiveMeanVarianceAndDeviation) {
  for (int m = 1; m <= 3; ++m) member(m);
  ASSERT_EQ(FILINF.IFOPEN, 3);
  const struct {
    const char* line;
    int op;
  } cases[] = {{"ENSF EAVG", 1}, {"ENSF EVAR", 2}, {"ENSF ESTD", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    statuses.clear();
    shown.clear();
    run_line(c.line);
    EXPECT_EQ(statuses, (std::vector<int>{11, 11, 0}));  // only the last member draws
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), static_cast<std::size_t>(NP));
    const float at0[] = {3.0f, 7.0f, 2.6457513f};
    EXPECT_NEAR(shown[0][0], at0[c.op - 1], 1e-4);
    for (int k = 1; k < NP; ++k) {
      double s = 0, q = 0;
      for (int m = 0; m < 3; ++m) s += member_value(m, k);
      const double mean = s / 3;
      for (int m = 0; m < 3; ++m) q += (member_value(m, k) - mean) * (member_value(m, k) - mean);
      const double want = c.op == 1 ? mean : (c.op == 2 ? q / 2 : std::sqrt(q / 2));
      EXPECT_NEAR(shown[0][static_cast<std::size_t>(k)], want, 1e-4 * std::max(1.0, std::fabs(want))) << k;
    }
    // The file current before the command is current again.
    EXPECT_EQ(FILINF.NUMFIL, 3);
  }
}

TEST_F(EnsembleFiles, MemberWithoutTheFieldIsLeftOut) {
  member(1);
  member(2, true);
  member(3);
  run_line("ENSF EAVG");
  EXPECT_EQ(statuses, (std::vector<int>{11, 11, 0}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FLOAT_EQ(shown[0][0], 3.5f);
}

TEST_F(EnsembleFiles, SingleMemberHasNoVariance) {
  member(1);
  run_line("ENSF EVAR");
  EXPECT_EQ(statuses, std::vector<int>{0});
  ASSERT_EQ(shown.size(), 1u);
  for (float v : shown[0]) EXPECT_EQ(v, RMISSD);
}

TEST_F(EnsembleFiles, SumsStartAfreshAfterACommandThatEndedEarly) {
  for (int m = 1; m <= 3; ++m) member(m);
  // The last member fails: the command ends without a statistic, its sums
  // left behind.
  run_line("NOSUCH EAVG");
  EXPECT_EQ(statuses, (std::vector<int>{11, 11, 11}));
  EXPECT_TRUE(shown.empty());
  statuses.clear();
  run_line("ENSF EAVG");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FLOAT_EQ(shown[0][0], 3.0f);
}

TEST_F(EnsembleFiles, VarianceOfTheWindIsThatOfItsSpeed) {
  for (int m = 1; m <= 3; ++m) member(m);
  // The vector as two stored components: u is pushed first.
  run_line("VREL UREL EVAR");
  EXPECT_EQ(statuses, (std::vector<int>{11, 11, 0}));
  ASSERT_EQ(shown.size(), 1u);  // one grid, contoured
  ASSERT_EQ(shown[0].size(), static_cast<std::size_t>(NP));
  for (int k = 0; k < NP; ++k) {
    double sp[3], s = 0, q = 0;
    for (int m = 0; m < 3; ++m) {
      sp[m] = std::hypot(wind_u(m, k), wind_v(m, k));
      s += sp[m];
    }
    for (double x : sp) q += (x - s / 3) * (x - s / 3);
    EXPECT_NEAR(shown[0][static_cast<std::size_t>(k)], q / 2, 1e-3 * std::max(1.0, q / 2)) << k;
  }
}

// A member on another grid is not averaged in silently: the job fails,
// naming the member file and its grid beside the first member's.
TEST_F(EnsembleFiles, MemberOfAnotherGridFailsTheJob) {
  member(1);
  gnx = NX + 2;
  qdxw::Field field{"ENSF", " 850", 0, std::vector<float>(static_cast<std::size_t>(gnx * gny), 1.0f)};
  member_file(2, {field});
  gnx = NX;
  member(3);
  clear_failures();
  run_line("ENSF EAVG");
  const std::string want = "GRID " + std::to_string(NX + 2) + " X " + std::to_string(NY) +
                           " DIFFERS FROM THE FIRST MEMBER'S " + std::to_string(NX) + " X " + std::to_string(NY);
  EXPECT_NE(AUTORUN.FAILURE.find("23010102.GFS " + want), std::string::npos) << AUTORUN.FAILURE;
  EXPECT_EQ(AUTORUN.FAILURE.find("ENSEMBLE MEMBER"), AUTORUN.FAILURE.find("command \"ENSF EAVG\" failed: ") + 28)
      << AUTORUN.FAILURE;
  clear_failures();
}

}  // namespace

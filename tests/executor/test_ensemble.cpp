// Ensemble statistics in the executor: each member's result goes into the
// caller's sums, members before the last are abandoned, the last one shows
// the mean, the variance or the standard deviation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/filinf.h"
#include "common/hooks_exec.h"
#include "common/mapwin.h"
#include "common/missing.h"
#include "common/runsta.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "group.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {

constexpr int NX = 3, NY = 2, NP = NX * NY;

// The members: per member, per field, the values of the points (a single
// value fills the grid).
using Member = std::map<std::string, std::vector<float>>;

class Ensemble : public ::testing::Test {
 protected:
  std::vector<Member> members;
  int current = 0;
  std::vector<std::vector<float>> sums = std::vector<std::vector<float>>(4, std::vector<float>(NP, 0.0f));
  struct Shown {
    std::string what;
    std::vector<float> a, b;
  };
  std::vector<Shown> shown;
  void SetUp() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_test_fields.grdget = [this](const Item& name, std::span<float> g, int, int) {
      const Member& m = members[static_cast<std::size_t>(current)];
      auto it = m.find(std::string(name.trimmed()));
      if (it == m.end()) return 1;
      for (std::size_t k = 0; k < g.size(); ++k) g[k] = it->second.size() == 1 ? it->second[0] : it->second[k];
      return 0;
    };
    g_exec_hooks.doqcon = [this](std::span<float> g, int, int, std::span<const std::int32_t>,
                                 std::string_view, std::string_view, char, const SectionAxis&) {
      shown.push_back({"DOQCON", {g.begin(), g.end()}, {}});
      return DisplayOutcome{};
    };
    g_exec_hooks.vector = [this](std::span<float> u, std::span<float> v, std::span<float>,
                                 std::span<const std::int32_t>, int, int, char) {
      shown.push_back({"VECTOR", {u.begin(), u.end()}, {v.begin(), v.end()}});
      return 0;
    };
    g_test_fields.latgrid = [](std::span<float> lat, int, int) {
      for (float& v : lat) v = 45.0f;
      return 0;
    };
    DSPSET = DspSetBlock{};
    SECTDEF = SectDefBlock{};  // plan view, whatever a test before left set up
    ENSSTA = EnsStaBlock{};
    FLGST.LFIRST = false;
    MSKSTAT = {};
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    ENSSTA = EnsStaBlock{};
  }
  EnsAccum acc() { return {sums[0], sums[1], sums[2], sums[3]}; }
  // Runs the group once per member as the interpreter does; answers the
  // status of every run.
  std::vector<int> run(int op, std::vector<std::string> words, int nx = NX, int ny = NY) {
    ENSSTA.IENSOP = op;
    ENSSTA.NENS = static_cast<int>(members.size());
    ENSSTA.LENSM = true;
    ENSSTA.LENSLAST = false;
    ENSSTA.NENSOK = 0;
    std::vector<int> out;
    for (current = 0; current < static_cast<int>(members.size()); ++current) {
      if (current + 1 == ENSSTA.NENS) ENSSTA.LENSLAST = true;
      Group g(words);
      int status = 0;
      DOIT(g.items, g.delims, static_cast<int>(g.items.size()), g.items, g.delims, st, nx, ny, acc(), {},
           status);
      out.push_back(status);
    }
    return out;
  }
  GridStack st{std::size_t{NP * 40}};
};

TEST_F(Ensemble, MeanVarianceAndStandardDeviationOfThreeMembers) {
  members = {{{"TEMP", {1.0f}}}, {{"TEMP", {2.0f}}}, {{"TEMP", {6.0f}}}};
  const struct {
    int op;
    const char* word;
    float expected;
  } cases[] = {{1, "EAVG", 3.0f}, {2, "EVAR", 7.0f}, {3, "ESTD", 2.6457513f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    shown.clear();
    EXPECT_EQ(run(k.op, {"TEMP", k.word}), (std::vector<int>{11, 11, 0}));
    ASSERT_EQ(shown.size(), 1u);  // only the last member draws
    for (float v : shown[0].a) EXPECT_NEAR(v, k.expected, 1e-4);
    // The sums are cleared for the next command.
    for (const auto& s : sums)
      for (float v : s) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(ENSSTA.NENSOK, 0);
  }
}

TEST_F(Ensemble, FailedMemberIsNotCounted) {
  members = {{{"TEMP", {1.0f}}}, {{"HGHT", {2.0f}}}, {{"TEMP", {6.0f}}}};
  EXPECT_EQ(run(1, {"TEMP", "EAVG"}), (std::vector<int>{11, 11, 0}));
  ASSERT_EQ(shown.size(), 1u);
  for (float v : shown[0].a) EXPECT_EQ(v, 3.5f);
  shown.clear();
  EXPECT_EQ(run(2, {"TEMP", "EVAR"}), (std::vector<int>{11, 11, 0}));
  ASSERT_EQ(shown.size(), 1u);
  for (float v : shown[0].a) EXPECT_EQ(v, 12.5f);  // ((1-3.5)^2 + (6-3.5)^2) / 1
}

TEST_F(Ensemble, SingleMemberHasNoVariance) {
  members = {{{"TEMP", {4.0f}}}};
  for (int op : {2, 3}) {
    SCOPED_TRACE(op);
    shown.clear();
    EXPECT_EQ(run(op, {"TEMP"}), std::vector<int>{0});
    ASSERT_EQ(shown.size(), 1u);
    for (float v : shown[0].a) EXPECT_EQ(v, RMISSD);
  }
  shown.clear();
  EXPECT_EQ(run(1, {"TEMP"}), std::vector<int>{0});
  for (float v : shown[0].a) EXPECT_EQ(v, 4.0f);
}

TEST_F(Ensemble, PointwiseValuesAndMissingPoints) {
  members = {{{"TEMP", {1, 2, 3, RMISSD, 5, 6}}},
             {{"TEMP", {3, 2, 1, 4, 5, 6}}},
             {{"TEMP", {5, 2, 8, 4, RMISS30, 9}}}};
  ASSERT_EQ(run(1, {"TEMP"}).back(), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].a, (std::vector<float>{3, 2, 4, RMISSD, RMISSD, 7}));
  shown.clear();
  ASSERT_EQ(run(2, {"TEMP"}).back(), 0);
  const std::vector<float> var = {4, 0, 13, RMISSD, RMISSD, 3};
  for (int k = 0; k < NP; ++k) EXPECT_FLOAT_EQ(shown[0].a[static_cast<std::size_t>(k)], var[static_cast<std::size_t>(k)]) << k;
}

TEST_F(Ensemble, VarianceKeepsItsPrecisionOnLargeValues) {
  // Temperatures in kelvin with a small spread: a difference of sums of
  // squares in single precision would lose the variance altogether.
  members = {{{"TEMP", {10001.0f}}}, {{"TEMP", {10002.0f}}}, {{"TEMP", {10006.0f}}}};
  ASSERT_EQ(run(2, {"TEMP"}).back(), 0);
  for (float v : shown[0].a) EXPECT_NEAR(v, 7.0f, 1e-3);
}

TEST_F(Ensemble, MeanOfAVectorAveragesBothComponents) {
  members = {{{"UREL", {1.0f}}, {"VREL", {-2.0f}}},
             {{"UREL", {3.0f}}, {"VREL", {-4.0f}}},
             {{"UREL", {8.0f}}, {"VREL", {0.0f}}}};
  EXPECT_EQ(run(1, {"VREL", "UREL"}), (std::vector<int>{11, 11, 0}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].what, "VECTOR");
  for (float v : shown[0].a) EXPECT_EQ(v, 4.0f);
  for (float v : shown[0].b) EXPECT_EQ(v, -2.0f);
}

TEST_F(Ensemble, VarianceOfAVectorIsThatOfItsSpeed) {
  // Speeds 5, 10 and 0: mean 5, sample variance 25, deviation 5.
  members = {{{"UREL", {3.0f}}, {"VREL", {4.0f}}},
             {{"UREL", {-6.0f}}, {"VREL", {8.0f}}},
             {{"UREL", {0.0f}}, {"VREL", {0.0f}}}};
  for (auto [op, expected] : {std::pair{2, 25.0f}, std::pair{3, 5.0f}}) {
    SCOPED_TRACE(op);
    shown.clear();
    EXPECT_EQ(run(op, {"VREL", "UREL"}).back(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].what, "DOQCON");  // one grid
    for (float v : shown[0].a) EXPECT_NEAR(v, expected, 1e-5);
  }
}

TEST_F(Ensemble, MemberOfAnotherGridIsNotAdded) {
  members = {{{"TEMP", {1.0f}}}, {{"TEMP", {100.0f}}}, {{"TEMP", {5.0f}}}};
  ENSSTA.IENSOP = 1;
  ENSSTA.NENS = 3;
  ENSSTA.LENSM = true;
  ENSSTA.LENSLAST = false;
  auto once = [&](int member, int nx, int ny) {
    current = member;
    Group g({"TEMP"});
    int status = 0;
    DOIT(g.items, g.delims, static_cast<int>(g.items.size()), g.items, g.delims, st, nx, ny, acc(), {},
         status);
    return status;
  };
  clear_command_failure();
  FILINF.CURFIL = "26121200.EN1";
  EXPECT_EQ(once(0, NX, NY), 11);
  EXPECT_FALSE(AUTORUN.LCMDFAIL);
  // A grid of 2 x 3 (as many points, another shape) and one larger than the
  // sums: neither is added, nothing is written past the sums, and the job
  // fails naming the member and both sizes.
  FILINF.CURFIL = "26121200.EN2";
  EXPECT_EQ(once(1, 2, 3), 11);
  EXPECT_TRUE(AUTORUN.LCMDFAIL);
  EXPECT_EQ(AUTORUN.REASON, "ENSEMBLE MEMBER 26121200.EN2 GRID 2 X 3 DIFFERS FROM THE FIRST MEMBER'S 3 X 2");
  EXPECT_EQ(once(1, 4, 4), 11);
  EXPECT_EQ(AUTORUN.REASON, "ENSEMBLE MEMBER 26121200.EN2 GRID 4 X 4 DIFFERS FROM THE FIRST MEMBER'S 3 X 2");
  clear_command_failure();
  FILINF = FilInfBlock{};
  ENSSTA.LENSLAST = true;
  EXPECT_EQ(once(2, NX, NY), 0);
  ASSERT_EQ(shown.size(), 1u);
  for (float v : shown[0].a) EXPECT_EQ(v, 3.0f);
}

TEST_F(Ensemble, EmptyMemberGroupAddsNothing) {
  members = {{{"TEMP", {1.0f}}}, {{"TEMP", {3.0f}}}};
  // "NLBL" alone: nothing on the stack, nothing added, quietly abandoned.
  EXPECT_EQ(run(1, {"NLBL"}), (std::vector<int>{11, 11}));
  EXPECT_EQ(ENSSTA.NENSOK, 0);
  EXPECT_TRUE(shown.empty());
}

}  // namespace

// Masked lines over ensemble members: the interpreter evaluates the mask
// terms once for every member file, on that member's data and before the
// member's display command, so the terms collect their own statistic; a
// masked line without an ensemble word evaluates its terms once.  The
// members are QDX files written by the fixture writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/filinf.h"
#include "executor/doit.h"
#include "member_files.h"

using namespace zv;

namespace {

constexpr int NX = 6, NY = 4, NP = NX * NY;

// Temperature (K, stored as the field "ENST", which the fetch delivers as
// stored) at 850 hPa of member m (1 or 2) at point k.  At point 0 the
// first member is below 280 K and the second above it; at point 1 as well,
// but there the mean is below 280 K; at points 11 and 13 both are equal.
float member_temp(int m, int k) {
  return m == 1 ? 270.0f + 4.0f * static_cast<float>(k % 5) : 290.0f - 8.0f * static_cast<float>(k % 3);
}

// One call of the masked executor as the interpreter made it.
struct MaskCall {
  int file = 0;    // the current file during the call
  int status = 0;  // its status on return
  std::vector<std::int32_t> mask;
};

class MaskEnsemble : public shell2test::MemberFilesFixture {
 protected:
  std::vector<MaskCall> calls;
  std::vector<std::string> order;  // "M<file>" for a mask, "D<file>" for a display command
  int waits = 0;

  MaskEnsemble() : MemberFilesFixture(NX, NY) {}
  void SetUp() override {
    MemberFilesFixture::SetUp();
    auto& sv = interp_services();
    sv.DOIT = [this](std::span<Item> a, std::span<char> b, int c, std::span<const Item> d,
                     std::span<const char> e, GridStack& f, int g, int h, const EnsAccum& i,
                     std::span<std::int32_t> j, int& k) {
      order.push_back("D" + std::to_string(FILINF.NUMFIL));
      zv::DOIT(a, b, c, d, e, f, g, h, i, j, k);
    };
    sv.MASKDOIT = [this](std::string& t, std::span<std::int32_t> m, int& nx, int& ny, int& st) {
      order.push_back("M" + std::to_string(FILINF.NUMFIL));
      zv::MASKDOIT(t, m, nx, ny, st);
      calls.push_back({FILINF.NUMFIL, st, std::vector<std::int32_t>(m.begin(), m.begin() + NP)});
    };
    sv.TWAIT = [this](int) { ++waits; };
  }
  // Writes and opens member file m (1 or 2) with its temperature.
  void member(int m) {
    qdxw::Field temp{"ENST", " 850", 0, {}};
    for (int k = 0; k < NP; ++k) temp.values.push_back(member_temp(m, k));
    member_file(m, {temp});
  }
  // The mask TRUE (-1) where inside(k) holds, FALSE (0) elsewhere.
  static std::vector<std::int32_t> mask_where(const std::function<bool(int)>& inside) {
    std::vector<std::int32_t> m(NP);
    for (int k = 0; k < NP; ++k) m[static_cast<std::size_t>(k)] = inside(k) ? -1 : 0;
    return m;
  }
};

TEST_F(MaskEnsemble, EveryMemberEvaluatesItsOwnTerms) {
  member(1);
  member(2);
  ASSERT_EQ(FILINF.IFOPEN, 2);
  auto mean = [](int k) { return (member_temp(1, k) + member_temp(2, k)) / 2.0f; };
  const struct {
    const char* line;
    std::function<bool(int)> shown_at;
  } cases[] = {
      // the mask of the members' mean temperature
      {"ENST 850 EAVG POSMASK (ENST 850 GTNE 280)", [&](int k) { return mean(k) >= 280.0f; }},
      {"ENST 850 EAVG NEGMASK (ENST 850 GTNE 280)", [&](int k) { return mean(k) < 280.0f; }},
      // two terms, each folding the mean of its own members
      {"ENST 850 EAVG POSMASK (ENST 850 GTNE 276) NOT (ENST 850 GTNE 284)",
       [&](int k) { return mean(k) >= 276.0f && mean(k) < 284.0f; }},
      // the variance is 8 or more where the members differ, 0 where not
      {"ENST 850 EVAR POSMASK (ENST 850 GRTN 1)",
       [](int k) { return member_temp(1, k) != member_temp(2, k); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    calls.clear();
    order.clear();
    shown.clear();
    shown_mask.clear();
    run_line(c.line);
    // Each member: its mask terms on its own file, then its display command.
    EXPECT_EQ(order, (std::vector<std::string>{"M1", "D1", "M2", "D2"}));
    ASSERT_EQ(calls.size(), 2u);
    // The first member only adds its terms to the sums; the second folds the
    // statistic of both.
    EXPECT_EQ(calls[0].status, 11);
    EXPECT_EQ(calls[1].status, 0);
    const std::vector<std::int32_t> want = mask_where(c.shown_at);
    EXPECT_EQ(calls[1].mask, want);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown_mask[0], want);
    EXPECT_EQ(waits, 0);  // a collecting member is no failure
    EXPECT_EQ(FILINF.NUMFIL, 2);
  }
  // The data make the statistic's mask differ from either member's own.
  const auto own1 = mask_where([](int k) { return member_temp(1, k) >= 280.0f; });
  const auto own2 = mask_where([](int k) { return member_temp(2, k) >= 280.0f; });
  const auto avg = mask_where([&](int k) { return mean(k) >= 280.0f; });
  EXPECT_NE(avg, own1);
  EXPECT_NE(avg, own2);
}

TEST_F(MaskEnsemble, LineWithoutEnsembleEvaluatesItsTermsOnce) {
  member(1);
  member(2);
  int nx = 0, ny = 0, st = 0;
  std::vector<std::vector<std::int32_t>> own;
  for (int m = 1; m <= 2; ++m) {
    SCOPED_TRACE(m);
    open_member(shell2test::stack(), nx, ny, m, m, st);
    ASSERT_EQ(FILINF.NUMFIL, m);
    calls.clear();
    order.clear();
    shown.clear();
    shown_mask.clear();
    run_line("ENST 850 POSMASK (ENST 850 GTNE 280)");
    EXPECT_EQ(order, (std::vector<std::string>{"M" + std::to_string(m), "D" + std::to_string(m)}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, 0);
    const auto want = mask_where([m](int k) { return member_temp(m, k) >= 280.0f; });
    EXPECT_EQ(calls[0].mask, want);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown_mask[0], want);
    for (int k = 0; k < NP; ++k) EXPECT_EQ(shown[0][static_cast<std::size_t>(k)], member_temp(m, k)) << k;
    own.push_back(want);
  }
  // The same term is TRUE at point 0 in the second member only.
  EXPECT_EQ(own[0][0], 0);
  EXPECT_EQ(own[1][0], -1);
}

TEST_F(MaskEnsemble, FailingTermOfTheLastMemberWaitsOnce) {
  member(1);
  member(2);
  run_line("ENST 850 EAVG POSMASK (NOSUCH 850)");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].status, 11);
  EXPECT_EQ(calls[1].status, 11);
  EXPECT_EQ(waits, 1);
  // The display command still draws the mean, under the mask the earlier
  // terms made: none, so nothing is shown.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown_mask[0], std::vector<std::int32_t>(NP, 0));
}

}  // namespace

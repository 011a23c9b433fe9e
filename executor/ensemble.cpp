// Ensemble sums and statistics.
//
// The sums are kept as running means and running sums of squared deviations
// (one update per member), not as plain sums of values and squares: in
// single precision the difference of two large sums of squares loses the
// variance of a field such as a temperature in kelvin entirely.
//   accumulator 1: running mean of the member values (u, or the speed)
//   accumulator 2: running sum of squared deviations from the mean
//   accumulator 3: running mean of v (the mean of a vector)
//   accumulator 4: not needed between members
// A point missing in any member is 9.9E31 in accumulator 1 from then on.
#include "executor/ensemble.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/cmdstate.h"
#include "common/filinf.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "kernels/stackwrap.h"

namespace zv {

namespace {

bool bad(float v) { return !(std::fabs(v) <= MISS_T29); }

void clear_sums(const EnsAccum& acc) {
  for (auto s : {acc.a1, acc.a2, acc.a3, acc.a4}) std::fill(s.begin(), s.end(), 0.0f);
  ENSSTA.NENSOK = 0;
  ENSSTA.NENSNX = 0;
  ENSSTA.NENSNY = 0;
  ENSSTA.NENSKD = 0;
}

// 2 for a vector (two grids), 1 for anything else (plane 1 is taken).
int member_kind(const ExecCtx& c) { return c.depth == 2 ? 2 : 1; }

// True when this member can be added: its grid is the first member's and
// the sums hold that many points.
bool member_fits(const ExecCtx& c, const EnsAccum& acc, std::size_t n) {
  // A statistic over fewer members than the job named would be shown as if
  // it were over all of them: a member that cannot be added fails the job.
  auto refuse = [](const std::string& why) {
    logline("DOIT: " + why + " - MEMBER NOT ADDED");
    fail_command(why);
    return false;
  };
  const std::string member = "ENSEMBLE MEMBER " + std::string(trim(FILINF.CURFIL.view()));
  const std::string size = std::to_string(c.nx) + " X " + std::to_string(c.ny);
  if (ENSSTA.NENSOK > 0 && (c.nx != ENSSTA.NENSNX || c.ny != ENSSTA.NENSNY))
    return refuse(member + " GRID " + size + " DIFFERS FROM THE FIRST MEMBER'S " +
                  std::to_string(ENSSTA.NENSNX) + " X " + std::to_string(ENSSTA.NENSNY));
  if (acc.a1.size() < n || acc.a2.size() < n || acc.a3.size() < n || acc.a4.size() < n)
    return refuse(member + " GRID " + size + " HAS MORE POINTS THAN THE SUMS HOLD (" +
                  std::to_string(acc.a1.size()) + ")");
  if (ENSSTA.NENSOK > 0 && member_kind(c) != ENSSTA.NENSKD) {
    logline(std::string("DOIT: ENSEMBLE MEMBER IS ") + (member_kind(c) == 2 ? "A VECTOR" : "ONE GRID") +
            ", THE FIRST MEMBER WAS NOT - MEMBER NOT ADDED");
    return false;
  }
  return true;
}

void add_member(ExecCtx& c, const EnsAccum& acc, std::size_t n) {
  const float* p1 = stack_plane(c.stack, 1, c.nx, c.ny);
  const float* p2 = c.depth >= 2 ? stack_plane(c.stack, 2, c.nx, c.ny) : nullptr;
  const bool vector = c.depth == 2;
  const bool speed = vector && ENSSTA.IENSOP != 1;
  const float m = static_cast<float>(ENSSTA.NENSOK + 1);
  for (std::size_t k = 0; k < n; ++k) {
    if (acc.a1[k] == RMISSD) continue;
    float x = p1[k];
    const bool miss = bad(x) || (vector && bad(p2[k]));
    if (miss) {
      acc.a1[k] = RMISSD;
      continue;
    }
    if (speed) x = std::sqrt(x * x + p2[k] * p2[k]);
    const float d = x - acc.a1[k];
    acc.a1[k] += d / m;
    acc.a2[k] += d * (x - acc.a1[k]);
    if (vector && !speed) acc.a3[k] += (p2[k] - acc.a3[k]) / m;
  }
  if (ENSSTA.NENSOK == 0) {
    ENSSTA.NENSNX = c.nx;
    ENSSTA.NENSNY = c.ny;
    ENSSTA.NENSKD = member_kind(c);
  }
  ++ENSSTA.NENSOK;
  logline("DOIT: ENSEMBLE MEMBER ADDED, " + std::to_string(ENSSTA.NENSOK) + " SO FAR");
}

// The statistic of the last member's run onto the stack.
void finish(ExecCtx& c, const EnsAccum& acc, std::size_t n) {
  const int count = ENSSTA.NENSOK;
  float* p1 = stack_plane(c.stack, 1, c.nx, c.ny);
  if (ENSSTA.IENSOP == 1) {
    if (c.depth == 1) {
      std::copy(acc.a1.begin(), acc.a1.begin() + static_cast<std::ptrdiff_t>(n), p1);
    } else if (c.depth == 2) {
      float* p2 = stack_plane(c.stack, 2, c.nx, c.ny);
      for (std::size_t k = 0; k < n; ++k) {
        const bool miss = acc.a1[k] == RMISSD;
        p1[k] = acc.a1[k];
        p2[k] = miss ? RMISSD : acc.a3[k];
      }
    }
    return;
  }
  // Variance (and standard deviation) of plane 1, or of the vector's speed.
  for (std::size_t k = 0; k < n; ++k) {
    float v = RMISSD;
    if (acc.a1[k] != RMISSD && count > 1) v = acc.a2[k] / static_cast<float>(count - 1);
    if (ENSSTA.IENSOP == 3 && v != RMISSD) v = std::sqrt(std::max(v, 0.0f));
    if (ENSSTA.IENSOP == 2 || ENSSTA.IENSOP == 3) p1[k] = v;
  }
  if (c.depth == 2) {
    c.depth = 1;
    set_stknam(c.stack, 2, "    ");
  }
}

}  // namespace

EnsOutcome ensemble_step(ExecCtx& c, const EnsAccum& acc) {
  const std::size_t n = static_cast<std::size_t>(std::max(c.nx, 0)) * static_cast<std::size_t>(std::max(c.ny, 0));
  if (!ENSSTA.LENS5 && n > 0) {
    if (member_fits(c, acc, n)) add_member(c, acc, n);
    if (!ENSSTA.LENSLAST) return EnsOutcome::Abandon;
  }
  // A member kept out of the sums by "CONT" is shown as it is.
  if (!ENSSTA.LENSLAST) return EnsOutcome::Display;
  if (ENSSTA.NENSOK == 0 || n == 0) {
    logline("DOIT: NO ENSEMBLE MEMBER WAS ADDED - NO STATISTIC");
    clear_sums(acc);
    return EnsOutcome::Abandon;
  }
  finish(c, acc, n);
  clear_sums(acc);
  return EnsOutcome::Display;
}

}  // namespace zv

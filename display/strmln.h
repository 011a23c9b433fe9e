#pragma once
// Streamlines of a (u, v) pair: traced through the grid boxes from box
// centres with a fixed step along the normalised wind, forward and backward
// from each seed, thinned, stopped near other lines and where the wind is
// calm, with arrowheads and optional speed colours.  The six controls are the
// streamline settings (CFGSET.STRMSET, settings lines 88-93).
#include <vector>

namespace zv {

// Hard limit of steps in one direction: a box entry clears the stop at the
// 500th step, so a closed circulation with no stopping distances would
// otherwise be traced for ever.
inline constexpr int STRMLN_MAX_STEPS = 2000;
// Capacity of the circular list of recent streamline points.
inline constexpr int STRMLN_LIST = 5555;

// STRMLN: u and v NX by NY, column index fastest (9.9E31 missing), are
// overwritten with the rescaled vectors.
void STRMLN(float* u, float* v, int nx, int ny);

// What the last STRMLN call did (for tests and the run log).
enum class StrmlnStop { Edge = 1, MissingCorner, NearLine, Slow, StepLimit };
enum class StrmlnHeadKind { Start, BoxEntry, GridExit, ForwardEnd };
struct StrmlnDirection {
  int seed_i = 0, seed_j = 0;  // lower-left corner of the seed box (1-based)
  int sign = 1;                // +1 forward, -1 backward
  int steps = 0;
  StrmlnStop stop = StrmlnStop::StepLimit;
  float end_x = 0, end_y = 0;  // where it stopped (1-based grid coordinates)
};
struct StrmlnHead {
  int i = 0, j = 0;  // box that supplied the direction (1-based)
  float x = 0, y = 0;  // position in 1-based grid coordinates
  StrmlnHeadKind kind = StrmlnHeadKind::Start;
  bool box_was_marked = false;  // the box's arrow mark was already set
};
struct StrmlnPoint {
  float x, y;
};
struct StrmlnReport {
  std::vector<StrmlnDirection> directions;
  std::vector<StrmlnHead> heads;
  // The points of each direction in 1-based grid coordinates (kept only
  // while recording is on).
  std::vector<std::vector<StrmlnPoint>> lines;
};
const StrmlnReport& strmln_report();
// Recording of the report (off unless a test turns it on).
void strmln_record(bool on);

// Start of the list's own range, kept from one call to the next; tests put
// it back to 1 so that they do not depend on each other.
void strmln_reset_own();

// The circular list of recent streamline points (1-based slots, newest
// overwriting the oldest when full) with a bucket index, so the proximity
// questions of the seed thinning and of the stop near another line need not
// scan the whole list.  near() answers exactly what near_scan(), the plain
// scan of slots 1..count, answers.
class StreamPointList {
 public:
  // nx, ny: the grid; cell: bucket size in grid intervals.
  void reset(int nx, int ny, float cell);
  void push(float x, float y);
  int count() const { return count_; }
  int newest() const { return newest_; }
  // Is there a listed point k with |x(k) - px| < d and |y(k) - py| < d, k
  // outside the circular range own..newest (own 0: no range)?
  bool near(float px, float py, float d, int own) const;
  bool near_scan(float px, float py, float d, int own) const;

 private:
  bool excluded(int k, int own) const;
  int cell_x(float x) const;
  int cell_y(float y) const;
  std::vector<float> x_, y_;              // slots 1..STRMLN_LIST (index 0 unused)
  std::vector<std::vector<int>> bucket_;  // slot numbers by cell
  std::vector<int> where_;                // bucket of each slot, -1 none
  int count_ = 0, newest_ = 0, ncx_ = 1, ncy_ = 1;
  float cell_ = 1;
};

}  // namespace zv

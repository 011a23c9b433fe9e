#pragma once
// System motion ("CALCSYSMO", "SYSRWIND"): how the pattern of one field moves
// between the current and the next forecast hour.
//
// Both fields are smoothed; for each of about 333 levels between the common
// minimum and maximum the isolines of both hours are traced.  From every
// point of a current-hour isoline rays along both normals are cast to the
// next hour's isolines of the same level, and the nearer crossing is the
// displacement: the distance over the time between the hours is a motion
// sample.  Pairing the isolines one to one in the order the two searches
// find them matches different isolines wherever one has entered or left the
// grid between the hours, and keeping the side of the first point along
// the whole isoline measures the distance to some other isoline wherever
// the motion turns from one side of it to the other; neither is done.  The
// samples are analysed onto the grid with BARNES (diagnostics/barnes.h).
#include <span>
#include <string_view>
#include <vector>

#include "common/gridnavvalue.h"
#include "diagnostics/barnes.h"

namespace zv {

// One traced isoline, in grid coordinates (column x, row y, counted from 1).
struct Isoline {
  std::vector<float> x, y;
  int size() const { return static_cast<int>(x.size()); }
};

inline constexpr int ISOLINE_MAX_POINTS = 500;

// The crossings of one level by one field and the tracer of its isolines.
// Flags of grid point (i, j): bit 1, the level crosses the edge to (i+1, j);
// bit 2, the edge to (i, j-1).  A recorded point clears its bit.
class IsolineField {
 public:
  // field: nx by ny (x fastest, row 1 first); values of 1.0E25 or more are
  // missing.  `first`: the current-hour field, whose search looks at the
  // missing areas before the interior.
  IsolineField(std::span<const float> field, int nx, int ny, bool first);

  // Marks the crossings of level c (interpolation threshold e) and starts
  // the search afresh; answers the number of crossings.
  int mark(float c, float e);
  // Crossings not yet used by a traced isoline.
  int left() const { return left_; }
  // Finds and traces the next isoline in search order; false when none is left.
  bool next(Isoline& out);

 private:
  enum Dir { East, West, North, South };
  struct Edge {
    int i = 0, j = 0, bit = 0;
  };
  bool flagged(int i, int j, int bit) const;
  void clear(const Edge& e);
  void record(const Edge& e, Isoline& out);
  bool boundary(const Edge& e) const;
  void trace(Edge start, Dir d, bool interior, Isoline& out);
  bool find(Edge& start, Dir& d, bool& interior);
  bool missing(int i, int j) const;
  float value(int i, int j) const;

  std::span<const float> f_;
  int nx_, ny_;
  bool first_;
  float c_ = 0, e_ = 0;
  std::vector<unsigned char> flags_;
  int left_ = 0;
  // Search position: phase and the index within it.
  int phase_ = 0;
  long long pos_ = 0;
};

// A motion sample: the position of the isoline point and the motion (m/s),
// or -9999.0 in both components when no matching isoline was found.
struct MotionSamples {
  std::vector<BarnesPoint> pos;
  std::vector<float> u, v;
};

// Sampling of one current-hour isoline p against the next hour's isolines q
// of the same level: ray displacements in grid lengths, times the metres
// per grid length in x and in y at the point, over seconds give m/s.  At each point the nearer crossing of the two
// normals counts; a point whose normals cross nothing gives a -9999.0
// sample, and a distance beyond d1 + d2 + 2 d3 of the last three taken
// (once there are three) gives none.
void sample_isoline(const Isoline& p, std::span<const Isoline> q, const GridLengths& metres_per_unit,
                    double seconds, MotionSamples& out);

// The samples of the two fields (nx by ny, smoothed, missing 9.9E31): the
// level loop, tracing and sampling.  progress: the levels are counted
// through a ProgressRun.  False when the fields' statistics fail (no samples).
bool system_motion_samples(std::span<const float> f1, std::span<const float> f2, int nx, int ny,
                           const GridLengths& metres_per_unit, double seconds, MotionSamples& out);

// Nine passes of the nine-point smoother of weight 0.25; missing values
// (1.0E25 or more, and -9999.0) become 9.9E31 and stay so, and a point next
// to one is smoothed over its valid neighbours only.
void smooth_motion_field(std::span<float> g, int nx, int ny);

// The motion grids (u, v in m/s, 9.9E31 where the analysis reaches nothing)
// of the two smoothed fields; false when nothing was measured.  mesh_km and
// latlon_column_mdeg (0 off a latitude-longitude grid) set the analysis'
// spacing (barnes.h).
bool system_motion_grids(std::span<const float> f1, std::span<const float> f2, int nx, int ny,
                         const GridLengths& metres_per_unit, double seconds, float mesh_km,
                         std::span<float> u, std::span<float> v, int latlon_column_mdeg);

// CALC_SYSTEM_MOTION(stack, NX, NY, depth, mode, u wind, v wind, field name,
// the open grid's navigation).
// Mode 1 pushes the motion pair (depth + 2); mode 2 replaces the top pair by
// the wind relative to the motion.  Status: 0 done (also when nothing was
// measured: the stack unchanged), 1 the hour list is missing or unreadable
// or does not hold the current hour, 2 the current hour is the last,
// 3 / 4 the field failed at the current / next hour, 5 no room on the stack.
int CALC_SYSTEM_MOTION(std::span<float> stack, int nx, int ny, int& depth, int mode,
                       std::span<const float> uwind, std::span<const float> vwind,
                       std::string_view name, const GridNav& nav);

}  // namespace zv

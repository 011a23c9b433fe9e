// Streamlines: seeds, the tracing of each direction, the box check, the
// list of recent points and the arrowheads.
#include "display/strmln.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/cdspknd.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/longitude.h"
#include "common/mapwin.h"
#include "common/missing.h"
#include "common/pltarea.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "display/contour_device.h"
#include "display/symbolclip.h"
#include "display/vector.h"

namespace zv {

namespace {

constexpr float MISSING = RMISSD;
constexpr float TINY = 1.0E-36f;
constexpr int CHECK_STEPS = 35;  // steps between two stagnation tests
constexpr int STEP_STOP = 500;   // the stop a box entry may clear
constexpr int LINE_BUF = 100;
constexpr float XOFF = -1.0f, YOFF = -1.0f;  // 1-based grid coordinates to 0-based offsets

StrmlnReport g_report;
bool g_record = false;
int g_own = 1;  // first slot of the current streamline's own points; kept between calls

}  // namespace

// ---- the point list ----

void StreamPointList::reset(int nx, int ny, float cell) {
  x_.assign(STRMLN_LIST + 1, 0.0f);
  y_.assign(STRMLN_LIST + 1, 0.0f);
  where_.assign(STRMLN_LIST + 1, -1);
  cell_ = cell > 0 ? cell : 1.0f;
  ncx_ = std::max(1, static_cast<int>(static_cast<float>(std::max(nx, 1)) / cell_) + 2);
  ncy_ = std::max(1, static_cast<int>(static_cast<float>(std::max(ny, 1)) / cell_) + 2);
  bucket_.assign(static_cast<std::size_t>(ncx_) * static_cast<std::size_t>(ncy_), {});
  count_ = 0;
  newest_ = 0;
}

int StreamPointList::cell_x(float x) const {
  const float c = std::floor(x / cell_);
  if (!(c > 0)) return 0;
  return c >= static_cast<float>(ncx_ - 1) ? ncx_ - 1 : static_cast<int>(c);
}
int StreamPointList::cell_y(float y) const {
  const float c = std::floor(y / cell_);
  if (!(c > 0)) return 0;
  return c >= static_cast<float>(ncy_ - 1) ? ncy_ - 1 : static_cast<int>(c);
}

void StreamPointList::push(float x, float y) {
  newest_ = newest_ >= STRMLN_LIST ? 1 : newest_ + 1;
  count_ = std::min(count_ + 1, STRMLN_LIST);
  const std::size_t k = static_cast<std::size_t>(newest_);
  if (where_[k] >= 0) {  // the slot's old point leaves the list
    auto& b = bucket_[static_cast<std::size_t>(where_[k])];
    const auto it = std::find(b.begin(), b.end(), newest_);
    if (it != b.end()) {
      *it = b.back();
      b.pop_back();
    }
  }
  x_[k] = x;
  y_[k] = y;
  const int c = cell_y(y) * ncx_ + cell_x(x);
  where_[k] = c;
  bucket_[static_cast<std::size_t>(c)].push_back(newest_);
}

bool StreamPointList::excluded(int k, int own) const {
  if (own <= 0) return false;
  if (newest_ >= own) return k >= own && k <= newest_;
  return k >= own || k <= newest_;
}

// Only the tests call it: the streamline tests compare the spatial index with this plain scan.
bool StreamPointList::near_scan(float px, float py, float d, int own) const {
  for (int k = 1; k <= count_; ++k) {
    const std::size_t s = static_cast<std::size_t>(k);
    if (std::fabs(px - x_[s]) < d && std::fabs(py - y_[s]) < d && !excluded(k, own)) return true;
  }
  return false;
}

bool StreamPointList::near(float px, float py, float d, int own) const {
  if (!(d > 0) || count_ == 0) return false;
  const int cx0 = cell_x(px - d), cx1 = cell_x(px + d);
  const int cy0 = cell_y(py - d), cy1 = cell_y(py + d);
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx)
      for (const int k : bucket_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(ncx_) + static_cast<std::size_t>(cx)]) {
        const std::size_t s = static_cast<std::size_t>(k);
        if (std::fabs(px - x_[s]) < d && std::fabs(py - y_[s]) < d && !excluded(k, own)) return true;
      }
  return false;
}

// Only the tests call it: test reader: the streamline tests read their record of the lines drawn with it.
const StrmlnReport& strmln_report() { return g_report; }
void strmln_reset_own() { g_own = 1; }
// Only the tests call it: the streamline tests switch their record of the lines drawn with it.
void strmln_record(bool on) { g_record = on; }

namespace {

// One call's working state (the block the four operations share).
class Tracer {
 public:
  Tracer(float* u, float* v, int nx, int ny) : u_(u), v_(v), nx_(nx), ny_(ny) {}

  void run();

 private:
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i - 1);
  }
  bool corners_valid(int i, int j) const {
    return u_[at(i, j)] < MISSING && u_[at(i + 1, j)] < MISSING && u_[at(i, j + 1)] < MISSING &&
           u_[at(i + 1, j + 1)] < MISSING;
  }
  void interpolate() {
    const float fx = X_ - std::floor(X_), fy = Y_ - std::floor(Y_);
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    DU_ = w00 * u_[at(I_, J_)] + w10 * u_[at(I_ + 1, J_)] + w01 * u_[at(I_, J_ + 1)] + w11 * u_[at(I_ + 1, J_ + 1)];
    DV_ = w00 * v_[at(I_, J_)] + w10 * v_[at(I_ + 1, J_)] + w01 * v_[at(I_, J_ + 1)] + w11 * v_[at(I_ + 1, J_ + 1)];
  }
  void mark_square(int i, int j) {
    const int i0 = std::max(1, i - r_), i1 = std::min(nx_, i + r_);
    const int j0 = std::max(1, j - r_), j1 = std::min(ny_, j + r_);
    for (int jj = j0; jj <= j1; ++jj)
      for (int ii = i0; ii <= i1; ++ii) arrow_[at(ii, jj)] = 1;
  }
  void append(float x, float y, float s) {
    if (g_record && !g_report.lines.empty()) g_report.lines.back().push_back({x - XOFF, y - YOFF});
    if (nbuf_ >= LINE_BUF) {
      const float lx = bx_[LINE_BUF - 1], ly = by_[LINE_BUF - 1], ls = bs_[LINE_BUF - 1];
      flush();
      bx_[0] = lx;
      by_[0] = ly;
      bs_[0] = ls;
      nbuf_ = 1;
    }
    bx_[static_cast<std::size_t>(nbuf_)] = x;
    by_[static_cast<std::size_t>(nbuf_)] = y;
    bs_[static_cast<std::size_t>(nbuf_)] = s;
    ++nbuf_;
  }
  void flush();
  void arrowhead(int i, int j, StrmlnHeadKind kind);
  void check_box(int& stop, StrmlnStop& why);  // GSTCHK
  void check_list(int& stop);  // GSTLST
  void direction(int i, int j, int sign);

  float* u_;
  float* v_;
  int nx_, ny_;
  float thin_ = 0, cstop_ = 0, dispc_ = 0, displ_ = 0, arowl_ = 0;
  int r_ = 0;
  std::vector<std::uint8_t> start_, arrow_;
  std::vector<float> speed_;
  SpeedClasses classes_;
  StreamPointList list_;
  float X_ = 0, Y_ = 0, DU_ = 0, DV_ = 0;
  int I_ = 0, J_ = 0, entries_ = 0;
  std::array<float, LINE_BUF> bx_{}, by_{}, bs_{};
  int nbuf_ = 0;
  GridBox area_;  // lines and heads are cut at it
};

void Tracer::flush() {
  if (nbuf_ <= 0) return;
  ContourDevice& dev = contour_device();
  plot_clipped(bx_.data(), by_.data(), nbuf_, area_, nx_, ny_, [&](int k) {
    if (!classes_.on()) return;
    const int c = classes_.colour_of(bs_[static_cast<std::size_t>(k)]);
    if (c >= 0) dev.set_packed_colour(c);
  });
  nbuf_ = 0;
}

// GSTARR: one arrowhead at the current position, its direction from the
// rescaled vector at (i, j).
void Tracer::arrowhead(int i, int j, StrmlnHeadKind kind) {
  if (DU_ == 0 && DV_ == 0) return;
  if (g_record) g_report.heads.push_back({i, j, X_, Y_, kind, arrow_[at(i, j)] != 0});
  arrow_[at(i, j)] = 1;
  const float px = X_ + XOFF, py = Y_ + YOFF;
  const float u = u_[at(i, j)], v = v_[at(i, j)];
  if (std::fabs(u) > 1.0E20f) return;  // no direction at a missing vector
  constexpr float eps = 1.0E-20f;
  float theta = 0;
  if (std::fabs(u) <= eps && std::fabs(v) <= eps) {
    theta = 0;
  } else {
    // Vectors along an axis take the angle the general formula gives in
    // the limit, so their heads point downstream like every other head.
    const float uu = std::fabs(u) <= eps ? 0.0f : u, vv = std::fabs(v) <= eps ? 0.0f : v;
    theta = static_cast<float>(fmod360(std::atan2(uu, -vv) * kNavDegPerRadF + 45.62f));
    if (theta < 0) theta += 360.0f;
  }
  // The angle in radians less ninety (radians): the head's axis lies 19
  // degrees counter-clockwise of the flow.
  const float phi = theta * 3.14159265f / 180.0f - 90.0f;
  const float L = arowl_, L2 = 0.75f * 0.8660254f * arowl_;
  std::array<float, 3> x{}, y{};
  const float tx = px + L2 * std::cos(phi), ty = py + L2 * std::sin(phi);
  x[0] = tx + L * std::cos(phi - 2.6179938f);
  y[0] = ty + L * std::sin(phi - 2.6179938f);
  x[1] = tx;
  y[1] = ty;
  x[2] = tx + L * std::cos(phi + 2.6179938f);
  y[2] = ty + L * std::sin(phi + 2.6179938f);
  ContourDevice& dev = contour_device();
  if (classes_.on() && nbuf_ > 0) {
    const int c = classes_.colour_of(bs_[static_cast<std::size_t>(nbuf_ - 1)]);
    if (c >= 0) dev.set_packed_colour(c);
  }
  plot_clipped(x.data(), y.data(), 3, area_, nx_, ny_);
}

// GSTLST: stop near another line's listed point, else list the position.
void Tracer::check_list(int& stop) {
  if (list_.near(X_, Y_, cstop_, g_own)) {
    stop = -1;
    return;
  }
  list_.push(X_, Y_);
  I_ = static_cast<int>(X_);
  J_ = static_cast<int>(Y_);
  start_[at(I_, J_)] = 1;
  if (entries_ >= 5) g_own = g_own >= STRMLN_LIST ? 1 : g_own + 1;
}

// GSTCHK: the box the position has entered; sets stop to -1 (with the
// reason) or clears it.
void Tracer::check_box(int& stop, StrmlnStop& why) {
  ++entries_;
  const int ni = static_cast<int>(X_), nj = static_cast<int>(Y_);
  if (X_ < 0 || Y_ < 0 || ni < 1 || ni > nx_ - 1 || nj < 1 || nj > ny_ - 1) {
    stop = -1;
    why = StrmlnStop::Edge;
    // The box outside the grid has no vector: the box the line leaves gives
    // the head its direction and takes the mark.
    arrowhead(I_, J_, StrmlnHeadKind::GridExit);
    mark_square(I_, J_);
    return;
  }
  if (!corners_valid(ni, nj)) {
    stop = -1;
    why = StrmlnStop::MissingCorner;
    mark_square(ni, nj);
    return;
  }
  stop = 0;
  if (arrow_[at(ni, nj)] == 0) {
    arrowhead(ni, nj, StrmlnHeadKind::BoxEntry);
    mark_square(ni, nj);
  }
  check_list(stop);
  if (stop != 0) why = StrmlnStop::NearLine;
}

void Tracer::direction(int i, int j, int sign) {
  I_ = i;
  J_ = j;
  entries_ = 0;
  if (sign < 0) g_own = list_.newest() >= STRMLN_LIST ? 1 : list_.newest() + 1;
  if (g_own > STRMLN_LIST) g_own = 1;
  X_ = static_cast<float>(i) + 0.5f;
  Y_ = static_cast<float>(j) + 0.5f;
  float xref = X_, yref = Y_;
  flush();
  if (g_record) g_report.lines.emplace_back();
  append(X_ + XOFF, Y_ + YOFF, speed_[at(i, j)]);
  if (sign > 0 && arrow_[at(i, j)] == 0) {
    interpolate();
    arrowhead(i, j, StrmlnHeadKind::Start);
    mark_square(i, j);
  }
  StrmlnDirection rec{i, j, sign, 0, StrmlnStop::StepLimit};
  int stop = 0, steps = 0;
  while (stop == 0) {
    ++steps;
    if (steps == STEP_STOP) {
      stop = -1;
      rec.stop = StrmlnStop::StepLimit;
    }
    if (static_cast<int>(X_) != I_ || static_cast<int>(Y_) != J_ || X_ < 0 || Y_ < 0) {
      check_box(stop, rec.stop);
    }
    if (steps >= STRMLN_MAX_STEPS && stop == 0) {
      stop = -1;
      rec.stop = StrmlnStop::StepLimit;
    }
    if (stop == 0) {
      interpolate();
      X_ += static_cast<float>(sign) * DU_;
      Y_ += static_cast<float>(sign) * DV_;
      append(X_ + XOFF, Y_ + YOFF, speed_[at(I_, J_)]);
    }
    if (steps % CHECK_STEPS == 0) {
      if (std::fabs(X_ - xref) < dispc_ && std::fabs(Y_ - yref) < dispc_) {
        if (stop == 0) rec.stop = StrmlnStop::Slow;
        stop = -1;
      } else {
        xref = X_;
        yref = Y_;
      }
    }
  }
  rec.steps = steps;
  rec.end_x = X_;
  rec.end_y = Y_;
  if (g_record) g_report.directions.push_back(rec);
  if (sign > 0) {
    arrowhead(I_, J_, StrmlnHeadKind::ForwardEnd);
    mark_square(I_, J_);
  }
}

void Tracer::run() {
  const float* s = CFGSET.STRMSET;
  thin_ = s[0];
  const float athin = thin_ * s[1];
  r_ = static_cast<int>(std::lround(2.0f * athin));
  r_ = std::clamp(r_, 0, std::max(nx_, ny_));
  cstop_ = s[2];
  dispc_ = s[3];
  displ_ = s[4];
  arowl_ = s[5];
  nbuf_ = 0;
  // The lines and heads stay on the data: the grid's area in a plan view
  // (a line is traced one step past the edge before it stops there, and a
  // head at the edge points out of it, over the colour key), the frame in
  // a section.
  area_ = {0.0f, 0.0f, static_cast<float>(nx_ - 1), static_cast<float>(ny_ - 1)};
  if (CDSPKND == 'X' || CDSPKND == 'T') {
    GridBox frame;
    if (section_frame(CDSPKND, nx_, ny_, frame)) area_ = frame;
  }
  list_.reset(nx_, ny_, std::max({1.0f, thin_ * 0.5f, cstop_ * 0.5f}));
  list_.push(0.0f, 0.0f);

  const std::size_t npts = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  speed_.assign(npts, MISSING);
  float smin = 1.0E30f, smax = 1.0E-30f;
  for (std::size_t k = 0; k < npts; ++k) {
    if (u_[k] > MISS_T25 || v_[k] > MISS_T25) continue;
    const float sp = std::sqrt(u_[k] * u_[k] + v_[k] * v_[k]);
    speed_[k] = sp;
    smin = std::min(smin, sp);
    smax = std::max(smax, sp);
  }
  PLTAREA = {0.0f, 0.0f, 1.0f, 1.0f};
  if (ICTRMODE == 4 || ICTRMODE == 5) {
    std::vector<float> background = speed_;
    classes_ = speed_background(background.data(), nx_, ny_, smin, smax, DSPSET.CINTRQ);
  }

  start_.assign(npts, 0);
  arrow_.assign(npts, 0);
  for (int j = 1; j <= ny_; ++j) {
    for (int i = 1; i <= nx_; ++i) {
      const std::size_t k = at(i, j);
      float& a = u_[k];
      float& b = v_[k];
      // Every value above 1.0E25 is missing (the fetch marks some with
      // 1.0E30): no line starts, passes or ends there.
      if (a > MISS_T25 || b > MISS_T25) {
        a = b = MISSING;
        start_[k] = arrow_[k] = 1;
        continue;
      }
      if (a == 0 && b == 0) {
        a = TINY;
        b = 0;
      } else {
        // In double: the squares of very small components would vanish.
        const double f = displ_ / std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
        b = static_cast<float>(b * f);
        a = static_cast<float>(a * f);
        if (a == 0) a = static_cast<float>(f * 1.0E-36);
      }
      start_[k] = arrow_[k] = 0;
    }
  }

  for (int j = 1; j <= ny_ - 1; ++j) {
    for (int i = 1; i <= nx_ - 1; ++i) {
      if (start_[at(i, j)] != 0) continue;
      if (list_.near(static_cast<float>(i), static_cast<float>(j), thin_, 0)) {
        start_[at(i, j)] = 1;
        continue;
      }
      if (!corners_valid(i, j)) continue;
      start_[at(i, j)] = 1;
      direction(i, j, +1);
      direction(i, j, -1);
    }
  }
  flush();
  speed_key(classes_, nx_, ny_);
}

}  // namespace

void STRMLN(float* u, float* v, int nx, int ny) {
  if (g_trace)
    logline("Strmln Start " + std::to_string(ICTRMODE) + " " + std::to_string(nx) + " " +
            std::to_string(ny));
  g_report = {};
  if (nx >= 2 && ny >= 2) {
    Tracer t(u, v, nx, ny);
    t.run();
  }
  if (g_trace) logline("Strmln End");
}

}  // namespace zv

#include "display/tracer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "display/ctourlvl.h"

namespace zv {

namespace {

enum Dir { WEST, EAST, DOWN, UP };
enum Kind { HE, VE };  // HE: bit 1 edge (i,j)-(i+1,j); VE: bit 2 edge (i,j)-(i,j-1)

struct Edge {
  Kind k;
  int i, j;
  bool operator==(const Edge& o) const { return k == o.k && i == o.i && j == o.j; }
};

class Tracer {
 public:
  Tracer(const float* g, int nx, int ny, double L, double eps, float missing, int maxpts)
      : g_(g), nx_(nx), ny_(ny), L_(L), eps_(eps), miss_(missing), maxpts_(maxpts),
        f_(static_cast<std::size_t>(nx) * ny, 0) {}

  TraceResult run() {
    TraceResult r;
    int nmiss = 0;
    for (int j = 1; j <= ny_; ++j)
      for (int i = 1; i <= nx_; ++i) {
        const float v = val(i, j);
        if (!(v < miss_)) {
          ++nmiss;
          continue;
        }
        std::uint8_t fl = 0;
        if (i < nx_ && val(i + 1, j) < miss_ && in(v, val(i + 1, j))) fl |= 1;
        if (j > 1 && val(i, j - 1) < miss_ && in(v, val(i, j - 1))) fl |= 2;
        flags(i, j) = fl;
        count_ += (fl & 1) + ((fl >> 1) & 1);
      }
    r.crossed = count_;
    if (count_ < 3) {
      r.skipped = true;
      return r;
    }
    out_ = &r.lines;
    // Open lines from the border.
    for (int i = 1; i <= nx_ - 1 && count_ >= 3; ++i)
      if (is_set({HE, i, ny_})) trace({HE, i, ny_}, DOWN, false);
    for (int j = ny_; j >= 2 && count_ >= 3; --j)
      if (is_set({VE, nx_, j})) trace({VE, nx_, j}, WEST, false);
    for (int i = 1; i <= nx_ - 1 && count_ >= 3; ++i)
      if (is_set({HE, i, 1})) trace({HE, i, 1}, UP, false);
    for (int j = ny_; j >= 2 && count_ >= 3; --j)
      if (is_set({VE, 1, j})) trace({VE, 1, j}, EAST, false);
    // Lines from the edge of missing data.
    if (nmiss > 0) {
      int budget = nmiss;
      for (int j = ny_; j >= 1 && budget > 0; --j)
        for (int i = 1; i <= nx_ && budget > 0; ++i) {
          if (val(i, j) < miss_) continue;
          // up-left, down-left, up-right, down-right cells: the two edges
          // away from the missing point and the move away from it.
          struct Cand {
            bool ok;
            Edge a;
            Dir da;
            Edge b;
            Dir db;
          } cands[4] = {
              {i > 1 && j < ny_, {HE, i - 1, j + 1}, UP, {VE, i - 1, j + 1}, WEST},
              {i > 1 && j > 1, {HE, i - 1, j - 1}, DOWN, {VE, i - 1, j}, WEST},
              {i < nx_ && j < ny_, {HE, i, j + 1}, UP, {VE, i + 1, j + 1}, EAST},
              {i < nx_ && j > 1, {HE, i, j - 1}, DOWN, {VE, i + 1, j}, EAST},
          };
          for (const Cand& c : cands) {
            if (!c.ok || budget <= 0 || count_ < 3) continue;
            const bool sa = is_set(c.a), sb = is_set(c.b);
            if (sa == sb) continue;
            if (sa) trace(c.a, c.da, false);
            else trace(c.b, c.db, false);
            budget -= 2;
          }
        }
    }
    // Closed lines from interior points.
    for (int j = ny_ - 1; j >= 2; --j)
      for (int i = 2; i <= nx_ - 1; ++i) {
        if (count_ < 3) return r;
        if (is_set({VE, i, j})) trace({VE, i, j}, EAST, true);
        if (count_ < 3) return r;
        if (is_set({HE, i, j})) trace({HE, i, j}, DOWN, true);
      }
    return r;
  }

 private:
  float val(int i, int j) const { return g_[static_cast<std::size_t>(j - 1) * nx_ + (i - 1)]; }
  std::uint8_t& flags(int i, int j) { return f_[static_cast<std::size_t>(j - 1) * nx_ + (i - 1)]; }
  // An edge is crossed when one end is at or above the level and the other
  // below it.  Half-open, so a grid value equal to the level belongs to one
  // side only: closing both ends would mark all four edges around such a
  // point and break closed contours into arcs at every tie.
  bool in(double a, double b) const { return (a >= L_) != (b >= L_); }
  bool is_set(const Edge& e) {
    if (e.i < 1 || e.i > nx_ || e.j < 1 || e.j > ny_) return false;
    return (flags(e.i, e.j) & (e.k == HE ? 1 : 2)) != 0;
  }
  void clear(const Edge& e) {
    std::uint8_t& fl = flags(e.i, e.j);
    const std::uint8_t bit = e.k == HE ? 1 : 2;
    if (fl & bit) {
      fl = static_cast<std::uint8_t>(fl & ~bit);
      --count_;
    }
  }
  void point(const Edge& e, float& x, float& y) const {
    const double v0 = val(e.i, e.j);
    const double v1 = e.k == HE ? val(e.i + 1, e.j) : val(e.i, e.j - 1);
    const double d = v1 - v0;
    const double f = std::fabs(d) <= eps_ ? 1.0 : (L_ - v0) / d;
    if (e.k == HE) {
      x = static_cast<float>(e.i + f);
      y = static_cast<float>(e.j);
    } else {
      x = static_cast<float>(e.i);
      y = static_cast<float>(e.j - f);
    }
  }
  // The cell entered from edge e moving in direction d, by its lower-left
  // point; false when it lies outside the grid.
  bool next_cell(const Edge& e, Dir d, int& ci, int& cj) const {
    if (e.k == HE) {
      if (d == UP) { ci = e.i; cj = e.j; }
      else if (d == DOWN) { ci = e.i; cj = e.j - 1; }
      else return false;
    } else {
      if (d == EAST) { ci = e.i; cj = e.j - 1; }
      else if (d == WEST) { ci = e.i - 1; cj = e.j - 1; }
      else return false;
    }
    return ci >= 1 && ci <= nx_ - 1 && cj >= 1 && cj <= ny_ - 1;
  }
  static Edge north(int ci, int cj) { return {HE, ci, cj + 1}; }
  static Edge south(int ci, int cj) { return {HE, ci, cj}; }
  static Edge west(int ci, int cj) { return {VE, ci, cj + 1}; }
  static Edge east(int ci, int cj) { return {VE, ci + 1, cj + 1}; }

  void trace(Edge start, Dir dir, bool closed) {
    TracedLine line;
    line.closed_start = closed;
    float x, y;
    point(start, x, y);
    line.x.push_back(x);
    line.y.push_back(y);
    if (!closed) clear(start);
    Edge cur = start;
    const int cap = std::max(maxpts_, 2);
    for (;;) {
      if (static_cast<int>(line.x.size()) >= cap) {
        // The piece is full: hand it out and go on from its last point, so
        // the line stays one walk with shared end points.
        TracedLine next;
        next.closed_start = closed;
        next.continues = true;
        next.x.push_back(line.x.back());
        next.y.push_back(line.y.back());
        out_->push_back(std::move(line));
        line = std::move(next);
      }
      int ci, cj;
      if (!next_cell(cur, dir, ci, cj)) break;
      Edge cand[3];
      Dir nd[3];
      switch (dir) {
        case WEST: cand[0] = north(ci, cj); nd[0] = UP; cand[1] = west(ci, cj); nd[1] = WEST;
                   cand[2] = south(ci, cj); nd[2] = DOWN; break;
        case EAST: cand[0] = south(ci, cj); nd[0] = DOWN; cand[1] = east(ci, cj); nd[1] = EAST;
                   cand[2] = north(ci, cj); nd[2] = UP; break;
        case DOWN: cand[0] = east(ci, cj); nd[0] = EAST; cand[1] = south(ci, cj); nd[1] = DOWN;
                   cand[2] = west(ci, cj); nd[2] = WEST; break;
        default:   cand[0] = west(ci, cj); nd[0] = WEST; cand[1] = north(ci, cj); nd[1] = UP;
                   cand[2] = east(ci, cj); nd[2] = EAST; break;
      }
      int pick = -1;
      for (int k = 0; k < 3; ++k)
        if (is_set(cand[k])) {
          pick = k;
          break;
        }
      if (pick < 0) break;
      cur = cand[pick];
      dir = nd[pick];
      point(cur, x, y);
      line.x.push_back(x);
      line.y.push_back(y);
      clear(cur);
      if (closed && cur == start) {
        line.returned = true;
        break;
      }
      // A point on the grid's border ends the line.
      if (cur.k == VE && (cur.i == 1 || cur.i == nx_)) break;
      if (cur.k == HE && (cur.j == 1 || cur.j == ny_)) break;
    }
    if (closed) clear(start);
    // A continuation that got no further than the shared point adds nothing.
    if (line.continues && line.x.size() < 2) return;
    out_->push_back(std::move(line));
  }

  const float* g_;
  int nx_, ny_;
  double L_, eps_;
  float miss_;
  int maxpts_;
  std::vector<std::uint8_t> f_;
  int count_ = 0;
  std::vector<TracedLine>* out_ = nullptr;
};

}  // namespace

TraceResult trace_level(const float* grid, int nx, int ny, double level, double eps, float missing,
                        int maxpts) {
  if (grid == nullptr || nx < 2 || ny < 2) {
    TraceResult r;
    r.skipped = true;
    return r;
  }
  Tracer t(grid, nx, ny, level, eps, missing, maxpts);
  return t.run();
}

}  // namespace zv

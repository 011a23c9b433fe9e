// Filled polygons of the driver layer: IFILL clips against the clip window
// (window corners stand in for stretches outside it), HFILL fills through
// the toolkit in the current colour.  Fills are not written to the page file.
#include <algorithm>
#include <vector>

#include "common/devsta.h"
#include "plot/plot.h"
#include "plot/plotdev.h"

namespace zv {

namespace {

// The values from L to RT index the rows and columns of kCorner, so their order must stay that of
// the table. kIn (-1) and kNone (8) lie outside its bounds and must not be used as an index.
enum Region { kIn = -1, L = 0, R, B, T, LB, LT, RB, RT, kNone };

// The products with ISX and ISY let the same tests serve axes that run either way. With ISY = -1
// and ICLPB = 500, y = 510 gives -10 and lies below the window, while y = 500 gives 0 and counts
// as inside, like the other edges.
Region region(int x, int y) {
  const DevStaBlock& d = DEVSTA;
  const bool l = d.ISX * (x - d.ICLPL) < 0;
  const bool r = !l && d.ISX * (d.ICLPR - x) < 0;
  const bool b = d.ISY * (y - d.ICLPB) < 0;
  const bool t = !b && d.ISY * (d.ICLPT - y) < 0;
  if (l) return b ? LB : t ? LT : L;
  if (r) return b ? RB : t ? RT : R;
  if (b) return B;
  if (t) return T;
  return kIn;
}

// Corner for a segment outside the window: [region of P][region of P_prev].
constexpr Region kCorner[8][8] = {
    /* L  */ {kNone, kNone, LB, LT, LB, LT, LB, LT},
    /* R  */ {kNone, kNone, RB, RT, RB, RT, RB, RT},
    /* B  */ {LB, RB, kNone, kNone, LB, LB, RB, RB},
    /* T  */ {LT, RT, kNone, kNone, LT, LT, RT, RT},
    /* LB */ {LB, RB, LB, LT, LB, LB, LB, LT},
    /* LT */ {LT, RT, LB, LT, LT, LT, LB, LT},
    /* RB */ {LB, RB, RB, RT, RB, RT, RB, RB},
    /* RT */ {LT, RT, RB, RT, RB, RT, RT, RT},
};

}  // namespace

void IFILL(int np, std::span<const int> ix, std::span<const int> iy, int& iret) {
  iret = 0;
  np = std::min({np, static_cast<int>(ix.size()), static_cast<int>(iy.size())});
  if (np < 3) return;
  const DevStaBlock& d = DEVSTA;
  const bool first_in = region(ix[0], iy[0]) == kIn;
  const bool last_in =
      region(ix[static_cast<std::size_t>(np - 1)], iy[static_cast<std::size_t>(np - 1)]) == kIn;
  // The edge from the last point back to the first needs clipping when either of them is outside,
  // so point 0 is visited again through k % np. With both inside, that edge is left to the polygon
  // fill to close.
  const int nvisit = (first_in && last_in) ? np : np + 1;
  std::vector<int> ox, oy;
  ox.reserve(static_cast<std::size_t>(2 * np + 2));
  oy.reserve(static_cast<std::size_t>(2 * np + 2));
  auto add = [&](int x, int y) {
    ox.push_back(x);
    oy.push_back(y);
  };
  bool outside = false;
  bool touched = false;  // a point inside or a segment through the window
  int px = 0, py = 0;
  for (int k = 0; k < nvisit; ++k) {
    const std::size_t i = static_cast<std::size_t>(k % np);
    const int x = ix[i], y = iy[i];
    const Region rg = region(x, y);
    int a, b, c, e;
    bool vis = false;
    if (rg == kIn) {
      touched = true;
      if (k > 0 && outside) {
        ICLIP(px, py, x, y, a, b, c, e, vis);
        if (a != x || b != y)
          add(a, b);
        else
          add(c, e);
      }
      add(x, y);
      outside = false;
    } else if (k == 0) {
      outside = true;
    } else if (!outside) {
      ICLIP(px, py, x, y, a, b, c, e, vis);
      if (c != px || e != py)
        add(c, e);
      else
        add(a, b);
      outside = true;
    } else {
      ICLIP(px, py, x, y, a, b, c, e, vis);
      if (vis) {
        touched = true;
        add(a, b);
        add(c, e);
      } else {
        // Both ends are outside and the segment misses the window, so a corner may have to stand
        // in for it. A step from L to T reads kCorner[T][L] = LT and adds (ICLPL, ICLPT); without
        // it the fill would cut across that corner.
        const Region rp = region(px, py);
        const Region cn = kCorner[rg][rp];
        if (cn != kNone) {
          const bool left = cn == LB || cn == LT;
          const bool bottom = cn == LB || cn == RB;
          add(left ? d.ICLPL : d.ICLPR, bottom ? d.ICLPB : d.ICLPT);
        }
      }
    }
    px = x;
    py = y;
  }
  // A polygon that passes beside the window may have collected corners alone; without touched they
  // would be filled as a shape of their own.
  if (!ox.empty() && touched) HFILL(static_cast<int>(ox.size()), ox, oy);
}

void HFILL(int np, std::span<const int> ix, std::span<const int> iy) {
  np = std::min({np, static_cast<int>(ix.size()), static_cast<int>(iy.size())});
  if (np < 1) return;
  std::vector<float> ux(static_cast<std::size_t>(np)), uy(static_cast<std::size_t>(np));
  for (std::size_t i = 0; i < static_cast<std::size_t>(np); ++i) {
    ux[i] = plot::pixel_to_user_x(static_cast<float>(ix[i]));
    uy[i] = plot::pixel_to_user_y(static_cast<float>(iy[i]));
  }
  auto& s = plot::surface();
  s.fill_style(4);
  s.polygon(ux, uy);
}

}  // namespace zv

// Fronts and patterned special lines: GFRNT (a front of a line table in
// latitude and longitude), DFRNT (front code to special-line type and
// width), IPATLN (one visible run decorated with the repeating pattern of
// its slot) and IKINK (the kinked arrows).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/devsta.h"
#include "common/frntclr.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "plot/plot.h"
#include "plot/symdraw.h"

namespace zv {

namespace {

constexpr int kMaxRunPts = 10000;
constexpr int kUnbroken = 1000000;  // a listed length from here on is not scaled
constexpr double kDeg = std::numbers::pi / 180.0;

struct Pt {
  double x = 0, y = 0;
};

int nearest(double v) { return round_half_away(v); }

double dist(const Pt& a, const Pt& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Angle in degrees of the direction from a to b, the axis signs applied.
double angle_of(const Pt& a, const Pt& b) {
  const DevStaBlock& d = DEVSTA;
  return std::atan2((b.y - a.y) * d.ISY, (b.x - a.x) * d.ISX) / kDeg;
}

void line2(int x1, int y1, int x2, int y2) {
  const int x[2] = {x1, x2};
  const int y[2] = {y1, y2};
  plot::polyline(x, y);
}

// The colour of an element by the slot rule; -1 keeps the colour in force.
int slot_colour(int slot, int flag) {
  // The slot is the 1-based place in DEVSTA.SPCL that IPATLN found. Slot 25 alone looks at the
  // flag, which is the element's VAL; the other listed slots have one fixed colour.
  switch (slot) {
    case 25: return flag == 1 ? FRNTCLR.IWARM : FRNTCLR.ICOLD;
    case 28: return FRNTCLR.IWARM;
    case 31: return FRNTCLR.ICOLD;
    case 34: return FRNTCLR.IOCLD;
    default: return -1;
  }
}

// The walk of one run: the collected polyline and the colour bookkeeping.
class PatternWalk {
 public:
  // pat is kept by reference and must outlive the walk, while fitted is the walk's own copy. run()
  // needs nel to be at least 1.
  PatternWalk(const SpclPattern& pat, int slot, std::vector<double> fitted, int nel)
      : pat_(pat), slot_(slot), fitted_(std::move(fitted)), nel_(nel) {}

  // Lays the elements along the polyline one after another, with e the current element and r the
  // length it still needs. With lengths 10 and 4 on a first segment of 12, element 0 ends at 10,
  // element 1 takes the remaining 2 and enters the next segment with r = 2. An unfinished line
  // element is still drawn at the end of the run; an unfinished element of another kind is
  // dropped.
  void run(const std::vector<Pt>& p) {
    const DevStaBlock& d = DEVSTA;
    select(0);
    prev_colour_ = colour_of(0);
    cx_.assign(1, nearest(p[0].x));
    cy_.assign(1, nearest(p[0].y));
    int e = 0;
    double r = fitted_[0];
    bool pset = false;
    Pt P;
    std::size_t pseg = 0;
    // every element ends at least once per pattern; the bound only guards
    // against lengths that cannot advance along the run
    long long budget = 4LL * nel_ + 16;
    double total = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) total += dist(p[i], p[i + 1]);
    double per = 0;
    for (int j = 0; j < nel_; ++j) per += fitted_[static_cast<std::size_t>(j)];
    if (per > 0) budget += static_cast<long long>(total / per + 2) * nel_;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      Pt a = p[i];
      const Pt b = p[i + 1];
      for (;;) {
        const double g = dist(a, b);
        if (g < 0.005 && r - g >= 0.005) break;  // nothing of the segment is left
        select(e);
        const int kind = std::abs(pat_.CODE[static_cast<std::size_t>(e)]) % 100;
        // An element that would reach less than 0.005 past the segment counts as ending in it, so
        // that rounding in the fitted lengths does not lose the last element of a run.
        if (r - g >= 0.005) {
          if (kind == 1) {
            line_colour_change(e);
            cx_.push_back(nearest(b.x));
            cy_.push_back(nearest(b.y));
          } else if (!pset) {
            P = a;
            pset = true;
            pseg = i;
          }
          r -= g;
          break;
        }
        Pt E = a;
        if (g > 0) E = {a.x + (b.x - a.x) * r / g, a.y + (b.y - a.y) * r / g};
        if (!pset) {
          P = a;
          pseg = i;
        }
        // pseg != i tells piece() that the element began on an earlier segment; p[i] is then the
        // last bend before its end.
        piece(e, kind, P, E, pseg != i, p[i], d);
        if (--budget < 0) return;
        e = (e + 1) % nel_;
        r = fitted_[static_cast<std::size_t>(e)];
        pset = false;
        a = E;
      }
    }
    draw_collected();
  }

 private:
  int colour_of(int e) const { return slot_colour(slot_, pat_.VAL[static_cast<std::size_t>(e)]); }
  void select(int e) {
    const int c = colour_of(e);
    if (c >= 0) plot::select_colour(c);
  }
  void draw_collected() {
    if (cx_.size() < 2) return;
    int ier = 0;
    ILINE(static_cast<int>(cx_.size()), cx_, cy_, ier);
  }
  void restart(int x, int y) {
    cx_.assign(1, x);
    cy_.assign(1, y);
  }
  // A line element whose colour differs from the element before it first
  // draws what was collected, in the old colour.
  void line_colour_change(int e) {
    const int c = colour_of(e);
    if (c != prev_colour_) {
      // select(e) has already switched to the new colour, so the old one must be put back before
      // the collected points are drawn. The last point is kept as the new start, which joins the
      // two colours without a gap.
      if (prev_colour_ >= 0) plot::select_colour(prev_colour_);
      draw_collected();
      restart(cx_.back(), cy_.back());
      if (c >= 0) plot::select_colour(c);
    }
    prev_colour_ = c;
  }

  void piece(int e, int kind, const Pt& P, const Pt& E, bool earlier, const Pt& a,
             const DevStaBlock& d) {
    const int code = pat_.CODE[static_cast<std::size_t>(e)];
    // Division truncates toward zero, so k keeps the sign of the code: -813 gives kind 13, k = -8
    // and nseg = 8. The sign picks the side or direction of the arcs; k = 0 counts as positive.
    const int k = code / 100;
    const int nseg = std::abs(k);
    int ier = 0;
    float endp[4];
    if (kind != 1) prev_colour_ = colour_of(e);
    switch (kind) {
      case 1: {
        line_colour_change(e);
        cx_.push_back(nearest(E.x));
        cy_.push_back(nearest(E.y));
        draw_collected();
        restart(cx_.back(), cy_.back());
        return;
      }
      case 2:
      case 3: {
        // The radius is half the fitted length, not half the chord, so a circle laid round a bend
        // keeps its size. Its centre is set R from P toward E; when the two coincide it stays on
        // P.
        const double R = fitted_[static_cast<std::size_t>(e)] / 2;
        const double l = dist(P, E);
        Pt C = P;
        if (l > 0) C = {P.x + (E.x - P.x) * R / l, P.y + (E.y - P.y) * R / l};
        IARC(nearest(C.x), nearest(C.y), static_cast<float>(R), static_cast<float>(R), nseg, 0.0f,
             360.0f, endp, kind == 3, false, ier);
        break;
      }
      case 4:
      case 5:
      case 6:
      case 13:
      case 14:
      case 15: {
        const double R = dist(P, E) / 2;
        const Pt C{(P.x + E.x) / 2, (P.y + E.y) / 2};
        const double th = angle_of(C, E);
        // th points from the centre to E. For th = 0, a positive k gives 0 to 180 degrees for the
        // half circles, 0 to 90 for kind 13, -45 to 225 for kind 14 and -120 to 120 for kind 15. A
        // negative k sweeps the half circles and kinds 13 and 14 the other way, and centres kind
        // 15 on the direction to P.
        const double s = k >= 0 ? 1.0 : -1.0;
        double a0 = th, a1 = th + 180 * s;
        if (kind == 13) a1 = th + 90 * s;
        if (kind == 14) {
          a0 = th - 45 * s;
          a1 = a0 + 270 * s;
        }
        if (kind == 15) {
          a0 = s > 0 ? th - 120 : th - 300;
          a1 = s > 0 ? th + 120 : th - 60;
        }
        IARC(nearest(C.x), nearest(C.y), static_cast<float>(R), static_cast<float>(R), nseg,
             static_cast<float>(a0), static_cast<float>(a1), endp, kind == 5, kind == 6, ier);
        if (kind == 5 || kind == 15) line2(nearest(P.x), nearest(P.y), nearest(E.x), nearest(E.y));
        break;
      }
      case 9:
      case 10:
      case 11:
      case 12:
      case 16:
      case 17: {
        // h is half the width across the line. phi is at right angles to the direction from P to
        // E, and ISX and ISY are applied again because angle_of() has taken the axis signs out of
        // the angle. The u points lie on one side, the v points on the other.
        const double h = nseg * d.PATSCL * d.SLSIZE;
        const double phi = angle_of(P, E) * kDeg + std::numbers::pi / 2;
        const double ux = h * std::cos(phi) * d.ISX, uy = h * std::sin(phi) * d.ISY;
        const int pux = nearest(P.x + ux), puy = nearest(P.y + uy);
        const int pvx = nearest(P.x - ux), pvy = nearest(P.y - uy);
        const int eux = nearest(E.x + ux), euy = nearest(E.y + uy);
        const int evx = nearest(E.x - ux), evy = nearest(E.y - uy);
        if (kind == 9) {
          line2(pux, puy, evx, evy);
          line2(pvx, pvy, eux, euy);
        } else if (kind == 10 || kind == 11) {
          const int bx[5] = {pux, pvx, evx, eux, pux};
          const int by[5] = {puy, pvy, evy, euy, puy};
          if (kind == 11) IFILL(4, bx, by, ier);
          plot::polyline(bx, by);
        } else if (kind == 12) {
          std::vector<int> sx{nearest(P.x)}, sy{nearest(P.y)};
          if (earlier) {
            sx.push_back(nearest(a.x));
            sy.push_back(nearest(a.y));
          }
          sx.insert(sx.end(), {nearest(E.x), eux});
          sy.insert(sy.end(), {nearest(E.y), euy});
          ILINE(static_cast<int>(sx.size()), sx, sy, ier);
        } else {
          line2(pux, puy, eux, euy);
          line2(pvx, pvy, evx, evy);
          if (kind == 17) line2(pvx, pvy, eux, euy);
        }
        break;
      }
      default:
        // gaps and the end codes draw nothing; the line restarts after them
        restart(nearest(E.x), nearest(E.y));
        return;
    }
    // the line runs on under a quarter or three-quarter arc
    if (kind == 13 || kind == 14) return;
    restart(static_cast<int>(E.x), static_cast<int>(E.y));
  }

  const SpclPattern& pat_;
  int slot_;
  std::vector<double> fitted_;
  int nel_;
  int prev_colour_ = -1;
  std::vector<int> cx_, cy_;
};

// The whole run as one polyline in colour 0.
void plain_line(const std::vector<Pt>& p) {
  std::vector<int> x, y;
  for (const Pt& q : p) {
    x.push_back(nearest(q.x));
    y.push_back(nearest(q.y));
  }
  plot::select_colour(0);
  int ier = 0;
  ILINE(static_cast<int>(x.size()), x, y, ier);
}

}  // namespace

// Reads the last three digits of the code: 425 has t = 4, w = 2 and u = 5 and gives type 1405 and
// width 1. A u other than 5 or 8 adds nothing to the type, apart from 9 with t = 8.
void front_line_type(int icode, int& itype, int& iwidth) {
  const int c = std::abs(icode);
  const int t = (c / 100) % 10, w = (c / 10) % 10, u = c % 10;
  const int ch = (u == 5 || u == 8) ? u : 0;
  switch (t) {
    case 0:
    case 1: itype = 1000 + ch; break;
    case 2:
    case 3: itype = 1200 + ch; break;
    case 4:
    case 5: itype = 1400 + ch; break;
    case 6: itype = 1600 + ch; break;
    case 7: itype = 1700; break;
    case 8: itype = u == 9 ? 1809 : 1800; break;
    default: itype = 1900; break;
  }
  iwidth = w <= 3 ? 1 : (w <= 6 ? 3 : 5);
}

void GFRNT(std::span<float> table, int kline, int npts, int& iret) {
  iret = 0;
  IPLTWIN.IYSTH = MAPWIN.IYSTH;
  IPLTWIN.IXWST = MAPWIN.IXWST;
  std::vector<float> px, py;
  if (!table_line_to_device(table, kline, npts, px, py)) return;
  int ier = 0;
  DFRNT(static_cast<int>(px.size()), px, py, ier);
}

void DFRNT(int np, std::span<const float> x, std::span<const float> y, int& iret) {
  iret = 0;
  DevStaBlock& d = DEVSTA;
  int itype = 0, iwidth = 1;
  front_line_type(d.IFCODE, itype, iwidth);
  // The special-line settings are saved before DSSPLN is given those of the front and put back
  // after DSPLN has drawn, so the caller's choice survives.
  const int styp = d.ISLTYP, sstr = d.ISLSTR, sdir = d.ISLDIR, swid = d.ISLWID;
  const float ssiz = d.SLSIZE;
  int a, b, c, e, ier;
  float rs;
  DSSPLN(itype, 0, d.IFDIR, d.FSIZE, iwidth, a, b, c, rs, e, ier);
  DSPLN(np, x, y, ier);
  d.ISLTYP = styp;
  d.ISLSTR = sstr;
  d.ISLDIR = sdir;
  d.SLSIZE = ssiz;
  d.ISLWID = swid;
}

void IPATLN(int np, std::span<const int> ix, std::span<const int> iy, int& iret) {
  iret = 0;
  np = std::min({np, kMaxRunPts, static_cast<int>(ix.size()), static_cast<int>(iy.size())});
  if (np < 2) return;
  const DevStaBlock& d = DEVSTA;
  // Slots count from 1 and 0 means no match. ISLTYP 0 is refused, so it cannot match a slot whose
  // ITYPE is 0.
  int slot = 0;
  for (int s = 0; s < static_cast<int>(d.SPCL.size()); ++s)
    if (d.SPCL[static_cast<std::size_t>(s)].ITYPE == d.ISLTYP && d.ISLTYP != 0) {
      slot = s + 1;
      break;
    }
  if (slot == 0) return;
  const SpclPattern& pat = d.SPCL[static_cast<std::size_t>(slot - 1)];
  std::vector<Pt> p(static_cast<std::size_t>(np));
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {static_cast<double>(ix[i]), static_cast<double>(iy[i])};

  const double unit = static_cast<double>(d.PATSCL) * d.SLSIZE;
  std::vector<double> len(20);
  int nel = 0;
  for (std::size_t j = 0; j < 20; ++j) {
    len[j] = pat.LEN[j] < kUnbroken ? pat.LEN[j] * unit : static_cast<double>(pat.LEN[j]);
    // nel ends up just past the last nonzero length; zero lengths before it still count as
    // elements.
    if (len[j] != 0) nel = static_cast<int>(j) + 1;
  }
  if (len[0] == 0) return;
  auto kind_of = [&](int j) { return std::abs(pat.CODE[static_cast<std::size_t>(j)]) % 100; };
  auto stretchable = [&](int j) {
    return len[static_cast<std::size_t>(j)] != 0 && (kind_of(j) == 0 || kind_of(j) == 1);
  };
  int ns = 0;
  for (int j = 0; j < nel; ++j) ns += stretchable(j) ? 1 : 0;
  // The code in the place after the last element tells how the run ends; with 20 elements there is
  // no such place and it counts as 0.
  const int endcode = nel < 20 ? pat.CODE[static_cast<std::size_t>(nel)] : 0;

  double T = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) T += dist(p[i], p[i + 1]);
  if (endcode == 8) T -= 12.0 * unit;

  std::vector<double> fitted(len.begin(), len.begin() + nel);
  long long m = 0;
  double S = 0;
  if (pat.LEN[0] >= kUnbroken) {
    if (T <= 0) return plain_line(p);
    m = 1;
  } else {
    // Shortens lines and gaps until at least one whole pattern fits. With a line of 30, a box of
    // 10 and T = 25, S is first 40 and m is 0; the next pass halves the line, S is 25 and m is 1.
    // The divisors multiply up over the passes (1, 2, 6, 24), and a run that still does not fit at
    // the limit is drawn plain.
    for (int dd = 0;;) {
      if (dd > 5 * d.PATSCL) return plain_line(p);
      ++dd;
      for (int j = 0; j < nel; ++j)
        if (stretchable(j)) len[static_cast<std::size_t>(j)] /= dd;
      S = 0;
      for (int j = 0; j < nel; ++j) S += len[static_cast<std::size_t>(j)];
      if (!(S > 0)) return plain_line(p);  // lengths that cannot make a pattern
      const double q = T / S;
      // A quotient too large for the conversion becomes 0, which leads on to another pass or to
      // the plain line.
      m = std::fabs(q) < 1.0e9 ? static_cast<long long>(q) : 0;
      if (m != 0) break;
    }
    // T can be negative here once the 12 units of end code 8 have been taken off a short run.
    if (m < 0) return plain_line(p);
    const double md = static_cast<double>(m);
    // Spreads what the m whole patterns leave over. With T = 110, S = 40 and m = 2, 30 remain: a
    // single stretchable element grows by 15 in each pattern, while a pattern without one has its
    // lengths scaled by 55 / 40.
    for (int j = 0; j < nel; ++j) {
      const auto u = static_cast<std::size_t>(j);
      if (ns > 0)
        fitted[u] = stretchable(j) ? len[u] + (T - S * md) / md / ns : len[u];
      else
        fitted[u] = len[u] / S * (T / md);
    }
  }

  PatternWalk walk(pat, slot, fitted, nel);
  walk.run(p);

  if ((endcode == 7 || endcode == 8) && np >= 2) {
    const Pt& q1 = p[p.size() - 2];
    const Pt& q2 = p.back();
    if (q1.x != q2.x || q1.y != q2.y) {
      const float ang = static_cast<float>(angle_of(q1, q2));
      const float hd = 1.5f * d.HEDBAS * d.SLSIZE;
      int ier = 0;
      IARRW(nearest(q2.x), nearest(q2.y), 0.0f, ang, {endcode == 7 ? 1 : 2, 0, 0}, 0.0f, hd, ier);
    }
  }
}

void IKINK(int np, std::span<const int> ix, std::span<const int> iy, int& iret) {
  iret = 0;
  np = std::min({np, static_cast<int>(ix.size()), static_cast<int>(iy.size())});
  if (np < 2) return;
  const DevStaBlock& d = DEVSTA;
  const int ax = ix[0], ay = iy[0];
  const int bx = ix[static_cast<std::size_t>(np - 1)], by = iy[static_cast<std::size_t>(np - 1)];
  if (ax == bx && ay == by) return;
  const double D = std::hypot(bx - ax, by - ay);
  const double th = std::atan2(by - ay, bx - ax);
  const double hs = static_cast<double>(d.SLSIZE) * d.HEDBAS;
  // The barbs lie 135 degrees off the shaft's direction with length hs, so the base of the head is
  // hs * cos(45 degrees) behind the tip: about 7.07 for hs = 10. The filled head's shaft is cut
  // back by this much.
  const double q = 0.70710677 * hs;
  const double r135 = 135.0 * kDeg;
  std::vector<int> sx, sy;
  double phi = th;
  if (D < 25) {
    sx = {ax, bx};
    sy = {ay, by};
  } else {
    double f = d.ISLSTR / 100.0;
    // A value outside 25 to 75 percent puts the kink in the middle, so ISLSTR = 10 acts as 50.
    if (f < 0.25 || f > 0.75) f = 0.5;
    const int kx = ax + nearest(f * D * std::cos(th)), ky = ay + nearest(f * D * std::sin(th));
    const int wx = nearest(hs * std::cos(th - 45 * kDeg)), wy = nearest(hs * std::sin(th - 45 * kDeg));
    // The shaft passes the kink point by w, doubles back to the far side and then runs to the end.
    // phi follows this last leg, so the head lines up with it and not with the straight line from
    // a to b.
    sx = {ax, kx + wx, kx - wx, bx};
    sy = {ay, ky + wy, ky - wy, by};
    phi = std::atan2(by - (ky - wy), bx - (kx - wx));
  }
  if (d.ISLTYP == 25) {
    // the shaft stops short of the filled head
    const std::size_t l = sx.size() - 1;
    const double lx = sx[l] - sx[l - 1], ly = sy[l] - sy[l - 1];
    const double ll = std::hypot(lx, ly);
    if (ll > 0) {
      sx[l] = std::max(0, sx[l] - nearest(q * lx / ll));
      sy[l] = std::max(0, sy[l] - nearest(q * ly / ll));
    }
  }
  // The barbs start from the true end point, not from the shortened shaft.
  const int h1x = bx + nearest(hs * std::cos(phi - r135)), h1y = by + nearest(hs * std::sin(phi - r135));
  const int h2x = bx + nearest(hs * std::cos(phi + r135)), h2y = by + nearest(hs * std::sin(phi + r135));
  int ier = 0;
  ILINE(static_cast<int>(sx.size()), sx, sy, ier);
  const int hx[3] = {h1x, bx, h2x};
  const int hy[3] = {h1y, by, h2y};
  if (d.ISLTYP == 25) {
    DevStaBlock& w = DEVSTA;
    // The caller's fill settings are kept here and put back once the head is filled.
    const float fs = w.FILSIZ;
    const int ft = w.IFILTY;
    float rs;
    int rt;
    DSFILL(1.0f, 1, rs, rt, ier);
    IFILL(3, hx, hy, ier);
    w.FILSIZ = fs;
    w.IFILTY = ft;
  } else {
    plot::polyline(hx, hy);
  }
}

}  // namespace zv

// Wind barbs (GBARB, DBARB, IBARB) and wind arrows (GARRW, DARRW, IARRW).
//
// The application layer turns each direction into a direction on the plot
// (XDDROTUV); on Lambert, Mercator and latitude-longitude maps that rotation
// is nil, so winds there are drawn as reported, relative to the top of the
// plot.  Southern-hemisphere barbs go on the other side of the staff.
#include <algorithm>
#include <cmath>

#include "common/coltab.h"
#include "common/devsta.h"
#include "common/projection.h"
#include "plot/plot.h"
#include "plot/solidpen.h"
#include "plot/projections/wind_rot.h"
#include "plot/symdraw.h"

namespace zv {

namespace {

constexpr float kDegToRad = kRadPerDegF;
// Speeds at or above this are not plotted (no real wind, and the counts of
// pennants and the staff would grow without bound).
constexpr float kMaxSpeed = 10000.0f;

int count_of(int np, std::initializer_list<std::size_t> sizes) {
  std::size_t n = static_cast<std::size_t>(std::max(np, 0));
  for (std::size_t s : sizes) n = std::min(n, s);
  return static_cast<int>(n);
}

// The reported wind of point i turned to the plot.  A missing speed or
// direction is handed on unchanged, so that the device layer skips the
// point rather than drawing a calm or a wind from a made-up direction.
void turn_wind(float lat, float lon, float& spd, float& dir) {
  if (sym_missing(spd) || sym_missing(dir)) return;
  float drot = dir, uu = 0, vv = 0;
  XDDROTUV(lat, lon, dir, spd, drot, uu, vv);
  dir = drot;
}

bool usable(float spd, float dir) {
  return !sym_missing(spd) && !sym_missing(dir) && std::isfinite(dir) &&
         std::fabs(spd) < kMaxSpeed;
}

}  // namespace

void GBARB(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> lat, std::span<const float> lon, std::span<const float> spd,
           std::span<const float> dir, int& iret) {
  iret = 0;
  const int n = count_of(np, {x.size(), y.size(), lat.size(), lon.size(), spd.size(), dir.size()});
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    float xs = x[i], ys = y[i], s = spd[i], d = dir[i];
    turn_wind(lat[i], lon[i], s, d);
    if (lat[i] < 0 && !sym_missing(s)) s = -s;
    int ier = 0;
    DBARB(1, {&xs, 1}, {&ys, 1}, {&s, 1}, {&d, 1}, ier);
  }
}

void DBARB(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> spd, std::span<const float> dir, int& iret) {
  iret = 0;
  DEVSTA.BRBSIZ = 2.2f;
  const float size = 2.2f * DEVSTA.BRBBAS;
  const int n = count_of(np, {x.size(), y.size(), spd.size(), dir.size()});
  if (size <= 0 || n <= 0) return;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    if (!usable(spd[i], dir[i])) continue;
    int ix = 0, iy = 0;
    if (!plot::device_pos(x[i], ix) || !plot::device_pos(y[i], iy)) continue;
    const float angle = 90.0f - dir[i];
    const int side = round_half_away(spd[i]) >= 0 ? 1 : -1;
    int ier = 0;
    IBARB(ix, iy, std::fabs(spd[i]), angle, side, size, ier);
  }
}

void IBARB(int ix, int iy, float spd, float angle, int side, float size, int& iret) {
  iret = 0;
  if (!(spd < kMaxSpeed)) return;
  const SolidPen pen;
  const DevStaBlock& d = DEVSTA;
  const int sx = d.ISX, sy = d.ISY;
  const float s0 = size;
  int ier = 0;
  if (spd < 0.5f) {  // calm: a circle round the station
    if (in_clip_window(ix, iy)) {
      plot::select_colour(SYMSET.ISTNCLR[0]);
      ICIRC(ix, iy, 0.13f * s0, 40, ier);
    }
    return;
  }
  // counts of the speed rounded to the nearest 5
  const float v = spd + 2.5f;
  const int pennants = static_cast<int>(v / 50.0f);
  const int full = static_cast<int>((v - 50.0f * static_cast<float>(pennants)) / 10.0f);
  const int half = (static_cast<int>(v) % 10) / 5;
  const float sp = 0.16666667f * s0;  // spacing along the staff
  const float len = 0.33333334f * s0;  // barb length
  const int used = full + 2 * pennants + half;
  float staff = s0;
  if (used > 6) staff = s0 + static_cast<float>(used - 6) * sp;
  const float a = angle * kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  if (!in_clip_window(ix, iy)) return;  // all or nothing

  plot::select_colour(SYMSET.ISTNCLR[7]);
  {
    const int px[2] = {ix, ix + round_half_away(staff * c) * sx};
    const int py[2] = {iy, iy + round_half_away(staff * s) * sy};
    plot::polyline(px, py);
  }
  const float b = (angle - static_cast<float>(side) * 70.0f) * kDegToRad;
  const float cb = std::cos(b), sb = std::sin(b);
  auto qx = [&](float r) { return ix + round_half_away(r * c) * sx; };
  auto qy = [&](float r) { return iy + round_half_away(r * s) * sy; };
  auto along = [&](int k) { return staff - static_cast<float>(k) * sp; };
  const int bx = round_half_away(len * cb) * sx, by = round_half_away(len * sb) * sy;
  int k = 0;
  for (int i = 0; i < pennants; ++i) {
    const int x1 = qx(along(k + 1)), y1 = qy(along(k + 1));
    const int px[3] = {x1, x1 + bx, qx(along(k))};
    const int py[3] = {y1, y1 + by, qy(along(k))};
    plot::polyline(px, py);
    k += 2;
  }
  for (int i = 0; i < full; ++i) {
    const int x1 = qx(along(k)), y1 = qy(along(k));
    const int px[2] = {x1, x1 + bx};
    const int py[2] = {y1, y1 + by};
    plot::polyline(px, py);
    k += 1;
  }
  for (int i = 0; i < half; ++i) {
    if (k == 0) k = 1;  // a lone half barb stands one spacing in from the tip
    const int x1 = qx(along(k)), y1 = qy(along(k));
    const int px[2] = {x1, x1 + round_half_away(sp * cb) * sx};
    const int py[2] = {y1, y1 + round_half_away(sp * sb) * sy};
    plot::polyline(px, py);
    k += 1;
  }
}

void GARRW(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> lat, std::span<const float> lon, std::span<const float> spd,
           std::span<const float> dir, int& iret) {
  iret = 0;
  const int n = count_of(np, {x.size(), y.size(), lat.size(), lon.size(), spd.size(), dir.size()});
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    float xs = x[i], ys = y[i], s = spd[i], d = dir[i];
    turn_wind(lat[i], lon[i], s, d);
    int ier = 0;
    DARRW(1, {&xs, 1}, {&ys, 1}, {&s, 1}, {&d, 1}, ier);
  }
}

void DARRW(int np, std::span<const float> x, std::span<const float> y,
           std::span<const float> spd, std::span<const float> dir, int& iret) {
  iret = 0;
  const float size = 0.7f * DEVSTA.ARWBAS;
  const float hdsiz = 0.4f * DEVSTA.HEDBAS;
  const int n = count_of(np, {x.size(), y.size(), spd.size(), dir.size()});
  if (size <= 0 || n <= 0) return;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    if (!usable(spd[i], dir[i])) continue;
    int ix = 0, iy = 0;
    if (!plot::device_pos(x[i], ix) || !plot::device_pos(y[i], iy)) continue;
    int ier = 0;
    // 270 - direction points the way the wind blows
    IARRW(ix, iy, spd[i], 270.0f - dir[i], {1, 1, 1}, size, hdsiz, ier);
  }
}

void IARRW(int ix, int iy, float spd, float angle, const std::array<int, 3>& style, float size,
           float hdsiz, int& iret) {
  iret = 0;
  if (!(std::fabs(spd) < kMaxSpeed) || !std::isfinite(angle)) return;
  const DevStaBlock& d = DEVSTA;
  const int sx = d.ISX, sy = d.ISY;
  float len = 0.5f * size * spd;
  if (style[2] == 1 && spd < 0.5f) len = 0;  // calm rule: the head alone
  const float a = angle * kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  if (!in_clip_window(ix, iy)) return;

  plot::select_colour(SYMSET.ISTNCLR[7]);
  const int ex = ix + round_half_away(len * c) * sx, ey = iy + round_half_away(len * s) * sy;
  if (ex != ix || ey != iy) {
    const int px[2] = {ix, ex};
    const int py[2] = {iy, ey};
    plot::polyline(px, py);
  }
  // a filled head reaches a quarter of its length beyond the shaft
  const float hl = 0.8660254f * hdsiz;
  if (style[0] == 2) len += 0.75f * hl;
  constexpr float kBack = 2.6179938f;  // 150 degrees either side of the shaft
  const int px[3] = {ix + round_half_away(len * c + hdsiz * std::cos(a - kBack)) * sx,
                     ix + round_half_away(len * c) * sx,
                     ix + round_half_away(len * c + hdsiz * std::cos(a + kBack)) * sx};
  const int py[3] = {iy + round_half_away(len * s + hdsiz * std::sin(a - kBack)) * sy,
                     iy + round_half_away(len * s) * sy,
                     iy + round_half_away(len * s + hdsiz * std::sin(a + kBack)) * sy};
  int ier = 0;
  if (style[0] == 2)
    IFILL(3, px, py, ier);
  else
    ILINE(3, px, py, ier);
}

}  // namespace zv

#pragma once
// The supercell motion every road reports: Bunkers et al. (2000, "Predicting
// supercell motion using a new hodograph technique", Wea. Forecasting 15,
// 61-79), internal-dynamics method, on heights above the ground.  The mean
// wind of 0-6 km (over height, not mass), the shear vector from the mean
// wind of 0-500 m to that of 5500-6000 m, and the storm 7.5 m/s to the
// right of that shear from the mean wind (to the left for the left mover).
//
// A profile is read through a function level(i, h, u, v) for i = 0 .. n-1,
// lowest first: h the height above the ground (m), u and v the components
// in any one unit; it returns false for a level to leave out.  Levels below
// the ground (h < 0) are left out; the wind is linear in height between the
// levels and the lowest wind stands for the layer below it.  Nothing
// allocates.
#include <algorithm>
#include <cmath>

namespace zv {

struct StormMotion {
  float right_u = 0, right_v = 0, left_u = 0, left_v = 0;
};

namespace storm_motion_detail {

// Adds the integral over [a, b] of the segment (h0, w0) .. (h1, w1) to sum.
inline void add_piece(double h0, double w0, double h1, double w1, double a, double b, double& sum) {
  const double x0 = std::max(a, h0), x1 = std::min(b, h1);
  if (!(x1 > x0)) return;
  const double d = h1 - h0;
  const double f0 = d > 0 ? (x0 - h0) / d : 0.0, f1 = d > 0 ? (x1 - h0) / d : 0.0;
  const double y0 = w0 + f0 * (w1 - w0), y1 = w0 + f1 * (w1 - w0);
  sum += 0.5 * (y0 + y1) * (x1 - x0);
}

}  // namespace storm_motion_detail

// Mean wind of the layers [bot[j], top[j]] (m above the ground, bot < top)
// of the profile: the integral of the linear profile over height divided by
// the depth.  False when a layer reaches above the highest level or the
// profile has no level.
template <class Level>
bool height_mean_winds(int n, const Level& level, int layers, const float* bot, const float* top, double* um,
                       double* vm) {
  using storm_motion_detail::add_piece;
  for (int j = 0; j < layers; ++j) um[j] = vm[j] = 0.0;
  bool any = false;
  double hp = 0, up = 0, vp = 0;
  for (int i = 0; i < n; ++i) {
    float h = 0, u = 0, v = 0;
    if (!level(i, h, u, v) || !(h >= 0.0f)) continue;
    if (!any) {
      // The lowest wind stands for the layer below it.
      for (int j = 0; j < layers; ++j) {
        add_piece(0.0, u, h, u, bot[j], top[j], um[j]);
        add_piece(0.0, v, h, v, bot[j], top[j], vm[j]);
      }
      any = true;
    } else if (h > hp) {
      for (int j = 0; j < layers; ++j) {
        add_piece(hp, up, h, u, bot[j], top[j], um[j]);
        add_piece(hp, vp, h, v, bot[j], top[j], vm[j]);
      }
    } else {
      continue;  // a level not above the last one adds no depth
    }
    hp = h;
    up = u;
    vp = v;
  }
  if (!any) return false;
  for (int j = 0; j < layers; ++j) {
    if (hp < top[j]) return false;
    um[j] /= top[j] - bot[j];
    vm[j] /= top[j] - bot[j];
  }
  return true;
}

// The right- and left-moving supercell motions of the profile, deviation
// (7.5 m/s in the winds' unit) off the 0-6 km mean wind.  Without shear no
// side is preferred: both storms move with the mean wind.  False when the
// profile does not reach 6 km above the ground.
template <class Level>
bool bunkers_motion(int n, const Level& level, float deviation, StormMotion& m) {
  static constexpr float bot[3] = {0.0f, 0.0f, 5500.0f}, top[3] = {6000.0f, 500.0f, 6000.0f};
  double um[3], vm[3];
  if (!height_mean_winds(n, level, 3, bot, top, um, vm)) return false;
  const double su = um[2] - um[1], sv = vm[2] - vm[1], s = std::hypot(su, sv);
  const double eu = s > 0.0 ? deviation * sv / s : 0.0, ev = s > 0.0 ? -deviation * su / s : 0.0;
  m.right_u = static_cast<float>(um[0] + eu);
  m.right_v = static_cast<float>(vm[0] + ev);
  m.left_u = static_cast<float>(um[0] - eu);
  m.left_v = static_cast<float>(vm[0] - ev);
  return true;
}

// Storm-relative helicity (m2/s2 for winds in m/s) of the layer [bot, top]
// m above the ground for a storm moving with (cu, cv): the sum over the
// segments between the levels inside the layer, closed by the winds
// interpolated at its two ends, of (u(k) - cu)(v(k-1) - cv) - (u(k-1) -
// cu)(v(k) - cv), which is the integral of the linear profile.  False when
// the layer reaches above the highest level.
template <class Level>
bool layer_helicity_agl(int n, const Level& level, float bot, float top, float cu, float cv, double& srh) {
  srh = 0.0;
  bool any = false, started = false;
  double hp = 0, up = 0, vp = 0;  // the last level read
  double su = 0, sv = 0;          // the storm-relative wind at the last point of the sum
  auto add = [&](double u, double v) {
    const double ru = u - cu, rv = v - cv;
    srh += ru * sv - su * rv;
    su = ru;
    sv = rv;
  };
  for (int i = 0; i < n; ++i) {
    float h = 0, u = 0, v = 0;
    if (!level(i, h, u, v) || !(h >= 0.0f)) continue;
    if (!any) {
      any = true;
      hp = h;
      up = u;
      vp = v;
      if (h >= bot) {
        // The lowest wind stands for the layer below it.
        su = u - cu;
        sv = v - cv;
        started = true;
        if (h >= top) return true;
      }
      continue;
    }
    if (!(h > hp)) continue;
    if (!started && h >= bot) {
      const double f = (bot - hp) / (h - hp);
      su = up + f * (u - up) - cu;
      sv = vp + f * (v - vp) - cv;
      started = true;
    }
    if (started) {
      if (h >= top) {
        const double f = (top - hp) / (h - hp);
        add(up + f * (u - up), vp + f * (v - vp));
        return true;
      }
      if (h > bot) add(u, v);
    }
    hp = h;
    up = u;
    vp = v;
  }
  return false;
}

}  // namespace zv

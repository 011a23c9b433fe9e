// Bilinear interpolation between grids: scalar and vector kernels, pole
// fixes, input-grid indexing and the great-circle vector rotation.
#include "plot/regrid/ipolates.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gdssteps.h"
#include "common/longitude.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "plot/projections/gdswiz.h"

namespace zv {

namespace {

// Degrees per radian with pi taken in single precision, as the rotation
// formulas have always used it.
constexpr double kDprSingle = 180.0 / static_cast<double>(3.14159265358979323846f);
// Degrees per radian of the pole fixes.
constexpr double kDprPole = 57.295776;

void trace(const char* name, const char* what) {
  if (g_trace) logline(std::string(name) + what);
}

bool staggered(int type) { return type >= 201 && type <= 203; }

int pmod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

// The navigation switches while the kernels navigate.  The positions must
// be plain grid coordinates whatever the display is doing: the polar
// stereographic navigation works relative to the pole unless the custom-map
// switch is on, and the latitude-longitude navigation counts thinned
// columns during a section calculation.  Lambert output longitudes come back
// east-positive (the regridding switch), and west-positive again when both
// grids are Lambert (the interpolation switch), which the Lambert input
// navigation then reads as such.
class NavSwitches {
 public:
  NavSwitches(const Gds& kgi, const Gds& kgo)
      : lintgrb_(LINTGRB), lcstmap_(CSTMAP.LCSTMAP), ctcalc_(CTCALC) {
    LINTGRB = kgo[0] == 3;
    LIPOLAT = kgi[0] == 3 && kgo[0] == 3;
    CSTMAP.LCSTMAP = true;
    CTCALC = false;
  }
  // Navigation of the input grid on its own: longitudes as the navigation
  // gives them without either flip.
  static void plain() {
    LINTGRB = false;
    LIPOLAT = false;
  }
  ~NavSwitches() {
    LINTGRB = lintgrb_;
    LIPOLAT = false;
    CSTMAP.LCSTMAP = lcstmap_;
    CTCALC = ctcalc_;
  }
  NavSwitches(const NavSwitches&) = delete;
  NavSwitches& operator=(const NavSwitches&) = delete;

 private:
  bool lintgrb_, lcstmap_, ctcalc_;
};

// The grid navigation counts a latitude-longitude grid's columns and rows
// from 0 at the point of elements 5 and 7 (the first grid point) unless
// section positions are being computed; the interpolation counts them from
// 1 at that point, as for every other grid kind.  This runs the navigation
// with the interpolation's counting.
void navigate(Gds& kgds, int iopt, int npts, float* x, float* y, float* rlon, float* rlat, int& nret,
              int lrot, float* crot, float* srot) {
  GDSWIZ(kgds, iopt, npts, REGRID_FILL, x, y, rlon, rlat, nret, lrot, crot, srot);
  if (kgds[0] != 0 || CTCALC || npts <= 0) return;
  if (iopt == -1) {
    // The navigation's columns run from one step east of the first point
    // round the earth back to it, and a grid of fewer than 100 columns and
    // rows folds the last of them back a step short: a longitude between the
    // first two columns would be taken at the far end or over the second.
    // The column is taken east of the first point, 0 to 360 degrees.
    double dlat = 0, dlon = 0;
    latlon_steps(kgds, dlat, dlon);
    const bool wafs = kgds[99] == 1 || kgds[99] == 2;
    const double lon1 = kgds[4] / 1000.0;
    for (int n = 0; n < npts; ++n) {
      if (x[n] != REGRID_FILL) {
        if (!wafs && dlon > 0 && std::isfinite(rlon[n]))
          x[n] = static_cast<float>(fmod360(fmod360(rlon[n] - lon1) + 360.0) / dlon);
        x[n] += 1.0f;
      }
      if (y[n] != REGRID_FILL) y[n] += 1.0f;
    }
    return;
  }
  // Grid to earth: the same points a column and a row nearer the origin.
  for (int n = 0; n < npts; ++n) {
    if (x[n] != REGRID_FILL) x[n] -= 1.0f;
    if (y[n] != REGRID_FILL) y[n] -= 1.0f;
  }
  GDSWIZ(kgds, 1, npts, REGRID_FILL, x, y, rlon, rlat, nret, lrot, crot, srot);
  for (int n = 0; n < npts; ++n) {
    if (x[n] != REGRID_FILL) x[n] += 1.0f;
    if (y[n] != REGRID_FILL) y[n] += 1.0f;
  }
}

// Four neighbours and weights of every output point, with the work arrays
// of the navigation.  One set is kept between calls: fresh arrays of this
// size cost more in page faults than the interpolation itself.
struct Stencil {
  std::vector<int> idx;    // 4 per point, 1-based input index, 0 outside
  std::vector<double> w;   // 4 per point
  double threshold = 0.5;  // minimum weight sum
  std::vector<float> xo, yo, xi, yi, la, lo;
  std::vector<double> ct, st, clt, slt;  // trigonometry of the output points (vectors)
};
Stencil g_stencil;

// Steps shared by both kernels: option check, output points, their
// positions in the input grid and the four neighbours of each.
void prepare(const int* ipopt, Gds& kgi, Gds& kgo, int mi, int mo, int& no, float* rlat,
             float* rlon, int lrot, float* crot, float* srot, Stencil& st, int& iret) {
  iret = 0;
  int pmp = ipopt ? ipopt[0] : 0;
  if (pmp == -1 || pmp == 0) pmp = 50;
  if (pmp < 0 || pmp > 100) iret = 32;
  st.threshold = pmp * 0.01 - 1e-6;  // weights summed in double: allow the last bit

  NavSwitches sw(kgi, kgo);
  if (kgo[0] >= 0) {
    no = 0;
    if (mo > 0) {
      st.xo.resize(static_cast<std::size_t>(mo));
      st.yo.resize(static_cast<std::size_t>(mo));
      navigate(kgo, 0, mo, st.xo.data(), st.yo.data(), rlon, rlat, no, lrot, crot, srot);
    }
    no = std::clamp(no, 0, std::max(mo, 0));
    if (no == 0) iret = 3;
  }
  no = std::clamp(no, 0, std::max(mo, 0));
  const std::size_t n = static_cast<std::size_t>(no);
  st.idx.assign(4 * n, 0);
  st.w.assign(4 * n, 0.0);
  if (n == 0) return;

  // The input navigation may rewrite the longitudes it is given: it works
  // on a copy, and the caller keeps the output positions.
  st.xi.resize(n);
  st.yi.resize(n);
  st.la.assign(rlat, rlat + n);
  st.lo.assign(rlon, rlon + n);
  int nv = 0;
  navigate(kgi, -1, no, st.xi.data(), st.yi.data(), st.lo.data(), st.la.data(), nv, 0, nullptr, nullptr);
  IjkParams ijk;
  IJKGDS0(kgi, ijk);
  const long long nin = static_cast<long long>(std::max(ijk.im, 0)) * std::max(ijk.jm, 0);
  long inside = 0;
  for (std::size_t p = 0; p < n; ++p) {
    const float x = st.xi[p], y = st.yi[p];
    if (x == REGRID_FILL || y == REGRID_FILL || !(std::fabs(x) < 1e6f) || !(std::fabs(y) < 1e6f))
      continue;
    const double fx = std::floor(x), fy = std::floor(y);
    const int i = static_cast<int>(fx), j = static_cast<int>(fy);
    const double xf = x - fx, yf = y - fy;
    const int di[4] = {0, 1, 0, 1}, dj[4] = {0, 0, 1, 1};
    const double w[4] = {(1 - xf) * (1 - yf), xf * (1 - yf), (1 - xf) * yf, xf * yf};
    bool any = false;
    for (int q = 0; q < 4; ++q) {
      int k = IJKGDS1(i + di[q], j + dj[q], ijk);
      if (k > mi || k > nin) k = 0;  // never beyond the values the caller gave
      st.idx[4 * p + q] = k;
      st.w[4 * p + q] = w[q];
      any = any || k > 0;
    }
    if (any) ++inside;
  }
  if (inside == 0 && iret == 0) iret = 2;
}

// A southern Lambert grid's map entries negate both of its coordinates, and
// its grid-relative components are turned round with them.  A southern
// polar grid's plane and its rotation both run the orientation down the grid
// from the pole (common/gridprojection.h): its components need no turn.
bool south_polar_output(const Gds& kgo) {
  return kgo[0] == 3 && south_pole_grid(kgo);
}

RegridCache g_cache;

// Latitude, longitude (east-positive) and rotation of every input point.
void fill_cache(Gds& kgi) {
  RegridCache& c = g_cache;
  const long long nm = static_cast<long long>(std::max(kgi[1], 0)) * std::max(kgi[2], 0);
  const int n = nm > 0 && nm < (1LL << 30) ? static_cast<int>(nm) : 0;
  if (n != c.npts || !c.valid) {
    const std::size_t s = static_cast<std::size_t>(n);
    c.rlat.assign(s, 0.0f);
    c.rlon.assign(s, 0.0f);
    c.crot.assign(s, 1.0f);
    c.srot.assign(s, 0.0f);
    c.clat.assign(s, 1.0);
    c.slat.assign(s, 0.0);
    c.clon.assign(s, 1.0);
    c.slon.assign(s, 0.0);
    c.npts = n;
  }
  ++c.fills;
  if (n > 0) {
    std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    int nret = 0;
    NavSwitches::plain();
    navigate(kgi, 0, n, x.data(), y.data(), c.rlon.data(), c.rlat.data(), nret, 1, c.crot.data(), c.srot.data());
    for (int k = 0; k < n; ++k) {
      // The Lambert navigation answers west-positive longitudes.
      if (kgi[0] == 3 && c.rlon[k] != REGRID_FILL) c.rlon[k] = -c.rlon[k];
      const double la = c.rlat[k] / kDprSingle, lo = c.rlon[k] / kDprSingle;
      c.clat[k] = std::cos(la);
      c.slat[k] = std::sin(la);
      c.clon[k] = std::cos(lo);
      c.slon[k] = std::sin(lo);
    }
  }
  c.kgds = kgi;
  c.valid = true;
}

// Rotation along the great circle from (cf, sf) latitude and longitude
// difference (cd, sd) to latitude (ct, st).
inline void movect_cs(double ct, double st, double cf, double sf, double cd, double sd,
                      double& cm, double& sm) {
  const double q = st * sf + ct * cf * cd;
  if (std::fabs(q) <= 0.9999999) {
    const double k = -1.0 / (1.0 - q * q);
    const double a = cd * sf * ct - st * cf;
    const double b = cd * st * cf - sf * ct;
    cm = k * (a * b - sd * cf * sd * ct);
    sm = k * (sd * ct * b + sd * cf * a);
  } else {
    cm = cd;
    sm = sd * st;
  }
}

void clear_outputs(const Gds& kgo, int mo, int km, int& no, int* ibo, bool* lo, float* v1,
                   float* v2) {
  if (kgo[0] >= 0) no = 0;
  const std::size_t total = static_cast<std::size_t>(std::max(mo, 0)) * std::max(km, 0);
  for (int k = 0; k < km; ++k) ibo[k] = 1;
  std::fill(lo, lo + total, false);
  std::fill(v1, v1 + total, 0.0f);
  if (v2) std::fill(v2, v2 + total, 0.0f);
}

// Method and grid checks of the two entries; false when nothing is computed.
bool entry_accepts(int ip, const Gds& kgi, const Gds& kgo, int& iret) {
  for (const Gds* g : {&kgi, &kgo}) {
    if (staggered((*g)[0])) {
      logline("IPOLATES: STAGGERED GRID " + std::to_string((*g)[0]) + " NOT SUPPORTED");
      iret = 1;
      return false;
    }
  }
  if (ip != 0) {
    iret = 1;
    return false;
  }
  return true;
}

}  // namespace

// Only the tests call it: test reader: the regridding tests count the cache fills with it.
const RegridCache& polatev_cache() { return g_cache; }

// ---------------------------------------------------------------- entries
void IPOLATES(int ip, const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km,
              const int* ibi, const bool* li, const float* gi, int& no, float* rlat, float* rlon,
              int* ibo, bool* lo, float* go, int& iret) {
  trace("IPOLATES", " start ");
  if (entry_accepts(ip, kgdsi, kgdso, iret)) {
    POLATES0(ipopt, kgdsi, kgdso, mi, mo, km, ibi, li, gi, no, rlat, rlon, ibo, lo, go, iret);
  } else {
    clear_outputs(kgdso, mo, km, no, ibo, lo, go, nullptr);
  }
  trace("IPOLATES", " end ");
}

void IPOLATEV(int ip, const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km,
              const int* ibi, const bool* li, const float* ui, const float* vi, int& no,
              float* rlat, float* rlon, float* crot, float* srot, int* ibo, bool* lo, float* uo,
              float* vo, int& iret) {
  trace("IPOLATEV", " start ");
  if (entry_accepts(ip, kgdsi, kgdso, iret)) {
    POLATEV0(ipopt, kgdsi, kgdso, mi, mo, km, ibi, li, ui, vi, no, rlat, rlon, crot, srot, ibo,
             lo, uo, vo, iret);
  } else {
    clear_outputs(kgdso, mo, km, no, ibo, lo, uo, vo);
  }
  trace("IPOLATEV", " end ");
}

// ---------------------------------------------------------------- kernels
void POLATES0(const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km, const int* ibi,
              const bool* li, const float* gi, int& no, float* rlat, float* rlon, int* ibo,
              bool* lo, float* go, int& iret) {
  trace("POLATES0", " start ");
  Stencil& st = g_stencil;
  prepare(ipopt, kgdsi, kgdso, mi, mo, no, rlat, rlon, 0, nullptr, nullptr, st, iret);
  const std::size_t smi = static_cast<std::size_t>(std::max(mi, 0));
  const std::size_t smo = static_cast<std::size_t>(std::max(mo, 0));
  for (int k = 0; k < km; ++k) {
    ibo[k] = ibi[k];
    const float* g = gi + k * smi;
    const bool* l = li + k * smi;
    float* out = go + k * smo;
    bool* lout = lo + k * smo;
    for (int n = 0; n < no; ++n) {
      double sum = 0, wsum = 0;
      for (int q = 0; q < 4; ++q) {
        const int id = st.idx[4 * static_cast<std::size_t>(n) + q];
        if (id <= 0) continue;
        const std::size_t m = static_cast<std::size_t>(id - 1);
        if (ibi[k] == 1 && !l[m]) continue;
        if (!std::isfinite(g[m])) continue;
        const double w = st.w[4 * static_cast<std::size_t>(n) + q];
        sum += w * g[m];
        wsum += w;
      }
      const double v = wsum > 0 ? sum / wsum : 0.0;
      if (wsum > 0 && wsum >= st.threshold && std::isfinite(static_cast<float>(v))) {
        out[n] = static_cast<float>(v);
        lout[n] = true;
      } else {
        out[n] = REGRID_FILL;
        lout[n] = false;
        ibo[k] = 1;
      }
    }
  }
  if (kgdso[0] == 0) POLFIXS(no, mo, km, rlat, rlon, ibo, lo, go);
  trace("POLATES0", " end ");
}

void POLATEV0(const int* ipopt, Gds& kgdsi, Gds& kgdso, int mi, int mo, int km, const int* ibi,
              const bool* li, const float* ui, const float* vi, int& no, float* rlat, float* rlon,
              float* crot, float* srot, int* ibo, bool* lo, float* uo, float* vo, int& iret) {
  trace("POLATEV0", " start ");
  Stencil& st = g_stencil;
  prepare(ipopt, kgdsi, kgdso, mi, mo, no, rlat, rlon, 1, crot, srot, st, iret);
  if (!g_cache.valid || g_cache.kgds != kgdsi) {
    NavSwitches sw(kgdsi, kgdso);
    fill_cache(kgdsi);
  }
  const RegridCache& c = g_cache;
  // The output positions with east-positive longitudes: both Lambert means
  // west-positive answers from the navigation.
  const bool west = kgdso[0] == 3 && kgdsi[0] == 3;
  const std::size_t n = static_cast<std::size_t>(no);
  st.ct.resize(n);
  st.st.resize(n);
  st.clt.resize(n);
  st.slt.resize(n);
  std::vector<double>& ct = st.ct;
  std::vector<double>& stt = st.st;
  std::vector<double>& clt = st.clt;
  std::vector<double>& slt = st.slt;
  for (std::size_t p = 0; p < n; ++p) {
    const double la = rlat[p] / kDprSingle, lo_ = (west ? -rlon[p] : rlon[p]) / kDprSingle;
    ct[p] = std::cos(la);
    stt[p] = std::sin(la);
    clt[p] = std::cos(lo_);
    slt[p] = std::sin(lo_);
  }
  const bool negate = south_polar_output(kgdso);
  const std::size_t smi = static_cast<std::size_t>(std::max(mi, 0));
  const std::size_t smo = static_cast<std::size_t>(std::max(mo, 0));
  for (int k = 0; k < km; ++k) {
    ibo[k] = ibi[k];
    const float* u = ui + k * smi;
    const float* v = vi + k * smi;
    const bool* l = li + k * smi;
    float* uout = uo + k * smo;
    float* vout = vo + k * smo;
    bool* lout = lo + k * smo;
    for (std::size_t p = 0; p < n; ++p) {
      double su = 0, sv = 0, wsum = 0;
      for (int q = 0; q < 4; ++q) {
        const int id = st.idx[4 * p + q];
        if (id <= 0 || id > c.npts) continue;
        const std::size_t m = static_cast<std::size_t>(id - 1);
        if (ibi[k] == 1 && !l[m]) continue;
        if (!std::isfinite(u[m]) || !std::isfinite(v[m])) continue;
        // cosine and sine of (neighbour longitude - output longitude)
        const double cd = c.clon[m] * clt[p] + c.slon[m] * slt[p];
        const double sd = c.slon[m] * clt[p] - c.clon[m] * slt[p];
        double cm = 1, sm = 0;
        movect_cs(ct[p], stt[p], c.clat[m], c.slat[m], cd, sd, cm, sm);
        const double ci = c.crot[m], si = c.srot[m];
        const double cr = cm * ci + sm * si, sr = sm * ci - cm * si;
        const double w = st.w[4 * p + q];
        su += w * (cr * u[m] - sr * v[m]);
        sv += w * (sr * u[m] + cr * v[m]);
        wsum += w;
      }
      bool ok = wsum > 0 && wsum >= st.threshold;
      if (ok) {
        const double ue = su / wsum, ve = sv / wsum;
        double uu = crot[p] * ue - srot[p] * ve;
        double vv = srot[p] * ue + crot[p] * ve;
        if (negate) {
          uu = -uu;
          vv = -vv;
        }
        ok = std::isfinite(static_cast<float>(uu)) && std::isfinite(static_cast<float>(vv));
        if (ok) {
          uout[p] = static_cast<float>(uu);
          vout[p] = static_cast<float>(vv);
          lout[p] = true;
        }
      }
      if (!ok) {
        uout[p] = REGRID_FILL;
        vout[p] = REGRID_FILL;
        lout[p] = false;
        ibo[k] = 1;
      }
    }
  }
  if (kgdso[0] == 0) POLFIXV(no, mo, km, rlat, rlon, ibo, lo, uo, vo);
  trace("POLATEV0", " end ");
}

// ---------------------------------------------------------------- pole fixes
namespace {
bool at_pole(float lat, int hem) { return hem > 0 ? lat >= 89.9995f : lat <= -89.9995f; }
}  // namespace

void POLFIXS(int no, int mo, int km, const float* rlat, const float* /*rlon*/, const int* ibo,
             bool* lo, float* go) {
  const std::size_t smo = static_cast<std::size_t>(std::max(mo, 0));
  for (int hem : {1, -1}) {
    int count = 0;
    for (int n = 0; n < no; ++n) count += at_pole(rlat[n], hem) ? 1 : 0;
    if (count < 2) continue;
    for (int k = 0; k < km; ++k) {
      float* g = go + k * smo;
      bool* l = lo + k * smo;
      double sum = 0;
      int nv = 0;
      for (int n = 0; n < no; ++n) {
        if (!at_pole(rlat[n], hem) || (ibo[k] == 1 && !l[n])) continue;
        sum += g[n];
        ++nv;
      }
      // Without a valid value the pole stays missing: callers copy the
      // values without their bitmap.
      const float mean = nv > 0 ? static_cast<float>(sum / nv) : REGRID_FILL;
      for (int n = 0; n < no; ++n) {
        if (!at_pole(rlat[n], hem)) continue;
        g[n] = mean;
        if (ibo[k] == 1) l[n] = nv > 0;
      }
    }
  }
}

void POLFIXV(int no, int mo, int km, const float* rlat, const float* rlon, const int* ibo,
             bool* lo, float* uo, float* vo) {
  trace("POLFIXV", " start ");
  const std::size_t smo = static_cast<std::size_t>(std::max(mo, 0));
  for (int hem : {1, -1}) {
    int count = 0;
    for (int n = 0; n < no; ++n) count += at_pole(rlat[n], hem) ? 1 : 0;
    if (count < 2) continue;
    for (int k = 0; k < km; ++k) {
      float* u = uo + k * smo;
      float* v = vo + k * smo;
      bool* l = lo + k * smo;
      // Earth-relative components at a pole point depend on the meridian
      // it stands on: turn each into one frame fixed at the pole (by the
      // longitude, against it at the south pole), average, and turn back.
      double su = 0, sv = 0;
      int nv = 0;
      for (int n = 0; n < no; ++n) {
        if (!at_pole(rlat[n], hem) || (ibo[k] == 1 && !l[n])) continue;
        const double a = hem * rlon[n] / kDprPole, c = std::cos(a), s = std::sin(a);
        su += c * u[n] - s * v[n];
        sv += s * u[n] + c * v[n];
        ++nv;
      }
      for (int n = 0; n < no; ++n) {
        if (!at_pole(rlat[n], hem)) continue;
        if (nv > 0) {
          const double a = hem * rlon[n] / kDprPole, c = std::cos(a), s = std::sin(a);
          const double mu = su / nv, mv = sv / nv;
          u[n] = static_cast<float>(c * mu + s * mv);
          v[n] = static_cast<float>(-s * mu + c * mv);
        } else {
          u[n] = REGRID_FILL;
          v[n] = REGRID_FILL;
        }
        if (ibo[k] == 1) l[n] = nv > 0;
      }
    }
  }
  trace("POLFIXV", " end ");
}

// ---------------------------------------------------------------- indexing
void IJKGDS0(const Gds& kgds, IjkParams& p) {
  p = IjkParams{};
  p.im = kgds[1];
  p.jm = kgds[2];
  p.nscan = (kgds[10] / 32) % 2;
  const int type = kgds[0];
  if ((type != 0 && type != 1 && type != 4) || p.im < 2 || p.jm < 1) return;
  // Column and row steps as the navigation places the points (a
  // description's corner elements alone do not give the spacing).
  Gds k = kgds;
  float x[4] = {1, 2, 1, static_cast<float>(1)}, y[4] = {1, 1, 2, static_cast<float>(p.jm)};
  float lon[4] = {0, 0, 0, 0}, lat[4] = {0, 0, 0, 0};
  int nret = 0;
  navigate(k, 1, 4, x, y, lon, lat, nret, 0, nullptr, nullptr);
  for (int q = 0; q < 4; ++q)
    if (lon[q] == REGRID_FILL || lat[q] == REGRID_FILL) return;
  const double dlon = std::remainder(static_cast<double>(lon[1]) - lon[0], 360.0);
  if (std::fabs(dlon) < 1e-6) return;
  int g = static_cast<int>(std::lround(360.0 / std::fabs(dlon)));
  if (p.im < g) g = 0;
  p.nwrap = g;
  if (g == 0 || g % 2 != 0) return;
  if (type == 0 && p.jm >= 2) {
    const double dlat = std::fabs(static_cast<double>(lat[2]) - lat[0]);
    if (dlat <= 0) return;
    const double d1 = 90.0 - std::fabs(lat[0]), d2 = 90.0 - std::fabs(lat[3]);
    p.r1 = d1 < 0.25 * dlat ? 2 : d1 < 0.75 * dlat ? 1 : 0;
    p.r2 = d2 < 0.25 * dlat ? 2 * p.jm : d2 < 0.75 * dlat ? 2 * p.jm + 1 : 0;
  } else if (type == 4 && p.jm == 2 * kgds[9]) {
    p.r1 = 1;
    p.r2 = 2 * p.jm + 1;
  }
}

int IJKGDS1(int i, int j, const IjkParams& p) {
  if (p.nwrap > 0) {
    if (j < 1 && p.r1 >= 1) {
      i += p.nwrap / 2;
      j = p.r1 - j;
    } else if (j > p.jm && p.r2 > 0) {
      i += p.nwrap / 2;
      j = p.r2 - j;
    }
    i = pmod(i - 1, p.nwrap) + 1;
  }
  if (i < 1 || i > p.im || j < 1 || j > p.jm) return 0;
  return p.nscan == 0 ? i + p.im * (j - 1) : j + p.jm * (i - 1);
}

// ---------------------------------------------------------------- rotation
// A named routine of the program; only tests/plot/test_regrid.cpp calls it.
void MOVECT(float flat, float flon, float tlat, float tlon, float& crot, float& srot) {
  const double ft = tlat / kDprSingle, ff = flat / kDprSingle;
  const double dl = (static_cast<double>(flon) - tlon) / kDprSingle;
  double cm = 1, sm = 0;
  movect_cs(std::cos(ft), std::sin(ft), std::cos(ff), std::sin(ff), std::cos(dl), std::sin(dl), cm,
            sm);
  crot = static_cast<float>(cm);
  srot = static_cast<float>(sm);
}

int regrid_request(int iv, const int* gdsi, const int* gdso, int mi, int mo, const bool* li, const float* gi,
                   const float* vi, bool* lo, float* go, float* vo, int& no) {
  Gds in{}, out{};
  std::copy(gdsi, gdsi + 100, in.begin());
  std::copy(gdso, gdso + 100, out.begin());
  const int opts[20] = {};
  const int ibi = 1;
  int ibo = 0, iret = 0;
  const std::size_t n = static_cast<std::size_t>(std::max(mo, 0));
  std::vector<float> rlat(n), rlon(n);
  if (iv == 1) {
    std::vector<float> crot(n), srot(n);
    IPOLATEV(0, opts, in, out, mi, mo, 1, &ibi, li, gi, vi, no, rlat.data(), rlon.data(), crot.data(), srot.data(),
             &ibo, lo, go, vo, iret);
  } else {
    IPOLATES(0, opts, in, out, mi, mo, 1, &ibi, li, gi, no, rlat.data(), rlon.data(), &ibo, lo, go, iret);
  }
  return iret;
}

}  // namespace zv

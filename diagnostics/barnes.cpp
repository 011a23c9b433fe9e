// Barnes objective analysis onto the current grid (see barnes.h).
#include "diagnostics/barnes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/runlog.h"

namespace zv {

namespace {

constexpr double K_BARNES = 15000.0;  // km^2
constexpr double GAMMA[2] = {1.0, 0.35};
constexpr double RSQM_START = 400.0;

std::string real_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, " %12.4f", v);
  return b;
}

std::string count_text(long long n) {
  char b[32];
  std::snprintf(b, sizeof b, "%7lld", n);
  return b;
}

// trunc towards zero of a window bound, kept inside int range.
long long trunc_bound(double v) {
  if (!(v > -1.0e9)) return -1000000000LL;
  if (v > 1.0e9) return 1000000000LL;
  return static_cast<long long>(v);
}

// Weight of a fill candidate at squared distance d2 (whole grid lengths):
// exp(-d2 / 4), the distance quartered first beyond 2800 so that far
// candidates keep a weight, held in a table by d2.
class FillWeights {
 public:
  double operator()(long long d2) {
    if (d2 >= static_cast<long long>(table_.size())) {
      const long long old = static_cast<long long>(table_.size());
      table_.resize(static_cast<std::size_t>(d2 + 1));
      for (long long k = old; k <= d2; ++k) {
        double d = static_cast<double>(k);
        if (d > 2800.0) d *= 0.25;
        table_[static_cast<std::size_t>(k)] = std::exp(-0.25 * d);
      }
    }
    return table_[static_cast<std::size_t>(d2)];
  }

 private:
  std::vector<double> table_;
};

// Metres per grid length at a fractional position: the spacings of the
// four surrounding points blended bilinearly.
void spacing_between(const GridLengths& lengths, double col, double row, double& mx, double& my) {
  const double c0 = std::floor(col), r0 = std::floor(row);
  const double fc = col - c0, fr = row - r0;
  mx = my = 0.0;
  for (int dr = 0; dr <= 1; ++dr)
    for (int dc = 0; dc <= 1; ++dc) {
      const double w = (dc ? fc : 1.0 - fc) * (dr ? fr : 1.0 - fr);
      if (w == 0.0) continue;
      double ax = 0, ay = 0;
      lengths.at(c0 + dc, r0 + dr, ax, ay);
      mx += w * ax;
      my += w * ay;
    }
}

}  // namespace

void GridLengths::at(double col, double row, double& mx, double& my) const {
  mx = my = uniform;
  if (nx_ < 1 || ny_ < 1) return;
  const std::size_t n = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  if (hx.size() < n || hy.size() < n) return;
  const auto nearest = [](double v, int hi) {
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::lround(v), 1L, static_cast<long>(hi))) : 1;
  };
  const std::size_t k = static_cast<std::size_t>(nearest(row, ny_) - 1) * static_cast<std::size_t>(nx_) +
                        static_cast<std::size_t>(nearest(col, nx_) - 1);
  mx = hx[k];
  my = hy[k];
}

bool GridLengths::varies() const {
  const std::size_t n = static_cast<std::size_t>(std::max(nx_, 0)) * static_cast<std::size_t>(std::max(ny_, 0));
  return n > 0 && hx.size() >= n && hy.size() >= n;
}

BarnesParams barnes_params(float dx, int latlon_column_mdeg) {
  BarnesParams p;
  // On a latitude-longitude grid the spacing is the column increment
  // (thousandths of a degree) at 111.31667 km per degree, in whole km.
  // Every other grid (a Mercator description holds its reference latitude
  // where a latitude-longitude one holds the increment) takes the mesh
  // length handed in.
  double dxkm = dx;
  if (latlon_column_mdeg > 0) dxkm = std::trunc(latlon_column_mdeg * 111.31667 * 0.001);
  if (!(dxkm > 0.0)) dxkm = dx;
  if (!(dxkm > 0.0) || !std::isfinite(dxkm)) return p;
  const double kmap = K_BARNES / (dxkm * dxkm);
  p.dxkm = static_cast<float>(dxkm);
  p.kmap = static_cast<float>(kmap);
  p.rsq = static_cast<float>(std::sqrt(20.0 * kmap));
  p.radinf = static_cast<float>(dxkm * std::sqrt(20.0 * kmap));
  return p;
}

int BARNES(std::span<const BarnesPoint> pos, std::span<const float> values, int nx, int ny,
           std::span<float> g, float dx, const GridLengths* local, bool fill, int latlon_column_mdeg) {
  TraceScope trace("BARNES");
  if (nx < 1 || ny < 1 || g.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
    std::fill(g.begin(), g.end(), BARNES_MISSING);
    logline("BARNES - GRID DOES NOT FIT");
    return 1;
  }
  const std::size_t npts = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  auto at = [nx](long long i, long long j) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
  };
  const BarnesParams p = barnes_params(dx, latlon_column_mdeg);
  logline("**** DXKM,DX,K,KMAP = " + real_text(p.dxkm) + real_text(dx) + real_text(K_BARNES) +
          real_text(p.kmap));
  logline("/CALL BARNES: LAM,K,KMAP,DXKM,RADINF " + real_text(GAMMA[1]) + real_text(K_BARNES) +
          real_text(p.kmap) + real_text(p.dxkm) + real_text(p.radinf));
  if (p.kmap <= 0.0f || values.size() < pos.size()) {
    std::fill(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(npts), BARNES_MISSING);
    logline(p.kmap <= 0.0f ? "BARNES - NO GRID SPACING, NO ANALYSIS"
                           : "BARNES - FEWER VALUES THAN POSITIONS, NO ANALYSIS");
    return 1;
  }
  const long long nobs = static_cast<long long>(pos.size());

  // The first pass (gamma 1.0) is replaced point by point by the second, so
  // only the second is computed.
  logline("CALCULATING BARNES DATA       1");
  logline("CALCULATING BARNES DATA       2");
  const double gamma = GAMMA[1];
  const double denom = gamma * (-4.0 * p.kmap);
  const double rsq = p.rsq;
  const bool local_km = local != nullptr && local->varies();
  const double denom_km = gamma * (-4.0 * K_BARNES), reach_km = std::sqrt(20.0 * K_BARNES);
  std::vector<double> w(npts, 0.0), wv(npts, 0.0);
  std::vector<int> cnt(npts, 0);
  long long skipped = 0;
  std::vector<double> ex;
  for (long long n = 0; n < nobs; ++n) {
    const float v = values[static_cast<std::size_t>(n)];
    if (v == BARNES_MISSING) {
      ++skipped;
      continue;
    }
    const double x = pos[static_cast<std::size_t>(n)].col, y = pos[static_cast<std::size_t>(n)].row;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(v)) {
      ++skipped;
      continue;
    }
    if (local_km) {
      // Window and weights in kilometres: the half-width sqrt(20 K), the
      // squared distance from the spacings midway between the two points.
      double mx = 0, my = 0;
      local->at(x, y, mx, my);
      if (!(mx >= 1.0) || !(my >= 1.0) || !std::isfinite(mx) || !std::isfinite(my)) {
        ++skipped;
        continue;
      }
      const double rx = reach_km * 1000.0 / mx, ry = reach_km * 1000.0 / my;
      const long long i1 = std::max(1LL, trunc_bound(x - rx));
      const long long i2 = std::min(static_cast<long long>(nx), trunc_bound(x + rx + 0.99));
      const long long j1 = std::max(1LL, trunc_bound(y - ry));
      const long long j2 = std::min(static_cast<long long>(ny), trunc_bound(y + ry + 0.99));
      for (long long j = j1; j <= j2; ++j)
        for (long long i = i1; i <= i2; ++i) {
          const double ci = static_cast<double>(i), cj = static_cast<double>(j);
          spacing_between(*local, 0.5 * (x + ci), 0.5 * (y + cj), mx, my);
          const double ex_km = (x - ci) * mx * 0.001, ey_km = (y - cj) * my * 0.001;
          const double wt = std::exp((ex_km * ex_km + ey_km * ey_km) / denom_km);
          const std::size_t k = at(i, j);
          ++cnt[k];
          w[k] += wt;
          wv[k] += wt * v;
        }
      continue;
    }
    const long long i1 = std::max(1LL, trunc_bound(x - rsq));
    const long long i2 = std::min(static_cast<long long>(nx), trunc_bound(x + rsq + 0.99));
    const long long j1 = std::max(1LL, trunc_bound(y - rsq));
    const long long j2 = std::min(static_cast<long long>(ny), trunc_bound(y + rsq + 0.99));
    if (i1 > i2 || j1 > j2) continue;
    // The weight is the product of a column and a row factor.
    ex.resize(static_cast<std::size_t>(i2 - i1 + 1));
    for (long long i = i1; i <= i2; ++i) {
      const double dxp = x - static_cast<double>(i);
      ex[static_cast<std::size_t>(i - i1)] = std::exp(dxp * dxp / denom);
    }
    for (long long j = j1; j <= j2; ++j) {
      const double dyp = y - static_cast<double>(j);
      const double ey = std::exp(dyp * dyp / denom);
      for (long long i = i1; i <= i2; ++i) {
        const double wt = ex[static_cast<std::size_t>(i - i1)] * ey;
        const std::size_t k = at(i, j);
        ++cnt[k];
        w[k] += wt;
        wv[k] += wt * v;
      }
    }
  }
  std::vector<std::size_t> unanalysed;
  for (std::size_t k = 0; k < npts; ++k) {
    // A weight sum that underflowed (observation at the window's far corner
    // only) leaves the point for the fill as well.
    if (cnt[k] >= 1 && w[k] > 0.0) {
      g[k] = static_cast<float>(wv[k] / w[k]);
    } else {
      g[k] = BARNES_MISSING;
      unanalysed.push_back(k);
    }
  }
  logline("NOT PROCESSING " + count_text(skipped) + " OBSERVATIONS FROM A TOTAL OF " +
          count_text(nobs) + " OBSERVATIONS IN BARNES");
  logline(count_text(static_cast<long long>(unanalysed.size())) +
          " GRID POINTS NOT AFFECTED BY OBS IN BARNES #####" + "###############");
  if (unanalysed.empty() || !fill) return 0;
  if (unanalysed.size() == npts) {
    logline("********** EMPTY GRID - NO DATA!!!!! ********** ");
    return 0;
  }

  // Fill, in row order; points filled earlier count as candidates.
  FillWeights weight;
  for (const std::size_t k : unanalysed) {
    const long long i0 = static_cast<long long>(k % static_cast<std::size_t>(nx)) + 1;
    const long long j0 = static_cast<long long>(k / static_cast<std::size_t>(nx)) + 1;
    double rsqm = RSQM_START;
    for (;;) {
      const double r = std::sqrt(rsqm);
      const long long i1 = std::max(1LL, trunc_bound(static_cast<double>(i0) - r));
      const long long i2 = std::min(static_cast<long long>(nx), trunc_bound(static_cast<double>(i0) + r + 0.99));
      const long long j1 = std::max(1LL, trunc_bound(static_cast<double>(j0) - r));
      const long long j2 = std::min(static_cast<long long>(ny), trunc_bound(static_cast<double>(j0) + r + 0.99));
      double sw = 0, swv = 0, plain = 0;
      long long used = 0;
      for (long long j = j1; j <= j2; ++j)
        for (long long i = i1; i <= i2; ++i) {
          if (i == i0 && j == j0) continue;
          const float v = g[at(i, j)];
          if (v == BARNES_MISSING) continue;
          const long long d2 = (i - i0) * (i - i0) + (j - j0) * (j - j0);
          if (static_cast<double>(d2) > rsqm) continue;
          const double wt = weight(d2);
          sw += wt;
          swv += wt * v;
          plain += v;
          ++used;
        }
      if (used > 0) {
        // Every weight underflowed: the plain mean of the candidates.
        g[k] = static_cast<float>(sw > 0.0 ? swv / sw : plain / static_cast<double>(used));
        break;
      }
      rsqm *= 2.0;
      logline("ALL LOOPS HAVE FAILED. ");
      logline("DOUBLE RSQM & TRY AGAIN - RSQM = " + real_text(rsqm));
      logline("************** IRSQ.EQ.0 *************************");
    }
  }
  return 0;
}

}  // namespace zv

/*
 * Supports finite-difference diagnostics on flat row-by-row grids: it marks points too close to
 * missing data, fills edges that centred differences cannot reach, and prepares the spacings they
 * divide by. A caller typically fetches the grid distances through geometry_field, turns them into
 * hx and hy with spacings_from_distances, computes its interior points and then calls
 * extrapolate_edges. The functions share no state of their own, and failures come back as a
 * nonzero status.
 */
#include "diagnostics/diaggrid.h"

#include <algorithm>
#include <string>

#include "common/runlog.h"
#include "diagnostics/missing_rules.h"
#include "kernels/fetch.h"

namespace zv {

std::vector<bool> missing_near(std::initializer_list<const float*> grids, int nx, int ny, int rings) {
  const std::size_t n = cells(nx, ny);
  std::vector<bool> bad(n, false);
  bool any = false;
  for (const float* g : grids)
    for (std::size_t q = 0; q < n; ++q)
      if (is_missing(g[q])) bad[q] = any = true;
  // Without a missing value, or with no reach, the plain mask is already the answer.
  if (!any || rings <= 0) return bad;
  // The spread goes into a second mask; widening bad in place would let newly marked points spread
  // further as the scan goes on.
  std::vector<bool> out(n, false);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (!bad[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)]) continue;
      for (int jj = std::max(0, j - rings); jj <= std::min(ny - 1, j + rings); ++jj)
        for (int ii = std::max(0, i - rings); ii <= std::min(nx - 1, i + rings); ++ii)
          out[static_cast<std::size_t>(jj) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(ii)] = true;
    }
  return out;
}

void extrapolate_edges(float* r, int nx, int ny) {
  if (nx < 3 || ny < 3) return;
  auto at = [&](int i, int j) -> float& {  // 1-based
    return r[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)];
  };
  // a is the point next to the edge and b the one beyond it: 5 and 3 extrapolate to 7.
  auto line = [](float a, float b) { return any_missing({a, b}) ? DIAG_MISSING : 2.0f * a - b; };
  for (int i = 2; i <= nx - 1; ++i) {
    at(i, 1) = line(at(i, 2), at(i, 3));
    at(i, ny) = line(at(i, ny - 1), at(i, ny - 2));
  }
  for (int j = 2; j <= ny - 1; ++j) {
    at(1, j) = line(at(2, j), at(3, j));
    at(nx, j) = line(at(nx - 1, j), at(nx - 2, j));
  }
  at(1, 1) = line(at(2, 2), at(3, 3));
  at(nx, ny) = line(at(nx - 1, ny - 1), at(nx - 2, ny - 2));
  at(1, ny) = line(at(2, ny - 1), at(3, ny - 2));
  at(nx, 1) = line(at(nx - 1, 2), at(nx - 2, 3));
}

int geometry_field(std::string_view name, float* out, const GridNav& nav, int nx, int ny) {
  const std::size_t n = cells(nx, ny);
  // Taking the larger of the two grid sizes also guarantees that the n values copied below exist;
  // out is untouched when the fetch fails.
  std::vector<float> buf(3 * std::max(n, cells(nav.nx, nav.ny)), 0.0f);
  const int st = geometry_grid(name, buf.data(), nx, ny);
  if (st == 0) std::copy(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n), out);
  return st;
}

int spacings_from_distances(const float* dmap, const GridNav& nav, int nx, int ny, std::vector<double>& hx,
                            std::vector<double>& hy, const char* who) {
  const std::size_t n = cells(nx, ny);
  // Zero stands for no constant row spacing and selects d * ratio below.
  const double rows = nav.constant_rows() ? nav.row_dy : 0.0;
  const double ratio = nav.row_ratio;
  hx.assign(n, 0.0);
  hy.assign(n, 0.0);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
      const double d = dmap[k];
      const bool frame = i == 1 || j == 1 || i == nx || j == ny;
      // NaN fails both range tests and is refused. A frame distance of 0 passes, so hx can be 0 on
      // the frame and is no safe divisor there.
      const bool usable = frame ? (d >= 0.0 && d < 1.0E8) : (d >= 1.0 && d < 1.0E8);
      if (!usable) {
        logline(std::string(who) + ": GRID DISTANCE " + std::to_string(d) + " AT " + std::to_string(i) + "," +
                std::to_string(j) + " NOT USABLE");
        // Stops at the first bad point, leaving hx and hy filled up to it and zero from there on,
        // so they must not be used after status 1.
        return 1;
      }
      hx[k] = d;
      hy[k] = rows > 0.0 ? rows : d * ratio;
    }
  return 0;
}

}  // namespace zv

#include "common/vfill.h"

#include <cmath>
#include <string>

#include "common/flplvl.h"
#include "common/lvltim.h"
#include "common/runlog.h"

namespace zv {

namespace {

// The table of the last level list seen (empty before the first).
std::vector<double>& table() {
  static std::vector<double> z;
  return z;
}

bool present(float v) { return v < 1.0E29f; }

// True when the code is a number written in digits (blanks allowed), such
// as " 850" or "1000"; " SFC" or "  2M" are not.
bool digits_only(const Name4& code) {
  bool any = false;
  for (char c : code.view()) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    any = true;
  }
  return any;
}

}  // namespace

std::vector<double> vfill_level_coordinates() {
  const int nl = LVLTIM.NLVL < 0 ? 0 : (LVLTIM.NLVL > 1000 ? 1000 : LVLTIM.NLVL);
  std::vector<double> z(static_cast<std::size_t>(nl));
  for (int k = 0; k < nl; ++k) {
    const Name4& code = LVLTIM.LVL[k];
    float v = 0;
    FLPLVL(code, v);
    z[static_cast<std::size_t>(k)] =
        digits_only(code) && v > 0.0f && v <= 1.0E29f ? std::log(static_cast<double>(v)) : static_cast<double>(k + 1);
  }
  return z;
}

// Only the tests call it: test reset: the tests forget the gap-filling table with it.
void vfill_forget_table() { table().clear(); }

void vfill_with_coordinates(float* g, int n, int l, const std::vector<double>& z) {
  if (g == nullptr || n < 1 || l < 1) return;
  const std::size_t nn = static_cast<std::size_t>(n);
  auto at = [&](int i, int k) -> float& { return g[static_cast<std::size_t>(k) * nn + static_cast<std::size_t>(i)]; };
  const int nz = static_cast<int>(z.size());
  // Profiles: between two present levels h and k, linear in the coordinate.
  for (int i = 0; i < n; ++i) {
    int h = -1;
    for (int k = 0; k < l; ++k) {
      if (!present(at(i, k))) continue;
      if (h >= 0 && h < k - 1 && k < nz) {
        const double zh = z[static_cast<std::size_t>(h)], zk = z[static_cast<std::size_t>(k)];
        if (zh != zk) {
          const double gh = at(i, h), gk = at(i, k);
          for (int j = h + 1; j < k; ++j) {
            const double zj = z[static_cast<std::size_t>(j)];
            at(i, j) = static_cast<float>(gh + (gk - gh) * (zh - zj) / (zh - zk));
          }
        }
      }
      h = k;
    }
  }
  // Levels: between the nearest present points on either side, linear in
  // the point index; the ends stay missing.  A point without one present
  // value at any level is a hole in the data (a bit-mapped area, a place
  // off the grid, an hour with nothing at the point): nothing is made up
  // there, and no gap is bridged across it, so the displays leave it blank.
  std::vector<char> empty(nn, 1);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < l && empty[static_cast<std::size_t>(i)]; ++k)
      if (present(at(i, k))) empty[static_cast<std::size_t>(i)] = 0;
  std::vector<int> left(nn);
  for (int k = 0; k < l; ++k) {
    int last = -1;
    for (int i = 0; i < n; ++i) {
      if (present(at(i, k))) last = i;
      if (empty[static_cast<std::size_t>(i)]) last = -1;
      left[static_cast<std::size_t>(i)] = last;
    }
    int right = -1;
    for (int i = n - 1; i >= 0; --i) {
      if (empty[static_cast<std::size_t>(i)]) {
        right = -1;
        continue;
      }
      if (present(at(i, k))) {
        right = i;
        continue;
      }
      const int lft = left[static_cast<std::size_t>(i)];
      if (lft < 0 || right < 0) continue;
      const double a = at(lft, k), b = at(right, k);
      at(i, k) = static_cast<float>((b * (i - lft) + a * (right - i)) / static_cast<double>(right - lft));
    }
  }
}

void VFILL(float* g, int n, int l) {
  if (g_trace) logline("vfill start " + std::to_string(n) + " " + std::to_string(l));
  if (LVLTIM.NLVL > 0) table() = vfill_level_coordinates();
  vfill_with_coordinates(g, n, l, table());
  if (g_trace) logline("vfill end");
}

}  // namespace zv

// Fronts aloft.
#include "diagnostics/frontsaloft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "common/words.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "kernels/fetch.h"
#include "kernels/kinematics.h"

namespace zv {

int CALCCOLDFNTSALOFT(float* result, const GridNav& nav, int nx, int ny, std::string_view word) {
  const std::string item(word.substr(0, std::min<std::size_t>(8, word.size())));
  if (g_trace) logline("CALCCOLDFNTSALOFT start " + item);
  auto done = [](int st) {
    if (g_trace) logline("CALCCOLDFNTSALOFT end ");
    return st;
  };
  const std::size_t n = nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  if (n == 0 || result == nullptr) return done(1);
  std::fill(result, result + n, DIAG_MISSING);
  const Item it(item);
  const int kind = it == Word("CFA") ? 1 : it == Word("WFA") ? 2 : 0;
  if (kind == 0) return done(2);
  std::vector<float> dmap(n);
  if (const int st = geometry_grid("DMAP", dmap.data(), nx, ny); st != 0) {
    logline("CALCCOLDFNTSALOFT: NO DMAP GRID");
    // Without the map factors there are no gradients: every point would be
    // missing and the picture the map alone.
    fail_command(no_geometry_reason("DMAP", trim(item)));
    return done(st);
  }
  SelectionGuard keep;
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, true, true) != 0) return done(1);
  for (const Name4& code : list.codes) logline("CALCCOLDFNTSALOFT: LEVEL = " + code.str());
  std::vector<Name4> codes;
  std::vector<float> pres;
  for (std::size_t k = 0; k < list.codes.size() && k < list.values.size(); ++k) {
    if (list.values[k] < 100) continue;  // above 100 hPa, or not a pressure level
    codes.push_back(list.codes[k]);
    pres.push_back(static_cast<float>(list.values[k]));
  }
  const std::size_t nc = codes.size();
  if (nc < 2) {
    fail_command(std::string(trim(item)) + ": FEWER THAN TWO PRESSURE LEVELS IN THE FILE - FRONTS ALOFT NOT COMPUTED");
    return done(0);
  }
  // P of each level; 9.9E31 where an input is missing.
  FetchBuffers b(nx, ny);
  const std::int16_t hour = GRIDHDR.FHR;
  std::vector<float> p(nc * n), t(n), u(n), v(n), tx(n), ty(n);
  const auto i2 = static_cast<std::int16_t>(nx), j2 = static_cast<std::int16_t>(ny);
  for (std::size_t l = 0; l < nc; ++l) {
    int st = fetch_at(b, "TEMP", codes[l], hour, t.data());
    if (st == 0) st = fetch_at(b, "UGRD", codes[l], hour, u.data());
    if (st == 0) st = fetch_at(b, "VGRD", codes[l], hour, v.data());
    if (st != 0) {
      logline("CALCCOLDFNTSALOFT: FETCH FAILED AT LEVEL " + codes[l].str());
      std::fill(result, result + n, DIAG_MISSING);
      return done(st);
    }
    DDX(t.data(), tx.data(), dmap.data(), nx, ny, 1, i2, 1, j2);
    DDY(t.data(), ty.data(), dmap.data(), nav, nx, ny, 1, i2, 1, j2);
    float* pl = p.data() + l * n;
    for (std::size_t k = 0; k < n; ++k) {
      if (any_missing({t[k], u[k], v[k]})) {
        pl[k] = DIAG_MISSING;
        continue;
      }
      const double gx = tx[k], gy = ty[k];
      const double advection = -(static_cast<double>(u[k]) * gx + static_cast<double>(v[k]) * gy);
      pl[k] = static_cast<float>(advection * std::sqrt(gx * gx + gy * gy) * 1.0E9);
    }
  }
  // The thresholds, and the rounding they allow.  "CFA" takes the level of
  // the largest positive P (the strongest warm advection times the gradient,
  // P at least 1), "WFA" the level of the most negative P (at most -1):
  // macros written for these words rely on this pairing.
  constexpr float LIMIT = 1.0f - 1.0E-5f;
  for (std::size_t k = 0; k < n; ++k) {
    float best = kind == 1 ? -99999.9f : 99999.9f;
    for (std::size_t l = 0; l < nc; ++l) {
      const float x = p[l * n + k];
      if (is_missing(x)) continue;
      if (kind == 1 && x >= LIMIT && x > best) {
        best = x;
        result[k] = pres[l];
      } else if (kind == 2 && x <= -LIMIT && x < best) {
        best = x;
        result[k] = pres[l];
      }
    }
  }
  return done(0);
}

}  // namespace zv

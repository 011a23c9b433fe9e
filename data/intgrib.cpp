/*
 * Brings fields onto the grid or level the display needs, horizontally by regridding and
 * vertically by interpolating between hybrid levels. INTGRIB copies a field when both grids are
 * equal and otherwise passes it to the regrid hook through intgrib1. GETDMAPINTGRIB uses it to
 * move latitude and longitude from the file grid (IGDSSV) to the display grid (IGDSUS), and
 * dmap_from_latlon turns them into grid distances. HYBRIDB2PRES works apart from these: it stacks
 * pressure and field for the levels named in CURRLEV.DSP and calls hybrid_interp at each point.
 * RMISSD marks a point without a value throughout.
 */
#include "data/intgrib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/earth.h"
#include "common/hooks_data.h"
#include "common/hooks_map.h"
#include "common/datafile.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/words.h"
#include "data/getit.h"
#include "data/lists.h"

namespace zv {

namespace {

// INTGRIB1: the library call proper (counts already checked).
void intgrib1(int iv, const Gds& gdsi, int mi, const bool* li, const float* gi, const float* vi,
              const Gds& gdso, int mo, int& ibo, bool* lo, float* go, float* vo, int& status) {
  if (g_trace) logline("INTGRIB1 start ");
  if (iv != 0 && iv != 1) return;
  // Raised only around the regrid call, for output grids of type 3, and lowered again below so
  // that it does not outlast this interpolation.
  LINTGRB = gdso[0] == 3;
  int no = 0;
  status = g_data_hooks.regrid(iv, gdsi.data(), gdso.data(), mi, mo, li, gi, vi, lo, go, vo, no);
  // A vector result one point short: the last point gets a calm wind.
  if (iv == 1 && status == 0 && no == mo - 1 && mo > 0) {
    go[mo - 1] = 0.0f;
    vo[mo - 1] = 0.0f;
  }
  // Set whatever the hook returned, so callers must judge the result by status, not by ibo.
  ibo = 1;
  LINTGRB = false;
  if (g_trace) logline("INTGRIB1 end ");
}

}  // namespace

// Status is -1 for a plain copy, 101 for a grid with an empty dimension, and otherwise the hook's
// own result. With iv 0 the copy does not touch vi and vo, so they may be null there.
void INTGRIB(int iv, int ip, const int* ipopt, const Gds& gdsi, int mi, int ib1, const bool* li,
             const float* gi, const float* vi, const Gds& gdso, int mo, int& ibo, bool* lo, float* go,
             float* vo, int& status) {
  (void)ipopt;
  if (g_trace)
    logline("INTGRIB start ,IV,IP,IB1 = " + std::to_string(iv) + " " + std::to_string(ip) + " " +
            std::to_string(ib1) + " " + std::to_string(mo));
  // Option 4 goes through the regrid even between equal grids; for other options equality of the
  // whole description allows a copy.
  if (ip != 4 && gdsi == gdso) {
    ibo = ib1;
    for (int k = 0; k < mi; ++k) {
      lo[k] = li[k];
      go[k] = gi[k];
      if (iv != 0) vo[k] = vi[k];
    }
    status = -1;
    if (g_trace) logline("INTGRIB end ");
    return;
  }
  // Multiplied in 64 bits, since two large dimensions can overflow an int: 50000 by 50000 is 2.5
  // billion.
  const long long a = static_cast<long long>(gdsi[1]) * gdsi[2];
  const long long b = static_cast<long long>(gdso[1]) * gdso[2];
  if (gdsi[1] < 1 || gdsi[2] < 1 || gdso[1] < 1 || gdso[2] < 1 || a < 1 || b < 1) {
    status = 101;
    if (g_trace) logline("INTGRIB end ");
    return;
  }
  if (a == mi && b == mo) intgrib1(iv, gdsi, mi, li, gi, vi, gdso, mo, ibo, lo, go, vo, status);
  if (g_trace) logline("INTGRIB end ");
}

// Points are stored row by row, with latitude and longitude in degrees. Returns false for an empty
// grid, an unknown grid type, or a Mercator description whose cosine can't be used.
bool dmap_from_latlon(const Gds& g, const float* rlat, const float* rlon, float* dist) {
  const int nx = g[1], ny = g[2];
  if (nx < 1 || ny < 1) return false;
  const int n = nx * ny;
  // Points without a position (outside the file grid) get no distance.
  struct MissingOut {
    int n;
    const float* lat;
    const float* lon;
    float* d;
    // Done in the destructor so that it runs on each return after the loops have filled dist;
    // marking earlier would be overwritten by them.
    ~MissingOut() {
      for (int k = 0; k < n; ++k)
        if (lat[k] == RMISSD || lon[k] == RMISSD) d[k] = RMISSD;
    }
  };
  const bool known = g[0] == 0 || g[0] == 1 || g[0] == 3 || g[0] == 5;
  // A count of 0 for unknown grid types keeps dist untouched when the switch returns false.
  MissingOut mark{known ? n : 0, rlat, rlon, dist};
  switch (g[0]) {
    case 0:
      for (int k = 0; k < n; ++k) dist[k] = static_cast<float>(latlon_row_distance(g[8] * 0.001, rlat[k]));
      return true;
    case 1: {
      // Grid length of the description (true at the latitude of element 9).
      const double c0 = std::cos(g[8] * 0.001 * kRadPerDeg);
      // The cosine is a divisor below; zero or a negative value would give infinite or negative
      // distances.
      if (c0 <= 0.0) return false;
      // With a true latitude of 20 degrees, a point at 60 gets 0.5 / 0.940, about 0.53 of the
      // described grid length.
      for (int k = 0; k < n; ++k) dist[k] = static_cast<float>(g[12] * std::cos(rlat[k] * kRadPerDeg) / c0);
      return true;
    }
    case 3:
      // The distance to the neighbours along the row: half the distance
      // between the two neighbours inside the row, the distance to the one
      // neighbour (about their mean latitude) at its ends.
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          const int k = j * nx + i;
          auto one_sided = [&](int k1, int k2) {
            return static_cast<float>(
                nearby_distance(rlat[k2] - rlat[k1], rlon[k2] - rlon[k1], 0.5 * (rlat[k1] + rlat[k2])));
          };
          // A grid one point wide has no neighbour in its row, so the next row's point is used;
          // the index test keeps the last point inside the arrays.
          if (nx == 1) {
            dist[k] = one_sided(k, k + 1 < n ? k + 1 : k);
          } else if (i == 0) {
            dist[k] = one_sided(k, k + 1);
          } else if (i == nx - 1) {
            dist[k] = one_sided(k - 1, k);
          } else {
            dist[k] = static_cast<float>(
                0.5 * nearby_distance(rlat[k + 1] - rlat[k - 1], rlon[k + 1] - rlon[k - 1], rlat[k]));
          }
        }
      return true;
    // The divisor is 1 + sin 60, so the factor is 1 at 60 degrees and 2 / 1.866, about 1.07, at
    // the pole.
    case 5:
      // Grid length (true at 60 degrees) over the map factor; |sin| so that
      // south-pole grids come out right.
      for (int k = 0; k < n; ++k)
        dist[k] = static_cast<float>(g[7] * (1.0 + std::fabs(std::sin(rlat[k] * kRadPerDeg))) / 1.8660254);
      return true;
    default:
      return false;
  }
}

// nxf and nyf must describe the same grid as IGDSSV, because INTGRIB checks their product against
// it. The result has one value per display grid point, so out needs room for that many, not for
// nxf * nyf.
void GETDMAPINTGRIB(float* out, int nxf, int nyf, const Name4& level, std::int16_t hour, int& status) {
  if (g_trace) logline("GETDMAPINTGRIB start ");
  const Gds& gi = GDSBLK.IGDSSV;
  const Gds& go = GDSBLK.IGDSUS;
  const int mi = nxf * nyf;
  const long long mo = static_cast<long long>(go[1]) * go[2];
  if (mi < 1 || mo < 1) {
    status = 1;
    return;
  }
  std::vector<float> in(static_cast<std::size_t>(mi)), lat(static_cast<std::size_t>(mo)),
      lon(static_cast<std::size_t>(mo));
  // Held as char because vector<bool> packs its bits and has no bool array to pass on.
  std::vector<char> li(static_cast<std::size_t>(mi)), lo(static_cast<std::size_t>(mo));
  const int opts[20] = {};
  auto one = [&](const char* name, std::vector<float>& dst) {
    int st = 0;
    GETIT1(Chars<8>(name), in.data(), nxf, nyf, level, hour, st);
    if (st != 0) return st;
    for (int k = 0; k < mi; ++k) li[static_cast<std::size_t>(k)] = in[static_cast<std::size_t>(k)] > -9999.0f;
    int ibo = 0, ist = 0;
    INTGRIB(0, 0, opts, gi, mi, 1, reinterpret_cast<const bool*>(li.data()), in.data(), nullptr, go,
            static_cast<int>(mo), ibo, reinterpret_cast<bool*>(lo.data()), dst.data(), nullptr, ist);
    // -1 only says that the grids were equal and the field was copied, so it counts as success.
    if (ist != 0 && ist != -1) {
      logline("GETDMAPINTGRIB: INTERPOLATION STATUS " + std::to_string(ist));
      return 1;
    }
    return 0;
  };
  status = one("ALAT", lat);
  // Both reads share the buffers in and li, so each field must be interpolated before the next is
  // read.
  if (status == 0) status = one("ALON", lon);
  if (status == 0 && !dmap_from_latlon(go, lat.data(), lon.data(), out)) {
    logline("GETDMAPINTGRIB: NO GRID DISTANCE FOR GRID KIND " + std::to_string(go[0]));
    status = 1;
  }
  if (g_trace) logline("GETDMAPINTGRIB end");
}

// Picks the codes made of 'Y' and a number and sorts them by that number: "Y10", "500", "Y2" gives
// "Y2", "Y10", where a text sort would put Y10 first. Equal numbers keep their list order.
std::vector<Name4> hybrid_level_list(const std::vector<Name4>& codes) {
  std::vector<std::pair<int, Name4>> ys;
  for (const Name4& c : codes) {
    if (c[0] != 'Y') continue;
    const std::string num(trim(std::string_view(c.data() + 1, 3)));
    if (num.empty()) continue;
    char* end = nullptr;
    const long k = std::strtol(num.c_str(), &end, 10);
    if (*end != '\0' || k < 1 || k > 1000) continue;
    ys.emplace_back(static_cast<int>(k), c);
  }
  std::stable_sort(ys.begin(), ys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Name4> out;
  for (auto& y : ys) out.push_back(y.second);
  return out;
}

// Expects pressure to fall along the table. kb ends as the last level with pressure above t, ka as
// the first below it. For p = 1000, 900, 800, v = 10, 20, 30 and t = 850, kb is 1, ka is 2, w is
// 0.5 and the result is 25.
float hybrid_interp(const float* p, const float* v, int n, float t) {
  if (n < 2) return RMISSD;
  int kb = 0, ka = -1;
  for (int h = 1; h < n; ++h) {
    if (t < p[h]) kb = h;
    if (t > p[h]) {
      ka = h;
      break;
    }
  }
  // No extrapolation: a target of 1010 over a first level of 1000 is missing, and so is one with
  // no level of lower pressure.
  if (p[kb] < t || ka < 0) return RMISSD;
  if (v[kb] == RMISSD || v[ka] == RMISSD) return RMISSD;
  const float w = (t - p[kb]) / (p[ka] - p[kb]);
  return v[kb] + w * (v[ka] - v[kb]);
}

void HYBRIDB2PRES(const Chars<8>& name, float* out, int nx, int ny, Name4& level, std::int16_t hour,
                  int& status) {
  if (g_trace) logline("HYBRIDB2PRES start ");
  IFLDCHK = 0;
  const Name4 saved = level;
  if (std::string_view("BMZUHISYEW").find(level[0]) != std::string_view::npos) return;
  const float target = static_cast<float>(std::atof(std::string(level.view()).c_str()));
  g_map_hooks.blqdxln(5);
  std::string line = "INTERPOLATING FROM HYBRID-B LEVEL FOR " + std::string(trim(name.view()));
  line.resize(42, ' ');
  g_data_hooks.wtqdxln(5, line);
  std::vector<Name4> codes;
  if (!read_list_file("CURRLEV.DSP", codes)) {
    logline("****ERROR OPENING CURRLEV.DSP");
    status = 301;
    return;
  }
  if (codes.empty()) {
    logline("****ERROR READING PARMETERS FROM CURRLEV.DSP");
    status = 301;
    return;
  }
  const std::vector<Name4> hyb = hybrid_level_list(codes);
  // Negative dimensions are raised to 0 before the conversion, which would otherwise turn them
  // into huge sizes.
  const std::size_t np = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  const bool is_hght = name.view() == Word("HGHT    ");
  // Levels whose reads fail are left out of the table.
  std::vector<std::vector<float>> pres, val;
  std::vector<float> bp(np), bv(np);
  for (const Name4& code : hyb) {
    // The caller's level is borrowed for the reads and must be put back after the loop.
    level = code;
    int st = 0;
    GETIT1(Chars<8>("PRES"), bp.data(), nx, ny, level, hour, st);
    if (st != 0) continue;
    // Cleared for each level so that values of the level before can't show through where a read
    // leaves gaps.
    std::fill(bv.begin(), bv.end(), RMISSD);
    GETIT1(is_hght ? Chars<8>("HGHT") : name, bv.data(), nx, ny, level, hour, st);
    if (st != 0) continue;
    // Pushed together only after both reads succeed, so that one index means the same level in
    // both tables.
    pres.push_back(bp);
    val.push_back(bv);
  }
  level = saved;
  const int nl = static_cast<int>(pres.size());
  std::vector<float> pc(static_cast<std::size_t>(nl)), vc(static_cast<std::size_t>(nl));
  status = 0;
  for (std::size_t k = 0; k < np; ++k) {
    for (int h = 0; h < nl; ++h) {
      const float p = pres[static_cast<std::size_t>(h)][k];
      // Scaled to the unit of the target level, 85000 to 850. The missing mark is passed on
      // unscaled, or it would no longer compare equal to RMISSD.
      pc[static_cast<std::size_t>(h)] = p == RMISSD ? RMISSD : p * 0.01f;
      vc[static_cast<std::size_t>(h)] = val[static_cast<std::size_t>(h)][k];
    }
    out[k] = hybrid_interp(pc.data(), vc.data(), nl, target);
    // On return status counts the points without a value. With fewer than two usable levels that
    // is the whole grid.
    if (out[k] == RMISSD) ++status;
  }
  if (g_trace) logline("HYBRIDB2PRES end");
}

}  // namespace zv

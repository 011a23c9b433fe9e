// Downdraft CAPE of the sounding table.
#include "thermo/sharp_dcape.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/missing.h"
#include "common/sharp95.h"
#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_table.h"
#include "thermo/sharp_trace.h"

namespace zv {

namespace {

constexpr int C_PRES = 0, C_HGHT = 1, C_TEMP = 2, C_DWPT = 3;
constexpr float kGrav = 9.8f;

bool has_columns() {
  for (const char* name : {"PRES", "HGHT", "DWPT", "TEMP"})
    if (GETPARMINDEX(name) < 0) return false;
  return snd_count() > 0;
}

// Highest row whose pressure is at least p, one lower when it lies on p;
// -1 when none.
int highest_row_at_or_below(float p) {
  int k = -1;
  for (int r = 0; r < snd_count(); ++r)
    if (QC(snd_value(r, C_PRES)) && snd_value(r, C_PRES) >= p) k = r;
  if (k >= 0 && snd_value(k, C_PRES) == p) --k;
  return k;
}

// The grid road: inside the grid kernels' loop (an indexed table, tracing
// off, the moist-adiabat table in use) the source search and the descent
// work from the rows directly.  Every other caller takes the general road.
bool grid_road() { return !g_trace && moist_table_active(); }

// The source search of the general road on an indexed table whose
// pressures fall and whose temperatures and dew points are valid in every
// row: each layer mean is MEAN_THETAE's running trapezoid, the same sums in
// the same order, but each row's theta-e is worked out once per column (the
// layers of neighbouring rows share most of their rows), the layer's ends
// are bracketed by the first and last rows, and the top is a row or read as
// I_TEMP and I_DWPT give it.  False (nothing written) on any other table.
bool indexed_source(float psfc, float& best, float& ps) {
  const int n = snd_count();
  float z = 0, t = 0, td = 0;
  if (n == 0 || !indexed_levels_at(snd_value(0, C_PRES), z, t, td)) return false;
  thread_local std::vector<float> theta_e;
  thread_local std::vector<unsigned char> known;
  theta_e.resize(static_cast<std::size_t>(n));
  known.assign(static_cast<std::size_t>(n), 0);
  auto row_theta_e = [](int r) {
    const auto k = static_cast<std::size_t>(r);
    if (known[k] == 0) {
      theta_e[k] = FTHETAE(snd_value(r, C_PRES), snd_value(r, C_TEMP), snd_value(r, C_DWPT));
      known[k] = 1;
    }
    return theta_e[k];
  };
  const float highest = snd_value(0, C_PRES), lowest = snd_value(n - 1, C_PRES);
  for (int r = 0; r < n; ++r) {
    const float p = snd_value(r, C_PRES);
    if (p < psfc - 400.0f) continue;
    const float top = p - 100.0f;
    if (!(top >= lowest && top <= highest)) continue;
    float a = row_theta_e(r), sum = 0.0f;
    if (!QC(a)) continue;
    int count = 1, k = r + 1;
    for (; k < n && snd_value(k, C_PRES) > top; ++k) {
      const float b = row_theta_e(k);
      sum += (a + b) / 2.0f;
      a = b;
      ++count;
    }
    float b = 0.0f;
    if (k < n && snd_value(k, C_PRES) == top) {
      b = row_theta_e(k);
    } else {
      indexed_levels_at(top, z, t, td);
      b = FTHETAE(top, t, td);
    }
    if (!QC(b)) continue;
    const float m = (sum + (b + a) / 2.0f) / static_cast<float>(count);
    if (!QC(m) || !(m < best)) continue;
    best = m;
    ps = p - 50.0f;
  }
  return true;
}

// WETLIFT on the grid road, remembered per thread.  The descent steps from
// row to row of a pressure-level grid, and after its first step the
// parcel's temperature is one of TSA's answers (a lattice of a few thousand
// values), so the same step comes back over the columns of a grid; a step
// not held is worked out by WETLIFT (its answer depends on its three inputs
// alone).
float remembered_wetlift(float p1, float t1, float p2) {
  struct Entry {
    float p1, t1, p2, t2;
  };
  constexpr int kBits = 13;
  thread_local std::vector<Entry> memo(std::size_t{1} << kBits, Entry{0.0f, 0.0f, 0.0f, 0.0f});
  auto bits = [](float x) {
    std::uint32_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    return u;
  };
  const std::uint32_t h = (bits(p1) * 0x9E3779B1u) ^ (bits(t1) * 0x85EBCA77u) ^ (bits(p2) * 0xC2B2AE3Du);
  Entry& e = memo[(h ^ (h >> 15)) & ((1u << kBits) - 1u)];
  if (e.p1 == p1 && e.t1 == t1 && e.p2 == p2 && p1 != 0.0f) return e.t2;
  const float t2 = WETLIFT(p1, t1, p2);
  e = {p1, t1, p2, t2};
  return t2;
}

}  // namespace

float DCAPE(float& source_pres, float& t_down) {
  nc_trace("NC-dcape start ");
  source_pres = t_down = SND_MISSING;
  SHARP95_STRUCT.dcape_entrain = 0.0f;
  if (!has_columns()) {
    nc_trace("NC-dcape end ", {SND_MISSING});
    return SND_MISSING;
  }
  const float entrain = SHARP95_STRUCT.dcape_entrain;
  const int sfc = SFC();
  const float psfc = snd_value(sfc, C_PRES);

  // Source: the 100 hPa layer of lowest mean theta-e starting at a row in
  // the lowest 400 hPa (so reaching up to 500 hPa above the surface); the
  // first (lowest) of equal layers wins.
  float best = 1000.0f, ps = SND_MISSING;
  const bool grid = grid_road();
  if (!grid || !indexed_source(psfc, best, ps)) {
    for (int r = 0; r < snd_count(); ++r) {
      const float p = snd_value(r, C_PRES);
      if (!QC(p) || p < psfc - 400.0f) continue;
      if (!QC(snd_value(r, C_DWPT))) continue;
      const float m = MEAN_THETAE(p, p - 100.0f);
      if (!QC(m) || !(m < best)) continue;
      best = m;
      ps = p - 50.0f;
    }
  }
  if (!QC(ps)) {
    nc_trace("NC-dcape end ", {SND_MISSING});
    return SND_MISSING;
  }

  // Descent from the source to the surface at the wet-bulb temperature.
  // On the grid road the source's values come from one level pair.
  float te = 0, h = 0, td = 0;
  if (!grid || !indexed_levels_at(ps, h, te, td)) {
    te = I_TEMP(ps, COORD_PRES);
    td = I_DWPT(ps, COORD_PRES);
    h = I_HGHT(ps, COORD_PRES);
  }
  float tp = WETBULB(ps, te, td), pprev = ps;
  float dcape = 0.0f;
  bool met_row = false;
  for (int r = highest_row_at_or_below(ps); r >= sfc && QC(tp); --r) {
    const float pr = snd_value(r, C_PRES), te2 = snd_value(r, C_TEMP), h2 = snd_value(r, C_HGHT);
    float tp2 = grid ? remembered_wetlift(pprev, tp, pr) : WETLIFT(pprev, tp, pr);
    tp2 = tp2 + (te2 - tp2) * ((h - h2) / 1000.0f) * entrain;
    if (QC(te) && QC(te2) && QC(h) && QC(h2))
      dcape += -(h - h2) * kGrav * 0.5f * ((tp - te) / (te + 273.15f) + (tp2 - te2) / (te2 + 273.15f));
    pprev = pr;
    te = te2;
    h = h2;
    tp = tp2;
    met_row = true;
  }
  source_pres = ps;
  t_down = met_row ? tp : SND_MISSING;
  // The energy a downdraft gains is never below nothing: a parcel that
  // sinks warmer than its surroundings on the whole (under a ground
  // inversion, through air drier than it) drives no downdraft.
  if (dcape < 0.0f) dcape = 0.0f;
  nc_trace("NC-dcape end ", {dcape});
  return dcape;
}

}  // namespace zv

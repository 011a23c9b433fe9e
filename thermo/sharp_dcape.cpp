// Downdraft CAPE of the sounding table.
#include "thermo/sharp_dcape.h"

#include "common/missing.h"
#include "common/sharp95.h"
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
  for (int r = 0; r < snd_count(); ++r) {
    const float p = snd_value(r, C_PRES);
    if (!QC(p) || p < psfc - 400.0f) continue;
    if (!QC(snd_value(r, C_DWPT))) continue;
    const float m = MEAN_THETAE(p, p - 100.0f);
    if (!QC(m) || !(m < best)) continue;
    best = m;
    ps = p - 50.0f;
  }
  if (!QC(ps)) {
    nc_trace("NC-dcape end ", {SND_MISSING});
    return SND_MISSING;
  }

  // Descent from the source to the surface at the wet-bulb temperature.
  float tp = WETBULB(ps, I_TEMP(ps, COORD_PRES), I_DWPT(ps, COORD_PRES));
  float te = I_TEMP(ps, COORD_PRES), h = I_HGHT(ps, COORD_PRES), pprev = ps;
  float dcape = 0.0f;
  bool met_row = false;
  for (int r = highest_row_at_or_below(ps); r >= sfc && QC(tp); --r) {
    const float pr = snd_value(r, C_PRES), te2 = snd_value(r, C_TEMP), h2 = snd_value(r, C_HGHT);
    float tp2 = WETLIFT(pprev, tp, pr);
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
  nc_trace("NC-dcape end ", {dcape});
  return dcape;
}

}  // namespace zv

// The sounding drawn on the skew-T and Stuve frame: temperature traces, the
// lifted parcel and the wind column.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/devsta.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/soundingframe.h"
#include "common/words.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "sounding/diagram.h"
#include "sounding/frame_pen.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

// Draws a sounding's temperature traces, lifted parcel and wind symbols on a frame that has
// already been set up. Levels become pixels through PRES_TO_PIX and TEMP_TO_PIX, gather in a Trace
// and are drawn as one polyline, so a skipped level is bridged by a straight line instead of
// breaking the curve. Colours and the switches for each curve come from CFGSET. The wind column
// hands its symbol size and colour over through DEVSTA and SYMSET; the colour is put back
// afterwards, the size is not.
constexpr float kMissing = SND_MISSING;


struct Trace {
  std::vector<int> x, y;
  void add(float t, float p) {
    x.push_back(static_cast<int>(TEMP_TO_PIX(t, p)));
    y.push_back(static_cast<int>(PRES_TO_PIX(p)));
  }
  void draw() const { frame_polyline(x, y); }
};

}  // namespace

// k counts from 1, so colour 4 reads row 3 of the table; 0 would read before its start.
void diagram_colour(int k) {
  const int* c = CFGSET.ISNDRGB[k - 1];
  kit::set_colour_rgb(c[0], c[1], c[2]);
}

bool diagram_switch(int k) { return CFGSET.ISNDSW[k - 1] == 1; }

// The shortest array wins: n = 40 with sizes 40, 38 and 40 gives 38. A negative n becomes 0, so
// the callers' loops do not run.
int diagram_level_count(int n, std::initializer_list<std::size_t> sizes) {
  std::size_t m = static_cast<std::size_t>(std::max(n, 0));
  for (std::size_t s : sizes) m = std::min(m, s);
  return static_cast<int>(m);
}

void PLOT_SKEWTTEMP(std::span<const float> p, std::span<const float> t, std::span<const float> td,
                    int n) {
  if (g_trace) logline("PLOT_SkewtTemp STARTING ");
  n = diagram_level_count(n, {p.size(), t.size(), td.size()});
  if (n > 0) {
    const auto levels = static_cast<std::size_t>(n);
    if (diagram_switch(6)) {
      diagram_colour(10);
      Trace tr;
      for (std::size_t i = 0; i < levels; ++i)
        if (t[i] != kMissing) tr.add(t[i], p[i]);
      tr.draw();
    }
    if (diagram_switch(8)) {
      // The virtual temperature needs the dew point: a level without one is
      // bridged like a missing temperature (its mixing ratio would come from
      // -9999 C and put the point near absolute zero).
      diagram_colour(12);
      kit::set_line_style(1);
      Trace tr;
      for (std::size_t i = 0; i < levels; ++i)
        if (t[i] != kMissing && td[i] != kMissing) tr.add(TMKC(TVRK(t[i], td[i], p[i])), p[i]);
      tr.draw();
    }
    if (diagram_switch(7)) {
      diagram_colour(11);
      // Set back explicitly, because the virtual temperature trace above may have left style 1 in
      // force.
      kit::set_line_style(0);
      Trace tr;
      for (std::size_t i = 0; i < levels; ++i)
        if (td[i] != kMissing) tr.add(td[i], p[i]);
      tr.draw();
    }
    if (diagram_switch(9)) {
      // Needs both values too; a level whose wet bulb cannot be found is
      // bridged.
      diagram_colour(13);
      kit::set_line_style(1);
      Trace tr;
      for (std::size_t i = 0; i < levels; ++i) {
        float w = 0;
        if (trace_wet_bulb(t[i], td[i], p[i], w)) tr.add(w, p[i]);
      }
      tr.draw();
    }
  }
  if (g_trace) logline("PLOT_SkewtTemp ENDING ");
}

void PLOT_SKEWTPARCEL(float& p0, float& t0, float& td0) {
  if (g_trace) logline("Plot_SkewtParcel STARTING ");
  if (diagram_switch(10)) {
    diagram_colour(14);
    kit::set_line_style(1);
    // Anything above 120 is taken as Kelvin, so 298.16 becomes 25. The change is made in the
    // caller's variable.
    if (t0 > 120.0f) t0 -= 273.16f;
    Trace tr;
    tr.add(t0, p0);
    float plcl = 0, tlcl = 0, dz = 0;
    DRYLIFT(p0, t0, td0, 0.0f, plcl, tlcl, dz);
    tr.add(tlcl, plcl);
    // Counts the whole 50 hPa steps between the condensation level and 100 hPa: from 870 hPa the
    // quotient 15.4 gives 15 steps, ending at 120 hPa. The separate point after the loop then
    // carries the curve to exactly 100 hPa.
    const int steps = static_cast<int>((100.0f - plcl) / -50.0f);
    for (int k = 1; k <= steps; ++k) {
      const float p = plcl - 50.0f * static_cast<float>(k);
      tr.add(WETLIFT(plcl, tlcl, p), p);
    }
    tr.add(WETLIFT(plcl, tlcl, 100.0f), 100.0f);
    tr.draw();
  }
  kit::set_line_style(0);
  if (g_trace) logline("Plot_SkewtParcel ENDING ");
}

// With a temperature of 20 and a dew point of 10, results from 9.5 to 20.5 are accepted. w may
// hold a rejected value when the answer is false, so it must be used only after true.
bool trace_wet_bulb(float t, float td, float p, float& w) {
  if (t == kMissing || td == kMissing) return false;
  float tt = t, dd = td;
  w = TW(tt, dd, p);
  // A wet bulb lies between the dew point and the temperature; outside
  // (with half a degree for the iterations) TW did not find it.
  return std::isfinite(w) && w >= dd - 0.5f && w <= tt + 0.5f;
}

// Uses the same frame-height limits as box_offsets, 900 and 500. It has to run before the symbols
// are drawn, since the size travels through DEVSTA and not as an argument.
float wind_column_barb_size() {
  const int top = SoundingFrame.IYTOP;
  const float size = top > 900 ? 20.0f : (top > 500 ? 15.0f : 10.0f);
  DEVSTA.BRBBAS = size;
  return size;
}

// The upper limits are inclusive: 3000 is still in the first band. A missing height of -9999 falls
// there as well.
int wind_band_colour(float h) {
  int band = 4;
  if (h <= 3000.0f)
    band = 0;
  else if (h <= 6000.0f)
    band = 1;
  else if (h <= 9000.0f)
    band = 2;
  else if (h <= 12000.0f)
    band = 3;
  const int* c = CFGSET.IWLYRGB[band];
  return kit::rgb(c[0], c[1], c[2]);
}

// Only the two spellings tested select barbs; any other setting gives arrows.
void wind_symbol(float x, float y, float spd, float dir) {
  const std::string_view how = STNCFG.CWNDDSP.view();
  int ier = 0;
  if (how == Word("BARB") || how == Word("barb"))
    DBARB(1, {&x, 1}, {&y, 1}, {&spd, 1}, {&dir, 1}, ier);
  else
    DARRW(1, {&x, 1}, {&y, 1}, {&spd, 1}, {&dir, 1}, ier);
}

void PLOT_SKEWTWIND(std::span<const float> p, std::span<const float> hght,
                    std::span<const float> drct, std::span<const float> sped, int n) {
  if (g_trace) logline("PLOT_SkewtWind STARTING ");
  wind_column_barb_size();
  // This colour slot is shared with other users of SYMSET, so its value is saved here and restored
  // after the loop.
  const int keep = SYMSET.ISTNCLR[7];
  n = diagram_level_count(n, {p.size(), hght.size(), drct.size(), sped.size()});
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    SYMSET.ISTNCLR[7] = wind_band_colour(hght[i]);
    // Height is not tested, because it only chooses the colour: a level without one is still
    // drawn, in the lowest band's colour.
    if (p[i] == kMissing || drct[i] == kMissing || sped[i] == kMissing) continue;
    const float x = static_cast<float>(SoundingFrame.IXRIGHT);
    const float y = static_cast<float>(static_cast<int>(PRES_TO_PIX(p[i])));
    wind_symbol(x, y, sped[i], drct[i]);
  }
  SYMSET.ISTNCLR[7] = keep;
  if (g_trace) logline("PLOT_SkewtWind ENDING ");
}

}  // namespace zv

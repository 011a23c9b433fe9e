// Parcel definition and lifting of the sounding-analysis module.
#include "thermo/sharp_parcel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/runlog.h"
#include "thermo/convect.h"
#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_table.h"
#include "thermo/sharp_trace.h"
#include "thermo/sharp_winds.h"

namespace zv {

namespace {

constexpr int C_PRES = 0, C_HGHT = 1, C_TEMP = 2, C_DWPT = 3;
constexpr float kGrav = 9.8f;

thread_local ParcelBuoyancy g_buoyancy = ParcelBuoyancy::Virtual;
bool virtual_buoyancy() { return g_buoyancy == ParcelBuoyancy::Virtual; }

// The sounding at p as the lift compares it.
float env_at(float p) { return virtual_buoyancy() ? I_VTMP(p, COORD_PRES) : I_TEMP(p, COORD_PRES); }

// True when the column can be interpolated at p: valid levels lie at or
// below and at or above it.
bool bracketed(std::int16_t parm, float p) {
  return GETLEVELINDEX(parm, p, 1, COORD_PRES) >= 0 && GETLEVELINDEX(parm, p, -1, COORD_PRES) >= 0;
}

float sfc_pres() { return snd_value(SFC(), C_PRES); }

// The complete rows of the table (pressure, temperature and dew point) from
// the ground up: the column the layer parcels are defined from.
// Held on the stack (no allocation per column).
struct CompleteRows {
  std::array<float, Sharp95Block::MAXLEV> p, t, td;
  int count = 0;
  CompleteRows() {
    for (int r = std::max<int>(SFC(), 0); r < snd_count(); ++r) {
      const float pr = snd_value(r, C_PRES), tr = snd_value(r, C_TEMP), dr = snd_value(r, C_DWPT);
      if (!QC(pr) || !QC(tr) || !QC(dr)) continue;
      const auto k = static_cast<std::size_t>(count++);
      p[k] = pr;
      t[k] = tr;
      td[k] = dr;
    }
  }
  int n() const { return count; }
};

// Rows strictly inside the layer (bottom, top): the first row at or above the
// bottom with a valid temperature (one further when it lies on the bottom)
// to the highest row at or below the top (one lower when it lies on the top).
void inner_rows(float bottom, float top, int& first, int& last) {
  const int n = snd_count();
  first = n;
  for (int r = 0; r < n; ++r)
    if (snd_value(r, C_PRES) <= bottom && QC(snd_value(r, C_TEMP))) {
      first = snd_value(r, C_PRES) == bottom ? r + 1 : r;
      break;
    }
  last = -1;
  for (int r = n - 1; r >= 0; --r)
    if (QC(snd_value(r, C_PRES)) && snd_value(r, C_PRES) >= top) {
      last = snd_value(r, C_PRES) == top ? r - 1 : r;
      break;
    }
}

// Wet-bulb potential temperature: the moist adiabat through the parcel's
// condensation level at 1000 hPa.
float theta_w(float p, float t, float td) {
  float pl = 0, tl = 0;
  FDRYLIFT(p, t, td, pl, tl);
  if (!QC(pl)) return SND_MISSING;
  return WETLIFT(pl, tl, 1000.0f);
}

// Buoyant energy (J/kg) of a layer from the virtual temperatures of the
// parcel and the sounding at its two ends.
float layer_energy(float h1, float h2, float par1, float env1, float par2, float env2) {
  return (h2 - h1) * kGrav * 0.5f * ((par1 - env1) / (env1 + 273.15f) + (par2 - env2) / (env2 + 273.15f));
}

// Temperature of the saturated parcel moved from (pe, tp) to p, virtual
// unless plain temperatures are compared.
float saturated_t(float p, float t) { return virtual_buoyancy() ? VIRTEMP(p, t, t) : t; }
float saturated_vt(float pe, float tp, float p) { return saturated_t(p, WETLIFT(pe, tp, p)); }

// Energy of the saturated parcel (pe, tp) over the layer from p1 up to p2.
// The height and the sounding's value the lift compares with at p (on an
// indexed table from one level pair; the same values).
void height_and_env(float p, float& h, float& env) {
  if (!g_trace && indexed_env_at(p, virtual_buoyancy(), h, env)) return;
  h = I_HGHT(p, COORD_PRES);
  env = env_at(p);
}

// The saturated parcel's (virtual) temperature at p on an adiabat (WETLIFT
// from a state is TSA on the adiabat through it; MoistAdiabat's answer is
// TSA's, what depends on the adiabat alone found once for many lookups).
float saturated_on(const MoistAdiabat& adiabat, float p) { return saturated_t(p, adiabat.tsa(p)); }

// One moist step of a lift from row to row, remembered.  On a grid of
// pressure levels every column's lifts step between the same row pressures,
// and the parcel temperatures the steps give are TSA's answers, a few
// thousand values per row: the same step (same pressures, same temperature)
// comes back many times over a grid.  Each thread keeps the last answers in
// a direct-mapped table; a step is worked out as before when it is not there
// (the same values, since a step depends on its three inputs alone).
struct StepMemo {
  struct Entry {
    float p1, t1, p2, t2, par;
  };
  static constexpr int kBits = 15;
  std::vector<Entry> slot = std::vector<Entry>(std::size_t{1} << kBits, Entry{0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  bool virt = true;
  static std::uint32_t bits(float x) {
    std::uint32_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    return u;
  }
  Entry& at(float p1, float t1, float p2) {
    const std::uint32_t h = (bits(p1) * 0x9E3779B1u) ^ (bits(t1) * 0x85EBCA77u) ^ (bits(p2) * 0xC2B2AE3Du);
    return slot[(h ^ (h >> 15)) & ((1u << kBits) - 1u)];
  }
};

// The thread's memo of moist steps for a lift, null where steps are worked
// out every time (traced runs, or without the moist-adiabat table).
StepMemo* step_memo() {
  if (g_trace || !moist_table_active()) return nullptr;
  thread_local StepMemo memo;
  if (memo.virt != virtual_buoyancy()) {
    std::fill(memo.slot.begin(), memo.slot.end(), StepMemo::Entry{0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    memo.virt = virtual_buoyancy();
  }
  return &memo;
}

// tp2 and its (virtual) temperature par2 of the saturated parcel moved from
// (pe1, tp1) to pe2, as WETLIFT and saturated_t give them (memo from
// step_memo).
void moist_step(StepMemo* memo, float pe1, float tp1, float pe2, float& tp2, float& par2) {
  if (memo == nullptr) {
    tp2 = WETLIFT(pe1, tp1, pe2);
    par2 = saturated_t(pe2, tp2);
    return;
  }
  StepMemo::Entry& e = memo->at(pe1, tp1, pe2);
  if (e.p1 == pe1 && e.t1 == tp1 && e.p2 == pe2 && pe1 != 0.0f) {
    tp2 = e.t2;
    par2 = e.par;
    return;
  }
  tp2 = WETLIFT(pe1, tp1, pe2);
  par2 = saturated_t(pe2, tp2);
  e = {pe1, tp1, pe2, tp2, par2};
}

float partial_energy(float pe, float tp, float p1, float p2) {
  if (g_trace)
    return layer_energy(I_HGHT(p1, COORD_PRES), I_HGHT(p2, COORD_PRES), saturated_vt(pe, tp, p1), env_at(p1),
                        saturated_vt(pe, tp, p2), env_at(p2));
  const MoistAdiabat adiabat(wetlift_adiabat(pe, tp));
  float h1 = 0, e1 = 0, h2 = 0, e2 = 0;
  height_and_env(p1, h1, e1);
  height_and_env(p2, h2, e2);
  return layer_energy(h1, h2, saturated_on(adiabat, p1), e1, saturated_on(adiabat, p2), e2);
}

// Pressure from p upward (5 hPa steps, not beyond p_end, then narrowed to
// 0.1 hPa) at which the parcel becomes warmer (want_warm) or not warmer than
// the sounding; when it already is at p, the crossing below p, back to
// p_back (the bottom of the layer below).
float crossing(float pe, float tp, float p, float p_end, bool want_warm, float p_back) {
  const MoistAdiabat adiabat(wetlift_adiabat(pe, tp));
  auto found = [&](float px) {
    float h = 0, env = 0;
    if (g_trace || !indexed_env_at(px, virtual_buoyancy(), h, env)) env = env_at(px);
    const float par = saturated_on(adiabat, px);
    return want_warm ? par >= env : par <= env;
  };
  // Already there at the layer's bottom: the crossing lies in the layer
  // below (its energy kept the sign), back to p_back.
  if (found(p)) {
    float q = p;
    while (q < p_back && found(std::min(q + 5.0f, p_back))) q = std::min(q + 5.0f, p_back);
    if (q >= p_back) return p;
    float lo = q, hi = std::min(q + 5.0f, p_back);
    while (hi - lo > 0.1f) {
      const float mid = 0.5f * (lo + hi);
      (found(mid) ? lo : hi) = mid;
    }
    return lo;
  }
  // 5 hPa steps up to the layer's top, the top itself the last one; the
  // crossing is then narrowed to 0.1 hPa inside the step where it lies.
  float prev = p;
  for (bool first = true;; first = false) {
    const float at = std::max(p, p_end);
    if (found(at)) {
      if (first) return at;
      float lo = at, hi = prev;
      while (hi - lo > 0.1f) {
        const float mid = 0.5f * (lo + hi);
        (found(mid) ? lo : hi) = mid;
      }
      return lo;
    }
    if (at <= p_end) break;
    prev = at;
    p -= 5.0f;
  }
  return p_end;
}

}  // namespace

ParcelBuoyancy parcel_buoyancy() { return g_buoyancy; }

ParcelBuoyancyScope::ParcelBuoyancyScope(ParcelBuoyancy b) : saved_(g_buoyancy) { g_buoyancy = b; }
ParcelBuoyancyScope::~ParcelBuoyancyScope() { g_buoyancy = saved_; }

void DEFINE_PARCEL(std::int16_t kind, float& request) {
  auto& lp = SHARP95_STRUCT.lplvals;
  lp.flag = -9999;
  lp.pres = lp.temp = lp.dwpt = SND_MISSING;
  if (snd_count() == 0) return;
  SHARP95_STRUCT.parcel_start[0] = 950.0f;
  const float psfc = sfc_pres();
  switch (kind) {
    case PARCEL_MOST_UNSTABLE: {
      // The level of the highest equivalent potential temperature of the
      // lowest 300 hPa, as the parcel analysis of every road takes it.
      // On an indexed table (a grid column) the start is found once.
      IndexedStart* kept = indexed_most_unstable_start();
      IndexedStart here;
      IndexedStart& start = kept != nullptr ? *kept : here;
      if (!start.known) {
        const CompleteRows c;
        start.known = true;
        start.found = c.n() > 0 &&
                      most_unstable_start(c.p.data(), c.t.data(), c.td.data(), c.n(), 300.0f, start.p, start.t, start.td);
      }
      if (start.found) {
        lp.pres = start.p;
        lp.temp = start.t;
        lp.dwpt = start.td;
      }
      break;
    }
    case PARCEL_SURFACE: {
      const int s = SFC();
      lp.desc = "SFC PARCEL";
      lp.pres = snd_value(s, C_PRES);
      lp.temp = snd_value(s, C_TEMP);
      lp.dwpt = snd_value(s, C_DWPT);
      break;
    }
    case PARCEL_MIXED_LAYER: {
      // The mean potential temperature and mixing ratio of the lowest
      // `request` hPa (100 on every road) at the ground's pressure, as the
      // parcel analysis of every road takes it.
      const CompleteRows c;
      float pp = 0, tp = 0, tdp = 0;
      if (c.n() > 0 && c.p[0] == psfc && !(request > 0.0f)) {
        // A layer without depth is the ground itself.
        lp.pres = c.p[0];
        lp.temp = c.t[0];
        lp.dwpt = c.td[0];
      } else if (c.n() > 0 && c.p[0] == psfc &&
                 mixed_layer_start(c.p.data(), c.t.data(), c.td.data(), c.n(), request, pp, tp, tdp)) {
        lp.pres = pp;
        lp.temp = tp;
        lp.dwpt = tdp;
      }
      break;
    }
    case PARCEL_950:
      request = 950.0f;
      lp.pres = 950.0f;
      lp.temp = I_TEMP(950.0f, COORD_PRES);
      lp.dwpt = I_DWPT(950.0f, COORD_PRES);
      break;
    case PARCEL_EFFECTIVE: {
      float pb, pt, hb, ht, dp, dh;
      EFFECTIVE_INFLOW_LAYER(100.0f, -250.0f, pb, pt, hb, ht, dp, dh);
      break;
    }
    default:
      break;
  }
  lp.flag = kind;
  lp.request = request;
  nc_trace("define_parcel: lplvals%pres = ", {lp.pres});
  nc_trace("define_parcel: lplvals%temp = ", {lp.temp});
  nc_trace("define_parcel: lplvals%dwpt = ", {lp.dwpt});
  nc_trace("define_parcel: lplvals%flag = ", {static_cast<float>(lp.flag)});
  nc_trace("NC-define_parcel end ");
}

void restore_parcel(std::int16_t kind, float request, const float depths[3]) {
  float req = 0.0f;
  if (kind == PARCEL_MIXED_LAYER) req = request;
  else if (kind == 5) req = depths[0];
  else if (kind == PARCEL_EFFECTIVE) req = depths[1];
  else if (kind == PARCEL_950 || kind == 6) req = depths[2];
  DEFINE_PARCEL(kind, req);
}

// A named routine of the program; only tests/thermo/test_sharp_parcel.cpp calls it.
float UNSTBL_LVL(float& result, float& bottom, float& top) {
  nc_trace("NC-unstbl_lvl start");
  result = SND_MISSING;
  top = -1.0f;
  if (snd_count() > 0) {
    const float psfc = sfc_pres();
    if (bottom == -1.0f) bottom = psfc;
    top = psfc - 300.0f;
    if (bracketed(C_DWPT, top) && bracketed(C_TEMP, top) && QC(I_DWPT(top, COORD_PRES))) {
      float best = theta_w(bottom, I_TEMP(bottom, COORD_PRES), I_DWPT(bottom, COORD_PRES));
      result = bottom;
      int first = 0, last = 0;
      inner_rows(bottom, top, first, last);
      for (int r = first; r <= last; ++r) {
        const float t = snd_value(r, C_TEMP), td = snd_value(r, C_DWPT);
        if (!QC(t) || !QC(td)) continue;
        const float th = theta_w(snd_value(r, C_PRES), t, td);
        if (QC(th) && th > best) {
          best = th;
          result = snd_value(r, C_PRES);
        }
      }
      const float th = theta_w(top, I_TEMP(top, COORD_PRES), I_DWPT(top, COORD_PRES));
      if (QC(th) && th > best) result = last + 1 < snd_count() ? snd_value(last + 1, C_PRES) : top;
    }
  }
  nc_trace("NC-unstbl_lvl end ", {result});
  return result;
}

namespace {

// The shared layer rules of the two layer means: defaults written back,
// false when the layer top cannot be interpolated.
bool mean_layer(float& bottom, float& top, std::int16_t parm) {
  if (snd_count() == 0) return false;
  const float psfc = sfc_pres();
  if (bottom == -1.0f) bottom = psfc;
  if (top == -1.0f) top = psfc - 100.0f;
  return bracketed(C_TEMP, top) && bracketed(parm, top) && bracketed(parm, bottom);
}

}  // namespace

// A named routine of the program; only tests/thermo/test_sharp_parcel.cpp calls it.
float MEAN_THETA(float& result, float& bottom, float& top) {
  nc_trace("NC-mean_theta START ", {result, bottom, top});
  result = SND_MISSING;
  if (mean_layer(bottom, top, C_TEMP)) {
    float a = FTHETA(bottom, I_TEMP(bottom, COORD_PRES), 1000.0f), sum = 0.0f;
    int n = 1, first = 0, last = 0;
    inner_rows(bottom, top, first, last);
    for (int r = first; r <= last; ++r) {
      const float t = snd_value(r, C_TEMP);
      if (!QC(t)) continue;
      const float b = FTHETA(snd_value(r, C_PRES), t, 1000.0f);
      sum += (a + b) / 2.0f;
      a = b;
      ++n;
    }
    result = (sum + (FTHETA(top, I_TEMP(top, COORD_PRES), 1000.0f) + a) / 2.0f) / static_cast<float>(n);
  }
  nc_trace("NC-mean_theta END ", {result});
  return result;
}

// The same running trapezoid as MEAN_THETA, on theta-e: rows strictly inside
// the layer count when their dew point is valid.
float MEAN_THETAE(float bottom, float top) {
  nc_trace("NC-mean_thetae START ", {bottom, top});
  float result = SND_MISSING;
  if (snd_count() > 0 && bracketed(C_TEMP, top) && bracketed(C_DWPT, top) && bracketed(C_TEMP, bottom) &&
      bracketed(C_DWPT, bottom)) {
    float a = FTHETAE(bottom, I_TEMP(bottom, COORD_PRES), I_DWPT(bottom, COORD_PRES)), sum = 0.0f;
    int n = 1, first = 0, last = -1;
    if (QC(a)) inner_rows(bottom, top, first, last);
    for (int r = first; r <= last; ++r) {
      const float td = snd_value(r, C_DWPT);
      if (!QC(td) || !QC(snd_value(r, C_TEMP))) continue;
      const float b = FTHETAE(snd_value(r, C_PRES), snd_value(r, C_TEMP), td);
      sum += (a + b) / 2.0f;
      a = b;
      ++n;
    }
    const float b = FTHETAE(top, I_TEMP(top, COORD_PRES), I_DWPT(top, COORD_PRES));
    if (QC(a) && QC(b)) result = (sum + (b + a) / 2.0f) / static_cast<float>(n);
  }
  nc_trace("NC-mean_thetae end ", {result});
  return result;
}

// A named routine of the program; only tests/thermo/test_sharp_parcel.cpp calls it.
float MEAN_MIXRATIO(float& result, float& bottom, float& top) {
  nc_trace("NC-mean_mixratio start ", {bottom, top});
  result = SND_MISSING;
  if (mean_layer(bottom, top, C_DWPT)) {
    float ap = bottom, ad = I_DWPT(bottom, COORD_PRES), sp = 0.0f, sd = 0.0f;
    int n = 1, first = 0, last = 0;
    inner_rows(bottom, top, first, last);
    for (int r = first; r <= last; ++r) {
      const float td = snd_value(r, C_DWPT), p = snd_value(r, C_PRES);
      if (!QC(td)) continue;
      sp += (ap + p) / 2.0f;
      sd += (ad + td) / 2.0f;
      ap = p;
      ad = td;
      ++n;
    }
    const float fn = static_cast<float>(n);
    const float pm = (sp + (top + ap) / 2.0f) / fn;
    const float dm = (sd + (I_DWPT(top, COORD_PRES) + ad) / 2.0f) / fn;
    result = MIXRATIO(pm, dm);
  }
  nc_trace("NC-mean_mixratio end ", {result});
  return result;
}

namespace {

// The bounds a search tests a parcel's energies against, and the answers
// once they are certain (-1 open).
struct EnergyTest {
  float cape_min = 0.0f, cin_min = 0.0f;
  int at_least = -1, above = -1, mixed = -1;
  bool open() const { return at_least < 0 || above < 0 || mixed < 0; }
  void all(int v) { at_least = above = mixed = v; }
  void decide(float cape, float cin) {
    const bool ok = QC(cape);
    at_least = ok && cape >= cape_min && cin >= cin_min;
    above = ok && cape > cape_min && cin > cin_min;
    mixed = ok && cape >= cape_min && cin > cin_min;
  }
  // An inhibition below the bound never rises back: both fail (a zero
  // CAPE, which zeroes the inhibition, fails as well).
  bool fails(float neg) {
    if (!(neg < cin_min)) return false;
    all(0);
    return true;
  }
};

float lift(float bottom_arg, float top_arg, float p0, float t0, float td0, ParcelResults& r, LiftParts parts,
           EnergyTest* test = nullptr, bool exact_dry = false);

// The slots PARCEL leaves as the caller had them.
void keep_callers_slots(const ParcelResults& from, ParcelResults& r) {
  r.reserved5 = from.reserved5;
  r.reserved11 = from.reserved11;
  r.dcape = from.dcape;
  r.reserved15 = from.reserved15;
  std::copy(std::begin(from.reserved26), std::end(from.reserved26), std::begin(r.reserved26));
}

}  // namespace

namespace {

// A lift on a grid column's indexed table that is asked again (the
// composites and the storm motion lift the same most-unstable and surface
// parcels) takes the results of an earlier lift that worked out at least
// the parts asked for (untraced runs).
float kept_lift(float bottom_arg, float top_arg, float p0, float t0, float td0, ParcelResults& r, LiftParts parts) {
  IndexedLifts* kept = g_trace ? nullptr : indexed_lifts();
  if (kept == nullptr) return lift(bottom_arg, top_arg, p0, t0, td0, r, parts);
  const bool virt = virtual_buoyancy();
  const int want = static_cast<int>(parts);
  for (const IndexedLift& l : kept->slot)
    if (l.used && l.p0 == p0 && l.t0 == t0 && l.td0 == td0 && l.virtual_buoyancy == virt && l.parts >= want) {
      const ParcelResults callers = r;
      r = l.r;
      keep_callers_slots(callers, r);
      return l.answer;
    }
  const float answer = lift(bottom_arg, top_arg, p0, t0, td0, r, parts);
  IndexedLift& l = kept->slot[kept->next];
  kept->next = (kept->next + 1) % IndexedLifts::N;
  l.used = true;
  l.virtual_buoyancy = virt;
  l.parts = want;
  l.p0 = p0;
  l.t0 = t0;
  l.td0 = td0;
  l.answer = answer;
  l.r = r;
  return answer;
}

}  // namespace

float PARCEL(float bottom_arg, float top_arg, float p0, float t0, float td0, ParcelResults& r) {
  return kept_lift(bottom_arg, top_arg, p0, t0, td0, r, LiftParts::All);
}

float PARCEL_PARTS(float p0, float t0, float td0, ParcelResults& r, LiftParts parts) {
  return kept_lift(-1.0f, -1.0f, p0, t0, td0, r, parts);
}

EnergyAnswer parcel_energy_reaches(float p0, float t0, float td0, float cape_min, float cin_min) {
  EnergyTest test;
  test.cape_min = cape_min;
  test.cin_min = cin_min;
  // A parcel whose full lift is kept answers from it.
  const IndexedLifts* kept = g_trace ? nullptr : indexed_lifts();
  const bool virt = virtual_buoyancy();
  bool known = false;
  if (kept != nullptr)
    for (const IndexedLift& l : kept->slot)
      if (l.used && l.p0 == p0 && l.t0 == t0 && l.td0 == td0 && l.virtual_buoyancy == virt) {
        test.decide(l.r.cape, l.r.cin);
        known = true;
        break;
      }
  if (!known) {
    ParcelResults r;
    lift(-1.0f, -1.0f, p0, t0, td0, r, LiftParts::Energies, cape_min > 0.0f && !g_trace ? &test : nullptr);
    if (test.open()) test.decide(r.cape, r.cin);
  }
  EnergyAnswer a;
  a.at_least = test.at_least == 1;
  a.above = test.above == 1;
  a.mixed = test.mixed == 1;
  return a;
}

namespace {

float lift(float bottom_arg, float top_arg, float p0, float t0, float td0, ParcelResults& r, LiftParts parts,
           EnergyTest* test, bool exact_dry) {
  const bool energy_only = parts == LiftParts::Energies;
  static constexpr char kDollars[] = "$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$";
  static_assert(sizeof kDollars == 55);
  nc_trace("NC-parcel start ", {bottom_arg, top_arg});
  for (int k = 0; k < 4; ++k) nc_trace(kDollars);
  // Preset every computed slot; the reserved ones and dcape keep theirs.
  {
    const ParcelResults keep = r;
    r = ParcelResults{};
    keep_callers_slots(keep, r);
  }
  r.start_pres = p0;
  r.start_temp = t0;
  r.start_dwpt = td0;
  const int n = snd_count();
  if (n == 0 || !QC(p0) || !QC(t0) || !QC(td0)) {
    nc_trace("NC-parcel end ", {r.cape, r.cin});
    return r.cape;
  }

  // The table's rows, read in place (snd_value(r, c) is rows[r][c + 1]).
  const auto& rows = SHARP95_STRUCT.sounding_table;
  auto val = [&rows](int row, int c) { return rows[row][c + 1]; };
  // On an indexed table every row's value the moist ascent compares with,
  // worked out once per column (untraced).
  const float* row_envs = g_trace ? nullptr : indexed_row_envs(virtual_buoyancy());
  // Whether I_VTMP answers at p: on such a table, at a row's own pressure,
  // that row's value (the pressures fall strictly).
  auto row_at = [&](float p) {
    int lo = 0, hi = n;
    while (lo < hi) {
      const int m = (lo + hi) / 2;
      if (val(m, C_PRES) <= p) hi = m;
      else lo = m + 1;
    }
    return lo < n && val(lo, C_PRES) == p ? lo : -1;
  };
  auto vtmp_ok = [&](float p) {
    const int row = row_envs != nullptr ? row_at(p) : -1;
    return row >= 0 ? QC(row_envs[row]) : QC(I_VTMP(p, COORD_PRES));
  };

  // Bounds: the surface (or the start, when higher) to the top of the table
  // (every row's temperature is valid on such a table: the surface is the
  // first row).
  float bottom = row_envs != nullptr ? val(0, C_PRES) : sfc_pres();
  const float top = val(n - 1, C_PRES);
  if (p0 < bottom) bottom = p0;
  r.layer_bottom = bottom;
  r.layer_top = top;
  if (!vtmp_ok(bottom) || !vtmp_ok(top) || !QC(top)) {
    nc_trace("NC-parcel end ", {r.cape, r.cin});
    return r.cape;
  }

  // Condensation level and the parcel's conserved values.
  float p_lcl = 0, t_lcl = 0;
  FDRYLIFT(p0, t0, td0, p_lcl, t_lcl);
  r.lcl_pres = p_lcl;
  // On an indexed table the sounding's values at the condensation level
  // (where the dry ascent ends and the moist one starts) come from one
  // interpolation, and the parcel's potential temperature shares the
  // sounding's dry-adiabatic factor there.
  float lcl_h = 0.0f, lcl_dry = 0.0f, lcl_env = 0.0f;
  bool lcl_kept = false;
  float theta_p = SND_MISSING;
  if (!g_trace && QC(p_lcl)) {
    const float f = theta_factor(p_lcl, 1000.0f);
    lcl_kept = indexed_lcl_env(p_lcl, virtual_buoyancy(), f, lcl_h, lcl_dry, lcl_env);
    if (QC(t_lcl)) theta_p = theta_with_factor(t_lcl, f);
  } else {
    theta_p = FTHETA(p_lcl, t_lcl, 1000.0f);
  }
  // A search's lift reads its answer alone.
  if (test == nullptr) {
    r.lcl_env_vtmp = lcl_kept && virtual_buoyancy() ? lcl_env : I_VTMP(p_lcl, COORD_PRES);
    r.lcl_hght = lcl_kept ? lcl_h : I_HGHT(p_lcl, COORD_PRES);
  }
  const float w = MIXRATIO(p0, td0);

  // Levels of the sounding's 0, -10, -20 and -30 C.
  float* pf[4] = {&r.p_0c, &r.p_m10c, &r.p_m20c, &r.p_m30c};
  float* hf[4] = {&r.h_0c, &r.h_m10c, &r.h_m20c, &r.h_m30c};
  for (int k = 0; k < 4 && parts == LiftParts::All; ++k) {
    float p = 0;
    *pf[k] = TEMP_LVL(-10.0f * static_cast<float>(k), p);
    *hf[k] = QC(*pf[k]) ? I_HGHT(*pf[k], COORD_PRES) : SND_MISSING;
  }

  // Below the condensation level: virtual potential temperatures in 10 hPa
  // layers; only negative energy counts (the inhibition).
  float neg = 0.0f;
  auto env_vth = [](float p) {
    const float th = FTHETA(p, I_TEMP(p, COORD_PRES), 1000.0f);
    return virtual_buoyancy() ? VIRTEMP(p, th, I_DWPT(p, COORD_PRES)) : th;
  };
  auto par_vth = [&](float p) { return virtual_buoyancy() ? VIRTEMP(p, theta_p, TEMP_AT_MIXRAT(w, p)) : theta_p; };
  // The height and the sounding's (virtual) potential temperature at p: on
  // an indexed table the three columns are interpolated from one level
  // pair and kept per pressure for the column (the same values).
  auto env_at_p = [&](float p, float& h, float& vth) {
    if (!g_trace && indexed_dry_env(p, virtual_buoyancy(), h, vth)) return;
    h = I_HGHT(p, COORD_PRES);
    vth = env_vth(p);
  };
  // A search's lift reads only whether the inhibition stays above its
  // bound: the dry ascent's share may then be bounded from below instead of
  // worked out.  A parcel's virtual potential temperature is never below its
  // potential temperature while its mixing ratio is 0.001-60 g/kg and the
  // ascent stays between 100 and 1100 hPa (the mixing ratio VIRTEMP finds
  // again from TEMP_AT_MIXRAT's dew point is then positive), so a layer's
  // energy from theta_p less 0.01 K is at most its own (heights rising,
  // every step of layer_energy non-decreasing in the parcel's value).  The
  // running sum then bounds the inhibition from below; where that bound
  // cannot answer, the lift is made again with every step worked out.
  const bool bound_dry = test != nullptr && !exact_dry && !g_trace && energy_only && virtual_buoyancy() &&
                         w >= 0.001f && w <= 60.0f && p_lcl >= 100.0f && bottom <= 1100.0f && QC(theta_p) &&
                         theta_p < 200.0f;
  const float par_low = theta_p - 0.01f;
  auto exact_lift = [&] { return lift(bottom_arg, top_arg, p0, t0, td0, r, parts, test, true); };
  // Each layer's top is the next one's bottom: its values are carried up.
  float hb = 0.0f, parb = 0.0f, envb = 0.0f;
  // At a row's own pressure (a row parcel's start) the height is the row's:
  // all the whole ascent's bound below reads.
  const int bottom_row = bound_dry && row_envs != nullptr ? row_at(bottom) : -1;
  if (bottom_row >= 0) {
    hb = val(bottom_row, C_HGHT);
  } else if (bottom > p_lcl) {
    env_at_p(bottom, hb, envb);
    if (!bound_dry) parb = par_vth(bottom);
  }
  // The whole ascent at once: no layer's sounding value exceeds the bound
  // vmax of the pairs of rows it lies in, so each layer's energy is at
  // least g dz (par_low - vmax) / (vmax + 273.15); the heights rise, so the
  // layers' depths add up to the ascent's (a metre covers rounding).  The
  // relative 1e-4 and the 0.01 J/kg cover the rounding of the sum.
  float vmax = 0.0f;
  const bool whole_dry = bound_dry && bottom > p_lcl && lcl_kept && lcl_h >= hb &&
                         indexed_dry_env_max(p_lcl, bottom, vmax);
  if (bottom_row >= 0 && !whole_dry && bottom > p_lcl) env_at_p(bottom, hb, envb);
  if (whole_dry) {
    const double d = (static_cast<double>(par_low) - vmax) / (static_cast<double>(vmax) + 273.15);
    const double dz = (static_cast<double>(lcl_h) - hb) * (1.0 + 1e-5) + 1.0;
    neg = static_cast<float>(std::min(d, 0.0) * kGrav * dz * (1.0 + 1e-4) - 0.01);
    if (neg < test->cin_min) return exact_lift();
  }
  for (float pe = bottom; pe > p_lcl && !whole_dry;) {
    if (g_trace && pe < bottom) {
      // A traced lift interpolates both ends of every layer, as its trace shows.
      hb = I_HGHT(pe, COORD_PRES);
      parb = par_vth(pe);
      envb = env_vth(pe);
    }
    const float pe2 = std::max(pe - 10.0f, p_lcl);
    float ht = lcl_h, envt = lcl_dry;
    if (!lcl_kept || pe2 != p_lcl) env_at_p(pe2, ht, envt);
    float e = 0.0f;
    if (!bound_dry) {
      const float part = par_vth(pe2);
      e = layer_energy(hb, ht, parb, envb, part, envt);
      parb = part;
    } else if (ht >= hb && QC(envb) && QC(envt) && envb > -200.0f && envt > -200.0f) {
      e = layer_energy(hb, ht, par_low, envb, par_low, envt);
    } else {
      e = layer_energy(hb, ht, par_vth(pe), envb, par_vth(pe2), envt);
    }
    if (e < 0.0f) neg += e;
    if (test != nullptr) {
      if (bound_dry && neg < test->cin_min) return exact_lift();
      if (test->fails(neg)) return r.cape;
    }
    hb = ht;
    envb = envt;
    pe = pe2;
  }
  if (bottom > p_lcl) bottom = p_lcl;
  r.layer_bottom = bottom;

  // Rows of the moist ascent: from the first level above the condensation
  // level (with a valid dew point) to the top.
  int first = 0;
  while (first < n - 1 && val(first, C_PRES) > bottom) ++first;
  while (first < n - 1 && !QC(val(first, C_DWPT))) ++first;
  if (first < n - 1 && val(first, C_PRES) == bottom) ++first;
  int top_index = n - 1;
  while (top_index > 0 && val(top_index, C_PRES) < top) --top_index;
  if (top_index > 0 && val(top_index, C_PRES) == top) --top_index;

  const bool all = parts == LiftParts::All;
  const float agl_lcl = all ? AGL(lcl_kept ? lcl_h : I_HGHT(p_lcl, COORD_PRES)) : 0.0f;
  const float h3 = all ? MSL(3000.0f) : 0.0f, h6 = all ? MSL(6000.0f) : 0.0f;
  // A search's answer is certain above 500 hPa once the positive area
  // passes its bound, when the rest of the column cannot add enough to take
  // the CAPE out of range: every layer's energy is at most g dz times the
  // largest relative excess of a parcel (its virtual temperature falls
  // along the moist adiabat; 10 K spare) over the coldest sounding value.
  float lowest_env = 0.0f;
  const bool may_stop_above = test != nullptr && indexed_lowest_env(virtual_buoyancy(), lowest_env) &&
                              lowest_env + 273.15f > 50.0f;
  const float h_last = val(n - 1, C_HGHT);
  float pe1 = bottom, h1 = lcl_h, env1 = lcl_env;
  if ((!lcl_kept || pe1 != p_lcl) && (g_trace || !indexed_env_at(pe1, virtual_buoyancy(), h1, env1))) {
    h1 = I_HGHT(pe1, COORD_PRES);
    env1 = env_at(pe1);
  }
  float tp1 = WETLIFT(p_lcl, t_lcl, pe1);
  // The parcel's temperature at the layer's bottom is the one at the top of
  // the layer below: carried up.
  float par1 = saturated_t(pe1, tp1);
  float pos = 0.0f, prev_e = 0.0f, prev_p = pe1, below_p = pe1;
  bool finished = false;
  // Where the level of free convection and the equilibrium level lie: the
  // layer of the last sign change of each.
  struct Change {
    bool set = false;
    float pe = 0.0f, tp = 0.0f, p = 0.0f, p_end = 0.0f, p_back = 0.0f;
  };
  Change lfc_at, el_at;
  StepMemo* const memo = step_memo();
  for (int row = first; row < n; ++row) {
    if (!QC(val(row, C_TEMP))) continue;
    const float pe2 = val(row, C_PRES), h2 = val(row, C_HGHT);
    float env2 = 0.0f;
    if (row_envs != nullptr) env2 = row_envs[row];
    else if (g_trace || !indexed_row_env(row, virtual_buoyancy(), env2)) env2 = env_at(pe2);
    float tp2 = 0.0f, par2 = 0.0f;
    moist_step(memo, pe1, tp1, pe2, tp2, par2);
    const float e = layer_energy(h1, h2, par1, env1, par2, env2);
    if (e > 0.0f)
      pos += e;
    else if (pe2 > 500.0f)
      neg += e;
    if (test != nullptr && !finished) {
      if (bound_dry && neg < test->cin_min) return exact_lift();
      if (test->fails(neg)) return r.cape;
      if (may_stop_above && pe2 <= 500.0f && pos > test->cape_min && neg > test->cin_min) {
        const float excess = (par2 + 10.0f - lowest_env) / (lowest_env + 273.15f);
        const float rest = kGrav * (h_last - h2) * std::max(excess, 0.0f);
        if (pos + 2.0f * rest + 1000.0f <= 200000.0f) {
          test->all(1);
          return r.cape;
        }
      }
    }
    below_p = prev_p;
    prev_p = pe1;
    pe1 = pe2;
    h1 = h2;
    env1 = env2;
    tp1 = tp2;
    par1 = par2;

    // The layer reaching the top: the running sums hold every layer so far;
    // the partial layer up to the top pressure is added.
    if (!finished && row >= top_index) {
      finished = true;
      r.cape = pos;
      r.cin = neg;
      if (pe2 > top) {
        const float ep = partial_energy(pe2, tp2, pe2, top);
        if (ep > 0.0f)
          r.cape += ep;
        else if (top > 600.0f)
          r.cin += ep;
      }
      if (r.cape == 0.0f) r.cin = 0.0f;
      // A bounded inhibition answers only when above the bound.
      if (bound_dry && r.cape != 0.0f && !(r.cin > test->cin_min)) return exact_lift();
      if (test != nullptr) {
        test->decide(r.cape, r.cin);
        return r.cape;
      }
    }

    if (energy_only) continue;
    // Energy below 3 and 6 km above the surface.
    const float hrow = val(row, C_HGHT);
    float* layer_cape[2] = {&r.cape_3km, &r.cape_6km};
    const float lim_msl[2] = {h3, h6};
    for (int k = 0; k < 2 && parts == LiftParts::All; ++k) {
      const float lim = k == 0 ? 3000.0f : 6000.0f;
      if (agl_lcl >= lim) {
        *layer_cape[k] = 0.0f;
      } else if (!QC(*layer_cape[k]) && QC(hrow) && AGL(hrow) >= lim) {
        float c = pos - (e > 0.0f ? e : 0.0f);
        const float p_lim = I_PRES(lim_msl[k]);
        if (QC(p_lim) && prev_p > p_lim) {
          const float ep = partial_energy(pe1, tp1, prev_p, p_lim);
          if (ep > 0.0f) c += ep;
        }
        *layer_cape[k] = c;
      }
    }

    // Level of free convection and equilibrium level, where the layer
    // energy changes sign.
    // The last of each stands: the searches run once, after the ascent.
    if (e >= 0.0f && prev_e <= 0.0f) {
      if (parts == LiftParts::All) lfc_at = {true, pe1, tp1, prev_p, pe2, below_p};
      el_at.set = false;
    }
    if (e <= 0.0f && prev_e >= 0.0f) el_at = {true, pe1, tp1, prev_p, pe2, below_p};
    prev_e = e;
  }
  if (lfc_at.set) r.lfc_pres = crossing(lfc_at.pe, lfc_at.tp, lfc_at.p, lfc_at.p_end, true, lfc_at.p_back);
  if (el_at.set) r.el_pres = crossing(el_at.pe, el_at.tp, el_at.p, el_at.p_end, false, el_at.p_back);
  if (!finished) {
    if (bound_dry && pos != 0.0f && !(neg > test->cin_min)) return exact_lift();
    r.cape = pos;
    r.cin = pos == 0.0f ? 0.0f : neg;
  }
  nc_trace("NC-parcel end ", {r.cape, r.cin});
  return r.cape;
}

}  // namespace

}  // namespace zv

// Wind profile, effective inflow layer and storm motion of the
// sounding-analysis module.
#include "thermo/sharp_winds.h"

#include <algorithm>
#include <cstdint>

#include "common/runlog.h"
#include "common/sharp95.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_table.h"
#include "thermo/sharp_trace.h"
#include "thermo/storm_motion.h"

namespace zv {

namespace {

constexpr int C_PRES = 0, C_HGHT = 1, C_TEMP = 2, C_DWPT = 3, C_DRCT = 4, C_SPED = 5;

// The defaults of the mean winds; false while no parcel is defined.
bool mean_wind_layer(float& bottom, float& top) {
  const auto& lp = SHARP95_STRUCT.lplvals;
  if (lp.flag == -9999) return false;
  if (bottom == -1.0f || top == -1.0f) {
    auto& pr = SHARP95_STRUCT.parcel_results;
    PARCEL(-1.0f, -1.0f, lp.pres, lp.temp, lp.dwpt, pr);
    if (bottom == -1.0f) bottom = QC(pr.lfc_pres) ? pr.lfc_pres : 850.0f;
    if (top == -1.0f) top = QC(pr.el_pres) ? pr.el_pres : 200.0f;
  }
  return true;
}

// Mean of the components over the layer in 20 equal steps (the two ends
// alone when a step is under 1 hPa), weighted by pressure or not; samples
// without a wind are left out.
void layer_mean(float bottom, float top, bool weighted, float& u, float& v, float& dir, float& spd) {
  const float dp = (bottom - top) / 20.0f;
  double su = 0, sv = 0, sw = 0;
  auto add = [&](float p) {
    float a = 0, b = 0;
    I_WNDUV(p, a, b);
    if (!QC(a) || !QC(b)) return;
    const double wt = weighted ? p : 1.0;
    su += a * wt;
    sv += b * wt;
    sw += wt;
  };
  if (dp >= 1.0f) {
    for (int k = 0; k <= 20; ++k) add(bottom - dp * static_cast<float>(k));
  } else {
    add(bottom);
    add(top);
  }
  if (sw <= 0) return;
  u = static_cast<float>(su / sw);
  v = static_cast<float>(sv / sw);
  if (QC(u) && QC(v)) {
    dir = ANGLE(u, v);
    spd = SPEED(u, v);
  }
}

// Storm-relative wind (m/s) of a wind in knots.
void storm_relative(float wu, float wv, float cu, float cv, float& su, float& sv) {
  su = KT_TO_MPS(wu - cu);
  sv = KT_TO_MPS(wv - cv);
}

// Re-defines the parcel kind remembered by the effective-inflow search.
void restore_after_inflow(std::int16_t kind, float request) {
  static constexpr float depths[3] = {850.0f, 100.0f, 400.0f};
  restore_parcel(kind, request, depths);
}

// Shared part of the two storm motions; sign +1 right mover, -1 left:
// Bunkers et al. (2000) on the rows' heights above the surface, the motion
// every road reports (see storm_motion.h).
void bunkers(float sign, float& u, float& v, float& dir, float& spd) {
  u = v = dir = spd = SND_MISSING;
  const int n = snd_count();
  if (n == 0) return;
  const int sfc = SFC();
  auto level = [sfc](int i, float& h, float& a, float& b) {
    const int r = sfc + i;
    const float z = snd_value(r, C_HGHT), s = snd_value(r, C_SPED);
    float d = snd_value(r, C_DRCT);
    if (!QC(z) || !QC(d) || !QC(s)) return false;
    h = AGL(z);
    a = UCOMP(d, s);
    b = VCOMP(d, s);
    return QC(h) && QC(a) && QC(b);
  };
  StormMotion m;
  constexpr float D = 14.569048f;  // 7.5 m/s in knots
  if (!bunkers_motion(n - sfc, level, D, m)) return;
  u = sign > 0.0f ? m.right_u : m.left_u;
  v = sign > 0.0f ? m.right_v : m.left_v;
  dir = ANGLE(u, v);
  spd = SPEED(u, v);
}

}  // namespace

// A named routine of the program; only tests/thermo/test_sharp_winds.cpp calls it.
void MEAN_WIND(float& bottom, float& top, float& u, float& v, float& dir, float& spd) {
  nc_trace("NC-mean_wind start ");
  u = v = dir = spd = SND_MISSING;
  if (mean_wind_layer(bottom, top)) layer_mean(bottom, top, true, u, v, dir, spd);
  nc_trace("NC-mean_wind end ", {dir, spd});
}

// A named routine of the program; only tests/thermo/test_sharp_winds.cpp calls it.
void MEAN_WIND_NPW(float& bottom, float& top, float& u, float& v, float& dir, float& spd) {
  nc_trace("NC-mean_wind_npw start ");
  u = v = dir = spd = SND_MISSING;
  if (mean_wind_layer(bottom, top)) layer_mean(bottom, top, false, u, v, dir, spd);
  nc_trace("NC-mean_wind_npw end ", {dir, spd});
}

void WIND_SHEAR(float bottom, float top, float& du, float& dv, float& dir, float& mag) {
  nc_trace("NC-wind_shear start ", {bottom, top});
  du = dv = dir = mag = SND_MISSING;
  float ub = 0, vb = 0, ut = 0, vt = 0;
  I_WNDUV(bottom, ub, vb);
  I_WNDUV(top, ut, vt);
  if (snd_count() > 0 && QC(ub) && QC(ut) && QC(vb) && QC(vt)) {
    du = ut - ub;
    dv = vt - vb;
    if (QC(du) && QC(dv)) {
      dir = ANGLE(du, dv);
      mag = SPEED(du, dv);
    }
  }
  nc_trace("NC-wind_shear end ", {mag});
}

float ESFC(float cape_min) {
  nc_trace("NC-esfc start ", {cape_min});
  float result = SND_MISSING;
  const int n = snd_count();
  ParcelResults own;
  for (int r = n > 0 ? SFC() : 0; r < n; ++r) {
    const float p = snd_value(r, C_PRES);
    if (!QC(p) || p < 500.0f) break;
    if (PARCEL(-1.0f, -1.0f, p, snd_value(r, C_TEMP), snd_value(r, C_DWPT), own) >= cape_min) {
      result = p;
      break;
    }
  }
  nc_trace("NC-esfc end ", {result});
  return result;
}

float HELICITY(float& bottom, float& top, float sdir, float sspd, float& pos, float& neg) {
  nc_trace("NC-helicity start ", {bottom, top, sdir, sspd});
  pos = neg = SND_MISSING;
  float total = SND_MISSING;
  auto done = [&] {
    nc_trace("NC-helicity end ", {total});
    return total;
  };
  const int n = snd_count();
  if (n == 0 || !QC(sdir) || !QC(sspd)) return done();
  if (bottom == -1.0f || top == -1.0f) {
    auto& s = SHARP95_STRUCT;
    PARCEL(-1.0f, -1.0f, s.lplvals.pres, s.lplvals.temp, s.lplvals.dwpt, s.parcel_results);
    const float pe = ESFC(50.0f);
    const float he = QC(pe) ? I_HGHT(pe, COORD_PRES) : SND_MISSING;
    if (!QC(he)) {
      logline("helicity: effective surface not found in sounding.");
      return done();
    }
    if (top == -1.0f) top = AGL(he + 3000.0f);
    if (bottom == -1.0f) bottom = AGL(he);
    if (!QC(top)) top = 3000.0f;
  }
  const float pb = I_PRES(MSL(bottom)), pt = I_PRES(MSL(top));
  float ub = 0, vb = 0, ut = 0, vt = 0;
  I_WNDUV(pb, ub, vb);
  I_WNDUV(pt, ut, vt);
  if (!QC(pb) || !QC(pt) || !QC(ub) || !QC(ut)) return done();
  const float cu = UCOMP(sdir, sspd), cv = VCOMP(sdir, sspd);
  float sru1 = 0, srv1 = 0, sru2 = 0, srv2 = 0;
  storm_relative(ub, vb, cu, cv, sru1, srv1);
  float p = 0.0f, q = 0.0f;
  auto add = [&] {
    const float e = sru2 * srv1 - sru1 * srv2;
    (e > 0.0f ? p : q) += e;
    sru1 = sru2;
    srv1 = srv2;
  };
  // Rows strictly inside the layer.
  for (int r = 0; r < n; ++r) {
    const float h = snd_value(r, C_HGHT);
    if (!QC(h)) continue;
    const float ha = AGL(h);
    if (ha <= bottom) continue;
    if (ha >= top) break;
    float d = snd_value(r, C_DRCT);
    const float sp = snd_value(r, C_SPED);
    if (!QC(d) || !QC(sp)) continue;
    storm_relative(UCOMP(d, sp), VCOMP(d, sp), cu, cv, sru2, srv2);
    add();
  }
  storm_relative(ut, vt, cu, cv, sru2, srv2);
  add();
  pos = p;
  neg = q;
  total = p + q;
  return done();
}

namespace {

// Whether the parcel of row r reaches the bounds (at least / above them);
// on an indexed table each row's answer is worked out once per column.
EnergyAnswer row_reaches(int r, float cape_min, float cin_min) {
  IndexedAnswers* kept = indexed_energy_answers();
  unsigned char* mark = nullptr;
  if (kept != nullptr) {
    if (!kept->set || kept->cape_min != cape_min || kept->cin_min != cin_min) {
      for (auto& a : kept->row) std::fill(a.begin(), a.end(), static_cast<unsigned char>(0));
      kept->cape_min = cape_min;
      kept->cin_min = cin_min;
      kept->set = true;
    }
    auto& row = kept->row[parcel_buoyancy() == ParcelBuoyancy::Virtual ? 0 : 1];
    if (r >= 0 && static_cast<std::size_t>(r) < row.size()) mark = &row[static_cast<std::size_t>(r)];
  }
  EnergyAnswer a;
  if (mark != nullptr && (*mark & 1u) != 0) {
    a.at_least = (*mark & 2u) != 0;
    a.above = (*mark & 4u) != 0;
    return a;
  }
  a = parcel_energy_reaches(snd_value(r, C_PRES), snd_value(r, C_TEMP), snd_value(r, C_DWPT), cape_min, cin_min);
  if (mark != nullptr) *mark = static_cast<unsigned char>(1u | (a.at_least ? 2u : 0u) | (a.above ? 4u : 0u));
  return a;
}

// The effective inflow layer's search; base_only stops at its base (the
// top stays missing) when nothing reads the rest (see
// module_results_unread).
void inflow_layer(float cape_min, float cin_min, bool base_only, float& p_bottom, float& p_top, float& h_bottom,
                  float& h_top, float& depth_p, float& depth_h) {
  nc_trace("&&&&&&&&&&& NC-effective_inflow_layer start ", {cape_min, cin_min});
  auto& s = SHARP95_STRUCT;
  auto& pr = s.parcel_results;
  const std::int16_t kind = s.lplvals.flag;
  const float request = s.lplvals.request;
  float req = 300.0f;
  DEFINE_PARCEL(PARCEL_MOST_UNSTABLE, req);
  // Where the module's results are unread, only whether the most-unstable
  // parcel has 100 J/kg and more than -250 J/kg is read of its lift.
  bool searched = false;
  if (module_results_unread()) {
    searched = parcel_energy_reaches(s.lplvals.pres, s.lplvals.temp, s.lplvals.dwpt, 100.0f, -250.0f).mixed;
  } else {
    const float mucape = PARCEL(-1.0f, -1.0f, s.lplvals.pres, s.lplvals.temp, s.lplvals.dwpt, pr);
    searched = QC(mucape) && mucape >= 100.0f && pr.cin > -250.0f;
  }
  restore_after_inflow(kind, request);

  p_bottom = p_top = h_bottom = h_top = depth_p = depth_h = SND_MISSING;
  const int n = snd_count();
  bool outputs = n > 0;
  if (outputs && searched) {
    const int sfc = SFC();
    // The search reads each row parcel's energies only: untraced, a row's
    // lift answers whether its energies reach the bounds and stops once the
    // answer is certain, and the last parcel asked is lifted again in full,
    // so the module's results are that parcel's (left out where nothing
    // reads them); a traced run lifts every parcel in full.
    int last = -1;
    auto reaches = [&](int r) {
      last = r;
      if (!g_trace) return row_reaches(r, cape_min, cin_min);
      PARCEL(-1.0f, -1.0f, snd_value(r, C_PRES), snd_value(r, C_TEMP), snd_value(r, C_DWPT), pr);
      EnergyAnswer a;
      a.at_least = QC(pr.cape) && pr.cape >= cape_min && pr.cin >= cin_min;
      a.above = QC(pr.cape) && pr.cape > cape_min && pr.cin > cin_min;
      return a;
    };
    int base = -1;
    EnergyAnswer base_answer;
    for (int r = sfc; r < n && base < 0; ++r) {
      const EnergyAnswer a = reaches(r);
      if (a.at_least) {
        base = r;
        base_answer = a;
      }
    }
    if (base < 0) {
      outputs = false;
    } else {
      p_bottom = snd_value(base, C_PRES);
      for (int r = sfc; r < n && !base_only; ++r) {
        const float p = snd_value(r, C_PRES);
        if (p > p_bottom) continue;
        // The base's answer is the one just found.
        const EnergyAnswer a = r == base && !g_trace ? base_answer : reaches(r);
        if (!a.above) {
          if (r > 0) p_top = snd_value(r - 1, C_PRES);
          break;
        }
      }
    }
    if (last >= 0 && !g_trace && !module_results_unread())
      PARCEL(-1.0f, -1.0f, snd_value(last, C_PRES), snd_value(last, C_TEMP), snd_value(last, C_DWPT), pr);
  }
  if (outputs) {
    // A missing pressure reads as height 0.0; depths need both ends.
    h_bottom = QC(p_bottom) ? AGL(I_HGHT(p_bottom, COORD_PRES)) : 0.0f;
    h_top = QC(p_top) ? AGL(I_HGHT(p_top, COORD_PRES)) : 0.0f;
    const bool both = QC(p_bottom) && QC(p_top);
    depth_p = both ? p_bottom - p_top : 0.0f;
    depth_h = both ? h_top - h_bottom : 0.0f;
  }
  nc_trace("&&&&&&&&&&& NC-effective_inflow_layer end ", {p_bottom, p_top, h_bottom, h_top, depth_p, depth_h});
}

}  // namespace

void EFFECTIVE_INFLOW_LAYER(float cape_min, float cin_min, float& p_bottom, float& p_top, float& h_bottom,
                            float& h_top, float& depth_p, float& depth_h) {
  inflow_layer(cape_min, cin_min, false, p_bottom, p_top, h_bottom, h_top, depth_p, depth_h);
}

void effective_inflow_base(float cape_min, float cin_min, float& p_bottom, float& p_top, float& h_bottom,
                           float& h_top, float& depth_p, float& depth_h) {
  inflow_layer(cape_min, cin_min, module_results_unread(), p_bottom, p_top, h_bottom, h_top, depth_p, depth_h);
}

void BUNKERS_STORM_MOTION(float& u, float& v, float& dir, float& spd) {
  nc_trace("NC-bunkers_storm_motion start ");
  bunkers(1.0f, u, v, dir, spd);
  nc_trace("NC-bunkers_storm_motion end", {dir, spd});
}

// A named routine of the program; only tests/thermo/test_sharp_winds.cpp calls it.
void BUNKERS_LEFT_MOTION(float& u, float& v, float& dir, float& spd) {
  nc_trace("NC-bunkers_left_motion start ");
  bunkers(-1.0f, u, v, dir, spd);
  nc_trace("NC-bunkers_left_motion end ", {dir, spd});
}

}  // namespace zv

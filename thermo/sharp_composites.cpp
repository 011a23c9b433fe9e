// Composite severe-weather parameters of the sounding table.
#include "thermo/sharp_composites.h"

#include <algorithm>
#include <cstdint>

#include "common/missing.h"
#include "common/sharp95.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_dcape.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_table.h"
#include "thermo/sharp_trace.h"
#include "thermo/sharp_winds.h"

namespace zv {

namespace {

constexpr float kMiss = RMISSD;
constexpr int C_PRES = 0;

ParcelResults& results() { return SHARP95_STRUCT.parcel_results; }

// Lifts the parcel lplvals describes; returns its CAPE.  Where the
// module's results are unread (module_results_unread) only the parts the
// caller reads are worked out.
float lift_current(LiftParts parts = LiftParts::All) {
  const LiftedParcel& lp = SHARP95_STRUCT.lplvals;
  if (parts != LiftParts::All && module_results_unread())
    return PARCEL_PARTS(lp.pres, lp.temp, lp.dwpt, results(), parts);
  return PARCEL(-1.0f, -1.0f, lp.pres, lp.temp, lp.dwpt, results());
}

float define_and_lift(std::int16_t kind, float request, LiftParts parts = LiftParts::All) {
  DEFINE_PARCEL(kind, request);
  return lift_current(parts);
}

float sfc_pres() { return snd_value(SFC(), C_PRES); }

// Magnitude (knots) of the bulk wind difference between two pressures;
// -9999.0 when a bound or a wind is missing.
float shear_mag(float pbot, float ptop) {
  if (!QC(pbot) || !QC(ptop)) return SND_MISSING;
  float du = 0, dv = 0, dir = 0, mag = 0;
  WIND_SHEAR(pbot, ptop, du, dv, dir, mag);
  return QC(mag) ? mag : SND_MISSING;
}

float agl_of_pres(float p) {
  if (!QC(p)) return SND_MISSING;
  const float h = I_HGHT(p, COORD_PRES);
  return QC(h) ? AGL(h) : SND_MISSING;
}

float helicity(float hbot, float htop, float sdir, float sspd) {
  if (!QC(hbot) || !QC(htop)) return SND_MISSING;
  float pos = 0, neg = 0;
  return HELICITY(hbot, htop, sdir, sspd, pos, neg);
}

// Largest bulk shear from the lifted parcel's start to 40, 50 and 60 % of
// the way up to its equilibrium level (the first of equal ones).
float effective_bulk_shear(const ParcelResults& r) {
  const float hb = agl_of_pres(r.start_pres), hel = agl_of_pres(r.el_pres);
  float best = SND_MISSING;
  if (!QC(hb) || !QC(hel)) return best;
  const float d = hel - hb;
  for (float f : {0.4f, 0.5f, 0.6f}) {
    const float s = shear_mag(r.start_pres, I_PRES(MSL(hb + f * d)));
    if (QC(s) && (!QC(best) || s > best)) best = s;
  }
  return best;
}

// Helicity of the effective inflow layer; -9999.0 when there is none.
float effective_helicity(float sdir, float sspd) {
  float pb = 0, pt = 0, hb = 0, ht = 0, dp = 0, dh = 0;
  EFFECTIVE_INFLOW_LAYER(100.0f, -250.0f, pb, pt, hb, ht, dp, dh);
  if (!QC(pb) || !QC(pt)) return SND_MISSING;
  return helicity(agl_of_pres(pb), agl_of_pres(pt), sdir, sspd);
}

// The kind and request a composite found, defined again on return.
class KeepKind {
 public:
  KeepKind() : kind_(SHARP95_STRUCT.lplvals.flag), request_(SHARP95_STRUCT.lplvals.request) {}
  void restore() const { restore_parcel(kind_, request_, SHARP95_STRUCT.restore_depths); }

 private:
  std::int16_t kind_;
  float request_;
};

// The current parcel (lplvals) lifted: the effective-layer composites take
// its energy, inhibition and LCL.  The effective-inflow-layer search lifts
// parcels of its own into parcel_results, so the lift is kept here and put
// back afterwards (with the downdraft CAPE the search left).
struct CurrentLift {
  ParcelResults r;
  CurrentLift() {
    // Its energies, condensation level, start and equilibrium level are
    // read.
    lift_current(LiftParts::Equilibrium);
    r = results();
  }
  void put_back() const {
    const float dcape = results().dcape;
    results() = r;
    results().dcape = dcape;
  }
};

// SIGTORN and SIGTORN_CIN share everything but the CIN term.
float sigtorn_effective(float sdir, float sspd, bool with_cin) {
  const CurrentLift cur;
  const float ebs = effective_bulk_shear(cur.r);
  float esrh = effective_helicity(sdir, sspd);
  cur.put_back();
  const ParcelResults& r = cur.r;
  if (!QC(r.cape)) return SND_MISSING;
  if (esrh < -9998.0f) esrh = 0.0f;
  float v = stp_lcl_term(agl_of_pres(r.lcl_pres)) * stp_shear_term(ebs) * (esrh / 150.0f) * (r.cape / 1500.0f);
  if (with_cin) v *= stp_cin_term(r.cin);
  return std::max(0.0f, v);
}

}  // namespace

float stp_shear_term(float shear) {
  if (!QC(shear) || shear < 25.0f) return 0.0f;
  if (shear >= 60.0f) return 1.5f;
  return shear / 40.0f;
}

float stp_lcl_term(float lcl_agl) {
  if (!QC(lcl_agl) || lcl_agl > 2000.0f) return 0.0f;
  if (lcl_agl <= 1000.0f) return 1.0f;
  return (2000.0f - lcl_agl) / 1000.0f;
}

float stp_cin_term(float cin) {
  if (!QC(cin) || cin < -200.0f) return 0.0f;
  if (cin >= -50.0f) return 1.0f;
  return (cin + 200.0f) / 150.0f;
}

float scp_shear_term(float shear) {
  if (!QC(shear) || shear < 20.0f) return 0.0f;
  if (shear > 40.0f) return 1.0f;
  return shear / 40.0f;
}

float CB_SIGTOR() {
  nc_trace("NC-CB_sigtor start********************************");
  const LiftedParcel saved = SHARP95_STRUCT.lplvals;
  const float cape = define_and_lift(PARCEL_MIXED_LAYER, 100.0f, LiftParts::Energies);
  SHARP95_STRUCT.lplvals = saved;

  const float ps = sfc_pres();
  const float s6 = shear_mag(ps, I_PRES(MSL(6000.0f)));
  const float s1 = shear_mag(ps, I_PRES(MSL(1000.0f)));
  const float shr6 = QC(s6) ? 0.514f * s6 : SND_MISSING;
  const float shr1 = QC(s1) ? 0.514f * s1 : SND_MISSING;
  float src = 0, tdown = 0;
  const float dcapeval = DCAPE(src, tdown);
  results().dcape = dcapeval;
  const float lclh = agl_of_pres(results().lcl_pres);
  if (g_trace && LNSDBG) nc_trace("NC-CB_sigtor: cape,shr6,shr1,dcapeval,lclh = ", {cape, shr6, shr1, dcapeval, lclh});

  float v = kMiss;
  const float div = dcapeval * lclh;
  if (QC(cape) && QC(shr6) && QC(shr1) && QC(dcapeval) && QC(lclh) && div != 0.0f) {
    v = cape * shr6 * shr1 / div;
    if (v > 5.0f) v = kMiss;
  }
  nc_trace("NC-CB_sigtor end ", {v});
  return v;
}

float FSCP(float sdir, float sspd, float& esrh) {
  nc_trace("NC-scp start");
  // The supercell composite is made with the most-unstable parcel whatever
  // parcel the caller chose; that parcel is defined again on return.
  const KeepKind keep;
  float req = 300.0f;
  DEFINE_PARCEL(PARCEL_MOST_UNSTABLE, req);
  const CurrentLift cur;
  float ebs = effective_bulk_shear(cur.r);
  if (!QC(ebs) || ebs < 0.0f) ebs = shear_mag(I_PRES(MSL(0.0f)), I_PRES(MSL(6000.0f)));
  esrh = effective_helicity(sdir, sspd);
  cur.put_back();
  const float cape = cur.r.cape;
  if (esrh < -998.0f) esrh = 0.0f;
  const float v = QC(cape) ? (esrh / 50.0f) * scp_shear_term(ebs) * (cape / 1000.0f) : 0.0f;
  keep.restore();
  nc_trace("NC-scp end", {v});
  return v;
}

float SIGTORN(float sdir, float sspd) {
  nc_trace("NC-sigtorn start");
  const float v = sigtorn_effective(sdir, sspd, false);
  nc_trace("NC-sigtorn end ", {v});
  return v;
}

float SIGTORN_CIN(float sdir, float sspd) {
  nc_trace("NC-sigtorn_cin start ");
  const float v = sigtorn_effective(sdir, sspd, true);
  nc_trace("NC-sigtorn_cin end ", {v});
  return v;
}

float SIGTORN_FIXED(float sdir, float sspd) {
  nc_trace("NC-sigtorn_fixed start");
  LNSDBG = false;
  const KeepKind keep;
  const float cape = define_and_lift(PARCEL_SURFACE, 0.0f, LiftParts::Energies);
  const float lterm = stp_lcl_term(agl_of_pres(results().lcl_pres));
  const float shr = shear_mag(sfc_pres(), I_PRES(MSL(6000.0f)));
  const float srh = helicity(0.0f, 1000.0f, sdir, sspd);
  float v = lterm * stp_shear_term(shr) * (std::max(QC(srh) ? srh : 0.0f, 0.0f) / 150.0f) *
            (std::max(QC(cape) ? cape : 0.0f, 0.0f) / 1500.0f);
  v = std::max(v, 0.0f);
  keep.restore();
  LNSDBG = false;
  nc_trace("NC-sigtorn_fixed end ", {v});
  return v;
}

float SIGTORN_TC(float sdir, float sspd) {
  nc_trace("NC-sigtorn_tc start");
  const KeepKind keep;
  const float mlcape = define_and_lift(PARCEL_MIXED_LAYER, 100.0f, LiftParts::Energies);
  const float lclh = agl_of_pres(results().lcl_pres);
  const float shr3 = shear_mag(sfc_pres(), I_PRES(MSL(3000.0f)));
  const float srh = helicity(0.0f, 1000.0f, sdir, sspd);
  float v = 0.0f;
  if (QC(mlcape) && mlcape > 0.0f && QC(lclh) && QC(shr3) && QC(srh))
    v = (srh / 40.0f) * (shr3 / 23.0f) * ((2000.0f - lclh) / 1400.0f);
  v = std::max(v, 0.0f);
  keep.restore();
  nc_trace("NC-sigtorn_tc end ", {v});
  return v;
}

float SIGTORN_TEST(float sdir, float sspd) {
  nc_trace("NC-sigtorn_test start");
  const KeepKind keep;
  const float mucape = define_and_lift(PARCEL_MOST_UNSTABLE, 400.0f, LiftParts::Equilibrium);
  LNSDBG = false;
  if (SHARP95_STRUCT.lplvals.flag == -9999) {
    nc_trace("NC-sigtorn_test end ", {SND_MISSING});
    return SND_MISSING;
  }
  const float hel = agl_of_pres(results().el_pres);
  const float hstart = QC(results().start_pres) ? I_HGHT(results().start_pres, COORD_PRES) : SND_MISSING;
  float pb = QC(hstart) ? I_PRES(hstart - 500.0f) : SND_MISSING;
  if (!QC(pb)) pb = sfc_pres();
  const float hbm = I_HGHT(pb, COORD_PRES);
  const float p6 = QC(hbm) ? I_PRES(hbm + 6000.0f) : SND_MISSING;
  const float hb = agl_of_pres(pb);
  const float shr =
      (QC(hb) && QC(hel)) ? shear_mag(pb, I_PRES(MSL(hb + (hel - hb) * 0.5f))) : SND_MISSING;
  const float srh = QC(hb) ? helicity(hb, agl_of_pres(p6), sdir, sspd) : SND_MISSING;
  LNSDBG = false;
  define_and_lift(PARCEL_MIXED_LAYER, 100.0f);
  const float c6 = results().cape_6km;
  float v = SND_MISSING;
  if (QC(mucape)) {
    const float s = (QC(srh) && srh >= -9998.0f) ? srh : 0.0f;
    v = stp_lcl_term(agl_of_pres(results().lcl_pres)) * stp_shear_term(shr) * (s / 150.0f) *
        ((QC(c6) ? c6 : 0.0f) / 500.0f);
    if (hb > 0.0f) v = 0.0f;
    v = std::max(v, 0.0f);
    keep.restore();
  }
  nc_trace("NC-sigtorn_test end ", {v});
  return v;
}

}  // namespace zv

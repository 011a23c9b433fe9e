// The lid over the moist boundary layer of one sounding column.
#include "thermo/lids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/missing.h"
#include "common/runlog.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float kMiss = RMISSD;

float rh_of(float t, float td) { return HUM(t, td); }

// Saturated wet-bulb potential temperature (Celsius) of t at p.
float theta_s(float p, float t) {
  float twb = 0.0f, plcl = 0.0f;
  SNDTWB(p, t, t, 0.0f, twb, plcl);
  return twb;
}

// Lapse measure of the layer (k-1, k), 1-based: the fall of potential
// temperature per hPa scaled by the layer's temperature over its potential
// temperature; 0 when the potential temperatures differ by 1.5 K or less.
float lapse(const float* p, const float* t, int k) {
  const float th0 = THETAK(t[k - 2], p[k - 2]);
  const float th1 = THETAK(t[k - 1], p[k - 1]);
  if (std::fabs(th0 - th1) <= 1.5f) return 0.0f;
  const float dp = p[k - 2] - p[k - 1];
  if (dp == 0.0f) return 0.0f;
  // The layer's mean temperature in kelvin: T/theta is the factor that
  // turns a potential-temperature gradient into a temperature gradient.
  const float tmean = (t[k - 2] + t[k - 1]) * 0.5f + 273.15f;
  return -100.0f * ((th0 - th1) / dp) * tmean / ((th0 + th1) * 0.5f);
}

// The saturated wet-bulb potential temperatures of the levels (index 0 the
// lowest), each worked out when first read: the walks read a few levels.
class LevelThetaS {
 public:
  LevelThetaS(const float* p, const float* t, int n)
      : p_(p), t_(t), v_(static_cast<size_t>(n)), known_(static_cast<size_t>(n), 0) {}
  float operator[](size_t k) {
    if (!known_[k]) {
      v_[k] = theta_s(p_[k], t_[k]);
      known_[k] = 1;
    }
    return v_[k];
  }

 private:
  const float* p_;
  const float* t_;
  std::vector<float> v_;
  std::vector<unsigned char> known_;
};

// The level reached walking theta_s upward from `from` (1-based) while it
// does not decrease and the level beneath the next one has a pressure of at
// least plim; `from` itself when the pressure limit stopped the walk, and
// the level below it when `from` already lies beyond the limit.
int walk_theta_s(LevelThetaS& ths, const float* p, int n, int from, float plim) {
  if (p[from - 1] < plim) return (from - 1 >= 1 && p[from - 2] >= plim) ? from - 1 : from;
  int j = from;
  while (j + 1 <= n) {
    if (p[j - 1] < plim) return from;
    if (ths[static_cast<size_t>(j)] < ths[static_cast<size_t>(j - 1)]) return j;
    ++j;
  }
  return j;
}

// First level (1-based) above k at which the temperature falls or whose
// level beneath lies above 400 hPa; n + 1 when it rises to the top.
int warm_top(const float* p, const float* t, int n, int k) {
  int j = k + 1;
  while (j <= n && t[j - 1] >= t[j - 2] && p[j - 2] >= 400.0f) ++j;
  return j;
}

}  // namespace

float LidResults::value(int k) const {
  switch (k) {
    case 6: return prhb;
    case 7: return zrhb;
    case 8: return pbinv;
    case 9: return zbinv;
    case 10: return ptinv;
    case 11: return ztinv;
    case 12: return tbinv;
    case 13: return ttinv;
    case 14: return rhbinv;
    case 15: return rhtinv;
    case 16: return thbinv;
    case 17: return thtinv;
    case 18: return thick;
    case 19: return dtinv;
    case 20: return drhinv;
    case 21: return static_cast<float>(eml_flag);
    case 22: return eml_ptop;
    case 23: return eml_thk;
    case 24: return eml_thavg;
    case 25: return lsi;
    case 26: return lt;
    case 27: return bt;
    case 28: return static_cast<float>(last_flag);
    default: return kMiss;
  }
}

namespace {

void eml_search(const float* p, const float* t, const float* td, float pb, float px, float rhx, int n, int& flag,
                float& ptop, float& thk, float& thavg) {
  // Start level: the last of exactly pb, else the first at or above it.
  int a = 0;
  for (int k = 1; k <= n; ++k)
    if (p[k - 1] == pb) a = k;
  if (a == 0) {
    for (int k = 1; k <= n; ++k)
      if (p[k - 1] <= pb) {
        a = k;
        break;
      }
  }
  if (a == 0 || n < 2 || pb >= kMiss) {
    flag = 2;
    ptop = thk = thavg = kMiss;
    return;
  }
  a = std::max(a, 2);  // the layer beneath the start level must exist
  const int a0 = a;
  double sum = 0.0;
  int cnt = 0;
  int j = a;
  const float l0 = lapse(p, t, a);
  if (l0 > 4.5f) {
    if (l0 < 7.0f && a <= n - 2 && p[a - 2] - p[a - 1] <= 50.0f && lapse(p, t, a + 1) <= 4.5f) {
      j = a + 1;
      sum = THETAK(t[a - 1], p[a - 1]) + static_cast<double>(THETAK(t[a], p[a]));
      cnt = 2;
    } else {
      flag = 2;
      ptop = 0.0f;
      thk = 0.0f;
      thavg = TMKC(THETAK(t[a - 2], p[a - 2]));
      return;
    }
  } else {
    sum = THETAK(t[a - 2], p[a - 2]) + static_cast<double>(THETAK(t[a - 1], p[a - 1]));
    cnt = 2;
  }
  // Follow the nearly dry-adiabatic layers up to level n - 2, crossing one
  // slightly stable layer when the next is dry-adiabatic again.
  while (j + 1 <= n - 2) {
    if (lapse(p, t, j + 1) <= 4.5f) {
      ++j;
      sum += THETAK(t[j - 1], p[j - 1]);
      ++cnt;
    } else if (lapse(p, t, j + 1) < 7.0f && j + 2 <= n - 2 && lapse(p, t, j + 2) <= 4.5f) {
      sum += THETAK(t[j], p[j]);
      sum += THETAK(t[j + 1], p[j + 1]);
      j += 2;
      cnt += 2;
    } else {
      break;
    }
  }
  flag = 1;
  ptop = p[j - 1];
  thk = px - ptop;
  thavg = TMKC(static_cast<float>(sum / cnt));
  if (rh_of(t[a0 - 2], td[a0 - 2]) > rhx) flag = 0;
}

}  // namespace

void SNDEML(const float* p, const float* t, const float* td, float pb, float px, float rhx, int n, int& flag,
            float& ptop, float& thk, float& thavg) {
  if (g_trace) {
    char line[64];
    std::snprintf(line, sizeof line, "SNDEML start %.2f", static_cast<double>(pb));
    logline(line);
  }
  eml_search(p, t, td, pb, px, rhx, n, flag, ptop, thk, thavg);
  if (g_trace) logline("SNDEML end");
}

namespace {
void sndrhb_passes(int n, const float* p, const float* t, const float* td, const float* z, LidResults& r);
}  // namespace

void SNDRHB(int n, const float* p, const float* t, const float* td, const float* z, LidResults& r) {
  if (g_trace) logline("SNDRHB start ");
  sndrhb_passes(n, p, t, td, z, r);
  if (g_trace) logline("SNDRHB end");
}

namespace {

void sndrhb_passes(int n, const float* p, const float* t, const float* td, const float* z, LidResults& r) {
  r.prhb = r.zrhb = kMiss;
  r.ptinv = r.ztinv = r.tbinv = r.ttinv = r.rhbinv = r.rhtinv = r.thbinv = r.thtinv = kMiss;
  r.thick = r.dtinv = r.drhinv = kMiss;
  if (n < 3 || !(p[0] > 500.0f) || !(p[n - 1] <= 300.0f)) return;

  std::vector<float> rh(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) rh[static_cast<size_t>(k)] = rh_of(t[k], td[k]);
  LevelThetaS ths(p, t, n);
  auto RH = [&](int k) { return rh[static_cast<size_t>(k - 1)]; };
  auto P = [&](int k) { return p[k - 1]; };
  auto T = [&](int k) { return t[k - 1]; };

  int s = n;
  for (int k = 2; k <= n; ++k)
    if (P(k) <= P(1) - 30.0f) {
      s = k;
      break;
    }

  // First pass: humidity break, inversion and the mixed-layer test.
  int flag = 4;
  bool finished = false;
  bool finished_at_l = false;  // finished by a mixed layer found from level L
  float pl_finish = 0.0f;
  bool remembered = false;
  int remembered_flag = 4;
  int u = s + 1;
  while (u <= n && P(u - 1) > 400.0f && !finished) {
    const float dp = P(u - 1) - P(u);
    if (!(RH(u - 1) >= 30.0f && dp <= 100.0f && dp > 0.0f && (RH(u - 1) - RH(u)) / dp >= 0.87f)) {
      ++u;
      continue;
    }
    if (r.prhb == kMiss) {
      r.prhb = P(u - 1);
      r.zrhb = z[u - 2];
    }
    if (P(u) <= 400.0f) {
      finished = true;
      break;
    }
    // Warm layer within 100 hPa above the moist level.
    int k = 0;
    for (int j = u; j <= n && P(u - 1) - P(j) <= 100.0f; ++j)
      if (T(j) >= T(u - 1)) {
        k = j;
        break;
      }
    if (k == 0) {
      ++u;
      continue;
    }
    const int top = warm_top(p, t, n, k);
    if (P(top - 1) <= 400.0f) {
      flag = 4;
      finished = true;
      break;
    }
    const int l = walk_theta_s(ths, p, n, top - 1, P(u - 1) - 110.0f);
    if (P(l) <= 400.0f) {
      flag = 4;
      finished = true;
      break;
    }
    float ptop = 0.0f, thk = 0.0f, thavg = 0.0f;
    SNDEML(p, t, td, P(l), P(l), RH(l), n, flag, ptop, thk, thavg);
    if (flag == 2) {
      if (!remembered || remembered_flag == 3) {
        remembered = true;
        remembered_flag = 2;
      }
      u = l + 1;
      continue;
    }
    bool moist = false;
    for (int j = l; j <= n && P(j) >= P(l) - thk * 0.5f; ++j)
      if (RH(j) > RH(u) + 10.0f) {
        moist = true;
        break;
      }
    if (moist) {
      flag = 3;
      if (!remembered) {
        remembered = true;
        remembered_flag = 3;
      }
      u = l + 1;
      continue;
    }
    finished = true;
    finished_at_l = true;
    pl_finish = P(l);
  }

  // Second pass: the inversion reported.
  int k = 0;
  for (int j = s; j <= n && P(j) > 400.0f; ++j)
    if (T(j) >= T(j - 1)) {
      k = j;
      break;
    }
  if (k != 0) {
    const int top2 = warm_top(p, t, n, k);
    if (top2 <= n && P(top2 - 1) > 400.0f) {
      const int base2 = walk_theta_s(ths, p, n, top2 - 1, 400.0f);
      r.pbinv = finished ? P(base2) : 400.0f;
      r.zbinv = HCOUNT(p, z, n, r.pbinv);
      r.ptinv = P(top2);
      r.ztinv = HCOUNT(p, z, n, r.ptinv);
      r.tbinv = T(base2);
      r.ttinv = T(top2);
      r.rhbinv = RH(base2);
      r.rhtinv = RH(top2);
      r.thbinv = THETAK(T(base2), P(base2));
      r.thtinv = THETAK(T(top2), P(top2));
      r.thick = r.ztinv - r.zbinv;
      r.dtinv = r.tbinv - r.ttinv;
      r.drhinv = r.rhbinv - r.rhtinv;
      r.eml_flag = flag;
      return;
    }
    if (top2 <= n) {
      // The warmest level lies at or above 400 hPa: no base level.
      r.pbinv = 400.0f;
      r.zbinv = HCOUNT(p, z, n, r.pbinv);
      r.ptinv = P(top2);
      r.ztinv = HCOUNT(p, z, n, r.ptinv);
      r.ttinv = T(top2);
      r.rhtinv = RH(top2);
      r.thtinv = THETAK(T(top2), P(top2));
      r.thick = r.ztinv - r.zbinv;
      r.eml_flag = flag;
      return;
    }
  }
  if (finished_at_l && pl_finish != 400.0f) {
    r.eml_flag = flag;
  } else {
    r.eml_flag = remembered ? remembered_flag : 4;
  }
}

}  // namespace

void SNDLSI(int n, const float* p, float* t, float* td, int flag, float prhb, float pbinv, float& lsi, float& lt,
            float& bt) {
  if (g_trace) logline("SNDLSI start");
  auto done = [&]() {
    if (g_trace) {
      char line[128];
      std::snprintf(line, sizeof line, "SNDLSI end %d %.2f %.2f %.2f", flag, static_cast<double>(lt),
                    static_cast<double>(bt), static_cast<double>(lsi));
      logline(line);
    }
  };
  if (n < 3 || !(p[0] >= 500.0f) || !(p[n - 1] <= 300.0f)) {
    done();
    return;
  }
  // A surface inversion becomes the dry adiabat through its top.
  if (t[1] >= t[0]) {
    int m = n;
    for (int j = 2; j <= n; ++j) {
      if (p[j - 1] < p[0] - 30.0f || (j + 1 <= n && t[j] < t[j - 1])) {
        m = j;
        break;
      }
    }
    for (int k = m - 1; k >= 1; --k) {
      const float told = t[k - 1];
      const float tnew = THETAFNC(p[k], t[k], p[k - 1]);
      t[k - 1] = tnew;
      td[k - 1] += (tnew - told) / static_cast<float>(k + 1);
    }
  }
  // Saturated wet-bulb potential temperature at any pressure of the column,
  // the temperature interpolated linearly in ln p.
  auto ths_at = [&](float px) { return theta_s(px, HCOUNT(p, t, n, px)); };

  // Boundary-layer value: the largest six-sample mean, samples every 10 hPa.
  const bool has_break = prhb != kMiss && prhb < p[0];
  const float lb = has_break ? std::max(prhb, p[0] - 100.0f) : p[0] - 100.0f;
  double win[10];
  for (int i = 0; i < 6; ++i) win[i] = ths_at(p[0] - 10.0f * static_cast<float>(i));
  double sum = win[0] + win[1] + win[2] + win[3] + win[4] + win[5];
  double bl = sum / 6.0;
  for (int i = 6; i < 10; ++i) {
    const float ps = p[0] - 10.0f * static_cast<float>(i);
    if (ps < lb) break;
    win[i] = ths_at(ps);
    sum += win[i] - win[i - 6];
    bl = std::max(bl, sum / 6.0);
  }
  // Lid term: the warmest saturated wet-bulb potential temperature from the
  // humidity break (not above 500 hPa) up to 500 hPa.
  const float x = has_break ? std::max(prhb, 500.0f) : 500.0f;
  const float th500 = ths_at(500.0f);
  float maxw = std::max(ths_at(x), th500);
  for (int k = 1; k <= n; ++k)
    if (p[k - 1] < x && p[k - 1] > 500.0f) maxw = std::max(maxw, theta_s(p[k - 1], t[k - 1]));
  lt = std::max(0.0f, static_cast<float>(maxw - bl));
  bt = static_cast<float>(th500 - bl);
  if (pbinv <= 400.0f) lt = 0.0f;
  lsi = lt + bt;
  done();
}

void CALCLIDEML(const float* p, float* t, float* td, const float* z, int n, LidResults& r) {
  TraceScope trace("CALCLIDEML");
  SNDRHB(n, p, t, td, z, r);
  SNDLSI(n, p, t, td, r.eml_flag, r.prhb, r.pbinv, r.lsi, r.lt, r.bt);
  SNDEML(p, t, td, r.pbinv, r.pbinv, r.rhbinv, n, r.last_flag, r.eml_ptop, r.eml_thk, r.eml_thavg);
}

}  // namespace zv

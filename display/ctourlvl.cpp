#include "display/ctourlvl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/cdspknd.h"
#include "common/cntset.h"
#include "common/conint.h"
#include "common/lfallbk.h"
#include "common/lsectmod.h"
#include "common/pltarea.h"
#include "common/runlog.h"
#include "display/contour_device.h"
#include "kit/contour_engine.h"

namespace zv {

ExactTrace::ExactTrace(const char* begin, const char* end) : end_(end) {
  if (g_trace) logline(begin);
}
ExactTrace::~ExactTrace() {
  if (g_trace) logline(end_);
}

std::string logreal(double v) {
  char buf[40];
  const double a = std::fabs(v);
  if (v == 0 || (a >= 0.1 && a < 1.0E7))
    std::snprintf(buf, sizeof buf, " %.7G", v);
  else
    std::snprintf(buf, sizeof buf, " %.6E", v);
  return buf;
}

float interval_by_range(float range) {
  if (range > 5000 && range < 10000) return 500;
  if (range >= 10000 && range < 15000) return 1000;
  if (range >= 15000 && range < 20000) return 1500;
  if (range >= 20000) return 2000;
  return 0;
}

Decade interval_decade(double E, bool automatic, bool keep_digits) {
  Decade d;
  if (!(E > 0) || !std::isfinite(E)) return d;
  int k = static_cast<int>(std::log10(E * 1.000001));  // truncation toward zero
  if (E < 1) k -= 1;
  auto setk = [&](int kk) {
    d.P = kk == 0 ? 1.0 : std::pow(10.0, kk);
    d.D = static_cast<int>(E / d.P + 0.001);
  };
  setk(k);
  if (automatic) {
    if (d.D == 3) d.D = 4;
    else if (d.D > 5) d.D = 5;
    return d;
  }
  if (keep_digits) {
    // Lower the decade while the digits lose part of the request.
    for (int guard = 0; guard < 12; ++guard) {
      const double tenth = 0.1 * d.P;
      const long long have = static_cast<long long>(d.D * d.P / tenth + 1.0E-6);
      const long long want = static_cast<long long>(E / tenth + 1.0E-6);
      if (have == want) break;
      --k;
      setk(k);
    }
  }
  return d;
}

void first_last(double am, double ax, double interval, double& first, double& last) {
  first = std::trunc(am / interval) * interval;
  if (first <= am) first += interval;
  last = std::trunc(ax / interval) * interval;
  if (last >= ax) last -= interval;
}

LevelStep level_step(double interval, double first, double range) {
  LevelStep s;
  s.inc = interval * 1.0000358;
  if (range < 10) {
    s.start = first + interval / 1000 - s.inc;
  } else if ((interval >= 1 && interval == std::trunc(interval)) ||
             std::fabs(std::nearbyint(interval) - interval) > 0.001 * interval) {
    // A whole interval steps exactly from FIRST, so the levels are FIRST
    // plus whole steps.  So does an interval far from whole (a requested
    // 0.5 or 2.5): rounding its step would draw at 1 or 3 instead.  The small stretch and nudge above round away for
    // ordinary intervals, but from about 14000 up they would survive the
    // rounding and pile up level after level (5E6 became 5000179), and
    // cutting the start to tens or hundreds would move starts that are no
    // such multiple (an interval of 150) off the levels.
    s.inc = interval;
    s.start = first - interval;
  } else {
    s.inc = std::nearbyint(s.inc);
    s.start = std::nearbyint(first + interval / 1000 - s.inc);
    // Cut the nudge off downward: toward zero would lift a negative start
    // by a whole ten or hundred.
    if (range > 1000 && range <= 10000) s.start = std::floor(s.start / 10) * 10;
    else if (range > 10000) s.start = std::floor(s.start / 100) * 100;
  }
  if (s.inc == 0) s.inc = interval;
  s.eps = 0.001 * std::fabs(s.inc);
  return s;
}

double round_level(double L, double interval) {
  if (!(interval > 0) || !std::isfinite(L)) return L;
  const double k = std::nearbyint(L / interval);
  const double level = k * interval + 0.0;  // no negative zero
  return std::fabs(L - level) <= 0.01 * interval ? level : L;
}

double decimal_scale(const LevelStep& ls, double range, bool every_range) {
  if (LFALLBK == 1) return ls.inc < 1 ? 10 : 1;
  double ds = 1;
  double x = ls.start + ls.inc;
  for (int guard = 0; guard < 30 && x > 0 && x < 1 && ls.inc < 1 && (every_range || range < 1); ++guard) {
    ds *= 10;
    x *= ds;
  }
  return ds;
}

double level_code_scale(double interval, double range, double ds, const Decade& dec) {
  double cs = ds;
  if (range < 1) {
    // Codes in units of the interval's decade.
    const int k = static_cast<int>(std::lround(-std::log10(dec.P)));
    if (k > 0) cs = std::max(cs, std::pow(10.0, k));
  } else if (range < 5 && LFALLBK == 0) {
    cs *= 10;
  }
  const double a = std::fabs(interval);
  if (!(a > 0) || !std::isfinite(a)) return cs;
  for (int guard = 0; guard < 16; ++guard) {
    const double x = a * cs;
    if (std::fabs(x - std::nearbyint(x)) <= 1.0E-6 * std::max(1.0, x)) break;
    cs *= 10;
  }
  return cs;
}

std::string interval_too_small(double ci, double range) {
  // The smallest interval of 1, 2 or 5 times a power of ten that gives at
  // most 300 levels over the range: drawn as written.
  const double least = range / 300;
  int k = static_cast<int>(std::floor(std::log10(least)));
  double p = std::pow(10.0, k), d = 1;
  while (d * p < least * (1 - 1e-9)) {
    if (d == 1) d = 2;
    else if (d == 2) d = 5;
    else {
      d = 1;
      p *= 10;
      ++k;
    }
  }
  char num[32];
  std::snprintf(num, sizeof num, "%.*f", std::max(0, -k), d * p);
  // The interval word as the flags read it: CI and two digits up to 99, else
  // CI and the number written.
  const std::string n = num;
  const std::string word = n.size() == 1 ? "CI0" + n : "CI" + n;
  char b[160];
  std::snprintf(b, sizeof b, "CONTOUR INTERVAL %.6G GIVES %.0f LEVELS OVER THE FIELD'S RANGE OF %.6G, MORE THAN THE 1000 "
                "DRAWN: WRITE %s OR WIDER", ci, std::floor(range / ci), range, word.c_str());
  return b;
}

std::string contour_range_refused(double am, double ax) {
  if (std::fabs(am) <= MAX_CONTOUR_MAGNITUDE && std::fabs(ax) <= MAX_CONTOUR_MAGNITUDE) return "";
  char b[96];
  std::snprintf(b, sizeof b, "FIELD VALUES FROM %.4G TO %.4G TOO LARGE TO CONTOUR", am, ax);
  return b;
}

void CTOURCALC(const float* work, int& nx, int& ny, int* lvlcod, float* lvlval, float* lvllab,
               float& am, float& ax, int& nclev, float& ci) {
  ExactTrace trace("CTOURCALC start ", "CTOURCALC end ");
  static int calls = 0;
  ++calls;
  CNTSET.CNUM = std::clamp(CNTSET.CNUM, 50, 200);
  logline(" CTOUR-NC,NR,CI,SZ,VMN,VMX=>" + std::to_string(nx) + " " + std::to_string(ny) +
          logreal(ci) + logreal(0.0) + logreal(CONINT.VMN) + logreal(CONINT.VMX));
  const GridStats st = GDSTAT(work, nx, ny, 9.9E31f);
  if (st.status != 0) return;
  am = CNTSET.AM = st.vmin;
  ax = CNTSET.AX = st.vmax;
  CNTSET.AMEN = st.mean;
  CNTSET.SDEV = st.sdev;
  // values no level code can hold: no levels
  if (const std::string why = contour_range_refused(am, ax); !why.empty()) {
    logline(" " + why);
    return;
  }
  const double range = static_cast<double>(ax) - am;
  // A field of one value has no levels to draw.
  if (range == 0) return;
  if (ci == 0) ci = interval_by_range(static_cast<float>(range));
  double E = 0.13 * range;
  if (ci != 0) {
    if (range / ci <= CNTSET.CNUM) E = std::fabs(ci);
    else ci = 0;
  }
  const bool automatic = ci < 1.0E-20f;
  const Decade dec = interval_decade(E, automatic, !automatic);
  double interval = dec.interval();
  CNTSET.CINT = static_cast<float>(interval);
  logline(" CTOUR PLOT " + std::to_string(calls) + " MN/MX/CINT=" + logreal(am) + logreal(ax) +
          logreal(interval));
  if (!(interval > 0)) return;
  double first, last;
  first_last(am, ax, interval, first, last);
  const long long nl = static_cast<long long>((last - first) / (interval + 0.5)) + 1;
  if (nl > CNTSET.CNUM || nl < 0) return;
  if (ci > 0) interval = ci;

  // Label scales.
  const int e = CNTSET.LBLOPT / 100;
  const double lfac = std::abs(e) <= 20 ? std::pow(10.0, e) * dec.P : dec.P;
  const int r = (std::abs(CNTSET.LBLOPT) / 10) % 10;
  const double scl = (r >= 1 && r <= 9) ? std::pow(10.0, r) : 0.0;

  const LevelStep ls = level_step(interval, first, range);
  const double inc = ls.inc;
  const double ds = decimal_scale(ls, range, true);

  double L = ls.start;
  long long g = 0;
  double prev_level = 0;
  bool have_prev = false;
  int kept = 0;
  long long gauto = static_cast<long long>(std::nearbyint(first / dec.P)) - dec.D;
  for (int i = 1; i <= MAXCLEV; ++i) {
    L += inc;
    if (range < 1) {
      gauto += dec.D;
      g = gauto;
    } else if (range < 10) {
      g = static_cast<long long>(10 * L * ds);
    } else {
      g = static_cast<long long>(L * ds);
    }
    if (LSECTMOD.LSECTON) {
      g = static_cast<long long>(LSECTMOD.ISECLVL);
      L = static_cast<double>(g);
    }
    if (!LSECTMOD.LSECTON && L >= ax) break;
    const bool last_one = LSECTMOD.LSECTON;
    if (L < CONINT.VMN) {
      if (last_one) break;
      continue;
    }
    if (L > CONINT.VMX) break;
    if (g + 1 < CONINT.VMN) {
      if (last_one) break;
      continue;
    }
    if (g - 1 > CONINT.VMX) break;
    while (g >= 40001) g /= 10;
    // A repeat is a level already kept, judged by its value: the codes of
    // a small range are cut to whole numbers and two neighbouring levels
    // can share one (-0.1 and 0 both gave 0, and the zero level was lost).
    const double level = LSECTMOD.LSECTON ? L : round_level(L, interval);
    if (have_prev && level == prev_level) {
      if (last_one) break;
      continue;
    }
    prev_level = level;
    have_prev = true;
    double lab = static_cast<double>(g);
    if (CNTSET.LBLOPT != 0) {
      lab = g * lfac;
      if (scl > 0.001) lab = std::copysign(std::fmod(std::fabs(lab), scl), lab);
    }
    lvlcod[kept] = static_cast<int>(g);
    lvlval[kept] = static_cast<float>(level);
    lvllab[kept] = static_cast<float>(lab);
    ++kept;
    if (last_one) break;
  }
  nclev = kept;

  // Plot rectangle: grid corners through the grid-to-plot conversion.
  const int nx0 = nx, ny0 = ny;
  ContourDevice& dev = contour_device();
  float px[1] = {0}, py[1] = {0};
  int n1 = 1;
  dev.ctrans(px, py, n1, nx, ny);
  float qx[1] = {static_cast<float>(nx0)}, qy[1] = {static_cast<float>(ny0)};
  int n2 = 1;
  dev.ctrans(qx, qy, n2, nx, ny);
  if (CDSPKND == 'M') {
    PLTAREA.X1 = std::max(px[0], 0.0f);
    PLTAREA.Y1 = std::max(py[0], 0.0f);
    PLTAREA.X2 = qx[0] - 0.01f;
    PLTAREA.Y2 = qy[0] - 0.02f;
  } else {
    PLTAREA.X1 = px[0];
    PLTAREA.Y1 = std::max(py[0], 0.0f);
    PLTAREA.X2 = qx[0] - 0.02f;
    PLTAREA.Y2 = qy[0] - 0.025f;
  }
  nx = nx0;
  ny = ny0;
}

void BOGUS(const float*, int nx, int ny) {
  TraceScope trace("BOGUS");
  (void)nx;
  (void)ny;
  // The contour engine keeps no state between calls: every mode hands it the
  // grid, the node mapping and the styles explicitly, so there is nothing to
  // reset here beyond what each mode sets up itself.
}

void CTFLTMINMAX(float* grid, int nx, int ny, float vlo, float vhi, float missing) {
  TraceScope trace("CTFLTMINMAX");
  const long long n = static_cast<long long>(std::max(nx, 0)) * std::max(ny, 0);
  for (long long k = 0; k < n; ++k) {
    if (grid[k] == missing) continue;
    grid[k] = std::min(vhi, std::max(vlo, grid[k]));
  }
}

}  // namespace zv

#include "diagnostics/stability.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/cmdstate.h"
#include "common/dewpoint.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/missing_rules.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float KNOTS = 1.9425f;  // knots per m/s

std::size_t points(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}

// Fetches of one routine at the current forecast hour; the planes are its
// own.  status holds the status of the last fetch.
struct Inputs {
  FetchBuffers b;
  std::size_t n;
  std::int16_t hour;
  int status = 0;
  Inputs(int nx, int ny) : b(nx, ny), n(points(nx, ny)), hour(GRIDHDR.FHR) {}

  // Temperature (Celsius) of a pressure level: the level fetch delivers
  // kelvin.
  std::vector<float> temp(const char* level) {
    std::vector<float> v(n, DIAG_MISSING);
    status = level_fetch(b, "TEMP", Name4(level), hour, v.data());
    if (status != 0) std::fill(v.begin(), v.end(), DIAG_MISSING);
    for (float& x : v)
      if (!is_missing(x)) x = TMKC(x);
    return v;
  }
  // Any field of the level as the level fetch stores it.
  std::vector<float> field(const char* name, const char* level) {
    std::vector<float> v(n, DIAG_MISSING);
    status = level_fetch(b, name, Name4(level), hour, v.data());
    if (status != 0) std::fill(v.begin(), v.end(), DIAG_MISSING);
    return v;
  }
  // Dew point (Celsius) of a level through the grid fetch; from the mixing
  // ratio and pressure when the file has no dew point.
  std::vector<float> dewpoint(const Name4& level) {
    std::vector<float> v(n, DIAG_MISSING);
    status = grid_fetch(b, "DWPT", level, hour, v.data());
    if (status == 0) return v;
    std::vector<float> w(n, DIAG_MISSING), p(n, DIAG_MISSING);
    status = grid_fetch(b, "MIXR", level, hour, w.data());
    if (status == 0) status = grid_fetch(b, "PRES", level, hour, p.data());
    if (status == 0) {
      DPTEMP(w.data(), p.data(), b.nx, b.ny, v.data());
    } else {
      std::fill(v.begin(), v.end(), DIAG_MISSING);
    }
    return v;
  }
  std::vector<float> grid(const char* name, const Name4& level) {
    std::vector<float> v(n, DIAG_MISSING);
    status = grid_fetch(b, name, level, hour, v.data());
    if (status != 0) std::fill(v.begin(), v.end(), DIAG_MISSING);
    return v;
  }
};

// Wind speed (knots) of a level.
std::vector<float> speed(Inputs& in, const char* level) {
  std::vector<float> u = in.field("UGRD", level);
  const int su = in.status;
  std::vector<float> v = in.field("VGRD", level);
  if (su != 0 && in.status == 0) in.status = su;
  for (std::size_t k = 0; k < u.size(); ++k)
    u[k] = any_missing({u[k], v[k]}) ? DIAG_MISSING : std::sqrt(u[k] * u[k] + v[k] * v[k]) * KNOTS;
  return u;
}

// The trace lines at the start and the end of a routine.
class Traced {
 public:
  Traced(const char* start, const char* end) : end_(end) {
    if (g_trace) logline(start);
  }
  ~Traced() {
    if (g_trace && end_ != nullptr) logline(end_);
  }
  Traced(const Traced&) = delete;
  Traced& operator=(const Traced&) = delete;

 private:
  const char* end_;
};

}  // namespace

float k_index(float t850, float td850, float t700, float td700, float t500) {
  return (t850 - t500) + td850 - (t700 - td700);
}

float total_totals(float t850, float td850, float t500) { return (t850 - t500) + (td850 - t500); }

float sweat_no_shear(float td850, float tt, float f850, float f500) {
  return 12.0f * std::max(td850, 0.0f) + 20.0f * (tt >= 49.0f ? tt - 49.0f : 0.0f) + 2.0f * f850 + f500;
}

float lifted_index(float p, float t, float td, float ptop, float ttop) {
  const float v = parcel_lifted_index(p, t, td, ptop, ttop, SND_MISSING, false);
  return v == SND_MISSING ? DIAG_MISSING : v;
}

float showalter_index(float t850, float td850, float t500) {
  // A parcel still unsaturated at 500 hPa stays on its dry adiabat.
  const float dry = lifted_parcel_temp(850.0f, t850, td850, 500.0f);
  float plcl = 0.0f, tlcl = 0.0f;
  DRYLCL(850.0f, t850, td850, plcl, tlcl);
  if (dry != SND_MISSING && plcl > 0.0f && plcl <= 500.0f) return t500 - dry;
  const float the = THTAE(850.0f, t850, td850) + 273.15f;
  const float tp = TMST(the, 500.0f, 0.0f);
  if (tp == -9999.0f) return DIAG_MISSING;
  return TMCK(t500) - tp;
}

namespace {

// Why the lifted index has no parcel: the parcel level's fields are not in
// the file.  A pressure level under the ground at every point (850 hPa on a
// plateau) is named as such, with the layer that lifts the surface parcel.
std::string no_parcel_reason(Inputs& in, const Name4& bottom) {
  const std::string code(trim(bottom.view()));
  const std::string where = "THE FIRST LEVEL OF THE LAYER";
  std::string why = "LIFTED INDEX NOT COMPUTED: NO PARCEL AT " + code + " (" + where + ") IN THE FILE";
  char* end = nullptr;
  const long level = std::strtol(code.c_str(), &end, 10);
  if (code.empty() || *end != '\0' || level < 100 || level > 1100) return why;
  const std::vector<float> ps = in.grid("PRES", Name4(" SFC"));
  if (in.status != 0) return why;
  float highest = -1.0f;
  for (float v : ps)
    if (!is_missing(v) && v > 0.0f) highest = std::max(highest, v);
  if (highest <= 0.0f || highest >= static_cast<float>(level)) return why;
  char b[64];
  std::snprintf(b, sizeof b, "%.0f", static_cast<double>(highest));
  return "LIFTED INDEX NOT COMPUTED: THE PARCEL LEVEL " + code + " HPA (" + where +
         ") IS BELOW THE GROUND AT EVERY POINT (SURFACE PRESSURE AT MOST " + b +
         " HPA); LAYR SFC 500 LIFTS THE SURFACE PARCEL";
}

}  // namespace

int CALCLIFT(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t /*hour*/) {
  Traced tr("CALCLIFT start", "CALCLIFT end");
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  Inputs in(nx, ny);
  // The parcel: the first level of the current layer in plan view, the
  // current level in a section.
  const bool section = CDSPKND == 'X' || CDSPKND == 'T';
  const Name4 bottom = section ? GRIDHDR.LEVEL : GRIDHDR.LAYER[0];
  const Name4 top = GRIDHDR.LAYER[1];
  const std::vector<float> p = in.grid("PRES", bottom);
  std::vector<float> t = in.grid("TEMP", bottom);
  const std::vector<float> td = in.grid("DWPT", bottom);
  if (in.status != 0) {
    std::fill(grid, grid + n, DIAG_MISSING);
    // A plan view has no index at all: the line fails with the reason.  A
    // section's level without a parcel (above the file's moisture) only
    // leaves that level empty.
    if (!section) {
      const std::string why = no_parcel_reason(in, bottom);
      logline(why);
      fail_command(why);
    }
    return 1;
  }
  const std::vector<float> pt = in.grid("PRES", top);
  std::vector<float> tt = in.grid("TEMP", top);
  // With virtual temperatures the parcel is lifted from its own temperature
  // and compared with the environment at the top in virtual temperature,
  // each with its own vapour: the environment's from its dew point there.
  std::vector<float> tdt;
  if (VTMP) tdt = in.dewpoint(top);
  for (std::size_t k = 0; k < n; ++k) {
    if (any_missing({p[k], t[k], td[k], pt[k], tt[k]}) || (VTMP && is_missing(tdt[k]))) {
      grid[k] = DIAG_MISSING;
      continue;
    }
    const float li = parcel_lifted_index(p[k], t[k], td[k], pt[k], tt[k], VTMP ? tdt[k] : SND_MISSING, VTMP);
    const float v = li == SND_MISSING ? DIAG_MISSING : li;
    grid[k] = std::isfinite(v) && !is_missing(std::fabs(v)) ? v : DIAG_MISSING;
  }
  return 0;
}

int CALCSHOW(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t /*hour*/) {
  Traced tr("CALCSHOW start", "CALCSHOW end");
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  Inputs in(nx, ny);
  const std::vector<float> t850 = in.temp(" 850");
  const std::vector<float> td850 = in.dewpoint(Name4(" 850"));
  const std::vector<float> t500 = in.temp(" 500");
  for (std::size_t k = 0; k < n; ++k)
    grid[k] = any_missing({t850[k], td850[k], t500[k]}) ? DIAG_MISSING : showalter_index(t850[k], td850[k], t500[k]);
  return in.status;
}

int CALCSWET(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t /*hour*/) {
  Traced tr("CALCSWET start ", "CALCSWET end");
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  Inputs in(nx, ny);
  const std::vector<float> t850 = in.temp(" 850");
  const std::vector<float> td850 = in.dewpoint(Name4(" 850"));
  const std::vector<float> f850 = speed(in, " 850");
  const std::vector<float> t500 = in.temp(" 500");
  const std::vector<float> f500 = speed(in, " 500");
  for (std::size_t k = 0; k < n; ++k) {
    if (any_missing({t850[k], td850[k], f850[k], t500[k], f500[k]})) {
      grid[k] = DIAG_MISSING;
      continue;
    }
    grid[k] = sweat_no_shear(td850[k], total_totals(t850[k], td850[k], t500[k]), f850[k], f500[k]);
  }
  return in.status;
}

int CALCKINDX(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t /*hour*/) {
  Traced tr("****** CALCKINDX start", "****** CALCKINDX end");
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  Inputs in(nx, ny);
  const std::vector<float> t850 = in.temp(" 850");
  const std::vector<float> td850 = in.dewpoint(Name4(" 850"));
  const std::vector<float> t700 = in.temp(" 700");
  const std::vector<float> td700 = in.dewpoint(Name4(" 700"));
  const std::vector<float> t500 = in.temp(" 500");
  for (std::size_t k = 0; k < n; ++k)
    grid[k] = any_missing({t850[k], td850[k], t700[k], td700[k], t500[k]})
                  ? DIAG_MISSING
                  : k_index(t850[k], td850[k], t700[k], td700[k], t500[k]);
  return in.status;
}

namespace {

// The totals family: which of the 850 hPa temperature and dew point it reads.
enum class Totals { total, cross, vertical };

int totals(float* grid, int nx, int ny, Totals kind) {
  const std::size_t n = points(nx, ny);
  if (n == 0 || grid == nullptr) return 1;
  Inputs in(nx, ny);
  std::vector<float> t850, td850;
  if (kind != Totals::cross) t850 = in.temp(" 850");
  if (kind != Totals::vertical) td850 = in.dewpoint(Name4(" 850"));
  const std::vector<float> t500 = in.temp(" 500");
  for (std::size_t k = 0; k < n; ++k) {
    switch (kind) {
      case Totals::total:
        grid[k] = any_missing({t850[k], td850[k], t500[k]}) ? DIAG_MISSING : total_totals(t850[k], td850[k], t500[k]);
        break;
      case Totals::cross:
        grid[k] = any_missing({td850[k], t500[k]}) ? DIAG_MISSING : td850[k] - t500[k];
        break;
      case Totals::vertical:
        grid[k] = any_missing({t850[k], t500[k]}) ? DIAG_MISSING : t850[k] - t500[k];
        break;
    }
  }
  return in.status;
}

}  // namespace

int CALCTOTL(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t /*hour*/) {
  Traced tr("****** CALCTOTL start", "****** CALCTOTL end");
  return totals(grid, nx, ny, Totals::total);
}

int CALCCTOTAL(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t /*hour*/) {
  Traced tr("CALCCTOT start", nullptr);
  return totals(grid, nx, ny, Totals::cross);
}

int CALCVTOTL(float* grid, int nx, int ny, const Name4& /*level*/, std::int16_t /*hour*/) {
  Traced tr("CALCVTOTL start", "CALCVTOTL end");
  return totals(grid, nx, ny, Totals::vertical);
}

}  // namespace zv

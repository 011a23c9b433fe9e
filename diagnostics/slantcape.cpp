/*
 * Follows air parcels through gridded pressure-level fields for about three hours and works out
 * the CAPE and CIN along each slanted path. CALCSLANTWISECAPE is the entry: it gets the map
 * geometry, fetches the level fields into a SlantFields and derives the geostrophic wind
 * direction. It then runs slantwise_scan and copies the one result plane the word asks for. The
 * scan starts a path at each nearly saturated level of columns with little surface-based CAPE;
 * NRTRAJ traces it, and every grid point the path passes is credited with the largest CAPE found.
 * The fields must be filled before the scan, since missing values there end or prevent paths.
 */
#include "diagnostics/slantcape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/datafile.h"
#include "common/earth.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_data.h"
#include "common/longitude.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/text.h"
#include "common/words.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "kernels/fetch.h"
#include "kernels/kinematics.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
// Marks a path result without a value. NRTRAJ sets it and slantwise_scan tests for it by exact
// equality, so both must use this constant.
constexpr float kPathMissing = SND_MISSING;
constexpr int kMaxPoints = 100;     // points of one path record
constexpr int kMaxSteps = 2000;     // tried steps of one path (far above the ~300 possible)
constexpr float kTwoOmega = static_cast<float>(2 * kEarthRotation);
constexpr float kGravity = 9.80616f;

// Missing on either side: the file's 9.9E31 and the analysis' -9.9E31.
bool bad(float v) { return !(std::fabs(v) < DIAG_MISSING_INPUT); }

// Trilinear value of field a at level zi, column ii, row jj (1-based; the
// cell reaches to zi+1, ii+1, jj+1); missing when a corner is.
float cell(const SlantFields& f, const std::vector<float>& a, int zi, int ii, int jj, float fx, float fy, float fz) {
  // The eight reads below have no range check, so callers keep zi, ii and jj at least one below
  // the upper limits of the grid.
  const std::size_t b = f.at(zi, ii, jj);
  const std::size_t nx = static_cast<std::size_t>(f.nx), np = f.points();
  const float c[8] = {a[b], a[b + 1], a[b + nx], a[b + nx + 1], a[b + np], a[b + np + 1], a[b + np + nx], a[b + np + nx + 1]};
  for (float v : c)
    if (bad(v)) return DIAG_MISSING;
  // TRIPINT takes the row fraction before the column fraction, hence fy ahead of fx.
  return TRIPINT(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], fy, fx, fz);
}

// Level coordinate of pressure p in the column plev (falling pressures,
// level 1 first) over its first `valid` levels; below 1 or above `valid`
// when p lies outside them.
double level_coordinate(const std::vector<float>& plev, int valid, double p) {
  if (valid < 2) return 0.0;
  // Below the first level the spacing of the lowest two levels is extended: with levels at 1000
  // and 950 hPa, 1010 hPa gives 1 - 10/50 = 0.8. The floor of 1e-3 prevents a division by zero for
  // equal pressures.
  if (p > plev[0]) return 1.0 - (p - plev[0]) / std::max(1e-3, static_cast<double>(plev[0]) - plev[1]);
  for (int k = 1; k < valid; ++k) {
    const double hi = plev[static_cast<std::size_t>(k - 1)], lo = plev[static_cast<std::size_t>(k)];
    // Linear in pressure within the layer: 975 hPa between 1000 and 950 gives 1 + 25/50 = 1.5.
    if (p >= lo) return k + (hi - p) / std::max(1e-3, hi - lo);
  }
  const double hi = plev[static_cast<std::size_t>(valid - 2)], lo = plev[static_cast<std::size_t>(valid - 1)];
  return valid + (lo - p) / std::max(1e-3, hi - lo);
}

// Pressure at level coordinate z of the column plev.
double level_pressure(const std::vector<float>& plev, int valid, double z) {
  // Inverse of level_coordinate. Only the layer index is clamped, not the fraction, so values
  // outside the column extrapolate in the same way: 0.8 gives layer 1, fraction -0.2 and again
  // 1010 hPa.
  const int zi = std::clamp(static_cast<int>(std::floor(z)), 1, std::max(1, valid - 1));
  const double fz = z - zi;
  const double p1 = plev[static_cast<std::size_t>(zi - 1)];
  const double p2 = valid >= 2 ? plev[static_cast<std::size_t>(zi)] : p1;
  return p1 + fz * (p2 - p1);
}

// The map geometry of the scan: grid distance, Coriolis parameter and
// latitude.  A file that stores the latitudes but not the other two gets
// them from the latitudes: f = 2 Omega sin(lat), and the distance along the
// rows (the row spacing times cos(lat) on a latitude-longitude grid, else
// the mesh length).  The grid distance serves only the direction of the
// height gradient, which the map factor of a conformal grid does not turn.
bool slant_geometry(std::vector<float>& dmap, std::vector<float>& coriolis, std::vector<float>& lat, const GridNav& nav,
                    int nx, int ny) {
  // Latitudes are required in any case, because NRTRAJ needs them for its Coriolis term even when
  // the other two grids are stored.
  if (geometry_grid("ALAT", lat.data(), nx, ny) != 0) return false;
  const bool have_d = geometry_grid("DMAP", dmap.data(), nx, ny) == 0;
  const bool have_f = geometry_grid("FFFF", coriolis.data(), nx, ny) == 0;
  if (have_d && have_f) return true;
  const bool ltln = nav.projection == "LTLN";
  const double mesh = nav.mesh_or_file_km() * 1000.0;
  const double row = ltln && nav.row_dy > 0.0f ? nav.row_dy : mesh;
  // A mesh length is needed only when the distances must be derived; a missing Coriolis grid alone
  // does not fail here.
  if (!have_d && !(row > 0.0)) return false;
  for (std::size_t q = 0; q < lat.size(); ++q) {
    const bool miss = bad(lat[q]);
    const double phi = miss ? 0.0 : lat[q] * kRad;
    if (!have_f) coriolis[q] = miss ? DIAG_MISSING : static_cast<float>(kTwoOmega * std::sin(phi));
    // On a latitude-longitude grid the spacing along a row shrinks with latitude: a row spacing of
    // 20000 m becomes 10000 m at 60 degrees.
    if (!have_d) dmap[q] = miss ? DIAG_MISSING : static_cast<float>(ltln ? row * std::cos(phi) : row);
  }
  logline(std::string("CALCSLANTWISECAPE: ") + (have_d ? "" : "DMAP ") + (have_f ? "" : "FFFF ") +
          "FROM THE LATITUDES");
  return true;
}

}  // namespace

// Interpolates along x on the four cell edges, then along y on both levels, then between the
// levels. Fractions outside 0 to 1 extrapolate, which NRTRAJ relies on while its search strays
// past a lower edge.
float TRIPINT(float v000, float v100, float v010, float v110, float v001, float v101, float v011, float v111,
              float fy, float fx, float fz) {
  const float a00 = v000 + fx * (v100 - v000);
  const float a10 = v010 + fx * (v110 - v010);
  const float a01 = v001 + fx * (v101 - v001);
  const float a11 = v011 + fx * (v111 - v011);
  const float b0 = a00 + fy * (a10 - a00);
  const float b1 = a01 + fy * (a11 - a01);
  return b0 + fz * (b1 - b0);
}

// Sizes the arrays and sets every value to missing, so a level that is never fetched is skipped by
// the scan and ends any path reaching it. Negative sizes count as 0.
void SlantFields::resize(int nx_, int ny_, int nlev_) {
  nx = std::max(nx_, 0);
  ny = std::max(ny_, 0);
  nlev = std::max(nlev_, 0);
  const std::size_t n = points() * static_cast<std::size_t>(nlev);
  for (std::vector<float>* a : {&pres, &u, &v, &omega, &cosa, &sina, &temp, &dwpt}) a->assign(n, DIAG_MISSING);
  lat.assign(points(), DIAG_MISSING);
}

// Traces one path from column i, row j, level k. Each step moves the parcel along its heading by w
// dt and vertically by omega dt, searches sideways for the point where the winds balance, and
// records the temperature and dewpoint there. Only a path that passes 180 minutes gets its CAPE
// computed; any other exit leaves the results without a value.
void NRTRAJ(const SlantFields& f, int i, int j, int k, float w, float omega, float angle, float dt, float t0,
            float td0, float p0, SlantPath& out) {
  out = SlantPath{};
  out.t.assign(1, t0);
  out.td.assign(1, td0);
  out.p.assign(1, p0);
  out.xpath.assign(1, i);
  out.ypath.assign(1, j);
  out.xs.assign(1, i);
  out.ys.assign(1, j);
  out.npts = 1;
  // Run on every exit. A result of exactly 0 also turns into missing, so a finished path without
  // CAPE looks the same to the caller as one that broke off.
  auto end = [&] {
    if (out.scape == 0.0f) out.scape = kPathMissing;
    if (out.scin == 0.0f) out.scin = kPathMissing;
    if (out.flag == 0.0f) out.flag = kPathMissing;
  };
  if (f.nx < 2 || f.ny < 2 || f.nlev < 2 || i < 1 || j < 1 || k < 1 || i > f.nx || j > f.ny || k > f.nlev ||
      !(f.dx > 0.0) || bad(w) || bad(omega) || bad(angle))
    return end();
  // The pressures of the start column give the level coordinate; levels
  // above the first missing pressure are out of reach.
  std::vector<float> plev(static_cast<std::size_t>(f.nlev));
  int valid = 0;
  for (int m = 1; m <= f.nlev; ++m) {
    plev[static_cast<std::size_t>(m - 1)] = f.pres[f.at(m, i, j)];
    // Counts the unbroken run of good pressures from level 1; a good level above a gap does not
    // count.
    if (valid == m - 1 && !bad(plev[static_cast<std::size_t>(m - 1)])) valid = m;
  }
  if (valid < 2 || k > valid) return end();
  const int top = valid;  // the path ends above level top - 1's cell
  double x = i, y = j, z = k, t = 0.0, s_acc = 0.0;
  const float dt0 = dt;
  for (int tries = 0; tries < kMaxSteps; ++tries) {
    ++out.steps;
    // State before the step, kept so that a step that turns too sharply can be undone and tried
    // again with a shorter dt.
    const float keep_angle = angle, keep_omega = omega;
    const double kx = x, ky = y, kz = z, ks = s_acc;
    const double c = std::cos(angle * kRad), s = std::sin(angle * kRad);
    // First guess straight ahead, in grid units: 10 m/s for 1800 s on a 20000 m mesh moves 0.9 of
    // a grid length.
    const double x1 = x + w * c * dt / f.dx, y1 = y + w * s * dt / f.dx;
    // Vertical motion: the parcel's pressure changes by omega dt, turned
    // into the level coordinate of the start column.
    z = level_coordinate(plev, top, level_pressure(plev, top, z) + static_cast<double>(omega) * dt / 100.0);
    const double d = std::hypot(x1 - x, y1 - y);  // along-path step, grid units
    // Sets the tolerance of the search, which accepts a residual up to 0.001 of this scale: 0.02
    // m/s for a wind of 20, but 0.05 for a wind of 5, where the factor 10 loosens it.
    double scale = std::fabs(w) < 10.0f ? 10.0 * w : w;
    const int zi = static_cast<int>(std::floor(z));
    const float fz = static_cast<float>(z - zi);
    // Root search for the offset r across the path at which the wind met
    // along the path, less the Coriolis change of the parcel's along-path
    // momentum, equals the parcel's along-path wind.
    double r = -1.75, inc = 0.25, res[2] = {0.0, 0.0}, xp = x1, yp = y1, cterm = 0.0;
    int m = 0, total = 0, ii = 1, jj = 1;
    float fx = 0.0f, fy = 0.0f;
    bool left = false, missing = false;
    while (total <= 51) {
      ++m;
      ++total;
      r += inc;
      // The search gives up and takes the point straight ahead for weak winds, on the 51st try, or
      // once inc has been halved below 0.001. This guarantees that the loop ends.
      const bool force = std::fabs(w) < 2.5f || total > 50 || inc < 0.001;
      if (force) {
        r = 0.0;
        scale = 1E15;
      }
      // The offset is at right angles to the heading: for a heading along x, a positive r moves
      // the point toward lower rows.
      xp = x1 + r * s;
      yp = y1 - r * c;
      ii = std::max(1, static_cast<int>(std::floor(xp)));
      jj = std::max(1, static_cast<int>(std::floor(yp)));
      fx = static_cast<float>(xp - ii);
      fy = static_cast<float>(yp - jj);
      // Only the upper limits stop the search, because cell reads one point beyond each index.
      // Below 1 the indices are clamped so that the search can go on, and the chosen point is
      // tested unclamped afterwards.
      if (zi > top - 1 || ii > f.nx - 1 || jj > f.ny - 1) {
        left = true;
        break;
      }
      const int zc = std::max(1, zi);
      const float uq = cell(f, f.u, zc, ii, jj, fx, fy, fz), vq = cell(f, f.v, zc, ii, jj, fx, fy, fz);
      const float phi = f.lat[static_cast<std::size_t>(jj - 1) * static_cast<std::size_t>(f.nx) + static_cast<std::size_t>(ii - 1)];
      if (bad(uq) || bad(vq) || bad(phi)) {
        missing = true;
        break;
      }
      const double beta = d <= 0.001 ? 90.0 : std::atan(r / d) / kRad;
      // The sine times the distance is the sideways offset r, so this is -r dx f: r = 0.5 on a
      // 20000 m mesh with f = 1E-4 gives -1 m/s.
      cterm = std::sin(-beta * kRad) * std::hypot(xp - x, yp - y) * f.dx * std::sin(phi * kRad) * kTwoOmega;
      // Residual of the balance; s_acc holds the Coriolis terms of the steps already accepted.
      const double rr = w - ((vq * s + uq * c) - s_acc - cterm);
      res[m - 1] = rr;
      if (std::fabs(rr / scale) <= 0.001 || force) break;
      if (m == 2) {
        if ((res[0] <= 0.0 && res[1] >= 0.0) || (res[1] <= 0.0 && res[0] >= 0.0)) {
          // Steps back to just below the lower end of the bracket. With a sign change between 0.25
          // and 0.5, r becomes 0.12475, and the next try with inc halved to 0.125 is at 0.24975.
          // The extra 0.001 keeps the root inside the new scan.
          r -= 1.501 * inc;
        } else if (r <= 1.8) {
          // No sign change yet: the newer residual becomes the older one, so each further try
          // costs one evaluation.
          res[0] = res[1];
          m = 1;
          continue;
        } else {
          // The whole range was scanned without a sign change, so it is scanned again from the
          // start with half the step.
          r = -1.75;
        }
        inc *= 0.5;
        m = 0;
      }
    }
    if (left || missing) return end();
    // The new point.
    const int ip = static_cast<int>(std::floor(xp)), jp = static_cast<int>(std::floor(yp));
    // Uses the unclamped position, so a point outside the lower edges or below the first level
    // ends the path here.
    if (zi < 1 || ip < 1 || jp < 1 || zi > top - 1 || ip > f.nx - 1 || jp > f.ny - 1) return end();
    if (out.npts >= kMaxPoints) return end();  // the record is full: no credit
    const float tq = cell(f, f.temp, zi, ip, jp, fx, fy, fz), tdq = cell(f, f.dwpt, zi, ip, jp, fx, fy, fz);
    if (bad(tq) || bad(tdq)) return end();
    ++out.npts;
    out.t.push_back(tq);
    out.td.push_back(tdq);
    out.p.push_back(static_cast<float>(level_pressure(plev, top, z)));
    // The nearest grid point is what slantwise_scan credits; xs and ys keep the exact position.
    out.xpath.push_back(static_cast<int>(std::lround(xp)));
    out.ypath.push_back(static_cast<int>(std::lround(yp)));
    out.xs.push_back(xp);
    out.ys.push_back(yp);
    out.dts.push_back(dt);
    t += dt / 60.0;
    // Time is in minutes. With full steps of 30 minutes the sixth reaches exactly 180 and the path
    // goes on, so the seventh, at 210, completes it.
    if (t > 180.0) {
      out.scape = out.scin = out.flag = 0.0f;
      // Without a net ascent of more than 50 hPa the three results stay 0 and end() makes them
      // missing.
      if (out.p.front() - out.p.back() > 50.0f) {
        float cape = 0, cin = 0, pel = 0, plcl = 0, plfc = 0, tpx = 0, cape20 = 0, themax = 0, cape40 = 0, zx = 0;
        THERMODYNAMICS(out.t.data(), out.td.data(), out.p.data(), out.npts, t0, td0, p0, cape, cin, pel, plcl, plfc,
                       tpx, cape20, themax, cape40, zx);
        out.scape = cape;
        out.scin = cin;
        // The lower bound on tpx keeps a missing-value code from passing as a very cold
        // temperature.
        out.flag = cape20 >= 75.0f && tpx <= -17.5f && tpx > -9999.0f ? 1.0f : 0.0f;
      }
      return end();
    }
    // Move on, and take the vertical motion and direction of the new place.
    x = xp;
    y = yp;
    s_acc += cterm;
    const float om = cell(f, f.omega, zi, ip, jp, fx, fy, fz);
    const float ca = cell(f, f.cosa, zi, ip, jp, fx, fy, fz), sa = cell(f, f.sina, zi, ip, jp, fx, fy, fz);
    if (bad(om) || bad(ca) || bad(sa)) return end();
    omega = om;
    // Without a direction at the new place the parcel keeps its heading.
    const float nang = (ca == 0.0f && sa == 0.0f) ? keep_angle : static_cast<float>(std::atan2(sa, ca) / kRad);
    float turn = std::fabs(static_cast<float>(fmod360(nang - keep_angle)));
    // Brings the turn into 0 to 180 degrees: from -170 to 170 is 340, which is really a turn of
    // 20.
    if (turn > 180.0f) turn = 360.0f - turn;
    // A turn above 10 degrees is refused while the step can still be shortened. From 1800 s the
    // tries are 1188, 784, 517, 342 and 225 s; the last is accepted whatever the turn. An accepted
    // step restores the full dt.
    if (turn <= 10.0f || dt <= 299.4f) {
      angle = nang;
      dt = dt0;
    } else {
      // Undoes the step completely: the recorded point, the parcel state, the Coriolis sum and the
      // elapsed time must go back together, or the path record and its position would no longer
      // agree.
      --out.npts;
      out.t.pop_back();
      out.td.pop_back();
      out.p.pop_back();
      out.xpath.pop_back();
      out.ypath.pop_back();
      out.xs.pop_back();
      out.ys.pop_back();
      out.dts.pop_back();
      omega = keep_omega;
      angle = keep_angle;
      x = kx;
      y = ky;
      z = kz;
      s_acc = ks;
      t -= dt / 60.0;
      dt *= 0.66f;
    }
  }
  end();
}

// Tries every column and start level and keeps, per grid point, the results of the path with the
// largest CAPE through it. A point can therefore get its values from a path that started
// elsewhere.
void slantwise_scan(const SlantFields& f, const float* psfc, const float* capesfc, SlantResults& out,
                    ProgressRun* progress) {
  const std::size_t n = f.points();
  out.scape.assign(n, 0.0f);
  out.scin.assign(n, 0.0f);
  out.scapep.assign(n, DIAG_MISSING);
  out.scptp.assign(n, DIAG_MISSING);
  out.paths = out.steps = out.complete = out.positive = 0;
  if (n == 0) return;
  // Columns whose own surface inputs are missing show missing unless a
  // path from elsewhere credits them.
  for (std::size_t q = 0; q < n; ++q)
    if (bad(psfc[q]) || bad(capesfc[q])) out.scape[q] = out.scin[q] = DIAG_MISSING;
  SlantPath path;
  const long columns = static_cast<long>(n);
  long done = 0;
  for (int i = 1; i <= f.nx; ++i) {
    for (int j = 1; j <= f.ny; ++j, ++done) {
      const std::size_t q = f.at(1, i, j);
      // Columns with a surface-based CAPE of 100 or more start no path, though paths from other
      // columns may still credit them.
      if (bad(psfc[q]) || bad(capesfc[q]) || capesfc[q] >= 100.0f) continue;
      int k = 1;
      while (k <= f.nlev && !(f.pres[f.at(k, i, j)] < psfc[q])) ++k;
      // Stops one level short of the top, since a path needs a cell above its start.
      for (; k <= f.nlev - 1; ++k) {
        const std::size_t a = f.at(k, i, j);
        const float p = f.pres[a], t = f.temp[a], td = f.dwpt[a];
        // A start needs nearly saturated air (dewpoint depression below 4), a temperature above
        // -20 and a pressure of at least 400 hPa.
        if (bad(p) || bad(t) || bad(td) || p < 400.0f || !(t - td < 4.0f) || !(t > -20.0f)) continue;
        const float ca = f.cosa[a], sa = f.sina[a], u = f.u[a], v = f.v[a], om = f.omega[a];
        if (bad(ca) || bad(sa) || bad(u) || bad(v) || bad(om)) continue;
        // Wind component along the geostrophic direction; NRTRAJ takes it as the parcel's fixed
        // along-path wind.
        const float w = ca * u + sa * v;
        const float angle = static_cast<float>(std::atan2(sa, ca) / kRad);
        NRTRAJ(f, i, j, k, w, om, angle, 1800.0f, t, td, p, path);
        ++out.paths;
        out.steps += path.steps;
        // Counts paths with a CAPE or CIN other than zero, because NRTRAJ turns zeros into
        // missing.
        if (path.scape != kPathMissing || path.scin != kPathMissing) ++out.complete;
        if (!(path.scape > 0.0f)) continue;
        ++out.positive;
        for (int m = 0; m < path.npts; ++m) {
          const int xi = path.xpath[static_cast<std::size_t>(m)], yj = path.ypath[static_cast<std::size_t>(m)];
          if (xi < 1 || yj < 1 || xi > f.nx || yj > f.ny) continue;
          const std::size_t c = f.at(1, xi, yj);
          // A missing point accepts any path; otherwise only a strictly larger CAPE replaces the
          // stored one, so of equal paths the first stays.
          if (!bad(out.scape[c]) && !(path.scape > out.scape[c])) continue;
          out.scape[c] = path.scape;
          out.scin[c] = path.scin == kPathMissing ? 0.0f : path.scin;
          // The pressure of the level where the winning path started, not of the path at this
          // point.
          out.scapep[c] = p;
          out.scptp[c] = path.flag == 1.0f ? 1.0f : 0.0f;
        }
      }
    }
    if (progress != nullptr) progress->step(static_cast<int>(100 * done / columns));
  }
  // The corners repeat their diagonal neighbours.
  if (f.nx >= 2 && f.ny >= 2) {
    for (std::vector<float>* g : {&out.scape, &out.scin, &out.scptp}) {
      (*g)[f.at(1, 1, 1)] = (*g)[f.at(1, 2, 2)];
      (*g)[f.at(1, f.nx, f.ny)] = (*g)[f.at(1, f.nx - 1, f.ny - 1)];
    }
  }
}

// Looks at the first eight characters without trailing blanks, so a blank-padded word matches too.
// The number selects the result plane in CALCSLANTWISECAPE; 0 means an unknown word.
int slantwise_mode(std::string_view word) {
  std::string w(word.substr(0, std::min<std::size_t>(word.size(), 8)));
  while (!w.empty() && w.back() == ' ') w.pop_back();
  if (w == Word("SCAPE")) return 1;
  if (w == Word("SCIN")) return 2;
  if (w == Word("SCAPEP")) return 3;
  if (w == Word("SCPTP")) return 4;
  return 0;
}

// Runs the whole request and writes nx times ny values from the start of plane; depth appears only
// in the trace line. The plane is filled with missing first, so every later early return leaves it
// that way.
void CALCSLANTWISECAPE(float* plane, int depth, const GridNav& nav, int nx, int ny, std::string_view word, int& hour,
                       int& status) {
  if (g_trace) logline("CALCSLANTWISECAPE start" + std::to_string(depth) + " " + std::string(word));
  // The destructor sets IPRGMSG back to 1 on every way out, including the early returns below.
  struct End {
    ~End() {
      IPRGMSG = 1;
      if (g_trace) logline("CALCSLANTWISECAPE end ");
    }
  } end;
  IPRGMSG = 0;
  hour = GRIDHDR.FHR;
  status = 0;
  const std::size_t n = nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  if (n == 0 || plane == nullptr) return;
  std::fill(plane, plane + n, DIAG_MISSING);
  const int mode = slantwise_mode(word);
  if (mode == 0) {
    logline("CALCSLANTWISECAPE: " + std::string(word) + " IS NOT A SLANTWISE CAPE WORD");
    return;
  }
  if (nx < 3 || ny < 3) {
    logline("CALCSLANTWISECAPE: GRID TOO SMALL");
    return;
  }
  std::vector<float> dmap(n), coriolis(n), lat(n);
  if (!slant_geometry(dmap, coriolis, lat, nav, nx, ny)) {
    logline("CALCSLANTWISECAPE: NO MAP GEOMETRY (DMAP, FFFF, ALAT)");
    return;
  }
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, true, true) != 0) return;
  for (const Name4& code : list.codes) logline("CALCSLANTWISECAPE: LEVEL = " + code.str());
  SelectionGuard keep;
  const std::int16_t fhr = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  std::vector<float> psfc(n), capesfc(n);
  if (grid_fetch(b, "PRES", Name4(" SFC"), fhr, psfc.data()) != 0) {
    logline("CALCSLANTWISECAPE: NO SURFACE PRESSURE");
    return;
  }
  // CPOS is fetched only when CAPE fails, and status takes the result of that second fetch.
  if (grid_fetch(b, "CAPE", Name4(" SFC"), fhr, capesfc.data()) != 0 &&
      (status = grid_fetch(b, "CPOS", Name4(" SFC"), fhr, capesfc.data())) != 0) {
    logline("CALCSLANTWISECAPE: NO SURFACE-BASED CAPE");
    return;
  }
  SlantFields f;
  const int nlev = static_cast<int>(list.codes.size());
  f.resize(nx, ny, nlev);
  f.lat = lat;
  const double mesh_km = nav.mesh_or_file_km();
  f.dx = mesh_km * 1000.0;
  if (!(f.dx > 0.0)) {
    logline("CALCSLANTWISECAPE: NO GRID LENGTH");
    return;
  }
  std::vector<float> z(n), dzdx(n), dzdy(n);
  // Declared outside the level loop, so the last direction found also carries over from one level
  // to the next.
  float prev_c = 1.0f, prev_s = 0.0f;  // the direction before the first point: along x
  for (int k = 1; k <= nlev; ++k) {
    const Name4& code = list.codes[static_cast<std::size_t>(k - 1)];
    if (list.values[static_cast<std::size_t>(k - 1)] < 100) continue;  // above 100 hPa: left missing
    const std::size_t base = static_cast<std::size_t>(k - 1) * n;
    // Reads one field into the slot of this level. After a failed fetch the slot is set to missing
    // again, so nothing partly written remains.
    auto fetch = [&](const char* name, std::vector<float>& a) {
      status = grid_fetch(b, name, code, fhr, a.data() + base);
      if (status != 0) std::fill(a.begin() + static_cast<std::ptrdiff_t>(base),
                                 a.begin() + static_cast<std::ptrdiff_t>(base + n), DIAG_MISSING);
    };
    fetch("PRES", f.pres);
    fetch("UGRD", f.u);
    fetch("VGRD", f.v);
    fetch("OMEG", f.omega);
    fetch("TEMP", f.temp);
    fetch("DWPT", f.dwpt);
    status = grid_fetch(b, "HGHT", code, fhr, z.data());
    if (status != 0) std::fill(z.begin(), z.end(), DIAG_MISSING);
    const auto nx16 = static_cast<std::int16_t>(nx), ny16 = static_cast<std::int16_t>(ny);
    DDX(z.data(), dzdx.data(), dmap.data(), nx, ny, 1, nx16, 1, ny16);
    DDY(z.data(), dzdy.data(), dmap.data(), nav, nx, ny, 1, nx16, 1, ny16);
    // The direction of the geostrophic wind, column by column; where it has
    // no direction the one of the point before is kept.
    for (int i = 1; i <= nx; ++i)
      for (int j = 1; j <= ny; ++j) {
        const std::size_t q = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
        // The test on the Coriolis parameter keeps the division below away from zero at the
        // equator.
        bool miss = bad(z[q]) || bad(coriolis[q]) || !(std::fabs(coriolis[q]) >= 1E-12f);
        for (int di = -1; di <= 1 && !miss; ++di)
          for (int dj = -1; dj <= 1 && !miss; ++dj)
            if ((di == 0) != (dj == 0) && i + di >= 1 && i + di <= nx && j + dj >= 1 && j + dj <= ny)
              miss = bad(z[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(q) + di + dj * nx)]);
        if (miss) continue;  // cosa, sina stay missing
        // Geostrophic balance: heights falling by 1E-4 m per metre toward higher rows with f =
        // 1E-4 give an eastward wind of about 9.8 m/s. Only its direction is kept below.
        const double ug = -(static_cast<double>(dzdy[q]) * kGravity) / coriolis[q];
        const double vg = (static_cast<double>(dzdx[q]) * kGravity) / coriolis[q];
        const double sp = std::hypot(ug, vg);
        if (ug * ug + vg * vg >= 1E-20 && sp > 0.0) {
          prev_c = static_cast<float>(ug / sp);
          prev_s = static_cast<float>(vg / sp);
        }
        f.cosa[base + q] = prev_c;
        f.sina[base + q] = prev_s;
      }
  }
  ProgressRun progress("SLANTWISE CAPE", 100);
  SlantResults res;
  slantwise_scan(f, psfc.data(), capesfc.data(), res, &progress);
  logline("CALCSLANTWISECAPE: " + std::to_string(res.paths) + " PATHS (" + std::to_string(res.complete) +
          " COMPLETE, " + std::to_string(res.positive) + " WITH CAPE), " + std::to_string(res.steps) +
          " STEPS, GRID LENGTH " + std::to_string(static_cast<long>(f.dx)) + " M");
  // An unknown word has already returned, so the last branch stands for mode 4.
  const std::vector<float>& g = mode == 1 ? res.scape : mode == 2 ? res.scin : mode == 3 ? res.scapep : res.scptp;
  std::copy(g.begin(), g.end(), plane);
}

}  // namespace zv

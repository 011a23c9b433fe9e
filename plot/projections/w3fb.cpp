// Map entries: earth <-> map for the projection code of the current display.
#include "plot/projections/w3fb.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/longitude.h"
#include "common/navflags.h"
#include "common/projection.h"
#include "common/text.h"
#include "plot/projections/gdswiz.h"

namespace zv {

namespace {

constexpr double kRadpd = 0.01745329;
constexpr double kDegpr = 57.29583;
constexpr double kRerthKm = 6371.2;

// Working copy of the description, refreshed on every call.
Gds working_gds() { return CSTMAP.LCSTMAP ? GDSBLK.IGDSUS : GDSBLK.IGDS; }

bool code_is(std::string_view code, std::string_view want) {
  // exact four-character compare (case matters, short codes are blank-padded)
  return pad(code, 4) == want;
}

// Cone constant of the tangent cone at latitude tanlat (degrees).
double tangent_cone(double tanlat) {
  const double a = tanlat * kRadpd;
  return Projection::lambert_cone_radians(a, a);
}

// Bring lon within 180 degrees of ref.
double near_ref(double lon, double ref) { return lon_near(lon, ref); }

// Distance from the pole in grid units of a point at latitude alat (deg).
double lcc_radius(double rebydx, double cosltn, double an, double h, double alat) {
  const double ala = alat * kRadpd;
  return rebydx * std::pow(cosltn, 1 - an) * std::pow(1 + an, an) *
         std::pow(std::cos(ala) / (1 + h * std::sin(ala)), an) / an;
}

void lcc_pole(double lat11, double elon1, double elonv, double rebydx, double cosltn, double an,
              double h, double& polei, double& polej) {
  const double rmll = lcc_radius(rebydx, cosltn, an, h, lat11);
  const double ang1 = an * (elon1 - elonv) * kRadpd;
  polei = 1 - h * rmll * std::sin(ang1);
  polej = 1 + rmll * std::cos(ang1);
}

}  // namespace

// ---------------------------------------------------------------- Lambert
void W3FBC4(float alat, float& alon, float lat11, float lon11, float mesh, float orient,
            float tanlat, float& x, float& y) {
  if (alon < 0) alon += 360;
  const double h = tanlat > 0 ? 1.0 : -1.0;
  const double an = h * tangent_cone(tanlat);
  const double cosltn = std::cos(tanlat * kRadpd);
  const double rebydx = kRerthKm / mesh;
  const double elonv = 360.0 - orient;
  const double elon1 = near_ref(360.0 - lon11, elonv);
  const double elon = near_ref(360.0 - alon, elonv);
  const double lat = std::clamp(static_cast<double>(alat), -90.0, 90.0);
  double polei, polej;
  lcc_pole(lat11, elon1, elonv, rebydx, cosltn, an, h, polei, polej);
  const double rm = lcc_radius(rebydx, cosltn, an, h, lat);
  const double ang = an * (elon - elonv) * kRadpd;
  double xi = polei + h * rm * std::sin(ang);
  double xj = polej - rm * std::cos(ang);
  if (tanlat < 0) {
    xi = -xi;
    xj = -xj;
  }
  x = static_cast<float>(xi);
  y = static_cast<float>(xj);
}

void W3FBC5(float x, float y, float lat11, float lon11, float mesh, float orient, float tanlat,
            float& alat, float& alon, int& ierr) {
  const double h = tanlat < 0 ? -1.0 : 1.0;
  double xi = x, xj = y;
  if (h < 0) {
    xi = -xi;
    xj = -xj;
  }
  const double an = h * tangent_cone(tanlat);
  const double cosltn = std::cos(tanlat * kRadpd);
  const double rebydx = kRerthKm / mesh;
  const double elonv = 360.0 - orient;
  const double elon1 = near_ref(360.0 - lon11, elonv);
  double polei, polej;
  lcc_pole(lat11, elon1, elonv, rebydx, cosltn, an, h, polei, polej);
  const double xx = xi - polei, yy = polej - xj;
  const double r2 = xx * xx + yy * yy;
  double elon, lat;
  if (r2 == 0.0) {
    lat = 90 * h;
    elon = elonv;
  } else {
    elon = std::fmod(elonv + (kDegpr / an) * std::atan2(h * xx, yy) + 360, 360.0);
    const double t = std::pow(an / rebydx, 1 / an) / std::pow(cosltn, (1 - an) / an) / (1 + an);
    lat = 2 * h * kDegpr * (0.7853975 - std::atan(t * std::pow(std::sqrt(r2), 1 / an)));
  }
  alat = static_cast<float>(lat);
  alon = static_cast<float>(360.0 - elon);
  ierr = 0;
}

// ---------------------------------------------------------------- polar stereographic
void W3FBA4(float alat, float alon, float /*mesh*/, float /*orient*/, float /*tanlat*/, float& x,
            float& y) {
  IPOLORG = 1;
  Gds k = working_gds();
  float xp = 0, yp = 0, lon = -alon, lat = alat, c = 0, s = 0;
  int nret = 0;
  GDSWIZ05(k, -1, 1, NAV_FILL, &xp, &yp, &lon, &lat, nret, 0, &c, &s);
  x = xp;
  y = yp;
  IPOLORG = 0;
}

void W3FBA5(float x, float y, float /*mesh*/, float /*orient*/, float /*tanlat*/, float& alat,
            float& alon) {
  IPOLORG = 1;
  Gds k = working_gds();
  float xp = x, yp = y, lon = 0, lat = 0, c = 0, s = 0;
  int nret = 0;
  GDSWIZ05(k, 1, 1, NAV_FILL, &xp, &yp, &lon, &lat, nret, 0, &c, &s);
  alat = lat;
  float w = -lon;
  if (w > 180) w -= 360;
  else if (w < -180) w += 360;
  alon = w;
}

// ---------------------------------------------------------------- latitude-longitude
void W3FBB4(float alat, float alon, float /*mesh*/, float /*orient*/, float /*tanlat*/, float& x,
            float& y) {
  Gds k = working_gds();
  float xp = 0, yp = 0, lon = -alon, lat = alat, c = 0, s = 0;
  int nret = 0;
  GDSWIZ00(k, -1, 1, NAV_FILL, &xp, &yp, &lon, &lat, nret, 0, &c, &s);
  x = xp;
  y = yp;
}

void W3FBB5(float x, float y, float /*mesh*/, float /*orient*/, float /*tanlat*/, float& alat,
            float& alon) {
  Gds k = working_gds();
  float xp = x, yp = y, lon = 0, lat = 0, c = 0, s = 0;
  int nret = 0;
  GDSWIZ00(k, 1, 1, NAV_FILL, &xp, &yp, &lon, &lat, nret, 0, &c, &s);
  alat = lat;
  alon = WAFSFLG != 0 ? lon : -lon;
}

// ---------------------------------------------------------------- dispatch
namespace {
// Rows of the Lambert grid in use lie this many column spacings apart
// (element 9 over element 8 of its description): the Lambert entries work
// on square cells, so the map's rows are scaled on the way in and out.
double lambert_row_ratio() {
  const Gds k = working_gds();
  return k[0] == 3 && k[7] > 0 && k[8] > 0 ? static_cast<double>(k[8]) / k[7] : 1.0;
}
}  // namespace

void W3FB04(float alat, float& alon, float mesh, float orient, float lat11, float lon11,
            float tanlat, std::string_view code, float& x, float& y) {
  if (code_is(code, "    ") || code_is(code, "NPST")) {
    W3FBA4(alat, alon, mesh, orient, tanlat, x, y);
  } else if (code_is(code, "LTLN")) {
    W3FBB4(alat, alon, mesh, orient, tanlat, x, y);
  } else if (code_is(code, "NLCC")) {
    W3FBC4(alat, alon, lat11, lon11, mesh, orient, tanlat, x, y);
    y = static_cast<float>(1.0 + (y - 1.0) / lambert_row_ratio());
  } else if (code_is(code, "MERC")) {
    // Zero-based like the latitude-longitude map: the grid readers give a
    // Mercator grid the pole position 1, and every caller adds it.
    float lat = alat;
    GDSWIZ01QDX(GDSBLK.IGDS, -1, x, y, lat, alon);
    x -= 1.0f;
    y -= 1.0f;
  }
}

void W3FB04N(const float* alat, const float* alon, int n, float mesh, float orient, float lat11,
             float lon11, float tanlat, std::string_view code, float* x, float* y) {
  if (n <= 0) return;
  // GDSWIZ00 converts each point of a list on its own: one call for the list
  // gives each point the answer of its own call.  Its trace writes per call,
  // so a traced run keeps the single calls.
  if (code_is(code, "LTLN") && !LNAVDBG) {
    Gds k = working_gds();
    std::vector<float> lon(static_cast<std::size_t>(n)), lat(alat, alat + n);
    for (int i = 0; i < n; ++i) {
      lon[static_cast<std::size_t>(i)] = -alon[i];
      x[i] = y[i] = 0;
    }
    float c = 0, s = 0;
    int nret = 0;
    GDSWIZ00(k, -1, n, NAV_FILL, x, y, lon.data(), lat.data(), nret, 0, &c, &s);
    return;
  }
  for (int i = 0; i < n; ++i) {
    float l = alon[i];
    x[i] = y[i] = 0;
    W3FB04(alat[i], l, mesh, orient, lat11, lon11, tanlat, code, x[i], y[i]);
  }
}

void W3FB05(float x, float y, float mesh, float orient, float lat11, float lon11, float tanlat,
            std::string_view code, float& alat, float& alon) {
  if (code_is(code, "    ") || code_is(code, "NPST")) {
    W3FBA5(x, y, mesh, orient, tanlat, alat, alon);
  } else if (code_is(code, "LTLN")) {
    W3FBB5(x, y, mesh, orient, tanlat, alat, alon);
  } else if (code_is(code, "NLCC")) {
    int ierr = 0;
    W3FBC5(x, static_cast<float>(1.0 + (y - 1.0) * lambert_row_ratio()), lat11, lon11, mesh, orient, tanlat, alat,
           alon, ierr);
  } else if (code_is(code, "MERC")) {
    float xx = x + 1.0f, yy = y + 1.0f;
    GDSWIZ01QDX(GDSBLK.IGDS, 1, xx, yy, alat, alon);
  }
}

}  // namespace zv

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

constexpr double kRerthKm = 6371.2;

// Working copy of the description, refreshed on every call.
Gds working_gds() { return CSTMAP.LCSTMAP ? GDSBLK.IGDSUS : GDSBLK.IGDS; }

bool code_is(std::string_view code, std::string_view want) {
  // exact four-character compare (case matters, short codes are blank-padded)
  return pad(code, 4) == want;
}

// The Lambert map of a cone tangent at tanlat (degrees; negative about the
// south pole), orientation orient (degrees west), lengths in grid lengths of
// mesh km, its plane origin at the pole; and the plane position of the grid
// point (1, 1) at lat11, lon11 (west).  The map's grid coordinates are the
// plane coordinates from that point's plus one, or on a southern cone, the
// map turned half round, minus one.
struct LambertMap {
  Projection p;
  double x11 = 0, y11 = 0, h = 1;

  LambertMap(float lat11, float lon11, float mesh, float orient, float tanlat)
      : p(desc(mesh, orient, tanlat)), h(tanlat < 0 ? -1.0 : 1.0) {
    p.forward(lat11, 360.0 - lon11, x11, y11);
  }
  static ProjDesc desc(float mesh, float orient, float tanlat) {
    ProjDesc d;
    d.kind = ProjKind::Lambert;
    d.latin1 = d.latin2 = tanlat;
    d.lov = 360.0 - orient;
    d.south = tanlat < 0;
    d.radius = kRerthKm / mesh;
    d.units = kLambertMapUnits;
    return d;
  }
};

}  // namespace

// ---------------------------------------------------------------- Lambert
void W3FBC4(float alat, float& alon, float lat11, float lon11, float mesh, float orient,
            float tanlat, float& x, float& y) {
  if (alon < 0) alon += 360;
  const LambertMap m(lat11, lon11, mesh, orient, tanlat);
  double xp = 0, yp = 0;
  m.p.forward(std::clamp(static_cast<double>(alat), -90.0, 90.0), 360.0 - alon, xp, yp);
  x = static_cast<float>(m.h + (xp - m.x11));
  y = static_cast<float>(m.h + (yp - m.y11));
}

void W3FBC5(float x, float y, float lat11, float lon11, float mesh, float orient, float tanlat,
            float& alat, float& alon, int& ierr) {
  const LambertMap m(lat11, lon11, mesh, orient, tanlat);
  double lat = 0, elon = 0;
  m.p.inverse(x - m.h + m.x11, y - m.h + m.y11, lat, elon);
  alat = static_cast<float>(lat);
  alon = static_cast<float>(360.0 - std::fmod(elon + 360.0, 360.0));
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

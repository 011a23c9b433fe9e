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

// The projection codes of the map entries, told apart once per call.
enum class MapCode { PolarStereo, LatLon, Lambert, Mercator, Unknown };

// Exact four-character compare (case matters, short codes are blank-padded).
bool code_is(std::string_view code, std::string_view want) {
  for (std::size_t k = 0; k < 4; ++k)
    if ((k < code.size() ? code[k] : ' ') != want[k]) return false;
  return true;
}

MapCode map_code(std::string_view code) {
  if (code_is(code, "    ") || code_is(code, "NPST")) return MapCode::PolarStereo;
  if (code_is(code, "LTLN")) return MapCode::LatLon;
  if (code_is(code, "NLCC")) return MapCode::Lambert;
  if (code_is(code, "MERC")) return MapCode::Mercator;
  return MapCode::Unknown;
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
  // One point (longitude west +; a negative one gains 360).
  void to_map(float alat, float& alon, float& x, float& y) const {
    if (alon < 0) alon += 360;
    double xp = 0, yp = 0;
    p.forward(std::clamp(static_cast<double>(alat), -90.0, 90.0), 360.0 - alon, xp, yp);
    x = static_cast<float>(h + (xp - x11));
    y = static_cast<float>(h + (yp - y11));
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
  const LambertMap m(lat11, lon11, mesh, orient, tanlat);
  m.to_map(alat, alon, x, y);
}

void W3FBC5(float x, float y, float lat11, float lon11, float mesh, float orient, float tanlat,
            float& alat, float& alon, int& ierr) {
  const LambertMap m(lat11, lon11, mesh, orient, tanlat);
  double lat = 0, elon = 0;
  m.p.inverse(x - m.h + m.x11, y - m.h + m.y11, lat, elon);
  alat = static_cast<float>(lat);
  alon = static_cast<float>(360.0 - fmod360(elon + 360.0));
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
// Lambert map rows from the square cells of the Lambert entries.
float lambert_row(float y, double ratio) { return static_cast<float>(1.0 + (y - 1.0) / ratio); }

}  // namespace

void W3FB04(float alat, float& alon, float mesh, float orient, float lat11, float lon11,
            float tanlat, std::string_view code, float& x, float& y) {
  switch (map_code(code)) {
    case MapCode::PolarStereo:
      W3FBA4(alat, alon, mesh, orient, tanlat, x, y);
      break;
    case MapCode::LatLon:
      W3FBB4(alat, alon, mesh, orient, tanlat, x, y);
      break;
    case MapCode::Lambert:
      W3FBC4(alat, alon, lat11, lon11, mesh, orient, tanlat, x, y);
      y = lambert_row(y, lambert_row_ratio());
      break;
    case MapCode::Mercator: {
      // Zero-based like the latitude-longitude map: the grid readers give a
      // Mercator grid the pole position 1, and every caller adds it.
      float lat = alat;
      GDSWIZ01QDX(GDSBLK.IGDS, -1, x, y, lat, alon);
      x -= 1.0f;
      y -= 1.0f;
      break;
    }
    case MapCode::Unknown:
      break;
  }
}

void W3FB04N(const float* alat, const float* alon, int n, float mesh, float orient, float lat11,
             float lon11, float tanlat, std::string_view code, float* x, float* y) {
  if (n <= 0) return;
  const MapCode kind = map_code(code);
  // GDSWIZ00 converts each point of a list on its own: one call for the list
  // gives each point the answer of its own call.  Its trace writes per call,
  // so a traced run keeps the single calls.
  if (kind == MapCode::LatLon && !LNAVDBG) {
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
  // The Lambert map is set up once for the list: each point gets the answer
  // of its own W3FB04 call.
  if (kind == MapCode::Lambert) {
    const LambertMap m(lat11, lon11, mesh, orient, tanlat);
    const double ratio = lambert_row_ratio();
    for (int i = 0; i < n; ++i) {
      float l = alon[i];
      m.to_map(alat[i], l, x[i], y[i]);
      y[i] = lambert_row(y[i], ratio);
    }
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
  switch (map_code(code)) {
    case MapCode::PolarStereo:
      W3FBA5(x, y, mesh, orient, tanlat, alat, alon);
      break;
    case MapCode::LatLon:
      W3FBB5(x, y, mesh, orient, tanlat, alat, alon);
      break;
    case MapCode::Lambert: {
      int ierr = 0;
      W3FBC5(x, static_cast<float>(1.0 + (y - 1.0) * lambert_row_ratio()), lat11, lon11, mesh, orient, tanlat,
             alat, alon, ierr);
      break;
    }
    case MapCode::Mercator: {
      float xx = x + 1.0f, yy = y + 1.0f;
      GDSWIZ01QDX(GDSBLK.IGDS, 1, xx, yy, alat, alon);
      break;
    }
    case MapCode::Unknown:
      break;
  }
}

}  // namespace zv

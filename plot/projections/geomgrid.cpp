// Map-geometry grids of a grid known only by its description.
#include "plot/projections/geomgrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/earth.h"
#include "common/gdsblk.h"
#include "common/gdssteps.h"
#include "common/cstmap.h"
#include "common/gridnav.h"
#include "common/gridprojection.h"
#include "common/longitude.h"
#include "common/navflags.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/text.h"
#include "common/words.h"
#include "plot/projections/gdswiz.h"

namespace zv {

namespace {

constexpr double kDtr = 0.017453292519943295;

// Coriolis parameter, blended toward the 10-degree value near the equator
// so that it never vanishes (the geostrophic wind divides by it).
float coriolis(double lat) {
  static const float f10 = static_cast<float>(coriolis_parameter(10.0));
  float f = static_cast<float>(coriolis_parameter(lat));
  if (std::fabs(f) < f10) f = f >= 0 ? (f + f10) / 2 : (f - f10) / 2;
  return f;
}

// Navigation latitude and longitude (east) of every point of the window,
// in window order (columns fastest).
void window_navigation(Gds& k, int nxg, int nyg, std::vector<float>& lat, std::vector<float>& lon) {
  const std::size_t n = static_cast<std::size_t>(nxg) * static_cast<std::size_t>(nyg);
  std::vector<float> x(n), y(n), c(n), s(n);
  lat.assign(n, NAV_FILL);
  lon.assign(n, NAV_FILL);
  // A cylindrical equidistant grid is navigated from 0 (a GEMPAK one, and
  // a processed data file's latitude-longitude grid): its grid coordinates
  // are one below the point numbers.
  const bool from_zero = FILVER.LGEMLL || (k[0] == 0 && !FILVER.LGEMFIL);
  float shift_x = from_zero ? 1.0f : 0.0f, shift_y = shift_x;
  // The spherical polar stereographic navigation of the file's own grid
  // takes coordinates relative to the pole.
  if (k[0] == 5 && (k[5] / 64) % 2 == 0 && !CSTMAP.LCSTMAP) {
    int count = 0;
    GDSWIZ05QDX(k, -1, 0, shift_x, shift_y, count, nullptr, nullptr);
  }
  for (int j = 0; j < nyg; ++j)
    for (int i = 0; i < nxg; ++i) {
      const std::size_t p = static_cast<std::size_t>(j) * nxg + i;
      x[p] = static_cast<float>(GRIDNAV.IDX1 + i) - shift_x;
      y[p] = static_cast<float>(GRIDNAV.IDY1 + j) - shift_y;
    }
  int nret = 0;
  GDSWIZ(k, 1, static_cast<int>(n), NAV_FILL, x.data(), y.data(), lon.data(), lat.data(), nret, 0,
         c.data(), s.data());
}

}  // namespace

float grid_rotation(const int* k, float lon_east) {
  if (k[0] != 3 && k[0] != 5) return 0.0f;
  Gds g{};
  std::copy_n(k, g.size(), g.begin());
  const ProjDesc d = k[0] == 5 ? polar_grid_desc(g) : lambert_turn_desc(g);
  return static_cast<float>(Projection(d).north_offset(lon_east));
}

void MKLTLNGMPK(std::string_view name8, float* result, int nx, int ny, int npts, int& status) {
  if (g_trace)
    logline("MKLTLNGMPK start " + std::to_string(nx) + " " + std::to_string(ny) + " " + std::to_string(npts));
  status = 0;
  auto done = [] {
    if (g_trace) logline("MKLTLNGMPK end");
  };
  const std::string_view name = rtrim(name8);
  const GridNavBlock& g = GRIDNAV;
  const int nxg = g.IDX2 - g.IDX1 + 1, nyg = g.IDY2 - g.IDY1 + 1;
  const bool known = name == Word("ALAT") || name == Word("ALON") || name == Word("FFFF") || name == Word("DMAP") ||
                     name == Word("EDIR") || name == Word("MSG0") || name == Word("MSG1") || name == Word("GRDX") ||
                     name == Word("GRDY");
  if (!known || result == nullptr || nx <= 0 || ny <= 0 || nxg <= 0 || nyg <= 0) {
    status = 1;
    return done();
  }
  Gds k = GDSBLK.IGDS;
  const std::size_t nw = static_cast<std::size_t>(nxg) * static_cast<std::size_t>(nyg);
  std::vector<float> lat, lon;
  window_navigation(k, nxg, nyg, lat, lon);
  std::vector<float> w(nw, 0.0f);
  const std::string_view proj = g.IPJTYP.view();

  if (name == Word("ALAT") || name == Word("ALON")) {
    logline(" CALCULATING GRID POINT LATS/LONS ");
    for (std::size_t p = 0; p < nw; ++p) {
      if (name == Word("ALAT")) w[p] = lat[p];
      // East-positive from -180 to 180 on every projection, as a processed
      // data file stores them (the Lambert navigation answers west-positive
      // longitudes); the fetch turns them to the user's polarity as it
      // turns a stored grid.
      else if (lon[p] == NAV_FILL) w[p] = lon[p];
      else w[p] = static_cast<float>(std::remainder(k[0] == 3 ? -lon[p] : lon[p], 360.0));
    }
  } else if (name == Word("FFFF") || name == Word("DMAP")) {
    logline(" CALCULATING GRID POINT DMAP/FFFF");
    // GMESHL is the thinned mesh; the latitude-longitude distances come
    // from the description's longitude step, scaled by the thinning.
    const double thin = std::max(1, GRDSUB.ISBSKP);
    const double dxm = static_cast<double>(g.GMESHL) * 1000.0;
    double lat_step = 0, lon_step = 0;
    latlon_steps(k, lat_step, lon_step);
    const double h = south_pole_grid(k) ? -1.0 : 1.0;
    const double sinltn = std::sin(std::fabs(g.TRULAT) * kDtr);
    const bool lcc = proj == "NLCC", pst = proj == "NPST", cyl = proj == "MERC" || proj == "LTLN";
    // the cone the Lambert navigation places the grid on
    const Projection lambert(lcc ? lambert_turn_desc(k) : ProjDesc{});
    if (name == Word("DMAP") && !lcc && !pst && !cyl) {
      logline(" NO GRID DISTANCE FOR PROJECTION " + std::string(proj));
      status = 2;
      return done();
    }
    for (int j = 0; j < nyg; ++j)
      for (int i = 0; i < nxg; ++i) {
        const std::size_t p = static_cast<std::size_t>(j) * nxg + i;
        const double phi = lat[p];
        if (name == Word("FFFF")) {
          w[p] = coriolis(phi);
          continue;
        }
        double d = dxm;
        if (pst) {
          d = dxm * (1 + h * std::sin(phi * kDtr)) / (1 + sinltn);
        } else if (proj == "LTLN") {
          d = latlon_row_distance(lon_step * thin, phi);
        } else if (proj == "MERC" && k[0] == 1 && k[11] > 0) {
          // The column spacing the description holds (true at the equator).
          d = thin * k[11] * std::cos(phi * kDtr);
        } else if (cyl) {
          d = dxm * std::cos(phi * kDtr);
        } else {
          // The mesh, true on the cone's standard parallel, over the map
          // factor at the point.
          d = lambert.grid_distance(dxm, phi);
        }
        w[p] = static_cast<float>(d);
      }
    if (name == Word("FFFF")) logline(" WRITE FFFF");
  } else if (name == Word("EDIR")) {
    logline(" CALCULATING GRID POINT NORTH DIRECTION OFFSET");
    // The Lambert navigation answers west-positive longitudes.
    const float sgn = k[0] == 3 ? -1.0f : 1.0f;
    for (std::size_t p = 0; p < nw; ++p)
      w[p] = lon[p] == NAV_FILL ? 0.0f : grid_rotation(k.data(), sgn * lon[p]);
  } else if (name == Word("MSG0")) {
    std::fill(w.begin(), w.end(), 1.0f);
  } else if (name == Word("MSG1")) {
    // The complement of "MSG0", which is 1 everywhere.
    std::fill(w.begin(), w.end(), 0.0f);
  } else {
    const bool x = name == Word("GRDX");
    logline(x ? " CALCULATING GRID POINT X DIRECTION" : " CALCULATING GRID POINT Y DIRECTION");
    for (int j = 0; j < nyg; ++j)
      for (int i = 0; i < nxg; ++i)
        w[static_cast<std::size_t>(j) * nxg + i] = static_cast<float>(x ? i + 1 : j + 1);
  }

  // The thinned sub-area, packed rows nx apart.
  const int step = std::max(1, GRDSUB.ISBSKP);
  const int i1 = GRDSUB.IXSQ - g.IDX1 + 1, i2 = GRDSUB.IXEQ - g.IDX1 + 1;
  const int j1 = GRDSUB.JYSQ - g.IDY1 + 1, j2 = GRDSUB.JYEQ - g.IDY1 + 1;
  int row = 0;
  for (int j = 1; j <= nyg && row < ny; j += step) {
    if (j < j1 || j > j2) continue;
    // (past the last column of a grid that goes round the earth, the first
    // ones again)
    int col = 0;
    for (int i = first_on_step(i1, step); i <= i2 && col < nx; i += step) {
      const int is = stored_column(i, nxg, CSTMAP.LCSTMAP ? 0 : GRDSUB.NTURN);
      if (is < 1) break;
      result[static_cast<std::size_t>(row) * nx + col] = w[static_cast<std::size_t>(j - 1) * nxg + (is - 1)];
      ++col;
    }
    ++row;
  }
  done();
}

}  // namespace zv

// Map-geometry grids: fetched at hour 0, then adjusted where the name asks;
// computed from the grid description for GEMPAK files.
#include "data/mpfltn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "common/cfgset.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "common/words.h"
#include "data/getit.h"

namespace zv {

namespace {

constexpr std::int16_t kGeometryHour = 0;

void fetch(std::string_view name, std::span<float> grid, int& status) {
  const bool said_before = AUTORUN.LCMDFAIL;
  const std::string reason_before = AUTORUN.REASON;
  GETIT(Chars<8>(name), grid, Name4(" SFC"), kGeometryHour, status);
  // Said for the batch caller when the command fails for want of it,
  // unless the fetch said why it read nothing (the run converted again
  // since it was opened, a grid file that cannot be read): that reason is
  // the true one and stays.
  if (status != 0) {
    AUTORUN.GEOMISS = std::string(trim(name));
    if (AUTORUN.LCMDFAIL && !(said_before && AUTORUN.REASON == reason_before)) return;
    note_failure_reason(no_geometry_reason(AUTORUN.GEOMISS, ""));
  }
}

// Files the program's GRIB2 converters write carry the grid letter Z: they
// store each point's own longitude, which takes no offset.
bool converted_file() { return GRIDHDR.IMODEL[3] == 'Z'; }

// Longitudes of the global latitude-longitude grids, brought to the map's
// convention (the file keeps them as its producer wrote them: the offsets
// of the older global files, none for the converted ones).
void adjust_longitudes(float* g, std::size_t n) {
  const auto& gds = GDSBLK.IGDS;
  // Points without a longitude (off the data where a custom map reaches
  // past it) keep the missing value exactly: neither turned nor offset.
  auto negate = [&] {
    for (std::size_t k = 0; k < n; ++k)
      if (std::fabs(g[k]) < 1.0e30f) g[k] = -g[k];
  };
  auto offsets = [&] {
    if (gds[0] != 0 || converted_file()) return;
    const float off = static_cast<float>(gds[8]) / 1000.0f;
    const int nx = gds[1], ny = gds[2];
    const int ver = FILVER.FILEVERSION;
    float add = 0;
    if (nx == 144 && ny == 73 && ver == 2) add = -off;
    else if (nx == 360 && ny == 181 && ver == 3) add = off;
    else if (nx == 720 && ny == 361 && ver == 3) add = 2 * off;
    else if (nx == 1440 && ny == 721 && ver == 3) add = off + 0.75f;
    else return;
    for (std::size_t k = 0; k < n; ++k)
      if (std::fabs(g[k]) < 1.0e30f) g[k] += add;
  };
  if (LWPOS) {
    if (WAFSFLG == 0) {
      negate();
      offsets();
    }
  } else if (WAFSFLG == 1) {
    negate();
  } else if (WAFSFLG == 0) {
    offsets();
  }
}

// The latitudes, longitudes and turn of an analysis of observations are
// navigated from its grid description rather than read back: the file
// codes each field by its steps from point to point in 180 levels, which
// blurs them by up to a degree where the steps are large (next to a pole,
// where neighbouring longitudes differ by up to 180 degrees; across the
// date line).  Fields brought onto a custom map keep the ones read through
// it.
bool observation_geometry(std::string_view name) {
  const int kind = GDSBLK.IGDS[0];
  return !CSTMAP.LCSTMAP && GRIDHDR.IMODEL == "OBSA" && (kind == 0 || kind == 3 || kind == 5) &&
         (name == Word("ALAT") || name == Word("ALON") || name == Word("EDIR"));
}

}  // namespace

void MPFLTN(std::span<float> out, std::string_view name8, int& status) {
  if (g_trace) logline("mpfltn start");
  status = 0;
  float* const grid = out.empty() ? nullptr : out.data();
  const std::string_view name = rtrim(name8);
  if (FILVER.LGEMFIL || observation_geometry(name)) {
    // GEMPAK files store no geometry grids, and an analysis of observations
    // stores its own blurred: they are computed from the grid description
    // over the thinned sub-area.
    int cols = 0, rows = 0;
    getit_window(cols, rows);
    const int npts = GDSBLK.IGDS[1] * GDSBLK.IGDS[2];
    if (grid != nullptr && name.size() == 4 &&
        (cols < 1 || rows < 1 || static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) > out.size())) {
      logline("MPFLTN: " + std::string(name) + " - THE WINDOW OF " + std::to_string(cols) + " X " +
              std::to_string(rows) + " DOES NOT FIT THE BUFFER OF " + std::to_string(out.size()) + ": REFUSED");
      status = 1;
    } else if (grid != nullptr && name.size() == 4) {
      status = g_data_hooks.geometry_grid(pad(name, 8), grid, cols, rows, npts);
    }
    // The longitude polarity of the settings, as for the stored grids.
    if (status == 0 && grid != nullptr && name == Word("ALON") && LWPOS) {
      const std::size_t n = static_cast<std::size_t>(std::max(cols, 0)) * static_cast<std::size_t>(std::max(rows, 0));
      for (std::size_t k = 0; k < n; ++k)
        if (std::fabs(grid[k]) < 1.0e30f) grid[k] = -grid[k];  // the fill stays
    }
    if (g_trace) logline("mpfltn end");
    return;
  }
  GridNavBlock& nav = GRIDNAV;
  nav.GDYMAP = (nav.IPJTYP == "MERC" || nav.IPJTYP == "LTLN")
                   ? static_cast<float>(GRDSUB.ISBSKP) * nav.DMESHL * 1000.0f
                   : 0.0f;
  // The whole working grid is adjusted (never more than the buffer holds).
  const int nx = std::max<int>(GRIDHDR.NX, 0), ny = std::max<int>(GRIDHDR.NY, 0);
  const std::size_t n = std::min(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), out.size());
  if (grid == nullptr || name.size() != 4) {
    if (g_trace) logline("mpfltn end");
    return;
  }
  if (name == Word("ALAT") || name == Word("FFFF") || name == Word("EDIR")) {
    fetch(name, out, status);
  } else if (name == Word("ALON")) {
    fetch(name, out, status);
    if (status == 0) adjust_longitudes(grid, n);
  } else if (name == Word("DMAP")) {
    fetch(name, out, status);
    const int f = GRDSUB.ISBSKP;
    if (status == 0 && f != 1)
      for (std::size_t k = 0; k < n; ++k) grid[k] *= static_cast<float>(f);
  } else if (name == Word("MSG0")) {
    fetch(name, out, status);
    if (status != 0) std::fill(grid, grid + n, 1.0f);
  } else if (name == Word("MSG1")) {
    // Without a stored "MSG1" the mask is the complement of "MSG0", which
    // is then 1 everywhere: 0 everywhere.
    fetch(name, out, status);
    if (status != 0) std::fill(grid, grid + n, 0.0f);
  } else if (name == "CSLT") {
    // The cosine of the stored latitudes.
    fetch("ALAT", out, status);
    if (status == 0)
      for (std::size_t k = 0; k < n; ++k)
        grid[k] = static_cast<float>(std::cos(static_cast<double>(grid[k]) * 0.017453292519943295));
  } else if (name == Word("GRDX") || name == Word("GRDY")) {
    if (CSTMAP.LCSTMAP) {
      const bool x = name == Word("GRDX");
      for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
          const std::size_t k = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + (i - 1);
          if (k < n) grid[k] = static_cast<float>(x ? i : j);
        }
    } else {
      fetch(name, out, status);
    }
  }
  if (g_trace) logline("mpfltn end");
}

void MPFLTN(float* grid, std::string_view name, int& status) {
  // A buffer the caller sized for what GETIT delivers now.
  int nx = 0, ny = 0;
  getit_window(nx, ny);
  std::size_t n = nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  if (CSTMAP.LCSTMAP && !FILVER.LGEMFIL) {
    const Gds& gu = GDSBLK.IGDSUS;
    n = gu[1] > 0 && gu[2] > 0 ? static_cast<std::size_t>(gu[1]) * static_cast<std::size_t>(gu[2]) : 0;
    // The column and row numbers of a custom map cover the working grid.
    if (GRIDHDR.NX > 0 && GRIDHDR.NY > 0)
      n = std::max(n, static_cast<std::size_t>(GRIDHDR.NX) * static_cast<std::size_t>(GRIDHDR.NY));
  }
  MPFLTN(grid == nullptr ? std::span<float>() : std::span<float>(grid, n), name, status);
}

}  // namespace zv

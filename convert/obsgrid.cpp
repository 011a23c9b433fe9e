// OBS2QDX's grids and its observation file read back.
#include "convert/obsgrid.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/gdscheck.h"
#include "common/grdfile.h"
#include "common/customgrid.h"
#include "common/gridprojection.h"
#include "common/longitude.h"
#include "convert/gribconv.h"
#include "data/qdxwriter.h"
#include "data/w3fi71.h"

namespace zv::obsgrid {

// Fills the point positions; "" or what is wrong.
std::string place(Grid& g) {
  const std::size_t n = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
  g.lat.assign(n, 0.0f);
  g.lon.assign(n, 0.0f);
  if (g.latlon) {
    for (int j = 0; j < g.ny; ++j)
      for (int i = 0; i < g.nx; ++i) {
        const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(i);
        g.lat[k] = static_cast<float>(g.south + j * g.dlat);
        double lo = g.west + i * g.dlon;
        lo = fmod360(lo + 540.0) - 180.0;
        g.lon[k] = static_cast<float>(lo);
      }
    g.dx_km = g.dlat * 111.2;
    return {};
  }
  // Projected grids: a description whose map does not come back onto its
  // own first point is refused.
  const GridMap map(g.kgds);
  if (!map.usable()) return "the grid's navigation fails at some of its points";
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(i);
      double la = 0, lo = 0;
      map.to_earth(i + 1, j + 1, la, lo);
      if (!std::isfinite(la) || !std::isfinite(lo)) return "the grid's navigation fails at some of its points";
      g.lat[k] = static_cast<float>(la);
      g.lon[k] = static_cast<float>(lo);
    }
  double px = 0, py = 0;
  if (!map.to_grid(g.lat[0], g.lon[0], px, py) || std::fabs(px - 1.0) > 0.01 || std::fabs(py - 1.0) > 0.01)
    return "the grid's navigation does not come back to its first point";
  g.dx_km = g.kgds[7] / 1000.0;
  return {};
}

// The grid's longitudes as the data file keeps them: each one within 180
// degrees of the one before it in the order the file codes them (along the
// rows from the west, each row's first point after the first point of the
// row before).  The file codes a field by its steps from point to point,
// so a jump of 360 degrees at the date line would widen every step's
// coding and blur every longitude of the grid; a grid that holds the date
// line keeps it as 180 to 200 east, say, rather than -180 to -160.
std::vector<float> coded_longitudes(const Grid& g) {
  std::vector<float> out(g.lon.size());
  const std::size_t nx = static_cast<std::size_t>(std::max(g.nx, 1));
  for (std::size_t k = 0; k < g.lon.size(); ++k) {
    double lo = g.lon[k];
    if (k > 0) {
      const double prev = out[k % nx == 0 ? k - nx : k - 1];
      lo = prev + std::remainder(lo - prev, 360.0);
    }
    out[k] = static_cast<float>(lo);
  }
  return out;
}

namespace {

Grid latlon_grid(double south, double west, double north, double east, double mesh) {
  Grid g;
  g.latlon = true;
  g.nx = static_cast<int>(std::lround((east - west) / mesh)) + 1;
  g.ny = static_cast<int>(std::lround((north - south) / mesh)) + 1;
  g.south = south;
  g.west = west;
  g.dlat = g.dlon = mesh;
  g.kgds = qdxw::gds_latlon(g.nx, g.ny, static_cast<int>(std::lround(south * 1000)),
                            static_cast<int>(std::lround(west * 1000)), static_cast<int>(std::lround(mesh * 1000)), 0);
  return g;
}

}  // namespace

// NCEP grid number; "" or what is wrong.  The grid is the one of the
// program's catalogue of numbered grids (W3FI71), in the form the QDX
// header takes: longitudes east of Greenwich from 0 to 360, a latitude-
// longitude grid's rows from the south.
std::string nws_grid(int number, Grid& g) {
  static constexpr int kTaken[] = {2, 3, 4, 211, 212, 215, 218};
  Gds w{};
  int ierr = 1;
  if (std::find(std::begin(kTaken), std::end(kTaken), number) != std::end(kTaken)) {
    const Gds keep = GDSBLK.IGDS;  // the catalogue sets the block; the converter keeps it as it was
    W3FI71(number, w, ierr);
    GDSBLK.IGDS = keep;
  }
  if (ierr != 0)
    return "NWS grid " + std::to_string(number) + " is not one OBS2QDX knows (2, 3, 4, 211, 212, 215, 218)";
  if (w[0] == 0) {
    const double la1 = w[3] / 1000.0, la2 = w[6] / 1000.0, west = w[4] / 1000.0, mesh = w[8] / 1000.0;
    g = latlon_grid(std::min(la1, la2), west, std::max(la1, la2), west + (w[1] - 1) * mesh, mesh);
  } else {
    g.kgds = w;
    for (const int k : {4, 6})
      if (g.kgds[static_cast<std::size_t>(k)] < 0) g.kgds[static_cast<std::size_t>(k)] += 360000;
    g.kgds[98] = 3;
    g.kgds[99] = 3;
    g.nx = g.kgds[1];
    g.ny = g.kgds[2];
  }
  g.what = "NWS grid " + std::to_string(number);
  return place(g);
}

// WAFS octant letters (left to right, bottom to top); "" or what is wrong.
std::string wafs_grid(std::string letters, Grid& g) {
  for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (letters.empty() || letters.size() > 8) return "give 1 to 8 WAFS octant letters (I to P)";
  double west = 0, span = 0, south = 0, north = 0;
  if (!gribconv::wafs_frame(letters, west, span, south, north))
    return "the octants " + letters + " do not make a rectangle of WAFS octants (I to P, left to right, bottom to top)";
  if (west > 180.0) west -= 360.0;
  g = latlon_grid(south, west, north, west + span, 1.25);
  g.what = "WAFS octants " + letters;
  return place(g);
}

namespace {

}  // namespace

// A custom grid description file; "" or what is wrong.  The file is read
// as the program reads it (common/grdfile.h).
std::string custom_grid(const std::string& path, const std::string& name, Grid& g) {
  GrdRecords v{};
  const GrdFault fault = read_grid_file(path, v);
  const std::string file = "the custom grid description " + name;
  const std::string at = file + ": its line " + std::to_string(fault.line) + " ";
  const std::string rule = " (each line holds one whole number)";
  using K = GrdFault::Kind;
  switch (fault.kind) {
    case K::None: break;
    case K::Missing:
    case K::Unreadable: return "cannot read " + file;
    case K::Short:
      return file + " holds " + std::to_string(fault.line) + " lines of numbers (" + std::to_string(GRD_RECORDS) +
             " are taken, one number a line)";
    case K::NotText: return at + "holds bytes that are not text" + rule;
    case K::Empty: return at + "is empty" + rule;
    case K::NotANumber: return at + "holds \"" + fault.word + "\", not one whole number" + rule;
    case K::OutOfRange: return at + "holds " + fault.word + ", out of range" + rule;
    case K::GridKind:
      return file + " is of kind " + std::to_string(fault.grid) +
             " (latitude-longitude 0, Lambert conformal 3 or polar stereographic 5 are taken)";
    case K::Size:
      return file + " gives " + std::to_string(fault.nx) + " by " + std::to_string(fault.ny) + " points (2 to " +
             std::to_string(GRD_MAX_SIDE) + " each way)";
  }
  for (int k = 0; k < 100; ++k) g.kgds[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)];
  g.nx = g.kgds[1];
  g.ny = g.kgds[2];
  if (const std::string e = custom_grid_navigable(g.kgds, name); !e.empty()) return e;
  // A description the program's readers would refuse is refused here, so
  // that no data file is written that cannot be opened.
  if (const std::string e = gds_navigation_problem(g.kgds); !e.empty())
    return "the custom grid description " + name + " cannot be navigated: " + e;
  if (g.kgds[0] == 0) {
    g.latlon = true;
    g.south = g.kgds[6] / 1000.0;
    g.west = g.kgds[4] / 1000.0;
    g.dlat = g.kgds[8] / 1000.0;
    g.dlon = g.kgds[9] / 1000.0;
    g.kgds[98] = 0;
    g.kgds[99] = 3;
  }
  g.what = "custom grid " + name;
  return place(g);
}

// ---- the observation file read back -------------------------------------------

namespace {

float col_value(const std::string& line, std::size_t at, std::size_t width) {
  if (line.size() < at + 1) return -9999.0f;
  const std::string s = line.substr(at, width);
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  return end == s.c_str() ? -9999.0f : v;
}

}  // namespace

// The surface reports and the mandatory levels of the upper-air reports of
// an observation file's text (the layout of data/obsencoder.h).
void read_observation_file(const std::string& text, std::vector<SurfaceOb>& sfc, std::vector<UpperOb>& upper) {
  std::istringstream in(text);
  std::string a, b;
  while (std::getline(in, a)) {
    if (a.size() > 5 && a.substr(1, 4) == "****") break;
    if (!std::getline(in, b)) return;
    SurfaceOb o;
    o.id = a.size() >= 5 ? a.substr(1, 4) : a;
    float v[15];
    for (int k = 0; k < 7; ++k) v[k] = col_value(a, 11 + 9 * static_cast<std::size_t>(k), 9);
    for (int k = 0; k < 8; ++k) v[7 + k] = col_value(b, 2 + 9 * static_cast<std::size_t>(k), 9);
    if (v[0] < -90.5f || v[0] > 90.5f || v[1] < -360.5f || v[1] > 360.5f) continue;
    o.lat = v[0];
    o.lon = -v[1];
    o.t = v[3];
    o.td = v[4];
    // sea-level pressure as its last three digits in tenths of hPa
    if (v[7] >= 0 && v[7] <= 999) o.slp = v[7] < 500 ? 1000.0f + v[7] / 10.0f : 900.0f + v[7] / 10.0f;
    o.dir = v[8];
    o.spd = v[9];
    sfc.push_back(o);
  }
  std::string line;
  UpperOb* cur = nullptr;
  bool in_ttaa = false;
  long remaining = 0;
  while (std::getline(in, line)) {
    if (line.find("FOUND") == 1) {
      upper.push_back({});
      cur = &upper.back();
      std::string msg;
      while (std::getline(in, msg) && msg.find("MESSAGE") == std::string::npos) {
      }
      std::string st, placeline;
      if (!std::getline(in, st) || !std::getline(in, placeline)) break;
      cur->id = st.size() >= 5 ? st.substr(1, 4) : st;
      cur->lat = col_value(placeline, 2, 10);
      cur->lon = -col_value(placeline, 12, 10);
      remaining = 0;
      continue;
    }
    if (!cur) continue;
    if (remaining == 0) {
      // a part's name line, then its count
      std::string count;
      if (!std::getline(in, count)) break;
      in_ttaa = line.find("TTAA") != std::string::npos;
      remaining = static_cast<long>(col_value(count, 1, 11));
      if (remaining < 0 || remaining > 500) remaining = 0;
      continue;
    }
    --remaining;
    if (!in_ttaa || col_value(line, 1, 3) != 32.0f) continue;
    LevelOb l;
    l.p = col_value(line, 7, 9);
    l.z = col_value(line, 16, 9);
    l.t = col_value(line, 25, 9);
    l.td = col_value(line, 34, 9);
    l.dir = col_value(line, 43, 9);
    l.spd = col_value(line, 52, 9);
    cur->levels.push_back(l);
  }
  // stations with a usable place only
  std::erase_if(upper, [](const UpperOb& u) { return u.lat < -90.5f || u.lat > 90.5f || u.levels.empty(); });
}

}  // namespace zv::obsgrid

// fieldpair: one analytic 500 hPa height field on a latitude-longitude grid,
// written twice: as a QDX version 3 file with its inventory (the program's
// own format) and as a GrADS data set (a descriptor file and a plain binary
// file), so the same field can be drawn by both programs.
//
//   fieldpair NX NY STEP DIR
//
// The grid covers 140W..(140W + (NX-1)*STEP) and 15N..(15N + (NY-1)*STEP),
// STEP in degrees (1 for 91 x 51, 0.25 for 361 x 201 over the same area);
// a grid that goes round the earth ((NX-1)*STEP of 359 degrees or more)
// starts at 90S 0E (3600 x 1801 at 0.1 degree: the whole globe).
// Written: DIR/MODEL/26121200.LL3 with its inventory and grid file under
// DIR/MODEL/MODEL/2026-12-12-00/, and DIR/grads/z500.ctl + z500.dat.
// The field: heights falling poleward, a long wave and a closed low near
// 50N 100W (values in metres, float32, rows from south to north).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/endian.h"
#include "data/qdxwriter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLat0 = 15.0, kLon0 = -140.0;

// The first point's latitude and longitude (east positive) of a grid.
void origin(int nx, double step, double& lat0, double& lon0) {
  const bool global = (nx - 1) * step >= 359.0;
  lat0 = global ? -90.0 : kLat0;
  lon0 = global ? 0.0 : kLon0;
}

double height(double lat, double lon) {
  const double rad = kPi / 180.0;
  const double low = std::exp(-((lat - 50.0) * (lat - 50.0) + (lon + 100.0) * (lon + 100.0)) / 120.0);
  return 5880.0 - 9.0 * (lat - kLat0) + 90.0 * std::sin(4.0 * (lon - kLon0) * rad) * std::cos((lat - 40.0) * 2.0 * rad) -
         220.0 * low;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: fieldpair NX NY STEP-DEGREES FOLDER\n");
    return 2;
  }
  const int nx = std::atoi(argv[1]), ny = std::atoi(argv[2]);
  const double step = std::atof(argv[3]);
  const std::string dir = argv[4];
  // The QDX window fields are 16 bits; the grid description holds
  // millidegrees.
  if (nx < 2 || ny < 2 || nx > 32767 || ny > 32767 || !(step >= 0.001 && step <= 10.0)) {
    std::fprintf(stderr, "fieldpair: NX and NY must be 2..32767 and STEP 0.001..10 degrees\n");
    return 2;
  }
  double lat0 = 0, lon0 = 0;
  origin(nx, step, lat0, lon0);
  std::vector<float> z(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      z[static_cast<std::size_t>(j) * nx + i] = static_cast<float>(height(lat0 + j * step, lon0 + i * step));

  // QDX: the window is the whole grid; longitudes east positive 0..360.
  const int mdeg = static_cast<int>(std::lround(step * 1000.0));
  const int lat1 = static_cast<int>(std::lround(lat0 * 1000.0));
  const int lon1 = static_cast<int>(std::lround(std::fmod(lon0 + 360.0, 360.0) * 1000.0));
  zv::qdxw::FileLayout layout;
  layout.model = "LLZG";  // grid letter G: a latitude-longitude grid in GRID.DAT
  layout.version = 3;
  layout.ixe = nx;
  layout.jye = ny;
  // Latitude-longitude descriptions of processed files carry the base point
  // in elements 5 (longitude) and 7 (latitude): one grid step south-west of
  // the first point, since navigation puts grid column i and row j at i and j
  // steps from it.  Element 4 holds the northern latitude.
  // A grid from the south pole has no point south of its first: its
  // description is that of the other global files (tools/qdxlatlon.h).
  layout.gds = zv::qdxw::gds_latlon(nx, ny, lat1, lon1, mdeg, 3);
  if (lat0 > -90.0) {
    layout.gds[3] = lat1 + (ny - 1) * mdeg;
    layout.gds[4] = lon1 - mdeg;
    layout.gds[6] = lat1 - mdeg;
  }
  layout.data_path = dir + "/MODEL/26121200.LL3";
  layout.inv_dir = dir + "/MODEL/MODEL/2026-12-12-00";
  layout.inv_name = "LL3.INV";
  layout.grid_prefix = "LL3";
  // The program sets its map from the latitudes and longitudes of the grid
  // points, which every file carries as ALAT and ALON at the surface.
  std::vector<float> alat(z.size()), alon(z.size());
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      alat[static_cast<std::size_t>(j) * nx + i] = static_cast<float>(lat0 + j * step);
      alon[static_cast<std::size_t>(j) * nx + i] = static_cast<float>(lon0 + i * step);
    }
  const std::vector<zv::qdxw::Field> fields{
      {"ALAT", " SFC", 0, alat}, {"ALON", " SFC", 0, alon}, {"HGHT", " 500", 0, z}};
  const std::string err = zv::qdxw::write(layout, fields);
  if (!err.empty()) {
    std::fprintf(stderr, "fieldpair: %s\n", err.c_str());
    return 1;
  }

  // GrADS: descriptor and little-endian float32 data, x fastest, south first.
  const std::string gdir = dir + "/grads";
  std::filesystem::create_directories(gdir);
  {
    std::vector<unsigned char> raw(z.size() * 4);
    for (std::size_t k = 0; k < z.size(); ++k) zv::le::put_f32(raw.data() + 4 * k, z[k]);
    std::ofstream o(gdir + "/z500.dat", std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    if (!o) {
      std::fprintf(stderr, "fieldpair: cannot write %s/z500.dat\n", gdir.c_str());
      return 1;
    }
  }
  std::ofstream c(gdir + "/z500.ctl", std::ios::trunc);
  c << "DSET ^z500.dat\n"
    << "OPTIONS little_endian\n"
    << "UNDEF -9.99e8\n"
    << "XDEF " << nx << " LINEAR " << lon0 << " " << step << "\n"
    << "YDEF " << ny << " LINEAR " << lat0 << " " << step << "\n"
    << "ZDEF 1 LEVELS 500\n"
    << "TDEF 1 LINEAR 00Z12DEC2026 6hr\n"
    << "VARS 1\n"
    << "z 0 99 500 hPa height (m)\n"
    << "ENDVARS\n";
  if (!c) {
    std::fprintf(stderr, "fieldpair: cannot write %s/z500.ctl\n", gdir.c_str());
    return 1;
  }
  std::printf("fieldpair: %d x %d, %g degrees: %s and %s/z500.ctl\n", nx, ny, step, layout.data_path.c_str(),
              gdir.c_str());
  return 0;
}

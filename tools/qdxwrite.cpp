// qdxwrite: writes QDX version 3/4 files with their inventories.
//
//   qdxwrite sample DIR   the sample model run into the program folder DIR:
//                         DIR/MODEL/26121200.SYN (the processed-data folder of
//                         the default settings is MODEL\), its inventory and
//                         grid files in DIR/MODEL/MODEL/2026-12-12-00/, and
//                         DIR/DEMO.ARGS with the argument that opens it.
//
//   qdxwrite convective DIR
//                         the convective sample run (tools/qdxconvect.h)
//                         beside it: DIR/MODEL/26121200.CNV, its inventory
//                         and grid file in DIR/MODEL/MODEL/2026-12-12-00/.
//
//   qdxwrite latlon DIR NX NY STEP
//                         a latitude-longitude file of NX x NY points STEP
//                         degrees apart (global when it spans 360 degrees,
//                         else from 10N 130W) with ALAT, ALON, HGHT 500 and
//                         TEMP 500 at hour 0 into the processed-data folder
//                         DIR: DIR/26121200.L<NX> and its inventory and grid
//                         file in DIR/MODEL/2026-12-12-00/.  Prints the name
//                         to give to OPEN.
//
//   qdxwrite global DIR   the analytic global run (tools/qdxglobal.h: 1-degree
//                         columns from 0E, eleven pressure levels) into the
//                         program folder DIR: DIR/MODEL/26121200.GLB, its
//                         inventory and grid file in DIR/MODEL/MODEL/2026-12-12-00/,
//                         and its eleven levels as the sections' preset level
//                         list (DIR/USER/INITGRID.SPC).
//   qdxwrite global DIR LAT1 LON1 NX NY STEP EXT [LAST-HOUR HOUR-STEP [LAST2 STEP2]]
//                         the same fields on NX x NY points STEP degrees
//                         apart from LAT1 LON1 (east positive: 230 for a
//                         grid that begins at 130W in 0-360 longitudes), in
//                         DIR/MODEL/26121200.EXT, at hours 0 to LAST-HOUR
//                         every HOUR-STEP (hour 0 alone without them), then
//                         every STEP2 to LAST2 when they are given (a run
//                         every 3 hours to 48 and every 6 to 120: 48 3 120
//                         6), with the pressure at the ground (PRES SFC)
//                         beside them.
//                         Options after these: LEVELS=P1,P2,... the pressure
//                         levels (whole hPa, from the bottom) in place of the
//                         eleven; MOIST the moist run (tools/qdxglobal.h:
//                         a warmer, less stable temperature and a dew point).
//                         The sections' preset level list (USER/INITGRID.SPC)
//                         is the run's levels from 1000 to 100 hPa, those
//                         every 50 hPa of more than 19.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "tools/qdxconvect.h"
#include "tools/qdxglobal.h"
#include "tools/qdxlatlon.h"
#include "tools/qdxsample.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: qdxwrite sample PROGRAM-FOLDER\n"
               "       qdxwrite convective PROGRAM-FOLDER\n"
               "       qdxwrite latlon DATA-FOLDER NX NY STEP-DEGREES\n"
               "       qdxwrite global PROGRAM-FOLDER [LAT1 LON1 NX NY STEP EXT [LAST-HOUR HOUR-STEP [LAST2 STEP2]]\n"
               "                [LEVELS=P1,P2,... (whole hPa, from the bottom)] [MOIST]]\n");
  return 2;
}

int write_or_fail(const zv::qdxw::FileLayout& layout, const std::vector<zv::qdxw::Field>& fields) {
  const std::string err = zv::qdxw::write(layout, fields);
  if (!err.empty()) {
    std::fprintf(stderr, "qdxwrite: %s\n", err.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// The options of a regional run (LEVELS=..., MOIST) at the end of the
// arguments: taken into the grid and off the count; false when one is
// malformed.
bool run_options(int& argc, char** argv, zv::qdxglobal::Grid& g) {
  while (argc > 9) {
    const std::string a = argv[argc - 1];
    if (a == "MOIST") {
      g.moist = true;
    } else if (a.rfind("LEVELS=", 0) == 0) {
      std::vector<int> p;
      std::size_t at = 7;
      while (at <= a.size()) {
        const std::size_t comma = std::min(a.find(',', at), a.size());
        const std::string one = a.substr(at, comma - at);
        char* end = nullptr;
        const long v = std::strtol(one.c_str(), &end, 10);
        if (one.empty() || *end != '\0' || v < 1 || v > 1100 || (!p.empty() && v >= p.back())) return false;
        p.push_back(static_cast<int>(v));
        at = comma + 1;
      }
      if (p.size() < 2 || p.size() > 100) return false;
      g.pressures = std::move(p);
    } else {
      return true;
    }
    --argc;
  }
  return true;
}

// The analytic run on a part of the globe: "LAT1 LON1 NX NY STEP EXT" and
// optionally "LAST-HOUR HOUR-STEP" (hours 0 to LAST every STEP) and after
// them "LAST2 STEP2" (then every STEP2 to LAST2).
bool regional_grid(int argc, char** argv, zv::qdxglobal::Grid& g) {
  if (argc != 9 && argc != 11 && argc != 13) return false;
  g.lat1 = std::atof(argv[3]);
  g.lon1 = std::atof(argv[4]);
  g.nx = std::atoi(argv[5]);
  g.ny = std::atoi(argv[6]);
  g.step = std::atof(argv[7]);
  g.ext = argv[8];
  g.surface = true;
  const bool fits = g.nx >= 2 && g.ny >= 2 && g.nx <= 4000 && g.ny <= 2000 && g.step > 0.0 &&
                    g.lat1 >= -90.0 && g.lat1 + (g.ny - 1) * g.step <= 90.0 && std::fabs(g.lon1) <= 360.0 &&
                    g.ext.size() == 3;
  if (!fits) return false;
  if (argc >= 11) {
    const int last = std::atoi(argv[9]), step = std::atoi(argv[10]);
    if (last < 0 || last > 999 || step < 1) return false;
    g.hours.clear();
    for (int h = 0; h <= last; h += step) g.hours.push_back(h);
    if (argc == 13) {
      const int last2 = std::atoi(argv[11]), step2 = std::atoi(argv[12]);
      if (last2 < last || last2 > 999 || step2 < 1) return false;
      for (int h = g.hours.back() + step2; h <= last2; h += step2) g.hours.push_back(h);
    }
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string what = argv[1];
  const std::string dir = argv[2];
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  if (what == "latlon") {
    if (argc != 6) return usage();
    const int nx = std::atoi(argv[3]), ny = std::atoi(argv[4]);
    const double step = std::atof(argv[5]);
    if (nx < 2 || ny < 2 || nx > 32767 || ny > 32767 || !(step > 0.0) || (ny - 1) * step > 180.0) {
      std::fprintf(stderr, "qdxwrite: NX, NY must be 2..32767 and the rows must fit in 180 degrees\n");
      return 2;
    }
    const zv::qdxlatlon::Grid g = zv::qdxlatlon::grid(nx, ny, step);
    zv::qdxlatlon::make(g, dir, layout, fields);
    if (const int rc = write_or_fail(layout, fields); rc != 0) return rc;
    std::printf("%s\n", zv::qdxlatlon::file_name(g).c_str());
    return 0;
  }
  if (what == "global") {
    zv::qdxglobal::Grid g;
    if (argc != 3 && (!run_options(argc, argv, g) || !regional_grid(argc, argv, g))) return usage();
    zv::qdxglobal::make(dir + "/MODEL", g, layout, fields);
    if (const int rc = write_or_fail(layout, fields); rc != 0) return rc;
    std::ofstream spc(dir + "/USER/INITGRID.SPC", std::ios::trunc);
    // (a run of several hours: the preset hours 0 to 24 every 6 of the
    // default settings)
    spc << zv::qdxglobal::level_list_text(zv::qdxglobal::level_codes(g), g.hours.size() > 1);
    if (!spc.flush()) {
      std::fprintf(stderr, "qdxwrite: cannot write %s/USER/INITGRID.SPC\n", dir.c_str());
      return 1;
    }
    std::printf("qdxwrite: global run %s (%zu fields)\n", layout.data_path.c_str(), fields.size());
    return 0;
  }
  if (what == "convective") {
    zv::qdxconvect::make(dir, layout, fields);
    if (const int rc = write_or_fail(layout, fields); rc != 0) return rc;
    std::printf("qdxwrite: convective run %s (%zu fields)\n", layout.data_path.c_str(), fields.size());
    return 0;
  }
  if (what != "sample") return usage();
  zv::qdxsample::make(dir, layout, fields);
  if (const int rc = write_or_fail(layout, fields); rc != 0) return rc;
  std::ofstream args(dir + "/DEMO.ARGS", std::ios::trunc);
  args << "26121200.SYN\n";
  std::printf("qdxwrite: sample run %s (%zu fields)\n", layout.data_path.c_str(), fields.size());
  return 0;
}

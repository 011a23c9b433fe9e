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
               "       qdxwrite global PROGRAM-FOLDER\n");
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
    zv::qdxglobal::make(dir + "/MODEL", zv::qdxglobal::Grid{}, layout, fields);
    if (const int rc = write_or_fail(layout, fields); rc != 0) return rc;
    std::ofstream spc(dir + "/USER/INITGRID.SPC", std::ios::trunc);
    spc << zv::qdxglobal::LEVEL_LIST;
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

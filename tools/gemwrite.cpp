// gemwrite: writes a GEMPAK grid file (a data-management file) from GRIB
// edition 2 messages, one grid of packing type 5 per field, for test
// fixtures, fuzzing seeds and benchmarks.
//
//   gemwrite [options] OUT.grd MESSAGES.grib2...
//     --big            integers and reals in big-endian byte order
//     --mtype N        machine type written in word 26 (default 11)
//     --imiss N        integer missing value of the file (default -9999)
//     --rmiss X        real missing value of the file (default -9999.0)
//     --power N        power-of-ten scaling of every grid record (default 0)
//     --missing X      missing value of every grid record (default -9999.0)
//     --parm NAME      parameter name prefix (default "G"; grids are NAME001, ...)
//
// Grid identity: time 1 from section 1 (its reference time, forecast hour
// 0), level 0, coordinate
// 0 (NONE), parameter prefix plus the field number.
//
//   gemwrite --from-qdx [--grib2] RUN OUT.gem
// copies a QDX run (its data file RUN, opened as the program opens it, from
// the program folder the tool runs in) into a GEMPAK grid file: every field
// under the identity the GEMPAK fetch asks for, GRIB-style packing of 16
// bits, or with --grib2 each grid a GRIB2 field of 16-bit simple packing.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "data/grdopn.h"
#include "gempak/gemwriter.h"
#include "gempak/tiutil.h"
#include "tools/gemcopy.h"

using namespace zv::gemw;

namespace {

int copy_qdx_run(const std::vector<std::string>& args, bool grib2) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: gemwrite --from-qdx [--grib2] RUN OUT.gem\n");
    return 2;
  }
  const std::string& run = args[0];
  const auto slash = run.find_last_of('/');
  zv::DATDIR = slash == std::string::npos ? std::string() : run.substr(0, slash + 1);
  zv::CFILESTRING = "OPEN " + run.substr(slash == std::string::npos ? 0 : slash + 1);
  int nx = 0, ny = 0, st = 0;
  zv::GRDOPN(true, nx, ny, nullptr, st);
  if (st != 0 && st != -1) {
    std::fprintf(stderr, "gemwrite: %s not opened (status %d)\n", run.c_str(), st);
    return 1;
  }
  const CopyResult r = copy_open_run(args[1], grib2 ? CopyPacking::grib2 : CopyPacking::grib);
  if (!r.error.empty()) {
    std::fprintf(stderr, "gemwrite: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("gemwrite: %d grids of %s written to %s (%s packing), %d left out\n", r.written, run.c_str(),
              args[1].c_str(), grib2 ? "GRIB2" : "GRIB-style", r.left_out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  FileLayout opt;
  int power = 0;
  float missing = -9999.0f;
  std::string prefix = "G";
  std::vector<std::string> args;
  bool from_qdx = false, grib2 = false;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc) {
        std::fprintf(stderr, "gemwrite: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++k];
    };
    if (a == "--big") opt.big_endian = true;
    else if (a == "--mtype") opt.mtype = std::atoi(value().c_str());
    else if (a == "--imiss") opt.imiss = std::atoi(value().c_str());
    else if (a == "--rmiss") opt.rmiss = std::strtof(value().c_str(), nullptr);
    else if (a == "--power") power = std::atoi(value().c_str());
    else if (a == "--missing") missing = std::strtof(value().c_str(), nullptr);
    else if (a == "--parm") prefix = value();
    else if (a == "--from-qdx") from_qdx = true;
    else if (a == "--grib2") grib2 = true;
    else args.push_back(a);
  }
  if (from_qdx) return copy_qdx_run(args, grib2);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: gemwrite [--big] [--mtype N] [--imiss N] [--rmiss X] [--power N] "
                         "[--missing X] [--parm NAME] OUT.grd MESSAGES.grib2...\n");
    return 2;
  }
  std::vector<Grib2Field> fields;
  for (std::size_t k = 1; k < args.size(); ++k) {
    std::ifstream in(args[k], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "gemwrite: cannot read %s\n", args[k].c_str());
      return 1;
    }
    const std::vector<unsigned char> m((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!cut_grib2(m, fields)) {
      std::fprintf(stderr, "gemwrite: %s is not a well-formed GRIB2 file\n", args[k].c_str());
      return 1;
    }
  }
  if (fields.empty()) {
    std::fprintf(stderr, "gemwrite: no GRIB2 fields found\n");
    return 1;
  }
  std::vector<Grid> grids;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const Grib2Field& f = fields[k];
    Grid g;
    const auto& s1 = f.sec[1];
    if (s1.size() >= 19) {
      const int yy = ((s1[12] << 8) | s1[13]) % 100;
      char text[32];
      std::snprintf(text, sizeof text, "%02d%02d%02d/%02d%02dF000", yy, s1[14] % 100, s1[15] % 100,
                    s1[16] % 100, s1[17] % 100);
      zv::GridTime3 it{};
      std::array<int, 2> stored{};
      int ier = 0;
      zv::TG_CTOI(text, it, ier);
      if (ier == 0) zv::TG_ITOF(it, stored, ier);
      if (ier == 0) g.time1 = {stored[0], stored[1]};
    }
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", prefix.substr(0, 8).c_str(), static_cast<int>(k + 1) % 1000);
    g.parm = name;
    g.nx = f.nx;
    g.ny = f.ny;
    g.data = pack_grib2(f, power, missing);
    grids.push_back(std::move(g));
  }
  const int nx = fields[0].nx, ny = fields[0].ny;
  std::vector<float> navb(256, 0.0f), anlb(128, 0.0f);
  navb[0] = 1.0f;
  navb[4] = static_cast<float>(nx);
  navb[5] = static_cast<float>(ny);
  FileLayout s = grid_file(grids, navb, anlb, "CED");
  s.big_endian = opt.big_endian;
  s.mtype = opt.mtype;
  s.imiss = opt.imiss;
  s.rmiss = opt.rmiss;
  if (!write_file(args[0], build(s))) {
    std::fprintf(stderr, "gemwrite: cannot write %s\n", args[0].c_str());
    return 1;
  }
  std::printf("gemwrite: %zu grids written to %s\n", grids.size(), args[0].c_str());
  return 0;
}

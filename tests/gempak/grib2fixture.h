#pragma once
// GRIB2 records for the tests: messages cut into fields by the writer's
// cutter, written into a grid file, read back through DM_RPKG2; reference
// values from the decoded-value files beside the samples or from eccodes'
// grib_get_data; and small messages built here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gempak/dmfile.h"
#include "gempak/gemwriter.h"
#include "gempak/grib2.h"
#include "support/progdir.h"

namespace zvtest {

namespace gw = zv::gemw;

inline std::vector<unsigned char> slurp_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string grib2_dir() {
  const std::string d = extdata_dir();
  return d.empty() ? d : d + "/grib2";
}

inline bool have_program(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The bytes of a sample, decompressed into `dir` when it ends in .xz or .gz.
inline std::vector<unsigned char> sample_bytes(const std::string& path, const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string ext = fs::path(path).extension().string();
  if (ext != ".xz" && ext != ".gz") return slurp_file(path);
  const std::string out = dir + "/" + fs::path(path).stem().string();
  const std::string cmd =
      std::string(ext == ".xz" ? "xz" : "gzip") + " -dc '" + path + "' > '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return slurp_file(out);
}

// Decoded-value file of the references: 32-bit little-endian floats.
inline std::vector<float> floats_le(const std::vector<unsigned char>& b) {
  std::vector<float> v(b.size() / 4);
  for (std::size_t k = 0; k < v.size(); ++k) {
    const std::uint32_t u = std::uint32_t{b[4 * k]} | (std::uint32_t{b[4 * k + 1]} << 8) |
                            (std::uint32_t{b[4 * k + 2]} << 16) | (std::uint32_t{b[4 * k + 3]} << 24);
    std::memcpy(&v[k], &u, 4);
  }
  return v;
}

inline constexpr double kRefMissing = 9.999e20;

// grib_get_data's values of every field of a GRIB2 file (missing as
// 9.999e20), in the file's order, one vector per field; optionally the
// latitudes and longitudes; `format` the values' printf format (17
// digits give each double exactly).
struct RefField {
  std::vector<double> val, lat, lon;
};
inline std::vector<RefField> grib_get_data_fields(const std::string& file, const std::string& dir,
                                                  const std::string& where = "", const std::string& format = "%.10g") {
  const std::string out = dir + "/ggd.txt";
  const std::string cmd = "grib_get_data -m 9.999e20 -F " + format + " " + (where.empty() ? "" : "-w " + where + " ") + "'" +
                          file + "' > '" + out + "' 2>/dev/null";
  std::vector<RefField> fields;
  if (std::system(cmd.c_str()) != 0) return fields;
  std::FILE* f = std::fopen(out.c_str(), "r");
  if (!f) return fields;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (line[0] == 'L') {  // "Latitude Longitude Value": a new field
      fields.emplace_back();
      continue;
    }
    if (fields.empty()) continue;
    char* end = nullptr;
    const double la = std::strtod(line, &end);
    const double lo = std::strtod(end, &end);
    const double v = std::strtod(end, nullptr);
    fields.back().lat.push_back(la);
    fields.back().lon.push_back(lo);
    fields.back().val.push_back(v);
  }
  std::fclose(f);
  return fields;
}

// Index in the file's scan order of output point (i, j), the output
// running from the south-west corner west to east, rows south to north.
inline std::size_t scan_index(int nx, int ny, int scan, int i, int j) {
  const bool west = scan & 128, north = scan & 64, cols = scan & 32, alt = scan & 16;
  if (!cols) {
    const int row = north ? j : ny - 1 - j;
    bool rev = west;
    if (alt && (row % 2 == 1)) rev = !rev;
    const int col = rev ? nx - 1 - i : i;
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(col);
  }
  const int col = west ? nx - 1 - i : i;
  bool up = north;
  if (alt && (col % 2 == 1)) up = !up;
  const int row = up ? j : ny - 1 - j;
  return static_cast<std::size_t>(col) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(row);
}

// Half a packing step of a field's section 5 (templates whose first
// entries are R, E, D): 2^E 10^-D / 2.
inline double half_step(const std::vector<unsigned char>& s5) {
  if (s5.size() < 21) return 0.0;
  auto sm16 = [&](std::size_t o) {
    const int raw = (s5[o] << 8) | s5[o + 1];
    return (raw & 0x8000) ? -(raw & 0x7fff) : raw;
  };
  const int E = sm16(15), D = sm16(17);
  return 0.5 * std::ldexp(1.0, E) * std::pow(10.0, -D);
}

// The fields of one or more messages as grid records of a grid file in
// `pd`, decoded again through DM_RPKG2.
struct Decoded {
  int iret = 0, nval = 0;
  std::vector<float> grid;
};
inline std::vector<Decoded> decode_through_file(const std::vector<gw::Grib2Field>& fields, const ProgDir& pd,
                                                float missing = -9999.0f, int power = 0) {
  std::vector<gw::Grid> grids;
  for (const auto& f : fields) {
    gw::Grid g;
    g.nx = f.nx;
    g.ny = f.ny;
    g.data = gw::pack_grib2(f, power, missing);
    grids.push_back(std::move(g));
  }
  auto s = gw::grid_file(grids, std::vector<float>(256, 1.0f), {});
  gw::Layout lay;
  pd.write_bytes("g2.grd", gw::to_bytes(s, gw::build_words(s, &lay)));
  int ifl = 0, ft = 0, fs = 0, nr = 0, nc = 0, np = 0, nf = 0, iret = 0;
  zv::DM_OPEN(pd.at("g2.grd"), false, false, ifl, ft, fs, nr, nc, np, nf, iret);
  std::vector<Decoded> out(fields.size());
  if (iret != 0) {
    ADD_FAILURE() << "DM_OPEN " << iret;
    return out;
  }
  for (std::size_t g = 0; g < fields.size(); ++g) {
    const std::int64_t pw = zv::dm_file(ifl)->pointer_word(1, static_cast<int>(g) + 1, 1);
    std::int32_t first = 0, len = 0;
    zv::DM_RINT(ifl, static_cast<int>(pw), 1, std::span<std::int32_t>(&first, 1), iret);
    zv::DM_RINT(ifl, first, 1, std::span<std::int32_t>(&len, 1), iret);
    std::vector<std::int32_t> hdr(7);
    zv::DM_RINT(ifl, first + 1, 7, hdr, iret);  // nx, ny, packing, power, nx, ny, scan
    float miss = 0;
    zv::DM_RFLT(ifl, first + 8, 1, std::span<float>(&miss, 1), iret);
    Decoded& d = out[g];
    zv::DM_RPKG2(ifl, first + 9, len - 2 - 6, hdr[3], hdr[4], hdr[5], hdr[6], miss, d.nval, d.grid, d.iret);
  }
  zv::DM_CLOS(ifl, iret);
  return out;
}

// Compares a decoded grid with reference values in the file's scan order
// (eccodes gives rows of alternating direction already turned one way:
// `rows_turned`).  Returns the number of points compared (every point must
// agree).
inline std::size_t compare_field(const Decoded& d, const gw::Grib2Field& f, const std::vector<double>& ref,
                                 bool rows_turned = false, float missing = -9999.0f) {
  EXPECT_EQ(d.iret, 0);
  const int nx = f.nx, ny = f.ny;
  EXPECT_EQ(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), ref.size());
  if (d.iret != 0 || d.grid.size() != ref.size()) return 0;
  const double hs = half_step(f.sec[5]);
  std::size_t bad = 0, n = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double r = ref[scan_index(nx, ny, rows_turned ? f.scan & ~16 : f.scan, i, j)];
      const float v = d.grid[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
      const bool rmiss = r == kRefMissing || r > 9.0e20;
      bool ok;
      if (rmiss) ok = v == missing;
      else ok = v != missing && std::fabs(v - r) <= hs + 2.0e-6 * std::fabs(r) + 1.0e-6;
      if (!ok && ++bad <= 5)
        ADD_FAILURE() << "point (" << i << "," << j << "): got " << v << " want " << r << " (half step " << hs << ")";
      ++n;
    }
  EXPECT_EQ(bad, 0u);
  return n;
}

}  // namespace zvtest

// qdxwrite12: writes small QDX version 1 and version 2 files.
//
//   qdxwrite12 v1 FILE    a 20 x 15 version 1 file of model SYNA (grid letter
//                         A, grid 211 through GRIB\GRID.DAT)
//   qdxwrite12 v2 FILE    a 10 x 8 version 2 latitude-longitude file
//   qdxwrite12 ens FILE   a 10 x 8 version 2 ensemble probability file
// Every field holds 100 * (field number) + column + 2 * row (0-based).
#include <cstdio>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "data/qdxwriter12.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qdxwrite12 v1|v2|ens FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  zv::qdxw12::FileLayout s;
  s.data_path = argv[2];
  s.version = kind == "v1" ? 1 : 2;
  s.ens = kind == "ens";
  s.ixe = s.version == 1 ? 20 : 10;
  s.jye = s.version == 1 ? 15 : 8;
  if (s.version == 2) s.gds = zv::qdxw::gds_latlon(s.ixe, s.jye, 30000, 250000, 1000, 0), s.gds[99] = 0;
  std::vector<zv::qdxw12::Field> fields;
  auto add = [&](const char* name, const char* level, int hour, int code = 0) {
    zv::qdxw12::Field f{name, level, hour, {}, code, 25.0f, 2.5f};
    const int id = static_cast<int>(fields.size()) + 1;
    for (int j = 0; j < s.jye; ++j)
      for (int i = 0; i < s.ixe; ++i) f.values.push_back(static_cast<float>(100 * id + i + 2 * j));
    fields.push_back(f);
  };
  add("ALON", " SFC", 0);
  add("ALAT", " SFC", 0);
  for (int h : {0, 6})
    for (const char* l : {" 850", " 500"}) {
      add("TEMP", l, h, s.ens ? 3 : 0);
      add("HGHT", l, h, s.ens ? 2 : 0);
    }
  const std::string err = zv::qdxw12::write(s, fields);
  if (!err.empty()) {
    std::fprintf(stderr, "qdxwrite12: %s\n", err.c_str());
    return 1;
  }
  std::printf("qdxwrite12: %s (%zu fields)\n", s.data_path.c_str(), fields.size());
  return 0;
}

// obsencode: turns coded reports into an observation file and its
// observation-kind data file.
//
//   obsencode FOLDER NAME STNID.DAT REPORTS...
//
// REPORTS are METAR collections (WMO bulletins) and TEMP reports (TTAA,
// TTBB, PPBB); files holding "TTAA" are read as TEMP.  Writes
// FOLDER/OBS/NAME.DAT and FOLDER/NAME.OBS, a version 2 data file of the
// observation kind (1 surface, 2 upper air, 3 both) on a latitude-longitude
// grid over North America with one placeholder field at the surface and at
// each mandatory level, so that the levels can be chosen.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/obsencoder.h"
#include "tools/qdxwriter.h"
#include "tools/qdxwriter12.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: obsencode FOLDER NAME STNID.DAT REPORTS...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string name = argv[2];
  const zv::obsenc::StationTable st = zv::obsenc::load_stations(argv[3]);
  if (st.empty()) {
    std::fprintf(stderr, "obsencode: no stations in %s\n", argv[3]);
    return 1;
  }
  zv::obsenc::Encoded e;
  for (int k = 4; k < argc; ++k) {
    std::ifstream in(argv[k], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "obsencode: cannot read %s\n", argv[k]);
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const int n = text.find("TTAA") != std::string::npos ? zv::obsenc::add_temps(e, st, text)
                                                         : zv::obsenc::add_metars(e, st, text);
    std::printf("obsencode: %s: %d stations\n", argv[k], n);
  }
  std::filesystem::create_directories(dir / "OBS");
  {
    std::ofstream o(dir / "OBS" / (name + ".DAT"), std::ios::binary | std::ios::trunc);
    o << zv::obsenc::file_text(e);
    if (!o) {
      std::fprintf(stderr, "obsencode: cannot write the observation file\n");
      return 1;
    }
  }
  zv::qdxw12::FileLayout s;
  s.version = 2;
  s.ixe = 71;
  s.jye = 36;
  s.data_path = (dir / (name + ".OBS")).string();
  s.gds = zv::qdxw::gds_latlon(s.ixe, s.jye, 20000, 130000, 1000, 0);
  s.gds[98] = e.obsflg();
  s.gds[99] = 0;
  std::vector<zv::qdxw12::Field> fields;
  for (const char* l : {" SFC", "1000", " 925", " 850", " 700", " 500", " 300", " 250"})
    fields.push_back({"TEMP", l, 0, std::vector<float>(static_cast<std::size_t>(s.ixe * s.jye), 0.0f)});
  const std::string err = zv::qdxw12::write(s, fields);
  if (!err.empty()) {
    std::fprintf(stderr, "obsencode: %s\n", err.c_str());
    return 1;
  }
  std::printf("obsencode: %zu surface, %zu upper-air stations, kind %d\n", e.surface.size(), e.upper.size(),
              e.obsflg());
  return 0;
}

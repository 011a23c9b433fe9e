// obsencode: turns coded reports into an observation file and its
// observation-kind data file.
//
//   obsencode FOLDER NAME YYYYMMDDHH STNID.DAT REPORTS...
//
// REPORTS are METAR collections (WMO bulletins) and TEMP reports (TTAA,
// TTBB, PPBB); files holding "TTAA" are read as TEMP.  Writes
// FOLDER/OBS/NAME.DAT and FOLDER/NAME.OBS, the data file of the observation
// kind dated YYYYMMDDHH (see write_data_file in data/obsencoder.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "convert/obsanalysis.h"
#include "data/obsencoder.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: obsencode FOLDER NAME YYYYMMDDHH STNID.DAT REPORTS...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string name = argv[2];
  const std::string date = argv[3];
  if (date.size() != 10 || !zv::obsenc::digits(date)) {
    std::fprintf(stderr, "obsencode: the date must be YYYYMMDDHH\n");
    return 2;
  }
  const zv::obsenc::StationTable st = zv::obsenc::load_stations(argv[4]);
  if (st.empty()) {
    std::fprintf(stderr, "obsencode: no stations in %s\n", argv[4]);
    return 1;
  }
  zv::obsenc::Encoded e;
  for (int k = 5; k < argc; ++k) {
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
  const int yr = zv::obsenc::num(date.substr(0, 4)), mo = zv::obsenc::num(date.substr(4, 2)),
            da = zv::obsenc::num(date.substr(6, 2)), hr = zv::obsenc::num(date.substr(8, 2));
  // The reports analysed onto the data file's grid as OBS2QDX analyses
  // them, so that the fields of the data file hold values.
  const std::string err = zv::obsgrid::write_analysed_data_file(
      (dir / (name + ".OBS")).string(), e, yr, mo, da, hr,
      [](const std::string& line) { std::printf("obsencode: %s\n", line.c_str()); });
  if (!err.empty()) {
    std::fprintf(stderr, "obsencode: %s\n", err.c_str());
    return 1;
  }
  std::printf("obsencode: %zu surface, %zu upper-air stations, kind %d\n", e.surface.size(), e.upper.size(),
              e.obsflg());
  return 0;
}

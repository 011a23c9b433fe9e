// Fuzz target: a station table (DATA/STNID.DAT) of arbitrary bytes, read by
// the lookups the program makes: identifier to position (STLTLN) and the
// three lookups of STNIDINFO (position, identifier, station number), each
// line also read field by field.  Seeds: program/DATA/STNID.DAT cut into
// pieces.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/stations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const std::string root = "/tmp/zv_fuzz_stn_" + std::to_string(getpid());
  static bool ready = false;
  if (!ready) {
    fs::create_directories(root + "/DATA");
    fs::current_path(root);
    ready = true;
  }
  const std::string path = root + "/DATA/STNID.DAT";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  zv::StationFile sf;
  if (sf.open(path)) {
    std::string line;
    zv::StationLine sl;
    while (sf.next(line)) zv::read_station_line(line, sl);
    sf.close();
  }
  for (const char* id : {"KDEN", " OUN", "DEN", ""}) {
    std::string s = id;
    float lat = 0.0f, lon = 0.0f;
    zv::STLTLN(s, lat, lon);
  }
  for (int mode = 1; mode <= 3; ++mode) {
    zv::Chars<4> id("KDEN"), idf;
    zv::Chars<6> num("72469 "), numf;
    zv::Chars<30> name;
    zv::Chars<2> st, co;
    float lat = 39.77f, lon = -104.87f;
    int status = 0;
    zv::STNIDINFO(mode, id, idf, num, numf, name, st, co, lat, lon, status);
  }
  return 0;
}

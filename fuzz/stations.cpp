// Fuzz target: a station table (DATA/STNID.DAT) of arbitrary bytes, read by
// the lookups the program makes: identifier to position (STLTLN) and the
// three lookups of STNIDINFO (position, identifier, station number), each
// line also read field by field.  Seeds: program/DATA/STNID.DAT cut into
// pieces.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "data/stations.h"
#include "fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("stn", {"DATA"});
  const std::string path = root + "/DATA/STNID.DAT";
  zvfuzz::put(root, "DATA/STNID.DAT", std::string_view(reinterpret_cast<const char*>(data), size));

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

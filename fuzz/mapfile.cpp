// Fuzz target: a map outline file read in each of its three record variants
// (2-byte tenths of a degree, 4-byte hundredths, 4-byte high-resolution
// ten-thousandths) and its points put through the polyline rules of the
// outline drawing; then a map list (USER/MAPFILE.DAT) naming it read as the
// map background reads it.  An input is the outline file, optionally
// followed by "\xffZVFILE\xff" and the map list.
// Seeds: pieces of the shipped outline files program/MAPFIL/*.MAP with the
// shipped map list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzzdir.h"
#include "plot/map/mapdraw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("map", {"MAPFIL", "USER"});
  const std::vector<std::string_view> parts = zvfuzz::split(data, size, 2);
  zvfuzz::put(root, "MAPFIL/FZ.MAP", parts[0]);
  zvfuzz::put(root, "USER/MAPFILE.DAT", parts.size() > 1 ? parts[1] : std::string_view("FZ.MAP Navy 1 0\n"));
  long pens = 0;
  zv::PolylineBuilder pb([&pens](float, float, int pen) { pens += pen; });
  for (const zv::OutlineVariant& v : {zv::kSingleMap, zv::kListMap, zv::kHiResMap}) {
    std::vector<std::vector<zv::OutlinePoint>> records;
    if (!zv::read_outline_file(root + "/MAPFIL/FZ.MAP", v, records)) continue;
    for (const auto& r : records)
      for (const zv::OutlinePoint& p : r) pb.add(p.lon / 360.0f + 0.5f, p.lat / 180.0f + 0.5f, p.eol);
    pb.drop();
  }
  std::vector<zv::MapListEntry> entries;
  int error = 0;
  zv::MAPFILEREAD(entries, error);
  return 0;
}

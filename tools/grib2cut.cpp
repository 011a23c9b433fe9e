// grib2cut: cuts GRIB2 messages into one file per field, each a 6-byte head
// (columns and rows as 2-byte big-endian numbers, scanning mode, scaling
// power 0) and the field's section blocks as a packing-5 grid record holds
// them: the inputs of the fuzz target fuzz/grib2_ugem.cpp.
//
//   grib2cut OUTDIR MESSAGES.grib2...
// Fields of grids wider or taller than 65535 points are left out.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gempak/gemwriter.h"

using namespace zv::gemw;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: grib2cut OUTDIR MESSAGES.grib2...\n");
    return 2;
  }
  const std::string out = argv[1];
  int n = 0;
  for (int a = 2; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    const std::vector<unsigned char> m((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Grib2Field> fields;
    if (!cut_grib2(m, fields)) std::fprintf(stderr, "grib2cut: %s is not well formed (fields before kept)\n", argv[a]);
    for (const auto& f : fields) {
      if (f.nx < 1 || f.ny < 1 || f.nx > 65535 || f.ny > 65535) continue;
      std::vector<unsigned char> b{static_cast<unsigned char>(f.nx >> 8), static_cast<unsigned char>(f.nx & 0xff),
                                   static_cast<unsigned char>(f.ny >> 8), static_cast<unsigned char>(f.ny & 0xff),
                                   static_cast<unsigned char>(f.scan & 0xff), 0};
      for (int k = 1; k <= 7; ++k) {
        const auto& s = f.sec[static_cast<std::size_t>(k)];
        const auto len = static_cast<std::uint32_t>(s.size());
        for (int j = 3; j >= 0; --j) b.push_back(static_cast<unsigned char>((len >> (8 * j)) & 0xff));
        b.insert(b.end(), s.begin(), s.end());
      }
      char name[32];
      std::snprintf(name, sizeof name, "/field%04d", ++n);
      std::ofstream o(out + name, std::ios::binary);
      o.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
  }
  std::printf("grib2cut: %d fields written to %s\n", n, out.c_str());
  return 0;
}

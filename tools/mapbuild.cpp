// Builds map outline files from line segments in text form, as written by
// tools/naturalearth.py: a line starting with ">" begins a segment, every
// other line is "longitude latitude" in degrees, longitudes east.
//
//   mapbuild OUT VARIANT [W E S N] IN.txt [IN2.txt ...]
//
// VARIANT: "single" (16-bit codes, 0.1 degree, 1000-byte records), "list"
// (32-bit, 0.01 degree, 2000-byte records) or "hires" (32-bit, 0.0001
// degree, first point 9999999).  The optional box (degrees, longitudes east)
// keeps only the points inside it.  Written little-endian: 250 points per
// record, latitude and longitude codes interleaved, longitudes west positive;
// the last point of a line carries the end-of-line offset; the last record is
// closed by the end marker and followed by an end record.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/endian.h"

namespace {

struct Variant {
  int width;
  double units;  // codes per degree
  long O;
  long endmark;
};

struct Pt {
  long lat, lon;
};

int usage() {
  std::fprintf(stderr, "usage: mapbuild OUT single|list|hires [W E S N] IN.txt [IN2.txt ...]\n");
  return 2;
}

bool is_number(const char* s) {
  char* e = nullptr;
  std::strtod(s, &e);
  return e != s && *e == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string out = argv[1], kind = argv[2];
  Variant v{};
  if (kind == "single") v = {2, 10.0, 5000, 6666};
  else if (kind == "list") v = {4, 100.0, 50000, 666666};
  else if (kind == "hires") v = {4, 10000.0, 5000000, 666666};
  else return usage();
  int a = 3;
  double bw = -1e9, be = 1e9, bs = -1e9, bn = 1e9;
  if (argc >= a + 5 && is_number(argv[a]) && is_number(argv[a + 1]) && is_number(argv[a + 2]) &&
      is_number(argv[a + 3])) {
    bw = std::atof(argv[a]);
    be = std::atof(argv[a + 1]);
    bs = std::atof(argv[a + 2]);
    bn = std::atof(argv[a + 3]);
    a += 4;
  }
  // read the lines, split where a point leaves the box
  std::vector<std::vector<Pt>> lines;
  for (; a < argc; ++a) {
    std::ifstream in(argv[a]);
    if (!in) {
      std::fprintf(stderr, "mapbuild: cannot read %s\n", argv[a]);
      return 1;
    }
    std::string s;
    std::vector<Pt> cur;
    auto close = [&] {
      if (cur.size() >= 2) lines.push_back(cur);
      cur.clear();
    };
    while (std::getline(in, s)) {
      if (!s.empty() && s[0] == '>') {
        close();
        continue;
      }
      std::istringstream ls(s);
      double lon = 0, lat = 0;
      if (!(ls >> lon >> lat)) continue;
      if (lon < bw || lon > be || lat < bs || lat > bn || std::fabs(lat) > 90.0) {
        close();
        continue;
      }
      if (lon > 180) lon -= 360;
      Pt p{std::lround(lat * v.units), std::lround(-lon * v.units)};
      if (p.lat == v.endmark) p.lat += 1;  // a plain point must not read as the end marker
      if (!cur.empty() && cur.back().lat == p.lat && cur.back().lon == p.lon) continue;
      cur.push_back(p);
    }
    close();
  }
  // codes: the last point of each line carries the offset
  std::vector<long> codes;
  if (kind == "hires") {
    codes.push_back(9999999);
    codes.push_back(0);
  }
  std::size_t npts = 0;
  for (const auto& l : lines) {
    for (std::size_t i = 0; i < l.size(); ++i) {
      long la = l[i].lat;
      if (i + 1 == l.size()) la = la >= 0 ? la + v.O : la - v.O;
      codes.push_back(la);
      codes.push_back(l[i].lon);
      ++npts;
    }
  }
  const std::size_t reclen = 500 * static_cast<std::size_t>(v.width);
  std::vector<unsigned char> all;
  auto put = [&](long c) {
    unsigned char b[4];
    if (v.width == 2) {
      zv::le::put_i16(b, static_cast<std::int32_t>(c));
    } else {
      zv::le::put_i32(b, static_cast<std::int32_t>(c));
    }
    all.insert(all.end(), b, b + v.width);
  };
  for (long c : codes) put(c);
  // close the last record with the end marker, then an end record
  std::size_t used = all.size() % reclen;
  if (used != 0) {
    put(v.endmark);
    while (all.size() % reclen != 0) all.push_back(0);
  }
  put(v.endmark);
  while (all.size() % reclen != 0) all.push_back(0);
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
  if (!o) {
    std::fprintf(stderr, "mapbuild: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu lines, %zu points, %zu records\n", out.c_str(), lines.size(), npts,
              all.size() / reclen);
  return 0;
}

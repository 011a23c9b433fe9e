#pragma once
// The outlines as drawn for one map window, kept between runs.  Reading an
// outline file and projecting and clipping its points is most of what a
// one-picture run spends on its map; the drawing of the same file in the
// same window is the same pen calls every time.  The cache file
// MAPOUTLN.CCH in the working folder keeps the pen calls of the last few
// (outline file, window) pairs drawn, each under the window's key and the
// outline file's size, modification time and a hash of its contents, so
// that a changed file or another window never finds an old drawing.
//
// The file: the 8 bytes "ZVOUTLN1", then entries, each a 4-byte length, an
// 8-byte hash of what follows and that many bytes: the key (count and
// 8-byte values), the outline file's name, size, modification time and
// contents hash, then the pen calls (count, x values, y values, pens).  All
// numbers little-endian.  A cache whose header, lengths or entry hash do
// not hold is ignored (the drawing is made from the outline file and the
// cache written again); it is written whole under a temporary name and
// renamed over the old one.
#include <cstdint>
#include <string>
#include <vector>

namespace zv::outline_cache {

// One outline file's pen calls in one window.
struct Drawing {
  std::vector<double> key;     // the window and the projection (the caller's)
  std::string path;            // the outline file as opened
  long long size = -1, mtime_ns = 0;
  std::uint64_t contents = 0;  // hash of the outline file's bytes
  std::vector<float> xs, ys;
  std::vector<signed char> pens;
};

// Hash of a file's bytes (false when it cannot be read whole).
bool file_hash(const std::string& path, std::uint64_t& hash);
// Hash of bytes (the same function, for the entries and the tests).
std::uint64_t bytes_hash(const unsigned char* p, std::size_t n, std::uint64_t seed = 0);

// The cache file's bytes read once for the finds of one map (its outline
// files looked up in turn): the same Held is passed to each find and store
// of that map, and a store leaves in it the bytes it wrote.
struct Held {
  bool read = false;
  std::vector<unsigned char> bytes;
};

// The pen calls stored for d's key, path, size, time and contents hash, into
// d.xs, d.ys, d.pens; false when the cache file holds none (or cannot be
// trusted).  With held, the file is read only when held has not read it.
bool find(const std::string& cache_path, Drawing& d, Held* held = nullptr);
// Adds d to the cache file (the most recent first, at most a few entries;
// one of the same key and file is replaced).  false when it could not be
// written (the run goes on; the next run draws from the file again).
bool store(const std::string& cache_path, const Drawing& d, Held* held = nullptr);

}  // namespace zv::outline_cache

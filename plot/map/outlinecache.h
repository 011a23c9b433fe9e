#pragma once
// The outlines as drawn for one map window, kept between runs.  Reading an
// outline file and projecting and clipping its points is most of what a
// one-picture run spends on its map; the drawing of the same file in the
// same window is the same pen calls every time.  The cache file
// MAPOUTLN.CCH in the program folder keeps the pen calls of the last few
// (outline file, window) pairs drawn, each under the window's key and the
// outline file's size, modification time and a hash of its contents, so
// that a changed file or another window never finds an old drawing; the
// file as a whole belongs to the build of the program that wrote it.
//
// The file is a kept file (kit/keptfile.h: "ZVOUTLN2", the build, then
// entries); each entry's bytes: the key (count and 8-byte values), the
// outline file's name, size, modification time and contents hash, then the
// pen calls (count, x values, y values, pens).  All numbers little-endian.
// A cache of another build, or whose head, lengths or entry hash do not
// hold, is not used (the drawing is made from the outline file and the
// cache written again); one larger than its entries can be is refused
// before it is read.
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
// The most bytes an entry can take for an outline file of outline_bytes:
// a cache file larger than a few of them is refused unread.
std::uint64_t most_entry_bytes(long long outline_bytes);

// The cache file's bytes read once for the finds of one map (its outline
// files looked up in turn): the same Held is passed to each find and store
// of that map, and a store leaves in it the bytes it wrote.
struct Held {
  bool read = false;
  std::vector<unsigned char> bytes;
  // the largest outline file of the map (bytes), which bounds the file
  long long largest_outline = -1;
  // why the file was not used or not written ("" when it was)
  std::string why;
};

// The pen calls stored for d's key, path, size, time and contents hash, into
// d.xs, d.ys, d.pens; false when the cache file holds none (or cannot be
// trusted).  With held, the file is read only when held has not read it.
bool find(const std::string& cache_path, Drawing& d, Held* held = nullptr);
// Adds d to the cache file (the most recent first, at most a few entries;
// one of the same key and file is replaced; the entries of a file not used
// are dropped).  false when it could not be written (the run goes on; the
// next run draws from the file again).  With the caches turned off
// (kit/keptfile.h) nothing is found or written.
bool store(const std::string& cache_path, const Drawing& d, Held* held = nullptr);

}  // namespace zv::outline_cache

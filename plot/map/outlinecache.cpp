// The outlines as drawn for one map window, kept between runs.
#include "plot/map/outlinecache.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/endian.h"
#include "kit/keptfile.h"
#include "kit/kit.h"

namespace zv::outline_cache {

namespace {

constexpr char kKind[8] = {'Z', 'V', 'O', 'U', 'T', 'L', 'N', '2'};
// Entries kept: the three outline files of the default map list in four
// windows.
constexpr std::size_t kMaxEntries = 12;

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

std::uint64_t get_u64(const unsigned char* p) {
  return static_cast<std::uint64_t>(le::get_u32(p)) | static_cast<std::uint64_t>(le::get_u32(p + 4)) << 32;
}
void put_u64(std::vector<unsigned char>& b, std::uint64_t v) {
  unsigned char t[8];
  le::put_u32(t, static_cast<std::uint32_t>(v));
  le::put_u32(t + 4, static_cast<std::uint32_t>(v >> 32));
  b.insert(b.end(), t, t + 8);
}
void put_u32(std::vector<unsigned char>& b, std::uint32_t v) {
  unsigned char t[4];
  le::put_u32(t, v);
  b.insert(b.end(), t, t + 4);
}

constexpr std::uint64_t kMul1 = 0x9E3779B97F4A7C15ULL, kMul2 = 0xC2B2AE3D27D4EB4FULL,
                        kMul3 = 0x165667B19E3779F9ULL;

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= kMul2;
  h ^= h >> 29;
  h *= kMul3;
  h ^= h >> 32;
  return h;
}

// A hash carried over pieces of a file read in turn (a whole number of
// 8-byte words a piece but the last).
struct Hasher {
  std::uint64_t h;
  std::uint64_t n = 0;
  explicit Hasher(std::uint64_t seed) : h(seed ^ kMul1) {}
  void words(const unsigned char* p, std::size_t k) {
    for (std::size_t i = 0; i < k; ++i, p += 8) {
      h ^= get_u64(p) * kMul2;
      h = std::rotl(h, 31) * kMul1;
    }
  }
  void add(const unsigned char* p, std::size_t len) {
    n += len;
    words(p, len / 8);
    const std::size_t tail = len % 8;
    if (tail) {
      unsigned char t[8] = {};
      std::memcpy(t, p + len - tail, tail);
      words(t, 1);
    }
  }
  std::uint64_t value() const { return mix(h ^ (n * kMul3)); }
};

// One entry of the cache file as read: where its body lies and what it
// holds up to the pen calls.
struct Entry {
  std::size_t body = 0, body_len = 0;
  std::uint64_t hash = 0;
  std::vector<double> key;
  std::string path;
  long long size = 0, mtime_ns = 0;
  std::uint64_t contents = 0;
  std::size_t calls_at = 0;  // offset of the pen calls' count
};

// A bounded reader over the body of an entry.
struct Cursor {
  const unsigned char* p;
  std::size_t at, end;
  bool ok = true;
  bool need(std::size_t k) {
    if (!ok || end - at < k) ok = false;
    return ok;
  }
  std::uint32_t u32() {
    if (!need(4)) return 0;
    const std::uint32_t v = le::get_u32(p + at);
    at += 4;
    return v;
  }
  std::uint64_t u64() {
    if (!need(8)) return 0;
    const std::uint64_t v = get_u64(p + at);
    at += 8;
    return v;
  }
};

// The entries of a cache file's bytes; false (why says so) when the file
// is not a cache of this build or any entry's lengths do not hold (the
// whole file is then not trusted).  The entry hashes are checked by the
// caller for the entry used.
bool parse(const std::vector<unsigned char>& b, std::uint64_t most_entry, std::vector<Entry>& out, std::string& why) {
  out.clear();
  std::vector<kit::kept::Entry> found;
  if (!kit::kept::entries(b, kKind, most_entry, found, why)) return false;
  for (const kit::kept::Entry& k : found) {
    Entry e;
    e.hash = k.sum;
    e.body = k.body;
    e.body_len = k.len;
    Cursor c{b.data(), e.body, e.body + k.len};
    const std::uint32_t nk = c.u32();
    if (!c.need(static_cast<std::size_t>(nk) * 8)) break;
    e.key.resize(nk);
    for (std::uint32_t i = 0; i < nk; ++i) e.key[i] = std::bit_cast<double>(c.u64());
    const std::uint32_t np = c.u32();
    if (!c.need(np)) break;
    e.path.assign(reinterpret_cast<const char*>(b.data() + c.at), np);
    c.at += np;
    e.size = static_cast<long long>(c.u64());
    e.mtime_ns = static_cast<long long>(c.u64());
    e.contents = c.u64();
    e.calls_at = c.at;
    if (!c.ok) break;
    out.push_back(std::move(e));
  }
  if (out.size() != found.size()) {
    out.clear();
    why = "an entry does not hold";
    return false;
  }
  return true;
}

bool same(const Entry& e, const Drawing& d) {
  return e.path == d.path && e.size == d.size && e.mtime_ns == d.mtime_ns && e.contents == d.contents &&
         e.key == d.key;
}

bool body_sound(const std::vector<unsigned char>& b, const Entry& e) {
  return kit::kept::hash(b.data() + e.body, e.body_len) == e.hash;
}

// The pen calls of an entry whose hash holds; false when they do not fit
// the entry.
bool read_calls(const std::vector<unsigned char>& b, const Entry& e, Drawing& d) {
  Cursor c{b.data(), e.calls_at, e.body + e.body_len};
  const std::uint32_t n = c.u32();
  if (!c.ok || (e.body + e.body_len - c.at) != static_cast<std::size_t>(n) * 9) return false;
  d.xs.resize(n);
  d.ys.resize(n);
  d.pens.resize(n);
  const unsigned char* p = b.data() + c.at;
  for (std::uint32_t k = 0; k < n; ++k) d.xs[k] = std::bit_cast<float>(le::get_u32(p + 4 * k));
  p += 4 * static_cast<std::size_t>(n);
  for (std::uint32_t k = 0; k < n; ++k) d.ys[k] = std::bit_cast<float>(le::get_u32(p + 4 * k));
  p += 4 * static_cast<std::size_t>(n);
  if (n > 0) std::memcpy(d.pens.data(), p, n);
  return true;
}

void append_entry(std::vector<unsigned char>& out, const Drawing& d) {
  std::vector<unsigned char> body;
  body.reserve(64 + d.key.size() * 8 + d.path.size() + d.xs.size() * 9);
  put_u32(body, static_cast<std::uint32_t>(d.key.size()));
  for (double v : d.key) put_u64(body, std::bit_cast<std::uint64_t>(v));
  put_u32(body, static_cast<std::uint32_t>(d.path.size()));
  body.insert(body.end(), d.path.begin(), d.path.end());
  put_u64(body, static_cast<std::uint64_t>(d.size));
  put_u64(body, static_cast<std::uint64_t>(d.mtime_ns));
  put_u64(body, d.contents);
  put_u32(body, static_cast<std::uint32_t>(d.xs.size()));
  for (float v : d.xs) put_u32(body, std::bit_cast<std::uint32_t>(v));
  for (float v : d.ys) put_u32(body, std::bit_cast<std::uint32_t>(v));
  body.insert(body.end(), reinterpret_cast<const unsigned char*>(d.pens.data()),
              reinterpret_cast<const unsigned char*>(d.pens.data()) + d.pens.size());
  kit::kept::put_entry(out, body.data(), body.size());
}

// The most bytes the cache file can take when its largest outline file
// has `largest` bytes.
std::uint64_t most_file(long long largest) {
  return kit::kept::kHeadBytes + kMaxEntries * (kit::kept::kEntryHeadBytes + most_entry_bytes(largest));
}

// The cache file's bytes into h, unless h holds them already.
void read_into(const std::string& cache_path, const Drawing& d, Held& h) {
  if (h.read) return;
  h.read = true;
  if (!kit::kept::read_file(cache_path, most_file(std::max(h.largest_outline, d.size)), h.bytes, h.why))
    h.bytes.clear();
}

}  // namespace

bool file_hash(const std::string& path, std::uint64_t& hash) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  FdCloser c{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  Hasher h(0);
  std::vector<unsigned char> buf(1u << 16);
  std::size_t have = 0;  // bytes in buf not hashed yet (fewer than 8 after a piece)
  for (;;) {
    const ssize_t n = ::read(fd, buf.data() + have, buf.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    const std::size_t whole = have / 8 * 8;
    h.words(buf.data(), whole / 8);
    h.n += whole;
    std::memmove(buf.data(), buf.data() + whole, have - whole);
    have -= whole;
  }
  h.add(buf.data(), have);
  hash = h.value();
  return true;
}

std::uint64_t most_entry_bytes(long long outline_bytes) {
  // an outline point takes at least two 2-byte numbers of the file and is
  // drawn at most once (9 bytes a pen call); the key and the name besides
  const std::uint64_t points = outline_bytes > 0 ? static_cast<std::uint64_t>(outline_bytes) / 4 : 0;
  return (64u << 10) + 9 * points;
}

bool find(const std::string& cache_path, Drawing& d, Held* held) {
  if (!kit::kept::enabled()) return false;
  Held own;
  Held& h = held ? *held : own;
  read_into(cache_path, d, h);
  const std::vector<unsigned char>& b = h.bytes;
  if (b.empty()) return false;
  std::vector<Entry> entries;
  if (!parse(b, most_entry_bytes(std::max(h.largest_outline, d.size)), entries, h.why)) return false;
  for (const Entry& e : entries) {
    if (!same(e, d)) continue;
    return body_sound(b, e) && read_calls(b, e, d);
  }
  return false;
}

bool store(const std::string& cache_path, const Drawing& d, Held* held) {
  if (!kit::kept::enabled()) return true;
  Held own;
  Held& h = held ? *held : own;
  // the file as read for this map's finds, not read again
  read_into(cache_path, d, h);
  const std::vector<unsigned char> old = std::move(h.bytes);
  std::vector<Entry> entries;
  std::string why;
  if (old.empty() || !parse(old, most_entry_bytes(std::max(h.largest_outline, d.size)), entries, why)) entries.clear();
  std::vector<unsigned char> out;
  kit::kept::put_head(out, kKind);
  append_entry(out, d);
  std::size_t kept = 1;
  for (const Entry& e : entries) {
    if (kept >= kMaxEntries) break;
    if (e.path == d.path && e.key == d.key) continue;  // replaced by d
    if (!body_sound(old, e)) continue;                  // damaged: dropped
    kit::kept::put_entry(out, old.data() + e.body, e.body_len);
    ++kept;
  }
  const bool written = kit::kept::write_file(
      cache_path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), h.why);
  // what the file now holds (nothing, when it could not be written: the
  // map's later stores do not try again)
  h.read = true;
  h.bytes = written ? std::move(out) : std::vector<unsigned char>{};
  return written;
}

}  // namespace zv::outline_cache

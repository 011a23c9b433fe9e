#pragma once
// Files a run keeps in the program folder for later runs of the same
// program: the map caches (the outlines' pen calls, MAPOUTLN.CCH, and the
// pixels their strokes paint, MAPPIXEL.CCH).  Both have one layout and one
// reader and writer, here:
//
//   8 bytes   the kind of file ("ZVOUTLN2", "ZVSTRKP2")
//   8 bytes   the identity of the program's build that wrote it
//   entries   each a 4-byte length n, an 8-byte hash of the n bytes that
//             follow, and those n bytes (what the entry holds is the
//             caller's)
//
// All numbers little-endian.  A file written by another build is not used
// (what it holds was drawn by other code), nor one whose head, lengths or
// hashes do not hold.  Only a plain file is read or replaced: a link, a
// pipe or a device of that name is left as it is and the cache not used.
// A file is refused by its size before a byte of it is read when it is
// larger than its entries can be.  The cache is written whole under a
// hidden temporary name (".NAME.XXXXXX"), locked while it is written, and
// renamed over the old one; a temporary whose writer died (its lock gone)
// is removed by the next run that uses the cache.
//
// ZV_NO_MAP_CACHE set in the environment (to anything but "" or "0") turns
// the caches off: nothing is read or written, everything is drawn.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kit::kept {

inline constexpr std::size_t kHeadBytes = 16;       // kind and build
inline constexpr std::size_t kEntryHeadBytes = 12;  // length and hash

// Whether the caches are used (ZV_NO_MAP_CACHE not set).
bool enabled();
// The program's build: its build identifier, or else the size and time of
// its file.
std::uint64_t build_identity();
// Two independent 64-bit hashes of the same words (a key of 128 bits).
struct Words {
  std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
  void word(std::uint64_t v) {
    a = (a ^ v) * 0x100000001B3ull;
    a ^= a >> 29;
    b = (b + v) * 0xFF51AFD7ED558CCDull;
    b ^= b >> 32;
  }
  void real(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    word(u);
  }
};
// The hash of an entry's bytes.
std::uint64_t hash(const unsigned char* p, std::size_t n);
// Little-endian numbers of the entries.
std::uint32_t get_u32(const unsigned char* p);
std::uint64_t get_u64(const unsigned char* p);
void put_u32(std::vector<unsigned char>& b, std::uint32_t v);
void put_u64(std::vector<unsigned char>& b, std::uint64_t v);

// The head of a file of this kind written by this build.
void put_head(std::vector<unsigned char>& out, const char (&kind)[8]);
// An entry (its length, hash and bytes) added to out.
void put_entry(std::vector<unsigned char>& out, const unsigned char* body, std::size_t n);
// Why a file's head does not let it be used ("" when it does): not a file
// of this kind, or written by another build.
std::string head_refusal(const unsigned char* p, std::size_t n, const char (&kind)[8]);

// The cache file opened for reading: a plain file (not a link, a pipe or a
// device) of at most most_bytes.  -1 when there is none or it is refused;
// why then says why a file that is there is not used ("" when none is).
int open_for_reading(const std::string& path, std::uint64_t most_bytes, std::string& why);
// n bytes from fd into p; false at the end of the file or on an error.
bool read_fully(int fd, unsigned char* p, std::size_t n);
// The whole cache file (opened as above) into out; false when there is
// none or it is refused (why as above).
bool read_file(const std::string& path, std::uint64_t most_bytes, std::vector<unsigned char>& out,
               std::string& why);

// One entry found in a file's bytes: where its bytes lie.
struct Entry {
  std::size_t at = 0;    // its length's offset (the whole entry from there)
  std::size_t body = 0;  // its bytes' offset
  std::size_t len = 0;   // its bytes' count
  std::uint64_t sum = 0;
  std::size_t end() const { return body + len; }
};
// The entries of a file's bytes (head checked, each length within the file
// and at most most_entry); false, with why, when anything does not hold.
// The hashes are checked by sound() for the entries used.
bool entries(const std::vector<unsigned char>& b, const char (&kind)[8], std::uint64_t most_entry,
             std::vector<Entry>& out, std::string& why);
bool sound(const std::vector<unsigned char>& b, const Entry& e);

// Replaces the cache file with bytes, unless something other than a plain
// file has its name, the folder lacks room for it with plenty to spare, or
// a step fails: false then, with why.  Temporaries of dead writers are
// removed first.
bool write_file(const std::string& path, std::string_view bytes, std::string& why);
// Removes the temporaries (".NAME.XXXXXX" beside path) whose writers died
// (no lock held on them); the number removed.  Once a run per cache file
// unless again is set.
int remove_dead_temporaries(const std::string& path, bool again = false);

}  // namespace kit::kept

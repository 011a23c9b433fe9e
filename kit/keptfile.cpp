// Files a run keeps for later runs of the same program (the map caches):
// their layout, reader and writer.
#include "kit/keptfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kit::kept {

namespace {

std::string file_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The root needs its own case because cutting "/x" before its slash would leave an empty name:
// "/x" gives "/", "a/x" gives "a" and a bare "x" gives ".".
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Closes its descriptor on every way out of a scope, which also drops a lock taken through it. A
// negative fd stands for a failed open and is left alone. Do not copy one: both copies would close
// the same number.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t get_u64(const unsigned char* p) {
  return static_cast<std::uint64_t>(get_u32(p)) | (static_cast<std::uint64_t>(get_u32(p + 4)) << 32);
}
void put_u32(std::vector<unsigned char>& b, std::uint32_t v) {
  // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}
void put_u64(std::vector<unsigned char>& b, std::uint64_t v) {
  put_u32(b, static_cast<std::uint32_t>(v));
  put_u32(b, static_cast<std::uint32_t>(v >> 32));
}

bool enabled() {
  const char* v = std::getenv("ZV_NO_MAP_CACHE");
  return v == nullptr || *v == '\0' || std::strcmp(v, "0") == 0;
}

// What a cache holds was made by the program's code: the pen calls by its
// projection and clipping, the pixels by its painting.  Another build may
// make them otherwise, so a file is kept for the build that wrote it.
std::uint64_t build_identity() {
  // Worked out at the first call and then fixed, so every head written or checked in one run
  // carries the same value.
  static const std::uint64_t id = [] {
    Words h;
    bool found = false;
    struct Out {
      Words* h;
      bool* found;
    } out{&h, &found};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
          auto* o = static_cast<Out*>(data);
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const auto& ph = info->dlpi_phdr[i];
            if (ph.p_type != PT_NOTE) continue;
            const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
            std::size_t at = 0;
            // A note is three 4-byte numbers (12 bytes), then its name and its contents, each
            // padded to a multiple of 4. A 4-byte name therefore puts the contents at at + 16,
            // while a 5-byte one would take 8.
            while (at + 12 <= ph.p_memsz) {
              std::uint32_t namesz, descsz, type;
              std::memcpy(&namesz, p + at, 4);
              std::memcpy(&descsz, p + at + 4, 4);
              std::memcpy(&type, p + at + 8, 4);
              const std::size_t name_at = at + 12, desc_at = name_at + ((namesz + 3u) & ~3u);
              if (desc_at + descsz > ph.p_memsz) break;
              // The length 4 counts the zero that ends "GNU", and the comparison covers it too.
              if (type == NT_GNU_BUILD_ID && namesz == 4 && std::memcmp(p + name_at, "GNU", 4) == 0) {
                for (std::uint32_t k = 0; k < descsz; ++k) o->h->word(p[desc_at + k]);
                *o->found = true;
                // Any result but 0 ends dl_iterate_phdr's walk.
                return 1;
              }
              at = desc_at + ((descsz + 3u) & ~3u);
            }
          }
          return 1;  // the program itself is the first object
        },
        &out);
    // Without a build identifier, the size and the modification time down to the nanosecond tell
    // two builds apart.
    if (!found) {
      struct stat sb {};
      if (::stat("/proc/self/exe", &sb) == 0) {
        h.word(static_cast<std::uint64_t>(sb.st_size));
        h.word(static_cast<std::uint64_t>(sb.st_mtim.tv_sec));
        h.word(static_cast<std::uint64_t>(sb.st_mtim.tv_nsec));
      }
    }
    return h.a ^ h.b;
  }();
  return id;
}

// Eight bytes at a time, the last n % 8 packed into one more word: 11 bytes give the length, one
// full word and a tail of 3. The length goes in first because the tail is filled up with zeros, so
// "A" and "A" followed by a zero byte would otherwise feed in the same words.
std::uint64_t hash(const unsigned char* p, std::size_t n) {
  Words h;
  h.word(n);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    h.word(v);
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < n; ++k) tail |= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
  h.word(tail);
  return h.a ^ (h.b << 1);
}

// kind is exactly 8 characters without a closing zero; with the build's 8 bytes that makes
// kHeadBytes.
void put_head(std::vector<unsigned char>& out, const char (&kind)[8]) {
  out.insert(out.end(), kind, kind + 8);
  put_u64(out, build_identity());
}

// n must fit the 4-byte length, and body must not point into out, whose storage may move as it
// grows.
void put_entry(std::vector<unsigned char>& out, const unsigned char* body, std::size_t n) {
  put_u32(out, static_cast<std::uint32_t>(n));
  put_u64(out, hash(body, n));
  out.insert(out.end(), body, body + n);
}

std::string head_refusal(const unsigned char* p, std::size_t n, const char (&kind)[8]) {
  // The size is tested first, so neither the comparison nor get_u64 below reads past a short or
  // empty buffer.
  if (n < kHeadBytes || std::memcmp(p, kind, 8) != 0) return "not a cache file of this kind";
  if (get_u64(p + 8) != build_identity()) return "written by another build of the program";
  return "";
}

// On success the caller owns the descriptor and must close it.
int open_for_reading(const std::string& path, std::uint64_t most_bytes, std::string& why) {
  why.clear();
  // not followed through a link; a pipe or a device could block or never end
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // O_NOFOLLOW makes open fail with ELOOP on a link; a missing file is the ordinary first run
    // and leaves why empty.
    if (errno == ELOOP) why = "a link, not a plain file";
    else if (errno != ENOENT) why = std::strerror(errno);
    return -1;
  }
  // Asked of the open descriptor, not of the path, so the answers hold for the very file that will
  // be read.
  struct stat sb {};
  if (::fstat(fd, &sb) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(sb.st_mode)) {
    why = "not a plain file";
  } else if (static_cast<std::uint64_t>(sb.st_size) > most_bytes) {
    why = std::to_string(sb.st_size) + " bytes, more than its entries can hold (" + std::to_string(most_bytes) + ")";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

bool read_fully(int fd, unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    // 0 is the end of the file: it holds fewer bytes than were asked for.
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool read_file(const std::string& path, std::uint64_t most_bytes, std::vector<unsigned char>& out,
               std::string& why) {
  out.clear();
  remove_dead_temporaries(path);
  const Fd f{open_for_reading(path, most_bytes, why)};
  if (f.fd < 0) return false;
  struct stat sb {};
  if (::fstat(f.fd, &sb) != 0) return false;
  out.resize(static_cast<std::size_t>(sb.st_size));
  if (!read_fully(f.fd, out.data(), out.size())) {
    out.clear();
    why = "cannot be read whole";
    return false;
  }
  return true;
}

bool entries(const std::vector<unsigned char>& b, const char (&kind)[8], std::uint64_t most_entry,
             std::vector<Entry>& out, std::string& why) {
  out.clear();
  why = head_refusal(b.data(), b.size(), kind);
  if (!why.empty()) return false;
  std::size_t at = kHeadBytes;
  // A file with a head and nothing more is valid and has no entries. An entry of 5 bytes at 16 has
  // its body at 28 and ends at 33, where the next begins.
  while (at < b.size()) {
    if (b.size() - at < kEntryHeadBytes) {
      why = "cut short";
      return false;
    }
    Entry e;
    e.at = at;
    e.len = get_u32(b.data() + at);
    e.sum = get_u64(b.data() + at + 4);
    e.body = at + kEntryHeadBytes;
    // Subtracted rather than added, so a huge length cannot wrap round; the check above keeps
    // e.body within the file.
    if (e.len > most_entry || b.size() - e.body < e.len) {
      why = "an entry's length does not hold";
      out.clear();
      return false;
    }
    out.push_back(e);
    at = e.end();
  }
  return true;
}

bool sound(const std::vector<unsigned char>& b, const Entry& e) {
  // The range test must come first, as the hash reads the bytes it covers.
  return e.end() <= b.size() && hash(b.data() + e.body, e.len) == e.sum;
}

int remove_dead_temporaries(const std::string& path, bool again) {
  {
    // a folder is looked through once a run for each cache file
    static std::mutex m;
    static std::set<std::string> done;
    const std::lock_guard<std::mutex> g(m);
    // The path is noted even when again is set, and the lock covers only this set, not the search
    // below.
    if (!done.insert(path).second && !again) return 0;
  }
  namespace fs = std::filesystem;
  const std::string prefix = "." + file_name(path) + ".";
  int removed = 0;
  std::error_code ec;
  // Errors go to ec and end the loop instead of throwing, so a missing folder simply gives 0.
  for (fs::directory_iterator it(folder_of(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The 6 matches the X's in write_file's template: for MAPPIXEL.CCH the prefix has 14
    // characters and a temporary's name 20.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string tmp = it->path().string();
    const Fd f{::open(tmp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    struct stat sb {};
    if (f.fd < 0 || ::fstat(f.fd, &sb) != 0 || !S_ISREG(sb.st_mode)) continue;
    // a writer holds its temporary locked until it is renamed: a lock
    // taken here means the writer is gone
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;
    // Between the open and the lock the writer may have renamed its file. Only when the name still
    // leads to the locked file is it removed.
    struct stat now {};
    if (::lstat(tmp.c_str(), &now) == 0 && now.st_ino == sb.st_ino && now.st_dev == sb.st_dev &&
        ::unlink(tmp.c_str()) == 0)
      ++removed;
  }
  return removed;
}

// why is set only on failure; success leaves it as it was.
bool write_file(const std::string& path, std::string_view bytes, std::string& why) {
  remove_dead_temporaries(path);
  // Stays zero when there is no old file, which the choice of permissions further down relies on.
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) == 0) {
    if (!S_ISREG(sb.st_mode)) {
      why = S_ISLNK(sb.st_mode) ? "a link, not a plain file: left as it is" : "not a plain file: left as it is";
      return false;
    }
    // A rename needs rights on the folder, not on the file, so without this test a write-protected
    // cache would be replaced.
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
      why = "not readable and writable: left as it is";
      return false;
    }
  } else if (errno != ENOENT) {
    why = std::strerror(errno);
    return false;
  }
  const std::string dir = folder_of(path);
  // the run's pictures and files come first: plenty left beside the cache
  struct statvfs fs {};
  // 64 MiB, wanted on top of the full new size because the old file stays until the rename.
  constexpr std::uint64_t kSpare = 64u << 20;
  if (::statvfs(dir.c_str(), &fs) != 0 ||
      static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize < bytes.size() + kSpare) {
    why = "too little room on the disk";
    return false;
  }
  // In the cache's own folder, since a rename cannot cross file systems: "a/M.CCH" gives
  // "a/.M.CCH.XXXXXX".
  std::string tmpl = (dir == "/" ? std::string() : dir) + "/." + file_name(path) + ".XXXXXX";
  // mkstemp writes the chosen name over the X's, so it needs a writable buffer ending in zero.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const Fd f{::mkstemp(name.data())};
  if (f.fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const std::string tmp(name.data());
  // locked until renamed (the lock goes with the process): the next run
  // tells a dead writer's temporary from a live one's by it
  if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
    ::unlink(tmp.c_str());
    why = "its temporary file could not be locked";
    return false;
  }
  // mkstemp makes the file private to its owner, so the old file's permissions are put back, or
  // for a new one 0666 less the umask (022 gives 0644). The umask can only be read by setting it,
  // hence the second call.
  const mode_t um = ::umask(0);
  ::umask(um);
  ::fchmod(f.fd, S_ISREG(sb.st_mode) ? sb.st_mode & 07777 : 0666 & ~um);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(f.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO is reported for it.
      why = std::strerror(n < 0 ? errno : EIO);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Readers find either the old file or the whole new one under the name; f is still open here, so
  // the lock lasts past the rename.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace kit::kept

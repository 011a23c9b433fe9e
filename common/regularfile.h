#pragma once
// Files read only when they are regular files.  A FIFO (named pipe) put
// where a data, inventory or lock file belongs would stop an open() until
// some writer comes (for ever), and a device such as /dev/zero would give
// endless zero bytes taken for values; both are refused by name instead.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

// What stands at a path that is not a regular file, in a forecaster's
// words ("a FIFO (named pipe)", "a device", "a folder", ...) from its
// st_mode; "" for a regular file.
std::string not_regular_kind(unsigned mode);

// A regular file open for reading.  open() opens without blocking, checks
// the file with fstat and refuses anything else; why then says what the
// path holds ("no such file", "a FIFO (named pipe), not a regular file",
// ...).
class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  bool open(const std::string& path, std::string& why);
  bool is_open() const { return fd_ >= 0; }
  std::int64_t size() const { return size_; }
  // n bytes at offset off; false when the file holds fewer there.
  bool read_at(std::int64_t off, void* buf, std::size_t n) const;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// What open_regular refused at a path.
enum class Refused {
  Nothing,     // the file is open
  Missing,     // no such file
  Link,        // a link at the last name, with O_NOFOLLOW
  NotRegular,  // a FIFO, a device, a folder, ...
  Other,       // another error of the system (why holds its words)
};

// Opens path (mode as open(2): O_RDONLY, O_RDWR with O_CREAT ...) without
// blocking and without following a link at its last name when flags hold
// O_NOFOLLOW, and keeps it only when it is a regular file: the descriptor
// (blocking again), or -1 with why set ("no such file", "a link, not a
// file", "a FIFO (named pipe), not a regular file", ...) and refused saying
// which case it was.
int open_regular(const std::string& path, int flags, unsigned mode, std::string& why, Refused& refused);
int open_regular(const std::string& path, int flags, unsigned mode, std::string& why);

}  // namespace zv

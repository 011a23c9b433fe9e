/*
 * Opening comes first and judging second: the kind is read by fstat from the descriptor already
 * held, so the file checked is the file later read, even if the name changes hands in between. A
 * refused descriptor is closed before -1 goes back. RegularFile owns the descriptor it gets and
 * reads at absolute offsets, so its reads depend on no shared file position.
 */
#include "common/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv {

std::string not_regular_kind(unsigned mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

int open_regular(const std::string& path, int flags, unsigned mode, std::string& why, Refused& refused) {
  why.clear();
  refused = Refused::Nothing;
  // With O_NONBLOCK a read-only open of a FIFO returns at once instead of waiting for a writer.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) {
      refused = Refused::Missing;
      why = "no such file";
    } else if (e == ELOOP && (flags & O_NOFOLLOW)) {
      // what O_NOFOLLOW answers for a link at the last name
      refused = Refused::Link;
      why = "a link, not a file";
    } else {
      refused = Refused::Other;
      why = std::strerror(e);
    }
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    refused = Refused::Other;
    // The error text is taken before close, which may change errno.
    why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    refused = Refused::NotRegular;
    why = not_regular_kind(st.st_mode) + ", not a regular file";
    ::close(fd);
    return -1;
  }
  // reads of a regular file never wait; the flag is taken off all the same
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

int open_regular(const std::string& path, int flags, unsigned mode, std::string& why) {
  Refused refused{};
  return open_regular(path, flags, mode, why, refused);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::open(const std::string& path, std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  // The old file is already closed, so a failed open leaves the object closed with size 0.
  fd_ = open_regular(path, O_RDONLY, 0, why);
  size_ = 0;
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) == 0) size_ = static_cast<std::int64_t>(st.st_size);
  return true;
}

bool RegularFile::read_at(std::int64_t off, void* buf, std::size_t n) const {
  if (fd_ < 0 || off < 0) return false;
  auto* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    // pread may give less than asked: if 60 of 100 bytes come, the next turn asks for 40 at off +
    // 60.
    const ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off) + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    // Zero means the end of the file; buf may then be partly filled.
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace zv

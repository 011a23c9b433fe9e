/*
 * Guards a folder with a non-blocking flock on one file, whose text is the holder's process
 * number. The lock lasts as long as the descriptor stays open, so take keeps it in fd_ and release
 * closes it.
 */
#include "shell/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zv {

FolderLock::~FolderLock() { release(); }

bool FolderLock::take(const std::string& path, long& holder, std::string& why) {
  release();
  holder = 0;
  why.clear();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) why = std::strerror(errno);
    char b[32] = {};
    const ssize_t n = ::pread(fd, b, sizeof b - 1, 0);
    if (n > 0) holder = std::strtol(b, nullptr, 10);
    ::close(fd);
    return false;
  }
  // The holder's process number, for the message a second run gives.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  // Truncating first keeps digits of a longer old number from trailing a shorter one; a failed
  // write does not cost the lock.
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)w;
  }
  fd_ = fd;
  return true;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace zv

#include "common/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/paths.h"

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

std::string take_program_lock(const std::string& program, std::initializer_list<const char*> own,
                              FolderLock& lock) {
  const std::string path = resolve(program + ".LCK");
  drop_link_leading_out(path);
  long holder = 0;
  std::string why;
  if (lock.take(path, holder, why)) {
    // the run's own files, now that no other run writes them
    for (const char* f : own) drop_link_leading_out(resolve(f));
    return {};
  }
  if (!why.empty()) return program + ": THE LOCK FILE " + path + " CANNOT BE TAKEN: " + why;
  std::string says = program + ": ANOTHER " + program + " RUN IS AT WORK IN THIS PROGRAM FOLDER";
  if (holder > 0) says += " (PROCESS " + std::to_string(holder) + ")";
  return says + " - NOTHING DONE";
}

}  // namespace zv

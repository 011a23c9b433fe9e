#include "common/folderlock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "common/paths.h"

namespace zv {

FolderLock::~FolderLock() { release(); }

namespace {
// True when path names the file open as fd itself (not a link to it, not a
// file made at its name since).
bool names_open_file(const std::string& path, int fd) {
  struct stat named {}, opened {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}
}  // namespace

bool FolderLock::take(const std::string& path, long& holder, std::string& why) {
  release();
  holder = 0;
  why.clear();
  int fd = -1;
  // The holder removes the file as it lets go: a lock taken on a file
  // removed meanwhile is no lock of the folder's, and is taken again on the
  // file at the name now (a few times at most).
  for (int attempt = 0; attempt < 5; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
    struct stat named {}, opened {};
    if (::stat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
      break;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    why = "the lock file keeps going away";
    return false;
  }
  // The holder's process number, for the message a second run gives.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)w;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  // the file goes while the lock is still held, so that no run that comes
  // after finds it left behind (a link at its name is not followed)
  if (names_open_file(path_, fd_)) ::unlink(path_.c_str());
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

int take_program_lock(const std::string& program, std::initializer_list<const char*> own, FolderLock& lock,
                      std::string& says) {
  const std::string path = resolve(program + ".LCK");
  drop_link_leading_out(path);
  long holder = 0;
  std::string why;
  says.clear();
  if (lock.take(path, holder, why)) {
    // the run's own files, now that no other run writes them
    for (const char* f : own) drop_link_leading_out(resolve(f));
    return 0;
  }
  if (!why.empty()) {
    says = program + ": THE PROGRAM FOLDER CANNOT BE WRITTEN, THE LOCK FILE " + path + " CANNOT BE MADE: " + why +
           " - NOTHING DONE";
    return STATUS_FOLDER_NOT_WRITABLE;
  }
  says = program + ": ANOTHER " + program + " RUN IS AT WORK IN THIS PROGRAM FOLDER";
  if (holder > 0) says += " (PROCESS " + std::to_string(holder) + ")";
  says += " - NOTHING DONE";
  return STATUS_ANOTHER_RUN;
}

DataFolderLock::~DataFolderLock() {
  unlock();
  if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::open(const std::string& folder, std::string& why) {
  const std::string path = folder + "/" + DATA_FOLDER_LOCK;
  for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    // a link placed at the lock's name is taken away and the file made
    if (fd_ < 0 && errno == ELOOP && attempt == 0 && ::unlink(path.c_str()) == 0) continue;
    if (fd_ < 0) why = std::strerror(errno);
  }
  return fd_ >= 0;
}

bool DataFolderLock::lock(int wait_ms) {
  if (fd_ < 0) return false;
  if (locked_) return true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // another writer holds it only for its renames: tried again every few
  // milliseconds until the time is out
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  locked_ = true;
  return true;
}

void DataFolderLock::unlock() {
  if (!locked_) return;
  ::flock(fd_, LOCK_UN);
  locked_ = false;
}

int create_temporary(const std::string& target, const char* suffix, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    temp = target + "." + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(counter++) + "-" +
           std::to_string(ticks % 1000000) + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

namespace {

// The process number in a name create_temporary made: the target's name,
// ".", the process, "-", a counter, "-", a clock reading, the suffix (".part"
// or ".tmp"); 0 for any other name.
long temporary_writer(const std::string& name) {
  std::string stem;
  for (const char* suffix : {".part", ".tmp"})
    if (name.size() > std::strlen(suffix) && name.ends_with(suffix))
      stem = name.substr(0, name.size() - std::strlen(suffix));
  const std::size_t dot = stem.rfind('.');
  if (stem.empty() || dot == std::string::npos || dot == 0) return 0;
  const std::string tag = stem.substr(dot + 1);
  long numbers[3] = {0, 0, 0};
  std::size_t k = 0;
  for (int part = 0; part < 3; ++part) {
    const std::size_t start = k;
    while (k < tag.size() && tag[k] >= '0' && tag[k] <= '9' && k - start < 18)
      numbers[part] = numbers[part] * 10 + (tag[k++] - '0');
    if (k == start || (part < 2 && (k >= tag.size() || tag[k++] != '-'))) return 0;
  }
  return k == tag.size() && numbers[0] > 0 ? numbers[0] : 0;
}

}  // namespace

void remove_temporaries_of_ended_writers(const std::string& folder, int depth, std::vector<std::string>& removed) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const long self = static_cast<long>(::getpid());
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it.depth() >= depth) it.disable_recursion_pending();
    std::error_code fe;
    if (!it->is_regular_file(fe) || it->is_symlink(fe)) continue;
    const long pid = temporary_writer(it->path().filename().string());
    // a process that is gone: no such process (a running one of another
    // user answers "not permitted" and keeps its files)
    if (pid <= 0 || pid == self || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (::unlink(it->path().c_str()) == 0)
      removed.push_back(it->path().string() + " (process " + std::to_string(pid) + ")");
  }
}

}  // namespace zv

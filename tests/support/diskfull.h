#pragma once
// While alive, no file of this process (nor of a program it starts) can
// grow past a few bytes, or the bytes given: a write beyond that fails as it
// would on a full disk (EFBIG), for root too, which a read-only folder does
// not stop. The signal such a write raises is ignored so that the write
// only returns its error.
#include <sys/resource.h>

#include <csignal>

namespace zvtest {

class DiskFull {
 public:
  explicit DiskFull(rlim_t bytes = 2) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old_;
    tight.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~DiskFull() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace zvtest

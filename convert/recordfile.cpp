// A grid-record file written past the system's file cache.
#include "convert/recordfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zv::gribconv {

namespace {
// Direct writes start, end and are sized at multiples of the block (4 KB
// covers the logical block size of the disks and file systems in use); the
// buffer takes a megabyte of records at a time.
constexpr std::size_t kBlock = 4096;
constexpr std::size_t kBuffer = 1u << 20;
}  // namespace

void RecordFile::Free::operator()(unsigned char* p) const { std::free(p); }

RecordFile::RecordFile(int fd) : fd_(fd) {
  void* p = nullptr;
  if (posix_memalign(&p, kBlock, kBuffer) == 0) buf_.reset(static_cast<unsigned char*>(p));
  const int flags = fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1;
  direct_ = buf_ && flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordFile::go_through_cache() {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0) return false;
  direct_ = false;
  return true;
}

bool RecordFile::put(const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(at_));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EINVAL && direct_) {
      // the file system takes no direct writes after all
      if (!go_through_cache()) return false;
      continue;
    }
    if (w <= 0) {
      if (w == 0) errno = EIO;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
    at_ += w;
    // a short direct write leaves the file's end off the block: the rest
    // goes through the file cache
    if (direct_ && n > 0 && at_ % static_cast<long long>(kBlock) != 0 && !go_through_cache()) return false;
  }
  return true;
}

bool RecordFile::flush(std::size_t n) {
  if (n == 0) return true;
  if (!put(buf_.get(), n)) return false;
  std::memmove(buf_.get(), buf_.get() + n, used_ - n);
  used_ -= n;
  return true;
}

bool RecordFile::write(const void* p, std::size_t n) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const auto* b = static_cast<const unsigned char*>(p);
  if (!buf_) return put(b, n);
  while (n > 0) {
    const std::size_t k = std::min(n, kBuffer - used_);
    std::memcpy(buf_.get() + used_, b, k);
    used_ += k;
    b += k;
    n -= k;
    if (used_ == kBuffer && !flush(kBuffer)) return false;
  }
  return true;
}

bool RecordFile::write_at(long long offset, const void* p, std::size_t n) {
  if (fd_ < 0 || offset < 0 || offset + static_cast<long long>(n) > size()) {
    errno = fd_ < 0 ? EBADF : EINVAL;
    return false;
  }
  const auto* b = static_cast<const unsigned char*>(p);
  // the part still in the buffer is replaced there
  if (offset + static_cast<long long>(n) > at_) {
    const long long from = std::max(offset, at_);
    const std::size_t k = static_cast<std::size_t>(offset + static_cast<long long>(n) - from);
    std::memcpy(buf_.get() + (from - at_), b + (from - offset), k);
    n -= k;
  }
  // the part on disk through the file cache (a direct write must start and
  // end on a block): the blocks written directly are not in the cache, and
  // every later write goes after them
  if (n > 0 && direct_ && !go_through_cache()) return false;
  while (n > 0) {
    const ssize_t w = ::pwrite(fd_, b, n, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      return false;
    }
    b += w;
    n -= static_cast<std::size_t>(w);
    offset += w;
  }
  return true;
}

bool RecordFile::close() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  bool ok = true;
  if (buf_ && used_ > 0) {
    // the whole blocks directly, the part block after them through the cache
    const std::size_t whole = direct_ ? used_ / kBlock * kBlock : used_;
    ok = flush(whole) && (used_ == 0 || ((!direct_ || go_through_cache()) && flush(used_)));
  }
  const int e = errno;
  const int rc = ::close(fd_);
  fd_ = -1;
  if (!ok) {
    errno = e;
    return false;
  }
  return rc == 0;
}

}  // namespace zv::gribconv

#pragma once
// A grid-record file written past the system's file cache.  A conversion
// writes its 4-byte values (several times the GRIB file's bytes: a global
// quarter-degree run is over a gigabyte) once and nobody reads them back
// before the program opens the run.  Written through the file cache, each
// page of it is a fresh page of memory the system must find, fill and later
// write out; on a virtual machine whose host takes back free memory, the
// first touch of each such page is most of the converter's time (measured:
// 2.3 to 4.8 s of system time for 1.2 GB, against 0.2 s written directly).
// So the records are gathered in an aligned buffer and written a whole
// number of blocks at a time straight to the disk; the last part block goes
// through the file cache.  A file system that does not take direct writes
// (tmpfs) gets every byte through the file cache, as before.
#include <cstddef>
#include <memory>

namespace zv::gribconv {

class RecordFile {
 public:
  // Takes over fd, a new empty file open for writing.
  explicit RecordFile(int fd);
  ~RecordFile();  // closes the descriptor (what is not written is lost)
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends n bytes; false with errno set when the file cannot be written.
  bool write(const void* p, std::size_t n);
  // The bytes appended so far (the place the next write goes).
  long long size() const { return at_ + static_cast<long long>(used_); }
  // Writes n bytes again at offset, inside what was appended (a record
  // replaced by a later message); false with errno set when it cannot.
  bool write_at(long long offset, const void* p, std::size_t n);
  // Writes the rest and closes the file; false with errno set when either
  // fails.
  bool close();

 private:
  bool flush(std::size_t n);       // the first n bytes of the buffer (whole blocks when direct)
  bool put(const unsigned char* p, std::size_t n);  // at the file's end
  bool go_through_cache();         // direct writes refused: the rest through the file cache
  struct Free {
    void operator()(unsigned char* p) const;
  };
  int fd_;
  bool direct_ = false;
  std::unique_ptr<unsigned char, Free> buf_;
  std::size_t used_ = 0;
  long long at_ = 0;  // bytes written so far
};

}  // namespace zv::gribconv

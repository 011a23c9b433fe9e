#include "common/recfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/endian.h"
#include "kit/kit.h"

namespace zv {
namespace {

std::FILE* open_binary(const std::string& path, OpenStatus st, bool writable) {
  bool exists = ::access(path.c_str(), F_OK) == 0;
  switch (st) {
    case OpenStatus::Old:
      if (!exists) return nullptr;
      return std::fopen(path.c_str(), writable ? "r+b" : "rb");
    case OpenStatus::New:
      if (exists) return nullptr;
      return std::fopen(path.c_str(), "w+b");
    case OpenStatus::Unknown:
      if (exists) return std::fopen(path.c_str(), writable ? "r+b" : "rb");
      return std::fopen(path.c_str(), "w+b");
    case OpenStatus::Scratch:
      return std::fopen(path.c_str(), "w+b");
  }
  return nullptr;
}

}  // namespace

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::int64_t file_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// ---------------------------------------------------------------- DirectFile

int DirectFile::open(const std::string& path, std::size_t reclen, OpenStatus st, bool writable) {
  close();
  if (reclen == 0) return IO_ERROR;
  f_ = open_binary(path, st, writable);
  if (!f_) return IO_ERROR;
  path_ = path;
  reclen_ = reclen;
  scratch_ = st == OpenStatus::Scratch;
  return IO_OK;
}

void DirectFile::close(bool del) {
  if (!f_) return;
  std::fclose(f_);
  f_ = nullptr;
  if (del || scratch_) remove_file(path_);
}

std::int64_t DirectFile::record_count() const {
  if (!f_ || reclen_ == 0) return 0;
  std::fflush(f_);
  std::int64_t sz = file_size(path_);
  return sz < 0 ? 0 : sz / static_cast<std::int64_t>(reclen_);
}

int DirectFile::read(std::int64_t rec, void* buf, std::size_t n) {
  if (!f_ || rec < 1 || n > reclen_) return IO_ERROR;
  const std::int64_t off = (rec - 1) * static_cast<std::int64_t>(reclen_);
  // Writes still in the stream's buffer reach the file first; the record is
  // then read at its offset in one call, the stream's position untouched
  // (the readers of the directory cache and the lists read a record per
  // field fetched).  A record that does not lie wholly in the file is the end.
  std::fflush(f_);
  auto* out = static_cast<unsigned char*>(buf);
  std::size_t got = 0;
  while (got < n) {
    const auto at = static_cast<off_t>(off + static_cast<std::int64_t>(got));
    const ssize_t r = ::pread(::fileno(f_), out + got, n - got, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return IO_ERROR;
    if (r == 0) return IO_EOF;
    got += static_cast<std::size_t>(r);
  }
  return IO_OK;
}

std::vector<unsigned char> DirectFile::read(std::int64_t rec, int* status) {
  std::vector<unsigned char> b(reclen_);
  int s = read(rec, b.data(), b.size());
  if (status) *status = s;
  if (s != IO_OK) b.clear();
  return b;
}

int DirectFile::write(std::int64_t rec, const void* buf, std::size_t n) {
  if (!f_ || rec < 1 || n > reclen_) return IO_ERROR;
  const std::int64_t off = (rec - 1) * static_cast<std::int64_t>(reclen_);
  // The record goes to its offset in one call, past the stream's buffer
  // (nothing is written through the stream).  A record beyond the end
  // extends the file, and the gap before it, never written, reads as zero
  // bytes: zero records, as the format wants.  (A directory of a hundred
  // records used to cost five calls each: a flush, two status calls, a seek
  // that read the file up to the record, and the write.)
  std::vector<unsigned char> rbuf(reclen_, 0);
  std::memcpy(rbuf.data(), buf, n);
  std::size_t put = 0;
  while (put < reclen_) {
    const auto at = static_cast<off_t>(off + static_cast<std::int64_t>(put));
    const ssize_t w = ::pwrite(::fileno(f_), rbuf.data() + put, reclen_ - put, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return IO_ERROR;
    put += static_cast<std::size_t>(w);
  }
  return IO_OK;
}

int DirectFile::flush() { return f_ && std::fflush(f_) == 0 ? IO_OK : IO_ERROR; }

// ------------------------------------------------------------------ TextFile

int TextFile::open(const std::string& path, OpenStatus st) {
  close();
  bool exists = ::access(path.c_str(), F_OK) == 0;
  if (st == OpenStatus::Old && !exists) return IO_ERROR;
  if (st == OpenStatus::New && exists) return IO_ERROR;
  lines_.clear();
  pos_ = 0;
  path_ = path;
  scratch_ = st == OpenStatus::Scratch;
  append_mode_ = false;
  if (exists && st != OpenStatus::Scratch) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return IO_ERROR;
    std::string cur;
    bool any = false;
    char buf[65536];
    std::size_t n;
    bool first = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      // A leading byte-order mark is no part of the first line.
      std::size_t i = first ? n - kit::str::without_bom(std::string_view(buf, n)).size() : 0;
      first = false;
      // each line's bytes up to its newline appended at once
      while (i < n) {
        const void* nl = std::memchr(buf + i, '\n', n - i);
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - buf) : n;
        if (end > i) {
          cur.append(buf + i, end - i);
          any = true;
        }
        if (!nl) break;
        if (!cur.empty() && cur.back() == '\r') cur.pop_back();
        lines_.push_back(std::move(cur));
        cur.clear();
        any = false;
        i = end + 1;
      }
    }
    if (any) {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines_.push_back(std::move(cur));
    }
    std::fclose(f);
  } else {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return IO_ERROR;
    std::fclose(f);
  }
  disk_lines_ = lines_.size();
  open_ = true;
  return IO_OK;
}

int TextFile::open_append(const std::string& path) {
  close();
  lines_.clear();
  pos_ = 0;
  path_ = path;
  scratch_ = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return IO_ERROR;
  ::close(fd);
  disk_lines_ = 0;
  append_mode_ = true;
  open_ = true;
  return IO_OK;
}

void TextFile::close(bool del) {
  if (!open_) return;
  open_ = false;
  if (del || scratch_) remove_file(path_);
  lines_.clear();
  pos_ = 0;
}

bool TextFile::read_line(std::string& line) {
  if (!open_ || pos_ >= lines_.size()) return false;
  line = lines_[pos_++];
  return true;
}

bool TextFile::read_columns(std::string& line, std::size_t n) {
  if (!read_line(line)) return false;
  line.resize(n, ' ');
  return true;
}

int TextFile::write_line(std::string_view line) {
  if (!open_) return IO_ERROR;
  if (append_mode_) pos_ = lines_.size();
  bool at_end = pos_ == lines_.size() && disk_lines_ == lines_.size();
  lines_.resize(pos_);
  lines_.emplace_back(line);
  ++pos_;
  if (at_end) return append_to_disk(lines_.size() - 1);
  return save();
}

int TextFile::write_lines(const std::vector<std::string>& lines) {
  if (!open_) return IO_ERROR;
  if (lines.empty()) return IO_OK;
  if (append_mode_) pos_ = lines_.size();
  bool at_end = pos_ == lines_.size() && disk_lines_ == lines_.size();
  lines_.resize(pos_);
  const std::size_t first = lines_.size();
  lines_.insert(lines_.end(), lines.begin(), lines.end());
  pos_ = lines_.size();
  if (at_end) return append_to_disk(first);
  return save();
}

int TextFile::cut_at(std::size_t records) {
  if (!open_) return IO_ERROR;
  if (records < lines_.size()) lines_.resize(records);
  pos_ = lines_.size();
  return save();
}

namespace {

bool write_all(int fd, std::string_view text, std::size_t& written) {
  written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::string joined_lines(const std::vector<std::string>& lines, std::size_t from) {
  std::size_t n = 0;
  for (std::size_t k = from; k < lines.size(); ++k) n += lines[k].size() + 1;
  std::string all;
  all.reserve(n);
  for (std::size_t k = from; k < lines.size(); ++k) {
    all += lines[k];
    all += '\n';
  }
  return all;
}

}  // namespace

// Lines from `first` on added at the end of the file, in one write.
int TextFile::append_to_disk(std::size_t first) {
  const std::string all = joined_lines(lines_, first);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return IO_ERROR;
  std::size_t written = 0;
  bool ok = write_all(fd, all, written);
  ok = ::close(fd) == 0 && ok;
  disk_lines_ = lines_.size();
  return ok ? IO_OK : IO_ERROR;
}

// The whole file rewritten in one write.  The file is written over in place
// and then cut to its new length instead of being emptied first: emptying
// frees its blocks, which a file system that discards freed blocks at once
// makes the writer wait for, and a file rewritten at the same length (the
// command history) frees none.  A failed write leaves what was written, as
// an emptied file would.
int TextFile::save() {
  const std::string all = joined_lines(lines_, 0);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return IO_ERROR;
  std::size_t written = 0;
  bool ok = write_all(fd, all, written);
  ok = ::ftruncate(fd, static_cast<off_t>(written)) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  disk_lines_ = lines_.size();
  return ok ? IO_OK : IO_ERROR;
}

// ---------------------------------------------------------------- RecordFile

int RecordFile::open(const std::string& path, OpenStatus st) {
  close();
  f_ = open_binary(path, st, true);
  if (!f_) return IO_ERROR;
  path_ = path;
  scratch_ = st == OpenStatus::Scratch;
  return IO_OK;
}

void RecordFile::close(bool del) {
  if (!f_) return;
  std::fclose(f_);
  f_ = nullptr;
  if (del || scratch_) remove_file(path_);
}

int RecordFile::read(std::vector<unsigned char>& rec) {
  if (!f_) return IO_ERROR;
  unsigned char m[4];
  std::size_t got = std::fread(m, 1, 4, f_);
  if (got == 0) return IO_EOF;
  if (got != 4) return IO_ERROR;
  std::int64_t start = std::ftell(f_) - 4;
  std::uint32_t n = le::get_u32(m);
  std::int64_t sz = file_size(path_);
  if (static_cast<std::int64_t>(n) + start + 8 > sz) {
    std::fseek(f_, start, SEEK_SET);
    return IO_ERROR;
  }
  rec.resize(n);
  if (n && std::fread(rec.data(), 1, n, f_) != n) return IO_ERROR;
  unsigned char t[4];
  if (std::fread(t, 1, 4, f_) != 4 || le::get_u32(t) != n) {
    std::fseek(f_, start, SEEK_SET);
    return IO_ERROR;
  }
  return IO_OK;
}

int RecordFile::write(const void* data, std::size_t n) {
  if (!f_ || n > 0xffffffffu) return IO_ERROR;
  long pos = std::ftell(f_);
  unsigned char m[4];
  le::put_u32(m, static_cast<std::uint32_t>(n));
  std::fseek(f_, pos, SEEK_SET);
  if (std::fwrite(m, 1, 4, f_) != 4) return IO_ERROR;
  if (n && std::fwrite(data, 1, n, f_) != n) return IO_ERROR;
  if (std::fwrite(m, 1, 4, f_) != 4) return IO_ERROR;
  std::fflush(f_);
  long end = std::ftell(f_);
  // a sequential write ends the file after this record
  if (::ftruncate(fileno(f_), end) != 0) return IO_ERROR;
  return IO_OK;
}

int RecordFile::write(const std::vector<unsigned char>& rec) { return write(rec.data(), rec.size()); }

int RecordFile::rewind() {
  if (!f_) return IO_ERROR;
  return std::fseek(f_, 0, SEEK_SET) == 0 ? IO_OK : IO_ERROR;
}

int RecordFile::seek_end() {
  if (!f_) return IO_ERROR;
  return std::fseek(f_, 0, SEEK_END) == 0 ? IO_OK : IO_ERROR;
}

int RecordFile::backspace() {
  if (!f_) return IO_ERROR;
  long pos = std::ftell(f_);
  if (pos < 8) return IO_OK;  // at the start: nothing to do
  unsigned char t[4];
  if (std::fseek(f_, pos - 4, SEEK_SET) != 0 || std::fread(t, 1, 4, f_) != 4) return IO_ERROR;
  long start = pos - 8 - static_cast<long>(le::get_u32(t));
  if (start < 0) return IO_ERROR;
  return std::fseek(f_, start, SEEK_SET) == 0 ? IO_OK : IO_ERROR;
}

// ----------------------------------------------------------------- UnitTable

UnitTable& UnitTable::instance() {
  static UnitTable t;
  return t;
}

void UnitTable::attach(int unit, std::unique_ptr<FileBase> f) {
  close(unit);
  units_.emplace_back(unit, std::move(f));
}

FileBase* UnitTable::get(int unit) {
  for (auto& [u, f] : units_)
    if (u == unit) return f.get();
  return nullptr;
}

// Only the tests call it: test reader: the tests read the path a unit is connected to with it.
std::string UnitTable::path_of(int unit) {
  FileBase* f = get(unit);
  return f ? f->path() : std::string();
}

void UnitTable::close(int unit, bool del) {
  for (auto it = units_.begin(); it != units_.end(); ++it) {
    if (it->first == unit) {
      it->second->close(del);
      units_.erase(it);
      return;
    }
  }
}

void UnitTable::close_all() {
  for (auto& [u, f] : units_) f->close();
  units_.clear();
}

}  // namespace zv

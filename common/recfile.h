#pragma once
// The file-record runtime: the few kinds of file the program uses, as small
// typed classes.  Every call reports failure through its return value; no
// exceptions leave these classes.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Open statuses: OLD must exist, NEW must not exist and is created, UNKNOWN
// opens or creates, SCRATCH creates a temporary file deleted at close.
enum class OpenStatus { Old, New, Unknown, Scratch };

// Results of record reads.
inline constexpr int IO_OK = 0;
inline constexpr int IO_EOF = -1;    // read past the end of the file
inline constexpr int IO_ERROR = 1;   // not open, bad record number, short device read

class FileBase {
 public:
  virtual ~FileBase() = default;
  const std::string& path() const { return path_; }
  virtual bool is_open() const = 0;
  // Close; with del the file is removed (close with status DELETE).
  virtual void close(bool del = false) = 0;

 protected:
  std::string path_;
  bool scratch_ = false;
};

// Direct-access file of fixed-length records (length in bytes), records
// numbered from 1.
class DirectFile : public FileBase {
 public:
  DirectFile() = default;
  ~DirectFile() override { close(); }
  DirectFile(const DirectFile&) = delete;
  DirectFile& operator=(const DirectFile&) = delete;

  // Returns 0 on success, non-zero when the open failed.
  int open(const std::string& path, std::size_t reclen, OpenStatus st, bool writable = true);
  bool is_open() const override { return f_ != nullptr; }
  void close(bool del = false) override;
  std::size_t record_length() const { return reclen_; }
  // Number of whole records in the file.
  std::int64_t record_count() const;
  // Read the first n bytes (n <= record length) of record rec.
  int read(std::int64_t rec, void* buf, std::size_t n);
  std::vector<unsigned char> read(std::int64_t rec, int* status);
  // Write n bytes (n <= record length) as record rec; a shorter record is
  // padded with zero bytes.  Writing past the end extends the file.
  int write(std::int64_t rec, const void* buf, std::size_t n);
  int flush();

 private:
  std::FILE* f_ = nullptr;
  std::size_t reclen_ = 0;
};

// Sequential formatted text file.  Readers accept CR LF and LF; writers write
// LF.  Lines are held in memory, so rewind and backspace are cheap.
class TextFile : public FileBase {
 public:
  TextFile() = default;
  ~TextFile() override { close(); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  int open(const std::string& path, OpenStatus st);
  // Opens a file that is only ever added to (created when missing) without
  // reading what it holds: lines written go after its last line, and
  // reading finds nothing.  A log that grows run after run then costs a
  // program start nothing.
  int open_append(const std::string& path);
  bool is_open() const override { return open_; }
  void close(bool del = false) override;
  // Next line without its line end; false at the end of the file.
  bool read_line(std::string& line);
  // Next line as exactly n blank-padded columns.
  bool read_columns(std::string& line, std::size_t n);
  void rewind() { pos_ = 0; }
  // Back one record; no effect at the start.
  void backspace() {
    if (pos_ > 0) --pos_;
  }
  // Sequential write: the line replaces everything from the current record
  // on (a sequential write ends the file there), then is flushed to disk.
  int write_line(std::string_view line);
  // Sequential write of several lines: as write_line for each in turn, with
  // one write to disk for them all.
  int write_lines(const std::vector<std::string>& lines);
  // Move to the end (for appending).
  void seek_end() { pos_ = lines_.size(); }
  // Move to a record number an earlier position() gave (0: the first).
  void seek(std::size_t record) { pos_ = record < lines_.size() ? record : lines_.size(); }
  std::size_t position() const { return pos_; }
  // Ends the file after its first `records` lines, in memory and on disk
  // (a block whose write failed half-way is taken back whole).
  int cut_at(std::size_t records);

 private:
  int save();
  int append_to_disk(std::size_t first);
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;
  bool open_ = false;
  bool append_mode_ = false;  // opened by open_append: every write goes at the end
  std::size_t disk_lines_ = 0;
};

// Sequential unformatted file: each record framed by its byte count as a
// 4-byte little-endian integer before and after.
class RecordFile : public FileBase {
 public:
  RecordFile() = default;
  ~RecordFile() override { close(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int open(const std::string& path, OpenStatus st);
  bool is_open() const override { return f_ != nullptr; }
  void close(bool del = false) override;
  // IO_OK, IO_EOF at the end, IO_ERROR on a damaged frame.
  int read(std::vector<unsigned char>& rec);
  // Writes at the current position and ends the file after the record.
  int write(const std::vector<unsigned char>& rec);
  int write(const void* data, std::size_t n);
  int rewind();
  int backspace();
  // Position after the last record (writing goes on at the end).
  int seek_end();

 private:
  std::FILE* f_ = nullptr;
};

// Files the program keeps open across routines and names by number
// (25 run log, 24 CMDS.OUT, 29/30 directory cache, 85 page file, ...).
class UnitTable {
 public:
  static UnitTable& instance();
  // Takes ownership; replaces (and closes) whatever was on the unit.
  void attach(int unit, std::unique_ptr<FileBase> f);
  FileBase* get(int unit);
  template <class T>
  T* get_as(int unit) {
    return dynamic_cast<T*>(get(unit));
  }
  // Path of the file on the unit, empty when none.
  std::string path_of(int unit);
  void close(int unit, bool del = false);
  void close_all();

 private:
  std::vector<std::pair<int, std::unique_ptr<FileBase>>> units_;
};

bool remove_file(const std::string& path);
std::int64_t file_size(const std::string& path);  // -1 when missing

}  // namespace zv

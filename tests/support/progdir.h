#pragma once
// A temporary program folder for one test: created empty (with the standard
// sub-folders), made the program folder, removed at the end.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zvtest {

class ProgDir {
 public:
  ProgDir();
  ~ProgDir();
  ProgDir(const ProgDir&) = delete;
  ProgDir& operator=(const ProgDir&) = delete;
  const std::string& path() const { return path_; }
  // Absolute path of a relative name inside the folder.
  std::string at(std::string_view rel) const;
  void write_text(std::string_view rel, std::string_view text) const;
  void write_bytes(std::string_view rel, const std::vector<unsigned char>& b) const;
  std::string read_text(std::string_view rel) const;
  std::vector<unsigned char> read_bytes(std::string_view rel) const;
  // Copy the repo's default program tree (program/) into the folder.
  void copy_default_tree() const;

 private:
  std::string path_;
  std::string old_folder_;
};

// What a function writes into a program folder, made once in a test process
// and copied into each folder that asks for it: for set-ups that cost more
// to make than to copy (a model run written by the unoptimised test code).
// make gets a fresh program folder of its own (the standard sub-folders,
// nothing else) and answers "" or what went wrong; what it writes must not
// name the folder it was written in.  Each folder gets copies of its own, so
// nothing a test or the program does to them reaches another test.
class MadeOnce {
 public:
  explicit MadeOnce(const std::function<std::string(const ProgDir&)>& make);
  ~MadeOnce();
  MadeOnce(const MadeOnce&) = delete;
  MadeOnce& operator=(const MadeOnce&) = delete;
  // Copies what make wrote into the folder (over what is there); "" or
  // what went wrong (make's answer when it failed).
  std::string copy_into(const ProgDir& pd) const;

 private:
  std::string path_;
  std::string wrong_;
  long owner_;
};

// A path beside a program folder and outside it (the folder's path followed
// by suffix), for what a test keeps out of the folder: nothing is there when
// it is made, and what is there is removed at the end (file or folder).
class Beside {
 public:
  Beside(const ProgDir& pd, std::string_view suffix);
  ~Beside();
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Source tree root (for data shipped with the repo) and the shared sample
// data folder (may be absent: tests skip then).
std::string source_dir();
std::string extdata_dir();

}  // namespace zvtest

#pragma once
// A temporary program folder for one test: created empty (with the standard
// sub-folders), made the program folder, removed at the end.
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

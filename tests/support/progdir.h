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

// Source tree root (for data shipped with the repo) and the shared sample
// data folder (may be absent: tests skip then).
std::string source_dir();
std::string extdata_dir();

}  // namespace zvtest

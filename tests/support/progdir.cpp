#include "support/progdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/paths.h"

namespace fs = std::filesystem;

namespace zvtest {

ProgDir::ProgDir() {
  std::string tmpl = (fs::temp_directory_path() / "zvtest-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  char* d = mkdtemp(buf.data());
  path_ = d ? d : tmpl;
  for (const char* sub : {"USER", "DATA", "MACROS", "MODEL", "GRIB", "CLIMO", "MAPFIL", "PRTFIL", "ANIMATE",
                          "HELP", "DOC", "OBS"})
    fs::create_directories(fs::path(path_) / sub);
  old_folder_ = zv::program_folder();
  zv::set_program_folder(path_);
}

ProgDir::~ProgDir() {
  zv::set_program_folder(old_folder_);
  std::error_code ec;
  if (!std::getenv("ZV_KEEP_TMP")) fs::remove_all(path_, ec);
}

Beside::Beside(const ProgDir& pd, std::string_view suffix) : path_(pd.path() + std::string(suffix)) {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

Beside::~Beside() {
  std::error_code ec;
  if (!std::getenv("ZV_KEEP_TMP")) fs::remove_all(path_, ec);
}

std::string ProgDir::at(std::string_view rel) const { return path_ + "/" + std::string(rel); }

void ProgDir::write_text(std::string_view rel, std::string_view text) const {
  fs::create_directories(fs::path(at(rel)).parent_path());
  std::ofstream f(at(rel), std::ios::binary);
  f << text;
}

void ProgDir::write_bytes(std::string_view rel, const std::vector<unsigned char>& b) const {
  fs::create_directories(fs::path(at(rel)).parent_path());
  std::ofstream f(at(rel), std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string ProgDir::read_text(std::string_view rel) const {
  std::ifstream f(at(rel), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<unsigned char> ProgDir::read_bytes(std::string_view rel) const {
  std::ifstream f(at(rel), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void ProgDir::copy_default_tree() const {
  fs::copy(fs::path(source_dir()) / "program", path_,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string source_dir() {
  const char* s = std::getenv("ZV_SOURCE_DIR");
  return s ? s : ".";
}

std::string extdata_dir() {
  // ctest may pass only the first of the environment settings: fall back to
  // the shared folder beside the source tree
  const char* s = std::getenv("ZV_EXTDATA");
  return s ? s : source_dir() + "/../shared/extdata";
}

}  // namespace zvtest

#include "support/progdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "common/paths.h"

namespace fs = std::filesystem;

namespace zvtest {

namespace {
const char* const kSubFolders[] = {"USER",   "DATA",    "MACROS", "MODEL", "GRIB", "CLIMO",
                                   "MAPFIL", "PRTFIL",  "ANIMATE", "HELP", "DOC",  "OBS"};
}  // namespace

ProgDir::ProgDir() {
  std::string tmpl = (fs::temp_directory_path() / "zvtest-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  char* d = mkdtemp(buf.data());
  path_ = d ? d : tmpl;
  for (const char* sub : kSubFolders) fs::create_directories(fs::path(path_) / sub);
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

MadeOnce::MadeOnce(const std::function<std::string(const ProgDir&)>& make) : owner_(::getpid()) {
  // made in a folder of its own, which is then kept out of the ProgDir's
  // removal by a new name
  ProgDir made;
  wrong_ = make(made);
  if (!wrong_.empty()) return;
  // only what make wrote is copied: a standard sub-folder it left empty is
  // not made again in a folder whose test took it away
  std::error_code gone;
  for (const char* sub : kSubFolders)
    if (fs::is_empty(fs::path(made.path()) / sub, gone)) fs::remove(fs::path(made.path()) / sub, gone);
  path_ = made.path() + ".made";
  std::error_code ec;
  fs::rename(made.path(), path_, ec);
  if (ec) {
    wrong_ = "cannot keep " + made.path() + ": " + ec.message();
    path_.clear();
  }
}

MadeOnce::~MadeOnce() {
  // a forked copy of the test program that ends leaves the folder to the
  // process that made it
  std::error_code ec;
  if (!path_.empty() && ::getpid() == owner_ && !std::getenv("ZV_KEEP_TMP")) fs::remove_all(path_, ec);
}

std::string MadeOnce::copy_into(const ProgDir& pd) const {
  if (!wrong_.empty()) return wrong_;
  std::error_code ec;
  fs::copy(path_, pd.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  return ec ? "cannot copy " + path_ + " into " + pd.path() + ": " + ec.message() : "";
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

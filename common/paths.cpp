/*
 * Turns file names written with backslashes, a drive letter or the wrong letter case into paths on
 * this system, most of them under one program folder. Mapping works on the text alone; resolving
 * then matches the mapped path against the disk, component by component, and the folder-plus-name
 * form and the file removal build on that. A second group compares where a path is written with
 * where its links really lead, and can drop a link that points out of the program folder.
 */
#include "common/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "common/text.h"

namespace zv {
namespace {

std::string& folder_ref() {
  // The working directory is read once, on first use, so a later change of directory does not move
  // the program folder; only set_program_folder does.
  static std::string dir = [] {
    std::vector<char> buf(4096);
    if (getcwd(buf.data(), buf.size()) == nullptr) return std::string(".");
    return std::string(buf.data());
  }();
  return dir;
}

bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

const std::string& program_folder() { return folder_ref(); }

void set_program_folder(std::string_view dir) {
  std::string d(dir);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  folder_ref() = d;
}

std::string map_path(std::string_view path) {
  std::string p(rtrim(path));
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  p = std::string(ltrim(p));
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    // Drive form: only the program's own root folder is known here.
    std::string rest = p.substr(2);
    const std::string root = "/ZORVANTIX";
    // The root must end the text or be followed by a slash, so "C:\ZORVANTIX2\A" does not match.
    if (rest.size() >= root.size() && same_nocase(rest.substr(0, root.size()), root) &&
        (rest.size() == root.size() || rest[root.size()] == '/')) {
      // "C:\ZORVANTIX\DATA\A.TXT" leaves "/DATA/A.TXT" here and ends as the program folder plus
      // "/DATA/A.TXT".
      rest = rest.substr(root.size());
      while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
      return rest.empty() ? program_folder() : program_folder() + "/" + rest;
    }
    // Any other drive path gives an empty string, which resolve passes on unchanged.
    return {};
  }
  if (p.empty()) return program_folder();
  if (p[0] == '/') {
    // "\ZORVANTIX\..." is the program folder, as on the original's drive.
    const std::string root = "/ZORVANTIX";
    // A real directory of that name at the file system root takes precedence, and the path is then
    // kept as written.
    if (p.size() >= root.size() && same_nocase(p.substr(0, root.size()), root) &&
        (p.size() == root.size() || p[root.size()] == '/') && !dir_exists(p.substr(0, root.size()))) {
      std::string rest = p.substr(root.size());
      while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
      return rest.empty() ? program_folder() : program_folder() + "/" + rest;
    }
    return p;
  }
  std::string rel = p;
  if (rel.rfind("./", 0) == 0) rel = rel.substr(2);
  return program_folder() + "/" + rel;
}

std::string resolve(std::string_view path) {
  std::string p = map_path(path);
  if (p.empty()) return p;
  // A path that exists exactly as written (and has no "." or empty
  // components to drop) is its own answer: one stat instead of one per
  // component.
  if (p.find("//") == std::string::npos && p.find("/.") == std::string::npos && p.back() != '/') {
    struct stat st {};
    if (stat(p.c_str(), &st) == 0) return p;
  }
  std::string out = "/";
  std::size_t i = 1;
  // Stays true while each component so far was found. After the first miss the rest is appended as
  // written, so a file still to be created gets a path too: "/data/Maps/new.txt" becomes
  // "/data/MAPS/new.txt" when only MAPS is on disk.
  bool exists = true;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    std::string dir = out;
    if (out.size() > 1) out += "/";
    // A ".." is copied without a lookup and does not shorten the path built so far.
    if (exists && comp != "..") {
      std::string cand = dir + (dir.size() > 1 ? "/" : "") + comp;
      struct stat st {};
      if (stat(cand.c_str(), &st) == 0) {
        out += comp;
        continue;
      }
      // Look for a differently-cased name; the sorted first match wins.
      std::string found;
      if (DIR* d = opendir(dir.c_str())) {
        std::vector<std::string> hits;
        while (dirent* e = readdir(d))
          if (same_nocase(e->d_name, comp)) hits.emplace_back(e->d_name);
        closedir(d);
        if (!hits.empty()) {
          std::sort(hits.begin(), hits.end());
          found = hits.front();
        }
      }
      if (!found.empty()) {
        out += found;
        continue;
      }
      exists = false;
    }
    out += comp;
  }
  return out;
}

void remove_program_files(const std::vector<std::string>& names) {
  // An empty name maps to the program folder itself.
  const std::string dir = resolve("");
  if (dir.empty()) return;
  std::vector<std::string> entries;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) entries.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(entries.begin(), entries.end());
  for (const std::string& n : names) {
    // At most one file goes per name: an exact match ends the scan, otherwise the first match in
    // another case is taken. A name without a match is passed over.
    const std::string* hit = nullptr;
    for (const std::string& e : entries) {
      if (e == n) {
        hit = &e;
        break;
      }
      if (!hit && same_nocase(e, n)) hit = &e;  // sorted: the first such wins
    }
    if (hit) ::unlink((dir + "/" + *hit).c_str());
  }
}

std::string resolve_in(std::string_view folder, std::string_view name) {
  std::string f(rtrim(folder));
  for (char& ch : f)
    if (ch == '\\') ch = '/';
  // An empty folder gets no slash, since that would turn a relative name into an absolute one.
  if (!f.empty() && f.back() != '/') f += '/';
  return resolve(f + std::string(trim(name)));
}

std::string real_path(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  // The last component while it is a link (at most 40 links, as the system
  // follows them); the rest is resolved by weakly_canonical.
  for (int hop = 0; hop < 40; ++hop) {
    // Looks at the link itself, so a link whose target does not exist is still followed to the
    // place it names.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::is_symlink(st)) break;
    const fs::path t = fs::read_symlink(p, ec);
    if (ec) return {};
    // A relative target counts from the folder holding the link.
    p = t.is_absolute() ? t : p.parent_path() / t;
    // A chain of 40 links or a loop ends with an empty answer.
    if (hop == 39) return {};
  }
  ec.clear();
  const fs::path r = fs::weakly_canonical(p, ec);
  if (ec) return {};
  return r.lexically_normal().string();
}

namespace {

bool is_below(const std::string& path, const std::string& base) {
  std::string b = base;
  while (b.size() > 1 && b.back() == '/') b.pop_back();
  if (path == b) return true;
  // The character after the base must be a slash, so "/a/bc" is not below "/a/b".
  return path.size() > b.size() && path.compare(0, b.size(), b) == 0 && (b == "/" || path[b.size()] == '/');
}

std::string lexical(const std::string& p) {
  // Works on the text only: "/p/x/../y/" becomes "/p/y".
  std::string s = std::filesystem::path(p).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

bool written_below(const std::string& base, const std::string& path) {
  return !base.empty() && !path.empty() && is_below(lexical(path), lexical(base));
}

bool leaves_through_link(const std::string& base, const std::string& path) {
  if (!written_below(base, path)) return false;
  const std::string rb = real_path(base), rp = real_path(path);
  // A path that cannot be resolved counts as leading out.
  if (rb.empty() || rp.empty()) return true;
  return !is_below(rp, rb);
}

bool drop_link_leading_out(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)) || ec) return false;
  if (!leaves_through_link(program_folder(), path)) return false;
  // Removes the link and leaves its target alone; true only when the link is gone.
  return std::filesystem::remove(path, ec) && !ec;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as one.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace zv

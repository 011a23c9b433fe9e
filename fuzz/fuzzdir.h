#pragma once
// What the file-reader fuzz targets share: a private scratch program folder
// of the process (made by mkdtemp under $TMPDIR or /tmp as
// zv_fuzz_<tag>_XXXXXX, so two runs at once never share it; made the
// program folder, never the working folder, so libFuzzer's relative corpus
// paths stay valid), files written into it, and an input cut into several
// files at the 8 bytes "\xffZVFILE\xff".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"

namespace zvfuzz {

inline constexpr std::string_view kFileSeparator("\xffZVFILE\xff", 8);

// The scratch program folder, made (with the named subfolders) on the first
// call and removed when the process ends.
inline const std::string& program_dir(const char* tag, std::initializer_list<const char*> subdirs = {}) {
  static const std::string root = [&] {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t != nullptr && *t == '/' ? t : "/tmp") + "/zv_fuzz_" + tag + "_XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
      std::perror("zv_fuzz: mkdtemp");
      std::abort();
    }
    std::string r(name.data());
    std::error_code ec;
    for (const char* s : subdirs) std::filesystem::create_directories(r + "/" + s, ec);
    zv::set_program_folder(r);
    // The removal runs after the string is destroyed: it keeps its own copy.
    static char keep[256];
    std::snprintf(keep, sizeof keep, "%s", r.c_str());
    std::atexit([] {
      std::error_code e;
      if (keep[0] == '/') std::filesystem::remove_all(keep, e);
    });
    return r;
  }();
  return root;
}

// A scratch file of the process's private folder.
inline std::string scratch_file(const char* tag, const char* name) { return program_dir(tag) + "/" + name; }

// Copies a shipped file of the program tree (program/ of the sources, set by
// the build) into the scratch folder: tables a reader needs beside the file
// under test.
inline void copy_shipped(const std::string& root, const std::string& rel) {
#ifdef ZV_FUZZ_PROGRAM_TREE
  std::error_code ec;
  const std::filesystem::path to = std::filesystem::path(root) / rel;
  std::filesystem::create_directories(to.parent_path(), ec);
  std::filesystem::copy_file(std::filesystem::path(ZV_FUZZ_PROGRAM_TREE) / rel, to,
                             std::filesystem::copy_options::overwrite_existing, ec);
#else
  (void)root, (void)rel;
#endif
}

// Writes bytes to root/rel (replacing it).
inline void put(const std::string& root, const std::string& rel, std::string_view bytes) {
  std::FILE* f = std::fopen((root + "/" + rel).c_str(), "wb");
  if (!f) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Writes the input to path (replacing it) behind label, unless the input
// already begins with it (so that sample files seed the target whole);
// false when the file cannot be made.
inline bool put_labelled(const std::string& path, std::string_view label, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  if (size < label.size() || std::string_view(reinterpret_cast<const char*>(data), label.size()) != label)
    std::fwrite(label.data(), 1, label.size(), f);
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

// The input cut at the separator into at most max_parts pieces (the last
// piece keeps any further separators).
inline std::vector<std::string_view> split(const std::uint8_t* data, std::size_t size, std::size_t max_parts) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  std::size_t p = 0;
  while (parts.size() + 1 < max_parts) {
    const std::size_t q = in.find(kFileSeparator, p);
    if (q == std::string_view::npos) break;
    parts.push_back(in.substr(p, q - p));
    p = q + kFileSeparator.size();
  }
  parts.push_back(in.substr(p));
  return parts;
}

}  // namespace zvfuzz

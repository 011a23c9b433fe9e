#include "support/answers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zvtest {

namespace {

namespace fs = std::filesystem;

std::atomic<long> g_taken{0}, g_asked{0};

// Two 64-bit hashes of the same bytes (FNV-1a and a multiply-rotate mix),
// written as 32 hexadecimal digits: a name no two questions share in
// practice; the stored question is compared in full besides.
struct Hash128 {
  std::uint64_t a = 0xcbf29ce484222325ULL, b = 0x9e3779b97f4a7c15ULL;
  void add(const char* p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<unsigned char>(p[k]);
      a = (a ^ c) * 0x100000001b3ULL;
      b = (b ^ c) * 0xff51afd7ed558ccdULL;
      b ^= b >> 29;
    }
  }
  std::string hex() const {
    char s[40];
    std::snprintf(s, sizeof s, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return s;
  }
};

bool file_hash(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Hash128 h;
  std::vector<char> buf(1 << 16);
  std::uint64_t size = 0;
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    h.add(buf.data(), got);
    size += got;
  }
  out = h.hex() + ":" + std::to_string(size);
  return true;
}

std::string read_all(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool write_all(const std::string& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The file argv[0] names (on PATH when it holds no '/'), "" when none.
std::string tool_file(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t p = 0; p <= dirs.size();) {
    std::size_t e = dirs.find(':', p);
    if (e == std::string::npos) e = dirs.size();
    if (e > p) {
      const std::string f = dirs.substr(p, e - p) + "/" + name;
      if (::access(f.c_str(), X_OK) == 0) return f;
    }
    p = e + 1;
  }
  return {};
}

std::string in_folder(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/' || folder.empty()) return name;
  return folder + "/" + name;
}

// The question as text: the tool, its settings, its arguments (files by
// their bytes' hash, written files by their place); "" when it cannot be
// put (the tool not found).
std::string question(const std::vector<std::string>& argv, const ToolRun& how,
                     const std::vector<std::size_t>& outputs) {
  std::string tool = how.program.empty() ? tool_file(argv[0]) : how.program;
  struct stat st {};
  if (tool.empty() || ::stat(tool.c_str(), &st) != 0) return {};
  std::ostringstream q;
  q << "tool " << tool << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << '\n';
  // the eccodes settings of the environment change its answers
  for (const char* v : {"ECCODES_DEFINITION_PATH", "ECCODES_SAMPLES_PATH", "ECCODES_EXTRA_DEFINITION_PATH",
                        "ECCODES_EXTRA_SAMPLES_PATH"})
    if (const char* s = std::getenv(v)) q << "env " << v << '=' << s << '\n';
  for (const std::string& e : how.env) q << "env " << e << '\n';
  q << "same-err " << (!how.err_file.empty() && how.err_file == how.out_file) << '\n';
  for (std::size_t k = 1; k < argv.size(); ++k) {
    if (std::find(outputs.begin(), outputs.end(), k) != outputs.end()) {
      q << "out\n";
      continue;
    }
    const std::string p = in_folder(how.folder, argv[k]);
    std::error_code ec;
    std::string h;
    if (!argv[k].empty() && fs::is_regular_file(p, ec) && file_hash(p, h)) q << "file " << h << '\n';
    else q << "arg " << argv[k].size() << ' ' << argv[k] << '\n';
  }
  return q.str();
}

}  // namespace

std::string answer_store() {
  const char* s = std::getenv("ZV_TOOL_ANSWERS");
  if (s && std::string(s) == "off") return {};
  if (s && *s) return s;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // the test programs are in tests/ of the build folder
  return (exe.parent_path().parent_path() / "tool-answers").string();
}

AnswerCounts answer_counts() { return {g_taken.load(), g_asked.load()}; }

int answered_tool(const std::vector<std::string>& argv, const ToolRun& how, const std::vector<std::size_t>& outputs) {
  const std::string store = argv.empty() ? std::string() : answer_store();
  const std::string q = store.empty() ? std::string() : question(argv, how, outputs);
  if (q.empty()) {
    ++g_asked;
    return run_tool(argv, how);
  }
  Hash128 h;
  h.add(q.data(), q.size());
  const std::string entry = store + "/" + h.hex();
  std::error_code ec;
  // an answer kept before: its question must be this one in full
  if (fs::is_directory(entry, ec) && read_all(entry + "/question") == q) {
    bool whole = true;
    std::vector<std::pair<std::string, std::string>> files;
    if (!how.out_file.empty()) files.emplace_back(entry + "/stdout", in_folder(how.folder, how.out_file));
    for (std::size_t k = 0; k < outputs.size(); ++k)
      files.emplace_back(entry + "/out" + std::to_string(k), in_folder(how.folder, argv[outputs[k]]));
    for (const auto& [from, to] : files) {
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec) whole = false;
    }
    if (whole) {
      if (!how.err_file.empty() && how.err_file != how.out_file) write_all(in_folder(how.folder, how.err_file), "");
      ++g_taken;
      return 0;
    }
  }
  ++g_asked;
  const int status = run_tool(argv, how);
  if (status != 0) return status;
  // kept: written under a name of this process's, then renamed into place
  // (a shard that kept the same answer first keeps its own)
  fs::create_directories(store, ec);
  const std::string tmp = entry + ".part" + std::to_string(::getpid());
  fs::remove_all(tmp, ec);
  if (!fs::create_directory(tmp, ec)) return status;
  bool whole = write_all(tmp + "/question", q);
  if (!how.out_file.empty()) {
    fs::copy_file(in_folder(how.folder, how.out_file), tmp + "/stdout", ec);
    whole = whole && !ec;
  }
  for (std::size_t k = 0; k < outputs.size() && whole; ++k) {
    fs::copy_file(in_folder(how.folder, argv[outputs[k]]), tmp + "/out" + std::to_string(k), ec);
    whole = !ec;
  }
  if (whole) fs::rename(tmp, entry, ec);
  fs::remove_all(tmp, ec);
  return status;
}

}  // namespace zvtest

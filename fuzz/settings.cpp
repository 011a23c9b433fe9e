// Fuzz target: the settings file USER/ZORVCFG.DAT and the fill-colour file
// USER/ZORVCONTFILLDEF.DAT of arbitrary bytes (one input, split at the first
// byte 0x00 into the two), loaded as the program loads them at start-up and
// after the Properties dialog, then the colour tables built from them.
// Seeds: the shipped files (program/USER/), joined with a zero byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const std::string root = "/tmp/zv_fuzz_cfg_" + std::to_string(getpid());
  static bool ready = false;
  if (!ready) {
    fs::create_directories(root + "/USER");
    fs::current_path(root);
    ready = true;
  }
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t z = in.find('\0');
  const std::string_view cfg = in.substr(0, z), fill = z == std::string_view::npos ? std::string_view() : in.substr(z + 1);
  auto put = [](const std::string& path, std::string_view b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  };
  put(root + "/USER/ZORVCFG.DAT", cfg);
  put(root + "/USER/ZORVCONTFILLDEF.DAT", fill);
  if (zv::PROPERTIESLOAD() == 0) zv::LOADCOLOR();
  return 0;
}

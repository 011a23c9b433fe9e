// Fuzz target: the settings file USER/ZORVCFG.DAT and the fill-colour file
// USER/ZORVCONTFILLDEF.DAT of arbitrary bytes (one input, split at the first
// byte 0x00 into the two), loaded as the program loads them at start-up and
// after the Properties dialog, then the colour tables built from them.
// Seeds: the shipped files (program/USER/), joined with a zero byte.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzzdir.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("set", {"USER"});
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t z = in.find('\0');
  const std::string_view cfg = in.substr(0, z), fill = z == std::string_view::npos ? std::string_view() : in.substr(z + 1);
  zvfuzz::put(root, "USER/ZORVCFG.DAT", cfg);
  zvfuzz::put(root, "USER/ZORVCONTFILLDEF.DAT", fill);
  if (zv::PROPERTIESLOAD() == 0) zv::LOADCOLOR();
  return 0;
}

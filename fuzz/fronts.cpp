// Fuzz target: a coded surface-front bulletin read as the fronts display
// reads it: the kind test (regular or high-resolution positions), then the
// section valid at the bulletin's own date and at a date it does not hold,
// through both section readers, and the fronts of every kind counted.
// Seeds: the front bulletins of the shared sample files, read at run time.
#include <cstdint>
#include <string>
#include <string_view>

#include "display/fronts.h"
#include "fuzz/fuzzdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("frnt");
  zvfuzz::put(root, "B.TXT", std::string_view(reinterpret_cast<const char*>(data), size));
  struct When {
    int month, day, hour;
  };
  for (const When w : {When{6, 28, 18}, When{1, 1, 0}}) {
    for (int pass = 0; pass < 2; ++pass) {
      zv::clear_front_store();
      if (zv::open_bulletin(root + "/B.TXT") != 0) return 0;
      int kind = 0;
      zv::CHECKFRNTFILE(kind);
      const bool hires = pass == 0 ? kind == -1 : kind != -1;  // the reader the kind picks, then the other
      const bool found = hires ? zv::READFNTHR(w.month, w.day, w.hour) : zv::READFNT(w.month, w.day, w.hour);
      zv::close_bulletin();
      if (!found) continue;
      const char* names[zv::kFrontKinds] = {"WARM", "COLD", "OCLD", "STNR", "TROF"};
      for (int k = 0; k < zv::kFrontKinds; ++k)
        for (int f = 1; f <= zv::FRNTSTO.kind[static_cast<std::size_t>(k)].count; ++f) zv::IXFORM(names[k], f);
    }
  }
  return 0;
}

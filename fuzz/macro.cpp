// Fuzz target: a command macro file (MACROS/<name>.CMD) opened as the
// interpreter opens it (the first-line pass, custom-grid lines included) and
// read line by line through the preparation of each line and the control
// words, as a "." macro and as a ":" (overlay) macro.
// Seeds: macro files of the program's own examples (program/MACROS).
#include <cstdint>
#include <string>
#include <string_view>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "fuzz/fuzzdir.h"
#include "shell/macro.h"
#include "shell/tokenise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("mac", {"MACROS", "USER"});
  zvfuzz::put(root, "MACROS/FZ.CMD", std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* call : {"FZ.", "FZ:"}) {
    zv::CSTMAP = {};
    zv::GDSBLK = {};
    zv::GRIDNAV = {};
    zv::LFILOPN = false;
    zv::ItemArr items;
    zv::DlmArr dlm;
    zv::CONVSTRG2CMD(call, items, dlm);
    int status = 0;
    bool prompt = false;
    if (!zv::macro_open(items, dlm, status, prompt)) continue;
    for (int lines = 0; lines < 5000; ++lines) {
      zv::ItemArr li;
      zv::DlmArr ld;
      const zv::MacroRead r = zv::macro_read(li, ld);
      if (r == zv::MacroRead::End) break;
      if (r == zv::MacroRead::Skip) continue;
      if (zv::macro_control(li) == zv::MacroCtl::EndMacro) break;
      // A repeat-time word without its value asks the user: not here.
      if (!li[1].is_blank()) zv::repeat_time_word(li);
    }
    zv::macro_state().close();
  }
  return 0;
}

// Stand-in for the zoom and pan macro writer (see standins_plot.h).
#include "shell/standins_plot.h"

#include <fstream>

#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"

namespace zv {

void ADJMAP(std::string& cmdbuf, int mode) {
  // Without a map window there is no area to move: the macro only redraws.
  std::ofstream f(resolve("MACROS\\0000.CMD"), std::ios::binary | std::ios::trunc);
  f << "LOOP\r\nEMAP\r\nENDL\r\n";
  logline("ADJMAP: NO MAP WINDOW, MODE " + std::to_string(mode));
  cmdbuf = pad("0000.", LEN_CMDLINE);
}

}  // namespace zv

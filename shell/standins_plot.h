#pragma once
// Stand-in for the zoom and pan macro writer of the map window (ADJMAP),
// replaced, not duplicated, when the plotting layer brings its own.  The map
// window itself (SETQCN, SUBSET) is the plotting layer's.
#include <string>

#include "plot/map/mapwin.h"

namespace zv {

// Writes MACROS/0000.CMD for a zoom (1 out, 2 in) or pan (3 W, 4 E, 5 N,
// 6 S) and puts "0000." into the command buffer.
void ADJMAP(std::string& cmdbuf, int mode);

}  // namespace zv

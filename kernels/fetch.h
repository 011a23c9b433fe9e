#pragma once
// Field fetch of the grid operators and the executor: the data layer's GRDGET
// at the current LEVEL and FHR, the map-geometry grids, the map's latitudes
// and the change of data file.  Each is one road into the data layer.  The
// definitions are weak so that the tests' support library can link stand-ins
// over them (tests/support/fetch_stubs.cpp); the program links these.
#include <string_view>

#include "common/text.h"

namespace zv {

// Fetches the field name (a four-letter name, blank-padded) into plane, which
// is the first of the planes the fetch may use (it may work in the two after
// it).  Returns 0 when the grid was delivered, else the fetch's status.
// quiet: a field that is not there is reported by the status alone, with no
// message.
int fetch_grid(const Item& name, float* plane, int nx, int ny, bool quiet = false);

// Map-geometry grid by name ("ALAT", "DMAP", "FFFF", ...) into a plane of nx
// by ny points through MPFLTN.  Returns 0 when the grid was delivered.
int geometry_grid(std::string_view name, float* plane, int nx, int ny);

// The latitudes of the current map (the stored "ALAT" field, hour 0) for the
// vector display's hemisphere marks, into a plane of the working grid nx by
// ny that is sized for what the reader delivers (MPFLTN takes the size from
// the reader window).  Returns 0 when delivered.
int map_latitudes(float* plane, int nx, int ny);

// The data file stepped or named by item ("FI+1", "FI-1", a file name) opened
// in place of the current one (REOPEN); plane is a work plane of the stack
// (may be null).  Returns REOPEN's status.
int change_data_file(std::string_view item, int& nx, int& ny, float* plane);

}  // namespace zv

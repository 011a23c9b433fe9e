#pragma once
// Directory reader of QDX version 3 and 4 files.
#include <string>
#include <string_view>

namespace zv {

// GRDDRX3(name, NX, NY, capacity, ISTART, NEXTREC, status): status 0, -1 (the
// navigation differs from the previous file's) or 999 (failure, logged).
void GRDDRX3(std::string_view name, int nx, int ny, int capacity, int& istart, int& nextrec,
             int& status);

// Full path of a data file name: the name itself when it is absolute (a
// drive form with ":\" or a path starting "/"), else DATDIR followed by the
// name.  Empty when the path is refused.
std::string data_file_path(std::string_view name);
// Folder of the inventory of a run (DATDIR/MODEL/YYYY-MM-DD-HH), resolved.
std::string inventory_folder(int yr, int mo, int da, int hr);

// The reason a data file whose header (its first qdx::HDR_BYTES octets)
// reads as another version is refused when the run's folder holds an
// inventory of its name that keeps a header check word the header does not
// match (a version 3 or 4 file whose version word was damaged); "" else.
std::string header_refused_by_inventory(std::string_view name, const unsigned char* header);

}  // namespace zv

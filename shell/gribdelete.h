#pragma once
// The File menu's "Delete Regular GRIB Files" and "Delete MOS GRIB Files":
// they remove only the GRIB files the downloader left in the folder setting,
// never an installation table the program folder ships (GRIB\GRID.DAT lies
// in the shipped GRIB folder itself), and only after the user said Yes.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// True when path names the folder itself or something below it.  Both are
// compared as resolved, canonical paths (links followed, "." and ".."
// removed), component by component: "GRIBX/a" is not inside "GRIB".
bool path_inside_folder(const std::string& path, const std::string& folder);

// True for a name the program folder ships as a table, list or text
// (GRID.DAT, MAPTYPE.DAT, any .DAT, .LST, .TBL, ...): never deleted by a
// folder clean-up, whatever it holds.
bool is_installation_table(std::string_view name);

// True when the file's first bytes are a GRIB message's indicator "GRIB".
bool starts_as_grib(const std::string& path);

struct GribFolderScan {
  std::string folder;              // the resolved, canonical folder ("" when refused)
  std::string refusal;             // why nothing may be deleted ("" when the scan ran)
  std::vector<std::string> files;  // the paths that may be deleted, sorted
  std::vector<std::string> kept;   // names left alone, with the reason
};

// The downloaded GRIB files directly inside the folder a setting names
// (trailing separator or not): plain files (no links, no folders) whose
// name is not an installation table and whose contents start with "GRIB".
GribFolderScan downloaded_grib_files(std::string_view setting);

// The menu item: scans, asks (Yes/No, No the default), deletes and says
// how many files were removed.  kind is "NWS" or "MOS" (the boxes' words);
// answers the number of files deleted (0 when nothing was).
int delete_downloaded_grib(std::string_view setting, std::string_view kind);

}  // namespace zv

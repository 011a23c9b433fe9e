#pragma once
// The File menu's delete items: "Delete Regular GRIB Files" and "Delete MOS
// GRIB Files" remove only the GRIB files the downloader left in the folder
// setting, never an installation table the program folder ships
// (GRIB\GRID.DAT lies in the shipped GRIB folder itself); "Delete
// Observation Files" and "Delete Frontal Position Files" remove only the
// plain files directly inside the observation kinds' folders below the
// observation folder setting.  Each asks first (Yes/No, No the default,
// naming how many files in which folder) and says how many went.
#include <functional>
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

// True when the file starts "GRIB" or a GRIB message ("GRIB", edition 1 or
// 2) begins within its first 64 KiB after a bulletin's header lines, as the
// converters find it.
bool holds_grib(const std::string& path);

struct FolderScan {
  std::string folder;              // the resolved, canonical folder ("" when refused)
  std::string refusal;             // why nothing may be deleted ("" when the scan ran)
  std::vector<std::string> files;  // the paths that may be deleted, sorted
  std::vector<std::string> kept;   // names left alone, with the reason
};
using GribFolderScan = FolderScan;

// Whether a plain file directly inside the scanned folder is one of the
// kind to delete: empty text for yes, else why it is kept.
using FileKindTest = std::function<std::string(const std::string& path, const std::string& name)>;

// The plain files (no links, no folders) directly inside the folder (a
// resolved path) that the test accepts.  A missing folder holds nothing
// when missing_is_empty, else it is a refusal.
FolderScan files_of_kind(const std::string& folder, const FileKindTest& kind, bool missing_is_empty);

// One folder of a delete item: its scan and the words of its failure box.
struct KindFolder {
  std::string label;    // the folder as the boxes name it ("SURFACE\Buoy")
  std::string failure;  // the failure box's text ("Failed to delete SURFACE\Buoy files")
  FolderScan scan;
};

// What a delete item says: the words of its boxes and run-log lines.
struct DeleteWords {
  std::string title;       // the question's title ("Delete Observation Files")
  std::string kind;        // the files' kind in the texts ("observation")
  std::string done_kind;   // the kind in the count box ("NWS GRIB")
  std::string done_title;  // the count box's title ("Observation Files Deleted")
  std::string done_first;  // a first line of the count box ("" for none)
  std::string note_none;   // added to "Nothing was deleted" when there is nothing
};

// Asks (Yes/No, No the default) naming how many files of the kind lie in
// which folders, deletes them after Yes (each looked at again just before:
// still a plain file of the kind inside its folder) and says how many went.
// Nothing is asked when there is nothing to delete.  Answers the count.
int ask_and_delete(const DeleteWords& words, std::vector<KindFolder>& folders, const FileKindTest& kind);

// The observation items: folder setting OBSDIR; fronts true for the frontal
// position files (SURFACE\Front), false for the observations (the
// observation folder itself, where the downloader puts them and the
// converter reads them, but not its tables and texts; SURFACE\Buoy, Ship,
// METAR, Syn and UpperAir).  Answers the number of files deleted.
int delete_observation_files(std::string_view setting, bool fronts);

// The file-name templates of the download selections (GRIB\USER\*.DAT)
// that save into the observation folder ("FOLDER OBS"), such as
// "metar_{YYYY}{MM}{DD}_{HH}00.txt": the delete item takes the files so
// named for reports whatever their extension.
std::vector<std::string> observation_download_names();

// The WAFS item: the GRIB files directly inside the octant folders
// (OctantI to OctantP) of the folder setting WAFSDIR; asks, deletes, says
// how many.  Answers the number of files deleted.
int delete_wafs_files(std::string_view setting);

// The downloaded GRIB files directly inside the folder a setting names
// (trailing separator or not): plain files (no links, no folders) whose
// name is not an installation table and that hold a GRIB message.
GribFolderScan downloaded_grib_files(std::string_view setting);

// The menu item: scans, asks (Yes/No, No the default), deletes and says
// how many files were removed.  kind is "NWS" or "MOS" (the boxes' words);
// answers the number of files deleted (0 when nothing was).
int delete_downloaded_grib(std::string_view setting, std::string_view kind);

}  // namespace zv

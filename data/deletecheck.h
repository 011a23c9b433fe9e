#pragma once
// What DELETE may remove: a processed data file in the data folder whose
// header (and, for versions 3 and 4, inventory) reads as the converter
// writes it.  Every value that steers the delete is checked here, before
// anything is removed.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class DeleteKind { None, Gempak, Version1, Version2Grid, Version2Obs, Version34 };

struct DeleteTarget {
  DeleteKind kind = DeleteKind::None;
  int version = 0;
  std::string label;   // the version line for the run log
  std::string refusal; // why nothing may be deleted (empty: deletable)
  int igdsiz = 0, ixs = 0, ixe = 0, jys = 0, jye = 0;
  int yr = 0, mo = 0, da = 0, hr = 0;
  bool ens = false;
  // Versions 3 and 4: the run folder, the inventory and the grid-record
  // files it names (plain names, resolved in the run folder); names with a
  // folder part are listed apart and never deleted.
  std::string folder, invpath;
  std::vector<std::string> record_files, skipped_names;
  // Another data file of the folder shares the inventory: only the data
  // file itself is deleted.
  std::string shared_with;
};

// A plain file name: no folder separator, no "..", no drive, not blank.
bool plain_data_name(std::string_view n);

// Examines the data file name (a plain name) at path.
DeleteTarget examine_for_delete(const std::string& name, const std::string& path);

// True when a path to delete leads out of the data folder (a path below it)
// or out of the program folder (any other path) through a link (a folder on
// its way or the file itself).
bool delete_leads_out(const std::string& path);

// Whether a failed open may offer to delete the file it tried to open: only
// a file below the data folder (a name climbing out of it with ".." is not),
// not a link and not reached through one leading out.  "" when it may, else
// why not.
std::string open_failure_delete_refusal(const std::string& path);

}  // namespace zv

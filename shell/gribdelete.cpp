#include "shell/gribdelete.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// The canonical form of an existing path ("" when it cannot be had).
fs::path canonical_of(const std::string& p) {
  std::error_code ec;
  fs::path c = fs::canonical(fs::path(p), ec);
  if (ec) return {};
  return c;
}

std::string upper_ascii(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Extensions of the tables, lists and texts the program folder ships
// (DATA\*.DAT, GRIB\GRID.DAT, MACROS\CMDMENU.LST, USER\*.USR, ...).
constexpr std::array<std::string_view, 14> TABLE_EXTENSIONS = {
    "DAT", "LST", "TBL", "DSP", "TXT", "HLP", "CMD", "MAP", "USR", "SPC", "CFG", "INI", "PDF", "HTML"};

// Names shipped without one of those extensions.
constexpr std::array<std::string_view, 2> TABLE_NAMES = {"GRID.DAT", "MAPTYPE.DAT"};

}  // namespace

bool path_inside_folder(const std::string& path, const std::string& folder) {
  const fs::path f = canonical_of(folder);
  const fs::path p = canonical_of(path);
  if (f.empty() || p.empty()) return false;
  auto fi = f.begin();
  auto pi = p.begin();
  for (; fi != f.end(); ++fi, ++pi) {
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

bool is_installation_table(std::string_view name) {
  const std::string u = upper_ascii(name);
  for (std::string_view n : TABLE_NAMES)
    if (u == n) return true;
  const std::size_t dot = u.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view ext = std::string_view(u).substr(dot + 1);
  for (std::string_view e : TABLE_EXTENSIONS)
    if (ext == e) return true;
  // numbered menu and download lists (CMDMENU.001, REGGDL.012)
  return ext.size() == 3 && std::all_of(ext.begin(), ext.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool starts_as_grib(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char b[4] = {};
  if (!in.read(b, 4)) return false;
  return b[0] == 'G' && b[1] == 'R' && b[2] == 'I' && b[3] == 'B';
}

GribFolderScan downloaded_grib_files(std::string_view setting) {
  GribFolderScan scan;
  const std::string dir(trim(setting));
  if (dir.empty()) {
    scan.refusal = "The folder setting is blank";
    return scan;
  }
  const std::string rdir = resolve(dir);
  const fs::path folder = rdir.empty() ? fs::path() : canonical_of(rdir);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    scan.refusal = "The folder setting is not a folder: " + dir;
    return scan;
  }
  scan.folder = folder.string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    const std::string name = p.filename().string();
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec) break;
    if (fs::is_directory(st)) continue;  // folders (WAFS, MOS, USER) are not this item's
    if (!fs::is_regular_file(st)) {
      scan.kept.push_back(name + " (not a plain file)");
      continue;
    }
    if (is_installation_table(name)) {
      scan.kept.push_back(name + " (installation table)");
      continue;
    }
    if (!path_inside_folder(p.string(), scan.folder)) {
      scan.kept.push_back(name + " (outside the folder)");
      continue;
    }
    if (!starts_as_grib(p.string())) {
      scan.kept.push_back(name + " (not a GRIB file)");
      continue;
    }
    scan.files.push_back(p.string());
  }
  if (ec) {
    scan.refusal = "The folder could not be read: " + scan.folder;
    scan.files.clear();
  }
  std::sort(scan.files.begin(), scan.files.end());
  return scan;
}

int delete_downloaded_grib(std::string_view setting, std::string_view kind) {
  const std::string k(kind);
  const std::string title = "Delete " + std::string(k == "MOS" ? "MOS" : "Regular") + " GRIB Files";
  const GribFolderScan scan = downloaded_grib_files(setting);
  if (!scan.refusal.empty()) {
    logline("MENU: - " + title + ": " + scan.refusal);
    kit::message_box("Error", scan.refusal + "\nNothing was deleted.", kit::MsgButtons::Ok, kit::MsgIcon::Stop);
    return 0;
  }
  for (const std::string& why : scan.kept) logline("MENU: - " + title + ": KEPT " + why);
  const std::size_t n = scan.files.size();
  if (n == 0) {
    logline("MENU: - " + title + ": NO DOWNLOADED GRIB FILES IN " + scan.folder);
    kit::message_box(title, "No downloaded " + k + " GRIB files in\n" + scan.folder +
                                "\nNothing was deleted (installation tables are never deleted).",
                     kit::MsgButtons::Ok, kit::MsgIcon::Info);
    return 0;
  }
  const std::string question = "Delete " + std::to_string(n) + " downloaded " + k + " GRIB file" +
                               (n == 1 ? "" : "s") + " in\n" + scan.folder + "?";
  if (kit::message_box(title, question, kit::MsgButtons::YesNoDefaultNo, kit::MsgIcon::Question) != kit::ANS_YES) {
    logline("MENU: - " + title + ": NOT CONFIRMED, NOTHING DELETED");
    return 0;
  }
  int removed = 0;
  std::vector<std::string> failed;
  for (const std::string& p : scan.files) {
    std::error_code ec;
    // The file is looked at again just before it goes: only a plain GRIB
    // file still inside the folder is removed.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (!ec && fs::is_regular_file(st) && path_inside_folder(p, scan.folder) && starts_as_grib(p) &&
        fs::remove(fs::path(p), ec) && !ec) {
      ++removed;
      logline("MENU: - " + title + ": DELETED " + p);
    } else {
      failed.push_back(fs::path(p).filename().string());
      logline("MENU: - " + title + ": NOT DELETED " + p);
    }
  }
  if (!failed.empty()) {
    std::string names;
    for (std::size_t i = 0; i < failed.size() && i < 5; ++i) names += "\n" + failed[i];
    if (failed.size() > 5) names += "\n...";
    kit::message_box("Error", "Failed to delete " + k + " GRIB files: " + std::to_string(removed) + " of " +
                                  std::to_string(n) + " deleted; not deleted:" + names);
    return removed;
  }
  kit::message_box(k + " GRIB Files Deleted", std::to_string(removed) + " " + k + " GRIB file" +
                                                  (removed == 1 ? "" : "s") + " deleted from\n" + scan.folder);
  return removed;
}

}  // namespace zv

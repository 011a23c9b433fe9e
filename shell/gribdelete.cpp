#include "shell/gribdelete.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>
#include <vector>

#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// How far into a file the delete items look for a GRIB message (a bulletin
// header is a few lines; the converters read in blocks of this size).
constexpr std::size_t GRIB_LOOK_BYTES = 65536;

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

bool holds_grib(const std::string& path) {
  // The converters look for the next "GRIB" wherever it is: a file sent as
  // a bulletin (the NDFD ds.*.bin files) starts with its header lines.  A
  // file starting "GRIB" is one; further in, a message is "GRIB" with
  // edition 1 or 2 in its eighth byte.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> b(GRIB_LOOK_BYTES);
  in.read(b.data(), static_cast<std::streamsize>(b.size()));
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  if (got >= 4 && b[0] == 'G' && b[1] == 'R' && b[2] == 'I' && b[3] == 'B') return true;
  for (std::size_t k = 0; k + 8 <= got; ++k)
    if (b[k] == 'G' && b[k + 1] == 'R' && b[k + 2] == 'I' && b[k + 3] == 'B' && (b[k + 7] == 1 || b[k + 7] == 2))
      return true;
  return false;
}

FolderScan files_of_kind(const std::string& dir, const FileKindTest& kind, bool missing_is_empty) {
  FolderScan scan;
  std::error_code ec;
  const fs::path folder = dir.empty() ? fs::path() : canonical_of(dir);
  if (folder.empty() && missing_is_empty && !dir.empty() && !fs::exists(fs::symlink_status(dir, ec))) return scan;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    scan.refusal = "Not a folder: " + dir;
    return scan;
  }
  scan.folder = folder.string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    const std::string name = p.filename().string();
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec) break;
    if (fs::is_directory(st)) continue;  // sub-folders are never this item's
    if (!fs::is_regular_file(st)) {
      scan.kept.push_back(name + " (not a plain file)");
      continue;
    }
    if (!path_inside_folder(p.string(), scan.folder)) {
      scan.kept.push_back(name + " (outside the folder)");
      continue;
    }
    const std::string why = kind(p.string(), name);
    if (!why.empty()) {
      scan.kept.push_back(name + " (" + why + ")");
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

namespace {

// A GRIB file the downloader left: not a shipped table, starting "GRIB".
std::string grib_kind(const std::string& path, const std::string& name) {
  if (is_installation_table(name)) return "installation table";
  if (!holds_grib(path)) return "not a GRIB file";
  return {};
}

// An observation or front file of the downloader: any plain file but the
// hidden ones (a folder's ".keep" marker).
std::string observation_kind(const std::string&, const std::string& name) {
  if (!name.empty() && name[0] == '.') return "hidden file";
  return {};
}

// Whether name fits a download selection's file-name template, whose
// {YYYY}, {MM}, {DD}, {HH}, {FFF}, ... stand for digits (upper and lower
// case alike, as the delete items compare names).
bool fits_template(std::string_view name, std::string_view tmpl) {
  std::size_t n = 0, t = 0;
  while (t < tmpl.size()) {
    if (tmpl[t] == '{') {
      const std::size_t close = tmpl.find('}', t);
      if (close == std::string_view::npos) return false;
      const std::size_t width = close - t - 1;  // {YYYY}: four digits
      for (std::size_t k = 0; k < width; ++k, ++n)
        if (n >= name.size() || !std::isdigit(static_cast<unsigned char>(name[n]))) return false;
      t = close + 1;
      continue;
    }
    if (n >= name.size() || std::toupper(static_cast<unsigned char>(name[n])) !=
                                std::toupper(static_cast<unsigned char>(tmpl[t])))
      return false;
    ++n;
    ++t;
  }
  return n == name.size();
}

}  // namespace

std::vector<std::string> observation_download_names() {
  // The selection files (GRIB\USER\*.DAT): "FOLDER OBS" sends the GET
  // lines' files into the observation folder.
  std::vector<std::string> names;
  const std::string dir = resolve("GRIB\\USER");
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (upper_ascii(fs::path(file).extension().string()) != ".DAT" || !it->is_regular_file(ec)) continue;
    std::ifstream in(it->path());
    std::string line, folder;
    std::vector<std::string> gets;
    for (int n = 0; n < 10000 && std::getline(in, line); ++n) {
      if (const auto h = line.find('#'); h != std::string::npos) line.erase(h);
      std::vector<std::string> w;
      std::size_t p = 0;
      for (std::string x; kit::str::next_word(line, p, x);) w.push_back(x);
      if (w.size() == 2 && upper_ascii(w[0]) == "FOLDER") folder = upper_ascii(w[1]);
      if (w.size() == 3 && upper_ascii(w[0]) == "GET") gets.push_back(w[2]);
    }
    if (folder == "OBS") names.insert(names.end(), gets.begin(), gets.end());
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

namespace {

// A file directly in the observation folder, where the downloader puts the
// reports and the observation converter reads them: any plain file but the
// hidden ones and the tables and texts that are no reports (readme.txt);
// a file named as a download selection names what it saves there
// (metar_20190701_1200.txt) is a report whatever its extension.
std::string observation_top_kind(const std::string& path, const std::string& name,
                                 const std::vector<std::string>& downloads) {
  for (const std::string& t : downloads)
    if (fits_template(name, t)) return observation_kind(path, name);
  if (is_installation_table(name)) return "installation table";
  return observation_kind(path, name);
}

std::string files_word(std::size_t n, const std::string& kind) {
  return std::to_string(n) + " " + kind + " file" + (n == 1 ? "" : "s");
}

// The resolved, existing folder a setting names, or why it cannot be used.
std::string setting_folder(std::string_view setting, std::string& refusal) {
  const std::string dir(trim(setting));
  if (dir.empty()) {
    refusal = "The folder setting is blank";
    return {};
  }
  const std::string rdir = resolve(dir);
  const fs::path folder = rdir.empty() ? fs::path() : canonical_of(rdir);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    refusal = "The folder setting is not a folder: " + dir;
    return {};
  }
  return folder.string();
}

}  // namespace

GribFolderScan downloaded_grib_files(std::string_view setting) {
  std::string refusal;
  const std::string folder = setting_folder(setting, refusal);
  if (folder.empty()) {
    GribFolderScan scan;
    scan.refusal = refusal;
    return scan;
  }
  return files_of_kind(folder, grib_kind, false);
}

namespace {

// The names of the files deleted, as the count box lists them: at most 12,
// then how many more.
std::string names_of(const std::vector<const KindFolder*>& folders) {
  constexpr std::size_t kShown = 12;
  std::vector<std::string> names;
  for (const KindFolder* f : folders)
    for (const std::string& p : f->scan.files) names.push_back(fs::path(p).filename().string());
  std::string t = "Deleted:";
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) t += (i == 0 ? " " : ", ") + names[i];
  if (names.size() > kShown) t += " and " + std::to_string(names.size() - kShown) + " more";
  return t;
}

}  // namespace

int ask_and_delete(const DeleteWords& words, std::vector<KindFolder>& folders, const FileKindTest& kind) {
  const std::string& title = words.title;
  std::size_t n = 0;
  std::vector<const KindFolder*> with_files;
  for (const KindFolder& f : folders) {
    if (!f.scan.refusal.empty()) {
      logline("MENU: - " + title + ": " + f.scan.refusal);
      kit::message_box("Error", f.scan.refusal + "\nNothing was deleted.", kit::MsgButtons::Ok, kit::MsgIcon::Stop);
      return 0;
    }
    for (const std::string& why : f.scan.kept) logline("MENU: - " + title + ": KEPT " + why);
    n += f.scan.files.size();
    if (!f.scan.files.empty()) with_files.push_back(&f);
  }
  // the folders named in the boxes, each with its count when there are several
  auto where = [&](const std::vector<const KindFolder*>& list) {
    std::string t;
    for (const KindFolder* f : list)
      t += "\n" + f->scan.folder + (list.size() > 1 ? " (" + std::to_string(f->scan.files.size()) + ")" : "");
    return t;
  };
  if (n == 0) {
    std::vector<const KindFolder*> all;
    std::string logged;
    for (const KindFolder& f : folders) {
      if (f.scan.folder.empty()) continue;  // a folder that does not exist holds nothing
      all.push_back(&f);
      logged += " " + f.scan.folder;
    }
    logline("MENU: - " + title + ": NO " + upper_ascii(words.kind) + " FILES IN" + logged);
    kit::message_box(title, "No " + words.kind + " files in" + (all.empty() ? "\n(no such folder)" : where(all)) +
                                "\nNothing was deleted" + (words.note_none.empty() ? "" : " " + words.note_none) + ".",
                     kit::MsgButtons::Ok, kit::MsgIcon::Info);
    return 0;
  }
  const std::string question = "Delete " + files_word(n, words.kind) + " in" + where(with_files) + "?";
  if (kit::message_box(title, question, kit::MsgButtons::YesNoDefaultNo, kit::MsgIcon::Question) != kit::kAnsYes) {
    logline("MENU: - " + title + ": NOT CONFIRMED, NOTHING DELETED");
    return 0;
  }
  int removed = 0;
  std::string failures;
  for (const KindFolder* f : with_files) {
    int gone = 0;
    std::vector<std::string> failed;
    for (const std::string& p : f->scan.files) {
      std::error_code ec;
      // The file is looked at again just before it goes: only a plain file
      // of the kind still inside the folder is removed.
      const fs::file_status st = fs::symlink_status(p, ec);
      const std::string name = fs::path(p).filename().string();
      if (!ec && fs::is_regular_file(st) && path_inside_folder(p, f->scan.folder) && kind(p, name).empty() &&
          fs::remove(fs::path(p), ec) && !ec) {
        ++gone;
        logline("MENU: - " + title + ": DELETED " + p);
      } else {
        failed.push_back(name);
        logline("MENU: - " + title + ": NOT DELETED " + p);
      }
    }
    removed += gone;
    if (failed.empty()) continue;
    std::string names;
    for (std::size_t i = 0; i < failed.size() && i < 5; ++i) names += "\n" + failed[i];
    if (failed.size() > 5) names += "\n...";
    failures += (failures.empty() ? "" : "\n") + f->failure + ": " + std::to_string(gone) + " of " +
                std::to_string(f->scan.files.size()) + " deleted; not deleted:" + names;
  }
  if (!failures.empty()) {
    kit::message_box("Error", failures);
    return removed;
  }
  const std::string first = words.done_first.empty() ? std::string() : words.done_first + "\n";
  kit::message_box(words.done_title, first + files_word(static_cast<std::size_t>(removed), words.done_kind) +
                                         " deleted from" + where(with_files) + "\n" + names_of(with_files));
  return removed;
}

int delete_downloaded_grib(std::string_view setting, std::string_view kind) {
  const std::string k(kind);
  DeleteWords w;
  w.title = "Delete " + std::string(k == "MOS" ? "MOS" : "Regular") + " GRIB Files";
  w.kind = "downloaded " + k + " GRIB";
  w.done_kind = k + " GRIB";
  w.done_title = k + " GRIB Files Deleted";
  w.note_none = "(installation tables are never deleted)";
  std::vector<KindFolder> folders(1);
  folders[0].failure = "Failed to delete " + k + " GRIB files";
  folders[0].scan = downloaded_grib_files(setting);
  return ask_and_delete(w, folders, grib_kind);
}

int delete_observation_files(std::string_view setting, bool fronts) {
  DeleteWords w;
  w.title = fronts ? "Delete Frontal Position Files" : "Delete Observation Files";
  w.kind = fronts ? "frontal position" : "observation";
  w.done_kind = w.kind;
  w.done_title = fronts ? "Frontal Position Files Deleted" : "Observation Files Deleted";
  if (!fronts) w.done_first = "All Observation files delete";
  std::vector<KindFolder> folders;
  std::string refusal;
  const std::string base = setting_folder(setting, refusal);
  const std::vector<std::string> downloads = fronts ? std::vector<std::string>() : observation_download_names();
  static const char* const obs[] = {"",     "SURFACE\\Buoy", "SURFACE\\Ship", "SURFACE\\METAR",
                                    "SURFACE\\Syn", "UpperAir"};
  static const char* const front[] = {"SURFACE\\Front"};
  for (const char* sub : fronts ? std::span<const char* const>(front) : std::span<const char* const>(obs)) {
    KindFolder f;
    const bool top = *sub == '\0';  // the observation folder itself
    f.label = top ? "OBS" : sub;
    f.failure = "Failed to delete " + f.label + " files";
    if (base.empty()) {
      f.scan.refusal = refusal;
    } else {
      const std::string dir = top ? base : resolve_in(base, sub);
      const FileKindTest top_kind = [&downloads](const std::string& p, const std::string& n) {
        return observation_top_kind(p, n, downloads);
      };
      f.scan = files_of_kind(dir, top ? top_kind : FileKindTest(observation_kind), true);
      // a kind's folder that is a link out of the observation folder is not searched
      if (!f.scan.folder.empty() && !path_inside_folder(f.scan.folder, base))
        f.scan = FolderScan{{}, "Outside the observation folder: " + dir, {}, {}};
    }
    folders.push_back(std::move(f));
    if (!folders.back().scan.refusal.empty()) break;
  }
  // each file is looked at again with the test of its own folder
  const std::string top = folders.empty() ? std::string() : folders.front().scan.folder;
  return ask_and_delete(w, folders, [top, fronts, downloads](const std::string& p, const std::string& name) {
    const bool in_top = !fronts && !top.empty() && fs::path(p).parent_path().string() == top;
    return in_top ? observation_top_kind(p, name, downloads) : observation_kind(p, name);
  });
}

int delete_wafs_files(std::string_view setting) {
  DeleteWords w;
  w.title = "Delete WAFS GRIB Files";
  w.kind = "WAFS GRIB";
  w.done_kind = "WAFS GRIB";
  w.done_title = "WAFS GRIB Files Deleted";
  w.done_first = "All WAFS GRIB files delete";
  w.note_none = "(installation tables are never deleted)";
  std::vector<KindFolder> folders;
  std::string refusal;
  const std::string base = setting_folder(setting, refusal);
  for (const char* oct : {"OctantI", "OctantJ", "OctantK", "OctantL", "OctantM", "OctantN", "OctantO", "OctantP"}) {
    KindFolder f;
    f.label = std::string("WAFS\\") + oct;
    f.failure = "Failed to delete " + f.label + " files";
    if (base.empty()) {
      f.scan.refusal = refusal;
    } else {
      const std::string dir = resolve_in(base, oct);
      f.scan = files_of_kind(dir, grib_kind, true);
      if (!f.scan.folder.empty() && !path_inside_folder(f.scan.folder, base))
        f.scan = FolderScan{{}, "Outside the WAFS folder: " + dir, {}, {}};
    }
    folders.push_back(std::move(f));
    if (!folders.back().scan.refusal.empty()) break;
  }
  return ask_and_delete(w, folders, grib_kind);
}

}  // namespace zv

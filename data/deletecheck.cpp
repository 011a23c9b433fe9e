#include "data/deletecheck.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/gdsblk.h"
#include "common/hooks_data.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/regularfile.h"
#include "common/text.h"
#include "data/dirshared.h"
#include "data/grddrx3.h"
#include "data/qdxfmt.h"
#include "data/qdxinv.h"

namespace zv {

namespace {

// Reads up to n bytes from the start of path.
std::vector<unsigned char> head_bytes(const std::string& path, std::size_t n) {
  std::vector<unsigned char> b(n, 0);
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  f.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(n));
  b.resize(static_cast<std::size_t>(f.gcount()));
  return b;
}

// Version of a record 1 of versions 2 to 4 from the grid description's
// elements 99 and 100; 0 when they fit no version.  The folder name plays
// no part: only the file's own values decide.
int probe_version(const unsigned char* p, bool& obs) {
  const int h = le::get_i32(p + 32 + 4 * 98), k = le::get_i32(p + 32 + 4 * 99);
  obs = false;
  if (h == 0 || (h == 1 && k != 0)) return 2;
  if ((h == 1 || h == 2 || h == 3) && k == 0) {
    obs = true;
    return 2;
  }
  if ((h == 3 || h == 4) && k != 0) return h;
  return 0;
}

std::string suffix_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

// The header of a version 2, 3 or 4 file against its length.
std::string check_directory_header(const dirshared::DirHeader& h, int version, bool ens, std::int64_t fsize) {
  if (!qdx::header_limits(h.igdsiz, h.ixs, h.ixe, h.jys, h.jye).empty()) return "GRID SIZE OR WINDOW OUT OF RANGE";
  const qdx::RecLen rl = qdx::record_length(version, h.igdsiz, h.ixs, h.ixe, h.jys, h.jye, ens);
  if (!rl.fits()) return "RECORD LENGTH OUT OF RANGE";
  // Entry sizes as the directory readers take them.
  const long long eb = version == 2 ? (ens ? 20 : 10) : (ens ? 24 : 14);
  const long long need = version == 2 ? qdx::HDR_BYTES + eb * (h.nrecfl - 1LL) : qdx::HDR_BYTES + eb * h.nrecfl;
  if (h.nrecfl < 1 || need > rl.iflnth) return "DIRECTORY RECORD DOES NOT FIT ITS RECORD LENGTH";
  if (h.lstrec < 1 || static_cast<long long>(h.lstrec) * rl.iflnth > fsize) return "FILE SHORTER THAN ITS DIRECTORY";
  return {};
}

// Another file of the data folder with the same suffix and the same run
// time of a version 3 or 4 header names the same inventory.
std::string inventory_sharer(const std::string& name, const std::string& path, const DeleteTarget& t) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string suf = upper(suffix_of(name));
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string other = it->path().filename().string();
    if (other == name || upper(suffix_of(other)) != suf) continue;
    if (!it->is_regular_file(ec)) continue;
    const auto b = head_bytes(it->path().string(), 440);
    if (b.size() < 440) continue;
    bool obs = false;
    const int v = probe_version(b.data(), obs);
    if (v != 3 && v != 4) continue;
    const dirshared::RunDate d = dirshared::decode_header(b.data()).date;
    if (d.yr == t.yr && d.mo == t.mo && d.da == t.da && d.hr == t.hr) return other;
  }
  return {};
}

void examine_inventory(const std::string& name, const std::string& path, DeleteTarget& t) {
  t.folder = inventory_folder(t.yr, t.mo, t.da, t.hr);
  const std::string invnam = suffix_of(name) + ".INV";
  t.invpath = plain_data_name(invnam) && !t.folder.empty() ? resolve_in(t.folder, invnam) : std::string();
  const std::int64_t isize = t.invpath.empty() ? -1 : file_size(t.invpath);
  if (isize < qdx::INV_RECLEN) {
    t.refusal = "UNABLE TO OPEN DATA INVENTORY FILE";
    return;
  }
  // Read only as a regular file: a folder at the inventory's name reports a
  // size, but reading it as a stream fails with an error no caller expects.
  std::vector<unsigned char> inv;
  {
    RegularFile f;
    std::string why;
    if (!f.open(t.invpath, why) || f.size() < qdx::INV_RECLEN) {
      t.refusal = "UNABLE TO OPEN DATA INVENTORY FILE";
      return;
    }
    inv.resize(static_cast<std::size_t>(f.size()));
    if (!f.read_at(0, inv.data(), inv.size())) {
      t.refusal = "UNABLE TO OPEN DATA INVENTORY FILE";
      return;
    }
  }
  const long long nrec = static_cast<long long>(inv.size()) / qdx::INV_RECLEN;
  const long long n = nrec >= 1 ? qdx::decode_inv_first(inv.data()).last_header : 0;
  if (n < 1 || n > nrec) {
    t.refusal = "INVENTORY RECORD COUNT OUT OF RANGE";
    return;
  }
  for (long long r = 2; r <= n; ++r) {
    std::string fn = qdx::decode_inv_hour(inv.data() + static_cast<std::size_t>(r - 1) * qdx::INV_RECLEN).grid_file;
    fn = std::string(trim(fn.substr(0, fn.find('\0'))));
    if (fn.empty()) continue;
    if (plain_data_name(fn))
      t.record_files.push_back(resolve_in(t.folder, fn));
    else
      t.skipped_names.push_back(fn);
  }
  t.shared_with = inventory_sharer(name, path, t);
}

}  // namespace

bool plain_data_name(std::string_view n) {
  if (trim(n).empty()) return false;
  if (n.find('/') != std::string_view::npos || n.find('\\') != std::string_view::npos) return false;
  if (n.find("..") != std::string_view::npos) return false;
  if (n.find(':') != std::string_view::npos) return false;
  return true;
}

bool delete_leads_out(const std::string& path) {
  // A path of the data folder is judged by the data folder alone: the data
  // folder may itself be a link to another disk (as the settings may name
  // that disk), but nothing below it may lead out of it.
  const std::string data = resolve(DATDIR);
  if (written_below(data, path)) return leaves_through_link(data, path);
  return leaves_through_link(program_folder(), path);
}

std::string open_failure_delete_refusal(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string folder = fs::path(resolve(DATDIR) + "/").lexically_normal().string();
  const std::string file = fs::path(path).lexically_normal().string();
  if (path.empty() || folder.size() < 2 || file.size() <= folder.size() || file.compare(0, folder.size(), folder) != 0)
    return "NOT A FILE OF THE DATA FOLDER";
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return "NOT A FILE";
  if (delete_leads_out(path)) return "LEADS OUT OF THE PROGRAM OR DATA FOLDER THROUGH A LINK";
  return {};
}

DeleteTarget examine_for_delete(const std::string& name, const std::string& path) {
  DeleteTarget t;
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::is_regular_file(st)) {
    t.refusal = "NOT A FILE";
    return t;
  }
  if (delete_leads_out(path)) {
    t.refusal = "LEADS OUT OF THE PROGRAM OR DATA FOLDER THROUGH A LINK";
    return t;
  }
  const std::int64_t fsize = file_size(path);
  const auto b = head_bytes(path, 500);
  if (b.size() < 80) {
    t.refusal = "NOT A PROCESSED DATA FILE";
    return t;
  }
  const std::string label(reinterpret_cast<const char*>(b.data()), 80);
  if (label.rfind("GEMPAK DATA MANAGEMENT FILE", 0) == 0) {
    // A GEMPAK file counts when its own reader opens it as a grid file
    // (a projection or grid list the program does not read still counts).
    GemInventory inv;
    const int rc = g_data_hooks.gdinfo(path, inv);
    if (rc == -1 || rc == -2) {
      t.refusal = inv.reason.empty() ? "NOT A GEMPAK GRID FILE" : inv.reason;
      return t;
    }
    t.kind = DeleteKind::Gempak;
    t.label = "GEMPAK DATA MANAGEMENT FILE - DELETE!!";
    return t;
  }
  if (label.find("MSG0") != std::string::npos || label.find("ALAT") != std::string::npos) {
    if (b.size() < 36) {
      t.refusal = "NOT A PROCESSED DATA FILE";
      return t;
    }
    const auto w = dirshared::decode_window(b.data());
    t.igdsiz = w.igdsiz;
    t.ixs = w.ixs, t.ixe = w.ixe, t.jys = w.jys, t.jye = w.jye;
    const int nrecfl = le::get_i16(b.data() + 16), lstrec = le::get_i16(b.data() + 18);
    const qdx::RecLen rl = qdx::record_length(1, w.igdsiz, w.ixs, w.ixe, w.jys, w.jye, false);
    if (!qdx::header_limits(w.igdsiz, w.ixs, w.ixe, w.jys, w.jye).empty() || !rl.fits())
      t.refusal = "GRID SIZE OR WINDOW OUT OF RANGE";
    else if (rl.iflnth < 36 || nrecfl < 2 || 20LL * nrecfl > rl.iflnth || lstrec < 1 ||
             static_cast<long long>(lstrec) * rl.iflnth > fsize)
      t.refusal = "FILE SHORTER THAN ITS DIRECTORY";
    if (t.refusal.empty()) {
      t.kind = DeleteKind::Version1;
      t.version = 1;
      t.label = "FILE IS VERSION 1 - DELETE!!";
    }
    return t;
  }
  if (b.size() < 440) {
    t.refusal = "NOT A PROCESSED DATA FILE";
    return t;
  }
  bool obs = false;
  const int v = probe_version(b.data(), obs);
  if (v == 0) {
    t.refusal = "NOT A PROCESSED DATA FILE";
    return t;
  }
  const dirshared::DirHeader h = dirshared::decode_header(b.data());
  t.igdsiz = h.igdsiz;
  t.ixs = h.ixs, t.ixe = h.ixe, t.jys = h.jys, t.jye = h.jye;
  t.yr = h.date.yr, t.mo = h.date.mo, t.da = h.date.da, t.hr = h.date.hr;
  t.ens = !obs && dirshared::ensemble_file(b.data());
  t.version = v;
  t.refusal = check_directory_header(h, v, t.ens, fsize);
  if (!t.refusal.empty()) return t;
  if (v == 2) {
    t.kind = obs ? DeleteKind::Version2Obs : DeleteKind::Version2Grid;
    t.label = obs ? "FILE IS VERSION 2 - OBS" : "FILE IS VERSION 2 - GRIB";
    return t;
  }
  t.label = v == 3 ? "FILE IS VERSION 3 - GRIB" : "FILE IS VERSION 4 - GRIB";
  examine_inventory(name, path, t);
  if (t.refusal.empty()) {
    // Nothing is deleted through a run folder (or a file of it) that is a
    // link leading out of the data folder.
    bool out = delete_leads_out(t.folder) || delete_leads_out(t.invpath);
    for (const std::string& rf : t.record_files) out = out || delete_leads_out(rf);
    if (out) t.refusal = "RUN FOLDER OR ITS FILES LEAD OUT OF THE DATA FOLDER THROUGH A LINK";
  }
  if (t.refusal.empty()) t.kind = DeleteKind::Version34;
  return t;
}

}  // namespace zv

#pragma once
// Writer of QDX version 3/4 files, their field inventories and grid-record
// files, for tests, benchmarks and the sample data.  The program itself never
// writes QDX files.
//
// Layout written:
//  - data file: directory records of IFLNTH bytes at records 1, 1+NRECFL, ...;
//    entries 2..NRECFL of each hold fields, entry NRECFL+1 is left empty (it
//    stands for the next directory record); LSTREC = the last directory record;
//  - inventory <ext>.INV in <invdir>: record 1 (N), header records 2..N (one per
//    hour), then the field records of each hour;
//  - one grid-record file per hour in <invdir>: records of n REAL values
//    (version 3) or n + 100 words (version 4, compression flag 0).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/endian.h"
#include "data/qdxfmt.h"
#include "data/qdxinv.h"

namespace zv::qdxw {

struct Field {
  std::string name;   // up to 8 characters
  std::string level;  // 4 characters; " SFC" is written "0000"
  int hour = 0;
  std::vector<float> values;  // stored area, x fastest
};

// What an inventory may say of a field beyond its name, level and hour: its
// check word (written with its mark when `checked`), its record in its
// hour's grid-record file (0: its place among the hour's fields) and that
// file's name ("": grid_file_name).
struct InvRecord {
  std::uint32_t check = 0;
  bool checked = false;
  int record = 0;
  std::string grid_file;
  qdx::FileId id;  // of the hour's grid-record file (the hour's first field's is written)
};

struct FileLayout {
  std::string model = "SYNA";
  int version = 3;
  int ixs = 1, ixe = 0, jys = 1, jye = 0;  // stored window
  int igdsiz = 0;                          // 0: as the record-length rule needs
  int nrecfl = 0;                          // 0: one directory record for all
  int yr = 2026, mo = 12, da = 12, hr = 0;
  std::array<int, 100> gds{};
  bool ens = false;
  std::string data_path;  // full path of the data file
  std::string inv_dir;    // folder of the inventory and grid files
  std::string inv_name;   // e.g. "SYN.INV"
  std::string grid_prefix = "G";  // grid-record files <prefix>F<hour>.GRD
  bool sfc_as_0000 = true;
  int generation = 0;  // the inventory's conversion number (0: none kept)
};

inline int points(const FileLayout& s) { return (s.ixe - s.ixs + 1) * (s.jye - s.jys + 1); }

inline int header_igdsiz(const FileLayout& s) {
  if (s.igdsiz != 0) return s.igdsiz;
  const int f = points(s);
  return f < 5000 ? 7000 : f;
}

// Code of model hybrid level k (1..999): "Y" and the number right-justified
// in characters 2 to 4 ("Y  3", " Y12" would not be found once trimmed).
// Only the tests call it: the tests write hybrid-level files with it.
inline std::string hybrid_level(int k) {
  char b[8];
  std::snprintf(b, sizeof b, "Y%3d", k);
  return b;
}

inline std::string level_code(const std::string& l, bool sfc0) {
  std::string c = l;
  c.resize(4, ' ');
  if (sfc0 && c == " SFC") c = "0000";
  return c;
}

inline std::string grid_file_name(const FileLayout& s, int hour) {
  char b[32];
  std::snprintf(b, sizeof b, "%sF%03d.GRD", s.grid_prefix.c_str(), hour);
  return b;
}

// The check word of a field whose grid record is rec (n bytes), as the
// inventory keeps it (qdx::record_check of the name and level code the
// inventory writes).
inline std::uint32_t field_check(const Field& f, const unsigned char* rec, std::size_t n) {
  unsigned char name[8], level[4];
  le::put_text(name, f.name, 8);
  le::put_text(level, level_code(f.level, true), 4);
  return qdx::record_check(name, level, f.hour, rec, n);
}

// The header of the data file's directory records (qdx::HDR_BYTES octets
// at p, which the caller clears first).
inline void header_image(const FileLayout& s, int nrecfl, int lstrec, unsigned char* p) {
  le::put_text(p, s.model, 4);
  le::put_i32(p + 4, header_igdsiz(s));
  le::put_i16(p + 8, s.ixs);
  le::put_i16(p + 10, s.ixe);
  le::put_i16(p + 12, s.jys);
  le::put_i16(p + 14, s.jye);
  le::put_i32(p + 16, nrecfl);
  le::put_i32(p + 20, lstrec);
  le::put_i16(p + 24, s.yr);
  le::put_i16(p + 26, s.mo);
  le::put_i16(p + 28, s.da);
  le::put_i16(p + 30, s.hr);
  for (int i = 0; i < 100; ++i) le::put_i32(p + 32 + 4 * i, s.gds[static_cast<std::size_t>(i)]);
  le::put_i32(p + 436, s.ens ? 1 : 0);
}

// The check word of the header the layout gives (qdx::header_check).
inline std::uint32_t layout_header_check(const FileLayout& s) {
  unsigned char h[qdx::HDR_BYTES] = {};
  header_image(s, 0, 0, h);
  return qdx::header_check(h);
}

// The data file's directory records for the fields (only their names,
// levels and hours are used); an empty string on success, else what went
// wrong.
inline std::string directory_image(const FileLayout& s, const std::vector<Field>& fields,
                                   std::vector<unsigned char>& file) {
  const int n = points(s);
  if (n <= 0) return "empty window";
  const int igdsiz = header_igdsiz(s);
  const auto rl = qdx::record_length(igdsiz, s.ixs, s.ixe, s.jys, s.jye, s.ens);
  if (!rl.fits()) return "record length too large";
  const int eb = s.ens ? qdx::ENTRY_BYTES_ENS : qdx::ENTRY_BYTES;
  int nrecfl = s.nrecfl;
  if (nrecfl == 0) {
    // one directory record for all when it fits, else a chain of as few
    // records as hold them, the fields shared out evenly
    const int most = (rl.iflnth - qdx::HDR_BYTES) / eb;
    const int nf = static_cast<int>(fields.size());
    nrecfl = std::max<int>(2, nf + 1);
    if (most >= 2 && nrecfl > most) {
      const int ndir = (nf + most - 2) / (most - 1);
      nrecfl = (nf + ndir - 1) / ndir + 1;
    }
  }
  if (nrecfl < 2) return "NRECFL below 2";
  if (qdx::HDR_BYTES + eb * nrecfl > rl.iflnth) return "directory record does not fit IFLNTH";
  const int per = nrecfl - 1;
  const int ndir = std::max<int>(1, (static_cast<int>(fields.size()) + per - 1) / per);
  const int lstrec = 1 + (ndir - 1) * nrecfl;
  file.assign(static_cast<std::size_t>(lstrec) * rl.iflnth, 0);
  for (int d = 0; d < ndir; ++d) {
    unsigned char* p = file.data() + static_cast<std::size_t>(d) * nrecfl * rl.iflnth;
    header_image(s, nrecfl, lstrec, p);
    for (int e = 0; e < nrecfl; ++e) {
      unsigned char* q = p + qdx::HDR_BYTES + static_cast<std::size_t>(e) * eb;
      const std::size_t fi = static_cast<std::size_t>(d) * per + e;
      if (e < per && fi < fields.size()) {
        le::put_text(q, fields[fi].name, 8);
        le::put_text(q + 8, level_code(fields[fi].level, s.sfc_as_0000), 4);
        le::put_i16(q + 12, fields[fi].hour);
      } else {
        le::put_text(q, "", 8);  // empty: eight blanks
      }
    }
  }
  return {};
}

// The fields' indices by hour, in the order the grid-record file of each
// hour holds them.
inline std::map<int, std::vector<std::size_t>> fields_by_hour(const std::vector<Field>& fields) {
  std::map<int, std::vector<std::size_t>> by_hour;
  for (std::size_t i = 0; i < fields.size(); ++i) by_hour[fields[i].hour].push_back(i);
  return by_hour;
}

// The inventory: record 1, a header record per hour naming its grid-record
// file, then the field records of each hour.
// recs, when given, holds what the inventory says beyond the name, level
// and hour of each field (one per field).
inline void inventory_image(const FileLayout& s, const std::vector<Field>& fields, std::vector<unsigned char>& inv,
                            const std::vector<InvRecord>* recs = nullptr) {
  static const InvRecord none;
  const auto rec_of = [&](std::size_t i) -> const InvRecord& {
    return recs && i < recs->size() ? (*recs)[i] : none;
  };
  const auto by_hour = fields_by_hour(fields);
  const int nh = static_cast<int>(by_hour.size());
  inv.assign(static_cast<std::size_t>(1 + nh) * qdx::INV_RECLEN, 0);
  // a file with a conversion number carries its header's check word, as
  // the converters write it
  qdx::InvFirst first;
  first.last_header = 1 + nh;
  first.generation = s.generation;
  first.header_checked = s.generation != 0;
  if (first.header_checked) first.header_check = layout_header_check(s);
  qdx::encode_inv_first(first, inv.data());
  int h = 0;
  int next_field_rec = 2 + nh;
  for (const auto& [hour, idx] : by_hour) {
    ++h;
    unsigned char* hp = inv.data() + static_cast<std::size_t>(h) * qdx::INV_RECLEN;
    const InvRecord& head = rec_of(idx.front());
    qdx::encode_inv_hour({head.grid_file.empty() ? grid_file_name(s, hour) : head.grid_file, hour, next_field_rec,
                          next_field_rec + static_cast<int>(idx.size()) - 1, head.id},
                         hp);
    next_field_rec += static_cast<int>(idx.size());
  }
  for (const auto& [hour, idx] : by_hour)
    for (std::size_t k = 0; k < idx.size(); ++k) {
      const Field& f = fields[idx[k]];
      const InvRecord& r = rec_of(idx[k]);
      std::vector<unsigned char> fr(qdx::INV_RECLEN, 0);
      qdx::InvField e;
      e.name = f.name;
      e.level = level_code(f.level, true);
      e.hour = hour;
      e.checked = r.checked;
      e.check = r.check;
      e.record = r.record > 0 ? r.record : static_cast<int>(k) + 1;
      qdx::encode_inv_field(e, fr.data());
      inv.insert(inv.end(), fr.begin(), fr.end());
    }
}

// Returns an empty string on success, else what went wrong.
inline std::string write(const FileLayout& s, const std::vector<Field>& fields) {
  namespace fs = std::filesystem;
  const int n = points(s);
  std::vector<unsigned char> file;
  if (std::string err = directory_image(s, fields, file); !err.empty()) return err;
  fs::create_directories(fs::path(s.data_path).parent_path());
  {
    std::ofstream o(s.data_path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!o) return "cannot write " + s.data_path;
  }
  // Inventory and grid-record files.
  fs::create_directories(s.inv_dir);
  const std::size_t reclen = s.version == 3 ? static_cast<std::size_t>(n) * 4 : static_cast<std::size_t>(n + 100) * 4;
  for (const auto& [hour, idx] : fields_by_hour(fields)) {
    const std::string gname = grid_file_name(s, hour);
    std::vector<unsigned char> grid(reclen * idx.size(), 0);
    for (std::size_t k = 0; k < idx.size(); ++k) {
      const Field& f = fields[idx[k]];
      unsigned char* g = grid.data() + k * reclen;
      for (int v = 0; v < n; ++v)
        le::put_f32(g + 4 * v, v < static_cast<int>(f.values.size()) ? f.values[static_cast<std::size_t>(v)] : 0.0f);
    }
    std::ofstream go(s.inv_dir + "/" + gname, std::ios::binary | std::ios::trunc);
    go.write(reinterpret_cast<const char*>(grid.data()), static_cast<std::streamsize>(grid.size()));
    if (!go) return "cannot write grid file " + gname;
  }
  // a file with a conversion number carries every field's check word, as
  // the converters write them
  std::vector<InvRecord> recs(fields.size());
  if (s.generation != 0)
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::vector<unsigned char> rec(reclen, 0);
      for (int v = 0; v < n; ++v)
        le::put_f32(rec.data() + 4 * v,
                    v < static_cast<int>(fields[i].values.size()) ? fields[i].values[static_cast<std::size_t>(v)] : 0.0f);
      recs[i].check = field_check(fields[i], rec.data(), static_cast<std::size_t>(n) * 4);
      recs[i].checked = true;
    }
  std::vector<unsigned char> inv;
  inventory_image(s, fields, inv, &recs);
  std::ofstream io(s.inv_dir + "/" + s.inv_name, std::ios::binary | std::ios::trunc);
  io.write(reinterpret_cast<const char*>(inv.data()), static_cast<std::streamsize>(inv.size()));
  if (!io) return "cannot write inventory";
  return {};
}

// Grid description of NCEP grid 211 (Lambert conformal 93 x 65, 81.2705 km),
// marked as a version 3 (or 4) file: element 99 the version, element 100 3.
inline std::array<int, 100> gds_211(int version) {
  std::array<int, 100> g{};
  g[0] = 3;
  g[1] = 93;
  g[2] = 65;
  g[3] = 12190;
  g[4] = 226541;
  g[5] = 8;
  g[6] = 265000;
  g[7] = 81271;
  g[8] = 81271;
  g[9] = 0;
  g[10] = 64;
  g[11] = 25000;
  g[12] = 25000;
  g[98] = version;
  g[99] = 3;
  return g;
}

// A latitude-longitude grid description whose rows are stored from lat1
// northwards, dlat apart (thousandths of a degree).  The program's
// navigation counts rows from element 7 (the southernmost latitude, as in a
// north-first GRIB grid stored south-first) and takes element 9 as the row
// spacing; element 4 holds the northernmost latitude.
inline std::array<int, 100> gds_latlon(int nx, int ny, int lat1, int lon1, int dlat, int version) {
  std::array<int, 100> g{};
  g[0] = 0;
  g[1] = nx;
  g[2] = ny;
  g[3] = lat1 + (ny - 1) * dlat;
  g[4] = lon1;
  g[5] = 128;
  g[6] = lat1;
  g[7] = lon1 + (nx - 1) * dlat;
  g[8] = dlat;
  g[9] = dlat;
  g[98] = version;
  g[99] = 3;
  return g;
}

}  // namespace zv::qdxw

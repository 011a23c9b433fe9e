#pragma once
// Writer of QDX version 1 and version 2 files (packed 16-bit delta records),
// for tests and fixtures.  The program itself never writes QDX files.
//
// Version 2: blocks of one directory record (442-byte header, entries of 10
// bytes, 20 in an ensemble probability file) followed by NRECFL-1 field
// records; LSTREC is the last record of the file.
// Version 1: blocks of one directory record (a 20-byte header entry, then
// entries of 20 bytes) followed by NRECFL-1 field records.
// Field records: three REALs A, B, C (start value, smallest and largest
// delta), then two delta codes (base 100, largest code 87) per 16-bit word.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/endian.h"

namespace zv::qdxw12 {

struct Field {
  std::string name;   // 4 characters
  std::string level;  // 4 characters; " SFC" is written "0000"
  int hour = 0;
  std::vector<float> values;  // stored area, x fastest
  int probcode = 0;           // ensemble probability files
  float upper = 0.0f, lower = 0.0f;
};

struct FileLayout {
  int version = 2;  // 1 or 2
  std::string model = "SYNA";
  int ixs = 1, ixe = 0, jys = 1, jye = 0;
  int yr = 2023, mo = 1, da = 1, hr = 0;
  std::array<int, 100> gds{};  // version 2 only
  bool ens = false;            // version 2 only
  int per_block = 0;           // fields per directory record (0: all in one)
  bool fine = false;           // the 179-code records, each value coded from the last one read back
  std::string data_path;
};

inline int points(const FileLayout& s) { return (s.ixe - s.ixs + 1) * (s.jye - s.jys + 1); }

// Points of a stored field as the header gives them (version 2 raises small
// windows to 2000).
inline int stored_points(const FileLayout& s) {
  const int n = points(s);
  return s.version == 2 ? std::max(n, 2000) : n;
}

// Record length in bytes: 2 * ceil(n / 2) + 12 (times 4 for ensemble files).
inline int record_length(const FileLayout& s) {
  const int n = stored_points(s);
  const int k = static_cast<int>((n + 1.02) * 0.5);
  const int l = 2 * k + 12;
  return s.version == 2 && s.ens ? 4 * l : l;
}

inline std::string level_code(const std::string& l) {
  std::string c = l;
  c.resize(4, ' ');
  if (c == " SFC") c = "0000";
  return c;
}

// One packed field record of len bytes.
inline std::vector<unsigned char> pack(const std::vector<float>& v, int ncols, int nrows, int len) {
  std::vector<unsigned char> r(static_cast<std::size_t>(len), 0);
  const int n = ncols * nrows;
  std::vector<double> d(static_cast<std::size_t>(n), 0.0);
  auto at = [&](int c, int row) {
    const std::size_t k = static_cast<std::size_t>(row) * ncols + c;
    return k < v.size() ? static_cast<double>(v[k]) : 0.0;
  };
  const double a = at(0, 0);
  for (int row = 0; row < nrows; ++row)
    for (int c = 0; c < ncols; ++c) {
      double prev = c > 0 ? at(c - 1, row) : (row > 0 ? at(0, row - 1) : a);
      d[static_cast<std::size_t>(row) * ncols + c] = at(c, row) - prev;
    }
  double lo = *std::min_element(d.begin(), d.end()), hi = *std::max_element(d.begin(), d.end());
  // Integer deltas within 87 of each other are coded exactly (step 1).
  if (hi - lo <= 87.0) hi = lo + 87.0;
  const double step = (hi - lo) / 87.0;
  le::put_f32(r.data(), static_cast<float>(a));
  le::put_f32(r.data() + 4, static_cast<float>(lo));
  le::put_f32(r.data() + 8, static_cast<float>(hi));
  for (int k = 0; k < n; k += 2) {
    auto code = [&](int i) {
      if (i >= n) return 0;
      return static_cast<int>(std::lround((d[static_cast<std::size_t>(i)] - lo) / step));
    };
    const int w = code(k) * 100 + code(k + 1);
    const std::size_t off = 12 + static_cast<std::size_t>(k / 2) * 2;
    if (off + 2 <= r.size()) le::put_i16(r.data() + off, static_cast<std::int16_t>(w));
  }
  return r;
}

// One packed field record of len bytes in the finer form (base 181, codes 0
// to 179, code 180 a zero delta, marked by a start delta larger than the
// largest).  Each delta is taken from the value the reader will have built
// so far, in the reader's own float arithmetic, so the coding error of one
// point is not handed on to the next: every value comes back within half a
// step of what was given, however long the row.
inline std::vector<unsigned char> pack_fine(const std::vector<float>& v, int ncols, int nrows, int len) {
  std::vector<unsigned char> r(static_cast<std::size_t>(len), 0);
  auto at = [&](int c, int row) {
    const std::size_t k = static_cast<std::size_t>(row) * ncols + c;
    return k < v.size() ? v[k] : 0.0f;
  };
  const float a = at(0, 0);
  double lo = 0, hi = 0;
  for (int row = 0; row < nrows; ++row)
    for (int c = 0; c < ncols; ++c) {
      const double prev = c > 0 ? at(c - 1, row) : (row > 0 ? at(0, row - 1) : a);
      const double d = static_cast<double>(at(c, row)) - prev;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  // room for the small corrections the closed loop adds
  const double margin = std::max(1e-6, (hi - lo) / 179.0 * 2.0);
  float dmin = static_cast<float>(lo - margin), dmax = static_cast<float>(hi + margin);
  le::put_f32(r.data(), a);
  le::put_f32(r.data() + 4, dmax);
  le::put_f32(r.data() + 8, dmin);
  const int largest = (r[8] == 'a' && r[4] == 'A') ? 178 : 179;
  const float stepv = (dmax - dmin) / static_cast<float>(largest);
  auto delta = [&](int code) { return code == 180 ? 0.0f : static_cast<float>(code) * stepv + dmin; };
  auto best = [&](float cur, float want) {
    const float d = want - cur;
    const int k = static_cast<int>(std::clamp<long>(std::lround((d - dmin) / stepv), 0L, static_cast<long>(largest)));
    return std::fabs(cur + delta(k) - want) <= std::fabs(cur - want) ? k : 180;
  };
  std::vector<int> codes;
  codes.reserve(static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows));
  float rowfirst = a;
  for (int row = 0; row < nrows; ++row) {
    int k = best(rowfirst, at(0, row));
    codes.push_back(k);
    rowfirst += delta(k);
    float cur = rowfirst;
    for (int c = 1; c < ncols; ++c) {
      k = best(cur, at(c, row));
      codes.push_back(k);
      cur += delta(k);
    }
  }
  for (std::size_t k = 0; k < codes.size(); k += 2) {
    const int w = codes[k] * 181 + (k + 1 < codes.size() ? codes[k + 1] : 180);
    const std::size_t off = 12 + k;
    if (off + 2 <= r.size()) le::put_i16(r.data() + off, static_cast<std::int16_t>(w));
  }
  return r;
}

// The bytes of the file into file (data_path is not used); an empty string
// on success, else what went wrong.
inline std::string image(const FileLayout& s, const std::vector<Field>& fields, std::vector<unsigned char>& file) {
  const int n = points(s);
  if (n <= 0) return "empty window";
  const int len = record_length(s);
  const int eb = s.version == 1 ? 20 : (s.ens ? 20 : 10);
  const int hb = s.version == 1 ? 20 : 442;
  int per = s.per_block > 0 ? s.per_block : std::max<int>(1, static_cast<int>(fields.size()));
  const int nrecfl = per + 1;
  if (hb + eb * per > len) return "directory record does not fit the record length";
  if (s.version == 1 && nrecfl > 32767) return "too many entries";
  const int nblk = std::max<int>(1, (static_cast<int>(fields.size()) + per - 1) / per);
  const int last_fields = static_cast<int>(fields.size()) - (nblk - 1) * per;
  const int lstrec = (nblk - 1) * nrecfl + 1 + std::max(0, last_fields);
  file.assign(static_cast<std::size_t>(lstrec) * len, 0);
  const int ncols = s.ixe - s.ixs + 1, nrows = s.jye - s.jys + 1;
  const int hdr_igdsiz = stored_points(s);
  for (int b = 0; b < nblk; ++b) {
    unsigned char* p = file.data() + static_cast<std::size_t>(b) * nrecfl * len;
    le::put_text(p, s.model, 4);
    le::put_i32(p + 4, hdr_igdsiz);
    le::put_i16(p + 8, static_cast<std::int16_t>(s.ixs));
    le::put_i16(p + 10, static_cast<std::int16_t>(s.ixe));
    le::put_i16(p + 12, static_cast<std::int16_t>(s.jys));
    le::put_i16(p + 14, static_cast<std::int16_t>(s.jye));
    if (s.version == 1) {
      le::put_i16(p + 16, static_cast<std::int16_t>(nrecfl));
      le::put_i16(p + 18, static_cast<std::int16_t>(lstrec));
    } else {
      le::put_i32(p + 16, nrecfl);
      le::put_i32(p + 20, lstrec);
      le::put_i16(p + 24, static_cast<std::int16_t>(s.yr));
      le::put_i16(p + 26, static_cast<std::int16_t>(s.mo));
      le::put_i16(p + 28, static_cast<std::int16_t>(s.da));
      le::put_i16(p + 30, static_cast<std::int16_t>(s.hr));
      for (int i = 0; i < 100; ++i) le::put_i32(p + 32 + 4 * i, s.gds[static_cast<std::size_t>(i)]);
      le::put_i32(p + 436, s.ens ? 1 : 0);
    }
    for (int e = 0; e < per; ++e) {
      unsigned char* q = p + hb + static_cast<std::size_t>(e) * eb;
      const std::size_t fi = static_cast<std::size_t>(b) * per + e;
      if (fi >= fields.size()) {
        le::put_text(q, "", 4);  // empty: blank name
        if (s.version == 1) le::put_i16(q + 18, static_cast<std::int16_t>(lstrec));
        continue;
      }
      const Field& f = fields[fi];
      le::put_text(q, f.name, 4);
      le::put_text(q + 4, level_code(f.level), 4);
      if (s.version == 1) {
        le::put_i16(q + 8, static_cast<std::int16_t>(s.yr));
        le::put_i16(q + 10, static_cast<std::int16_t>(s.mo));
        le::put_i16(q + 12, static_cast<std::int16_t>(s.da));
        le::put_i16(q + 14, static_cast<std::int16_t>(s.hr));
        le::put_i16(q + 16, static_cast<std::int16_t>(f.hour));
        le::put_i16(q + 18, static_cast<std::int16_t>(lstrec));
      } else {
        le::put_i16(q + 8, static_cast<std::int16_t>(f.hour));
        if (s.ens) {
          le::put_i16(q + 10, static_cast<std::int16_t>(f.probcode));
          le::put_f32(q + 12, f.upper);
          le::put_f32(q + 16, f.lower);
        }
      }
      const auto rec = s.fine ? pack_fine(f.values, ncols, nrows, len) : pack(f.values, ncols, nrows, len);
      const std::size_t at = (static_cast<std::size_t>(b) * nrecfl + 1 + e) * len;
      std::copy(rec.begin(), rec.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return {};
}

// Returns an empty string on success, else what went wrong.
inline std::string write(const FileLayout& s, const std::vector<Field>& fields) {
  std::vector<unsigned char> file;
  if (std::string e = image(s, fields, file); !e.empty()) return e;
  std::filesystem::create_directories(std::filesystem::path(s.data_path).parent_path());
  std::ofstream o(s.data_path, std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!o) return "cannot write " + s.data_path;
  return {};
}

}  // namespace zv::qdxw12

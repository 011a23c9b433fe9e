#pragma once
// Layout constants and the record-length rule of QDX version 3/4 files.
#include <cmath>
#include <cstdint>

namespace zv::qdx {

inline constexpr int HDR_BYTES = 442;        // directory record header
inline constexpr int ENTRY_BYTES = 14;       // directory entry
inline constexpr int ENTRY_BYTES_ENS = 24;   // entry of an ensemble probability file
inline constexpr int PROBE_BYTES = 750;      // first read of record 1
inline constexpr int INV_RECLEN = 100;       // inventory records

struct RecLen {
  int igdrec = 1;
  int iflnth = 0;
};

// IGDREC and IFLNTH from the header: f is the stored window's point count
// (16-bit differences), below 5000 taken as 7000.
inline RecLen record_length(int igdsiz, int ixs, int ixe, int jys, int jye, bool ens) {
  auto w16 = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
  const int f0 = w16(w16(ixe - ixs) + 1) * w16(w16(jye - jys) + 1);
  const double f = f0 < 5000 ? 7000.0 : static_cast<double>(f0);
  RecLen r;
  r.igdrec = std::fabs(static_cast<double>(igdsiz) - f) <= 0.1 ? 1 : igdsiz;
  if (r.igdrec == 0) r.igdrec = 1;  // guards a zero point count
  const long long k = static_cast<long long>((f + 1.02) * 0.5);
  const long long l = static_cast<long long>((11.0 + 2.0 * static_cast<double>(k) + r.igdrec) /
                                                 static_cast<double>(r.igdrec) +
                                             1.02);
  const long long len = (ens ? 16 : 4) * (l / 2);
  r.iflnth = len > 0x7fffffff ? 0x7fffffff : static_cast<int>(len);
  return r;
}

}  // namespace zv::qdx

#pragma once
// Layout constants, header limits and the record-length rules of QDX files.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::qdx {

inline constexpr int HDR_BYTES = 442;        // directory record header
inline constexpr int ENTRY_BYTES = 14;       // directory entry
inline constexpr int ENTRY_BYTES_ENS = 24;   // entry of an ensemble probability file
inline constexpr int PROBE_BYTES = 750;      // first read of record 1
inline constexpr int INV_RECLEN = 100;       // inventory records

// What the converter keeps in the inventory's unused bytes so that a reader
// can tell a record is the one the inventory names and that the files it
// reads together are of one conversion (data/qdxinv.h encodes them): record
// 1's conversion number of the run's file (1 for the first conversion, one
// more for each conversion that adds to it), and a field record's check
// word (record_check of its name, level, hour and record bytes) with
// CHECK_MARK beside it when the word is there (inventories written before
// carry none).
inline constexpr char CHECK_MARK[4] = {'Z', 'V', 'C', 'K'};

// CRC-32 (the polynomial of zlib and PNG, reflected, 0xEDB88320) of n
// bytes, continued from crc (0 to start); data/qdxcrc.cpp.
std::uint32_t crc32(const unsigned char* p, std::size_t n, std::uint32_t crc = 0);

// The check word of a field: the CRC-32 of its 8-character name and
// 4-character level code as the inventory writes them, its hour (32-bit
// little-endian) and the bytes of its grid record.
inline std::uint32_t record_check(const unsigned char* name8, const unsigned char* level4, int hour,
                                  const unsigned char* rec, std::size_t n) {
  std::uint32_t c = crc32(name8, 8);
  c = crc32(level4, 4, c);
  const auto u = static_cast<std::uint32_t>(hour);
  const unsigned char h[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  c = crc32(h, 4, c);
  return crc32(rec, n, c);
}

// The window bounds IXS..JYE are 16-bit header fields and the points of a
// side are counted in 16-bit arithmetic: a side of more than 32767 points
// cannot be described by the format.
inline constexpr int kMaxWindowSide = 32767;
// The most points any window the header can describe holds; a larger grid
// size cannot belong to a readable file.
inline constexpr long long MAX_GRID_POINTS = 32767LL * 32767LL;
// Record lengths are held in 32 bits; a longer record cannot be addressed.
inline constexpr long long MAX_RECORD_LENGTH = 0x7fffffff;

struct RecLen {
  int igdrec = 1;
  int iflnth = 0;         // record length in bytes; 0 when it exceeds MAX_RECORD_LENGTH
  long long length = 0;   // the computed length, also when it does not fit
  bool fits() const { return iflnth > 0; }
};

// IGDREC and IFLNTH of a file of the given version (1 to 4) from its header.
// f is the stored window's point count (16-bit differences); version 2 raises
// it to 2000 and versions 3/4 take 7000 below 5000.  The record holds three
// reals and f 16-bit codes (versions 1 and 2) or twice that (versions 3/4);
// ensemble probability files (versions 2 to 4) have four times the length.
inline RecLen record_length(int version, int igdsiz, int ixs, int ixe, int jys, int jye, bool ens) {
  auto w16 = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
  const long long f0 = static_cast<long long>(w16(w16(ixe - ixs) + 1)) * w16(w16(jye - jys) + 1);
  double f = static_cast<double>(f0);
  if (version == 2 && f0 < 2000) f = 2000.0;
  if (version >= 3 && f0 < 5000) f = 7000.0;
  RecLen r;
  r.igdrec = std::fabs(static_cast<double>(igdsiz) - f) <= 0.1 ? 1 : igdsiz;
  if (r.igdrec < 1) r.igdrec = 1;  // guards a zero or negative point count
  const long long k = static_cast<long long>((f + 1.02) * 0.5);
  const long long l = static_cast<long long>((11.0 + 2.0 * static_cast<double>(k) + r.igdrec) /
                                                 static_cast<double>(r.igdrec) +
                                             1.02);
  long long mult = version >= 3 ? 2 : 1;
  if (ens && version >= 2) mult *= 4;
  r.length = mult * 2 * (l / 2);
  r.iflnth = r.length > 0 && r.length <= MAX_RECORD_LENGTH ? static_cast<int>(r.length) : 0;
  return r;
}

// Versions 3 and 4.
inline RecLen record_length(int igdsiz, int ixs, int ixe, int jys, int jye, bool ens) {
  return record_length(3, igdsiz, ixs, ixe, jys, jye, ens);
}

// Checks of the header's grid size and window before anything is read with
// them.  Returns an empty text when they are usable, "BAD" for values no file
// can hold (a corrupt header), else the message naming the format limit the
// window exceeds.
inline std::string header_limits(long long igdsiz, int ixs, int ixe, int jys, int jye) {
  if (igdsiz < 1 || !(ixs < ixe) || !(jys < jye)) return "BAD";
  const long long cols = static_cast<long long>(ixe) - ixs + 1, rows = static_cast<long long>(jye) - jys + 1;
  if (cols > kMaxWindowSide || rows > kMaxWindowSide)
    return "WINDOW OF " + std::to_string(cols) + " X " + std::to_string(rows) +
           " POINTS EXCEEDS THE FORMAT LIMIT OF 32767 POINTS PER SIDE";
  if (igdsiz > MAX_GRID_POINTS)
    return "GRID SIZE " + std::to_string(igdsiz) + " EXCEEDS THE FORMAT LIMIT OF 32767 X 32767 POINTS";
  return {};
}

// The message for a record length beyond MAX_RECORD_LENGTH.
inline std::string record_length_limit(long long length) {
  return "RECORD LENGTH " + std::to_string(length) + " EXCEEDS THE 32-BIT LIMIT OF 2147483647 BYTES";
}

}  // namespace zv::qdx

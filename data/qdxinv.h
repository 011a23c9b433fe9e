#pragma once
// The field inventory of a QDX version 3/4 run, record by record: the one
// encoder and decoder of its three kinds of record (docs/QDX-FORMAT.md,
// section 6).  Every writer and reader of an inventory goes through these;
// no other code knows where a field sits in a record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/endian.h"
#include "data/qdxfmt.h"

namespace zv::qdx {

// Record 1: the number of the last header record and the conversion number
// (0 when the writer keeps none).
struct InvFirst {
  int last_header = 0;
  int generation = 0;
  // the check word of the data file's header (header_check) when the
  // writer keeps one (HEADER_MARK beside it)
  bool header_checked = false;
  std::uint32_t header_check = 0;
};

// What a grid-record file was when its inventory was written: its size,
// modification time (nanoseconds since 1970) and file serial number (inode).
// A file of the same three and not changed since its inventory was put in
// place is the file the inventory's check words were taken of: a converter
// adding hours to the run keeps it without reading it again.
struct FileId {
  bool known = false;  // the inventory keeps one (ID_MARK beside it)
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// A header record: the grid-record file of one hour and the range of its
// field records.
struct InvHour {
  std::string grid_file;  // as stored: 25 characters, blank-padded
  int hour = 0;
  int first = 0, last = 0;
  FileId id;  // of the grid-record file, when the writer keeps it
};

// A field record: where the field of a name, level and hour lies in its
// hour's grid-record file, and its check word when the record carries one.
struct InvField {
  std::string name;   // as stored: 8 characters
  std::string level;  // as stored: 4 characters
  int hour = 0;
  bool checked = false;      // the check word's mark is there
  std::uint32_t check = 0;   // the check word (record_check)
  int record = 0;            // record number in the grid-record file, from 1
  int compress = 0;          // version 4's compression flag (0: none)
};

namespace inv_layout {
inline constexpr int TEXT = 0;          // record 1's label, a header record's file name (25 characters)
inline constexpr int TEXT_BYTES = 25;
inline constexpr int COUNT = 25;        // record 1: the last header record
inline constexpr int GENERATION = 29;   // record 1: the conversion number
inline constexpr int HOUR = 25;         // header and field records: the hour
inline constexpr int FIRST = 29;        // header record: first field record
inline constexpr int LAST = 33;         // header record: last field record
inline constexpr int LEVEL = 29;        // field record: level code (4 characters)
inline constexpr int NAME = 33;         // field record: name (8 characters)
inline constexpr int CHECK = 41;        // field record: check word
inline constexpr int CHECK_MARK_AT = 45;  // field record: CHECK_MARK when the check word is there
inline constexpr int RECORD = 53;       // field record: record in the grid-record file
inline constexpr int COMPRESS = 61;     // field record: compression flag (version 4)
inline constexpr int HEADER_CHECK = 33;    // record 1: the data file header's check word
inline constexpr int HEADER_MARK_AT = 37;  // record 1: HEADER_MARK when it is there
inline constexpr int ID_MARK_AT = 37;      // header record: ID_MARK when the file's identity is there
inline constexpr int ID_SIZE = 41;         // header record: the grid-record file's size (64 bits)
inline constexpr int ID_MTIME = 49;        // header record: its modification time in ns (64 bits)
inline constexpr int ID_INODE = 57;        // header record: its serial number (64 bits)
}  // namespace inv_layout

inline constexpr std::string_view INV_LABEL = "ZORVANTIX INVENTORY";
inline constexpr char HEADER_MARK[4] = {'Z', 'V', 'H', 'D'};
inline constexpr char ID_MARK[4] = {'Z', 'V', 'I', 'D'};

// The check word of a data file's header (hdr: its first HDR_BYTES
// octets): the CRC-32 of octets 0-15 (model, grid size, window) and 24-431
// (run time, grid description).  NRECFL and LSTREC, which the number of
// fields sets, are left out: a converter adding to a run compares the word
// with its own header's.
inline std::uint32_t header_check(const unsigned char* hdr) {
  return crc32(hdr + 24, 432 - 24, crc32(hdr, 16));
}

// A grid-record file name a header record may give: a plain name of the
// run's folder (the grid files lie beside their inventory), never a path.
// Text read from a run's file as a message shows it: a character that is
// not printable as \xHH.
inline std::string printable(std::string_view t) {
  std::string s;
  for (const char c : t) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
      s += c;
    } else {
      static const char hex[] = "0123456789ABCDEF";
      s += "\\x";
      s += hex[u >> 4];
      s += hex[u & 15];
    }
  }
  return s;
}

inline bool plain_grid_name(std::string_view n) {
  if (n.empty() || n == "." || n == ".." || n.find_first_of("/\\") != std::string_view::npos) return false;
  // printable characters, no blank (the name is padded with blanks after its end)
  for (const char c : n)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
  return true;
}

// A field record whose check mark was overwritten: in an inventory with a
// conversion number (the converters clear every record before they fill
// it) a record without the mark has its check word and mark bytes zero;
// anything else there is damage, and the record's check would be skipped.
// The word at word_at and its mark in the 4 octets after it.
inline bool mark_overwritten(const unsigned char* rec, int word_at, const char (&mark)[4]) {
  if (std::memcmp(rec + word_at + 4, mark, 4) == 0) return false;
  for (int i = 0; i < 8; ++i)
    if (rec[word_at + i] != 0) return true;
  return false;
}
inline bool check_mark_overwritten(const unsigned char* rec) {
  return mark_overwritten(rec, inv_layout::CHECK, CHECK_MARK);
}
// The same of record 1's header check word.
inline bool header_mark_overwritten(const unsigned char* rec) {
  return mark_overwritten(rec, inv_layout::HEADER_CHECK, HEADER_MARK);
}

// The encoders fill the bytes they name of a record of INV_RECLEN bytes
// (the caller clears it first).
inline void encode_inv_first(const InvFirst& f, unsigned char* rec) {
  namespace L = inv_layout;
  le::put_text(rec + L::TEXT, INV_LABEL, L::TEXT_BYTES);
  le::put_i32(rec + L::COUNT, f.last_header);
  le::put_i32(rec + L::GENERATION, f.generation);
  if (f.header_checked) {
    le::put_i32(rec + L::HEADER_CHECK, static_cast<std::int32_t>(f.header_check));
    std::copy(std::begin(HEADER_MARK), std::end(HEADER_MARK), rec + L::HEADER_MARK_AT);
  }
}

namespace detail {
inline void put_i64(unsigned char* p, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  le::put_u32(p, static_cast<std::uint32_t>(u));
  le::put_u32(p + 4, static_cast<std::uint32_t>(u >> 32));
}
inline std::int64_t get_i64(const unsigned char* p) {
  return static_cast<std::int64_t>(std::uint64_t{le::get_u32(p)} | std::uint64_t{le::get_u32(p + 4)} << 32);
}
}  // namespace detail

inline void encode_inv_hour(const InvHour& h, unsigned char* rec) {
  namespace L = inv_layout;
  le::put_text(rec + L::TEXT, h.grid_file, L::TEXT_BYTES);
  le::put_i32(rec + L::HOUR, h.hour);
  le::put_i32(rec + L::FIRST, h.first);
  le::put_i32(rec + L::LAST, h.last);
  if (h.id.known) {
    std::copy(std::begin(ID_MARK), std::end(ID_MARK), rec + L::ID_MARK_AT);
    detail::put_i64(rec + L::ID_SIZE, h.id.size);
    detail::put_i64(rec + L::ID_MTIME, h.id.mtime_ns);
    detail::put_i64(rec + L::ID_INODE, h.id.inode);
  }
}

inline void encode_inv_field(const InvField& f, unsigned char* rec) {
  namespace L = inv_layout;
  le::put_text(rec + L::TEXT, "", L::TEXT_BYTES);
  le::put_i32(rec + L::HOUR, f.hour);
  le::put_text(rec + L::LEVEL, f.level, 4);
  le::put_text(rec + L::NAME, f.name, 8);
  if (f.checked) {
    le::put_i32(rec + L::CHECK, static_cast<std::int32_t>(f.check));
    std::copy(std::begin(CHECK_MARK), std::end(CHECK_MARK), rec + L::CHECK_MARK_AT);
  }
  le::put_i32(rec + L::RECORD, f.record);
  le::put_i32(rec + L::COMPRESS, f.compress);
}

inline InvFirst decode_inv_first(const unsigned char* rec) {
  namespace L = inv_layout;
  InvFirst f;
  f.last_header = le::get_i32(rec + L::COUNT);
  f.generation = le::get_i32(rec + L::GENERATION);
  f.header_checked = std::memcmp(rec + L::HEADER_MARK_AT, HEADER_MARK, 4) == 0;
  f.header_check = static_cast<std::uint32_t>(le::get_i32(rec + L::HEADER_CHECK));
  return f;
}

inline InvHour decode_inv_hour(const unsigned char* rec) {
  namespace L = inv_layout;
  InvHour h;
  h.grid_file = le::get_text(rec + L::TEXT, L::TEXT_BYTES);
  h.hour = le::get_i32(rec + L::HOUR);
  h.first = le::get_i32(rec + L::FIRST);
  h.last = le::get_i32(rec + L::LAST);
  h.id.known = std::memcmp(rec + L::ID_MARK_AT, ID_MARK, 4) == 0;
  if (h.id.known) {
    h.id.size = detail::get_i64(rec + L::ID_SIZE);
    h.id.mtime_ns = detail::get_i64(rec + L::ID_MTIME);
    h.id.inode = detail::get_i64(rec + L::ID_INODE);
  }
  return h;
}

// Only the hour of a header or field record (the directory read lists the
// hours without the rest).
inline int decode_inv_hour_only(const unsigned char* rec) { return le::get_i32(rec + inv_layout::HOUR); }

inline InvField decode_inv_field(const unsigned char* rec) {
  namespace L = inv_layout;
  InvField f;
  f.hour = le::get_i32(rec + L::HOUR);
  f.level = le::get_text(rec + L::LEVEL, 4);
  f.name = le::get_text(rec + L::NAME, 8);
  f.checked = std::memcmp(rec + L::CHECK_MARK_AT, CHECK_MARK, 4) == 0;
  f.check = static_cast<std::uint32_t>(le::get_i32(rec + L::CHECK));
  f.record = le::get_i32(rec + L::RECORD);
  f.compress = le::get_i32(rec + L::COMPRESS);
  return f;
}

}  // namespace zv::qdx

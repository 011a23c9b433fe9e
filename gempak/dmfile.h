#pragma once
// GEMPAK data-management files, read only.
//
// A data-management file is a flat array of 32-bit words (numbered from 1) in
// records of 128 words.  Words 1 to 31 are the label: the text
// "GEMPAK DATA MANAGEMENT FILE ", counts and first words of the directory
// areas (file headers, keys, row and column headers, parts, free space,
// pointer area), the file type and source, the writer's machine type and its
// integer and real missing values.  This layer keeps the table of open files
// (one file open at a time: slot 1), reads words through a cache of eight
// 128-word records, converts them from the writer's byte order and replaces
// the writer's missing values by -9999 and -9999.0, and loads the directory
// when a file is opened.
//
// Byte order: label word 26 is read as it stands.  When it reads above 100
// the file was written in the other byte order: the word is reversed to give
// the machine type, and every integer and real word is reversed on reading
// (reals of a type outside both classes are refused, -33).  Otherwise the
// classes decide: little-endian types 2, 7, 8, 10, 11 are read as they stand;
// big-endian IEEE types 3, 4, 5, 6, 9 are reversed; integers of any other
// type are reversed and its reals are refused.
//
// Every count, length and pointer of the directory is checked against the
// table limits and the size of the file before it is used; a file that fails
// is refused with -36 and a run-log line naming the field.
//
// Statuses: -2 the file cannot be opened, -4 file number outside 1 to 8,
// -7 a record cannot be read, -8 a file header has no data words, -16 the
// packing set-up of a real-packed part failed, -18 a file header is longer
// than the caller's buffer, -20 not a data-management file (label text), -21
// a file header not of the real type, -29 no such file header, -32 machine
// type outside 2 to 11 with the write flag set, -33 reals of this machine
// type cannot be converted, -36 the directory is damaged (a count, length or
// pointer outside its limits or outside the file).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr int DM_MAXFIL = 8;     // slots of the open-file table
inline constexpr int DM_RECW = 128;     // words per record
inline constexpr int DM_NCACHE = 8;     // cached records
inline constexpr int DM_MXFHDR = 10;    // file headers
inline constexpr int DM_MXKEY = 12;     // row keys, column keys
inline constexpr int DM_MXPART = 20;    // parts
inline constexpr int DM_MXPRM = 44;     // parameters per part
inline constexpr int DM_MXDMG = 128;    // words of the free-space block
inline constexpr int DM_MXPAIR = 62;    // free-space pairs
inline constexpr int DM_DAMAGED = -36;  // status of a damaged directory
inline constexpr const char* DM_LABEL = "GEMPAK DATA MANAGEMENT FILE ";

// How the reals of a file are converted.
enum class DmReal { as_stored, reversed, refused };

struct DmPart {
  std::string name;   // four characters
  int lenhdr = 0;     // header words in front of each record's data
  int type = 0;       // data type (1 real, 4 real-packed, 5 grid)
  int nparm = 0;
  std::vector<std::string> prmnam;
  std::vector<int> iscale, ioffst, nbits;
  int ipkno = 0;      // packing block of a real-packed part (0: none)
  int nwordp = 0;     // words per packed record
};

struct DmSearch {
  bool on = false;
  struct Cond {
    int loc = 0;
    std::int32_t low = 0, high = 0;
  };
  std::vector<Cond> row, col;
  int crow = 0, ccol = 0;  // search position
  bool exhausted = false;  // -17 given; every further DM_NEXT gives it too
  std::vector<char> skip;  // rows marked for skipping (by row number)
};

// One slot of the open-file table.
struct DmFile {
  bool open = false;    // a file handle is held
  bool loaded = false;  // the label has been read into the slot
  bool wrtflg = false;
  std::string path;     // resolved name
  std::int64_t nfwords = 0;  // whole words in the file
  // Byte order and missing values.
  int mtype = 11;
  bool little_class = true, big_class = false;
  bool swap_ints = false;
  DmReal reals = DmReal::as_stored;
  std::int32_t imiss = -9999;
  float rmiss = -9999.0f;
  // Label words 8 to 30 (index 0 is word 8).
  std::array<std::int32_t, 23> lw{};
  int version() const { return lw[0]; }
  int nfhdrs() const { return lw[1]; }
  int pfhdrs() const { return lw[2]; }
  int nrow() const { return lw[3]; }
  int nrkeys() const { return lw[4]; }
  int prkeys() const { return lw[5]; }
  int prowh() const { return lw[6]; }
  int ncol() const { return lw[7]; }
  int nckeys() const { return lw[8]; }
  int pckeys() const { return lw[9]; }
  // Every header word has its accessor; nothing here calls it.
  int pcolh() const { return lw[10]; }
  int nprt() const { return lw[11]; }
  int pprt() const { return lw[12]; }
  int pdmg() const { return lw[13]; }
  int ldmg() const { return lw[14]; }
  int pdata() const { return lw[15]; }
  int ftype() const { return lw[16]; }
  int fsrce() const { return lw[17]; }
  // Free-space block: words 1 to 4 and the pairs.
  std::array<std::int32_t, 4> dmg{};
  std::vector<std::array<std::int32_t, 2>> free_pairs;
  // File-header directory.
  std::vector<std::string> fhname;
  std::vector<int> fhlen, fhtype;
  // Keys.
  std::vector<std::string> keyrow, keycol;
  // Headers: in-use flag then key values, rows then columns.
  std::vector<std::int32_t> rowhdr, colhdr;
  int lstrow = 0, lstcol = 0;  // last row and column in use
  // Parts.
  std::vector<DmPart> parts;
  DmSearch search;

  // Header words of row r and column c (1-based); empty when outside.
  std::span<const std::int32_t> row_header(int r) const;
  std::span<const std::int32_t> col_header(int c) const;
  // Pointer word of (row, column, part index) in the pointer area; 0 when
  // any index lies outside the file's counts.
  std::int64_t pointer_word(int irow, int icol, int iprt) const;
};

// The slot of a file number (nullptr outside 1 to 8).
const DmFile* dm_file(int ifile);
// The same, writable: for the header queries and searches of this folder.
DmFile* dm_file_slot(int ifile);

// Open-file table and records.
void DM_GETF(int& ifile, int& iret);
void DM_CHKF(int ifile, int& iret);
void DM_WORD(int iword, int& irec, int& jword, int& iret);
void DM_RREC(int ifile, int irec, int& ibuf, int& iostat, int& iret);
void DM_NXTC(int& ibuf, int& iret);
void DM_CLOS(int ifile, int& iret);

// Word reads: nword items from word isword on into the destination (which
// must hold them).  DM_RINT and DM_RFLT convert byte order and replace the
// writer's missing values; DM_RCH4, DM_RSTR and dm_read_bytes deliver the
// bytes as stored and replace nothing.
void DM_RINT(int ifile, int isword, int nword, std::span<std::int32_t> iarray, int& iret);
void DM_RFLT(int ifile, int isword, int nword, std::span<float> rarray, int& iret);
void DM_RCH4(int ifile, int isword, int nchar, std::span<std::string> carray, int& iret);
void DM_RSTR(int ifile, int isword, int nchar, std::string& str, int& iret);
// nword integer words in the writer's byte order converted, with no
// missing-value replacement: for packed words, where every bit pattern is
// data.
void dm_read_words(int ifile, int isword, int nword, std::span<std::uint32_t> words, int& iret);
// nword words as bytes in file order (4 x nword bytes).
void dm_read_bytes(int ifile, int isword, int nword, std::span<unsigned char> bytes, int& iret);
void MV_SWP4(int n, std::span<const std::int32_t> in, std::span<std::int32_t> out);

// Open and directory load.
void DM_OPEN(std::string_view filnam, bool wrtflg, bool shrflg, int& iflno, int& iftype,
             int& ifsrce, int& nrow, int& ncol, int& nprt, int& nfhdrs, int& iret);
void DM_RLBL(int ifile, int& iret);
void DM_RDMG(int ifile, int& iret);
void DM_RKEY(int ifile, int& iret);
void DM_RHDA(int ifile, int& iret);
void DM_RPRT(int ifile, int& iret);
void DM_RFIL(int ifile, int& iret);
void DM_RFHR(int ifile, std::string_view fhdnam, int mxword, std::span<float> rdata, int& nword,
             int& iret);

// Records read from disk since start (cache misses), for tests.
long dm_disk_reads();

}  // namespace zv

/*
 * Reads a GEMPAK file as 4-byte words numbered from 1 and keeps its tables in a slot addressed by
 * file number. DM_OPEN finds the file size, has DM_RLBL settle byte order and missing values from
 * the label, and then loads keys, headers, parts and file headers, whose positions all come from
 * that label. The typed readers share read_raw, which fetches words through a small record cache,
 * or straight from disk for long stretches, and they then apply the slot's byte swap and
 * missing-value rules. Counts and areas taken from the file are checked against its size before
 * tables are sized or read from them.
 */
#include "gempak/dmfile.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/endian.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "gempak/dppack.h"

namespace zv {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

constexpr int RECB = DM_RECW * 4;  // bytes per record

// An empty buffer has ifile 0, which matches no request because file numbers start at 1.
struct CacheBuf {
  int ifile = 0, irec = 0;
  std::array<unsigned char, RECB> bytes{};
};

// slots and handles run in parallel, both indexed by file number minus 1. The cache is shared by
// all file numbers, so each buffer carries the number and record it holds.
struct State {
  std::array<DmFile, DM_MAXFIL> slots{};
  std::array<FileHandle, DM_MAXFIL> handles{};
  std::array<CacheBuf, DM_NCACHE> cache{};
  int rotate = 0;  // last buffer used (1-based), 0 at start
  long disk_reads = 0;
};

State& st() {
  static State s;
  return s;
}

// Does no range check: the caller must have passed DM_CHKF or tested the number, since 0 would
// wrap to a huge index.
DmFile& slot(int ifile) { return st().slots[static_cast<std::size_t>(ifile - 1)]; }

// Example: 0x0B000000 becomes 0x0000000B, which is 11.
std::uint32_t bswap(std::uint32_t u) {
  return (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
}

// The two sets do not overlap. A type in neither of them, such as 1, leaves DM_RLBL with reals
// marked as refused.
bool little_type(int t) { return t == 2 || t == 7 || t == 8 || t == 10 || t == 11; }
bool big_type(int t) { return t == 3 || t == 4 || t == 5 || t == 6 || t == 9; }

// Only logs; the caller has to set DM_DAMAGED itself. DM_RFHR gets here too, through area_ok, so
// the DM_OPEN prefix does not prove that the file was being opened.
void damaged(const DmFile& f, const std::string& what) {
  logline("DM_OPEN: DAMAGED FILE " + f.path + ": " + what);
}

// Is the area of n words from word first inside the file?  Logs and says no
// when it is not (n < 0, first < 1 or past the end).
bool area_ok(const DmFile& f, std::int64_t first, std::int64_t n, const std::string& field) {
  if (n < 0) {
    damaged(f, field + " has a negative length " + std::to_string(n));
    return false;
  }
  // An empty area passes whatever its pointer says, so a table with no entries may carry a pointer
  // of 0.
  if (n == 0) return true;
  // In a file of 100 words, 3 words from word 98 end at word 100 and pass, while 4 words end at
  // 101 and fail. The 64-bit arguments keep the sum from overflowing.
  if (first < 1 || first + n - 1 > f.nfwords) {
    damaged(f, field + " (words " + std::to_string(first) + " to " + std::to_string(first + n - 1) +
                   ") lies outside the file of " + std::to_string(f.nfwords) + " words");
    return false;
  }
  return true;
}

bool count_ok(const DmFile& f, std::int64_t v, std::int64_t lo, std::int64_t hi,
              const std::string& field) {
  if (v < lo || v > hi) {
    damaged(f, field + " = " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                   std::to_string(hi));
    return false;
  }
  return true;
}

// Read record irec of the file into buf; false when it does not exist.
bool read_record(int ifile, int irec, unsigned char* buf) {
  // The handle is null when the slot has no open file, and the read then fails like that of a
  // nonexistent record.
  std::FILE* fp = st().handles[static_cast<std::size_t>(ifile - 1)].get();
  if (!fp || irec < 1) return false;
  const long long off = static_cast<long long>(irec - 1) * RECB;
  if (std::fseek(fp, static_cast<long>(off), SEEK_SET) != 0) return false;
  const std::size_t got = std::fread(buf, 1, RECB, fp);
  ++st().disk_reads;
  // Seeking beyond the end can succeed, so it is the empty read that shows the record does not
  // exist.
  if (got == 0) return false;
  // The last record of a file may be short: its missing tail reads as zeros
  // (every pointer and length is checked against the file's whole words).
  std::fill(buf + got, buf + RECB, 0);
  return true;
}

// Raw words (first byte lowest) into out; status 0 or the record status.
void read_raw(int ifile, std::int64_t isword, std::int64_t nword, std::uint32_t* out, int& iret) {
  iret = 0;
  if (nword <= 0) return;
  if (isword < 1) {
    iret = -7;
    return;
  }
  const DmFile& f = slot(ifile);
  // Long reads inside the file go to the disk in one piece, past the cache.
  if (nword >= 2 * DM_RECW && isword + nword - 1 <= f.nfwords) {
    // Words are assembled from bytes, lowest first, so the result does not depend on the byte
    // order of the host. A failed seek or short read here is not reported: control falls through
    // to the record loop.
    std::FILE* fp = st().handles[static_cast<std::size_t>(ifile - 1)].get();
    if (fp && std::fseek(fp, static_cast<long>((isword - 1) * 4), SEEK_SET) == 0) {
      std::vector<unsigned char> b(static_cast<std::size_t>(nword) * 4);
      ++st().disk_reads;
      if (std::fread(b.data(), 1, b.size(), fp) == b.size()) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(nword); ++k)
          out[k] = le::get_u32(b.data() + 4 * k);
        return;
      }
    }
  }
  // Starts again from the first word, so anything the direct read left undone is fetched record by
  // record and gets its status from DM_RREC.
  std::int64_t w = isword;
  std::int64_t done = 0;
  while (done < nword) {
    // Word DM_RECW is the last of record 1, at position DM_RECW - 1 below; word DM_RECW + 1 is
    // position 0 of record 2.
    const std::int64_t rec = (w - 1) / DM_RECW + 1;
    // DM_RREC takes the record number as an int, so a larger one must stop before the cast.
    if (rec > 0x7fffffff) {
      iret = -7;
      return;
    }
    int ibuf = 0, iostat = 0, ier = 0;
    DM_RREC(ifile, static_cast<int>(rec), ibuf, iostat, ier);
    if (ier != 0) {
      iret = ier;
      return;
    }
    // The pointer is good only until the next DM_RREC, which may refill this buffer; the words are
    // therefore copied out before the loop asks for another record.
    const unsigned char* b = st().cache[static_cast<std::size_t>(ibuf - 1)].bytes.data();
    std::int64_t pos = (w - 1) % DM_RECW;
    while (pos < DM_RECW && done < nword) {
      out[done++] = le::get_u32(b + 4 * pos);
      ++pos;
      ++w;
    }
  }
}

// True means stop, with iret already set: -4 for the file number, -7 when the caller's array is
// too small. A count of zero or less passes, and the callers then return with status 0 and the
// array untouched.
bool bad_request(int ifile, int nword, std::size_t room, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return true;
  if (nword > 0 && static_cast<std::size_t>(nword) > room) {
    iret = -7;
    return true;
  }
  return false;
}

// Must run before parts is cleared or the slot overwritten, because ipkno is the only hold on the
// DP_SETP block. Setting it to 0 keeps a second call from ending the same block twice.
void release_blocks(DmFile& f) {
  for (auto& p : f.parts) {
    if (p.type == 4 && p.ipkno > 0) {
      int ier = 0;
      DP_ENDP(p.ipkno, ier);
      p.ipkno = 0;
    }
  }
}

// Returns the position from 1, or 0 when the name is in neither list; a name in both counts as a
// row key. The position serves directly as an offset into a header, whose word 0 comes before the
// keys.
int find_key(const DmFile& f, std::string_view name, bool& isrow) {
  for (std::size_t k = 0; k < f.keyrow.size(); ++k)
    if (f.keyrow[k] == name) {
      isrow = true;
      return static_cast<int>(k) + 1;
    }
  for (std::size_t k = 0; k < f.keycol.size(); ++k)
    if (f.keycol[k] == name) {
      isrow = false;
      return static_cast<int>(k) + 1;
    }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- the slot

std::span<const std::int32_t> DmFile::row_header(int r) const {
  // Each header is one leading word plus one word per key. With 3 row keys a header takes 4 words,
  // so row 2 is elements 4 to 7 of rowhdr. A row out of range gives an empty span, so test for
  // that before indexing.
  const std::size_t n = static_cast<std::size_t>(std::max(nrkeys(), 0)) + 1;
  if (r < 1 || static_cast<std::size_t>(r) * n > rowhdr.size()) return {};
  return std::span<const std::int32_t>(rowhdr).subspan(static_cast<std::size_t>(r - 1) * n, n);
}

std::span<const std::int32_t> DmFile::col_header(int c) const {
  // Same layout as the row headers, with the column key count setting the stride.
  const std::size_t n = static_cast<std::size_t>(std::max(nckeys(), 0)) + 1;
  if (c < 1 || static_cast<std::size_t>(c) * n > colhdr.size()) return {};
  return std::span<const std::int32_t>(colhdr).subspan(static_cast<std::size_t>(c - 1) * n, n);
}

std::int64_t DmFile::pointer_word(int irow, int icol, int iprt) const {
  if (irow < 1 || irow > nrow() || icol < 1 || icol > ncol() || iprt < 1 || iprt > nprt())
    return 0;
  // Parts vary fastest, then columns, then rows. With pdata 100, 5 columns and 2 parts, row 2,
  // column 3, part 1 gives 100 + (5 + 2) * 2 + 0 = 114. The 0 returned above can't be a real
  // position, as words count from 1.
  return static_cast<std::int64_t>(pdata()) +
         ((static_cast<std::int64_t>(irow) - 1) * ncol() + (icol - 1)) * nprt() + (iprt - 1);
}

// Null only for a number out of range; a slot with no open file still gives a pointer, so check
// open. The next DM_OPEN on that slot replaces what it points to.
const DmFile* dm_file(int ifile) {
  if (ifile < 1 || ifile > DM_MAXFIL) return nullptr;
  return &slot(ifile);
}

DmFile* dm_file_slot(int ifile) {
  if (ifile < 1 || ifile > DM_MAXFIL) return nullptr;
  return &slot(ifile);
}

// Only the tests call it: test reader: the cache tests count the records read from disk with it.
long dm_disk_reads() { return st().disk_reads; }

// ---------------------------------------------------- table and records

void DM_GETF(int& ifile, int& iret) {
  // Hands out slot 1 on each call, so a new DM_OPEN replaces the file opened before it.
  ifile = 1;
  iret = 0;
}

// Tests the range only, not whether a file is open; on a closed slot the failure comes later, as
// -7 from the record read.
void DM_CHKF(int ifile, int& iret) { iret = (ifile >= 1 && ifile <= DM_MAXFIL) ? 0 : -4; }

// A named routine of the program; only tests/gempak/test_dmfile.cpp calls it.
void DM_WORD(int iword, int& irec, int& jword, int& iret) {
  // Both results count from 1: word DM_RECW gives record 1, word DM_RECW, and the word after it
  // gives record 2, word 1.
  irec = (iword - 1) / DM_RECW + 1;
  jword = (iword - 1) % DM_RECW + 1;
  iret = 0;
}

void DM_NXTC(int& ibuf, int& iret) {
  // Buffers are taken in strict turn, and after DM_NCACHE comes 1 again. A cache hit does not move
  // the turn, so the buffer filled longest ago goes first, however often it was used.
  int& r = st().rotate;
  r = r + 1;
  if (r > DM_NCACHE) r = 1;
  ibuf = r;
  iret = 0;
}

void DM_RREC(int ifile, int irec, int& ibuf, int& iostat, int& iret) {
  iret = 0;
  iostat = 0;
  ibuf = 0;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  auto& cache = st().cache;
  // Returns the buffer number, counted from 1, rather than the data; read_raw subtracts 1 to reach
  // the bytes.
  for (int k = 0; k < DM_NCACHE; ++k) {
    const CacheBuf& c = cache[static_cast<std::size_t>(k)];
    if (c.ifile == ifile && c.irec == irec && irec > 0) {
      ibuf = k + 1;
      return;
    }
  }
  int ier = 0;
  DM_NXTC(ibuf, ier);
  CacheBuf& c = cache[static_cast<std::size_t>(ibuf - 1)];
  if (read_record(ifile, irec, c.bytes.data())) {
    c.ifile = ifile;
    c.irec = irec;
    return;
  }
  // A record that cannot be read is zeros and is not kept: the next read of
  // it goes to the file again and reports again.
  c.bytes.fill(0);
  c.ifile = 0;
  c.irec = 0;
  iostat = -4;
  iret = -7;
}

void DM_CLOS(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  // Buffers are tagged by file number, not path, so a record left here could be served as part of
  // the next file in this slot.
  for (auto& c : st().cache)
    if (c.ifile == ifile) c.ifile = c.irec = 0;
  DmFile& f = slot(ifile);
  release_blocks(f);
  // Resetting the handle closes the file through FileCloser. The label and tables stay in the slot
  // until the next DM_OPEN clears them.
  st().handles[static_cast<std::size_t>(ifile - 1)].reset();
  f.open = false;
}

// Reverses the four bytes of each word (the reader swaps as it reads, with
// bswap); nothing here calls it.
void MV_SWP4(int n, std::span<const std::int32_t> in, std::span<std::int32_t> out) {
  // Stops at the shortest of the three lengths, and a negative n converts nothing.
  const std::size_t m = std::min({static_cast<std::size_t>(std::max(n, 0)), in.size(), out.size()});
  for (std::size_t k = 0; k < m; ++k)
    out[k] = static_cast<std::int32_t>(bswap(static_cast<std::uint32_t>(in[k])));
}

// ------------------------------------------------------------ word reads

void DM_RINT(int ifile, int isword, int nword, std::span<std::int32_t> iarray, int& iret) {
  if (bad_request(ifile, nword, iarray.size(), iret)) return;
  if (nword <= 0) return;
  auto* out = reinterpret_cast<std::uint32_t*>(iarray.data());
  read_raw(ifile, isword, nword, out, iret);
  if (iret != 0) return;
  const DmFile& f = slot(ifile);
  const auto n = static_cast<std::size_t>(nword);
  // The swap must come before the missing-value test, because imiss is held in swapped form. While
  // DM_RLBL reads the label, imiss is still -9999, so label words come through unreplaced.
  if (f.swap_ints)
    for (std::size_t k = 0; k < n; ++k) out[k] = bswap(out[k]);
  if (f.imiss != -9999)
    for (std::size_t k = 0; k < n; ++k)
      if (iarray[k] == f.imiss) iarray[k] = -9999;
}

void DM_RFLT(int ifile, int isword, int nword, std::span<float> rarray, int& iret) {
  if (bad_request(ifile, nword, rarray.size(), iret)) return;
  if (nword <= 0) return;
  const auto n = static_cast<std::size_t>(nword);
  // The words stay integers until their byte order is settled; only then are the bits copied into
  // the floats.
  std::vector<std::uint32_t> w(n);
  read_raw(ifile, isword, nword, w.data(), iret);
  if (iret != 0) return;
  const DmFile& f = slot(ifile);
  // Tested after the read, so a failed read reports its own status ahead of -33. DM_RLBL relies on
  // -33 to tell unconvertible reals from a real read error.
  if (f.reals == DmReal::refused) {
    iret = -33;
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t u = f.reals == DmReal::reversed ? bswap(w[k]) : w[k];
    std::memcpy(&rarray[k], &u, 4);
  }
  if (f.rmiss != -9999.0f) {
    // Reals are matched within 0.1 rather than exactly: with rmiss 9999.0, a stored 9999.05 also
    // becomes -9999.0.
    for (std::size_t k = 0; k < n; ++k)
      if (std::fabs(rarray[k] - f.rmiss) < 0.1f) rarray[k] = -9999.0f;
  }
}

// Like DM_RINT but without the missing-value replacement, so a bit pattern that happens to equal
// imiss survives. Use it where the words are not plain integers.
void dm_read_words(int ifile, int isword, int nword, std::span<std::uint32_t> words, int& iret) {
  if (bad_request(ifile, nword, words.size(), iret)) return;
  if (nword <= 0) return;
  read_raw(ifile, isword, nword, words.data(), iret);
  if (iret != 0 || !slot(ifile).swap_ints) return;
  for (std::size_t k = 0; k < static_cast<std::size_t>(nword); ++k) words[k] = bswap(words[k]);
}

void dm_read_bytes(int ifile, int isword, int nword, std::span<unsigned char> bytes, int& iret) {
  // The room is counted in whole words: a span of 10 bytes takes at most 2 words.
  if (bad_request(ifile, nword, bytes.size() / 4, iret)) return;
  if (nword <= 0) return;
  std::vector<std::uint32_t> w(static_cast<std::size_t>(nword));
  read_raw(ifile, isword, nword, w.data(), iret);
  if (iret != 0) return;
  // Undoes the byte assembly of read_raw, so the bytes come out in file order whatever swap_ints
  // says.
  for (std::size_t k = 0; k < w.size(); ++k) le::put_u32(bytes.data() + 4 * k, w[k]);
}

void DM_RCH4(int ifile, int isword, int nchar, std::span<std::string> carray, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0 || nchar <= 0) return;
  // nchar counts four-character words, one per string, not characters. Words beyond the size of
  // carray are not read.
  const int n = std::min<int>(nchar, static_cast<int>(carray.size()));
  std::vector<std::uint32_t> w(static_cast<std::size_t>(std::max(n, 0)));
  read_raw(ifile, isword, n, w.data(), iret);
  if (iret != 0) return;
  for (std::size_t k = 0; k < w.size(); ++k) {
    unsigned char b[4];
    le::put_u32(b, w[k]);
    std::string s(reinterpret_cast<const char*>(b), 4);
    std::string& d = carray[k];
    // An empty string takes the four characters as they are. One that already has a length keeps
    // it: a string of 12 gets the four characters and 8 blanks, and one of 2 gets the first two.
    if (d.empty()) {
      d = s;
    } else {
      for (std::size_t c = 0; c < d.size(); ++c) d[c] = c < 4 ? s[c] : ' ';
    }
  }
}

void DM_RSTR(int ifile, int isword, int nchar, std::string& str, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0 || nchar <= 0) return;
  // The length of str on entry limits the read; an empty one is first sized to nchar.
  if (str.empty()) str.assign(static_cast<std::size_t>(nchar), ' ');
  const int nc = std::min<int>(nchar, static_cast<int>(str.size()));
  // Rounds up to whole words: 28 characters take 7 words, 5 take 2.
  const int nw = (nc + 3) / 4;
  std::vector<unsigned char> b(static_cast<std::size_t>(nw) * 4);
  dm_read_bytes(ifile, isword, nw, b, iret);
  if (iret != 0) return;
  std::fill(str.begin(), str.end(), ' ');
  for (int k = 0; k < nc; ++k) str[static_cast<std::size_t>(k)] = static_cast<char>(b[static_cast<std::size_t>(k)]);
}

// -------------------------------------------------------- open and load

void DM_RLBL(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmFile& f = slot(ifile);
  // These defaults must be in place before the first read, as the readers called below already
  // consult swap_ints, reals, imiss and rmiss.
  f.loaded = true;
  f.mtype = 11;
  f.swap_ints = false;
  f.reals = DmReal::as_stored;
  f.imiss = -9999;
  f.rmiss = -9999.0f;
  std::uint32_t raw = 0;
  // Read raw because the byte order is not known yet; this word decides it. A type 11 stored high
  // byte first arrives as 0x0B000000, far above 100, and swapping gives 11 back.
  read_raw(ifile, 26, 1, &raw, iret);
  if (iret != 0) return;
  const bool other_order = static_cast<std::int32_t>(raw) > 100;
  f.mtype = static_cast<std::int32_t>(other_order ? bswap(raw) : raw);
  f.little_class = little_type(f.mtype);
  f.big_class = big_type(f.mtype);
  if (other_order) {
    // Written in the other byte order, whatever type the word then names.
    f.swap_ints = true;
    f.reals = (f.little_class || f.big_class) ? DmReal::reversed : DmReal::refused;
  } else {
    // The word read directly, so the type decides: 11 is taken as stored, 5 has integers and reals
    // reversed, and 1 has integers reversed and reals refused.
    f.swap_ints = !f.little_class;
    f.reals = f.little_class ? DmReal::as_stored : f.big_class ? DmReal::reversed : DmReal::refused;
  }
  std::string label(28, ' ');
  // Character reads ignore the byte order, so this comparison holds for either kind of file.
  DM_RSTR(ifile, 1, 28, label, iret);
  if (iret != 0) return;
  if (label != DM_LABEL) {
    iret = -20;
    return;
  }
  // Element k of lw is label word 8 + k. The counts and pointers used by the later loaders come
  // from here, so nothing else can load before this succeeds.
  DM_RINT(ifile, 8, 23, f.lw, iret);
  if (iret != 0) return;
  f.imiss = f.lw[19];  // word 27
  float r = -9999.0f;
  int ier = 0;
  DM_RFLT(ifile, 31, 1, std::span<float>(&r, 1), ier);
  // Reals of a machine type that cannot be converted fail only when a real
  // is needed: the missing value stays -9999.0.
  if (ier == 0) {
    f.rmiss = r;
  } else if (ier != -33) {
    iret = ier;
  }
}

void DM_RDMG(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmFile& f = slot(ifile);
  f.dmg.fill(0);
  f.free_pairs.clear();
  const int n = f.ldmg();
  // The length is checked first; only when it is in range is the area tested and the vector sized
  // from it.
  if (!count_ok(f, n, 0, DM_MXDMG, "free-space length (label word 22)") ||
      !area_ok(f, f.pdmg(), n, "free-space block (label word 21)")) {
    iret = DM_DAMAGED;
    return;
  }
  std::vector<std::int32_t> w(static_cast<std::size_t>(n));
  DM_RINT(ifile, f.pdmg(), n, w, iret);
  if (iret != 0) return;
  for (std::size_t k = 0; k < 4 && k < w.size(); ++k) f.dmg[k] = w[k];
  if (n < 2) return;
  const int npair = w[1];
  // The pairs start after four leading words, so a block of 10 words holds at most (10 - 4) / 2 =
  // 3. Without this limit the loop below could index past w.
  if (!count_ok(f, npair, 0, std::min(DM_MXPAIR, std::max(0, (n - 4) / 2)),
                "free-space pairs (free-space word 2)")) {
    iret = DM_DAMAGED;
    return;
  }
  for (int k = 0; k < npair; ++k)
    f.free_pairs.push_back({w[static_cast<std::size_t>(4 + 2 * k)], w[static_cast<std::size_t>(5 + 2 * k)]});
}

void DM_RKEY(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmFile& f = slot(ifile);
  f.keyrow.clear();
  f.keycol.clear();
  // The counts size the vectors below, so they are checked before anything is allocated.
  if (!count_ok(f, f.nrkeys(), 0, DM_MXKEY, "row keys (label word 12)") ||
      !count_ok(f, f.nckeys(), 0, DM_MXKEY, "column keys (label word 16)") ||
      !area_ok(f, f.prkeys(), f.nrkeys(), "row-key names (label word 13)") ||
      !area_ok(f, f.pckeys(), f.nckeys(), "column-key names (label word 17)")) {
    iret = DM_DAMAGED;
    return;
  }
  std::vector<std::string> r(static_cast<std::size_t>(f.nrkeys()), std::string(4, ' '));
  std::vector<std::string> c(static_cast<std::size_t>(f.nckeys()), std::string(4, ' '));
  DM_RCH4(ifile, f.prkeys(), f.nrkeys(), r, iret);
  if (iret != 0) return;
  DM_RCH4(ifile, f.pckeys(), f.nckeys(), c, iret);
  if (iret != 0) return;
  // Stored only after both reads succeed, so a failure leaves both lists empty rather than one of
  // them filled.
  f.keyrow = std::move(r);
  f.keycol = std::move(c);
}

void DM_RHDA(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmFile& f = slot(ifile);
  f.lstrow = f.lstcol = 0;
  f.rowhdr.clear();
  f.colhdr.clear();
  if (!count_ok(f, f.nrow(), 0, 0x7fffffff, "rows (label word 11)") ||
      !count_ok(f, f.ncol(), 0, 0x7fffffff, "columns (label word 15)") ||
      !count_ok(f, f.nrkeys(), 0, DM_MXKEY, "row keys (label word 12)") ||
      !count_ok(f, f.nckeys(), 0, DM_MXKEY, "column keys (label word 16)")) {
    iret = DM_DAMAGED;
    return;
  }
  // One leading word per header is added to the keys. A row with 2 keys and 100 columns with 10
  // keys take 3 + 1100 = 1103 words. The sums are 64-bit, and the INT_MAX check below makes the
  // cast for DM_RINT valid.
  const std::int64_t nr = static_cast<std::int64_t>(f.nrow()) * (f.nrkeys() + 1);
  const std::int64_t nc = static_cast<std::int64_t>(f.ncol()) * (f.nckeys() + 1);
  if (!area_ok(f, f.prowh(), nr + nc, "row and column headers (label word 14)") ||
      !count_ok(f, nr + nc, 0, INT_MAX, "row and column header words")) {
    iret = DM_DAMAGED;
    return;
  }
  std::vector<std::int32_t> w(static_cast<std::size_t>(nr + nc));
  if (!w.empty()) {
    DM_RINT(ifile, f.prowh(), static_cast<int>(nr + nc), w, iret);
    if (iret != 0) return;
  }
  // All row headers come first in the file, followed by all column headers.
  f.rowhdr.assign(w.begin(), w.begin() + nr);
  f.colhdr.assign(w.begin() + nr, w.end());
  // A leading word of -9999 marks an unused header. lstrow ends as the last row in use, with gaps
  // before it allowed, or 0 when none is.
  for (int r = 1; r <= f.nrow(); ++r)
    if (f.row_header(r)[0] != -9999) f.lstrow = r;
  for (int c = 1; c <= f.ncol(); ++c)
    if (f.col_header(c)[0] != -9999) f.lstcol = c;
  if (!f.swap_ints) return;
  // Character keys were reversed by the integer read: turn them back.
  struct CharKey {
    const char* name;
    // Number of consecutive header words, from the named key on, that hold characters.
    int nword;
    // Values up to 6 are numeric codes and stay as they are. Four letters read as an integer are
    // far larger, so the value itself tells the two apart.
    bool only_above_6;
  };
  static const CharKey keys[] = {{"STID", 1, false}, {"STD2", 1, false}, {"STAT", 1, false},
                                 {"COUN", 1, false}, {"GPM1", 3, false}, {"GVCD", 1, true}};
  for (const auto& k : keys) {
    bool isrow = false;
    // Needs the names from DM_RKEY, which is why DM_OPEN loads the keys before the headers.
    const int loc = find_key(f, k.name, isrow);
    if (loc == 0) continue;
    const int nkeys = isrow ? f.nrkeys() : f.nckeys();
    // Keeps a run of words inside its header: GPM1 found at key 9 of 10 has only 2 words
    // converted, not 3.
    const int nw = std::min(k.nword, nkeys - loc + 1);
    auto& tab = isrow ? f.rowhdr : f.colhdr;
    const std::size_t len = static_cast<std::size_t>(nkeys) + 1;
    for (std::size_t h = 0; h + len <= tab.size(); h += len) {
      for (int j = 0; j < nw; ++j) {
        auto& v = tab[h + static_cast<std::size_t>(loc + j)];
        // A missing key (-9999) holds no characters and stays missing.
        if (v == -9999 || (k.only_above_6 && v <= 6)) continue;
        v = static_cast<std::int32_t>(bswap(static_cast<std::uint32_t>(v)));
      }
    }
  }
}

void DM_RPRT(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmFile& f = slot(ifile);
  // The old parts still hold the numbers of their packing blocks, so these are released before the
  // list is cleared.
  release_blocks(f);
  f.parts.clear();
  const int np = f.nprt();
  if (!count_ok(f, np, 0, DM_MXPART, "parts (label word 19)") ||
      !area_ok(f, f.pprt(), 4LL * np, "part directory (label word 20)")) {
    iret = DM_DAMAGED;
    return;
  }
  if (np == 0) return;
  const auto unp = static_cast<std::size_t>(np);
  std::vector<std::string> names(unp, std::string(4, ' '));
  std::vector<std::int32_t> w(3 * unp);
  DM_RCH4(ifile, f.pprt(), np, names, iret);
  if (iret != 0) return;
  // The directory is stored by field, not by part. For 2 parts w holds two header lengths, then
  // two types, then two parameter counts.
  DM_RINT(ifile, f.pprt() + np, 3 * np, w, iret);
  if (iret != 0) return;
  std::vector<DmPart> parts(unp);
  std::int64_t total = 0;
  for (std::size_t p = 0; p < unp; ++p) {
    parts[p].name = names[p];
    parts[p].lenhdr = w[p];
    parts[p].type = w[unp + p];
    parts[p].nparm = w[2 * unp + p];
    const std::string which = " of part " + std::to_string(p + 1);
    if (!count_ok(f, parts[p].lenhdr, 0, f.nfwords, "header length" + which) ||
        !count_ok(f, parts[p].nparm, 0, DM_MXPRM, "parameter count" + which)) {
      iret = DM_DAMAGED;
      return;
    }
    total += parts[p].nparm;
  }
  // The parameter tables begin right after the four directory words of each part. There are four
  // tables of total words each, hence 4 * total in the check.
  const std::int64_t pnames = static_cast<std::int64_t>(f.pprt()) + 4 * np;
  if (!area_ok(f, pnames, 4 * total, "parameter names, scales, offsets and bits")) {
    iret = DM_DAMAGED;
    return;
  }
  std::int64_t pos = pnames;
  // Each table runs through all parts before the next one starts. With parts of 3 and 2
  // parameters, 5 names come first, then 5 scales, 5 offsets and 5 bit counts, so pos must advance
  // in exactly this order.
  for (auto& p : parts) {
    p.prmnam.assign(static_cast<std::size_t>(p.nparm), std::string(4, ' '));
    DM_RCH4(ifile, static_cast<int>(pos), p.nparm, p.prmnam, iret);
    if (iret != 0) return;
    pos += p.nparm;
  }
  for (auto member : {&DmPart::iscale, &DmPart::ioffst, &DmPart::nbits}) {
    for (auto& p : parts) {
      auto& v = p.*member;
      v.assign(static_cast<std::size_t>(p.nparm), 0);
      DM_RINT(ifile, static_cast<int>(pos), p.nparm, v, iret);
      if (iret != 0) return;
      pos += p.nparm;
    }
  }
  // Stored before the DP_SETP calls, so that if a later part fails, release_blocks can still find
  // and end the blocks already made.
  f.parts = std::move(parts);
  for (auto& p : f.parts) {
    if (p.type != 4) continue;
    int ier = 0;
    DP_SETP(p.nparm, p.iscale, p.ioffst, p.nbits, p.ipkno, p.nwordp, ier);
    if (ier != 0) {
      p.ipkno = 0;
      iret = -16;
      return;
    }
  }
}

void DM_RFIL(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmFile& f = slot(ifile);
  f.fhname.clear();
  f.fhlen.clear();
  f.fhtype.clear();
  const int nf = f.nfhdrs();
  // Three directory words per file header: all names first, then all lengths, then all types.
  if (!count_ok(f, nf, 0, DM_MXFHDR, "file headers (label word 9)") ||
      !area_ok(f, f.pfhdrs(), 3LL * nf, "file-header directory (label word 10)")) {
    iret = DM_DAMAGED;
    return;
  }
  if (nf == 0) return;
  const auto un = static_cast<std::size_t>(nf);
  std::vector<std::string> names(un, std::string(4, ' '));
  std::vector<std::int32_t> w(2 * un);
  DM_RCH4(ifile, f.pfhdrs(), nf, names, iret);
  if (iret != 0) return;
  DM_RINT(ifile, f.pfhdrs() + nf, 2 * nf, w, iret);
  if (iret != 0) return;
  for (std::size_t k = 0; k < un; ++k) {
    // DM_RFHR adds these lengths up to find a header, so a negative or oversized one is refused
    // here.
    if (!count_ok(f, w[k], 0, f.nfwords, "length of file header " + names[k])) {
      iret = DM_DAMAGED;
      return;
    }
  }
  f.fhname = std::move(names);
  f.fhlen.assign(w.begin(), w.begin() + nf);
  f.fhtype.assign(w.begin() + nf, w.end());
}

void DM_RFHR(int ifile, std::string_view fhdnam, int mxword, std::span<float> rdata, int& nword,
             int& iret) {
  nword = 0;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = slot(ifile);
  const int nf = static_cast<int>(f.fhname.size());
  // The stored names are four characters long, so fhdnam must match with its blanks. If a name
  // occurs twice, the last one is used.
  int which = -1;
  for (int k = 0; k < nf; ++k)
    if (f.fhname[static_cast<std::size_t>(k)] == fhdnam) which = k;
  if (which < 0) {
    iret = -29;
    return;
  }
  if (f.fhtype[static_cast<std::size_t>(which)] != 1) {
    iret = -21;
    return;
  }
  // The data follow the directory, and each header is preceded by a word with its length. With
  // pfhdrs 50 and two headers of 10 and 20 words, the second starts at 50 + 6 + 11 = 67 and its
  // data at 68.
  std::int64_t pos = static_cast<std::int64_t>(f.pfhdrs()) + 3LL * nf;
  for (int k = 0; k < which; ++k) pos += f.fhlen[static_cast<std::size_t>(k)] + 1LL;
  if (!area_ok(f, pos, 1, "file header " + f.fhname[static_cast<std::size_t>(which)])) {
    iret = DM_DAMAGED;
    return;
  }
  std::int32_t len = 0;
  DM_RINT(ifile, static_cast<int>(pos), 1, std::span<std::int32_t>(&len, 1), iret);
  if (iret != 0) return;
  // The length word in front of the data counts here, not the directory's. It must fit both mxword
  // and the span, since DM_RFLT fills the span directly.
  if (len > mxword || len > static_cast<std::int64_t>(rdata.size())) {
    iret = -18;
    return;
  }
  if (len <= 0) {
    iret = -8;
    return;
  }
  if (!area_ok(f, pos + 1, len, "data of file header " + f.fhname[static_cast<std::size_t>(which)])) {
    iret = DM_DAMAGED;
    return;
  }
  const int first = static_cast<int>(pos + 1);
  if (fhdnam == "NAVB" && (f.mtype != 11 || f.swap_ints) && len >= 2) {
    // Word 2 holds the projection name's characters: taken as stored.
    DM_RFLT(ifile, first, 1, rdata.subspan(0, 1), iret);
    if (iret != 0) return;
    unsigned char b[4];
    dm_read_bytes(ifile, first + 1, 1, b, iret);
    if (iret != 0) return;
    // The float only carries the four characters as bits and is not a number to calculate with.
    // Passing it through DM_RFLT could reverse them.
    rdata[1] = le::get_f32(b);
    if (len > 2) {
      DM_RFLT(ifile, first + 2, len - 2, rdata.subspan(2), iret);
      if (iret != 0) return;
    }
  } else {
    DM_RFLT(ifile, first, len, rdata, iret);
    if (iret != 0) return;
  }
  // Set only on success; after an error nword is still 0, even if part of rdata was filled.
  nword = len;
}

void DM_OPEN(std::string_view filnam, bool wrtflg, bool /*shrflg*/, int& iflno, int& iftype,
             int& ifsrce, int& nrow, int& ncol, int& nprt, int& nfhdrs, int& iret) {
  // The counts stay 0 on any failure, but iflno is set before the file is opened, so test iret and
  // not iflno.
  iflno = iftype = ifsrce = nrow = ncol = nprt = nfhdrs = 0;
  int ifile = 0;
  DM_GETF(ifile, iret);
  // The slot is reused: nothing of its previous file may be served again.
  for (auto& c : st().cache)
    if (c.ifile == ifile) c.ifile = c.irec = 0;
  DmFile& f = slot(ifile);
  // Has to come before the slot is overwritten, which would lose the packing block numbers.
  release_blocks(f);
  st().handles[static_cast<std::size_t>(ifile - 1)].reset();
  f = DmFile{};
  iflno = ifile;

  std::string name(filnam);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  // Only one leading caret is dropped, after the trailing blanks and nulls of a padded name.
  if (!name.empty() && name.front() == '^') name.erase(0, 1);
  const std::string path = name.empty() ? std::string() : resolve(name);
  std::FILE* fp = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!fp) {
    logline("DM_OPEN: CANNOT OPEN " + name);
    iret = -2;
    return;
  }
  st().handles[static_cast<std::size_t>(ifile - 1)].reset(fp);
  f.open = true;
  f.wrtflg = wrtflg;
  f.path = path;
  if (std::fseek(fp, 0, SEEK_END) == 0) {
    const long sz = std::ftell(fp);
    // Only whole words count: a file of 4098 bytes has 1024. This must be known before DM_RLBL
    // runs, as the area checks and the direct path of read_raw compare against it.
    f.nfwords = sz > 0 ? sz / 4 : 0;
  }

  DM_RLBL(ifile, iret);
  if (iret != 0) return;
  // The type range matters only for a write request; a read of such a file goes on, with its reals
  // refused.
  if (wrtflg && (f.mtype < 2 || f.mtype > 11)) {
    iret = -32;
    return;
  }
  int ier = 0;
  DM_RDMG(ifile, ier);  // the free-space block is not used: its failure is not fatal
  DM_RKEY(ifile, iret);
  if (iret != 0) return;
  DM_RHDA(ifile, iret);
  if (iret != 0) return;
  DM_RPRT(ifile, iret);
  if (iret != 0) return;
  DM_RFIL(ifile, iret);
  if (iret != 0) return;
  // rows x columns x parts pointer words; the product is checked in steps.
  const std::int64_t nrc = static_cast<std::int64_t>(f.nrow()) * f.ncol();
  // If rows times columns already exceed the file's words, multiplying by the parts could
  // overflow, so one word more than the file has is used instead and the check fails. In a file of
  // 1000 words, 2000 cells give 1001.
  const std::int64_t nptr = nrc > f.nfwords ? f.nfwords + 1 : nrc * f.nprt();
  if (!area_ok(f, f.pdata(), nptr, "pointer area (label word 23)")) {
    iret = DM_DAMAGED;
    return;
  }
  // Starts the search state afresh for the new file; the outputs are filled only now, after every
  // required table has loaded.
  f.search = DmSearch{};
  iftype = f.ftype();
  ifsrce = f.fsrce();
  nrow = f.nrow();
  ncol = f.ncol();
  nprt = f.nprt();
  nfhdrs = f.nfhdrs();
}

}  // namespace zv

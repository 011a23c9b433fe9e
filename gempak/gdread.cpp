/*
 * Reads grid records from a data-management file and turns their words into reals, with -9999 at
 * missing points. GD_RDAT finds the column of a grid from its identity; DM_RDTR follows that
 * column's pointer to the record and parts it into length, header and data. The part type then
 * decides whether the data are read as plain reals, through DM_RPKG, which finds the packing type
 * in the first data word, or through DM_UNPK. The DP_ routines decode one packing each and trust
 * no count without comparing it with the words at hand. Reads share one word buffer per thread, so
 * its contents last only until the next read.
 */
#include "gempak/gdread.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/runlog.h"
#include "gempak/dmfile.h"
#include "gempak/dmsearch.h"
#include "gempak/dppack.h"
#include "gempak/gdfile.h"
#include "gempak/grib2.h"

namespace zv {

namespace {

// Work buffers of the record reads, kept between reads.
std::vector<std::uint32_t>& packed_words() {
  // Callers resize the buffer and overwrite it, so a span on it must not be held across another
  // record read.
  thread_local std::vector<std::uint32_t> w;
  return w;
}

// An integer header word of a record: the file's integer missing value reads
// as -9999.
std::int32_t int_word(const DmFile& f, std::uint32_t w) {
  const auto v = static_cast<std::int32_t>(w);
  return (f.imiss != -9999 && v == f.imiss) ? -9999 : v;
}

// A real word (the integer conversion is the real one for every machine
// type whose reals are read); the file's real missing value reads as -9999.0.
float real_word(const DmFile& f, std::uint32_t w) {
  float x = 0.0f;
  // The bits are copied, not converted: the word already holds a real.
  std::memcpy(&x, &w, 4);
  // The tolerance of 0.1 takes in rounding of the stored missing value: with -999 as missing,
  // -999.05 is missing too.
  if (f.rmiss != -9999.0f && std::fabs(x - f.rmiss) < 0.1f) x = -9999.0f;
  return x;
}

// Bits needed by n values of nbits each, compared with the words at hand.
bool fits(std::size_t nwords, std::int64_t n, int nbits) {
  // 100 values of 12 bits need 1,200 bits: 38 words (1,216 bits) are enough, 37 (1,184) are not.
  // The product is formed in 64 bits, and a negative count is refused before the unsigned casts.
  return n >= 0 && static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(nbits) <=
                       static_cast<std::uint64_t>(nwords) * 32u;
}

// Walks n packed integers of nbits (1 to 31) bits, most significant bit
// first, calling f(i, value); the caller has checked that they fit.
template <class F>
inline void each_packed(std::span<const std::uint32_t> w, std::size_t n, int nbits, F&& f) {
  const std::uint64_t mask = (std::uint64_t{1} << nbits) - 1;
  const std::size_t nw = w.size();
  std::size_t word = 0;
  int off = 0;
  std::size_t i = 0;
  // Two words are at hand for every value that starts before the last word.
  for (; i < n && word + 1 < nw; ++i) {
    // The two words form a 64-bit window, so a value may cross from one to the next. At offset 28
    // with 12 bits the shift is 24: four bits come from the first word and eight from the second.
    // The offset becomes 40, which is one word on and offset 8.
    const std::uint64_t v = (static_cast<std::uint64_t>(w[word]) << 32) | w[word + 1];
    f(i, static_cast<std::uint32_t>((v >> (64 - off - nbits)) & mask));
    off += nbits;
    word += static_cast<std::size_t>(off >> 5);
    off &= 31;
  }
  // Values that start in the last word have no next word to read; since they were checked to fit,
  // they end inside it, and the zeros below are shifted out.
  for (; i < n; ++i) {
    const std::uint64_t v = static_cast<std::uint64_t>(w[word]) << 32;
    f(i, static_cast<std::uint32_t>((v >> (64 - off - nbits)) & mask));
    off += nbits;
    word += static_cast<std::size_t>(off >> 5);
    off &= 31;
  }
}

}  // namespace

// ------------------------------------------------------------- unpackers

void DP_UGRB(std::span<const std::uint32_t> idata, int kxky, int nbits, float qmin, float scale,
             bool misflg, std::span<float> grid, int& iret) {
  iret = 0;
  // The limits keep the shifts in range: at 32 bits the shift that makes allset would be
  // undefined.
  if (nbits < 2 || nbits > 31) {
    iret = -10;
    return;
  }
  if (scale == 0.0f) {
    iret = -12;
    return;
  }
  if (kxky < 0 || grid.size() < static_cast<std::size_t>(kxky) || !fits(idata.size(), kxky, nbits)) {
    iret = -11;
    return;
  }
  // With 8 bits the value 255 marks a missing point, but only when misflg is set; otherwise it is
  // data. With qmin 250 and scale 0.5 the value 20 unpacks to 260.
  const std::uint32_t allset = (std::uint32_t{1} << nbits) - 1;
  float* out = grid.data();
  if (misflg) {
    each_packed(idata, static_cast<std::size_t>(kxky), nbits, [&](std::size_t i, std::uint32_t v) {
      out[i] = v == allset ? -9999.0f : qmin + static_cast<float>(v) * scale;
    });
  } else {
    each_packed(idata, static_cast<std::size_t>(kxky), nbits,
                [&](std::size_t i, std::uint32_t v) { out[i] = qmin + static_cast<float>(v) * scale; });
  }
}

// Two signed 16-bit values share a word, the low half first, unlike the bit order of each_packed.
// The word fffe0003 (hex) holds 3 and then -2; with qmin 10 and scale 0.5 these are 11.5 and 9. No
// value is treated as missing, whatever the flag says.
void DP_UNMC(std::span<const std::uint32_t> idata, int kxky, int nbits, float qmin, float scale,
             bool /*misflg*/, std::span<float> grid, int& iret) {
  iret = 0;
  if (nbits != 16) {
    iret = -10;
    return;
  }
  if (scale == 0.0f) {
    iret = -12;
    return;
  }
  if (kxky < 0 || grid.size() < static_cast<std::size_t>(kxky) || !fits(idata.size(), kxky, 16)) {
    iret = -11;
    return;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(kxky); ++i) {
    const std::uint32_t w = idata[i / 2];
    const auto half = static_cast<std::uint16_t>((i % 2 == 0) ? (w & 0xffffu) : (w >> 16));
    grid[i] = qmin + scale * static_cast<float>(static_cast<std::int16_t>(half));
  }
}

// Values are differences along a row, and the first of a row is a difference from the first of the
// row before. With first 10, difmin -2 and scale 0.5, a packed 6 in the second place gives 10 - 2
// + 3 = 11. A packed 2 at the start of the next row gives 10 - 2 + 1 = 9, counted from 10 and not
// from 11.
void DP_UDIF(std::span<const std::uint32_t> idata, int kxky, int nbits, float first, float difmin,
             float scale, bool misflg, int kx, std::span<float> grid, int& iret) {
  iret = 0;
  if (nbits < 2 || nbits > 31 || kx <= 0) {
    iret = -10;
    return;
  }
  if (kxky < 0 || grid.size() < static_cast<std::size_t>(kxky)) {
    iret = -11;
    return;
  }
  // Only whole rows are unpacked: 10 points with kx 4 make 2 rows, so n is 8 and two points are
  // left over.
  const std::size_t nrows = static_cast<std::size_t>(kxky / kx);
  const std::size_t n = nrows * static_cast<std::size_t>(kx);
  if (!fits(idata.size(), static_cast<std::int64_t>(n), nbits)) {
    iret = -11;
    return;
  }
  // Points past the last whole row have no data.
  std::fill(grid.begin() + static_cast<std::ptrdiff_t>(n), grid.begin() + kxky, -9999.0f);
  const std::uint32_t allset = (std::uint32_t{1} << nbits) - 1;
  const std::size_t ukx = static_cast<std::size_t>(kx);
  bool have_first = false;  // the first value has been placed
  // A row that is missing throughout leaves this as it was, so the next row counts from the last
  // row that had a value.
  float row_start = 0.0f;   // first value of the last row that had one
  float prev = 0.0f;        // last value of this row
  bool row_started = false;
  each_packed(idata, n, nbits, [&](std::size_t i, std::uint32_t v) {
    if (i % ukx == 0) row_started = false;
    // A missing point leaves prev alone: the next difference counts from the last value present.
    if (misflg && v == allset) {
      grid[i] = -9999.0f;
      return;
    }
    float x;
    // The first point present takes its value from the record header; its packed number serves
    // only for the missing test.
    if (!have_first) {
      x = first;
      have_first = true;
      row_start = x;
      row_started = true;
    } else if (row_started) {
      // Within a row the sum runs on, so the points must be visited in file order.
      x = prev + difmin + scale * static_cast<float>(v);
    } else {
      x = row_start + difmin + scale * static_cast<float>(v);
      row_start = x;
      row_started = true;
    }
    prev = x;
    grid[i] = x;
  });
}

// --------------------------------------------------------- record reads

namespace {
// There is one value for the whole program, and DM_RPKG resets it on entry, so it has to be asked
// for before the next record is read.
float& last_missing() {
  static float m = -9999.0f;
  return m;
}
}  // namespace

// This is -9999 unless the last DM_RPKG call read a type 5 record successfully; then it is the
// missing value of that record.
float dm_record_missing() { return last_missing(); }

// The range starts with the packing type, followed by the integer words, the real words and then
// the packed data. On failure nval is 0 and rdata is empty.
void DM_RPKG(int ifile, int isword, int nword, std::vector<float>& rdata, int& nval, int& iret) {
  nval = 0;
  iret = 0;
  rdata.clear();
  last_missing() = -9999.0f;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = *dm_file(ifile);
  if (nword < 1) {
    iret = -15;
    return;
  }
  std::array<std::uint32_t, 8> head{};
  // Eight words are the longest header, that of type 3. A shorter record is read as far as it
  // goes, and its length is tested once the type is known.
  const int nhead = std::min(nword, 8);
  dm_read_words(ifile, isword, nhead, head, iret);
  if (iret != 0) return;
  const std::int32_t ipktyp = int_word(f, head[0]);
  if (ipktyp == 0) {
    // The values as reals.
    const int n = nword - 1;
    // Reals are needed here, so a file whose machine type has none that can be read is refused; a
    // record without values passes this test.
    if (n > 0 && f.reals == DmReal::refused) {
      iret = -33;
      return;
    }
    auto& w = packed_words();
    w.resize(static_cast<std::size_t>(n));
    dm_read_words(ifile, isword + 1, n, w, iret);
    if (iret != 0) return;
    rdata.resize(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < w.size(); ++k) rdata[k] = real_word(f, w[k]);
    nval = n;
    return;
  }
  if (ipktyp != 1 && ipktyp != 2 && ipktyp != 3 && ipktyp != 5) {
    iret = -31;
    return;
  }
  const int nint = (ipktyp == 3 || ipktyp == 5) ? 4 : 3;
  const int nreal = ipktyp == 3 ? 3 : ipktyp == 5 ? 1 : 2;
  // This makes 6 words for types 1, 2 and 5, and 8 for type 3.
  const int nhdr = 1 + nint + nreal;
  if (nword < nhdr) {
    iret = -15;
    return;
  }
  if (f.reals == DmReal::refused) {
    iret = -33;
    return;
  }
  std::array<std::int32_t, 4> ih{};
  for (int k = 0; k < nint; ++k) ih[static_cast<std::size_t>(k)] = int_word(f, head[static_cast<std::size_t>(1 + k)]);
  std::array<float, 3> rh{};
  for (int k = 0; k < nreal; ++k)
    rh[static_cast<std::size_t>(k)] = real_word(f, head[static_cast<std::size_t>(1 + nint + k)]);
  const int nrest = nword - nhdr;
  // Type 5 leaves here because its four integers go to DM_RPKG2 as they stand; the meanings given
  // to ih below hold for types 1 to 3.
  if (ipktyp == 5) {
    DM_RPKG2(ifile, isword + nhdr, nrest, ih[0], ih[1], ih[2], ih[3], rh[0], nval, rdata, iret);
    if (iret == 0) last_missing() = rh[0];
    if (iret != 0) {
      nval = 0;
      rdata.clear();
    }
    return;
  }
  const int nbits = ih[0];
  const bool misflg = ih[1] != 0;
  const int kxky = ih[2];
  // The values must fit the packed words at one bit each at least, and a
  // grid no larger than the largest one taken.
  if (kxky < 0 || static_cast<std::int64_t>(kxky) > G2_MAXPTS ||
      static_cast<std::int64_t>(kxky) > static_cast<std::int64_t>(nrest) * 32) {
    iret = -15;
    return;
  }
  auto& w = packed_words();
  w.resize(static_cast<std::size_t>(nrest));
  dm_read_words(ifile, isword + nhdr, nrest, w, iret);
  if (iret != 0) return;
  rdata.assign(static_cast<std::size_t>(kxky), 0.0f);
  // A type 3 header stores first value, scale and least difference, while DP_UDIF takes the
  // difference before the scale; hence rh[2] ahead of rh[1].
  if (ipktyp == 1) DP_UGRB(w, kxky, nbits, rh[0], rh[1], misflg, rdata, iret);
  else if (ipktyp == 2) DP_UNMC(w, kxky, nbits, rh[0], rh[1], misflg, rdata, iret);
  else DP_UDIF(w, kxky, nbits, rh[0], rh[2], rh[1], misflg, ih[3], rdata, iret);
  if (iret != 0) {
    rdata.clear();
    return;
  }
  nval = kxky;
}

// The packing rule belongs to the part, not to the record: nwordp words unpack to nparm values,
// and a record may hold several such groups.
void DM_UNPK(int ifile, int iprt, int nword, std::span<const std::int32_t> idata, int& nval,
             std::vector<float>& rdata, int& iret) {
  nval = 0;
  iret = 0;
  rdata.clear();
  if (nword <= 0) return;
  const DmFile* f = dm_file(ifile);
  if (!f || iprt < 1 || iprt > static_cast<int>(f->parts.size())) {
    iret = -19;
    return;
  }
  const DmPart& p = f->parts[static_cast<std::size_t>(iprt - 1)];
  if (p.type != 4 || p.ipkno <= 0 || p.nwordp <= 0) {
    iret = -19;
    return;
  }
  // The count is rounded up and multiplied back to catch a broken group: with 5 words a group, 15
  // words give 3 groups, but 16 give 4, which would need 20 words.
  const int nrec = (nword - 1) / p.nwordp + 1;
  if (static_cast<std::int64_t>(nrec) * p.nwordp != nword || static_cast<std::size_t>(nword) > idata.size()) {
    iret = -24;
    return;
  }
  rdata.assign(static_cast<std::size_t>(nrec) * static_cast<std::size_t>(p.nparm), 0.0f);
  for (int r = 0; r < nrec; ++r) {
    int ier = 0;
    DP_UNPK(p.ipkno,
            idata.subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(p.nwordp),
                          static_cast<std::size_t>(p.nwordp)),
            std::span<float>(rdata).subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(p.nparm),
                                            static_cast<std::size_t>(p.nparm)),
            ier);
    // One group that fails discards the whole record, so a caller does not get a partly filled
    // array.
    if (ier != 0) {
      rdata.clear();
      iret = ier;
      return;
    }
  }
  nval = nrec * p.nparm;
}

void DM_RDTR(int ifile, int irow, int icol, std::string_view prtnam, std::vector<std::int32_t>& ihdr,
             std::vector<float>& rdata, int& nword, int& iret) {
  nword = 0;
  rdata.clear();
  ihdr.clear();
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = *dm_file(ifile);
  if (irow < 1 || irow > f.nrow() || icol < 1 || icol > f.ncol()) {
    iret = -9;
    return;
  }
  // Part names are stored with four characters, so the name asked for is cut or padded to match.
  std::string name(prtnam.substr(0, std::min<std::size_t>(prtnam.size(), 4)));
  name.resize(4, ' ');
  int iprt = 0;
  for (std::size_t k = 0; k < f.parts.size(); ++k)
    if (f.parts[k].name == name) {
      iprt = static_cast<int>(k) + 1;
      break;
    }
  if (iprt == 0) {
    iret = -10;
    return;
  }
  const DmPart& p = f.parts[static_cast<std::size_t>(iprt - 1)];
  if (p.type != 1 && p.type != 4 && p.type != 5) {
    iret = -21;
    return;
  }
  // The pointer is tested against the file size in 64 bits before it is narrowed for the read.
  const std::int64_t ipword = f.pointer_word(irow, icol, iprt);
  if (ipword < 1 || ipword > f.nfwords) {
    iret = -7;
    return;
  }
  std::int32_t istart = 0;
  DM_RINT(ifile, static_cast<int>(ipword), 1, std::span<std::int32_t>(&istart, 1), iret);
  if (iret != 0) return;
  // A pointer of 0 means nothing is stored for this row, column and part (-15); other values
  // outside the file are a damaged pointer (-7).
  if (istart == 0) {
    iret = -15;
    return;
  }
  if (istart < 1 || istart > f.nfwords) {
    iret = -7;
    return;
  }
  std::int32_t length = 0;
  DM_RINT(ifile, istart, 1, std::span<std::int32_t>(&length, 1), iret);
  if (iret != 0) return;
  const int lenhdr = p.lenhdr;
  // The length counts header and data words but not itself: a length of 102 with a 2-word header
  // leaves 100 data words.
  if (length <= lenhdr) {
    iret = -15;
    return;
  }
  // This limit comes before the buffers are sized from the length.
  if (length > DM_MAXREC) {
    iret = -34;
    return;
  }
  // The header and data words follow the length word inside the file.
  if (static_cast<std::int64_t>(istart) + length > f.nfwords) {
    iret = -7;
    return;
  }
  if (lenhdr > 0) {
    ihdr.resize(static_cast<std::size_t>(lenhdr));
    DM_RINT(ifile, istart + 1, lenhdr, ihdr, iret);
    if (iret != 0) {
      ihdr.clear();
      return;
    }
  }
  // For a record at word 500 with a 2-word header, the header is words 501 and 502 and the data
  // start at 503.
  const int isword = istart + 1 + lenhdr;
  const int ndata = length - lenhdr;
  if (p.type == 1) {
    rdata.resize(static_cast<std::size_t>(ndata));
    DM_RFLT(ifile, isword, ndata, rdata, iret);
    if (iret != 0) {
      rdata.clear();
      return;
    }
    nword = ndata;
  } else if (p.type == 5) {
    DM_RPKG(ifile, isword, ndata, rdata, nword, iret);
  } else {
    auto& w = packed_words();
    w.resize(static_cast<std::size_t>(ndata));
    dm_read_words(ifile, isword, ndata, w, iret);
    if (iret != 0) return;
    // DM_UNPK takes signed words, so the buffer is copied into a vector of its own.
    std::vector<std::int32_t> iw(w.begin(), w.end());
    DM_UNPK(ifile, iprt, ndata, iw, nword, rdata, iret);
  }
  // The header already read stays in ihdr; only the values are withdrawn.
  if (iret != 0) {
    nword = 0;
    rdata.clear();
  }
}

// -------------------------------------------------------- grid by identity

void GD_RDAT(int iacss, std::string_view gdattm1, std::string_view gdattm2, int level1, int level2,
             int ivcord, std::string_view parm, std::vector<float>& grid, int& igx, int& igy,
             std::vector<std::int32_t>& ighdr, int& iret) {
  igx = igy = 0;
  grid.clear();
  ighdr.clear();
  int igdfln = 0;
  GD_FCHK(iacss, igdfln, iret);
  if (iret != 0) return;
  const int ifile = gd_file(igdfln)->idmfil;
  std::array<std::int32_t, GD_NKEYS> keys{};
  int ier = 0;
  GD_ITOH(gdattm1, gdattm2, level1, level2, ivcord, parm, keys, ier);
  std::array<int, 9> iloc{};
  std::array<std::int32_t, 9> ival{};
  int nkey = 0;
  // With a coordinate, the first nine keys are compared, GPM3 being left out. A negative ivcord
  // skips keys 5 to 7 (both levels and the coordinate), so a grid matches by times and parameter
  // at whatever level it lies.
  if (ivcord >= 0) {
    for (int k = 0; k < 9; ++k) iloc[static_cast<std::size_t>(k)] = k + 1;
    nkey = 9;
  } else {
    const int loc[7] = {1, 2, 3, 4, 8, 9, 10};
    for (int k = 0; k < 7; ++k) iloc[static_cast<std::size_t>(k)] = loc[k];
    nkey = 7;
  }
  for (int k = 0; k < nkey; ++k)
    ival[static_cast<std::size_t>(k)] = keys[static_cast<std::size_t>(iloc[static_cast<std::size_t>(k)] - 1)];
  int icol = 0;
  DM_SRCH(ifile, "COL", nkey, iloc, ival, icol, ier);
  // A blank second time is stored as 0 0 or as two missing words.
  if (ier != 0 && ival[2] == 0 && ival[3] == 0) {
    // Places 2 and 3 hold GDT2 and GTM2 in both key lists, so this works for either search.
    ival[2] = ival[3] = -9999;
    DM_SRCH(ifile, "COL", nkey, iloc, ival, icol, ier);
  }
  if (ier != 0) {
    iret = -12;
    return;
  }
  std::vector<std::int32_t> hdr;
  int nword = 0;
  // A grid file has one row, so the column alone picks the grid.
  DM_RDTR(ifile, 1, icol, "GRID", hdr, grid, nword, ier);
  // The first two header words are the grid's size, and their product, formed in 64 bits, must
  // equal the values read; otherwise a caller would index past the end of grid.
  const bool shaped = ier == 0 && hdr.size() >= 2 && hdr[0] > 0 && hdr[1] > 0 &&
                      static_cast<std::int64_t>(hdr[0]) * hdr[1] == nword;
  if (!shaped) {
    if (ier == 0)
      logline("GD_RDAT: GRID RECORD OF " + std::to_string(nword) + " VALUES DOES NOT MATCH ITS " +
              (hdr.size() >= 2 ? std::to_string(hdr[0]) + " X " + std::to_string(hdr[1]) : std::string("MISSING")) +
              " POINTS");
    grid.clear();
    iret = -6;
    return;
  }
  igx = hdr[0];
  igy = hdr[1];
  // The size words go back as igx and igy, so ighdr starts at the third header word.
  ighdr.assign(hdr.begin() + 2, hdr.end());
}

}  // namespace zv

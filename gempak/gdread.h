#pragma once
// Reading one grid of a GEMPAK grid file: the grid found by its identity
// (GD_RDAT), the data record of a part at a row and column (DM_RDTR), the
// packed grid record (DM_RPKG) and its unpackers, and the records of
// real-packed parts (DM_UNPK).
//
// A data record is a length word L, the part's H header words (for a grid:
// columns, rows, then the grid header) and L - H data words.  A grid record
// starts with its packing type:
//   0  the values as reals;
//   1  bit count, missing flag, points; reference, scale; packed words:
//      value = reference + packed x scale, each packed integer of the bit
//      count taken from the most significant bit of word 1 on;
//   2  bit count 16, missing flag, points; reference, scale: two signed
//      16-bit integers a word, the first in the low half;
//   3  bit count, missing flag, points, points per row; first value, scale,
//      smallest difference: each value is the one before it in its row (the
//      first of a row: the start of the last row that had one) + smallest
//      difference + packed x scale;
//   5  a GRIB edition 2 field (gempak/grib2.h).
// With the missing flag on, a packed integer with all bits set is missing:
// -9999.0.  GRIB2 records keep their own missing value.
//
// The record is read in one piece and unpacked in one pass into a buffer of
// exactly the record's number of values; nothing is written past it, and
// every count and length of the record is checked against the words that
// hold it before it is used.  Packed words are data: they are converted to
// the reader's byte order but never taken for the file's missing value.
//
// Statuses: GD_RDAT -6 the record cannot be read or unpacked, or its values
// are not its own columns x rows, -12 no grid with these keys; DM_RDTR -9
// row or column outside the file, -10 no such part, -21 a part type not 1, 4
// or 5, -15 no record, or a record not longer than its header or shorter
// than its own packing header or packed words, -34 a record longer than
// 10,000,000 words, -7 the record lies outside the file; DM_RPKG -31
// packing type not 0, 1, 2, 3 or 5 (a GRIB2 record that does not decode
// also gives -31, gempak/grib2.h); DP_UGRB, DP_UNMC, DP_UDIF -10 bit count
// (2 to 31; 16 for DP_UNMC) or points per row (DP_UDIF) out of range, -12
// scale 0, -11 fewer packed words or values than the points need; DM_UNPK
// -19 not a real-packed part or no packing block, -24 the words are not a
// whole number of records.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr int DM_MAXREC = 10000000;  // longest record, in words

void GD_RDAT(int iacss, std::string_view gdattm1, std::string_view gdattm2, int level1, int level2,
             int ivcord, std::string_view parm, std::vector<float>& grid, int& igx, int& igy,
             std::vector<std::int32_t>& ighdr, int& iret);

// ihdr gets the part's header words, rdata the values (nword of them).
void DM_RDTR(int ifile, int irow, int icol, std::string_view prtnam, std::vector<std::int32_t>& ihdr,
             std::vector<float>& rdata, int& nword, int& iret);
// The grid record of nword words from word isword on.
void DM_RPKG(int ifile, int isword, int nword, std::vector<float>& rdata, int& nval, int& iret);

// The missing value of the last record DM_RPKG unpacked: -9999.0 for the
// GEMPAK packings, the record's own for a GRIB2-packed record.
float dm_record_missing();
// The unpackers write kxky values into grid (which must hold them); idata
// are the packed words in the reader's byte order.
void DP_UGRB(std::span<const std::uint32_t> idata, int kxky, int nbits, float qmin, float scale,
             bool misflg, std::span<float> grid, int& iret);
void DP_UNMC(std::span<const std::uint32_t> idata, int kxky, int nbits, float qmin, float scale,
             bool misflg, std::span<float> grid, int& iret);
void DP_UDIF(std::span<const std::uint32_t> idata, int kxky, int nbits, float first, float difmin,
             float scale, bool misflg, int kx, std::span<float> grid, int& iret);

// Records of the real-packed part iprt (1-based): rdata gets nval values.
void DM_UNPK(int ifile, int iprt, int nword, std::span<const std::int32_t> idata, int& nval,
             std::vector<float>& rdata, int& iret);

}  // namespace zv

#pragma once
// Decoding of the packed grid records of QDX versions 1 and 2: a start value
// and a delta range, then two delta codes per 16-bit word.
#include <cstdint>
#include <functional>
#include <vector>

namespace zv {

struct PackedLayout {
  int field_index = 0;  // f
  int igdsiz = 0;       // IGDSIZ of the header
  int n = 0;            // points of a stored field
  int nrecfl = 0;
  int iflnth = 0;       // record length in bytes
};

// First record of field f (JGNM) by the record arithmetic of the old files.
long long packed_first_record(const PackedLayout& l, long long& k, long long& q, long long& m);

// Reads record rec (IFLNTH bytes) into buf; false on failure.
using RecordReader = std::function<bool(long long rec, std::vector<unsigned char>& buf)>;

// Decodes the field whose first record is first_rec: the stored area has
// scols x srows values; rows r1..r2 and columns c1..c2 (1-based, relative to
// the stored area) are output every step-th, NX apart.  Status 0 or 1.
int decode_packed(const RecordReader& read, long long first_rec, int iflnth, int scols, int srows, int c1, int c2,
                  int r1, int r2, int step, bool ens, float* out, int nx, int ny);

}  // namespace zv

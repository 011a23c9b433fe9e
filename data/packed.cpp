/*
 * Turns a field's 16-bit words back into floats by summing deltas. packed_first_record computes
 * where a field starts; decode_packed takes the start value and delta range from such a record,
 * then pulls codes one by one from a CodeStream, which moves on to the following record when one
 * runs out. The stream only runs forward and each value builds on earlier ones, so unwanted codes
 * are skipped through it in order.
 */
#include "data/packed.h"

#include <cstdlib>
#include <cstring>

#include "common/endian.h"

namespace zv {

long long packed_first_record(const PackedLayout& l, long long& k, long long& q, long long& m) {
  // When igdsiz equals n, npts is 1 and the result is field_index itself: nrecfl 10 and field 12
  // give q 1, m 2, k 10 and record 12.
  const long long npts = (l.igdsiz - l.n <= 0.1 && l.n - l.igdsiz <= 0.1) ? 1 : l.igdsiz;
  const long long nrecfl = l.nrecfl < 1 ? 1 : l.nrecfl;
  q = (l.field_index - 1) / nrecfl;
  m = l.field_index - nrecfl * q;
  k = (nrecfl - 1) * npts + 1;
  return k * q + npts * (m - 2) + 2;
}

namespace {

class CodeStream {
 public:
  CodeStream(const RecordReader& read, long long rec, int iflnth, int base)
      : read_(read), rec_(rec), nw_(iflnth / 2), base_(base) {}
  bool start() {
    if (!read_(rec_, buf_) || static_cast<int>(buf_.size()) < nw_ * 2) return false;
    // Position 14 is the upper code of word 7, just past the three 4-byte reals; continuation
    // records carry no reals and start at 2.
    pos_ = 14;
    first_ = true;
    return true;
  }
  // Next code; false when a continuation record cannot be read.
  bool next(int& code) {
    if (pos_ > 2 * nw_ + 1) {
      ++rec_;
      if (!read_(rec_, buf_) || static_cast<int>(buf_.size()) < nw_ * 2) return false;
      pos_ = 2;
      first_ = false;
    }
    const int word = pos_ / 2;  // 1-based
    const int w = le::get_i16(buf_.data() + 2 * (word - 1));
    // The first word of the field keeps its sign.
    const int v = (first_ && word == 7) ? w : std::abs(w);
    // In base 100 the word 1234 yields 12, then 34.
    code = (pos_ % 2 == 0) ? v / base_ : v % base_;
    ++pos_;
    return true;
  }
  bool skip(long long ncodes) {
    int c = 0;
    for (long long i = 0; i < ncodes; ++i)
      if (!next(c)) return false;
    return true;
  }

 private:
  const RecordReader& read_;
  long long rec_;
  int nw_;
  int base_;
  std::vector<unsigned char> buf_;
  int pos_ = 14;
  bool first_ = true;
};

}  // namespace

int decode_packed(const RecordReader& read, long long first_rec, int iflnth, int scols, int srows, int c1, int c2,
                  int r1, int r2, int step, bool ens, float* out, int nx, int ny) {
  if (iflnth < 14 || scols < 1 || srows < 1 || step < 1 || c1 < 1 || r1 < 1 || c2 > scols || r2 > srows || c2 < c1 ||
      r2 < r1)
    return 1;
  std::vector<unsigned char> first;
  if (!read(first_rec, first) || static_cast<int>(first.size()) < 12) return 1;
  const float a = le::get_f32(first.data()), b = le::get_f32(first.data() + 4), c = le::get_f32(first.data() + 8);
  int base = 100, largest = 87;
  float dmin = b, dmax = c;
  if (b > c) {
    // Two codes up to 180 still fit a signed word: 180 * 181 + 180 = 32760.
    base = 181;
    dmin = c;
    dmax = b;
    largest = (first[8] == 'a' && first[4] == 'A') ? 178 : 179;
  }
  const float stepv = (dmax - dmin) / static_cast<float>(largest);
  auto delta = [&](int code) { return code == 180 ? 0.0f : static_cast<float>(code) * stepv + dmin; };
  CodeStream cs(read, first_rec, iflnth, base);
  if (!cs.start()) return 1;
  float rowfirst = a;
  int orow = 0;
  int next_out_row = r1;
  for (int r = 1; r <= srows; ++r) {
    int code = 0;
    if (!cs.next(code)) return 1;
    // A row's first code is the change from the previous row's first value, so it is added for
    // rows that are not output too.
    rowfirst += delta(code);
    const bool out_row = r == next_out_row && r <= r2 && orow < ny;
    if (!out_row) {
      if (r == srows) break;
      if (!cs.skip(scols - 1)) return 1;
      continue;
    }
    next_out_row += step;
    float v = rowfirst;
    int oc = 0;
    int next_col = c1;
    for (int col = 1; col <= c2; ++col) {
      if (col > 1) {
        if (!cs.next(code)) return 1;
        v += delta(code);
      }
      if (col == next_col && oc < nx) {
        out[static_cast<std::size_t>(orow) * nx + oc] = (ens && v == 0.0f) ? -0.0001f : v;
        ++oc;
        next_col += step;
      }
    }
    ++orow;
    if (r >= r2) break;  // nothing more to output
    // Leaves the stream at the next row's first code.
    if (r < srows && !cs.skip(scols - c2)) return 1;
  }
  return 0;
}

}  // namespace zv

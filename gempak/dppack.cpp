/*
 * Keeps a table of packing layouts and uses them to turn packed words into reals. DP_SETP takes a
 * free block, works out where each parameter's bits lie and returns a block number from 1; DP_UNPK
 * applies that layout to one record at a time. The table is shared by all callers, so a block
 * stays taken until DP_ENDP frees it.
 */
#include "gempak/dppack.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zv {

namespace {

struct PackBlock {
  bool used = false;
  int nparm = 0;
  int nwordp = 0;
  std::array<int, DP_MAXPRM> nbits{};
  std::array<std::int64_t, DP_MAXPRM> offset{};
  std::array<float, DP_MAXPRM> scale{};
  std::array<std::uint32_t, DP_MAXPRM> misval{};
  std::array<int, DP_MAXPRM> iword{};  // 0-based word of the first bit
  std::array<int, DP_MAXPRM> ibit{};   // 0-based bit within that word
};

std::array<PackBlock, DP_MAXBLK>& blocks() {
  static std::array<PackBlock, DP_MAXBLK> b{};
  return b;
}

}  // namespace

void DP_SETP(int nparm, std::span<const int> iscale, std::span<const int> ioffst,
             std::span<const int> nbits, int& iprblk, int& nwordp, int& iret) {
  iprblk = 0;
  nwordp = 0;
  auto& tab = blocks();
  int free = -1;
  for (int k = 0; k < DP_MAXBLK; ++k) {
    if (!tab[static_cast<std::size_t>(k)].used) {
      free = k;
      break;
    }
  }
  if (free < 0) {
    iret = -2;
    return;
  }
  // The bit counts are checked over what the caller passed, then the count.
  const int nchk = std::min<int>(std::max(nparm, 0), static_cast<int>(nbits.size()));
  // A bad bit count is reported as -4 even when the parameter count is wrong too. The limit of 31
  // also keeps the shift that builds misval within 32 bits.
  for (int j = 0; j < nchk; ++j) {
    if (nbits[static_cast<std::size_t>(j)] < 1 || nbits[static_cast<std::size_t>(j)] > 31) {
      iret = -4;
      return;
    }
  }
  if (nparm < 1 || nparm > DP_MAXPRM || static_cast<int>(iscale.size()) < nparm ||
      static_cast<int>(ioffst.size()) < nparm || static_cast<int>(nbits.size()) < nparm) {
    iret = -3;
    return;
  }
  PackBlock& b = tab[static_cast<std::size_t>(free)];
  b = PackBlock{};
  b.nparm = nparm;
  int total = 0;
  for (int j = 0; j < nparm; ++j) {
    const auto u = static_cast<std::size_t>(j);
    b.nbits[u] = nbits[u];
    b.offset[u] = ioffst[u];
    b.scale[u] = static_cast<float>(std::pow(10.0, static_cast<double>(iscale[u])));
    b.misval[u] = (1u << nbits[u]) - 1u;
    // Widths 10, 12 and 14 start at bits 0, 10 and 22 of word 0; the third runs 4 bits into word
    // 1. The total of 36 bits makes nwordp (36 + 31) / 32 = 2.
    b.iword[u] = total / 32;
    b.ibit[u] = total % 32;
    total += nbits[u];
  }
  b.nwordp = (total + 31) / 32;
  b.used = true;
  iprblk = free + 1;
  nwordp = b.nwordp;
  iret = 0;
}

void DP_UNPK(int iprblk, std::span<const std::int32_t> idata, std::span<float> rdata, int& iret) {
  if (iprblk < 1 || iprblk > DP_MAXBLK || !blocks()[static_cast<std::size_t>(iprblk - 1)].used) {
    iret = -1;
    return;
  }
  const PackBlock& b = blocks()[static_cast<std::size_t>(iprblk - 1)];
  // Status -5 also covers an output too short for the parameters.
  if (static_cast<int>(idata.size()) < b.nwordp || static_cast<int>(rdata.size()) < b.nparm) {
    iret = -5;
    return;
  }
  for (int j = 0; j < b.nparm; ++j) {
    const auto u = static_cast<std::size_t>(j);
    const auto w = static_cast<std::size_t>(b.iword[u]);
    const int sh = b.ibit[u];
    std::uint32_t v = static_cast<std::uint32_t>(idata[w]) >> sh;
    // For 14 bits starting at bit 22, the first word gives the low 10 bits and the next word is
    // shifted up by 10. A straddling value has sh of at least 2, so this shift stays below 32.
    if (sh + b.nbits[u] > 32) v |= static_cast<std::uint32_t>(idata[w + 1]) << (32 - sh);
    v &= b.misval[u];
    if (v == b.misval[u]) {
      rdata[u] = -9999.0f;
    } else {
      // Packed 235 with offset -100 and scale 0.1 gives 13.5. The sum is made in 64 bits so that
      // it cannot overflow.
      rdata[u] = static_cast<float>(static_cast<std::int64_t>(v) + b.offset[u]) * b.scale[u];
    }
  }
  iret = 0;
}

void DP_ENDP(int iprblk, int& iret) {
  if (iprblk < 1 || iprblk > DP_MAXBLK) {
    iret = -1;
    return;
  }
  // The layout stays in place until DP_SETP reuses the block; freeing a free block is no error.
  blocks()[static_cast<std::size_t>(iprblk - 1)].used = false;
  iret = 0;
}

// Only the tests call it: test reader: the packing tests check no block is left in use with it.
int dp_blocks_in_use() {
  int n = 0;
  for (const auto& b : blocks()) n += b.used ? 1 : 0;
  return n;
}

}  // namespace zv
